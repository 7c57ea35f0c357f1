// Generating attack animations: when an attack starts, the whole script of
// its attacker's movement and its animation style is written in one go.
#include <algorithm>
#include <cmath>

#include "foundation/debuglog.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/bmod_internal.h"
#include "game/game_udts.h"
#include "gamedata/attacks.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/items.h"
#include "graphics/spritetype.h"

using battle_internal::is_unit;

namespace {

// Upper clamp in hit_count, so it bounds how often any style's hit loop repeats and with it the
// length of the script.
constexpr int32_t MAX_HITS = 20;
// The 101st replacement within one generation ends the chain and cancels the attack.
constexpr int32_t MAX_INSTEAD_REPLACEMENTS = 100;
// An attack sprite is placed as if it were this big, whatever its size.
constexpr int32_t ATTACK_SPRITE_SIZE = 50;
// Target i is drawn in slot 12 + i, and slots 12 to 23 give twelve sprites. A thirteenth would
// land on the weapon in slot 24.
constexpr int32_t WEAPON_SLOT = 24, FIRST_ATTACK_SLOT = 12, LAST_ATTACK_SLOT = 23;
// The playfield: just past the right and left edges, a mid height, the
// bottom, the centre.
constexpr int32_t RIGHT_OUTSIDE = 320, LEFT_OUTSIDE = -50, MID_Y = 100, BOTTOM_Y = 200, CENTRE_X = 160;
// Hero frames.
constexpr int32_t FRAME_STAND = 0, FRAME_ATTACK_A = 2, FRAME_ATTACK_B = 3, FRAME_CAST = 4, FRAME_HURT = 5;

// These are the styles for which ANIM_ADVANCE walks a hero forward. Keep both lists in step, or
// the 20-pixel shift in ATTACK_PLACEMENT_OVER_TARGET no longer matches where the hero stands.
bool strikes_forward(ATTACKERANIMATION style) {
    return style == ATKRANIMSTRIKE || style == ATKRANIMCAST || style == ATKRANIMSPINSTRIKE || style == ATKRANIMJUMP;
}

// +1 for a hero (and anyone else), -1 for an enemy: the direction toward the other side.
int32_t side(int32_t who) {
    // ANIM_ADVANCE multiplies this by the target's width: a hero ends up one width to the right of
    // the target's X, an enemy one width to the left.
    return IS_ENEMY(who) ? -1 : 1;
}

// The words of one attack's script, with what every style needs.
struct Script {
    // Script is filled by position in GENERATE_ATKSCRIPT, and its last four fields share one type,
    // so reordering them would still compile and silently swap values. The first four are
    // references, so a Script must not outlive the battle data it was built from.
    const ATTACKDATA& attack;
    BattleSlots& bslot;
    const BATTLESTATE& bat;
    const UnitList& t;
    // The first count entries of t are valid units. It is at least 1, because generation stops
    // earlier when no target is left.
    int32_t count;     // targets
    int32_t attacker;  // ACTING
    int32_t dir;       // the attack sprites' facing
    // From 0 to 20. At 0 a style still writes its advance, but no hit.
    int32_t hits;

    bool hero() const { return IS_HERO(attacker); }
    int32_t sprite(int32_t i) const { return FIRST_ATTACK_SLOT + i; }
    // Worked out while the script is being written, from the positions the slots hold then, not
    // from where the script will have moved them.
    XYZTRIPLE over(int32_t i) const { return ATTACK_PLACEMENT_OVER_TARGET(attack, t[i], bat, bslot); }
    // Beyond the far edge, and beyond the attacker's own.
    int32_t far_edge() const { return hero() ? RIGHT_OUTSIDE : LEFT_OUTSIDE; }
    // A hero gets 320 from far_edge and -50 from here, an enemy the reverse. As heroes step
    // forward toward smaller X, sprites that start at far_edge set out from behind the attacker
    // and travel the way it faces.
    int32_t own_edge() const { return hero() ? LEFT_OUTSIDE : RIGHT_OUTSIDE; }

