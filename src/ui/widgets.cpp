/*
 * Turns one tick's keys, typed text and mouse state into edits of a variable the caller owns. The
 * 32-bit and "value + 1" integer grabbers convert their number, run the 64-bit INTGRABBER on it
 * and convert back; the float percentage grabber wraps the double one in the same way. What has to
 * outlive a tick sits in NEGATIVE_ZERO, EDITING_PERCENT and EDITING_PERCENT_REPR, which describe a
 * single edited value, so RESET_MENU_EDIT_STATE must run when the cursor moves to another. The two
 * clipboards survive that reset. The flag grabbers act on TOGGLE_ITEM, which is built from the
 * click and key predicates further down.
 */
#include "ui/widgets.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "backends/input.h"
#include "backends/textinput.h"
#include "foundation/array.h"
#include "foundation/debuglog.h"
#include "gamedata/general_reld.h"
#include "gamedata/textformat.h"
#include "graphics/allmodex.h"
#include "ui/menus_internal.h"

using namespace menus_detail;

int32_t NEGATIVE_ZERO = NO;

const int32_t NUMPAD_NUMS[12] = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0};

namespace {

// The integer grabbers' clipboard and the percentage grabbers'; never the
// system clipboard.
int64_t int_clip = 0;
// Holds a fraction like the edited values, so 0.5 stands for 50 %.
double percent_clip = 0.0;

// n * 10 + digit for a non-negative n, held at the largest value.
int64_t append_digit(int64_t n, int32_t digit) {
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    // Tests by division, since n * 10 + digit could itself overflow. With n = 922337203685477580
    // the digit 7 still fits exactly, while 8 lowers the limit to 922337203685477579 and gives
    // top.
    if (n > (top - digit) / 10) return top;
    return n * 10 + digit;
}

// The digit keys "1" .. "9", then "0", pressed this tick, in that order.
template <class Fn>
void each_digit_key(Fn&& fn) {
    for (int32_t key = sc1; key <= sc9; key++)
        if (pressed(key)) fn(key - sc1 + 1);
    if (pressed(sc0)) fn(0);
}

bool any_digit_key() {
    // Counts on sc0 following sc9 directly, so that one range covers all ten keys.
    for (int32_t key = sc1; key <= sc0; key++)
        if (pressed(key)) return true;
    return false;
}

int64_t wheel_steps(WHEELHANDLINGENUM scrollwheel) {
    const MOUSEINFO& mouse = READMOUSE();
    if (scrollwheel == WHEELALWAYS) return mouse.wheel_clicks;
    if (scrollwheel == WHEELRIGHTBUTTON && (mouse.buttons & MOUSERIGHT)) return mouse.wheel_clicks;
    return 0;
}

// The number a text begins with, as the engine's VAL reads it: an optional
// sign, digits, a period and digits; 0 when there is none.
double leading_number(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
    const size_t start = i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) i++;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') i++;
    if (i < s.size() && s[i] == '.') i++;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') i++;
    // Only the scanned part reaches strtod, which would otherwise also accept exponents,
    // hexadecimal and "inf". "12.5%" gives 12.5; a lone "-" or "." gives 0.
    const std::string number = s.substr(start, i - start);
    return number.empty() ? 0.0 : std::strtod(number.c_str(), nullptr);
}

// The value as a percentage. Through a copy: FORMAT_PERCENT of the edited
// variable itself would give back the remembered text, not the value.
std::string formatted_percent(double value, int32_t decimalplaces) {
    const double copy = value;
    return FORMAT_PERCENT(copy, decimalplaces);
}

}  // namespace

// ---- Integers --------------------------------------------------------------------------------

