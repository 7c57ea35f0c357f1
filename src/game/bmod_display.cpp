// The battle screen: the slice tree of the backdrop and the slots, the
// floating harm texts, the hero panel, the caption, the hero's menus and the
// target cursors. The panel and menus are laid out for a 320-pixel design.
#include <algorithm>

#include "foundation/array.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "gamedata/boxes.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/heroes.h"
#include "gamedata/textboxes.h"
#include "gamedata/uicolors.h"
#include "graphics/primitives.h"
#include "graphics/spritetype.h"
#include "graphics/text.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"

namespace {

// These are positions in UILOOK, not colours, and must go through that table before drawing.
constexpr int32_t UI_TIME_BAR = 9, UI_TIME_BAR_FULL = 10, UI_SPELL_DESCRIPTION = 15, UI_BATTLE_DAMAGE = 38,
                  UI_MP_BAR = 52;
// The HP box is 89 wide from x 136 and the bar starts at 137, which leaves one pixel of edge on
// both sides.
constexpr int32_t BAR_LENGTH = 87;
constexpr int32_t CHAR_W = 8;
const std::string UP_ARROW(1, static_cast<char>(24));
// A text centred on x and kept on the screen.
constexpr int32_t CENTRED_ON_X_SHOWN = 101000000;
// The caption box is centred on the screen's middle, 14 above its bottom;
// its text 19 above the bottom.
constexpr int32_t CAPTION_BOX_Y = 60599986, CAPTION_TEXT_Y = 60599981;

// Assumes one 8-pixel cell for each byte, so a 5-letter name is 40 wide.
int32_t width_of(const std::string& text) {
    return CHAR_W * static_cast<int32_t>(text.size());
}

void show_sorted(BATTLESPRITE& b, int32_t slot) {
    b.SL->Visible = YES;
    ChangeSpriteSlice(b.SPRITE, SPRTYPEINVALID, -1, -2, -1, b.D != 0 ? 1 : 0);
    // The appearing effect wins over the death fade while both could apply. An APPEARTYPE below 0
    // means there is none.
    if (IS_ENEMY(slot) && b.APPEARTYPE >= 0 && b.DISSOLVE_APPEAR <= b.APPEARTIME()) {
        const int32_t t = b.APPEARTIME();
        // Plays the dissolve backwards: with t at 10, a DISSOLVE_APPEAR of 0 passes 10, fully
        // dissolved, and 10 passes 0, fully shown.
        DissolveSpriteSlice(b.SPRITE, b.APPEARTYPE, t, t - b.DISSOLVE_APPEAR, false, false);
    } else if (IS_ENEMY(slot) && b.DISSOLVE > 0 && b.FLEE == 0) {
        // Fleeing enemies are kept out because TRIGGERFADE gives them a DISSOLVE based on their
        // distance, which does not fit DEATHTIME. For the others DISSOLVE starts at t, so the step
        // passed grows from 0.
        const int32_t t = b.DEATHTIME();
        DissolveSpriteSlice(b.SPRITE, b.DEATHTYPE, t, t - b.DISSOLVE, false, false);
    } else {
        // Clears an effect left from before, for instance after RESET_ENEMY_STATE has put DISSOLVE
        // back to 0 in the middle of a fade.
        CancelSpriteSliceDissolve(b.SPRITE);
    }
    // Sorts by the sprite's bottom edge, with the slot settling ties: Y 100, height 40 and slot 5
    // give 140005. The factor keeps the slot from ever outweighing a pixel.
    b.SL->Sorter = (b.SL->Y + b.SL->Height) * 1000 + slot;
}

// A menu cell: plain text in col, on a background colour when bg is not 0.
void cell(const std::string& text, int32_t x, int32_t y, int32_t col, int32_t bg, int32_t page) {
    TEXTCOLOR(col, bg);
    PRINTSTR(text, x, y, page);
}

// The colour and background of a menu cell: the pointer's flashes on
// Highlight A, the hovered one is tinted.
void cell_colours(const BATTLESTATE& bat, bool enabled, bool pointed, bool hovered, int32_t& col, int32_t& bg) {
    bg = 0;
    col = UILOOK[enabled ? UI_MENU_ITEM : UI_DISABLED];
    if (pointed) {
        // TOG is added to the index before the lookup, so the flash depends on the two colours
        // being neighbours in UILOOK.
        col = UILOOK[(enabled ? UI_SELECTED : UI_SELECTED_DISABLED) + bat.TOG];
        bg = UILOOK[UI_HIGHLIGHT_A];
    }
    // Comes last, so a cell both pointed at and hovered keeps the highlight background and gets a
    // tinted text colour.
    if (hovered) col = MOUSE_HOVER_TINTED_COLOR(col);
}

// def: the hero's definition, loaded for the battle.
void hero_panel_row(BATTLESTATE& bat, BATTLESPRITE& b, const HERODEF& def, int32_t i, int32_t page) {
    const int32_t row = 10 * i;
    if (PREFBIT(prefNoReadyMeter) == NO) {
        int32_t col = UILOOK[b.READY != NO ? UI_TIME_BAR_FULL : UI_TIME_BAR];
        EDGEBOXSTYLE(1, row + 4, 132, 11, 0, page, true, true);
        // A fallen hero keeps the empty box without a bar.
        if (b.STAT.CUR.HP > 0) {
            // The divisor fits the meter to the box: 1000 / 7.7 rounds to 130, the box's 132 less
            // its two edges.
            int32_t length = round_to_int32_saturating(b.READY_METER / 7.7);
            // While an attack is pending, under way or blocking the hero, the bar stands full but
            // in the filling colour, which tells it apart from a hero who is ready to choose.
            if (BLOCKED_BY_ATTACK(bat, i) || b.ATTACK > 0 || (bat.ATK.ID >= 0 && bat.ACTING == i)) {
                length = 130;
                col = UILOOK[UI_TIME_BAR];
            }
            RECTANGLE(2, row + 5, length, 9, col, page);
        }
    }
    int32_t texty = row + 5;
    const bool hide_hp = SHOULD_HIDE_HERO_STAT(def, 0);
    int32_t col = 0;
    if (PREFBIT(prefNoHpMeter) == NO && !hide_hp) {
        // Moves LIFEMETER one step and returns the colour, so the bar's animation advances once
        // for each drawing of the panel.
        UPDATE_STAT_METER(bat, b.LIFEMETER, BAR_LENGTH, b.STAT.CUR.HP, b.STAT.MAX.HP, UI_HEALTH, col);
        EDGEBOXSTYLE(136, row + 4, 89, 11, 0, page, true, true);
        RECTANGLE(137, row + 5, round_to_int32_saturating(b.LIFEMETER), 9, col, page);
    }
    if (PREFBIT(prefMpMeter) != NO && !SHOULD_HIDE_HERO_STAT(def, 1)) {
        UPDATE_STAT_METER(bat, b.MPMETER, BAR_LENGTH, b.STAT.CUR.MP, b.STAT.MAX.MP, UI_MP_BAR, col);
        // Drawn after the HP bar because it lies on top of it: in row 0 the HP bar covers y 5 to
        // 13 and this strip 12 and 13. The text then moves up a pixel to make room.
        RECTANGLE(137, row + 12, round_to_int32_saturating(b.MPMETER), 2, col, page);
        texty--;
    }
    const bool menu_open = bat.HERO_TURN == i && bat.MENU_MODE == BATMENUHERO;
    const int32_t textcol = menu_open ? UILOOK[UI_SELECTED + bat.TOG] : UILOOK[UI_MENU_ITEM];
    // Right-aligned: whatever its length, the name ends at x 128, just short of the HP box.
    EDGEPRINT(b.NAME, 128 - width_of(b.NAME), row + 5, textcol, page);
    if (!hide_hp)
        EDGEPRINT(std::to_string(b.STAT.CUR.HP) + "/" + std::to_string(b.STAT.MAX.HP), 136, texty, textcol, page);
    struct Mark {
        int32_t stat, icon_word;
    };
    static constexpr Mark marks[] = {
        {STAT_POISON, genPoisonIcon}, {STAT_STUN, genStunIcon}, {STAT_MUTE, genMuteIcon}, {STAT_REGEN, genRegenIcon}};
    // Icons run from the right edge to the left, and x moves on only after one is drawn, so
    // inactive ailments leave no gap.
    int32_t x = 217;
    for (const Mark& m : marks) {
        if (b.STAT.CUR.STA(m.stat) >= b.STAT.MAX.STA(m.stat)) continue;
        EDGEPRINT(std::string(1, static_cast<char>(GEN[m.icon_word])), x, texty, textcol, page);
        x -= CHAR_W;
    }
}

void draw_caption(BATTLESTATE& bat, int32_t page) {
    if (bat.CAPTION_TIME <= 0) return;
    // The time runs down during the delay as well, so the delay is taken out of it: time 10 with
    // delay 3 gives three blank draws and seven with the caption.
    bat.CAPTION_TIME--;
    if (bat.CAPTION_DELAY > 0) {
        bat.CAPTION_DELAY--;
        return;
    }
    CENTERBOX(POS_FROM_CENTRE, CAPTION_BOX_Y, 310, 16, 0 + 1, page);
    EDGEPRINT(bat.CAPTION, POS_CENTRE, CAPTION_TEXT_Y, UILOOK[UI_TEXT], page);
}

void draw_spell_menu(const BATTLESTATE& bat, int32_t page) {
    EDGEBOXSTYLE(5, 6, 310, 95, 0, page);
    const int32_t edge = BOXLOOK[0].EDGECOL;
    // Positions 0 to 23 are spells and 24 is the cancel entry. This test guards the reads of
    // SPELL[SPTR] below.
    const bool on_spell = bat.SPTR >= 0 && bat.SPTR < 24;
    if (on_spell && !bat.SPELL[bat.SPTR].NAME.empty()) DRAWLINE(5, 74, 5 + 310 - 1, 74, edge, page);
    DRAWLINE(5, 87, 5 + 310 - 1, 87, edge, page);
    int32_t col = 0, bg = 0;
    for (int32_t s = 0; s < 24; s++) {
        const SPELLMENUITEM& spell = bat.SPELL[s];
        cell_colours(bat, spell.ENABLE != NO, bat.SPTR == s, bat.SPTR_HOVER == s, col, bg);
        // Three columns, filled row by row: s 7 is column 1, row 2, at x 120, y 24.
        cell(spell.NAME, 16 + 104 * (s % 3), 8 + 8 * (s / 3), col, bg, page);
    }
    cell_colours(bat, true, bat.SPTR == 24, bat.SPTR_HOVER == 24, col, bg);
    cell(bat.CANCEL_SPELL_CAPTION, 9, 90, col, bg, page);
    if (!on_spell) return;
    const SPELLMENUITEM& spell = bat.SPELL[bat.SPTR];
    const int32_t desc = UILOOK[UI_SPELL_DESCRIPTION];
    cell(spell.DESC, 9, 77, desc, 0, page);
    // A long cost loses its beginning, not its end. Thirty characters are 240 pixels, so the
    // right-aligned text starts no further left than x 71.
    const std::string cost = spell.COST.size() > 30 ? spell.COST.substr(spell.COST.size() - 30) : spell.COST;
    cell(cost, 311 - width_of(cost), 90, desc, 0, page);
}

void draw_item_menu(BATTLESTATE& bat, int32_t page) {
    const int32_t last = LAST_INV_SLOT();
    // Grows by 8 for each row of three until it reaches 78: a last slot of 11 gives four rows and
    // a height of 40.
    const int32_t h = std::min(78, ((last + 1) / 3) * 8 + 8);
    // The menu counts slots but the scrollbar counts rows, hence the division by 3.
    bat.INV_SCROLL.TOP = bat.ITEM.TOP / 3;
    bat.INV_SCROLL.PT = bat.ITEM.PT / 3;
    bat.INV_SCROLL.LAST = last / 3;
    bat.INV_SCROLL_RECT.HIGH = h - 2;
    EDGEBOXSTYLE(8, 4, 304, h, 0, page);
    DRAW_SCROLLBAR(bat.INV_SCROLL, bat.INV_SCROLL_RECT, 0, page);
    const int32_t top = bat.ITEM.TOP;
    int32_t col = 0, bg = 0;
    // Shows at most 27 slots, nine rows of three, and stays inside INVENTORY even if TOP or the
    // last slot lies outside it.
    for (int32_t k = std::max(top, 0); k <= std::min(top + 26, std::min(last, INVENTORY_SLOTS - 1)); k++) {
        const bool usable = READBIT(bat.IUSE, 0, k) != 0;
        cell_colours(bat, usable, bat.ITEM.PT == k, bat.ITEM.HOVER == k, col, bg);
        // The column comes from the slot itself and the row from its distance to top, so TOP must
        // be a multiple of 3. With top 6, slot 10 is column 1, row 1, at x 116, y 16.
        cell(INVENTORY[k].TEXT, 20 + 96 * (k % 3), 8 + 8 * ((k - top) / 3), col, bg, page);
    }
    EDGEBOXSTYLE(8, h + 4, 304, 16, 0, page);
    cell(bat.ITEM_DESC, 12, h + 8, UILOOK[UI_SPELL_DESCRIPTION], 0, page);
}

void draw_hero_turn(BATTLESTATE& bat, BattleSlots& bslot, int32_t page) {
    UPDATE_BATTLE_MENU(bat, bslot);
    // Relies on the caller having checked that HERO_TURN is 0 to 3.
    BATTLESPRITE& hero = bslot[bat.HERO_TURN];
    hero.MENUST.ACTIVE = bat.MENU_MODE == BATMENUHERO ? YES : NO;
    DRAW_MENU(hero.BATMENU, hero.MENUST, page);
    if (bat.TARG.MODE == TARGNONE && PREFBIT(prefNoHeroCursor) == NO) {
        // Half the sprite's width less half of the 8-pixel arrow: X 200 and W 32 put the arrow at
        // 212.
        const int32_t x = round_to_int32_saturating(hero.X() + hero.W() / 2.0 - 4);
        EDGEPRINT(UP_ARROW, x, hero.Y() + 2 * bat.TOG - 5, UILOOK[UI_SELECTED + bat.TOG], page);
    }
    if (bat.MENU_MODE == BATMENUSPELL) draw_spell_menu(bat, page);
    if (bat.MENU_MODE == BATMENUITEM) draw_item_menu(bat, page);
}

void draw_target_cursors(const BATTLESTATE& bat, const BattleSlots& bslot, int32_t page) {
    const TARGETTINGSTATE& targ = bat.TARG;
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        const BATTLESPRITE& b = bslot[i];
        const int32_t x = BOUND(b.X() + b.CURSORPOS.X + b.W() / 2, 10, GEN[genResolutionX] - 10);
        // Keeping y at 10 or more leaves room for the name, which is printed 10 above the arrow.
        const int32_t y = BOUND(b.Y() + b.CURSORPOS.Y, 10, GEN[genResolutionY] - 10);
        if (targ.HOVER == i)
            EDGEPRINT(targ.MASK[i] != NO ? UP_ARROW : "X", x - 4, y, UILOOK[UI_SELECTED_DISABLED + bat.TOG], page);
        // Drawn after the hover mark at the same spot, so the arrow of a chosen target covers it.
        if (targ.SELECTED[i] != NO || targ.POINTER == i) {
            const int32_t col = UILOOK[UI_SELECTED + bat.TOG];
            EDGEPRINT(UP_ARROW, x - 4, y, col, page);
            EDGEPRINT(b.NAME, x + CENTRED_ON_X_SHOWN, y - 10, col, page);
        }
    }
}

}  // namespace

