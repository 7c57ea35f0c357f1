/*
 * Exercises the numbered file service from OPENFILE to file_close: which flags it accepts, what
 * each mode does to a file, how numbers are handed out, and what an installed filter hides,
 * refuses or reports. Most tests work in a TempDir, catch the layer's messages with a
 * ReportCatcher and then look at the contents left on disk, since a refused call must also leave
 * the file alone. The filter and its settings are global, so tests that install one in this
 * process hold a HookReset. A hooked file is judged when it is opened, and the editor hears of
 * changes over a channel.
 */
#include "storage/filelayer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "foundation/common.h"
#include "foundation/files.h"
#include "support/fixtures.h"
#include "support/reports.h"
#include "support/scoped_hooks.h"

using namespace qeltest;

namespace {

// Used to name the flags of a failing case. The cast is there because %x takes an unsigned value.
std::string hex(int32_t v) {
    char buf[16];
    snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(v));
    return buf;
}

// Undoes whatever a test installed in the layer's globals.
struct HookReset {
    // The body runs before the member below is destroyed, so the filter is taken out first.
    ~HookReset() { set_OPEN_hook(nullptr, true, nullptr); }
    qeltest::ScopedHooks<FileLayerHooks> hooks{filelayer_hooks};
};

}  // namespace

TEST(OpenFile, BadFlagCombinationsAreRefused) {
    TempDir dir;
    const std::string name = dir.file("f.bin");
    struct Case {
        int32_t flags;
        std::string message;
    };
    // The message ends with the flags in hex, so FOR_INPUT 20000 and ACCESS_READ 200000 give
    // 220000. An ACCESS flag without any family is refused too, although no family at all is a
    // valid way to open.
    const Case cases[] = {
        {FOR_INPUT | ACCESS_READ,
         "OPENFILE: bad flags (ACCESS_* only valid with FOR_BINARY): 220000"},
        {FOR_OUTPUT | ACCESS_WRITE,
         "OPENFILE: bad flags (ACCESS_* only valid with FOR_BINARY): 440000"},
        {ACCESS_READ, "OPENFILE: bad flags (ACCESS_* only valid with FOR_BINARY): 200000"},
        {FOR_INPUT | FOR_OUTPUT, "OPENFILE: bad flags (bad FOR): 60000"},
        {FOR_BINARY | FOR_APPEND | OR_ERROR, "OPENFILE: bad flags (bad FOR): 90001"},
        {FOR_BINARY | ACCESS_READ | ACCESS_WRITE, "OPENFILE: bad flags (bad ACCESS): 610000"},
        {FOR_BINARY | ENCODING_UTF8 | ENCODING_UTF16,
         "OPENFILE: bad flags (bad ENCODING): 6010000"},
        {FOR_INPUT | ENCODING_MASK, "OPENFILE: bad flags (bad ENCODING): f020000"},
    };
    for (const Case& c : cases) {
        ReportCatcher reports;
        // The number starts out non-zero so that the test can see OPENFILE clear it. This is
        // repeated in the tests below.
        int32_t fnum = 77;
        EXPECT_EQ(OPENFILE(name, c.flags, fnum), 1) << hex(c.flags);
        EXPECT_EQ(fnum, 0) << hex(c.flags);
        EXPECT_EQ(reports.count(errShowBug, c.message), 1) << reports.all();
        // A bad call must be turned down before the disk is touched, or FOR_OUTPUT could already
        // have made the file.
        EXPECT_FALSE(file_exists(name)) << hex(c.flags);
    }
    ReportCatcher reports;
    int32_t fnum = 5;
    EXPECT_EQ(OPENFILE("", FOR_BINARY, fnum), 1);
    EXPECT_EQ(fnum, 0);
    // An empty name has the same result as bad flags, 1, but is reported at a different level.
    EXPECT_EQ(reports.count(errBug, "OPENFILE: empty filename"), 1) << reports.all();
}

TEST(OpenFile, MissingFileForReadingIsNotFound) {
    TempDir dir;
    const std::string name = dir.file("missing.bin");
    struct Case {
        int32_t flags;
        bool shown;
    };
    // Result 2 means "not found" and is an ordinary answer, so it stays silent unless the caller
    // adds OR_ERROR.
    const Case cases[] = {
        {FOR_BINARY | ACCESS_READ, false},
        {FOR_INPUT, false},
        {FOR_BINARY | ACCESS_READ | OR_ERROR, true},
    };
    for (const Case& c : cases) {
        ReportCatcher reports;
        int32_t fnum = 9;
        EXPECT_EQ(OPENFILE(name, c.flags, fnum), 2) << hex(c.flags);
        EXPECT_EQ(fnum, 0);
        EXPECT_EQ(reports.count(errShowError, "Couldn't open file " + name + ": "), c.shown ? 1 : 0)
            << reports.all();
        // The run-time line is for failures other than "not found" only.
        EXPECT_EQ(reports.count("OPENFILE("), 0) << reports.all();
        EXPECT_FALSE(file_exists(name));
    }
}

TEST(OpenFile, AFolderDoesNotOpenAsAFile) {
    TempDir dir;
    int32_t fnum = 0;
    // POSIX lets a folder be opened for reading, so the layer has to refuse it itself.
    EXPECT_EQ(OPENFILE(dir.path().string(), FOR_BINARY | ACCESS_READ, fnum), 2);
    EXPECT_EQ(fnum, 0);
}

