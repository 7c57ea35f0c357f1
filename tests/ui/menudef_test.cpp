// Author-defined menus: the record files, the two orders of the items, the
// bit words and script offsets, and game data's seams.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "gamedata/gamestrings.h"
#include "gamedata/genwords.h"
#include "support/fixtures.h"
#include "ui/menus.h"
#include "ui/ui_testing.h"

using namespace qeltest;
using namespace uitest;

namespace {

using Def = FixtureGame::Def;
using MenuRecords = MenuTest;

// 28 words of two bytes, numbered 0 to 27; the last holds the colour of disabled text.
constexpr int kMenuBytes = 56;
// 34 words of two bytes, numbered 0 to 33; the last holds the item's own disabled colour.
constexpr int kItemBytes = 68;

// A menus.bin record from its word table: the name at word 0 (length, then
// one byte a character), the bit word at 14, the anchors and text
// alignment less one at 17 to 19.
void put_menu(FixtureGame& g, int n, const std::string& name, int bits = 0, int anchor_word = 0) {
    // The three stored words are one less than the field in memory, so the default 0 loads as 1
    // and -1 loads as 0.
    g.record(Def::menus, n).packed(0, name).word(14, bits).word(17, anchor_word).word(18, anchor_word)
        .word(19, anchor_word);
}

// A menuitem.bin record: member (menu + 1) at word 0, the caption at word 1,
// the position at 21, the type at 22 and its argument at 23.
WordRecord put_item(FixtureGame& g, int n, int menu, int position, const std::string& caption,
                    int type = 0, int sub_t = 0) {
    // Because the member word is the menu plus one, a record of zeros belongs to no menu and
    // counts as free. The record is returned so that a test can chain the tag, bit and colour
    // words onto it.
    WordRecord r = g.record(Def::menuitem, n);
    r.word(0, menu + 1).packed(1, caption).word(21, position).word(22, type).word(23, sub_t);
    return r;
}

// ITEMS is the order on the screen, in which hidden items come last. It can differ from the true
// order, which is the one that positions in the file follow.
std::vector<std::string> captions_in_display_order(const MENUDEF& m) {
    std::vector<std::string> out;
    for (const MENUDEFITEM* mi : m.ITEMS) out.push_back(mi->CAPTION);
    return out;
}

// The 16-bit word w of record r of a file of recbytes records, read from its bytes.
int word_at(const std::vector<uint8_t>& file, int recbytes, int r, int w) {
    // Words are stored low byte first, and the cast gives them their sign: bytes FF FF read as -1.
    // A word beyond the end of the file reads as 0, so tests check the file's size separately.
    const size_t at = size_t(r) * recbytes + size_t(w) * 2;
    if (at + 1 >= file.size()) return 0;
    return static_cast<int16_t>(file[at] | file[at + 1] << 8);
}
// The range must lie inside the file; unlike word_at this does no check of its own, so callers
// assert the size first.
std::string bytes_at(const std::vector<uint8_t>& file, size_t at, size_t n) {
    return std::string(file.begin() + long(at), file.begin() + long(at + n));
}

}  // namespace

TEST_F(MenuRecords, MenuRecordFlagsAnchorsAndAligns) {
    // The item file is empty and the last item record is -1, so the two agree and loading has no
    // count to correct. That keeps expect_quiet at the end meaningful.
    FixtureGame g = base_game();
    g.gen[genLastMenu] = 3;
    g.gen[genLastMenuItem] = -1;
    g.put("menuitem.bin", {});
    // 0x0605 has bits 0, 2, 9 and 10 set. The flags table below lists the fields in bit order from
    // 0 to 10, so those bits are TRANSLUCENT, ALLOW_GAMEPLAY, HIGHLIGHT_SELECTION and
    // REMEMBER_SELECTION. The anchor word -1 loads as 0 in all three fields.
    put_menu(g, 3, "Main", 0x0605, -1);
    // Word 25 belongs to no field: its 99 must turn up nowhere, and a save writes 0 there. The
    // least width 12 is above the greatest, 6, and both load just as stored.
    g.record(Def::menus, 3).word(11, 2).word(12, 15).word(13, 4).word(15, -7).word(16, 9)
        .word(20, 12).word(21, 6).word(22, -2).word(23, 31).word(24, 2).word(25, 99).word(26, 3)
        .word(27, 44);
    open_game(g);
    MENUDEF m;
    LOADMENUDATA(game_menu_set(), m, 3);
    EXPECT_EQ(m.RECORD, 3);
    EXPECT_EQ(m.NAME, "Main");
    const std::pair<const char*, int32_t> flags[] = {
        {"TRANSLUCENT", m.TRANSLUCENT},         {"NO_SCROLLBAR", m.NO_SCROLLBAR},
        {"ALLOW_GAMEPLAY", m.ALLOW_GAMEPLAY},   {"SUSPEND_PLAYER", m.SUSPEND_PLAYER},
        {"NO_BOX", m.NO_BOX},                   {"NO_CLOSE", m.NO_CLOSE},
        {"NO_CONTROLS", m.NO_CONTROLS},         {"PREVENT_MAIN_MENU", m.PREVENT_MAIN_MENU},
        {"ADVANCE_TEXTBOX", m.ADVANCE_TEXTBOX}, {"HIGHLIGHT_SELECTION", m.HIGHLIGHT_SELECTION},
        {"REMEMBER_SELECTION", m.REMEMBER_SELECTION},
    };
    const std::set<std::string> set_bits = {"TRANSLUCENT", "ALLOW_GAMEPLAY", "HIGHLIGHT_SELECTION",
                                            "REMEMBER_SELECTION"};
    for (const auto& [name, value] : flags) EXPECT_EQ(value, set_bits.count(name) ? YES : NO) << name;
    EXPECT_EQ(m.ANCHORHORIZ, 0);
    EXPECT_EQ(m.ANCHORVERT, 0);
    EXPECT_EQ(m.TEXTALIGN, 0);
    // The record has no word for ALIGNHORIZ and ALIGNVERT, so a load leaves them at their default
    // of 1.
    EXPECT_EQ(m.ALIGNHORIZ, 1);
    EXPECT_EQ(m.ALIGNVERT, 1);
    EXPECT_EQ(m.BOXSTYLE, 2);
    EXPECT_EQ(m.TEXTCOLOR, 15);
    EXPECT_EQ(m.MAXROWS, 4);
    EXPECT_EQ(m.OFFSET.X, -7);
    EXPECT_EQ(m.OFFSET.Y, 9);
    EXPECT_EQ(m.MIN_CHARS, 12);
    EXPECT_EQ(m.MAX_CHARS, 6);
    EXPECT_EQ(m.BORDERSIZE, -2);
    EXPECT_EQ(m.ON_CLOSE, 31);
    EXPECT_EQ(m.ESC_MENU, 2);
    EXPECT_EQ(m.ITEMSPACING, 3);
    EXPECT_EQ(m.DISABLED_TEXTCOLOR, 44);
    EXPECT_EQ(m.NUMITEMS(), 0);

    // Outside 0 .. gen word 80 the menu stays cleared.
    LOADMENUDATA(game_menu_set(), m, 4);
    // Record 4 is one past the last menu, 3. The same MENUDEF is reused on purpose: what the first
    // load left in it has to be gone, not merely left unfilled.
    EXPECT_EQ(m.RECORD, -1);
    EXPECT_EQ(m.NAME, "");
    LOADMENUDATA(game_menu_set(), m, -1);
    EXPECT_EQ(m.RECORD, -1);
    expect_quiet();
}

