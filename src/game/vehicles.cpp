#include "game/vehicles.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "backends/input.h"
#include "foundation/numbers.h"
#include "game/collision.h"
#include "game/game_maps.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menustuf.h"
#include "game/moresubs.h"
#include "game/moresubs_reset.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/levels.h"
#include "gamedata/opengame.h"
#include "gamedata/tilemaps.h"
#include "gamedata/vehicles.h"
#include "graphics/tilemap.h"
#include "script/scripting.h"


bool VEHPASS(int32_t rule, int32_t tile, int32_t deflt) {
    const bool a = (tile & 16) != 0, b = (tile & 32) != 0;
    switch (rule) {
        case 1: return a;
        case 2: return b;
        case 3: return a && b;
        case 4: return a || b;
        case 5: return !a;
        case 6: return !b;
        case 7: return !a && !b;
        case 8: return true;
        default: return deflt != 0;
    }
}


bool HERO_SHOULD_IGNORE_WALLS(int32_t rank) {
    if (GAM.WALK_THROUGH_WALLS != NO) return true;
    if (VSTATE.ACTIVE == NO) return false;
    if (VSTATE.DAT.PASS_WALLS != NO) return true;
    const int32_t wallbyte = READBLOCK(PASS, HEROTX(rank), HEROTY(rank), READBLOCK_NO_DEFAULT);
    return VEHPASS(VSTATE.DAT.OVERRIDE_WALLS, wallbyte, NO);
}

bool WANT_TO_CHECK_FOR_WALLS(int32_t rank) {
    const HEROWALKABOUT& w = HEROW[rank & 3];
    return (MOVDIVIS(w.XGO) || MOVDIVIS(w.YGO)) && !HERO_SHOULD_IGNORE_WALLS(rank);
}

bool VEHICLE_IS_ANIMATING() {
    return VSTATE.MOUNTING != NO || VSTATE.RISING != NO || VSTATE.FALLING != NO ||
           VSTATE.INIT_DISMOUNT != NO || VSTATE.AHEAD != NO || VSTATE.TRIGGER_CLEANUP != NO;
}

// ---- Mounting, riding and dismounting --------------------------------------------------------

namespace {

// Where a dismount ahead takes the party, in pixels. Not part of save games:
// a game loaded while scrambling ahead has none, and finishes the dismount.
XYPAIR dismount_target;
bool dismount_target_set = false;

bool map_wraps() {
    return gmap_word(gmapEdgeMode) == MAPEDGEWRAP;
}

int32_t riding_speed() {
    return VSTATE.DAT.SPEED == 3 ? 10 : VSTATE.DAT.SPEED;
}

// The vehicle's data (a damaged game's, or an older save's) may name a tag
// past the game's: that one is none, as a tag test reads it.
void set_riding_tag(int32_t value) {
    const int32_t tag = VSTATE.DAT.RIDING_TAG;
    if (std::llabs(int64_t{tag}) <= MAX_TAG()) SETTAG(tag, value);
}

Slice* vehicle_npc_slice() {
    return VSTATE.NPC >= 0 && VSTATE.NPC < MAX_NPC_INSTANCES ? NPC[VSTATE.NPC].SL : nullptr;
}

void run_script_action(int32_t trigger, const std::string& type) {
    TRIGGER_SCRIPT(trigger, 0, true, type, "", MAINFIBREGROUP);
}

// The ordinary step ahead a dismount ahead over walls leaves to hero movement.
void leader_steps_ahead() {
    switch (HERODIR(0)) {
        case 0: HEROW[0].YGO = 20; break;
        case 1: HEROW[0].XGO = -20; break;
        case 2: HEROW[0].YGO = -20; break;
        case 3: HEROW[0].XGO = 20; break;
        default: break;
    }
}

bool ahead_without_pass_walls() {
    return VSTATE.DAT.DISMOUNT_AHEAD != NO && VSTATE.DAT.PASS_WALLS_WHILE_DISMOUNTING == NO;
}

int32_t wall_byte_at(XYPAIR tile) {
    return READBLOCK(PASS, tile.X, tile.Y, READBLOCK_NO_DEFAULT);
}

// Steps 1-3 of the rise and the fall: half the distance left to ELEVATION,
// rounded up, 1 to 4 pixels.
int32_t height_step(int32_t z) {
    // A script may set any height: the distance is taken in 64 bits.
    return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(4, (int64_t{VSTATE.DAT.ELEVATION} - z + 1) / 2)));
}

