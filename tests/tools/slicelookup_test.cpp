// The author's names of lookup codes: typed on the property screen's code
// row and in the list of codes, kept in the game folder's
// "slicelookup.txt", whose bytes the tests write and read by hand; the kind
// limits of engine codes; the list's rows in each group.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "foundation/vector.h"
#include "sliceedit_detail_testing.h"
#include "support/fixtures.h"
#include "support/scoped.h"
#include "tools/slicelookup.h"
#include "tools/slicelookup_internal.h"

using namespace tooltest;

namespace {

// The top of the number range, from which Right wraps round.
constexpr int32_t HIGHEST = std::numeric_limits<int32_t>::max();

// What typing text gives: the keys of its digits and the space, and the text itself.
TickInput typed(const std::string& text) {
    TickInput t;
    t.text = text;
    for (char c : text) {
        // Relies on the key codes of 1 to 9 being consecutive: '3' gives sc1 + 2. Zero lies
        // outside that run and has its own line, and letters send text without a key.
        if (c >= '1' && c <= '9') t.press.push_back(sc1 + (c - '1'));
        if (c == '0') t.press.push_back(sc0);
        if (c == ' ') t.press.push_back(scSpace);
    }
    return t;
}
// One character a tick, as a person types: "hp bar!" becomes seven ticks, and only the one for the
// space carries a key.
std::vector<TickInput> typed_each(const std::string& text) {
    std::vector<TickInput> out;
    for (char c : text) out.push_back(typed(std::string(1, c)));
    return out;
}

class LookupNames : public PropertyScreenTest {
  protected:
    void SetUp() override {
        // The base SetUp must come first, because it points WORKINGDIR at the temporary folder
        // that the file is written to and loaded from.
        PropertyScreenTest::SetUp();
        // Codes 1 to 6 named, as the editor leaves the file: one empty line after the last name.
        qeltest::write_file(work("slicelookup.txt"), "\none\ntwo\nthree\nfour\nfive\nsix\n\n");
        sliceedit::load_slice_lookup(ses.SLICELOOKUP);
    }
    std::string names_file() { return qeltest::read_text(work("slicelookup.txt")); }
    // The code row of sl, edited with ticks.
    void on_code_row(Slice* root, Slice* sl, const std::vector<TickInput>& ticks) {
        edit(root, sl, "Lookup code: ", ticks);
    }
};

TEST_F(LookupNames, TypingNamesTheFirstFreeCodeAndSavesTheFile) {
    // The index is the code. Entry 0 is the empty first line, 1 to 6 are the names, and the empty
    // entry 7 is the first free code, which the slice below carries.
    ASSERT_EQ(ses.SLICELOOKUP, (std::vector<std::string>{"", "one", "two", "three", "four", "five", "six", ""}));
    Slice* root = screen_root();
    Slice* sl = add(root, slContainer, 0, 0, 10, 10, 7);
    // The "!" is typed too but does not reach the name, which ends as "hp bar".
    on_code_row(root, sl, typed_each("hp bar!"));
    EXPECT_EQ(sl->Lookup, 7);
    EXPECT_EQ(ses.SLICELOOKUP[7], "hp bar");
    // Naming the last entry adds a new empty one below it, so 8 entries become 9 and a free code
    // remains.
    EXPECT_EQ(ses.SLICELOOKUP.size(), 9u);
    EXPECT_EQ(names_file(), "\none\ntwo\nthree\nfour\nfive\nsix\nhp bar\n\n");
    // The flag is kept in ses, not in the row, so it survives from one on_code_row call to the
    // next. The digit typed further down depends on that.
    EXPECT_TRUE(ses.EDITING_LOOKUP_NAME);
    EXPECT_EQ(all_asked(), "") << "Space goes into the name and opens no list";
    // While a name is being typed the caption ends in a cursor mark in colour 113, which is slot
    // 13 of the fixture's colours.
    EXPECT_EQ(row_of(sl, "Lookup code: 7 sli:hp bar${K113}_${K-1}"), 7);

    // While the name is typed, digits go into it.
    on_code_row(root, sl, {typed("2")});
    EXPECT_EQ(sl->Lookup, 7);
    EXPECT_EQ(ses.SLICELOOKUP[7], "hp bar2");
    // An arrow ends that: digits are the number again.
    on_code_row(root, sl, {key(scRight), {}, typed("1")});
    EXPECT_FALSE(ses.EDITING_LOOKUP_NAME);
    EXPECT_EQ(sl->Lookup, 81);
    EXPECT_EQ(ses.SLICELOOKUP[7], "hp bar2");

    // So do 2.5 seconds without a key.
    sl->Lookup = 7;
    std::vector<TickInput> ticks = {typed("z")};
    // 44 x 55 ms is 2420 ms, just under the limit. The run below waits 47 ticks, 2585 ms, and so
    // passes it.
    ticks.insert(ticks.end(), 44, TickInput{});
    on_code_row(root, sl, ticks);
    EXPECT_TRUE(ses.EDITING_LOOKUP_NAME) << "44 ticks of 55 ms are not yet 2.5 seconds";
    ticks = {typed("y")};
    ticks.insert(ticks.end(), 47, TickInput{});
    // With name typing timed out, the 4 is appended to the code: 7 becomes 74, while the name
    // keeps only the "y" typed before the pause.
    ticks.push_back(typed("4"));
    on_code_row(root, sl, ticks);
    EXPECT_FALSE(ses.EDITING_LOOKUP_NAME);
    EXPECT_EQ(ses.SLICELOOKUP[7], "hp bar2zy");
    EXPECT_EQ(sl->Lookup, 74);

    // And moving the cursor.
    sl->Lookup = 7;
    // The "q" still joins the name; after Down and Up the cursor is back on the row, but the 5 now
    // extends the number to 75.
    on_code_row(root, sl, {typed("q"), key(scDown), {}, key(scUp), {}, typed("5")});
    EXPECT_EQ(ses.SLICELOOKUP[7], "hp bar2zyq");
    EXPECT_EQ(sl->Lookup, 75);
}

TEST_F(LookupNames, LeftOnTheLowestCodeGivesTheFirstFreeOne) {
    Slice* root = screen_root();
    Slice* sl = add(root, slContainer, 0, 0, 10, 10, 0);
    // Without PRIVILEGED the lowest code is 0. Left from there does not wrap to the highest number
    // but jumps to 7, the first code without a name.
    on_code_row(root, sl, {key(scLeft)});
    EXPECT_EQ(sl->Lookup, 7);
    // PRIVILEGED moves the lowest code down to -999999999, and the jump to the free code moves
    // with it.
    ses.PRIVILEGED = true;
    sl->Lookup = -999999999;
    on_code_row(root, sl, {key(scLeft)});
    EXPECT_EQ(sl->Lookup, 7);
    // Right on the highest wraps to the lowest, as any number row does.
    sl->Lookup = HIGHEST;
    on_code_row(root, sl, {key(scRight)});
    EXPECT_EQ(sl->Lookup, -999999999);
    // A code past the names has no name to type: letters change nothing.
    sl->Lookup = 50;
    on_code_row(root, sl, {typed("ab")});
    EXPECT_EQ(sl->Lookup, 50);
    EXPECT_EQ(ses.SLICELOOKUP.size(), 8u);
}

TEST_F(LookupNames, NothingIsWrittenWhileTheWorkingFolderIsTheEditors) {
    CAN_WRITE_TO_WORKINGDIR = NO;
    const std::string before = names_file();
    Slice* root = screen_root();
    Slice* sl = add(root, slContainer, 0, 0, 10, 10, 7);
    on_code_row(root, sl, typed_each("abc"));
    EXPECT_EQ(ses.SLICELOOKUP[7], "abc") << "the names stay for the run";
    // The list is run as well because closing it is another place where the names are saved. No
    // choice is scheduled, so the starting code comes back.
    EXPECT_EQ(EDIT_SLICE_LOOKUP_CODES(ses, ses.SLICELOOKUP, 7, slContainer), 7);
    EXPECT_EQ(names_file(), before);
}

TEST_F(LookupNames, AFileThatCannotBeWrittenIsReportedAndTheNamesStay) {
    // The folder does not exist, so the save fails. The failure goes to the log, and the typed
    // name must still be in memory.
    WORKINGDIR = work("no such folder");
    Slice* root = screen_root();
    Slice* sl = add(root, slContainer, 0, 0, 10, 10, 7);
    on_code_row(root, sl, typed_each("ab"));
    EXPECT_EQ(ses.SLICELOOKUP[7], "ab");
    EXPECT_TRUE(qeltest::logged(m.log, "could not write " + WORKINGDIR + "/slicelookup.txt")) << m.log.log();
}

TEST_F(LookupNames, NamesSurviveTheFileAsStored) {
    // Escapes, a raw control byte, a line of 100000 characters and 100000 lines.
    std::string file = "\nback\\\\slash\none\\001byte\nraw\x02" "byte\n" + std::string(100000, 'x') + "\n";
    for (int i = 0; i < 100000; i++) file += "n" + std::to_string(i) + "\n";
    file += "\n";
    qeltest::write_file(work("slicelookup.txt"), file);
    std::vector<std::string> names;
    sliceedit::load_slice_lookup(names);
    // The empty entry 0, four special names, 100000 numbered ones and the empty last line make
    // 100006. The numbered names start at index 5, so "n99999" is entry 100004.
    ASSERT_EQ(names.size(), 100006u);
    EXPECT_EQ(names[1], "back\\slash");
    EXPECT_EQ(names[2], std::string("one\x01" "byte"));
    EXPECT_EQ(names[3], std::string("raw\x02" "byte"));
    EXPECT_EQ(names[4].size(), 100000u);
    EXPECT_EQ(names[100004], "n99999");
    EXPECT_EQ(SLICE_LOOKUP_CODE_CAPTION(1, names), "1 sli:back\\slash");
    // Written back: the raw byte escaped like the other, all else as it was.
    SHRINK_LOOKUP_LIST(names);
    sliceedit::save_slice_lookup(names);
    std::string want = file;
    // Four characters, "raw" and the control byte, become the name's start followed by a backslash
    // and three digits. Nothing else in the expected file changes.
    want.replace(want.find("raw\x02"), 4, "raw\\002");
    EXPECT_EQ(names_file(), want);
    std::vector<std::string> again;
    sliceedit::load_slice_lookup(again);
    EXPECT_EQ(again, names);

    // Several empty lines at the end are trimmed to one.
    qeltest::write_file(work("slicelookup.txt"), "\na\n\n\n  \n\n");
    sliceedit::load_slice_lookup(names);
    SHRINK_LOOKUP_LIST(names);
    EXPECT_EQ(names, (std::vector<std::string>{"", "a", ""}));
    // A missing or empty file gives entries 0 and 1.
    for (const char* content : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        if (content)
            qeltest::write_file(work("slicelookup.txt"), content);
        else
            std::remove(work("slicelookup.txt").c_str());
        // names still holds the result of the step before, so this also checks that loading
        // replaces the list and does not add to it.
        sliceedit::load_slice_lookup(names);
        EXPECT_EQ(names, (std::vector<std::string>{"", ""}));
    }
}

TEST_F(LookupNames, EveryByteAtEveryPlaceOfALongNameIsWrittenAndReadBack) {
    struct Case {
        char byte;
        const char* written;
    };
    // Control bytes without a letter escape are written as three decimal digits: 0x7f is 127 and
    // 0x1f is 031. The space (32) and "~" (126) are the nearest bytes inside those bounds and stay
    // as they are.
    const Case cases[] = {{'\\', "\\\\"}, {'\n', "\\n"}, {'\t', "\\t"}, {'\x7f', "\\127"}, {'\x1f', "\\031"},
                          {'\x01', "\\001"}, {'~', "~"}, {' ', " "}};
    for (const Case& c : cases)
        for (size_t at = 0; at < 20; at++) {
            // 19 letters and the inserted byte make 20 characters, so at runs from the first
            // place, 0, to the last, 19.
            std::string name(19, 'q');
            name.insert(at, 1, c.byte);
            const std::vector<std::string> names = {"", name, ""};
            sliceedit::save_slice_lookup(names);
            EXPECT_EQ(names_file(), "\n" + name.substr(0, at) + c.written + name.substr(at + 1) + "\n\n")
                << int(c.byte) << " at " << at;
            std::vector<std::string> back;
            sliceedit::load_slice_lookup(back);
            // Reading back must undo the escape exactly, wherever in the name it stood.
            EXPECT_EQ(back, names) << int(c.byte) << " at " << at;
        }
}

TEST(SliceLookupNames, ShrinkingEndsWithOneFreeEntry) {
    struct Case {
        std::vector<std::string> from, want;
    };
    // Entry 0 always stays, and one free entry follows the last name, so even a list of one entry
    // grows to two. Gaps between names are kept, since closing them would change the codes of
    // later names; a name of just a space counts as empty.
    const Case cases[] = {
        {{""}, {"", ""}},
        {{"", "", "", ""}, {"", ""}},
        {{"", "a"}, {"", "a", ""}},
        {{"", "a", "", " ", ""}, {"", "a", ""}},
        {{"", "", "b", ""}, {"", "", "b", ""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> v = c.from;
        SHRINK_LOOKUP_LIST(v);
        EXPECT_EQ(v, c.want);
    }
}

TEST(SliceLookupKinds, EachKindLimitAllowsItsTypes) {
    // Catches the report that the unknown limit 9 causes; the last check of the test reads it.
    qeltest::LogSandbox log;
    // slSpecial 1 .. slLine 13.
    const std::vector<int32_t> types = {slSpecial, slContainer, slRectangle, slSprite, slText, slMap, slGrid,
                                        slEllipse, slScroll,    slSelect,    slPanel,  slLayout, slLine};
    struct Case {
        int32_t kindlimit;
        std::vector<int32_t> allowed;
    };
    // 0 allows every type and -1 none. An unknown limit such as 9 also allows none, but is logged.
    // The allowed types stand in the order of the types list, because got is filled in that order.
    const Case cases[] = {
        {-1, {}},
        {0, types},
        {1, {slGrid}},
        {2, {slSelect}},
        {3, {slSprite}},
        {4, {slRectangle, slText, slSelect}},
        {5, {slText}},
        {6, {slGrid, slLayout}},
        {9, {}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> got;
        for (int32_t type : types)
            if (SPECIAL_CODE_KINDLIMIT_CHECK(c.kindlimit, type)) got.push_back(type);
        EXPECT_EQ(got, c.allowed) << c.kindlimit;
    }
    EXPECT_TRUE(qeltest::logged(log, "Unknown slice lookup code kindlimit constant 9")) << log.log();
}

// ---- The list of codes ---------------------------------------------------------------------------

class LookupList : public LookupNames {
  protected:
    // Each row as caption, code and "!" for a heading.
    std::vector<std::string> list_rows(int32_t slicekind, int32_t& userdef_start) {
        // userdef_start is set by the call to the index of the "User Defined" heading, which the
        // tests check along with the rows.
        SIMPLEMENUITEM* menu = sliceedit::lookup_code_rows(ses, ses.SLICELOOKUP, slicekind, userdef_start);
        std::vector<std::string> out;
        for (int32_t i = 0; i < array_length(menu); i++) {
            std::string row = menu[i].TEXT + " " + std::to_string(menu[i].DAT);
            // A heading is expected in colour -14. An unselectable row in another colour becomes
            // "!?" and so fails the comparison.
            if (menu[i].UNSELECTABLE) row += menu[i].COL == -14 ? " !" : " !?";
            out.push_back(row);
        }
        // The menu is a v_ array that the caller has to free, so its texts are copied out first.
        v_free(menu);
        return out;
    }
};

TEST_F(LookupList, TheRowsOfAGroupForATypeAndTheAuthorsNames) {
    ses.COLLECTION_GROUP_NUMBER = 2;
    INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, 2);
    int32_t userdef = 0;
    // The free entry 7 has a row too; its caption is empty, which leaves " 7".
    const std::vector<std::string> names = {"one 1", "two 2", "three 3", "four 4", "five 5", "six 6", " 7"};
    std::vector<std::string> want = {"Previous Menu... -1", "None 0", "Special Lookup Codes 0 !",
                                     "plank_holder -102008", "plank_menu_selectable -102014",
                                     "User Defined Lookup Codes 0 !"};
    want.insert(want.end(), names.begin(), names.end());
    EXPECT_EQ(list_rows(slText, userdef), want);
    // Five rows, 0 to 4, come before the author's heading.
    EXPECT_EQ(userdef, 5);
    // A Grid may not carry the selectable plank's code; the holder's fits any type.
    want = {"Previous Menu... -1", "None 0", "Special Lookup Codes 0 !", "plank_holder -102008",
            "User Defined Lookup Codes 0 !"};
    want.insert(want.end(), names.begin(), names.end());
    EXPECT_EQ(list_rows(slGrid, userdef), want);
    // A group that allows no code has no such heading.
    INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, 0);
    ses.COLLECTION_GROUP_NUMBER = 0;
    // Only "Previous Menu..." and "None" come first, so row 2 is already the author's heading.
    EXPECT_EQ(list_rows(slGrid, userdef)[2], "User Defined Lookup Codes 0 !");
}

TEST_F(LookupList, TheEngineLayoutsGroupOffersAllNinetyOneCodesInOrder) {
    ses.COLLECTION_GROUP_NUMBER = -1;
    INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, -1);
    int32_t userdef = 0;
    // Of the limits tested above only 0 allows a Map, yet restricted codes such as
    // plank_menu_selectable are expected here: this full list is not cut down by type.
    const std::vector<std::string> rows = list_rows(slMap, userdef);
    const auto all = std::find(rows.begin(), rows.end(), "All Special Lookup Codes 0 !");
    // Has to stop the test, because the loop below starts one past this row.
    ASSERT_NE(all, rows.end());
    const std::string names =
        "editor_splash_menu editor_thingbrowser_thinglist editor_thingbrowser_plank_sprite "
        "editor_thingbrowser_back_holder editor_thingbrowser_mode_indicator editor_thingbrowser_new_holder "
        "editor_thingbrowser_noscroll_area editor_thingbrowser_filter_holder editor_thingbrowser_type_query "
        "editor_thingbrowser_filter_text editor_prompt_for_string_text editor_prompt_for_string_caption "
        "editor_ssed_list editor_ssed_set_templ editor_ssed_frame_holder editor_ssed_frame_templ "
        "editor_ssed_frame_sprite editor_ssed_info_text editor_ssed_palette_grid editor_ssed_palette_text "
        "editor_ssed_set_info editor_ssed_set editor_ssed_palette_root editor_ssed_info_text_right root "
        "textbox_text textbox_portrait textbox_choice0 textbox_choice1 textbox_box textbox_portrait_box "
        "textbox_choice_box textbox_root script_layer textbox_layer string_layer maproot obsolete_overhead "
        "map_overlay walkabout_layer hero_layer npc_layer walkabout_sprite_component walkabout_shadow_component "
        "backdrop map_layer0 map_layer1 map_layer2 map_layer3 map_layer4 map_layer5 map_layer6 map_layer7 "
        "map_layer8 map_layer9 map_layer10 map_layer11 map_layer12 map_layer13 map_layer14 map_layer15 "
        "status_portrait status_walkabout status_battlesprite status_page_select status_statlist "
        "status_hide_if_no_mp status_hide_if_no_lmp status_hide_if_max_lev plank_holder "
        "status_hide_if_no_portrait item_itemlist item_exitbutton item_sortbutton item_trashbutton "
        "plank_menu_selectable spell_listlist spell_spelllist spell_hide_if_no_list spell_cancelbutton "
        "virtual_keyboard_button virtual_keyboard_buttontext virtual_keyboard_shift virtual_keyboard_symbols "
        "virtual_keyboard_select virtual_keyboard_entrytext virtual_keyboard_del virtual_keyboard_enter "
        "shop_buy_info_panel status_hide_if_no_hp pathfind_dest_display";
    std::string got;
    int count = 0;
    // Walks from the row after the heading to the author's heading; rfind with position 0 tests
    // only the start of the row.
    for (auto it = all + 1; it != rows.end() && it->rfind("User Defined", 0) != 0; ++it, ++count) {
        // The code follows the last space, so the row is split there into name and number.
        const size_t space = it->rfind(' ');
        const std::string name = it->substr(0, space);
        const int32_t code = std::stoi(it->substr(space + 1));
        EXPECT_LT(code, 0) << *it;
        EXPECT_EQ(SLICELOOKUPCODENAME(code), name);
        got += (got.empty() ? "" : " ") + name;
    }
    EXPECT_EQ(count, 91);
    EXPECT_EQ(got, names);
}

TEST_F(LookupList, NamesTypedInTheListAreKeptWhateverIsChosen) {
    ses.SLICELOOKUP = {"", "a", ""};
    // On the last row "b" appends a row below it, and so does "c" there; then cancel.
    for (const TickInput& t :
         std::vector<TickInput>{{}, key(scDown), typed("b"), key(scDown), {}, typed("c"), key(scEsc)})
        m.input.schedule.push_back(t);
    // Esc gives back the starting code 1, though the cursor had moved on to the last row and two
    // names were added.
    EXPECT_EQ(EDIT_SLICE_LOOKUP_CODES(ses, ses.SLICELOOKUP, 1, slContainer), 1);
    EXPECT_EQ(ses.SLICELOOKUP, (std::vector<std::string>{"", "a", "b", "c", ""}));
    EXPECT_EQ(names_file(), "\na\nb\nc\n\n");
    EXPECT_EQ(m.overruns(), 0);

    // Confirming a row chooses its code; "Previous Menu..." keeps the start.
    m.input.schedule = {{}, key(scDown), key(scEnter)};
    EXPECT_EQ(EDIT_SLICE_LOOKUP_CODES(ses, ses.SLICELOOKUP, 2, slContainer), 3);
    m.input.schedule = {{}, key(scHome), key(scEnter)};
    EXPECT_EQ(EDIT_SLICE_LOOKUP_CODES(ses, ses.SLICELOOKUP, 2, slContainer), 2);
    // Space is typed into the name, F1 is the list's help.
    m.input.schedule = {{}, typed(" "), key(scF1), key(scEsc)};
    EXPECT_EQ(EDIT_SLICE_LOOKUP_CODES(ses, ses.SLICELOOKUP, 1, slContainer), 1);
    EXPECT_EQ(ses.SLICELOOKUP[1], "a ");
    EXPECT_TRUE(asked_for("help: slice_lookup_codes")) << all_asked();

    // Clearing the last names shrinks the file when the list closes.
    TickInput back = key(scBackspace);
    // Starting on code 3, the first Backspace empties "c"; after Up the second empties "b". Only
    // "a " is left, and the starting code 3 is returned although the list now ends at entry 2.
    m.input.schedule = {{}, back, {}, key(scUp), back, key(scEsc)};
    EXPECT_EQ(EDIT_SLICE_LOOKUP_CODES(ses, ses.SLICELOOKUP, 3, slContainer), 3);
    EXPECT_EQ(ses.SLICELOOKUP, (std::vector<std::string>{"", "a ", ""}));
    EXPECT_EQ(names_file(), "\na \n\n");
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(LookupList, EnterOnTheCodeRowOpensTheListAndStoresItsChoice) {
    Slice* root = screen_root();
    Slice* sl = add(root, slContainer, 0, 0, 10, 10, 2);
    // In the list: Down from "two" to "three", Enter.
    edit(root, sl, "Lookup code: ", {key(scEnter), {}, key(scDown), key(scEnter)});
    EXPECT_EQ(sl->Lookup, 3);
    // Choosing a code is not typing a name, so this caption has no cursor mark.
    EXPECT_EQ(row_of(sl, "Lookup code: 3 sli:three"), 7);
}

}  // namespace
