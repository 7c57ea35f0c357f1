/*
 * Renders the state of running scripts as text and pauses the interpreter to show it. BREAKPOINT
 * decides whether a pending step request is met and, if so, opens SCRIPTWATCHER, which alternates
 * between drawing the display and taking a key. A stepping key leaves its request in STEPMODE and
 * the wait variables and closes the display; later BREAKPOINT calls test it. The statement view
 * comes from SCRIPTSTATE, which walks the evaluation stack downwards from its top and wraps each
 * enclosing node around the text so far. View, selection and scroll positions are globals, so they
 * last from one stop to the next.
 */
#include "script/scriptdebugger.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "backends/input.h"
#include "foundation/numbers.h"
#include "foundation/util.h"
#include "gamedata/fades.h"
#include "gamedata/scripterr.h"
#include "gamedata/scriptnames.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "script/plotdata.h"
#include "script/scripterrors.h"
#include "script/scripting.h"
#include "script/scriptlog.h"
#include "ui/menus.h"

// 0 is no request, so the next BREAKPOINT stops; 1 is step, 2 finish, 3 step out, 4 run to the
// selected instance, 8 run until another slot is on top.
int32_t STEPMODE = 0;
// The slot in SCRAT, and the depth within it, at which a request may stop. 999 means no such
// condition, so it cannot serve as a slot or depth.
int32_t WAITFORSCRIPT = 999, WAITFORDEPTH = 999;
int32_t LASTSCRIPTNUM = 0;
int32_t VIEWMODE = 0;
int32_t SELECTEDSCRIPT = 0, LASTSCRIPT = 0, BOTTOM = 0;
int32_t LOCALSSCROLL = 0, GLOBALSSCROLL = 0, STRINGSSCROLL = 0, TIMERSSCROLL = 0;
DebuggerHooks debugger_hooks;

namespace {

constexpr int32_t NO_WAIT = 999;
constexpr int32_t CALLSPOT_NEXT_STEP = 1;
// The mode word's flags the stepping keys set.
constexpr int32_t STEP_FLAGS = 76, FINISH_FLAGS = 72, STEPOUT_FLAGS = 8, NEXT_FLAGS = 56;

// UI colours the display uses.
constexpr int32_t COL_BACKGROUND = 0, COL_SELECTED = 3, COL_SELECTED_FLASH = 4, COL_TEXT = 13,
                  COL_VALUE = 15;
constexpr int32_t ROW = 9, LAST_ROW_Y = 191, CHAR_W = 8;
constexpr int32_t STATEMENT_LINES = 5, STATEMENT_WIDTH = 40, STATEMENT_MAX = 200;
constexpr int32_t LIST_HEADER_Y = 146, LIST_ROWS = 15;
// A piece of 37 characters and the 3 of its margin fill a 40 character line. The globals view
// holds 20 rows of 3, so the furthest scroll shows 49941 to 50000.
constexpr int32_t STRING_PIECE = 37, VIEW_ROWS = 20, GLOBALS_SCROLL_MAX = 49941;
// The command of the "Called # by ID" state.
constexpr int32_t CMD_RUNSCRIPTBYID = 176;
const char* const HELP_KEY = "game_script_debugger";

const char* const MATH_NAMES[] = {"random", "exponent", "mod", "divide", "multiply", "subtract",
                                  "add",    "xor",      "or",  "and",    "equal",    "!equal",
                                  "<<",     ">>",       "<=",  ">=",     "setvar",   "inc",
                                  "dec",    "not",      "&&",  "||",     "^^"};
constexpr int32_t MATH_SETVAR = 16, MATH_DEC = 18;

// How a flow statement shows (ids 1, 2, 8 and 9 have no name).
enum FlowShow { showNothing, showPosition, showArguments, showIf, showSwitch };
struct FlowRow {
    const char* name;
    FlowShow show;
    int32_t closing;  // arguments after which the bracket closes; -1: all
};
// Indexed by flow id. "for" closes after 4 arguments and "while" after 1, because the argument
// after those is the body, whose text follows the bracket.
const FlowRow FLOW_ROWS[] = {
    {"do", showPosition, -1},        {"", showNothing, -1},       {"", showNothing, -1},
    {"return", showArguments, -1},   {"if", showIf, -1},          {"then", showPosition, -1},
    {"else", showPosition, -1},      {"for", showArguments, 4},   {"", showNothing, -1},
    {"", showNothing, -1},           {"while", showArguments, 1}, {"break", showArguments, -1},
    {"continue", showArguments, -1}, {"exit", showArguments, -1}, {"exitreturn", showArguments, -1},
    {"switch", showSwitch, -1},
};

// Null for a node that is not flow or whose id is outside the table; the id comes from script
// data, so callers must test the result.
const FlowRow* flow_row(const SCRIPTNODEVIEW& n) {
    if (n.KIND != tyflow || n.VALUE < 0 || n.VALUE >= static_cast<int32_t>(std::size(FLOW_ROWS)))
        return nullptr;
    return &FLOW_ROWS[n.VALUE];
}
bool is_flow(const SCRIPTNODEVIEW& n, int32_t id) {
    return n.KIND == tyflow && n.VALUE == id;
}

void report_state_failure(const std::string& what) {
    SCRIPTERR("script debugger failed to read script state: " + what, 1);
}

// Node ptr of the instance's words, when it lies inside them with its first
// argument.
bool read_node(const OLDSCRIPTSTATE& s, int32_t ptr, SCRIPTNODEVIEW& node) {
    const int32_t size = s.SCR && s.SCRDATA ? s.SCR->SIZE : 0;
    // Kind, value and argument count take three words: with size 10 the last ptr accepted is 7, or
    // 6 when a first argument has to be read as well.
    if (ptr < 0 || ptr > size - 3) return false;
    const int32_t* w = s.SCRDATA + ptr;
    SCRIPTNODEVIEW n{w[0], w[1], w[2], 0};
    if (n.ARGC > 0) {
        if (ptr > size - 4) return false;
        n.ARG0 = w[3];
    }
    node = n;
    return true;
}

// The evaluation stack as the renderer walks it: positions are relative to
// the top (0 the first entry above it).
struct StackWalk {
    const STACK& st;
    int32_t p = 0;
    int32_t bottom = 0;  // minus the entries on the stack
    std::string text;

