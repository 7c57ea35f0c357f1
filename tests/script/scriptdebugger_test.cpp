// The script debugger: the break rules over instance stacks set by hand, the
// interactive keys over the per-tick input schedule, stepping through
// assembled scripts, the statement renderer (and its checks of a damaged
// stack), the variable names, and the views compared with pages drawn from
// the layout rules.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "backends/input.h"
#include "gamedata/fades.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "script/plotdata.h"
#include "script/scriptdebugger.h"
#include "script_tools_testing.h"
#include "support/modal_sandbox.h"
#include "ui/menus.h"
#include "ui/modalseams.h"
#include "support/scoped_hooks.h"

namespace scripttest {
namespace {

// The debugger's state as at program start.
void reset_debugger() {
    STEPMODE = 0;
    WAITFORSCRIPT = WAITFORDEPTH = 999;
    LASTSCRIPTNUM = 0;
    VIEWMODE = SELECTEDSCRIPT = LASTSCRIPT = BOTTOM = 0;
    LOCALSSCROLL = GLOBALSSCROLL = STRINGSSCROLL = TIMERSSCROLL = 0;
}

// The word of a root "do" of one statement where that statement begins.
constexpr int32_t FIRST_STATEMENT = 4;

// Map mode's two pages and their exchange.
struct Pages {
    static inline int32_t vpage = 0, dpage = 1;
    static inline int swaps = 0;
};

// Instances set by hand live on words of the test's own; they are taken off
// the interpreter's slots before the sandbox resets it.
struct HandInstances {
    std::vector<std::unique_ptr<SCRIPTDATA>> scripts;
    ~HandInstances() { clear(); }
    // Instances of real scripts are left to the interpreter's own reset.
    void clear() {
        if (scripts.empty()) return;
        for (int32_t i = 0; i < SCRAT_SLOTS; i++) {
            SCRAT[i] = OLDSCRIPTSTATE{};
            SCRIPTINSTS[i] = SCRIPTINST{};
        }
        NOWSCRIPT = -1;
        SETSTACKPOSITION(SCRST, 0);
        scripts.clear();
    }
    // Slot i runs words laid out from root, in state st at node ptr.
    OLDSCRIPTSTATE& set(int32_t i, const ScriptNode& root, int32_t state, int32_t ptr,
                        int32_t curargn, int32_t depth, int32_t vars = 0, int32_t args = 0) {
        const std::vector<int32_t> words = layout(root);
        auto data = std::make_unique<SCRIPTDATA>();
        data->SIZE = static_cast<int32_t>(words.size());
        data->PTR = std::make_unique<int32_t[]>(words.size());
        std::copy(words.begin(), words.end(), data->PTR.get());
        data->VARS = vars;
        data->ARGS = args;
        data->ID = i + 1;
        OLDSCRIPTSTATE& s = SCRAT[i];
        s = OLDSCRIPTSTATE{};
        s.SCR = data.get();
        s.SCRDATA = data->PTR.get();
        s.ID = i + 1;
        s.STATE = state;
        s.PTR = ptr;
        s.CURARGN = curargn;
        s.DEPTH = depth;
        s.FRAMES[0] = {i == 0 ? 0 : SCRAT[i - 1].HEAPEND, vars};
        s.HEAPEND = s.FRAMES[0].HEAP + vars;
        SCRIPTINSTS[i] = SCRIPTINST{};
        SCRIPTINSTS[i].SCR = data.get();
        SCRIPTINSTS[i].STARTED = true;
        NOWSCRIPT = std::max(NOWSCRIPT, i);
        CURCMD = reinterpret_cast<SCRIPTCOMMAND*>(s.SCRDATA + ptr);
        scripts.push_back(std::move(data));
        return s;
    }
    // The evaluation stack holds exactly these entries.
    static void stack(const std::vector<int32_t>& entries) {
        SETSTACKPOSITION(SCRST, 0);
        CHECKOVERFLOW(SCRST, static_cast<int32_t>(entries.size()) + 1);
        for (int32_t v : entries) *SCRST.POS++ = v;
    }
};

class DebuggerTest : public ::testing::Test {
  protected:
    DebuggerTest() {
        reset_debugger();
        Pages::vpage = 0;
        Pages::dpage = ALLOCATEPAGE();
        Pages::swaps = 0;
        allmodex_hooks.vpage = [] { return Pages::vpage; };
        menu_hooks.dpage = [] { return Pages::dpage; };
        debugger_hooks.swap_pages = [] {
            std::swap(Pages::vpage, Pages::dpage);
            Pages::swaps++;
        };
        for (PLOTSTRING& s : PLOTSTR) s.S.clear();
        TIMERS.assign(TIMER_COUNT, PLOTTIMER{});
    }
    ~DebuggerTest() override {
        hand.clear();
        reset_debugger();
        // Tests put their own figure; the cache's own count comes back.
        TOTALSCRMEM = 0;
        for (SCRIPTDATA* head : SCRIPT)
            for (const SCRIPTDATA* r = head; r; r = r->NEXT) TOTALSCRMEM += r->PTR ? r->SIZE : 0;
        for (PLOTSTRING& s : PLOTSTR) s.S.clear();
        TIMERS.assign(TIMER_COUNT, PLOTTIMER{});
    }

