/*
 * Loads, edits and saves hero definitions, which are kept twice: as fixed-size records in the
 * game's ".dt0" lump and as "hero" nodes in "heroes.reld". Loading prefers the tree node and falls
 * back to the record; saving writes both. Both loaders clear the HERODEF first, which also builds
 * a default RELD tree, and a tree load then replaces that with a copy of the node. These copies
 * live in one shared scratch document, owned through ScratchNode handles, so they outlive the
 * document they were read from. Attack numbers are stored plus one in HERODEF and the records, but
 * unshifted in the tree.
 */
#include "gamedata/heroes.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "gamedata/general.h"
#include "gamedata/loading.h"
#include "gamedata/opengame.h"
#include "gamedata/records_internal.h"
#include "storage/records.h"
#include "storage/reloadext.h"

using namespace RELOAD;
using gamedata_detail::elements_in_use;
using gamedata_detail::set_word;
using gamedata_detail::walk_children;
using gamedata_detail::word_at;

// The shared scratch document, null until scratch_doc first needs it. CLEANUP_GLOBAL_RELOAD_DOC
// empties it but keeps the document itself for reuse.
RELOAD::DOC* GLOBAL_RELOAD_DOC = nullptr;

namespace {

// ---- The ".dt0" record ----------------------------------------------------------

constexpr int32_t kDt0Words = 429;  // this engine's record: 858 bytes
// Word offsets into the record. A string field takes its length word plus its capacity, so the
// name fills words 0 to 16 and the sprite follows at 17.
constexpr int32_t kNameWord = 0, kNameCap = 16;
constexpr int32_t kSpriteWord = 17, kSpritePalWord = 18, kWalkWord = 19, kWalkPalWord = 20;
constexpr int32_t kDefLevelWord = 21, kDefWeaponWord = 22;
// Twelve stats of two words each, 23 to 46, which is why the spell block starts at 47.
constexpr int32_t kStatsWord = 23;
// Four lists of 24 slots of two words each make 192 words, 47 to 238, ending right before the
// portrait at 239.
constexpr int32_t kSpellsWord = 47;
constexpr int32_t kPortraitWord = 239, kBitsWord = 240;
// Four names of 11 words each, starting at 243, 254, 265 and 276; the last one ends at word 286.
constexpr int32_t kListNameWord = 243, kListNameCap = 10;
constexpr int32_t kPortraitPalWord = 287, kListTypeWord = 288, kTagsWord = 292;
// The multipliers are singles of two words each and run to the end of the record: 64 of them from
// word 301 end at word 428.
constexpr int32_t kMaxNameLenWord = 296, kHandWord = 297, kElementalsWord = 301;

// A field of capacity cap: the length word, then cap words holding one
// character each in their low byte.
std::string read_dt0_string(std::span<const int32_t> buf, int32_t word, int32_t cap) {
    // The length comes from the file, so it is clamped before it sizes the string: -5 gives an
    // empty name, and 300 gives 16 characters in a field of capacity 16.
    const int32_t len = std::clamp(word_at(buf, word), 0, cap);
    std::string out(static_cast<size_t>(len), '\0');
    for (int32_t i = 0; i < len; ++i)
        out[i] = static_cast<char>(word_at(buf, int64_t{word} + 1 + i) & 0xFF);
    return out;
}

// The two levels are interleaved, not stored one after the other: pair word 0 is HP at level zero,
// word 1 HP at the maximum level, word 2 MP at level zero. LOADSTATS2 and the record loader share
// this order, and stats_to_pairs must mirror it.
void stats_from_pairs(std::span<const int32_t> pairs, STATS* lev0, STATS* levmax) {
    for (int32_t i = 0; i < STAT_COUNT; ++i) {
        lev0->STA(i) = word_at(pairs, 2 * i);
        levmax->STA(i) = word_at(pairs, 2 * i + 1);
    }
}

void stats_to_pairs(std::span<int32_t> pairs, const STATS& lev0, const STATS& levmax) {
    for (int32_t i = 0; i < STAT_COUNT; ++i) {
        set_word(pairs, 2 * i, lev0.STA(i));
        set_word(pairs, 2 * i + 1, levmax.STA(i));
    }
}

// Word of a slot's attack; the word after it holds the learn value. List 2, slot 5 gives 47 + 2 *
// (48 + 5) = 153, with the learn value at 154. No range check is made, so list must be 0 to 3 and
// slot 0 to 23.
int32_t spell_word(int32_t list, int32_t slot) {
    return kSpellsWord + 2 * (24 * list + slot);
}

std::string dt0_lump() {
    return GAME + ".dt0";
}

std::string heroes_reld() {
    return workingdir_file("heroes.reld");
}

// The first "hero" child of each number, the one "/hero[n]" finds: a lookup
// by path for every hero would walk the children again each time.
std::unordered_map<int64_t, NODE*> first_hero_nodes(NODE* root) {
    // The map holds plain pointers into the document, so it must not be used after the document is
    // freed. With duplicate numbers try_emplace keeps the earlier node and ignores the later ones.
    std::unordered_map<int64_t, NODE*> first;
    for (NODE* ch = FIRSTCHILD(root, "hero"); ch; ch = NEXTSIBLING(ch, "hero"))
        first.try_emplace(GETINTEGER(ch), ch);
    return first;
}

// True means the number was refused and logged under the caller's name, and the caller must stop
// before using it as a record index.
bool refuse_negative(const char* function, int32_t heronum) {
    if (heronum >= 0) return false;
    DEBUG(std::string(function) + ": invalid hero number " + std::to_string(heronum));
    return true;
}

// ---- The tree form --------------------------------------------------------------

constexpr const char* kLoadFn = "load_hero_from_reload";

// Narrows the node's integer to the 32 bits the record fields use. Callers that index an array
// with the result check its range after this step.
int32_t int_of(NODE* node) {
    return static_cast<int32_t>(GETINTEGER(node));
}

// "pic" and "pal" of an appearance node; pal absent is -1.
void read_pic_pal(NODE* node, int32_t& pic, int32_t& pal) {
    // Set before the walk, so a palette left from earlier cannot survive in a node without "pal".
    // WRITEPICPALNODE omits negative palettes, so -1 survives a save and a load.
    pal = -1;
    walk_children(node, kLoadFn, [&](NODE* ch, std::string_view name) {
        if (name == "pic")
            pic = int_of(ch);
        else if (name == "pal")
            pal = int_of(ch);
        else
            return false;
        return true;
    });
}

// A coordinate without a child keeps the value already in the pair.
void read_xy(NODE* node, XYPAIR& pair) {
    walk_children(node, kLoadFn, [&](NODE* ch, std::string_view name) {
        if (name == "x")
            pair.X = int_of(ch);
        else if (name == "y")
            pair.Y = int_of(ch);
        else
            return false;
        return true;
    });
}

// The lambdas given to walk_children return true for a child they handled and false for a name
// they do not know. The same convention holds in all the readers below.
void read_appearance(HERODEF& hero, NODE* node) {
    walk_children(node, kLoadFn, [&](NODE* ch, std::string_view name) {
        if (name == "walkabout") {
            read_pic_pal(ch, hero.WALK_SPRITE, hero.WALK_SPRITE_PAL);
        } else if (name == "portrait") {
            read_pic_pal(ch, hero.PORTRAIT, hero.PORTRAIT_PAL);
        } else if (name == "battle") {
            // The battle node also holds the hand positions, so it is walked here instead of
            // through read_pic_pal and needs its own reset of the palette.
            hero.SPRITE_PAL = -1;
            walk_children(ch, kLoadFn, [&](NODE* b, std::string_view bname) {
                if (bname == "pic")
                    hero.SPRITE = int_of(b);
                else if (bname == "pal")
                    hero.SPRITE_PAL = int_of(b);
                else if (bname == "hand_a")
                    read_xy(b, hero.HAND_POS[0]);
                else if (bname == "hand_b")
                    read_xy(b, hero.HAND_POS[1]);
                else
                    return false;
                return true;
            });
        } else {
            return false;
        }
        return true;
    });
}

// The node's own integer is the slot number, and its children describe the spell. A slot outside 0
// to 23 is logged and skipped, which keeps the array index in range.
void read_spell(HERODEF& hero, int32_t list, NODE* spell) {
    const int32_t slot = int_of(spell);
    if (slot < 0 || slot > 23) {
        DEBUG("unknown spell slot " + std::to_string(slot) + " in spell list " +
              std::to_string(list) + " for hero " + hero.NAME);
        return;
    }
    SPELLLIST& s = hero.SPELL_LISTS[list][slot];
    // Gathered first and stored after the walk, because the children may come in any order and
    // "itemlearn" has to win over "learnlev" wherever it stands.
    int32_t attack = 0, learnlev = 0;
    bool itemlearn = false;
    walk_children(spell, kLoadFn, [&](NODE* ch, std::string_view name) {
        if (name == "attack")
            attack = int_of(ch);
        else if (name == "learnlev")
            learnlev = int_of(ch);
        else if (name == "itemlearn")
            itemlearn = true;
        else
            return false;
        return true;
    });
    // Shifted by one so that 0 can mean an empty slot: attack 4 learned at level 9 becomes ATTACK
    // 5 and LEARNED 10. LEARNED 0 marks a spell learned from an item. A spell node without
    // children therefore means attack 0 at level 0, stored as 1 and 1.
    s.ATTACK = wrap_add(attack, 1);
    s.LEARNED = itemlearn ? 0 : wrap_add(learnlev, 1);
}

// The node's integer picks one of the four lists. A bad number drops the whole list after a log
// line, before LIST_NAME or SPELL_LISTS is indexed.
void read_spell_list(HERODEF& hero, NODE* node) {
    const int32_t l = int_of(node);
    if (l < 0 || l > 3) {
        DEBUG("unknown spell list " + std::to_string(l) + " for hero " + hero.NAME);
        return;
    }
    bool use_lmp = false, random = false;
    walk_children(node, kLoadFn, [&](NODE* ch, std::string_view name) {
        if (name == "name") {
            hero.LIST_NAME[l] = GETSTRING(ch);
        } else if (name == "use_lmp") {
            use_lmp = true;
        } else if (name == "random") {
            random = true;
        } else if (name == "spells") {
            walk_children(ch, kLoadFn, [&](NODE* sp, std::string_view spname) {
                if (spname != "spell") return false;
                read_spell(hero, l, sp);
                return true;
            });
        } else {
            return false;
        }
        return true;
    });
    // The type is decided after the walk, so the order of the two flag nodes does not matter:
    // "random" wins over "use_lmp", and a list with neither is type 0.
    hero.LIST_TYPE[l] = random ? 2 : use_lmp ? 1 : 0;
}

void read_spell_lists(HERODEF& hero, NODE* node) {
    walk_children(node, kLoadFn, [&](NODE* ch, std::string_view name) {
        if (name != "list") return false;
        read_spell_list(hero, ch);
        return true;
    });
}

void read_elements(HERODEF& hero, NODE* node) {
    walk_children(node, kLoadFn, [&](NODE* ch, std::string_view name) {
        if (name != "element") return false;
        const int32_t e = int_of(ch);
        if (e < 0 || e >= MAX_ELEMENTS) {
            DEBUG("unknown elemental " + std::to_string(e) + " for hero " + hero.NAME);
            // A bad element number still counts as a handled child: it has been logged here, and
            // returning false would report a known name as unknown.
            return true;
        }
        // An element node without a "damage" child means the neutral multiplier, the same as
        // having no element node.
        float damage = 1.0f;
        walk_children(ch, kLoadFn, [&](NODE* d, std::string_view dname) {
            if (dname != "damage") return false;
            damage = static_cast<float>(GETFLOAT(d));
            return true;
        });
        hero.ELEMENTALS[e] = damage;
        return true;
    });
}

// Reads one tag check into a local and appends it at the end, since "kind" may come after the
// numbers. A kind other than "level" is logged and dropped, so it is also gone from the tree once
// the hero is saved again.
void read_range(HERODEF& hero, NODE* node) {
    TAGRANGECHECK check;
    std::string kind;
    walk_children(node, kLoadFn, [&](NODE* ch, std::string_view name) {
        if (name == "kind")
            kind = GETSTRING(ch);
        else if (name == "tag")
            check.TAG = int_of(ch);
        else if (name == "min")
            check.MIN = int_of(ch);
        else if (name == "max")
            check.MAX = int_of(ch);
        else
            return false;
        return true;
    });
    if (kind != "level") {
        DEBUG("load_hero_from_reload: Unsupported hero tag check range kind \"" + kind + "\" for " +
              hero.NAME);
        return;
    }
    check.KIND = LEVEL;
    hero.CHECKS.push_back(check);
}

void read_tags(HERODEF& hero, NODE* node) {
    walk_children(node, kLoadFn, [&](NODE* ch, std::string_view name) {
        if (name == "have_hero") {
            hero.HAVE_TAG = int_of(ch);
        } else if (name == "is_alive") {
            hero.ALIVE_TAG = int_of(ch);
        } else if (name == "is_leader") {
            hero.LEADER_TAG = int_of(ch);
        } else if (name == "is_active") {
            hero.ACTIVE_TAG = int_of(ch);
        } else if (name == "checks") {
            walk_children(ch, kLoadFn, [&](NODE* r, std::string_view rname) {
                if (rname != "range") return false;
                read_range(hero, r);
                return true;
            });
        } else {
            return false;
        }
        return true;
    });
}

// The "attack" child of a counterattack node, as attack + 1.
int32_t counter_attack(NODE* node) {
    // A node without an "attack" child gives 1, which means attack 0. Having no counterattack is
    // expressed by leaving out the node, not the child.
    int32_t attack = 0;
    walk_children(node, kLoadFn, [&](NODE* ch, std::string_view name) {
        if (name != "attack") return false;
        attack = int_of(ch);
        return true;
    });
    return wrap_add(attack, 1);
}

// Fills three targets: one attack for nonelemental harm, one per element and one per stat. Each
// index is checked before its array is written, and a bad one is logged and passed over.
void read_counterattacks(HERODEF& hero, NODE* node) {
    walk_children(node, kLoadFn, [&](NODE* ch, std::string_view name) {
        if (name == "nonelemental") {
            hero.NON_ELEM_COUNTER_ATTACK = counter_attack(ch);
        } else if (name == "elemental") {
            walk_children(ch, kLoadFn, [&](NODE* el, std::string_view elname) {
                if (elname != "element") return false;
                const int32_t e = int_of(el);
                if (e < 0 || e >= MAX_ELEMENTS)
                    DEBUG("unknown elemental " + std::to_string(e) + " for hero " + hero.NAME +
                          " counter attacks");
                else
                    hero.ELEM_COUNTER_ATTACK[e] = counter_attack(el);
                return true;
            });
        } else if (name == "statdamage") {
            walk_children(ch, kLoadFn, [&](NODE* st, std::string_view stname) {
                if (stname != "stat") return false;
                const int32_t s = int_of(st);
                if (s < 0 || s >= STAT_COUNT)
                    DEBUG("unknown stat " + std::to_string(s) + " for hero " + hero.NAME +
                          " counter attacks");
                else
                    hero.STAT_COUNTER_ATTACK[s] = counter_attack(st);
                return true;
            });
        } else {
            return false;
        }
        return true;
    });
}

void read_name(HERODEF& hero, NODE* node) {
    hero.NAME = GETSTRING(node);
    walk_children(node, kLoadFn, [&](NODE* ch, std::string_view name) {
        if (name != "maxlen") return false;
        hero.MAX_NAME_LEN = int_of(ch);
        return true;
    });
}

// BITS is an array of 16-bit groups. Bit 24 is bit 8 of BITS[1], so it adds 256 there; bit 26 adds
// 1024.
void set_bit_flag(HERODEF& hero, int32_t bit) {
    hero.BITS[bit / 16] |= 1 << (bit % 16);
}

// One row of the dispatch table LOAD_HERO_FROM_RELOAD searches for each child of a hero node. A
// child that needs no reading still needs a row with an empty function, or it would be treated as
// unknown.
struct HeroChild {
    const char* name;
    void (*read)(HERODEF& hero, NODE* node);
};

// The children of a "hero" node. Absent ones leave the cleared record's
// values, which are the values of absent children (DEF_LEVEL aside).
const HeroChild kHeroChildren[] = {
    {"name", read_name},
    {"appearance", read_appearance},
    {"default_level", [](HERODEF& h, NODE* n) { h.DEF_LEVEL = int_of(n); }},
    {"default_weapon", [](HERODEF& h, NODE* n) { h.DEF_WEAPON = int_of(n); }},
    {"exp_mult", [](HERODEF& h, NODE* n) { h.EXP_MULT = GETFLOAT(n); }},
    {"stats_at_zero", [](HERODEF& h, NODE* n) { READSTATSNODE(n, h.LEV0); }},
    {"stats_at_max", [](HERODEF& h, NODE* n) { READSTATSNODE(n, h.LEVMAX); }},
    {"battle_menus", [](HERODEF&, NODE*) {}},  // read by its users from RELD
    {"spell_lists", read_spell_lists},
    {"elements", read_elements},
    {"rename_on_add", [](HERODEF& h, NODE*) { set_bit_flag(h, 24); }},
    {"rename_on_status", [](HERODEF& h, NODE*) { set_bit_flag(h, 25); }},
    {"hide_empty_lists", [](HERODEF& h, NODE*) { set_bit_flag(h, 26); }},
    {"tags", read_tags},
    {"stat_options", [](HERODEF&, NODE*) {}},  // read by its users from RELD
    {"counterattacks", read_counterattacks},
};

// ---- Writing the tree -------------------------------------------------------------

// A copy of RELD's child `name` appended to node; false when RELD has none.
bool copy_from_reld(const HERODEF& hero, NODE* node, const char* name) {
    NODE* from = hero.RELD ? GETCHILDBYNAME(hero.RELD, name) : nullptr;
    if (!from) return false;
    // RELD belongs to the scratch document, so the clone is made for node's own document before it
    // is linked in there.
    ADDCHILD(node, CLONENODETREE(from, GETDOCUMENT(node)));
    return true;
}

// The reverse of read_spell_list. All four lists get a node even when empty, but empty slots get
// none, so each spell node carries its slot number.
void write_spell_list(const HERODEF& hero, NODE* lists, int32_t l) {
    NODE* list = APPENDCHILDNODE(lists, "list", l);
    SETCHILDNODE(list, "name", hero.LIST_NAME[l]);
    NODE* spells = SETCHILDNODE(list, "spells");
    for (int32_t j = 0; j < 24; ++j) {
        const SPELLLIST& s = hero.SPELL_LISTS[l][j];
        if (s.ATTACK <= 0) continue;
        NODE* spell = APPENDCHILDNODE(spells, "spell", j);
        // Undoes the shift: ATTACK 5 with LEARNED 10 is written as attack 4, learnlev 9. LEARNED 0
        // becomes the bare node "itemlearn".
        SETCHILDNODE(spell, "attack", s.ATTACK - 1);
        if (s.LEARNED < 1)
            SETCHILDNODE(spell, "itemlearn");
        else
            SETCHILDNODE(spell, "learnlev", s.LEARNED - 1);
    }
    if (hero.LIST_TYPE[l] == 1) SETCHILDNODE(list, "use_lmp");
    if (hero.LIST_TYPE[l] == 2) SETCHILDNODE(list, "random");
}

// Single tags are written only when above 0, while the "checks" node is created even when the hero
// has none. A check of another kind than LEVEL is logged and left out, matching what read_range
// accepts.
void write_tags(const HERODEF& hero, NODE* node) {
    NODE* tags = SETCHILDNODE(node, "tags");
    const std::pair<const char*, int32_t> single[] = {
        {"have_hero", hero.HAVE_TAG},
        {"is_alive", hero.ALIVE_TAG},
        {"is_leader", hero.LEADER_TAG},
        {"is_active", hero.ACTIVE_TAG},
    };
    for (const auto& [name, tag] : single)
        if (tag > 0) SETCHILDNODE(tags, name, tag);
    NODE* checks = SETCHILDNODE(tags, "checks");
    for (const TAGRANGECHECK& c : hero.CHECKS) {
        if (c.KIND != LEVEL) {
            DEBUG("save_hero_as_reload: Unsupported hero tag check range kind \"" +
                  std::to_string(c.KIND) + "\" for " + hero.NAME);
            continue;
        }
        NODE* range = APPENDCHILDNODE(checks, "range");
        SETCHILDNODE(range, "kind", "level");
        SETCHILDNODE(range, "tag", c.TAG);
        SETCHILDNODE(range, "min", c.MIN);
        SETCHILDNODE(range, "max", c.MAX);
    }
}

void write_counterattacks(const HERODEF& hero, NODE* node) {
    NODE* counters = SETCHILDNODE(node, "counterattacks");
    // A stored 0 or less means no counterattack and writes nothing. A stored 8 is written as
    // attack 7, which counter_attack turns back into 8.
    if (hero.NON_ELEM_COUNTER_ATTACK > 0)
        SETCHILDNODE(SETCHILDNODE(counters, "nonelemental"), "attack",
                     hero.NON_ELEM_COUNTER_ATTACK - 1);
    NODE* elemental = SETCHILDNODE(counters, "elemental");
    for (int32_t e = 0; e < elements_in_use(); ++e)
        if (hero.ELEM_COUNTER_ATTACK[e] > 0)
            SETCHILDNODE(APPENDCHILDNODE(elemental, "element", e), "attack",
                         hero.ELEM_COUNTER_ATTACK[e] - 1);
    NODE* statdamage = SETCHILDNODE(counters, "statdamage");
    for (int32_t s = 0; s < STAT_COUNT; ++s)
        if (hero.STAT_COUNTER_ATTACK[s] > 0)
            SETCHILDNODE(APPENDCHILDNODE(statdamage, "stat", s), "attack",
                         hero.STAT_COUNTER_ATTACK[s] - 1);
}

// Creates the document on first use, with an unnamed root. Scratch nodes are direct children of
// that root, which is what lets the cleanup count and list those left over.
RELOAD::DOC* scratch_doc() {
    if (!GLOBAL_RELOAD_DOC) {
        GLOBAL_RELOAD_DOC = CREATEDOCUMENT();
        if (!GLOBAL_RELOAD_DOC) {
            FATALERROR("Could not create the scratch RELOAD document");
            return nullptr;
        }
        SETROOTNODE(GLOBAL_RELOAD_DOC, CREATENODE(GLOBAL_RELOAD_DOC, ""));
    }
    return GLOBAL_RELOAD_DOC;
}

}  // namespace

