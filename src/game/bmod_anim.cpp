// The attack animation script: its emitters, the playback that runs it a
// tick at a time, and the per-tick animation of every slot.
#include <algorithm>
#include <cstdlib>

#include "backends/audiofile.h"
#include "foundation/array.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/bmod_internal.h"
#include "game/game.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/uicolors.h"

using battle_internal::harm_centre;
using battle_internal::saturate;
using battle_internal::slot_at;

// An attack's animation is a script of words on the shared stack: emitters push an opcode and its
// arguments, INVERTSTACK turns the whole script round, and playback pops it from the front. That
// order of calls matters, since an unturned script would be read backwards. Playback runs opcodes
// until one sets WAIT_FRAMES or ends the attack. Move opcodes only load speeds and tick counters
// into a sprite; BATTLE_ANIMATE does the moving, and a wait for all ends once those counters reach
// zero.
std::array<int32_t, 16385> BUFFER{};

namespace {

constexpr int32_t UI_BATTLE_HEALING = 39;
constexpr int32_t DEAD_FRAME = 7, WEAK_FRAME = 6;

// The values are indexes into kOpcodes, so a new or renumbered opcode needs its row at the same
// position there; the numbers left out here have empty rows.
enum Opcode : int32_t {
    opEnd = 0,
    opSetMove = 2,
    opSetPos = 3,
    opAppear = 5,
    opDisappear = 6,
    opSetFrame = 7,
    opAbsMove = 8,
    opWaitForAll = 9,
    opInflict = 10,
    opSetZ = 11,
    opWait = 13,
    opWalkToggle = 14,
    opZMove = 15,
    opSound = 16,
    opAlign = 17,
    opSetCenter = 18,
    opAlign2 = 19,
    opRelMove = 20,
    opSetDir = 21,
    opSkipAheadIfTargetless = 22,
    opSkipToHere = 23,
    opAbsZMove = 24,
    opCheckpoint = 25,
};

// Pushes the opcode first and the arguments in the order given, which is the order the handlers
// see them in after INVERTSTACK.
template <typename... Args>
void emit(Opcode op, Args... args) {
    PUSHDW(op);
    (PUSHDW(args), ...);
}

// The script's words lie above BSTACKSTART; what lies below is not the
// attack's, so an exhausted script reads as the empty stack does.
int32_t script_words() {
    return STACKPOS() - BSTACKSTART;
}

int32_t script_pop() {
    if (script_words() < 1) {
        showbug("Stack underflow");
        // Zero is also opEnd, so a script that runs out ends the attack; a missing argument reads
        // as 0 too.
        return 0;
    }
    return POPDW();
}

// round(distance / ticks), or no speed for no ticks.
int32_t speed_over(int64_t distance, int32_t ticks) {
    // Rounding can leave a move slightly off its goal: 90 pixels in 8 ticks gives a speed of 11
    // and covers 88.
    return ticks != 0 ? round_to_int32_saturating(static_cast<double>(distance) / ticks) : 0;
}

// Gathers what the handlers need so that all share one signature. It holds references only and
// lives for a single playback call.
struct Playback {
    ATTACKDATA& attack;
    BATTLESTATE& bat;
    BattleSlots& bslot;
    FORMATION& formdata;
};

using OpBody = void (*)(Playback& p, const int32_t* a);

// The args count must equal the number of arguments the matching emitter pushes; otherwise the
// leftover words would be run as opcodes. It may not exceed the 6 that run_opcode has room for.
struct OpcodeRow {
    int32_t args;
    OpBody body;
};

void op_end(Playback& p, const int32_t*) {
    for (int32_t i = 0; i < 4; i++) {
        // The script may have left a hero in any frame, so a weak one gets the weak frame back
        // here.
        ENFORCE_WEAK_PICTURE(i, p.bslot, p.bat);
        p.bslot[i].POS(p.bslot[i].BASEPOS);
    }
    // A fleeing enemy keeps its place, or it would jump back to its formation spot in the middle
    // of running away.
    for (int32_t i = 4; i < UNIT_COUNT; i++)
        if (p.bslot[i].FLEE == 0) p.bslot[i].POS(p.bslot[i].BASEPOS);
    // Tells the playback loop to stop and clean up, and lets active-mode time pass again.
    p.bat.ATK.ID = -1;
}

void op_set_move(Playback& p, const int32_t* a) {
    // A slot number without a sprite makes the opcode do nothing, here and in the other handlers;
    // its arguments are already off the script by then.
    if (BATTLESPRITE* b = slot_at(p.bslot, a[0])) {
        b->XMOV = a[1];
        b->YMOV = a[2];
        b->XSPEED = a[3];
        b->YSPEED = a[4];
    }
}

void op_set_pos(Playback& p, const int32_t* a) {
    if (BATTLESPRITE* b = slot_at(p.bslot, a[0])) {
        b->POS({a[1], a[2]});
        b->D = a[3];
    }
}

void op_appear(Playback& p, const int32_t* a) {
    if (BATTLESPRITE* b = slot_at(p.bslot, a[0])) b->VIS = YES;
}

void op_disappear(Playback& p, const int32_t* a) {
    if (BATTLESPRITE* b = slot_at(p.bslot, a[0])) b->VIS = NO;
}

void op_set_frame(Playback& p, const int32_t* a) {
    if (BATTLESPRITE* b = slot_at(p.bslot, a[0])) {
        b->FRAME(a[1]);
        // With WALK left on, animate_heroes would go on flipping the frame just set.
        if (IS_HERO(a[0])) b->WALK = 0;
    }
}

void op_abs_move(Playback& p, const int32_t* a) {
    if (BATTLESPRITE* b = slot_at(p.bslot, a[0])) {
        // The speed carries the direction and the ticks are the counter: from X 200 to 120 in 8
        // ticks gives speed -10, added eight times.
        b->XSPEED = speed_over(int64_t{a[1]} - b->X(), a[3]);
        b->YSPEED = speed_over(int64_t{a[2]} - b->Y(), a[4]);
        b->XMOV = a[3];
        b->YMOV = a[4];
    }
}

void op_wait_for_all(Playback& p, const int32_t*) {
    // Minus one is not a count: playback then waits until no slot has any movement left.
    p.bat.WAIT_FRAMES = -1;
}

void op_inflict(Playback& p, const int32_t* a) {
    BATTLE_ATTACK_DO_INFLICT(a[0], a[1], p.attack, p.bat, p.bslot, p.formdata);
}

void op_set_z(Playback& p, const int32_t* a) {
    if (BATTLESPRITE* b = slot_at(p.bslot, a[0])) b->Z(a[1]);
}

void op_wait(Playback& p, const int32_t* a) {
    // A wait of 3 resumes on the third playback call after this one; a wait of 0 does not pause
    // the script at all.
    p.bat.WAIT_FRAMES = a[0];
}

void op_walk_toggle(Playback& p, const int32_t* a) {
    if (BATTLESPRITE* b = slot_at(p.bslot, a[0])) {
        b->FRAME(0);
        // Flips walking on or off; while it is on, animate_heroes alternates the frame.
        if (IS_HERO(a[0])) b->WALK ^= 1;
    }
}

void op_z_move(Playback& p, const int32_t* a) {
    if (BATTLESPRITE* b = slot_at(p.bslot, a[0])) {
        b->ZMOV = a[1];
        b->ZSPEED = a[2];
    }
}

void op_sound(Playback&, const int32_t* a) {
    // Stopping it first makes a sound that is still playing start again.
    STOPSFX(a[0]);
    PLAYSFX(a[0], 0, 1.0f);
}

void op_align(Playback& p, const int32_t* a) {
    BATTLESPRITE* who = slot_at(p.bslot, a[0]);
    const BATTLESPRITE* target = slot_at(p.bslot, a[1]);
    if (!who || !target) return;
    const int32_t offset = a[3];
    // Chooses the edge to line up: 0 top, 1 right, 2 bottom, 3 left. For the right edge, a target
    // at X 100 that is 50 wide puts a sprite 20 wide at 130, plus the offset.
    switch (a[2]) {
        case 0: who->Y(saturate(int64_t{target->Y()} + offset)); break;
        case 1: who->X(saturate(int64_t{target->X()} + target->W() + offset - who->W())); break;
        case 2: who->Y(saturate(int64_t{target->Y()} + target->H() + offset - who->H())); break;
        case 3: who->X(saturate(int64_t{target->X()} + offset)); break;
        default: break;
    }
}

void op_set_center(Playback& p, const int32_t* a) {
    BATTLESPRITE* who = slot_at(p.bslot, a[0]);
    const BATTLESPRITE* target = slot_at(p.bslot, a[1]);
    if (!who || !target) return;
    // Half the difference in size centres one sprite on the other; dividing by 2.0 keeps the half
    // pixel until the final rounding.
    const double x = a[2] + static_cast<double>(target->X()) + (target->W() - who->W()) / 2.0;
    const double y = a[3] + static_cast<double>(target->Y()) + (target->H() - who->H()) / 2.0;
    who->POS({round_to_int32_saturating(x), round_to_int32_saturating(y)});
}

void op_align2(Playback& p, const int32_t* a) {
    BATTLESPRITE* who = slot_at(p.bslot, a[0]);
    const BATTLESPRITE* target = slot_at(p.bslot, a[1]);
    if (!who || !target) return;
    // A nonzero a[2] lines up the right edges and zero the left ones; a[3] does the same for
    // bottom and top.
    const int64_t x = a[2] != 0 ? int64_t{target->X()} + target->W() + a[4] - who->W() : int64_t{target->X()} + a[4];
    const int64_t y = a[3] != 0 ? int64_t{target->Y()} + target->H() + a[5] - who->H() : int64_t{target->Y()} + a[5];
    who->POS({saturate(x), saturate(y)});
}

void op_rel_move(Playback& p, const int32_t* a) {
    if (BATTLESPRITE* b = slot_at(p.bslot, a[0])) {
        // The distance counts from wherever the sprite stands when its ticks begin, so the current
        // position is not needed here.
        b->XSPEED = speed_over(a[1], a[3]);
        b->YSPEED = speed_over(a[2], a[4]);
        b->XMOV = a[3];
        b->YMOV = a[4];
    }
}

void op_set_dir(Playback& p, const int32_t* a) {
    if (BATTLESPRITE* b = slot_at(p.bslot, a[0])) b->D = a[1];
}

void op_skip_ahead_if_targetless(Playback& p, const int32_t*) {
    // With targets left nothing is skipped, and the script simply runs on into the part that
    // follows.
    if (CHECK_HAS_REMAINING_TARGETS(p.bat, p.bslot, p.bat.ANIM_T)) return;
    while (script_words() >= 1) {
        // The search goes word by word, not opcode by opcode, so an argument of 23, as in a wait
        // of 23 ticks, looks like opSkipToHere. The two markers behind it tell the real one apart.
        if (POPDW() != opSkipToHere || script_words() < 2) continue;
        if (READSTACKDW(-1) == ANIM_SKIP_MARKER && READSTACKDW(-2) == ANIM_SKIP_MARKER) {
            POPDW();
            POPDW();
            return;
        }
    }
    // By now the script is used up, so the next pop yields opEnd and the attack finishes.
    debugc(errBug, "anim_skip_ahead_if_targetless: couldn't find point to skip to");
}

// Reached when nothing was skipped: run_opcode has already taken the two markers off as arguments,
// so nothing is left to do.
void op_skip_to_here(Playback&, const int32_t*) {}

void op_abs_z_move(Playback& p, const int32_t* a) {
    if (BATTLESPRITE* b = slot_at(p.bslot, a[0])) {
        b->ZSPEED = speed_over(int64_t{a[1]} - b->Z(), a[2]);
        b->ZMOV = a[2];
    }
}

void op_checkpoint(Playback&, const int32_t*) {
    if (AUTOTESTMODE) WRITE_CHECKPOINT();
}

// By opcode: how many argument words follow it, and what it does. Unused
// opcodes are ignored and take no arguments.
constexpr OpcodeRow kOpcodes[] = {
    {0, op_end},         {0, nullptr},          {5, op_set_move},   {4, op_set_pos},
    {0, nullptr},        {1, op_appear},        {1, op_disappear},  {2, op_set_frame},
    {5, op_abs_move},    {0, op_wait_for_all},  {2, op_inflict},    {2, op_set_z},
    {0, nullptr},        {1, op_wait},          {1, op_walk_toggle}, {3, op_z_move},
    {1, op_sound},       {4, op_align},         {4, op_set_center}, {6, op_align2},
    {5, op_rel_move},    {2, op_set_dir},       {0, op_skip_ahead_if_targetless},
    {2, op_skip_to_here}, {3, op_abs_z_move},   {0, op_checkpoint},
};
constexpr int32_t kOpcodeCount = static_cast<int32_t>(std::size(kOpcodes));

void run_opcode(Playback& p, int32_t op) {
    // An unknown or unused opcode costs only its own word; playback goes on with the next one.
    if (op < 0 || op >= kOpcodeCount || !kOpcodes[op].body) return;
    const OpcodeRow& row = kOpcodes[op];
    int32_t args[6] = {};
    // Taken off even if the handler then ignores them, so that the next word popped is an opcode
    // again.
    for (int32_t i = 0; i < row.args; i++) args[i] = script_pop();
    row.body(p, args);
}

// One tick of motion on one axis: the counter's sign gives the direction.
void step_axis(int32_t& mov, int32_t speed, int32_t pos, void (BATTLESPRITE::*set)(int32_t), BATTLESPRITE& b) {
    if (mov == 0) return;
    // With speed 2, a counter of 3 takes X from 100 to 106 in three ticks, and a counter of -3
    // takes it to 94.
    const int64_t moved = int64_t{pos} + (mov > 0 ? int64_t{speed} : -int64_t{speed});
    (b.*set)(saturate(moved));
    mov += mov > 0 ? -1 : 1;
}

void animate_heroes(BATTLESTATE& bat, BattleSlots& bslot) {
    for (int32_t i = 0; i < 4; i++) {
        BATTLESPRITE& b = bslot[i];
        // While TOG is 1 this swaps the two frames of a pair, such as 0 and 1; while it is 0 the
        // frame stays.
        if (b.WALK == 1) b.FRAME(b.FRAME() ^ bat.TOG);
        // The hero carrying out the attack is left alone, as the script sets that hero's frames.
        if (!(bat.ATK.ID >= 0 && bat.ACTING == i)) ENFORCE_WEAK_PICTURE(i, bslot, bat);
        // The victory dance.
        if (b.STAT.CUR.HP >= 1 && bat.VIC.STATE > 0 && bat.TOG == 0) b.FRAME(b.FRAME() != 0 ? 0 : 2);
    }
}

void animate_attack_sprites(BATTLESTATE& bat, BattleSlots& bslot) {
    for (int32_t s = 12; s <= 23; s++) {
        BATTLESPRITE& b = bslot[s];
        if (b.VIS == NO) continue;
        // The pattern number comes from the attack record: one outside the
        // four is held to them.
        const ATTACKANIMATIONPATTERN& pat = bat.ANIMPAT[std::clamp(b.ANIM_PATTERN, 0, 3)];
        const int32_t len = static_cast<int32_t>(pat.FRAME.size());
        // Moves on before reading, so the frame shown is the one after the stored index.
        b.ANIM_INDEX++;
        // A pattern ends at its first -1 or at the end of the array, whichever comes first, and
        // then starts over.
        if (b.ANIM_INDEX < 0 || b.ANIM_INDEX >= len || pat.FRAME[b.ANIM_INDEX] == -1) b.ANIM_INDEX = 0;
        const int32_t f = pat.FRAME[b.ANIM_INDEX];
        // Only a pattern whose very first entry is -1 can still give -1 here; such an empty
        // pattern shows a random frame.
        b.FRAME(f == -1 ? RANDINT(3) : f);
    }
}

void animate_dissolving(BattleSlots& bslot) {
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        BATTLESPRITE& b = bslot[i];
        if (b.DISSOLVE < 1) continue;
        if (IS_HERO(i)) {
            b.FRAME(DEAD_FRAME);
            // Skips the countdown, so a dead hero is not dissolved away here but stays visible in
            // the dead frame.
            continue;
        }
        if (b.FLEE != 0) {
            // A fleeing enemy runs left while it dissolves: with 5 ticks to go it covers 50 pixels
            // before it vanishes.
            b.X(saturate(int64_t{b.X()} - 10));
            b.D = 1;
        }
        b.DISSOLVE--;
        if (b.DISSOLVE == 0) b.VIS = NO;
    }
    for (int32_t i = 4; i < UNIT_COUNT; i++) {
        BATTLESPRITE& b = bslot[i];
        // Stops one past the appear time, so a finished entrance stays told apart from its last
        // tick: a time of 10 ends at 11.
        if (b.APPEARTYPE >= 0 && b.DISSOLVE_APPEAR <= b.APPEARTIME()) b.DISSOLVE_APPEAR++;
    }
}

}  // namespace

