/*
 * Moves the four heroes by one tick and sets off what their steps cause. A step is a pending
 * distance in XGO and YGO, 20 to a tile: start_of_step may cancel it, UPDATE_HEROES spends it by
 * the hero's speed, and a remainder divisible by 20 marks a tile boundary. Harm tiles are applied
 * there, and for the leader also step-on NPCs, doors, random battles and the each-step script.
 * Blocking is settled before anyone moves, and zone lists are refreshed before the step-end work
 * reads them.
 */
#include "game/heromove.h"

#include <algorithm>
#include <array>

#include "foundation/array.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/collision.h"
#include "game/embedtext.h"
#include "game/game.h"
#include "game/game_maps.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menustuf.h"
#include "game/moresubs.h"
#include "game/npcuse.h"
#include "game/textbox.h"
#include "game/vehicles.h"
#include "game/walkabouts.h"
#include "gamedata/enemies.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/scriptnames.h"
#include "gamedata/tilemaps.h"
#include "gamedata/zonemap.h"
#include "graphics/tilemap.h"
#include "script/scripting.h"

namespace {

constexpr int32_t GMAP_HARM_DAMAGE = 9, GMAP_HARM_FLASH = 10, GMAP_INSTEAD_OF_BATTLE = 13, GMAP_EACH_STEP = 14;
constexpr int32_t HARM_TILE_BIT = 64;

bool suspended(int32_t bit) {
    return READBIT(GEN, genSuspendBits, bit) != 0;
}

bool moving(const HEROWALKABOUT& w) {
    return w.XGO != 0 || w.YGO != 0;
}

// Whether a pushable NPC of this type moves when pushed by a hero facing dir.
bool push_allowed(int32_t pushtype, int32_t dir) {
    // Type 1 goes any way, 2 only along Y, 3 only along X, and 4 to 7 only in the single direction
    // type - 4. Other values cannot be pushed.
    switch (pushtype) {
        case 1: return true;
        case 2: return dir == 0 || dir == 2;
        case 3: return dir == 1 || dir == 3;
        case 4: return dir == 0;
        case 5: return dir == 1;
        case 6: return dir == 2;
        case 7: return dir == 3;
        default: return false;
    }
}

// Gives the NPC a pending step of one tile (20) in the hero's direction. The caller makes sure
// that it is standing still, so no step under way is overwritten.
void push_npc(NPCINST& npc, const NPCTYPE& def, int32_t dir) {
    if (!push_allowed(def.PUSHTYPE, dir)) return;
    switch (dir) {
        case 0: npc.YGO = 20; break;
        case 1: npc.XGO = -20; break;
        case 2: npc.YGO = -20; break;
        case 3: npc.XGO = 20; break;
        default: return;
    }
    // With the preference set the push stands unchecked. Otherwise a collision at the new place
    // takes the whole step back.
    if (PREFBIT(prefPushBug) != NO) return;
    WALKABOUTCOLLISIONTYPE type = COLLIDENONE;
    if (NPC_COLLISION_CHECK(npc, def, npc.XGO, npc.YGO, type, nullptr)) npc.XGO = npc.YGO = 0;
}

// The tile a walker's pending step ends on and their comparison: the two
// halves of WRAPCOLLISION, so that a hero's half is worked out once for all
// 300 NPCs rather than once for each.
XYPAIR step_tile(XYPAIR pos, XYPAIR go) {
    return {tile_ahead(pos.X, go.X), tile_ahead(pos.Y, go.Y)};
}
bool same_tile(XYPAIR a, XYPAIR b, bool wraps) {
    // On a wrapping map, tiles a whole map width or height apart are the same: at 30 tiles wide,
    // columns 30 and 0 differ by 30, and 30 % 30 is 0. A negative difference works too. The caller
    // sets wraps only for positive sizes, so there is no division by zero.
    if (wraps) return (a.X - b.X) % MAPSIZETILES.X == 0 && (a.Y - b.Y) % MAPSIZETILES.Y == 0;
    return a.X == b.X && a.Y == b.Y;
}

// Stage 1: walls, NPCs in the way, pushes and touch NPCs, for a step that starts now.
void start_of_step(int32_t r) {
    HEROWALKABOUT& w = HEROW[r];
    // A negative speed counts as 0: it would walk away for ever.
    if (w.SPEED <= 0) w.XGO = w.YGO = 0;
    // This return skips the NPC checks below as well as the walls.
    if (!WANT_TO_CHECK_FOR_WALLS(r) || VEHICLE_IS_ANIMATING()) return;
    if (!suspended(suspendHeroWalls)) {
        const XYPAIR tile = HEROTPOS(r);
        WRAPPASS(tile.X, tile.Y, w.XGO, w.YGO, VSTATE.ACTIVE != NO, false);
    }
    if (suspended(suspendObstruction)) return;
    const bool wraps = gmap_word(gmapEdgeMode) == MAPEDGEWRAP && MAPSIZETILES.X > 0 && MAPSIZETILES.Y > 0;
    const XYPAIR pos = HEROPOS(r);
    // Taken after the wall check, so the NPC search uses the step as it stands by then. A hero
    // with no step left is compared by the tile it stands on.
    XYPAIR dest = step_tile(pos, w.XYGO());
    for (int32_t o = 0; o < MAX_NPC_INSTANCES; o++) {
        NPCINST& npc = NPC[o];
        if (npc.ID <= 0 || !same_tile(step_tile(npc.POS(), npc.XYGO()), dest, wraps)) continue;
        const NPCTYPE* def = npc_definition(npc, "UPDATE_HEROES");
        // Activation 2 is stepping on the NPC, so such an NPC does not block; leader_step_end
        // handles it once the leader is there.
        if (!def || def->ACTIVATION == 2) continue;
        if (npc.NOT_OBSTRUCTION == NO) {
            w.XGO = w.YGO = 0;
            // The blocked hero stays put, so the NPCs later in the loop are compared with its own
            // tile and no longer with the one it was heading for.
            dest = step_tile(pos, {0, 0});
            if (def->PUSHTYPE > 0 && npc.XGO == 0 && npc.YGO == 0) push_npc(npc, *def, HERODIR(r));
        }
        // Touch is for the leader alone and does not need the NPC to be an obstruction. It tests
        // the current positions, not the tiles ahead.
        if (def->ACTIVATION == 1 && r == 0 && WRAPTOUCH(npc.POS(), pos, 20)) USENPC(1, o);
    }
}

bool step_ends(int32_t rank, const std::array<bool, 4>& didgo) {
    // A resting hero also has 0 pending, so didgo is what tells a finished step from standing
    // still. A pending 40 counts twice, once at 20 and once at 0.
    const HEROWALKABOUT& w = HEROW[rank];
    return didgo[rank] && w.XGO % 20 == 0 && w.YGO % 20 == 0;
}

void harm_tile(int32_t r) {
    if (!HARMTILES_ENABLED()) return;
    if ((READBLOCK(PASS, HEROTX(r), HEROTY(r), 0) & HARM_TILE_BIT) == 0) return;
    // Without a caterpillar only the leader is seen walking, so the preference lets its step harm
    // every filled slot among the first four. In other cases only the hero of this rank is harmed.
    if (r == 0 && PREFBIT(prefCaterpillar) == NO && PREFBIT(prefHarmWholeParty) != NO) {
        for (int32_t slot = 0; slot < 4; slot++) {
            if (GAM.HERO[slot].ID >= 0) APPLY_HARMTILE_TO(GAM.HERO[slot]);
        }
    } else {
        const int32_t slot = RANK_TO_PARTY_SLOT(r);
        if (slot >= 0 && slot < PARTY_SLOTS) APPLY_HARMTILE_TO(GAM.HERO[slot]);
    }
    if (gmap_word(GMAP_HARM_FLASH) != 0) HARMTILEFLASH = YES;
    CHECKFATAL = true;
}

void random_battle() {
    int32_t set = READBLOCK(FOEMAP, HEROTX(0), HEROTY(0), 0);
    // On a vehicle a positive word replaces the tile's set, -1 turns battles off, and 0 keeps the
    // tile's own set.
    if (VSTATE.ACTIVE != NO) {
        if (VSTATE.DAT.RANDOM_BATTLES > 0) set = VSTATE.DAT.RANDOM_BATTLES;
        else if (VSTATE.DAT.RANDOM_BATTLES == -1) set = 0;
    }
    // A vehicle's word may name any set (a damaged game or an older save):
    // one past the 255 a game can have is none.
    if (set <= 0 || set > 255) return;
    FORMATIONSET formset;
    LOADFORMATIONSET(formset, set);
    // When the set's tag condition fails, the countdown is left as it was, so such steps bring no
    // battle nearer.
    if (ISTAG(formset.TAG, YES) == NO) return;
    // A save may leave any countdown, and a damaged set any frequency.
    GAM.RANDOM_BATTLE_COUNTDOWN = clamp_to_int32(int64_t{GAM.RANDOM_BATTLE_COUNTDOWN} - formset.FREQUENCY);
    if (GAM.RANDOM_BATTLE_COUNTDOWN > 0) return;
    // Restarted before the outcome is known, so a script, a battle and a set that yields no
    // formation all use up the countdown. For example, 30 with a frequency of 12 goes to 18, 6 and
    // then -6, which gets here on the third step.
    GAM.RANDOM_BATTLE_COUNTDOWN = RANGE(100, 60);
    const int32_t formation = RANDOM_FORMATION(set);
    const int32_t trigger = TRIGGER_OR_DEFAULT(gmap_word(GMAP_INSTEAD_OF_BATTLE), GEN[genDefaultInsteadOfBattleScript]);
    // The script runs in place of the battle and gets the formation and the set as its arguments.
    // It is triggered even when formation is negative, while the direct battle needs 0 or more.
    if (trigger != 0) {
        TRIGGER_SCRIPT(trigger, 2, true, "instead-of-battle",
                       "triggered at " + std::to_string(HEROTX(0)) + "," + std::to_string(HEROTY(0)), MAINFIBREGROUP, 0);
        TRIGGER_SCRIPT_ARG(0, formation, "formation");
        TRIGGER_SCRIPT_ARG(1, set, "formation set");
    } else if (formation >= 0) {
        FATAL = false;
        GAM.WONBATTLE = BATTLE(formation) ? YES : NO;
        // The map is prepared again after the battle, before the fade-in is queued.
        PREPARE_MAP(true, false);
        QUEUE_FADE_IN(1, false);
    }
}

// Stage 7: what the end of the leader's step sets off.
void leader_step_end(bool didgo0) {
    if (!suspended(suspendObstruction)) {
        for (int32_t o = 0; o < MAX_NPC_INSTANCES; o++) {
            const NPCINST& npc = NPC[o];
            if (npc.ID <= 0) continue;
            // While riding, NPCs react only if the vehicle allows it, and the vehicle's own NPC is
            // always left out, as it would otherwise set itself off.
            if (VSTATE.ACTIVE != NO && (VSTATE.DAT.ENABLE_NPC_ACTIVATION == NO || o == VSTATE.NPC)) continue;
            const NPCTYPE* def = npc_definition(npc, "UPDATE_HEROES");
            if (def && def->ACTIVATION == 2 && npc.POS() == HEROPOS(0)) USENPC(1, o);
        }
    }
    // A forced check without movement skips the doors, so a leader placed on a door tile does not
    // go through it at once.
    if (didgo0) CHECKDOORS();
    // A fade-in still due holds back the battle and leaves the countdown alone. This is read after
    // CHECKDOORS, so it sees a fade-in requested there.
    if (GAM.NEED_FADE_IN == NO && !suspended(suspendRandomEnemies)) random_battle();
    const int32_t trigger = TRIGGER_OR_DEFAULT(gmap_word(GMAP_EACH_STEP), GEN[genDefaultEachStepScript]);
    if (trigger != 0) {
        TRIGGER_SCRIPT(trigger, 3, true, "eachstep", "map " + std::to_string(GAM.MAP.ID), MAINFIBREGROUP, 0);
        TRIGGER_SCRIPT_ARG(0, HEROTX(0), "tile x");
        TRIGGER_SCRIPT_ARG(1, HEROTY(0), "tile y");
        TRIGGER_SCRIPT_ARG(2, HERODIR(0), "direction");
    }
}

}  // namespace