// ---- STATS --------------------------------------------------------------------------

namespace {
// This order defines the stat numbers, 0 for HP to 11 for HITS. It is used for the record's word
// pairs, the stat files and the "stat" nodes, so reordering it would make existing data load into
// the wrong stats.
constexpr int32_t STATS::*kStatFields[STAT_COUNT] = {
    &STATS::HP,  &STATS::MP,  &STATS::STR, &STATS::ACC, &STATS::DEF,   &STATS::DOG,
    &STATS::MAG, &STATS::WIL, &STATS::SPD, &STATS::CTR, &STATS::FOCUS, &STATS::HITS,
};
// Gives the writable STA something to refer to when the number is invalid.
int32_t stat_scratch = 0;
}  // namespace

int32_t& STATS::STA(int32_t i) {
    if (i < 0 || i >= STAT_COUNT) {
        showbug("STATS.STA: invalid stat " + std::to_string(i));
        // Reset on each bad access, so a value written through an earlier invalid reference is not
        // read back by the next one.
        stat_scratch = 0;
        return stat_scratch;
    }
    return this->*kStatFields[i];
}

// The read-only form gives 0 for an invalid stat without reporting it.
int32_t STATS::STA(int32_t i) const {
    return i >= 0 && i < STAT_COUNT ? this->*kStatFields[i] : 0;
}

