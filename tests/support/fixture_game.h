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
#include <tuple>
#include <utility>
#include <vector>

#include "support/lumps.h"
#include "support/reload_writer.h"

namespace qeltest {

class WordRecord;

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

    // ---- Palettes and sprites (fixture_game_gfx.cpp) ----
    // Puts a game's colours and a few real sprites: "palettes.bin" with
    // fixture_master() as palette 0, "uicolors.bin" with one record, the
    // ".pal" lump with palettes 0..3 (numbered_palette), "defpal4.bin" and
    // "defpal7.bin" (walkabout n and box border n use palette n), and the
    // documents "walkabouts.rgfx" (fixture_walkabout 0 and 1),
    // "tilesets.rgfx" (fixture_tileset 0) and "boxborders.rgfx"
    // (fixture_box_border 0 and 1); the general-data words counting them
    // follow.
    void put_graphics();

    // ---- Definition lumps (fixture_game_defs.cpp) ---------------------------
    // The record lumps of heroes, items, attacks, enemies, formations, text
    // boxes, vehicles, shops, tag names and menus ("menus.bin" and
    // "menuitem.bin", whose records exist only at the size binsize.bin
    // gives them). A growable lump's records have
    // the size binsize gives it (its old default where binsize does not
    // reach), the others their fixed size; records not set are zeros.
    enum class Def { dt0, itm, dt6, attack_bin, dt1, for_, efs, say, veh, sho, stf, tmn, menus, menuitem };
    // Record n of the lump, made when first asked for.
    WordRecord record(Def kind, int n);
    // "heroes.reld" and "heroform.reld", written only when set.
    std::optional<ReloadNode> heroes_reld;
    std::optional<ReloadNode> heroform_reld;
    // ".stt" by slot: at 11 x slot a length byte, then the characters (a long
    // text runs on into the next slots), padded to whole slots. Written only
    // when not empty.
    std::map<int, std::string> global_strings;

  private:
    void add_definition_lumps(std::map<std::string, std::vector<uint8_t>>& all) const;
    std::map<std::string, std::vector<uint8_t>> extra_;
    std::set<std::string> omitted_;
    std::map<std::pair<Def, int>, std::vector<int16_t>> records_;
};

// A record of 16-bit words filled from a format's table: words, bytes and
// bits at the positions the table gives.
class WordRecord {
  public:
    explicit WordRecord(std::vector<int16_t>& words) : words_(words) {}
    // The low 16 bits of v.
    WordRecord& word(int w, int32_t v);
    // Byte b of the record: the low byte of word b / 2 for an even b, else its high byte.
    WordRecord& byte(int b, uint8_t v);
    // A little-endian 16-bit value from byte b on (b may be odd).
    WordRecord& s16_at(int b, int32_t v);
    // Bit b of the bit set at word w: bit b mod 16 of word w + b div 16.
    WordRecord& bit(int w, int b, bool on = true);
    // The length at word w, then one character a word after skip unused words.
    WordRecord& chars(int w, const std::string& s, int skip = 0);
    // The length at word w, then two characters a word, low byte first.
    WordRecord& packed(int w, const std::string& s);
    // The float's low 16 bits at word w, its high 16 bits at w + 1.
    WordRecord& single(int w, float f);
    int16_t at(int w) const { return w < static_cast<int>(words_.size()) ? words_[w] : 0; }

  private:
    std::vector<int16_t>& words_;
};

// ---- Palettes and sprites (fixture_game_gfx.cpp) -------------------------------

// A master palette as 0xRRGGBB values.
using MasterColours = std::array<uint32_t, 256>;
// Colour i is (i, 5i mod 256, 255 - i): every colour different.
MasterColours fixture_master();
// "palettes.bin": the header length and record length words, then palette n
// at header + n * reclen (records padded with zeros, or cut when reclen is
// below 768).
std::vector<uint8_t> palettes_bin(const std::vector<MasterColours>& palettes, int16_t headerlen = 4,
                                  int16_t reclen = 768);
