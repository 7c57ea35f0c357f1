/*
 * Drives the ini readers and writers against small files written for each check, then compares the
 * values read back or the exact bytes left on disk. The lower calls take a file name; the config
 * calls instead take their files and key prefix from the globals GLOBAL_CONFIG_FILE, CONFIG_FILE
 * and CONFIG_PREFIX. Those globals outlive a test, so most tests set them through a scoped object
 * and the others clear them by hand. A usual test makes a sandbox, sets the globals, writes the
 * files and only then reads, because the paths lie inside the sandbox.
 */
#include "foundation/config.h"

#include <gtest/gtest.h>

#include "foundation/folders.h"
#include "foundation/folders_internal.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/sandbox.h"
#include "support/scoped.h"

using namespace qeltest;

namespace {

// The config globals as a game foo has set them, put back afterwards.
class GameConfig {
public:
    // Sets names only and creates no file, so a test must write the files it wants read. An empty
    // CONFIG_FILE stands for a game without a config file of its own.
    GameConfig(const Sandbox& box, const std::string& prefix, bool with_game_file) {
        GLOBAL_CONFIG_FILE = box.work() + "/qelmarin_config.ini";
        CONFIG_FILE = with_game_file ? box.work() + "/gameconfig.ini" : "";
        CONFIG_PREFIX = prefix;
    }
    // Puts back fixed defaults, not the values found at construction. Two of these must therefore
    // not overlap: the end of the inner one would wipe the paths of the outer one.
    ~GameConfig() {
        GLOBAL_CONFIG_FILE.clear();
        CONFIG_FILE.clear();
        CONFIG_PREFIX = "game.";
    }
};

}  // namespace

TEST(IniKeyMatch, FirstColumnAnyCaseThenSpacesAndEquals) {
    struct Case {
        const char* line;
        bool match;
        const char* value;
    };
    const Case cases[] = {
        {"gfx.backend = sdl", true, "sdl"},
        {"GFX.Backend=sdl", true, "sdl"},
        {"gfx.backend    =   a b  ", true, "a b"},
        {"gfx.backend =", true, ""},
        {"  gfx.backend = sdl", false, ""},  // indented
        {"gfx.backend2 = x", false, ""},
        {"gfx.backend\t= x", false, ""},  // only spaces may stand before "="
        {"gfx.backend", false, ""},
        {"gfx.back", false, ""},
        {"[gfx]", false, ""},
    };
    for (const Case& c : cases) {
        // The marker shows that a failed match leaves the output alone. It also separates "no
        // match" from the match of "gfx.backend =", which does store an empty string.
        std::string value = "untouched";
        EXPECT_EQ(INI_KEY_MATCH(c.line, "gfx.backend", value), c.match) << c.line;
        EXPECT_EQ(value, c.match ? std::string(c.value) : std::string("untouched")) << c.line;
    }
}

TEST(ReadIni, TakesTheFirstMatchingLineAndParsesNumbers) {
    Sandbox box;
    // Line ends are mixed on purpose, and the margin key stands twice in different case, so 8
    // shows that the first match wins whatever its case.
    write_file("c.ini", "gfx.margin = 8\r\nGFX.MARGIN = 9\nbad = 12x\nneg = -3\r\nratio = 2.50e1 cm\n");
    EXPECT_EQ(READ_INI_STR("c.ini", "gfx.margin", "d"), "8");
    EXPECT_EQ(READ_INI_INT("c.ini", "gfx.margin", -2), 8);
    EXPECT_EQ(READ_INI_INT("c.ini", "neg", 0), -3);
    // Trailing text spoils an integer, so "12x" gives the default -2. The double reader below is
    // looser: from "2.50e1 cm" it takes 2.50e1, which is 25, and ignores the unit.
    EXPECT_EQ(READ_INI_INT("c.ini", "bad", -2), -2);
    EXPECT_EQ(READ_INI_INT("c.ini", "absent", -2), -2);
    EXPECT_EQ(READ_INI_INT("missing.ini", "gfx.margin", 7), 7);
    EXPECT_DOUBLE_EQ(READ_INI_DOUBLE("c.ini", "ratio", 0), 25.0);
    EXPECT_DOUBLE_EQ(READ_INI_DOUBLE("c.ini", "absent", 1.5), 1.5);
    LogSandbox log;
    EXPECT_EQ(READ_INI_STR("c.ini", "", "d"), "d");
    EXPECT_TRUE(logged(log, "READ_INI_STR: Can't read empty key from ini file")) << log.log();
}