    void sound() const {
        // The stored number is one-based: 1 plays sound 0, and 0 or less is silent.
        if (attack.SOUND_EFFECT >= 1) ANIM_SOUND(attack.SOUND_EFFECT - 1);
    }
    void hit_anim() const {
        if (hero())
            ANIM_HERO(attacker, attack, bslot, t);
        else
            ANIM_ENEMY(attacker, attack, bslot, t);
    }
    void inflict(int32_t i) const { ANIM_INFLICT(t[i], count); }
    void flinch_start(int32_t i) const { ANIM_FLINCHSTART(t[i], bslot, attack); }
    void flinch_done(int32_t i) const { ANIM_FLINCHDONE(t[i], bslot, attack); }
    // Opens the flinch that flinch_done must close later. Styles put a wait between the two so
    // that the flinch can be seen.
    void each_inflict_and_flinch() const {
        for (int32_t i = 0; i < count; i++) {
            inflict(i);
            flinch_start(i);
        }
    }
    // Fits only styles with one sprite per target, since the same index picks both. ring_on_one
    // and wave use more sprites than that and hide them in loops of their own.
    void each_disappear_and_flinch_done() const {
        for (int32_t i = 0; i < count; i++) {
            ANIM_DISAPPEAR(sprite(i));
            flinch_done(i);
        }
    }
    void place(int32_t slot, int32_t x, int32_t y, int32_t z) const {
        ANIM_SETPOS(slot, x, y, dir);
        ANIM_SETZ(slot, z);
    }
};

// Normal, drop, scatter, and ring over two or more targets.
void spread_styles(const Script& s) {
    const ATTACKANIMATION style = s.attack.ATTACK_ANIM;
    const bool ring = style == ATKANIMRING, drop = style == ATKANIMDROP, scatter = style == ATKANIMSCATTER;
    for (int32_t i = 0; i < s.count; i++) {
        const XYZTRIPLE p = s.over(i);
        // The ring starts one target width above the placement point. The other styles start right
        // on it, apart from the drop's extra height.
        ANIM_SETPOS(s.sprite(i), p.X, ring ? p.Y - s.bslot[s.t[i]].W() : p.Y, s.dir);
        ANIM_SETZ(s.sprite(i), drop ? p.Z + 180 : p.Z);
    }
    ANIM_ADVANCE(s.attacker, s.attack, s.bslot, s.t);
    // The ring's sprites circle their targets a quarter at a time.
    auto ring_step = [&](int32_t dx, int32_t dy) {
        // dx and dy are multiples of the target's width, and the width serves for both axes, so
        // the path is as tall as it is wide whatever the target's height.
        for (int32_t i = 0; i < s.count; i++) {
            const XYZTRIPLE p = s.over(i);
            const int32_t w = s.bslot[s.t[i]].W();
            ANIM_ABSMOVE(s.sprite(i), p.X + dx * w, p.Y + dy * w, 3, 3);
        }
    };
    for (int32_t hit = 0; hit < s.hits; hit++) {
        s.hit_anim();
        for (int32_t i = 0; i < s.count; i++) {
            ANIM_APPEAR(s.sprite(i));
            if (ring) {
                const XYZTRIPLE p = s.over(i);
                // First quarter: from the top to the left. The three ring_step calls below go on
                // to the bottom, the right and back to the top, which is where the next hit needs
                // the sprites, as their starting places are written only once.
                ANIM_ABSMOVE(s.sprite(i), p.X - s.bslot[s.t[i]].W(), p.Y, 3, 3);
            } else if (drop) {
                ANIM_ZMOVE(s.sprite(i), -10, 20);
            } else if (scatter) {
                // Two separate statements fix the order of the draws, y before x. As arguments of
                // one call their order would be unspecified in C++, and the same seed could give
                // different places.
                const int32_t y = RANDINT(150);
                const int32_t x = RANDINT(270);
                ANIM_ABSMOVE(s.sprite(i), x, y, 6, 6);
            }
        }
        s.sound();
        ANIM_WAIT(2);
        // A drop waits 5 ticks in all, giving the sprite time to fall before the damage.
        if (drop) ANIM_WAIT(3);
        ANIM_CHECKPOINT();
        ANIM_SETFRAME(s.attacker, FRAME_STAND);
        // Written for enemies too, although only weapon_swing, which is for heroes, makes the
        // weapon appear.
        ANIM_DISAPPEAR(WEAPON_SLOT);
        if (ring) {
            ring_step(0, 1);
            ANIM_WAITFORALL();
            ring_step(1, 0);
            ANIM_WAITFORALL();
            ring_step(0, -1);
            ANIM_WAITFORALL();
        }
        s.each_inflict_and_flinch();
        // The other styles hold the flinch for 3 ticks here; for the ring only the shared wait
        // after the clean-up follows.
        if (!ring) ANIM_WAIT(3);
        s.each_disappear_and_flinch_done();
        ANIM_WAIT(2);
        ANIM_SKIP_AHEAD_IF_TARGETLESS();
    }
}

// Projectile, reverse projectile and meteor.
void projectile_styles(const Script& s) {
    const ATTACKANIMATION style = s.attack.ATTACK_ANIM;
    // One point serves all hits: the origin for projectiles, the destination for the reverse
    // style, and unused as a place by the meteor.
    const XYZTRIPLE start = PROJECTILE_START_POSITION(s.attack, s.attacker, s.bat, s.bslot);
    ANIM_ADVANCE(s.attacker, s.attack, s.bslot, s.t);
    for (int32_t hit = 0; hit < s.hits; hit++) {
        // Placed anew for each hit, because the previous hit left the sprites at the far end of
        // their flight.
        for (int32_t i = 0; i < s.count; i++) {
            if (style == ATKANIMREVERSEPROJECTILE) {
                const XYZTRIPLE p = s.over(i);
                s.place(s.sprite(i), p.X, p.Y, p.Z);
            } else if (style == ATKANIMMETEOR) {
                s.place(s.sprite(i), s.far_edge(), MID_Y, 180);
            } else {
                s.place(s.sprite(i), start.X, start.Y, start.Z);
            }
        }
        s.hit_anim();
        for (int32_t i = 0; i < s.count; i++) ANIM_APPEAR(s.sprite(i));
        ANIM_WAIT(1);
        for (int32_t i = 0; i < s.count; i++) {
            const XYZTRIPLE p = s.over(i);
            const XYZTRIPLE to = style == ATKANIMREVERSEPROJECTILE ? start : p;
            ANIM_ABSMOVE(s.sprite(i), to.X, to.Y, 6, 6);
            ANIM_ABSZMOVE(s.sprite(i), to.Z, 6);
            // The meteor falls from 180 to the ground instead.
            if (style == ATKANIMMETEOR) ANIM_ZMOVE(s.sprite(i), -6, 30);
        }
        s.sound();
        ANIM_CHECKPOINT();
        ANIM_WAIT(8);
        ANIM_CHECKPOINT();
        ANIM_DISAPPEAR(WEAPON_SLOT);
        ANIM_SETFRAME(s.attacker, FRAME_STAND);
        s.each_inflict_and_flinch();
        ANIM_WAIT(3);
        s.each_disappear_and_flinch_done();
        ANIM_WAIT(3);
        ANIM_SKIP_AHEAD_IF_TARGETLESS();
    }
}

// One sprite (slot 12) visiting the targets in turn.
void sequential_projectile(const Script& s) {
    // Unlike the other projectile styles, damage is dealt target by target: the sprite arrives,
    // the target is hurt, flinches for 3 ticks and recovers, and only then does the sprite fly on.
    ANIM_ADVANCE(s.attacker, s.attack, s.bslot, s.t);
    const int32_t sprite = FIRST_ATTACK_SLOT;
    for (int32_t hit = 0; hit < s.hits; hit++) {
        s.hit_anim();
        const XYZTRIPLE start = PROJECTILE_START_POSITION(s.attack, s.attacker, s.bat, s.bslot);
        s.place(sprite, start.X, start.Y, start.Z);
        ANIM_APPEAR(sprite);
        s.sound();
        for (int32_t i = 0; i < s.count; i++) {
            const XYZTRIPLE p = s.over(i);
            ANIM_ABSMOVE(sprite, p.X, p.Y, 5, 5);
            ANIM_ABSZMOVE(sprite, p.Z, 5);
            // Without this wait the damage would be written before the sprite has reached target
            // i.
            ANIM_WAITFORALL();
            s.inflict(i);
            s.flinch_start(i);
            ANIM_WAIT(3);
            s.flinch_done(i);
            // Once per hit is enough, as the weapon does not appear again until the next hit_anim.
            if (i == 0) ANIM_DISAPPEAR(WEAPON_SLOT);
        }
        // After the last target the sprite leaves the screen on the side the attacker faces, at
        // -50 for a hero and 320 for an enemy. The next hit places it back at the start.
        ANIM_ABSMOVE(sprite, s.own_edge(), MID_Y, 5, 5);
        ANIM_WAITFORALL();
        ANIM_CHECKPOINT();
        ANIM_DISAPPEAR(sprite);
        ANIM_SKIP_AHEAD_IF_TARGETLESS();
    }
}

// Each sprite crosses the screen in two legs, behind the attacker to its target and then out past
// the opposite edge, with the damage between them.
void drive_by(const Script& s) {
    ANIM_ADVANCE(s.attacker, s.attack, s.bslot, s.t);
    for (int32_t hit = 0; hit < s.hits; hit++) {
        for (int32_t i = 0; i < s.count; i++) {
            const XYZTRIPLE p = s.over(i);
            // Starting at the target's own Y and Z keeps the first leg level.
            s.place(s.sprite(i), s.far_edge(), p.Y, p.Z);
        }
        s.hit_anim();
        for (int32_t i = 0; i < s.count; i++) {
            const XYZTRIPLE p = s.over(i);
            ANIM_APPEAR(s.sprite(i));
            ANIM_ABSMOVE(s.sprite(i), p.X, p.Y, 8, 8);
        }
        ANIM_CHECKPOINT();
        s.sound();
        ANIM_WAIT(4);
        ANIM_DISAPPEAR(WEAPON_SLOT);
        ANIM_SETFRAME(s.attacker, FRAME_STAND);
        // All sprites must have reached their targets before any damage is written, since the loop
        // below handles every target at once.
        ANIM_WAITFORALL();
        for (int32_t i = 0; i < s.count; i++) {
            const XYZTRIPLE p = s.over(i);
            s.inflict(i);
            s.flinch_start(i);
            // The second leg keeps the target's Y, so only X changes.
            ANIM_ABSMOVE(s.sprite(i), s.own_edge(), p.Y, 5, 7);
        }
        ANIM_WAITFORALL();
        s.each_disappear_and_flinch_done();
        ANIM_WAIT(3);
        ANIM_SKIP_AHEAD_IF_TARGETLESS();
    }
}

// Eight sprites closing in on the one target from the points of a compass.
void ring_on_one(const Script& s) {
    // Offset from the target's placement point, with Y growing downward.
    struct Offset {
        int32_t dx, dy;
    };
    // Clockwise from the top. The diagonals use 30 rather than 50, so they start about 42 pixels
    // out instead of 71 and the eight sprites form a rough circle.
    static constexpr Offset compass[8] = {{0, -50}, {30, -30}, {50, 0},  {30, 30},
                                          {0, 50},  {-30, 30}, {-50, 0}, {-30, -30}};
    ANIM_ADVANCE(s.attacker, s.attack, s.bslot, s.t);
    for (int32_t hit = 0; hit < s.hits; hit++) {
        // Needs exactly one target: emit_style sends larger groups to spread_styles, and an empty
        // list never gets this far.
        const XYZTRIPLE p = s.over(0);
        for (int32_t k = 0; k < 8; k++) ANIM_SETZ(s.sprite(k), p.Z);
        for (int32_t k = 0; k < 8; k++) ANIM_SETPOS(s.sprite(k), p.X + compass[k].dx, p.Y + compass[k].dy, s.dir);
        s.hit_anim();
        for (int32_t k = 0; k < 8; k++) {
            ANIM_APPEAR(s.sprite(k));
            ANIM_ABSMOVE(s.sprite(k), p.X, p.Y, 4, 4);
        }
        s.sound();
        ANIM_WAIT(8);
        ANIM_CHECKPOINT();
        ANIM_DISAPPEAR(WEAPON_SLOT);
        ANIM_SETFRAME(s.attacker, FRAME_STAND);
        s.inflict(0);
        s.flinch_start(0);
        ANIM_WAIT(3);
        // All eight sprites, in slots 12 to 19, have to go. The shared clean-up would hide only
        // slot 12, since the count is 1.
        for (int32_t k = 0; k < 8; k++) ANIM_DISAPPEAR(s.sprite(k));
        s.flinch_done(0);
        ANIM_WAIT(3);
        ANIM_SKIP_AHEAD_IF_TARGETLESS();
    }
}

// Twelve sprites sweeping across, 16 pixels a tick.
void wave(const Script& s) {
    const int32_t start_x = s.far_edge();
    // With 16 steps of 24 a sprite travels 384 pixels: from 320 to -64 for a hero, from -50 to 334
    // for an enemy, so it ends outside the opposite edge.
    const int32_t motion = s.hero() ? -24 : 24;
    const XYZTRIPLE p = s.over(0);
    // A group, or a lone target of an attack whose TARG_SET is 1, gets a column from Y 0 to 165 in
    // steps of 15. Otherwise the sprites follow one another along the target's own line.
    const bool column = s.count != 1 || s.attack.TARG_SET == 1;
    ANIM_ADVANCE(s.attacker, s.attack, s.bslot, s.t);
    for (int32_t hit = 0; hit < s.hits; hit++) {
        for (int32_t k = 0; k < 12; k++) {
            if (column)
                s.place(s.sprite(k), start_x, 15 * k, 0);
            else
                s.place(s.sprite(k), start_x, p.Y, p.Z);
        }
        s.hit_anim();
        s.sound();
        for (int32_t k = 0; k < 12; k++) {
            ANIM_APPEAR(s.sprite(k));
            ANIM_SETMOVE(s.sprite(k), motion, 0, 16, 0);
            // One tick between launches puts each sprite 24 pixels behind the one before it.
            ANIM_WAIT(1);
        }
        ANIM_CHECKPOINT();
        ANIM_WAIT(15);
        ANIM_DISAPPEAR(WEAPON_SLOT);
        ANIM_SETFRAME(s.attacker, FRAME_STAND);
        s.each_inflict_and_flinch();
        // Later sprites are still under way here; hiding them before they finish would cut the
        // tail off the wave.
        ANIM_WAITFORALL();
        for (int32_t k = 0; k < 12; k++) ANIM_DISAPPEAR(s.sprite(k));
        for (int32_t i = 0; i < s.count; i++) s.flinch_done(i);
        ANIM_WAIT(2);
        ANIM_SKIP_AHEAD_IF_TARGETLESS();
    }
}

// Draws no attack sprite and writes no flinch: just the attacker's movement and the damage. The
// sound is written once, ahead of the hits, not once per hit.
void null_style(const Script& s) {
    ANIM_ADVANCE(s.attacker, s.attack, s.bslot, s.t);
    s.sound();
    for (int32_t hit = 0; hit < s.hits; hit++) {
        s.hit_anim();
        for (int32_t i = 0; i < s.count; i++) s.inflict(i);
        ANIM_CHECKPOINT();
        ANIM_DISAPPEAR(WEAPON_SLOT);
        ANIM_SKIP_AHEAD_IF_TARGETLESS();
    }
}

void screen_centre(const Script& s) {
    const int32_t sprite = FIRST_ATTACK_SLOT;
    ANIM_ADVANCE(s.attacker, s.attack, s.bslot, s.t);
    for (int32_t hit = 0; hit < s.hits; hit++) {
        const BATTLESPRITE& b = s.bslot[sprite];
        // Centres the sprite by its own size. At 50 by 50, X is 160 - 25 = 135 and Z is 25 + 100 =
        // 125; lifted 125 from Y 200, its top is at 75 and its middle at 100. Halving as floating
        // point keeps the half pixel of an odd size until the rounding.
        s.place(sprite, round_to_int32_saturating(CENTRE_X - b.W() / 2.0), BOTTOM_Y,
                round_to_int32_saturating(b.H() / 2.0 + MID_Y));
        s.hit_anim();
        ANIM_APPEAR(sprite);
        ANIM_CHECKPOINT();
        s.sound();
        ANIM_WAIT(4);
        ANIM_DISAPPEAR(WEAPON_SLOT);
        ANIM_SETFRAME(s.attacker, FRAME_STAND);
        s.each_inflict_and_flinch();
        ANIM_WAIT(1);
        ANIM_DISAPPEAR(sprite);
        for (int32_t i = 0; i < s.count; i++) s.flinch_done(i);
        ANIM_WAIT(3);
        ANIM_SKIP_AHEAD_IF_TARGETLESS();
    }
}

// Step 14: the script of the animation style; false for an unknown style,
// which writes nothing.
bool emit_style(const Script& s) {
    switch (s.attack.ATTACK_ANIM) {
        case ATKANIMNORMAL:
        case ATKANIMDROP:
        case ATKANIMSCATTER: spread_styles(s); break;
        case ATKANIMRING:
            // Two or more targets get one circling sprite each; a single target gets eight sprites
            // closing in.
            if (s.count >= 2)
                spread_styles(s);
            else
                ring_on_one(s);
            break;
        case ATKANIMPROJECTILE:
        case ATKANIMREVERSEPROJECTILE:
        case ATKANIMMETEOR: projectile_styles(s); break;
        case ATKANIMSEQUENTIALPROJECTILE: sequential_projectile(s); break;
        case ATKANIMDRIVEBY: drive_by(s); break;
        case ATKANIMWAVE: wave(s); break;
        case ATKANIMNULL: null_style(s); break;
        case ATKANIMSCREENCENTER: screen_centre(s); break;
        default: return false;
    }
    return true;
}

// Runs only after a style has been written, and closes the script with ANIM_END.
void end_of_script(const Script& s) {
    // The landing point of the skip-aheads at the end of each hit. It has to come before the
    // retreat, so that an attacker whose remaining hits are skipped still gets its way back.
    ANIM_SKIP_TO_HERE();
    ANIM_RETREAT(s.attacker, s.attack, s.bslot);
    const ATTACKANIMATION style = s.attack.ATTACK_ANIM;
    // The two exceptions need no reset here: null_style writes no flinch, and
    // sequential_projectile finishes each target's flinch before it moves on.
    if (style != ATKANIMSEQUENTIALPROJECTILE && style != ATKANIMNULL)
        for (int32_t i = 0; i < s.count; i++) ANIM_SETFRAME(s.t[i], FRAME_STAND);
    ANIM_END();
}

// Step 12: the weapon a hero swings, with its two handle points.
void setup_weapon(const ATTACKDATA& attack, int32_t a, BATTLESTATE& bat, BattleSlots& bslot) {
    BATTLESPRITE& weapon = bslot[WEAPON_SLOT];
    const HEROSTATE& hero = GAM.HERO[a];
    int32_t pic = hero.WEP_PIC, pal = hero.WEP_PAL;
    if (attack.OVERRIDE_WEP_PIC != NO) {
        pic = attack.WEP_PICTURE;
        pal = attack.WEP_PAL;
        weapon.HAND = attack.WEP_HANDLE;
    } else if (hero.EQUIP[0].ID >= 0) {
        // The item is loaded only for its handle points; the picture and palette still come from
        // the hero.
        ITEMDEF item;
        LOADITEMDATA(item, hero.EQUIP[0].ID);
        weapon.HAND = item.WEP_HANDLE;
    } else {
        // With nothing equipped the handles are cleared, or those of an earlier attack would shift
        // this weapon.
        weapon.HAND = {XYPAIR{0, 0}, XYPAIR{0, 0}};
    }
    SETUP_BATTLESPRITE_SLICE(weapon, bat, SPRTYPEWEAPON, pic, pal, false);
}

// Step 13: the attack's hits and the attacker's extra hits, at most 20. A
// negative extra-hits stat adds none, and fewer than no hits are none.
int32_t hit_count(const ATTACKDATA& attack, const BATTLESPRITE& attacker) {
    // Summed in 64 bits, so that neither the extra hits nor the + 1 below can overflow before the
    // clamp.
    int64_t hits = attack.HITS;
    const int32_t extra = attacker.STAT.CUR.HITS;
    if (PREFBIT(prefIgnoreExtraHits) == NO && attack.IGNORE_EXTRA_HITS == NO && extra >= 0)
        hits += RANDINT(static_cast<int32_t>(std::min<int64_t>(int64_t{extra} + 1, INT32_MAX)));
    // 3 hits plus 2 drawn extras give 5; a total of 30 gives 20, and -4 gives 0.
    return static_cast<int32_t>(std::clamp<int64_t>(hits, 0, MAX_HITS));
}

// Step 3: follows the instead chain; false when the attack is not to be
// generated now (blocked, queued, or endlessly replaced).
bool follow_instead_chain(ATTACKDATA& attack, BATTLESTATE& bat, BattleSlots& bslot, int32_t a) {
    int32_t replacements = 0;
    // Each pass tests the INSTEAD chain of the record loaded by the pass before, so replacements
    // can themselves be replaced. Two attacks that name each other would never end, which is what
    // the counter is for.
    while (SPAWN_CHAINED_ATTACK(attack.INSTEAD, true, attack, bat, bslot)) {
        // A replacement that plays at once is generated on a later tick.
        if (BLOCKED_BY_ATTACK(bat, a)) return false;
        // No current attack is left to load, so the caller must stop as well.
        if (bat.ATK.ID == -1) return false;
        LOADATTACKDATA(attack, bat.ATK.ID);
        if (++replacements > MAX_INSTEAD_REPLACEMENTS) {
            DEBUG("Endless instead-chain loop detected for " + attack.NAME);
            bat.ATK.ID = -1;
            return false;
        }
    }
    return true;
}

// Step 7: targets it may no longer act on are dropped; the rest keep their
// order at the front. The number left.
int32_t keep_hittable_targets(const ATTACKDATA& attack, const BATTLESTATE& bat, const BattleSlots& bslot, UnitList& t) {
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        if (t[i] >= UNIT_COUNT) t[i] = -1;  // only units are targets
        // Takes the position in the list, not the unit, and reads t[i] itself, so the list must
        // not be compacted until this loop is done.
        if (t[i] >= 0 && CHECK_FOR_UNHITTABLE_INVISIBLE_FOE(i, attack, bat, bslot, t)) t[i] = -1;
    }
    // {3, -1, 5} becomes {3, 5, -1}, count 2. The styles walk indices 0 to count - 1 without
    // checking for gaps and rely on this.
    std::stable_partition(t.begin(), t.end(), [](int32_t v) { return v >= 0; });
    return static_cast<int32_t>(std::count_if(t.begin(), t.end(), [](int32_t v) { return v >= 0; }));
}

