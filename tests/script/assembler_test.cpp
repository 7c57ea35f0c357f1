// The test-side script assembler against the byte layout: a script written by
// an independent Python script from the layout must be byte-identical (cmp),
// and the header fields land where the layout puts them for every length.
#include <gtest/gtest.h>

#include "script_testing.h"
#include "support/child_process.h"

namespace scripttest {
namespace {

const ScriptNode kReturnTwoPlusThree = do_({return_(add(num(2), num(3)))});

TEST(ScriptAssembler, ReturnTwoPlusThreeMatchesTheLayoutByteForByte) {
    TempDir dir;
    const std::string py32 = dir.file("py32.zvz"), py16 = dir.file("py16.zvz");
    ASSERT_EQ(run_tool({"python3", QEL_TEST_SOURCE_DIR "/script/make_return_script.py", py32, py16}), 0)
        << "python3 is needed to write the reference script";

    ScriptFile f = script_file(kReturnTwoPlusThree);
    EXPECT_EQ(f.words, (std::vector<int32_t>{2, 0, 1, 4, 2, 3, 1, 8, 5, 6, 2, 13, 16, 1, 2, 0, 1, 3, 0}));
    write_file(dir.file("ours32.zvz"), f.bytes());
    f.scrformat = 0;
    write_file(dir.file("ours16.zvz"), f.bytes());
    EXPECT_EQ(read_file(py32).size(), 94u);
    EXPECT_EQ(read_file(py16).size(), 56u);
    EXPECT_EQ(run_tool({"cmp", py32, dir.file("ours32.zvz")}), 0) << "cmp is needed (coreutils)";
    EXPECT_EQ(run_tool({"cmp", py16, dir.file("ours16.zvz")}), 0);

    // Both widths load and run to 5.
    ScriptSandbox sb;
    sb.put_bytes(1, read_file(py32));
    sb.put_bytes(2, read_file(py16));
    EXPECT_EQ(sb.run(1), 5);
    EXPECT_EQ(sb.run(2), 5);
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();
}

TEST(ScriptAssembler, HeaderFieldsStopWhereTheHeaderLengthEnds) {
    struct Case {
        int32_t headerlen;
        std::vector<uint8_t> header;
    };
    // VARS 3, ARGS 2, SCRFORMAT 1, STRTABLE 0x01020304, PARENT 5, NESTDEPTH 1, NONLOCALS 7.
    const Case cases[] = {
        {4, {4, 0, 3, 0}},
        {6, {6, 0, 3, 0, 2, 0}},
        {8, {8, 0, 3, 0, 2, 0, 1, 0}},
        {10, {10, 0, 3, 0, 2, 0, 1, 0, 4, 3}},
        {11, {11, 0, 3, 0, 2, 0, 1, 0, 4, 3, 0}},
        {12, {12, 0, 3, 0, 2, 0, 1, 0, 4, 3, 2, 1}},
        {18, {18, 0, 3, 0, 2, 0, 1, 0, 4, 3, 2, 1, 5, 0, 1, 0, 7, 0}},
        {20, {20, 0, 3, 0, 2, 0, 1, 0, 4, 3, 2, 1, 5, 0, 1, 0, 7, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ScriptFile f;
        f.headerlen = c.headerlen;
        f.vars = 3;
        f.args = 2;
        f.scrformat = 1;
        f.strtable = 0x01020304;
        f.parent = 5;
        f.nestdepth = 1;
        f.nonlocals = 7;
        f.words = {2, 0, 0};
        // The words 2 0 0, in 16 bits when the header cannot hold SCRFORMAT.
        std::vector<uint8_t> want = c.header;
        for (int32_t w : {2, 0, 0}) {
            want.push_back(static_cast<uint8_t>(w));
            for (int32_t k = 1; k < (c.headerlen < 8 ? 2 : 4); k++) want.push_back(0);
        }
        EXPECT_EQ(f.bytes(), want) << "header length " << c.headerlen;
    }
}

TEST(ScriptAssembler, StringTableFollowsTheWordsAndTrailingBytesEndTheFile) {
    ScriptFile f = script_file(do_());
    f.strings = {"Hello", "", "abcd"};
    f.trailing = {0xEE, 0xFF};
    // "Hello": length 5, then "Hell" "o"; "": length 0; "abcd": length 4, "abcd".
    EXPECT_EQ(string_table_words(f.strings),
              (std::vector<int32_t>{5, 0x6C6C6548, 0x6F, 0, 4, 0x64636261}));
    EXPECT_EQ(string_offset(f.strings, 1), 3);
    EXPECT_EQ(string_offset(f.strings, 2), 4);
    const std::vector<uint8_t> b = f.bytes();
    ASSERT_EQ(b.size(), 18u + 3 * 4 + 6 * 4 + 2);
    // STRTABLE is the table's byte offset: after the header and three words.
    EXPECT_EQ(b[8], 30);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 30, b.begin() + 38),
              (std::vector<uint8_t>{5, 0, 0, 0, 'H', 'e', 'l', 'l'}));
    EXPECT_EQ(b[b.size() - 2], 0xEE);
    EXPECT_EQ(b.back(), 0xFF);
}

}  // namespace
}  // namespace scripttest
