#include "graphics/gifpalette.h"

#include <cstring>
#include <memory>

namespace {

// Component com (0 blue, 1 green, 2 red) of a colour.
inline uint8_t comp(GifRGBA c, int com) {
    return (uint8_t)(c.col >> (8 * com));
}

inline int rgb_diff(GifRGBA a, GifRGBA b) {
    return GifIAbs((int)a.r - b.r) + GifIAbs((int)a.g - b.g) + GifIAbs((int)a.b - b.b);
}

inline GifRGBA with_index(GifRGBA c, int index) {
    c.a = (uint8_t)index;
    return c;
}

uint32_t max_leaves(int bitDepth) {
    return (1u << bitDepth) - 1;
}

}  // namespace

bool GifPalettesEqual(const GifPalette* a, const GifPalette* b) {
    if (a->bitDepth != b->bitDepth) return false;
    const int n = 1 << GifIMin(GifIMax(a->bitDepth, 0), 8);
    return memcmp(a->colors, b->colors, (size_t)n * sizeof(GifRGBA)) == 0;
}

void GifBetterColorMatch(const GifPalette* pal, int ind, GifRGBA color, int& bestInd,
                         int& bestDiff) {
    const int diff = rgb_diff(pal->colors[ind], color);
    if (diff < bestDiff) {
        bestInd = ind;
        bestDiff = diff;
    }
}

// ---- The heap of leaves waiting to be split -------------------------------------------

void GifHeapPush(GifHeapQueue* q, uint32_t cost, uint32_t node) {
    uint32_t hole = (uint32_t)++q->len;
    while (hole > 1 && q->items[hole / 2].cost < cost) {
        q->items[hole] = q->items[hole / 2];
        hole /= 2;
    }
    q->items[hole] = {cost, node};
}

void GifHeapPop(GifHeapQueue* q) {
    if (q->len < 1) return;
    const GifHeapItem moving = q->items[q->len];
    q->len--;
    uint32_t hole = 1;
    const uint32_t len = (uint32_t)q->len;
    for (;;) {
        uint32_t child = hole * 2;
        if (child > len) break;
        if (child + 1 <= len && q->items[child + 1].cost > q->items[child].cost) child++;
        if (moving.cost >= q->items[child].cost) break;
        q->items[hole] = q->items[child];
        hole = child;
    }
    if (len >= 1) q->items[hole] = moving;
}

// ---- Nodes -----------------------------------------------------------------------------------

void GifEvalNode(const GifRGBA* image, GifKDNode* node) {
    if (node->firstPixel >= node->lastPixel) {
        node->cost = (node->firstPixel - node->lastPixel) * 255;
        node->splitComp = 1;
        return;
    }
    uint8_t minR = 255, maxR = 0, minG = 255, maxG = 0, minB = 255, maxB = 0;
    for (uint32_t i = node->firstPixel; i < node->lastPixel; i++) {
        const GifRGBA p = image[i];
        minR = GifUI8Min(minR, p.r);
        maxR = GifUI8Max(maxR, p.r);
        minG = GifUI8Min(minG, p.g);
        maxG = GifUI8Max(maxG, p.g);
        minB = GifUI8Min(minB, p.b);
        maxB = GifUI8Max(maxB, p.b);
    }
    const uint32_t rRange = maxR - minR, gRange = maxG - minG, bRange = maxB - minB;
    uint32_t range;
    if (rRange > gRange && rRange > bRange) {
        node->splitComp = 2;
        range = rRange;
    } else if (gRange >= bRange) {
        node->splitComp = 1;
        range = gRange;
    } else {
        node->splitComp = 0;
        range = bRange;
    }
    // At most 255 * 4096 * 4096: fits 32 bits unsigned.
    node->cost = range * (node->lastPixel - node->firstPixel);
}

