// Walkabout slices, the caterpillar and the map geometry.
#include "game/walkabouts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/game.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/moresubs.h"
#include "game/vehicles.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/tilemaps.h"
#include "gamedata/uicolors.h"
#include "gamedata/zonemap.h"
#include "graphics/allmodex.h"
#include "graphics/spritetype.h"
#include "graphics/tilemap.h"
#include "slices/shapeslices.h"
#include "slices/spriteslice.h"

namespace {

// Indices: the first two are passed to gmap_word, UI_VEHICLE_SHADOW looks up the ellipse's colour
// in UILOOK, and ONE_WAY_WALL_ZONE is a zone number that CHECK_WALL_EDGES looks for under a tile.
constexpr int32_t GMAP_FOOT_OFFSET = 11;
constexpr int32_t GMAP_WALKABOUT_LAYERING = 16;  // 0 heroes over NPCs, 1 NPCs over heroes, 2 shared
constexpr int32_t UI_VEHICLE_SHADOW = 17;
constexpr int32_t ONE_WAY_WALL_ZONE = 10000;

// The n-th occupied slot among the active party slots 0..3, or -1.
int32_t nth_active_hero_slot(int32_t rank) {
    // Ranks count occupied slots from 0 and skip gaps: with heroes in slots 0 and 2, rank 1 is
    // slot 2 and rank 2 gives -1.
    int32_t seen = 0;
    for (int32_t slot = 0; slot < 4; slot++) {
        if (GAM.HERO[slot].ID < 0) continue;
        if (seen++ == rank) return slot;
    }
    return -1;
}

Slice* sprite_component(Slice* cont) {
    return LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, cont, slSprite);
}

bool map_wraps() {
    return gmap_word(gmapEdgeMode) == MAPEDGEWRAP;
}

// A tile is 20 pixels on a side, so a pixel position divided by 20 is a tile.
XYPAIR map_pixels() {
    return {MAPSIZETILES.X * 20, MAPSIZETILES.Y * 20};
}

// A coordinate worked out in 64 bits from positions that may lie anywhere
// in the 32-bit range (a save, a script and the free camera can put them
// there): on a wrapping map the copy inside the map, elsewhere held to the
// range, so that something far away stays far away.
int32_t map_coord(int64_t v, int32_t map_len) {
    return map_wraps() ? wrap_into(v, map_len) : clamp_to_int32(v);
}

// Null when DPAGE is no valid index into VPAGES; FRAMEWALKABOUT then assumes a 320x200 screen.
Frame* draw_page() {
    return DPAGE >= 0 && DPAGE < static_cast<int32_t>(VPAGES.size()) ? VPAGES[DPAGE] : nullptr;
}

}  // namespace

// ---- Walkabout slices ----------------------------------------------------------------------

std::string HEROSLICECONTEXT::DESCRIPTION() {
    // RANK is looked up afresh on each call, so the text follows changes in the party, and a rank
    // past the last hero is still described.
    const int32_t slot = nth_active_hero_slot(RANK);
    if (slot < 0) return "Hero rank " + std::to_string(RANK) + " (doesn't exist)";
    return "Hero rank " + std::to_string(RANK) + ": ID " + std::to_string(GAM.HERO[slot].ID) + " " +
           GAM.HERO[slot].NAME;
}

std::string NPCSLICECONTEXT::DESCRIPTION() {
    // An index outside the instance array is described with ID 0 rather than read.
    const int32_t id = NPCINDEX >= 0 && NPCINDEX < MAX_NPC_INSTANCES ? NPC[NPCINDEX].ID : 0;
    // The reference is minus the index less one, so instance 0 is ref -1 and instance 4 is ref -5.
    return "NPC ID " + std::to_string(id) + " ref " + std::to_string(-(NPCINDEX + 1));
}

// The container is one map tile and the sprite hangs from its bottom centre, so a picture taller
// than 20 pixels sticks out at the top while its feet stay on the tile. The picture itself is set
// afterwards through SET_WALKABOUT_SPRITE.
Slice* CREATE_WALKABOUT_SLICES(Slice* parent) {
    Slice* cont = NewSliceOfType(slContainer, parent, 0);
    cont->Width = 20;
    cont->Height = 20;
    cont->Protect = YES;
    Slice* sprite = NewSliceOfType(slSprite, cont, SL_WALKABOUT_SPRITE_COMPONENT);
    sprite->AlignHoriz = sprite->AnchorHoriz = ALIGNCENTER;
    sprite->AlignVert = sprite->AnchorVert = ALIGNBOTTOM;
    sprite->Protect = YES;
    ChangeSpriteSlice(sprite, SPRTYPEWALKABOUT);
    sprite->Y = gmap_word(GMAP_FOOT_OFFSET);
    return cont;
}

// Gives a walkabout an ellipse for its shadow. It shares the sprite's bottom-centre anchor and
// foot offset, but UPDATE_WALKABOUT_POS lifts the sprite alone, so the shadow stays on the ground.
void CREATE_WALKABOUT_SHADOW(Slice* walkabout_cont) {
    if (!walkabout_cont) {
        DEBUG("create_walkabout_shadow: null walkabout container");
        return;
    }
    Slice* sprite = sprite_component(walkabout_cont);
    if (!sprite) {
        DEBUG("create_walkabout_shadow: null walkabout sprite");
        return;
    }
    Slice* shadow = NewSliceOfType(slEllipse, nullptr, SL_WALKABOUT_SHADOW_COMPONENT);
    // The shadow must come before the sprite among its siblings, or it would be drawn over the
    // walkabout instead of under it.
    InsertSliceBefore(sprite, shadow);
    shadow->Width = 12;
    shadow->Height = 6;
    shadow->AlignHoriz = shadow->AnchorHoriz = ALIGNCENTER;
    shadow->AlignVert = shadow->AnchorVert = ALIGNBOTTOM;
    shadow->Y = gmap_word(GMAP_FOOT_OFFSET);
    ChangeEllipseSlice(shadow, UILOOK[UI_VEHICLE_SHADOW], UILOOK[UI_VEHICLE_SHADOW]);
    // Hidden at first; UPDATE_WALKABOUT_NPC_SLICES turns it on once the vehicle in use has a Z
    // above 0.
    shadow->Visible = NO;
}

