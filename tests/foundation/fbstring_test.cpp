/*
 * Checks the string helpers: printf-style formatting, copying from C text, handing a string over,
 * releasing its memory and turning errno into text. The results are compared as values, sizes and
 * capacity. The handover checks rely on the source being left empty, so a later release of it
 * finds nothing to free.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "foundation/fbstring.h"

TEST(FbString, StrprintfGivesTheWholeFormattedText) {
    EXPECT_EQ(strprintf("%4.1f  ", 3.0), " 3.0  ");
    EXPECT_EQ(strprintf("no conversions"), "no conversions");
    EXPECT_EQ(strprintf("%s", ""), "");
    EXPECT_EQ(strprintf("%d|%s|%c", -7, "ab", 'z'), "-7|ab|z");
    // Never cut, however long: 10000 characters come back whole.
    const std::string big = strprintf("%s%05d", std::string(9995, 'q').c_str(), 42);
    // 9995 fill characters plus the five digits of %05d make 10000, so cutting at 9990 leaves five
    // q and 00042.
    EXPECT_EQ(big.size(), 10000u);
    EXPECT_EQ(big.substr(9990), "qqqqq00042");
    EXPECT_EQ(std::strlen(big.c_str()), 10000u);
}

TEST(FbString, InitAndSetCopyUpToTheTerminator) {
    std::string s;
    init_fbstring(s, "abc\0def");
    EXPECT_EQ(s, "abc");
    set_fbstring(s, "xyz");
    EXPECT_EQ(s, "xyz");
    set_fbstring(s, nullptr);
    EXPECT_EQ(s, "");

    const std::string owned(100, 'o');
    std::string copy;
    init_fbstring_copy(copy, owned);
    EXPECT_EQ(copy, owned);
    EXPECT_EQ(owned.size(), 100u);  // an owned source stays as it was

    std::string handed(100, 'h');
    init_fbstring_copy(copy, std::move(handed));
    EXPECT_EQ(copy, std::string(100, 'h'));
    EXPECT_EQ(handed, "");  // a handed-over source is consumed
}

TEST(FbString, ReturnAndDeleteLeaveNothingBehind) {
    std::string mine(1000, 'm');
    std::string result = return_fbstring(mine);
    EXPECT_EQ(result.size(), 1000u);
    EXPECT_EQ(mine, "");
    delete_fbstring(mine);  // nothing left to free twice
    EXPECT_EQ(mine, "");

    delete_fbstring(result);
    EXPECT_EQ(result, "");
    // Compared with a fresh string's capacity, which need not be zero. Merely clearing the text
    // would normally keep room for 1000 characters.
    EXPECT_EQ(result.capacity(), std::string().capacity());  // its bytes were freed
    delete_fbstring(strprintf("%0500d", 1));                 // a handed-over result released whole

    EXPECT_EQ(empty_fbstring(), "");
    EXPECT_EQ(&empty_fbstring(), &empty_fbstring());
}

TEST(FbString, SystemErrorTextFollowsErrno) {
    errno = ENOENT;
    EXPECT_STREQ(get_sys_err_string(), std::strerror(ENOENT));
    errno = EACCES;
    EXPECT_STREQ(get_sys_err_string(), std::strerror(EACCES));
}
