// The menus every screen is made of. List menus: a cursor-and-scroll record
// (MENUSTATE) moved once per tick by USEMENU with keys, mouse and wheel,
// drawn by STANDARDMENU, with select-by-typing. Author-defined menus: MENUDEF
// and its items, read from and written to "menus.bin" and "menuitem.bin",
// placed by their anchors and drawn with captions, meters and scrollbars.
//
// Three shapes of menu, all indexed by integers: a string array with any
// bounds (FIRST = its lower bound), a typed vector of BASICMENUITEM or
// SIMPLEMENUITEM (foundation/vector.h; FIRST = 0; a SIMPLEMENUITEM vector
// goes wherever a BASICMENUITEM one does) and a MENUDEF. Callers run input
// first and drawing second each tick: the mouse acts on where the menu was
// last drawn, and a menu never drawn ignores it. Record fields that scripts
// and files see are YES/NO integers; C++ answers are bool. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "backends/input.h"
#include "foundation/array.h"
#include "foundation/common.h"
#include "foundation/hashtable.h"
#include "foundation/numbers.h"
#include "foundation/vector.h"
#include "gamedata/uiseams.h"

// ---- Records of list menus ----------------------------------------------------------------

struct MENUSTATE {
    int32_t ACTIVE = YES;  // has focus: the cursor row is coloured and flashes
    int32_t PT = 0;        // cursor item; FIRST - 1 (vectors: -1) is none
    int32_t HOVER = 0;     // item under the mouse, FIRST - 1 for none
    int32_t TOP = 0;       // first visible row
    int32_t FIRST = 0, LAST = 0;  // LAST < FIRST: empty
    int32_t SIZE = 0;             // visible rows minus one
    int32_t NEED_UPDATE = NO;     // the owner is asked to rebuild the items
    int32_t TOG = 0;              // flash phase, flipped by each draw
    int32_t AUTOSIZE = NO;        // SIZE follows the screen height
    int32_t AUTOSIZE_IGNORE_PIXELS = 0;
    int32_t AUTOSIZE_IGNORE_LINES = 0;
    int32_t HAS_BEEN_DRAWN = NO;  // set by every layout
    RECTTYPE RECT;                // the item rows as last laid out
    int32_t SPACING = 0;          // row height as last laid out
    int32_t SELECT_BY_MOUSE_RELEASE = NO;
    int32_t DRAG_START_TOP = 0;   // FIRST - 1 when no drag is under way

    bool EMPTY() const { return LAST < FIRST; }
    bool PT_VALID() const { return FIRST <= PT && PT <= LAST; }
    bool WOULD_HAVE_SCROLLBAR() const;
};

// Colours are colour codes (0..255 a palette index, -1 - n UI colour n;
// 0 in COL or DISABLED_COL means the menu's default).
struct BASICMENUITEM {
    std::string TEXT;  // may hold markup
    int32_t COL = 0;
    int32_t DISABLED_COL = 0;
    int32_t BGCOL = 0;  // a bar behind the row; 0 none
    int32_t UNSELECTABLE = NO;
    int32_t DISABLED = NO;
};
struct SIMPLEMENUITEM : BASICMENUITEM {
    int32_t DAT = 0;  // the owner's
};

struct MENUOPTIONS {
    int32_t EDGED = NO;      // outlined captions in font 1, rows a pixel taller
    int32_t HIGHLIGHT = NO;  // a bar behind the cursor row
    int32_t BGFUZZ = NO;     // a stippled bar behind the other rows
    int32_t NORMAL_COL = 0, DISABLED_COL = 0;  // 0: UI colour codes -2, -3
    int32_t CALC_SIZE = NO;  // width from the widest caption, height from all items
    int32_t WIDE = 9999;
    int32_t ITEMSPACING = 0;
    int32_t SHOWRIGHT = NO;       // over-long captions show their right end
    int32_t NEVERSHOWRIGHT = NO;  // ... never, not even on the cursor row
    int32_t SCROLLBAR = NO;       // inside the rectangle, 6 pixels reserved
    int32_t FULLSCREEN_SCROLLBAR = NO;
};

