/*
 * Gives each map layer its own tileset record and moves the two animation patterns in it along.
 * LOADMAPTILESETS turns the words of the general map record into tileset numbers for
 * LOADTILESETDATA, which replaces a slot only when its number changes. On a tick, ANIMATETILESETS
 * passes a record to CYCLETILE, and run_steps then reads the ".tap" words in TASTUF and updates
 * the state in ANIM. Layers with the same tileset stay in step because a new record copies the
 * state of an existing one and later ticks move both alike.
 */
#include "gamedata/tilesets.h"

#include <algorithm>
#include <memory>

#include "backends/audiofile.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "gamedata/mapseams.h"
#include "gamedata/opengame.h"
#include "gamedata/tilemaps.h"
#include "graphics/frame.h"
#include "graphics/spritecache.h"
#include "graphics/spritetype.h"
#include "storage/records.h"

namespace {

// An index outside the record reads as 0, so an empty record behaves like one full of zeros:
// tileset 0 and edge mode 0.
int32_t word_of(std::span<const int32_t> gmap, int32_t i) {
    return i >= 0 && i < static_cast<int64_t>(gmap.size()) ? gmap[i] : 0;
}

// The tileset the record gives a layer.
int32_t layer_tileset(std::span<const int32_t> gmap, int32_t layer) {
    const int32_t w = word_of(gmap, LAYER_TILESET_INDEX(layer));
    // The words are stored one too high so that 0 can mean the default: 5 gives tileset 4, while 0
    // with a 7 in word 0 gives tileset 7.
    return w == 0 ? word_of(gmap, gmapDefaultTileset) : w - 1;
}

bool layer_ok(std::span<TILESETDATA*> tilesets, int32_t layer, const char* who) {
    if (layer >= 0 && layer < static_cast<int64_t>(tilesets.size())) return true;
    showbug(std::string(who) + ": bad layer " + std::to_string(layer));
    return false;
}

// % keeps the sign of its left operand, so a second round is needed for negative values: -5 stays
// -5, then becomes 155.
int32_t mod160(int64_t v) {
    return static_cast<int32_t>(((v % TILESET_STRIP_TILES) + TILESET_STRIP_TILES) %
                                TILESET_STRIP_TILES);
}

// Runs a pattern's steps for one tick, from its current step.
void run_steps(TILEANIMSTATE& st, const int32_t* pattern) {
    // The step limit ends a tick for a pattern that never waits; without it such a pattern would
    // loop here forever.
    for (int32_t n = 0; n < TILE_ANIM_MAX_STEPS_PER_TICK && st.SKIP == 0; ++n) {
        const int32_t pt = std::clamp(st.PT, 0, TILE_ANIM_STEPS - 1);
        const int32_t op = pattern[2 + pt], v = pattern[11 + pt];
        int32_t next = (pt + 1) % TILE_ANIM_STEPS;
        switch (op) {
            case taopEnd:
                // An end at step 0 leaves CYCLE alone, so an empty pattern changes nothing; a
                // later end rewinds the picture together with the step.
                if (pt != 0) st.CYCLE = 0;
                next = 0;
                break;
            case taopUp: st.CYCLE -= 16 * v; break;
            case taopDown: st.CYCLE += 16 * v; break;
            case taopRight: st.CYCLE += v; break;
            case taopLeft: st.CYCLE -= v; break;
            // A nonzero wait ends the loop, but PT still moves on, so the next run starts at the
            // step after it.
            case taopWait: st.SKIP = v; break;
            case taopIfTag:
                // When the tag condition fails, the pattern starts over; when it holds, the next
                // step follows.
                if (!MAP_ISTAG(v, false)) {
                    st.CYCLE = 0;
                    next = 0;
                }
                break;
            default: break;
        }
        st.PT = next;
    }
}

}  // namespace

// ---- The tilesets of a map ---------------------------------------------------------------

int32_t LAYER_TILESET_INDEX(int32_t layer) {
    if (layer >= 0 && layer <= 2) return gmapLayerTilesets0 + layer;
    if (layer >= 3 && layer <= 7) return gmapLayerTilesets3 + layer - 3;
    if (layer >= 8 && layer <= 15) return gmapLayerTilesets8 + layer - 8;
    showbug("layer_tileset_index: Bad map layer " + std::to_string(layer));
    return 0;
}

