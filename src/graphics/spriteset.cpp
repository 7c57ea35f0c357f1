/*
 * Ties named animations to a sprite's Frame array and plays them tick by tick. A set has no
 * reference count of its own: taking or dropping a set takes or drops a reference on the Frame
 * array that owns it. Default animations come from the sprite cache, else from the type's document
 * through spriteset_hooks, else from the built-in ones. For playback, START_ANIMATION picks an
 * animation, ANIMATE runs once per tick, and ANIMATE_STEP carries out single ops that change
 * FRAME_NUM and OFFSET; CUR_FRAME then gives the picture to show.
 */
#include "graphics/spriteset.h"

#include <cmath>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "graphics/frame.h"
#include "graphics/spritecache.h"
#include "graphics/spritetype.h"
#include "storage/reload.h"

// A new opcode needs an entry at its own value in all three tables; a list that is too short
// leaves null pointers at the end.
const char* const ANIM_OP_NAMES[ANIMOPLAST + 1] = {"wait",   "wait",       "frame",
                                                   "repeat", "set offset", "add offset"};
const char* const ANIM_OP_NODE_NAMES[ANIMOPLAST + 1] = {"wait",   "waitms",    "frame",
                                                        "repeat", "setoffset", "addoffset"};
const char* const ANIM_OP_FULLNAMES[ANIMOPLAST + 1] = {
    "Wait (num frames)", "Wait (seconds)",         "Set frame",
    "Repeat animation",  "Move to offset (unimp)", "Add to offset (unimp)"};

SpriteSetHooks spriteset_hooks;
int32_t MS_PER_FRAME = 55;

namespace {

void report(ErrorLevel lvl, const std::string& msg) {
    _throw_error(lvl, nullptr, 0, "%s", msg.c_str());
}

}  // namespace

// ---- Animations ---------------------------------------------------------------------------

void ANIMATION::APPEND(ANIMOPTYPE optype, int32_t arg1, int32_t arg2) {
    OPS.push_back({optype, arg1, arg2});
}

void FRAMEGROUPINFO::SET(int32_t frameid, const std::string& name, int32_t default_num) {
    FRAMEID = frameid;
    NAME = name;
    DEFAULT_NUM = default_num;
}

// ---- Sprite sets ----------------------------------------------------------------------------

SpriteSet::SpriteSet(Frame* frameset) {
    if (!frameset) return;
    if (frameset->arrayelem) {
        report(errShowBug, "SPRITESET.constructor: need first Frame in array");
        return;
    }
    // No reference is taken here: the array owns the set, and a reference held by the set would
    // keep the array alive for ever.
    FRAMES = frameset;
    frameset->sprset = this;
}

SpriteSet::~SpriteSet() {
    SPRITESET_UNLOAD(&GLOBAL_ANIMATIONS);
}

int32_t SpriteSet::NUM_FRAMES() const {
    return FRAMES ? FRAMES->arraylen : 0;
}

void SpriteSet::REFERENCE() {
    FRAME_REFERENCE(FRAMES);
}

std::string SpriteSet::DESCRIBE() const {
    return "spriteset:<" + std::to_string(NUM_FRAMES()) + " frames: 0x" + HEXPTR(FRAMES) + ", " +
           std::to_string(ANIMATIONS.size()) + " animations>";
}

ANIMATION* SpriteSet::NEW_ANIMATION(const std::string& name, const std::string& variant) {
    ANIMATIONS.emplace_back(name, variant);
    return &ANIMATIONS.back();
}

ANIMATION* SpriteSet::FIND_ANIMATION(const std::string& variantname) {
    // Only the first space splits, so "walk left up" is name "walk" and variant "left up". Without
    // a space, substr(0, npos) takes the whole string as the name.
    const size_t space = variantname.find(' ');
    const std::string name = variantname.substr(0, space);
    const std::string variant = space == std::string::npos ? "" : variantname.substr(space + 1);
    ANIMATION* plain = nullptr;  // same name, no variant
    ANIMATION* other = nullptr;  // same name, another variant
    // The fallbacks wait for the end of the loop because an exact match may still follow. With
    // "walk left" and "walk" stored, "walk up" gives "walk"; with "walk left" alone it gives that.
    for (ANIMATION& anim : ANIMATIONS) {
        if (anim.NAME != name) continue;
        if (anim.VARIANT == variant) return &anim;
        if (anim.VARIANT.empty()) {
            if (!plain) plain = &anim;
        } else if (!other) {
            other = &anim;
        }
    }
    return plain ? plain : other;
}

void SPRITESET_DELETE(SpriteSet* ss) {
    delete ss;
}

SpriteSet* SPRITESET_FOR_FRAME(Frame* fr) {
    if (!fr) return nullptr;
    if (fr->sprset) return fr->sprset;
    SpriteSet* ss = new SpriteSet(fr);
    // A refused inner element leaves FRAMES null. No array owns such a set, so it has to be
    // deleted here.
    if (!ss->FRAMES) {
        delete ss;
        return nullptr;
    }
    return ss;
}

