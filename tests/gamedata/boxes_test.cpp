// Boxes drawn into Frames: backgrounds, the one-pixel edge and the 16-piece
// border with its clips, checked pixel by pixel against the rules and, for a
// whole page of boxes, against a picture drawn by
// tests/gamedata/make_box_page.py (ImageMagick's compare judges).
#include "gamedata/boxes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "gamedata/defaultpals.h"
#include "gamedata/gfxdata_testing.h"
#include "support/child_process.h"
#include "support/images.h"
#include "support/reports.h"

using namespace qeltest;

namespace {

constexpr int kPage = 1, kBg = 3, kEdge = 7, kPieceBase = 32;
// The test border set is sprite set 2 of the fixture game, palette 2 (colour
// k shows as master colour 32 + k).
constexpr int kTestBorder = 2;
constexpr uint32_t kPieceColours[16] = {0xff0000, 0xff8000, 0xffff00, 0x80ff00, 0x00ff00, 0x00ff80,
                                        0x00ffff, 0x0080ff, 0x0000ff, 0x8000ff, 0xff00ff, 0xff0080,
                                        0x804000, 0x008040, 0x404080, 0xffffff};

// The rules of make_box_page.py: ends transparent where x + y is odd,
// repeated pieces where x and y are multiples of 4, corners solid.
bool piece_opaque(int k, int px, int py) {
    const std::set<int> ends = {1, 3, 5, 6, 9, 10, 12, 14}, repeated = {2, 7, 8, 13};
    if (ends.count(k)) return (px + py) % 2 == 0;
    if (repeated.count(k)) return !(px % 4 == 0 && py % 4 == 0);
    return true;
}

// Sprite set kTestBorder in the sprite cache: piece k is colour k, with a
// mask, so that all 16 colours of its palette are pieces.
void cache_test_border(bool solid = false) {
    Frame* fr = FRAME_NEW(16, 16, 16, true, true);
    for (int k = 0; k < 16; k++)
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                fr[k].image[y * fr[k].pitch + x] = (uint8_t)k;
                fr[k].mask[y * fr[k].pitch + x] = solid || piece_opaque(k, x, y) ? 1 : 0;
            }
    SPRITE_ADD_CACHE(SPRTYPEBOXBORDER, kTestBorder, fr);
    FRAME_UNLOAD(&fr);
}

void box_master() {
    const MasterColours base = fixture_master();
    for (int i = 0; i < 256; i++) MASTER[i].col = base[i];
    MASTER[1].col = 0x202020, MASTER[3].col = 0x303070, MASTER[7].col = 0xc0c0c0;
    for (int k = 0; k < 16; k++) MASTER[kPieceBase + k].col = kPieceColours[k];
}

FixtureGame box_game() {
    FixtureGame g;
    g.put_graphics();
    g.put("defpal7.bin", defpal_file({0, 1, kTestBorder}));
    g.gen[genLastBoxBorder] = kTestBorder;
    return g;
}

// A game with the test border, box style 0 using it (edge 7 on 3) and style
// 1 without a border sprite, drawing on a registered page of its own.
class BoxTest : public ::testing::Test {
  protected:
    BoxTest() : game_(box_game()) {
        box_master();
        DEFAULTUICOLORS(UILOOK, BOXLOOK);
        cache_test_border();
        BOXLOOK[0] = {kEdge, kBg, kTestBorder + 1};
        BOXLOOK[1] = {kEdge, kBg, 0};
        fr_ = FRAME_NEW(320, 200);
        page_ = REGISTERPAGE(fr_);
        clear();
    }
    ~BoxTest() override {
        FREEPAGE(page_);
        FRAME_UNLOAD(&fr_);
    }
    void clear() { FRAME_CLEAR(fr_, kPage); }
    int px(int x, int y) const { return READPIXEL(fr_, x, y); }
    // The piece numbers seen in a rectangle (colours 32..47).
    std::set<int> pieces_in(int x, int y, int w, int h) const {
        std::set<int> out;
        for (int yy = y; yy < y + h; yy++)
            for (int xx = x; xx < x + w; xx++) {
                const int c = px(xx, yy);
                if (c >= kPieceBase && c < kPieceBase + 16) out.insert(c - kPieceBase);
            }
        return out;
    }
    // The columns of a row showing piece k.
    std::vector<int> columns_of(int k, int y, int x0, int x1) const {
        std::vector<int> out;
        for (int x = x0; x <= x1; x++)
            if (px(x, y) == kPieceBase + k) out.push_back(x);
        return out;
    }

