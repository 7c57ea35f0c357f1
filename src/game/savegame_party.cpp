// The group "party": the 41 hero slots with names, stats, levels,
// experience, pictures, spell lists, level MP, equipment, hand positions and
// elemental resistances.
#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "foundation/numbers.h"
#include "game/bmodsubs.h"
#include "game/game_udts.h"
#include "game/savegame.h"
#include "game/savegame_internal.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/heroes.h"
#include "storage/reloadext.h"

using RELOAD::NODE;
using namespace savegame;

namespace {

// These bound the indices a save may use, and the readers check against them before an array is
// touched.
constexpr int32_t SPELL_LISTS = 4, SPELL_SLOTS = 24, LEVELMP_LEVELS = 8, EQUIP_SLOTS = 5;

// The game's element number is held to the array size, so loops up to it stay within ELEMENTALS.
int32_t element_count() { return std::clamp(GEN[genNumElements], 0, MAX_ELEMENTS); }

void write_picture(NODE* slot, const char* name, int32_t pic, int32_t pal) {
    NODE* n = RELOAD::APPENDCHILDNODE(slot, name);
    RELOAD::APPENDCHILDNODE(n, "pic", pic);
    RELOAD::APPENDCHILDNODE(n, "pal", pal);
}

// What a pass needs of the hero definitions, each read once however many
// slots hold that hero.
struct Definitions {
    // The defaults last only until of() fills the entry from the loaded definition.
    struct Part {
        int32_t portrait = 0, portrait_pal = -1;
        std::array<float, MAX_ELEMENTS> elementals{};
        std::array<XYPAIR, 2> hand;
        double exp_mult = 0.2;
    };
    HERODEF def;
    std::map<int32_t, Part> by_id;
    // The experience multiplier of the definition the reader took last: an
    // unloaded definition's until one is taken.
    double last_exp_mult = HERODEF().EXP_MULT;