TEST(ReadConfig, GamePrefixTriesTheKeysFromMostSpecificToBare) {
    Sandbox box;
    GameConfig cfg(box, "game.game_foo.", false);
    // Three prefixes (the game's, "game.", none) are each combined with three forms of the key:
    // whole, without its middle part, and last part alone. The prefix weighs more than the key's
    // detail, so "game.game_foo.backend_screenshot" comes before
    // "game.gfx.gfx_sdl.backend_screenshot".
    const char* const order[] = {
        "game.game_foo.gfx.gfx_sdl.backend_screenshot",
        "game.game_foo.gfx.backend_screenshot",
        "game.game_foo.backend_screenshot",
        "game.gfx.gfx_sdl.backend_screenshot",
        "game.gfx.backend_screenshot",
        "game.backend_screenshot",
        "gfx.gfx_sdl.backend_screenshot",
        "gfx.backend_screenshot",
        "backend_screenshot",
    };
    // Each key is present with its rank as value, listed in reverse so that
    // the file's order cannot decide; dropping the winner reveals the next.
    for (size_t first = 0; first < std::size(order); first++) {
        std::string text;
        // The index is compared before it is lowered, so the body sees 8 down to first and the
        // unsigned counter can't run on below zero. With first = 7 the file holds rank 8, then
        // rank 7, and the read must give "7".
        for (size_t i = std::size(order); i-- > first;) text += std::string(order[i]) + " = " + std::to_string(i) + "\r\n";
        write_file(GLOBAL_CONFIG_FILE, text);
        EXPECT_EQ(READ_CONFIG_STR("gfx.gfx_sdl.backend_screenshot", "none"), std::to_string(first)) << order[first];
    }
    // A key under another game's prefix must not be picked up, not even as a less specific match,
    // so the default comes back.
    write_file(GLOBAL_CONFIG_FILE, "game.game_bar.gfx.gfx_sdl.backend_screenshot = other game\r\n");
    EXPECT_EQ(READ_CONFIG_STR("gfx.gfx_sdl.backend_screenshot", "none"), "none");
}

TEST(ReadConfig, OneGlobalFileServesOneGameOrAll) {
    Sandbox box;
    struct Case {
        const char* prefix;
        const char* want;
    };
    const Case cases[] = {
        {"game.game_foo.", "directx"},
        {"game.game_bar.", "sdl"},
        {"game.", "sdl"},
    };
    for (const Case& c : cases) {
        // Built inside the loop so that it is gone before the next prefix is set, and before the
        // one after the loop is built.
        GameConfig cfg(box, c.prefix, false);
        write_file(GLOBAL_CONFIG_FILE, "game.game_foo.gfx.backend = directx\r\ngfx.backend = sdl\r\n");
        EXPECT_EQ(READ_CONFIG_STR("gfx.backend", ""), c.want) << c.prefix;
    }
    GameConfig cfg(box, "game.", false);
    // The second key is indented and so is no match, which is why the read below gives its default
    // "png" and not "gif".
    write_file(GLOBAL_CONFIG_FILE, "GFX.Backend=sdl\n  gfx.screenshot_format = gif\n");
    EXPECT_EQ(READ_CONFIG_STR("gfx.backend", ""), "sdl");
    EXPECT_EQ(READ_CONFIG_STR("gfx.screenshot_format", "png"), "png");
}

