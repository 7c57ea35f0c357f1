// Decoding a script's words into the program the interpreter's loop runs
// (the format is oldzvinterpreter_internal.h's). The compiler follows the node
// walk of oldzvinterpreter.cpp over the tree once: where the walk would push a
// value, the program writes the entry the walk would write; where the walk
// decides by a node's kind, value or count, the program already holds the
// outcome; where the walk reaches a state that something outside may see,
// the program has a point with the walk's registers. What the walk does for
// a node it cannot follow beforehand ("switch", "break", "continue", flow ids
// it does not know, math of other counts than one or two, a "for" whose
// counter is computed or lies outside the script's own frame, damaged kinds,
// nesting deeper than MAX_NESTING) the program leaves to the walk.
//
// Entries that nothing outside can see before they are overwritten or
// dropped are not written: the leaves an operation reads itself, and
// whatever the walk pushes before an expression that can neither stop nor
// write a variable (pure_math: leaves and math that never reports), such as
// the id of a setvar. Over such an expression a leaf first argument is read
// when the operation runs, after the second. A setvar of a known place takes
// its value from the math operation that makes it (MathSet), and a "for"
// body's "do" finishes in the loop's step (ForStepBlock).
//
// The walk finishes a node in one of two ways, which differ only in the state
// a report sees: inside SUBDOARG (state stnext), when the node's last value
// was pushed there, or through the loop (streturn, after SUBRETURN). The
// compiler knows which for every node but "&&" and "||", which may stop after
// their first argument; a math node whose last argument is one of those,
// either way, is left to the walk.
#include <algorithm>
#include <initializer_list>
#include <map>

#include "script/oldzvinterpreter.h"
#include "script/oldzvinterpreter_internal.h"
#include "script/scripting.h"

namespace {

using namespace program;

// Deeper nodes are left to the walk, which keeps no native stack.
constexpr int32_t MAX_NESTING = 200;

enum Mode : uint8_t { modeInline = 1, modeLoop = 2, modeBoth = 3 };

struct Leaf {
    int32_t kind = 0, value = 0;
};

class Compiler {
  public:
    Compiler(const SCRIPTDATA& script, ScriptProgram& p)
        : w_(script.PTR.get()), vars_(script.VARS), p_(p), info_(static_cast<size_t>(script.SIZE)) {
        p_.return_at.assign(static_cast<size_t>(script.SIZE), -1);
    }

    void compile() {
        scan(0, 0);
        // The root has no saved position: its values start at the instance's base.
        block(0, -1, -1, 0, -2);
        end_at_roots();
        p_.stack_need = need_ + 1;
        p_.start_room = std::max(argc(0) + RESERVE_ROOT, p_.stack_need);
        p_.entries.assign(entries_.begin(), entries_.end());
    }

  private:
    // What the scan found out about a node that evaluates arguments.
    struct Info {
        bool runs = false;        // the program runs the node itself
        // Its saved position is written on the way in (Enter): something
        // inside it stops more than once a round (a loop) or is a node the
        // walk runs. Otherwise it is kept back and the points inside it
        // (commands, reports, calls) write it. A call's point is written
        // when the call leaves the program and when its callee stops first,
        // so a call needs no Enter: most callees never stop.
        bool enters = false;
        uint8_t mode = modeLoop;  // how the walk finishes it
        // A math expression that can neither stop nor write a variable: its
        // operations never report (pure_math).
        bool pure = false;
    };

    int32_t kind(int32_t n) const { return w_[n]; }
    int32_t value(int32_t n) const { return w_[n + 1]; }
    int32_t argc(int32_t n) const { return w_[n + 2]; }
    int32_t arg(int32_t n, int32_t i) const { return w_[n + 3 + i]; }
    bool is_flow(int32_t n, int32_t id) const { return kind(n) == tyflow && value(n) == id; }
    bool is_short_circuit(int32_t n) const {
        return kind(n) == tymath && (value(n) == 20 || value(n) == 21);
    }

