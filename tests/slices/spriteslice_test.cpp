// The Sprite slice over a fixture game (three walkabout sets of 4 frames of
// 20 x 20 and a backdrop, from the fixture-game writer) and asset PNGs made
// by tests/slices/make_asset_png.py in a temporary folder that FINDDATAFILE
// searches. Drawings are compared with pages the tests compose pixel by pixel.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/folders.h"
#include "gamedata/genwords.h"
#include "gamedata/masterpal.h"
#include "graphics/dissolve.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "slices/shapeslices.h"
#include "slices/slicetypes_testing.h"
#include "slices/spriteslice.h"
#include "storage/reload.h"
#include "support/child_process.h"
#include "support/pal_lump.h"
#include "support/reload_writer.h"
#include "support/scoped.h"

namespace {

using namespace qeltest;
using slicetest::TypedSliceTest;

class SpriteSlices : public TypedSliceTest {
  protected:
    void SetUp() override {
        TypedSliceTest::SetUp();
        FixtureGame g;
        g.put_graphics();
        g.put("walkabouts.rgfx", reload_bytes(rgfx_document({fixture_pattern_set(0, 4, 20, 20),
                                                             fixture_pattern_set(1, 4, 20, 20),
                                                             fixture_pattern_set(2, 4, 20, 20)})));
        g.gen[30] = 2;  // the last walkabout
        g.put("backdrops.rgfx", reload_bytes(rgfx_document({fixture_pattern_set(0, 1, 32, 20)})));
        g.gen[genNumBackdrops] = 1;
        g.write_folder(game_dir_.path().string());
        const std::string gen = g.lump_name("gen");
        game_ = std::make_unique<OpenGame>(game_dir_.path().string(), gen.substr(0, gen.size() - 4));
        XBLOAD(GAME + ".gen", GEN, "no .gen");
        const MasterColours colours = fixture_master();
        for (int i = 0; i < 256; i++) {
            MASTER[i].r = static_cast<uint8_t>(colours[i] >> 16);
            MASTER[i].g = static_cast<uint8_t>(colours[i] >> 8);
            MASTER[i].b = static_cast<uint8_t>(colours[i]);
            MASTER[i].a = 255;
        }
        notices_.clear();
        error_hooks.notification = [](const std::string& msg, bool) {
            notices_.push_back(msg);
            return 0;
        };
    }
    void TearDown() override {
        TypedSliceTest::TearDown();  // the slices go before the sprite cache
        game_.reset();
    }

    // A walkabout slice of the set at (x, y).
    Slice* walkabout(int32_t set, int32_t x = 0, int32_t y = 0) {
        Slice* sl = root(slSprite);
        sl->X = x;
        sl->Y = y;
        ChangeSpriteSlice(sl, SPRTYPEWALKABOUT, set);
        return sl;
    }
    // Frame f of pattern set n drawn at (x, y) through palette pal (the
    // fixture's palette p maps colour i to 16p + i), colour 0 clear, each
    // pixel taken from (sx(x), sy(y)) of the frame.
    int composed(int n, int f, int x0, int y0, int pal, bool fliph = false, bool flipv = false) {
        const int p = expected_page();
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 20; x++) {
                const int sx = fliph ? 19 - x : x, sy = flipv ? 19 - y : y;
                const int v = (sx + 2 * sy + f + n) % 16;
                if (v) VPAGES[p]->image[(y0 + y) * VPAGES[p]->pitch + x0 + x] = static_cast<uint8_t>(16 * pal + v);
            }
        return p;
    }
    static std::string addr(const Slice* sl) { return std::to_string(reinterpret_cast<uintptr_t>(sl)); }

    TempDir game_dir_;
    std::unique_ptr<OpenGame> game_;
    static inline std::vector<std::string> notices_;
};

