// Items and attacks used outside battle, and the target picker.
#include "game/itemuse.h"

#include <algorithm>
#include <array>
#include <vector>

#include "backends/audiofile.h"
#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/numbers.h"
#include "foundation/util.h"
#include "game/bmod.h"
#include "game/bmodsubs.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menustack.h"
#include "game/menustuf.h"
#include "game/moresubs.h"
#include "game/walkabouts.h"
#include "game/yetmore2.h"
#include "gamedata/attacks.h"
#include "gamedata/boxes.h"
#include "gamedata/gamestrings.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/loading.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "slices/slices.h"

namespace oobtarg {
// The target slot, shared by the picker and its drawing code. It outlives a picker, so the next
// one starts on the same hero if that hero is still valid; -1 means nobody.
int32_t TARG = -1;
// Whether the whole party is targeted. Also kept between pickers, but only carried over for
// attacks that offer the choice.
bool SPREAD = false;
}  // namespace oobtarg

namespace {

constexpr int32_t ITEM_TEACHES = 50;        // spell taught, attack + 1
constexpr int32_t ITEM_OUTSIDE_USE = 51;    // > 0 attack + 1, < 0 minus a text box
constexpr int32_t ITEM_CONSUMABILITY = 73;  // 1 used up by use
constexpr int32_t TARG_CLASS_DEAD_ONLY = 10;
// The rows are drawn and hit-tested with the same numbers. Slot 2 has its top at 8 + 20 * 2 = 48.
constexpr int32_t ROW_X = 84, ROW_Y = 8, ROW_W = 152, ROW_H = 20;
constexpr int32_t DRAG_TO_SPREAD = 20;

bool party_slot(int32_t slot) {
    return slot >= 0 && slot < PARTY_SLOTS;
}

// A negative ID marks an empty place in the party. The range check comes first, so any slot number
// may be passed.
bool present(int32_t slot) {
    return party_slot(slot) && GAM.HERO[slot].ID >= 0;
}

bool pressed(int32_t control) {
    return KEYVAL(control) > 1;
}

// A cap of 0 or less means no limit. With a cap of 999, 1200 becomes 999 and 500 stays.
int32_t capped(int32_t stat, int32_t value) {
    const int32_t cap = GEN[genStatCaps + stat];
    return cap > 0 ? std::min(value, cap) : value;
}

// The attacker unit of an item: each value averaged over the active heroes,
// halves to even.
void average_party(BATTLESPRITE& unit) {
    // Summed in 64 bits, so four large stats cannot overflow before the division.
    std::array<int64_t, STAT_COUNT> cur{}, max{};
    int32_t count = 0;
    for (int32_t slot = 0; slot < 4; slot++) {
        if (!present(slot)) continue;
        count++;
        for (int32_t s = 0; s < STAT_COUNT; s++) {
            cur[s] += GAM.HERO[slot].STAT.CUR.STA(s);
            max[s] += GAM.HERO[slot].STAT.MAX.STA(s);
        }
    }
    // With no active hero the unit keeps its initial values, and the division by zero below is
    // avoided.
    if (count == 0) return;
    for (int32_t s = 0; s < STAT_COUNT; s++) {
        // Heroes with 0 HP count as well. Current HP of 10 and 15 average 12.5 and give 12.
        unit.STAT.CUR.STA(s) = round_to_int32_saturating(static_cast<double>(cur[s]) / count);
        unit.STAT.MAX.STA(s) = round_to_int32_saturating(static_cast<double>(max[s]) / count);
    }
}

// One hero row's text in the picker.
std::string row_text(const HEROSTATE& hero, int32_t attack_id, int32_t learn_id, const ATTACKDATA& atk) {
    if (attack_id < 0) return learn_id >= 0 ? hero.NAME : "";
    const int32_t stat = atk.TARG_STAT;
    const std::string name = stat >= 0 && stat < static_cast<int32_t>(STATNAMES.size()) ? STATNAMES[stat] : "";
    // The first two stats are shown as current and maximum, such as 12/40. The others show the
    // current value only, and a target stat above 11 falls back to the hero's name.
    if (stat == 0 || stat == 1)
        return name + " " + std::to_string(hero.STAT.CUR.STA(stat)) + "/" + std::to_string(hero.STAT.MAX.STA(stat));
    if (stat >= 2 && stat <= 11) return name + " " + std::to_string(hero.STAT.CUR.STA(stat));
    return hero.NAME;
}

// What one picker needs for drawing and hit tests. The target and the spread flag are not in here
// but in oobtarg.
struct Picker {
    int32_t attack_id, learn_id, xoff;
    ATTACKDATA atk, learned;
    bool may_spread = false, must_spread = false;
    // Animation counters advanced once per tick: tog flips between 0 and 1, wtog runs through 0 to
    // 3.
    int32_t tog = 0, wtog = 0;

