// The value grabbers and input helpers that menus share. A grabber is called
// once per tick for the row under the cursor: it reads this tick's keys,
// typed text and mouse, changes the value the row shows and answers whether
// it changed. Beside them: whether a row was clicked or toggled, whether a
// click fell outside an author-defined menu, the copy, paste and find
// chords, and cell index <-> grid coordinates. Main thread only.
//
// A key is pressed this tick when KEYVAL is above 1, held when above 0.
// LESS and MORE are key codes (the virtual controls -4 left and -5 right by
// default); 0 means no key.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/numbers.h"
#include "gamedata/uiseams.h"
#include "ui/menus.h"

// Minus was pressed while the integer being edited was 0: the next digit
// typed into a 0 makes it negative. Cleared by RESET_MENU_EDIT_STATE.
extern int32_t NEGATIVE_ZERO;

// The digits of the keypad keys 104..115 ("Numpad7" .. "Numpad0"); -1 none.
extern const int32_t NUMPAD_NUMS[12];

// Steps with less/more (wrapping inside min..max), the wheel, typed digits,
// minus and plus for a sign, Backspace, and the grabbers' own clipboard
// (the copy and paste chords). Without autoclamp a value outside the range
// stays until the user edits it. True when n changed, or with returninput
// when input was handled. The 64-bit form saturates while digits are typed.
bool INTGRABBER(int32_t& n, int32_t min, int32_t max, int32_t less = -4, int32_t more = -5,
                bool returninput = false, bool use_clipboard = true, bool autoclamp = true,
                WHEELHANDLINGENUM scrollwheel = WHEELRIGHTBUTTON);
bool INTGRABBER(int64_t& n, int64_t min, int64_t max, int32_t less = -4, int32_t more = -5,
                bool returninput = false, bool use_clipboard = true, bool autoclamp = true,
                WHEELHANDLINGENUM scrollwheel = WHEELRIGHTBUTTON);
// n is 0 for none, else the value + 1.
bool ZINTGRABBER(int32_t& n, int32_t min, int32_t max, int32_t less = -4, int32_t more = -5);
// n is 0 for none, n > 0 the value pmin + n - 1, n < 0 the value nmin + n + 1
// (so -1 is nmin, and the values run down to nmax); nmin 1: no negatives.
bool XINTGRABBER(int32_t& n, int32_t pmin, int32_t pmax, int32_t nmin, int32_t nmax,
                 int32_t less = -4, int32_t more = -5);
// Only the two keys, wrapping inside min..max: true when a step was taken.
bool KEYGRABBER(int32_t& n, int32_t min, int32_t max, int32_t less = -4, int32_t more = -5);
// value is a fraction (1.0 is 100 %); repr the text typed, which the grabber
// also remembers between ticks (callers may pass "" every tick). min and max
// are fractions; decimalplaces the significant figures shown.
bool PERCENT_GRABBER(double& value, std::string& repr, double min, double max,
                     int32_t decimalplaces = 3, bool ret_if_repr_changed = false);
bool PERCENT_GRABBER(float& value, std::string& repr, double min, double max,
                     int32_t decimalplaces = 3, bool ret_if_repr_changed = false);
// On a toggle (TOGGLE_ITEM): flips the bits, raises state.NEED_UPDATE and
// answers true.
bool BITGRABBER(int32_t& bitsets, int32_t whichbit, MENUSTATE& state);
// Bit bitnum from word wordnum of a 16-bit-per-word bit array.
bool BITSETGRABBER(std::span<int32_t> bitwords, int32_t wordnum, int32_t bitnum, MENUSTATE& state);
// thebool is a YES/NO flag; any other value is logged and becomes YES first.
bool BOOLGRABBER(int32_t& thebool, MENUSTATE& state);
// Forgets a half-typed sign or percentage; called when the cursor moves.
void RESET_MENU_EDIT_STATE();

// ---- Menu input predicates --------------------------------------------------------------------
// Mouse menus are on while FORCE_USE_MOUSE is above 0 or the game's
// "/mouse/mouse_menus" setting is.

// The left button was released over the cursor row (an overlay notice is
// cleared by any such release).
bool MENU_CLICK(const MENUSTATE& state);
// A left click outside m.RECT that began while the menu was open and was
// not a drag of 10 pixels or more.
bool MENU_CLICK_OUTSIDE(const MENUDEF& m);
// A right click outside m.RECT, not a drag.
bool MENU_RIGHT_CLICK_CLOSE(const MENUDEF& m);
// A left or right button was released; both clicks are consumed.
bool CLICK_DISMISS();
bool ENTER_OR_SPACE();
bool ENTER_SPACE_CLICK(const MENUSTATE& state);
bool TOGGLE_ITEM(const MENUSTATE& state);
// The chord that asks to cut a list after the selected entry.
bool CROPAFTER_KEYCOMBO(bool index_selected);
bool COPY_KEYCHORD();
bool PASTE_KEYCHORD();
// 1 find next, -1 find previous, 0 neither.
int32_t FIND_NEXT_OR_PREV_KEYCHORD();

// ---- Grid coordinates ------------------------------------------------------------------------
// n wrapped into the wide x high cells (negative counts back from the end);
// (0, 0) for a grid without cells.
XYPAIR XY_FROM_INT(int32_t n, int32_t wide, int32_t high);
// The cell, held to 0 .. wide x high - 1.
int32_t INT_FROM_XY(const XYPAIR& pair, int32_t wide, int32_t high);
