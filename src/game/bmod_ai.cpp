// The enemy AI: a list by the enemy's situation (regular, weak, alone),
// helpers spawned when alone, and a random affordable attack from the list,
// queued with automatic targets.
#include <algorithm>

#include "foundation/debuglog.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/bmod_internal.h"
#include "gamedata/attacks.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"

namespace {

constexpr int32_t SAFETY_TRIES = 100;

const std::array<int32_t, 5>& ai_list(const ENEMYDEF& e, ENEMYAIENUM list) {
    switch (list) {
        case AIWEAK: return e.DESPERATION_AI;
        case AIALONE: return e.ALONE_AI;
        default: return e.REGULAR_AI;
    }
}

void spawn_when_alone(int32_t w, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    const ENEMYSPAWNDEF spawn = bslot[w].ENEMY.SPAWN;
    if (spawn.WHEN_ALONE <= 0) return;
    // The count is not used up: alone again at a later turn, it spawns again.
    battle_internal::spawn_enemies(spawn.WHEN_ALONE - 1, spawn.HOW_MANY, bat, bslot, formdata);
}

void end_turn(BATTLESTATE& bat, BATTLESPRITE& b) {
    b.READY = NO;
    b.READY_METER = 0;
    bat.ENEMY_TURN = -1;
}

}  // namespace

void ENEMY_AI(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    const int32_t w = bat.ENEMY_TURN;
    if (!IS_ENEMY(w)) {
        bat.ENEMY_TURN = -1;
        return;
    }
    const bool weak = ENEMY_IS_WEAK(w, bslot);
    ENEMYAIENUM list = weak ? AIWEAK : AINORMAL;
    if (TARGENEMYCOUNT(bslot, true) <= 1) list = AIALONE;
    if (list == AIALONE) spawn_when_alone(w, bat, bslot, formdata);
    if (COUNT_ATTACKS_IN_AI_LIST(list, w, bslot) == 0)
        list = weak && COUNT_ATTACKS_IN_AI_LIST(AIWEAK, w, bslot) > 0 ? AIWEAK : AINORMAL;
    if (COUNT_ATTACKS_IN_AI_LIST(list, w, bslot) == 0) {
        // It stays ready and tries again at its next turn.
        bat.ENEMY_TURN = -1;
        return;
    }
    BATTLESPRITE& b = bslot[w];
    const std::array<int32_t, 5>& entries = ai_list(b.ENEMY, list);
    ATTACKDATA atk;
    for (int32_t tries = 0;;) {
        const int32_t entry = entries[static_cast<size_t>(RANDINT(5))];
        if (entry > 0) {
            LOADATTACKDATA(atk, entry - 1);
            if (ATKALLOWED(atk, w, 0, 0, bslot)) break;
            // An MP idiot wastes its turn on what it cannot pay for.
            if (int64_t{b.STAT.CUR.MP} - atk.MP_COST < 0 && b.MP_IDIOT != NO) {
                end_turn(bat, b);
                return;
            }
        }
        if (++tries >= SAFETY_TRIES) {
            DEBUG("Enemy AI safety Warning: enemy " + std::to_string(w) + " gave up after " + std::to_string(tries) +
                  " tries");
            bat.ENEMY_TURN = -1;
            return;
        }
    }
    if (bat.TURN.MODE == turnACTIVE) UPDATE_TURN_DELAYS_IN_ATTACK_QUEUE(w);
    AUTOTARGET(w, atk, bslot, true, -2, false);
    if (bat.TURN.MODE == turnACTIVE) b.ACTIVE_TURN_NUM++;
    end_turn(bat, b);
}

bool ENEMY_IS_WEAK(int32_t slot, const BattleSlots& bslot) {
    const BATTLESPRITE& b = bslot[slot];
    return b.STAT.CUR.HP < static_cast<double>(b.STAT.MAX.HP) * GEN[genEnemyWeakHP] * 0.01;
}

int32_t COUNT_ATTACKS_IN_AI_LIST(ENEMYAIENUM list, int32_t slot, const BattleSlots& bslot) {
    int32_t n = 0;
    ATTACKDATA atk;
    for (int32_t entry : ai_list(bslot[slot].ENEMY, list)) {
        if (entry <= 0) continue;
        LOADATTACKDATA(atk, entry - 1);
        if (ATKALLOWED(atk, slot, 0, 0, bslot)) n++;
    }
    return n;
}

int32_t ENEMYCOUNT(const BattleSlots& bslot) {
    int32_t n = 0;
    for (int32_t i = 4; i < UNIT_COUNT; i++)
        if (bslot[i].STAT.CUR.HP > 0) n++;
    return n;
}
