// The enemy slots: loading, transmogrifying, spawning, and the death check
// that decides the battle's outcome. The battle's FORMATION is the truth
// about which enemy slots are occupied (an id below 0 is empty).
#include <algorithm>
#include <limits>

#include "backends/audiofile.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/bmod_internal.h"
#include "game/bmodsubs.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "gamedata/attacks.h"
#include "gamedata/enemies.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"

namespace {

constexpr int32_t EXPERIENCE_CAP = 1000000;

// Takes a formation slot, 0 to 7, not a battle slot. Any other index counts as unoccupied, so
// callers need no range check of their own.
bool occupied(const FORMATION& formdata, int32_t enemy_slot) {
    return enemy_slot >= 0 && enemy_slot < 8 && formdata.SLOTS[enemy_slot].ID >= 0;
}

// Held to MAX_ELEMENTS, so the copying loops stay inside the element arrays whatever the game data
// says.
int32_t element_count() {
    return std::clamp(GEN[genNumElements], 0, MAX_ELEMENTS);
}

}  // namespace

void LOADFOE(int32_t i, FORMATION& formdata, BATTLESTATE& bat, BattleSlots& bslot, bool allow_dead) {
    if (!occupied(formdata, i)) return;
    const int32_t slot = i + 4;
    BATTLESPRITE& b = bslot[slot];
    // The definition has to come first, since both calls below work on what it fills or on the
    // state of the enemy it replaces.
    LOADENEMYDATA(b.ENEMY, formdata.SLOTS[i].ID, true);
    SETUP_NON_VOLATILE_ENEMY_STATE(b);
    RESET_ENEMY_STATE(b);
    // An enemy that would fall at once, for want of a living boss or of HP, is never put on the
    // field unless allow_dead is set. It still goes through DEAD_ENEMY, so it can spawn, pays its
    // rewards and frees its formation slot.
    if (!allow_dead && (DIEWOBOSS(slot, bslot) || b.ENEMY.STAT.HP <= 0)) {
        DEAD_ENEMY(slot, -1, bat, bslot, formdata);
        // RESET_ENEMY_STATE has just made the slot visible, so it must be hidden again.
        b.VIS = NO;
        return;
    }
    SETUP_ENEMY_SLICE(b, bat, false);
    b.BASEPOS = formdata.SLOTS[i].POS;
    b.POS(b.BASEPOS);
    b.REVENGE = b.THANKVENGE = b.COUNTER_TARGET = -1;
    b.REVENGEMASK.fill(0);
    b.LAST_TARGS.fill(0);
    b.STORED_TARGS.fill(0);
    b.THANKVENGEMASK.fill(0);
    b.ACTIVE_TURN_NUM = 0;
    for (int32_t s = 0; s < STAT_COUNT; s++) {
        b.STAT.CUR.STA(s) = b.ENEMY.STAT.STA(s);
        b.STAT.MAX.STA(s) = b.ENEMY.STAT.STA(s);
    }
}

// Copies what follows from the definition alone, so ENEMY must be loaded beforehand. Stats,
// position and fades are left to others, which lets CHANGEFOE use it in the middle of a battle.
void SETUP_NON_VOLATILE_ENEMY_STATE(BATTLESPRITE& bspr) {
    const ENEMYDEF& e = bspr.ENEMY;
    bspr.NAME = e.NAME;
    // Stored plus one: 3 means type 2, and 0 becomes -1, which is replaced by the game's default.
    // APPEARTYPE below has no such default, so its -1 stays and means no effect.
    bspr.DEATHTYPE = e.DISSOLVE - 1;
    if (bspr.DEATHTYPE == -1) bspr.DEATHTYPE = GEN[genEnemyDissolve];
    bspr._DEATHTIME = e.DISSOLVE_LENGTH;
    bspr.APPEARTYPE = e.DISSOLVE_IN - 1;
    bspr._APPEARTIME = e.DISSOLVE_IN_LENGTH;
    // The horizontal offset changes sign and the vertical one is raised by 6: an offset of 5, 2
    // becomes -5, -4.
    bspr.CURSORPOS = {-e.CURSOR_OFFSET.X, e.CURSOR_OFFSET.Y - 6};
    bspr.DEATH_SFX = e.DEATH_SOUND;
    TRANSFER_ENEMY_BITS(bspr);
    TRANSFER_ENEMY_COUNTERATTACKS(bspr);
}