    // One key for the interactive loop: WAITFORANYKEY reads input once
    // before, once with, and once after the press.
    void key(int sc) {
        modal.quiet();
        modal.tick({sc});
        modal.quiet();
    }
    // An opening of the interactive loop left with one key: the saving and
    // restoring of the input state read input once each.
    void opening(int sc) {
        modal.quiet();
        key(sc);
        modal.quiet();
    }
    // Whether BREAKPOINT breaks: an interactive mode with the given flags,
    // left with Esc when it opens.
    bool breaks(int32_t callspot, int32_t flags = 0) {
        int32_t mode = 2 | flags;
        opening(scEsc);
        BREAKPOINT(mode, callspot);
        const bool opened = modal.input.schedule.empty();
        modal.input.schedule.clear();
        return opened && mode == 0;
    }
    // One interactive session on mode: the keys, then the mode it left with.
    int32_t session(int32_t mode, std::initializer_list<int> keys) {
        modal.quiet();
        for (int k : keys) key(k);
        modal.quiet();
        SCRIPTWATCHER(mode, false);
        EXPECT_EQ(modal.overruns(), 0) << "the loop wanted more keys";
        EXPECT_TRUE(modal.input.schedule.empty()) << "the loop left before its last key";
        modal.input.schedule.clear();
        return mode;
    }

    // Every opening of the interactive loop from the break check: NOWSCRIPT
    // and the trace so far.
    void record_openings() {
        self = this;
        interpreter_hooks.breakpoint = [](int32_t& mode, int32_t spot) {
            const int before = self->modal.input.ticks_played;
            BREAKPOINT(mode, spot);
            if (self->modal.input.ticks_played != before)
                self->openings.push_back({NOWSCRIPT, self->sb.trace.size()});
        };
    }

    // ---- Pages drawn from the layout rules
    struct Text {
        std::string text;
        int32_t x, y;
        int32_t slot;          // UI colour
        int32_t bg_slot = -1;  // plain text on this UI colour; -1 outlined
    };
    // A page cleared to UI colour 0, the two memory bars of the given widths,
    // then the texts: outlined (EDGEPRINT) or plain (PRINTSTR, transparent
    // background when bg_slot is -2).
    static int32_t expected_page(int32_t total_bar, int32_t heap_bar,
                                 const std::vector<Text>& texts) {
        const int32_t page = ALLOCATEPAGE();
        CLEARPAGE(page, UILOOK[0]);
        RECTANGLE(0, 0, total_bar, 2, UILOOK[3], page);
        RECTANGLE(0, 2, heap_bar, 2, UILOOK[4], page);
        for (const Text& t : texts) {
            if (t.bg_slot == -1) {
                EDGEPRINT(t.text, t.x, t.y, UILOOK[t.slot], page);
            } else {
                TEXTCOLOR(UILOOK[t.slot], t.bg_slot >= 0 ? UILOOK[t.bg_slot] : 0);
                PRINTSTR(t.text, t.x, t.y, page);
            }
        }
        return page;
    }
    // The page the display draws in an interactive mode over the game (one
    // frame, as map mode's drawing calls it).
    int32_t drawn_frame(int32_t mode = 2) {
        const int32_t page = Pages::vpage;
        const int swaps = Pages::swaps;
        SCRIPTWATCHER(mode, true);
        EXPECT_EQ(Pages::swaps, swaps + 1) << "the drawn page is shown next";
        return page;
    }
    static void expect_same_page(int32_t got, int32_t want, const std::string& what) {
        const std::vector<uint8_t> a = qeltest::ModalSandbox::pixels(got),
                                   b = qeltest::ModalSandbox::pixels(want);
        ASSERT_EQ(a.size(), b.size());
        const int w = VPAGES[got]->w;
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < a.size(); i++)
            if (a[i] != b[i] && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0u) << what << ": first at (" << first % w << ", " << first / w << ")";
        FREEPAGE(want);
    }
    // The locals view of a script without variables.
    static void add_no_variables(std::vector<Text>& out) {
        out.push_back({"Has no variables", 0, 191, 13});
        out.push_back({"0 args and 0 locals (excluding 0 non-locals):", 0, 182, 13});
        out.push_back({"Return value = ", 0, 173, 13});
        out.push_back({"0", 120, 173, 15});
    }
    // The script list's header and rows (instance i at y 137 - 9 i).
    static std::vector<Text> list_rows(const std::vector<std::vector<std::string>>& rows,
                                       int32_t selected) {
        std::vector<Text> out{{"# Name           Depth State CmdKn CmdID", 0, 146, 13}};
        const int32_t xs[] = {0, 16, 160, 184, 232, 280};
        for (size_t i = 0; i < rows.size(); i++)
            for (size_t c = 0; c < rows[i].size(); c++)
                out.push_back({rows[i][c], xs[c], 137 - 9 * static_cast<int32_t>(i),
                               static_cast<int32_t>(i) == selected ? 3 : 13});
        return out;
    }

    qeltest::ModalSandbox modal;
    ToolsSandbox sb;
    HandInstances hand;
    std::vector<std::pair<int32_t, size_t>> openings;
    static inline DebuggerTest* self = nullptr;