    explicit StackWalk(const STACK& s) : st(s) {
        bottom = s.POS && s.BOTTOM ? -static_cast<int32_t>(s.POS - s.BOTTOM) : 0;
    }
    // The entry at position q, inside the stack's block (the values a node
    // consumed lie just above the top); 0 outside it.
    int32_t entry(int32_t q) const {
        // With 5 entries on the stack bottom is -5: q -1 gives index 4, the top entry, and q 0
        // gives index 5, the first stale one above it.
        const int64_t index = static_cast<int64_t>(q) - bottom;
        return index >= 0 && index < st.SIZE ? st.BOTTOM[index] : 0;
    }
};

// The position entries further down. A count read from damaged entries can
// be anything: the position is held where differences with the bottom (a
// stack holds fewer than 2^29 entries) still fit, and a negative count never
// raises it (above the top lie only stale entries, whatever was last pushed
// there).
int32_t lowered(const StackWalk& w, int64_t entries) {
    const int64_t p = int64_t{w.p} - std::max<int64_t>(entries, 0);
    return static_cast<int32_t>(std::clamp<int64_t>(p, -(1 << 30), 1 << 30));
}

// The entries a node keeps on the stack for its evaluated arguments.
int32_t kept_entries(const SCRIPTNODEVIEW& n, int32_t curargn) {
    // A switch that has evaluated its value keeps 2 entries while it goes through its arguments
    // and 3 once CURARGN reaches ARGC, however many arguments it has passed. Other nodes keep one
    // entry for each evaluated argument.
    if (is_flow(n, flowswitch) && curargn >= 1) return curargn < n.ARGC ? 2 : 3;
    return curargn;
}

// One node of the statement, wrapped around the text rendered so far.
struct NodeRender {
    const SCRIPTNODEVIEW& n;
    const OLDSCRIPTSTATE& s;  // the instance's state copy (CURARGN, DEPTH, STATE)
    bool first_hidden;        // the first node, its arguments hidden
    bool consumed;            // its values lie just above the stack's top
    bool after_do;            // the node rendered just before was a "do"
};

// Wraps w.text in this node. Leaves replace the text; other nodes first choose the name, the
// layout and the closing count, then put the name and the evaluated arguments in front. For "add"
// with the first of two arguments evaluated to 5 and the text "global3" the result is
// "add(5,global3", left open because the second value is still missing.
void render_node(StackWalk& w, const NodeRender& r) {
    const SCRIPTNODEVIEW& n = r.n;
    const int32_t argn = r.s.CURARGN;
    const int32_t args = r.s.SCR ? r.s.SCR->ARGS : 999;
    std::string cmd;
    // The layout: 0 lists the argument values, -1 puts a space between name and text, -2 joins
    // them directly, -3 shows the position among the arguments.
    int32_t hide = r.first_hidden ? -1 : 0;
    int32_t closing = n.ARGC;
    switch (n.KIND) {
        case tynumber:
            w.text = std::to_string(n.VALUE);
            return;
        case tyglobal:
            w.text = "global" + std::to_string(n.VALUE);
            return;
        case tylocal:
        case tynonlocal:
            w.text = LOCALVARIABLENAME(n.VALUE, args);
            return;
        case tymath:
            cmd = n.VALUE >= 0 && n.VALUE < static_cast<int32_t>(std::size(MATH_NAMES))
                      ? MATH_NAMES[n.VALUE]
                      : "math" + std::to_string(n.VALUE);
            break;
        case tyfunct:
            cmd = COMMANDNAME(n.VALUE);
            break;
        case tyscript:
            cmd = SCRIPTNAME(n.VALUE);
            break;
        case tyflow: {
            const FlowRow* row = flow_row(n);
            if (!row || row->show == showNothing) return;
            // Depth 0 is the script's outermost node, so the script's name replaces the
            // statement's.
            cmd = r.s.DEPTH == 0 ? SCRIPTNAME(r.s.ID) : row->name;
            if (row->closing >= 0) closing = row->closing;
            hide = -3;
            if (std::abs(r.s.STATE) == ststart) hide = -1;
            if (row->show == showPosition && n.ARGC == 0) {
                hide = -1;
                cmd += "()";
            } else if (row->show == showArguments) {
                hide = is_flow(n, flowwhile) && argn == 0 ? -1 : 0;
            } else if (row->show == showIf) {
                hide = -1;
                if (argn > 0 && argn < n.ARGC) cmd += "()";
            } else if (row->show == showSwitch) {
                hide = -1;
                if (argn == 0) {
                    cmd += ":";
                } else {
                    // Once lowered past the kept entries, w.p stands on the first of them, which
                    // is the value switched on.
                    cmd += "(" + std::to_string(w.entry(w.p)) + ")";
                    if (argn + 1 == n.ARGC) {
                        cmd += " else";
                        // The last argument is the else block. Its text begins with the name of
                        // its "do", whose two letters are cut so that "do:2/3 " becomes "switch(5)
                        // else:2/3 ".
                        w.text.erase(0, std::min<size_t>(2, w.text.size()));
                        hide = -2;
                    } else {
                        cmd += r.after_do ? " case()" : " case:";
                    }
                }
            }
            break;
        }
        default:
            return;
    }
    if (cmd.empty()) return;
    switch (hide) {
        case -3:
            // A block of 3 statements that is at its second reads "do:2/3 "; one that has passed
            // all of them reads "do() ".
            if (argn >= n.ARGC)
                w.text = cmd + "() " + w.text;
            else if (n.ARGC == 1 && argn == 0)
                w.text = cmd + ": " + w.text;
            else
                w.text = cmd + ":" + std::to_string(argn + 1) + "/" + std::to_string(n.ARGC) + " " +
                         w.text;
            return;
        case -2:
            w.text = cmd + w.text;
            return;
        case -1:
            w.text = cmd + " " + w.text;
            return;
        default:
            break;
    }
    // The first argument of these is a variable reference, so it prints as a name: -1 in a script
    // without arguments reads "var0".
    const bool names_variable =
        (n.KIND == tymath && n.VALUE >= MATH_SETVAR && n.VALUE <= MATH_DEC) || is_flow(n, flowfor);
    const int32_t from = r.consumed ? 0 : w.p;
    std::string out = cmd + "(";
    for (int32_t k = 0; k < argn; k++) {
        const int32_t v = w.entry(from + k);
        out += k == 0 && names_variable ? MATHVARIABLENAME(v, args) : std::to_string(v);
        if (k + 1 != closing) out += ",";
    }
    if (argn >= closing) out += ")";
    w.text = out + w.text;
}

bool is_do(const SCRIPTNODEVIEW& n) {
    return is_flow(n, flowdo);
}

}  // namespace

