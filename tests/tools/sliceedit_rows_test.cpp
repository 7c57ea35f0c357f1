// The property screen's rows: each slice's list of captions with the rule
// bound to each row, typed by hand from the row tables, and the caption
// helpers. Built with the row builder alone, outside the screen's loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "gamedata/gamedata_testing.h"
#include "gamedata/genwords.h"
#include "graphics/spritetype.h"
#include "slices/layoutslice.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/spriteslice.h"
#include "sliceedit_testing.h"
#include "support/fixture_game.h"
#include "support/reload_writer.h"
#include "support/scoped.h"
#include "tools/slicelookup.h"

using namespace tooltest;

namespace {

// The extra data and sort order rows are expected with the whole int32_t range as their bounds,
// and the lookup row with its upper end, so these two constants stand in the hand-typed rows
// instead of long digits.
constexpr int32_t LOWEST = std::numeric_limits<int32_t>::min();
constexpr int32_t HIGHEST = std::numeric_limits<int32_t>::max();

// One row as the builder left it: the caption and its rule.
struct Row {
    std::string caption;
    EDITRULEMODE mode = erNone;
    // The address of the field that the row edits. It is compared as an address and never read
    // through, so a row bound to the wrong field fails even when both fields hold the same value
    // and give the same caption.
    const void* data = nullptr;
    int32_t lower = 0, upper = 0;
    std::string help;
    // Flags joined with bitwise or, so one row can belong to several groups: the rectangle's
    // background colour row has both grpColorBrowser and grpRectNoStyle.
    int32_t group = 0;
    // Compares every member, so one EXPECT_EQ on two vectors checks the number of rows, their
    // order, their captions and their rules together. A member added to Row joins these
    // comparisons at once, and the helpers below must then fill it.
    bool operator==(const Row&) const = default;
};

// googletest prints a Row through this operator when a comparison fails. It has to stay in the
// namespace of Row, because the lookup by argument type finds it there.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{\"" << r.caption << "\" mode " << r.mode << " data " << r.data << " " << r.lower << ".."
              << r.upper << " help \"" << r.help << "\" group " << r.group << "}";
}

// A row that edits nothing; a header in UI colour 13 (the fixture's colour 113).
Row none(const std::string& caption, const std::string& help, int32_t group = 0) {
    return {caption, erNone, nullptr, 0, 0, help, group};
}
Row header(const std::string& text, const std::string& help) {
    return none("${K113}" + text + "${K-1}", help);
}
// The bounds of a toggle row are -1 and 0 whichever flag it edits, so the callers give none.
Row toggle(const std::string& caption, const void* flag, const std::string& help, int32_t group = 0) {
    return {caption, erToggle, flag, -1, 0, help, group};
}
Row integer(const std::string& caption, const void* field, int32_t lower, int32_t upper, const std::string& help,
            int32_t group = 0) {
    return {caption, erIntgrabber, field, lower, upper, help, group};
}
// Differs from integer() only in the mode. The builder uses this mode for fields of enum type such
// as AlignHoriz or Translucent, and mixing up the two helpers makes the comparison fail although
// the caption and bounds agree.
Row enumerated(const std::string& caption, const void* field, int32_t lower, int32_t upper, const std::string& help,
               int32_t group = 0) {
    return {caption, erEnumgrabber, field, lower, upper, help, group};
}
// Colour rows share one range. The negative values are named UI colours, down to -54, and 0 to 255
// are plain palette colours. The browser flag is added here, so callers pass only further flags
// such as grpRectNoStyle.
Row colour(const std::string& caption, const void* field, const std::string& help, int32_t group = 0) {
    return integer(caption, field, -54, 255, help, grpColorBrowser | group);
}

// Holds the session, the menu and the rules that the row builder reads and writes. They live as
// long as one test, so settings such as the privilege, the group and the cursor row carry over
// from one refresh to the next inside it.
class Rows : public SliceEditorTest {
  protected:
    void SetUp() override {
        SliceEditorTest::SetUp();
        // Two empty names mean that no lookup code of the author has a name at the start. Tests
        // that need named codes replace the whole list.
        ses.SLICELOOKUP = {"", ""};
        INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, 0);
    }

    // Changes only the session. The next call that builds rows shows the effect, and the setting
    // stays until it is changed again, so a test has to switch it back before it expects
    // unprivileged rows.
    void privileged(bool on) { ses.PRIVILEGED = on; }
    // The number kept in the session and the group given to the setup call have to agree, so both
    // are changed here together. Setting only one would leave the session half in the former
    // group.
    void group(int32_t g) {
        ses.COLLECTION_GROUP_NUMBER = g;
        INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, g);
    }

    // Rebuilds the rows and joins the two parallel results, the caption at index i of the menu and
    // the rule at index i of rules, into one list. The checks use EXPECT because ASSERT may only
    // stand in a function that returns void.
    std::vector<Row> rows(Slice* sl) {
        // The refresh also moves state.PT to keep the cursor on its row. Every helper that goes
        // through rows(), even has(), can therefore move the cursor.
        SLICE_EDIT_DETAIL_REFRESH(ses, state, menu, opts, sl, rules);
        EXPECT_EQ(menu.lbound(), 0);
        EXPECT_EQ(static_cast<size_t>(menu.ubound() + 1), rules.size());
        std::vector<Row> out;
        for (size_t i = 0; i < rules.size(); i++) {
            const EDITRULE& r = rules[i];
            out.push_back({menu[static_cast<int32_t>(i)], r.Mode, r.DataPtr, r.Lower, r.Upper, r.HelpKey, r.Group});
        }
        return out;
    }
    std::vector<std::string> captions(Slice* sl) {
        std::vector<std::string> out;
        for (const Row& r : rows(sl)) out.push_back(r.caption);
        return out;
    }
    // The rows of the slice's type: after its "[... settings]" header, up to "Visible: ".
    std::vector<Row> type_rows(Slice* sl) {
        const std::vector<Row> all = rows(sl);
        std::vector<Row> out;
        bool in = false;
        for (const Row& r : all) {
            // The order of the three steps matters. The end is tested before a row is taken, and
            // the header is noticed after it, so neither the header nor the Visible row gets into
            // the result. A slice without such a header gives an empty list.
            if (r.caption.rfind("Visible: ", 0) == 0) break;
            if (in) out.push_back(r);
            if (r.caption.find(" settings]") != std::string::npos) in = true;
        }
        return out;
    }
    std::vector<std::string> type_captions(Slice* sl) {
        std::vector<std::string> out;
        for (const Row& r : type_rows(sl)) out.push_back(r.caption);
        return out;
    }
    // The row whose caption begins with prefix (none: an empty row).
    Row row(Slice* sl, const std::string& prefix) {
        // The search starts and ends at position 0, so this is a test for the beginning of the
        // caption. Leading spaces count: " Type: " finds the sprite's type and "  Type: ", with
        // two spaces, finds the dissolve type. The first match wins.
        for (const Row& r : rows(sl))
            if (r.caption.rfind(prefix, 0) == 0) return r;
        return Row{};
    }
    // Works because an empty Row has an empty caption, which means that a row was not found. Each
    // call builds the rows anew, so it reflects changes made to the slice just before.
    bool has(Slice* sl, const std::string& prefix) { return !row(sl, prefix).caption.empty(); }

    // The position and size are four different numbers, one of them negative, so a row that shows
    // the wrong field has a visibly wrong caption. Many expected captions, such as "Y: -6" and
    // "Height: 40", rest on these values.
    Slice* parentless(int32_t type) {
        Slice* sl = keep(NewSliceOfType(type, nullptr, 0));
        sl->X = 5;
        sl->Y = -6;
        sl->Width = 30;
        sl->Height = 40;
        return sl;
    }

    SLICEEDITSTATE ses;
    // Keeps the cursor row between refreshes. The tests of the cursor set PT by hand after one
    // build and look at it after the next.
    MENUSTATE state;
    MENUOPTIONS opts;
    StrArray menu{0, 0};
    std::vector<EDITRULE> rules{1};
};