  private:
    qeltest::ScopedHooks<AllmodexHooks> saved_allmodex_{allmodex_hooks};
    qeltest::ScopedHooks<DebuggerHooks> saved_debugger_{debugger_hooks};
    qeltest::ScopedHooks<MenuHooks> saved_menu_{menu_hooks};
};

// ---- The break rules ---------------------------------------------------------------------------

TEST_F(DebuggerTest, BreakRulesOverHandSetInstances) {
    // No request: a break, with or without scripts.
    EXPECT_TRUE(breaks(4));

    // With no script a stepping request is reset without a break.
    STEPMODE = 1;
    WAITFORSCRIPT = 3;
    WAITFORDEPTH = 2;
    EXPECT_FALSE(breaks(1));
    EXPECT_EQ(STEPMODE, 0);
    EXPECT_EQ(WAITFORSCRIPT, 999);
    EXPECT_EQ(WAITFORDEPTH, 999);

    for (int32_t i = 0; i < 4; i++) hand.set(i, do_({cmd(cmdSum)}), stnext, 0, 0, 0);
    // Waiting for instance 2: a newer instance on top runs on; below it, the
    // request goes on to its own rule.
    STEPMODE = 2;
    WAITFORSCRIPT = 2;
    NOWSCRIPT = 3;
    EXPECT_FALSE(breaks(1));
    EXPECT_EQ(WAITFORSCRIPT, 2);
    NOWSCRIPT = 1;
    EXPECT_TRUE(breaks(1));
    EXPECT_EQ(WAITFORSCRIPT, 999);

    // At the waited-for instance, deeper than the waited-for depth runs on.
    STEPMODE = 3;
    WAITFORSCRIPT = 2;
    WAITFORDEPTH = 1;
    NOWSCRIPT = 2;
    SCRAT[2].DEPTH = 2;
    EXPECT_FALSE(breaks(1));
    SCRAT[2].DEPTH = 1;
    EXPECT_TRUE(breaks(1));
    EXPECT_EQ(WAITFORSCRIPT, 999);
    EXPECT_EQ(WAITFORDEPTH, 999);

    // Next script: only once another instance is on top.
    STEPMODE = 8;
    LASTSCRIPTNUM = 2;
    EXPECT_FALSE(breaks(1));
    NOWSCRIPT = 3;
    EXPECT_TRUE(breaks(1));
    // Next script breaks even when the scripts are gone.
    hand.clear();
    STEPMODE = 8;
    LASTSCRIPTNUM = 0;
    EXPECT_TRUE(breaks(4));
    // Waiting for the selected script breaks as soon as it is not outrun.
    STEPMODE = 4;
    hand.set(0, do_({cmd(cmdSum)}), stnext, 0, 0, 0);
    EXPECT_TRUE(breaks(1));
    // An unknown request never breaks.
    STEPMODE = 5;
    EXPECT_FALSE(breaks(1));
}

TEST_F(DebuggerTest, SteppingStopsOnceInIfForAndWhile) {
    struct Case {
        const char* what;
        ScriptNode statement;
        int32_t curargn;
        bool want;
    };
    const Case cases[] = {
        {"if before its condition", if_(num(1), then_()), 0, false},
        {"if after its condition", if_(num(1), then_()), 1, true},
        {"if in its else-block", if_(num(0), then_(), else_()), 2, false},
        {"for in its header", for_(local_var(0), num(1), num(2), num(1), do_()), 2, false},
        {"for with its header", for_(local_var(0), num(1), num(2), num(1), do_()), 4, true},
        {"while before its condition", while_(num(1), do_()), 0, false},
        {"while after its condition", while_(num(1), do_()), 1, true},
        {"a command", cmd(cmdSum, {num(1)}), 0, true},
    };
    for (const Case& c : cases) {
        for (int32_t mode : {1, 2, 3}) {
            hand.clear();
            hand.set(0, do_({c.statement}), stnext, FIRST_STATEMENT, c.curargn, 1, 1);
            STEPMODE = mode;
            EXPECT_EQ(breaks(1), c.want) << c.what << ", step mode " << mode;
            // Other call spots break whatever the node.
            STEPMODE = mode;
            EXPECT_TRUE(breaks(5)) << c.what << ", step mode " << mode;
        }
    }
}

TEST_F(DebuggerTest, ABreakKeepsOnlyTheLowTwoBitsOfTheMode) {
    int32_t mode = 3 | 8 | 64 | 16;
    opening(scX);  // an unlisted key leaves mode 3
    BREAKPOINT(mode, 1);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(STEPMODE, 0);
    EXPECT_TRUE(modal.input.schedule.empty());
}

// ---- The keys ----------------------------------------------------------------------------------

TEST_F(DebuggerTest, EscAndF10LeaveAndDoNotReachTheGame) {
    for (int k : {scEsc, scF10}) {
        EXPECT_EQ(session(2, {k}), 0);
        EXPECT_EQ(KEYVAL(k), 0) << "key " << k;
        EXPECT_EQ(session(3, {k}), 0);
        EXPECT_EQ(KEYVAL(k), 0) << "key " << k;
    }
    EXPECT_TRUE(GFXIO_STATE_STACK.empty());
}

TEST_F(DebuggerTest, SteppingKeysSetTheirRequest) {
    // With no script: S sets the step request, F and U change nothing.
    EXPECT_EQ(session(2, {scF, scU, scS}), 2 | 76);
    EXPECT_EQ(STEPMODE, 1);
    EXPECT_EQ(WAITFORSCRIPT, 999);
    EXPECT_EQ(WAITFORDEPTH, 999);
    STEPMODE = 0;
    EXPECT_EQ(session(2, {scF, scU, scEsc}), 0);
    EXPECT_EQ(STEPMODE, 0);
    EXPECT_EQ(WAITFORSCRIPT, 999);

    hand.set(0, do_({cmd(cmdSum)}), stnext, 0, 0, 0);
    hand.set(1, do_({cmd(cmdSum, {cmd(cmdSum)})}), stnext, FIRST_STATEMENT + 4, 0, 2);
    EXPECT_EQ(session(2, {scF}), 2 | 72);
    EXPECT_EQ(STEPMODE, 2);
    EXPECT_EQ(WAITFORSCRIPT, 1);
    EXPECT_EQ(WAITFORDEPTH, -1);
    EXPECT_EQ(session(3, {scU}), 3 | 8);
    EXPECT_EQ(STEPMODE, 3);
    EXPECT_EQ(WAITFORSCRIPT, 1);
    EXPECT_EQ(WAITFORDEPTH, 1);
    // W waits for the selected instance: the top one, followed on drawing,
    // then PageDown selects the one below.
    WAITFORDEPTH = 999;
    SELECTEDSCRIPT = LASTSCRIPT = 1;
    EXPECT_EQ(session(2, {scPageDown, scW}), 2 | 8);
    EXPECT_EQ(STEPMODE, 4);
    EXPECT_EQ(WAITFORSCRIPT, 0);
    EXPECT_EQ(session(2, {scN}), 2 | 56);
    EXPECT_EQ(STEPMODE, 8);
    EXPECT_EQ(LASTSCRIPTNUM, 1);
}

TEST_F(DebuggerTest, PTogglesTheBackgroundAndUnlistedKeys) {
    // P twice returns to mode 2; in mode 3 an unlisted key lets the game run.
    EXPECT_EQ(session(2, {scP, scP, scS}), 2 | 76);
    EXPECT_EQ(session(2, {scP, scX}), 3);
    EXPECT_EQ(session(3, {scP, scX, scEsc}), 0) << "in mode 2 an unlisted key only redraws";
    // V cycles the five views.
    EXPECT_EQ(session(2, {scV, scV, scV, scV, scV, scV, scEsc}), 0);
    EXPECT_EQ(VIEWMODE, 1);
    // F1 opens the debugger's help page and waits for the next key.
    static std::vector<std::string> help;
    help.clear();
    ui_hooks.show_help = [](const std::string& key) { help.push_back(key); };
    EXPECT_EQ(session(3, {scF1, scX}), 3);
    EXPECT_EQ(help, (std::vector<std::string>{"game_script_debugger"}));
}

TEST_F(DebuggerTest, ScrollKeysStopAtTheirEnds) {
    // Ten locals: Equals scrolls to slot 2 at most, Minus back to 0.
    hand.set(0, do_({cmd(cmdSum)}), stnext, 0, 0, 0, 10, 0);
    VIEWMODE = 1;
    session(2, {scEquals, scEquals, scEsc});
    EXPECT_EQ(LOCALSSCROLL, 2);
    session(2, {scMinus, scEsc});
    EXPECT_EQ(LOCALSSCROLL, 0);
    // PageUp past the top instance is clamped when drawn; changing the
    // selection starts the locals again.
    LOCALSSCROLL = 2;
    session(2, {scPageUp, scPageUp, scEsc});
    EXPECT_EQ(LOCALSSCROLL, 0);
    EXPECT_EQ(SELECTEDSCRIPT, 0);
    // Globals by 21 up to 49941.
    VIEWMODE = 2;
    GLOBALSSCROLL = 49930;
    session(2, {scNumpadPlus, scEsc});
    EXPECT_EQ(GLOBALSSCROLL, 49941);
    GLOBALSSCROLL = 10;
    session(2, {scNumpadMinus, scEsc});
    EXPECT_EQ(GLOBALSSCROLL, 0);
    // String lines by 1 up to their number less 20: one long string adds
    // two lines to the hundred.
    VIEWMODE = 3;
    PLOTSTR[0].S = std::string(80, 'x');
    session(2, {scEquals, scEquals, scEquals, scEsc});
    EXPECT_EQ(STRINGSSCROLL, 3);
    STRINGSSCROLL = 82;
    session(2, {scEquals, scEsc});
    EXPECT_EQ(STRINGSSCROLL, 82);
    PLOTSTR[0].S.clear();
    session(2, {scEsc});
    EXPECT_EQ(STRINGSSCROLL, 80) << "fewer lines pull the scroll back";
    // Sixteen timers never scroll.
    VIEWMODE = 4;
    session(2, {scEquals, scEsc});
    EXPECT_EQ(TIMERSSCROLL, 0);
}

TEST_F(DebuggerTest, LeavingPostponesTheStuckScriptCheck) {
    NEXT_INTERPRETER_CHECK_TIME = 0;
    INTERRUPTION_GRACE_PERIOD = false;
    session(2, {scEsc});
    EXPECT_DOUBLE_EQ(NEXT_INTERPRETER_CHECK_TIME, allmodex_clock.now() + 1.1);
    EXPECT_TRUE(INTERRUPTION_GRACE_PERIOD);
    // The modal screens open the same loop.
    int32_t mode = 2;
    opening(scEsc);
    open_script_debugger(mode, false);
    EXPECT_EQ(mode, 0);
    EXPECT_TRUE(modal.input.schedule.empty());
}

// ---- Stepping through scripts ------------------------------------------------------------------

TEST_F(DebuggerTest, StepThenFinishTheCalledScript) {
    sb.name_scripts({{1, "main"}, {2, "sub"}});
    sb.put(1, do_({call(2), cmd(cmdTrace, {num(9)})}));
    sb.put(2, do_({cmd(cmdTrace, {num(1)}), cmd(cmdTrace, {num(2)})}));
    record_openings();
    sb.trigger_map(1);
    sb.debug_scripts = 2;
    // The tick's break (no script started yet), main's root, the call, sub's
    // root: then F runs sub to its end and breaks back in main.
    for (int k : {scS, scS, scS, scF, scEsc}) opening(k);
    sb.main_tick();
    EXPECT_EQ(modal.overruns(), 0);
    EXPECT_TRUE(modal.input.schedule.empty());
    EXPECT_EQ(sb.debug_scripts, 0);
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{1, 2, 9}));
    using Opening = std::pair<int32_t, size_t>;
    EXPECT_EQ(openings, (std::vector<Opening>{{-1, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 2}}))
        << "S stops in the called script; F stops back in the caller";
}