void SETUP_BATTLE_SLICES(BATTLESTATE& bat) {
    bat.ROOT_SL = NewSliceOfType(slContainer, nullptr, 0);
    bat.ROOT_SL->Fill = YES;
    bat.BACKDROP_SL = NewSliceOfType(slSprite, bat.ROOT_SL, 0);
    CenterSlice(bat.BACKDROP_SL);
    bat.BATTLEFIELD_SL = NewSliceOfType(slContainer, bat.ROOT_SL, 0);
    bat.BATTLEFIELD_SL->Fill = YES;
    // Custom sorting goes by the Sorter values that show_sorted writes for the slots.
    bat.BATTLEFIELD_SL->AutoSort = SLAUTOSORTCUSTOM;
}

void SETUP_BATTLESPRITE_SLICE(BATTLESPRITE& bspr, BATTLESTATE& bat, int32_t sprtype, int32_t spritenum,
                              int32_t pal, bool keep_existing) {
    // With keep_existing the container stays and just its picture changes, as CHANGEFOE needs;
    // LOADFOE asks for a fresh one. A slot without a container gets a new one either way.
    if (!keep_existing || !bspr.SL) {
        if (bspr.SL) DeleteSlice(bspr.SL);
        bspr.SL = NewSliceOfType(slContainer, bat.BATTLEFIELD_SL, 0);
        bspr.SPRITE = NewSliceOfType(slSprite, bspr.SL, 0);
    }
    ChangeSpriteSlice(bspr.SPRITE, sprtype, spritenum, pal);
    // The picture must be loaded before the next two lines, which copy its size to the container.
    LoadSpriteSliceImage(bspr.SPRITE, false);
    bspr.SL->Width = bspr.SPRITE->Width;
    bspr.SL->Height = bspr.SPRITE->Height;
}