// ---- The scratch document -------------------------------------------------------------

RELOAD::NODE* GET_RELOAD_EMPTY(const std::string& name) {
    DOC* doc = scratch_doc();
    // The new node is the caller's to free, normally by handing it to a ScratchNode. One that is
    // never freed stays below the scratch root until CLEANUP_GLOBAL_RELOAD_DOC.
    return ADDCHILD(DOCUMENTROOT(doc), CREATENODE(doc, name));
}

RELOAD::NODE* GET_RELOAD_COPY(RELOAD::NODE* node) {
    if (!node) return nullptr;
    DOC* doc = scratch_doc();
    // Brings in the whole subtree first. A document can be opened with its nodes still unread, and
    // the copy has to be complete because the source may be freed right after.
    LOADNODE(node, true);
    NODE* copy = CLONENODETREE(node, doc);
    return copy ? ADDCHILD(DOCUMENTROOT(doc), copy) : nullptr;
}

// Logs and frees every node still in the scratch document. Call it when no HERODEF or other
// ScratchNode is alive: a handle that still held a node would point to freed memory and free it
// again in its destructor.
void CLEANUP_GLOBAL_RELOAD_DOC() {
    if (!GLOBAL_RELOAD_DOC) return;
    NODE* root = DOCUMENTROOT(GLOBAL_RELOAD_DOC);
    if (!root || NUMCHILDREN(root) == 0) return;
    DEBUG("===WARNING: Leaked " + std::to_string(NUMCHILDREN(root)) + " global reload nodes===");
    for (NODE* ch = FIRSTCHILD(root); ch; ch = NEXTSIBLING(ch))
        DEBUGINFO("node: \"" + NODENAME(ch) + "\" " + GETSTRING(ch));
    FREECHILDREN(root);
}

