// The Sprite slice (type 4): one frame of a picture at the slice's position:
// a frame of one of the game's sprite sets with a 16-colour palette, an image
// file from the engine's data folders (an asset), or a Frame handed over by
// code. It mirrors, rotates, zooms, stretches (32-bit pages only) and
// dissolves the picture.
//
// The picture is loaded lazily: a change only marks it not loaded, and the
// next draw or query loads and keeps it until something changes again. Flips,
// rotation, zoom and dissolves work on copies made and released within one
// draw; an unchanged slice without them draws its kept frame directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/common.h"
#include "foundation/numbers.h"
#include "gamedata/defaultpals.h"
#include "graphics/spritetype.h"
#include "slices/slices.h"

struct Frame;
struct Palette16;
namespace RELOAD {
struct NODE;
}

struct SPRITESLICEDATA {
    // 0..12 a sprite set kind; SPRTYPEFRAME an asset or a given Frame;
    // SPRTYPEINVALID only means "keep" to ChangeSpriteSlice.
    int32_t SpriteType = SPRTYPEHERO;
    // An asset's file name relative to the engine's data folder; none for a
    // sprite set or a given Frame.
    std::optional<std::string> AssetFile;
    int32_t Load_Asset_As_32bit = NO;
    int32_t Record = 0;
    int32_t Frame = 0;
    // Whether Pal applies: NO for backdrops, assets and palette-less frames.
    int32_t Paletted = YES;
    int32_t Pal = -1;  // -1: the record's default palette
    int32_t Trans = YES;  // colour 0 is transparent
    int32_t Loaded = NO;  // Img matches the fields
    GRAPHICPAIR Img;      // the kept picture (every frame) and palette, owned
    int32_t FlipHoriz = 0, FlipVert = 0;
    // Stretch the picture to the slice's size (32-bit pages only).
    int32_t Scaled = NO;
    int32_t Rotate = 0;  // degrees; drawn turned by -Rotate
    float Zoom = 1.0f;
    // 0 none; 1 smoothing (32-bit pages: from a 32-bit copy); 2 on 32-bit
    // pages: zoom without rotation. 8-bit pages pass 1 and 2 on as smoothing.
    int32_t Rz_Smooth = 0;
    // A dissolve: D_Time steps (-1: (width + height) / 10 of the slice) in
    // style D_Type (0..10), now at D_Tick; backwards builds the picture up;
    // auto advances a step each draw and ends after the last.
    int32_t Dissolving = NO;
    int32_t D_Time = 0;
    int32_t D_Tick = 0;
    int32_t D_Type = 0;
    int32_t D_Back = NO;
    int32_t D_Auto = NO;
};

// A new Sprite slice under parent with a copy of dat, then Pal -1, Trans,
// Paletted and Zoom 1 (and nothing loaded, whatever dat held).
Slice* NewSpriteSlice(Slice* parent, const SPRITESLICEDATA& dat);
void DrawSpriteSlice(Slice* sl, int32_t page);
void DisposeSpriteSlice(Slice* sl);
// The clone loads its own picture on first use; rotation and zoom are not copied.
void CloneSpriteSlice(Slice* sl, Slice* cl);
void SaveSpriteSlice(Slice* sl, RELOAD::NODE* node);
void LoadSpriteSlice(Slice* sl, RELOAD::NODE* node);

// Each argument keeps its property at these values: spritetype -2 (another
// negative one is refused at level 8), record below 0, pal below -1 (a
// palette for an unpaletted sprite is refused at level 5, the rest goes on),
// frame below 0, fliph, flipv and trans below -1.
void ChangeSpriteSlice(Slice* sl, int32_t spritetype = SPRTYPEINVALID, int32_t record = -1,
                       int32_t pal = -2, int32_t frame = -1, int32_t fliph = -2, int32_t flipv = -2,
                       int32_t trans = -2);
// Reloads after the type, record or asset changed, lowering Record and Frame
// to the last there are.
void SpriteSliceUpdate(Slice* sl);
// Shows an asset: name relative to the engine's data folder ("\" read as
// "/"); a name with a root or ".." pieces counts as missing. A missing or
// unreadable file gives a cross of the slice's size (and, with
// warn_if_missing, a visible message).
void SetSpriteToAsset(Slice* sl, const std::string& assetfile, bool warn_if_missing);
// Shows fr: the slice takes over the caller's reference. A palette16 given
// becomes the slice's; else pal -2 means none and another number loads that
// palette of the game (-1, a default, cannot be: it is reported and taken as 0).
void SetSpriteToFrame(Slice* sl, Frame* fr, Palette16* palette16, int32_t pal);
// Stretches the picture to size from now on.
void ScaleSpriteSlice(Slice* sl, XYPAIR size);
// The longest dissolve, in ticks (the slice editor's bound as well). Every
// draw of some styles walks the ticks up to the current one, so a loaded or
// given time, and the default of a huge slice, is held to it.
constexpr int32_t MAX_DISSOLVE_TICKS = 999999;
// Starts a dissolve: the style is held to 0..10, the time to at most
// MAX_DISSOLVE_TICKS, the tick to -1 .. the larger of that time + 1 and 0.
void DissolveSpriteSlice(Slice* sl, int32_t dissolve_type, int32_t over_ticks, int32_t start_tick,
                         bool backwards, bool auto_animate);
void CancelSpriteSliceDissolve(Slice* sl);
// NO for null (logged) and other types; with only_auto only an auto dissolve counts.
bool SpriteSliceIsDissolving(Slice* sl, bool only_auto);
// A record of a sprite type held to those the type has, and never past
// LAST_SPRITE_RECORD (graphics/spriteload.h); 0 even in a game without any,
// whose loaders give a blank picture for it. Sprite slices
// hold theirs so, and so does whatever shows a record a save names.
int32_t HeldSpriteRecord(int32_t sprtype, int32_t record);
// The frames of the picture (loading it if needed); 0 without one.
int32_t SpriteSliceNumFrames(Slice* sl);
// Loads the picture if needed and gives the slice its size (unless stretched;
// a slice that fills its parent keeps the filled sides).
void LoadSpriteSliceImage(Slice* sl, bool warn_if_missing);
void LoadAssetSprite(Slice* sl, bool warn_if_missing);
// Drops the picture, the palette and the asset name; marks not loaded.
void UnloadSpriteSlice(Slice* sl);
// The record without a type check; null (logged) for a null slice.
SPRITESLICEDATA* GetSpriteSliceData(Slice* sl);
