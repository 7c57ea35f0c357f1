// Zone maps: tile vectors, block lists and crowded tiles, every operation,
// and the "z" lump with its span encoding, judged by the independent RELOAD
// decoder where the bytes matter.
#include "gamedata/zonemap.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/vector.h"
#include "gamedata/mapdata_testing.h"
#include "support/fixture_game.h"
#include "support/reload_writer.h"
#include "support/reports.h"

using namespace qeltest;

namespace {

// The block list of the block holding tile x, y.
std::vector<int> block_slots(const ZONEMAP& z, int x, int y) {
    // Each block of 4 by 4 tiles owns 16 numbers in ZONEIDMAP, of which the first 15 are the zone
    // slots. On a map 5 tiles wide there are 2 blocks to a row, so tile 4, 4 lies in block 1 * 2 +
    // 1 = 3 and its slots start at index 48.
    const size_t at = (size_t(y / 4) * z.WIDE_SEGMENTS + x / 4) * 16;
    return std::vector<int>(z.ZONEIDMAP.begin() + at, z.ZONEIDMAP.begin() + at + 15);
}

// The ids come in the order GETZONESATTILE gives them, which need not be sorted: a crowded tile
// below yields 16 before 3.
std::vector<int32_t> zones_at(const ZONEMAP& z, int x, int y) {
    std::vector<int32_t> ids;
    GETZONESATTILE(z, ids, x, y);
    return ids;
}

// The "spans" strings of a saved lump, as the independent decoder reads them.
std::vector<std::string> saved_spans(const std::string& file, const TempDir& dir) {
    std::vector<std::string> spans;
    // A decoded line holds depth, name, type and value. The prefix is 10 characters long, so the
    // rest of the line is the span string itself.
    for (const std::string& line : decoded_tree(file, dir))
        if (line.rfind("4 spans S ", 0) == 0) spans.push_back(line.substr(10));
    return spans;
}

// Adds one byte at a time because spans often begin with or contain 0, which would end an ordinary
// string literal passed as a C string.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

// Each test gets a new fixture object, so its map, folder and caught reports are its own. The map
// has no size until CLEANZONEMAP or LOADZONEMAP gives it one.
class ZoneMaps : public ::testing::Test {
  protected:
    ZONEMAP z;
    TempDir dir;
    ReportCatcher reports;
};

TEST_F(ZoneMaps, AnEmptyMapHasNoZonesAnywhere) {
    CLEANZONEMAP(z, 10, 7);
    // 10 by 7 tiles need 3 by 2 blocks, as a partly used block at the edge still counts whole.
    EXPECT_EQ(z.WIDE_SEGMENTS, 3);
    EXPECT_EQ(z.HIGH_SEGMENTS, 2);
    EXPECT_EQ(z.BITMAP.size(), 70u);
    EXPECT_EQ(z.ZONEIDMAP.size(), 3u * 2 * 16);
    EXPECT_FALSE(CHECKZONEATTILE(z, 1, 0, 0));
    EXPECT_TRUE(zones_at(z, 9, 6).empty());
    EXPECT_EQ(z.NUMZONES, 0);
}

TEST_F(ZoneMaps, SetCheckAndUnsetKeepTheTileCounts) {
    CLEANZONEMAP(z, 20, 20);
    EXPECT_TRUE(SETZONETILE(z, 7, 3, 4));
    // Success here means that the tile is in the zone afterwards, not that something changed. The
    // count must not rise again, which is why zone 7 ends with 2 tiles after three calls.
    EXPECT_TRUE(SETZONETILE(z, 7, 3, 4)) << "already in it";
    EXPECT_TRUE(SETZONETILE(z, 9, 3, 4));
    EXPECT_TRUE(SETZONETILE(z, 7, 19, 19));
    EXPECT_TRUE(CHECKZONEATTILE(z, 7, 3, 4));
    EXPECT_FALSE(CHECKZONEATTILE(z, 7, 2, 4));
    EXPECT_EQ(GETZONEINFO(z, 7).NUMTILES, 2);
    EXPECT_EQ(GETZONEINFO(z, 9).NUMTILES, 1);
    EXPECT_EQ(zones_at(z, 3, 4), (std::vector<int32_t>{7, 9}));
    EXPECT_EQ(zones_at(z, 3, 4).size(), 2u);
    std::vector<int32_t> low;
    // The last argument limits the ids returned: with 8, zone 7 is listed and zone 9 is not.
    GETZONESATTILE(z, low, 3, 4, 8);
    EXPECT_EQ(low, std::vector<int32_t>{7});

    // One position just past each edge. Setting is refused and clearing does nothing, so the tile
    // count checked after the loop is still 2.
    for (auto [x, y] : {std::pair{-1, 0}, {20, 0}, {0, -1}, {0, 20}}) {
        EXPECT_FALSE(SETZONETILE(z, 7, x, y)) << x << "," << y;
        EXPECT_FALSE(CHECKZONEATTILE(z, 7, x, y));
        UNSETZONETILE(z, 7, x, y);
        EXPECT_TRUE(zones_at(z, x, y).empty());
    }
    EXPECT_EQ(GETZONEINFO(z, 7).NUMTILES, 2);

    UNSETZONETILE(z, 9, 19, 19);  // not in it: nothing happens
    EXPECT_EQ(GETZONEINFO(z, 9).NUMTILES, 1);
    EXPECT_TRUE(WRITEZONETILE(z, 7, 3, 4, 0));
    EXPECT_FALSE(CHECKZONEATTILE(z, 7, 3, 4));
    EXPECT_EQ(GETZONEINFO(z, 7).NUMTILES, 1);
    // Any value but 0 sets the tile, as the 5 here shows; 0 clears it, as above.
    EXPECT_TRUE(WRITEZONETILE(z, 7, 3, 4, 5));
    EXPECT_TRUE(CHECKZONEATTILE(z, 7, 3, 4));

    // The vector form is sorted and the caller's.
    SETZONETILE(z, 2, 3, 4);
    int32_t* vec = GETZONESATTILE(z, 3, 4);
    ASSERT_EQ(array_length(vec), 3);
    EXPECT_EQ(vec[0], 2);
    EXPECT_EQ(vec[1], 7);
    EXPECT_EQ(vec[2], 9);
    v_free(vec);

    // Ids are kept in 16 bits beside the marks 0 and 65535.
    for (int32_t bad : {0, 65535, 70000, -3}) {
        EXPECT_FALSE(SETZONETILE(z, bad, 1, 1)) << bad;
        EXPECT_EQ(reports.logged("SetZoneTile: bad zone id " + std::to_string(bad)), 1);
    }
    EXPECT_EQ(zones_at(z, 1, 1), std::vector<int32_t>{});

    const int32_t before = z.NUMZONES;
    // GETZONEINFO adds an entry when the id is unknown, so even a call meant only to read can
    // raise NUMZONES.
    GETZONEINFO(z, 12345).NAME = "new";
    EXPECT_EQ(z.NUMZONES, before + 1);
    EXPECT_EQ(z.ZONES.back().ID, 12345);
}

TEST_F(ZoneMaps, AFullTileRefusesASixteenthZone) {
    CLEANZONEMAP(z, 20, 20);
    // Zone 16 gets a tile in another block first. Its count is then 1, and the check below can
    // tell whether the refused tile was counted.
    SETZONETILE(z, 16, 10, 10);
    for (int id = 1; id <= 15; ++id) ASSERT_TRUE(SETZONETILE(z, id, 1, 1)) << id;
    EXPECT_FALSE(SETZONETILE(z, 16, 1, 1));
    EXPECT_EQ(reports.logged("SetZoneTile: tile too full"), 1);
    EXPECT_EQ(GETZONEINFO(z, 16).NUMTILES, 1);
    EXPECT_FALSE(CHECKZONEATTILE(z, 16, 1, 1));
    EXPECT_EQ(zones_at(z, 1, 1).size(), 15u);
}

TEST_F(ZoneMaps, SixteenZonesInOneBlockMakeOneCrowdedTile) {
    CLEANZONEMAP(z, 20, 20);
    // One zone on each tile of the first block. Zones 1 to 15 use up the block's 15 slots, so zone
    // 16 on tile 3, 3 finds none left and that tile gets a list of its own in EXTRAID_HASH.
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(SETZONETILE(z, i + 1, i % 4, i / 4)) << i;
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(CHECKZONEATTILE(z, i + 1, i % 4, i / 4)) << i;
        EXPECT_EQ(zones_at(z, i % 4, i / 4), std::vector<int32_t>{i + 1}) << i;
    }
    // BITMAP is indexed by y * width + x, here 63. The top bit marks the tile as crowded and the
    // low bit says that slot 0 is in use.
    EXPECT_EQ(z.BITMAP[3 * 20 + 3], 0x8001) << "crowded, slot 0 of its own list";
    EXPECT_EQ(z.EXTRAID_HASH.NUMITEMS, 1);
    // The crowded tile takes more zones in its own list, and keeps it.
    EXPECT_TRUE(SETZONETILE(z, 3, 3, 3));
    EXPECT_EQ(zones_at(z, 3, 3), (std::vector<int32_t>{16, 3}));
    UNSETZONETILE(z, 16, 3, 3);
    UNSETZONETILE(z, 3, 3, 3);
    EXPECT_TRUE(zones_at(z, 3, 3).empty());
    // The mark stays after the last zone has gone, so the tile does not go back to the block's
    // slots.
    EXPECT_EQ(z.BITMAP[3 * 20 + 3], ZONE_CROWDED_BIT);
    EXPECT_TRUE(SETZONETILE(z, 40, 3, 3));
    EXPECT_EQ(zones_at(z, 3, 3), std::vector<int32_t>{40});

