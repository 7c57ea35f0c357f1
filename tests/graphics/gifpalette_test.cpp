// The GIF palette builder: leaves and splits, the heap, the tree search
// against a linear one, and dithering (a small case worked out by hand).
#include "graphics/gifpalette.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

GifRGBA px(int r, int g, int b, int a = 255) {
    GifRGBA c;
    c.r = (uint8_t)r;
    c.g = (uint8_t)g;
    c.b = (uint8_t)b;
    c.a = (uint8_t)a;
    return c;
}

std::unique_ptr<GifKDTree> build(const std::vector<GifRGBA>& next, int bitDepth,
                                 const std::vector<GifRGBA>* prev = nullptr) {
    auto tree = std::make_unique<GifKDTree>();
    GifMakePalette(prev ? prev->data() : nullptr, next.data(), (uint32_t)next.size(), 1, bitDepth,
                   false, tree.get());
    return tree;
}

// Palette entries from the last leaf on are all zero.
void expect_zero_after(const GifKDTree& tree, int leaves) {
    for (int i = leaves + 1; i < 256; i++) EXPECT_EQ(0u, tree.pal.colors[i].col) << i;
    EXPECT_EQ(0u, tree.pal.colors[0].col);
}

TEST(GifPalette, FlatAndUnchangedFramesGiveOneLeaf) {
    const std::vector<GifRGBA> flat(500, px(30, 60, 90, 200));
    auto tree = build(flat, 8);
    EXPECT_EQ(1, tree->queue.len);
    EXPECT_EQ(8, tree->pal.bitDepth);
    EXPECT_EQ(px(30, 60, 90, 200).col, tree->pal.colors[1].col);  // alpha of the first pixel
    expect_zero_after(*tree, 1);

    // Against an equal previous frame no pixel takes part: one empty, black leaf.
    std::vector<GifRGBA> changed_alpha = flat;
    for (GifRGBA& c : changed_alpha) c.a = 7;  // alpha is no change
    tree = build(flat, 8, &changed_alpha);
    EXPECT_EQ(1, tree->queue.len);
    EXPECT_EQ(0u, tree->pal.colors[1].col);
    const GifKDNode& root = tree->nodes[0];
    EXPECT_EQ(root.firstPixel, root.lastPixel);
    EXPECT_EQ(0u, root.cost);
}

TEST(GifPalette, ThreeHundredColoursFillEveryLeaf) {
    std::vector<GifRGBA> frame;
    for (int i = 0; i < 300; i++) frame.push_back(px(i % 256, i / 256 * 100, (i * 7) % 256));
    auto tree = build(frame, 8);
    EXPECT_EQ(255, tree->queue.len);
    EXPECT_EQ(509, tree->numNodes);
    // Every leaf is a palette entry of its own.
    std::set<int> indices;
    for (int i = 1; i <= 255; i++) {
        const GifKDNode& leaf = tree->nodes[tree->queue.items[i].nodeIndex];
        EXPECT_TRUE(leaf.isLeaf);
        EXPECT_EQ(i, leaf.palIndex);
        indices.insert(leaf.palIndex);
    }
    EXPECT_EQ(255u, indices.size());
    // At smaller depths: 2^depth - 1 leaves.
    for (int depth = 1; depth <= 7; depth++) {
        tree = build(frame, depth);
        EXPECT_EQ((1 << depth) - 1, tree->queue.len) << depth;
        expect_zero_after(*tree, (1 << depth) - 1);
    }
}

TEST(GifPalette, MedianSplitKeepsBothHalvesNonEmpty) {
    std::vector<GifRGBA> image = {px(0, 10, 0), px(0, 10, 0), px(0, 200, 0)};
    GifKDTree tree{};
    tree.pal.bitDepth = 8;
    GifAddNode(&tree, image.data(), 0, 3);
    EXPECT_EQ(1, tree.nodes[0].splitComp);  // green has the range
    EXPECT_EQ(190u * 3, tree.nodes[0].cost);
    // The median falls inside the run of 10s; its left edge is the node's
    // start, so the split goes to the run's right edge.
    EXPECT_EQ(2u, GifPartitionByMedian(image.data(), &tree.nodes[0]));
    EXPECT_EQ(11, tree.nodes[0].splitVal);
    EXPECT_EQ(10, image[0].g);
    EXPECT_EQ(10, image[1].g);
    EXPECT_EQ(200, image[2].g);

    // Ties between ranges: red only when strictly largest, else green over blue.
    struct Case {
        std::vector<GifRGBA> pixels;
        int comp;
    } const cases[] = {
        {{px(0, 0, 0), px(9, 9, 9)}, 1},
        {{px(0, 0, 0), px(9, 8, 9)}, 0},
        {{px(0, 0, 0), px(9, 8, 8)}, 2},
        {{px(0, 0, 0), px(5, 9, 9)}, 1},
    };
    for (const Case& c : cases) {
        GifKDNode node{};
        node.lastPixel = (uint32_t)c.pixels.size();
        GifEvalNode(c.pixels.data(), &node);
        EXPECT_EQ(c.comp, node.splitComp);
    }
}

