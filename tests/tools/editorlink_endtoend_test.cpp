// Test play through the real program: the test is the editor. It opens the
// channel's socket in its own folder, starts the player with "-slave" and
// that path, takes the connection and writes the three opening lines at once
// (the player does not wait for them); then it reads the player's replies,
// rewrites lumps of the working folder and reports them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/os_posix.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/player_harness.h"
#include "support/replay_file.h"

namespace {

using qeltest::FixtureGame;
using qeltest::PlayerRun;

constexpr uint8_t SC_ESC = 1;
// The second field must be 4, as a 3 is refused further down, and the fourth is the text a
// mismatch reports as the editor's version.
const char* const VERSION_LINE = "V QELMARIN,4,x,QELMARIN wip 20190411";

// Bits 11 and 12: no title screen, no load menu. Map 0 is 16 x 10 of tile 1;
// tile 1 is all colour 11 and tile 2 all colour 22 (the ".til" page).
FixtureGame tested_game() {
    FixtureGame game = qeltest::playable_game();
    game.put_graphics();
    game.gen[101] |= (1 << 11) | (1 << 12);
    // The page is 320 x 200 pixels in four planes of 16000 bytes, 80 to a row. The pixel at x 21,
    // y 1 is in plane 1 at 16000 + 80 + 5 = 16085, and belongs to tile 1.
    std::vector<uint8_t> til(64000, 0);
    for (int tile = 1; tile <= 2; tile++)
        for (int y = 0; y < 20; y++)
            for (int x = tile * 20; x < tile * 20 + 20; x++)  // four planes: pixel x in plane x mod 4
                til[static_cast<size_t>((x % 4) * 16000 + y * 80 + x / 4)] = tile == 1 ? 11 : 22;
    game.put(game.lump_name("til"), til);
    qeltest::FixtureMap start;
    start.name = "Start";
    start.layers = {std::vector<uint8_t>(16 * 10, 1)};
    start.npc_defs.resize(1);
    qeltest::put_maps(game, {start});
    return game;
}

// Comparing the time as well as the bytes catches a file that was rewritten with the same content.
struct FileState {
    std::vector<uint8_t> bytes;
    std::filesystem::file_time_type mtime;
    bool operator==(const FileState& o) const { return bytes == o.bytes && mtime == o.mtime; }
};

std::map<std::string, FileState> files_under(const std::string& folder) {
    std::map<std::string, FileState> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            out[entry.path().string()] = {qeltest::read_file(entry.path().string()), entry.last_write_time()};
    return out;
}

bool anything_named(const std::string& folder, const std::string& name) {
    // A missing folder counts as holding nothing; the iterator would throw on it.
    if (!std::filesystem::exists(folder)) return false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == name) return true;
    return false;
}

std::string checkpoint(const PlayerRun& run, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "checkpoint%05d.bmp", n);
    return run.at_start(name);
}

// The editor's end: the socket in the run's folder.
class Editor {
  public:
    // The socket has to exist before the player looks for it, so each test makes its Editor before
    // the player is started.
    explicit Editor(const PlayerRun& run) : path_(run.dir().file("velkor.sock")) {
        EXPECT_TRUE(channel_open_server(channel_, path_));
    }
    ~Editor() { channel_close(channel_); }
    // The object owns the channel and closes it when it goes, so a copy would close it twice.
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    const std::string& path() const { return path_; }
    // Takes the player's connection and writes the lines in one go.
    bool handshake(const std::vector<std::string>& lines) {
        if (!channel_wait_for_client_connection(channel_, 120000)) return false;
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return channel_write(channel_, all.data(), all.size());
    }
    bool send(const std::string& line) { return channel_write_line(channel_, line); }
    // The next line from the player, waiting up to seconds.
    std::string reply(double seconds) {
        // Polls every 10 ms until the deadline. The steady clock keeps a change of the system time
        // from stretching the wait, and a null channel ends it at once. The placeholder returned
        // then equals no reply the tests expect, so a failure prints plainly.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string line;
        while (channel_ && std::chrono::steady_clock::now() < until) {
            if (channel_input_line(channel_, line)) return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "<none>";
    }
    void close() { channel_close(channel_); }

  private:
    std::string path_;
    IPCChannel channel_ = nullptr;
};

TEST(EditorLinkEndToEnd, TheHandshakePlaysTheWorkingFolderInPlaceAndWritesNothingThere) {
    PlayerRun run;
    const std::string folder = run.at_start("g.rpgdir");
    tested_game().write_folder(folder);
    // Taken before the player starts and compared after it has exited, so writes during shutdown
    // count too.
    const auto before = files_under(folder);
    Editor editor(run);
    run.start({"-autotest", "-autosnap", "10", "-slave", editor.path()});
    ASSERT_TRUE(editor.handshake({VERSION_LINE, "G " + folder, "W " + folder}));
    // No key is replayed: a version warning would wait for one, and no checkpoint would come.
    ASSERT_TRUE(run.wait_for_path(checkpoint(run, 2), 300)) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();

    EXPECT_TRUE(run.log_in_order({"Spawned from Velkor", std::string("Received message from Velkor: ") + VERSION_LINE,
                                  "Received message from Velkor: G " + folder,
                                  "Received message from Velkor: W " + folder}))
        << run.log_text();
    EXPECT_EQ(files_under(folder), before) << "every file as it was, and no new one";
    EXPECT_FALSE(anything_named(run.tmp(), "playing.tmp"));
    EXPECT_FALSE(std::filesystem::exists(run.at_start("g.saves"))) << "no save folder before a save";
}

TEST(EditorLinkEndToEnd, AnEditorWithoutAVersionTextGetsTheWarningAndPlayGoesOn) {
    PlayerRun run;
    const std::string folder = run.at_start("g.rpgdir");
    tested_game().write_folder(folder);
    // The version line below lacks its last two fields, and the resulting warning waits for a key.
    // The replayed Esc closes it; without that, checkpoint 2 would not come.
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(qeltest::taps(SC_ESC, 40, 40, 1), 0, 200));
    Editor editor(run);
    run.start({"-autotest", "-autosnap", "10", "-replayinput", "keys.qelkeys", "-slave", editor.path()});
    ASSERT_TRUE(editor.handshake({"V QELMARIN,4", "G " + folder, "W " + folder}));
    ASSERT_TRUE(run.wait_for_path(checkpoint(run, 2), 300)) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    EXPECT_TRUE(run.log_in_order({"Received message from Velkor: V QELMARIN,4"}));
}

