// The game's slice tree and the walkabout slices in it: orders worked out by
// hand from the sort values the layers are given.
#include <gtest/gtest.h>

#include "mapscreen_testing.h"
#include "slices/mapslice.h"
#include "slices/spriteslice.h"

namespace {

using maptest::MapScreenTest;
using Names = std::vector<std::string>;

constexpr int32_t PREF_RECREATE_MAP_SLICES = 27;
constexpr int32_t PREF_BACKDROP_ABOVE_SCRIPT_LAYER = 39;

// The tail of the expected order, up to map_layer15: the map root holds sixteen layer slices even
// when the map has fewer layers.
Names layers_from(int from) {
    Names out;
    for (int i = from; i < 16; i++) out.push_back("map_layer" + std::to_string(i));
    return out;
}

Names concat(Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(MapScreenTest, TheRootHoldsItsLayersInDrawingOrder) {
    SETUPGAMESLICES();
    EXPECT_EQ(names(SLICETABLE.ROOT), (Names{"maproot", "backdrop", "script_layer", "textbox_layer", "string_layer"}));
    EXPECT_EQ(SLICETABLE.ROOT->Fill, YES);
    EXPECT_EQ(SLICETABLE.MAPROOT->Protect, YES);
    EXPECT_EQ(SLICETABLE.MENU, nullptr);
    // Cleaning up must also null the pointers in SLICETABLE, layer entries included; the second
    // half then builds a fresh tree under the other preference.
    CLEANUP_GAME_SLICES();
    EXPECT_EQ(SLICETABLE.ROOT, nullptr);
    EXPECT_EQ(SLICETABLE.MAPLAYER[3], nullptr);

    SETPREFBIT(PREF_BACKDROP_ABOVE_SCRIPT_LAYER, YES);
    SETUPGAMESLICES();
    EXPECT_EQ(names(SLICETABLE.ROOT), (Names{"maproot", "script_layer", "backdrop", "textbox_layer", "string_layer"}));
}

// For a map of n layers, the overhead slice comes just before map_layer(n + 2) and the overlay
// just before map_layer(n + 3): with 3 layers, before 5 and 6. Word 31 places the walkabouts: 1
// puts only layer 0 below them, 0 counts as two layers, and 10 on a 3-layer map puts no more than
// layers 0 to 3 below.
TEST_F(MapScreenTest, LayersSortAroundTheWalkaboutsByTheLayersBelowWord) {
    struct Case {
        int32_t layers, word31;
        Names want;
    };
    const Case cases[] = {
        {1, 0,
         concat({"map_layer0", "map_layer1", "walkabout_layer", "map_layer2", "obsolete_overhead", "map_layer3",
                 "map_overlay"},
                layers_from(4))},
        {3, 10,
         concat({"map_layer0", "map_layer1", "map_layer2", "map_layer3", "walkabout_layer", "map_layer4",
                 "obsolete_overhead", "map_layer5", "map_overlay"},
                layers_from(6))},
        {2, 1,
         concat({"map_layer0", "walkabout_layer", "map_layer1", "map_layer2", "map_layer3", "obsolete_overhead",
                 "map_layer4", "map_overlay"},
                layers_from(5))},
    };
    for (const Case& c : cases) {
        set_map(24, 15, c.layers);
        GMAP[gmapLayersBelow] = c.word31;
        SETUPGAMESLICES();
        REFRESH_MAP_SLICE();
        EXPECT_EQ(names(SLICETABLE.MAPROOT), c.want) << c.layers << " layers, word 31 = " << c.word31;
        // The sort values serve only while the layers are being ordered; afterwards they are back
        // at 0. The size is 24 x 20 by 15 x 20 pixels.
        for (Slice* ch = SLICETABLE.MAPROOT->FirstChild; ch; ch = ch->NextSibling) EXPECT_EQ(ch->Sorter, 0);
        EXPECT_EQ(SLICETABLE.MAPROOT->Size(), (XYPAIR{480, 300}));
        CLEANUP_GAME_SLICES();
    }
}

TEST_F(MapScreenTest, LayerVisibilityFollowsWord19) {
    set_map(24, 15, 4);
    // Bit i - 1 stands for layer i: bits 0 and 2 are set, so layers 1 and 3 show, and layer 2,
    // whose bit 1 is clear, is hidden. Layer 0 shows without a bit, and slice 4 lies past the
    // map's last layer.
    GMAP[19] = 0b101;  // layers 1 and 3
    SETUPGAMESLICES();
    REFRESH_MAP_SLICE();
    EXPECT_EQ(SLICETABLE.MAPLAYER[0]->Visible, YES);
    EXPECT_EQ(SLICETABLE.MAPLAYER[1]->Visible, YES);
    EXPECT_EQ(SLICETABLE.MAPLAYER[2]->Visible, NO);
    EXPECT_EQ(SLICETABLE.MAPLAYER[3]->Visible, YES);
    EXPECT_EQ(SLICETABLE.MAPLAYER[4]->Visible, NO);
    EXPECT_EQ(SLICETABLE.MAPLAYER[0]->MapData()->Transparent, NO);
    EXPECT_EQ(SLICETABLE.MAPLAYER[1]->MapData()->Transparent, YES);
    EXPECT_EQ(SLICETABLE.MAPLAYER[2]->MapData()->Tiles, &MAPTILES[2]);
    // The overhead slice has no tiles of its own: it draws layer 0's tile map again with another
    // Overlay value.
    EXPECT_EQ(SLICETABLE.OBSOLETEOVERHEAD->MapData()->Overlay, 2);
    EXPECT_EQ(SLICETABLE.OBSOLETEOVERHEAD->MapData()->Tiles, &MAPTILES[0]);
}

TEST_F(MapScreenTest, FewerLayersKeepSixteenSlicesUnlessMapSlicesAreRecreated) {
    // TILESETS only borrows these locals. The base TearDown nulls the array without unloading it,
    // and each tree that points at them is cleaned up before the test body ends.
    TILESETDATA tilesets[5];
    for (int i = 0; i < 5; i++) TILESETS[i] = &tilesets[i];
    set_map(24, 15, 8);
    SETUPGAMESLICES();
    REFRESH_MAP_SLICE();
    Slice* script_slice = NewSliceOfType(slContainer, SLICETABLE.MAPROOT, 0);
    set_map(24, 15, 3);
    RECREATE_MAP_SLICES();
    // Asserted first, because the next loop dereferences these entries.
    for (int i = 0; i < 16; i++) ASSERT_NE(SLICETABLE.MAPLAYER[i], nullptr) << i;
    for (int i = 3; i < 16; i++) {
        EXPECT_EQ(SLICETABLE.MAPLAYER[i]->Size(), (XYPAIR{0, 0})) << i;
        EXPECT_EQ(SLICETABLE.MAPLAYER[i]->MapData()->Tiles, nullptr) << i;
        EXPECT_EQ(SLICETABLE.MAPLAYER[i]->Visible, NO) << i;
    }
    EXPECT_EQ(script_slice->Parent, SLICETABLE.MAPROOT);
    CLEANUP_GAME_SLICES();

    SETPREFBIT(PREF_RECREATE_MAP_SLICES, YES);
    set_map(24, 15, 8);
    SETUPGAMESLICES();
    REFRESH_MAP_SLICE();
    // Given a lookup code so that its absence can be checked by a search; a kept pointer would
    // dangle once the slice is deleted.
    NewSliceOfType(slContainer, SLICETABLE.MAPROOT, 12345);
    set_map(24, 15, 3);
    RECREATE_MAP_SLICES();
    for (int i = 0; i < 3; i++) EXPECT_NE(SLICETABLE.MAPLAYER[i], nullptr) << i;
    for (int i = 3; i < 16; i++) EXPECT_EQ(SLICETABLE.MAPLAYER[i], nullptr) << i;
    EXPECT_EQ(LookupSlice(12345, SLICETABLE.ROOT, -1), nullptr);
    // Growing from 3 to 5 layers must create the two lacking slices, each with its own layer's
    // tileset, and no sixth.
    set_map(24, 15, 5);
    UPDATE_MAP_SLICES_FOR_NEW_TILEMAP();
    ASSERT_NE(SLICETABLE.MAPLAYER[3], nullptr);
    ASSERT_NE(SLICETABLE.MAPLAYER[4], nullptr);
    EXPECT_EQ(SLICETABLE.MAPLAYER[3]->MapData()->Tileset, &tilesets[3]);
    EXPECT_EQ(SLICETABLE.MAPLAYER[4]->MapData()->Tileset, &tilesets[4]);
    EXPECT_EQ(SLICETABLE.MAPLAYER[5], nullptr);
    CLEANUP_GAME_SLICES();
}

// Word 16 chooses the layering: 0 draws heroes over NPCs, 1 NPCs over heroes, and 2 puts both in
// the walkabout layer sorted by Y. Changing it must move the existing slices to their new parents,
// not build new ones, as HEROW and NPC hold pointers to them.
TEST_F(MapScreenTest, SharedLayeringKeepsTheSameWalkaboutSlices) {
    SETUPGAMESLICES();
    REFRESH_MAP_SLICE();
    for (int r = 0; r < 4; r++) HEROW[r].SL = CREATE_WALKABOUT_SLICES(HERO_LAYER());
    NPCS.resize(1);
    // NPC IDs count from 1, so ID 1 uses definition 0 and NPCS must have at least one entry before
    // VISNPC runs.
    NPC[0].ID = 1;
    VISNPC();
    Slice* hero = HEROW[0].SL;
    Slice* npc = NPC[0].SL;
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->Parent, SLICETABLE.NPCLAYER);

    GMAP[16] = 2;
    REFRESH_MAP_SLICE();
    EXPECT_EQ(SLICETABLE.HEROLAYER, nullptr);
    EXPECT_EQ(SLICETABLE.NPCLAYER, nullptr);
    EXPECT_EQ(SLICETABLE.WALKABOUT->AutoSort, SLAUTOSORTY);
    EXPECT_EQ(hero->Parent, SLICETABLE.WALKABOUT);
    EXPECT_EQ(npc->Parent, SLICETABLE.WALKABOUT);

    GMAP[16] = 0;
    REFRESH_MAP_SLICE();
    EXPECT_EQ(names(SLICETABLE.WALKABOUT), (Names{"npc_layer", "hero_layer"}));
    EXPECT_EQ(HEROW[0].SL, hero);
    EXPECT_EQ(NPC[0].SL, npc);
    EXPECT_EQ(hero->Parent, SLICETABLE.HEROLAYER);
    EXPECT_EQ(npc->Parent, SLICETABLE.NPCLAYER);
    GMAP[16] = 1;
    REFRESH_MAP_SLICE();
    EXPECT_EQ(names(SLICETABLE.WALKABOUT), (Names{"hero_layer", "npc_layer"}));
}

// Slots 0 and 2 are filled and slot 1 is empty. Ranks close the gap: rank 0 takes slot 0 (palette
// 5), rank 1 takes slot 2 (palette 6), and ranks 2 and 3 are hidden.
TEST_F(MapScreenTest, PartySlotsShowOnTheFirstRanks) {
    SETPREFBIT(1, YES);  // caterpillar
    SETUPGAMESLICES();
    REFRESH_MAP_SLICE();
    for (int r = 0; r < 4; r++) HEROW[r].SL = CREATE_WALKABOUT_SLICES(HERO_LAYER());
    GAM.HERO[0].ID = 3;
    GAM.HERO[0].PAL = 5;
    GAM.HERO[2].ID = 4;
    GAM.HERO[2].PAL = 6;
    VISHERO();
    UPDATE_WALKABOUT_SLICES();
    // Without a game no sprite set loads; the palettes show whose sprite each rank was given.
    auto pal = [](int r) { return LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, HEROW[r].SL, -1)->SpriteData()->Pal; };
    EXPECT_EQ(pal(0), 5);
    EXPECT_EQ(pal(1), 6);
    EXPECT_EQ(HEROW[0].SL->Visible, YES);
    EXPECT_EQ(HEROW[1].SL->Visible, YES);
    EXPECT_EQ(HEROW[2].SL->Visible, NO);
    EXPECT_EQ(HEROW[3].SL->Visible, NO);
    // The leader is drawn last among walkers at one Y in the shared layer.
    GMAP[16] = 2;
    NPCS.resize(1);
    NPC[0].ID = 1;
    REFRESH_MAP_SLICE();
    VISNPC();
    UPDATE_WALKABOUT_SLICES();
    EXPECT_EQ(SLICETABLE.WALKABOUT->LastChild, HEROW[0].SL);
    // Sorting once more must leave walkers with equal Y in the order they had, the leader still on
    // top.
    AutoSortChildren(SLICETABLE.WALKABOUT);
    EXPECT_EQ(SLICETABLE.WALKABOUT->LastChild, HEROW[0].SL);
}

