// The settings editors (common_menus.h).
#include "tools/common_menus.h"

#include <algorithm>
#include <cstdio>

#include "foundation/util.h"
#include "game/game.h"
#include "game/yetmore2.h"
#include "gamedata/boxes.h"
#include "gamedata/fades.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/textformat.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "tools/debugtools_internal.h"
#include "ui/menus.h"
#include "ui/widgets.h"

using namespace debugtools;

// Each editor here is a modal loop that reads keys, changes its data and then draws a whole frame
// on a hidden page, which PagePair swaps into view. PATCHARRAY and the EDITBITSET list write
// straight into the array they are given. The global bit editors hand EDITBITSET a gathered copy
// of the preference words, so GEN changes only when that editor returns. The mouse menu keeps no
// copy: it toggles settings by path and rebuilds its captions from them. HEXK is indexed by bit
// number, so its order must match the bit row that PATCHARRAY draws.
const std::array<int32_t, 16> HEXK = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10, 30, 48, 46, 32, 18, 33};

namespace {

constexpr double EDITOR_TICK_MS = 55;

// Two pages of the screen's size for a modal loop's own frames.
struct PagePair {
    // Both pages belong to this object and are freed when the editor's function returns, whichever
    // way its loop ended.
    int32_t vis = ALLOCATEPAGE();
    int32_t dpage = ALLOCATEPAGE();
    ~PagePair() {
        FREEPAGE(vis);
        FREEPAGE(dpage);
    }
    // The page just drawn becomes visible and the one shown before becomes the next target. That
    // target still holds an older frame, so every loop clears it before drawing.
    void show() {
        std::swap(vis, dpage);
        SETVISPAGE(vis);
    }
};

int32_t page_w(int32_t page) { return VPAGES[page]->w; }
int32_t page_h(int32_t page) { return VPAGES[page]->h; }

}  // namespace

// ---- The array editor ------------------------------------------------------------------------

void PATCHARRAY(std::span<int32_t> ARRAY, const std::string& N) {
    // With no elements, upper would be -1 and the reads of ARRAY[CSR] below would be out of
    // bounds.
    if (ARRAY.empty()) return;
    const int32_t upper = static_cast<int32_t>(ARRAY.size()) - 1;
    // PT is the selected line (0 index, 1 value, 2 bits) and CSR the element being edited. TOG
    // alternates between 0 and 1 each frame, so UI_SELECTED + TOG makes the selected line flash
    // between two colours.
    int32_t PT = 0, CSR = 0, TOG = 0;
    // Paired with RESTORE_PREVIOUS_PALETTE after the loop. Cancel leaves by break rather than
    // return so that the restore is reached.
    ENSURE_NORMAL_PALETTE();
    SETKEYS();
    PagePair pages;
    for (;;) {
        SETWAIT(SPEEDCONTROL);
        SETKEYS();
        TOG ^= 1;
        if (pressed(ctlCancel)) break;
        if (pressed(ctlUp)) PT = std::max(0, PT - 1);
        if (pressed(ctlDown)) PT = std::min(2, PT + 1);
        if (PT == 0) {
            // The limits keep CSR within 0 to upper, which the unchecked ARRAY[CSR] accesses rely
            // on.
            INTGRABBER(CSR, 0, upper);
        } else if (PT == 1) {
            // The elements are 32 bits wide, but typing a value here is limited to the signed
            // 16-bit range.
            INTGRABBER(ARRAY[CSR], -32768, 32767);
        } else {
            // The bit keys work only while the bit line is selected, because the digit keys would
            // otherwise also flip bits while a number is being typed.
            for (int32_t i = 0; i < 16; i++)
                if (pressed(HEXK[i])) SETBIT(ARRAY, CSR, i, READBIT(ARRAY, CSR, i) ? 0 : 1);
        }
        // The strings are built after the input step, so the frame shows the values as just
        // edited.
        std::string NUM[3];
        NUM[0] = N + "(" + std::to_string(CSR) + ")";
        NUM[1] = "value = " + std::to_string(ARRAY[CSR]);
        // Bit 0 is the leftmost character, the reverse of usual binary notation: an element with
        // only bits 0 and 2 set shows as 1010000000000000.
        for (int32_t i = 0; i < 16; i++) NUM[2] += READBIT(ARRAY, CSR, i) ? '1' : '0';

        const int32_t dp = pages.dpage, cx = page_w(dp) / 2, cy = page_h(dp) / 2;
        CLEARPAGE(dp, UILOOK[UI_BACKGROUND]);
        auto centred = [&](const std::string& s) { return cx - TEXTWIDTH(s, 1, false) / 2; };
        EDGEPRINT("DEBUG MODE", centred("DEBUG MODE"), cy - 50, UILOOK[UI_TEXT], dp);
        CENTERBOX(cx, cy, 140, 60, 1, dp);
        for (int32_t i = 0; i < 3; i++) {
            int32_t col = i == PT ? UILOOK[UI_SELECTED + TOG] : UILOOK[UI_MENU_ITEM];
            EDGEPRINT(NUM[i], centred(NUM[i]), cy - 20 + 10 * i, col, dp);
        }
        // The ruler has 16 characters, like the bit line, and is centred the same way one line
        // below it, so each digit names the bit above it.
        EDGEPRINT("0123456789ABCDEF", centred("0123456789ABCDEF"), cy + 10, UILOOK[UI_SELECTED_DISABLED], dp);
        pages.show();
        DOWAIT();
    }
    RESTORE_PREVIOUS_PALETTE();
}

