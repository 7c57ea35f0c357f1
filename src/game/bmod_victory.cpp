// Victory: the gold paid, the experience shared, and the pages shown over
// the battlefield (gold and experience, level-ups, learned spells, found
// items) until the battle ends as won.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "backends/audiofile.h"
#include "backends/input.h"
#include "foundation/array.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/bmod_internal.h"
#include "game/bmodsubs.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/menustuf.h"
#include "gamedata/attacks.h"
#include "gamedata/boxes.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/loading.h"
#include "gamedata/uicolors.h"
#include "graphics/text.h"

namespace {

// Below INT32_MAX, so the clamped sum in TRIGGER_VICTORY fits the 32-bit purse.
constexpr int64_t MAX_GOLD = 2000000000;
// Centred on the page; the second also kept on it.
constexpr int32_t CENTRED = 40400000, CENTRED_KEPT = 131300000;
constexpr int32_t TEXT_Y = 22;

void victory_box(int32_t page) {
    CENTERFUZ(160, 30, 280, 50, 0 + 1, page);
}

void victory_line(const std::string& text, int32_t x, int32_t y, int32_t page) {
    EDGEPRINT(text, x, y, UILOOK[UI_TEXT], page);
}

// The share a slot counts for: 1 in the four battle slots, a percentage in the reserve, so a
// setting of 50 gives 0.5. HP is read from the party, not from the battle, so the battle's HP must
// be exported first.
double experience_weight(int32_t slot) {
    const HEROSTATE& h = GAM.HERO[slot];
    if (h.ID < 0) return 0.0;
    if (h.STAT.CUR.HP <= 0 && PREFBIT(prefDeadHeroesGainExp) == NO) return 0.0;
    if (slot < 4) return 1.0;
    return (h.LOCKED != NO ? GEN[genLockedReserveExpPercent] : GEN[genReserveExpPercent]) / 100.0;
}

void gold_and_experience_page(BATTLESTATE& bat, int32_t page) {
    const REWARDSSTATE& rew = bat.REW;
    VICTORYSTATE& vic = bat.VIC;
    if (rew.PLUNDER > 0 || rew.EXPER > 0) {
        // BOX outlives this page: from the next tick on SHOW_VICTORY draws the box itself, until a
        // later page clears the flag.
        vic.BOX = YES;
        victory_box(page);
    }
    if (rew.PLUNDER > 0)
        victory_line(vic.GOLD_CAPTION + " " + std::to_string(rew.PLUNDER) + " " + vic.GOLD_NAME + "!", CENTRED, 16,
                     page);
    if (rew.EXPER > 0)
        victory_line(vic.EXP_CAPTION + " " + std::to_string(rew.EXPER) + " " + vic.EXP_NAME + "!", CENTRED, 28, page);
    const bool nothing = rew.PLUNDER <= 0 && rew.EXPER <= 0;
    // With neither gold nor experience the state moves on at once, and the level-up page follows
    // at the next call.
    if (SHOULD_VICTORY_ADVANCE(bat) || nothing) vic.STATE = VICLEVELUP;
}

void level_up_page(BATTLESTATE& bat, int32_t page) {
    VICTORYSTATE& vic = bat.VIC;
    int32_t n = 0;
    for (const HEROSTATE& h : GAM.HERO)
        if (h.LEV_GAIN != 0) n++;
    if (n > 0) {
        // Four lines are the least, which gives the same 50-pixel box as victory_box. Centre and
        // height grow together, so the top edge stays at 5: six lines give centre 40 and height
        // 70.
        n = std::max(n, 4);
        CENTERFUZ(160, 5 * n + 10, 280, 10 * n + 10, 0 + 1, page);
        vic.BOX = YES;
    }
    int32_t lines = 0;
    for (const HEROSTATE& h : GAM.HERO) {
        if (h.LEV_GAIN < 1) continue;
        const std::string text = h.LEV_GAIN == 1
                                     ? vic.LEVEL_UP_CAPTION + " " + h.NAME
                                     : std::to_string(h.LEV_GAIN) + " " + vic.LEVELS_UP_CAPTION + " " + h.NAME;
        victory_line(text, CENTRED_KEPT, 12 + 10 * lines++, page);
    }
    if (lines == 0 || SHOULD_VICTORY_ADVANCE(bat)) {
        vic.STATE = VICSPELLS;
        vic.SHOWLEARN = NO;
        vic.LEARNWHO = 0;
        vic.LEARNLIST = 0;
        // scan_learned_spells increments before it looks, so -1 makes slot 0 of the first list the
        // first one tested.
        vic.LEARNSLOT = -1;
    }
}

// The scan for the next learned spell; it ends at one, or moves to the items.
void scan_learned_spells(BATTLESTATE& bat) {
    VICTORYSTATE& vic = bat.VIC;
    while (true) {
        // Slot, list and hero carry over like the digits of a counter. They are kept in VIC
        // between calls, so each scan goes on just after the spell shown last.
        if (++vic.LEARNSLOT > 23) {
            vic.LEARNSLOT = 0;
            if (++vic.LEARNLIST > 3) {
                vic.LEARNLIST = 0;
                vic.LEARNWHO++;
            }
        }
        if (vic.LEARNWHO > PARTY_SLOTS - 1) {
            vic.STATE = VICITEMS;
            vic.DISPLAY_TICKS = 0;
            // found_items_page takes an empty name as the sign that the next item is still to be
            // handed over, so the last spell's text must not stay here.
            vic.ITEM_NAME.clear();
            vic.FOUND_INDEX = 0;
            vic.BOX = NO;
            return;
        }
        const HEROSTATE& h = GAM.HERO[vic.LEARNWHO];
        // The bit numbering must match the one LEARN_SPELLS_FOR_CURRENT_LEVEL writes. The masks
        // are left over from the experience hand-out, so nothing may clear them before this page
        // is through.
        if (READBIT(h.LEARNMASK, 0, vic.LEARNLIST * 24 + vic.LEARNSLOT) == 0) continue;
        ATTACKDATA atk;
        // Spell slots hold the attack number plus one, as 0 means an empty slot.
        LOADATTACKDATA(atk, h.SPELLS[vic.LEARNLIST][vic.LEARNSLOT] - 1);
        vic.ITEM_NAME = h.NAME + vic.LEARNED_CAPTION + atk.NAME;
        vic.SHOWLEARN = YES;
        vic.BOX = YES;
        if (atk.LEARN_SOUND_EFFECT > 0) PLAYSFX(atk.LEARN_SOUND_EFFECT - 1, 0, 1.0f);
        return;
    }
}

void learned_spells_page(BATTLESTATE& bat, int32_t page) {
    VICTORYSTATE& vic = bat.VIC;
    // SHOWLEARN switches between looking for a spell and showing it. A tick that scans draws no
    // text; the line appears from the next one.
    if (vic.SHOWLEARN == NO) {
        scan_learned_spells(bat);
        return;
    }
    if (SHOULD_VICTORY_ADVANCE(bat)) vic.SHOWLEARN = NO;
    victory_line(vic.ITEM_NAME, CENTRED_KEPT, TEXT_Y, page);
}

void found_items_page(BATTLESTATE& bat, int32_t page) {
    VICTORYSTATE& vic = bat.VIC;
    const REWARDSSTATEITEM& e = bat.REW.FOUND[vic.FOUND_INDEX];
    // The item enters the inventory when its line first comes up, not when the battle is won, so
    // leaving this page early would lose the remaining items.
    if (vic.ITEM_NAME.empty()) {
        // An entry with a count of 0 ends the list.
        if (e.NUM == 0) {
            vic.STATE = VICEXITDELAY;
            vic.DISPLAY_TICKS = 0;
            return;
        }
        vic.ITEM_NAME = READITEMNAME(e.ID);
        GETITEM(e.ID, e.NUM);
    }
    const std::string text = e.NUM == 1 ? vic.ITEM_CAPTION + " " + vic.ITEM_NAME
                                        : vic.PLURAL_ITEM_CAPTION + " " + std::to_string(e.NUM) + " " + vic.ITEM_NAME;
    if (!text.empty()) victory_box(page);
    victory_line(text, CENTRED_KEPT, TEXT_Y, page);
    if (SHOULD_VICTORY_ADVANCE(bat)) {
        vic.FOUND_INDEX++;
        vic.ITEM_NAME.clear();
        // Index 16 is the last one shown; the state changes before FOUND would be read at 17.
        if (vic.FOUND_INDEX > 16) vic.STATE = VICEXITDELAY;
    }
}

}  // namespace

