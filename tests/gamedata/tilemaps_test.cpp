// Tilemap lumps: inspection and its messages, loading with its repairs and
// refusals, saving, the in-memory operations, the three-way merge, layer and
// map names and the save-position offset. Lumps are written by the fixture
// writer from the byte layout.
#include "gamedata/tilemaps.h"

#include <gtest/gtest.h>

#include <chrono>

#include "gamedata/mapdata_testing.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/reports.h"

using namespace qeltest;

namespace {

// Layers whose every byte differs from its neighbours and from the other layers.
std::vector<std::vector<uint8_t>> patterned_layers(int w, int h, int n) {
    // Each layer holds w * h bytes, one per tile, so the result can be assigned to a TILEMAP's
    // DATA or handed to the fixture writer as it is.
    std::vector<std::vector<uint8_t>> layers(n, std::vector<uint8_t>(size_t(w) * h));
    // Seven is coprime to 256, so a value comes back within a layer only after 256 tiles, and the
    // step of 31 shifts each layer: layer 0 begins 1, 8, 15 and layer 1 begins 32, 39, 46. A layer
    // read one byte off, or taken from its neighbour, therefore fails a comparison.
    for (int l = 0; l < n; ++l)
        for (size_t i = 0; i < layers[l].size(); ++i)
            layers[l][i] = static_cast<uint8_t>((i * 7 + l * 31 + 1) % 256);
    return layers;
}

// Shared fixture for lump files on disk. lump() writes bytes into the test's own directory and
// returns the path, so a test can load the file and also match a logged message that quotes that
// path. Reusing a name replaces the earlier file, which the table-driven tests depend on.
class TileMaps : public ::testing::Test {
  protected:
    TempDir dir;
    ReportCatcher reports;
    std::string lump(const std::string& name, const std::vector<uint8_t>& bytes) {
        write_file(dir.file(name), bytes);
        return dir.file(name);
    }
};

TEST_F(TileMaps, SavedLayersLoadBackInOrder) {
    std::vector<TILEMAP> layers;
    CLEANTILEMAPS(layers, 20, 12, 3);
    const auto want = patterned_layers(20, 12, 3);
    for (int l = 0; l < 3; ++l) layers[l].DATA = want[l];
    const std::string file = dir.file("map.t00");
    SAVETILEMAPS(layers, file);
    // The writer's bytes are the layout's: 7 zero bytes, the size, the layers.
    EXPECT_EQ(read_file(file), tilemap_lump(20, 12, want));

    // Starting from five elements shows that loading sets the vector to the lump's layer count
    // instead of filling whatever is there.
    std::vector<TILEMAP> back(5);
    ASSERT_TRUE(LOADTILEMAPS(back, file, true));
    ASSERT_EQ(back.size(), 3u);
    for (int l = 0; l < 3; ++l) {
        EXPECT_EQ(back[l].WIDE, 20);
        EXPECT_EQ(back[l].HIGH, 12);
        EXPECT_EQ(back[l].LAYERNUM, l);
        EXPECT_EQ(back[l].DATA, want[l]) << "layer " << l;
    }
    TILEMAPINFO info;
    EXPECT_TRUE(GETTILEMAPINFO(file, info));
    EXPECT_EQ(info.LAYERS, 3);
    EXPECT_EQ(info.ERR, "");

    // One layer alone, as the pass and foe maps are stored.
    SAVETILEMAP(layers[1], dir.file("map.p00"));
    // A single map has the same layout as a set: the 11-byte header and then the 20 * 12 = 240
    // bytes of that one layer.
    EXPECT_EQ(read_file(dir.file("map.p00")), tilemap_lump(20, 12, {want[1]}));
    TILEMAP pass;
    LOADTILEMAP(pass, dir.file("map.p00"));
    EXPECT_EQ(pass.DATA, want[1]);
    // The map saved here was number 1 in its set. The layout has no place for a layer number, so a
    // map loaded alone comes back as 0.
    EXPECT_EQ(pass.LAYERNUM, 0);
    EXPECT_TRUE(reports.quiet()) << reports.all();
}

TEST_F(TileMaps, InspectionNamesEachProblem) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        int layers;
        std::string err;
    };
    // The rows sit on both sides of the limits: 16 * 10 is the smallest size accepted, 32679 is
    // too wide, and 16 layers pass where 17 do not. A size in range is not enough, because the
    // 11-byte lump holds no whole layer and is refused for its length. The five-byte lump ends
    // before the size fields, and its size reads as 0*0.
    const Case cases[] = {
        {"width 15", tilemap_lump(15, 10, patterned_layers(15, 10, 1)), false, 0, "Bad map size 15*10"},
        {"height 9", tilemap_lump(16, 9, patterned_layers(16, 9, 1)), false, 0, "Bad map size 16*9"},
        {"width 32679", tilemap_lump(32679, 10, {}), false, 0, "Bad map size 32679*10"},
        {"negative height", tilemap_lump(16, -10, {}), false, 0, "Bad map size 16*-10"},
        {"no layer", tilemap_lump(16, 10, {}), false, 0, "Bad file length or map size; 16*10, 11 bytes"},
        {"header only", std::vector<uint8_t>(5, 0), false, 0, "Bad map size 0*0"},
        {"one layer", tilemap_lump(16, 10, patterned_layers(16, 10, 1)), true, 1, ""},
        {"sixteen layers", tilemap_lump(16, 10, patterned_layers(16, 10, 16)), true, 16, ""},
        {"seventeen layers", tilemap_lump(16, 10, patterned_layers(16, 10, 17)), false, 17, "Too many layers: 17"},
    };
    for (const Case& c : cases) {
        TILEMAPINFO info;
        EXPECT_EQ(GETTILEMAPINFO(lump("x.t00", c.bytes), info), c.ok) << c.what;
        EXPECT_EQ(info.ERR, c.err) << c.what;
        // Zero in the table marks a count that is not compared. Seventeen layers are refused as
        // well, but there the number found is still handed back, so it is checked.
        if (c.layers) {
            EXPECT_EQ(info.LAYERS, c.layers) << c.what;
        }
        if (!c.err.empty()) {
            EXPECT_EQ(reports.logged(dir.file("x.t00") + ": " + c.err), 1) << c.what;
        }
        // The cases share the name x.t00, so messages left from one would spoil the exact counts
        // of the next.
        reports.clear();
    }
    // A file that cannot be opened fails with its own message, before any size or length comes
    // into play.
    TILEMAPINFO info;
    EXPECT_FALSE(GETTILEMAPINFO(dir.file("missing.t00"), info));
    EXPECT_EQ(info.ERR, "Couldn't open file");
}

