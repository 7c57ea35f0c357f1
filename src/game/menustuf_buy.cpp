// The buy and hire screen: the offer list over a slice tree built here, the
// info side, the price line and the alerts of purchases and refusals.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/numbers.h"
#include "foundation/util.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menusounds.h"
#include "game/menustuf.h"
#include "game/menustuf_internal.h"
#include "game/menustuf_shop.h"
#include "game/moresubs.h"
#include "game/yetmore2.h"
#include "gamedata/gamestrings.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/levels.h"
#include "gamedata/loading.h"
#include "gamedata/shops.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/platform.h"
#include "graphics/spritetype.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"
#include "slices/textslice.h"
#include "ui/modalseams.h"

using namespace RELOAD;
using menustuf::item_record;

namespace {

// Indexes into an item record: word 49 is the equip slot, below 1 for an item that can't be worn,
// and the stat bonuses run from word 54, one word per stat.
constexpr int32_t ITEM_WORD_SLOT = 49, ITEM_WORD_BONUSES = 54;
constexpr int32_t ALERT_TICKS_DEFAULT = 18;
constexpr int32_t MENUITEM_ITEM = 5, MENUITEM_HERO = 6;

// Maps a UI colour index into the negatives, 0 to -1 and 16 to -17, so no UI colour collides with
// the plain 0 that append_info takes as its default.
constexpr int32_t uicode(int32_t uicolor) {
    return -1 - uicolor;
}

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4. Layout
// sums rely on this one rule instead of truncating.
int32_t round_even(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

// Node values are 64-bit, so they are clamped before narrowing: a stored 3000000000 reads as
// 2147483647 instead of wrapping to a negative number.
int32_t node_int(NODE* node, const char* name, int64_t dflt = 0) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(GETCHILDNODEINT(node, name, dflt), INT32_MIN, INT32_MAX));
}
int32_t node_value(NODE* node) {
    return static_cast<int32_t>(std::clamp<int64_t>(GETINTEGER(node), INT32_MIN, INT32_MAX));
}

bool is_hero(NODE* thing) {
    return thing && NODENAME(thing) == "hero";
}
bool is_item(NODE* thing) {
    return thing && NODENAME(thing) == "item";
}
// Price, trades and tags sit under "hire" for a hero and under "buy" for anything else, so the
// kind decides which child is read.
NODE* terms_of(NODE* thing) {
    return GETCHILDBYNAME(thing, is_hero(thing) ? "hire" : "buy");
}

std::string money_name() {
    return READGLOBALSTRING(32, "$", 10);
}

// The level a hire joins at: the slot's, else the definition's, else the party's average.
int32_t hire_level(NODE* thing, const HERODEF& def) {
    // Presence is tested rather than the value, because a slot level of 0 is a real level and must
    // not fall through to the definition. The info side and the purchase both come here, so the HP
    // shown belongs to the level the hero joins at.
    if (GETCHILDNODEEXISTS(thing, "level")) return node_int(thing, "level");
    return def.DEF_LEVEL >= 0 ? def.DEF_LEVEL : AVERAGELEV();
}

Slice* rect(Slice* parent, int32_t style) {
    Slice* sl = NewSliceOfType(slRectangle, parent, 0);
    ChangeRectangleSlice(sl, style);
    return sl;
}
Slice* text(Slice* parent, const std::string& s, int32_t uicolor) {
    Slice* sl = NewSliceOfType(slText, parent, 0);
    ChangeTextSlice(sl, s, uicode(uicolor), YES);
    return sl;
}
void centre(Slice* sl) {
    sl->AnchorHoriz = sl->AlignHoriz = ALIGNCENTER;
    sl->AnchorVert = sl->AlignVert = ALIGNCENTER;
}
void bottom(Slice* sl) {
    sl->AnchorVert = sl->AlignVert = ALIGNBOTTOM;
}
// The style goes on first and the line border second, so the border set here has the last word
// whatever the style is.
void line_border(Slice* box, int32_t style) {
    ChangeRectangleSlice(box, style);
    ChangeRectangleSlice(box, -2, -99, -99, BORDERLINE);
}

// Adds one row to the info side. BUYSTUFF_INIT_INFO_MENU must have cleared the menu beforehand, or
// the rows pile up under those of the previous offer.
void append_info(SHOPBUYSTATE& buyst, const std::string& line, int32_t col = 0,
                 bool disabled = false) {
    const int32_t at = APPEND_MENU_ITEM(buyst.INFO, line);
    MENUDEFITEM* mi = buyst.INFO.ITEMS.empty() ? nullptr : buyst.INFO.ITEMS[at];
    if (!mi) return;
    mi->BASE.COL = col;
    if (disabled) mi->BASE.DISABLED = YES;
}

void money_line(SHOPBUYSTATE& buyst) {
    ChangeTextSlice(buyst.MONEY_SL, READGLOBALSTRING(145, "You have", 20) + " " +
                                        std::to_string(GOLD) + " " + money_name());
}

