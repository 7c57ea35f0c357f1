#include "script/oldzvinterpreter.h"

#include <algorithm>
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
// Room reserved on the evaluation stack once per node: the root and nested
// nodes push at most their arguments' values, their parent's saved position
// and the few entries of "if" and "switch" within this.
constexpr int32_t RESERVE_ROOT = 5, RESERVE_NODE = 7;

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
    // The script's compiled expressions (COMPILE_SCRIPT_EXPRESSIONS).
    const int32_t* expr_at = nullptr;
    const int32_t* exprs = nullptr;

    bool load() {
        slot = NOWSCRIPT;
        if (slot < 0) return false;
        s = &SCRAT[slot];
        words = s->SCRDATA;
        const SCRIPTDATA* scr = s->SCR;
        const bool compiled = scr && !scr->EXPRESSION_AT.empty();
        expr_at = compiled ? scr->EXPRESSION_AT.data() : nullptr;
        exprs = compiled ? scr->EXPRESSIONS.data() : nullptr;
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

// ---- Compiled expressions ------------------------------------------------------------------------
// A program is the evaluation stack's reserve, then operations. A leaf
// (number, global or local) is written as its kind (xNum, xGlobal, xLocal)
// and value. "pair" is the parent node and its argument number that a
// descent saves (-1 -1: the instance's own registers).
enum ExprOp : int32_t {
    xNum,        // value: push it
    xGlobal,     // id: push the global
    xLocal,      // slot: push the own-frame local
    xBegin,      // pair: descend into a node (push the pair)
    xBeginLeaf,  // pair, leaf: descend and push the node's first argument
    xBlockEnd,   // node, argc, nesting: "do", "then" or "else" finished (value 0)
    // Math completions, by operation id. Each pops the arguments into
    // RETVALS, then the saved pair, and pushes the value.
    xMath = 8,                // + op; node, argc, nesting
    xMathLeaves = xMath + 26,  // + op; node, nesting, pair, leaf, leaf: descend and finish a node of two leaves
    xMathLastLeaf = xMathLeaves + 26,  // + op; node, nesting, leaf: the second argument is a leaf
    xOpCount = xMathLastLeaf + 26,
};
constexpr int32_t MATH_OPS = 26;

// The math operations a program finishes itself: id, name, when it needs the
// node walk's completion instead (a report may follow), and the value. cell
// is the variable of setvar, inc and dec.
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
    X(16, setvar, !(cell = var_cell(t.s, a)), *cell = b)                       \
    X(17, inc, !(cell = var_cell(t.s, a)), *cell = wrap_add(*cell, b))         \
    X(18, dec, !(cell = var_cell(t.s, a)), *cell = wrap_sub(*cell, b))         \
    X(19, lnot, false, bool_value(a == 0))                                     \
    X(23, abs, false, a < 0 ? wrap_neg(a) : a)                                 \
    X(24, sign, false, (a > 0) - (a < 0))

// Whether a program finishes operation op itself (in any of its forms).
constexpr bool program_finishes(int32_t op) {
#define QEL_LISTED(id, name, slowcond, expr) op == id ||
    return QEL_PROGRAM_MATH(QEL_LISTED) false;
#undef QEL_LISTED
}

// Runs the program at `at` for the current node's next argument, as SUBDOARG
// would descend into it and complete it: the value ends up pushed and the
// registers as they were. The stack, RETVALS and SCRIPTRET go through the
// node walk's states; at a report, or where the debugger wants a next step,
// the registers are exactly the node walk's at that node, which takes over
// from there. One dispatch per operation, each from its own place (labels as
// values), as lvm.c does.
Flow run_expression(Top& t, int32_t at) {
    const int32_t* x = t.exprs + at;
    if (!reserve(t, *x++)) return fail(t, "script stack overflow: out of memory", 8);
    const int64_t base_depth = t.depth;
    const int32_t frame0 = t.s->FRAMES[0].HEAP;
    int32_t* sp = t.sp;
    bool walked = false;
    // The node being finished: its value, where it is, how far the program
    // moves on after it, its operation.
    int32_t value = 0, node = 0, argc = 0, nesting = 0, length = 0, op = 0;
    int32_t a = 0, b = 0;
    int32_t* cell = nullptr;
    auto leaf = [&](int32_t kind, int32_t v) {
        return kind == xNum ? v : kind == xLocal ? HEAP[frame0 + v] : GLOBAL[v];
    };
    auto pair = [&](int32_t parent, int32_t parent_argn) {
        sp[0] = parent < 0 ? static_cast<int32_t>(t.ptr) : parent;
        sp[1] = parent < 0 ? static_cast<int32_t>(t.argn) : parent_argn;
        sp += 2;
        SCRIPTRET = 0;
    };

    // Every operation not listed finishes through the node walk. Label
    // addresses exist only in here, so the table is filled at the first run
    // (main thread only).
    static void* dispatch[xOpCount];
    if (!dispatch[xNum]) {
        for (void*& d : dispatch) d = &&walk;
        dispatch[xNum] = &&num;
        dispatch[xGlobal] = &&global;
        dispatch[xLocal] = &&local;
        dispatch[xBegin] = &&begin;
        dispatch[xBeginLeaf] = &&begin_leaf;
        dispatch[xBlockEnd] = &&block_end;
#define QEL_LABELS(id, name, slowcond, expr) \
    dispatch[xMath + id] = &&name;           \
    dispatch[xMathLeaves + id] = &&name##_leaves; \
    dispatch[xMathLastLeaf + id] = &&name##_last_leaf;
        QEL_PROGRAM_MATH(QEL_LABELS)
#undef QEL_LABELS
    }
#define NEXT() goto* dispatch[*x]

    NEXT();
num:
    *sp++ = x[1];
    x += 2;
    NEXT();
global:
    *sp++ = GLOBAL[x[1]];
    x += 2;
    NEXT();
local:
    *sp++ = HEAP[frame0 + x[1]];
    x += 2;
    NEXT();
begin:
    pair(x[1], x[2]);
    x += 3;
    NEXT();
begin_leaf:
    pair(x[1], x[2]);
    *sp++ = leaf(x[3], x[4]);
    x += 5;
    NEXT();
block_end:
    if (debug_flags() & DEBUG_STEP_FLAG) {
        // The debugger breaks at the block's next step.
        t.ptr = x[1];
        t.argn = x[2];
        t.depth = base_depth + x[3];
        t.cmd = node_at(t.words, x[1]);
        t.sp = sp;
        t.store();
        return reload;
    }
    node = x[1], argc = x[2], nesting = x[3], length = 4;
    sp -= argc;
    value = 0;
    goto done;

    // The three forms of each listed operation: arguments from the stack,
    // both arguments leaves, the second argument a leaf.
#define QEL_HANDLERS(id, name, slowcond, expr)         \
    name:                                              \
    node = x[1], argc = x[2], nesting = x[3], length = 4; \
    if (argc == 2) RETVALS[1] = *--sp;                 \
    RETVALS[0] = *--sp;                                \
    goto name##_finish;                                \
    name##_leaves:                                     \
    node = x[1], nesting = x[2], argc = 2, length = 9; \
    pair(x[3], x[4]);                                  \
    RETVALS[0] = leaf(x[5], x[6]);                     \
    RETVALS[1] = leaf(x[7], x[8]);                     \
    goto name##_finish;                                \
    name##_last_leaf:                                  \
    node = x[1], nesting = x[2], argc = 2, length = 5; \
    RETVALS[1] = leaf(x[3], x[4]);                     \
    RETVALS[0] = *--sp;                                \
    name##_finish:                                     \
    a = RETVALS[0];                                    \
    b = RETVALS[1];                                    \
    op = id;                                           \
    if (slowcond) goto walk_finish;                    \
    value = (expr);                                    \
    goto done;
    QEL_PROGRAM_MATH(QEL_HANDLERS)
#undef QEL_HANDLERS

walk:
    // An operation of the plain form that the program does not finish itself.
    op = x[0] - xMath, node = x[1], argc = x[2], nesting = x[3], length = 4;
    if (argc == 2) RETVALS[1] = *--sp;
    RETVALS[0] = *--sp;
walk_finish:
    // The node walk's own completion, from its exact state.
    t.ptr = node;
    t.argn = argc;
    t.depth = base_depth + nesting;
    t.cmd = node_at(t.words, node);
    t.sp = sp;
    t.store();
    SCRIPTMATH_OP(op);
    if (NOWSCRIPT != t.slot || t.s->STATE != stnext) return reload;
    walked = true;
    value = SCRIPTRET;
done:
    SCRIPTRET = value;
    sp -= 2;
    if (nesting == 1) {
        t.ptr = sp[0];
        t.argn = sp[1];
        t.depth = base_depth;
        if (walked) t.cmd = node_at(t.words, static_cast<int32_t>(t.ptr));
        *sp++ = value;
        t.sp = sp;
        return go_on;
    }
    *sp++ = value;
    x += length;
    NEXT();
#undef NEXT
}

// ---- The state machine's steps ---------------------------------------------------------------
Flow SUBSTART(Top& t) {
    t.cmd = node_at(t.words, t.ptr);
    SCRIPTRET = 0;
    t.state = stnext;
    t.s->STACKBASE = t.position();
    // Damaged words stop the script before their counts are believed.
    if (!t.s->SCR->CORRUPT.empty()) return fail(t, "script data corrupt: " + t.s->SCR->CORRUPT, 7);
    if (!reserve(t, t.cmd->ARGC + RESERVE_ROOT)) return fail(t, "script stack overflow: out of memory", 8);
    if (t.cmd->KIND != tyflow)
        return fail(t, "Root script command not flow, but " + std::to_string(t.cmd->KIND), 7);
    return go_on;
}

// Evaluates the current node's arguments: numbers, variables and math
// operations on them without returning to the loop; anything else is
// descended into and handed back to the loop.
Flow SUBDOARG(Top& t) {
    t.state = stnext;
    const int32_t frame0 = t.s->FRAMES[0].HEAP;
    for (;;) {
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
                if (t.expr_at && t.expr_at[argptr] >= 0) {
                    const Flow flow = run_expression(t, t.expr_at[argptr]);
                    if (flow != go_on) return flow;
                    break;
                }
                if (arg->KIND <= 0) return fail(t, "Illegal statement type " + std::to_string(arg->KIND), 7);
                t.depth++;
                if (!reserve(t, arg->ARGC + RESERVE_NODE)) return fail(t, "script stack overflow: out of memory", 8);
                t.push(t.ptr);
                t.push(t.argn);
                t.cmd = arg;
                t.ptr = argptr;
                t.argn = 0;
                SCRIPTRET = 0;
                if (arg->ARGC == 0) return go_on;
                continue;
        }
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

Flow next_step(Top& t);

// The rounds of a "for" whose body is a compiled program, from the test on,
// while the debugger asks for nothing: the same test, body and step as the
// next steps make, without their general dispatch. cell is the counter.
Flow next_rounds(Top& t, int32_t* cell) {
    const int32_t body = t.cmd->ARGS(4);
    const int32_t program = t.expr_at ? t.expr_at[body] : -1;
    for (;;) {
        if (program < 0 || debug_flags() != 0) return next_step(t);
        const int32_t end = t.peek(2), step = t.peek(1);
        if ((*cell > end && step > 0) || (*cell < end && step < 0)) {
            t.drop(4);
            t.finish(0);
            return go_on;
        }
        t.state = stnext;
        if (const Flow flow = run_expression(t, program); flow != go_on) return flow;
        t.argn = 5;
        if (round_checked(t)) return reload;
        t.drop(1);
        t.argn = 4;
        *cell = wrap_add(*cell, step);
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
                return next_rounds(t, cell);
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

// A command node's call through the script commands' jump table.
void run_script_command(int32_t id) {
    const InterpreterHooks& h = interpreter_hooks;
    SCRIPTRET = 0;
    const uint32_t at = static_cast<uint32_t>(id);
    if (at < h.script_function_count && h.script_functions[at]) {
        h.script_functions[at](id);
    } else if (h.unsupported_script_command) {
        h.unsupported_script_command(id);
    } else {
        SCRIPTERR("Unsupported script command " + std::to_string(id), 7);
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
            if (RUNSCRIPT(n->VALUE, false, false, "indirect") == 1) {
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
            case stdone: {
                t.store();
                const int32_t r = FUNCTIONDONE();
                if (r == 1) {
                    flow = leave;
                    break;
                }
                if (r == 2) {
                    WANTIMMEDIATE = SCRIPTINSTS[NOWSCRIPT].WAITING != WAITINGONNOTHING ? -1 : -2;
                    if (debug_flags() & DEBUG_STEP_FLAG) script_breakpoint(BREAK_FIBRE_RESUMED);
                }
                flow = reload;
                break;
            }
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

// ---- Compiling expressions ---------------------------------------------------------------------

void COMPILE_SCRIPT_EXPRESSIONS(SCRIPTDATA& script) {
    script.EXPRESSIONS.clear();
    script.EXPRESSION_AT.assign(static_cast<size_t>(script.SIZE), -1);
    const int32_t* const w = script.PTR.get();
    if (!w || script.SIZE < 3) return;
    auto descends = [&](int32_t p) {
        const int32_t kind = w[p];
        return kind > 0 && kind != tynumber && kind != tyglobal && kind != tylocal && kind != tynonlocal;
    };
    auto leaf = [&](int32_t p) {
        const int32_t kind = w[p];
        return kind == tynumber || kind == tylocal ||
               (kind == tyglobal && static_cast<uint32_t>(w[p + 1]) <= MAX_GLOBAL);
    };

    // Which math nodes qualify, children before parents.
    std::vector<uint8_t> qualifies(static_cast<size_t>(script.SIZE), 0);
    struct Visit {
        int32_t node, next_arg;
    };
    std::vector<Visit> path{{0, 0}};
    while (!path.empty()) {
        const int32_t p = path.back().node;
        if (descends(p) && path.back().next_arg < w[p + 2]) {
            const int32_t child = w[p + 3 + path.back().next_arg++];
            path.push_back({child, 0});
            continue;
        }
        path.pop_back();
        const int32_t op = w[p + 1], argc = w[p + 2];
        bool ok = false;
        if (w[p] == tymath) {
            ok = argc >= 1 && argc <= 2 && op >= 0 && op < MATH_OPS && !(op >= 20 && op <= 22);
            for (int32_t i = 0; ok && i < argc; i++) {
                const int32_t a = w[p + 3 + i];
                ok = leaf(a) || (qualifies[a] && w[a] == tymath);
            }
        } else if (is_block(reinterpret_cast<const SCRIPTCOMMAND*>(w + p))) {
            ok = true;
            for (int32_t i = 0; ok && i < argc; i++) ok = leaf(w[p + 3 + i]) || qualifies[w[p + 3 + i]];
        }
        qualifies[p] = ok;
    }

    // A program for each qualifying node whose parent does not qualify.
    std::vector<int32_t>& out = script.EXPRESSIONS;
    auto leaf_kind = [&](int32_t p) {
        return w[p] == tynumber ? xNum : w[p] == tyglobal ? xGlobal : xLocal;
    };
    auto emit = [&](int32_t root) {
        const size_t start = out.size();
        out.push_back(0);
        // The node walk's stack use, for the reserve.
        int32_t pushed = 0, need = 0;
        auto grow = [&](int32_t n) {
            pushed += n;
            need = std::max(need, pushed);
        };
        struct Open {
            int32_t node, next_arg, nesting;
            bool last_leaf;  // finished by the last-leaf form
        };
        std::vector<Open> open;
        auto begin = [&](int32_t node, int32_t parent, int32_t parent_argn, int32_t nesting) {
            const int32_t argc = w[node + 2], op = w[node + 1];
            const bool math = w[node] == tymath;
            const bool first_leaf = argc >= 1 && leaf(w[node + 3]);
            // The two leaf forms exist for the operations a program finishes.
            const bool second_leaf = argc == 2 && leaf(w[node + 4]) && program_finishes(op);
            if (math && first_leaf && second_leaf) {
                const int32_t p = w[node + 3], q = w[node + 4];
                out.insert(out.end(), {xMathLeaves + op, node, nesting, parent, parent_argn, leaf_kind(p),
                                       w[p + 1], leaf_kind(q), w[q + 1]});
                grow(4);
                grow(-3);
                return;
            }
            if (first_leaf) {
                const int32_t p = w[node + 3];
                out.insert(out.end(), {xBeginLeaf, parent, parent_argn, leaf_kind(p), w[p + 1]});
                grow(3);
            } else {
                out.insert(out.end(), {xBegin, parent, parent_argn});
                grow(2);
            }
            open.push_back({node, first_leaf ? 1 : 0, nesting, math && argc == 2 && !first_leaf && second_leaf});
        };
        begin(root, -1, -1, 1);
        while (!open.empty()) {
            const Open o = open.back();
            const int32_t argc = w[o.node + 2];
            if (o.next_arg < argc - (o.last_leaf ? 1 : 0)) {
                open.back().next_arg++;
                const int32_t p = w[o.node + 3 + o.next_arg];
                if (!leaf(p)) {
                    begin(p, o.node, o.next_arg, o.nesting + 1);
                    continue;
                }
                out.insert(out.end(), {leaf_kind(p), w[p + 1]});
                grow(1);
                continue;
            }
            open.pop_back();
            if (o.last_leaf) {
                const int32_t q = w[o.node + 4];
                out.insert(out.end(), {xMathLastLeaf + w[o.node + 1], o.node, o.nesting, leaf_kind(q), w[q + 1]});
                grow(1);
            } else {
                const int32_t opcode = w[o.node] == tymath ? xMath + w[o.node + 1] : xBlockEnd;
                out.insert(out.end(), {opcode, o.node, argc, o.nesting});
            }
            grow(1 - 2 - argc);
        }
        out[start] = need;
        script.EXPRESSION_AT[static_cast<size_t>(root)] = static_cast<int32_t>(start);
    };
    std::vector<int32_t> pending{0};
    while (!pending.empty()) {
        const int32_t p = pending.back();
        pending.pop_back();
        if (qualifies[p]) {
            emit(p);
        } else if (descends(p)) {
            for (int32_t i = 0; i < w[p + 2]; i++) pending.push_back(w[p + 3 + i]);
        }
    }
}