    void draw(int32_t page, int32_t backdrop, const std::string& caption) const {
        const int32_t targ = oobtarg::TARG;
        COPYPAGE(backdrop, VPAGE);
        CENTERBOX(160 + xoff, 47, 160, 88, 2, page);
        if (!oobtarg::SPREAD && targ >= 0)
            RECTANGLE(ROW_X + xoff, ROW_Y + ROW_H * targ, ROW_W, ROW_H, UILOOK[UI_HIGHLIGHT_B], page);
        if (oobtarg::SPREAD)
            RECTANGLE(ROW_X + xoff, ROW_Y, ROW_W, ROW_H * 4, UILOOK[tog ? UI_HIGHLIGHT_B : UI_BACKGROUND], page);
        // HEROW is indexed by rank among the present heroes, not by party slot. With slots 0 and 2
        // filled, slot 2 uses HEROW[1] but is still drawn in row 2.
        int32_t rank = 0;
        for (int32_t slot = 0; slot < 4; slot++) {
            if (!present(slot)) continue;
            Slice* walkabout = HEROW[rank++].SL;
            const bool is_target = slot == targ;
            if (walkabout) {
                // Halving wtog holds each of the two frames for two ticks. Heroes who are not the
                // target stand still on frame 0.
                SET_WALKABOUT_FRAME(walkabout, 2, is_target ? wtog / 2 : 0);
                if (Slice* sprite = LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, walkabout, -1))
                    DrawSliceAt(sprite, 89 + xoff, ROW_Y + ROW_H * slot, 20, 20, page, true);
            }
            // Adding tog makes the target's name flash, which relies on the second selected colour
            // following UI_SELECTED directly.
            const int32_t col = UILOOK[is_target ? UI_SELECTED + tog : UI_MENU_ITEM];
            const std::string text = row_text(GAM.HERO[slot], attack_id, learn_id, atk);
            if (!text.empty()) EDGEPRINT(text, 119 + xoff, 16 + ROW_H * slot, col, page);
        }
        // The box is sized for 8 pixels a character plus a margin: an 11-character caption gives
        // 120.
        CENTERFUZ(160 + xoff, 100, static_cast<int32_t>(caption.size()) * 8 + 32, 16, 4, page);
        TEXTCOLOR(UILOOK[UI_TEXT], 0);
        PRINTSTR(caption, POS_CENTRE + xoff, 95, page);
    }

    // Shows "<hero> learned <spell>" until a key.
    void show_learned(int32_t page) const {
        const std::string msg =
            GAM.HERO[oobtarg::TARG].NAME + " " + READGLOBALSTRING(124, "learned", 10) + " " + learned.NAME;
        CENTERBOX(160 + xoff, 100, std::min(static_cast<int32_t>(msg.size()) * 8 + 16, 320), 24, 1, page);
        TEXTCOLOR(UILOOK[UI_TEXT], 0);
        PRINTSTR(msg, POS_CENTRE_SHOWN + xoff, 95, page);
        // The sound is stored plus one, so 0 means none and 5 plays sound 4.
        if (learned.LEARN_SOUND_EFFECT > 0) PLAYSFX(learned.LEARN_SOUND_EFFECT - 1, 0, 1.0f);
        SETVISPAGE(VPAGE);
        WAITFORANYKEY();
    }

