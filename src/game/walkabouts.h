// Walkers on the map: the walkabout slices of heroes and NPCs, the
// caterpillar's position history, and the map geometry and wall tests that
// every moving thing shares. Positions are map pixels unless a routine takes
// a unit size (1 tiles, 20 pixels). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include <algorithm>

#include "foundation/numbers.h"
#include "game/game_udts.h"
#include "gamedata/tilemaps.h"
#include "slices/slices.h"

// ---- Walkabout slices ----------------------------------------------------------------------

class HEROSLICECONTEXT : public SLICECONTEXT {
  public:
    int32_t RANK = 0;
    std::string DESCRIPTION() override;
};
class NPCSLICECONTEXT : public SLICECONTEXT {
  public:
    int32_t NPCINDEX = 0;
    std::string DESCRIPTION() override;
};

// A 20 x 20 protected container under parent holding the sprite component.
Slice* CREATE_WALKABOUT_SLICES(Slice* parent);
void CREATE_WALKABOUT_SHADOW(Slice* walkabout_cont);
void DELETE_WALKABOUT_SHADOW(Slice* walkabout_cont);
// pic -1 keeps the sprite set, pal -2 the palette (-1 the default one).
void SET_WALKABOUT_SPRITE(Slice* cont, int32_t pic = -1, int32_t pal = -2);
void SET_WALKABOUT_FRAME(Slice* cont, int32_t direction, int32_t frame);
void SET_WALKABOUT_VIS(Slice* cont, int32_t vis);
// Places the container for a walker at map pixel (x, y), height z; a null
// container is ignored.
void UPDATE_WALKABOUT_POS(Slice* walkabout_cont, int32_t x, int32_t y, int32_t z);
// Of the two wrapped copies of coord (map position minus camera, taken in
// 64 bits since either may lie anywhere in the 32-bit range), the one less
// far outside a screen of screenlen.
int32_t CLOSESTWRAPPEDPOS(int64_t coord, int32_t screenlen, int32_t maplen);
void VISHERO();
void VISNPC();
void RESET_NPC_GRAPHICS();
void CHANGE_NPC_DEF_SPRITE(int32_t npc_id, int32_t walkabout_sprite_id);
void CHANGE_NPC_DEF_PAL(int32_t npc_id, int32_t palette_id);
// Both return one past the last NPC slot left holding a shown instance or a
// slice. A second pass given that bound, with no NPC slot changed since the
// first, does all the full pass would: the slots past it are empty.
int32_t UPDATE_WALKABOUT_SLICES(int32_t npc_slots_end = MAX_NPC_INSTANCES);
void UPDATE_WALKABOUT_HERO_SLICES();
int32_t UPDATE_WALKABOUT_NPC_SLICES(int32_t slots_end = MAX_NPC_INSTANCES);
// The layers the walkabouts hang in: WALKABOUT when GMAP word 16 is 2.
Slice* HERO_LAYER();
Slice* NPC_LAYER();
void ORPHAN_HERO_SLICES();
void REPARENT_HERO_SLICES();
void ORPHAN_NPC_SLICES();
void REPARENT_NPC_SLICES();
void REFRESH_WALKABOUT_LAYER_SORT();
int32_t SHOULD_HIDE_HERO_CATERPILLAR();
int32_t SHOULD_SHOW_NORMAL_CATERPILLAR();

// ---- The caterpillar -----------------------------------------------------------------------
// Hero positions are read and written only through these, by rank 0..3.

int32_t CATLEADERSPEED();
int32_t CATINDEX(int32_t rank);
// By value: the history keeps X and Y apart, so writers use HEROX and HEROY.
XYPAIR HEROPOS(int32_t rank);
int32_t& HEROX(int32_t rank);
int32_t& HEROY(int32_t rank);
int32_t& HEROZ(int32_t rank);
int32_t& HERODIR(int32_t rank);
XYPAIR HEROTPOS(int32_t rank);
int32_t HEROTX(int32_t rank);
int32_t HEROTY(int32_t rank);
void UPDATECATERPILLARHISTORY();
void RESETCATERPILLAR();
void RESETCATERPILLAR_FOR_ONE_HERO(int32_t rank, int32_t newx, int32_t newy);
void CHANGE_HERO_SPEED(int32_t rank, int32_t new_speed);
// -1: the current speed (only the smoothing runs).
void INTERPOLATECAT(int32_t old_speed = -1);

// ---- Map geometry and walls ----------------------------------------------------------------

enum MAPEDGEMODEENUM : int32_t { MAPEDGECROP = 0, MAPEDGEWRAP = 1, MAPEDGEDEFAULTTILE = 2 };

