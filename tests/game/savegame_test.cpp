// The whole play state saved and loaded again in process: every group of
// the save document, what the file holds as an independent reader
// (tests/game/rsav_read.py) finds it, and the "state" group against a node
// list typed by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "game/game_slices.h"
#include "game/herotext.h"
#include "game/moresubs.h"
#include "game/walkabouts.h"
#include "gamedata/vehicles.h"
#include "savegame_testing.h"
#include "slices/slices.h"
#include "script/plotdata.h"

namespace {

using namespace savetest;

// Slots that put_hero treats specially. Slot 5 gets a name, level and stats but no id; slot 2
// carries the portrait its definition already has (5 + 2 = 7, palette 2); slot 0 has hand
// positions that differ from its definition's.
constexpr int32_t EMPTY_SLOT = 5, DEFINITION_PORTRAIT_SLOT = 2, OVERRIDDEN_HAND_SLOT = 0;

// Everything the save document carries, as lines, so that two play states
// compare field by field.
std::vector<std::string> snapshot() {
    std::vector<std::string> out;
    auto put = [&](const std::string& what, int64_t v) { out.push_back(what + " " + std::to_string(v)); };
    put("map", GAM.MAP.ID);
    for (int r = 0; r < 4; r++) {
        put("herox" + std::to_string(r), HEROX(r));
        put("heroy" + std::to_string(r), HEROY(r));
        put("herodir" + std::to_string(r), HERODIR(r));
    }
    put("countdown", GAM.RANDOM_BATTLE_COUNTDOWN);
    put("mapx", MAPX);
    put("mapy", MAPY);
    put("gold", GOLD);
    for (int w : {42, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 57, 58, 61, 62, 63, 64, 85, 87, 202})
        put("gen" + std::to_string(w), GEN[w]);
    for (int j = 0; j < 12; j++) put("cap" + std::to_string(j), GEN[65 + j]);
    // Zero globals are skipped, so the number of lines depends on the state. A global lost in a
    // load shortens the list and shifts the lines after it, which then show up as differences too.
    for (int g = 0; g <= MAX_GLOBAL; g++)
        if (GLOBAL[g] != 0) put("global" + std::to_string(g), GLOBAL[g]);
    for (int s = 0; s < PLOTSTR_COUNT; s++) {
        const PLOTSTRING& p = PLOTSTR[s];
        out.push_back("string" + std::to_string(s) + " " + p.S + "|" + std::to_string(p.X) + "|" + std::to_string(p.Y) +
                      "|" + std::to_string(p.COL) + "|" + std::to_string(p.BGCOL) + "|" + std::to_string(p.BITS));
    }
    // 1000 tags fill 62 words of 16 bits and half of another: tags 992 to 999 are the low byte of
    // word 62. The mask drops that word's high byte, which stands for no tag.
    for (int w = 0; w < 63; w++) put("tagword" + std::to_string(w), TAG[w] & (w == 62 ? 0xFF : 0xFFFF));
    for (int w = 0; w < 1000; w++) put("onetimeword" + std::to_string(w), ONETIME[w] & 0xFFFF);
    for (int i = 0; i < PARTY_SLOTS; i++) {
        const HEROSTATE& h = GAM.HERO[i];
        const std::string p = "hero" + std::to_string(i) + ".";
        put(p + "id", h.ID);
        out.push_back(p + "name " + h.NAME);
        put(p + "locked", h.LOCKED);
        for (int j = 0; j < 12; j++) {
            put(p + "base" + std::to_string(j), h.STAT.BASE.STA(j));
            put(p + "cur" + std::to_string(j), h.STAT.CUR.STA(j));
            put(p + "max" + std::to_string(j), h.STAT.MAX.STA(j));
        }
        for (int l = 0; l < 4; l++)
            for (int s = 0; s < 24; s++) put(p + "spell" + std::to_string(l) + "." + std::to_string(s), h.SPELLS[l][s]);
        for (int v = 0; v < 8; v++) put(p + "lmp" + std::to_string(v), h.LEVELMP[v]);
        for (int e = 0; e < 5; e++) put(p + "equip" + std::to_string(e), h.EQUIP[e].ID);
        for (auto [name, v] : {std::pair<const char*, int32_t>{"lev", h.LEV}, {"lev_gain", h.LEV_GAIN},
                               {"exp", h.EXP_CUR}, {"exp_next", h.EXP_NEXT}, {"def_wep", h.DEF_WEP},
                               {"wep_pic", h.WEP_PIC}, {"wep_pal", h.WEP_PAL}, {"battle_pic", h.BATTLE_PIC},
                               {"battle_pal", h.BATTLE_PAL}, {"pic", h.PIC}, {"pal", h.PAL},
                               {"portrait_pic", h.PORTRAIT_PIC}, {"portrait_pal", h.PORTRAIT_PAL},
                               {"hand0x", h.HAND_POS[0].X}, {"hand0y", h.HAND_POS[0].Y}, {"hand1x", h.HAND_POS[1].X},
                               {"hand1y", h.HAND_POS[1].Y}, {"hand_overridden", h.HAND_POS_OVERRIDDEN}})
            put(p + name, v);
        // 17 significant digits are enough to tell any two doubles apart, where std::to_string
        // would round to six decimals. Slot 1's 0.25 + 1/16 prints as 0.3125.
        std::ostringstream mult;
        mult.precision(17);
        mult << h.EXP_MULT;
        out.push_back(p + "exp_mult " + mult.str());
        // The default precision of six digits is enough here, because put_hero uses multiples of
        // 0.125 between 0.5 and 1.
        for (int e = 0; e < MAX_ELEMENTS; e++) {
            std::ostringstream el;
            el << h.ELEMENTALS[e];
            out.push_back(p + "element" + std::to_string(e) + " " + el.str());
        }
    }
    // TEXT is compared as well, so a load must bring back the same captions that
    // REBUILD_INVENTORY_CAPTIONS made before the save.
    for (int i = 0; i < INVENTORY_SLOTS; i++) {
        const INVENTSLOT& s = INVENTORY[i];
        out.push_back("inv" + std::to_string(i) + " " + std::to_string(s.USED) + " " + std::to_string(s.ID) + " " +
                      std::to_string(s.NUM) + " " + s.TEXT);
    }
    for (size_t shop = 0; shop < GAM.STOCK.size(); shop++)
        for (int j = 0; j < 50; j++) {
            const ORIGINALSTOCK& o = GAM.ORIGINAL_STOCK[shop][j];
            out.push_back("stock" + std::to_string(shop) + "." + std::to_string(j) + " " +
                          std::to_string(GAM.STOCK[shop][j]) + " " + std::to_string(o.THINGTYPE) + " " +
                          std::to_string(o.THINGID) + " " + std::to_string(o.STOCK));
        }
    // Of the vehicle's definition data just SPEED is compared, as a sign that DAT is filled again
    // after a load.
    for (auto [name, v] : {std::pair<const char*, int32_t>{"active", VSTATE.ACTIVE}, {"id", VSTATE.ID},
                           {"npc", VSTATE.NPC}, {"old_speed", VSTATE.OLD_SPEED}, {"mounting", VSTATE.MOUNTING},
                           {"rising", VSTATE.RISING}, {"falling", VSTATE.FALLING},
                           {"init_dismount", VSTATE.INIT_DISMOUNT}, {"trigger_cleanup", VSTATE.TRIGGER_CLEANUP},
                           {"ahead", VSTATE.AHEAD}, {"speed", VSTATE.DAT.SPEED}})
        put(std::string("vehicle.") + name, v);
    return out;
}

// Where two snapshots differ, at most 10 places.
std::string snapshot_differences(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    std::string out;
    int n = 0;
    for (size_t i = 0; i < std::max(got.size(), want.size()) && n < 10; i++) {
        const std::string a = i < got.size() ? got[i] : "(none)", b = i < want.size() ? want[i] : "(none)";
        if (a != b) {
            out += "got \"" + a + "\" want \"" + b + "\"; ";
            n++;
        }
    }
    return out;
}

// Fixture for the tests below. SetUp leaves a freshly reset game open; a test then either calls
// put_play_state or sets the few values it needs, saves, and looks at the result.
class SaveRoundTrip : public SaveGameTest {
  protected:
    void SetUp() override {
        SaveGameTest::SetUp();
        // Must follow the base SetUp. With the default arguments the game asks for both strings
        // and the sprite layer to be saved; a test that wants otherwise opens another game over
        // this one.
        open(save_game());
    }