    // The row under the mouse (the last match), or -1.
    int32_t hovered_row(int32_t page) const {
        const MOUSEINFO& mouse = READMOUSE();
        const Frame* view = page >= 0 && page < static_cast<int32_t>(VPAGES.size()) ? VPAGES[page] : nullptr;
        const Frame* base = VPAGES[VPAGE];
        XYPAIR origin{0, 0};
        if (view && base && view->base == base && base->pitch > 0) {
            // When page is a view into the VPAGE frame, its offset follows from the distance
            // between the pixel pointers. With a pitch of 400, a distance of 8040 means column 40,
            // row 20. The mouse position is then shifted by that.
            const ptrdiff_t at = view->image - base->image;
            origin = {static_cast<int32_t>(at % base->pitch), static_cast<int32_t>(at / base->pitch)};
        }
        const XYPAIR p{mouse.x - origin.X, mouse.y - origin.Y};
        int32_t row = -1;
        for (int32_t i = 0; i < 4; i++)
            if (RECT_COLLIDE_POINT(RECTTYPE{ROW_X + xoff, ROW_Y + ROW_H * i, ROW_W, ROW_H}, p)) row = i;
        return row;
    }
};

}  // namespace

std::vector<int32_t> item_record_words(int32_t item_id) {
    // Sized so that the highest word read here, 73, exists even if the record is shorter. Words
    // that are not loaded stay 0, which reads as no such property.
    std::vector<int32_t> buf(static_cast<size_t>(std::max(DIMBINSIZE(12), ITEM_CONSUMABILITY) + 1), 0);
    LOADITEMDATA(buf, item_id);
    return buf;
}

// ---- What items do ------------------------------------------------------------------------------

bool USE_ITEM_BY_ID(int32_t item_id, int32_t& trigger_box, const std::string& name_override) {
    const std::vector<int32_t> rec = item_record_words(item_id);
    const std::string caption = name_override.empty() ? READBADBINSTRING(rec, 0, 8) : name_override;
    if (rec[ITEM_TEACHES] >= 1) {
        MENUSOUND(GEN[genAcceptSound]);
        return MENU_ATTACK_TARG_PICKER(-1, rec[ITEM_TEACHES] - 1, -1, caption, 0, true);
    }
    if (rec[ITEM_OUTSIDE_USE] >= 1) {
        MENUSOUND(GEN[genAcceptSound]);
        return MENU_ATTACK_TARG_PICKER(rec[ITEM_OUTSIDE_USE] - 1, -1, -1, caption, 0, true);
    }
    if (rec[ITEM_OUTSIDE_USE] < 0) {
        // Only this branch writes trigger_box: a word of -7 asks for box 7. The box itself is left
        // to the caller.
        trigger_box = -rec[ITEM_OUTSIDE_USE];
        return true;
    }
    return false;
}

bool USE_ITEM_IN_SLOT(int32_t slot, int32_t& trigger_box, bool& consumed) {
    consumed = false;
    if (slot < 0 || slot >= INVENTORY_SLOTS || INVENTORY[slot].USED == NO) return false;
    // The record, name and caption are all fetched before the use, because CONSUMEITEM may empty
    // the slot.
    const std::vector<int32_t> rec = item_record_words(INVENTORY[slot].ID);
    const std::string name = READBADBINSTRING(rec, 0, 8);
    const bool used_up = rec[ITEM_CONSUMABILITY] == 1;
    const int32_t attack = rec[ITEM_OUTSIDE_USE] - 1;
    // Mirrors the order in USE_ITEM_BY_ID, where teaching wins over the attack.
    const bool attack_item = rec[ITEM_OUTSIDE_USE] >= 1 && rec[ITEM_TEACHES] <= 0;
    const std::string caption = INVENTORY[slot].TEXT;
    // A cancelled picker or a failed lesson returns here, before anything is consumed.
    if (!USE_ITEM_BY_ID(INVENTORY[slot].ID, trigger_box, caption)) return false;
    if (used_up && CONSUMEITEM(slot) != NO) {
        // Only for attacks, where the party's new stats are worth seeing. The caption is the name
        // padded to 8 with a count of 0, and the last argument keeps the picker from applying the
        // attack again.
        if (attack_item) {
            // The emptied stack is shown once more, with the party as it is now.
            MENU_ATTACK_TARG_PICKER(attack, -1, -1, RPAD(name, " ", 8) + std::string(1, '\x01') + " 0", 0, false);
            MENUSOUND(GEN[genCancelSound]);
        }
        consumed = true;
    }
    return true;
}

