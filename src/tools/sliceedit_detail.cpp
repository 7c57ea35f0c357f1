// The slice editor's property screen, its edit rules and their keys, and
// the helpers the tree menu shares (sliceedit_detail.h).
#include "tools/sliceedit_detail.h"

#include <algorithm>
#include <cstring>

#include "backends/input.h"
#include "foundation/common.h"
#include "foundation/folders.h"
#include "foundation/numbers.h"
#include "gamedata/textformat.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "slices/layoutslice.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"
#include "slices/textslice.h"
#include "tools/sliceedit.h"
#include "tools/sliceedit_internal.h"
#include "tools/slicelookup.h"
#include "ui/menus.h"
#include "ui/pickers.h"
#include "ui/stredit.h"
#include "ui/thingbrowser.h"
#include "ui/widgets.h"

// The order is also the order in the type picker and of the left and right steps on the type row.
// The search for forbidden slices reads the same list, so removing a type here makes existing
// slices of that type forbidden as well.
std::vector<int32_t> EDITABLE_SLICE_TYPES = {slContainer, slSprite, slText,   slRectangle, slLine,
                                             slEllipse,   slScroll, slSelect, slGrid,      slPanel};

int32_t REMEMBER_PT = 0;

namespace {

int32_t real_sprite_browser(int32_t start_record, int32_t sprtype) {
    SPRITEOFTYPEBROWSER browser;
    return browser.BROWSE(start_record, false, sprtype);
}

int32_t real_box_border_browser(int32_t start_record) {
    BOXBORDERSPRITEBROWSER browser;
    return browser.BROWSE(start_record, false);
}

}  // namespace

// The initialisers go by position, so their order must follow the members of SliceDetailScreens.
SliceDetailScreens slice_detail_screens = {COLOR_BROWSER_256, real_sprite_browser, real_box_border_browser,
                                           MULTILINE_STRING_EDITOR};

// ---- Rule constructors -----------------------------------------------------------------------

namespace {

// The rule constructors all end here. The pointer loses its type on the way, and from then on Mode
// alone tells what it points at: a Mode that does not fit would make edit_by_mode cast it to the
// wrong type.
void append_rule(std::vector<EDITRULE>& rules, std::string_view helpkey, EDITRULEMODE mode, void* dataptr,
                 int32_t lower, int32_t upper, int32_t group) {
    // The reference is good only until the vector grows again, so the rule is filled in completely
    // before anything else is appended.
    EDITRULE& rule = rules.emplace_back();
    rule.DataPtr = dataptr;
    rule.Mode = mode;
    rule.Lower = lower;
    rule.Upper = upper;
    rule.Group = group;
    // The key is copied, so the caller's view need not outlive the call.
    rule.HelpKey.assign(helpkey);
}

}  // namespace

void SLICEED_RULE(std::vector<EDITRULE>& rules, std::string_view helpkey, EDITRULEMODE mode, IntField dataptr,
                  int32_t lower, int32_t upper, int32_t group) {
    append_rule(rules, helpkey, mode, dataptr.address, lower, upper, group);
}

void SLICEED_RULE_ENUM(std::vector<EDITRULE>& rules, std::string_view helpkey, IntField dataptr, int32_t lower,
                       int32_t upper, int32_t group) {
    append_rule(rules, helpkey, erEnumgrabber, dataptr.address, lower, upper, group);
}

void SLICEED_RULE_DOUBLE(std::vector<EDITRULE>& rules, std::string_view helpkey, EDITRULEMODE mode,
                         double* dataptr, int32_t lower, int32_t upper, int32_t group) {
    // The bounds are whole percentages although the value is a fraction. The mode has to be
    // erPercentgrabber, the one that reads a double.
    append_rule(rules, helpkey, mode, dataptr, lower, upper, group);
}

void SLICEED_RULE_SINGLE(std::vector<EDITRULE>& rules, std::string_view helpkey, EDITRULEMODE mode,
                         float* dataptr, int32_t lower, int32_t upper, int32_t group) {
    // The float counterpart, which has to go with erSinglePercentgrabber.
    append_rule(rules, helpkey, mode, dataptr, lower, upper, group);
}

