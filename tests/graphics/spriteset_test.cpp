/*
 * Checks how sprite sets own their frames, pick and play animations, and get their default
 * animations. The playback tests build a set over a few tiny frames, start an animation on a
 * SPRITESTATE and compare the frame shown after each ANIMATE call with a written-out list. A set
 * shares the reference count of its frame array, so the ownership tests read refcount around
 * states, extra references and unloads. The tests of default animations go through the shared
 * sprite cache, or through hooks that supply a document. The last tests look at the table of
 * sprite types and at the frame ids of the old layout.
 */
#include "graphics/spriteset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/frame.h"
#include "graphics/spritecache.h"
#include "graphics/spritetype.h"
#include "graphics_testing.h"
#include "sprite_testing.h"
#include "storage/reload.h"
#include "support/scoped_hooks.h"

namespace {

using namespace gfxtest;

// The animation tick is a module setting: back to 55 ms after each test.
class Animation : public ::testing::Test {
  protected:
    // The frame lists expected by the playback tests count ticks, two for a 110 ms wait, so they
    // hold only while a tick is 55 ms.
    void TearDown() override { SET_ANIMATION_FRAMERATE(55); }
};

// A set over frames with these ids, holding the built-in hero animations.
SpriteSet* hero_like_set(const std::vector<int>& ids) {
    Frame* fr = FRAME_NEW(2, 2, (int)ids.size(), true);
    // In the playback tests the ids equal the indexes, so the argument of a frame op and the
    // FRAME_NUM it leads to are the same number.
    for (size_t i = 0; i < ids.size(); i++) fr[i].frameid = ids[i];
    SpriteSet* ss = SPRITESET_FOR_FRAME(fr);
    SpriteSet* defaults = DEFAULT_GLOBAL_ANIMATIONS(SPRTYPEHERO);
    // The list is copied into the new set before the default set is given back, so the two share
    // nothing afterwards. The caller receives one reference and must return it with
    // SPRITESET_UNLOAD.
    ss->ANIMATIONS = defaults->ANIMATIONS;
    SPRITESET_UNLOAD(&defaults);
    return ss;
}

// FRAME_NUM after each of n ANIMATE calls, -1 once nothing plays.
std::vector<int> play(SPRITESTATE& st, int n) {
    std::vector<int> frames;
    // FRAME_NUM keeps its last value when an animation stops, so the result of ANIMATE has to be
    // asked first; otherwise a stopped animation would look like one holding its frame.
    for (int i = 0; i < n; i++) frames.push_back(st.ANIMATE() ? st.FRAME_NUM : -1);
    return frames;
}

TEST_F(Animation, MillisecondsBecomeWholeTicksRoundedToEven) {
    struct Case {
        int tick, ms, want;
    };
    // With a 20 ms tick, 30 ms is 1.5 ticks and 50 ms is 2.5, and both become 2, while 70 ms (3.5)
    // and 90 ms (4.5) both become 4. With 55 ms, 137 ms is 2.49 ticks and gives 2. Zero, negative
    // and very short times are raised to one tick.
    const Case cases[] = {
        {55, 110, 2}, {55, 80, 1}, {55, 137, 2}, {55, 10, 1}, {55, 0, 1}, {55, -400, 1},
        {20, 30, 2},  {20, 50, 2}, {20, 70, 4},  {20, 90, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        SET_ANIMATION_FRAMERATE(c.tick);
        EXPECT_EQ(c.want, MS_TO_FRAMES(c.ms));
    }
    // The tick length is kept between 16 and 200 ms: 10 is raised to 16 and 500 lowered to 200,
    // after which three frames last 600 ms.
    SET_ANIMATION_FRAMERATE(10);
    EXPECT_EQ(16, MS_PER_FRAME);
    SET_ANIMATION_FRAMERATE(500);
    EXPECT_EQ(200, MS_PER_FRAME);
    EXPECT_EQ(600, FRAMES_TO_MS(3));
}

TEST_F(Animation, TheBuiltInWalkAlternatesEveryTwoTicks) {
    SpriteSet* ss = hero_like_set({0, 1});
    {
        // The state lives in a block of its own, so its destructor has returned its reference
        // before refcount is read at the end.
        SPRITESTATE st(ss);
        // A loop count of 0 leaves the repeat op free to go on without end. One pass is four
        // ticks, so sixteen calls cover four passes and the animation is still set.
        st.START_ANIMATION("walk left", 0);
        const std::vector<int> want = {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
        EXPECT_EQ(want, play(st, 16));
        EXPECT_NE(nullptr, st.ANIM);
    }
    {
        SPRITESTATE st(ss);
        st.START_ANIMATION("walk left", 2);
        // Two passes; the repeat op at the end of the second stops it.
        EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 0, 0, 1, 1, 1, -1}), play(st, 10));
        // The ninth call still returned true with frame 1 on show, because the stop came at the
        // repeat op; the tenth returned false.
        EXPECT_EQ(nullptr, st.ANIM);
    }
    EXPECT_EQ(1, ss->FRAMES->refcount);  // the states gave their references back
    SPRITESET_UNLOAD(&ss);
}