    GfxGame game_;
    Frame* fr_ = nullptr;
    int page_ = -1;
};

std::vector<int> range(int from, int to, int step = 1) {
    std::vector<int> out;
    for (int v = from; v <= to; v += step) out.push_back(v);
    return out;
}

}  // namespace

// ---- The 16-piece border ------------------------------------------------------------------

TEST_F(BoxTest, SixteenWideShowsOnlyTheCornersOnTopAndBottom) {
    EDGEBOXSTYLE(100, 50, 16, 16, 0, page_);
    EXPECT_EQ(pieces_in(92, 42, 32, 8), (std::set<int>{0, 4}));    // above the box
    EXPECT_EQ(pieces_in(92, 66, 32, 8), (std::set<int>{11, 15}));  // below it
    // The corners meet in the middle, each kept to its own half.
    EXPECT_EQ(px(107, 45), kPieceBase + 0);
    EXPECT_EQ(px(108, 45), kPieceBase + 4);
    EXPECT_EQ(px(107, 57), kPieceBase + 0);
    EXPECT_EQ(px(107, 58), kPieceBase + 11);
}

TEST_F(BoxTest, TwentyWideAddsOneMiddlePieceClippedBetweenTheCorners) {
    EDGEBOXSTYLE(100, 50, 20, 20, 0, page_);
    // Row 45 lies in the top pieces; the repeated piece shows only in the
    // 4 columns between the corners (x + 8 .. x + 11), solid there.
    EXPECT_EQ(columns_of(2, 45, 80, 140), range(108, 111));
    EXPECT_EQ(columns_of(13, 75, 80, 140), range(108, 111));
    EXPECT_EQ(columns_of(7, 59, 80, 140), range(92, 107));  // the left side likewise
    EXPECT_EQ(pieces_in(92, 42, 36, 8), (std::set<int>{0, 2, 4}));
}

TEST_F(BoxTest, TwentySevenWideHasBothEndsAndNoRepeatedPiece) {
    EDGEBOXSTYLE(100, 50, 27, 27, 0, page_);
    EXPECT_EQ(pieces_in(92, 42, 43, 8), (std::set<int>{0, 1, 3, 4}));
    EXPECT_EQ(pieces_in(92, 77, 43, 8), (std::set<int>{11, 12, 14, 15}));
    // The left end (x + 8) lies over the right one (x + 3), which shows
    // through the left end's transparent pixels.
    EXPECT_EQ(px(108, 42), kPieceBase + 1);
    EXPECT_EQ(px(109, 42), kPieceBase + 3);
    EXPECT_EQ(px(103, 42), kPieceBase + 0);  // the corner is drawn last
}

TEST_F(BoxTest, FortyWideHasOneRepeatedPieceUnderTheEnds) {
    EDGEBOXSTYLE(100, 50, 40, 40, 0, page_);
    // The repeated piece at x + 8 shows through the left end's transparent
    // pixels (odd x + y) from x + 8 to x + 23 and nowhere else.
    std::vector<int> want;
    for (int x = 109; x <= 123; x += 2) want.push_back(x);
    EXPECT_EQ(columns_of(2, 42, 80, 160), want);
    EXPECT_EQ(pieces_in(92, 42, 56, 8), (std::set<int>{0, 1, 2, 3, 4}));
    // The right end shows from x + 24 (where the left end stops) to x + 31.
    EXPECT_EQ(px(124, 42), kPieceBase + 3);
    EXPECT_EQ(px(132, 42), kPieceBase + 4);
}

TEST_F(BoxTest, PiecesStayOnTheirSideOfSmallBoxes) {
    // With sides of 6 pixels no corner crosses the far side of the box:
    // each later corner covers the box from its own side.
    EDGEBOXSTYLE(100, 50, 6, 6, 0, page_);
    EXPECT_EQ(px(99, 45), kPieceBase + 0);
    EXPECT_EQ(px(100, 45), kPieceBase + 4);
    EXPECT_EQ(px(113, 45), kPieceBase + 4);
    EXPECT_EQ(px(114, 45), kPage);
    EXPECT_EQ(px(95, 49), kPieceBase + 0);
    EXPECT_EQ(px(95, 50), kPieceBase + 11);
    EXPECT_EQ(px(95, 63), kPieceBase + 11);
    EXPECT_EQ(px(95, 64), kPage);
    EXPECT_EQ(px(105, 55), kPieceBase + 15);
    EXPECT_EQ(pieces_in(80, 30, 50, 50), (std::set<int>{0, 4, 11, 15}));
}

