// Game strings, stat, element and tag names, default menus and string lists.
#include "gamedata/gamestrings.h"

#include <gtest/gtest.h>

#include "gamedata/definitions_testing.h"
#include "support/reports.h"
#include "support/scoped.h"

using namespace qeltest;
using Def = FixtureGame::Def;

namespace {

// Sets the strings buffer from a game's ".stt" for one scope.
struct StringsOf {
    // The game member is opened before this body runs, so the load finds its lumps. Clearing first
    // matters because LOADGLOBALSTRINGS leaves the buffer alone when the lump is missing or empty,
    // and text from an earlier scope would survive.
    explicit StringsOf(const FixtureGame& g) : game(g) {
        GLOBAL_STRINGS_BUFFER.clear();
        LOADGLOBALSTRINGS();
    }
    // The buffer is global, so it is emptied here for whatever test runs next.
    ~StringsOf() { GLOBAL_STRINGS_BUFFER.clear(); }
    OpenFixtureGame game;
};

}  // namespace

// ---- Global strings -----------------------------------------------------------------------

TEST(GlobalStrings, SlotsTheBufferHoldsAndDefaultsBeyond) {
    FixtureGame g;
    g.global_strings = {{0, "Health"}, {1, ""}};
    StringsOf s(g);
    // A slot takes 11 bytes and the lump ends with the highest slot set: slots 0 and 1 make 2 * 11
    // = 22.
    EXPECT_EQ(GLOBAL_STRINGS_BUFFER.size(), 22u);
    EXPECT_EQ(READGLOBALSTRING(0, "HP", 10), "Health");
    EXPECT_EQ(READGLOBALSTRING(0, "HP", 3), "Hea");
    EXPECT_EQ(READGLOBALSTRING(1, "MP", 10), "");  // there, and empty
    // Slot 2 would start at byte 22, exactly where the buffer ends, so the default is used. An
    // empty string in slot 1 is different: it is stored, and hides its default.
    EXPECT_EQ(READGLOBALSTRING(2, "Atk", 10), "Atk");
    EXPECT_EQ(READGLOBALSTRING(-1, "neg", 10), "neg");
}

TEST(GlobalStrings, LongStringsRunIntoTheNextSlots) {
    FixtureGame g;
    g.global_strings = {{5, "Fifteen letters"}};
    StringsOf s(g);
    // Slot 5 starts at byte 55 with a length byte, and the 15 letters after it reach byte 70,
    // inside slot 6. The read follows the stored length and the caller's maximum, not the slot's
    // size.
    EXPECT_EQ(READGLOBALSTRING(5, "", 10), "Fifteen le");
    EXPECT_EQ(READGLOBALSTRING(5, "", 20), "Fifteen letters");
    // The buffer ends inside a slot: what is there.
    GLOBAL_STRINGS_BUFFER.resize(11 * 5 + 4);
    EXPECT_EQ(READGLOBALSTRING(5, "", 20), "Fif");
    // One byte is left, the length with no text behind it, so the slot counts as absent. With four
    // bytes left, as above, the three letters present are returned.
    GLOBAL_STRINGS_BUFFER.resize(11 * 5 + 1);
    EXPECT_EQ(READGLOBALSTRING(5, "default", 20), "default");
}

TEST(GlobalStrings, AMissingOrEmptyLumpKeepsTheBuffer) {
    FixtureGame g;
    g.put(g.lump_name("stt"), {});
    OpenFixtureGame game(g);
    // A marker that is in no lump, so finding it afterwards shows that the load wrote nothing.
    GLOBAL_STRINGS_BUFFER = "kept";
    LOADGLOBALSTRINGS();
    EXPECT_EQ(GLOBAL_STRINGS_BUFFER, "kept");
    g.omit(g.lump_name("stt"));
    OpenFixtureGame none(g);
    LOADGLOBALSTRINGS();
    EXPECT_EQ(GLOBAL_STRINGS_BUFFER, "kept");
    // No StringsOf guards this test, so the global buffer has to be emptied by hand.
    GLOBAL_STRINGS_BUFFER.clear();
}