// ---- Emitters ---------------------------------------------------------------------------------

void ANIM_END() { emit(opEnd); }
// The tick counts carry the direction, so -3 ticks with a step of 2 goes 6 pixels left. The counts
// come before the steps.
void ANIM_SETMOVE(int32_t who, int32_t xmove_ticks, int32_t ymove_ticks, int32_t xstep, int32_t ystep) {
    emit(opSetMove, who, xmove_ticks, ymove_ticks, xstep, ystep);
}
void ANIM_SETPOS(int32_t who, int32_t x, int32_t y, int32_t direction) { emit(opSetPos, who, x, y, direction); }
void ANIM_APPEAR(int32_t who) { emit(opAppear, who); }
void ANIM_DISAPPEAR(int32_t who) { emit(opDisappear, who); }
void ANIM_SETFRAME(int32_t who, int32_t frame) { emit(opSetFrame, who, frame); }
void ANIM_ABSMOVE(int32_t who, int32_t tox, int32_t toy, int32_t xticks, int32_t yticks) {
    emit(opAbsMove, who, tox, toy, xticks, yticks);
}
void ANIM_WAITFORALL() { emit(opWaitForAll); }
void ANIM_INFLICT(int32_t who, int32_t target_count) { emit(opInflict, who, target_count); }
void ANIM_SETZ(int32_t who, int32_t z) { emit(opSetZ, who, z); }
void ANIM_WAIT(int32_t ticks) { emit(opWait, ticks); }
void ANIM_WALKTOGGLE(int32_t who) { emit(opWalkToggle, who); }
void ANIM_ZMOVE(int32_t who, int32_t zticks, int32_t zstep) { emit(opZMove, who, zticks, zstep); }
void ANIM_SOUND(int32_t which) { emit(opSound, which); }
void ANIM_ALIGN(int32_t who, int32_t target, int32_t dire, int32_t offset) { emit(opAlign, who, target, dire, offset); }
void ANIM_SETCENTER(int32_t who, int32_t target, int32_t offx, int32_t offy) {
    emit(opSetCenter, who, target, offx, offy);
}
void ANIM_ALIGN2(int32_t who, int32_t target, int32_t edgex, int32_t edgey, int32_t offx, int32_t offy) {
    emit(opAlign2, who, target, edgex, edgey, offx, offy);
}
void ANIM_RELMOVE(int32_t who, int32_t byx, int32_t byy, int32_t xticks, int32_t yticks) {
    emit(opRelMove, who, byx, byy, xticks, yticks);
}
void ANIM_SETDIR(int32_t who, int32_t d) { emit(opSetDir, who, d); }
// Needs an ANIM_SKIP_TO_HERE later in the same script; without one, a targetless attack loses the
// rest of its script.
void ANIM_SKIP_AHEAD_IF_TARGETLESS() { emit(opSkipAheadIfTargetless); }
void ANIM_SKIP_TO_HERE() { emit(opSkipToHere, ANIM_SKIP_MARKER, ANIM_SKIP_MARKER); }
void ANIM_ABSZMOVE(int32_t who, int32_t toz, int32_t zticks) { emit(opAbsZMove, who, toz, zticks); }
void ANIM_CHECKPOINT() { emit(opCheckpoint); }

