// The older shared save file, written by tests/game/sav_write.py from the
// format's word tables: loading every section, versions, inventory modes,
// the pictures' magic, globals-only reads, previews, used slots and erasing.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/debuglog.h"
#include "game/moresubs.h"
#include "game/heromove.h"
#include "game/vehicles.h"
#include "game/walkabouts.h"
#include "savegame_testing.h"
#include "support/child_process.h"

namespace {

using namespace savetest;

// Fixture for the tests below. They share one game and one old save file: a test writes a JSON
// description through write_sav, loads it, then checks the engine's globals and the reported
// lines.
class OldSave : public SaveGameTest {
  protected:
    // The base set-up runs before the game is opened. The expected numbers below depend on that
    // game: map 1 exists and map 2 does not, the last item is 30 and the last attack is 0.
    void SetUp() override {
        SaveGameTest::SetUp();
        open(save_game());
    }
    // Keeps the messages of the DEBUG channel and drops the others. Tests call take_reports() just
    // before a load so that what is read here comes from that load.
    std::vector<std::string> debug_lines() {
        std::vector<std::string> out;
        for (const qeltest::ChannelReport& r : take_reports())
            if (r.channel == "DEBUG") out.push_back(r.msg);
        return out;
    }
};

// Hero and equipment words are stored one above the id, with 0 for empty: hero 3 loads as id 2 and
// equipment 4 as item 3. Money is a run of character codes, so 48, 48, 48, 49, 50, 51 reads as
// "000123", or 123 gold. Spell entries are list, slot and value; inventory entries are slot, item
// and count.
const char* const EVERY_SECTION = R"({"slots": 2, "slot": {"0": {
    "version": 3, "map": 1, "x": 60, "y": 40, "dir": 1, "countdown": 9, "camera": [11, 12],
    "money": [48, 48, 48, 49, 50, 51],
    "gen": {"0": 9, "44": 66, "51": 1, "52": 2, "53": 3, "85": 30, "42": 7, "57": 8, "95": 99},
    "npcs": [{"slot": 2, "x": 1, "y": 2, "id": 3, "dir": 1}],
    "tags": [5, 999], "onetime": [0, 7, 1031],
    "heroes": {"0": 1, "1": 3},
    "stats": {"0": {"cur": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], "lev": 5, "wep_pic": 6,
                    "max": [21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32], "lev_gain": 1, "wep_pal": 2}},
    "spells": {"0": [[0, 0, 5], [3, 23, 9]]},
    "lmp": {"0": [1, 2, 3, 4, 5, 6, 7, 8]},
    "exp": {"0": ["120", "300"]},
    "names": {"0": [66, 300, 111, 98], "1": "Cy"},
    "inv_mode": 1, "inv16": [[0, 4, 2], [150, 6, 3], [599, 2, 1], [7, 3, 0]],
    "equip": {"0": [2, 0, 4, 0, 0]},
    "stock": {"0": {"3": 5}, "5": {"0": 9}},
    "locks": [1],
    "cathero": [[20, 20, 2], [0, 0, 3], [40, 0, 0]],
    "globals": {"5": -65531, "1024": 70000, "1025": -2, "4095": 12345},
    "vstate": {"active": 1, "npc": 7, "flags": 33, "old_speed": 3, "speed": 5, "bits": 1,
               "words": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]}}}})";