// ---- Targets ------------------------------------------------------------------------------------

bool CHKOOBTARG(int32_t target, int32_t atk) {
    if (!present(target) || atk < -1 || atk > GEN[genLastAttack]) return false;
    const int32_t hp = GAM.HERO[target].STAT.CUR.HP;
    if (atk >= 0) {
        ATTACKDATA attack;
        LOADATTACKDATA(attack, atk);
        // A hero at 0 HP is valid only for an attack that can hit the dead; otherwise the last
        // line refuses them.
        if (hp == 0 && ATTACK_CAN_HIT_DEAD(0, attack, false)) return true;
        if (hp > 0 && attack.TARG_CLASS == TARG_CLASS_DEAD_ONLY) return false;
    }
    return hp != 0;
}

// Steps through the four active slots with wrap-around until one is valid. Four steps return to
// the start, so if only the current hero qualifies, the target stays put.
bool GETOOBTARG(int32_t search_direction, int32_t& target, int32_t atk, bool recheck) {
    // Stepping back once makes the first step land on the current target again: with direction 1,
    // target 2 becomes 1 and is tested as 2. So it moves on only if it no longer qualifies.
    if (recheck) target -= search_direction;
    for (int32_t i = 0; i < 4; i++) {
        LOOPVAR(target, 0, 3, search_direction);
        if (CHKOOBTARG(target, atk)) return true;
    }
    target = -1;
    return false;
}

bool MENU_ATTACK_TARG_PICKER(int32_t attack_id, int32_t learn_id, int32_t attacker, const std::string& use_caption,
                             int32_t x_offset, bool really_use_attack) {
    Picker p{attack_id, learn_id, x_offset, {}, {}};
    const int32_t page = COMPATPAGE();
    const int32_t backdrop = DUPLICATEPAGE(VPAGE);
    if (attack_id >= 0) {
        LOADATTACKDATA(p.atk, attack_id);
        // A TARG_SET of 2 lets the player choose between one hero and all; 1 forces all.
        p.may_spread = p.atk.TARG_SET == 2;
        p.must_spread = p.atk.TARG_SET == 1;
    }
    if (learn_id >= 0) LOADATTACKDATA(p.learned, learn_id);
    int32_t& targ = oobtarg::TARG;
    bool& spread = oobtarg::SPREAD;
    // The remembered target may be gone or not fit this attack. Then the first valid slot is
    // taken, or -1 if there is none.
    if (!CHKOOBTARG(targ, attack_id)) {
        targ = -1;
        for (int32_t slot = 0; slot < 4 && targ < 0; slot++)
            if (CHKOOBTARG(slot, attack_id)) targ = slot;
    }
    // The order matters: the left-over flag is dropped first, then set again for attacks that must
    // spread.
    if (!p.may_spread) spread = false;
    if (p.must_spread) spread = true;

    bool result = false;
    SETKEYS();
    while (true) {
        SETWAIT(SPEEDCONTROL, 0);
        SETKEYS();
        p.tog ^= 1;
        LOOPVAR(p.wtog, 0, 3, 1);
        PLAYTIMER();
        bool effect = false;
        if (pressed(ctlCancel)) {
            MENUSOUND(GEN[genCancelSound]);
            break;
        }
        // With the whole party targeted there is no single row to move.
        if (!spread) {
            if (pressed(ctlUp)) {
                GETOOBTARG(-1, targ, attack_id, false);
                MENUSOUND(GEN[genCursorSound]);
            }
            if (pressed(ctlDown)) {
                GETOOBTARG(1, targ, attack_id, false);
                MENUSOUND(GEN[genCursorSound]);
            }
        }
        if (p.may_spread && (pressed(ctlLeft) || pressed(ctlRight))) {
            MENUSOUND(GEN[genCursorSound]);
            spread = !spread;
        }
        if (pressed(ctlUse)) effect = true;
        // Taken after the keyboard has been handled. Those changes have already made their sound,
        // so the comparison further down plays it for mouse changes only.
        const int32_t old_targ = targ;
        const bool old_spread = spread;
        if (GET_GEN_BOOL("/mouse/mouse_menus")) {
            const MOUSEINFO& mouse = READMOUSE();
            const bool left = (mouse.release & MOUSELEFT) != 0, right = (mouse.release & MOUSERIGHT) != 0;
            const int32_t row = p.hovered_row(page);
            // A click outside the rows cancels the picker.
            if ((left || right) && row < 0) {
                MENUSOUND(GEN[genCancelSound]);
                break;
            }
            if (!spread && row >= 0) {
                // A right release, or a left release after a drag of more than 20, switches to the
                // whole party.
                if (p.may_spread && (right || (left && mouse.drag_dist > DRAG_TO_SPREAD))) spread = true;
                // Spread is tested again so that the release that just switched to the whole party
                // does not also pick a row.
                if (!spread && left) {
                    // As on the item screen, the first click selects and a click on the selected
                    // hero confirms.
                    if (row == targ) {
                        effect = true;
                    } else if (CHKOOBTARG(row, attack_id)) {
                        targ = row;
                        spread = false;
                    } else {
                        MENUSOUND(GEN[genCancelSound]);
                    }
                }
            } else if (spread && row >= 0) {
                // With the whole party targeted it does not matter which row is clicked.
                if (left) effect = true;
                if (right && !p.must_spread) spread = false;
            }
        }
        if (targ != old_targ || spread != old_spread) MENUSOUND(GEN[genCursorSound]);
        if (effect) {
            if (targ == -1) {
                MENUSOUND(GEN[genCancelSound]);
                break;
            }
            if (learn_id >= 0) {
                // TRYLEARN takes the attack plus one, the form in which heroes store spells. If it
                // fails, the picker closes with false and the item is kept.
                if (TRYLEARN(targ, learn_id + 1)) {
                    MENUSOUND(GEN[genLearnSfx]);
                    p.show_learned(page);
                    result = true;
                } else {
                    MENUSOUND(GEN[genCantLearnSfx]);
                }
            } else if (attack_id >= 0 && really_use_attack) {
                if (OUTSIDE_BATTLE_CURE(attack_id, targ, attacker, spread)) result = true;
            }
            // One confirmation ends the picker, whatever came of it. The item screen opens a new
            // one to use the item again.
            break;
        }
        p.draw(page, backdrop, use_caption);
        SETVISPAGE(VPAGE);
        DOWAIT();
    }
    // Every way out of the loop is a break that leads here, so both pages are freed after a cancel
    // as well.
    SETKEYS();
    FREEPAGE(page);
    FREEPAGE(backdrop);
    return result;
}

