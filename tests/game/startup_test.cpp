// The player's options and the choice of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/cmdline.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "foundation/os_posix.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "gamedata/opengame.h"
#include "gamedata/scripterr.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"

namespace {

using qeltest::TempDir;

// Exercises two start-up steps: GAME_SETOPTION, which takes an option with the word after it and
// returns how many words it used, and CHOOSE_GAME, which turns the other arguments into the game
// to play. Both report through process-wide globals, so each fixture puts back the ones its tests
// touch. The browser is replaced by a hook that records its arguments and returns a canned answer,
// and messages are read back through LogSandbox. Calls that end the program run under EXPECT_EXIT
// in a child process, so afterwards only what they left on disk can be checked.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// ---- Options -------------------------------------------------------------------------------

class PlayerOptions : public ::testing::Test {
  protected:
    void TearDown() override {
        ERR_SUPPRESS_LVL = 0;
        AUTOTESTMODE = false;
        ALWAYS_ENABLE_DEBUG_KEYS = false;
        AUTOSNAP = 0;
        USE_SPEED_CONTROL = true;
        GAM.SCRIPT_LOG.ENABLED = false;
        RUNNING_AS_SLAVE = false;
        // Open only when a test connected as a slave; it must not stay open into the next test.
        if (MASTER_CHANNEL) channel_close(MASTER_CHANNEL);
    }
    qeltest::LogSandbox log_;
};

TEST_F(PlayerOptions, EachOptionUsesItsWords) {
    EXPECT_EQ(ERR_SUPPRESS_LVL, 0);
    struct Case {
        const char *opt, *arg;
        // 2 means the option and its argument were used, 1 the option alone, so that the next word
        // is still to be read, and 0 that the option is not known here.
        int32_t words;
        const char* logged;  // "" for nothing in particular
    };
    // The rows run in order on the same globals. "autosnap x" comes after "autosnap 30", so the 30
    // checked at the end also shows that a bad argument leaves the earlier value alone. "Autotest"
    // returns 0 because option names are matched by case.
    const Case cases[] = {
        {"errlvl", "7", 2, ""},
        {"autosnap", "30", 2, "Autosnap mode enabled every 30 ticks"},
        {"autosnap", "x", 1,
         "WARNING: autosnap argument was ignored because it should be followed by an integer"},
        {"autotest", "", 1, "Autotesting mode enabled!"},
        {"debugkeys", "", 1, "--debugkeys used"},
        {"scriptlog", "x", 1, ""},
        {"slave", "", 1, "-slave option ignored because channel not specified"},
        {"bogus", "1", 0, ""},
        {"Autotest", "", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GAME_SETOPTION(c.opt, c.arg), c.words) << c.opt << " " << c.arg;
        // Searching for "" succeeds at position 0, so rows with no expected message pass here
        // whatever was logged.
        EXPECT_TRUE(has(log_.log(), c.logged)) << c.opt << " " << c.arg;
    }
    EXPECT_EQ(ERR_SUPPRESS_LVL, 7);
    EXPECT_EQ(AUTOSNAP, 30);
    EXPECT_TRUE(AUTOTESTMODE);
    // No row names speed control: switching it off is a side effect of the options above.
    EXPECT_FALSE(USE_SPEED_CONTROL);
    EXPECT_TRUE(ALWAYS_ENABLE_DEBUG_KEYS);
    EXPECT_TRUE(GAM.SCRIPT_LOG.ENABLED);
    EXPECT_FALSE(RUNNING_AS_SLAVE);
}

TEST_F(PlayerOptions, ErrlvlWithoutANumberHidesWarnings) {
    // "7x" must be refused as a whole rather than read as 7. Each argument falls back to level 3
    // and is left unused, hence the return of 1.
    for (const char* arg : {"", "x", "7x"}) {
        // Cleared on every pass, or the 3 from the pass before would satisfy the check.
        ERR_SUPPRESS_LVL = 0;
        EXPECT_EQ(GAME_SETOPTION("errlvl", arg), 1) << arg;
        EXPECT_EQ(ERR_SUPPRESS_LVL, 3) << arg;
    }
}

TEST_F(PlayerOptions, SlaveConnectsToTheEditorChannel) {
    TempDir dir;
    const std::string name = dir.file("chan");
    IPCChannel server = nullptr;
    // The server end has to exist before the option is handled, because the option connects at
    // once and ends the program if it can't.
    ASSERT_TRUE(channel_open_server(server, name));
    EXPECT_EQ(GAME_SETOPTION("slave", name), 2);
    EXPECT_TRUE(RUNNING_AS_SLAVE);
    EXPECT_NE(MASTER_CHANNEL, nullptr);
    EXPECT_TRUE(has(log_.log(), "Reading commands from master channel '" + name + "'"));
    // Closes the server end only; TearDown closes the client end held in MASTER_CHANNEL.
    channel_close(server);
}

TEST_F(PlayerOptions, AMissingEditorChannelEndsTheRunWithCode1) {
    TempDir dir;
    const std::string name = dir.file("nobody");
    EXPECT_EXIT(GAME_SETOPTION("slave", name), ::testing::ExitedWithCode(1), "");
    // The message was logged in the child process, so it is read from the log file and not from
    // this process's memory.
    EXPECT_TRUE(has(qeltest::read_text(log_.log_file()), "Failed to open channel '" + name + "'"));
}

// ---- Choosing the game ---------------------------------------------------------------------

struct BrowseCall {
    // The defaults differ from what the browser test expects (3 and true), so a call that was
    // never recorded can't pass for a correct one.
    int32_t filetype = -1;
    std::string start, mask, helpkey;
    bool needf = false;
    int calls = 0;
};
// At namespace scope, where the hook's lambda can reach it without capturing the fixture.
BrowseCall browsed;
std::string browse_answer;

class GameChoice : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_cwd_ = std::filesystem::current_path();
        // Relative arguments such as "a.rpg" are looked up from the current folder, so the tests
        // work from inside dir_.
        std::filesystem::current_path(dir_.path());
        // Made by the program, as its own temporary folder always is: the
        // exit path deletes only folders the program made.
        const std::string tmpdir = tmp_.file("run.tmp");
        ASSERT_EQ(MAKEDIR(tmpdir), 0);
        // The trailing slash is needed: names are appended directly, as in TMPDIR + "playing.tmp".
        TMPDIR = tmpdir + "/";
        APP_DIR = dir_.path().string() + "/";
        saved_exename_ = EXENAME;
        // The name "game" turns off the search for a game named like the program, so other tests
        // reach the browser unless they name or queue a game.
        EXENAME = "game";
        browsed = {};
        // No such file is made; tests that get this far look only at the path chosen or the number
        // of calls. An empty answer stands for cancelling.
        browse_answer = dir_.file("browsed.rpg");
        ui_hooks.browse = [](int32_t filetype, std::string& start, const std::string& mask,
                             const std::string& helpkey, bool needf) {
            browsed.filetype = filetype;
            browsed.start = start;
            browsed.mask = mask;
            browsed.helpkey = helpkey;
            browsed.needf = needf;
            browsed.calls++;
            return browse_answer;
        };
        SOURCERPG.clear();
        WORKINGDIR.clear();
        GAM.WANT.RUNGAME.clear();
        GAM.AUTORUNGAME = NO;
        GAM.RETURN_TO_BROWSER = NO;
        GAM.STARTED_BY_RUN_GAME = NO;
    }
    void TearDown() override {
        // Done first, so that the process is no longer inside dir_ when the fixture's members are
        // destroyed.
        std::filesystem::current_path(saved_cwd_);
        ui_hooks.browse = nullptr;
        EXENAME = saved_exename_;
        SOURCERPG.clear();
        WORKINGDIR.clear();
        TMPDIR.clear();
        GAM.AUTORUNGAME = NO;
        GAM.RETURN_TO_BROWSER = NO;
        GAM.STARTED_BY_RUN_GAME = NO;
    }
    // A game folder (holding "archinym.lmp") or file, relative to the test's folder.
    std::string game_folder(const std::string& name) {
        qeltest::FixtureGame().write_folder(dir_.file(name));
        return dir_.file(name);
    }
    std::string game_file(const std::string& name) {
        qeltest::FixtureGame().write_rpg(dir_.file(name));
        return dir_.file(name);
    }
    // A folder without a game in it, whatever its name.
    void folder(const std::string& name) { std::filesystem::create_directories(dir_.file(name)); }

    TempDir dir_, tmp_;
    qeltest::LogSandbox log_;
    std::filesystem::path saved_cwd_;
    std::string saved_exename_;
};

