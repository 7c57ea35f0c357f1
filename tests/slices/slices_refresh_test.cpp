// Placement, cover sizes, drawing with clipping, the screen slice, motion, hit
// tests and cloning. Expected positions are worked out from the placement
// rules by hand in the comments; the golden page comes from a script of its own.
#include <cstdint>
#include <string>
#include <vector>

#include "slices/slices.h"
#include "slices_testing.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/images.h"

namespace {

using slicetest::coloured;
using slicetest::SliceTest;

// Shortens the fixture's child(). The parent may be null: build_scene makes its top slice that way
// and the test deletes the tree itself.
Slice* make(Slice* parent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t type = slContainer) {
    return SliceTest::child(parent, x, y, w, h, type);
}

using Placement = SliceTest;

// The slices share one parent whose padding changes on the way, so each expected value depends on
// the padding set most recently above it. Refreshing a child places it from the parent's current
// fields, without a separate refresh of the parent.
TEST_F(Placement, AlignmentAnchorClampAndFill) {
    Slice* p = root();
    p->X = 7;
    p->Y = 3;
    p->Width = 101;
    p->Height = 61;
    // Middle of 101 is 50, middle of 21 is 10: the child's left edge is 40 in.
    Slice* mid = make(p, 0, 0, 21, 15);
    // Vertically the halves are 30 for the parent and 7 for the child, so the child's top is 23
    // below the parent's 3, at 26. Each half is rounded on its own before the subtraction.
    CenterSlice(mid);
    RefreshSliceScreenPos(mid);
    EXPECT_EQ(mid->ScreenX, 7 + 40);
    EXPECT_EQ(mid->ScreenY, 3 + 30 - 7);

    // The support is the parent's area inside its padding: it starts at 7 + 5 = 12 and is 101 - 5
    // - 6 = 90 wide, so it ends at 102.
    p->PaddingLeft = 5;
    p->PaddingRight = 6;
    // Support: x 12, width 90.
    Slice* left = make(p, -30, 0, 20, 5);
    // Unclamped, the slice would start at 12 - 30 = -18. The clamp moves the screen position and
    // leaves X at -30.
    left->ClampHoriz = ALIGNLEFT;
    RefreshSliceScreenPos(left);
    EXPECT_EQ(left->ScreenX, 12) << "kept on the support's left edge";
    left->X = 10;
    RefreshSliceScreenPos(left);
    EXPECT_EQ(left->ScreenX, 22) << "inside, the clamp does nothing";

    Slice* wide = make(p, 0, 0, 120, 5);
    // A slice wider than the support cannot have both edges inside. Clamping to the right puts its
    // right edge on 102, so the left lands at -18.
    wide->ClampHoriz = ALIGNRIGHT;
    RefreshSliceScreenPos(wide);
    EXPECT_EQ(wide->ScreenX, 12 + 90 - 120)
        << "right edge on the support's: the left edge is outside";

    Slice* band = make(p, 33, -4, 1, 9);
    // Filling sideways takes x and width from the support, so X = 33 and the width of 1 have no
    // effect on the result. The vertical axis is placed as usual: bottom alignment with a top
    // anchor puts the slice's top edge 61 below 3, moved by its Y of -4.
    band->Fill = YES;
    band->FillMode = SLICEFILLHORIZ;
    band->AlignVert = ALIGNBOTTOM;
    RefreshSliceScreenPos(band);
    EXPECT_EQ(band->ScreenX, 12);
    EXPECT_EQ(band->Width, 90);
    EXPECT_EQ(band->Height, 9) << "keeps its height";
    EXPECT_EQ(band->ScreenY, 3 - 4 + 61) << "and its vertical alignment";
    EXPECT_EQ(band->X, 33) << "refreshing never changes X";

    Slice* full = make(p, 33, 44, 1, 1);
    // With no fill mode set, both axes are filled. Neither the offset (33, 44) nor the size 1 x 1
    // counts.
    full->Fill = YES;
    RefreshSliceScreenPos(full);
    EXPECT_EQ(full->ScreenPos(), XYPAIR(12, 3));
    EXPECT_EQ(full->Size(), XYPAIR(90, 61));

    // The paddings sum to 120 against a width of 101, giving 101 - 120 = -19. Code that reads a
    // filled slice's width must expect negative values.
    p->PaddingLeft = 60;
    p->PaddingRight = 60;  // a support narrower than the padding
    RefreshSliceScreenPos(full);
    EXPECT_EQ(full->Width, -19) << "negative sizes are not corrected";
    expect_quiet();
}

// A bare Slice is enough here, since these functions read nothing but its own fields and the size
// passed in.
TEST_F(Placement, OffsetsHalveTowardZero) {
    Slice sl;
    sl.Width = -5;
    sl.Height = 7;
    // Indexed by alignment value: start, middle, end and 3, which adds no offset. Half of -5 is
    // -2, as C++ division cuts toward zero; an arithmetic shift would give -3.
    const int32_t widths[] = {0, -2, -5, 0};
    for (int32_t a = 0; a < 4; a++) {
        SCOPED_TRACE(a);
        sl.AnchorHoriz = static_cast<ALIGNTYPE>(a);
        sl.AlignHoriz = static_cast<ALIGNTYPE>(a);
        EXPECT_EQ(SliceXAnchor(&sl), widths[a]);
        EXPECT_EQ(SliceXAlign(&sl, -5), widths[a]);
        EXPECT_EQ(SliceEdgeX(&sl, a), widths[a]);
    }
    EXPECT_EQ(SliceEdgeY(&sl, 1), 3);
    // An edge number outside the known ones gives 0, the same as the near edge.
    EXPECT_EQ(SliceEdgeY(&sl, -1), 0);
    sl.AlignVert = ALIGNBOTTOM;
    EXPECT_EQ(SliceYAlign(&sl, 11), 11);
    sl.AnchorVert = ALIGNMIDDLE;
    EXPECT_EQ(SliceYAnchor(&sl), 3);

    // The arguments run align horizontal, align vertical, anchor horizontal, anchor vertical. The
    // loop above left both horizontal fields at 3, which is what shows that -1 did not touch them.
    RealignSlice(&sl, -1, 0, -1, 2);
    EXPECT_EQ(sl.AlignHoriz, 3) << "-1 keeps a field";
    EXPECT_EQ(sl.AlignVert, ALIGNTOP);
    EXPECT_EQ(sl.AnchorHoriz, 3);
    EXPECT_EQ(sl.AnchorVert, ALIGNBOTTOM);
}

// A slice is placed against its attach parent: the slice in Attached if set, the screen if Attach
// says so, otherwise the tree parent. A root has none of these and falls back to the screen slice.
TEST_F(Placement, AttachParents) {
    Slice* top = root();
    // Refreshing a tree does not refresh attach parents first: this one comes
    // before the slice attached to it.
    Slice* other = make(top, 200, 100, 20, 20);
    Slice* moved = make(top, 50, 40, 100, 100);
    Slice* onscreen = make(moved, -2, -3, 10, 10);
    onscreen->Attach = SLSCREEN;
    onscreen->AlignHoriz = ALIGNRIGHT;
    onscreen->AnchorHoriz = ALIGNRIGHT;
    Slice* beside = make(moved, 1, 2, 3, 3);
    // Attached outranks the tree parent for placement, while beside stays a child of moved for
    // everything else, such as the order in which the tree is walked.
    beside->Attached = other;
    EXPECT_EQ(GetSliceRefreshAttachParent(top), SCREENSLICE);
    EXPECT_EQ(GetSliceRefreshAttachParent(onscreen), SCREENSLICE);
    EXPECT_EQ(GetSliceRefreshAttachParent(beside), other);
    EXPECT_EQ(GetSliceRefreshAttachParent(moved), top);
    onscreen->Attach = static_cast<ATTACHTYPES>(7);  // any non-zero value
    EXPECT_EQ(GetSliceRefreshAttachParent(onscreen), SCREENSLICE);

    // onscreen is right-aligned and right-anchored, so its x is 320 - 2 - 10 = 308. Placed in
    // moved instead, it would come to 50 + 100 - 2 - 10 = 138. beside adds (1, 2) to other's (200,
    // 100).
    RefreshSliceTreeScreenPos(top);
    EXPECT_EQ(onscreen->ScreenPos(), XYPAIR(320 - 2 - 10, -3))
        << "the screen, not the moved parent";
    EXPECT_EQ(beside->ScreenPos(), XYPAIR(201, 102));
    EXPECT_EQ(moved->ScreenPos(), XYPAIR(50, 40));
    expect_quiet();
}

TEST_F(Placement, CoverSizes) {
    Slice* p = root();
    p->CoverChildren = COVERFULL;
    p->PaddingLeft = p->PaddingRight = p->PaddingTop = p->PaddingBottom = 2;
    Slice* ch = make(p, 10, 0, 30, 5);
    // The child reaches 10 + 30 = 40 across and 5 down. The padding of 2 on each side adds 4 to
    // both, giving 44 x 9.
    UpdateCoverSize(p);
    EXPECT_EQ(p->Width, 44);
    EXPECT_EQ(p->Height, 9);
    // A hidden child takes no room, so hiding one shrinks the parent to its padding.
    ch->Visible = NO;
    UpdateCoverSize(p);
    EXPECT_EQ(p->Width, 4) << "the padding alone";
    EXPECT_EQ(p->Height, 4);

    // Centre-aligned, left-anchored at X -5, width 10: the larger of 2 x 5 and 2 x (-5 + 10).
    Slice* q = root();
    q->CoverChildren = COVERHORIZ;
    q->Height = 77;
    Slice* c = make(q, -5, 0, 10, 100);
    // Around a centre line the parent must grow on both sides at once, hence the doubling of the
    // larger overhang.
    c->AlignHoriz = ALIGNCENTER;
    UpdateCoverSize(q);
    EXPECT_EQ(q->Width, 10);
    EXPECT_EQ(q->Height, 77) << "COVERHORIZ leaves the height";
    c->Fill = YES;
    c->FillMode = SLICEFILLHORIZ;
    // The width starts at 50 so that the result of 0 can come from nothing but the update. A child
    // filling the axis takes its size from the parent, so counting it would make each depend on
    // the other.
    q->Width = 50;
    UpdateCoverSize(q);
    EXPECT_EQ(q->Width, 0) << "a filled axis needs nothing; covering shrinks too";

    // These types keep their width of 0 even with COVERFULL set and a child 50 wide:
    // UpdateCoverSize does not measure children for them.
    for (int32_t type : {slPanel, slGrid, slLayout}) {
        Slice* fixed = NewSliceOfType(type, nullptr, 0);
        fixed->CoverChildren = COVERFULL;
        make(fixed, 0, 0, 50, 50);
        UpdateCoverSize(fixed);
        EXPECT_EQ(fixed->Width, 0) << type;
        DeleteSlice(fixed, 0);
    }

    // For a start-aligned child the need is pos + size (10 + 30 = 40), for an end-aligned one
    // -pos, and for a centred one twice the larger of -pos and pos + size (-20 and 10 give 40).
    // Alignment 7 is treated as centred: 2 x (3 + 4) = 14.
    struct Extent {
        int64_t pos, size;
        int32_t align;
        int64_t want;
    };
    const Extent extents[] = {{10, 30, 0, 40},  {10, 30, 2, -10}, {-5, 10, 1, 10},
                              {-20, 10, 1, 40}, {3, 4, 7, 14},    {-30, 5, 2, 30}};
    // The results may be negative: a child end-aligned at 10 sticks out past the far edge and
    // needs -10.
    for (const Extent& e : extents) EXPECT_EQ(SliceExtent(e.pos, e.size, e.align), e.want);

    // Drawing updates the cover size before placing the children.
    Slice* d = root();
    // The new height of 23 is set after the child was made and no update is called by hand, so
    // DrawSlice itself has to do the covering.
    d->CoverChildren = COVERVERT;
    Slice* kid = make(d, 0, 0, 5, 5);
    kid->Height = 23;
    DrawSlice(d, page());
    EXPECT_EQ(d->Height, 23);
    expect_quiet();
}

// The text and sprite reads placement makes of type data.
bool wrap_answer = false;
bool scaled_answer = false;
bool text_wrap(Slice*) {
    return wrap_answer;
}
bool sprite_scaled(Slice*) {
    return scaled_answer;
}
// Reads SliceData as a std::string, so the hook must not run on a slice without data. The tests
// point it at local strings and set it back to null before they end, so no slice keeps the address
// of a dead local.
std::string text_string(Slice* sl) {
    return *static_cast<std::string*>(sl->SliceData);
}

TEST_F(Placement, ResizableAndLegalCoverModes) {
    struct Case {
        int32_t type;
        bool resizable;
    };
    // By type number: 4 Sprite, 5 Text and 6 Map answer no. For Sprite and Text that is because a
    // new slice here has no data to ask; a Map stays fixed.
    const Case cases[] = {{1, true},  {2, true},  {3, true}, {4, false}, {5, false},
                          {6, false}, {7, true},  {8, true}, {9, true},  {10, true},
                          {11, true}, {12, true}, {13, true}};
    for (const Case& c : cases) {
        Slice* sl = NewSliceOfType(c.type, nullptr, 0);
        EXPECT_EQ(SlicePossiblyResizable(sl), c.resizable) << c.type;
        DeleteSlice(sl, 0);
    }
    EXPECT_FALSE(SlicePossiblyResizable(nullptr));

    // Text and Sprite ask their data, and answer NO without it.
    std::string data = "hello";
    Slice* text = root(slText);
    Slice* sprite = root(slSprite);
    slice_type_hooks.text_wrap = text_wrap;
    slice_type_hooks.sprite_scaled = sprite_scaled;
    // Both hooks would say yes here, yet the result is no until SliceData is set: missing data
    // decides before the hook is asked.
    wrap_answer = scaled_answer = true;
    EXPECT_FALSE(SlicePossiblyResizable(text));
    EXPECT_FALSE(SlicePossiblyResizable(sprite));
    text->SliceData = &data;
    sprite->SliceData = &data;
    EXPECT_TRUE(SlicePossiblyResizable(text));
    EXPECT_TRUE(SlicePossiblyResizable(sprite));
    // The hook is asked on every call and its answer is not remembered. A text that cannot be
    // resized has no legal cover mode either.
    wrap_answer = false;
    EXPECT_FALSE(SlicePossiblyResizable(text));
    EXPECT_EQ(SliceLegalCoverModes(text), COVERNONE);
    text->SliceData = sprite->SliceData = nullptr;
    expect_quiet();

    Slice* odd = root();
    // 14 is one past the last type. The function answers no and raises a showbug naming the type,
    // so a new type needs a decision there. The type is put back below before the slice is used
    // again or deleted.
    odd->SliceType = 14;
    EXPECT_FALSE(SlicePossiblyResizable(odd));
    EXPECT_EQ(take("showbug"),
              std::vector<std::string>{"SliceResizable needs to be updated for type 14"});
    odd->SliceType = slContainer;

    struct Modes {
        int32_t type;
        int32_t fill;
        FILLMODES mode;
        COVERMODES want;
    };
    // Filling an axis and covering it exclude each other: filling sideways leaves COVERVERT,
    // filling both ways leaves nothing. Scroll shows that being resizable does not imply cover
    // modes, since it answers COVERNONE.
    const Modes modes[] = {
        {slContainer, NO, SLICEFILLFULL, COVERFULL},
        {slContainer, YES, SLICEFILLFULL, COVERNONE},
        {slContainer, YES, SLICEFILLHORIZ, COVERVERT},
        {slContainer, YES, SLICEFILLVERT, COVERHORIZ},
        {slPanel, NO, SLICEFILLFULL, COVERNONE},
        {slGrid, NO, SLICEFILLFULL, COVERNONE},
        {slScroll, NO, SLICEFILLFULL, COVERNONE},
        {slMap, NO, SLICEFILLFULL, COVERNONE},
        {slLayout, NO, SLICEFILLFULL, COVERFULL},
    };
    for (const Modes& m : modes) {
        Slice* sl = NewSliceOfType(m.type, nullptr, 0);
        sl->Fill = m.fill;
        sl->FillMode = m.mode;
        EXPECT_EQ(SliceLegalCoverModes(sl), m.want) << m.type << " " << m.fill << " " << m.mode;
        DeleteSlice(sl, 0);
    }
}

TEST_F(Placement, InvisibleSlicesAreNotPlacedByDrawingButByRefresh) {
    Slice* top = root();
    top->Width = 320;
    top->Height = 200;
    Slice* hidden = make(top, 30, 40, 5, 5);
    Slice* under = make(hidden, 1, 1, 2, 2);
    hidden->Visible = NO;
    // The values -999 and -888 are ones no placement here would produce, so their survival proves
    // that drawing did not touch the hidden slice or its child. Whoever reads a hidden slice's
    // screen position must refresh it first.
    hidden->ScreenX = -999;
    under->ScreenX = -888;
    DrawSlice(top, page());
    EXPECT_EQ(hidden->ScreenX, -999);
    EXPECT_EQ(under->ScreenX, -888);
    RefreshSliceScreenPos(hidden);
    EXPECT_EQ(hidden->ScreenPos(), XYPAIR(30, 40));
    // Places the children of a slice from that slice's own screen position, which is why hidden is
    // refreshed first: 30 + 1 and 40 + 1.
    SliceRefreshRecurse(hidden);
    EXPECT_EQ(under->ScreenPos(), XYPAIR(31, 41)) << "invisible subtrees are refreshed too";
    // under is visible by its own field; the hidden ancestor makes it count as invisible.
    EXPECT_TRUE(SliceIsInvisible(under));
    EXPECT_FALSE(SliceIsInvisible(top));
    EXPECT_TRUE(SliceIsInvisibleOrClipped(under));
    expect_quiet();
}

// ---- Drawing ------------------------------------------------------------------------

using Drawing = SliceTest;

// The palette of the golden page (index -> 0xAARRGGBB), as the script writes it.
const uint32_t scene_palette[256] = {
    0xFF000000, 0xFF28283C, 0xFFC8C8C8, 0xFFE63C3C, 0xFF3CB450, 0xFF3C5AE6, 0xFFF0D228,
    0xFFC85AC8, 0xFF3CDCDC, 0xFF966428, 0xFFFA8C3C, 0xFF787878, 0xFFFFFFFF,
};

// The scene of the golden page: twelve slices, each in its own colour.
Slice* build_scene() {
    // Coordinates and colours here must agree with make_slice_scene.py, which works out the same
    // page separately. A change to this scene needs the script and the golden file changed along
    // with it.
    Slice* top = coloured(make(nullptr, 0, 0, 320, 200), 1);
    Slice* panel = coloured(make(top, 8, 8, 150, 100), 2);
    panel->PaddingTop = panel->PaddingLeft = panel->PaddingRight = panel->PaddingBottom = 3;
    // Sorting by Y changes the drawing order: mid at Y 0 comes before band at Y 1, so band is
    // painted over mid, although it was added first.
    panel->AutoSort = SLAUTOSORTY;
    Slice* band = coloured(make(panel, 0, 1, 0, 6), 3);
    // The panel's support starts at (11, 11) and is 144 x 94. The band takes that width, and its
    // middle is 1 below the support's: 11 + 47 + 1 - 3 = 56 for its top.
    band->Fill = YES;
    band->FillMode = SLICEFILLHORIZ;
    RealignSlice(band, -1, ALIGNMIDDLE, -1, ALIGNMIDDLE);
    Slice* mid = coloured(make(panel, 0, 0, 21, 15), 4);
    CenterSlice(mid);
    Slice* corner = coloured(make(panel, -2, -2, 24, 12), 5);
    RealignSlice(corner, ALIGNRIGHT, ALIGNBOTTOM, ALIGNRIGHT, ALIGNBOTTOM);
    // Alignment and anchor differ here on purpose, so mixing them up moves the slice. Its middle
    // lies 20 left of the support's right edge, x = 155 - 20 - 8 = 127, and its bottom 30 below
    // the top, y = 11 + 30 - 10 = 31.
    Slice* mixed = coloured(make(panel, -20, 30, 16, 10), 6);
    RealignSlice(mixed, ALIGNRIGHT, ALIGNTOP, ALIGNMIDDLE, ALIGNBOTTOM);
    // Breaks out at the left (11 - 30) and at the bottom (101 + 20 = 121 against 105), so both
    // clamps act and it ends at (11, 85).
    Slice* clamped = coloured(make(panel, -30, 90, 30, 20), 7);
    clamped->ClampHoriz = ALIGNLEFT;
    clamped->ClampVert = ALIGNBOTTOM;
    // Drawn as part of the panel but placed on the screen, at (296, 186), far outside the panel.
    // The panel does not clip, so it shows.
    Slice* onscreen = coloured(make(panel, -4, -4, 20, 10), 8);
    onscreen->Attach = SLSCREEN;
    RealignSlice(onscreen, ALIGNRIGHT, ALIGNBOTTOM, ALIGNRIGHT, ALIGNBOTTOM);
    // The child covers x 162..261 and y 0..39. Clipping to the inside of the padding leaves x
    // 172..227 and y 10..39 of it.
    Slice* clipper = coloured(make(top, 170, 8, 60, 50), 9);
    clipper->Clip = YES;
    clipper->PaddingTop = clipper->PaddingLeft = clipper->PaddingRight = clipper->PaddingBottom = 2;
    coloured(make(clipper, -10, -10, 100, 40), 10);
    Slice* hidden = coloured(make(top, 240, 8, 40, 40), 11);
    hidden->Visible = NO;
    // Visible by its own field, so it tests that a hidden parent keeps its children off the page.
    coloured(make(hidden, 5, 5, 20, 20), 12);
    return top;
}

// Three images must agree: the stored golden page, a fresh one from the script, and the drawn
// scene. Comparing the first two shows a stale golden file as such, and not as a drawing error.
TEST_F(Drawing, SceneMatchesTheGoldenPageFromTheRules) {
    const std::string dir = std::string(QEL_TEST_SOURCE_DIR) + "/slices/golden";
    const std::string golden = dir + "/slice_scene.png";
    qeltest::TempDir tmp;

    // The golden file is what the script makes.
    const std::string remade = tmp.file("remade.png");
    ASSERT_EQ(qeltest::run_program({"/usr/bin/python3", dir + "/make_slice_scene.py", remade},
                                   tmp.path().string()),
              0)
        << "python3 is needed";
    qeltest::RGBAImage want, script_made;
    ASSERT_TRUE(qeltest::read_png(golden, want));
    ASSERT_TRUE(qeltest::read_png(remade, script_made));
    EXPECT_EQ(qeltest::count_differing_pixels(want, script_made), 0);

    Slice* scene = build_scene();
    NumDrawnSlices = 0;
    DrawSlice(scene, page());
    EXPECT_EQ(NumDrawnSlices, 10) << "the invisible slice and its child are not drawn";
    const Frame* fr = page_frame();
    const qeltest::RGBAImage got =
        qeltest::image_from_indices(fr->image, fr->w, fr->h, fr->pitch, scene_palette);
    EXPECT_EQ(qeltest::count_differing_pixels(got, want), 0);
    // The drawn page is judged again by an outside program, so a mistake shared by this suite's
    // own PNG reader and pixel counter would still show.
    const std::string mine = tmp.file("drawn.png");
    ASSERT_TRUE(qeltest::write_png(mine, got));
    EXPECT_EQ(qeltest::imagemagick_ae(mine, golden), 0)
        << "ImageMagick's compare must judge the two equal";

    // The auto-sort re-linked the panel's children by Y.
    std::vector<int32_t> colours;
    for (Slice* ch = scene->FirstChild->FirstChild; ch; ch = ch->NextSibling)
        colours.push_back(ch->Extra[0]);
    // The sort uses the Y field and not the screen position: colour 5 with Y -2 comes second
    // although it is placed near the panel's bottom. Alignment plays no part in it.
    EXPECT_EQ(colours, (std::vector<int32_t>{8, 5, 4, 3, 6, 7}));
    DeleteSlice(scene, 0);
    expect_quiet();
}

TEST_F(Drawing, TheClipStateAfterADrawIsTheOneBefore) {
    Slice* top = root();
    top->Width = 320;
    top->Height = 200;
    Slice* outer = make(top, 10, 10, 100, 100);
    outer->Clip = YES;
    Slice* inner = make(outer, 5, 5, 50, 50);
    inner->Clip = YES;
    inner->PaddingLeft = 4;
    coloured(make(inner, -20, -20, 200, 200), 6);

    // Drawn last on another Frame: that Frame's state comes back.
    Frame* other = FRAME_NEW(40, 30);
    // Leaves the clip state on a frame the draw does not touch, with edges unlike any frame's full
    // size, so a reset to defaults could not pass for a restore.
    SHRINKCLIP(3, 4, 20, 21, other);
    const CLIPSTATE before = GET_CLIPRECT();
    DrawSlice(top, page());
    const CLIPSTATE after = GET_CLIPRECT();
    EXPECT_EQ(after.frame, before.frame);
    EXPECT_EQ((std::vector<int32_t>{after.l, after.t, after.r, after.b}),
              (std::vector<int32_t>{before.l, before.t, before.r, before.b}));
    FRAME_UNLOAD(&other);

    // A clip already narrowed on the page itself also comes back, and it
    // narrows the children further.
    FRAME_CLEAR(page_frame(), 0);
    // The page was cleared just above because the first draw had already painted beyond x = 30,
    // which would spoil the checks for empty pixels below. The clip's edges are inclusive: column
    // 30 may still be drawn.
    SHRINKCLIP(0, 0, 30, 199, page_frame());
    const CLIPSTATE narrowed = GET_CLIPRECT();
    DrawSlice(top, page());
    const CLIPSTATE back = GET_CLIPRECT();
    EXPECT_EQ((std::vector<int32_t>{back.l, back.t, back.r, back.b}),
              (std::vector<int32_t>{narrowed.l, narrowed.t, narrowed.r, narrowed.b}));
    // Filled only inside every clip: x from 15 + 4 to 30, y from 15 to 64.
    EXPECT_EQ(pixel(19, 15), 6);
    // The far corner of the inner clip, which is 50 high from y = 15 and so ends at 64. Its right
    // edge would also be 64; the clip set beforehand cuts it to 30.
    EXPECT_EQ(pixel(30, 64), 6);
    EXPECT_EQ(pixel(18, 15), 0);
    EXPECT_EQ(pixel(31, 15), 0);
    EXPECT_EQ(pixel(19, 65), 0);
}

TEST_F(Drawing, DrawSliceAtPlacesInTheRectangleAndKeepsTheOffset) {
    Slice* sl = coloured(root(), 3);
    sl->X = 5;
    sl->Y = 6;
    sl->Width = 10;
    sl->Height = 4;
    Slice* kid = coloured(make(sl, 2, 1, 2, 2), 4);
    NumDrawnSlices = 0;
    // The rectangle takes the part of the parent's support for this call. With the last argument
    // true, X and Y are left out of the placement, yet the fields still hold (5, 6) afterwards.
    DrawSliceAt(sl, 100, 50, 40, 30, page(), true);
    EXPECT_EQ(sl->ScreenPos(), XYPAIR(100, 50));
    EXPECT_EQ(sl->Pos(), XYPAIR(5, 6)) << "X and Y as they were";
    EXPECT_EQ(pixel(100, 50), 3);
    EXPECT_EQ(pixel(109, 53), 3);
    EXPECT_EQ(pixel(102, 51), 4) << "its descendants are drawn normally";
    EXPECT_EQ(NumDrawnSlices, 2);

    DrawSliceAt(sl, 100, 50, 40, 30, page(), false);
    // With the flag off, X and Y are added again: 100 + 5 and 50 + 6.
    EXPECT_EQ(sl->ScreenPos(), XYPAIR(105, 56));
    sl->AlignHoriz = ALIGNRIGHT;
    sl->AnchorHoriz = ALIGNRIGHT;
    DrawSliceAt(sl, 100, 50, 40, 30, page(), true);
    // Right-aligned in a rectangle 40 wide, a slice 10 wide starts at 100 + 40 - 10 = 130; X = 5
    // is still ignored. The child follows at 130 + 2.
    EXPECT_EQ(sl->ScreenX, 130) << "alignment acts on the rectangle";
    EXPECT_EQ(kid->ScreenX, 132);

    sl->Visible = NO;
    // A marker value: an invisible slice returns before placement, so its old screen position
    // stays.
    sl->ScreenX = 1;
    DrawSliceAt(sl, 0, 0, 40, 30, page(), false);
    EXPECT_EQ(sl->ScreenX, 1) << "an invisible slice: nothing";
    expect_quiet();
}

// Contexts seen by Draw hooks, by DESCRIPTION.
std::vector<std::vector<std::string>> stacks_seen;
// Copies the names out and not the pointers, because the stack exists only while a draw is running
// and is freed at its end.
void record_contexts(Slice*, int32_t) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < array_length(CONTEXT_STACK); i++)
        names.push_back(CONTEXT_STACK[i]->DESCRIPTION());
    stacks_seen.push_back(names);
}
// The tests give these to slices with new and never delete them themselves.
struct NamedContext : SLICECONTEXT {
    explicit NamedContext(std::string n) : name(std::move(n)) {}
    std::string DESCRIPTION() override { return name; }
    std::string name;
};
// A Draw hook that starts a draw of its own (which it must not): harmless.
Slice* nested_tree = nullptr;
// The nested draw comes first and the recording second, so the record shows whether the outer
// draw's stack came back intact.
void nested_draw(Slice* sl, int32_t page) {
    DrawSlice(nested_tree, page);
    record_contexts(sl, page);
}