void SLICEED_RULE_STR(std::vector<EDITRULE>& rules, std::string_view helpkey, EDITRULEMODE mode,
                      std::string* dataptr, int32_t upper, int32_t group) {
    append_rule(rules, helpkey, mode, dataptr, 0, upper, group);
}

void SLICEED_RULE_NONE(std::vector<EDITRULE>& rules, std::string_view helpkey, int32_t group) {
    // Without a DataPtr, edit_by_mode stops at once, as do the colour and lookup follow-ups. Other
    // group bits still work on such a row.
    append_rule(rules, helpkey, erNone, nullptr, 0, 0, group);
}

void SLICEED_RULE_TOG(std::vector<EDITRULE>& rules, std::string_view helpkey, int32_t* dataptr, int32_t group) {
    // The bounds are recorded for completeness of the rule; the toggle branch of edit_by_mode does
    // not read them.
    append_rule(rules, helpkey, erToggle, dataptr, -1, 0, group);
}

std::string SLICEED_HEADER_CAPTION(const std::string& text) { return FGTAG(UILOOK[UI_TEXT], text); }

void SLICEED_HEADER(std::vector<std::string>& menu, std::vector<EDITRULE>& rules, const std::string& text,
                    std::string_view helpkey) {
    // Caption and rule are appended together because a row's index is used for both lists. Adding
    // one without the other would shift the rows below onto the wrong rules.
    menu.push_back(SLICEED_HEADER_CAPTION(text));
    SLICEED_RULE_NONE(rules, helpkey, 0);
}

// ---- Fill and cover-children ---------------------------------------------------------------

void DISABLE_HORIZ_FILL(Slice* sl) {
    // With Fill off, FillMode is left as it is, since it has no effect then.
    if (!sl->Fill) return;
    if (sl->FillMode == SLICEFILLHORIZ) {
        sl->Fill = NO;
        sl->X = 0;
    } else if (sl->FillMode == SLICEFILLFULL) {
        // A full fill loses just its horizontal half: the slice still fills its parent's height. X
        // returns to 0, while Y is not touched.
        sl->FillMode = SLICEFILLVERT;
        sl->X = 0;
    }
}

void DISABLE_VERT_FILL(Slice* sl) {
    // The mirror of DISABLE_HORIZ_FILL: a vertical fill is switched off, a full one becomes
    // horizontal, and Y alone is reset.
    if (!sl->Fill) return;
    if (sl->FillMode == SLICEFILLVERT) {
        sl->Fill = NO;
        sl->Y = 0;
    } else if (sl->FillMode == SLICEFILLFULL) {
        sl->FillMode = SLICEFILLHORIZ;
        sl->Y = 0;
    }
}

namespace {

void mask_cover(Slice* sl) {
    // Clears the cover bits that SliceLegalCoverModes does not grant. It is asked about the slice
    // as it stands now, so changes to fill or type must be made before this.
    sl->CoverChildren = static_cast<COVERMODES>(sl->CoverChildren & SliceLegalCoverModes(sl));
}

}  // namespace

// The property is recognised by its address, so callers must pass a pointer to the field of sl
// itself, not to a copy. The latest edit wins: whichever setting was just changed stays, and the
// conflicting one gives way.
void SLICE_EDIT_UPDATES(Slice* sl, const void* dataptr) {
    if (!sl) return;
    // A width set by hand would be overridden by a horizontal fill or cover, so both are taken
    // off. Height does the same for the vertical axis.
    if (dataptr == &sl->Width) {
        DISABLE_HORIZ_FILL(sl);
        sl->CoverChildren = static_cast<COVERMODES>(sl->CoverChildren & ~COVERHORIZ);
    }
    if (dataptr == &sl->Height) {
        DISABLE_VERT_FILL(sl);
        sl->CoverChildren = static_cast<COVERMODES>(sl->CoverChildren & ~COVERVERT);
    }
    if (dataptr == &sl->Fill || dataptr == &sl->FillMode) mask_cover(sl);
    // The fill gives way before the mask is applied, so the new cover mode is judged against the
    // fill that remains. For example, choosing a horizontal cover on a fully filled slice first
    // reduces the fill to vertical and sets X to 0, and then checks the cover bits.
    if (dataptr == &sl->CoverChildren) {
        if (sl->CoverChildren & COVERHORIZ) DISABLE_HORIZ_FILL(sl);
        if (sl->CoverChildren & COVERVERT) DISABLE_VERT_FILL(sl);
        mask_cover(sl);
    }
    // A new type may permit fewer cover modes than the old one did.
    if (dataptr == &sl->SliceType) mask_cover(sl);
}

