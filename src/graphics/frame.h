// Frames: the reference-counted image type of the graphics core. An 8-bit
// bitmap with an optional mask, or a wrapper of an 8-bit or 32-bit Surface,
// or a view into another Frame. The frames of one sprite are one contiguous
// array, and only element 0 is ever referenced, unloaded or cached.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/numbers.h"
#include "foundation/vector.h"
#include "graphics/palette16.h"
#include "graphics/surface.h"

struct SpriteCacheEntry;
struct SpriteSet;
namespace RELOAD {
struct NODE;
}

constexpr int32_t FRAME_UNCOUNTED = -1234;
constexpr int32_t FRAME_FREED = -4321;

struct Frame {
    int32_t w;
    int32_t h;
    XYPAIR offset;   // FRAME_DRAW adds scale * offset to the position
    int32_t pitch;   // bytes between rows of image and mask
    uint8_t* image;  // null for a Surface-backed Frame
    uint8_t* mask;   // null or pitch-laid opacity: 0 transparent
    int32_t refcount;
    int32_t arraylen;
    int32_t frameid;
    Frame* base;  // a view's base; never itself a view
    SpriteCacheEntry* cacheentry;
    uint32_t cached : 1;
    uint32_t arrayelem : 1;
    uint32_t isview : 1;
    uint32_t noresize : 1;
    Surface* surf;  // when set, image and mask are null
    SpriteSet* sprset;
};


// What Frames need from the video pages and the shown palette, installed at
// start-up. Null entries do nothing.
struct FrameHooks {
    Frame* (*vpage)(int page) = nullptr;    // VPAGES(page)
    const RGBcolor* (*intpal)() = nullptr;  // INTPAL; null reads as all black
};
extern FrameHooks frame_hooks;

// ---- Creation and references -------------------------------------------------
// Each returns a new reference that the caller gives back with FRAME_UNLOAD.

Frame* FRAME_NEW(int w, int h, int frames = 1, bool clr = false, bool wantmask = false,
                 bool with_surface32 = false, bool no_alloc = false);
// Shares spr's pixels; drawing into it changes the base. Clipped to spr.
Frame* FRAME_NEW_VIEW(Frame* spr, int x, int y, int w, int h);
// A Frame drawing from surf; it takes its own reference, the caller keeps its.
Frame* FRAME_WITH_SURFACE(Surface* surf);
Frame* FRAME_REFERENCE(Frame* p);
// Drops one reference and nulls *p. The last user's unload frees the array;
// a cached array goes idle on the sprite cache's B list instead.
void FRAME_UNLOAD(Frame** p);
// Unloads *p and stores new_value without adding a reference.
void FRAME_ASSIGN(Frame** p, Frame* new_value);
void SURFACE_ASSIGN(Surface** s, Surface* new_value);

// ---- Surfaces ----------------------------------------------------------------
Surface* FRAME_TO_SURFACE32(Frame* fr, const RGBcolor* masterpal, Palette16* pal);
void FRAME_CONVERT_TO_32BIT(Frame* fr, const RGBcolor* masterpal, Palette16* pal);
void FRAME_DROP_SURFACE(Frame* fr);

// ---- Copies, checks, transforms ------------------------------------------------
Frame* FRAME_DUPLICATE(Frame* p, bool clr = false, bool addmask = false);
bool FRAME_IS_VALID(Frame* p);
std::string FRAME_DESCRIBE(Frame* p);
std::string HEXPTR(const void* p);
void FRAME_FLIP_HORIZ(Frame* spr);
void FRAME_FLIP_VERT(Frame* spr);
Frame* FRAME_ROTATED_90(Frame* spr);
Frame* FRAME_ROTATED_270(Frame* spr);
Frame* FRAME_RESIZED(Frame* spr, int wide, int high, int shiftx, int shifty, int bgcol = 0);
Frame* FRAME_SCALED32(Frame* src, int wide, int high, const RGBcolor* masterpal, Palette16* pal);
void FRAME_CLEAR(Frame* spr, int colour = 0);

// ---- Drawing -------------------------------------------------------------------
// pal maps src's colours (null: as they are); trans skips the mask's zeros (or
// colour 0 without a mask); write_mask also writes dest's mask. masterpal is
// used only when 32-bit Surfaces are involved.
void FRAME_DRAW(Frame* src, const RGBcolor* masterpal, Palette16* pal, int x, int y, int scale,
                bool trans, Frame* dest, bool write_mask = false);
void FRAME_DRAW(Frame* src, Palette16* pal, int x, int y, int scale, bool trans, Frame* dest,
                bool write_mask = false);
void FRAME_DRAW(Frame* src, Palette16* pal, int x, int y, int scale, bool trans, int page,
                bool write_mask = false);

// ---- Vectors of Frame pointers ----------------------------------------------------
// The type table "Frame ptr": a vector of it owns one reference per element
// (copying an element references the Frame, destroying one unloads it).
extern const typetable type_tbl_Frame_ptr;
void _FRAME_COPYCTOR(void* dest, const void* src);
void* FRAME_PTR_COPY(const void* elem);
void FRAME_PTR_DELETE(void* box);
int FRAME_PTR_COMPARE_FUNC(const void* a, const void* b);
// A new vector holding a duplicate of every element of the array.
array_t FRAME_ARRAY_TO_VECTOR(Frame* frames);
// A new array of element 0's size drawn from the vector's Frames; null for an empty vector.
Frame* FRAME_VECTOR_TO_ARRAY(array_t frames);

// ---- The "frame" node of sprite-set documents ------------------------------------
// Appends a "frame" node ("id", and "image": the w*h pixels' bytes row after
// row without padding; bits 8 or 32) to the frameset node.
void WRITE_FRAME_NODE(Frame* fr, RELOAD::NODE* fs_node, int bits);
// Reads one "frame" node into fr, already made with the frameset's size (for
// 32 bits without pixels). Ids must rise: lastid is the highest so far and is
// updated. A refused or damaged frame is reported and left cleared.
void READ_FRAME_NODE(Frame* fr, RELOAD::NODE* fr_node, int bitdepth, int& lastid);

// ---- Internals -------------------------------------------------------------------
void FRAME_DELETE_MEMBERS(Frame* f);
void FRAME_FREEMEM(Frame* f);
void INIT_FRAME_WITH_SURFACE(Frame* ret, Surface* surf);
void FRAME_ADD_MASK(Frame* fr, bool clr = false);
void FLIP_IMAGE(uint8_t* pixels, int d1len, int d1stride, int d2len, int d2stride);
void FRAME_DRAW_INTERNAL(Frame* src, const RGBcolor* masterpal, Palette16* pal, int x, int y,
                         int scale, bool trans, Frame* dest, bool write_mask);
void DRAW_CLIPPED(Frame* src, Palette16* pal, int x, int y, bool trans, Frame* dest,
                  bool write_mask);
void DRAW_CLIPPED_SCALED(Frame* src, Palette16* pal, int x, int y, int scale, bool trans,
                         Frame* dest, bool write_mask);
void DRAW_CLIPPED_SURF(Surface* src, RGBPalette* master_pal, Palette16* pal, int x, int y,
                       bool trans, Surface* dest);
