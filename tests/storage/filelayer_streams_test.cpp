// The file layer's streams: Unicode text in the engine's code page, the locks
// of hooked files, the pass-through stream wrappers and trimpath.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "foundation/os_posix.h"
#include "storage/filelayer.h"
#include "storage/filelayer_internal.h"
#include "support/fixtures.h"
#include "support/reports.h"

using namespace qeltest;

namespace {

// Turns text into the form that read_file returns, so that the two can be compared.
std::vector<uint8_t> bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Everything the file reads as, in the engine's bytes, from its start.
std::string read_all(const std::string& path, int32_t flags) {
    int32_t fh = 0;
    // A failed open gives a text that no case expects, so it shows up as a mismatch in the
    // caller's comparison.
    if (OPENFILE(path, flags, fh) != 0) return "<not opened>";
    // Position -1 carries on where the last read stopped, and a read of 0 bytes ends the loop.
    std::string out;
    char buf[7];  // small, so that characters are split across reads
    while (size_t n = file_get(fh, -1, buf, sizeof buf)) out.append(buf, n);
    file_close(fh);
    return out;
}

// ASSERT_EQ needs a function that returns void. A failed open leaves this helper alone, and the
// calling test goes on.
void write_all(const std::string& path, int32_t flags, const std::string& engine_text) {
    int32_t fh = 0;
    ASSERT_EQ(OPENFILE(path, flags, fh), 0);
    EXPECT_TRUE(file_put(fh, -1, engine_text.data(), engine_text.size()));
    file_close(fh);
}

// Locking and the open hook are global to the process. Resetting them in a destructor also covers
// a test that an ASSERT ends early.
struct LayerReset {
    ~LayerReset() {
        set_lock_lumps(false);
        set_OPEN_hook(nullptr, true, nullptr);
    }
};

}  // namespace

TEST(EncodedText, ReadsInTheEnginesCodePage) {
    TempDir dir;
    struct Case {
        const char* what;
        int32_t encoding;
        std::string file;
        std::string engine;
    };
    const std::string cafe = "caf\xE9";
    // Texts with 0 bytes need their length, or std::string would stop at the first one. What the
    // code page lacks becomes one question mark per character, not per byte: the omega takes two
    // bytes and the emoji four, and each gives one. A UTF-16 pair also gives one, a lone half
    // gives one, and the letter after it survives. In the malformed UTF-8, E0 80 AF gives a single
    // mark, and so does the C3 cut off at the end. A half unit at the end of UTF-16 is dropped.
    const Case cases[] = {
        {"UTF-8", ENCODING_UTF8, "caf\xC3\xA9", cafe},
        {"UTF-8 with a mark", ENCODING_UTF8, "\xEF\xBB\xBF" "caf\xC3\xA9", cafe},
        {"UTF-16, no mark", ENCODING_UTF16, std::string("c\0a\0f\0\xE9\0", 8), cafe},
        {"UTF-16LE mark", ENCODING_UTF16, std::string("\xFF\xFE" "c\0a\0f\0\xE9\0", 10), cafe},
        {"UTF-16BE mark", ENCODING_UTF16, std::string("\xFE\xFF\0c\0a\0f\0\xE9", 10), cafe},
        {"UTF-32, no mark", ENCODING_UTF32, std::string("c\0\0\0\xE9\0\0\0", 8), "c\xE9"},
        {"UTF-32BE mark", ENCODING_UTF32, std::string("\0\0\xFE\xFF\0\0\0c\0\0\0\xE9", 12),
         "c\xE9"},
        // The euro sign has a byte of its own in the code page; omega and emoji do not.
        {"UTF-8 euro, omega, emoji", ENCODING_UTF8, "\xE2\x82\xAC\xCE\xA9\xF0\x9F\x98\x80!",
         "\x80?" "?!"},
        {"UTF-16 pair and lone halves", ENCODING_UTF16,
         std::string("\x3D\xD8\x00\xDE" "a\0" "\x00\xDC" "b\0" "\x3D\xD8" "c\0", 14), "?a?b?c"},
        {"malformed UTF-8", ENCODING_UTF8, "a\x80" "b\xC3" "c\xE0\x80\xAF" "d\xC3", "a?b?c?d?"},
        {"UTF-32 beyond Unicode", ENCODING_UTF32, std::string("\x00\x00\x11\x00" "z\0\0\0", 8),
         "?z"},
        {"odd byte at the end of UTF-16", ENCODING_UTF16, std::string("a\0b", 3), "a"},
    };
    const std::string path = dir.file("t.txt");
    for (const Case& c : cases) {
        write_file(path, c.file);
        // Decoding depends on the encoding flag and not on the family, so text and binary opens
        // must agree.
        EXPECT_EQ(read_all(path, FOR_INPUT | c.encoding), c.engine) << c.what;
        EXPECT_EQ(read_all(path, FOR_BINARY | ACCESS_READ | c.encoding), c.engine) << c.what;
    }
}

