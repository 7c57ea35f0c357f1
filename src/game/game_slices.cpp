// The game's slice tree and the map-mode frame.
#include "game/game_slices.h"

#include <string>

#include "foundation/array.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/game.h"
#include "game/game_maps.h"
#include "game/menustuf.h"
#include "game/menustack.h"
#include "game/moresubs_reset.h"
#include "game/textbox.h"
#include "game/gameseams.h"
#include "game/walkabouts.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/tilemaps.h"
#include "gamedata/tilesets.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/spritetype.h"
#include "graphics/text.h"
#include "script/plotdata.h"
#include "script/scriptdebugger.h"
#include "slices/mapslice.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"

// Builds the slice tree that map mode draws, keeps its map part in step with the current-map
// globals, and draws each frame from it. SETUPGAMESLICES makes the tree and fills SLICETABLE,
// through which the other functions reach the standard slices. On a map change the layers may be
// deleted and made again, after which the refresh functions give them tilesets, tile maps, sizes
// and drawing order. DISPLAYALL then places the walkers and the map root by the camera, draws the
// tree, and puts menus, strings and debug overlays on top.
SLICETABLETYPE SLICETABLE;
int32_t HARMTILEFLASH = NO;
MapScreenHooks mapscreen_hooks;

namespace {

constexpr int32_t GMAP_LAYERS_SHOWN = 19;  // bit i-1: layer i shown
constexpr int32_t GMAP_HARM_FLASH_COLOUR = 10;

// The cap keeps a layer index inside MAPLAYER and TILESETS, which have MAP_LAYERS entries, however
// long MAPTILES is.
int32_t tile_layer_count() {
    return SMALL(static_cast<int32_t>(MAPTILES.size()), MAP_LAYERS);
}

Slice* new_map_layer(int32_t i) {
    // Lookup codes count downwards: layer 3 gets SL_MAP_LAYER0 - 3.
    Slice* sl = NewSliceOfType(slMap, SLICETABLE.MAPROOT, SL_MAP_LAYER0 - i);
    ChangeMapSlice(sl, MAPSLICE_KEEP, MAPSLICE_KEEP, i > 0 ? YES : NO, 0);
    SLICETABLE.MAPLAYER[i] = sl;
    return sl;
}

Slice* new_filling_container(Slice* parent, int32_t lookup) {
    Slice* sl = NewSliceOfType(slContainer, parent, lookup);
    sl->Fill = YES;
    sl->Protect = YES;
    return sl;
}

void draw_open_menus() {
    UPDATE_MENU_STATES();
    // Bottom menu first, so a higher menu paints over the ones it covers. With TOPMENU at -1
    // nothing is drawn.
    for (int32_t i = 0; i <= TOPMENU && i < static_cast<int32_t>(MENUS.size()); i++) {
        if (MENUS[i] && i < static_cast<int32_t>(MSTATES.size())) DRAW_MENU(*MENUS[i], MSTATES[i], DPAGE);
    }
}

Frame* draw_page() {
    return DPAGE >= 0 && DPAGE < static_cast<int32_t>(VPAGES.size()) ? VPAGES[DPAGE] : nullptr;
}

int32_t page_width() {
    // Without a valid draw page, text is wrapped as for a page 320 pixels wide.
    return draw_page() ? draw_page()->w : 320;
}

}  // namespace

// ---- Building --------------------------------------------------------------------------------

