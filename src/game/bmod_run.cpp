// Running away: holding the menu control (or the right mouse button, held
// still) turns the heroes and rolls each tick for an escape.
#include <algorithm>

#include "backends/input.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/game_udts.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"

namespace {

constexpr int32_t MOUSE_STILL_PIXELS = 10;
// The count has to exceed this, so a held button starts the run on its eleventh tick.
constexpr int32_t MOUSE_HOLD_TICKS = 10;
constexpr int32_t CHECK_UNESCAPABLE_AT = 4;
constexpr int32_t ALERT_TICKS = 10;
constexpr int32_t RUN_OFF_TICKS = 10;
constexpr int32_t ESCAPE_BASE_CHANCE = 400;
constexpr int32_t RUN_OFF_SPEED = 6;

void stop_turning(BattleSlots& bslot) {
    for (int32_t i = 0; i < 4; i++) {
        bslot[i].D = 0;
        bslot[i].WALK = 0;
    }
}

}  // namespace

// Returns true once the run-off is over. A won draw sets AWAY to 1 and is animated in the same
// call, so the tenth animated call raises AWAY to 11 and ends it.
bool BATTLE_RUN_AWAY(BATTLESTATE& bat, BattleSlots& bslot) {
    if (GET_GEN_BOOL("/mouse/mouse_battles")) {
        const MOUSEINFO& mouse = READMOUSE();
        // Releasing the button or dragging it 10 pixels or more restarts the count.
        if ((mouse.buttons & MOUSERIGHT) && mouse.drag_dist < MOUSE_STILL_PIXELS)
            bat.MOUSE_RUNNING++;
        else
            bat.MOUSE_RUNNING = 0;
    }
    if (bat.TURN.MODE == turnACTIVE && bat.MENU_MODE == BATMENUHERO) BATTLE_CRAPPY_RUN_HANDLER(bat, bslot);
    if (bat.AWAY <= 0) return false;
    BATTLE_ANIMATE_RUNNING_AWAY(bslot);
    bat.AWAY++;
    return bat.AWAY > RUN_OFF_TICKS;
}

// FLEE counts the ticks of the attempt: 1 to 3 are a grace period, 4 checks for enemies that
// forbid escape, and from 5 on the heroes turn and each tick draws for the escape.
void BATTLE_CRAPPY_RUN_HANDLER(BATTLESTATE& bat, BattleSlots& bslot) {
    const bool running = KEYVAL(ctlMenu) > 1 || bat.MOUSE_RUNNING > MOUSE_HOLD_TICKS;
    if (running && PREFBIT(prefNoRunning) == NO) bat.FLEE++;
    if (bat.FLEE >= 1 && bat.FLEE <= 3 && !running) {
        bat.FLEE = 0;
        stop_turning(bslot);
    }
    if (bat.FLEE == CHECK_UNESCAPABLE_AT && CHECKNORUNBIT(bslot)) {
        // Starting again from 0 repeats the check and the alert every four ticks while the control
        // is held.
        bat.FLEE = 0;
        bat.ALERT = bat.CANNOT_RUN_CAPTION;
        bat.ALERT_TICKS = ALERT_TICKS;
    }
    if (bat.FLEE <= CHECK_UNESCAPABLE_AT) return;
    for (int32_t i = 0; i < 4; i++) {
        BATTLESPRITE& hero = bslot[i];
        if (hero.STAT.CUR.HP != 0) hero.D = 1;
        hero.WALK = 1;
        hero.ATTACK = 0;
        hero.READY = NO;
        // Fleeing costs twice the hero's speed per tick: at speed 30 a meter of 100 falls to 40,
        // then to 0.
        const int64_t drained = static_cast<int64_t>(hero.READY_METER) - 2LL * hero.STAT.CUR.SPD;
        hero.READY_METER = static_cast<int32_t>(std::clamp<int64_t>(drained, 0, INT32_MAX));
    }
    if (!running) {
        // With FLEE at 0 the draw below cannot succeed, so letting go never escapes.
        bat.FLEE = 0;
        stop_turning(bslot);
    }
    // Enemy speed makes escape harder and holding on makes it easier. With enemy speeds adding up
    // to 100 the draw is out of 500, so FLEE 5 wins 5 times in 500 and FLEE 10 twice as often.
    int64_t chance = ESCAPE_BASE_CHANCE;
    for (int32_t i = 4; i < UNIT_COUNT; i++) chance += bslot[i].STAT.CUR.SPD;
    // Enemy speeds driven far below zero would leave no chance to draw from.
    chance = std::clamp<int64_t>(chance, 1, INT32_MAX);
    if (RANDINT(static_cast<int32_t>(chance)) < bat.FLEE) {
        bat.AWAY = 1;
        bat.FLEE = 2;
        for (int32_t i = 0; i < 4; i++) {
            bslot[i].READY_METER = 0;
            bslot[i].READY = NO;
        }
    }
}

// Only living, visible enemies can forbid the escape, so defeating them lifts the ban.
bool CHECKNORUNBIT(const BattleSlots& bslot) {
    for (int32_t i = 4; i < UNIT_COUNT; i++) {
        const BATTLESPRITE& b = bslot[i];
        if (b.STAT.CUR.HP >= 1 && b.VIS != NO && b.UNESCAPABLE != NO) return true;
    }
    return false;
}

void BATTLE_ANIMATE_RUNNING_AWAY(BattleSlots& bslot) {
    for (int32_t i = 0; i < 4; i++) {
        BATTLESPRITE& hero = bslot[i];
        if (GAM.HERO[i].ID < 0 || hero.STAT.CUR.HP < 1 || hero.VIS == NO) continue;
        hero.XMOV = RUN_OFF_TICKS;
        hero.XSPEED = RUN_OFF_SPEED;
        hero.WALK = 1;
        hero.D = 1;
    }
}
