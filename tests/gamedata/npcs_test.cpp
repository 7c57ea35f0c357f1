// NPC definitions ("n"), placed NPCs ("l"), the "npcs" instance documents,
// doors (".dox") and door links ("d"): lumps written by the fixture writer
// from their layouts, documents judged by the independent RELOAD decoder.
#include "gamedata/npcs.h"

#include <gtest/gtest.h>

#include "foundation/vector.h"
#include "gamedata/doors.h"
#include "gamedata/mapdata_testing.h"
#include "gamedata/mapseams.h"
#include "graphics/sprite_testing.h"
#include "storage/reload.h"
#include "support/fixture_game.h"
#include "support/reports.h"
#include "support/scoped_hooks.h"

using namespace qeltest;

namespace {

std::vector<uint8_t> npc_lump(const std::vector<std::vector<int16_t>>& records, int recbytes) {
    Bytes b;
    b.zeros(7);
    for (const auto& rec : records) {
        for (int w = 0; w < recbytes / 2; ++w) b.s16(w < static_cast<int>(rec.size()) ? rec[w] : 0);
    }
    return b.data();
}

class Npcs : public ::testing::Test {
  protected:
    FixtureGame game;
    OpenFixtureGame open;
    ReportCatcher reports;
    std::string lump(const std::string& name) const { return open.file(name); }
};

TEST_F(Npcs, FieldsByNumber) {
    NPCTYPE npc;
    const int32_t defaults[19] = {0, -1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int f = 0; f < 19; ++f) EXPECT_EQ(GETNPCD(npc, f), defaults[f]) << f;
    for (int f = 0; f < 19; ++f) SETNPCD(npc, f, 100 + f);
    EXPECT_EQ(npc.PICTURE, 100);
    EXPECT_EQ(npc.SPEED, 103);
    EXPECT_EQ(npc.SCRIPT, 112);
    EXPECT_EQ(npc.DEFAULTWALLZONE, 116);
    EXPECT_EQ(npc.PATHFINDING_OBSTRUCTION_MODE, 118);
    EXPECT_TRUE(reports.quiet());

    EXPECT_EQ(GETNPCD(npc, 19), 0);
    EXPECT_EQ(reports.logged("(BUG) ERROR: GetNPCD: 19 is an invalid integer offset"), 1);
    SETNPCD(npc, -1, 5);
    EXPECT_EQ(reports.logged("(BUG) ERROR: SetNPCD: -1 is an invalid integer offset"), 1);
    EXPECT_EQ(npc.PICTURE, 100);
}

TEST_F(Npcs, DefinitionsLoadAndSaveSpeedTenAsThree) {
    open.open(game);
    std::vector<int16_t> a(19), b(19);
    for (int w = 0; w < 19; ++w) a[w] = static_cast<int16_t>(w * 3 - 20);
    a[3] = 3;
    b[3] = 10;
    b[1] = -1;
    write_file(lump("g.n00"), npc_lump({a, b}, 38));
    std::vector<NPCTYPE> defs;
    LOADNPCD(lump("g.n00"), defs);
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0].SPEED, 10);
    EXPECT_EQ(defs[1].SPEED, 10);
    for (int w = 0; w < 19; ++w) {
        if (w == 3) continue;
        EXPECT_EQ(GETNPCD(defs[0], w), a[w]) << w;
    }
    EXPECT_TRUE(reports.quiet()) << reports.all();

    SAVENPCD(lump("back.n00"), defs);
    auto want = npc_lump({a, b}, 38);
    want[7 + 38 + 6] = 3;  // the stored 10 goes back as 3
    EXPECT_EQ(read_file(lump("back.n00")), want);
}

TEST_F(Npcs, ALumpWithoutARecordGivesOneDefaultDefinition) {
    open.open(game);
    write_file(lump("short.n00"), npc_lump({}, 38));
    std::vector<NPCTYPE> defs(3);
    LOADNPCD(lump("short.n00"), defs);
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0].PALETTE, -1);
    EXPECT_EQ(defs[0].SPEED, 4);
    EXPECT_EQ(reports.logged("NPC data is corrupt or missing, short.n00 is length 7"), 1);

    LOADNPCD(lump("missing.n00"), defs);
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0].SPEED, 4);
    EXPECT_EQ(reports.logged("NPC data is corrupt or missing, missing.n00 could not be opened"), 1);
}

