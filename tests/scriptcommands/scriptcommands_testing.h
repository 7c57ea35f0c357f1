// Shared by the script commands' tests: a new-game play state (the map
// screen's fixture: an empty 24 x 15 map, the slice types, known UI colours)
// with a game folder and a run's temporary folder of its own, the interpreter
// reset, the real command table installed, and every script report captured
// as (text, level) the way the script error reporter receives it: SCRIPTERR's
// own and the range checks' (BOUND_ARG), with the running command's name in
// front. Scripts are written by the assembler, triggered as map mode
// triggers them and run by INTERPRET_SCRIPTS one tick at a time, after the
// tick's input (the test backend and the scripted input devices of the modal
// sandbox, over the fake clock). Header-only.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/folders.h"
#include "game/game_udts.h"
#include "game/mapscreen_testing.h"
#include "gamedata/opengame.h"
#include "gamedata/scripterr.h"
#include "gamedata/scriptnames.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "script/scripterrors.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "slices/slices.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/modal_sandbox.h"
#include "support/scoped_hooks.h"
#include "support/script_assembler.h"

namespace cmdtest {

using namespace qeltest;

struct Report {
    std::string text;
    int32_t level = 0;
};

class CommandTest : public maptest::NewGameFixture {
  protected:
    void SetUp() override {
        NewGameFixture::SetUp();
        saved_workingdir_ = WORKINGDIR;
        saved_game_ = GAME;
        saved_tmpdir_ = TMPDIR;
        saved_unique_id_ = GAME_UNIQUE_ID;
        // COMMANDNAME caches names per game: each test is a game of its own.
        GAME_UNIQUE_ID = "script-commands-" + std::to_string(++serial_);
        WORKINGDIR = game_.path().string();
        GAME = WORKINGDIR + "/fixture";
        TMPDIR = tmp_.path().string() + "/";
        write_file(TMPDIR + "keepalive.tmp", std::string_view("keep"));
        // The handle table as a program starts with it.
        PLOTSLICES.assign(PLOTSLICES_START_UBOUND + 1, nullptr);
        NEXT_SLICE_HANDLE = 1;
        NUM_REUSABLE_SLICE_HANDLES = 0;
        LOAD_SCRIPT_TRIGGERS_AND_NAMES();
        SCRIPTING_INIT();
        RESETINTERPRETER();
        LOAD_ZVP();
        std::fill(std::begin(GLOBAL), std::end(GLOBAL), 0);
        interpreter_hooks = InterpreterHooks{};
        install_script_command_hooks();
        reports_.clear();
        error_hooks.script_running = [] { return INSIDEINTERPRETER; };
        error_hooks.script_context_name = INTERPRETER_CONTEXT_NAME;
        error_hooks.scripterr = [](const std::string& msg, int32_t level) {
            if (level > ERR_SUPPRESS_LVL) reports_.push_back({msg, level});
        };
    }
    void TearDown() override {
        RESETINTERPRETER();
        GAM.QUIT = NO;
        GAM.WANT = SCRIPTWANTSIGNALS{};
        WORKINGDIR = saved_workingdir_;
        GAME = saved_game_;
        TMPDIR = saved_tmpdir_;
        GAME_UNIQUE_ID = saved_unique_id_;
        LOAD_SCRIPT_TRIGGERS_AND_NAMES();
        NewGameFixture::TearDown();
    }

    // ---- Scripts ----
    // The game's compiled scripts and tables ("commands.bin" among them), then
    // the game-load steps that read them.
    void install(const CompiledScripts& scripts) {
        FixtureGame game;
        put_compiled_scripts(game, scripts);
        game.write_folder(game_.path().string());
        LOAD_SCRIPT_TRIGGERS_AND_NAMES();
        LOAD_ZVP();
    }
    // A script as LOAD_ZVP leaves it in the scripts folder.
    void put(int32_t id, const ScriptFile& file) {
        write_file(compiled_scripts_folder() + std::to_string(id) + ".zvz", file.bytes());
    }
    void put(int32_t id, const ScriptNode& root, int32_t vars = 0) { put(id, script_file(root, vars)); }
    // Triggers a script as map mode does, outside the interpreter.
    void trigger(int32_t id) { TRIGGER_SCRIPT(id, 0, false, "test", "here", MAINFIBREGROUP); }
    // One tick's script step.
    void tick() { INTERPRET_SCRIPTS(); }
    // One tick: its input (SETKEYS), then the script step.
    void tick(const TickInput& input) {
        m.input.play(input);
        tick();
    }
    // Runs the statements as a new script for one tick.
    void run(std::vector<ScriptNode> statements, std::vector<std::string> strings = {}) {
        ScriptFile file = script_file(do_(std::move(statements)), 4);
        file.strings = std::move(strings);
        const int32_t id = next_script_++;
        put(id, file);
        trigger(id);
        tick();
    }
    // The value command id gives for these arguments in one script step, or
    // NOT_RETURNED when the command left its script waiting.
    static constexpr int32_t NOT_RETURNED = INT32_MIN;
    int32_t call(int32_t id, const std::vector<int32_t>& args = {}, std::vector<std::string> strings = {}) {
        GLOBAL[RESULT] = NOT_RETURNED;
        std::vector<ScriptNode> argnodes;
        for (int32_t a : args) argnodes.push_back(num(a));
        run({setvar(RESULT, cmd(id, argnodes))}, std::move(strings));
        return GLOBAL[RESULT];
    }
    // The global that call() stores into.
    static constexpr int32_t RESULT = 1;
    // The globals start_command() stores the command's value into and sets
    // once the script went on past the command.
    static constexpr int32_t VALUE = 2, RESUMED = 3;
    // A script storing the command's value, then setting RESUMED; triggered
    // and run for one tick, so that a waiting command leaves RESUMED at 0.
    void start_command(int32_t id, const std::vector<int32_t>& args = {}) {
        GLOBAL[VALUE] = -99;
        GLOBAL[RESUMED] = 0;
        std::vector<ScriptNode> argnodes;
        for (int32_t a : args) argnodes.push_back(num(a));
        run({setvar(VALUE, cmd(id, argnodes)), setvar(RESUMED, num(1))});
    }
    bool resumed() const { return GLOBAL[RESUMED] == 1; }

    // ---- Reports ----
    static bool reported(int32_t level, const std::string& text) {
        for (const Report& r : reports_)
            if (r.level == level && r.text == text) return true;
        return false;
    }
    static std::string all_reports() {
        std::string out;
        for (const Report& r : reports_) out += "[" + std::to_string(r.level) + "] " + r.text + "\n";
        return out;
    }
    static inline std::vector<Report> reports_;

    ModalSandbox m;

  private:
    TempDir game_, tmp_;
    qeltest::ScopedHooks<InterpreterHooks> saved_interpreter_{interpreter_hooks};
    std::string saved_workingdir_, saved_game_, saved_tmpdir_, saved_unique_id_;
    int32_t next_script_ = 100;
    static inline int serial_ = 0;
};

}  // namespace cmdtest
