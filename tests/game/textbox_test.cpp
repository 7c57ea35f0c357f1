// Text boxes: opening (the "instead" chain, translation, codes, tags), the
// after-close actions in their order, the party and save-slot actions, and
// the chain's end. Boxes come from the fixture's ".say" lump.
#include <gtest/gtest.h>

#include "gamedata/fades.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/gfxdata_testing.h"
#include "gamedata/textboxes.h"
#include "gamedata/tilesets.h"
#include "gamedata/translations.h"
#include "savegame_testing.h"
#include "support/input_script.h"
#include "support/reports.h"
#include "walking_testing.h"

namespace {

using namespace walktest;
using qeltest::FixtureGame;
using qeltest::OpenFixtureGame;

constexpr int SC_ENTER = 28, SC_ESC = 1;

class TextBoxTest : public WalkingTest {
  protected:
    void SetUp() override {
        WalkingTest::SetUp();
        SETUPGAMESLICES();
        // The list is static and would still hold what an earlier test noted.
        events().clear();
        set_map(16, 10, 1);
    }
    void TearDown() override {
        INIT_TRANSLATIONS();
        UNLOADMAPTILESETS(TILESETS);
        WalkingTest::TearDown();
    }
    // Static, so that the victory hook, which captures nothing, can write to it.
    static std::vector<std::string>& events() {
        static std::vector<std::string> e;
        return e;
    }
    static int32_t count_item(int32_t id) { return COUNTITEM(id); }
};

TEST_F(TextBoxTest, TheAfterCloseActionsRunInTheirOrder) {
    FixtureGame g = box_game();
    std::vector<qeltest::FixtureMap> maps = qeltest::two_maps_joined_by_a_door();
    maps[0].gmap[12] = 21;  // the after-battle script: the map is prepared again after the fight
    qeltest::put_maps(g, maps);
    // The tag ALWAYS arms each action. The numbers are coded differently: battle 3 is formation 3
    // and door 0 is door 0, but shop -25 is an inn that costs 25, and save -1 means the slot used
    // last.
    say_box(g, 1, {"First"})
        .s16_at(sayMoneyTag, ALWAYS).s16_at(sayMoney, 10)
        .s16_at(sayBattleTag, ALWAYS).s16_at(sayBattle, 3)
        .s16_at(sayItemTag, ALWAYS).s16_at(sayItem, 3)  // one of item 2
        .s16_at(sayShopTag, ALWAYS).s16_at(sayShop, -25)
        .s16_at(sayHeroTag, ALWAYS).s16_at(sayHeroAddrem, 2)  // hero 1
        .s16_at(sayGameTag, ALWAYS).s16_at(sayGameSave, -1)
        .s16_at(sayDoorTag, ALWAYS).s16_at(sayDoor, 0)
        .s16_at(sayAfterTag, ALWAYS).s16_at(sayAfter, 2);
    say_box(g, 2, {"Second"});
    OpenFixtureGame open(g);
    GAM.MAP.LASTMAP = -1;
    GAM.MAP.ID = 0;
    PREPARE_MAP(false, false);
    // Empties the queue of what entering the map put there, so that the scripts read later come
    // from closing the box.
    queued();
    // The gold shows the order: 30 + 10 = 40 at the battle, then 40 - 25 = 15 after the inn, which
    // is what the save must hold.
    GOLD = 30;
    // Counted from 1, so the save goes to slot(1).
    LASTSAVESLOT = 2;
    // A formation without enemies is won at once by a living party; the
    // victory notes what the actions before it left.
    GAM.HERO[0].STAT.CUR.HP = GAM.HERO[0].STAT.MAX.HP = 10;
    battle_hooks.trigger_victory = [](BATTLESTATE& bat, BattleSlots&) {
        events().push_back("battle " + std::to_string(LASTFORMATION) + " gold " + std::to_string(GOLD) +
                           " items " + std::to_string(count_item(2)));
        // Moves the victory straight to its exit, so the few quiet readings scripted below last
        // through the battle.
        bat.VIC.STATE = VICEXITDELAY;
    };
    savetest::SaveFolder saves;
    qeltest::ScriptedInput input;
    input.quiet(5);  // the battle's start, its two ticks, its fade-in's flush and its end
    input.quiet(1);  // the inn's flush
    input.schedule.push_back(qeltest::pressing({SC_ENTER}));  // pay
    input.quiet(4);
    LOADSAY(1);
    ASSERT_EQ(TXT.ID, 1);
    // This one call runs the whole chain, battle and inn included, and takes its keys from the
    // script above. It returns with box 2 open.
    ADVANCE_TEXT_BOX();
    // Money, the battle; then the items, the inn (paid: 25 less), the hero
    // joining at slot 1 and the save, all before the door to map 1.
    EXPECT_EQ(events(), std::vector<std::string>{"battle 3 gold 40 items 0"});
    // The file keeps the state at the moment of saving: map 0, although the door has led to map 1
    // by now.
    const std::vector<std::string> saved = savetest::rsav_facts(saves.slot(1));
    EXPECT_EQ(savetest::facts_of(saved, "gold"), std::vector<std::string>{"gold 15"});
    EXPECT_EQ(savetest::facts_of(saved, "slot 1 id"), std::vector<std::string>{"slot 1 id 1"});
    EXPECT_EQ(savetest::facts_of(saved, "current_map"), std::vector<std::string>{"current_map 0"});
    const std::vector<Queued> q = queued();
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q[0].id, 21);
    EXPECT_EQ(q[0].type, "afterbattle");
    EXPECT_EQ(GAM.MAP.ID, 1);
    EXPECT_EQ(TXT.ID, 2);
    EXPECT_EQ(TXT.SHOWING, YES);
    EXPECT_EQ(TXT.BOX.TEXT[0], "Second");
    EXPECT_EQ(GAM.NEED_FADE_IN, YES);
    // The countdown is drawn at random after the battle, so only its range can be checked.
    EXPECT_GE(GAM.RANDOM_BATTLE_COUNTDOWN, 40);
    EXPECT_LE(GAM.RANDOM_BATTLE_COUNTDOWN, 159);
}