bool INTGRABBER(int64_t& n, int64_t min, int64_t max, int32_t less, int32_t more,
                bool returninput, bool use_clipboard, bool autoclamp,
                WHEELHANDLINGENUM scrollwheel) {
    const int64_t old = n;
    bool typed = false;
    int64_t updown = wheel_steps(scrollwheel);
    if (pressed(more)) updown++;
    if (pressed(less)) updown--;

    // A step takes the whole tick: digits, signs and the clipboard are looked at only when the
    // steps add up to 0, as they do when less and more are pressed together. The clamp comes first
    // so that LOOPVAR starts from a value inside the range.
    if (updown != 0) {
        n = BOUND(n, min, max);
        LOOPVAR(n, min, max, updown);
        typed = true;
    } else {
        // Sign and magnitude are edited apart, so that keys act on the digits as shown: -12
        // becomes -1 after Backspace and -125 after a 5.
        int32_t sign = n < 0 ? -1 : (n > 0 ? 1 : 0);
        // |INT64_MIN| does not fit: it saturates like typed digits do.
        int64_t value = n == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                                                                 : (n < 0 ? -n : n);
        if (pressed(scBackspace)) {
            value /= 10;
            typed = true;
        }
        const auto type_digit = [&](int32_t digit) {
            value = append_digit(value, digit);
            typed = true;
        };
        // With Shift held the top-row keys do not count as digits; the keypad loop below has no
        // such condition.
        if (!held(scShift)) each_digit_key(type_digit);
        for (int32_t i = 0; i < 12; i++)
            if (NUMPAD_NUMS[i] != -1 && pressed(scNumpad7 + i)) type_digit(NUMPAD_NUMS[i]);
        // Uses a minus from an earlier tick, as this tick's minus is handled further down. Minus
        // on 0 sets the flag, and a 5 on a later tick then gives -5 and clears it.
        if (old == 0 && value != 0 && NEGATIVE_ZERO) sign = -1;
        if (min < 0 && max > 0) {
            if (pressed(scMinus) || pressed(scNumpadMinus)) {
                if (value == 0) {
                    NEGATIVE_ZERO = YES;
                } else {
                    sign = -sign;
                    typed = true;
                }
            }
            if ((pressed(scEquals) || pressed(scNumpadPlus)) && sign < 0) {
                sign = 1;
                typed = true;
            }
        }
        // In a range that ends at 0 no positive number is possible, so a typed 5 counts as -5
        // without a minus key.
        n = (sign < 0 || (min < 0 && max == 0)) ? -value : value;
        if (use_clipboard) {
            // Copying takes the number before the clamp. A paste may come from a grabber with
            // another range, so it must stay ahead of the BOUND below.
            if (COPY_KEYCHORD()) int_clip = n;
            if (PASTE_KEYCHORD()) {
                n = int_clip;
                typed = true;
            }
        }
        n = BOUND(n, min, max);
    }
    // Undoes the clamp when nothing was entered, so that merely showing an out-of-range value does
    // not alter it.
    if (!typed && !autoclamp) n = old;
    if (typed) NEGATIVE_ZERO = NO;
    return returninput ? typed : n != old;
}

bool INTGRABBER(int32_t& n, int32_t min, int32_t max, int32_t less, int32_t more,
                bool returninput, bool use_clipboard, bool autoclamp,
                WHEELHANDLINGENUM scrollwheel) {
    // Typing in 64 bits lets a number grow past 32 bits and then be clamped: a 5 after 2147483647
    // makes 21474836475, which becomes max instead of wrapping to some other number.
    int64_t wide = n;
    const bool result = INTGRABBER(wide, int64_t{min}, int64_t{max}, less, more, returninput,
                                   use_clipboard, autoclamp, scrollwheel);
    n = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
    return result;
}

bool ZINTGRABBER(int32_t& n, int32_t min, int32_t max, int32_t less, int32_t more) {
    const int32_t entry = n;
    // Edits the shown value, with -1 standing for none; min and max bound that value, not n. The
    // call below clamps, so none persists only with a min of -1 or less.
    int32_t temp = n - 1;
    // Starts from 0 when a digit is typed on none. Otherwise a 5 would extend the 1 of -1 to -15;
    // this way it gives 5, stored as 6.
    if (temp < 0 && any_digit_key()) temp = 0;
    INTGRABBER(temp, min, max, less, more, false, true, true, WHEELRIGHTBUTTON);
    // The addition is unsigned because a shown value of INT32_MAX plus 1 would overflow a signed
    // int.
    n = static_cast<int32_t>(static_cast<uint32_t>(temp) + 1u);
    // Backspace on a shown 0 has no digit left to remove, so it goes on to none.
    if (entry == 1 && pressed(scBackspace)) n = 0;
    return n != entry;
}