// Sizes the price box in two passes. The text is first measured unwrapped, and the box gets that
// width plus 16. On a root 320 wide, a text of 200 gives a box of 216 by 16, while one of 310 is
// capped at 320 and goes through the wrapping pass below.
void refresh_price_line(SHOPBUYSTATE& buyst, const std::string& line) {
    Slice* price = buyst.PRICE_SL;
    // A long line may have left the fill on; it has to go before measuring, or the width would be
    // that of the box and not of the text.
    price->Fill = NO;
    ChangeTextSlice(price, line, -99, -2, NO);
    // An offer with neither price nor trades yields an empty line, and the box is hidden rather
    // than drawn blank.
    if (line.empty()) {
        buyst.PRICE_BOX->Visible = NO;
        return;
    }
    Slice* box = buyst.PRICE_BOX;
    box->Visible = YES;
    box->Width = std::min(price->Width + 16, buyst.ROOT_SL->Width);
    box->Height = 16;
    if (box->Width >= buyst.ROOT_SL->Width) {
        price->Fill = YES;
        price->FillMode = SLICEFILLHORIZ;
        // The filled width must be worked out before the text is wrapped, since the wrap follows
        // it; only then is the text height right for the box.
        RefreshSliceScreenPos(price);
        ChangeTextSlice(price, TEXT_SLICE_KEEP, -99, -2, YES);
        box->Height = price->Height + 8;
    }
}

void info_item(SHOPBUYSTATE& buyst, NODE* thing) {
    const int32_t item = node_value(thing);
    const std::vector<int32_t> rec = item_record(item);
    append_info(buyst, READITEMNAME(item));
    // Eight pixels to a character: the 160 pixel info area gives 20 per line, the same count
    // BUYSTUFF_INIT_INFO_MENU uses for the menu. The floor of 1 below keeps the wrap width
    // positive in a very narrow area.
    const int32_t chars = round_even(buyst.INFO_SL->Width / 8.0);
    std::vector<std::string> lines;
    SPLIT(WORDWRAP(READITEMDESCRIPTION(item), std::max(chars, 1)), lines);
    for (const std::string& l : lines) append_info(buyst, l, uicode(UI_DISABLED));
    buyst.HIRE_BOX->Visible = NO;
    buyst.PORTRAIT_BOX->Visible = NO;
    const int32_t slot = rec[ITEM_WORD_SLOT];
    // An item without an equip slot gets no bonus rows and no party row. The marks in Extra[0]
    // keep their old values here, which doesn't show while the row is hidden.
    if (slot < 1) {
        buyst.HERO_BOX->Visible = NO;
    } else {
        buyst.HERO_BOX->Visible = YES;
        // Slot 1 is the weapon. The others count up from global string 25: slot 2 reads string 25
        // with the default "Armor1", slot 3 string 26 with "Armor2".
        const std::string where =
            slot == 1 ? READGLOBALSTRING(38, "Weapon", 10)
                      : READGLOBALSTRING(23 + slot, "Armor" + std::to_string(slot - 1), 10);
        append_info(buyst, READGLOBALSTRING(99, "Equip:", 10) + " " + where);
        for (int32_t s = 0; s < STAT_COUNT; ++s) {
            const int32_t b = rec[ITEM_WORD_BONUSES + s];
            const std::string name = s < static_cast<int32_t>(STATNAMES.size()) ? STATNAMES[s] : "";
            // Only a gain needs its sign added, as to_string already writes the minus of a loss. A
            // bonus of 0 gets no row.
            if (b > 0)
                append_info(buyst, "+" + std::to_string(b) + " " + name, uicode(UI_SELECTED));
            if (b < 0)
                append_info(buyst, std::to_string(b) + " " + name, uicode(UI_SELECTED_DISABLED));
        }
        // Marks the active heroes who can equip the item: a different border here, and a flag in
        // Extra[0] that makes BUYSTUFF animate their sprites. The ID is tested first so that an
        // empty slot's negative ID never reaches the equip bits.
        for (int32_t i = 0; i < 4; ++i) {
            Slice* box = buyst.PARTY_BOX[i];
            buyst.PARTY_SL[i]->Extra[0] = 0;
            int32_t style = 0;
            const int32_t id = GAM.HERO[i].ID;
            if (id >= 0 && ITEM_READ_EQUIPBIT(rec, id)) {
                buyst.PARTY_SL[i]->Extra[0] = YES;
                style = 3;
            }
            line_border(box, style);
        }
    }
}