struct SELECTTYPESTATE {
    std::string QUERY;   // searched for
    std::string BUFFER;  // typed so far, lower case
    double LAST_INPUT_TIME = 0;  // seconds on allmodex_clock
    int32_t QUERY_AT = 0;        // 1-based match in the cursor caption; 0 none
    int32_t HIGHLIGHT_AT = 0;    // 1-based start of the highlighted span
    int32_t REMEMBER_PT = 0;     // the cursor the state is valid for
};

// A search over one menu: exactly one of MENU_ARRAY and MENU_VECTOR is set;
// both are borrowed.
struct MENUSEARCHER {
    // The 1-based position of query in itemtext, or 0.
    int32_t (*FINDFUNC)(MENUSEARCHER& searcher, const std::string& itemtext,
                        const std::string& query) = nullptr;
    const StrArray* MENU_ARRAY = nullptr;
    BASICMENUITEM* MENU_VECTOR = nullptr;
    std::string EXCLUDEWORD;

    explicit MENUSEARCHER(const StrArray& menu) : MENU_ARRAY(&menu) {}
    explicit MENUSEARCHER(BASICMENUITEM* menu) : MENU_VECTOR(menu) {}
    std::string TEXT(int32_t index) const;
    bool SELECTABLE(int32_t index) const;
};

// The vector type tables "BasicMenuItem", "SimpleMenuItem" and "MenuDefItem".
extern const typetable type_tbl_BasicMenuItem;
extern const typetable type_tbl_SimpleMenuItem;
extern const typetable type_tbl_MenuDefItem;
template <>
struct vector_type_table<BASICMENUITEM> {
    static const typetable* get() { return &type_tbl_BasicMenuItem; }
};
template <>
struct vector_type_table<SIMPLEMENUITEM> {
    static const typetable* get() { return &type_tbl_SimpleMenuItem; }
};

// Element n of a BASICMENUITEM or SIMPLEMENUITEM vector (the step is the
// vector's element size). n must lie inside it.
BASICMENUITEM& menu_item_at(BASICMENUITEM* menu, int32_t n);

// ---- Layout and initialisation --------------------------------------------------------------

// Lays the rows out: x and y are relative-position codes; page -1 is VPAGE;
// menu (optional) is measured for CALC_SIZE.
void CALC_MENUSTATE_SIZE(MENUSTATE& state, const MENUOPTIONS& menuopts, int32_t x, int32_t y,
                         int32_t page = -1, BASICMENUITEM* menu = nullptr);
// SIZE from the height of page DPAGE, less what autosizing leaves to others.
void RECALC_MENU_SIZE(MENUSTATE& state);
void INIT_MENU_STATE(MENUSTATE& state, const StrArray& menu,
                     const MENUOPTIONS& menuopts = MENUOPTIONS());
// Keeps PT on a selectable item and one row of context above and below it.
void INIT_MENU_STATE(MENUSTATE& state, BASICMENUITEM* menu,
                     const MENUOPTIONS& menuopts = MENUOPTIONS());
// where -1 appends; otherwise item where is overwritten.
void APPEND_SIMPLEMENU_ITEM(SIMPLEMENUITEM*& menu, const std::string& caption,
                            int32_t unselectable = NO, int32_t col = 0, int32_t dat = 0,
                            int32_t where = -1);
// A new vector of elements FIRST .. LAST of menu (freed by the caller); with
// shaded (indexed like menu), shaded items are disabled and unselectable.
void STANDARD_TO_BASIC_MENU(const StrArray& menu, const MENUSTATE& state,
                            BASICMENUITEM*& basicmenu, const IntArray* shaded = nullptr);