TEST_F(Animation, LoopCountsWithoutARepeatOp) {
    SpriteSet* ss = hero_like_set({0, 1, 2, 3});
    struct Case {
        int loops;
        std::vector<int> want;
    };
    // attack left: frame 2, wait 110, frame 3, wait 110, frame 0.
    const Case cases[] = {
        {1, {2, 2, 3, 3, 0, -1}},
        {0, {2, 2, 3, 3, 0, -1}},
        {2, {2, 2, 3, 3, 2, 2, 3, 3, 0, -1}},
        {-1, {2, 2, 3, 3, 2, 2, 3, 3, 2, 2, 3, 3}},
    };
    // The closing frame 0 shows only after the final pass. Between passes the op runs too, but the
    // next pass begins in the same call and puts frame 2 in its place, so the list for two loops
    // reads 3, 3, 2, 2 in the middle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        SPRITESTATE st(ss);
        st.START_ANIMATION("attack left", c.loops);
        EXPECT_EQ(c.want, play(st, (int)c.want.size()));
    }
    SPRITESET_UNLOAD(&ss);
}

TEST_F(Animation, AnAnimationThatNeverWaitsIsStopped) {
    SpriteSet* ss = hero_like_set({0, 1});
    // Two frame ops and a repeat, with no wait between them: a single ANIMATE call would go round
    // for ever, since only a wait ends a call early.
    ANIMATION* spin = ss->NEW_ANIMATION("spin");
    spin->APPEND(ANIMOPFRAME, 0);
    spin->APPEND(ANIMOPFRAME, 1);
    spin->APPEND(ANIMOPREPEAT);
    ss->NEW_ANIMATION("nothing");
    // An empty one plays once with a loop count of 0, so it loops for ever here.
    const std::pair<const char*, int> cases[] = {{"spin", 0}, {"nothing", -1}};
    for (const auto& [name, loops] : cases) {
        SCOPED_TRACE(name);
        SPRITESTATE st(ss);
        st.START_ANIMATION(name, loops);
        Reports reports;
        EXPECT_FALSE(st.ANIMATE());
        EXPECT_TRUE(reports.logged(std::string("animation '") + name +
                                   "' got stuck in an infinite loop"));
        EXPECT_EQ(nullptr, st.ANIM);
        // The stuck animation was dropped by the first call, so the second finds nothing to play.
        EXPECT_FALSE(st.ANIMATE());
    }
    SPRITESET_UNLOAD(&ss);
}

TEST_F(Animation, OffsetsBadOpsAndSkippedWaits) {
    SpriteSet* ss = hero_like_set({0, 1});
    ANIMATION* a = ss->NEW_ANIMATION("move");
    // The first op sets the offset to 3,4 and the second adds 10,-1, which gives the 13,3 checked
    // below.
    a->APPEND(ANIMOPSETOFFSET, 3, 4);
    a->APPEND(ANIMOPRELOFFSET, 10, -1);
    a->APPEND(ANIMOPWAITMS, 550);
    a->APPEND(ANIMOPFRAME, 1);
    a->APPEND(ANIMOPWAIT, 55);
    a->APPEND((ANIMOPTYPE)9, 0);
    SPRITESTATE st(ss);
    // SKIP_WAIT answers -2 when nothing plays, -1 when the current op is not a wait, and otherwise
    // the length in milliseconds of the wait it skipped.
    EXPECT_EQ(-2, st.SKIP_WAIT());
    st.START_ANIMATION("move", 1);
    EXPECT_EQ(-1, st.SKIP_WAIT());  // at an offset op
    // One call runs both offset ops and stops at the 550 ms wait, so the frame op behind it has
    // not run yet.
    EXPECT_TRUE(st.ANIMATE());
    EXPECT_EQ(XYPAIR(13, 3), st.OFFSET);
    EXPECT_EQ(0, st.FRAME_NUM);
    // Skipping the 10-tick wait shows frame 1 at once and waits at the next one.
    EXPECT_EQ(550, st.SKIP_WAIT());
    EXPECT_EQ(1, st.FRAME_NUM);
    Reports reports;
    EXPECT_EQ(-2, st.SKIP_WAIT());  // the bad op after that wait stops it
    EXPECT_TRUE(reports.logged("bad animation opcode 9 in 'move'"));
    EXPECT_EQ(nullptr, st.ANIM);
    // Stopping leaves FRAME_NUM at 1, so the state still has a frame to show.
    EXPECT_EQ(&ss->FRAMES[1], st.CUR_FRAME());
    // The set has frames 0 and 1, so 2 is just past the end and gives null instead of a pointer
    // outside the array.
    st.FRAME_NUM = 2;
    EXPECT_EQ(nullptr, st.CUR_FRAME());
    SPRITESET_UNLOAD(&ss);
}