TEST_F(MapScreenTest, NpcsBeyondTheDefinitionsAreHiddenAndSwept) {
    SETUPGAMESLICES();
    REFRESH_MAP_SLICE();
    NPCS.resize(2);
    NPC[4].ID = 2;
    NPCS[1].PICTURE = 7;
    VISNPC();
    ASSERT_NE(NPC[4].SL, nullptr);
    // ID 2 needs definition 1, which is now gone. VISNPC only negates the ID to hide the NPC and
    // leaves the slice; the next update pass deletes it and logs that.
    NPCS.resize(1);
    VISNPC();
    EXPECT_EQ(NPC[4].ID, -2);
    EXPECT_NE(NPC[4].SL, nullptr);
    take_reports();
    UPDATE_WALKABOUT_NPC_SLICES();
    EXPECT_EQ(NPC[4].SL, nullptr);
    EXPECT_EQ(take("DEBUG"), (Names{"Sloppy housekeeping: delete npc sl 4 [update_walkabout_npc_slices]"}));
    NPC[5].ID = 3;
    RESET_NPC_GRAPHICS();
    EXPECT_EQ(take("DEBUG"), (Names{"reset_npc_graphics: ignore npc 5 because npc def 2 is out of range (>0)"}));
}

// The pass returns one more than the highest slot in use, a bound that can be handed to the next
// call. With slots 2 and 6 in use it is 7; slot 9, hidden and without a slice, does not count.
TEST_F(MapScreenTest, TheNpcPassSaysHowFarTheSlotsAreInUse) {
    SETUPGAMESLICES();
    REFRESH_MAP_SLICE();
    EXPECT_EQ(UPDATE_WALKABOUT_NPC_SLICES(), 0) << "no NPCs";
    NPCS.resize(2);
    NPC[2].ID = 1;
    NPC[6].ID = 2;
    VISNPC();
    NPC[9].ID = -1;  // hidden, no slice
    NPC[6].X = 40;
    EXPECT_EQ(UPDATE_WALKABOUT_NPC_SLICES(), 7);
    EXPECT_EQ(NPC[6].SL->X, 40);
    EXPECT_EQ(NPC[6].SL->Sorter, 6);

    NPC[6].X = 60;
    NPC[2].X = 20;
    // A bound of 3 covers slots 0 to 2, so slot 2 moves to 20 while slot 6 keeps its old 40 until
    // a call with bound 7 reaches it.
    EXPECT_EQ(UPDATE_WALKABOUT_NPC_SLICES(3), 3) << "no slot past the bound looked at";
    EXPECT_EQ(NPC[2].SL->X, 20);
    EXPECT_EQ(NPC[6].SL->X, 40);
    EXPECT_EQ(UPDATE_WALKABOUT_SLICES(7), 7);
    EXPECT_EQ(NPC[6].SL->X, 60);

    NPC[6].ID = -2;  // hidden with its slice still there: swept
    take_reports();
    // Once slot 6 is swept, slot 2 is the last in use and the result drops to 3.
    EXPECT_EQ(UPDATE_WALKABOUT_NPC_SLICES(), 3);
    EXPECT_EQ(NPC[6].SL, nullptr);
    EXPECT_EQ(take("DEBUG"), (Names{"Sloppy housekeeping: delete npc sl 6 [update_walkabout_npc_slices]"}));
    // Bounds outside the slot range are harmless: -5 looks at no slot, and 1000 gives the same
    // answer as the full pass.
    EXPECT_EQ(UPDATE_WALKABOUT_NPC_SLICES(-5), 0);
    EXPECT_EQ(UPDATE_WALKABOUT_NPC_SLICES(1000), 3);
}