struct BadHandshake {
    std::vector<std::string> lines;  // {folder} stands for the game folder
    std::vector<std::string> logged;
};

TEST(EditorLinkEndToEnd, ABadHandshakeIsFatalWithItsText) {
    // In turn: a lower-case command letter, a wrong number in the second field, no fields after
    // the name, a wrong second command, a working folder that does not exist, an empty one, and an
    // editor that falls silent after its first line. In the last the socket stays open, so the
    // player has to give up waiting by itself.
    const BadHandshake cases[] = {
        {{"v QELMARIN,4,x,y", "G {folder}", "W {folder}"}, {"Could not communicate with Velkor"}},
        {{"V QELMARIN,3,x,ED9", "G {folder}", "W {folder}"},
         {"This version of Game differs from the version of Velkor which spawned it", "Editor is version ED9"}},
        {{"V QELMARIN", "G {folder}", "W {folder}"},
         {"This version of Game differs", "Editor is version <unknown>"}},
        {{VERSION_LINE, "X {folder}", "W {folder}"}, {"Unexpected command from Velkor"}},
        {{VERSION_LINE, "G {folder}", "W no/such/folder"},
         {"Communication error with Velkor:", "no/such/folder", "does not exist"}},
        {{VERSION_LINE, "G {folder}", "W "}, {"Communication error with Velkor:", "does not exist"}},
        {{VERSION_LINE}, {"handshake_with_master: no message on channel", "Could not communicate with Velkor"}},
    };
    for (const BadHandshake& c : cases) {
        PlayerRun run;
        const std::string folder = run.at_start("g.rpgdir");
        tested_game().write_folder(folder);
        // Taps of Esc are replayed so that a message waiting for a key can close and the process
        // can exit.
        qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(qeltest::taps(SC_ESC, 5, 10, 30)));
        Editor editor(run);
        run.start({"-autotest", "-replayinput", "keys.qelkeys", "-slave", editor.path()});
        std::vector<std::string> lines;
        // Each line is copied because the case is const. The 8 is the length of {folder}; lines
        // without it, such as W no/such/folder, go out unchanged.
        for (std::string l : c.lines) {
            const size_t at = l.find("{folder}");
            if (at != std::string::npos) l.replace(at, 8, folder);
            lines.push_back(l);
        }
        ASSERT_TRUE(editor.handshake(lines)) << c.lines[0];
        EXPECT_EQ(run.wait_exit(), 1) << c.lines[0] << "\n" << run.log_text();
        EXPECT_TRUE(run.log_in_order(c.logged)) << c.lines[0] << "\n" << run.log_text();
    }
}

