#include "graphics/gif.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

bool depth_ok(int bitDepth) {
    return bitDepth >= 1 && bitDepth <= 8;
}

void put16(FILE* f, uint32_t v) {
    fputc((int)(v & 0xFF), f);
    fputc((int)((v >> 8) & 0xFF), f);
}

GifRGBA with_index(GifRGBA c, int index) {
    c.a = (uint8_t)index;
    return c;
}

// The LZW dictionary: the code of each string already seen, by (code of the
// string without its last index, last index). A small open-addressing table
// that stays in the processor's cache (a 4096 x 256 array would not); a slot
// holds key << 12 | code, and codes are never 0, so 0 is an empty slot. Each
// string also remembers the last longer string looked up or added from it,
// which answers runs of one index (unchanged parts of delta-coded frames)
// without hashing.
class LzwDictionary {
  public:
    LzwDictionary() { clear(); }
    // The code of (prefix, index), or 0.
    uint32_t find(uint32_t prefix, uint32_t index) {
        Recent& recent = recent_[prefix];
        if (recent.code != 0 && recent.index == index) return recent.code;
        const uint32_t key = prefix << 8 | index;
        for (uint32_t at = hash(key);; at = (at + 1) & kMask) {
            const uint32_t slot = slots_[at];
            if (slot == 0) return 0;
            if (slot >> 12 == key) {
                recent = {(uint16_t)index, (uint16_t)(slot & 0xFFF)};
                return slot & 0xFFF;
            }
        }
    }
    void add(uint32_t prefix, uint32_t index, uint32_t code) {
        const uint32_t key = prefix << 8 | index;
        uint32_t at = hash(key);
        while (slots_[at] != 0) at = (at + 1) & kMask;
        slots_[at] = key << 12 | code;
        recent_[prefix] = {(uint16_t)index, (uint16_t)code};
    }
    void clear() {
        memset(slots_, 0, sizeof slots_);
        memset(recent_, 0, sizeof recent_);
    }

  private:
    // At most 4096 - 258 strings: the table is never more than half full.
    static constexpr uint32_t kSize = 8192, kMask = kSize - 1;
    static uint32_t hash(uint32_t key) { return (key * 2654435761u) >> 19; }
    struct Recent {
        uint16_t index, code;  // code 0: none yet
    };
    uint32_t slots_[kSize];
    Recent recent_[4096];
};

}  // namespace

// ---- Bits and sub-blocks ----------------------------------------------------------------

void GifWriteBit(GifBitStatus& stat, uint32_t bit) {
    stat.byte |= (uint8_t)((bit & 1) << stat.bitIndex);
    if (++stat.bitIndex > 7) {
        stat.chunk[stat.chunkIndex++] = stat.byte;
        stat.bitIndex = 0;
        stat.byte = 0;
    }
}

void GifWriteChunk(FILE* f, GifBitStatus& stat) {
    fputc((int)stat.chunkIndex, f);
    fwrite(stat.chunk, 1, stat.chunkIndex, f);
    stat.bitIndex = 0;
    stat.byte = 0;
    stat.chunkIndex = 0;
}

void GifWriteCode(FILE* f, GifBitStatus& stat, uint32_t code, uint32_t length) {
    // The same bits as GifWriteBit one by one, a byte's worth at a time.
    while (length > 0) {
        const uint32_t take = std::min<uint32_t>(8u - stat.bitIndex, length);
        stat.byte |= (uint8_t)((code & ((1u << take) - 1)) << stat.bitIndex);
        stat.bitIndex = (uint8_t)(stat.bitIndex + take);
        code >>= take;
        length -= take;
        if (stat.bitIndex == 8) {
            stat.chunk[stat.chunkIndex++] = stat.byte;
            stat.bitIndex = 0;
            stat.byte = 0;
            if (stat.chunkIndex == 255) GifWriteChunk(f, stat);
        }
    }
}

// ---- Frames ----------------------------------------------------------------------------------

void GifWritePalette(GifWriter* writer, const GifPalette* pal) {
    FILE* f = writer->f;
    // Entry 0 is the transparent index: always black.
    fputc(0, f);
    fputc(0, f);
    fputc(0, f);
    const int n = 1 << pal->bitDepth;
    for (int i = 1; i < n; i++) {
        fputc(pal->colors[i].r, f);
        fputc(pal->colors[i].g, f);
        fputc(pal->colors[i].b, f);
    }
}

