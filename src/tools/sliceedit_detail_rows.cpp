// The property screen's rows: which rows a slice has, their captions and
// their rules, and the caption tables (sliceedit_detail.h).
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/common.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/util.h"
#include "gamedata/defaultpals.h"
#include "gamedata/enemies.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/textformat.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/spritetype.h"
#include "slices/gridslice.h"
#include "slices/layoutslice.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"
#include "slices/textslice.h"
#include "tools/sliceedit.h"
#include "tools/sliceedit_detail.h"
#include "tools/slicelookup.h"
#include "ui/menus.h"

// Builds the rows of a slice's property screen, giving a row its caption, with the current value
// in it, and its edit rule in the same step so that both lists share one index.
// SLICE_EDIT_DETAIL_REFRESH() runs the whole pass: the way back, the rows common to all slices,
// the rows of the slice's type under a header, then the common tail. The rules are handed the
// addresses of the slice's own fields, so rules and rows have to be rebuilt when the slice or its
// data is replaced. Which rows exist depends on current values and on the editor's privilege, so
// the cursor is put back by caption and not by number.
const std::string HORIZCAPTIONS[3] = {"Left", "Center", "Right"};
const std::string VERTCAPTIONS[3] = {"Top", "Center", "Bottom"};
const std::string BORDERCAPTIONS[2] = {"None", "Line"};
const std::string TRANSCAPTIONS[4] = {"Solid", "Fuzzy", "Hollow", "Transparent"};
const std::string AUTOSORTCAPTIONS[6] = {"None", "Custom", "by Y", "by top edge", "by center Y", "by bottom edge"};
const std::string FILLMODECAPTIONS[3] = {"Full", "Horizontal", "Vertical"};
const std::string COVERMODECAPTIONS[4] = {"NO", "Horizontal", "Vertical", "Full"};
const std::string DIRECTIONCAPTIONS[4] = {"Up", "Right", "Down", "Left"};
const char* const SMOOTHCAPTS[3] = {"None", "Smooth", "Smoother (scale_surface)"};

// ---- Caption helpers -------------------------------------------------------------------------

std::string ALIGN_CAPTION(int32_t align, bool vertical) {
    return CAPTION_OR_INT(vertical ? VERTCAPTIONS : HORIZCAPTIONS, align);
}

// Directions 0 and 2 are Up and Down in DIRECTIONCAPTIONS, so an alignment along them is worded
// Top, Center, Bottom; 1 and 3 use Left, Center, Right. Direction 2 with alignment 0 reads "Top",
// direction 1 with alignment 0 reads "Left".
std::string DIR_ALIGN_CAPTION(int32_t dirn, int32_t align) { return ALIGN_CAPTION(align, dirn == 0 || dirn == 2); }

std::string CLAMP_CAPTION(int32_t align, bool vertical) {
    // Tested before the range check, so that the value for no clamping gets its word whatever its
    // number is.
    if (align == ALIGNNONE) return "No";
    // A value outside the three edges is shown as a bare number, without the "to " that would make
    // it read like an edge.
    if (align < 0 || align > 2) return std::to_string(align);
    return "to " + ALIGN_CAPTION(align, vertical);
}

std::string SLICE_COLOR_CAPTION(int32_t n, const std::string& ifzero) {
    // Zero means something different from field to field, so the caller supplies its word: "0",
    // "Default" or "Transparent" in the rows below.
    if (n == 0) return ifzero;
    if (n > 0 && n <= 255) return std::to_string(n);
    // Negative codes name interface colours counted from -1, which leaves 0 free for ifzero: -1 is
    // interface colour 0, -5 is interface colour 4. Anything beyond either range falls through and
    // is marked, so 300 reads "300(!?)".
    if (n < 0 && n >= LOWCOLORCODE()) return UICOLORCAPTION(-n - 1);
    return std::to_string(n) + "(!?)";
}

// ---- Building the rows -----------------------------------------------------------------------