TEST_F(DebuggerTest, NextScriptAndEachForRound) {
    sb.name_scripts({{1, "main"}});
    sb.put(1, do_({for_(local_var(0), num(1), num(3), num(1), do_({cmd(cmdTrace, {local(0)})}))}),
           1, 0);
    static std::vector<size_t>* rounds = nullptr;
    static ScriptSandbox* box = nullptr;
    std::vector<size_t> seen;
    rounds = &seen;
    box = &sb;
    interpreter_hooks.breakpoint = [](int32_t& mode, int32_t spot) {
        if (spot == 5) rounds->push_back(box->trace.size());
        BREAKPOINT(mode, spot);
    };
    sb.trigger_map(1);
    sb.debug_scripts = 2;
    // The tick's break, then N: the next break is main starting on top.
    opening(scN);
    opening(scEsc);
    sb.main_tick();
    EXPECT_EQ(modal.overruns(), 0);
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(seen.empty()) << "no round check without flag 64";
    // Flag 64 alone: every round of the "for" asks, the fourth ends it.
    seen.clear();
    sb.trace.clear();
    STEPMODE = 6;  // a request that never breaks
    sb.debug_scripts = 64;
    sb.trigger_map(1);
    sb.tick();
    EXPECT_EQ(seen, (std::vector<size_t>{0, 1, 2, 3}));
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(DebuggerTest, OverTheGameAnUnlistedKeyRunsOneTick) {
    sb.name_scripts({{1, "main"}});
    sb.put(1, do_({wait(1), cmd(cmdTrace, {num(1)}), wait(1), cmd(cmdTrace, {num(2)})}));
    record_openings();
    sb.trigger_map(1);
    sb.debug_scripts = 3;
    for (int tick = 0; tick < 3; tick++) {
        opening(scX);
        sb.main_tick();
        EXPECT_TRUE(modal.input.schedule.empty()) << "tick " << tick;
        EXPECT_EQ(sb.debug_scripts, 3);
    }
    using Opening = std::pair<int32_t, size_t>;
    EXPECT_EQ(openings, (std::vector<Opening>{{-1, 0}, {0, 0}, {0, 1}}))
        << "one opening a tick, before the scripts";
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{1, 2}));
}