TEST_F(GameChoice, TheFirstGameOnTheCommandLineIsPlayed) {
    const std::string a = game_file("a.rpg");
    game_folder("b.rpgdir");
    CHOOSE_GAME({"a.rpg", "b.rpgdir", "nonsense"});
    EXPECT_EQ(SOURCERPG, a);
    // A game file is played from a working copy under TMPDIR, while a game folder is used in
    // place, as the next test shows.
    EXPECT_EQ(WORKINGDIR, TMPDIR + "playing.tmp");
    EXPECT_TRUE(ISDIR(WORKINGDIR));
    EXPECT_FALSE(USEPREUNLUMP);
    EXPECT_EQ(GAM.AUTORUNGAME, YES);
    EXPECT_EQ(browsed.calls, 0);
    // "nonsense" is no game, yet it draws no warning: arguments after the first game found are not
    // looked at.
    EXPECT_FALSE(has(log_.log(), "Unrecognised"));
}

TEST_F(GameChoice, AFolderBeforeAGameIsOnlyTheBrowsersStart) {
    folder("plain");
    const std::string g = game_folder("g.rpgdir");
    CHOOSE_GAME({"plain/", "g.rpgdir"});
    EXPECT_EQ(SOURCERPG, g);
    EXPECT_EQ(WORKINGDIR, g);
    EXPECT_TRUE(USEPREUNLUMP);
    EXPECT_EQ(browsed.calls, 0);
}

