/*
 * Checks how sprites are read without the cache: from a sprite-set document if the hook supplies
 * one, else from the old lumps, where missing data gives blank sprites of the usual size. The
 * second half builds "frameset" nodes by hand with Doc, turns them into Frame arrays and writes
 * arrays back. Tests prepare a lump or node, load it, compare pixels, frame ids and captured
 * Reports, and unload the frame. Refused input gives null.
 */
#include "graphics/spriteload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/spritecache.h"
#include "graphics/spriteset.h"
#include "graphics/spritetype.h"
#include "graphics_testing.h"
#include "sprite_testing.h"
#include "storage/reload.h"
#include "support/scoped.h"

namespace {

using namespace gfxtest;

// Coordinates are not checked, so they must lie inside w and h. Rows are stepped by pitch, which
// need not equal w.
int pixel(const Frame* f, int x, int y) {
    return f->image[y * f->pitch + x];
}

bool all_zero(const Frame* f) {
    for (int y = 0; y < f->h; y++)
        for (int x = 0; x < f->w; x++)
            if (pixel(f, x, y) != 0) return false;
    return true;
}

// ---- Old sprite lumps ----------------------------------------------------------------------------

TEST(SpriteLoad, A4BitLumpDecodesColumnByColumnHighNibbleUppermost) {
    GameFolder game;
    // In frame 2, x = 3, y = 4 is nibble 3 * 20 + 4 = 64, the high half of byte 32, and y = 5 is
    // the low half of the same byte, so 9 and 6 would trade places if the halves were swapped. The
    // pixel at 19,19 of frame 7 is the last nibble of the record, and record 0 has a colour of its
    // own to expose a wrong offset.
    make_lump({"pt", game.lump("pt4"), "20", "20", "8", "2", "1:2:3:4:9", "1:2:3:5:6",
               "1:7:19:19:15", "0:0:0:0:12"});
    Frame* fr = FRAME_LOAD_UNCACHED(SPRTYPEWALKABOUT, 1);
    ASSERT_NE(nullptr, fr);
    ASSERT_EQ(8, fr->arraylen);
    EXPECT_EQ(20, fr->w);
    EXPECT_EQ(9, pixel(&fr[2], 3, 4));
    EXPECT_EQ(6, pixel(&fr[2], 3, 5));
    EXPECT_EQ(0, pixel(&fr[2], 4, 4));
    EXPECT_EQ(15, pixel(&fr[7], 19, 19));
    EXPECT_TRUE(all_zero(&fr[0]));
    EXPECT_EQ(nullptr, fr->mask);
    for (int i = 0; i < 8; i++) EXPECT_EQ(DEFAULT_PT4_FRAMEIDS[i], fr[i].frameid);
    ASSERT_NE(nullptr, fr->sprset);
    EXPECT_EQ(fr, fr->sprset->FRAMES);
    EXPECT_NE(nullptr, fr->sprset->GLOBAL_ANIMATIONS);
    FRAME_UNLOAD(&fr);
    Frame* rec0 = FRAME_LOAD_4BIT(game.lump("pt4"), 0, 8, 20, 20);
    EXPECT_EQ(12, pixel(rec0, 0, 0));
    FRAME_UNLOAD(&rec0);
}

TEST(SpriteLoad, RecordsPastTheEndAndMissingLumpsAreBlankSpritesOfTheTabledSize) {
    GameFolder game;
    make_lump({"pt", game.lump("pt4"), "20", "20", "8", "10", "9:0:0:0:3"});
    // The lump ends after 10 records, yet 1000 is an acceptable number to ask for, so the result
    // is blank and not null.
    Frame* far = FRAME_LOAD_UNCACHED(SPRTYPEWALKABOUT, 1000);
    ASSERT_NE(nullptr, far);
    for (int i = 0; i < far->arraylen; i++) EXPECT_TRUE(all_zero(&far[i])) << i;
    FRAME_UNLOAD(&far);
    Reports reports;
    // No pt0 lump was made: size and frame count come from the sprite type, and the default frame
    // ids and animations are still attached.
    Frame* hero = FRAME_LOAD_UNCACHED(SPRTYPEHERO, 2);
    ASSERT_NE(nullptr, hero);
    EXPECT_TRUE(reports.logged("frame_load_4bit: could not open " + game.lump("pt0")));
    EXPECT_EQ(32, hero->w);
    EXPECT_EQ(40, hero->h);
    EXPECT_EQ(8, hero->arraylen);
    for (int i = 0; i < 8; i++) {
        EXPECT_TRUE(all_zero(&hero[i]));
        EXPECT_EQ(DEFAULT_PT0_FRAMEIDS[i], hero[i].frameid);
    }
    EXPECT_EQ(3u, hero->sprset->GLOBAL_ANIMATIONS->ANIMATIONS.size());
    FRAME_UNLOAD(&hero);
}

TEST(SpriteLoad, BadTypesAndRecordsAreRefused) {
    GameFolder game;
    struct Case {
        int type, record;
        const char* msg;
    };
    const Case cases[] = {
        {13, 0, "frame_load: invalid type=13 and rec=0"},
        {-1, 0, "frame_load: invalid type=-1 and rec=0"},
        {4, -1, "frame_load: invalid type=4 and rec=-1"},
        {4, 999999, "frame_load: invalid type=4 and rec=999999"},
    };
    for (const Case& c : cases) {
        Reports reports;
        EXPECT_EQ(nullptr, FRAME_LOAD_UNCACHED(c.type, c.record));
        ASSERT_EQ(1u, reports.all().size());
        EXPECT_EQ(c.msg, reports.all()[0].msg);
        EXPECT_EQ(errBug, reports.all()[0].level);
    }
    // The combined enemy type exists only in sprite-set documents.
    EXPECT_EQ(nullptr, FRAME_LOAD_UNCACHED(SPRTYPEENEMY, 0));
}

TEST(SpriteLoad, BackdropsAreMxsPagesWithASpriteSet) {
    GameFolder game;
    make_lump({"mxs", game.lump("mxs"), "2", "1:100:50:33"});
    Frame* fr = FRAME_LOAD_UNCACHED(SPRTYPEBACKDROP, 1);
    ASSERT_NE(nullptr, fr);
    EXPECT_EQ(33, pixel(fr, 100, 50));
    ASSERT_NE(nullptr, fr->sprset);
    EXPECT_EQ(nullptr, fr->sprset->GLOBAL_ANIMATIONS);
    FRAME_UNLOAD(&fr);
}

// No type has the value -5, so finding it unchanged proves that the hook was not called.
int g_asked_type = -5;
Frame* one_frame_document(int32_t sprtype, int32_t, bool expect_exists) {
    // The loader asks without insisting that the document exists, since it can fall back on the
    // old lumps.
    EXPECT_FALSE(expect_exists);
    g_asked_type = sprtype;
    return FRAME_NEW(3, 3, 1, true);
}

TEST(SpriteLoad, ASpriteSetDocumentComesBeforeTheOldLumps) {
    GameFolder game;
    spriteload_hooks.rgfx_load_spriteset = one_frame_document;
    // The fake's 3x3 frame can't be mistaken for one from a lump, such as the 32x40 hero. The
    // enemy type loads here, though without a document it gives null.
    for (int type : {SPRTYPEHERO, SPRTYPEBACKDROP, SPRTYPEENEMY}) {
        Frame* fr = FRAME_LOAD_UNCACHED(type, 0);
        ASSERT_NE(nullptr, fr);
        EXPECT_EQ(3, fr->w);
        EXPECT_EQ(type, g_asked_type);
        FRAME_UNLOAD(&fr);
    }
    // Tilesets never ask.
    g_asked_type = -5;
    Frame* tileset = FRAME_LOAD_UNCACHED(SPRTYPETILESET, 0);
    EXPECT_EQ(320, tileset->w);
    EXPECT_EQ(-5, g_asked_type);
    FRAME_UNLOAD(&tileset);
    spriteload_hooks.rgfx_load_spriteset = nullptr;
}

// A load over 0.1 s by the graphics clock is logged.
double g_now = 0;
TEST(SpriteLoad, SlowLoadsAreLogged) {
    GameFolder game;
    const AllmodexClock saved = allmodex_clock;
    // Each reading moves the clock on by 0.14 s, so the readings before and after the load are 140
    // ms apart without any waiting.
    allmodex_clock.now = [] { return g_now += 0.14; };
    Reports reports;
    Frame* fr = FRAME_LOAD_UNCACHED(SPRTYPEPORTRAIT, 4);
    allmodex_clock = saved;
    EXPECT_TRUE(reports.logged("FRAME_LOAD_UNCACHED(8, 4) took 140ms"));
    FRAME_UNLOAD(&fr);
}

TEST(SpriteLoad, GraphicsFilesOfTheGameOrTheDefaultGraphics) {
    GameFolder game;
    // A bare extension is added to the game's path, while a name with a dot is taken as a file in
    // the game's folder.
    EXPECT_EQ(game.lump("pt4"), GRAPHICS_FILE("pt4"));
    EXPECT_EQ(game.file("walkabouts.rgfx"), GRAPHICS_FILE("walkabouts.rgfx"));
    qeltest::ScopedHooks<SpriteLoadHooks> saved{spriteload_hooks};
    spriteload_hooks.game = nullptr;
    qeltest::TempDir dir;
    qeltest::InFolder here(dir.path());
    std::filesystem::create_directory(dir.file("defaultgfx"));
    // The path is relative, so the test first moves into a temporary folder. The folder defaultgfx
    // exists but the lump doesn't: only the folder is needed to get a name, and once it is gone
    // the result is empty.
    EXPECT_EQ("defaultgfx/qelmarin.pt4", GRAPHICS_FILE("pt4"));
    EXPECT_EQ("defaultgfx/heroes.rgfx", GRAPHICS_FILE("heroes.rgfx"));
    std::filesystem::remove(dir.file("defaultgfx"));
    EXPECT_EQ("", GRAPHICS_FILE("pt4"));
}

// ---- The "frameset" node ---------------------------------------------------------------------

struct Doc {
    // Nodes stay usable only while their Doc lives, as freeing the document frees its tree.
    RELOAD::DOC* doc = RELOAD::CREATEDOCUMENT();
    RELOAD::NODE* root = nullptr;
    Doc() {
        root = RELOAD::CREATENODE(doc, "spriteset");
        RELOAD::SETROOTNODE(doc, root);
    }
    ~Doc() { RELOAD::FREEDOCUMENT(doc); }
    // A "frameset" with the given header and one "frame" per id, each w*h
    // bytes of the id + 1 (image_len -1: that length instead).
    RELOAD::NODE* frameset(int w, int h, std::vector<int> ids, int format = 0, int bits = 8,
                           int image_len = -1) {
        RELOAD::NODE* fs = RELOAD::APPENDCHILDNODE(root, "frameset");
        RELOAD::APPENDCHILDNODE(fs, "w", w);
        RELOAD::APPENDCHILDNODE(fs, "h", h);
        RELOAD::APPENDCHILDNODE(fs, "format", format);
        RELOAD::APPENDCHILDNODE(fs, "bits", bits);
        for (int id : ids) {
            RELOAD::NODE* f = RELOAD::APPENDCHILDNODE(fs, "frame");
            RELOAD::APPENDCHILDNODE(f, "id", id);
            // 4x3 at 8 bits is 12 bytes, 5x5 at 32 bits is 100. Filling with id + 1 keeps id 0
            // distinct from a cleared frame.
            const int len = image_len >= 0 ? image_len : w * h * bits / 8;
            RELOAD::APPENDCHILDNODE(f, "image", std::string(len, (char)(id + 1)));
        }
        return fs;
    }
};

TEST(FramesetNode, FrameIdsOutOfOrderAreReportedAndTheirFramesCleared) {
    Doc d;
    Reports reports;
    // The second 1 does not rise above the id before it. Its frame still counts towards the length
    // of 3, but its bytes of 2 are not used.
    Frame* fr = FRAMESET_FROM_NODE(d.frameset(4, 3, {0, 1, 1}));
    ASSERT_NE(nullptr, fr);
    ASSERT_EQ(3, fr->arraylen);
    EXPECT_EQ(Rows(3, std::vector<int>(4, 1)), rows_of(&fr[0]));
    EXPECT_EQ(Rows(3, std::vector<int>(4, 2)), rows_of(&fr[1]));
    EXPECT_TRUE(all_zero(&fr[2]));
    ASSERT_EQ(1u, reports.all().size());
    EXPECT_EQ("READ_FRAME_NODE: corrupt .rgfx file; frameids not in order: 1 follows 1",
              reports.all()[0].msg);
    EXPECT_EQ(errShowError, reports.all()[0].level);
    FRAME_UNLOAD(&fr);
}

TEST(FramesetNode, BadHeadersAreRefused) {
    struct Case {
        int w, h, format, bits;
        bool frames;
        const char* msg;
    };
    const Case cases[] = {
        {4, 4, 1, 8, true, "FRAMESET_FROM_NODE: unsupported data format 1"},
        {2049, 10, 0, 8, true, "FRAMESET_FROM_NODE: bad size 2049,10"},
        {10, 0, 0, 8, true, "FRAMESET_FROM_NODE: bad size 10,0"},
        {4, 4, 0, 8, false, "FRAMESET_FROM_NODE: no frames!"},
        {4, 4, 0, 16, true, "frameset_from_node: Unsupported graphics bitdepth 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        Doc d;
        // The image length is 0, so the pixels would be bad too; the single report shows that the
        // header is judged first.
        RELOAD::NODE* fs = d.frameset(c.w, c.h, c.frames ? std::vector<int>{0} : std::vector<int>{},
                                      c.format, c.bits, 0);
        Reports reports;
        EXPECT_EQ(nullptr, FRAMESET_FROM_NODE(fs));
        ASSERT_EQ(1u, reports.all().size());
        EXPECT_EQ(c.msg, reports.all()[0].msg);
        EXPECT_EQ(errShowError, reports.all()[0].level);
    }
}

// A frame without its pixels gets defined ones: 8-bit cleared, 32-bit a cleared Surface.
TEST(FramesetNode, FramesWithMissingOrShortImagesAreCleared) {
    for (int bits : {8, 32}) {
        SCOPED_TRACE(bits);
        Doc d;
        RELOAD::NODE* fs = d.frameset(5, 5, {0, 3}, 0, bits, 7);
        // The first frame now has no image and the second has 7 bytes where 25 or 100 are needed,
        // so both failures occur and each gives a report.
        RELOAD::FREENODE(RELOAD::GETCHILDBYNAME(RELOAD::FIRSTCHILD(fs, "frame"), "image"));
        Reports reports;
        Frame* fr = FRAMESET_FROM_NODE(fs);
        ASSERT_NE(nullptr, fr);
        EXPECT_EQ(2, reports.all().size());
        EXPECT_TRUE(reports.saw("frame_from_node: Couldn't load image; data missing or bad length (7 for 5,5, bitdepth=" + std::to_string(bits) + ")"));
        for (int i = 0; i < 2; i++) {
            if (bits == 8) {
                EXPECT_TRUE(all_zero(&fr[i]));
            } else {
                ASSERT_NE(nullptr, fr[i].surf);
                for (int p = 0; p < 25; p++) EXPECT_EQ(0u, fr[i].surf->pixel32(p % 5, p / 5).col);
            }
        }
        EXPECT_EQ(3, fr[1].frameid);
        FRAME_UNLOAD(&fr);
    }
}

TEST(FramesetNode, ArraysRoundTripThroughTheNode) {
    for (bool surface : {false, true}) {
        SCOPED_TRACE(surface);
        Frame* fr = FRAME_NEW(3, 2, 2, true, false, surface);
        // The ids rise, as the reader requires, but leave a gap, so they must be stored and not
        // renumbered.
        fr[0].frameid = 4;
        fr[1].frameid = 10;
        if (surface) {
            // Four different bytes would reveal a swapped channel. The 8-bit branch sets the same
            // place, as 1 * 3 + 2 = 5.
            fr[1].surf->pixel32(2, 1).col = 0x11223344;
        } else {
            fr[1].image[5] = 7;
        }
        Doc d;
        RELOAD::NODE* fs = FRAMESET_TO_NODE(fr, d.root);
        ASSERT_NE(nullptr, fs);
        EXPECT_EQ("frameset", RELOAD::NODENAME(fs));
        EXPECT_EQ(surface ? 32 : 8, RELOAD::GETCHILDNODEINT(fs, "bits"));
        // The default of -1 tells a stored 0 from a missing child.
        EXPECT_EQ(0, RELOAD::GETCHILDNODEINT(fs, "format", -1));
        Frame* back = FRAMESET_FROM_NODE(fs);
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(2, back->arraylen);
        EXPECT_EQ(4, back[0].frameid);
        EXPECT_EQ(10, back[1].frameid);
        if (surface)
            EXPECT_EQ(0x11223344u, back[1].surf->pixel32(2, 1).col);
        else
            EXPECT_EQ((Rows{{0, 0, 0}, {0, 0, 7}}), rows_of(&back[1]));
        FRAME_UNLOAD(&back);
        FRAME_UNLOAD(&fr);
    }
}

TEST(FramesetNode, OnlyWholeArraysAreWrittenAndMasksAreNot) {
    Frame* fr = FRAME_NEW(2, 2, 2, true, true);
    Doc d;
    Reports reports;
    EXPECT_EQ(nullptr, FRAMESET_TO_NODE(&fr[1], d.root));
    EXPECT_TRUE(reports.saw("frameset_to_node: not first Frame in array"));
    EXPECT_EQ(errShowBug, reports.all()[0].level);
    // A mask costs only a warning: the node is still written, without it.
    EXPECT_NE(nullptr, FRAMESET_TO_NODE(fr, d.root));
    EXPECT_TRUE(reports.logged("WARNING: frameset_to_node can't save masks"));
    FRAME_UNLOAD(&fr);
}

}  // namespace