TEST_F(OldSave, AVersionThreeSlotLoadsEverySection) {
    write_sav(OLD_SAVEFILE, EVERY_SECTION);
    // Tag 6 is set here but is not in the file's tag list, so finding it off afterwards shows that
    // the load replaces the tags instead of adding to them.
    SETTAG(6, 1);
    EXPECT_EQ(OLD_LOADGAME(0), "");
    // Map 1's save offset is (2, 1): positions get 40 and 20 added.
    EXPECT_EQ(GAM.MAP.ID, 1);
    // 60 from the file plus the map's 40 gives 100. The same shift applies to the followers and
    // NPCs, so NPC 2's x of 1 becomes 41.
    EXPECT_EQ(HEROX(0), 100);
    EXPECT_EQ(HEROY(0), 60);
    EXPECT_EQ(HERODIR(0), 1);
    // Ranks 1 to 3 come from the three "cathero" entries in order, with the offset added: 20, 20
    // becomes 60, 40. Rank 0 is the leader, placed by "x" and "y".
    const XYPAIR followers[] = {{60, 40}, {40, 20}, {80, 20}};
    for (int r = 1; r <= 3; r++) {
        EXPECT_EQ(HEROX(r), followers[r - 1].X) << r;
        EXPECT_EQ(HEROY(r), followers[r - 1].Y) << r;
    }
    EXPECT_EQ(HERODIR(2), 3);
    EXPECT_EQ(GAM.RANDOM_BATTLE_COUNTDOWN, 9);
    EXPECT_EQ(MAPX, 11);
    EXPECT_EQ(MAPY, 12);
    EXPECT_EQ(GOLD, 123);
    // General data words are picked one by one: word 44 holds the 66 expected here, while words 0
    // and 95, given as 9 and 99, must leave the game's own values alone.
    EXPECT_EQ(GEN[genSuspendBits], 66);
    EXPECT_EQ(GEN[genHours], 2);
    EXPECT_EQ(GEN[genInventorySlots], 30);
    EXPECT_EQ(GEN[genGameoverScript], 7);
    EXPECT_EQ(GEN[genLoadgameScript], 8);
    EXPECT_EQ(GEN[genLastMap], 1) << "other general data words are not taken";
    EXPECT_EQ(GEN[genVersion], CURRENT_RPG_VERSION);
    EXPECT_EQ(NPC[2].X, 41);
    EXPECT_EQ(NPC[2].Y, 22);
    EXPECT_EQ(NPC[2].ID, 3);
    EXPECT_EQ(ISTAG(5, 0), YES);
    EXPECT_EQ(ISTAG(999, 0), YES);
    EXPECT_EQ(ISTAG(6, 0), NO);
    EXPECT_EQ(ISTAG(ONETIME, 7, 0), YES);
    EXPECT_EQ(ISTAG(ONETIME, 1031, 0), YES);
    EXPECT_EQ(ISTAG(ONETIME, 0, 0), NO) << "flag 0 never changes";

    const HEROSTATE& h = GAM.HERO[0];
    EXPECT_EQ(h.ID, 0);
    EXPECT_EQ(GAM.HERO[1].ID, 2);
    EXPECT_EQ(GAM.HERO[2].ID, -1);
    EXPECT_EQ(h.NAME, "Bob") << "the code 300 is dropped";
    EXPECT_EQ(GAM.HERO[1].NAME, "Cy");
    for (int j = 0; j < 12; j++) {
        EXPECT_EQ(h.STAT.CUR.STA(j), j + 1);
        EXPECT_EQ(h.STAT.MAX.STA(j), j + 21);
        EXPECT_EQ(h.STAT.BASE.STA(j), j + 21) << "maximum less the equipment's (nothing) bonuses";
    }
    EXPECT_EQ(h.LEV, 5);
    EXPECT_EQ(h.LEV_GAIN, 1);
    EXPECT_EQ(h.WEP_PIC, 6);
    EXPECT_EQ(h.WEP_PAL, 2);
    EXPECT_EQ(h.SPELLS[0][0], 5);
    EXPECT_EQ(h.SPELLS[3][23], 9);
    for (int v = 0; v < 8; v++) EXPECT_EQ(h.LEVELMP[v], v + 1);
    EXPECT_EQ(h.EXP_CUR, 120);
    EXPECT_EQ(h.EXP_NEXT, 300);
    // The stored 2, 0, 4, 0, 0 less one: a 0 word turns into -1, which means nothing is worn.
    const int32_t want_equip[5] = {1, -1, 3, -1, -1};
    for (int e = 0; e < 5; e++) EXPECT_EQ(h.EQUIP[e].ID, want_equip[e]) << e;
    EXPECT_EQ(GAM.HERO[1].LOCKED, YES);
    EXPECT_EQ(h.LOCKED, NO);
    // Without the picture magic the pictures come from the definitions.
    EXPECT_EQ(GAM.HERO[1].BATTLE_PIC, 2);
    EXPECT_EQ(GAM.HERO[1].PIC, 0);
    EXPECT_EQ(h.DEF_WEP, 2) << "the definition's default weapon + 1";
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(h.HAND_POS[1], (XYPAIR{5, 6}));
    EXPECT_EQ(h.HAND_POS_OVERRIDDEN, YES);
    EXPECT_FLOAT_EQ(h.ELEMENTALS[3], 0.75f) << "the definition's";

    EXPECT_EQ(INVENTORY[0].USED, YES);
    EXPECT_EQ(INVENTORY[0].ID, 4);
    EXPECT_EQ(INVENTORY[0].NUM, 2);
    EXPECT_EQ(INVENTORY[150].ID, 6);
    EXPECT_EQ(INVENTORY[150].NUM, 3);
    EXPECT_EQ(INVENTORY[599].ID, 2);
    EXPECT_EQ(INVENTORY[7].USED, NO) << "a count below 1";
    EXPECT_NE(INVENTORY[0].TEXT.find("Item4"), std::string::npos) << INVENTORY[0].TEXT;
    EXPECT_EQ(GAM.STOCK[0][3], 5);

    // A global is stored as two 16-bit halves: -1 * 65536 + 5 is -65531. The 70000 below is 1 *
    // 65536 + 4464, so a reader that lost the high half would return 4464.
    EXPECT_EQ(GLOBAL[5], -65531) << "high word -1, low word 5";
    EXPECT_EQ(GLOBAL[1024], 70000);
    EXPECT_EQ(GLOBAL[1025], -2);
    EXPECT_EQ(GLOBAL[4095], 12345);

    EXPECT_EQ(VSTATE.ACTIVE, YES);
    EXPECT_EQ(VSTATE.NPC, 7);
    // Flags 33 is 1 + 32: the lowest bit is mounting and the sixth is ahead, while the bits
    // between them, rising among them, stay off.
    EXPECT_EQ(VSTATE.MOUNTING, YES);
    EXPECT_EQ(VSTATE.RISING, NO);
    EXPECT_EQ(VSTATE.AHEAD, YES);
    EXPECT_EQ(VSTATE.OLD_SPEED, 3);
    EXPECT_EQ(VSTATE.DAT.SPEED, 5);
    EXPECT_EQ(VSTATE.DAT.PASS_WALLS, YES);
    EXPECT_EQ(VSTATE.DAT.PASS_NPCS, NO);
    // The first of the eleven "words" is the random battle set and the last is the elevation, so
    // checking both ends catches a shift in the order.
    EXPECT_EQ(VSTATE.DAT.RANDOM_BATTLES, 1);
    EXPECT_EQ(VSTATE.DAT.ELEVATION, 11);
    EXPECT_EQ(VSTATE.ID, -1);
}