void init_dismount() {
    VSTATE.INIT_DISMOUNT = NO;
    XYPAIR t = HEROTPOS(0);
    if (VSTATE.DAT.DISMOUNT_AHEAD != NO && VSTATE.DAT.PASS_WALLS_WHILE_DISMOUNTING != NO) {
        AHEADXY(t, HERODIR(0), 1);
        CROPPOSITION(t.X, t.Y, 1);
    }
    if (!VEHPASS(VSTATE.DAT.DISMOUNT_TO, wall_byte_at(t), YES)) {
        if (VSTATE.DAT.ELEVATION > 0) VSTATE.RISING = YES;
        return;
    }
    RESETCATERPILLAR();
    if (VSTATE.DAT.DISMOUNT_AHEAD != NO) {
        VSTATE.AHEAD = YES;
        dismount_target = t * 20;
        dismount_target_set = true;
    } else {
        VSTATE.TRIGGER_CLEANUP = YES;
    }
}

// Finishes a dismount: the action first, while the riding tag still holds.
void cleanup() {
    const int32_t action = VSTATE.DAT.ON_DISMOUNT;
    if (action < 0) run_script_action(-action, "vehicle dismount");
    if (action > 0) LOADSAY(action);
    set_riding_tag(NO);
    if (ahead_without_pass_walls()) leader_steps_ahead();
    CHANGE_HERO_SPEED(0, VSTATE.OLD_SPEED);
    if (VSTATE.NPC >= 0 && VSTATE.NPC < MAX_NPC_INSTANCES) {
        NPCINST& npc = NPC[VSTATE.NPC];
        npc.XGO = npc.YGO = npc.Z = 0;
        if (npc.SL) DELETE_WALKABOUT_SHADOW(npc.SL);
    }
    RESET_VEHICLE();
    RESETCATERPILLAR();
    GAM.RANDOM_BATTLE_COUNTDOWN = RANGE(100, 60);
}

void vehicle_buttons() {
    const bool pressed[2] = {USER_TRIGGERED_VEHICLE_USE_ACTION(), USER_TRIGGERED_MAIN_MENU()};
    const int32_t actions[2] = {VSTATE.DAT.USE_BUTTON, VSTATE.DAT.MENU_BUTTON};
    for (int32_t b = 0; b < 2; b++) {
        if (!pressed[b] || HEROW[0].XGO != 0 || HEROW[0].YGO != 0) continue;
        const int32_t action = actions[b];
        if (action == -1) {
            ADD_MENU(0, false);
            MENUSOUND(GEN[genAcceptSound]);
        } else if (action == 0) {
            VEHICLE_GRACEFUL_DISMOUNT();
        } else if (action > 0) {
            run_script_action(action, "vehicle button " + std::to_string(b));
        }
        if (VSTATE.ACTIVE == NO) break;
    }
}

}  // namespace

void RESET_VEHICLE() {
    VSTATE.~VEHICLESTATE();
    new (&VSTATE) VEHICLESTATE();
    dismount_target_set = false;
}

void TRY_MOUNT_VEHICLE(int32_t vehicle, int32_t npc, bool force) {
    RESET_VEHICLE();
    VSTATE.ID = vehicle;
    LOADVEHICLE(GAME + ".veh", VSTATE.DAT, vehicle);
    if (!force && !VEHPASS(VSTATE.DAT.MOUNT_FROM, wall_byte_at(HEROTPOS(0)), YES)) return;
    VSTATE.ACTIVE = YES;
    VSTATE.NPC = npc;
    VSTATE.OLD_SPEED = HEROW[0].SPEED;
    CHANGE_HERO_SPEED(0, 10);
    VSTATE.MOUNTING = YES;
    set_riding_tag(YES);
    if (Slice* sl = vehicle_npc_slice()) CREATE_WALKABOUT_SHADOW(sl);
}

