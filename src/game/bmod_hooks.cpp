// The calls through battle_hooks, with their defaults.
#include "game/bmod.h"

// Gives the battle steps below one fixed entry each, which forwards to the matching callable in
// this shared table when one is set. A hook replaces the default, it does not run besides it.
// Steps without a default simply do nothing, and the table is tested on each call, so a hook set
// or cleared during a battle counts from the next call.
BattleHooks battle_hooks;

void TURN_MODE_STATE_MACHINE(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    if (battle_hooks.turn_mode_state_machine) battle_hooks.turn_mode_state_machine(bat, bslot, formdata);
}

void HEROMENU(BATTLESTATE& bat, BattleSlots& bslot, HeroDefs& st) {
    if (battle_hooks.heromenu) battle_hooks.heromenu(bat, bslot, st);
}

void SPELLMENU(BATTLESTATE& bat, HeroDefs& st, BattleSlots& bslot) {
    if (battle_hooks.spellmenu) battle_hooks.spellmenu(bat, st, bslot);
}

void ITEMMENU(BATTLESTATE& bat, BattleSlots& bslot) {
    if (battle_hooks.itemmenu) battle_hooks.itemmenu(bat, bslot);
}

void CHECK_BATTLE_DEBUG_KEYS(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    if (battle_hooks.check_battle_debug_keys) battle_hooks.check_battle_debug_keys(bat, bslot, formdata);
}

void SHOW_ENEMY_METERS(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata, int32_t page) {
    if (battle_hooks.show_enemy_meters) battle_hooks.show_enemy_meters(bat, bslot, formdata, page);
}

void SHOW_FIRST_BATTLE_TIMER(int32_t page) {
    if (battle_hooks.show_first_battle_timer) battle_hooks.show_first_battle_timer(page);
}

void SHOW_VICTORY(BATTLESTATE& bat, BattleSlots& bslot, int32_t page) {
    if (battle_hooks.show_victory) battle_hooks.show_victory(bat, bslot, page);
}

// With no hook iuse keeps the bits it came with; nothing is cleared here.
void CHECKITEMUSABILITY(std::array<int32_t, IUSE_WORDS>& iuse, BattleSlots& bslot, int32_t who) {
    if (battle_hooks.checkitemusability) battle_hooks.checkitemusability(iuse, bslot, who);
}

void BATTLE_TARGETTING(BATTLESTATE& bat, BattleSlots& bslot) {
    if (battle_hooks.battle_targetting) {
        battle_hooks.battle_targetting(bat, bslot);
        return;
    }
    // Targeting cannot stay pending without a hook: a mode such as TARGSETUP falls back to
    // TARGNONE on the first call.
    bat.TARG.MODE = TARGNONE;
}

void POPULATE_BATTLE_MENU_MENUDEF(int32_t slot, MENUDEF& menu, const HERODEF& st) {
    if (battle_hooks.populate_battle_menu_menudef) {
        battle_hooks.populate_battle_menu_menudef(slot, menu, st);
        return;
    }
    // Emptied even without a hook, so no items of an earlier filling remain.
    CLEARMENUDATA(menu);
}

void UPDATE_BATTLE_MENU(BATTLESTATE& bat, BattleSlots& bslot) {
    if (battle_hooks.update_battle_menu) {
        battle_hooks.update_battle_menu(bat, bslot);
        return;
    }
    // HERO_TURN is negative while no hero is choosing, and heroes fill slots 0 to 3.
    if (bat.HERO_TURN < 0 || bat.HERO_TURN > 3) return;
    BATTLESPRITE& hero = bslot[bat.HERO_TURN];
    INIT_MENU_STATE(hero.MENUST, hero.BATMENU);
}

void TRIGGER_VICTORY(BATTLESTATE& bat, BattleSlots& bslot) {
    if (battle_hooks.trigger_victory) {
        battle_hooks.trigger_victory(bat, bslot);
        return;
    }
    bat.VIC.STATE = VICEXITDELAY;
}