// A pipe where a game file should be must not hang the program: every open of
// it, also the foundation's whole-file reads that go through this layer, fails
// as "not found" at once.
TEST(OpenFile, APipeIsRefusedWithoutWaiting) {
    TempDir dir;
    const std::string pipe = dir.file("game.rpg");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Outcome {
        std::vector<int32_t> results;
        std::string whole;
    };
    // The thread fills this and the test reads it after the join, so it needs no lock. The flag
    // beside it is read while the thread runs and has to be atomic.
    Outcome got;
    std::atomic<bool> done{false};
    // The opens run in a thread of their own, so that one that hangs can be noticed and freed by
    // the test.
    std::thread opener([&] {
        for (int32_t flags :
             {int32_t{FOR_BINARY | ACCESS_READ}, int32_t{FOR_BINARY}, int32_t{FOR_INPUT},
              int32_t{FOR_BINARY | ACCESS_WRITE}, int32_t{FOR_OUTPUT}, int32_t{FOR_APPEND},
              int32_t{FOR_BINARY | ACCESS_ANY}}) {
            int32_t fh = 77;
            // Result and number are packed into one value: 2 * 100 + 0 = 200 is a proper refusal.
            // A number left at 77 or a successful open gives something else.
            got.results.push_back(OPENFILE(pipe, flags, fh) * 100 + fh);
            if (fh) file_close(fh);
        }
        got.whole = READ_FILE(pipe);
        done = true;
    });
    // An open that waits for a writer waits for ever; a loaded machine only
    // delays the opens, so the deadline is generous.
    for (int i = 0; i < 2000 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Reads the flag once more, as the thread may have finished during the last sleep.
    const bool waited = !done;
    if (waited) {
        // Free the stuck open (a read-write open of a pipe never waits) before failing.
        for (int i = 0; i < 20 && !done; ++i) {
            // A descriptor open for both ends lets a waiting reader or writer go on. It is held
            // for 50 ms so that the stuck thread can wake up, and the step is repeated because the
            // next open in the list may get stuck as well.
            const int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (fd >= 0) ::close(fd);
        }
    }
    // The join comes before the ASSERT, which leaves the function: destroying a thread that is
    // still joinable ends the program.
    opener.join();
    ASSERT_FALSE(waited) << "an open waited for the other end of the pipe";
    EXPECT_EQ(got.results, std::vector<int32_t>(7, 200)) << "result 2 and file number 0 each";
    EXPECT_EQ(got.whole, "");
}

// A name with a 0 byte in it (a script can build one) must not reach the file
// named by its first part.
TEST(OpenFile, NamesHoldingAZeroByteReachNoFile) {
    TempDir dir;
    const std::string there = dir.file("there.bin");
    write_file(there, std::string_view("kept"));
    using namespace std::string_literals;
    struct Case {
        std::string name;
        int32_t flags;
    };
    // The s suffix keeps the 0 byte and what follows it. As a plain literal the added part would
    // end at the 0 and the name would be an ordinary one. Two of the cases would truncate the
    // existing file if the name were cut there.
    const Case cases[] = {
        {there + "\0.tmp"s, FOR_BINARY | ACCESS_READ},
        {there + "\0.tmp"s, FOR_BINARY | ACCESS_WRITE},
        {there + "\0"s, FOR_OUTPUT},
        {dir.file("new.bin") + "\0x"s, FOR_BINARY},
    };
    for (const Case& c : cases) {
        int32_t fh = 5;
        // Such a name counts as not found, even in modes that would otherwise create the file.
        EXPECT_EQ(OPENFILE(c.name, c.flags, fh), 2) << hex(c.flags);
        EXPECT_EQ(fh, 0);
    }
    EXPECT_FALSE(file_exists(dir.file("new.bin")));
    ReportCatcher reports;
    // The 0 byte is tried in the source and in the target of a copy, and each try is reported
    // once. Neither may create copy.bin from the first part of the name.
    EXPECT_FALSE(copyfile(there + "\0x"s, dir.file("copy.bin")));
    EXPECT_FALSE(copyfile(there, dir.file("copy.bin") + "\0x"s));
    EXPECT_FALSE(file_exists(dir.file("copy.bin")));
    EXPECT_EQ(reports.count(errError, "copyfile(" + there), 2) << reports.all();
    EXPECT_FALSE(renamefile(there, dir.file("moved.bin") + "\0x"s));
    EXPECT_FALSE(file_exists(dir.file("moved.bin")));
    EXPECT_EQ(reports.count(errShowError, "rename(" + there), 1) << reports.all();
    EXPECT_EQ(read_text(there), "kept");
}

TEST(OpenFile, ModesCreateTruncateAndKeepAsDocumented) {
    TempDir dir;
    struct Case {
        const char* what;
        int32_t flags;
        bool existed;
        std::string after_open;  // contents right after opening ("-" = open fails)
    };
    // Plain binary, no family and read-write create a missing file and keep an existing one. Write
    // access and FOR_OUTPUT empty it, and opening for reading is the case here that needs the file
    // to exist.
    const Case cases[] = {
        {"binary, no access, missing: created", FOR_BINARY, false, ""},
        {"no family at all, missing: created", 0, false, ""},
        {"binary, no access, existing: kept", FOR_BINARY, true, "old"},
        {"read-write, missing: created", FOR_BINARY | ACCESS_READ_WRITE, false, ""},
        {"read-write, existing: kept", FOR_BINARY | ACCESS_READ_WRITE, true, "old"},
        {"write, existing: truncated", FOR_BINARY | ACCESS_WRITE, true, ""},
        {"any, missing: created", FOR_BINARY | ACCESS_ANY, false, ""},
        {"any, existing: kept", FOR_BINARY | ACCESS_ANY, true, "old"},
        {"read, missing: fails", FOR_BINARY | ACCESS_READ, false, "-"},
        {"output, existing: truncated", FOR_OUTPUT, true, ""},
        {"append, existing: kept", FOR_APPEND, true, "old"},
        {"append, missing: created", FOR_APPEND, false, ""},
    };
    for (const Case& c : cases) {
        const std::string name = dir.file("m.bin");
        // Each case uses the same name, so what the last one left has to go first.
        std::filesystem::remove(name);
        if (c.existed) write_file(name, std::string_view("old"));
        int32_t fnum = 0;
        const int32_t rc = OPENFILE(name, c.flags, fnum);
        if (c.after_open == "-") {
            EXPECT_EQ(rc, 2) << c.what;
            continue;
        }
        ASSERT_EQ(rc, 0) << c.what;
        EXPECT_GT(fnum, 0) << c.what;
        EXPECT_EQ(file_close(fnum), 0) << c.what;
        // Nothing was written in between, so the contents show what opening alone did.
        EXPECT_EQ(read_text(name), c.after_open) << c.what;
    }
}

// CREATE_NEW makes a file only where the name is free: an existing file, a
// link (to a file or dangling) or a folder is left exactly as it was.
TEST(OpenFile, CreateNewNeverReusesOrFollowsAName) {
    TempDir dir;
    const std::string name = dir.file("new.tmp");
    const std::string target = dir.file("target");
    const int32_t flags = FOR_BINARY | ACCESS_WRITE | CREATE_NEW;
    struct Case {
        const char* what;
        // Puts something in the way of the name, or nothing. The lambdas capture nothing and so
        // convert to this plain function pointer.
        void (*make)(const std::string& name, const std::string& target);
        int32_t rc;
    };
    const Case cases[] = {
        {"free name: created", [](const std::string&, const std::string&) {}, 0},
        {"existing file", [](const std::string& n, const std::string&) { write_file(n, std::string_view("old")); }, 2},
        {"link to a file",
         [](const std::string& n, const std::string& t) {
             write_file(t, std::string_view("target"));
             std::filesystem::create_symlink(t, n);
         },
         2},
        {"dangling link", [](const std::string& n, const std::string& t) { std::filesystem::create_symlink(t, n); }, 2},
        {"folder", [](const std::string& n, const std::string&) { std::filesystem::create_directory(n); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case may have left a file, a link or a folder. Removing a link does not remove
        // what it points to, so the target is cleared separately.
        std::filesystem::remove_all(name);
        std::filesystem::remove_all(target);
        c.make(name, target);
        // For a dangling link this is false, and the check after the open then shows that the link
        // was not followed to make a new file.
        const bool had_target = std::filesystem::exists(target);
        int32_t fnum = 0;
        EXPECT_EQ(OPENFILE(name, flags, fnum), c.rc);
        if (c.rc == 0) {
            ASSERT_GT(fnum, 0);
            EXPECT_TRUE(file_put(fnum, 1, "x", 1));
            // Syncing needs the number while it is still open, so it comes before the close.
            EXPECT_TRUE(file_sync(fnum));
            EXPECT_EQ(file_close(fnum), 0);
            EXPECT_EQ(read_text(name), "x");
            continue;
        }
        EXPECT_EQ(fnum, 0);
        // is_regular_file follows links, so the second test is needed to pick out the case with a
        // real file at the name.
        if (std::filesystem::is_regular_file(name) && !std::filesystem::is_symlink(name)) {
            EXPECT_EQ(read_text(name), "old");
        }
        EXPECT_EQ(std::filesystem::exists(target), had_target) << "nothing is created through a link";
        if (had_target) {
            EXPECT_EQ(read_text(target), "target");
        }
    }
    // Number 0 stands for no file and cannot be synced. sync_folder_of takes the name of a file
    // and fails if the folder that should hold it is missing.
    EXPECT_FALSE(file_sync(0));
    EXPECT_TRUE(sync_folder_of(name));
    EXPECT_FALSE(sync_folder_of(dir.file("no/such/file")));
}

TEST(OpenFile, BinaryReadsPastTheEndGiveZerosAndWritesExtend) {
    TempDir dir;
    const std::string name = dir.file("b.bin");
    write_file(name, std::vector<uint8_t>{1, 2, 3});
    int32_t fh = 0;
    ASSERT_EQ(OPENFILE(name, FOR_BINARY, fh), 0);

    uint8_t buf[6] = {9, 9, 9, 9, 9, 9};
    // Positions count from 1, so the read starts at the byte 2. The result tells how many bytes
    // the file really gave, and the rest of the buffer is set to 0 instead of keeping the nines.
    EXPECT_EQ(file_get(fh, 2, buf, 6), 2u);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), (std::vector<uint8_t>{2, 3, 0, 0, 0, 0}));
    EXPECT_TRUE(file_eof(fh));

    const uint8_t x = 0xAB;
    ASSERT_TRUE(file_put(fh, 8, &x, 1));  // a gap of four bytes before it
    // The file had 3 bytes, so a byte at position 8 leaves positions 4 to 7 as zeros. The length
    // becomes 8 and the next position 9.
    EXPECT_EQ(file_lof(fh), 8);
    EXPECT_EQ(file_tell(fh), 9);
    // Reading straight after writing must see the new bytes.
    EXPECT_EQ(file_get(fh, 3, buf, 6), 6u);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), (std::vector<uint8_t>{3, 0, 0, 0, 0, 0xAB}));
    EXPECT_EQ(file_close(fh), 0);
    EXPECT_EQ(read_file(name), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 0, 0xAB}));
}