// ---- Variable names ----------------------------------------------------------------------------

std::string LOCALVARIABLENAME(int32_t value, int32_t scriptargs) {
    // With 3 arguments, value 2 is "arg2", 5 is "var2" and 515 is "nonloc2_3", as 515 = 2 * 256 +
    // 3.
    if (scriptargs == 999) return "local" + std::to_string(value);
    if (value < scriptargs) return "arg" + std::to_string(value);
    if (value < 256) return "var" + std::to_string(value - scriptargs);
    return "nonloc" + std::to_string(value / 256) + "_" + std::to_string(value % 256);
}

// Names the references that math and "for" nodes hold: 0 and up are globals, negative ones locals,
// with -1 as local 0. With 2 arguments, -2 is "arg1" and -3 is "var0".
std::string MATHVARIABLENAME(int32_t value, int32_t scriptargs) {
    if (value >= 0) return "global" + std::to_string(value);
    const int64_t n = -static_cast<int64_t>(value) - 1;
    if (scriptargs == 999) return "local" + std::to_string(n);
    if (n >= scriptargs) return "var" + std::to_string(n - scriptargs);
    return "arg" + std::to_string(n);
}

// ---- Reading the stack -------------------------------------------------------------------------

bool READSTACKCOMMAND(SCRIPTNODEVIEW& node, OLDSCRIPTSTATE& state, const STACK& stack,
                      int32_t& position) {
    const StackWalk w(stack);
    // Each enclosing node left two entries, its ptr and above it its argument number. With 5
    // entries on the stack, position -3 can still take a pair (-5 and -4), while -4 would reach
    // down to -6 and fails.
    if (position - 2 < w.bottom) {
        report_state_failure("stack underflow " + std::to_string(position - 2 - w.bottom));
        return false;
    }
    const int32_t curargn = w.entry(position - 1), ptr = w.entry(position - 2);
    SCRIPTNODEVIEW parent;
    if (!read_node(state, ptr, parent)) {
        report_state_failure("bad node " + std::to_string(ptr));
        return false;
    }
    // Nothing is changed before both checks have passed. The caller's state moves to the parent
    // node here, but DEPTH is left for the caller to count down.
    state.CURARGN = curargn;
    state.PTR = ptr;
    node = parent;
    position -= 2;
    return true;
}

