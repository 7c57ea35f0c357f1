// The hero's target cursor: where it starts, how the direction keys and the
// mouse move it over the battlefield, spreading over all targets, and the
// confirmation that queues the attack and ends the hero's turn.
#include <cmath>
#include <cstdlib>

#include "backends/input.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/menustack.h"
#include "gamedata/attacks.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"

namespace {

constexpr int32_t CLICK_DRAG_LIMIT = 10;   // a release after less drag is a click
constexpr int32_t SPREAD_DRAG_DIST = 20;   // a longer left drag toggles the spread
// The draw is 0 or 1 and the loop using it runs once more than that, so the pointer moves one or
// two valid slots per tick.
constexpr int32_t ROULETTE_STEPS = 2;

bool pressed(int32_t key) {
    return KEYVAL(key) > 1;
}

bool mouse_battles() {
    return GET_GEN_BOOL("/mouse/mouse_battles");
}

bool valid(const TARGETTINGSTATE& targ, int32_t slot) {
    return slot >= 0 && slot < UNIT_COUNT && targ.MASK[slot] != NO;
}

int32_t first_valid(const TARGETTINGSTATE& targ) {
    for (int32_t i = 0; i < UNIT_COUNT; i++)
        if (targ.MASK[i] != NO) return i;
    return -1;
}

// The next valid slot after from, wrapping; the mask is not empty.
int32_t next_valid(const TARGETTINGSTATE& targ, int32_t from) {
    int32_t p = from;
    for (int32_t k = 0; k < UNIT_COUNT; k++) {
        p = p >= UNIT_COUNT - 1 ? 0 : p + 1;
        if (valid(targ, p)) return p;
    }
    return from;
}

// The slot under the mouse: the highest visible one whose rectangle holds it.
int32_t hovered_slot(const BattleSlots& bslot, XYPAIR mouse) {
    int32_t hover = -1;
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        const BATTLESPRITE& b = bslot[i];
        RECTTYPE r;
        r.X = b.X();
        // Z lifts the sprite off the ground, so its rectangle on screen moves up by that much.
        r.Y = b.Y() - b.Z();
        r.WIDE = b.W();
        r.HIGH = b.H();
        if (b.VIS != NO && RECT_COLLIDE_POINT(r, mouse)) hover = i;
    }
    return hover;
}

// Drops the chosen attack but leaves HERO_TURN alone, so the same hero can choose again. HERO_TURN
// must be a hero slot, which BATTLE_TARGETTING checks.
void cancel(BATTLESTATE& bat, BattleSlots& bslot) {
    MENUSOUND(GEN[genCancelSound]);
    BATTLESPRITE& h = bslot[bat.HERO_TURN];
    h.ATTACK = 0;
    h.CONSUME_LMP = -1;
    bat.TARG.MODE = TARGNONE;
    CLEARKEYS();
}

void confirm(BATTLESTATE& bat, BattleSlots& bslot) {
    if (AUTOTESTMODE) WRITE_CHECKPOINT();
    MENUSOUND(GEN[genAcceptSound]);
    BATTLE_CONFIRM_TARGET(bat, bslot);
}

// use_mouse reports what to do instead of doing it, so the caller can end the tick there; none
// lets the keys be read.
enum class MouseOutcome { none, cancel, confirm };

