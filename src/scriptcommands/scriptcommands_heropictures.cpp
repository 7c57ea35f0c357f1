// The hero picture, palette and hand-position commands.
#include "scriptcommands/scriptcommands_heropictures.h"

#include <cstdint>

#include "foundation/common.h"
#include "foundation/errors.h"
#include "game/game_udts.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "script/oldzvinterpreter.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"

namespace {

// The highest slot index: the getters clamp to it, and load_definition passes it as its limit.
constexpr int32_t LAST_PARTY_SLOT = PARTY_SLOTS - 1;
constexpr int32_t PIC_BATTLE = 0, PIC_WALKABOUT = 1, PIC_PORTRAIT = 2;
constexpr int32_t LAST_PALETTE = 32767;
// The general data words of the last battle sprite, walkabout and portrait sets.
constexpr int32_t GEN_LAST_HERO_BATTLE_SET = 26, GEN_LAST_WALKABOUT_SET = 30, GEN_LAST_PORTRAIT = 84;

// Returns a reference into the hero record, so the same choice of field serves both reading and
// writing. Any type other than 0 or 1 falls through to the portrait, so callers bound or check the
// type first.
int32_t& picture_of(HEROSTATE& h, int32_t type) {
    if (type == PIC_BATTLE) return h.BATTLE_PIC;
    if (type == PIC_WALKABOUT) return h.PIC;
    return h.PORTRAIT_PIC;
}

int32_t& palette_of(HEROSTATE& h, int32_t type) {
    if (type == PIC_BATTLE) return h.BATTLE_PAL;
    if (type == PIC_WALKABOUT) return h.PAL;
    return h.PORTRAIT_PAL;
}

int32_t definition_picture(const HERODEF& def, int32_t type) {
    if (type == PIC_BATTLE) return def.SPRITE;
    if (type == PIC_WALKABOUT) return def.WALK_SPRITE;
    return def.PORTRAIT;
}

int32_t definition_palette(const HERODEF& def, int32_t type) {
    if (type == PIC_BATTLE) return def.SPRITE_PAL;
    if (type == PIC_WALKABOUT) return def.WALK_SPRITE_PAL;
    return def.PORTRAIT_PAL;
}

// The caterpillar shows an active hero's walkabout.
void refresh_if_walking(int32_t slot, int32_t type) {
    // Only slots 0 to 3 lead to a refresh. A change in slot 4 or above, or to a battle sprite or
    // portrait, just alters the stored record.
    if (type == PIC_WALKABOUT && slot < 4) VISHERO();
}

void cmd_setheropicture(int32_t) {
    const int32_t slot = RETVALS[0];
    if (!VALID_HERO_PARTY(slot)) return;
    // The type is clamped, not refused: 7 sets the portrait and -3 the battle sprite. The getters
    // differ, doing nothing for a type outside 0 to 2.
    const int32_t type = BOUND(RETVALS[2], PIC_BATTLE, PIC_PORTRAIT);
    int32_t picture = RETVALS[1];
    // Each type has its own upper limit, read from the general data at the time of the call. With
    // a last set of 12, picture 500 becomes 12. The portrait alone may go down to -1; the other
    // two stop at 0.
    if (type == PIC_BATTLE) picture = BOUND(picture, 0, GEN[GEN_LAST_HERO_BATTLE_SET]);
    if (type == PIC_WALKABOUT) picture = BOUND(picture, 0, GEN[GEN_LAST_WALKABOUT_SET]);
    if (type == PIC_PORTRAIT) picture = BOUND(picture, -1, GEN[GEN_LAST_PORTRAIT]);
    picture_of(GAM.HERO[slot], type) = picture;
    refresh_if_walking(slot, type);
}

void cmd_setheropalette(int32_t) {
    const int32_t slot = RETVALS[0];
    if (!VALID_HERO_PARTY(slot)) return;
    const int32_t type = BOUND(RETVALS[2], PIC_BATTLE, PIC_PORTRAIT);
    palette_of(GAM.HERO[slot], type) = BOUND(RETVALS[1], -1, LAST_PALETTE);
    refresh_if_walking(slot, type);
}

// The slot is clamped, so slot -5 reads hero 0, but a type outside 0 to 2 leaves SCRIPTRET as it
// was.
void cmd_getheropicture(int32_t) {
    const int32_t type = RETVALS[1];
    if (type >= PIC_BATTLE && type <= PIC_PORTRAIT)
        SCRIPTRET = picture_of(GAM.HERO[BOUND(RETVALS[0], 0, LAST_PARTY_SLOT)], type);
}

void cmd_getheropalette(int32_t) {
    const int32_t type = RETVALS[1];
    if (type >= PIC_BATTLE && type <= PIC_PORTRAIT)
        SCRIPTRET = palette_of(GAM.HERO[BOUND(RETVALS[0], 0, LAST_PARTY_SLOT)], type);
}

// The hero in the slot and the definition it came from; NO after a report.
bool load_definition(HERODEF& def) {
    // Both arguments are checked before the load, because the slot indexes the party and the hero
    // found there supplies the definition's ID. The reset commands then use RETVALS[0] and
    // RETVALS[1] without checking them again; on false they must not touch def.
    const int32_t slot = RETVALS[0];
    if (!REALLY_VALID_HERO_PARTY(slot, LAST_PARTY_SLOT, 4)) return false;
    if (!BOUND_ARG(RETVALS[1], PIC_BATTLE, PIC_PORTRAIT, "hero picture type", nullptr, 4)) return false;
    LOADHERODATA(def, GAM.HERO[slot].ID);
    return true;
}

void cmd_resetheropicture(int32_t) {
    HERODEF def;
    if (!load_definition(def)) return;
    // Copies the definition's value over the hero's own, with one type choosing the matching field
    // on both sides.
    picture_of(GAM.HERO[RETVALS[0]], RETVALS[1]) = definition_picture(def, RETVALS[1]);
    refresh_if_walking(RETVALS[0], RETVALS[1]);
}

void cmd_resetheropalette(int32_t) {
    HERODEF def;
    if (!load_definition(def)) return;
    palette_of(GAM.HERO[RETVALS[0]], RETVALS[1]) = definition_palette(def, RETVALS[1]);
    refresh_if_walking(RETVALS[0], RETVALS[1]);
}

bool valid_hand(int32_t slot, int32_t frame) {
    // The slot is tested first, and a refused slot ends the test before the frame is looked at.
    return VALID_HERO_PARTY(slot) && BOUND_ARG(frame, 0, 1, "attack frame", nullptr, 5);
}

// One body for both axes: x_axis picks the coordinate, RETVALS[1] the attack frame (0 or 1) and
// RETVALS[2] the new value.
void set_hand(bool x_axis) {
    if (!valid_hand(RETVALS[0], RETVALS[1])) return;
    HEROSTATE& h = GAM.HERO[RETVALS[0]];
    (x_axis ? h.HAND_POS[RETVALS[1]].X : h.HAND_POS[RETVALS[1]].Y) = RETVALS[2];
    // One flag covers both frames and both axes, so writing a single coordinate marks all of the
    // hero's hand positions as overridden.
    h.HAND_POS_OVERRIDDEN = YES;
}

void cmd_setherohandx(int32_t) {
    set_hand(true);
}

void cmd_setherohandy(int32_t) {
    set_hand(false);
}

// Reads the position stored in the hero record, whether or not a script has overridden it.
void cmd_herohandx(int32_t) {
    if (valid_hand(RETVALS[0], RETVALS[1])) SCRIPTRET = GAM.HERO[RETVALS[0]].HAND_POS[RETVALS[1]].X;
}

void cmd_herohandy(int32_t) {
    if (valid_hand(RETVALS[0], RETVALS[1])) SCRIPTRET = GAM.HERO[RETVALS[0]].HAND_POS[RETVALS[1]].Y;
}

void cmd_defaultherohandx(int32_t) {
    // Asks by the hero's ID instead of reading the slot's HAND_POS, which is the field that
    // set_hand writes.
    if (valid_hand(RETVALS[0], RETVALS[1])) SCRIPTRET = GETHEROHANDPOS(GAM.HERO[RETVALS[0]].ID, RETVALS[1]).X;
}

void cmd_defaultherohandy(int32_t) {
    if (valid_hand(RETVALS[0], RETVALS[1])) SCRIPTRET = GETHEROHANDPOS(GAM.HERO[RETVALS[0]].ID, RETVALS[1]).Y;
}

constexpr ScriptCommandEntry HEROPICTURES_COMMANDS[] = {
    {110, cmd_setheropicture},   {111, cmd_setheropalette},   {112, cmd_getheropicture},
    {113, cmd_getheropalette},   {449, cmd_resetheropicture}, {450, cmd_resetheropalette},
    {534, cmd_setherohandx},     {535, cmd_setherohandy},     {536, cmd_herohandx},
    {537, cmd_herohandy},        {538, cmd_defaultherohandx}, {539, cmd_defaultherohandy},
};

}  // namespace

void register_heropictures_commands() {
    REGISTER_SCRIPT_COMMANDS("heropictures", HEROPICTURES_COMMANDS);
}
