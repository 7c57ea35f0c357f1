// Text boxes, vehicles and shop stock. The ".say" record of the field-for-
// field test is written by tests/gamedata/make_say.py from the byte table,
// and cmp judges the engine's re-encoding of it.
#include "gamedata/textboxes.h"

#include <gtest/gtest.h>

#include <climits>

#include "gamedata/definitions_testing.h"
#include "gamedata/loading.h"
#include "gamedata/shops.h"
#include "gamedata/vehicles.h"
#include "storage/reloadext.h"
#include "support/child_process.h"
#include "support/reports.h"

using namespace qeltest;
using Def = FixtureGame::Def;

namespace {

// These limits feed the clamping expectations further down: with genLastShop 3 a too large SHOP
// loads as 4, and with genLastHero 4 and genLastItem 6 the lowest HERO_ADDREM and ITEM are -5 and
// -7. Changing a number here means changing those expected values too.
FixtureGame box_game() {
    FixtureGame g;
    g.gen[genLastTextBox] = 10;
    g.gen[genLastFormation] = 5;
    g.gen[genLastShop] = 3;
    g.gen[genLastHero] = 4;
    g.gen[genLastItem] = 6;
    g.gen[genLastMenu] = 2;
    return g;
}

// A shrink of -1 leaves the height to be worked out from the text, which is what most height cases
// want, so it is the default.
TEXTBOX box_with(std::vector<std::string> lines, int32_t shrink = -1) {
    TEXTBOX box;
    box.TEXT = std::move(lines);
    box.SHRINK = shrink;
    return box;
}

}  // namespace

// ---- Text boxes ---------------------------------------------------------------------------

