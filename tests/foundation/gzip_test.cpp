/*
 * Checks the gzip writer and reader against each other and against outside tools. Members made
 * here are tested and unpacked by gzip, members made by gzip and Python are unpacked here, and
 * damaged or oversized ones must fail with the expected codes and leave no output. Several inputs
 * are generated again for the comparison instead of being kept, so the generators must return the
 * same bytes for the same arguments. Member offsets used throughout follow the gzip format: a
 * header of ten bytes, optional fields, the deflate data and a trailer of eight bytes.
 */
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
    // EXPECT is used because ASSERT returns without a value and compiles only in void functions. A
    // failure is recorded and the caller still gets whatever is in out.
    EXPECT_EQ(compress_gzip(input.data(), input.size(), out), 0);
    return out;
}

void require_gzip() {
    ASSERT_FALSE(on_path("gzip").empty()) << "gzip is not installed (see scripts/packages.sh)";
}

// The sizes around deflate's stored-block limit (65535) and one of several
// blocks, with the empty input that level 0 writes as one empty stored block.
const size_t kSizes[] = {0, 1, 65535, 65536, 200003};

// Half of it repeats (so that every level finds matches), half is noise.
std::vector<uint8_t> sample(size_t size) {
    std::vector<uint8_t> bytes = pattern_bytes(size, 11);
    // The text has 14 characters, so i % 14 never reaches its terminator. For size 1 the half is 0
    // and the single byte stays noise; for 65535 the first 32767 bytes are text.
    for (size_t i = 0; i < size / 2; ++i) bytes[i] = static_cast<uint8_t>("stored or not "[i % 14]);
    return bytes;
}

}  // namespace

TEST(Gzip, MembersAreAcceptedByGzipAndGiveTheInputBack) {
    require_gzip();
    TempDir dir;
    std::vector<uint8_t> repetitive;
    for (int i = 0; i < 20000; ++i) repetitive.push_back(static_cast<uint8_t>("abcabd"[i % 6]));
    std::vector<std::vector<uint8_t>> inputs = {bytes_of("hello, world\n"), repetitive,
                                                pattern_bytes(1 << 20, 5)};
    for (size_t size : kSizes) inputs.push_back(sample(size));
    for (const auto& input : inputs) {
        const std::vector<uint8_t> member = gzip_member(input);
        // Ten header bytes and eight trailer bytes are the least a member can have. Asserted
        // first, because the next line reads ten bytes without looking at the size.
        ASSERT_GE(member.size(), 18u);
        const std::vector<uint8_t> header(member.begin(), member.begin() + 10);
        // The header is the same for every input. Its flag byte, at offset 3, is zero, so the
        // deflate data starts right at offset 10, which other tests rely on when they take members
        // apart.
        EXPECT_EQ(header, (std::vector<uint8_t>{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 2, 0xFF}));
        const std::string path = dir.file("m.gz");
        write_file(path, member);
        // The outside tool judges the member before the reader here does, since a mistake shared
        // by writer and reader would cancel out in a plain round trip.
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
    // Bit 8 of the flag byte announces a file name. Without one there would be nothing to skip,
    // and the test would pass without testing it.
    EXPECT_TRUE(member[3] & 8) << "no name field";
    std::vector<uint8_t> back;
    EXPECT_EQ(decompress_gzip(member.data(), member.size(), back), 0);
    EXPECT_EQ(back, input);
}

// Members of every compression level, from gzip (which has no level 0) and
// from Python's gzip module, come back as their input: level 0 ends in an
// empty final stored block (01 00 00 FF FF) right before the trailer.
TEST(Gzip, ReadsEveryLevelThatGzipAndPythonWrite) {
    require_gzip();
    ASSERT_FALSE(on_path("python3").empty()) << "python3 is not installed (see scripts/packages.sh)";
    TempDir dir;
    std::vector<std::string> inputs;
    for (size_t size : kSizes) {
        // The paths are added in the order of kSizes, and the loop below uses one index for both.
        inputs.push_back(dir.file("in" + std::to_string(size)));
        write_file(inputs.back(), sample(size));
    }
    // One Python run writes every input at levels 0, 1 and 9 (F.0.gz, ...).
    std::vector<std::string> args = {"python3", "-c",
                                     "import gzip, sys\n"
                                     "for f in sys.argv[1:]:\n"
                                     "    data = open(f, 'rb').read()\n"
                                     "    for level in (0, 1, 9):\n"
                                     "        open('%s.%d.gz' % (f, level), 'wb').write(gzip.compress(data, level))\n"};
    // With -c, Python's sys.argv[0] is "-c" itself, so the paths added here begin at sys.argv[1],
    // where the script starts reading.
    args.insert(args.end(), inputs.begin(), inputs.end());
    ASSERT_EQ(run_tool(args), 0) << "python3 failed";
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::vector<uint8_t> input = sample(kSizes[i]);
        struct Member {
            std::string writer, bytes;
        };
        const Member members[] = {
            {"gzip -1", program_output({"gzip", "-1", "-c", inputs[i]})},
            {"gzip -9", program_output({"gzip", "-9", "-c", inputs[i]})},
            {"python level 0", read_text(inputs[i] + ".0.gz")},
            {"python level 1", read_text(inputs[i] + ".1.gz")},
            {"python level 9", read_text(inputs[i] + ".9.gz")},
        };
        for (const Member& m : members) {
            // Also catches a tool that failed and printed nothing, and names the writer concerned.
            ASSERT_GE(m.bytes.size(), 18u) << m.writer << ", " << kSizes[i] << " bytes";
            std::vector<uint8_t> back;
            EXPECT_EQ(decompress_gzip(m.bytes.data(), m.bytes.size(), back), 0) << m.writer << ", " << kSizes[i];
            EXPECT_EQ(back, input) << m.writer << ", " << kSizes[i] << " bytes";
        }
    }
}

