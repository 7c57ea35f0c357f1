// Placing and drawing author-defined menus: captions, the frame's size and
// place, the highlight bar, the items with their meters, and the scrollbars
// every list uses.
#include <algorithm>
#include <cmath>

#include "backends/audiofile.h"
#include "gamedata/boxes.h"
#include "gamedata/gamestrings.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/scriptnames.h"
#include "gamedata/uicolors.h"
#include "graphics/platform.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "ui/menus.h"
#include "ui/menus_internal.h"

using namespace menus_detail;

namespace {

// Item types.
constexpr int32_t TYPE_CAPTION = 0;
constexpr int32_t TYPE_SPECIAL = 1;
constexpr int32_t TYPE_MENU = 2;
constexpr int32_t TYPE_TEXTBOX = 3;
constexpr int32_t TYPE_SCRIPT = 4;

// Special items whose rows draw a meter.
constexpr int32_t SPECIAL_VOLUME = 11;
constexpr int32_t SPECIAL_MARGINS = 14;
constexpr int32_t SPECIAL_MUSIC = 18;
constexpr int32_t SPECIAL_SOUND = 19;

constexpr int32_t ROW_HEIGHT = 10;
constexpr int32_t METER_WIDTH = 80;

// The caption of a special item: a global string of the game (0: none),
// its built-in default and length limit, and what edit mode appends.
struct SpecialItem {
    int32_t string;
    const char* deflt;
    int32_t maxlen;
    const char* annotation;
};
// The row number is the item's SUB_T, so a row added or removed in the middle would give every
// later item the wrong caption. Row 11 must stay Volume and row 14 Margins, to match the SPECIAL_
// constants. Rows with string 0 have no caption of their own.
constexpr SpecialItem kSpecialItems[] = {
    {60, "Items", 10, ""},      {61, "Spells", 10, ""},
    {62, "Status", 10, ""},     {63, "Equip", 10, ""},
    {64, "Order", 10, ""},      {65, "Team", 10, ""},
    {0, "", 0, " [general bitset]"},  // 6: Order or Team, by preference bit 5
    {68, "Map", 10, " [if allowed by map]"},
    {66, "Save", 10, " [if allowed by map]"},
    {322, "Load", 20, ""},      {67, "Quit", 10, ""},
    {69, "Volume", 10, " [menu]"},
    {0, "", 0, ""},  // 12: as 7
    {0, "", 0, ""},  // 13: as 8
    {308, "Margins", 10, " [if available]"},
    {0, "", 0, ""},  // 15: none
    {314, "Windowed", 20, " [if fullscreen]"},
    {316, "Fullscreen", 20, " [if windowed]"},
    {318, "Music", 20, ""},     {320, "Sound", 20, ""},
};
constexpr int32_t SPECIAL_COUNT = static_cast<int32_t>(std::size(kSpecialItems));

// BORDERSIZE adjusts a base of 8 pixels and may be negative: -4 leaves a border of 4.
int32_t border_of(const MENUDEF& menu) { return menu.BORDERSIZE + 8; }

// round() of the Parts: to nearest, ties to even.
int32_t round_even(double v) {
    // The value is clamped to the range of int64_t before the cast, because converting a double
    // outside it is undefined. Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return clamp32(static_cast<int64_t>(std::nearbyint(std::clamp(v, -9e18, 9e18))));
}

}  // namespace

std::string GET_SPECIAL_MENU_CAPTION(int32_t subtype) {
    // The aliases are resolved before the table is consulted, since their own rows hold string 0
    // and would give an empty caption. Subtype 6 shows whichever of Order (4) and Team (5) the
    // preference bit picks.
    if (subtype == 6) subtype = PREFBIT(prefTeamMenu) ? 5 : 4;
    if (subtype == 12) subtype = 7;
    if (subtype == 13) subtype = 8;
    if (subtype < 0 || subtype >= SPECIAL_COUNT || kSpecialItems[subtype].string == 0) return "";
    const SpecialItem& s = kSpecialItems[subtype];
    return READGLOBALSTRING(s.string, s.deflt, s.maxlen);
}

std::string GET_MENU_ITEM_EDITING_ANNOTATION(const MENUDEFITEM& mi) {
    // Unlike the caption lookup, this indexes by the raw subtype, so an alias row such as 6
    // supplies its own annotation.
    if (mi.T != TYPE_SPECIAL || mi.SUB_T < 0 || mi.SUB_T >= SPECIAL_COUNT) return "";
    return kSpecialItems[mi.SUB_T].annotation;
}

