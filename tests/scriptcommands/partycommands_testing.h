// Shared by the tests of the party, hero, NPC and item commands: the slice
// commands' play state (the game's slice tree, four hero walkabouts, every id
// named) over a fixture game of their own with heroes, items and attacks
// written into the game folder from the record layouts, its general data in
// GEN, and the current map's NPC definitions and instances set in the play
// state. The heroes join through the party's own ADDHERO. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_udts.h"
#include "game/menustuf.h"
#include "game/walkabouts.h"
#include "gamedata/gamestrings.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/levels.h"
#include "gamedata/npcs.h"
#include "scriptcommands/scriptcommands_npcs.h"
#include "slicecommands_testing.h"
#include "support/fixture_game.h"

namespace cmdtest {

using Def = FixtureGame::Def;

// Words of a hero definition record (".dt0").
namespace heroword {
constexpr int BATTLE_SPRITE = 17, BATTLE_PAL = 18, WALK_SPRITE = 19, WALK_PAL = 20, DEF_LEVEL = 21,
              DEF_WEAPON = 22, LEV0 = 23, LEVMAX = 24, SPELLS = 47, PORTRAIT = 239, PORTRAIT_PAL = 287,
              ALIVE_TAG = 293, HAND = 297;
// Spell list l, slot s: the attack + 1 offered, then LEARNED (level + 1, 0 only taught).
constexpr int spell(int list, int slot) { return SPELLS + 2 * (list * 24 + slot); }
}  // namespace heroword

// Words of an item record (".itm").
namespace itemword {
constexpr int EQUIP_SLOT = 49, TEACH = 50, OUTSIDE_USE = 51, WEP_PIC = 52, WEP_PAL = 53, STAT_BONUS = 54,
              EQUIP_BITS = 66, USE_RULE = 73, ELEMENTALS = 82, STACK = 210;
}  // namespace itemword

class PartyCommandTest : public SliceCommandTest {
  protected:
    // The items of the fixture game.
    static constexpr int32_t SWORD = 0, FIST = 1, POTION = 2, NOTE = 3, STAFF = 4;
    // The text box the note opens.
    static constexpr int32_t NOTE_BOX = 5;

    void SetUp() override {
        SliceCommandTest::SetUp();
        game_.gen[genLastHero] = 3;
        game_.gen[genLastItem] = STAFF;
        game_.gen[genLastAttack] = 9;
        game_.gen[26] = 10;  // the last hero battle sprite set
        game_.gen[30] = 40;  // the last walkabout set
        game_.gen[84] = 12;  // the last portrait
        game_.gen[genLastTextBox] = 9;
        // Hero 0: HP 100 at level 0 up to 1000 at level 99, default weapon the fist.
        hero(0).chars(0, "Ann").word(heroword::DEF_WEAPON, FIST).word(heroword::WALK_SPRITE, 3);
        hero(0).word(heroword::BATTLE_SPRITE, 2).word(heroword::PORTRAIT, 7).word(heroword::PORTRAIT_PAL, 4);
        hero(0).word(heroword::HAND, 11).word(heroword::HAND + 1, 12).word(heroword::HAND + 2, 13);
        for (int s = 0; s < 12; s++) hero(0).word(heroword::LEV0 + 2 * s, 100).word(heroword::LEVMAX + 2 * s, 1000);
        for (int h = 1; h <= 3; h++) {
            hero(h).chars(0, "Hero" + std::to_string(h)).word(heroword::DEF_WEAPON, FIST);
            hero(h).word(heroword::LEV0, 50).word(heroword::LEVMAX, 500);
        }
        item(SWORD).chars(0, "Sword").word(itemword::EQUIP_SLOT, 1).word(itemword::WEP_PIC, 6).word(itemword::WEP_PAL, 2);
        item(SWORD).bit(itemword::EQUIP_BITS, 0).word(itemword::STAT_BONUS + 2, 5);
        item(FIST).chars(0, "Fist").word(itemword::EQUIP_SLOT, 1).word(itemword::WEP_PIC, 1).bit(itemword::EQUIP_BITS, 0);
        item(POTION).chars(0, "Potion").word(itemword::STACK, 10);
        item(NOTE).chars(0, "Note").word(itemword::OUTSIDE_USE, -NOTE_BOX);
        item(STAFF).chars(0, "Staff").word(itemword::EQUIP_SLOT, 1);  // nobody may equip it
        // Weapons that change no element's damage.
        for (int32_t w : {SWORD, FIST, STAFF})
            for (int k = 0; k < 64; k++) item(w).single(itemword::ELEMENTALS + 2 * k, 1.0f);
        open_game();
        NPCS.assign(5, NPCTYPE{});
        for (int32_t d = 0; d < 5; d++) NPCS[d].PICTURE = d;
    }
    void TearDown() override {
        for (NPCINST& npc : NPC) CLEANNPCINST(npc);
        GLOBAL_STRINGS_BUFFER.clear();
        HEROTAGS.clear();
        ITEMTAGS.clear();
        SliceCommandTest::TearDown();
    }

    WordRecord hero(int n) { return game_.record(Def::dt0, n); }
    WordRecord item(int n) { return game_.record(Def::itm, n); }

    // Writes the game (again) into the game folder and reads its general data.
    void open_game() {
        CompiledScripts scripts;
        scripts.command_names = command_names_from_table();
        put_compiled_scripts(game_, scripts);
        game_.write_folder(WORKINGDIR);
        CLEAR_BINSIZE_CACHE();
        LOAD_SCRIPT_TRIGGERS_AND_NAMES();
        LOAD_ZVP();
        LOADGLOBALSTRINGS();
        LOAD_SPECIAL_TAG_CACHES();
        for (size_t w = 0; w < game_.gen.size(); w++) GEN[w] = game_.gen[w];
    }

    // Party slot `slot` gets hero `id` (through ADDHERO) at its definition's level.
    static void join(int32_t id, int32_t slot) { ADDHERO(id, slot, -1); }
    // An NPC instance of definition `def` at tile (x, y); negative `def` + 1 hides it.
    static void place_npc(int32_t instance, int32_t id, int32_t x, int32_t y) {
        NPCINST& npc = NPC[instance];
        CLEANNPCINST(npc);
        npc.ID = id;
        npc.X = x * 20;
        npc.Y = y * 20;
        if (id > 0) npc.SL = CREATE_WALKABOUT_SLICES(NPC_LAYER());
    }

    FixtureGame game_;
};

}  // namespace cmdtest