TEST(TextBoxes, AScriptWrittenRecordDecodesAndReencodesByteForByte) {
    FixtureGame g = box_game();
    OpenFixtureGame game(g);
    const std::string say = GAME + ".say";
    // ASSERT rather than EXPECT, because everything after it reads the file the script writes.
    ASSERT_EQ(
        run_tool({"python3", std::string(QEL_TEST_SOURCE_DIR) + "/gamedata/make_say.py", say}), 0)
        << "python3 must run make_say.py";
    TEXTBOX box;
    LOADTEXTBOX(box, 1);
    // All eight lines come back, with the blank ones in the middle and at the end and the spaces
    // around "spaced" kept. The fourth line is 26 + 12 = 38 characters, the full width of a line,
    // so it also shows that no character is lost at the boundary.
    EXPECT_EQ(box.TEXT, (std::vector<std::string>{"Line one", "", "  spaced  ",
                                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKL",
                                                  "tab\there", "", "last but one", ""}));
    // Pointers to members let one loop check all the conditional fields. Entry k here belongs to
    // entry k of want, so a field added to one list must go into the other at the same place.
    const int32_t TEXTBOX::*conditionals[] = {
        &TEXTBOX::INSTEAD_TAG, &TEXTBOX::INSTEAD,    &TEXTBOX::SETTAG_TAG,  &TEXTBOX::SETTAG1,
        &TEXTBOX::SETTAG2,     &TEXTBOX::BATTLE_TAG, &TEXTBOX::BATTLE,      &TEXTBOX::SHOP_TAG,
        &TEXTBOX::SHOP,        &TEXTBOX::HERO_TAG,   &TEXTBOX::HERO_ADDREM, &TEXTBOX::AFTER_TAG,
        &TEXTBOX::AFTER,       &TEXTBOX::MONEY_TAG,  &TEXTBOX::MONEY,       &TEXTBOX::DOOR_TAG,
        &TEXTBOX::DOOR,        &TEXTBOX::ITEM_TAG,   &TEXTBOX::ITEM,        &TEXTBOX::HERO_SWAP,
        &TEXTBOX::HERO_LOCK,
    };
    // Every number lies inside the limits of box_game. A value that loading had to clamp would be
    // written back changed, and the byte comparison at the end would fail.
    const int32_t want[] = {5,  -3, -6, 7,    -8, 9,  4,  10, -2, 11, -5,
                            12, 9,  13, -250, 14, 42, 15, 7,  -1, 3};
    for (size_t k = 0; k < std::size(conditionals); ++k)
        EXPECT_EQ(box.*conditionals[k], want[k]) << "conditional " << k;
    // The flags mix YES and NO, so reading the bits one place off gives a wrong answer for some of
    // them.
    EXPECT_EQ(box.CHOICE_ENABLED, YES);
    EXPECT_EQ(box.NO_BOX, YES);
    EXPECT_EQ(box.OPAQUE, NO);
    EXPECT_EQ(box.RESTORE_MUSIC, YES);
    EXPECT_EQ(box.PORTRAIT_BOX, NO);
    EXPECT_EQ(box.STOP_SOUND_AFTER, YES);
    EXPECT_EQ(box.BACKDROP_TRANS, NO);
    EXPECT_EQ(box.CHOICE[0], "Yes please");
    // Fifteen characters, the longest choice a record holds, so it must arrive uncut.
    EXPECT_EQ(box.CHOICE[1], "No thanks!!!!!!");
    EXPECT_EQ(box.CHOICE_TAG[0], 16);
    EXPECT_EQ(box.CHOICE_TAG[1], -17);
    EXPECT_EQ(box.MENU_TAG, 18);
    EXPECT_EQ(box.VERTICAL_OFFSET, 3);
    EXPECT_EQ(box.SHRINK, 2);
    EXPECT_EQ(box.TEXTCOLOR, 15);
    EXPECT_EQ(box.BOXSTYLE, 1);
    EXPECT_EQ(box.BACKDROP, 6);
    EXPECT_EQ(box.MUSIC, 12);
    EXPECT_EQ(box.MENU, 2);
    EXPECT_EQ(box.PORTRAIT_TYPE, 1);
    EXPECT_EQ(box.PORTRAIT_ID, 3);
    EXPECT_EQ(box.PORTRAIT_PAL, -1);
    EXPECT_EQ(box.PORTRAIT_POS, XYPAIR(20, -4));
    EXPECT_EQ(box.SOUND_EFFECT, 8);
    EXPECT_EQ(box.LINE_SOUND, 9);
    EXPECT_EQ(box.GAME_TAG, 19);
    EXPECT_EQ(box.GAME_DELETE, -1);
    EXPECT_EQ(box.GAME_SAVE, 1000);
    EXPECT_EQ(box.GAME_LOAD, -3);

    // Saving to record 2 leaves the script's record 1 untouched for the comparison. cmp skips 422
    // bytes on one side and 844 on the other, then compares 422 bytes, so it sets record 1 against
    // record 2 within the same file.
    SAVETEXTBOX(box, 2);
    EXPECT_EQ(run_tool({"cmp", "-i", "422:844", "-n", "422", say, say}), 0)
        << "record 2 as the engine wrote it differs from record 1 as the script wrote it";
    // Records 0, 1 and 2 and nothing after them: a save must write exactly one record's length.
    EXPECT_EQ(read_file(say).size(), 3u * 422);
}

TEST(TextBoxes, OutOfRangeValuesAreClamped) {
    FixtureGame g = box_game();
    // The first number of each call is a byte offset into the 422-byte record. Many of them are
    // odd, as 305 and 307 are, so these fields can't be reached by word index.
    g.record(Def::say, 1)
        .s16_at(305, 20000)  // INSTEAD_TAG
        .s16_at(307, 50)     // INSTEAD: beyond the last box
        .s16_at(317, -4)     // BATTLE
        .s16_at(321, 32767)  // SHOP
        .s16_at(325, -30)    // HERO_ADDREM
        .s16_at(333, 32767)  // MONEY
        .s16_at(337, 150)    // DOOR
        .s16_at(341, -100)   // ITEM
        .s16_at(398, 7)      // MENU
        .s16_at(416, -9)     // GAME_DELETE
        .s16_at(418, 5000)   // GAME_SAVE
        .s16_at(420, -9)     // GAME_LOAD
        .s16_at(388, -7);    // SHRINK: as stored
    OpenFixtureGame game(g);
    TEXTBOX box;
    LOADTEXTBOX(box, 1);
    // 999 is the highest tag while preference bit 32 is off; the end of the test turns it on.
    EXPECT_EQ(box.INSTEAD_TAG, 999);
    EXPECT_EQ(box.INSTEAD, 10);
    EXPECT_EQ(box.BATTLE, 0);
    // The limit is one above the last shop, 3 + 1 = 4. HERO_ADDREM and ITEM go one past their last
    // record in the same way, here on the negative side: -(4 + 1) = -5 and -(6 + 1) = -7. INSTEAD
    // and MENU stop at the last record itself, 10 and 2.
    EXPECT_EQ(box.SHOP, 4);
    EXPECT_EQ(box.HERO_ADDREM, -5);
    EXPECT_EQ(box.MONEY, 32000);
    EXPECT_EQ(box.DOOR, 99);
    EXPECT_EQ(box.ITEM, -7);
    EXPECT_EQ(box.MENU, 2);
    EXPECT_EQ(box.GAME_DELETE, -1);
    EXPECT_EQ(box.GAME_SAVE, 1000);
    EXPECT_EQ(box.GAME_LOAD, -3);
    // SHRINK isn't clamped on loading, so code that uses it has to cope with whatever number was
    // stored.
    EXPECT_EQ(box.SHRINK, -7);
    // Bit 32 raises the tag limit from 999 to 15999. The file still holds 20000, so loading the
    // same record again is enough to show the new limit.
    SETPREFBIT(32, YES);
    LOADTEXTBOX(box, 1);
    EXPECT_EQ(box.INSTEAD_TAG, 15999);
}