void DELETE_WALKABOUT_SHADOW(Slice* walkabout_cont) {
    if (!walkabout_cont) {
        DEBUG("delete_walkabout_shadow: null walkabout container");
        return;
    }
    // The shadow is found by its lookup code, so no pointer to it has to be kept between creating
    // and deleting it.
    Slice* shadow = LookupSlice(SL_WALKABOUT_SHADOW_COMPONENT, walkabout_cont, -1);
    if (!shadow) {
        DEBUG("delete_walkabout_shadow: no shadow to delete");
        return;
    }
    DeleteSlice(shadow);
}

void SET_WALKABOUT_SPRITE(Slice* cont, int32_t pic, int32_t pal) {
    if (!cont) {
        DEBUG("null container slice in set_walkabout_sprite");
        return;
    }
    Slice* sprite = sprite_component(cont);
    if (!sprite) {
        debugc(errShowBug, "SET_WALKABOUT_SPRITE: missing sprite component");
        return;
    }
    ChangeSpriteSlice(sprite, SPRTYPEWALKABOUT, pic, pal);
}

void SET_WALKABOUT_FRAME(Slice* cont, int32_t direction, int32_t frame) {
    if (!cont) {
        DEBUG("null container slice in set_walkabout_frame");
        return;
    }
    Slice* sprite = sprite_component(cont);
    if (!sprite) {
        debugc(errShowBug, "SET_WALKABOUT_FRAME: missing sprite component");
        return;
    }
    // Each direction owns two consecutive frames: direction 2 with frame 1 is frame 5. Callers
    // therefore pass 0 or 1 as the frame, having halved their own step counters.
    ChangeSpriteSlice(sprite, SPRTYPEINVALID, -1, -2, direction * 2 + frame);
}

void SET_WALKABOUT_VIS(Slice* cont, int32_t vis) {
    if (!cont) {
        DEBUG("null container slice in set_walkabout_vis");
        return;
    }
    cont->Visible = vis;
}

// Places a walkabout from its map position in pixels and its height. The container takes the
// ground position and the height moves the sprite inside it, so sorting by Y goes by where the
// walkabout stands, not by how high it flies.
void UPDATE_WALKABOUT_POS(Slice* walkabout_cont, int32_t x, int32_t y, int32_t z) {
    // A walkabout without slices is passed over silently, which lets the callers run through all
    // four ranks or any slot without testing first.
    if (!walkabout_cont) return;
    XYPAIR screen;
    // The margin of -1 skips the on-screen test; just the position is wanted here, so the result
    // is ignored.
    FRAMEWALKABOUT({x, y}, screen, map_pixels(), gmap_word(gmapEdgeMode), -1);
    // The map root stands at minus the camera and the slice tree's sums
    // wrap, so this one wraps too: the container lands on screen exactly
    // where FRAMEWALKABOUT put it, also when that is held at the range's end.
    walkabout_cont->X = wrap_add(screen.X, MAPX);
    walkabout_cont->Y = wrap_add(screen.Y, MAPY);
    Slice* sprite = sprite_component(walkabout_cont);
    if (!sprite) {
        debugc(errShowBug, "UPDATE_WALKABOUT_POS: missing sprite component");
        return;
    }
    // Up is negative: with a foot offset of 0, a height of 30 puts the sprite at Y -30.
    sprite->Y = clamp_to_int32(int64_t{gmap_word(GMAP_FOOT_OFFSET)} - z);
}

// On a wrapping map a walkabout has a copy every maplen pixels; this picks, of the two around the
// screen, the one that lies less far beyond its edge. The 10 makes the comparison go by the middle
// of a 20-pixel tile and is taken off again. With a 400-pixel map and a 320-pixel screen, 390
// gives low 0 and high 400; 400 - 320 is not below 0, so the result is -10, just off the left
// edge.
int32_t CLOSESTWRAPPEDPOS(int64_t coord, int32_t screenlen, int32_t maplen) {
    // A length of 0 would divide by zero below, and an empty map has no copies to choose from.
    if (maplen <= 0) return clamp_to_int32(coord);
    int64_t low = coord % maplen + 10;
    if (low >= 0) low -= maplen;
    const int64_t high = low + maplen;
    return static_cast<int32_t>(high - screenlen < -low ? high - 10 : low - 10);
}

// Slots may have gaps but HEROW is packed by rank, so rank advances just for occupied slots:
// heroes in slots 0 and 2 dress HEROW[0] and HEROW[1].
void VISHERO() {
    int32_t rank = 0;
    for (int32_t slot = 0; slot < 4 && rank < 4; slot++) {
        const HEROSTATE& h = GAM.HERO[slot];
        if (h.ID < 0) continue;
        SET_WALKABOUT_SPRITE(HEROW[rank].SL, h.PIC, h.PAL);
        rank++;
    }
}

// Decides which NPC instances are shown. The sign of ID holds the answer: 0 is an empty slot, d +
// 1 a shown instance of definition d, and -(d + 1) a hidden one, so the definition survives hiding
// and the instance can come back when its tags change.
void VISNPC() {
    const int32_t last_def = static_cast<int32_t>(NPCS.size()) - 1;
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        NPCINST& npc = NPC[i];
        if (npc.ID == 0) continue;
        const int32_t d = std::abs(npc.ID) - 1;
        if (d > last_def) {
            // A definition that is not loaded cannot be judged or drawn; the instance is marked
            // hidden but keeps its number.
            npc.ID = -(d + 1);
            continue;
        }
        const NPCTYPE& def = NPCS[d];
        // Shown while both tag conditions hold and the one-time bit named by USETAG is not set.
        const bool visible = ISTAG(def.TAG1, YES) != NO && ISTAG(def.TAG2, YES) != NO &&
                             ISTAG(ONETIME, def.USETAG, NO) == NO;
        npc.ID = visible ? d + 1 : -(d + 1);
        if (!visible) {
            DeleteSlice(npc.SL);
            v_free(npc.CURZONES);
        } else if (!npc.SL) {
            // Slices are made just for an instance that has none, so calling this again leaves a
            // shown NPC's picture alone; RESET_NPC_GRAPHICS is what reapplies the definitions'
            // pictures to existing slices.
            npc.SL = CREATE_WALKABOUT_SLICES(NPC_LAYER());
            auto* context = new NPCSLICECONTEXT;
            // The slot index is stored rather than a pointer, and DESCRIPTION reads the NPC's
            // current ID through it.
            context->NPCINDEX = i;
            npc.SL->Context = context;
            SET_WALKABOUT_SPRITE(npc.SL, def.PICTURE, def.PALETTE);
        }
    }
}