// A ScratchNode is the sole owner of its node. Copying a handle clones the subtree, moving it
// passes the node on, and assigning a plain node pointer takes that node over.
ScratchNode::~ScratchNode() {
    if (node_) FREENODE(node_);
}

ScratchNode::ScratchNode(const ScratchNode& other) : node_(GET_RELOAD_COPY(other.node_)) {}

ScratchNode& ScratchNode::operator=(const ScratchNode& other) {
    // The copy is made before the pointer assignment frees the old node. The self check avoids
    // cloning a tree just to replace it with itself.
    if (this != &other) *this = GET_RELOAD_COPY(other.node_);
    return *this;
}

ScratchNode::ScratchNode(ScratchNode&& other) noexcept : node_(other.node_) {
    other.node_ = nullptr;
}

ScratchNode& ScratchNode::operator=(ScratchNode&& other) noexcept {
    if (this != &other) {
        *this = other.node_;
        // The pointer assignment has already freed this handle's old node and taken the other's.
        // Clearing the source leaves one owner, without which both destructors would free the same
        // node.
        other.node_ = nullptr;
    }
    return *this;
}

ScratchNode& ScratchNode::operator=(RELOAD::NODE* node) {
    // Assigning the node already held must do nothing, since freeing it first would leave the
    // handle with a dead pointer. Assigning null frees the node and leaves the handle empty.
    if (node != node_) {
        if (node_) FREENODE(node_);
        node_ = node;
    }
    return *this;
}

