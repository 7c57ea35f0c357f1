// The item screen, its plank looks and actions, and the automatic sort.
#include "game/itemscreen.h"

#include <algorithm>
#include <vector>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/vector.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/herotext.h"
#include "game/itemuse.h"
#include "game/menustack.h"
#include "game/menustuf.h"
#include "game/moresubs.h"
#include "game/yetmore2.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/items.h"
#include "gamedata/textboxes.h"
#include "graphics/allmodex.h"
#include "graphics/platform.h"
#include "slices/shapeslices.h"
#include "slices/sourceslices.h"
#include "slices/textslice.h"
#include "ui/modalseams.h"
#include "ui/widgets.h"

namespace {

// Item record words read here.
constexpr int32_t ITEM_BATTLE_ATTACK = 47;  // attack + 1 used in battle
constexpr int32_t ITEM_EQUIP_SLOT = 49;     // 1 weapon, 2 and up armour
constexpr int32_t ITEM_TEACHES = 50;        // spell taught, attack + 1
// Both lookup forms are offset so that 0 can mean no outside use: 5 stands for attack 4, and -7
// for text box 7.
constexpr int32_t ITEM_OUTSIDE_USE = 51;    // > 0 attack + 1, < 0 minus a text box
constexpr int32_t ITEM_CONSUMABILITY = 73;  // 1 used up, 2 undroppable
constexpr int32_t WHEEL_PIXELS = 30;

// An item counts as usable outside battle if it teaches or has an outside use. The test is != 0
// rather than > 0, because a text box is stored as a negative number.
bool usable_here(const std::vector<int32_t>& rec) {
    return rec[ITEM_TEACHES] > 0 || rec[ITEM_OUTSIDE_USE] != 0;
}

bool slot_in_inventory(int32_t slot) {
    return slot >= 0 && slot < INVENTORY_SLOTS;
}

// A null plank gives -1, the same answer as the three buttons, so callers need one range check for
// both.
int32_t plank_slot(const Slice* plank) {
    return plank ? plank->Extra[0] : -1;
}

void expand_screen_texts(ITEMSCREENSTATE& st) {
    EXPAND_SLICE_TEXT_INSERT_CODES(st.PS.M, EXPANDTEXTITEMSCREEN, st.PS.CUR, st.SWAPCUR, nullptr);
}

// SWAPCUR is cleared before the redraw because UPDATE_ITEM_PLANK compares the plank with it; the
// other way round the plank would keep its picked-up look.
void put_down(ITEMSCREENSTATE& st) {
    Slice* was = st.SWAPCUR;
    st.SWAPCUR = nullptr;
    if (was) UPDATE_ITEM_PLANK(was, st);
}

// A KEYVAL of exactly 1 does not count as a press here.
bool pressed(int32_t control) {
    return KEYVAL(control) > 1;
}

}  // namespace

// ---- The screen ---------------------------------------------------------------------------------