void UNLOADTILESETDATA(TILESETDATA*& tileset) {
    if (!tileset) return;
    FRAME_UNLOAD(&tileset->SPR);
    // The record was made by LOADTILESETDATA.
    std::unique_ptr<TILESETDATA> owned(tileset);
    // Clears the caller's own pointer, since the parameter is a reference; the record itself is
    // freed when owned goes out of scope.
    tileset = nullptr;
}

void LOADTILESETDATA(std::span<TILESETDATA*> tilesets, int32_t layer, int32_t tilesetnum) {
    if (!layer_ok(tilesets, layer, "loadtilesetdata")) return;
    TILESETDATA*& slot = tilesets[layer];
    // Keeping the record also keeps its animation state, so a layer whose tileset stays the same
    // does not jump back to the start.
    if (slot && slot->NUM == tilesetnum) return;
    UNLOADTILESETDATA(slot);
    auto fresh = std::make_unique<TILESETDATA>();
    fresh->NUM = tilesetnum;
    fresh->SPR = FRAME_LOAD(SPRTYPETILESETSTRIP, tilesetnum);
    LOAD_TILE_ANIMS(tilesetnum, fresh->TASTUF);
    for (size_t i = 0; i < tilesets.size(); ++i) {
        if (static_cast<int32_t>(i) == layer || !tilesets[i] || tilesets[i]->NUM != tilesetnum)
            continue;
        fresh->ANIM[0] = tilesets[i]->ANIM[0];
        fresh->ANIM[1] = tilesets[i]->ANIM[1];
        break;
    }
    // From here the slot owns the record, and UNLOADTILESETDATA has to free it.
    slot = fresh.release();
}

void LOADMAPTILESETS(std::span<TILESETDATA*> tilesets, std::span<const int32_t> gmap,
                     bool resetanimations) {
    for (size_t i = 0; i < tilesets.size(); ++i)
        LOADTILESETDATA(tilesets, static_cast<int32_t>(i),
                        layer_tileset(gmap, static_cast<int32_t>(i)));
    // Without the reset, records that were kept go on in mid-cycle, and new ones may have copied
    // such a state.
    if (!resetanimations) return;
    for (TILESETDATA* t : tilesets)
        if (t) t->ANIM[0] = t->ANIM[1] = TILEANIMSTATE{};
}

void RELOADTILEANIMATIONS(std::span<TILESETDATA*> tilesets, std::span<const int32_t> gmap) {
    for (size_t i = 0; i < tilesets.size(); ++i) {
        TILESETDATA* t = tilesets[i];
        if (!t) {
            showbug("reloadtileanimations: layer " + std::to_string(i) + " has no tileset");
            continue;
        }
        LOAD_TILE_ANIMS(layer_tileset(gmap, static_cast<int32_t>(i)), t->TASTUF);
        // The old step and wait belong to the pattern words just replaced, so they cannot carry
        // over.
        t->ANIM[0] = t->ANIM[1] = TILEANIMSTATE{};
    }
}

void UNLOADMAPTILESETS(std::span<TILESETDATA*> tilesets) {
    for (TILESETDATA*& t : tilesets) UNLOADTILESETDATA(t);
}

void MAPTILESETSPRINT(std::span<TILESETDATA* const> tilesets) {
    for (size_t i = 0; i < tilesets.size(); ++i)
        DEBUG(std::to_string(i) + ": " +
              (tilesets[i] ? std::to_string(tilesets[i]->NUM) : std::string("NULL")));
}

void SET_MAP_EDGE_DRAW_MODE(std::span<const int32_t> gmap, bool wrap_layers_over_edge_of_crop_maps) {
    const int32_t edgetile = word_of(gmap, gmapEdgeTile);
    switch (word_of(gmap, gmapEdgeMode)) {
        case 0: SETOUTSIDE(wrap_layers_over_edge_of_crop_maps ? -1 : edgetile); break;
        case 1: SETOUTSIDE(-1); break;
        case 2: SETOUTSIDE(edgetile); break;
        default: break;
    }
}

// ---- Animation ----------------------------------------------------------------------------

void ANIMATETILESETS(std::span<TILESETDATA*> tilesets) {
    for (size_t i = 0; i < tilesets.size(); ++i) {
        TILESETDATA* t = tilesets[i];
        if (!t || std::find(tilesets.begin(), tilesets.begin() + i, t) != tilesets.begin() + i)
            continue;
        CYCLETILE(t->ANIM, t->TASTUF);
    }
}