bool MOVDIVIS(int32_t xygo);
bool MOVDIVIS(XYPAIR xygo);
void AHEADXY(int32_t& x, int32_t& y, int32_t direction, int32_t distance);
void AHEADXY(XYPAIR& pos, int32_t direction, int32_t distance);
// v into 0..size - 1, counted in 64 bits so that any sum of 32-bit
// positions wraps exactly; a size of 0 or less holds v to the 32-bit range.
int32_t wrap_into(int64_t v, int32_t size);
// A map of size 0 on an axis (none loaded) leaves that coordinate as it is.
void WRAPXY(int32_t& x, int32_t& y, int32_t unitsize);
void WRAPXY(XYPAIR& pos, int32_t unitsize);
void WRAPAHEADXY(int32_t& x, int32_t& y, int32_t direction, int32_t distance, int32_t unitsize);
void WRAPAHEADXY(XYPAIR& pos, int32_t direction, int32_t distance, int32_t unitsize);
void CROPPOSITION(int32_t& x, int32_t& y, int32_t unitsize);
bool CROPMOVEMENT(XYPAIR& pos, XYPAIR& xygo);
bool CHECK_WALL_EDGES(int32_t tilex, int32_t tiley, int32_t direction, bool isveh, bool walls_over_edges,
                      bool ignore_passmap);
bool WRAPPASS(int32_t x, int32_t y, int32_t& xgo, int32_t& ygo, bool isveh, bool ignore_passmap);
// go is an ordinary vector (positive right and down); bits 0..3 an edge
// blocked while moving that way, bits 24..27 a corner.
int32_t CHECK_WALLMAP_COLLISION(XYPAIR startpos, XYPAIR& pos, XYPAIR size, XYPAIR go, bool isveh,
                                bool walls_over_edges);
int32_t SLIDING_WALLMAP_COLLISION(XYPAIR startpos, XYPAIR& pos, XYPAIR size, XYPAIR xygo, bool isveh,
                                  bool walls_over_edges, int32_t friction);
// The sweeps sum positions, sizes and moves in 32 bits. A value from a
// script is held to +-2^26 first: far beyond every map's pixels, but where no
// sum of them can overflow.
inline int32_t held_for_wall_sweep(int64_t v) {
    constexpr int64_t far = int64_t{1} << 26;
    return static_cast<int32_t>(v < -far ? -far : v > far ? far : v);
}
bool WRAPZONECHECK(int32_t zone, XYPAIR pos, XYPAIR xygo);
// Inline: every NPC's step start tests it against all 300 instances.
// The tile a walker is headed for, in 64 bits: a position may lie at either
// end of the 32-bit range.
inline int32_t tile_ahead(int32_t pos, int32_t go) {
    return static_cast<int32_t>((int64_t{pos} - std::clamp(go, -20, 20)) / 20);
}
inline bool WRAPCOLLISION(XYPAIR posa, XYPAIR xygoa, XYPAIR posb, XYPAIR xygob) {
    const XYPAIR a{tile_ahead(posa.X, xygoa.X), tile_ahead(posa.Y, xygoa.Y)};
    const XYPAIR b{tile_ahead(posb.X, xygob.X), tile_ahead(posb.Y, xygob.Y)};
    if (GMAP.size() > gmapEdgeMode && GMAP[gmapEdgeMode] == MAPEDGEWRAP && MAPSIZETILES.X > 0 && MAPSIZETILES.Y > 0) {
        return (int64_t{a.X} - b.X) % MAPSIZETILES.X == 0 && (int64_t{a.Y} - b.Y) % MAPSIZETILES.Y == 0;
    }
    return a.X == b.X && a.Y == b.Y;
}
bool WRAPTOUCH(XYPAIR pos1, XYPAIR pos2, int32_t distance);
// The map pixel under a screen pixel (a mouse click), held at the ends of
// the 32-bit range: the camera may stand anywhere in it.
inline XYPAIR map_pixel_at(XYPAIR screen) {
    return {clamp_to_int32(int64_t{screen.X} + MAPX), clamp_to_int32(int64_t{screen.Y} + MAPY)};
}
// Margin -1: no on-screen test.
bool FRAMEWALKABOUT(XYPAIR mappos, XYPAIR& screenpos, XYPAIR mapsize, int32_t wrapmode, int32_t margin);
int32_t XYPAIR_DIRECTION_TO(XYPAIR src_v, XYPAIR dest_v, int32_t deflt);
int32_t WALKROTATE(int32_t d, int32_t rota, int32_t amount);
// One axis of a walker's pixel step (go pending, positive toward smaller
// coord): never further than the distance left, so that a speed that does
// not divide 20 still ends the step on the tile.
void step_axis(int32_t& go, int32_t& coord, int32_t speed);
