#include "script/oldzvinterpreter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "gamedata/scripterr.h"
#include "gamedata/scriptnames.h"
#include "graphics/allmodex.h"
#include "script/scripting.h"
#include "script/oldzvinterpreter_internal.h"
#include "script/scripting_internal.h"

OLDSCRIPTSTATE SCRAT[SCRAT_SLOTS];
SCRIPTINST SCRIPTINSTS[SCRAT_SLOTS];
int32_t NOWSCRIPT = -1;
int32_t HEAP[HEAP_LAST + 1];
STACK SCRST;
int32_t RETVALS[MAX_COMMAND_ARGS];
int32_t SCRIPTRET = 0;
int32_t GLOBAL[MAX_GLOBAL + 1];
SCRIPTCOMMAND* CURCMD = nullptr;
bool INSIDEINTERPRETER = false;
int32_t WANTIMMEDIATE = 0;
double NEXT_INTERPRETER_CHECK_TIME = 0;
bool INTERRUPTION_GRACE_PERIOD = false;
int32_t CALLS_SINCE_CHECK = 0;
bool SCRIPTPROFILING = false;

namespace {

// Call spots of the debugger's break check.
constexpr int32_t BREAK_NEXT_STEP = 1, BREAK_FIBRE_RESUMED = 2, BREAK_FOR_TEST = 5;
// The debugger's flag bits that ask for them.
constexpr int32_t DEBUG_STEP_FLAG = 8, DEBUG_LOOP_FLAG = 64;
// Room reserved on the evaluation stack once per node: nested nodes push at
// most their arguments' values, their parent's saved position and the few
// entries of "if" and "switch" within this (the root's is the program's).
constexpr int32_t RESERVE_NODE = 7;

SCRIPTCOMMAND* node_at(int32_t* words, int32_t ptr) {
    return reinterpret_cast<SCRIPTCOMMAND*>(words + ptr);
}

int32_t debug_flags() {
    const int32_t* word = interpreter_hooks.debug_scripts;
    return word ? *word : 0;
}

// Flow statements and math operations that decide between their arguments
// (the next step looks at each evaluated argument before the next one).
inline bool decides_between_args(const SCRIPTCOMMAND* n) {
    if (n->KIND == tyflow) return n->VALUE == flowif || n->VALUE > flowelse;
    return n->KIND == tymath && n->VALUE >= 20 && n->VALUE <= 22;
}
inline bool is_flow(const SCRIPTCOMMAND* n, int32_t id) {
    return n->KIND == tyflow && n->VALUE == id;
}
inline bool is_loop(const SCRIPTCOMMAND* n) {
    return is_flow(n, flowfor) || is_flow(n, flowwhile);
}
// "do", "then" and "else": their value is 0 once their statements have run.
inline bool is_block(const SCRIPTCOMMAND* n) {
    return n->KIND == tyflow && (n->VALUE == flowdo || n->VALUE == flowthen || n->VALUE == flowelse);
}

// ---- Variables -------------------------------------------------------------------------------
// The corrupt-data stop of the top instance.
void stop_corrupt(const std::string& what) {
    SCRIPTERR("script data corrupt: " + what, 7);
    if (NOWSCRIPT >= 0) SCRAT[NOWSCRIPT].STATE = sterror;
}

// The HEAP cell of variable id (a global, or a local or nonlocal of instance
// s), or null when it lies outside them (or no instance is given).
inline int32_t* var_cell(const OLDSCRIPTSTATE* s, int32_t id) {
    if (id >= 0) return id <= MAX_GLOBAL ? &GLOBAL[id] : nullptr;
    if (!s) return nullptr;
    const int64_t m = -int64_t{id} - 1;
    const int64_t depth = m / 256, slot = m % 256;
    if (depth > MAX_NESTDEPTH || slot >= s->FRAMES[depth].SIZE) return nullptr;
    return &HEAP[s->FRAMES[depth].HEAP + slot];
}

// The HEAP cell of local or nonlocal variable id (negative), or null after a
// report when it lies outside the top instance's frames.
int32_t* local_cell(int32_t id) {
    if (NOWSCRIPT < 0) {
        SCRIPTERR("Cannot access local variable " + std::to_string(id) + ": no script is running", 8);
        return nullptr;
    }
    OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
    if (int32_t* cell = var_cell(&s, id)) return cell;
    const int64_t m = -int64_t{id} - 1;
    stop_corrupt("variable " + std::to_string(id) + " (slot " + std::to_string(m % 256) + " at depth " +
                 std::to_string(m / 256) + ") lies outside the frames of script " + std::to_string(s.ID));
    return nullptr;
}

inline bool instance_stopped(int32_t slot) {
    return NOWSCRIPT != slot || SCRAT[slot].STATE == sterror;
}

// ---- Math ------------------------------------------------------------------------------------
int32_t bool_value(bool b) {
    return b ? 1 : 0;
}

// Rounds toward minus infinity, held inside 32 bits.
int32_t floor_to_int32(double v) {
    const double r = std::floor(v);
    if (r <= -2147483648.0) return INT32_MIN;
    if (r >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

// The math operations that cannot fail, with out their value; false for the
// others and for arguments that need a report (SCRIPTMATH_OP does those).
inline bool math_inline(int32_t op, int32_t a, int32_t b, int32_t& out) {
    switch (op) {
        case 2:
            if (b == 0) return false;
            out = wrap_mod(a, b);
            return true;
        case 3:
            if (b == 0) return false;
            out = wrap_div(a, b);
            return true;
        case 4: out = wrap_mul(a, b); return true;
        case 5: out = wrap_sub(a, b); return true;
        case 6: out = wrap_add(a, b); return true;
        case 7: out = a ^ b; return true;
        case 8: out = a | b; return true;
        case 9: out = a & b; return true;
        case 10: out = bool_value(a == b); return true;
        case 11: out = bool_value(a != b); return true;
        case 12: out = bool_value(a < b); return true;
        case 13: out = bool_value(a > b); return true;
        case 14: out = bool_value(a <= b); return true;
        case 15: out = bool_value(a >= b); return true;
        case 16:    // setvar
        case 17:    // inc
        case 18: {  // dec
            int32_t* cell = var_cell(NOWSCRIPT >= 0 ? &SCRAT[NOWSCRIPT] : nullptr, a);
            if (!cell) return false;
            *cell = op == 16 ? b : op == 17 ? wrap_add(*cell, b) : wrap_sub(*cell, b);
            out = *cell;
            return true;
        }
        case 19: out = bool_value(a == 0); return true;
        case 20:  // &&, reached only with a true first argument
        case 21:  // ||, reached only with a false first argument
            out = bool_value(b != 0);
            return true;
        case 22: out = bool_value((a != 0) != (b != 0)); return true;
        case 23: out = a < 0 ? wrap_neg(a) : a; return true;
        case 24: out = (a > 0) - (a < 0); return true;
        default: return false;
    }
}

// ---- Stuck-script check --------------------------------------------------------------------
bool occasional_check_due() {
    CALLS_SINCE_CHECK = 0;
    const double now = allmodex_clock.now();
    if (now > NEXT_INTERPRETER_CHECK_TIME) {
        if (INTERRUPTING_KEYPRESS()) {
            if (!INTERRUPTION_GRACE_PERIOD) {
                DEBUG("Script interpreter: received interruption");
                return interpreter_hooks.script_interrupt && interpreter_hooks.script_interrupt();
            }
            DEBUGINFO("Script interpreter: ignoring interruption");
        }
        NEXT_INTERPRETER_CHECK_TIME = now + 0.1;
        INTERRUPTION_GRACE_PERIOD = false;
    }
    return false;
}

// A command's point stores its registers two words at a time.
static_assert(offsetof(OLDSCRIPTSTATE, PTR) == offsetof(OLDSCRIPTSTATE, STATE) + 4);
static_assert(offsetof(OLDSCRIPTSTATE, DEPTH) == offsetof(OLDSCRIPTSTATE, CURARGN) + 4);

// ---- The top instance in registers -------------------------------------------------------------
// The loop keeps the top instance's moving fields and the evaluation stack's
// position in locals. They are written back (store) before anything outside
// the loop's own steps runs (a command, a call, a report, a seam), and read
// afresh (load) after it, since it may have pushed, popped or stopped
// instances. The fields are 64-bit so that the compiler knows the stack's and
// the variables' 32-bit stores cannot change them and keeps them in
// registers.
struct Top {
    int64_t slot = -1;
    OLDSCRIPTSTATE* s = nullptr;
    int32_t* words = nullptr;
    SCRIPTCOMMAND* cmd = nullptr;
    int32_t* sp = nullptr;
    int64_t ptr = 0, argn = 0, depth = 0, state = stnone;
    // The script's program (COMPILE_SCRIPT_PROGRAM), null without one.
    const ScriptProgram* prog = nullptr;

    bool load() {
        slot = NOWSCRIPT;
        if (slot < 0) return false;
        s = &SCRAT[slot];
        words = s->SCRDATA;
        prog = s->SCR ? s->SCR->PROGRAM.get() : nullptr;
        ptr = s->PTR;
        argn = s->CURARGN;
        depth = s->DEPTH;
        state = s->STATE;
        cmd = node_at(words, ptr);
        sp = SCRST.POS;
        return true;
    }
    void store() const {
        s->PTR = static_cast<int32_t>(ptr);
        s->CURARGN = static_cast<int32_t>(argn);
        s->DEPTH = static_cast<int32_t>(depth);
        s->STATE = static_cast<int32_t>(state);
        SCRST.POS = sp;
        CURCMD = cmd;
    }
    void push(int64_t v) { *sp++ = static_cast<int32_t>(v); }
    int32_t pop() { return *--sp; }
    void drop(int32_t n) { sp -= n; }
    // Entry back from the top: 1 is the top.
    int32_t peek(int32_t back) const { return sp[-back]; }
    int32_t position() const { return static_cast<int32_t>(sp - SCRST.BOTTOM); }
    // The value of a node that has finished.
    void finish(int32_t value) {
        SCRIPTRET = value;
        state = streturn;
    }
};

// What a step asks of the loop: go on with the registers, read the top
// instance afresh, or leave.
enum Flow { go_on, reload, leave };

// Reports a problem of the top instance and puts it into newstate.
Flow fail(Top& t, const std::string& msg, int32_t level, int32_t newstate = sterror) {
    t.store();
    SCRIPTERR(msg, level);
    if (t.slot <= NOWSCRIPT) SCRAT[t.slot].STATE = newstate;
    return reload;
}

// Reports a problem that stops every script, and leaves.
Flow fail_all(Top& t, const std::string& msg) {
    t.store();
    SCRIPTERR(msg, 7);
    KILLALLSCRIPTS();
    return leave;
}

// Room for n more entries; false when the stack cannot grow.
bool reserve(Top& t, int32_t n) {
    if (int64_t{t.position()} + n < SCRST.SIZE) return true;
    t.store();
    CHECKOVERFLOW(SCRST, n);
    t.sp = SCRST.POS;
    return int64_t{t.position()} + n < SCRST.SIZE;
}

// The stuck-script check of one loop round; true when the dialog stopped
// scripts (the top instance must be read afresh).
bool round_checked(Top& t) {
    if (++CALLS_SINCE_CHECK < 250) return false;
    t.store();
    const bool stopped = occasional_check_due();
    t.load();
    return stopped;
}

// The evaluation-stack room an instance's start makes: the root's, or all
// that its program uses, which is known.
int32_t start_room(const ScriptProgram* prog, int32_t* words) {
    return prog ? prog->start_room : node_at(words, 0)->ARGC + program::RESERVE_ROOT;
}

// ---- The state machine's steps ---------------------------------------------------------------
Flow SUBSTART(Top& t) {
    t.cmd = node_at(t.words, t.ptr);
    SCRIPTRET = 0;
    t.state = stnext;
    t.s->STACKBASE = t.position();
    // Damaged words stop the script before their counts are believed.
    if (!t.s->SCR->CORRUPT.empty()) return fail(t, "script data corrupt: " + t.s->SCR->CORRUPT, 7);
    if (!reserve(t, start_room(t.prog, t.words))) return fail(t, "script stack overflow: out of memory", 8);
    if (t.cmd->KIND != tyflow)
        return fail(t, "Root script command not flow, but " + std::to_string(t.cmd->KIND), 7);
    return go_on;
}

// Evaluates the current node's arguments: numbers, variables and math
// operations on them without returning to the loop; anything else is
// descended into and handed back to the loop. With pushed, a value has just
// been pushed for argument argn of cmd (a program hands its math over here).
Flow evaluate_arguments(Top& t, bool pushed) {
    const int32_t frame0 = t.s->FRAMES[0].HEAP;
    for (;;) {
        if (!pushed) {
            const int32_t argptr = t.cmd->ARGS(t.argn);
            SCRIPTCOMMAND* const arg = node_at(t.words, argptr);
            switch (arg->KIND) {
                case tynumber:
                    t.push(arg->VALUE);
                    break;
                case tyglobal:
                    if (static_cast<uint32_t>(arg->VALUE) > MAX_GLOBAL)
                        return fail(t, "Illegal global variable id " + std::to_string(arg->VALUE), 5);
                    t.push(GLOBAL[arg->VALUE]);
                    break;
                case tylocal:
                    t.push(HEAP[frame0 + arg->VALUE]);
                    break;
                case tynonlocal: {
                    const OLDSCRIPTFRAME& f = t.s->FRAMES[arg->VALUE >> 8];
                    const int32_t at = arg->VALUE & 255;
                    if (at >= f.SIZE)
                        return fail(t, "script data corrupt: nonlocal variable " + std::to_string(arg->VALUE) +
                                           " of node " + std::to_string(argptr) + " lies outside its frame of " +
                                           std::to_string(f.SIZE) + " slots",
                                    7);
                    t.push(HEAP[f.HEAP + at]);
                    break;
                }
                default:
                    if (arg->KIND <= 0) return fail(t, "Illegal statement type " + std::to_string(arg->KIND), 7);
                    t.depth++;
                    if (!reserve(t, arg->ARGC + RESERVE_NODE))
                        return fail(t, "script stack overflow: out of memory", 8);
                    t.push(t.ptr);
                    t.push(t.argn);
                    t.cmd = arg;
                    t.ptr = argptr;
                    t.argn = 0;
                    SCRIPTRET = 0;
                    if (arg->ARGC == 0) return go_on;
                    continue;
            }
        }
        pushed = false;
        // A value was pushed for argument argn of cmd.
        for (;;) {
            if (++t.argn < t.cmd->ARGC) {
                if (decides_between_args(t.cmd)) return go_on;
                break;
            }
            if (t.cmd->KIND == tymath && t.cmd->ARGC <= 2) {
                if (t.cmd->ARGC == 2) RETVALS[1] = t.pop();
                RETVALS[0] = t.pop();
                if (!math_inline(t.cmd->VALUE, RETVALS[0], RETVALS[1], SCRIPTRET)) {
                    t.store();
                    SCRIPTMATH_OP(t.cmd->VALUE);
                    if (NOWSCRIPT != t.slot || t.s->STATE != stnext) return reload;
                }
            } else if (is_block(t.cmd) && !(debug_flags() & DEBUG_STEP_FLAG)) {
                // What the next step and the return would do with a finished
                // block (its value is 0), without going round the loop.
                t.drop(t.argn);
                SCRIPTRET = 0;
                if (t.depth == 0) {
                    t.depth = -1;
                    t.state = stdone;
                    return go_on;
                }
            } else {
                // The next step finishes it (math with more arguments than
                // its form takes them all).
                return go_on;
            }
            t.depth--;
            t.argn = t.pop();
            t.ptr = t.pop();
            t.cmd = node_at(t.words, t.ptr);
            t.push(SCRIPTRET);
        }
    }
}

Flow SUBDOARG(Top& t) {
    t.state = stnext;
    return evaluate_arguments(t, false);
}

void SUBRETURN(Top& t) {
    if (--t.depth < 0) {
        t.state = stdone;
        return;
    }
    t.argn = t.pop();
    t.ptr = t.pop();
    t.cmd = node_at(t.words, t.ptr);
    t.push(SCRIPTRET);
    t.argn++;
    t.state = t.argn < t.cmd->ARGC && !decides_between_args(t.cmd) ? stdoarg : stnext;
}

void UNWINDTODO(Top& t, int32_t levels) {
    for (;;) {
        if (levels < 1) {
            SUBRETURN(t);
            return;
        }
        if (--t.depth < 0) {
            t.state = stdone;
            return;
        }
        t.argn = t.pop();
        t.ptr = t.pop();
        t.cmd = node_at(t.words, t.ptr);
        if (is_flow(t.cmd, flowdo)) levels--;
        t.drop(is_flow(t.cmd, flowswitch) ? 2 : t.argn);
    }
}

// "switch" past its switch value: the last value v and the match flag are on
// top (0 searching, 1 a block ran, 2 falling through into the next block).
void switch_step(Top& t) {
    const SCRIPTCOMMAND* n = t.cmd;
    if (t.argn == 1) {
        t.push(0);
        return;
    }
    const int32_t v = t.pop();
    int32_t flag = t.pop();
    if (flag == 1) {
        t.drop(1);
        t.finish(0);
        return;
    }
    if (flag == 0) {
        if (v == t.peek(1)) flag = 1;
    } else {
        flag = 1;
    }
    for (;; t.argn++) {
        if (t.argn >= n->ARGC) {
            t.drop(1);
            t.finish(0);
            return;
        }
        const bool flow = node_at(t.words, n->ARGS(t.argn))->KIND == tyflow;
        if ((flag == 1 && flow) || (flag == 0 && (!flow || t.argn == n->ARGC - 1))) {
            t.push(flag);
            return;
        }
    }
}

// The next step for a node with arguments left to evaluate.
Flow next_argument(Top& t) {
    const SCRIPTCOMMAND* n = t.cmd;
    const int32_t i = t.argn;
    t.state = stdoarg;
    if (i == 0) return go_on;
    if (n->KIND == tymath) {
        if (n->VALUE == 20 && t.peek(1) == 0) {
            t.drop(i);
            t.finish(0);
        } else if (n->VALUE == 21 && t.peek(1) != 0) {
            t.drop(i);
            t.finish(1);
        }
        return go_on;
    }
    if (n->KIND != tyflow) return go_on;
    switch (n->VALUE) {
        case flowif:
            if (i == 1) {
                if (t.peek(1) != 0) return go_on;
                if (n->ARGC < 3) {
                    // No else-block: the statement's value is 0.
                    t.drop(1);
                    t.finish(0);
                    return go_on;
                }
                t.argn = 2;
                t.push(0);
            } else if (i == 2) {
                t.drop(2);
                t.finish(0);
            } else {
                return fail(t, "if statement overstepped bounds", 8);
            }
            return go_on;
        case flowwhile:
            if (i != 1) return fail(t, "while statement has jumped the curb", 8);
            if (t.peek(1) == 0) {
                t.drop(1);
                t.finish(0);
            }
            return go_on;
        case flowfor:
            if (i == 2) {
                if (int32_t* cell = var_cell(t.s, t.peek(2))) {
                    *cell = t.peek(1);
                } else {
                    t.store();
                    WRITESCRIPTVAR(t.peek(2), t.peek(1));
                    return reload;
                }
            } else if (i == 4) {
                if (debug_flags() & DEBUG_LOOP_FLAG) {
                    t.store();
                    script_breakpoint(BREAK_FOR_TEST);
                    if (!t.load() || t.state != stdoarg) return reload;
                }
                int32_t v = 0;
                if (const int32_t* cell = var_cell(t.s, t.peek(4))) {
                    v = *cell;
                } else {
                    t.store();
                    v = READSCRIPTVAR(t.peek(4));
                    if (!t.load() || t.state != stdoarg) return reload;
                }
                const int32_t end = t.peek(2), step = t.peek(1);
                if ((v > end && step > 0) || (v < end && step < 0)) {
                    t.drop(4);
                    t.finish(0);
                    return go_on;
                }
                return SUBDOARG(t);
            } else if (i != 1 && i != 3) {
                return fail(t, "for statement is being difficult", 8);
            }
            return go_on;
        case flowswitch:
            switch_step(t);
            return go_on;
        default:
            return go_on;
    }
}

// The next step for a flow node whose arguments are all evaluated.
Flow finish_flow(Top& t) {
    const int32_t i = t.argn;
    switch (t.cmd->VALUE) {
        case flowwhile:
            if (i != 2) return fail_all(t, "while fell out of bounds, landed on " + std::to_string(i));
            if (round_checked(t)) return reload;
            t.drop(2);
            t.argn = 0;
            return go_on;
        case flowfor: {
            if (i != 5) return fail_all(t, "for fell out of bounds, landed on " + std::to_string(i));
            if (round_checked(t)) return reload;
            t.drop(1);
            t.argn = 4;
            const int32_t counter = t.peek(4), step = t.peek(1);
            if (int32_t* cell = var_cell(t.s, counter)) {
                *cell = wrap_add(*cell, step);
                return go_on;
            }
            t.store();
            if (counter < 0) {
                local_cell(counter);  // reports
            } else {
                WRITESCRIPTVAR(counter, wrap_add(READSCRIPTVAR(counter), step));
            }
            return reload;
        }
        case flowreturn:
            t.s->RET = t.pop();
            t.state = streturn;
            return go_on;
        case flowexit:
        case flowexitreturn:
            if (t.cmd->VALUE == flowexitreturn) t.s->RET = t.pop();
            // KILLTOPSCRIPT
            if (t.s->STACKBASE >= 0) t.sp = SCRST.BOTTOM + t.s->STACKBASE;
            t.state = stdone;
            return go_on;
        case flowbreak:
            UNWINDTODO(t, t.pop());
            if (t.state != stdone && is_loop(t.cmd)) {
                t.drop(t.argn);
                t.finish(0);
            }
            return go_on;
        case flowcontinue:
            if (round_checked(t)) return reload;
            UNWINDTODO(t, t.pop());
            if (t.state == stdone) {
                if (t.depth < 0) return fail(t, "continue used outside of a do(), script will be exited", 5, stdone);
            } else if (is_flow(t.cmd, flowswitch) && t.argn >= 2) {
                // Fall through: the flag becomes 2, with a dummy last value.
                t.drop(2);
                t.push(2);
                t.push(0);
            } else if (!is_loop(t.cmd)) {
                t.drop(1);
                t.argn--;
            }
            return go_on;
        case flowswitch:
            t.drop(3);
            t.finish(0);
            return go_on;
        default:
            t.drop(i);
            t.finish(0);
            return go_on;
    }
}

// The script type of a script call, as RUNSCRIPT reports it.
const std::string SCRIPT_CALL_TYPE = "indirect";

[[gnu::noinline]] void no_script_command(int32_t id) {
    if (interpreter_hooks.unsupported_script_command) {
        interpreter_hooks.unsupported_script_command(id);
    } else {
        SCRIPTERR("Unsupported script command " + std::to_string(id), 7);
    }
}

// A command node's call through the script commands' jump table.
[[gnu::always_inline]] inline void run_script_command(int32_t id) {
    const InterpreterHooks& h = interpreter_hooks;
    SCRIPTRET = 0;
    const uint32_t at = static_cast<uint32_t>(id);
    if (at < h.script_function_count && h.script_functions[at]) [[likely]] {
        h.script_functions[at](id);
    } else {
        no_script_command(id);
    }
}

// The next step.
Flow next_step(Top& t) {
    if (debug_flags() & DEBUG_STEP_FLAG) {
        t.store();
        script_breakpoint(BREAK_NEXT_STEP);
        if (!t.load() || t.state != stnext) return reload;
    }
    const SCRIPTCOMMAND* const n = t.cmd;
    if (t.argn < n->ARGC) return next_argument(t);
    switch (n->KIND) {
        case tymath:
        case tyfunct:
            if (n->ARGC > MAX_COMMAND_ARGS) return fail_all(t, "More command arguments than supported");
            for (int32_t j = n->ARGC - 1; j >= 0; j--) RETVALS[j] = t.pop();
            t.state = streturn;
            if (n->KIND == tymath && math_inline(n->VALUE, RETVALS[0], RETVALS[1], SCRIPTRET)) return go_on;
            t.store();
            if (n->KIND == tymath) {
                SCRIPTMATH_OP(n->VALUE);
            } else {
                run_script_command(n->VALUE);
            }
            return reload;
        case tyscript:
            t.store();
            if (RUNSCRIPT(n->VALUE, false, false, SCRIPT_CALL_TYPE) == 1) {
                for (int32_t j = n->ARGC - 1; j >= 0; j--) SETSCRIPTARG(j, *--SCRST.POS);
            } else {
                SCRST.POS -= n->ARGC;
                if (t.slot == NOWSCRIPT) SCRAT[t.slot].STATE = streturn;
            }
            return reload;
        case tyflow:
            return finish_flow(t);
        default:
            if (n->KIND <= 0)
                return fail_all(t, "stnext encountered noop " + std::to_string(n->VALUE) + " at " +
                                       std::to_string(t.ptr) + " in " + std::to_string(NOWSCRIPT));
            return fail_all(t, "illegal kind " + std::to_string(n->KIND) + " " + std::to_string(n->VALUE) +
                                   " in stnext");
    }
}


// FUNCTIONDONE. The profiler's and the trigger log's entries read the
// instances; none of them pushes or pops one.
void report_finish_to_tools(int32_t slot) {
    if (SCRIPTPROFILING && interpreter_hooks.script_return_timing) interpreter_hooks.script_return_timing();
    if (SCRIPTINSTS[slot].WATCHED && interpreter_hooks.watched_script_finished)
        interpreter_hooks.watched_script_finished();
}
int32_t resume_fibre(OLDSCRIPTSTATE& s, int32_t slot) {
    s.STATE = -s.STATE;
    if (SCRIPTINSTS[slot].WATCHED && interpreter_hooks.watched_script_resumed)
        interpreter_hooks.watched_script_resumed();
    profiler_start_fibre_timing();
    return 2;
}
// tools_look: the profiler is on or the trigger log follows the instance.
inline bool tools_look(int32_t slot) {
    return SCRIPTPROFILING || SCRIPTINSTS[slot].WATCHED;
}
[[gnu::always_inline]] inline int32_t function_done(bool tools) {
    const int32_t slot = NOWSCRIPT;
    OLDSCRIPTSTATE& done = SCRAT[slot];
    SCRIPTINST& done_inst = SCRIPTINSTS[slot];
    SCRIPTDATA* const script = done.SCR;
    SCRIPTCTR++;
    if (script) script->LASTUSE = SCRIPTCTR;
    if (tools) [[unlikely]]
        report_finish_to_tools(slot);
    if (script) DEREF_SCRIPT(script);
    done.SCR = nullptr;
    done_inst.SCR = nullptr;
    NOWSCRIPT = slot - 1;
    if (slot == 0) return 1;
    OLDSCRIPTSTATE& s = SCRAT[slot - 1];
    CURCMD = node_at(s.SCRDATA, s.PTR);
    if (s.STATE < 0) [[unlikely]]
        return resume_fibre(s, slot - 1);
    SCRIPTRET = done.RET;
    s.STATE = streturn;
    return 0;
}

void fibre_resumed() {
    WANTIMMEDIATE = SCRIPTINSTS[NOWSCRIPT].WAITING != WAITINGONNOTHING ? -1 : -2;
    if (debug_flags() & DEBUG_STEP_FLAG) script_breakpoint(BREAK_FIBRE_RESUMED);
}
// The top instance has finished (stdone): pops it as the loop does. 0 when
// its caller takes the value, 1 when no instance is left, 2 when a suspended
// fibre resumed. Inline, so that a program's callee returns to its caller
// without a call.
[[gnu::always_inline]] inline int32_t finish_instance(bool tools) {
    const int32_t r = function_done(tools);
    if (r == 2) [[unlikely]]
        fibre_resumed();
    return r;
}

// Programs run only while the debugger asks for no break spot in the loop.
inline bool programs_allowed() {
    return (debug_flags() & (DEBUG_STEP_FLAG | DEBUG_LOOP_FLAG)) == 0;
}

// ---- Programs ---------------------------------------------------------------------------------
// The math operations a program finishes itself: id, name, when the node
// walk's own completion must take over instead (a report may follow), and
// the value. cell is the variable of setvar, inc and dec.
#define QEL_PROGRAM_MATH(X)                                                    \
    X(2, mod, b == 0, wrap_mod(a, b))                                          \
    X(3, divide, b == 0, wrap_div(a, b))                                       \
    X(4, mul, false, wrap_mul(a, b))                                           \
    X(5, sub, false, wrap_sub(a, b))                                           \
    X(6, add, false, wrap_add(a, b))                                           \
    X(7, bxor, false, a ^ b)                                                   \
    X(8, bor, false, a | b)                                                    \
    X(9, band, false, a & b)                                                   \
    X(10, eq, false, bool_value(a == b))                                       \
    X(11, ne, false, bool_value(a != b))                                       \
    X(12, lt, false, bool_value(a < b))                                        \
    X(13, gt, false, bool_value(a > b))                                        \
    X(14, le, false, bool_value(a <= b))                                       \
    X(15, ge, false, bool_value(a >= b))                                       \
    X(16, setvar, !(cell = var_cell(r.s, a)), *cell = b)                       \
    X(17, inc, !(cell = var_cell(r.s, a)), *cell = wrap_add(*cell, b))         \
    X(18, dec, !(cell = var_cell(r.s, a)), *cell = wrap_sub(*cell, b))         \
    X(19, lnot, false, bool_value(a == 0))                                     \
    X(20, land, false, bool_value(b != 0))                                     \
    X(21, lor, false, bool_value(b != 0))                                      \
    X(22, lxor, false, bool_value((a != 0) != (b != 0)))                       \
    X(23, abs, false, a < 0 ? wrap_neg(a) : a)                                 \
    X(24, sign, false, (a > 0) - (a < 0))

// The registers a program runs an instance with: its slot, record and
// program, the start of its frame and of its evaluation-stack entries. The
// walk's own registers (Top) are left alone: whoever goes on after a program
// has stopped reads the instance afresh.
struct ProgramRegs {
    int32_t slot = -1;
    OLDSCRIPTSTATE* s = nullptr;
    const ScriptProgram* prog = nullptr;
    int32_t* frame0 = nullptr;
    int32_t* base = nullptr;

    // The top instance; false when it has no program to run.
    bool take() { return take(NOWSCRIPT); }
    [[gnu::always_inline]] bool take(int32_t instance) {
        slot = instance;
        if (slot < 0) return false;
        s = &SCRAT[slot];
        prog = s->SCR ? s->SCR->PROGRAM.get() : nullptr;
        frame0 = HEAP + s->FRAMES[0].HEAP;
        base = SCRST.BOTTOM + s->STACKBASE;
        return prog != nullptr;
    }
    // Whether the instance is still the top one, in state (after something
    // outside ran); its stack entries found again.
    bool still(int32_t state) {
        if (NOWSCRIPT != slot || s->STATE != state) return false;
        base = SCRST.BOTTOM + s->STACKBASE;
        return true;
    }
};

// The programs of callers called into others without leaving keep the
// place their call returns to (just after the call, whose operands end with
// its id, argument count and point) and their program. A call's point is
// stored only when something inside the callee stops at a point of its own:
// until then nothing outside can see the caller, and a callee that returns
// without one leaves it as its program goes on.
struct Caller {
    const int32_t* pc;
    const ScriptProgram* prog;
};

// Stores the walk's registers at point i of the instance's program (after
// the entries the program kept back), as Top::store would. A caller's point
// leaves SCRIPTRET alone: it is written while its callee runs, and SCRIPTRET
// is the callee's by then (its start made it 0 after the call's descent).
// (By value, so that the registers never need a home in memory.)
void settle_at(const ScriptProgram* prog, OLDSCRIPTSTATE* s, int32_t* base, int32_t i, bool caller = false) {
    const ProgramPoint& p = prog->points[size_t(i)];
    const int32_t* q = prog->pairs.data() + size_t(p.first_pair) * 3;
    for (int32_t k = 0; k < p.pairs; k++, q += 3) {
        base[q[0]] = q[1];
        base[q[0] + 1] = q[2];
    }
    if (p.ret_zero && !caller) SCRIPTRET = 0;
    s->PTR = p.ptr;
    s->CURARGN = p.argn;
    s->DEPTH = p.depth;
    s->STATE = p.state;
    SCRST.POS = base + p.sp;
    CURCMD = node_at(s->SCRDATA, p.ptr);
}

// The same goes for the callee's own record: a call that stays in the
// program writes only what the callee's run and its return need (its words,
// frames, stack base, return value and saved node, the use and reference
// counts). What only the world outside reads (its id, its instance record's
// name and wait fields, the walk's registers) is written when it first stops
// at a point, and never for a callee that returns without stopping.
void complete_called(int32_t slot, int32_t id) {
    OLDSCRIPTSTATE& s = SCRAT[slot];
    s.ID = id;
    name_instance(SCRIPTINSTS[slot], s.SCR, id);
}

// Stores the points of the n callers from slot up whose call points are not
// stored (callers holds their places), oldest first, and completes their
// callees' records.
[[gnu::noinline]] void settle_callers(int32_t slot, const Caller* callers, int32_t n) {
    for (int32_t k = 0; k < n; k++) {
        const int32_t* const call_end = callers[k].pc;
        complete_called(slot + k + 1, call_end[-3]);
        OLDSCRIPTSTATE* const s = &SCRAT[slot + k];
        settle_at(callers[k].prog, s, SCRST.BOTTOM + s->STACKBASE, call_end[-1], true);
    }
}

// Runs the top instance's program from position at (the walk's registers
// stand at a place the program has an entry for) until it must hand over:
// reload after it stopped at a point (the registers are the walk's there),
// leave when no instance is left. Calls into scripts that have programs and
// returns to callers that have them go on without leaving. One dispatch per
// operation, each from its own place (labels as values), as lvm.c does.
Flow run_program(Top& t, int32_t at) {
    using namespace program;
    // Label addresses exist only in here, so the table is filled at the
    // first run (main thread only).
    static void* table[OP_COUNT];
    if (!table[0]) {
#define QEL_OP_LABEL(name) table[op##name] = &&op_##name;
        QEL_PROGRAM_OPS(QEL_OP_LABEL)
#undef QEL_OP_LABEL
        for (int32_t i = opMath; i < OP_COUNT; i++) table[i] = &&math_walked;
#define QEL_FORM_LABELS(first, id, prefix)                            \
    table[first + formLeaves * MATH_OPS + id] = &&prefix##leaves;     \
    table[first + formStackLeaf * MATH_OPS + id] = &&prefix##sleaf;   \
    table[first + formStacks * MATH_OPS + id] = &&prefix##stacks;     \
    table[first + formLeaf * MATH_OPS + id] = &&prefix##leaf;         \
    table[first + formStack * MATH_OPS + id] = &&prefix##stack;       \
    table[first + formLocalNumber * MATH_OPS + id] = &&prefix##ln;    \
    table[first + formLeafStack * MATH_OPS + id] = &&prefix##lstack;
#define QEL_MATH_LABELS(id, name, slowcond, expr) \
    QEL_FORM_LABELS(opMath, id, name##_) QEL_FORM_LABELS(opMathSet, id, name##_set_)
        QEL_PROGRAM_MATH(QEL_MATH_LABELS)
#undef QEL_MATH_LABELS
#undef QEL_FORM_LABELS
    }

    ProgramRegs r;
    r.take();
    // The callers the program is inside, by slot: from the instance it
    // started with (first) up to the one below the top, each calling the
    // next. The instances up to `settled` have their records complete; the
    // callers from there up have their call's point not yet stored, and the
    // instances above them were called without their records completed.
    int32_t first = r.slot, settled = r.slot;
    Caller callers[SCRAT_SLOTS];
    const int32_t* code = r.prog->code.data();
    const int32_t* pc = code + at;
    // Plain locals, never captured, so that they stay in registers.
    int32_t* base = r.base;
    int32_t* frame0 = r.frame0;
    // The math node being finished.
    int32_t a = 0, b = 0, v = 0, op = 0, form = 0, off = 0, pt = 0, length = 0;
    bool tools = false;  // the finished instance is looked at (tools_look)
    int32_t* cell = nullptr;

#define LEAF(kind, v) ((kind) == leafNumber ? (v) : (kind) == leafLocal ? frame0[v] : GLOBAL[v])
#define VAR(kind, v) (*((kind) == leafLocal ? frame0 + (v) : GLOBAL + (v)))
    // Every stop at a point stores the callers' points first, oldest first,
    // and completes the records of the instances above them.
#define SETTLE_CALLERS()                                              \
    if (r.slot > settled) {                                           \
        settle_callers(settled, callers + settled, r.slot - settled); \
        settled = r.slot;                                             \
    }
#define SETTLE(i)                        \
    do {                                 \
        SETTLE_CALLERS()                 \
        settle_at(r.prog, r.s, base, i); \
    } while (0)
    // After something outside ran: the same instance goes on in state.
#define SAME(state) (r.still(state) && ((base = r.base), true))
    // The new top instance (taken), at position `to` of its program.
#define SWITCH_TO(to)                 \
    do {                              \
        code = r.prog->code.data();   \
        pc = code + (to);             \
        base = r.base;                \
        frame0 = r.frame0;            \
    } while (0)
#define NEXT() goto* table[*pc]
#define OFF pc[1]

    NEXT();
op_PushNumber:
    base[OFF] = pc[2];
    pc += 3;
    NEXT();
op_PushLocal:
    base[OFF] = frame0[pc[2]];
    pc += 3;
    NEXT();
op_PushGlobal:
    base[OFF] = GLOBAL[pc[2]];
    pc += 3;
    NEXT();
op_PushNonlocal: {
    const OLDSCRIPTFRAME& f = r.s->FRAMES[pc[2] >> 8];
    const int32_t slot = pc[2] & 255;
    if (slot >= f.SIZE) {
        // The walk reports it.
        SETTLE(pc[3]);
        return reload;
    }
    base[OFF] = HEAP[f.HEAP + slot];
    pc += 4;
    NEXT();
}
op_Enter:
    base[OFF] = pc[2];
    base[OFF + 1] = pc[3];
    SCRIPTRET = 0;
    pc += 4;
    NEXT();
op_Enters: {
    const int32_t* const end = pc + 2 + 3 * pc[1];
    for (pc += 2; pc < end; pc += 3) {
        base[pc[0]] = pc[1];
        base[pc[0] + 1] = pc[2];
    }
    SCRIPTRET = 0;
    NEXT();
}
op_HandOver:
    SETTLE(pc[1]);
    return reload;
op_EndOnZero:
    if (base[OFF + 2] == 0) {
        SCRIPTRET = base[OFF] = 0;
        pc = code + pc[2];
        NEXT();
    }
    pc += 3;
    NEXT();
op_EndOnNonzero:
    if (base[OFF + 2] != 0) {
        SCRIPTRET = base[OFF] = 1;
        pc = code + pc[2];
        NEXT();
    }
    pc += 3;
    NEXT();
op_BlockEnd:
    SCRIPTRET = base[OFF] = 0;
    pc += 2;
    NEXT();
op_BlockEnds: {
    const int32_t* const end = pc + 2 + pc[1];
    for (pc += 2; pc < end; pc++) base[*pc] = 0;
    SCRIPTRET = 0;
    NEXT();
}
op_RootEnd:
    if (r.slot > settled) {
        v = r.s->RET;
        goto called_finished;
    }
    SCRIPTRET = 0;
    // Only the profiler and the trigger log look at an instance that has
    // finished (FUNCTIONDONE pops it); otherwise its stack position is all
    // the rest needs.
    tools = tools_look(r.slot);
    if (tools) {
        SETTLE(pc[1]);
    } else {
        SCRST.POS = base;
    }
    goto finished;
op_IfTest:
    pc = base[OFF + 2] == 0 ? code + pc[2] : pc + 3;
    NEXT();
op_IfElse:
    base[OFF + 3] = 0;
    pc += 2;
    NEXT();
op_IfThenEnd:
    SCRIPTRET = base[OFF] = 0;
    pc = code + pc[2];
    NEXT();
op_WhileRound:
    if (++CALLS_SINCE_CHECK >= 250) {
        SETTLE(pc[2]);
        if (occasional_check_due() || !SAME(stnext)) return reload;
        if (!programs_allowed()) {
            SETTLE(pc[2] + 1);
            return reload;
        }
    }
    pc = code + pc[3];
    NEXT();
op_ForInit:
    VAR(pc[2], pc[3]) = base[OFF + 3];
    pc += 4;
    NEXT();
op_ForTest: {
    const int32_t v = VAR(pc[2], pc[3]), end = base[OFF + 4], step = base[OFF + 5];
    if ((v > end && step > 0) || (v < end && step < 0)) {
        SCRIPTRET = base[OFF] = 0;
        pc = code + pc[4];
        NEXT();
    }
    pc += 5;
    NEXT();
}
op_ForStepBlock:
    SCRIPTRET = base[OFF + 6] = 0;
op_ForStep:
    if (++CALLS_SINCE_CHECK >= 250) [[unlikely]]
        goto for_checked;
for_step: {
    int32_t* const counter = (pc[2] == leafLocal ? frame0 : GLOBAL) + pc[3];
    const int32_t end = base[OFF + 4], step = base[OFF + 5];
    const int32_t v = *counter = wrap_add(*counter, step);
    if (step > 0 ? v > end : step < 0 && v < end) {
        SCRIPTRET = base[OFF] = 0;
        pc = code + pc[6];
        NEXT();
    }
    pc = code + pc[5];
    NEXT();
}
for_checked:
    // The round's stuck-script check stands before the step.
    SETTLE(pc[4]);
    if (occasional_check_due() || !SAME(stnext)) return reload;
    if (programs_allowed()) goto for_step;
    VAR(pc[2], pc[3]) = wrap_add(VAR(pc[2], pc[3]), base[OFF + 5]);
    SETTLE(pc[4] + 1);
    return reload;
#define QEL_TEST_HANDLER(name, test) \
    op_##name:                        \
    a = LEAF(pc[3], pc[4]);           \
    b = LEAF(pc[5], pc[6]);           \
    v = bool_value(test);             \
    goto tested;                      \
    op_##name##LN:                    \
    a = frame0[pc[4]];                \
    b = pc[6];                        \
    v = bool_value(test);             \
    goto tested;
    QEL_PROGRAM_TESTS(QEL_TEST_HANDLER)
#undef QEL_TEST_HANDLER
tested:
    RETVALS[1] = b;
    RETVALS[0] = a;
    SCRIPTRET = base[OFF + 2] = v;
    if (v == 0) {
        if (pc[7]) SCRIPTRET = base[OFF] = 0;
        pc = code + pc[8];
        NEXT();
    }
    pc += 9;
    NEXT();
op_VarLeaf:
    b = LEAF(pc[5], pc[6]);
    goto var_op;
op_VarStack:
    b = base[OFF + 3];
var_op: {
    RETVALS[1] = b;
    RETVALS[0] = pc[7];
    int32_t& var = VAR(pc[3], pc[4]);
    var = pc[2] == 16 ? b : pc[2] == 17 ? wrap_add(var, b) : wrap_sub(var, b);
    SCRIPTRET = base[OFF] = var;
    pc += 8;
    NEXT();
}
op_Return:
    // The node's value is SCRIPTRET as its argument left it: the descent's 0
    // after a variable.
    r.s->RET = base[OFF + 2];
    if (pc[2]) SCRIPTRET = 0;
    base[OFF] = SCRIPTRET;
    pc += 3;
    NEXT();
op_ReturnLeaf:
    r.s->RET = LEAF(pc[2], pc[3]);
    SCRIPTRET = base[OFF] = 0;
    pc += 4;
    NEXT();
    // The value of a return the root's end follows is never read.
op_ReturnEnd:
    v = base[OFF + 2];
    if (r.slot > settled) goto called_finished;
    r.s->RET = v;
    pc += 3;
    goto op_RootEnd;
op_ReturnLeafEnd:
    v = LEAF(pc[2], pc[3]);
    if (r.slot > settled) goto called_finished;
    r.s->RET = v;
    pc += 4;
    goto op_RootEnd;
op_ExitReturn:
    r.s->RET = base[OFF + 2];
    SETTLE(pc[2]);
    tools = tools_look(r.slot);
    goto finished;
op_Exit:
    SETTLE(pc[1]);
    tools = tools_look(r.slot);
    goto finished;
    // A command: its point's registers and the saved positions kept back
    // written as settle_at would write them (the callers' points first),
    // its body, its value stored as the RetPush that follows would store it.
    // Every operand is read before anything is stored (the stores may alias
    // the code as far as the compiler knows; interleaved, they cost several
    // times as much), and words that lie side by side are stored together.
    // The count of saved positions picks the operation, so that the common
    // ones are written without a loop.
#define KEPT(k)                          \
    const int32_t e##k = pc[9 + 3 * k]; \
    uint64_t saved##k;                   \
    std::memcpy(&saved##k, pc + 10 + 3 * k, 8)
#define WRITE_KEPT(k) std::memcpy(base + e##k, &saved##k, 8)
op_CommandN:
    for (int32_t k = 4; k < pc[8]; k++) {
        uint64_t saved;
        const int32_t e = pc[9 + 3 * k];
        std::memcpy(&saved, pc + 10 + 3 * k, 8);
        std::memcpy(base + e, &saved, 8);
    }
op_Command4: {
    KEPT(0);
    KEPT(1);
    KEPT(2);
    KEPT(3);
    WRITE_KEPT(0);
    WRITE_KEPT(1);
    WRITE_KEPT(2);
    WRITE_KEPT(3);
    goto command;
}
op_Command3: {
    KEPT(0);
    KEPT(1);
    KEPT(2);
    WRITE_KEPT(0);
    WRITE_KEPT(1);
    WRITE_KEPT(2);
    goto command;
}
op_Command2: {
    KEPT(0);
    KEPT(1);
    WRITE_KEPT(0);
    WRITE_KEPT(1);
    goto command;
}
op_Command1: {
    KEPT(0);
    WRITE_KEPT(0);
    goto command;
}
#undef WRITE_KEPT
#undef KEPT
    // A command that never looks at the interpreter: nothing of where the
    // script stands is written for it (the next stop writes all of it), and
    // nothing can have moved under the program while it ran.
op_CommandPure:
    if (pure_command(pc[2])) [[likely]] {
        const int32_t at = OFF, id = pc[2], argc = pc[6];
        const int32_t* const after = pc + 11 + 3 * pc[8];
        if (argc > 0) [[unlikely]]
            std::copy_n(base + at + 2, argc, RETVALS);
        SCRIPTRET = 0;
        interpreter_hooks.script_functions[id](id);
        base[at] = SCRIPTRET;
        pc = after;
        NEXT();
    }
    // The table changed since the program was made: as any other command.
    for (int32_t k = 0; k < pc[8]; k++) {
        uint64_t saved;
        const int32_t e = pc[9 + 3 * k];
        std::memcpy(&saved, pc + 10 + 3 * k, 8);
        std::memcpy(base + e, &saved, 8);
    }
    goto command;
op_Command0:
command: {
    SETTLE_CALLERS()
    const int32_t at = OFF, id = pc[2], argc = pc[6];
    uint64_t state_ptr, argn_depth, was_state_ptr, was_argn_depth;
    std::memcpy(&state_ptr, pc + 4, 8);
    std::memcpy(&argn_depth, pc + 6, 8);
    SCRIPTCOMMAND* const node = node_at(r.s->SCRDATA, pc[5]);
    int32_t* const pos = base + at + 2;
    if (argc > 0) [[unlikely]]
        std::copy_n(base + at + 2, argc, RETVALS);
    // A command run again in a loop finds its registers in place: they are
    // compared rather than stored again (a store costs more than a load).
    std::memcpy(&was_state_ptr, &r.s->STATE, 8);
    std::memcpy(&was_argn_depth, &r.s->CURARGN, 8);
    if (((was_state_ptr ^ state_ptr) | (was_argn_depth ^ argn_depth) |
         (reinterpret_cast<uintptr_t>(CURCMD) ^ reinterpret_cast<uintptr_t>(node)) |
         (reinterpret_cast<uintptr_t>(SCRST.POS) ^ reinterpret_cast<uintptr_t>(pos))) != 0) {
        std::memcpy(&r.s->STATE, &state_ptr, 8);
        std::memcpy(&r.s->CURARGN, &argn_depth, 8);
        CURCMD = node;
        SCRST.POS = pos;
    }
    run_script_command(id);
    if (!SAME(streturn) || !programs_allowed()) [[unlikely]]
        return reload;
    base[at] = SCRIPTRET;
    pc += 11 + 3 * pc[8];
    NEXT();
}
op_Call: {
    const int32_t id = pc[2], argc = pc[3];
    // A cached script that is nested in none, called without the profiler:
    // RUNSCRIPT's own steps for it (nothing can fail, so nothing outside
    // runs), then the callee starts as SUBSTART would start it when its
    // stack room is there; its record is completed where it first stops.
    const int32_t index = r.slot + 1;
    SCRIPTDATA* callee = nullptr;
    if (id > 0 && id < TRIGGER_BASE && index < MAX_SCRIPT_INSTANCES && !SCRIPTPROFILING && INSIDEINTERPRETER &&
        (callee = SCRIPTCACHE_FIND(id)) && callee->PROGRAM && callee->PARENT == 0 &&
        r.s->HEAPEND + callee->VARS <= HEAP_LAST) {
        int32_t* const top = base + OFF + 2;
        const int32_t position = static_cast<int32_t>(top - SCRST.BOTTOM);
        const ScriptProgram* const prog = callee->PROGRAM.get();
        if (int64_t{position} + prog->start_room < SCRST.SIZE) {
            callers[r.slot] = {pc + 5, r.prog};
            // The call node, as CURCMD would be, and the callee's own (none yet).
            SCRIPTINST& cur = SCRIPTINSTS[r.slot];
            cur.CURKIND = tyscript;
            cur.CURVALUE = id;
            cur.CURARGC = argc;
            SCRIPTINST& inst = SCRIPTINSTS[index];
            inst.CURKIND = inst.CURVALUE = inst.CURARGC = -1;
            callee->LASTUSE = ++SCRIPTCTR;
            OLDSCRIPTSTATE& s = SCRAT[index];
            open_frame_record(s, callee);
            // The arguments: the slots below both ARGS and VARS take theirs.
            const int32_t start = r.s->HEAPEND;
            place_frame(s, start, callee, top, std::min({argc, callee->ARGS, callee->VARS}));
            s.STACKBASE = position;
            push_instance(*callee, index);
            r.slot = index;
            r.s = &s;
            r.prog = prog;
            frame0 = HEAP + start;
            base = top;
            SCRIPTRET = 0;
            code = prog->code.data();
            pc = code;
            NEXT();
        }
    }
    SETTLE(pc[4]);
    if (const ScriptProgram* const caller = r.prog; RUNSCRIPT(id, false, false, SCRIPT_CALL_TYPE) == 1) {
        for (int32_t j = argc - 1; j >= 0; j--) SETSCRIPTARG(j, *--SCRST.POS);
        // The callee starts here as SUBSTART would start it when it has a
        // program and its stack room is there; otherwise the loop starts it.
        if (!r.take() || r.s->STATE != ststart || !programs_allowed()) return reload;
        const int32_t position = static_cast<int32_t>(SCRST.POS - SCRST.BOTTOM);
        if (int64_t{position} + start_room(r.prog, r.s->SCRDATA) >= SCRST.SIZE) return reload;
        callers[r.slot - 1] = {pc + 5, caller};
        settled = r.slot;
        r.s->STACKBASE = position;
        r.base = SCRST.POS;
        SCRIPTRET = 0;
        SWITCH_TO(0);
        NEXT();
    }
    SCRST.POS -= argc;
    if (r.slot == NOWSCRIPT) r.s->STATE = streturn;
    if (!SAME(streturn) || !programs_allowed()) return reload;
    pc += 5;
    NEXT();
}
op_RetPush:
    base[OFF] = SCRIPTRET;
    pc += 2;
    NEXT();

called_finished: {
    // A callee whose record was never completed has returned v: nothing
    // outside saw it, and nothing of it stays visible but the counts and
    // SCRIPTRET (FUNCTIONDONE's steps without the rest of its writes; the
    // profiler was off at its call, and the trigger log follows no instance
    // it has not seen). Its caller takes the value where its call returns
    // (RetPush, done here).
    SCRIPTDATA* const script = r.s->SCR;
    script->LASTUSE = ++SCRIPTCTR;
    r.s->SCR = nullptr;
    DEREF_SCRIPT(script);
    SCRIPTRET = v;
    NOWSCRIPT = --r.slot;
    const Caller& back = callers[r.slot];
    r.s = &SCRAT[r.slot];
    r.prog = back.prog;
    frame0 = HEAP + r.s->FRAMES[0].HEAP;
    base = SCRST.BOTTOM + r.s->STACKBASE;
    code = r.prog->code.data();
    pc = back.pc;
    base[OFF] = v;
    pc += 2;
    NEXT();
}
finished:
    // The instance has finished: a caller with a program takes the value
    // where its call returns (RetPush, done here).
    if (const int32_t done = finish_instance(tools); done != 0) return done == 1 ? leave : reload;
    if (r.slot > first && NOWSCRIPT == r.slot - 1) {
        const Caller& back = callers[NOWSCRIPT];
        r.take(NOWSCRIPT);
        settled = r.slot;
        code = r.prog->code.data();
        base = r.base;
        frame0 = r.frame0;
        pc = back.pc;
        base[OFF] = SCRIPTRET;
        pc += 2;
        NEXT();
    }
    // A caller the program started in: the callers to come stand on it.
    if (!r.take() || r.s->STATE != streturn || !programs_allowed()) return reload;
    first = settled = r.slot;
    if (const int32_t to = r.prog->entry(streturn, r.s->PTR, 0); to >= 0) {
        // The caller's RetPush, done here.
        SWITCH_TO(to);
        base[OFF] = SCRIPTRET;
        pc += 2;
        NEXT();
    }
    return reload;

    // The seven forms of each listed operation, then its finish; then the
    // same with a setvar taking the value at once (MathSet), whose operands
    // are read only on the way to math_set.
#define QEL_MATH_HANDLERS(id, name, slowcond, expr) \
    name##_leaves:                                  \
    a = LEAF(pc[3], pc[4]);                         \
    b = LEAF(pc[5], pc[6]);                         \
    RETVALS[1] = b;                                 \
    goto name##_two;                                \
    name##_sleaf:                                   \
    a = base[OFF + 2];                              \
    b = LEAF(pc[5], pc[6]);                         \
    RETVALS[1] = b;                                 \
    goto name##_two;                                \
    name##_stacks:                                  \
    a = base[OFF + 2];                              \
    b = base[OFF + 3];                              \
    RETVALS[1] = b;                                 \
    goto name##_two;                                \
    name##_ln:                                      \
    a = frame0[pc[4]];                              \
    b = pc[6];                                      \
    RETVALS[1] = b;                                 \
    goto name##_two;                                \
    name##_lstack:                                  \
    a = LEAF(pc[3], pc[4]);                         \
    b = base[OFF + 3];                              \
    RETVALS[1] = b;                                 \
    goto name##_two;                                \
    name##_leaf:                                    \
    a = LEAF(pc[3], pc[4]);                         \
    goto name##_one;                                \
    name##_stack:                                   \
    a = base[OFF + 2];                              \
    name##_one:                                     \
    b = RETVALS[1];                                 \
    name##_two:                                     \
    RETVALS[0] = a;                                 \
    if (slowcond) {                                 \
        op = id;                                    \
        goto math_slow;                             \
    }                                               \
    SCRIPTRET = base[OFF] = (expr);                 \
    pc += MATH_LENGTH;                              \
    NEXT();                                         \
    name##_set_leaves:                              \
    a = LEAF(pc[3], pc[4]);                         \
    b = LEAF(pc[5], pc[6]);                         \
    goto name##_set;                                \
    name##_set_sleaf:                               \
    a = base[OFF + 2];                              \
    b = LEAF(pc[5], pc[6]);                         \
    goto name##_set;                                \
    name##_set_stacks:                              \
    a = base[OFF + 2];                              \
    b = base[OFF + 3];                              \
    goto name##_set;                                \
    name##_set_ln:                                  \
    a = frame0[pc[4]];                              \
    b = pc[6];                                      \
    goto name##_set;                                \
    name##_set_lstack:                              \
    a = LEAF(pc[3], pc[4]);                         \
    b = base[OFF + 3];                              \
    goto name##_set;                                \
    name##_set_leaf:                                \
    a = LEAF(pc[3], pc[4]);                         \
    b = RETVALS[1];                                 \
    goto name##_set;                                \
    name##_set_stack:                               \
    a = base[OFF + 2];                              \
    b = RETVALS[1];                                 \
    name##_set:                                     \
    if (slowcond) {                                 \
        RETVALS[1] = b;                             \
        RETVALS[0] = a;                             \
        op = id;                                    \
        goto math_slow;                             \
    }                                               \
    v = (expr);                                     \
    goto math_set;
    QEL_PROGRAM_MATH(QEL_MATH_HANDLERS)
#undef QEL_MATH_HANDLERS

math_set: {
    // The setvar's finish as VarStack does it; what the operation alone
    // would have left (its RETVALS, SCRIPTRET, its entry) nothing sees.
    int32_t* const place = (pc[8] == leafLocal ? frame0 : GLOBAL) + pc[9];
    RETVALS[0] = pc[10];
    RETVALS[1] = v;
    *place = v;
    SCRIPTRET = base[pc[7]] = v;
    pc += MATH_SET_LENGTH;
    NEXT();
}
math_walked: {
    // An operation of 0..MATH_OPS-1 that only the walk's completion does,
    // by itself or with its setvar (MathSet).
    const int32_t code = *pc - opMath;
    op = code % MATH_OPS;
    form = code / MATH_OPS % MATH_FORMS;
    length = code < MATH_FORMS * MATH_OPS ? MATH_LENGTH : MATH_SET_LENGTH;
    goto math_operands;
}
op_MathOther:
    op = pc[7];
    form = pc[8];
    length = MATH_OTHER_LENGTH;
math_operands:
    a = first_is_leaf(form) ? LEAF(pc[3], pc[4]) : base[OFF + 2];
    if (two_arguments(form)) {
        b = second_on_stack(form) ? base[OFF + 3] : LEAF(pc[5], pc[6]);
        RETVALS[1] = b;
    } else {
        b = RETVALS[1];
    }
    RETVALS[0] = a;
    goto math_slow_of_form;
math_slow: {
    // Reached from the listed handlers, whose form the code says.
    const int32_t code = *pc - opMath;
    form = code / MATH_OPS % MATH_FORMS;
    length = code < MATH_FORMS * MATH_OPS ? MATH_LENGTH : MATH_SET_LENGTH;
}
math_slow_of_form: {
    // The node walk's own completion, from its exact state: the arguments'
    // values where the walk left them, SCRIPTRET as the walk has it.
    off = OFF;
    pt = pc[2];
    const ProgramPoint& p = r.prog->points[size_t(pt)];
    base[off + 2] = a;
    if (two_arguments(form)) base[off + 3] = b;
    SETTLE(pt);
    SCRIPTMATH_OP(op);
    if (!SAME(p.state)) return reload;
    if (!programs_allowed()) {
        // The debugger asks for break spots now: the walk goes on, finishing
        // the node as it would (the loop's SUBRETURN, or SUBDOARG's push).
        if (p.state == streturn) return reload;
        t.load();
        t.depth = p.depth - 1;
        t.ptr = p.parent;
        t.argn = p.parent_argn;
        t.cmd = node_at(t.words, p.parent);
        t.sp = base + off;
        t.push(SCRIPTRET);
        t.state = stnext;
        return evaluate_arguments(t, true);
    }
    base[off] = SCRIPTRET;
    if (length == MATH_SET_LENGTH) {
        v = SCRIPTRET;
        goto math_set;
    }
    pc += length;
    NEXT();
}
#undef SWITCH_TO
#undef SAME
#undef SETTLE
#undef SETTLE_CALLERS
#undef VAR
#undef LEAF
#undef OFF
#undef NEXT
}

}  // namespace


// ---- Interfaces --------------------------------------------------------------------------------

std::string OLDSCRIPTSTATE_INIT(int32_t index, SCRIPTDATA* script) {
    const char* err = prepare_instance(index, script);
    return err ? err : "";
}

void report_stale_start() {
    showbug("Starting a stale script");
}

const char* nest_in_parent(int32_t index, const SCRIPTDATA& script) {
    OLDSCRIPTSTATE& s = SCRAT[index];
    int32_t j = index - 1;
    for (;; j--) {
        if (j < 0 || SCRAT[j].STATE < 0) {
            SCRIPTERR("Could not find parent call frame on scrat stack", 8);
            return "corrupt/unsupported script";
        }
        if (SCRAT[j].ID == script.PARENT) break;
    }
    for (int32_t d = 1; d <= script.NESTDEPTH; d++) s.FRAMES[d] = SCRAT[j].FRAMES[d - 1];
    return nullptr;
}

void SETSCRIPTARG(int32_t arg, int32_t value) {
    if (NOWSCRIPT < 0) return;
    const OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
    if (arg >= 0 && arg < s.SCR->ARGS && arg < s.SCR->VARS) HEAP[s.FRAMES[0].HEAP + arg] = value;
}

int32_t ANCESTOR_SCRIPT_ID(int32_t scriptslot, int32_t depth) {
    if (scriptslot < 0 || scriptslot > NOWSCRIPT || depth < 0) return 0;
    for (; depth > 0; depth--) {
        scriptslot--;
        if (scriptslot < 0 || SCRAT[scriptslot].STATE < 0) return 0;
    }
    return SCRAT[scriptslot].ID;
}

int32_t READSCRIPTVAR(int32_t id) {
    if (id < 0) {
        const int32_t* cell = local_cell(id);
        return cell ? *cell : 0;
    }
    if (id <= MAX_GLOBAL) return GLOBAL[id];
    SCRIPTERR("Cannot read global " + std::to_string(id) + ". Out of range", 5);
    return 0;
}

void WRITESCRIPTVAR(int32_t id, int32_t newval) {
    if (id < 0) {
        if (int32_t* cell = local_cell(id)) *cell = newval;
    } else if (id <= MAX_GLOBAL) {
        GLOBAL[id] = newval;
    } else {
        SCRIPTERR("Cannot write global " + std::to_string(id) + ". Out of range", 5);
    }
}

void KILLTOPSCRIPT() {
    if (NOWSCRIPT < 0) return;
    OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
    if (s.STACKBASE >= 0) SETSTACKPOSITION(SCRST, s.STACKBASE);
    s.STATE = stdone;
}

int32_t FUNCTIONDONE() {
    return function_done(tools_look(NOWSCRIPT));
}

bool INTERPRETER_OCCASIONAL_CHECKS() {
    if (++CALLS_SINCE_CHECK < 250) return false;
    return occasional_check_due();
}

void SCRIPTMATH() {
    SCRIPTMATH_OP(CURCMD->VALUE);
}

void SCRIPTMATH_OP(int32_t op) {
    const int32_t a = RETVALS[0], b = RETVALS[1];
    if (math_inline(op, a, b, SCRIPTRET)) return;
    switch (op) {
        case 0:  // random
            SCRIPTRET = floor_to_int32((b + 1.0 - a) * RANDO() + a);
            break;
        case 1:  // exponent
            if (a == 0 && b < 0) {
                SCRIPTERR("Tried to take negative power of zero, 0^" + std::to_string(b), 5);
                return;
            }
            SCRIPTRET = round_to_int32(std::pow(static_cast<double>(a), static_cast<double>(b)));
            break;
        case 2:
            SCRIPTERR("division by zero: " + std::to_string(a) + ",mod,0", 5);
            break;
        case 3:
            SCRIPTERR("division by zero: " + std::to_string(a) + "/0", 5);
            break;
        case 16:  // setvar of a variable outside range or frame: reported
            WRITESCRIPTVAR(a, b);
            SCRIPTRET = b;
            break;
        case 17:    // inc
        case 18: {  // dec
            const int32_t slot = NOWSCRIPT;
            const int32_t old = READSCRIPTVAR(a);
            if (slot >= 0 && instance_stopped(slot)) return;
            const int32_t v = op == 17 ? wrap_add(old, b) : wrap_sub(old, b);
            WRITESCRIPTVAR(a, v);
            SCRIPTRET = v;
            break;
        }
        case 25:
            if (a < 0) {
                SCRIPTERR("Tried to take squareroot of " + std::to_string(a), 5);
                return;
            }
            SCRIPTRET = round_to_int32(std::sqrt(static_cast<double>(a)));
            break;
        default:
            SCRIPTERR("unsupported math function id " + std::to_string(op), 7);
            return;
    }
}

void SCRIPTINTERPRETER() {
    if (NOWSCRIPT < 0) return;
    OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
    if (s.STATE < 0) {
        SCRIPTERR("illegally suspended script", 8);
        s.STATE = -s.STATE;
        return;
    }
    if (s.STATE == stnone) {
        SCRIPTERR("script " + std::to_string(NOWSCRIPT) + " became stateless", 8);
        return;
    }
    if (s.STATE == stwait) return;
    SCRIPTINTERPRETER_LOOP();
}

void SCRIPTINTERPRETER_LOOP() {
    profiler_start_fibre_timing();
    SCRIPTINSTS[NOWSCRIPT].STARTED = true;
    NEXT_INTERPRETER_CHECK_TIME = allmodex_clock.now() + 1.1;
    INTERRUPTION_GRACE_PERIOD = true;
    Top t;
    t.load();
    for (;;) {
        Flow flow = go_on;
        if (t.prog && programs_allowed() && t.state >= ststart && t.state <= stdoarg) {
            // The program takes over where it has an entry for the walk's state.
            int32_t at = -1;
            if (t.state == ststart) {
                flow = SUBSTART(t);
                at = flow == go_on ? 0 : -1;
            } else {
                at = t.prog->entry(static_cast<int32_t>(t.state), static_cast<int32_t>(t.ptr),
                                   static_cast<int32_t>(t.argn));
            }
            if (at >= 0) flow = run_program(t, at);
            if (at >= 0 || flow != go_on) {
                if (flow == leave) break;
                if (flow == reload && !t.load()) break;
                continue;
            }
        }
        switch (t.state) {
            case ststart:
                flow = SUBSTART(t);
                break;
            case stdoarg:
                flow = SUBDOARG(t);
                break;
            case streturn:
                SUBRETURN(t);
                break;
            case stnext:
                flow = next_step(t);
                break;
            case stwait: {
                t.store();
                SCRIPTINST& inst = SCRIPTINSTS[t.slot];
                inst.CURKIND = t.cmd->KIND;
                inst.CURVALUE = t.cmd->VALUE;
                inst.CURARGC = t.cmd->ARGC;
                flow = leave;
                break;
            }
            case stdone:
                t.store();
                flow = finish_instance(tools_look(NOWSCRIPT)) == 1 ? leave : reload;
                break;
            case sttriggered:
                t.store();
                if (script_log_enabled() && LAST_QUEUED_SCRIPT && interpreter_hooks.watched_script_triggered)
                    interpreter_hooks.watched_script_triggered(*LAST_QUEUED_SCRIPT);
                SCRIPTINSTS[t.slot].STARTED = true;
                if (t.slot <= NOWSCRIPT) SCRAT[t.slot].STATE = ststart;
                flow = reload;
                break;
            case sterror:
                t.store();
                KILLALLSCRIPTS();
                flow = leave;
                break;
            case stexit:
                t.store();
                flow = leave;
                break;
            default:
                // No transition makes another state; the instance cannot go on.
                flow = fail(t, t.state < 0 ? std::string("illegally suspended script")
                                           : "script " + std::to_string(t.slot) + " became stateless",
                            8);
                break;
        }
        if (flow == leave) break;
        if (flow == reload && !t.load()) break;
    }
    profiler_stop_fibre_timing();
}

// ---- The tree check ------------------------------------------------------------------------------

std::string CHECK_SCRIPT_TREE(const SCRIPTDATA& script) {
    const int32_t* const w = script.PTR.get();
    const int64_t size = script.SIZE;
    if (!w) return "no words";
    auto at = [](int64_t p) { return std::to_string(p); };

    // What is wrong with the node at p itself ("" when nothing); descends is
    // set when its arguments are evaluated (and so must be checked).
    auto check_node = [&](int64_t p, bool& descends) -> std::string {
        descends = false;
        const int32_t kind = w[p], value = w[p + 1], argc = w[p + 2];
        switch (kind) {
            case tynumber:
            case tyglobal:
                return "";
            case tylocal:
                if (value < 0 || value >= script.VARS)
                    return "local variable slot " + at(value) + " of node " + at(p) +
                           " is outside the script's " + at(script.VARS) + " slots";
                return "";
            case tynonlocal: {
                const int32_t depth = value >> 8, slot = value & 255;
                if (value < 0 || depth > script.NESTDEPTH)
                    return "nonlocal variable " + at(value) + " of node " + at(p) +
                           " reaches depth " + at(depth) + ", beyond the script's nesting depth " +
                           at(script.NESTDEPTH);
                if (depth == 0 && slot >= script.VARS)
                    return "local variable slot " + at(slot) + " of node " + at(p) +
                           " is outside the script's " + at(script.VARS) + " slots";
                return "";
            }
            default:
                if (kind <= 0) return "";  // reported where it is reached
                break;
        }
        if (argc < 0 || p + 3 + argc > size)
            return "node " + at(p) + " has " + at(argc) + " arguments, more than the script's " +
                   at(size) + " words hold";
        if (kind == tyflow) {
            const bool one = value == flowreturn || value == flowexitreturn ||
                             value == flowbreak || value == flowcontinue;
            if (one && argc != 1)
                return "flow node " + at(p) + " (id " + at(value) + ") has " + at(argc) +
                       " arguments instead of 1";
            if (value == flowswitch && argc < 2)
                return "switch node " + at(p) + " has " + at(argc) + " arguments, fewer than 2";
        }
        descends = true;
        return "";
    };

    // Depth-first from the root; a node on the current path met again is a
    // cycle. The words are a tree: a node whose arguments are evaluated may
    // have only one parent (sharing one would let a few words run for an
    // exponential time); numbers and variables may be shared.
    enum : uint8_t { unseen, on_path, checked };
    std::vector<uint8_t> mark(static_cast<size_t>(size), unseen);
    struct Visit {
        int64_t node;
        int32_t next_arg;
    };
    std::vector<Visit> path;
    bool descends = false;
    if (std::string what = check_node(0, descends); !what.empty()) return what;
    mark[0] = on_path;
    path.push_back({0, 0});
    while (!path.empty()) {
        Visit& v = path.back();
        if (v.next_arg >= w[v.node + 2]) {
            mark[v.node] = checked;
            path.pop_back();
            continue;
        }
        const int32_t argi = v.next_arg++;
        const int64_t child = w[v.node + 3 + argi];
        if (child < 0 || child + 3 > size)
            return "argument " + at(argi) + " of node " + at(v.node) + " points at word " +
                   at(child) + ", outside the script's " + at(size) + " words";
        if (mark[child] == on_path)
            return "node " + at(child) + " contains itself (argument " + at(argi) + " of node " +
                   at(v.node) + ")";
        if (mark[child] == checked)
            return "node " + at(child) + " is an argument of more than one node (argument " +
                   at(argi) + " of node " + at(v.node) + ")";
        if (std::string what = check_node(child, descends); !what.empty()) return what;
        if (descends) {
            mark[child] = on_path;
            path.push_back({child, 0});
        }
    }
    return "";
}
