// The party, the inventory and their automatic tags.
#include "game/menustuf.h"

#include <string>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "foundation/vector.h"
#include "game/bmodsubs.h"
#include "game/game_udts.h"
#include "game/herotext.h"
#include "game/menustack.h"
#include "game/menustuf_screens.h"
#include "game/moresubs.h"
#include "game/walkabouts.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/levels.h"
#include "gamedata/loading.h"
#include "gamedata/textboxes.h"

namespace {

// Bit numbers for heroc_bit, counted across the whole BITS array.
constexpr int32_t HEROBIT_RENAME_WHEN_ADDED = 24;
constexpr int32_t HEROBIT_RENAME_ON_STATUS = 25;
constexpr int32_t ITEM_WORD_WEP_PIC = 52;
constexpr int32_t ITEM_WORD_WEP_PAL = 53;

// The slot is not range checked, so callers must pass 0 to PARTY_SLOTS - 1. A negative ID marks an
// empty slot.
bool occupied(int32_t slot) {
    return GAM.HERO[slot].ID >= 0;
}

bool heroc_bit(const HERODEF& def, int32_t bit) {
    // Sixteen bits are used per word: bit 24 is word 1, shift 8, and bit 25 is word 1, shift 9.
    return (def.BITS[bit / 16] >> (bit % 16) & 1) != 0;
}

void caption(int32_t slot) {
    UPDATE_INVENTORY_CAPTION(slot);
}

bool is_stack_of(const INVENTSLOT& s, int32_t item) {
    // USED has to be tested as well as the ID, because CONSUMEITEM empties a slot without clearing
    // its ID.
    return s.USED != NO && s.ID == item;
}

// The default stack size is a general-data word a script may set to any
// number, so the room and what is left to place are counted in 64 bits.
int64_t room_in(const INVENTSLOT& s, int32_t stacksize) {
    // Negative when a stack already holds more than the limit, so callers skip anything below 1.
    return int64_t{stacksize} - s.NUM;
}

}  // namespace

// ---- Slots and ranks -----------------------------------------------------------------------

int32_t ACTIVE_PARTY_SLOTS() {
    // Several loops below, and IS_ACTIVE_PARTY_SLOT, write the same limit out as 4 or 3, so all of
    // them have to change together.
    return 4;
}
int32_t IS_ACTIVE_PARTY_SLOT(int32_t slot) {
    return slot >= 0 && slot <= 3 ? YES : NO;
}
int32_t PARTY_SIZE() {
    int32_t n = 0;
    for (int32_t s = 0; s < PARTY_SLOTS; s++) n += occupied(s);
    return n;
}
int32_t ACTIVE_PARTY_SIZE() {
    int32_t n = 0;
    for (int32_t s = 0; s < 4; s++) n += occupied(s);
    return n;
}
int32_t FREE_SLOTS_IN_PARTY() {
    return PARTY_SLOTS - PARTY_SIZE();
}
int32_t CATERPILLAR_SIZE() {
    // Without the caterpillar preference the answer is 1 whatever the party holds.
    return PREFBIT(prefCaterpillar) != NO ? ACTIVE_PARTY_SIZE() : 1;
}
int32_t FIRST_FREE_SLOT_IN_ACTIVE_PARTY() {
    for (int32_t s = 0; s < 4; s++) {
        if (!occupied(s)) return s;
    }
    return -1;
}
int32_t FIRST_FREE_SLOT_IN_RESERVE_PARTY() {
    if (FREE_SLOTS_IN_PARTY() < 1) return -1;
    for (int32_t s = 4; s < PARTY_SLOTS; s++) {
        if (!occupied(s)) return s;
    }
    return -1;
}
int32_t FIRST_FREE_SLOT_IN_PARTY() {
    if (FREE_SLOTS_IN_PARTY() < 1) return -1;
    // Active slots are filled before reserve ones.
    const int32_t active = FIRST_FREE_SLOT_IN_ACTIVE_PARTY();
    return active >= 0 ? active : FIRST_FREE_SLOT_IN_RESERVE_PARTY();
}