void GifWriteLzwImage(GifWriter* writer, const GifRGBA* image, uint32_t left, uint32_t top,
                      uint32_t width, uint32_t height, uint32_t delay, const GifPalette* pal,
                      bool localPal) {
    FILE* f = writer->f;
    // Graphic control extension: disposal 1 (leave in place) when delta-coded,
    // else 2 (restore to background); transparency on, index 0.
    fputc(0x21, f);
    fputc(0xF9, f);
    fputc(4, f);
    fputc(writer->deltaCoded ? 5 : 9, f);
    put16(f, delay);
    fputc(kGifTransIndex, f);
    fputc(0, f);

    fputc(0x2C, f);
    put16(f, left);
    put16(f, top);
    put16(f, width);
    put16(f, height);
    if (localPal) {
        fputc(0x80 + pal->bitDepth - 1, f);
        GifWritePalette(writer, pal);
    } else {
        fputc(0, f);
    }

    // GIF89a asks for a minimum code size of at least 2, also for two colours.
    const uint32_t minCodeSize = (uint32_t)std::max(pal->bitDepth, 2);
    const uint32_t clearCode = 1u << minCodeSize;
    const uint32_t indexMask = (1u << pal->bitDepth) - 1;
    fputc((int)minCodeSize, f);

    auto dict = std::make_unique<LzwDictionary>();
    GifBitStatus stat = {};
    uint32_t codeSize = minCodeSize + 1;
    uint32_t maxCode = clearCode + 1;
    GifWriteCode(f, stat, clearCode, codeSize);
    int32_t curCode = -1;
    const size_t numPixels = (size_t)width * height;
    for (size_t i = 0; i < numPixels; i++) {
        // An index beyond the table would read as a control code.
        const uint32_t nextValue = image[i].a & indexMask;
        if (curCode < 0) {
            curCode = (int32_t)nextValue;
            continue;
        }
        if (const uint32_t code = dict->find((uint32_t)curCode, nextValue)) {
            curCode = (int32_t)code;
            continue;
        }
        GifWriteCode(f, stat, (uint32_t)curCode, codeSize);
        dict->add((uint32_t)curCode, nextValue, ++maxCode);
        if (maxCode >= (1u << codeSize)) codeSize++;
        if (maxCode == 4095) {
            GifWriteCode(f, stat, clearCode, codeSize);
            dict->clear();
            codeSize = minCodeSize + 1;
            maxCode = clearCode + 1;
        }
        curCode = (int32_t)nextValue;
    }
    if (curCode >= 0) GifWriteCode(f, stat, (uint32_t)curCode, codeSize);
    GifWriteCode(f, stat, clearCode, codeSize);
    GifWriteCode(f, stat, clearCode + 1, minCodeSize + 1);

    while (stat.bitIndex) GifWriteBit(stat, 0);
    // Sub-blocks hold 1 to 255 bytes: an empty one would end the data early.
    if (stat.chunkIndex) GifWriteChunk(f, stat);
    fputc(0, f);
}

void GifHandleSizeChange(GifWriter* writer, uint32_t width, uint32_t height) {
    if (((int32_t)width < writer->currentWidth || (int32_t)height < writer->currentHeight) &&
        writer->lastFramePos >= 0) {
        // The earlier frame no longer covers the picture: it is cleared away.
        if (fseek(writer->f, writer->lastFramePos + 3, SEEK_SET) == 0) fputc(9, writer->f);
        fseek(writer->f, 0, SEEK_END);
    }
    writer->maxWidth = std::max(writer->maxWidth, (int32_t)width);
    writer->maxHeight = std::max(writer->maxHeight, (int32_t)height);
    writer->currentWidth = (int32_t)width;
    writer->currentHeight = (int32_t)height;
    writer->oldImage.assign((size_t)width * height, GifRGBA{});
    writer->sizeChanged = true;
}

// The previous frame to delta-code against, or null; handles a size change.
static const GifRGBA* previous_frame(GifWriter* writer, uint32_t width, uint32_t height) {
    const GifRGBA* prev = nullptr;
    if ((int32_t)width != writer->currentWidth || (int32_t)height != writer->currentHeight)
        GifHandleSizeChange(writer, width, height);
    else if (!writer->firstFrame)
        prev = writer->oldImage.data();
    writer->firstFrame = false;
    return writer->deltaCoded ? prev : nullptr;
}

void GifDeltaImage(const GifRGBA* lastFrame, const uint8_t* image, GifRGBA* out, uint32_t width,
                   uint32_t height, const GifPalette* pal, bool deltaCoded) {
    // Index 0 is the transparent index: opaque pixels of colour 0 take the
    // entry nearest to its colour instead.
    int replacement = 0;
    if (deltaCoded) {
        const int n = 1 << pal->bitDepth;
        const GifRGBA zero = pal->colors[0];
        int bestDiff = 1000000;
        replacement = 1;
        for (int i = 1; i < n; i++) {
            const GifRGBA c = pal->colors[i];
            const int diff = GifIAbs(c.r - zero.r) + GifIAbs(c.g - zero.g) + GifIAbs(c.b - zero.b);
            if (diff < bestDiff) {
                bestDiff = diff;
                replacement = i;
            }
        }
    }
    const size_t numPixels = (size_t)width * height;
    for (size_t i = 0; i < numPixels; i++) {
        int index = image[i];
        if (deltaCoded && index == 0) index = replacement;
        const GifRGBA c = pal->colors[index];
        if (lastFrame && GifRGBEqual(c, lastFrame[i]))
            out[i] = with_index(lastFrame[i], kGifTransIndex);
        else
            out[i] = with_index(c, index);
    }
}

