// The whole-map record read from the fixture writer's two maps, field for
// field, and the older save format's NPC and inventory buffers.
#include "gamedata/mapdata.h"

#include <gtest/gtest.h>

#include "gamedata/doors.h"
#include "gamedata/mapdata_testing.h"
#include "gamedata/mapseams.h"
#include "gamedata/npcs.h"
#include "gamedata/oldsave.h"
#include "gamedata/tilemaps.h"
#include "support/fixture_game.h"
#include "support/reports.h"
#include "support/scoped_hooks.h"

using namespace qeltest;

namespace {

// The maps have to be in the game before it is opened, so the opener is created empty and opened
// in SetUp. The tests keep the same maps at hand as the expected values for what is loaded.
class WholeMap : public ::testing::Test {
  protected:
    FixtureGame game;
    OpenFixtureGame open;
    std::vector<FixtureMap> maps = two_maps_joined_by_a_door();
    void SetUp() override {
        put_maps(game, maps);
        open.open(game);
    }

    static void expect_layer(const TILEMAP& t, const FixtureMap& m, const std::vector<uint8_t>& data,
                             int layernum, const char* what) {
        EXPECT_EQ(t.WIDE, m.wide) << what;
        EXPECT_EQ(t.HIGH, m.high) << what;
        EXPECT_EQ(t.LAYERNUM, layernum) << what;
        EXPECT_EQ(t.DATA, data) << what;
    }
};

TEST_F(WholeMap, BothFixtureMapsLoadFieldForField) {
    ReportCatcher reports;
    for (int id = 0; id < 2; ++id) {
        SCOPED_TRACE("map " + std::to_string(id));
        const FixtureMap& m = maps[id];
        MAPDATA map;
        map.LOAD(id);
        EXPECT_EQ(map.ID, id);
        EXPECT_EQ(map.NAME, m.name);
        EXPECT_EQ(map.SIZE(), XYPAIR(m.wide, m.high));
        ASSERT_EQ(map.TILES.size(), m.layers.size());
        for (size_t l = 0; l < m.layers.size(); ++l)
            expect_layer(map.TILES[l], m, m.layers[l], static_cast<int>(l), "layer");
        // A map may come without wall or foe data. The loaded layer must then be all zeros at full
        // map size, not an empty layer.
        const std::vector<uint8_t> zeros(size_t(m.wide) * m.high, 0);
        expect_layer(map.PASS, m, m.pass.empty() ? zeros : m.pass, 0, "pass");
        expect_layer(map.FOEMAP, m, m.foe.empty() ? zeros : m.foe, 0, "foe");

        ASSERT_EQ(map.GMAP.size(), 379u);
        for (int w = 0; w < 379; ++w) {
            // Word 31 is the one word changed on loading: a stored 0 arrives as 2, while the other
            // 378 match the file.
            const int32_t want = w == 31 && m.gmap[31] == 0 ? 2 : m.gmap[w];
            ASSERT_EQ(map.GMAP[w], want) << "word " << w;
        }

        ASSERT_TRUE(m.zones.has_value());
        EXPECT_EQ(map.ZMAP.SIZE(), map.SIZE());
        EXPECT_EQ(map.ZMAP.NUMZONES, static_cast<int32_t>(m.zones->size()));
        for (const FixtureZone& z : *m.zones) {
            const ZONEINFO& info = GETZONEINFO(map.ZMAP, z.id);
            EXPECT_EQ(info.NAME, z.name);
            // The tile count is compared as well as the tiles themselves, so a zone covering extra
            // tiles would be noticed too.
            EXPECT_EQ(info.NUMTILES, static_cast<int32_t>(z.tiles.size()));
            for (int i = 0; i < 3; ++i) EXPECT_EQ(info.EXTRA[i], z.extra[i]);
            for (const auto& [x, y] : z.tiles) EXPECT_TRUE(CHECKZONEATTILE(map.ZMAP, z.id, x, y));
        }

        ASSERT_EQ(map.NPC_DEF.size(), m.npc_defs.size());
        for (size_t d = 0; d < m.npc_defs.size(); ++d)
            for (int f = 0; f < 19; ++f) {
                const int32_t stored = m.npc_defs[d][f];
                // Field 3 is translated on loading, where a stored 3 becomes 10. Other values and
                // fields arrive as stored.
                EXPECT_EQ(GETNPCD(map.NPC_DEF[d], f), f == 3 && stored == 3 ? 10 : stored)
                    << "definition " << d << " field " << f;
            }
        for (int slot = 0; slot < 300; ++slot) {
            // All 300 slots are checked, not just the used ones. Positions are stored in tiles and
            // loaded in pixels at 20 a tile, so the y of -1 in an empty slot becomes -20.
            FixtureNpc want{slot, 0, -1, 0, 0, 0};  // an empty slot stores y + 1 = 0
            for (const FixtureNpc& n : m.npcs)
                if (n.slot == slot) want = n;
            ASSERT_EQ(map.NPC[slot].POS(), XYPAIR(want.x * 20, want.y * 20)) << "slot " << slot;
            ASSERT_EQ(map.NPC[slot].ID, want.id);
            ASSERT_EQ(map.NPC[slot].DIR, want.dir);
            ASSERT_EQ(map.NPC[slot].FRAME, want.frame);
        }
        for (int d = 0; d < 100; ++d) {
            EXPECT_EQ(map.DOOR[d].POS, XYPAIR(m.doors[d].x, m.doors[d].y)) << "door " << d;
            // Only the lowest flag bit decides whether a door exists.
            EXPECT_EQ(map.DOOR[d].EXISTS, (m.doors[d].flags & 1) ? YES : NO) << "door " << d;
        }
        for (int l = 0; l < 200; ++l) {
            const FixtureLink& want = m.links[l];
            const DOORLINK& got = map.DOORLINK[l];
            EXPECT_EQ(std::vector<int>({got.SOURCE, got.DEST, got.DEST_MAP, got.TAG1, got.TAG2}),
                      std::vector<int>({want.source, want.dest, want.dest_map, want.tag1, want.tag2}))
                << "link " << l;
        }
    }
    EXPECT_TRUE(reports.quiet()) << reports.all();
}

// Follows a door the way a player would: find the link, read the door it leads to, then compare
// that with the fully loaded target map. Both ways of reading must agree on the position.
TEST_F(WholeMap, DoorZeroOfMapZeroLeadsToMapOne) {
    MAPDATA town;
    town.LOAD(0);
    ASSERT_EQ(town.DOOR[0].EXISTS, YES);
    const DOORLINK* taken = nullptr;
    // The first link with a matching source is taken. The pointer refers to an element inside the
    // town record, so that record must stay alive while it is used.
    for (const DOORLINK& l : town.DOORLINK)
        if (l.SOURCE == 0) {
            taken = &l;
            break;
        }
    ASSERT_NE(taken, nullptr) << "a link from door 0 in \"d\"";
    EXPECT_EQ(taken->DEST_MAP, 1);
    DOOR arrival;
    ASSERT_TRUE(READ_ONE_DOOR(arrival, taken->DEST_MAP, taken->DEST));
    EXPECT_EQ(arrival.EXISTS, YES);
    EXPECT_EQ(arrival.POS, XYPAIR(8, 2));
    MAPDATA cave;
    cave.LOAD(1);
    EXPECT_EQ(cave.DOOR[taken->DEST].POS, arrival.POS);
    EXPECT_EQ(cave.DOORLINK[0].DEST_MAP, 0) << "and back";
}

// Besides the general data, the minimap load fills one tile layer and the walls, 16 * 10 = 160
// tiles. The remaining members must stay empty, which shows that their lumps were not read.
TEST_F(WholeMap, TheMinimapLoadReadsOnlyWhatAMinimapNeeds) {
    MAPDATA map;
    map.LOAD_FOR_MINIMAP(1);
    EXPECT_EQ(map.ID, 1);
    EXPECT_EQ(map.GMAP[31], 2) << "a stored 0 in word 31 means 2";
    EXPECT_EQ(map.GMAP[0], 1);
    EXPECT_EQ(map.SIZE(), XYPAIR(16, 10));
    EXPECT_EQ(map.TILES.size(), 1u);
    EXPECT_EQ(map.PASS.DATA.size(), 160u);
    EXPECT_EQ(map.NAME, "");
    EXPECT_TRUE(map.NPC_DEF.empty());
    EXPECT_TRUE(map.FOEMAP.DATA.empty());
    EXPECT_EQ(map.ZMAP.WIDE, 0);
}

TEST(WholeMapWithoutZones, AMissingZoneLumpGivesAnEmptyZoneMapOfTheMapsSize) {
    FixtureGame game;
    std::vector<FixtureMap> maps(1);
    maps[0].wide = 24;
    maps[0].layers.assign(1, std::vector<uint8_t>(24 * 10, 1));
    put_maps(game, maps);
    OpenFixtureGame open;
    open.open(game);
    // The counter is static because the hook captures nothing. The separate assignment resets it
    // when the test runs again in the same process, as the initialiser takes effect only once.
    static int deleted = 0;
    deleted = 0;
    ScopedHooks<MapDataHooks> saved{mapdata_hooks};
    mapdata_hooks.delete_slice = [](Slice*& sl) {
        ++deleted;
        sl = nullptr;
    };
    {
        MAPDATA map;
        map.LOAD(0);
        EXPECT_EQ(map.ZMAP.SIZE(), XYPAIR(24, 10));
        EXPECT_EQ(map.ZMAP.NUMZONES, 0);
        // Tile (23, 9) is the far corner of a 24 by 10 map, so setting it proves that the empty
        // zone map has its full size.
        EXPECT_TRUE(SETZONETILE(map.ZMAP, 3, 23, 9));
        map.NPC[4].SL = reinterpret_cast<Slice*>(&map);  // the hook never dereferences it
    }
    // The inner block has destroyed the record by now, while the saved hooks outlive it so that
    // the counting hook was still installed. A count of 1 means that the empty slots caused no
    // call.
    EXPECT_EQ(deleted, 1) << "destroying the record deletes its NPCs' slices";
}

// ---- The older save format's buffers ------------------------------------------------------

TEST(OldSaveBuffers, NpcsAreReadFieldByField) {
    // Three slots: X, Y, ID, DIR, FRAME, XGO, YGO, three values each.
    std::vector<int32_t> buf = {99, 10, 20, 30, 1, 2, 3, -1, 0, 4, 2, 1, 0, 0, 1, 2, 5, 0, 0, 0, 0, -7};
    std::vector<NPCINST> npcs(300);
    npcs[200].ID = 3;
    int32_t z = 1;
    // Values are grouped by field, not by slot: with three slots, YGO of slot 2 is at 1 + 6 * 3 +
    // 2 = 21. The last two arguments are added to X and Y, so 10 becomes 110 and 1 becomes 1001.
    DESERNPCL(npcs, z, buf, 3, 100, 1000);
    EXPECT_EQ(z, 22);
    EXPECT_EQ(npcs[0].POS(), XYPAIR(110, 1001));
    EXPECT_EQ(npcs[2].POS(), XYPAIR(130, 1003));
    EXPECT_EQ(npcs[0].ID, -1);
    EXPECT_EQ(npcs[2].ID, 4);
    EXPECT_EQ(npcs[1].DIR, 1);
    EXPECT_EQ(npcs[2].FRAME, 2);
    EXPECT_EQ(npcs[0].XGO, 5);
    EXPECT_EQ(npcs[2].YGO, -7);
    EXPECT_EQ(npcs[200].ID, 0) << "emptied first";
    // Past the buffer the values read as 0, and the index still moves on.
    z = 20;
    // Starting at 20, the X values are 0, the -7 at the end of the buffer, and a 0 from beyond it.
    // The index still advances by 21.
    DESERNPCL(npcs, z, buf, 3, 0, 0);
    EXPECT_EQ(z, 41);
    EXPECT_EQ(npcs[1].X, -7);
    EXPECT_EQ(npcs[2].X, 0);
}

TEST(OldSaveBuffers, TheEightBitInventory) {
    std::vector<int32_t> buf(3000, 0);
    const int at = 5;
    // A slot packs the count in the high byte and the item number plus 1 in the low byte, so a low
    // byte of 0 means an empty slot.
    buf[at + 3 + 0] = (7 << 8) | (12 + 1);  // slot 0: 7 of item 12
    buf[at + 3 + 1] = (3 << 8) | 0;         // slot 1: empty, whatever the count
    buf[at + 3 + 197] = (255 << 8) | 1;     // slot 197: 255 of item 0
    std::vector<INVENTSLOT> inv(600);
    inv[198].USED = YES;
    int32_t z = at;
    DESERINVENTORY8BIT(inv, z, buf);
    // The index passes 3 leading words, 198 slots, 38 unused words, 198 captions of 12 words and
    // 24 closing words, 2639 in all.
    EXPECT_EQ(z, at + 3 + 198 + 38 + 198 * 12 + 24);
    EXPECT_EQ(inv[0].USED, YES);
    EXPECT_EQ(inv[0].ID, 12);
    EXPECT_EQ(inv[0].NUM, 7);
    EXPECT_EQ(inv[1].USED, NO);
    EXPECT_EQ(inv[1].ID, -1);
    EXPECT_EQ(inv[197].ID, 0);
    EXPECT_EQ(inv[197].USED, YES);
    EXPECT_EQ(inv[197].NUM, 255);
    EXPECT_EQ(inv[198].USED, YES) << "past the layout's 198 slots";

    inv[0].TEXT = "A long caption here";
    std::vector<int32_t> out(3000, 0);
    z = 0;
    SERINVENTORY8BIT(inv, z, out);
    EXPECT_EQ(z, 2639);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[3], (7 << 8) | 13);
    EXPECT_EQ(out[4], 0);
    // A count of 255 sets the top bit of the word, so it is written as a negative 16-bit number,
    // -255. The read back below must still turn it into 255.
    EXPECT_EQ(out[3 + 197], static_cast<int16_t>((255 << 8) | 1));
    const int captions = 3 + 198 + 38;
    EXPECT_EQ(out[captions + 0], 'A');
    EXPECT_EQ(out[captions + 11], 'i') << "the first 12 characters";
    EXPECT_EQ(out[captions + 12 + 0], ' ') << "slot 1 unused: 11 spaces";
    EXPECT_EQ(out[captions + 12 + 10], ' ');
    EXPECT_EQ(out[captions + 12 + 11], 0);
    EXPECT_EQ(inv[1].TEXT, std::string(11, ' '));
    std::vector<INVENTSLOT> back(600);
    z = 0;
    DESERINVENTORY8BIT(back, z, out);
    for (int s = 0; s < 198; ++s) {
        EXPECT_EQ(back[s].USED, inv[s].USED) << s;
        // An empty slot is written as 0 and carries no item number, so only its USED state can be
        // compared.
        if (!inv[s].USED) continue;
        EXPECT_EQ(back[s].ID, inv[s].ID) << s;
        EXPECT_EQ(back[s].NUM, inv[s].NUM) << s;
    }
}