void info_hero(SHOPBUYSTATE& buyst, NODE* thing) {
    HERODEF def;
    LOADHERODATA(def, node_value(thing));
    const int32_t level = hire_level(thing, def);
    // The starting weapon's first bonus word belongs to the first stat, so it is added to the HP
    // from the level curve: 50 from the curve and a bonus of 5 show as 55.
    const std::vector<int32_t> weapon = item_record(def.DEF_WEAPON);
    // The curve saturates at a high level (a script's party average, a shop's word).
    const int32_t hp = clamp_to_int32(int64_t{ATLEVEL(level, def.LEV0.HP, def.LEVMAX.HP)} + weapon[ITEM_WORD_BONUSES]);
    append_info(buyst, def.NAME, 0, true);
    append_info(buyst, std::to_string(hp) + " " + (STATNAMES.empty() ? "" : STATNAMES[0]), 0, true);
    buyst.HERO_BOX->Visible = NO;
    buyst.HIRE_BOX->Visible = YES;
    ChangeSpriteSlice(buyst.HIRE_SL, SPRTYPEHERO, def.SPRITE, def.SPRITE_PAL);
    if (def.PORTRAIT >= 0) {
        buyst.PORTRAIT_BOX->Visible = YES;
        ChangeSpriteSlice(buyst.PORTRAIT_SL, SPRTYPEPORTRAIT, def.PORTRAIT, def.PORTRAIT_PAL);
    } else {
        buyst.PORTRAIT_BOX->Visible = NO;
    }
}

// Reads back what BUYSTUFF_REFRESH_MENU stored in the row under the cursor: the stuff slot's
// number as the result and its node in thing. With no valid row it returns 0 and a null thing, and
// it is the null that tells a miss.
int32_t cursor_data(MENUDEF& menu, MENUSTATE& st, NODE*& thing) {
    thing = nullptr;
    if (!st.PT_VALID() || st.PT >= static_cast<int32_t>(menu.ITEMS.size())) return 0;
    MENUDEFITEM* mi = menu.ITEMS[st.PT];
    thing = static_cast<NODE*>(mi->DATAPTR);
    return mi->SUB_T;
}

}  // namespace

// Masking with 15 keeps the index inside the table for any walk value, so 16 reads entry 0 again.
// The steps alternate frames 1 and 0 up to entry 10; entries 11 to 14 show 2, 2, 3, 3.
int32_t BUYSTUFF_WALK_FRAME(int32_t walk) {
    static constexpr int32_t frames[16] = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 3, 3, 0};
    return frames[walk & 15];
}