    // Numbers, own locals and globals in range: read where they are used.
    bool is_leaf(int32_t n) const {
        const int32_t k = kind(n);
        return k == tynumber || k == tylocal || (k == tyglobal && static_cast<uint32_t>(value(n)) <= MAX_GLOBAL);
    }
    Leaf leaf(int32_t n) const {
        const int32_t k = kind(n);
        return {k == tynumber ? leafNumber : k == tylocal ? leafLocal : leafGlobal, value(n)};
    }
    bool evaluates_args(int32_t n) const { return !is_leaf(n) && kind(n) != tynonlocal; }
    // Whether finishing the node sets SCRIPTRET (pushing a variable does not).
    bool sets_ret(int32_t n) const { return evaluates_args(n); }

    // The variable a number names (a "for" counter, the first argument of
    // setvar, inc and dec), when it is a global or a slot of the script's own
    // frame: its place is known.
    bool own_cell(int32_t n, Leaf& cell) const {
        if (kind(n) != tynumber) return false;
        const int64_t id = value(n);
        if (id >= 0) {
            cell = {leafGlobal, static_cast<int32_t>(id)};
            return id <= MAX_GLOBAL;
        }
        const int64_t m = -id - 1;
        cell = {leafLocal, static_cast<int32_t>(m % 256)};
        return m / 256 == 0 && m % 256 < vars_;
    }

    // Whether the program runs a node of this kind, value and count (its
    // arguments are judged each by itself).
    bool runs_shape(int32_t n) const {
        const int32_t c = argc(n);
        switch (kind(n)) {
            case tymath:
                return is_short_circuit(n) ? c == 2 : c == 1 || c == 2;
            case tyfunct:
                return c <= MAX_COMMAND_ARGS;
            case tyscript:
                return true;
            case tyflow:
                switch (value(n)) {
                    case flowdo:
                    case flowthen:
                    case flowelse:
                    case flowreturn:
                    case flowexitreturn:
                        return true;
                    case flowif:
                        return c == 2 || c == 3;
                    case flowwhile:
                        return c == 2;
                    case flowfor: {
                        Leaf cell;
                        return c == 5 && own_cell(arg(n, 0), cell);
                    }
                    case flowexit:
                        return c == 0;
                    default:
                        return false;
                }
            default:
                return false;
        }
    }

    bool enters(int32_t n) const { return evaluates_args(n) && info_[size_t(n)].enters; }
    // A leaf, or math that can neither stop nor write a variable: nothing
    // outside can look while it is evaluated, and no variable changes.
    bool pure_math(int32_t n) const { return is_leaf(n) || (evaluates_args(n) && info_[size_t(n)].pure); }
    // Whether the math node's own operation never reports: one of never_fails,
    // or a division or modulo by a number that is not 0.
    bool cannot_fail(int32_t n) const {
        const int32_t op = value(n);
        if (never_fails(op)) return true;
        return (op == 2 || op == 3) && argc(n) == 2 && kind(arg(n, 1)) == tynumber && value(arg(n, 1)) != 0;
    }
    // A value setvar takes at once from the math operation that makes it
    // (MathSet): a math node the program runs by one of its forms.
    bool sets_at_once(int32_t n) const {
        const int32_t op = value(n);
        return kind(n) == tymath && info_[size_t(n)].runs && !is_short_circuit(n) && op >= 0 && op < MATH_OPS &&
               (op < 16 || op > 18);
    }

    // Fills info_ for the node and what it evaluates; the node's mode.
    uint8_t scan(int32_t n, int32_t depth) {
        if (!evaluates_args(n)) return modeInline;
        Info& info = info_[size_t(n)];
        info = Info{};
        info.enters = true;
        if (depth > MAX_NESTING || !runs_shape(n)) return modeLoop;
        bool inside = is_flow(n, flowwhile) || is_flow(n, flowfor);
        bool pure_args = true;
        uint8_t last = modeLoop;
        for (int32_t i = 0; i < argc(n); i++) {
            last = scan(arg(n, i), depth + 1);
            inside = inside || enters(arg(n, i));
            pure_args = pure_args && pure_math(arg(n, i));
        }
        const bool pure = kind(n) == tymath && !is_short_circuit(n) && pure_args && cannot_fail(n);
        uint8_t mode = modeLoop;
        if (kind(n) == tymath) {
            // One point per math node, so it must be finished one way only.
            if (last == modeBoth) return modeLoop;
            mode = is_short_circuit(n) ? uint8_t(modeLoop | last) : last;
        } else if (kind(n) == tyflow && (value(n) == flowdo || value(n) == flowthen || value(n) == flowelse)) {
            mode = argc(n) == 0 ? uint8_t(modeLoop) : last;
        }
        info = {true, inside, mode, pure};
        return mode;
    }