// The stack holds the contexts from the root down to the slice being drawn, its own included.
// plain has none and leaves no gap; hero's is gone again by the time after is drawn; a hidden
// sibling adds nothing.
TEST_F(Drawing, ContextStackHoldsTheDrawnAncestorsContexts) {
    Slice* top = root();
    top->Context = new NamedContext("top");
    Slice* plain = make(top, 0, 0, 1, 1);
    Slice* hero = make(plain, 0, 0, 1, 1);
    hero->Context = new NamedContext("Hero rank 0");
    hero->Draw = record_contexts;
    Slice* hidden = make(top, 0, 0, 1, 1);
    hidden->Context = new NamedContext("hidden");
    hidden->Visible = NO;
    Slice* after = make(top, 0, 0, 1, 1);
    after->Draw = record_contexts;
    stacks_seen.clear();
    DrawSlice(top, page());
    EXPECT_EQ(stacks_seen,
              (std::vector<std::vector<std::string>>{{"top", "Hero rank 0"}, {"top"}}));
    EXPECT_EQ(CONTEXT_STACK, nullptr) << "freed at the end of the draw";

    // Builds the same list outside a draw by going through the ancestors. It is a separate array,
    // which the caller must free.
    SLICECONTEXT** stack = CalcContextStack(hero);
    ASSERT_EQ(array_length(stack), 2);
    EXPECT_EQ(stack[0]->DESCRIPTION(), "top");
    EXPECT_EQ(stack[1]->DESCRIPTION(), "Hero rank 0");
    v_free(stack);

    nested_tree = NewSliceOfType(slContainer, nullptr, 0);
    nested_tree->Context = new NamedContext("nested");
    nested_tree->Draw = record_contexts;
    after->Draw = nested_draw;
    stacks_seen.clear();
    DrawSlice(top, page());
    // The nested draw sees its own context alone, without the outer "top", and the outer stack is
    // back for the record made after it.
    EXPECT_EQ(stacks_seen,
              (std::vector<std::vector<std::string>>{{"top", "Hero rank 0"}, {"nested"}, {"top"}}));
    DeleteSlice(nested_tree, 0);
    expect_quiet();
}