void RESET_NPC_GRAPHICS() {
    const int32_t last_def = static_cast<int32_t>(NPCS.size()) - 1;
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        // Hidden and empty slots both come out negative here and are skipped.
        const int32_t d = NPC[i].ID - 1;
        if (d < 0) continue;
        if (d > last_def) {
            DEBUG("reset_npc_graphics: ignore npc " + std::to_string(i) + " because npc def " + std::to_string(d) +
                  " is out of range (>" + std::to_string(last_def) + ")");
            continue;
        }
        SET_WALKABOUT_SPRITE(NPC[i].SL, NPCS[d].PICTURE, NPCS[d].PALETTE);
        SET_WALKABOUT_VIS(NPC[i].SL, YES);
    }
}

void CHANGE_NPC_DEF_SPRITE(int32_t npc_id, int32_t walkabout_sprite_id) {
    for (NPCINST& npc : NPC) {
        // The test for a positive ID matters when npc_id is -1: an empty slot has ID 0, and 0 - 1
        // would match.
        if (npc.ID - 1 == npc_id && npc.ID > 0) SET_WALKABOUT_SPRITE(npc.SL, walkabout_sprite_id, -2);
    }
}

void CHANGE_NPC_DEF_PAL(int32_t npc_id, int32_t palette_id) {
    for (NPCINST& npc : NPC) {
        if (npc.ID - 1 == npc_id && npc.ID > 0) SET_WALKABOUT_SPRITE(npc.SL, -1, palette_id);
    }
}

// Returns one past the last NPC slot found in use, which the caller may hand back as npc_slots_end
// to keep a later walk short.
int32_t UPDATE_WALKABOUT_SLICES(int32_t npc_slots_end) {
    UPDATE_WALKABOUT_HERO_SLICES();
    return UPDATE_WALKABOUT_NPC_SLICES(npc_slots_end);
}

// Draws either the whole caterpillar or the leader alone. Visibility is first set alike for all
// four ranks and the unused ones are hidden afterwards; the other order would show them again.
void UPDATE_WALKABOUT_HERO_SLICES() {
    const bool hide = SHOULD_HIDE_HERO_CATERPILLAR() != NO;
    for (HEROWALKABOUT& w : HEROW) {
        if (w.SL) w.SL->Visible = hide ? NO : YES;
    }
    if (SHOULD_SHOW_NORMAL_CATERPILLAR() != NO) {
        // Positions are set for all four ranks, then frames for the occupied ones; c counts
        // heroes, not slots, to match the ranks of HEROW and HERODIR.
        for (int32_t r = 0; r < 4; r++) UPDATE_WALKABOUT_POS(HEROW[r].SL, HEROX(r), HEROY(r), HEROZ(r));
        int32_t c = 0;
        for (int32_t slot = 0; slot < 4; slot++) {
            if (GAM.HERO[slot].ID < 0) continue;
            SET_WALKABOUT_FRAME(HEROW[c].SL, HERODIR(c), HEROW[c].WTOG / 2);
            c++;
        }
        for (int32_t r = c; r < 4; r++) {
            if (HEROW[r].SL) HEROW[r].SL->Visible = NO;
        }
    } else {
        // Followers are hidden here but their trail entries are untouched, so they reappear in
        // place when the caterpillar is shown again.
        UPDATE_WALKABOUT_POS(HEROW[0].SL, HEROX(0), HEROY(0), HEROZ(0));
        SET_WALKABOUT_FRAME(HEROW[0].SL, HERODIR(0), HEROW[0].WTOG / 2);
        for (int32_t r = 1; r < 4; r++) {
            if (HEROW[r].SL) HEROW[r].SL->Visible = NO;
        }
    }
    // The Y-sorting layers are stable: the leader, appended last, is drawn
    // over every other walkabout at its Y.
    for (int32_t r = 3; r >= 0; r--) {
        Slice* sl = HEROW[r].SL;
        // Setting the same parent again moves the slice to the end of its siblings; going from
        // rank 3 down to 0 leaves the leader last.
        if (sl && sl->Parent) SetSliceParent(sl, sl->Parent);
    }
}

int32_t UPDATE_WALKABOUT_NPC_SLICES(int32_t slots_end) {
    // The frame of a slot depends on no other slot, so each slot's position
    // and frame are brought up to date in one pass over the 300 slots (the
    // map tick makes this walk twice, the second time only as far as the
    // first found anything).
    const int32_t end = std::clamp(slots_end, 0, MAX_NPC_INSTANCES);
    int32_t used_end = 0;
    for (int32_t i = 0; i < end; i++) {
        NPCINST& npc = NPC[i];
        // An empty slot that still owns a slice is let through, so that the branch below can
        // delete it.
        if (npc.ID == 0 && !npc.SL) continue;
        if (npc.ID > 0) {
            // A shadow is looked up for the NPC being ridden alone; it shows while that NPC is off
            // the ground, unless the vehicle's data turns it off.
            if (VSTATE.ACTIVE != NO && i == VSTATE.NPC && npc.SL) {
                Slice* shadow = LookupSlice(SL_WALKABOUT_SHADOW_COMPONENT, npc.SL, -1);
                if (shadow) shadow->Visible = (npc.Z > 0 && VSTATE.DAT.DISABLE_FLYING_SHADOW == NO) ? YES : NO;
            }
            UPDATE_WALKABOUT_POS(npc.SL, npc.X, npc.Y, npc.Z);
            // The separate NPC layer sorts by this key, which keeps NPCs there in slot order
            // whatever their Y.
            if (npc.SL) npc.SL->Sorter = i;
            SET_WALKABOUT_FRAME(npc.SL, npc.DIR, npc.FRAME / 2);
        } else if (npc.SL) {
            DEBUG("Sloppy housekeeping: delete npc sl " + std::to_string(i) + " [update_walkabout_npc_slices]");
            DeleteSlice(npc.SL);
        }
        // Tested after the deletion above, so a hidden instance does not lengthen the range: it
        // has nothing to move or animate.
        if (npc.ID > 0 || npc.SL) used_end = i + 1;
    }
    return used_end;
}

