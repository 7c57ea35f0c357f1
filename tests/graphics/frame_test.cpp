/*
 * Takes Frames through creation, views, reference counting, transforms, copies, conversion to and
 * from Surfaces, drawing, vectors and the sprite cache. A typical test builds small pictures,
 * applies one operation and compares the pixels and masks through rows_of and mask_rows_of. A
 * Reports object is set up before a call that should complain, so that its messages and their
 * levels can be checked afterwards. Reference counts are part of what is tested: views, vectors
 * and the cache hold references of their own, and a test that changes a count by hand restores it
 * before the final unload. The drawing tests also share the global page hook and the current clip
 * rectangle.
 */
#include "graphics/frame.h"
#include "graphics/primitives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/spritecache.h"
#include "graphics/spriteset.h"
#include "graphics/spritetype.h"
#include "graphics/surface_internal.h"
#include "graphics_testing.h"

namespace {

using namespace gfxtest;

TEST(FrameNew, BadSizesAreRefused) {
    struct Case {
        int w, h, n;
        const char* text;
    };
    // Each dimension fails in turn, and the message prints them as width*height*count.
    const Case cases[] = {
        {0, 5, 1, "frame_new: bad size 0*5*1"},
        {5, -1, 1, "frame_new: bad size 5*-1*1"},
        {5, 5, 0, "frame_new: bad size 5*5*0"},
    };
    for (const Case& c : cases) {
        // A new collector for each case keeps the count of exactly one report independent of the
        // cases before it.
        Reports reports;
        EXPECT_EQ(nullptr, FRAME_NEW(c.w, c.h, c.n));
        ASSERT_EQ(1u, reports.all().size());
        EXPECT_EQ(c.text, reports.all()[0].msg);
        EXPECT_EQ(1, reports.levels(errShowBug));
    }
}

TEST(FrameNew, ArraysAreOneBlockWithIdsAndFlags) {
    Frame* f = FRAME_NEW(4, 3, 3, true, true);
    ASSERT_NE(nullptr, f);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(1, f[i].refcount);
        EXPECT_EQ(3, f[i].arraylen);
        EXPECT_EQ(i, f[i].frameid);
        // Only the first element is not marked as an arrayelem; it is the one through which the
        // whole array is freed.
        EXPECT_EQ(i >= 1, (bool)f[i].arrayelem);
        EXPECT_EQ(4, f[i].pitch);
        ASSERT_NE(nullptr, f[i].mask);
        EXPECT_EQ(Rows(3, std::vector<int>(4, 0)), rows_of(&f[i]));
    }
    // Unloading an inner element frees nothing; the array stays usable.
    Frame* second = &f[1];
    Reports reports;
    FRAME_UNLOAD(&second);
    // The inner element's count drops to 0 and the caller's pointer is cleared, but the pixels
    // belong to the whole array. That is why f[1].image can still be written below.
    EXPECT_TRUE(reports.logged("arrayelem with refcount = 0"));
    EXPECT_EQ(nullptr, second);
    EXPECT_EQ(0, f[1].refcount);
    f[1].image[0] = 1;
    // Gives back the reference taken away above, so the array is unloaded with every element at
    // its normal count.
    f[1].refcount = 1;
    FRAME_UNLOAD(&f);
}

TEST(FrameNew, MaskAndSurfaceExcludeEachOther) {
    Reports reports;
    // Asks for a mask and a Surface together. The Surface wins: the Frame is still made, with a
    // report and without a mask.
    Frame* f = FRAME_NEW(2, 2, 1, false, true, true);
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(reports.saw("frame_new: mask and backing surface mututally exclusive"));
    EXPECT_EQ(nullptr, f->mask);
    EXPECT_EQ(nullptr, f->image);
    ASSERT_NE(nullptr, f->surf);
    EXPECT_EQ(SF_32bit, f->surf->format);
    FRAME_UNLOAD(&f);
}

TEST(FrameView, ClipsToTheBase) {
    struct Case {
        int x, y, w, h, want_w, want_h, col0, row0;
    };
    // The first case asks for columns -3 to 6 and keeps 0 to 6, which is 7 wide. The third starts
    // at 15,8 on a 20x10 base, so 20 - 15 = 5 columns and 10 - 8 = 2 rows remain. A col0 of -1
    // marks an empty view, whose image pointer is not checked.
    const Case cases[] = {
        {-3, 0, 10, 5, 7, 5, 0, 0},  {20, 0, 10, 5, 0, 0, -1, -1}, {15, 8, 10, 10, 5, 2, 15, 8},
        {0, 10, 4, 4, 0, 0, -1, -1}, {2, 3, 0, 4, 0, 0, -1, -1},   {-25, 0, 10, 5, 0, 0, -1, -1},
    };
    Frame* base = FRAME_NEW(20, 10);
    gfxtest::fill_pattern(base);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Frame* v = FRAME_NEW_VIEW(base, c.x, c.y, c.w, c.h);
        // A request wholly outside the base still gives a Frame, of size 0x0, which has to be
        // unloaded like any other.
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(c.want_w, v->w);
        EXPECT_EQ(c.want_h, v->h);
        EXPECT_EQ(20, v->pitch);
        EXPECT_TRUE(v->isview);
        if (c.col0 >= 0) {
            // The view shares the base's memory: for 15,8 its first pixel is at 8 * 20 + 15 = 175.
            EXPECT_EQ(base->image + c.row0 * 20 + c.col0, v->image);
        }
        FRAME_UNLOAD(&v);
    }
    // Each view gave back its reference on unloading, so only the owner's is left.
    EXPECT_EQ(1, base->refcount);
    FRAME_UNLOAD(&base);
}

TEST(FrameView, ViewOfViewHoldsTheOutermostBase) {
    Frame* base = FRAME_NEW(10, 10, 1, true, true);
    base->image[5 * 10 + 5] = 42;
    Frame* v1 = FRAME_NEW_VIEW(base, 2, 2, 6, 6);
    // 3,3 inside a view that starts at 2,2 is 5,5 in the base, which is index 5 * 10 + 5 = 55.
    Frame* v2 = FRAME_NEW_VIEW(v1, 3, 3, 3, 3);
    EXPECT_EQ(base, v1->base);
    EXPECT_EQ(base, v2->base);
    // One reference for the owner and one for each view. v2 counts on the base directly and not on
    // v1, so v1 can go first.
    EXPECT_EQ(3, base->refcount);
    EXPECT_EQ(42, v2->image[0]);
    EXPECT_EQ(base->mask + 55, v2->mask);
    // The base outlives its owner's reference while views remain (ASan checks the reads).
    FRAME_UNLOAD(&base);
    FRAME_UNLOAD(&v1);
    EXPECT_EQ(42, v2->image[0]);
    // Drops the last of the three references, and the base goes with it.
    FRAME_UNLOAD(&v2);
}