TEST_F(MenuRecords, ItemsLoadInPositionOrderAndGapsAreLogged) {
    FixtureGame g = base_game();
    g.gen[genLastMenu] = 3;
    g.gen[genLastMenuItem] = 5;
    put_menu(g, 3, "Main");
    // The record numbers run against the positions: records 0, 2 and 5 hold positions 2, 0 and 1
    // of menu 3. Loading by record would give rec0 first, while loading by position gives rec2,
    // rec5, rec0.
    put_item(g, 0, 3, 2, "rec0");
    put_item(g, 1, 1, 0, "other menu");
    // 0b101 sets bit 0, HIDE_IF_DISABLED, and bit 2, SKIP_CLOSE_SCRIPT, and leaves bit 1,
    // CLOSE_WHEN_ACTIVATED, clear.
    put_item(g, 2, 3, 0, "rec2", 4, 17).word(24, -5).word(25, 6).word(26, 7).word(27, -8)
        .word(28, 0b101).word(29, 1).word(30, 2).word(31, 3).word(32, 4).word(33, 5);
    put_item(g, 5, 3, 1, "rec5");
    open_game(g);
    MENUDEF m;
    LOADMENUDATA(game_menu_set(), m, 3);
    EXPECT_EQ(captions_in_display_order(m), (std::vector<std::string>{"rec2", "rec5", "rec0"}));
    const MENUDEFITEM& first = *m.ITEMS[0];
    EXPECT_EQ(first.T, 4);
    EXPECT_EQ(first.SUB_T, 17);
    EXPECT_EQ(first.TAG1, -5);
    EXPECT_EQ(first.TAG2, 6);
    EXPECT_EQ(first.SETTAG, 7);
    EXPECT_EQ(first.TOGTAG, -8);
    EXPECT_EQ(first.HIDE_IF_DISABLED, YES);
    EXPECT_EQ(first.CLOSE_WHEN_ACTIVATED, NO);
    EXPECT_EQ(first.SKIP_CLOSE_SCRIPT, YES);
    EXPECT_EQ(first.EXTRA[0], 1);
    EXPECT_EQ(first.EXTRA[2], 3);
    EXPECT_EQ(first.BASE.COL, 4);
    EXPECT_EQ(first.BASE.DISABLED_COL, 5);
    expect_quiet();

    // Without the item at position 1.
    g.record(Def::menuitem, 5).word(0, 0);
    open_game(g);
    LOADMENUDATA(game_menu_set(), m, 3);
    // A member word of 0 took record 5 out of the menu, leaving positions 0 and 2. The gap at 1 is
    // logged and closed up, so the item stored at position 2 is now second in the list.
    EXPECT_EQ(captions_in_display_order(m), (std::vector<std::string>{"rec2", "rec0"}));
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"menu 3 item 1 could not be found in " +
                                                      game.file("menuitem.bin")});
}

TEST_F(MenuRecords, DamagedPositionsAreSkippedOrReplaced) {
    FixtureGame g = base_game();
    g.gen[genLastMenu] = 0;
    // Five item records, 0 to 4, can fill at most positions 0 to 4, and that is the range the
    // loader accepts. Position 5 is therefore the first one outside it.
    g.gen[genLastMenuItem] = 4;
    put_menu(g, 0, "M");
    put_item(g, 0, 0, 0, "first");
    put_item(g, 1, 0, -3, "negative");
    put_item(g, 2, 0, 1, "second");
    put_item(g, 3, 0, 5, "beyond");
    put_item(g, 4, 0, 1, "later second");
    open_game(g);
    MENUDEF m;
    LOADMENUDATA(game_menu_set(), m, 0);
    // Records are read in ascending order, so when two claim position 1 the later one, record 4,
    // wins over record 2.
    EXPECT_EQ(captions_in_display_order(m), (std::vector<std::string>{"first", "later second"}));
    EXPECT_EQ(take("DEBUG"),
              (std::vector<std::string>{
                  "menu 0: item record 1 has position -3, outside 0 to 4; skipped",
                  "menu 0: item record 3 has position 5, outside 0 to 4; skipped",
                  "menu 0: item record 4 replaces the earlier item at position 1"}));
}