// Layering 2 puts heroes and NPCs in the one walkabout layer, where they sort by Y against each
// other. The separate layers exist under the other settings, after REFRESH_WALKABOUT_LAYER_SORT
// has made them; a null result is logged and still returned.
Slice* HERO_LAYER() {
    const int32_t layering = gmap_word(GMAP_WALKABOUT_LAYERING);
    Slice* sl = layering == 2 ? SLICETABLE.WALKABOUT : SLICETABLE.HEROLAYER;
    if (!sl) debugc(errShowBug, "HERO_LAYER: NULL layer; gmap(16)=" + std::to_string(layering));
    return sl;
}

Slice* NPC_LAYER() {
    const int32_t layering = gmap_word(GMAP_WALKABOUT_LAYERING);
    Slice* sl = layering == 2 ? SLICETABLE.WALKABOUT : SLICETABLE.NPCLAYER;
    if (!sl) debugc(errShowBug, "NPC_LAYER: NULL layer; gmap(16)=" + std::to_string(layering));
    return sl;
}

// Detaches the slices without deleting them; HEROW keeps the pointers, so REPARENT_HERO_SLICES can
// attach them to a new layer.
void ORPHAN_HERO_SLICES() {
    for (HEROWALKABOUT& w : HEROW) {
        if (w.SL) OrphanSlice(w.SL);
    }
}

void REPARENT_HERO_SLICES() {
    for (HEROWALKABOUT& w : HEROW) {
        if (w.SL) SetSliceParent(w.SL, HERO_LAYER());
    }
}

void ORPHAN_NPC_SLICES() {
    for (NPCINST& npc : NPC) {
        if (npc.SL) OrphanSlice(npc.SL);
    }
}

void REPARENT_NPC_SLICES() {
    for (NPCINST& npc : NPC) {
        if (npc.SL) SetSliceParent(npc.SL, NPC_LAYER());
    }
}

// Rebuilds the layers for the map's layering setting in three steps: detach the walkabouts, make
// or delete layers, attach them again. Detaching comes first because deleting a layer would delete
// the walkabouts still under it.
void REFRESH_WALKABOUT_LAYER_SORT() {
    ORPHAN_HERO_SLICES();
    ORPHAN_NPC_SLICES();
    Slice* walkabout = SLICETABLE.WALKABOUT;
    if (walkabout) {
        const int32_t layering = gmap_word(GMAP_WALKABOUT_LAYERING);
        if (layering == 2) {
            DeleteSlice(SLICETABLE.HEROLAYER);
            DeleteSlice(SLICETABLE.NPCLAYER);
            walkabout->AutoSort = SLAUTOSORTY;
        } else {
            walkabout->AutoSort = SLAUTOSORTNONE;
            auto make_layer = [&](Slice*& layer, int32_t lookup, AUTOSORTMODES sort) {
                // A layer that already exists is kept, so switching between layering 0 and 1 just
                // changes the order set below.
                if (layer) return;
                layer = NewSliceOfType(slContainer, walkabout, lookup);
                layer->Fill = YES;
                layer->Protect = YES;
                layer->AutoSort = sort;
            };
            make_layer(SLICETABLE.HEROLAYER, SL_HERO_LAYER, SLAUTOSORTY);
            make_layer(SLICETABLE.NPCLAYER, SL_NPC_LAYER, SLAUTOSORTCUSTOM);
            // The lower sorter is drawn first and so lies underneath: with layering 1 heroes get 0
            // and NPCs 1, which puts NPCs on top.
            SLICETABLE.HEROLAYER->Sorter = layering == 1 ? 0 : 1;
            SLICETABLE.NPCLAYER->Sorter = layering == 1 ? 1 : 0;
            // The walkabout layer's automatic sorting is off in this mode, so its two child layers
            // must be sorted here by hand.
            CustomSortChildSlices(walkabout, true);
        }
    }
    REPARENT_HERO_SLICES();
    REPARENT_NPC_SLICES();
}

// Heroes are hidden while a vehicle carries them, but not in the stages where they walk: mounting,
// scrambling ahead and cleanup. Either do-not-hide setting keeps at least the leader visible.
int32_t SHOULD_HIDE_HERO_CATERPILLAR() {
    const bool hide = VSTATE.ACTIVE != NO && VSTATE.MOUNTING == NO && VSTATE.TRIGGER_CLEANUP == NO &&
                      VSTATE.AHEAD == NO && VSTATE.DAT.DO_NOT_HIDE_LEADER == NO &&
                      VSTATE.DAT.DO_NOT_HIDE_PARTY == NO;
    return hide ? YES : NO;
}

// With DO_NOT_HIDE_LEADER set on the vehicle in use this is NO, and the leader is drawn without
// followers; with DO_NOT_HIDE_PARTY alone the whole caterpillar stays.
int32_t SHOULD_SHOW_NORMAL_CATERPILLAR() {
    const bool show = PREFBIT(prefCaterpillar) != NO && (VSTATE.ACTIVE == NO || VSTATE.DAT.DO_NOT_HIDE_LEADER == NO);
    return show ? YES : NO;
}

// ---- The caterpillar -----------------------------------------------------------------------

int32_t CATLEADERSPEED() {
    // Without the keep-length preference the spacing is that of speed 4, whatever the leader's
    // real speed. The bounds 1 to 20 keep the divisions of 20 by this value from failing or
    // reaching 0.
    if (PREFBIT(prefKeepCaterpillarLength) == NO) return 4;
    return BOUND(HEROW[0].SPEED, 1, 20);
}

int32_t CATINDEX(int32_t rank) {
    // The leader covers 20 pixels in 20 / speed ticks, so each follower reads the trail that many
    // entries further back: at speed 4, rank 2 is entry 10; at speed 1 it is entry 40.
    return BOUND(rank, 0, 3) * (20 / CATLEADERSPEED());
}

XYPAIR HEROPOS(int32_t rank) {
    return CATS[CATINDEX(rank)].POS();
}
// Returns a reference into the trail, so assigning to it moves that hero. Which entry it is
// depends on the leader's speed; do not keep the reference across CHANGE_HERO_SPEED.
int32_t& HEROX(int32_t rank) {
    return CATS[CATINDEX(rank)].X;
}
int32_t& HEROY(int32_t rank) {
    return CATS[CATINDEX(rank)].Y;
}
int32_t& HEROZ(int32_t rank) {
    return CATS[CATINDEX(rank)].Z;
}
int32_t& HERODIR(int32_t rank) {
    return CATS[CATINDEX(rank)].D;
}
XYPAIR HEROTPOS(int32_t rank) {
    return {HEROX(rank) / 20, HEROY(rank) / 20};
}
int32_t HEROTX(int32_t rank) {
    return HEROX(rank) / 20;
}
int32_t HEROTY(int32_t rank) {
    return HEROY(rank) / 20;
}