int32_t ITEM_SCREEN() {
    ITEMSCREENSTATE st;
    st.PS.M = NewSliceOfType(slSpecial, nullptr, 0);
    st.PS.M->Fill = YES;
    RefreshSliceScreenPos(st.PS.M);
    st.PS.IS_PLANK_CALLBACK = IS_ITEM_PLANK;
    st.PS.STATE_CALLBACK = SET_ITEM_PLANK_STATE;
    // A copy of the page as it was before the screen opened. Each tick starts from it, so nothing
    // drawn in the previous tick shows through.
    const int32_t holdscreen = DUPLICATEPAGE(VPAGE);

    LOAD_SLICE_COLLECTION(st.PS.M, 1, 0);
    ITEM_SCREEN_REFRESH(st);
    SHOW_VIRTUAL_GAMEPAD();
    MENUSOUND(GEN[genAcceptSound]);
    SETKEYS();
    while (true) {
        SETWAIT(SPEEDCONTROL, 0);
        SETKEYS();
        PLAYTIMER();
        if (pressed(ctlCancel)) ITEM_SCREEN_CANCEL_ACTION(st);
        // RE_USE stands in for the use key: after a successful use the next tick uses the same
        // item again, until the picker is cancelled, the slot is empty or a text box is asked for.
        if (pressed(ctlUse) || st.RE_USE) ITEM_SCREEN_USE_ACTION(st);
        // Skipped while a repeat is pending, so a mouse event cannot move the cursor to another
        // item before the repeat runs.
        if (GET_GEN_BOOL("/mouse/mouse_menus") && !st.RE_USE) ITEM_SCREEN_MOUSE_HANDLER(st);
        Slice* old_cur = st.PS.CUR;
        if (PLANK_MENU_ARROWS(st.PS)) {
            // The plank just left is redrawn only now that CUR has changed, since its look depends
            // on not being the cursor any more.
            if (old_cur) UPDATE_ITEM_PLANK(old_cur, st);
            if (st.PS.CUR) UPDATE_ITEM_PLANK(st.PS.CUR, st);
            MENUSOUND(GEN[genCursorSound]);
            UPDATE_PLANK_SCROLLING(st.PS);
            expand_screen_texts(st);
        }
        if (KEYVAL(scF8) > 1) {
            // The editor is given the live slice tree, so the planks are rebuilt before the next
            // draw.
            open_slice_editor(st.PS.M, 0, "", false, false);
            st.NEED_UPDATE = true;
        }
        if (st.QUIT) {
            MENUSOUND(GEN[genCancelSound]);
            break;
        }
        // A text box closes the screen without the cancel sound. Both exits are tested before the
        // rebuild, so a closing screen does no needless refresh.
        if (st.TEXTBOX >= 1) break;
        if (UpdateScreenSlice(true)) st.NEED_UPDATE = true;
        if (st.NEED_UPDATE) {
            ITEM_SCREEN_REFRESH(st);
            st.NEED_UPDATE = false;
        }
        COPYPAGE(holdscreen, VPAGE);
        if (st.PS.M) DrawSlice(st.PS.M, VPAGE);
        SETVISPAGE(VPAGE);
        DOWAIT();
    }
    FREEPAGE(holdscreen);
    DeleteSlice(st.PS.M);
    SETKEYS();
    return st.TEXTBOX;
}

void ITEM_SCREEN_REFRESH(ITEMSCREENSTATE& st) {
    PLANKSTATE& ps = st.PS;
    if (!ps.M) return;
    // Every plank's look and texts read its slot's item record: a full bag
    // of a few kinds of items opens the item file a few times, not 1200.
    ItemRecordsHeld held;
    // The selection has to be saved while the old planks still exist. Both pointers are then
    // cleared, because the list they point into is about to be emptied.
    if (st.REFOCUS) SAVE_PLANK_SELECTION(ps);
    ps.CUR = ps.HOVER = nullptr;
    // The picked-up plank is about to be deleted: a new plank made at its
    // address must not look picked up.
    st.SWAPCUR = nullptr;
    PLANK_MENU_CLEAR(ps.M, SL_ITEM_ITEMLIST);
    Slice* templ = NewSliceOfType(slSpecial, nullptr, 0);
    // On failure the list stays empty and CUR stays null; the actions and the drawing code check
    // for that.
    if (!LOAD_SLICE_COLLECTION(templ, 2, 0)) {
        DEBUG("item_screen_refresh: plank collection not found");
        DeleteSlice(templ);
        return;
    }
    for (int32_t slot = 0; slot <= LAST_INV_SLOT(); slot++) {
        // The callback takes a pointer to the slot number. This copy lives for one pass of the
        // loop only, so the pointer must not be kept.
        int32_t arg = slot;
        Slice* plank = PLANK_MENU_APPEND(ps.M, SL_ITEM_ITEMLIST, templ, EXPANDTEXTITEMSLOT, &arg);
        if (!plank) {
            DEBUG("Failed to load item plank for slot " + std::to_string(slot));
            continue;
        }
        // Must be set before the update below, which finds the inventory slot through it.
        plank->Extra[0] = slot;
        UPDATE_ITEM_PLANK(plank, st);
    }
    // A collection may lack some of these buttons. The -1 marks them as having no inventory slot,
    // which UPDATE_ITEM_PLANK takes as usable.
    for (int32_t button : {SL_ITEM_EXITBUTTON, SL_ITEM_SORTBUTTON, SL_ITEM_TRASHBUTTON}) {
        Slice* sl = LookupSlice(button, ps.M, -1);
        if (!sl) continue;
        sl->Extra[0] = -1;
        UPDATE_ITEM_PLANK(sl, st);
    }
    DeleteSlice(templ);
    // Not meant for display, as ITEM_SCREEN copies its backdrop over the page before it shows it.
    // The draw comes before the cursor is chosen and the list is scrolled.
    DrawSlice(ps.M, VPAGE);
    if (!st.REFOCUS) {
        ps.CUR = TOP_LEFT_PLANK(ps);
    } else {
        RESTORE_PLANK_SELECTION(ps);
        st.REFOCUS = false;
    }
    // The planks got their looks while CUR was null, so the one now under the cursor needs a
    // second update.
    if (ps.CUR) UPDATE_ITEM_PLANK(ps.CUR, st);
    expand_screen_texts(st);
    UPDATE_PLANK_SCROLLING(ps);
}