// An id of -1 matches any hero. Direction -1 searches from the last slot down, any other value
// from slot 0 up. An errlvl below 1 makes a miss silent.
int32_t FINDHERO(int32_t id, int32_t direction, int32_t errlvl) {
    const int32_t first = direction == -1 ? PARTY_SLOTS - 1 : 0;
    const int32_t step = direction == -1 ? -1 : 1;
    for (int32_t s = first; s >= 0 && s < PARTY_SLOTS; s += step) {
        if (occupied(s) && (id == -1 || GAM.HERO[s].ID == id)) return s;
    }
    if (errlvl >= 1) REPORTERR("Couldn't find hero with ID " + std::to_string(id) + " in the party", errlvl);
    return -1;
}

int32_t LOOP_ACTIVE_PARTY_SLOT(int32_t slot, int32_t direction) {
    // The empty party test is needed because the loop below ends only at an occupied slot. With
    // heroes in slots 0 and 2, going forward from 2 passes the empty 3 and wraps to 0; a lone hero
    // comes back to its own slot.
    if ((direction != 1 && direction != -1) || ACTIVE_PARTY_SIZE() == 0) return slot;
    do {
        LOOPVAR(slot, 0, 3, direction);
    } while (!occupied(slot));
    return slot;
}

// Rank counts only occupied active slots: with heroes in 0, 2 and 3, rank 1 is slot 2. The count
// is at least 0 whenever it is compared, so a negative rank finds nothing.
int32_t RANK_TO_PARTY_SLOT(int32_t rank) {
    int32_t count = -1;
    for (int32_t s = 0; s < 4; s++) {
        if (occupied(s)) count++;
        if (occupied(s) && count == rank) return s;
    }
    return -1;
}
int32_t HEROBYRANK(int32_t rank) {
    const int32_t slot = RANK_TO_PARTY_SLOT(rank);
    return slot >= 0 ? GAM.HERO[slot].ID : -1;
}
int32_t RANKINCATERPILLAR(int32_t heroid) {
    int32_t result = -1, count = 0;
    for (int32_t s = 0; s < 4; s++) {
        if (!occupied(s)) continue;
        // The loop goes on after a match, so if the same hero is present twice the later rank is
        // returned.
        if (GAM.HERO[s].ID == heroid) result = count;
        count++;
    }
    return result;
}
int32_t AVERAGELEV() {
    // The sum is 64-bit so that four very large levels cannot overflow it.
    int64_t total = 0;
    const int32_t n = ACTIVE_PARTY_SIZE();
    if (n == 0) return 0;
    for (int32_t s = 0; s < 4; s++) {
        if (occupied(s)) total += GAM.HERO[s].LEV;
    }
    return round_to_int32_saturating(static_cast<double>(total) / n);
}

// ---- Party changes -------------------------------------------------------------------------

