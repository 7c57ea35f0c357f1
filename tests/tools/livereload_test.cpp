// The general reload pass on a fixture game, with recording stand-ins for the
// music, the caches, the sound effects and the window.
#include <gtest/gtest.h>

#include "game/game_udts.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/general.h"
#include "gamedata/masterpal.h"
#include "gamedata/opengame.h"
#include "support/fixture_game.h"
#include "support/reload_writer.h"
#include "testplay_testing.h"
#include "tools/livereload.h"
#include "tools/mapreload.h"

namespace {

using qeltest::FixtureGame;
using qeltest::ReloadNode;

// The pass works on globals, so SetUp copies several that these tests change and TearDown puts
// them back. A test edits game_, calls reported() to put the edit on disk and name the lump, runs
// the pass, then compares the recorded calls, the names left in MODIFIED_LUMPS and the globals.
class LiveReloadTest : public testplaytest::TestPlayTest {
  protected:
    void SetUp() override {
        TestPlayTest::SetUp();
        saved_palette_ = GAM.CURRENT_MASTER_PALETTE;
        saved_song_ = PRESENTSONG;
        saved_id_ = GAME_UNIQUE_ID;
        saved_pts_ = REMEMBERED_MENU_PTS;
        // Two palettes go into the lump before the game opens, because the palette test switches
        // from palette 0 to 1 and back.
        game_.put("palettes.bin", qeltest::palettes_bin({qeltest::fixture_master(), second_palette()}));
        open_.open(game_);
        GAM.CURRENT_MASTER_PALETTE = 0;
        take_reports();
    }
    void TearDown() override {
        GAM.CURRENT_MASTER_PALETTE = saved_palette_;
        PRESENTSONG = saved_song_;
        GAME_UNIQUE_ID = saved_id_;
        REMEMBERED_MENU_PTS = saved_pts_;
        // The party slots are global too. Without this the IDs and hand positions set by the hero
        // test would reach the next test.
        for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
        TestPlayTest::TearDown();
    }
    static qeltest::MasterColours second_palette() {
        qeltest::MasterColours p{};
        // Entry 7 is 0x102037: red 0x10, green 0x20, blue 0x37, the values the palette test looks
        // for. From index 208 on, the sum carries into green.
        for (size_t i = 0; i < p.size(); i++) p[i] = 0x102030u + static_cast<uint32_t>(i);
        return p;
    }
    // The editor rewrote these lumps and reported them.
    void reported(const std::vector<std::string>& names) {
        // The whole folder is rewritten, but only the given names count as changed. Edits to game_
        // stay in place, so a later call in the same test writes them again.
        game_.write_folder(open_.folder());
        MODIFIED_LUMPS = names;
    }

    // Members are destroyed in reverse order, so open_ goes before the game_ it was opened from.
    FixtureGame game_;
    qeltest::OpenFixtureGame open_;