// ---- Plank looks --------------------------------------------------------------------------------

void UPDATE_ITEM_PLANK(Slice* plank, ITEMSCREENSTATE& st) {
    if (!plank) {
        DEBUG("update_item_plank: null ptr");
        return;
    }
    const int32_t slot = plank->Extra[0];
    const bool on_cursor = plank == st.PS.CUR, picked = plank == st.SWAPCUR;
    bool usable = false, special = false;
    if (slot < 0) {
        usable = true;
    } else if (slot >= INVENTORY_SLOTS) {
        DEBUG("update_item_plank: out of bounds slot " + std::to_string(slot));
    } else if (INVENTORY[slot].USED != NO) {
        const std::vector<int32_t> rec = item_record_words(INVENTORY[slot].ID);
        special = rec[ITEM_CONSUMABILITY] == 2;
        usable = usable_here(rec);
    }
    // Stays PLANKNORMAL when none of the tests below match, which is a usable, ordinary plank away
    // from the cursor.
    int32_t state = PLANKNORMAL;
    if (on_cursor && usable && !special) state = PLANKSEL;
    if (!on_cursor && !usable && !special) state = PLANKDISABLE;
    if (on_cursor && !usable && !special) state = PLANKSELDISABLE;
    if (!on_cursor && special) state = PLANKSPECIAL;
    if (on_cursor && special) state = PLANKSELSPECIAL;
    // Comes last because being picked up overrides the cursor look. Undroppable is tested before
    // usable, so such an item shows the special look either way.
    if (picked) state = special ? PLANKITEMSWAPSPECIAL : usable ? PLANKITEMSWAP : PLANKITEMSWAPDISABLE;
    SET_PLANK_STATE(st.PS, plank, state);
}

void SET_ITEM_PLANK_STATE(Slice* sl, int32_t state) {
    // The state indexes the two tables below directly, so this check also guards the array access.
    // A new state needs an entry in both tables.
    if (!sl || state < PLANKNORMAL || state > PLANKMOUSEHOVER) return;
    // By state: the text colour and the rectangle's background (0 hidden);
    // UI colour codes. Hover changes neither.
    static constexpr int32_t TEXT_COLOUR[] = {-25, -29, -26, -31, -27, -33, -22, -23, -24, 0};
    static constexpr int32_t RECT_COLOUR[] = {0, -35, 0, -35, 0, -35, -37, -37, -37, 0};
    if (sl->SliceType == slText) {
        // A 0 entry leaves the text colour as it is.
        if (TEXT_COLOUR[state] != 0) ChangeTextSlice(sl, TEXT_SLICE_KEEP, TEXT_COLOUR[state]);
    } else if (sl->SliceType == slRectangle) {
        // Set first because an earlier state may have hidden the rectangle. Hover returns right
        // after this, so it shows the rectangle with the background it already has.
        sl->Visible = YES;
        if (state == PLANKMOUSEHOVER) return;
        if (RECT_COLOUR[state] == 0) sl->Visible = NO;
        else ChangeRectangleSlice(sl, -2, RECT_COLOUR[state]);
    }
}