TEST_F(DebuggerTest, TheInterpreterAsksAtAResumedFibre) {
    // A fibre started by a command finishes; the one below resumes (spot 2).
    sb.put(1, do_({cmd(cmdTrigger, {num(2)}), cmd(cmdTrace, {num(1)})}));
    sb.put(2, do_({cmd(cmdTrace, {num(2)})}));
    static std::vector<int32_t>* spots = nullptr;
    std::vector<int32_t> seen;
    spots = &seen;
    interpreter_hooks.breakpoint = [](int32_t& mode, int32_t spot) {
        spots->push_back(spot);
        BREAKPOINT(mode, spot);
    };
    STEPMODE = 6;  // a request that never breaks
    sb.debug_scripts = 8;
    sb.trigger_map(1);
    sb.tick();
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 2), 1);
    EXPECT_GT(std::count(seen.begin(), seen.end(), 1), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 5), 0) << "no round check without flag 64";
}

// ---- The statement renderer --------------------------------------------------------------------

TEST_F(DebuggerTest, StatementsOfWaitingScripts) {
    // A cached script keeps its words: each case has its own id.
    sb.name_scripts({{1, "main"},
                     {2, "sub"},
                     {3, "loop"},
                     {4, "cond"},
                     {5, "inner"},
                     {6, "sw"},
                     {7, "main"},
                     {8, "sw"}});
    struct Case {
        const char* what;
        int32_t id;
        ScriptNode root;
        int32_t vars;
        std::vector<std::pair<int32_t, std::string>> want;  // instance, text
    };
    const Case cases[] = {
        {"three statements",
         1,
         do_({cmd(cmdWait, {num(3), num(4)}), cmd(cmdTrace, {num(1)}), cmd(cmdTrace, {num(2)})}),
         0,
         {{0, "main:1/3 wait(3,4)"}, {-1, "main:1/3 wait(3,4)"}}},
        {"a call",
         7,
         do_({call(2, {num(8)})}),
         0,
         {{1, "sub: wait(2)"}, {0, "main: sub"}, {-1, "main: sub sub: wait(2)"}}},
        {"a for loop",
         3,
         do_({for_(local_var(0), num(1), num(5), num(1), do_({wait(1)}))}),
         1,
         {{0, "loop: for(var0,1,5,1)do: wait(1)"}}},
        {"an if", 4, do_({if_(num(1), then_({wait(1)}))}), 0, {{0, "cond: if() then: wait(1)"}}},
        {"an argument under evaluation",
         5,
         do_({cmd(cmdSum, {num(7), wait(2)})}),
         0,
         {{0, "inner: cmd2000(7,wait(2)"}}},
        {"a switch case",
         6,
         do_({switch_(num(4), {num(4), do_({wait(1)}), do_()})}),
         0,
         {{0, "sw: switch(4) case() do: wait(1)"}}},
        {"a switch's else-block",
         8,
         do_({switch_(num(9), {num(4), do_(), do_({wait(1)})})}),
         0,
         {{0, "sw: switch(9) else: wait(1)"}}},
    };
    sb.put(2, do_({wait(2)}), 1, 1);
    for (const Case& c : cases) {
        sb.put(c.id, c.root, c.vars, 0);
        sb.trigger_map(c.id);
        sb.tick();
        for (const auto& [target, text] : c.want) EXPECT_EQ(SCRIPTSTATE(target), text) << c.what;
        EXPECT_EQ(SCRIPTSTATE(NOWSCRIPT, 0), SCRIPTSTATE(NOWSCRIPT))
            << c.what << ": the top instance alone";
        EXPECT_EQ(sb.report_count(), 0u) << c.what << "\n" << sb.all_reports();
        KILLALLSCRIPTS();
    }
    EXPECT_EQ(SCRIPTSTATE(0), "") << "no script";
}