TEST(ReadConfig, TheGamesFileComesFirst) {
    Sandbox box;
    GameConfig cfg(box, "game.game_foo.", true);
    write_file(GLOBAL_CONFIG_FILE, "gfx.backend = sdl\r\ngfx.margin = 4\r\nflag = yes\r\n");
    // Keys in the game's own file carry no game prefix, although CONFIG_PREFIX names game_foo. The
    // margin is left out here so that its read has to fall through to the global file.
    write_file(CONFIG_FILE, "gfx.backend = directx\r\nflag = \x01\r\n");
    EXPECT_EQ(READ_CONFIG_STR("gfx.backend", ""), "directx");
    EXPECT_EQ(READ_CONFIG_INT("gfx.margin", 0), 4);
    // The one-byte "not found" marker in the game's file counts as absent.
    EXPECT_EQ(READ_CONFIG_STR("flag", ""), "yes");
    EXPECT_EQ(READ_CONFIG_STR("absent", "dflt"), "dflt");
}

TEST(ReadConfig, NoConfigFileYetReadsAsEmptyQuietly) {
    Sandbox box;
    LogSandbox log;
    // With both names empty there is nothing to open. The reads must give their defaults without
    // logging a failed open, since settings may be asked for before the config file has been
    // located.
    GLOBAL_CONFIG_FILE.clear();
    CONFIG_FILE.clear();
    EXPECT_EQ(READ_CONFIG_STR("gfx.backend", "dflt"), "dflt");
    EXPECT_TRUE(READ_CONFIG_BOOL("gfx.flag", true));
    EXPECT_FALSE(logged(log, "Couldn't open")) << log.log();
}

TEST(ReadConfig, BooleansInTheirSpellings) {
    Sandbox box;
    GameConfig cfg(box, "game.", false);
    struct Case {
        const char* text;
        bool dflt;
        bool want;
    };
    // "maybe" stands with both defaults to show that an unknown word gives the caller's default
    // and not a fixed answer; an empty value does the same. Numbers count as true when they aren't
    // zero, so "-1" is true.
    const Case cases[] = {
        {"On", false, true},  {" TRUE ", false, true}, {"7", false, true},   {"yes", false, true},
        {"off", true, false}, {"0", true, false},      {"No", true, false},  {"false", true, false},
        {"maybe", true, true}, {"maybe", false, false}, {"", true, true},     {"-1", false, true},
    };
    for (const Case& c : cases) {
        write_file(GLOBAL_CONFIG_FILE, std::string("b = ") + c.text + "\r\n");
        EXPECT_EQ(READ_CONFIG_BOOL("b", c.dflt), c.want) << "'" << c.text << "' default " << c.dflt;
    }
}

TEST(WriteIni, RewritesEveryMatchOrAppendsWithCrLfLines) {
    Sandbox box;
    struct Case {
        const char* before;  // nullptr: no file
        const char* after;
    };
    // The replaced line takes the key as the caller spells it, so "Gfx.Margin = 3" becomes
    // "gfx.margin = 10". An indented key is no match, so it stays and a new line is appended. A
    // last line without an end is closed first, or the new key would run on from it.
    const Case cases[] = {
        {"a = 1\nGfx.Margin = 3\nb = 2\ngfx.margin=4\n",
         "a = 1\r\ngfx.margin = 10\r\nb = 2\r\ngfx.margin = 10\r\n"},
        {"a = 1\r\n  gfx.margin = 3\r\n", "a = 1\r\n  gfx.margin = 3\r\ngfx.margin = 10\r\n"},
        {"last line without end", "last line without end\r\ngfx.margin = 10\r\n"},
        {nullptr, "gfx.margin = 10\r\n"},
    };
    for (const Case& c : cases) {
        // Each case starts from its own file state; the one without a file has to remove what the
        // case before it wrote.
        if (c.before)
            write_file("c.ini", c.before);
        else
            std::remove("c.ini");
        WRITE_INI_VALUE("c.ini", "gfx.margin", 10);
        EXPECT_EQ(read_text("c.ini"), c.after) << (c.before ? c.before : "(no file)");
    }
    WRITE_INI_VALUE("c.ini", "gfx.scale", 1.25);
    WRITE_INI_VALUE("c.ini", "gfx.name", "x y");
    EXPECT_DOUBLE_EQ(READ_INI_DOUBLE("c.ini", "gfx.scale", 0), 1.25);
    EXPECT_EQ(READ_INI_STR("c.ini", "gfx.name", ""), "x y");

    LogSandbox log;
    write_file("c.ini", "a = 1\n");
    // The empty key adds no line, yet the file is still written back: its "\n" has become "\r\n"
    // in the check below.
    WRITE_INI_VALUE("c.ini", "", "v");
    EXPECT_TRUE(logged(log, "WRITE_INI_VALUE: Can't write empty key to ini file")) << log.log();
    EXPECT_EQ(read_text("c.ini"), "a = 1\r\n");
}