void SETUPGAMESLICES() {
    SLICETABLE.ROOT = NewSliceOfType(slSpecial, nullptr, SL_ROOT);
    SLICETABLE.ROOT->Fill = YES;
    SLICETABLE.MAPROOT = NewSliceOfType(slContainer, SLICETABLE.ROOT, SL_MAPROOT);
    SLICETABLE.MAPROOT->Protect = YES;
    SETUPMAPSLICES(MAP_LAYERS - 1);
    SLICETABLE.BACKDROP = NewSliceOfType(slSprite, SLICETABLE.ROOT, SL_BACKDROP);
    SLICETABLE.BACKDROP->Protect = YES;
    // Only the type changes: the picture loads once UPDATE_BACKDROP_SLICE
    // names one (a game need not have backdrop 0), and until then it is hidden.
    if (SPRITESLICEDATA* dat = SLICETABLE.BACKDROP->SpriteData()) {
        dat->SpriteType = SPRTYPEBACKDROP;
        dat->Loaded = NO;
    }
    SLICETABLE.BACKDROP->Visible = NO;
    SLICETABLE.SCRIPTSPRITE = NewSliceOfType(slSpecial, SLICETABLE.ROOT, SL_SCRIPT_LAYER);
    SLICETABLE.SCRIPTSPRITE->Fill = YES;
    RefreshSliceScreenPos(SLICETABLE.SCRIPTSPRITE);
    // Siblings are drawn in order, so the swap puts the backdrop after the script layer. Both must
    // exist by now, and the text box and string layers, added later, stay above either way.
    if (PREFBIT(prefBackdropAboveScriptLayer) != NO) SwapSiblingSlices(SLICETABLE.BACKDROP, SLICETABLE.SCRIPTSPRITE);
    SLICETABLE.TEXTBOX = NewSliceOfType(slSpecial, SLICETABLE.ROOT, SL_TEXTBOX_LAYER);
    SLICETABLE.TEXTBOX->Fill = YES;
    RefreshSliceScreenPos(SLICETABLE.TEXTBOX);
    SLICETABLE.SCRIPTSTRING = NewSliceOfType(slSpecial, SLICETABLE.ROOT, SL_STRING_LAYER);
}

// Overwrites the SLICETABLE entries without looking at them, so old layers must be deleted first
// or they stay in the tree with nothing pointing to them. A to_max of -1 makes no map layer but
// still makes the overhead, overlay and walkabout layers.
void SETUPMAPSLICES(int32_t to_max) {
    to_max = SMALL(to_max, MAP_LAYERS - 1);
    for (int32_t i = 0; i <= to_max; i++) new_map_layer(i);
    SLICETABLE.OBSOLETEOVERHEAD = NewSliceOfType(slMap, SLICETABLE.MAPROOT, SL_OBSOLETE_OVERHEAD);
    ChangeMapSlice(SLICETABLE.OBSOLETEOVERHEAD, MAPSLICE_KEEP, MAPSLICE_KEEP, NO, 2);
    SLICETABLE.MAPOVERLAY = new_filling_container(SLICETABLE.MAPROOT, SL_MAP_OVERLAY);
    SLICETABLE.WALKABOUT = new_filling_container(SLICETABLE.MAPROOT, SL_WALKABOUT_LAYER);
    SLICETABLE.HEROLAYER = new_filling_container(SLICETABLE.WALKABOUT, SL_HERO_LAYER);
    SLICETABLE.HEROLAYER->AutoSort = SLAUTOSORTY;
    SLICETABLE.NPCLAYER = new_filling_container(SLICETABLE.WALKABOUT, SL_NPC_LAYER);
    SLICETABLE.NPCLAYER->AutoSort = SLAUTOSORTCUSTOM;
}

void RECREATE_MAP_SLICES() {
    for (NPCINST& npc : NPC) DeleteSlice(npc.SL);
    if (PREFBIT(prefRecreateMapSlices) != NO) {
        // Deleting a layer deletes its children, so the hero slices are taken out first and put
        // back once the new layers exist. Otherwise HEROW would point at freed slices.
        ORPHAN_HERO_SLICES();
        for (Slice*& layer : SLICETABLE.MAPLAYER) DeleteSlice(layer);
        DeleteSlice(SLICETABLE.OBSOLETEOVERHEAD);
        DeleteSlice(SLICETABLE.MAPOVERLAY);
        // The hero and NPC layers go before WALKABOUT, their parent, whose deletion would
        // otherwise free them while SLICETABLE still named them.
        DeleteSlice(SLICETABLE.HEROLAYER);
        DeleteSlice(SLICETABLE.NPCLAYER);
        DeleteSlice(SLICETABLE.WALKABOUT);
        // Slices that scripts put under the map root go with the old map.
        if (SLICETABLE.MAPROOT) DeleteSliceChildren(SLICETABLE.MAPROOT);
        // Three tile maps give a to_max of 2, hence layers 0, 1 and 2.
        SETUPMAPSLICES(tile_layer_count() - 1);
        REPARENT_HERO_SLICES();
    }
    // New layers have no tileset yet, and REFRESH_MAP_SLICE doesn't set one.
    REFRESH_MAP_SLICE_TILESETS();
    VISNPC();
    REFRESH_MAP_SLICE();
}

