#include "graphics/gifpalette.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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

namespace {

// The split GifPartitionByMedian chooses, found by counting instead: where
// the median falls in the run of its value, the same edge of that run and the
// same splitVal. The halves are then separated in one pass through scratch,
// so their pixels come in another order than the partition's; that order
// only shows in a leaf's first pixel, which is why this serves only images
// whose pixels all have one alpha.
uint32_t split_by_counting(GifRGBA* image, GifKDNode* node, GifRGBA* scratch) {
    const int com = node->splitComp;
    const uint32_t first = node->firstPixel, last = node->lastPixel;
    uint32_t count[256] = {};
    for (uint32_t i = first; i < last; i++) count[comp(image[i], com)]++;
    const uint32_t rank = (last - first) / 2, target = first + rank;
    uint32_t below = 0;
    int v = 0;
    while (below + count[v] <= rank) below += count[v++];
    const uint32_t cL = first + below, cR = cL + count[v];
    uint32_t split;
    if ((cL != first && target - cL <= cR - target) || cR == last) {
        node->splitVal = (uint8_t)v;
        split = cL;
    } else {
        node->splitVal = (uint8_t)(v + 1);
        split = cR;
    }
    // Lower ones from the front, the others from the back, without branches:
    // each pixel is stored at both ends and only the right store survives.
    const uint8_t splitVal = node->splitVal;
    uint32_t lo = 0, hi = last - first;
    for (uint32_t i = first; i < last; i++) {
        const GifRGBA p = image[i];
        const uint32_t low = comp(p, com) < splitVal;
        scratch[lo] = p;
        scratch[hi - 1] = p;
        lo += low;
        hi -= 1 - low;
    }
    memcpy(image + first, scratch, (size_t)(last - first) * sizeof(GifRGBA));
    return split;
}

void split_node_at(GifRGBA* image, GifKDTree* tree, int nodeIndex, uint32_t split) {
    const uint32_t first = tree->nodes[nodeIndex].firstPixel;
    const uint32_t last = tree->nodes[nodeIndex].lastPixel;
    const int left = GifAddNode(tree, image, first, split);
    const int right = GifAddNode(tree, image, split, last);
    GifKDNode& node = tree->nodes[nodeIndex];
    node.left = (uint16_t)left;
    node.right = (uint16_t)right;
    node.isLeaf = 0;
}

// GifSplitPalette, splitting by counting when scratch is given.
void split_palette(GifRGBA* image, GifKDTree* tree, GifRGBA* scratch) {
    const uint32_t wanted = max_leaves(tree->pal.bitDepth);
    while ((uint32_t)tree->queue.len < wanted && tree->queue.items[1].cost >= 1) {
        const int node = (int)tree->queue.items[1].nodeIndex;
        GifHeapPop(&tree->queue);
        if (scratch)
            split_node_at(image, tree, node, split_by_counting(image, &tree->nodes[node], scratch));
        else
            GifSplitNode(image, tree, node);
    }
}

}  // namespace

void GifSplitNode(GifRGBA* image, GifKDTree* tree, int nodeIndex) {
    split_node_at(image, tree, nodeIndex, GifPartitionByMedian(image, &tree->nodes[nodeIndex]));
}