TEST(TextBoxes, InvalidNumbersLoadBoxZero) {
    FixtureGame g = box_game();
    // Box 0 gets a letter of its own, so a load that fell back to it can be told from one that
    // gave an empty box.
    g.record(Def::say, 0).byte(0, 'Z');
    g.record(Def::say, 3).byte(0, 'T');
    OpenFixtureGame game(g);
    ReportCatcher reports;
    TEXTBOX box;
    LOADTEXTBOX(box, -5);
    EXPECT_EQ(box.TEXT.at(0), "Z");
    EXPECT_EQ(reports.logged("LoadTextBox: invalid record: -5"), 1) << reports.all();
    // 11 is the first number past genLastTextBox, so it falls back to box 0 just as a negative
    // number does.
    LOADTEXTBOX(box, 11);
    EXPECT_EQ(box.TEXT.at(0), "Z");
    // Saving has no such fallback, since that would overwrite box 0. The call is reported and the
    // file keeps its four records, 0 to 3.
    SAVETEXTBOX(box, 11);
    EXPECT_EQ(reports.logged("SaveTextBox: invalid record: 11"), 1) << reports.all();
    EXPECT_EQ(read_file(GAME + ".say").size(), 4u * 422);
    // With no valid box at all the record stays as it was.
    GEN[genLastTextBox] = -1;
    // The marker line shows whether the load touched the record: with box 0 out of range as well,
    // there is nothing to fall back to.
    box.TEXT = {"kept"};
    LOADTEXTBOX(box, 3);
    EXPECT_EQ(box.TEXT, std::vector<std::string>{"kept"});

    // The limit must be back at 10 before the previews, or box 3 would count as invalid too.
    GEN[genLastTextBox] = 10;
    DefaultFont font;
    EXPECT_EQ(TEXTBOX_PREVIEW_LINE(3, 100), "T");
    // The preview treats 0 as no box and gives an empty string, although box 0 begins with "Z".
    // Negative numbers and numbers past the end do the same, with no fallback to box 0.
    EXPECT_EQ(TEXTBOX_PREVIEW_LINE(0, 100), "");
    EXPECT_EQ(TEXTBOX_PREVIEW_LINE(-1, 100), "");
    EXPECT_EQ(TEXTBOX_PREVIEW_LINE(11, 100), "");
}