TEST_F(GameChoice, WithoutAGameTheBrowserStartsInTheLastFolder) {
    folder("p1");
    folder("p2");
    CHOOSE_GAME({"p1/", "x", "p2/"});
    ASSERT_EQ(browsed.calls, 1);
    EXPECT_EQ(browsed.filetype, 3);
    // The slash is trimmed because "p2/" was given with one and dir_.file returns none.
    EXPECT_EQ(TRIM_TRAILING_SLASHES(browsed.start), dir_.file("p2"));
    EXPECT_EQ(browsed.mask, "");
    EXPECT_EQ(browsed.helpkey, "game_browse_rpg");
    EXPECT_TRUE(browsed.needf);
    EXPECT_TRUE(has(log_.log(), "Unrecognised commandline argument x ignored"));
    EXPECT_EQ(GAM.RETURN_TO_BROWSER, YES);
    EXPECT_EQ(GAM.AUTORUNGAME, NO);
    EXPECT_EQ(SOURCERPG, browse_answer);
}

TEST_F(GameChoice, AGameFolderIsKnownByItsArchinymNotItsName) {
    const std::string g = game_folder("g");
    // Has the extension of a game file but is a folder with no archinym, so both checks refuse it
    // and CHOOSE_GAME passes over it to "g".
    folder("x.rpg");
    EXPECT_TRUE(IS_RPGDIR(g));
    EXPECT_FALSE(IS_RPG(dir_.file("x.rpg")));
    EXPECT_FALSE(IS_RPGDIR(dir_.file("x.rpg")));
    // The extension is accepted in capitals too.
    const std::string upper = game_file("UP.RPG");
    EXPECT_TRUE(IS_RPG(upper));
    CHOOSE_GAME({"x.rpg", "g"});
    EXPECT_EQ(SOURCERPG, g);
}