// A failed load must return its message and change nothing checked here, so gold stays 0. Version
// 2 has to come last in the list, because the checks after the loop look at the file it leaves
// behind.
TEST_F(OldSave, VersionsAndTheMessagesOfALoadThatFails) {
    struct Case {
        int version;
        std::string want;
    };
    for (const Case& c : {Case{0, "Save slot is empty"}, Case{7, "Unsupported or corrupt (SAV version 7)"},
                          Case{-1, "Unsupported or corrupt (SAV version -1)"}, Case{2, ""}}) {
        write_sav(OLD_SAVEFILE, R"({"slots": 1, "slot": {"0": {"version": )" + std::to_string(c.version) +
                                    R"(, "money": "42"}}})");
        GOLD = 0;
        // Set to a value that no case expects, so that the 3 found after the loop must have been
        // put there by the version 2 load.
        GEN[genVersion] = 21;
        EXPECT_EQ(OLD_LOADGAME(0), c.want) << c.version;
        EXPECT_EQ(GOLD, c.want.empty() ? 42 : 0) << c.version;
    }
    // Version 2 loads, sets the format word to 3, and is no used slot.
    EXPECT_EQ(GEN[genVersion], 3);
    EXPECT_FALSE(OLD_SAVE_SLOT_USED(0));
    EXPECT_EQ(OLD_COUNT_USED_SAVE_SLOTS(), 0);
    SAVESLOTPREVIEW pv;
    OLD_GET_SAVE_SLOT_PREVIEW(0, pv);
    EXPECT_EQ(pv.VALID, NO);
}

// One map number is negative and the other lies just past the last map. The load still succeeds,
// and x stays 60, where map 1 would have made it 100.
TEST_F(OldSave, AMapTheGameLacksIsShownAndMapZeroTaken) {
    for (int map : {-2, 2}) {
        write_sav(OLD_SAVEFILE, R"({"slots": 1, "slot": {"0": {"version": 3, "map": )" + std::to_string(map) +
                                    R"(, "x": 60}}})");
        take_reports();
        EXPECT_EQ(OLD_LOADGAME(0), "");
        EXPECT_EQ(GAM.MAP.ID, 0);
        EXPECT_EQ(HEROX(0), 60) << "map 0's offset";
        const std::vector<std::string> lines = debug_lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "This save file is corrupt: it is saved on nonexistent map " + std::to_string(map)),
                  lines.end());
    }
}