// Builds the tree and fills the slice pointers in buyst that the refresh functions write through,
// so it must run before any of them. The root has no parent: BUYSTUFF owns it and deletes it.
void BUYSTUFF_MAKE_SLICES(SHOPBUYSTATE& buyst) {
    Slice* root = NewSliceOfType(slSpecial, nullptr, 0);
    root->Fill = YES;
    // A filling slice has no usable size until its position is refreshed; the same is done for
    // infobox and info before their sizes or positions are read.
    RefreshSliceScreenPos(root);
    buyst.ROOT_SL = root;

    Slice* panel = NewSliceOfType(slContainer, root, SL_SHOP_BUY_INFO_PANEL);
    panel->AnchorHoriz = panel->AlignHoriz = ALIGNRIGHT;
    panel->Width = 168;
    panel->Height = 176;
    panel->PaddingTop = 25;

    Slice* moneybox = rect(panel, 3);
    moneybox->AnchorHoriz = moneybox->AlignHoriz = ALIGNCENTER;
    moneybox->Width = panel->Width;
    moneybox->Height = static_cast<int32_t>(std::floor(panel->PaddingTop * 0.75));
    // Y counts from inside the top padding: 4 - 25 = -21 puts the box 4 pixels below the panel's
    // edge. At floor(18.75) = 18 high it ends at 22, clear of the info box that starts at 25.
    moneybox->Y = 4 - panel->PaddingTop;
    buyst.MONEY_SL = text(moneybox, "You have ??? Gold", 16);
    centre(buyst.MONEY_SL);

    Slice* infobox = rect(panel, 0);
    infobox->Fill = YES;
    infobox->PaddingTop = infobox->PaddingLeft = infobox->PaddingRight = infobox->PaddingBottom = 4;
    RefreshSliceScreenPos(infobox);

    Slice* herobox = NewSliceOfType(slContainer, infobox, 0);
    bottom(herobox);
    herobox->Width = infobox->Width - infobox->PaddingLeft - infobox->PaddingRight;
    herobox->Height = 44;
    buyst.HERO_BOX = herobox;
    // Four equal columns: 160 / 4 = 40 each. The boxes then start at 4, 44, 84 and 124, and with a
    // width of 38 they leave gaps of 2.
    const int32_t w = round_even(herobox->Width / 4.0);
    for (int32_t i = 0; i < 4; ++i) {
        Slice* box = rect(herobox, 0);
        box->Width = 38;
        box->Height = 44;
        box->X = i * w + round_even((w - 32) / 2.0);
        line_border(box, 0);
        buyst.PARTY_BOX[i] = box;
        buyst.PARTY_SL[i] = NewSliceOfType(slSprite, box, 0);
        centre(buyst.PARTY_SL[i]);
        ChangeSpriteSlice(buyst.PARTY_SL[i], SPRTYPEHERO);
    }

    Slice* info = NewSliceOfType(slContainer, infobox, 0);
    info->Width = herobox->Width;
    // The text area gets what the party row leaves: 151 - 4 - 4 - 44 = 99 pixels, which the info
    // menu turns into 12 rows.
    info->Height = infobox->Height - infobox->PaddingTop - infobox->PaddingBottom - herobox->Height;
    RefreshSliceScreenPos(info);
    buyst.INFO_SL = info;

    buyst.HIRE_BOX = rect(panel, 3);
    bottom(buyst.HIRE_BOX);
    buyst.HIRE_BOX->X = 30;
    buyst.HIRE_BOX->Y = -20;
    buyst.HIRE_BOX->Width = 38;
    buyst.HIRE_BOX->Height = 44;
    buyst.HIRE_BOX->Visible = NO;
    buyst.HIRE_SL = NewSliceOfType(slSprite, buyst.HIRE_BOX, 0);
    centre(buyst.HIRE_SL);
    ChangeSpriteSlice(buyst.HIRE_SL, SPRTYPEHERO);

    buyst.PORTRAIT_BOX = rect(panel, 3);
    bottom(buyst.PORTRAIT_BOX);
    buyst.PORTRAIT_BOX->AnchorHoriz = buyst.PORTRAIT_BOX->AlignHoriz = ALIGNRIGHT;
    buyst.PORTRAIT_BOX->X = -20;
    buyst.PORTRAIT_BOX->Y = -20;
    buyst.PORTRAIT_BOX->Width = buyst.PORTRAIT_BOX->Height = 54;
    buyst.PORTRAIT_BOX->Visible = NO;
    buyst.PORTRAIT_SL = NewSliceOfType(slSprite, buyst.PORTRAIT_BOX, 0);
    centre(buyst.PORTRAIT_SL);
    ChangeSpriteSlice(buyst.PORTRAIT_SL, SPRTYPEPORTRAIT);

    // The price and alert boxes share this place at the bottom edge. The alert is created second
    // and so covers the price while it is visible. Their widths follow the text and are set later.
    auto bottom_box = [&](int32_t style) {
        Slice* box = rect(root, style);
        bottom(box);
        box->AnchorHoriz = box->AlignHoriz = ALIGNCENTER;
        box->Y = -3;
        box->Height = 16;
        return box;
    };
    buyst.PRICE_BOX = bottom_box(0);
    buyst.PRICE_BOX->PaddingLeft = buyst.PRICE_BOX->PaddingRight = 8;
    buyst.PRICE_SL = text(buyst.PRICE_BOX, "Price goes here", UI_TEXT);
    centre(buyst.PRICE_SL);
    buyst.PRICE_SL->FillMode = SLICEFILLHORIZ;

    buyst.ALERT_BOX = bottom_box(2);
    buyst.ALERT_BOX->Visible = NO;
    buyst.ALERT_SL = text(buyst.ALERT_BOX, "", UI_TEXT);
    centre(buyst.ALERT_SL);
    // The screen holds on to these slices: the slice editor (F8) may move them
    // but not delete them.
    for (Slice* sl = root; sl; sl = NextDescendent(sl, root)) sl->Protect = YES;
}

// Empties the list and sets its layout again, since every refresh starts from a cleared menu. The
// cursor in st.PT is left alone, so it carries over into the rebuilt list.
void BUYSTUFF_INIT_OFFER_LIST(MENUDEF& menu, MENUSTATE& st) {
    CLEARMENUDATA(menu);
    menu.TEXTALIGN = 0;
    menu.ANCHORHORIZ = menu.ANCHORVERT = 0;
    menu.OFFSET = {-155, -95};
    menu.BORDERSIZE = -2;
    menu.MAXROWS = 16;
    menu.MIN_CHARS = menu.MAX_CHARS = 16;
    menu.HIGHLIGHT_SELECTION = YES;
    st.ACTIVE = YES;
    st.SELECT_BY_MOUSE_RELEASE = YES;
}

// Decides whether a slot is listed at all; an offer that is merely out of reach stays listed and
// is greyed through BUYSTUFF_CAN_BUY. A hero is looked for before an item, and the caller filters
// by shop type afterwards.
bool BUYSTUFF_CAN_SHOW(NODE* slot, SHOPBUYSTATE& buyst) {
    NODE* terms = GETCHILDBYNAME(GETCHILDBYNAME(slot, "hero"), "hire");
    if (!terms) terms = GETCHILDBYNAME(GETCHILDBYNAME(slot, "item"), "buy");
    if (!terms) {
        DEBUG("buystuff_can_show: no hero or item node");
        return false;
    }
    // Stock numbers are one above the count left: 1 means sold out, 3 means two remain. This runs
    // before the tag test, so a slot's stock is set up even while its tag hides it.
    if (INITIALIZE_STOCK(buyst.SHOP_ID, slot) == 1) return false;
    // The plain tag set alone: one-time tags never lock a slot.
    if (GETCHILDNODEEXISTS(terms, "require_tag") &&
        ISTAG(TAG, node_int(terms, "require_tag"), YES) == NO)
        return false;
    return true;
}