// Pops the whole script into BUFFER and pushes it back in that order: words pushed as A, B, C go
// back as C, B, A, leaving A on top to be popped first. Calling it twice would undo it. False
// means that the script was too long and has been dropped.
bool INVERTSTACK() {
    const int32_t count = script_words();
    if (count <= 0) return true;
    if (count > static_cast<int32_t>(BUFFER.size())) {
        showbug("attack animation script of " + std::to_string(count) + " words is longer than " +
                std::to_string(BUFFER.size()) + ": dropped");
        while (script_words() > 0) POPDW();
        return false;
    }
    for (int32_t i = 0; i < count; i++) BUFFER[static_cast<size_t>(i)] = POPDW();
    for (int32_t i = 0; i < count; i++) PUSHDW(BUFFER[static_cast<size_t>(i)]);
    return true;
}

// ---- Playback and animation -------------------------------------------------------------------

void BATTLE_ATTACK_ANIM_PLAYBACK(ATTACKDATA& attack, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    if (bat.WAIT_FRAMES >= 1) {
        // When the count reaches zero the script goes on in this same call.
        bat.WAIT_FRAMES--;
        if (bat.WAIT_FRAMES >= 1) return;
    }
    // The counters looked at belong to all slots, so one sprite still moving holds up the script
    // even if this attack did not start it.
    if (bat.WAIT_FRAMES == -1) {
        for (const BATTLESPRITE& b : bslot)
            if (b.XMOV != 0 || b.YMOV != 0 || b.ZMOV != 0) return;
    }
    bat.WAIT_FRAMES = 0;
    Playback p{attack, bat, bslot, formdata};
    // Every opcode takes a word off the script, and an empty script reads
    // as ANIM_END, so this ends.
    while (true) {
        run_opcode(p, script_pop());
        // Opcodes without a wait all run within one tick, so sprites can be placed, shown and set
        // moving together.
        if (bat.WAIT_FRAMES == 0 && bat.ATK.ID != -1) continue;
        if (bat.ATK.ID == -1) BATTLE_ATTACK_ANIM_CLEANUP(attack, bat, bslot, formdata);
        return;
    }
}