// The mode word decides which inventory block is read. The mode 2 case supplies a 16-bit block as
// well, to show that it is ignored.
TEST_F(OldSave, InventoryModesAndThePictureMagic) {
    struct Case {
        const char* what;
        std::string slot;
        int32_t item0, num0;  // slot 0 afterwards
    };
    const Case cases[] = {
        {"mode 0: the 8-bit block", R"("inv_mode": 0, "inv8": [[0, 4, 2]])", 4, 2},
        {"mode 1: the 16-bit slots", R"("inv_mode": 1, "inv16": [[0, 5, 3]])", 5, 3},
        {"mode 2: none", R"("inv_mode": 2, "inv16": [[0, 5, 3]])", 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The five "picpal" words are battle picture, battle palette, default weapon, walkabout
        // picture and palette, in that order. They load as they stand, whereas the hero word 2 and
        // the equipment word 3 lose one.
        write_sav(OLD_SAVEFILE, std::string(R"({"slots": 1, "slot": {"0": {"version": 3, "heroes": {"0": 2},
            "equip": {"0": [3, 0, 0, 0, 0]}, "picpal": {"0": [7, 1, 5, 1, 2]}, )") + c.slot + "}}}");
        // Item 9, count 9 marks the slot beforehand. Modes 0 and 1 must overwrite it, and mode 2
        // must leave it as it was, not clear it.
        INVENTORY[0] = INVENTSLOT{YES, 9, 9, "", 0};
        EXPECT_EQ(OLD_LOADGAME(0), "");
        EXPECT_EQ(INVENTORY[0].ID, c.item0);
        EXPECT_EQ(INVENTORY[0].NUM, c.num0);
        // The rest loads whatever the mode: equipment, and the pictures of the magic.
        const HEROSTATE& h = GAM.HERO[0];
        EXPECT_EQ(h.EQUIP[0].ID, 2);
        EXPECT_EQ(h.BATTLE_PIC, 7);
        EXPECT_EQ(h.BATTLE_PAL, 1);
        EXPECT_EQ(h.DEF_WEP, 5);
        EXPECT_EQ(h.PIC, 1);
        EXPECT_EQ(h.PAL, 2);
    }
}

