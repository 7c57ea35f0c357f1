/*
 * Checks how palettes are loaded from lumps, shared through a reference-counted cache and remapped
 * to the nearest colours of a master palette. The cache tests write a small lump to a temporary
 * folder, load from it by path or through the hook that names the game's lump, and then look at
 * both the returned object and the slots of PALCACHE. A load adds to the palette's count and an
 * unload takes it off; a palette at zero stays cached, but its slot may be reused. PALCACHE is
 * global, so the fixture resets it around each test.
 */
#include "graphics/palette16.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/frame.h"
#include "graphics_testing.h"
#include "support/fixtures.h"
#include "support/pal_lump.h"
#include "support/scoped_hooks.h"

namespace {

using namespace gfxtest;
using qeltest::numbered_palette;
using qeltest::Pal16Colours;

std::vector<Pal16Colours> palettes(int n) {
    std::vector<Pal16Colours> v;
    for (int i = 0; i < n; i++) v.push_back(numbered_palette(i));
    return v;
}

class PaletteCache : public testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Emptying comes first because the slots hold plain pointers, which assign would merely
    // overwrite. The fixed 51 blank slots matter too: the growth and eviction tests count on that
    // starting size.
    static void reset() {
        PALETTE16_EMPTY_CACHE();
        PALCACHE.assign(51, PALETTE16CACHE{});
    }
    std::string write_lump(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = dir.file(name);
        qeltest::write_file(path, bytes);
        return path;
    }
    qeltest::TempDir dir;
    qeltest::ScopedHooks<Palette16Hooks> hooks_{palette16_hooks, Palette16Hooks{}};
};

TEST_F(PaletteCache, ServesEveryStoredPaletteAndNothingPast) {
    const std::string fil = write_lump("game.pal", qeltest::pal_lump(palettes(10)));
    for (int n = 0; n <= 9; n++) {
        SCOPED_TRACE(n);
        Palette16* p = PALETTE16_LOAD(fil, n);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(16, p->numcolors);
        EXPECT_EQ(1, p->refcount);
        EXPECT_EQ(n * 16, p->col[0]);
        EXPECT_EQ(n * 16 + 15, p->col[15]);
        EXPECT_EQ(0, p->col[16]);
        PALETTE16_UNLOAD(&p);
    }
    // Ten palettes have the numbers 0 to 9, so 10 is the first one past the end.
    EXPECT_EQ(nullptr, PALETTE16_LOAD(fil, 10));
    EXPECT_EQ(nullptr, PALETTE16_LOAD(dir.file("missing.pal"), 0));
    // A header that claims fewer palettes than the file holds is believed.
    const std::string shortclaim = write_lump("short.pal", qeltest::pal_lump(palettes(5), 2));
    // Palette 3 is present among the five in the file, but the header admits only 0 and 1.
    EXPECT_EQ(nullptr, PALETTE16_LOAD(shortclaim, 3));
}

TEST_F(PaletteCache, OldLayoutReadsFromByteSeven) {
    const std::string fil = write_lump("old.pal", qeltest::pal_lump_old(palettes(3)));
    Palette16* p0 = PALETTE16_LOAD(fil, 0);
    Palette16* p2 = PALETTE16_LOAD(fil, 2);
    ASSERT_NE(nullptr, p0);
    ASSERT_NE(nullptr, p2);
    EXPECT_EQ(0, p0->col[0]);
    EXPECT_EQ(15, p0->col[15]);
    EXPECT_EQ(32, p2->col[0]);
    // Past the end of an old file there is no count to stop at: zeros come back.
    Palette16* p9 = PALETTE16_LOAD(fil, 9);
    ASSERT_NE(nullptr, p9);
    EXPECT_EQ(0, p9->col[3]);
    for (Palette16** p : {&p0, &p2, &p9}) PALETTE16_UNLOAD(p);
}

TEST_F(PaletteCache, LoadsShareOneObjectAndUnusedOnesStayCached) {
    const std::string fil = write_lump("mygame.pal", qeltest::pal_lump(palettes(5)));
    Palette16* a = PALETTE16_LOAD(fil, 3);
    Palette16* b = PALETTE16_LOAD(fil, 3);
    EXPECT_EQ(a, b);
    EXPECT_EQ(2, a->refcount);
    // The key is the file name without its folder, then # and the palette number.
    PALETTE16CACHE* slot = PALETTE16_FIND_CACHE("mygame.pal#3");
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ(a, slot->p);
    // PALETTE16_UNLOAD sets the handle it is given to null, so another pointer is needed to look
    // at the object once nobody holds it.
    Palette16* keep = a;
    PALETTE16_UNLOAD(&a);
    PALETTE16_UNLOAD(&b);
    EXPECT_EQ(nullptr, a);
    EXPECT_EQ(0, keep->refcount);
    EXPECT_EQ(keep, PALETTE16_FIND_CACHE("mygame.pal#3")->p);
    // The third load reads no file: the lump is gone by now.
    std::filesystem::remove(fil);
    Palette16* c = PALETTE16_LOAD(fil, 3);
    EXPECT_EQ(keep, c);
    EXPECT_EQ(1, c->refcount);
    PALETTE16_UNLOAD(&c);
}