namespace {

// Limits for the fields that may take the whole 32-bit range, such as the extra data and the
// custom sort order.
constexpr int32_t INT_LOWEST = std::numeric_limits<int32_t>::min();
constexpr int32_t INT_HIGHEST = std::numeric_limits<int32_t>::max();
// The lowest lookup code a privileged editor may type.
constexpr int32_t LOWEST_TYPED_LOOKUP = -999999999;

// (w + h) / 10 in decimal, without trailing zeros ("4.5", "9").
std::string tenths(int64_t sum) {
    // Division truncates toward zero and the remainder takes the sign of sum: 45 gives 4 and 5, so
    // "4.5", while -45 gives -4 and -5.
    const int64_t whole = sum / 10, tenth = sum % 10;
    if (tenth == 0) return std::to_string(whole);
    // A whole part of 0 cannot carry a minus sign, so it is added by hand: -5 gives 0 and -5 and
    // has to read "-0.5".
    const std::string sign = sum < 0 && whole == 0 ? "-" : "";
    return sign + std::to_string(whole) + "." + std::to_string(tenth < 0 ? -tenth : tenth);
}

// Appends rows: the caption (with its value) and its rule side by side. The
// captions are written over the old list's strings, whose room they reuse.
struct RowBuilder {
    // The builder owns nothing; it works on the caller's objects for the length of one refresh.
    SLICEEDITSTATE& ses;
    Slice* sl;
    StrArray& menu;
    std::vector<EDITRULE>& rules;
    int32_t count = 0;  // rows so far

    // The next row's caption, from its parts.
    template <class... Parts>
    void add(const Parts&... parts) {
        // The upper bound is inclusive, so a full list gains sixteen slots at a time; finish()
        // removes the spare ones. The caption reference below is taken after this growth, not
        // before.
        if (count > menu.ubound()) menu.redim_preserve(0, count + 15);
        std::string& caption = menu[count++];
        caption.clear();
        (caption.append(std::string_view(parts)), ...);
    }
    // Cuts the list to the rows made.
    void finish() {
        // With 12 rows made the list must end at 11. Captions left from a longer earlier list
        // would otherwise remain as rows that have no rule.
        if (menu.ubound() != count - 1) menu.redim_preserve(0, count - 1);
    }

    // An integer shown as its number.
    void number(std::string_view caption, int32_t* field, int32_t lower, int32_t upper, const char* help,
                int32_t group = 0, std::string_view after = "") {
        // The unit in after, such as "%" or " pixels", goes into the caption alone; the rule edits
        // the bare number. The rule must follow its caption directly, or the two lists fall out of
        // step.
        add(caption, std::to_string(*field), after);
        SLICEED_RULE(rules, help, erIntgrabber, field, lower, upper, group);
    }
    // An integer shown otherwise.
    void integer(std::string_view caption, std::string_view shown, IntField field, int32_t lower, int32_t upper,
                 const char* help, int32_t group = 0) {
        // The text in shown is for display; lower and upper go to the rule and are not checked
        // against the present value here.
        add(caption, shown);
        SLICEED_RULE(rules, help, erIntgrabber, field, lower, upper, group);
    }
    // Like integer(), but with the rule kind meant for fields whose values are named choices.
    void enumerated(std::string_view caption, std::string_view shown, IntField field, int32_t lower,
                    int32_t upper, const char* help, int32_t group = 0) {
        add(caption, shown);
        SLICEED_RULE_ENUM(rules, help, field, lower, upper, group);
    }
    // The yes/no form of toggle_shown().
    void toggle(std::string_view caption, int32_t* flag, const char* help, int32_t group = 0) {
        toggle_shown(caption, YESORNO(*flag), flag, help, group);
    }
    // For flags whose two states have better words than yes and no, such as a panel's "Vertical"
    // and "Horizontal".
    void toggle_shown(std::string_view caption, std::string_view shown, int32_t* flag, const char* help,
                      int32_t group = 0) {
        add(caption, shown);
        SLICEED_RULE_TOG(rules, help, flag, group);
    }
    // The rule's range, LOWCOLORCODE() to 255, is the one SLICE_COLOR_CAPTION() shows without its
    // "(!?)" mark. The colour browser's group is added here, so callers pass just their extra
    // groups, or 0.
    void colour(std::string_view caption, int32_t* field, const std::string& ifzero, const char* help,
                int32_t group) {
        integer(caption, SLICE_COLOR_CAPTION(*field, ifzero), field, LOWCOLORCODE(), 255, help,
                grpColorBrowser | group);
    }
    // A row without a value to edit still takes a rule, because a missing one would shift the
    // rules of the rows after it. A group may be given all the same, as the slice type row does.
    void plain(std::string_view caption, const char* help, int32_t group = 0) {
        add(caption);
        SLICEED_RULE_NONE(rules, help, group);
    }
    void header(const std::string& text, const char* help) {
        add(SLICEED_HEADER_CAPTION(text));
        SLICEED_RULE_NONE(rules, help, 0);
    }