TEST(FrameView, ViewOfASurfaceFrameIsASurfaceView) {
    Frame* base = FRAME_NEW(8, 8, 1, false, false, true);
    base->surf->pixel32(3, 4).col = 0xFF00FF00;
    Frame* v = FRAME_NEW_VIEW(base, 2, 2, 10, 10);
    ASSERT_NE(nullptr, v->surf);
    // From 2,2 only 6 of the 10 requested columns fit on the 8-wide base. Base pixel 3,4 becomes
    // 1,2 in the view.
    EXPECT_EQ(6, v->w);
    EXPECT_EQ(0xFF00FF00u, v->surf->pixel32(1, 2).col);
    // The view's Surface keeps the base's Surface alive with a reference of its own, which is
    // given back when the view is unloaded.
    EXPECT_EQ(2, base->surf->refcount);
    FRAME_UNLOAD(&v);
    EXPECT_EQ(1, base->surf->refcount);
    FRAME_UNLOAD(&base);
}

TEST(FrameUnload, CountsUncountedAndCachedFrames) {
    Frame* f = FRAME_NEW(2, 2);
    Frame* copy = FRAME_REFERENCE(f);
    EXPECT_EQ(2, f->refcount);
    FRAME_UNLOAD(&copy);
    EXPECT_EQ(1, f->refcount);

    f->refcount = FRAME_UNCOUNTED;
    // FRAME_UNLOAD clears the pointer it is given, so it gets an alias here and f stays usable for
    // the checks.
    Frame* alias = f;
    FRAME_UNLOAD(&alias);
    EXPECT_EQ(FRAME_UNCOUNTED, f->refcount);
    EXPECT_EQ(f, FRAME_REFERENCE(f));
    // With FRAME_UNCOUNTED neither unloading nor referencing changes the count, so it can't drift
    // away from that marker.
    EXPECT_EQ(FRAME_UNCOUNTED, f->refcount);
    // Back to one ordinary reference, because the cache arithmetic below starts from there.
    f->refcount = 1;

    // A cached array at users + 1 goes to the cache's idle list, not freed.
    SPRITE_ADD_CACHE(SPRTYPEPORTRAIT, 77, f);
    SpriteCacheEntry* entry = f->cacheentry;
    // The cache adds its own reference to the one the user already had: 1 + 1 = 2.
    EXPECT_EQ(2, f->refcount);
    Frame* user = f;
    FRAME_UNLOAD(&user);
    // With the user gone only the cache's reference is left, and the entry stands first in the
    // idle list.
    EXPECT_EQ(1, f->refcount);
    EXPECT_TRUE(entry->bcached);
    EXPECT_EQ(entry, SPRCACHEB.FIRST);
    // Emptying the cache drops the last reference, so f and entry must not be used after this.
    SPRITE_EMPTY_CACHE(SPRTYPEPORTRAIT, 77);
    EXPECT_EQ(nullptr, FRAME_REFERENCE(nullptr));
    FRAME_UNLOAD(nullptr);
}

TEST(FrameUnload, ClearsTheClipFrameOfThisThread) {
    Frame* f = FRAME_NEW(3, 3);
    // Makes f the current clip frame. Without the reset in FRAME_UNLOAD the clip state would keep
    // pointing at freed memory.
    GET_CLIPRECT(f);
    EXPECT_EQ(f, GET_CLIPRECT().frame);
    FRAME_UNLOAD(&f);
    EXPECT_EQ(nullptr, GET_CLIPRECT().frame);
}

TEST(FrameUnload, NegativeCountIsAReportedBug) {
    Frame* f = FRAME_NEW(1, 1);
    f->refcount = 0;  // an earlier unbalanced unload
    Reports reports;
    Frame* again = f;
    // The count goes from 0 to -1, which is reported instead of freeing the Frame. f can therefore
    // still be given a count of 1 and unloaded properly.
    FRAME_UNLOAD(&again);
    EXPECT_TRUE(reports.saw("has refcount -1"));
    EXPECT_EQ(1, reports.levels(errBug));
    f->refcount = 1;
    FRAME_UNLOAD(&f);
}

TEST(FrameTransform, Rotations) {
    Frame* src = frame_from_rows({{1, 2}, {3, 4}, {5, 6}}, true);
    // Marks the pixel with value 2, at the top right, so the mask can be followed through both
    // rotations.
    src->mask[1] = 9;
    src->offset = {4, 5};
    Frame* r90 = FRAME_ROTATED_90(src);
    Frame* r270 = FRAME_ROTATED_270(src);
    ASSERT_NE(nullptr, r90);
    EXPECT_EQ(3, r90->w);
    EXPECT_EQ(2, r90->h);
    // Turning by 90 is anticlockwise: the right column 2, 4, 6 becomes the top row, and the marked
    // pixel lands at the top left.
    EXPECT_EQ((Rows{{2, 4, 6}, {1, 3, 5}}), rows_of(r90));
    EXPECT_EQ((Rows{{9, 0, 0}, {0, 0, 0}}), mask_rows_of(r90));
    // The offset of 4,5 is not carried over to the rotated Frame.
    EXPECT_EQ(0, r90->offset.X);
    // Turning by 270 is clockwise: the left column read upwards, 5, 3, 1, becomes the top row.
    EXPECT_EQ((Rows{{5, 3, 1}, {6, 4, 2}}), rows_of(r270));
    EXPECT_EQ((Rows{{0, 0, 0}, {0, 0, 9}}), mask_rows_of(r270));
    for (Frame** p : {&src, &r90, &r270}) FRAME_UNLOAD(p);
}