TEST_F(BoxTest, ClipStateIsPutBack) {
    SETCLIP(10, 20, 300, 180, fr_);
    EDGEBOXSTYLE(5, 15, 100, 60, 0, page_);
    const CLIPSTATE& clip = GET_CLIPRECT();
    EXPECT_EQ(clip.frame, fr_);
    EXPECT_EQ(clip.l, 10);
    EXPECT_EQ(clip.t, 20);
    EXPECT_EQ(clip.r, 300);
    EXPECT_EQ(clip.b, 180);
    // The caller's clip held for the pieces too.
    EXPECT_EQ(px(9, 30), kPage);
    EXPECT_NE(px(10, 30), kPage);
}

TEST_F(BoxTest, CenterBoxDrawsStyleOneLessCentred) {
    CENTERBOX(160, 100, 41, 21, 2, page_);  // style 1: a plain edge
    EXPECT_EQ(px(139, 95), kPage);
    EXPECT_EQ(px(140, 95), kEdge);
    EXPECT_EQ(px(141, 95), kBg);
    EXPECT_EQ(px(180, 95), kEdge);
    EXPECT_EQ(px(181, 95), kPage);
    EXPECT_EQ(px(150, 89), kPage);
    EXPECT_EQ(px(150, 90), kEdge);
    EXPECT_EQ(px(150, 110), kEdge);
    EXPECT_EQ(px(150, 111), kPage);
    // Style 0 through CENTERBOX(..., 1): its pieces start at (140 - 8, 90 - 8).
    clear();
    CENTERBOX(160, 100, 41, 21, 1, page_);
    EXPECT_EQ(px(132, 82), kPieceBase + 0);
    EXPECT_EQ(px(131, 82), kPage);
}

TEST_F(BoxTest, SuppressedBordersGiveAOnePixelEdge) {
    EDGEBOXSTYLE(100, 50, 40, 30, 0, page_, false, true);
    EXPECT_TRUE(pieces_in(80, 30, 80, 70).empty());
    EXPECT_EQ(px(100, 60), kEdge);
    EXPECT_EQ(px(139, 79), kEdge);
    EXPECT_EQ(px(101, 51), kBg);
    EXPECT_EQ(px(99, 60), kPage);
}

TEST_F(BoxTest, HollowBoxesWithASpriteHaveNoOutline) {
    // (125, 50) is on the top edge line, where only the top right end lies,
    // transparent there ((9, 8) of it: x + y odd).
    EDGEBOX(100, 50, 40, 40, kBg, kEdge, page_, TRANSHOLLOW, 0);
    EXPECT_EQ(px(125, 50), kPage);  // no line beneath
    EXPECT_EQ(px(120, 70), kPage);  // no background
    EXPECT_EQ(px(124, 50), kPieceBase + 3);
    clear();
    EDGEBOX(100, 50, 40, 40, kBg, kEdge, page_, TRANSOPAQUE, 0);
    EXPECT_EQ(px(125, 50), kEdge);
    EXPECT_EQ(px(120, 70), kBg);
    clear();
    EDGEBOX(100, 50, 40, 40, kBg, kEdge, page_, TRANSHOLLOW, BORDERLINE);
    EXPECT_EQ(px(125, 50), kEdge);
    EXPECT_EQ(px(120, 70), kPage);
    clear();
    EDGEBOX(100, 50, 40, 40, kBg, kEdge, page_, TRANSOPAQUE, BORDERNONE);
    EXPECT_EQ(px(100, 50), kBg);
    EXPECT_EQ(px(99, 49), kPage);
}

