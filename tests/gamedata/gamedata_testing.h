// Helpers for tests of the game data and of everything above it: a game made
// current for one scope, and scripted answers for the widgets game data asks
// through ui_hooks. Header-only, for test programs of any higher folder.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "backends/audiofile.h"
#include "foundation/folders.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/mapdata_internal.h"
#include "gamedata/opengame.h"
#include "gamedata/uiseams.h"
#include "graphics/fonts.h"
#include "graphics/spritecache.h"
#include "graphics/spriteload.h"
#include "storage/records.h"
#include "support/child_process.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/scoped_hooks.h"

namespace qeltest {

// Makes folder the open game's working folder with the given short name (GAME
// follows) and the run's temporary folder tmpdir, starting with no record
// sizes or general-data document loaded. Everything is put back afterwards.
class OpenGame {
  public:
    OpenGame(const std::string& folder, const std::string& shortname,
             const std::string& tmpdir = "")
        : workingdir_(WORKINGDIR), game_(GAME), tmpdir_(TMPDIR), gen_(GEN) {
        WORKINGDIR = folder;
        GAME = folder + "/" + shortname;
        if (!tmpdir.empty()) TMPDIR = tmpdir + "/";
        forget();
    }
    ~OpenGame() {
        forget();
        WORKINGDIR = workingdir_;
        GAME = game_;
        TMPDIR = tmpdir_;
        GEN = gen_;
    }
    OpenGame(const OpenGame&) = delete;
    OpenGame& operator=(const OpenGame&) = delete;

  private:
    static void forget() {
        CLEAR_BINSIZE_CACHE();
        CLOSE_GENERAL_RELD();
    }
    std::string workingdir_, game_, tmpdir_;
    std::array<int32_t, GEN_WORDS> gen_;
};

// The built-in default font in the font slots (8 pixels a character) and in
// CURRENT_FONT for one scope.
class DefaultFont {
  public:
    DefaultFont() : saved_(CURRENT_FONT) {
        GETDEFAULTFONT(CURRENT_FONT.data());
        SETFONT(CURRENT_FONT.data());
    }
    ~DefaultFont() {
        for (FONT*& f : FONTS) FONT_UNLOAD(&f);
        CURRENT_FONT = saved_;
    }
    DefaultFont(const DefaultFont&) = delete;
    DefaultFont& operator=(const DefaultFont&) = delete;

  private:
    std::array<int32_t, FONT_DATA_WORDS> saved_;
};

// The tree of a RELOAD file as an independent decoder (written in Python from
// the byte layout, tests/storage/reload_dump.py) reads it: one "depth name
// kind value" line a node, names and strings as text, floats as the decimal
// of their 64 bits. The decoder's output goes to a file in dir.
inline std::vector<std::string> decoded_tree(const std::string& file, const TempDir& dir) {
    const auto unhex = [](const std::string& hex) {
        std::string out;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return out;
    };
    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/storage/reload_dump.py";
    const std::string out = dir.file("dump.txt");
    EXPECT_EQ(run_program({"/usr/bin/python3", script, file, out}, dir.path().string()), 0)
        << "python3 and reload_dump.py must run";
    std::vector<std::string> lines;
    std::istringstream in(file_exists(out) ? read_text(out) : "");
    // Fields are split at single spaces: an empty name is an empty field.
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        for (size_t at = 0;;) {
            const size_t sp = line.find(' ', at);
            f.push_back(line.substr(at, sp == std::string::npos ? std::string::npos : sp - at));
            if (sp == std::string::npos) break;
            at = sp + 1;
        }
        if (f.size() < 3) continue;
        const std::string &depth = f[0], &name = f[1], &kind = f[2];
        std::string value = f.size() > 3 ? f[3] : "";
        if (kind == "S") value = unhex(value);
        lines.push_back(depth + " " + unhex(name) + " " + kind +
                        (value.empty() ? "" : " " + value));
    }
    return lines;
}

