// Bitmap fonts: the four font slots, fonts built from 1-bit font data (plain,
// edged, shadowed), fonts from BMP files, and the two built-in fonts.
// A font has up to two glyph layers; text draws layer 0 (outline or shadow)
// first and layer 1 (the glyphs) over it.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/numbers.h"
#include "graphics/frame.h"
#include "graphics/palette16.h"

// Font data: 1024 16-bit words, one word per int32_t. Word 0 is the type;
// glyph c is words 4c..4c+3, word 4c+k holding column 2k in its low byte and
// column 2k+1 in its high byte; bit y of a column byte is row y (1 = ink).
constexpr int FONT_DATA_WORDS = 1024;

enum FONTTYPEENUM : int32_t { FTYPEASCII = 0, FTYPELATIN1 = 1 };

// Where one glyph lies in its layer: W*H pixels, row after row, from OFFSET
// in the layer Frame's pixel buffer.
struct FONTCHAR {
    int32_t OFFSET;
    int8_t OFFX;  // from the pen
    int8_t OFFY;  // from the top of a line of this font
    int8_t W;
    int8_t H;
};

// Shared between fonts by reference count; a new layer has count 1.
struct FONTLAYER {
    Frame* SPR;  // owned; pixel values index the text palette
    int32_t REFCOUNT;
    FONTCHAR CHDATA[256];
};

struct FONT {
    FONTLAYER* LAYERS[2];  // either may be null; one reference each
    int32_t W[256];        // pen advance per character
    int32_t H;             // line height
    XYPAIR OFFSET;        // added to the pen's start when drawing or measuring
    int32_t COLS;          // colours the glyphs use
    Palette16* PAL;        // owned reference, or null for 1-bit fonts
    int32_t OUTLINE_COL;   // colour index of outline/shadow pixels; 0 for none
};

// Slot 0 plain, 1 edged, 2 shadowed, 3 always empty. Owned; SETFONT replaces
// slots 0..2, so a FONT pointer must not be kept across it.
constexpr int FONT_SLOTS = 4;
extern FONT* FONTS[FONT_SLOTS];

// What fonts need from the layers above (engine data files, image import).
struct FontHooks {
    // FINDDATAFILE: the path of an engine data file, or "" when absent.
    std::string (*finddatafile)(const std::string& name) = nullptr;
    // An image file as a new 8-bit Frame (the caller owns it), or null.
    Frame* (*load_image_8bit)(const std::string& path) = nullptr;
};
extern FontHooks font_hooks;

void SETFONT(const int32_t* font);
// The slot's font; a bad or empty slot gives slot 0, reported when show_err.
FONT* GET_FONT(int32_t fontnum, bool show_err = false);
FONTTYPEENUM GET_FONT_TYPE(const int32_t* font);
void SET_FONT_TYPE(int32_t* font, int32_t ty);
void GETDEFAULTFONT(int32_t* fnt);
void GETBROWSERFONT(int32_t* fnt);

// Each returns a new font that the caller frees with FONT_UNLOAD, or null.
FONT* FONT_LOADOLD1BIT(const int32_t* fnt);
FONT* FONT_CREATE_EDGED(const FONT* basefont);
FONT* FONT_CREATE_SHADOWED(const FONT* basefont, int32_t xdrop, int32_t ydrop);
FONT* FONT_LOADBMPS(const std::string& directory, const FONT* fallback);
FONT* FONT_LOAD_16X16(const std::string& filename);

void FONT_UNLOAD(FONT** fontpp);
void FONTLAYER_UNLOAD(FONTLAYER** layerpp);