// Renders the innermost node of the top instance, then works outwards through its enclosing nodes
// and down the instances. recurse 0 stays in the top instance, 2 goes through all of them, 3 stops
// after targetscript, and other values stop there too or at the first suspended instance. By
// default a target gives 3 and none gives 2. When the state cannot be read, the failure is
// reported and the text so far returned.
std::string SCRIPTSTATE(int32_t targetscript, int32_t recurse) {
    if (NOWSCRIPT < 0) return "";
    if (recurse == -1) recurse = targetscript != -1 ? 3 : 2;
    StackWalk w(SCRST);
    int32_t slot = NOWSCRIPT;
    OLDSCRIPTSTATE st = SCRAT[slot];
    SCRIPTNODEVIEW node;
    const auto finish = [&w] { return TRIM_SPACES(w.text); };
    if (!read_node(st, st.PTR, node)) {
        report_state_failure("bad node " + std::to_string(st.PTR));
        return finish();
    }
    const int32_t state = std::abs(st.STATE);
    // Only in these states does the current node still have its evaluated arguments on the stack;
    // in the others w.p stays at the top.
    if (state == stdoarg || state == stnext) {
        w.p = lowered(w, kept_entries(node, st.CURARGN));
        if (w.p < w.bottom) {
            report_state_failure("stack underflow " + std::to_string(w.p - w.bottom));
            return finish();
        }
    }
    bool hidden = (state == stnext || state == streturn || state == stwait) && st.CURARGN == 0;
    bool consumed = state == streturn || state == stwait;
    bool after_do = false;
    bool passed_all = false;
    for (;;) {
        render_node(w, {node, st, hidden, consumed, after_do});
        hidden = consumed = false;
        // DEPTH counts the enclosing nodes still to come. Each has a pair on the stack for
        // READSTACKCOMMAND and, below it, its evaluated arguments, so the pair must come off
        // first.
        for (st.DEPTH--; st.DEPTH >= 0; st.DEPTH--) {
            // Taken before node is overwritten with its parent; a switch uses it to show "case()"
            // around a block and "case:" around anything else.
            after_do = is_do(node);
            if (!READSTACKCOMMAND(node, st, SCRST, w.p)) return finish();
            w.p = lowered(w, kept_entries(node, st.CURARGN));
            if (w.p < w.bottom) {
                report_state_failure("stack underflow " + std::to_string(w.p - w.bottom));
                return finish();
            }
            render_node(w, {node, st, false, false, after_do});
        }
        after_do = is_do(node);
        if (recurse == 0) break;
        slot--;
        if (slot < 0) {
            passed_all = true;
            break;
        }
        // The instances above the target had to be walked to bring w.p down to its entries, but
        // their text is dropped here.
        if (slot == targetscript) w.text.clear();
        if (slot < targetscript && recurse != 2) break;
        st = SCRAT[slot];
        if (st.STATE < 0 && recurse != 2 && recurse != 3) break;
        // Its own node's argument values have left the stack (a called
        // script takes them over, a command pops them): kind, value and
        // count as saved when the instance above it was pushed.
        const SCRIPTINST& inst = SCRIPTINSTS[slot];
        node = {inst.CURKIND, inst.CURVALUE, inst.CURARGC, 0};
        hidden = true;
    }
    // Only a walk through all instances can be expected to end exactly at the bottom; entries left
    // over belong to no node.
    if (passed_all && w.p > w.bottom)
        report_state_failure("stack garbage " + std::to_string(w.p - w.bottom));
    return finish();
}

// ---- The break check ---------------------------------------------------------------------------

namespace {

bool menus_allow_gameplay() {
    return !debugger_hooks.menus_allow_gameplay || debugger_hooks.menus_allow_gameplay();
}

void reset_request() {
    STEPMODE = 0;
    WAITFORSCRIPT = WAITFORDEPTH = NO_WAIT;
}

// Step, finish and step out stop once in "if", "for" and "while": right after
// the condition or header.
bool passes_flow(int32_t callspot) {
    SCRIPTNODEVIEW node;
    const OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
    if (callspot != CALLSPOT_NEXT_STEP || !read_node(s, s.PTR, node) || node.KIND != tyflow)
        return false;
    const int32_t argn = s.CURARGN;
    switch (node.VALUE) {
        case flowif:
        case flowwhile:
            return argn != 1;
        case flowfor:
            return argn != 4;
        default:
            return false;
    }
}

}  // namespace

