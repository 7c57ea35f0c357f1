/*
 * Loads sprite arrays from the game's graphics lumps and converts frame arrays to and from RELOAD
 * "frameset" nodes. FRAME_LOAD_UNCACHED checks the type and record, then picks the source:
 * tilesets come straight from the "til" lump, other types ask the sprite-set hook first and fall
 * back on the "mxs" or "pt" lumps. GRAPHICS_FILE turns a lump name into a path from the game and
 * working folder hooks, or from the default graphics folder when no game is loaded. Nothing here
 * looks in the sprite cache. Failures are answered with null.
 */
#include "graphics/spriteload.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/spriteset.h"
#include "graphics/spritetype.h"
#include "graphics/tilemap.h"
#include "storage/filelayer.h"
#include "storage/reload.h"

SpriteLoadHooks spriteload_hooks;

namespace {

// The message goes in as an argument to "%s", so a percent sign in a file name or number text is
// never read as a format.
void report(ErrorLevel lvl, const std::string& msg) {
    _throw_error(lvl, nullptr, 0, "%s", msg.c_str());
}

bool game_loaded() {
    return spriteload_hooks.game && !spriteload_hooks.game->empty();
}

// Call only after game_loaded() is true: the fallback dereferences the game hook without testing
// it.
std::string working_folder() {
    if (spriteload_hooks.workingdir && !spriteload_hooks.workingdir->empty())
        return *spriteload_hooks.workingdir;
    return TRIMFILENAME(*spriteload_hooks.game);
}

// w * h / 2 rounded to nearest, halves to even.
int64_t half_rounded_even(int64_t n) {
    // 15 gives half 7, which is odd, so 8 (7.5 up); 5 gives half 2, which is even, so 2 (2.5
    // down). An even n is simply halved.
    const int64_t half = n / 2;
    return n % 2 != 0 && half % 2 != 0 ? half + 1 : half;
}

// Types 0-8 without a sprite-set document: the ".pt" lump, else a cleared
// array of the tabled size; with old-layout frame ids and the type's
// default animations.
Frame* load_pt_sprite(int32_t sprtype, int32_t record) {
    // sprtype indexes the size table directly; the caller keeps it between 0 and SPRTYPELASTPT.
    const SPRITESIZE& size = SPRITE_SIZES[sprtype];
    Frame* fr = FRAME_LOAD_4BIT(GRAPHICS_FILE("pt" + std::to_string(sprtype)), record, size.FRAMES,
                                size.SIZE.W, size.SIZE.H);
    if (!fr) fr = FRAME_NEW(size.SIZE.W, size.SIZE.H, size.FRAMES, true);
    if (!fr) return nullptr;
    INITIALISE_BACKCOMPAT_PT_FRAMEIDS(fr, sprtype);
    if (SpriteSet* ss = SPRITESET_FOR_FRAME(fr)) ss->GLOBAL_ANIMATIONS = LOAD_GLOBAL_ANIMATIONS(sprtype);
    return fr;
}

}  // namespace

std::string GRAPHICS_FILE(const std::string& lumpname_or_extn) {
    // A dot marks a complete file name, placed in the folder as it is; without one the text is an
    // extension, so "til" becomes the game's path + ".til".
    const bool whole_name = lumpname_or_extn.find('.') != std::string::npos;
    if (game_loaded()) {
        if (whole_name) return working_folder() + "/" + lumpname_or_extn;
        return *spriteload_hooks.game + "." + lumpname_or_extn;
    }
    const std::string folder = FINDDATADIR("defaultgfx", true);
    if (folder.empty()) return "";
    if (whole_name) return folder + "/" + lumpname_or_extn;
    return folder + "/qelmarin." + lumpname_or_extn;
}

Frame* FRAME_LOAD_UNCACHED(int32_t sprtype, int32_t record) {
    if (sprtype < 0 || sprtype > SPRTYPELASTLOADABLE || record < 0 || record > LAST_SPRITE_RECORD) {
        report(errBug, "frame_load: invalid type=" + std::to_string(sprtype) +
                           " and rec=" + std::to_string(record));
        return nullptr;
    }
    const double start = allmodex_clock.now();
    Frame* ret = nullptr;
    if (sprtype == SPRTYPETILESET || sprtype == SPRTYPETILESETSTRIP) {
        ret = FRAME_LOAD_MXS(GRAPHICS_FILE("til"), record);
        if (ret && sprtype == SPRTYPETILESETSTRIP) {
            // page keeps hold of the loaded array while ret is overwritten, so its reference is
            // dropped even if the conversion returns null.
            Frame* page = ret;
            ret = MXS_FRAME_TO_TILESET(page);
            FRAME_UNLOAD(&page);
        }
    } else {
        // A sprite-set document wins over the old lumps. A type above SPRTYPELASTPT other than the
        // backdrop and tilesets has no lump to fall back on and stays null.
        if (spriteload_hooks.rgfx_load_spriteset)
            ret = spriteload_hooks.rgfx_load_spriteset(sprtype, record, false);
        if (!ret && sprtype == SPRTYPEBACKDROP) {
            ret = FRAME_LOAD_MXS(GRAPHICS_FILE("mxs"), record);
            if (ret) SPRITESET_FOR_FRAME(ret);
        } else if (!ret && sprtype <= SPRTYPELASTPT) {
            ret = load_pt_sprite(sprtype, record);
        }
    }
    // The clock counts in seconds; only loads slower than a tenth of a second are logged.
    const double took = allmodex_clock.now() - start;
    if (took > 0.1)
        DEBUGINFO("FRAME_LOAD_UNCACHED(" + std::to_string(sprtype) + ", " + std::to_string(record) +
                  ") took " + std::to_string((int64_t)std::nearbyint(took * 1000)) + "ms");
    return ret;
}

