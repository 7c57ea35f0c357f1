// The GIF writer: what gifsicle, giflib and ImageMagick read from its files
// (looping, screen size, disposal, delays, pixels of noise frames that fill
// the LZW dictionary), delta coding, palettes, and write failures.
#include "graphics/gif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "support/fixtures.h"
#include "support/images.h"
#include "support/tools.h"

namespace {

using qeltest::TempDir;

GifRGBA px(int r, int g, int b) {
    GifRGBA c;
    c.r = (uint8_t)r;
    c.g = (uint8_t)g;
    c.b = (uint8_t)b;
    c.a = 255;
    return c;
}

std::vector<GifRGBA> noise(int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<GifRGBA> img;
    for (int i = 0; i < w * h; i++) img.push_back(px(rng() % 256, rng() % 256, rng() % 256));
    return img;
}

std::vector<GifRGBA> flat(int w, int h, GifRGBA c) {
    return std::vector<GifRGBA>((size_t)w * h, c);
}

bool contains(const std::vector<uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Offsets of the graphic control extensions (0x21 0xF9 0x04), in file order.
std::vector<size_t> control_blocks(const std::vector<uint8_t>& b) {
    std::vector<size_t> at;
    for (size_t i = 0; i + 2 < b.size(); i++)
        if (b[i] == 0x21 && b[i + 1] == 0xF9 && b[i + 2] == 4) at.push_back(i);
    return at;
}

class Gif : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(qeltest::need_tool("gifsicle", "gifsicle"));
        path = dir.file("out.gif");
    }
    bool begin(uint32_t w, uint32_t h, uint32_t delay, bool transparent = false,
               const GifPalette* pal = nullptr) {
        return GifBegin(&writer, fopen(path.c_str(), "wb"), w, h, delay, transparent, pal);
    }
    std::string info() { return qeltest::run_tool({"gifsicle", "--info", path}).out; }
    std::vector<uint8_t> bytes() { return qeltest::read_file(path); }
    // ImageMagick's composed frames, canvas-sized, one after another.
    std::vector<uint8_t> coalesced() {
        const std::string out =
            qeltest::run_tool({"convert", path, "-coalesce", "-depth", "8", "rgba:-"}).out;
        return std::vector<uint8_t>(out.begin(), out.end());
    }
    TempDir dir;
    std::string path;
    GifWriter writer;
};

TEST_F(Gif, StillImagesDoNotLoopRecordingsDo) {
    const auto frame = flat(4, 3, px(200, 10, 10));
    ASSERT_TRUE(begin(4, 3, 0));
    ASSERT_TRUE(GifWriteFrame(&writer, frame.data(), 4, 3, 0));
    ASSERT_TRUE(GifEnd(&writer));
    EXPECT_EQ(nullptr, writer.f);
    EXPECT_FALSE(contains(bytes(), "NETSCAPE2.0"));
    EXPECT_EQ(std::string::npos, info().find("loop"));

    ASSERT_TRUE(begin(4, 3, 5));
    ASSERT_TRUE(GifWriteFrame(&writer, frame.data(), 4, 3, 5));
    ASSERT_TRUE(GifEnd(&writer));
    EXPECT_TRUE(contains(bytes(), "NETSCAPE2.0"));
    EXPECT_NE(std::string::npos, info().find("loop forever")) << info();
}

