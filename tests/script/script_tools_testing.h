// Shared by the tests of the author's script tools (trigger log, profiler,
// debugger): the interpreter sandbox with the tools installed, a debugger
// mode word of its own, the trigger log's clock and game title fixed, and a
// stub of the main loop's tick. Header-only.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "foundation/folders.h"
#include "graphics/allmodex.h"
#include "script/scriptlog.h"
#include "script/scriptprofiler.h"
#include "script/scripttools.h"
#include "script_testing.h"
#include "support/child_process.h"
#include "support/scoped_hooks.h"

namespace scripttest {

// The test commands that wait and that move the fake clock.
inline ScriptNode wait(int32_t ticks) {
    return cmd(cmdWait, {num(ticks)});
}
inline ScriptNode advance(int32_t ms) {
    return cmd(cmdAdvance, {num(ms)});
}

// The trigger log's clock: 03-07-2024 09:05:01.
inline std::tm log_clock() {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;  // March
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 1;
    return t;
}

class ToolsSandbox : public ScriptSandbox {
  public:
    ToolsSandbox()
        : saved_log_(SCRIPT_LOG), saved_clock_(script_log_clock), saved_profiler_clock_(script_profiler_clock),
          saved_sourcerpg_(SOURCERPG) {
        SCRIPT_LOG = SCRIPTLOGGINGSTATE{};
        TIMING_FIBRE = false;
        install_script_tool_hooks();
        interpreter_hooks.debug_scripts = &debug_scripts;
        script_log_clock = log_clock;
        // The profiler reads the fake clock that the test commands move.
        script_profiler_clock = [] { return allmodex_clock.now(); };
        folders_hooks.load_gamename = [](const std::string&) { return title; };
        title = "Test Game";
        SOURCERPG = game_dir();
    }
    ~ToolsSandbox() {
        SCRIPTPROFILING = false;
        TIMING_FIBRE = false;
        SCRIPT_LOG = saved_log_;
        script_log_clock = saved_clock_;
        script_profiler_clock = saved_profiler_clock_;
        SOURCERPG = saved_sourcerpg_;
    }

    // One tick of the main loop as map mode runs it: the debugger's per-tick
    // break check, the script step, the trigger log's tick count.
    void main_tick() {
        if (debug_scripts > 1 && interpreter_hooks.breakpoint) interpreter_hooks.breakpoint(debug_scripts, 4);
        INTERPRET_SCRIPTS();
        SCRIPT_LOG.TICK++;
    }
    // A trigger as map mode makes one: script type "map", no location.
    void trigger_map(int32_t id, const std::vector<std::pair<std::string, int32_t>>& args = {}) {
        TRIGGER_SCRIPT(id, static_cast<int32_t>(args.size()), false, "map", "", MAINFIBREGROUP);
        for (size_t i = 0; i < args.size(); i++)
            TRIGGER_SCRIPT_ARG(static_cast<int32_t>(i), args[i].second, args[i].first);
    }

    std::string log_file() const { return SCRIPT_LOG.FILENAME; }
    std::string log_text() const { return file_exists(log_file()) ? read_text(log_file()) : ""; }

    int32_t debug_scripts = 0;
    static inline std::string title;

  private:
    SCRIPTLOGGINGSTATE saved_log_;
    std::tm (*saved_clock_)();
    double (*saved_profiler_clock_)();
    qeltest::ScopedHooks<FoldersHooks> saved_folders_{folders_hooks};
    std::string saved_sourcerpg_;
};

// A golden text of tests/script/golden, typed with LF line ends, with CR LF
// put in by sed.
inline std::string golden_crlf(const std::string& name) {
    const std::string text = program_output({"sed", "s/$/\r/", QEL_TEST_SOURCE_DIR "/script/golden/" + name});
    EXPECT_FALSE(text.empty()) << "sed made nothing of " << name;
    return text;
}

// A golden text as its lines.
inline std::vector<std::string> golden_lines(const std::string& name) {
    return log_lines(golden_crlf(name));
}

}  // namespace scripttest
