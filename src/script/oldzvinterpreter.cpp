#include "script/oldzvinterpreter.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "gamedata/scripterr.h"
#include "graphics/allmodex.h"
#include "script/scripting.h"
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

SCRIPTCOMMAND* node_at(int32_t* words, int32_t ptr) {
    return reinterpret_cast<SCRIPTCOMMAND*>(words + ptr);
}

// ---- The evaluation stack ------------------------------------------------------------------
// Room is reserved once per node (RESERVE_*), so pushes need no test; the tree
// check guarantees that no node pops more than it pushed.
constexpr int32_t RESERVE_ROOT = 5, RESERVE_NODE = 7;

inline void push(int32_t v) {
    *SCRST.POS++ = v;
}
inline int32_t pop() {
    return *--SCRST.POS;
}
inline void drop(int32_t n) {
    SCRST.POS -= n;
}
// Entry back from the top: 1 is the top.
inline int32_t peek(int32_t back) {
    return SCRST.POS[-back];
}
inline int32_t stack_position() {
    return static_cast<int32_t>(SCRST.POS - SCRST.BOTTOM);
}

// Room for n more entries; false (after a report) when the stack cannot grow.
bool reserve(int32_t n) {
    if (int64_t{stack_position()} + n < SCRST.SIZE) return true;
    CHECKOVERFLOW(SCRST, n);
    if (int64_t{stack_position()} + n < SCRST.SIZE) return true;
    SCRIPTERR("script stack overflow: out of memory", 8);
    return false;
}

// ---- Node properties -------------------------------------------------------------------------
// Flow statements and math operations that decide between their arguments
// (the next step looks at each evaluated argument before the next one).
inline bool decides_between_args(const SCRIPTCOMMAND* n) {
    if (n->KIND == tyflow) return n->VALUE == flowif || n->VALUE > flowelse;
    return n->KIND == tymath && n->VALUE >= 20 && n->VALUE <= 22;
}
inline bool is_flow(const SCRIPTCOMMAND* n, int32_t id) {
    return n->KIND == tyflow && n->VALUE == id;
}

// ---- Variables -------------------------------------------------------------------------------
// The corrupt-data stop of the top instance.
void stop_corrupt(const std::string& what) {
    SCRIPTERR("script data corrupt: " + what, 7);
    if (NOWSCRIPT >= 0) SCRAT[NOWSCRIPT].STATE = sterror;
}

