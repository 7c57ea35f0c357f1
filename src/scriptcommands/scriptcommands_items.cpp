// The item, money, random-battle and cure commands.
#include "scriptcommands/scriptcommands_items.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/array.h"
#include "foundation/common.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/game_udts.h"
#include "game/herotext.h"
#include "game/itemuse.h"
#include "game/menustuf.h"
#include "game/textbox.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/items.h"
#include "gamedata/scripterr.h"
#include "script/oldzvinterpreter.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"

namespace {

// Callers add or subtract in 64 bits and pass the sum here, so a total past the range stops at its
// end instead of wrapping: 2147483600 plus 100 gives 2147483647.
int32_t to_gold(int64_t sum) {
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void refresh_items() {
    EVALITEMTAGS();
    TAG_UPDATES(true);
}

void cmd_getitem(int32_t) {
    // A count below 1 is ignored, so a negative number cannot turn giving into taking, or the
    // reverse in cmd_deleteitem.
    if (!VALID_ITEM(RETVALS[0]) || RETVALS[1] < 1) return;
    GETITEM(RETVALS[0], RETVALS[1]);
    refresh_items();
}

void cmd_deleteitem(int32_t) {
    if (!VALID_ITEM(RETVALS[0]) || RETVALS[1] < 1) return;
    DELITEM(RETVALS[0], RETVALS[1]);
    refresh_items();
}

void cmd_getmoney(int32_t) {
    GOLD = to_gold(int64_t{GOLD} + RETVALS[0]);
}

void cmd_losemoney(int32_t) {
    // Takes what there is and stops at 0: losing 50 out of 30 leaves 0. cmd_paymoney refuses in
    // that case instead.
    GOLD = std::max(to_gold(int64_t{GOLD} - RETVALS[0]), 0);
}

void cmd_paymoney(int32_t) {
    const int64_t left = int64_t{GOLD} - RETVALS[0];
    // Payment is all or nothing. Without enough money the balance stays and SCRIPTRET is not set;
    // paying 30 out of 100 leaves 70 and returns 1, and paying the exact balance is allowed.
    if (left < 0) return;
    GOLD = to_gold(left);
    SCRIPTRET = 1;
}

void cmd_partymoney(int32_t) {
    SCRIPTRET = GOLD;
}

void cmd_setmoney(int32_t) {
    if (RETVALS[0] >= 0) GOLD = RETVALS[0];
}

void cmd_suspendrandomenemies(int32_t) {
    SETBIT(GEN, genSuspendBits, suspendRandomEnemies, YES);
}

void cmd_resumerandomenemies(int32_t) {
    SETBIT(GEN, genSuspendBits, suspendRandomEnemies, NO);
    // The countdown starts afresh, so the next battle does not depend on what was left of it when
    // battles were suspended.
    GAM.RANDOM_BATTLE_COUNTDOWN = RANGE(100, 60);
}

void cmd_setdeathscript(int32_t) {
    GEN[genGameoverScript] = std::max(RETVALS[0], 0);
}

void cmd_outsidebattlecure(int32_t) {
    // Attack IDs count from 0 here and are passed on unchanged, unlike in
    // cmd_useattackoutsidebattle, where they count from 1.
    if (!BOUND_ARG(RETVALS[0], 0, GEN[genLastAttack], "attack ID", nullptr, 4)) return;
    int32_t target = RETVALS[1];
    if (!VALID_HERO_PARTY(target) || !VALID_HERO_PARTY(RETVALS[2], -1)) return;
    SCRIPTRET = to_flag(OUTSIDE_BATTLE_CURE(RETVALS[0], target, RETVALS[2], false));
}

void cmd_iteminslot(int32_t) {
    if (!VALID_ITEM_SLOT(RETVALS[0])) return;
    const INVENTSLOT& s = INVENTORY[RETVALS[0]];
    // USED decides whether the slot holds anything, not the ID: an emptied slot has ID 0, which
    // cannot be told from item 0, so -1 stands for empty.
    SCRIPTRET = s.USED != NO ? s.ID : -1;
}

void cmd_itemcountinslot(int32_t) {
    if (!VALID_ITEM_SLOT(RETVALS[0])) return;
    const INVENTSLOT& s = INVENTORY[RETVALS[0]];
    SCRIPTRET = s.USED != NO ? s.NUM : 0;
}

void empty_slot(INVENTSLOT& s) {
    s.USED = NO;
    s.ID = 0;
    s.NUM = 0;
}

void refresh_slot(int32_t slot) {
    UPDATE_INVENTORY_CAPTION(slot);
    refresh_items();
}

void cmd_setiteminslot(int32_t) {
    const int32_t slot = RETVALS[0];
    const int32_t item = RETVALS[1];
    if (!VALID_ITEM_SLOT(slot)) return;
    INVENTSLOT& s = INVENTORY[slot];
    // -1 empties the slot. Any other number that VALID_ITEM refuses leaves the slot as it was, and
    // only the refresh at the end runs.
    if (item == -1) {
        empty_slot(s);
    } else if (VALID_ITEM(item)) {
        s.ID = item;
        // A slot in use keeps its count, so one holding 5 of an item then holds 5 of the new one;
        // an empty slot starts with 1. The test has to come before USED is set, or an empty slot
        // could no longer be recognised.
        if (s.NUM < 1 || s.USED == NO) s.NUM = 1;
        s.USED = YES;
        const int32_t stack = GET_ITEM_STACK_SIZE(item);
        // What exceeds the new item's stack size is not lost: with 12 in the slot and a stack of
        // 10, the slot keeps 10 and the other 2 are given through GETITEM.
        if (s.NUM > stack) {
            // A damaged game's stack size may lie anywhere below the count.
            const int32_t excess = clamp_to_int32(int64_t{s.NUM} - stack);
            s.NUM = stack;
            GETITEM(item, excess);
        }
    }
    refresh_slot(slot);
}

void cmd_setitemcountinslot(int32_t) {
    const int32_t slot = RETVALS[0];
    const int32_t count = RETVALS[1];
    if (!VALID_ITEM_SLOT(slot)) return;
    INVENTSLOT& s = INVENTORY[slot];
    // A count of 0 empties the slot and is accepted for one that is already empty. Any other count
    // needs an item in the slot and must lie between 1 and that item's stack size.
    if (count == 0) {
        empty_slot(s);
    } else if (s.USED != NO) {
        if (BOUND_ARG(count, 1, GET_ITEM_STACK_SIZE(s.ID), "item count", nullptr, 4)) s.NUM = count;
    } else {
        SCRIPTERR("set item count in slot: can't set count for empty slot " + std::to_string(slot), 4);
    }
    refresh_slot(slot);
}

// A text box the item asked for opens at once when the game wants script
// boxes at once; else the main loop opens it after the script step.
void show_requested_box() {
    if (IMMEDIATE_SHOWTEXTBOX() && GAM.WANT.BOX >= 1) {
        LOADSAY(GAM.WANT.BOX);
        // Cleared once the box is loaded, so that the main loop does not open the same box again.
        GAM.WANT.BOX = 0;
    }
}

void cmd_useitem(int32_t) {
    if (!VALID_ITEM(RETVALS[0])) return;
    // Timing is stopped while the item is used. The stop and start calls are a pair, so no return
    // may be placed between them.
    stop_fibre_timing();
    const bool used = USE_ITEM_BY_ID(RETVALS[0], GAM.WANT.BOX, "");
    start_fibre_timing();
    SCRIPTRET = used ? 1 : 0;
    // Comes last, since using the item is what may put a box number into GAM.WANT.BOX.
    show_requested_box();
}

void cmd_useiteminslot(int32_t) {
    if (!VALID_ITEM_SLOT(RETVALS[0])) return;
    bool consumed = false;
    stop_fibre_timing();
    const bool used = USE_ITEM_IN_SLOT(RETVALS[0], GAM.WANT.BOX, consumed);
    start_fibre_timing();
    SCRIPTRET = used ? 1 : 0;
    // Using the item may have changed the slot, so the item tags are evaluated again before any
    // box opens.
    EVALITEMTAGS();
    show_requested_box();
}

void cmd_getitemstacksize(int32_t) {
    if (VALID_ITEM(RETVALS[0])) SCRIPTRET = GET_ITEM_STACK_SIZE(RETVALS[0]);
}

// Suspending random battles answers to both 62 and 168, and resuming them to both 63 and 169.
constexpr ScriptCommandEntry ITEMS_COMMANDS[] = {
    {17, cmd_getitem},           {18, cmd_deleteitem},           {20, cmd_getmoney},
    {21, cmd_losemoney},         {22, cmd_paymoney},             {62, cmd_suspendrandomenemies},
    {63, cmd_resumerandomenemies}, {74, cmd_setdeathscript},     {168, cmd_suspendrandomenemies},
    {169, cmd_resumerandomenemies}, {249, cmd_partymoney},       {250, cmd_setmoney},
    {304, cmd_outsidebattlecure}, {440, cmd_iteminslot},         {441, cmd_setiteminslot},
    {442, cmd_itemcountinslot},  {443, cmd_setitemcountinslot},  {490, cmd_useitem},
    {491, cmd_useiteminslot},    {547, cmd_getitemstacksize},
};

}  // namespace

void register_items_commands() {
    REGISTER_SCRIPT_COMMANDS("items", ITEMS_COMMANDS);
}