SpriteSet* EMPTY_SPRITESET() {
    Frame* holder = FRAME_NEW(1, 1, 1, true);
    if (!holder) return nullptr;
    return new SpriteSet(holder);
}

SpriteSet* SPRITESET_LOAD(int32_t ptno, int32_t record) {
    Frame* fr = FRAME_LOAD(ptno, record);
    if (!fr) return nullptr;
    SpriteSet* ss = SPRITESET_FOR_FRAME(fr);
    // The reference from FRAME_LOAD normally passes to the caller along with the set; without a
    // set it must be given back here.
    if (!ss) FRAME_UNLOAD(&fr);
    return ss;
}

void SPRITESET_UNLOAD(SpriteSet** ss) {
    if (!ss || !*ss) return;
    // The set may be freed with its array: read its Frame pointer first.
    Frame* frames = (*ss)->FRAMES;
    *ss = nullptr;
    // Dropping the last reference frees the array and its set, whose destructor comes back to this
    // function for GLOBAL_ANIMATIONS.
    FRAME_UNLOAD(&frames);
}

// ---- Timing -----------------------------------------------------------------------------------

void SET_ANIMATION_FRAMERATE(int32_t ms) {
    // The lower limit also keeps the divisor in MS_TO_FRAMES above zero.
    MS_PER_FRAME = ms < 16 ? 16 : (ms > 200 ? 200 : ms);
}

int32_t MS_TO_FRAMES(int32_t ms) {
    // At 55 ms a tick, 110 gives 2 and 83 (1.51) gives 2, while 20 (0.36) rounds to 0 and is
    // raised to 1, as are zero and negative times.
    const int32_t frames = (int32_t)std::nearbyint((double)ms / MS_PER_FRAME);
    return frames > 1 ? frames : 1;
}

int32_t FRAMES_TO_MS(int32_t frames) {
    return wrap_mul(frames, MS_PER_FRAME);
}

int32_t FRAMEID_TO_FRAME(Frame* frameset, int32_t frameid, bool fail) {
    if (!frameset) return fail ? -1 : 0;
    // With ids 0, 1, 100, 101, 200, a search for 150 gives index 3. That is the nearest lower id
    // only while the ids rise along the array.
    int32_t below = 0;
    for (int32_t i = 0; i < frameset->arraylen; i++) {
        if (frameset[i].frameid == frameid) return i;
        if (frameset[i].frameid < frameid) below = i;
    }
    return fail ? -1 : below;
}

// ---- Default animations --------------------------------------------------------------------

SpriteSet* LOAD_GLOBAL_ANIMATIONS(int32_t sprtype, RELOAD::DOC* rgfxdoc) {
    if (Frame* cached = SPRITE_FETCH_FROM_CACHE(sprtype, SPRCACHE_GLOBAL_ANIMATIONS))
        return cached->sprset;
    SpriteSet* ss = nullptr;
    if (rgfxdoc)
        ss = spriteset_hooks.rgfx_load_global_animations
                 ? spriteset_hooks.rgfx_load_global_animations(rgfxdoc)
                 : nullptr;
    else
        ss = LOAD_GLOBAL_ANIMATIONS_UNCACHED(sprtype);
    // A null result is not cached, so the next call looks for the animations again.
    if (ss) SPRITE_ADD_CACHE(sprtype, SPRCACHE_GLOBAL_ANIMATIONS, ss->FRAMES);
    return ss;
}

SpriteSet* LOAD_GLOBAL_ANIMATIONS_UNCACHED(int32_t sprtype) {
    RELOAD::DOC* doc = spriteset_hooks.rgfx_open ? spriteset_hooks.rgfx_open(sprtype, false)
                                                 : nullptr;
    // The built-in defaults stand in only for a missing document; a document without animations
    // gives null.
    if (!doc) return DEFAULT_GLOBAL_ANIMATIONS(sprtype);
    SpriteSet* ss = spriteset_hooks.rgfx_load_global_animations
                        ? spriteset_hooks.rgfx_load_global_animations(doc)
                        : nullptr;
    RELOAD::FREEDOCUMENT(doc);
    return ss;
}

void RELOAD_GLOBAL_ANIMATIONS(SpriteSet* def_anim, int32_t sprtype) {
    RELOAD::DOC* doc = spriteset_hooks.rgfx_open ? spriteset_hooks.rgfx_open(sprtype, true)
                                                 : nullptr;
    if (!doc) {
        report(errError, "RELOAD_GLOBAL_ANIMATIONS: failed");
        return;
    }
    if (def_anim && spriteset_hooks.load_animations_node)
        spriteset_hooks.load_animations_node(RELOAD::DOCUMENTROOT(doc), def_anim);
    RELOAD::FREEDOCUMENT(doc);
}

