// The fixture-game writer: a minimal game written straight from the byte
// layouts of the game-data formats (never through the engine's readers), as
// an unpacked game folder or as a ".rpg" archive made by the engine's lump
// writer. Every game-data and end-to-end test builds its games with it:
// change the fields, put() more lumps, omit() the ones a test wants missing.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/lumps.h"
#include "support/reload_writer.h"

namespace qeltest {

class FixtureGame {
  public:
    FixtureGame();

    // Line 1 of "archinym.lmp"; lower-cased, it names the main lumps.
    std::string shortname = "fixture";
    // Written as line 1 instead of shortname when set (a damaged archinym).
    std::optional<std::string> archinym_line;
    // Line 2 of "archinym.lmp".
    std::string archinym_version = "QELMARIN fixture writer";

    // The ".gen" words, written as a BSAVE file of 1000 bytes. The
    // constructor sets format version 21 and the values an upgraded game
    // holds (320 x 200, 55 ms ticks, 16 elements, levels and stacks of 99,
    // damage display 7 / 14, weak HP 20 %, window 8 / 5, volumes 50 / 75,
    // counter provoke 1); everything else is 0.
    std::array<int16_t, 500> gen{};
    // "binsize.bin", word by word: the 13 current record sizes. A test may
    // shorten it or put damaged sizes in.
    std::vector<int16_t> binsize;
    // "fixbits.bin": bits 0-11, 13-22 and 24-28 set, as the upgrader leaves it.
    std::vector<uint8_t> fixbits;
    // "browse.txt": display name and about line (at most 38 characters each).
    std::string browse_name = "Fixture Game";
    std::string browse_about = "Written by the test fixture writer";
    // "general.reld", written only when set.
    std::optional<ReloadNode> general_reld;

    // The lower-cased short name + "." + ext, e.g. "fixture.gen".
    std::string lump_name(const std::string& ext) const;
    // Adds or replaces a lump of any name.
    void put(const std::string& name, std::vector<uint8_t> data);
    // Leaves a lump out, the built-in ones included ("binsize.bin", lump_name("gen")).
    void omit(const std::string& name);

    // "browse.txt" and "archinym.lmp" first, then the others by name.
    std::vector<Lump> lumps() const;
    // The lumps as the files of a folder (created when missing).
    void write_folder(const std::string& folder) const;
    // The lumps as an archive, written by the engine's lump writer from a
    // folder of its own.
    void write_rpg(const std::string& rpgfile) const;

  private:
    std::map<std::string, std::vector<uint8_t>> extra_;
    std::set<std::string> omitted_;
};

// Bit n of a fix-bit byte string: bit n mod 8 of byte n div 8.
std::vector<uint8_t> fixbit_bytes(const std::vector<int>& bits);
// An 80-byte "browse.txt": packed strings at words 0 and 20.
std::vector<uint8_t> browse_txt(const std::string& name, const std::string& about);

// ---- Compiled-script tables and archives (fixture_game_old.cpp) -------------------
// One record of "lookup1.bin" (record i is trigger 16384 + i) or "plotscr.lst".
struct ScriptTableRecord {
    int16_t id;
    std::string name;  // at most 36 characters are stored
};
// 40 bytes a record: word 0 the id, word 1 the name's length, words 2-19 the
// name two characters a word, low byte first, zero padded.
std::vector<uint8_t> script_table(const std::vector<ScriptTableRecord>& records);
// The new form of the compiled-scripts header lump "zv": the line
// "ZorvikVernal", then the five values on one line, the texts in double quotes.
std::string zv_header(const std::string& zorvik_version, int zvp_format,
                      const std::string& plotscr_version, int script_format, int max_function_id);
// A compiled-scripts archive (GAME + ".zvp") holding only its "zv" lump.
std::vector<uint8_t> zvp_archive(const std::string& zv_text);

// ---- A game's compiled scripts (fixture_game_scripts.cpp) -------------------------
// What LOAD_ZVP and the script-name tables read: the archive GAME + ".zvp"
// with its "zv" header, scripts and "commands.bin", and the two tables, which
// go into the archive and among the game's lumps.
struct CompiledScripts {
    std::string zv = zv_header("3.2", 2, "3U ", 1, 682);  // the "zv" lump; empty: none
    std::map<int32_t, std::vector<uint8_t>> scripts;       // "N.zvz"
    std::map<int32_t, std::vector<uint8_t>> zvx_scripts;   // "N.zvx"
    std::map<int32_t, std::string> command_names;          // "commands.bin" unless empty
    std::vector<ScriptTableRecord> names;                  // "plotscr.lst"
    std::vector<ScriptTableRecord> triggers;               // "lookup1.bin"
    std::vector<Lump> archive_lumps() const;
};
// "commands.bin": words table offset (6), format 0, count (the highest id + 1);
// at the table one record offset per id (0: no name); a record is an unused
// word, the name's length and its bytes (padded to a whole word).
std::vector<uint8_t> commands_bin(const std::map<int32_t, std::string>& names);
// Puts the archive and the two tables among the game's lumps.
void put_compiled_scripts(FixtureGame& game, const CompiledScripts& scripts);

}  // namespace qeltest