bool IS_ITEM_PLANK(Slice* sl) {
    if (!sl) {
        DEBUG("is_item_plank: null slice ptr");
        return false;
    }
    switch (sl->Lookup) {
        case SL_PLANK_HOLDER:
        case SL_ITEM_EXITBUTTON:
        case SL_ITEM_SORTBUTTON:
        case SL_ITEM_TRASHBUTTON: return true;
        default: return false;
    }
}

bool ITEM_CAN_BE_DISCARDED(int32_t item_id) {
    return item_record_words(item_id)[ITEM_CONSUMABILITY] != 2;
}

// The bits add up: an item with both uses gives 3. Bit 2 is what ITEM_SCREEN_USABLE_ITEM_ACTION
// tests before it tries the item.
int32_t ITEM_CAN_BE_USED_BITS(int32_t item_id) {
    const std::vector<int32_t> rec = item_record_words(item_id);
    return (rec[ITEM_BATTLE_ATTACK] > 0 ? 1 : 0) | (usable_here(rec) ? 2 : 0);
}

// ---- Actions ------------------------------------------------------------------------------------

void ITEM_SCREEN_CANCEL_ACTION(ITEMSCREENSTATE& st) {
    MENUSOUND(GEN[genCancelSound]);
    if (st.SWAPCUR) put_down(st);
    else st.QUIT = true;
}

// The buttons act at once. On an item plank the first use picks it up, a second use on the same
// plank uses the item, and a use on another plank swaps the two slots.
void ITEM_SCREEN_USE_ACTION(ITEMSCREENSTATE& st) {
    Slice* cur = st.PS.CUR;
    if (!cur) {
        DEBUG("item_screen_use_action: no cursor ptr");
        return;
    }
    const int32_t slot = plank_slot(cur);
    const int32_t swapslot = st.SWAPCUR ? plank_slot(st.SWAPCUR) : -1;
    switch (cur->Lookup) {
        case SL_ITEM_EXITBUTTON: st.QUIT = true; return;
        case SL_ITEM_SORTBUTTON:
            if (st.SWAPCUR) {
                put_down(st);
                return;
            }
            INVENTORY_AUTOSORT();
            st.NEED_UPDATE = st.REFOCUS = true;
            return;
        case SL_ITEM_TRASHBUTTON:
            // The trash button needs a picked-up item; by itself it does nothing.
            if (!st.SWAPCUR) return;
            if (slot_in_inventory(swapslot) && INVENTORY[swapslot].USED != NO &&
                ITEM_CAN_BE_DISCARDED(INVENTORY[swapslot].ID)) {
                MENUSOUND(GEN[genAcceptSound]);
                INVENTORY[swapslot].USED = NO;
                INVENTORY[swapslot].ID = 0;
                INVENTORY[swapslot].NUM = 0;
                // Item tags are worked out after the slot is emptied, so they reflect the
                // inventory without the item.
                EVALITEMTAGS();
                TAG_UPDATES(true);
            }
            UPDATE_INVENTORY_CAPTION(swapslot);
            // Also reached for an undroppable item: it stays in its slot, and the rebuild drops
            // the pick-up without the accept sound.
            st.NEED_UPDATE = st.REFOCUS = true;
            return;
        default: break;
    }
    if (st.RE_USE) {
        // Cleared before the action, which sets it again if the item works once more. This is what
        // ends the chain of repeats.
        st.RE_USE = false;
        ITEM_SCREEN_USABLE_ITEM_ACTION(st);
        return;
    }
    if (!st.SWAPCUR) {
        st.SWAPCUR = cur;
        UPDATE_ITEM_PLANK(cur, st);
    } else if (st.SWAPCUR == cur) {
        ITEM_SCREEN_USABLE_ITEM_ACTION(st);
    } else {
        // Whole slots are swapped, caption included, so neither TEXT needs rebuilding. Holding
        // slot 2 with the cursor on 5 exchanges those two, even if one of them is empty.
        if (slot_in_inventory(slot) && slot_in_inventory(swapslot)) std::swap(INVENTORY[slot], INVENTORY[swapslot]);
        st.NEED_UPDATE = st.REFOCUS = true;
        put_down(st);
    }
}

