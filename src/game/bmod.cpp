// The battle loop: set-up, one tick, tear-down, the resets and the pause screen.
#include "game/bmod.h"

#include <memory>

#include "backends/input.h"
#include "foundation/array.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "game/bmodsubs.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menustuf.h"
#include "game/moresubs.h"
#include "game/moresubs_reset.h"
#include "gamedata/boxes.h"
#include "gamedata/fades.h"
#include "gamedata/gamestrings.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/textboxes.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/spriteset.h"
#include "graphics/text.h"
#include "script/scriptlog.h"
#include "slices/slices.h"

namespace {

constexpr int32_t SC_PAUSE = 118;
// Serves twice: as the wait of each tick and as the animation rate BATTLE sets for the fight. At
// 55 ms a battle runs at about 18 ticks a second (1000 / 55).
constexpr int32_t BATTLE_TICK_MS = 55;

// UI colours by caption.
constexpr int32_t UI_BATTLE_DAMAGE = 38;
constexpr int32_t UI_FADE_ON_DEATH = 45;
constexpr int32_t UI_FADE_ENTER_BATTLE = 49;
constexpr int32_t UI_FADE_WON_BATTLE = 50;
constexpr int32_t UI_FADE_EXIT_BATTLE = 51;

// The battle's own records, alive exactly as long as the BATTLE call.
struct BattleRecords {
    FORMATION formdata;
    // Kept between ticks: the generator takes it when a script is written, and the playback reads
    // it on the ticks that follow.
    ATTACKDATA attack;
    HeroDefs st;
    BATTLESTATE bat;
    BattleSlots bslot;
};

// Falls back to active time with a warning on an unknown setting, so the rest of the battle can
// treat TURN.MODE as one of two values.
int32_t battle_time_mode() {
    const int32_t mode = GEN[genBattleMode];
    if (mode == turnACTIVE || mode == turnTURN) return mode;
    DEBUG("WARNING: invalid gen(genBattleMode) " + std::to_string(mode) + " resorting to turnACTIVE");
    return turnACTIVE;
}

// Counts down one tick per call, so the alert vanishes by itself. The box follows the text at 8
// pixels a character plus 16 of margin: "CANNOT RUN!" has 11 characters, giving 88 + 16 = 104. TOG
// picks one of two neighbouring colours, which makes the text flash.
void draw_alert(BATTLESTATE& bat, int32_t page) {
    if (bat.ALERT_TICKS <= 0) return;
    bat.ALERT_TICKS--;
    const int32_t w = 8 * static_cast<int32_t>(bat.ALERT.size());
    CENTERFUZ(POS_FROM_CENTRE, 200 - 10, w + 16, 16, 2 + 1, page);
    EDGEPRINT(bat.ALERT, POS_CENTRE, 200 - 15, UILOOK[UI_SELECTED + bat.TOG], page);
}

// Steps 1 to 25 of one tick; false when the battle is over, with result set.
bool battle_tick(BattleRecords& r, int32_t& page, bool& result) {
    BATTLESTATE& bat = r.bat;
    BattleSlots& bslot = r.bslot;
    SETWAIT(BATTLE_TICK_MS, 0);
    if (RUNNING_AS_SLAVE) TRY_TO_RELOAD_FILES_INBATTLE();
    SETKEYS(false);
    bat.TOG = 1 - bat.TOG;
    PLAYTIMER();
    BATTLE_BACKGROUND_ANIM(bat, r.formdata);
    if (PREFBIT(prefDebugKeysOff) == NO || ALWAYS_ENABLE_DEBUG_KEYS)
        CHECK_BATTLE_DEBUG_KEYS(bat, bslot, r.formdata);
    if (KEYVAL(SC_PAUSE) > 1) BATTLE_PAUSE();
    if (BATTLE_RUN_AWAY(bat, bslot)) {
        result = false;
        return false;
    }
    // An attack is current but has no script yet. The generator may drop the attack by setting
    // ATK.ID to -1, which is why the playback condition below tests the ID again instead of being
    // an else branch.
    if (bat.ATK.ID >= 0 && bat.ANIM_READY == NO && bat.VIC.STATE == VICNONE)
        GENERATE_ATKSCRIPT(r.attack, bat, bslot, bat.ANIM_T);
    if (bat.ATK.ID >= 0 && bat.ANIM_READY != NO && bat.VIC.STATE == VICNONE && bat.AWAY == 0)
        BATTLE_ATTACK_ANIM_PLAYBACK(r.attack, bat, bslot, r.formdata);
    BATTLE_ANIMATE(bat, bslot);
    if (bat.TURN.MODE == turnACTIVE)
        ACTIVE_MODE_STATE_MACHINE(bat, bslot, r.formdata);
    else
        TURN_MODE_STATE_MACHINE(bat, bslot, r.formdata);
    if (bat.VIC.STATE == VICNONE) {
        if (bat.ENEMY_TURN >= 0) ENEMY_AI(bat, bslot, r.formdata);
        // The menus are separate ifs in a deliberate order to keep: if the item or spell menu
        // switches MENU_MODE back to the hero menu, that menu already runs this tick, while a
        // switch the other way waits for the next one. Likewise, a menu that opens targeting is
        // followed by BATTLE_TARGETTING at once.
        if (bat.HERO_TURN >= 0 && bat.TARG.MODE == TARGNONE) {
            if (bat.MENU_MODE == BATMENUITEM) ITEMMENU(bat, bslot);
            if (bat.MENU_MODE == BATMENUSPELL) SPELLMENU(bat, r.st, bslot);
            if (bat.MENU_MODE == BATMENUHERO) HEROMENU(bat, bslot, r.st);
        }
        if (bat.HERO_TURN >= 0 && bat.TARG.MODE > TARGNONE) BATTLE_TARGETTING(bat, bslot);
    }

    // Last tick's page is swapped for a new one. The page is a reference to BATTLE's variable, so
    // whichever exit is taken, BATTLE frees the one still held.
    FREEPAGE(page);
    page = COMPATPAGE();
    CLEARPAGE(VPAGE, -1);
    UPDATE_BATTLE_SLICES(bslot);
    DrawSlice(bat.ROOT_SL, page);
    DRAW_DAMAGE_TEXT(bslot, page);
    BATTLE_DISPLAY(bat, bslot, r.st, page);

    // Must stay ahead of TRIGGER_VICTORY below. A VICEXITDELAY set there in tick N fails the
    // VICEXIT test of that tick, becomes VICEXIT here in tick N + 1, and then ends the battle as
    // won.
    if (bat.VIC.STATE == VICEXITDELAY) bat.VIC.STATE = VICEXIT;
    if (bat.VIC.STATE > 0) SHOW_VICTORY(bat, bslot, page);
    if (bat.SHOW_INFO_MODE == 1) SHOW_ENEMY_METERS(bat, bslot, r.formdata, page);
    if (bat.SHOW_INFO_MODE == 2) DISPLAY_ATTACK_QUEUE(bslot);
    // Victory waits until the last enemy has finished dissolving. The VICNONE test keeps it from
    // being triggered again once the victory sequence has started.
    if (bat.DEATH_MODE == DEATHENEMIES && bat.VIC.STATE == VICNONE && COUNT_DISSOLVING_ENEMIES(bslot) == 0)
        TRIGGER_VICTORY(bat, bslot);
    if (bat.VIC.STATE == VICEXIT) {
        result = true;
        return false;
    }
    if (bat.DEATH_MODE == DEATHHEROES) {
        // Any death action but 0 lets the game go on after the lost battle.
        if (r.formdata.DEATH_ACTION == 0) FATAL = true;
        result = false;
        return false;
    }
    draw_alert(bat, page);
    // Leaves before SETVISPAGE, so what this tick drew is not shown.
    if (DOTIMERBATTLE()) {
        result = false;
        return false;
    }
    SHOW_FIRST_BATTLE_TIMER(page);
    SETVISPAGE(VPAGE, true);
    // Comes after the page is shown, so the fade-in queued by BATTLE reveals a finished battle
    // picture.
    CHECK_FOR_QUEUED_FADE_IN();
    bat.TICKS++;
    DOWAIT();
    return true;
}

}  // namespace