// With the preference on, the number of layers follows the tile map: going from 3 to 5 makes
// layers 3 and 4, going back deletes them. With it off, existing layers stay and REFRESH_MAP_SLICE
// hides the surplus.
void UPDATE_MAP_SLICES_FOR_NEW_TILEMAP() {
    if (PREFBIT(prefRecreateMapSlices) != NO) {
        const int32_t n = tile_layer_count();
        for (int32_t i = 0; i < MAP_LAYERS; i++) {
            if (i >= n) {
                DeleteSlice(SLICETABLE.MAPLAYER[i]);
            } else if (!SLICETABLE.MAPLAYER[i] && SLICETABLE.MAPROOT) {
                ChangeMapSliceTileset(new_map_layer(i), TILESETS[i]);
            }
        }
    }
    REFRESH_MAP_SLICE();
}

void REFRESH_MAP_SLICE() {
    if (!SLICETABLE.MAPROOT) return;
    const int32_t n = tile_layer_count();
    // Tiles are 20 pixels square, so a map 64 tiles wide is 1280 pixels wide.
    const XYPAIR size{MAPSIZETILES.X * 20, MAPSIZETILES.Y * 20};
    auto resize = [&](Slice* sl) {
        if (!sl) return;
        sl->Width = size.X;
        sl->Height = size.Y;
    };
    resize(SLICETABLE.MAPROOT);
    for (Slice* layer : SLICETABLE.MAPLAYER) resize(layer);
    resize(SLICETABLE.OBSOLETEOVERHEAD);
    resize(SLICETABLE.MAPOVERLAY);

    // A record too short to hold the word counts as 0, which leaves just layer 0 visible.
    const int32_t shown_word = GMAP_LAYERS_SHOWN < static_cast<int32_t>(GMAP.size()) ? GMAP[GMAP_LAYERS_SHOWN] : 0;
    for (int32_t i = 0; i < n; i++) {
        Slice* layer = SLICETABLE.MAPLAYER[i];
        if (!layer) {
            showbug("NULL SliceTable.MapLayer(" + std::to_string(i) + ") when resetting tilesets in refresh_map_slice()");
            continue;
        }
        ChangeMapSlice(layer, &MAPTILES[i], &PASS);
        // Layer 0 has no bit and is always shown. With bits 0 and 2 set, layers 1 and 3 show and
        // layer 2 does not.
        layer->Visible = (i == 0 || READBIT(std::span<const int32_t>(&shown_word, 1), 0, i - 1) != 0) ? YES : NO;
    }
    for (int32_t i = n; i < MAP_LAYERS; i++) {
        Slice* layer = SLICETABLE.MAPLAYER[i];
        if (!layer) continue;
        ChangeMapSlice(layer, nullptr, nullptr);
        layer->Visible = NO;
    }
    if (SLICETABLE.OBSOLETEOVERHEAD) {
        ChangeMapSlice(SLICETABLE.OBSOLETEOVERHEAD, n > 0 ? &MAPTILES[0] : nullptr, &PASS);
    }

    // At least one layer stays under the walkabouts, and LARGE keeps the upper bound at 1 when the
    // map has no tile maps.
    const int32_t below = BOUND(gmap_word(gmapLayersBelow), 1, LARGE(n, 1));
    for (int32_t i = 0; i < n; i++) {
        Slice* layer = SLICETABLE.MAPLAYER[i];
        if (!layer) {
            showbug("Null map layer " + std::to_string(i) + " when sorting in refresh_map_slice");
            continue;
        }
        // Skipping the number below leaves a gap for the walkabouts. With n = 4 and below = 2,
        // layers 0 and 1 keep 0 and 1, WALKABOUT takes 2, layers 2 and 3 take 3 and 4, the
        // overhead 5 and the overlay 6.
        layer->Sorter = i < below ? i : i + 1;
    }
    for (int32_t i = n; i < MAP_LAYERS; i++) {
        // These numbers may equal one given above, which doesn't show because these layers are
        // hidden.
        if (SLICETABLE.MAPLAYER[i]) SLICETABLE.MAPLAYER[i]->Sorter = i;
    }
    if (SLICETABLE.WALKABOUT) SLICETABLE.WALKABOUT->Sorter = below;
    if (SLICETABLE.OBSOLETEOVERHEAD) SLICETABLE.OBSOLETEOVERHEAD->Sorter = n + 1;
    if (SLICETABLE.MAPOVERLAY) SLICETABLE.MAPOVERLAY->Sorter = n + 2;
    // Has to follow every Sorter assignment, as it orders the children by them.
    CustomSortChildSlices(SLICETABLE.MAPROOT, true);
    REFRESH_WALKABOUT_LAYER_SORT();
}

