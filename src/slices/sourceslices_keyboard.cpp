// The built-in on-screen keyboard (kind 21): the entry line in the top
// quarter over three key pages (lower case, upper case, digits and symbols)
// in a Select, under a layer of four function keys. The pages come from
// caption tables and one key template; a key types exactly its caption.
#include <array>
#include <string>

#include "slices/gridslice.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/sourceslices.h"
#include "slices/sourceslices_internal.h"
#include "slices/textslice.h"

using namespace sourceslices;

namespace {

// ---- Cells ---------------------------------------------------------------------------------
// The page grid and the function grid have the same four rows; rows 2 to 4
// of a page and rows 3 and 4 of the function layer have the same insets and
// nine columns, so each function key sits over a page's blank cell.

enum class CellKind : uint8_t { key, space, filler, blank };

struct Cell {
    CellKind kind;
    char caption;
};

constexpr Cell key(char c) {
    return {CellKind::key, c};
}
constexpr Cell BLANK{CellKind::blank, 0};
constexpr Cell FILLER{CellKind::filler, 0};
constexpr Cell SPACE{CellKind::space, ' '};

struct Page {
    const char* row1;  // ten keys
    const char* row2;  // nine keys
    const char* row3;  // seven keys between two blanks
    std::array<Cell, 9> row4;
    // How far the space key reaches past both sides of its cell, over the fillers there.
    int32_t space_reach;
};

// In select order: shift shows page 1, symbols page 2.
const Page pages[] = {
    {"qwertyuiop", "asdfghjkl", "zxcvbnm",
     {BLANK, key('/'), FILLER, FILLER, SPACE, FILLER, FILLER, key('.'), BLANK}, 60},
    {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM",
     {BLANK, key('/'), FILLER, FILLER, SPACE, FILLER, FILLER, key('.'), BLANK}, 60},
    {"1234567890", "@#$%&-+()", "*\"':;!?",
     {BLANK, key(','), key('_'), FILLER, SPACE, FILLER, key('\\'), key('.'), BLANK}, 30},
};

constexpr int32_t CELL_PADDING = 2;
constexpr int32_t ROW_INSET = 16;
// A function key's cell reaches this far past its outer side.
constexpr int32_t FUNCTION_KEY_REACH = -14;

constexpr TreeRow FILLING{.fill = FillKind::yes};
constexpr TreeRow FILLER_CELL{.padding = {CELL_PADDING, CELL_PADDING, CELL_PADDING, CELL_PADDING},
                              .fill = FillKind::yes};
constexpr TreeRow ROW_HOLDER{.padding = {0, ROW_INSET, ROW_INSET, 0}, .fill = FillKind::yes};
constexpr TreeRow KEY_RECT{.type = slRectangle, .lookup = SL_VIRTUAL_KEYBOARD_BUTTON, .fill = FillKind::yes,
                           .type_props = [](Slice* sl) {
                               ChangeRectangleSlice(sl, KEEP_STYLE, KEEP_COL, COL_MENU_ITEM, BORDERNONE);
                           }};
constexpr TreeRow CAPTION{.type = slText, .lookup = SL_VIRTUAL_KEYBOARD_BUTTONTEXT, .size = {8, 10},
                          .align_h = ALIGNCENTER, .align_v = ALIGNMIDDLE, .anchor_h = ALIGNCENTER,
                          .anchor_v = ALIGNMIDDLE};

template <int32_t ROWS, int32_t COLS>
constexpr TreeRow grid_row() {
    return {.type = slGrid, .fill = FillKind::yes,
            .type_props = [](Slice* sl) { ChangeGridSlice(sl, ROWS, COLS); }};
}

void key_cell(Slice* grid, const Cell& cell, int32_t space_reach) {
    TreeRow cell_row = FILLER_CELL;
    if (cell.kind == CellKind::space) cell_row.padding.left = cell_row.padding.right = -space_reach;
    Slice* holder = append_row(grid, cell_row);
    Slice* caption = append_row(append_row(holder, KEY_RECT), CAPTION);
    ChangeTextSlice(caption, std::string(1, cell.caption), COL_TEXT, YES, NO);
}

void append_cell(Slice* grid, const Cell& cell, int32_t space_reach) {
    switch (cell.kind) {
        case CellKind::key:
        case CellKind::space: key_cell(grid, cell, space_reach); break;
        case CellKind::filler: append_row(grid, FILLER_CELL); break;
        case CellKind::blank: append_row(grid, FILLING); break;
    }
}

// A row of nine cells inside the side insets.
Slice* inset_row(Slice* page_grid) {
    return append_row(append_row(page_grid, ROW_HOLDER), grid_row<1, 9>());
}

void append_page(Slice* select, const Page& page) {
    Slice* page_grid = append_row(append_row(select, FILLING), grid_row<4, 1>());
    Slice* row1 = append_row(page_grid, grid_row<1, 10>());
    for (const char* c = page.row1; *c; c++) key_cell(row1, key(*c), 0);
    Slice* row2 = inset_row(page_grid);
    for (const char* c = page.row2; *c; c++) key_cell(row2, key(*c), 0);
    Slice* row3 = inset_row(page_grid);
    append_cell(row3, BLANK, 0);
    for (const char* c = page.row3; *c; c++) key_cell(row3, key(*c), 0);
    append_cell(row3, BLANK, 0);
    Slice* row4 = inset_row(page_grid);
    for (const Cell& cell : page.row4) append_cell(row4, cell, page.space_reach);
}

// ---- Function keys ---------------------------------------------------------------------------

enum class Side : uint8_t { left, right };

struct FunctionKey {
    int32_t lookup;
    int32_t border_col;  // stored, never drawn: the key has no border
    const char* label;
};

constexpr FunctionKey SHIFT{SL_VIRTUAL_KEYBOARD_SHIFT, COL_SELECTED_DISABLED, "SHIFT"};
constexpr FunctionKey DEL{SL_VIRTUAL_KEYBOARD_DEL, COL_SELECTED_DISABLED, "DEL"};
constexpr FunctionKey SYMBOLS{SL_VIRTUAL_KEYBOARD_SYMBOLS, COL_SELECTED_DISABLED, "123"};
constexpr FunctionKey ENTER{SL_VIRTUAL_KEYBOARD_ENTER, COL_HIGHLIGHT_B, "ENTER"};

// Over the page's blank cell 1 or 9, reaching into the inset on its outer side.
void function_key(Slice* grid, const FunctionKey& fk, Side outer) {
    TreeRow cell_row = FILLER_CELL;
    (outer == Side::left ? cell_row.padding.left : cell_row.padding.right) = FUNCTION_KEY_REACH;
    Slice* rect = append_row(append_row(grid, cell_row),
                             {.type = slRectangle, .lookup = fk.lookup, .fill = FillKind::yes});
    ChangeRectangleSlice(rect, KEEP_STYLE, KEEP_COL, fk.border_col, BORDERNONE);
    Slice* label = append_row(rect, {.type = slText, .size = {0, 10}, .align_h = ALIGNCENTER,
                                     .align_v = ALIGNMIDDLE, .anchor_h = ALIGNCENTER,
                                     .anchor_v = ALIGNMIDDLE});
    ChangeTextSlice(label, fk.label, KEEP_COL, YES, NO);
}

// Cells 2 to 8 of a function row: four fillers, a blank, two fillers.
void function_row(Slice* function_grid, const FunctionKey& left, const FunctionKey& right) {
    Slice* row = inset_row(function_grid);
    function_key(row, left, Side::left);
    for (const Cell& cell : {FILLER, FILLER, FILLER, FILLER, BLANK, FILLER, FILLER}) append_cell(row, cell, 0);
    function_key(row, right, Side::right);
}

// ---- The entry area ---------------------------------------------------------------------------

constexpr TreeRow SPLIT_PANEL{.type = slPanel, .fill = FillKind::yes, .type_props = [](Slice* sl) {
                                  // The entry frame gets a quarter of the height.
                                  ChangePanelSlice(sl, YES, -1, -1, 0.25);
                              }};
constexpr TreeRow ENTRY_FRAME{.type = slRectangle, .padding = {4, 4, 4, 4}, .fill = FillKind::yes,
                              .type_props = [](Slice* sl) {
                                  ChangeRectangleSlice(sl, KEEP_STYLE, KEEP_COL, COL_MENU_ITEM, BORDERNONE,
                                                       TRANSFUZZY);
                              }};
constexpr TreeRow ENTRY_BOX{.type = slRectangle, .fill = FillKind::yes, .type_props = [](Slice* sl) {
                                ChangeRectangleSlice(sl, KEEP_STYLE, KEEP_COL, COL_BACKGROUND, BORDERNONE,
                                                     TRANSOPAQUE);
                            }};
constexpr TreeRow PROMPT{.type = slText, .pos = {0, 4}, .size = {72, 10}, .align_h = ALIGNCENTER,
                         .anchor_h = ALIGNCENTER, .type_props = [](Slice* sl) {
                             ChangeTextSlice(sl, "${PROMPT}", COL_MENU_ITEM, YES, NO);
                         }};
constexpr TreeRow ENTRY_TEXT{.type = slText, .lookup = SL_VIRTUAL_KEYBOARD_ENTRYTEXT, .pos = {0, 5},
                             .size = {128, 10}, .align_h = ALIGNCENTER, .align_v = ALIGNMIDDLE,
                             .anchor_h = ALIGNCENTER, .anchor_v = ALIGNMIDDLE, .type_props = [](Slice* sl) {
                                 // The background argument takes only 0 or more, so the
                                 // "Highlight A" code keeps the built entry text without one.
                                 ChangeTextSlice(sl, "This is the text", KEEP_COL, -2, NO, COL_HIGHLIGHT_A);
                             }};
constexpr TreeRow PAGE_SELECT{.type = slSelect, .lookup = SL_VIRTUAL_KEYBOARD_SELECT, .fill = FillKind::yes,
                              .type_props = [](Slice* sl) { ChangeSelectSlice(sl); }};

}  // namespace

void DEFAULT_VIRTUAL_KEYBOARD_SCREEN(Slice* SL1) {
    become_collection_root(SL1);
    Slice* split = append_row(SL1, SPLIT_PANEL);
    Slice* entry_box = append_row(append_row(split, ENTRY_FRAME), ENTRY_BOX);
    append_row(entry_box, PROMPT);
    append_row(entry_box, ENTRY_TEXT);

    Slice* keyboard_area = append_row(split, FILLING);
    Slice* select = append_row(keyboard_area, PAGE_SELECT);
    for (const Page& page : pages) append_page(select, page);

    // Drawn after the pages, so over them.
    Slice* function_grid = append_row(append_row(keyboard_area, FILLING), grid_row<4, 1>());
    append_cell(function_grid, BLANK, 0);
    append_cell(function_grid, BLANK, 0);
    function_row(function_grid, SHIFT, DEL);
    function_row(function_grid, SYMBOLS, ENTER);
}