    // Blocks and "if"s that finish just before the root finishes, or jump
    // there, finish with it: the root's end takes their place. Their values
    // are never read (the instance's stack is emptied) and SCRIPTRET becomes
    // 0 either way; where the walk hands back to them it goes on the same.
    void end_at_roots() {
        std::vector<int32_t>& c = p_.code;
        const int32_t point = c.back();  // the root's end is the last operation
        for (bool changed = true; changed;) {
            changed = false;
            for (const int32_t at : endings_) {
                size_t next = 0, length = 0;
                switch (c[size_t(at)]) {
                    case opBlockEnd: length = 2, next = size_t(at) + 2; break;
                    case opBlockEnds: length = 2 + size_t(c[size_t(at) + 1]), next = size_t(at) + length; break;
                    case opIfThenEnd: length = 3, next = size_t(c[size_t(at) + 2]); break;
                    case opReturn:
                    case opReturnLeaf: {
                        // A return just before the end: RET, then the end.
                        const size_t after = size_t(at) + (c[size_t(at)] == opReturn ? 3 : 4);
                        if (after < c.size() && c[after] == opRootEnd)
                            c[size_t(at)] = c[size_t(at)] == opReturn ? opReturnEnd : opReturnLeafEnd;
                        continue;
                    }
                    default: continue;
                }
                if (next >= c.size() || c[next] != opRootEnd) continue;
                c[size_t(at)] = opRootEnd;
                c[size_t(at) + 1] = point;
                std::fill(c.begin() + at + 2, c.begin() + at + ptrdiff_t(length), 0);
                changed = true;
            }
        }
    }

    // ---- Emitting ----
    int32_t pc() const { return static_cast<int32_t>(p_.code.size()); }
    void emit(std::initializer_list<int32_t> words) {
        last_op_ = pc();
        p_.code.insert(p_.code.end(), words);
        here_.clear();
    }
    // An operation that may come in runs (Enter, BlockEnd): right after one
    // of its kind, the two become its list form (Enters, BlockEnds), and the
    // walk takes nothing back between them.
    void list_op(int32_t op, int32_t list, std::initializer_list<int32_t> element) {
        const int32_t last = last_op_ >= 0 ? p_.code[size_t(last_op_)] : -1;
        if (last == op) {
            // One element becomes a list of one, then grows.
            p_.code[size_t(last_op_)] = list;
            p_.code.insert(p_.code.begin() + last_op_ + 1, 1);
        }
        if (last == op || last == list) {
            no_entries_here();
            p_.code.insert(p_.code.end(), element);
            p_.code[size_t(last_op_) + 1]++;
            return;
        }
        emit({op});
        p_.code.insert(p_.code.end(), element);
        if (op == opBlockEnd) endings_.push_back(last_op_);
    }
    // The operand just emitted, as a place for a later program position.
    int32_t hole() const { return pc() - 1; }
    // A position jumps go back to: the next operation starts a list of its own.
    int32_t label() {
        last_op_ = -1;
        return pc();
    }
    // A jump lands here: the next operation starts a list of its own.
    void patch(int32_t at) {
        p_.code[size_t(at)] = pc();
        last_op_ = -1;
    }
    void touch(int32_t entry) { need_ = std::max(need_, entry); }
    void entry(int32_t state, int32_t n, int32_t argn) {
        const uint64_t key = ScriptProgram::entry_key(state, n, argn);
        if (entries_.emplace(key, pc()).second) here_.push_back(key);
    }
    // Where the program hands over to the walk it takes nothing back: the
    // walk would only hand it over again.
    void no_entries_here() {
        for (uint64_t key : here_) entries_.erase(key);
        here_.clear();
    }
    // The walk at node n with argn evaluated, about to look at the next one.
    void next_here(int32_t n, int32_t argn) {
        entry(stnext, n, argn);
        entry(stdoarg, n, argn);
    }
    int32_t point(int32_t state, int32_t n, int32_t argn, int32_t depth, int32_t sp, int32_t parent = 0,
                  int32_t parent_argn = 0) {
        touch(sp);
        ProgramPoint pt{state,  n,           argn,     depth,
                        sp,     parent,      parent_argn, ret_zero_,
                        static_cast<int32_t>(p_.pairs.size() / 3), static_cast<int32_t>(kept_back_.size() / 3)};
        p_.pairs.insert(p_.pairs.end(), kept_back_.begin(), kept_back_.end());
        p_.points.push_back(pt);
        return static_cast<int32_t>(p_.points.size() - 1);
    }