// Changes no party, gold or inventory. It is asked silently for each row to grey it, and again
// with sound and alert when the player buys. The first failed test picks the message: room comes
// before price, price before trades.
bool BUYSTUFF_CAN_BUY(NODE* thing, SHOPBUYSTATE& buyst, bool sound_and_alert) {
    if (!thing) {
        DEBUG("buystuff_can_buy: null thing ptr");
        return false;
    }
    auto refuse = [&](const std::string& alert) {
        if (sound_and_alert) {
            MENUSOUND(GEN[genCantBuySfx]);
            BUYSTUFF_SET_ALERT(buyst, alert, ALERT_TICKS_DEFAULT);
        }
        return false;
    };
    const bool hero = is_hero(thing);
    if (hero) {
        // A full active party refuses a hire even when reserve slots are free.
        if (ACTIVE_PARTY_SIZE() == ACTIVE_PARTY_SLOTS() || FREE_SLOTS_IN_PARTY() < 1)
            return refuse(READGLOBALSTRING(100, "No room in party", 20));
    } else if (is_item(thing)) {
        if (ROOM_FOR_ITEM(node_value(thing), 1) != YES)
            return refuse(READGLOBALSTRING(305, "No room in inventory", 30));
    } else {
        DEBUG("buystuff_can_buy: unknown stuff kind \"" + NODENAME(thing) + "\"");
        MENUSOUND(GEN[genCantBuySfx]);
        return false;
    }
    const std::string broke =
        hero ? READGLOBALSTRING(91, "Cannot Hire", 20) : READGLOBALSTRING(89, "Cannot Afford", 20);
    NODE* terms = terms_of(thing);
    // Exactly enough gold passes. A missing price reads as 0, and a trade without a count asks for
    // 0 pieces.
    if (GOLD < node_int(terms, "price")) return refuse(broke);
    for (NODE* t = FIRSTCHILD(terms, "trade"); t; t = NEXTSIBLING(t, "trade"))
        if (COUNTITEM(node_value(t)) < node_int(t, "count")) return refuse(broke);
    return true;
}

// Carries out the deal without testing it again, so BUYSTUFF_CAN_BUY must have agreed just before.
// The goods are handed over first, then stock, tag, gold and trade items are settled; an unknown
// kind returns before anything is charged.
void BUYSTUFF_DO_PURCHASE(SHOPBUYSTATE& buyst, NODE* thing, int32_t thing_slot) {
    if (!thing) {
        DEBUG("buystuff_do_purchase null thing ptr");
        return;
    }
    if (is_hero(thing)) {
        MENUSOUND(GEN[genHireSfx]);
        // The slot is looked up before ADDHERO fills it, and the name for the alert is read from
        // it afterwards. The range check covers a search that found no slot.
        const int32_t slot = FIRST_FREE_SLOT_IN_PARTY();
        HERODEF def;
        LOADHERODATA(def, node_value(thing));
        ADDHERO(node_value(thing), slot, hire_level(thing, def));
        const std::string name = slot >= 0 && slot < PARTY_SLOTS ? GAM.HERO[slot].NAME : "";
        BUYSTUFF_SET_ALERT(buyst, name + " " + READGLOBALSTRING(95, "Joined!", 20),
                           ALERT_TICKS_DEFAULT);
    } else if (is_item(thing)) {
        MENUSOUND(GEN[genBuySfx]);
        // The item arrives before the trade items leave, so room must exist without counting the
        // space they would free.
        GETITEM(node_value(thing), 1);
        BUYSTUFF_SET_ALERT(
            buyst, READGLOBALSTRING(93, "Purchased", 20) + " " + READITEMNAME(node_value(thing)),
            ALERT_TICKS_DEFAULT);
    } else {
        DEBUG("buystuff_do_purchase: invalid thing \"" + NODENAME(thing) + "\"");
        MENUSOUND(GEN[genCantBuySfx]);
        return;
    }
    // Counts down no further than 1, the sold-out mark: 2 becomes 1, and the next refresh drops
    // the slot from the list. Values of 1 and below are left alone.
    if (int32_t* stock = STOCK_ENTRY(buyst.SHOP_ID, node_int(thing, "stockidx", thing_slot));
        stock && *stock > 1)
        *stock -= 1;
    NODE* terms = terms_of(thing);
    const int32_t settag = node_int(terms, "set_tag");
    SETTAG(settag, 4444);  // by its sign; magnitudes 0 and 1 do nothing
    // The sum is done in 64 bits because a negative price pays the player: 1999999900 gold and a
    // price of -500 end at the cap of 2000000000 and don't overflow.
    GOLD = static_cast<int32_t>(std::clamp<int64_t>(
        static_cast<int64_t>(GOLD) - node_int(terms, "price"), INT32_MIN, 2000000000));
    for (NODE* t = FIRSTCHILD(terms, "trade"); t; t = NEXTSIBLING(t, "trade"))
        DELITEM(node_value(t), node_int(t, "count"));
    // Both kinds of automatic tags are worked out last, when the new hero or item and the
    // surrendered trade items are all in place, so the refreshed list tests its required tags
    // against the final state.
    EVALHEROTAGS();
    EVALITEMTAGS();
}

