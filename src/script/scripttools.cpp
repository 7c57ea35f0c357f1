/*
 * Connects the script debugger, trigger log and profiler to the interpreter by storing their
 * functions in interpreter_hooks and modal_hooks, and switches them on and off at run time. The
 * toggles change only shared state (SCRIPT_LOG.ENABLED, SCRIPTPROFILING, the debugger's mode
 * word), so the hooks are installed once and stay in place.
 */
#include "script/scripttools.h"

#include "foundation/debuglog.h"
#include "graphics/allmodex.h"
#include "script/scriptdebugger.h"
#include "script/scripting.h"
#include "script/scripting_internal.h"
#include "script/scriptlog.h"
#include "script/scriptprofiler.h"
#include "ui/modalseams.h"

namespace {

// How long the debug actions' notices stay on the screen.
constexpr double NOTICE_SECONDS = 2.5;

}  // namespace

void install_script_tool_hooks() {
    SCRIPT_LOG.FILENAME = LOG_DIR + "script_log.txt";
    InterpreterHooks& h = interpreter_hooks;
    h.breakpoint = BREAKPOINT;
    modal_hooks.scriptwatcher = SCRIPTWATCHER;
    // Reads ENABLED at each call, so switching the log on or off takes effect without filling the
    // hooks again.
    h.script_log_enabled = [] { return SCRIPT_LOG.ENABLED; };
    h.watched_script_triggered = WATCHED_SCRIPT_TRIGGERED;
    h.watched_script_resumed = WATCHED_SCRIPT_RESUMED;
    h.watched_script_finished = WATCHED_SCRIPT_FINISHED;
    h.script_log_tick = SCRIPT_LOG_TICK;
    h.script_log_forget_last = [] { SCRIPT_LOG.LAST_LOGGED = -1; };
    h.start_fibre_timing = START_FIBRE_TIMING;
    h.stop_fibre_timing = STOP_FIBRE_TIMING;
    h.script_call_timing = SCRIPT_CALL_TIMING;
    h.script_return_timing = SCRIPT_RETURN_TIMING;
    h.print_script_profiling = PRINT_SCRIPT_PROFILING;
}

int32_t SCRIPT_TOOLS_SETOPTION(const std::string& opt, const std::string&) {
    if (opt != "scriptlog") return 0;
    SCRIPT_LOG.ENABLED = true;
    // One word used: the option's name alone; its argument is ignored.
    return 1;
}

void cycle_script_debugger() {
    int32_t& mode = debug_scripts_word();
    // The reference writes straight into the debugger's word. 1 becomes 2; 2, 3 or a negative
    // value becomes 0.
    mode = mode >= 2 || mode < 0 ? 0 : mode + 1;
}

void toggle_script_logging() {
    if (SCRIPT_LOG.ENABLED) {
        SCRIPT_LOG.ENABLED = false;
        SHOW_OVERLAY_MESSAGE("Script logging disabled.", NOTICE_SECONDS);
    } else {
        START_SCRIPT_TRIGGER_LOG();
    }
}

void toggle_script_profiling() {
    if (!SCRIPTPROFILING) {
        SCRIPTPROFILING = true;
        SHOW_OVERLAY_MESSAGE("Timings will be printed to g_debug.txt", NOTICE_SECONDS);
        return;
    }
    // Order matters: the report reads the counters that the next call zeroes, and SCRIPTPROFILING
    // stays on until both are done because the cache keeps its scripts' counters only while it is
    // set.
    PRINT_SCRIPT_PROFILING();
    CLEAR_PROFILING_STATS();
    SCRIPTPROFILING = false;
    SHOW_OVERLAY_MESSAGE("Script timings printed to g_debug.txt", NOTICE_SECONDS);
}

std::string script_logging_menu_caption() {
    return "Toggle script logging (Ctrl-F10)";
}

std::string script_profiling_menu_caption() {
    return std::string(SCRIPTPROFILING ? "Stop" : "Start") + " script profiling (Ctrl-F9)";
}