TEST_F(BoxTest, BadStylesAndBorders) {
    ReportCatcher reports;
    EDGEBOXSTYLE(100, 50, 40, 40, 15, page_);
    EDGEBOXSTYLE(100, 50, 40, 40, -1, page_);
    EXPECT_EQ(reports.logged("edgeboxstyle: invalid boxstyle 15"), 1) << reports.all();
    EXPECT_EQ(reports.logged("edgeboxstyle: invalid boxstyle -1"), 1);
    EXPECT_EQ(pieces_in(0, 0, 320, 200).size(), 0u);
    EXPECT_EQ(px(120, 70), kPage);

    const struct {
        int border, want;
    } cases[] = {{BORDERNONE, BORDERNONE}, {BORDERUNDEF, BORDERUNDEF}, {-7, -7}, {0, kTestBorder},
                 {1, BORDERLINE},          {14, BORDERLINE},           {15, 0},  {400, 0}};
    for (const auto& c : cases) EXPECT_EQ(LOOKUP_BOX_BORDER(c.border), c.want) << c.border;
    EXPECT_EQ(reports.logged("bad box border 15"), 1);

    // A set past genLastBoxBorder, or below BORDERLINE: nothing at all.
    clear();
    DRAW_BOX_BORDER(fr_, {100, 50}, {40, 40}, kEdge, kTestBorder + 1);
    DRAW_BOX_BORDER(fr_, {100, 50}, {40, 40}, kEdge, BORDERNONE);
    EXPECT_EQ(px(100, 50), kPage);
    // A set without data (here a blank one: no document, no old lump) leaves the outline.
    clear();
    std::remove(game_.file("boxborders.rgfx").c_str());
    SPRITE_EMPTY_CACHE(SPRTYPEBOXBORDER, 1);
    DRAW_BOX_BORDER(fr_, {100, 50}, {40, 40}, kEdge, 1);
    EXPECT_EQ(px(100, 50), kEdge);
}

TEST_F(BoxTest, BordersComeFromTheGamesDocumentWithTheirDefaultPalette) {
    // Set 1 of the fixture: piece k colour 1 + (k + 1) mod 15, palette 1
    // (colour i shows as 16 + i); transparent where x + y is a multiple of 5.
    BOXLOOK[4] = {kEdge, kBg, 2};
    EDGEBOXSTYLE(100, 50, 40, 40, 4, page_);
    EXPECT_EQ(px(93, 42), 16 + 2);   // (1, 0) of piece 0
    EXPECT_EQ(px(92, 42), kPage);    // (0, 0): transparent
    EXPECT_EQ(px(100, 54), kEdge);   // (8, 12): transparent, over the edge line
    EXPECT_EQ(px(109, 42), 16 + 3);  // the top end, piece 1
}

TEST_F(BoxTest, DamagedSetsWithFewPiecesDrawWhatTheyHave) {
    SPRITE_EMPTY_CACHE(SPRTYPEBOXBORDER, kTestBorder);
    Frame* three = FRAME_NEW(16, 16, 3, true);
    for (int k = 0; k < 3; k++) FRAME_CLEAR(&three[k], k + 1);
    SPRITE_ADD_CACHE(SPRTYPEBOXBORDER, kTestBorder, three);
    FRAME_UNLOAD(&three);
    EDGEBOXSTYLE(100, 50, 40, 40, 0, page_);
    EXPECT_EQ(px(95, 45), kPieceBase + 1);  // piece 0, colour 1
    EXPECT_EQ(px(139, 60), kEdge);          // no right-hand pieces: the edge line shows
}

// Positions and sizes from a damaged save can be anything: the pieces are
// placed in 64 bits, and of the repeated ones only those that can reach the
// clip are drawn (a box as wide as the 32-bit range has 2^27 of them, which
// took minutes a frame). A huge box shows what a box of a thousand pixels
// with the same edges, and pieces on the same 16-pixel steps, shows.
TEST_F(BoxTest, BoxesAcrossThe32BitRangeDrawOnlyWhatReachesThePage) {
    struct Case {
        const char* what;
        XYPAIR pos, size;
        int32_t trans;
        XYPAIR like_pos, like_size;  // the box drawn for comparison; size 0 for none
    };
    constexpr int32_t far = INT32_MAX - 20, near = INT32_MIN + 100;
    const Case cases[] = {
        {"from the page on", {100, 50}, {INT32_MAX, INT32_MAX}, TRANSOPAQUE, {100, 50}, {1000, 1000}},
        {"ending on the page", {near, 50}, {INT32_MAX, 100}, TRANSOPAQUE, {-924, 50}, {1023, 100}},
        {"ending below", {60, near}, {100, INT32_MAX}, TRANSHOLLOW, {60, -924}, {100, 1023}},
        {"past the far corner", {far, far}, {100, 100}, TRANSOPAQUE, {}, {}},
        {"flipped past the near corner", {-100, -100}, {INT32_MIN, INT32_MIN}, TRANSHOLLOW, {}, {}},
    };
    Frame* want = FRAME_NEW(320, 200);
    const auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        clear();
        FRAME_CLEAR(want, kPage);
        DRAW_BOX_BORDER(fr_, c.pos, c.size, kEdge, kTestBorder, c.trans);
        const bool none = c.like_size.W == 0;
        if (!none) DRAW_BOX_BORDER(want, c.like_pos, c.like_size, kEdge, kTestBorder, c.trans);
        int differing = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) differing += px(x, y) != READPIXEL(want, x, y);
        EXPECT_EQ(differing, 0) << c.what;
        EXPECT_EQ(pieces_in(0, 0, 320, 200).empty(), none) << c.what;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    FRAME_UNLOAD(&want);
}

