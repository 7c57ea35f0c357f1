// The map screen's debug overlays on the 320 x 200 draw page: frames against
// pages composed from the rules (the same primitives at the places and in
// the colours the rules give), and the description texts.
#include <gtest/gtest.h>

#include "game/collision.h"
#include "gamedata/masterpal.h"
#include "gamedata/tilemaps.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "tools/overlays.h"
#include "debugtools_testing.h"

namespace {

using namespace debugtest;

// Each frame test draws on DPAGE, builds the expected picture on a page of its own and compares
// all pixels. The map of 16 x 10 tiles of 20 pixels fills the 320 x 200 page exactly and the
// camera stands at (0, 0), so map pixels are also screen pixels.
class Overlays : public DebugToolsTest {
  protected:
    void SetUp() override {
        DebugToolsTest::SetUp();
        saved_dpage_ = DPAGE;
        DPAGE = ALLOCATEPAGE(320, 200);
        CLEARPAGE(DPAGE, 0);
        GMAP.assign(400, 0);
        MAPTILES.assign(1, TILEMAP{});
        CLEANTILEMAP(MAPTILES[0], 16, 10, 0);
        CLEANTILEMAP(PASS, 16, 10, 0);
        MAPSIZETILES = {16, 10};
        MAPX = MAPY = 0;
        // Ten definitions, 0 to 9. The tests rely on that limit: number 40 is invalid, and a test
        // with higher numbers has to enlarge the list first.
        NPCS.assign(10, NPCTYPE{});
        for (NPCINST& n : NPC) n = NPCINST{};
        TXT.SAYER = -1;
        TXT.BOX = TEXTBOX{};
        // The leader far from the NPCs, so that it blocks none of their edges.
        HEROX(0) = 15 * 20;
        HEROY(0) = 9 * 20;
    }
    void TearDown() override {
        for (NPCINST& n : NPC) n = NPCINST{};
        NPCS.clear();
        MAPTILES.assign(1, TILEMAP{});
        PASS = TILEMAP{};
        MAPSIZETILES = {};
        GMAP.clear();
        TXT.SAYER = -1;
        TXT.BOX = TEXTBOX{};
        TXT.ID = -1;
        // The test's page is freed before DPAGE is set back; the other way round the saved page
        // would be freed.
        FREEPAGE(DPAGE);
        DPAGE = saved_dpage_;
        DebugToolsTest::TearDown();
    }
    static std::vector<uint8_t> page_pixels(int32_t page) { return qeltest::ModalSandbox::pixels(page); }
    // The caller owns the page and has to free it.
    static int32_t blank_page() {
        const int32_t p = ALLOCATEPAGE(320, 200);
        CLEARPAGE(p, 0);
        return p;
    }
    // Fills a slot from scratch. x and y are pixels and ID is the definition plus one; tests that
    // want a disabled NPC then make the ID negative.
    static NPCINST& npc(int slot, int def, int x, int y) {
        NPCINST& n = NPC[slot];
        n = NPCINST{};
        n.ID = def + 1;
        n.X = x;
        n.Y = y;
        return n;
    }
    // The Part's digits: three characters 7 pixels apart at (x, y + 3), the
    // instance number at (x, y + 11).
    static void compose_numbers(int32_t page, int x, int y, const std::string& def, const std::string& inst,
                                int32_t defcol) {
        // A fourth digit is cut off: definition 1234 at x = 100 shows 1, 2 and 3 at 100, 107 and
        // 114.
        for (size_t i = 0; i < def.size() && i < 3; i++)
            EDGEPRINT(std::string(1, def[i]), x + 7 * int(i), y + 3, defcol, page);
        for (size_t i = 0; i < inst.size() && i < 3; i++)
            EDGEPRINT(std::string(1, inst[i]), x + 7 * int(i), y + 11, UILOOK[15], page);
    }
    int32_t saved_dpage_ = 0;
};

TEST_F(Overlays, BoxConditionInfo) {
    struct Case {
        int32_t tag;
        const char* what;
        const char* want;
    };
    // The size of the tag is its number and the sign gives ON or OFF. 0 and 1 give no text, and -1
    // gives the caption without a condition. The last case is the smallest int32_t, whose positive
    // counterpart doesn't fit the type, so the number must be formed in a wider one.
    const Case cases[] = {
        {0, "Door", ""},
        {1, "Door", ""},
        {-1, "Door", "[Door] "},
        {5, "Battle", "[Battle:tag5 ON] "},
        {-5, "Battle", "[Battle:tag5 OFF] "},
        {-2147483647 - 1, "Item", "[Item:tag2147483648 OFF] "},
    };
    for (const Case& c : cases) EXPECT_EQ(BOX_COND_INFO(c.tag, c.what), c.want) << c.tag;
}

TEST_F(Overlays, TheTextBoxOverlayDescribesTheBoxAtTheBottom) {
    struct Case {
        const char* what;
        int32_t sayer, sayer_id, after, after_tag, battle_tag;
        const char* want;
    };
    // The speaker is given as a reference, slot 2 being -3. A next box with tag 0 is still listed,
    // marked NEVER. The line break after "NEVER: box 12" is part of the text and so counts for its
    // height.
    const Case cases[] = {
        {"nothing after it, no speaker", -1, 0, 0, 0, 0, "Text box 7"},
        {"a speaker", 2, 5, 0, 0, 0, "Text box 7\nSpeaker: NPC ref -3 (ID 5)"},
        {"a next box that never comes", -1, 0, 12, 0, 0, "Text box 7\nActions afterwards:\nNEVER: box 12\n"},
        {"a guarded battle", -1, 0, 0, 0, 5, "Text box 7\nActions afterwards:\n[Battle:tag5 ON] "},
    };
    for (const Case& c : cases) {
        TXT.SHOWING = YES;
        TXT.ID = 7;
        TXT.SAYER = c.sayer;
        // Without a speaker the slot is -1, which must not be used as an index.
        if (c.sayer >= 0) NPC[c.sayer].ID = c.sayer_id;
        // A fresh box, so that the fields of the case before don't add lines to this text.
        TXT.BOX = TEXTBOX{};
        TXT.BOX.AFTER = c.after;
        TXT.BOX.AFTER_TAG = c.after_tag;
        TXT.BOX.BATTLE_TAG = c.battle_tag;
        CLEARPAGE(DPAGE, 0);
        SHOW_TEXTBOX_DEBUG_INFO();
        const int32_t want = blank_page();
        // Panel and text are measured by separate calls with a different third argument. Each one
        // is placed by its own height, so that both end at the bottom of the page.
        const XYPAIR size = TEXTSIZE(c.want, 320, 0, true, want);
        FUZZYRECT(0, 200 - size.Y, size.X, size.Y, UILOOK[0], want, 55, false, 1);
        const XYPAIR printed = TEXTSIZE(c.want, 320, 1, true, want);
        WRAPPRINT(c.want, 0, 200 - printed.Y, UILOOK[13], want, 320, true, 1);
        EXPECT_EQ(page_pixels(DPAGE), page_pixels(want)) << c.what;
        FREEPAGE(want);
    }
    TXT.SHOWING = NO;
    CLEARPAGE(DPAGE, 0);
    SHOW_TEXTBOX_DEBUG_INFO();
    const int32_t empty = blank_page();
    EXPECT_EQ(page_pixels(DPAGE), page_pixels(empty)) << "no box open draws nothing";
    FREEPAGE(empty);
}

TEST_F(Overlays, NumbersOverEachNpcInTheirColours) {
    npc(6, 123, 40, 60);
    npc(0, 1234, 100, 20);
    // The negative ID disables the NPC and still tells its definition: -5 is definition 4, drawn
    // in the other colour.
    npc(2, 4, 200, 100).ID = -(4 + 1);  // disabled
    // Enlarged so that 123 and 1234 are valid definitions.
    NPCS.assign(2000, NPCTYPE{});
    NPC_DEBUG_DISPLAY(false);
    const int32_t want = blank_page();
    // The lower number is the slot plus one, so slots 0, 2 and 6 read 1, 3 and 7.
    compose_numbers(want, 100, 20, "1234", "1", UILOOK[13]);
    compose_numbers(want, 200, 100, "4", "3", UILOOK[5]);
    compose_numbers(want, 40, 60, "123", "7", UILOOK[13]);
    EXPECT_EQ(page_pixels(DPAGE), page_pixels(want));
    FREEPAGE(want);
}

TEST_F(Overlays, WallsOutlineEveryBlockedEdgeAroundEnabledNpcsOnly) {
    // Tile (5, 4) walled on its right and bottom, tile (4, 3) on its top;
    // the map's edge is far away.
    PASS.DATA[4 * 16 + 5] = 2 | 4;
    PASS.DATA[3 * 16 + 4] = 1;
    NPCINST& n = npc(0, 1, 5 * 20, 4 * 20);
    npc(1, 2, 11 * 20, 4 * 20).ID = -3;  // a disabled NPC beside a wall
    // All four walls stand here, on the disabled NPC's own tile. Ants drawn for that NPC would
    // show up as a difference.
    PASS.DATA[4 * 16 + 11] = 15;
    NPC_DEBUG_DISPLAY(true);

    const int32_t want = blank_page();
    // One strip a pixel thick for each direction, as offsets within a tile: top, right, bottom,
    // left.
    static const RECTTYPE edges[4] = {{0, 0, 20, 1}, {19, 0, 1, 20}, {0, 19, 20, 1}, {0, 0, 1, 20}};
    int blocked = 0, open = 0;
    // The tile of the NPC and its eight neighbours with four edges each make 36 checks. Those that
    // the collision check reports as blocked get an outline.
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            for (int d = 0; d < 4; d++) {
                const XYPAIR t{5 + dx, 4 + dy};
                WALKABOUTCOLLISIONTYPE kind;
                if (NPC_COLLISION_CHECK_AT(n, t, d, kind, nullptr)) {
                    DRAWANTS(VPAGES[want], t.X * 20 + edges[d].X, t.Y * 20 + edges[d].Y, edges[d].WIDE,
                             edges[d].HIGH);
                    blocked++;
                } else {
                    open++;
                }
            }
    // The two counts guard the comparison itself. If the check blocked nothing, or nearly
    // everything, both pages could still agree without proving anything about the walls.
    EXPECT_GE(blocked, 3) << "the three walls block";
    EXPECT_GT(open, 20);
    // The numbers go on after the outlines, because they cover them where the two overlap.
    compose_numbers(want, 100, 80, "1", "1", UILOOK[13]);
    compose_numbers(want, 220, 80, "2", "2", UILOOK[5]);
    EXPECT_EQ(page_pixels(DPAGE), page_pixels(want));
    FREEPAGE(want);
}

TEST_F(Overlays, AnEdgeBeyondTheFourDirectionsIsLoggedAndNotDrawn) {
    // Directions run from 0 to 3, so 4 is the first invalid one.
    DRAWANTS_FOR_TILE({3, 2}, 4);
    const int32_t empty = blank_page();
    EXPECT_EQ(page_pixels(DPAGE), page_pixels(empty));
    FREEPAGE(empty);
    EXPECT_NE(log_.log().find("drawants_for_tile: 3 2 invalid direction 4"), std::string::npos) << log_.log();
}

TEST_F(Overlays, DescriptionsOfInstancesAndDefinitions) {
    NPCS[1].MOVETYPE = 1;
    NPCS[1].ACTIVATION = 1;
    NPCS[1].PICTURE = 3;
    NPCS[1].PALETTE = -1;
    NPCS[1].SPEED = 4;
    // Both values lie outside their caption tables, 8 being the first index past the end of the
    // push types. Such values are printed as plain numbers. The palette and speed expected for
    // this definition are the defaults of NPCTYPE.
    NPCS[2].MOVETYPE = 99;
    NPCS[2].PUSHTYPE = 8;
    npc(0, 1, 40, 60);
    // The second enabled instance of definition 1, so it is copy 1, and slot 4 gives reference -5.
    // Pixel (45, 61) lies on tile (2, 3).
    NPCINST& second = npc(4, 1, 45, 61);
    second.DIR = 2;
    second.Z = 3;
    second.EXTRA[1] = -7;
    second.SUSPEND_AI = YES;
    // The description of a disabled instance has "(DISABLED)" where the copy number would be.
    npc(5, 2, 0, 0).ID = -3;
    npc(7, 40, 0, 0).ID = -41;
    const std::string type = FGCOL_TEXT("NPC Type: ", UILOOK[3]);
    EXPECT_EQ(DESCRIBE_NPCTYPE(1),
              type + "Pic 3 Pal -1 Speed 4 MOVETYPE: Wander, ACTIVATION: Touch, FACE: Change Direction, PUSH: Off");
    EXPECT_EQ(DESCRIBE_NPCTYPE(2),
              type + "Pic 0 Pal -1 Speed 4 MOVETYPE: 99, ACTIVATION: Use, FACE: Change Direction, PUSH: 8");
    EXPECT_EQ(DESCRIBE_NPCTYPE(40), type + "invalid ID 40");
    EXPECT_EQ(DESCRIBE_NPCINST(4),
              "ID 1 copy 1 npcref -5\n" + DESCRIBE_NPCTYPE(1) + "\n" + FGCOL_TEXT("NPC Inst: ", UILOOK[3]) +
                  "At 45,61 Z 3 tile 2,3 dir S\nExtra 0:0 1:-7 2:0\nAI: NO Usable: YES Walls: YES Obstruction: YES"
                  "\nXYgo: 0,0 Pathing: N/A.");
    // The first line takes 22 characters with its line break. The 23rd must be the start of the
    // definition's description.
    EXPECT_EQ(DESCRIBE_NPCINST(0).substr(0, 23), "ID 1 copy 0 npcref -1\n" + std::string(1, DESCRIBE_NPCTYPE(1)[0]));
    EXPECT_EQ(DESCRIBE_NPCINST(5).substr(0, 25), "ID 2 (DISABLED) npcref -6");
    EXPECT_NE(DESCRIBE_NPCINST(7).find("NPC Type: ") , std::string::npos);
    EXPECT_NE(DESCRIBE_NPCINST(7).find("invalid ID 40"), std::string::npos);

    second.PATHOVER.OVERRIDE = NPCOVERRIDEMOVE::POS;
    second.PATHOVER.DEST_POS = {9, 8};
    second.PATHOVER.COOLDOWN = 2;
    second.STILLTICKS = 5;
    second.PATHOVER.STOP_AFTER_STILLTICKS = 6;
    const std::string d = DESCRIBE_NPCINST(4);
    // Only the text from "Pathing: " on is compared; the lines before it were checked above.
    EXPECT_EQ(d.substr(d.find("Pathing: ")), "Pathing: to 9,8\nCooldown: 2 Stillticks: 5, Stops after: 6");
    second.PATHOVER.OVERRIDE = NPCOVERRIDEMOVE::NPC;
    second.PATHOVER.DEST_NPC = 3;
    const std::string e = DESCRIBE_NPCINST(4);
    EXPECT_EQ(e.substr(e.find("Pathing: ")),
              "Pathing: to NPC 3 stop when reached: NO\nCooldown: 2 Stillticks: 5, Stops after: 6");
}

TEST_F(Overlays, TheTooltipDescribesTheNpcsUnderThePointerAndStaysOnScreen) {
    npc(0, 1, 40, 60);
    struct Case {
        const char* what;
        XYPAIR mouse;
        bool drawn;
    };
    for (const Case& c : {Case{"over no NPC", {200, 20}, false}, Case{"over the NPC", {45, 65}, true}}) {
        TickInput t;
        t.mouse = c.mouse;
        m.input.play(t);
        // If the pointer weren't active, the case over no NPC would pass for the wrong reason.
        ASSERT_TRUE(READMOUSE().active) << c.what;
        CLEARPAGE(DPAGE, 0);
        NPC_DEBUG_DISPLAY_TOOLTIP();
        const int32_t want = blank_page();
        if (c.drawn) {
            const std::string text = DESCRIBE_NPCINST(0);
            const XYPAIR size = TEXTSIZE(text, 280, 1, true, want);
            // The box starts 7 pixels below the pointer and moves left if it would cross the right
            // edge. If it would pass the bottom, it ends at the pointer instead, but doesn't start
            // above the top of the page.
            int x = std::min(c.mouse.X, 320 - size.X), y = c.mouse.Y + 7;
            if (y + size.Y > 200) y = std::max(0, c.mouse.Y - size.Y);
            TRANS_RECTANGLE(VPAGES[want], RECTTYPE{std::max(x, 0), y, size.X, size.Y}, MASTER[UILOOK[17]], 0.6);
            WRAPPRINT(text, std::max(x, 0), y, UILOOK[13], want, 280, true, 1);
        }
        EXPECT_EQ(page_pixels(DPAGE), page_pixels(want)) << c.what;
        FREEPAGE(want);
    }
    // Near the bottom edge the box opens upward: nothing below the pointer.
    npc(1, 1, 100, 175);
    TickInput t;
    t.mouse = XYPAIR{105, 190};
    m.input.play(t);
    CLEARPAGE(DPAGE, 0);
    NPC_DEBUG_DISPLAY_TOOLTIP();
    const Frame* f = VPAGES[DPAGE];
    bool below = false, above = false;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            if (f->image[y * f->pitch + x]) (y > 190 ? below : above) = true;
    EXPECT_TRUE(above);
    EXPECT_FALSE(below);
}

TEST_F(Overlays, TwoEnabledInstancesOfOneDefinitionAreCopiesZeroAndOne) {
    npc(3, 2, 40, 60);
    // Same place as slot 3, so the pointer meets both. Their texts are joined in slot order with a
    // line break, and the copy number counts the enabled instances of the definition in lower
    // slots.
    npc(8, 2, 40, 60);
    TickInput t;
    t.mouse = XYPAIR{45, 65};
    m.input.play(t);
    CLEARPAGE(DPAGE, 0);
    NPC_DEBUG_DISPLAY_TOOLTIP();
    const std::string text = DESCRIBE_NPCINST(3) + "\n" + DESCRIBE_NPCINST(8);
    EXPECT_NE(DESCRIBE_NPCINST(8).find("ID 2 copy 1 npcref -9"), std::string::npos);
    const int32_t want = blank_page();
    const XYPAIR size = TEXTSIZE(text, 280, 1, true, want);
    // Below the pointer unless that leaves the screen, then above it.
    const int y = 72 + size.Y > 200 ? std::max(0, 65 - size.Y) : 72;
    const int x = std::min(45, 320 - size.X);
    TRANS_RECTANGLE(VPAGES[want], RECTTYPE{x, y, size.X, size.Y}, MASTER[UILOOK[17]], 0.6);
    WRAPPRINT(text, x, y, UILOOK[13], want, 280, true, 1);
    EXPECT_EQ(page_pixels(DPAGE), page_pixels(want));
    FREEPAGE(want);
}

TEST_F(Overlays, TheCaptionTablesHoldTheirRanges) {
    // The sizes mark where the descriptions change from captions to plain numbers. The entries
    // checked below would catch a shifted table, and their exact spelling counts, as in "Up only"
    // beside "Right Only".
    EXPECT_EQ(NPC_MOVETYPES.size(), 16u);
    EXPECT_EQ(NPC_PUSHTYPES.size(), 8u);
    EXPECT_EQ(NPC_USETYPES.size(), 3u);
    EXPECT_EQ(NPC_FACETYPES.size(), 3u);
    EXPECT_EQ(NPC_MOVETYPES[15], "Chase You (Pathfinding)");
    EXPECT_EQ(NPC_MOVETYPES[13], "Follow walls (R) stop for others");
    EXPECT_EQ(NPC_PUSHTYPES[4], "Up only");
    EXPECT_EQ(NPC_PUSHTYPES[5], "Right Only");
    EXPECT_EQ(NPC_USETYPES[2], "Step On");
    EXPECT_EQ(NPC_FACETYPES[2], "Do Not Face Player");
}

}  // namespace