TEST(TextBoxes, SavingMoreThanEightLinesKeepsTheFirstEight) {
    FixtureGame g = box_game();
    OpenFixtureGame game(g);
    TEXTBOX box;
    // Nine lines are one more than a record holds. The surplus line is dropped with a report, and
    // the other lines are still saved.
    for (int i = 0; i < 9; ++i) box.TEXT.push_back("line " + std::to_string(i));
    // Too long text is cut without affecting the fields beside it: 50 characters become 38 in a
    // line, and the choice is cut to its first 15, "A choice that i".
    box.TEXT[0] = std::string(50, 'x');
    box.CHOICE[0] = "A choice that is too long";
    box.NO_BOX = YES;
    ReportCatcher reports;
    SAVETEXTBOX(box, 0);
    EXPECT_EQ(reports.logged("Can't save all textbox lines"), 1) << reports.all();
    TEXTBOX back;
    LOADTEXTBOX(back, 0);
    EXPECT_EQ(back.TEXT.size(), 8u);
    EXPECT_EQ(back.TEXT[0], std::string(38, 'x'));
    EXPECT_EQ(back.TEXT[7], "line 7");
    EXPECT_EQ(back.CHOICE[0], "A choice that i");
    EXPECT_EQ(back.NO_BOX, YES);
    // Record 0 starts the file, so byte 348 of the file is byte 348 of the record, the one holding
    // the flags. NO_BOX alone is 0x02; any other bit would be a flag that nobody set.
    EXPECT_EQ(static_cast<uint8_t>(read_file(GAME + ".say")[348]), 0x02);
}

TEST(TextBoxes, LastLineHeightAndJoinedText) {
    struct Case {
        std::vector<std::string> lines;
        int32_t shrink;
        int32_t last, height;
        const char* joined;
    };
    const Case cases[] = {
        {{"   ", "", " ", "", "", "", "", ""}, -1, -1, 88, ""},
        {{"Hi", "", "", "", "", "", "", ""}, -1, 0, 16, "Hi"},
        {{"Hi", "there", "", "", "", "", "", ""}, -1, 1, 32, "Hi|there"},
        {{"a", "b", " c ", "", "", "", "", ""}, -1, 2, 40, "a|b| c "},
        {{"a", "", "", "b", "", "", "", ""}, -1, 3, 50, "a|||b"},
        {{"a", "", "", "", "", "", "", "h"}, -1, 7, 90, "a|||||||h"},
        {{"a", "", "", "", "", "", "", ""}, 5, 0, 68, "a"},
        {{"", "", "", "", "", "", "", ""}, 0, -1, 88, ""},
    };
    for (const Case& c : cases) {
        const TEXTBOX box = box_with(c.lines, c.shrink);
        EXPECT_EQ(TEXT_BOX_LAST_LINE(box), c.last) << c.joined;
        EXPECT_EQ(GET_TEXT_BOX_HEIGHT(box), c.height) << c.joined;
        // Joining stops at the last used line, so empty lines inside the text keep their
        // separators, as in "a|||b", and trailing ones leave none.
        EXPECT_EQ(TEXTBOX_LINES_TO_STRING(box, "|"), c.joined);
    }
    // Clearing isn't the same as zeroing: SHRINK and PORTRAIT_PAL go to -1, because 0 is a real
    // value for SHRINK, the full height of 88.
    TEXTBOX cleared = box_with({"x"}, 3);
    cleared.MONEY = 4;
    CLEARTEXTBOX(cleared);
    EXPECT_TRUE(cleared.TEXT.empty());
    EXPECT_EQ(cleared.SHRINK, -1);
    EXPECT_EQ(cleared.PORTRAIT_PAL, -1);
    EXPECT_EQ(cleared.MONEY, 0);
}

TEST(TextBoxes, LastInventorySlotEndsARowOfThree) {
    TempDir dir;
    OpenGame game(dir.path().string(), "quest");
    // Pairs of the setting and the last slot it should give. A row is three slots, so the answer
    // is rounded up to the end of its row: 3 and 4 both give 5. Zero and negative settings mean
    // the full 600 slots, 0 to 599. The two INT32 extremes check that the rounding can't overflow.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 599}, {1, 2}, {2, 2}, {3, 5}, {4, 5}, {597, 599}, {598, 599}, {599, 599}, {-4, 599},
        // Past the setting's range, as an older save or a script may leave it.
        {600, 599}, {32767, 599}, {INT32_MAX, 599}, {INT32_MIN, 599}};
    for (const auto& [word, last] : cases) {
        GEN[genInventorySlots] = word;
        EXPECT_EQ(LAST_INV_SLOT(), last) << word;
    }
}

// ---- Vehicles ---------------------------------------------------------------------------