TEST_F(Npcs, AnotherRecordLengthIsReadAtItsStrideAndReportedOnce) {
    game.binsize[9] = 40;
    open.open(game);
    std::vector<int16_t> a(20, 0), b(20, 0);
    a[0] = 11;
    a[19] = 99;  // the 20th word belongs to no field
    b[0] = 22;
    b[3] = 7;
    write_file(lump("wide.n00"), npc_lump({a, b}, 40));
    std::vector<NPCTYPE> defs;
    LOADNPCD(lump("wide.n00"), defs);
    LOADNPCD(lump("wide.n00"), defs);
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0].PICTURE, 11);
    EXPECT_EQ(defs[1].PICTURE, 22);
    EXPECT_EQ(defs[1].SPEED, 7);
    EXPECT_EQ(reports.logged("map NPC definitions are stored 40 bytes a record in binsize.bin, "
                             "not 38; reading wide.n00 at that length"),
              1)
        << reports.all();

    SAVENPCD(lump("wide2.n00"), defs);
    EXPECT_FALSE(file_exists(lump("wide2.n00")));
    EXPECT_EQ(reports.logged("ERROR: map NPC definitions are stored 40 bytes"), 1);
}

TEST_F(Npcs, ShortRecordsFillTheFieldsTheyHold) {
    game.binsize[9] = 4;
    open.open(game);
    write_file(lump("old.n00"), npc_lump({{3, 5}, {6, 7}, {8, 9}}, 4));
    std::vector<NPCTYPE> defs;
    LOADNPCD(lump("old.n00"), defs);
    ASSERT_EQ(defs.size(), 3u);
    EXPECT_EQ(defs[2].PICTURE, 8);
    EXPECT_EQ(defs[2].PALETTE, 9);
    EXPECT_EQ(defs[2].SPEED, 4) << "past the record: the default";
    EXPECT_EQ(reports.logged("map NPC definitions are stored 4 bytes a record"), 1);
}

TEST_F(Npcs, RecordLengthsBelowOneWordDivideNothing) {
    for (int16_t size : {0}) {
        game.binsize[9] = size;
        open.open(game);
        write_file(lump("z.n00"), npc_lump({{1, 2, 3}}, 38));
        std::vector<NPCTYPE> defs;
        LOADNPCD(lump("z.n00"), defs);
        ASSERT_EQ(defs.size(), 1u) << size;
        EXPECT_EQ(defs[0].PICTURE, 0) << size;
        EXPECT_EQ(reports.logged("NPC data is corrupt or missing, z.n00 is length 45"), 1) << size;
        reports.clear();
    }
}

TEST_F(Npcs, LocationsInTilesBecomePixels) {
    open.open(game);
    // Slot 0 stored as x 5, y 7 (a tile row plus 1), as the lump's layout has it.
    Bytes raw;
    raw.zeros(7);
    for (int field = 0; field < 5; ++field)
        for (int slot = 0; slot < 300; ++slot) {
            const int16_t slot0[5] = {5, 7, 3, 2, 1};
            raw.s16(slot == 0 ? slot0[field] : 0);
        }
    write_file(lump("raw.l00"), raw.data());
    std::vector<NPCINST> npcs(300);
    LOADNPCL(lump("raw.l00"), npcs);
    EXPECT_EQ(npcs[0].POS(), XYPAIR(100, 120));
    EXPECT_EQ(npcs[0].ID, 3);
    EXPECT_EQ(npcs[0].DIR, 2);
    EXPECT_EQ(npcs[0].FRAME, 1);

    FixtureMap m;
    m.npcs = {{0, 5, 6, 3, 2, 1}, {299, -1, 0, -6, 1, 0}};
    FixtureGame g2;
    put_maps(g2, {m});
    g2.write_folder(open.folder());
    EXPECT_EQ(read_file(lump(map_lump_name(g2, "l", 0)))[7 + 600], 7) << "y + 1 stored";
    npcs[10].ID = 4;
    LOADNPCL(lump(map_lump_name(g2, "l", 0)), npcs);
    EXPECT_EQ(npcs[0].POS(), XYPAIR(100, 120));
    EXPECT_EQ(npcs[299].POS(), XYPAIR(-20, 0));
    EXPECT_EQ(npcs[299].ID, -6);
    EXPECT_EQ(npcs[10].ID, 0) << "every slot is emptied first";

    SAVENPCL(lump("back.l00"), npcs);
    EXPECT_EQ(read_file(lump("back.l00")), read_file(lump(map_lump_name(g2, "l", 0))));

    std::vector<NPCINST> left(300);
    left[3].ID = 1;
    LOADNPCL(lump("missing.l00"), left);
    EXPECT_EQ(left[3].ID, 0);
    EXPECT_EQ(reports.logged("NPC locations are missing, missing.l00 could not be opened"), 1);
}