// A Draw hook that leaves a context of its own on the stack.
void leave_a_context(Slice* sl, int32_t) {
    v_append(CONTEXT_STACK, sl->Context);
}

TEST_F(Drawing, EveryTopLevelDrawStartsWithAnEmptyContextStack) {
    Slice* top = root();
    top->Context = new NamedContext("top");
    Slice* leaver = make(top, 0, 0, 1, 1);
    leaver->Context = new NamedContext("left behind");
    leaver->Draw = leave_a_context;
    DrawSlice(top, page());
    EXPECT_EQ(CONTEXT_STACK, nullptr);

    Slice* other = root();
    Slice* seer = make(other, 0, 0, 1, 1);
    seer->Draw = record_contexts;
    stacks_seen.clear();
    // Neither slice in this tree has a context, so a single name in either record would have to
    // come from an earlier draw. Two rounds cover the draw right after the disturbed one and the
    // one after that.
    for (int i = 0; i < 2; i++) DrawSlice(other, page());
    EXPECT_EQ(stacks_seen, (std::vector<std::vector<std::string>>{{}, {}}))
        << "nothing of an earlier draw";
    EXPECT_EQ(CONTEXT_STACK, nullptr);
    expect_quiet();
}

// ---- The screen slice ---------------------------------------------------------------