// The full list has 27 rows, numbered 0 to 26. The cursor test further down relies on this order:
// row 6 is Fill Parent, row 11 is the Alignment header and row 17 is the top padding. A row added
// above them shifts those numbers.
TEST_F(Rows, AParentlessContainerInAnUnprivilegedEditor) {
    Slice* sl = parentless(slContainer);
    const std::vector<Row> want = {
        none("Previous Menu", "detail"),
        none("Slice type: Container", "slicetype", grpSliceType),
        integer("X: 5", &sl->X, -9999, 9999, "pos", grpPositionEditor),
        integer("Y: -6", &sl->Y, -9999, 9999, "pos", grpPositionEditor),
        integer("Width: 30", &sl->Width, 0, 9999, "size", grpSizeEditor),
        integer("Height: 40", &sl->Height, 0, 9999, "size", grpSizeEditor),
        toggle("Fill Parent: NO", &sl->Fill, "fill"),
        {"Lookup code: None", erLookupgrabber, &sl->Lookup, 0, HIGHEST, "lookup", grpLookupEditor},
        none("Script handle: None", "scripthandle"),
        toggle("Visible: YES", &sl->Visible, "vis"),
        toggle("Clip Children: NO", &sl->Clip, "clip"),
        header("[Alignment]", ""),
        enumerated(" Align horiz. to: Left", &sl->AlignHoriz, 0, 2, "align"),
        enumerated(" Align vert.  to: Top", &sl->AlignVert, 0, 2, "align"),
        enumerated(" Anchor horiz. at: Left", &sl->AnchorHoriz, 0, 2, "anchor"),
        enumerated(" Anchor vert.  at: Top", &sl->AnchorVert, 0, 2, "anchor"),
        header("[Padding]", "padding"),
        integer(" Top: 0", &sl->PaddingTop, -9999, 9999, "padding"),
        integer(" Right: 0", &sl->PaddingRight, -9999, 9999, "padding"),
        integer(" Bottom: 0", &sl->PaddingBottom, -9999, 9999, "padding"),
        integer(" Left: 0", &sl->PaddingLeft, -9999, 9999, "padding"),
        header("[Extra Data]", "extra"),
        integer(" extra0: 0", &sl->Extra[0], LOWEST, HIGHEST, "extra"),
        integer(" extra1: 0", &sl->Extra[1], LOWEST, HIGHEST, "extra"),
        integer(" extra2: 0", &sl->Extra[2], LOWEST, HIGHEST, "extra"),
        enumerated("Auto-sort children: None", &sl->AutoSort, 0, 5, "autosort"),
        integer("Custom sort order (N/A): 0", &sl->Sorter, LOWEST, HIGHEST, "sortorder"),
    };
    // This is the one test that checks every rule of a plain slice, bounds and help keys included.
    // The variants after it mostly compare captions and check single rules where they differ.
    EXPECT_EQ(rows(sl), want);
}

// A fill takes away the position row and the alignment rows of the axis it covers, while Width and
// Height stay. A horizontal fill drops X and the horizontal pair; a full fill drops both positions
// and the Alignment header with them. Clamp rows need privilege and an axis that is not filled.
TEST_F(Rows, FillPrivilegeAndProtectionDecideTheHeadAndAlignmentRows) {
    struct Case {
        const char* what;
        bool privileged;
        int32_t fill;
        FILLMODES mode;
        int32_t protect;
        std::vector<std::string> want;
    };
    const std::vector<std::string> tail = {"Visible: YES", "Clip Children: NO"};
    // The rows from the Padding header to the end are the same in all the cases, so they are typed
    // once and appended to each expected list.
    const std::vector<std::string> padding_on = {"${K113}[Padding]${K-1}", " Top: 0", " Right: 0", " Bottom: 0",
                                                 " Left: 0", "${K113}[Extra Data]${K-1}", " extra0: 0", " extra1: 0",
                                                 " extra2: 0", "Auto-sort children: None", "Custom sort order (N/A): 0"};
    const Case cases[] = {
        {"full fill", false, YES, SLICEFILLFULL, NO,
         {"Previous Menu", "Slice type: Container", "Width: 30", "Height: 40", "Fill Parent: YES", " Fill Type: Full",
          "Lookup code: None", "Script handle: None", "Visible: YES", "Clip Children: NO"}},
        {"horizontal fill", false, YES, SLICEFILLHORIZ, NO,
         {"Previous Menu", "Slice type: Container", "Y: -6", "Width: 30", "Height: 40", "Fill Parent: YES",
          " Fill Type: Horizontal", "Lookup code: None", "Script handle: None", "Visible: YES", "Clip Children: NO",
          "${K113}[Alignment]${K-1}", " Align vert.  to: Top", " Anchor vert.  at: Top"}},
        {"vertical fill, privileged", true, YES, SLICEFILLVERT, NO,
         {"Previous Menu", "Slice type: Container", "X: 5", "Width: 30", "Height: 40", "Cover Children: NO",
          "Fill Parent: YES", " Fill Type: Vertical", "Lookup code: None", "Script handle: None", "Protected: NO",
          "Visible: YES", "Clip Children: NO", "${K113}[Alignment]${K-1}", " Align horiz. to: Left",
          " Anchor horiz. at: Left", " Clamp horiz.: No"}},
        {"no fill, privileged", true, NO, SLICEFILLFULL, NO,
         {"Previous Menu", "Slice type: Container", "X: 5", "Y: -6", "Width: 30", "Height: 40", "Cover Children: NO",
          "Fill Parent: NO", "Lookup code: None", "Script handle: None", "Protected: NO", "Visible: YES",
          "Clip Children: NO", "${K113}[Alignment]${K-1}", " Align horiz. to: Left", " Align vert.  to: Top",
          " Anchor horiz. at: Left", " Anchor vert.  at: Top", " Clamp horiz.: No", " Clamp vert.: No"}},
        {"protected, unprivileged", false, NO, SLICEFILLFULL, YES,
         {"Previous Menu", "Slice type: Container", "X: 5", "Y: -6", "Width: 30", "Height: 40", "Fill Parent: NO",
          "Lookup code: None", "Script handle: None", "Protected", "Visible: YES", "Clip Children: NO",
          "${K113}[Alignment]${K-1}", " Align horiz. to: Left", " Align vert.  to: Top", " Anchor horiz. at: Left",
          " Anchor vert.  at: Top"}},
    };
    for (const Case& c : cases) {
        // Each case gets a new slice and sets the privilege itself, so nothing is left over from
        // the case before and the order of the cases does not matter.
        Slice* sl = parentless(slContainer);
        privileged(c.privileged);
        sl->Fill = c.fill;
        sl->FillMode = c.mode;
        sl->Protect = c.protect;
        std::vector<std::string> want = c.want;
        want.insert(want.end(), padding_on.begin(), padding_on.end());
        EXPECT_EQ(captions(sl), want) << c.what;
    }
    // The rules of the privileged rows.
    Slice* sl = parentless(slContainer);
    // The last case above ran without privilege, and these rows exist only with it. The cases
    // compared captions alone, so the fields, bounds and help keys behind the rows are checked
    // here.
    privileged(true);
    EXPECT_EQ(row(sl, "Cover Children: "), enumerated("Cover Children: NO", &sl->CoverChildren, 0, 3, "cover"));
    EXPECT_EQ(row(sl, "Protected: "), toggle("Protected: NO", &sl->Protect, "protect"));
    EXPECT_EQ(row(sl, " Clamp horiz.: "), enumerated(" Clamp horiz.: No", &sl->ClampHoriz, 0, 2, "clamp"));
    EXPECT_EQ(row(sl, " Clamp vert.: "), enumerated(" Clamp vert.: No", &sl->ClampVert, 0, 2, "clamp"));
    sl->Fill = YES;
    EXPECT_EQ(row(sl, " Fill Type: "), enumerated(" Fill Type: Full", &sl->FillMode, 0, 2, "fillmode"));
    privileged(false);
    // Without privilege the row only tells that the slice is protected: it has no colon, no value
    // and no field to edit. An unprotected slice shows no such row there at all, as the first
    // cases above expect.
    sl->Protect = YES;
    EXPECT_EQ(row(sl, "Protected"), none("Protected", "protect"));
}