TEST(FrameIds, IdsFindTheirFrameOrTheNearestLowerOne) {
    Frame* fr = FRAME_NEW(1, 1, 4);
    const int ids[] = {0, 1, 100, 101};
    for (int i = 0; i < 4; i++) fr[i].frameid = ids[i];
    struct Case {
        int id, want, want_fail;
    };
    // The result is an index, not an id. Id 50 lies between ids 1 and 100 and falls back to index
    // 1; -5 lies below them all and gives index 0. With the last argument true, only an exact
    // match counts and the rest give -1.
    const Case cases[] = {{50, 1, -1}, {100, 2, 2}, {0, 0, 0}, {-5, 0, -1}, {500, 3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.want, FRAMEID_TO_FRAME(fr, c.id));
        EXPECT_EQ(c.want_fail, FRAMEID_TO_FRAME(fr, c.id, true));
    }
    FRAME_UNLOAD(&fr);
}

TEST(SpriteSets, FindAnimationPrefersTheExactThenThePlainName) {
    Frame* fr = FRAME_NEW(1, 1);
    SpriteSet* ss = SPRITESET_FOR_FRAME(fr);
    ss->NEW_ANIMATION("walk");
    ss->NEW_ANIMATION("walk", "left");
    ss->NEW_ANIMATION("walk", "up");
    ss->NEW_ANIMATION("run", "up");
    ss->NEW_ANIMATION("run", "down");
    struct Case {
        const char* name;
        int want;  // index, -1 for none
    };
    // "walk down" has no variant of its own and falls back to the plain "walk" at 0. There is no
    // plain "run", so "run" and "run left" both get the first animation of that name, at 3.
    const Case cases[] = {
        {"walk left", 1}, {"walk", 0},     {"walk down", 0},
        {"run", 3},       {"run left", 3}, {"jump", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want < 0 ? nullptr : &ss->ANIMATIONS[c.want], ss->FIND_ANIMATION(c.name));
    }
    FRAME_UNLOAD(&fr);
}

TEST(SpriteSets, ASetBelongsToTheFirstFrameOfItsArray) {
    Frame* fr = FRAME_NEW(2, 2, 3);
    {
        Reports reports;
        // Built on the second frame, the set must attach itself to nothing: its FRAMES and the
        // frame's sprset both stay null, so neither has a pointer to the other.
        SpriteSet stray(&fr[1]);
        EXPECT_EQ(nullptr, stray.FRAMES);
        EXPECT_EQ(nullptr, fr[1].sprset);
        EXPECT_TRUE(reports.saw("SPRITESET.constructor: need first Frame in array"));
        EXPECT_EQ(errShowBug, reports.all()[0].level);
        EXPECT_EQ(nullptr, SPRITESET_FOR_FRAME(&fr[1]));
    }
    SpriteSet* ss = SPRITESET_FOR_FRAME(fr);
    // Asking again returns the set already attached to the array, without making a second one.
    EXPECT_EQ(ss, SPRITESET_FOR_FRAME(fr));
    EXPECT_EQ(3, ss->NUM_FRAMES());
    ss->NEW_ANIMATION("a");
    EXPECT_EQ("spriteset:<3 frames: 0x" + HEXPTR(fr) + ", 1 animations>", ss->DESCRIBE());
    ss->REFERENCE();
    EXPECT_EQ(2, fr->refcount);
    // Unloading clears the pointer it is given, so a second variable is used and the drop from two
    // references to one can be read from the frame.
    SpriteSet* copy = ss;
    SPRITESET_UNLOAD(&copy);
    EXPECT_EQ(nullptr, copy);
    EXPECT_EQ(1, fr->refcount);
    FRAME_UNLOAD(&fr);  // frees the set with its array (ASan)
}