// Returns without stopping until the request in STEPMODE is met, then drops it and opens the
// display. The tests go from the outside in: the slot, the depth within it, then the rule of the
// mode.
void BREAKPOINT(int32_t& mode, int32_t callspot) {
    bool stop = STEPMODE == 0;
    if (!stop) {
        // With no script left a step has nothing to wait for, so it is dropped. Mode 8 is exempt,
        // because running out of scripts is also a change of the top slot.
        if (NOWSCRIPT == -1 && STEPMODE != 8) {
            reset_request();
            return;
        }
        if (WAITFORSCRIPT != NO_WAIT) {
            // A higher slot sits above the awaited one and runs on. A lower one means that the
            // awaited instance is gone, so the wait is over.
            if (NOWSCRIPT > WAITFORSCRIPT) return;
            if (NOWSCRIPT < WAITFORSCRIPT) {
                WAITFORSCRIPT = WAITFORDEPTH = NO_WAIT;
            } else if (WAITFORDEPTH == NO_WAIT) {
                WAITFORSCRIPT = NO_WAIT;
            } else {
                if (SCRAT[NOWSCRIPT].DEPTH > WAITFORDEPTH) return;
                WAITFORSCRIPT = WAITFORDEPTH = NO_WAIT;
            }
        }
        switch (STEPMODE) {
            case 4:
                break;
            case 8:
                if (NOWSCRIPT == LASTSCRIPTNUM) return;
                break;
            case 1:
            case 2:
            case 3:
                if (passes_flow(callspot)) return;
                break;
            default:
                return;
        }
    }
    // The low two bits are the display mode, the rest the flags of the stepping keys. Mode 2 with
    // STEP_FLAGS is 78, and 78 & 3 gives 2 again.
    mode &= 3;
    // Cleared before the display opens, so that a key pressed there can set a new request that
    // outlives this call.
    STEPMODE = 0;
    SCRIPTWATCHER(mode, false);
}

// ---- The display -------------------------------------------------------------------------------

namespace {

int32_t vpage() {
    return allmodex_hooks.vpage ? allmodex_hooks.vpage() : 0;
}
int32_t dpage() {
    return menu_hooks.dpage ? menu_hooks.dpage() : vpage();
}
int32_t ui(int32_t slot) {
    return UILOOK[slot];
}
int32_t rounded(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}
int32_t text_w(const std::string& s) {
    return CHAR_W * static_cast<int32_t>(s.size());
}

// Padding appends spaces and cuts to the width.
std::string padded(const std::string& s, int32_t width) {
    return RPAD(s, " ", width, CLIPRIGHT);
}

// The lines of the strings view: each string in pieces of 37 characters or
// up to a newline (kept in its piece), the first behind its number.
std::vector<std::string> string_lines() {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < PLOTSTR_COUNT; i++) {
        const std::string margin = (std::to_string(i) + ": ").substr(0, 3);
        const std::string& s = PLOTSTR[i].S;
        size_t start = 0;
        do {
            size_t end = start;
            // A newline ends the piece it belongs to. The test is skipped for a piece's first
            // character, since the one before it may be the previous piece's newline, and stopping
            // there would leave start where it is forever.
            while (end < s.size() && end - start < STRING_PIECE &&
                   (end == start || s[end - 1] != '\n'))
                end++;
            lines.push_back((start == 0 ? margin : "   ") + s.substr(start, end - start));
            start = end;
        } while (start < s.size());
    }
    return lines;
}

// A label with its value right after it.
void labelled(const std::string& label, const std::string& value, int32_t x, int32_t y,
              int32_t page) {
    EDGEPRINT(label, x, y, ui(COL_TEXT), page);
    EDGEPRINT(value, x + text_w(label), y, ui(COL_VALUE), page);
}

std::string instance_state_text(int32_t i) {
    const OLDSCRIPTSTATE& s = SCRAT[i];
    const SCRIPTINST& inst = SCRIPTINSTS[i];
    if (s.STATE < 0) return inst.STARTED ? "Suspended" : "Queued (not started)";
    if (s.STATE == stwait) {
        std::string text;
        if (inst.WAITING == WAITINGONCMD) {
            text = COMMANDNAME(inst.CURVALUE);
            const int32_t c = inst.CURVALUE;
            if (c == 1 || c == 3 || c == 4 || c == 9 || c == 244)
                text += "(" + std::to_string(inst.WAITARG) + ")";
        } else if (inst.WAITING == WAITINGONTICK) {
            text = "forced-wait(" + std::to_string(inst.WAITARG) + ")";
        } else {
            text = "!WAIT ERROR";
        }
        return menus_allow_gameplay() ? text : "Suspended by menu; " + text;
    }
    if (s.STATE == stnext && s.CURARGN >= inst.CURARGC && i != NOWSCRIPT) {
        if (inst.CURKIND == tyscript) return "Called #" + std::to_string(i + 1);
        if (inst.CURKIND == tyfunct && inst.CURVALUE == CMD_RUNSCRIPTBYID)
            return "Called #" + std::to_string(i + 1) + " by ID";
    }
    return "";
}

void draw_script_list(int32_t page) {
    EDGEPRINT("# Name           Depth State CmdKn CmdID", 0, LIST_HEADER_Y, ui(COL_TEXT), page);
    // Scrolls just far enough to keep the selection within the 15 rows: with BOTTOM 0 and slot 20
    // selected it becomes 6, with BOTTOM 6 and slot 3 selected it becomes 3.
    BOTTOM = std::max(std::min(BOTTOM, SELECTEDSCRIPT), SELECTEDSCRIPT - (LIST_ROWS - 1));
    const int32_t first = std::max(BOTTOM, 0);
    for (int32_t i = first; i <= NOWSCRIPT && i - first < LIST_ROWS; i++) {
        const int32_t y = LIST_HEADER_Y - ROW * (1 + i - first);
        const int32_t col = ui(i == SELECTEDSCRIPT ? COL_SELECTED : COL_TEXT);
        const OLDSCRIPTSTATE& s = SCRAT[i];
        const SCRIPTINST& inst = SCRIPTINSTS[i];
        EDGEPRINT(std::to_string(i), 0, y, col, page);
        EDGEPRINT(SCRIPTNAME(s.ID).substr(0, 17), 16, y, col, page);
        EDGEPRINT(std::to_string(s.DEPTH), 160, y, col, page);
        const std::string state = instance_state_text(i);
        if (!state.empty()) {
            EDGEPRINT(state, 184, y, col, page);
        } else {
            EDGEPRINT(std::to_string(s.STATE), 184, y, col, page);
            EDGEPRINT(std::to_string(inst.CURKIND), 232, y, col, page);
            EDGEPRINT(std::to_string(inst.CURVALUE), 280, y, col, page);
        }
    }
}