TEST_F(TileMaps, Width15FailsInspectionButLoadsAsWidth16) {
    const auto stored = patterned_layers(15, 10, 1)[0];
    const std::string file = lump("narrow.t00", tilemap_lump(15, 10, {stored}));
    TILEMAPINFO info;
    EXPECT_FALSE(GETTILEMAPINFO(file, info));
    EXPECT_EQ(info.ERR, "Bad map size 15*10");

    // The 150 stored bytes fill the 16-wide rows in order; the rest is zero.
    std::vector<uint8_t> want(160, 0);
    // Rows shift because the bytes are not re-spaced: stored byte 15, the first tile of the old
    // second row, becomes the last tile of the new first row.
    std::copy(stored.begin(), stored.end(), want.begin());
    std::vector<TILEMAP> layers;
    EXPECT_TRUE(LOADTILEMAPS(layers, file));
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].WIDE, 16);
    EXPECT_EQ(layers[0].HIGH, 10);
    EXPECT_EQ(layers[0].DATA, want);
    // With allowfail set the loader refuses what it would otherwise repair, so a caller that
    // passes true has to be ready for false on a lump that loads without it.
    EXPECT_FALSE(LOADTILEMAPS(layers, file, true));
    TILEMAP one;
    LOADTILEMAP(one, file);
    EXPECT_EQ(one.WIDE, 16);
    EXPECT_EQ(one.DATA, want);
}