int GifAddNode(GifKDTree* tree, const GifRGBA* image, uint32_t first, uint32_t last) {
    const int index = tree->numNodes++;
    GifKDNode& node = tree->nodes[index];
    node = {};
    node.isLeaf = 1;
    node.firstPixel = first;
    node.lastPixel = last;
    GifEvalNode(image, &node);
    GifHeapPush(&tree->queue, node.cost, (uint32_t)index);
    return index;
}

void GifPartition(GifRGBA* image, uint32_t left, uint32_t right, int com, uint8_t pivotVal,
                  uint32_t& neqLeft, uint32_t& neqRight) {
    uint32_t lt = left, i = left, gt = right;
    while (i < gt) {
        const uint8_t v = comp(image[i], com);
        if (v < pivotVal) {
            GifSwapPixels(image, lt++, i++);
        } else if (v > pivotVal) {
            GifSwapPixels(image, i, --gt);
        } else {
            i++;
        }
    }
    neqLeft = lt;
    neqRight = gt;
}

uint32_t GifPartitionByMedian(GifRGBA* image, GifKDNode* node) {
    const int com = node->splitComp;
    const uint32_t first = node->firstPixel, last = node->lastPixel;
    const uint32_t target = first + (last - first) / 2;
    uint32_t a = first, b = last;
    for (;;) {
        // The work range always holds the target, so it is never empty.
        if (b - a <= 1) {
            node->splitVal = comp(image[target], com);
            return target;
        }
        GifSwapPixels(image, a, a + (b - a) / 2);
        const uint8_t pivot = comp(image[a], com);
        uint32_t cL, cR;
        GifPartition(image, a, b, com, pivot, cL, cR);
        if (target < cL) {
            b = cL;
        } else if (target >= cR) {
            a = cR;
        } else {
            // The target sits in a run of equal values: split at the edge of
            // the run that keeps both halves non-empty, the nearer one if both do.
            if ((cL != first && target - cL <= cR - target) || cR == last) {
                node->splitVal = pivot;
                return cL;
            }
            // Values above pivot exist to the right, so pivot + 1 <= 255.
            node->splitVal = (uint8_t)(pivot + 1);
            return cR;
        }
    }
}

void GifSplitNode(GifRGBA* image, GifKDTree* tree, int nodeIndex) {
    const uint32_t split = GifPartitionByMedian(image, &tree->nodes[nodeIndex]);
    const uint32_t first = tree->nodes[nodeIndex].firstPixel;
    const uint32_t last = tree->nodes[nodeIndex].lastPixel;
    const int left = GifAddNode(tree, image, first, split);
    const int right = GifAddNode(tree, image, split, last);
    GifKDNode& node = tree->nodes[nodeIndex];
    node.left = (uint16_t)left;
    node.right = (uint16_t)right;
    node.isLeaf = 0;
}

void GifSplitPalette(GifRGBA* image, GifKDTree* tree) {
    const uint32_t wanted = max_leaves(tree->pal.bitDepth);
    while ((uint32_t)tree->queue.len < wanted && tree->queue.items[1].cost >= 1) {
        const int node = (int)tree->queue.items[1].nodeIndex;
        GifHeapPop(&tree->queue);
        GifSplitNode(image, tree, node);
    }
}

void GifAverageColors(const GifRGBA* image, GifKDTree* tree) {
    GifPalette& pal = tree->pal;
    memset(pal.colors, 0, sizeof pal.colors);
    for (int i = 1; i <= tree->queue.len; i++) {
        GifKDNode& leaf = tree->nodes[tree->queue.items[i].nodeIndex];
        const uint64_t n = leaf.lastPixel - leaf.firstPixel;
        GifRGBA c{};
        if (n > 0) {
            uint64_t r = 0, g = 0, b = 0;
            for (uint32_t p = leaf.firstPixel; p < leaf.lastPixel; p++) {
                r += image[p].r;
                g += image[p].g;
                b += image[p].b;
            }
            c.r = (uint8_t)((r + n / 2) / n);
            c.g = (uint8_t)((g + n / 2) / n);
            c.b = (uint8_t)((b + n / 2) / n);
            c.a = image[leaf.firstPixel].a;
        }
        pal.colors[i] = c;
        leaf.palIndex = (uint8_t)i;
    }
}

