// The script debugger: the break check the interpreter and the main loop call
// at fixed spots (BREAKPOINT), the display and key loop over the game screen
// (SCRIPTWATCHER), and the renderer of the statement an instance evaluates
// (SCRIPTSTATE).
//
// The mode word is the game state's DEBUG_SCRIPTS, passed by reference: its
// low two bits are 0 off, 1 overlay (memory bars only), 2 interactive on a
// blank page, 3 interactive over the last game frame; flag 8 makes the
// interpreter call BREAKPOINT at spots 1 and 2, flag 64 at spot 5. A break
// clears every bit above the low two. Spots: 1 the top instance is about to
// decide its node's next step, 2 a fibre below a finished one resumed, 4 once
// per tick before the scripts run (the main loop, while the word is above 1),
// 5 each "for" round.
//
// The interactive loop blocks the game in WAITFORANYKEY and postpones the
// interpreter's stuck-script check by 1.1 s when it returns. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "script/oldzvinterpreter.h"

// ---- Stepping request ---------------------------------------------------------------------
// 0 none (break at the next call), 1 step, 2 finish the script, 3 step out,
// 4 wait for the selected script, 8 next script.
extern int32_t STEPMODE;
// The instance index and depth a request waits for; 999 none.
extern int32_t WAITFORSCRIPT, WAITFORDEPTH;
// NOWSCRIPT when the next-script request was made.
extern int32_t LASTSCRIPTNUM;

// ---- View state (kept between openings and games) ---------------------------------------------
// 0 statement, 1 locals, 2 globals, 3 strings, 4 timers.
extern int32_t VIEWMODE;
// The instance the statement and locals views show; NOWSCRIPT at the last
// drawing; the first instance of the script list.
extern int32_t SELECTEDSCRIPT, LASTSCRIPT, BOTTOM;
// The first local, global, string line and timer shown.
extern int32_t LOCALSSCROLL, GLOBALSSCROLL, STRINGSSCROLL, TIMERSSCROLL;

// What the debugger asks of map mode and the in-game menus. Null members take
// the default noted.
struct DebuggerHooks {
    // The menu stack's MENUS_ALLOW_GAMEPLAY (game/menustack.h): false while
    // an open in-game menu pauses play. Null: true.
    bool (*menus_allow_gameplay)() = nullptr;
    // Exchanges map mode's page numbers VPAGE and DPAGE. Null: nothing.
    void (*swap_pages)() = nullptr;
};
extern DebuggerHooks debugger_hooks;

// Decides whether the pending request is met at callspot and, on a break,
// opens the interactive display (SCRIPTWATCHER(mode, false)).
void BREAKPOINT(int32_t& mode, int32_t callspot);
// drawloop true: one frame of the display over the game (DISPLAYALL's call);
// false: the interactive loop until a key resumes the game or leaves.
void SCRIPTWATCHER(int32_t& mode, bool drawloop);

// The statement instance targetscript evaluates, innermost node last wrapped
// by its parents, with the argument values computed so far; "" when no
// script runs. recurse -1 takes 3 for a target, else 2; 0 renders the top
// instance only, 2 every instance down to slot 0, 3 down to the target
// keeping only its text. A stack that does not match the instances is
// reported at level 1 and the text read so far is returned.
std::string SCRIPTSTATE(int32_t targetscript, int32_t recurse = -1);

// A node as the renderer reads it from a script's words.
struct SCRIPTNODEVIEW {
    int32_t KIND = 0, VALUE = 0, ARGC = 0;
    int32_t ARG0 = 0;  // the first argument's word; 0 without arguments
};
// Reads the parent pair below entry position (relative to the stack's top,
// 0 the top, negative below it) into state's PTR and CURARGN, the parent node
// from state's words into node, and lowers position by 2. False, after a
// level-1 report, when the pair lies below the stack's bottom or the node
// outside the words; nothing is read then.
bool READSTACKCOMMAND(SCRIPTNODEVIEW& node, OLDSCRIPTSTATE& state, const STACK& stack,
                      int32_t& position);

// The display name of local slot value: "local" n when scriptargs is 999,
// "arg" n, "var" n, or "nonloc" depth "_" slot.
std::string LOCALVARIABLENAME(int32_t value, int32_t scriptargs);
// The display name of a variable id: "global" n, or a local's name.
std::string MATHVARIABLENAME(int32_t value, int32_t scriptargs);