TEST_F(TileMaps, ALumpOneByteShortLoadsTheLayersItHolds) {
    auto bytes = tilemap_lump(20, 10, patterned_layers(20, 10, 3));
    // Three layers of 200 bytes after the 11-byte header make 611 bytes. With 610 left, 599 / 200
    // gives two whole layers, and the 199 bytes of the third are dropped.
    bytes.pop_back();
    const std::string file = lump("short.t00", bytes);
    TILEMAPINFO info;
    // Inspection accepts the leftover bytes and counts whole layers, so its success does not
    // promise that a load with allowfail will succeed on the same file.
    EXPECT_TRUE(GETTILEMAPINFO(file, info));
    EXPECT_EQ(info.LAYERS, 2);
    std::vector<TILEMAP> layers;
    EXPECT_FALSE(LOADTILEMAPS(layers, file, true));
    // After this refusal no layer may hold tile data, whatever length the vector has.
    for (const TILEMAP& l : layers) EXPECT_TRUE(l.DATA.empty());
    EXPECT_TRUE(LOADTILEMAPS(layers, file));
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1].DATA, patterned_layers(20, 10, 3)[1]);
}

TEST_F(TileMaps, SeventeenLayersLoadSixteen) {
    const std::string file = lump("deep.t00", tilemap_lump(16, 10, patterned_layers(16, 10, 17)));
    std::vector<TILEMAP> layers;
    // Inspection reports 17 layers as an error. The load with allowfail follows it, while the
    // plain load keeps the first 16, numbered 0 to 15, and still returns true.
    EXPECT_FALSE(LOADTILEMAPS(layers, file, true));
    EXPECT_TRUE(LOADTILEMAPS(layers, file));
    ASSERT_EQ(layers.size(), 16u);
    EXPECT_EQ(layers[15].LAYERNUM, 15);
    EXPECT_EQ(layers[15].DATA, patterned_layers(16, 10, 17)[15]);
}

TEST_F(TileMaps, AHugeDeclaredSizeInATinyLumpIsRefusedQuicklyAndCheaply) {
    const std::string file = lump("huge.t00", tilemap_lump(32678, 32678, {}));
    // Eleven bytes is the bare header: 7 zero bytes and two 16-bit sizes. The declared layer would
    // need 32678 * 32678 bytes, about 1 GiB, so the length has to be checked before memory is set
    // aside.
    ASSERT_EQ(read_file(file).size(), 11u);
    TILEMAPINFO info;
    EXPECT_FALSE(GETTILEMAPINFO(file, info));
    EXPECT_EQ(info.ERR, "Bad file length or map size; 32678*32678, 11 bytes");

    ASSERT_TRUE(reset_peak_memory()) << "/proc/self/clear_refs cannot reset the peak";
    // The peak never falls by itself, so it is reset first. Otherwise an earlier, higher peak
    // could hide what these loads use.
    const long before = peak_memory_kib();
    double fastest = 1e9;
    std::vector<TILEMAP> layers;
    // The quickest of several tries: a loaded machine may slow any one of them.
    int attempts = 0;
    // At least five rounds run, and up to 40 while none has finished in under 10 ms. The number of
    // rounds is kept because the count of logged errors is compared with it further down.
    for (; attempts < 5 || (attempts < 40 && fastest >= 10.0); ++attempts) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(LOADTILEMAPS(layers, file, true));
        EXPECT_FALSE(LOADTILEMAPS(layers, file));
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    // The single-map loader runs before the peak is read, so the 16 MiB limit covers it too.
    TILEMAP one;
    LOADTILEMAP(one, file);
    EXPECT_LT(fastest, 10.0) << "ms";
    EXPECT_LT(peak_memory_kib() - before, 16 * 1024) << "KiB more at the peak";

    // Without allowfail: the error is shown and one zeroed 16 x 10 layer is left.
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].SIZE(), XYPAIR(16, 10));
    EXPECT_EQ(layers[0].DATA, std::vector<uint8_t>(160, 0));
    EXPECT_EQ(one.SIZE(), XYPAIR(16, 10));
    EXPECT_EQ(one.DATA, std::vector<uint8_t>(160, 0));
    // Each round loads twice but shows this error once, from the call without allowfail, so the
    // count equals the number of rounds.
    EXPECT_EQ(reports.logged("ERROR: Couldn't load tilemaps file " + file +
                             ": Bad file length or map size; 32678*32678, 11 bytes"),
              attempts);
    EXPECT_EQ(reports.logged("ERROR: Couldn't load tilemap file " + file), 1);
}