void TRIGGER_VICTORY(BATTLESTATE& bat, BattleSlots& bslot) {
    if (GEN[genVictorySong] > 0) WRAPPEDSONG(GEN[genVictorySong] - 1);
    // Summed in 64 bits: a purse already in debt stays as it is, and only
    // a sum above the cap is cut to it.
    const int64_t gold = int64_t{GOLD} + bat.REW.PLUNDER;
    GOLD = static_cast<int32_t>(std::clamp<int64_t>(gold, INT32_MIN, MAX_GOLD));
    // The order matters. The export lets the weights see who is dead and keeps later refills from
    // being overwritten; the import then brings HP and MP refilled by a level-up back to the
    // battle sprites.
    EXPORT_BATTLE_HERO_STATS(std::span<const BATTLESPRITE>(bslot.data(), 4));
    // EXPER is replaced by the full share of one hero, and that is the number the first page
    // shows.
    bat.REW.EXPER = DISTRIBUTE_PARTY_EXPERIENCE(bat.REW.EXPER);
    IMPORT_BATTLE_HERO_STATS(std::span<BATTLESPRITE>(bslot.data(), 4));
    bat.VIC.STATE = VICGOLDEXP;
    bat.VIC.DISPLAY_TICKS = 0;
}

int32_t DISTRIBUTE_PARTY_EXPERIENCE(int32_t e) {
    std::array<double, PARTY_SLOTS> weight{};
    double sum = 0;
    for (int32_t i = 0; i < PARTY_SLOTS; i++) sum += weight[i] = experience_weight(i);
    // Three living heroes in battle and one reserve at 50 percent sum to 3.5: 700 points become
    // 200 for each of the three and 100 for the reserve. With the preference set, e isn't divided
    // and each weight applies to the whole amount.
    if (sum > 0 && PREFBIT(prefDontDivideExp) == NO) e = round_to_int32_saturating(e / sum);
    for (int32_t i = 0; i < PARTY_SLOTS; i++) {
        // Heroes with weight 0 still go through both calls, which reset LEV_GAIN and LEARNMASK;
        // otherwise gains from an earlier battle would show up again.
        if (GAM.HERO[i].ID < 0) continue;
        GIVEHEROEXPERIENCE(i, round_to_int32_saturating(weight[i] * e));
        UPDATESTATSLEVELUP(i, false);
    }
    return e;
}

