// Sprite sets: a sprite's Frame array with its named animations, the
// per-type default ("global") animations kept in the sprite cache as record
// 999999, and the playback of an animation on one sprite (SPRITESTATE).
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/numbers.h"

struct Frame;
namespace RELOAD {
struct DOC;
struct NODE;
}  // namespace RELOAD

// ---- Animations -----------------------------------------------------------------

enum ANIMOPTYPE : int32_t {
    ANIMOPWAIT = 0,  // ARG1 milliseconds, played as whole ticks
    ANIMOPWAITMS = 1,
    ANIMOPFRAME = 2,  // ARG1 a frame id
    ANIMOPREPEAT = 3,
    ANIMOPSETOFFSET = 4,  // ARG1, ARG2
    ANIMOPRELOFFSET = 5,  // ARG1, ARG2 added
    ANIMOPLAST = 5,
};

// Indexed by ANIMOPTYPE. The node names are what sprite-set documents store.
extern const char* const ANIM_OP_NAMES[ANIMOPLAST + 1];
extern const char* const ANIM_OP_NODE_NAMES[ANIMOPLAST + 1];
extern const char* const ANIM_OP_FULLNAMES[ANIMOPLAST + 1];

struct ANIMATIONOP {
    ANIMOPTYPE TYPE = ANIMOPWAIT;
    int32_t ARG1 = 0;
    int32_t ARG2 = 0;
};

// Addressed as NAME, or NAME + " " + VARIANT.
struct ANIMATION {
    std::string NAME;
    std::string VARIANT;  // empty for none
    std::vector<ANIMATIONOP> OPS;

    ANIMATION() = default;
    ANIMATION(const std::string& name, const std::string& variant)
        : NAME(name), VARIANT(variant) {}
    void APPEND(ANIMOPTYPE optype, int32_t arg1 = 0, int32_t arg2 = 0);
};

// One group of frame ids of a sprite type.
struct FRAMEGROUPINFO {
    int32_t FRAMEID = 0;
    std::string NAME;
    int32_t DEFAULT_NUM = 0;
    void SET(int32_t frameid, const std::string& name, int32_t default_num);
};

// ---- Sprite sets ------------------------------------------------------------------

// Owned by its Frame array: FRAMES->sprset points back here, and freeing the
// array (FRAME_FREEMEM) destroys the set. GLOBAL_ANIMATIONS holds one
// reference to the type's default-animation set for as long as this set lives.
struct SpriteSet {
    std::vector<ANIMATION> ANIMATIONS;
    Frame* FRAMES = nullptr;  // element 0 of the array; null when not attached
    SpriteSet* GLOBAL_ANIMATIONS = nullptr;

    // Attaches itself to frameset, which must be the first Frame of its array
    // (an inner element is reported and the set stays unattached).
    explicit SpriteSet(Frame* frameset);
    ~SpriteSet();
    SpriteSet(const SpriteSet&) = delete;
    SpriteSet& operator=(const SpriteSet&) = delete;

    int32_t NUM_FRAMES() const;
    // One more reference to the Frame array.
    void REFERENCE();
    std::string DESCRIBE() const;
    // Valid until the next animation is added.
    ANIMATION* NEW_ANIMATION(const std::string& name, const std::string& variant = "");
    // "name" or "name variant". Without an exact match: the same-named
    // animation without a variant, else the first same-named one; null when
    // no animation has the name. Only this set's own animations are searched.
    ANIMATION* FIND_ANIMATION(const std::string& variantname);
};

// Frees a set that its Frame array owns; called only as the array is freed.
void SPRITESET_DELETE(SpriteSet* ss);
// fr's set, made and attached on first use; null for an inner array element.
SpriteSet* SPRITESET_FOR_FRAME(Frame* fr);
// A new set over a new 1x1 Frame (the holder of default animations); the
// caller holds the Frame's one reference.
SpriteSet* EMPTY_SPRITESET();
// The set of a sprite record through the sprite cache (one more reference to
// its Frame array for the caller), or null.
SpriteSet* SPRITESET_LOAD(int32_t ptno, int32_t record);
// Drops one reference to the set's Frame array and nulls the pointer.
void SPRITESET_UNLOAD(SpriteSet** ss);