TEST_F(SpriteSlices, AWalkaboutFrameDrawsThroughItsPaletteAndSizesTheSlice) {
    Slice* sl = walkabout(1, 30, 40);
    EXPECT_EQ(sl->Width, 20);
    EXPECT_EQ(sl->Height, 20);
    EXPECT_EQ(SpriteSliceNumFrames(sl), 4);
    ChangeSpriteSlice(sl, -2, -1, -2, 2);
    DrawSlice(sl, page());
    EXPECT_EQ(differences(composed(1, 2, 30, 40, 1)), std::vector<std::string>{});
    // Palette 3 asked for.
    ChangeSpriteSlice(sl, -2, -1, 3);
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(sl, page());
    EXPECT_EQ(differences(composed(1, 2, 30, 40, 3)), std::vector<std::string>{});
    // Mirrored, as the test's own loop mirrors it.
    ChangeSpriteSlice(sl, -2, -1, -2, -1, YES);
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(sl, page());
    EXPECT_EQ(differences(composed(1, 2, 30, 40, 3, true)), std::vector<std::string>{});
    ChangeSpriteSlice(sl, -2, -1, -2, -1, NO, YES);
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(sl, page());
    EXPECT_EQ(differences(composed(1, 2, 30, 40, 3, false, true)), std::vector<std::string>{});
    // The kept picture was not touched by the flips.
    ChangeSpriteSlice(sl, -2, -1, -2, -1, NO, NO);
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(sl, page());
    EXPECT_EQ(differences(composed(1, 2, 30, 40, 3)), std::vector<std::string>{});
    expect_quiet();
}

TEST_F(SpriteSlices, AFillingSliceKeepsItsFilledSide) {
    Slice* sl = root(slSprite);
    sl->Fill = YES;
    sl->FillMode = SLICEFILLHORIZ;
    sl->Width = 77;
    sl->Height = 5;
    ChangeSpriteSlice(sl, SPRTYPEBACKDROP, 0);
    EXPECT_EQ(sl->Width, 77);
    EXPECT_EQ(sl->Height, 20);
    expect_quiet();
}

TEST_F(SpriteSlices, ChangesTheirKeepValuesAndRefusals) {
    Slice* sl = walkabout(0);
    SPRITESLICEDATA* dat = GetSpriteSliceData(sl);
    ChangeSpriteSlice(sl, -2, -1, 2, 1);
    ChangeSpriteSlice(sl, -1, 1);
    EXPECT_EQ(take("REPORTERR"), std::vector<std::string>{"Invalid sprite type -1"});
    EXPECT_EQ(dat->Record, 0);
    ChangeSpriteSlice(sl, -2, 5);
    EXPECT_EQ(dat->SpriteType, SPRTYPEWALKABOUT);
    EXPECT_EQ(dat->Record, 2);  // the last walkabout
    EXPECT_EQ(dat->Pal, 2);
    EXPECT_EQ(dat->Frame, 1);
    EXPECT_EQ(dat->Trans, YES);
    expect_quiet();

    // A backdrop has no palette.
    ChangeSpriteSlice(sl, SPRTYPEBACKDROP, 0);
    EXPECT_EQ(dat->Paletted, NO);
    EXPECT_EQ(sl->Width, 32);
    ChangeSpriteSlice(sl, -2, -1, 3);
    const std::vector<slicetest::Reported> got = take_reports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, "Attempt to set a palette (3) on an unpaletted Backdrop sprite slice");
    EXPECT_EQ(got[0].level, 5);
    EXPECT_EQ(dat->Pal, 2);
    // A frame past the picture's is lowered when the picture changes.
    ChangeSpriteSlice(sl, SPRTYPEWALKABOUT, 1, -2, 3);
    EXPECT_EQ(dat->Frame, 3);
    ChangeSpriteSlice(sl, SPRTYPEBACKDROP);
    EXPECT_EQ(dat->Frame, 0);
    ChangeSpriteSlice(sl, -2, -2, -2, -1, -2, -2, NO);
    EXPECT_EQ(dat->Trans, NO);
    expect_quiet();
}

TEST_F(SpriteSlices, AFrameOutOfRangeIsReportedOnceAndFrameZeroDrawn) {
    Slice* sl = walkabout(2, 5, 6);
    ChangeSpriteSlice(sl, -2, -1, -2, 7);
    EXPECT_EQ(GetSpriteSliceData(sl)->Frame, 7);
    DrawSlice(sl, page());
    DrawSlice(sl, page());
    const std::vector<slicetest::Reported> got = take_reports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, "out of range frame 7 for slice " + addr(sl));
    EXPECT_EQ(got[0].level, 8);
    EXPECT_EQ(GetSpriteSliceData(sl)->Frame, 0);
    // Walkabout 2's default palette is the fixture's guess for it: compare
    // with palette 0 asked for.
    ChangeSpriteSlice(sl, -2, -1, 0);
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(sl, page());
    EXPECT_EQ(differences(composed(2, 0, 5, 6, 0)), std::vector<std::string>{});
    expect_quiet();
}