TEST_F(Gif, ScreenGrowsAndSmallerFramesClearTheOneBefore) {
    ASSERT_TRUE(begin(100, 50, 3));
    const auto a = flat(100, 50, px(10, 20, 30)), b = flat(60, 80, px(90, 80, 70));
    ASSERT_TRUE(GifWriteFrame(&writer, a.data(), 100, 50, 3));
    ASSERT_TRUE(GifWriteFrame(&writer, b.data(), 60, 80, 3));
    ASSERT_TRUE(GifEnd(&writer));
    const std::string text = info();
    EXPECT_NE(std::string::npos, text.find("logical screen 100x80")) << text;
    // The narrower second frame turns the first one's disposal to "restore to background".
    const std::vector<uint8_t> file = bytes();
    const std::vector<size_t> gce = control_blocks(file);
    ASSERT_EQ(2u, gce.size());
    EXPECT_EQ(9, file[gce[0] + 3]);
    EXPECT_EQ(5, file[gce[1] + 3]);
    EXPECT_NE(std::string::npos, text.find("disposal background")) << text;

    // A larger frame leaves the earlier ones alone.
    ASSERT_TRUE(begin(50, 50, 3));
    const auto c = flat(50, 50, px(1, 2, 3)), d = flat(60, 60, px(4, 5, 6));
    ASSERT_TRUE(GifWriteFrame(&writer, c.data(), 50, 50, 3));
    ASSERT_TRUE(GifWriteFrame(&writer, d.data(), 60, 60, 3));
    ASSERT_TRUE(GifEnd(&writer));
    const std::vector<uint8_t> grown = bytes();
    EXPECT_EQ(5, grown[control_blocks(grown)[0] + 3]);
    EXPECT_NE(std::string::npos, info().find("logical screen 60x60"));
}

TEST_F(Gif, FirstFrameSmallerThanTheStartSizeLeavesTheHeaderAlone) {
    ASSERT_TRUE(begin(100, 100, 0));
    const auto a = flat(50, 50, px(9, 9, 9));
    ASSERT_TRUE(GifWriteFrame(&writer, a.data(), 50, 50, 0));
    ASSERT_TRUE(GifEnd(&writer));
    const std::vector<uint8_t> file = bytes();
    EXPECT_EQ("GIF89a", std::string(file.begin(), file.begin() + 6));
    EXPECT_EQ(0, qeltest::run_tool({"gifsicle", "--info", path}).code);
}

TEST_F(Gif, UnchangedTrueColourFramesAreAllTransparent) {
    ASSERT_TRUE(qeltest::need_tool("gifbuild", "giflib-tools"));
    const auto frame = noise(16, 8, 7);
    ASSERT_TRUE(begin(16, 8, 4));
    ASSERT_TRUE(GifWriteFrame(&writer, frame.data(), 16, 8, 4));
    ASSERT_TRUE(GifWriteFrame(&writer, frame.data(), 16, 8, 4));
    for (const GifRGBA& p : writer.oldImage) EXPECT_EQ(0, p.a);
    ASSERT_TRUE(GifEnd(&writer));
    // giflib's dump of the second image: every pixel index 0.
    const std::string dump = qeltest::run_tool({"gifbuild", "-d", path}).out;
    const size_t second = dump.find("image # 2");
    ASSERT_NE(std::string::npos, second) << dump;
    const size_t bits = dump.find("image bits 16 by 8", second);
    ASSERT_NE(std::string::npos, bits);
    // With 256 entries giflib prints two hex digits a pixel.
    const bool hex = dump.compare(bits, 22, "image bits 16 by 8 hex") == 0;
    size_t at = dump.find('\n', bits) + 1;
    for (int y = 0; y < 8; y++) {
        const size_t end = dump.find('\n', at);
        EXPECT_EQ(std::string(hex ? 32 : 16, '0'), dump.substr(at, end - at)) << y;
        at = end + 1;
    }
    // The composed frames are the same picture.
    const std::vector<uint8_t> frames = coalesced();
    ASSERT_EQ(2u * 16 * 8 * 4, frames.size());
    EXPECT_TRUE(std::equal(frames.begin(), frames.begin() + 512, frames.begin() + 512));
}