void UPDATECATERPILLARHISTORY() {
    // Runs from the tail to the head, so each entry is copied before it is overwritten. Z is left
    // out: height belongs to the entry and is not handed down the trail.
    for (int32_t i = CATS_ENTRIES - 1; i >= 1; i--) {
        CATS[i].X = CATS[i - 1].X;
        CATS[i].Y = CATS[i - 1].Y;
        CATS[i].D = CATS[i - 1].D;
    }
}

void RESETCATERPILLAR() {
    // Gathers the whole trail on the leader, who keeps his own height while every later entry goes
    // back to the ground.
    for (int32_t i = 1; i < CATS_ENTRIES; i++) {
        CATS[i].X = CATS[0].X;
        CATS[i].Y = CATS[0].Y;
        CATS[i].D = CATS[0].D;
        CATS[i].Z = 0;
    }
}

// Moves the stretch of trail that belongs to one rank, leaving direction and height alone: at
// speed 4 the gap is 5, so rank 1 fills entries 5 to 9.
void RESETCATERPILLAR_FOR_ONE_HERO(int32_t rank, int32_t newx, int32_t newy) {
    const int32_t gap = round_to_int32_saturating(20.0 / CATLEADERSPEED());
    for (int32_t i = gap * rank; i <= gap * rank + gap - 1; i++) {
        const int32_t e = BOUND(i, 0, CATS_ENTRIES - 1);
        CATS[e].X = newx;
        CATS[e].Y = newy;
    }
}

void CHANGE_HERO_SPEED(int32_t rank, int32_t new_speed) {
    if (rank < 0 || rank > 3) return;
    const int32_t old = HEROW[rank].SPEED;
    HEROW[rank].SPEED = new_speed;
    // The leader's speed alone spaces the trail. It has been stored by now and CATLEADERSPEED
    // reads the new one, so the old speed must be passed along.
    if (rank == 0 && new_speed != old) INTERPOLATECAT(old);
}

// Respaces the trail after a change of leader speed, so that followers stay where they are
// although their ranks now read other entries. From speed 4 to 5 the anchors at 0, 5, 10 and 15
// move to 0, 4, 8 and 12, and the entries between are filled in evenly. An old_speed of -1 moves
// no anchors and just refills the gaps.
void INTERPOLATECAT(int32_t old_speed) {
    int32_t s = CATLEADERSPEED();
    if (old_speed == -1) old_speed = s;
    if (PREFBIT(prefKeepCaterpillarLength) == NO) old_speed = s = 4;
    // A speed of 0 or less would divide by zero or give negative entries.
    old_speed = BOUND(old_speed, 1, 20);
    auto entry = [](int32_t i, int32_t speed) { return BOUND(round_to_int32_saturating(i * (20.0 / speed)), 0, CATS_ENTRIES - 1); };
    if (old_speed != s) {
        // The anchors go through a copy because old and new places overlap: from speed 10 to 5,
        // entry 2 goes to entry 4, which is itself the old anchor of rank 2 and would be lost.
        CATERPILLARHISTORY moved[4];
        for (int32_t i = 0; i < 4; i++) moved[i] = CATS[entry(i, old_speed)];
        for (int32_t i = 0; i < 4; i++) CATS[entry(i, s)] = moved[i];
    }
    const int32_t gap = round_to_int32_saturating(20.0 / s);
    // A save may put two anchors at opposite ends of the 32-bit range: the
    // steps are taken in 64 bits and the trail stops at the range's ends.
    const auto step = [gap](int32_t from, int32_t to) {
        return static_cast<int64_t>(std::nearbyint((static_cast<double>(to) - from) / gap));
    };
    for (int32_t i = 0; i <= CATS_ENTRIES - 1 - gap; i += gap) {
        const int64_t dx = step(CATS[i].X, CATS[i + gap].X);
        const int64_t dy = step(CATS[i].Y, CATS[i + gap].Y);
        // With a gap of 5 and anchors at X 0 and 20 the step is 4, giving 4, 8, 12 and 16. The
        // direction comes from the anchor nearer the leader.
        for (int32_t o = i + 1; o <= i + gap - 1; o++) {
            CATS[o].X = clamp_to_int32(CATS[o - 1].X + dx);
            CATS[o].Y = clamp_to_int32(CATS[o - 1].Y + dy);
            CATS[o].D = CATS[i].D;
        }
    }
}

// ---- Map geometry and walls ----------------------------------------------------------------

int32_t wrap_into(int64_t v, int32_t size) {
    // A map without size cannot wrap, so the value is just held to the range. Otherwise the result
    // lies in 0 to size - 1: the remainder keeps the sign of v, so -5 on a length of 400 is first
    // -5 and then 395.
    if (size <= 0) return clamp_to_int32(v);
    const int64_t r = v % size;
    return static_cast<int32_t>(r < 0 ? r + size : r);
}

bool MOVDIVIS(int32_t xygo) {
    return xygo != 0 && xygo % 20 == 0;
}
bool MOVDIVIS(XYPAIR xygo) {
    // Both axes must be whole tiles and at least one non-zero: (20, 0) passes, (20, 8) does not.
    return (xygo.X != 0 || xygo.Y != 0) && xygo.X % 20 == 0 && xygo.Y % 20 == 0;
}

// Directions are 0 up, 1 right, 2 down and 3 left throughout; any other value leaves the position
// as it is.
void AHEADXY(int32_t& x, int32_t& y, int32_t direction, int32_t distance) {
    // Held at the range's ends: a walker or camera already there stays.
    switch (direction) {
        case 0: y = clamp_to_int32(int64_t{y} - distance); break;
        case 1: x = clamp_to_int32(int64_t{x} + distance); break;
        case 2: y = clamp_to_int32(int64_t{y} + distance); break;
        case 3: x = clamp_to_int32(int64_t{x} - distance); break;
        default: break;
    }
}
void AHEADXY(XYPAIR& pos, int32_t direction, int32_t distance) {
    AHEADXY(pos.X, pos.Y, direction, distance);
}

