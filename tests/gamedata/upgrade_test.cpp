/*
 * Checks the game upgrader against small fixture games: its command-line options, the lengthening
 * of fixed-size records, its timed messages and on-screen console, and the template game file. A
 * record test writes an old record size into a fixture game, unpacks it, runs UPDATERECORDLENGTH
 * on a lump, then compares the lump and its binsize.bin entry with bytes worked out independently.
 * The upgrader keeps its settings in globals, so tests that touch them declare an UpgraderState
 * first; otherwise one test's flags and console position would carry over into the next.
 */
#include "gamedata/upgrade.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/cmdline.h"
#include "foundation/folders.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/genwords.h"
#include "gamedata/unpacked_game.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "support/child_process.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/help_exit.h"
#include "support/reports.h"
#include "support/test_backend.h"

using namespace qeltest;
namespace fs = std::filesystem;

namespace {

// The upgrader's globals as at program start, restored afterwards.
class UpgraderState {
  public:
    UpgraderState() { reset(); }
    ~UpgraderState() { reset(); }

  private:
    // Sets fixed starting values rather than saving what was there, so a second UpgraderState
    // inside the first would wipe the outer test's settings when it goes.
    static void reset() {
        FULL_UPGRADE = TIME_RPG_UPGRADE = SHOW_UPGRADE_MESSAGES = GOT_UPGRADE_MESSAGES = false;
        LAST_UPGRADE_TIME = UPGRADE_OVERHEAD_TIME = UPGRADE_START_TIME = 0;
        CONSOLE = CONSOLEDATA{};
    }
};

// Record r of an old file, grown from oldsize to newsize bytes with zeros.
std::vector<uint8_t> grown(const std::vector<uint8_t>& old, size_t header, size_t oldsize,
                           size_t newsize) {
    // The header is copied unchanged and the records start right after it. A short last record is
    // read only up to the end of the old data, so its missing bytes become zeros too: 1000 bytes
    // at 64 per record give 16 records, the last with 40 real bytes.
    std::vector<uint8_t> out(old.begin(), old.begin() + static_cast<ptrdiff_t>(header));
    for (size_t at = header; at < old.size(); at += oldsize) {
        for (size_t i = 0; i < newsize; ++i)
            out.push_back(i < oldsize && at + i < old.size() ? old[at + i] : 0);
    }
    return out;
}

int16_t binsize_entry(const UnpackedGame& game, int entry) {
    // Reads the file afresh on each call, so it sees what was really written and not a value held
    // in memory. Entries are 16 bits, low byte first: entry 9 is bytes 18 and 19.
    const std::vector<uint8_t> b = read_file(game.file("binsize.bin"));
    return static_cast<int16_t>(b.at(entry * 2) | (b.at(entry * 2 + 1) << 8));
}

}  // namespace

// ---- The option ------------------------------------------------------------------------------

TEST(UpgradeOption, FullAndTimeUpgrade) {
    UpgraderState state;
    struct Case {
        const char* opt;
        int32_t used;
    };
    // A recognised option reports one argument used. The last two cases show that a part of an
    // option's name does not match.
    const Case cases[] = {{"full-upgrade", 1}, {"time-upgrade", 1}, {"upgrade", 0}, {"full", 0}};
    for (const Case& c : cases) EXPECT_EQ(COMMON_SETOPTION(c.opt, "x"), c.used) << c.opt;
    EXPECT_TRUE(FULL_UPGRADE);
    EXPECT_TRUE(TIME_RPG_UPGRADE);
}

// ---- Record lengths ----------------------------------------------------------------------------

TEST(UpdateRecordLength, GrowsEveryRecordAndPadsThePartialOne) {
    UpgraderState state;
    FixtureGame g;
    g.binsize[1] = 64;  // ".stf" stored at 64 bytes; this engine writes 84
    // 1000 is 15 * 64 + 40, which leaves a sixteenth record of only 40 bytes.
    const std::vector<uint8_t> old = pattern_bytes(1000, 5);
    g.put(g.lump_name("stf"), old);
    UnpackedGame game(g);
    ReportCatcher reports;
    UPDATERECORDLENGTH(game.lump("stf"), 1);
    EXPECT_EQ(reports.logged("rpgfix:fixture.stf record size = 84"), 1) << reports.all();
    EXPECT_EQ(reports.logged("updaterecordslength: last record of fixture.stf is 40 bytes, "
                             "expected 64. Extending."),
              1)
        << reports.all();
    const std::vector<uint8_t> now = read_file(game.lump("stf"));
    EXPECT_EQ(now.size(), 16u * 84);
    EXPECT_EQ(now, grown(old, 0, 64, 84));
    EXPECT_FALSE(file_exists(game.lump("stf") + ".resize.tmp"));
    EXPECT_EQ(binsize_entry(game, 1), 84);
    EXPECT_EQ(GETBINSIZE(1), 84);

    // Now current: nothing happens.
    reports.clear();
    // The entry now says 84, so the lump must be left alone. Taken for 64-byte records again, its
    // 1344 bytes would split into 21 wrong ones.
    UPDATERECORDLENGTH(game.lump("stf"), 1);
    EXPECT_EQ(read_file(game.lump("stf")).size(), 16u * 84);
    EXPECT_EQ(reports.logged("record size"), 0) << reports.all();
}