TEST_F(Gif, BadDepthsAndMissingPalettesWriteNothing) {
    GifPalette pal{};
    pal.bitDepth = 2;
    EXPECT_FALSE(GifBegin(&writer, nullptr, 4, 4, 0));
    EXPECT_FALSE(GifWriteFrame(&writer, nullptr, 4, 4, 0));  // idle
    EXPECT_FALSE(GifEnd(&writer));
    ASSERT_TRUE(begin(4, 4, 0));
    const long start = ftell(writer.f);
    const auto frame = flat(4, 4, px(1, 1, 1));
    EXPECT_FALSE(GifWriteFrame(&writer, frame.data(), 4, 4, 0, 0));
    EXPECT_FALSE(GifWriteFrame(&writer, frame.data(), 4, 4, 0, 9));
    const uint8_t indices[16] = {};
    EXPECT_FALSE(GifWriteFrame8(&writer, indices, 4, 4, 0, nullptr));  // no global palette
    pal.bitDepth = 9;
    EXPECT_FALSE(GifWriteFrame8(&writer, indices, 4, 4, 0, &pal));
    EXPECT_EQ(start, ftell(writer.f));
    EXPECT_TRUE(GifEnd(&writer));
}

// Random indices over a palette with two blacks: the noise fills the LZW
// dictionary many times over, and index 0 is written as its black twin.
TEST_F(Gif, NoiseFramesDecodeExactly) {
    ASSERT_TRUE(qeltest::need_tool("gif2rgb", "giflib-tools"));
    ASSERT_TRUE(qeltest::need_tool("convert", "imagemagick"));
    const int w = 320, h = 200;
    GifPalette pal{};
    pal.bitDepth = 8;
    std::mt19937 rng(42);
    for (int i = 1; i < 256; i++) pal.colors[i] = px(rng() % 256, rng() % 256, rng() % 256);
    pal.colors[0] = pal.colors[200] = px(0, 0, 0);
    std::vector<uint8_t> a(w * h), b;
    for (uint8_t& v : a) v = (uint8_t)(rng() % 256);
    b = a;
    for (int i = 0; i < w * h; i += 3) b[i] = (uint8_t)(rng() % 256);

    // One true-colour noise frame, read back by giflib.
    const auto tc = noise(w, h, 3);
    ASSERT_TRUE(begin(w, h, 0));
    ASSERT_TRUE(GifWriteFrame(&writer, tc.data(), w, h, 0));
    const std::vector<GifRGBA> shown = writer.oldImage;
    ASSERT_TRUE(GifEnd(&writer));
    const std::string rgb = dir.file("out.rgb");
    ASSERT_EQ(0, qeltest::run_tool({"gif2rgb", "-1", "-o", rgb, path}).code);
    const std::vector<uint8_t> decoded = qeltest::read_file(rgb);
    ASSERT_EQ((size_t)w * h * 3, decoded.size());
    for (int i = 0; i < w * h; i++) {
        ASSERT_EQ(shown[i].r, decoded[i * 3]) << i;
        ASSERT_EQ(shown[i].g, decoded[i * 3 + 1]) << i;
        ASSERT_EQ(shown[i].b, decoded[i * 3 + 2]) << i;
    }

    // Two 8-bit frames, the second delta-coded: composed, each equals its input.
    ASSERT_TRUE(begin(w, h, 2, false, &pal));
    ASSERT_TRUE(GifWriteFrame8(&writer, a.data(), w, h, 2));
    ASSERT_TRUE(GifWriteFrame8(&writer, b.data(), w, h, 2, &pal));
    ASSERT_TRUE(GifEnd(&writer));
    EXPECT_EQ(std::string::npos, info().find("local color table")) << info();
    const std::vector<uint8_t> frames = coalesced();
    ASSERT_EQ(2u * w * h * 4, frames.size());
    for (int f = 0; f < 2; f++) {
        const std::vector<uint8_t>& in = f ? b : a;
        for (int i = 0; i < w * h; i++) {
            const GifRGBA c = pal.colors[in[i]];
            const uint8_t* got = &frames[((size_t)f * w * h + i) * 4];
            ASSERT_TRUE(got[0] == c.r && got[1] == c.g && got[2] == c.b && got[3] == 255)
                << "frame " << f << " pixel " << i;
        }
    }
}