// ---- The writer ------------------------------------------------------------------------------

bool GifBegin(GifWriter* writer, FILE* f, uint32_t width, uint32_t height, uint32_t delay,
              bool transparent, const GifPalette* globalPal) {
    if (!f || (globalPal && !depth_ok(globalPal->bitDepth))) return false;
    writer->deltaCoded = !transparent;
    writer->f = f;
    writer->firstFrame = true;
    writer->lastFramePos = -1;
    writer->oldImage.assign((size_t)width * height, GifRGBA{});

    fputs("GIF89a", f);
    put16(f, width);
    put16(f, height);
    writer->maxWidth = writer->currentWidth = (int32_t)width;
    writer->maxHeight = writer->currentHeight = (int32_t)height;
    writer->sizeChanged = false;
    if (globalPal) {
        fputc(0xF0 + globalPal->bitDepth - 1, f);
        fputc(0, f);
        fputc(0, f);
        writer->globalPal = std::make_unique<GifPalette>(*globalPal);
        GifWritePalette(writer, writer->globalPal.get());
    } else {
        // A table of two black entries.
        fputc(0xF0, f);
        fputc(0, f);
        fputc(0, f);
        writer->globalPal.reset();
        for (int i = 0; i < 6; i++) fputc(0, f);
    }
    if (delay != 0) {
        // Loop for ever.
        fputc(0x21, f);
        fputc(0xFF, f);
        fputc(11, f);
        fputs("NETSCAPE2.0", f);
        fputc(3, f);
        fputc(1, f);
        put16(f, 0);
        fputc(0, f);
    }
    return true;
}

bool GifWriteFrame(GifWriter* writer, const GifRGBA* image, uint32_t width, uint32_t height,
                   uint32_t delay, int bitDepth, bool dither) {
    if (!writer->f || !depth_ok(bitDepth)) return false;
    const GifRGBA* prev = previous_frame(writer, width, height);
    GifRGBA* out = writer->oldImage.data();
    GifKDTree tree;
    if (dither) {
        GifMakePalette(nullptr, image, width, height, bitDepth, true, &tree);
        GifDitherImage(prev, image, out, width, height, &tree);
    } else {
        GifMakePalette(prev, image, width, height, bitDepth, false, &tree);
        GifThresholdImage(prev, image, out, width, height, &tree);
    }
    writer->lastFramePos = (int32_t)ftell(writer->f);
    GifWriteLzwImage(writer, out, 0, 0, width, height, delay, &tree.pal, true);
    return !ferror(writer->f);
}

bool GifWriteFrame8(GifWriter* writer, const uint8_t* image, uint32_t width, uint32_t height,
                    uint32_t delay, const GifPalette* pal) {
    if (!writer->f || (!writer->globalPal && !pal) || (pal && !depth_ok(pal->bitDepth)))
        return false;
    const GifRGBA* prev = previous_frame(writer, width, height);
    const GifPalette* use = pal;
    bool local = true;
    if (!pal || (writer->globalPal && GifPalettesEqual(pal, writer->globalPal.get()))) {
        use = writer->globalPal.get();
        local = false;
    }
    GifRGBA* out = writer->oldImage.data();
    GifDeltaImage(prev, image, out, width, height, use, writer->deltaCoded);
    writer->lastFramePos = (int32_t)ftell(writer->f);
    GifWriteLzwImage(writer, out, 0, 0, width, height, delay, use, local);
    return !ferror(writer->f);
}

void GifOverwriteLastDelay(GifWriter* writer, uint32_t delay) {
    if (!writer->f || writer->lastFramePos < 0) return;
    const long here = ftell(writer->f);
    if (fseek(writer->f, writer->lastFramePos + 4, SEEK_SET) == 0) put16(writer->f, delay);
    fseek(writer->f, here, SEEK_SET);
}

bool GifEnd(GifWriter* writer) {
    if (!writer->f) return false;
    FILE* f = writer->f;
    fputc(0x3B, f);
    if (writer->sizeChanged && fseek(f, 6, SEEK_SET) == 0) {
        put16(f, (uint32_t)writer->maxWidth);
        put16(f, (uint32_t)writer->maxHeight);
    }
    bool ok = !ferror(f);
    if (fclose(f) != 0) ok = false;
    writer->f = nullptr;
    writer->oldImage = {};
    writer->globalPal.reset();
    return ok;
}