void FORCEMOUNTVEHICLE(int32_t npc) {
    if (npc < 0 || npc >= MAX_NPC_INSTANCES) return;
    // Hidden instances do nothing, and nor does an empty slot (no definition).
    const int32_t id = NPC[npc].ID;
    if (id <= 0 || static_cast<size_t>(id - 1) >= NPCS.size()) return;
    const int32_t vehicle = NPCS[id - 1].VEHICLE;
    if (vehicle == 0) return;
    FORCEDISMOUNT();
    TRY_MOUNT_VEHICLE(vehicle - 1, npc, true);
}

bool VEHSCRAMBLE(int32_t x, int32_t y) {
    // A hero close to the target is put on it, whatever the distance its
    // speed spans. The target may lie off the map: an empty NPC slot's
    // place, a vehicle NPC a save put anywhere, a dismount target kept from
    // another map. The scramble ends where the map does.
    CROPPOSITION(x, y, 20);
    const int32_t count = std::clamp(ACTIVE_PARTY_SIZE(), 0, 4);
    const bool wraps = map_wraps();
    bool all_there = true;
    for (int32_t r = 0; r < count; r++) {
        HEROWALKABOUT& w = HEROW[r];
        int32_t hx = HEROX(r), hy = HEROY(r);
        const int32_t s = std::max(w.SPEED, 4);
        // In 64 bits: a loaded party may stand anywhere in the 32-bit range.
        const auto gap = [](int32_t from, int32_t to) { return int64_t{from} - to; };
        if (std::llabs(gap(hx, x)) < s) {
            hx = x;
            w.XGO = w.YGO = 0;
        }
        if (std::llabs(gap(hy, y)) < s) {
            hy = y;
            w.XGO = w.YGO = 0;
        }
        // The shorter way across a wrapping edge is chosen when a step is
        // set: turning a step under way round again would only rock the hero
        // back and forth without arriving.
        if (hx != x && w.XGO == 0) {
            w.XGO = hx > x ? 20 : -20;
            if (wraps && std::llabs(gap(hx, x)) > MAPSIZETILES.X * 20 / 2) w.XGO = -w.XGO;
        }
        if (hy != y && w.YGO == 0) {
            w.YGO = hy > y ? 20 : -20;
            if (wraps && std::llabs(gap(hy, y)) > MAPSIZETILES.Y * 20 / 2) w.YGO = -w.YGO;
        }
        HEROX(r) = hx;
        HEROY(r) = hy;
        if (hx != x || hy != y) all_there = false;
    }
    if (!all_there) return false;
    const int32_t action = VSTATE.DAT.ON_MOUNT;
    if (action < 0) run_script_action(-action, "vehicle on-mount");
    if (action > 0) LOADSAY(action);
    CHANGE_HERO_SPEED(0, riding_speed());
    for (HEROWALKABOUT& w : HEROW) w.XGO = w.YGO = 0;
    return true;
}

