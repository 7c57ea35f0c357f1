// Shared by the interpreter's tests: a game and a run's temporary folder of
// their own, the interpreter reset to its start, the fake clock, a debug log
// of its own, and a set of test commands behind the dispatcher seam.
// Header-only (the test folder builds only its *_test.cpp files).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/folders.h"
#include "gamedata/general.h"
#include "gamedata/opengame.h"
#include "gamedata/scripterr.h"
#include "gamedata/scriptnames.h"
#include "script/scripting.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/scoped_hooks.h"
#include "support/script_assembler.h"
#include "support/test_backend.h"

namespace scripttest {

using namespace qeltest;

// The test commands. Each reads its arguments from RETVALS.
enum TestCommand : int32_t {
    cmdWait = 1,         // wait(ticks): ticks >= 1 waits that many script steps
    cmdSum = 2000,       // the sum of its arguments
    cmdTrigger = 2001,   // trigger(id, args...): TRIGGER_SCRIPT "test" with the arguments
    cmdRun = 2002,       // run(id, args...): RUNSCRIPT as a call; the arguments go to the callee
    cmdString = 2003,    // string(offset): the string constant, kept in strings
    cmdKill = 2004,      // KILLSCRIPTTHREAD
    cmdAdvance = 2005,   // advance(ms): the fake clock moves on, then command_hook runs
    cmdTrace = 2006,     // trace(values...): kept in trace, in order
};

// What the error screen was asked to show (showbug, debugc at errShowBug).
struct Shown {
    std::string msg;
    bool isbug = false;
};

class ScriptSandbox {
  public:
    ScriptSandbox()
        : saved_workingdir_(WORKINGDIR), saved_game_(GAME), saved_tmpdir_(TMPDIR), saved_gen_(GEN) {
        current = this;
        WORKINGDIR = game_.path().string();
        GAME = WORKINGDIR + "/fixture";
        TMPDIR = tmp_.path().string() + "/";
        write_file(TMPDIR + "keepalive.tmp", std::string_view("keep"));
        LOAD_SCRIPT_TRIGGERS_AND_NAMES();
        SCRIPTING_INIT();
        RESETINTERPRETER();
        LOAD_ZVP();
        reset_interpreter_state();
        interpreter_hooks = InterpreterHooks{};
        install_commands(dispatch, cmdTrace + 1);
        interpreter_hooks.process_wait_conditions = wait_conditions;
        error_hooks.showerror_internal = [](void*, const std::string& msg, bool, bool isbug) {
            current->shown_.push_back({msg, isbug});
        };
        CLEAR_SCRIPTERR_REPORTS();
    }
    ~ScriptSandbox() {
        RESETINTERPRETER();
        reset_interpreter_state();
        WORKINGDIR = saved_workingdir_;
        GAME = saved_game_;
        TMPDIR = saved_tmpdir_;
        GEN = saved_gen_;
        LOAD_SCRIPT_TRIGGERS_AND_NAMES();
        CLEAR_SCRIPTERR_REPORTS();
        current = nullptr;
    }
    ScriptSandbox(const ScriptSandbox&) = delete;
    ScriptSandbox& operator=(const ScriptSandbox&) = delete;

    std::string game_dir() const { return game_.path().string(); }
    std::string scripts_dir() const { return compiled_scripts_folder(); }

    // A compiled script as LOAD_ZVP leaves it, in the scripts folder.
    std::string script_path(int32_t id, const std::string& ext = ".zvz") const {
        return scripts_dir() + std::to_string(id) + ext;
    }
    void put_bytes(int32_t id, const std::vector<uint8_t>& bytes, const std::string& ext = ".zvz") {
        write_file(script_path(id, ext), bytes);
    }
    void put(int32_t id, const ScriptFile& file, const std::string& ext = ".zvz") {
        put_bytes(id, file.bytes(), ext);
    }
    void put(int32_t id, const ScriptNode& root, int32_t vars = 0, int32_t args = 0) {
        put(id, script_file(root, vars, args));
    }

    // The script-name table "plotscr.lst" in the working folder, read again.
    void name_scripts(const std::vector<ScriptTableRecord>& names) {
        write_file(game_dir() + "/plotscr.lst", script_table(names));
        LOAD_SCRIPT_TRIGGERS_AND_NAMES();
    }
    // The game's compiled scripts and tables as a fixture game holds them,
    // then the game-load steps: the name tables and LOAD_ZVP.
    void install(const CompiledScripts& scripts) {
        FixtureGame game;
        put_compiled_scripts(game, scripts);
        game.write_folder(game_dir());
        LOAD_SCRIPT_TRIGGERS_AND_NAMES();
        LOAD_ZVP();
    }

    // Triggers a script as map mode does (outside the interpreter).
    void trigger(int32_t id, const std::vector<int32_t>& args = {}, bool double_trigger_check = false) {
        TRIGGER_SCRIPT(id, static_cast<int32_t>(args.size()), double_trigger_check, "test", "here",
                       MAINFIBREGROUP);
        for (size_t i = 0; i < args.size(); i++)
            TRIGGER_SCRIPT_ARG(static_cast<int32_t>(i), args[i]);
    }
    // One tick's script step.
    void tick() { INTERPRET_SCRIPTS(); }

    // Every command id below count runs body, through the jump table as the
    // script commands install theirs.
    void install_commands(ScriptCommandBody body, uint32_t count) {
        commands_.assign(count, body);
        interpreter_hooks.script_functions = commands_.data();
        interpreter_hooks.script_function_count = count;
    }