// ---- Input: each answers whether PT or TOP changed ---------------------------------------------
// deckey and inckey are scancodes or virtual controls (-2 up, -3 down).
bool USEMENU(MENUSTATE& state, int32_t deckey = -2, int32_t inckey = -3);
// On loose integers: a temporary, never-drawn state, so the mouse does nothing.
bool USEMENU(int32_t& pt, int32_t& top, int32_t first, int32_t last, int32_t size,
             int32_t deckey = -2, int32_t inckey = -3);
// selectable is indexed like the menu; nonzero: the cursor may rest there.
bool USEMENU(MENUSTATE& state, const IntArray& selectable, int32_t deckey = -2,
             int32_t inckey = -3);
bool USEMENU(MENUSTATE& state, BASICMENUITEM* menu, int32_t deckey = -2, int32_t inckey = -3);
// A cursorless list: the keys move TOP.
bool SCROLLMENU(MENUSTATE& state, int32_t deckey = -2, int32_t inckey = -3);
void CORRECT_MENU_STATE(MENUSTATE& state);
void CORRECT_MENU_STATE_TOP(MENUSTATE& state);

// ---- The mouse ----------------------------------------------------------------------------
// The item drawn at (x, y) in the last layout, or FIRST - 1.
int32_t FIND_MENU_ITEM_AT_POINT(const MENUSTATE& state, int32_t x, int32_t y);
// Whether the mouse is over an item (and mouse menus are on: "/mouse/mouse_menus"
// or FORCE_USE_MOUSE above 0).
bool MOUSE_UPDATE_HOVER(MENUSTATE& state);
void MOUSE_UPDATE_SELECTION(MENUSTATE& state);
// The wheel: 4 rows a notch of 120, not while the right button is held.
void MOUSE_SCROLL_MENU(MENUSTATE& state);
// Scrolls by dragging with button once it moved more than threshold pixels.
void MOUSE_DRAG_MENU(MENUSTATE& state, int32_t button = MOUSELEFT, int32_t threshold = 10,
                     double magnify = 1.0);

// ---- Drawing --------------------------------------------------------------------------------
// FIRST must be 0 (else reported, nothing drawn).
void STANDARDMENU(BASICMENUITEM* menu, MENUSTATE& state, int32_t x, int32_t y, int32_t page,
                  const MENUOPTIONS& menuopts = MENUOPTIONS());
void STANDARDMENU(const StrArray& menu, MENUSTATE& state, int32_t x, int32_t y, int32_t page,
                  const MENUOPTIONS& menuopts = MENUOPTIONS());
// shaded must cover the menu's bounds (else reported, nothing drawn).
void STANDARDMENU(const StrArray& menu, MENUSTATE& state, const IntArray& shaded, int32_t x,
                  int32_t y, int32_t page, const MENUOPTIONS& menuopts = MENUOPTIONS());
// The palette index of an item's caption; the defaults are colour codes, 0
// meaning -2 ("Menu item") and -3 ("Disabled menu item").
int32_t MENU_ITEM_COLOR(const MENUSTATE& state, int32_t itemno, bool disabled, bool unselectable,
                        int32_t c_normal, int32_t c_disabled, int32_t def_normal,
                        int32_t def_disabled);

// ---- Select by typing ---------------------------------------------------------------------------
// Takes this tick's typed text into the query; true when there is something
// new to search for. A pause of more than 0.7 s starts a new query.
bool SELECT_BY_TYPING(SELECTTYPESTATE& selectst, bool allow_numbers = true);
void SELECT_CLEAR(SELECTTYPESTATE& selectst);
void SELECT_ON_WORD_BOUNDARY(const StrArray& menu, SELECTTYPESTATE& selectst, MENUSTATE& state);
void SELECT_ON_WORD_BOUNDARY(BASICMENUITEM* menu, SELECTTYPESTATE& selectst, MENUSTATE& state);
void SELECT_ON_WORD_BOUNDARY_EXCLUDING(const StrArray& menu, SELECTTYPESTATE& selectst,
                                       MENUSTATE& state, const std::string& excludeword);
void SELECT_ON_WORD_BOUNDARY_EXCLUDING(BASICMENUITEM* menu, SELECTTYPESTATE& selectst,
                                       MENUSTATE& state, const std::string& excludeword);