TEST_F(SpriteSlices, DissolvesLastTheirLengthAndBoundTheirTicks) {
    Slice* sl = root(slSprite);
    SetSpriteToFrame(sl, FRAME_NEW(40, 30, 1, true), nullptr, -2);
    ASSERT_EQ(sl->Width, 40);
    ASSERT_EQ(sl->Height, 30);
    DissolveSpriteSlice(sl, 0, -1, 0, false, true);
    EXPECT_TRUE(SpriteSliceIsDissolving(sl, true));
    for (int i = 0; i < 7; i++) DrawSlice(sl, page());
    EXPECT_TRUE(SpriteSliceIsDissolving(sl, false)) << "(40 + 30) / 10 = 7 steps";
    DrawSlice(sl, page());
    EXPECT_FALSE(SpriteSliceIsDissolving(sl, false));

    struct Case {
        int32_t type, over, start;
        int32_t want_type, want_tick;
    };
    const Case cases[] = {{3, 10, 99, 3, 11}, {-4, 10, -5, 0, -1}, {99, -3, 5, 10, 0}, {1, 10, 11, 1, 11}};
    SPRITESLICEDATA* dat = GetSpriteSliceData(sl);
    for (const Case& c : cases) {
        DissolveSpriteSlice(sl, c.type, c.over, c.start, true, false);
        EXPECT_EQ(dat->D_Type, c.want_type) << c.type;
        EXPECT_EQ(dat->D_Tick, c.want_tick) << c.start;
        EXPECT_EQ(dat->D_Back, YES);
        EXPECT_FALSE(SpriteSliceIsDissolving(sl, true));
        EXPECT_TRUE(SpriteSliceIsDissolving(sl, false));
    }
    CancelSpriteSliceDissolve(sl);
    EXPECT_FALSE(SpriteSliceIsDissolving(sl, false));

    // Saved and loaded, a tick past the time survives up to the bound of the dissolve.
    DissolveSpriteSlice(sl, 2, 10, 11, false, false);
    RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
    RELOAD::NODE* node = RELOAD::CREATENODE(doc.get(), "");
    RELOAD::SETROOTNODE(doc.get(), node);
    RELOAD::SETCHILDNODE(node, "type", std::string("Sprite"));
    RELOAD::SETCHILDNODE(node, "sprtype", int64_t{4});
    RELOAD::SETCHILDNODE(node, "dissolving", int64_t{1});
    RELOAD::SETCHILDNODE(node, "d_time", int64_t{10});
    RELOAD::SETCHILDNODE(node, "d_tick", int64_t{11});
    RELOAD::SETCHILDNODE(node, "d_type", int64_t{40});
    Slice* back = root(slContainer);
    SliceLoadFromNode(back, node);
    EXPECT_EQ(GetSpriteSliceData(back)->D_Tick, 11);
    EXPECT_EQ(GetSpriteSliceData(back)->D_Type, 10);
    EXPECT_EQ(GetSpriteSliceData(back)->Dissolving, YES);
    RELOAD::SETCHILDNODE(node, "d_tick", int64_t{99});
    Slice* bounded = root(slContainer);
    SliceLoadFromNode(bounded, node);
    EXPECT_EQ(GetSpriteSliceData(bounded)->D_Tick, 11);
    expect_quiet();
}