void ADDHERO(int32_t who, int32_t slot, int32_t forcelevel) {
    if (slot < 0 || slot >= PARTY_SLOTS) return;
    HERODEF def;
    LOADHERODATA(def, who);
    int32_t level = forcelevel >= 0 ? forcelevel : def.DEF_LEVEL;
    // A negative forcelevel takes the hero's default level, and a negative default takes the party
    // average. This happens before the ID is written, so the newcomer does not count itself in
    // that average.
    if (level < 0) level = AVERAGELEV();
    HEROSTATE& h = GAM.HERO[slot];
    h.ID = who;
    // An ID of -1 is an empty equipment slot; only slot 0 then gets the default weapon.
    for (EQUIPSLOT& e : h.EQUIP) e.ID = -1;
    h.EQUIP[0].ID = def.DEF_WEAPON;
    for (int32_t s = 0; s < STAT_COUNT; s++) h.STAT.BASE.STA(s) = ATLEVEL(level, def.LEV0.STA(s), def.LEVMAX.STA(s));
    // Needs the base stats and the equipment already set. Current stats are copied from the
    // maximums afterwards, so the hero joins fully healed.
    RECOMPUTE_HERO_MAX_STATS(slot);
    for (int32_t s = 0; s < STAT_COUNT; s++) h.STAT.CUR.STA(s) = h.STAT.MAX.STA(s);
    std::vector<int32_t> item(static_cast<size_t>(DIMBINSIZE(12) + 1), 0);
    LOADITEMDATA(item, def.DEF_WEAPON);
    h.WEP_PIC = item[ITEM_WORD_WEP_PIC];
    h.WEP_PAL = item[ITEM_WORD_WEP_PAL];
    for (int32_t j = 0; j < 4; j++) {
        for (int32_t o = 0; o < 24; o++) {
            const SPELLLIST& sp = def.SPELL_LISTS[j][o];
            // LEARNED is one more than the level needed: 6 means known from level 5, and 1 means
            // known from level 0. A spell not yet earned leaves 0 in its place.
            h.SPELLS[j][o] = (sp.ATTACK >= 1 && sp.LEARNED >= 1 && level >= sp.LEARNED - 1) ? sp.ATTACK : 0;
        }
    }
    // The element count is a general-data word, so it is bounded to keep the copy inside the
    // arrays.
    const int32_t elements = BOUND(GEN[genNumElements], 0, MAX_ELEMENTS);
    for (int32_t k = 0; k < elements; k++) h.ELEMENTALS[k] = def.ELEMENTALS[k];
    h.EXP_MULT = def.EXP_MULT;
    h.LEV = level;
    h.LEV_GAIN = 0;
    h.EXP_CUR = 0;
    // The party's average level may be any a save brought.
    h.EXP_NEXT = EXPTOLEVEL(clamp_to_int32(int64_t{level} + 1), h.EXP_MULT);
    RESET_LEVELMP(slot);
    for (int32_t& w : h.LEARNMASK) w = 0;
    h.LOCKED = NO;
    h.BATTLE_PIC = def.SPRITE;
    h.BATTLE_PAL = def.SPRITE_PAL;
    h.PIC = def.WALK_SPRITE;
    h.PAL = def.WALK_SPRITE_PAL;
    h.DEF_WEP = def.DEF_WEAPON + 1;
    h.HAND_POS[0] = def.HAND_POS[0];
    h.HAND_POS[1] = def.HAND_POS[1];
    h.HAND_POS_OVERRIDDEN = NO;
    h.PORTRAIT_PIC = def.PORTRAIT;
    h.PORTRAIT_PAL = def.PORTRAIT_PAL;
    h.NAME = def.NAME;
    h.RENAME_ON_STATUS = heroc_bit(def, HEROBIT_RENAME_ON_STATUS) ? YES : NO;
    // Comes after the name is copied from the definition, which would otherwise overwrite the
    // player's choice.
    if (heroc_bit(def, HEROBIT_RENAME_WHEN_ADDED)) RENAMEHERO(slot, false);
    // Runs last because the tags depend on the new hero's ID, HP, level and equipment.
    PARTY_CHANGE_UPDATES();
}

void DOSWAP(int32_t s, int32_t d) {
    if (s < 0 || s >= PARTY_SLOTS || d < 0 || d >= PARTY_SLOTS) return;
    // Whole records are exchanged, so swapping with an empty slot simply moves the hero. Equal
    // slots still refresh the tags below.
    if (s != d) std::swap(GAM.HERO[s], GAM.HERO[d]);
    PARTY_CHANGE_UPDATES();
}

void FORCEPARTY() {
    const int32_t first = FINDHERO(-1, 1, 0);
    const int32_t empty = FIRST_FREE_SLOT_IN_ACTIVE_PARTY();
    // With no hero active and the first reserve hero in slot 5, this swaps 5 and 0, which makes
    // that hero the leader.
    if (first >= 0 && empty >= 0) DOSWAP(first, empty);
}

// ---- Inventory -----------------------------------------------------------------------------

void GETITEM(int32_t item_id, int32_t num) {
    const int32_t stacksize = GET_ITEM_STACK_SIZE(item_id);
    int64_t numitems = num;
    const int32_t last = LAST_INV_SLOT();
    for (int32_t i = 0; i <= last; i++) {
        INVENTSLOT& s = INVENTORY[i];
        if (!is_stack_of(s, item_id)) continue;
        const int64_t room = room_in(s, stacksize);
        // A stack over the limit is left alone; without this test it would be cut down to
        // stacksize below.
        if (room < 1) continue;
        if (room >= numitems) {
            s.NUM = static_cast<int32_t>(s.NUM + numitems);
            caption(i);
            return;
        }
        s.NUM = stacksize;
        numitems -= room;
        caption(i);
    }
    for (int32_t i = 0; i <= last; i++) {
        INVENTSLOT& s = INVENTORY[i];
        if (s.USED != NO) continue;
        s.USED = YES;
        s.ID = item_id;
        s.NUM = static_cast<int32_t>(SMALL(numitems, int64_t{stacksize}));
        numitems -= s.NUM;
        caption(i);
        if (numitems <= 0) return;
    }
    // Reached only when the slots run out. What did fit stays in the inventory, and just the rest
    // is reported.
    INVENTORY_OVERFLOW_HANDLER(item_id, clamp_to_int32(numitems));
}