void TRANSFER_ENEMY_BITS(BATTLESPRITE& bspr) {
    const ENEMYDEF& e = bspr.ENEMY;
    bspr.HARMED_BY_CURE = e.HARMED_BY_CURE;
    bspr.MP_IDIOT = e.MP_IDIOT;
    bspr.IS_BOSS = e.IS_BOSS;
    bspr.UNESCAPABLE = e.UNESCAPABLE;
    bspr.DIE_WITHOUT_BOSS = e.DIE_WITHOUT_BOSS;
    bspr.FLEE_INSTEAD_OF_DIE = e.FLEE_INSTEAD_OF_DIE;
    bspr.ENEMY_UNTARGETABLE = e.ENEMY_UNTARGETABLE;
    bspr.HERO_UNTARGETABLE = e.HERO_UNTARGETABLE;
    bspr.DEATH_UNNEEDED = e.DEATH_UNNEEDED;
    bspr.NEVER_FLINCH = e.NEVER_FLINCH;
    bspr.IGNORE_FOR_ALONE = e.IGNORE_FOR_ALONE;
    for (int32_t i = 0; i < element_count(); i++) bspr.ELEMENTALDMG[i] = e.ELEMENTALS[i];
}

void TRANSFER_ENEMY_COUNTERATTACKS(BATTLESPRITE& bspr) {
    const ENEMYDEF& e = bspr.ENEMY;
    for (int32_t i = 0; i < element_count(); i++) bspr.ELEM_COUNTER_ATTACK[i] = e.ELEM_COUNTER_ATTACK[i];
    bspr.NON_ELEM_COUNTER_ATTACK = e.NON_ELEM_COUNTER_ATTACK;
    bspr.STAT_COUNTER_ATTACK = e.STAT_COUNTER_ATTACK;
}

// Clearing BEQUEST_DONE lets the new occupant of the slot have a final attack of its own.
void RESET_ENEMY_STATE(BATTLESPRITE& bspr) {
    bspr.VIS = YES;
    bspr.D = bspr.DISSOLVE = bspr.DISSOLVE_APPEAR = bspr.FLEE = 0;
    bspr.BEQUESTING = bspr.SELF_BEQUESTING = 0;
    bspr.BEQUEST_DONE = NO;
}

void CHANGEFOE(BATTLESTATE& bat, int32_t slot, const TRANSMOGDATA& transmog, FORMATION& formdata,
               BattleSlots& bslot) {
    // Here slot is a formation slot; the battle slot is 4 higher.
    if (slot < 0 || slot > 7) return;
    if (!occupied(formdata, slot)) {
        showbug("changefoe doesn't work on empty slot " + std::to_string(slot) + " (enemy " +
                std::to_string(transmog.ENEMY) + ")");
        return;
    }
    BATTLESPRITE& b = bslot[slot + 4];
    // Before anything changes: a slot without a sprite cannot take the new
    // enemy, and neither its rewards nor the formation may move on without it.
    if (!b.SL) {
        debugc(errShowBug, "CHANGEFOE: foe not loaded");
        return;
    }
    // Must run before LOADENEMYDATA, because the rewards are read from the old enemy's definition.
    if (transmog.REWARDS_RULE == 1) ENEMY_DEATH_REWARDS(bat, b);
    formdata.SLOTS[slot].ID = transmog.ENEMY;
    LOADENEMYDATA(b.ENEMY, transmog.ENEMY, true);
    SETUP_NON_VOLATILE_ENEMY_STATE(b);
    RESET_ENEMY_STATE(b);
    // Taken before SETUP_ENEMY_SLICE resizes the container; afterwards the old size is lost.
    const XYPAIR old_size = b.SIZE();
    SETUP_ENEMY_SLICE(b, bat, true);
    const XYPAIR new_size = b.SIZE();
    // Keeps the middle of the bottom edge in place, so the new enemy stands where the old one
    // stood: from 32 by 32 to 64 by 50 the shift is -16, -18.
    const XYPAIR shift{round_to_int32_saturating(old_size.W / 2.0 - new_size.W / 2.0),
                       old_size.H - new_size.H};
    // Home and current position move by the same amount, so an enemy changed while away from its
    // place keeps its distance from it.
    b.BASEPOS = {b.BASEPOS.X + shift.X, b.BASEPOS.Y + shift.Y};
    b.POS({b.X() + shift.X, b.Y() + shift.Y});
    CHANGE_FOE_STAT(b, 0, b.ENEMY.STAT.HP, transmog.HP_RULE);
    for (int32_t s = 1; s < STAT_COUNT; s++) CHANGE_FOE_STAT(b, s, b.ENEMY.STAT.STA(s), transmog.OTHER_STATS_RULE);
}