bool XINTGRABBER(int32_t& n, int32_t pmin, int32_t pmax, int32_t nmin, int32_t nmax,
                 int32_t less, int32_t more) {
    const int32_t entry = n;
    // The limits of n itself, not of the shown value. With nmin -1 and nmax -5, valmin is -5; with
    // pmin 1 and pmax 10, valmax is 10.
    const int64_t valmin = nmin == 1 ? 0 : int64_t{nmax} - nmin - 1;
    const int64_t valmax = int64_t{pmax} - pmin + 1;
    int64_t visval = 0;
    if (n > 0) visval = int64_t{pmin} + n - 1;
    if (n < 0) visval = int64_t{nmin} + n + 1;
    const int64_t oldvisval = visval;

    // Steps move n, so they pass through 0 (none) between the positive and negative values. More
    // wins when both keys are pressed.
    if (pressed(more) || pressed(less)) {
        int64_t wide = n;
        LOOPVAR(wide, valmin, valmax, pressed(more) ? int64_t{1} : int64_t{-1});
        n = static_cast<int32_t>(wide);
        return n != entry;
    }
    visval = visval < 0 ? -visval : visval;
    if (pressed(scBackspace)) {
        visval /= 10;
        // Falls back to none when the shortened number leaves its own side of the range: with pmin
        // 10, Backspace on 15 leaves 1, which is below pmin.
        if (oldvisval == 0 || (n > 0 && visval < pmin) || (n < 0 && -visval > nmin)) {
            n = 0;
            return true;
        }
    } else {
        each_digit_key([&](int32_t digit) { visval = std::min<int64_t>(visval * 10 + digit, INT32_MAX); });
    }
    if (entry == 0) {
        // From none, digits always select a positive value: with pmin 5 and pmax 10, a 7 gives n =
        // 3. A typed 0 leaves visval as it was, so n stays none.
        if (visval != oldvisval) n = static_cast<int32_t>(BOUND(visval, int64_t{pmin}, int64_t{pmax}) - pmin + 1);
    } else if (entry > 0) {
        n = static_cast<int32_t>(BOUND(visval, int64_t{pmin}, int64_t{pmax}) - pmin + 1);
    } else {
        // Inverts nmin + n + 1. With nmin -10 and nmax -20, the value -15 gives n = -6. nmax is
        // the lower bound here, being further from zero.
        n = static_cast<int32_t>(BOUND(-visval, int64_t{nmax}, int64_t{nmin}) - nmin - 1);
    }
    return n != entry;
}

bool KEYGRABBER(int32_t& n, int32_t min, int32_t max, int32_t less, int32_t more) {
    if (pressed(more)) {
        LOOPVAR(n, min, max, 1);
        return true;
    }
    if (pressed(less)) {
        LOOPVAR(n, min, max, -1);
        return true;
    }
    return false;
}

// ---- Percentages ------------------------------------------------------------------------------