// Joins price and trades into one line. Without a price, three Herbs and one Gem give the caption,
// then "Herb" with character 1 and "3", then ", Gem". With a price the line is no longer empty, so
// the trades follow it after a comma and the caption is not used. A count of 1 is not written.
std::string BUYSTUFF_PRICE_TEXT(NODE* terms, const std::string& trade_caption) {
    std::string line;
    const int32_t price = node_int(terms, "price");
    if (price != 0) line = std::to_string(price) + " " + money_name();
    for (NODE* t = FIRSTCHILD(terms, "trade"); t; t = NEXTSIBLING(t, "trade")) {
        line += line.empty() ? trade_caption + " " : ", ";
        line += READITEMNAME(node_value(t));
        const int32_t count = node_int(t, "count");
        if (count > 1) line += '\x01' + std::to_string(count);
    }
    return line;
}

// Clears the info rows and lays the menu over INFO_SL, whose screen position must be up to date.
void BUYSTUFF_INIT_INFO_MENU(SHOPBUYSTATE& buyst) {
    CLEARMENUDATA(buyst.INFO);
    Slice* info = buyst.INFO_SL;
    if (!info) {
        DEBUG("buyst.info_sl null ptr");
        return;
    }
    MENUDEF& m = buyst.INFO;
    // Menu offsets count from the middle of a 320 wide screen, hence the 160. An area 160 wide at
    // ScreenX 156 gives 80 + 156 - 160 = 76.
    m.OFFSET.X = round_even(info->Width / 2.0 + info->ScreenX - 160);
    m.ANCHORVERT = 0;
    m.OFFSET.Y = info->ScreenY - 102;
    m.BORDERSIZE = -8;
    m.MAXROWS = round_even(info->Height / 8.0);
    m.ITEMSPACING = -2;
    m.MIN_CHARS = m.MAX_CHARS = round_even(info->Width / 8.0);
    // The info box slice already draws the frame behind these rows.
    m.NO_BOX = YES;
}

// Ticks are passes of BUYSTUFF's loop. The text is changed before its width is read, so the box
// fits the new alert. A later alert replaces the current one and restarts the count.
void BUYSTUFF_SET_ALERT(SHOPBUYSTATE& buyst, const std::string& alert, int32_t ticks) {
    ChangeTextSlice(buyst.ALERT_SL, alert);
    buyst.ALERT_BOX->Visible = YES;
    buyst.ALERT_BOX->Width = buyst.ALERT_SL->Width + 16;
    buyst.ALERT_TICKS = ticks;
}

// Rebuilds the info side for one offer, which must not be null. The rows are cleared first and the
// menu state is set up last, once every row has been added.
void BUYSTUFF_REFRESH_SELECTED(SHOPBUYSTATE& buyst, NODE* thing) {
    money_line(buyst);
    BUYSTUFF_INIT_INFO_MENU(buyst);
    const bool hero = is_hero(thing);
    if (hero)
        info_hero(buyst, thing);
    else
        info_item(buyst, thing);
    if (int32_t* stock = STOCK_ENTRY(buyst.SHOP_ID, node_int(thing, "stockidx", -1));
        stock && *stock > 1)
        append_info(buyst, std::to_string(*stock - 1) + " " + READGLOBALSTRING(97, "in stock", 20));
    // A hero node's value is a hero ID, so looking it up in the inventory would count an unrelated
    // item.
    if (!hero) {
        const int32_t item = node_value(thing);
        if (const int32_t own = COUNTITEM(item); own > 0)
            append_info(buyst, READGLOBALSTRING(324, "You own", 20) + " " + std::to_string(own));
        if (const int32_t worn = COUNT_EQUIPPED_ITEM(item); worn > 0)
            append_info(buyst, READGLOBALSTRING(326, "Equipped", 20) + " " + std::to_string(worn));
    }
    const std::string caption =
        hero ? READGLOBALSTRING(87, "Joins for", 20) : READGLOBALSTRING(85, "Trade for", 20);
    refresh_price_line(buyst, BUYSTUFF_PRICE_TEXT(terms_of(thing), caption));
    INIT_MENU_STATE(buyst.INFO_ST, buyst.INFO);
    // The info menu is only for display; the offer list keeps the cursor.
    buyst.INFO_ST.ACTIVE = NO;
}