void BATTLE_ANIMATE(BATTLESTATE& bat, BattleSlots& bslot) {
    animate_heroes(bat, bslot);
    // The weapon (slot 24) is only ever placed, never moved.
    for (int32_t s = 0; s <= 23; s++) {
        BATTLESPRITE& b = bslot[s];
        // X, Y and Z name both a getter and a setter; the parameter type of step_axis picks the
        // setter.
        step_axis(b.XMOV, b.XSPEED, b.X(), &BATTLESPRITE::X, b);
        step_axis(b.YMOV, b.YSPEED, b.Y(), &BATTLESPRITE::Y, b);
        step_axis(b.ZMOV, b.ZSPEED, b.Z(), &BATTLESPRITE::Z, b);
    }
    animate_attack_sprites(bat, bslot);
    animate_dissolving(bslot);
}

// ---- Flinching, the weak frame, fixed harm ----------------------------------------------------

namespace {

// Start and finish both ask this, so a unit that is pushed away is also brought back.
bool flinches(int32_t who, const BattleSlots& bslot, const ATTACKDATA& attack) {
    return battle_internal::is_unit(who) && bslot[who].NEVER_FLINCH == NO && attack.TARG_DOES_NOT_FLINCH == NO;
}

// Away from the other side: heroes to the right, enemies to the left.
int32_t flinch_ticks(int32_t who) {
    return IS_HERO(who) ? 3 : -3;
}

}  // namespace