// ---- Effects ------------------------------------------------------------------------------------

bool OUTSIDE_BATTLE_CURE(int32_t atk, int32_t& target, int32_t attacker, bool spread) {
    bool done = false;
    if (!spread) {
        if (CHKOOBTARG(target, atk)) {
            OOBCURE(attacker, target, atk, 1);
            done = true;
        }
    } else {
        int32_t count = 0;
        // Counted in full before the first effect, because each OOBCURE needs the total and
        // applying the attack can change who is valid.
        for (int32_t slot = 0; slot < 4; slot++)
            if (CHKOOBTARG(slot, atk)) count++;
        for (int32_t slot = 0; slot < 4; slot++) {
            if (!CHKOOBTARG(slot, atk)) continue;
            OOBCURE(attacker, slot, atk, count);
            done = true;
        }
    }
    // The attack may have made its own target invalid. After an attack for the dead only has
    // revived a hero, the target moves on to the next dead one, or to -1.
    if (done) GETOOBTARG(1, target, atk, true);
    CHECKFATAL = true;
    // The tags are worked out again before TAG_UPDATES acts on them. This also runs when nobody
    // was hit.
    EVALHEROTAGS();
    EVALITEMTAGS();
    TAG_UPDATES(true);
    return done;
}

// Runs the battle formula on two temporary units built from the party's stats, then copies the
// outcome back to the hero. Only the target is changed, never the attacker.
void OOBCURE(int32_t attacker, int32_t target, int32_t atk, int32_t target_count) {
    if (attacker != -1 && !present(attacker)) {
        DEBUG("oobcure: no attacker in party slot " + std::to_string(attacker));
        return;
    }
    if (!present(target)) {
        DEBUG("oobcure: no target in party slot " + std::to_string(target));
        return;
    }
    BATTLESPRITE attacker_unit, target_unit;
    // An attacker of -1 means an item, which acts with the average stats of the active party.
    if (attacker == -1) {
        average_party(attacker_unit);
    } else {
        attacker_unit.STAT.CUR = GAM.HERO[attacker].STAT.CUR;
        attacker_unit.STAT.MAX = GAM.HERO[attacker].STAT.MAX;
    }
    HEROSTATE& hero = GAM.HERO[target];
    target_unit.STAT.CUR = hero.STAT.CUR;
    target_unit.STAT.MAX = hero.STAT.MAX;
    CALC_HERO_ELEMENTALS(target_unit.ELEMENTALDMG.data(), target);

    ATTACKDATA attack;
    LOADATTACKDATA(attack, atk);
    // Stats after HP and MP may rise above their maximum, because the code below turns the
    // difference into a lasting gain.
    if (attack.TARG_STAT > 1) attack.ALLOW_CURE_TO_EXCEED_MAXIMUM = YES;
    attack.AIM_MATH = 3;
    int32_t result = 0, targstat = attack.TARG_STAT;
    INFLICT(result, targstat, 0, 1, attacker_unit, target_unit, attack, target_count);

    if (PREFBIT(prefOobCurrentStatsOnly) == NO) {
        // Scripts may set current and maximum stats at opposite ends of the range.
        for (int32_t s = 2; s < STAT_COUNT; s++)
            hero.STAT.BASE.STA(s) = clamp_to_int32(int64_t{hero.STAT.BASE.STA(s)} + target_unit.STAT.CUR.STA(s) -
                                                   hero.STAT.MAX.STA(s));
        RECOMPUTE_HERO_MAX_STATS(target);
        // These stats have no separate current value to keep, so they follow the new maximum. HP
        // and MP do, and are taken from the unit after the recompute.
        for (int32_t s = 2; s < STAT_COUNT; s++) hero.STAT.CUR.STA(s) = hero.STAT.MAX.STA(s);
        hero.STAT.CUR.HP = capped(0, target_unit.STAT.CUR.HP);
        hero.STAT.CUR.MP = capped(1, target_unit.STAT.CUR.MP);
    } else {
        // With the preference set, only current values change, so base and maximum stay as they
        // were.
        for (int32_t s = 0; s < STAT_COUNT; s++) hero.STAT.CUR.STA(s) = capped(s, target_unit.STAT.CUR.STA(s));
    }
    MENUSOUND(attack.SOUND_EFFECT);
}

