// The item screen with a large plank collection in the real program: a
// close request (SIGTERM, or the window's close button on a display) that
// comes while the screen builds its planks ends the program the clean way as
// soon as the building is done, before the screen shows a frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/player_harness.h"
#include "support/replay_file.h"
#include "support/slice_nodes.h"
#include "support/xvfb.h"

namespace {

using qeltest::FixtureGame;
using qeltest::PlayerRun;

constexpr uint8_t SC_ESC = 1, SC_ENTER = 28;
constexpr int64_t PLANK_HOLDER = -102008, SELECTABLE = -102014;

// Whether the harness's TMPDIR still holds a working folder of a run.
bool working_folder_left(const PlayerRun& run) {
    for (const auto& entry : std::filesystem::directory_iterator(run.tmp()))
        if (entry.path().filename().string().rfind("qelmarin", 0) == 0) return true;
    return false;
}

// An item plank of the given number of Text slices under its holder: the
// selectable item name and count, then labels.
qeltest::ReloadNode large_item_plank(int texts) {
    std::vector<qeltest::ReloadNode> kids;
    kids.push_back(qeltest::slice_node("Rectangle", SELECTABLE, 0, 0, 80, 20));
    kids.push_back(qeltest::text_slice_node("${ITEM}", SELECTABLE));
    kids.push_back(qeltest::text_slice_node("${NUM}", SELECTABLE));
    for (int i = 2; i < texts; i++)
        kids.push_back(qeltest::text_slice_node("Label " + std::to_string(i)));
    qeltest::ReloadNode holder = qeltest::slice_node("Container", PLANK_HOLDER, 0, 0, 80, 20);
    qeltest::with_children(holder, std::move(kids));
    return holder;
}

// No title screen and no load menu; the default main menu, whose first
// entry is Items; boxes edged with plain lines; 600 inventory slots, each
// given a plank of 300 texts, so that building the screen keeps the player
// busy for a while.
FixtureGame large_plank_game() {
    FixtureGame game = qeltest::playable_game();
    game.put_graphics();
    game.put("uicolors.bin", qeltest::uicolors_bin({qeltest::plain_uicolors()}));
    qeltest::put_plain_start_map(game);
    game.gen[101] |= (1 << 11) | (1 << 12);
    game.put("slicetree_2_0.reld", qeltest::reload_bytes(large_item_plank(300)));
    return game;
}

std::string checkpoint(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "checkpoint%05d.bmp", n);
    return name;
}

// Esc opens the main menu and Enter chooses Items; the tick that presses
// Enter writes checkpoint 18, and the item screen starts building its
// planks right after. Nothing follows, so only the close request can end
// the run.
constexpr int kLastBeforeItems = 18;
std::vector<qeltest::KeyHold> open_items() {
    return {{10, SC_ESC, 1}, {20, SC_ENTER, 1}};
}

// Checkpoints are written once a tick, after its keys are read: the number
// there is the number of ticks that read their keys.
int checkpoints_written(const PlayerRun& run) {
    int n = 0;
    while (qeltest::file_exists(run.at_start(checkpoint(n)))) n++;
    return n;
}

enum class Request { sigterm, close_button };

struct Case {
    const char* what;
    Request request;
    bool on_display;  // SDL's x11 driver or the softwin backend, on a private X server
    std::vector<std::string> backend;
};

// The request comes while the planks are built. The building is let
// finish, and the next reading of the keys ends the program: no tick of the
// item screen runs (it would write a checkpoint). Before, a request from
// the window or a signal waited in SDL's queue for the backend's next
// present, a tick later; under softwin, which never reads that queue, the
// signal was lost.
void close_while_the_planks_are_built(const Case& c) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<qeltest::Xvfb> server;
    PlayerRun run;
    if (c.on_display) {
        server = std::make_unique<qeltest::Xvfb>();
        ASSERT_TRUE(server->ok()) << server->why();
        run.use_display(server->display());
    }
    large_plank_game().write_folder(run.at_start("g.rpgdir"));
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(open_items()));
    std::vector<std::string> args = c.backend;
    for (const char* a :
         {"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys", "g.rpgdir"})
        args.push_back(a);
    run.start(args);
    ASSERT_TRUE(run.wait_for_log("Name: "));
    ASSERT_TRUE(working_folder_left(run));
    ASSERT_TRUE(run.wait_for_path(run.at_start(checkpoint(kLastBeforeItems))));
    if (c.request == Request::sigterm) {
        run.close_window();
    } else {
        const unsigned long window = server->mapped_window();
        ASSERT_NE(window, 0ul);
        ASSERT_TRUE(server->close_window(window));
    }
    const int ticks = checkpoints_written(run);
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    EXPECT_EQ(checkpoints_written(run), ticks) << run.log_text();
    EXPECT_TRUE(run.log_in_order({"Cleaning up and terminating 0", "Deleting tmpdir ", "End."}))
        << run.log_text();
    EXPECT_FALSE(working_folder_left(run));
}

TEST(ItemScreenEndToEnd, ACloseRequestWhileThePlanksAreBuiltEndsTheProgramOnceTheyAre) {
    const Case cases[] = {
        {"SIGTERM, SDL", Request::sigterm, false, {}},
        {"the close button, SDL on X", Request::close_button, true, {}},
        {"SIGTERM, softwin on X", Request::sigterm, true, {"-gfx", "softwin"}},
    };
    for (const Case& c : cases) close_while_the_planks_are_built(c);
}

}  // namespace