TEST_F(GameChoice, AGameNamedLikeTheProgramBesideIt) {
    EXENAME = "GAME";
    game_file("GAME.rpg");
    CHOOSE_GAME({});
    EXPECT_EQ(browsed.calls, 1);  // "game" in any case seeks nothing

    EXENAME = "Qelmarin-Game";
    const std::string dir = game_folder("Qelmarin-Game.rpgdir");
    // Starts the count again; the browser was already called once above.
    browsed = {};
    CHOOSE_GAME({});
    EXPECT_EQ(browsed.calls, 0);
    EXPECT_EQ(SOURCERPG, dir);
    const std::string file = game_file("Qelmarin-Game.rpg");
    // The folder from the step before is still there, so both candidates exist and the order of
    // the search decides.
    CHOOSE_GAME({});
    EXPECT_EQ(SOURCERPG, file);  // the file is tried first

    // Both games still exist, so a call to the browser means the lowercase name matched neither:
    // the name is compared by case.
    EXENAME = "qelmarin-game";
    browsed = {};
    CHOOSE_GAME({});
    EXPECT_EQ(browsed.calls, 1);
}

TEST_F(GameChoice, AQueuedGameComesFirstAndMustStillBeThere) {
    const std::string q = game_file("queued.rpg");
    const std::string a = game_file("a.rpg");
    GAM.WANT.RUNGAME = q;
    // The queued game wins over a valid argument and the queue is emptied, so it is played once.
    CHOOSE_GAME({"a.rpg"});
    EXPECT_EQ(SOURCERPG, q);
    EXPECT_EQ(GAM.STARTED_BY_RUN_GAME, YES);
    EXPECT_TRUE(GAM.WANT.RUNGAME.empty());

    GAM.WANT.RUNGAME = dir_.file("gone.rpg");
    // "a.rpg" exists and could be played, but a queued game that has gone ends the run instead of
    // falling back to it.
    EXPECT_EXIT(CHOOSE_GAME({"a.rpg"}), ::testing::ExitedWithCode(1), "");
    EXPECT_TRUE(has(qeltest::read_text(log_.log_file()), dir_.file("gone.rpg") + " disappeared!"));
}

TEST_F(GameChoice, AStalePlayingFolderIsEmptiedWhole) {
    const std::string stale = TMPDIR + "playing.tmp";
    ASSERT_EQ(MAKEDIR(stale), 0);
    // A nested folder with a file in it shows that the emptying goes below the top level.
    ASSERT_EQ(MAKEDIR(stale + "/sub"), 0);
    qeltest::write_file(stale + "/sub/old.lmp", "x");
    qeltest::write_file(stale + "/old.lmp", "x");
    const std::string a = game_file("a.rpg");
    CHOOSE_GAME({"a.rpg"});
    EXPECT_TRUE(has(log_.log(), stale + " already exists!"));
    // The folder itself is there afterwards, ready for the new game, with nothing of the old one
    // mixed in.
    EXPECT_TRUE(ISDIR(stale));
    EXPECT_FALSE(qeltest::file_exists(stale + "/old.lmp"));
    EXPECT_FALSE(ISDIR(stale + "/sub"));
}

TEST_F(GameChoice, CancellingTheBrowserEndsTheProgramWithCode0AndDeletesItsTemporaryFolder) {
    browse_answer.clear();
    // Puts a file in the folder, so the exit path has to delete contents as well as an empty
    // folder.
    qeltest::write_file(TMPDIR + "keepalive.tmp", "x");
    EXPECT_EXIT(CHOOSE_GAME({}), ::testing::ExitedWithCode(0), "");
    // The child process deleted it on disk, which this process can see.
    EXPECT_FALSE(ISDIR(TMPDIR));
    EXPECT_FALSE(has(qeltest::read_text(log_.log_file()), "killdir: refusing"));
}

}  // namespace