// ---- Records ----------------------------------------------------------------------------

HERODEF::HERODEF(int32_t heronum) {
    // Multipliers start at 1.0, the neutral value. Both loaders rely on this for elements their
    // source does not mention.
    ELEMENTALS.fill(1.0f);
    CREATE_BLANK_HERO_RELD(*this, heronum);
}

// Replaces the whole record by a fresh one, which also frees the old RELD tree. The second
// parameter is ignored; the new RELD node carries -1.
void CLEARHERODATA(HERODEF& hero, int32_t) {
    hero = HERODEF(-1);
}

// Builds the default tree with six battle menu rows, in this order: weapon, the spell lists 0 to
// 3, items. Heroes loaded from a ".dt0" record keep this tree, as the record has no menus.
void CREATE_BLANK_HERO_RELD(HERODEF& hero, int32_t heronum) {
    hero.RELD = GET_RELOAD_EMPTY("hero");
    SETCONTENT(hero.RELD, heronum);
    NODE* menus = SETCHILDNODE(hero.RELD, "battle_menus");
    ADD_HERO_BATTLE_MENU_ITEM(menus, "weapon");
    for (int32_t l = 0; l < 4; ++l) ADD_HERO_BATTLE_MENU_ITEM(menus, "spells", l);
    ADD_HERO_BATTLE_MENU_ITEM(menus, "items");
    SETCHILDNODE(hero.RELD, "stat_options");
}

// The kind is stored as a child of the "kind" node. "attack" and "spells" carry value, "weapon"
// and "items" ignore it, and any other kind leaves the "kind" node empty.
RELOAD::NODE* ADD_HERO_BATTLE_MENU_ITEM(RELOAD::NODE* parent, const std::string& kind,
                                        int32_t value) {
    NODE* menu = APPENDCHILDNODE(parent, "menu");
    NODE* kindnode = SETCHILDNODE(menu, "kind");
    if (kind == "weapon" || kind == "items")
        SETCHILDNODE(kindnode, kind);
    else if (kind == "attack" || kind == "spells")
        SETCHILDNODE(kindnode, kind, value);
    UPGRADE_HERO_BATTLE_MENU_ITEM(menu);
    return menu;
}

// Adds just the children that are absent, so it keeps existing settings and can be run on the same
// item again.
void UPGRADE_HERO_BATTLE_MENU_ITEM(RELOAD::NODE* menu) {
    if (!GETCHILDNODEEXISTS(menu, "caption")) SETCHILDNODE(menu, "caption", "");
    for (const char* name : {"color", "enable_tag1", "enable_tag2", "hide_disabled"})
        if (!GETCHILDNODEEXISTS(menu, name)) SETCHILDNODE(menu, name, 0);
}

void LOADHERODATA(HERODEF& hero, int32_t index) {
    if (refuse_negative("loadherodata", index)) {
        CLEARHERODATA(hero);
        return;
    }
    bool found = false;
    if (DOC* doc = LOADDOCUMENT(heroes_reld())) {
        if (NODE* node = EXT::NODEBYPATH(doc, "/hero[" + std::to_string(index) + "]")) {
            LOAD_HERO_FROM_RELOAD(hero, node, index);
            found = true;
        }
        // The hero stays valid after this, because its RELD is a copy in the scratch document and
        // not a node of this one.
        FREEDOCUMENT(doc);
    }
    // Reached both when the file cannot be loaded and when it has no node for this hero.
    if (!found) LOAD_HERO_FROM_OLD_DT0(dt0_lump(), hero, index);
}

// The ".dt0" record is written first, so it is stored even if no tree document can be created. The
// file is loaded with OPTNODELAY because the same path is overwritten below, and nodes still
// unread would depend on the old contents.
void SAVEHERODATA(const HERODEF& hero, int32_t index) {
    if (refuse_negative("saveherodata", index)) return;
    SAVE_HERO_AS_OLD_DT0(dt0_lump(), hero, index);
    const std::string path = heroes_reld();
    DOC* doc = LOADDOCUMENT(path, OPTNODELAY);
    if (!doc) {
        DEBUG("heroes doc not found, create it");
        doc = CREATEDOCUMENT();
        if (!doc) return;
    }
    if (!DOCUMENTROOT(doc)) SETROOTNODE(doc, CREATENODE(doc, "heroes"));
    // The final true creates the hero node when the path finds none, so a new hero needs no
    // separate step.
    SAVE_HERO_AS_RELOAD(hero, EXT::NODEBYPATH(doc, "/hero[" + std::to_string(index) + "]", true));
    SERIALIZEBIN(path, doc);
    FREEDOCUMENT(doc);
}