TEST_F(DebuggerTest, DamagedStacksAreReportedWithTheTextSoFar) {
    // A command in its next step with two arguments evaluated, and one entry
    // on the stack: one entry short.
    sb.name_scripts({{1, "hand"}});
    hand.set(0, do_({cmd(cmdSum, {num(1), num(2)})}), stnext, FIRST_STATEMENT, 2, 1);
    HandInstances::stack({5});
    EXPECT_EQ(SCRIPTSTATE(0), "");
    EXPECT_TRUE(sb.reported(1, "script debugger failed to read script state: stack underflow -1"))
        << sb.all_reports();
    // The parent pair missing below the command's two values.
    sb.clear();
    HandInstances::stack({5, 6});
    EXPECT_EQ(SCRIPTSTATE(0), "cmd2000(5,6)");
    EXPECT_TRUE(sb.reported(1, "script debugger failed to read script state: stack underflow -2"))
        << sb.all_reports();
    // A parent pair that points outside the words.
    sb.clear();
    HandInstances::stack({999, 0, 5, 6});
    EXPECT_EQ(SCRIPTSTATE(0), "cmd2000(5,6)");
    EXPECT_TRUE(sb.reported(1, "script debugger failed to read script state: bad node 999"))
        << sb.all_reports();
    // A sound pair, then an entry too many below it.
    sb.clear();
    HandInstances::stack({4, 0, 0, 5, 6});
    EXPECT_EQ(SCRIPTSTATE(0), "hand: cmd2000(5,6)");
    EXPECT_TRUE(sb.reported(1, "script debugger failed to read script state: stack garbage 1"))
        << sb.all_reports();
    // A parent pair with a negative count (as a math operation's report in
    // its next step shows, its values popped: its parent's pair is read from
    // values). The position is not raised into the entries above the top,
    // which hold whatever was pushed there last.
    hand.clear();
    hand.set(0, do_({do_({cmd(cmdSum, {num(1), num(2)})})}), stnext, 2 * FIRST_STATEMENT, 2, 2);
    for (const int32_t stale : {0, 4}) {
        sb.clear();
        HandInstances::stack({0, 0, FIRST_STATEMENT, -8, 5, 6});
        ASSERT_GT(SCRST.BOTTOM + SCRST.SIZE, SCRST.POS + 8);
        std::fill(SCRST.POS, SCRST.POS + 8, stale);
        EXPECT_EQ(SCRIPTSTATE(0), "hand: do:-7/1 cmd2000(5,6)") << "stale entries " << stale;
        EXPECT_EQ(sb.report_count(), 0u) << "stale entries " << stale << "\n" << sb.all_reports();
    }
    // The instance's own node outside its words.
    sb.clear();
    hand.clear();
    hand.set(0, do_({cmd(cmdSum, {num(1), num(2)})}), stnext, FIRST_STATEMENT, 2, 1);
    SCRAT[0].PTR = 1000;
    EXPECT_EQ(SCRIPTSTATE(0), "");
    EXPECT_TRUE(sb.reported(1, "script debugger failed to read script state: bad node 1000"))
        << sb.all_reports();
}

// ---- The views ---------------------------------------------------------------------------------

TEST_F(DebuggerTest, StatementViewWithoutAndWithAScript) {
    TOTALSCRMEM = 0;
    std::vector<Text> want = list_rows({}, -1);
    want.push_back({"Extended script debug mode: no scripts", 0, 191, 15});
    expect_same_page(drawn_frame(), expected_page(0, 0, want), "no scripts");

    sb.name_scripts({{1, "main"}});
    sb.put(1,
           do_({cmd(cmdWait, {num(3), num(4)}), cmd(cmdTrace, {num(1)}), cmd(cmdTrace, {num(2)})}));
    sb.trigger_map(1);
    sb.tick();
    TOTALSCRMEM = 32768;
    want = list_rows({{"0", "main", "1", "wait(3)"}}, 0);
    want.push_back({"main:1/3 wait(3,4)", 0, 155, 15});
    expect_same_page(drawn_frame(), expected_page(160, 0, want), "a waiting script");
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();

    // A long statement keeps its last 197 characters behind "...", in lines
    // of 40 from y 155 down.
    KILLALLSCRIPTS();
    std::vector<ScriptNode> args;
    for (int i = 0; i < 32; i++) args.push_back(num(1000000 + i));
    sb.name_scripts({{1, "main"}, {2, "long"}});
    sb.put(2, do_({cmd(cmdWait, args)}));
    sb.trigger_map(2);
    sb.tick();
    TOTALSCRMEM = 32768;
    std::string text = "long: wait(";
    for (int i = 0; i < 32; i++) text += std::to_string(1000000 + i) + (i < 31 ? "," : ")");
    ASSERT_EQ(SCRIPTSTATE(0), text);
    text = "..." + text.substr(text.size() - 197);
    want = list_rows({{"0", "long", "1", "wait(1000000)"}}, 0);
    for (int k = 0; k < 5; k++) want.push_back({text.substr(40 * k, 40), 0, 155 + 9 * k, 15});
    expect_same_page(drawn_frame(), expected_page(160, 0, want), "a long statement");
}

TEST_F(DebuggerTest, MemoryBarsOverTheGame) {
    // Overlay mode draws only the bars, over DPAGE as the game left it.
    TOTALSCRMEM = 32768;
    hand.set(0, do_(), stnext, 0, 0, 0);
    SCRAT[0].HEAPEND = 4096;
    qeltest::ModalSandbox::paint_backdrop(Pages::dpage);
    const std::vector<uint8_t> before = qeltest::ModalSandbox::pixels(Pages::dpage);
    STEPMODE = 1;
    int32_t mode = 1;
    SCRIPTWATCHER(mode, true);
    EXPECT_EQ(STEPMODE, 0) << "overlay mode clears the request";
    EXPECT_EQ(Pages::swaps, 0);
    const std::vector<uint8_t> after = qeltest::ModalSandbox::pixels(Pages::dpage);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 320; x++) {
            const int32_t want = x >= 160 ? UILOOK[0] : UILOOK[y < 2 ? 3 : 4];
            ASSERT_EQ(after[y * 320 + x], want) << "(" << x << ", " << y << ")";
        }
    EXPECT_TRUE(std::equal(before.begin() + 4 * 320, before.end(), after.begin() + 4 * 320))
        << "nothing else is drawn";
    // Rounded to the nearest: 1 word of script code is no pixel, 103 are one.
    TOTALSCRMEM = 103;
    SCRAT[0].HEAPEND = 13;
    SCRIPTWATCHER(mode, true);
    const std::vector<uint8_t> small = qeltest::ModalSandbox::pixels(Pages::dpage);
    EXPECT_EQ(small[0], UILOOK[3]);
    EXPECT_EQ(small[1], UILOOK[0]);
    EXPECT_EQ(small[2 * 320], UILOOK[4]);
    EXPECT_EQ(small[2 * 320 + 1], UILOOK[0]);
}

