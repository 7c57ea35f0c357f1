#include "foundation/gzip.h"

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/lumps.h"

using namespace qeltest;

namespace {

std::vector<uint8_t> bytes_of(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> gzip_member(const std::vector<uint8_t>& input) {
    std::vector<uint8_t> out;
    EXPECT_EQ(compress_gzip(input.data(), input.size(), out), 0);
    return out;
}

void require_gzip() {
    ASSERT_FALSE(on_path("gzip").empty()) << "gzip is not installed (see scripts/packages.sh)";
}

}  // namespace

TEST(Gzip, MembersAreAcceptedByGzipAndGiveTheInputBack) {
    require_gzip();
    TempDir dir;
    std::vector<uint8_t> repetitive;
    for (int i = 0; i < 20000; ++i) repetitive.push_back(static_cast<uint8_t>("abcabd"[i % 6]));
    const std::vector<uint8_t> inputs[] = {{}, bytes_of("hello, world\n"), repetitive,
                                           pattern_bytes(1 << 20, 5)};
    for (const auto& input : inputs) {
        const std::vector<uint8_t> member = gzip_member(input);
        ASSERT_GE(member.size(), 18u);
        const std::vector<uint8_t> header(member.begin(), member.begin() + 10);
        EXPECT_EQ(header, (std::vector<uint8_t>{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 2, 0xFF}));
        const std::string path = dir.file("m.gz");
        write_file(path, member);
        EXPECT_EQ(run_tool({"gzip", "-t", path}), 0) << input.size();
        EXPECT_EQ(bytes_of(program_output({"gzip", "-dc", path})), input) << input.size();
        std::vector<uint8_t> back;
        EXPECT_EQ(decompress_gzip(member.data(), member.size(), back), 0);
        EXPECT_EQ(back, input);
    }
}

TEST(Gzip, ReadsWhatGzipWrites) {
    require_gzip();
    TempDir dir;
    const std::string path = dir.file("big.bin");
    std::vector<uint8_t> input = pattern_bytes(1 << 20, 9);
    for (size_t i = 0; i < input.size(); i += 3) input[i] = 'x';  // something to compress
    write_file(path, input);
    // Written from a file, the member carries the file's name in its header.
    const std::string member = program_output({"gzip", "-9", "-c", path});
    ASSERT_GT(member.size(), 18u);
    EXPECT_TRUE(member[3] & 8) << "no name field";
    std::vector<uint8_t> back;
    EXPECT_EQ(decompress_gzip(member.data(), member.size(), back), 0);
    EXPECT_EQ(back, input);
}

TEST(Gzip, OptionalHeaderFieldsAreSkipped) {
    const std::vector<uint8_t> input = bytes_of("optional fields");
    const std::vector<uint8_t> plain = gzip_member(input);
    // Extra field of 3 bytes, a name, a comment and a header CRC, in that order.
    std::vector<uint8_t> member(plain.begin(), plain.begin() + 10);
    member[3] = 4 | 8 | 16 | 2;
    const std::vector<uint8_t> fields = {3, 0, 'x', 'y', 'z', 'n', 0, 'c', 'c', 0, 0xAB, 0xCD};
    member.insert(member.end(), fields.begin(), fields.end());
    member.insert(member.end(), plain.begin() + 10, plain.end());
    std::vector<uint8_t> back;
    EXPECT_EQ(decompress_gzip(member.data(), member.size(), back), 0);
    EXPECT_EQ(back, input);
}

TEST(Gzip, DamagedMembersFailWithTheirCodes) {
    const std::vector<uint8_t> input = pattern_bytes(5000, 3);
    const std::vector<uint8_t> member = gzip_member(input);
    std::vector<uint8_t> out = {1, 2, 3};
    // Cut at every length up to 30 bytes: never a success, never a crash.
    for (size_t cut = 0; cut <= 30; ++cut) {
        const std::vector<uint8_t> part(member.begin(), member.begin() + cut);
        const int code = decompress_gzip(part.data(), part.size(), out);
        EXPECT_NE(code, 0) << cut;
        if (cut < 18) {
            EXPECT_EQ(code, GZIP_CORRUPT) << cut;
        }
        EXPECT_TRUE(out.empty()) << cut;
    }
    // Cut anywhere later, the trailer is missing or wrong.
    for (size_t cut : {member.size() / 2, member.size() - 9, member.size() - 1}) {
        const std::vector<uint8_t> part(member.begin(), member.begin() + cut);
        EXPECT_NE(decompress_gzip(part.data(), part.size(), out), 0) << cut;
    }

    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        int code;
    };
    const Case cases[] = {
        {"flipped CRC byte", member.size() - 6, static_cast<uint8_t>(member[member.size() - 6] ^ 1),
         GZIP_CORRUPT},
        {"bad magic", 1, 0x8C, GZIP_CORRUPT},
        {"not deflate", 2, 7, GZIP_UNSUPPORTED},
        {"flag bits above 31", 3, 0x20, GZIP_UNSUPPORTED},
        {"a name that never ends", 3, 8, GZIP_CORRUPT},
        {"an extra field longer than the member", 3, 4, GZIP_CORRUPT},
        {"size field ignored", member.size() - 1, 0xFF, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = member;
        bad[c.at] = c.value;
        if (c.at == 3 && c.value == 8) std::fill(bad.begin() + 10, bad.end(), 'n');
        if (c.at == 3 && c.value == 4) bad[10] = bad[11] = 0xFF;
        EXPECT_EQ(decompress_gzip(bad.data(), bad.size(), out), c.code) << c.what;
    }
    EXPECT_EQ(decompress_gzip(nullptr, 100, out), GZIP_BAD_PARAMETER);
    EXPECT_EQ(compress_gzip(nullptr, 100, out), GZIP_BAD_PARAMETER);
}

TEST(Gzip, OutputBeyondTheLimitIsRefused) {
    const std::vector<uint8_t> input(1 << 20, 'z');
    const std::vector<uint8_t> member = gzip_member(input);
    std::vector<uint8_t> out;
    const int code = decompress_gzip(member.data(), member.size(), out, 4096);
    EXPECT_GT(code, 0);
    EXPECT_EQ(gzip_error_text(code),
              "tried to decompress zlib or deflate data larger than desired max_output_size");
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(decompress_gzip(member.data(), member.size(), out, input.size()), 0);
    EXPECT_EQ(out.size(), input.size());
    EXPECT_NE(decompress_gzip(member.data(), member.size(), out, 0), 0);
}

TEST(Gzip, ErrorTexts) {
    EXPECT_EQ(gzip_error_text(GZIP_BAD_PARAMETER), "bad function parameter");
    EXPECT_EQ(gzip_error_text(GZIP_CORRUPT), ".gz corrupt/too short");
    EXPECT_EQ(gzip_error_text(GZIP_UNSUPPORTED), "unsupport compression or flags");
    EXPECT_FALSE(gzip_error_text(52).empty());  // the library's own
}