TEST(Vehicles, TheRecordBothWays) {
    FixtureGame g;
    WordRecord r = g.record(Def::veh, 1);
    // Byte 0 is the length of the name and the characters follow it. The 'X' lies just past the
    // four counted characters and must not show up in the name.
    r.byte(0, 4).byte(1, 'B').byte(2, 'o').byte(3, 'a').byte(4, 't').byte(5, 'X');
    // Each word holds 100 plus its own index, so a wrong field value names the word it was read
    // from. Word 9 carries the flags instead: 0x0205 sets bits 0, 2 and 9, which gives the three
    // YES answers below.
    for (int w = 8; w <= 21; ++w) r.word(w, w == 9 ? 0x0205 : w == 10 ? 0 : 100 + w);
    // The length claims 200, but the name has room for bytes 1 to 15 only. 'O' sits in the last of
    // them and 'P' in the first byte beyond, so reading too far would end the name with 'P'.
    g.record(Def::veh, 2).byte(0, 200).byte(1, 'A').byte(15, 'O').byte(16, 'P');
    OpenFixtureGame game(g);
    VEHICLEDATA v;
    LOADVEHICLE(GAME + ".veh", v, 1);
    EXPECT_EQ(v.NAME, "Boat");
    EXPECT_EQ(v.SPEED, 108);
    EXPECT_EQ(v.RANDOM_BATTLES, 111);
    EXPECT_EQ(v.USE_BUTTON, 112);
    EXPECT_EQ(v.MENU_BUTTON, 113);
    EXPECT_EQ(v.RIDING_TAG, 114);
    EXPECT_EQ(v.ON_MOUNT, 115);
    EXPECT_EQ(v.ON_DISMOUNT, 116);
    EXPECT_EQ(v.OVERRIDE_WALLS, 117);
    EXPECT_EQ(v.BLOCKED_BY, 118);
    EXPECT_EQ(v.MOUNT_FROM, 119);
    EXPECT_EQ(v.DISMOUNT_TO, 120);
    EXPECT_EQ(v.ELEVATION, 121);
    EXPECT_EQ(v.PASS_WALLS, YES);
    EXPECT_EQ(v.PASS_NPCS, NO);
    EXPECT_EQ(v.ENABLE_NPC_ACTIVATION, YES);
    EXPECT_EQ(v.DISABLE_FLYING_SHADOW, NO);
    EXPECT_EQ(v.DISMOUNT_AHEAD, NO);
    EXPECT_EQ(v.IGNORE_HARMTILES, YES);

    // A length byte of 200 reads the 15 characters there are.
    LOADVEHICLE(GAME + ".veh", v, 2);
    EXPECT_EQ(v.NAME.size(), 15u);
    EXPECT_EQ(v.NAME.front(), 'A');
    EXPECT_EQ(v.NAME.back(), 'O');

    // Saving writes the table's words with the unused ones zeroed.
    LOADVEHICLE(GAME + ".veh", v, 1);
    // Record 3 lies past the records set up above, so what is compared there was written by this
    // call alone.
    SAVEVEHICLE(GAME + ".veh", v, 3);
    std::vector<int16_t> want = file_record(GAME + ".veh", 40, 1);
    WordRecord(want).byte(5, 0);  // the byte after the name is not the name's
    EXPECT_EQ(file_record(GAME + ".veh", 40, 3), want);
    // 28 characters are cut to the 15 that fit when saving, and the length byte must agree with
    // the cut, or loading would give something else.
    v.NAME = "A much too long vehicle name";
    SAVEVEHICLE(GAME + ".veh", v, 3);
    LOADVEHICLE(GAME + ".veh", v, 3);
    EXPECT_EQ(v.NAME, "A much too long");

    // The other overload hands out the raw words and the name separately. The flags in word 9 stay
    // packed there instead of being split into fields.
    std::vector<int32_t> buf(40, 0);
    std::string name;
    LOADVEHICLE(GAME + ".veh", buf, name, 1);
    EXPECT_EQ(name, "Boat");
    EXPECT_EQ(buf[9], 0x0205);

    ReportCatcher reports;
    // v still holds the vehicle loaded before. An invalid number must empty it, unlike
    // LOADTEXTBOX, which can leave its record as it was.
    LOADVEHICLE(GAME + ".veh", v, -1);
    EXPECT_EQ(v.NAME, "");
    EXPECT_EQ(v.SPEED, 0);
    EXPECT_EQ(reports.logged("loadvehicle: invalid vehicle number -1"), 1) << reports.all();
}