// The rows that are nothing but a meter, and captions of subtype 1 or 2, refuse activation. Volume
// draws a meter too but stays activatable.
bool MENU_ITEM_IS_ACTIVATABLE(const MENUDEFITEM& mi) {
    if (mi.T == TYPE_CAPTION && (mi.SUB_T == 1 || mi.SUB_T == 2)) return false;
    if (mi.T == TYPE_SPECIAL &&
        (mi.SUB_T == SPECIAL_MARGINS || mi.SUB_T == SPECIAL_MUSIC || mi.SUB_T == SPECIAL_SOUND))
        return false;
    return true;
}

// The author's own caption wins; the defaults by type fill in only for an empty one. The order
// after that matters: the edit mode's additions and the expanded text codes are already in place
// when the text is cut, so MAX_CHARS limits the final text.
std::string GET_MENU_ITEM_CAPTION(const MENUDEFITEM& mi, const MENUDEF& menu) {
    std::string cap = mi.CAPTION;
    if (cap.empty()) {
        switch (mi.T) {
            case TYPE_SPECIAL: cap = GET_SPECIAL_MENU_CAPTION(mi.SUB_T); break;
            case TYPE_MENU:
                cap = GETMENUNAME(mi.SUB_T);
                if (cap.empty()) cap = "Menu " + std::to_string(mi.SUB_T);
                break;
            case TYPE_TEXTBOX: cap = "Text Box " + std::to_string(mi.SUB_T); break;
            case TYPE_SCRIPT: cap = SCRIPTNAME(mi.SUB_T); break;
            default: break;
        }
    }
    if (menu.EDIT_MODE) {
        // The search also finds nothing in an empty string, so empty captions and captions of
        // spaces alike become visible in the editor.
        if (cap.find_first_not_of(' ') == std::string::npos) cap = "[BLANK]";
        cap += GET_MENU_ITEM_EDITING_ANNOTATION(mi);
    }
    if (menu_hooks.embedtext) menu_hooks.embedtext(cap, 0, -1);
    // A right-aligned menu keeps the end of the text and the others keep its start: with MAX_CHARS
    // 4, "Volume" becomes "lume" or "Volu". A limit of 0 or less means no cutting.
    if (menu.MAX_CHARS > 0 && cap.size() > size_t(menu.MAX_CHARS)) {
        const size_t keep = size_t(menu.MAX_CHARS);
        cap = menu.TEXTALIGN == 2 ? cap.substr(cap.size() - keep) : cap.substr(0, keep);
    }
    return cap;
}

// Gives the offset of an anchor within a length: 0 for the near edge, half for 1, all of it for 2.
// POSITION_MENU applies it both to the page and to the menu itself.
int32_t ANCHOR_POINT(int32_t anchor, int32_t size) {
    switch (anchor) {
        case 1: return size / 2;
        case 2: return size;
        default: return 0;
    }
}

// Tests each item instead of relying on the order of ITEMS, so the count is right even before a
// sort.
int32_t COUNT_MENU_ITEMS(const MENUDEF& menu) {
    return static_cast<int32_t>(std::count_if(menu.ITEMS.begin(), menu.ITEMS.end(),
                                              [](const MENUDEFITEM* mi) { return mi->VISIBLE(); }));
}