void SETUP_ENEMY_SLICE(BATTLESPRITE& bspr, BATTLESTATE& bat, bool keep_existing) {
    SETUP_BATTLESPRITE_SLICE(bspr, bat, bspr.ENEMY.SIZE + 1, bspr.ENEMY.PIC, bspr.ENEMY.PAL, keep_existing);
}

void UPDATE_BATTLE_SLICES(BattleSlots& bslot) {
    for (int32_t slot = 0; slot < BATTLE_SLOT_COUNT; slot++) {
        BATTLESPRITE& b = bslot[slot];
        if (!b.SL) continue;
        // CHECK_DEATH turns VIS off at once, so DISSOLVE is what keeps a dying enemy on screen
        // until its fade is over.
        if (b.VIS != NO || b.DISSOLVE > 0)
            show_sorted(b, slot);
        else
            b.SL->Visible = NO;
    }
}

void DRAW_DAMAGE_TEXT(BattleSlots& bslot, int32_t page) {
    const int32_t ticks = GEN[genDamageDisplayTicks];
    const int32_t rise_total = GEN[genDamageDisplayRise];
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        HARMTEXT& harm = bslot[i].HARM;
        if (harm.TICKS <= 0) continue;
        int32_t rise = 0;
        // A display time of 0 would divide by zero; the text then does not rise. Otherwise it
        // climbs evenly: rise 12 over 6 ticks, with 4 left, is 4 pixels up.
        if (ticks != 0)
            rise = round_to_int32_saturating(static_cast<double>(rise_total) / ticks *
                                             (static_cast<double>(ticks) - harm.TICKS));
        EDGEPRINT(harm.TEXT, harm.POS.X - 4 * static_cast<int32_t>(harm.TEXT.size()), harm.POS.Y - rise, harm.COL,
                  page);
        harm.TICKS--;
        // The default colour returns once the text is gone, so a special colour does not carry
        // over to the next harm.
        if (harm.TICKS == 0) harm.COL = UILOOK[UI_BATTLE_DAMAGE];
    }
}

