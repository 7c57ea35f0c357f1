// The GIF writer: animated or still GIF89a files, frame by frame. True-colour
// frames get a palette of their own (graphics/gifpalette.h); 8-bit frames use
// the global palette or one of their own. Consecutive frames are delta-coded
// (unchanged pixels become the transparent index 0, so the previous frame
// shows through), frames may change size, the last delay can be rewritten,
// and GifEnd fixes up the header and closes the file.
//
// Calling order: GifBegin, any number of GifWriteFrame / GifWriteFrame8,
// GifEnd. Delays are in hundredths of a second; frames sit at the top left.
// The writer writes through a C stdio stream it owns from GifBegin on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "graphics/gifpalette.h"

// Idle when zeroed (f null); writing between GifBegin and GifEnd.
struct GifWriter {
    FILE* f = nullptr;
    // The picture as a viewer shows it after the last frame: each pixel's
    // colour, and in a its palette index (0 where the pixel was left
    // transparent); currentWidth * currentHeight pixels.
    std::vector<GifRGBA> oldImage;
    bool firstFrame = false;  // nothing written yet at the current size
    bool deltaCoded = false;  // unchanged pixels are left transparent
    std::unique_ptr<GifPalette> globalPal;  // the writer's own copy, or null
    int32_t maxWidth = 0, maxHeight = 0;
    int32_t currentWidth = 0, currentHeight = 0;
    bool sizeChanged = false;
    // Where the last frame's graphic control extension starts; -1 before one.
    int32_t lastFramePos = -1;
};

// The LZW output buffer.
struct GifBitStatus {
    uint8_t bitIndex;  // next free bit of byte
    uint8_t byte;
    uint32_t chunkIndex;  // bytes in chunk
    uint8_t chunk[256];
};

// Starts writing the open file f (taken over: GifEnd closes it): the header
// with width * height as logical screen, globalPal's table (or two black
// entries) and, for a non-zero delay, the loop-for-ever extension. transparent
// turns delta coding off. NO for a null file (or a palette whose bit depth is
// outside 1..8); the writer is a fresh or ended one.
bool GifBegin(GifWriter* writer, FILE* f, uint32_t width, uint32_t height, uint32_t delay,
              bool transparent = false, const GifPalette* globalPal = nullptr);
// A true-colour frame with a palette of its own of 2^bitDepth entries. NO when
// not writing, for a bit depth outside 1..8, or when the file could not be written.
bool GifWriteFrame(GifWriter* writer, const GifRGBA* image, uint32_t width, uint32_t height,
                   uint32_t delay, int bitDepth = 8, bool dither = false);
// A frame of palette indices through pal (a local table unless it equals the
// global palette) or the global palette. NO when not writing, with no palette
// at all, or when the file could not be written.
bool GifWriteFrame8(GifWriter* writer, const uint8_t* image, uint32_t width, uint32_t height,
                    uint32_t delay, const GifPalette* pal = nullptr);
// Rewrites the last frame's delay in place.
void GifOverwriteLastDelay(GifWriter* writer, uint32_t delay);
// Writes the trailer, the largest size as logical screen if frames changed
// size, closes the file and frees everything; the writer is idle afterwards.
// NO when not writing or when the file could not be written or closed.
bool GifEnd(GifWriter* writer);

// ---- Internal steps ---------------------------------------------------------------------
void GifHandleSizeChange(GifWriter* writer, uint32_t width, uint32_t height);
// Converts 8-bit frame image to oldImage through pal, delta-coded against
// lastFrame when given (see the .cpp).
void GifDeltaImage(const GifRGBA* lastFrame, const uint8_t* image, GifRGBA* out, uint32_t width,
                   uint32_t height, const GifPalette* pal, bool deltaCoded);
// Writes one frame from image's indices; localPal puts pal's table into the
// image descriptor.
void GifWriteLzwImage(GifWriter* writer, const GifRGBA* image, uint32_t left, uint32_t top,
                      uint32_t width, uint32_t height, uint32_t delay, const GifPalette* pal,
                      bool localPal);
// A colour table of 2^bitDepth entries, entry 0 always black.
void GifWritePalette(GifWriter* writer, const GifPalette* pal);
// Codes go least significant bit first; every 255 complete bytes make a sub-block.
void GifWriteCode(FILE* f, GifBitStatus& stat, uint32_t code, uint32_t length);
void GifWriteBit(GifBitStatus& stat, uint32_t bit);
void GifWriteChunk(FILE* f, GifBitStatus& stat);