    // The round trip's play state: map 1 (save offset (2, 1)), every group
    // given values, the script slice under handle 7.
    void put_play_state() {
        GAM.MAP.ID = 1;
        // Pixel positions. The save offset is counted in tiles of 20 pixels, so the file must hold
        // each position less (40, 20): hero 0 at (100, 60) is stored as (60, 40), hero 3 at (40,
        // 100) as (0, 80).
        const XYPAIR at[4] = {{100, 60}, {80, 60}, {60, 80}, {40, 100}};
        for (int r = 0; r < 4; r++) {
            HEROX(r) = at[r].X;
            HEROY(r) = at[r].Y;
            HERODIR(r) = (r + 1) % 4;
        }
        GAM.RANDOM_BATTLE_COUNTDOWN = 37;
        MAPX = 40;
        MAPY = 20;
        GEN[genCameraMode] = 3;
        for (int a = 0; a < 4; a++) GEN[genCameraArg1 + a] = 11 + a;
        GOLD = 123456;
        GEN[genDays] = 1;
        GEN[genHours] = 2;
        GEN[genMinutes] = 3;
        GEN[genSeconds] = 4;
        GEN[genTextBoxBackdrop] = 2;
        // Words 61, 62, 64 and 202 come out in the file as one "status_char" fact in this order.
        // Word 63, set just below, is the damage cap and sits between them by number only.
        GEN[61] = 80;
        GEN[62] = 81;
        GEN[64] = 82;
        GEN[202] = 83;
        GEN[63] = 9999;
        GEN[genLevelCap] = 50;
        for (int j = 0; j < 12; j++) GEN[genStatCaps + j] = 100 + j;
        // Widely spaced indexes and a negative value, so that a sparse list with its own index per
        // entry is exercised. The zero globals between them must stay out of the file.
        GLOBAL[0] = 1;
        GLOBAL[12345] = -7;
        GLOBAL[50000] = 50000;
        // String 3 has a colour but no text, and string 4 has text but the default colour -1. Both
        // must be written: either change alone is enough to make a string worth saving.
        PLOTSTR[3].COL = 5;
        PLOTSTR[4].S = "Hi";
        // Bits 1 and 6 are what the reader script reports as "suspend player randomenemies".
        GEN[genSuspendBits] = (1 << 1) | (1 << 6);
        GEN[genGameoverScript] = 7;
        GEN[genLoadgameScript] = 8;
        GEN[genScriptBackdrop] = 3;
        // Periods 3 and 7 do not divide the 16-bit word size, so the bit pattern shifts from word
        // to word and a misplaced word does not look like its neighbour.
        for (int t = 2; t <= 999; t++) SETTAG(t, t % 3 == 0);
        for (int u = 2; u < 16000; u++) SETTAG(ONETIME, u, u % 7 == 0);
        for (int i = 0; i < PARTY_SLOTS; i++) put_hero(i);
        GEN[genInventorySlots] = 0;
        // i % 31 stays within the fixture's items 0 to 30, and the amount runs from 1 to 99. The
        // whole array is filled even though the size word above is 0.
        for (int i = 0; i < INVENTORY_SLOTS; i++) INVENTORY[i] = INVENTSLOT{YES, i % 31, 1 + i % 99, "", 0};
        REBUILD_INVENTORY_CAPTIONS(INVENTORY);
        for (int j = 0; j <= 9; j++) {
            // Even slots also get an original-stock record, odd ones do not. Slot 4 becomes "shop
            // 0 slot 4 5 0 4 9" in the file, slot 5 just "shop 0 slot 5 6".
            GAM.STOCK[0][j] = j + 1;
            if (j % 2 == 0) GAM.ORIGINAL_STOCK[0][j] = {0, j, j + 5};
        }
        // Slot 49 is the last of the 50 in a shop, so an off-by-one at the end of the table would
        // lose it.
        GAM.STOCK[1][49] = 7;
        GAM.ORIGINAL_STOCK[1][49] = {1, 2, 3};
        // A negative stock must be kept like a positive one, here without an original-stock
        // record.
        GAM.STOCK[2][5] = -1;
        LOADVEHICLE(GAME + ".veh", VSTATE.DAT, 0);
        VSTATE.ID = 0;
        VSTATE.ACTIVE = YES;
        VSTATE.NPC = 4;
        VSTATE.OLD_SPEED = 4;
        VSTATE.MOUNTING = YES;
        VSTATE.AHEAD = YES;
        Slice* sl = NewSliceOfType(slRectangle, SLICETABLE.SCRIPTSPRITE, 0);
        sl->X = 33;
        sl->Y = 44;
        // The handle is set by hand to 7 rather than taken as the next free one, so a load that
        // numbers slices afresh would not put it back at the same index.
        SET_PLOTSLICE_HANDLE(sl, 7);
    }