TEST_F(DebuggerTest, LocalsViewAndItsScroll) {
    TOTALSCRMEM = 0;
    sb.name_scripts({{1, "ten"}});
    hand.set(0, do_(), stnext, 0, 0, 0, 10, 2);
    SCRAT[0].SCR->NONLOCALS = 3;
    SCRAT[0].RET = -7;
    for (int i = 0; i < 10; i++) HEAP[i] = 100 + i;
    VIEWMODE = 1;
    const char* names[] = {
        "arg0=", "arg1=", "var0=", "var1=", "var2=", "var3=", "var4=", "var5=", "var6=", "var7="};
    const auto locals = [&](int first, int rows) {
        std::vector<Text> out = list_rows({{"0", "ten", "0", "4", "2", "0"}}, 0);
        // The rows read downwards, the last at y 191.
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < 3 && first + 3 * r + c < 10; c++) {
                const int n = first + 3 * r + c, y = 191 - 9 * (rows - 1 - r);
                out.push_back({names[n], 96 * c, y, 13});
                out.push_back({std::to_string(100 + n), 96 * c + 40, y, 15});
            }
        const int y = 191 - 9 * rows;
        out.push_back({"2 args and 8 locals (excluding 3 non-locals):", 0, y, 13});
        out.push_back({"Return value = ", 0, y - 9, 13});
        out.push_back({"-7", 120, y - 9, 15});
        return out;
    };
    expect_same_page(drawn_frame(), expected_page(0, 0, locals(0, 3)), "slots 0 to 8");
    LOCALSSCROLL = 2;
    expect_same_page(drawn_frame(), expected_page(0, 0, locals(2, 3)), "slots 2 to 9");

    // No variables; and a script that does not say how many are arguments.
    hand.clear();
    hand.set(0, do_(), stnext, 0, 0, 0, 0, 0);
    std::vector<Text> want = list_rows({{"0", "ten", "0", "4", "2", "0"}}, 0);
    add_no_variables(want);
    expect_same_page(drawn_frame(), expected_page(0, 0, want), "no variables");
    hand.clear();
    hand.set(0, do_(), stnext, 0, 0, 0, 1, 999);
    LOCALSSCROLL = 0;
    HEAP[0] = 5;
    want = list_rows({{"0", "ten", "0", "4", "2", "0"}}, 0);
    want.push_back({"local0=", 0, 191, 13});
    want.push_back({"5", 56, 191, 15});
    want.push_back({"1 local variables and args:", 0, 182, 13});
    want.push_back({"Return value = ", 0, 173, 13});
    want.push_back({"0", 120, 173, 15});
    expect_same_page(drawn_frame(), expected_page(0, 0, want), "arguments unknown");
}

TEST_F(DebuggerTest, GlobalsView) {
    TOTALSCRMEM = 0;
    VIEWMODE = 2;
    GLOBALSSCROLL = 49941;
    GLOBAL[50000] = -3;
    std::vector<Text> want;
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 3; c++) {
            const int g = 49941 + 3 * r + c;
            const std::string label = std::to_string(g) + "=";
            want.push_back({label, 96 * c, 20 + 9 * r, 13});
            want.push_back({g == 50000 ? "-3" : "0", 96 * c + 48, 20 + 9 * r, 15});
        }
    want.push_back({"Global variables:", 0, 11, 13});
    expect_same_page(drawn_frame(), expected_page(0, 0, want), "the last globals");
}

TEST_F(DebuggerTest, StringsViewCutsLongStrings) {
    TOTALSCRMEM = 0;
    VIEWMODE = 3;
    std::string s80;
    for (int i = 0; i < 80; i++) s80 += static_cast<char>('a' + i % 26);
    PLOTSTR[0].S = s80;
    PLOTSTR[1].S = "two\nlines";
    // The lines from the rule: 37, 37 and 6 characters; a newline closes a
    // piece and stays in it.
    const std::vector<std::string> lines = {
        "0: " + s80.substr(0, 37),
        "   " + s80.substr(37, 37),
        "   " + s80.substr(74),
        "1: two\n",
        "   lines",
    };
    std::vector<Text> want;
    for (int j = 0; j < 20; j++) {
        const int y = 20 + 9 * j;
        std::string line;
        if (j < 5)
            line = lines[j];
        else
            line = (std::to_string(j - 3) + ": ").substr(0, 3);
        if (line[0] != ' ') want.push_back({line.substr(0, 3), 0, y, 13});
        if (line.size() > 3) want.push_back({line.substr(3), 24, y, 13, 15});
    }
    want.push_back({"Plotstrings:", 0, 11, 13});
    expect_same_page(drawn_frame(), expected_page(0, 0, want), "the first strings");
}

