// Type names and the engine's lookup-code names, against lists written by hand.
#include <sstream>
#include <string>
#include <vector>

#include "slices/slices.h"
#include "slices_testing.h"

namespace {

using Names = slicetest::SliceTest;

// The table is indexed by type number minus one, so names[0] is type 1 and names[12] type 13. A
// type inserted in the middle shifts the later entries; one added at the end also needs the loop's
// bound raised.
TEST_F(Names, TypeNamesBothWays) {
    const char* const names[] = {"Special", "Container", "Rectangle", "Sprite", "Text",
                                 "Map",     "Grid",      "Ellipse",   "Scroll", "Select",
                                 "Panel",   "Layout",    "Line"};
    for (int32_t t = 1; t <= 13; t++) {
        SCOPED_TRACE(t);
        EXPECT_EQ(SLICETYPENAME(t), names[t - 1]);
        EXPECT_EQ(SliceTypeByName(names[t - 1]), t);
    }
    // "Root" is a second name accepted for type 1. The way back gives "Special", so names and
    // types are not one to one in both directions.
    EXPECT_EQ(SliceTypeByName("Root"), 1);
    EXPECT_EQ(SliceTypeByName("Line"), 13);
    EXPECT_EQ(SliceTypeByName("Layout"), 12);
    // The first numbers outside 1..13 on both sides, and two further off, give a word instead of
    // an index into a table.
    for (int32_t t : {0, 14, -1, 1000}) EXPECT_EQ(SLICETYPENAME(t), "Unknown");
    // Checked before the failing lookups below, so their log lines cannot hide one from the
    // lookups that should succeed.
    expect_quiet();

    // The match is on exact case, and an empty name matches no type. Both answer -1 and log the
    // name in quotes.
    EXPECT_EQ(SliceTypeByName("rectangle"), -1);
    EXPECT_EQ(SliceTypeByName(""), -1);
    EXPECT_EQ(take("DEBUG"),
              (std::vector<std::string>{"Error: Unrecognized slice name \"rectangle\"",
                                        "Error: Unrecognized slice name \"\""}));
}

TEST_F(Names, NamesOfSlicesAndOfNull) {
    Slice* sl = root(slMap);
    // Map layer codes count downwards from -101000, so -101007 is layer 7.
    sl->Lookup = -101007;
    EXPECT_EQ(SLICETYPENAME(sl), "Map");
    EXPECT_EQ(SLICELOOKUPCODENAME(sl), "map_layer7");
    // The cast picks the overload taking a slice instead of the one taking a number. A null slice
    // is silent here but logs in SLICETYPENAME, which is why the quiet check stands between the
    // two.
    EXPECT_EQ(SLICELOOKUPCODENAME(static_cast<const Slice*>(nullptr)), "[null]");
    expect_quiet();
    EXPECT_EQ(SLICETYPENAME(static_cast<const Slice*>(nullptr)), "<null ptr>");
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"SliceTypeName null ptr"});
}

// The engine's codes, one per line as the list gives them, map layers written out.
const char* const engine_code_list = R"(
-100 editor_splash_menu
-200 editor_thingbrowser_thinglist
-201 editor_thingbrowser_plank_sprite
-202 editor_thingbrowser_back_holder
-203 editor_thingbrowser_mode_indicator
-204 editor_thingbrowser_new_holder
-205 editor_thingbrowser_noscroll_area
-206 editor_thingbrowser_filter_holder
-207 editor_thingbrowser_type_query
-208 editor_thingbrowser_filter_text
-300 editor_prompt_for_string_text
-301 editor_prompt_for_string_caption
-400 editor_ssed_list
-401 editor_ssed_set_templ
-402 editor_ssed_frame_holder
-403 editor_ssed_frame_templ
-404 editor_ssed_frame_sprite
-405 editor_ssed_info_text
-406 editor_ssed_palette_grid
-407 editor_ssed_palette_text
-408 editor_ssed_set_info
-409 editor_ssed_set
-410 editor_ssed_palette_root
-411 editor_ssed_info_text_right
-100000 root
-100001 textbox_text
-100002 textbox_portrait
-100003 textbox_choice0
-100004 textbox_choice1
-100005 script_layer
-100006 textbox_layer
-100007 string_layer
-100008 maproot
-100009 obsolete_overhead
-100010 walkabout_layer
-100011 hero_layer
-100012 npc_layer
-100013 walkabout_sprite_component
-100014 walkabout_shadow_component
-100015 backdrop
-100016 textbox_box
-100017 textbox_portrait_box
-100018 textbox_choice_box
-100019 textbox_root
-100020 map_overlay
-101000 map_layer0
-101001 map_layer1
-101002 map_layer2
-101003 map_layer3
-101004 map_layer4
-101005 map_layer5
-101006 map_layer6
-101007 map_layer7
-101008 map_layer8
-101009 map_layer9
-101010 map_layer10
-101011 map_layer11
-101012 map_layer12
-101013 map_layer13
-101014 map_layer14
-101015 map_layer15
-102000 status_portrait
-102001 status_walkabout
-102002 status_battlesprite
-102003 status_page_select
-102004 status_statlist
-102005 status_hide_if_no_mp
-102006 status_hide_if_no_lmp
-102007 status_hide_if_max_lev
-102008 plank_holder
-102009 status_hide_if_no_portrait
-102010 item_itemlist
-102011 item_exitbutton
-102012 item_sortbutton
-102013 item_trashbutton
-102014 plank_menu_selectable
-102015 spell_listlist
-102016 spell_spelllist
-102017 spell_hide_if_no_list
-102018 spell_cancelbutton
-102019 virtual_keyboard_button
-102020 virtual_keyboard_buttontext
-102021 virtual_keyboard_shift
-102022 virtual_keyboard_symbols
-102023 virtual_keyboard_select
-102024 virtual_keyboard_entrytext
-102025 virtual_keyboard_del
-102026 virtual_keyboard_enter
-102027 shop_buy_info_panel
-102028 status_hide_if_no_hp
-102100 pathfind_dest_display
)";

TEST_F(Names, EveryEngineCodeAndTheGapsBetween) {
    std::istringstream in(engine_code_list);
    int32_t code;
    std::string name;
    std::vector<int32_t> codes;
    // Extraction skips the line breaks and stops at the end of the text, or at the first line that
    // does not start with a number.
    while (in >> code >> name) {
        SCOPED_TRACE(code);
        EXPECT_EQ(SLICELOOKUPCODENAME(code), name);
        codes.push_back(code);
    }
    // Guards the loop above: a malformed line in the list would end it early and leave the
    // remaining codes unchecked without any failure.
    EXPECT_EQ(codes.size(), 91u);
    // Codes around the blocks have no name: their decimal form.
    for (int32_t other :
         {-1,      -5,      -99,     -101,    -199,    -209,    -302, -412, -99999,    -100021,
          -100999, -101016, -101017, -102029, -102099, -102101, 12,   1,    INT32_MIN, INT32_MAX}) {
        // The values sit just outside each block, such as -99 before -100 and -209 after -208, and
        // include both ends of the 32-bit range.
        SCOPED_TRACE(other);
        EXPECT_EQ(SLICELOOKUPCODENAME(other), std::to_string(other));
    }
    // Zero means no code, so it gives an empty string and not "0".
    EXPECT_EQ(SLICELOOKUPCODENAME(0), "");
    expect_quiet();
}

}  // namespace