    // Argument k of node par (at depth pd) is node n, its value to go to
    // entry off. Gives how the walk finishes n.
    uint8_t argument(int32_t par, int32_t k, int32_t pd, int32_t off, int32_t n) {
        entry(stdoarg, par, k);
        touch(off + 1);
        if (is_leaf(n)) {
            static constexpr int32_t push[] = {opPushNumber, opPushLocal, opPushGlobal};
            const Leaf l = leaf(n);
            emit({push[l.kind], off, l.value});
            return modeInline;
        }
        if (kind(n) == tynonlocal) {
            no_entries_here();
            emit({opPushNonlocal, off, value(n), point(stdoarg, par, k, pd, off)});
            return modeInline;
        }
        const Info& info = info_[size_t(n)];
        if (!info.runs) {
            no_entries_here();
            emit({opHandOver, point(stdoarg, par, k, pd, off)});
            return modeLoop;
        }
        // A descent saves the parent's position, or keeps it back until a
        // point inside needs it.
        if (info.enters) {
            list_op(opEnter, opEnters, {off, par, k});
        } else {
            kept_back_.insert(kept_back_.end(), {off, par, k});
        }
        // The walk's descent sets SCRIPTRET to 0; Enter does too.
        ret_zero_ = !info.enters;
        const int32_t d = pd + 1;
        switch (kind(n)) {
            case tymath:
                is_short_circuit(n) ? short_circuit(n, par, k, d, off) : math(n, par, k, d, off);
                break;
            case tyfunct:
            case tyscript:
                command_or_call(n, d, off);
                break;
            default:
                flow(n, d, off);
                break;
        }
        if (!info.enters) kept_back_.resize(kept_back_.size() - 3);
        // Every node that evaluates arguments leaves its value in SCRIPTRET.
        ret_zero_ = false;
        return info.mode;
    }

    // The finishing operation of math node n with its arguments where form says.
    void finish_math(int32_t n, int32_t par, int32_t k, int32_t d, int32_t off, int32_t form, Leaf a, Leaf b,
                     uint8_t mode) {
        const int32_t pt = point(mode == modeInline ? stnext : streturn, n, argc(n), d, off + 2, par, k);
        touch(off + 3);
        const int32_t op = value(n);
        if (form == formLeaves && a.kind == leafLocal && b.kind == leafNumber) form = formLocalNumber;
        if (set_.math == n) {
            emit({opMathSet + form * MATH_OPS + op, off, pt, a.kind, a.value, b.kind, b.value, set_.off,
                  set_.cell.kind, set_.cell.value, set_.id});
            set_ = {};
        } else if (op >= 0 && op < MATH_OPS) {
            emit({opMath + form * MATH_OPS + op, off, pt, a.kind, a.value, b.kind, b.value});
        } else {
            emit({opMathOther, off, pt, a.kind, a.value, b.kind, b.value, op, form});
        }
    }