TEST_F(DebuggerTest, TimersViewShowsTriggeredThenDone) {
    TOTALSCRMEM = 0;
    sb.name_scripts({{12, "alarm"}});
    VIEWMODE = 4;
    TIMERS[0] = {0, -4, 0, -2, 1, 0, 0};
    TIMERS[3] = {120, 18, 5, 12, 6, 7, 0};
    TIMERS[15] = {1234567, 3, 0, -1, 0, 0, 0};
    SCRIPT_LOG.TICK = 9;
    TIMERS[0].FINISHED_TICK = 9;
    const auto rows = [](const char* first) {
        std::vector<Text> out{{"ID Count Speed Flags Str Trigger", 0, 191, 13}};
        for (int t = 0; t < 16; t++) {
            std::string row;
            if (t == 0)
                row = std::string("0  ") + first + "4     1     0   Game Over";
            else if (t == 3)
                row = "3  120   18    6     7   alarm";
            else if (t == 15)
                row = "15 1234563     0     0   ";
            else
                row = std::to_string(t) + (t < 10 ? "  " : " ") + "0     0     0     0   [none]";
            out.push_back({row, 0, 182 - 9 * (15 - t), 13, -2});
        }
        out.push_back({"Timers:", 0, 38, 13});
        return out;
    };
    expect_same_page(drawn_frame(), expected_page(0, 0, rows("Trigg ")), "on the tick it fired");
    SCRIPT_LOG.TICK = 10;
    expect_same_page(drawn_frame(), expected_page(0, 0, rows("Done  ")), "a tick later");
}

TEST_F(DebuggerTest, ScriptListStatesAndItsFifteenRows) {
    TOTALSCRMEM = 0;
    VIEWMODE = 1;
    sb.name_scripts({{1, "suspended"},
                     {2, "queued"},
                     {3, "waiting"},
                     {4, "ticks"},
                     {5, "broken"},
                     {6, "caller"},
                     {7, "byid"},
                     {8, "a_name_longer_than_seventeen"}});
    for (int32_t i = 0; i < 8; i++) hand.set(i, do_(), stnext, 0, 0, 0);
    SCRAT[0].STATE = -stwait;
    SCRAT[1].STATE = -ststart;
    SCRIPTINSTS[1].STARTED = false;
    for (int32_t i : {2, 3, 4}) SCRAT[i].STATE = stwait;
    SCRIPTINSTS[2].WAITING = WAITINGONCMD;
    SCRIPTINSTS[2].CURVALUE = 1;
    SCRIPTINSTS[2].WAITARG = 3;
    SCRIPTINSTS[3].WAITING = WAITINGONTICK;
    SCRIPTINSTS[3].WAITARG = 5;
    SCRAT[5].CURARGN = 1;
    SCRIPTINSTS[5] = {nullptr, WAITINGONNOTHING, 0, 0, false, true, 6, tyscript, 2, 1};
    SCRAT[6].CURARGN = 1;
    SCRIPTINSTS[6] = {nullptr, WAITINGONNOTHING, 0, 0, false, true, 7, tyfunct, 176, 1};
    SCRAT[7].DEPTH = 12;
    debugger_hooks.menus_allow_gameplay = [] { return false; };
    const std::vector<std::vector<std::string>> rows = {
        {"0", "suspended", "0", "Suspended"},
        {"1", "queued", "0", "Queued (not started)"},
        {"2", "waiting", "0", "Suspended by menu; wait(3)"},
        {"3", "ticks", "0", "Suspended by menu; forced-wait(5)"},
        {"4", "broken", "0", "Suspended by menu; !WAIT ERROR"},
        {"5", "caller", "0", "Called #6"},
        {"6", "byid", "0", "Called #7 by ID"},
        {"7", "a_name_longer_tha", "12", "4", "2", "0"},
    };
    std::vector<Text> want = list_rows(rows, 7);
    add_no_variables(want);
    expect_same_page(drawn_frame(), expected_page(0, 0, want), "the states");

    // Twenty instances: fifteen rows, the last at y 11, following the
    // selection.
    hand.clear();
    for (int32_t i = 0; i < 20; i++) hand.set(i, do_(), stnext, 0, 0, 0);
    debugger_hooks.menus_allow_gameplay = nullptr;
    sb.name_scripts({});
    SELECTEDSCRIPT = LASTSCRIPT = 19;
    BOTTOM = 0;
    const int32_t page = drawn_frame();
    EXPECT_EQ(BOTTOM, 5);
    std::vector<std::vector<std::string>> rows20;
    // Only the top instance's node is known until another is pushed on it.
    for (int32_t i = 5; i < 20; i++)
        rows20.push_back({std::to_string(i), "[id " + std::to_string(i + 1) + "]", "0", "4",
                          i == 19 ? "2" : "-1", i == 19 ? "0" : "-1"});
    want = list_rows(rows20, 14);
    add_no_variables(want);
    expect_same_page(page, expected_page(0, 0, want), "twenty instances");
}

TEST(ScriptDebuggerNames, LocalAndMathVariableNames) {
    struct Case {
        int32_t value, args;
        const char* local;
        const char* math;
    };
    const Case cases[] = {
        {2, 999, "local2", "global2"},  {1, 2, "arg1", "global1"},
        {3, 2, "var1", "global3"},      {300, 2, "nonloc1_44", "global300"},
        {5, 2, "var3", "global5"},      {-1, 999, "local-1", "local0"},
        {-4, 2, "arg-4", "var1"},       {-2, 2, "arg-2", "arg1"},
        {-256, 0, "arg-256", "var255"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LOCALVARIABLENAME(c.value, c.args), c.local) << c.value << ", " << c.args;
        EXPECT_EQ(MATHVARIABLENAME(c.value, c.args), c.math) << c.value << ", " << c.args;
    }
}

TEST(ScriptDebuggerKey, F10CyclesTheMode) {
    ToolsSandbox sb;
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; i++) {
        cycle_script_debugger();
        seen.push_back(sb.debug_scripts);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 0, 1}));
    sb.debug_scripts = 3;
    cycle_script_debugger();
    EXPECT_EQ(sb.debug_scripts, 0);
}

}  // namespace
}  // namespace scripttest