// The attack starts out as non-elemental, and a single element that counts is enough to change
// that. An element flagged in NON_ELEMENTAL_ELEMENTS is recorded but does not count.
void record_elements(const ATTACKDATA& attack, BATTLESTATE& bat) {
    bat.ATK.NON_ELEMENTAL = YES;
    // The element number comes from game data, so it is held to the size of the arrays indexed
    // below.
    const int32_t elements = std::clamp(GEN[genNumElements], 0, MAX_ELEMENTS);
    for (int32_t i = 0; i < elements; i++) {
        const bool has = attack.ELEMENTAL_DAMAGE[i] != NO;
        bat.ATK.ELEMENTAL[i] = has ? YES : NO;
        if (has && GAM.NON_ELEMENTAL_ELEMENTS[i] == NO) bat.ATK.NON_ELEMENTAL = NO;
    }
}

// Checks only the upper bound, so the caller must rule out negative slots first.
bool item_gone(int32_t invslot) {
    return invslot >= static_cast<int32_t>(INVENTORY.size()) || INVENTORY[invslot].USED == NO;
}

}  // namespace

// Turns bat.ATK.ID into a finished script. Success is signalled by ANIM_READY, set as the very
// last step; an ID of -1 means the attack was dropped. The one exit that may leave the ID standing
// is a blocked replacement, which is tried again later. On return, attack holds the record that
// was really used, and t may have been compacted.
void GENERATE_ATKSCRIPT(ATTACKDATA& attack, BATTLESTATE& bat, BattleSlots& bslot, UnitList& t) {
    const int32_t a = bat.ACTING;
    // Comes first because a indexes bslot right below.
    if (!is_unit(a)) {
        bat.ATK.ID = -1;
        return;
    }
    BATTLESPRITE& attacker = bslot[a];
    if (attacker.CONSUME_ITEM >= 0 && item_gone(attacker.CONSUME_ITEM)) {
        bat.ATK.ID = -1;
        return;
    }
    LOADATTACKDATA(attack, bat.ATK.ID);
    if (!follow_instead_chain(attack, bat, bslot, a)) return;
    // Has to follow the instead chain, so that the costs checked are those of the attack that will
    // play.
    if (attack.RECHECK_COSTS_AFTER_DELAY != NO && !ATKALLOWED(attack, a, 0, 0, bslot)) {
        bat.ATK.ID = -1;
        return;
    }
    // Also after the chain, so the sprites show the replacement's picture. All twelve slots are
    // prepared, as a style may use more of them than there are targets.
    for (int32_t s = FIRST_ATTACK_SLOT; s <= LAST_ATTACK_SLOT; s++)
        SETUP_BATTLESPRITE_SLICE(bslot[s], bat, SPRTYPEATTACK, attack.PICTURE, attack.PAL, false);
    bat.ATK.HAS_CONSUMED_COSTS = NO;
    // Attack sprites are flipped for enemies, unless the picture forbids it.
    const int32_t dir = IS_ENEMY(a) && attack.UNREVERSABLE_PICTURE == NO ? 1 : 0;
    const int32_t count = keep_hittable_targets(attack, bat, bslot, t);
    record_elements(attack, bat);
    if (count == 0) {
        bat.ATK.ID = -1;
        return;
    }
    // Reached only once the attack has a target, so a dropped attack leaves the earlier record in
    // place.
    attacker.LAST_TARGS.fill(0);
    if (attack.DRAMATIC_PAUSE >= 1) ANIM_WAIT(attack.DRAMATIC_PAUSE);
    if (IS_HERO(a)) setup_weapon(attack, a, bat, bslot);
    // hit_count makes its random draw here, before any style draws its own. The order of the
    // values must match the fields of Script.
    const Script script{attack, bslot, bat, t, count, a, dir, hit_count(attack, attacker)};
    if (emit_style(script)) end_of_script(script);
    for (int32_t s = FIRST_ATTACK_SLOT; s <= LAST_ATTACK_SLOT; s++) {
        bslot[s].ANIM_INDEX = 0;
        bslot[s].ANIM_PATTERN = attack.ANIM_PATTERN;
    }
    if (!attack.CAPTION.empty() && attack.CAPTION_TIME >= 0) {
        // Time 0: the caption shows for the attack's length (the clean-up ends it).
        const int32_t time = attack.CAPTION_TIME != 0 ? attack.CAPTION_TIME : 16383;
        // Added in 64 bits and then saturated. With a delay of 10 and a time of 0 the total is
        // 16393. A negative time shows no caption at all.
        SETBATCAP(bat, attack.CAPTION, battle_internal::saturate(int64_t{attack.CAPTION_DELAY} + time),
                  attack.CAPTION_DELAY);
    }
    // If this fails the attack is dropped, and ANIM_READY is not set for the script.
    if (!INVERTSTACK()) {
        bat.ATK.ID = -1;
        return;
    }
    bat.ATK.WAS_ID = bat.ATK.ID;
    bat.ANIM_READY = YES;
}