// ---- Backgrounds -------------------------------------------------------------------------

TEST_F(BoxTest, Backgrounds) {
    Frame* want = FRAME_NEW(320, 200);
    FRAME_CLEAR(want, kPage);
    // Blended: MASTER(col) at the fuzz factor's opacity.
    DRAW_BOX_BACK(fr_, {10, 10}, {50, 20}, kBg, TRANSTRANS, 50);
    TRANS_RECTANGLE(want, {10, 10, 50, 20}, MASTER[kBg], 0.5);
    // Stippled.
    DRAW_BOX_BACK(fr_, {100, 10}, {50, 20}, kBg, TRANSFUZZY, 25, true, 2);
    FUZZYRECT(want, 100, 10, 50, 20, kBg, 25, true, 2);
    // The blend's opacity is a percentage: beyond it, all or nothing of the colour.
    for (int32_t fuzz : {1000, INT32_MAX, 101})
        DRAW_BOX_BACK(fr_, {10, 40}, {50, 20}, kBg, TRANSTRANS, fuzz);
    TRANS_RECTANGLE(want, {10, 40, 50, 20}, MASTER[kBg], 1.0);
    for (int32_t fuzz : {-1, INT32_MIN})
        DRAW_BOX_BACK(fr_, {100, 40}, {50, 20}, kBg, TRANSTRANS, fuzz);
    TRANS_RECTANGLE(want, {100, 40, 50, 20}, MASTER[kBg], 0.0);
    // Hollow and undefined: nothing.
    DRAW_BOX_BACK(fr_, {200, 10}, {50, 20}, kBg, TRANSHOLLOW);
    DRAW_BOX_BACK(fr_, {200, 10}, {50, 20}, kBg, TRANSUNDEF);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) ASSERT_EQ(px(x, y), READPIXEL(want, x, y)) << x << "," << y;
    FRAME_UNLOAD(&want);
    // EDGEBOXSTYLE's fuzzy boxes leave some of the page showing.
    clear();
    EDGEBOXSTYLE(100, 100, 40, 40, 1, page_, true);
    EXPECT_GT(COUNTCOLOR(fr_, kPage), 320 * 200 - 40 * 40);
}

// ---- The golden page ---------------------------------------------------------------------

TEST_F(BoxTest, PageOfBoxesMatchesThePictureDrawnFromTheRules) {
    Frame* page = FRAME_NEW(400, 330);
    FRAME_CLEAR(page, kPage);
    const int pagenum = REGISTERPAGE(page);
    for (int b = 0; b < 30; b++) {
        const int w = 16 + b, h = 45 - b, x = 12 + 64 * (b % 6), y = 12 + 64 * (b / 6);
        switch (b % 3) {
            case 0:
                EDGEBOXSTYLE(x, y, w, h, 0, pagenum);
                break;
            case 1:
                EDGEBOX(x, y, w, h, kBg, kEdge, pagenum, TRANSHOLLOW, 0);
                break;
            case 2:
                EDGEBOXSTYLE(x, y, w, h, 0, pagenum, false, true);
                break;
        }
    }
    uint32_t pal[256];
    for (int i = 0; i < 256; i++) pal[i] = MASTER[i].col;
    const std::string ours = game_.file("ours.png"), script = game_.file("script.png");
    ASSERT_TRUE(
        write_png(ours, image_from_indices(page->image, page->w, page->h, page->pitch, pal)));
    FREEPAGE(pagenum);
    FRAME_UNLOAD(&page);

    const std::string golden = std::string(QEL_TEST_SOURCE_DIR) + "/gamedata/golden/box_page.png";
    const long ae = imagemagick_ae(ours, golden);
    ASSERT_GE(ae, 0) << "ImageMagick's compare must run (package imagemagick)";
    EXPECT_EQ(ae, 0) << "pixels differing from " << golden << "; ours is in " << ours;
    // The checked-in picture is the script's.
    ASSERT_EQ(run_program({"/usr/bin/python3",
                           std::string(QEL_TEST_SOURCE_DIR) + "/gamedata/make_box_page.py", script},
                          "/"),
              0)
        << "python3 must run";
    EXPECT_EQ(imagemagick_ae(script, golden), 0);
}