uint32_t GifPickChangedPixels(const GifRGBA* lastFrame, GifRGBA* image, uint32_t numPixels) {
    uint32_t numChanged = 0;
    for (uint32_t i = 0; i < numPixels; i++)
        if (!GifRGBEqual(lastFrame[i], image[i])) image[numChanged++] = image[i];
    return numChanged;
}

// ---- Building a palette -----------------------------------------------------------------

namespace {

// Splits and averages over pixels [0, numPixels) of a working image.
void build_tree(GifRGBA* image, uint32_t numPixels, int bitDepth, GifKDTree* tree) {
    tree->numNodes = 0;
    tree->queue.len = 0;
    tree->pal.bitDepth = bitDepth;
    GifAddNode(tree, image, 0, numPixels);
    GifSplitPalette(image, tree);
    GifAverageColors(image, tree);
}

std::unique_ptr<GifRGBA[]> copy_pixels(const GifRGBA* pixels, size_t n) {
    std::unique_ptr<GifRGBA[]> copy(new GifRGBA[n ? n : 1]);
    memcpy(copy.get(), pixels, n * sizeof(GifRGBA));
    return copy;
}

}  // namespace

void GifMakePalette(const GifRGBA* lastFrame, const GifRGBA* nextFrame, uint32_t width,
                    uint32_t height, int bitDepth, bool, GifKDTree* tree) {
    const uint32_t numPixels = width * height;
    auto image = copy_pixels(nextFrame, numPixels);
    const uint32_t used = lastFrame ? GifPickChangedPixels(lastFrame, image.get(), numPixels)
                                    : numPixels;
    build_tree(image.get(), used, bitDepth, tree);
}

// ---- Searching and converting ----------------------------------------------------------------

void GifGetClosestPaletteColor(const GifKDTree* tree, GifRGBA color, int& bestInd, int& bestDiff,
                               int treeRoot) {
    const GifKDNode& node = tree->nodes[treeRoot];
    if (node.isLeaf) {
        const int diff = rgb_diff(tree->pal.colors[node.palIndex], color);
        if (diff < bestDiff) {
            bestInd = node.palIndex;
            bestDiff = diff;
        }
        return;
    }
    const int c = comp(color, node.splitComp);
    if (c < node.splitVal) {
        GifGetClosestPaletteColor(tree, color, bestInd, bestDiff, node.left);
        if (bestDiff > node.splitVal - c)
            GifGetClosestPaletteColor(tree, color, bestInd, bestDiff, node.right);
    } else {
        GifGetClosestPaletteColor(tree, color, bestInd, bestDiff, node.right);
        if (bestDiff > c - node.splitVal + 1)
            GifGetClosestPaletteColor(tree, color, bestInd, bestDiff, node.left);
    }
}

void GifThresholdImage(const GifRGBA* lastFrame, const GifRGBA* nextFrame, GifRGBA* outFrame,
                       uint32_t width, uint32_t height, const GifKDTree* tree) {
    const uint32_t numPixels = width * height;
    for (uint32_t i = 0; i < numPixels; i++) {
        if (lastFrame && GifRGBEqual(lastFrame[i], nextFrame[i])) {
            outFrame[i] = with_index(lastFrame[i], kGifTransIndex);
            continue;
        }
        int bestInd = 1, bestDiff = 1000000;
        GifGetClosestPaletteColor(tree, nextFrame[i], bestInd, bestDiff);
        outFrame[i] = with_index(tree->pal.colors[bestInd], bestInd);
    }
}