void draw_statement_view(int32_t page) {
    if (NOWSCRIPT < 0) {
        EDGEPRINT("Extended script debug mode: no scripts", 0, LAST_ROW_Y, ui(COL_VALUE), page);
        return;
    }
    std::string text = SCRIPTSTATE(SELECTEDSCRIPT);
    // The end of the text is the innermost, current part, so the front is cut: "..." and the last
    // 197 characters make 200.
    if (text.size() > STATEMENT_MAX) text = "..." + text.substr(text.size() - (STATEMENT_MAX - 3));
    for (int32_t k = 0; k < STATEMENT_LINES; k++) {
        const size_t at = static_cast<size_t>(k) * STATEMENT_WIDTH;
        if (at >= text.size()) break;
        EDGEPRINT(text.substr(at, STATEMENT_WIDTH), 0, LAST_ROW_Y - ROW * (STATEMENT_LINES - 1 - k),
                  ui(COL_VALUE), page);
    }
}

void draw_locals_view(int32_t page) {
    // With no script the selection is clamped to 0, which is no instance.
    if (SELECTEDSCRIPT < 0 || SELECTEDSCRIPT > NOWSCRIPT) return;
    const OLDSCRIPTSTATE& s = SCRAT[SELECTEDSCRIPT];
    const int32_t vars = s.SCR ? s.SCR->VARS : 0, args = s.SCR ? s.SCR->ARGS : 999;
    int32_t y = LAST_ROW_Y;
    if (vars == 0) {
        EDGEPRINT("Has no variables", 0, y, ui(COL_TEXT), page);
        y -= ROW;
    } else {
        // Filled from the bottom row up, at most 3 rows of 3. With 5 variables and no scroll r
        // starts at 4 / 3 = 1, and the sixth cell is skipped.
        for (int32_t r = std::min((vars - LOCALSSCROLL - 1) / 3, 2); r >= 0; r--, y -= ROW) {
            for (int32_t c = 2; c >= 0; c--) {
                const int32_t n = 3 * r + LOCALSSCROLL + c;
                if (n >= vars) continue;
                const int32_t at = s.FRAMES[0].HEAP + n;
                const int32_t value = at >= 0 && at <= HEAP_LAST ? HEAP[at] : 0;
                labelled(LOCALVARIABLENAME(n, args) + "=", std::to_string(value), 96 * c, y, page);
            }
        }
    }
    const std::string count =
        args == 999 ? std::to_string(vars) + " local variables and args:"
                    : std::to_string(args) + " args and " + std::to_string(vars - args) +
                          " locals (excluding " + std::to_string(s.SCR ? s.SCR->NONLOCALS : 0) +
                          " non-locals):";
    EDGEPRINT(count, 0, y, ui(COL_TEXT), page);
    y -= ROW;
    EDGEPRINT("Return value = ", 0, y, ui(COL_TEXT), page);
    EDGEPRINT(std::to_string(s.RET), 120, y, ui(COL_VALUE), page);
}

void draw_globals_view(int32_t page) {
    int32_t y = LAST_ROW_Y;
    for (int32_t r = VIEW_ROWS - 1; r >= 0; r--, y -= ROW) {
        for (int32_t c = 2; c >= 0; c--) {
            const int32_t g = 3 * r + GLOBALSSCROLL + c;
            if (g > MAX_GLOBAL) continue;
            labelled(std::to_string(g) + "=", std::to_string(GLOBAL[g]), 96 * c, y, page);
        }
    }
    EDGEPRINT("Global variables:", 0, y, ui(COL_TEXT), page);
}

void draw_strings_view(const std::vector<std::string>& lines, int32_t page) {
    int32_t y = LAST_ROW_Y;
    for (int32_t j = VIEW_ROWS - 1; j >= 0; j--, y -= ROW) {
        const size_t at = static_cast<size_t>(STRINGSSCROLL + j);
        if (at >= lines.size()) continue;
        const std::string& line = lines[at];
        if (line[0] != ' ') EDGEPRINT(line.substr(0, 3), 0, y, ui(COL_TEXT), page);
        TEXTCOLOR(ui(COL_TEXT), ui(COL_VALUE));
        if (line.size() > 3) PRINTSTR(line.substr(3), 24, y, page);
    }
    EDGEPRINT("Plotstrings:", 0, y, ui(COL_TEXT), page);
}

