// Script timers and play time.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <filesystem>
#include <set>
#include <string>

#include "foundation/array.h"
#include "foundation/folders.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/moresubs.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "script/scripting.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"

namespace {

// Script timers live in global tables, so the fixture clears TIMERS, PLOTSTR, GEN, the quit flag
// and the log tick both before and after a test. The tests then fill timer slots by hand, call
// DOTIMER once per simulated tick and read the results back from the same globals and from the
// script queue.
class Timers : public ::testing::Test {
  protected:
    void SetUp() override {
        SCRIPTING_INIT();
        reset();
    }
    void TearDown() override {
        reset();
        // reset() does not touch the script queue, so a script a timer has queued must be dropped
        // here, or a later test's queued() would count it.
        DEQUEUE_SCRIPTS();
    }
    static void reset() {
        for (PLOTTIMER& t : TIMERS) t = PLOTTIMER{};
        for (PLOTSTRING& s : PLOTSTR) s = PLOTSTRING{};
        GEN.fill(0);
        GAM.QUIT = NO;
        GAM.SCRIPT_LOG.TICK = 0;
    }
    static int32_t queued() { return array_length(MAINFIBREGROUP); }
    qeltest::LogSandbox log_;
};

// The count has to pass zero before the trigger runs: 3 drops to 2, 1, 0 and -1 at ticks 18, 36,
// 54 and 72, which is (3 + 1) * 18. The trigger is the id of the queued script, and its one
// argument is the timer's index.
TEST_F(Timers, SpeedEighteenCountThreeFiresOnTick72) {
    PLOTTIMER& t = TIMERS[2];
    t.COUNT = 3;
    t.SPEED = 18;
    t.TRIGGER = 40;
    // ST counts from 1, so 1 means PLOTSTR[0]; the next test's 5 means PLOTSTR[4].
    t.ST = 1;
    std::set<std::string> shown;
    for (int tick = 1; tick <= 71; tick++) {
        GAM.SCRIPT_LOG.TICK = tick;
        DOTIMER(TIMER_NORMAL);
        // The set keeps one copy of each distinct text, so 71 ticks boil down to the four values
        // displayed.
        shown.insert(PLOTSTR[0].S);
        ASSERT_EQ(queued(), 0) << "tick " << tick;
    }
    GAM.SCRIPT_LOG.TICK = 72;
    DOTIMER(TIMER_NORMAL);
    ASSERT_EQ(queued(), 1);
    const SCRIPTFIBRE& fibre = *MAINFIBREGROUP[0];
    EXPECT_EQ(fibre.ID, 40);
    EXPECT_EQ(fibre.SCRIPTTYPE, "timer");
    EXPECT_EQ(fibre.ARGC, 1);
    EXPECT_EQ(fibre.ARGS[0], 2);
    // A timer that has run out is marked by a negative speed, -SPEED - 1, so 18 becomes -19.
    EXPECT_EQ(t.SPEED, -19);
    EXPECT_EQ(t.FINISHED_TICK, 72);
    EXPECT_EQ(shown, (std::set<std::string>{" 0: 03", " 0: 02", " 0: 01", " 0: 00"}));
    EXPECT_EQ(PLOTSTR[0].S, " 0: 00");  // -1 is never shown
    DOTIMER(TIMER_NORMAL);
    EXPECT_EQ(queued(), 1);  // a timer that ran out counts no more
}

// Two ticks at speed 18 do not lower the count, so the text comes back although the number has not
// changed.
TEST_F(Timers, AClearedDisplayIsWrittenBackOnTheNextCountedTick) {
    TIMERS[0] = {.COUNT = 90, .SPEED = 18, .TRIGGER = -1, .ST = 5};
    DOTIMER(TIMER_NORMAL);
    EXPECT_EQ(PLOTSTR[4].S, " 1: 30");
    PLOTSTR[4].S.clear();
    DOTIMER(TIMER_NORMAL);
    EXPECT_EQ(PLOTSTR[4].S, " 1: 30");
}

// Flag 2 lets a timer count in battle and flag 4 in blocking menus; normal play counts with or
// without them.
TEST_F(Timers, FlagsChooseTheContextsATimerCountsIn) {
    struct Case {
        int32_t flags, context;
        bool counts;
    };
    const Case cases[] = {
        {0, TIMER_NORMAL, true},          {0, TIMER_BATTLE, false}, {0, TIMER_BLOCKINGMENUS, false},
        {2, TIMER_BATTLE, true},          {2, TIMER_BLOCKINGMENUS, false},
        {4, TIMER_BLOCKINGMENUS, true},   {4, TIMER_BATTLE, false}, {6, TIMER_BATTLE, true},
        {6, TIMER_BLOCKINGMENUS, true},   {4, TIMER_NORMAL, true},
    };
    for (const Case& c : cases) {
        // Assigning a whole new timer also puts TICKS back to zero, so each case sees only its own
        // tick.
        TIMERS[1] = {.COUNT = 5, .SPEED = 18, .TRIGGER = -1, .FLAGS = c.flags};
        DOTIMER(c.context);
        EXPECT_EQ(TIMERS[1].TICKS, c.counts ? 1 : 0) << "flags " << c.flags << " context " << c.context;
        SETBIT(GEN, genSuspendBits, 11, 1);  // suspended: nothing counts anywhere
        DOTIMER(c.context);
        EXPECT_EQ(TIMERS[1].TICKS, c.counts ? 1 : 0) << "suspended, flags " << c.flags;
        SETBIT(GEN, genSuspendBits, 11, 0);
    }
}

// Trigger -2 ends the game. Timers are handled in index order, so slot 3 runs out first, and slot
// 5, due on the same tick, keeps its speed and ticks.
TEST_F(Timers, TheFirstGameOverTimerEndsTheCountingOfTheTick) {
    TIMERS[3] = {.COUNT = 0, .SPEED = 1, .TRIGGER = -2};
    TIMERS[5] = {.COUNT = 0, .SPEED = 1, .TRIGGER = -2};
    TIMERS[5].TICKS = 0;
    DOTIMER(TIMER_NORMAL);
    EXPECT_EQ(GAM.QUIT, YES);
    EXPECT_EQ(TIMERS[3].SPEED, -2);
    EXPECT_EQ(TIMERS[5].SPEED, 1);
    EXPECT_EQ(TIMERS[5].TICKS, 0);
}

// With speed 2 the first call only counts a tick and the second takes the count below zero. The
// answer depends on flag 1 as well as on the timer having run out, so taking the flag away turns
// it back to false.
TEST_F(Timers, ABattleEndsWhileATimerWithFlagOneHasRunOut) {
    TIMERS[7] = {.COUNT = 0, .SPEED = 2, .TRIGGER = -1, .FLAGS = 1 | 2};
    EXPECT_FALSE(DOTIMERBATTLE());
    EXPECT_TRUE(DOTIMERBATTLE());
    EXPECT_TRUE(DOTIMERBATTLE());  // and goes on answering so
    TIMERS[7].FLAGS = 2;
    EXPECT_FALSE(DOTIMERBATTLE());
}

TEST_F(Timers, ArithmeticWrapsInsteadOfOverflowing) {
    TIMERS[0] = {.COUNT = INT32_MIN, .SPEED = 1, .TRIGGER = -1};
    DOTIMER(TIMER_NORMAL);
    EXPECT_EQ(TIMERS[0].COUNT, INT32_MAX);  // wrapped: still counting
    TIMERS[0] = {.COUNT = 0, .SPEED = INT32_MAX, .TRIGGER = -1};
    // One tick short of the speed, so a single call reaches it, takes the count from 0 to -1 and
    // marks the timer as run out.
    TIMERS[0].TICKS = INT32_MAX - 1;
    DOTIMER(TIMER_NORMAL);
    EXPECT_EQ(TIMERS[0].SPEED, INT32_MIN);  // -INT32_MAX - 1
}

// ---- Play time -------------------------------------------------------------------------------

double fake_now = 0;

// PLAYTIMER reads its time through the playtime_clock pointer, which the fixture swaps for
// fake_now. It remembers the last counted second between calls, so fake_now is not reset between
// tests, and the GEN words are cleared again after the warm-up call.
class PlayTime : public ::testing::Test {
  protected:
    void SetUp() override {
        GEN.fill(0);
        saved_clock_ = playtime_clock;
        playtime_clock = [] { return fake_now; };
        // The trailing slash matters, because file names are appended directly to TMPDIR.
        TMPDIR = tmp_.path().string() + "/";
        fake_now += 10000;  // later than any second an earlier test counted
        PLAYTIMER();  // the first call counts a second from a fresh start
        GEN.fill(0);
    }
    void TearDown() override {
        playtime_clock = saved_clock_;
        TMPDIR.clear();
        GEN.fill(0);
    }
    static void set_time(int32_t d, int32_t h, int32_t m, int32_t s) {
        GEN[genDays] = d;
        GEN[genHours] = h;
        GEN[genMinutes] = m;
        GEN[genSeconds] = s;
    }
    static std::array<int32_t, 4> time_now() {
        return {GEN[genDays], GEN[genHours], GEN[genMinutes], GEN[genSeconds]};
    }
    double (*saved_clock_)() = nullptr;
    qeltest::TempDir tmp_;
    qeltest::LogSandbox log_;
};

// The arguments are days, hours and minutes. Zero and negative parts are left out, 1 takes the
// singular, and each part shown ends in a space.
TEST_F(PlayTime, TextShowsCountsAboveZero) {
    EXPECT_EQ(PLAYTIME(0, 1, 0), "1 hour ");
    EXPECT_EQ(PLAYTIME(2, 0, 5), "2 days 5 minutes ");
    EXPECT_EQ(PLAYTIME(0, 0, 0), "");
    EXPECT_EQ(PLAYTIME(1, 2, 1), "1 day 2 hours 1 minute ");
    EXPECT_EQ(PLAYTIME(-3, 0, 2), "2 minutes ");
}

TEST_F(PlayTime, AFullHourRefreshesTheKeepAliveFileOnce) {
    const std::string keepalive = TMPDIR + "keepalive.tmp";
    set_time(0, 0, 59, 59);
    fake_now += 1;
    PLAYTIMER();
    EXPECT_EQ(time_now(), (std::array<int32_t, 4>{0, 1, 0, 0}));
    ASSERT_TRUE(qeltest::file_exists(keepalive));
    EXPECT_EQ(qeltest::read_text(keepalive).size(), 19u);
    // With the file gone, the next second, which completes no hour, would reveal a needless second
    // write.
    std::filesystem::remove(keepalive);
    fake_now += 1;
    PLAYTIMER();
    EXPECT_FALSE(qeltest::file_exists(keepalive));
}

// The hours still roll over to 0 when the day count can no longer rise.
TEST_F(PlayTime, DaysStopAt32767) {
    set_time(32767, 23, 59, 59);
    fake_now += 1;
    PLAYTIMER();
    EXPECT_EQ(time_now(), (std::array<int32_t, 4>{32767, 0, 0, 0}));
}

// A save or a script may leave any value in the four words: one counted
// second carries each unit by division, however far past its range it is
// (a count of one per unit would take millions of steps and keep-alive
// writes), and the days still stop at 32767.
TEST_F(PlayTime, AnyCountsCarryInOneStep) {
    struct Row {
        std::array<int32_t, 4> before, after;  // days, hours, minutes, seconds
        bool hours_carried;                    // so the keep-alive file is written
    };
    // The first row works out as 2147483648 s = 35791394 min 8 s, then 596523 h 14 min, then 24855
    // days 3 h. The file depends on minutes carrying into hours, so surplus hours that only become
    // days, as in 30 h to 1 day 6 h, do not write it. Negative counts gain their second without
    // any carry.
    const Row rows[] = {
        {{0, 0, 0, INT32_MAX}, {24855, 3, 14, 8}, true},  // 2^31 seconds
        {{0, 0, INT32_MAX, 0}, {32767, 2, 7, 1}, true},
        {{0, INT32_MAX, 0, 0}, {32767, 7, 0, 1}, false},
        {{100, 30, 0, 0}, {101, 6, 0, 1}, false},
        {{0, 0, 125, 59}, {0, 2, 6, 0}, true},
        {{INT32_MAX, 23, 59, 59}, {INT32_MAX, 0, 0, 0}, true},  // days past their end are not counted on
        {{-5, -1, -1, -2}, {-5, -1, -1, -1}, false},
        {{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN + 1}, false},
    };
    const std::string keepalive = TMPDIR + "keepalive.tmp";
    for (const Row& r : rows) {
        std::filesystem::remove(keepalive);
        set_time(r.before[0], r.before[1], r.before[2], r.before[3]);
        fake_now += 1;
        PLAYTIMER();
        const std::string row = std::to_string(r.before[0]) + " " + std::to_string(r.before[1]) + " " +
                                std::to_string(r.before[2]) + " " + std::to_string(r.before[3]);
        EXPECT_EQ(time_now(), r.after) << row;
        EXPECT_EQ(qeltest::file_exists(keepalive), r.hours_carried) << row;
    }
}

// A gap of five seconds adds just one, so missed time is not made up. After that a full second
// must pass since the last count: 0.5 is too little, 0.5 + 0.6 is enough.
TEST_F(PlayTime, ALateCallCountsOneSecondAndASecondIsCountedOnce) {
    fake_now += 5;
    PLAYTIMER();
    EXPECT_EQ(GEN[genSeconds], 1);
    fake_now += 0.5;
    PLAYTIMER();
    EXPECT_EQ(GEN[genSeconds], 1);
    fake_now += 0.6;
    PLAYTIMER();
    EXPECT_EQ(GEN[genSeconds], 2);
    // Waiting for the clock to catch up would freeze the play time for over an hour, so a jump
    // back this large has to count at once.
    fake_now -= 4000;  // the clock went back more than an hour
    PLAYTIMER();
    EXPECT_EQ(GEN[genSeconds], 3);
}

}  // namespace