TEST_F(TextBoxTest, TheDoorIsTakenBeforeTheNextBoxOpens) {
    FixtureGame g = box_game();
    std::vector<qeltest::FixtureMap> maps = qeltest::two_maps_joined_by_a_door();
    maps[1].gmap[7] = 33;  // the cave's autorun script
    qeltest::put_maps(g, maps);
    say_box(g, 1, {"Off you go"})
        .s16_at(sayGameTag, ALWAYS).s16_at(sayGameSave, -1)
        .s16_at(sayDoorTag, ALWAYS).s16_at(sayDoor, 0)
        .s16_at(sayAfterTag, ALWAYS).s16_at(sayAfter, 2);
    // Script 9 runs instead of this box, so its place in the queue marks when the box was opened.
    say_box(g, 2, {"Never shown"}).s16_at(sayInsteadTag, ALWAYS).s16_at(sayInstead, -9);
    OpenFixtureGame open(g);
    GAM.MAP.LASTMAP = -1;
    GAM.MAP.ID = 0;
    PREPARE_MAP(false, false);
    queued();
    LASTSAVESLOT = 2;
    savetest::SaveFolder saves;
    LOADSAY(1);
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(savetest::facts_of(savetest::rsav_facts(saves.slot(1)), "current_map"),
              std::vector<std::string>{"current_map 0"});
    EXPECT_EQ(GAM.MAP.ID, 1);
    const std::vector<Queued> q = queued();
    // The order is the proof: entering the cave queues 33, and only then does opening box 2 queue
    // 9.
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].id, 33);
    EXPECT_EQ(q[1].id, 9);
    EXPECT_EQ(q[1].type, "textbox instead");
    EXPECT_EQ(q[1].loc, "box 2");
}

