// The save and load slot picker: one box per slot with its preview, the
// buttons (CANCEL, or NEW GAME and EXIT), keys, virtual controls and the
// mouse, and the question before a used slot is overwritten.
#include <algorithm>
#include <string>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/numbers.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/menusounds.h"
#include "game/menustuf_screens_internal.h"
#include "game/moresubs.h"
#include "game/savegame.h"
#include "game/savegame_internal.h"
#include "game/yetmore2.h"
#include "gamedata/boxes.h"
#include "gamedata/defaultpals.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/gamestrings.h"
#include "gamedata/genwords.h"
#include "gamedata/tilemaps.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/platform.h"
#include "graphics/primitives.h"
#include "graphics/spritetype.h"
#include "graphics/text.h"
#include "slices/spriteslice.h"
#include "ui/embedcodes.h"
#include "ui/menus.h"

using namespace menuscreens;
using savegame::LAST_SAVE_SLOT;

// Both flip inside PICKSAVE_DRAW and keep their values between pickers. TOG changes on each draw
// and WALK when TOG becomes 1, so a walk frame lasts two draws.
int32_t PICKSAVE_TOG = 0, PICKSAVE_WALK = 0;

namespace {

constexpr int32_t BOX_BUTTON = 14, BOX_LOAD_CURSOR = 1, BOX_SAVE_CURSOR = 0, BOX_CONFIRM = 2;
constexpr int32_t ROW = 44;
// Must lie below the button entries -1 and -2, because PICKSAVE_UPDATE_MOUSE takes a hover of -9
// or more as a real entry.
constexpr int32_t NO_HOVER = -10;
// It cannot be -1, since TOP itself may be -1 when a drag starts.
constexpr int32_t NO_DRAG = -10;

struct Button {
    int32_t x;  // centre
    // The value of PT and HOVER that stands for this button. Slots use 0 and up, so buttons are
    // negative.
    int32_t cursor;
};
constexpr Button BUTTONS[] = {{50, -1}, {270, -2}};

// The first visible slot: TOP itself may be -1 while the cursor is on a button.
int32_t top_row(const MENUSTATE& st) { return std::max(st.TOP, 0); }
// At most four rows show. With TOP -1 or 0 they are slots 0 to 3, and a LAST_SLOT of 2 cuts that
// to 0 to 2.
int32_t last_row(const SAVEPICKER& pk) { return std::min(top_row(pk.ST) + 3, pk.LAST_SLOT); }

// An entry's text colour: plain, under the mouse, then under the cursor.
int32_t entry_colour(const MENUSTATE& st, int32_t entry, int32_t tog) {
    // Later tests win, so the cursor's colour hides the hover colour. Adding tog alternates
    // between two neighbouring colours, which makes the chosen entry flash.
    int32_t col = UILOOK[UI_MENU_ITEM];
    if (st.HOVER == entry) col = UILOOK[UI_HOVER];
    if (st.PT == entry) col = UILOOK[UI_SELECTED + tog];
    return col;
}

void print_centred(const std::string& text, int32_t x, int32_t y, int32_t col, int32_t page) {
    EDGEPRINT(text, x - TEXTWIDTH(text) / 2, y, col, page);
}

// A left release does not count while the right button is held, as that button drags the list.
bool left_released(const MOUSEINFO& m) { return (m.release & MOUSELEFT) && !(m.buttons & MOUSERIGHT); }

void unload(SAVEPICKER& pk) {
    for (auto& sprites : pk.SPRITES)
        for (GRAPHICPAIR& g : sprites) UNLOAD_SPRITE_AND_PAL(g);
}

// Returns the highest slot index to show, counted from 0, while the general data holds a count.
// The subtraction is done in 64 bits so that the lowest possible count cannot overflow.
int32_t last_offered_slot(bool loading) {
    // A script may have written any count, the range's bottom too.
    int32_t last = clamp_to_int32(int64_t{GEN[genSaveSlotCount]} - 1);
    // A count of 0 or less gives the usual four slots, 0 to 3.
    if (last < 0) last = 3;
    if (last > LAST_SAVE_SLOT) {
        DEBUG("Can't allow last save slot to be " + std::to_string(last) + ", " + std::to_string(LAST_SAVE_SLOT) +
              " is the max.");
        last = LAST_SAVE_SLOT;
    }
    // Trims empty slots from the end, but never below slot 3. With last 9 and slot 6 the highest
    // one used, loading ends at 6, while saving ends at 7 so that one empty slot is still there to
    // save into.
    if (PREFBIT(prefHideEmptySlots) != NO) {
        for (int32_t i = last; i >= 4; i--) {
            if (SAVE_SLOT_USED(i)) break;
            last = loading ? i - 1 : i;
        }
    }
    return last;
}

// Fills the four vectors that PICKSAVE_DRAW indexes by slot. They are sized from LAST_SLOT, so
// LAST_SLOT must be settled before this runs and not grow afterwards.
void take_previews(SAVEPICKER& pk) {
    const size_t n = static_cast<size_t>(pk.LAST_SLOT) + 1;
    pk.PV.assign(n, SAVESLOTPREVIEW{});
    pk.MAPNAME.assign(n, "");
    pk.LEV.assign(n, "");
    pk.SPRITES.assign(n, {});
    const std::string level = READGLOBALSTRING(43, "Level", 10);
    for (int32_t slot = 0; slot <= pk.LAST_SLOT; slot++) {
        SAVESLOTPREVIEW& pv = pk.PV[slot];
        GET_SAVE_SLOT_PREVIEW(slot, pv);
        // An invalid slot keeps its blank strings and empty sprite pairs, and is drawn as a box
        // with just its number.
        if (pv.VALID == NO) continue;
        pk.MAPNAME[slot] = EMBED_TEXT_CODES(GETMAPNAME(pv.CUR_MAP), slot);
        pk.LEV[slot] = level + " " + std::to_string(pv.LEADER_LEV);
        // A slot may name any picture: it is held as a sprite slice holds it.
        for (int32_t o = 0; o < 4; o++)
            if (pv.HERO_ID[o] >= 1)
                LOAD_SPRITE_AND_PAL(pk.SPRITES[slot][o], SPRTYPEHERO, HeldSpriteRecord(SPRTYPEHERO, pv.HERO[o].BATTLE_PIC),
                                    pv.HERO[o].BATTLE_PAL);
    }
}

// One frame of a modal loop over the kept screen: draw_more adds to the picker.
template <typename Extra>
void show_frame(SAVEPICKER& pk, Extra draw_more) {
    // Restoring the kept screen first wipes the previous frame, and draw_more runs last so that
    // its box lies over the slots.
    COPYPAGE(pk.HOLDPAGE, pk.PAGE);
    PICKSAVE_DRAW(pk, pk.PAGE);
    draw_more();
    SETVISPAGE(VPAGE);
}

}  // namespace