    reports.clear();
    // The total is 800 + 800 + 30 + 256 = 1886 bytes, for 400 tiles, 25 blocks, one crowded tile
    // and 64 buckets. The 17 zones are 1 to 16 and 40.
    DEBUGZONEMAP(z);
    // 2 bytes a tile, 32 a block, 30 a crowded tile, 4 a bucket of 64.
    EXPECT_EQ(reports.logged("ZoneMap dump: 20*20, 17 zones, 1 crowded tiles, " +
                             std::to_string(800 + 32 * 25 + 30 + 256) + "B memory used"),
              1)
        << reports.all();
    DEBUGZONEMAP(z, 3, 3);
    // Bits run from 15 on the left to 0 on the right: the crowded mark, then bit 2. Zone 40 sits
    // in slot 2 because slots 0 and 1 were freed, not unused, and the unused ones go first.
    EXPECT_EQ(reports.logged(" tile 3,3: 1000000000000100"), 1) << reports.all();
    EXPECT_EQ(reports.logged(" (crowded tile)"), 1);
    EXPECT_EQ(reports.logged(" 0:65535 1:65535 2:40 3:0 "), 1) << reports.all();
}

TEST_F(ZoneMaps, AFreedSlotIsTakenOnlyWhenNoUnusedOneIsLeft) {
    CLEANZONEMAP(z, 8, 8);
    SETZONETILE(z, 1, 0, 0);
    SETZONETILE(z, 1, 1, 0);
    SETZONETILE(z, 2, 2, 0);
    SETZONETILE(z, 3, 3, 0);
    UNSETZONETILE(z, 2, 2, 0);  // zone 2's only tile of the block
    UNSETZONETILE(z, 1, 0, 0);  // zone 1 still has 1, 0
    // 65535 marks a freed slot and 0 one never used. Zone 1 keeps slot 0 because another tile of
    // the block still needs it.
    EXPECT_EQ(block_slots(z, 0, 0),
              (std::vector<int>{1, 65535, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    SETZONETILE(z, 4, 0, 1);
    EXPECT_EQ(block_slots(z, 0, 0)[3], 4) << "the first unused slot, not the freed one";
    // Eleven zones for the slots 4 to 14, on rows 2 and 3, so the tiles set above are not touched.
    // After this no slot in the block holds 0.
    for (int id = 5; id <= 15; ++id) SETZONETILE(z, id, id % 4, 2 + id % 2);
    EXPECT_EQ(block_slots(z, 0, 0)[14], 15);
    SETZONETILE(z, 16, 3, 3);
    EXPECT_EQ(block_slots(z, 0, 0)[1], 16) << "no unused slot left: the freed one";
    EXPECT_EQ(z.EXTRAID_HASH.NUMITEMS, 0);
    EXPECT_TRUE(CHECKZONEATTILE(z, 16, 3, 3));
    // Tile 2, 0 was in zone 2, which held slot 1 before. Had its bit been left set, it would now
    // seem to be in zone 16, the slot's new owner.
    EXPECT_FALSE(CHECKZONEATTILE(z, 16, 2, 0));
    // A block at the map's edge counts only its tiles inside the map.
    ZONEMAP edge;
    // Tile 4, 4 is the only one of its block that lies inside a 5 by 5 map, so clearing it must
    // free the slot without looking at columns or rows 5 to 7.
    CLEANZONEMAP(edge, 5, 5);
    SETZONETILE(edge, 9, 4, 4);
    UNSETZONETILE(edge, 9, 4, 4);
    EXPECT_EQ(block_slots(edge, 4, 4)[0], 65535);
}

TEST_F(ZoneMaps, ZoneToTilemapWritesOneBit) {
    CLEANZONEMAP(z, 16, 10);
    SETZONETILE(z, 5, 2, 3);
    TILEMAP t;
    // Bit 6 has the value 64. The tilemap starts out empty and is given the zone map's size.
    ZONETOTILEMAP(z, t, 5, 6);
    ASSERT_EQ(t.DATA.size(), 160u);
    EXPECT_EQ(t.DATA[3 * 16 + 2], 64);
    // With every bit set beforehand, writing bit 0 must leave the other seven alone: the tile in
    // the zone stays 0xFF, and one outside becomes 0xFE.
    t.DATA.assign(160, 0xFF);
    ZONETOTILEMAP(z, t, 5, 0);
    EXPECT_EQ(t.DATA[3 * 16 + 2], 0xFF);
    EXPECT_EQ(t.DATA[0], 0xFE);
}

// ---- The lump --------------------------------------------------------------------------------

TEST_F(ZoneMaps, LongRunsAreSplitAt255) {
    struct Case {
        int wide, from, to;  // the zone covers x from..to of row 0
        std::string spans;
    };
    // Span bytes are run lengths that alternate between outside and inside the zone, starting
    // outside. A run over 255 is continued after a run of 0 of the other kind: 300 tiles inside
    // become 255, 0, 45, and the last 100 outside complete the 400. A row that ends inside the
    // zone gets no closing 0.
    const Case cases[] = {
        {400, 0, 299, bytes({0, 255, 0, 45, 100})},
        {256, 0, 255, bytes({0, 255, 0, 1})},
        {300, 256, 258, bytes({255, 0, 1, 3, 41})},
        {20, 5, 5, bytes({5, 1, 14})},
        {20, 0, 19, bytes({0, 20})},
    };
    for (const Case& c : cases) {
        ZONEMAP zm;
        CLEANZONEMAP(zm, c.wide, 1);
        for (int x = c.from; x <= c.to; ++x) SETZONETILE(zm, 5, x, 0);
        const std::string file = dir.file("row.z00");
        SAVEZONEMAP(zm, file);
        EXPECT_EQ(saved_spans(file, dir), std::vector<std::string>{c.spans}) << c.wide << " " << c.from;
        // The fixture writer's encoding, written from the layout, agrees.
        std::vector<bool> inside(c.wide, false);
        for (int x = c.from; x <= c.to; ++x) inside[x] = true;
        EXPECT_EQ(zone_row_spans(inside), c.spans);

        ZONEMAP back;
        LOADZONEMAP(back, file);
        ASSERT_EQ(back.WIDE, c.wide);
        for (int x = 0; x < c.wide; ++x)
            ASSERT_EQ(CHECKZONEATTILE(back, 5, x, 0), x >= c.from && x <= c.to) << x;
        EXPECT_EQ(GETZONEINFO(back, 5).NUMTILES, c.to - c.from + 1);
    }
    EXPECT_TRUE(reports.quiet()) << reports.all();
}

TEST_F(ZoneMaps, SavedAndLoadedZonesKeepNamesExtrasAndTiles) {
    CLEANZONEMAP(z, 30, 9);
    GETZONEINFO(z, 3).NAME = "Named, no tiles";
    GETZONEINFO(z, 4);  // neither name, extras nor tiles: left out
    // The reference is filled in before GETZONEINFO adds zone 9, so nothing here depends on it
    // outliving a change to ZONES.
    ZONEINFO& busy = GETZONEINFO(z, 8);
    busy.NAME = "Busy";
    busy.EXTRA[0] = -7;
    busy.EXTRA[2] = 70000;
    busy.HIDDEN = YES;
    GETZONEINFO(z, 9).EXTRA[1] = 1;  // extras only
    for (int x = 0; x < 30; x += 3)
        for (int y = 0; y < 9; ++y) SETZONETILE(z, 8, x, y);
    SETZONETILE(z, 11, 29, 8);
    const std::string file = dir.file("zones.z00");
    SAVEZONEMAP(z, file);

    // Picks lines by depth: zones at 2, their names and extras at 3, the extras' values at 4.
    std::vector<std::string> zone_lines;
    for (const std::string& line : decoded_tree(file, dir))
        if (line.rfind("2 zone", 0) == 0 || line.rfind("3 ", 0) == 0 || line.rfind("4 int", 0) == 0)
            zone_lines.push_back(line);
    // Under "rows" the depth-3 lines are the rows' zones; keep those of "zones".
    zone_lines.resize(std::min<size_t>(zone_lines.size(), 12));
    // Only extras other than 0 are written, so zone 8 has no "extra" 1. Zone 11 has neither name
    // nor extras and is there for its one tile.
    EXPECT_EQ(zone_lines, (std::vector<std::string>{
                              "2 zone I 3", "3 name S Named, no tiles", "2 zone I 8",
                              "3 name S Busy", "3 extra I 0", "4 int I -7", "3 extra I 2",
                              "4 int I 70000", "2 zone I 9", "3 extra I 1", "4 int I 1",
                              "2 zone I 11"}));

    ZONEMAP back;
    LOADZONEMAP(back, file);
    EXPECT_TRUE(reports.quiet()) << reports.all();
    EXPECT_EQ(back.NUMZONES, 4);
    EXPECT_EQ(GETZONEINFO(back, 3).NAME, "Named, no tiles");
    // Columns 0, 3 and so on to 27 over 9 rows, 10 * 9 tiles. No count is stored with the zone; it
    // comes from setting the tiles again.
    EXPECT_EQ(GETZONEINFO(back, 8).NUMTILES, 90);
    EXPECT_EQ(GETZONEINFO(back, 8).EXTRA[0], -7);
    EXPECT_EQ(GETZONEINFO(back, 8).EXTRA[2], 70000);
    EXPECT_EQ(GETZONEINFO(back, 8).HIDDEN, 0) << "not stored";
    EXPECT_EQ(GETZONEINFO(back, 9).EXTRA[1], 1);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(CHECKZONEATTILE(back, 8, x, y), x % 3 == 0) << x << "," << y;
    EXPECT_TRUE(CHECKZONEATTILE(back, 11, 29, 8));
}

TEST_F(ZoneMaps, ARectangleIsSavedAsAMapOfItsOwn) {
    CLEANZONEMAP(z, 20, 20);
    SETZONETILE(z, 2, 5, 5);
    SETZONETILE(z, 2, 6, 6);
    SETZONETILE(z, 3, 0, 0);
    // Covers x 5 to 8 and y 5 to 7. Saved tiles are counted from the rectangle's corner, so 5, 5
    // becomes 0, 0 and 6, 6 becomes 1, 1.
    RECTTYPE area;
    area.X = 5;
    area.Y = 5;
    area.WIDE = 4;
    area.HIGH = 3;
    const std::string file = dir.file("part.z00");
    SAVEZONEMAP(z, file, &area);
    ZONEMAP back;
    LOADZONEMAP(back, file);
    EXPECT_EQ(back.SIZE(), XYPAIR(4, 3));
    EXPECT_TRUE(CHECKZONEATTILE(back, 2, 0, 0));
    EXPECT_TRUE(CHECKZONEATTILE(back, 2, 1, 1));
    EXPECT_EQ(GETZONEINFO(back, 2).NUMTILES, 2);
    // This holds whether or not zone 3 was written, since GETZONEINFO would add it afresh.
    EXPECT_EQ(GETZONEINFO(back, 3).NUMTILES, 0) << "its tile lies outside";
}

TEST_F(ZoneMaps, TheFixtureWritersDocumentLoads) {
    FixtureZone a{4, "A", {1, 0, 0}, {{0, 0}, {1, 0}, {15, 9}}};
    // 65534 is the highest id a zone can have, just below the mark 65535.
    FixtureZone b{65534, "", {0, 0, 0}, {{1, 0}}};
    write_reload(dir.file("fix.z00"), zonemap_document(16, 10, {a, b}));
    LOADZONEMAP(z, dir.file("fix.z00"));
    EXPECT_EQ(zones_at(z, 1, 0), (std::vector<int32_t>{4, 65534}));
    EXPECT_TRUE(CHECKZONEATTILE(z, 4, 15, 9));
    EXPECT_EQ(GETZONEINFO(z, 4).NUMTILES, 3);
    EXPECT_EQ(GETZONEINFO(z, 4).EXTRA[0], 1);
    EXPECT_TRUE(reports.quiet()) << reports.all();
}

TEST_F(ZoneMaps, ABadIdInZonesStopsLoadingWithTheZonesBeforeIt) {
    // Values on both sides of the permitted range 1 to 65534.
    for (int64_t bad : {0, -1, 65535, 70000}) {
        ReloadNode doc = zonemap_document(16, 10, {{3, "Kept", {}, {{1, 1}}}});
        // The document's children are width, height, "zones" and "rows", in that order, and the
        // tests below reach them by these indexes. The good zone 5 after the bad one shows that
        // reading stops there and does not skip ahead.
        doc.children[2].add(ReloadNode("zone").integer(bad));
        doc.children[2].add(ReloadNode("zone").integer(5).add(ReloadNode("name").text("Lost")));
        write_reload(dir.file("bad.z00"), doc);
        ZONEMAP zm;
        LOADZONEMAP(zm, dir.file("bad.z00"));
        EXPECT_EQ(zm.NUMZONES, 1) << bad;
        EXPECT_EQ(zm.ZONES[0].NAME, "Kept") << bad;
        EXPECT_FALSE(CHECKZONEATTILE(zm, 3, 1, 1)) << bad << ": no tiles";
        EXPECT_EQ(reports.logged("LoadZoneMap: " + dir.file("bad.z00") + " - bad zone id"), 1) << bad;
        // The message is the same in each round, so the reports are cleared to let each round
        // count exactly one.
        reports.clear();
    }
}

TEST_F(ZoneMaps, BadIdsInRowsAreSkipped) {
    ReloadNode doc = zonemap_document(16, 10, {{3, "", {}, {{1, 1}}}});
    // The fixture writer gives each row a node, so index 1 is row 1. The bad zones' spans would
    // cover its tiles 0 to 4, which is why tile 0, 1 is checked for zones.
    ReloadNode& row1 = doc.children[3].children[1];
    for (int64_t bad : {0, 65535, 70000})
        row1.add(ReloadNode("zone").integer(bad).add(ReloadNode("spans").text(bytes({0, 5}))));
    write_reload(dir.file("rows.z00"), doc);
    LOADZONEMAP(z, dir.file("rows.z00"));
    EXPECT_TRUE(CHECKZONEATTILE(z, 3, 1, 1));
    EXPECT_EQ(zones_at(z, 0, 1), std::vector<int32_t>{});
    for (const char* id : {"0", "65535", "70000"})
        EXPECT_EQ(reports.logged(std::string("DeserializeZoneTiles: bad zone id ") + id), 1) << id;
    EXPECT_EQ(z.NUMZONES, 1);
}

TEST_F(ZoneMaps, DamagedDocumentsLeaveTheZoneMapAsItWas) {
    struct Case {
        const char* what;
        ReloadNode doc;
        std::string log;
    };
    ReloadNode wrong_root("zones");
    ReloadNode zero_wide = zonemap_document(16, 10, {});
    zero_wide.children[0].i = 0;
    ReloadNode too_high = zonemap_document(16, 10, {});
    too_high.children[1].i = 32679;
    ReloadNode no_zones("zonemap");
    no_zones.add(ReloadNode("w").integer(16)).add(ReloadNode("h").integer(10));
    const std::string f = dir.file("damaged.z00");
    const Case cases[] = {
        {"root", wrong_root, f + " does not appear to be a zonemap: root is named zones"},
        {"width 0", zero_wide, "LoadZoneMap: " + f + " - bad size 0*10"},
        {"height 32679", too_high, "LoadZoneMap: " + f + " - bad size 16*32679"},
        {"no zones", no_zones, "LoadZoneMap: 'zones' missing"},
    };
    for (const Case& c : cases) {
        // A small map with one known tile is made anew each round. If a failed load cleared or
        // resized it before finding the damage, the size or the tile would give it away.
        CLEANZONEMAP(z, 5, 5);
        SETZONETILE(z, 1, 2, 2);
        write_reload(f, c.doc);
        LOADZONEMAP(z, f);
        EXPECT_EQ(z.SIZE(), XYPAIR(5, 5)) << c.what;
        EXPECT_TRUE(CHECKZONEATTILE(z, 1, 2, 2)) << c.what;
        EXPECT_EQ(reports.logged(c.log), 1) << c.what << "\n" << reports.all();
        reports.clear();
    }
    // From here on the map of the last round is reused: a file that cannot be read as a document
    // and one that does not exist must both leave it intact.
    write_file(f, std::string("not a document"));
    LOADZONEMAP(z, f);
    EXPECT_TRUE(CHECKZONEATTILE(z, 1, 2, 2));
    LOADZONEMAP(z, dir.file("missing.z00"));
    EXPECT_TRUE(CHECKZONEATTILE(z, 1, 2, 2));
}

TEST_F(ZoneMaps, PartlyDamagedDocumentsLoadWhatTheyCan) {
    // No "rows": the zones, no tiles.
    ReloadNode no_rows = zonemap_document(16, 10, {{2, "Two", {}, {{0, 0}}}});
    // "rows" is the last child of the document.
    no_rows.children.pop_back();
    write_reload(dir.file("a.z00"), no_rows);
    LOADZONEMAP(z, dir.file("a.z00"));
    EXPECT_EQ(GETZONEINFO(z, 2).NAME, "Two");
    EXPECT_FALSE(CHECKZONEATTILE(z, 2, 0, 0));
    EXPECT_EQ(reports.logged("DeserializeZoneTiles: No 'rows' node!"), 1);

    // An extra beyond 0-2, a 16th zone on a tile, rows past the map, a zone
    // known only from "rows", and children of names nothing reads.
    std::vector<FixtureZone> zones;
    // Sixteen zones on tile 3, 4, one more than a tile can hold.
    for (int id = 1; id <= 16; ++id) zones.push_back({id, "", {}, {{3, 4}}});
    ReloadNode doc = zonemap_document(16, 10, zones);
    doc.children[2].children[0].add(ReloadNode("extra").integer(3).add(ReloadNode("int").integer(9)));
    doc.children[2].children.pop_back();  // zone 16 only in "rows"
    // Row 40 lies below a map of 10 rows, so its run must not be written anywhere.
    doc.children[3].add(ReloadNode("y").integer(40).add(
        ReloadNode("zone").integer(1).add(ReloadNode("spans").text(bytes({0, 200})))));
    // Two tiles outside, then 255 inside on a row of 16: only tiles 2 to 15 can be set.
    doc.children[3].children[0].add(
        ReloadNode("zone").integer(1).add(ReloadNode("spans").text(bytes({2, 255, 7}))));
    doc.add(ReloadNode("whatever").integer(1));
    write_reload(dir.file("b.z00"), doc);
    reports.clear();
    LOADZONEMAP(z, dir.file("b.z00"));
    EXPECT_EQ(reports.logged("LoadZoneMap: " + dir.file("b.z00") + " - unprocessed extra num 3"), 1);
    EXPECT_EQ(reports.logged("DeserializeZoneTiles: Too much overlapping at 3 4"), 1) << reports.all();
    EXPECT_EQ(zones_at(z, 3, 4).size(), 15u);
    // Zone 16 comes last on the full tile and is turned away there, so it is known but has no
    // tiles.
    EXPECT_EQ(GETZONEINFO(z, 16).NUMTILES, 0);
    EXPECT_EQ(z.NUMZONES, 16);
    // A run past the row's end stops at the edge.
    EXPECT_TRUE(CHECKZONEATTILE(z, 1, 15, 0));
    // One tile at 3, 4 and the 14 of row 0; tiles from row 40 would show up here as extra.
    EXPECT_EQ(GETZONEINFO(z, 1).NUMTILES, 1 + 14);
}

}  // namespace