// Replaces the maximum after the current value is settled, because the percentage rule needs the
// old one.
void CHANGE_FOE_STAT(BATTLESPRITE& bspr, int32_t stat, int32_t new_max, int32_t rule) {
    int32_t& cur = bspr.STAT.CUR.STA(stat);
    int32_t& max = bspr.STAT.MAX.STA(stat);
    switch (rule) {
        case TRANSMOGUSENEWMAX: cur = new_max; break;
        // 30 of 60 with a new maximum of 100 becomes 50. An old maximum of 0 has no percentage, so
        // the stat starts at the new maximum.
        case TRANSMOGKEEPCURRENTPERCENT:
            // Held at the 32-bit ends: a small old maximum can scale a stat past them.
            cur = max > 0 ? round_to_int32_saturating(static_cast<double>(new_max) / max * cur) : new_max;
            break;
        // Lowers but never raises: 80 is cut to a new maximum of 50, while 30 stays 30.
        case TRANSMOGKEEPCURRENTCROPMAX: cur = std::min(cur, new_max); break;
        // Any other rule leaves the current value alone, even above the new maximum.
        default: break;
    }
    max = new_max;
}

// Returns the lowest free formation slot, or -1 when all eight are taken.
int32_t FIND_EMPTY_ENEMY_SLOT(const FORMATION& formdata) {
    for (int32_t i = 0; i < 8; i++)
        if (!occupied(formdata, i)) return i;
    return -1;
}

void SPAWN_ON_DEATH(int32_t deadguy, int32_t killing_attack, BATTLESTATE& bat, FORMATION& formdata,
                    BattleSlots& bslot) {
    if (!IS_ENEMY(deadguy)) return;
    if (killing_attack >= 0) {
        ATTACKDATA atk;
        LOADATTACKDATA(atk, killing_attack);
        if (atk.NO_SPAWN_ON_KILL != NO) return;
    }
    // A reference, because spawn_each clears the entries in this enemy's loaded data.
    ENEMYSPAWNDEF& spawn = bslot[deadguy].ENEMY.SPAWN;
    auto spawn_each = [&](int32_t& what) {
        // A spawn never takes the dying enemy's own slot, which is still occupied.
        battle_internal::spawn_enemies(what - 1, spawn.HOW_MANY, bat, bslot, formdata);
        // Zeroing the entry keeps the same enemy from spawning from it twice.
        what = 0;
    };
    // Looks at the attack in bat.ATK, not at killing_attack. Both kinds of spawn can happen on one
    // death.
    if (spawn.NON_ELEMENTAL_DEATH > 0 && bat.ATK.NON_ELEMENTAL != NO) spawn_each(spawn.NON_ELEMENTAL_DEATH);
    if (spawn.ON_DEATH > 0) spawn_each(spawn.ON_DEATH);
}

