// Shared by the walking and talking tests: the map-screen fixture with the
// embed codes installed, the sound effects recorded where PLAYSFX plays them,
// NPC definitions, a party, and the play state they change put back
// afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/audiofile.h"
#include "foundation/array.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/collision.h"
#include "game/embedtext.h"
#include "game/gameseams.h"
#include "game/game_maps.h"
#include "game/heromove.h"
#include "game/menustuf.h"
#include "game/moresubs.h"
#include "game/npcuse.h"
#include "game/textbox.h"
#include "gamedata/fades.h"
#include "gamedata/genwords.h"
#include "mapscreen_testing.h"
#include "support/fixture_game.h"
#include "support/scoped_hooks.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"
#include "ui/embedcodes.h"
#include "ui/menus.h"

namespace walktest {

// A script the code under test queued.
struct Queued {
    int32_t id;
    std::string type, loc;
    std::vector<int32_t> args;
};

// The MENUSOUND numbers (the effect + 1) of the effects played.
inline std::vector<int32_t> sounds;

// The script NPC definitions are given, so that a use of an NPC shows in the
// queue: USENPC queues it with the instance's reference -1 - n as argument 1.
constexpr int32_t NPC_SCRIPT = 45;

// The NPC instances whose use queued NPC_SCRIPT since the last call, oldest
// first; the queue is emptied.
inline std::vector<int32_t> npcs_used() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < array_length(MAINFIBREGROUP); i++) {
        const SCRIPTFIBRE* f = MAINFIBREGROUP[i];
        if (f->ID == NPC_SCRIPT && f->SCRIPTTYPE == "NPC" && f->ARGC > 1) out.push_back(-1 - f->ARGS[1]);
    }
    DEQUEUE_SCRIPTS();
    return out;
}

class WalkingTest : public maptest::MapScreenTest {
  protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        install_embed_code_hooks();
        audiofile_hooks.sfx_played = [](int32_t num, int32_t, float) { sounds.push_back(num + 1); };
        SCRIPTING_INIT();
        DEQUEUE_SCRIPTS();
        sounds.clear();
        NPCS.assign(4, NPCTYPE{});
        for (HEROWALKABOUT& w : HEROW) w.SPEED = 4;
        GAM.HERO[0].ID = 0;
        GAM.HERO[0].NAME = "Ava";
        RESEED_PRNG(7);
    }
    void TearDown() override {
        DEQUEUE_SCRIPTS();
        CLEANUP_TEXT_BOX();
        VSTATE.~VEHICLESTATE();
        new (&VSTATE) VEHICLESTATE();
        TAG.fill(0);
        ONETIME.fill(0);
        for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
        GAM.STILLTICKS = {};
        GAM.WALK_THROUGH_WALLS = NO;
        GAM.NEED_FADE_IN = NO;
        GAM.FADE_IN_DELAY = 0;
        GAM.WANT = SCRIPTWANTSIGNALS{};
        GAM.QUIT = NO;
        for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
        LASTSAVESLOT = 0;
        FATAL = CHECKFATAL = false;
        HARMTILEFLASH = NO;
        CONTEXT_STRING.clear();
        TEXTBOX_FLASH_TOGGLE = 0;
        // What a battle leaves: the last formation and a faded-out screen.
        LASTFORMATION = -1;
        FADESTATE = true;
        MapScreenTest::TearDown();
    }

    // The leader (and the caterpillar behind it) on tile (tx, ty).
    static void leader_at(int32_t tx, int32_t ty, int32_t dir) {
        CATS[0].X = tx * 20;
        CATS[0].Y = ty * 20;
        CATS[0].D = dir;
        RESETCATERPILLAR();
    }
    // Instance slot showing definition def on tile (tx, ty).
    static NPCINST& npc_at(int32_t slot, int32_t def, int32_t tx, int32_t ty, int32_t dir = 2) {
        NPCINST& n = NPC[slot];
        n = NPCINST{};
        n.ID = def + 1;
        n.X = tx * 20;
        n.Y = ty * 20;
        n.DIR = dir;
        return n;
    }
    static void wall(int32_t tx, int32_t ty, int32_t bits) {
        PASS.DATA[static_cast<size_t>(ty) * PASS.WIDE + tx] |= static_cast<uint8_t>(bits);
    }
    static void suspend(int32_t bit) { SETBIT(GEN, genSuspendBits, bit, 1); }
    // Every script queued since the last call, oldest first.
    static std::vector<Queued> queued() {
        std::vector<Queued> out;
        for (int32_t i = 0; i < array_length(MAINFIBREGROUP); i++) {
            const SCRIPTFIBRE* f = MAINFIBREGROUP[i];
            out.push_back({f->ID, f->SCRIPTTYPE, f->TRIGGER_LOC, std::vector<int32_t>(f->ARGS, f->ARGS + f->ARGC)});
        }
        DEQUEUE_SCRIPTS();
        return out;
    }

  private:
    qeltest::ScopedHooks<GameServiceHooks> services_{game_service_hooks};
    qeltest::ScopedHooks<BattleHooks> battle_{battle_hooks};
    qeltest::ScopedHooks<EmbedCodeHooks> embed_{embedcode_hooks};
    qeltest::ScopedHooks<MenuHooks> menu_{menu_hooks};
    qeltest::ScopedHooks<AudiofileHooks> audio_{audiofile_hooks};
};

}  // namespace walktest

