// The author's battle debug tools (keys, menu, slot dump, enemy overlay), the
// cost captions of attacks, and the one-line description of a formation.
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/util.h"
#include "game/bmod.h"
#include "game/bmod_internal.h"
#include "game/debugmenudef.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "gamedata/enemies.h"
#include "gamedata/gamestrings.h"
#include "gamedata/loading.h"
#include "gamedata/opengame.h"
#include "gamedata/textformat.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "ui/modalseams.h"
#include "ui/thingbrowser.h"

namespace {

constexpr int32_t SC_F5 = 63, SC_F6 = 64, SC_F7 = 65;
// Bounds the level before it indexes LEVELMP: levels 0 to 7 have a pool, and the callers show 0
// for a level outside that range.
constexpr int32_t LEVEL_MP_POOLS = 8;
constexpr double DUMP_MESSAGE_SECONDS = 3.0;

// The choice the battle debug menu opens on: the one made last time in this run.
int32_t last_debug_menu_choice = 0;

// An index outside STATNAMES gives an empty name instead of reading past the list.
std::string stat_name(int32_t stat) {
    return stat >= 0 && stat < static_cast<int32_t>(STATNAMES.size()) ? STATNAMES[stat] : "";
}

// "+" before a part that gives instead of costing.
std::string signed_part(int64_t amount, const std::string& text) {
    // Amounts are costs, so the sign is turned round: a cost of -5 is a gain and reads "+5", with
    // magnitude() dropping the minus.
    return (amount < 0 ? "+" : "") + text;
}

std::string magnitude(int64_t amount) {
    // The amount arrives widened to 64 bits, so even the lowest 32-bit value has a magnitude.
    return std::to_string(std::llabs(amount));
}

// A status stat at its maximum means no ailment; anything lower means it is active. hero_panel_row
// tests its icons the same way, and CHECK_DEATH cures by setting current back to maximum.
bool stunned(const BATTLESPRITE& b) {
    return b.STAT.CUR.STUN < b.STAT.MAX.STUN;
}

// Battle slots count enemies from 4, formation slots from 0, so battle slot 6 reads formation slot
// 2. Heroes have no formation entry and give -1.
int32_t formation_id(const FORMATION& formdata, int32_t slot) {
    return IS_ENEMY(slot) ? formdata.SLOTS[slot - 4].ID : -1;
}

}  // namespace

// ---- Debug actions ---------------------------------------------------------------------------

void CHECK_BATTLE_DEBUG_KEYS(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    DEBUGMENUDEF dbg;
    BATTLE_DEBUG_MENU_FUNCTIONS(dbg, bat, bslot, formdata);
}