bool SHOULD_VICTORY_ADVANCE(BATTLESTATE& bat) {
    if (KEYVAL(ctlUse) > 1 || KEYVAL(ctlCancel) > 1 || (READMOUSE().release & MOUSELEFT) != 0) return true;
    // A setting of 0 or less turns the timed advance off, and the page waits for a key or a click.
    const int32_t ticks = GEN[genVictoryAdvanceTicks];
    if (ticks > 0 && bat.VIC.DISPLAY_TICKS > ticks) {
        bat.VIC.DISPLAY_TICKS = 0;
        return true;
    }
    return false;
}

void SHOW_VICTORY(BATTLESTATE& bat, BattleSlots&, int32_t page) {
    VICTORYSTATE& vic = bat.VIC;
    // Drawn before the page, so that the text lands on top of the box.
    if (vic.BOX != NO) victory_box(page);
    vic.DISPLAY_TICKS++;
    switch (vic.STATE) {
        case VICGOLDEXP: gold_and_experience_page(bat, page); break;
        case VICLEVELUP: level_up_page(bat, page); break;
        case VICSPELLS: learned_spells_page(bat, page); break;
        case VICITEMS: found_items_page(bat, page); break;
        // Other states, VICEXITDELAY among them, just count ticks here and keep the box if BOX is
        // still set.
        default: break;
    }
}