// Gives the place where an attack sprite covers a target. A slot out of range gives all zeros.
XYZTRIPLE ATTACK_PLACEMENT_OVER_TARGET(const ATTACKDATA& attack, int32_t targslot, const BATTLESTATE& bat,
                                       const BattleSlots& bslot) {
    if (targslot < 0 || targslot >= BATTLE_SLOT_COUNT) return {};
    const BATTLESPRITE& target = bslot[targslot];
    int32_t dx = 0, dy = target.H() - ATTACK_SPRITE_SIZE + 2, dz = 0;
    if (PREFBIT(prefOldAttackPositioning) == NO) {
        // For an 80 by 80 target this gives dx 15, dy 34, dz 19, where the old positioning gives
        // 0, 32, 0. Targets smaller than 50 get negative offsets, so the sprite overlaps them on
        // both sides.
        dx = (target.W() - ATTACK_SPRITE_SIZE) / 2;
        dy = target.H() - ATTACK_SPRITE_SIZE + 4;
        dz = (target.H() - ATTACK_SPRITE_SIZE) / 2 + 4;
    }
    // A hero striking itself has stepped forward.
    if (targslot == bat.ACTING && IS_HERO(targslot) && strikes_forward(attack.ATTACKER_ANIM)) dx -= 20;
    return {target.X() + dx, target.Y() + dy, target.Z() + dz};
}