// One list serves three passes: the key check, the building of the menu and the running of the
// chosen entry. The choice comes back as caption text, so captions must differ from each other and
// read the same in the building and the running pass.
void BATTLE_DEBUG_MENU_FUNCTIONS(DEBUGMENUDEF& dbg, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    // Steps through 0, 1, 2 and back to 0; BATTLE_DISPLAY calls the tag display for any value but
    // 0.
    if (dbg.DEF(0, scF4, "Tag debugger (F4)")) GAM.DEBUG_SHOWTAGS = (GAM.DEBUG_SHOWTAGS + 1) % 3;
    if (dbg.DEF(scCtrl, scF4, "View/edit slice tree (Ctrl-F4)")) open_slice_editor(bat.ROOT_SL, -1, "", false, false);
    // Sets the total instead of adding to it. The value equals EXPERIENCE_CAP, so later kills
    // cannot raise it further.
    if (dbg.DEF(0, SC_F5, "Give million experience (F5)")) bat.REW.EXPER = 1000000;
    if (dbg.DEF(scCtrl, SC_F5, "Run instantly (Ctrl-F5)")) bat.AWAY = 11;
    // Worked out before the mode flips, so the caption picked in the menu is still the one offered
    // when the choice is run.
    const std::string switch_caption =
        bat.TURN.MODE == turnACTIVE ? "Switch to turn-based battles" : "Switch to active-time battles";
    if (dbg.DEF(0, SC_F6, (switch_caption + " (F6)").c_str())) {
        bat.TURN.MODE ^= 1;
        NOTIFICATION("bat.turn.mode=" + std::to_string(bat.TURN.MODE));
    }
    if (dbg.DEF(0, SC_F7, "Kill all targetable enemies (F7)")) {
        for (int32_t slot = 4; slot < UNIT_COUNT; slot++) {
            // Untargetable enemies are left alive, yet FULLDEATHCHECK counts them as finished, so
            // the battle can still end.
            if (bslot[slot].HERO_UNTARGETABLE != NO) continue;
            // Exactly 0 is needed, since TRIGGERFADE ignores any other value. Empty slots pass
            // through here too; CHECK_DEATH later skips them by their formation id.
            bslot[slot].STAT.CUR.HP = 0;
            TRIGGERFADE(slot, bslot);
        }
        // With -1 there is no killing attack to look up, so no attack can suppress the spawns on
        // death.
        FULLDEATHCHECK(-1, bat, bslot, formdata);
    }
    if (dbg.DEF(0, scF8, "")) BATTLE_DEBUG_MENU(bat, bslot, formdata);
    // The result is dropped, so choosing this entry opens nothing; the F8 key is handled by the
    // line above.
    dbg.DEF(0, 0, "Debug menu (F8)");
    // Both overlays share SHOW_INFO_MODE, so switching one on replaces the other: from 2, F10 goes
    // to 1, and pressed again to 0.
    if (dbg.DEF(0, scF10, "Show enemy meters (F10)")) bat.SHOW_INFO_MODE = bat.SHOW_INFO_MODE == 1 ? 0 : 1;
    if (dbg.DEF(0, scF11, "Show attack queue (F11)")) bat.SHOW_INFO_MODE = bat.SHOW_INFO_MODE == 2 ? 0 : 2;
    if (dbg.DEF(0, 0, "Pause battle (Pause)")) BATTLE_PAUSE();
    if (dbg.DEF(0, 0, "Dump battle slots info")) DUMP_BSLOT(bat, bslot, formdata);
}

// Runs the shared list twice with one DEBUGMENUDEF: first to collect the captions, then, with
// SELECTED_ITEM set, to carry out the pick.
void BATTLE_DEBUG_MENU(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    DEBUGMENUDEF dbg;
    dbg.START_BUILDING_MENU();
    BATTLE_DEBUG_MENU_FUNCTIONS(dbg, bat, bslot, formdata);
    const std::vector<std::string>& captions = *dbg.MENU;
    const int32_t choice =
        MULTICHOICE("Battle Debug Menu", captions, last_debug_menu_choice, -1, "game_battle_debug_menu", true);
    // An answer outside the list runs nothing and keeps the remembered choice as it was.
    if (choice < 0 || choice >= static_cast<int32_t>(captions.size())) return;
    last_debug_menu_choice = choice;
    dbg.SELECTED_ITEM = captions[choice];
    BATTLE_DEBUG_MENU_FUNCTIONS(dbg, bat, bslot, formdata);
}