// ---- Shop stock ---------------------------------------------------------------------------

namespace {

// The tree under a node as "depth name value" lines, as the node reads.
void flatten(RELOAD::NODE* node, int depth, std::vector<std::string>& out) {
    // Depth first, each node before its children, so the list has the order of the tree written
    // out with indents. The node passed in isn't listed itself; its children get the given depth.
    for (RELOAD::NODE* ch = RELOAD::FIRSTCHILD(node); ch; ch = RELOAD::NEXTSIBLING(ch)) {
        std::string line = std::to_string(depth) + " " + RELOAD::NODENAME(ch);
        // A node without a value, such as "buy" or "infinite", gives its name alone, so a missing
        // value can be told from a 0.
        if (RELOAD::NODETYPE(ch) != RELOAD::RLTNULL) line += " " + RELOAD::GETSTRING(ch);
        out.push_back(line);
        flatten(ch, depth + 1, out);
    }
}

// Owns a RELOAD document for one test. Pointers from root() are good only as long as the StuffList
// lives, since its destructor frees the whole document.
struct StuffList {
    StuffList() : doc(RELOAD::CREATEDOCUMENT()) {
        RELOAD::SETROOTNODE(doc, RELOAD::CREATENODE(doc, "stuff_list"));
    }
    ~StuffList() { RELOAD::FREEDOCUMENT(doc); }
    RELOAD::NODE* root() const { return RELOAD::DOCUMENTROOT(doc); }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        flatten(root(), 0, out);
        return out;
    }
    RELOAD::DOC* doc;
};

}  // namespace

TEST(ShopStuff, TheTreeOfEverySlot) {
    FixtureGame g;
    // Word 16 is the number of the last slot, not a count: 2 gives the three slots 0, 1 and 2.
    g.record(Def::sho, 1).chars(0, "Armoury").word(16, 2);
    // Shop 1 owns stuff records 50-99.
    g.record(Def::stf, 50)
        .chars(0, "Short sword")
        .word(17, 0)
        .word(18, 4)
        .word(19, -1)
        .word(20, 5)
        .word(21, 6)
        .word(22, 7)
        .word(23, 8)
        .word(24, 100)
        .word(25, 3)
        .word(30, 0)  // trade: item 2 once
        .word(31, 0)
        .word(32, 7)  // (item 0, count 7): no trade
        .word(33, 6)
        .word(34, 1)  // trade: item 5 twice
        .word(26, 2)  // sell type "increment"
        .word(28, 1)
        .word(29, 4)  // given when selling: item 0, five
        .word(37, 0);
    // Slot 1 is record 50 + 1. Word 17 as 1 makes it a hero, which has "hire" in place of "buy"
    // and no "sell". Word 37 is one more than the stock index, so 5 gives 4; where it is 0, the
    // slot's own number is used, as in slots 0 and 2.
    g.record(Def::stf, 51)
        .chars(0, "Hired Hand")
        .word(17, 1)
        .word(18, 3)
        .word(19, 2)
        .word(26, -1)
        .word(37, 5);
    // Odd values are passed over rather than reported: a stock of -2 gives neither "infinite" nor
    // "stock", and the unknown sell type 9 gives no "sell_type" node.
    g.record(Def::stf, 52)
        .chars(0, "Odd")
        .word(17, 0)
        .word(18, 1)
        .word(19, -2)
        .word(26, 9)
        .word(27, 77);
    OpenFixtureGame game(g);
    StuffList list;
    ReportCatcher reports;
    LOAD_SHOP_STUFF(1, list.root());
    EXPECT_TRUE(reports.quiet()) << reports.all();
    // Trades are stored as item plus one and count minus one, so the words 3 and 0 read as item 2,
    // count 1. In the first slot, stock -1 becomes "infinite" and sell type 2 becomes "increment".
    EXPECT_EQ(list.lines(), (std::vector<std::string>{
                                "0 stuff_slot 0",
                                "1 item 4",
                                "2 buy",
                                "3 require_tag 5",
                                "3 set_tag 7",
                                "3 price 100",
                                "3 trade 2",
                                "4 count 1",
                                "3 trade 5",
                                "4 count 2",
                                "2 sell",
                                "3 require_tag 6",
                                "3 set_tag 8",
                                "3 trade 0",
                                "4 count 5",
                                "3 sell_type increment",
                                "2 name Short sword",
                                "2 infinite",
                                "2 stockidx 0",
                                "0 stuff_slot 1",
                                "1 hero 3",
                                "2 hire",
                                "3 require_tag 0",
                                "3 set_tag 0",
                                "3 price 0",
                                "2 name Hired Hand",
                                "2 stock 2",
                                "2 stockidx 4",
                                "0 stuff_slot 2",
                                "1 item 1",
                                "2 buy",
                                "3 require_tag 0",
                                "3 set_tag 0",
                                "3 price 0",
                                "2 sell",
                                "3 require_tag 0",
                                "3 set_tag 0",
                                "2 name Odd",
                                "2 stockidx 2",
                            }));
    EXPECT_EQ(READSHOPNAME(1), "Armoury");

    // A list that has children already is appended to, after a warning.
    LOAD_SHOP_STUFF(1, list.root());
    // The three slots of the first load are still there, followed by the same three again.
    EXPECT_EQ(RELOAD::NUMCHILDREN(list.root()), 6);
    EXPECT_EQ(reports.logged("WARNING: load_shop_stuff, stuff_list node should start empty"), 1)
        << reports.all();
}