void draw_timers_view(int32_t page) {
    EDGEPRINT("ID Count Speed Flags Str Trigger", 0, LAST_ROW_Y, ui(COL_TEXT), page);
    int32_t y = LAST_ROW_Y - ROW;
    const int32_t last = static_cast<int32_t>(TIMERS.size()) - 1;
    for (int32_t i = std::min(last, 18); i >= 0; i--, y -= ROW) {
        const int32_t t = TIMERSSCROLL + i;
        if (t > last) continue;
        const PLOTTIMER& tm = TIMERS[static_cast<size_t>(t)];
        std::string row = padded(std::to_string(t), 3);
        // A negative speed marks a timer that ran out; it shows "Trigg" during the tick in which
        // that happened and "Done" afterwards.
        if (tm.SPEED >= 0)
            row += padded(std::to_string(tm.COUNT), 6);
        else
            row += tm.FINISHED_TICK == SCRIPT_LOG.TICK ? "Trigg " : "Done  ";
        row += padded(std::to_string(std::abs(static_cast<int64_t>(tm.SPEED))), 6);
        row += padded(std::to_string(tm.FLAGS), 6);
        row += padded(std::to_string(tm.ST), 4);
        if (tm.TRIGGER == -2)
            row += "Game Over";
        else if (tm.TRIGGER >= 0)
            row += SCRIPTNAME(tm.TRIGGER);
        TEXTCOLOR(ui(COL_TEXT), 0);
        PRINTSTR(row, 0, y, page);
    }
    EDGEPRINT("Timers:", 0, y, ui(COL_TEXT), page);
}

int32_t draw_watcher(int32_t mode, bool drawloop, const std::vector<std::string>& lines) {
    int32_t page = 0;
    if (drawloop && mode == 1) {
        page = dpage();
    } else {
        page = vpage();
        // Mode 2 puts the display on a plain background, while the other modes keep the picture by
        // copying it from dpage.
        if (mode == 2)
            CLEARPAGE(page, ui(COL_BACKGROUND));
        else if (dpage() != page)
            COPYPAGE(dpage(), page);
    }
    SELECTEDSCRIPT = BOUND(SELECTEDSCRIPT, 0, NOWSCRIPT);
    // A selection on the previous top instance follows the top: with LASTSCRIPT 4 and slot 4
    // selected, a new top slot 6 becomes the selection. This must run before LASTSCRIPT is
    // updated.
    if (SELECTEDSCRIPT == LASTSCRIPT) SELECTEDSCRIPT = NOWSCRIPT;
    LASTSCRIPT = NOWSCRIPT;

    RECTANGLE(0, 0, 320, 4, ui(COL_BACKGROUND), page);
    // Both bars are scaled to 320 pixels: 65536 units of TOTALSCRMEM fill this one (320 / 65536 =
    // 0.0048828125) and a heap end of 8192 the one below (320 / 8192 = 0.0390625).
    RECTANGLE(0, 0, rounded(TOTALSCRMEM * 0.0048828125), 2, ui(COL_SELECTED), page);
    // The heap in use ends with the top instance's frame.
    const int32_t heapend = NOWSCRIPT >= 0 ? SCRAT[NOWSCRIPT].HEAPEND : 0;
    RECTANGLE(0, 2, rounded(heapend * 0.0390625), 2, ui(COL_SELECTED_FLASH), page);
    if (mode < 2) return page;

    switch (VIEWMODE) {
        case 0:
            draw_statement_view(page);
            break;
        case 1:
            draw_locals_view(page);
            break;
        case 2:
            draw_globals_view(page);
            break;
        case 3:
            draw_strings_view(lines, page);
            break;
        default:
            draw_timers_view(page);
            break;
    }
    if (VIEWMODE <= 1) draw_script_list(page);
    return page;
}

enum KeyResult { keyRedraw, keyOther, keyLeave };