void UPDATE_STAT_METER(const BATTLESTATE& bat, double& meter, int32_t length, int32_t current, int32_t maximum,
                       int32_t uicol, int32_t& col) {
    // Treating the maximum as at least 1 avoids a division by zero, and the clamp holds a stat
    // above its maximum at a full bar.
    const double target = length * std::clamp(static_cast<double>(current) / std::max(maximum, 1), 0.0, 1.0);
    // Each call covers a fifteenth of the gap plus 1: from 0 towards 87 the first step is 6.8. The
    // extra 1 makes the meter arrive, and min or max stops it exactly on the target.
    if (meter < target)
        meter = std::min(target, meter + (target - meter) / 15 + 1);
    else if (meter > target)
        meter = std::max(target, meter - 1 - (meter - target) / 15);
    col = UILOOK[uicol];
    // The exact comparison works because a full meter lands on length itself. A stat above its
    // maximum, say 120 of 100, then flashes while the hero menu is the current mode.
    if (meter == length && current > maximum && bat.MENU_MODE == BATMENUHERO) col = UILOOK[uicol + bat.TOG];
}

void BATTLE_DISPLAY(BATTLESTATE& bat, BattleSlots& bslot, HeroDefs& st, int32_t page) {
    // The panel, menus and cursors belong to the fight and vanish once the victory sequence
    // starts; the tag display below is drawn in either case, on top of the rest.
    if (bat.VIC.STATE == VICNONE) {
        for (int32_t i = 0; i < 4; i++)
            if (GAM.HERO[i].ID >= 0) hero_panel_row(bat, bslot[i], st[i], i, page);
        draw_caption(bat, page);
        if (bat.HERO_TURN >= 0 && bat.HERO_TURN <= 3) draw_hero_turn(bat, bslot, page);
        if (bat.TARG.MODE > TARGNONE) draw_target_cursors(bat, bslot, page);
    }
    if (GAM.DEBUG_SHOWTAGS != NO && mapscreen_hooks.tagdisplay) mapscreen_hooks.tagdisplay(page);
}