TEST_F(Rows, TheLookupRowByPrivilegeAndCode) {
    Slice* sl = parentless(slContainer);
    privileged(true);
    // Privilege lowers the bound from 0 to -999999999, which lets the negative engine codes be
    // entered. An unprivileged editor can type only codes of 0 and above.
    EXPECT_EQ(row(sl, "Lookup code: "),
              (Row{"Lookup code: None", erLookupgrabber, &sl->Lookup, -999999999, HIGHEST, "lookup", grpLookupEditor}));
    // An engine code the live tree's group does not allow.
    sl->Lookup = -102010;
    EXPECT_EQ(row(sl, "Lookup code: ").mode, erLookupgrabber);
    privileged(false);
    // The row still shows the name of the engine code but loses its rule, its field and its group
    // flag, so the code can be seen and not changed. With privilege the same code was editable a
    // moment before.
    EXPECT_EQ(row(sl, "Lookup code: "), none("Lookup code: [sl:item_itemlist]", "lookup"));
    // One the item screen's group allows.
    group(1);
    // With the code allowed, the row is editable again. Its lower bound stays 0 although the
    // stored code, -102010, lies below it.
    EXPECT_EQ(row(sl, "Lookup code: "), (Row{"Lookup code: [sl:item_itemlist]", erLookupgrabber, &sl->Lookup, 0,
                                             HIGHEST, "lookup", grpLookupEditor}));
    // Named and unnamed codes of the author.
    ses.SLICELOOKUP = {"", "", "hp bar", ""};
    // The code is the index into SLICELOOKUP. Entry 2 holds "hp bar", so code 2 reads "2 sli:hp
    // bar", while entry 3 is empty and code 3 reads "3 (Unnamed)".
    sl->Lookup = 2;
    EXPECT_EQ(row(sl, "Lookup code: ").caption, "Lookup code: 2 sli:hp bar");
    sl->Lookup = 3;
    EXPECT_EQ(row(sl, "Lookup code: ").caption, "Lookup code: 3 (Unnamed)");
    // While a name is typed its row ends with the typing cursor, and only its row.
    ses.EDITING_LOOKUP_NAME = true;
    int cursors = 0;
    // The comparison gives true or false, which adds 1 or 0. Counting over all the rows shows that
    // the typing cursor is on exactly one of them, and the next check shows which one.
    for (const Row& r : rows(sl)) cursors += r.caption.find("${K113}_${K-1}") != std::string::npos;
    EXPECT_EQ(cursors, 1);
    EXPECT_EQ(row(sl, "Lookup code: ").caption, "Lookup code: 3 (Unnamed)${K113}_${K-1}");
}

TEST_F(Rows, TheSortRowNamesItsNoteByTheParentsSorting) {
    Slice* parent = parentless(slContainer);
    Slice* sl = add(parent, slContainer, 0, 0, 1, 1);
    sl->Sorter = -7;
    // The order number has a use only when the parent sorts by it. The note "(N/A)" therefore
    // depends on the parent's AutoSort and not on the slice's own, and the value -7 is shown
    // either way.
    EXPECT_EQ(row(sl, "Custom sort order").caption, "Custom sort order (N/A): -7");
    parent->AutoSort = SLAUTOSORTCUSTOM;
    EXPECT_EQ(row(sl, "Custom sort order").caption, "Custom sort order: -7");
    EXPECT_EQ(row(parent, "Auto-sort children: ").caption, "Auto-sort children: Custom");
    sl->TableSlot = 12;
    EXPECT_EQ(row(sl, "Script handle: "), none("Script handle: 12", "scripthandle"));
    // The 12 was written into the field by hand just for its caption, so the slot is back at 0
    // before the fixture lets go of its slices.
    sl->TableSlot = 0;
}