// The old ".mas" lump: a BSAVE file of 768 six-bit components (r, g, b of
// colour 0, then colour 1, ...), 1536 bytes.
std::vector<uint8_t> mas_lump(const std::vector<int16_t>& components);
// One record of "uicolors.bin".
struct UiColorsRecord {
    std::array<int16_t, 18> ui{};
    std::array<int16_t, 15> bgcol{}, edgecol{}, border{};
};
// Record n at n * recbytes: slots 0-17, (bgcol, edgecol) of styles 0-14,
// border of styles 0-14; padded with zeros to recbytes.
std::vector<uint8_t> uicolors_bin(const std::vector<UiColorsRecord>& records, int recbytes = 126);
// Colours a test can tell apart: UI colour n is 100 + n; box style s has
// background 200 + s, edge 220 + s and no border picture (a plain edge line).
UiColorsRecord plain_uicolors();
// "defpal<type>.bin": one word per sprite.
std::vector<uint8_t> defpal_file(const std::vector<int16_t>& palettes);

// The frame ids of a walkabout set's eight frames: direction d's two steps
// are 100 d and 100 d + 1.
inline constexpr int32_t WALKABOUT_FRAME_IDS[8] = {0, 1, 100, 101, 200, 201, 300, 301};

// One sprite set of an ".rgfx" document: 8-bit frames of w x h pixels, rows
// one after another.
struct FixtureSpriteSet {
    int32_t number = 0;
    int w = 0, h = 0;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int32_t> frameids;  // empty: 0, 1, 2, ...
    int32_t defpal = -1;            // below 0: no "defpal" node
    std::optional<ReloadNode> animations;
};
// The "spriteset" node of a set.
ReloadNode spriteset_node(const FixtureSpriteSet& set);
// Root "rgfx", "version" 1, "spritesets"; then the type's default
// "animations" and the old enemy numbers (key, idx) when given.
ReloadNode rgfx_document(const std::vector<FixtureSpriteSet>& sets,
                         std::optional<ReloadNode> animations = std::nullopt,
                         const std::vector<std::pair<int64_t, int32_t>>& backcompat = {});
// An "animations" node: each animation a name, a variant ("" for none) and
// its ops as (node name, arg1, arg2).
struct FixtureAnimation {
    std::string name, variant;
    std::vector<std::tuple<std::string, int32_t, int32_t>> ops;
};
ReloadNode animations_node(const std::vector<FixtureAnimation>& anims);
// A walkabout: 8 frames of 20 x 20 with the old-layout frame ids; every
// pixel of frame f is colour 1 + (f + number) mod 15 except a transparent
// one-pixel frame around it.
FixtureSpriteSet fixture_walkabout(int32_t number);
// The same walkabout with frames 2d and 2d + 1 (direction d) all colour base + d.
FixtureSpriteSet solid_walkabout(int32_t number, int base);
// A set of frames frames of w x h whose pixels tell their place: pixel (x, y)
// of frame f is colour (x + 2y + f + number) mod 16, so colour 0 (clear)
// recurs and no frame is its own mirror image.
FixtureSpriteSet fixture_pattern_set(int32_t number, int frames, int w, int h);
// A 320 x 200 tileset of 160 tiles of 20 x 20, tile t all colour (t + number) mod 256.
FixtureSpriteSet fixture_tileset(int32_t number);
// A box border: 16 pieces of 16 x 16; piece k is colour 1 + (k + number) mod 15
// with the pixels where x + y is a multiple of 5 transparent.
FixtureSpriteSet fixture_box_border(int32_t number);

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

// ---- Older formats (fixture_game_old.cpp) -------------------------------------------
// A game as an editor of format version 0 (1997: no ".map", each map's
// tileset in gen word 1 + map) or 4 (2000) left it: no binsize.bin or
// fixbits.bin (every record at its old size), no "attack.bin", "songdata.bin",
// "palettes.bin", ".veh", ".stf", ".fnt" or menus; one map (16 x 10, tile
// 158 at (0, 0) and (15, 9)), one hero, one text box, one attack (with the
// old "damage MP" bit), door 0 of map 0 in ".dor", the 16-colour palettes in
// the headerless ".pal" (version 0: 2 palettes, version 4: 10, of which 0-6
// hold colours), the master palette in ".mas" (component c of colour i is
// (i + c) mod 64) and two song names in ".sng".
FixtureGame old_format_game(int version);
// The pieces, for variants. A BSAVE file of 8-word palettes without a header:
// palette p holds the words p * 8 + 1 .. p * 8 + 8 when it is "used", zeros otherwise.
std::vector<uint8_t> old_pal_lump(int palettes, int used);
// ".mas": 768 six-bit components, (colour + component) mod 64.
std::vector<uint8_t> old_mas_lump();
// An old ".dt0" record of 636 bytes: the name (one character a word at word
// 0, length first) and the 48 flag bits at words 240-242.
std::vector<uint8_t> old_hero_record(const std::string& name, const std::array<uint16_t, 3>& bits);