// Passes heroes 0 to last through edit and saves them, loading and writing the tree file once
// instead of once per hero. Each ".dt0" record is written inside the loop; the tree reaches the
// disk at the end.
void edit_every_hero(int32_t last, const std::function<void(HERODEF&)>& edit) {
    if (last < 0) return;
    const std::string path = heroes_reld();
    DocPtr doc(LOADDOCUMENT(path, OPTNODELAY));
    // A file that cannot be read whole still gives hero 0 what LOADHERODATA
    // reads of it; its first save then replaces the file by a new document,
    // and every later hero is read from that.
    const bool whole = doc != nullptr;
    if (!doc) {
        DEBUG("heroes doc not found, create it");
        doc.reset(CREATEDOCUMENT());
    }
    if (!doc) {
        // Fallback without a shared document: each hero makes the full trip through LOADHERODATA
        // and SAVEHERODATA. The 64-bit counter lets the loop end even when last is the largest
        // int32.
        for (int64_t n = 0; n <= last; ++n) {
            const auto i = static_cast<int32_t>(n);
            HERODEF hero;
            LOADHERODATA(hero, i);
            edit(hero);
            SAVEHERODATA(hero, i);
        }
        return;
    }
    if (!DOCUMENTROOT(doc.get())) SETROOTNODE(doc.get(), CREATENODE(doc.get(), "heroes"));
    NODE* root = DOCUMENTROOT(doc.get());
    const std::unordered_map<int64_t, NODE*> stored = first_hero_nodes(root);
    for (int64_t n = 0; n <= last; ++n) {
        const auto i = static_cast<int32_t>(n);
        const auto found = stored.find(i);
        HERODEF hero;
        if (i == 0 && !whole)
            LOADHERODATA(hero, 0);
        else if (found != stored.end())
            LOAD_HERO_FROM_RELOAD(hero, found->second, i);
        else
            LOAD_HERO_FROM_OLD_DT0(dt0_lump(), hero, i);
        edit(hero);
        SAVE_HERO_AS_OLD_DT0(dt0_lump(), hero, i);
        // Saving frees the children of a hero node but keeps the node itself, so the pointers in
        // stored remain valid and the hero keeps its place in the file.
        SAVE_HERO_AS_RELOAD(hero, found != stored.end() ? found->second : APPENDCHILDNODE(root, "hero", i));
    }
    SERIALIZEBIN(path, doc.get());
}

// Reads many heroes while opening the tree file once. The document stays open in doc_ because
// stored_ points into it.
void HeroReader::load(HERODEF& hero, int32_t index) {
    if (index < 0) {
        LOADHERODATA(hero, index);
        return;
    }
    if (!opened_) {
        // Set before the attempt, so a file that cannot be loaded is not tried again for each
        // hero; they all come from the ".dt0" lump instead.
        opened_ = true;
        doc_.reset(LOADDOCUMENT(heroes_reld()));
        if (doc_) stored_ = first_hero_nodes(DOCUMENTROOT(doc_.get()));
    }
    const auto found = stored_.find(index);
    if (found != stored_.end())
        LOAD_HERO_FROM_RELOAD(hero, found->second, index);
    else
        LOAD_HERO_FROM_OLD_DT0(dt0_lump(), hero, index);
}

// The node must not be the hero's own RELD, because clearing the hero frees that tree before the
// node is read.
void LOAD_HERO_FROM_RELOAD(HERODEF& hero, RELOAD::NODE* node, int32_t) {
    CLEARHERODATA(hero);
    if (!node) return;
    LOADNODE(node, true);
    // Marks an absent "default_level". The save writes that child only from 0 upward, so the
    // distinction survives a round trip.
    hero.DEF_LEVEL = -1;
    walk_children(node, kLoadFn, [&](NODE* ch, std::string_view name) {
        for (const HeroChild& c : kHeroChildren) {
            if (name != c.name) continue;
            c.read(hero, ch);
            return true;
        }
        return false;
    });
    // Keeps the complete node, including the battle menus and stat options that HERODEF has no
    // fields for. SAVE_HERO_AS_RELOAD copies those two back from here.
    hero.RELD = GET_RELOAD_COPY(node);
}

void SAVE_HERO_AS_RELOAD(const HERODEF& hero, RELOAD::NODE* node) {
    if (!node) return;
    // The node is rebuilt from nothing, so children not written below are lost. It must not be the
    // hero's own RELD, whose menus and stat options are still needed further down.
    FREECHILDREN(node);
    NODE* name = SETCHILDNODE(node, "name", hero.NAME);
    if (hero.MAX_NAME_LEN > 0) SETCHILDNODE(name, "maxlen", hero.MAX_NAME_LEN);

    NODE* appearance = SETCHILDNODE(node, "appearance");
    WRITEPICPALNODE(appearance, "walkabout", hero.WALK_SPRITE, hero.WALK_SPRITE_PAL);
    WRITEPICPALNODE(appearance, "portrait", hero.PORTRAIT, hero.PORTRAIT_PAL);
    NODE* battle = WRITEPICPALNODE(appearance, "battle", hero.SPRITE, hero.SPRITE_PAL);
    WRITEXYPAIRNODE(battle, "hand_a", hero.HAND_POS[0]);
    WRITEXYPAIRNODE(battle, "hand_b", hero.HAND_POS[1]);

    if (hero.DEF_LEVEL >= 0) SETCHILDNODE(node, "default_level", hero.DEF_LEVEL);
    SETCHILDNODE(node, "default_weapon", hero.DEF_WEAPON);
    SETCHILDNODE(node, "exp_mult", hero.EXP_MULT);
    WRITESTATSNODE(node, "stats_at_zero", hero.LEV0);
    WRITESTATSNODE(node, "stats_at_max", hero.LEVMAX);
    copy_from_reld(hero, node, "battle_menus");

    NODE* lists = SETCHILDNODE(node, "spell_lists");
    for (int32_t l = 0; l < 4; ++l) write_spell_list(hero, lists, l);

    // Elements left out here read back as 1.0. A multiplier of 1.00004 rounds to 10000 and is
    // skipped, while 0.5 gives 5000 and is written.
    NODE* elements = SETCHILDNODE(node, "elements");
    for (int32_t e = 0; e < elements_in_use(); ++e) {
        // Multipliers that differ from 1.0 only below a ten-thousandth are
        // float noise, not an author's setting.
        if (round_to_int32_saturating(double{hero.ELEMENTALS[e]} * 10000) == 10000) continue;
        SETCHILDNODE(APPENDCHILDNODE(elements, "element", e), "damage", double{hero.ELEMENTALS[e]});
    }

    // The tree carries these three bits as bare nodes whose presence means set. They must match
    // the numbers in kHeroChildren.
    const std::pair<const char*, int32_t> flags[] = {
        {"rename_on_add", 24}, {"rename_on_status", 25}, {"hide_empty_lists", 26}};
    for (const auto& [flag, bit] : flags)
        if ((hero.BITS[bit / 16] >> (bit % 16)) & 1) SETCHILDNODE(node, flag);

    write_tags(hero, node);
    if (!copy_from_reld(hero, node, "stat_options")) SETCHILDNODE(node, "stat_options");
    write_counterattacks(hero, node);
}

