// Tags: the signed-reference convention, the fixed references, the one-time
// bitset above MAX_TAG and the 4444 value.
#include <gtest/gtest.h>

#include <climits>

#include "foundation/array.h"
#include "game/game_udts.h"
#include "game/moresubs.h"
#include "gamedata/general.h"
#include "gamedata/mapseams.h"
#include "support/log_sandbox.h"

namespace {

// Checks how a signed tag reference is read by ISTAG and written by SETTAG. The magnitude picks
// the bit: below the limit it lies in TAG, from the limit up in ONETIME with the limit subtracted,
// and a negative reference reads the opposite. References that name no usable bit give the
// caller's default when read and change nothing when written. SetUp clears both bitsets and GEN,
// so each test starts with the limit at 1000.
class Tags : public ::testing::Test {
  protected:
    void SetUp() override {
        TAG.fill(0);
        ONETIME.fill(0);
        GEN.fill(0);
    }
    void TearDown() override {
        TAG.fill(0);
        ONETIME.fill(0);
        GEN.fill(0);
    }
    // Reads the stored bit directly, so writes are checked without relying on ISTAG.
    static int bit(const std::array<int32_t, TAG_WORDS>& set, int n) { return READBIT(set, 0, n); }
    qeltest::LogSandbox log_;
};

TEST_F(Tags, ReadsThroughTheLimitIntoTheOneTimeBits) {
    SETBIT(TAG, 0, 999, 1);
    SETBIT(ONETIME, 0, 2, 1);
    struct Case {
        int32_t tag, deflt, want;
    };
    // Only tag 999 and one-time bit 2 are set. Where a bit decides, the default is the opposite of
    // the answer, so a wrong fallback shows: 1002 - 1000 = 2 is set and gives YES, -1002 gives NO.
    const Case cases[] = {
        {999, NO, YES},    {-999, YES, NO},  {1000, YES, YES}, {1000, NO, NO},  // one-time 0
        {1001, YES, NO},   {-1001, NO, YES},                                   // one-time 1
        {1002, NO, YES},   {-1002, YES, NO},                                   // one-time 2
        {0, YES, YES},     {0, NO, NO},      {1, YES, NO},     {-1, NO, YES},
        {-5, NO, YES},     {5, YES, NO},     {17015, YES, NO}, {17016, YES, YES},  // one-time 16015, then past it
        {INT_MIN, YES, YES}, {INT_MIN, NO, NO}, {INT_MAX, YES, YES},
    };
    for (const Case& c : cases) EXPECT_EQ(ISTAG(c.tag, c.deflt), c.want) << c.tag << " default " << c.deflt;
}

TEST_F(Tags, PreferenceBit32RaisesTheLimit) {
    SETPREFBIT(32, YES);
    SETBIT(TAG, 0, 1000, 1);
    EXPECT_EQ(ISTAG(1000, NO), YES);
    // The limit is now 16000, so 15999 is an ordinary clear tag and 16002 - 16000 is one-time bit
    // 2.
    EXPECT_EQ(ISTAG(15999, YES), NO);
    EXPECT_EQ(ISTAG(16000, YES), YES);  // one-time 0: the default
    EXPECT_EQ(ISTAG(16000, NO), NO);
    SETTAG(16002, YES);
    EXPECT_EQ(bit(ONETIME, 2), 1);
}

TEST_F(Tags, SetTagTakesTheSignOnlyFrom4444) {
    SETTAG(-5, YES);
    EXPECT_EQ(bit(TAG, 5), 1);
    // 4444 takes the value from the sign, so -5 clears the bit that a plain YES has just set
    // through the same reference.
    SETTAG(-5, 4444);
    EXPECT_EQ(bit(TAG, 5), 0);
    SETTAG(5, 4444);
    EXPECT_EQ(bit(TAG, 5), 1);
    SETTAG(5, NO);
    EXPECT_EQ(bit(TAG, 5), 0);
    SETTAG(5, 7);  // any non-zero value sets
    EXPECT_EQ(bit(TAG, 5), 1);
    SETTAG(-1002, YES);
    EXPECT_EQ(bit(ONETIME, 2), 1);
    SETTAG(-1002, 4444);
    EXPECT_EQ(bit(ONETIME, 2), 0);
}

TEST_F(Tags, FixedAndOutOfRangeReferencesWriteNothing) {
    const auto tags = TAG;
    const auto onetime = ONETIME;
    for (int32_t t : {0, 1, -1}) {
        for (int32_t v : {YES, NO, 4444}) SETTAG(t, v);
    }
    SETTAG(1000, YES);   // one-time 0
    SETTAG(-1001, YES);  // one-time 1
    SETTAG(INT_MIN, YES);
    SETTAG(INT_MIN, 4444);
    SETTAG(INT_MAX, YES);
    SETTAG(TAG, 16016, YES);
    SETTAG(ONETIME, INT_MIN, YES);
    EXPECT_EQ(TAG, tags);
    EXPECT_EQ(ONETIME, onetime);
    EXPECT_EQ(ISTAG(1, YES), NO);
    EXPECT_EQ(ISTAG(-1, NO), YES);
    // The bit number is the magnitude of INT_MIN, one more than an int32_t can hold. The upper
    // bound of 1000 means 1001 words, which at 16 bits each gives bits 0 to 16015.
    EXPECT_NE(log_.log().find("setbit overflow: ub 1000, wordnum 0, bitnum 2147483648"), std::string::npos)
        << log_.log();
}

TEST_F(Tags, BitsetFormsUseTheNumberDirectly) {
    // No limit is subtracted in this form: 5 is bit 5 of the set passed in.
    SETTAG(ONETIME, 5, YES);
    EXPECT_EQ(bit(ONETIME, 5), 1);
    EXPECT_EQ(bit(TAG, 5), 0);
    EXPECT_EQ(ISTAG(ONETIME, 5, NO), YES);
    EXPECT_EQ(ISTAG(ONETIME, -5, YES), NO);
    EXPECT_EQ(ISTAG(ONETIME, 16015, YES), NO);
    EXPECT_EQ(ISTAG(ONETIME, 16016, YES), YES);
}

TEST_F(Tags, TileAnimationConditionsReadTheseTags) {
    install_tag_hooks();
    SETTAG(7, YES);
    EXPECT_TRUE(MAP_ISTAG(7, false));
    EXPECT_FALSE(MAP_ISTAG(-7, true));
    EXPECT_FALSE(MAP_ISTAG(8, true));
    // Removed so that later tests don't read tags through this hook.
    mapdata_hooks.istag = nullptr;
}

}  // namespace