void SELECT_INSTR(const StrArray& menu, SELECTTYPESTATE& selectst, MENUSTATE& state);
int32_t MENUSEARCHER_FIND_WORD_BOUNDARY(MENUSEARCHER& searcher, const std::string& itemtext,
                                        const std::string& query);
int32_t MENUSEARCHER_FIND_INSTR(MENUSEARCHER& searcher, const std::string& itemtext,
                                const std::string& query);
// Moves PT to the next caption (from the cursor, or after it for a
// one-character query) that FINDFUNC matches.
void SELECT_MENUITEM(MENUSEARCHER& searcher, SELECTTYPESTATE& selectst, MENUSTATE& state);
// menu_display becomes menu with the match in the cursor caption marked.
void HIGHLIGHT_MENU_TYPING_SELECTION(const StrArray& menu, StrArray& menu_display,
                                     SELECTTYPESTATE& selectst, MENUSTATE& state);
// menu_display is freed first and becomes a new vector the caller frees.
void HIGHLIGHT_MENU_TYPING_SELECTION(BASICMENUITEM* menu, BASICMENUITEM*& menu_display,
                                     SELECTTYPESTATE& selectst, MENUSTATE& state);
std::string HIGHLIGHT_MENU_TYPING_SELECTION_STRING(const std::string& z,
                                                   SELECTTYPESTATE& selectst);

// ---- Author-defined menus ---------------------------------------------------------------------

struct MENUDEFITEM {
    BASICMENUITEM BASE;  // TEXT: the caption as displayed (set before each draw)
    int32_t HANDLE = 0;
    std::string CAPTION;  // the author's; empty: generated from the type
    DLISTITEM TRUEORDER;  // links in the menu's ITEMLIST
    int32_t T = 0;  // 0 caption, 1 special, 2 menu, 3 text box, 4 script
    int32_t SUB_T = 0;
    int32_t TAG1 = 0, TAG2 = 0;      // conditions for being enabled
    int32_t SETTAG = 0, TOGTAG = 0;  // on activation
    int32_t EXTRA[3] = {0, 0, 0};    // the script's arguments
    int32_t HIDE_IF_DISABLED = NO;
    int32_t CLOSE_WHEN_ACTIVATED = NO;
    int32_t SKIP_CLOSE_SCRIPT = NO;
    void* DATAPTR = nullptr;  // the owner's, for menus built in memory

    bool VISIBLE() const { return !(BASE.DISABLED != NO && HIDE_IF_DISABLED != NO); }
};

// Owns its items; not copyable. Emptied by CLEARMENUDATA or the destructor.
struct MENUDEF {
    int32_t RECORD = -1;  // in menus.bin; -1 built in memory
    int32_t HANDLE = 0;
    std::string NAME;
    int32_t BOXSTYLE = 0;
    int32_t TEXTCOLOR = 0;
    int32_t DISABLED_TEXTCOLOR = 0;
    int32_t MAXROWS = 0;  // 0: as many as fit
    int32_t EDIT_MODE = NO;
    // Display order: the visible items in true order, then the others;
    // rebuilt by SORTMENUITEMS after every change.
    std::vector<MENUDEFITEM*> ITEMS;
    // True order; the list owns the items.
    DOUBLELIST ITEMLIST;
    int32_t TRANSLUCENT = NO;
    int32_t NO_SCROLLBAR = NO;
    int32_t ALLOW_GAMEPLAY = NO;
    int32_t SUSPEND_PLAYER = NO;
    int32_t NO_BOX = NO;
    int32_t NO_CLOSE = NO;
    int32_t NO_CONTROLS = NO;
    int32_t PREVENT_MAIN_MENU = NO;
    int32_t ADVANCE_TEXTBOX = NO;
    int32_t HIGHLIGHT_SELECTION = NO;
    int32_t REMEMBER_SELECTION = NO;
    RECTTYPE RECT;  // the frame, from POSITION_MENU
    XYPAIR OFFSET;
    // 0 left/top, 1 centre, 2 right/bottom.
    int32_t ANCHORHORIZ = 1, ANCHORVERT = 1;
    int32_t ALIGNHORIZ = 1, ALIGNVERT = 1;
    int32_t TEXTALIGN = 1;
    int32_t WITHTAGS = NO;
    int32_t MIN_CHARS = 0;  // 8 pixels each
    int32_t MAX_CHARS = 0;  // 0: no limit
    int32_t BORDERSIZE = 0;
    int32_t ITEMSPACING = 0;
    int32_t ON_CLOSE = 0;
    int32_t ESC_MENU = 0;
    int32_t AGE = 0;  // draws since loading