TEST_F(Gif, PalettesTablesAndTheSmallestCodeSize) {
    GifPalette global{};
    global.bitDepth = 2;
    global.colors[0] = px(250, 250, 250);  // written black all the same
    global.colors[1] = px(0, 0, 0);
    global.colors[2] = px(255, 0, 0);
    global.colors[3] = px(0, 0, 255);
    GifPalette same = global;
    same.colors[7] = px(1, 2, 3);  // past the used entries
    GifPalette other = global;
    other.colors[3] = px(0, 255, 0);
    const uint8_t frame[6] = {1, 2, 3, 3, 2, 1};
    ASSERT_TRUE(begin(3, 2, 1, true, &global));
    ASSERT_TRUE(GifWriteFrame8(&writer, frame, 3, 2, 1, &same));
    ASSERT_TRUE(GifWriteFrame8(&writer, frame, 3, 2, 1, &other));
    ASSERT_TRUE(GifEnd(&writer));
    const std::vector<uint8_t> file = bytes();
    EXPECT_EQ(0xF1, file[10]);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255}),
              std::vector<uint8_t>(file.begin() + 13, file.begin() + 25));
    const std::vector<size_t> gce = control_blocks(file);
    ASSERT_EQ(2u, gce.size());
    // Without delta coding: disposal 2 with transparency. Descriptor packed
    // bytes: none, then a local table of 4 entries whose entry 0 is black too.
    EXPECT_EQ(9, file[gce[0] + 3]);
    EXPECT_EQ(0, file[gce[0] + 8 + 9]);
    EXPECT_EQ(0x81, file[gce[1] + 8 + 9]);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0}),
              std::vector<uint8_t>(file.begin() + gce[1] + 18, file.begin() + gce[1] + 21));
    EXPECT_NE(std::string::npos, info().find("local color table [4]"));

    // Two colours: the LZW minimum code size is 2 all the same.
    GifPalette two{};
    two.bitDepth = 1;
    two.colors[1] = px(255, 255, 255);
    const uint8_t bits[8] = {1, 0, 1, 1, 0, 0, 1, 0};
    ASSERT_TRUE(begin(4, 2, 0, false, &two));
    ASSERT_TRUE(GifWriteFrame8(&writer, bits, 4, 2, 0));
    ASSERT_TRUE(GifEnd(&writer));
    const std::vector<uint8_t> small = bytes();
    const size_t image = control_blocks(small)[0] + 8;
    EXPECT_EQ(0x2C, small[image]);
    EXPECT_EQ(2, small[image + 10]);
    ASSERT_TRUE(qeltest::need_tool("convert", "imagemagick"));
    const std::vector<uint8_t> pixels = coalesced();
    ASSERT_EQ(32u, pixels.size());
    // Index 0 pixels are written as the nearest other entry (white, the only one).
    for (int i = 0; i < 8; i++) EXPECT_EQ(255, pixels[i * 4]) << i;
}

// Rows whose LZW data ends exactly on a full sub-block of 255 bytes and a
// whole byte (found by a search once): no empty sub-block may follow, since
// it would end the data before the terminator. Written to memory.
TEST(GifBlocks, DataEndingOnAFullSubBlock) {
    GifPalette pal{};
    pal.bitDepth = 8;
    const struct {
        uint32_t w, seed;
    } cases[] = {{1208, 3}, {1208, 7}, {1210, 35}};
    for (const auto& c : cases) {
        std::vector<uint8_t> row(c.w);
        for (uint32_t i = 0; i < c.w; i++) {
            uint32_t x = (i + 1) * 2654435761u ^ (c.seed + 1) * 2246822519u;
            x ^= x >> 15;
            x *= 2654435761u;
            row[i] = (uint8_t)(1 + (x >> 24) % 255);
        }
        char* buf = nullptr;
        size_t len = 0;
        GifWriter writer;
        ASSERT_TRUE(GifBegin(&writer, open_memstream(&buf, &len), c.w, 1, 0, true, &pal));
        ASSERT_TRUE(GifWriteFrame8(&writer, row.data(), c.w, 1, 0));
        ASSERT_TRUE(GifEnd(&writer));
        const std::vector<uint8_t> b(buf, buf + len);
        free(buf);
        size_t at = control_blocks(b)[0] + 8 + 10 + 1;  // descriptor, min code size
        size_t data = 0;
        int last = 0;
        while (at < b.size() && b[at] != 0) {
            data += b[at];
            last = b[at];
            at += 1 + b[at];
        }
        EXPECT_EQ(0u, data % 255) << c.w;
        EXPECT_EQ(255, last) << c.w;
        ASSERT_LT(at + 1, b.size());
        EXPECT_EQ(0x3B, b[at + 1]) << c.w << " " << c.seed;  // the terminator, then the trailer
    }
}