TEST(UpdateRecordLength, HeaderRepeatingAndMissing) {
    UpgraderState state;
    FixtureGame g;
    g.binsize[9] = 30;  // NPC definitions at their old 30 bytes
    g.binsize[2] = 0;   // "songdata.bin" unknown to this game's editor
    const std::vector<uint8_t> npcs = pattern_bytes(7 + 3 * 30, 9);
    g.put(g.lump_name("n00"), npcs);
    UnpackedGame game(g);
    ReportCatcher reports;
    // The lump is a 7-byte header and three records, so it grows from 97 to 121 bytes with the
    // header untouched.
    UPDATERECORDLENGTH(game.lump("n00"), 9, 7, true);
    EXPECT_EQ(read_file(game.lump("n00")), grown(npcs, 7, 30, 38));
    EXPECT_EQ(binsize_entry(game, 9), 30) << "a repeating entry is left to the caller";

    // A missing lump, or an old size of 0, only records the new size.
    UPDATERECORDLENGTH(game.file("sfxdata.bin"), 3);
    EXPECT_FALSE(file_exists(game.file("sfxdata.bin")));
    EXPECT_EQ(binsize_entry(game, 3), 34);
    // With a stored size of 0 there is no length to split these ten bytes by, so the file stays as
    // it is and only the entry changes.
    write_file(game.file("songdata.bin"), std::vector<uint8_t>(10, 1));
    UPDATERECORDLENGTH(game.file("songdata.bin"), 2);
    EXPECT_EQ(read_file(game.file("songdata.bin")).size(), 10u);
    EXPECT_EQ(binsize_entry(game, 2), 32);
}

TEST(UpdateRecordLength, ALumpThatCannotBeMovedEndsTheProgram) {
    UpgraderState state;
    FixtureGame g;
    g.binsize[1] = 64;
    g.put(g.lump_name("stf"), std::vector<uint8_t>(128, 1));
    UnpackedGame game(g);
    // A folder with something in it where the lump is to be moved.
    fs::create_directory(game.lump("stf") + ".resize.tmp");
    // The file inside keeps the folder from being removed as an empty one could be, so the name
    // stays taken.
    write_file(game.lump("stf") + ".resize.tmp/x", std::string("x"));
    EXPECT_HELP_EXIT(UPDATERECORDLENGTH(game.lump("stf"), 1), 1,
                     "Impossible to upgrade game: Could not move .*fixture.stf");
}

// ---- Messages and the console -----------------------------------------------------------------

TEST(UpgradeMessages, LoggedWithTimesWhenAsked) {
    UpgraderState state;
    GraphicsSandbox gfx;  // the fake clock
    ReportCatcher reports;
    UPGRADE_MESSAGE("first");
    EXPECT_EQ(reports.logged("rpgfix:first"), 1) << reports.all();
    EXPECT_EQ(reports.logged("done in"), 0);

    TIME_RPG_UPGRADE = true;
    // Timing starts here: the next message reports how long this step took. "first" was sent with
    // timing off, so no "done in" line may follow from it.
    UPGRADE_MESSAGE("second");
    FakeClock::advance_ms(12.5);
    UPGRADE_MESSAGE("third");
    EXPECT_EQ(reports.logged("...done in"), 1) << "none before the first timed message";
    EXPECT_EQ(reports.logged("...done in 12.5ms"), 1) << reports.all();
    EXPECT_NEAR(UPGRADE_OVERHEAD_TIME, 0, 1e-9) << "nothing shown: no time spent on messages";
    EXPECT_FALSE(GOT_UPGRADE_MESSAGES);
}

