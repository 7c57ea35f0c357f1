// Shared by the map-screen tests: the slice fixture with the types installed,
// the 8-pixel font and UI colour n = 100 + n, DPAGE on its 320 x 200 page, and an empty map of a chosen size and layer
// count in the play state. The play-state words it changes (GEN, GMAP, the
// map, the camera, NPCs, heroes) are put back afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "slices/slicetypes_testing.h"
#include "game/game.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/moresubs_reset.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/tilesets.h"
#include "gamedata/tilemaps.h"
#include "gamedata/zonemap.h"
#include "script/plotdata.h"
#include "script/scripting.h"
#include "support/scoped_hooks.h"

namespace maptest {

class MapScreenTest : public slicetest::TypedSliceTest {
  protected:
    void SetUp() override {
        TypedSliceTest::SetUp();
        saved_gen_ = GEN;
        GEN.fill(0);
        saved_dpage_ = DPAGE;
        DPAGE = page();
        GMAP.assign(400, 0);
        set_map(24, 15, 2);
        MAPX = MAPY = 0;
    }
    void TearDown() override {
        CLEANUP_GAME_SLICES();
        for (NPCINST& npc : NPC) npc = NPCINST{};
        NPCS.clear();
        for (HEROSTATE& h : GAM.HERO) h.ID = -1;
        for (HEROWALKABOUT& w : HEROW) w = HEROWALKABOUT{};
        for (CATERPILLARHISTORY& c : CATS) c = CATERPILLARHISTORY{};
        TILESETS.fill(nullptr);
        MAPTILES.assign(1, TILEMAP{});
        PASS = TILEMAP{};
        FOEMAP = TILEMAP{};
        DELETEZONEMAP(ZMAP);
        MAPSIZETILES = {};
        GMAP.clear();
        MAPX = MAPY = 0;
        // The play-state fields a reset or a map entry sets, back to a new
        // program's values for the tests that read those.
        GAM.REMEMBERMUSIC = 0;
        GAM.WONBATTLE = NO;
        GAM.RANDOM_BATTLE_COUNTDOWN = 0;
        GAM.MUSIC_CHANGE_DELAY = GAM.DELAYED_MUSIC = 0;
        GAM.STOCK.clear();
        GAM.ORIGINAL_STOCK.clear();
        GAM.SHOWTEXT.clear();
        GAM.SHOWTEXT_TICKS = 0;
        GAM.MAP = MAPMODESTATE{};
        TXT.SAYER = -1;
        TOPMENU = -1;
        MENUS.clear();
        MSTATES.clear();
        GOLD = 0;
        for (PLOTSTRING& ps : PLOTSTR) ps = PLOTSTRING{};
        GEN = saved_gen_;
        DPAGE = saved_dpage_;
        TypedSliceTest::TearDown();
    }

    // An empty map (every tile 0, no walls) of w x h tiles and `layers` layers.
    static void set_map(int32_t w, int32_t h, int32_t layers) {
        MAPTILES.assign(layers, TILEMAP{});
        for (int32_t i = 0; i < layers; i++) {
            MAPTILES[i].WIDE = w;
            MAPTILES[i].HIGH = h;
            MAPTILES[i].DATA.assign(static_cast<size_t>(w) * h, 0);
            MAPTILES[i].LAYERNUM = i;
        }
        PASS.WIDE = w;
        PASS.HIGH = h;
        PASS.DATA.assign(static_cast<size_t>(w) * h, 0);
        CLEANZONEMAP(ZMAP, w, h);
        MAPSIZETILES = {w, h};
    }

    // The lookup-code names of a slice's children, in sibling order.
    static std::vector<std::string> names(Slice* parent) {
        std::vector<std::string> out;
        for (Slice* ch = parent->FirstChild; ch; ch = ch->NextSibling) out.push_back(SLICELOOKUPCODENAME(ch));
        return out;
    }

    // What the map screen sent to the error screen since the last call: the
    // reports whose text names one of its routines. A tree built without a
    // game also reports the missing default backdrop and data folder.
    std::vector<std::string> bug_reports() {
        static const char* const ours[] = {"LAYER", "MapLayer", "map layer", "CAMERA", "SET_WALKABOUT",
                                           "UPDATE_WALKABOUT"};
        std::vector<std::string> out;
        for (const slicetest::Reported& r : take_reports()) {
            bool mine = false;
            for (const char* word : ours) mine = mine || r.msg.find(word) != std::string::npos;
            if (!mine) continue;
            EXPECT_EQ(r.channel, "showbug") << r.msg;
            out.push_back(r.msg);
        }
        return out;
    }

  private:
    std::array<int32_t, GEN_WORDS> saved_gen_{};
    int32_t saved_dpage_ = 0;
    qeltest::ScopedHooks<MapScreenHooks> screen_{mapscreen_hooks, MapScreenHooks{}};
};

// For new games on fixture games: no queued scripts, empty service hooks; the party, the bag, tags and the map's tilesets emptied afterwards.
class NewGameFixture : public MapScreenTest {
  protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        SCRIPTING_INIT();
        DEQUEUE_SCRIPTS();
        GAM.WANT.SCRIPT_ARGS.clear();
    }
    void TearDown() override {
        DEQUEUE_SCRIPTS();
        UNLOADMAPTILESETS(TILESETS);
        for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
        for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
        TAG.fill(0);
        ONETIME.fill(0);
        GAM.MAP = MAPMODESTATE{};
        GAM.WANT.SCRIPT_ARGS.clear();
        CLOSE_GENERAL_RELD();
        MapScreenTest::TearDown();
    }

  private:
    qeltest::ScopedHooks<GameServiceHooks> services_{game_service_hooks, GameServiceHooks{}};
};

}  // namespace maptest