    // The functions below append in menu order. Those for one type dereference that type's data,
    // so they may be called just for a slice of that type with its data present; has_type_rows()
    // and type_rows() see to that.
    void head_rows();
    void rectangle_rows();
    void line_rows();
    void text_rows();
    // False when the rows stopped at an asset sprite without an asset name.
    bool sprite_rows();
    void grid_rows();
    void ellipse_rows();
    void scroll_rows();
    void select_rows();
    void panel_rows();
    void layout_rows();
    void tail_rows();
};

// Needs a slice that is not null; the refresh checks this before calling.
void RowBuilder::head_rows() {
    plain("Slice type: " + SLICETYPENAME(sl->SliceType), "slicetype", grpSliceType);
    // An axis keeps its position row while the fill leaves it free: a vertical fill keeps X, a
    // horizontal one keeps Y, and a full fill shows neither. tail_rows() uses the same tests for
    // alignment.
    if (sl->Fill == NO || sl->FillMode == SLICEFILLVERT) number("X: ", &sl->X, -9999, 9999, "pos", grpPositionEditor);
    if (sl->Fill == NO || sl->FillMode == SLICEFILLHORIZ) number("Y: ", &sl->Y, -9999, 9999, "pos", grpPositionEditor);
    // A line may be given a negative width or height; the other types stop at 0.
    const int32_t smallest = sl->SliceType == slLine ? -9999 : 0;
    number("Width: ", &sl->Width, smallest, 9999, "size", grpSizeEditor);
    number("Height: ", &sl->Height, smallest, 9999, "size", grpSizeEditor);
    if (ses.PRIVILEGED)
        enumerated("Cover Children: ", CAPTION_OR_INT(COVERMODECAPTIONS, sl->CoverChildren), &sl->CoverChildren, 0, 3,
                   "cover");
    toggle("Fill Parent: ", &sl->Fill, "fill");
    if (sl->Fill != NO)
        enumerated(" Fill Type: ", CAPTION_OR_INT(FILLMODECAPTIONS, sl->FillMode), &sl->FillMode, 0, 2, "fillmode");

    std::string lookup = "Lookup code: " + SLICE_LOOKUP_CODE_CAPTION(sl->Lookup, ses.SLICELOOKUP);
    // While the name is being typed, an underscore in the text colour follows it as a cursor.
    if (ses.EDITING_LOOKUP_NAME) lookup += FGTAG(UILOOK[UI_TEXT], "_");
    // Without privilege, a slice whose code is forbidden shows the same caption but cannot be
    // given another code, and for the rest the typed codes start at 0.
    if (ses.PRIVILEGED || !LOOKUP_CODE_FORBIDDEN(ses.SPECIALCODES, sl->Lookup)) {
        add(lookup);
        SLICEED_RULE(rules, "lookup", erLookupgrabber, &sl->Lookup, ses.PRIVILEGED ? LOWEST_TYPED_LOOKUP : 0,
                     INT_HIGHEST, grpLookupEditor);
    } else {
        plain(lookup, "lookup");
    }
    plain("Script handle: " + DEFAULTINT(sl->TableSlot, "None", 0), "scripthandle");
    if (sl->Context) plain("ID: " + sl->Context->DESCRIPTION(), "metadata");
    // A privileged editor gets a switch; others get a plain note, and just when the slice is
    // protected.
    if (ses.PRIVILEGED)
        toggle("Protected: ", &sl->Protect, "protect");
    else if (sl->Protect != NO)
        plain("Protected", "protect");
}

void RowBuilder::rectangle_rows() {
    RectangleSliceData& d = *sl->RectData();
    // A style of -1 stands for colours and border chosen by hand and reads "None (custom)"; 0 to
    // 14 are shown as numbers.
    integer(" Style: ", DEFAULTINT(d.Style, "None (custom)", -1), &d.Style, -1, 14, "rect_style", grpRectStyle);
    colour("  Background color: ", &d.BgCol, "0", "rect_bg", grpRectNoStyle);
    colour("  Foreground color: ", &d.FgCol, "0", "rect_fg", grpRectNoStyle);
    toggle_shown("  Border type: ", d.Use_Raw_Box_Border != NO ? "Spriteset" : "Box Style", &d.Use_Raw_Box_Border,
                 "rect_use_raw_box_border", grpRectNoStyle);
    // The flag decides which field the next row edits, so toggling it swaps one row for another.
    // In the box style branch the captions count from -2: -2 reads "None", -1 "Line", and 0 and up
    // their numbers.
    if (d.Use_Raw_Box_Border != NO)
        number("   Raw Spriteset: ", &d.Raw_Box_Border, 0, GEN[genLastBoxBorder], "rect_raw_box_border",
               grpBoxBorderBrowser);
    else
        enumerated("   Border Style: ", CAPTION_OR_INT(BORDERCAPTIONS, d.Border, -2), &d.Border, -2, 14,
                   "rect_border", grpRectNoStyle);
    enumerated(" Translucency: ", CAPTION_OR_INT(TRANSCAPTIONS, d.Translucent), &d.Translucent, 0, 3, "rect_trans");
    if (d.Translucent == TRANSFUZZY) {
        number("  Fuzziness: ", &d.FuzzFactor, 0, 99, "rect_fuzzfact", 0, "%");
        number("  Fuzzy zoom: ", &d.Fuzz_Zoom, 1, 10000, "rect_fuzzzoom");
        toggle("  Stationary pattern: ", &d.Fuzz_Stationary, "rect_fuzz_stationary");
    }
    // Opacity and fuzziness are kept in the same field, FuzzFactor. Their rows belong to different
    // translucency modes and do not appear together.
    if (d.Translucent == TRANSTRANS) number("  Opacity: ", &d.FuzzFactor, 0, 99, "rect_transfact", 0, "%");
}

void RowBuilder::line_rows() { colour("  Color: ", &sl->LineData()->Col, "0", "line_col", 0); }

void RowBuilder::text_rows() {
    TextSliceData& d = *sl->TextData();
    add(" Text: ", d.S);
    SLICEED_RULE_STR(rules, "text_text", erStrgrabber, &d.S, 128000);
    colour(" Color: ", &d.Col, "Default", "text_color", 0);
    // An outlined text has no background colour row, so switching the outline moves the rows below
    // by one.
    if (d.Outline == NO) colour(" Background Color: ", &d.BgCol, "Transparent", "text_bg", 0);
    toggle(" Outline: ", &d.Outline, "text_outline");
    toggle(" Wrap: ", &d.Wrap, "text_wrap");
}

bool RowBuilder::sprite_rows() {
    SPRITESLICEDATA& d = *sl->SpriteData();
    const bool asset = d.SpriteType == SPRTYPEFRAME;
    // Guards the lookups in SPRITE_SIZES: a type outside the table is shown as its number and gets
    // 0 as its last record.
    const bool known_type = d.SpriteType >= SPRTYPEFIRST && d.SpriteType <= SPRTYPELAST;
    enumerated(" Type: ", known_type ? SPRITE_SIZES[d.SpriteType].NAME : std::to_string(d.SpriteType), &d.SpriteType,
               ses.COLLECTION_GROUP_NUMBER == -1 ? SPRTYPEFRAME : 0, SPRTYPELASTPICKABLE, "sprite_type",
               grpSpriteReload);
    if (asset) {
        // The rows below would dereference the missing name. The rows made so far are kept, and
        // the false return makes the refresh leave out the common tail as well.
        if (!d.AssetFile) {
            debugc(errShowBug, "SLICE_EDIT_DETAIL_REFRESH: null dat->assetfile");
            return false;
        }
        add(" Asset file: ", *d.AssetFile);
        // The rule wants a plain pointer to the string, hence the &* on the holder, which the
        // check above has shown not to be null.
        SLICEED_RULE_STR(rules, "sprite_asset", erShortStrgrabber, &*d.AssetFile, 1024,
                         grpSpriteReload | grpSpriteAsset);
        if (ses.PRIVILEGED)
            toggle("  Load as 32bit Frame: ", &d.Load_Asset_As_32bit, "sprite_32bit_asset", grpSpriteReload);
    } else {
        const int32_t lastrec = known_type ? LASTREC(SPRITE_SIZES[d.SpriteType]) : 0;
        number(" Spriteset: ", &d.Record, 0, lastrec, "sprite_rec", grpSpriteReload | grpSpriteBrowser);
        // A sprite without a palette of its own kind gets no palette row; -1 reads "default".
        if (d.Paletted != NO)
            integer(" Palette: ", DEFAULTINT(d.Pal, "default", -1), &d.Pal, -1, GEN[genLastPal16], "sprite_pal",
                    grpSpriteReload);
        // Frames count from 0, so four frames allow 0 to 3, and a single frame leaves nothing to
        // choose.
        const int32_t frames = SpriteSliceNumFrames(sl);
        if (frames > 1) number(" Frame: ", &d.Frame, 0, frames - 1, "sprite_frame");
    }
    toggle(" Transparent: ", &d.Trans, "sprite_trans", grpSpriteReload);
    if (ses.PRIVILEGED) {
        number(" Rotation: ", &d.Rotate, 0, 359, "sprite_rotate", grpSpriteReload, " degrees");
        add(" Zoom: ", FORMAT_PERCENT(d.Zoom, 5));
        SLICEED_RULE_SINGLE(rules, "sprite_zoom", erSinglePercentgrabber, &d.Zoom, -2000, 2000, grpSpriteReload);
        // Smoothing is listed once the sprite is turned or its zoom differs from exactly 1.0, the
        // unscaled size.
        if (d.Rotate != 0 || d.Zoom != 1.0f) {
            std::string shown = SAFE_CAPTIONZ(SMOOTHCAPTS, d.Rz_Smooth, "value");
            // The setting stays editable on pages that are not 32-bit; the caption merely tells
            // that it has no effect there.
            if (d.Rz_Smooth != 0 && !VPAGES_ARE_32BIT()) shown += " (ignored: Ctrl-3 to switch to 32bit)";
            integer("  Smoothing: ", shown, &d.Rz_Smooth, 0, 2, "sprite_smooth_rotozoom", grpSpriteReload);
        }
    }
    toggle(" Flip horiz.: ", &d.FlipHoriz, "sprite_flip");
    toggle(" Flip vert.: ", &d.FlipVert, "sprite_flip");
    toggle(" Dissolving: ", &d.Dissolving, "sprite_dissolve");
    if (d.Dissolving != NO) {
        integer("  Type: ", DISSOLVE_TYPE_CAPTION(d.D_Type), &d.D_Type, 0, 10, "sprite_d_type");
        // A time of -1 means the length follows from the slice's size, and the caption works it
        // out: 32 by 13 gives 45 and reads "Default (W+H)/10=4.5". The sum is made in 64 bits so
        // that large sizes cannot overflow.
        const std::string ticks = d.D_Time == -1
                                      ? "Default (W+H)/10=" + tenths(int64_t{sl->Width} + sl->Height)
                                      : std::to_string(d.D_Time);
        integer("  Over Num. ticks: ", ticks, &d.D_Time, -1, 999999, "sprite_d_time");
        number("  Current tick: ", &d.D_Tick, 0, 999999, "sprite_d_tick");
        toggle("  Backwards: ", &d.D_Back, "sprite_d_back");
    }
    if (ses.PRIVILEGED) toggle(" Scaled: ", &d.Scaled, "sprite_scaled", grpSpriteReload);
    return true;
}

void RowBuilder::grid_rows() {
    GRIDSLICEDATA& d = *sl->GridData();
    // Zero rows or columns can be entered; DRAWSLICEANTS() counts them as 1 when it divides.
    number(" Rows: ", &d.Rows, 0, 99, "grid_rows");
    number(" Columns: ", &d.Cols, 0, 99, "grid_cols");
    toggle(" Show Grid: ", &d.Show, "grid_show");
}

void RowBuilder::ellipse_rows() {
    ELLIPSESLICEDATA& d = *sl->EllipseData();
    colour(" Border Color: ", &d.BorderCol, "Transparent", "bordercol", 0);
    colour(" Fill Color: ", &d.FillCol, "Transparent", "fillcol", 0);
}

void RowBuilder::scroll_rows() {
    SCROLLSLICEDATA& d = *sl->ScrollData();
    number(" Style: ", &d.Style, 0, 14, "scroll_style");
    // A depth of 0 reads "No limit" and is not shown as a number.
    integer(" Check Depth: ", ZERO_DEFAULT(d.Check_Depth, "No limit"), &d.Check_Depth, 0, 99, "scroll_check_depth");
}

void RowBuilder::select_rows() {
    // The upper limit is fixed and does not follow the number of children.
    number(" Selected Child: ", &sl->SelectData()->Index, 0, 9999999, "select_index", grpSelectIndex);
}

void RowBuilder::panel_rows() {
    PANELSLICEDATA& d = *sl->PanelData();
    toggle_shown(" Orientation: ", d.Vertical != NO ? "Vertical" : "Horizontal", &d.Vertical, "panel_vertical");
    number(" Primary Child Is: ", &d.Primary, 0, 1, "panel_primary");
    // The percentage is measured along the panel's orientation, so the caption's word changes with
    // it. It is put together by add() because the field is a double, which the integer helpers do
    // not take.
    add("  ", d.Vertical != NO ? "Height" : "Width", ": ", FORMAT_PERCENT(d.Percent, 5), " of panel");
    SLICEED_RULE_DOUBLE(rules, "panel_percent", erPercentgrabber, &d.Percent, 0, 100);
    number("  ...plus: ", &d.Pixels, 0, 9999, "panel_pixels", 0, " pixels");
    number(" Padding Between Children: ", &d.Padding, 0, 9999, "panel_padding");
}

void RowBuilder::layout_rows() {
    LayoutSliceData& d = *sl->LayoutData();
    integer(" Row grow direction: ", CAPTION_OR_INT(DIRECTIONCAPTIONS, d.Primary_Dir), &d.Primary_Dir, 0, 3,
            "layout_primary_dir");
    // The stacking direction has no integer rule; its group is what marks the row.
    plain(" Row-stacking direction: " + CAPTION_OR_INT(DIRECTIONCAPTIONS, d.Secondary_Dir), "layout_secondary_dir",
          grpLayoutSecondaryDir);
    toggle(" Justified: ", &d.Justified, "layout_justified");
    if (d.Justified != NO) toggle(" Justify last row: ", &d.Last_Row_Justified, "layout_last_row_justified");
    // Each alignment is worded by the direction it runs along. With rows growing Right (1) and
    // stacking Down (2), the row alignment reads Left, Center or Right and the within-row
    // alignment Top, Center or Bottom.
    enumerated(" Row alignment: ", DIR_ALIGN_CAPTION(d.Primary_Dir, d.Row_Alignment), &d.Row_Alignment, 0, 2,
               "layout_row_alignment");
    enumerated(" Within-row alignment: ", DIR_ALIGN_CAPTION(d.Secondary_Dir, d.Cell_Alignment), &d.Cell_Alignment, 0,
               2, "layout_cell_alignment");
    // Both captions edit Primary_Padding; in a justified layout the value is a minimum.
    number(d.Justified != NO ? " Minimum within-row padding: " : " Within-row padding: ", &d.Primary_Padding, -9999,
           9999, "layout_primary_padding");
    number(" Between-row padding: ", &d.Secondary_Padding, -9999, 9999, "layout_secondary_padding");
    number(" Min row thickness: ", &d.Min_Row_Breadth, 0, 9999, "layout_min_row_breadth");
    toggle(" Skip hidden: ", &d.Skip_Hidden, "layout_skip_hidden");
}

void RowBuilder::tail_rows() {
    toggle("Visible: ", &sl->Visible, "vis");
    toggle("Clip Children: ", &sl->Clip, "clip");
    // These must agree with the tests for the X and Y rows in head_rows(), so that an axis taken
    // by the fill offers neither position nor alignment.
    const bool free_across = sl->Fill == NO || sl->FillMode == SLICEFILLVERT;
    const bool free_down = sl->Fill == NO || sl->FillMode == SLICEFILLHORIZ;
    if (sl->Fill == NO || sl->FillMode != SLICEFILLFULL) header("[Alignment]", "");
    if (free_across) enumerated(" Align horiz. to: ", ALIGN_CAPTION(sl->AlignHoriz, false), &sl->AlignHoriz, 0, 2, "align");
    if (free_down) enumerated(" Align vert.  to: ", ALIGN_CAPTION(sl->AlignVert, true), &sl->AlignVert, 0, 2, "align");
    if (free_across)
        enumerated(" Anchor horiz. at: ", ALIGN_CAPTION(sl->AnchorHoriz, false), &sl->AnchorHoriz, 0, 2, "anchor");
    if (free_down) enumerated(" Anchor vert.  at: ", ALIGN_CAPTION(sl->AnchorVert, true), &sl->AnchorVert, 0, 2, "anchor");
    if (ses.PRIVILEGED && free_across)
        enumerated(" Clamp horiz.: ", CLAMP_CAPTION(sl->ClampHoriz, false), &sl->ClampHoriz, 0, 2, "clamp");
    if (ses.PRIVILEGED && free_down)
        enumerated(" Clamp vert.: ", CLAMP_CAPTION(sl->ClampVert, true), &sl->ClampVert, 0, 2, "clamp");
    header("[Padding]", "padding");
    number(" Top: ", &sl->PaddingTop, -9999, 9999, "padding");
    number(" Right: ", &sl->PaddingRight, -9999, 9999, "padding");
    number(" Bottom: ", &sl->PaddingBottom, -9999, 9999, "padding");
    number(" Left: ", &sl->PaddingLeft, -9999, 9999, "padding");
    header("[Extra Data]", "extra");
    for (int n = 0; n < 3; n++)
        number(" extra" + std::to_string(n) + ": ", &sl->Extra[n], INT_LOWEST, INT_HIGHEST, "extra");
    enumerated("Auto-sort children: ", CAPTION_OR_INT(AUTOSORTCAPTIONS, sl->AutoSort), &sl->AutoSort, 0, 5,
               "autosort");
    // The sort order matters when the parent sorts its children by it. Otherwise, and for a slice
    // without a parent, the caption says "(N/A)", though the value can still be edited.
    const bool custom = sl->Parent && sl->Parent->AutoSort == SLAUTOSORTCUSTOM;
    number(std::string("Custom sort order") + (custom ? "" : " (N/A)") + ": ", &sl->Sorter, INT_LOWEST, INT_HIGHEST,
           "sortorder");
}

// The types whose settings have rows of their own, under a header.
bool has_type_rows(const Slice* sl) {
    // The row functions dereference this data, so a slice without it gets neither header nor type
    // rows.
    if (!sl->SliceData) return false;
    // Keep this list in step with type_rows(): a type named just here would show a header with
    // nothing under it, and one named just there would not be reached.
    switch (sl->SliceType) {
        case slRectangle:
        case slSprite:
        case slText:
        case slGrid:
        case slEllipse:
        case slScroll:
        case slSelect:
        case slPanel:
        case slLayout:
        case slLine:
            return true;
        default:
            return false;
    }
}

// False when the rows stopped early.
bool type_rows(RowBuilder& rows) {
    switch (rows.sl->SliceType) {
        case slRectangle: rows.rectangle_rows(); break;
        // The one type whose rows can stop early, so its result is passed on; the others fall to
        // the true at the end.
        case slSprite: return rows.sprite_rows();
        case slText: rows.text_rows(); break;
        case slGrid: rows.grid_rows(); break;
        case slEllipse: rows.ellipse_rows(); break;
        case slScroll: rows.scroll_rows(); break;
        case slSelect: rows.select_rows(); break;
        case slPanel: rows.panel_rows(); break;
        case slLayout: rows.layout_rows(); break;
        case slLine: rows.line_rows(); break;
        default: break;
    }
    return true;
}

// A caption up to and with its first ":"; "" when it has none.
std::string caption_key(const std::string& caption) {
    // Cutting at the colon drops the value, so the key still matches after an edit: "X: 25" gives
    // "X:", and " Text: a:b" gives " Text:". Rows without a colon, such as "Previous Menu", give
    // an empty key.
    const size_t colon = caption.find(':');
    return colon == std::string::npos ? std::string() : caption.substr(0, colon + 1);
}

}  // namespace

