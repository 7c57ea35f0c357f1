#include "script/scriptprofiler.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/util.h"
#include "gamedata/scriptnames.h"
#include "graphics/allmodex.h"
#include "script/scripting.h"
#include "script/scriptlog.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define QEL_HAVE_TSC 1
#endif

bool TIMING_FIBRE = false;
double TIMEROVERHEAD = 0;

namespace {

#ifdef QEL_HAVE_TSC
// Whether the time-stamp counter runs at one rate whatever the cores do.
bool invariant_tsc() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(0x80000007, &a, &b, &c, &d) && (d & (1u << 8)) != 0;
}

struct TscScale {
    uint64_t origin = 0;
    double seconds_per_tick = 0;  // 0: no usable counter
};

// One reading of the monotonic clock with the counter's value at that moment:
// the mean of the counter read just before and just after, taken again when
// the two lie far apart (the thread was interrupted in between).
struct TscSample {
    double seconds;
    uint64_t ticks;
};
TscSample sample_tsc() {
    TscSample s{};
    for (int tries = 0; tries < 100; tries++) {
        const uint64_t before = __rdtsc();
        s.seconds = real_timer();
        const uint64_t after = __rdtsc();
        s.ticks = before + (after - before) / 2;
        if (after - before < 20000) break;
    }
    return s;
}

// Counts the counter's ticks over 200 us of the monotonic clock, once. The
// first reading waits for it; it happens before a clock opens, so no script
// is charged for it.
TscScale calibrate_tsc() {
    TscScale s;
    if (!invariant_tsc()) return s;
    const TscSample a = sample_tsc();
    while (real_timer() - a.seconds < 0.0002) {
    }
    const TscSample b = sample_tsc();
    if (b.ticks > a.ticks && b.seconds > a.seconds)
        s = {a.ticks, (b.seconds - a.seconds) / static_cast<double>(b.ticks - a.ticks)};
    return s;
}
#endif

// The performance counter: the time-stamp counter scaled to seconds where it
// is invariant (a third of the cost of the monotonic clock's system call),
// else the monotonic clock.
double performance_counter() {
#ifdef QEL_HAVE_TSC
    static const TscScale scale = calibrate_tsc();
    if (scale.seconds_per_tick != 0)
        return static_cast<double>(__rdtsc() - scale.origin) * scale.seconds_per_tick;
#endif
    return real_timer();
}

double read_clock() {
    return script_profiler_clock();
}

SCRIPTDATA* script_of(int32_t slot) {
    return SCRIPTINSTS[slot].SCR;
}

// The lowest slot of the running fibre: the slots from NOWSCRIPT down to it,
// stopping before a suspended slot (the top of an older fibre).
int32_t fibre_bottom() {
    int32_t slot = NOWSCRIPT;
    while (slot > 0 && SCRAT[slot - 1].STATE >= 0) slot--;
    return slot;
}

bool fibre_clocks_may_change() {
    return SCRIPTPROFILING && NOWSCRIPT >= 0 && INSIDEINTERPRETER;
}

void report_garbage(const SCRIPTDATA& s, const std::string& where) {
    showbug("Garbage calls_in_stack=" + std::to_string(s.CALLS_IN_STACK) + " value for script " +
            std::to_string(s.ID) + where);
}

// "0", "0.0", "0.00", "0.000": value rounded to that many decimals.
std::string fixed(double value, int decimals) {
    // A clock sum that is zero but for rounding must not print as "-0".
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

// Right-aligned in a column of width: only the last width characters remain.
std::string column(const std::string& text, int32_t width) {
    return LPAD(text, " ", width, CLIPLEFT);
}

// The percentage columns: two spaces before the number, then the last 6.
std::string percent_column(double part, double whole) {
    const double pct = whole != 0 ? 100 * part / whole : 0;
    const std::string text = "  " + fixed(pct, 2);
    return text.substr(text.size() > 6 ? text.size() - 6 : 0);
}

// A per-call figure; a script that never started while profiling shows 0.
double per_call(double total, int32_t calls) {
    return calls != 0 ? total / calls : 0;
}

std::string name_column(const SCRIPTDATA& s) {
    return "  " + SCRIPTNAME(std::abs(s.ID));
}

}  // namespace

double (*script_profiler_clock)() = performance_counter;

void SCRIPT_CALL_TIMING() {
    if (NOWSCRIPT < 1) return;
    const double t = read_clock();
    if (SCRIPTDATA* caller = script_of(NOWSCRIPT - 1)) caller->TOTALTIME += t;
    SCRIPTDATA* callee = script_of(NOWSCRIPT);
    if (!callee) return;
    callee->ENTERED++;
    callee->TOTALTIME -= t;
    if (callee->CALLS_IN_STACK == 0) callee->LASTSTART = t;
    callee->CALLS_IN_STACK++;
}

void SCRIPT_RETURN_TIMING() {
    if (!TIMING_FIBRE || NOWSCRIPT < 0) return;
    const double t = read_clock();
    if (SCRIPTDATA* s = script_of(NOWSCRIPT)) {
        s->TOTALTIME += t;
        if (--s->CALLS_IN_STACK == 0) {
            s->CHILDTIME += t - s->LASTSTART;
            if (SCRIPTINSTS[NOWSCRIPT].WATCHED) SCRIPT_LOG.LAST_SCRIPT_CHILDTIME = t - s->LASTSTART;
        }
    }
    if (NOWSCRIPT >= 1 && SCRAT[NOWSCRIPT - 1].STATE >= 0) {
        if (SCRIPTDATA* caller = script_of(NOWSCRIPT - 1)) {
            caller->ENTERED++;
            caller->TOTALTIME -= t;
        }
    } else {
        TIMING_FIBRE = false;
    }
}