// Here atk is the attack number plus one. The result is false if no list has a free, matching
// place, which includes a spell the hero already knows.
bool TRYLEARN(int32_t who, int32_t atk) {
    if (!present(who)) {
        DEBUG("trylearn fail on empty party slot " + std::to_string(who));
        return false;
    }
    HEROSTATE& hero = GAM.HERO[who];
    HERODEF def;
    LOADHERODATA(def, hero.ID);
    bool learned = false;
    for (int32_t list = 0; list < 4; list++) {
        for (int32_t entry = 0; entry < 24; entry++) {
            const SPELLLIST& slot = def.SPELL_LISTS[list][entry];
            // A place qualifies if it is still empty, holds this attack in the hero's definition
            // and has a LEARNED value of 0. The loop goes on after a match, so every matching
            // place is filled.
            if (hero.SPELLS[list][entry] != 0 || slot.ATTACK != atk || slot.LEARNED != 0) continue;
            hero.SPELLS[list][entry] = atk;
            learned = true;
        }
    }
    return learned;
}

int32_t COUNT_AVAILABLE_SPELLS(int32_t who, int32_t list) {
    // An empty party slot or a list outside 0 to 3 counts as having no spells.
    if (!present(who) || list < 0 || list > 3) return 0;
    return static_cast<int32_t>(
        std::count_if(std::begin(GAM.HERO[who].SPELLS[list]), std::end(GAM.HERO[who].SPELLS[list]),
                      [](int32_t spell) { return spell > 0; }));
}