void SLICE_EDIT_DETAIL_REFRESH(SLICEEDITSTATE& ses, MENUSTATE& state, StrArray& menu, const MENUOPTIONS& menuopts,
                               Slice* sl, std::vector<EDITRULE>& rules) {
    // Has to be read before the first add(), which overwrites the old captions. The range check
    // covers a cursor outside the list, as with an empty menu.
    const std::string remembered =
        state.PT >= menu.lbound() && state.PT <= menu.ubound() ? caption_key(menu[state.PT]) : std::string();
    // The old rules point at fields of the slice shown before, so they go before anything is
    // added.
    rules.clear();
    rules.reserve(64);
    RowBuilder rows{ses, sl, menu, rules};
    rows.add("Previous Menu");
    SLICEED_RULE_NONE(rules, "detail");
    // Without a slice the screen consists of the "Previous Menu" row.
    if (sl) {
        rows.head_rows();
        bool whole = true;
        if (has_type_rows(sl)) {
            rows.header("[" + SLICETYPENAME(sl->SliceType) + " settings]", "");
            whole = type_rows(rows);
        }
        if (whole) rows.tail_rows();
    }
    // Must come before the menu state is set up, since the spare slots and old captions would
    // count as rows.
    rows.finish();

    INIT_MENU_STATE(state, menu, menuopts);
    // With no key to look for, the cursor stays where INIT_MENU_STATE() left it.
    if (remembered.empty()) return;
    // Compares the start of the caption, leading spaces included, so a sprite's " Type:" is not
    // taken for the dissolve's "  Type:". The loop runs to the end, so the last match wins;
    // without a match the cursor is left as it is.
    for (int32_t i = 0; i <= menu.ubound(); i++)
        if (menu[i].compare(0, remembered.size(), remembered) == 0) state.PT = i;
    // The cursor was set directly, so the state is brought back in line with it.
    CORRECT_MENU_STATE(state);
}