TEST_F(TextBoxTest, InnsAndShopsAndMoney) {
    FixtureGame g = box_game();
    // The sign of the shop number picks the action: -25 is an inn at that price, 0 a free inn, and
    // 2 opens shop 1, counted from 0.
    say_box(g, 1, {"Inn"}).s16_at(sayShopTag, ALWAYS).s16_at(sayShop, -25);
    say_box(g, 2, {"Free"}).s16_at(sayShopTag, ALWAYS).s16_at(sayShop, 0);
    say_box(g, 3, {"Shop"}).s16_at(sayShopTag, ALWAYS).s16_at(sayShop, 2);
    say_box(g, 4, {"Pay"}).s16_at(sayMoneyTag, ALWAYS).s16_at(sayMoney, -500);
    say_box(g, 5, {"Earn"}).s16_at(sayMoneyTag, ALWAYS).s16_at(sayMoney, 32000);
    g.record(FixtureGame::Def::sho, 1).word(17, 1 << 1);  // shop 1 sells: a menu of "Sell" and "Exit"
    g.gen[genAcceptSound] = 11;
    g.gen[genCancelSound] = 12;
    OpenFixtureGame open(g);
    // The inn restores the hurt leader; the prompt is answered by the keys.
    HEROSTATE& ava = GAM.HERO[0];
    ava.STAT.MAX.HP = 20;
    qeltest::ScriptedInput input;
    // Every colour its own, so the screen shows which one the inn faded to.
    for (int i = 0; i < 256; i++) MASTER[i].col = 0x030507u * static_cast<uint32_t>(i) + 0x102030u;
    // Entry 48 is the interface colour the inn fades to; the assertion pins the index that the
    // next line relies on.
    ASSERT_EQ(UILOOK[48], 148);
    const uint32_t inn_colour = qeltest::rgb_of(MASTER[148]);
    for (const bool s : {true, false}) {
        // Staying leaves the screen faded out with a fade-in due, so the palette and both flags
        // are set afresh for the round that declines.
        GAM.NEED_FADE_IN = NO;
        SETPAL(MASTER);
        FADESTATE = true;
        GOLD = 25;
        ava.STAT.CUR.HP = 5;
        sounds.clear();
        // The prompt's flush, the answer, the flush at the chain's end.
        input.schedule = {{}, qeltest::pressing({s ? SC_ENTER : SC_ESC}), {}};
        LOADSAY(1);
        ADVANCE_TEXT_BOX();
        EXPECT_EQ(input.overruns, 0) << "stay " << s;
        // 25 gold is exactly the price, which is enough and leaves 0.
        EXPECT_EQ(GOLD, s ? 0 : 25) << "stay " << s;
        EXPECT_EQ(ava.STAT.CUR.HP, s ? 20 : 5) << "stay " << s;
        EXPECT_EQ(sounds, (std::vector<int32_t>{11, s ? 11 : 12})) << "stay " << s;
        EXPECT_EQ(GAM.NEED_FADE_IN, s ? YES : NO) << "stay " << s;
        EXPECT_EQ(FADESTATE, !s) << "stay " << s;
        // After a stay all 256 entries of the palette on screen hold the inn's colour; after
        // declining, each still holds its own.
        for (int i = 0; i < 256; i++)
            ASSERT_EQ(qeltest::rgb_of(INTPAL[i]), s ? inn_colour : qeltest::rgb_of(MASTER[i]))
                << "stay " << s << ", colour " << i;
    }
    // Free: the party is restored without a prompt.
    ava.STAT.CUR.HP = 5;
    // Without a prompt only the flush at the chain's end reads the input.
    input.schedule = {{}};
    LOADSAY(2);
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(ava.STAT.CUR.HP, 20);
    // Shop 1's menu opens (shop 0 and 2 have none, which return at once) and
    // is left with the cancel key.
    sounds.clear();
    input.schedule = {{}, qeltest::pressing({SC_ESC}), {}};
    LOADSAY(3);
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(sounds, (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(input.overruns, 0);

    // 300 - 500 would be -200; the purse stops at 0.
    GOLD = 300;
    LOADSAY(4);
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(GOLD, 0);
    // The largest 32-bit value: adding 32000 must not wrap round to a negative sum, and the result
    // is held at the limit of 2000000000.
    GOLD = 2147483647;
    LOADSAY(5);
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(GOLD, 2000000000);
}

TEST_F(TextBoxTest, InsteadToItselfToAScriptAndInACycle) {
    FixtureGame g = box_game();
    // Four ways of "instead": box 5 names itself and simply opens, box 6 names script 9 by a
    // negative number, and boxes 3 and 4 name each other.
    say_box(g, 5, {"Five"}).s16_at(sayInsteadTag, ALWAYS).s16_at(sayInstead, 5);
    say_box(g, 6, {"Six"}).s16_at(sayInsteadTag, ALWAYS).s16_at(sayInstead, -9);
    say_box(g, 3, {"Three"}).s16_at(sayInsteadTag, ALWAYS).s16_at(sayInstead, 4);
    say_box(g, 4, {"Four"}).s16_at(sayInsteadTag, ALWAYS).s16_at(sayInstead, 3);
    OpenFixtureGame open(g);
    qeltest::ReportCatcher reports;
    LOADSAY(5);
    EXPECT_EQ(TXT.ID, 5);
    EXPECT_EQ(TXT.SHOWING, YES);

    // Box 5 is still open here. A sayer and the slice pointer are noted to tell what the script's
    // way out touches.
    TXT.SAYER = 4;
    Slice* sl = TXT.SL;
    LOADSAY(6);
    const std::vector<Queued> q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].id, 9);
    EXPECT_EQ(q[0].type, "textbox instead");
    EXPECT_EQ(q[0].loc, "box 6");
    // Queuing a script leaves the open box on screen with its ID and slices, but the sayer is
    // cleared and TXT.BOX already holds box 6's text, as it is loaded before its "instead" is
    // followed.
    EXPECT_EQ(TXT.ID, 5);
    EXPECT_EQ(TXT.SL, sl);
    EXPECT_EQ(TXT.SHOWING, YES);
    EXPECT_EQ(TXT.SAYER, -1);
    EXPECT_EQ(TXT.BOX.TEXT[0], "Six");
    EXPECT_EQ(CONTEXT_STRING, "");

    // From 3 to 4 and back to 3: the second meeting with box 3 ends the search, is reported once,
    // and box 3 opens.
    LOADSAY(3);
    EXPECT_EQ(TXT.ID, 3);
    EXPECT_EQ(TXT.BOX.TEXT[0], "Three");
    EXPECT_EQ(reports.logged("loadsay: instead cycle at box 3"), 1) << reports.all();
}