void ITEM_SCREEN_USABLE_ITEM_ACTION(ITEMSCREENSTATE& st) {
    if (!st.PS.CUR) {
        DEBUG("item_screen_usable_item_action: no cursor ptr");
        return;
    }
    const int32_t slot = plank_slot(st.PS.CUR);
    // A repeat after the last item was consumed ends here. The planks were already rebuilt after
    // that use.
    if (!slot_in_inventory(slot) || INVENTORY[slot].USED == NO || INVENTORY[slot].NUM <= 0) return;
    if (ITEM_CAN_BE_USED_BITS(INVENTORY[slot].ID) & 2) {
        bool consumed = false;
        // The picker runs inside this call. The consumed flag is not read, since the next attempt
        // checks the slot itself.
        if (USE_ITEM_IN_SLOT(slot, st.TEXTBOX, consumed)) st.RE_USE = true;
    }
    // Done for battle-only items too: they are not used, but the plank is put down again.
    st.NEED_UPDATE = st.REFOCUS = true;
    put_down(st);
}

void ITEM_SCREEN_MOUSE_HANDLER(ITEMSCREENSTATE& st) {
    PLANKSTATE& ps = st.PS;
    const MOUSEINFO& mouse = READMOUSE();
    Slice* old_hover = ps.HOVER;
    if (PLANK_MENU_UPDATE_HOVER(ps)) {
        if (old_hover) UPDATE_ITEM_PLANK(old_hover, st);
        if (ps.HOVER) UPDATE_ITEM_PLANK(ps.HOVER, st);
    }
    if (st.SWAPCUR && (mouse.buttons & MOUSERIGHT)) put_down(st);
    const bool left_release = (mouse.release & MOUSELEFT) != 0;
    // Remembered before the click can move CUR, to tell a click on the selected plank from one
    // that only selects.
    Slice* old_cur = ps.CUR;
    if (ps.HOVER && (left_release || (mouse.clicks & MOUSERIGHT))) {
        ps.CUR = ps.HOVER;
        if (old_cur) UPDATE_ITEM_PLANK(old_cur, st);
        UPDATE_ITEM_PLANK(ps.CUR, st);
    }
    if (ps.CUR) {
        if (ps.CUR == old_cur) {
            // The plank was already selected, so this release acts on it. A first click on an
            // ordinary plank only moves the cursor.
            if (ps.HOVER == ps.CUR && left_release) {
                MENUSOUND(GEN[genCursorSound]);
                ITEM_SCREEN_USE_ACTION(st);
            }
        } else {
            MENUSOUND(GEN[genCursorSound]);
            UPDATE_PLANK_SCROLLING(ps);
            expand_screen_texts(st);
            // With an item held, one left release on another plank is enough to carry out the swap
            // or the discard.
            if (st.SWAPCUR && st.SWAPCUR != ps.CUR && left_release) ITEM_SCREEN_USE_ACTION(st);
            if (ps.CUR && (ps.CUR->Lookup == SL_ITEM_EXITBUTTON || ps.CUR->Lookup == SL_ITEM_SORTBUTTON) &&
                left_release)
                ITEM_SCREEN_USE_ACTION(st);
        }
    }
    PLANK_MENU_DRAG_SCROLL(ps, MOUSERIGHT, 10);
    PLANK_MENU_MOUSE_WHEEL(ps, WHEEL_PIXELS);
}