// A dry run of GETITEM with the same two passes and the same limits, changing nothing. The two
// must stay in step, or this would promise room that GETITEM does not find.
int32_t ROOM_FOR_ITEM(int32_t item_id, int32_t num) {
    const int32_t stacksize = GET_ITEM_STACK_SIZE(item_id);
    int64_t left = num;
    const int32_t last = LAST_INV_SLOT();
    for (int32_t i = 0; i <= last; i++) {
        const INVENTSLOT& s = INVENTORY[i];
        if (!is_stack_of(s, item_id)) continue;
        const int64_t room = room_in(s, stacksize);
        if (room < 1) continue;
        if (room >= left) return YES;
        left -= room;
    }
    for (int32_t i = 0; i <= last; i++) {
        if (INVENTORY[i].USED != NO) continue;
        if (stacksize >= left) return YES;
        left -= stacksize;
    }
    return NO;
}

void DELITEM(int32_t item_id, int32_t amount) {
    const int32_t last = LAST_INV_SLOT();
    for (int32_t i = 0; i <= last; i++) {
        INVENTSLOT& s = INVENTORY[i];
        if (!is_stack_of(s, item_id)) continue;
        // Removing 12 from stacks of 5 and 10 empties the first, leaving 7 to remove, and cuts the
        // second to 3. An amount equal to the stack goes on to the clearing code below, so no used
        // slot is left with 0 items. If too few are held, all of them go and nothing is reported.
        if (amount < s.NUM) {
            s.NUM -= amount;
            caption(i);
            return;
        }
        amount -= s.NUM;
        s.NUM = 0;
        s.ID = 0;
        s.USED = NO;
        caption(i);
        if (amount <= 0) return;
    }
}

int32_t CONSUMEITEM(int32_t invslot) {
    if (invslot < 0 || invslot >= INVENTORY_SLOTS) return NO;
    INVENTSLOT& s = INVENTORY[invslot];
    s.NUM--;
    const bool emptied = s.NUM <= 0;
    if (emptied) s.USED = NO;
    caption(invslot);
    return emptied ? YES : NO;
}

int32_t COUNTITEM(int32_t item_id) {
    int64_t total = 0;
    const int32_t last = LAST_INV_SLOT();
    for (int32_t i = 0; i <= last; i++) {
        if (is_stack_of(INVENTORY[i], item_id)) total += INVENTORY[i].NUM;
    }
    // Capped at the largest 32-bit value, as many huge stacks could add up to more.
    return static_cast<int32_t>(SMALL(total, int64_t{INT32_MAX}));
}

int32_t COUNT_EQUIPPED_ITEM(int32_t item_id) {
    int32_t n = 0;
    for (int32_t s = 0; s < 4; s++) {
        if (!occupied(s)) continue;
        // Counts equipment slots rather than heroes: one hero wearing the item twice adds 2.
        // Reserve heroes are not counted.
        for (const EQUIPSLOT& e : GAM.HERO[s].EQUIP) n += e.ID == item_id;
    }
    return n;
}

void INVENTORY_OVERFLOW_HANDLER(int32_t item_id, int32_t numitems) {
    DEBUG("Didn't have room for " + READITEMNAME(item_id) + "x" + std::to_string(numitems));
}

// ---- Tags ----------------------------------------------------------------------------------