// ---- Stat and element names --------------------------------------------------------------

TEST(StatNames, FromTheirSlotsInStatOrder) {
    FixtureGame g;
    g.global_strings = {{29, "Mana"}, {4, "Blows"}, {8, "Haste"}};
    StringsOf s(g);
    // Slots up to 29 are in the lump (empty unless set); 30 and 31 take their defaults.
    GETSTATNAMES(STATNAMES);
    // Slot order is not stat order: slot 29 fills index 6, slot 8 index 8 and slot 4 index 11.
    // Stats whose slots lie inside the lump but were not set come out empty, not as defaults.
    EXPECT_EQ(STATNAMES, (std::vector<std::string>{"", "", "", "", "", "", "Mana", "Will", "Haste",
                                                   "", "MP~", "Blows"}));
    ReportCatcher reports;
    EXPECT_EQ(BATTLE_STATNAMES(6), "Mana");
    EXPECT_EQ(BATTLE_STATNAMES(12), "poison register");
    EXPECT_EQ(BATTLE_STATNAMES(15), "mute register");
    // Checked before the two invalid calls, since each of those logs an error. Indices 12 and 15
    // lie beyond the twelve stats and still have names; 16 is the first one refused.
    EXPECT_TRUE(reports.quiet()) << reports.all();
    EXPECT_EQ(BATTLE_STATNAMES(16), "");
    EXPECT_EQ(BATTLE_STATNAMES(-1), "");
    EXPECT_EQ(reports.logged("ERROR: battle_statnames: Invalid stat 16"), 1) << reports.all();
    EXPECT_EQ(reports.logged("ERROR: battle_statnames: Invalid stat -1"), 1) << reports.all();
}

TEST(ElementNames, DefaultsFromTheOldNamesAndNumbers) {
    FixtureGame g;
    g.gen[genNumElements] = 20;
    StringsOf empty(g);
    std::vector<std::string> names;
    GETELEMENTNAMES(names);
    ASSERT_EQ(names.size(), 20u);
    // Without a lump, elements 0 to 7 and those from 16 up are numbered from one. Elements 8 to 15
    // take an enemy type's name plus "-killer", cut to 14 characters: "EnemyType8-killer" becomes
    // "EnemyType8-kil".
    for (int k = 0; k < 8; ++k) EXPECT_EQ(names[k], "Element" + std::to_string(k + 1)) << k;
    EXPECT_EQ(names[8], "EnemyType8-kil");
    EXPECT_EQ(names[15], "EnemyType15-ki");
    for (int k = 16; k < 20; ++k) EXPECT_EQ(names[k], "Element" + std::to_string(k + 1)) << k;

    // A lump that ends before the element names: their defaults from the old names.
    g.global_strings = {{17, "Fire"}, {10, "Undead"}};
    // The lump now ends at slot 17. Element k below 8 looks for its old name in slot 17 + k, and
    // elements 8 to 15 in slot k + 1, so slot 10 names element 9.
    StringsOf old(g);
    GETELEMENTNAMES(names);
    EXPECT_EQ(names[0], "Fire");
    EXPECT_EQ(names[9], "Undead-killer");
    EXPECT_EQ(names[8], "-killer");   // slot 9 is in the lump, empty
    EXPECT_EQ(names[3], "Element4");  // slot 20 is not
    EXPECT_EQ(names[19], "Element20");

    // An element's own name is in slot 174 + 2 * k, two slots apart to leave room for 14
    // characters. The lump ends at slot 206, element 16's, so element 19 in slot 212 still gets
    // its default.
    g.global_strings = {{174 + 2 * 3, "Lightning bolt!"}, {174 + 2 * 16, "Holy"}};
    StringsOf named(g);
    GETELEMENTNAMES(names);
    EXPECT_EQ(names[3], "Lightning bolt");  // 14 at most
    EXPECT_EQ(names[16], "Holy");
    EXPECT_EQ(names[19], "Element20");
    // Set in the loaded GEN, not in the fixture, so the next call sees it without reopening the
    // game. The count is capped at 64 names.
    GEN[genNumElements] = 70;
    GETELEMENTNAMES(names);
    EXPECT_EQ(names.size(), 64u);
}