void FULLDEATHCHECK(int32_t killing_attack, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    // DIEWOBOSS sets HP to 0 when it returns true, which TRIGGERFADE requires. This pass comes
    // first so that followers of a fallen boss are handled by the same round of CHECK_DEATH.
    for (int32_t slot = 4; slot < UNIT_COUNT; slot++)
        if (bslot[slot].STAT.CUR.HP > 0 && DIEWOBOSS(slot, bslot)) TRIGGERFADE(slot, bslot);
    for (int32_t slot = 0; slot < UNIT_COUNT; slot++) CHECK_DEATH(slot, killing_attack, bat, bslot, formdata);
    int32_t finished = 0;
    for (int32_t slot = 4; slot < UNIT_COUNT; slot++) {
        const BATTLESPRITE& b = bslot[slot];
        // An enemy with a final attack still to play does not count as dead, so the battle waits
        // for it.
        const bool dead = b.STAT.CUR.HP == 0 && b.BEQUESTING == NO && b.SELF_BEQUESTING == NO;
        // Untargetable and unneeded enemies count as finished even with HP left; otherwise they
        // would hold up the victory.
        if (dead || b.HERO_UNTARGETABLE != NO || b.DEATH_UNNEEDED != NO) finished++;
    }
    if (finished == 8) bat.DEATH_MODE = DEATHENEMIES;
    int32_t dead_heroes = 0;
    for (int32_t slot = 0; slot < 4; slot++)
        if (bslot[slot].STAT.CUR.HP <= 0) dead_heroes++;
    // Tested after the enemies, so if both sides fall in the same check the heroes' defeat
    // overrides the victory.
    if (dead_heroes == 4) bat.DEATH_MODE = DEATHHEROES;
    EXPORT_BATTLE_HERO_STATS(bslot);
    EVALHEROTAGS();
}

void CHECK_DEATH(int32_t slot, int32_t killing_attack, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    if (IS_HERO(slot) && GAM.HERO[slot].ID < 0) return;
    if (IS_ENEMY(slot) && !occupied(formdata, slot - 4)) return;
    BATTLESPRITE& b = bslot[slot];
    // A later visit to an enemy whose final attack was started. It waits until the queue holds
    // nothing more from this slot, then goes on to the real death.
    if (b.BEQUESTING != NO) {
        if (HAS_QUEUED_ATTACKS(slot)) return;
        b.BEQUESTING = NO;
        // On the enemy, not in this call: a check that stops below while the
        // attack still plays on itself must not let the next death bequeath again.
        b.BEQUEST_DONE = YES;
        // Has to come before VIS is cleared below, since TRIGGERFADE does nothing for a hidden
        // enemy.
        TRIGGERFADE(slot, bslot);
    }
    if (b.SELF_BEQUESTING != NO) return;
    if (b.STAT.CUR.HP > 0) return;
    b.VIS = b.READY = b.ATTACK = b.D = 0;
    // Current equal to maximum means no ailment. The loop relies on the status stats being
    // numbered without gaps from poison to mute.
    for (int32_t s = STAT_POISON; s <= STAT_MUTE; s++) b.STAT.CUR.STA(s) = b.STAT.MAX.STA(s);
    // The dead unit's waiting attacks are withdrawn so that none goes off after its death.
    for (size_t i = 0; i < ATKQ.size(); i++)
        if (ATKQ[i].USED != NO && ATKQ[i].ATTACKER == slot) CLEAR_ATTACK_QUEUE_SLOT(static_cast<int32_t>(i));
    // Gives up the turn and closes its menu and targeting, so no commands are taken for a dead
    // hero.
    if (bat.HERO_TURN == slot) {
        bat.HERO_TURN = -1;
        bat.MENU_MODE = BATMENUHERO;
        bat.TARG.MODE = TARGNONE;
    }
    if (bat.ENEMY_TURN == slot) bat.ENEMY_TURN = -1;
    if (IS_ENEMY(slot)) {
        if (b.ENEMY.BEQUEST_ATTACK > 0 && b.BEQUEST_DONE == NO) {
            UnitList t{};
            if (AUTOTARGET(slot, b.ENEMY.BEQUEST_ATTACK - 1, bslot, t, true, -2, false)) {
                // Undoes the hiding and the fade so the enemy stands whole while its final attack
                // plays. The return below puts off its sound, spawns and rewards until a later
                // check.
                b.BEQUESTING = YES;
                b.SELF_BEQUESTING = IS_AMONG_TARGETS(slot, t) ? YES : NO;
                b.VIS = YES;
                b.DISSOLVE = 0;
                b.FLEE = 0;
            }
            return;
        }
        ENEMY_DEATH_SFX(b);
        DEAD_ENEMY(slot, killing_attack, bat, bslot, formdata);
    }
    BATTLE_REEVALUATE_DEAD_TARGETS(slot, bat, bslot);
}

