/*
 * Writes Frames into RELOAD documents with WRITE_FRAME_NODE, reads them back with READ_FRAME_NODE,
 * and checks the stored bytes, the ids and the resulting pictures. Every test hangs its frame
 * nodes under the root of its own Doc. The reading loops walk those nodes in document order and
 * pass one lastid through all their calls, because the order check needs the id that came before.
 * Damaged input must give a report and a zeroed picture rather than leftover memory.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/frame.h"
#include "graphics_testing.h"
#include "storage/reload.h"

namespace {

using namespace gfxtest;

// The member initialiser creates doc before the constructor body needs it. Nodes taken from the
// document must not be used once the Doc has left scope.
struct Doc {
    RELOAD::DOC* doc = RELOAD::CREATEDOCUMENT();
    RELOAD::NODE* root = nullptr;
    Doc() {
        root = RELOAD::CREATENODE(doc, "frameset");
        RELOAD::SETROOTNODE(doc, root);
    }
    ~Doc() { RELOAD::FREEDOCUMENT(doc); }
};

TEST(FrameNode, WritesRowsWithoutPadding) {
    struct Case {
        bool surface;
        int bits;
        size_t want;
    };
    // 20 * 20 pixels take 400 bytes at one byte each and 1600 at four, so padded rows would show
    // up as a longer image.
    const Case cases[] = {{false, 8, 400}, {true, 32, 1600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Doc d;
        Frame* fr = FRAME_NEW(20, 20, 1, true, false, c.surface);
        fr->frameid = 6;
        if (c.surface) {
            gfx_surfaceFill(0, nullptr, fr->surf);
            fr->surf->pixel32(19, 19).col = 0x11223344;
        } else {
            fr->image[399] = 9;
        }
        WRITE_FRAME_NODE(fr, d.root, c.bits);
        RELOAD::NODE* node = RELOAD::FIRSTCHILD(d.root, "frame");
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(6, RELOAD::GETCHILDNODEINT(node, "id"));
        const std::string image = RELOAD::GETCHILDNODESTR(node, "image");
        ASSERT_EQ(c.want, image.size());
        if (c.surface) {
            // The last pixel starts at byte 1600 - 4 = 1596, and 0x11223344 is stored lowest byte
            // first.
            EXPECT_EQ(std::string("\x44\x33\x22\x11", 4), image.substr(1596));
        } else {
            EXPECT_EQ(9, image[399]);
        }
        FRAME_UNLOAD(&fr);
    }
}

// A depth other than the Surface's own still reads only the Surface's pixels.
TEST(FrameNode, ADepthUnlikeTheSurfaceReadsNothingBeyondIt) {
    Surface* surf = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreate(3, 2, SF_8bit, SU_Source, &surf));
    for (int i = 0; i < 6; i++) surf->pPaletteData[i] = (uint8_t)(i + 1);
    Frame* fr = FRAME_WITH_SURFACE(surf);
    // The Frame holds its own reference, so the pixels survive this release until FRAME_UNLOAD.
    gfx_surfaceDestroy(&surf);
    Doc d;
    WRITE_FRAME_NODE(fr, d.root, 32);
    RELOAD::NODE* image = RELOAD::GETCHILDBYNAME(RELOAD::GETCHILDBYNAME(d.root, "frame"), "image");
    ASSERT_NE(nullptr, image);
    // 3 * 2 pixels at four bytes make 24, so the second row starts at byte 12. Only the three
    // bytes per row that the 8-bit Surface can supply are compared.
    ASSERT_EQ(24, RELOAD::GETZSTRINGSIZE(image));
    const uint8_t* got = reinterpret_cast<const uint8_t*>(RELOAD::GETZSTRING(image));
    EXPECT_EQ(0, memcmp(got, "\x01\x02\x03", 3));
    EXPECT_EQ(0, memcmp(got + 12, "\x04\x05\x06", 3));
    FRAME_UNLOAD(&fr);
}

TEST(FrameNode, ViewsWriteTheirOwnRows) {
    Doc d;
    Frame* base = frame_from_rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    Frame* v = FRAME_NEW_VIEW(base, 1, 1, 2, 2);
    WRITE_FRAME_NODE(v, d.root, 8);
    // The view starts at base pixel (1,1), which is 5. The writer has to step by the base's pitch
    // of 3, passing over the 7 that lies between 6 and 8.
    EXPECT_EQ(std::string("\x05\x06\x08\x09", 4),
              RELOAD::GETCHILDNODESTR(RELOAD::FIRSTCHILD(d.root, "frame"), "image"));
    FRAME_UNLOAD(&v);
    FRAME_UNLOAD(&base);
}

TEST(FrameNode, ReadsBackAndRefusesIdsOutOfOrder) {
    Doc d;
    Frame* src = FRAME_NEW(3, 2, 3);
    for (int i = 0; i < 3; i++) fill_pattern(&src[i], i);
    src[2].frameid = 1;  // ids 0, 1, 1
    for (int i = 0; i < 3; i++) WRITE_FRAME_NODE(&src[i], d.root, 8);
    Frame* back = FRAME_NEW(3, 2, 3);  // pixels unset, as the frameset reader makes them
    // Known junk, so the zeros expected in the refused frame can't be there by chance.
    memset(back[2].image, 0xAB, 6);
    Reports reports;
    // Starts below 0 so that a first id of 0 counts as increasing.
    int lastid = -1;
    int i = 0;
    for (RELOAD::NODE* n = RELOAD::FIRSTCHILD(d.root, "frame"); n;
         n = RELOAD::NEXTSIBLING(n, "frame"))
        READ_FRAME_NODE(&back[i++], n, 8, lastid);
    EXPECT_EQ(rows_of(&src[0]), rows_of(&back[0]));
    EXPECT_EQ(rows_of(&src[1]), rows_of(&back[1]));
    ASSERT_EQ(1u, reports.all().size());
    EXPECT_EQ("READ_FRAME_NODE: corrupt .rgfx file; frameids not in order: 1 follows 1",
              reports.all()[0].msg);
    EXPECT_EQ(1, reports.levels(errShowError));
    // The refused frame is cleared rather than left with whatever was there.
    EXPECT_EQ(Rows(2, std::vector<int>(3, 0)), rows_of(&back[2]));
    FRAME_UNLOAD(&src);
    FRAME_UNLOAD(&back);
}

TEST(FrameNode, IdsThatIncreaseWithGapsReadFine) {
    Doc d;
    Frame* src = FRAME_NEW(2, 2, 3);
    const int ids[3] = {0, 5, 9};
    for (int i = 0; i < 3; i++) {
        fill_pattern(&src[i], i);
        src[i].frameid = ids[i];
        WRITE_FRAME_NODE(&src[i], d.root, 8);
    }
    Frame* back = FRAME_NEW(2, 2, 3);
    Reports reports;
    int lastid = -1, i = 0;
    for (RELOAD::NODE* n = RELOAD::FIRSTCHILD(d.root, "frame"); n;
         n = RELOAD::NEXTSIBLING(n, "frame"))
        READ_FRAME_NODE(&back[i++], n, 8, lastid);
    EXPECT_TRUE(reports.all().empty());
    // The reader updates lastid through a reference, which leaves it at the last id read.
    EXPECT_EQ(9, lastid);
    for (int k = 0; k < 3; k++) {
        // The stored ids replace the 0, 1, 2 that FRAME_NEW gives the elements.
        EXPECT_EQ(ids[k], back[k].frameid);
        EXPECT_EQ(rows_of(&src[k]), rows_of(&back[k]));
    }
    FRAME_UNLOAD(&src);
    FRAME_UNLOAD(&back);
}

TEST(FrameNode, DamagedImagesLeaveDefinedPictures) {
    struct Case {
        const char* what;
        int bits;
        bool withimage;
        int length;
    };
    // A 2x2 picture takes 4 bytes at 8 bits and 16 at 32 bits, so neither 5 nor 15 fits. A missing
    // image node is reported as length 0.
    const Case cases[] = {
        {"8-bit short", 8, true, 5},
        {"8-bit missing", 8, false, 0},
        {"32-bit short", 32, true, 15},
        {"32-bit missing", 32, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Doc d;
        RELOAD::NODE* n = RELOAD::APPENDCHILDNODE(d.root, "frame");
        RELOAD::APPENDCHILDNODE(n, "id", 0);
        if (c.withimage) RELOAD::APPENDCHILDNODE(n, "image", std::string(c.length, '\x07'));
        // As the frameset reader allocates: 8-bit pixels unset, 32-bit without a Surface.
        Frame* fr = c.bits == 8 ? FRAME_NEW(2, 2) : FRAME_NEW(2, 2, 1, false, false, false, true);
        if (c.bits == 8) memset(fr->image, 0xAB, 4);
        Reports reports;
        int lastid = -1;
        READ_FRAME_NODE(fr, n, c.bits, lastid);
        const std::string want =
            "frame_from_node: Couldn't load image; data missing or bad length (" +
            std::to_string(c.length) + " for 2,2, bitdepth=" + std::to_string(c.bits) + ")";
        EXPECT_TRUE(reports.saw(want));
        if (c.bits == 8) {
            EXPECT_EQ(Rows(2, std::vector<int>(2, 0)), rows_of(fr));
        } else {
            // The reader supplies a Surface even when it refuses the data, so a 32-bit Frame never
            // stays without pixels here.
            ASSERT_NE(nullptr, fr->surf);
            EXPECT_EQ(SF_32bit, fr->surf->format);
            for (int y = 0; y < 2; y++)
                for (int x = 0; x < 2; x++) EXPECT_EQ(0u, fr->surf->pixel32(x, y).col);
        }
        FRAME_UNLOAD(&fr);
    }
}

TEST(FrameNode, ThirtyTwoBitRoundTrip) {
    Doc d;
    Frame* src = FRAME_NEW(2, 1, 1, false, false, true);
    src->surf->pixel32(0, 0).col = 0x80102030;
    src->surf->pixel32(1, 0).col = 0xFFFFFFFF;
    WRITE_FRAME_NODE(src, d.root, 32);
    // Made without pixels or a Surface. The reader creates the Surface, and its refcount of 1
    // below shows that the Frame is the sole owner.
    Frame* back = FRAME_NEW(2, 1, 1, false, false, false, true);
    int lastid = -1;
    READ_FRAME_NODE(back, RELOAD::FIRSTCHILD(d.root, "frame"), 32, lastid);
    ASSERT_NE(nullptr, back->surf);
    EXPECT_EQ(1, back->surf->refcount);
    EXPECT_EQ(SU_Staging, back->surf->usage);
    EXPECT_EQ(0x80102030u, back->surf->pixel32(0, 0).col);
    EXPECT_EQ(0xFFFFFFFFu, back->surf->pixel32(1, 0).col);
    FRAME_UNLOAD(&src);
    FRAME_UNLOAD(&back);
}

}  // namespace