void BUYSTUFF_REFRESH_EMPTY(SHOPBUYSTATE& buyst) {
    money_line(buyst);
    BUYSTUFF_INIT_INFO_MENU(buyst);
    buyst.HERO_BOX->Visible = NO;
    buyst.HIRE_BOX->Visible = NO;
    ChangeTextSlice(buyst.PRICE_SL, READGLOBALSTRING(309, "The shop is empty", 30));
    buyst.PRICE_BOX->Width = buyst.PRICE_SL->Width + 16;
    INIT_MENU_STATE(buyst.INFO_ST, buyst.INFO);
    buyst.INFO_ST.ACTIVE = NO;
}

// Rebuilds the list from the stuff list and then the info side for the row under the cursor. It
// runs at the start, after each purchase and after the slice editor, because a purchase can change
// stock, gold, room and tags for every other offer too.
void BUYSTUFF_REFRESH_MENU(SHOPBUYSTATE& buyst, MENUDEF& menu, MENUSTATE& st) {
    BUYSTUFF_INIT_OFFER_LIST(menu, st);
    const char* wanted = buyst.SHOPTYPE == SHOPTYPE_HIRE ? "hero" : "item";
    for (NODE* slot = FIRSTCHILD(buyst.STUFF_LIST); slot; slot = NEXTSIBLING(slot)) {
        if (NODENAME(slot) != "stuff_slot") {
            DEBUG("buystuff_refresh_menu: stuff_list has an unexpected child \"" + NODENAME(slot) +
                  "\"");
            continue;
        }
        if (!BUYSTUFF_CAN_SHOW(slot, buyst)) continue;
        NODE* thing = GETCHILDBYNAME(slot, wanted);
        if (!thing) continue;
        const bool hero = is_hero(thing);
        // A name given in the shop slot wins over the hero's or item's own name.
        std::string caption = GETCHILDNODESTR(thing, "name");
        if (caption.empty())
            caption = hero ? GETHERONAME(node_value(thing)) : READITEMNAME(node_value(thing));
        // The slot number and the node travel with the row, and cursor_data reads them back. The
        // node pointer stays good only as long as BUYSTUFF's document does.
        const int32_t at = APPEND_MENU_ITEM(menu, caption, hero ? MENUITEM_HERO : MENUITEM_ITEM,
                                            node_value(slot), thing);
        if (!BUYSTUFF_CAN_BUY(thing, buyst, false)) menu.ITEMS[at]->BASE.DISABLED = YES;
    }
    for (int32_t i = 0; i < 4; ++i) {
        Slice* sprite = buyst.PARTY_SL[i];
        const HEROSTATE& h = GAM.HERO[i];
        sprite->Visible = h.ID >= 0 ? YES : NO;
        if (h.ID >= 0) ChangeSpriteSlice(sprite, SPRTYPEHERO, h.BATTLE_PIC, h.BATTLE_PAL);
    }
    buyst.PRICE_BOX->Width = buyst.PRICE_SL->Width + 16;
    INIT_MENU_STATE(st, menu);
    NODE* thing = nullptr;
    // The cursor is read only after the menu state has been set up for the new list, as the row it
    // stood on may be gone.
    cursor_data(menu, st, thing);
    if (menu.ITEMS.empty() || !thing)
        BUYSTUFF_REFRESH_EMPTY(buyst);
    else
        BUYSTUFF_REFRESH_SELECTED(buyst, thing);
}