void REFRESH_MAP_SLICE_TILESETS() {
    for (int32_t i = 0; i < MAP_LAYERS; i++) {
        if (SLICETABLE.MAPLAYER[i]) ChangeMapSliceTileset(SLICETABLE.MAPLAYER[i], TILESETS[i]);
    }
    // The overhead draws layer 0's tile map, so it needs layer 0's tileset too.
    if (SLICETABLE.OBSOLETEOVERHEAD) ChangeMapSliceTileset(SLICETABLE.OBSOLETEOVERHEAD, TILESETS[0]);
}

void CLEANUP_GAME_SLICES() {
    // The walkers' slices hang in the tree, so they are deleted before DESTROYGAMESLICES frees it.
    for (HEROWALKABOUT& w : HEROW) DeleteSlice(w.SL);
    for (NPCINST& npc : NPC) DeleteSlice(npc.SL);
    DESTROYGAMESLICES(false);
}

void DESTROYGAMESLICES(bool dumpdebug) {
    DeleteSlice(SLICETABLE.ROOT, dumpdebug ? 1 : 0);
    // The old pointers all led into the deleted tree. Handles restart as well, so one kept from
    // before may name a different slice later.
    SLICETABLE = SLICETABLETYPE{};
    NUM_REUSABLE_SLICE_HANDLES = 0;
    NEXT_SLICE_HANDLE = 1;
}

// ---- The frame -------------------------------------------------------------------------------