Frame* FRAME_LOAD_4BIT(const std::string& filen, int32_t rec, int32_t numframes, int32_t wid,
                       int32_t hei) {
    if (rec < 0) {
        report(errBug, "frame_load_4bit: invalid record " + std::to_string(rec));
        return nullptr;
    }
    int32_t fh = 0;
    if (OPENFILE(filen, FOR_BINARY | ACCESS_READ, fh) != 0) {
        DEBUGERROR("frame_load_4bit: could not open " + filen);
        return nullptr;
    }
    Frame* fr = FRAME_NEW(wid, hei, numframes);
    if (!fr) {
        file_close(fh);
        return nullptr;
    }
    const int64_t framesize = half_rounded_even((int64_t)wid * hei);
    const int64_t recsize = framesize * numframes;
    // Past the end of the lump the bytes read as 0: a missing record is blank.
    std::vector<uint8_t> bytes((size_t)recsize);
    // Positions in the file count from 1. For 8 frames of 32 x 40, a frame is 640 bytes and a
    // record 5120, so record 2 starts at 10241. The product is 64-bit so that a high record number
    // does not overflow.
    file_get(fh, (int64_t)rec * recsize + 1, bytes.data(), bytes.size());
    file_close(fh);
    for (int32_t f = 0; f < numframes; f++) {
        Frame& frame = fr[f];
        const uint8_t* in = bytes.data() + f * framesize;
        const uint8_t* end = bytes.data() + (f + 1) * framesize;
        // Column by column; each byte is two pixels of the column, the upper one high.
        for (int32_t x = 0; x < wid; x++)
            for (int32_t y = 0; y < hei; y += 2) {
                // With an odd height each column takes a whole extra half byte, so a frame can
                // want more than its share: 3 x 3 has 4 bytes but reads 6. The missing ones count
                // as 0 instead of running into the next frame.
                const uint8_t b = in < end ? *in++ : 0;
                frame.image[(intptr_t)y * frame.pitch + x] = b >> 4;
                // Byte 0x5A puts 5 at y and 10 at y + 1. In the last row of an odd height the low
                // half has no pixel and is dropped.
                if (y + 1 < hei) frame.image[(intptr_t)(y + 1) * frame.pitch + x] = b & 15;
            }
    }
    return fr;
}

// ---- The "frameset" node ----------------------------------------------------------------------

RELOAD::NODE* FRAMESET_TO_NODE(Frame* fr, RELOAD::NODE* parent) {
    if (!fr || !parent) return nullptr;
    // The loop below indexes arraylen frames from fr, which would run past the array from any
    // later element.
    if (fr->arrayelem) {
        report(errShowBug, "frameset_to_node: not first Frame in array");
        return nullptr;
    }
    RELOAD::NODE* node = RELOAD::APPENDCHILDNODE(parent, "frameset");
    RELOAD::APPENDCHILDNODE(node, "w", fr->w);
    RELOAD::APPENDCHILDNODE(node, "h", fr->h);
    RELOAD::APPENDCHILDNODE(node, "format", 0);
    if (fr->mask) DEBUG("WARNING: frameset_to_node can't save masks");
    // Element 0 decides the depth for the whole set; every frame is written with the same bits.
    const int bits = fr->surf && fr->surf->format == SF_32bit ? 32 : 8;
    RELOAD::APPENDCHILDNODE(node, "bits", bits);
    for (int32_t i = 0; i < fr->arraylen; i++) WRITE_FRAME_NODE(&fr[i], node, bits);
    return node;
}

Frame* FRAMESET_FROM_NODE(RELOAD::NODE* node) {
    if (!node) return nullptr;
    // Values stay 64-bit until they are checked, so a huge number cannot wrap into the valid range
    // when narrowed. A missing format or depth means 0 and 8 bits, but a missing width or height
    // becomes 0 and is refused.
    const int64_t format = RELOAD::GETCHILDNODEINT(node, "format", 0);
    const int64_t bits = RELOAD::GETCHILDNODEINT(node, "bits", 8);
    const int64_t w = RELOAD::GETCHILDNODEINT(node, "w", 0);
    const int64_t h = RELOAD::GETCHILDNODEINT(node, "h", 0);
    const int32_t count = RELOAD::COUNTCHILDREN(node, "frame");
    if (format != 0) {
        report(errShowError, "FRAMESET_FROM_NODE: unsupported data format " + std::to_string(format));
        return nullptr;
    }
    if (count < 1) {
        report(errShowError, "FRAMESET_FROM_NODE: no frames!");
        return nullptr;
    }
    if (w < 1 || h < 1 || w > 2048 || h > 2048) {
        report(errShowError,
               "FRAMESET_FROM_NODE: bad size " + std::to_string(w) + "," + std::to_string(h));
        return nullptr;
    }
    if (bits != 8 && bits != 32) {
        report(errShowError, "frameset_from_node: Unsupported graphics bitdepth " +
                                 std::to_string(bits));
        return nullptr;
    }
    // 32-bit frames get their Surfaces as they are read.
    Frame* fr = FRAME_NEW((int)w, (int)h, count, false, false, false, bits == 32);
    if (!fr) return nullptr;
    int lastid = -1;
    int32_t i = 0;
    for (RELOAD::NODE* child = RELOAD::FIRSTCHILD(node, "frame"); child && i < count;
         child = RELOAD::NEXTSIBLING(child, "frame"), i++)
        READ_FRAME_NODE(&fr[i], child, (int)bits, lastid);
    return fr;
}