TEST(FrameTransform, FlipsInPlaceAndRefusals) {
    uint8_t row[5] = {1, 2, 3, 4, 5};
    // With an odd length the middle value 3 stays where it is while the others change places
    // around it.
    FLIP_IMAGE(row, 1, 5, 5, 1);
    EXPECT_EQ((std::vector<uint8_t>{5, 4, 3, 2, 1}), std::vector<uint8_t>(row, row + 5));

    Frame* f = frame_from_rows({{1, 2, 3}, {4, 5, 6}}, true);
    f->mask[0] = 7;
    FRAME_FLIP_HORIZ(f);
    EXPECT_EQ((Rows{{3, 2, 1}, {6, 5, 4}}), rows_of(f));
    // The mask is flipped together with the pixels, so the 7 stays on the pixel with value 1.
    EXPECT_EQ((Rows{{0, 0, 7}, {0, 0, 0}}), mask_rows_of(f));
    FRAME_FLIP_VERT(f);
    EXPECT_EQ((Rows{{6, 5, 4}, {3, 2, 1}}), rows_of(f));
    EXPECT_EQ((Rows{{0, 0, 0}, {0, 0, 7}}), mask_rows_of(f));

    // A view flips only its own rectangle of the base.
    Frame* base = frame_from_rows({{1, 2, 3, 4}, {5, 6, 7, 8}});
    Frame* v = FRAME_NEW_VIEW(base, 1, 0, 2, 2);
    FRAME_FLIP_HORIZ(v);
    // The view covers columns 1 and 2, so 2,3 and 6,7 are exchanged while the outer columns keep
    // their values.
    EXPECT_EQ((Rows{{1, 3, 2, 4}, {5, 7, 6, 8}}), rows_of(base));

    Reports reports;
    // A second reference raises the count to 2. A flip in place would change the picture for the
    // other holder too, so both flips are refused and the rows stay as they were.
    Frame* extra = FRAME_REFERENCE(f);
    FRAME_FLIP_HORIZ(f);
    FRAME_FLIP_VERT(f);
    EXPECT_TRUE(reports.saw("FRAME_FLIP_HORIZ: illegal when refc>1"));
    EXPECT_TRUE(reports.saw("FRAME_FLIP_VERT: illegal when refc>1"));
    EXPECT_EQ((Rows{{6, 5, 4}, {3, 2, 1}}), rows_of(f));
    // A 32-bit Frame keeps its pixels in surf and has no image, so these 8-bit operations can only
    // refuse it.
    Frame* s32 = FRAME_NEW(2, 2, 1, false, false, true);
    FRAME_FLIP_HORIZ(s32);
    EXPECT_EQ(nullptr, FRAME_ROTATED_270(s32));
    EXPECT_TRUE(reports.saw("FRAME_FLIP_HORIZ:  NULL Frame.image"));
    EXPECT_TRUE(reports.saw("FRAME_ROTATED_270:  NULL Frame.image"));
    // extra and f are the same Frame and each gives back one of its two references. The view v
    // goes before its base.
    for (Frame** p : {&extra, &f, &v, &base, &s32}) FRAME_UNLOAD(p);
}

TEST(FrameCopy, DuplicateOfAViewIsPacked) {
    Frame* base = FRAME_NEW(6, 4, 1, false, true);
    gfxtest::fill_pattern(base);
    memset(base->mask, 1, 24);
    // Base pixel 2,1 is pixel 1,0 of the view below, which puts the 0 in the middle of the view's
    // first mask row.
    base->mask[1 * 6 + 2] = 0;
    Frame* v = FRAME_NEW_VIEW(base, 1, 1, 3, 2);
    v->offset = {2, 3};
    v->frameid = 7;
    Frame* d = FRAME_DUPLICATE(v);
    ASSERT_NE(nullptr, d);
    // The copy's rows are as wide as its picture, 3, whereas the view uses the base's pitch of 6.
    // Code that takes the pitch from the source would misread the copy.
    EXPECT_EQ(3, d->pitch);
    EXPECT_FALSE(d->isview);
    EXPECT_EQ(nullptr, d->base);
    EXPECT_EQ(7, d->frameid);
    EXPECT_EQ(3, d->offset.Y);
    EXPECT_EQ(rows_of(v), rows_of(d));
    EXPECT_EQ((Rows{{1, 0, 1}, {1, 1, 1}}), mask_rows_of(d));
    // With the clear argument the copy keeps the size but its pixels are 0.
    Frame* cleared = FRAME_DUPLICATE(v, true);
    EXPECT_EQ(Rows(2, std::vector<int>(3, 0)), rows_of(cleared));
    for (Frame** p : {&d, &cleared, &v, &base}) FRAME_UNLOAD(p);
}