// Without "-autotest" the ticks keep their length; Esc is tapped every 10 ticks.
void start_playing(PlayerRun& run, Editor& editor, const std::string& folder) {
    tested_game().write_folder(folder);
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(qeltest::taps(SC_ESC, 10, 10, 2000)));
    run.start({"-replayinput", "keys.qelkeys", "-slave", editor.path()});
    // A failed ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(editor.handshake({VERSION_LINE, "G " + folder, "W " + folder}));
    // The game is in play once a ping is read.
    for (int i = 0; i < 600 && run.log_text().find("msg: P") == std::string::npos; i++) {
        editor.send("P");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_NE(run.log_text().find("msg: P"), std::string::npos) << run.log_text();
}

// A save could land under the home folder or beside the game, so both trees are searched for the
// extension.
bool any_save(const PlayerRun& run) {
    for (const std::string& root : {run.home(), run.start_folder()})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.path().extension() == ".rsav") return true;
    return false;
}

TEST(EditorLinkEndToEnd, QuitAnswersAndTheRunEndsWithoutSavingOnNo) {
    PlayerRun run;
    Editor editor(run);
    start_playing(run, editor, run.at_start("g.rpgdir"));
    ASSERT_TRUE(editor.send("Q"));
    // The reply is the letter and a space, with nothing after it. The test does not close the
    // window: Q alone has to bring the run to exit code 0.
    EXPECT_EQ(editor.reply(5), "Q ");
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    EXPECT_FALSE(any_save(run));
}

TEST(EditorLinkEndToEnd, AClosedEditorLeadsToTheSameEnd) {
    PlayerRun run;
    Editor editor(run);
    start_playing(run, editor, run.at_start("g.rpgdir"));
    editor.close();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    EXPECT_FALSE(any_save(run));
}

uint8_t pixel(const qeltest::Bmp8& bmp, int x, int y) {
    return bmp.pixels[static_cast<size_t>(y) * bmp.width + x];
}

// How many pixels of the tile at (tx, ty) have the colour.
int tile_pixels(const qeltest::Bmp8& bmp, int tx, int ty, uint8_t colour) {
    // Each comparison adds 0 or 1, so a tile filled with the colour gives 20 x 20 = 400. Tile (3,
    // 2) covers x 60 to 79 and y 40 to 59. The map of 16 x 10 tiles measures 320 x 200, so map and
    // screen tiles coincide in the checkpoints.
    int n = 0;
    for (int y = ty * 20; y < ty * 20 + 20; y++)
        for (int x = tx * 20; x < tx * 20 + 20; x++) n += pixel(bmp, x, y) == colour;
    return n;
}

TEST(EditorLinkEndToEnd, ARewrittenTilemapShowsOnTheNextFrames) {
    PlayerRun run;
    const std::string folder = run.at_start("g.rpgdir");
    FixtureGame game = tested_game();
    game.write_folder(folder);
    Editor editor(run);
    run.start({"-autotest", "-autosnap", "5", "-slave", editor.path()});
    ASSERT_TRUE(editor.handshake({VERSION_LINE, "G " + folder, "W " + folder}));
    ASSERT_TRUE(run.wait_for_path(checkpoint(run, 2), 300)) << run.log_text();

    std::vector<std::vector<uint8_t>> layers = {std::vector<uint8_t>(16 * 10, 1)};
    layers[0][2 * 16 + 3] = 2;
    const std::string lump = qeltest::map_lump_name(game, "t", 0);
    qeltest::write_file(folder + "/" + lump, qeltest::tilemap_lump(16, 10, layers));
    // The player goes on drawing while the lump is written, so the count of checkpoints is taken
    // right before the message instead of assumed to be 2. It is the last number that must still
    // show the old tile.
    int sent_before = 2;
    while (qeltest::file_exists(checkpoint(run, sent_before + 1))) sent_before++;
    ASSERT_TRUE(editor.send("M " + lump));
    ASSERT_TRUE(run.wait_for_path(checkpoint(run, sent_before + 4), 300)) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();

    for (int i = 0; i <= sent_before + 4; i++) {
        const qeltest::Bmp8 shot = qeltest::read_bmp8(checkpoint(run, i));
        ASSERT_TRUE(shot.ok) << i << ": " << shot.error;
        // With sent_before at 5, checkpoints 0 to 5 must show the old tile and 8 and 9 the new
        // one. 6 and 7 are left unjudged, because the change may land on either side of them.
        if (i <= sent_before) {
            EXPECT_EQ(tile_pixels(shot, 3, 2, 11), 400) << "before the report, checkpoint " << i;
        } else if (i >= sent_before + 3) {
            EXPECT_EQ(tile_pixels(shot, 3, 2, 22), 400) << "after it, checkpoint " << i;
            EXPECT_EQ(tile_pixels(shot, 4, 2, 11), 400) << "its neighbour, checkpoint " << i;
        }
    }
    EXPECT_TRUE(run.log_in_order({"msg: M " + lump}));
}

}  // namespace
