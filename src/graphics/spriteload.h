// Reading sprites from the game's files: by type and record from the
// sprite-set documents, the old 4-bit ".pt" lumps and the MXS pages, and
// the "frameset" node through which sprite-set documents hold a Frame array.
// Loading through the cache is FRAME_LOAD (graphics/spritecache.h).
#pragma once

#include <cstdint>
#include <string>

struct Frame;
namespace RELOAD {
struct NODE;
}

// The highest record of any sprite type: the cache keys record 999999 of a
// type as its global animations.
constexpr int32_t LAST_SPRITE_RECORD = 999998;

// A new uncached array (one reference) of sprite record `record` of the type:
// tilesets from the "til" lump, other types from their sprite-set document,
// else backdrops from the "mxs" lump and types 0-8 from their ".pt" lump, else
// a cleared array of the tabled size. Null only for a bad type or record
// (0-12, 0-LAST_SPRITE_RECORD) or when memory runs out.
Frame* FRAME_LOAD_UNCACHED(int32_t sprtype, int32_t record);
// A new array of numframes wid*hei frames from record rec of a 4-bit sprite
// lump (past the end: colour 0), or null when the file cannot be opened.
Frame* FRAME_LOAD_4BIT(const std::string& filen, int32_t rec, int32_t numframes, int32_t wid,
                       int32_t hei);
// A name with a "." is a whole lump name, anything else an extension of the
// game's lumps; without a loaded game the engine's "defaultgfx" folder
// stands in ("qelmarin." + extension). "" when there is no such folder.
std::string GRAPHICS_FILE(const std::string& lumpname_or_extn);

// Appends a "frameset" node for the array whose first Frame is fr; null for
// an inner element (reported) or a null fr.
RELOAD::NODE* FRAMESET_TO_NODE(Frame* fr, RELOAD::NODE* parent);
// A new Frame array from a "frameset" node, or null after a report. A frame
// whose node is damaged is reported and left cleared.
Frame* FRAMESET_FROM_NODE(RELOAD::NODE* node);

// What sprite loading needs of the layers above it, installed at start-up.
struct SpriteLoadHooks {
    // GAME: the loaded game's lump prefix (working folder + "/" + short
    // name); no game is loaded while it is null or empty.
    const std::string* game = nullptr;
    // WORKINGDIR: the folder the game's lumps are in.
    const std::string* workingdir = nullptr;
    // RGFX_LOAD_SPRITESET(sprtype, setnum, expect_exists) of the sprite-set
    // documents (gamedata/rgfx.h, installed by install_gamedata_gfx_hooks):
    // the set's new Frame array (one reference), or null. Until installed
    // there are no documents.
    Frame* (*rgfx_load_spriteset)(int32_t sprtype, int32_t setnum, bool expect_exists) = nullptr;
};
extern SpriteLoadHooks spriteload_hooks;