TEST(ShopStuff, TheLastSlotIsHeldInsideTheShop) {
    FixtureGame g;
    // A shop has 50 slots, so 32767 has to be cut to 49 and the -3 of shop 1 raised to 0.
    g.record(Def::sho, 0).word(16, 32767);
    g.record(Def::sho, 1).word(16, -3);
    // Records 49 and 50 lie on either side of the border between the shops. Reading one slot too
    // many for shop 0 would pick up the stock of shop 1.
    g.record(Def::stf, 49).chars(0, "Last of shop 0");
    g.record(Def::stf, 50).chars(0, "First of shop 1");
    OpenFixtureGame game(g);
    ReportCatcher reports;
    StuffList list;
    LOAD_SHOP_STUFF(0, list.root());
    EXPECT_EQ(RELOAD::NUMCHILDREN(list.root()), 50);
    EXPECT_EQ(RELOAD::GETCHILDNODESTR(RELOAD::EXT::NODEBYPATH(list.root(), "/stuff_slot[49]/item"),
                                      "name"),
              "Last of shop 0");
    EXPECT_EQ(reports.logged("load_shop_stuff: shop 0 says its last stuff slot is 32767; "
                             "reading slots 0 to 49"),
              1)
        << reports.all();
    StuffList other;
    LOAD_SHOP_STUFF(1, other.root());
    // Even with a negative last slot, slot 0 is still read, so the list has one child and not
    // none.
    EXPECT_EQ(RELOAD::NUMCHILDREN(other.root()), 1);
    EXPECT_EQ(reports.logged("shop 1 says its last stuff slot is -3; reading slots 0 to 0"), 1);
    StuffList none;
    // A negative shop number has no records to read, so the call is reported and the list stays
    // empty.
    LOAD_SHOP_STUFF(-1, none.root());
    EXPECT_EQ(RELOAD::NUMCHILDREN(none.root()), 0);
    EXPECT_EQ(reports.logged("load_shop_stuff: invalid shop number -1"), 1);
}

TEST(ShopStuff, TradeNodes) {
    StuffList list;
    // The item is given as stored, one above its number, so 0 and below mean no trade and add no
    // node, whatever the count.
    APPEND_TRADE_NODE(list.root(), 0, 7);
    APPEND_TRADE_NODE(list.root(), -2, 7);
    EXPECT_EQ(RELOAD::NUMCHILDREN(list.root()), 0);
    // Item 3 is stored for item 2, and a count of 0 means one. The same item twice gives two
    // nodes; the counts aren't added together.
    APPEND_TRADE_NODE(list.root(), 3, 0);
    APPEND_TRADE_NODE(list.root(), 3, 4);
    EXPECT_EQ(list.lines(),
              (std::vector<std::string>{"0 trade 2", "1 count 1", "0 trade 2", "1 count 5"}));
}