// Sets up the records, repeats battle_tick until it returns false, then undoes the global changes:
// the gamepad layout, the animation rate, IN_BATTLE and BATTL.
bool BATTLE(int32_t form) {
    SCRIPT_LOG_OUT("\nFighting battle (formation " + std::to_string(form) + ")");
    GAM.PAD.IN_BATTLE = YES;
    REMAP_VIRTUAL_GAMEPAD("virtual_gamepad_battle");
    SET_ANIMATION_FRAMERATE(BATTLE_TICK_MS);

    // The records are large: they live on the heap for the call.
    auto records = std::make_unique<BattleRecords>();
    BattleRecords& r = *records;
    BATTL = &r.bat;
    CLEAR_ATTACK_QUEUE();
    // Set before BATTLE_INIT, whose resets leave TURN alone.
    r.bat.TURN.MODE = battle_time_mode();
    LASTFORMATION = form;
    // Writes its unit defaults unconditionally, so it has to precede BATTLE_LOADALL or it would
    // overwrite loaded values.
    BATTLE_INIT(r.bat, r.bslot);
    int32_t page = COMPATPAGE();
    FADEOUT(UILOOK[UI_FADE_ENTER_BATTLE]);
    QUEUE_FADE_IN(0, false);
    BATTLE_LOADALL(form, r.bat, r.bslot, r.st, r.formdata);
    SETKEYS(false);

    bool result = false;
    while (battle_tick(r, page, result)) {
    }

    BATTLE_CLEANUP(r.bat, r.bslot, result);
    FREEPAGE(page);
    // Follows the cleanup because that exports the heroes' battle stats first.
    EVALHEROTAGS();
    EVALITEMTAGS();
    // A tag of 0 means none. Running away sets the tag to NO, just as a defeat does.
    if (r.formdata.VICTORY_TAG != 0) SETTAG(r.formdata.VICTORY_TAG, result ? YES : NO);
    TAG_UPDATES(true);
    SET_ANIMATION_FRAMERATE(GEN[genMillisecondsPerTick]);
    GAM.PAD.IN_BATTLE = NO;
    REMAP_VIRTUAL_GAMEPAD("virtual_gamepad");
    SETKEYS(false);
    records.reset();
    BATTL = nullptr;
    return result;
}