void DUMP_BSLOT(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    std::string text = "----Dumping heroes & enemies bslot state----";
    auto field = [&text](const std::string& f) { text += "\n" + f; };
    for (int32_t slot = 0; slot < UNIT_COUNT; slot++) {
        const BATTLESPRITE& b = bslot[slot];
        // A slot is left out when all five signs of life are missing. A dead enemy still fading or
        // still playing its last attack is therefore dumped.
        if (b.VIS == 0 && b.DISSOLVE == 0 && b.FLEE == 0 && b.STAT.CUR.HP <= 0 && b.BEQUESTING == 0) continue;
        field("Slot " + std::to_string(slot) + (IS_HERO(slot) ? " (hero)" : " (enemy)"));
        // Can be -1 for an enemy still on screen: DEAD_ENEMY clears the id while the sprite goes
        // on dissolving.
        if (IS_ENEMY(slot)) field(" orig. formation enemy = " + std::to_string(formation_id(formdata, slot)));
        field(" name = " + b.NAME);
        field(" vis = " + std::to_string(b.VIS));
        field(" dissolve = " + std::to_string(b.DISSOLVE));
        field(" flee = " + std::to_string(b.FLEE));
        field(" bequesting = " + YESORNO(b.BEQUESTING, "YES", "NO"));
        // ATTACK is stored plus one with 0 for none, so 5 prints as 4 and none as -1. Widening
        // first keeps the subtraction from overflowing.
        field(" attack = " + std::to_string(int64_t{b.ATTACK} - 1));
        if (bat.TURN.MODE == turnACTIVE) {
            field(" ready_meter = " + std::to_string(b.READY_METER));
            field(" ready = " + std::to_string(b.READY));
        }
        std::string stats = " Stats:  ";
        for (int32_t s = 0; s < BATTLE_STAT_COUNT; s++)
            stats += BATTLE_STATNAMES(s) + ":" + std::to_string(b.STAT.CUR.STA(s)) + "/" +
                     std::to_string(b.STAT.MAX.STA(s)) + "  ";
        field(stats);
    }
    DEBUG(text);
    SHOW_OVERLAY_MESSAGE("Wrote debug info to g_debug.txt", DUMP_MESSAGE_SECONDS);
}

void SHOW_ENEMY_METERS(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata, int32_t page) {
    EDGEPRINT(std::to_string(bat.TARG.MODE) + " " + std::to_string(bat.HERO_TURN) + " " + std::to_string(bat.ATK.ID),
              10, 70, UILOOK[UI_TEXT], page);
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        const BATTLESPRITE& b = bslot[i];
        const int32_t col = UILOOK[IS_HERO(i) ? UI_SELECTED : UI_SELECTED_DISABLED];
        const int32_t y = 80 + 10 * i;
        // One pixel for each 10 points of the meter, so 500 draws 50 pixels. The slot's text goes
        // on the same y afterwards, over the bar.
        RECTANGLE(0, y, round_to_int32_saturating(b.READY_METER / 10.0), 4, col, page);
        std::string line = "hp" + std::to_string(b.STAT.CUR.HP) + " tm" + std::to_string(bat.TARG.MASK[i]) + " sr" +
                           (stunned(b) ? "-1" : "0") + " dz" + std::to_string(b.DISSOLVE) + " a" +
                           std::to_string(b.ATTACK) + " r" + std::to_string(b.READY);
        if (IS_ENEMY(i)) line += " fm" + std::to_string(formation_id(formdata, i));
        EDGEPRINT(line, 10, y, col, page);
    }
}

// ---- Cost captions ---------------------------------------------------------------------------

std::string ATTACK_COST_INFO(const ATTACKDATA& atk, int32_t focus, int32_t cur_mp, int32_t max_mp, int32_t spclass,
                             int32_t lmplev, int32_t cur_lmp) {
    // Parts are gathered in a fixed order (items, money, HP, MP, level MP) and joined at the end,
    // so a missing part leaves no double space.
    std::vector<std::string> parts;
    for (const ATTACKDATAITEM& item : atk.ITEM) {
        // Item ids are stored plus one, so 0 or less is an unused entry.
        if (item.ID <= 0 || item.NUMBER == 0) continue;
        parts.push_back(signed_part(item.NUMBER, READITEMNAME(item.ID - 1) + std::string(1, '\x01') +
                                                     magnitude(item.NUMBER)));
    }
    if (atk.MONEY_COST != 0) parts.push_back(signed_part(atk.MONEY_COST, "$" + magnitude(atk.MONEY_COST)));
    if (atk.HP_COST != 0) parts.push_back(signed_part(atk.HP_COST, magnitude(atk.HP_COST) + " " + stat_name(0)));
    if (atk.MP_COST != 0) {
        // The sign and the number both come from the cost after focus. The test above looks at the
        // raw cost, so a result of 0 would still be listed.
        const int32_t c = FOCUSCOST(atk.MP_COST, focus);
        parts.push_back(signed_part(c, magnitude(c) + " " + stat_name(1) + " " + std::to_string(cur_mp) + "/" +
                                           std::to_string(max_mp)));
    }
    // Levels count from 0 and are shown from 1, so lmplev 2 reads as level 3. A negative level
    // adds no part.
    if (spclass == 1 && lmplev >= 0)
        parts.push_back(READGLOBALSTRING(160, "Level MP", 20) + " " + std::to_string(int64_t{lmplev} + 1) + ": " +
                        std::to_string(cur_lmp));
    std::string caption;
    for (const std::string& p : parts) caption += (caption.empty() ? "" : " ") + p;
    return caption;
}