TEST_F(Gif, IndicesBeyondThePaletteStayDecodable) {
    GifPalette two{};
    two.bitDepth = 1;
    two.colors[1] = px(255, 255, 255);
    // Only the index bits the table has are written: 200 reads as 0, 3 as 1.
    const uint8_t frame[16] = {0, 1, 200, 3, 201, 255, 1, 0, 6, 7, 1, 1, 128, 129, 0, 2};
    ASSERT_TRUE(begin(16, 1, 0, true, &two));
    ASSERT_TRUE(GifWriteFrame8(&writer, frame, 16, 1, 0));
    ASSERT_TRUE(GifEnd(&writer));
    ASSERT_TRUE(qeltest::need_tool("gif2rgb", "giflib-tools"));
    const std::string rgb = dir.file("x.rgb");
    const qeltest::ToolRun run = qeltest::run_tool({"gif2rgb", "-1", "-o", rgb, path});
    EXPECT_EQ(0, run.code) << run.err;
    const std::vector<uint8_t> decoded = qeltest::read_file(rgb);
    ASSERT_EQ(48u, decoded.size());
    for (int i = 0; i < 16; i++) EXPECT_EQ(frame[i] & 1 ? 255 : 0, decoded[i * 3]) << i;
    GifPalette bad = two;
    bad.bitDepth = 9;
    EXPECT_FALSE(begin(4, 2, 0, true, &bad));
}

TEST_F(Gif, LastDelayCanBeRewritten) {
    const auto a = flat(2, 2, px(1, 1, 1)), b = flat(2, 2, px(200, 1, 1));
    ASSERT_TRUE(begin(2, 2, 10));
    ASSERT_TRUE(GifWriteFrame(&writer, a.data(), 2, 2, 10));
    ASSERT_TRUE(GifWriteFrame(&writer, b.data(), 2, 2, 10));
    GifOverwriteLastDelay(&writer, 77);
    ASSERT_TRUE(GifEnd(&writer));
    const std::string text = info();
    EXPECT_NE(std::string::npos, text.find("delay 0.10s")) << text;
    EXPECT_NE(std::string::npos, text.find("delay 0.77s")) << text;
}

TEST_F(Gif, WriteFailuresAnswerNo) {
    // /dev/full takes writes into the buffer and fails them when flushed.
    GifWriter full;
    ASSERT_TRUE(GifBegin(&full, fopen("/dev/full", "wb"), 8, 8, 0));
    const auto frame = noise(8, 8, 1);
    GifWriteFrame(&full, frame.data(), 8, 8, 0);
    EXPECT_FALSE(GifEnd(&full));
    EXPECT_EQ(nullptr, full.f);

    // A stream that cannot be written at all fails at once.
    qeltest::write_file(path, std::string("x"));
    GifWriter readonly;
    ASSERT_TRUE(GifBegin(&readonly, fopen(path.c_str(), "rb"), 8, 8, 0));
    EXPECT_FALSE(GifWriteFrame(&readonly, frame.data(), 8, 8, 0));
    GifPalette pal{};
    pal.bitDepth = 8;
    const std::vector<uint8_t> indices(64, 1);
    EXPECT_FALSE(GifWriteFrame8(&readonly, indices.data(), 8, 8, 0, &pal));
    EXPECT_FALSE(GifEnd(&readonly));
}

}  // namespace