// ---- Timing ---------------------------------------------------------------------------

// The animation tick in milliseconds, 16 to 200 (default 55).
extern int32_t MS_PER_FRAME;
void SET_ANIMATION_FRAMERATE(int32_t ms);
// At least 1: ms / MS_PER_FRAME rounded to nearest, halves to even.
int32_t MS_TO_FRAMES(int32_t ms);
int32_t FRAMES_TO_MS(int32_t frames);

// The index of the first Frame of the array with that id; without one, -1
// when fail, else the last Frame passed whose id is lower (0 for none).
int32_t FRAMEID_TO_FRAME(Frame* frameset, int32_t frameid, bool fail = false);

// ---- Default animations ---------------------------------------------------------------

// The type's default-animation set from the sprite cache (record 999999),
// loaded and cached on first use, from rgfxdoc when one is given. The caller
// gains one reference to its Frame; null when the type's document has none.
SpriteSet* LOAD_GLOBAL_ANIMATIONS(int32_t sprtype, RELOAD::DOC* rgfxdoc = nullptr);
// From the type's sprite-set document, or the built-in defaults without one.
SpriteSet* LOAD_GLOBAL_ANIMATIONS_UNCACHED(int32_t sprtype);
// Reads the type's document's animations into def_anim again; without a
// document, reports "RELOAD_GLOBAL_ANIMATIONS: failed" and keeps the old ones.
void RELOAD_GLOBAL_ANIMATIONS(SpriteSet* def_anim, int32_t sprtype);

// What this module needs of the sprite-set documents (game data), installed
// by that layer. Null entries: there are no documents.
struct SpriteSetHooks {
    // RGFX_OPEN of the type's document; null when there is none. The caller
    // frees the document.
    RELOAD::DOC* (*rgfx_open)(int32_t sprtype, bool expect_exists) = nullptr;
    // RGFX_LOAD_GLOBAL_ANIMATIONS: a new set from the root's "animations", or null.
    SpriteSet* (*rgfx_load_global_animations)(RELOAD::DOC* rgfxdoc) = nullptr;
    // LOAD_ANIMATIONS_NODE: replaces ss's animations by those under node.
    void (*load_animations_node)(RELOAD::NODE* node, SpriteSet* ss) = nullptr;
};
extern SpriteSetHooks spriteset_hooks;

// ---- Playback -------------------------------------------------------------------------

// One animated sprite. Holds one reference to its set's Frame array.
struct SPRITESTATE {
    SpriteSet* SS = nullptr;
    int32_t FRAME_NUM = 0;
    ANIMATION* ANIM = nullptr;  // null when idle
    int32_t ANIM_STEP = 0;      // the next op
    int32_t ANIM_WAIT = 0;      // ticks waited at the current wait op
    int32_t ANIM_LOOP = 0;
    int32_t ANIM_LOOPLIMIT = 10;  // restarts allowed without reaching a wait
    XYPAIR OFFSET;

    explicit SPRITESTATE(SpriteSet* sprset);
    SPRITESTATE(int32_t ptno, int32_t record);
    ~SPRITESTATE();
    SPRITESTATE(const SPRITESTATE&) = delete;
    SPRITESTATE& operator=(const SPRITESTATE&) = delete;

    // loopcount: without a repeat op, 0 or 1 plays once, n plays n times and
    // below 0 for ever; with one, 1 plays once, n n times, 0 or below for ever.
    void START_ANIMATION(const std::string& variantname, int32_t loopcount = 0);
    // Frame FRAME_NUM of the set, or null.
    Frame* CUR_FRAME();
    // Runs one op; false when nothing plays or the op was bad.
    bool ANIMATE_STEP();
    // One tick: runs the ops up to the next wait. False when nothing plays,
    // the animation broke, or it looped without waiting.
    bool ANIMATE();
    // At a wait op: ends the wait, animates, and gives the wait's
    // milliseconds; -1 at another op, -2 when nothing plays (or stopped).
    int32_t SKIP_WAIT();
};