// Step 10 of a tick: the hover, the click that was the hero menu's, clicks,
// the spread drag and the right button.
MouseOutcome use_mouse(BATTLESTATE& bat, BattleSlots& bslot) {
    TARGETTINGSTATE& targ = bat.TARG;
    MOUSEINFO& mouse = READMOUSE();
    targ.HOVER = hovered_slot(bslot, mouse.pos());
    // OPT_SPREAD is 0 for no optional spread, 1 for an optional spread not opened with the arrows
    // and 2 for one that was.
    const bool one_target = targ.OPT_SPREAD == 0 || targ.OPT_SPREAD == 1;
    if (targ.MUST_HOVER_VALID_TARGET != NO) {
        // Cleared at once, because it concerns only the first tick after the menu click.
        targ.MUST_HOVER_VALID_TARGET = NO;
        if (!valid(targ, targ.HOVER)) return MouseOutcome::cancel;
        if (one_target) {
            targ.POINTER = targ.HOVER;
            targ.SELECTED.fill(NO);
        }
    }
    // A click on no unit cancels, a click on an invalid one only sounds, and a click on another
    // valid unit moves the pointer there. Confirming takes a click on a unit already pointed at or
    // selected.
    if ((mouse.release & MOUSELEFT) != 0 && mouse.drag_dist < CLICK_DRAG_LIMIT) {
        if (targ.HOVER < 0) return MouseOutcome::cancel;
        if (!valid(targ, targ.HOVER)) {
            MENUSOUND(GEN[genCancelSound]);
        } else if (targ.HOVER == targ.POINTER || targ.SELECTED[targ.HOVER] != NO) {
            return MouseOutcome::confirm;
        } else if (one_target) {
            MENUSOUND(GEN[genCursorSound]);
            targ.POINTER = targ.HOVER;
            targ.SELECTED.fill(NO);
        }
    }
    const bool left_drag = (mouse.dragging & MOUSELEFT) != 0;
    if (left_drag && mouse.drag_dist > SPREAD_DRAG_DIST && targ.OPT_SPREAD == 1 && targ.MOUSE_OPTIONAL_SPREAD == NO) {
        // Latches the toggle so that a long drag switches the spread once instead of on every
        // tick. It is released when the left drag ends.
        targ.MOUSE_OPTIONAL_SPREAD = YES;
        bool any = false;
        for (int32_t s : targ.SELECTED) any = any || s != NO;
        if (any)
            targ.SELECTED.fill(NO);
        else
            targ.SELECTED = targ.MASK;
    }
    if (!left_drag) targ.MOUSE_OPTIONAL_SPREAD = NO;
    if ((mouse.release & MOUSERIGHT) != 0 && mouse.drag_dist < CLICK_DRAG_LIMIT) return MouseOutcome::cancel;
    return MouseOutcome::none;
}

}  // namespace

// Resets the cursor for the hero's chosen attack, finds the valid units and picks the mode.
// TARGNONE means there is nobody to aim at, TARGAUTO leaves the choice to AUTOTARGET and
// TARGMANUAL opens the cursor.
void SETUP_TARGETTING(BATTLESTATE& bat, BattleSlots& bslot) {
    TARGETTINGSTATE& targ = bat.TARG;
    const int32_t h = bat.HERO_TURN;
    targ.OPT_SPREAD = 0;
    targ.INTERACTIVE = targ.ROULETTE = targ.FORCE_FIRST = NO;
    targ.POINTER = 0;
    targ.SELECTED.fill(NO);
    targ.HIT_DEAD = NO;
    // ATTACK holds the attack number plus one, so 0 can mean that none is chosen.
    LOADATTACKDATA(targ.ATK, bslot[h].ATTACK - 1);
    GET_VALID_TARGS(targ.MASK, h, targ.ATK, bslot);
    targ.HIT_DEAD = ATTACK_CAN_HIT_DEAD(h, targ.ATK, bslot[h].STORED_TARGS_CAN_BE_DEAD != NO) ? YES : NO;
    if (TARGETMASKCOUNT(targ.MASK) == 0) {
        targ.MODE = TARGNONE;
        return;
    }
    if (targ.ATK.AUTOMATIC_TARG != NO) {
        targ.MODE = TARGAUTO;
        return;
    }
    switch (targ.ATK.TARG_SET) {
        case 0: targ.INTERACTIVE = YES; break;
        // Everybody is selected from the start and the cursor is not interactive, so the player
        // can only confirm or cancel.
        case 1: targ.SELECTED = targ.MASK; break;
        case 2:
            targ.INTERACTIVE = YES;
            targ.OPT_SPREAD = 1;
            break;
        case 3: targ.ROULETTE = YES; break;
        case 4: targ.FORCE_FIRST = YES; break;
        default: break;
    }
    targ.POINTER = FIND_PREFERRED_TARGET(targ.MASK, h, targ.ATK, bslot);
    targ.MODE = targ.POINTER == -1 ? TARGNONE : TARGMANUAL;
}