void GifDitherImage(const GifRGBA* lastFrame, const GifRGBA* nextFrame, GifRGBA* outFrame,
                    uint32_t width, uint32_t height, const GifKDTree* tree) {
    const uint32_t numPixels = width * height;
    std::unique_ptr<GifRGBA32[]> quant(new GifRGBA32[numPixels ? numPixels : 1]);
    for (uint32_t i = 0; i < numPixels; i++) {
        const GifRGBA p = nextFrame[i];
        quant[i] = {p.b * 256, p.g * 256, p.r * 256, p.a * 256};
    }
    constexpr int32_t lo = -kGifAccumMargin, hi = (255 + kGifAccumMargin) * 256;
    auto clamp = [](int32_t v) { return v < lo ? lo : v > hi ? hi : v; };
    auto round8 = [](int32_t v) { return (uint8_t)GifIMin((v + 127) >> 8, 255); };
    for (uint32_t i = 0; i < numPixels; i++) {
        GifRGBA32& q = quant[i];
        q.r = clamp(q.r);
        q.g = clamp(q.g);
        q.b = clamp(q.b);
        GifRGBA rounded{};
        rounded.r = round8(q.r);
        rounded.g = round8(q.g);
        rounded.b = round8(q.b);
        if (lastFrame && GifRGBEqual(lastFrame[i], rounded)) {
            outFrame[i] = with_index(rounded, kGifTransIndex);
            continue;
        }
        int bestInd = kGifTransIndex, bestDiff = 1000000;
        GifGetClosestPaletteColor(tree, rounded, bestInd, bestDiff);
        const GifRGBA chosen = tree->pal.colors[bestInd];
        outFrame[i] = with_index(chosen, bestInd);
        const int32_t er = q.r - chosen.r * 256, eg = q.g - chosen.g * 256,
                      eb = q.b - chosen.b * 256;
        // 14/16 of the error goes on; buffer offsets, so the right edge's
        // "next" pixel is the first of the next row.
        struct Share {
            uint32_t at;
            int num, den;
        } const shares[] = {
            {i + 1, 6, 16},
            {i + width - 1, 3, 16},
            {i + width, 1, 4},
            {i + width + 1, 1, 16},
        };
        for (const Share& s : shares) {
            if (s.at >= numPixels) continue;
            GifRGBA32& n = quant[s.at];
            n.r += er * s.num / s.den;
            n.g += eg * s.num / s.den;
            n.b += eb * s.num / s.den;
        }
    }
}

void dither_image(const GifRGBA* image, int width, int height, uint8_t* result,
                  const GifRGBA* palette, int bitDepth, int firstindex) {
    if (width < 1 || height < 1 || bitDepth < 1 || bitDepth > 8) return;
    const uint32_t numPixels = (uint32_t)width * (uint32_t)height;
    auto tree = std::make_unique<GifKDTree>();
    if (palette) {
        // The palette's own colours are the "pixels"; each carries its index,
        // which the leaf that ends up holding it answers with.
        const uint32_t n = 1u << bitDepth;
        GifRGBA cols[256];
        for (uint32_t i = 0; i < n; i++) cols[i] = with_index(palette[i], (int)i);
        const uint32_t first = (uint32_t)GifIMin(GifIMax(firstindex, 0), (int)n - 1);
        for (uint32_t i = 0; i < first; i++) cols[i] = cols[first];
        build_tree(cols, n, bitDepth, tree.get());
    } else {
        auto work = copy_pixels(image, numPixels);
        build_tree(work.get(), numPixels, bitDepth, tree.get());
    }
    std::unique_ptr<GifRGBA[]> out(new GifRGBA[numPixels]);
    GifDitherImage(nullptr, image, out.get(), (uint32_t)width, (uint32_t)height, tree.get());
    for (uint32_t i = 0; i < numPixels; i++)
        result[i] = palette ? tree->pal.colors[out[i].a].a : out[i].a;
}