TEST_F(SpriteSlices, SavedNodesAndLoadedTypes) {
    const auto names = [](Slice* sl) {
        RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
        RELOAD::NODE* node = RELOAD::CREATENODE(doc.get(), "");
        sl->Save(sl, node);
        std::vector<std::string> out;
        for (RELOAD::NODE* c = node->CHILDREN; c; c = c->NEXTSIB) out.push_back(c->NAME);
        return out;
    };
    Slice* wk = walkabout(1);
    ChangeSpriteSlice(wk, -2, -1, 2, 3, YES);
    EXPECT_EQ(names(wk), (std::vector<std::string>{"sprtype", "rec", "pal", "frame", "fliph", "trans"}));
    ChangeSpriteSlice(wk, SPRTYPEBACKDROP, 0);
    EXPECT_EQ(names(wk), (std::vector<std::string>{"sprtype", "rec", "fliph", "trans"}));

    Slice* given = root(slSprite);
    SetSpriteToFrame(given, FRAME_NEW(4, 4, 1, true), nullptr, -2);
    EXPECT_EQ(names(given), std::vector<std::string>{"sprtype"});
    const std::vector<slicetest::Reported> got = take_reports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, "SaveSpriteSlice: tried to save Frame sprite");
    EXPECT_EQ(got[0].level, 8);

    // "sprtype" 11 and 12 are types; below -1 and above 12 are reported and kept.
    struct Case {
        int64_t sprtype;
        bool reported;
    };
    for (const Case& c : {Case{11, false}, Case{12, false}, Case{13, true}, Case{-2, true}, Case{4, false}}) {
        RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
        RELOAD::NODE* node = RELOAD::CREATENODE(doc.get(), "");
        RELOAD::SETROOTNODE(doc.get(), node);
        RELOAD::SETCHILDNODE(node, "type", std::string("Sprite"));
        RELOAD::SETCHILDNODE(node, "sprtype", c.sprtype);
        Slice* sl = root(slContainer);
        SliceLoadFromNode(sl, node);
        EXPECT_EQ(GetSpriteSliceData(sl)->SpriteType, c.sprtype);
        EXPECT_EQ(GetSpriteSliceData(sl)->Trans, YES) << "no \"trans\" node";
        std::vector<std::string> reports;
        for (const auto& r : take_reports())
            if (r.channel == "REPORTERR") reports.push_back(r.msg + " " + std::to_string(r.level));
        if (c.reported)
            EXPECT_EQ(reports, std::vector<std::string>{"LoadSpriteSlice: Unknown type " + std::to_string(c.sprtype) +
                                                        " 7"});
        else
            EXPECT_EQ(reports, std::vector<std::string>{}) << c.sprtype;
    }
}

// A sprite slice's node from a saved game: type Sprite, shown, and the
// given integer properties.
RELOAD::NODE* saved_sprite(RELOAD::DOC* doc, const std::vector<std::pair<std::string, int64_t>>& props) {
    RELOAD::NODE* node = RELOAD::CREATENODE(doc, "");
    RELOAD::SETROOTNODE(doc, node);
    RELOAD::SETCHILDNODE(node, "type", std::string("Sprite"));
    RELOAD::SETCHILDNODE(node, "vis", int64_t{-1});
    for (const auto& [name, v] : props) RELOAD::SETCHILDNODE(node, name, v);
    return node;
}

// Reports a damaged save must not give: script errors of level 8 and above
// (an impossible engine state), bug screens and logged bugs.
std::vector<std::string> bug_level(const std::vector<slicetest::Reported>& got) {
    std::vector<std::string> out;
    for (const auto& r : got)
        if ((r.channel == "REPORTERR" && r.level >= 8) || r.channel == "showbug" ||
            r.msg.rfind("(BUG)", 0) == 0)
            out.push_back(r.channel + ": " + r.msg);
    return out;
}

