// The real program on a private X display through SDL's x11 driver, seen as
// a window manager and a player see it: the window's titles, and keys from
// the keyboard itself (F12 reads the real keyboard, never replayed input).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/player_harness.h"
#include "support/xvfb.h"

namespace {

using qeltest::FixtureGame;
using qeltest::PlayerRun;
using qeltest::Xvfb;

// Polls the mapped window's name until it reads `want` (bounded: a loaded
// machine may take long to map it); the last name read otherwise.
std::string wait_for_title(const Xvfb& server, const std::string& want) {
    std::string name;
    for (int i = 0; i < 1200; i++) {
        if (const unsigned long w = server.mapped_window()) {
            name = server.window_name(w);
            if (name == want) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return name;
}

// The window the watcher looked at may be gone by its next request (SDL
// replaces its first window while the program starts): such a request
// answers nothing instead of ending the test.
TEST(WindowTitles, AWindowThatIsGoneReadsAsNone) {
    Xvfb server;
    ASSERT_TRUE(server.ok()) << server.why();
    const unsigned long gone = 0x3fffff;  // no client of this server holds it
    EXPECT_EQ(server.window_name(gone), "");
    server.close_window(gone);  // nothing to close: the test goes on
    EXPECT_EQ(server.mapped_window(), 0ul);
}

// Before a game is chosen (here: the browser waiting for one) the window
// bears the program's name, not the one the window was opened with.
TEST(WindowTitles, TheProgramsNameUntilAGameIsChosen) {
    Xvfb server;
    ASSERT_TRUE(server.ok()) << server.why();
    PlayerRun run;
    run.use_display(server.display());
    run.start({});
    EXPECT_EQ(wait_for_title(server, "Q.E.L.MAR.I.N"), "Q.E.L.MAR.I.N") << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
}

// Once the game is loaded the window bears its display name, or without one
// the name of the game's file.
TEST(WindowTitles, TheGamesDisplayNameOnceItIsLoaded) {
    struct Case {
        const char* display_name;
        const char* title;
    };
    for (const Case& c : {Case{"Lanterns of Qelm", "Lanterns of Qelm"}, Case{"", "g.rpgdir"}}) {
        SCOPED_TRACE(c.title);
        Xvfb server;
        ASSERT_TRUE(server.ok()) << server.why();
        PlayerRun run;
        FixtureGame game = qeltest::playable_game();
        game.browse_name = c.display_name;
        game.write_folder(run.at_start("g.rpgdir"));
        run.use_display(server.display());
        run.start({"g.rpgdir"});
        ASSERT_TRUE(run.wait_for_log("Name: "));
        EXPECT_EQ(wait_for_title(server, c.title), c.title) << run.log_text();
        run.close_window();
        EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    }
}

// Settings of one game live in the global config under "game.game_<id>.",
// <id> its file name without extension, and the game gets a settings folder
// of that name. The screenshot format is such a setting: F12 at the title
// saves in the format this game's key names, not another game's.
TEST(GameSettings, AGameReadsTheSettingsUnderItsOwnName) {
    struct Case {
        const char* config_line;
        const char* shot;
    };
    for (const Case& c : {Case{"game.game_fix.gfx.screenshot_format = bmp", "fix0000.bmp"},
                          Case{"game.game_fixed.gfx.screenshot_format = bmp", "fix0000.png"}}) {
        SCOPED_TRACE(c.config_line);
        Xvfb server;
        ASSERT_TRUE(server.ok()) << server.why();
        PlayerRun run;
        FixtureGame game = qeltest::playable_game();
        game.browse_name = "Fix";
        game.write_folder(run.at_start("fix"));
        const std::string settings = run.config() + "/QELMARIN";
        std::filesystem::create_directories(settings);
        qeltest::write_file(settings + "/qelmarin_config.ini", std::string(c.config_line) + "\r\n");
        run.use_display(server.display());
        run.start({"fix"});
        ASSERT_TRUE(run.wait_for_log("Name: "));
        ASSERT_EQ(wait_for_title(server, "Fix"), "Fix") << run.log_text();
        EXPECT_TRUE(std::filesystem::is_directory(settings + "/fix"));

        // Held for a few ticks, as a player presses it (a press and release
        // seen in one tick is no press), well short of the key's repeat; pressed
        // again until a shot appears, since the title may not be reading keys yet.
        const std::string window = std::to_string(server.mapped_window());
        const std::string tool = qeltest::on_path("xdotool");
        ASSERT_FALSE(tool.empty()) << "xdotool is not installed";
        const std::vector<std::string> env = {"DISPLAY=" + server.display()};
        bool shot = false;
        for (int i = 0; i < 60 && !shot && run.running(); i++) {
            ASSERT_EQ(qeltest::run_program({tool, "windowfocus", "--sync", window}, "/", env), 0);
            ASSERT_EQ(qeltest::run_program({tool, "keydown", "F12"}, "/", env), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ASSERT_EQ(qeltest::run_program({tool, "keyup", "F12"}, "/", env), 0);
            for (int w = 0; w < 20 && !shot; w++) {
                shot = qeltest::file_exists(run.at_start(c.shot));
                if (!shot) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        EXPECT_TRUE(shot) << c.shot << "\n" << run.log_text();
        run.close_window();
        EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
        // Only the one format was written.
        for (const char* ext : {".bmp", ".png", ".gif"}) {
            const std::string other = std::string("fix0000") + ext;
            if (other != c.shot) {
                EXPECT_FALSE(qeltest::file_exists(run.at_start(other))) << other;
            }
        }
        if (std::string(c.shot).ends_with(".bmp")) {
            const qeltest::Bmp8 bmp = qeltest::read_bmp8(run.at_start(c.shot));
            EXPECT_TRUE(bmp.ok) << bmp.error;
            EXPECT_EQ(bmp.width, 320);
        } else {
            EXPECT_EQ(qeltest::run_tool({"pngcheck", "-q", run.at_start(c.shot)}), 0)
                << "pngcheck judges";
        }
    }
}

}  // namespace