    const Part& of(int32_t id) {
        // try_emplace adds an empty Part and reports it as fresh only for an id not seen before;
        // just then is the definition loaded. The references handed out stay valid when more
        // heroes are added, because std::map does not move its elements.
        auto [at, fresh] = by_id.try_emplace(id);
        if (fresh) {
            LOADHERODATA(def, id);
            // The values are matched to Part's members by position, so a member added or moved
            // there has to be added or moved here.
            at->second = {def.PORTRAIT, def.PORTRAIT_PAL, def.ELEMENTALS, def.HAND_POS, def.EXP_MULT};
        }
        return at->second;
    }
};

void write_slot(NODE* party, int32_t i, Definitions& defs) {
    const HEROSTATE& h = GAM.HERO[i];
    NODE* slot = RELOAD::APPENDCHILDNODE(party, "slot", i);
    // Empty slots are written too, and the missing id child is what marks them as empty.
    if (h.ID >= 0) RELOAD::APPENDCHILDNODE(slot, "id", h.ID);
    RELOAD::APPENDCHILDNODE(slot, "name", h.NAME);
    if (h.LOCKED != 0) RELOAD::APPENDCHILDNODE(slot, "locked");
    NODE* stats = RELOAD::APPENDCHILDNODE(slot, "stats");
    for (int32_t j = 0; j < STAT_COUNT; j++) {
        const int32_t cur = h.STAT.CUR.STA(j), max = h.STAT.MAX.STA(j), base = h.STAT.BASE.STA(j);
        // A stat with all three values 0 is left out. read_slot sets only the stats it finds, so
        // the slot must hold zeros before a load for this one to come back as 0.
        if (cur == 0 && max == 0 && base == 0) continue;
        NODE* stat = RELOAD::APPENDCHILDNODE(stats, "stat", j);
        RELOAD::APPENDCHILDNODE(stat, "cur", cur);
        RELOAD::APPENDCHILDNODE(stat, "max", max);
        RELOAD::APPENDCHILDNODE(stat, "base", base);
    }
    RELOAD::APPENDCHILDNODE(slot, "lev", h.LEV);
    RELOAD::APPENDCHILDNODE(slot, "lev_gain", h.LEV_GAIN);
    RELOAD::APPENDCHILDNODE(slot, "exp", h.EXP_CUR);
    RELOAD::APPENDCHILDNODE(slot, "exp_next", h.EXP_NEXT);
    RELOAD::APPENDCHILDNODE(slot, "exp_mult", h.EXP_MULT);
    RELOAD::APPENDCHILDNODE(slot, "def_wep", h.DEF_WEP);
    // Without this group the reader uses the definition's hand positions and sets the flag to NO,
    // so positions that were not overridden follow later changes of the definition.
    if (h.ID >= 0 && h.HAND_POS_OVERRIDDEN != 0) {
        NODE* hand = RELOAD::APPENDCHILDNODE(slot, "hand");
        for (int32_t k = 0; k < 2; k++) {
            NODE* frame = RELOAD::APPENDCHILDNODE(hand, "frame", k);
            RELOAD::APPENDCHILDNODE(frame, "x", h.HAND_POS[k].X);
            RELOAD::APPENDCHILDNODE(frame, "y", h.HAND_POS[k].Y);
        }
    }
    write_picture(slot, "wep", h.WEP_PIC, h.WEP_PAL);
    write_picture(slot, "in_battle", h.BATTLE_PIC, h.BATTLE_PAL);
    write_picture(slot, "walkabout", h.PIC, h.PAL);
    if (h.ID >= 0) {
        // A portrait equal to the definition's is left out, so that a later
        // change of the definition shows through.
        const Definitions::Part& def = defs.of(h.ID);
        NODE* portrait = RELOAD::APPENDCHILDNODE(slot, "portrait");
        if (h.PORTRAIT_PIC != def.portrait) RELOAD::APPENDCHILDNODE(portrait, "pic", h.PORTRAIT_PIC);
        if (h.PORTRAIT_PAL != def.portrait_pal) RELOAD::APPENDCHILDNODE(portrait, "pal", h.PORTRAIT_PAL);
    }
    NODE* lists = RELOAD::APPENDCHILDNODE(slot, "spell_lists");
    // The list number is stored twice, on the list node and on the spells node below it; the first
    // picks the list when loading and the second is compared with it.
    for (int32_t l = 0; l < SPELL_LISTS; l++)
        GAMESTATE_SPELLLIST_TO_RELOAD(i, l, RELOAD::APPENDCHILDNODE(lists, "list", l));
    NODE* levelmp = RELOAD::APPENDCHILDNODE(slot, "level_mp");
    // Level MP of 0 and, below, equipment slots without an item are left out; when loading, a
    // missing entry leaves the slot's value alone.
    for (int32_t v = 0; v < LEVELMP_LEVELS; v++)
        if (h.LEVELMP[v] != 0) RELOAD::EXT::SETKEYVALUENODE(levelmp, "lev", v, h.LEVELMP[v], "val");
    NODE* equipment = RELOAD::APPENDCHILDNODE(slot, "equipment");
    for (int32_t s = 0; s < EQUIP_SLOTS; s++)
        if (h.EQUIP[s].ID >= 0) RELOAD::EXT::SETKEYVALUENODE(equipment, "equip", s, h.EQUIP[s].ID, "item");
    if (h.ID >= 0) {
        NODE* elements = RELOAD::APPENDCHILDNODE(slot, "elements");
        for (int32_t e = 0; e < element_count(); e++)
            RELOAD::APPENDCHILDNODE(RELOAD::APPENDCHILDNODE(elements, "element", e), "damage",
                                 static_cast<double>(h.ELEMENTALS[e]));
    }
}

// The reader of one "slot" node.
void read_slot(NODE* slot, Definitions& defs) {
    static const char* const routine = "gamestate_party_from_reload";
    // The number on the node decides which hero slot is filled, not the node's place in the party
    // group. It comes from the save and is checked before it indexes GAM.HERO.
    const int64_t n = RELOAD::GETINTEGER(slot);
    if (n < 0 || n >= PARTY_SLOTS) {
        warn(routine, "invalid hero party slot " + std::to_string(n));
        return;
    }
    HEROSTATE& h = GAM.HERO[n];
    bool base_stats_missing = false;
    // The id is handled ahead of the walk because it fills in the definition's elementals, hand
    // positions and portrait, and the handlers below then overwrite these with what the save
    // holds. Done later, it would undo the saved values.
    if (NODE* id = RELOAD::GETCHILDBYNAME(slot, "id")) {
        const int64_t hero = RELOAD::GETINTEGER(id);
        // An id the game has no hero for would reach the loaders unchecked.
        if (hero < 0 || hero > GEN[genLastHero]) {
            // Only the id is refused: the slot keeps its former ID and the rest of the node is
            // still read.
            warn(routine, "invalid hero id " + std::to_string(hero) + " in party slot " + std::to_string(n));
        } else {
            h.ID = static_cast<int32_t>(hero);
            const Definitions::Part& def = defs.of(h.ID);
            for (int32_t e = 0; e < element_count(); e++) h.ELEMENTALS[e] = def.elementals[e];
            h.HAND_POS[0] = def.hand[0];
            h.HAND_POS[1] = def.hand[1];
            h.HAND_POS_OVERRIDDEN = NO;
            h.PORTRAIT_PIC = def.portrait;
            h.PORTRAIT_PAL = def.portrait_pal;
            // Used when exp_mult is missing. A slot without a valid id does not set it and so gets
            // the multiplier of the last slot read before it that had one.
            defs.last_exp_mult = def.exp_mult;
        }
    }
    // Gives a handler for a group of pic and pal. The handler outlives this call, which works
    // because its references lead to fields of GAM.HERO and not to locals.
    auto picture = [](int32_t& pic, int32_t& pal) {
        return [&pic, &pal](NODE* group) {
            read_children(group, routine, "_ch2://", {
                {"pic", Need::defaulted, [&pic](NODE* v) { pic = int_of(v); }},
                {"pal", Need::defaulted, [&pal](NODE* v) { pal = int_of(v); }},
            });
        };
    };
    auto integer = [](int32_t& field) { return [&field](NODE* v) { field = int_of(v); }; };
    // Some handlers test their node for null: for locked the node's presence is the whole value, a
    // null exp_mult takes last_exp_mult, and a null portrait pic or pal leaves the definition's
    // value, the counterpart to what write_slot omits.
    read_children(slot, routine, "slot:/", {
        {"name", Need::defaulted, [&](NODE* v) { h.NAME = RELOAD::GETSTRING(v); }},
        {"locked", Need::defaulted, [&](NODE* v) { h.LOCKED = v ? YES : NO; }},
        {"stats", Need::required, [&](NODE* stats) {
            read_children(stats, routine, "_ch2://", {
                {"stat", Need::optional, [&](NODE* stat) {
                    const int64_t j = RELOAD::GETINTEGER(stat);
                    if (j < 0 || j >= STAT_COUNT) {
                        warn(routine, "invalid stat id " + std::to_string(j));
                        return;
                    }
                    const int32_t s = static_cast<int32_t>(j);
                    h.STAT.CUR.STA(s) = child_int(stat, "cur");
                    h.STAT.MAX.STA(s) = child_int(stat, "max");
                    // One stat without a base is enough to have the slot's base stats worked out
                    // from the maximums after the walk.
                    if (NODE* base = RELOAD::GETCHILDBYNAME(stat, "base")) {
                        h.STAT.BASE.STA(s) = int_of(base);
                    } else {
                        base_stats_missing = true;
                    }
                }},
            });
        }},
        {"lev", Need::defaulted, integer(h.LEV)},
        {"lev_gain", Need::defaulted, integer(h.LEV_GAIN)},
        {"exp", Need::defaulted, integer(h.EXP_CUR)},
        {"exp_next", Need::defaulted, integer(h.EXP_NEXT)},
        {"exp_mult", Need::defaulted, [&](NODE* v) { h.EXP_MULT = v ? RELOAD::GETFLOAT(v) : defs.last_exp_mult; }},
        {"def_wep", Need::defaulted, integer(h.DEF_WEP)},
        {"wep", Need::required, picture(h.WEP_PIC, h.WEP_PAL)},
        {"in_battle", Need::required, picture(h.BATTLE_PIC, h.BATTLE_PAL)},
        {"walkabout", Need::required, picture(h.PIC, h.PAL)},
        {"portrait", Need::defaulted, [&](NODE* portrait) {
            read_children(portrait, routine, "_ch2://", {
                {"pic", Need::defaulted, [&](NODE* v) { if (v) h.PORTRAIT_PIC = int_of(v); }},
                {"pal", Need::defaulted, [&](NODE* v) { if (v) h.PORTRAIT_PAL = int_of(v); }},
            });
        }},
        {"hand", Need::defaulted, [&](NODE* hand) {
            read_children(hand, routine, "_ch2://", {
                {"frame", Need::optional, [&](NODE* frame) {
                    const int64_t k = RELOAD::GETINTEGER(frame);
                    if (k != 0 && k != 1) {
                        warn(routine, "Invalid hand position frame num " + std::to_string(k));
                        return;
                    }
                    // A single valid frame marks the positions as overridden; a frame that is
                    // missing keeps the position set when the id was read.
                    h.HAND_POS_OVERRIDDEN = YES;
                    h.HAND_POS[k].X = child_int(frame, "x");
                    h.HAND_POS[k].Y = child_int(frame, "y");
                }},
            });
        }},
        {"elements", Need::defaulted, [&](NODE* elements) {
            read_children(elements, routine, "_ch2://", {
                {"element", Need::optional, [&](NODE* element) {
                    const int64_t e = RELOAD::GETINTEGER(element);
                    // A save may hold more elements than the game has now; those are dropped
                    // without a warning. Elements the save lacks keep the value set with the id.
                    if (e < 0 || e >= element_count()) return;
                    NODE* damage = RELOAD::GETCHILDBYNAME(element, "damage");
                    // An element node without damage counts as 1.0, not as the definition's value.
                    h.ELEMENTALS[e] = damage ? static_cast<float>(RELOAD::GETFLOAT(damage)) : 1.0f;
                }},
                {"weak", Need::ignored, nullptr},
                {"strong", Need::ignored, nullptr},
                {"absorb", Need::ignored, nullptr},
            });
        }},
        {"spell_lists", Need::required, [&](NODE* lists) {
            read_children(lists, routine, "_ch2://", {
                {"list", Need::optional, [&](NODE* list) {
                    const int64_t l = RELOAD::GETINTEGER(list);
                    if (l < 0 || l >= SPELL_LISTS) {
                        warn(routine, "invalid spell list id " + std::to_string(l));
                        return;
                    }
                    // n and l were range-checked above, and GAMESTATE_SPELLLIST_FROM_RELOAD
                    // indexes with them without a check of its own.
                    GAMESTATE_SPELLLIST_FROM_RELOAD(static_cast<int32_t>(n), static_cast<int32_t>(l), list);
                }},
            });
        }},
        {"level_mp", Need::required, [&](NODE* levelmp) {
            read_children(levelmp, routine, "_ch2://", {
                {"lev", Need::optional, [&](NODE* lev) {
                    const int64_t v = RELOAD::GETINTEGER(lev);
                    if (v < 0 || v >= LEVELMP_LEVELS) {
                        warn(routine, "invalid level mp slot " + std::to_string(v));
                        return;
                    }
                    h.LEVELMP[v] = child_int(lev, "val");
                }},
            });
        }},
        {"equipment", Need::required, [&](NODE* equipment) {
            read_children(equipment, routine, "_ch2://", {
                {"equip", Need::optional, [&](NODE* equip) {
                    const int64_t s = RELOAD::GETINTEGER(equip);
                    if (s < 0 || s >= EQUIP_SLOTS) {
                        warn(routine, "invalid equip slot " + std::to_string(s));
                        return;
                    }
                    // A missing item child reads as -1, nothing equipped, so the accepted range
                    // starts at -1 and not at 0.
                    const int64_t item = RELOAD::GETCHILDNODEINT(equip, "item", -1);
                    // An item the game has no record for would reach the loaders unchecked.
                    if (item < -1 || item > GEN[genLastItem]) {
                        warn(routine, "invalid equipment item " + std::to_string(item) + " in equip slot " +
                                          std::to_string(s));
                        return;
                    }
                    h.EQUIP[s].ID = static_cast<int32_t>(item);
                }},
            });
        }},
        {"rename_on_add", Need::ignored, nullptr},
        {"rename_on_status", Need::ignored, nullptr},
        {"hide_empty_lists", Need::ignored, nullptr},
        {"battle_menus", Need::ignored, nullptr},
        {"id", Need::ignored, nullptr},
    });
    // Must come after the walk, when the maximums it works from have been read.
    if (base_stats_missing) COMPUTE_HERO_BASE_STATS_FROM_MAX(static_cast<int32_t>(n));
}

}  // namespace