// The rows of a rectangle change with its translucency and its kind of border. The solid list
// serves as the base, and each variant is a copy of it with the translucency caption replaced and
// its own rows appended.
TEST_F(Rows, RectangleRowsByBackgroundStyleAndBorder) {
    Slice* sl = parentless(slRectangle);
    RectangleSliceData& d = *sl->RectData();
    // Becomes the upper bound of the Raw Spriteset row checked at the end of the test, so it has
    // to be set before the rows are built there.
    GEN[genLastBoxBorder] = 7;
    EXPECT_EQ(row(sl, "${K113}[").caption, "${K113}[Rectangle settings]${K-1}");
    // The expected rows hold addresses inside d, and every variant below compares against the same
    // slice, so the copies of this list stay valid as its values change. Only the captions have to
    // be adjusted.
    const std::vector<Row> solid = {
        integer(" Style: None (custom)", &d.Style, -1, 14, "rect_style", grpRectStyle),
        colour("  Background color: 0", &d.BgCol, "rect_bg", grpRectNoStyle),
        colour("  Foreground color: 0", &d.FgCol, "rect_fg", grpRectNoStyle),
        toggle("  Border type: Box Style", &d.Use_Raw_Box_Border, "rect_use_raw_box_border", grpRectNoStyle),
        enumerated("   Border Style: Line", &d.Border, -2, 14, "rect_border", grpRectNoStyle),
        enumerated(" Translucency: Solid", &d.Translucent, 0, 3, "rect_trans"),
    };
    EXPECT_EQ(type_rows(sl), solid);

    d.Translucent = TRANSFUZZY;
    std::vector<Row> fuzzy = solid;
    fuzzy.back().caption = " Translucency: Fuzzy";
    // FuzzFactor serves two rows. It is called Fuzziness for a fuzzy background and Opacity for a
    // transparent one, with the same bounds of 0 to 99, and never appears in both forms at once.
    fuzzy.push_back(integer("  Fuzziness: 50%", &d.FuzzFactor, 0, 99, "rect_fuzzfact"));
    fuzzy.push_back(integer("  Fuzzy zoom: 1", &d.Fuzz_Zoom, 1, 10000, "rect_fuzzzoom"));
    fuzzy.push_back(toggle("  Stationary pattern: NO", &d.Fuzz_Stationary, "rect_fuzz_stationary"));
    EXPECT_EQ(type_rows(sl), fuzzy);

    d.Translucent = TRANSTRANS;
    // Copied from the solid list and not from the fuzzy one, so the comparison also shows that the
    // zoom and pattern rows have gone again.
    std::vector<Row> transparent = solid;
    transparent.back().caption = " Translucency: Transparent";
    transparent.push_back(integer("  Opacity: 50%", &d.FuzzFactor, 0, 99, "rect_transfact"));
    EXPECT_EQ(type_rows(sl), transparent);

    d.Translucent = TRANSHOLLOW;
    EXPECT_EQ(type_rows(sl).size(), solid.size());

    // Styles, borders and colours as their captions show them.
    struct Case {
        int32_t style, border, bg, fg, translucent;
        std::vector<std::string> want;
    };
    // The second case steps just outside the colour range at both ends: -55 and 256 are marked
    // "(!?)". A translucency of 7 has no name and shows its number, and border 5 shows its number
    // as borders of a box style do.
    const Case cases[] = {
        {3, -2, -14, 200, 0,
         {" Style: 3", "  Background color: Text", "  Foreground color: 200", "  Border type: Box Style",
          "   Border Style: None", " Translucency: Solid"}},
        {-1, 5, -55, 256, 7,
         {" Style: None (custom)", "  Background color: -55(!?)", "  Foreground color: 256(!?)",
          "  Border type: Box Style", "   Border Style: 5", " Translucency: 7"}},
    };
    for (const Case& c : cases) {
        d.Style = c.style;
        d.Border = c.border;
        d.BgCol = c.bg;
        d.FgCol = c.fg;
        d.Translucent = c.translucent;
        EXPECT_EQ(type_captions(sl), c.want);
    }
    // A raw border: the sprite set bounded by the game's last box border.
    d.Translucent = TRANSOPAQUE;
    // The raw border swaps one row for another: Raw Spriteset takes the place of Border Style. Its
    // upper bound is the 7 stored in GEN at the top of the test.
    d.Use_Raw_Box_Border = YES;
    d.Raw_Box_Border = 2;
    EXPECT_EQ(row(sl, "  Border type: ").caption, "  Border type: Spriteset");
    EXPECT_EQ(row(sl, "   Raw Spriteset: "),
              integer("   Raw Spriteset: 2", &d.Raw_Box_Border, 0, 7, "rect_raw_box_border", grpBoxBorderBrowser));
    EXPECT_FALSE(has(sl, "   Border Style: "));
}

TEST_F(Rows, TextLineAndEllipseRows) {
    Slice* text = parentless(slText);
    TextSliceData& t = *text->TextData();
    t.S = "Hi";
    // The text row is bound to the string itself, and its upper bound is a length in characters. A
    // colour of 0 is named by its row: the text colour reads "Default" and the background reads
    // "Transparent".
    EXPECT_EQ(type_rows(text), (std::vector<Row>{
                                   {" Text: Hi", erStrgrabber, &t.S, 0, 128000, "text_text", 0},
                                   colour(" Color: Default", &t.Col, "text_color"),
                                   colour(" Background Color: Transparent", &t.BgCol, "text_bg"),
                                   toggle(" Outline: NO", &t.Outline, "text_outline"),
                                   toggle(" Wrap: NO", &t.Wrap, "text_wrap"),
                               }));
    t.Outline = YES;
    t.Col = -54;
    t.S = "a\nb";
    // With an outline there is no background colour row, so four rows remain. The line break
    // inside the text goes into the caption as it is.
    EXPECT_EQ(type_captions(text), (std::vector<std::string>{" Text: a\nb", " Color: MP bar overfull",
                                                               " Outline: YES", " Wrap: NO"}));

    Slice* line = parentless(slLine);
    EXPECT_EQ(type_rows(line),
              (std::vector<Row>{colour("  Color: 0", &line->LineData()->Col, "line_col")}));
    // A line may have a negative width or height, so its lower bound is -9999. A container's is 0.
    EXPECT_EQ(row(line, "Width: "), integer("Width: 30", &line->Width, -9999, 9999, "size", grpSizeEditor));
    EXPECT_EQ(row(line, "Height: "), integer("Height: 40", &line->Height, -9999, 9999, "size", grpSizeEditor));

    Slice* ellipse = parentless(slEllipse);
    ELLIPSESLICEDATA& e = *ellipse->EllipseData();
    e.FillCol = 9;
    EXPECT_EQ(type_rows(ellipse), (std::vector<Row>{
                                      colour(" Border Color: Transparent", &e.BorderCol, "bordercol"),
                                      colour(" Fill Color: 9", &e.FillCol, "fillcol"),
                                  }));
}