TEST_F(TextBoxTest, TranslationsFitTheBoxAndTranslateTheChoices) {
    FixtureGame g = box_game();
    // Box 5 has a fixed shrink and box 6 has 0. Once translated, the fixed value, chosen for the
    // untranslated lines, gives way to -1, while 0 stays as it is.
    say_box(g, 5, {"One", "Two"}, {"Yes", "No"}).s16_at(sayShrink, 13);
    say_box(g, 6, {"One", "Two"}).s16_at(sayShrink, 0);
    OpenFixtureGame open(g);
    INIT_TRANSLATIONS();
    ADD_TRANSLATION("tb5", "Uno dos", "", false);
    ADD_TRANSLATION("tb6", "Uno dos", "", false);
    // Only the second choice, c1, gets a translation, so the first must keep its own text.
    ADD_TRANSLATION("tb5c1", "Non", "", false);
    TEXTBOX box;
    LOADTEXTBOX(box, 5);
    TRANSLATE_TEXTBOX(box, 5);
    EXPECT_EQ(box.SHRINK, -1);
    EXPECT_EQ(box.TEXT[0], "Uno dos");
    EXPECT_EQ(box.CHOICE[0], "Yes");
    EXPECT_EQ(box.CHOICE[1], "Non");
    LOADTEXTBOX(box, 6);
    TRANSLATE_TEXTBOX(box, 6);
    EXPECT_EQ(box.SHRINK, 0);
}

TEST_F(TextBoxTest, PartyChanges) {
    FixtureGame g = box_game();
    // The number is one more than the hero's ID, and negative to remove: -1 removes hero 0, and -4
    // below removes hero 3. A swap of 3 likewise means hero 2.
    say_box(g, 1, {"Bye"}).s16_at(sayHeroTag, ALWAYS).s16_at(sayHeroAddrem, -1);
    say_box(g, 2, {"Swap"}).s16_at(sayHeroTag, ALWAYS).s16_at(sayHeroSwap, 3);
    OpenFixtureGame open(g);
    qeltest::ReportCatcher reports;
    LOADSAY(1);
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(GAM.HERO[0].ID, 0);
    EXPECT_EQ(reports.logged("Couldn't remove hero ID 0 from party: only one hero left"), 1) << reports.all();

    // With a second hero the refusal to remove the last one no longer applies, so the search for
    // hero 3 is what fails.
    GAM.HERO[1].ID = 1;
    say_box(g, 3, {"Who?"}).s16_at(sayHeroTag, ALWAYS).s16_at(sayHeroAddrem, -4);  // hero 3, not here
    // Box 3 was added after the game was opened; the open game sees it only once it is written
    // again.
    open.rewrite(g);
    LOADSAY(3);
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(reports.logged("Couldn't find hero with ID 3 in the party"), 1) << reports.all();
    EXPECT_EQ(PARTY_SIZE(), 2);

    // The first four slots are taken, so the swap finds no room and hero 2 stays in slot 7.
    for (int32_t s = 0; s < 4; s++) GAM.HERO[s].ID = s;
    GAM.HERO[7].ID = 2;
    LOADSAY(2);
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(GAM.HERO[7].ID, 2);
    EXPECT_EQ(GAM.HERO[2].ID, 2);
}

