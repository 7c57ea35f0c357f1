// The slice editor's property screen: a modal list of one row per property
// of a slice, each row bound to its property by an edit rule (how it is
// edited, its bounds, its help page, and what follows a change), over the
// live tree, which shows every change at once. Also what the tree menu uses
// of it: the types a slice may be made as, the consistency rules between a
// slice's fill and cover-children settings, the arrow-key coordinate editor
// and the slice-type picker. sliceedit_detail.cpp holds the screen, the
// rules and their keys; sliceedit_detail_rows.cpp the rows of each slice
// type, their captions and the caption tables. Main thread only.
//
// A rule's DataPtr points straight into the slice or into its current type
// data; the rows are rebuilt on the tick after any change, so after a type
// switch no rule points into the old data when it is next used.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/array.h"

struct Slice;
struct SLICEEDITSTATE;
struct MENUSTATE;
struct MENUOPTIONS;

// ---- Edit rules ------------------------------------------------------------------------------

enum EDITRULEMODE : int32_t {
    erNone = 0,                  // the row acts only through its group, or not at all
    erIntgrabber = 1,            // a 32-bit integer
    erEnumgrabber = 2,           // the same, shown by its value's name
    erShortStrgrabber = 3,       // a string, typed
    erStrgrabber = 4,            // a string, typed or in the multi-line editor (Enter)
    erToggle = 5,                // a YES/NO flag
    erPercentgrabber = 6,        // a double fraction, edited as a percentage
    erSinglePercentgrabber = 7,  // a single-precision one
    erLookupgrabber = 8,         // a lookup code, whose name may be typed
};

// The follow-up actions of a rule, a bit set; each set bit acts after the
// row's own editing, in this order. Confirm is Enter, Space, the use control
// or a click on the row; a change is anything this tick's input changed.
enum EDITRULEGROUP : int32_t {
    grpSliceType = 1,             // left, right and confirm switch the slice's type
    grpPositionEditor = 2,        // confirm: the coordinate editor on X and Y
    grpSizeEditor = 4,            // confirm: the coordinate editor on Width and Height
    grpColorBrowser = 8,          // confirm: the 256-colour grid on the value
    grpSpriteReload = 16,         // after a change: the sprite reloads its picture
    grpRectNoStyle = 32,          // after a change: the rectangle loses its box style
    grpRectStyle = 64,            // after a change: the box style is applied again
    grpLookupEditor = 128,        // confirm without Space held: the list of lookup codes
    grpSelectIndex = 256,         // after a change: the Select slice's Override is -1
    grpSpriteAsset = 512,         // confirm: the image-file browser for the asset
    grpSpriteBrowser = 1024,      // confirm: the sprite browser of the sprite's type
    grpBoxBorderBrowser = 2048,   // confirm: the box-border browser on the raw border
    grpLayoutSecondaryDir = 4096, // left and right flip the row-stacking direction
};

// One row's rule. Lower and Upper bound the numeric modes (a value already
// outside them stays until it is changed); for the string modes Upper is the
// longest text. F1 on the row opens help page "sliceedit_" + HelpKey.
struct EDITRULE {
    void* DataPtr = nullptr;
    EDITRULEMODE Mode = erNone;
    int32_t Lower = 0;
    int32_t Upper = 0;
    int32_t Group = 0;
    std::string HelpKey;
};

// The address of a 32-bit integer that a rule edits: an int32_t, or a field
// of an enumeration stored in 32 bits (ALIGNTYPE, FILLMODES, ...), which the
// keys read and write as its bytes.
struct IntField {
    void* address;
    IntField(int32_t* p) : address(p) {}
    template <class E>
        requires std::is_enum_v<E> && std::same_as<std::underlying_type_t<E>, int32_t>
    IntField(E* p) : address(p) {}
};

// The rule constructors: each appends one rule to rules.
void SLICEED_RULE(std::vector<EDITRULE>& rules, std::string_view helpkey, EDITRULEMODE mode, IntField dataptr,
                  int32_t lower, int32_t upper, int32_t group = 0);
void SLICEED_RULE_ENUM(std::vector<EDITRULE>& rules, std::string_view helpkey, IntField dataptr, int32_t lower,
                       int32_t upper, int32_t group = 0);
void SLICEED_RULE_DOUBLE(std::vector<EDITRULE>& rules, std::string_view helpkey, EDITRULEMODE mode,
                         double* dataptr, int32_t lower, int32_t upper, int32_t group = 0);
void SLICEED_RULE_SINGLE(std::vector<EDITRULE>& rules, std::string_view helpkey, EDITRULEMODE mode,
                         float* dataptr, int32_t lower, int32_t upper, int32_t group = 0);
void SLICEED_RULE_STR(std::vector<EDITRULE>& rules, std::string_view helpkey, EDITRULEMODE mode,
                      std::string* dataptr, int32_t upper, int32_t group = 0);
void SLICEED_RULE_NONE(std::vector<EDITRULE>& rules, std::string_view helpkey, int32_t group = 0);
// The flag holds YES or NO.
void SLICEED_RULE_TOG(std::vector<EDITRULE>& rules, std::string_view helpkey, int32_t* dataptr, int32_t group = 0);
// A row of text in UI colour 13 ("Text"), which edits nothing; its caption.
std::string SLICEED_HEADER_CAPTION(const std::string& text);
void SLICEED_HEADER(std::vector<std::string>& menu, std::vector<EDITRULE>& rules, const std::string& text,
                    std::string_view helpkey);