TEST_F(Rows, GridScrollSelectPanelAndLayoutRows) {
    Slice* grid = parentless(slGrid);
    GRIDSLICEDATA& g = *grid->GridData();
    g.Rows = 2;
    g.Cols = 3;
    EXPECT_EQ(type_rows(grid), (std::vector<Row>{
                                   integer(" Rows: 2", &g.Rows, 0, 99, "grid_rows"),
                                   integer(" Columns: 3", &g.Cols, 0, 99, "grid_cols"),
                                   toggle(" Show Grid: NO", &g.Show, "grid_show"),
                               }));

    Slice* scroll = parentless(slScroll);
    SCROLLSLICEDATA& s = *scroll->ScrollData();
    s.Check_Depth = 0;
    // The style is read from the slice, so the test does not depend on the value that a new scroll
    // slice starts with. A depth of 0 reads "No limit", and any other depth is shown as its
    // number.
    EXPECT_EQ(type_rows(scroll), (std::vector<Row>{
                                     integer(" Style: " + std::to_string(s.Style), &s.Style, 0, 14, "scroll_style"),
                                     integer(" Check Depth: No limit", &s.Check_Depth, 0, 99, "scroll_check_depth"),
                                 }));
    s.Check_Depth = 4;
    EXPECT_EQ(row(scroll, " Check Depth: ").caption, " Check Depth: 4");

    Slice* select = parentless(slSelect);
    EXPECT_EQ(type_rows(select), (std::vector<Row>{integer(" Selected Child: 0", &select->SelectData()->Index, 0,
                                                           9999999, "select_index", grpSelectIndex)}));

    Slice* panel = parentless(slPanel);
    PANELSLICEDATA& p = *panel->PanelData();
    p.Vertical = YES;
    p.Percent = 0.5;
    p.Pixels = 0;
    p.Padding = 0;
    p.Primary = 0;
    // The share is stored as a fraction, 0.5, but its bounds are in percent, 0 to 100, and the
    // caption says 50%. The caption names the side that is shared out: Height for a vertical
    // panel, Width for a horizontal one.
    EXPECT_EQ(type_rows(panel), (std::vector<Row>{
                                    toggle(" Orientation: Vertical", &p.Vertical, "panel_vertical"),
                                    integer(" Primary Child Is: 0", &p.Primary, 0, 1, "panel_primary"),
                                    {"  Height: 50% of panel", erPercentgrabber, &p.Percent, 0, 100, "panel_percent", 0},
                                    integer("  ...plus: 0 pixels", &p.Pixels, 0, 9999, "panel_pixels"),
                                    integer(" Padding Between Children: 0", &p.Padding, 0, 9999, "panel_padding"),
                                }));
    p.Vertical = NO;
    EXPECT_EQ(row(panel, "  Width: ").caption, "  Width: 50% of panel");
    EXPECT_EQ(row(panel, " Orientation: ").caption, " Orientation: Horizontal");

    privileged(true);
    Slice* layout = parentless(slLayout);
    LayoutSliceData& l = *layout->LayoutData();
    l.Primary_Dir = 1;
    l.Secondary_Dir = 2;
    l.Justified = YES;
    l.Last_Row_Justified = NO;
    l.Row_Alignment = ALIGNRIGHT;
    l.Cell_Alignment = ALIGNRIGHT;
    l.Primary_Padding = -3;
    l.Secondary_Padding = 4;
    l.Min_Row_Breadth = 5;
    l.Skip_Hidden = YES;
    // The stacking row has no field and no mode, only its group flag, so stepping it is left to
    // the code that acts on that flag. Rows that grow to the right and stack downwards give one
    // alignment value two names: ALIGNRIGHT reads "Right" along the row and "Bottom" across it.
    EXPECT_EQ(type_rows(layout),
              (std::vector<Row>{
                  integer(" Row grow direction: Right", &l.Primary_Dir, 0, 3, "layout_primary_dir"),
                  none(" Row-stacking direction: Down", "layout_secondary_dir", grpLayoutSecondaryDir),
                  toggle(" Justified: YES", &l.Justified, "layout_justified"),
                  toggle(" Justify last row: NO", &l.Last_Row_Justified, "layout_last_row_justified"),
                  enumerated(" Row alignment: Right", &l.Row_Alignment, 0, 2, "layout_row_alignment"),
                  enumerated(" Within-row alignment: Bottom", &l.Cell_Alignment, 0, 2, "layout_cell_alignment"),
                  integer(" Minimum within-row padding: -3", &l.Primary_Padding, -9999, 9999,
                          "layout_primary_padding"),
                  integer(" Between-row padding: 4", &l.Secondary_Padding, -9999, 9999, "layout_secondary_padding"),
                  integer(" Min row thickness: 5", &l.Min_Row_Breadth, 0, 9999, "layout_min_row_breadth"),
                  toggle(" Skip hidden: YES", &l.Skip_Hidden, "layout_skip_hidden"),
              }));
    // Without justification the last-row toggle disappears, and the padding within a row is no
    // longer called a minimum, because nothing stretches it. The list shrinks from ten rows to
    // nine.
    l.Justified = NO;
    l.Primary_Dir = 9;  // from a file: shown as the number
    EXPECT_EQ(type_captions(layout),
              (std::vector<std::string>{" Row grow direction: 9", " Row-stacking direction: Down", " Justified: NO",
                                        " Row alignment: Right", " Within-row alignment: Bottom",
                                        " Within-row padding: -3", " Between-row padding: 4",
                                        " Min row thickness: 5", " Skip hidden: YES"}));
}

TEST_F(Rows, SpecialAndMapSlicesHaveNoTypeRows) {
    for (int32_t type : {slSpecial, slContainer, slMap}) {
        Slice* sl = parentless(type);
        const std::vector<std::string> got = captions(sl);
        EXPECT_EQ(got[1], "Slice type: " + SLICETYPENAME(type));
        const auto visible = std::find(got.begin(), got.end(), "Visible: YES");
        ASSERT_NE(visible, got.end());
        // The row just above Visible is the last one of the head. For a protected slice that is
        // "Protected", otherwise the script handle, which shows that no type rows lie between
        // them. The check before this line makes sure that the iterator points at a row.
        EXPECT_EQ(visible[-1], sl->Protect ? "Protected" : "Script handle: None") << type;
        for (const std::string& c : got) EXPECT_EQ(c.find("settings]"), std::string::npos) << c;
    }
}

// Values like these can be cast into the fields but have no entry in the caption tables, so each
// caption has to fall back to the number. Privilege is needed for the Clamp and Cover rows to be
// there at all.
TEST_F(Rows, ValuesOutsideTheCaptionTablesShowTheirNumbers) {
    Slice* sl = parentless(slContainer);
    privileged(true);
    sl->AlignHoriz = static_cast<ALIGNTYPE>(9);
    sl->AnchorVert = static_cast<ALIGNTYPE>(-4);
    sl->ClampHoriz = static_cast<ALIGNTYPE>(7);
    sl->CoverChildren = static_cast<COVERMODES>(12);
    sl->AutoSort = static_cast<AUTOSORTMODES>(6);
    const std::vector<std::string> got = captions(sl);
    for (const char* want : {" Align horiz. to: 9", " Anchor vert.  at: -4", " Clamp horiz.: 7",
                             "Cover Children: 12", "Auto-sort children: 6"})
        EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << want;
    // Set only after the captions above were read, because a fill can take away the alignment rows
    // they check, and the Fill Type row exists only while the slice fills.
    sl->Fill = YES;
    sl->FillMode = static_cast<FILLMODES>(5);
    EXPECT_EQ(row(sl, " Fill Type: ").caption, " Fill Type: 5");
}