// ---- The preference bits ---------------------------------------------------------------------

namespace {
// Preference bit b is bit b mod 16 of the word at index b div 16 in this list. Bit 31 is thus bit
// 15 of GEN[177], and bit 48 is bit 0 of GEN[222]. Reordering the list would change the meaning of
// every bit number in the caption tables.
constexpr int32_t PREF_WORDS[7] = {101, 177, 178, 222, 223, 224, 225};
constexpr int32_t BIT_MOUSE_ESC = 17;

// The "!" must be the first character, so any "#" marks have to be stripped before this test. An
// empty caption counts as not inverted.
bool inverted(const std::string& caption) { return !caption.empty() && caption[0] == '!'; }
}  // namespace

void GATHER_GEN_BITS(GenBits& BITTEMP) {
    for (int32_t i = 0; i < 7; i++) BITTEMP[i] = GEN[PREF_WORDS[i]];
}

// Whole words are replaced, so a change made to these GEN words between the gather and this call
// is overwritten.
void SCATTER_GEN_BITS(const GenBits& BITTEMP) {
    for (int32_t i = 0; i < 7; i++) GEN[PREF_WORDS[i]] = BITTEMP[i];
}

// Rows are grouped by subject, not by bit number; the number in each pair alone decides which bit
// is edited. Rows with -1 cannot be selected.
std::vector<INTSTRPAIR> general_bit_captions() {
    return {
        {-1, ""},
        {-1, " Hero Experience, Levels and Stats"},
        {2, "!Restore HP on levelup"},
        {3, "!Restore MP on levelup"},
        {4, "!Inns revive dead heroes"},
        {31, "Don't reset max stats after OOB attack"},
        {30, "!Divide experience between heroes"},
        {19, "Dead heroes gain share of experience"},
        {43, "Cap minimum stats at zero"},
        {46, "!Negative-damage harmtiles can cure above max HP"},
        {-1, ""},
        {-1, " Hero Party"},
        {1, "Enable caterpillar party"},
        {41, "Keep caterpillar length the same when speed changes"},
        {42, "Heroes use Walk in Place animation while idle"},
        {5, "Hero swapping always available"},
        {20, "Locked heroes can't be re-ordered"},
        {-1, ""},
        {-1, " Starting or Loading Games"},
        {11, "Skip title screen"},
        {12, "Skip load screen"},
        {40, "!Stop music before starting/loading game"},
        {44, "Hide empty save slots at the bottom of the save/load menus"},
        {-1, ""},
        {-1, " Misc"},
        {8, "!Enable debugging keys"},
        {10, "Permit double-triggering of scripts"},
        {18, "!Save gameover/loadgame script IDs"},
        {15, "Default passability disabled by default"},
        {47, "!Map joystick controls to keyboard keys for scripts"},
    };
}