using Screen = SliceTest;

TEST_F(Screen, AResizeReachesTheScreenSliceAndIsReportedUntilCleared) {
    ASSERT_NE(SCREENSLICE, nullptr);
    EXPECT_EQ(SCREENSLICE->Size(), XYPAIR(320, 200));
    EXPECT_EQ(SCREENSLICE->ScreenPos(), XYPAIR(0, 0));
    EXPECT_FALSE(UpdateScreenSlice(false));

    qeltest::TestBackendState& backend = *qeltest::active_test_backend();
    // The backend accepts a size change and holds one ready. Nothing changes until SETVISPAGE
    // picks it up.
    backend.variable_resolution = true;
    backend.has_pending_resize = true;
    backend.pending_resize = {400, 240};
    SETVISPAGE(page(), false);  // presents, then follows the window size
    EXPECT_EQ(SCREENSLICE->Size(), XYPAIR(400, 240));
    // The argument says whether to clear the flag. Asking with false can be repeated, so several
    // readers may see one resize before someone clears it.
    EXPECT_TRUE(UpdateScreenSlice(false));
    EXPECT_TRUE(UpdateScreenSlice(false));
    EXPECT_TRUE(UpdateScreenSlice(true)) << "the clearing call still answers YES";
    EXPECT_FALSE(UpdateScreenSlice(false));
    EXPECT_FALSE(UpdateScreenSlice(true));

    Slice* r = root();
    // The result tells whether the size changed, which is why a second call with the same screen
    // answers no. It does not depend on the flag that was cleared above.
    EXPECT_TRUE(UpdateRootSliceSize(r));
    EXPECT_EQ(r->Size(), XYPAIR(400, 240));
    EXPECT_FALSE(UpdateRootSliceSize(r));
    EXPECT_FALSE(UpdateRootSliceSize(nullptr));
    expect_quiet();
}

// ---- Motion -------------------------------------------------------------------------

