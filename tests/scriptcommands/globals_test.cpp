// Tags, globals, general data, clocks and timers commands.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "foundation/numbers.h"
#include "game/game.h"
#include "gamedata/levels.h"
#include "scriptcommands/scriptcommands_world.h"
#include "support/test_backend.h"
#include "scriptcommands/world_testing.h"

namespace cmdtest {
namespace {

// Runs the commands for tags, globals, general data, clocks and timers by number, and compares
// their results with the arrays and variables they work on. Many tests set TAG, GLOBAL, GEN,
// TIMERS or GAM directly to reach a state, then run a command and look at the same storage. Timer
// settings build up within a test, so a later step relies on the count, speed or string left by an
// earlier one. The time tests replace the clock source, which gives them fixed values to expect.
constexpr int32_t CHECKTAG = 12, SETTAG_ = 13, DAYS = 92, HOURS = 93, MINUTES = 94, SEEDRANDOM = 108,
                  READGLOBAL = 114, WRITEGLOBAL = 115, READGENERAL = 147, WRITEGENERAL = 148, SETTIMER = 260,
                  STOPTIMER = 261, READTIMER = 262, MILLISECONDS = 273, RESIZETIMERS = 470, CHECKONETIME = 540,
                  SETONETIME = 541, MICROSECONDS = 542, RBCOUNTDOWN = 621, SETRBCOUNTDOWN = 622;

class GlobalsCommands : public WorldTest {};

// Tags are packed 16 to a word although the words have 32 bits. Tag 39, for example, is bit 7 of
// word 2. The number must not be negative.
bool bit_set(const std::array<int32_t, TAG_WORDS>& bits, int32_t n) {
    return (bits[n / 16] >> (n % 16)) & 1;
}

TEST_F(GlobalsCommands, SettagWritesOnlyTagsAboveOneAndOneTimeTagsPastTheEnd) {
    struct Case {
        int32_t tag;
        int32_t tag_bit, onetime_bit;  // the bit expected set, -1 none
        std::string report;
    };
    const int32_t max = MAX_TAG();
    // Past the last tag, the one-time tag is the number less max and less one. So max + 3 sets
    // one-time tag 2, while max + 1 would be one-time tag 0, which isn't valid: it is reported
    // like the other but sets nothing.
    const Case cases[] = {
        {1, -1, -1, ""},
        {-5, -1, -1, ""},
        {0, -1, -1, ""},
        {5, 5, -1, ""},
        {max, max, -1, ""},
        {max + 1, -1, -1, "[1] Setting onetime tags with the settag command is deprecated"},
        {max + 3, -1, 2, "[1] Setting onetime tags with the settag command is deprecated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        TAG.fill(0);
        ONETIME.fill(0);
        reports_.clear();
        EXPECT_EQ(call(SETTAG_, {c.tag, 1}), 0);
        // Looks at the whole range in both arrays, so a bit set in the wrong place or in the wrong
        // array is found too.
        for (int32_t n = 0; n <= 16000; n++) {
            ASSERT_EQ(bit_set(TAG, n), n == c.tag_bit) << "tag " << n;
            ASSERT_EQ(bit_set(ONETIME, n), n == c.onetime_bit) << "one-time tag " << n;
        }
        EXPECT_EQ(reports_.empty() ? std::string() : only_report(), c.report);
    }
}

TEST_F(GlobalsCommands, CheckingTagsReadsTheOppositeOfANegativeTag) {
    EXPECT_EQ(call(CHECKTAG, {5}), 0);
    EXPECT_EQ(call(CHECKTAG, {-5}), 1);
    call(SETTAG_, {5, 1});
    EXPECT_EQ(call(CHECKTAG, {5}), 1);
    EXPECT_EQ(call(CHECKTAG, {-5}), 0);
    call(SETTAG_, {5, 0});
    EXPECT_EQ(call(CHECKTAG, {5}), 0);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(GlobalsCommands, OneTimeTagsAreCheckedAgainstTheirRange) {
    EXPECT_EQ(call(SETONETIME, {7, 1}), 0);
    EXPECT_TRUE(bit_set(ONETIME, 7));
    EXPECT_EQ(call(CHECKONETIME, {7}), 1);
    EXPECT_EQ(call(CHECKONETIME, {8}), 0);
    EXPECT_TRUE(reports_.empty()) << all_reports();
    const struct {
        int32_t id, tag;
        std::string report;
    } bad[] = {
        {CHECKONETIME, 0, "[4] checkonetimetag: invalid onetime use tag 0"},
        {CHECKONETIME, 16000, "[4] checkonetimetag: invalid onetime use tag 16000"},
        {SETONETIME, -7, "[4] setonetimetag: invalid onetime use tag -7"},
    };
    for (const auto& c : bad) {
        reports_.clear();
        // A copy of the whole array, to show that a refused number changes no bit.
        const auto before = ONETIME;
        EXPECT_EQ(call(c.id, {c.tag, 1}), 0);
        EXPECT_EQ(only_report(), c.report);
        EXPECT_EQ(ONETIME, before);
    }
}

TEST_F(GlobalsCommands, GlobalsAndGeneralDataOutsideTheirRanges) {
    GLOBAL[50000] = 0;
    EXPECT_EQ(call(WRITEGLOBAL, {50000, 9}), 0);
    EXPECT_EQ(call(READGLOBAL, {50000}), 9);
    GEN[499] = 0;
    call(WRITEGENERAL, {499, 7});
    EXPECT_EQ(GEN[499], 7);
    EXPECT_EQ(call(READGENERAL, {499}), 7);
    EXPECT_TRUE(reports_.empty()) << all_reports();
    // The last valid indexes are 50000 for globals and 499 for general data. Beyond them globals
    // report at level 5, while general data reads 0 or ignores the write without a report.
    const struct {
        int32_t id;
        std::vector<int32_t> args;
        int32_t result;
        std::string report;
    } cases[] = {
        {READGLOBAL, {50001}, 0, "[5] readglobal: Cannot read global 50001. Out of range"},
        {READGLOBAL, {-1}, 0, "[5] readglobal: Cannot read global -1. Out of range"},
        {WRITEGLOBAL, {-1, 3}, 0, "[5] writeglobal: Cannot write global -1. Out of range"},
        {WRITEGLOBAL, {50001, 3}, 0, "[5] writeglobal: Cannot write global 50001. Out of range"},
        {READGENERAL, {500}, 0, ""},
        {READGENERAL, {-1}, 0, ""},
        {WRITEGENERAL, {500, 3}, 0, ""},
        {WRITEGENERAL, {-1, 3}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report + " " + std::to_string(c.args[0]));
        reports_.clear();
        const auto gen = GEN;
        GLOBAL[RESULT] = 0;
        EXPECT_EQ(call(c.id, c.args), c.result);
        EXPECT_EQ(reports_.empty() ? std::string() : only_report(), c.report);
        EXPECT_EQ(GEN, gen);
    }
}

TEST_F(GlobalsCommands, SettimerFollowsItsStepsInOrder) {
    // A fresh timer gets the default speed.
    call(SETTIMER, {0, 10, -1, -1, -1, -1});
    // SETTIMER takes timer, count, speed, trigger, string and flags, with -1 to leave a setting
    // alone. A timer whose speed is 0 gets 18 instead.
    EXPECT_EQ(TIMERS[0].COUNT, 10);
    EXPECT_EQ(TIMERS[0].SPEED, 18);
    EXPECT_EQ(TIMERS[0].TICKS, 0);
    // A finished timer set again runs at the speed it had.
    TIMERS[0].SPEED = -19;
    TIMERS[0].TICKS = 4;
    // A finished timer holds its speed negated and less one, so -19 stands for 18 and setting the
    // timer brings that back. The count of -1 leaves the 10 from before.
    call(SETTIMER, {0, -1, -1, -1, -1, -1});
    EXPECT_EQ(TIMERS[0].SPEED, 18);
    EXPECT_EQ(TIMERS[0].TICKS, 4);
    EXPECT_EQ(TIMERS[0].COUNT, 10);
    // Speeds below -1 change nothing; trigger, string and flags are stored.
    call(SETTIMER, {1, 3, -5, 40, 2, 6});
    // The default speed applies for -1 only, so -5 leaves this unused timer at 0. The string is
    // kept as its ID plus one, 2 as 3, and its text is written at once from the count.
    EXPECT_EQ(TIMERS[1].SPEED, 0);
    EXPECT_EQ(TIMERS[1].TRIGGER, 40);
    EXPECT_EQ(TIMERS[1].ST, 3);
    EXPECT_EQ(TIMERS[1].FLAGS, 6);
    EXPECT_EQ(PLOTSTR[2].S, " 0: 03");
    EXPECT_TRUE(reports_.empty()) << all_reports();
    // A bad string is reported and the string attached stays, rewritten.
    TIMERS[1].COUNT = 10;
    PLOTSTR[2].S = "old";
    call(SETTIMER, {1, -1, -1, -1, 100, -1});
    EXPECT_EQ(only_report(), "[4] settimer: invalid string ID 100");
    // The bad ID doesn't stop the command: string 2 stays attached and its text is replaced with
    // the current count of 10.
    EXPECT_EQ(TIMERS[1].ST, 3);
    EXPECT_EQ(PLOTSTR[2].S, " 0: 10");
}

TEST_F(GlobalsCommands, TimerIdsAreCheckedAgainstTheTablesSize) {
    const struct {
        int32_t id;
        std::vector<int32_t> args;
        std::string report;
    } cases[] = {
        {READTIMER, {16}, "[4] readtimer: invalid timer ID 16"},
        {READTIMER, {-1}, "[4] readtimer: invalid timer ID -1"},
        {STOPTIMER, {16}, "[4] stoptimer: invalid timer ID 16"},
        {SETTIMER, {16, 1, 1, 1, 1, 1}, "[4] settimer: invalid timer ID 16"},
        {RESIZETIMERS, {-1}, "[5] resizetimers: invalid number of timers -1"},
        {RESIZETIMERS, {100001}, "[5] resizetimers: invalid number of timers 100001"},
    };
    for (const auto& c : cases) {
        reports_.clear();
        EXPECT_EQ(call(c.id, c.args), 0);
        EXPECT_EQ(only_report(), c.report);
        // Refused sizes must leave the table at its 16 timers, as the IDs in the later rows rely
        // on it.
        EXPECT_EQ(TIMERS.size(), 16u);
    }
    TIMERS[15].COUNT = 4;
    TIMERS[15].SPEED = 2;
    EXPECT_EQ(call(READTIMER, {15}), 4);
    call(STOPTIMER, {15});
    EXPECT_EQ(TIMERS[15].SPEED, 0);
}

TEST_F(GlobalsCommands, ResizingTimersKeepsTheOldOnesAndZeroLeavesOneBlank) {
    TIMERS[0].COUNT = 5;
    TIMERS[0].SPEED = 3;
    // A size of 0 still leaves one timer, and that one is cleared, unlike the timers kept when the
    // table grows.
    call(RESIZETIMERS, {0});
    ASSERT_EQ(TIMERS.size(), 1u);
    EXPECT_EQ(TIMERS[0].COUNT, 0);
    EXPECT_EQ(TIMERS[0].SPEED, 0);
    TIMERS[0].COUNT = 7;
    call(RESIZETIMERS, {3});
    ASSERT_EQ(TIMERS.size(), 3u);
    EXPECT_EQ(TIMERS[0].COUNT, 7);
    EXPECT_EQ(TIMERS[2].COUNT, 0);
    EXPECT_EQ(TIMERS[2].SPEED, 0);
    // A timer past the first sixteen counts each tick, and a table cut back
    // to one is walked to its end only.
    call(RESIZETIMERS, {20});
    ASSERT_EQ(TIMERS.size(), 20u);
    call(SETTIMER, {19, 5, 1, -1, -1, -1});
    DOTIMER(TIMER_NORMAL);
    DOTIMER(TIMER_NORMAL);
    // At speed 1 the timer counts down once in each tick, so two ticks take it from 5 to 3.
    EXPECT_EQ(TIMERS[19].COUNT, 3);
    call(RESIZETIMERS, {0});
    DOTIMER(TIMER_NORMAL);
    EXPECT_EQ(TIMERS.size(), 1u);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

// A fixed local time whose fields all differ, so that commands giving back the wrong field are
// noticed. With tm_isdst at -1, mktime itself works out whether daylight saving applies.
std::time_t march_seventh() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 4;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST_F(GlobalsCommands, TheSystemClockAndDateComeFieldByField) {
    datestr_clock = march_seventh;
    // In order: hour, minute, second, day, month and year. The month counts from 1 although tm_mon
    // counts from 0, so 2 above becomes 3.
    const std::pair<int32_t, int32_t> cases[] = {{200, 9}, {201, 5}, {202, 4}, {226, 7}, {227, 3}, {228, 2026}};
    for (const auto& [id, value] : cases) EXPECT_EQ(call(id), value) << id;
}

TEST_F(GlobalsCommands, TheMillisecondAndMicrosecondClocksWrap) {
    qeltest::FakeClock clock(1000.0);
    GAM.TIMER_OFFSET = 999.5;
    EXPECT_EQ(call(MILLISECONDS), 500);
    // Puts the millisecond reading at 2147483648, one more than INT32_MAX, which wraps to
    // INT32_MIN.
    GAM.TIMER_OFFSET = 1000.0 - 2147483.648;
    EXPECT_EQ(call(MILLISECONDS), INT32_MIN);
    // The offset plays no part here: 1000 seconds are 1000000000 microseconds. With the offset
    // taken off, the reading would wrap to 0.
    EXPECT_EQ(call(MICROSECONDS), 1000000000);
    // Readings wrap modulo 2 to the 32nd instead of stopping at the ends of the range. Halves
    // round away from zero, 0.5 to 1 and -1.5 to -2. In the last row 1e13 less 2328 times
    // 4294967296 leaves 1316134912.
    const struct {
        double seconds, scale;
        int32_t wrapped;
    } cases[] = {
        {2.147483647, 1e9, INT32_MAX},  {2.147483648, 1e9, INT32_MIN}, {4.294967296, 1e9, 0},
        {-2.147483649, 1e9, INT32_MAX}, {0.0004, 1000.0, 0},           {0.0005, 1000.0, 1},
        {-0.0015, 1000.0, -2},          {1e7, 1e6, 1316134912},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WRAP_CLOCK_READING(c.seconds, c.scale), c.wrapped) << c.seconds << " x " << c.scale;
}

TEST_F(GlobalsCommands, PlayTimeAndTheRandomBattleCountdown) {
    GEN[51] = 3;
    GEN[52] = 23;
    GEN[53] = 59;
    EXPECT_EQ(call(DAYS), 3);
    EXPECT_EQ(call(HOURS), 23);
    EXPECT_EQ(call(MINUTES), 59);
    call(SETRBCOUNTDOWN, {-3});
    EXPECT_EQ(GAM.RANDOM_BATTLE_COUNTDOWN, 0);
    call(SETRBCOUNTDOWN, {12});
    EXPECT_EQ(call(RBCOUNTDOWN), 12);
}

TEST_F(GlobalsCommands, SeedrandomRepeatsTheSequenceOfASeed) {
    call(SEEDRANDOM, {77});
    // The first initializer is complete before the second starts, so a is surely the first number
    // drawn and b the second.
    const int32_t a = RANDINT(1000000), b = RANDINT(1000000);
    call(SEEDRANDOM, {77});
    EXPECT_EQ(RANDINT(1000000), a);
    EXPECT_EQ(RANDINT(1000000), b);
}

}  // namespace
}  // namespace cmdtest
