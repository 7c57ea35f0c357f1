// The spell and equipment commands.
#include "scriptcommands/scriptcommands_spellsequip.h"

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/array.h"
#include "foundation/common.h"
#include "game/bmodsubs.h"
#include "game/game_udts.h"
#include "game/itemuse.h"
#include "game/menustuf_equip.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/scripterr.h"
#include "script/oldzvinterpreter.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"

namespace {

// The bodies find a hero by party slot in GAM.HERO and read or change its spell grid, learn mask
// or equipment, answering through SCRIPTRET. Some clamp the slot, so a number outside the party
// acts on the first or last slot; the others ask VALID_HERO_PARTY and stop when it refuses.
// Forgetting and writing spells edit SPELLS directly, whereas teaching goes through TRYLEARN and
// equipment changes through UNEQUIP and DOEQUIP.
constexpr int32_t LAST_PARTY_SLOT = PARTY_SLOTS - 1;
constexpr int32_t SPELL_LISTS = 4, SPELL_SLOTS = 24;
// 4 * 24 = 96 bits, one for each spell slot, numbered list by list: bit 30 is list 1, slot 6.
constexpr int32_t LEARNMASK_BITS = SPELL_LISTS * SPELL_SLOTS;
// The item record's word of the equipment slot (1..5) an item goes in.
constexpr int32_t ITEM_EQUIP_SLOT_WORD = 49;
// The item lump's record, as binsize gives it.
constexpr int32_t ITEM_LUMP = 12;

int32_t clamped_slot(int32_t slot) {
    return BOUND(slot, 0, LAST_PARTY_SLOT);
}

bool valid_spell_place(int32_t list, int32_t slot) {
    return list >= 0 && list < SPELL_LISTS && slot >= 0 && slot < SPELL_SLOTS;
}

// The equipment slot 0..4 of a script's 1..5, clamped.
int32_t equip_place(int32_t script_slot) {
    // A number out of range lands on the nearer end: 0 gives place 0, the weapon, and 9 gives
    // place 4.
    return BOUND(script_slot, 1, 5) - 1;
}

void cmd_teachspell(int32_t) {
    SCRIPTRET = TRYLEARN(clamped_slot(RETVALS[0]), RETVALS[1]) ? YES : NO;
}

void cmd_forgetspell(int32_t) {
    HEROSTATE& h = GAM.HERO[clamped_slot(RETVALS[0])];
    for (auto& list : h.SPELLS) {
        for (int32_t& spell : list) {
            // The search goes on after a match, so a spell standing in more than one slot is
            // removed from each.
            if (spell != RETVALS[1]) continue;
            spell = 0;
            SCRIPTRET = 1;
        }
    }
}

void cmd_readspell(int32_t) {
    if (!VALID_HERO_PARTY(RETVALS[0])) return;
    if (valid_spell_place(RETVALS[1], RETVALS[2])) SCRIPTRET = GAM.HERO[RETVALS[0]].SPELLS[RETVALS[1]][RETVALS[2]];
}

void cmd_writespell(int32_t) {
    if (!VALID_HERO_PARTY(RETVALS[0])) return;
    // The value is stored as given: the script itself adds the 1 to the attack id, and 0 empties
    // the slot. LEARNMASK is not touched.
    if (valid_spell_place(RETVALS[1], RETVALS[2]) && RETVALS[3] >= 0)
        GAM.HERO[RETVALS[0]].SPELLS[RETVALS[1]][RETVALS[2]] = RETVALS[3];
}

void cmd_knowsspell(int32_t) {
    // Empty slots hold 0, so without this test asking for 0 would answer 1 for a hero with a free
    // slot.
    if (RETVALS[1] < 1) return;
    for (const auto& list : GAM.HERO[clamped_slot(RETVALS[0])].SPELLS)
        for (int32_t spell : list)
            if (spell == RETVALS[1]) SCRIPTRET = 1;
}

void cmd_canlearnspell(int32_t) {
    const int32_t slot = clamped_slot(RETVALS[0]);
    const int32_t spell = RETVALS[1];
    if (spell < 1) return;
    const HEROSTATE& h = GAM.HERO[slot];
    // An ID of -1 marks an empty party slot, which has no hero definition to load.
    if (h.ID == -1) {
        SCRIPTERR("can learn spell: fail on empty party slot " + std::to_string(slot), 4);
        return;
    }
    HERODEF def;
    LOADHERODATA(def, h.ID);
    for (int32_t list = 0; list < SPELL_LISTS; list++) {
        for (int32_t o = 0; o < SPELL_SLOTS; o++) {
            const SPELLLIST& offer = def.SPELL_LISTS[list][o];
            // The hero's own slot must be empty and the definition must offer the spell at that
            // same place. LEARNED is compared for equality, not as a minimum: an offer with
            // LEARNED 5 matches a third argument of 5 but not 6.
            if (h.SPELLS[list][o] == 0 && offer.ATTACK == spell && offer.LEARNED == RETVALS[2]) SCRIPTRET = 1;
        }
    }
}

// spellslearnt answers attack ids, spellslearntvalue the stored values.
void cmd_spellslearnt(int32_t cmdid) {
    if (!VALID_HERO_PARTY(RETVALS[0])) return;
    const HEROSTATE& h = GAM.HERO[RETVALS[0]];
    const int32_t wanted = RETVALS[1];
    int32_t found = 0;
    for (int32_t bit = 0; bit < LEARNMASK_BITS; bit++) {
        if (READBIT(h.LEARNMASK, 0, bit) == 0) continue;
        // The wanted number counts set bits from 0: with bits 3, 30 and 40 set, 1 stops at bit 30
        // and reads SPELLS[1][6].
        if (found == wanted) {
            const int32_t value = h.SPELLS[bit / SPELL_SLOTS][bit % SPELL_SLOTS];
            // Two commands share this body: for a stored 13, command 186 answers 12 and command
            // 469 answers 13.
            SCRIPTRET = cmdid == 186 ? value - 1 : value;
            return;
        }
        found++;
    }
    // No count ever equals -1, so the loop has then run to the end and found holds the total.
    // Another number that matches no set bit leaves SCRIPTRET alone.
    if (wanted == -1) SCRIPTRET = found;
}

void cmd_learnspellsforlevel(int32_t) {
    if (VALID_HERO_PARTY(RETVALS[0])) LEARN_SPELLS_FOR_CURRENT_LEVEL(RETVALS[0], RETVALS[1] != 0);
}

void cmd_unequip(int32_t) {
    if (VALID_HERO_PARTY(RETVALS[0])) UNEQUIP(RETVALS[0], equip_place(RETVALS[1]), true);
}

void cmd_forceequip(int32_t) {
    if (!VALID_HERO_PARTY(RETVALS[0]) || !VALID_ITEM(RETVALS[2])) return;
    // Scripts give hero, slot, item, but DOEQUIP takes item, hero, place.
    DOEQUIP(RETVALS[2], RETVALS[0], equip_place(RETVALS[1]));
}

void cmd_getdefaultweapon(int32_t) {
    if (VALID_HERO_PARTY(RETVALS[0])) SCRIPTRET = GAM.HERO[RETVALS[0]].DEF_WEP - 1;
}

void cmd_setdefaultweapon(int32_t) {
    const int32_t slot = RETVALS[0];
    const int32_t item = RETVALS[1];
    if (!VALID_HERO_PARTY(slot) || !VALID_ITEM(item)) return;
    HEROSTATE& h = GAM.HERO[slot];
    // Read before DEF_WEP changes, as the choice below needs the old default. With old default 4
    // and new default 7, a hero wielding 4 is given 7, while one wielding 9 is equipped with 9
    // again.
    const int32_t old_default = h.DEF_WEP - 1;
    const int32_t wielded = h.EQUIP[0].ID;
    h.DEF_WEP = item + 1;
    // Equipping again with the new default in place sends an old default
    // weapon to the inventory as an ordinary item.
    DOEQUIP(wielded == old_default ? item : wielded, slot, 0);
}

void cmd_equipwhere(int32_t) {
    const int32_t slot = RETVALS[0];
    const int32_t item = RETVALS[1];
    if (!VALID_ITEM(item) || !VALID_HERO_PARTY(slot)) return;
    // At least 50 words long whatever size DIMBINSIZE gives, so that reading word 49 stays inside
    // the vector.
    std::vector<int32_t> record(static_cast<size_t>(std::max(DIMBINSIZE(ITEM_LUMP) + 1, ITEM_EQUIP_SLOT_WORD + 1)));
    LOADITEMDATA(record, item);
    const int32_t hero_id = GAM.HERO[slot].ID;
    if (hero_id >= 0 && ITEM_READ_EQUIPBIT(record, hero_id)) SCRIPTRET = record[ITEM_EQUIP_SLOT_WORD];
}

void cmd_checkequipment(int32_t) {
    if (VALID_HERO_PARTY(RETVALS[0])) SCRIPTRET = GAM.HERO[RETVALS[0]].EQUIP[equip_place(RETVALS[1])].ID;
}

constexpr ScriptCommandEntry SPELLSEQUIP_COMMANDS[] = {
    {23, cmd_unequip},          {24, cmd_forceequip},        {55, cmd_getdefaultweapon},
    {56, cmd_setdefaultweapon}, {60, cmd_equipwhere},        {91, cmd_checkequipment},
    {127, cmd_teachspell},      {128, cmd_forgetspell},      {129, cmd_readspell},
    {130, cmd_writespell},      {131, cmd_knowsspell},       {132, cmd_canlearnspell},
    {186, cmd_spellslearnt},    {445, cmd_learnspellsforlevel}, {469, cmd_spellslearnt},
};

}  // namespace

void register_spellsequip_commands() {
    REGISTER_SCRIPT_COMMANDS("spellsequip", SPELLSEQUIP_COMMANDS);
}