TEST_F(PaletteCache, GrowsByItsRuleWhenEverySlotIsInUse) {
    const std::string fil = write_lump("big.pal", qeltest::pal_lump(palettes(200)));
    std::vector<Palette16*> held;
    for (int n = 0; n < 51; n++) held.push_back(PALETTE16_LOAD(fil, n));
    EXPECT_EQ(51u, PALCACHE.size());
    // All 51 slots are held, so nothing can be reused. The last index goes from 50 to 70, and the
    // new palette takes the first added slot.
    held.push_back(PALETTE16_LOAD(fil, 51));
    EXPECT_EQ(71u, PALCACHE.size());
    EXPECT_EQ("big.pal#51", PALCACHE[51].s);
    // Nineteen more loads fill slots 52 to 70, so the next one has to grow the cache again.
    for (int n = 52; n < 71; n++) held.push_back(PALETTE16_LOAD(fil, n));
    held.push_back(PALETTE16_LOAD(fil, 71));
    EXPECT_EQ(97u, PALCACHE.size());  // last index 70 -> 96
    EXPECT_EQ("big.pal#71", PALCACHE[71].s);
    for (Palette16*& p : held) PALETTE16_UNLOAD(&p);
}

TEST_F(PaletteCache, EvictsTheLastUnusedSlotButNeverSlotZero) {
    const std::string fil = write_lump("e.pal", qeltest::pal_lump(palettes(100)));
    std::vector<Palette16*> held;
    for (int n = 0; n < 51; n++) held.push_back(PALETTE16_LOAD(fil, n));
    // Only slot 0 idle: the cache grows instead.
    PALETTE16_UNLOAD(&held[0]);
    // Slot 0 has a count of zero but is passed over, so this load grows the cache and lands in
    // slot 51.
    Palette16* extra = PALETTE16_LOAD(fil, 60);
    EXPECT_EQ(71u, PALCACHE.size());
    EXPECT_EQ("e.pal#0", PALCACHE[0].s);
    EXPECT_EQ("e.pal#60", PALCACHE[51].s);
    // Fill the new slots; then slots 5 and 9 idle: the later one is reused.
    for (int n = 61; n < 80; n++) held.push_back(PALETTE16_LOAD(fil, n));
    // 51 slots, the extra palette and 19 more loads make exactly 71, so no further growth was
    // needed.
    EXPECT_EQ(71u, PALCACHE.size());
    PALETTE16_UNLOAD(&held[5]);
    PALETTE16_UNLOAD(&held[9]);
    // Slots 0, 5 and 9 are idle now, and the highest of them is taken.
    Palette16* newer = PALETTE16_LOAD(fil, 90);
    EXPECT_EQ(71u, PALCACHE.size());
    EXPECT_EQ("e.pal#90", PALCACHE[9].s);
    EXPECT_EQ("e.pal#5", PALCACHE[5].s);
    EXPECT_EQ(nullptr, PALETTE16_FIND_CACHE("e.pal#9"));
    PALETTE16_UNLOAD(&extra);
    PALETTE16_UNLOAD(&newer);
    // Handles 0, 5 and 9 are already null from the unloads above, so this loop relies on
    // PALETTE16_UNLOAD accepting a null handle.
    for (Palette16*& p : held) PALETTE16_UNLOAD(&p);
}

TEST_F(PaletteCache, RefusesUncountedPalettes) {
    Reports reports;
    // PALETTE16_NEW makes a palette without a reference count. The cache tells idle slots by that
    // count, so it can't manage such an object.
    Palette16* p = PALETTE16_NEW(4);
    PALETTE16_ADD_CACHE("x#1", p);
    EXPECT_TRUE(reports.saw(
        "PALETTE16_ADD_CACHE: Tried to add a non-refcounted Palette16 to the palette cache!"));
    EXPECT_EQ(nullptr, PALETTE16_FIND_CACHE("x#1"));
    PALETTE16_UNLOAD(&p);
}