TEST_F(OldSave, HeroesItemsAndVehicleNPCsTheGameLacksAreRefused) {
    // The stored 10000 stands for id 9999 after the one is taken off, which is why the messages
    // name 9999. The vehicle's NPC number has no such shift, so 300 is reported as 300.
    write_sav(OLD_SAVEFILE, R"({"slots": 1, "slot": {"0": {"version": 3, "heroes": {"0": 10000, "1": 1},
        "equip": {"1": [10000, 2, 0, 0, 0]}, "vstate": {"active": 1, "npc": 300, "flags": 1, "speed": 5}}}})");
    take_reports();
    // A vehicle in use before the load is left too, as the document's reader leaves it.
    VSTATE.ACTIVE = YES;
    VSTATE.NPC = 3;
    EXPECT_EQ(OLD_LOADGAME(0), "");
    EXPECT_EQ(VSTATE.ACTIVE, NO);
    EXPECT_EQ(VSTATE.NPC, 0);
    EXPECT_EQ(VSTATE.MOUNTING, NO);
    EXPECT_EQ(VSTATE.DAT.SPEED, 0);
    EXPECT_EQ(GAM.HERO[0].ID, -1);
    EXPECT_EQ(GAM.HERO[1].ID, 0);
    EXPECT_EQ(GAM.HERO[1].EQUIP[0].ID, -1);
    // The refusal is item by item: slot 0 of the same hero is emptied, yet its neighbour, stored
    // as 2, still loads as item 1.
    EXPECT_EQ(GAM.HERO[1].EQUIP[1].ID, 1);
    const std::vector<std::string> lines = debug_lines();
    for (const std::string want : {"Old save slot 0: invalid hero id 9999 in party slot 0",
                                   "Old save slot 0: invalid equipment item 9999 of party slot 1",
                                   "Old save slot 0: invalid vehicle npc 300"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
}

// The older file's words are held to their ranges by the same rule as the
// newer document's, once the load is done: facings, spell attacks, default
// weapons, the items carried and how many of one a slot holds; and the words
// of the vehicle's data that only this format carries.
TEST_F(OldSave, NumbersOutsideTheirRangesAreHeldAsInTheNewerFormat) {
    // Values fall on both sides of their ranges. Facings are held to 0..3, so 99 gives 3, -1 gives
    // 0 and 4 gives 3, while the 2 is within range and must come through unchanged.
    write_sav(OLD_SAVEFILE, R"({"slots": 1, "slot": {"0": {"version": 3, "dir": 99, "heroes": {"0": 1},
        "spells": {"0": [[0, 0, 30000], [1, 3, -7]]}, "cathero": [[0, 0, -1], [0, 0, 4], [0, 0, 2]],
        "picpal": {"0": [0, 0, 9999, 0, 0]},
        "inv_mode": 1, "inv16": [[0, 4, 32767], [1, 50, 3], [2, 5, 7]],
        "vstate": {"active": 1, "npc": 0, "words": [300, -5, -32768]}}}})");
    take_reports();
    // The call goes through LOADGAME and not OLD_LOADGAME, so the test covers the load together
    // with the range check that follows it.
    EXPECT_TRUE(LOADGAME(0, ""));
    EXPECT_EQ(VSTATE.DAT.RANDOM_BATTLES, 255);
    EXPECT_EQ(VSTATE.DAT.USE_BUTTON, -2);
    EXPECT_EQ(VSTATE.DAT.MENU_BUTTON, -2);
    EXPECT_EQ(HERODIR(0), 3);
    EXPECT_EQ(HERODIR(1), 0);
    EXPECT_EQ(HERODIR(2), 3);
    EXPECT_EQ(HERODIR(3), 2);
    const HEROSTATE& h = GAM.HERO[0];
    EXPECT_EQ(h.SPELLS[0][0], 1) << "the game's last attack, 0, + 1";
    EXPECT_EQ(h.SPELLS[1][3], 0);
    // Default weapons are stored one above the item id, so the upper limit is the last item, 30,
    // plus 1.
    EXPECT_EQ(h.DEF_WEP, 31);
    EXPECT_EQ(INVENTORY[0].NUM, 99);
    EXPECT_EQ(INVENTORY[1].ID, 30);
    EXPECT_EQ(INVENTORY[1].NUM, 3);
    EXPECT_EQ(INVENTORY[2].ID, 5);
    EXPECT_EQ(INVENTORY[2].NUM, 7);
    const std::vector<std::string> lines = debug_lines();
    for (const std::string want : {"caterpillar rank 0 facing 99 lies outside 0..3, held at 3",
                                   "inventory slot 1 item 50 lies outside 0..30, held at 30",
                                   "vehicle random battle set 300 lies outside -1..255, held at 255",
                                   "vehicle use button -5 lies outside -2..2147483647, held at -2"}) {
        // The reported lines are searched for the wanted text as a part, so words around it do not
        // matter; the tests above compare whole lines.
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.find(want) != std::string::npos; }),
                  lines.end())
            << want;
    }
}

TEST_F(OldSave, GlobalsOnlyReadsAcrossTheTwoLayouts) {
    std::string globals;
    // Odd globals get -g * 1000 and even ones g. 1021 becomes -1021000, which needs both 16-bit
    // halves, while 1020 fits in the low one, so a mistake in pairing the halves shows up.
    for (int g = 1019; g <= 1031; g++) globals += (globals.empty() ? "" : ", ") + std::string("\"") + std::to_string(g) +
                                                  "\": " + std::to_string(g % 2 ? -g * 1000 : g);
    write_sav(OLD_SAVEFILE, R"({"slots": 2, "slot": {"1": {"version": 3, "globals": {)" + globals + "}}}}");
    // Guards on either side of the requested range. The file holds -1019000 and -1031000 for these
    // two, so a read one global too wide would replace the 1.
    GLOBAL[1019] = GLOBAL[1031] = 1;
    // Slot 1 is read, not slot 0, so the slot's own place in the file counts too.
    OLD_LOADGLOBALVARS(1, 1020, 1030);
    EXPECT_EQ(GLOBAL[1019], 1);
    EXPECT_EQ(GLOBAL[1031], 1);
    for (int g = 1020; g <= 1030; g++) EXPECT_EQ(GLOBAL[g], g % 2 ? -g * 1000 : g) << g;
    std::filesystem::remove(OLD_SAVEFILE);
    OLD_LOADGLOBALVARS(1, 1020, 1030);
    EXPECT_EQ(GLOBAL[1020], 1020) << "no file: nothing changes";
}