TEST(OldSaveBuffers, TheSixteenBitInventory) {
    // Pairs of item and count follow from index 1. Slots 10 to 13 take four pairs, which moves the
    // index from 1 to 9.
    std::vector<int32_t> buf = {0, 5, 2, 9, 0, -1, 0, 4, -3};
    std::vector<INVENTSLOT> inv(600);
    int32_t z = 1;
    LOADINVENTORY16BIT(inv, z, buf, 10, 13);
    EXPECT_EQ(z, 9);
    EXPECT_EQ(inv[10].USED, YES);
    EXPECT_EQ(inv[10].ID, 5);
    EXPECT_EQ(inv[10].NUM, 2);
    EXPECT_EQ(inv[11].USED, NO) << "count 0 with item 9";
    EXPECT_EQ(inv[11].ID, 9);
    EXPECT_EQ(inv[11].NUM, 0);
    EXPECT_EQ(inv[13].USED, NO) << "a negative count";
    EXPECT_EQ(inv[13].NUM, 0);

    std::vector<int32_t> out(10, 77);
    z = 0;
    SAVEINVENTORY16BIT(inv, z, out, 10, 11);
    // Slot 11 still holds ID 9 in memory but is unused, so it is written as -1 and 0. The 77
    // behind it shows that only two pairs were written.
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + 5), (std::vector<int32_t>{5, 2, -1, 0, 77}));

    // last -1: to the array's end (599 at most).
    std::vector<INVENTSLOT> few(4);
    std::vector<int32_t> all(8, 1);
    z = 0;
    LOADINVENTORY16BIT(few, z, all, 0);
    EXPECT_EQ(z, 8);
    std::vector<INVENTSLOT> many(700);
    z = 0;
    LOADINVENTORY16BIT(many, z, std::vector<int32_t>(2000, 1), 598);
    // Slots 598 and 599 are the last ones read even though the array has 700, so two pairs move
    // the index to 4.
    EXPECT_EQ(z, 4);

    // Slot 3 claims to be used although no count was set for it here. Cleaning marks it unused but
    // keeps its ID, and unused slots get the blank caption of 11 spaces.
    inv[3].ID = 44;
    inv[3].USED = YES;
    CLEANINVENTORY(inv);
    EXPECT_EQ(inv[3].USED, NO);
    EXPECT_EQ(inv[3].ID, 44);
    EXPECT_EQ(inv[599].TEXT, std::string(11, ' '));
}

}  // namespace