void UPDATE_VEHICLE_STATE() {
    const bool npc_valid = VSTATE.NPC >= 0 && VSTATE.NPC < MAX_NPC_INSTANCES;
    if (VSTATE.MOUNTING != NO) {
        // A script's vehicle without a valid NPC mounts where the leader stands.
        const NPCINST* npc = npc_valid ? &NPC[VSTATE.NPC] : nullptr;
        const XYPAIR at = npc ? npc->POS() : HEROPOS(0);
        if ((!npc || (npc->XGO == 0 && npc->YGO == 0)) && VEHSCRAMBLE(at.X, at.Y)) {
            VSTATE.MOUNTING = NO;
            if (VSTATE.DAT.ELEVATION > 0) VSTATE.RISING = YES;
        }
    }
    if (VSTATE.RISING != NO) {
        bool all_up = true;
        for (int32_t r = 0; r < 4; r++) {
            if (HEROZ(r) < VSTATE.DAT.ELEVATION) HEROZ(r) += height_step(HEROZ(r));
            if (HEROZ(r) < VSTATE.DAT.ELEVATION) all_up = false;
        }
        if (all_up) VSTATE.RISING = NO;
    }
    if (VSTATE.FALLING != NO) {
        bool all_down = true;
        for (int32_t r = 0; r < 4; r++) {
            if (HEROZ(r) > 0) HEROZ(r) -= height_step(HEROZ(r));
            if (HEROZ(r) > 0) all_down = false;
        }
        if (all_down) {
            for (int32_t r = 0; r < 4; r++) HEROZ(r) = 0;
            VSTATE.FALLING = NO;
            VSTATE.INIT_DISMOUNT = YES;
        }
    }
    if (VSTATE.INIT_DISMOUNT != NO) init_dismount();
    if (VSTATE.AHEAD != NO && !dismount_target_set) {
        VSTATE.AHEAD = NO;
        VSTATE.TRIGGER_CLEANUP = YES;
    }
    if (VSTATE.TRIGGER_CLEANUP != NO) {
        cleanup();
    } else if (VSTATE.AHEAD != NO && VEHSCRAMBLE(dismount_target.X, dismount_target.Y)) {
        VSTATE.AHEAD = NO;
        VSTATE.TRIGGER_CLEANUP = YES;
    }
    if (VSTATE.ACTIVE != NO && !NORMAL_CONTROLS_DISABLED()) vehicle_buttons();
    if (VSTATE.ACTIVE != NO && npc_valid) NPC[VSTATE.NPC].Z = HEROZ(0);
}

void VEHICLE_GRACEFUL_DISMOUNT() {
    HEROW[0].XGO = HEROW[0].YGO = 0;
    if (VSTATE.DAT.ELEVATION < 1) {
        VSTATE.INIT_DISMOUNT = YES;
    } else {
        VSTATE.FALLING = YES;
    }
}

void FORCEDISMOUNT() {
    if (VSTATE.ACTIVE == NO) return;
    if (ahead_without_pass_walls()) leader_steps_ahead();
    const int32_t action = VSTATE.DAT.ON_DISMOUNT;
    if (action > 0) LOADSAY(action);
    if (action < 0) run_script_action(-action, "vehicle dismount");
    set_riding_tag(NO);
    CHANGE_HERO_SPEED(0, VSTATE.OLD_SPEED);
    RESET_VEHICLE();
    RESETCATERPILLAR();
    GAM.RANDOM_BATTLE_COUNTDOWN = RANGE(100, 60);
}

bool USER_TRIGGERED_VEHICLE_USE_ACTION() {
    if (KEYVAL(ctlUse) > 1) return true;
    if (!GET_GEN_BOOL("/mouse/move_hero")) return false;
    const MOUSEINFO& mouse = READMOUSE();
    if ((mouse.release & MOUSELEFT) == 0) return false;
    XYPAIR pixel = map_pixel_at({mouse.x, mouse.y});
    WRAPXY(pixel, 20);
    return HERO_AT_PIXEL(pixel) == 0;
}

void RELOAD_VEHICLE() {
    if (VSTATE.ACTIVE == NO) return;
    set_riding_tag(NO);
    LOADVEHICLE(GAME + ".veh", VSTATE.DAT, VSTATE.ID);
    set_riding_tag(YES);
    if (VSTATE.MOUNTING == NO && VSTATE.AHEAD == NO) CHANGE_HERO_SPEED(0, riding_speed());
    if (!VEHICLE_IS_ANIMATING()) {
        for (int32_t r = 0; r < 4; r++) HEROZ(r) = VSTATE.DAT.ELEVATION;
    }
}