// Party slots 0 and 1 are empty, so the leader must be taken from slot 2, with its name and level.
TEST_F(OldSave, ThePreviewsLeaderIsTheFirstHeroOfTheActiveSlots) {
    write_sav(OLD_SAVEFILE, R"({"slots": 1, "slot": {"0": {"version": 3, "map": 1,
        "gen": {"51": 1, "52": 2, "53": 3}, "heroes": {"2": 3, "3": 1},
        "names": {"2": [68, 255, 101, 101]}, "stats": {"2": {"lev": 7, "cur": [40], "max": [50]}}}}})");
    SAVESLOTPREVIEW pv;
    OLD_GET_SAVE_SLOT_PREVIEW(0, pv);
    EXPECT_EQ(pv.VALID, YES);
    EXPECT_EQ(pv.CUR_MAP, 1);
    EXPECT_EQ(pv.LEADER_NAME, "Dee") << "the preview takes codes 1 to 254";
    EXPECT_EQ(pv.LEADER_LEV, 7);
    // The preview keeps the stored words, one above the hero id and 0 for empty, unlike
    // GAM.HERO[].ID after a load, which has the one taken off.
    EXPECT_EQ(pv.HERO_ID, (std::array<int32_t, 4>{0, 0, 3, 1}));
    EXPECT_EQ(pv.HERO[2].STAT.CUR.HP, 40);
    EXPECT_EQ(pv.HERO[2].STAT.MAX.HP, 50);
    // General data words 51, 52 and 53 supply the days, hours and minutes.
    EXPECT_EQ(pv.PLAYTIME, PLAYTIME(1, 2, 3));
    // No magic: the definitions' sprites, default weapon + 1.
    EXPECT_EQ(pv.HERO[2].BATTLE_PIC, 2);
    EXPECT_EQ(pv.HERO[3].BATTLE_PIC, 0);
    EXPECT_EQ(pv.HERO[2].DEF_WEP, 2);
    EXPECT_EQ(OLD_LOADGAME(0), "");
    // The literal is split because a hex escape takes in as many hex digits as follow it, and the
    // two letters e would be read as part of \xff.
    EXPECT_EQ(GAM.HERO[2].NAME, "D\xff" "ee") << "loading takes codes up to 255";
}