// Returns a slot from 0, -1 for NEW GAME or when no slot holds a valid save, and -2 when the
// player cancels or picks EXIT.
int32_t PICKLOAD(bool newgame_opt, bool beep_if_no_saves) { return PICKSAVELOAD(true, newgame_opt, beep_if_no_saves); }

// Returns the chosen slot from 0, or -1 when cancelled. It does no saving itself.
int32_t PICKSAVE() { return PICKSAVELOAD(false, false, false); }

int32_t PICKSAVELOAD(bool loading, bool newgame_opt, bool beep_if_no_saves) {
    SHOW_VIRTUAL_GAMEPAD();
    SAVEPICKER pk;
    pk.LOADING = loading;
    pk.NEWGAME_OPT = loading && newgame_opt;
    pk.LAST_SLOT = last_offered_slot(loading);
    pk.ST.FIRST = -1;
    pk.ST.LAST = pk.LAST_SLOT;
    pk.ST.SIZE = 3;
    pk.ST.HOVER = NO_HOVER;
    int32_t drag_start_top = NO_DRAG;
    // LASTSAVESLOT counts from 1, so 3 puts the cursor on slot 2 and 0 puts it on CANCEL.
    pk.ST.PT = loading ? 0 : LASTSAVESLOT - 1;
    // A slot saved by a script can lie past the slots offered.
    if (pk.ST.PT < -1 || pk.ST.PT > pk.LAST_SLOT) pk.ST.PT = -1;
    // Puts the cursor's slot on top, but not so far down that rows stay blank: PT 9 with LAST_SLOT
    // 9 gives TOP 6, showing 6 to 9. The inner max keeps the upper bound from falling below FIRST
    // when there are few slots, as std::clamp needs ordered bounds.
    pk.ST.TOP = std::clamp(pk.ST.PT, pk.ST.FIRST, std::max(pk.ST.FIRST, pk.LAST_SLOT - pk.ST.SIZE));
    if (pk.NEWGAME_OPT) {
        pk.MENU = {READGLOBALSTRING(52, "NEW GAME", 10), READGLOBALSTRING(53, "EXIT", 10)};
    } else {
        pk.MENU = {READGLOBALSTRING(59, "CANCEL", 10), ""};
    }
    pk.PAGE = COMPATPAGE();
    pk.HOLDPAGE = ALLOCATEPAGE(320, 200);
    // Taken before anything is drawn, so that each frame can start from the screen as it was when
    // the picker opened.
    COPYPAGE(pk.PAGE, pk.HOLDPAGE);
    take_previews(pk);

    const int32_t cancelled = loading ? -2 : -1;
    int32_t result = cancelled;
    const bool any_valid =
        std::any_of(pk.PV.begin(), pk.PV.end(), [](const SAVESLOTPREVIEW& pv) { return pv.VALID != NO; });
    // With nothing to load the loop is skipped, and the caller gets the same -1 as for NEW GAME,
    // even if that button was not asked for.
    if (loading && !any_valid) {
        result = -1;
        if (beep_if_no_saves) cancel_sound();
    } else {
        if (GAM.NEED_FADE_IN == NO) accept_sound();
        SETKEYS();
        const bool mouse = mouse_menus();
        for (;;) {
            SETWAIT(SPEEDCONTROL);
            SETKEYS();
            if (!loading) PLAYTIMER();
            if (KEYVAL(ctlCancel) > 1) {
                cancel_sound();
                break;
            }
            // The menu's range starts at -1, so EXIT at -2 lies outside it. USEMENU works on a
            // copy where -2 becomes -1, and the result is taken over only when it reports a
            // change. Otherwise an idle frame would move the cursor from EXIT to NEW GAME.
            MENUSTATE moving = pk.ST;
            if (moving.PT == -2) moving.PT = -1;
            if (USEMENU(moving)) {
                pk.ST.PT = moving.PT;
                pk.ST.TOP = moving.TOP;
            }
            USEMENUSOUNDS();
            if (mouse) PICKSAVE_UPDATE_MOUSE(pk.ST, pk.NEWGAME_OPT, drag_start_top);
            // The two buttons sit side by side, so left and right choose between them once the
            // cursor has left the slots.
            if (pk.NEWGAME_OPT && pk.ST.PT < 0) {
                if (KEYVAL(ctlLeft) > 1) {
                    pk.ST.PT = -1;
                    cursor_sound();
                }
                if (KEYVAL(ctlRight) > 1) {
                    pk.ST.PT = -2;
                    cursor_sound();
                }
            }
            if (KEYVAL(ctlUse) > 1 || (mouse && left_released(READMOUSE()))) {
                const int32_t pt = pk.ST.PT;
                // Must come before the test for negative entries: -1 means NEW GAME here, but
                // CANCEL in a picker without that button.
                if (pt == -1 && pk.NEWGAME_OPT) {
                    accept_sound();
                    result = -1;
                    break;
                }
                if (pt < 0) {
                    cancel_sound();
                    break;
                }
                const bool used = pk.PV[pt].VALID != NO;
                // Loading accepts used slots only. Saving takes an empty slot at once and asks
                // before a used one. A refusal plays the cancel sound and the picker stays open.
                const bool accepted = loading ? used : (!used || PICKSAVE_CONFIRM(pk));
                if (accepted) {
                    accept_sound();
                    result = pt;
                    break;
                }
                cancel_sound();
            }
            show_frame(pk, [] {});
            CHECK_FOR_QUEUED_FADE_IN();
            DOWAIT();
        }
    }
    // Each way out of the loop is a break, so the pages and sprites are released here in all
    // cases, also when the loop never ran.
    FREEPAGE(pk.PAGE);
    FREEPAGE(pk.HOLDPAGE);
    CLEARKEYS();
    unload(pk);
    return result;
}

