// The GIF writer's colour machinery: an optimised palette for a true-colour
// frame (a k-d tree over the frame's colours, splitting the costliest box at
// its median until the palette is full), the nearest-colour search in that
// tree, and conversion by nearest colour or by error-diffusion dithering in
// 8.8 fixed point. dither_image puts the same machinery at the service of the
// rest of the engine. Plain computation on memory buffers: no input, output
// or reports.
//
// Index 0 (kGifTransIndex) is never a leaf: it is the GIF writer's
// transparent index.
#pragma once

#include <cstdint>

#include "graphics/surface.h"

// One pixel or palette colour: bytes b, g, r, a, the layout of RGBcolor. In
// frames produced here the a byte carries the pixel's palette index.
// Components are numbered by byte position: 0 blue, 1 green, 2 red.
using GifRGBA = RGBcolor;

// The four channels as dithering accumulators, in units of 1/256.
struct GifRGBA32 {
    int32_t b, g, r, a;
};

// Entries 0 to 2^bitDepth - 1 of colors are in use.
struct GifPalette {
    int32_t bitDepth;  // 1 to 8
    GifRGBA colors[256];
};

constexpr int kGifTransIndex = 0;
// The dithering accumulators are clamped to -64 .. (255 + 64) * 256.
constexpr int kGifAccumMargin = 64;

struct GifKDNode {
    uint8_t splitComp : 7;  // the component split on
    uint8_t isLeaf : 1;
    uint8_t palIndex;  // a leaf's palette entry
    uint8_t splitVal;  // components below it went left, the others right
    uint16_t left, right;
    uint32_t firstPixel, lastPixel;  // half-open range in the working image
    uint32_t cost;
};
static_assert(sizeof(GifKDNode) == 20);

struct GifHeapItem {
    uint32_t cost;
    uint32_t nodeIndex;
};
// A max-heap on cost with its root at items[1]; items[0] is never used.
struct GifHeapQueue {
    int32_t len;
    GifHeapItem items[256];
};

// Everything a palette build needs besides the working image: a tree of 255
// leaves uses 509 nodes.
struct GifKDTree {
    int32_t numNodes;
    GifKDNode nodes[512];
    GifPalette pal;
    GifHeapQueue queue;
};

// ---- Palettes and conversion --------------------------------------------------------

// Builds nextFrame's palette into tree (pal, nodes, leaf indices): at most
// 2^bitDepth - 1 leaves, entry i the mean colour of the leaf at heap position
// i, entry 0 and the entries after the last leaf zero. With lastFrame only the
// pixels whose colour changed take part. buildForDither changes nothing.
void GifMakePalette(const GifRGBA* lastFrame, const GifRGBA* nextFrame, uint32_t width,
                    uint32_t height, int bitDepth, bool buildForDither, GifKDTree* tree);
// Nearest leaf to color by |dr| + |dg| + |db| from treeRoot down; bestInd
// and bestDiff change only where a leaf is strictly nearer.
void GifGetClosestPaletteColor(const GifKDTree* tree, GifRGBA color, int& bestInd, int& bestDiff,
                               int treeRoot = 0);
// Floyd-Steinberg-like dithering of nextFrame to the tree's palette into
// outFrame (colours with their index in a). Where lastFrame shows the very
// colour a pixel rounds to, the pixel keeps it with index 0 and spreads no
// error. outFrame may be lastFrame.
void GifDitherImage(const GifRGBA* lastFrame, const GifRGBA* nextFrame, GifRGBA* outFrame,
                    uint32_t width, uint32_t height, const GifKDTree* tree);
// Nearest-colour conversion; unchanged pixels (same colour as lastFrame's)
// keep lastFrame's colour with index 0. outFrame may be lastFrame.
void GifThresholdImage(const GifRGBA* lastFrame, const GifRGBA* nextFrame, GifRGBA* outFrame,
                       uint32_t width, uint32_t height, const GifKDTree* tree);
// One palette index per pixel of image into result (width * height bytes),
// dithered. With palette (2^bitDepth entries) the indices are the palette's
// own, never below firstindex; without, those of a palette built from the
// image itself.
void dither_image(const GifRGBA* image, int width, int height, uint8_t* result,
                  const GifRGBA* palette, int bitDepth, int firstindex);

// ---- The pieces -------------------------------------------------------------------------
// Also carried out inline where they are needed.

inline int GifIMax(int l, int r) { return l > r ? l : r; }
inline int GifIMin(int l, int r) { return l < r ? l : r; }
inline uint8_t GifUI8Max(uint8_t l, uint8_t r) { return l > r ? l : r; }
inline uint8_t GifUI8Min(uint8_t l, uint8_t r) { return l < r ? l : r; }
inline int GifIAbs(int i) { return i < 0 ? -i : i; }
inline void GifSwapPixels(GifRGBA* image, uint32_t a, uint32_t b) {
    const GifRGBA t = image[a];
    image[a] = image[b];
    image[b] = t;
}
inline bool GifRGBEqual(GifRGBA a, GifRGBA b) { return ((a.col ^ b.col) & 0x00FFFFFFu) == 0; }
// Same bit depth and the same bytes in the used colours.
bool GifPalettesEqual(const GifPalette* a, const GifPalette* b);
// One step of a linear nearest-colour search with the tree's distance.
void GifBetterColorMatch(const GifPalette* pal, int ind, GifRGBA color, int& bestInd,
                         int& bestDiff);

void GifHeapPush(GifHeapQueue* q, uint32_t cost, uint32_t node);
void GifHeapPop(GifHeapQueue* q);
void GifEvalNode(const GifRGBA* image, GifKDNode* node);
// A new leaf over [first, last), evaluated and pushed; its index.
int GifAddNode(GifKDTree* tree, const GifRGBA* image, uint32_t first, uint32_t last);
void GifSplitNode(GifRGBA* image, GifKDTree* tree, int nodeIndex);
void GifSplitPalette(GifRGBA* image, GifKDTree* tree);
// Three-way partition of [left, right) around pivotVal on component com:
// smaller to the front, equal in the middle, larger to the back. neqLeft and
// neqRight get the bounds of the equal run.
void GifPartition(GifRGBA* image, uint32_t left, uint32_t right, int com, uint8_t pivotVal,
                  uint32_t& neqLeft, uint32_t& neqRight);
// Chooses the node's split point near its median so that both halves hold a
// pixel; returns it and sets the node's splitVal.
uint32_t GifPartitionByMedian(GifRGBA* image, GifKDNode* node);
// The leaves' palette entries (rounded means), palIndex in heap order.
void GifAverageColors(const GifRGBA* image, GifKDTree* tree);
// Moves the pixels of nextFrame whose colour differs from lastFrame's to the
// front of image (a copy of nextFrame); their count.
uint32_t GifPickChangedPixels(const GifRGBA* lastFrame, GifRGBA* image, uint32_t numPixels);