    // Calls script id with the arguments from a driver script of its own and
    // gives the call's value (the callee's return value), or INT32_MIN when
    // the driver did not get that far in one tick.
    int32_t run(int32_t id, const std::vector<int32_t>& args = {}) {
        std::vector<ScriptNode> argnodes;
        for (int32_t a : args) argnodes.push_back(num(a));
        const int32_t driver = next_driver_++;
        put(driver, do_({cmd(cmdTrace, {call(id, argnodes)})}));
        const size_t before = trace.size();
        trigger(driver);
        tick();
        return trace.size() > before ? trace.back() : INT32_MIN;
    }

    // Reports through SCRIPTERR since the sandbox started (or clear()).
    bool reported(int32_t level, const std::string& text) const {
        for (const SCRIPTERR_REPORT& r : SCRIPTERR_REPORTS())
            if (r.LEVEL == level && r.MESSAGE == text) return true;
        return false;
    }
    int reports_containing(const std::string& text) const {
        int n = 0;
        for (const SCRIPTERR_REPORT& r : SCRIPTERR_REPORTS()) n += r.MESSAGE.find(text) != std::string::npos;
        return n;
    }
    std::string all_reports() const {
        std::string out;
        for (const SCRIPTERR_REPORT& r : SCRIPTERR_REPORTS())
            out += "[" + std::to_string(r.LEVEL) + "] " + r.MESSAGE + "\n";
        for (const Shown& s : shown_) out += "[shown] " + s.msg + "\n";
        return out;
    }
    size_t report_count() const { return SCRIPTERR_REPORTS().size(); }
    bool shown(const std::string& text) const {
        return std::any_of(shown_.begin(), shown_.end(),
                           [&](const Shown& s) { return s.msg.find(text) != std::string::npos; });
    }
    void clear() {
        CLEAR_SCRIPTERR_REPORTS();
        shown_.clear();
        trace.clear();
        strings.clear();
    }
    std::string log() const { return log_.log(); }

    std::vector<int32_t> trace;
    std::vector<std::string> strings;
    std::vector<Shown> shown_;
    // Runs inside cmdAdvance, after the clock moved.
    std::function<void()> command_hook;

    static inline ScriptSandbox* current = nullptr;

  private:
    static void reset_interpreter_state() {
        std::fill(std::begin(GLOBAL), std::end(GLOBAL), 0);
        CALLS_SINCE_CHECK = 0;
        SCRIPTPROFILING = false;
        DONT_SHOW_AGAIN = false;
        INSIDEINTERPRETER = false;
    }

    static void dispatch(int32_t id) {
        ScriptSandbox& sb = *current;
        const int32_t argc = CURCMD->ARGC;
        SCRIPTRET = 0;
        switch (id) {
            case cmdWait:
                if (RETVALS[0] >= 1) SCRIPT_START_WAITING(RETVALS[0], 0);
                break;
            case cmdSum:
                // Wrapping in 32 bits, as the script math does.
                for (int32_t i = 0; i < argc; i++)
                    SCRIPTRET = static_cast<int32_t>(static_cast<uint32_t>(SCRIPTRET) + static_cast<uint32_t>(RETVALS[i]));
                break;
            case cmdTrigger: {
                const std::vector<int32_t> args(RETVALS + 1, RETVALS + std::max(argc, 1));
                sb.trigger(RETVALS[0], args);
                break;
            }
            case cmdRun: {
                const std::vector<int32_t> args(RETVALS + 1, RETVALS + std::max(argc, 1));
                if (RUNSCRIPT(RETVALS[0], false, false, "test") == 1)
                    for (size_t i = 0; i < args.size(); i++) SETSCRIPTARG(static_cast<int32_t>(i), args[i]);
                break;
            }
            case cmdString:
                sb.strings.push_back(SCRIPT_STRING_CONSTANT(NOWSCRIPT, RETVALS[0]));
                break;
            case cmdKill:
                KILLSCRIPTTHREAD();
                break;
            case cmdAdvance:
                FakeClock::advance_ms(RETVALS[0]);
                if (sb.command_hook) sb.command_hook();
                break;
            case cmdTrace:
                for (int32_t i = 0; i < argc; i++) sb.trace.push_back(RETVALS[i]);
                break;
            default:
                SCRIPTERR("Unsupported script command " + std::to_string(id), 7);
                break;
        }
    }

    // The "wait" rule of the script commands: WAITARG counts down once per
    // tick and the wait ends when it drops below 1.
    static void wait_conditions() {
        SCRIPTINST& inst = SCRIPTINSTS[NOWSCRIPT];
        if (inst.CURVALUE == cmdWait) {
            if (--inst.WAITARG < 1) SCRIPT_STOP_WAITING(0);
            return;
        }
        SCRIPTERR("illegal wait substate " + std::to_string(inst.CURVALUE), 8);
        SCRIPT_STOP_WAITING(0);
    }

    TempDir game_, tmp_;
    LogSandbox log_;
    FakeClock clock_;
    std::string saved_workingdir_, saved_game_, saved_tmpdir_;
    ScopedHooks<InterpreterHooks> saved_hooks_{interpreter_hooks};
    ScopedHooks<ErrorHooks> saved_error_hooks_{error_hooks};
    std::array<int32_t, GEN_WORDS> saved_gen_;
    std::vector<ScriptCommandBody> commands_;
    int32_t next_driver_ = 9000;
};

}  // namespace scripttest