// ---- Default animations ------------------------------------------------------------------------

TEST(DefaultAnimations, TheyAreCachedAsRecord999999OfTheType) {
    GameFolder game;
    SpriteSet* first = LOAD_GLOBAL_ANIMATIONS(SPRTYPEHERO);
    ASSERT_NE(nullptr, first);
    // The cache is queried directly by key, with null for the other arguments, to prove that
    // loading put an entry there.
    auto* entry = static_cast<SpriteCacheEntry*>(SPRCACHE.GET(999999, nullptr, nullptr));
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(first->FRAMES, entry->p);
    // One reference belongs to the cache and one to the caller; the second load below returns the
    // same set and adds a third.
    EXPECT_EQ(2, first->FRAMES->refcount);
    SpriteSet* second = LOAD_GLOBAL_ANIMATIONS(SPRTYPEHERO);
    EXPECT_EQ(first, second);
    EXPECT_EQ(3, first->FRAMES->refcount);
    ASSERT_EQ(3u, first->ANIMATIONS.size());
    EXPECT_EQ("idle", first->ANIMATIONS[0].NAME);
    const ANIMATION& walk = first->ANIMATIONS[1];
    EXPECT_EQ("walk", walk.NAME);
    EXPECT_EQ("left", walk.VARIANT);
    ASSERT_EQ(5u, walk.OPS.size());
    EXPECT_EQ(ANIMOPWAIT, walk.OPS[1].TYPE);
    EXPECT_EQ(110, walk.OPS[1].ARG1);
    EXPECT_EQ(ANIMOPREPEAT, walk.OPS[4].TYPE);
    EXPECT_EQ("attack", first->ANIMATIONS[2].NAME);
    SpriteSet* walkabouts = LOAD_GLOBAL_ANIMATIONS(SPRTYPEWALKABOUT);
    // Walkabouts have no built-in animations, but the set still needs a frame array to carry its
    // reference count, here one pixel wide.
    EXPECT_TRUE(walkabouts->ANIMATIONS.empty());
    EXPECT_EQ(1, walkabouts->FRAMES->w);
    SPRITESET_UNLOAD(&first);
    SPRITESET_UNLOAD(&second);
    SPRITESET_UNLOAD(&walkabouts);
}

// The hook lambdas capture nothing, so the document and the number of reads are passed through
// globals.
RELOAD::DOC* g_opened = nullptr;
int g_read_from_doc = 0;

TEST(DefaultAnimations, ATypesDocumentIsAskedFirst) {
    GameFolder game;
    // Puts the previous hooks back when the test ends, also after a failed ASSERT.
    qeltest::ScopedHooks<SpriteSetHooks> saved{spriteset_hooks};
    spriteset_hooks.rgfx_open = [](int32_t sprtype, bool expect) -> RELOAD::DOC* {
        // A type without a document is a normal case, so the loader must ask without expecting
        // one.
        EXPECT_FALSE(expect);
        if (sprtype != SPRTYPEWEAPON) return nullptr;
        g_opened = RELOAD::CREATEDOCUMENT();
        return g_opened;
    };
    spriteset_hooks.rgfx_load_global_animations = [](RELOAD::DOC* doc) -> SpriteSet* {
        EXPECT_EQ(g_opened, doc);
        g_read_from_doc++;
        SpriteSet* ss = EMPTY_SPRITESET();
        ss->NEW_ANIMATION("from document");
        return ss;
    };
    SpriteSet* weapon = LOAD_GLOBAL_ANIMATIONS_UNCACHED(SPRTYPEWEAPON);
    ASSERT_NE(nullptr, weapon);
    EXPECT_EQ("from document", weapon->ANIMATIONS.at(0).NAME);
    SpriteSet* hero = LOAD_GLOBAL_ANIMATIONS_UNCACHED(SPRTYPEHERO);  // no document: built in
    EXPECT_EQ(3u, hero->ANIMATIONS.size());
    // With an open document the cached form reads that one.
    RELOAD::DOC* doc = g_opened = RELOAD::CREATEDOCUMENT();
    // The hook compares the document it is given with g_opened, which is why that is set to this
    // document too. This is the second read, after the one for weapons.
    SpriteSet* cached = LOAD_GLOBAL_ANIMATIONS(SPRTYPEATTACK, doc);
    EXPECT_EQ(2, g_read_from_doc);
    EXPECT_EQ(2, cached->FRAMES->refcount);
    // A document passed in by the caller remains the caller's to free, and the cached set outlives
    // it.
    RELOAD::FREEDOCUMENT(doc);
    SPRITESET_UNLOAD(&weapon);
    SPRITESET_UNLOAD(&hero);
    SPRITESET_UNLOAD(&cached);
}