void BATTLE_INIT(BATTLESTATE& bat, BattleSlots& bslot) {
    // Marks the floor of the animation script on the shared stack. BATTLE_CLEANUP returns the
    // stack to this height.
    BSTACKSTART = STACKPOS();
    GAM.REMEMBERMUSIC = PRESENTSONG;
    RESET_BATTLE_STATE(bat);
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        BATTLESPRITE& b = bslot[i];
        // -1 stands for none, since 0 is a real slot number.
        b.CONSUME_ITEM = b.CONSUME_LMP = b.REVENGE = b.THANKVENGE = b.COUNTER_TARGET = -1;
        b.HARM.COL = UILOOK[UI_BATTLE_DAMAGE];
        for (int32_t s = STAT_POISON; s <= STAT_MUTE; s++) {
            b.STAT.CUR.STA(s) = 1000;
            b.STAT.MAX.STA(s) = 1000;
        }
        // Random starting points keep the units' poison and regeneration from falling in step.
        // These two draws per slot belong to the seeded sequence, so adding or reordering draws
        // changes every later roll.
        b.POISON_REPEAT = RANDINT(2000);
        b.REGEN_REPEAT = RANDINT(2000);
    }
    struct MarkDefault {
        int32_t word, character;
    };
    static constexpr MarkDefault marks[] = {
        {genPoisonIcon, 161}, {genStunIcon, 159}, {genMuteIcon, 163}, {genRegenIcon, 32}};
    // Writes the default into GEN itself, so it stays there after the battle.
    for (const MarkDefault& m : marks)
        if (GEN[m.word] < 1) GEN[m.word] = m.character;
}

void BATTLE_CLEANUP(BATTLESTATE& bat, BattleSlots& bslot, bool result) {
    EXPORT_BATTLE_HERO_STATS(bslot);
    while (STACKPOS() > BSTACKSTART) POPDW();
    // The loop above discards a script cut short by the battle's end. Too low a stack is just
    // reported, as the lost words can't be restored.
    if (STACKPOS() < BSTACKSTART)
        showbug("bstack underflow " + std::to_string(STACKPOS()) + " " + std::to_string(BSTACKSTART));
    // FATAL is tested first, so a fatal defeat gets the death colour and not the ordinary exit
    // one.
    if (FATAL)
        FADEOUT(UILOOK[UI_FADE_ON_DEATH]);
    else if (result)
        FADEOUT(UILOOK[UI_FADE_WON_BATTLE]);
    else
        FADEOUT(UILOOK[UI_FADE_EXIT_BATTLE]);
    // The unit slices hang below the root and go with it, so the remaining pointers are cleared,
    // not deleted one by one.
    DeleteSlice(bat.ROOT_SL);
    bat.BATTLEFIELD_SL = bat.BACKDROP_SL = nullptr;
    for (BATTLESPRITE& b : bslot) b.SL = b.SPRITE = nullptr;
}

void BATTLE_PAUSE() {
    const std::string caption = READGLOBALSTRING(54, "PAUSE", 10);
    Frame* vpage = VPAGES[VPAGE];
    FUZZYRECT(0, 0, vpage->w, vpage->h, BOXLOOK[0].BGCOL, VPAGE, 50, false, 1);
    EDGEPRINT(caption, POS_CENTRE, 95, UILOOK[UI_TEXT], VPAGE);
    // Never skipped: the screen stays until a key.
    SETVISPAGE(VPAGE, false);
    WAITFORANYKEY();
}

