// The cleanup of temporary folders that dead runs left behind.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "foundation/folders.h"
#include "foundation/os_posix.h"
#include "foundation/util.h"
#include "game/yetmore2.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"

namespace {

namespace fs = std::filesystem;

// 2026-06-15 09:00 local time.
std::time_t nine_oclock() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    // Months count from 0, so 5 is June; years count from 1900.
    t.tm_mon = 5;
    t.tm_mday = 15;
    t.tm_hour = 9;
    // A negative value lets mktime work out whether daylight saving applies, so the result is nine
    // o'clock local time in either case.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Builds a private parent folder in which TMPDIR is the current run's folder and the others stand
// for earlier runs. The date clock is pinned, so ages come out the same on any day the tests run.
class TempFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_clock_ = datestr_clock;
        datestr_clock = [] { return nine_oclock(); };
        parent_ = tmp_.path().string();
        TMPDIR = folder("qelmarin20260615080000.1.tmp") + "/";
    }
    void TearDown() override {
        datestr_clock = saved_clock_;
        TMPDIR.clear();
    }
    std::string folder(const std::string& name) {
        fs::create_directories(parent_ + "/" + name);
        return parent_ + "/" + name;
    }
    // The stamp is written as given and the file is left unlocked, as a run that has ended would
    // leave it.
    std::string with_keepalive(const std::string& name, const std::string& stamp) {
        const std::string f = folder(name);
        qeltest::write_file(f + "/keepalive.tmp", stamp);
        return f;
    }
    // Matches any part of the log, so a test may give only the start of a message.
    bool has_line(const std::string& line) { return log_.log().find(line) != std::string::npos; }

    std::time_t (*saved_clock_)() = nullptr;
    qeltest::TempDir tmp_;
    std::string parent_;
    qeltest::LogSandbox log_;
};

// Both names carry a date 14 days back, which alone would not condemn them, so the stamp decides.
// June 12 to June 15 is 3 days and is kept; June 11 is 4 and goes, although its last second is
// less than four full days before nine o'clock.
TEST_F(TempFolders, KeepAliveDatesOlderThanThreeDaysAreDead) {
    const std::string three = with_keepalive("qelmarin20260601000000.2.tmp", "2026-06-12 10:00:00");
    const std::string four = with_keepalive("qelmarin20260601000000.3.tmp", "2026-06-11 23:59:59");
    // Nested folders make sure the removal goes all the way down.
    fs::create_directories(four + "/playing.tmp/sub");
    CLEANUP_OTHER_TEMP_FILES();
    EXPECT_TRUE(fs::exists(three));
    EXPECT_FALSE(fs::exists(four));
    EXPECT_TRUE(has_line("Ignore qelmarin20260601000000.2.tmp because it has only been dead 3 days"))
        << log_.log();
    EXPECT_TRUE(has_line("CLEAN " + four + " because it has been dead for about 4 days")) << log_.log();
    EXPECT_TRUE(has_line("Ignore qelmarin20260615080000.1.tmp because we are using it"));
    EXPECT_TRUE(fs::exists(TMPDIR));
}

// June 1 is exactly 14 days before the clock's date and survives; May 31 makes 15 and is removed.
TEST_F(TempFolders, WithoutAKeepAliveFileTheNameDateCountsAfterFourteenDays) {
    const std::string fourteen = folder("qelmarin20260601120000.4.tmp");
    const std::string fifteen = folder("qelmarin20260531120000.5.tmp");
    CLEANUP_OTHER_TEMP_FILES();
    EXPECT_TRUE(fs::exists(fourteen));
    EXPECT_FALSE(fs::exists(fifteen));
    EXPECT_TRUE(has_line("CLEAN " + fifteen + " because it has been dead for about 15 days"));
}

TEST_F(TempFolders, ForeignLinkedLockedAndUnreadableFoldersSurvive) {
    const std::string foreign = folder("foo.bar.tmp");
    fs::create_directories(foreign + "/playing.tmp");
    const std::string target = folder("qelmarin20200101000000.6.tmp.real");
    qeltest::write_file(target + "/keepalive.tmp", "2020-01-01 00:00:00");
    // The link's own name fits the pattern and its target holds a very old stamp, so following it
    // would delete the target's contents.
    fs::create_directory_symlink(target, parent_ + "/qelmarin20200101000000.7.tmp");
    // The name's date is far beyond 14 days, so survival shows that an unreadable stamp does not
    // fall back to the name.
    const std::string garbled = with_keepalive("qelmarin20260101000000.8.tmp", "abcd-ef-gh 00:00:00");
    const std::string locked = with_keepalive("qelmarin20260101000000.9.tmp", "2026-01-01 00:00:00");
    const int fd = open_and_lock_file(locked + "/keepalive.tmp");
    // Without the lock the old stamp would get the folder deleted, and the test would prove
    // nothing about locking.
    ASSERT_GE(fd, 0);

    CLEANUP_OTHER_TEMP_FILES();
    close_locked_file(fd);
    EXPECT_TRUE(fs::exists(foreign + "/playing.tmp"));
    EXPECT_TRUE(fs::is_symlink(parent_ + "/qelmarin20200101000000.7.tmp"));
    EXPECT_TRUE(fs::exists(target + "/keepalive.tmp"));
    EXPECT_TRUE(fs::exists(garbled));
    EXPECT_TRUE(fs::exists(locked));
    for (const char* name : {"foo.bar.tmp", "qelmarin20200101000000.7.tmp", "qelmarin20260101000000.8.tmp",
                             "qelmarin20260101000000.9.tmp"})
        EXPECT_TRUE(has_line(std::string("Ignore ") + name + " because")) << name << "\n" << log_.log();

    CLEANUP_OTHER_TEMP_FILES();  // unlocked, it is dead
    EXPECT_FALSE(fs::exists(locked));
}

// The size stays at 19, the length of one stamp, so a second refresh replaces the text instead of
// appending to it, and the lock is still held afterwards.
TEST_F(TempFolders, TheRunsOwnKeepAliveFileIsLockedAndRewrittenInPlace) {
    REFRESH_KEEPALIVE_FILE();
    const std::string file = TMPDIR + "keepalive.tmp";
    const std::string first = qeltest::read_text(file);
    EXPECT_EQ(first.size(), 19u);
    EXPECT_TRUE(locked_elsewhere(file));
    REFRESH_KEEPALIVE_FILE();
    EXPECT_EQ(qeltest::read_text(file).size(), 19u);
    EXPECT_TRUE(locked_elsewhere(file));
    // TMPDIR made anew between games: a new file, locked again.
    fs::remove_all(TMPDIR);
    fs::create_directories(TMPDIR);
    // A descriptor still open on the removed file would write to something that no longer has a
    // path, so the refresh has to open and lock a new one.
    REFRESH_KEEPALIVE_FILE();
    EXPECT_EQ(qeltest::read_text(file).size(), 19u);
    EXPECT_TRUE(locked_elsewhere(file));
}

// Ages are differences between calendar dates: June 12 at 23:00 gives 3, though fewer than three
// full days have passed. The name may be a whole folder name or just the eight digits of a date.
TEST_F(TempFolders, AgesCountWholeDaysToTheClock) {
    qeltest::write_file(parent_ + "/k", "2026-06-12 23:00:00");
    EXPECT_EQ(READ_KEEPALIVE_AS_DAYS(parent_ + "/k"), 3);
    EXPECT_EQ(GUESS_AGE_BY_TMPDIR_NAME("qelmarin20260601000000.1.tmp"), 14);
    EXPECT_EQ(GUESS_AGE_BY_TMPDIR_NAME("20260610"), 5);
}

}  // namespace