// Call it once per frame, since each call also advances the animation. Boxes go down first, then
// the cursor's box, then pictures and text on top.
void PICKSAVE_DRAW(SAVEPICKER& pk, int32_t page) {
    PICKSAVE_TOG ^= 1;
    if (PICKSAVE_TOG == 1) PICKSAVE_WALK ^= 1;
    const MENUSTATE& st = pk.ST;
    const int32_t buttons = pk.NEWGAME_OPT ? 2 : 1;
    for (int32_t b = 0; b < buttons; b++) CENTERBOX(BUTTONS[b].x, 11, 80, 14, BOX_BUTTON + 1, page);
    const int32_t top = top_row(st), last = last_row(pk);
    // Centres lie at y 44, 88, 132 and 176. The first box spans y 23 to 65, which the mouse
    // rectangles in PICKSAVE_UPDATE_MOUSE repeat, so change both together.
    for (int32_t slot = top; slot <= last; slot++) CENTERBOX(160, ROW * (slot - top) + ROW, 310, 42, BOX_BUTTON + 1, page);
    const int32_t cursor_box = (pk.LOADING ? BOX_LOAD_CURSOR : BOX_SAVE_CURSOR) + 1;
    // Two pixels larger each way than the box beneath, so it covers that box entirely.
    if (st.PT >= 0) {
        CENTERBOX(160, ROW * (st.PT - top) + ROW, 312, 44, cursor_box, page);
    } else {
        CENTERBOX(BUTTONS[st.PT == -2 ? 1 : 0].x, 11, 82, 16, cursor_box, page);
    }
    for (int32_t slot = top; slot <= last; slot++) {
        const int32_t y = ROW * (slot - top);
        const int32_t col = entry_colour(st, slot, PICKSAVE_TOG);
        const SAVESLOTPREVIEW& pv = pk.PV[slot];
        if (pv.VALID != NO) {
            // Keeps tall hero pictures inside their own row. The huge bounds set after the loop
            // lift the limit again for the text.
            SETCLIP(5, y + 22, 315, y + 63, VPAGES[page]);
            // Drawn from the last hero to the first, so the first lies on top where wide pictures
            // overlap.
            for (int32_t o = 3; o >= 0; o--) {
                const GRAPHICPAIR& g = pk.SPRITES[slot][o];
                const int32_t frame = slot == st.PT ? PICKSAVE_WALK : 0;
                // Skips places without a loaded picture and keeps a short sprite from being read
                // past its last frame.
                if (g.SPRITE && frame < g.SPRITE->arraylen)
                    FRAME_DRAW(&g.SPRITE[frame], g.PAL, 42 * o + 140, y + 24, 1, true, page);
            }
            SETCLIP(0, 0, 999999, 999999, VPAGES[page]);
            EDGEPRINT(pv.LEADER_NAME, 14, y + 25, col, page);
            EDGEPRINT(pk.LEV[slot], 14, y + 34, col, page);
            EDGEPRINT(pv.PLAYTIME, 14, y + 43, col, page);
            EDGEPRINT(pk.MAPNAME[slot], 14, y + 52, col, page);
        }
        const std::string number = std::to_string(slot + 1);
        // Right-aligned at x 312 with 8 pixels a character: "10" starts at 296.
        EDGEPRINT(number, 312 - 8 * static_cast<int32_t>(number.size()), y + 25, col, page);
    }
    for (int32_t b = 0; b < buttons; b++)
        print_centred(pk.MENU[b], BUTTONS[b].x, 6, entry_colour(st, BUTTONS[b].cursor, PICKSAVE_TOG), page);
    // The bar gets a state of its own that starts at slot 0, because the picker's range includes
    // the button row at -1.
    MENUSTATE bar;
    bar.FIRST = 0;
    bar.LAST = pk.LAST_SLOT;
    bar.TOP = top;
    bar.PT = std::max(st.PT, 0);
    bar.SIZE = st.SIZE;
    DRAW_FULLSCREEN_SCROLLBAR(bar, BOX_SAVE_CURSOR, page);
}