  private:
    int32_t saved_palette_ = -1, saved_song_ = -1;
    std::string saved_id_;
    std::vector<int32_t> saved_pts_;
};

// One lump name with the calls expected from the pass, in order. kept means that the name must
// still be in MODIFIED_LUMPS afterwards; otherwise it must be gone.
struct LumpCase {
    const char* name;
    std::vector<std::string> calls;
    bool kept;
};

TEST_F(LiveReloadTest, EachLumpFollowsTheFirstRuleThatMatches) {
    // With song 5 playing, "song5.ogg" and "fixture.5" both restart it, while the two lumps of
    // song 7 are dropped without a call.
    PRESENTSONG = 5;
    const LumpCase cases[] = {
        // Dropped without a word.
        {"x.mn", {}, false},
        {"fixture.tmn", {}, false},
        {"browse.txt", {}, false},
        {"x.pal", {}, false},
        {"uicolors.bin", {}, false},
        {"fixture.dt0", {}, false},
        // Sprite caches.
        {"x.til", {"SPRITE_UPDATE_CACHE 11"}, false},
        {"x.mxs", {"SPRITE_UPDATE_CACHE 9"}, false},
        {"enemies.rgfx", {"SPRITE_UPDATE_CACHE 1", "SPRITE_UPDATE_CACHE 2", "SPRITE_UPDATE_CACHE 3",
                          "SPRITE_UPDATE_CACHE 10"}, true},
        {"walkabouts.rgfx", {"SPRITE_UPDATE_CACHE 4"}, false},
        {"tilesets.rgfx", {"SPRITE_UPDATE_CACHE 11"}, false},
        {"nosuch.rgfx", {}, true},
        {"x.pt4", {"SPRITE_UPDATE_CACHE 4"}, false},
        {"x.pt12", {"SPRITE_UPDATE_CACHE 12"}, false},
        {"x.pt99", {}, true},
        {"x.pt-1", {}, true},
        // Songs: only the playing one is restarted.
        {"song5.ogg", {"STOPSONG", "PLAYSONGNUM 5"}, false},
        {"fixture.5", {"STOPSONG", "PLAYSONGNUM 5"}, false},
        {"song7.mp3", {}, false},
        {"fixture.7", {}, false},
        // Sound effects.
        {"sfxdata.bin", {"FREESFX 0"}, false},
        {"sfx12.wav", {"FREESFX 12"}, false},
        {"sfx-3.wav", {}, true},
        // Names are compared exactly.
        {"X.GEN", {}, true},
        {"Browse.txt", {}, true},
        {"other.thing", {}, true},
    };
    // Each name gets a pass of its own, so that the calls and the remaining list can be traced to
    // it. A lump can both trigger work and stay listed, as "enemies.rgfx" does, so the two are
    // checked apart.
    for (const LumpCase& c : cases) {
        MODIFIED_LUMPS = {c.name};
        testplay::TRY_RELOAD_LUMPS_ANYWHERE();
        EXPECT_EQ(take_calls(), c.calls) << c.name;
        EXPECT_EQ(MODIFIED_LUMPS, c.kept ? std::vector<std::string>{c.name} : std::vector<std::string>{})
            << c.name;
        // Checked for every case, because a restart stops the song first and the song number has
        // to survive that.
        EXPECT_EQ(PRESENTSONG, 5) << c.name;
    }
    expect_quiet();
}

TEST_F(LiveReloadTest, ThePassWorksThroughTheSetInOrderKeepingWhatItCannotPlace) {
    // The two lumps that this pass handles stand between three that it leaves, so removing them
    // must not disturb the order of the rest.
    MODIFIED_LUMPS = {"a.map", "x.til", "fixture.t00", "sfx1.wav", "b.xyz"};
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"SPRITE_UPDATE_CACHE 11", "FREESFX 1"}));
    EXPECT_EQ(MODIFIED_LUMPS, (std::vector<std::string>{"a.map", "fixture.t00", "b.xyz"}));
}

TEST_F(LiveReloadTest, GeneralDataKeepsThePlayStateWordsAndTellsWhoDependsOnTheRest) {
    // taken tells whether the file's value replaces the one in GEN. The neighbours 43/44, 54/55,
    // 58/59 and 60/61 lie on both sides of a border between taken and kept words, so a range that
    // is off by one fails here.
    struct Word {
        int word;
        int16_t value;
        bool taken;
    } words[] = {{43, 7, true},  {44, 7, false}, {50, 9, false}, {54, 3, false}, {55, 3, true},
                 {58, 1, false}, {59, 1, true},  {60, 2, false}, {61, 2, true},  {300, 11, true}};
    for (const Word& w : words) game_.gen[static_cast<size_t>(w.word)] = w.value;
    // Copied before the pass, since a kept word is compared with its value from before the reload.
    std::array<int32_t, GEN_WORDS> before = GEN;
    reported({"fixture.gen"});
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();
    for (const Word& w : words)
        EXPECT_EQ(GEN[static_cast<size_t>(w.word)], w.taken ? w.value : before[static_cast<size_t>(w.word)])
            << "word " << w.word;
    EXPECT_TRUE(take_calls().empty());
    EXPECT_TRUE(MODIFIED_LUMPS.empty());

    // Both resolution words changed: the window follows once.
    game_.gen[194] = 640;
    game_.gen[195] = 400;
    reported({"fixture.gen"});
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();
    EXPECT_EQ(take_calls(), std::vector<std::string>{"APPLY_GAME_WINDOW_SETTINGS"});

    game_.gen[198] = 33;
    game_.gen[80] = 6;
    // Three entries with a 4 in the last one. Word 80 is now 6, so the list must grow to 7 entries
    // (indexes 0 to 6), keep the 4 at index 2 and fill the new places with 0.
    REMEMBERED_MENU_PTS.assign(3, 0);
    REMEMBERED_MENU_PTS[2] = 4;
    reported({"fixture.gen"});
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"SET_SPEEDCONTROL", "SET_ANIMATION_FRAMERATE 33"}));
    EXPECT_EQ(REMEMBERED_MENU_PTS, (std::vector<int32_t>{0, 0, 4, 0, 0, 0, 0}));
}