namespace walktest {

// Byte offsets of the ".say" record's fields (422 bytes; lines of 38 bytes
// from 0), little-endian 16-bit values.
enum SayAt : int {
    sayInsteadTag = 305, sayInstead = 307, saySettagTag = 309, saySettag1 = 311, saySettag2 = 313,
    sayBattleTag = 315, sayBattle = 317, sayShopTag = 319, sayShop = 321, sayHeroTag = 323,
    sayHeroAddrem = 325, sayAfterTag = 327, sayAfter = 329, sayMoneyTag = 331, sayMoney = 333,
    sayDoorTag = 335, sayDoor = 337, sayItemTag = 339, sayItem = 341, sayHeroSwap = 343, sayHeroLock = 345,
    sayFlags = 348, sayChoice0 = 349, sayChoice1 = 367, sayChoiceTag0 = 364, sayChoiceTag1 = 382,
    sayMenuTag = 384, sayVerticalOffset = 386, sayShrink = 388, sayTextColor = 390, sayBoxStyle = 392,
    sayBackdrop = 394, sayMusic = 396, sayMenu = 398, sayPortraitType = 400, sayPortraitId = 402,
    sayPortraitPal = 404, sayPortraitX = 406, sayPortraitY = 408, saySound = 410, sayLineSound = 412,
    sayGameTag = 414, sayGameDelete = 416, sayGameSave = 418, sayGameLoad = 420,
};
// Bits of the flags byte.
enum SayFlag : uint8_t { sayChoiceEnabled = 1, sayNoBox = 2, sayOpaque = 4, sayRestoreMusic = 8, sayPortraitBox = 16 };
// The tag reference that always holds.
constexpr int ALWAYS = -1;

// Box n of the fixture's ".say" with these lines (and, for a choice, the two
// choices); the caller sets the rest through the record.
inline qeltest::WordRecord say_box(qeltest::FixtureGame& g, int n, const std::vector<std::string>& lines,
                                   const std::vector<std::string>& choices = {}) {
    qeltest::WordRecord r = g.record(qeltest::FixtureGame::Def::say, n);
    for (size_t i = 0; i < lines.size() && i < 8; i++) {
        for (size_t j = 0; j < lines[i].size() && j < 38; j++) r.byte(static_cast<int>(38 * i + j), lines[i][j]);
    }
    for (size_t c = 0; c < choices.size() && c < 2; c++) {
        for (size_t j = 0; j < choices[c].size() && j < 15; j++)
            r.byte(static_cast<int>((c ? sayChoice1 : sayChoice0) + j), choices[c][j]);
    }
    if (!choices.empty()) r.byte(sayFlags, sayChoiceEnabled);
    return r;
}

// A game whose records reach far enough for the boxes' fields.
inline qeltest::FixtureGame box_game() {
    qeltest::FixtureGame g;
    g.gen[genLastTextBox] = 20;
    g.gen[genLastFormation] = 5;
    g.gen[genLastShop] = 3;
    g.gen[genLastHero] = 4;
    g.gen[genLastItem] = 6;
    g.gen[genLastMenu] = 2;
    return g;
}

}  // namespace walktest