// Runs after the keys have moved the cursor, so the mouse has the last word. The caller keeps
// drag_start_top between frames, as a drag lasts over many of them.
void PICKSAVE_UPDATE_MOUSE(MENUSTATE& st, bool newgame_opt, int32_t& drag_start_top) {
    const MOUSEINFO& m = READMOUSE();
    const XYPAIR p = compat_mouse();
    st.HOVER = NO_HOVER;
    const int32_t top = top_row(st);
    for (int32_t i = top; i <= std::min(top + 3, st.LAST); i++)
        if (in_rect(p, 5, ROW * (i - top) + 23, 310, 42)) st.HOVER = i;
    if (newgame_opt) {
        if (in_rect(p, 229, 3, 82, 16)) st.HOVER = -2;
        if (in_rect(p, 9, 3, 82, 16)) st.HOVER = -1;
    }
    if (st.HOVER >= -9) {
        // Holding left moves the cursor along with the mouse, and the choice itself waits for the
        // release in PICKSAVELOAD. A right click moves the cursor without choosing.
        if ((m.buttons & MOUSELEFT) && !(m.buttons & MOUSERIGHT)) st.PT = st.HOVER;
        if (m.clicks & MOUSERIGHT) st.PT = st.HOVER;
    }
    // Scrolling stops here for the buttons. The last clamp would otherwise raise -2 to TOP, taking
    // the cursor off EXIT.
    if (st.PT < 0) return;
    if (m.dragging & MOUSERIGHT) {
        // The list moves only after 16 pixels of dragging, and then relative to the TOP of that
        // moment. Dragging 100 pixels up from TOP 5 gives 100 / 44 = 2, so TOP 7.
        if (m.drag_dist >= 16 && drag_start_top == NO_DRAG) drag_start_top = st.TOP;
        if (drag_start_top != NO_DRAG) st.TOP = (m.clickstart.Y - m.y) / ROW + drag_start_top;
    } else {
        drag_start_top = NO_DRAG;
    }
    // Multiplying first keeps small turns: a delta of 120 moves four rows and 30 moves one, while
    // anything smaller is rounded away.
    st.TOP += m.wheel_delta * 4 / 120;
    // TOP is limited first and the cursor is then pulled into view, so scrolling to TOP 5 takes a
    // cursor on slot 2 to slot 5.
    st.TOP = std::clamp(st.TOP, st.FIRST, std::max(st.FIRST, st.LAST - st.SIZE));
    st.PT = std::clamp(st.PT, st.TOP, st.TOP + st.SIZE);
}