    static void put_hero(int i) {
        HEROSTATE& h = GAM.HERO[i];
        h.NAME = "H" + std::to_string(i);
        h.LEV = i + 1;
        // Stat 11 is deliberately not touched: it stays 0 in base, current and maximum, and the
        // file must then leave it out.
        for (int j = 0; j < 11; j++) {
            h.STAT.BASE.STA(j) = 10 + i + j;
            h.STAT.MAX.STA(j) = 15 + i + j;
            // The same value for each stat, and never above the maximum of 15 + i + j, so a load
            // that limits current to maximum has nothing to change.
            h.STAT.CUR.STA(j) = 15 + i;
        }
        if (i == EMPTY_SLOT) return;  // still written: its name, level and stats
        // i % 3 keeps the id within the fixture's definitions 0 to 2.
        h.ID = i % 3;
        h.LOCKED = i % 4 == 1 ? YES : NO;
        // 0 marks an empty spell place and other values are one more than the number the file
        // holds. In slot 1, list 0, place 0 gets 1 and is written as 0, while place 4 has (4 + 1)
        // % 5 == 0 and stays empty.
        for (int l = 0; l < 4; l++)
            for (int s = 0; s < 24; s++) h.SPELLS[l][s] = (l * 24 + s + i) % 5 == 0 ? 0 : 1 + (l * 24 + s) % 40;
        // Even levels stay 0, which the file leaves out; slot 1 gets 2, 4, 6 and 8 at levels 1, 3,
        // 5 and 7.
        for (int v = 0; v < 8; v++) h.LEVELMP[v] = v % 2 ? v + i : 0;
        for (int e = 0; e < 3; e++) h.EQUIP[e].ID = (i + e) % 31;
        h.LEV_GAIN = i % 2;
        h.EXP_CUR = 1000 * i;
        h.EXP_NEXT = 5000;
        // Sixteenths are exact in binary, so the value can be compared as text without rounding
        // trouble.
        h.EXP_MULT = 0.25 + i / 16.0;
        h.DEF_WEP = 2;
        h.WEP_PIC = i;
        h.WEP_PAL = -1;
        h.BATTLE_PIC = i % 3;
        h.BATTLE_PAL = 1;
        h.PIC = i % 2;
        h.PAL = -1;
        // The definition's portrait is 5 + id with palette 2, its hands (3, 4) and (5, 6).
        h.PORTRAIT_PIC = i == DEFINITION_PORTRAIT_SLOT ? 5 + h.ID : 20 + i;
        h.PORTRAIT_PAL = i == DEFINITION_PORTRAIT_SLOT ? 2 : 3;
        // Steps through 1, 0.875, 0.75, 0.625 and 0.5, shifted by one for each slot; in slot 1
        // element 0 starts at 0.875. These too are exact in binary.
        for (int e = 0; e < 16; e++) h.ELEMENTALS[e] = 1.0f - 0.125f * static_cast<float>((e + i) % 5);
        if (i == OVERRIDDEN_HAND_SLOT) {
            h.HAND_POS[0] = {7, 8};
            h.HAND_POS[1] = {9, 10};
            h.HAND_POS_OVERRIDDEN = YES;
        } else {
            // The same as the definition's hands and not marked as overridden, so the file must
            // hold no hand position for these slots, yet a load must still produce them.
            h.HAND_POS[0] = {3, 4};
            h.HAND_POS[1] = {5, 6};
        }
    }
};

TEST_F(SaveRoundTrip, EverySavedFieldComesBackAndTheScriptSliceKeepsItsHandle) {
    put_play_state();
    const std::vector<std::string> before = snapshot();
    ASSERT_TRUE(SAVEGAME(3, ""));
    // SAVEGAME counts slots from 0 while LASTSAVESLOT holds one more, so slot 3 gives 4.
    EXPECT_EQ(LASTSAVESLOT, 4);
    RESETGAME();
    // Without this check a reset that cleared nothing would let a load that restores nothing pass.
    ASSERT_NE(snapshot(), before) << "the reset changes the play state";
    EXPECT_EQ(NEW_LOADGAME(3, ""), "");
    const std::vector<std::string> after = snapshot();
    EXPECT_EQ(after.size(), before.size());
    // Compared inside EXPECT_TRUE so that a failure prints the short list of differences instead
    // of the two long vectors.
    EXPECT_TRUE(after == before) << snapshot_differences(after, before);
    EXPECT_EQ(warnings(), std::vector<std::string>{});

    // ASSERT, not EXPECT, because the next line indexes the table; the null check after it guards
    // the member reads in the same way.
    ASSERT_GT(PLOTSLICES.size(), 7u);
    Slice* restored = PLOTSLICES[7];
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->Parent, SLICETABLE.SCRIPTSPRITE);
    EXPECT_EQ(restored->SliceType, slRectangle);
    EXPECT_EQ(restored->X, 33);
    EXPECT_EQ(restored->Y, 44);
    // The script layer keeps its lookup code and its place directly before the text box, so script
    // slices are still found and stacked as before the load.
    EXPECT_EQ(SLICETABLE.SCRIPTSPRITE->Lookup, SL_SCRIPT_LAYER);
    EXPECT_EQ(SLICETABLE.SCRIPTSPRITE->NextSibling, SLICETABLE.TEXTBOX);
}

