/*
 * Exercises the reference-counted sprite cache, from loading and going idle to eviction, emptying
 * and reloading in place. The table SPRCACHE maps type * 1000000 + record to an entry, and the
 * cache holds one reference of its own beside those of the users. When the last user unloads, the
 * entry joins the B list, whose total cost SPRCACHEB_USED is held to 4096 units, and loading it
 * again takes it off. The reload tests swap the document loader for a fake steered by g_fake, then
 * check that pointers taken earlier show the new pixels.
 */
#include "graphics/spritecache.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/frame.h"
#include "graphics/spriteload.h"
#include "graphics/spriteset.h"
#include "graphics/spritetype.h"
#include "graphics_testing.h"
#include "sprite_testing.h"
#include "storage/reload.h"
#include "support/scoped_hooks.h"

namespace {

using namespace gfxtest;

SpriteCacheEntry* entry_of(int32_t key) {
    return static_cast<SpriteCacheEntry*>(SPRCACHE.GET(key, nullptr, nullptr));
}

// The costs on the B list from first to last.
std::vector<int> b_costs() {
    std::vector<int> costs;
    for (auto* e = static_cast<SpriteCacheEntry*>(SPRCACHEB.FIRST); e;
         e = static_cast<SpriteCacheEntry*>(e->cacheb.NEXT))
        costs.push_back(e->cost);
    return costs;
}

// A Frame whose cache cost is `cost` (w * h / 4096 + 1).
Frame* costing(int cost) {
    // 4096 wide and cost - 1 high gives cost - 1 whole units plus the added one, so 4096 * 39 /
    // 4096 + 1 = 40. Cost 1 would need a height of 0, hence the 1x1 frame.
    return cost == 1 ? FRAME_NEW(1, 1) : FRAME_NEW(4096, cost - 1);
}

// Caches a sprite of that cost under portrait record `record` and lets the
// user's reference go: it is then idle on the B list.
SpriteCacheEntry* idle_sprite(int record, int cost) {
    Frame* fr = costing(cost);
    SPRITE_ADD_CACHE(SPRTYPEPORTRAIT, record, fr);
    // The entry is picked up before the unload, while fr still holds its reference. It outlives
    // the unload only if the cost fits the 4096-unit budget, as a larger sprite is freed at once.
    SpriteCacheEntry* e = fr->cacheentry;
    FRAME_UNLOAD(&fr);
    return e;
}

// Puts the idle entries on the B list in exactly this order.
void arrange_b_list(const std::vector<SpriteCacheEntry*>& order) {
    for (SpriteCacheEntry* e : order) {
        // Moving each entry to the end in turn yields the given order, which unloading alone would
        // not, since it places entries by cost. SPRCACHEB_USED stays as it was.
        DLIST_REMOVE(&SPRCACHEB, e);
        DLIST_INSERTAT(&SPRCACHEB, nullptr, e);
    }
}

// A cached sprite of that cost held by one user, whose unload sends it to the B list.
Frame* held_sprite(int record, int cost) {
    Frame* fr = costing(cost);
    SPRITE_ADD_CACHE(SPRTYPEPORTRAIT, record, fr);
    return fr;
}

TEST(SpriteCache, ASpriteLoadedTwiceIsOneArrayAndComesBackWithoutAFile) {
    GameFolder game;
    // The last argument reads record:frame:x:y:colour, so the top left pixel of record 3, frame 0
    // becomes 7.
    make_lump({"pt", game.lump("pt4"), "20", "20", "8", "5", "3:0:0:0:7"});
    OpenCounter opens;
    Frame* a = FRAME_LOAD(SPRTYPEWALKABOUT, 3);
    Frame* b = FRAME_LOAD(SPRTYPEWALKABOUT, 3);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(3, a->refcount);
    EXPECT_EQ(7, a->image[0]);
    EXPECT_EQ(1, opens.opened());
    // The unloads get the addresses of a and b, so the pointer and the entry are copied first; the
    // cache's own reference keeps both valid.
    Frame* keep = a;
    SpriteCacheEntry* e = a->cacheentry;
    FRAME_UNLOAD(&a);
    FRAME_UNLOAD(&b);
    EXPECT_EQ(1, keep->refcount);
    EXPECT_TRUE(e->bcached);
    EXPECT_EQ(std::vector<int>{1}, b_costs());
    Frame* again = FRAME_LOAD(SPRTYPEWALKABOUT, 3);
    EXPECT_EQ(keep, again);
    EXPECT_EQ(1, opens.opened());
    EXPECT_EQ(2, again->refcount);
    EXPECT_FALSE(e->bcached);
    EXPECT_EQ(0, SPRCACHEB_USED);
    FRAME_UNLOAD(&again);
}

// A sprite set keeps its default animations while it lives, also idle on
// the B list: the first user to let go does not take them from the others.
TEST(SpriteCache, DefaultAnimationsStayWithTheSpriteSetWhileItLives) {
    GameFolder game;
    Frame* a = FRAME_LOAD(SPRTYPEHERO, 1);
    Frame* b = FRAME_LOAD(SPRTYPEHERO, 2);
    ASSERT_NE(nullptr, a);
    SpriteSet* defaults = a->sprset->GLOBAL_ANIMATIONS;
    ASSERT_NE(nullptr, defaults);
    EXPECT_EQ(defaults, b->sprset->GLOBAL_ANIMATIONS);
    EXPECT_EQ(3, defaults->FRAMES->refcount);  // the cache and two sprite sets
    Frame* second = FRAME_REFERENCE(a);
    FRAME_UNLOAD(&second);
    // Record 1 has no user left and goes idle, but its sprite set still refers to the default
    // animations, so their count stays at 3.
    FRAME_UNLOAD(&a);
    Frame* back = FRAME_LOAD(SPRTYPEHERO, 1);
    EXPECT_EQ(defaults, back->sprset->GLOBAL_ANIMATIONS);
    EXPECT_EQ(3, defaults->FRAMES->refcount);
    FRAME_UNLOAD(&back);
    FRAME_UNLOAD(&b);
    // Emptying frees the sprites first, then their default animations.
    {
        Reports reports;
        // In the opposite order the default animations would still be referenced by the sprite
        // sets and would look like a leak.
        SPRITE_EMPTY_CACHE(SPRTYPEINVALID, -1);
        EXPECT_FALSE(reports.logged("warning"));
        EXPECT_FALSE(reports.logged("corruption"));
    }
    EXPECT_EQ(0, SPRCACHE.NUMITEMS);
}

TEST(SpriteCache, CostsCountOneUnitPer4096PixelsOfTheWholeArray) {
    GameFolder game;
    Frame* walkabout = FRAME_LOAD(SPRTYPEWALKABOUT, 0);
    Frame* backdrop = FRAME_LOAD(SPRTYPEBACKDROP, 0);
    // The division rounds down before 1 is added: a walkabout of 8 frames of 20x20 is 3200 pixels
    // and costs 0 + 1, a 320x200 backdrop is 64000 and costs 15 + 1.
    EXPECT_EQ(1, walkabout->cacheentry->cost);
    EXPECT_EQ(16, backdrop->cacheentry->cost);
    FRAME_UNLOAD(&walkabout);
    FRAME_UNLOAD(&backdrop);
}

TEST(SpriteCache, AnIdleSpriteGoesAfterTheLeadingEntriesThatCostLessThanItself) {
    struct Case {
        std::vector<int> list;
        int cost;
        std::vector<int> want;
    };
    // The new entry's cost is used up by the entries it passes, and it passes one only if
    // something remains afterwards. Cost 10 against 5, 3, 4 leaves 5, then 2, and 2 - 4 is
    // negative, so it lands before the 4. Cost 8 against 2, 2, 3 still has 1 left at the end and
    // goes last.
    const Case cases[] = {
        {{5, 3, 4}, 10, {5, 3, 10, 4}},
        {{5, 3, 4}, 3, {3, 5, 3, 4}},
        {{2, 2, 3}, 5, {2, 2, 5, 3}},
        {{2, 2, 3}, 1, {1, 2, 2, 3}},
        {{2, 2, 3}, 8, {2, 2, 3, 8}},
        {{2, 2, 3}, 4, {2, 4, 2, 3}},  // a remainder of exactly 0 stops the walk
        {{5, 3, 4}, 5, {5, 5, 3, 4}},
        {{}, 4, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cost);
        GameFolder game;
        std::vector<SpriteCacheEntry*> order;
        for (size_t i = 0; i < c.list.size(); i++) order.push_back(idle_sprite((int)i, c.list[i]));
        arrange_b_list(order);
        ASSERT_EQ(c.list, b_costs());
        Frame* fr = held_sprite(100, c.cost);
        FRAME_UNLOAD(&fr);
        EXPECT_EQ(c.want, b_costs());
        int sum = 0;
        for (int cost : c.want) sum += cost;
        EXPECT_EQ(sum, SPRCACHEB_USED);
    }
}

TEST(SpriteCache, AFullBListEvictsFromItsEndUntilTheNewEntryFits) {
    GameFolder game;
    // Braces evaluate left to right, so records 0 to 4 are cached in that order. 4090 + 16 would
    // be 4106; dropping the last entry, cost 20, leaves 4070, and 4070 + 16 = 4086 fits. The new
    // entry goes first because 16 is less than the leading 2000.
    arrange_b_list({idle_sprite(0, 2000), idle_sprite(1, 2000), idle_sprite(2, 40),
                    idle_sprite(3, 30), idle_sprite(4, 20)});
    ASSERT_EQ(4090, SPRCACHEB_USED);
    Frame* fr = held_sprite(100, 16);
    FRAME_UNLOAD(&fr);
    EXPECT_EQ((std::vector<int>{16, 2000, 2000, 40, 30}), b_costs());
    EXPECT_EQ(4086, SPRCACHEB_USED);
    EXPECT_EQ(nullptr, entry_of(SPRTYPEPORTRAIT * 1000000 + 4));
}

TEST(SpriteCache, ASpriteOverTheWholeBudgetIsFreedAtOnce) {
    GameFolder game;
    idle_sprite(0, 3);
    idle_sprite(1, 7);
    // One unit over the budget: even evicting both idle sprites makes no room, so the new one is
    // not kept either.
    Frame* huge = held_sprite(2, 4097);
    EXPECT_EQ(4097, huge->cacheentry->cost);
    FRAME_UNLOAD(&huge);
    EXPECT_TRUE(b_costs().empty());
    EXPECT_EQ(0, SPRCACHEB_USED);
    EXPECT_EQ(0, SPRCACHE.NUMITEMS);
}

TEST(SpriteCache, EmptyingKeepsAndReportsHeldSprites) {
    GameFolder game;
    Frame* held = FRAME_LOAD(SPRTYPEWALKABOUT, 3);
    Frame* idle = FRAME_LOAD(SPRTYPEWALKABOUT, 4);
    Frame* other = FRAME_LOAD(SPRTYPEPORTRAIT, 1);
    FRAME_UNLOAD(&idle);
    FRAME_UNLOAD(&other);
    {
        // One set only, then one type: held sprites stay.
        Reports reports;
        SPRITE_EMPTY_CACHE(SPRTYPEPORTRAIT, 1);
        EXPECT_EQ(nullptr, entry_of(8000001));
        EXPECT_NE(nullptr, entry_of(4000004));
        SPRITE_EMPTY_CACHE(SPRTYPEWALKABOUT, -1);
        EXPECT_EQ(nullptr, entry_of(4000004));
        EXPECT_NE(nullptr, entry_of(4000003));
        // One reference is the cache's, the other belongs to held.
        EXPECT_TRUE(reports.logged("warning: leaked sprite 4000003 with 2 references"));
    }
    {
        Reports reports;
        SPRITE_EMPTY_CACHE(-2, -1);
        EXPECT_TRUE(reports.logged("warning: leaked sprite 4000003 with 2 references"));
        // The two items are the held sprite and the walkabout default animations its sprite set
        // refers to. Nothing is idle, so the used count is 0, yet entries left after a full
        // emptying are still reported.
        EXPECT_TRUE(reports.logged("sprite_empty_cache: corruption: sprcacheB_used=0 items=2"));
    }
    ASSERT_NE(nullptr, entry_of(4000003));
    EXPECT_EQ(held, entry_of(4000003)->p);
    FRAME_UNLOAD(&held);
    {
        Reports reports;
        SPRITE_EMPTY_CACHE(-2, -1);
        EXPECT_FALSE(reports.logged("corruption"));
    }
    EXPECT_EQ(0, SPRCACHE.NUMITEMS);
}

// The range form frees held sprites too when asked, after reporting them.
TEST(SpriteCache, ARangeCanFreeItsLeaks) {
    GameFolder game;
    Frame* held = FRAME_NEW(4, 4);
    SPRITE_ADD_CACHE(SPRTYPEWEAPON, 9, held);
    Reports reports;
    // The bounds are keys, here those of the whole weapon type, and the string begins the warning.
    // The frame is freed under its user, so held must not be read or unloaded afterwards.
    SPRITE_EMPTY_CACHE_RANGE(5000000, 5999999, "held sprite ", true);
    EXPECT_TRUE(reports.logged("warning: held sprite 5000009 with 2 references"));
    EXPECT_TRUE(reports.saw("invalidly uncaching sprite 5000009"));
    EXPECT_EQ(errBug, reports.all().at(0).level);
    EXPECT_EQ(0, SPRCACHE.NUMITEMS);
}

TEST(SpriteCache, TheDebugDumpListsTheTableAndTheBList) {
    GameFolder game;
    Frame* held = held_sprite(5, 3);
    idle_sprite(6, 2);
    Reports reports;
    SPRITE_DEBUG_CACHE();
    EXPECT_TRUE(reports.logged("==sprcache=="));
    EXPECT_TRUE(reports.logged("8000005 cost=3 : '"));
    EXPECT_TRUE(reports.logged("==sprcacheB== (used units = 2/4096)"));
    EXPECT_TRUE(reports.logged("8000006 cost=2 : '"));
    FRAME_UNLOAD(&held);
}

// Freeing the cache leaves a held sprite working; its last unload frees it.
TEST(SpriteCache, FreeingTheCacheLetsGoOfHeldSprites) {
    GameFolder game;
    Frame* held = FRAME_LOAD(SPRTYPEWALKABOUT, 1);
    // The cache drops its reference and clears both links, so the later unload has to work without
    // an entry.
    SPRITE_CACHE_FREE();
    EXPECT_EQ(0u, held->cached);
    EXPECT_EQ(nullptr, held->cacheentry);
    EXPECT_EQ(1, held->refcount);
    FRAME_UNLOAD(&held);
}

TEST(SpriteCache, BadTypesAndRecordsNeverReachTheTable) {
    GameFolder game;
    Frame* strip = FRAME_LOAD(SPRTYPETILESETSTRIP, 0);
    Reports reports;
    // 13 * 1000000 - 1000000 would be the key of that strip.
    EXPECT_EQ(nullptr, FRAME_LOAD(13, -1000000));
    // 4 * 1000000 + 1000000 would be 5000000, the key of weapon record 0.
    EXPECT_EQ(nullptr, FRAME_LOAD(SPRTYPEWALKABOUT, 1000000));
    EXPECT_TRUE(reports.saw("frame_load: invalid type=13 and rec=-1000000"));
    EXPECT_EQ(2, strip->refcount);
    FRAME_UNLOAD(&strip);
}

// ---- Reloading in place -----------------------------------------------------------------------

// The sprite-set documents as the test says: `frames` frames of w x h, every
// pixel `colour`, element 0 with a mask when `mask`.
struct FakeSprites {
    // Tests assign these by position as frames, w, h, colour, mask, loads, so the field order
    // matters. The loads count shows whether anything was read again.
    int frames = 3, w = 10, h = 10, colour = 1;
    bool mask = false;
    int loads = 0;
};
FakeSprites g_fake;

// Type and record are ignored, so changing g_fake between a load and SPRITE_UPDATE_CACHE acts like
// editing the file of whichever sprite is reloaded.
Frame* fake_rgfx(int32_t, int32_t, bool) {
    g_fake.loads++;
    Frame* fr = FRAME_NEW(g_fake.w, g_fake.h, g_fake.frames);
    for (int i = 0; i < g_fake.frames; i++) FRAME_CLEAR(&fr[i], g_fake.colour);
    if (g_fake.mask) FRAME_ADD_MASK(fr);
    SPRITESET_FOR_FRAME(fr);
    return fr;
}

// The GameFolder member is built before SetUp and destroyed after TearDown, so the fake is already
// removed when the cache is emptied for the last time.
class SpriteReload : public ::testing::Test {
  protected:
    void SetUp() override {
        g_fake = FakeSprites{};
        spriteload_hooks.rgfx_load_spriteset = fake_rgfx;
    }
    void TearDown() override { spriteload_hooks.rgfx_load_spriteset = nullptr; }
    GameFolder game;
};

bool all_pixels(const Frame* f, int colour) {
    for (int y = 0; y < f->h; y++)
        for (int x = 0; x < f->w; x++)
            if (f->image[y * f->pitch + x] != colour) return false;
    return true;
}

TEST_F(SpriteReload, HoldersKeepTheirPointersAndSeeTheNewPixels) {
    g_fake.mask = true;
    Frame* held = FRAME_LOAD(SPRTYPEWEAPON, 2);
    Frame* also = FRAME_LOAD(SPRTYPEWEAPON, 2);
    SpriteCacheEntry* e = held->cacheentry;
    g_fake.colour = 5;
    g_fake.mask = false;
    Reports reports;
    SPRITE_UPDATE_CACHE(SPRTYPEWEAPON);
    EXPECT_TRUE(reports.all().empty());
    EXPECT_EQ(held, entry_of(5000002)->p);
    EXPECT_EQ(3, held->refcount);
    EXPECT_EQ(1u, held->cached);
    EXPECT_EQ(e, held->cacheentry);
    ASSERT_NE(nullptr, held->sprset);
    EXPECT_EQ(held, held->sprset->FRAMES);
    for (int i = 0; i < 3; i++) EXPECT_TRUE(all_pixels(&held[i], 5)) << i;
    ASSERT_NE(nullptr, held->mask);  // the old sprite had one
    // The new sprite has no mask, but holders may rely on the old one, so a mask remains and
    // carries the new pixels.
    EXPECT_EQ(5, held->mask[0]);
    FRAME_UNLOAD(&also);
    FRAME_UNLOAD(&held);
}

TEST_F(SpriteReload, FewerFramesLeaveClearedFramesOfTheNewSize) {
    Frame* held = FRAME_LOAD(SPRTYPEWEAPON, 2);
    Frame* third = &held[2];
    // Three 10x10 frames become two of 12x8. third still points into the block, so the frame
    // without a replacement is resized and cleared, not dropped.
    g_fake = {2, 12, 8, 6, false, 0};
    Reports reports;
    SPRITE_UPDATE_CACHE(SPRTYPEWEAPON);
    ASSERT_EQ(1u, reports.all().size());
    EXPECT_EQ("sprite_update_cache: number of frames changed for sprite 5000002",
              reports.all()[0].msg);
    EXPECT_EQ(errShowBug, reports.all()[0].level);
    EXPECT_EQ(3, held->arraylen);  // as many as the block holds
    EXPECT_EQ(12, held[1].w);
    EXPECT_TRUE(all_pixels(&held[1], 6));
    EXPECT_EQ(12, third->w);
    EXPECT_EQ(8, third->h);
    ASSERT_NE(nullptr, third->image);
    EXPECT_TRUE(all_pixels(third, 0));
    EXPECT_EQ(3, third->arraylen);
    EXPECT_EQ(1u, third->arrayelem);
    EXPECT_EQ(2, held->refcount);
    // More frames than the block holds: the extra new frames are freed.
    g_fake = {5, 4, 4, 9, false, 0};
    SPRITE_UPDATE_CACHE(SPRTYPEWEAPON);
    EXPECT_EQ(3, held->arraylen);
    EXPECT_TRUE(all_pixels(third, 9));
    EXPECT_TRUE(reports.saw("number of frames changed"));
    FRAME_UNLOAD(&held);
}

TEST_F(SpriteReload, IdleSpritesAreDroppedAndOtherTypesLeftAlone) {
    Frame* idle = FRAME_LOAD(SPRTYPEWEAPON, 1);
    FRAME_UNLOAD(&idle);
    Frame* portrait = FRAME_LOAD(SPRTYPEPORTRAIT, 1);
    // An idle sprite has no holder to update, so it leaves the table without being read again. The
    // portrait keeps colour 1 although the fake now gives 8.
    const int loads = g_fake.loads;
    g_fake.colour = 8;
    SPRITE_UPDATE_CACHE(SPRTYPEWEAPON);
    EXPECT_EQ(nullptr, entry_of(5000001));
    EXPECT_EQ(loads, g_fake.loads);
    EXPECT_TRUE(all_pixels(portrait, 1));
    FRAME_UNLOAD(&portrait);
}

// The tileset type also reloads the strips made from it.
TEST_F(SpriteReload, TilesetsReloadTheirStripsToo) {
    make_lump({"mxs", game.lump("til"), "1", "0:20:0:9"});
    Frame* strip = FRAME_LOAD(SPRTYPETILESETSTRIP, 0);
    // The strip stacks the 20x20 tiles downwards, so x = 20, y = 0 of the tileset, the corner of
    // its second tile, is row 20, column 0 here.
    EXPECT_EQ(9, strip->image[20 * strip->pitch]);
    make_lump({"mxs", game.lump("til"), "1", "0:20:0:4"});
    SPRITE_UPDATE_CACHE(SPRTYPETILESET);
    EXPECT_EQ(4, strip->image[20 * strip->pitch]);
    FRAME_UNLOAD(&strip);
}

// The hook lambdas capture nothing, so they leave what they were given in these globals for the
// test to compare.
RELOAD::DOC* g_doc_given = nullptr;
SpriteSet* g_reloaded_into = nullptr;

// Held default animations are read again from the type's document.
TEST_F(SpriteReload, HeldDefaultAnimationsAreReadAgain) {
    spriteload_hooks.rgfx_load_spriteset = nullptr;
    Frame* hero = FRAME_LOAD(SPRTYPEHERO, 0);  // no document: the built-in defaults
    SpriteSet* defaults = hero->sprset->GLOBAL_ANIMATIONS;
    ASSERT_NE(nullptr, defaults);
    {
        Reports reports;
        SPRITE_UPDATE_CACHE(SPRTYPEHERO);
        EXPECT_TRUE(reports.saw("RELOAD_GLOBAL_ANIMATIONS: failed"));
        EXPECT_EQ(1, reports.levels(errError));
    }
    {
        qeltest::ScopedHooks<SpriteSetHooks> saved{spriteset_hooks};
        spriteset_hooks.rgfx_open = [](int32_t, bool expect) -> RELOAD::DOC* {
            EXPECT_TRUE(expect);
            RELOAD::DOC* doc = RELOAD::CREATEDOCUMENT();
            RELOAD::SETROOTNODE(doc, RELOAD::CREATENODE(doc, "rgfx"));
            return g_doc_given = doc;
        };
        spriteset_hooks.load_animations_node = [](RELOAD::NODE* node, SpriteSet* ss) {
            EXPECT_EQ(RELOAD::DOCUMENTROOT(g_doc_given), node);
            g_reloaded_into = ss;
        };
        SPRITE_UPDATE_CACHE(SPRTYPEHERO);
        // The animations are read into the existing set, so sprite sets that refer to it keep a
        // valid pointer.
        EXPECT_EQ(defaults, g_reloaded_into);
        EXPECT_EQ(defaults, hero->sprset->GLOBAL_ANIMATIONS);
    }
    FRAME_UNLOAD(&hero);
}

}  // namespace
