// Battle data for fixture games, written from the byte layouts of the
// records: the joined attack record (".dt6" words 0-39, "attack.bin" from
// word 40), enemies (".dt1") and formations (".for"), and the general data's
// UI colour node that pins all 54 UI colours of palette 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture_game.h"

namespace qeltest {

// Word w of attack n's joined record, in the lump that holds it.
class JoinedAttack {
  public:
    JoinedAttack(FixtureGame& g, int n) : g_(g), n_(n) {}
    JoinedAttack& word(int w, int32_t v);
    // Bit b of the bit set at word set.
    JoinedAttack& bit(int set, int b);
    // A packed string, which may run from ".dt6" on into "attack.bin".
    JoinedAttack& packed(int w, const std::string& text);
    // A two-word float (only in "attack.bin").
    JoinedAttack& single(int w, float f);
    // The name: one character a word at word 24, word 25 skipped.
    JoinedAttack& name(const std::string& text);

  private:
    FixtureGame& g_;
    int n_;
};

// Sets fix bit 29: the attacks' aim and damage multipliers and randomization
// are read as stored (without it every attack is randomized by 20 % and its
// multipliers are 1.0).
void with_aim_and_damage_data(FixtureGame& g);

// Words and bits of the joined attack record.
namespace atkword {
constexpr int PICTURE = 0, PAL = 1, ANIM_PATTERN = 2, TARG_CLASS = 3, TARG_SET = 4, DAMAGE_MATH = 5, AIM_MATH = 6,
              BASE_ATK_STAT = 7, MP_COST = 8, HP_COST = 9, MONEY_COST = 10, EXTRA_DAMAGE = 11, ATTACKER_ANIM = 14,
              ATTACK_ANIM = 15, ATTACK_DELAY = 16, HITS = 17, TARG_STAT = 18, PREFER_TARG = 19, SET_A = 20,
              CAPTION_TIME = 36, CAPTION = 37, CAPTION_DELAY = 57, SET_B = 65, SOUND_EFFECT = 99,
              TRANSMOG_ENEMY = 118, WEP_PICTURE = 313, WEP_PAL = 314, WEP_HANDLE = 315, TURN_DELAY = 319,
              DRAMATIC_PAUSE = 320, ATK_MULT = 329, DEF_MULT = 331, ABSORB_RATE = 335, RANDOMIZATION = 337,
              COUNTERATTACK_PROVOKE = 340;
// The two tag records: word TAGSET + 3 i holds TAG, then CONDITION and TAGCHECK.
constexpr int TAGSET = 59;
// Item costs: word ITEM + 2 i the item + 1, the next its number.
constexpr int ITEM = 93;
// Bit set A.
constexpr int CURE_INSTEAD_OF_HARM = 0, DIVIDE_SPREAD_DAMAGE = 1, ABSORB_DAMAGE = 2, UNREVERSABLE_PICTURE = 3,
              CAN_STEAL_ITEM = 4, ELEMENT_0 = 5, IGNORE_EXTRA_HITS = 49, ERASE_REWARDS = 50, DO_NOT_RANDOMIZE = 61,
              DAMAGE_CAN_BE_ZERO = 62, FORCE_RUN = 63;
// Bit set B.
constexpr int MUTABLE = 0, FAIL_IF_TARG_STUN = 3, NO_CHAIN_ON_FAILURE = 7, CANCEL_TARGETS_ATTACK = 12,
              NOT_CANCELLABLE_BY_ATTACKS = 13, NO_SPAWN_ON_ATTACK = 14, RECHECK_COSTS_AFTER_DELAY = 17,
              TARG_DOES_NOT_FLINCH = 18, NONBLOCKING = 20, FORCE_VICTORY = 21, FORCE_BATTLE_EXIT = 22,
              NEVER_TRIGGER_ELEMENTAL_COUNTERATTACKS = 23;
}  // namespace atkword

// One of an attack's three chains, as its words and chain bits store it.
struct FixtureChain {
    int attack = -1;  // -1 none
    int rate = 100, mode = 0, val1 = 0, val2 = 0;
    bool must_know = false, no_delay = false, nonblocking = false, dont_retarget = false, invert = false;
};
enum class ChainKind { chain, else_chain, instead };
void put_chain(JoinedAttack& a, ChainKind kind, const FixtureChain& ch);

// The enemy flags: bits of the bit set at word 74.
enum class EnemyFlag : int {
    harmed_by_cure = 54,
    mp_idiot,
    is_boss,
    unescapable,
    die_without_boss,
    flee_instead_of_die,
    enemy_untargetable,
    hero_untargetable,
    death_unneeded,
    never_flinch,
    ignore_for_alone,
};

// An enemy record's fields that battles read; enemies are numbered as stored.
struct FixtureEnemy {
    std::string name;
    int pic = 0, pal = -1, size = 0;  // size: 0 small, 1 medium, 2 large
    // HP, MP, STR, ACC, DEF, DOG, MAG, WIL, SPD, CTR, FOCUS, HITS.
    std::array<int, 12> stats{};
    std::vector<EnemyFlag> flags;
    int gold = 0, exper = 0, item = 0, item_rate = 0, rare_item = 0, rare_item_rate = 0;
    int dissolve = 0, dissolve_length = 0, dissolve_in = 0, dissolve_in_length = 0, death_sound = 0;
    std::pair<int, int> cursor_offset{0, 0};
    // Enemy + 1 (0 none).
    int spawn_on_death = 0, spawn_non_elemental_death = 0, spawn_how_many = 1;
    int bequest_attack = 0;  // attack + 1
    std::vector<std::pair<int, float>> elementals;  // (element, multiplier); others 1.0
    // The AI lists, attack + 1 (0 empty).
    std::array<int, 5> regular_ai{}, desperation_ai{}, alone_ai{};
    int thievability = 0, steal_item = 0, steal_rate = 0, steal_rare_item = 0, steal_rare_rate = 0;
    // Enemy + 1: spawned when alone, on a non-elemental hit, on a hit of an element.
    int spawn_when_alone = 0, spawn_non_elemental_hit = 0;
    std::vector<std::pair<int, int>> spawn_elemental_hit;  // (element, enemy + 1)
    bool all_elements_on_hit = false;
    // Counterattacks, attack + 1.
    std::vector<std::pair<int, int>> elem_counter_attack;  // (element, attack + 1)
    int non_elem_counter_attack = 0;
    std::array<int, 12> stat_counter_attack{};
};
// Record n of ".dt1".
void put_enemy(FixtureGame& g, int n, const FixtureEnemy& e);

struct FixtureFormationSlot {
    int enemy = -1;  // -1 empty
    int x = 0, y = 0;
};
struct FixtureFormation {
    std::array<FixtureFormationSlot, 8> slots;
    int background = 0, music = -1, background_frames = 1, background_ticks = 0;
    int victory_tag = 0, death_action = 0, hero_form = 0;
};
// Record n of ".for".
void put_formation(FixtureGame& g, int n, const FixtureFormation& f);

// A sprite set whose frames are one colour each, colour + f for frame f,
// with the left column marked in colour mark (so that a mirrored frame shows).
FixtureSpriteSet marked_set(int32_t number, int w, int h, int colour, int mark, int frames = 1);
// The hero battle sprites ("heroes.rgfx": 8 frames of 32 x 40 with the hero
// frame ids), the small enemies ("enemies.rgfx", set n taking old small-enemy
// number n) and the backdrops ("backdrops.rgfx"); the general data words that
// count them follow.
void put_battle_sprites(FixtureGame& g, const std::vector<FixtureSpriteSet>& heroes,
                        const std::vector<FixtureSpriteSet>& small_enemies,
                        const std::vector<FixtureSpriteSet>& backdrops);

// The attack sprites ("attacks.rgfx", 3 frames each) and the weapons
// ("weapons.rgfx", 2 frames each); the general data words that count them follow.
void put_attack_sprites(FixtureGame& g, const std::vector<FixtureSpriteSet>& attacks,
                        const std::vector<FixtureSpriteSet>& weapons);

// general.reld's "uicolors" node for master palette 0: UI colour n is palette
// index ui(n), box style s has background bgcol(s), edge edgecol(s) and no
// border sprite.
ReloadNode uicolors_node(int (*ui)(int), int (*bgcol)(int), int (*edgecol)(int));

}  // namespace qeltest