TEST_F(TextBoxTest, SaveSlotActions) {
    FixtureGame g = box_game();
    // Load -2 opens the load menu and -3 quits. Delete 4 and save 7 count slots from 1, so they
    // mean slot(3) and slot(6).
    say_box(g, 1, {"Load?"}).s16_at(sayGameTag, ALWAYS).s16_at(sayGameLoad, -2);
    say_box(g, 2, {"Quit"}).s16_at(sayGameTag, ALWAYS).s16_at(sayGameLoad, -3);
    say_box(g, 3, {"Del"}).s16_at(sayGameTag, ALWAYS).s16_at(sayGameDelete, 4).s16_at(sayGameSave, 7);
    OpenFixtureGame open(g);
    savetest::SaveFolder saves;
    // A save with nothing but its version is enough for the slot to count as used.
    qeltest::write_reload(saves.slot(3), qeltest::ReloadNode("rsav").add(qeltest::ReloadNode("ver").integer(3)));
    qeltest::ScriptedInput input;
    // The load menu: cancelled, then slot 3 chosen; each chain's end reads the keys once.
    input.quiet(1);
    qeltest::TickInput esc;
    esc.press = {1};
    input.schedule.push_back(esc);
    input.quiet(2);
    // Three times down from slot 0 reaches slot 3, and Enter takes it. The request counts from 1,
    // hence the 4 expected below; 0 means no request.
    for (int k : {80, 80, 80, 28}) {
        qeltest::TickInput t;
        t.press = {k};
        input.schedule.push_back(t);
    }
    input.quiet(3);
    LOADSAY(1);
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(GAM.WANT.LOADGAME, 0);
    LOADSAY(1);
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(GAM.WANT.LOADGAME, 4);
    LOADSAY(2);
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(GAM.QUIT, YES);

    // Box 3 deletes the used slot 3 and saves in slot 6.
    LOADSAY(3);
    ADVANCE_TEXT_BOX();
    EXPECT_FALSE(qeltest::file_exists(saves.slot(3)));
    EXPECT_TRUE(qeltest::file_exists(saves.slot(6)));
    EXPECT_EQ(LASTSAVESLOT, 7);
    // Nothing left over and no overrun: the chains together read the input exactly as often as
    // scripted.
    EXPECT_TRUE(input.schedule.empty());
    EXPECT_EQ(input.overruns, 0);
}

TEST_F(TextBoxTest, TheSpeakerTurnsBackOnlyAtTheChainsEndWhileVisible) {
    FixtureGame g = box_game();
    say_box(g, 1, {"One"}).s16_at(sayAfterTag, ALWAYS).s16_at(sayAfter, 2);
    say_box(g, 2, {"Two"});
    OpenFixtureGame open(g);
    NPCS[0].FACETYPE = 1;
    NPCS[0].TEXTBOX = 1;
    NPCS[0].TAG1 = 50;  // shown while tag 50 holds
    SETTAG(50, YES);
    // The leader on tile (2, 4) faces right, towards the NPC on (3, 4), which looks down (2).
    // Being used turns it left (3) to face the leader, and OLD_DIR keeps the 2.
    leader_at(2, 4, 1);
    NPCINST& n = npc_at(0, 0, 3, 4, 2);
    USENPC(0, 0);
    EXPECT_EQ(n.DIR, 3);
    EXPECT_EQ(TXT.SAYER, 0);
    EXPECT_EQ(TXT.OLD_DIR, 2);
    // Box 2 follows, so the chain goes on and the NPC keeps facing the leader; only the next
    // advance ends it, turns the NPC back and clears the box's state.
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(TXT.ID, 2);
    EXPECT_EQ(n.DIR, 3);
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(n.DIR, 2);
    EXPECT_EQ(TXT.SHOWING, NO);
    EXPECT_EQ(TXT.ID, -1);
    EXPECT_EQ(TXT.SL, nullptr);

    USENPC(0, 0);
    // With its tag off the NPC is no longer there at the chain's end, so its direction is left at
    // 3.
    SETTAG(50, NO);  // hidden meanwhile, once the tags are followed
    ADVANCE_TEXT_BOX();
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(n.DIR, 3);
}

