// The property screen in its loop: keys on a row edit the live slice through
// the row's rule and its follow-up actions, the pickers and editors store
// what they hand back, the type switch keeps everything but the type data,
// and the cursor row is remembered. The grid, the browsers and the
// multi-line editor are recording fakes.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "foundation/folders.h"
#include "slices/layoutslice.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/spriteslice.h"
#include "sliceedit_detail_testing.h"

using namespace tooltest;
using qeltest::TickInput;

namespace {

constexpr int32_t LOWEST = std::numeric_limits<int32_t>::min();
constexpr int32_t HIGHEST = std::numeric_limits<int32_t>::max();

using Property = PropertyScreenTest;

TEST_F(Property, WidthCoverAndFillKeepFillingAndCoveringApart) {
    struct Case {
        const char* what;
        bool privileged;
        FILLMODES mode;
        int32_t cover;
        const char* row;
        int32_t want_fill;
        FILLMODES want_mode;
        int32_t want_x;
        int32_t want_cover;
    };
    const Case cases[] = {
        {"width of a full fill", false, SLICEFILLFULL, COVERHORIZ, "Width: ", YES, SLICEFILLVERT, 0, COVERNONE},
        {"width of a horizontal fill", false, SLICEFILLHORIZ, COVERNONE, "Width: ", NO, SLICEFILLHORIZ, 0, COVERNONE},
        {"cover set horizontal on a full fill", true, SLICEFILLFULL, COVERNONE, "Cover Children: ", YES, SLICEFILLVERT,
         0, COVERHORIZ},
    };
    for (const Case& c : cases) {
        ses.PRIVILEGED = c.privileged;
        Slice* root = screen_root();
        Slice* sl = add(root, slContainer, 12, 0, 30, 40);
        sl->Fill = YES;
        sl->FillMode = c.mode;
        sl->CoverChildren = static_cast<COVERMODES>(c.cover);
        edit(root, sl, c.row, {key(scRight)});
        EXPECT_EQ(sl->Fill, c.want_fill) << c.what;
        EXPECT_EQ(sl->FillMode, c.want_mode) << c.what;
        EXPECT_EQ(sl->X, c.want_x) << c.what;
        EXPECT_EQ(sl->CoverChildren, c.want_cover) << c.what;
    }
}

TEST_F(Property, FillParentOnStaysOnItsRowAsTheRowsAboveGo) {
    Slice* root = screen_root();
    Slice* sl = add(root, slContainer, 12, 3, 30, 40);
    sl->FillMode = SLICEFILLFULL;
    edit(root, sl, "Fill Parent: ", {key(scRight), {}});
    EXPECT_EQ(sl->Fill, YES);
    EXPECT_EQ(row_of(sl, "X: "), -1);
    EXPECT_EQ(row_of(sl, "Y: "), -1);
    EXPECT_EQ(row_of(sl, " Fill Type: "), row_of(sl, "Fill Parent: ") + 1);
    EXPECT_EQ(REMEMBER_PT, row_of(sl, "Fill Parent: "));
}

TEST_F(Property, FollowUpActionsOfRectangleSelectAndLayoutRows) {
    Slice* root = screen_root();
    // A colour stepped on a styled rectangle drops the style.
    Slice* rect = add(root, slRectangle, 0, 0, 10, 10);
    RectangleSliceData& r = *rect->RectData();
    r.Style = 3;
    r.Style_Loaded = YES;
    r.BgCol = 7;
    edit(root, rect, "  Background color: ", {key(scRight)});
    EXPECT_EQ(r.BgCol, 8);
    EXPECT_EQ(r.Style, -1);
    EXPECT_EQ(r.Style_Loaded, NO);
    // The style row has its style applied again when the slice is next drawn.
    BOXLOOK[4].BGCOL = 66;
    r.Style = 3;
    r.Style_Loaded = YES;
    edit(root, rect, " Style: ", {key(scRight)});
    EXPECT_EQ(r.Style, 4);
    EXPECT_EQ(r.BgCol, 66);
    // A stored value outside the bounds stays until it is changed.
    r.Style = 20;
    edit(root, rect, " Style: ", {{}, {}});
    EXPECT_EQ(r.Style, 20);

    Slice* select = add(root, slSelect, 0, 0, 10, 10);
    select->SelectData()->Override = 2;
    edit(root, select, " Selected Child: ", {key(scRight)});
    EXPECT_EQ(select->SelectData()->Index, 1);
    EXPECT_EQ(select->SelectData()->Override, -1);

    ses.PRIVILEGED = true;
    Slice* layout = add(root, slLayout, 0, 0, 10, 10);
    struct Case {
        int32_t primary, from;
        int sc;
        int32_t want;
    };
    // The rows grow across (1) or down (2); they stack the other way.
    const Case cases[] = {{1, 2, scLeft, 0}, {2, 1, scLeft, 3}, {1, 0, scRight, 2}, {2, 3, scRight, 1},
                          {1, 2, scRight, 2}, {1, 0, scLeft, 0}};
    for (const Case& c : cases) {
        layout->LayoutData()->Primary_Dir = c.primary;
        layout->LayoutData()->Secondary_Dir = c.from;
        edit(root, layout, " Row-stacking direction: ", {key(c.sc)});
        EXPECT_EQ(layout->LayoutData()->Secondary_Dir, c.want) << c.from << " " << c.sc;
    }
}

TEST_F(Property, IntegersAtTheEndsOfTheirRangeWrapWithoutOverflow) {
    Slice* root = screen_root();
    Slice* sl = add(root, slContainer, 0, 0, 10, 10);
    struct Case {
        const char* row;
        int32_t* field;
        int32_t from;
        TickInput input;
        int32_t want;
    };
    const Case cases[] = {
        {" extra0: ", &sl->Extra[0], HIGHEST, key(scRight), LOWEST},
        {" extra0: ", &sl->Extra[0], LOWEST, key(scLeft), HIGHEST},
        {" extra2: ", &sl->Extra[2], HIGHEST, key(sc9), HIGHEST},
        {" extra1: ", &sl->Extra[1], LOWEST, key(sc9), LOWEST},
        {"Custom sort order", &sl->Sorter, LOWEST, key(scLeft), HIGHEST},
        {"Custom sort order", &sl->Sorter, 214748364, key(sc8), HIGHEST},
    };
    for (const Case& c : cases) {
        *c.field = c.from;
        edit(root, sl, c.row, {c.input});
        EXPECT_EQ(*c.field, c.want) << c.row << " from " << c.from;
    }
}

TEST_F(Property, PercentageRowsAreBoundedInPercent) {
    Slice* root = screen_root();
    Slice* panel = add(root, slPanel, 0, 0, 100, 50);
    PANELSLICEDATA& p = *panel->PanelData();
    p.Percent = 0.5;
    TickInput zero;
    zero.text = "0";
    // 50 then a typed 0 is 500 %: a panel's part is at most the whole panel.
    edit(root, panel, "  Width: ", {zero});
    EXPECT_DOUBLE_EQ(p.Percent, 1.0);
    edit(root, panel, "  Width: ", {key(scLeft)});
    EXPECT_NEAR(p.Percent, 0.99, 1e-9);
    // A zoom of 100 % typed on to 10000 % stops at 2000 %.
    ses.PRIVILEGED = true;
    Slice* sprite = add(root, slSprite, 0, 0, 10, 10);
    TickInput zeros;
    zeros.text = "00";
    edit(root, sprite, " Zoom: ", {zeros});
    EXPECT_FLOAT_EQ(sprite->SpriteData()->Zoom, 20.0f);
}

TEST_F(Property, ConfirmOpensTheRowsEditorsAndStoresWhatTheyHandBack) {
    Slice* root = screen_root();
    // The coordinate editor on X and Y: two held arrows, then Enter.
    Slice* sl = add(root, slRectangle, 20, 30, 10, 10);
    TickInput right, down;
    right.hold = {scRight};
    down.hold = {scDown, scLeftShift};
    edit(root, sl, "X: ", {key(scEnter), {}, right, down, key(scEnter)});
    EXPECT_EQ(sl->X, 21);
    EXPECT_EQ(sl->Y, 40);
    // The size editor.
    edit(root, sl, "Height: ", {key(scEnter), {}, right, key(scEnter)});
    EXPECT_EQ(sl->Width, 11);
    EXPECT_EQ(sl->Height, 10);

    // The colour grid, started at the value.
    RectangleSliceData& r = *sl->RectData();
    r.FgCol = -14;
    edit(root, sl, "  Foreground color: ", {key(scEnter)});
    EXPECT_EQ(r.FgCol, 91);
    EXPECT_EQ(r.Style, -1);
    // The box-border browser on the raw border.
    r.Use_Raw_Box_Border = YES;
    r.Raw_Box_Border = 3;
    edit(root, sl, "   Raw Spriteset: ", {key(scEnter)});
    EXPECT_EQ(r.Raw_Box_Border, 5);
    EXPECT_EQ(screens_asked, (std::vector<std::string>{"colours at -14", "borders at 3"}));

    // The sprite browser of the sprite's type at its record: only the record changes.
    screens_asked.clear();
    GEN[30] = 5;  // the last walkabout
    Slice* sprite = add(root, slSprite, 0, 0, 10, 10);
    ChangeSpriteSlice(sprite, SPRTYPEWALKABOUT, 0, 2, -1, YES);
    edit(root, sprite, " Spriteset: ", {key(scEnter)});
    const SPRITESLICEDATA& d = *sprite->SpriteData();
    EXPECT_EQ(d.Record, 1);
    EXPECT_EQ(d.SpriteType, SPRTYPEWALKABOUT);
    EXPECT_EQ(d.Pal, 2);
    EXPECT_EQ(d.FlipHoriz, YES);
    EXPECT_EQ(screens_asked, (std::vector<std::string>{"sprites of type 4 at 0"}));
}

TEST_F(Property, TheTextRowOpensTheMultiLineEditorAndTheRowsAreRebuilt) {
    Slice* root = screen_root();
    static Slice* text;
    text = add(root, slText, 20, 30, 100, 10);
    ChangeTextSlice(text, "Hello");
    // The editor changes nothing of the text, but the slice fills meanwhile:
    // after the rebuild the cursor is on the text row, one row higher (X and
    // Y gone, the fill type added).
    on_text = [] { text->Fill = YES; };
    const int32_t before = row_of(text, " Text: ");
    edit(root, text, " Text: ", {key(scEnter), {}});
    EXPECT_EQ(screens_asked, (std::vector<std::string>{"text 'Hello' help sliceedit_text_multiline"}));
    EXPECT_EQ(REMEMBER_PT, before - 1);
    EXPECT_EQ(row_of(text, " Text: "), before - 1);

    // Typed text goes in at the end; a text of 128000 characters edits and draws.
    text->Fill = NO;
    text->TextData()->S = std::string(127990, 'a');
    text->TextData()->Wrap = YES;
    TickInput typed;
    typed.text = "xyz";
    edit(root, text, " Text: ", {typed, {}});
    EXPECT_EQ(text->TextData()->S.size(), 127993u);
    EXPECT_EQ(text->TextData()->S.substr(127990), "xyz");
}

TEST_F(Property, TheAssetBrowserTakesOnlyFilesUnderTheDataFolder) {
    Slice* root = screen_root();
    Slice* sprite = add(root, slSprite, 0, 0, 10, 10);
    SetSpriteToAsset(sprite, "", false);
    const std::string data = GET_DATA_DIR();
    ASSERT_FALSE(data.empty());
    // Without a name the browser starts in the data folder; a file outside it is refused.
    browse_answer = "/nowhere/else/pic.png";
    edit(root, sprite, " Asset file: ", {key(scEnter)});
    EXPECT_EQ(sprite->SpriteData()->AssetFile.value_or("?"), "");
    EXPECT_TRUE(asked_for("browse: 6 '" + data + "'  browse_import_sprite")) << all_asked();
    EXPECT_NE(all_asked().find("notice: Not a valid asset file: not inside " + data), std::string::npos)
        << all_asked();
    browse_answer = data + "/sub/pic.png";
    edit(root, sprite, " Asset file: ", {key(scEnter)});
    EXPECT_EQ(sprite->SpriteData()->AssetFile.value_or("?"), "sub/pic.png");
    browse_answer = "";
    edit(root, sprite, " Asset file: ", {key(scEnter)});
    EXPECT_EQ(sprite->SpriteData()->AssetFile.value_or("?"), "sub/pic.png");
}

TEST_F(Property, TheCursorRowIsRememberedForTheNextScreen) {
    Slice* root = screen_root();
    Slice* sl = add(root, slContainer, 0, 0, 10, 10);
    // Down to the last row, then the cancel key.
    std::vector<TickInput> downs;
    for (int i = 0; i < 26; i++) downs.insert(downs.end(), {key(scDown), {}});
    run(root, sl, downs);
    EXPECT_EQ(REMEMBER_PT, row_of(sl, "Custom sort order"));
    EXPECT_EQ(REMEMBER_PT, 26);
    // A shorter list (a full fill has 21 rows) starts on its last row.
    Slice* full = add(root, slContainer, 0, 0, 10, 10);
    full->Fill = YES;
    run(root, full, {{}});
    EXPECT_EQ(REMEMBER_PT, 20);
    // Confirming "Previous Menu" leaves too, and is remembered.
    REMEMBER_PT = 2;
    run(root, sl, {key(scUp), {}, key(scUp), {}, key(scEnter)}, false);
    EXPECT_EQ(REMEMBER_PT, 0);
    // F1 opens the row's help page.
    REMEMBER_PT = row_of(sl, " Top: ");
    run(root, sl, {{}, key(scF1)});
    EXPECT_TRUE(asked_for("help: sliceedit_padding")) << all_asked();
}

// ---- The type switch -----------------------------------------------------------------------------

TEST_F(Property, ARectangleSwitchedToTextKeepsAllButItsTypeData) {
    Slice* root = screen_root();
    Slice* sl = add(root, slRectangle, 7, 8, 30, 40, 5);
    sl->RectData()->BgCol = 44;
    sl->CoverChildren = COVERFULL;
    Slice* a = add(sl, slContainer, 1, 1, 2, 2);
    Slice* b = add(sl, slRectangle, 3, 3, 2, 2);
    edit(root, sl, "Slice type: ", {key(scLeft)});
    ASSERT_EQ(sl->SliceType, slText);
    ASSERT_NE(sl->TextData(), nullptr);
    EXPECT_EQ(sl->TextData()->S, "");
    EXPECT_EQ(sl->X, 7);
    EXPECT_EQ(sl->Y, 8);
    EXPECT_EQ(sl->Lookup, 5);
    EXPECT_EQ(children(sl), (std::vector<Slice*>{a, b}));
    EXPECT_EQ(sl->CoverChildren, COVERFULL & SliceLegalCoverModes(sl));
    EXPECT_EQ(row_of(sl, " Text: "), row_of(sl, "${K113}[Text settings]") + 1);
    EXPECT_EQ(row_of(sl, " Style: "), -1);
}

TEST_F(Property, SlicesThatMayNotChangeTypeDoNot) {
    struct Case {
        const char* what;
        int32_t type;
        int32_t lookup;
        int32_t protect;
    };
    const Case cases[] = {
        {"protected", slRectangle, 0, YES},
        {"a code the group forbids", slGrid, -102010, NO},
        {"map", slMap, 0, NO},
        {"special", slSpecial, 0, NO},
    };
    for (const Case& c : cases) {
        Slice* root = screen_root();
        Slice* sl = add(root, c.type, 0, 0, 10, 10, c.lookup);
        sl->Protect = c.protect;
        void* data = sl->SliceData;
        asked.clear();
        choices = {0};
        edit(root, sl, "Slice type: ", {key(scLeft), key(scRight), key(scEnter)});
        EXPECT_EQ(sl->SliceType, c.type) << c.what;
        EXPECT_EQ(sl->SliceData, data) << c.what;
        EXPECT_EQ(all_asked(), "") << c.what;
    }
}

TEST_F(Property, AnEngineCodeLimitsTheTypesAndThePickerResetsTheData) {
    ses.COLLECTION_GROUP_NUMBER = 2;
    INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, 2);
    Slice* root = screen_root();
    Slice* sl = add(root, slText, 0, 0, 10, 10, -102014);
    for (int32_t want : {slRectangle, slSelect, slSelect}) {
        edit(root, sl, "Slice type: ", {key(scRight)});
        EXPECT_EQ(sl->SliceType, want);
    }
    // The picker offers the same three; picking the slice's own type gives fresh data.
    ChangeSelectSlice(sl, 4);
    choices = {2};
    edit(root, sl, "Slice type: ", {key(scEnter)});
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "choice: What type of slice? | Text Rectangle Select | default 2 esc -1 help "
                         "sliceedit_browse_slicetype"}));
    EXPECT_EQ(sl->SliceType, slSelect);
    EXPECT_EQ(sl->SelectData()->Index, 0);
    EXPECT_EQ(sl->Lookup, -102014);
    // Cancelling the picker changes nothing.
    asked.clear();
    ChangeSelectSlice(sl, 3);
    edit(root, sl, "Slice type: ", {key(scEnter)});
    EXPECT_EQ(sl->SelectData()->Index, 3);
}

TEST_F(Property, LayoutIsOfferedOnlyWhileThePrivilegedEditorsListHoldsIt) {
    Slice* root = screen_root();
    Slice* sl = add(root, slContainer, 0, 0, 10, 10);
    const std::string ten = "Container Sprite Text Rectangle Line Ellipse Scroll Select Grid Panel";
    edit(root, sl, "Slice type: ", {key(scEnter)});
    EXPECT_EQ(asked, (std::vector<std::string>{"choice: What type of slice? | " + ten +
                                               " | default 0 esc -1 help sliceedit_browse_slicetype"}));
    // A privileged editor's main loop appends Layout.
    asked.clear();
    ses.PRIVILEGED = true;
    EDITABLE_SLICE_TYPES.push_back(slLayout);
    choices = {10};
    edit(root, sl, "Slice type: ", {key(scEnter)});
    EXPECT_EQ(asked, (std::vector<std::string>{"choice: What type of slice? | " + ten +
                                               " Layout | default 0 esc -1 help sliceedit_browse_slicetype"}));
    EXPECT_EQ(sl->SliceType, slLayout);
}

}  // namespace