TEST_F(OldSave, ErasingZeroesTheVersionWordOnly) {
    write_sav(OLD_SAVEFILE, R"({"slots": 2, "slot": {"0": {"version": 3}, "1": {"version": 3, "map": 1}}})");
    const std::string before = qeltest::read_text(OLD_SAVEFILE);
    // The file has slots 0 and 1, so slot 2 starts past its end. The call must neither change the
    // bytes nor lengthen the file.
    OLD_ERASE_SAVE_SLOT(2);
    EXPECT_EQ(qeltest::read_text(OLD_SAVEFILE), before) << "slot 2 of a two-slot file";
    EXPECT_TRUE(OLD_SAVE_SLOT_USED(1));
    OLD_ERASE_SAVE_SLOT(1);
    std::string want = before;
    // Slot 1 starts at byte 60000 with its two-byte version word. The rest of the slot, its map
    // for instance, must remain.
    want[60000] = want[60001] = '\0';
    EXPECT_EQ(qeltest::read_text(OLD_SAVEFILE), want);
    EXPECT_FALSE(OLD_SAVE_SLOT_USED(1));
    EXPECT_TRUE(OLD_SAVE_SLOT_USED(0));

    // A file that can be read but not written is left as it is.
    namespace fs = std::filesystem;
    // The directory loses write permission for others as well as the file, so the erase can
    // neither write in place nor put a new file there.
    fs::permissions(saves_.temp().path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(OLD_SAVEFILE, fs::perms::owner_read | fs::perms::others_read);
    const std::string logdir = saves_.temp().file("childlog");
    fs::create_directory(logdir);
    // The child runs without the owner's rights, so the log directory must be open to others or
    // its message could not be written.
    fs::permissions(logdir, fs::perms::all);
    // The erase runs in an unprivileged child because a test run as root would pass over the
    // permissions. LOG_DIR is changed in the child, and the outcome comes back as one string.
    const std::string answer = qeltest::in_unprivileged_child([logdir] {
        LOG_DIR = logdir + "/";
        OLD_ERASE_SAVE_SLOT(0);
        const std::string log = qeltest::file_exists(logdir + "/g_debug.txt") ? qeltest::read_text(logdir + "/g_debug.txt") : "";
        return std::string(OLD_SAVE_SLOT_USED(0) ? "kept" : "erased") +
               (log.find("Couldn't erase slot 0 of " + OLD_SAVEFILE) != std::string::npos ? ", logged" : ", silent");
    });
    EXPECT_EQ(answer, "kept, logged");
    EXPECT_TRUE(OLD_SAVE_SLOT_USED(0));
}

// Whatever vehicle state an older file brings, the party stays on the map,
// tick by tick as the main loop moves it, and no engine fault is reported.
// A load starts a dismount when the vehicle's NPC is gone; the scramble it
// may still be in had led onto the empty slot's place, a tile row above the
// map, in one leap as long as the saved speed.
TEST_F(OldSave, AnyVehicleStateKeepsThePartyOnTheMap) {
    struct Case {
        const char* what;
        std::string vstate;  // sav_write.py's fields
        // Applied after the load, since the file written for these cases describes no NPCs.
        bool far_npc = false;  // NPC 0 stands far off the map, as a newer save's map state may put it
    };
    // Flags 9 is 1 + 8, mounting and dismounting together; 63 sets the six lowest bits and so all
    // phases at once. The speeds run up to 32767, the largest 16-bit value, so a single step could
    // cross the whole map.
    const Case cases[] = {
        {"an empty NPC slot, mounting and dismounting", R"("npc": 290, "flags": 9, "speed": 252)"},
        {"the same at the largest speed", R"("npc": 290, "flags": 9, "speed": 32767)"},
        {"a vehicle NPC far off the map, mounting", R"("npc": 0, "flags": 1, "speed": 32767)", true},
        {"every phase at once", R"("npc": 299, "flags": 63, "speed": 9999,
            "bits": 511, "words": [-32768, -32768, 32767, -32768, 0, 0, 8, 32767, -32768, 8, -32768])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_sav(OLD_SAVEFILE, R"({"slots": 1, "slot": {"0": {"version": 3, "x": 60, "y": 40, "heroes": {"0": 1},
            "cathero": [[60, 40, 0], [60, 40, 0], [60, 40, 0]],
            "vstate": {"active": 1, )" + c.vstate + "}}}}");
        GAM.QUIT = NO;
        DOLOADGAME(0, "");
        ASSERT_EQ(GAM.QUIT, NO);
        if (c.far_npc) {
            NPC[0].ID = 1;
            // At 20 pixels a tile this is 1000 tiles to the left of the map and 1500 down, far
            // beyond its 16 by 10 tiles.
            NPC[0].X = -20000;
            NPC[0].Y = 30000;
        }
        // Holds the first position found off the map. Once it is filled both loops stop, so the
        // failure message names the tick and rank where the trouble began.
        std::string off_map;
        for (int t = 0; t < 60 && off_map.empty(); t++) {
            // The vehicle moves first, then the positions are checked, then the heroes walk. A bad
            // place set by the vehicle is thus seen before walking can alter it.
            if (VSTATE.ACTIVE != NO) UPDATE_VEHICLE_STATE();
            // Four ranks are checked though the party has one hero, because the empty slots'
            // places can be led off the map too.
            for (int r = 0; r < 4 && off_map.empty(); r++) {
                if (HEROTX(r) < 0 || HEROTX(r) >= 16 || HEROTY(r) < 0 || HEROTY(r) >= 10)
                    off_map = "tick " + std::to_string(t) + ": rank " + std::to_string(r) + " at " +
                              std::to_string(HEROX(r)) + ", " + std::to_string(HEROY(r));
            }
            UPDATE_HEROES(false);
        }
        EXPECT_EQ(off_map, "");
        for (const qeltest::ChannelReport& r : take_reports()) EXPECT_NE(r.channel, "showbug") << r.msg;
    }
}

}  // namespace
