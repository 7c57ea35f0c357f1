// The status screen: one hero's portrait, sprites, level, money and stats,
// drawn through slice collection 3 with a stat plank (collection 4) a stat.
#include <string>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/herotext.h"
#include "game/menustuf.h"
#include "game/menustuf_screens.h"
#include "game/menustuf_screens_internal.h"
#include "game/moresubs.h"
#include "game/yetmore2.h"
#include "gamedata/heroes.h"
#include "gamedata/levels.h"
#include "graphics/allmodex.h"
#include "graphics/platform.h"
#include "graphics/spritetype.h"
#include "slices/scrollslices.h"
#include "slices/sourceslices.h"
#include "ui/modalseams.h"
#include "ui/plankmenu.h"

using namespace menuscreens;

namespace {

// Stat numbers whose addresses the stat expander is given.
constexpr int32_t kStats[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

}  // namespace

// Fills the loaded slice tree for the hero in SLOT and can be run again at any time. For an empty
// slot it stops after clearing the planks and expanding the texts, so sprites and hidden parts
// stay as they were.
void STATUS_SCREEN_REFRESH(STATUSSCREENSTATE& st) {
    // The planks are appended below, so without this each refresh would add a second set.
    PLANK_MENU_CLEAR(st.SL, SL_STATUS_STATLIST);
    EXPAND_SLICE_TEXT_INSERT_CODES(st.SL, EXPANDTEXTHEROSLOT, &st.SLOT);
    if (!slot_holds_hero(st.SLOT)) return;
    const HEROSTATE& hero = GAM.HERO[st.SLOT];
    HERODEF def;
    LOADHERODATA(def, hero.ID);
    HIDE_SLICES_BY_LOOKUP_CODE(st.SL, SL_STATUS_HIDE_IF_NO_HP, SHOULD_HIDE_HERO_STAT(def, 0));
    // MP is hidden for either reason: the hero has none, or the stat itself is marked hidden.
    HIDE_SLICES_BY_LOOKUP_CODE(st.SL, SL_STATUS_HIDE_IF_NO_MP,
                               !HERO_HAS_MP(st.SLOT) || SHOULD_HIDE_HERO_STAT(def, 1));
    HIDE_SLICES_BY_LOOKUP_CODE(st.SL, SL_STATUS_HIDE_IF_NO_LMP, !HERO_USES_LMP(st.SLOT));
    HIDE_SLICES_BY_LOOKUP_CODE(st.SL, SL_STATUS_HIDE_IF_MAX_LEV, hero.LEV >= CURRENT_MAX_LEVEL());
    HIDE_SLICES_BY_LOOKUP_CODE(st.SL, SL_STATUS_HIDE_IF_NO_PORTRAIT, hero.PORTRAIT_PIC < 0);
    SET_SPRITES_BY_LOOKUP_CODE(st.SL, SL_STATUS_PORTRAIT, SPRTYPEPORTRAIT, hero.PORTRAIT_PIC,
                               hero.PORTRAIT_PAL);
    SET_SPRITES_BY_LOOKUP_CODE(st.SL, SL_STATUS_WALKABOUT, SPRTYPEWALKABOUT, hero.PIC, hero.PAL);
    SET_SPRITES_BY_LOOKUP_CODE(st.SL, SL_STATUS_BATTLESPRITE, SPRTYPEHERO, hero.BATTLE_PIC,
                               hero.BATTLE_PAL);
    // The stat plank is read from its collection once and every plank is
    // copied from that: a large plank is not read and built ten times.
    Slice* templ = NewSliceOfType(slContainer, nullptr, 0);
    if (!templ) {
        DEBUG("plank_menu_append: plank collection not found 4");
        return;
    }
    LOAD_SLICE_COLLECTION(templ, 4, 0);
    // Starts at 2 because stats 0 and 1, HP and MP, are handled by the lookup codes above; at most
    // ten planks result.
    for (int32_t stat = 2; stat < 12; stat++) {
        if (SHOULD_HIDE_HERO_STAT(def, stat)) continue;
        // Passes addresses, not values. kStats lasts for the whole program, so its pointers can't
        // dangle, but it is constant: the cast is valid only while nothing writes through the
        // pointer.
        PLANK_MENU_APPEND(st.SL, SL_STATUS_STATLIST, templ, EXPANDTEXTHEROSLOTSTAT, &st.SLOT,
                          const_cast<int32_t*>(&kStats[stat]));
    }
    DeleteSlice(templ);
}

// Shows one hero until cancelled. Input only changes SLOT or marks NEED_UPDATE, and one refresh
// near the end of the tick then covers all the changes.
void STATUS_SCREEN(int32_t slot) {
    STATUSSCREENSTATE st;
    st.SLOT = slot;
    st.SL = NewSliceOfType(slSpecial, nullptr, 0);
    st.SL->Fill = YES;
    RefreshSliceScreenPos(st.SL);
    const int32_t holdpage = DUPLICATEPAGE(VPAGE);
    LOAD_SLICE_COLLECTION(st.SL, 3, 0);
    // Needs the collection loaded first, as it finds its slices by lookup code in that tree.
    STATUS_SCREEN_REFRESH(st);
    SHOW_VIRTUAL_GAMEPAD();
    accept_sound();
    SETKEYS();
    for (;;) {
        SETWAIT(SPEEDCONTROL);
        SETKEYS();
        PLAYTIMER();
        if (KEYVAL(ctlCancel) > 1) break;
        bool next_page = KEYVAL(ctlUse) > 1;
        if (mouse_menus()) {
            const MOUSEINFO& m = READMOUSE();
            // A left click acts like the use key and a right click like cancel.
            if (m.release & MOUSELEFT) next_page = true;
            if (m.release & MOUSERIGHT) break;
        }
        if (next_page) {
            Slice* pages = LookupSlice(SL_STATUS_PAGE_SELECT, st.SL, -1);
            // Without a page selector the use key offers the rename directly.
            bool try_rename = pages == nullptr;
            if (pages) {
                SelectSliceNext(pages, true);
                cursor_sound();
                // Read after moving on, so the rename is offered when the pages come round to the
                // first one. With three pages the index goes 1, 2, 0, and the third press offers
                // it.
                try_rename = pages->SliceType == slSelect && pages->SelectData() &&
                             pages->SelectData()->Index == 0;
            }
            if (try_rename && slot_holds_hero(st.SLOT) &&
                GAM.HERO[st.SLOT].RENAME_ON_STATUS != NO) {
                RENAMEHERO(st.SLOT, true);
                // The new name must get into the expanded texts, which only a refresh rebuilds.
                STATUS_SCREEN_REFRESH(st);
                // The player escaped from the prompt: the screen closes too.
                if (KEYVAL(ctlCancel) > 1) break;
            }
        }
        // Tests the slot the screen was opened with. A hero outside the active party can be
        // viewed, but left and right then do nothing.
        if (IS_ACTIVE_PARTY_SLOT(slot) != NO) {
            for (const auto& [key, direction] : {std::pair{ctlLeft, -1}, std::pair{ctlRight, 1}}) {
                if (KEYVAL(key) <= 1) continue;
                st.SLOT = LOOP_ACTIVE_PARTY_SLOT(st.SLOT, direction);
                cursor_sound();
                st.NEED_UPDATE = YES;
            }
        }
        if (KEYVAL(scF8) > 1) {
            open_slice_editor(st.SL, 0, "", false, false);
            // The editor works on the live tree, so the hero's data is filled in again afterwards.
            st.NEED_UPDATE = YES;
        }
        if (UpdateScreenSlice(true)) st.NEED_UPDATE = YES;
        // Cleared before the refresh and done ahead of drawing, so this tick already shows the new
        // hero.
        if (st.NEED_UPDATE != NO) {
            st.NEED_UPDATE = NO;
            STATUS_SCREEN_REFRESH(st);
        }
        // Restores the screen as it was on entry, so nothing of the last frame shows through where
        // the slices don't cover it.
        COPYPAGE(holdpage, VPAGE);
        DrawSlice(st.SL, VPAGE);
        SETVISPAGE(VPAGE);
        DOWAIT();
    }
    cancel_sound();
    FREEPAGE(holdpage);
    DeleteSlice(st.SL);
    SETKEYS();
}