void RESET_BATTLE_STATE(BATTLESTATE& bat) {
    SETUP_BATTLE_SLICES(bat);
    bat.TICKS = 0;
    bat.INV_SCROLL.FIRST = 0;
    // Scrolling counts rows of three items: a last slot of 98 gives a last row of 32.
    bat.INV_SCROLL.LAST = LAST_INV_SLOT() / 3;
    bat.INV_SCROLL.SIZE = 8;
    bat.INV_SCROLL_RECT.X = 20;
    bat.INV_SCROLL_RECT.Y = 5;
    bat.INV_SCROLL_RECT.WIDE = 292;
    bat.ANIM_READY = NO;
    bat.WAIT_FRAMES = 0;
    bat.LEVEL_MP_CAPTION = READGLOBALSTRING(160, "Level MP", 20);
    bat.CANNOT_RUN_CAPTION = READGLOBALSTRING(147, "CANNOT RUN!", 20);
    bat.CANCEL_SPELL_CAPTION = READGLOBALSTRING(51, "(CANCEL)", 10);
    bat.CAPTION_TIME = bat.CAPTION_DELAY = 0;
    bat.CAPTION.clear();
    bat.ALERT_TICKS = 0;
    bat.ALERT.clear();
    bat.ACTING = 0;
    // -1 means nobody's turn; battle_tick runs the enemy AI and the menus from 0 upward.
    bat.HERO_TURN = bat.ENEMY_TURN = -1;
    bat.NEXT_HERO = bat.NEXT_ENEMY = 0;
    bat.MENU_MODE = BATMENUHERO;
    bat.LASTSTUN = 0;
    RESET_TARGETTING(bat);
    RESET_ATTACK(bat);
    RESET_VICTORY_STATE(bat.VIC);
    RESET_REWARDS_STATE(bat.REW);
}

void RESET_TARGETTING(BATTLESTATE& bat) {
    bat.TARG.HIT_DEAD = NO;
}

void RESET_ATTACK(BATTLESTATE& bat) {
    // Attack 0 is valid, so idle has to be -1.
    bat.ATK.ID = -1;
    bat.ATK.WAS_ID = -1;
    bat.ATK.NON_ELEMENTAL = NO;
    bat.ATK.ELEMENTAL.fill(NO);
}

void RESET_REWARDS_STATE(REWARDSSTATE& rew) {
    rew.PLUNDER = 0;
    rew.EXPER = 0;
    for (REWARDSSTATEITEM& f : rew.FOUND) f = REWARDSSTATEITEM{};
}

void RESET_VICTORY_STATE(VICTORYSTATE& vic) {
    vic.STATE = VICNONE;
    vic.BOX = vic.SHOWLEARN = vic.LEARNWHO = vic.LEARNLIST = 0;
    vic.LEARNSLOT = -1;
    vic.ITEM_NAME.clear();
    vic.FOUND_INDEX = 0;
    vic.GOLD_CAPTION = READGLOBALSTRING(125, "Found", 10);
    vic.EXP_CAPTION = READGLOBALSTRING(126, "Gained", 10);
    vic.ITEM_CAPTION = READGLOBALSTRING(139, "Found a", 20);
    vic.PLURAL_ITEM_CAPTION = READGLOBALSTRING(141, "Found", 20);
    vic.GOLD_NAME = READGLOBALSTRING(32, "$", 10);
    vic.EXP_NAME = READGLOBALSTRING(33, "Experience", 10);
    vic.LEVEL_UP_CAPTION = READGLOBALSTRING(149, "Level up for", 20);
    vic.LEVELS_UP_CAPTION = READGLOBALSTRING(151, "levels for", 20);
    // The spaces let the caption be joined directly between two names.
    vic.LEARNED_CAPTION = " " + READGLOBALSTRING(124, "learned", 10) + " ";
}

// The slot ranges adjoin: heroes 0-3, enemies 4-11, attack sprites 12-23, weapon 24. Formation
// slot 0 is therefore battle slot 4, and 7 is 11.
bool IS_HERO(int32_t slot) {
    return slot >= 0 && slot <= 3;
}

bool IS_ENEMY(int32_t slot) {
    return slot >= 4 && slot <= 11;
}

bool IS_ATTACK(int32_t slot) {
    return slot >= 12 && slot <= 23;
}

bool IS_WEAPON(int32_t slot) {
    return slot == 24;
}

void TRY_TO_RELOAD_FILES_INBATTLE() {
    TRY_RELOAD_LUMPS_ANYWHERE();
}

void TRACESHOW(const std::string& text) {
    std::string line = text;
    // Padding to 40 characters wipes the rest of a longer earlier line; longer text is not cut.
    if (line.size() < 40) line.resize(40, ' ');
    for (int32_t page : {0, 1}) {
        TEXTCOLOR(UILOOK[UI_TEXT], UILOOK[14]);
        PRINTSTR(line, 0, 191, page);
    }
}