// Shows the page, waits for a key and applies it. keyRedraw draws again, keyLeave closes the
// display, and keyOther closes it unless mode is still exactly 2.
KeyResult take_key(int32_t& mode, int32_t page, int32_t line_count) {
    SETVISPAGE(page, false);
    const int32_t key = WAITFORANYKEY();
    const int32_t selected_vars =
        SELECTEDSCRIPT >= 0 && SELECTEDSCRIPT <= NOWSCRIPT && SCRAT[SELECTEDSCRIPT].SCR
            ? SCRAT[SELECTEDSCRIPT].SCR->VARS
            : 0;
    switch (key) {
        case scEsc:
        case scF10:
            mode = 0;
            CLEARKEY(scEsc);
            CLEARKEY(scF10);
            CLEARPAGE(page, ui(COL_BACKGROUND));
            SETVISPAGE(page, false);
            return keyLeave;
        case scV:
            VIEWMODE = (VIEWMODE + 1) % 5;
            return keyRedraw;
        case scPageUp:
            // This may run past the last slot; draw_watcher clamps it on the redraw. The scroll
            // restarts because another instance can have fewer variables.
            SELECTEDSCRIPT++;
            LOCALSSCROLL = 0;
            return keyRedraw;
        case scPageDown:
            SELECTEDSCRIPT--;
            LOCALSSCROLL = 0;
            return keyRedraw;
        case scMinus:
        case scNumpadMinus:
            if (VIEWMODE == 1) LOCALSSCROLL = std::max(LOCALSSCROLL - 3, 0);
            if (VIEWMODE == 2) GLOBALSSCROLL = std::max(GLOBALSSCROLL - 21, 0);
            if (VIEWMODE == 3) STRINGSSCROLL = std::max(STRINGSSCROLL - 1, 0);
            if (VIEWMODE == 4) TIMERSSCROLL = std::max(TIMERSSCROLL - 4, 0);
            return keyRedraw;
        case scEquals:
        case scNumpadPlus:
            if (VIEWMODE == 1)
                LOCALSSCROLL =
                    std::max(std::min(LOCALSSCROLL + 3, std::max(selected_vars - 8, 0)), 0);
            if (VIEWMODE == 2)
                GLOBALSSCROLL = std::max(std::min(GLOBALSSCROLL + 21, GLOBALS_SCROLL_MAX), 0);
            if (VIEWMODE == 3)
                STRINGSSCROLL = std::max(std::min(STRINGSSCROLL + 1, line_count - VIEW_ROWS), 0);
            if (VIEWMODE == 4)
                TIMERSSCROLL =
                    std::max(std::min(TIMERSSCROLL + 4,
                                      static_cast<int32_t>(TIMERS.size()) - (VIEW_ROWS - 1)),
                             0);
            return keyRedraw;
        case scF1:
            SHOW_HELP(HELP_KEY);
            return keyRedraw;
        case scP:
            mode = mode == 2 ? 3 : 2;
            return keyRedraw;
        case scS:
            mode |= STEP_FLAGS;
            STEPMODE = 1;
            WAITFORSCRIPT = NO_WAIT;
            return keyOther;
        case scF:
            if (NOWSCRIPT >= 0) {
                mode |= FINISH_FLAGS;
                STEPMODE = 2;
                WAITFORSCRIPT = NOWSCRIPT;
                // A DEPTH of 0 or more never gets down to -1, so the request does not stop in this
                // slot but once a lower one is on top.
                WAITFORDEPTH = -1;
            }
            return keyOther;
        case scU:
            if (NOWSCRIPT >= 0) {
                mode |= STEPOUT_FLAGS;
                STEPMODE = 3;
                WAITFORSCRIPT = NOWSCRIPT;
                WAITFORDEPTH = SCRAT[NOWSCRIPT].DEPTH - 1;
            }
            return keyOther;
        case scW:
            mode |= STEPOUT_FLAGS;
            WAITFORSCRIPT = SELECTEDSCRIPT;
            STEPMODE = 4;
            return keyOther;
        case scN:
            mode |= NEXT_FLAGS;
            STEPMODE = 8;
            LASTSCRIPTNUM = NOWSCRIPT;
            return keyOther;
        default:
            return keyOther;
    }
}

}  // namespace

// Draws once when drawloop is set or mode is below 2; otherwise it repeats until a key ends the
// loop. mode is changed in place, so the caller sees a closed display as 0 and a stepping key as
// added flags.
void SCRIPTWATCHER(int32_t& mode, bool drawloop) {
    const std::vector<std::string> lines = string_lines();
    const int32_t line_count = static_cast<int32_t>(lines.size());
    STRINGSSCROLL = std::max(std::min(STRINGSSCROLL, line_count - VIEW_ROWS), 0);
    // Kept in a variable because take_key changes mode: after Esc it is 0, and testing it again
    // would skip the matching pop.
    const bool saved = mode >= 2 && !drawloop;
    if (saved) PUSH_AND_RESET_GFXIO_STATE();
    SCRIPTNODEVIEW node;
    // These fields are saved when another instance is pushed, so the top one's may be old; they
    // are refreshed here because the script list prints them.
    if (NOWSCRIPT >= 0 && read_node(SCRAT[NOWSCRIPT], SCRAT[NOWSCRIPT].PTR, node)) {
        SCRIPTINST& top = SCRIPTINSTS[NOWSCRIPT];
        top.CURKIND = node.KIND;
        top.CURVALUE = node.VALUE;
        top.CURARGC = node.ARGC;
    }
    if (mode == 1) reset_request();
    for (;;) {
        const int32_t page = draw_watcher(mode, drawloop, lines);
        if (drawloop) {
            if (mode >= 2 && debugger_hooks.swap_pages) debugger_hooks.swap_pages();
            break;
        }
        if (mode < 2) break;
        const KeyResult k = take_key(mode, page, line_count);
        if (k == keyLeave) break;
        // Keys without a function redraw in mode 2 but close the display in mode 3. A stepping key
        // has added its flags, so mode differs from 2 and the loop ends.
        if (k == keyOther && mode != 2) break;
    }
    if (saved) POP_GFXIO_STATE();
    // Set after the key loop and from the current time, so that the time spent waiting for keys
    // does not count.
    NEXT_INTERPRETER_CHECK_TIME = allmodex_clock.now() + 1.1;
    INTERRUPTION_GRACE_PERIOD = true;
}
