// The hero stat, level and experience commands.
#include "scriptcommands/scriptcommands_herostats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/common.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/bcommon.h"
#include "game/bmod.h"
#include "game/bmodsubs.h"
#include "game/game_udts.h"
#include "game/itemuse.h"
#include "game/menustuf.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/levels.h"
#include "gamedata/scripterr.h"
#include "script/oldzvinterpreter.h"
#include "script/scripterrors.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"

namespace {

constexpr int32_t LAST_PARTY_SLOT = PARTY_SLOTS - 1;
constexpr int32_t STAT_TYPE_CURRENT = 0, STAT_TYPE_MAXIMUM = 1, STAT_TYPE_BASE = 2;
// For the current and maximum types two numbers past the twelve stats name
// the level (and levels gained) and the weapon picture (and its palette).
constexpr int32_t STAT_LEVEL = 12, STAT_WEAPON = 13;
constexpr int32_t LAST_LEVELMP = 7;
constexpr double DEFAULT_EXPERIENCE_CURVE = 0.2;

// Never refuses a slot: 99 gives the last party slot and -1 the first. Commands built on it
// therefore work on some hero whatever the script passes.
HEROSTATE& clamped_hero(int32_t slot) {
    return GAM.HERO[BOUND(slot, 0, LAST_PARTY_SLOT)];
}

void update_hero_tags() {
    EVALHEROTAGS();
    TAG_UPDATES(true);
}

// The text in what opens the error message, so that the script's author can tell which command was
// given the bad type.
bool valid_stat_type(int32_t type, const char* what) {
    if (type >= STAT_TYPE_CURRENT && type <= STAT_TYPE_BASE) return true;
    SCRIPTERR(std::string(what) + ": stat type not 'current stat', 'maximum stat' or 'base stat'", 5);
    return false;
}

void cmd_getherostat(int32_t) {
    const HEROSTATE& h = clamped_hero(RETVALS[0]);
    const int32_t type = RETVALS[2];
    if (!valid_stat_type(type, "get hero stat")) return;
    if (type == STAT_TYPE_BASE) {
        // A base stat must pass VALID_STAT, while the other two types clamp the number to 0 to 13.
        // Stat 40 with the current type therefore reads the weapon picture.
        if (VALID_STAT(RETVALS[1])) SCRIPTRET = h.STAT.BASE.STA(RETVALS[1]);
        return;
    }
    const int32_t stat = BOUND(RETVALS[1], 0, STAT_WEAPON);
    const bool current = type == STAT_TYPE_CURRENT;
    if (stat == STAT_LEVEL) {
        // For these two numbers the maximum type is not a maximum at all: it selects the levels
        // gained, and below it the weapon palette.
        SCRIPTRET = current ? h.LEV : h.LEV_GAIN;
    } else if (stat == STAT_WEAPON) {
        SCRIPTRET = current ? h.WEP_PIC : h.WEP_PAL;
    } else {
        SCRIPTRET = current ? h.STAT.CUR.STA(stat) : h.STAT.MAX.STA(stat);
    }
}

void cmd_setherostat(int32_t) {
    const int32_t slot = BOUND(RETVALS[0], 0, LAST_PARTY_SLOT);
    HEROSTATE& h = GAM.HERO[slot];
    const int32_t value = RETVALS[2];
    const int32_t type = RETVALS[3];
    if (!valid_stat_type(type, "set hero stat")) return;
    if (type == STAT_TYPE_BASE) {
        if (!VALID_STAT(RETVALS[1])) return;
        h.STAT.BASE.STA(RETVALS[1]) = value;
        // The maximum is derived from the base, so it is recomputed at once; otherwise it would
        // still reflect the old base.
        RECOMPUTE_HERO_MAX_STATS(slot);
        return;
    }
    const int32_t stat = BOUND(RETVALS[1], 0, STAT_WEAPON);
    if (type == STAT_TYPE_CURRENT) {
        if (stat == STAT_LEVEL) {
            // Writes the level alone. Experience, levels gained and stats stay as they are, unlike
            // in cmd_setherolevel.
            h.LEV = value;
        } else if (stat == STAT_WEAPON) {
            h.WEP_PIC = value;
        } else {
            h.STAT.CUR.STA(stat) = value;
            // Of the writes in this command, only one to current stat 0 has the hero tags
            // evaluated again.
            if (stat == 0) update_hero_tags();
        }
        return;
    }
    if (stat == STAT_LEVEL) {
        h.LEV_GAIN = value;
    } else if (stat == STAT_WEAPON) {
        h.WEP_PAL = value;
    } else {
        // The base moves with the maximum, so that recomputing the maximum
        // from base and equipment gives the new value again; at the ends of
        // the range it stops there, as the recomputed maximum does.
        h.STAT.BASE.STA(stat) = clamp_to_int32(int64_t{h.STAT.BASE.STA(stat)} + value - h.STAT.MAX.STA(stat));
        h.STAT.MAX.STA(stat) = value;
    }
}

void cmd_setherolevel(int32_t) {
    const int32_t slot = RETVALS[0];
    const int32_t level = RETVALS[1];
    if (!VALID_HERO_PARTY(slot) || level < 0) return;
    HEROSTATE& h = GAM.HERO[slot];
    // Must be worked out while LEV still holds the old level: going from 5 to 8 gives 3, and from
    // 5 to 2 gives -3.
    h.LEV_GAIN = wrap_sub(level, h.LEV);
    h.LEV = level;
    // The cost is asked for the level after the new one, so level 8 asks for 9. The min keeps the
    // + 1 from overflowing when a script sets the highest 32-bit level.
    h.EXP_NEXT = EXPTOLEVEL(std::min(level, INT32_MAX - 1) + 1, h.EXP_MULT);
    h.EXP_CUR = 0;
    // Comes after the level fields are written, so that the stat update sees the new level and the
    // gain. A nonzero third argument is passed on as its flag.
    UPDATESTATSLEVELUP(slot, RETVALS[2] != 0);
    update_hero_tags();
}

void cmd_giveexperience(int32_t) {
    const int32_t slot = RETVALS[0];
    // The extra -1 lets a script name the whole party instead of one slot.
    if (VALID_HERO_PARTY(slot, -1)) {
        if (slot == -1) {
            DISTRIBUTE_PARTY_EXPERIENCE(RETVALS[1]);
        } else {
            GIVEHEROEXPERIENCE(slot, RETVALS[1]);
            // The single-hero route follows the gift with its own stat update, so that a level
            // gained shows in the stats; the party route makes no such call here.
            UPDATESTATSLEVELUP(slot, false);
        }
    }
    // Runs on every path, including one where the slot was refused.
    update_hero_tags();
}

void cmd_herolevelled(int32_t) {
    // Reads the gain that cmd_setherolevel writes, so the result can be negative after a hero was
    // set to a lower level.
    SCRIPTRET = clamped_hero(RETVALS[0]).LEV_GAIN;
}

void cmd_totalexperience(int32_t) {
    if (VALID_HERO_PARTY(RETVALS[0])) SCRIPTRET = HERO_TOTAL_EXP(RETVALS[0]);
}

void cmd_experiencetolevel(int32_t) {
    // Without a slot, or with -1, the default curve applies. A named slot must hold a hero,
    // because the curve then comes from that hero's EXP_MULT; an empty slot, ID -1, is reported
    // and gives no result.
    const int32_t slot = GET_OPTIONAL_ARG(1, -1);
    double curve = DEFAULT_EXPERIENCE_CURVE;
    if (slot != -1) {
        if (!VALID_HERO_PARTY(slot)) return;
        if (GAM.HERO[slot].ID == -1) {
            SCRIPTERR(CURRENT_COMMAND_NAME() + ": empty hero slot " + std::to_string(slot), 5);
            return;
        }
        curve = GAM.HERO[slot].EXP_MULT;
    }
    SCRIPTRET = TOTAL_EXP_TO_LEVEL(RETVALS[0], curve);
}

void cmd_experiencetonextlevel(int32_t) {
    if (!VALID_HERO_PARTY(RETVALS[0])) return;
    const HEROSTATE& h = GAM.HERO[RETVALS[0]];
    // What is still missing, not the full cost of the level: with 100 needed and 30 earned the
    // result is 70.
    SCRIPTRET = wrap_sub(h.EXP_NEXT, h.EXP_CUR);
}

void cmd_setexperience(int32_t) {
    if (!VALID_HERO_PARTY(RETVALS[0]) || RETVALS[1] < 0) return;
    SETHEROEXPERIENCE(RETVALS[0], RETVALS[1], RETVALS[2] != 0);
}

bool valid_levelmp(int32_t slot, int32_t mplevel) {
    // The level MP index is 0 to 7, matching the eight entries that cmd_getlevelmp sets aside for
    // the maxima.
    return VALID_HERO_PARTY(slot) && BOUND_ARG(mplevel, 0, LAST_LEVELMP, "mp level", nullptr, 4);
}

void cmd_getlevelmp(int32_t) {
    const int32_t slot = RETVALS[0];
    const int32_t mplevel = RETVALS[1];
    if (!valid_levelmp(slot, mplevel)) return;
    // A script that leaves out the type gets the current value. The base type, valid for ordinary
    // stats, is reported as an error here.
    const int32_t type = GET_OPTIONAL_ARG(2, STAT_TYPE_CURRENT);
    const HEROSTATE& h = GAM.HERO[slot];
    if (type == STAT_TYPE_CURRENT) {
        SCRIPTRET = h.LEVELMP[mplevel];
    } else if (type == STAT_TYPE_MAXIMUM) {
        // The maxima are not read from the hero record but worked out for all eight levels from
        // the hero's level, and then the one asked for is picked.
        std::array<int32_t, 8> maxima{};
        GET_MAX_LEVELMP(maxima, h.LEV);
        SCRIPTRET = maxima[mplevel];
    } else {
        SCRIPTERR("getlevelmp: stat type should be currentstat (0) or maximumstat (1), not " + std::to_string(type),
                  5);
    }
}

void cmd_setlevelmp(int32_t) {
    if (valid_levelmp(RETVALS[0], RETVALS[1])) GAM.HERO[RETVALS[0]].LEVELMP[RETVALS[1]] = RETVALS[2];
}

void cmd_useattackoutsidebattle(int32_t) {
    // Attack IDs count from 1 here, so the range runs to the last attack plus 1, and the call
    // below subtracts 1 again: argument 1 means attack 0. wrap_add keeps the addition defined even
    // if the general data word holds the largest integer.
    if (!BOUND_ARG(RETVALS[0], 1, wrap_add(GEN[genLastAttack], 1), "attack ID", nullptr, 4)) return;
    int32_t target = RETVALS[1];
    if (!VALID_HERO_PARTY(target) || !VALID_HERO_PARTY(RETVALS[2], -1)) return;
    SCRIPTRET = OUTSIDE_BATTLE_CURE(RETVALS[0] - 1, target, RETVALS[2], false) ? 1 : 0;
}

// The elements a hero has multipliers for: the game's count, never more than
// the 64 a hero stores (a script may write the count past that).
int32_t element_count() {
    return BOUND(GEN[genNumElements], 0, MAX_ELEMENTS);
}

bool valid_elemental(int32_t slot, int32_t element) {
    // The element is tested against the clamped count, which keeps it inside the hero's array.
    // With a count of 0 the range is 0 to -1, so no element passes.
    return REALLY_VALID_HERO_PARTY(slot, LAST_PARTY_SLOT, 5) &&
           BOUND_ARG(element, 0, element_count() - 1, "element number", nullptr, 4);
}

// A multiplier of a damaged record that is no number reads as 0; an
// infinite one as the end of the 32-bit range.
int32_t as_percent(float multiplier) {
    return round_to_int32_saturating(static_cast<double>(multiplier) * 100.0);
}

void cmd_setherobaseelemental(int32_t) {
    if (!valid_elemental(RETVALS[0], RETVALS[1])) return;
    // Scripts pass percent and the record holds a factor: 150 is stored as 1.5. A value such as 7
    // becomes the nearest float to 0.07, and the rounding in as_percent turns it back into 7.
    GAM.HERO[RETVALS[0]].ELEMENTALS[RETVALS[1]] = static_cast<float>(RETVALS[2] * 0.01);
}

void cmd_herobaseelemental(int32_t) {
    if (valid_elemental(RETVALS[0], RETVALS[1])) SCRIPTRET = as_percent(GAM.HERO[RETVALS[0]].ELEMENTALS[RETVALS[1]]);
}

void cmd_heroelemental(int32_t) {
    if (!valid_elemental(RETVALS[0], RETVALS[1])) return;
    // Sized by the same count that valid_elemental checked against, so the index below is in
    // range. The entries start at 1.0, which reads as 100 percent.
    std::vector<float> merged(static_cast<size_t>(element_count()), 1.0f);
    CALC_HERO_ELEMENTALS(merged, RETVALS[0]);
    SCRIPTRET = as_percent(merged[RETVALS[1]]);
}

void cmd_herostatcap(int32_t) {
    // The caps lie in consecutive general data words, one for each stat, starting at genStatCaps.
    if (VALID_STAT(RETVALS[0])) SCRIPTRET = GEN[genStatCaps + RETVALS[0]];
}

void cmd_setherostatcap(int32_t) {
    if (!VALID_STAT(RETVALS[0])) return;
    const int32_t cap = RETVALS[1];
    if (cap < 0) {
        SCRIPTERR("set hero stat cap: invalid negative cap value " + std::to_string(cap), 5);
        return;
    }
    GEN[genStatCaps + RETVALS[0]] = cap;
    // Each slot is recomputed, not just the active heroes. The new cap is stored first so that the
    // recomputation works with it.
    for (int32_t slot = 0; slot <= LAST_PARTY_SLOT; slot++) UPDATE_HERO_MAX_AND_CUR_STATS(slot);
}

constexpr ScriptCommandEntry HEROSTATS_COMMANDS[] = {
    {64, cmd_getherostat},          {83, cmd_setherostat},
    {183, cmd_setherolevel},        {184, cmd_giveexperience},
    {185, cmd_herolevelled},        {269, cmd_totalexperience},
    {270, cmd_experiencetolevel},   {271, cmd_experiencetonextlevel},
    {272, cmd_setexperience},       {287, cmd_getlevelmp},
    {288, cmd_setlevelmp},          {467, cmd_useattackoutsidebattle},
    {497, cmd_setherobaseelemental}, {498, cmd_herobaseelemental},
    {499, cmd_heroelemental},       {545, cmd_herostatcap},
    {546, cmd_setherostatcap},
};

}  // namespace

void register_herostats_commands() {
    REGISTER_SCRIPT_COMMANDS("herostats", HEROSTATS_COMMANDS);
}