void ANIM_FLINCHSTART(int32_t who, const BattleSlots& bslot, const ATTACKDATA& attack) {
    if (!flinches(who, bslot, attack)) return;
    ANIM_SETMOVE(who, flinch_ticks(who), 0, 2, 0);
    // A hero shows frame 2 for a cure and 5 for harm; an enemy only moves.
    if (IS_HERO(who)) ANIM_SETFRAME(who, attack.CURE_INSTEAD_OF_HARM != NO ? 2 : 5);
}

void ANIM_FLINCHDONE(int32_t who, const BattleSlots& bslot, const ATTACKDATA& attack) {
    if (!flinches(who, bslot, attack)) return;
    // The same step with the opposite count undoes the push: 6 pixels out, 6 pixels back.
    ANIM_SETMOVE(who, -flinch_ticks(who), 0, 2, 0);
    ANIM_SETFRAME(who, 0);
}

void ENFORCE_WEAK_PICTURE(int32_t who, BattleSlots& bslot, BATTLESTATE& bat) {
    // Once victory has begun the weak frame would override the victory dance.
    if (!IS_HERO(who) || bat.VIC.STATE != VICNONE) return;
    BATTLESPRITE& b = bslot[who];
    // Exactly at the percentage is not weak.
    const double weak_below = static_cast<double>(b.STAT.MAX.HP) * GEN[genHeroWeakHP] * 0.01 - 1e-8;
    // With a maximum of 200 and a setting of 20 percent, 39 HP is weak and 40 is not; the tiny
    // amount taken off keeps a rounding error from tipping 40 over. The frame is only ever set
    // here, never cleared.
    if (b.STAT.CUR.HP < weak_below) b.FRAME(WEAK_FRAME);
}