// Global because the hook is a plain function and has no other way to learn the path of the
// current test's lump.
std::string g_lump;
std::string lump_path(const std::string& ext) {
    return ext == ".pal" ? g_lump : "";
}
// Only type 4 has defaults here, so record 1 gives palette 2; -1 means there is none.
int32_t default_pal(int32_t type, int32_t rec) {
    return type == 4 ? rec + 1 : -1;
}

TEST_F(PaletteCache, GameLumpDefaultsAndBlankFallback) {
    g_lump = write_lump("g.pal", qeltest::pal_lump(palettes(4)));
    palette16_hooks.graphics_file = lump_path;
    palette16_hooks.getdefaultpal = default_pal;
    Palette16* p = PALETTE16_LOAD(2);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(32, p->col[0]);
    // Number -1 asks for the default of type 4, record 1. That is palette 2, so the cache returns
    // the object already loaded.
    Palette16* byDefault = PALETTE16_LOAD(-1, 4, 1);
    EXPECT_EQ(p, byDefault);
    EXPECT_EQ(nullptr, PALETTE16_LOAD(g_lump, -1, SPRTYPEINVALID, 0));
    // Type 7 has no default either, so the number stays negative and nothing is loaded.
    EXPECT_EQ(nullptr, PALETTE16_LOAD(g_lump, -1, 7, 0));
    Reports reports;
    // The lump holds only 0 to 3. Instead of null the caller gets an all-zero palette, uncounted
    // and so outside the cache.
    Palette16* blank = PALETTE16_LOAD(8);
    EXPECT_TRUE(reports.logged("failed to load palette 8"));
    ASSERT_NE(nullptr, blank);
    EXPECT_EQ(PAL16_UNCOUNTED, blank->refcount);
    EXPECT_EQ(16, blank->numcolors);
    EXPECT_EQ(0, blank->col[3]);
    // The final false turns the blank replacement off, and the failure comes back as null.
    EXPECT_EQ(nullptr, PALETTE16_LOAD(8, SPRTYPEINVALID, 0, false));
    for (Palette16** q : {&p, &byDefault, &blank}) PALETTE16_UNLOAD(q);
}

TEST_F(PaletteCache, UpdateReloadsInPlace) {
    g_lump = write_lump("live.pal", qeltest::pal_lump(palettes(4)));
    palette16_hooks.graphics_file = lump_path;
    Palette16* held = PALETTE16_LOAD(1);
    Palette16* again = PALETTE16_LOAD(1);
    ASSERT_EQ(held, again);
    // A sprite drawn through the held palette shows the new colours after the update.
    auto changed = palettes(4);
    // Entry 5 of palette 1 was 21 before.
    changed[1][5] = 99;
    qeltest::write_file(g_lump, qeltest::pal_lump(changed));
    // The new colours are copied into the existing object, so pointers held elsewhere stay valid
    // and both holders see the change.
    PALETTE16_UPDATE_CACHE(g_lump, 1);
    EXPECT_EQ(99, held->col[5]);
    EXPECT_EQ(2, held->refcount);
    EXPECT_EQ(held, PALETTE16_FIND_CACHE("live.pal#1")->p);
    Frame* spr = frame_from_rows({{5}});
    Frame* page = FRAME_NEW(1, 1, 1, true);
    FRAME_DRAW(spr, held, 0, 0, 1, false, page);
    EXPECT_EQ(99, page->image[0]);
    // A shortened lump keeps the old colours and the object stays cached.
    qeltest::write_file(g_lump, qeltest::pal_lump(palettes(1)));
    // Palette 1 no longer exists in the file. The failed reload must leave the object alone,
    // because two holders still use it.
    PALETTE16_UPDATE_CACHE(g_lump, 1);
    EXPECT_EQ(99, held->col[5]);
    EXPECT_EQ(held, PALETTE16_FIND_CACHE("live.pal#1")->p);
    EXPECT_EQ(2, held->refcount);
    PALETTE16_UPDATE_CACHE(g_lump, 3);  // not cached: left alone
    EXPECT_EQ(nullptr, PALETTE16_FIND_CACHE("live.pal#3"));
    FRAME_UNLOAD(&spr);
    FRAME_UNLOAD(&page);
    PALETTE16_UNLOAD(&held);
    PALETTE16_UNLOAD(&again);
}

