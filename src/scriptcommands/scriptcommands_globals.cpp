// Tags, globals, general data, random numbers, clocks and timers.
#include "scriptcommands/scriptcommands_world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/array.h"
#include "foundation/common.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "foundation/util.h"
#include "game/game_udts.h"
#include "game/menustack.h"
#include "game/moresubs.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/levels.h"
#include "gamedata/scripterr.h"
#include "gamedata/textformat.h"
#include "graphics/allmodex.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"

namespace {

constexpr int32_t LAST_GLOBAL = MAX_GLOBAL;
constexpr int32_t LAST_GENERAL = 499;
constexpr int32_t LAST_ONETIME_TAG = 15999;
constexpr int32_t MAX_TIMERS = 100000;
constexpr int32_t DEFAULT_TIMER_SPEED = 18;

// Turns a truth value of -1 into the 1 that scripts expect; 0 and 1 pass through.
int32_t abs_flag(int32_t v) {
    return v < 0 ? -v : v;
}

void cmd_checktag(int32_t) {
    SCRIPTRET = abs_flag(ISTAG(RETVALS[0], 0));
}

void cmd_settag(int32_t) {
    const int32_t tag = RETVALS[0];
    // Tags 0 and 1 and the negative numbers cannot be set; the call ends silently, before
    // TAG_UPDATES.
    if (tag <= 1) return;
    if (tag <= MAX_TAG()) {
        SETTAG(TAG, tag, RETVALS[1]);
    } else {
        SCRIPTERR("Setting onetime tags with the settag command is deprecated", 1);
        // Numbers above MAX_TAG() run on into the onetime tags: MAX_TAG() + 6 sets onetime tag 5.
        SETTAG(ONETIME, tag - MAX_TAG() - 1, RETVALS[1]);
    }
    TAG_UPDATES();
}

// Tag 0 is refused, so the onetime commands work on 1 to 15999 only.
bool valid_onetime_tag(int32_t tag) {
    return BOUND_ARG(tag, 1, LAST_ONETIME_TAG, "onetime use tag", nullptr, 4);
}

void cmd_checkonetimetag(int32_t) {
    if (valid_onetime_tag(RETVALS[0])) SCRIPTRET = abs_flag(ISTAG(ONETIME, RETVALS[0], 0));
}

void cmd_setonetimetag(int32_t) {
    if (!valid_onetime_tag(RETVALS[0])) return;
    SETTAG(ONETIME, RETVALS[0], RETVALS[1]);
    TAG_UPDATES();
}

void cmd_readglobal(int32_t) {
    const int32_t id = RETVALS[0];
    // LAST_GLOBAL itself can be read, so GLOBAL must hold one element more than its value.
    if (id < 0 || id > LAST_GLOBAL) {
        SCRIPTERR("readglobal: Cannot read global " + std::to_string(id) + ". Out of range", 5);
        return;
    }
    SCRIPTRET = GLOBAL[id];
}

void cmd_writeglobal(int32_t) {
    const int32_t id = RETVALS[0];
    if (id < 0 || id > LAST_GLOBAL) {
        SCRIPTERR("writeglobal: Cannot write global " + std::to_string(id) + ". Out of range", 5);
        return;
    }
    GLOBAL[id] = RETVALS[1];
}

void cmd_readgeneral(int32_t) {
    // Unlike the globals, an index outside 0 to 499 is refused without a report, and a read then
    // answers 0.
    if (RETVALS[0] >= 0 && RETVALS[0] <= LAST_GENERAL) SCRIPTRET = GEN[RETVALS[0]];
}

void cmd_writegeneral(int32_t) {
    if (RETVALS[0] >= 0 && RETVALS[0] <= LAST_GENERAL) GEN[RETVALS[0]] = RETVALS[1];
}

void cmd_seedrandom(int32_t) {
    // The same nonzero seed is passed on unchanged each time; 0 takes a seed from the running
    // clock instead.
    if (RETVALS[0] != 0) {
        RESEED_PRNG(RETVALS[0]);
    } else {
        RESEED_PRNG(allmodex_clock.now() * 1e9);
    }
}

// The system time as "hh:mm:ss" and date as "mm-dd-yyyy", local.
std::string clock_text(bool date) {
    const std::time_t now = datestr_clock();
    std::tm local{};
    localtime_r(&now, &local);
    // The longer form, the date, needs 10 characters and the terminator, so 16 bytes hold either
    // text.
    char buf[16];
    std::strftime(buf, sizeof buf, date ? "%m-%d-%Y" : "%H:%M:%S", &local);
    return buf;
}

// Characters first..first + count - 1 (from 1) of the text as a number.
int32_t clock_field(bool date, size_t first, size_t count) {
    const std::string text = clock_text(date);
    // In "14:05:09", first 4 and count 2 pick "05" and answer 5. The length test keeps substr from
    // throwing on a start beyond the text.
    return first - 1 < text.size() ? STR2INT(text.substr(first - 1, count), 0) : 0;
}

// Every call reads the clock afresh, so an hour and a minute fetched by two calls can fall on
// either side of a change. Id 228, the year, is the default case.
void cmd_systemclock(int32_t cmdid) {
    switch (cmdid) {
        case 200: SCRIPTRET = clock_field(false, 1, 2); break;
        case 201: SCRIPTRET = clock_field(false, 4, 2); break;
        case 202: SCRIPTRET = clock_field(false, 7, 2); break;
        case 226: SCRIPTRET = clock_field(true, 4, 2); break;
        case 227: SCRIPTRET = clock_field(true, 1, 2); break;
        default: SCRIPTRET = clock_field(true, 7, 4); break;
    }
}

void cmd_milliseconds(int32_t) {
    // Milliseconds are counted from GAM.TIMER_OFFSET but microseconds from the clock's own zero,
    // so the two readings cannot be compared.
    SCRIPTRET = WRAP_CLOCK_READING(allmodex_clock.now() - GAM.TIMER_OFFSET, 1000.0);
}

void cmd_microseconds(int32_t) {
    SCRIPTRET = WRAP_CLOCK_READING(allmodex_clock.now(), 1000000.0);
}

void cmd_playtime(int32_t cmdid) {
    SCRIPTRET = GEN[cmdid == 92 ? genDays : cmdid == 93 ? genHours : genMinutes];
}

void cmd_randombattlecountdown(int32_t) {
    SCRIPTRET = GAM.RANDOM_BATTLE_COUNTDOWN;
}

void cmd_setrandombattlecountdown(int32_t) {
    GAM.RANDOM_BATTLE_COUNTDOWN = std::max(RETVALS[0], 0);
}

bool valid_timer(int32_t id) {
    // The upper limit follows the current size of TIMERS, so resizetimers changes which ids pass.
    return BOUND_ARG(id, 0, static_cast<int32_t>(TIMERS.size()) - 1, "timer ID", nullptr, 4);
}

void cmd_settimer(int32_t) {
    if (!valid_timer(RETVALS[0])) return;
    PLOTTIMER& t = TIMERS[RETVALS[0]];
    const int32_t count = RETVALS[1], speed = RETVALS[2], trigger = RETVALS[3], string = RETVALS[4],
                  flags = RETVALS[5];
    // A negative count leaves the timer's count alone; a new one also clears the ticks, so that
    // its first unit starts whole.
    if (count > -1) {
        t.COUNT = count;
        t.TICKS = 0;
    }
    if (speed > -1) {
        t.SPEED = speed;
    } else if (speed == -1 && t.SPEED == 0) {
        t.SPEED = DEFAULT_TIMER_SPEED;
    }
    if (trigger != -1) t.TRIGGER = trigger;
    // ST is the string id plus one, so 0 can mean no string: string 4 is kept as 5 and written
    // through PLOTSTR[4]. The text is redrawn on every call, even one that changes only the speed.
    if (string != -1 && VALID_PLOTSTR(string, 4)) t.ST = string + 1;
    if (t.ST >= 1 && t.ST <= PLOTSTR_COUNT) PLOTSTR[t.ST - 1].S = SECONDS2STR(t.COUNT, " %m: %S");
    if (flags != -1) t.FLAGS = flags;
    // A finished timer keeps -(speed + 1): this restores the speed it ran at.
    if (t.SPEED < -1) t.SPEED = -t.SPEED - 1;
}

void cmd_stoptimer(int32_t) {
    // The count survives and readtimer still answers it, but the old speed is lost.
    if (valid_timer(RETVALS[0])) TIMERS[RETVALS[0]].SPEED = 0;
}

void cmd_readtimer(int32_t) {
    if (valid_timer(RETVALS[0])) SCRIPTRET = TIMERS[RETVALS[0]].COUNT;
}

void cmd_resizetimers(int32_t) {
    const int32_t number = RETVALS[0];
    if (!BOUND_ARG(number, 0, MAX_TIMERS, "number of timers", nullptr, 5)) return;
    // A size of 0 still leaves one fresh timer, so id 0 stays valid. Other sizes keep the timers
    // below the new size and add blank ones when growing.
    if (number == 0) {
        TIMERS.assign(1, PLOTTIMER{});
        return;
    }
    TIMERS.resize(static_cast<size_t>(number));
}

void cmd_suspendtimers(int32_t cmdid) {
    // Only the suspend bit changes, set by 415 and cleared by 416; the timers keep their counts
    // and speeds.
    SETBIT(GEN, genSuspendBits, suspendTimers, cmdid == 415 ? 1 : 0);
}

constexpr ScriptCommandEntry GLOBALS_COMMANDS[] = {
    {12, cmd_checktag},
    {13, cmd_settag},
    {92, cmd_playtime},
    {93, cmd_playtime},
    {94, cmd_playtime},
    {108, cmd_seedrandom},
    {114, cmd_readglobal},
    {115, cmd_writeglobal},
    {147, cmd_readgeneral},
    {148, cmd_writegeneral},
    {200, cmd_systemclock},
    {201, cmd_systemclock},
    {202, cmd_systemclock},
    {226, cmd_systemclock},
    {227, cmd_systemclock},
    {228, cmd_systemclock},
    {260, cmd_settimer},
    {261, cmd_stoptimer},
    {262, cmd_readtimer},
    {273, cmd_milliseconds},
    {415, cmd_suspendtimers},
    {416, cmd_suspendtimers},
    {470, cmd_resizetimers},
    {540, cmd_checkonetimetag},
    {541, cmd_setonetimetag},
    {542, cmd_microseconds},
    {621, cmd_randombattlecountdown},
    {622, cmd_setrandombattlecountdown},
};

}  // namespace

