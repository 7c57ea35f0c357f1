// The teleport tool (teleporttool.h).
#include "tools/teleporttool.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "foundation/util.h"
#include "game/game.h"
#include "game/menustack.h"
#include "game/walkabouts.h"
#include "game/yetmore2.h"
#include "gamedata/boxes.h"
#include "gamedata/fades.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/minimap.h"
#include "gamedata/opengame.h"
#include "gamedata/tilemaps.h"
#include "gamedata/tilesets.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "storage/records.h"
#include "tools/debugtools_internal.h"
#include "ui/menus.h"
#include "ui/widgets.h"

using namespace debugtools;

namespace {

// Runs a modal screen for choosing a map and a tile on a minimap, and moves the hero there.
// TELEPORTTOOL has two phases, map choice and point choice, and each pass of its loop handles keys
// and then redraws the page. A new map number starts a countdown, after which
// TELEPORTTOOL_LOAD_MAP fills a second set of tilemaps and tilesets, leaving the running map's
// data alone. TELEPORTTOOL_GENERATE_MINIMAP builds the picture and sets the zoom, offset and
// camera by which the loop places the cursor.
constexpr int32_t MAP_RECORD_BINSIZE = 4;
// Passes of the loop between the last change of map number and the load of its preview.
constexpr int32_t PREVIEW_TICKS = 8;
constexpr int32_t ARROW_REPEAT_MS = 45;

// Stays defined when lo is above hi, which std::clamp does not: a value below lo gives lo, any
// other gives hi. The camera limits in TELEPORTTOOL can cross like that when the minimap is small.
int32_t bound(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

std::string map_row(int32_t destmap) {
    return std::string(1, static_cast<char>(27)) + "Map " + std::to_string(destmap) +
           std::string(1, static_cast<char>(26)) + " " + GETMAPNAME(destmap);
}

std::string position_row(XYPAIR dest) {
    return "Position X = " + std::to_string(dest.X) + " Y = " + std::to_string(dest.Y);
}

// Guards both the access to layer 0 and the divisions by its size; the other layers are not
// measured.
bool has_layers(const std::vector<TILEMAP>& layers) {
    return !layers.empty() && layers[0].WIDE > 0 && layers[0].HIGH > 0;
}

}  // namespace

// The result speaks only for the tile layers. Tilesets and passability are loaded even when it is
// false, and their own outcome is not reported.
bool TELEPORTTOOL_LOAD_MAP(int32_t MAP, std::vector<TILEMAP>& MAPTILES2, TILEMAP& PASS2,
                           std::array<TILESETDATA*, MAP_LAYERS>& TILESETS2) {
    const int32_t words = GETBINSIZE(MAP_RECORD_BINSIZE) / 2;
    // The buffer has at least one element even if the record size comes out as 0.
    std::vector<int32_t> gmap(static_cast<size_t>(std::max(words, 1)), 0);
    LOADRECORD(gmap, GAME + ".map", words, MAP, true);
    const bool ok = LOADTILEMAPS(MAPTILES2, MAPLUMPNAME(MAP, "t"), false) && has_layers(MAPTILES2);
    // The tilesets of the previously previewed map are released before the array is filled again.
    UNLOADMAPTILESETS(TILESETS2);
    LOADMAPTILESETS(TILESETS2, gmap, true);
    LOADTILEMAP(PASS2, MAPLUMPNAME(MAP, "p"));
    return ok;
}

void TELEPORTTOOL_GENERATE_MINIMAP(Frame*& MINI, const std::vector<TILEMAP>& MAPTILESX, const TILEMAP& PASSX,
                                   const std::array<TILESETDATA*, MAP_LAYERS>& TILESETSX, int32_t& ZOOM,
                                   int32_t& MAXZOOM, XYPAIR& MAPSIZE, XYPAIR& MINISIZE, XYPAIR& OFFSET,
                                   XYPAIR& CAMERA, XYPAIR DEST) {
    // Without a layer to measure there is nothing to divide by: the old
    // minimap stays.
    if (!has_layers(MAPTILESX)) return;
    MAPSIZE = {MAPTILESX[0].WIDE, MAPTILESX[0].HIGH};
    const Frame* vis = VPAGES[VPAGE];
    const int32_t w = vis->w, h = vis->h;
    // Pixels per tile at which the whole map just fits the page. On a 320x200 page a 64x40 map
    // gives 5, so the automatic zoom is 5 and the maximum is floor(12.5) = 12. A 100x100 map gives
    // 2, which is raised to 4, with a maximum of 5.
    const double ratio = std::min(static_cast<double>(w) / MAPSIZE.X, static_cast<double>(h) / MAPSIZE.Y);
    // -1 asks for the automatic zoom; any other value is the user's and is kept.
    if (ZOOM == -1) ZOOM = bound(static_cast<int32_t>(std::floor(ratio)), 4, 20);
    MAXZOOM = bound(static_cast<int32_t>(std::floor(2.5 * ratio)), 4, 20);
    // The old picture must go before the pointer is overwritten, or it would leak.
    if (MINI) FRAME_UNLOAD(&MINI);
    MINI = CREATEMINIMAP(std::span<const TILEMAP>(MAPTILESX), std::span<TILESETDATA* const>(TILESETSX), &PASSX, ZOOM,
                         GEN[genMinimapAlgorithm]);
    const int32_t mw = MINI ? MINI->w : 0, mh = MINI ? MINI->h : 0;
    // Centres a minimap smaller than the page: 256 pixels on a 320 pixel page give an offset of 32
    // and a view of 256. A 400 pixel one gives offset 0 and a view of 320, and the camera scrolls
    // the rest.
    OFFSET = {std::max(w / 2 - mw / 2, 0), std::max(h / 2 - mh / 2, 0)};
    MINISIZE = {w - 2 * OFFSET.X, h - 2 * OFFSET.Y};
    // Centres the view on the destination, then keeps it on the map: zoom 4, tile 50 and a view of
    // 320 give 200 - 160 = 40, within 0 to 80 for a map 100 tiles wide.
    CAMERA.X = bound(ZOOM * DEST.X - MINISIZE.X / 2, 0, ZOOM * MAPSIZE.X - MINISIZE.X);
    CAMERA.Y = bound(ZOOM * DEST.Y - MINISIZE.Y / 2, 0, ZOOM * MAPSIZE.Y - MINISIZE.Y);
}

// True only when the hero lands on a different map. Landing on the current map moves the hero and
// still gives false. The function sets GAM.MAP.ID but does not load that map for play.
bool TELEPORTTOOL() {
    const int32_t CURRENTMAP = GAM.MAP.ID;
    int32_t DESTMAP = CURRENTMAP;
    XYPAIR DEST = HEROTPOS(0);
    // The cursor keys keep the destination on the map; a leader loaded off
    // it (anywhere in the 32-bit range) starts the cursor at the nearest tile.
    CROPPOSITION(DEST.X, DEST.Y, 1);
    bool PICKPOINT = false, result = false;
    int32_t PREVIEW_DELAY = 0, ZOOM = -1, MAXZOOM = 20, TOGGLE = 0;
    Frame* MINI = nullptr;
    XYPAIR MAPSIZE, MINISIZE, OFFSET, CAMERA;
    std::vector<TILEMAP> MAPTILES2;
    TILEMAP PASS2;
    std::array<TILESETDATA*, MAP_LAYERS> TILESETS2{};
    // Whether the chosen map has layers to show and to land on.
    bool preview_ok = true;

    SWITCH_TO_32BIT_VPAGES();
    ENSURE_NORMAL_PALETTE();
    // The saved page is the background that each pass copies back before drawing, which wipes the
    // previous pass.
    const int32_t HOLDSCREEN = DUPLICATEPAGE(VPAGE);
    // Captures by reference, so each call uses the present DESTMAP and DEST. The current map is
    // drawn from the live data, other maps from the preview set.
    auto generate = [&]() {
        const bool live = DESTMAP == CURRENTMAP;
        TELEPORTTOOL_GENERATE_MINIMAP(MINI, live ? MAPTILES : MAPTILES2, live ? PASS : PASS2,
                                      live ? TILESETS : TILESETS2, ZOOM, MAXZOOM, MAPSIZE, MINISIZE, OFFSET,
                                      CAMERA, DEST);
    };
    generate();
    StrArray MENU(0, 1);
    MENU[0] = map_row(DESTMAP);
    MENU[1] = position_row(DEST);
    MENUSTATE STATE;
    STATE.FIRST = 0;
    STATE.LAST = 1;
    STATE.SIZE = 22;
    MENUOPTIONS opts;
    opts.EDGED = YES;
    MENUSOUND(GEN[genAcceptSound]);

    for (;;) {
        SETWAIT(SPEEDCONTROL);
        SETKEYS();
        // Alternates between 0 and 1, which makes the cursor rectangle blink between colour 0 and
        // the selection colour.
        TOGGLE ^= 1;
        bool regenerate = false;
        if (pressed(scMinus)) {
            ZOOM = std::max(1, ZOOM - 1);
            regenerate = true;
        }
        if (pressed(scEquals)) {
            ZOOM = std::min(MAXZOOM, ZOOM + 1);
            regenerate = true;
        }
        // Fires once, on the eighth pass after the last change. Each further change restarts the
        // count, so stepping quickly through maps does not load every one.
        if (PREVIEW_DELAY > 0 && --PREVIEW_DELAY == 0) {
            preview_ok = TELEPORTTOOL_LOAD_MAP(DESTMAP, MAPTILES2, PASS2, TILESETS2);
            if (preview_ok) {
                // The old tile may lie outside a smaller map.
                DEST = {bound(DEST.X, 0, MAPTILES2[0].WIDE - 1), bound(DEST.Y, 0, MAPTILES2[0].HIGH - 1)};
                MENU[1] = position_row(DEST);
            }
            regenerate = true;
            // The zoom chosen for the previous map is dropped, so generate fits the new one.
            ZOOM = -1;
        }
        if (regenerate && (DESTMAP == CURRENTMAP || preview_ok)) generate();
        // Landing needs the chosen map's layers loaded and shown.
        const bool can_land = PREVIEW_DELAY == 0 && (DESTMAP == CURRENTMAP || preview_ok);

        if (!PICKPOINT) {
            if (pressed(ctlCancel)) break;
            if (INTGRABBER(DESTMAP, 0, GEN[genLastMap])) {
                PREVIEW_DELAY = PREVIEW_TICKS;
                MENU[0] = map_row(DESTMAP);
            }
            // The point phase begins on the next pass, after SETKEYS, so the press that ends the
            // map choice does not also land the hero.
            if (ENTER_OR_SPACE()) PICKPOINT = true;
        } else {
            if (pressed(ctlUse) && can_land) {
                // Compared before the next line overwrites the ID, or the maps would always look
                // equal.
                if (DESTMAP != GAM.MAP.ID) result = true;
                GAM.MAP.ID = DESTMAP;
                // DEST counts tiles, while the hero's position is stored in units of 1/TILE of a
                // tile.
                HEROX(0) = DEST.X * TILE;
                HEROY(0) = DEST.Y * TILE;
                break;
            }
            if (pressed(ctlCancel)) PICKPOINT = false;
            const bool fast = held(scShift);
            const int32_t xstep = fast ? 8 : 1, ystep = fast ? 5 : 1;
            if (SLOWKEY(ctlUp, ARROW_REPEAT_MS)) DEST.Y = std::max(DEST.Y - ystep, 0);
            if (SLOWKEY(ctlDown, ARROW_REPEAT_MS)) DEST.Y = std::min(DEST.Y + ystep, MAPSIZE.Y - 1);
            if (SLOWKEY(ctlLeft, ARROW_REPEAT_MS)) DEST.X = std::max(DEST.X - xstep, 0);
            if (SLOWKEY(ctlRight, ARROW_REPEAT_MS)) DEST.X = std::min(DEST.X + xstep, MAPSIZE.X - 1);
            // Keeps the cursor tile 40 pixels from the sides and 30 from the top and bottom. With
            // zoom 10, tile 50 and a view of 320, CAMERA.X is held between 230 and 460. The clamp
            // to the map comes afterwards and wins, so the margin shrinks at the map's edges.
            CAMERA.X = bound(CAMERA.X, (DEST.X + 1) * ZOOM + 40 - MINISIZE.X, DEST.X * ZOOM - 40);
            CAMERA.Y = bound(CAMERA.Y, (DEST.Y + 1) * ZOOM + 30 - MINISIZE.Y, DEST.Y * ZOOM - 30);
            CAMERA.X = bound(CAMERA.X, 0, ZOOM * MAPSIZE.X - MINISIZE.X);
            CAMERA.Y = bound(CAMERA.Y, 0, ZOOM * MAPSIZE.Y - MINISIZE.Y);
        }
        MENU[1] = position_row(DEST);

        Frame* page = VPAGES[VPAGE];
        COPYPAGE(HOLDSCREEN, VPAGE);
        EDGEBOXSTYLE(OFFSET.X - 2, OFFSET.Y - 2, MINISIZE.X + 4, MINISIZE.Y + 4, 0, VPAGE);
        if (MINI) FRAME_DRAW(MINI, nullptr, OFFSET.X - CAMERA.X, OFFSET.Y - CAMERA.Y, 1, false, VPAGE);
        // The same shift as the minimap, so the rectangle covers its tile: offset 0, tile 50, zoom
        // 10 and camera 230 put it at x 270.
        RECTANGLE(OFFSET.X + DEST.X * ZOOM - CAMERA.X, OFFSET.Y + DEST.Y * ZOOM - CAMERA.Y, ZOOM, ZOOM,
                  TOGGLE * UILOOK[UI_SELECTED], VPAGE);
        // The highlighted row follows the phase; keys do not move it directly.
        STATE.PT = PICKPOINT ? 1 : 0;
        STANDARDMENU(MENU, STATE, 0, page->h - 29, VPAGE, opts);
        const int32_t lineh = LINEHEIGHT(1);
        EDGEPRINT(PICKPOINT ? "Arrows/SHIFT move; ENTER to teleport" : "Select map; ENTER to select position", 0,
                  page->h - lineh, UILOOK[UI_TEXT], VPAGE);
        EDGEPRINT("+/- to zoom", page->w - 4 - TEXTWIDTH("+/- to zoom", 1, false), page->h - 9 - lineh,
                  UILOOK[UI_TEXT], VPAGE);
        SETVISPAGE(VPAGE);
        DOWAIT();
    }

    // Both ways out of the loop arrive here, so the preview data is released and the palette and
    // page format are switched back whether or not the hero moved.
    if (MINI) FRAME_UNLOAD(&MINI);
    FREEPAGE(HOLDSCREEN);
    UNLOADMAPTILESETS(TILESETS2);
    RESTORE_PREVIOUS_PALETTE();
    SETKEYS();
    MENUSOUND(GEN[genCancelSound]);
    SWITCH_TO_8BIT_VPAGES();
    return result;
}