void GAMESTATE_PARTY_TO_RELOAD(NODE* parent) {
    NODE* party = RELOAD::SETCHILDNODE(parent, "party");
    // A new set for each save, so definitions changed since the last one are read again.
    Definitions defs;
    for (int32_t i = 0; i < PARTY_SLOTS; i++) write_slot(party, i, defs);
}

void GAMESTATE_PARTY_FROM_RELOAD(NODE* node) {
    // Without a party node the hero slots stay untouched.
    if (!node) return;
    // Shared by all slots, so the loaded definitions and last_exp_mult carry over from one to the
    // next.
    Definitions defs;
    read_children(node, "gamestate_party_from_reload", "node:/", {
        {"slot", Need::optional, [&](NODE* slot) { read_slot(slot, defs); }},
    });
}

void GAMESTATE_SPELLLIST_TO_RELOAD(int32_t hero_slot, int32_t spell_list, NODE* parent) {
    NODE* spells = RELOAD::APPENDCHILDNODE(parent, "spells", spell_list);
    const HEROSTATE& h = GAM.HERO[hero_slot];
    for (int32_t s = 0; s < SPELL_SLOTS; s++) {
        // SPELLS holds the attack number plus 1, with 0 for an empty place: 5 is written as attack
        // 4, and 0 writes nothing.
        const int32_t v = h.SPELLS[spell_list][s];
        if (v >= 1) RELOAD::APPENDCHILDNODE(RELOAD::APPENDCHILDNODE(spells, "spell", s), "attack", v - 1);
    }
}