TEST_F(LiveReloadTest, ANewDefaultPaletteShowsOnlyWhileTheDefaultIsOnShow) {
    // Another palette on show: the word changes, the screen keeps its colours.
    GEN[78] = 0;
    // Palette 3 is neither the old default 0 nor the new default 1, so nothing on screen may
    // follow the word.
    GAM.CURRENT_MASTER_PALETTE = 3;
    game_.gen[78] = 1;
    reported({"fixture.gen"});
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();
    EXPECT_EQ(GEN[78], 1);
    EXPECT_EQ(GAM.CURRENT_MASTER_PALETTE, 3);
    EXPECT_TRUE(take_calls().empty());

    // The default on show: the new default is loaded and shown.
    GEN[78] = 0;
    // The first pass has already taken the 1 into GEN[78]. Both values go back to 0 so that the
    // same file counts as a change of default again.
    GAM.CURRENT_MASTER_PALETTE = 0;
    reported({"fixture.gen"});
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();
    EXPECT_EQ(GAM.CURRENT_MASTER_PALETTE, 1);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"SETPAL", "LOADUICOLORS 1"}));
    EXPECT_EQ(MASTER[7].r, 0x10);
    EXPECT_EQ(MASTER[7].g, 0x20);
    EXPECT_EQ(MASTER[7].b, 0x37);

    // "palettes.bin" reloads the palette on show.
    GAM.CURRENT_MASTER_PALETTE = 0;
    reported({"palettes.bin"});
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();
    EXPECT_EQ(take_calls(), std::vector<std::string>{"SETPAL"});
    // MASTER held the second palette until now. Red 7 and blue 248 belong to entry 7 of the first,
    // so the colours were really read again.
    EXPECT_EQ(MASTER[7].r, 7);
    EXPECT_EQ(MASTER[7].b, 255 - 7);
}

TEST_F(LiveReloadTest, ABinsizeChangeIsAnEngineBugAndMenusBinRenewsTheIdUntilTheMapPassDropsIt) {
    MODIFIED_LUMPS = {"binsize.bin"};
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();
    EXPECT_EQ(take("showbug"), std::vector<std::string>{"Recieved binsize.bin modification, should not happen!"});
    EXPECT_TRUE(MODIFIED_LUMPS.empty());

    GAME_UNIQUE_ID = "old";
    MODIFIED_LUMPS = {"menus.bin"};
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();
    EXPECT_NE(GAME_UNIQUE_ID, "old");
    // The new id has to be a decimal number: std::stoll throws on other text, which fails the
    // test.
    const int64_t id = std::stoll(GAME_UNIQUE_ID);
    EXPECT_GE(id, 0);
    EXPECT_LT(id, 2147483647);
    // The general pass acts on "menus.bin" and still leaves it listed. The map pass then removes
    // it and writes the log line checked below.
    EXPECT_EQ(MODIFIED_LUMPS, std::vector<std::string>{"menus.bin"});
    // Takes the lines logged so far, so that the search below sees only what the map pass writes.
    new_log_lines();
    testplay::TRY_TO_RELOAD_LUMPS_ONMAP();
    EXPECT_TRUE(MODIFIED_LUMPS.empty());
    const std::vector<std::string> log = new_log_lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "did not reload menus.bin"), log.end());
}

ReloadNode hand(const char* name, int x, int y) {
    return ReloadNode(name).add(ReloadNode("x").integer(x)).add(ReloadNode("y").integer(y));
}