TEST(EncodedText, WritesFromTheEnginesCodePage) {
    TempDir dir;
    struct Case {
        int32_t encoding;
        std::string engine;
        std::string file;
    };
    // UTF-8 is written without a mark, UTF-16 and UTF-32 with a little-endian one. The engine's
    // byte 80 is the euro sign, U+20AC: E2 82 AC in UTF-8 and AC 20 00 00 in UTF-32. Byte 9F is
    // U+0178, C5 B8 in UTF-8.
    const Case cases[] = {
        {ENCODING_UTF8, "caf\xE9", "caf\xC3\xA9"},
        {ENCODING_UTF8, "\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},
        {ENCODING_UTF16, "c\xE9", std::string("\xFF\xFE" "c\0\xE9\0", 6)},
        {ENCODING_UTF32, "\x80", std::string("\xFF\xFE\0\0\xAC\x20\0\0", 8)},
    };
    const std::string path = dir.file("w.txt");
    for (const Case& c : cases) {
        write_all(path, FOR_OUTPUT | c.encoding, c.engine);
        EXPECT_EQ(read_file(path), bytes(c.file)) << c.engine;
        // And back.
        EXPECT_EQ(read_all(path, FOR_INPUT | c.encoding), c.engine);
    }
    // Appending adds no second mark; a read-write file keeps a big-endian file's order.
    write_file(path, std::string("\xFF\xFE" "a\0", 4));
    write_all(path, FOR_APPEND | ENCODING_UTF16, "b");
    EXPECT_EQ(read_file(path), bytes(std::string("\xFF\xFE" "a\0b\0", 6)));
    write_file(path, std::string("\xFE\xFF\0a", 4));
    int32_t fh = 0;
    ASSERT_EQ(OPENFILE(path, FOR_BINARY | ENCODING_UTF16, fh), 0);
    // Positions count the file's bytes from 1, not characters. The mark takes bytes 1 and 2 and
    // the a takes 3 and 4, so the next character goes to 5. One engine byte becomes two here, 00
    // 62.
    EXPECT_TRUE(file_put(fh, 5, "b", 1));
    file_close(fh);
    EXPECT_EQ(read_file(path), bytes(std::string("\xFE\xFF\0a\0b", 6)));
}

TEST(EncodedText, LinesAreReadAsCharacters) {
    TempDir dir;
    const std::string path = dir.file("lines.txt");
    // The mark and six characters of two bytes make 14. CR LF ends the first line as one break,
    // the LF after it makes an empty line, and the z is still returned although no line end
    // follows.
    write_file(path, std::string("\xFF\xFE" "a\0\xE9\0\r\0\n\0" "\n\0" "z\0", 14));
    int32_t fh = 0;
    ASSERT_EQ(OPENFILE(path, FOR_INPUT | ENCODING_UTF16, fh), 0);
    std::string line;
    EXPECT_TRUE(file_line_input(fh, line));
    EXPECT_EQ(line, "a\xE9");
    EXPECT_TRUE(file_line_input(fh, line));
    EXPECT_EQ(line, "");
    EXPECT_TRUE(file_line_input(fh, line));
    EXPECT_EQ(line, "z");
    // The end is signalled by a failed read after the last line, not together with it.
    EXPECT_FALSE(file_line_input(fh, line));
    file_close(fh);
}

TEST(HookedFileLocks, HeldWhileOpenAndReleasedByTheClose) {
    TempDir dir;
    LayerReset reset;
    const std::string path = dir.file("lump.bin");
    write_file(path, "keep");
    // Both settings must be in place before the open: a file is locked if it is hooked and locking
    // is on.
    set_OPEN_hook(HOOK_ALL_FILES, true, nullptr);
    set_lock_lumps(true);
    // The probe is opened past the layer and has a descriptor of its own. Its locks must clash
    // with the layer's even though both are in one process.
    const int probe = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(probe, 0);
    ReportCatcher reports;

    // A write open holds a write lock: not even a read lock can be had beside it.
    int32_t fh = 0;
    ASSERT_EQ(OPENFILE(path, FOR_BINARY | ACCESS_READ_WRITE, fh), 0);
    EXPECT_FALSE(lock_file_for_read(probe, 0));
    file_close(fh);
    // Getting a write lock shows that the close gave up its lock. The probe must let go again, or
    // the next OPENFILE would have to wait for it.
    EXPECT_TRUE(lock_file_for_write(probe, 0));
    unlock_file(probe);

    // A read open holds a read lock, which other readers share.
    ASSERT_EQ(OPENFILE(path, FOR_BINARY | ACCESS_READ, fh), 0);
    EXPECT_TRUE(lock_file_for_read(probe, 0));
    unlock_file(probe);
    // The reader's lock keeps writers out until the file is closed.
    EXPECT_FALSE(lock_file_for_write(probe, 0));
    file_close(fh);

    // Files that are not hooked are never locked.
    set_OPEN_hook(nullptr, true, nullptr);
    ASSERT_EQ(OPENFILE(path, FOR_BINARY | ACCESS_READ_WRITE, fh), 0);
    EXPECT_TRUE(lock_file_for_write(probe, 0));
    unlock_file(probe);
    file_close(fh);
    ::close(probe);
}

TEST(HookedFileLocks, ALockThatTimesOutFailsTheOpenAndWritesNothing) {
    TempDir dir;
    LayerReset reset;
    const std::string path = dir.file("lump.bin");
    write_file(path, "keep");
    set_OPEN_hook(HOOK_ALL_FILES, true, nullptr);
    set_lock_lumps(true);
    const int holder = ::open(path.c_str(), O_RDWR);
    ASSERT_TRUE(lock_file_for_write(holder, 0));

    ReportCatcher reports;
    // The number starts as 123, so the 0 below shows that a failed open clears it.
    int32_t fh = 123;
    EXPECT_EQ(OPENFILE(path, FOR_BINARY | ACCESS_WRITE, fh), FILE_ERR_IO);
    EXPECT_EQ(fh, 0);
    EXPECT_EQ(reports.logged("lock_file_for_write: timed out"), 1) << reports.all();
    EXPECT_EQ(reports.count(errError, "OPENFILE(" + path), 1) << reports.all();
    // Both write modes truncate when they open a file. The old contents survive because the lock
    // has to be won before anything is cut.
    EXPECT_EQ(read_file(path), bytes("keep"));  // not truncated
    EXPECT_EQ(OPENFILE(path, FOR_OUTPUT, fh), FILE_ERR_IO);
    EXPECT_EQ(read_file(path), bytes("keep"));
    // Writes not allowed: the open is read-only and waits for a read lock.
    set_OPEN_hook(HOOK_ALL_FILES, false, nullptr);
    EXPECT_EQ(OPENFILE(path, FOR_BINARY, fh), FILE_ERR_IO);
    EXPECT_EQ(reports.logged("lock_file_for_read: timed out"), 1) << reports.all();

    unlock_file(holder);
    ::close(holder);
    // Once the holder is gone the same open succeeds, so the failed tries left no lock behind.
    EXPECT_EQ(OPENFILE(path, FOR_BINARY, fh), 0);
    file_close(fh);
}

TEST(StreamWrappers, PassStraightThrough) {
    TempDir dir;
    const std::string path = dir.file("s.bin");
    write_file(path, "0123456789");
    int32_t fh = 0;
    ASSERT_EQ(OPENFILE(path, FOR_BINARY | ACCESS_READ, fh), 0);
    EXPECT_EQ(file_wrapper_tell(fh), 0);
    EXPECT_EQ(file_wrapper_seek(fh, 4, SEEK_SET), 0);
    EXPECT_EQ(file_tell(fh), 5);  // the numbered service counts from 1
    char buf[8] = {};
    // Two items of two bytes are read from offset 4, which leaves the position at 8. One step back
    // gives 7.
    EXPECT_EQ(file_wrapper_read(fh, buf, 2, 2), 2u);
    EXPECT_EQ(std::string(buf, 4), "4567");
    EXPECT_EQ(file_wrapper_seek(fh, -1, SEEK_CUR), 0);
    EXPECT_EQ(file_wrapper_tell(fh), 7);
    EXPECT_EQ(file_wrapper_read(fh, buf, 2, 4), 1u);  // 3 bytes left: one whole item
    EXPECT_EQ(file_wrapper_seek(fh, -2, SEEK_END), 0);
    EXPECT_EQ(file_wrapper_tell(fh), 8);
    // An unknown origin and a target before the start are both refused with -1.
    EXPECT_EQ(file_wrapper_seek(fh, 0, 99), -1);
    EXPECT_EQ(file_wrapper_seek(fh, -100, SEEK_SET), -1);
    file_close(fh);
    // After the close the number is no longer valid: tell answers -1 and a read gives no items.
    EXPECT_EQ(file_wrapper_tell(fh), -1);
    EXPECT_EQ(file_wrapper_read(fh, buf, 1, 1), 0u);
}

TEST(TrimPath, KeepsWhatFollowsTheLastSeparator) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Both kinds of slash separate, and the last one of either kind counts, so "a/b\\c" gives "c".
    // A separator at the end leaves an empty name.
    const Case cases[] = {
        {"/a/b/c.txt", "c.txt"}, {"a\\b\\c.txt", "c.txt"}, {"a/b\\c", "c"},
        {"c.txt", "c.txt"},      {"dir/", ""},              {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(trimpath(c.in), c.out) << c.in;
}