// A saved record is held to those of its type (record 0, a blank picture,
// in a game with none) and a saved frame to the picture's, so the slice
// draws; a type no sprite has is reported at level 7 as it loads and then
// draws nothing without a report every frame.
TEST_F(SpriteSlices, SavedRecordsFramesAndTypesOutOfRangeDrawWithoutBugReports) {
    struct Case {
        const char* what;
        int64_t sprtype, rec, frame;
        int32_t want_rec, want_frame;
        bool shown;
    };
    const Case cases[] = {
        {"record below 0", SPRTYPEWALKABOUT, -1, 1, 0, 1, true},
        {"record past the last", SPRTYPEWALKABOUT, INT32_MAX, 2, 2, 2, true},
        {"frame below 0", SPRTYPEWALKABOUT, 1, -1, 1, 0, true},
        {"frame past the last", SPRTYPEWALKABOUT, 1, 4, 1, 3, true},
        {"frame at the end of the range", SPRTYPEWALKABOUT, 1, INT32_MAX, 1, 3, true},
        {"backdrop past the last", SPRTYPEBACKDROP, 1000000, 0, 0, 0, true},
        {"type past the last", 13, 0, 0, 0, 0, false},
        {"type at the end of the range", INT32_MIN, 5, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
        Slice* sl = root(slContainer);
        SliceLoadFromNode(sl, saved_sprite(doc.get(), {{"sprtype", c.sprtype},
                                                        {"rec", c.rec},
                                                        {"frame", c.frame},
                                                        {"pal", 1}}));
        const SPRITESLICEDATA* dat = GetSpriteSliceData(sl);
        EXPECT_EQ(dat->Record, c.want_rec);
        EXPECT_EQ(dat->Frame, c.want_frame);
        FRAME_CLEAR(page_frame(), 0);
        for (int i = 0; i < 3; i++) DrawSlice(sl, page());
        if (c.sprtype == SPRTYPEWALKABOUT) {
            EXPECT_EQ(differences(composed(c.want_rec, c.want_frame, 0, 0, 1)),
                      std::vector<std::string>{});
        }
        EXPECT_EQ(count_not(0) > 0, c.shown);
        EXPECT_EQ(bug_level(take_reports()), std::vector<std::string>{});
    }

    // Changed to or loaded as a backdrop far past the end: in a game without
    // backdrops, and in one whose count a script set past the last record
    // any sprite type can have.
    struct Count {
        const char* what;
        int32_t backdrops;  // gen word 100
        int32_t want_rec;
    };
    const Count counts[] = {{"no backdrops", 0, 0}, {"a count at the range's top", INT32_MAX, 999998}};
    for (const Count& n : counts) {
        SCOPED_TRACE(n.what);
        GEN[genNumBackdrops] = n.backdrops;
        Slice* changed = walkabout(0);
        ChangeSpriteSlice(changed, SPRTYPEBACKDROP, 1000000);
        EXPECT_EQ(GetSpriteSliceData(changed)->Record, n.want_rec);
        RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
        Slice* loaded = root(slContainer);
        SliceLoadFromNode(loaded, saved_sprite(doc.get(), {{"sprtype", SPRTYPEBACKDROP}, {"rec", 1000000}}));
        EXPECT_EQ(GetSpriteSliceData(loaded)->Record, n.want_rec);
        DrawSlice(changed, page());
        DrawSlice(loaded, page());
        EXPECT_EQ(bug_level(take_reports()), std::vector<std::string>{});
    }
}

// A saved dissolve can have any length and tick. Some styles walk every
// tick up to the current one on each draw (Flicker does), so the length is
// held to MAX_DISSOLVE_TICKS, also when it comes from a huge slice's size;
// a backward one counts its step from the end without overflow. Walking
// 2^31 ticks took tens of seconds a draw: the time bound is far above what
// the held lengths need.
TEST_F(SpriteSlices, DissolvesOfAnyLengthDrawAtOnce) {
    struct Case {
        int64_t time, tick, back;
        int32_t want_time, want_tick;
        bool gone;  // at or past the end: nothing shows
    };
    const Case cases[] = {
        {INT32_MAX, INT32_MAX - 1, NO, MAX_DISSOLVE_TICKS, MAX_DISSOLVE_TICKS + 1, true},
        {INT32_MAX, -1, YES, MAX_DISSOLVE_TICKS, -1, true},
        {MAX_DISSOLVE_TICKS, MAX_DISSOLVE_TICKS - 1, NO, MAX_DISSOLVE_TICKS, MAX_DISSOLVE_TICKS - 1, false},
    };
    const auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
        Slice* sl = root(slContainer);
        SliceLoadFromNode(sl, saved_sprite(doc.get(), {{"sprtype", SPRTYPEWALKABOUT},
                                                        {"dissolving", 1},
                                                        {"d_type", dissolveFlicker},
                                                        {"d_time", c.time},
                                                        {"d_tick", c.tick},
                                                        {"d_back", c.back}}));
        EXPECT_EQ(GetSpriteSliceData(sl)->D_Time, c.want_time);
        EXPECT_EQ(GetSpriteSliceData(sl)->D_Tick, c.want_tick);
        FRAME_CLEAR(page_frame(), 0);
        DrawSlice(sl, page());
        if (c.gone) {
            EXPECT_EQ(count_not(0), 0);
        }
    }
    // Given by a script.
    Slice* given = walkabout(1);
    DissolveSpriteSlice(given, dissolveFlicker, INT32_MAX, INT32_MAX, false, false);
    EXPECT_EQ(GetSpriteSliceData(given)->D_Time, MAX_DISSOLVE_TICKS);
    EXPECT_EQ(GetSpriteSliceData(given)->D_Tick, MAX_DISSOLVE_TICKS + 1);
    DrawSlice(given, page());
    // The default length, (width + height) / 10, of a slice filling a huge
    // parent: a backward dissolve from its start is at its last step.
    Slice* huge = root(slContainer);
    huge->Width = huge->Height = INT32_MAX;
    Slice* filling = NewSliceOfType(slSprite, huge, 0);
    filling->Fill = YES;
    ChangeSpriteSlice(filling, SPRTYPEWALKABOUT, 2);
    DissolveSpriteSlice(filling, dissolveFlicker, -1, 0, true, false);
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(huge, page());
    EXPECT_EQ(filling->Width, INT32_MAX);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    expect_quiet();
}