// Fills the hero from one fixed-size record, or leaves it cleared when the index, the record size
// or the read fails. The record has no experience multiplier, tag checks, counterattacks or battle
// menus, so those keep their cleared values.
void LOAD_HERO_FROM_OLD_DT0(const std::string& filename, HERODEF& hero, int32_t index) {
    CLEARHERODATA(hero);
    if (index < 0 || index > GEN[genLastHero]) {
        DEBUG("load_hero_from_old_dt0: fail on record:" + std::to_string(index));
        return;
    }
    // The record size is per game and given in bytes; 858 bytes are 429 words.
    const int32_t recwords = GETBINSIZE(10) / 2;
    if (recwords <= 0) return;
    // At least 429 words and zero-filled, so the fixed offsets below stay inside the buffer and
    // fields beyond a shorter record read as 0.
    std::vector<int32_t> buf(static_cast<size_t>(std::max(recwords, kDt0Words)), 0);
    if (!LOADRECORD(buf, filename, recwords, index, true, true)) return;

    hero.NAME = read_dt0_string(buf, kNameWord, kNameCap);
    hero.SPRITE = buf[kSpriteWord];
    hero.SPRITE_PAL = buf[kSpritePalWord];
    hero.WALK_SPRITE = buf[kWalkWord];
    hero.WALK_SPRITE_PAL = buf[kWalkPalWord];
    hero.DEF_LEVEL = buf[kDefLevelWord];
    hero.DEF_WEAPON = buf[kDefWeaponWord];
    stats_from_pairs(std::span(buf).subspan(kStatsWord, 2 * STAT_COUNT), &hero.LEV0, &hero.LEVMAX);
    for (int32_t l = 0; l < 4; ++l)
        for (int32_t j = 0; j < 24; ++j) {
            // Copied unchanged: the record uses the same plus-one encoding as SPELLLIST, unlike
            // the tree.
            hero.SPELL_LISTS[l][j].ATTACK = buf[spell_word(l, j)];
            hero.SPELL_LISTS[l][j].LEARNED = buf[spell_word(l, j) + 1];
        }
    hero.PORTRAIT = buf[kPortraitWord];
    for (int32_t i = 0; i < 3; ++i) hero.BITS[i] = buf[kBitsWord + i];
    for (int32_t l = 0; l < 4; ++l)
        hero.LIST_NAME[l] = read_dt0_string(buf, kListNameWord + 11 * l, kListNameCap);
    hero.PORTRAIT_PAL = buf[kPortraitPalWord];
    for (int32_t l = 0; l < 4; ++l) hero.LIST_TYPE[l] = buf[kListTypeWord + l];
    hero.HAVE_TAG = buf[kTagsWord];
    hero.ALIVE_TAG = buf[kTagsWord + 1];
    hero.LEADER_TAG = buf[kTagsWord + 2];
    hero.ACTIVE_TAG = buf[kTagsWord + 3];
    hero.MAX_NAME_LEN = buf[kMaxNameLenWord];
    hero.HAND_POS[0] = XYPAIR(buf[kHandWord], buf[kHandWord + 1]);
    hero.HAND_POS[1] = XYPAIR(buf[kHandWord + 2], buf[kHandWord + 3]);
    // A record of an older layout, shorter than the block of multipliers,
    // has none: they stay 1.0.
    if (recwords >= kDt0Words)
        for (int32_t k = 0; k < elements_in_use(); ++k)
            hero.ELEMENTALS[k] = DESERSINGLE(buf, kElementalsWord + 2 * k);
}

// Unlike the loader, this does not compare the index with genLastHero, so a hero past the current
// last one can be written.
void SAVE_HERO_AS_OLD_DT0(const std::string& filename, const HERODEF& hero, int32_t index) {
    if (refuse_negative("save_hero_as_old_dt0", index)) return;
    const int32_t recwords = GETBINSIZE(10) / 2;
    if (recwords <= 0) {
        DEBUG("save_hero_as_old_dt0: this game's .dt0 records have no size; hero " +
              std::to_string(index) + " not written");
        return;
    }
    std::vector<int32_t> buf(static_cast<size_t>(std::max(recwords, kDt0Words)), 0);
    // Starts from the stored record, so words beyond this engine's 429 in a longer record are
    // kept. The result is not checked, since a new hero has no record yet.
    LOADRECORD(buf, filename, recwords, index, false);
    std::span<int32_t> rec(buf);

    WRITEBADBINSTRING(hero.NAME, rec, kNameWord, kNameCap);
    set_word(rec, kSpriteWord, hero.SPRITE);
    set_word(rec, kSpritePalWord, hero.SPRITE_PAL);
    set_word(rec, kWalkWord, hero.WALK_SPRITE);
    set_word(rec, kWalkPalWord, hero.WALK_SPRITE_PAL);
    set_word(rec, kDefLevelWord, hero.DEF_LEVEL);
    set_word(rec, kDefWeaponWord, hero.DEF_WEAPON);
    stats_to_pairs(rec.subspan(kStatsWord, 2 * STAT_COUNT), hero.LEV0, hero.LEVMAX);
    for (int32_t l = 0; l < 4; ++l)
        for (int32_t j = 0; j < 24; ++j) {
            set_word(rec, spell_word(l, j), hero.SPELL_LISTS[l][j].ATTACK);
            set_word(rec, spell_word(l, j) + 1, hero.SPELL_LISTS[l][j].LEARNED);
        }
    set_word(rec, kPortraitWord, hero.PORTRAIT);
    for (int32_t i = 0; i < 3; ++i) set_word(rec, kBitsWord + i, hero.BITS[i]);
    for (int32_t l = 0; l < 4; ++l)
        WRITEBADBINSTRING(hero.LIST_NAME[l], rec, kListNameWord + 11 * l, kListNameCap);
    set_word(rec, kPortraitPalWord, hero.PORTRAIT_PAL);
    for (int32_t l = 0; l < 4; ++l) set_word(rec, kListTypeWord + l, hero.LIST_TYPE[l]);
    set_word(rec, kTagsWord, hero.HAVE_TAG);
    set_word(rec, kTagsWord + 1, hero.ALIVE_TAG);
    set_word(rec, kTagsWord + 2, hero.LEADER_TAG);
    set_word(rec, kTagsWord + 3, hero.ACTIVE_TAG);
    set_word(rec, kMaxNameLenWord, hero.MAX_NAME_LEN);
    // Four words from 297 on: X and Y of the first hand, then X and Y of the second.
    for (int32_t f = 0; f < 2; ++f) {
        set_word(rec, kHandWord + 2 * f, hero.HAND_POS[f].X);
        set_word(rec, kHandWord + 2 * f + 1, hero.HAND_POS[f].Y);
    }
    if (GETFIXBIT(fixHeroElementals) == NO)
        showbug("possible corruption: tried to save hero data with fixHeroElementals=0");
    // The whole block is written, with 1.0 for elements not in use, so an element the game adds
    // later starts neutral instead of with a stale value.
    for (int32_t k = 0; k < MAX_ELEMENTS; ++k)
        SERSINGLE(rec, kElementalsWord + 2 * k, k < elements_in_use() ? hero.ELEMENTALS[k] : 1.0f);
    STORERECORD(buf, filename, recwords, index);
}

