// The OS layer's general services: file types, permissions, copies, locks,
// folders, sizes, thread-local keys and the system's descriptions.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/os_posix.h"
#include "support/fixtures.h"
#include "support/scoped.h"

using namespace qeltest;

namespace fs = std::filesystem;

namespace {

// Gives the permission bits with set-id and sticky bits, without the file type. A failed stat
// gives 0, which differs from the modes expected below, so a lost file fails the comparison
// instead of passing it. Links are followed.
mode_t mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST(OsServices, FileTypes) {
    TempDir dir;
    write_file(dir.file("f.txt"), std::string_view("x"));
    fs::create_directory(dir.path() / "sub");
    fs::create_symlink(dir.file("sub"), dir.file("link"));
    // The empty path stands for a folder. For "f.txt/below" the parent is a plain file, so the
    // system reports a different error than for a missing name, yet both must come out as
    // nonexistent. A link takes the type of what it points to, hence a folder for "link".
    const struct {
        std::string path;
        FileType want;
    } cases[] = {
        {"", fileTypeDirectory},
        {dir.file("missing"), fileTypeNonexistent},
        {dir.file("f.txt/below"), fileTypeNonexistent},
        {dir.file("sub"), fileTypeDirectory},
        {dir.file("link"), fileTypeDirectory},
        {dir.file("f.txt"), fileTypeFile},
        {"/dev/null", fileTypeOther},
    };
    for (const auto& c : cases) EXPECT_EQ(get_file_type(c.path), c.want) << c.path;
}

TEST(OsServices, SetWriteableKeepsOtherBits) {
    TempDir dir;
    const std::string f = dir.file("f");
    write_file(f, std::string_view("x"));
    // Turning writing on adds the owner's write bit alone: 0444 becomes 0644, and 0400 becomes
    // 0600 without opening the file to others. Turning it off clears the write bits of owner,
    // group and others, so 0666 becomes 0444. Read and execute bits stay, as 0755 to 0555 shows.
    const struct {
        mode_t before;
        bool towhat;
        mode_t after;
    } cases[] = {
        {0444, true, 0644},  {0400, true, 0600}, {0666, false, 0444},
        {0755, false, 0555}, {0640, true, 0640},
    };
    for (const auto& c : cases) {
        // The mode is set directly, so neither the umask nor the previous row affects the starting
        // point.
        chmod(f.c_str(), c.before);
        EXPECT_TRUE(setwriteable(f, c.towhat));
        EXPECT_EQ(mode_of(f), c.after) << std::oct << c.before << " " << c.towhat;
    }
    LogSandbox log;
    EXPECT_FALSE(setwriteable(dir.file("missing"), true));
    EXPECT_TRUE(logged(log, "setwriteable(")) << log.log();
}

TEST(OsServices, CopyReplacesWholeAndNeverThroughALink) {
    TempDir dir;
    write_file(dir.file("src"), std::string_view("new contents"));
    chmod(dir.file("src").c_str(), 0640);
    // The old text is 23 bytes and the new one 12, so writing over it without truncation would
    // leave a visible tail.
    write_file(dir.file("dest"), std::string_view("old and longer contents"));
    EXPECT_TRUE(copy_file_replacing(dir.file("src"), dir.file("dest")));
    EXPECT_EQ(read_text(dir.file("dest")), "new contents");
    EXPECT_EQ(mode_of(dir.file("dest")), 0640u);

    write_file(dir.file("target"), std::string_view("precious"));
    // The destination is now a link to a file that must survive. The copy has to replace the link
    // itself with a regular file; writing through it would destroy "precious".
    fs::create_symlink(dir.file("target"), dir.file("linked"));
    EXPECT_TRUE(copy_file_replacing(dir.file("src"), dir.file("linked")));
    EXPECT_EQ(read_text(dir.file("target")), "precious");
    EXPECT_FALSE(fs::is_symlink(dir.file("linked")));
    EXPECT_EQ(read_text(dir.file("linked")), "new contents");

    LogSandbox log;
    EXPECT_FALSE(copy_file_replacing(dir.file("missing"), dir.file("dest")));
    EXPECT_FALSE(copy_file_replacing(dir.file("src"), dir.file("nofolder/dest")));
    EXPECT_EQ(read_text(dir.file("dest")), "new contents");
    // After two successful and two failed copies the folder must hold src, dest, target and
    // linked, hence 4. A leftover temporary file would make it 5. Testing is_symlink() as well
    // counts dangling links, for which exists() is false.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
        entries += e.exists() || e.is_symlink();
    EXPECT_EQ(entries, 4u) << "no half-made copies are left behind";
}

TEST(OsServices, LocksExcludeOtherOpensUntilReleased) {
    TempDir dir;
    write_file(dir.file("lump"), std::string_view("data"));
    // Two separate opens of one file within one process. Their locks must conflict with each
    // other, which the classic per-process fcntl locks would not do, so the lock has to belong to
    // the open file.
    const int a = open(dir.file("lump").c_str(), O_RDWR | O_CLOEXEC);
    const int b = open(dir.file("lump").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_TRUE(lock_file_for_read(a, 0));
    EXPECT_TRUE(lock_file_for_read(b, 0)) << "readers share";
    unlock_file(b);
    // Descriptor a already holds a read lock and turns it into a write lock. That can succeed at
    // once only because b gave up its shared lock just before.
    EXPECT_TRUE(lock_file_for_write(a, 0));
    {
        LogSandbox log;
        const auto start = std::chrono::steady_clock::now();
        // The second argument is the wait in milliseconds; 0 means no waiting. The writer must use
        // up its 100 ms before giving up. Only a lower bound on the time is checked, because a
        // busy machine may take longer.
        EXPECT_FALSE(lock_file_for_write(b, 100));
        EXPECT_FALSE(lock_file_for_read(b, 0));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        EXPECT_TRUE(logged(log, "lock_file_for_write: timed out")) << log.log();
        EXPECT_TRUE(logged(log, "lock_file_for_read: timed out")) << log.log();
    }
    // Released while the other waits: the waiter gets it.
    std::thread release([&] {
        // The pause gives b time to start waiting. Should b start later than the release, it finds
        // the lock free and the test still passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        unlock_file(a);
    });
    EXPECT_TRUE(lock_file_for_write(b, 20000));  // a deadline: the release may come late on a loaded machine
    // The thread uses a by reference, so it must have ended before a is closed below.
    release.join();
    LogSandbox log;
    // A bad descriptor is reported as a failed lock, not as a timeout.
    EXPECT_FALSE(lock_file_for_write(-1, 0));
    EXPECT_TRUE(logged(log, "lock_file_for_write: LockFile() failed: ")) << log.log();
    EXPECT_FALSE(test_locked(dir.file("lump"), true));
    close(a);
    close(b);
}

TEST(OsServices, DocumentsFolder) {
    TempDir dir;
    const std::string home = dir.file("home");
    fs::create_directory(home);
    {
        ScopedEnv env("HOME", home.c_str());
        EXPECT_EQ(os_get_documents_dir(), home) << "no Documents folder: the home folder";
        fs::create_directory(home + "/Documents");
        EXPECT_EQ(os_get_documents_dir(), home + "/Documents");
    }
    // Without a home folder there is none, whatever HOME says: never the root.
    write_file(dir.file("plain"), "x");
    const std::string plain = dir.file("plain"), missing = dir.file("gone/home");
    // Four homes that cannot serve: empty, unset, missing and a plain file. The cast is needed
    // because the elements of the list must share one type, and a bare nullptr has its own.
    for (const char* not_a_home : {"", static_cast<const char*>(nullptr), missing.c_str(), plain.c_str()}) {
        ScopedEnv env("HOME", not_a_home);
        EXPECT_EQ(os_get_documents_dir(), "") << (not_a_home ? not_a_home : "(unset)");
    }
}

TEST(OsServices, FileSizeTexts) {
    TempDir dir;
    // A unit changes only above 1024 of the smaller one: 1024 bytes stay "1024 B", 1025 become
    // "1.0 KB", and 1048576 are still "1024 KB". Small values have one decimal, large ones none.
    // 1280 / 1024 is exactly 1.25 and 1792 / 1024 exactly 1.75; these ties round to the even
    // digit, giving 1.2 and 1.8.
    const struct {
        off_t bytes;
        const char* want;
    } cases[] = {
        {0, "0 B"},          {1024, "1024 B"},    {1025, "1.0 KB"},      {1280, "1.2 KB"},
        {1792, "1.8 KB"},    {2048, "2.0 KB"},    {102400, "100 KB"},    {1048576, "1024 KB"},
        {1048577, "1.0 MB"}, {1500000, "1.4 MB"}, {157286400, "150 MB"},
    };
    for (const auto& c : cases) {
        const std::string f = dir.file("f" + std::to_string(c.bytes));
        const int fd = open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Extending by ftruncate sets the size without writing data, so even the 150 MB case is
        // quick.
        ASSERT_EQ(ftruncate(fd, c.bytes), 0);
        close(fd);
        EXPECT_EQ(FILESIZE(f), c.want) << c.bytes;
    }
    EXPECT_EQ(FILESIZE(dir.file("missing")), "N/A");
    EXPECT_EQ(FILESIZE(dir.path().string()), "N/A");
}

TEST(OsServices, FileStampsTellVersionsApart) {
    TempDir dir;
    const std::string f = dir.file("f.bin");
    // A missing file still yields a stamp, one that says it does not exist, and such a stamp does
    // not count as settled.
    EXPECT_FALSE(file_stamp(f).exists);
    EXPECT_FALSE(file_stamp_settled(file_stamp(f)));
    write_file(f, std::string_view("abc"));
    const FileStamp first = file_stamp(f);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 3);
    EXPECT_EQ(file_stamp(f), first);  // looking changes nothing
    // The size goes from 3 to 4, so the stamps differ even if both writes fall within one tick of
    // the file clock.
    write_file(f, std::string_view("abcd"));
    EXPECT_NE(file_stamp(f), first);
    // Another file of the same size moved into its place: another inode.
    const FileStamp second = file_stamp(f);
    write_file(dir.file("g.bin"), std::string_view("wxyz"));
    fs::rename(dir.file("g.bin"), f);
    EXPECT_NE(file_stamp(f), second);
    EXPECT_EQ(file_stamp(f).size, 4);
    // Just written, it may change again within its time step; old times set on
    // it do not help, since setting them is a change of its own.
    EXPECT_FALSE(file_stamp_settled(file_stamp(f)));
    // The first entry is the access time and the second the modification time. The change time
    // cannot be set this way: the system moves it to the present, which keeps the stamp unsettled.
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
    // The braces make the product 64 bits wide. 10^9 seconds times 10^9 is 10^18 nanoseconds,
    // which fits there but would overflow an int.
    EXPECT_EQ(file_stamp(f).modified_ns, int64_t{1000000000} * 1000000000);
    EXPECT_FALSE(file_stamp_settled(file_stamp(f)));
}

TEST(OsServices, ThreadLocalKeys) {
    const TLSKey key = tls_alloc_key();
    ASSERT_NE(key, TLS_NO_KEY);
    EXPECT_EQ(tls_get(key), nullptr);
    int mine = 1, theirs = 2;
    tls_set(key, &mine);
    // Starts as non-null, so the null expected later proves that the thread really read the key.
    void* seen_new = &mine;
    void* seen_after = nullptr;
    std::thread other([&] {
        seen_new = tls_get(key);
        tls_set(key, &theirs);
        seen_after = tls_get(key);
    });
    other.join();
    EXPECT_EQ(seen_new, nullptr) << "a key reads null on a thread that never set it";
    EXPECT_EQ(seen_after, &theirs);
    EXPECT_EQ(tls_get(key), &mine);
    tls_free_key(key);
    EXPECT_EQ(tls_get(TLS_NO_KEY), nullptr);
}

TEST(OsServices, MainThreadAndSystemTexts) {
    os_init();
    EXPECT_TRUE(on_main_thread());
    bool elsewhere = true;
    std::thread([&] { elsewhere = on_main_thread(); }).join();
    EXPECT_FALSE(elsewhere);

    EXPECT_EQ(get_windows_version().rfind("Linux ", 0), 0u) << get_windows_version();
    EXPECT_FALSE(is_windows_9x());
    EXPECT_EQ(get_windows_error(ENOENT), "No such file or directory");
    EXPECT_STREQ(win_error(EACCES), "Permission denied");

    // Starting from -1 shows that the function writes both zeros itself.
    int32_t w = -1, h = -1;
    os_get_screen_size(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    EXPECT_GT(memory_usage(), 0);
    const std::string mem = memory_usage_string();
    EXPECT_EQ(mem.rfind("workingset=", 0), 0u) << mem;
    EXPECT_NE(mem.find(" peak commit="), std::string::npos) << mem;
    EXPECT_NE(mem.find(" nonpaged="), std::string::npos) << mem;
}

TEST(OsServices, DrivesAreFolders) {
    TempDir dir;
    std::string drives[26];
    EXPECT_EQ(drivelist(drives), 0);
    EXPECT_TRUE(hasmedia(dir.path().string()));
    EXPECT_EQ(drivelabel(dir.path().string()), "");
    EXPECT_FALSE(hasmedia(dir.file("gone")));
    EXPECT_EQ(drivelabel(dir.file("gone")), "<not ready>");
    EXPECT_FALSE(isremovable(dir.path().string()));
}

TEST(OsServices, OpenDocumentPassesOneSafeArgument) {
    TempDir dir;
    fs::create_directory(dir.path() / "bin");
    const std::string opener = dir.file("bin/xdg-open");
    write_file(opener, "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + dir.file("got") +
                           "'\n[ \"$1\" != bad ] || exit 4\n");
    chmod(opener.c_str(), 0755);
    ScopedEnv path("PATH", (dir.path().string() + "/bin:/usr/bin:/bin").c_str());
    EXPECT_EQ(open_document("http://example.invalid/a b;$(touch x)"), "");
    // A leading dash could be read as an option, so the opener receives "./-readme.txt", the same
    // file under another spelling.
    EXPECT_EQ(open_document("-readme.txt"), "");
    EXPECT_EQ(read_text(dir.file("got")), "http://example.invalid/a b;$(touch x)|./-readme.txt|");
    // Had a shell expanded the address, its touch command would have created x in the current
    // folder.
    EXPECT_FALSE(file_exists("x"));
    EXPECT_EQ(open_document("bad"), "xdg-open could not open bad (exit code 4)");
    ScopedEnv nopath("PATH", dir.file("empty").c_str());
    EXPECT_EQ(open_document("a.txt"), "Could not run xdg-open");
}