void UPDATE_HEROES(bool force_step_check) {
    // All four heroes are checked before any of them moves, so no check depends on a position
    // changed in the movement loop.
    for (int32_t r = 0; r < 4; r++) start_of_step(r);

    const bool cat_suspended = CATERPILLAR_IS_SUSPENDED();
    const bool walk_in_place = PREFBIT(prefWalkInPlace) != NO;
    if (!cat_suspended) {
        // With the caterpillar active, the leader's movement alone decides whether history is
        // recorded and all four walk frames advance. When it is suspended, each hero animates by
        // its own movement.
        if (moving(HEROW[0])) UPDATECATERPILLARHISTORY();
        if (moving(HEROW[0]) || walk_in_place) {
            for (HEROWALKABOUT& w : HEROW) LOOPVAR(w.WTOG, 0, 3, 1);
        }
    } else {
        for (HEROWALKABOUT& w : HEROW) {
            if (moving(w) || walk_in_place) LOOPVAR(w.WTOG, 0, 3, 1);
        }
    }

    std::array<XYPAIR, 4> oldpos;
    std::array<bool, 4> didgo{};
    for (int32_t r = 0; r < 4; r++) oldpos[r] = HEROPOS(r);
    for (int32_t r = 0; r < 4; r++) {
        HEROWALKABOUT& w = HEROW[r];
        if (moving(w)) {
            const int32_t speed = std::max(w.SPEED, 0);
            step_axis(w.XGO, HEROX(r), speed);
            step_axis(w.YGO, HEROY(r), speed);
            didgo[r] = true;
        }
        // CROPMOVEMENT works on copies, so both position and pending step must be written back. It
        // is also called for heroes that stand still.
        XYPAIR pos = HEROPOS(r), xygo = w.XYGO();
        CROPMOVEMENT(pos, xygo);
        HEROX(r) = pos.X;
        HEROY(r) = pos.Y;
        w.XGO = xygo.X;
        w.YGO = xygo.Y;
    }

    const int32_t catsize = std::clamp(CATERPILLAR_SIZE(), 0, 4);
    for (int32_t r = 0; r < catsize; r++) {
        // Compares real positions and not didgo, since a hero that moved may have been put back by
        // the crop.
        if (HEROPOS(r) == oldpos[r]) GAM.STILLTICKS[r]++;
        else GAM.STILLTICKS[r] = 0;
    }
    for (int32_t r = 0; r < catsize; r++) UPDATE_HERO_ZONES(r);
    for (int32_t r = 0; r < catsize; r++) {
        // Followers of an active caterpillar share the leader's step end; when it is suspended,
        // each hero's own pending step counts.
        if (!step_ends(cat_suspended ? r : 0, didgo)) continue;
        PROCESS_ZONE_EACHSTEP_TRIGGERS("hero" + std::to_string(r), HEROW[r].CURZONES);
        harm_tile(r);
    }
    if ((didgo[0] || force_step_check) && HEROW[0].XGO % 20 == 0 && HEROW[0].YGO % 20 == 0)
        leader_step_end(didgo[0]);
}