// Answers the modal widgets from a script of answers, in order, and records
// each question as "WIDGET: caption" (MULTICHOICE adds " [choice|choice]").
// A question without an answer left fails the test and is cancelled.
class ScriptedUi {
  public:
    ScriptedUi() {
        answers().clear();
        asked().clear();
        ui_hooks.multichoice = multichoice;
        ui_hooks.yesno = yesno;
        ui_hooks.intgrabber = intgrabber;
    }
    ~ScriptedUi() {
        EXPECT_TRUE(answers().empty()) << answers().size() << " scripted answers left unused";
    }
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    // The next MULTICHOICE index, YESNO answer (1 yes, 0 no), or INTGRABBER
    // value (the grabber then reports a change).
    void answer(int32_t value) { answers().push_back(value); }
    const std::vector<std::string>& questions() const { return asked(); }

  private:
    static std::deque<int32_t>& answers() {
        static std::deque<int32_t> a;
        return a;
    }
    static std::vector<std::string>& asked() {
        static std::vector<std::string> q;
        return q;
    }
    static bool next(const std::string& question, int32_t& value) {
        asked().push_back(question);
        if (answers().empty()) {
            ADD_FAILURE() << "no scripted answer for " << question;
            return false;
        }
        value = answers().front();
        answers().pop_front();
        return true;
    }
    static int32_t multichoice(const std::string& capt, const std::vector<std::string>& choices,
                               int32_t, int32_t escval, const std::string&, bool,
                               const std::string&) {
        std::string q = "MULTICHOICE: " + capt + " [";
        for (size_t i = 0; i < choices.size(); ++i) q += (i ? "|" : "") + choices[i];
        int32_t v = 0;
        return next(q + "]", v) ? v : escval;
    }
    static bool yesno(const std::string& capt, bool, bool escval) {
        int32_t v = 0;
        return next("YESNO: " + capt, v) ? v != 0 : escval;
    }
    static bool intgrabber(int32_t& n, int32_t, int32_t, int32_t, int32_t, bool, bool, bool,
                           WHEELHANDLINGENUM) {
        int32_t v = 0;
        if (!next("INTGRABBER: " + std::to_string(n), v)) return false;
        n = v;
        return true;
    }
    ScopedHooks<UiHooks> saved_{ui_hooks};
};

// A fixture game written to a folder of its own and open for one scope: its
// lumps in the working folder, its ".gen" in GEN, a temporary folder of its
// own as TMPDIR, and the sprite loader's and audio front end's view of it.
// Everything is put back afterwards.
class OpenFixtureGame {
  public:
    OpenFixtureGame() {
        NPC_RECORD_LENGTH_REPORTED = false;
        DOOR_UNKNOWN_BITS_REPORTED = false;
    }
    explicit OpenFixtureGame(const FixtureGame& g) : OpenFixtureGame() { open(g); }
    ~OpenFixtureGame() {
        game_.reset();
        SPRITE_CACHE_FREE();
    }
    OpenFixtureGame(const OpenFixtureGame&) = delete;
    OpenFixtureGame& operator=(const OpenFixtureGame&) = delete;

    // Writes the game (again, over the same folder: lumps not written stay)
    // and makes it the open one.
    void open(const FixtureGame& g) {
        game_.reset();
        g.write_folder(folder());
        std::string name = g.shortname;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        game_ = std::make_unique<OpenGame>(folder(), name, tmp_.path().string());
        XBLOAD(GAME + ".gen", GEN, "the fixture game has no .gen");
        spriteload_hooks.game = &GAME;
        spriteload_hooks.workingdir = &WORKINGDIR;
        audiofile_hooks.game = &GAME;
        audiofile_hooks.workingdir = &WORKINGDIR;
        SPRITE_CACHE_FREE();
    }
    void rewrite(const FixtureGame& g) { open(g); }

    std::string folder() const { return dir_.path().string(); }
    const TempDir& dir() const { return dir_; }
    // A file in the game's folder or in its temporary folder.
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string tmpfile(const std::string& name) const { return tmp_.file(name); }

  private:
    TempDir dir_, tmp_;
    std::unique_ptr<OpenGame> game_;
    ScopedHooks<SpriteLoadHooks> sprites_{spriteload_hooks};
    ScopedHooks<AudiofileHooks> audio_{audiofile_hooks};
};

}  // namespace qeltest