TEST(OpenFile, ReadOnlyFilesRefuseWrites) {
    TempDir dir;
    const std::string name = dir.file("r.bin");
    write_file(name, std::string_view("keep"));
    int32_t fh = 0;
    ASSERT_EQ(OPENFILE(name, FOR_BINARY | ACCESS_READ, fh), 0);
    // The open itself succeeds; it is the write that is refused, and the file keeps its contents.
    EXPECT_FALSE(file_put(fh, 1, "xx", 2));
    file_close(fh);
    EXPECT_EQ(read_text(name), "keep");
}

TEST(OpenFile, TextFilesReadLinesAndAppend) {
    TempDir dir;
    const std::string name = dir.file("t.txt");
    // CR LF and a bare LF both end a line, an empty line is kept, and the last one counts without
    // a line end.
    write_file(name, std::string_view("one\r\ntwo\n\nlast"));
    int32_t fh = 0;
    ASSERT_EQ(OPENFILE(name, FOR_INPUT, fh), 0);
    std::vector<std::string> lines;
    for (std::string line; file_line_input(fh, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "last"}));
    file_close(fh);

    ASSERT_EQ(OPENFILE(name, FOR_APPEND, fh), 0);
    EXPECT_TRUE(file_put(fh, 1, "+", 1));  // appending ignores the position
    file_close(fh);
    EXPECT_EQ(read_text(name), "one\r\ntwo\n\nlast+");
}