TEST_F(MenuRecords, ItemCountFollowsTheFile) {
    FixtureGame g = base_game();
    // The game data claims that record 4 is the last, but ten records, 0 to 9, are written below.
    // The loader goes by the file's size and corrects the word in GEN, so items 5 to 8 are not
    // lost.
    g.gen[genLastMenuItem] = 4;
    put_menu(g, 0, "M");
    for (int i = 0; i < 9; i++) put_item(g, i, 0, i, "item " + std::to_string(i));
    put_item(g, 9, 1, 0, "another menu's");
    open_game(g);
    MENUDEF m;
    LOADMENUDATA(game_menu_set(), m, 0);
    EXPECT_EQ(take("DEBUG"),
              std::vector<std::string>{"menuitem.bin record count sanity check failed 4->9"});
    EXPECT_EQ(GEN[genLastMenuItem], 9);
    EXPECT_EQ(m.NUMITEMS(), 9);
    EXPECT_EQ(m.ITEMS[8]->CAPTION, "item 8");

    // A last record cut short still counts when more than half of it is there.
    std::vector<uint8_t> bytes = read_file(game.file("menuitem.bin"));
    // Ten records are 680 bytes, and this leaves 647: the last record has 35 of its 68 bytes, just
    // over half, so the count rounds up and the last record is still 9. Nothing is logged.
    bytes.resize(bytes.size() - kItemBytes / 2 + 1);
    write_file(game.file("menuitem.bin"), bytes);
    LOADMENUDATA(game_menu_set(), m, 0);
    expect_quiet();
    // Now 645 bytes: the last record has 33 of 68, less than half, and the count falls to nine
    // records, the last being 8. The menu keeps its nine items because record 9 belongs to another
    // menu.
    bytes.resize(bytes.size() - 2);
    write_file(game.file("menuitem.bin"), bytes);
    LOADMENUDATA(game_menu_set(), m, 0);
    EXPECT_EQ(take("DEBUG"),
              std::vector<std::string>{"menuitem.bin record count sanity check failed 9->8"});
    EXPECT_EQ(m.NUMITEMS(), 9);
}

TEST_F(MenuRecords, MissingRecordSizesOrFilesReadAndWriteNothing) {
    FixtureGame g = base_game();
    g.gen[genLastMenu] = 1;
    put_menu(g, 1, "Kept");
    put_item(g, 0, 1, 0, "item");
    // binsize.bin without entries 5 and 6: record sizes of 0.
    g.binsize.resize(5);
    open_game(g);
    const std::vector<uint8_t> menus_before = read_file(game.file("menus.bin"));
    MENUDEF m;
    LOADMENUDATA(game_menu_set(), m, 1);
    EXPECT_EQ(m.RECORD, -1);
    // One message for the load and one for the save. Without a record size there is no telling
    // where record 1 begins, so the save must leave the file exactly as it was.
    EXPECT_EQ(take("DEBUG").size(), 1u);
    APPEND_MENU_ITEM(m, "new");
    SAVEMENUDATA(game_menu_set(), m, 1);
    EXPECT_EQ(take("DEBUG").size(), 1u);
    EXPECT_EQ(read_file(game.file("menus.bin")), menus_before);

    // Menus sized, items not: the menu loads without items.
    g.binsize.resize(6);
    // Entry 5 is the size for menus.bin. Entry 6, for menuitem.bin, is still absent, which
    // separates the two failures: the menu's own record loads, and its items alone are given up.
    g.binsize[5] = kMenuBytes;
    open_game(g);
    LOADMENUDATA(game_menu_set(), m, 1);
    EXPECT_EQ(m.NAME, "Kept");
    EXPECT_EQ(m.NUMITEMS(), 0);
    EXPECT_EQ(take("DEBUG"),
              std::vector<std::string>{"loadmenuitems: binsize.bin gives no record size for " +
                                       game.file("menuitem.bin") +
                                       "; menu items not read or written"});

    // Files that cannot be opened.
    FixtureGame without = base_game();
    without.gen[genLastMenu] = 1;
    without.omit("menus.bin");
    without.omit("menuitem.bin");
    TempDir fresh;
    OpenGame other(fresh.path().string(), "fixture");
    without.write_folder(fresh.path().string());
    // The general words are read again from the fresh folder, so that GEN describes the game now
    // open and record 1 lies within its range. The failure then comes from the missing file and
    // not from the range check.
    XBLOAD(GAME + ".gen", GEN, "no .gen");
    LOADMENUDATA(game_menu_set(), m, 1);
    EXPECT_EQ(m.RECORD, -1);
    // There is one message and none about the items: once the menu's own record fails, the item
    // file is not tried.
    EXPECT_EQ(take("DEBUG"),
              std::vector<std::string>{"loadmenudata: could not open " + fresh.file("menus.bin")});
}

TEST_F(MenuRecords, AnItemFileThatCannotBeOpened) {
    FixtureGame g = base_game();
    g.gen[genLastMenu] = 1;
    put_menu(g, 1, "Kept");
    g.omit("menuitem.bin");
    open_game(g);
    const std::string items = game.file("menuitem.bin");
    std::filesystem::remove(items);
    // A folder under that name makes opening fail for writing as well as for reading, which a
    // missing file need not do, since a save could create it.
    std::filesystem::create_directory(items);  // a folder in its place
    MENUDEF m;
    LOADMENUDATA(game_menu_set(), m, 1);
    EXPECT_EQ(m.NAME, "Kept");
    EXPECT_EQ(m.NUMITEMS(), 0);
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"loadmenuitems: could not open " + items});
    APPEND_MENU_ITEM(m, "new");
    m.NAME = "Renamed";
    SAVEMENUDATA(game_menu_set(), m, 1);
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"savemenuitems: could not open " + items});
    EXPECT_TRUE(std::filesystem::is_directory(items));
    // The same load without the last argument logged that the item file could not be opened. With
    // true it stays quiet, so the items are not looked for and the menu's own record is checked
    // alone.
    LOADMENUDATA(game_menu_set(), m, 1, true);
    EXPECT_EQ(m.NAME, "Renamed") << "the menu's own record is still written";
    expect_quiet();
}