// Reads 24 shorts in the interleaved order of stats_from_pairs. All are read before either STATS
// is changed.
void LOADSTATS2(int32_t fh, STATS* lev0, STATS* levmax) {
    if (!lev0 || !levmax) return;
    std::array<int32_t, 2 * STAT_COUNT> pairs{};
    for (int32_t& w : pairs) w = READSHORT(fh, -1);
    stats_from_pairs(pairs, lev0, levmax);
}

void SAVESTATS2(int32_t fh, const STATS* lev0, const STATS* levmax) {
    if (!lev0 || !levmax) return;
    std::array<int32_t, 2 * STAT_COUNT> pairs{};
    stats_to_pairs(pairs, *lev0, *levmax);
    for (int32_t w : pairs) WRITESHORT(fh, -1, w);
}

// One STATS alone, as 12 consecutive shorts in stat order; this layout is not interchangeable with
// the paired one of LOADSTATS2.
void LOADSTATS(int32_t fh, STATS* stats) {
    if (!stats) return;
    for (int32_t i = 0; i < STAT_COUNT; ++i) stats->STA(i) = READSHORT(fh, -1);
}

void SAVESTATS(int32_t fh, const STATS* stats) {
    if (!stats) return;
    for (int32_t i = 0; i < STAT_COUNT; ++i) WRITESHORT(fh, -1, stats->STA(i));
}

// ---- Small nodes -----------------------------------------------------------------------

void READSTATSNODE(RELOAD::NODE* node, STATS& stats) {
    walk_children(node, "readstatsnode", [&](NODE* ch, std::string_view name) {
        if (name != "stat") return false;
        const int32_t s = int_of(ch);
        if (s < 0 || s >= STAT_COUNT)
            DEBUGINFO("ReadStatsNode: unknown stat id " + std::to_string(s));
        else
            stats.STA(s) = static_cast<int32_t>(GETCHILDNODEINT(ch, "value"));
        return true;
    });
}

RELOAD::NODE* WRITESTATSNODE(RELOAD::NODE* parent, const std::string& name, const STATS& stats) {
    // Appends without looking for an existing node of that name, so a second call on the same
    // parent would add a duplicate. SAVE_HERO_AS_RELOAD avoids this by freeing the children first.
    NODE* node = APPENDCHILDNODE(parent, name);
    for (int32_t s = 0; s < STAT_COUNT; ++s)
        SETCHILDNODE(APPENDCHILDNODE(node, "stat", s), "value", stats.STA(s));
    return node;
}

RELOAD::NODE* WRITEXYPAIRNODE(RELOAD::NODE* parent, const std::string& name, XYPAIR pair) {
    NODE* node = SETCHILDNODE(parent, name);
    SETCHILDNODE(node, "x", pair.X);
    SETCHILDNODE(node, "y", pair.Y);
    return node;
}

RELOAD::NODE* WRITEPICPALNODE(RELOAD::NODE* parent, const std::string& name, int32_t pic,
                              int32_t pal) {
    NODE* node = SETCHILDNODE(parent, name);
    SETCHILDNODE(node, "pic", pic);
    // A negative palette is expressed by leaving the child out, which read_pic_pal turns back into
    // -1.
    if (pal >= 0) SETCHILDNODE(node, "pal", pal);
    return node;
}

// ---- Queries ----------------------------------------------------------------------------

std::string GETHERONAME(int32_t index, bool default_name) {
    std::string name;
    if (index >= 0) {
        HERODEF hero;
        LOADHERODATA(hero, index);
        name = hero.NAME;
    }
    // With default_name an unnamed hero 5 gives "Hero 5". A negative index skips the load and also
    // gets this form, as in "Hero -1".
    if (name.empty() && default_name) return "Hero " + std::to_string(index);
    return name;
}

// Frames other than 0 and 1 return a default pair before anything is loaded, which keeps the
// HAND_POS index in range.
XYPAIR GETHEROHANDPOS(int32_t index, int32_t frame) {
    if (frame < 0 || frame > 1) return {};
    HERODEF hero;
    LOADHERODATA(hero, index);
    return hero.HAND_POS[frame];
}

// The presence of the "hide" node decides, not its value: stat 3 is hidden when
// "/stat_options/stat[3]/hide" exists in the hero's RELD tree.
bool SHOULD_HIDE_HERO_STAT(const HERODEF& hero, int32_t stat) {
    return hero.RELD && EXT::NODEBYPATH(hero.RELD.get(),
                                        "/stat_options/stat[" + std::to_string(stat) + "]/hide");
}

// Loads the complete hero for one answer. Code that asks about several stats does better to load
// the HERODEF once and use the other overload.
bool SHOULD_HIDE_HERO_STAT(int32_t heronum, int32_t stat) {
    HERODEF hero;
    LOADHERODATA(hero, heronum);
    return SHOULD_HIDE_HERO_STAT(hero, stat);
}