std::string HERO_ATTACK_COST_INFO(const ATTACKDATA& atk, int32_t hero, int32_t spclass, int32_t lmplev) {
    // Without a valid hero the attack's own costs are still listed, with zeros for focus, MP and
    // level MP.
    if (hero < 0 || hero >= PARTY_SLOTS) return ATTACK_COST_INFO(atk, 0, 0, 0, spclass, lmplev, 0);
    const HEROSTATE& h = GAM.HERO[hero];
    const int32_t lmp = spclass == 1 && lmplev >= 0 && lmplev < LEVEL_MP_POOLS ? h.LEVELMP[lmplev] : 0;
    return ATTACK_COST_INFO(atk, h.STAT.CUR.FOCUS, h.STAT.CUR.MP, h.STAT.MAX.MP, spclass, lmplev, lmp);
}

std::string BSLOT_ATTACK_COST_INFO(const BattleSlots& bslot, const ATTACKDATA& atk, int32_t who, int32_t spclass,
                                   int32_t lmplev) {
    if (!battle_internal::is_unit(who)) return ATTACK_COST_INFO(atk, 0, 0, 0, spclass, lmplev, 0);
    // MP and focus come from the battle slot, not from GAM.HERO as in HERO_ATTACK_COST_INFO, so
    // changes made during the fight show in the caption.
    const BATTLESTATS& s = bslot[who].STAT;
    // A hero's battle slot doubles as the party index. The spell class is not tested here because
    // ATTACK_COST_INFO ignores the pool unless the class is 1.
    const int32_t lmp = IS_HERO(who) && lmplev >= 0 && lmplev < LEVEL_MP_POOLS ? GAM.HERO[who].LEVELMP[lmplev] : 0;
    return ATTACK_COST_INFO(atk, s.CUR.FOCUS, s.CUR.MP, s.MAX.MP, spclass, lmplev, lmp);
}

// ---- Formation descriptions ------------------------------------------------------------------

std::string battle::DESCRIBE_FORMATION(const FORMATION& formdata) {
    struct Count {
        int32_t enemy, count;
    };
    // Kept in order of first appearance: ids 3, -1, 7, 3 give two entries, enemy 3 twice and enemy
    // 7 once, and the line reads like "Slime*2 Bat".
    std::vector<Count> counts;
    for (const FORMATIONSLOT& slot : formdata.SLOTS) {
        if (slot.ID < 0) continue;
        bool seen = false;
        for (Count& c : counts)
            if (c.enemy == slot.ID) {
                c.count++;
                seen = true;
            }
        if (!seen) counts.push_back({slot.ID, 1});
    }
    std::string line;
    for (const Count& c : counts) {
        std::string name = EXCLUDE(READENEMYNAME(c.enemy), " ");
        // Tested after EXCLUDE, so a name with nothing left also falls back to its id, as in
        // "Enemy7".
        if (name.empty()) name = "Enemy" + std::to_string(c.enemy);
        if (c.count != 1) name += "*" + std::to_string(c.count);
        line += (line.empty() ? "" : " ") + name;
    }
    return line;
}

std::string DESCRIBE_FORMATION_BY_ID(int32_t form) {
    FORMATION formdata;
    // Loads into a local formation, so the one being fought is not touched.
    LOADFORMATION(formdata, GAME + ".for", form);
    return battle::DESCRIBE_FORMATION(formdata);
}

void install_battle_hooks() {
    thingbrowser_hooks.describe_formation = battle::DESCRIBE_FORMATION;
}