// The position in the vector is the bit number. Entries left empty are dropped by EDITBITSET when
// SHOW_ALL is false, so the gaps between the named bits do not appear in the list.
std::vector<std::string> backcompat_bit_captions() {
    std::vector<std::string> names(PREFBIT_COUNT);
    names[9] = "Simulate old levelup bonus-accretion bug";
    names[16] = "Simulate pushable NPC obstruction bug";
    names[24] = "!Disable better scancodes for scripts";
    names[25] = "Simulate old fail vs element resist bit";
    names[27] = "!Don't recreate map slices when changing maps";
    names[28] = "!Harm tiles ignore non-caterpillar heroes";
    names[32] = "!Limit maximum tags to 999";
    names[33] = "Simulate Bug #430 script wait skips";
    names[34] = "!showtextbox is delayed";
    names[36] = "Old attack positioning at bottom-left of target";
    names[37] = "Wrap map layers over edge of Crop maps";
    names[39] = "Draw Backdrop slice above Script Layer";
    return names;
}

// The caption of the escape bit depends on the mouse setting at the time of the call, so a list
// built earlier keeps the old wording.
std::vector<INTSTRPAIR> battle_bit_captions() {
    return {
        {0, "Pause on Spells & Items menus"},
        {6, "!Show ready-meter"},
        {7, "!Show health meter"},
        {13, "Pause on all battle menus & targeting"},
        {14, "Disable hero cursor"},
        {BIT_MOUSE_ESC, GET_GEN_BOOL("/mouse/mouse_battles") ? "!Hold ESC key or right-click to run from battle"
                                                             : "!Hold ESC key to run from battle"},
        {21, "Attack captions pause ready meters"},
        {22, "!Randomize initial ready meters"},
        {23, "Battle menus wait for attack animations"},
        {26, "0 damage when immune to attack elements"},
        {29, "Attacks will ignore extra hits stat"},
        {35, "Pause when targeting attacks"},
        {38, "Never show script timers during battles"},
        {48, "!Press ESC to cancel/change a hero's attack"},
        {49, "Show MP meter"},
    };
}

void EDIT_GENERAL_BITSETS() { EDIT_GLOBAL_BITSETS(general_bit_captions(), "general_game_bitsets"); }

void EDIT_BACKCOMPAT_BITSETS() {
    EDIT_GLOBAL_BITSETS(backcompat_bit_captions(), "share_general_game_backcompat_bitsets");
}

namespace {
// A template, so that one body serves both kinds of table; the type of the table selects the
// EDITBITSET overload.
template <class Table>
void edit_global(const Table& table, const std::string& helpfile) {
    GenBits BITTEMP;
    GATHER_GEN_BITS(BITTEMP);
    // -1 is the leave row, so the editor opens there each time; the row it was left on is not
    // remembered between calls.
    int32_t pt = -1;
    EDITBITSET(BITTEMP, 0, table, helpfile, pt, false, "", "Previous Menu", false, false);
    SCATTER_GEN_BITS(BITTEMP);
}
}  // namespace

void EDIT_GLOBAL_BITSETS(const std::vector<INTSTRPAIR>& BITS, const std::string& HELPFILE) {
    edit_global(BITS, HELPFILE);
}

void EDIT_GLOBAL_BITSETS(const std::vector<std::string>& BITNAME, const std::string& HELPFILE) {
    edit_global(BITNAME, HELPFILE);
}

// Turns the names into number and caption pairs and passes them to the other overload. Each pair
// keeps its original index, so leaving out empty names does not shift the bits. SHOW_ALL is passed
// on as SHOW_HIDDEN, and therefore also reveals captions that begin with "##".
int32_t EDITBITSET(std::span<int32_t> ARRAY, int32_t WOF, const std::vector<std::string>& NAMES,
                   const std::string& HELPKEY, int32_t& REMEM_PT, bool IMMEDIATE_QUIT, const std::string& TITLE,
                   const std::string& PREVMENU, bool SHOW_INDEX, bool SHOW_ALL) {
    std::vector<INTSTRPAIR> bits;
    for (size_t i = 0; i < NAMES.size(); i++)
        if (SHOW_ALL || !NAMES[i].empty()) bits.push_back({static_cast<int32_t>(i), NAMES[i]});
    return EDITBITSET(ARRAY, WOF, bits, HELPKEY, REMEM_PT, IMMEDIATE_QUIT, TITLE, PREVMENU, SHOW_INDEX, SHOW_ALL);
}