TEST(Palette16, MakersAndDescription) {
    Reports reports;
    EXPECT_EQ(nullptr, PALETTE16_NEW_FROM_INDICES(std::vector<int32_t>(257, 1)));
    EXPECT_TRUE(reports.saw("PALETTE16_NEW_FROM_INDICES: Palette indices pal() too long!"));
    // 256 entries is the longest list accepted. Each index is cut to its low byte, so 0x1FF is
    // stored as 0xFF.
    Palette16* full = PALETTE16_NEW_FROM_INDICES(std::vector<int32_t>(256, 0x1FF));
    ASSERT_NE(nullptr, full);
    EXPECT_EQ(256, full->numcolors);
    EXPECT_EQ(0xFF, full->col[255]);
    Palette16* two = PALETTE16_NEW_FROM_INDICES({0, 31});
    // An uncounted palette prints its marker value as the reference count, and the indices are in
    // hex: 31 appears as 1F.
    EXPECT_EQ("<Palette16 numcolors=2 ref=-1234 0,1F>", PALETTE16_DESCRIBE(two));
    EXPECT_EQ("'(null)'", PALETTE16_DESCRIBE(nullptr));
    Palette16* id = PALETTE16_NEW_IDENTITY(3);
    EXPECT_EQ("<Palette16 numcolors=3 ref=-1234 0,1,2>", PALETTE16_DESCRIBE(id));
    Palette16* dup = PALETTE16_DUPLICATE(full);
    EXPECT_EQ(PAL16_UNCOUNTED, dup->refcount);
    EXPECT_EQ(0, memcmp(dup->col, full->col, 256));
    for (Palette16** p : {&full, &two, &id, &dup}) PALETTE16_UNLOAD(p);
    EXPECT_EQ(nullptr, full);
}

// A master palette of greys 0..255 in entries 0..255, with entry 255 pure red.
const RGBcolor* test_master() {
    // Static, so the pointer handed to the hook stays valid after the return.
    static RGBcolor pal[256];
    for (int i = 0; i < 255; i++) pal[i].col = 0xFF000000u | (uint32_t)i * 0x010101u;
    // Red takes the place of the brightest grey, so a result of 255 has 254 as its nearest grey.
    pal[255].col = 0xFFFF0000u;
    return pal;
}

TEST(Palette16, MixingAndGreyingPickNearestMasterColours) {
    // Keeps the frame hooks as they were, so that the master palette set next doesn't outlast the
    // test.
    qeltest::ScopedHooks<FrameHooks> saved{frame_hooks};
    frame_hooks.intpal = test_master;
    struct Case {
        COLORMIXMETHOD method;
        RGBcolor col;
        double frac;
        int from, want;
    };
    RGBcolor white, black;
    white.col = 0xFFFFFFFF;
    black.col = 0xFF000000;
    const Case cases[] = {
        {MIXBLEND, white, 0.5, 100, 178},  // round(100*0.5 + 255*0.5) = 178 (177.5 to even)
        {MIXBLEND, black, 0.25, 200, 150}, {MIXMULT, black, 1.0, 200, 0},
        {MIXMULT, white, 1.0, 80, 80},     {MIXMULT, black, 0.5, 80, 40},
    };
    // Blending a quarter of black into 200 leaves 150. Multiplying by black at full strength gives
    // 0, at half strength it halves 80 to 40, and white leaves 80 as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Palette16* p = PALETTE16_NEW(2);
        p->col[0] = (uint8_t)c.from;
        p->col[1] = (uint8_t)c.from;
        PALETTE16_MIX_N_MATCH(p, c.col, c.frac, c.method);
        EXPECT_EQ(c.want, p->col[0]);
        EXPECT_EQ(c.want, p->col[1]);
        EXPECT_EQ(0, p->col[2]);  // unused entries are not touched
        PALETTE16_UNLOAD(&p);
    }
    struct Grey {
        COLOROPERATOR op;
        int want;
    };
    // Pure red (255, 0, 0): luminance round(76.5) = 76; value 255 is nearest the
    // grey 254; tint value (4 * 255 + 255 + 255) / 8 = 191.
    const Grey greys[] = {{COPLUMINANCE, 76}, {COPVALUE, 254}, {COPTINTVALUE, 191}};
    for (const Grey& g : greys) {
        Palette16* p = PALETTE16_NEW(1);
        // Entry 255 is the red one, the only colour here for which the three operators give
        // different results.
        p->col[0] = 255;
        PALETTE16_TRANSFORM_N_MATCH(p, g.op);
        EXPECT_EQ(g.want, p->col[0]) << g.op;
        PALETTE16_UNLOAD(&p);
    }
}

}  // namespace