    // A comparison of two leaves, which cannot fail.
    bool is_leaf_comparison(int32_t n) const {
        return kind(n) == tymath && value(n) >= 10 && value(n) <= 15 && argc(n) == 2 && is_leaf(arg(n, 0)) &&
               is_leaf(arg(n, 1));
    }
    // The condition of "if" or "while" when it is a comparison of leaves:
    // one operation evaluates it and leaves at pc when it is 0 (ending the
    // node with 0 when ends).
    int32_t leaf_test(int32_t n, int32_t off, bool ends) {
        const Leaf a = leaf(arg(n, 0)), b = leaf(arg(n, 1));
        touch(off + 3);
        const int32_t first = a.kind == leafLocal && b.kind == leafNumber ? opTestEqualLN : opTestEqual;
        emit({first + value(n) - 10, off, value(n), a.kind, a.value, b.kind, b.value, ends ? 1 : 0, 0});
        ret_zero_ = false;
        return hole();
    }

    void math(int32_t n, int32_t par, int32_t k, int32_t d, int32_t off) {
        const int32_t a0 = arg(n, 0);
        Leaf cell;
        const int32_t op = value(n);
        if (op >= 16 && op <= 18 && argc(n) == 2 && own_cell(a0, cell)) {
            // setvar, inc or dec of a variable whose place is known: no report
            // can follow.
            const int32_t a1 = arg(n, 1);
            touch(off + 3);
            if (is_leaf(a1)) {
                const Leaf b = leaf(a1);
                emit({opVarLeaf, off, op, cell.kind, cell.value, b.kind, b.value, value(a0)});
                return;
            }
            if (op == 16 && sets_at_once(a1)) {
                // The operation that makes the value sets the variable. The
                // id's entry is seen only where something inside stops.
                if (pure_math(a1)) {
                    entry(stdoarg, n, 0);
                } else {
                    argument(n, 0, d, off + 2, a0);
                }
                next_here(n, 1);
                const PendingSet outer = set_;
                set_ = {a1, off, cell, value(a0)};
                argument(n, 1, d, off + 3, a1);
                set_ = outer;
                return;
            }
            // The stack holds the id while the value is evaluated.
            argument(n, 0, d, off + 2, a0);
            next_here(n, 1);
            if (argument(n, 1, d, off + 3, a1) == modeLoop) entry(stnext, n, 2);
            emit({opVarStack, off, op, cell.kind, cell.value, 0, 0, value(a0)});
            return;
        }
        if (argc(n) == 1) {
            if (is_leaf(a0)) return finish_math(n, par, k, d, off, formLeaf, leaf(a0), {}, modeInline);
            const uint8_t m = argument(n, 0, d, off + 2, a0);
            entry(stnext, n, 1);
            return finish_math(n, par, k, d, off, formStack, {}, {}, m);
        }
        const int32_t a1 = arg(n, 1);
        if (is_leaf(a0) && is_leaf(a1))
            return finish_math(n, par, k, d, off, formLeaves, leaf(a0), leaf(a1), modeInline);
        if (is_leaf(a0) && pure_math(a1)) {
            // The leaf is read when the operation runs: nothing between its
            // push in the walk and the operation can stop or change it.
            entry(stdoarg, n, 0);
            const uint8_t m = argument(n, 1, d, off + 3, a1);
            return finish_math(n, par, k, d, off, formLeafStack, leaf(a0), {}, m);
        }
        argument(n, 0, d, off + 2, a0);
        next_here(n, 1);
        if (is_leaf(a1)) return finish_math(n, par, k, d, off, formStackLeaf, {}, leaf(a1), modeInline);
        const uint8_t m = argument(n, 1, d, off + 3, a1);
        if (m == modeLoop) entry(stnext, n, 2);
        finish_math(n, par, k, d, off, formStacks, {}, {}, m);
    }

    // "&&" and "||": a first argument that decides ends the node at once.
    void short_circuit(int32_t n, int32_t par, int32_t k, int32_t d, int32_t off) {
        argument(n, 0, d, off + 2, arg(n, 0));
        entry(stnext, n, 1);
        emit({value(n) == 20 ? opEndOnZero : opEndOnNonzero, off, 0});
        const int32_t skip = hole();
        const int32_t a1 = arg(n, 1);
        if (is_leaf(a1)) {
            entry(stdoarg, n, 1);
            finish_math(n, par, k, d, off, formStackLeaf, {}, leaf(a1), modeInline);
        } else {
            const uint8_t m = argument(n, 1, d, off + 3, a1);
            if (m == modeLoop) entry(stnext, n, 2);
            finish_math(n, par, k, d, off, formStacks, {}, {}, m);
        }
        patch(skip);
    }