// The HEAP cell of local or nonlocal variable id (negative), or null after a
// report when it lies outside the top instance's frames.
int32_t* local_cell(int32_t id) {
    if (NOWSCRIPT < 0) {
        SCRIPTERR("Cannot access local variable " + std::to_string(id) + ": no script is running", 8);
        return nullptr;
    }
    OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
    const int64_t m = -int64_t{id} - 1;
    const int64_t slot = m % 256, depth = m / 256;
    if (depth > MAX_NESTDEPTH || slot >= s.FRAMES[depth].SIZE) {
        stop_corrupt("variable " + std::to_string(id) + " (slot " + std::to_string(slot) +
                     " at depth " + std::to_string(depth) + ") lies outside the frames of script " +
                     std::to_string(s.ID));
        return nullptr;
    }
    return &HEAP[s.FRAMES[depth].HEAP + slot];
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

// ---- The state machine's steps ---------------------------------------------------------------
void SUBSTART() {
    OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
    CURCMD = node_at(s.SCRDATA, s.PTR);
    SCRIPTRET = 0;
    s.STATE = stnext;
    s.STACKBASE = stack_position();
    if (!reserve(CURCMD->ARGC + RESERVE_ROOT)) {
        s.STATE = sterror;
        return;
    }
    if (CURCMD->KIND != tyflow) {
        SCRIPTERR("Root script command not flow, but " + std::to_string(CURCMD->KIND), 7);
        s.STATE = sterror;
        return;
    }
    if (!s.SCR->CORRUPT.empty()) stop_corrupt(s.SCR->CORRUPT);
}

// Evaluates the current node's arguments: numbers, variables and math
// operations on them without returning to the loop; anything else is
// descended into and handed back to the loop.
void SUBDOARG() {
    const int32_t slot = NOWSCRIPT;
    OLDSCRIPTSTATE& s = SCRAT[slot];
    s.STATE = stnext;
    int32_t* const words = s.SCRDATA;
    const int32_t frame0 = s.FRAMES[0].HEAP;
    SCRIPTCOMMAND* cmd = CURCMD;
    for (;;) {
        const int32_t argptr = cmd->ARGS(s.CURARGN);
        SCRIPTCOMMAND* const arg = node_at(words, argptr);
        switch (arg->KIND) {
            case tynumber:
                push(arg->VALUE);
                break;
            case tyglobal:
                if (static_cast<uint32_t>(arg->VALUE) > MAX_GLOBAL) {
                    SCRIPTERR("Illegal global variable id " + std::to_string(arg->VALUE), 5);
                    s.STATE = sterror;
                    return;
                }
                push(GLOBAL[arg->VALUE]);
                break;
            case tylocal:
                push(HEAP[frame0 + arg->VALUE]);
                break;
            case tynonlocal: {
                const OLDSCRIPTFRAME& f = s.FRAMES[arg->VALUE >> 8];
                const int32_t at = arg->VALUE & 255;
                if (at >= f.SIZE) {
                    stop_corrupt("nonlocal variable " + std::to_string(arg->VALUE) + " of node " +
                                 std::to_string(argptr) + " lies outside its frame of " +
                                 std::to_string(f.SIZE) + " slots");
                    return;
                }
                push(HEAP[f.HEAP + at]);
                break;
            }
            default:
                if (arg->KIND <= 0) {
                    SCRIPTERR("Illegal statement type " + std::to_string(arg->KIND), 7);
                    s.STATE = sterror;
                    return;
                }
                s.DEPTH++;
                if (!reserve(arg->ARGC + RESERVE_NODE)) {
                    s.STATE = sterror;
                    return;
                }
                push(s.PTR);
                push(s.CURARGN);
                CURCMD = cmd = arg;
                s.PTR = argptr;
                s.CURARGN = 0;
                SCRIPTRET = 0;
                if (arg->ARGC == 0) return;
                continue;
        }
        // A value was pushed for argument CURARGN of cmd.
        for (;;) {
            if (++s.CURARGN < cmd->ARGC) {
                if (decides_between_args(cmd)) return;
                break;
            }
            // Math with more arguments than its form is finished by the next
            // step, which takes them all.
            if (cmd->KIND != tymath || cmd->ARGC > 2) return;
            if (cmd->ARGC == 2) RETVALS[1] = pop();
            RETVALS[0] = pop();
            SCRIPTMATH_OP(cmd->VALUE);
            if (instance_stopped(slot)) return;
            s.DEPTH--;
            s.CURARGN = pop();
            s.PTR = pop();
            CURCMD = cmd = node_at(words, s.PTR);
            push(SCRIPTRET);
        }
    }
}

void SUBRETURN() {
    OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
    if (--s.DEPTH < 0) {
        s.STATE = stdone;
        return;
    }
    s.CURARGN = pop();
    s.PTR = pop();
    CURCMD = node_at(s.SCRDATA, s.PTR);
    push(SCRIPTRET);
    s.CURARGN++;
    s.STATE = stnext;
    if (s.CURARGN < CURCMD->ARGC && !decides_between_args(CURCMD)) s.STATE = stdoarg;
}

void UNWINDTODO(int32_t levels) {
    OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
    for (;;) {
        if (levels < 1) {
            SUBRETURN();
            return;
        }
        if (--s.DEPTH < 0) {
            s.STATE = stdone;
            return;
        }
        s.CURARGN = pop();
        s.PTR = pop();
        CURCMD = node_at(s.SCRDATA, s.PTR);
        if (is_flow(CURCMD, flowdo)) levels--;
        drop(is_flow(CURCMD, flowswitch) ? 2 : s.CURARGN);
    }
}

// "switch" past its switch value: the last value v and the match flag are on
// top (0 searching, 1 a block ran, 2 falling through into the next block).
void switch_step(OLDSCRIPTSTATE& s, const SCRIPTCOMMAND* n) {
    if (s.CURARGN == 1) {
        push(0);
        s.STATE = stdoarg;
        return;
    }
    const int32_t v = pop();
    int32_t flag = pop();
    if (flag == 1) {
        drop(1);
        SCRIPTRET = 0;
        s.STATE = streturn;
        return;
    }
    if (flag == 0) {
        if (v == peek(1)) flag = 1;
    } else {
        flag = 1;
    }
    for (;;) {
        if (s.CURARGN >= n->ARGC) {
            drop(1);
            SCRIPTRET = 0;
            s.STATE = streturn;
            return;
        }
        const bool flow = node_at(s.SCRDATA, n->ARGS(s.CURARGN))->KIND == tyflow;
        if ((flag == 1 && flow) || (flag == 0 && (!flow || s.CURARGN == n->ARGC - 1))) {
            push(flag);
            s.STATE = stdoarg;
            return;
        }
        s.CURARGN++;
    }
}

// The next step for a node with arguments left to evaluate.
void next_argument(OLDSCRIPTSTATE& s, const SCRIPTCOMMAND* n) {
    const int32_t i = s.CURARGN;
    s.STATE = stdoarg;
    if (i == 0) return;
    if (n->KIND == tymath) {
        if (n->VALUE == 20 && peek(1) == 0) {
            drop(i);
            SCRIPTRET = 0;
            s.STATE = streturn;
        } else if (n->VALUE == 21 && peek(1) != 0) {
            drop(i);
            SCRIPTRET = 1;
            s.STATE = streturn;
        }
        return;
    }
    if (n->KIND != tyflow) return;
    switch (n->VALUE) {
        case flowif:
            if (i == 1) {
                if (peek(1) != 0) return;
                if (n->ARGC < 3) {
                    // No else-block: the statement's value is 0.
                    drop(1);
                    SCRIPTRET = 0;
                    s.STATE = streturn;
                    return;
                }
                s.CURARGN = 2;
                push(0);
            } else if (i == 2) {
                drop(2);
                SCRIPTRET = 0;
                s.STATE = streturn;
            } else {
                SCRIPTERR("if statement overstepped bounds", 8);
                s.STATE = sterror;
            }
            return;
        case flowwhile:
            if (i == 1) {
                if (peek(1) != 0) return;
                drop(1);
                SCRIPTRET = 0;
                s.STATE = streturn;
            } else {
                SCRIPTERR("while statement has jumped the curb", 8);
                s.STATE = sterror;
            }
            return;
        case flowfor:
            if (i == 2) {
                WRITESCRIPTVAR(peek(2), peek(1));
            } else if (i == 4) {
                if (debug_scripts_word() & DEBUG_LOOP_FLAG) {
                    script_breakpoint(BREAK_FOR_TEST);
                    if (NOWSCRIPT < 0 || &SCRAT[NOWSCRIPT] != &s || s.STATE != stdoarg) return;
                }
                const int32_t v = READSCRIPTVAR(peek(4));
                if (s.STATE == sterror) return;
                const int32_t end = peek(2), step = peek(1);
                if ((v > end && step > 0) || (v < end && step < 0)) {
                    drop(4);
                    SCRIPTRET = 0;
                    s.STATE = streturn;
                }
            } else if (i != 1 && i != 3) {
                SCRIPTERR("for statement is being difficult", 8);
                s.STATE = sterror;
            }
            return;
        case flowswitch:
            switch_step(s, n);
            return;
        default:
            return;
    }
}

// The next step for a flow node whose arguments are all evaluated. False when
// the loop must be left.
bool finish_flow(OLDSCRIPTSTATE& s, const SCRIPTCOMMAND* n) {
    const int32_t i = s.CURARGN;
    switch (n->VALUE) {
        case flowwhile:
            if (i != 2) {
                SCRIPTERR("while fell out of bounds, landed on " + std::to_string(i), 8);
                KILLALLSCRIPTS();
                return false;
            }
            if (!INTERPRETER_OCCASIONAL_CHECKS()) {
                drop(2);
                s.CURARGN = 0;
            }
            return true;
        case flowfor:
            if (i != 5) {
                SCRIPTERR("for fell out of bounds, landed on " + std::to_string(i), 8);
                KILLALLSCRIPTS();
                return false;
            }
            if (!INTERPRETER_OCCASIONAL_CHECKS()) {
                drop(1);
                const int32_t counter = peek(4), step = peek(1);
                if (counter < 0) {
                    if (int32_t* cell = local_cell(counter)) *cell = wrap_add(*cell, step);
                } else {
                    WRITESCRIPTVAR(counter, wrap_add(READSCRIPTVAR(counter), step));
                }
                s.CURARGN = 4;
            }
            return true;
        case flowreturn:
            s.RET = pop();
            s.STATE = streturn;
            return true;
        case flowexit:
            KILLTOPSCRIPT();
            return true;
        case flowexitreturn:
            s.RET = pop();
            KILLTOPSCRIPT();
            return true;
        case flowbreak:
            UNWINDTODO(pop());
            if (s.STATE != stdone && (is_flow(CURCMD, flowfor) || is_flow(CURCMD, flowwhile))) {
                drop(s.CURARGN);
                SCRIPTRET = 0;
                s.STATE = streturn;
            }
            return true;
        case flowcontinue:
            if (INTERPRETER_OCCASIONAL_CHECKS()) return true;
            UNWINDTODO(pop());
            if (s.STATE == stdone) {
                if (s.DEPTH < 0)
                    SCRIPTERR("continue used outside of a do(), script will be exited", 5);
            } else if (is_flow(CURCMD, flowswitch) && s.CURARGN >= 2) {
                // Fall through: the flag becomes 2, with a dummy last value.
                drop(2);
                push(2);
                push(0);
            } else if (!is_flow(CURCMD, flowfor) && !is_flow(CURCMD, flowwhile)) {
                drop(1);
                s.CURARGN--;
            }
            return true;
        case flowswitch:
            drop(3);
            SCRIPTRET = 0;
            s.STATE = streturn;
            return true;
        default:
            drop(i);
            SCRIPTRET = 0;
            s.STATE = streturn;
            return true;
    }
}

// The next step. False when the loop must be left.
bool next_step() {
    if (debug_scripts_word() & DEBUG_STEP_FLAG) {
        const int32_t slot = NOWSCRIPT;
        script_breakpoint(BREAK_NEXT_STEP);
        if (NOWSCRIPT != slot || SCRAT[slot].STATE != stnext) return true;
    }
    OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
    const SCRIPTCOMMAND* const n = CURCMD;
    if (s.CURARGN < n->ARGC) {
        next_argument(s, n);
        return true;
    }
    switch (n->KIND) {
        case tymath:
        case tyfunct: {
            if (n->ARGC > MAX_COMMAND_ARGS) {
                SCRIPTERR("More command arguments than supported", 7);
                KILLALLSCRIPTS();
                return false;
            }
            for (int32_t j = n->ARGC - 1; j >= 0; j--) RETVALS[j] = pop();
            s.STATE = streturn;
            if (n->KIND == tymath) {
                SCRIPTMATH_OP(n->VALUE);
            } else if (interpreter_hooks.script_functions) {
                interpreter_hooks.script_functions(n->VALUE);
            } else {
                SCRIPTRET = 0;
                SCRIPTERR("Unsupported script command " + std::to_string(n->VALUE), 7);
            }
            return true;
        }
        case tyscript:
            if (RUNSCRIPT(n->VALUE, false, false, "indirect") == 1) {
                for (int32_t j = n->ARGC - 1; j >= 0; j--) SETSCRIPTARG(j, pop());
            } else {
                drop(n->ARGC);
                s.STATE = streturn;
            }
            return true;
        case tyflow:
            return finish_flow(s, n);
        default:
            if (n->KIND <= 0) {
                SCRIPTERR("stnext encountered noop " + std::to_string(n->VALUE) + " at " +
                              std::to_string(s.PTR) + " in " + std::to_string(NOWSCRIPT),
                          7);
            } else {
                SCRIPTERR("illegal kind " + std::to_string(n->KIND) + " " +
                              std::to_string(n->VALUE) + " in stnext",
                          7);
            }
            KILLALLSCRIPTS();
            return false;
    }
}

}  // namespace