using Motion = SliceTest;

// Rows with more positions than ticks check that a finished move stays put: 0 to 6 in four ticks
// gives 2, 3, 4, 6, and a fifth tick leaves it at 6.
TEST_F(Motion, TimedMovesEndExactlyOnTheTarget) {
    struct Case {
        int32_t from, to, ticks;
        std::vector<int32_t> positions;
    };
    const Case cases[] = {
        {0, 6, 4, {2, 3, 4, 6, 6}},
        {0, 1, 4, {0, 1, 1, 1, 1}},
        {0, -5, 2, {-2, -5, -5}},
        {10, 10, 3, {10, 10, 10}},
        {INT32_MIN, INT32_MAX, 3, {-715827883, 715827882, INT32_MAX, INT32_MAX}},
        {INT32_MAX, INT32_MIN, 1, {INT32_MIN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Slice* sl = root();
        sl->X = c.from;
        sl->Y = c.to / 3;
        // Given values beforehand so that the zeros expected after SetSliceTarg prove that it
        // cleared them. Left running, the velocity would push the slice off its path.
        sl->Velocity = {3, 3};
        sl->VelTicks = {-1, -1};
        SetSliceTarg(sl, c.to, c.from / 2, c.ticks);
        EXPECT_EQ(sl->Velocity, XYPAIR(0, 0)) << "the velocity stops";
        EXPECT_EQ(sl->VelTicks, XYPAIR(0, 0));
        std::vector<int32_t> got;
        for (size_t i = 0; i < c.positions.size(); i++) {
            AdvanceSlice(sl);
            got.push_back(sl->X);
        }
        EXPECT_EQ(got, c.positions);
        EXPECT_EQ(sl->Y, c.from / 2);
        EXPECT_EQ(sl->TargTicks, 0);
    }
}

TEST_F(Motion, VelocityRunsForItsTicks) {
    Slice* sl = root();
    sl->Velocity = {2, -1};
    // Each axis has its own counter. X moves three times by 2 and stops at 6, while the negative
    // count on Y is not used up and all five ticks apply.
    sl->VelTicks = {3, -1};
    for (int i = 0; i < 5; i++) AdvanceSlice(sl);
    EXPECT_EQ(sl->X, 6);
    EXPECT_EQ(sl->Velocity.X, 0) << "cleared when its ticks ran out";
    EXPECT_EQ(sl->VelTicks.X, 0);
    EXPECT_EQ(sl->Y, -5) << "negative ticks: endless";
    // Running out sets the velocity to zero, but a velocity written later with a count of 0 is
    // left alone. A slice therefore needs both fields set to move.
    sl->Velocity.X = 4;  // ticks 0: kept but not applied
    AdvanceSlice(sl);
    EXPECT_EQ(sl->X, 6);
    EXPECT_EQ(sl->Velocity.X, 4);
}

TEST_F(Motion, ASliceSetMovingAfterQuietTicksMoves) {
    Slice* top = root();
    Slice* a = make(top, 0, 0, 1, 1);
    Slice* a1 = make(a, 4, 0, 1, 1);
    Slice* b = make(top, 0, 7, 1, 1);
    // Lets the tree stand still for some ticks first. Motion is then started by writing fields
    // directly, with no call that could announce it, so AdvanceSlice must not rely on remembering
    // that a subtree was at rest.
    for (int i = 0; i < 3; i++) AdvanceSlice(top);
    for (Slice* sl : {top, a, b}) EXPECT_EQ(sl->Pos(), XYPAIR(0, sl == b ? 7 : 0));
    EXPECT_EQ(a1->Pos(), XYPAIR(4, 0));

    a1->Velocity = {0, 3};
    a1->VelTicks = {0, 2};
    SetSliceTarg(b, 10, 7, 2);
    // One tick more than either motion needs: the velocity of 3 runs twice to reach 6, and the
    // timed move stays on 10 instead of running on.
    for (int i = 0; i < 3; i++) AdvanceSlice(top);
    EXPECT_EQ(a1->Pos(), XYPAIR(4, 6)) << "two ticks of velocity, deep in the tree";
    EXPECT_EQ(a1->Velocity, XYPAIR(0, 0));
    EXPECT_EQ(b->Pos(), XYPAIR(10, 7)) << "the last child reaches its target";
    EXPECT_EQ(top->Pos(), XYPAIR(0, 0));
    EXPECT_EQ(a->Pos(), XYPAIR(0, 0));

    top->Velocity = {-1, 0};
    top->VelTicks = {-1, 0};
    AdvanceSlice(top);
    EXPECT_EQ(top->Pos(), XYPAIR(-1, 0)) << "the root itself";
}

TEST_F(Motion, PausingStopsAWholeSubtree) {
    Slice* top = root();
    Slice* a = make(top, 0, 0, 1, 1);
    Slice* a1 = make(a, 0, 0, 1, 1);
    Slice* b = make(top, 0, 0, 1, 1);
    b->Visible = NO;  // invisible slices move like visible ones
    for (Slice* sl : {top, a, a1, b}) {
        sl->Velocity = {1, 0};
        sl->VelTicks = {-1, 0};
    }
    // The children's own Paused fields stay NO. The walk stops at the paused slice, so their
    // velocities and counters wait unchanged beneath it.
    top->Paused = YES;
    AdvanceSlice(top);
    for (Slice* sl : {top, a, a1, b}) EXPECT_EQ(sl->X, 0);
    top->Paused = NO;
    a->Paused = YES;
    AdvanceSlice(top);
    EXPECT_EQ(top->X, 1);
    EXPECT_EQ(a->X, 0);
    EXPECT_EQ(a1->X, 0) << "whatever its own Paused";
    EXPECT_EQ(b->X, 1);
}

// ---- Hit tests ------------------------------------------------------------------------

using Hits = SliceTest;

TEST_F(Hits, EdgesTouchingDoNotCollide) {
    Slice a, b;
    struct Case {
        int32_t ax, aw, bx, bw;
        bool collide;
    };
    // Both comparisons are strict. A slice of width 0 thus collides when it lies inside the other
    // (x = 3 in 0..10) but not on its edge (x = 0), and two of them at the same place do not
    // collide.
    const Case cases[] = {
        {0, 10, 10, 5, false}, {0, 10, 9, 5, true},   {0, 10, 3, 0, true},  {0, 10, 0, 0, false},
        {5, 0, 5, 0, false},   {0, 10, -5, 5, false}, {0, 10, -5, 6, true}, {0, 10, 2, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ax) + "," + std::to_string(c.aw) + " " +
                     std::to_string(c.bx) + "," + std::to_string(c.bw));
        a.ScreenX = c.ax;
        a.Width = c.aw;
        b.ScreenX = c.bx;
        b.Width = c.bw;
        // The vertical extents are identical, so the horizontal ones decide the answer. The swap
        // below turns the case round to test the other axis with the same numbers.
        a.ScreenY = b.ScreenY = 0;
        a.Height = b.Height = 10;
        EXPECT_EQ(SliceCollide(&a, &b), c.collide);
        EXPECT_EQ(SliceCollide(&b, &a), c.collide);
        // The same vertically.
        std::swap(a.ScreenX, a.ScreenY);
        std::swap(a.Width, a.Height);
        std::swap(b.ScreenX, b.ScreenY);
        std::swap(b.Width, b.Height);
        EXPECT_EQ(SliceCollide(&a, &b), c.collide);
    }
    a.ScreenX = 10;
    a.ScreenY = 20;
    a.Width = 5;
    a.Height = 5;
    // The near edges belong to the slice and the far ones do not: 5 wide from 10 covers 10..14.
    // Neighbouring slices therefore never share a point.
    EXPECT_TRUE(SliceCollidePoint(&a, {10, 20}));
    EXPECT_TRUE(SliceCollidePoint(&a, {14, 24}));
    EXPECT_FALSE(SliceCollidePoint(&a, {15, 20})) << "x = ScreenX + Width is outside";
    EXPECT_FALSE(SliceCollidePoint(&a, {10, 25}));
    EXPECT_FALSE(SliceCollide(&a, nullptr));
    EXPECT_FALSE(SliceCollidePoint(nullptr, {0, 0}));
}

TEST_F(Hits, FindSliceAtPointCountsMatchesInPreOrder) {
    Slice* top = root();
    top->X = 100;
    RefreshSliceScreenPos(top);
    Slice* a = make(top, 10, 10, 20, 20);
    Slice* special = make(top, 10, 10, 20, 20, slSpecial);
    Slice* inside = make(special, 10, 10, 5, 5);
    Slice* b = make(top, 15, 15, 10, 10);
    const XYPAIR point{120, 20};
    struct Case {
        int32_t num;
        Slice* want;
        int32_t num_after;
    };
    // num is counted down by each match and the one that meets 0 is returned. Asking for 3 uses up
    // the three matches and leaves 0 with no result; -1 never meets 0 and ends at -4. The Special
    // slice itself is not counted, but its child is.
    const Case cases[] = {{0, a, 0}, {1, inside, 0}, {2, b, 0}, {3, nullptr, 0}, {-1, nullptr, -4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        int32_t num = c.num;
        EXPECT_EQ(FindSliceAtPoint(top, point, num, true), c.want);
        EXPECT_EQ(num, c.num_after);
    }
    // The search changes num, so it has to be set anew before each call.
    int32_t num = 1;
    EXPECT_EQ(FindSliceAtPoint(top, point, num, false), b)
        << "children only: the Special one is skipped";

    // Positions come from the search itself, placed by the searched parent.
    EXPECT_EQ(inside->ScreenPos(), XYPAIR(120, 20));
    a->Visible = NO;
    num = 0;
    // The last argument limits the search to visible slices: with a hidden, inside moves up to be
    // match 0. Passing false finds the hidden slice all the same.
    EXPECT_EQ(FindSliceAtPoint(top, point, num, true, true), inside);
    num = 0;
    EXPECT_EQ(FindSliceAtPoint(top, point, num, true, false), a);
    expect_quiet();
}

TEST_F(Hits, AClippingChildThatMissesHidesItsDescendants) {
    Slice* top = root();
    Slice* clip = make(top, 50, 50, 10, 10);
    Slice* far = make(clip, 30, 0, 10, 10);
    const XYPAIR point{85, 55};
    int32_t num = 0;
    // A child may lie outside its parent and still be found, as long as the parent does not clip:
    // far covers x 80..89 while clip ends at 59.
    EXPECT_EQ(FindSliceAtPoint(top, point, num, true), far);
    clip->Clip = YES;
    num = 0;
    EXPECT_EQ(FindSliceAtPoint(top, point, num, true), nullptr);
    far->X = 5;  // now inside its clipping parent
    num = 0;
    // The parent counts before its child, so clip is match 0 and far match 1 at the same point.
    EXPECT_EQ(FindSliceAtPoint(top, {56, 55}, num, true), clip);
    num = 1;
    EXPECT_EQ(FindSliceAtPoint(top, {56, 55}, num, true), far);
    EXPECT_FALSE(SliceIsInvisibleOrClipped(far));
    far->X = 30;
    // The position far holds still comes from X = 5, where it overlapped its parent. It has to be
    // placed anew for the move to x = 80 to show.
    RefreshSliceScreenPos(far);
    EXPECT_TRUE(SliceIsInvisibleOrClipped(far));
}

TEST_F(Hits, FindSliceCollisionLeavesOutTheSlicesOwnSubtree) {
    Slice* top = root();
    Slice* probe = make(top, 0, 0, 20, 20);
    Slice* own = make(probe, 0, 0, 20, 20);  // overlaps the probe, but is its own
    Slice* other = make(top, 10, 10, 20, 20);
    Slice* under = make(other, -5, -5, 3, 3);
    Slice* away = make(top, 100, 100, 5, 5);
    // Gives every slice a screen position before the collisions are judged; new slices have not
    // been placed yet.
    RefreshSliceTreeScreenPos(top);
    (void)own;
    (void)away;
    int32_t num = 0;
    // Without leaving out the probe's subtree, own would be the first match, since it covers the
    // probe exactly. under starts at (5, 5) and so touches the probe too, which makes it match 1.
    EXPECT_EQ(FindSliceCollision(top, probe, num, true), other);
    num = 1;
    EXPECT_EQ(FindSliceCollision(top, probe, num, true), under);
    num = 2;
    EXPECT_EQ(FindSliceCollision(top, probe, num, true), nullptr);
    EXPECT_EQ(num, 0);
    expect_quiet();
}

TEST_F(Hits, SliceClampCorrectsOneEdgePerAxis) {
    struct Case {
        int32_t x2;  // the 50-wide slice's X; the bounds are 30 wide at X 0
        int32_t want;
    };
    // The left edge is looked at first and, if outside, is the one corrected: X -5 becomes 0
    // although the right edge then lies at 50. Otherwise the right edge is moved to 30, which puts
    // X at 30 - 50 = -20.
    const Case cases[] = {{5, -20}, {-5, 0}, {-25, 0}, {0, -20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x2);
        Slice* top = root();
        Slice* bounds = make(top, 0, 0, 30, 30);
        Slice* sl = make(top, c.x2, c.x2, 50, 50);
        SliceClamp(bounds, sl);
        EXPECT_EQ(sl->X, c.want);
        EXPECT_EQ(sl->Y, c.want);
    }
    Slice* top = root();
    Slice* bounds = make(top, 0, 0, 30, 30);
    Slice* small = make(top, 25, 2, 10, 10);
    SliceClamp(bounds, small);
    EXPECT_EQ(small->Pos(), XYPAIR(20, 2));
    // SliceClamp changes X and Y alone. Code that goes on to use ScreenX or ScreenY must refresh
    // the slice first, or it reads the place before the clamp.
    EXPECT_EQ(small->ScreenX, 25) << "its screen position is not refreshed";
    EXPECT_TRUE(SliceContains(bounds, small)) << "SliceContains refreshes both";
    EXPECT_EQ(small->ScreenX, 20);
    expect_quiet();
    // A filled slice takes its position from its support, so moving X would have no effect. The
    // call reports an error at level 5 and leaves X as it was.
    small->Fill = YES;
    small->X = 99;
    SliceClamp(bounds, small);
    EXPECT_EQ(small->X, 99);
    const std::vector<slicetest::Reported> got = take_reports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].channel, "REPORTERR");
    EXPECT_EQ(got[0].msg, "SliceClamp cannot move slices with .Fill=ON");
    EXPECT_EQ(got[0].level, 5);
}