TEST_F(TileMaps, UnopenableOrTooShortLumpsGiveAZeroLayerAndAReport) {
    TILEMAP m;
    // Three stale bytes of 7 go in first, so the zeroed 16 x 10 map below proves that a failed
    // load replaces the old contents.
    m.DATA.assign(3, 7);
    LOADTILEMAP(m, dir.file("missing.p00"));
    EXPECT_EQ(m.SIZE(), XYPAIR(16, 10));
    EXPECT_EQ(m.DATA, std::vector<uint8_t>(160, 0));
    EXPECT_EQ(reports.logged("ERROR: Couldn't open tilemap file " + dir.file("missing.p00")), 1);

    // Nine bytes reach the end of the width, 20, but hold no height. The width that was readable
    // is not used, and the map falls back to 16 x 10.
    LOADTILEMAP(m, lump("tiny.p00", {0, 0, 0, 0, 0, 0, 0, 20, 0}));
    EXPECT_EQ(m.SIZE(), XYPAIR(16, 10));
    EXPECT_EQ(reports.logged("only 9 bytes"), 1);

    std::vector<TILEMAP> layers(2);
    layers[0].DATA.assign(5, 1);
    // With allowfail a missing file is refused without this message, which is why the count stays
    // at 0 until the second call.
    EXPECT_FALSE(LOADTILEMAPS(layers, dir.file("missing.t00"), true));
    EXPECT_EQ(reports.logged("Couldn't open tilemaps file"), 0);
    EXPECT_FALSE(LOADTILEMAPS(layers, dir.file("missing.t00")));
    EXPECT_EQ(reports.logged("ERROR: Couldn't open tilemaps file " + dir.file("missing.t00")), 1);
    // The five bytes put in before the calls are gone: a set that cannot be opened does not keep
    // its old tiles.
    EXPECT_TRUE(layers[0].DATA.empty());
}

TEST_F(TileMaps, CleanCopyAndUnload) {
    std::vector<TILEMAP> layers;
    CLEANTILEMAPS(layers, 17, 11, 4);
    ASSERT_EQ(layers.size(), 4u);
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(layers[l].LAYERNUM, l);
        EXPECT_EQ(layers[l].DATA, std::vector<uint8_t>(17 * 11, 0));
    }
    layers[2].DATA[5] = 99;
    TILEMAP copy;
    // The number 7 differs from the source's 2, which shows that copying takes size and tiles but
    // leaves the target its own layer number.
    copy.LAYERNUM = 7;
    COPYTILEMAP(copy, layers[2]);
    EXPECT_EQ(copy.SIZE(), XYPAIR(17, 11));
    EXPECT_EQ(copy.DATA, layers[2].DATA);
    EXPECT_EQ(copy.LAYERNUM, 7);
    UNLOADTILEMAPS(layers);
    // Unloading empties the tile data but keeps the four elements, so code holding a layer index
    // must check DATA and not the length of the vector.
    EXPECT_EQ(layers.size(), 4u);
    for (const TILEMAP& l : layers) EXPECT_TRUE(l.DATA.empty());
    CLEANTILEMAP(copy, 16, 10, 3);
    EXPECT_EQ(copy.DATA, std::vector<uint8_t>(160, 0));
    EXPECT_EQ(copy.LAYERNUM, 3);
}

// ---- Merge --------------------------------------------------------------------------------

class Merge : public TileMaps {
  protected:
    // Tile 3 is 3 * 7 + 1 = 22 and tile 150 is 1051 % 256 = 27, so the values the tests write
    // there do differ from the base.
    std::vector<uint8_t> base = patterned_layers(16, 10, 1)[0];
    // The size is fixed at 16 x 10 and DATA is then replaced outright, so the argument must hold
    // 160 bytes.
    TILEMAP mine_from(std::vector<uint8_t> data) {
        TILEMAP m;
        CLEANTILEMAP(m, 16, 10);
        m.DATA = std::move(data);
        return m;
    }
};