// Measures BASE.TEXT, so the captions must have been refreshed first. Three visible items with
// BORDERSIZE and ITEMSPACING 0 need 3 * 10 + 16 = 46 pixels of height; MAXROWS 2 cuts that to 2 *
// 10 + 16 = 36.
void POSITION_MENU(MENUDEF& menu, int32_t page) {
    const XYPAIR pagesize = page_size(page);
    const int64_t bord2 = 2 * int64_t{border_of(menu)};
    int64_t wide = bord2, high = bord2;
    for (size_t i = 0; i < menu.ITEMS.size(); i++) {
        const MENUDEFITEM* mi = menu.ITEMS[i];
        if (!mi->VISIBLE()) continue;
        wide = std::max<int64_t>(wide, TEXTWIDTH(mi->BASE.TEXT, 0, true, true) + bord2);
        high += ROW_HEIGHT;
        if (i != 0) high += menu.ITEMSPACING;
    }
    // The minimum width is applied before the page limit, so a huge MIN_CHARS simply yields a menu
    // as wide as the page.
    wide = std::max<int64_t>(wide, int64_t{menu.MIN_CHARS} * 8 + bord2);
    wide = std::min<int64_t>(wide, pagesize.X);
    high = std::min<int64_t>(high, pagesize.Y);
    if (menu.MAXROWS > 0)
        high = std::min<int64_t>(high, (int64_t{menu.ITEMSPACING} + ROW_HEIGHT) * menu.MAXROWS -
                                           menu.ITEMSPACING + bord2);
    menu.RECT.WIDE = clamp32(wide);
    menu.RECT.HIGH = clamp32(high);
    // The menu's anchor point is laid on the page's alignment point. Centred on both, a menu 100
    // wide on a page 320 wide starts at 160 - 50 = 110, plus OFFSET.X.
    menu.RECT.X = clamp32(int64_t{ANCHOR_POINT(menu.ALIGNHORIZ, pagesize.X)} -
                          ANCHOR_POINT(menu.ANCHORHORIZ, menu.RECT.WIDE) + menu.OFFSET.X);
    menu.RECT.Y = clamp32(int64_t{ANCHOR_POINT(menu.ALIGNVERT, pagesize.Y)} -
                          ANCHOR_POINT(menu.ANCHORVERT, menu.RECT.HIGH) + menu.OFFSET.Y);
}

// Here i is the row on screen, counted from the top of the frame, not the index in ITEMS; a
// scrolled menu differs by state.TOP.
void POSITION_MENU_ITEM(const MENUDEF& menu, const std::string& cap, int32_t i, XYPAIR& where) {
    const int32_t bord = border_of(menu);
    where.Y = clamp32(int64_t{menu.RECT.Y} + bord + (int64_t{menu.ITEMSPACING} + ROW_HEIGHT) * i);
    switch (menu.TEXTALIGN) {
        case 1:
            where.X = menu.RECT.X + round_even((menu.RECT.WIDE - TEXTWIDTH(cap, 0, true, true)) / 2.0);
            break;
        case 2: where.X = menu.RECT.X + menu.RECT.WIDE - bord - TEXTWIDTH(cap, 0, true, true); break;
        default: where.X = menu.RECT.X + bord; break;
    }
}

void DRAW_MENU(MENUDEF& menu, MENUSTATE& state, int32_t page) {
    page = resolve_page(page);
    menu.AGE++;
    // Captions are rebuilt on every draw, ahead of POSITION_MENU, which sizes the frame from them.
    for (MENUDEFITEM* mi : menu.ITEMS) mi->BASE.TEXT = GET_MENU_ITEM_CAPTION(*mi, menu);
    POSITION_MENU(menu, page);
    const int32_t bord = border_of(menu);

    state.HAS_BEEN_DRAWN = YES;
    // The state gets the area inside the border and the row pitch before RECALC_MENU_SIZE runs, so
    // that an autosized list is fitted to this draw's frame.
    state.RECT = RECTTYPE(menu.RECT.X + bord, menu.RECT.Y + bord, menu.RECT.WIDE - 2 * bord,
                          menu.RECT.HIGH - 2 * bord);
    state.SPACING = menu.ITEMSPACING + ROW_HEIGHT;
    if (state.AUTOSIZE) RECALC_MENU_SIZE(state);

    if (!menu.NO_BOX)
        EDGEBOXSTYLE(menu.RECT.X, menu.RECT.Y, menu.RECT.WIDE, menu.RECT.HIGH, menu.BOXSTYLE, page,
                     menu.TRANSLUCENT != NO, false);
    state.TOG ^= 1;
    const int64_t cursor_row = int64_t{state.PT} - state.TOP;
    // SIZE is the number of visible rows less one, hence the inclusive test. The bar starts half a
    // gap above the text: with ITEMSPACING 4 it is 14 high and begins 2 pixels higher than the
    // row.
    if (menu.HIGHLIGHT_SELECTION && cursor_row >= 0 && cursor_row <= state.SIZE)
        RECTANGLE(menu.RECT.X + 4,
                  clamp32(menu.RECT.Y + state.SPACING * cursor_row + bord - menu.ITEMSPACING / 2),
                  menu.RECT.WIDE - 8, state.SPACING, UILOOK[UI_HIGHLIGHT_A], page);
    if (!menu.NO_SCROLLBAR) DRAW_SCROLLBAR(state, menu, page, ALIGNRIGHT);

    for (int64_t r = 0; r <= state.SIZE; r++) {
        const int64_t elem = int64_t{state.TOP} + r;
        // The window can reach past the end of a short list, so rows without an item are passed
        // over.
        if (elem < 0 || elem >= menu.NUMITEMS() || size_t(elem) >= menu.ITEMS.size()) continue;
        const MENUDEFITEM& mi = *menu.ITEMS[size_t(elem)];
        const int32_t col = MENU_ITEM_COLOR(state, static_cast<int32_t>(elem), mi.BASE.DISABLED != NO,
                                            mi.BASE.UNSELECTABLE != NO, mi.BASE.COL,
                                            mi.BASE.DISABLED_COL, menu.TEXTCOLOR,
                                            menu.DISABLED_TEXTCOLOR);
        if (!mi.VISIBLE()) continue;
        XYPAIR where;
        POSITION_MENU_ITEM(menu, mi.BASE.TEXT, static_cast<int32_t>(r), where);
        if (mi.T == TYPE_SPECIAL) {
            const int32_t barwidth = std::min(state.RECT.WIDE, METER_WIDTH);
            int32_t meter = 0;
            // Each meter is a share of barwidth. The margin counts in tenths, multiplied before
            // dividing to keep precision: a margin of 5 on a bar of 80 gives 5 * 80 / 10 = 40.
            if (mi.SUB_T == SPECIAL_MUSIC || mi.SUB_T == SPECIAL_VOLUME)
                meter = round_even(GET_MUSIC_VOLUME() * double(barwidth));
            else if (mi.SUB_T == SPECIAL_SOUND)
                meter = round_even(GET_GLOBAL_SFX_VOLUME() * double(barwidth));
            else if (mi.SUB_T == SPECIAL_MARGINS)
                meter = GET_SAFE_ZONE_MARGIN() * barwidth / 10;
            // The bar is placed as if full, centred in the frame, and grows from its left end. It
            // is drawn before the text so that the caption lies on top.
            EDGEBOXSTYLE((menu.RECT.WIDE - barwidth) / 2 + menu.RECT.X, where.Y, meter, 10,
                         menu.BOXSTYLE, page, false, true);
        }
        EDGEPRINT(mi.BASE.TEXT, where.X, where.Y, col, page, menu.WITHTAGS != NO, false);
    }
}