TEST_F(LiveReloadTest, PartyHeroesTakeTheirHandsAndRenameBitFromTheHeroDocument) {
    // Only hero 2 is in the document. Slots 0 and 3 hold that hero; slot 5 holds hero 4, who has a
    // dt0 record but no node here, so that slot keeps its hands and a message is logged.
    game_.heroes_reld = ReloadNode("heroes").add(
        ReloadNode("hero").integer(2).add(ReloadNode("rename_on_status")).add(
            ReloadNode("appearance").add(ReloadNode("battle").add(hand("hand_a", 5, 6)).add(hand("hand_b", 7, 8)))));
    game_.record(FixtureGame::Def::dt0, 4);  // the tag caches read the hero and item records
    game_.record(FixtureGame::Def::itm, 0);
    reported({"heroes.reld"});
    GAM.HERO[0].ID = 2;
    GAM.HERO[3].ID = 2;
    GAM.HERO[3].HAND_POS[0] = {1, 1};
    // The flag protects the hand positions only: the rename bit of this slot is still taken from
    // the document.
    GAM.HERO[3].HAND_POS_OVERRIDDEN = YES;
    GAM.HERO[5].ID = 4;
    GAM.HERO[5].HAND_POS[1] = {9, 9};
    GAM.HERO[0].STAT.CUR.HP = 17;
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();
    EXPECT_TRUE(MODIFIED_LUMPS.empty());
    EXPECT_EQ(GAM.HERO[0].HAND_POS[0], (XYPAIR{5, 6}));
    EXPECT_EQ(GAM.HERO[0].HAND_POS[1], (XYPAIR{7, 8}));
    EXPECT_EQ(GAM.HERO[0].RENAME_ON_STATUS, YES);
    EXPECT_EQ(GAM.HERO[0].STAT.CUR.HP, 17) << "nothing else of a party member changes";
    EXPECT_EQ(GAM.HERO[3].HAND_POS[0], (XYPAIR{1, 1})) << "overridden in play";
    EXPECT_EQ(GAM.HERO[3].RENAME_ON_STATUS, YES);
    EXPECT_EQ(GAM.HERO[5].HAND_POS[1], (XYPAIR{9, 9}));
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"reload_heroes_reld: missing hero ID 4"});

    // Without the bit the flag goes off again.
    game_.heroes_reld = ReloadNode("heroes").add(ReloadNode("hero").integer(2));
    reported({"heroes.reld"});
    // With the ID at -1 the slot no longer asks for hero 4. Otherwise the missing hero would be
    // reported again and expect_quiet() would fail.
    GAM.HERO[5].ID = -1;
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();
    EXPECT_EQ(GAM.HERO[0].RENAME_ON_STATUS, NO);
    expect_quiet();
}

TEST_F(LiveReloadTest, CompiledScriptsFollowTheirModeAndANestedPassReadsNothing) {
    // In mode 0 the lump is taken off the list and only marked as changed, with no script reload.
    LUMP_RELOADING.ZVP.MODE = 0;
    MODIFIED_LUMPS = {"fixture.zvp"};
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();
    EXPECT_EQ(LUMP_RELOADING.ZVP.CHANGED, YES);
    EXPECT_TRUE(take_calls().empty());
    EXPECT_TRUE(MODIFIED_LUMPS.empty());

    // Mode 1 reloads at once. A pass started from inside the reload's dialog
    // returns without reading what the editor sent meanwhile; the next one reads it.
    LUMP_RELOADING.ZVP.MODE = 1;
    MODIFIED_LUMPS = {"fixture.zvp"};
    // The hook below captures nothing, and a lambda can use a static local without capturing it.
    // The pointer is assigned in a separate statement because a static initialiser runs only once,
    // even if the test is repeated.
    static IPCChannel* editor = nullptr;
    editor = &editor_channel();
    testplaytest::DURING = [] {
        channel_write_line(*editor, "M z.til");
        testplay::TRY_RELOAD_LUMPS_ANYWHERE();
        // The outer pass has not finished with the script lump, so its name is still listed, and
        // "z.til" must not have joined it.
        EXPECT_EQ(MODIFIED_LUMPS, std::vector<std::string>{"fixture.zvp"}) << "nothing read inside";
    };
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();
    EXPECT_EQ(take_calls(), std::vector<std::string>{"RELOAD_SCRIPTS NO"});
    EXPECT_TRUE(MODIFIED_LUMPS.empty());
    // The hook is global, so it is cleared before the next pass and before later tests.
    testplaytest::DURING = nullptr;
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();
    EXPECT_EQ(take_calls(), std::vector<std::string>{"SPRITE_UPDATE_CACHE 11"});
}

// The comparison covers the order as well as the names. The table needs no open game, hence a
// plain TEST.
TEST(IgnorableExtensions, TheTableHoldsItsSevenNames) {
    const std::vector<std::string> names(std::begin(testplay::IGNORABLE_EXTNS_), std::end(testplay::IGNORABLE_EXTNS_));
    EXPECT_EQ(names, (std::vector<std::string>{"mn", "tmn", "d", "dor", "pal", "sng", "efs"}));
}

}  // namespace