    MENUDEF();
    ~MENUDEF();
    MENUDEF(const MENUDEF&) = delete;
    MENUDEF& operator=(const MENUDEF&) = delete;
    int32_t NUMITEMS() const { return ITEMLIST.NUMITEMS; }
};

void CLEARMENUDATA(MENUDEF& menu);
// A borderless full-width list in the style of the engine's plain menus.
void INITLIKESTANDARDMENU(MENUDEF& menu);
void DELETEMENUITEMS(MENUDEF& menu);
void SORTMENUITEMS(MENUDEF& menu);
// Appends an item in true order; among ITEMS it goes after the last visible
// one. Its position in true order (NUMITEMS - 1).
int32_t APPEND_MENU_ITEM(MENUDEF& menu, const std::string& caption, int32_t t = 0,
                         int32_t sub_t = 0, void* dataptr = nullptr);
void REMOVE_MENU_ITEM(MENUDEF& menu, MENUDEFITEM* mi);
void REMOVE_MENU_ITEM(MENUDEF& menu, int32_t mislot);
// Exchanges ITEMS(mislot1) of menu1 and ITEMS(mislot2) of menu2 in true order.
void SWAP_MENU_ITEMS(MENUDEF& menu1, int32_t mislot1, MENUDEF& menu2, int32_t mislot2);
// The name of menus.bin record `record` of the open game, through a cache
// that empties itself when GAME_UNIQUE_ID changes.
std::string GETMENUNAME(int32_t record);
void INIT_MENU_STATE(MENUSTATE& state, MENUDEF& menu);
// Keeps the cursor on its item across a re-sort, or on the next usable one.
void SORT_MENU_AND_SELECT_SELECTABLE_ITEM(MENUDEF& menu, MENUSTATE& state);
bool USEMENU(MENUSTATE& state, MENUDEF& menu, int32_t deckey = -2, int32_t inckey = -3);

// The files of the open game's menus.
MENUSET game_menu_set();

// Reading. A record outside 0 .. gen word 80, a record size of 0 or a file
// that does not open leave the menu cleared (RECORD -1), logged.
void LOADMENUDATA(const MENUSET& menu_set, MENUDEF& dat, int32_t record,
                  bool ignore_items = false);
void LOADMENUITEMS(const MENUSET& menu_set, MENUDEF& menu, int32_t record);
// Item slots by position while loading; the slots own their items.
using MenuItemSlots = std::map<int32_t, MENUDEFITEM*>;
// Reads record `record` of the open item file fh (records of recbytes) into
// items at its position word, which the caller has checked. An item already
// there is replaced and freed.
void LOADMENUITEM(int32_t fh, int32_t recbytes, MenuItemSlots& items, int32_t record);

// Writing. Each writes only the words its table names.
void SAVEMENUDATA(const MENUSET& menu_set, const MENUDEF& dat, int32_t record);
void SAVEMENUITEMS(const MENUSET& menu_set, const MENUDEF& menu, int32_t record);
// menunum -1 frees the record. fh is open for writing; recbytes its record size.
void SAVEMENUITEM(int32_t fh, int32_t recbytes, const MENUDEFITEM& mi, int32_t record,
                  int32_t menunum, int32_t itemnum);