void DRAW_SCROLLBAR(const MENUSTATE& state, const MENUDEF& menu, int32_t page, int32_t align) {
    DRAW_SCROLLBAR(state, menu.RECT, menu.BOXSTYLE, page, align);
}

void DRAW_SCROLLBAR(const MENUSTATE& state, const RECTTYPE& rect, int32_t boxstyle, int32_t page,
                    int32_t align) {
    const int64_t count = int64_t{state.LAST} - state.FIRST + 1;
    // Leaving on a count of 0 or less also protects the division by count below.
    if (!state.WOULD_HAVE_SCROLLBAR() || count <= 0) return;
    // With align 2 the 4-pixel bar ends 2 pixels short of the right edge: in a rectangle 320 wide
    // at X 0 it starts at 2 + 312 = 314.
    const int32_t x = rect.X + 2 + ANCHOR_POINT(align, rect.WIDE - 8);
    const int32_t y = rect.Y + 2;
    const int32_t high = rect.HIGH - 4;
    RECTANGLE(x, y, 4, high, UILOOK[UI_BACKGROUND], page);
    // An unknown box style has no edge colour to look up, so the trough is left without a thumb.
    if (boxstyle < 0 || boxstyle >= BOXSTYLE_COUNT) return;
    // For a rectangle 200 high and 40 items, each item is worth 196 / 40 = 4.9 pixels. With FIRST
    // 0, TOP 10 and SIZE 17 the thumb starts 49 down and is 18 * 4.9 = 88 high.
    const double per_item = double(high) / double(count);
    const int32_t thumb_y = y + round_even(per_item * double(int64_t{state.TOP} - state.FIRST));
    const int32_t thumb_high = round_even(per_item * (double(state.SIZE) + 1));
    RECTANGLE(x, thumb_y, 4, thumb_high, BOXLOOK[size_t(boxstyle)].EDGECOL, page);
}

void DRAW_FULLSCREEN_SCROLLBAR(const MENUSTATE& state, int32_t boxstyle, int32_t page,
                               int32_t align) {
    const XYPAIR size = page_size(page);
    DRAW_SCROLLBAR(state, RECTTYPE(0, 0, size.X, size.Y), boxstyle, page, align);
}