TEST_F(SpriteSlices, AssetsComeFromTheDataFoldersOnly) {
    TempDir top;
    const std::string work = top.file("work");
    std::filesystem::create_directories(work + "/data/sub");
    std::filesystem::create_directories(work + "/a");
    const std::string maker = std::string(QEL_TEST_SOURCE_DIR) + "/slices/make_asset_png.py";
    for (const std::string& png : {work + "/data/pic.png", work + "/data/sub/pic.png", top.file("x.png")})
        ASSERT_EQ(run_program({"/usr/bin/python3", maker, png, "6", "4"}, "/"), 0) << "python3 must run";
    InFolder in(work);

    Slice* sl = root(slSprite);
    sl->X = 3;
    sl->Y = 2;
    for (const char* name : {"pic.png", "sub\\pic.png", "sub/pic.png"}) {
        SetSpriteToAsset(sl, name, true);
        ASSERT_NE(GetSpriteSliceData(sl)->Img.SPRITE, nullptr) << name;
        EXPECT_EQ(sl->Width, 6) << name;
        EXPECT_EQ(sl->Height, 4) << name;
        FRAME_CLEAR(page_frame(), 0);
        DrawSlice(sl, page());
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 6; x++) EXPECT_EQ(pixel(3 + x, 2 + y), 1 + (x + 3 * y) % 10) << name << " " << x << "," << y;
    }
    expect_quiet();
    // Saved as an asset: no record, no palette.
    RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
    RELOAD::NODE* node = RELOAD::CREATENODE(doc.get(), "");
    sl->Save(sl, node);
    EXPECT_EQ(RELOAD::GETCHILDNODESTR(node, "asset", ""), "sub/pic.png");
    EXPECT_EQ(RELOAD::GETCHILDBYNAME(node, "rec"), nullptr);
    EXPECT_EQ(RELOAD::GETCHILDBYNAME(node, "pal"), nullptr);

    // Names that reach outside the data folders count as missing, though the file is there.
    const std::string outside = top.file("x.png");
    for (const std::string& name : {std::string("../x.png"), outside, std::string("a/../../x.png"),
                                    std::string("none.png"), std::string("data/../../x.png")}) {
        notices_.clear();
        sl->Width = 10;
        sl->Height = 6;
        SetSpriteToAsset(sl, name, true);
        ASSERT_EQ(notices_.size(), 1u) << name;
        EXPECT_EQ(notices_[0], "Data file missing:\ndata/" + name +
                                   "\nThe QELMARIN apparently isn't installed properly. Try reinstalling, or report "
                                   "this error.\nPress any key...");
        FRAME_CLEAR(page_frame(), 0);
        DrawSlice(sl, page());
        const int want = expected_page();
        DRAWLINE(VPAGES[want], 3, 2, 12, 7, 103);
        DRAWLINE(VPAGES[want], 12, 2, 3, 7, 103);
        EXPECT_EQ(differences(want), std::vector<std::string>{}) << name;
        take_reports();  // the message also went to the log
    }
    // Without warnings, nothing is said.
    SetSpriteToAsset(sl, "none.png", false);
    EXPECT_TRUE(notices_.size() == 1u);
    expect_quiet();
}

TEST_F(SpriteSlices, AMissingAssetOnAnEmptySliceHidesIt) {
    Slice* sl = root(slSprite);
    sl->Width = 0;
    sl->Height = 20;
    SetSpriteToAsset(sl, "none.png", false);
    EXPECT_EQ(take("showbug"), std::vector<std::string>{"frame_new: bad size 0*20*1"});
    DrawSlice(sl, page());
    const std::vector<slicetest::Reported> got = take_reports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, "null sprite ptr for slice");
    EXPECT_EQ(got[0].level, 8);
    EXPECT_EQ(sl->Visible, NO);
    EXPECT_EQ(count_not(0), 0);
}

// A missing asset on a slice whose saved size is at the end of the range:
// the stand-in cross is held to 4096 pixels a side.
TEST_F(SpriteSlices, AMissingAssetOnAHugeSliceStandsInWithABoundedCross) {
    Slice* sl = root(slSprite);
    sl->Width = INT32_MAX;
    sl->Height = INT32_MAX;
    SetSpriteToAsset(sl, "none.png", false);
    const Frame* cross = GetSpriteSliceData(sl)->Img.SPRITE;
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->w, 4096);
    EXPECT_EQ(cross->h, 4096);
    DrawSlice(sl, page());
    EXPECT_EQ(bug_level(take_reports()), std::vector<std::string>{});
}