XYZTRIPLE PROJECTILE_START_POSITION(const ATTACKDATA& attack, int32_t attacker, const BATTLESTATE& bat,
                                    const BattleSlots& bslot) {
    // The attacker is passed as its own target, so an acting hero who steps forward gets the
    // 20-pixel shift here too.
    XYZTRIPLE p = ATTACK_PLACEMENT_OVER_TARGET(attack, attacker, bat, bslot);
    if (attacker < 0 || attacker >= BATTLE_SLOT_COUNT) return p;
    const int32_t half = bslot[attacker].W() / 2;
    // Half a width toward the opposing side: a hero 32 wide fires from 16 pixels further left.
    p.X += IS_HERO(attacker) ? -half : half;
    return p;
}

// True means the entry must be dropped, which includes entries that are not units. A visible
// target always passes; an invisible one passes only if the attack can hit the dead, or if it is a
// self-bequesting attacker aiming at itself.
bool CHECK_FOR_UNHITTABLE_INVISIBLE_FOE(int32_t index, const ATTACKDATA& attack, const BATTLESTATE& bat,
                                        const BattleSlots& bslot, const UnitList& t) {
    const int32_t targ = t[index];
    if (!is_unit(targ)) return true;
    if (bslot[targ].VIS != NO) return false;
    const int32_t a = bat.ACTING;
    const bool stored = is_unit(a) && bslot[a].STORED_TARGS_CAN_BE_DEAD != NO;
    if (ATTACK_CAN_HIT_DEAD(targ, attack, stored)) return false;
    if (is_unit(a) && bslot[a].SELF_BEQUESTING != NO && targ == a) return false;
    return true;
}