void CYCLETILE(TILEANIMSTATE (&tanim_state)[2], const int32_t (&tastuf)[41]) {
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t* pattern = tastuf + TILE_ANIM_PATTERN_WORDS * k;
        TILEANIMSTATE& st = tanim_state[k];
        // This test comes before the countdown, so a disabled pattern also keeps the rest of its
        // wait.
        if (MAP_ISTAG(pattern[1], false)) continue;
        // Counting down before running makes a wait of 3 set on one tick go 2, 1, 0 and resume on
        // the third tick after it.
        st.SKIP = std::max(st.SKIP - 1, 0);
        if (st.SKIP == 0) run_steps(st, pattern);
    }
}

void LOAD_TILE_ANIMS(int32_t tileset_num, int32_t (&tastuf)[41]) {
    // Clears all 41 words, one more than the record fills; zeros read as an end at step 0, so a
    // negative tileset has no animation.
    std::fill(std::begin(tastuf), std::end(tastuf), 0);
    if (tileset_num < 0) return;
    LOADRECORD(std::span<int32_t>(tastuf, TAP_RECORD_WORDS), GAME + ".tap", TAP_RECORD_WORDS,
               tileset_num, false);
}

void SAVE_TILE_ANIMS(int32_t tileset_num, const int32_t (&tastuf)[41]) {
    if (tileset_num < 0) {
        showbug("save_tile_anims: bad tileset " + std::to_string(tileset_num));
        return;
    }
    STORERECORD(std::span<const int32_t>(tastuf, TAP_RECORD_WORDS), GAME + ".tap",
                TAP_RECORD_WORDS, tileset_num);
}

int32_t TILE_ANIM_PATTERN_NUMBER(int32_t tileid) {
    if (tileid < FIRST_ANIMATED_TILE) return -1;
    return (tileid - FIRST_ANIMATED_TILE) / ANIMATED_TILES_PER_PATTERN;
}

int32_t TILE_ANIM_DEANIMATE_TILE(int32_t tileid, const int32_t (&tastuf)[41]) {
    const int32_t pattern = TILE_ANIM_PATTERN_NUMBER(tileid);
    // Numbers from 256 up give pattern 2 or more and are returned unchanged, like plain tiles.
    if (pattern != 0 && pattern != 1) return tileid;
    // With pattern 1 starting at tile 150, number 220 is offset 12, and 162 wraps to tile 2. The
    // 64-bit sum cannot overflow on a large first-tile word.
    return mod160(int64_t{tastuf[TILE_ANIM_PATTERN_WORDS * pattern]} + tileid -
                  FIRST_ANIMATED_TILE - ANIMATED_TILES_PER_PATTERN * pattern);
}

int32_t TILE_ANIM_ANIMATE_TILE(int32_t tileid, int32_t pattern_num, const int32_t (&tastuf)[41]) {
    const int32_t tile = TILE_ANIM_DEANIMATE_TILE(tileid, tastuf);
    if (pattern_num == -1) return tile;
    if (pattern_num != 0 && pattern_num != 1) return -1;
    // With pattern 0 starting at tile 20, tile 25 is offset 5 and gives 165; tile 68 is offset 48,
    // just past the range, and gives -1.
    const int64_t d = int64_t{tile} - tastuf[TILE_ANIM_PATTERN_WORDS * pattern_num];
    if (d < 0 || d >= ANIMATED_TILES_PER_PATTERN) return -1;
    return FIRST_ANIMATED_TILE + ANIMATED_TILES_PER_PATTERN * pattern_num + static_cast<int32_t>(d);
}

bool TILE_ANIM_IS_EMPTY(int32_t pattern_num, const int32_t (&tastuf)[41]) {
    // A pattern number other than 0 or 1 counts as empty, which keeps the index below inside the
    // array.
    if (pattern_num != 0 && pattern_num != 1) return true;
    return tastuf[TILE_ANIM_PATTERN_WORDS * pattern_num + 2] == taopEnd;
}

// ---- Music ---------------------------------------------------------------------------------

void PLAYSONGNUM(int32_t songnum) {
    const std::string songfile = FIND_MUSIC_LUMP(songnum);
    if (!songfile.empty()) LOADSONG(songfile);
}