TEST(DefaultAnimations, SpriteStatesLoadThroughTheCache) {
    GameFolder game;
    {
        SPRITESTATE st(SPRTYPEHERO, 3);
        ASSERT_NE(nullptr, st.SS);
        // One reference for the cache and one for the state.
        EXPECT_EQ(2, st.SS->FRAMES->refcount);
        EXPECT_EQ(&st.SS->FRAMES[0], st.CUR_FRAME());
        st.START_ANIMATION("walk left");
        EXPECT_EQ(nullptr, st.ANIM);  // only the set's own animations are searched
    }
    SpriteCacheEntry* e =
        static_cast<SpriteCacheEntry*>(SPRCACHE.GET(3, nullptr, nullptr));
    ASSERT_NE(nullptr, e);
    // The state is gone by now, yet the entry stays in the cache, and the next load shares its
    // frames.
    EXPECT_TRUE(e->bcached);
    SpriteSet* ss = SPRITESET_LOAD(SPRTYPEHERO, 3);
    EXPECT_EQ(e->p, ss->FRAMES);
    SPRITESET_UNLOAD(&ss);
    Reports reports;
    EXPECT_EQ(nullptr, SPRITESET_LOAD(SPRTYPEHERO, -3));
    EXPECT_TRUE(reports.saw("frame_load: invalid type=0 and rec=-3"));
}

// ---- Sprite types --------------------------------------------------------------------------------

TEST(SpriteTypes, TheTableHoldsEveryTypesSizeAndFrames) {
    struct Case {
        int type;
        const char* name;
        int w, h, frames, genmax;
    };
    const Case cases[] = {
        {-1, "Frame or Asset", 16, 16, 1, -1}, {0, "Hero", 32, 40, 8, 26},
        {4, "Walkabout", 20, 20, 8, 30},       {7, "Box Border", 16, 16, 16, 83},
        {9, "Backdrop", 320, 200, 1, 100},     {10, "Enemy", 0, 0, 1, 220},
        {12, "Tileset (tilestrip)", 20, 3200, 1, 33},
    };
    // Spoils one entry first, so the check for 8 hero frames proves that the setup writes the
    // table anew.
    SPRITE_SIZES[SPRTYPEHERO].FRAMES = 99;
    SETUP_SPRITE_SIZES();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const SPRITESIZE& s = SPRITE_SIZES[c.type];
        EXPECT_EQ(c.name, s.NAME);
        EXPECT_EQ(XYPAIR(c.w, c.h), s.SIZE);
        EXPECT_EQ(c.frames, s.FRAMES);
        EXPECT_EQ(c.genmax, s.GENMAX);
    }
    EXPECT_EQ(-1, SPRITE_SIZES[SPRTYPEBACKDROP].GENMAX_OFFSET);
    EXPECT_TRUE(SPRITE_SIZES[SPRTYPEBOXBORDER].FIXED_SIZE);
    EXPECT_EQ("Frame or Asset", SPRITE_SIZES[SPRTYPEINVALID].NAME);
    // Type 13 lies past the last type and reads as the same placeholder entry as the invalid type.
    EXPECT_EQ("Frame or Asset", SPRITE_SIZES[13].NAME);
}

TEST(SpriteTypes, OldLayoutFrameIdsForHeroesAndWalkabouts) {
    Frame* fr = FRAME_NEW(1, 1, 8);
    // The ids are hundreds with a step inside the group: under the walkabout layout, index 5 is
    // the second frame of the third pair and gets 201, index 7 gets 301. Other types, like the
    // weapon below, keep the plain index as id.
    INITIALISE_BACKCOMPAT_PT_FRAMEIDS(fr, SPRTYPEHERO);
    EXPECT_EQ(500, fr[7].frameid);
    EXPECT_EQ(200, fr[4].frameid);
    INITIALISE_BACKCOMPAT_PT_FRAMEIDS(fr, SPRTYPEWALKABOUT);
    EXPECT_EQ(201, fr[5].frameid);
    EXPECT_EQ(301, fr[7].frameid);
    Frame* weapon = FRAME_NEW(1, 1, 2);
    INITIALISE_BACKCOMPAT_PT_FRAMEIDS(weapon, SPRTYPEWEAPON);
    EXPECT_EQ(1, weapon[1].frameid);
    FRAME_UNLOAD(&weapon);
    FRAME_UNLOAD(&fr);
}

}  // namespace