TEST_F(SaveRoundTrip, TheFileHoldsWhatTheNodeTablesSay) {
    put_play_state();
    ASSERT_TRUE(SAVEGAME(3, ""));
    const std::vector<std::string> facts = rsav_facts(saves_.slot(3));
    // Guards the two indexed reads below, since rsav_facts returns an empty list when the script
    // gives no output.
    ASSERT_GE(facts.size(), 2u);
    EXPECT_EQ(facts[0], "root rsav");
    EXPECT_EQ(facts[1], "groups ver game_client state script slices maps tags onetime party inventory shops vehicle");
    const std::vector<std::string> state = {
        "ver 3", "game_client QELMARIN", "current_map 1",
        // 20 x the offset (2, 1) less.
        "hero 0 60 40 1", "hero 1 40 40 2", "hero 2 20 60 3", "hero 3 0 80 0",
        "random_battle_countdown 37", "camera 40 20 3 11 12 13 14", "gold 123456", "playtime 1 2 3 4",
        "textbox_backdrop 2", "status_char 80 81 82 83", "damage_cap 9999", "level_cap 50",
    };
    // Each fact must match a whole line, but where it stands in the output is not checked here; a
    // missing one is named in the message.
    for (const std::string& f : state) EXPECT_NE(std::find(facts.begin(), facts.end(), f), facts.end()) << f;
    std::vector<std::string> caps;
    for (int j = 0; j < 12; j++) caps.push_back("stat_cap " + std::to_string(j) + " " + std::to_string(100 + j));
    EXPECT_EQ(facts_of(facts, "stat_cap"), caps);
    // Only the non-zero globals, in ascending order.
    EXPECT_EQ(facts_of(facts, "global"),
              (std::vector<std::string>{"global 0 1", "global 12345 -7", "global 50000 50000"}));
    EXPECT_EQ(facts_of(facts, "string"),
              (std::vector<std::string>{"string 3 0 0 5 0 0 0 ", "string 4 0 0 -1 0 0 0 Hi"}));
    for (const std::string f : {"gameover_script 7", "loadgame_script 8", "backdrop 3", "suspend player randomenemies",
                                "sprite_layer yes", "map 1 npcs 0", "inventory_size 0",
                                "vehicle 0 -1 4 4 mounting ahead"})
        EXPECT_NE(std::find(facts.begin(), facts.end(), f), facts.end()) << f;
    const std::vector<std::string> tags = facts_of(facts, "tags"), onetime = facts_of(facts, "onetime");
    ASSERT_EQ(tags.size(), 1u);
    ASSERT_EQ(onetime.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a test for the prefix. What
    // follows is hexadecimal, two digits a byte: 63 words are 126 bytes and 252 digits.
    EXPECT_EQ(tags[0].rfind("tags 1000 ", 0), 0u);
    EXPECT_EQ(tags[0].size() - std::string("tags 1000 ").size(), 2u * 126) << "63 words";
    EXPECT_EQ(onetime[0].rfind("onetime 16000 ", 0), 0u);
    EXPECT_EQ(onetime[0].size() - std::string("onetime 16000 ").size(), 2u * 2000) << "1000 words";
    // Tags 3 and 6 in the first byte; 993, 996 and 999 in the last word, whose bits past 999 are clear.
    EXPECT_EQ(tags[0].substr(std::string("tags 1000 ").size(), 2), "48");
    // Words are stored low byte first. Tags 993, 996 and 999 are bits 1, 4 and 7 of word 62, 2 +
    // 16 + 128 = 0x92, followed by the empty high byte.
    EXPECT_EQ(tags[0].substr(tags[0].size() - 4), "9200");

    // The empty slot: no "id", "hand", "portrait" or "elements"; its name and stats all the same.
    EXPECT_EQ(facts_of(facts, "slot 5 id"), std::vector<std::string>{});
    EXPECT_NE(std::find(facts.begin(), facts.end(), "slot 5 noid"), facts.end());
    EXPECT_NE(std::find(facts.begin(), facts.end(), "slot 5 name H5"), facts.end());
    for (const std::string k : {"slot 5 hand", "slot 5 portrait", "slot 5 element", "slot 5 spell", "slot 5 equip"})
        EXPECT_EQ(facts_of(facts, k), std::vector<std::string>{}) << k;
    EXPECT_EQ(facts_of(facts, "slot 5 stat").size(), 11u) << "stat 11 is 0 in all three and left out";
    // A portrait equal to the definition's is written without values, shown as dashes, while slot
    // 1's differing one is written out.
    EXPECT_EQ(facts_of(facts, "slot 2 portrait"), std::vector<std::string>{"slot 2 portrait - -"});
    EXPECT_EQ(facts_of(facts, "slot 1 portrait"), std::vector<std::string>{"slot 1 portrait 21 3"});
    EXPECT_EQ(facts_of(facts, "slot 0 hand"), (std::vector<std::string>{"slot 0 hand 0 7 8", "slot 0 hand 1 9 10"}));
    EXPECT_EQ(facts_of(facts, "slot 1 hand"), std::vector<std::string>{});

    // Slot 1 whole, from the values the test gave it.
    std::vector<std::string> slot1 = {"slot 1 id 1", "slot 1 name H1", "slot 1 locked"};
    // The fact lists current, maximum and base in that order: for stat 3 of slot 1 that is 16, 19
    // and 14.
    for (int j = 0; j < 11; j++)
        slot1.push_back("slot 1 stat " + std::to_string(j) + " 16 " + std::to_string(16 + j) + " " +
                        std::to_string(11 + j));
    slot1.push_back("slot 1 lev 2 lev_gain 1 exp 1000 exp_next 5000 def_wep 2");
    slot1.push_back("slot 1 exp_mult 0.3125");
    slot1.push_back("slot 1 wep 1 -1");
    slot1.push_back("slot 1 in_battle 1 1");
    slot1.push_back("slot 1 walkabout 1 -1");
    slot1.push_back("slot 1 portrait 21 3");
    for (int l = 0; l < 4; l++) {
        slot1.push_back("slot 1 list " + std::to_string(l) + " spells " + std::to_string(l));
        // Repeats put_hero's rule with i = 1 and drops the one added there. List 1, place 16 is
        // number 40, which wraps to 0.
        for (int s = 0; s < 24; s++)
            if ((l * 24 + s + 1) % 5 != 0)
                slot1.push_back("slot 1 spell " + std::to_string(l) + " " + std::to_string(s) + " " +
                                std::to_string((l * 24 + s) % 40));
    }
    for (int v = 1; v < 8; v += 2) slot1.push_back("slot 1 level_mp " + std::to_string(v) + " " + std::to_string(v + 1));
    for (int e = 0; e < 3; e++) slot1.push_back("slot 1 equip " + std::to_string(e) + " " + std::to_string(1 + e));
    const char* const damage[] = {"1.0", "0.875", "0.75", "0.625", "0.5"};
    for (int e = 0; e < 16; e++)
        slot1.push_back("slot 1 element " + std::to_string(e) + " " + damage[(e + 1) % 5]);
    // Compares the order of the facts as well as their text. facts_of adds a space to the key, so
    // "slot 1" does not also pick up lines of a slot 10.
    EXPECT_EQ(facts_of(facts, "slot 1"), slot1);

    const std::vector<std::string> inventory = facts_of(facts, "inventory");
    // The added space likewise keeps the "inventory_size" fact out of this list.
    ASSERT_EQ(inventory.size(), 600u);
    EXPECT_EQ(inventory[0], "inventory 0 0 1");
    // 599 % 31 is 10, and 1 + 599 % 99 is 6.
    EXPECT_EQ(inventory[599], "inventory 599 10 6");
    std::vector<std::string> shops;
    for (int j = 0; j <= 9; j++)
        shops.push_back("shop 0 slot " + std::to_string(j) + " " + std::to_string(j + 1) +
                        (j % 2 == 0 ? " 0 " + std::to_string(j) + " " + std::to_string(j + 5) : ""));
    shops.push_back("shop 1 slot 49 7 1 2 3");
    shops.push_back("shop 2 slot 5 -1");
    EXPECT_EQ(facts_of(facts, "shop"), shops);
}

TEST_F(SaveRoundTrip, TheQueriesOnTheStoredSlot) {
    put_play_state();
    ASSERT_TRUE(SAVEGAME(3, ""));
    // The queries read the file's document directly, with no load into the play state. The
    // document belongs to the caller, who releases it at the end; no node may be used after that.
    RELOAD::NODE* root = SAVESLOT_QUICK_ROOT_NODE(3);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(SAVESLOT_GLOBAL(root, 12345), -7);
    // Global 12346 was zero and so is not in the file; a query for it must answer 0 rather than
    // fail.
    EXPECT_EQ(SAVESLOT_GLOBAL(root, 12346), 0);
    EXPECT_EQ(SAVESLOT_PLOTSTR(root, 4), "Hi");
    EXPECT_EQ(SAVESLOT_HERO_NAME_BY_SLOT(root, EMPTY_SLOT), "") << "the empty slot has a name but no id";
    EXPECT_EQ(SAVESLOT_HERO_ID_BY_SLOT(root, EMPTY_SLOT), -1);
    EXPECT_EQ(SAVESLOT_HERO_NAME_BY_SLOT(root, 4), "H4");
    // The second argument is a hero id and the answer a party slot. Slot 2 is the first with id 2,
    // as ids run i % 3.
    EXPECT_EQ(SAVESLOT_FINDHERO(root, 2), 2);
    // Slots 0 to 3 are all filled, so rank and slot agree up to here.
    EXPECT_EQ(SAVESLOT_RANK_TO_PARTY_SLOT(root, 3), 3);
    RELOAD::FREEDOCUMENT(RELOAD::GETDOCUMENT(root));
}

TEST_F(SaveRoundTrip, AVehicleLessGameWritesAnEmptyVehicleAndNoStringsWhenTheGameSavesNone) {
    // Replaces the game SetUp opened and resets the play state, so no vehicle is active and the
    // globals are zero. String 4 is then given text to show that the game's setting, not an empty
    // string, keeps strings out.
    open(save_game(false, false));
    PLOTSTR[4].S = "Hi";
    ASSERT_TRUE(SAVEGAME(0));
    const std::vector<std::string> facts = rsav_facts(saves_.slot(0));
    EXPECT_EQ(facts_of(facts, "string"), std::vector<std::string>{});
    EXPECT_EQ(facts_of(facts, "vehicle"), std::vector<std::string>{"vehicle none"});
    EXPECT_EQ(facts_of(facts, "sprite_layer"), std::vector<std::string>{"sprite_layer no"});
    EXPECT_EQ(facts_of(facts, "global"), std::vector<std::string>{});
}

// The "state" group of a small play state, through the independent decoder,
// equals the node list typed by hand in golden/save_state.nodes (the engine
// record's values masked).
TEST_F(SaveRoundTrip, TheStateGroupIsTheNodeListTypedByHand) {
    GAM.MAP.ID = 0;
    for (int r = 0; r < 4; r++) {
        HEROX(r) = 40 - 10 * r;
        HEROY(r) = 20;
        HERODIR(r) = 2;
    }
    GAM.RANDOM_BATTLE_COUNTDOWN = 300;
    MAPX = 0;
    MAPY = -8;
    // Clears the whole range first, so that leftovers cannot reach the file; the words set below
    // must come after it.
    for (int w = genCameraMode; w <= genSeconds; w++) GEN[w] = 0;
    GEN[genCameraMode] = 1;
    GEN[genCameraArg1] = 2;
    GEN[genMinutes] = 5;
    GOLD = 70000;
    GEN[genTextBoxBackdrop] = 0;
    GEN[61] = 161;
    GEN[62] = 159;
    GEN[64] = 158;
    GEN[202] = 0;
    GEN[63] = 0;
    GEN[genLevelCap] = 99;
    for (int j = 0; j < 12; j++) GEN[genStatCaps + j] = j == 0 ? 9999 : 0;
    ASSERT_TRUE(SAVEGAME(0));
    std::vector<std::string> got;
    bool in_engine_record = false;
    for (const std::string& line : qeltest::decoded_tree(saves_.slot(0), saves_.temp())) {
        // The golden list covers what comes before the script group, so reading stops there.
        if (line == "1 script N") break;
        // A line at depth 1 starts a new group, so the flag changes there and holds for the deeper
        // lines that follow.
        if (line.rfind("1 ", 0) == 0) in_engine_record = line.rfind("1 game_client ", 0) == 0;
        // The engine record's children say which build wrote the file.
        if (in_engine_record && line.rfind("2 ", 0) == 0) {
            // Lines read as depth, name, kind and value. The search starts at 2, past the depth,
            // and the cut comes after the kind: "2 foo S bar" becomes "2 foo S *", so name and
            // kind are still compared.
            const size_t kind = line.find(' ', 2);
            got.push_back(line.substr(0, line.find(' ', kind + 1)) + " *");
        } else {
            got.push_back(line);
        }
    }
    std::ifstream golden(std::string(QEL_TEST_SOURCE_DIR) + "/game/golden/save_state.nodes");
    std::vector<std::string> want;
    for (std::string line; std::getline(golden, line);) want.push_back(line);
    EXPECT_EQ(got, want);
}

}  // namespace