// One tick of targeting for the acting hero. Setup and the automatic case are finished within the
// tick that meets them, and the mouse is read before the cancel and use keys, so at most one of
// them decides.
void BATTLE_TARGETTING(BATTLESTATE& bat, BattleSlots& bslot) {
    TARGETTINGSTATE& targ = bat.TARG;
    const int32_t h = bat.HERO_TURN;
    if (h < 0 || h > 3) return;
    if (targ.MODE == TARGSETUP) SETUP_TARGETTING(bat, bslot);
    if (targ.MODE == TARGAUTO) {
        // Counts the turn before the new attack enters the queue; the other way round, the new
        // attack would lose one of its own turn delays.
        if (bat.TURN.MODE == turnACTIVE) UPDATE_TURN_DELAYS_IN_ATTACK_QUEUE(h);
        AUTOTARGET(h, bslot[h].ATTACK - 1, bslot, true, -2, false);
        HERO_ATTACK_TARGETTING_DONE(bat, bslot);
        return;
    }
    // Silently: the hero is simply back in its menus.
    if (!ATKALLOWED(targ.ATK, h, 0, 0, bslot)) {
        bslot[h].ATTACK = 0;
        bslot[h].CONSUME_LMP = -1;
        targ.MODE = TARGNONE;
        CLEARKEYS();
        return;
    }
    // Also covers setup that found nobody. The roulette and the forced first target below need at
    // least one valid unit.
    if (TARGETMASKCOUNT(targ.MASK) == 0) return;
    if (targ.ROULETTE != NO) {
        const int32_t n = RANDINT(ROULETTE_STEPS);
        for (int32_t k = 0; k <= n; k++) targ.POINTER = next_valid(targ, targ.POINTER);
    }
    if (targ.FORCE_FIRST != NO) targ.POINTER = first_valid(targ);
    const bool steered = targ.ROULETTE == NO && targ.FORCE_FIRST == NO;
    if (targ.OPT_SPREAD == 2 && (pressed(ctlLeft) || pressed(ctlRight)) && steered) {
        MENUSOUND(GEN[genCursorSound]);
        targ.SELECTED.fill(NO);
        targ.OPT_SPREAD = 1;
        // OPT_SPREAD is now 1, which opens the arrow block below; the same key press must not move
        // the pointer as well.
        CLEARKEYS();
    }
    if (targ.INTERACTIVE != NO && targ.OPT_SPREAD < 2 && steered) {
        struct Arrow {
            int32_t key, d, axis;
            bool allow_spread;
        };
        static constexpr Arrow arrows[] = {
            {ctlUp, -1, 1, false}, {ctlDown, 1, 1, false}, {ctlLeft, -1, 0, true}, {ctlRight, 1, 0, true}};
        for (const Arrow& a : arrows) {
            if (!pressed(a.key)) continue;
            MENUSOUND(GEN[genCursorSound]);
            BATTLE_TARGET_ARROWS(a.d, a.axis, bslot, targ, a.allow_spread);
        }
    }
    targ.HOVER = -1;
    if (mouse_battles() && targ.MODE == TARGMANUAL) {
        const MouseOutcome outcome = use_mouse(bat, bslot);
        if (outcome == MouseOutcome::cancel) return cancel(bat, bslot);
        if (outcome == MouseOutcome::confirm) return confirm(bat, bslot);
    }
    if (pressed(ctlCancel)) return cancel(bat, bslot);
    if (pressed(ctlUse)) confirm(bat, bslot);
}

// Tries four things in turn: a unit at the very same position, the nearest within 45 degrees of
// the direction, the one least off the direction, and finally the spread. If none applies, the
// pointer stays.
void BATTLE_TARGET_ARROWS(int32_t d, int32_t axis, BattleSlots& bslot, TARGETTINGSTATE& targ, bool allow_spread) {
    const int32_t ptr = targ.POINTER;
    if (ptr < 0 || ptr >= UNIT_COUNT) return;
    const BATTLESPRITE& here = bslot[ptr];
    // Units at the same position have a forward distance of 0 and could never be reached by
    // direction, so they are stepped through in slot order.
    for (int32_t i = ptr + d, steps = 0; steps < UNIT_COUNT - 1 && i >= 0 && i < UNIT_COUNT; i += d, steps++) {
        if (valid(targ, i) && bslot[i].X() == here.X() && bslot[i].Y() == here.Y()) {
            targ.POINTER = i;
            return;
        }
    }
    UnitList inrange{}, fore{}, side{};
    BATTLE_TARGET_ARROWS_SECTOR_MASK(inrange, d, axis, bslot, targ, fore, side);
    int32_t newptr = ptr;
    int32_t best = 99999;
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        if (inrange[i] == NO || fore[i] >= best) continue;
        best = fore[i];
        newptr = i;
    }
    // Nobody lies in the sector, so any unit at all ahead will do. One 20 ahead and 30 aside
    // (about 56 degrees) beats one 10 ahead and 30 aside (about 72 degrees).
    if (newptr == ptr) {
        double best_angle = 999.0;
        for (int32_t i = 0; i < UNIT_COUNT; i++) {
            if (!valid(targ, i) || fore[i] <= 0) continue;
            const double angle = std::fabs(std::atan2(static_cast<double>(side[i]), static_cast<double>(fore[i])));
            if (angle >= best_angle) continue;
            best_angle = angle;
            newptr = i;
        }
    }
    // Pressing left or right with nobody left on that side selects every valid unit.
    if (newptr == ptr && allow_spread && targ.OPT_SPREAD == 1) {
        targ.SELECTED = targ.MASK;
        targ.OPT_SPREAD = 2;
    }
    targ.POINTER = newptr;
}