TEST(WriteConfig, GameKeysGoToTheGamesFileWithoutThePrefix) {
    Sandbox box;
    {
        GameConfig cfg(box, "game.game_foo.", true);
        // This key begins with the current CONFIG_PREFIX, so it goes to the game's file with that
        // prefix cut off. The next two don't, and they go to the global file with their keys
        // unchanged. Doubles are written with three decimals, 2.5 as "2.500".
        WRITE_CONFIG("game.game_foo.gfx.margin", 6);
        WRITE_CONFIG("game.gfx.backend", std::string("sdl"));
        WRITE_CONFIG("gfx.zoom", 2.5);
        EXPECT_EQ(read_text(CONFIG_FILE), "gfx.margin = 6\r\n");
        EXPECT_EQ(read_text(GLOBAL_CONFIG_FILE), "game.gfx.backend = sdl\r\ngfx.zoom = 2.500\r\n");
        EXPECT_EQ(READ_CONFIG_INT("gfx.margin", 0), 6);
    }
    GameConfig cfg(box, "game.game_foo.", false);
    // Clears what the first half wrote, so that the final check sees this one line alone. With no
    // game file set, the value isn't lost: the problem is logged and the full key, prefix
    // included, goes to the global file.
    std::remove(GLOBAL_CONFIG_FILE.c_str());
    LogSandbox log;
    WRITE_CONFIG("game.game_foo.gfx.margin", 7);
    EXPECT_TRUE(logged(log, "write_config: config_file isn't set!")) << log.log();
    EXPECT_EQ(read_text(GLOBAL_CONFIG_FILE), "game.game_foo.gfx.margin = 7\r\n");
}

TEST(GlobalConfigFile, BesideTheProgramWinsOverTheSettingsFolder) {
    Sandbox box;
    const std::string saved_settings = SETTINGS_DIR;
    SETTINGS_DIR = box.config() + "/QELMARIN";
    program_dir_override = box.root() + "/prog";
    // The folder exists but holds no config file yet, so the first call must choose the settings
    // folder. Writing the file there then changes the answer of the second call.
    std::filesystem::create_directory(program_dir_override);
    SET_GLOBAL_CONFIG_FILE();
    EXPECT_EQ(GLOBAL_CONFIG_FILE, box.config() + "/QELMARIN/qelmarin_config.ini");
    write_file(program_dir_override + "/qelmarin_config.ini", "gfx.backend = sdl\r\n");
    SET_GLOBAL_CONFIG_FILE();
    EXPECT_EQ(GLOBAL_CONFIG_FILE, program_dir_override + "/qelmarin_config.ini");
    // These globals are shared with later tests. The checks above are EXPECT and not ASSERT, so a
    // failed one doesn't return early and skip this clean-up.
    program_dir_override.clear();
    SETTINGS_DIR = saved_settings;
    GLOBAL_CONFIG_FILE.clear();
}