// ---- Maps (fixture_game_maps.cpp) -------------------------------------------------
// A map as its lumps hold it, written from their byte layouts (never through
// the engine's writers). Map i of put_maps is map number i.

// A zone of the "z" document: its tiles are written as the spans of each row.
struct FixtureZone {
    int32_t id = 1;
    std::string name;
    std::array<int32_t, 3> extra{};
    std::vector<std::pair<int, int>> tiles;  // (x, y)
};

// A placed NPC of the "l" lump, in tiles.
struct FixtureNpc {
    int slot = 0;
    int16_t x = 0, y = 0;  // y as a position: the lump stores y + 1
    int16_t id = 0, dir = 0, frame = 0;
};

struct FixtureDoor {
    int16_t x = 0, y = 0;  // y as a position: ".dox" stores y + 1
    uint16_t flags = 0;    // bit 0: the door exists
};

struct FixtureLink {
    int16_t source = -1, dest = 0, dest_map = 0, tag1 = 0, tag2 = 0;
};

struct FixtureMap {
    std::string name;  // the ".mn" record
    int16_t wide = 16, high = 10;
    std::vector<std::vector<uint8_t>> layers;  // "t": wide * high bytes each
    std::vector<uint8_t> pass, foe;            // "p", "e" (zeros when empty)
    std::vector<int16_t> gmap = std::vector<int16_t>(379, 0);  // the ".map" record
    std::optional<std::vector<FixtureZone>> zones;  // "z", written when set
    std::vector<std::array<int16_t, 19>> npc_defs;   // "n", 38 bytes each
    std::vector<FixtureNpc> npcs;                    // "l"
    std::array<FixtureDoor, 100> doors{};            // the map's ".dox" record
    std::array<FixtureLink, 200> links{};            // "d"
};

// The map's lump name for a kind ("t", "p", "z", ...): short name + "." + kind
// + the map as two digits.
std::string map_lump_name(const FixtureGame& game, const std::string& kind, int map);
// Puts every map's lumps and the game-wide ".map", ".mn" and ".dox" into the
// game, and sets gen word 0 (the last map) to the last map's number.
void put_maps(FixtureGame& game, const std::vector<FixtureMap>& maps);
// ".tap": record n is tileset n's two animation patterns.
void put_tile_animations(FixtureGame& game, const std::vector<std::array<int16_t, 40>>& records);
// Menu 0 "Main", the main menu, holding the one item "Save" (the save
// picker); the gen words of the last menu and item say so.
void put_main_menu_of_save_only(FixtureGame& game);
// Map 0 "Start" alone, 16 x 10 of tile 0 over a tileset of colour 0 (tilesets
// load only from ".til"), with one NPC definition, since a definitions lump
// without any is reported as damaged. Answers the map put.
FixtureMap put_plain_start_map(FixtureGame& game);
// Map 0 (20 x 12, two layers, zones, NPCs) and map 1 (16 x 10, one layer),
// joined by door 0 of each: link 0 of each map leads to door 0 of the other.
std::vector<FixtureMap> two_maps_joined_by_a_door();

// The pieces, for damaged variants.
std::vector<uint8_t> tilemap_lump(int16_t wide, int16_t high,
                                  const std::vector<std::vector<uint8_t>>& layers);
// The span bytes of one zone's row: runs outside and inside the zone taken in
// turn from x = 0, each run of 256 or more written as 255, 0 and the rest.
std::string zone_row_spans(const std::vector<bool>& inside);
ReloadNode zonemap_document(int wide, int high, const std::vector<FixtureZone>& zones);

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
// word, the name's length and its bytes (padded to a whole word). A format or
// a count (of the index's ids; -1 for the one above) may be given; names of
// ids past the count are left out.
std::vector<uint8_t> commands_bin(const std::map<int32_t, std::string>& names, int16_t format = 0,
                                  int32_t count = -1);
// Puts the archive and the two tables among the game's lumps.
void put_compiled_scripts(FixtureGame& game, const CompiledScripts& scripts);

}  // namespace qeltest