TEST_F(Rows, TheCursorFindsItsRowAgainByTheCaptionBeforeItsColon) {
    Slice* sl = parentless(slContainer);
    rows(sl);
    // Filling removes X and Y, which lie above this row, so Fill Parent moves from row 6 to row 4.
    // Its value changes from NO to YES at the same time, and the cursor still has to find it by
    // the text before the colon.
    state.PT = 6;  // "Fill Parent: NO"
    sl->Fill = YES;
    const std::vector<Row> got = rows(sl);
    ASSERT_LT(state.PT, static_cast<int32_t>(got.size()));
    EXPECT_EQ(got[static_cast<size_t>(state.PT)].caption, "Fill Parent: YES");
    EXPECT_EQ(got[static_cast<size_t>(state.PT) + 1].caption, " Fill Type: Full");
    // A changed value keeps the cursor on its row, which has moved.
    sl->Fill = NO;
    rows(sl);
    // The full fill takes out X, Y, the Alignment header and its four rows and adds the fill type,
    // so the top padding goes from row 17 to row 11. The changed value, 5, must not keep it from
    // being found.
    state.PT = 17;
    EXPECT_EQ(menu[17], " Top: 0");
    sl->PaddingTop = 5;
    sl->Fill = YES;
    rows(sl);
    EXPECT_EQ(menu[state.PT], " Top: 5");
    sl->Fill = NO;
    // A caption without a colon keeps the row number, fitted to the rows there are.
    rows(sl);
    state.PT = 11;  // the "[Alignment]" header
    rows(sl);
    EXPECT_EQ(state.PT, 11);
    // There is no row 200 and so no caption to look for. The cursor is put on the last row there
    // is, which is row 26 here.
    state.PT = 200;
    rows(sl);
    EXPECT_EQ(state.PT, menu.ubound());
}

// ---- Sprites, over a fixture game's two walkabouts of eight frames and three backdrops, and no enemy pictures ------------------------------------

class SpriteRows : public Rows {
  protected:
    // Writes a small game into a folder, opens it and loads its general data, so that the bounds
    // of the sprite rows come from a real set of graphics. The base fixture is set up first
    // because the slices and the session belong to it.
    void SetUp() override {
        Rows::SetUp();
        qeltest::FixtureGame g;
        g.put_graphics();
        g.put("backdrops.rgfx", qeltest::reload_bytes(qeltest::rgfx_document(
                                   {qeltest::fixture_pattern_set(0, 1, 32, 20), qeltest::fixture_pattern_set(1, 1, 32, 20),
                                    qeltest::fixture_pattern_set(2, 1, 32, 20)})));
        // This is a count and not a last index: three backdrops give the Spriteset row an upper
        // bound of 2.
        g.gen[genNumBackdrops] = 3;
        g.write_folder(game_dir_.path().string());
        // The lump's name ends in ".gen", so taking off its last four characters leaves the base
        // name under which the game is opened.
        const std::string gen = g.lump_name("gen");
        game_ = std::make_unique<qeltest::OpenGame>(game_dir_.path().string(), gen.substr(0, gen.size() - 4));
        XBLOAD(GAME + ".gen", GEN, "no .gen");
        // Has to follow the load, which fills GEN from the file and would overwrite it. It gives
        // the Palette row its upper bound of 3.
        GEN[genLastPal16] = 3;
    }
    void TearDown() override {
        Rows::TearDown();  // the slices go before the sprite cache
        game_.reset();
    }
    Slice* walkabout(int32_t set) {
        Slice* sl = parentless(slSprite);
        ChangeSpriteSlice(sl, SPRTYPEWALKABOUT, set);
        return sl;
    }

    // Declared before the game, so it is destroyed after it and the folder outlives the open game
    // that uses it.
    qeltest::TempDir game_dir_;
    std::unique_ptr<qeltest::OpenGame> game_;
};

TEST_F(SpriteRows, APalettedWalkaboutOfEightFramesPrivilegedAndNot) {
    Slice* sl = walkabout(1);
    SPRITESLICEDATA& d = *sl->SpriteData();
    // The bounds come from the fixture's graphics: two walkabouts give records 0 to 1, and eight
    // frames give frames 0 to 7. A palette of -1 is the default one, so that row begins at -1.
    const std::vector<Row> plain = {
        enumerated(" Type: Walkabout", &d.SpriteType, 0, 10, "sprite_type", grpSpriteReload),
        integer(" Spriteset: 1", &d.Record, 0, 1, "sprite_rec", grpSpriteReload | grpSpriteBrowser),
        integer(" Palette: default", &d.Pal, -1, 3, "sprite_pal", grpSpriteReload),
        integer(" Frame: 0", &d.Frame, 0, 7, "sprite_frame"),
        toggle(" Transparent: YES", &d.Trans, "sprite_trans", grpSpriteReload),
        toggle(" Flip horiz.: NO", &d.FlipHoriz, "sprite_flip"),
        toggle(" Flip vert.: NO", &d.FlipVert, "sprite_flip"),
        toggle(" Dissolving: NO", &d.Dissolving, "sprite_dissolve"),
    };
    EXPECT_EQ(type_rows(sl), plain);

    privileged(true);
    std::vector<Row> full = plain;
    // Position 5 is just after the Transparent row, so rotation and zoom come before the flips,
    // while the Scaled row goes to the very end. Zoom is a float that holds a factor, 1.0 for
    // 100%, and its bounds are in percent.
    full.insert(full.begin() + 5,
                {integer(" Rotation: 0 degrees", &d.Rotate, 0, 359, "sprite_rotate", grpSpriteReload),
                 {" Zoom: 100%", erSinglePercentgrabber, &d.Zoom, -2000, 2000, "sprite_zoom", grpSpriteReload}});
    full.push_back(toggle(" Scaled: NO", &d.Scaled, "sprite_scaled", grpSpriteReload));
    EXPECT_EQ(type_rows(sl), full);

    // Smoothing only with rotation or zoom; on these 8-bit pages it is ignored.
    struct Case {
        int32_t rotate;
        float zoom;
        int32_t smooth;
        const char* want;  // null: no row
    };
    // The first case asks for smoothing but has neither rotation nor zoom, so there is no row. The
    // note about being ignored follows any setting other than None, even the invalid 3.
    const Case cases[] = {
        {0, 1.0f, 1, nullptr},
        {90, 1.0f, 0, "  Smoothing: None"},
        {0, 2.0f, 1, "  Smoothing: Smooth (ignored: Ctrl-3 to switch to 32bit)"},
        {45, 1.0f, 2, "  Smoothing: Smoother (scale_surface) (ignored: Ctrl-3 to switch to 32bit)"},
        {45, 1.0f, 3, "  Smoothing: Invalid value 3 (ignored: Ctrl-3 to switch to 32bit)"},
    };
    for (const Case& c : cases) {
        d.Rotate = c.rotate;
        d.Zoom = c.zoom;
        d.Rz_Smooth = c.smooth;
        const Row got = row(sl, "  Smoothing: ");
        if (!c.want) {
            EXPECT_TRUE(got.caption.empty()) << got;
            continue;
        }
        EXPECT_EQ(got, integer(c.want, &d.Rz_Smooth, 0, 2, "sprite_smooth_rotozoom", grpSpriteReload));
    }
    d.Rotate = 0;
    d.Zoom = 1.0f;
    d.Rz_Smooth = 0;
}