bool PERCENT_GRABBER(double& value, std::string& repr, double min, double max,
                     int32_t decimalplaces, bool ret_if_repr_changed) {
    const double oldvalue = value;
    // The remembered text belongs to one variable, recognised by its address; for another variable
    // it must not be reused.
    if (EDITING_PERCENT != &value) EDITING_PERCENT_REPR.clear();
    if (repr.empty()) repr = EDITING_PERCENT_REPR;
    const std::string oldrepr = repr;
    // Half of the last decimal place, in percentage points: 0.0005 for 3 places. It decides both
    // whether the text still fits the value and whether a change is reported.
    const double half_unit = 0.5 * std::pow(0.1, decimalplaces);

    if (COPY_KEYCHORD()) percent_clip = value;
    // Pasting comes before the text check, so the text is rebuilt for the pasted value in the same
    // tick.
    if (PASTE_KEYCHORD()) value = percent_clip;
    // Text that no longer describes the value is made again from it.
    if (repr.empty() || std::fabs(leading_number(repr) - 100 * value) > half_unit)
        repr = formatted_percent(value, decimalplaces);

    if (!repr.empty()) repr.pop_back();  // the percent sign
    int32_t sign = 1;
    if (!repr.empty() && repr[0] == '-') {
        // The minus is set aside until the digits are edited, so that Backspace and the stripping
        // of zeros see digits and a period only.
        sign = -1;
        repr.erase(0, 1);
    }
    if (pressed(scBackspace) && !repr.empty()) repr.pop_back();
    for (char ch : GETINPUTTEXT())
        if ((ch >= '0' && ch <= '9') || ch == '.') repr += ch;
    const size_t period = repr.find('.');
    // The first period stays and later ones go, from the back so that the remaining indexes hold.
    // With 3 places "12.345" is cut to "12.3", while "1234.5" becomes "1234.".
    if (period != std::string::npos) {
        for (size_t i = repr.size(); i-- > period + 1;)
            if (repr[i] == '.') repr.erase(i, 1);
        // At most decimalplaces digits and the period; the whole part is never cut.
        repr.resize(std::min(repr.size(), std::max(period + 1, size_t(std::max(decimalplaces, 0)) + 1)));
    }
    // Normalises leading zeros: "007" becomes "7", ".5" becomes "0.5", and an emptied text becomes
    // "0".
    const size_t nonzero = repr.find_first_not_of('0');
    repr.erase(0, nonzero == std::string::npos ? repr.size() : nonzero);
    if (repr.empty() || repr[0] == '.') repr = '0' + repr;
    if (sign == -1) repr = '-' + repr;
    value = leading_number(repr) / 100;
    if (value == 0.0 && sign == -1) repr.erase(0, 1);

    // One step changes the last digit shown: 0.01 for "12", 0.001 for "12.5". The percent sign
    // must still be off here, or it would count as a decimal.
    double increment = 0.01;
    const size_t dot = repr.find('.');
    if (dot != std::string::npos)
        increment = 0.01 * std::pow(0.1, static_cast<double>(repr.size() - dot - 1));
    int64_t updown = wheel_steps(WHEELRIGHTBUTTON);
    if (pressed(ctlLeft)) updown--;
    if (pressed(ctlRight)) updown++;
    value += static_cast<double>(updown) * increment;
    bool changed = updown != 0;
    if ((pressed(scMinus) || pressed(scNumpadMinus)) && min < 0.0) {
        value = -value;
        changed = true;
    }
    if ((pressed(scEquals) || pressed(scNumpadPlus)) && max > 0.0) {
        value = std::fabs(value);
        changed = true;
    }
    const double clamped = BOUND(value, min, max);
    // Keeping the typed text lets an unfinished "12." survive until the next digit; rebuilding it
    // from the value could lose the period.
    if (clamped == value && !changed) {
        repr += "%";  // as typed, trailing zeros and period included
    } else {
        value = clamped;
        repr = formatted_percent(value, decimalplaces);
    }
    EDITING_PERCENT = &value;
    EDITING_PERCENT_REPR = repr;
    if (std::fabs(oldvalue - value) * 100 > half_unit) return true;
    return ret_if_repr_changed && repr != oldrepr;
}

bool PERCENT_GRABBER(float& value, std::string& repr, double min, double max,
                     int32_t decimalplaces, bool ret_if_repr_changed) {
    double temp = value;
    // Lets the double form recognise temp as the variable edited last tick; otherwise it would
    // drop the remembered text on each call.
    if (EDITING_PERCENT == static_cast<const void*>(&value)) EDITING_PERCENT = &temp;
    const bool result = PERCENT_GRABBER(temp, repr, min, max, decimalplaces, ret_if_repr_changed);
    value = static_cast<float>(temp);
    // Points back at the caller's float, because temp ceases to exist on return.
    EDITING_PERCENT = &value;
    return result;
}

// ---- Bits and flags ------------------------------------------------------------------------------

bool BITGRABBER(int32_t& bitsets, int32_t whichbit, MENUSTATE& state) {
    if (!TOGGLE_ITEM(state)) return false;
    // whichbit is a mask, not a bit index: 5 with mask 4 becomes 1.
    bitsets ^= whichbit;
    state.NEED_UPDATE = YES;
    return true;
}

bool BITSETGRABBER(std::span<int32_t> bitwords, int32_t wordnum, int32_t bitnum,
                   MENUSTATE& state) {
    if (!TOGGLE_ITEM(state)) return false;
    SETBIT(bitwords, wordnum, bitnum, READBIT(bitwords, wordnum, bitnum) ? 0 : 1);
    state.NEED_UPDATE = YES;
    return true;
}

bool BOOLGRABBER(int32_t& thebool, MENUSTATE& state) {
    // Runs before the toggle test, so a bad value is repaired even on a tick without a toggle,
    // which then still answers false.
    if (thebool != NO && thebool != YES) {
        DEBUG("boolgrabber: fixed badness");
        thebool = YES;
    }
    if (!TOGGLE_ITEM(state)) return false;
    // Relies on YES and NO being bitwise complements, which is why other values are replaced
    // first: ~1 would be -2, neither of the two.
    thebool = ~thebool;
    state.NEED_UPDATE = YES;
    return true;
}

void RESET_MENU_EDIT_STATE() {
    NEGATIVE_ZERO = NO;
    EDITING_PERCENT = nullptr;
    EDITING_PERCENT_REPR.clear();
}

