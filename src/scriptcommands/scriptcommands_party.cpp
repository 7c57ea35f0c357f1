// The party and hero slot commands.
#include "scriptcommands/scriptcommands_party.h"

#include <cstdint>
#include <string>

#include "foundation/common.h"
#include "foundation/errors.h"
#include "game/game_udts.h"
#include "game/menustuf.h"
#include "game/menustuf_screens.h"
#include "gamedata/gamestrings.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"

namespace {

// Carries out the party commands on the slots of GAM.HERO, where an ID of -1 marks an empty slot.
// Slots below FIRST_RESERVE_SLOT are the active party and the rest the reserve, so moving a hero
// in or out means a DOSWAP with an empty slot of the other group. Commands that look a hero up by
// id get the slot from FINDHERO and do nothing further when it is -1. Deleting a hero or swapping
// one out is followed by refill_active_party, so that somebody stays active.
constexpr int32_t LAST_PARTY_SLOT = PARTY_SLOTS - 1;
constexpr int32_t FIRST_RESERVE_SLOT = 4;
// The party commands that search for a hero report a miss at this level.
constexpr int32_t NOT_IN_PARTY_LEVEL = 2;
// The picker's caption when the script names no string.
constexpr int32_t WHICH_HERO_TEXT = 135;
constexpr int32_t WHICH_HERO_MAXLEN = 20;

void refill_active_party() {
    // Steps in only when no active hero is left; otherwise the reserve could hold heroes while
    // nobody leads.
    if (ACTIVE_PARTY_SIZE() == 0) FORCEPARTY();
}

void cmd_leader(int32_t) {
    SCRIPTRET = HEROBYRANK(0);
}

void cmd_rankincaterpillar(int32_t) {
    SCRIPTRET = RANKINCATERPILLAR(RETVALS[0]);
}

void cmd_addhero(int32_t) {
    if (!BOUND_ARG(RETVALS[0], 0, GEN[genLastHero], "hero ID", nullptr, 4)) return;
    const int32_t slot = FIRST_FREE_SLOT_IN_PARTY();
    // With no free slot the hero is not added, and the script receives the negative slot number as
    // its answer.
    if (slot >= 0) ADDHERO(RETVALS[0], slot, -1);
    SCRIPTRET = slot;
}

void cmd_deletehero(int32_t) {
    // The last remaining hero cannot be deleted; the command then ends without a report.
    if (RETVALS[0] < 0 || PARTY_SIZE() < 2) return;
    const int32_t slot = FINDHERO(RETVALS[0], 1, NOT_IN_PARTY_LEVEL);
    if (slot == -1) return;
    GAM.HERO[slot].ID = -1;
    // Has to follow the emptying of the slot, because it counts the heroes still active.
    refill_active_party();
    PARTY_CHANGE_UPDATES();
}

void cmd_swapouthero(int32_t) {
    const int32_t slot = FINDHERO(RETVALS[0], 1, NOT_IN_PARTY_LEVEL);
    if (slot == -1) return;
    // Searches from the end, so the hero goes to the highest empty reserve slot. With the reserve
    // full nothing is swapped.
    for (int32_t t = LAST_PARTY_SLOT; t >= FIRST_RESERVE_SLOT; t--) {
        if (GAM.HERO[t].ID != -1) continue;
        DOSWAP(slot, t);
        refill_active_party();
        return;
    }
}

void cmd_swapinhero(int32_t) {
    const int32_t slot = FINDHERO(RETVALS[0], -1, NOT_IN_PARTY_LEVEL);
    if (slot == -1) return;
    // Takes the lowest empty active slot; with all four filled the hero stays in reserve and
    // nothing is reported.
    for (int32_t t = 0; t < FIRST_RESERVE_SLOT; t++) {
        if (GAM.HERO[t].ID != -1) continue;
        DOSWAP(slot, t);
        return;
    }
}

void cmd_roominactiveparty(int32_t) {
    SCRIPTRET = ACTIVE_PARTY_SLOTS() - ACTIVE_PARTY_SIZE();
}

void set_locked(int32_t locked) {
    const int32_t slot = FINDHERO(RETVALS[0], 1, NOT_IN_PARTY_LEVEL);
    if (slot != -1) GAM.HERO[slot].LOCKED = locked;
}

void cmd_lockhero(int32_t) {
    set_locked(YES);
}

void cmd_unlockhero(int32_t) {
    set_locked(NO);
}

void cmd_inventory(int32_t) {
    SCRIPTRET = COUNTITEM(RETVALS[0]);
}

void cmd_swapbyposition(int32_t) {
    // Positions out of range are clamped, not refused: -5 acts as slot 0 and 99 as slot 40.
    DOSWAP(BOUND(RETVALS[0], 0, LAST_PARTY_SLOT), BOUND(RETVALS[1], 0, LAST_PARTY_SLOT));
}

void cmd_findhero(int32_t) {
    SCRIPTRET = FINDHERO(RETVALS[0], 1, 0);
}

void cmd_herobyslot(int32_t) {
    // The range test guards the array read. An empty slot also answers -1, since that is its
    // stored ID.
    SCRIPTRET = VALID_HERO_PARTY(RETVALS[0]) ? GAM.HERO[RETVALS[0]].ID : -1;
}

void cmd_herobyrank(int32_t) {
    SCRIPTRET = HEROBYRANK(RETVALS[0]);
}

void cmd_pickhero(int32_t) {
    const int32_t string_id = GET_OPTIONAL_ARG(0, -1);
    std::string caption;
    // Leaving the argument out and passing -1 both select the standard caption.
    if (string_id == -1) {
        caption = READGLOBALSTRING(WHICH_HERO_TEXT, "Which Hero?", WHICH_HERO_MAXLEN);
    } else if (VALID_PLOTSTR(string_id, 5)) {
        caption = PLOTSTR[string_id].S;
    } else {
        SCRIPTRET = -1;
        return;
    }
    // The picker waits for the player, so the script's timing is stopped around it; the stop must
    // be paired with the start below.
    stop_fibre_timing();
    SCRIPTRET = ONWHO(caption, GET_OPTIONAL_ARG(1, 0) != 0);
    start_fibre_timing();
}

void cmd_renameherobyslot(int32_t) {
    const int32_t slot = RETVALS[0];
    if (!VALID_HERO_PARTY(slot) || GAM.HERO[slot].ID == -1) return;
    stop_fibre_timing();
    SCRIPTRET = RENAMEHERO(slot, true) ? 1 : 0;
    start_fibre_timing();
}

constexpr ScriptCommandEntry PARTY_COMMANDS[] = {
    {19, cmd_leader},          {31, cmd_rankincaterpillar}, {66, cmd_addhero},      {67, cmd_deletehero},
    {68, cmd_swapouthero},     {69, cmd_swapinhero},        {70, cmd_roominactiveparty}, {71, cmd_lockhero},
    {72, cmd_unlockhero},        {82, cmd_inventory},         {89, cmd_swapbyposition}, {90, cmd_findhero},
    {133, cmd_herobyslot},     {134, cmd_herobyrank},       {145, cmd_pickhero},    {146, cmd_renameherobyslot},
};

}  // namespace

void register_party_commands() {
    REGISTER_SCRIPT_COMMANDS("party", PARTY_COMMANDS);
}