TEST_F(SpriteRows, DissolvingAddsFourRowsAndTheDefaultTimeIsComputed) {
    // The game has no enemy pictures: the slice keeps the size it is given.
    Slice* sl = parentless(slSprite);
    ChangeSpriteSlice(sl, SPRTYPEENEMY, 0);
    sl->Width = 40;
    sl->Height = 50;
    SPRITESLICEDATA& d = *sl->SpriteData();
    d.Dissolving = YES;
    d.D_Time = -1;
    d.D_Type = 3;
    d.D_Tick = 2;
    std::vector<Row> got = type_rows(sl);
    EXPECT_EQ(sl->Width, 40);
    EXPECT_EQ(sl->Height, 50);
    ASSERT_GE(got.size(), 4u);
    // Only the last four rows matter here, since the ones before them are compared in the
    // walkabout test. The size check above keeps this from reaching back before the start of the
    // list.
    got.erase(got.begin(), got.end() - 4);
    // The default time is a tenth of width plus height: (40 + 50) / 10 gives 9. With a height of 5
    // below it becomes 4.5, so the division keeps its fraction.
    EXPECT_EQ(got, (std::vector<Row>{
                       integer("  Type: Sink into Ground", &d.D_Type, 0, 10, "sprite_d_type"),
                       integer("  Over Num. ticks: Default (W+H)/10=9", &d.D_Time, -1, 999999, "sprite_d_time"),
                       integer("  Current tick: 2", &d.D_Tick, 0, 999999, "sprite_d_tick"),
                       toggle("  Backwards: NO", &d.D_Back, "sprite_d_back"),
                   }));
    sl->Height = 5;
    EXPECT_EQ(row(sl, "  Over Num. ticks: ").caption, "  Over Num. ticks: Default (W+H)/10=4.5");
    d.D_Time = 12;
    EXPECT_EQ(row(sl, "  Over Num. ticks: ").caption, "  Over Num. ticks: 12");
    d.Dissolving = NO;
    EXPECT_FALSE(has(sl, "  Over Num. ticks: "));
    // The two leading spaces matter: the sprite's own " Type: " row, with one space, is still
    // there.
    EXPECT_FALSE(has(sl, "  Type: "));
}

TEST_F(SpriteRows, UnpalettedSingleFrameAssetAndUnknownSprites) {
    // A backdrop: one frame and no palette.
    Slice* sl = parentless(slSprite);
    ChangeSpriteSlice(sl, SPRTYPEBACKDROP, 0);
    SPRITESLICEDATA& d = *sl->SpriteData();
    // With no palette and a single frame there is nothing to choose, so both the Palette and the
    // Frame row are left out.
    EXPECT_EQ(type_captions(sl),
              (std::vector<std::string>{" Type: Backdrop", " Spriteset: 0", " Transparent: YES", " Flip horiz.: NO",
                                        " Flip vert.: NO", " Dissolving: NO"}));
    EXPECT_EQ(row(sl, " Spriteset: ").upper, 2);

    // An asset: its file's name, the 32-bit row when privileged; the type
    // starts at -1 only among the engine's own layouts.
    d.SpriteType = SPRTYPEFRAME;
    d.AssetFile = "pics/x.png";
    privileged(true);
    std::vector<Row> got = type_rows(sl);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], enumerated(" Type: Frame or Asset", &d.SpriteType, 0, 10, "sprite_type", grpSpriteReload));
    // The rule points at the string inside the optional, not at the optional. The address is good
    // only while a name is set, and after a reset the rows have to be rebuilt before that rule is
    // used again.
    EXPECT_EQ(got[1], (Row{" Asset file: pics/x.png", erShortStrgrabber, &*d.AssetFile, 0, 1024, "sprite_asset",
                           grpSpriteReload | grpSpriteAsset}));
    EXPECT_EQ(got[2],
              toggle("  Load as 32bit Frame: NO", &d.Load_Asset_As_32bit, "sprite_32bit_asset", grpSpriteReload));
    group(-1);
    EXPECT_EQ(row(sl, " Type: ").lower, -1);
    privileged(false);
    EXPECT_FALSE(has(sl, "  Load as 32bit Frame: "));
    EXPECT_FALSE(has(sl, " Spriteset: "));

    // A type from a file that no table names: its number, and no record's bound.
    d.SpriteType = 99;
    d.AssetFile.reset();
    EXPECT_EQ(row(sl, " Type: ").caption, " Type: 99");

    // An asset without a name is the engine's bug: reported, and the rows
    // stop after the type, the cursor within them.
    d.SpriteType = SPRTYPEFRAME;
    // Far beyond the eleven rows that are left, so it shows that the cursor is fitted to the list
    // even when the builder stops early. The check in rows() that captions and rules are equal in
    // number covers this exit as well.
    state.PT = 30;
    const std::vector<std::string> stopped = captions(sl);
    EXPECT_EQ(stopped.back(), " Type: Frame or Asset");
    EXPECT_EQ(stopped.size(), 11u);  // Previous Menu, eight head rows, the header, the type
    EXPECT_LE(state.PT, menu.ubound());
    EXPECT_GE(state.PT, 0);
    EXPECT_TRUE(qeltest::logged(m.log, "SLICE_EDIT_DETAIL_REFRESH: null dat->assetfile")) << m.log.log();
}