void DISPLAYALL() {
    // The camera and the hero slices change no NPC slot between the passes.
    const int32_t npc_slots_end = UPDATE_WALKABOUT_SLICES();
    // Walkabouts are updated before the camera moves, so that it can follow their new places, and
    // again after MAPROOT has been shifted.
    SETMAPXY();
    // The map moves against the camera: MAPX = 100 puts the root at X = -100, and its children
    // move along.
    if (SLICETABLE.MAPROOT) {
        // Wrapping, as the walkabouts' positions do (UPDATE_WALKABOUT_POS).
        SLICETABLE.MAPROOT->X = wrap_neg(MAPX);
        SLICETABLE.MAPROOT->Y = wrap_neg(MAPY);
    }
    UPDATE_WALKABOUT_SLICES(npc_slots_end);
    SET_MAP_EDGE_DRAW_MODE(GMAP, PREFBIT(prefWrapLayersOverCropEdge) != NO);
    const bool overlay_suspended = XREADBIT(GEN, suspendOverlay, genSuspendBits) != 0;
    // Layer 0's tile map is normally drawn twice, here in overlay mode 1 and by the overhead,
    // built with mode 2, above the walkabouts. While overlays are suspended this layer uses mode 0
    // and the overhead is hidden.
    if (SLICETABLE.MAPLAYER[0]) ChangeMapSlice(SLICETABLE.MAPLAYER[0], MAPSLICE_KEEP, MAPSLICE_KEEP, -2, overlay_suspended ? 0 : 1);
    if (SLICETABLE.OBSOLETEOVERHEAD) SLICETABLE.OBSOLETEOVERHEAD->Visible = overlay_suspended ? NO : YES;
    UPDATE_BACKDROP_SLICE();
    if (TXT.SHOWING != NO) UPDATE_TEXTBOX();

    CLEARPAGE(DPAGE, UILOOK[UI_BACKGROUND]);
    NumDrawnSlices = 0;
    if (SLICETABLE.ROOT) DrawSlice(SLICETABLE.ROOT, DPAGE);
    // Runs after the drawing, so an animation step shows from the next frame.
    ANIMATETILESETS(TILESETS);

    // Covers the whole drawn tree but not the menus and strings, which come later. The flag is
    // cleared even when there is no page to draw on.
    if (HARMTILEFLASH != NO) {
        const Frame* page = draw_page();
        if (page) RECTANGLE(0, 0, page->w, page->h, gmap_word(GMAP_HARM_FLASH_COLOUR), DPAGE);
        HARMTILEFLASH = NO;
    }
    draw_open_menus();
    // An empty show-string shows nothing: no line is laid out for it.
    if (!GAM.SHOWSTRING.empty()) WRAPPRINT(GAM.SHOWSTRING, 0, POS_END, UILOOK[UI_TEXT], DPAGE, page_width(), true, 1);
    SHOWPLOTSTRINGS();
    if (GAM.SHOWTEXT_TICKS > 0) {
        // Counting down inside the branch makes a value of 3 show the text for exactly three
        // frames.
        GAM.SHOWTEXT_TICKS--;
        WRAPPRINT(GAM.SHOWTEXT, POS_CENTRE, POS_END - 10, UILOOK[UI_TEXT], DPAGE, page_width(), true, 1);
    }
    if (GAM.DEBUG_NPC_INFO > 0 && mapscreen_hooks.npc_info_overlay) mapscreen_hooks.npc_info_overlay(GAM.DEBUG_NPC_INFO == 2);
    if (GAM.DEBUG_TEXTBOX_INFO != NO && mapscreen_hooks.show_textbox_debug_info) mapscreen_hooks.show_textbox_debug_info();
    if (GAM.DEBUG_SHOWTAGS != NO && mapscreen_hooks.tagdisplay) mapscreen_hooks.tagdisplay(DPAGE);
    if (GAM.DEBUG_SCRIPTS != 0) SCRIPTWATCHER(GAM.DEBUG_SCRIPTS, true);
}

void SHOWPLOTSTRINGS() {
    for (PLOTSTRING& ps : PLOTSTR) {
        // Bit 1 makes a string visible and bit 2 picks the style: BITS = 1 is edged text, 3 is
        // text on BGCOL, and 2 alone stays hidden.
        if ((ps.BITS & 1) == 0) continue;
        // -1 is looked up at each drawing, so such a string follows a change of the interface
        // colours.
        const int32_t col = ps.COL == -1 ? UILOOK[UI_TEXT] : ps.COL;
        if (ps.BITS & 2) {
            TEXTCOLOR(col, ps.BGCOL);
            PRINTSTR(ps.S, ps.X, ps.Y, DPAGE, false, 0);
        } else {
            EDGEPRINT(ps.S, ps.X, ps.Y, col, DPAGE, false, false);
        }
    }
}

// ---- Seams -----------------------------------------------------------------------------------

Slice* LEADER_SLICE() {
    return HEROW[0].SL;
}

bool VALID_PLOTSLICE(int32_t handle) {
    if (mapscreen_hooks.valid_plotslice) return mapscreen_hooks.valid_plotslice(handle);
    // Slot 0 is never valid: with 65 entries, handles 1 to 64 can pass.
    return handle >= 1 && handle < static_cast<int32_t>(PLOTSLICES.size()) && PLOTSLICES[handle] != nullptr;
}

std::array<Slice*, 5> MAP_MODE_HELD_SLICES() {
    std::array<Slice*, 5> held{TXT.SL};
    // Entry 0 is the text box, so rank 3 lands in entry 4. The array size of 5 must grow with
    // HERO_PATHING.
    for (size_t rank = 0; rank < GAM.HERO_PATHING.size(); rank++)
        held[rank + 1] = GAM.HERO_PATHING[rank].DEST_DISPLAY_SL;
    return held;
}