// unitsize is the size of a tile in the caller's units: 1 for tile coordinates, 20 for pixels.
void WRAPXY(int32_t& x, int32_t& y, int32_t unitsize) {
    x = wrap_into(x, MAPSIZETILES.X * unitsize);
    y = wrap_into(y, MAPSIZETILES.Y * unitsize);
}
void WRAPXY(XYPAIR& pos, int32_t unitsize) {
    WRAPXY(pos.X, pos.Y, unitsize);
}

void WRAPAHEADXY(int32_t& x, int32_t& y, int32_t direction, int32_t distance, int32_t unitsize) {
    AHEADXY(x, y, direction, distance);
    if (map_wraps()) WRAPXY(x, y, unitsize);
}
void WRAPAHEADXY(XYPAIR& pos, int32_t direction, int32_t distance, int32_t unitsize) {
    WRAPAHEADXY(pos.X, pos.Y, direction, distance, unitsize);
}

// Wraps on a wrapping map, otherwise holds the position so that a whole tile still fits: on a map
// 30 tiles wide, pixel X ends at 580. An axis of size 0 is not bounded.
void CROPPOSITION(int32_t& x, int32_t& y, int32_t unitsize) {
    if (map_wraps()) {
        WRAPXY(x, y, unitsize);
        return;
    }
    if (MAPSIZETILES.X > 0) x = BOUND(x, 0, (MAPSIZETILES.X - 1) * unitsize);
    if (MAPSIZETILES.Y > 0) y = BOUND(y, 0, (MAPSIZETILES.Y - 1) * unitsize);
}

// Like CROPPOSITION in pixels, but it also cancels the remaining movement on an axis that was
// held, so the walker does not go on pushing at the edge. True when something was held; wrapping
// does not count.
bool CROPMOVEMENT(XYPAIR& pos, XYPAIR& xygo) {
    if (map_wraps()) {
        WRAPXY(pos, 20);
        return false;
    }
    bool changed = false;
    if (MAPSIZETILES.X > 0) {
        const int32_t x = BOUND(pos.X, 0, MAPSIZETILES.X * 20 - 20);
        if (x != pos.X) {
            pos.X = x;
            xygo.X = 0;
            changed = true;
        }
    }
    if (MAPSIZETILES.Y > 0) {
        const int32_t y = BOUND(pos.Y, 0, MAPSIZETILES.Y * 20 - 20);
        if (y != pos.Y) {
            pos.Y = y;
            xygo.Y = 0;
            changed = true;
        }
    }
    return changed;
}

// True when the edge between a tile and its neighbour in that direction is closed. Wall bits are 1
// up, 2 right, 4 down and 8 left, and either side can close the edge: the wall on the tile being
// left or the facing one on the tile entered. Going right tests bit 2 here and bit 8 there.
bool CHECK_WALL_EDGES(int32_t tilex, int32_t tiley, int32_t direction, bool isveh, bool walls_over_edges,
                      bool ignore_passmap) {
    const int32_t wallbit = 1 << (direction & 3);
    const int32_t oppositebit = 1 << ((direction + 2) & 3);
    // Tiles outside the map read as walled on all sides when edges count as walls, and as open
    // otherwise.
    const int32_t defwalls = walls_over_edges ? 15 : 0;
    if (map_wraps()) WRAPXY(tilex, tiley, 1);
    auto outside = [](int32_t x, int32_t y) { return x < 0 || x >= PASS.WIDE || y < 0 || y >= PASS.HIGH; };
    if (ignore_passmap) {
        if (outside(tilex, tiley)) return true;
    } else if (!CHECKZONEATTILE(ZMAP, ONE_WAY_WALL_ZONE, tilex, tiley)) {
        if (READBLOCK(PASS, tilex, tiley, defwalls) & wallbit) return true;
    }
    WRAPAHEADXY(tilex, tiley, direction, 1, 1);
    const int32_t wallblock = READBLOCK(PASS, tilex, tiley, defwalls);
    // Tested before the ignore_passmap answer below, so a vehicle's BLOCKED_BY rule holds even
    // where ordinary walls are ignored.
    if (isveh && VEHPASS(VSTATE.DAT.BLOCKED_BY, wallblock, 0)) return true;
    if (ignore_passmap) return outside(tilex, tiley);
    return (wallblock & oppositebit) != 0;
}

// Cancels movement into a wall, each axis on its own, so a diagonal step blocked on one axis goes
// on along the other. x and y are tiles. The go values count pixels left and are subtracted from
// the position, so a positive ygo is up and a positive xgo is left. Walls are tested just when a
// whole number of tiles remains, which is when a step starts.
bool WRAPPASS(int32_t x, int32_t y, int32_t& xgo, int32_t& ygo, bool isveh, bool ignore_passmap) {
    bool blocked = false;
    if (MOVDIVIS(ygo)) {
        if ((ygo >= 1 && CHECK_WALL_EDGES(x, y, 0, isveh, true, ignore_passmap)) ||
            (ygo < 0 && CHECK_WALL_EDGES(x, y, 2, isveh, true, ignore_passmap))) {
            ygo = 0;
            blocked = true;
        }
    }
    if (MOVDIVIS(xgo)) {
        if ((xgo >= 1 && CHECK_WALL_EDGES(x, y, 3, isveh, true, ignore_passmap)) ||
            (xgo < 0 && CHECK_WALL_EDGES(x, y, 1, isveh, true, ignore_passmap))) {
            xgo = 0;
            blocked = true;
        }
    }
    return blocked;
}

namespace {
// Rounds down below zero too: -5 gives -20, where integer division would give 0.
int32_t floor20(int32_t v) {
    return clamp_to_int32(static_cast<int64_t>(std::floor(v / 20.0)) * 20);
}

// The last tile of first..last along an edge of a sweep worth testing: on a
// wrapping map the tiles repeat after one map's length, elsewhere every tile
// two or more past the map's end answers alike (its walls and its
// neighbours' are the edge default). So a box a script made millions of
// tiles long costs no more than one the map's size.
int32_t last_distinct_tile(int32_t first, int32_t last, int32_t map_tiles) {
    const int64_t bound = map_wraps() ? int64_t{first} + map_tiles : int64_t{map_tiles} + 1;
    return static_cast<int32_t>(std::min<int64_t>(last, std::max<int64_t>(bound, first)));
}

int32_t first_distinct_tile(int32_t first, int32_t last) {
    return map_wraps() ? first : std::min(last, std::max(first, -2));
}
}  // namespace