TEST_F(Merge, TheEditorsTilesWinAndTheGamesStay) {
    struct Case {
        const char* what;
        int mine_tile;    // tile 3 in memory, or -1: as base
        int theirs_tile;  // tile 3 in the new lump, or -1: as base
        int want;
    };
    // The merge compares the new lump with the base, tile by tile: where they differ the new
    // lump's tile is taken, elsewhere the tile in memory stays. A tile changed on both sides
    // therefore ends as the editor's 201, not the game's 200.
    const Case cases[] = {
        {"nobody changed it", -1, -1, base[3]},
        {"only the game changed it", 200, -1, 200},
        {"only the editor changed it", -1, 201, 201},
        {"both changed it", 200, 201, 201},
        {"both changed it alike", 202, 202, 202},
    };
    for (const Case& c : cases) {
        auto mine_data = base, theirs = base;
        if (c.mine_tile >= 0) mine_data[3] = static_cast<uint8_t>(c.mine_tile);
        if (c.theirs_tile >= 0) theirs[3] = static_cast<uint8_t>(c.theirs_tile);
        mine_data[150] = 1;  // a tile only the game changed
        TILEMAP mine = mine_from(mine_data);
        // The argument order matters: the map in memory, which is changed in place, then the new
        // lump, then the base it is compared with.
        MERGETILEMAP(mine, lump("theirs.p00", tilemap_lump(16, 10, {theirs})),
                     lump("base.p00", tilemap_lump(16, 10, {base})));
        EXPECT_EQ(mine.DATA[3], c.want) << c.what;
        EXPECT_EQ(mine.DATA[150], 1) << c.what;
    }
}

TEST_F(Merge, BaseEqualToTheirsChangesNothing) {
    std::vector<TILEMAP> mine;
    CLEANTILEMAPS(mine, 16, 10, 2);
    // Both layers in memory differ from the lumps, so copying the new lump wholesale would be
    // caught even though the two files agree.
    mine[0].DATA = patterned_layers(16, 10, 5)[4];
    mine[1].DATA.assign(160, 42);
    const auto before0 = mine[0].DATA, before1 = mine[1].DATA;
    const auto same = tilemap_lump(16, 10, patterned_layers(16, 10, 2));
    MERGETILEMAPS(mine, lump("theirs.t00", same), lump("base.t00", same));
    EXPECT_EQ(mine[0].DATA, before0);
    EXPECT_EQ(mine[1].DATA, before1);

    // A changed tile on layer 1 reaches layer 1 only.
    auto theirs = patterned_layers(16, 10, 2);
    // The base has 9 * 7 + 31 + 1 = 95 at this tile, so 250 counts as an edit. base.t00 is still
    // the file written above.
    theirs[1][9] = 250;
    MERGETILEMAPS(mine, lump("theirs.t00", tilemap_lump(16, 10, theirs)), dir.file("base.t00"));
    EXPECT_EQ(mine[1].DATA[9], 250);
    EXPECT_EQ(mine[0].DATA, before0);
    EXPECT_TRUE(reports.quiet()) << reports.all();
}

TEST_F(Merge, DifferentSizesOrLayerCountsChangeNothing) {
    TILEMAP mine = mine_from(std::vector<uint8_t>(160, 5));
    // One column more in the new lump is enough to refuse the whole merge. Tile 17 would be
    // another place in each map, so no partial merge is attempted.
    MERGETILEMAP(mine, lump("theirs.p00", tilemap_lump(17, 10, patterned_layers(17, 10, 1))),
                 lump("base.p00", tilemap_lump(16, 10, {base})));
    EXPECT_EQ(mine.DATA, std::vector<uint8_t>(160, 5));
    EXPECT_EQ(reports.logged("MergeTilemap: nonmatching map sizes!"), 1);

    std::vector<TILEMAP> layers;
    CLEANTILEMAPS(layers, 16, 10, 2);
    // Here the sizes agree and the layer counts do not, 3 against 2. Even the two layers that both
    // sides have are left alone.
    MERGETILEMAPS(layers, lump("theirs.t00", tilemap_lump(16, 10, patterned_layers(16, 10, 3))),
                  lump("base.t00", tilemap_lump(16, 10, patterned_layers(16, 10, 2))));
    EXPECT_EQ(layers[0].DATA, std::vector<uint8_t>(160, 0));
    EXPECT_EQ(reports.logged("MergeTilemap: nonmatching map sizes/num layers!"), 1);
}

// ---- Names and words of the general map record ---------------------------------------------