TEST(GifPalette, HeapKeepsTheCostliestOnTop) {
    GifHeapQueue q{};
    const uint32_t costs[] = {5, 9, 1, 9, 7, 3};
    for (uint32_t i = 0; i < 6; i++) GifHeapPush(&q, costs[i], i);
    // An item equal to its parent stays below it: the first 9 is on top.
    EXPECT_EQ(1u, q.items[1].nodeIndex);
    std::vector<uint32_t> order;
    while (q.len > 0) {
        order.push_back(q.items[1].cost);
        GifHeapPop(&q);
    }
    EXPECT_EQ((std::vector<uint32_t>{9, 9, 7, 5, 3, 1}), order);
}

TEST(GifPalette, TreeSearchFindsTheNearestLeaf) {
    std::mt19937 rng(99);
    std::vector<GifRGBA> frame;
    for (int i = 0; i < 3000; i++) frame.push_back(px(rng() % 256, rng() % 256, rng() % 128));
    auto tree = build(frame, 8);
    for (int k = 0; k < 3000; k++) {
        const GifRGBA c = px(rng() % 256, rng() % 256, rng() % 256);
        int ind = 1, diff = 1000000;
        GifGetClosestPaletteColor(tree.get(), c, ind, diff);
        int best = 1000000, linear = -1;
        for (int i = 1; i <= tree->queue.len; i++) GifBetterColorMatch(&tree->pal, i, c, linear, best);
        ASSERT_EQ(best, diff) << k;
        const GifRGBA got = tree->pal.colors[ind];
        EXPECT_EQ(diff, std::abs(got.r - c.r) + std::abs(got.g - c.g) + std::abs(got.b - c.b));
    }
}

// GifMakePalette counts instead of partitioning when all alphas agree, and
// the conversions search without recursion: both must give exactly what the
// described steps give.
TEST(GifPalette, FastPathsAgreeWithTheDescribedSteps) {
    std::mt19937 rng(2024);
    std::vector<std::vector<GifRGBA>> frames(3);
    for (int i = 0; i < 20000; i++) {
        frames[0].push_back(px(rng() % 256, rng() % 256, rng() % 256));
        frames[1].push_back(px(rng() % 6 * 40, rng() % 5 * 50, rng() % 3 * 90));  // few colours
        frames[2].push_back(px(i % 256, (i / 7) % 200, 30 + i % 3));             // ramps, ties
    }
    for (size_t f = 0; f < frames.size(); f++) {
        SCOPED_TRACE(f);
        auto fast = build(frames[f], 8);
        std::vector<GifRGBA> work = frames[f];
        auto slow = std::make_unique<GifKDTree>();
        slow->pal.bitDepth = 8;
        GifAddNode(slow.get(), work.data(), 0, (uint32_t)work.size());
        GifSplitPalette(work.data(), slow.get());
        GifAverageColors(work.data(), slow.get());
        ASSERT_EQ(slow->numNodes, fast->numNodes);
        ASSERT_EQ(slow->queue.len, fast->queue.len);
        for (int n = 0; n < slow->numNodes; n++) {
            const GifKDNode &a = slow->nodes[n], &b = fast->nodes[n];
            ASSERT_EQ(a.isLeaf, b.isLeaf) << n;
            ASSERT_EQ(a.splitComp, b.splitComp) << n;
            ASSERT_EQ(a.firstPixel, b.firstPixel) << n;
            ASSERT_EQ(a.lastPixel, b.lastPixel) << n;
            ASSERT_EQ(a.cost, b.cost) << n;
            if (!a.isLeaf) {
                ASSERT_EQ(a.splitVal, b.splitVal) << n;
                ASSERT_EQ(a.left, b.left) << n;
                ASSERT_EQ(a.right, b.right) << n;
            }
        }
        for (int i = 0; i < 256; i++) ASSERT_EQ(slow->pal.colors[i].col, fast->pal.colors[i].col) << i;

        // Every colour, ties included, finds the recursive search's leaf.
        std::vector<GifRGBA> probe;
        for (int i = 0; i < 30000; i++) probe.push_back(px(rng() % 256, rng() % 256, rng() % 256));
        probe.insert(probe.end(), frames[f].begin(), frames[f].end());
        std::vector<GifRGBA> out(probe.size());
        GifThresholdImage(nullptr, probe.data(), out.data(), (uint32_t)probe.size(), 1, fast.get());
        for (size_t i = 0; i < probe.size(); i++) {
            int ind = 1, diff = 1000000;
            GifGetClosestPaletteColor(fast.get(), probe[i], ind, diff);
            ASSERT_EQ(ind, out[i].a) << i;
        }
    }
}