TEST(FrameCopy, AddedMasksFollowThePixels) {
    struct Case {
        bool viaduplicate, clr;
        Rows want;
    };
    // A new mask repeats the pixel values, so colour 0 stays transparent and 5 counts as opaque.
    // With clr the mask is all 0. Both ways of adding one must agree.
    const Case cases[] = {
        {false, false, {{0, 5, 0}}},
        {false, true, {{0, 0, 0}}},
        {true, false, {{0, 5, 0}}},
        {true, true, {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        Frame* f = frame_from_rows({{0, 5, 0}});
        Frame* out = f;
        if (c.viaduplicate)
            out = FRAME_DUPLICATE(f, c.clr, true);
        else
            FRAME_ADD_MASK(f, c.clr);
        ASSERT_NE(nullptr, out->mask);
        EXPECT_EQ(c.want, mask_rows_of(out));
        // Only FRAME_DUPLICATE gives a second Frame. In the other cases out is f itself, and
        // unloading both would release it twice.
        if (out != f) FRAME_UNLOAD(&out);
        FRAME_UNLOAD(&f);
    }
}

// Frames whose rows are wider than their pictures: the pixels and the mask
// keep that layout, and nothing is read or written past the buffers.
TEST(FrameSurface, WidePitchSurvivesDroppingTheSurfaceAndAddingAMask) {
    Surface* base = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreate(4, 4, SF_8bit, SU_Source, &base));
    for (int i = 0; i < 16; i++) base->pPaletteData[i] = (uint8_t)i;
    Surface* corner = nullptr;
    // The 3x3 corner starts at 1,1 of a 4x4 Surface numbered 0 to 15, so its rows begin at 5, 9
    // and 13.
    ASSERT_EQ(0, gfx_surfaceCreateView(base, 1, 1, 3, 3, &corner));
    Frame* f = FRAME_WITH_SURFACE(corner);
    // Both local references can go because the Frame keeps the Surfaces it needs alive.
    gfx_surfaceDestroy(&corner);
    gfx_surfaceDestroy(&base);
    ASSERT_NE(nullptr, f);
    // The pitch stays 4 for a picture 3 wide, so one unused pixel lies between rows. Reading with
    // the width instead would give 5, 6, 7 and then 8, 9, 10.
    ASSERT_EQ(4, f->pitch);
    FRAME_DROP_SURFACE(f);
    EXPECT_EQ(nullptr, f->surf);
    EXPECT_EQ((Rows{{5, 6, 7}, {9, 10, 11}, {13, 14, 15}}), rows_of(f));

    // The mask is addressed with the same pitch as the pixels, so it needs the same wide rows.
    FRAME_ADD_MASK(f);
    ASSERT_NE(nullptr, f->mask);
    EXPECT_EQ((Rows{{5, 6, 7}, {9, 10, 11}, {13, 14, 15}}), mask_rows_of(f));
    Frame* page = FRAME_NEW(3, 3, 1, true, true);
    // Drawing with write_mask carries the new mask onto the page, which checks that the drawing
    // code steps through it by the pitch as well.
    FRAME_DRAW(f, nullptr, 0, 0, 1, true, page, true);
    EXPECT_EQ((Rows{{5, 6, 7}, {9, 10, 11}, {13, 14, 15}}), mask_rows_of(page));
    FRAME_UNLOAD(&page);
    FRAME_UNLOAD(&f);
}

TEST(FrameCopy, ViewsGetNoMaskOfTheirOwn) {
    Frame* base = frame_from_rows({{1, 2, 3}, {4, 5, 6}});
    Frame* view = FRAME_NEW_VIEW(base, 1, 0, 2, 2);
    Reports reports;
    // A view's mask points into its base's mask. This base has none, so there is nothing for the
    // view to share and the call is refused.
    FRAME_ADD_MASK(view);
    EXPECT_EQ(nullptr, view->mask);
    EXPECT_TRUE(reports.saw("FRAME_ADD_MASK: can't add a mask to a view"));
    EXPECT_EQ(1, reports.levels(errShowBug));
    FRAME_UNLOAD(&view);
    FRAME_UNLOAD(&base);
}

TEST(FrameSurface, ConvertAndDropSurface) {
    RGBcolor master[256] = {};
    master[3].col = 0xFF102030;
    master[0].col = 0xFF000001;
    Frame* f = frame_from_rows({{3, 0}, {0, 3}}, true);
    FRAME_CONVERT_TO_32BIT(f, master, nullptr);
    ASSERT_NE(nullptr, f->surf);
    // The Surface replaces the 8-bit pixels and the mask, so code that uses image must check it
    // for null after a conversion.
    EXPECT_EQ(nullptr, f->image);
    EXPECT_EQ(nullptr, f->mask);
    EXPECT_EQ(0xFF102030u, f->surf->pixel32(0, 0).col);
    EXPECT_EQ(0xFF000001u, f->surf->pixel32(1, 0).col);  // colour 0 is converted too
    // Dropping a 32-bit Surface doesn't convert its colours back. The Frame gets an 8-bit image of
    // the same size filled with 0.
    FRAME_DROP_SURFACE(f);
    EXPECT_EQ(nullptr, f->surf);
    EXPECT_EQ((Rows{{0, 0}, {0, 0}}), rows_of(f));

    Frame* cached = FRAME_NEW(1, 1);
    cached->cached = 1;
    Reports reports;
    FRAME_CONVERT_TO_32BIT(cached, master, nullptr);
    EXPECT_TRUE(reports.saw("FRAME_CONVERT_TO_32BIT: refusing to clobber cached Frame"));
    EXPECT_EQ(nullptr, cached->surf);
    // The flag was set by hand with no cache entry behind it, so it is cleared before the ordinary
    // unload.
    cached->cached = 0;
    FRAME_UNLOAD(&cached);
    FRAME_UNLOAD(&f);
}

TEST(FrameSurface, ToSurfaceAndScaled) {
    RGBcolor master[256] = {};
    master[1].col = 0xFFFFFFFF;
    Palette16* pal = PALETTE16_NEW(2);
    // The palette exchanges colours 0 and 1, so the first pixel, 0, becomes the master palette's
    // white.
    pal->col[0] = 1;
    pal->col[1] = 0;
    Frame* f = frame_from_rows({{0, 1}});
    Surface* s = FRAME_TO_SURFACE32(f, master, pal);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(0xFFFFFFFFu, s->pixel32(0, 0).col);
    // master[0] is 0 throughout, so the alpha of 0xFF comes from the conversion and not from the
    // palette.
    EXPECT_EQ(0xFF000000u, s->pixel32(1, 0).col);
    Frame* scaled = FRAME_SCALED32(f, 1, 1, master, nullptr);
    ASSERT_NE(nullptr, scaled);
    EXPECT_EQ(1, scaled->surf->refcount);
    // One black and one white pixel are averaged into one: (0 + 255) / 2 rounds down to 127, or
    // 0x7F. No palette is passed, so the colours are not exchanged here.
    EXPECT_EQ(0xFF7F7F7Fu, scaled->surf->pixel32(0, 0).col);
    Surface* same = FRAME_TO_SURFACE32(scaled, master, nullptr);
    EXPECT_EQ(scaled->surf, same);
    // A Frame that is already 32-bit hands out its own Surface with one more reference, so the
    // caller must release the result in either case.
    EXPECT_EQ(2, same->refcount);
    gfx_surfaceDestroy(&same);
    gfx_surfaceDestroy(&s);
    PALETTE16_UNLOAD(&pal);
    FRAME_UNLOAD(&scaled);
    FRAME_UNLOAD(&f);
}

TEST(FrameTransform, ResizedKeepsTheBackground) {
    Frame* f = frame_from_rows({{1, 2}, {3, 4}}, true);
    f->mask[2] = 1;
    Frame* r = FRAME_RESIZED(f, 3, 3, 2, -1, 9);
    ASSERT_NE(nullptr, r);
    // The picture moves by 2,-1: the 3 at 0,1 lands at 2,0, the 4 falls off the right edge and the
    // first row falls off the top. The 9 fills the rest.
    EXPECT_EQ((Rows{{9, 9, 3}, {9, 9, 9}, {9, 9, 9}}), rows_of(r));
    ASSERT_NE(nullptr, r->mask);
    // The mask moves with the pixels, but the added area gets 0 even though its pixels are 9.
    EXPECT_EQ((Rows{{0, 0, 1}, {0, 0, 0}, {0, 0, 0}}), mask_rows_of(r));
    FRAME_UNLOAD(&r);
    FRAME_UNLOAD(&f);
}

TEST(FrameCheck, ValidityAndDescription) {
    Frame* f = FRAME_NEW(3, 2);
    EXPECT_TRUE(FRAME_IS_VALID(f));
    EXPECT_FALSE(FRAME_IS_VALID(nullptr));
    struct Case {
        const char* what;
        void (*spoil)(Frame*);
    };
    // Each case spoils one field: a count of 0 or above the accepted range, a pitch below the
    // width of 3, a negative width, or a mask pointer with a known bad value.
    const Case cases[] = {
        {"zero refcount", [](Frame* p) { p->refcount = 0; }},
        {"huge refcount", [](Frame* p) { p->refcount = 100001; }},
        {"small pitch", [](Frame* p) { p->pitch = 2; }},
        {"negative width", [](Frame* p) { p->w = -1; }},
        {"poisoned mask", [](Frame* p) { p->mask = reinterpret_cast<uint8_t*>(0xFEEEFEEEu); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Saves the whole struct so that each case starts from a valid Frame and the final unload
        // sees the real pointers and count.
        Frame saved = *f;
        c.spoil(f);
        Reports reports;
        EXPECT_FALSE(FRAME_IS_VALID(f));
        EXPECT_TRUE(reports.saw("Invalid sprite '(0x"));
        *f = saved;
    }
    f->offset = {-1, 2};
    std::string d = FRAME_DESCRIBE(f);
    // The size is printed as arraylen x width x height, and the text ends with a space after the
    // closing quote.
    const std::string want = "'(0x" + HEXPTR(f) + ") 1x3x2 offset=-1,2 img=0x" + HEXPTR(f->image) +
                             " msk=0x0 pitch=3 cached=0 aelem=0 view=0 base=0x0 refc=1' ";
    EXPECT_EQ(want, d);
    EXPECT_EQ("'(null)'", FRAME_DESCRIBE(nullptr));
    EXPECT_EQ("BAADF00D", HEXPTR(reinterpret_cast<void*>(0xBAADF00Du)));
    FRAME_UNLOAD(&f);
}

TEST(FrameClear, FillsAndClearsMask) {
    Frame* base = FRAME_NEW(4, 3, 1, false, true);
    memset(base->image, 1, 12);
    memset(base->mask, 1, 12);
    Frame* v = FRAME_NEW_VIEW(base, 1, 1, 2, 2);
    // Fills only the view's 2x2 rectangle with 6 and sets its mask to 0, whatever the colour. The
    // 1s around it show that nothing outside is touched.
    FRAME_CLEAR(v, 6);
    EXPECT_EQ((Rows{{1, 1, 1, 1}, {1, 6, 6, 1}, {1, 6, 6, 1}}), rows_of(base));
    EXPECT_EQ((Rows{{1, 1, 1, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}}), mask_rows_of(base));
    FRAME_UNLOAD(&v);
    FRAME_UNLOAD(&base);
}

// ---- FRAME_DRAW ----------------------------------------------------------------

// The expected page after drawing src (w*h, pattern) at x, y with scale on a
// cleared dw*dh page, by the plain definition.
Rows expected_draw(const Frame* src, int x, int y, int scale, int dw, int dh, bool trans) {
    Rows out(dh, std::vector<int>(dw, 0));
    for (int ty = 0; ty < dh; ty++)
        for (int tx = 0; tx < dw; tx++) {
            int sx = tx - x, sy = ty - y;
            // The range is tested before dividing, because integer division rounds towards zero:
            // at scale 2 an sx of -1 would become column 0 and draw a pixel outside the sprite.
            if (sx < 0 || sy < 0 || sx >= src->w * scale || sy >= src->h * scale) continue;
            sx /= scale;
            sy /= scale;
            int v = src->image[sy * src->pitch + sx];
            // Without a mask the pixel value serves as its own opacity, so only colour 0 is
            // transparent.
            int m = src->mask ? src->mask[sy * src->pitch + sx] : v;
            if (!trans || m) out[ty][tx] = v;
        }
    return out;
}

TEST(FrameDraw, ClipsAtEveryEdgeAtScale1And2) {
    struct Case {
        int x, y;
    };
    // The positions cover each edge, both corners and full misses on a 12x9 page. -10,0 misses at
    // scale 1, but at scale 2 source columns 5 to 9 are visible.
    const Case cases[] = {{-5, 0},  {-3, -2}, {0, 0},   {3, 2}, {9, 6},
                          {-9, -9}, {12, 12}, {-10, 0}, {4, -8}};
    Frame* src = FRAME_NEW(10, 10);
    gfxtest::fill_pattern(src);
    // Two pixels of colour 0, at the corner and at 5,5, make the transparent and opaque results
    // differ.
    src->image[0] = 0;
    src->image[55] = 0;
    for (int scale : {1, 2, 3}) {
        for (bool trans : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message()
                             << c.x << "," << c.y << " scale " << scale << " trans " << trans);
                Frame* page = FRAME_NEW(12, 9, 1, true);
                FRAME_DRAW(src, nullptr, c.x, c.y, scale, trans, page);
                EXPECT_EQ(expected_draw(src, c.x, c.y, scale, 12, 9, trans), rows_of(page));
                FRAME_UNLOAD(&page);
            }
        }
    }
    FRAME_UNLOAD(&src);
}

TEST(FrameDraw, SpriteAtMinus3Minus2ShowsItsLowerRight) {
    Frame* src = FRAME_NEW(10, 10);
    gfxtest::fill_pattern(src);
    Frame* page = FRAME_NEW(20, 20, 1, true);
    FRAME_DRAW(src, nullptr, -3, -2, 1, false, page);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) {
            // Page pixel 0,0 shows source pixel 3,2, index 2 * 10 + 3 = 23. Of the 10x10 sprite,
            // 10 - 3 = 7 columns and 10 - 2 = 8 rows stay visible.
            int want = (x < 7 && y < 8) ? src->image[(y + 2) * 10 + x + 3] : 0;
            ASSERT_EQ(want, page->image[y * 20 + x]) << x << "," << y;
        }
    // At x = -5 the first five source columns are skipped.
    FRAME_CLEAR(page);
    FRAME_DRAW(src, nullptr, -5, 0, 1, false, page);
    EXPECT_EQ(src->image[5], page->image[0]);
    EXPECT_EQ(src->image[9], page->image[4]);
    EXPECT_EQ(0, page->image[5]);
    FRAME_UNLOAD(&page);
    FRAME_UNLOAD(&src);
}