TEST_F(TileMaps, LayerNamesLiveIn21WordsALayer) {
    std::vector<int32_t> gmap(379, 0);
    WRITE_MAP_LAYER_NAME(gmap, 2, "Clouds");
    // Word 34 + 21 * 2 = 76: the length, then two characters a word.
    EXPECT_EQ(gmap[76], 6);
    EXPECT_EQ(gmap[77], 'C' | ('l' << 8));
    EXPECT_EQ(gmap[79], 'd' | ('s' << 8));
    EXPECT_EQ(READ_MAP_LAYER_NAME(gmap, 2), "Clouds");
    // A layer has 21 words: one for the length and 20 that hold two characters each, so 45
    // characters are cut to 40. Layer 15 starts at word 34 + 21 * 15 = 349 and ends at word 369.
    WRITE_MAP_LAYER_NAME(gmap, 15, std::string(45, 'x'));
    EXPECT_EQ(READ_MAP_LAYER_NAME(gmap, 15), std::string(40, 'x'));
    EXPECT_EQ(gmap[34 + 21 * 15 + 21], 0) << "word 370 (layer 8's tileset) is not the name's";
    EXPECT_TRUE(reports.quiet());

    // Layer 16 would start at word 370, among the tileset words, so the number is refused: reading
    // gives an empty name and writing leaves the record as it was.
    EXPECT_EQ(READ_MAP_LAYER_NAME(gmap, 16), "");
    EXPECT_EQ(reports.logged("(BUG) ERROR: read_map_layer_name: layernum too high"), 1);
    const auto before = gmap;
    WRITE_MAP_LAYER_NAME(gmap, 16, "x");
    EXPECT_EQ(gmap, before);
    EXPECT_EQ(reports.logged("(BUG) ERROR: write_map_layer_name: layernum too high"), 1);
}

TEST(MapNames, ReadFromTheNameLump) {
    FixtureGame game;
    // Three name records of 80 bytes each: a length byte, then the characters. Map n's record
    // starts at byte 80 * n.
    std::vector<uint8_t> mn(3 * 80, 0);
    const std::string long_name(60, 'L');
    mn[0] = 5;
    std::copy_n("Docks", 5, mn.begin() + 1);
    mn[80] = 200;  // a length past the record's 39 characters
    std::copy(long_name.begin(), long_name.end(), mn.begin() + 81);
    game.put(game.lump_name("mn"), mn);
    // Two general map records of 758 bytes, which is 379 little-endian 16-bit words, so word 20 of
    // map 1 is at byte 758 + 40.
    std::vector<uint8_t> mapfile(2 * 758, 0);
    mapfile[758 + 40] = 3;   // map 1, word 20
    mapfile[758 + 42] = 0xFE;  // word 21: -2
    mapfile[758 + 43] = 0xFF;
    game.put(game.lump_name("map"), mapfile);
    OpenFixtureGame open;
    open.open(game);
    ReportCatcher reports;
    EXPECT_EQ(GETMAPNAME(0), "Docks");
    EXPECT_EQ(GETMAPNAME(1), std::string(39, 'L'));
    // Absent records, however far past the lump's end (a save or a script
    // may name any map): empty names, quietly.
    for (int32_t absent : {3, 4, 26843544, 26843545, INT32_MAX, -1}) EXPECT_EQ(GETMAPNAME(absent), "") << absent;
    // The large numbers above sit at the edge of 32 bits: record 26843545 starts at byte
    // 2147483600, which still fits, but its end does not.
    EXPECT_TRUE(reports.quiet()) << reports.all();
    // Map 2 does have a record, but its length byte is zero, so it reads the same as an absent
    // one.
    EXPECT_EQ(GETMAPNAME(2), "");
    EXPECT_EQ(LOAD_MAP_POS_SAVE_OFFSET(1), XYPAIR(3, -2));
    EXPECT_EQ(LOAD_MAP_POS_SAVE_OFFSET(0), XYPAIR(0, 0));
    // The map lump holds records 0 and 1, so map 5 lies past its end and gets no offset.
    EXPECT_EQ(LOAD_MAP_POS_SAVE_OFFSET(5), XYPAIR(0, 0));
}

}  // namespace