// Measures each valid unit from the pointer, along the direction and across it; invalid ones stay
// at 0. Going left (d -1, axis 0) from X 100, a unit at X 60 and 20 lower has 40 ahead and -20
// aside, which is in range.
void BATTLE_TARGET_ARROWS_SECTOR_MASK(UnitList& inrange, int32_t d, int32_t axis, const BattleSlots& bslot,
                                      const TARGETTINGSTATE& targ, UnitList& foredistance, UnitList& sidedistance) {
    inrange.fill(NO);
    foredistance.fill(0);
    sidedistance.fill(0);
    if (targ.POINTER < 0 || targ.POINTER >= UNIT_COUNT) return;
    const BATTLESPRITE& here = bslot[targ.POINTER];
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        if (!valid(targ, i)) continue;
        const int32_t dx = d * (bslot[i].X() - here.X()), dy = d * (bslot[i].Y() - here.Y());
        foredistance[i] = axis == 1 ? dy : dx;
        sidedistance[i] = axis == 1 ? dx : dy;
        if (foredistance[i] >= 1 && foredistance[i] >= std::abs(sidedistance[i])) inrange[i] = YES;
    }
}

// Turns the selection flags into a packed target list, queues the attack and ends the hero's turn.
void BATTLE_CONFIRM_TARGET(BATTLESTATE& bat, BattleSlots& bslot) {
    const int32_t h = bat.HERO_TURN;
    TARGETTINGSTATE& targ = bat.TARG;
    if (bat.TURN.MODE == turnACTIVE) UPDATE_TURN_DELAYS_IN_ATTACK_QUEUE(h);
    // With a single target the selection is still empty and the pointer is the only choice; in a
    // spread it is normally selected already.
    if (targ.POINTER >= 0 && targ.POINTER < UNIT_COUNT) targ.SELECTED[targ.POINTER] = YES;
    UnitList t;
    t.fill(-1);
    int32_t n = 0;
    for (int32_t i = 0; i < UNIT_COUNT; i++)
        if (targ.SELECTED[i] != NO) t[n++] = i;
    // Must run before HERO_ATTACK_TARGETTING_DONE, which zeroes ATTACK. The -2 keeps the attack's
    // own blocking setting.
    QUEUE_ATTACK(bslot[h].ATTACK - 1, h, t, -2, false);
    HERO_ATTACK_TARGETTING_DONE(bat, bslot);
}

// Closes the turn after the attack has been queued: the hero's meter starts again from 0 and no
// hero is acting. A HERO_TURN outside 0 to 3 changes no hero but still closes the cursor.
void HERO_ATTACK_TARGETTING_DONE(BATTLESTATE& bat, BattleSlots& bslot) {
    const int32_t h = bat.HERO_TURN;
    if (h >= 0 && h <= 3) {
        BATTLESPRITE& b = bslot[h];
        if (bat.TURN.MODE == turnACTIVE) b.ACTIVE_TURN_NUM++;
        b.ATTACK = 0;
        b.READY_METER = 0;
        b.READY = NO;
    }
    bat.HERO_TURN = -1;
    bat.TARG.MODE = TARGNONE;
    bat.TARG.HIT_DEAD = NO;
}
