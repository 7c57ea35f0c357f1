/*
 * Checks the test helpers themselves: the byte builder must write integers low byte first and text
 * without a terminator, and a temporary folder must be gone once its scope ends.
 */
#include <gtest/gtest.h>

#include "support/fixtures.h"

using namespace qeltest;

TEST(Fixtures, BytesAreLittleEndian) {
    Bytes b;
    b.u8(1).le16(0x1234).le32(0xA1B2C3D4).s16(-1).str("ab");
    const std::vector<uint8_t> want = {1, 0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0xFF, 0xFF, 'a', 'b'};
    EXPECT_EQ(b.data(), want);
}

TEST(Fixtures, TempDirHoldsFilesAndVanishes) {
    std::string where;
    {
        TempDir dir;
        where = dir.path().string();
        write_file(dir.file("x.bin"), std::vector<uint8_t>{0, 1, 2});
        EXPECT_EQ(read_file(dir.file("x.bin")).size(), 3u);
    }
    EXPECT_FALSE(file_exists(where));
}
