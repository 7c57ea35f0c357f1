// Text embed codes: what the scanner finds, what reaches the built-in seam
// and the callback, and what stays as written.
#include "ui/embedcodes.h"
#include "support/scoped_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The lambdas installed as hooks capture nothing, so they record into a static list. It outlives
// each test, hence the clearing in SetUp, while saved_ puts the hooks back afterwards.
class EmbedCodes : public ::testing::Test {
  protected:
    void SetUp() override { seen.clear(); }
    static inline std::vector<std::string> seen;

  private:
    qeltest::ScopedHooks<EmbedCodeHooks> saved_{embedcode_hooks};
};

TEST_F(EmbedCodes, OneLetterCodesGoToTheBuiltInSeam) {
    embedcode_hooks.builtin = [](char letter, int32_t arg, int32_t slot, std::string& insert) {
        seen.push_back(std::string(1, letter) + std::to_string(arg) + "@" + std::to_string(slot));
        if (letter == 'H') insert = "Hero" + std::to_string(arg);
    };
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"${H3} waits", "Hero3 waits"},
        {"${H 7}", "Hero7"},         // leading blanks allowed
        {"${H00}${H0}", "Hero0Hero0"},  // 0 written with "0"s alone
        {"${H-1} ${Hx} ${H}", "${H-1} ${Hx} ${H}"},
        {"${V12}", "${V12}"},  // the seam left it
        {"a ${H1", "a ${H1"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EMBED_TEXT_CODES(c.text, -1), c.want) << c.text;
    // Five calls for nine codes: a negative number, a letter, no number at all and a missing
    // closing brace keep a code from the seam. V12 does reach it, but the lambda sets insert for H
    // alone, so that code stays as written.
    EXPECT_EQ(seen, (std::vector<std::string>{"H3@-1", "H7@-1", "H0@-1", "H0@-1", "V12@-1"}));
    seen.clear();
    EXPECT_EQ(EMBED_TEXT_CODES("${H2}", 4), "Hero2");
    EXPECT_EQ(seen, std::vector<std::string>{"H2@4"});
}

TEST_F(EmbedCodes, TheCallbackSeesEveryCodeAndItsReplacementSoFar) {
    embedcode_hooks.builtin = [](char, int32_t arg, int32_t, std::string& insert) {
        insert = "#" + std::to_string(arg);
    };
    int count = 0;
    const EmbedCodeCallback cb = [](const std::string& code, std::string& insert, void* a0, void* a1,
                                    void* a2) {
        // On entry insert holds what would be written if the callback did nothing: the seam's text
        // for X5, or the code itself with its braces, which is how LABEL survives untouched.
        seen.push_back(code + "=" + insert);
        ++*static_cast<int*>(a0);
        EXPECT_EQ(a1, nullptr);
        EXPECT_EQ(a2, reinterpret_cast<void*>(7));
        if (code == "NUM") insert = "${NUM}${NUM}";  // never scanned again
        if (code == "ITEM") insert = "";
    };
    EXPECT_EQ(EMBED_TEXT_CODES("${NUM} of ${ITEM}, ${X5}; ${LABEL}", -1, cb, &count, nullptr,
                               reinterpret_cast<void*>(7)),
              "${NUM}${NUM} of , #5; ${LABEL}");
    // NUM, ITEM, X5 and LABEL make four calls. The two NUM codes that the callback inserts would
    // raise the count to six if the output were scanned again.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"NUM=${NUM}", "ITEM=${ITEM}", "X5=#5",
                                              "LABEL=${LABEL}"}));
}

TEST_F(EmbedCodes, WithoutTheSeamCodesStayAsWritten) {
    EXPECT_EQ(EMBED_TEXT_CODES("${H1} and ${NUM}", -1), "${H1} and ${NUM}");
}

}  // namespace