TEST_F(Hits, TextSearchIgnoresTheCaseOfLetters) {
    slice_type_hooks.text_string = text_string;
    std::string hello = "Hello World", other = "Other";
    Slice* top = root();
    Slice* t1 = make(top, 0, 0, 1, 1, slText);
    Slice* box = make(top, 0, 0, 1, 1);
    Slice* t2 = make(box, 0, 0, 1, 1, slText);
    t1->SliceData = &other;
    t2->SliceData = &hello;
    // The match may lie anywhere in the text and any depth in the tree. "the" finds "Other" in the
    // first text slice.
    EXPECT_EQ(FindTextSliceStringRecursively(top, "WORLD"), t2);
    EXPECT_EQ(FindTextSliceStringRecursively(top, "the"), t1);
    EXPECT_EQ(FindTextSliceStringRecursively(top, "x"), nullptr);
    // An empty string is inside every text, yet the search answers null instead of the first text
    // slice.
    EXPECT_EQ(FindTextSliceStringRecursively(top, ""), nullptr);
    Slice* nodata = make(top, 0, 0, 1, 1, slText);
    // text_string would read through a null pointer here, so the search has to skip text slices
    // without data before calling the hook.
    EXPECT_EQ(FindTextSliceStringRecursively(nodata, "o"), nullptr);
    t1->SliceData = t2->SliceData = nullptr;
}

// ---- Cloning ------------------------------------------------------------------------

using Cloning = SliceTest;

int clone_hook_calls = 0;
// Adds 1000 to the source's value: a hook that ran before the copying would have its 1019
// overwritten by 19.
void count_clone(Slice* src, Slice* clone) {
    clone_hook_calls++;
    clone->Extra[2] = src->Extra[2] + 1000;
}