// ---- The attacker's movement ------------------------------------------------------------------

namespace {

// A hero's weapon swing: the weapon (slot 24) held at each hand in turn.
void weapon_swing(int32_t who, const BattleSlots& bslot) {
    ANIM_SETFRAME(who, FRAME_STAND);
    ANIM_WAIT(3);
    ANIM_SETFRAME(who, FRAME_ATTACK_A);
    const BATTLESPRITE& weapon = bslot[WEAPON_SLOT];
    // A save or a script may put the hero's hand points anywhere: the
    // offsets stop at the range's ends.
    auto hold = [&](int32_t hand) {
        const XYPAIR h = GAM.HERO[who].HAND_POS[hand];
        // The difference of hand and handle brings the two points together. With the hand at Y 20
        // and the handle at Y 6 the offset is 14, and Z becomes 16 - 14 = 2. The 16 is also passed
        // to the alignment above Z, so change both together.
        const int64_t off_y = int64_t{h.Y} - weapon.HAND[hand].Y;
        ANIM_ALIGN2(WEAPON_SLOT, who, 0, 0, clamp_to_int32(int64_t{h.X} - weapon.HAND[hand].X), 16);
        ANIM_SETZ(WEAPON_SLOT, clamp_to_int32(16 - off_y));
    };
    hold(0);
    ANIM_SETFRAME(WEAPON_SLOT, 0);
    ANIM_APPEAR(WEAPON_SLOT);
    ANIM_WAIT(3);
    ANIM_SETFRAME(who, FRAME_ATTACK_B);
    hold(1);
    ANIM_SETFRAME(WEAPON_SLOT, 1);
}

// Leaves the hero in the casting pose. Most styles restore the standing frame themselves; after
// null_style and sequential_projectile it is ANIM_RETREAT that does so.
void cast(int32_t who) {
    ANIM_SETFRAME(who, FRAME_STAND);
    ANIM_WAIT(3);
    ANIM_SETFRAME(who, FRAME_CAST);
    ANIM_WAIT(3);
}

// Three full turns in 6 ticks, ending with direction 0.
void spin(int32_t who) {
    for (int32_t n = 0; n < 3; n++) {
        ANIM_SETDIR(who, 1);
        ANIM_WAIT(1);
        ANIM_SETDIR(who, 0);
        ANIM_WAIT(1);
    }
}

void step_forward(int32_t who) {
    ANIM_WALKTOGGLE(who);
    // Four steps of 5 to the left, 20 pixels in all. ANIM_RETREAT walks the same distance back for
    // strikes and casts.
    ANIM_SETMOVE(who, -5, 0, 4, 0);
    ANIM_WAITFORALL();
}

// Back home from where dash-in or landing left it.
void return_home(int32_t who, const BattleSlots& bslot) {
    // X and Y are read while the script is being written, before any of its moves play, so they
    // are still the home position.
    const BATTLESPRITE& b = bslot[who];
    if (IS_HERO(who)) {
        ANIM_SETFRAME(who, FRAME_STAND);
        ANIM_WALKTOGGLE(who);
    }
    // A landing attacker may be off the ground; home is at height 0.
    ANIM_SETZ(who, 0);
    ANIM_ABSMOVE(who, b.X(), b.Y(), 6, 6);
    ANIM_WAITFORALL();
    if (IS_HERO(who)) ANIM_SETFRAME(who, FRAME_STAND);
}

}  // namespace