TEST(UpgradeMessages, ConsoleShowsEachMessageOnTheCurrentPage) {
    UpgraderState state;
    GraphicsSandbox gfx;
    DefaultFont font;
    ReportCatcher reports;
    // Colour 77 marks the page, so a pixel that still holds it was not drawn over.
    FRAME_CLEAR(VPAGES[0], 77);
    SHOW_UPGRADE_MESSAGES = true;
    const size_t before = gfx.backend().presents.size();
    UPGRADE_MESSAGE("Bumping things,");
    EXPECT_TRUE(GOT_UPGRADE_MESSAGES);
    EXPECT_EQ(CONSOLE.TOP, 20);
    EXPECT_EQ(CONSOLE.H, VPAGES[0]->h - 20);
    EXPECT_EQ(CONSOLE.MARGIN, 4);
    // "Auto-updating game" is shown at once, the message ending in "," waits.
    EXPECT_EQ(gfx.backend().presents.size(), before + 1);
    // One line of 8 pixels below the margin, at 32. The 15 characters of "Bumping things," leave X
    // at 124, ready for more text on the same line.
    EXPECT_EQ(CONSOLE.Y, 20 + 4 + 8);
    EXPECT_EQ(CONSOLE.X, 4 + 8 * 15);
    // Above the console the page is as it was; the console is cleared.
    EXPECT_EQ(VPAGES[0]->image[0], 77);
    EXPECT_EQ(VPAGES[0]->image[19 * VPAGES[0]->pitch], 77);
    EXPECT_NE(VPAGES[0]->image[(VPAGES[0]->h - 1) * VPAGES[0]->pitch], 77);

    UPGRADE_MESSAGE("done");
    EXPECT_EQ(gfx.backend().presents.size(), before + 2);
    EXPECT_EQ(CONSOLE.Y, 20 + 4 + 16);

    // Appending wraps when the text does not fit.
    CONSOLE_APPEND_MESSAGE(std::string(60, 'w'));
    // The 60 letters move down whole, from 40 to 48, and are not broken up: X ends at 4 + 480 =
    // 484.
    EXPECT_EQ(CONSOLE.Y, 20 + 4 + 24);
    EXPECT_EQ(CONSOLE.X, 4 + 8 * 60);

    // At the bottom the console scrolls up by 16 pixels.
    for (int i = 0; i < 40; ++i) UPGRADE_MESSAGE("line " + std::to_string(i));
    EXPECT_LT(CONSOLE.Y, CONSOLE.TOP + CONSOLE.H - CONSOLE.MARGIN);
    // A scroll frees 16 pixels and a line takes 8, so after many lines Y stays within 24 pixels of
    // the bottom margin.
    EXPECT_GE(CONSOLE.Y, CONSOLE.TOP + CONSOLE.H - CONSOLE.MARGIN - 8 - 16);
    EXPECT_EQ(VPAGES[0]->image[0], 77) << "scrolling stays inside the console";
}

TEST(UpgradeMessages, NotShownWithoutAsking) {
    UpgraderState state;
    GraphicsSandbox gfx;
    const size_t before = gfx.backend().presents.size();
    UPGRADE_MESSAGE("quiet");
    EXPECT_EQ(gfx.backend().presents.size(), before);
    EXPECT_FALSE(GOT_UPGRADE_MESSAGES);
}

// ---- The template game ------------------------------------------------------------------------

TEST(TemplateGame, MadeByItsScriptAndFoundBesideTheProgram) {
    const std::string root = std::string(QEL_TEST_SOURCE_DIR) + "/..";
    const std::string data_dir = root + "/data";
    TempDir tmp;
    const std::string out = tmp.file("qelmarin.new");
    // Runs with "/" as the working folder, so the script has to find its inputs without relying on
    // where it is started. It writes to a temporary folder and leaves the stored copy alone.
    ASSERT_EQ(run_program({"/usr/bin/python3", root + "/scripts/make_template_game.py", out}, "/"), 0);
    EXPECT_EQ(read_file(out), read_file(data_dir + "/qelmarin.new"))
        << "data/qelmarin.new is not what its script writes";
    // The archive read from its byte layout by the storage tests' own reader.
    const std::string listing = program_output(
        {"/usr/bin/python3", std::string(QEL_TEST_SOURCE_DIR) + "/storage/make_archive.py", "list",
         out});
    // Keeps the text up to the second space, which is the first entry's name and size.
    EXPECT_EQ(listing.substr(0, listing.find(' ', listing.find(' ') + 1)), "qelmarin.veh 80");

    // The search may end at a copy elsewhere, so the contents are compared and not the path.
    const std::string found = FINDDATAFILE("qelmarin.new", false);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(read_file(found), read_file(data_dir + "/qelmarin.new"));
}