TEST(StatNames, DefaultsWithoutALump) {
    FixtureGame g;
    StringsOf s(g);
    std::vector<std::string> names;
    GETSTATNAMES(names);
    EXPECT_EQ(names, (std::vector<std::string>{"HP", "MP", "Atk", "Aim", "Def", "Dodge", "Magic",
                                               "Will", "Speed", "Ctr", "MP~", "Hits"}));
}

// ---- Tag names ----------------------------------------------------------------------------

TEST(TagNames, ByMagnitudeUpToTheLastNamedTag) {
    FixtureGame g;
    // Record 5 is written below although the last named tag is 3. That shows that the limit, not
    // the file's length, decides what is read.
    g.gen[genLastTagName] = 3;
    g.record(Def::tmn, 3).chars(0, "Door open");
    g.record(Def::tmn, 5).chars(0, "Hidden");
    OpenFixtureGame game(g);
    ReportCatcher reports;
    EXPECT_EQ(LOAD_TAG_NAME(0), "");
    EXPECT_EQ(LOAD_TAG_NAME(1), "Never");
    EXPECT_EQ(LOAD_TAG_NAME(-1), "Always");
    // The sign is dropped for the lookup, so 3 and -3 share record 3. Tags 1 and -1 are told apart
    // by built-in names.
    EXPECT_EQ(LOAD_TAG_NAME(3), "Door open");
    EXPECT_EQ(LOAD_TAG_NAME(-3), "Door open");
    EXPECT_EQ(LOAD_TAG_NAME(5), "");  // beyond the last named tag: not read
    EXPECT_EQ(LOAD_TAG_NAME(-5), "");
    // The magnitude of INT32_MIN does not fit in an int32_t, so a plain negation would overflow;
    // the tag has to end up beyond the limit like any other large one.
    EXPECT_EQ(LOAD_TAG_NAME(INT32_MIN), "");
    EXPECT_TRUE(reports.quiet()) << reports.all();

    SAVE_TAG_NAME("A tag name of more than twenty", 2);
    EXPECT_EQ(LOAD_TAG_NAME(2), "A tag name of more t");
    // The name is cut to 20 characters, and the record holds 21 words, one more than that.
    std::vector<int16_t> want(21, 0);
    WordRecord(want).chars(0, "A tag name of more t");
    EXPECT_EQ(file_record(GAME + ".tmn", 21, 2), want);
    // Loading accepts negative tags, but saving refuses them and logs the tag.
    SAVE_TAG_NAME("x", -2);
    EXPECT_EQ(reports.logged("save_tag_name: invalid tag -2"), 1) << reports.all();

    // A game without names reads none, quietly.
    g.omit(g.lump_name("tmn"));
    OpenFixtureGame bare(g);
    EXPECT_EQ(LOAD_TAG_NAME(2), "");
    EXPECT_EQ(reports.logged("File not found"), 0) << reports.all();
}

// ---- Default menus ---------------------------------------------------------------------------