TEST(FrameDraw, TransparencyUsesTheMaskWhenThereIsOne) {
    struct Case {
        bool withmask;
        bool trans;
        Rows want;
    };
    // Source pixels 0 3 4 with mask 1 0 1.
    const Case cases[] = {
        {false, true, {{9, 3, 4}}},
        {true, true, {{0, 9, 4}}},
        {false, false, {{0, 3, 4}}},
        {true, false, {{0, 3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.withmask << " trans " << c.trans);
        Frame* src = frame_from_rows({{0, 3, 4}}, c.withmask);
        if (c.withmask) {
            src->mask[0] = 1;
            src->mask[2] = 1;
        }
        Frame* page = frame_from_rows({{9, 9, 9}});
        FRAME_DRAW(src, nullptr, 0, 0, 1, c.trans, page);
        EXPECT_EQ(c.want, rows_of(page));
        FRAME_UNLOAD(&page);
        FRAME_UNLOAD(&src);
    }
}

TEST(FrameDraw, Palette16RemapsAndWriteMaskCopiesOpacity) {
    Palette16* pal = PALETTE16_NEW_IDENTITY(16);
    pal->col[3] = 200;
    pal->col[4] = 201;
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        Frame* src = frame_from_rows({{0, 3, 4}});
        Frame* page = FRAME_NEW(6, 2, 1, true, true);
        // Fills the page with 7 and 9 so that written zeros can be told from places left alone.
        memset(page->mask, 7, 12);
        memset(page->image, 9, 12);
        FRAME_DRAW(src, pal, 0, 0, scale, true, page, true);
        if (scale == 1) {
            EXPECT_EQ((Rows{{9, 200, 201, 9, 9, 9}, {9, 9, 9, 9, 9, 9}}), rows_of(page));
            // The mask receives the source pixel before remapping, 3 and not 200. It is also
            // written where the pixel is transparent, so the first mask value becomes 0 while the
            // page keeps its 9 there.
            EXPECT_EQ((Rows{{0, 3, 4, 7, 7, 7}, {7, 7, 7, 7, 7, 7}}), mask_rows_of(page));
        } else {
            // At scale 2 each source pixel covers 2x2, so the sprite fills the 6x2 page exactly.
            EXPECT_EQ((Rows{{9, 9, 200, 200, 201, 201}, {9, 9, 200, 200, 201, 201}}),
                      rows_of(page));
            EXPECT_EQ((Rows{{0, 0, 3, 3, 4, 4}, {0, 0, 3, 3, 4, 4}}), mask_rows_of(page));
        }
        FRAME_UNLOAD(&page);
        FRAME_UNLOAD(&src);
    }
    PALETTE16_UNLOAD(&pal);
}

TEST(FrameDraw, OffsetRelativePositionAndClipRectangle) {
    Frame* src = frame_from_rows({{5, 6}});
    src->offset = {1, 0};
    Frame* page = FRAME_NEW(8, 1, 1, true);
    FRAME_DRAW(src, nullptr, 0, 0, 2, false, page);  // the offset is scaled too
    // The offset of 1 becomes 1 * 2 = 2 page pixels, and the sprite starts at column 2.
    EXPECT_EQ((Rows{{0, 0, 5, 5, 6, 6, 0, 0}}), rows_of(page));
    FRAME_CLEAR(page);
    src->offset = {0, 0};
    // Right-aligned against the page: align 2, anchor 2.
    FRAME_DRAW(src, nullptr, 10100000 * 8, 0, 1, false, page);
    EXPECT_EQ((Rows{{0, 0, 0, 0, 0, 0, 5, 6}}), rows_of(page));
    // A clip rectangle set on the page holds while drawing onto it.
    FRAME_CLEAR(page);
    // The clip state is taken by reference, so changes to its fields affect the draws that follow
    // without another call.
    CLIPSTATE& clip = GET_CLIPRECT(page);
    clip.l = 3;
    // Both bounds are inclusive, which leaves columns 3 and 4. The draw at 2 would cover 2 and 3
    // and shows only its 6; the draw at 4 would cover 4 and 5 and shows only its 5.
    clip.r = 4;
    FRAME_DRAW(src, nullptr, 2, 0, 1, false, page);
    FRAME_DRAW(src, nullptr, 4, 0, 1, false, page);
    EXPECT_EQ((Rows{{0, 0, 0, 6, 5, 0, 0, 0}}), rows_of(page));
    // A rectangle written beyond the page is still held to the page (ASan watches).
    clip.l = -5;
    clip.r = 100;
    clip.b = 50;
    FRAME_DRAW(src, nullptr, 7, 0, 1, false, page);
    // At scale 3 the sprite would cover columns 7 to 12 and rows 0 to 2, but only column 7 of the
    // single row exists, and it gets the 5 again.
    FRAME_DRAW(src, nullptr, 7, 0, 3, false, page);
    FRAME_DRAW(src, nullptr, -1, 0, 1, false, page);
    EXPECT_EQ((Rows{{6, 0, 0, 6, 5, 0, 0, 5}}), rows_of(page));
    FRAME_UNLOAD(&page);
    FRAME_UNLOAD(&src);
}

Frame* g_page = nullptr;
// Stands in for the page table: only page 2 exists, and any other number gives null.
Frame* lookup_page(int n) {
    return n == 2 ? g_page : nullptr;
}

TEST(FrameDraw, RefusedCombinationsDrawNothing) {
    Frame* f8 = frame_from_rows({{1, 2}});
    Frame* f32 = FRAME_NEW(2, 1, 1, true, false, true);
    g_page = FRAME_NEW(4, 4, 1, true);
    // The hook is global, so the test sets it back to null at the end, before g_page is unloaded.
    frame_hooks.vpage = lookup_page;
    struct Case {
        Frame* src;
        Frame* dest;
        int scale;
        bool wm;
        const char* text;
    };
    // An 8-bit page can't take 32-bit pixels, and a 32-bit target supports neither scaling nor
    // write_mask. The texts are matched because two different checks report them.
    const Case cases[] = {
        {f32, g_page, 1, false,
         "FRAME_DRAW_INTERNAL: trying to draw a 32-bit Frame to a regular Frame"},
        {f8, f32, 2, false,
         "FRAME_DRAW_INTERNAL: write_mask and scale not supported with 32-bit Frames"},
        {f8, f32, 1, true,
         "FRAME_DRAW_INTERNAL: write_mask and scale not supported with 32-bit Frames"},
        {nullptr, g_page, 1, false, "FRAME_DRAW: trying to draw from/to null frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Reports reports;
        FRAME_DRAW(c.src, nullptr, 0, 0, c.scale, false, c.dest, c.wm);
        EXPECT_TRUE(reports.saw(c.text));
        EXPECT_EQ(1, reports.levels(errShowBug));
    }
    // The refused draws must leave both targets in their cleared state.
    EXPECT_EQ(Rows(4, std::vector<int>(4, 0)), rows_of(g_page));
    EXPECT_EQ(0u, f32->surf->pixel32(0, 0).col);
    {
        // Through the page overload: a 32-bit Frame onto an 8-bit page.
        Reports reports;
        FRAME_DRAW(f32, nullptr, 0, 0, 1, false, 2);
        EXPECT_TRUE(reports.saw("trying to draw a 32-bit Frame to a regular Frame"));
        FRAME_DRAW(f8, nullptr, 1, 1, 1, false, 2);
        // The page number is resolved through the hook. Drawing at 1,1 puts the first pixel at 1 *
        // 4 + 1 = 5 on the 4-wide page.
        EXPECT_EQ(1, g_page->image[5]);
        FRAME_DRAW(f8, nullptr, 0, 0, 1, false, 7);
        EXPECT_TRUE(reports.saw("FRAME_DRAW: trying to draw from/to null frame"));
    }
    frame_hooks.vpage = nullptr;
    for (Frame** p : {&f8, &f32, &g_page}) FRAME_UNLOAD(p);
}

// Frames made without pixels (to be filled by their maker) are refused on
// every path instead of being read or written through a null pointer.
TEST(FrameDraw, FramesWithoutPixelsAreRefused) {
    // The last argument leaves out the pixel buffer, so image and surf are both null although the
    // size is valid.
    Frame* empty = FRAME_NEW(2, 2, 1, false, false, false, true);
    Frame* f8 = frame_from_rows({{1, 2}, {3, 4}});
    Frame* f32 = FRAME_NEW(2, 2, 1, true, false, true);
    Frame* page = FRAME_NEW(4, 4, 1, true);
    struct Case {
        Frame* src;
        Frame* dest;
        int scale;
        bool trans;
    };
    // The empty Frame appears as source and as target, at several scales and for both pixel
    // depths, since these take different ways through the drawing code.
    const Case cases[] = {
        {empty, page, 1, false}, {empty, page, 1, true}, {empty, page, 3, false},
        {empty, f32, 1, false},  {f8, empty, 1, false},  {f8, empty, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Reports reports;
        FRAME_DRAW(c.src, nullptr, 0, 0, c.scale, c.trans, c.dest);
        EXPECT_TRUE(reports.saw("FRAME_DRAW:  NULL Frame.image"));
        EXPECT_EQ(1, reports.levels(errError));
    }
    EXPECT_EQ(Rows(4, std::vector<int>(4, 0)), rows_of(page));
    EXPECT_EQ(nullptr, empty->image);
    for (Frame** p : {&empty, &f8, &f32, &page}) FRAME_UNLOAD(p);
}

TEST(FrameDraw, EightBitOntoThirtyTwoBitThroughTheMasterPalette) {
    RGBcolor master[256] = {};
    master[1].col = 0xFF111111;
    master[2].col = 0xFF222222;
    master[7].col = 0xFF777777;
    Palette16* pal = PALETTE16_NEW_IDENTITY(4);
    pal->col[2] = 7;
    Frame* src = frame_from_rows({{0, 1, 2}});
    Frame* dest = FRAME_NEW(4, 2, 1, false, false, true);
    gfx_surfaceFill(0xFFABCDEF, nullptr, dest->surf);
    // The palette is applied before the master colours, so pixel 2 becomes 7 and then 0xFF777777.
    // At x = -1 source column 0 is cut off and the other two land in columns 0 and 1.
    FRAME_DRAW(src, master, pal, -1, 1, 1, true, dest);
    EXPECT_EQ(0xFFABCDEFu, dest->surf->pixel32(0, 0).col);
    EXPECT_EQ(0xFF111111u, dest->surf->pixel32(0, 1).col);
    EXPECT_EQ(0xFF777777u, dest->surf->pixel32(1, 1).col);
    EXPECT_EQ(0xFFABCDEFu, dest->surf->pixel32(2, 1).col);
    // 32-bit onto 32-bit, clipped at the right and bottom.
    Frame* src32 = FRAME_NEW(3, 3, 1, false, false, true);
    gfx_surfaceFill(0xFF010203, nullptr, src32->surf);
    // A 3x3 source at 2,1 on the 4x2 target leaves columns 2 and 3 of the last row.
    FRAME_DRAW(src32, master, nullptr, 2, 1, 1, false, dest);
    EXPECT_EQ(0xFF010203u, dest->surf->pixel32(3, 1).col);
    EXPECT_EQ(0xFF010203u, dest->surf->pixel32(2, 1).col);
    EXPECT_EQ(0xFF777777u, dest->surf->pixel32(1, 1).col);
    const int surfaces = surface_registry_count();
    for (Frame** p : {&src, &dest, &src32}) FRAME_UNLOAD(p);
    // Only dest and src32 have Surfaces; src is 8-bit. Unloading all three therefore lowers the
    // count by exactly 2.
    EXPECT_EQ(surfaces - 2, surface_registry_count());
    PALETTE16_UNLOAD(&pal);
}

TEST(FrameVector, HoldsOneReferencePerElement) {
    Frame* arr = FRAME_NEW(2, 2, 3, true, true);
    for (int i = 0; i < 3; i++) {
        fill_pattern(&arr[i], i);
        arr[i].frameid = 10 + i;
        arr[i].mask[0] = 1;
    }
    array_t vec = FRAME_ARRAY_TO_VECTOR(arr);
    ASSERT_EQ(3, array_length(vec));
    EXPECT_STREQ("Frame ptr", array_type(vec)->name);
    // array_index gives the address of the slot, and the slot holds a Frame pointer, hence the
    // double indirection.
    Frame* e1 = *static_cast<Frame**>(array_index(vec, 1));
    // The vector holds standalone duplicates. An array element can't be released on its own, so
    // pointers into arr would not do as counted references.
    EXPECT_NE(&arr[1], e1);
    EXPECT_EQ(1, e1->refcount);
    EXPECT_EQ(rows_of(&arr[1]), rows_of(e1));
    array_t copy = nullptr;
    array_assign(&copy, &vec);
    // Assigning the vector shares its Frames and adds one reference to each instead of copying
    // pixels. Freeing the copy gives them back.
    EXPECT_EQ(2, e1->refcount);
    array_free(&copy);
    EXPECT_EQ(1, e1->refcount);

    Frame* back = FRAME_VECTOR_TO_ARRAY(vec);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(3, back->arraylen);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        // The ids come from the vector's Frames, 10 to 12, and not from the positions in the new
        // array.
        EXPECT_EQ(10 + i, back[i].frameid);
        EXPECT_EQ(rows_of(&arr[i]), rows_of(&back[i]));
        ASSERT_NE(nullptr, back[i].mask);
        EXPECT_EQ(mask_rows_of(&arr[i]), mask_rows_of(&back[i]));
    }
    EXPECT_EQ(nullptr, FRAME_VECTOR_TO_ARRAY(nullptr));
    Frame* a = *static_cast<Frame**>(array_index(vec, 0));
    Frame* b = *static_cast<Frame**>(array_index(vec, 2));
    EXPECT_EQ(0, FRAME_PTR_COMPARE_FUNC(&a, &a));
    EXPECT_NE(0, FRAME_PTR_COMPARE_FUNC(&a, &b));
    array_free(&vec);  // unloads the duplicates (LSan watches)
    FRAME_UNLOAD(&back);
    FRAME_UNLOAD(&arr);
}

TEST(FrameVector, SmallerElementsLeaveZeros) {
    array_t vec = nullptr;
    array_new(&vec, 0, 2, &type_tbl_Frame_ptr);
    Frame* big = frame_from_rows({{1, 2}, {3, 4}});
    Frame* small = frame_from_rows({{5}});
    array_append(&vec, &big);
    array_append(&vec, &small);
    // The vector took a reference of its own to each appended Frame, so the local ones can be
    // released straight away.
    FRAME_UNLOAD(&big);
    FRAME_UNLOAD(&small);
    Frame* arr = FRAME_VECTOR_TO_ARRAY(vec);
    // All elements of an array have one size, here 2x2. The 1x1 picture fills the top left corner
    // and the rest is 0.
    EXPECT_EQ((Rows{{5, 0}, {0, 0}}), rows_of(&arr[1]));
    FRAME_UNLOAD(&arr);
    array_free(&vec);
}

// The sprite sets and the sprite cache, as FRAME_UNLOAD, FRAME_IS_VALID,
// FRAME_FREEMEM and FRAME_DESCRIBE reach them.
TEST(FrameSprites, SpriteSetsAndTheCacheAreReached) {
    Frame* f = FRAME_NEW(2, 2, 2);
    SpriteSet* set = SPRITESET_FOR_FRAME(f);
    ASSERT_NE(nullptr, set);
    SpriteSet* defaults = EMPTY_SPRITESET();
    // An extra reference to the default set's Frames, so that its count can be read after the set
    // itself has been destroyed.
    Frame* holder = FRAME_REFERENCE(defaults->FRAMES);
    set->GLOBAL_ANIMATIONS = defaults;  // takes the creation reference
    const std::string text = FRAME_DESCRIBE(f), tail = set->DESCRIBE();
    // A Frame with a sprite set ends its description with that of the set.
    EXPECT_EQ(tail, text.substr(text.size() - tail.size()));
    // An unload that frees nothing leaves the set and its default animations alone.
    Frame* extra = FRAME_REFERENCE(f);
    FRAME_UNLOAD(&extra);
    EXPECT_EQ(set, f->sprset);
    EXPECT_EQ(defaults, set->GLOBAL_ANIMATIONS);
    // One reference belongs to holder and one to the default animations, which are still attached.
    EXPECT_EQ(2, holder->refcount);
    // An invalid cached Frame leaves the cache (and is freed with it).
    Frame* idle = FRAME_NEW(2, 2);
    SPRITE_ADD_CACHE(SPRTYPEPORTRAIT, 78, idle);
    Frame* user = idle;
    FRAME_UNLOAD(&user);
    // A pitch of 1 for a width of 2 makes the idle Frame invalid. The check below also takes it
    // out of the cache, so idle must not be used afterwards.
    idle->pitch = 1;
    {
        Reports reports;
        EXPECT_FALSE(FRAME_IS_VALID(idle));
    }
    // The key combines both numbers as type * 1000000 + id, so the lookup uses the same entry that
    // SPRITE_ADD_CACHE made.
    EXPECT_EQ(nullptr, SPRCACHE.GET(SPRTYPEPORTRAIT * 1000000 + 78, nullptr, nullptr));
    EXPECT_EQ(0, SPRCACHEB_USED);
    // Freeing the array destroys its set, which lets go of the default animations.
    FRAME_UNLOAD(&f);
    // The count fell from 2 to 1: destroying the set released the defaults, and only holder's
    // reference is left.
    EXPECT_EQ(1, holder->refcount);
    FRAME_UNLOAD(&holder);
}

}  // namespace