void EVALHEROTAGS() {
    // This is the first occupied active slot's hero, or -1 if there is none. Empty slots are
    // skipped below, so -1 never matches and no leader tag is set.
    const int32_t leaderid = HEROBYRANK(0);
    const int32_t last = SMALL(GEN[genLastHero], static_cast<int32_t>(HEROTAGS.size()) - 1);
    // Every tag is cleared before any is set, because different heroes may share a tag number. In
    // a single pass, a later hero's clearing could undo an earlier hero's YES.
    for (int32_t i = 0; i <= last; i++) {
        const HEROTAGSCACHE& t = HEROTAGS[i];
        SETTAG(t.HAVE_TAG, NO);
        SETTAG(t.ALIVE_TAG, NO);
        SETTAG(t.LEADER_TAG, NO);
        SETTAG(t.ACTIVE_TAG, NO);
        for (int32_t c = 0; c < array_length(t.CHECKS); c++) SETTAG(t.CHECKS[c].TAG, NO);
    }
    for (int32_t s = 0; s < PARTY_SLOTS; s++) {
        const HEROSTATE& h = GAM.HERO[s];
        // Ids come from save games and scripts: one past the table has no tags.
        if (h.ID < 0 || h.ID >= static_cast<int32_t>(HEROTAGS.size())) continue;
        const HEROTAGSCACHE& t = HEROTAGS[h.ID];
        SETTAG(t.HAVE_TAG, YES);
        // Uses current HP, so a hero at 0 HP still has HAVE_TAG but not ALIVE_TAG.
        if (h.STAT.CUR.HP >= 1) SETTAG(t.ALIVE_TAG, YES);
        if (h.ID == leaderid) SETTAG(t.LEADER_TAG, YES);
        if (s < ACTIVE_PARTY_SLOTS()) SETTAG(t.ACTIVE_TAG, YES);
        for (int32_t c = 0; c < array_length(t.CHECKS); c++) {
            const TAGRANGECHECK& chk = t.CHECKS[c];
            // Both ends count: a range of 5 to 9 includes levels 5 and 9.
            if (chk.KIND == LEVEL && chk.MIN <= h.LEV && h.LEV <= chk.MAX) SETTAG(chk.TAG, YES);
        }
    }
}

void EVALITEMTAGS() {
    // This is -1 when the table is empty; the clearing loop then does not run and the checks below
    // reject every ID.
    const int32_t lastitem = static_cast<int32_t>(ITEMTAGS.size()) - 1;
    const int32_t last = SMALL(GEN[genLastItem], lastitem);
    for (int32_t i = 0; i <= last; i++) {
        const ITEMDEFTAGS& t = ITEMTAGS[i];
        SETTAG(t.HAVE_TAG, NO);
        SETTAG(t.IN_INVENTORY_TAG, NO);
        SETTAG(t.IS_EQUIPPED_TAG, NO);
        SETTAG(t.IS_ACTIVELY_EQUIPPED_TAG, NO);
    }
    const int32_t lastslot = LAST_INV_SLOT();
    for (int32_t i = 0; i <= lastslot; i++) {
        const INVENTSLOT& s = INVENTORY[i];
        // Negative numbers have no tags either.
        if (s.USED == NO || s.ID < 0 || s.ID > lastitem) continue;
        // HAVE_TAG is set both here and for equipped items, so it means carried or worn. The
        // clearing pass has to be finished before either loop starts.
        SETTAG(ITEMTAGS[s.ID].HAVE_TAG, YES);
        SETTAG(ITEMTAGS[s.ID].IN_INVENTORY_TAG, YES);
    }
    for (int32_t p = 0; p < PARTY_SLOTS; p++) {
        for (const EQUIPSLOT& e : GAM.HERO[p].EQUIP) {
            if (e.ID < 0 || e.ID > lastitem) continue;
            SETTAG(ITEMTAGS[e.ID].HAVE_TAG, YES);
            SETTAG(ITEMTAGS[e.ID].IS_EQUIPPED_TAG, YES);
            // Reserve heroes' equipment counts as equipped but not as actively equipped, which is
            // why a swap between active and reserve slots needs this function run again.
            if (p < 4) SETTAG(ITEMTAGS[e.ID].IS_ACTIVELY_EQUIPPED_TAG, YES);
        }
    }
}

// The automatic tags are worked out first, and TAG_UPDATES runs last, so that menu items whose
// conditions name those tags are judged by the new party.
void PARTY_CHANGE_UPDATES() {
    EVALHEROTAGS();
    EVALITEMTAGS();
    VISHERO();
    TAG_UPDATES(true);
}