TEST_F(Npcs, SavedLocationsRoundToTheNearestTileHalvesToEven) {
    open.open(game);
    struct Case {
        int32_t x, y;
        int16_t tx, ty;  // as stored: y + 1
    };
    const Case cases[] = {
        {100, 120, 5, 7}, {10, 10, 0, 2},   {30, 30, 2, 2},    {29, 9, 1, 1},
        {31, 31, 2, 3},   {-10, -10, 0, 0}, {-30, -30, -2, 0}, {50, 70, 2, 4},
    };
    std::vector<NPCINST> npcs(300);
    for (size_t i = 0; i < std::size(cases); ++i) {
        npcs[i].X = cases[i].x;
        npcs[i].Y = cases[i].y;
    }
    SAVENPCL(lump("r.l00"), npcs);
    const auto bytes = read_file(lump("r.l00"));
    ASSERT_EQ(bytes.size(), 3007u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int16_t tx = static_cast<int16_t>(bytes[7 + 2 * i] | (bytes[8 + 2 * i] << 8));
        const int16_t ty = static_cast<int16_t>(bytes[607 + 2 * i] | (bytes[608 + 2 * i] << 8));
        EXPECT_EQ(tx, cases[i].tx) << cases[i].x;
        EXPECT_EQ(ty, cases[i].ty) << cases[i].y;
    }
}

// ---- Instances as documents -----------------------------------------------------------

TEST_F(Npcs, InstanceDocumentsKeepWhatTheyStore) {
    std::vector<NPCINST> npcs(300);
    NPCINST& hidden = npcs[2];
    hidden.ID = -4;
    hidden.X = 45;
    hidden.Y = -3;
    hidden.Z = 6;
    hidden.DIR = 3;
    hidden.FRAME = 1;
    hidden.XGO = 8;
    hidden.EXTRA[1] = 9;
    hidden.SUSPEND_AI = YES;
    hidden.NOT_OBSTRUCTION = YES;
    hidden.STILLTICKS = 50;  // not stored
    npcs[7].ID = 1;
    const std::string file = open.file("npcs.reld");
    SAVE_NPC_INSTANCES(file, npcs);

    const std::vector<std::string> want = {
        "0 npcs N",       "1 npc I 2",      "2 id I 3",          "2 x I 45",
        "2 y I -3",       "2 z I 6",        "2 d I 3",           "2 fr I 1",
        "2 xgo I 8",      "2 extra I 1",    "3 int I 9",         "2 not_obstruction N",
        "2 suspend_move N", "2 edit I 0",   "1 npc I 7",         "2 id I 0",
        "2 x I 0",        "2 y I 0",        "2 z I 0",           "2 d I 0",
        "2 fr I 0",       "2 edit I 0",
    };
    EXPECT_EQ(decoded_tree(file, TempDir()), want);

    std::vector<NPCINST> back(300);
    back[5].ID = 9;
    LOAD_NPC_INSTANCES(file, back);
    EXPECT_EQ(back[5].ID, 0);
    EXPECT_EQ(back[2].ID, 4) << "loaded visible";
    EXPECT_EQ(back[2].POS(), XYPAIR(45, -3));
    EXPECT_EQ(back[2].Z, 6);
    EXPECT_EQ(back[2].XGO, 8);
    EXPECT_EQ(back[2].YGO, 0);
    EXPECT_EQ(back[2].EXTRA[0], 0);
    EXPECT_EQ(back[2].EXTRA[1], 9);
    EXPECT_EQ(back[2].SUSPEND_AI, YES);
    EXPECT_EQ(back[2].NOT_OBSTRUCTION, YES);
    EXPECT_EQ(back[2].IGNORE_WALLS, NO);
    EXPECT_EQ(back[2].STILLTICKS, 0);
    EXPECT_EQ(back[7].ID, 1);
    EXPECT_TRUE(reports.quiet()) << reports.all();
}