// ---- The coordinate editor -------------------------------------------------------------------

using sliceedit::held;
using sliceedit::pressed;

void SLICE_EDITOR_XY(int32_t& x, int32_t& y, Slice* focussl, Slice* rootsl, bool& show_ants) {
    int32_t shown = ALLOCATEPAGE();
    int32_t dpage = ALLOCATEPAGE();
    int32_t chequer = 0;
    // Each arrow moves one value, in this order; a change is checked like an
    // edit of that value.
    struct Move {
        int32_t control;
        int32_t* value;
        int32_t sign;
    };
    const Move moves[] = {{ctlUp, &y, -1}, {ctlRight, &x, 1}, {ctlDown, &y, 1}, {ctlLeft, &x, -1}};
    SETKEYS(false);
    for (;;) {
        SETWAIT(55);
        SETKEYS(false);
        if (pressed(ctlCancel) || ENTER_OR_SPACE()) break;
        if (pressed(scF1)) SHOW_HELP("sliceedit_xy");
        if (pressed(sliceedit::scF7)) show_ants = !show_ants;
        const int32_t step = held(scShift) ? 10 : 1;
        // The four arrows are tested independently, so Up with Right moves diagonally and opposite
        // arrows cancel out. With x at 5, Shift and Left add -10 and give -5. The sum is done in
        // unsigned arithmetic, so it wraps at the end of the range instead of being a signed
        // overflow, which is undefined.
        for (const Move& m : moves) {
            if (!held(m.control)) continue;
            *m.value = static_cast<int32_t>(static_cast<uint32_t>(*m.value) + static_cast<uint32_t>(m.sign * step));
            // This works because x and y refer to fields of focussl. Moving a Width or Height
            // takes off the fill and cover of that axis; X and Y match no case and pass through.
            SLICE_EDIT_UPDATES(focussl, m.value);
        }
        DRAW_BACKGROUND(VPAGES[dpage], BGCHEQUER, chequer);
        // Positions are worked out again after the move, so that the ants are drawn around the
        // slice where it is now.
        if (focussl) RefreshSliceTreeScreenPos(focussl);
        if (rootsl) DrawSlice(rootsl, dpage);
        if (show_ants && focussl) DRAWSLICEANTS(focussl, dpage);
        EDGEPRINT("Arrow keys to edit, SHIFT for speed", 0, POS_END, UILOOK[UI_TEXT], dpage);
        // The page just drawn becomes the visible one and the old visible page is drawn on next,
        // so a half-drawn frame is never shown.
        std::swap(shown, dpage);
        SETVISPAGE(shown);
        DOWAIT();
    }
    // The names may have swapped any number of times, but together they still stand for the two
    // pages allocated above.
    FREEPAGE(shown);
    FREEPAGE(dpage);
}

// ---- The type picker -------------------------------------------------------------------------

bool SLICE_EDIT_DETAIL_BROWSE_SLICETYPE(int32_t& slice_type, const std::vector<int32_t>& allowed_types) {
    if (allowed_types.empty()) return false;
    std::vector<std::string> choices;
    for (int32_t type : allowed_types) choices.push_back(SLICETYPENAME(type));
    const auto found = std::find(allowed_types.begin(), allowed_types.end(), slice_type);
    // A current type that is not on offer starts the list on its first entry.
    const int32_t preselect = found == allowed_types.end() ? 0 : static_cast<int32_t>(found - allowed_types.begin());
    const int32_t choice = MULTICHOICE("What type of slice?", choices, preselect, -1, "sliceedit_browse_slicetype", true, "");
    // Backing out gives -1, and slice_type then keeps its value.
    if (choice < 0 || choice >= static_cast<int32_t>(allowed_types.size())) return false;
    slice_type = allowed_types[static_cast<size_t>(choice)];
    return true;
}

// ---- The keys of a row -----------------------------------------------------------------------