TEST_F(TextBoxTest, OpeningSetsTagsPlaysTheAcceptSoundShowsTheBackdropAndOpensTheMenu) {
    FixtureGame g = box_game();
    // Of the tags set on opening, 20 is turned on and the negative -21 turns tag 21 off. The two
    // choice tags must wait until a choice is made.
    say_box(g, 1, {"Pick"}, {"A", "B"})
        .s16_at(saySettagTag, ALWAYS).s16_at(saySettag1, 20).s16_at(saySettag2, -21)
        .s16_at(sayMenuTag, ALWAYS).s16_at(sayMenu, 2)
        .s16_at(sayBackdrop, 4)
        .s16_at(sayChoiceTag0, 30).s16_at(sayChoiceTag1, 31);
    g.record(FixtureGame::Def::menus, 2).packed(0, "Two");
    OpenFixtureGame open(g);
    MENU_SET = {open.file("menus.bin"), open.file("menuitem.bin")};
    GEN[genAcceptSound] = 6;
    // Tags are kept 16 to a word, so tag 21 is bit 5 of word 1. It is turned on first, or turning
    // it off would show nothing.
    TAG[21 / 16] |= 1 << (21 % 16);
    sounds.clear();
    LOADSAY(1);
    // The second argument here and on the next line is the opposite of the answer wanted, so a
    // mere default would fail.
    EXPECT_EQ(ISTAG(20, NO), YES);
    EXPECT_EQ(ISTAG(21, YES), NO);
    EXPECT_EQ(sounds, std::vector<int32_t>{6});
    EXPECT_EQ(GEN[genTextBoxBackdrop], 4);
    ASSERT_EQ(TOPMENU, 0);
    EXPECT_EQ(MENUS[0]->RECORD, 2);
    LOADSAY(1);
    EXPECT_EQ(TOPMENU, 0) << "the box's menu is not opened twice";
    EXPECT_EQ(TXT.CHOICESTATE.SIZE, 2);
    EXPECT_EQ(TXT.CHOICESTATE.LAST, 1);
    EXPECT_EQ(CONTEXT_STRING, "");
    // Picks the second choice, so closing must set tag 31 and leave 30 alone; it also clears the
    // backdrop.
    TXT.CHOICESTATE.PT = 1;
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(GEN[genTextBoxBackdrop], 0);
    EXPECT_EQ(ISTAG(31, NO), YES);
    EXPECT_EQ(ISTAG(30, NO), NO);
    EXPECT_EQ(sounds, (std::vector<int32_t>{6, 6, 6})) << "each opening, then the choice";
}

TEST_F(TextBoxTest, LinesExpandTheirCodesAndAreCutTo38) {
    FixtureGame g = box_game();
    // The second line has 29 letters, and the value adds 10 digits: 39 characters, cut to 38, so
    // the last 0 is lost. The cut must come after the codes are expanded, as the unexpanded line
    // is only 34 long.
    say_box(g, 1, {"${H0} here", "abcdefghijklmnopqrstuvwxyzABC${V3}"});
    OpenFixtureGame open(g);
    GLOBAL[3] = 1234567890;
    LOADSAY(1);
    EXPECT_EQ(TXT.BOX.TEXT[0], "Ava here");
    EXPECT_EQ(TXT.BOX.TEXT[1], "abcdefghijklmnopqrstuvwxyzABC123456789");
    // The script globals outlast the test, so the value is cleared.
    GLOBAL[3] = 0;
}

TEST_F(TextBoxTest, ABoxThatDoesNotExistLoadsBoxZero) {
    FixtureGame g = box_game();
    say_box(g, 0, {"Zero"});
    OpenFixtureGame open(g);
    qeltest::ReportCatcher reports;
    // The fixture has no record 99: box 0 is loaded in its place, and the bad number is reported
    // once.
    LOADSAY(99);
    EXPECT_EQ(TXT.BOX.TEXT[0], "Zero");
    EXPECT_EQ(reports.logged("LoadTextBox: invalid record: 99"), 1) << reports.all();
}

}  // namespace
