// Loading a battle: the formation and its music, the heroes as slots 0-3, the
// enemies as slots 4-11, the ready meters, the backdrop and the hero bars.
#include <algorithm>
#include <span>

#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "gamedata/opengame.h"
#include "gamedata/enemies.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "gamedata/levels.h"
#include "graphics/spritetype.h"
#include "slices/spriteslice.h"

namespace {

constexpr int32_t DEAD_FRAME = 7;
constexpr int32_t BAR_LENGTH = 87;
// Hero formation positions are measured from here to the point below the
// middle of the sprite's bottom edge.
constexpr XYPAIR HERO_ORIGIN{240, 82};

double bar(int32_t cur, int32_t max) {
    return BAR_LENGTH * std::clamp(static_cast<double>(cur) / std::max(max, 1), 0.0, 1.0);
}

void load_hero(int32_t i, BATTLESTATE& bat, BATTLESPRITE& b, HERODEF& def, const HEROFORMATION& heroform) {
    const HEROSTATE& hero = GAM.HERO[i];
    LOADHERODATA(def, hero.ID);
    SETUP_BATTLESPRITE_SLICE(b, bat, SPRTYPEHERO, hero.BATTLE_PIC, hero.BATTLE_PAL, false);
    const XYPAIR pos = heroform.SLOTS[i].POS;
    b.BASEPOS = {pos.X + HERO_ORIGIN.X - b.W() / 2, pos.Y + HERO_ORIGIN.Y - b.H()};
    b.POS(b.BASEPOS);
    b.VIS = YES;
    b.DEATH_SFX = -1;
    b.CURSORPOS = {0, -6};
    b.BEQUESTING = b.SELF_BEQUESTING = NO;
    POPULATE_BATTLE_MENU_MENUDEF(i, b.BATMENU, def);
    b.MENUST.ACTIVE = YES;
    b.ELEM_COUNTER_ATTACK = def.ELEM_COUNTER_ATTACK;
    b.NON_ELEM_COUNTER_ATTACK = def.NON_ELEM_COUNTER_ATTACK;
    b.STAT_COUNTER_ATTACK = def.STAT_COUNTER_ATTACK;
    for (int32_t s = 0; s < STAT_COUNT; s++) {
        b.STAT.CUR.STA(s) = hero.STAT.CUR.STA(s);
        b.STAT.MAX.STA(s) = hero.STAT.MAX.STA(s);
    }
    CALC_HERO_ELEMENTALS(b.ELEMENTALDMG.data(), i);
    b.NAME = hero.NAME;
}

}  // namespace

void BATTLE_LOADALL(int32_t form, BATTLESTATE& bat, BattleSlots& bslot, HeroDefs& st, FORMATION& formdata) {
    LOADFORMATION(formdata, form);
    for (BATTLESPRITE& b : bslot) {
        b.FRAME(0);
        b.ATTACK = 0;
    }
    if (formdata.MUSIC == -1)
        STOPSONG();
    else if (formdata.MUSIC >= 0)
        WRAPPEDSONG(formdata.MUSIC);

    HEROFORMATION heroform;
    LOAD_HERO_FORMATION(heroform, formdata.HERO_FORM);
    for (int32_t i = 0; i < 4; i++)
        if (GAM.HERO[i].ID >= 0) load_hero(i, bat, bslot[i], st[i], heroform);
    for (HEROSTATE& hero : GAM.HERO) {
        std::fill(std::begin(hero.LEARNMASK), std::end(hero.LEARNMASK), 0);
        hero.LEV_GAIN = 0;
    }
    for (int32_t n = 0; n < 8; n++) LOADFOE(n, formdata, bat, bslot, true);
    for (int32_t i = 0; i < UNIT_COUNT; i++)
        bslot[i].READY_METER = PREFBIT(prefNoRandomReady) != NO ? 0 : RANDINT(500);

    bat.CURBG = formdata.BACKGROUND;
    ChangeSpriteSlice(bat.BACKDROP_SL, SPRTYPEBACKDROP, bat.CURBG);

    for (int32_t i = 0; i < 4; i++) {
        BATTLESPRITE& b = bslot[i];
        ENFORCE_WEAK_PICTURE(i, bslot, bat);
        if (GAM.HERO[i].ID >= 0 && b.STAT.CUR.HP == 0) {
            b.DISSOLVE = 1;
            b.FRAME(DEAD_FRAME);
        }
        b.LIFEMETER = bar(b.STAT.CUR.HP, b.STAT.MAX.HP);
        b.MPMETER = bar(b.STAT.CUR.MP, b.STAT.MAX.MP);
    }
    for (int32_t slot = 4; slot < UNIT_COUNT; slot++)
        if (bslot[slot].STAT.CUR.HP <= 0) TRIGGERFADE(slot, bslot);
    FULLDEATHCHECK(-1, bat, bslot, formdata);
}

void MAKEBACKUPS() {
    // A game may have no enemies or formations at all: a lump it lacks is a
    // detail of the log, while a copy that fails is still reported.
    for (const char* ext : {"dt1", "for"}) {
        const std::string lump = GAME + "." + ext;
        if (REAL_ISFILE(lump))
            WRITEABLECOPYFILE(lump, TMPDIR + ext + ".tmp");
        else
            DEBUGINFO("makebackups: the game has no " + lump);
    }
}