void ANIM_ADVANCE(int32_t who, const ATTACKDATA& attack, const BattleSlots& bslot, const UnitList& t) {
    const int32_t d = side(who);
    switch (attack.ATTACKER_ANIM) {
        case ATKRANIMSTRIKE:
        case ATKRANIMCAST:
        case ATKRANIMSPINSTRIKE:
        case ATKRANIMJUMP:
            if (IS_HERO(who)) step_forward(who);
            break;
        case ATKRANIMDASHIN:
            // An attacker that targets itself stays where it is, and so does one whose first
            // target is not a unit.
            if (who != t[0] && is_unit(t[0])) {
                const BATTLESPRITE& tb = bslot[t[0]];
                ANIM_WALKTOGGLE(who);
                // Only the first target counts. The feet line up, 2 pixels lower: for a target at
                // Y 60, 80 tall, a hero 40 tall goes to 60 + 80 - 40 + 2 = 102.
                ANIM_ABSMOVE(who, tb.X() + tb.W() * d, tb.Y() + tb.H() - bslot[who].H() + 2, 6, 6);
                ANIM_WAITFORALL();
            }
            break;
        case ATKRANIMTELEPORT:
            if (who != t[0] && is_unit(t[0])) {
                const BATTLESPRITE& tb = bslot[t[0]];
                // The same spot without the 2 pixels, reached at once, so there is nothing to wait
                // for.
                ANIM_SETPOS(who, tb.X() + d * tb.W(), tb.Y() + tb.H() - bslot[who].H(), 0);
            }
            break;
        default: break;
    }
}