void QUICKINFLICT(int32_t harm, int32_t targ, BattleSlots& bslot, int32_t col) {
    BATTLESPRITE* b = slot_at(bslot, targ);
    if (!b) return;
    // Limits harm but not cures, which are negative and so already below the cap. A setting under
    // 1 means no cap.
    if (GEN[genDamageCap] >= 1) harm = std::min(harm, GEN[genDamageCap]);
    b->HARM.TICKS = GEN[genDamageDisplayTicks];
    b->HARM.POS = harm_centre(*b);
    if (harm >= 0) {
        b->HARM.TEXT = std::to_string(harm);
    } else {
        // Negated in 64 bits, since the lowest 32-bit value has no positive counterpart.
        b->HARM.TEXT = "+" + std::to_string(-int64_t{harm});
        b->HARM.COL = UILOOK[UI_BATTLE_HEALING];
    }
    // A colour passed in wins over the healing colour; with a negative one, harm keeps whatever
    // colour the slot had before.
    if (col >= 0) b->HARM.COL = col;
    // A cure never lifts HP past the maximum, nor lowers HP already above it.
    const int64_t top = std::max(b->STAT.CUR.HP, b->STAT.MAX.HP);
    // At 90 of 100 HP a cure of 30 stops at 100, and at 120 of 100 it changes nothing. Harm of 30
    // at 20 HP leaves 0, though the number shown is still 30.
    b->STAT.CUR.HP = static_cast<int32_t>(std::clamp<int64_t>(int64_t{b->STAT.CUR.HP} - harm, 0, top));
}