// Sweeps a box of size pixels along go, from one tile boundary to the next, and stops at the first
// wall. Unlike the walkers' xygo, go is added to the position. pos receives where the box stops;
// the result is 0 for a clear path, a bit 1 << direction for each side hit, or corner bits shifted
// up by 24.
int32_t CHECK_WALLMAP_COLLISION(XYPAIR startpos, XYPAIR& pos, XYPAIR size, XYPAIR go, bool isveh,
                                bool walls_over_edges) {
    // nextalign is the box position at which its leading edge next lies on a tile boundary. For a
    // box 20 wide at X 5 going right, 5 + 20 + 19 = 44 rounds down to 40, less 20 gives 20; going
    // left it is 0.
    XYPAIR nextalign = startpos;
    if (go.X > 0) nextalign.X = startpos.X + size.X + 19;
    nextalign.X = floor20(nextalign.X);
    if (go.X > 0) nextalign.X -= size.X;
    if (go.Y > 0) nextalign.Y = startpos.Y + size.Y + 19;
    nextalign.Y = floor20(nextalign.Y);
    if (go.Y > 0) nextalign.Y -= size.Y;
    auto wall = [&](int32_t x, int32_t y, int32_t d) { return CHECK_WALL_EDGES(x, y, d, isveh, walls_over_edges, false); };
    // Each pass crosses one tile boundary; a sweep can cross no more than
    // its length in boundaries, so the bound only guards against overflowed input.
    for (int64_t guard = 0; guard < 1000000; guard++) {
        const XYPAIR dist{nextalign.X - startpos.X, nextalign.Y - startpos.Y};
        // Neither boundary lies short of the end of the move, so nothing is crossed. Stopping
        // exactly at a boundary counts as clear.
        if (std::abs(dist.X) >= std::abs(go.X) && std::abs(dist.Y) >= std::abs(go.Y)) {
            pos = {startpos.X + go.X, startpos.Y + go.Y};
            return 0;
        }
        // The share of the move used up when each boundary is reached; the smaller is handled
        // first. 999 keeps an axis that does not move from being chosen.
        const double xfrac = go.X != 0 ? static_cast<double>(dist.X) / go.X : 999.0;
        const double yfrac = go.Y != 0 ? static_cast<double>(dist.Y) / go.Y : 999.0;
        if (yfrac <= xfrac) {
            pos.Y = startpos.Y + dist.Y;
            // The other axis follows in proportion: for a move of (40, 20), reaching Y 10 puts X
            // at 20.
            pos.X = startpos.X + round_to_int32_saturating(static_cast<double>(go.X) / go.Y * dist.Y);
        } else {
            pos.X = startpos.X + dist.X;
            pos.Y = startpos.Y + round_to_int32_saturating(static_cast<double>(go.Y) / go.X * dist.X);
        }
        const XYPAIR tl{pos.X / 20, pos.Y / 20};
        const XYPAIR br{(pos.X + size.X - 1) / 20, (pos.Y + size.Y - 1) / 20};
        int32_t ret = 0;
        if (go.X != 0 && pos.X == nextalign.X) {
            int32_t whichdir, xtile;
            if (go.X < 0) {
                whichdir = 3;
                xtile = tl.X - 1;
                // The boundary moves on before the walls are tested, ready for the next pass if
                // nothing is hit.
                nextalign.X -= 20;
            } else {
                whichdir = 1;
                xtile = br.X + 1;
                nextalign.X += 20;
            }
            const int32_t ylast = last_distinct_tile(tl.Y, br.Y, PASS.HIGH);
            for (int32_t ytile = first_distinct_tile(tl.Y, br.Y); ytile <= ylast; ytile++) {
                // Direction ^ 2 is the opposite one, so the edge is tested from the tile beyond,
                // looking back at the box.
                if (wall(xtile, ytile, whichdir ^ 2)) ret |= 1 << whichdir;
                // A wall between two tiles beyond the edge also stops the box, which would have to
                // straddle it. The last row is left out, as the box does not reach past it.
                if (ytile < br.Y && wall(xtile, ytile, 2)) ret |= 1 << whichdir;
            }
        }
        if (go.Y != 0 && pos.Y == nextalign.Y) {
            int32_t whichdir, ytile;
            if (go.Y < 0) {
                whichdir = 0;
                ytile = tl.Y - 1;
                nextalign.Y -= 20;
            } else {
                whichdir = 2;
                ytile = br.Y + 1;
                nextalign.Y += 20;
            }
            const int32_t xlast = last_distinct_tile(tl.X, br.X, PASS.WIDE);
            for (int32_t xtile = first_distinct_tile(tl.X, br.X); xtile <= xlast; xtile++) {
                if (wall(xtile, ytile, whichdir ^ 2)) ret |= 1 << whichdir;
                if (xtile < br.X && wall(xtile, ytile, 1)) ret |= 1 << whichdir;
            }
        }
        if (ret != 0) return ret;
        // Both edges on a boundary with no side hit means the box is about to enter the tile
        // diagonally ahead, which the side tests did not cover; a wall on either of its near sides
        // stops it.
        if (go.X != 0 && go.Y != 0 && (pos.X - nextalign.X) % 20 == 0 && (pos.Y - nextalign.Y) % 20 == 0) {
            const int32_t xtile = go.X < 0 ? tl.X - 1 : br.X + 1;
            const int32_t xdir = go.X < 0 ? 1 : 3;
            const int32_t ytile = go.Y < 0 ? tl.Y - 1 : br.Y + 1;
            const int32_t ydir = go.Y < 0 ? 2 : 0;
            if (wall(xtile, ytile, ydir) || wall(xtile, ytile, xdir)) {
                // The high byte tells a corner from a flat wall, so the caller can choose which
                // way to slide. Going right and down gives (2 | 4) << 24.
                return ((1 << (xdir ^ 2)) | (1 << (ydir ^ 2))) << 24;
            }
        }
    }
    pos = startpos;
    return 0;
}