void ANIM_HERO(int32_t who, const ATTACKDATA& attack, const BattleSlots& bslot, const UnitList& t) {
    switch (attack.ATTACKER_ANIM) {
        case ATKRANIMSTRIKE:
        case ATKRANIMDASHIN:
        case ATKRANIMTELEPORT:
        case ATKRANIMSTANDINGSTRIKE: weapon_swing(who, bslot); break;
        case ATKRANIMCAST:
        case ATKRANIMSTANDINGCAST: cast(who); break;
        case ATKRANIMSPINSTRIKE: spin(who); break;
        case ATKRANIMJUMP:
            ANIM_SETFRAME(who, FRAME_CAST);
            ANIM_RELMOVE(who, -26, 0, 13, 0);
            // 18 steps of 13 lift the hero 234 pixels. Hiding comes only after the wait, when the
            // climb is over.
            ANIM_ZMOVE(who, 13, 18);
            ANIM_WAITFORALL();
            ANIM_DISAPPEAR(who);
            ANIM_SETFRAME(who, FRAME_STAND);
            break;
        case ATKRANIMLAND:
            // The height is set before the hero appears, or it would show on the ground first. The
            // fall of 20 steps of -10 uses up exactly these 200.
            ANIM_SETZ(who, 200);
            ANIM_SETFRAME(who, FRAME_ATTACK_A);
            ANIM_APPEAR(who);
            ANIM_SETCENTER(who, t[0], 0, 0);
            ANIM_ALIGN(who, t[0], 2, 0);
            ANIM_ZMOVE(who, -10, 20);
            ANIM_WAITFORALL();
            // The pose lasts until the style or return_home restores the standing frame.
            ANIM_SETFRAME(who, FRAME_HURT);
            break;
        default: break;
    }
}

void ANIM_ENEMY(int32_t who, const ATTACKDATA& attack, const BattleSlots& bslot, const UnitList& t) {
    const BATTLESPRITE& b = bslot[who];
    switch (attack.ATTACKER_ANIM) {
        case ATKRANIMSTRIKE:
        case ATKRANIMCAST:
            // A hop of 2 pixels for one tick is an enemy's whole strike or cast.
            ANIM_SETZ(who, 2);
            ANIM_WAIT(1);
            ANIM_SETZ(who, 0);
            break;
        case ATKRANIMSPINSTRIKE: spin(who); break;
        case ATKRANIMJUMP:
            // Enemies leap to the right, toward the heroes, and rise 200 pixels before they are
            // hidden.
            ANIM_ABSMOVE(who, b.X() + 50, b.Y(), 7, 7);
            ANIM_ZMOVE(who, 10, 20);
            ANIM_WAITFORALL();
            ANIM_DISAPPEAR(who);
            break;
        case ATKRANIMLAND:
            ANIM_SETZ(who, 200);
            ANIM_APPEAR(who);
            // Set from the target's stored position; without a valid first target the enemy lands
            // at its own X and Y.
            if (is_unit(t[0])) ANIM_SETPOS(who, bslot[t[0]].X(), bslot[t[0]].Y(), 0);
            ANIM_ZMOVE(who, -10, 20);
            ANIM_WAITFORALL();
            break;
        default: break;
    }
}

void ANIM_RETREAT(int32_t who, const ATTACKDATA& attack, const BattleSlots& bslot) {
    switch (attack.ATTACKER_ANIM) {
        case ATKRANIMSTRIKE:
        case ATKRANIMCAST:
            // Enemies took no step in ANIM_ADVANCE for these styles, so they have none to take
            // back.
            if (IS_HERO(who)) {
                ANIM_WALKTOGGLE(who);
                ANIM_SETMOVE(who, 5, 0, 4, 0);
                ANIM_WAITFORALL();
                ANIM_SETFRAME(who, FRAME_STAND);
            }
            break;
        case ATKRANIMDASHIN:
        // Serves heroes and enemies alike, since both leave their place in these two styles.
        case ATKRANIMLAND: return_home(who, bslot); break;
        case ATKRANIMSTANDINGCAST:
        case ATKRANIMSTANDINGSTRIKE:
            if (IS_HERO(who)) ANIM_SETFRAME(who, FRAME_STAND);
            break;
        default: break;
    }
}