// Prepares the visible rows once, then loops over input, bit changes and drawing. Row numbers are
// positions in the filtered list, not bit numbers, and REMEM_PT uses the same numbering.
int32_t EDITBITSET(std::span<int32_t> ARRAY, int32_t WOF, const std::vector<INTSTRPAIR>& BITS,
                   const std::string& HELPKEY, int32_t& REMEM_PT, bool IMMEDIATE_QUIT, const std::string& TITLE,
                   const std::string& PREVMENU, bool SHOW_INDEX, bool SHOW_HIDDEN) {
    // The listed rows: captions without their "#" marks, "##" ones hidden.
    struct Row {
        int32_t bit;
        std::string caption;
    };
    std::vector<Row> rows;
    for (const INTSTRPAIR& p : BITS) {
        if (!SHOW_HIDDEN && p.S.rfind("##", 0) == 0) continue;
        // All leading "#" marks go, so a "!" behind them becomes the first character and is still
        // recognised. A caption made only of "#" becomes empty.
        size_t hashes = p.S.find_first_not_of('#');
        std::string cap = hashes == std::string::npos ? "" : p.S.substr(hashes);
        // The number is inserted after a leading "!", because the row would otherwise lose its
        // inverted meaning: bit 4 with "!Inns revive dead heroes" becomes "! 4 Inns revive dead
        // heroes".
        if (SHOW_INDEX && p.I >= 0) {
            char num[16];
            std::snprintf(num, sizeof num, "%2d ", p.I);
            cap = cap.rfind('!', 0) == 0 ? "!" + std::string(num) + cap.substr(1) : num + cap;
        }
        rows.push_back({p.I, cap});
    }
    // With no rows this is -1, which leaves the leave row as the only one.
    const int32_t last = static_cast<int32_t>(rows.size()) - 1;
    // A bit past the end of ARRAY reads as 0 and is never written.
    const int32_t nbits = (static_cast<int32_t>(ARRAY.size()) - WOF) * 16;
    // Converts a row to a bit counted from the start of ARRAY: with WOF 2, bit 5 is 2 * 16 + 5 =
    // 37.
    auto bit_at = [&](int32_t row) { return rows[row].bit + WOF * 16; };
    // Guards every bit access. With 7 words and WOF 0, bits 0 to 111 pass, while spacers (-1) and
    // bit 112 do not.
    auto readable = [&](int32_t row) { return rows[row].bit >= 0 && rows[row].bit < nbits; };
    // Gives the state of the option rather than of the stored bit. An unreadable bit counts as 0,
    // so an inverted row past the end of the array shows as on.
    auto on = [&](int32_t row) {
        int32_t b = readable(row) ? READBIT(ARRAY, 0, bit_at(row)) : 0;
        return inverted(rows[row].caption) ? b == 0 : b != 0;
    };

    // The lower bound is -1 so that the leave row can be indexed directly by its menu position.
    IntArray selectable(-1, last);
    selectable[-1] = 1;
    // A row whose bit lies past the end of the array can still be selected; the readable test in
    // the loop is what keeps it from being changed.
    for (int32_t i = 0; i <= last; i++) selectable[i] = rows[i].bit >= 0 ? 1 : 0;

    MENUSTATE st;
    st.PT = REMEM_PT;
    st.FIRST = -1;
    st.TOP = -1;
    st.LAST = last;
    st.AUTOSIZE = YES;
    MENUOPTIONS opts;
    const int32_t list_y = TITLE.empty() ? 0 : 14;
    CALC_MENUSTATE_SIZE(st, opts, 0, list_y);
    CORRECT_MENU_STATE(st);

    // Every way out of the loop is a break, so the matching pop and the update of REMEM_PT below
    // it always follow.
    PUSH_AND_RESET_GFXIO_STATE();
    PagePair pages;
    int32_t result = 0;
    for (;;) {
        SETWAIT(EDITOR_TICK_MS);
        SETKEYS();
        st.TOG ^= 1;
        if (pressed(ctlCancel)) {
            result = 0;
            break;
        }
        if (pressed(scF1)) SHOW_HELP(HELPKEY);
        USEMENU(st, selectable);
        bool changed = false;
        // The range test comes first because rows[st.PT] does not exist when the cursor is on the
        // leave row at -1.
        if (st.PT >= 0 && st.PT <= last && readable(st.PT)) {
            // flip is the stored value that means "off": 0 for a plain row and 1 for an inverted
            // one. Left therefore turns the option off and right turns it on in both cases; on an
            // inverted row right stores 0.
            const int32_t flip = inverted(rows[st.PT].caption) ? 1 : 0;
            const int32_t b = bit_at(st.PT);
            const int32_t before = READBIT(ARRAY, 0, b);
            if (pressed(ctlLeft) || pressed(scComma)) SETBIT(ARRAY, 0, b, flip);
            if (pressed(ctlRight) || pressed(scPeriod)) SETBIT(ARRAY, 0, b, 1 - flip);
            if (ENTER_SPACE_CLICK(st)) SETBIT(ARRAY, 0, b, READBIT(ARRAY, 0, b) ? 0 : 1);
            // Compares the stored values, so pressing left on an option that is already off is no
            // change and does not trigger IMMEDIATE_QUIT.
            changed = READBIT(ARRAY, 0, b) != before;
        } else if (st.PT == -1 && ENTER_SPACE_CLICK(st)) {
            result = 1;
            break;
        }
        if (changed && IMMEDIATE_QUIT) {
            result = 2;
            break;
        }

        const int32_t dp = pages.dpage;
        CLEARPAGE(dp, UILOOK[UI_BACKGROUND]);
        // The size is worked out again each frame, this time against the page about to be drawn.
        CALC_MENUSTATE_SIZE(st, opts, 0, list_y, dp);
        DRAW_FULLSCREEN_SCROLLBAR(st, 0, dp);
        if (!TITLE.empty())
            EDGEPRINT(TITLE, page_w(dp) / 2 - TEXTWIDTH(TITLE, 1, false) / 2, 2, UILOOK[UI_MENU_ITEM], dp);
        const int32_t spacing = st.SPACING > 0 ? st.SPACING : LINEHEIGHT(0);
        // The range includes TOP + SIZE, so up to SIZE + 1 rows are drawn. TOP may be -1, in which
        // case the leave row sits at list_y and row 0 one line below it.
        for (int32_t i = st.TOP; i <= std::min(st.TOP + st.SIZE, last); i++) {
            const int32_t y = list_y + (i - st.TOP) * spacing;
            std::string text;
            int32_t col;
            if (i == -1) {
                text = PREVMENU;
                col = MENU_ITEM_COLOR(st, i, false, false, 0, 0, -1 - UI_MENU_ITEM, -1 - UI_DISABLED);
            } else if (rows[i].bit < 0) {
                text = rows[i].caption;
                col = MENU_ITEM_COLOR(st, i, false, true, -1 - UI_TEXT, -1 - UI_TEXT, -1 - UI_TEXT, -1 - UI_TEXT);
            } else {
                // The "!" is a marker for this code, so it is cut from the drawn text only; rows
                // keeps it because on() tests it every frame.
                text = inverted(rows[i].caption) ? rows[i].caption.substr(1) : rows[i].caption;
                const bool is_on = on(i);
                col = MENU_ITEM_COLOR(st, i, !is_on, false, 0, 0, -1 - UI_MENU_ITEM, -1 - UI_DISABLED);
                Frame* fr = VPAGES[dp];
                // The dot and the text colour both follow is_on, so an inverted row with a stored
                // 0 is drawn as enabled.
                ELLIPSE(fr, 4, y + 3, 3, UILOOK[UI_DISABLED], is_on ? UILOOK[UI_SELECTED] : -1);
            }
            int32_t x = 8;
            // Only the selected row is moved left when it is too wide, to bring its end into view:
            // text 340 wide on a page 320 wide starts at -20.
            if (i == st.PT) {
                const int32_t w = TEXTWIDTH(text, 0, false);
                if (x + w > page_w(dp)) x = page_w(dp) - w;
            }
            TEXTCOLOR(col, 0);
            PRINTSTR(text, x, y, dp, false, 0);
        }
        pages.show();
        DOWAIT();
    }
    REMEM_PT = st.PT;
    POP_GFXIO_STATE();
    return result;
}