TEST_F(SpriteSlices, StretchingNeeds32BitPages) {
    Slice* sl = walkabout(0);
    ScaleSpriteSlice(sl, XYPAIR(40, 10));
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"Disabled sprite 'Scaled': unsupported in 8-bit mode"});
    EXPECT_EQ(GetSpriteSliceData(sl)->Scaled, NO);
    EXPECT_EQ(sl->Width, 40);
    DrawSlice(sl, page());  // unstretched, it takes its picture's size again
    EXPECT_EQ(sl->Width, 20);
    EXPECT_EQ(sl->Height, 20);
    notices_.clear();
}

TEST_F(SpriteSlices, ZoomAndRotationDrawTemporaryCopies) {
    Slice* sl = walkabout(1, 10, 10);
    DrawSlice(sl, page());
    const int plain = count_not(0);
    ASSERT_GT(plain, 0);
    SPRITESLICEDATA* dat = GetSpriteSliceData(sl);
    Frame* kept = dat->Img.SPRITE;
    dat->Zoom = 2.0f;
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(sl, page());
    EXPECT_EQ(count_not(0), 4 * plain) << "every pixel doubled each way";
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            if (pixel(x, y)) {
                ASSERT_TRUE(x >= 10 && x < 50 && y >= 10 && y < 52) << x << "," << y;
            }
    // A quarter turn keeps about the pixels' number (the turn's rounding
    // drops a few at the edges) and the kept picture.
    dat->Zoom = 1.0f;
    dat->Rotate = 90;
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(sl, page());
    EXPECT_GT(count_not(0), plain * 9 / 10);
    EXPECT_LE(count_not(0), plain);
    EXPECT_EQ(dat->Img.SPRITE, kept);
    EXPECT_EQ(sl->Width, 20);
    // With a dissolve on top of the turn (the copies of both steps are
    // released, ASan watching): its last step shows nothing.
    DissolveSpriteSlice(sl, 0, 4, 2, false, true);
    for (int i = 0; i < 2; i++) DrawSlice(sl, page());
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(sl, page());  // step 4 of 4: all gone, and the dissolve ends
    EXPECT_EQ(count_not(0), 0);
    EXPECT_FALSE(SpriteSliceIsDissolving(sl, false));
    expect_quiet();
}

// 32-bit video pages for one scope.
struct Pages32 {
    Pages32() { SWITCH_TO_32BIT_VPAGES(); }
    ~Pages32() { SWITCH_TO_8BIT_VPAGES(); }
};

TEST_F(SpriteSlices, On32BitPagesAPictureIsStretchedOncePerSize) {
    Pages32 pages;
    Slice* sl = walkabout(1, 10, 10);
    ChangeSpriteSlice(sl, -2, -1, -2, -1, YES);
    ScaleSpriteSlice(sl, XYPAIR(40, 30));
    SPRITESLICEDATA* dat = GetSpriteSliceData(sl);
    ASSERT_NE(dat->Img.SPRITE, nullptr);
    EXPECT_EQ(dat->Scaled, YES);
    EXPECT_EQ(dat->Img.SPRITE->w, 40);
    EXPECT_EQ(dat->Img.SPRITE->h, 30);
    EXPECT_EQ(dat->Img.SPRITE->image, nullptr) << "a 32-bit copy";
    EXPECT_EQ(dat->Img.PAL, nullptr) << "its colours are in the copy";
    Frame* stretched = dat->Img.SPRITE;
    DrawSlice(sl, page());
    DrawSlice(sl, page());
    EXPECT_EQ(dat->Img.SPRITE, stretched) << "kept between draws";
    EXPECT_EQ(dat->FlipHoriz, NO) << "32-bit pictures are not mirrored";
    // A new size stretches again.
    sl->Width = 25;
    DrawSlice(sl, page());
    ASSERT_NE(dat->Img.SPRITE, nullptr);
    EXPECT_EQ(dat->Img.SPRITE->w, 25);
    EXPECT_EQ(sl->Width, 25);
    expect_quiet();
}

