// The VLI coding over files opened through the file layer, checked against
// the coding's examples and the toolkit's own coder.
#include <gtest/gtest.h>

#include <cstdint>

#include "storage/filelayer.h"
#include "storage/reload.h"
#include "support/fixtures.h"
#include "support/reload_writer.h"

using namespace qeltest;

TEST(NumberedFileVli, RoundTripsByteIdenticalWithTheReloadCoding) {
    struct Case {
        int64_t value;
        std::vector<uint8_t> coded;
    };
    const Case cases[] = {
        {0, {0x00}},
        {-1, {0x40}},
        {63, {0x3F}},
        {64, {0x80, 0x01}},
        {-64, {0x7F}},
        {-65, {0xC0, 0x01}},
        {int64_t{1} << 31, {0x80, 0x80, 0x80, 0x80, 0x10}},
        {INT64_MIN, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {INT64_MAX, {0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
    };
    TempDir dir;
    const std::string path = dir.file("vli.bin");
    int32_t fh = 0;
    ASSERT_EQ(OPENFILE(path, FOR_BINARY | ACCESS_WRITE, fh), 0);
    std::vector<uint8_t> want;
    for (const Case& c : cases) {
        EXPECT_EQ(reload_vli(c.value), c.coded) << c.value;
        RELOAD::WRITEVLI(fh, c.value);
        want.insert(want.end(), c.coded.begin(), c.coded.end());
    }
    file_close(fh);
    EXPECT_EQ(read_file(path), want);

    ASSERT_EQ(OPENFILE(path, FOR_BINARY | ACCESS_READ, fh), 0);
    for (const Case& c : cases) EXPECT_EQ(RELOAD::READVLI(fh), c.value);
    // The file's end is not noticed: it reads as zero bytes, which end a number.
    EXPECT_EQ(RELOAD::READVLI(fh), 0);
    file_close(fh);

    // A number cut short by the end keeps the groups that were there.
    write_file(path, std::vector<uint8_t>{0x85, 0x81});
    ASSERT_EQ(OPENFILE(path, FOR_BINARY | ACCESS_READ, fh), 0);
    EXPECT_EQ(RELOAD::READVLI(fh), 5 + (1 << 6));
    file_close(fh);
}