// Runs its own loop until answered and returns true only for Yes. PT must be a slot, as the
// question is placed 30 pixels above the centre of that slot's box.
bool PICKSAVE_CONFIRM(SAVEPICKER& pk) {
    const int32_t centre = ROW * (pk.ST.PT - top_row(pk.ST)) + 14;
    const std::array<std::string, 2> answers = {READGLOBALSTRING(44, "Yes", 10), READGLOBALSTRING(45, "No", 10)};
    const std::string question = READGLOBALSTRING(102, "Replace Old Data?", 20);
    // Widths assume 8 pixels a character. "Replace Old Data?" takes 136 and "Yes" 24, so the box
    // is 200 wide, from x 60 to 260, with the question at 64 and the answers at 216.
    const int32_t column = 8 * static_cast<int32_t>(std::max(answers[0].size(), answers[1].size()));
    const int32_t qwidth = 8 * static_cast<int32_t>(question.size());
    MENUSTATE menu;
    menu.FIRST = 0;
    menu.LAST = 1;
    menu.SIZE = 2;
    // Starts on No, so pressing use straight away does not overwrite the save.
    menu.PT = 1;
    menu.HOVER = NO_HOVER;
    int32_t tog = 0;
    accept_sound();
    SETKEYS();
    const bool mouse = mouse_menus();
    for (;;) {
        SETWAIT(SPEEDCONTROL);
        SETKEYS();
        PLAYTIMER();
        tog ^= 1;
        if (KEYVAL(ctlCancel) > 1) {
            cancel_sound();
            return false;
        }
        if (KEYVAL(ctlUse) > 1) return menu.PT == 0;
        USEMENU(menu);
        USEMENUSOUNDS();
        if (mouse) {
            const MOUSEINFO& m = READMOUSE();
            const XYPAIR p = compat_mouse();
            menu.HOVER = NO_HOVER;
            for (int32_t i = 0; i < 2; i++)
                if (in_rect(p, 208, centre + 9 * i - 9, 40, 9)) menu.HOVER = i;
            // Holding left highlights an answer, and releasing over one gives it. A release
            // elsewhere leaves the question open.
            if (menu.HOVER >= 0 && (m.buttons & MOUSELEFT)) menu.PT = menu.HOVER;
            if (menu.HOVER >= 0 && (m.release & MOUSELEFT)) return menu.HOVER == 0;
        }
        // The whole picker is drawn again beneath the question, so the heroes keep walking while
        // it waits.
        show_frame(pk, [&] {
            CENTERBOX(160, centre, qwidth + column + 40, 24, BOX_CONFIRM + 1, pk.PAGE);
            EDGEPRINT(question, 200 - qwidth, centre - 5, UILOOK[UI_TEXT], pk.PAGE);
            for (int32_t i = 0; i < 2; i++)
                EDGEPRINT(answers[i], 216, centre + 9 * i - 9, entry_colour(menu, i, tog), pk.PAGE);
        });
        DOWAIT();
    }
}