TEST_F(Npcs, TheSaveOffsetShiftsPositionsBothWays) {
    RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
    RELOAD::NODE* root = RELOAD::CREATENODE(doc.get(), "npcs");
    RELOAD::SETROOTNODE(doc.get(), root);
    NPCINST npc;
    npc.ID = 2;
    npc.X = 100;
    npc.Y = 60;
    SAVE_NPC_INSTANCE(root, 0, npc, {2, -1});
    RELOAD::NODE* n = RELOAD::FIRSTCHILD(root, "npc");
    EXPECT_EQ(RELOAD::GETCHILDNODEINT(n, "x"), 60);
    EXPECT_EQ(RELOAD::GETCHILDNODEINT(n, "y"), 80);
    NPCINST back;
    LOAD_NPC_INSTANCE(n, back, {2, -1});
    EXPECT_EQ(back.POS(), XYPAIR(100, 60));

    // A damaged file's 64-bit values: what fits in 32 bits of each sum is
    // kept, as for every other position, and the load goes on.
    RELOAD::NODE* odd = RELOAD::APPENDCHILDNODE(root, "npc", 1);
    RELOAD::SETCHILDNODE(odd, "id", INT64_MAX);
    RELOAD::SETCHILDNODE(odd, "x", INT64_MAX);
    RELOAD::SETCHILDNODE(odd, "y", INT64_MIN);
    LOAD_NPC_INSTANCE(odd, back, {2, -1});
    EXPECT_EQ(back.ID, 0) << "0xFFFFFFFF + 1";
    EXPECT_EQ(back.POS(), XYPAIR(-1 + 40, -20)) << "0xFFFFFFFF + 40, 0 - 20";
    RELOAD::FREENODE(odd);

    // Saving to a node that has children is warned about, and goes on.
    SAVE_NPC_INSTANCES(root, std::vector<NPCINST>(3, npc));
    EXPECT_EQ(reports.logged("WARNING: saving NPC instances to a Reload node that already has 1 children!"), 1);
    EXPECT_EQ(RELOAD::NUMCHILDREN(root), 4);
}

TEST_F(Npcs, DamagedInstanceDocumentsAreLoggedAndSkipped) {
    RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
    RELOAD::NODE* root = RELOAD::CREATENODE(doc.get(), "npcz");
    RELOAD::SETROOTNODE(doc.get(), root);
    RELOAD::NODE* noid = RELOAD::APPENDCHILDNODE(root, "npc", 0);
    RELOAD::SETCHILDNODE(noid, "x", 5);
    RELOAD::NODE* odd = RELOAD::APPENDCHILDNODE(root, "npc", 1);
    RELOAD::SETCHILDNODE(odd, "id", 0);
    RELOAD::SETCHILDNODE(odd, "hat", 1);
    RELOAD::SETCHILDNODE(RELOAD::APPENDCHILDNODE(odd, "extra", 3), "int", 4);
    std::vector<NPCINST> npcs(3);
    npcs[0].ID = 5;
    LOAD_NPC_INSTANCES(root, npcs);
    EXPECT_EQ(reports.logged("WARNING: load_npc_instances expected a node named 'npcs' but found 'npcz' instead."), 1);
    EXPECT_EQ(npcs[0].ID, 0) << "no id: nothing read";
    EXPECT_EQ(npcs[1].ID, 1);
    EXPECT_EQ(reports.logged("bad npc extra 3"), 1);
    EXPECT_EQ(reports.logged("unexpected node /npcz/npc/hat"), 1) << reports.all();

    NPCINST one;
    LOAD_NPC_INSTANCE(root, one);
    EXPECT_EQ(reports.logged("load_npc_instance: loading npc data into a node misnamed \"npcz\""), 1);

    LOAD_NPC_INSTANCES(open.file("none.reld"), npcs);
    EXPECT_EQ(npcs[1].ID, 1) << "a missing file changes nothing";
    EXPECT_EQ(reports.logged("load_npc_instances: file doesn't exist: '" + open.file("none.reld") + "'"), 1);
}