TEST_F(Cloning, CopiesTheCommonFieldsAndLeavesOutMaps) {
    Slice* src = root();
    src->X = 1;
    src->Y = 2;
    src->Width = 3;
    src->Height = 4;
    // Each field gets a value unlike a new slice's, so a field missed by the copy shows up. Adding
    // a field to Slice means setting it here and stating below whether it is copied.
    src->ScreenX = 55;
    src->Visible = NO;
    src->Paused = YES;
    src->Clip = YES;
    src->EditorHideChildren = YES;
    src->EditorColor = 9;
    src->Velocity = {5, 6};
    src->VelTicks = {7, 8};
    src->Targ = {9, 10};
    src->TargResidue_X = 0.25;
    src->TargResidue_Y = -0.5;
    src->TargTicks = 11;
    RealignSlice(src, 2, 1, 1, 2);
    src->PaddingTop = 12;
    src->PaddingLeft = 13;
    src->PaddingRight = 14;
    src->PaddingBottom = 15;
    src->CoverChildren = COVERVERT;
    src->Fill = YES;
    src->FillMode = SLICEFILLVERT;
    src->AutoSort = SLAUTOSORTBOTTOMY;
    src->Sorter = 16;
    src->Extra[0] = 17;
    src->Extra[1] = 18;
    src->Extra[2] = 19;
    src->ClampHoriz = ALIGNLEFT;
    src->Attach = SLSCREEN;
    src->Attached = SCREENSLICE;
    src->Lookup = 20;
    src->Clone = count_clone;
    src->Context = new NamedContext("not copied");
    SET_PLOTSLICE_HANDLE(src, 1);
    Slice* kept = make(src, 0, 0, 1, 1);
    kept->Lookup = 21;
    // Gives the map a child of its own and a sibling after it, to check that the copy drops the
    // whole subtree and still goes on to the next child.
    Slice* map = make(src, 0, 0, 1, 1, slMap);
    make(map, 0, 0, 1, 1);  // leaves with the map
    make(src, 0, 0, 1, 1)->Lookup = 22;

    clone_hook_calls = 0;
    Slice* c = CloneSliceTree(src, true, true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(clone_hook_calls, 1);
    EXPECT_EQ(c->Extra[2], 1019) << "the source's Clone hook ran after the fields were copied";
    EXPECT_EQ(c->Parent, nullptr);
    EXPECT_EQ(c->SliceType, slContainer);
    EXPECT_EQ(c->Pos(), XYPAIR(1, 2));
    EXPECT_EQ(c->Size(), XYPAIR(3, 4));
    EXPECT_EQ(c->ScreenX, 0);
    EXPECT_EQ(c->Visible, NO);
    EXPECT_EQ(c->Paused, YES);
    EXPECT_EQ(c->Clip, YES);
    EXPECT_EQ(c->EditorHideChildren, YES);
    // Fields that stay at a new slice's values in the copy are the screen position, the editor
    // colour, the horizontal clamp, the attachment, the context and the table slot. The handle in
    // particular stays with the source, as two slices cannot share one entry.
    EXPECT_EQ(c->EditorColor, 0);
    EXPECT_EQ(c->Velocity, XYPAIR(5, 6));
    EXPECT_EQ(c->VelTicks, XYPAIR(7, 8));
    EXPECT_EQ(c->Targ, XYPAIR(9, 10));
    EXPECT_EQ(c->TargResidue_X, 0.25);
    EXPECT_EQ(c->TargResidue_Y, -0.5);
    EXPECT_EQ(c->TargTicks, 11);
    EXPECT_EQ((std::vector<int32_t>{c->AlignHoriz, c->AlignVert, c->AnchorHoriz, c->AnchorVert}),
              (std::vector<int32_t>{2, 1, 1, 2}));
    EXPECT_EQ(
        (std::vector<int32_t>{c->PaddingTop, c->PaddingLeft, c->PaddingRight, c->PaddingBottom}),
        (std::vector<int32_t>{12, 13, 14, 15}));
    EXPECT_EQ(c->CoverChildren, COVERVERT);
    EXPECT_EQ(c->Fill, YES);
    EXPECT_EQ(c->FillMode, SLICEFILLVERT);
    EXPECT_EQ(c->AutoSort, SLAUTOSORTBOTTOMY);
    EXPECT_EQ(c->Sorter, 16);
    EXPECT_EQ(c->Extra[0], 17);
    EXPECT_EQ(c->Extra[1], 18);
    EXPECT_EQ(c->ClampHoriz, ALIGNNONE);
    EXPECT_EQ(c->Attach, SLSLICE);
    EXPECT_EQ(c->Attached, nullptr);
    EXPECT_EQ(c->Context, nullptr);
    EXPECT_EQ(c->TableSlot, 0);
    EXPECT_EQ(c->Lookup, 20);
    std::vector<int32_t> codes;
    for (Slice* ch : slicetest::children_of(c)) codes.push_back(ch->Lookup);
    EXPECT_EQ(codes, (std::vector<int32_t>{21, 22}))
        << "the Map slice is left out with its subtree";
    EXPECT_EQ(CloneSliceTree(map, true, true), nullptr);
    EXPECT_EQ(CloneSliceTree(nullptr, true, true), nullptr);

    // The second argument copies the children. Without it the slice comes alone, fields included.
    Slice* shallow = CloneSliceTree(src, false, true);
    EXPECT_EQ(shallow->NumChildren, 0);
    DeleteSlice(shallow, 0);
    DeleteSlice(c, 0);
    EXPECT_EQ(PLOTSLICES[1], src);
    expect_quiet();
}

TEST_F(Cloning, WithoutCopySpecialASpecialSliceBecomesAPlainContainer) {
    Slice* special = root(slSpecial);
    special->Lookup = -5;
    SET_PLOTSLICE_HANDLE(special, 4);
    // Clearing the last argument drops what marks a slice as the engine's own: the Special type,
    // the protection and a negative lookup code. Lookup -5 becomes 0, while a positive 5 further
    // down is kept.
    Slice* plain = CloneSliceTree(special, true, false);
    EXPECT_EQ(plain->SliceType, slContainer);
    EXPECT_EQ(plain->Protect, NO);
    EXPECT_EQ(plain->Lookup, 0);
    EXPECT_EQ(plain->TableSlot, 0);
    DeleteSlice(plain, 0);

    Slice* kept = CloneSliceTree(special, true, true);
    EXPECT_EQ(kept->SliceType, slSpecial);
    // The test never set Protect on the source, so this also shows that a Special slice is
    // protected from the start.
    EXPECT_EQ(kept->Protect, YES);
    EXPECT_EQ(kept->Lookup, -5);
    special->Protect = NO;
    Slice* unprotected = CloneSliceTree(special, true, true);
    EXPECT_EQ(unprotected->Protect, NO) << "copy special copies Protect as it is";
    DeleteSlice(kept, 0);
    DeleteSlice(unprotected, 0);
    Slice* positive = root();
    positive->Lookup = 5;
    Slice* p2 = CloneSliceTree(positive, true, false);
    EXPECT_EQ(p2->Lookup, 5) << "only engine codes are dropped";
    DeleteSlice(p2, 0);
    expect_quiet();
}

// ---- What the Parts say about null slices ---------------------------------------------

using FailureHandling = SliceTest;

TEST_F(FailureHandling, NullSlicesLogTheirLine) {
    struct Case {
        const char* msg;
        void (*op)();
    };
    // Static because the cases are plain function pointers: a lambda that captures a local cannot
    // be converted to one, but it may use a static without capturing it.
    static int32_t num;
    const Case cases[] = {
        {"DeleteSliceChildren null ptr", [] { DeleteSliceChildren(nullptr, 0); }},
        {"OrphanSlice null ptr", [] { OrphanSlice(nullptr); }},
        {"SetSliceParent null ptr", [] { SetSliceParent(nullptr, SCREENSLICE); }},
        {"AutoSortChildren: null ptr", [] { AutoSortChildren(nullptr); }},
        {"UnlinkChildren: null ptr",
         [] {
             std::vector<Slice*> none;
             UnlinkChildren(nullptr, none);
         }},
        {"YSortChildSlices: null ptr", [] { YSortChildSlices(nullptr); }},
        {"CustomSortChildSlices: null ptr", [] { CustomSortChildSlices(nullptr, true); }},
        {"EdgeYSortChildSlices: null ptr", [] { EdgeYSortChildSlices(nullptr, 1); }},
        {"InsertSliceBefore: null sl", [] { InsertSliceBefore(nullptr, SCREENSLICE); }},
        {"InsertSliceBefore: null newsl", [] { InsertSliceBefore(SCREENSLICE, nullptr); }},
        {"InsertSliceAfter: null sl", [] { InsertSliceAfter(nullptr, SCREENSLICE); }},
        {"InsertSliceAfter: null newsl", [] { InsertSliceAfter(SCREENSLICE, nullptr); }},
        {"ReplaceSliceType null ptr",
         [] {
             // ReplaceSliceType takes its second argument by reference, so a null has to be passed
             // in a named variable.
             Slice* none = nullptr;
             ReplaceSliceType(nullptr, none);
         }},
        {"ReplaceSliceType newsl null ptr",
         [] {
             Slice* none = nullptr;
             ReplaceSliceType(SCREENSLICE, none);
         }},
        {"LookupSlice null root slice", [] { EXPECT_EQ(LookupSlice(3, nullptr, -1), nullptr); }},
        {"IsAncestor null slice", [] { EXPECT_FALSE(IsAncestor(nullptr, SCREENSLICE)); }},
        {"GetSliceRefreshAttachParent null ptr",
         [] { EXPECT_EQ(GetSliceRefreshAttachParent(nullptr), nullptr); }},
        {"SliceXAlign null ptr", [] { EXPECT_EQ(SliceXAlign(nullptr, 10), 0); }},
        {"SliceYAlign null ptr", [] { EXPECT_EQ(SliceYAlign(nullptr, 10), 0); }},
        {"SliceXAnchor null ptr", [] { EXPECT_EQ(SliceXAnchor(nullptr), 0); }},
        {"SliceYAnchor null ptr", [] { EXPECT_EQ(SliceYAnchor(nullptr), 0); }},
        {"SliceEdgeX null ptr", [] { EXPECT_EQ(SliceEdgeX(nullptr, 2), 0); }},
        {"SliceEdgeY null ptr", [] { EXPECT_EQ(SliceEdgeY(nullptr, 2), 0); }},
        {"SliceRealign null ptr", [] { RealignSlice(nullptr, 1, 1, 1, 1); }},
        {"DefaultChildRefresh null ptr",
         [] { DefaultChildRefresh(SCREENSLICE, nullptr, 0, false); }},
        {"SetSliceTarg null ptr", [] { SetSliceTarg(nullptr, 1, 1, 1); }},
        {"AdvanceSlice null ptr", [] { AdvanceSlice(nullptr); }},
        {"DrawSliceRecurse null ptr", [] { DrawSlice(nullptr, 0); }},
        {"DrawSliceRecurse null ptr", [] { DrawSliceRecurse(nullptr, 0, 3); }},
        {"DrawSliceAt null ptr", [] { DrawSliceAt(nullptr, 0, 0, 9, 9, 0, true); }},
        {"FindSliceCollision null ptr",
         [] {
             num = 0;
             EXPECT_EQ(FindSliceCollision(nullptr, SCREENSLICE, num, true), nullptr);
         }},
        {"FindSliceCollision null ptr",
         [] {
             num = 0;
             EXPECT_EQ(FindSliceCollision(SCREENSLICE, nullptr, num, true), nullptr);
         }},
        {"FindSliceAtPoint null ptr",
         [] {
             num = 0;
             EXPECT_EQ(FindSliceAtPoint(nullptr, {0, 0}, num, true), nullptr);
         }},
        {"SliceChildByIndex null ptr", [] { EXPECT_EQ(SliceChildByIndex(nullptr, 0), nullptr); }},
        {"SliceIsInvisible: null slice", [] { EXPECT_TRUE(SliceIsInvisible(nullptr)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        c.op();
        // The whole list is compared, so a second line from a deeper call would fail the case.
        // Taking the messages also empties the channel for the next one.
        EXPECT_EQ(take("DEBUG"), std::vector<std::string>{c.msg});
    }

    // These take null silently.
    Slice* none = nullptr;
    // The calls from here on accept null as a normal input and log nothing. Adding a log line to
    // one of them breaks the quiet check at the end.
    RefreshSliceScreenPos(nullptr);
    RefreshSliceTreeScreenPos(nullptr);
    EXPECT_FALSE(SliceContains(nullptr, SCREENSLICE));
    EXPECT_FALSE(UpdateRootSliceSize(nullptr));
    EXPECT_EQ(CloneSliceTree(nullptr, true, false), nullptr);
    SliceClamp(nullptr, SCREENSLICE);
    SliceClamp(SCREENSLICE, nullptr);
    SwapSiblingSlices(nullptr, SCREENSLICE);
    DeleteSlice(none, 1);
    EXPECT_FALSE(VerifySliceLineage(nullptr, SCREENSLICE));
    EXPECT_EQ(NextDescendent(nullptr, nullptr), nullptr);
    expect_quiet();
}

TEST_F(FailureHandling, RelinkingRefusesAMissingOrBusyParent) {
    Slice* p = root();
    Slice* a = make(p, 0, 0, 1, 1);
    std::vector<Slice*> arr{a};
    RelinkChildren(nullptr, arr);
    // p still holds a, and linking a list over existing children would lose them, so the call is
    // refused with a showbug.
    RelinkChildren(p, arr);
    EXPECT_EQ(take("showbug"), (std::vector<std::string>{"RELINKCHILDREN: null ptr",
                                                         "RELINKCHILDREN: Already has children"}));
    // Sized beforehand to the number of children. UnlinkChildren fills the entries in order and
    // leaves each child without a parent, which is the state RelinkChildren expects.
    std::vector<Slice*> got(1);
    UnlinkChildren(p, got);
    EXPECT_EQ(got[0], a);
    EXPECT_EQ(p->NumChildren, 0);
    EXPECT_EQ(a->Parent, nullptr);
    RelinkChildren(p, got);
    EXPECT_EQ(slicetest::children_of(p), std::vector<Slice*>{a});
    expect_quiet();
}

// ---- Extreme values ----------------------------------------------------------------------

using ExtremeValues = SliceTest;

TEST_F(ExtremeValues, SumsWrapInsteadOfOverflowing) {
    // Seven values for v and seven for w give 49 trees. Signed overflow is undefined in C++, so
    // the sums under test must be formed in a wider or unsigned type; most steps check merely that
    // they run through.
    const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
    // Every field that enters a sum gets each extreme in turn, on a tree that
    // is refreshed, covered, drawn, moved, searched, clamped and sorted.
    for (int32_t v : extremes) {
        for (int32_t w : extremes) {
            SCOPED_TRACE(std::to_string(v) + " " + std::to_string(w));
            Slice* top = NewSliceOfType(slContainer, nullptr, 0);
            top->X = v;
            top->Width = w;
            top->Height = v;
            top->PaddingLeft = w;
            top->PaddingRight = v;
            top->PaddingTop = v;
            top->PaddingBottom = w;
            top->Clip = YES;
            top->CoverChildren = COVERFULL;
            top->AutoSort = SLAUTOSORTCENTERY;
            // Each alignment value is paired with the opposite one for the other axis and for the
            // anchor, so the three children reach different branches on each axis.
            for (int32_t align = 0; align < 3; align++) {
                Slice* ch = make(top, v, w, w, v);
                RealignSlice(ch, align, 2 - align, 2 - align, align);
                ch->ClampHoriz = static_cast<ALIGNTYPE>(align);
                ch->ClampVert = static_cast<ALIGNTYPE>(2 - align);
                ch->Velocity = {w, v};
                ch->VelTicks = {-1, 2};
                ch->Clip = YES;
                make(ch, w, v, v, w)->Fill = align == 1 ? YES : NO;
            }
            Slice* mover = make(top, v, v, w, w);
            SetSliceTarg(mover, w, v, 3);
            // Far beyond what an int32_t can hold. Converting such a double directly would be
            // undefined, yet the move must still end exactly on its target.
            mover->TargResidue_X = 1e300;  // from a damaged save
            DrawSlice(top, page());
            RefreshSliceTreeScreenPos(top);
            for (int i = 0; i < 3; i++) AdvanceSlice(top);
            EXPECT_EQ(mover->Pos(), XYPAIR(w, v)) << "the timed move ends exactly on its target";
            int32_t num = 2;
            FindSliceAtPoint(top, {v, w}, num, true);
            // Starting the countdown at the smallest value makes the first match step below
            // INT32_MIN, so the counter itself has to wrap too.
            num = INT32_MIN;
            FindSliceCollision(top, mover, num, true);
            for (Slice* ch = top->FirstChild; ch; ch = ch->NextSibling) {
                SliceCollide(ch, mover);
                SliceContains(ch, mover);
                SliceIsInvisibleOrClipped(ch->FirstChild);
                // SliceClamp reports an error for a filled slice, which is not what this test is
                // about.
                if (ch->Fill == NO) SliceClamp(top, ch);
                UpdateCoverSize(ch);
            }
            EdgeYSortChildSlices(top, 2);
            DrawSliceAt(top, v, w, w, v, page(), false);
            DeleteSlice(top, 0);
        }
    }
    // A few results worked out by hand: support 0 + X MAX + the full support
    // width 100 wraps to MIN + 99.
    Slice* p = root();
    p->Width = 100;
    Slice* right = make(p, INT32_MAX, 0, 0, 0);
    right->AlignHoriz = ALIGNRIGHT;
    RefreshSliceScreenPos(right);
    // 2147483647 + 100 is 2147483747; less 2^32 that is -2147483549, or INT32_MIN + 99.
    EXPECT_EQ(right->ScreenX, INT32_MIN + 99);
    // A child at MAX, as wide as MAX, needs 2 x MAX - 1 ... stored wrapped.
    Slice* cover = root();
    cover->CoverChildren = COVERHORIZ;
    make(cover, INT32_MAX, 0, INT32_MAX, 0);
    UpdateCoverSize(cover);
    // The need is 2 x 2147483647 = 4294967294, computed in full and cut to 32 bits when stored,
    // which reads as -2.
    EXPECT_EQ(cover->Width, -2) << "2^32 - 2 wrapped";
    // Clamping far right of its bounds comes back exactly.
    Slice* bounds = make(p, 0, 0, 10, 10);
    // The right edge, X + 10, passes INT32_MAX. Compared as a wrapped negative number it would
    // seem to lie left of the bounds and the slice would stay where it is; the expected X is 10 -
    // 10 = 0.
    Slice* far = make(p, INT32_MAX - 5, 0, 10, 10);
    SliceClamp(bounds, far);
    EXPECT_EQ(far->X, 0);
}

}  // namespace