// ---- The automatic sort -------------------------------------------------------------------------

void INVENTORY_AUTOSORT() {
    // LAST_INV_SLOT() is inclusive. Slots above this limit are neither compacted nor sorted.
    const int32_t last = std::min(LAST_INV_SLOT(), INVENTORY_SLOTS - 1);
    ItemRecordsHeld held;
    bool moved = false;
    // Compact, keeping the order: filled slots slide down over the gaps.
    int32_t n = 0;
    // n is the next place to fill. With A, empty, B, C the pass swaps B into 1 and then C into 2,
    // giving A, B, C, empty and n = 3.
    for (int32_t i = 0; i <= last; i++) {
        if (INVENTORY[i].USED == NO) continue;
        if (i != n) {
            std::swap(INVENTORY[n], INVENTORY[i]);
            moved = true;
        }
        n++;
    }
    const int32_t mode = GEN[genAutosortMode];
    if (mode == 0 || mode == 1) {
        for (int32_t i = 0; i < n; i++) {
            const std::vector<int32_t> rec = item_record_words(INVENTORY[i].ID);
            int32_t key;
            if (mode == 1) {
                // More uses sort first: both give 3 - 3 = 0, outside only 1, battle only 2,
                // neither 3.
                key = 3 - ((rec[ITEM_BATTLE_ATTACK] > 0 ? 1 : 0) | (usable_here(rec) ? 2 : 0));
            } else {
                // The first matching kind wins, so an item with a battle attack sorts at the front
                // even if it can also be worn.
                if (rec[ITEM_BATTLE_ATTACK] != 0) key = 0;
                else if (rec[ITEM_OUTSIDE_USE] > 0) key = 10;
                else if (rec[ITEM_OUTSIDE_USE] < 0) key = 20;
                else if (rec[ITEM_TEACHES] != 0) key = 30;
                else if (rec[ITEM_EQUIP_SLOT] != 0) key = 40 + rec[ITEM_EQUIP_SLOT];
                else key = 50;
                // Orders items within a kind: undroppable, then used up, then the rest. A used-up
                // battle item gets 0 + 1 = 1, an ordinary weapon 40 + 1 + 2 = 43.
                key += rec[ITEM_CONSUMABILITY] == 2 ? 0 : rec[ITEM_CONSUMABILITY] == 1 ? 1 : 2;
            }
            INVENTORY[i].SORTORDER = key;
        }
    }
    // For other modes the inventory is only compacted.
    if (mode >= 0 && mode <= 3) {
        auto before = [mode](const INVENTSLOT& a, const INVENTSLOT& b) {
            switch (mode) {
                // Compares the captions held in the slots, so these must be up to date before the
                // sort.
                case 2: return STRING_COMPARE(&a.TEXT, &b.TEXT) < 0;
                case 3: return a.ID < b.ID;
                default: return a.SORTORDER < b.SORTORDER;
            }
        };
        // Stable: equal keys keep their order. The result equals the bubble
        // sort's; a stable sort also stays fast on a full 600-slot bag.
        std::vector<INVENTSLOT> sorted(std::make_move_iterator(INVENTORY.begin()),
                                       std::make_move_iterator(INVENTORY.begin() + n));
        std::vector<int32_t> order(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; i++) order[i] = i;
        // Positions are sorted instead of slots, so an entry that differs from its index shows
        // that something moved.
        std::stable_sort(order.begin(), order.end(),
                         [&](int32_t a, int32_t b) { return before(sorted[a], sorted[b]); });
        for (int32_t i = 0; i < n; i++) {
            if (order[i] != i) moved = true;
            // Every slot below n was moved from above and must be filled again here.
            INVENTORY[i] = std::move(sorted[order[i]]);
        }
    }
    MENUSOUND(GEN[moved ? genAcceptSound : genCancelSound]);
}