TEST_F(MenuRecords, SaveThenLoadGivesAnEqualMenuWithinTheFieldSizes) {
    FixtureGame g = base_game();
    g.gen[genLastMenu] = 2;
    g.gen[genLastMenuItem] = -1;
    g.put("menuitem.bin", {});
    open_game(g);
    MENUDEF m;
    // The name field is words 0 to 10: one for the length and 20 bytes for characters. The 21st
    // character, the exclamation mark, does not fit and is dropped on saving.
    m.NAME = "A name of 21 letters!";
    m.BOXSTYLE = 3;
    m.TEXTCOLOR = -5;
    m.DISABLED_TEXTCOLOR = 19;
    m.MAXROWS = 6;
    m.NO_BOX = m.NO_CONTROLS = m.REMEMBER_SELECTION = YES;
    m.OFFSET = XYPAIR(-11, 22);
    m.ANCHORHORIZ = 0;
    m.ANCHORVERT = 2;
    m.TEXTALIGN = 2;
    m.MIN_CHARS = 13;
    m.MAX_CHARS = 9;
    m.BORDERSIZE = -3;
    m.ITEMSPACING = 2;
    m.ON_CLOSE = 300;
    m.ESC_MENU = 1;
    // Two more than the caption field holds: words 1 to 20 are one length word and 38 bytes of
    // text, and the position follows at word 21.
    const std::string caption40(40, 'c');
    APPEND_MENU_ITEM(m, caption40, 3, 12);
    APPEND_MENU_ITEM(m, "Second", 1, 18);
    MENUDEFITEM& second = *m.ITEMS[1];
    second.TAG1 = 5;
    second.SETTAG = -9;
    second.EXTRA[1] = 77;
    second.BASE.COL = 33;
    second.CLOSE_WHEN_ACTIVATED = YES;
    SAVEMENUDATA(game_menu_set(), m, 2);
    // The item file began empty, so the two items became records 0 and 1 and the save moved the
    // last record from -1 to 1.
    EXPECT_EQ(GEN[genLastMenuItem], 1);

    // The bytes as the tables lay them out.
    const std::vector<uint8_t> menus = read_file(game.file("menus.bin"));
    // Menu 2 is the third record, so the file is three records, 168 bytes, long.
    ASSERT_EQ(menus.size(), size_t(3 * kMenuBytes));
    EXPECT_EQ(word_at(menus, kMenuBytes, 2, 0), 20);
    EXPECT_EQ(bytes_at(menus, 2 * kMenuBytes + 2, 20), "A name of 21 letters");
    // NO_BOX is bit 4, NO_CONTROLS bit 6 and REMEMBER_SELECTION bit 10, together 1104.
    EXPECT_EQ(word_at(menus, kMenuBytes, 2, 14), (1 << 4) | (1 << 6) | (1 << 10));
    // ANCHORHORIZ 0 is stored as -1, and the ANCHORVERT and TEXTALIGN values of 2 are stored as 1,
    // one less each.
    EXPECT_EQ(word_at(menus, kMenuBytes, 2, 17), -1);
    EXPECT_EQ(word_at(menus, kMenuBytes, 2, 18), 1);
    EXPECT_EQ(word_at(menus, kMenuBytes, 2, 19), 1);
    EXPECT_EQ(word_at(menus, kMenuBytes, 2, 23), 300);
    EXPECT_EQ(word_at(menus, kMenuBytes, 2, 25), 0);
    EXPECT_EQ(word_at(menus, kMenuBytes, 2, 27), 19);
    const std::vector<uint8_t> items = read_file(game.file("menuitem.bin"));
    ASSERT_EQ(items.size(), size_t(2 * kItemBytes));
    // Menu 2 plus one. A plain 2 here would hand the item to menu 1.
    EXPECT_EQ(word_at(items, kItemBytes, 0, 0), 3);
    EXPECT_EQ(word_at(items, kItemBytes, 0, 1), 38);
    EXPECT_EQ(bytes_at(items, 4, 38), std::string(38, 'c'));
    EXPECT_EQ(word_at(items, kItemBytes, 0, 21), 0);
    EXPECT_EQ(word_at(items, kItemBytes, 1, 21), 1);
    EXPECT_EQ(word_at(items, kItemBytes, 1, 28), 2);
    EXPECT_EQ(word_at(items, kItemBytes, 1, 30), 77);

    MENUDEF back;
    LOADMENUDATA(game_menu_set(), back, 2);
    EXPECT_EQ(back.NAME, "A name of 21 letters");
    // A menu's script offset is its file word plus one, so the words 11 to 27 appear as 12 to 28.
    // Offset 26 is left out because word 25 holds no field and reading it reports an error.
    for (int32_t offset : {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28})
        EXPECT_EQ(READ_MENU_INT(back, offset), READ_MENU_INT(m, offset)) << offset;
    ASSERT_EQ(back.NUMITEMS(), 2);
    EXPECT_EQ(back.ITEMS[0]->CAPTION, std::string(38, 'c'));
    // For items the script offset equals the file word. The loop starts at 22 because the position
    // at word 21 is not open to scripts.
    for (int i = 0; i < 2; i++)
        for (int32_t offset : {22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33})
            EXPECT_EQ(READ_MENU_ITEM_INT(*back.ITEMS[i], offset),
                      READ_MENU_ITEM_INT(*m.ITEMS[i], offset))
                << "item " << i << " offset " << offset;
    expect_quiet();
}