// Runs the screen until the player leaves or nothing is left to offer. It loads the stock into its
// own document, builds the slices and the list, then loops: input, cursor, purchase, refresh,
// drawing. The rows and SELECTED point into the document, so it has to outlive the loop.
void BUYSTUFF(int32_t shop_id, int32_t shoptype) {
    SHOPBUYSTATE buyst;
    buyst.SHOP_ID = shop_id;
    buyst.SHOPTYPE = shoptype;
    DOC* doc = CREATEDOCUMENT();
    buyst.STUFF_LIST = CREATENODE(doc, "stuff_list");
    SETROOTNODE(doc, buyst.STUFF_LIST);
    LOAD_SHOP_STUFF(shop_id, buyst.STUFF_LIST);

    const menustuf::HeldScreen screen;

    BUYSTUFF_MAKE_SLICES(buyst);
    Slice* info_panel = LookupSlice(SL_SHOP_BUY_INFO_PANEL, buyst.ROOT_SL, -1);
    // The screen still works without the panel: over_panel stays false, and clicks there count as
    // outside it.
    if (!info_panel) DEBUG("Shop Buy Slice Collection is missing its Info Panel");

    MENUDEF menu;
    MENUSTATE st;
    BUYSTUFF_REFRESH_MENU(buyst, menu, st);
    if (menu.ITEMS.empty()) {
        MENUSOUND(GEN[genCancelSound]);
    } else {
        SHOW_VIRTUAL_GAMEPAD();
        MENUSOUND(GEN[genAcceptSound]);
    }
    SETKEYS(false);

    for (;;) {
        menustuf::tick_start(buyst.TOG);
        // The walk advances only on passes where TOG is 1, and wraps at 16 to match the frame
        // table.
        if (buyst.TOG == 1) buyst.WALK = (buyst.WALK + 1) % 16;

        bool leave = false, buy = false, refresh = false;
        if (GET_GEN_BOOL("/mouse/mouse_menus")) {
            const MOUSEINFO& mouse = READMOUSE();
            // A release after a drag of 10 pixels or more is not a click, so dragging never leaves
            // the screen by accident.
            const bool left_click = (mouse.release & MOUSELEFT) && mouse.drag_dist < 10;
            const bool right_click = (mouse.release & MOUSERIGHT) && mouse.drag_dist < 10;
            const bool over_panel = info_panel && mouse.x >= info_panel->ScreenX &&
                                    mouse.x < info_panel->ScreenX + info_panel->Width &&
                                    mouse.y >= info_panel->ScreenY &&
                                    mouse.y < info_panel->ScreenY + info_panel->Height;
            const RECTTYPE& r = menu.RECT;
            const bool over_list = mouse.x >= r.X && mouse.x < r.X + r.WIDE && mouse.y >= r.Y &&
                                   mouse.y < r.Y + r.HIGH;
            if (over_panel) {
                leave = right_click;
            } else if (!over_list) {
                leave = left_click || right_click;
            } else {
                // Clicking buys only on the row that is already selected. This must come before
                // USEMENU moves the cursor, or the click that selects a row could also buy it.
                if ((mouse.release & MOUSELEFT) && st.HOVER == st.PT && st.PT_VALID()) buy = true;
                MOUSE_DRAG_MENU(st, MOUSERIGHT, 10, 1.0);
            }
        }
        USEMENUSOUNDS();
        if (USEMENU(st, menu) && !menu.ITEMS.empty()) {
            NODE* thing = nullptr;
            cursor_data(menu, st, thing);
            if (thing) BUYSTUFF_REFRESH_SELECTED(buyst, thing);
        }
        if (KEYVAL(ctlCancel) > 1) leave = true;
        if (KEYVAL(ctlUse) > 1) buy = true;
        // Counted down before the purchase below, so a new alert of 18 ticks is drawn in 18
        // passes.
        buyst.ALERT_TICKS = std::max(0, buyst.ALERT_TICKS - 1);
        if (buyst.ALERT_TICKS < 1) buyst.ALERT_BOX->Visible = NO;
        // SELECTED and CURSLOT are taken after USEMENU so that a purchase acts on the row now
        // under the cursor. With an empty list they keep old values, which is why the purchase
        // tests the list first.
        if (!menu.ITEMS.empty()) buyst.CURSLOT = cursor_data(menu, st, buyst.SELECTED);
        if (KEYVAL(scF8) > 1) {
            open_slice_editor(buyst.ROOT_SL, 0, "", false, false);
            refresh = true;
        }
        // Leaving wins when both keys arrive in the same pass: nothing is bought.
        if (leave) {
            MENUSOUND(GEN[genCancelSound]);
            break;
        }
        if (buy && !menu.ITEMS.empty() && BUYSTUFF_CAN_BUY(buyst.SELECTED, buyst, true)) {
            BUYSTUFF_DO_PURCHASE(buyst, buyst.SELECTED, buyst.CURSLOT);
            refresh = true;
        }
        if (refresh) BUYSTUFF_REFRESH_MENU(buyst, menu, st);
        // After the last offer is sold the screen stays up until the purchase alert has run out,
        // then closes by itself.
        if (menu.ITEMS.empty() && buyst.ALERT_TICKS < 1) break;

        const int32_t frame = BUYSTUFF_WALK_FRAME(buyst.WALK);
        // Only heroes marked by info_item walk; the others stand on frame 0. The hero for hire
        // below always walks.
        for (Slice* sprite : buyst.PARTY_SL)
            ChangeSpriteSlice(sprite, SPRTYPEINVALID, -1, -2, sprite->Extra[0] != 0 ? frame : 0);
        ChangeSpriteSlice(buyst.HIRE_SL, SPRTYPEINVALID, -1, -2, frame);

        // The background is put back first, then slices, info rows and offers are drawn over it in
        // that order, so the text lands on top of its boxes.
        screen.restore();
        DrawSlice(buyst.ROOT_SL, screen.page);
        DRAW_MENU(buyst.INFO, buyst.INFO_ST, screen.page);
        DRAW_MENU(menu, st, screen.page);
        SETVISPAGE(VPAGE);
        DOWAIT();
    }

    DeleteSlice(buyst.ROOT_SL);
    FREEDOCUMENT(doc);
    // Brings the item tags up to date before the party update runs, after the screen's own slices
    // and document are gone.
    EVALITEMTAGS();
    PARTY_CHANGE_UPDATES();
}