// ---- Interfaces --------------------------------------------------------------------------------

std::string OLDSCRIPTSTATE_INIT(int32_t index, SCRIPTDATA* script) {
    OLDSCRIPTSTATE& s = SCRAT[index];
    s.STATE = ststart;
    s.PTR = s.RET = s.DEPTH = s.CURARGN = 0;
    s.STACKBASE = -1;
    s.SCR = script;
    s.SCRDATA = script->PTR.get();
    s.ID = std::abs(script->ID);
    if (script->ID < 0) showbug("Starting a stale script");

    const int32_t start = index == 0 ? 0 : SCRAT[index - 1].HEAPEND;
    s.FRAMES[0] = {start, script->VARS};
    for (int32_t d = 1; d <= MAX_NESTDEPTH; d++) s.FRAMES[d] = {};
    s.HEAPEND = start + script->VARS;
    if (s.HEAPEND > HEAP_LAST) return "script heap overflow";
    for (int32_t i = start; i < s.HEAPEND; i++) HEAP[i] = 0;

    if (script->PARENT != 0) {
        int32_t j = index - 1;
        for (;; j--) {
            if (j < 0 || SCRAT[j].STATE < 0) {
                SCRIPTERR("Could not find parent call frame on scrat stack", 8);
                return "corrupt/unsupported script";
            }
            if (SCRAT[j].ID == script->PARENT) break;
        }
        for (int32_t d = 1; d <= script->NESTDEPTH; d++) s.FRAMES[d] = SCRAT[j].FRAMES[d - 1];
    }
    CURCMD = node_at(s.SCRDATA, 0);
    return "";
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
    OLDSCRIPTSTATE& done = SCRAT[NOWSCRIPT];
    SCRIPTCTR++;
    if (done.SCR) done.SCR->LASTUSE = SCRIPTCTR;
    if (SCRIPTPROFILING && interpreter_hooks.script_return_timing)
        interpreter_hooks.script_return_timing();
    if (SCRIPTINSTS[NOWSCRIPT].WATCHED && interpreter_hooks.watched_script_finished)
        interpreter_hooks.watched_script_finished();
    if (done.SCR) DEREF_SCRIPT(done.SCR);
    done.SCR = nullptr;
    SCRIPTINSTS[NOWSCRIPT].SCR = nullptr;
    if (--NOWSCRIPT < 0) return 1;

    OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
    CURCMD = node_at(s.SCRDATA, s.PTR);
    if (s.STATE < 0) {
        s.STATE = -s.STATE;
        if (SCRIPTINSTS[NOWSCRIPT].WATCHED && interpreter_hooks.watched_script_resumed)
            interpreter_hooks.watched_script_resumed();
        profiler_start_fibre_timing();
        return 2;
    }
    SCRIPTRET = done.RET;
    s.STATE = streturn;
    return 0;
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
        case 2:  // mod
            if (b == 0) {
                SCRIPTERR("division by zero: " + std::to_string(a) + ",mod,0", 5);
                return;
            }
            SCRIPTRET = wrap_mod(a, b);
            break;
        case 3:  // divide
            if (b == 0) {
                SCRIPTERR("division by zero: " + std::to_string(a) + "/0", 5);
                return;
            }
            SCRIPTRET = wrap_div(a, b);
            break;
        case 4: SCRIPTRET = wrap_mul(a, b); break;
        case 5: SCRIPTRET = wrap_sub(a, b); break;
        case 6: SCRIPTRET = wrap_add(a, b); break;
        case 7: SCRIPTRET = a ^ b; break;
        case 8: SCRIPTRET = a | b; break;
        case 9: SCRIPTRET = a & b; break;
        case 10: SCRIPTRET = bool_value(a == b); break;
        case 11: SCRIPTRET = bool_value(a != b); break;
        case 12: SCRIPTRET = bool_value(a < b); break;
        case 13: SCRIPTRET = bool_value(a > b); break;
        case 14: SCRIPTRET = bool_value(a <= b); break;
        case 15: SCRIPTRET = bool_value(a >= b); break;
        case 16:  // setvar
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
        case 19: SCRIPTRET = bool_value(a == 0); break;
        case 20:  // &&, reached only with a true first argument
        case 21:  // ||, reached only with a false first argument
            SCRIPTRET = bool_value(b != 0);
            break;
        case 22: SCRIPTRET = bool_value((a != 0) != (b != 0)); break;
        case 23: SCRIPTRET = a < 0 ? wrap_neg(a) : a; break;
        case 24: SCRIPTRET = (a > 0) - (a < 0); break;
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
    while (NOWSCRIPT >= 0) {
        OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
        switch (s.STATE) {
            case ststart:
                SUBSTART();
                continue;
            case stdoarg:
                SUBDOARG();
                continue;
            case streturn:
                SUBRETURN();
                continue;
            case stnext:
                if (next_step()) continue;
                break;
            case stwait: {
                SCRIPTINST& inst = SCRIPTINSTS[NOWSCRIPT];
                inst.CURKIND = CURCMD->KIND;
                inst.CURVALUE = CURCMD->VALUE;
                inst.CURARGC = CURCMD->ARGC;
                break;
            }
            case stdone: {
                const int32_t r = FUNCTIONDONE();
                if (r == 1) break;
                if (r == 2) {
                    WANTIMMEDIATE = SCRIPTINSTS[NOWSCRIPT].WAITING != WAITINGONNOTHING ? -1 : -2;
                    if (debug_scripts_word() & DEBUG_STEP_FLAG) script_breakpoint(BREAK_FIBRE_RESUMED);
                }
                continue;
            }
            case sttriggered:
                if (script_log_enabled() && LAST_QUEUED_SCRIPT &&
                    interpreter_hooks.watched_script_triggered)
                    interpreter_hooks.watched_script_triggered(*LAST_QUEUED_SCRIPT);
                SCRIPTINSTS[NOWSCRIPT].STARTED = true;
                s.STATE = ststart;
                continue;
            case sterror:
                KILLALLSCRIPTS();
                break;
            case stexit:
                break;
            default:
                // No transition makes another state; the instance cannot go on.
                if (s.STATE < 0)
                    SCRIPTERR("illegally suspended script", 8);
                else
                    SCRIPTERR("script " + std::to_string(NOWSCRIPT) + " became stateless", 8);
                s.STATE = sterror;
                continue;
        }
        break;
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