TEST_F(MenuRecords, SavingReusesFreeRecordsAndLeavesOtherMenusAlone) {
    FixtureGame g = base_game();
    g.gen[genLastMenu] = 2;
    g.gen[genLastMenuItem] = 6;
    put_menu(g, 1, "Mine");
    put_menu(g, 2, "Other");
    put_item(g, 0, 1, 0, "old a");
    put_item(g, 1, 2, 0, "other a");
    put_item(g, 2, 1, 1, "old b");
    put_item(g, 3, 2, 1, "other b");
    // record 4 is free
    put_item(g, 5, 1, 2, "old c");
    put_item(g, 6, 2, 2, "other c");
    open_game(g);
    // Kept as the reference for the other menu's records, which both saves below have to leave
    // alike byte for byte.
    const std::vector<uint8_t> before = read_file(game.file("menuitem.bin"));

    MENUDEF m;
    LOADMENUDATA(game_menu_set(), m, 1);
    ASSERT_EQ(m.NUMITEMS(), 3);
    for (const char* c : {"new d", "new e"}) APPEND_MENU_ITEM(m, c);
    SAVEMENUDATA(game_menu_set(), m, 1);
    // Five items need five records. Menu 1 already has 0, 2 and 5, record 4 is free, and the fifth
    // goes in a new record after 6, so the last record becomes 7.
    EXPECT_EQ(GEN[genLastMenuItem], 7);

    const std::vector<uint8_t> after = read_file(game.file("menuitem.bin"));
    ASSERT_EQ(after.size(), size_t(8 * kItemBytes));
    for (int r : {1, 3, 6})
        EXPECT_EQ(bytes_at(after, size_t(r) * kItemBytes, kItemBytes),
                  bytes_at(before, size_t(r) * kItemBytes, kItemBytes))
            << "record " << r;
    // Records 0, 2, 4 (free), 5, then the new record 7, in true order.
    const int mine[] = {0, 2, 4, 5, 7};
    for (int position = 0; position < 5; position++) {
        // The menu's records are filled in ascending order, so items may change records: "old c"
        // moves from record 5 to 4, and "new d" takes over 5. Nothing should therefore hold on to
        // an item's record number across a save.
        EXPECT_EQ(word_at(after, kItemBytes, mine[position], 0), 2) << position;
        EXPECT_EQ(word_at(after, kItemBytes, mine[position], 21), position) << position;
    }
    MENUDEF back;
    LOADMENUDATA(game_menu_set(), back, 1);
    EXPECT_EQ(captions_in_display_order(back),
              (std::vector<std::string>{"old a", "old b", "old c", "new d", "new e"}));

    // Fewer items: the old records are freed (all zeros), the others kept.
    for (int i = 0; i < 3; i++) REMOVE_MENU_ITEM(back, 0);
    SAVEMENUDATA(game_menu_set(), back, 1);
    const std::vector<uint8_t> fewer = read_file(game.file("menuitem.bin"));
    // The file does not shrink, even though its last record, 7, has been freed. The zeros are what
    // let a later save find records 4, 5 and 7 again.
    ASSERT_EQ(fewer.size(), after.size());
    // Both remaining items go into the lowest two of the menu's records, 0 and 2, with positions
    // counted afresh from 0.
    EXPECT_EQ(word_at(fewer, kItemBytes, 0, 21), 0);
    EXPECT_EQ(word_at(fewer, kItemBytes, 2, 21), 1);
    EXPECT_EQ(word_at(fewer, kItemBytes, 2, 0), 2);
    for (int r : {4, 5, 7})
        EXPECT_EQ(bytes_at(fewer, size_t(r) * kItemBytes, kItemBytes), std::string(kItemBytes, '\0'))
            << "record " << r;
    for (int r : {1, 3, 6})
        EXPECT_EQ(bytes_at(fewer, size_t(r) * kItemBytes, kItemBytes),
                  bytes_at(before, size_t(r) * kItemBytes, kItemBytes))
            << "record " << r;
    LOADMENUDATA(game_menu_set(), back, 1);
    EXPECT_EQ(captions_in_display_order(back), (std::vector<std::string>{"new d", "new e"}));
    expect_quiet();
}

TEST_F(MenuRecords, ScriptOffsets) {
    MENUDEF m;
    // An offset no field answers to reads as 0 and is reported; an invalid write is reported in
    // the same way. The five calls are made in the order of the table below.
    EXPECT_EQ(READ_MENU_INT(m, 26), 0);
    EXPECT_EQ(READ_MENU_INT(m, 11), 0);
    WRITE_MENU_INT(m, 29, 5);
    APPEND_MENU_ITEM(m, "x");
    EXPECT_EQ(READ_MENU_ITEM_INT(*m.ITEMS[0], 21), 0);
    WRITE_MENU_ITEM_INT(*m.ITEMS[0], 34, 1);
    const std::vector<Reported> r = take_reports();
    const std::pair<const char*, int32_t> want[] = {
        {"read_menu_int: 26 is an invalid integer offset", 5},
        {"read_menu_int: 11 is an invalid integer offset", 5},
        {"write_menu_int: 29 is an invalid integer offset", 5},
        {"read_menu_item_int: 21 is an invalid integer offset", 5},
        {"write_menu_item_int: 34 is an invalid integer offset", 5},
    };
    ASSERT_EQ(r.size(), std::size(want));
    for (size_t i = 0; i < r.size(); i++) {
        EXPECT_EQ(r[i].channel, "REPORTERR");
        EXPECT_EQ(r[i].msg, want[i].first);
        EXPECT_EQ(r[i].level, want[i].second);
    }

    // Scripts see the anchors and text alignment as the file stores them, one less than the field:
    // writing 1 gives ANCHORHORIZ 2, which reads back as 1.
    WRITE_MENU_INT(m, 18, 1);
    EXPECT_EQ(m.ANCHORHORIZ, 2);
    EXPECT_EQ(READ_MENU_INT(m, 18), 1);
    WRITE_MENU_INT(m, 20, -1);
    EXPECT_EQ(m.TEXTALIGN, 0);
    WRITE_MENU_INT(m, 15, 0x7FFF);
    EXPECT_EQ(READ_MENU_INT(m, 15), 0x07FF) << "bits 11-15 are dropped";
    EXPECT_EQ(m.NO_BOX, YES);
    WRITE_MENU_INT(m, 16, -4);
    EXPECT_EQ(m.OFFSET.X, -4);
    // An item has three flags, bits 0 to 2, so 0xFF is cut down to 7.
    WRITE_MENU_ITEM_INT(*m.ITEMS[0], 28, 0xFF);
    EXPECT_EQ(READ_MENU_ITEM_INT(*m.ITEMS[0], 28), 7);
    WRITE_MENU_ITEM_INT(*m.ITEMS[0], 31, 12);
    EXPECT_EQ(m.ITEMS[0]->EXTRA[2], 12);
    expect_quiet();
}