int32_t COMMAND_ARGC() {
    // Answers 0 when no command is current, so it can be called outside a command call.
    return CURCMD ? CURCMD->ARGC : 0;
}

// The pointer leads into PLOTSTR itself, so writing through it changes the script's string. It is
// null when the id fails the check, which callers must test.
std::string* PLOTSTR_ARG(int32_t n, int32_t level) {
    return VALID_PLOTSTR(RETVALS[n], level) ? &PLOTSTR[RETVALS[n]].S : nullptr;
}

ModalScreenTiming::ModalScreenTiming() {
    stop_fibre_timing();
}

// Restarting the clocks in the destructor covers every way out of the scope, early returns
// included.
ModalScreenTiming::~ModalScreenTiming() {
    start_fibre_timing();
}

int32_t WRAP_CLOCK_READING(double seconds, double scale) {
    const int64_t rounded = std::llround(seconds * scale);
    constexpr int64_t half = int64_t{1} << 31;
    constexpr int64_t span = int64_t{1} << 32;
    // Shifting by half the span before the remainder puts the result in the signed 32-bit range:
    // 3000000000 becomes -1294967296. The remainder of a negative number is negative in C++, hence
    // the correction below.
    int64_t wrapped = (rounded + half) % span;
    if (wrapped < 0) wrapped += span;
    return static_cast<int32_t>(wrapped - half);
}

void register_globals_commands() {
    REGISTER_SCRIPT_COMMANDS("globals", GLOBALS_COMMANDS);
}