TEST_F(SpriteSlices, ThirtyTwoBitAssetsNeedThirtyTwoBitPages) {
    TempDir top;
    std::filesystem::create_directories(top.file("data"));
    const std::string maker = std::string(QEL_TEST_SOURCE_DIR) + "/slices/make_asset_png.py";
    ASSERT_EQ(run_program({"/usr/bin/python3", maker, top.file("data/pic.png"), "6", "4"}, "/"), 0);
    InFolder in(top.path());
    Slice* sl = root(slSprite);
    sl->Width = 5;
    sl->Height = 5;
    GetSpriteSliceData(sl)->Load_Asset_As_32bit = YES;
    SetSpriteToAsset(sl, "pic.png", true);
    EXPECT_EQ(GetSpriteSliceData(sl)->Load_Asset_As_32bit, NO);
    ASSERT_EQ(notices_.size(), 2u);
    EXPECT_EQ(notices_[0], "Disabled load_asset_as_32bit: unsupported in 8-bit mode\nPress any key...");
    EXPECT_EQ(notices_[1].substr(0, 31), "Data file corrupt:\ndata/pic.png");
    EXPECT_EQ(sl->Width, 5) << "the placeholder";
    take_reports();
    // Loaded again, in 8 bits.
    SpriteSliceUpdate(sl);
    EXPECT_EQ(sl->Width, 6);
    {
        Pages32 pages;
        GetSpriteSliceData(sl)->Load_Asset_As_32bit = YES;
        SpriteSliceUpdate(sl);
        ASSERT_NE(GetSpriteSliceData(sl)->Img.SPRITE, nullptr);
        EXPECT_EQ(GetSpriteSliceData(sl)->Img.SPRITE->image, nullptr) << "a 32-bit picture";
        EXPECT_EQ(sl->Width, 6);
        EXPECT_EQ(GetSpriteSliceData(sl)->Trans, NO) << "32-bit pictures have no clear colour";
    }
    expect_quiet();
}

TEST_F(SpriteSlices, WrongTypesAndNullSlices) {
    Slice* rect = root(slRectangle);
    ChangeSpriteSlice(rect, 4);
    DissolveSpriteSlice(rect, 0, 5, 0, false, false);
    CancelSpriteSliceDissolve(rect);
    ScaleSpriteSlice(rect, XYPAIR(4, 4));
    EXPECT_FALSE(SpriteSliceIsDissolving(rect, false));
    std::vector<std::string> lines;
    for (const auto& r : take_reports()) lines.push_back(r.msg + " " + std::to_string(r.level));
    EXPECT_EQ(lines, (std::vector<std::string>{"Attempt to use Rectangle slice " + addr(rect) + " as a sprite 5",
                                               "Attempt to dissolve Rectangle slice " + addr(rect) + " as a sprite 5",
                                               "CancelSpriteSliceDissolve: bad slice type 5",
                                               "ScaleSpriteSlice: only works on sprites, not Rectangle 5"}));
    EXPECT_EQ(SpriteSliceNumFrames(rect), 0);
    ChangeSpriteSlice(nullptr, 4);
    DissolveSpriteSlice(nullptr, 0, 5, 0, false, false);
    EXPECT_FALSE(SpriteSliceIsDissolving(nullptr, false));
    EXPECT_EQ(GetSpriteSliceData(nullptr), nullptr);
    SetSpriteToFrame(nullptr, nullptr, nullptr, -2);
    EXPECT_EQ(take("DEBUG"),
              (std::vector<std::string>{"SpriteSliceNumFrames: invalid ptr", "ChangeSpriteSlice null ptr",
                                        "DissolveSpriteSlice null ptr", "SpriteSliceIsDissolving null ptr",
                                        "GetSpriteSliceData null ptr", "SetSpriteToFrame null ptr"}));
    SetSpriteToAsset(nullptr, "x", false);
    EXPECT_EQ(take("showbug"), std::vector<std::string>{"SETSPRITETOASSET: null ptr"});
}

TEST_F(SpriteSlices, ClonesLoadTheirOwnPicture) {
    Slice* sl = walkabout(1, 0, 0);
    ChangeSpriteSlice(sl, -2, -1, 3, 2, YES);
    GetSpriteSliceData(sl)->Rotate = 90;
    Slice* copy = CloneSliceTree(sl, false, false);
    ASSERT_NE(copy, nullptr);
    const SPRITESLICEDATA* c = GetSpriteSliceData(copy);
    EXPECT_EQ(c->Record, 1);
    EXPECT_EQ(c->Pal, 3);
    EXPECT_EQ(c->Frame, 2);
    EXPECT_EQ(c->FlipHoriz, YES);
    EXPECT_EQ(c->Rotate, 0);
    DrawSlice(copy, page());
    EXPECT_EQ(differences(composed(1, 2, 0, 0, 3, true)), std::vector<std::string>{});
    DeleteSlice(copy);
    expect_quiet();
}

}  // namespace