// ---- Menu input predicates --------------------------------------------------------------------

bool MENU_CLICK(const MENUSTATE& state) {
    if (!mouse_menus_on() || !(READMOUSE().release & MOUSELEFT)) return false;
    if (OVERLAY_MESSAGE_VISIBLE()) SHOW_OVERLAY_MESSAGE("", 0);
    // The comparison with FIRST rejects a cursor that is on no row, where HOVER and PT could be
    // equal by chance.
    return state.HOVER == state.PT && state.PT >= state.FIRST;
}

bool MENU_CLICK_OUTSIDE(const MENUDEF& m) {
    const MOUSEINFO& mouse = READMOUSE();
    return mouse_menus_on() && (mouse.release & MOUSELEFT) && mouse.drag_dist < 10 &&
           mouse.left_click_age <= m.AGE && !RECT_COLLIDE_POINT(m.RECT, mouse.pos());
}

bool MENU_RIGHT_CLICK_CLOSE(const MENUDEF& m) {
    const MOUSEINFO& mouse = READMOUSE();
    return mouse_menus_on() && (mouse.release & MOUSERIGHT) && mouse.drag_dist < 10 &&
           !RECT_COLLIDE_POINT(m.RECT, mouse.pos());
}

bool CLICK_DISMISS() {
    // Needs the reference: clearing a copy would leave the release visible to checks made later in
    // the tick.
    MOUSEINFO& mouse = READMOUSE();
    if (!(mouse.release & (MOUSELEFT | MOUSERIGHT))) return false;
    mouse.CLEARCLICK(MOUSELEFT);
    mouse.CLEARCLICK(MOUSERIGHT);
    return true;
}

bool ENTER_OR_SPACE() {
    return pressed(ctlUse) || pressed(scAnyEnter) || pressed(scSpace);
}

bool ENTER_SPACE_CLICK(const MENUSTATE& state) {
    // The click is tested first, so its clearing of the overlay notice happens even when a key is
    // pressed too.
    return MENU_CLICK(state) || ENTER_OR_SPACE();
}

bool TOGGLE_ITEM(const MENUSTATE& state) {
    return pressed(ctlLeft) || pressed(ctlRight) || ENTER_SPACE_CLICK(state);
}

bool CROPAFTER_KEYCOMBO(bool index_selected) {
    return (pressed(scDelete) && index_selected) || (pressed(scBackspace) && held(scShift));
}

bool COPY_KEYCHORD() {
    return (held(scCtrl) && pressed(scInsert)) || (held(scShift) && held(scDelete)) ||
           (held(scCtrl) && pressed(scC));
}

bool PASTE_KEYCHORD() {
    return (held(scShift) && pressed(scInsert)) || (held(scCtrl) && pressed(scV));
}

int32_t FIND_NEXT_OR_PREV_KEYCHORD() {
    if (held(scCtrl) && pressed(scS)) return 1;
    if (held(scCtrl) && pressed(scR)) return -1;
    constexpr int32_t scF3 = 61;
    // Shift reverses the direction for these two chords only; Ctrl+S and Ctrl+R have a fixed one.
    if (pressed(scF3) || ((held(scLeftMeta) || held(scRightMeta)) && pressed(scG)))
        return held(scShift) ? -1 : 1;
    return 0;
}

// ---- Grid coordinates ------------------------------------------------------------------------

XYPAIR XY_FROM_INT(int32_t n, int32_t wide, int32_t high) {
    const int64_t cells = int64_t{wide} * high;
    // wide is tested as well because two negative sizes have a positive product.
    if (cells < 1 || wide < 1) return {0, 0};
    // The remainder keeps the sign of n, so cells is added before a second one: in a 3 x 2 grid,
    // -1 becomes 5, the cell (2, 1).
    const int64_t cell = ((int64_t{n} % cells) + cells) % cells;
    return {static_cast<int32_t>(cell % wide), static_cast<int32_t>(cell / wide)};
}

int32_t INT_FROM_XY(const XYPAIR& pair, int32_t wide, int32_t high) {
    const int64_t cell = int64_t{pair.Y} * wide + pair.X;
    const int64_t last = int64_t{wide} * high - 1;
    // The limit 0 is applied last, so a grid without cells, where last is -1, gives 0. X is not
    // limited to its row: (3, 0) in a grid 3 wide is cell 3, the start of the next row.
    return static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(cell, last), 0));
}