bool HARMTILES_ENABLED() {
    return !(VSTATE.ACTIVE != NO && VSTATE.DAT.IGNORE_HARMTILES != NO);
}

void APPLY_HARMTILE_TO(HEROSTATE& hero) {
    // Save data and scripts can hold any HP and damage: no overflow.
    int64_t hp = std::max<int64_t>(int64_t{hero.STAT.CUR.HP} - gmap_word(GMAP_HARM_DAMAGE), 0);
    if (PREFBIT(prefHarmCapsHp) != NO) hp = std::min<int64_t>(hp, hero.STAT.MAX.HP);
    hero.STAT.CUR.HP = static_cast<int32_t>(std::min<int64_t>(hp, INT32_MAX));
}

void UPDATE_HERO_ZONES(int32_t who) {
    if (who < 0 || who > 3) return;
    std::vector<int32_t> zones;
    GETZONESATTILE(ZMAP, zones, HEROTX(who), HEROTY(who), 65534);
    // PROCESS_ZONE_ENTRY_TRIGGERS walks both lists side by side and needs them in ascending order.
    // It is called before CURZONES is replaced, while the old list is still there.
    std::sort(zones.begin(), zones.end());
    PROCESS_ZONE_ENTRY_TRIGGERS("hero" + std::to_string(who), HEROW[who].CURZONES, zones);
    HEROW[who].CURZONES = std::move(zones);
}

void PROCESS_ZONE_EACHSTEP_TRIGGERS(const std::string&, const std::vector<int32_t>&) {
    // No zone event runs anything yet.
}

void PROCESS_ZONE_ENTRY_TRIGGERS(const std::string&, const std::vector<int32_t>& oldzones,
                                 const std::vector<int32_t>& newzones) {
    // The walk that a zone event would follow; no event takes any action.
    size_t i = 0, j = 0;
    // Merges two sorted lists: old {2, 5} and new {5, 7} show 2 as left, 5 as stayed in and 7 as
    // entered. A finished list reads as 999999, so that the rest of the other one is still
    // visited; zone ids must stay below that.
    while (i < oldzones.size() || j < newzones.size()) {
        const int32_t a = i < oldzones.size() ? oldzones[i] : 999999;
        const int32_t b = j < newzones.size() ? newzones[j] : 999999;
        if (a < b) i++;       // left
        else if (b < a) j++;  // entered
        else {                // stayed in
            i++;
            j++;
        }
    }
}

bool CATERPILLAR_IS_SUSPENDED() {
    return suspended(suspendCaterpillar);
}

bool PLAYER_IS_SUSPENDED() {
    return suspended(suspendPlayer);
}