    void command_or_call(int32_t n, int32_t d, int32_t off) {
        const int32_t c = argc(n);
        for (int32_t i = 0; i < c; i++) {
            next_here(n, i);
            argument(n, i, d, off + 2 + i, arg(n, i));
        }
        entry(stnext, n, c);
        touch(off + 2 + c);
        if (kind(n) == tyfunct) {
            // The command's point written in place: its registers and the
            // saved positions kept back.
            const int32_t pt = point(streturn, n, c, d, off + 2);
            const ProgramPoint& p = p_.points[size_t(pt)];
            static constexpr int32_t ops[] = {opCommand0, opCommand1, opCommand2, opCommand3, opCommand4};
            const int32_t op = pure_command(value(n)) ? opCommandPure : p.pairs < 5 ? ops[p.pairs] : opCommandN;
            emit({op, off, value(n), pt, streturn, p.ptr, c, p.depth, p.pairs});
            const auto kept = p_.pairs.begin() + ptrdiff_t(p.first_pair) * 3;
            p_.code.insert(p_.code.end(), kept, kept + ptrdiff_t(p.pairs) * 3);
        } else {
            emit({opCall, off, value(n), c, point(stnext, n, c, d, off + 2 + c)});
        }
        p_.return_at[size_t(n)] = pc();
        emit({opRetPush, off});
    }

    // "do", "then", "else" and the root.
    void block(int32_t n, int32_t par, int32_t k, int32_t d, int32_t off) {
        (void)par, (void)k;
        const int32_t c = argc(n);
        for (int32_t i = 0; i < c; i++) {
            next_here(n, i);
            argument(n, i, d, off + 2 + i, arg(n, i));
        }
        entry(stnext, n, c);
        if (d == 0) {
            emit({opRootEnd, point(stdone, n, c, -1, 0)});
        } else {
            list_op(opBlockEnd, opBlockEnds, {off});
        }
    }