TEST_F(MenuRecords, DefaultMainMenuSavedByGameDataLoadsBack) {
    FixtureGame g = base_game();
    g.gen[genLastMenu] = 0;
    g.gen[genLastMenuItem] = -1;
    g.put("menuitem.bin", {});
    g.put("menus.bin", {});
    open_game(g);
    // The expected list below holds for a game with this preference off, so the test stops here if
    // the fixture has it on.
    ASSERT_EQ(PREFBIT(5), NO);
    MenuDefPtr made = new_menudef();
    ASSERT_TRUE(made);
    CREATE_DEFAULT_MENU(*made, false);
    MENUSET files = game_menu_set();
    menu_seam::SAVEMENUDATA(files, *made, 0);

    MENUDEF m;
    LOADMENUDATA(game_menu_set(), m, 0);
    std::vector<std::string> shown;
    std::vector<bool> hiding;
    for (const MENUDEFITEM* mi : m.ITEMS) {
        shown.push_back(GET_MENU_ITEM_CAPTION(*mi, m));
        hiding.push_back(mi->HIDE_IF_DISABLED == YES);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Items", "Spells", "Status", "Equip", "Order", "Map",
                                               "Save", "Windowed", "Fullscreen", "Volume",
                                               "Quit"}));
    // In the order of the captions above, the true entries are Map, Save, Windowed and Fullscreen:
    // these four leave the list when disabled, while the rest stay in view.
    EXPECT_EQ(hiding, (std::vector<bool>{false, false, false, false, false, true, true, true, true,
                                         false, false}));
    EXPECT_EQ(m.TRANSLUCENT, YES);
    EXPECT_EQ(m.MIN_CHARS, 14);
    expect_quiet();
}

// ---- The two orders ---------------------------------------------------------------------------

using MenuOrders = MenuTest;

namespace {

// Items with these captions, each hidden when disabled.
void fill(MENUDEF& m, std::initializer_list<const char*> captions) {
    for (const char* c : captions) {
        APPEND_MENU_ITEM(m, c);
        // With this set, a test hides an item merely by setting BASE.DISABLED and sorting.
        m.ITEMS.back()->HIDE_IF_DISABLED = YES;
    }
}
// Searches by caption because an item's index changes whenever hidden items move to the end. The
// menu must not be empty: after reporting a missing caption it still returns the first item.
MENUDEFITEM& item_named(MENUDEF& m, const std::string& caption) {
    for (MENUDEFITEM* mi : m.ITEMS)
        if (mi->CAPTION == caption) return *mi;
    ADD_FAILURE() << "no item " << caption;
    return *m.ITEMS[0];
}

}  // namespace

TEST_F(MenuOrders, HidingTheCursorItemMovesTheCursorInTrueOrder) {
    MENUDEF m;
    fill(m, {"A", "B", "C", "D"});
    MENUSTATE s;
    INIT_MENU_STATE(s, m);
    EXPECT_EQ(s.PT, 0);
    EXPECT_EQ(s.SIZE, 17);
    // LAST is the index of the last visible item, 3 for four items.
    EXPECT_EQ(s.LAST, 3);

    // The cursor is on B when B is hidden. The next item after B in the true order is C, which
    // slides into index 1, so the cursor keeps its number but names another item.
    s.PT = 1;
    item_named(m, "B").BASE.DISABLED = YES;
    SORT_MENU_AND_SELECT_SELECTABLE_ITEM(m, s);
    EXPECT_EQ(captions_in_display_order(m), (std::vector<std::string>{"A", "C", "D", "B"}));
    EXPECT_EQ(m.ITEMS[s.PT]->CAPTION, "C");

    s.PT = 2;
    item_named(m, "D").BASE.DISABLED = YES;
    SORT_MENU_AND_SELECT_SELECTABLE_ITEM(m, s);
    EXPECT_EQ(m.ITEMS[s.PT]->CAPTION, "C") << "nothing after D: the last selectable";

    // C stays visible but cannot hold the cursor. D after it is hidden, so the search falls back
    // to the last selectable item, which is now A.
    item_named(m, "C").BASE.UNSELECTABLE = YES;
    SORT_MENU_AND_SELECT_SELECTABLE_ITEM(m, s);
    EXPECT_EQ(m.ITEMS[s.PT]->CAPTION, "A");

    for (MENUDEFITEM* mi : m.ITEMS) mi->BASE.DISABLED = YES;
    MENUSTATE all_hidden;
    INIT_MENU_STATE(all_hidden, m);
    // With every item hidden there is no valid index, and both LAST and PT are -1. USEMENU has to
    // cope with that state, and a key press must report no movement.
    EXPECT_EQ(all_hidden.LAST, -1);
    EXPECT_EQ(all_hidden.PT, -1);
    press({scDown});
    EXPECT_FALSE(USEMENU(all_hidden, m));
}