namespace {

// A stand-in for the menus' record, reached through the seams.
struct FakeItem {
    std::string caption;
    int32_t type, sub;
    bool hide;
};
// MenuField values index the fields directly, so an enumerator above 5 would need a larger array.
// The value of loaded stays -1 until the loadmenudata hook fills this menu.
struct FakeMenu {
    std::vector<FakeItem> items;
    int32_t fields[6] = {};
    int32_t loaded = -1;
};

// A MENUDEF reference is used here purely as a handle to a FakeMenu. Code under test must go
// through the hooks, because touching a MENUDEF member would misread FakeMenu's bytes.
FakeMenu& fake(MENUDEF& m) {
    return *reinterpret_cast<FakeMenu*>(&m);
}
MENUDEF& as_menu(FakeMenu& f) {
    return *reinterpret_cast<MENUDEF*>(&f);
}

class FakeMenus {
  public:
    FakeMenus() {
        ui_hooks.append_menu_item = [](MENUDEF& m, const std::string& caption, int32_t t,
                                       int32_t sub, void*) {
            fake(m).items.push_back({caption, t, sub, false});
            // The index returned is what the hide and caption hooks receive later; they use at(),
            // so a wrong index throws.
            return static_cast<int32_t>(fake(m).items.size()) - 1;
        };
        ui_hooks.set_menu_item_hide_if_disabled = [](MENUDEF& m, int32_t item, bool hide) {
            fake(m).items.at(item).hide = hide;
        };
        ui_hooks.set_menu_item_caption = [](MENUDEF& m, int32_t item, const std::string& c) {
            fake(m).items.at(item).caption = c;
        };
        ui_hooks.set_menu_field = [](MENUDEF& m, MenuField f, int32_t v) {
            fake(m).fields[static_cast<int>(f)] = v;
        };
        ui_hooks.menu_field = [](const MENUDEF& m, MenuField f) {
            return reinterpret_cast<const FakeMenu*>(&m)->fields[static_cast<int>(f)];
        };
        // The two hooks belong together: what is allocated as a FakeMenu must also be deleted as
        // one, so the string and vector inside are destroyed.
        ui_hooks.new_menudef = [] { return &as_menu(*new FakeMenu); };
        ui_hooks.free_menudef = [](MENUDEF* m) { delete &fake(*m); };
        // Menu 0 of the game: box style 3, colour 7, opaque, border 2, centred.
        ui_hooks.loadmenudata = [](MENUSET& set, MENUDEF& m, int32_t record, bool) {
            EXPECT_EQ(set.MENUFILE, workingdir_file("menus.bin"));
            EXPECT_EQ(set.ITEMFILE, workingdir_file("menuitem.bin"));
            FakeMenu& f = fake(m);
            f.loaded = record;
            f.fields[static_cast<int>(MenuField::BOXSTYLE)] = 3;
            f.fields[static_cast<int>(MenuField::TEXTCOLOR)] = 7;
            f.fields[static_cast<int>(MenuField::TRANSLUCENT)] = NO;
            f.fields[static_cast<int>(MenuField::BORDERSIZE)] = 2;
            f.fields[static_cast<int>(MenuField::TEXTALIGN)] = 1;
            // This width and the item below must not reach a menu that copies menu 0's look. The
            // volume menu test expects a width of 10 and just its own two items.
            f.fields[static_cast<int>(MenuField::MIN_CHARS)] = 30;
            f.items.push_back({"Menu 0's own item", 0, 0, false});
        };
    }

  private:
    // Members are initialised before the constructor body, so this is set up while ui_hooks still
    // holds the hooks from before the fakes.
    qeltest::ScopedHooks<UiHooks> saved_{ui_hooks};
};

// Besides collecting the sub codes in order, this checks that each item has type 1 and that no
// item but 18 carries a caption.
std::vector<int32_t> screens(const FakeMenu& m) {
    std::vector<int32_t> out;
    for (const FakeItem& i : m.items) {
        EXPECT_EQ(i.type, 1);
        EXPECT_EQ(i.caption.empty() || i.sub == 18, true) << i.caption;
        out.push_back(i.sub);
    }
    return out;
}

int32_t field(const FakeMenu& m, MenuField f) {
    return m.fields[static_cast<int>(f)];
}

}  // namespace