void GifSplitPalette(GifRGBA* image, GifKDTree* tree) {
    split_palette(image, tree, nullptr);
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

// The tree of an image of few colours, all of one alpha, built over each
// colour once with the number of its pixels: every node, cost, split and
// palette entry comes out as from the pixels themselves (the nodes' ranges
// still count pixels), at the cost of the distinct colours instead of the
// pixels. False, with the tree untouched, when the image has too many colours.
class ColourCounts {
  public:
    bool build(const GifRGBA* image, uint32_t numPixels, GifKDTree* tree) {
        if (!count(image, numPixels)) return false;
        alpha_ = image[0].a;
        add(tree, 0, numPixels, 0, (uint32_t)colours_.size());
        const uint32_t wanted = max_leaves(tree->pal.bitDepth);
        while ((uint32_t)tree->queue.len < wanted && tree->queue.items[1].cost >= 1) {
            const int node = (int)tree->queue.items[1].nodeIndex;
            GifHeapPop(&tree->queue);
            split(tree, node);
        }
        average(tree);
        return true;
    }

  private:
    static constexpr uint32_t kMaxColours = 4096, kSlots = 8192;
    struct Counted {
        GifRGBA c;
        uint32_t n;
    };

    bool count(const GifRGBA* image, uint32_t numPixels) {
        std::vector<uint32_t> slots(kSlots, 0);  // colour + 1, or 0
        std::vector<uint32_t> at(kSlots);
        for (uint32_t i = 0; i < numPixels; i++) {
            const uint32_t rgb = image[i].col & 0x00FFFFFFu;
            uint32_t h = (rgb * 2654435761u) >> 19;
            while (slots[h] != 0 && slots[h] != rgb + 1) h = (h + 1) & (kSlots - 1);
            if (slots[h] == 0) {
                if (colours_.size() == kMaxColours) return false;
                slots[h] = rgb + 1;
                at[h] = (uint32_t)colours_.size();
                colours_.push_back({image[i], 0});
            }
            colours_[at[h]].n++;
        }
        return true;
    }

    // GifAddNode over pixels [first, last), held by colours [cfirst, clast).
    void add(GifKDTree* tree, uint32_t first, uint32_t last, uint32_t cfirst, uint32_t clast) {
        const int index = tree->numNodes++;
        GifKDNode& node = tree->nodes[index];
        node = {};
        node.isLeaf = 1;
        node.firstPixel = first;
        node.lastPixel = last;
        cfirst_[index] = cfirst;
        clast_[index] = clast;
        node.splitComp = 1;
        if (cfirst < clast) {
            uint8_t lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
            for (uint32_t i = cfirst; i < clast; i++)
                for (int k = 0; k < 3; k++) {
                    lo[k] = GifUI8Min(lo[k], comp(colours_[i].c, k));
                    hi[k] = GifUI8Max(hi[k], comp(colours_[i].c, k));
                }
            const uint32_t bR = hi[2] - lo[2], gR = hi[1] - lo[1], bB = hi[0] - lo[0];
            uint32_t range;
            if (bR > gR && bR > bB) {
                node.splitComp = 2;
                range = bR;
            } else if (gR >= bB) {
                range = gR;
            } else {
                node.splitComp = 0;
                range = bB;
            }
            node.cost = range * (last - first);
        }
        GifHeapPush(&tree->queue, node.cost, (uint32_t)index);
    }

    // GifSplitNode with the split of split_by_counting, counted by colour.
    void split(GifKDTree* tree, int index) {
        GifKDNode& node = tree->nodes[index];
        const int com = node.splitComp;
        const uint32_t first = node.firstPixel, last = node.lastPixel;
        uint32_t count[256] = {};
        for (uint32_t i = cfirst_[index]; i < clast_[index]; i++) count[comp(colours_[i].c, com)] += colours_[i].n;
        const uint32_t rank = (last - first) / 2, target = first + rank;
        uint32_t below = 0;
        int v = 0;
        while (below + count[v] <= rank) below += count[v++];
        const uint32_t cL = first + below, cR = cL + count[v];
        uint32_t at;
        if ((cL != first && target - cL <= cR - target) || cR == last) {
            node.splitVal = (uint8_t)v;
            at = cL;
        } else {
            node.splitVal = (uint8_t)(v + 1);
            at = cR;
        }
        const uint8_t splitVal = node.splitVal;
        Counted* begin = colours_.data() + cfirst_[index];
        Counted* mid = std::partition(begin, colours_.data() + clast_[index],
                                      [&](const Counted& c) { return comp(c.c, com) < splitVal; });
        const uint32_t cmid = (uint32_t)(mid - colours_.data());
        const uint32_t clast = clast_[index];
        add(tree, first, at, cfirst_[index], cmid);
        add(tree, at, last, cmid, clast);
        GifKDNode& again = tree->nodes[index];
        again.left = (uint16_t)(tree->numNodes - 2);
        again.right = (uint16_t)(tree->numNodes - 1);
        again.isLeaf = 0;
    }

    // GifAverageColors, counted by colour.
    void average(GifKDTree* tree) {
        GifPalette& pal = tree->pal;
        memset(pal.colors, 0, sizeof pal.colors);
        for (int i = 1; i <= tree->queue.len; i++) {
            const int index = (int)tree->queue.items[i].nodeIndex;
            GifKDNode& leaf = tree->nodes[index];
            const uint64_t n = leaf.lastPixel - leaf.firstPixel;
            GifRGBA c{};
            if (n > 0) {
                uint64_t r = 0, g = 0, b = 0;
                for (uint32_t k = cfirst_[index]; k < clast_[index]; k++) {
                    r += (uint64_t)colours_[k].c.r * colours_[k].n;
                    g += (uint64_t)colours_[k].c.g * colours_[k].n;
                    b += (uint64_t)colours_[k].c.b * colours_[k].n;
                }
                c.r = (uint8_t)((r + n / 2) / n);
                c.g = (uint8_t)((g + n / 2) / n);
                c.b = (uint8_t)((b + n / 2) / n);
                c.a = alpha_;
            }
            pal.colors[i] = c;
            leaf.palIndex = (uint8_t)i;
        }
    }

    std::vector<Counted> colours_;
    uint32_t cfirst_[512], clast_[512];
    uint8_t alpha_ = 0;
};

// Splits and averages over pixels [0, numPixels) of a working image.
void build_tree(GifRGBA* image, uint32_t numPixels, int bitDepth, GifKDTree* tree) {
    tree->numNodes = 0;
    tree->queue.len = 0;
    tree->pal.bitDepth = bitDepth;
    // Frames usually have one alpha throughout: then counting gives the very
    // same tree as the partitions, several times faster, and fastest of all
    // by colour when there are few colours.
    bool one_alpha = true;
    for (uint32_t i = 1; i < numPixels && one_alpha; i++) one_alpha = image[i].a == image[0].a;
    if (one_alpha && numPixels > 1) {
        if (std::make_unique<ColourCounts>()->build(image, numPixels, tree)) return;
    }
    GifAddNode(tree, image, 0, numPixels);
    std::unique_ptr<GifRGBA[]> scratch(one_alpha && numPixels > 1 ? new GifRGBA[numPixels] : nullptr);
    split_palette(image, tree, scratch.get());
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

namespace {

// The scans over all 256 leaf slots, written so that the compiler runs them
// many leaves at a time, in the widest form the processor has.
__attribute__((target_clones("avx2", "default"))) int16_t leaf_differences(
    const int16_t* r, const int16_t* g, const int16_t* b, int16_t qr, int16_t qg, int16_t qb,
    int16_t* diff) {
    int16_t least = 32767;
    for (int i = 0; i < 256; i++) {
        int16_t dr = (int16_t)(r[i] - qr), dg = (int16_t)(g[i] - qg), db = (int16_t)(b[i] - qb);
        dr = dr < 0 ? (int16_t)-dr : dr;
        dg = dg < 0 ? (int16_t)-dg : dg;
        db = db < 0 ? (int16_t)-db : db;
        const int16_t d = (int16_t)(dr + dg + db);
        diff[i] = d;
        least = d < least ? d : least;
    }
    return least;
}

// The first slot holding least, and how many do.
__attribute__((target_clones("avx2", "default"))) int first_of(const int16_t* diff,
                                                                            int16_t least,
                                                                            int& count) {
    int16_t n = 0, first = 256;
    for (int16_t i = 0; i < 256; i++) {
        const int16_t eq = diff[i] == least;
        n = (int16_t)(n + eq);
        const int16_t at = eq ? i : (int16_t)256;
        first = at < first ? at : first;
    }
    count = n;
    return first;
}

// GifGetClosestPaletteColor from the root with a fresh best difference, for
// many colours, with the same answer, ties included. The walk is the
// recursive one's without recursion, and it leaves out subtrees that cannot
// hold a leaf strictly nearer than the best so far (by the box around their
// leaves' colours), which cannot change the answer. Before walking, a plain
// scan over the leaves finds the smallest difference: when one leaf alone has
// it, that leaf is the answer; otherwise the walk starts with the best
// difference just above it, which prunes nearly everything and still lets the
// first of the equally near leaves in walking order win.
class ClosestSearch {
  public:
    explicit ClosestSearch(const GifKDTree* tree) {
        // Children come after their parents: boxes are filled from the end.
        for (int i = tree->numNodes - 1; i >= 0; i--) {
            const GifKDNode& n = tree->nodes[i];
            Node& c = nodes_[i];
            c.leaf = n.isLeaf;
            c.comp = n.splitComp;
            c.val = n.splitVal;
            c.index = n.palIndex;
            c.left = n.left;
            c.right = n.right;
            if (n.isLeaf) {
                const GifRGBA col = tree->pal.colors[n.palIndex];
                c.lo[0] = c.hi[0] = col.b;
                c.lo[1] = c.hi[1] = col.g;
                c.lo[2] = c.hi[2] = col.r;
                r_[leaves_] = col.r;
                g_[leaves_] = col.g;
                b_[leaves_] = col.b;
                index_[leaves_++] = n.palIndex;
            } else {
                const Node &l = nodes_[n.left], &r = nodes_[n.right];
                for (int k = 0; k < 3; k++) {
                    c.lo[k] = GifUI8Min(l.lo[k], r.lo[k]);
                    c.hi[k] = GifUI8Max(l.hi[k], r.hi[k]);
                }
            }
        }
        // Padding that no colour is near.
        for (int i = leaves_; i < kMaxLeaves; i++) r_[i] = g_[i] = b_[i] = 2000;
    }

    int find(GifRGBA color) const {
        int16_t diff[kMaxLeaves];
        const int16_t least = leaf_differences(r_, g_, b_, color.r, color.g, color.b, diff);
        int count = 0;
        const int first = first_of(diff, least, count);
        if (count == 1) return index_[first];
        return walk(color, least + 1);
    }

  private:
    static constexpr int kMaxLeaves = 256;
    int walk(GifRGBA color, int bestDiff) const {
        const int q[3] = {color.b, color.g, color.r};
        struct Pending {
            uint16_t node;
            int bound;  // what the recursive walk asks the best to exceed
        } stack[512];
        int sp = 0;
        stack[sp++] = {0, -1};
        int bestInd = 0;
        while (sp > 0) {
            const Pending p = stack[--sp];
            if (!(bestDiff > p.bound)) continue;
            const Node& n = nodes_[p.node];
            int box = 0;
            for (int k = 0; k < 3; k++) box += GifIMax(0, GifIMax(n.lo[k] - q[k], q[k] - n.hi[k]));
            if (box >= bestDiff) continue;
            if (n.leaf) {
                // Inside a leaf's box is its colour: box is the difference.
                bestDiff = box;
                bestInd = n.index;
                continue;
            }
            const int c = q[n.comp];
            if (c < n.val) {
                stack[sp++] = {n.right, n.val - c};
                stack[sp++] = {n.left, -1};
            } else {
                stack[sp++] = {n.left, c - n.val + 1};
                stack[sp++] = {n.right, -1};
            }
        }
        return bestInd;
    }

    struct Node {
        uint8_t leaf, comp, val, index;
        uint16_t left, right;
        uint8_t lo[3], hi[3];  // blue, green, red
    };
    Node nodes_[512];
    int leaves_ = 0;
    int16_t r_[kMaxLeaves], g_[kMaxLeaves], b_[kMaxLeaves];
    uint8_t index_[kMaxLeaves];
};

// The answers remembered by colour: frames repeat their colours a lot.
class CachedSearch {
  public:
    explicit CachedSearch(const GifKDTree* tree) : search_(tree) {}
    int find(GifRGBA color) {
        const uint32_t rgb = color.col & 0x00FFFFFFu;
        Slot& slot = slots_[(rgb * 2654435761u) >> 20];
        if (slot.key != rgb + 1) {
            slot.key = rgb + 1;
            slot.index = search_.find(color);
        }
        return slot.index;
    }

  private:
    struct Slot {
        uint32_t key = 0;  // colour + 1; 0 for an empty slot
        int index = 0;
    };
    ClosestSearch search_;
    Slot slots_[4096];
};

}  // namespace

void GifThresholdImage(const GifRGBA* lastFrame, const GifRGBA* nextFrame, GifRGBA* outFrame,
                       uint32_t width, uint32_t height, const GifKDTree* tree) {
    const uint32_t numPixels = width * height;
    auto search = std::make_unique<CachedSearch>(tree);
    for (uint32_t i = 0; i < numPixels; i++) {
        if (lastFrame && GifRGBEqual(lastFrame[i], nextFrame[i])) {
            outFrame[i] = with_index(lastFrame[i], kGifTransIndex);
            continue;
        }
        const int bestInd = search->find(nextFrame[i]);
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
    auto search = std::make_unique<CachedSearch>(tree);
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
        const int bestInd = search->find(rounded);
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