TEST_F(MenuOrders, AppendedItemsGoBeforeHiddenOnes) {
    MENUDEF m;
    fill(m, {"A", "B"});
    item_named(m, "B").BASE.DISABLED = YES;
    SORTMENUITEMS(m);
    // The returned 2 is the place in the true order A, B, C. On the screen the new item is at
    // index 1, ahead of the hidden B, so the result must not be used as an index into ITEMS.
    EXPECT_EQ(APPEND_MENU_ITEM(m, "C", 2, 7, &m), 2);
    EXPECT_EQ(captions_in_display_order(m), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(m.ITEMS[1]->T, 2);
    EXPECT_EQ(m.ITEMS[1]->SUB_T, 7);
    EXPECT_EQ(m.ITEMS[1]->DATAPTR, &m);
    // This counts the visible items, A and C, and leaves out the hidden B.
    EXPECT_EQ(COUNT_MENU_ITEMS(m), 2);
    // Sorting again has to change nothing: the append already put the item where a sort would.
    SORTMENUITEMS(m);
    EXPECT_EQ(captions_in_display_order(m), (std::vector<std::string>{"A", "C", "B"}));
}

TEST_F(MenuOrders, RemoveAndSwapKeepBothOrders) {
    MENUDEF a, b;
    fill(a, {"a1", "a2", "a3"});
    fill(b, {"b1", "b2"});
    // Index 0 of a is a1 and index 1 of b is b2. Each takes the other's place, so neither menu
    // changes its length.
    SWAP_MENU_ITEMS(a, 0, b, 1);
    EXPECT_EQ(captions_in_display_order(a), (std::vector<std::string>{"b2", "a2", "a3"}));
    EXPECT_EQ(captions_in_display_order(b), (std::vector<std::string>{"b1", "a1"}));
    SWAP_MENU_ITEMS(a, 0, a, 2);
    EXPECT_EQ(captions_in_display_order(a), (std::vector<std::string>{"a3", "a2", "b2"}));
    // Neighbours are the awkward case of a swap, as each is beside the place the other has to go
    // to.
    SWAP_MENU_ITEMS(a, 1, a, 2);
    EXPECT_EQ(captions_in_display_order(a), (std::vector<std::string>{"a3", "b2", "a2"}));

    REMOVE_MENU_ITEM(a, &item_named(a, "b2"));
    EXPECT_EQ(captions_in_display_order(a), (std::vector<std::string>{"a3", "a2"}));
    EXPECT_EQ(a.NUMITEMS(), 2);
    // An item of another menu and an index past the end are both reported as bugs, and neither
    // menu loses an item.
    REMOVE_MENU_ITEM(a, b.ITEMS[0]);  // not a's
    REMOVE_MENU_ITEM(a, 5);
    EXPECT_EQ(take("showbug").size(), 2u);
    EXPECT_EQ(b.NUMITEMS(), 2);
    // The cast picks the overload that takes a pointer; a null one removes nothing.
    REMOVE_MENU_ITEM(a, static_cast<MENUDEFITEM*>(nullptr));
    EXPECT_EQ(a.NUMITEMS(), 2);
}

TEST_F(MenuOrders, ClearingGivesADefaultMenuAndTheStandardLookIsBorderless) {
    MENUDEF m;
    fill(m, {"x", "y"});
    for (int32_t offset : {12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 27, 28})
        WRITE_MENU_INT(m, offset, 3);
    m.NAME = "n";
    m.RECORD = 4;
    // These fields have no script offset, so the loop above cannot change them and they are set by
    // hand to show that clearing covers them too.
    m.EDIT_MODE = m.WITHTAGS = YES;
    m.AGE = 9;
    m.ALIGNHORIZ = 2;
    CLEARMENUDATA(m);
    // A newly made menu is the yardstick, so the comparison keeps up if a default changes.
    const MENUDEF fresh;
    for (int32_t offset : {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28})
        EXPECT_EQ(READ_MENU_INT(m, offset), READ_MENU_INT(fresh, offset)) << offset;
    EXPECT_EQ(m.RECORD, -1);
    EXPECT_EQ(m.NAME, "");
    EXPECT_EQ(m.NUMITEMS(), 0);
    EXPECT_TRUE(m.ITEMS.empty());
    EXPECT_EQ(m.EDIT_MODE, NO);
    EXPECT_EQ(m.WITHTAGS, NO);
    EXPECT_EQ(m.AGE, 0);
    EXPECT_EQ(m.ALIGNHORIZ, 1);

    INITLIKESTANDARDMENU(m);
    EXPECT_EQ(m.NO_BOX, YES);
    EXPECT_EQ(m.TEXTALIGN, 0);
    EXPECT_EQ(m.ANCHORVERT, 0);
    EXPECT_EQ(m.ALIGNHORIZ, 0);
    EXPECT_EQ(m.MIN_CHARS, 9999);
    EXPECT_EQ(m.BORDERSIZE, -4);
    EXPECT_EQ(m.ITEMSPACING, -1);
    EXPECT_EQ(m.WITHTAGS, YES);
}

TEST_F(MenuOrders, MenuNamesAreCachedPerGame) {
    FixtureGame g = base_game();
    g.gen[genLastMenu] = 3;
    put_menu(g, 2, "Shop");
    open_game(g);
    EXPECT_EQ(GETMENUNAME(2), "Shop");
    EXPECT_EQ(GETMENUNAME(3), "");

    put_menu(g, 2, "Inn");
    put_menu(g, 3, "Late");
    open_game(g);
    // The record on disk now says "Inn", but the name cached by the first lookup is still given.
    EXPECT_EQ(GETMENUNAME(2), "Shop") << "read once";
    EXPECT_EQ(GETMENUNAME(3), "Late") << "an empty name is looked up again";
    // The cached names belong to one game's id. Once the id differs they are dropped, and the
    // lookup reads "Inn" from the file.
    GAME_UNIQUE_ID += " reloaded";
    EXPECT_EQ(GETMENUNAME(2), "Inn");
}

TEST_F(MenuOrders, GameDataSeamsReachTheMenus) {
    MenuDefPtr m = new_menudef();
    ASSERT_TRUE(m);
    EXPECT_EQ(menu_seam::APPEND_MENU_ITEM(*m, "one", 1, 4), 0);
    EXPECT_EQ(menu_seam::APPEND_MENU_ITEM(*m, "two"), 1);
    set_menu_item_caption(*m, 1, "second");
    // Without this the item would stay in place when it is disabled below, and the sort would have
    // nothing to move.
    set_menu_item_hide_if_disabled(*m, 0, true);
    set_menu_field(*m, MenuField::BORDERSIZE, -6);
    set_menu_field(*m, MenuField::TEXTALIGN, 2);
    EXPECT_EQ(m->BORDERSIZE, -6);
    EXPECT_EQ(menu_field(*m, MenuField::TEXTALIGN), 2);
    EXPECT_EQ(m->ITEMS[1]->CAPTION, "second");
    EXPECT_EQ(m->ITEMS[0]->HIDE_IF_DISABLED, YES);
    m->ITEMS[0]->BASE.DISABLED = YES;
    SORTMENUITEMS(*m);
    EXPECT_EQ(captions_in_display_order(*m), (std::vector<std::string>{"second", "one"}));
    menu_seam::CLEARMENUDATA(*m);
    EXPECT_EQ(m->NUMITEMS(), 0);

    int32_t n = 3;
    press({scRight});
    // The right key raises 3 to 4, inside the limits 0 to 5, and the true result tells the caller
    // that the value changed.
    EXPECT_TRUE(menu_seam::INTGRABBER(n, 0, 5));
    EXPECT_EQ(n, 4);
    expect_quiet();
}

TEST_F(MenuOrders, RunMenudefTicksOverTheScreenUntilCancelled) {
    // The screen behind the menu: a pattern the menu must leave alone outside its frame.
    Frame* screen = VPAGES[0];
    for (int y = 0; y < screen->h; y++)
        for (int x = 0; x < screen->w; x++)
            screen->image[y * screen->pitch + x] = static_cast<uint8_t>(16 + (x * 7 + y * 3) % 200);
    // Copied pixel by pixel because rows of a page are pitch bytes apart, while a presented frame
    // is compared as rows of exactly 320.
    std::vector<uint8_t> behind;
    for (int y = 0; y < screen->h; y++)
        for (int x = 0; x < screen->w; x++) behind.push_back(screen->image[y * screen->pitch + x]);
    const auto pages_in_use = [] {
        size_t used = 0;
        for (Frame* f : VPAGES) used += f != nullptr;
        return used;
    };
    const size_t pages = pages_in_use();
    const size_t presents = gfx.backend().presents.size();

    MENUDEF m;
    for (const char* c : {"Apple", "Banana", "Cherry", "Date"}) APPEND_MENU_ITEM(m, c);
    // The first tick brings no key, so the callback sees the cursor at its start, 0. The two down
    // keys then give 1 and 2.
    input.quiet();
    TickInput down;
    down.press = {scDown};
    input.schedule.push_back(down);
    input.schedule.push_back(down);
    TickInput cancel;
    cancel.press = {scEsc};
    input.schedule.push_back(cancel);
    input.quiet();  // the SETKEYS that turns text input off
    std::vector<int32_t> seen;
    RUN_MENUDEF(
        m,
        [](MENUDEF&, MENUSTATE& state, void* data) {
            static_cast<std::vector<int32_t>*>(data)->push_back(state.PT);
            return false;
        },
        &seen);
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2})) << "not called on the cancel tick";
    EXPECT_EQ(input.overruns, 0);
    EXPECT_TRUE(input.schedule.empty());
    // One for each of the three ticks before the cancel; the cancel tick adds neither age nor a
    // present.
    EXPECT_EQ(m.AGE, 3);
    ASSERT_FALSE(input.textinput_calls.empty());
    EXPECT_FALSE(input.textinput_calls.back()) << "text input off again";
    EXPECT_EQ(pages_in_use(), pages) << "the spare page is freed";

    // A reference to the backend's own list, so its size goes on growing with later presents.
    const std::vector<PresentedFrame>& shown = gfx.backend().presents;
    ASSERT_EQ(shown.size(), presents + 3);
    const RECTTYPE frame = m.RECT;
    // The box is centred on the 320 by 200 page: 128 plus half of 64 is 160, and 72 plus half of
    // 56 is 100.
    ASSERT_EQ(frame, RECTTYPE(128, 72, 64, 56));
    for (size_t p = presents; p < shown.size(); p++) {
        ASSERT_EQ(shown[p].w, 320);
        ASSERT_EQ(shown[p].h, 200);
        int differing_outside = 0, differing_inside = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                const bool differs = shown[p].pixels8[size_t(y) * 320 + x] != behind[size_t(y) * 320 + x];
                if (RECT_COLLIDE_POINT(frame, XYPAIR(x, y)))
                    differing_inside += differs;
                else
                    differing_outside += differs;
            }
        // Checked for each present, since a menu drawn over its own last picture instead of a
        // clean copy of the screen could leave marks outside the frame.
        EXPECT_EQ(differing_outside, 0) << "present " << p - presents;
        EXPECT_GT(differing_inside, 0) << "present " << p - presents;
    }

    // Leaving when each_tick answers: one tick, the menu drawn not once.
    input.quiet(2);
    const size_t before = shown.size();
    int calls = 0;
    RUN_MENUDEF(
        m,
        [](MENUDEF&, MENUSTATE&, void* data) {
            ++*static_cast<int*>(data);
            return true;
        },
        &calls);
    EXPECT_EQ(calls, 1);
    // The callback runs before the menu is drawn and shown, so a true answer on the first tick
    // leaves the number of presents as it was. The spare page has to be freed on this way out as
    // well.
    EXPECT_EQ(gfx.backend().presents.size(), before);
    EXPECT_EQ(pages_in_use(), pages);
    EXPECT_EQ(input.overruns, 0);
}