TEST(DefaultMenus, TheMainMenu) {
    FixtureGame g;
    StringsOf s(g);
    FakeMenus menus;
    FakeMenu m;
    CREATE_DEFAULT_MENU(as_menu(m), false);
    EXPECT_EQ(screens(m), (std::vector<int32_t>{0, 1, 2, 3, 6, 7, 8, 16, 17, 18, 10}));
    EXPECT_EQ(m.items[9].caption, "Volume");
    // The hidden positions 5 to 8 are the items with sub codes 7, 8, 16 and 17.
    const bool hidden[] = {false, false, false, false, false, true, true, true, true, false, false};
    for (size_t i = 0; i < m.items.size(); ++i) EXPECT_EQ(m.items[i].hide, hidden[i]) << i;
    EXPECT_EQ(field(m, MenuField::TRANSLUCENT), YES);
    EXPECT_EQ(field(m, MenuField::MIN_CHARS), 14);

    // Slot 69 holds the caption of item 18, with "Volume" as its default. With true as second
    // argument, item 19 is added before the last one and 18 keeps an empty caption, whatever the
    // slot says.
    g.global_strings = {{69, "Loudness"}};
    StringsOf renamed(g);
    FakeMenu sfx;
    CREATE_DEFAULT_MENU(as_menu(sfx), true);
    EXPECT_EQ(screens(sfx), (std::vector<int32_t>{0, 1, 2, 3, 6, 7, 8, 16, 17, 18, 19, 10}));
    EXPECT_EQ(sfx.items[9].caption, "");
    FakeMenu loud;
    CREATE_DEFAULT_MENU(as_menu(loud), false);
    EXPECT_EQ(loud.items[9].caption, "Loudness");
}

TEST(DefaultMenus, TheVolumeMenuDressedLikeMenuZero) {
    FixtureGame g;
    OpenFixtureGame game(g);
    FakeMenus menus;
    FakeMenu m;
    CREATE_VOLUME_MENU(as_menu(m));
    EXPECT_EQ(screens(m), (std::vector<int32_t>{18, 19}));
    EXPECT_EQ(field(m, MenuField::MIN_CHARS), 10);
    EXPECT_EQ(field(m, MenuField::BOXSTYLE), 3);
    EXPECT_EQ(field(m, MenuField::TEXTCOLOR), 7);
    EXPECT_EQ(field(m, MenuField::TRANSLUCENT), NO);
    EXPECT_EQ(field(m, MenuField::BORDERSIZE), 2);
    EXPECT_EQ(field(m, MenuField::TEXTALIGN), 1);
    EXPECT_EQ(m.loaded, -1);  // menu 0 went into a record of its own

    FakeMenu one;
    ADD_ITEM_TO_(as_menu(one), 8, true);
    ASSERT_EQ(one.items.size(), 1u);
    EXPECT_EQ(one.items[0].sub, 8);
    EXPECT_TRUE(one.items[0].hide);
}

// No FakeMenus here, so the default hooks log each request: eleven items for the main menu, two
// for the volume menu, and one new menu that the latter wants for loading menu 0.
TEST(DefaultMenus, WithoutMenusTheQuestionsAreLogged) {
    ReportCatcher reports;
    FakeMenu m;
    CREATE_DEFAULT_MENU(as_menu(m), false);
    CREATE_VOLUME_MENU(as_menu(m));
    EXPECT_TRUE(m.items.empty());
    EXPECT_EQ(reports.logged("APPEND_MENU_ITEM (no menus to show it)"), 11 + 2) << reports.all();
    EXPECT_EQ(reports.logged("new_menudef (no menus to show it)"), 1) << reports.all();
}

// ---- String lists -------------------------------------------------------------------------

TEST(StringLists, EscapedLinesBothWays) {
    DefaultFont font;
    TempDir dir;
    const std::string file = dir.file("names.txt");
    const std::vector<std::string> list = {"plain", "back\\slash", "two\nlines", "", "caf\xe9"};
    SAVE_STRING_LIST(list, file);
    // Backslashes are doubled and a newline inside a string becomes a backslash and an n, so one
    // string stays one line. The byte 0xE9 is written unchanged, and the empty string is a blank
    // line.
    EXPECT_EQ(read_text(file), "plain\nback\\\\slash\ntwo\\nlines\n\ncaf\xe9\n");
    std::vector<std::string> back = {"old"};
    LOAD_STRING_LIST(back, file);
    EXPECT_EQ(back, list);
    LOAD_STRING_LIST(back, dir.file("missing.txt"));
    // A missing file gives a list of one empty string, not an empty list, and the old contents are
    // gone. An empty file does the same.
    EXPECT_EQ(back, std::vector<std::string>{""});
    write_file(dir.file("empty.txt"), "");
    back = {"a", "b"};
    LOAD_STRING_LIST(back, dir.file("empty.txt"));
    EXPECT_EQ(back, std::vector<std::string>{""});
}