// Repeats the sweep with what is left of the move after a hit, minus the blocked axis, so the box
// slides along walls. A second hit blocks the other axis too, so there are at most two sweeps. The
// result is that of the last sweep: 0 when the slide ended freely.
int32_t SLIDING_WALLMAP_COLLISION(XYPAIR startpos, XYPAIR& pos, XYPAIR size, XYPAIR xygo, bool isveh,
                                  bool walls_over_edges, int32_t friction) {
    for (;;) {
        const int32_t ret = CHECK_WALLMAP_COLLISION(startpos, pos, size, xygo, isveh, walls_over_edges);
        if (friction >= 100 || ret == 0) return ret;
        // Takes off the part already travelled; what is left is measured from the point of
        // contact.
        xygo.X -= pos.X - startpos.X;
        xygo.Y -= pos.Y - startpos.Y;
        if (ret & 15) {
            // Bits 2 and 8 are hits to the right and left, 1 and 4 hits above and below.
            if (ret & (2 | 8)) xygo.X = 0;
            if (ret & (1 | 4)) xygo.Y = 0;
        } else if (std::abs(xygo.X) <= std::abs(xygo.Y)) {
            xygo.X = 0;
        } else {
            xygo.Y = 0;
        }
        startpos = pos;
        // Friction is the percentage of the remaining move lost at a hit: 15 pixels at friction 50
        // leave 7. The product is taken in 64 bits so that it cannot overflow.
        xygo.X = static_cast<int32_t>(int64_t{xygo.X} * (100 - friction) / 100);
        xygo.Y = static_cast<int32_t>(int64_t{xygo.Y} * (100 - friction) / 100);
        if (xygo.X == 0 && xygo.Y == 0) return ret;
    }
}

bool WRAPZONECHECK(int32_t zone, XYPAIR pos, XYPAIR xygo) {
    const XYPAIR size = map_pixels();
    // xygo is subtracted to get the place the step ends: X 40 with xygo.X 20 ends at 20, which is
    // tile 1.
    const XYPAIR dest{map_coord(int64_t{pos.X} - xygo.X, size.X), map_coord(int64_t{pos.Y} - xygo.Y, size.Y)};
    return CHECKZONEATTILE(ZMAP, zone, dest.X / 20, dest.Y / 20);
}

bool WRAPTOUCH(XYPAIR pos1, XYPAIR pos2, int32_t distance) {
    int64_t dx = int64_t{pos1.X} - pos2.X, dy = int64_t{pos1.Y} - pos2.Y;
    if (map_wraps()) {
        // Taking the remainder by the map length less the distance folds a gap across the seam
        // into a small number. On a 400-pixel map with distance 20, positions 0 and 390 differ by
        // 390, and 390 % 380 = 10 counts as touching.
        const int64_t mx = int64_t{MAPSIZETILES.X} * 20 - distance, my = int64_t{MAPSIZETILES.Y} * 20 - distance;
        if (mx > 0) dx %= mx;
        if (my > 0) dy %= my;
    }
    return std::llabs(dx) <= distance && std::llabs(dy) <= distance;
}

// Turns a map position into a screen position, and tells whether a 20-pixel tile there comes
// within margin pixels of the screen. A margin of -1 skips that test and gives true.
bool FRAMEWALKABOUT(XYPAIR mappos, XYPAIR& screenpos, XYPAIR mapsize, int32_t wrapmode, int32_t margin) {
    const Frame* page = draw_page();
    const int32_t pw = page ? page->w : 320, ph = page ? page->h : 200;
    // Off a wrapping map the difference is held to the range: a walker so
    // far from the camera is off screen, and never wraps round onto it.
    const int64_t dx = int64_t{mappos.X} - MAPX, dy = int64_t{mappos.Y} - MAPY;
    if (wrapmode == MAPEDGEWRAP) {
        screenpos.X = CLOSESTWRAPPEDPOS(dx, pw, mapsize.X);
        screenpos.Y = CLOSESTWRAPPEDPOS(dy, ph, mapsize.Y);
    } else {
        screenpos = {clamp_to_int32(dx), clamp_to_int32(dy)};
    }
    if (margin == -1) return true;
    return screenpos.X >= -20 - margin && screenpos.X < pw + margin && screenpos.Y >= -20 - margin &&
           screenpos.Y < ph + margin;
}

// The direction along the axis with the greater difference; deflt when the positions are equal or
// exactly diagonal.
int32_t XYPAIR_DIRECTION_TO(XYPAIR src_v, XYPAIR dest_v, int32_t deflt) {
    if (src_v.X == dest_v.X && src_v.Y == dest_v.Y) return deflt;
    const int64_t dx = int64_t{dest_v.X} - src_v.X, dy = int64_t{dest_v.Y} - src_v.Y;
    if (std::llabs(dx) == std::llabs(dy)) return deflt;
    if (std::llabs(dx) > std::llabs(dy)) {
        bool left = dx < 0;
        // Beyond half the map the way across the seam is shorter, so the direction turns round: on
        // a map 30 wide, going from 2 to 28 gives 3, left. The limit is in tiles, so the positions
        // must be tiles as well.
        if (map_wraps() && std::llabs(dx) > MAPSIZETILES.X / 2.0) left = !left;
        return left ? 3 : 1;
    }
    bool up = dy < 0;
    if (map_wraps() && std::llabs(dy) > MAPSIZETILES.Y / 2.0) up = !up;
    return up ? 0 : 2;
}

int32_t WALKROTATE(int32_t d, int32_t rota, int32_t amount) {
    // Turns d by rota quarter turns amount times. The remainder can be negative, so it is lifted
    // back into 0 to 3: direction 0 with rota -1 gives -1 and then 3.
    const int64_t v = (int64_t{d} + int64_t{rota} * amount) % 4;
    return static_cast<int32_t>(v < 0 ? v + 4 : v);
}

// Moves one axis by up to speed pixels toward the end of its step and counts go down to 0. A
// positive go lowers the coordinate. The last move is cut short rather than overshooting: go 3 at
// speed 4 moves 3.
void step_axis(int32_t& go, int32_t& coord, int32_t speed) {
    // A save or a script may hold any go and position: the step stops at
    // the range's end, as AHEADXY does.
    if (go > 0) {
        const int32_t d = std::min(speed, go);
        go -= d;
        coord = clamp_to_int32(int64_t{coord} - d);
    } else if (go < 0) {
        // Negated in 64 bits because the lowest 32-bit value has no positive counterpart.
        const int32_t d = static_cast<int32_t>(std::min<int64_t>(speed, -int64_t{go}));
        go += d;
        coord = clamp_to_int32(int64_t{coord} + d);
    }
}