TEST_F(Npcs, CleaningAnInstanceFreesItsZonesAndDeletesItsSlice) {
    static int deleted = 0;
    deleted = 0;
    ScopedHooks<MapDataHooks> saved{mapdata_hooks};
    mapdata_hooks.delete_slice = [](Slice*& sl) {
        ++deleted;
        sl = nullptr;
    };
    NPCINST npc;
    npc.SL = reinterpret_cast<Slice*>(&npc);  // never dereferenced by the hook
    npc.ID = 3;
    V_NEW(npc.CURZONES, 4);
    CLEANNPCINST(npc);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(npc.SL, nullptr);
    EXPECT_EQ(npc.CURZONES, nullptr);
    EXPECT_EQ(npc.ID, 0);
    CLEANNPCINST(npc);
    EXPECT_EQ(deleted, 1) << "no slice, nothing deleted";
}

// ---- Doors and links --------------------------------------------------------------------

class Doors : public Npcs {
  protected:
    void SetUp() override {
        std::vector<FixtureMap> maps = two_maps_joined_by_a_door();
        maps[1].doors[5] = {7, 8, 3};
        maps[1].doors[6] = {1, 1, 0xFFFF};
        maps[1].doors[7] = {2, 2, 2};
        put_maps(game, maps);
        open.open(game);
    }
    std::string dox() const { return GAME + ".dox"; }
};

TEST_F(Doors, DoorsOfOneMapAndTheirFlags) {
    std::vector<DOOR> doors(100);
    DESERDOORS(dox(), doors, 0);
    EXPECT_EQ(doors[0].POS, XYPAIR(3, 4));
    EXPECT_EQ(doors[0].EXISTS, YES);
    EXPECT_EQ(doors[2].EXISTS, NO);
    EXPECT_TRUE(reports.quiet()) << reports.all();

    DESERDOORS(dox(), doors, 1);
    EXPECT_EQ(doors[5].POS, XYPAIR(7, 8));
    EXPECT_EQ(doors[5].EXISTS, YES);
    EXPECT_EQ(doors[6].EXISTS, YES);
    EXPECT_EQ(doors[7].EXISTS, NO);
    // Shown once in the run, with the first value met.
    EXPECT_EQ(reports.logged("ERROR: A door has unknown bits 3. Game data is corrupt or unsupported"), 1);
    EXPECT_EQ(reports.logged("unknown bits"), 1);
    DESERDOORS(dox(), doors, 1);
    EXPECT_EQ(reports.logged("unknown bits"), 1);

    DOOR_UNKNOWN_BITS_REPORTED = false;
    FixtureGame g;
    std::vector<FixtureMap> only(1);
    only[0].doors[0] = {1, 1, 0xFFFF};
    put_maps(g, only);
    g.write_folder(open.file("other"));
    DESERDOORS(open.file("other") + "/" + g.lump_name("dox"), doors, 0);
    EXPECT_EQ(reports.logged("A door has unknown bits 65535. Game data is corrupt or unsupported"), 1);
}