// Word 0 of bits to and from the flags (the "to" forms clear it first).
void MENUBITSTOARRAY(const MENUDEF& menu, std::span<int32_t> bits);
void MENUBITSFROMARRAY(MENUDEF& menu, std::span<const int32_t> bits);
void MENUITEMBITSTOARRAY(const MENUDEFITEM& mi, std::span<int32_t> bits);
void MENUITEMBITSFROMARRAY(MENUDEFITEM& mi, std::span<const int32_t> bits);

// Scripts' offsets: menu settings by file word + 1, item settings by file
// word. Another offset is reported at level 5; a read gives 0 and a write
// changes nothing.
int32_t READ_MENU_INT(const MENUDEF& menu, int32_t intoffset_plus1);
void WRITE_MENU_INT(MENUDEF& menu, int32_t intoffset_plus1, int32_t n);
int32_t READ_MENU_ITEM_INT(const MENUDEFITEM& mi, int32_t intoffset);
void WRITE_MENU_ITEM_INT(MENUDEFITEM& mi, int32_t intoffset, int32_t n);

// A modal loop over one menu on the drawing page, until the cancel control
// or until each_tick answers true (each_tick is not called on the tick the
// menu is cancelled).
using MenuTickFn = bool (*)(MENUDEF& menu, MENUSTATE& state, void* dataptr);
void RUN_MENUDEF(MENUDEF& menu, MenuTickFn each_tick, void* dataptr);

// ---- Placing and drawing author-defined menus -----------------------------------------------------

// Captions, places and draws the menu, leaving the row layout in state.
void DRAW_MENU(MENUDEF& menu, MENUSTATE& state, int32_t page);
// Sizes and places menu.RECT on the page (not clamped to it).
void POSITION_MENU(MENUDEF& menu, int32_t page);
// Where caption cap of visible row i starts.
void POSITION_MENU_ITEM(const MENUDEF& menu, const std::string& cap, int32_t i, XYPAIR& where);
// 0 for 0, size / 2 for 1, size for 2, 0 for any other anchor.
int32_t ANCHOR_POINT(int32_t anchor, int32_t size);
int32_t COUNT_MENU_ITEMS(const MENUDEF& menu);
std::string GET_MENU_ITEM_CAPTION(const MENUDEFITEM& mi, const MENUDEF& menu);
std::string GET_SPECIAL_MENU_CAPTION(int32_t subtype);
std::string GET_MENU_ITEM_EDITING_ANNOTATION(const MENUDEFITEM& mi);
bool MENU_ITEM_IS_ACTIVATABLE(const MENUDEFITEM& mi);
// In menu.RECT with menu.BOXSTYLE; align is an ALIGNTYPE across the rectangle.
void DRAW_SCROLLBAR(const MENUSTATE& state, const MENUDEF& menu, int32_t page,
                    int32_t align = ALIGNRIGHT);
void DRAW_SCROLLBAR(const MENUSTATE& state, const RECTTYPE& rect, int32_t boxstyle, int32_t page,
                    int32_t align = ALIGNRIGHT);
void DRAW_FULLSCREEN_SCROLLBAR(const MENUSTATE& state, int32_t boxstyle, int32_t page,
                               int32_t align = ALIGNRIGHT);

// ---- Seams to map mode ----------------------------------------------------------------------
// Null members take the default noted.
struct MenuHooks {
    // EMBEDTEXT: expands the text embed codes of a caption in place (limit 0:
    // none; saveslot -1: the current game). Null: captions stay as written.
    void (*embedtext)(std::string& text, int32_t limit, int32_t saveslot) = nullptr;
    // DPAGE, the second page of map mode. Null: VPAGE.
    int32_t (*dpage)() = nullptr;
};
extern MenuHooks menu_hooks;

// Puts the menus behind game data's seams (ui_hooks): the menu records and
// fields, LOADMENUDATA, SAVEMENUDATA, CLEARMENUDATA, APPEND_MENU_ITEM and
// INTGRABBER. The main program calls it once at start-up.
void install_menu_hooks();