namespace {

constexpr int32_t TICK_MS = 55;
// How long the lookup code's row shows that a name is being typed after its
// last key.
constexpr double LOOKUP_NAME_TYPING_SECONDS = 2.5;

// Enumeration fields are 32-bit: they are edited as the integer of their bytes.
int32_t read_int(const void* p) {
    // Copying the bytes is valid for an enumeration as well as an int32_t; reading an enumeration
    // through an int32_t pointer would break the language's aliasing rules.
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void write_int(void* p, int32_t v) { std::memcpy(p, &v, sizeof v); }

bool edit_integer(const EDITRULE& rule) {
    // The grabber gets a copy, and the field is written only after a reported change.
    int32_t value = read_int(rule.DataPtr);
    if (!INTGRABBER(value, rule.Lower, rule.Upper, ctlLeft, ctlRight, false, true, false, WHEELRIGHTBUTTON))
        return false;
    write_int(rule.DataPtr, value);
    return true;
}

// The rule bounds are percentages; the grabber's are fractions.
template <class Fraction>
bool edit_percent(const EDITRULE& rule) {
    // PERCENT_GRABBER also wants a string for its text, which is dropped here because the captions
    // are made when the rows are rebuilt. Dividing by 100.0 keeps the fraction: a bound of 25
    // becomes 0.25, where dividing by the integer 100 would give 0.
    std::string repr;
    return PERCENT_GRABBER(*static_cast<Fraction*>(rule.DataPtr), repr, rule.Lower / 100.0, rule.Upper / 100.0, 4,
                           true);
}

// The row's own editing by its mode: whether anything changed.
bool edit_by_mode(SLICEEDITSTATE& ses, MENUSTATE& state, const EDITRULE& rule) {
    if (!rule.DataPtr) return false;
    switch (rule.Mode) {
        case erIntgrabber:
        case erEnumgrabber:
            return edit_integer(rule);
        case erToggle:
            return BOOLGRABBER(*static_cast<int32_t*>(rule.DataPtr), state);
        case erShortStrgrabber:
            return STRGRABBER(*static_cast<std::string*>(rule.DataPtr), rule.Upper);
        case erStrgrabber: {
            std::string& text = *static_cast<std::string*>(rule.DataPtr);
            // Enter is looked at before the typing, so it opens the multi-line editor. The row
            // counts as changed even if the text comes back the same, which at worst costs a
            // rebuild.
            if (pressed(scAnyEnter)) {
                text = slice_detail_screens.multiline_editor(text, "sliceedit_text_multiline", false);
                return true;
            }
            return STRGRABBER(text, rule.Upper);
        }
        case erPercentgrabber:
            // The template argument must match the type behind DataPtr: a float field edited as a
            // double would be read and written past its end.
            return edit_percent<double>(rule);
        case erSinglePercentgrabber:
            return edit_percent<float>(rule);
        case erLookupgrabber: {
            int32_t code = read_int(rule.DataPtr);
            const bool changed = LOOKUP_CODE_GRABBER(code, ses, rule.Lower, rule.Upper);
            write_int(rule.DataPtr, code);
            return changed;
        }
        case erNone:
            break;
    }
    return false;
}

// A choice among a few (a position in a list): the grabber steps left and
// right, but where it would wrap round at an end the choice stays there.
bool clamped_choice(int32_t& choice, int32_t last) {
    // The old position is needed afterwards to tell a step from a wrap. With last at 9 and the
    // choice on 9, Right would wrap to 0; as old was already at the end, 9 is put back and no
    // change is reported.
    const int32_t old = choice;
    if (!INTGRABBER(choice, 0, last, ctlLeft, ctlRight, false, true, true, WHEELRIGHTBUTTON)) return false;
    if ((pressed(ctlRight) && old >= last) || (pressed(ctlLeft) && old <= 0)) {
        choice = old;
        return false;
    }
    return true;
}

// The kind limit that the slice's lookup code puts on its type.
int32_t type_kind_limit(const SLICEEDITSTATE& ses, const Slice* sl) {
    // A negative code that is listed sets the limit even in a privileged editor, as the engine
    // expects certain types under it. An unlisted one leaves the type fixed unless the editor is
    // privileged.
    if (sl->Lookup < 0) {
        const int32_t at = FIND_SPECIAL_LOOKUP_CODE(ses.SPECIALCODES, sl->Lookup);
        if (at >= 0) return ses.SPECIALCODES[static_cast<size_t>(at)].KINDLIMIT;
        return ses.PRIVILEGED ? kindAny : kindNone;
    }
    // A code of 0 or more sets no limit of its own; here protection alone fixes the type, and
    // privilege lifts that.
    return sl->Protect != NO && !ses.PRIVILEGED ? kindNone : kindAny;
}

// Left, right and confirm on the type row: whether the type changed.
bool switch_slice_type(SLICEEDITSTATE& ses, MENUSTATE& state, Slice* sl) {
    const int32_t kindlimit = type_kind_limit(ses, sl);
    std::vector<int32_t> allowed;
    for (int32_t type : EDITABLE_SLICE_TYPES)
        if (SPECIAL_CODE_KINDLIMIT_CHECK(kindlimit, type)) allowed.push_back(type);
    const auto found = std::find(allowed.begin(), allowed.end(), sl->SliceType);
    // If the present type is not allowed, the row does nothing. This also covers an empty list,
    // which must not get as far as the size() - 1 and the indexing below.
    if (found == allowed.end()) return false;
    int32_t position = static_cast<int32_t>(found - allowed.begin());
    int32_t chosen = 0;
    bool selected = false;
    if (clamped_choice(position, static_cast<int32_t>(allowed.size()) - 1)) {
        chosen = allowed[static_cast<size_t>(position)];
        selected = true;
    }
    if (ENTER_SPACE_CLICK(state)) {
        // The picker starts from the position that left or right may have moved this same tick.
        // Backing out of it leaves such a step in force.
        int32_t picked = allowed[static_cast<size_t>(position)];
        if (SLICE_EDIT_DETAIL_BROWSE_SLICETYPE(picked, allowed)) {
            chosen = picked;
            selected = true;
        }
    }
    if (!selected) return false;
    // Even the slice's own type gets fresh type data.
    Slice* fresh = NewSliceOfType(chosen, nullptr, 0);
    // sl stays the same object and gets the new type and data, so callers may go on using it.
    // Pointers into its former type data are no longer valid.
    ReplaceSliceType(sl, fresh);
    // Passing the address of SliceType makes the update drop the cover modes that the new type
    // does not permit.
    SLICE_EDIT_UPDATES(sl, &sl->SliceType);
    return true;
}

void browse_for_asset(Slice* sl, bool& changed) {
    const SPRITESLICEDATA& dat = *sl->SpriteData();
    const std::string asset = dat.AssetFile.value_or("");
    // Browsing starts at the present asset, or in the data folder when none is set.
    std::string start = asset.empty() ? GET_DATA_DIR() : FINDDATAFILE(asset, false);
    const std::string chosen = BROWSE(6, start, "", "browse_import_sprite", false);
    if (chosen.empty()) return;
    const std::string relative = FILENAME_RELATIVE_TO_DATADIR(chosen);
    // An asset is stored by its path relative to the data folder. If no such path can be formed
    // the choice is dropped, and changed keeps the value it came with.
    if (relative.empty()) return;
    SetSpriteToAsset(sl, relative, false);
    changed = true;
}

// Tests for type data as well, so the typed accessors are used only on a slice that has some.
bool is_type(const Slice* sl, int32_t type) { return sl->SliceType == type && sl->SliceData; }

}  // namespace

// Handles the row in three stages: its own editing, then the follow-ups named by its group bits,
// then the shared work after a change. The follow-ups add to changed and never clear it, so a
// later one sees what an earlier one did.
void SLICE_EDIT_DETAIL_KEYS(SLICEEDITSTATE& ses, MENUSTATE& state, Slice* sl, std::vector<EDITRULE>& rules,
                            bool usemenu_flag) {
    // The cursor is remembered between slices and may lie outside the rows, so it is checked
    // before it is used as an index.
    if (!sl || state.PT < 0 || state.PT >= static_cast<int32_t>(rules.size())) return;
    // A copy: a sub-screen may lead to the rows being rebuilt.
    const EDITRULE rule = rules[static_cast<size_t>(state.PT)];
    bool changed = edit_by_mode(ses, state, rule);
    // SLICE_EDIT_DETAIL clears NEED_UPDATE after rebuilding the rows, so if it is set here the
    // request came later in this tick, and it counts as a change.
    changed = changed || state.NEED_UPDATE != NO;
    const auto has = [&](int32_t bit) { return (rule.Group & bit) != 0; };
    const bool confirm = ENTER_SPACE_CLICK(state);

    // The type switch goes first. The sprite and rectangle tests further down are made afterwards
    // and so see the slice's new type.
    if (has(grpSliceType) && switch_slice_type(ses, state, sl)) changed = true;
    if (has(grpPositionEditor) && confirm) {
        // The fields themselves are passed by reference, which is what lets the coordinate editor
        // report them to SLICE_EDIT_UPDATES by address. The row counts as changed even when
        // nothing was moved.
        SLICE_EDITOR_XY(sl->X, sl->Y, sl, ses.DRAW_ROOT, ses.SHOW_ANTS);
        changed = true;
    }
    if (has(grpSizeEditor) && confirm) {
        SLICE_EDITOR_XY(sl->Width, sl->Height, sl, ses.DRAW_ROOT, ses.SHOW_ANTS);
        changed = true;
    }
    if (has(grpColorBrowser) && confirm && rule.DataPtr) {
        write_int(rule.DataPtr, slice_detail_screens.color_browser(read_int(rule.DataPtr)));
        changed = true;
    }
    // Space normally confirms, but a name may be typed on this row, so here it must not open the
    // list. The other ways to confirm still do.
    if (has(grpLookupEditor) && confirm && KEYVAL(scSpace) == 0 && rule.DataPtr) {
        write_int(rule.DataPtr, EDIT_SLICE_LOOKUP_CODES(ses, ses.SLICELOOKUP, read_int(rule.DataPtr), sl->SliceType));
        changed = true;
    }
    const bool sprite = is_type(sl, slSprite);
    if (has(grpSpriteBrowser) && confirm && sprite) {
        const SPRITESLICEDATA& dat = *sl->SpriteData();
        const int32_t record = slice_detail_screens.sprite_browser(dat.Record, dat.SpriteType);
        ChangeSpriteSlice(sl, SPRTYPEINVALID, record, -2, -1, -2, -2, -2);
        changed = true;
    }
    // Placed after the sprite browser, so a record picked this tick is covered as well as one
    // stepped with the arrows.
    if (has(grpSpriteReload) && changed && sprite) SpriteSliceUpdate(sl);
    if (has(grpSpriteAsset) && confirm && sprite) browse_for_asset(sl, changed);
    const bool rect = is_type(sl, slRectangle);
    if (has(grpBoxBorderBrowser) && confirm && rect) {
        RectangleSliceData& dat = *sl->RectData();
        dat.Raw_Box_Border = slice_detail_screens.box_border_browser(dat.Raw_Box_Border);
        changed = true;
    }
    // Comes after the border browser, so where a row carries both bits, a border picked by hand
    // drops the box style in the same tick.
    if (has(grpRectNoStyle) && changed && rect) {
        sl->RectData()->Style = -1;
        sl->RectData()->Style_Loaded = NO;
    }
    // Style itself stays; clearing Style_Loaded alone is what marks it to be applied again.
    if (has(grpRectStyle) && changed && rect) sl->RectData()->Style_Loaded = NO;
    if (has(grpSelectIndex) && changed && is_type(sl, slSelect)) sl->SelectData()->Override = -1;
    if (has(grpLayoutSecondaryDir) && is_type(sl, slLayout)) {
        LayoutSliceData& dat = *sl->LayoutData();
        // The four directions are reduced to a two-way choice: Up (0) and Left (3) count as 0,
        // Right (1) and Down (2) as 1. Flipping bit 2 swaps the opposites. From Up, the right key
        // moves the choice to 1 and 0 ^ 2 gives Down; from Down, the left key gives 2 ^ 2, which
        // is Up again. Pressing further in the same direction does nothing.
        int32_t choice = dat.Secondary_Dir == 1 || dat.Secondary_Dir == 2 ? 1 : 0;
        if (clamped_choice(choice, 1)) {
            // Up and down, right and left swap.
            dat.Secondary_Dir ^= 2;
            changed = true;
        }
    }

    if (changed) {
        // Asks for new rows before the rules are used again. That is essential after a type
        // switch, when the present rules may point into data that is gone.
        state.NEED_UPDATE = YES;
        if (is_type(sl, slText)) UpdateTextSlice(sl);
        // DataPtr is only compared here, not read, so it does no harm if a type switch has made it
        // stale.
        SLICE_EDIT_UPDATES(sl, rule.DataPtr);
    }
    // A time of 0 means that no name has been typed. Otherwise typing ends when the cursor moves
    // or the pause exceeds the limit: with the last key at 10.0, it is over at 12.6 but not yet at
    // 12.4.
    if (ses.LAST_LOOKUP_NAME_EDIT != 0 &&
        (allmodex_clock.now() - ses.LAST_LOOKUP_NAME_EDIT > LOOKUP_NAME_TYPING_SECONDS || usemenu_flag)) {
        ses.EDITING_LOOKUP_NAME = false;
        state.NEED_UPDATE = YES;
    }
}

// ---- The screen ------------------------------------------------------------------------------

void SLICE_EDIT_DETAIL(SLICEEDITSTATE& ses, Slice* edslice, Slice* sl) {
    if (!sl) return;
    StrArray menu(0, 0);
    // One empty rule stands in until the first rebuild, so the list is never empty.
    std::vector<EDITRULE> rules(1);
    MENUSTATE state;
    state.PT = REMEMBER_PT;
    // Forces the rows to be built on the first pass, before any key reaches them. That rebuild
    // also brings the remembered cursor within the rows of this slice, which may have fewer than
    // the last one.
    state.NEED_UPDATE = YES;
    state.AUTOSIZE = YES;
    MENUOPTIONS opts;
    opts.EDGED = YES;
    opts.HIGHLIGHT = YES;
    int32_t vis = ALLOCATEPAGE();
    int32_t dpage = ALLOCATEPAGE();
    SETKEYS(true);
    for (;;) {
        SETWAIT(TICK_MS);
        SETKEYS(true);
        if (pressed(ctlCancel)) break;
        // Runs before the rebuild, so a change made by a function key already shows in this tick's
        // rows.
        SLICE_EDITOR_COMMON_FUNCTION_KEYS(ses, edslice, state);
        // Before the first rebuild the cursor may lie past the one row there is.
        if (pressed(scF1) && state.PT >= 0 && state.PT < static_cast<int32_t>(rules.size()))
            SHOW_HELP("sliceedit_" + rules[static_cast<size_t>(state.PT)].HelpKey);
        if (UpdateScreenSlice(true)) state.NEED_UPDATE = YES;
        if (state.NEED_UPDATE) {
            RefreshSliceTreeScreenPos(sl);
            SLICE_EDIT_DETAIL_REFRESH(ses, state, menu, opts, sl, rules);
            // Cleared at once, so that a flag found set later in the tick stems from input after
            // the rebuild. SLICE_EDIT_DETAIL_KEYS depends on this.
            state.NEED_UPDATE = NO;
        }
        const bool usemenu_flag = USEMENU(state);
        // Row 0 leads back to the menu. It is handled before the row keys, so the confirm that
        // leaves the screen does not also act on a rule.
        if (state.PT == 0 && ENTER_SPACE_CLICK(state)) break;
        SLICE_EDIT_DETAIL_KEYS(ses, state, sl, rules, usemenu_flag);

        int32_t chequer = 0;
        DRAW_BACKGROUND(VPAGES[dpage], BGCHEQUER, chequer);
        // The two hide modes are independent of the ants: hiding the slices still leaves the
        // outline of sl, and hiding the menu leaves the tree in full view.
        if (ses.HIDE_MODE != hideSlices) DrawSlice(ses.DRAW_ROOT, dpage);
        if (ses.SHOW_ANTS) DRAWSLICEANTS(sl, dpage);
        if (ses.HIDE_MODE != hideMenu) STANDARDMENU(menu, state, 0, 0, dpage, opts);
        std::swap(vis, dpage);
        SETVISPAGE(vis);
        DOWAIT();
    }
    // Both ways out of the loop pass here, so the cursor row is kept however the screen is left.
    REMEMBER_PT = state.PT;
    FREEPAGE(vis);
    FREEPAGE(dpage);
}