void START_FIBRE_TIMING() {
    if (!fibre_clocks_may_change() || TIMING_FIBRE) return;
    TIMING_FIBRE = true;
    const double t = read_clock();
    if (SCRIPTDATA* top = script_of(NOWSCRIPT)) {
        top->ENTERED++;
        top->TOTALTIME -= t;
    }
    const int32_t bottom = fibre_bottom();
    for (int32_t slot = NOWSCRIPT; slot >= bottom; slot--)
        if (const SCRIPTDATA* s = script_of(slot); s && s->CALLS_IN_STACK != 0) report_garbage(*s, "");
    for (int32_t slot = NOWSCRIPT; slot >= bottom; slot--) {
        if (SCRIPTDATA* s = script_of(slot)) {
            s->CALLS_IN_STACK++;
            s->LASTSTART = t;
        }
    }
}

void STOP_FIBRE_TIMING() {
    if (!fibre_clocks_may_change() || !TIMING_FIBRE) return;
    TIMING_FIBRE = false;
    const double t = read_clock();
    if (SCRIPTDATA* top = script_of(NOWSCRIPT)) top->TOTALTIME += t;
    const int32_t bottom = fibre_bottom();
    for (int32_t slot = NOWSCRIPT; slot >= bottom; slot--) {
        if (SCRIPTDATA* s = script_of(slot); s && --s->CALLS_IN_STACK == 0) s->CHILDTIME += t - s->LASTSTART;
    }
    for (int32_t slot = NOWSCRIPT; slot >= bottom; slot--) {
        if (const SCRIPTDATA* s = script_of(slot); s && s->CALLS_IN_STACK != 0)
            report_garbage(*s, " slot " + std::to_string(slot));
    }
}

void CLEAR_PROFILING_STATS() {
    if (SCRIPTPROFILING && INSIDEINTERPRETER) return;
    for (SCRIPTDATA* head : SCRIPT) {
        for (SCRIPTDATA* s = head; s; s = s->NEXT) {
            s->NUMCALLS = 0;
            s->TOTALTIME = 0;
            s->CHILDTIME = 0;
            s->ENTERED = 0;
        }
    }
}

double PROFILING_SCRIPT_TOTALTIME_SCORER(const SCRIPTDATA& script) {
    return -script.TOTALTIME;
}
double PROFILING_SCRIPT_CHILDTIME_SCORER(const SCRIPTDATA& script) {
    return -script.CHILDTIME;
}

void PRINT_SCRIPT_PROFILING() {
    const double first = read_clock();
    double last = first;
    for (int i = 0; i < 2000; i++) last = read_clock();
    TIMEROVERHEAD = (last - first) / 2000;

    std::vector<SCRIPTLISTELMT> list;
    int32_t count = 0;
    SORT_SCRIPTS(list, count, PROFILING_SCRIPT_TOTALTIME_SCORER, false);
    double entiretime = 0;
    int64_t totalswitches = 0;
    for (const SCRIPTLISTELMT& e : list) {
        entiretime += e.P->TOTALTIME;
        totalswitches += e.P->ENTERED;
    }

    static const char* const legend[] = {
        "=== Script profiling information ===",
        "'%time' shows the percentage of the total time spent in this script.",
        "'time' is the time spent in the script (and built-in commands it called).",
        "'childtime' is the time spent in a script and all scripts it called, and all",
        "  scripts called from those, and so on.",
        "'#calls' is the number of times the script ran.",
        "'#switches' is the number of times that the interpreter switched to that",
        "  script, which is the sum of #calls, how many other scripts it called and",
        "  how many times it waited (switching time is relatively neglible).",
        "'type' is the way that a script was last triggered",
        "",
        "ms is milliseconds (0.001 seconds), us is microseconds (0.000001 seconds)",
        "",
    };
    for (const char* line : legend) DEBUG(line);
    DEBUG("Total time recorded in interpreter: " + fixed(entiretime, 3) + "sec");
    DEBUG("(Timer overhead = " + fixed(1000000 * TIMEROVERHEAD, 2) + "us per measurement)");
    DEBUG("(Estimated time wasted profiling: " + fixed(TIMEROVERHEAD * static_cast<double>(totalswitches), 3) +
          "sec)");
    DEBUG("");

    DEBUG("  -- All scripts sorted by time --");
    DEBUG(" %time        time   childtime    time/call      #calls   #switches  script name");
    for (const SCRIPTLISTELMT& e : list) {
        const SCRIPTDATA& s = *e.P;
        DEBUG(percent_column(s.TOTALTIME, entiretime) + column(fixed(1000 * s.TOTALTIME, 0), 10) + "ms" +
              column(fixed(1000 * s.CHILDTIME, 0), 10) + "ms" +
              column(fixed(1000000 * per_call(s.TOTALTIME, s.NUMCALLS), 0), 11) + "us" +
              column(std::to_string(s.NUMCALLS), 12) + column(std::to_string(s.ENTERED), 12) + name_column(s));
    }

    SORT_SCRIPTS(list, count, PROFILING_SCRIPT_CHILDTIME_SCORER, true);
    DEBUG("");
    DEBUG("  -- Triggered scripts sorted by childtime --");
    DEBUG("%chdtime   chdtime  chdtime/call    #calls                type  script name");
    for (const SCRIPTLISTELMT& e : list) {
        const SCRIPTDATA& s = *e.P;
        DEBUG(percent_column(s.CHILDTIME, entiretime) + column(fixed(1000 * s.CHILDTIME, 0), 10) + "ms" +
              column(fixed(1000 * per_call(s.CHILDTIME, s.NUMCALLS), 1), 12) + "ms" +
              column(std::to_string(s.NUMCALLS), 10) + column(s.TRIGGER_TYPE, 20) + name_column(s));
    }
    DEBUG("");
}