TEST(GifPalette, ThresholdLeavesUnchangedPixelsTransparent) {
    const std::vector<GifRGBA> prev = {px(1, 2, 3), px(50, 50, 50), px(200, 0, 0)};
    const std::vector<GifRGBA> next = {px(1, 2, 3), px(60, 60, 60), px(200, 0, 0)};
    auto tree = build(next, 8, &prev);
    std::vector<GifRGBA> out(3);
    GifThresholdImage(prev.data(), next.data(), out.data(), 3, 1, tree.get());
    EXPECT_EQ(px(1, 2, 3, 0).col, out[0].col);
    EXPECT_EQ(px(60, 60, 60, 1).col, out[1].col);
    EXPECT_EQ(px(200, 0, 0, 0).col, out[2].col);
}

TEST(GifPalette, DitheringSpreadsTheErrorAsSpecified) {
    // Worked out by hand. Leaves black (index 0), white (1), red (2). Pixel 0,
    // grey 128: nearest white (381), error -32512: pixel 1 gets -12192 and
    // pixel 2 (one row down, one left: offset +2) -6096. Pixel 1: 20576 rounds
    // to 80, nearest black (240), error +20576: pixel 2 gets +7716. Pixel 2:
    // 34388 rounds to 134, nearest white (363 against red 389).
    const GifRGBA palette[4] = {px(0, 0, 0), px(255, 255, 255), px(255, 0, 0), px(255, 0, 0)};
    const std::vector<GifRGBA> image(3, px(128, 128, 128));
    uint8_t result[3] = {9, 9, 9};
    dither_image(image.data(), 3, 1, result, palette, 2, 0);
    EXPECT_EQ(1, result[0]);
    EXPECT_EQ(0, result[1]);
    EXPECT_EQ(1, result[2]);
}

TEST(GifPalette, DitherImageNeverGivesIndicesBelowFirstIndex) {
    GifRGBA palette[256];
    std::vector<GifRGBA> image;
    for (int i = 0; i < 256; i++) {
        palette[i] = px(i, 255 - i, (i * 91) % 256);
        image.push_back(palette[i]);
    }
    // Only colours the leaves hold, so that no error spreads: entry 0 is below
    // firstindex and has no leaf.
    image[0] = palette[1];
    std::vector<uint8_t> result(256, 0);
    dither_image(image.data(), 16, 16, result.data(), palette, 8, 1);
    std::set<int> seen(result.begin(), result.end());
    EXPECT_EQ(0u, seen.count(0));
    // Each of the palette's own colours finds itself: every index from 1 to 255.
    EXPECT_EQ(1, result[0]);
    for (int i = 1; i < 256; i++) EXPECT_EQ(i, result[i]) << i;

    // Without a palette the indices are those of the frame's own leaves.
    std::mt19937 rng(5);
    std::vector<GifRGBA> noise;
    for (int i = 0; i < 64 * 32; i++) noise.push_back(px(rng() % 256, rng() % 256, rng() % 256));
    std::vector<uint8_t> own(noise.size(), 0);
    dither_image(noise.data(), 64, 32, own.data(), nullptr, 4, 0);
    for (uint8_t v : own) {
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 15);
    }
}

TEST(GifPalette, PalettesCompareTheirUsedEntriesOnly) {
    GifPalette a{}, b{};
    a.bitDepth = b.bitDepth = 2;
    for (int i = 0; i < 4; i++) a.colors[i] = b.colors[i] = px(i, i, i);
    b.colors[4] = px(9, 9, 9);
    EXPECT_TRUE(GifPalettesEqual(&a, &b));
    b.colors[3].a = 1;
    EXPECT_FALSE(GifPalettesEqual(&a, &b));
    b.colors[3] = a.colors[3];
    b.bitDepth = 3;
    EXPECT_FALSE(GifPalettesEqual(&a, &b));
}

}  // namespace