// ---- The mouse options -----------------------------------------------------------------------

namespace {

struct MouseRow {
    // Stored as the menu item's T, which is how a selected item finds its way back to this row.
    // The menu position cannot serve, since rows may be left out.
    int32_t code;
    const char* caption;
    const char* path;  // null: the leave row
    // Marks settings that are listed only while moving the hero by mouse is enabled.
    bool under_move_hero;
};

// These must equal the codes of the matching rows in MOUSE_ROWS.
constexpr int32_t ROW_LEAVE = 0, ROW_MAX_PATH = 6;

const MouseRow MOUSE_ROWS[] = {
    {0, "Previous menu...", nullptr, false},
    {1, "Click on map to move the hero: ", "/mouse/move_hero", false},
    {2, " Display destination: ", "/mouse/move_hero/display_dest", true},
    {3, " Cancel move on battles: ", "/mouse/move_hero/cancel_on_battle", true},
    {4, " Cancel move on textboxes: ", "/mouse/move_hero/cancel_on_textbox", true},
    {5, " Cancel move on menus: ", "/mouse/move_hero/cancel_on_menu", true},
    {6, " Max tiles to walk: ", "/mouse/move_hero/max_path_length", true},
    {9, "Show cursor even in full-screen: ", "/mouse/show_cursor", false},
    {10, "Open main menu on right-click: ", "/mouse/menu_right_click", false},
    {20, "Click to advance text boxes: ", "/mouse/click_textboxes", false},
    {11, "Mouse support on menus: ", "/mouse/mouse_menus", false},
    {12, "Mouse support in battles: ", "/mouse/mouse_battles", false},
};

const MouseRow* mouse_row(int32_t code) {
    for (const MouseRow& r : MOUSE_ROWS)
        if (r.code == code) return &r;
    return nullptr;
}

// Rebuilds the whole menu from the current settings. The values are part of the caption text, so
// any change to a setting needs another build before it shows.
void build_mouse_menu(MENUDEF& menu) {
    INITLIKESTANDARDMENU(menu);
    DELETEMENUITEMS(menu);
    const bool move_hero = GET_GEN_BOOL("/mouse/move_hero");
    for (const MouseRow& r : MOUSE_ROWS) {
        if (r.under_move_hero && !move_hero) continue;
        std::string caption = r.caption;
        // This setting is a number; the other rows with a path are read as yes or no.
        if (r.code == ROW_MAX_PATH)
            caption += ZERO_DEFAULT(GET_GEN_INT(r.path), "0 (no limit)");
        else if (r.path)
            caption += YESORNO(GET_GEN_BOOL(r.path) ? YES : NO);
        APPEND_MENU_ITEM(menu, caption, r.code);
    }
}

}  // namespace