TEST(FileTable, NumbersNamesAndForeignNumbers) {
    TempDir dir;
    const std::string a = dir.file("a.bin"), b = dir.file("b.bin"), c = dir.file("c.bin");
    int32_t fa = 0, fb = 0, fc = 0;
    ASSERT_EQ(OPENFILE(a, FOR_BINARY, fa), 0);
    ASSERT_EQ(OPENFILE(b, FOR_BINARY, fb), 0);
    EXPECT_EQ(get_filename(fa), a);
    EXPECT_EQ(get_filename(fb), b);
    EXPECT_EQ(file_close(fa), 0);
    EXPECT_EQ(get_filename(fa), "<Non-OPENFILE file>");
    // The first close freed the number, and the second must not touch whatever file may get it
    // next.
    EXPECT_EQ(file_close(fa), 1);  // a second close is refused
    ASSERT_EQ(OPENFILE(c, FOR_BINARY, fc), 0);
    EXPECT_EQ(fc, fa) << "the lowest free number is reused";

    // The values lie around both ends of the table, which ends at 255, and far outside it. Any of
    // them that this test holds itself is skipped: standard error is 2, which is also a possible
    // file number.
    for (int32_t foreign : {0, -1, 254, 255, 256, 257, 100000, STDERR_FILENO}) {
        if (foreign == fb || foreign == fc) continue;
        EXPECT_EQ(get_filename(foreign), "<Non-OPENFILE file>") << foreign;
        EXPECT_FALSE(file_is_open(foreign)) << foreign;
    }
    {
        ReportCatcher reports;
        dump_openfiles();
        // Each line is labelled with the file's own number.
        EXPECT_EQ(reports.count(errDebug, " " + std::to_string(fb) + " (" + b +
                                              ") hooked=0 dirty=0 error=0"),
                  1)
            << reports.all();
        // Two files are open here: b, and the c that took over a's number.
        EXPECT_EQ(reports.count(errDebug, "2 open OPENFILE files"), 1) << reports.all();
    }
    file_close(fc);
    ReportCatcher reports;
    dump_openfiles();
    EXPECT_EQ(reports.count(errDebug, "1 open OPENFILE files"), 1) << reports.all();
    file_close(fb);
}

TEST(FileTable, RunsOutOfNumbersCleanly) {
    TempDir dir;
    std::vector<int32_t> open;
    for (;;) {
        int32_t fh = 0;
        ReportCatcher reports;
        // Plain binary creates each file, so the loop ends when the numbers run out and not for
        // want of a file.
        const int32_t rc = OPENFILE(dir.file("f" + std::to_string(open.size())), FOR_BINARY, fh);
        if (rc != 0) {
            EXPECT_EQ(rc, 1);
            EXPECT_EQ(fh, 0);
            EXPECT_EQ(reports.count(errShowError, "OPENFILE: too many open files"), 1)
                << reports.all();
            break;
        }
        open.push_back(fh);
        // Stops the loop if the table should ever hand out more numbers than expected.
        ASSERT_LE(open.size(), 255u);
    }
    EXPECT_EQ(open.size(), 255u);
    // The numbers run from 1 to 255, as 0 means no file. Both checks count on no other file being
    // open when the test starts.
    EXPECT_EQ(open.back(), 255);
    // The table is shared by the whole process, so the numbers must go back for the tests that
    // follow.
    for (int32_t fh : open) file_close(fh);
}