// Compares the help keys of all the rows with the help pages on disk, in both directions. The
// slices below are chosen so that together they bring out every row that depends on a setting; a
// new conditional row needs a slice here that shows it.
TEST_F(SpriteRows, EveryRowsHelpKeyHasItsPage) {
    privileged(true);
    std::vector<Slice*> slices;
    for (int32_t type : {slContainer, slRectangle, slLine, slText, slGrid, slEllipse, slScroll, slSelect, slPanel,
                         slLayout, slSpecial, slMap})
        slices.push_back(parentless(type));
    // The indices follow the list of types above: 1 is the rectangle, 3 the text and 9 the layout.
    // Changing the order of that list means changing these too.
    slices[1]->RectData()->Translucent = TRANSFUZZY;
    // A second rectangle is needed because one slice cannot show everything: fuzzy and transparent
    // backgrounds have different rows, and a border is either a box style or a sprite set.
    Slice* rect = parentless(slRectangle);
    rect->RectData()->Translucent = TRANSTRANS;
    rect->RectData()->Use_Raw_Box_Border = YES;
    slices.push_back(rect);
    slices[3]->TextData()->Outline = NO;
    slices[9]->LayoutData()->Justified = YES;
    Slice* set = walkabout(0);
    // Dissolving brings its four rows, and the rotation on the next line brings the smoothing row,
    // which a sprite at its normal angle and size does not have.
    set->SpriteData()->Dissolving = YES;
    set->SpriteData()->Rotate = 10;
    slices.push_back(set);
    Slice* asset = parentless(slSprite);
    SetSpriteToAsset(asset, "x.png", false);
    slices.push_back(asset);
    Slice* filling = parentless(slContainer);
    filling->Fill = YES;
    slices.push_back(filling);
    std::set<std::string> keys;
    for (Slice* sl : slices)
        for (const Row& r : rows(sl))
            if (!r.help.empty()) keys.insert(r.help);
    // The ID row needs a context object; its key is the only one these slices lack.
    keys.insert("metadata");
    // Every page of a row is a row's.
    std::set<std::string> pages;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QEL_TEST_SOURCE_DIR) + "/../qelhelp")) {
        const std::string file = entry.path().filename().string();
        // The prefix "sliceedit_" has 10 characters and ".txt" has 4, together 14. From
        // "sliceedit_padding.txt", 21 characters long, the 7 of "padding" remain, which is the
        // form that the rules use for their keys.
        if (file.rfind("sliceedit_", 0) == 0) pages.insert(file.substr(10, file.size() - 14));
    }
    // These pages share the prefix but belong to no row, for example the help of the type picker
    // and of the multi-line text editor, so they are taken out before the sets are compared.
    for (const char* other : {"xy", "browse_slicetype", "text_multiline", "game"}) pages.erase(other);
    // Fails both for a key without a page and for a page that no row uses any more, so rows and
    // pages have to be added and removed together.
    EXPECT_EQ(keys, pages);
    for (const char* other : {"sliceedit_text_multiline", "slice_lookup_codes", "browse_import_sprite",
                              "sliceedit_xy", "sliceedit_browse_slicetype"})
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(QEL_TEST_SOURCE_DIR) + "/../qelhelp/" + other +
                                                     ".txt"))
            << other;
}

// ---- Captions ------------------------------------------------------------------------------------

TEST(SliceCaptions, ColoursClampsAlignmentsAndLookupCodes) {
    qeltest::ModalSandbox m;
    struct Case {
        std::string got, want;
    };
    // The author's code is the index here too: 7 finds "hp bar" and 6 finds an empty name. The
    // shorter list ends at index 1, so code 7 lies past its end and must read as unnamed, and so
    // must the highest integer in either list.
    const std::vector<std::string> names = {"", "", "", "", "", "", "", "hp bar"};
    const std::vector<std::string> unnamed = {"", ""};
    // For colours the second argument is the word that the row wants for 0; the "z" given
    // elsewhere must not show up. In the direction captions the first number is the direction and
    // the second the alignment, so alignment 2 is "Bottom" for direction 0 and "Right" for
    // direction 1.
    const Case cases[] = {
        {SLICE_COLOR_CAPTION(-1, "z"), "Background"},
        {SLICE_COLOR_CAPTION(-14, "z"), "Text"},
        {SLICE_COLOR_CAPTION(-54, "z"), "MP bar overfull"},
        {SLICE_COLOR_CAPTION(-55, "z"), "-55(!?)"},
        {SLICE_COLOR_CAPTION(256, "z"), "256(!?)"},
        {SLICE_COLOR_CAPTION(LOWEST, "z"), "-2147483648(!?)"},
        {SLICE_COLOR_CAPTION(0, "Transparent"), "Transparent"},
        {SLICE_COLOR_CAPTION(7, "z"), "7"},
        {SLICE_COLOR_CAPTION(255, "z"), "255"},
        {CLAMP_CAPTION(1, false), "No"},
        {CLAMP_CAPTION(0, false), "to Left"},
        {CLAMP_CAPTION(2, true), "to Bottom"},
        {CLAMP_CAPTION(0, true), "to Top"},
        {CLAMP_CAPTION(9, true), "9"},
        {DIR_ALIGN_CAPTION(0, 2), "Bottom"},
        {DIR_ALIGN_CAPTION(2, 0), "Top"},
        {DIR_ALIGN_CAPTION(1, 2), "Right"},
        {DIR_ALIGN_CAPTION(3, 1), "Center"},
        {ALIGN_CAPTION(9, false), "9"},
        {ALIGN_CAPTION(-1, true), "-1"},
        {SLICE_LOOKUP_CODE_CAPTION(0, names), "None"},
        {SLICE_LOOKUP_CODE_CAPTION(-102008, names), "[sl:plank_holder]"},
        {SLICE_LOOKUP_CODE_CAPTION(7, unnamed), "7 (Unnamed)"},
        {SLICE_LOOKUP_CODE_CAPTION(7, names), "7 sli:hp bar"},
        {SLICE_LOOKUP_CODE_CAPTION(6, names), "6 (Unnamed)"},
        {SLICE_LOOKUP_CODE_CAPTION(HIGHEST, names), "2147483647 (Unnamed)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // The tables, as the rows index them.
    EXPECT_EQ(TRANSCAPTIONS[TRANSHOLLOW], "Hollow");
    // Index 5 is also the upper bound of the Auto-sort row, so the table has to reach at least as
    // far as the row can be stepped.
    EXPECT_EQ(AUTOSORTCAPTIONS[5], "by bottom edge");
    EXPECT_EQ(COVERMODECAPTIONS[COVERFULL], "Full");
    EXPECT_EQ(FILLMODECAPTIONS[SLICEFILLVERT], "Vertical");
    EXPECT_EQ(DIRECTIONCAPTIONS[3], "Left");
    // Borders begin at -2, which cannot index a table, so the captions are shifted by 2 and "None"
    // is the first of them.
    EXPECT_EQ(BORDERCAPTIONS[BORDERNONE + 2], "None");
    // This table holds C strings, so the text is compared with STREQ. EXPECT_EQ would compare the
    // pointers.
    EXPECT_STREQ(SMOOTHCAPTS[2], "Smoother (scale_surface)");
}

}  // namespace