// ---- The screen ------------------------------------------------------------------------------

// The cursor row when the screen was last left (0 at first); the next opening,
// for whatever slice, starts there, brought within its rows.
extern int32_t REMEMBER_PT;

// The slice types an editor may make and that make no slice forbidden:
// Container, Sprite, Text, Rectangle, Line, Ellipse, Scroll, Select, Grid,
// Panel, and while a privileged editor runs also Layout. Each editor's main
// loop cuts it back to the first ten (adding Layout when privileged) and
// leaves it as it found it, so an outer editor keeps its own list.
extern std::vector<int32_t> EDITABLE_SLICE_TYPES;

// The property screen of sl in the editor ses, whose tree's root is edslice,
// until the user leaves (cancel, or confirm on "Previous Menu"). Every edit
// stays; there is no undo. A null sl opens nothing.
void SLICE_EDIT_DETAIL(SLICEEDITSTATE& ses, Slice* edslice, Slice* sl);
// One tick of input on the row under state.PT; state.NEED_UPDATE is set when
// anything changed. usemenu_flag: the cursor moved this tick.
void SLICE_EDIT_DETAIL_KEYS(SLICEEDITSTATE& ses, MENUSTATE& state, Slice* sl, std::vector<EDITRULE>& rules,
                            bool usemenu_flag);

// Rebuilds the rows of sl (menu and rules, one element each per row) from its
// current values, fits state to them and puts the cursor back on the row it
// was on: the last row whose caption begins like the old one up to its first
// ":", else the same row number.
void SLICE_EDIT_DETAIL_REFRESH(SLICEEDITSTATE& ses, MENUSTATE& state, StrArray& menu, const MENUOPTIONS& menuopts,
                               Slice* sl, std::vector<EDITRULE>& rules);

// After the property at dataptr of sl changed (its Width, Height, Fill,
// FillMode, CoverChildren or SliceType; any other address changes nothing):
// a slice never both fills and covers its children along one axis.
void SLICE_EDIT_UPDATES(Slice* sl, const void* dataptr);
// Removes the horizontal or vertical part of a set Fill (X or Y becomes 0).
void DISABLE_HORIZ_FILL(Slice* sl);
void DISABLE_VERT_FILL(Slice* sl);

// The modal arrow-key editor of x and y (focussl's X and Y, or its Width and
// Height), drawing rootsl's tree with ants around focussl while show_ants;
// held arrows step 1 a tick, 10 with Shift, without bounds. Ends on cancel,
// Enter or Space.
void SLICE_EDITOR_XY(int32_t& x, int32_t& y, Slice* focussl, Slice* rootsl, bool& show_ants);

// The choice of one of allowed_types, starting on slice_type; YES (and the
// type stored in slice_type) when one was chosen.
bool SLICE_EDIT_DETAIL_BROWSE_SLICETYPE(int32_t& slice_type, const std::vector<int32_t>& allowed_types);

// The modal screens of the menus' floor that the rows open; tests stand in
// for them. Each member starts as the real screen: COLOR_BROWSER_256, the
// sprite browser of a sprite type and the box-border browser (both pure
// pickers without a "none" entry, answering the start when backed out of),
// and MULTILINE_STRING_EDITOR.
struct SliceDetailScreens {
    int32_t (*color_browser)(int32_t start_color);
    int32_t (*sprite_browser)(int32_t start_record, int32_t sprtype);
    int32_t (*box_border_browser)(int32_t start_record);
    std::string (*multiline_editor)(const std::string& text, const std::string& helpkey, bool prompt_to_save);
};
extern SliceDetailScreens slice_detail_screens;

// ---- Captions (sliceedit_detail_rows.cpp) ------------------------------------------------------
// Indexed by the slice enumerations' values; BORDERCAPTIONS from -2.

extern const std::string HORIZCAPTIONS[3];      // "Left", "Center", "Right"
extern const std::string VERTCAPTIONS[3];       // "Top", "Center", "Bottom"
extern const std::string BORDERCAPTIONS[2];     // "None", "Line"
extern const std::string TRANSCAPTIONS[4];      // "Solid", "Fuzzy", "Hollow", "Transparent"
extern const std::string AUTOSORTCAPTIONS[6];   // "None", "Custom", "by Y", ...
extern const std::string FILLMODECAPTIONS[3];   // "Full", "Horizontal", "Vertical"
extern const std::string COVERMODECAPTIONS[4];  // "NO", "Horizontal", "Vertical", "Full"
extern const std::string DIRECTIONCAPTIONS[4];  // "Up", "Right", "Down", "Left"
extern const char* const SMOOTHCAPTS[3];        // "None", "Smooth", "Smoother (scale_surface)"

// A value without a caption (from a file or a script) is shown as its number
// by each of these.
std::string ALIGN_CAPTION(int32_t align, bool vertical);
// Vertical for the directions up (0) and down (2).
std::string DIR_ALIGN_CAPTION(int32_t dirn, int32_t align);
// "No" for 1 (no clamp), else "to " + the edge's name.
std::string CLAMP_CAPTION(int32_t align, bool vertical);
// ifzero for 0, the number for a palette index, the UI colour's name for
// -1 .. -54 (colour -n - 1), else the number + "(!?)".
std::string SLICE_COLOR_CAPTION(int32_t n, const std::string& ifzero);