    void flow(int32_t n, int32_t d, int32_t off) {
        switch (value(n)) {
            case flowif: {
                next_here(n, 0);
                int32_t otherwise = 0;
                if (is_leaf_comparison(arg(n, 0))) {
                    otherwise = leaf_test(arg(n, 0), off, false);
                } else {
                    argument(n, 0, d, off + 2, arg(n, 0));
                    entry(stnext, n, 1);
                    emit({opIfTest, off, 0});
                    otherwise = hole();
                }
                const bool ret_zero = ret_zero_;
                argument(n, 1, d, off + 3, arg(n, 1));
                entry(stnext, n, 2);
                emit({opIfThenEnd, off, 0});
                endings_.push_back(last_op_);
                const int32_t done = hole();
                patch(otherwise);
                ret_zero_ = ret_zero;
                if (argc(n) == 3) {
                    emit({opIfElse, off});
                    argument(n, 2, d, off + 4, arg(n, 2));
                    entry(stnext, n, 3);
                }
                list_op(opBlockEnd, opBlockEnds, {off});
                patch(done);
                return;
            }
            case flowwhile: {
                const int32_t top = label();
                next_here(n, 0);
                int32_t done = 0;
                if (is_leaf_comparison(arg(n, 0))) {
                    done = leaf_test(arg(n, 0), off, true);
                } else {
                    argument(n, 0, d, off + 2, arg(n, 0));
                    entry(stnext, n, 1);
                    emit({opEndOnZero, off, 0});
                    done = hole();
                }
                argument(n, 1, d, off + 3, arg(n, 1));
                entry(stnext, n, 2);
                const int32_t check = point(stnext, n, 2, d, off + 4);
                point(stnext, n, 0, d, off + 2);
                emit({opWhileRound, off, check, top});
                patch(done);
                return;
            }
            case flowfor: {
                Leaf cell;
                own_cell(arg(n, 0), cell);
                for (int32_t i = 0; i < 2; i++) {
                    next_here(n, i);
                    argument(n, i, d, off + 2 + i, arg(n, i));
                }
                entry(stnext, n, 2);
                emit({opForInit, off, cell.kind, cell.value});
                for (int32_t i = 2; i < 4; i++) {
                    if (i == 3) next_here(n, i);
                    argument(n, i, d, off + 2 + i, arg(n, i));
                }
                entry(stnext, n, 4);
                emit({opForTest, off, cell.kind, cell.value, 0});
                const int32_t done = hole();
                const int32_t body = label();
                argument(n, 4, d, off + 6, arg(n, 4));
                // A body "do" that has just finished by itself finishes in
                // the step: its BlockEnd gives way to ForStepBlock.
                const int32_t* const last = last_op_ >= 0 ? p_.code.data() + last_op_ : nullptr;
                const bool block = last && last_op_ + 2 == pc() && last[0] == opBlockEnd && last[1] == off + 6 &&
                                   !endings_.empty() && endings_.back() == last_op_;
                if (block) {
                    p_.code.resize(p_.code.size() - 2);
                    endings_.pop_back();
                }
                const int32_t check = point(stnext, n, 5, d, off + 7);
                point(stnext, n, 4, d, off + 6);
                int32_t past_block = -1;
                if (block) {
                    emit({opForStepBlock, off, cell.kind, cell.value, check, body, 0});
                    past_block = hole();
                }
                entry(stnext, n, 5);
                emit({opForStep, off, cell.kind, cell.value, check, body, 0});
                const int32_t past = hole();
                patch(done);
                p_.code[size_t(past)] = pc();
                if (block) p_.code[size_t(past_block)] = pc();
                return;
            }
            case flowreturn: {
                const int32_t a0 = arg(n, 0);
                if (is_leaf(a0)) {
                    next_here(n, 0);
                    const Leaf l = leaf(a0);
                    touch(off + 2);
                    emit({opReturnLeaf, off, l.kind, l.value});
                    endings_.push_back(last_op_);
                    return;
                }
                next_here(n, 0);
                argument(n, 0, d, off + 2, a0);
                entry(stnext, n, 1);
                emit({opReturn, off, sets_ret(a0) ? 0 : 1});
                endings_.push_back(last_op_);
                return;
            }
            case flowexitreturn:
                next_here(n, 0);
                argument(n, 0, d, off + 2, arg(n, 0));
                entry(stnext, n, 1);
                emit({opExitReturn, off, point(stdone, n, 1, d, 0)});
                return;
            case flowexit:
                entry(stnext, n, 0);
                emit({opExit, point(stdone, n, 0, d, 0)});
                return;
            default:
                block(n, -1, -1, d, off);
                return;
        }
    }

    const int32_t* w_;
    int32_t vars_;
    ScriptProgram& p_;
    std::vector<Info> info_;
    // Saved positions kept back: triples (entry, PTR, CURARGN) of the open
    // nodes that cannot stop at a point of their own.
    std::vector<int32_t> kept_back_;
    // The walk's SCRIPTRET is still the 0 of the descent into a node whose
    // saved position is kept back (the program did not write it).
    bool ret_zero_ = false;
    // The setvar whose value the math node `math` makes, when the two finish
    // in one operation: its entry, the variable's place and id.
    struct PendingSet {
        int32_t math = -1, off = 0;
        Leaf cell;
        int32_t id = 0;
    } set_;
    int32_t last_op_ = -1;  // where the operation written last starts
    // Where BlockEnd(s), IfThenEnd, Return and ReturnLeaf start.
    std::vector<int32_t> endings_;
    // The entries made so far, and those for the position about to be written.
    std::map<uint64_t, int32_t> entries_;
    std::vector<uint64_t> here_;
    int32_t need_ = 0;
};

}  // namespace

std::unique_ptr<ScriptProgram> COMPILE_SCRIPT_PROGRAM(const SCRIPTDATA& script) {
    if (!script.PTR || script.SIZE < 3) return nullptr;
    auto p = std::make_unique<ScriptProgram>();
    Compiler(script, *p).compile();
    return p;
}
