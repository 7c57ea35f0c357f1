// The hero picker: which hero of the active party an action is for.
#include <string>

#include "backends/input.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/menustuf.h"
#include "game/menustuf_screens.h"
#include "game/menustuf_screens_internal.h"
#include "game/moresubs.h"
#include "game/walkabouts.h"
#include "game/yetmore2.h"
#include "gamedata/boxes.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/platform.h"
#include "graphics/text.h"

using namespace menuscreens;

namespace {

// State of one run of the picker. ONWHO fills it by position, so the order of the members matters,
// and caption is a reference that must outlive the picker. who is an active-party slot until a
// cancel makes it -1.
struct HeroPicker {
    int32_t who = 0;
    int32_t tog = 0;
    int32_t walktoggle = 0;
    int32_t page = -1;
    const std::string& caption;

    enum class Outcome { stay, accept, cancel };

    // The hover slot: the 30 x 30 square at (95 + 30 i, 95), or -1.
    static int32_t slot_at(XYPAIR p) {
        // in_rect leaves out the right edge, so neighbouring squares never overlap: x = 130 lies
        // in 125 to 154 and gives slot 1.
        for (int32_t i = 0; i < 4; i++)
            if (in_rect(p, 95 + 30 * i, 95, 30, 30)) return i;
        return -1;
    }

    Outcome mouse() {
        const MOUSEINFO& m = READMOUSE();
        const XYPAIR p = compat_mouse();
        const int32_t hover = slot_at(p);
        const int32_t before = who;
        Outcome out = Outcome::stay;
        if (m.release & MOUSERIGHT) out = Outcome::cancel;
        // The press already moves the choice, so a release over the same hero finds hover == who
        // below and accepts.
        if ((m.buttons & MOUSELEFT) && hover >= 0 && GAM.HERO[hover].ID >= 0) who = hover;
        if (m.release & MOUSELEFT) {
            if (hover < 0) {
                // This is the box draw() centres on (160, 100). A release inside it but off the
                // squares does nothing; one outside cancels.
                if (!in_rect(p, 90, 74, 140, 52)) out = Outcome::cancel;
            } else if (GAM.HERO[hover].ID < 0) {
                cancel_sound();
            } else if (hover == who) {
                return Outcome::accept;
            } else {
                who = hover;
            }
        }
        if (who != before) cursor_sound();
        return out;
    }

    void draw() {
        CENTERBOX(160, 100, 140, 52, 1, page);
        // n counts filled slots only, while i gives the screen place. With heroes in slots 0 and
        // 2, the second is walkabout 1 but is drawn at x = 160.
        int32_t n = 0;
        for (int32_t i = 0; i < 4; i++) {
            if (GAM.HERO[i].ID < 0) continue;
            Slice* walkabout = hero_walkabout(n++);
            if (!walkabout) continue;
            // walktoggle runs 0 to 3, so the chosen hero shows frames 0, 0, 1, 1 and the others
            // stay on frame 0.
            SET_WALKABOUT_FRAME(walkabout, 2, i == who ? walktoggle / 2 : 0);
            if (Slice* sprite = LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, walkabout, -1))
                DrawSliceAt(sprite, 100 + 30 * i, 100, 20, 20, page, true);
        }
        EDGEPRINT(std::string(1, '\x19'), 106 + 30 * who, 90, UILOOK[UI_SELECTED + tog], page);
        WRAPPRINT(caption, POS_CENTRE, 80, UILOOK[UI_TEXT], page, VPAGES[page]->w, true, 1);
    }
};

}  // namespace

int32_t ONWHO(const std::string& caption, bool skip_if_alone) {
    HeroPicker p{RANK_TO_PARTY_SLOT(0), 0, 0, -1, caption};
    // Answers before any page is taken, so there is nothing to free on this path.
    if (skip_if_alone && ACTIVE_PARTY_SIZE() < 2) {
        SETKEYS();
        return p.who;
    }
    accept_sound();
    COPYPAGE(VPAGE, DPAGE);
    p.page = COMPATPAGE();
    SHOW_VIRTUAL_GAMEPAD();
    SETKEYS();
    for (;;) {
        SETWAIT(SPEEDCONTROL);
        SETKEYS();
        p.tog ^= 1;
        PLAYTIMER();
        p.walktoggle = (p.walktoggle + 1) % 4;
        // Only noted here: the use key or a mouse accept on the same tick leaves the loop first
        // and wins over the cancel.
        bool quit = KEYVAL(ctlCancel) > 1;
        if (KEYVAL(ctlLeft) > 1) {
            p.who = LOOP_ACTIVE_PARTY_SLOT(p.who, -1);
            cursor_sound();
        }
        if (KEYVAL(ctlRight) > 1) {
            p.who = LOOP_ACTIVE_PARTY_SLOT(p.who, 1);
            cursor_sound();
        }
        if (KEYVAL(ctlUse) > 1) break;
        if (mouse_menus()) {
            const HeroPicker::Outcome out = p.mouse();
            if (out == HeroPicker::Outcome::accept) break;
            if (out == HeroPicker::Outcome::cancel) quit = true;
        }
        if (quit) {
            // The loop ends before draw() could use -1 as a slot.
            p.who = -1;
            cancel_sound();
            break;
        }
        p.draw();
        SETVISPAGE(VPAGE);
        DOWAIT();
    }
    FREEPAGE(p.page);
    SETKEYS();
    return p.who;
}