TEST_F(MapScreenTest, MissingLayersAndComponentsAreReported) {
    // No tree has been built yet, so the shared layer that word 16 asks for is null; HERO_LAYER
    // reports that and returns null.
    GMAP[16] = 2;
    EXPECT_EQ(HERO_LAYER(), nullptr);
    EXPECT_EQ(bug_reports(), (Names{"HERO_LAYER: NULL layer; gmap(16)=2"}));
    CREATE_WALKABOUT_SHADOW(nullptr);
    Slice* bare = root();
    CREATE_WALKABOUT_SHADOW(bare);
    DELETE_WALKABOUT_SHADOW(bare);
    EXPECT_EQ(take("DEBUG"), (Names{"create_walkabout_shadow: null walkabout container",
                                    "create_walkabout_shadow: null walkabout sprite",
                                    "delete_walkabout_shadow: no shadow to delete"}));
    set_map(24, 15, 2);
    SETUPGAMESLICES();
    // Leaves a gap among the map's layers. REFRESH_MAP_SLICE meets it twice, when resetting
    // tilesets and when sorting; the first report does not stop it from reaching the second.
    DeleteSlice(SLICETABLE.MAPLAYER[1]);
    REFRESH_MAP_SLICE();
    EXPECT_EQ(bug_reports(),
              (Names{"NULL SliceTable.MapLayer(1) when resetting tilesets in refresh_map_slice()",
                     "Null map layer 1 when sorting in refresh_map_slice"}));
}

}  // namespace