TEST(Gzip, OptionalHeaderFieldsAreSkipped) {
    const std::vector<uint8_t> input = bytes_of("optional fields");
    const std::vector<uint8_t> plain = gzip_member(input);
    // Extra field of 3 bytes, a name, a comment and a header CRC, in that order.
    std::vector<uint8_t> member(plain.begin(), plain.begin() + 10);
    // Announces all four optional fields. Their order in the member is set by the format and not
    // by the bit values: the header CRC has the lowest bit of the four but comes last.
    member[3] = 4 | 8 | 16 | 2;
    // The extra field starts with its length, low byte first (3, 0), then "xyz". Name and comment
    // each end at a zero byte, and the last two bytes take the place of the header CRC.
    const std::vector<uint8_t> fields = {3, 0, 'x', 'y', 'z', 'n', 0, 'c', 'c', 0, 0xAB, 0xCD};
    member.insert(member.end(), fields.begin(), fields.end());
    // The trailer can be reused as it is, because its CRC covers the unpacked data and not the
    // header.
    member.insert(member.end(), plain.begin() + 10, plain.end());
    std::vector<uint8_t> back;
    EXPECT_EQ(decompress_gzip(member.data(), member.size(), back), 0);
    EXPECT_EQ(back, input);
}

TEST(Gzip, DamagedMembersFailWithTheirCodes) {
    const std::vector<uint8_t> input = pattern_bytes(5000, 3);
    const std::vector<uint8_t> member = gzip_member(input);
    // Starts out filled, so the checks for an empty result show that a failed call clears what was
    // there.
    std::vector<uint8_t> out = {1, 2, 3};
    // Cut at every length up to 30 bytes: never a success, never a crash.
    for (size_t cut = 0; cut <= 30; ++cut) {
        const std::vector<uint8_t> part(member.begin(), member.begin() + cut);
        const int code = decompress_gzip(part.data(), part.size(), out);
        EXPECT_NE(code, 0) << cut;
        // Below 18 bytes there is no room for header and trailer, so the code is certain. From 18
        // on the failure may come from elsewhere, and only success is ruled out.
        if (cut < 18) {
            EXPECT_EQ(code, GZIP_CORRUPT) << cut;
        }
        EXPECT_TRUE(out.empty()) << cut;
    }
    // Cut anywhere later, the trailer is missing or wrong.
    for (size_t cut : {member.size() / 2, member.size() - 9, member.size() - 1}) {
        const std::vector<uint8_t> part(member.begin(), member.begin() + cut);
        EXPECT_NE(decompress_gzip(part.data(), part.size(), out), 0) << cut;
        EXPECT_TRUE(out.empty()) << cut;
    }
    // A deflate stream that stops short is zlib's data error.
    {
        const std::vector<uint8_t> part(member.begin(), member.begin() + member.size() / 2);
        // zlib's codes are negative and are subtracted from the base, so its data error, -3,
        // becomes GZIP_ZLIB_ERROR + 3.
        EXPECT_EQ(decompress_gzip(part.data(), part.size(), out), GZIP_ZLIB_ERROR - (-3));
    }

    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        int code;
    };
    // In the trailer the CRC fills the bytes from size - 8 to size - 5 and the length the last
    // four. So size - 6 hits the CRC, and size - 1 hits the length, which the reader does not
    // compare.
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
        // Removes every zero byte after the header; otherwise a zero in the deflate data or
        // trailer would end the name by chance.
        if (c.at == 3 && c.value == 8) std::fill(bad.begin() + 10, bad.end(), 'n');
        // Gives the extra field a length of 0xFFFF, or 65535 bytes, far more than the member made
        // from 5000 bytes holds.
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
    EXPECT_EQ(code, GZIP_TOO_LARGE);
    EXPECT_EQ(gzip_error_text(code), "output larger than the limit");
    EXPECT_TRUE(out.empty());
    // The limit is inclusive: 1048576 bytes fit a limit of 1048576, and a limit of 1048575 is
    // refused.
    EXPECT_EQ(decompress_gzip(member.data(), member.size(), out, input.size()), 0);
    EXPECT_EQ(out.size(), input.size());
    EXPECT_EQ(decompress_gzip(member.data(), member.size(), out, input.size() - 1), GZIP_TOO_LARGE);
    // Zero is a real limit of no bytes, not a way to ask for unlimited output.
    EXPECT_EQ(decompress_gzip(member.data(), member.size(), out, 0), GZIP_TOO_LARGE);
    // An empty member fits any limit.
    const std::vector<uint8_t> empty = gzip_member({});
    EXPECT_EQ(decompress_gzip(empty.data(), empty.size(), out, 0), 0);
}

TEST(Gzip, ErrorTexts) {
    EXPECT_EQ(gzip_error_text(GZIP_BAD_PARAMETER), "bad function parameter");
    EXPECT_EQ(gzip_error_text(GZIP_CORRUPT), ".gz corrupt/too short");
    EXPECT_EQ(gzip_error_text(GZIP_UNSUPPORTED), "unsupport compression or flags");
    EXPECT_EQ(gzip_error_text(GZIP_TOO_LARGE), "output larger than the limit");
    // zlib's own texts for its failures.
    EXPECT_EQ(gzip_error_text(GZIP_ZLIB_ERROR + 3), "data error");
    EXPECT_EQ(gzip_error_text(GZIP_ZLIB_ERROR + 4), "insufficient memory");
    // The bare base would stand for zlib's code 0, which is no failure, so the general text comes
    // back.
    EXPECT_EQ(gzip_error_text(GZIP_ZLIB_ERROR), "unknown error");
}