TEST_F(Doors, WritingOneMapsDoorsKeepsTheOthers) {
    const auto before = read_file(dox());
    std::vector<DOOR> doors(100);
    DESERDOORS(dox(), doors, 1);
    doors[9] = {XYPAIR(13, 0), YES};
    SERDOORS(dox(), doors, 1);
    auto want = before;
    // Map 1's record starts at 600: x, y + 1 and the flags of door 9.
    want[600 + 18] = 13;
    want[600 + 200 + 18] = 1;
    want[600 + 400 + 18] = 1;
    // The unknown bits are not kept.
    want[600 + 400 + 10] = 1;
    want[600 + 400 + 12] = 1;
    want[600 + 400 + 13] = 0;
    want[600 + 400 + 14] = 0;
    EXPECT_EQ(read_file(dox()), want);

    SERDOORS(dox(), doors, 3);  // past the end: the file grows
    EXPECT_EQ(read_file(dox()).size(), 2400u);
    CLEANDOORS(doors);
    EXPECT_EQ(doors[9].EXISTS, NO);
    EXPECT_EQ(doors[9].POS, XYPAIR(0, 0));
}

TEST_F(Doors, ReadOneDoorOfAnyMap) {
    DOOR d;
    EXPECT_TRUE(READ_ONE_DOOR(d, 1, 0));
    EXPECT_EQ(d.POS, XYPAIR(8, 2));
    EXPECT_EQ(d.EXISTS, YES);
    EXPECT_TRUE(READ_ONE_DOOR(d, 0, 1));
    EXPECT_EQ(d.POS, XYPAIR(12, 9));
    ASSERT_EQ(GEN[0], 1);
    gfxtest::OpenCounter opens;
    for (auto [map, door] : {std::pair{2, 0}, {-1, 0}, {0, 100}, {0, -1}}) {
        DOOR untouched;
        untouched.POS = {5, 5};
        EXPECT_FALSE(READ_ONE_DOOR(untouched, map, door)) << map << " " << door;
        EXPECT_EQ(untouched.POS, XYPAIR(5, 5));
    }
    EXPECT_EQ(opens.opened(), 0);
    EXPECT_TRUE(reports.quiet()) << reports.all();
}

TEST_F(Doors, LinksWithTheWritersHeader) {
    std::vector<DOORLINK> links(200);
    DESERDOORLINKS(MAPLUMPNAME(0, "d"), links);
    EXPECT_EQ(links[0].SOURCE, 0);
    EXPECT_EQ(links[0].DEST, 0);
    EXPECT_EQ(links[0].DEST_MAP, 1);
    EXPECT_EQ(links[1].SOURCE, -1);

    links[199] = {4, 5, 6, -7, 8};
    const std::string file = open.file("out.d00");
    SERDOORLINKS(file, links, true);
    const auto bytes = read_file(file);
    ASSERT_EQ(bytes.size(), 2007u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7),
              (std::vector<uint8_t>{0xFD, 0x99, 0x99, 0x00, 0x00, 0xD0, 0x07}));
    std::vector<DOORLINK> back(200);
    DESERDOORLINKS(file, back);
    EXPECT_EQ(back[199].TAG1, -7);
    EXPECT_EQ(back[199].TAG2, 8);
    EXPECT_EQ(back[0].DEST_MAP, 1);

    SERDOORLINKS(file, links, false);
    const auto headless = read_file(file);
    ASSERT_EQ(headless.size(), 2007u);
    EXPECT_EQ(std::vector<uint8_t>(headless.begin(), headless.begin() + 7), std::vector<uint8_t>(7, 0));
    EXPECT_TRUE(std::equal(headless.begin() + 7, headless.end(), bytes.begin() + 7));

    CLEANDOORLINKS(back);
    EXPECT_EQ(back[199].SOURCE, -1);
    EXPECT_EQ(back[199].TAG2, 0);
    DESERDOORLINKS(open.file("missing.d00"), back);
    EXPECT_EQ(reports.logged("couldn't load " + open.file("missing.d00")), 1);
    EXPECT_EQ(back[199].SOURCE, -1);
}

TEST_F(Doors, UnwritableLumpsAreShown) {
    std::vector<DOORLINK> links(200);
    const std::string nowhere = open.file("no/such/folder/x.d00");
    SERDOORLINKS(nowhere, links, true);
    EXPECT_EQ(reports.logged("ERROR: Couldn't save " + nowhere), 1);
    std::vector<DOOR> doors(100);
    SERDOORS(nowhere, doors, 0);
    EXPECT_EQ(reports.logged("ERROR: Couldn't save " + nowhere), 2);
}

}  // namespace