// The spawn comes before the id is cleared, so new enemies cannot land in this slot. Once the id
// is -1, CHECK_DEATH passes the slot by, which keeps the rewards from being paid again.
void DEAD_ENEMY(int32_t slot, int32_t killing_attack, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    SPAWN_ON_DEATH(slot, killing_attack, bat, formdata, bslot);
    ENEMY_DEATH_REWARDS(bat, bslot[slot]);
    if (IS_ENEMY(slot)) formdata.SLOTS[slot - 4].ID = -1;
}

void ENEMY_DEATH_REWARDS(BATTLESTATE& bat, const BATTLESPRITE& bspr) {
    const ENEMYREWARDDEF& reward = bspr.ENEMY.REWARD;
    REWARDSSTATE& rew = bat.REW;
    // Summed in 64 bits: many rich enemies hold the gold at the 32-bit top
    // instead of wrapping it negative.
    rew.PLUNDER = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(rew.PLUNDER) + reward.GOLD,
                                                           std::numeric_limits<int32_t>::min(),
                                                           std::numeric_limits<int32_t>::max()));
    rew.EXPER = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(rew.EXPER) + reward.EXPER,
                                                         std::numeric_limits<int32_t>::min(), EXPERIENCE_CAP));
    // The rare item is rolled for when the common one fails, so rates of 50 and 10 give the rare
    // item about 5 times in 100. One death never yields both.
    if (RANDINT(100) < reward.ITEM_RATE)
        rew.ADD_ITEM(reward.ITEM, 1);
    else if (RANDINT(100) < reward.RARE_ITEM_RATE)
        rew.ADD_ITEM(reward.RARE_ITEM, 1);
}

void ENEMY_DEATH_SFX(const BATTLESPRITE& bspr) {
    // 0 asks for the game's default sound, a positive value is the sound's number plus one, and a
    // negative one is silent.
    if (bspr.DEATH_SFX == 0) {
        if (GEN[genDefaultEnemyDeathSound] > 0) PLAYSFX(GEN[genDefaultEnemyDeathSound] - 1, 0, 1.0f);
    } else if (bspr.DEATH_SFX > 0) {
        PLAYSFX(bspr.DEATH_SFX - 1, 0, 1.0f);
    }
}

// More than a question: a true result has already set the slot's HP to 0. Any living boss prevents
// it, including the slot itself if it is one.
bool DIEWOBOSS(int32_t slot, BattleSlots& bslot) {
    for (int32_t i = 4; i < UNIT_COUNT; i++)
        if (bslot[i].IS_BOSS != NO && bslot[i].STAT.CUR.HP > 0) return false;
    if (bslot[slot].DIE_WITHOUT_BOSS == NO) return false;
    bslot[slot].STAT.CUR.HP = 0;
    return true;
}

void TRIGGERFADE(int32_t slot, BattleSlots& bslot) {
    BATTLESPRITE& b = bslot[slot];
    if (b.STAT.CUR.HP != 0) return;
    if (IS_HERO(slot)) {
        b.DISSOLVE = 1;
        return;
    }
    // An enemy already fading is left alone, so repeated calls do not restart its fade.
    if (!IS_ENEMY(slot) || b.DISSOLVE > 0 || b.VIS == NO) return;
    b.DISSOLVE = b.DEATHTIME();
    if (b.FLEE_INSTEAD_OF_DIE != NO) {
        b.FLEE = 1;
        // One tick for each 10 pixels from the left of the screen to the sprite's right edge: X
        // 160 and W 40 give 20. This replaces the death time set above.
        b.DISSOLVE = round_to_int32_saturating((b.W() + static_cast<double>(b.X())) / 10);
    }
}

// Enemies playing a final attack are counted too, although their DISSOLVE is 0 at that time.
int32_t COUNT_DISSOLVING_ENEMIES(const BattleSlots& bslot) {
    int32_t n = 0;
    for (int32_t i = 4; i < UNIT_COUNT; i++)
        if (bslot[i].DISSOLVE > 0 || bslot[i].BEQUESTING != 0) n++;
    return n;
}

// Entries below 0 are unused places in the list, so asking for slot -1 never matches them.
bool IS_AMONG_TARGETS(int32_t slot, const UnitList& t) {
    return std::any_of(t.begin(), t.end(), [slot](int32_t v) { return v > -1 && v == slot; });
}