// ---- Playback ------------------------------------------------------------------------------

SPRITESTATE::SPRITESTATE(SpriteSet* sprset) : SS(sprset) {
    if (SS) SS->REFERENCE();
}

// SPRITESET_LOAD already hands over one reference, so none is added here, unlike in the
// constructor above.
SPRITESTATE::SPRITESTATE(int32_t ptno, int32_t record) : SS(SPRITESET_LOAD(ptno, record)) {}

SPRITESTATE::~SPRITESTATE() {
    SPRITESET_UNLOAD(&SS);
}

void SPRITESTATE::START_ANIMATION(const std::string& variantname, int32_t loopcount) {
    ANIM_WAIT = 0;
    ANIM_STEP = 0;
    ANIM_LOOP = loopcount;
    ANIM_LOOPLIMIT = 10;
    ANIM = SS ? SS->FIND_ANIMATION(variantname) : nullptr;
}

Frame* SPRITESTATE::CUR_FRAME() {
    if (!SS || FRAME_NUM < 0 || FRAME_NUM >= SS->NUM_FRAMES()) return nullptr;
    return &SS->FRAMES[FRAME_NUM];
}

bool SPRITESTATE::ANIMATE_STEP() {
    if (!ANIM) return false;
    if (ANIM_STEP < 0 || (size_t)ANIM_STEP >= ANIM->OPS.size()) {
        DEBUGINFO("anim done");
        ANIM_LOOPLIMIT--;
        // A count of 3 goes to 2, then 1, and stops at the third end, so the ops play three times.
        if (ANIM_LOOP == 0 || ANIM_LOOP == 1) {
            ANIM = nullptr;
            return true;
        }
        if (ANIM_LOOP > 0) ANIM_LOOP--;
        ANIM_STEP = 0;
        // Nothing to continue with: the loop guard of ANIMATE ends it.
        if (ANIM->OPS.empty()) return true;
    }
    const ANIMATIONOP& op = ANIM->OPS[ANIM_STEP];
    switch (op.TYPE) {
        case ANIMOPWAIT:
        case ANIMOPWAITMS:
            // A 110 ms wait at 55 ms a tick holds while the count is 1 and 2. The third call
            // passes 2, clears the count and moves on, so the following op runs within that same
            // tick.
            ANIM_WAIT++;
            if (ANIM_WAIT <= MS_TO_FRAMES(op.ARG1)) {
                ANIM_LOOPLIMIT = 10;
                return true;
            }
            ANIM_WAIT = 0;
            break;
        case ANIMOPFRAME:
            FRAME_NUM = FRAMEID_TO_FRAME(SS ? SS->FRAMES : nullptr, op.ARG1, false);
            break;
        case ANIMOPREPEAT:
            if (ANIM_LOOP > 0 && --ANIM_LOOP == 0) {
                ANIM = nullptr;
                return true;
            }
            // Returning before the ANIM_STEP++ below matters: otherwise the restart would skip op
            // 0.
            ANIM_STEP = 0;
            ANIM_LOOPLIMIT--;
            return true;
        case ANIMOPSETOFFSET:
            OFFSET = XYPAIR(op.ARG1, op.ARG2);
            break;
        case ANIMOPRELOFFSET:
            OFFSET += XYPAIR(op.ARG1, op.ARG2);
            break;
        default:
            DEBUG("bad animation opcode " + std::to_string((int32_t)op.TYPE) + " in '" +
                  ANIM->NAME + "'");
            ANIM = nullptr;
            return false;
    }
    ANIM_STEP++;
    return true;
}

bool SPRITESTATE::ANIMATE() {
    if (!ANIM) return false;
    while (true) {
        if (ANIM_LOOPLIMIT < 1) {
            DEBUG("animation '" + ANIM->NAME + "' got stuck in an infinite loop");
            ANIM = nullptr;
            return false;
        }
        if (!ANIMATE_STEP()) return false;
        // A positive ANIM_WAIT means that a wait op is holding, which ends the tick. An animation
        // that has just finished also gives true; the next call gives false.
        if (ANIM_WAIT > 0 || !ANIM) return true;
    }
}

int32_t SPRITESTATE::SKIP_WAIT() {
    if (!ANIM) return -2;
    if (ANIM_STEP < 0 || (size_t)ANIM_STEP >= ANIM->OPS.size()) return -1;
    const ANIMATIONOP& op = ANIM->OPS[ANIM_STEP];
    if (op.TYPE != ANIMOPWAIT && op.TYPE != ANIMOPWAITMS) return -1;
    const int32_t ms = op.ARG1;
    // With the count already at its full length, the increment in ANIMATE_STEP passes the limit
    // and the wait ends at once.
    ANIM_WAIT = MS_TO_FRAMES(ms);
    return ANIMATE() ? ms : -2;
}