TEST(FileTable, ThreadsNeverShareANumber) {
    TempDir dir;
    std::atomic<int> mixups{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The loop changes t, so each thread takes a copy. The rest may be shared by reference,
        // because the threads are joined before those variables go away.
        threads.emplace_back([&, t] {
            const std::string name = dir.file("t" + std::to_string(t));
            for (int i = 0; i < 200; ++i) {
                int32_t fh = 0;
                // Each thread opens a file of its own. If two threads were given one number, at
                // least one of them would read back the other's name.
                if (OPENFILE(name, FOR_BINARY, fh) != 0 || get_filename(fh) != name) ++mixups;
                file_close(fh);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mixups.load(), 0);
}

// The test-play filter over a working folder holding one lump.
class WorkingDirFilter : public ::testing::Test {
  protected:
    void SetUp() override {
        wd = dir.file("playing.tmp");
        // The folder and its lump are made before the filter is installed, while writing is still
        // allowed.
        std::filesystem::create_directories(wd + "/sub");
        write_file(lump(), std::string_view("lump data"));
        std::filesystem::create_directory_symlink(wd, dir.file("link"));
        // The layer gets the address of wd and not a copy, so the string must live as long as the
        // filter is in use.
        filelayer_hooks.workingdir = &wd;
        // The false says that hooked files may not be written. With CAN_WRITE_TO_WORKINGDIR at NO,
        // the folder's files are protected.
        set_OPEN_hook(INWORKINGDIR, false, nullptr);
        CAN_WRITE_TO_WORKINGDIR = NO;
    }
    std::string lump() const { return wd + "/game.gen"; }

    TempDir dir;
    std::string wd;
    // Declared last so that it is destroyed first: the filter is gone before wd and the folder on
    // disk are.
    HookReset reset;
};

TEST_F(WorkingDirFilter, WriteOpensOfProtectedFilesFailInEverySpelling) {
    const std::string base = dir.path().string();
    const std::string spellings[] = {
        lump(),
        wd + "//game.gen",
        wd + "/./game.gen",
        base + "//playing.tmp/game.gen",
        base + "/./playing.tmp/./game.gen",
        wd + "/sub/../game.gen",
        base + "/link/game.gen",
        wd + "/new.lmp",  // not there yet: protected all the same
        base + "/link/sub/new.lmp",
    };
    // Nine spellings and four ways to write make 36 opens. Each must fail with 1 and be reported
    // once, under the name as the caller spelled it.
    for (const std::string& name : spellings) {
        for (int32_t flags :
             {int32_t{FOR_BINARY | ACCESS_WRITE}, int32_t{FOR_BINARY | ACCESS_READ_WRITE},
              int32_t{FOR_OUTPUT}, int32_t{FOR_APPEND}}) {
            ReportCatcher reports;
            int32_t fh = 0;
            EXPECT_EQ(OPENFILE(name, flags, fh), 1) << name << " " << hex(flags);
            EXPECT_EQ(fh, 0);
            EXPECT_EQ(reports.count(errShowBug, "Illegally tried to open protected file " + name +
                                                    " for writing"),
                      1)
                << reports.all();
        }
    }
    // FOR_OUTPUT and ACCESS_WRITE would have emptied the lump, so the refusal must come before the
    // real open.
    EXPECT_EQ(read_text(lump()), "lump data");
    EXPECT_FALSE(file_exists(wd + "/new.lmp"));
}

TEST_F(WorkingDirFilter, FolderAndNamesMayBeSpelledRelativeOrThroughLinks) {
    const std::string other_wd = dir.file("link") + "/";  // the folder named through a link
    filelayer_hooks.workingdir = &other_wd;
    const std::filesystem::path cwd = std::filesystem::current_path();
    // Relative names depend on the current folder, which belongs to the whole process. The checks
    // in the loop are EXPECTs, which go on after a failure, so the line that sets the folder back
    // is reached.
    std::filesystem::current_path(dir.path());
    for (const std::string& name :
         {lump(), std::string("playing.tmp/game.gen"), std::string("./link//game.gen")}) {
        ReportCatcher reports;
        int32_t fh = 0;
        EXPECT_EQ(OPENFILE(name, FOR_BINARY | ACCESS_WRITE, fh), 1) << name;
    }
    std::filesystem::current_path(cwd);
    EXPECT_EQ(read_text(lump()), "lump data");
}

TEST_F(WorkingDirFilter, TheFoundationsWholeFileOperationsGoThroughTheFilter) {
    ReportCatcher reports;
    STRING_TO_FILE("overwritten", lump());
    // The source does not exist yet, so this copy must be stopped by the filter and not by a
    // missing file.
    EXPECT_FALSE(WRITEABLECOPYFILE(dir.file("outside.bin"), lump()));
    // Once for the open, once for the copy; the copy is also refused itself.
    EXPECT_EQ(reports.count(errShowBug, "Illegally tried to open protected file " + lump()), 2)
        << reports.all();
    EXPECT_EQ(reports.count(errError, "denied by filter"), 1) << reports.all();
    EXPECT_EQ(READ_FILE(lump()), "lump data") << "reading is still allowed";
    // The same function still writes outside the folder, so the filter does not block it as such.
    STRING_TO_FILE("free", dir.file("outside.bin"));
    EXPECT_EQ(read_text(dir.file("outside.bin")), "free");
}

TEST_F(WorkingDirFilter, SomeNamesStayWritable) {
    const std::string base = dir.path().string();
    // Comparing only the start of the path would take playing.tmpx2 for the protected folder, and
    // ignoring case would do so for PLAYING.TMP.
    std::filesystem::create_directories(base + "/playing.tmpx2");
    std::filesystem::create_directories(base + "/PLAYING.TMP");
    // Inside the folder g_debug.txt and names ending in .tmp stay writable, also when the folder
    // is reached through the link.
    const std::string writable[] = {
        base + "/PLAYING.TMP/game.gen",  // the folder's name in another case is another folder
        wd + "/g_debug.txt",
        wd + "/save.tmp",
        base + "/link/other.tmp",
        base + "/outside.bin",
        base + "/playing.tmpx2/look-alike.bin",  // shares the folder's spelling, not the folder
    };
    for (const std::string& name : writable) {
        ReportCatcher reports;
        int32_t fh = 0;
        ASSERT_EQ(OPENFILE(name, FOR_BINARY | ACCESS_WRITE, fh), 0) << name << reports.all();
        EXPECT_TRUE(file_put(fh, 1, "ok", 2)) << name;
        EXPECT_EQ(file_close(fh), 0);
        EXPECT_EQ(read_text(name), "ok") << name;
        // An allowed write must pass without a single message.
        EXPECT_TRUE(reports.quiet()) << reports.all();
    }
}

TEST_F(WorkingDirFilter, LinksAreProtectedFromBothEnds) {
    const std::string outside = dir.file("outside.lmp");
    write_file(outside, std::string_view("outside data"));
    std::filesystem::create_symlink(lump(), wd + "/sneaky.tmp");    // a temp-file name for a lump
    std::filesystem::create_symlink(lump(), dir.file("into.lmp"));  // from outside into the folder
    std::filesystem::create_symlink(outside, wd + "/out.lmp");      // from the folder to outside
    // An open is refused if either the name or the file it leads to is protected. The .tmp name
    // would be writable by itself but leads to a lump, into.lmp lies outside and leads inside, and
    // out.lmp lies inside and leads outside.
    for (const std::string& name : {wd + "/sneaky.tmp", dir.file("into.lmp"), wd + "/out.lmp"}) {
        ReportCatcher reports;
        int32_t fh = 0;
        EXPECT_EQ(OPENFILE(name, FOR_BINARY | ACCESS_WRITE, fh), 1) << name;
        EXPECT_EQ(reports.count(errShowBug, "Illegally tried to open protected file " + name), 1)
            << reports.all();
    }
    EXPECT_EQ(read_text(lump()), "lump data");
    EXPECT_EQ(read_text(outside), "outside data");
}

TEST_F(WorkingDirFilter, PlainOpenIsReadOnlyAndWritesAreRefusedOnce) {
    ReportCatcher reports;
    int32_t fh = 0;
    // Without an ACCESS flag the open is not refused but falls back to reading, unlike the
    // explicit write flags tested above.
    ASSERT_EQ(OPENFILE(wd + "//game.gen", FOR_BINARY, fh), 0) << reports.all();
    char buf[4] = {};
    EXPECT_EQ(file_get(fh, 1, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "lump");
    // Three writes fail but make one report, which keeps a loop of writes from flooding the user.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(file_put(fh, 1, "XXXX", 4));
    EXPECT_EQ(reports.count(errShowBug, "Tried to write to protected file " + wd + "//game.gen"), 1)
        << reports.all();
    // Cleared so that the count below sees the dump alone. There error=1 marks the refused write,
    // and dirty=0 shows that nothing was changed.
    reports.clear();
    dump_openfiles();
    EXPECT_EQ(reports.count("hooked=1 dirty=0 error=1"), 1) << reports.all();
    file_close(fh);
    EXPECT_EQ(read_text(lump()), "lump data");

    // A read-write open of a missing protected file fails as "not found".
    EXPECT_EQ(OPENFILE(wd + "/absent.bin", FOR_BINARY, fh), 2);
}

TEST_F(WorkingDirFilter, CopyAndRenameAskTheFilter) {
    const std::string outside = dir.file("outside.bin");
    write_file(outside, std::string_view("new"));
    {
        ReportCatcher reports;
        // The source is an ordinary file outside, so it is the target that makes the filter
        // refuse.
        EXPECT_FALSE(copyfile(outside, lump()));
        EXPECT_EQ(
            reports.count(errError, "copyfile(" + outside + ", " + lump() + ") denied by filter"),
            1)
            << reports.all();
        EXPECT_EQ(read_text(lump()), "lump data");
    }
    {
        ReportCatcher reports;
        // Here the target is free and the source is protected: a rename takes the lump out of the
        // folder, so it counts as a change to it.
        EXPECT_FALSE(renamefile(lump(), dir.file("moved.gen")));
        EXPECT_EQ(reports.count(errError, "renamefile(" + lump() + ", " + dir.file("moved.gen") +
                                              ") denied by filter"),
                  1)
            << reports.all();
        EXPECT_TRUE(file_exists(lump()));
        EXPECT_FALSE(file_exists(dir.file("moved.gen")));
    }
    // With both names outside the folder the copy goes through while the filter is still
    // installed.
    EXPECT_TRUE(copyfile(outside, dir.file("copy.bin")));
    EXPECT_EQ(read_text(dir.file("copy.bin")), "new");
}

TEST(FileFilter, ActionsOfAFilter) {
    TempDir dir;
    HookReset reset;
    const std::string name = dir.file("x.bin");
    write_file(name, std::string_view("x"));
    struct Case {
        FnOpenCallback filter;
        int32_t flags;
        int32_t result;
    };
    // HIDE makes an existing file look missing, result 2, and DENY refuses it with 1. Both stay
    // silent. DONT_HOOK and HOOK let the open through.
    const Case cases[] = {
        {[](const std::string&, int32_t, int32_t) { return HIDE; }, FOR_BINARY | ACCESS_READ, 2},
        {[](const std::string&, int32_t, int32_t) { return DENY; }, FOR_BINARY | ACCESS_READ, 1},
        {[](const std::string&, int32_t, int32_t) { return DONT_HOOK; }, FOR_BINARY | ACCESS_READ,
         0},
        {[](const std::string&, int32_t, int32_t) { return HOOK; }, FOR_BINARY | ACCESS_READ, 0},
    };
    for (const Case& c : cases) {
        set_OPEN_hook(c.filter, true, nullptr);
        ReportCatcher reports;
        int32_t fh = 0;
        EXPECT_EQ(OPENFILE(name, c.flags, fh), c.result);
        // A number is handed out exactly when the open succeeds.
        EXPECT_EQ(fh != 0, c.result == 0);
        EXPECT_TRUE(reports.quiet()) << reports.all();
        file_close(fh);
    }
    ReportCatcher reports;
    int32_t fh = 0;
    // The filter from the last case, which answers HOOK, is still installed. That is what makes
    // this encoded open fail, so the check has to follow the loop.
    EXPECT_EQ(OPENFILE(name, FOR_INPUT | ENCODING_UTF8, fh), 1);
    EXPECT_EQ(reports.count(errShowBug, "OPENFILE: ENCODING not implemented for hooked files"), 1)
        << reports.all();
}

TEST(FileFilterDeathTest, UnknownActionEndsTheProgram) {
    TempDir dir;
    const std::string name = dir.file("x.bin");
    // The block runs in a child process, so the hook it sets does not reach the other tests and
    // needs no HookReset here.
    EXPECT_EXIT(
        {
            set_OPEN_hook([](const std::string&, int32_t,
                             int32_t) { return static_cast<FilterActionEnum>(9); },
                          true, nullptr);
            int32_t fh = 0;
            OPENFILE(name, FOR_BINARY, fh);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(FileFilter, WritableAskMatchesTheExplicitWriteFlags) {
    TempDir dir;
    HookReset reset;
    // The filter is a plain function pointer and its lambda cannot capture, so it hands over what
    // it saw through a static variable.
    static int32_t asked;
    set_OPEN_hook(
        [](const std::string&, int32_t writable, int32_t) {
            asked = writable;
            return DONT_HOOK;
        },
        true, nullptr);
    struct Case {
        int32_t flags;
        int32_t writable;
    };
    // The filter is asked about writing for the flags that demand it. Plain binary and ACCESS_ANY
    // may end up writing but ask with NO, which is how they can fall back to reading.
    const Case cases[] = {
        {FOR_BINARY, NO},
        {FOR_BINARY | ACCESS_ANY, NO},
        {FOR_BINARY | ACCESS_READ, NO},
        {FOR_INPUT, NO},
        {FOR_BINARY | ACCESS_WRITE, YES},
        {FOR_BINARY | ACCESS_READ_WRITE, YES},
        {FOR_OUTPUT, YES},
        {FOR_APPEND, YES},
    };
    write_file(dir.file("w"), std::string_view(""));
    for (const Case& c : cases) {
        // The 99 is neither YES nor NO, so a filter that was not called at all fails the check
        // too.
        asked = 99;
        int32_t fh = 0;
        OPENFILE(dir.file("w"), c.flags, fh);
        file_close(fh);
        EXPECT_EQ(asked, c.writable) << hex(c.flags);
    }
}

namespace {
// Every line waiting on the editor's end.
std::vector<std::string> lines_from(IPCChannel& editor) {
    std::vector<std::string> out;
    for (std::string line; channel_input_line(editor, line);) out.push_back(line);
    return out;
}
}  // namespace

TEST(FileFilter, ChangedHookedFilesAreReportedOverTheChannel) {
    TempDir dir;
    HookReset reset;
    IPCChannel editor = nullptr, player = nullptr;
    // Both ends live in this test. The server has to exist before the client can open the name,
    // and the server then waits for up to 1000 ms to see the client.
    ASSERT_TRUE(channel_open_server(editor, dir.file("chan")));
    ASSERT_TRUE(channel_open_client(player, dir.file("chan")));
    ASSERT_TRUE(channel_wait_for_client_connection(editor, 1000));
    // The layer is given the address of player, not its value, so that it can clear the variable
    // when the channel breaks.
    set_OPEN_hook(HOOK_ALL_FILES, true, &player);

    const std::string written = dir.file("heroes.reld"), untouched = dir.file("untouched.bin");
    int32_t fh = 0;
    ASSERT_EQ(OPENFILE(written, FOR_BINARY, fh), 0);
    // The write marks the file as changed. The file opened next is closed without a write and must
    // cause no message.
    EXPECT_TRUE(file_put(fh, 1, "d", 1));
    file_close(fh);
    ASSERT_EQ(OPENFILE(untouched, FOR_BINARY, fh), 0);
    file_close(fh);
    ASSERT_EQ(OPENFILE(dir.file("g_debug.txt"), FOR_BINARY, fh), 0);  // never hooked
    file_put(fh, 1, "d", 1);
    file_close(fh);
    EXPECT_TRUE(copyfile(written, dir.file("copy.bin")));
    EXPECT_TRUE(renamefile(dir.file("copy.bin"), dir.file("moved.bin")));
    // Messages carry the bare file name without its folder. A copy names its target and a rename
    // names both ends, so copy.bin comes twice: once as copied and once as renamed away.
    EXPECT_EQ(lines_from(editor), (std::vector<std::string>{"M heroes.reld", "M copy.bin",
                                                            "M copy.bin", "M moved.bin"}));

    // When the editor goes away the channel is forgotten and the files are no
    // longer guarded.
    set_OPEN_hook(HOOK_ALL_FILES, false, &player);
    // Writing was forbidden before this close, so a write that works afterwards shows that the
    // guard is gone.
    channel_close(editor);
    ReportCatcher reports;
    // A second copy is allowed for the layer to notice the broken channel, and the loop stops as
    // soon as player is cleared.
    for (int i = 0; i < 2 && player; ++i) copyfile(written, dir.file("copy2.bin"));
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(reports.logged("channel_write error (closing)"), 1) << reports.all();
    ASSERT_EQ(OPENFILE(written, FOR_BINARY, fh), 0);
    // With the filter still active this plain open would have been read-only and the write
    // refused.
    EXPECT_TRUE(file_put(fh, 1, "e", 1));
    file_close(fh);
    EXPECT_EQ(read_text(written), "e");
}

TEST(FileFilter, WaitingForAMessageDropsOthersAndGivesUp) {
    TempDir dir;
    IPCChannel editor = nullptr, player = nullptr;
    ASSERT_TRUE(channel_open_server(editor, dir.file("chan")));
    ASSERT_TRUE(channel_open_client(player, dir.file("chan")));
    ASSERT_TRUE(channel_wait_for_client_connection(editor, 1000));
    std::string line = "old";
    {
        ReportCatcher reports;
        ASSERT_TRUE(channel_write_line(editor, "M heroes.reld"));
        ASSERT_TRUE(channel_write_line(editor, "Q"));
        ASSERT_TRUE(channel_write_line(editor, "R ready"));
        ASSERT_TRUE(channel_write_line(editor, "R later"));
        // Lines are taken in the order they were sent. The first two do not begin with "R " and
        // are dropped with a warning each, the third is returned, and the fourth is left in the
        // channel.
        EXPECT_TRUE(CHANNEL_WAIT_FOR_MSG(player, "R ", line, 1000));
        EXPECT_EQ(line, "R ready");
        for (const char* dropped : {"M heroes.reld", "Q"})
            EXPECT_EQ(
                reports.logged(std::string("warning: channel_wait_for_msg discarding message: ") +
                               dropped),
                1)
                << reports.all();
        EXPECT_EQ(reports.logged("R later"), 0) << "lines after the awaited one stay waiting";
    }
    {
        ReportCatcher reports;
        // A wait of 0 ms still returns a line that has already arrived.
        EXPECT_TRUE(CHANNEL_WAIT_FOR_MSG(player, "", line, 0)) << "the line left over";
        EXPECT_EQ(line, "R later");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(CHANNEL_WAIT_FOR_MSG(player, "R ", line, 150));
        const auto waited = std::chrono::steady_clock::now() - start;
        // The wait must last the full 150 ms. The upper bound is loose, as a busy machine can
        // delay the return.
        EXPECT_GE(waited, std::chrono::milliseconds(150));
        EXPECT_LT(waited, std::chrono::milliseconds(2000));
        EXPECT_EQ(reports.logged("channel_wait_for_msg timed out"), 1) << reports.all();
        EXPECT_NE(player, nullptr) << "a quiet channel stays open";
    }
    {
        ReportCatcher reports;
        // A line sent before the close is still read, and dropped as a mismatch, before the end of
        // the channel is noticed. player is then cleared instead of waiting out the 5000 ms.
        ASSERT_TRUE(channel_write_line(editor, "M gone.lmp"));
        channel_close(editor);
        EXPECT_FALSE(CHANNEL_WAIT_FOR_MSG(player, "R ", line, 5000));
        EXPECT_EQ(player, nullptr);
        EXPECT_EQ(reports.logged("channel_wait_for_msg discarding message: M gone.lmp"), 1)
            << reports.all();
        EXPECT_EQ(reports.logged("channel_wait_for_msg: channel closed"), 1) << reports.all();
        EXPECT_FALSE(CHANNEL_WAIT_FOR_MSG(player, "R ", line, 5000)) << "a closed channel at once";
    }
}

TEST(CopyRename, OutcomesWithoutAFilter) {
    TempDir dir;
    const std::string src = dir.file("src.bin"), dst = dir.file("dst.bin");
    write_file(src, std::string_view("payload"));
    // The old target is longer than the source, 16 bytes against 7, so a copy that did not cut it
    // would leave a tail behind.
    write_file(dst, std::string_view("older and longer"));
    EXPECT_TRUE(copyfile(src, dst));
    EXPECT_EQ(read_text(dst), "payload");
    // Emptying the target first would destroy the source here, so this case needs care in any
    // change to the copy.
    EXPECT_TRUE(copyfile(src, src)) << "copying a file onto itself leaves it whole";
    EXPECT_EQ(read_text(src), "payload");
    EXPECT_FALSE(copyfile(dir.file("none"), dir.file("none2")));
    // A missing source must not leave an empty target behind.
    EXPECT_FALSE(file_exists(dir.file("none2")));

    EXPECT_TRUE(renamefile(dst, dir.file("renamed.bin")));
    EXPECT_EQ(read_text(dir.file("renamed.bin")), "payload");
    ReportCatcher reports;
    EXPECT_FALSE(renamefile(dir.file("none"), dir.file("x")));
    EXPECT_EQ(reports.count(errShowError,
                            "rename(" + dir.file("none") + ", " + dir.file("x") + ") failed: "),
              1)
        << reports.all();
    // The list shows which files were open at the time of the failed rename.
    EXPECT_EQ(reports.count(errDebug, "open OPENFILE files"), 1) << "the table is dumped first";
}