void EDIT_MOUSE_OPTIONS() {
    MENUDEF MENU;
    MENUSTATE ST;
    ST.ACTIVE = YES;
    // Makes the first pass build the menu before USEMENU or the item lookup touches it.
    ST.NEED_UPDATE = YES;
    PUSH_AND_RESET_GFXIO_STATE();
    SETKEYS(true);
    PagePair pages;
    for (;;) {
        SETWAIT(EDITOR_TICK_MS);
        SETKEYS(true);
        if (pressed(scF1)) SHOW_HELP("edit_mouse_options");
        if (pressed(ctlCancel)) break;
        // A change made further down sets the flag again, and the rebuild then happens at the top
        // of the next pass. Toggling the first setting also adds or removes the five rows that
        // depend on it, so the menu state is set up anew with the items.
        if (ST.NEED_UPDATE != NO) {
            ST.NEED_UPDATE = NO;
            build_mouse_menu(MENU);
            INIT_MENU_STATE(ST, MENU);
        }
        USEMENU(ST, MENU, ctlUp, ctlDown);
        // Without a valid item T falls back to 0, the same value as ROW_LEAVE, so confirming then
        // closes the editor.
        int32_t T = ST.PT_VALID() && ST.PT < static_cast<int32_t>(MENU.ITEMS.size()) ? MENU.ITEMS[ST.PT]->T : 0;
        bool DO_TOGGLE = false;
        if (ENTER_SPACE_CLICK(ST)) {
            if (T == ROW_LEAVE) break;
            if (T != ROW_MAX_PATH) DO_TOGGLE = true;
        }
        // Left and right both toggle. Going through the flag means that confirm and an arrow in
        // the same tick flip the setting once, not twice.
        if (T != ROW_LEAVE && T != ROW_MAX_PATH && (pressed(ctlLeft) || pressed(ctlRight))) DO_TOGGLE = true;
        if (T == ROW_MAX_PATH && GEN_INTGRABBER("/mouse/move_hero/max_path_length")) ST.NEED_UPDATE = YES;
        if (DO_TOGGLE) {
            // The path is not null here, because the leave row is the only one without a path and
            // never sets DO_TOGGLE.
            if (const MouseRow* r = mouse_row(T)) TOGGLE_GEN_BOOL(r->path);
            ST.NEED_UPDATE = YES;
        }
        CLEARPAGE(pages.dpage, UILOOK[UI_BACKGROUND]);
        DRAW_MENU(MENU, ST, pages.dpage);
        pages.show();
        DOWAIT();
    }
    POP_GFXIO_STATE();
}
