// The script profiler: per script, its own time, the time while it or any
// script it called ran (childtime), how often it started and how often the
// interpreter switched into it; reported as two sorted tables in the debug
// log. The counters live in each cached SCRIPTDATA, which the cache keeps
// while SCRIPTPROFILING is on.
//
// Clocks. A script's self clock runs while it is the top instance of the
// running fibre: TOTALTIME then holds the accumulated time minus the reading
// at which the clock started, and stopping adds the reading back. A fibre's
// clocks are open from START_FIBRE_TIMING to STOP_FIBRE_TIMING or the return
// of the fibre's root (TIMING_FIBRE). Time while a fibre waits, is suspended,
// or a dialog or blocking command has the clocks closed counts for no script.
// Each operation reads script_profiler_clock once.
//
// The interpreter calls these through interpreter_hooks, only while
// SCRIPTPROFILING. Main thread only.
#pragma once

struct SCRIPTDATA;

// The running fibre's clocks are open.
extern bool TIMING_FIBRE;
// The cost of one clock reading in seconds, measured by each report.
extern double TIMEROVERHEAD;
// The profiler's clock, in seconds: the platform's performance counter.
// Tests put their own.
extern double (*script_profiler_clock)();

// RUNSCRIPT has just pushed a script called by the one below (same fibre).
void SCRIPT_CALL_TIMING();
// FUNCTIONDONE is about to pop the finished top instance. Does nothing while
// the fibre's clocks are closed, so that an instance removed after a dialog
// closed them is not settled twice.
void SCRIPT_RETURN_TIMING();
// Open and close the running fibre's clocks; each does nothing unless the
// profiler is on, an instance exists, the interpreter runs and the clocks are
// in the other state, so callers may call them freely.
void START_FIBRE_TIMING();
void STOP_FIBRE_TIMING();
// The report, as DEBUG lines of the debug log.
void PRINT_SCRIPT_PROFILING();
// Zeroes NUMCALLS, TOTALTIME, CHILDTIME and ENTERED of every cached script;
// refused while profiling inside the interpreter (clocks are open there).
void CLEAR_PROFILING_STATS();
// SORT_SCRIPTS scores: minus TOTALTIME, minus CHILDTIME.
double PROFILING_SCRIPT_TOTALTIME_SCORER(const SCRIPTDATA& script);
double PROFILING_SCRIPT_CHILDTIME_SCORER(const SCRIPTDATA& script);