void GAMESTATE_SPELLLIST_FROM_RELOAD(int32_t hero_slot, int32_t spell_list, NODE* parent) {
    static const char* const routine = "gamestate_spelllist_from_reload";
    NODE* spells = RELOAD::GETCHILDBYNAME(parent, "spells");
    if (!spells) warn(routine, "Expected node parent:/spells missing");
    const int64_t stored = RELOAD::GETINTEGER(spells);
    // A mismatch is only reported; the spells still go into spell_list, the number the caller
    // passed.
    if (stored != spell_list)
        warn(routine, "spell list id mismatch " + std::to_string(spell_list) + "<>" + std::to_string(stored));
    HEROSTATE& h = GAM.HERO[hero_slot];
    read_children(spells, routine, "node:/", {
        {"spell", Need::optional, [&](NODE* spell) {
            // Below, adding 1 turns the stored attack back into the SPELLS form. The sum is made
            // in 64 bits and clamped, so 2147483647 stays at that value instead of overflowing.
            const int64_t s = RELOAD::GETINTEGER(spell);
            if (s < 0 || s >= SPELL_SLOTS) {
                warn(routine, "invalid spell list slot " + std::to_string(s));
                return;
            }
            // Held to the game's attacks when the load is done.
            h.SPELLS[spell_list][s] = clamp_to_int32(int64_t{child_int(spell, "attack")} + 1);
        }},
    });
}
