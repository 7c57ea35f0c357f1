// Pictures for tests: PNG files read and written with LodePNG, pixel
// comparison, and ImageMagick's own verdict on two PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

// 8 bits per channel, rows packed, red, green, blue, alpha.
struct RGBAImage {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};

// An image of 8-bit indices through a palette of 0xAARRGGBB words (alpha forced opaque).
RGBAImage image_from_indices(const uint8_t* px, int w, int h, int pitch, const uint32_t* pal);
// An image of 0xAARRGGBB words (alpha forced opaque).
RGBAImage image_from_argb(const uint32_t* px, int w, int h, int pitch);

bool write_png(const std::string& path, const RGBAImage& img);
// A paletted PNG at the given bit depth (1, 2, 4 or 8) from one index a pixel,
// rows packed; palette entries are 0xAARRGGBB.
bool write_paletted_png(const std::string& path, int w, int h, const std::vector<uint8_t>& indices,
                        const std::vector<uint32_t>& palette, unsigned bitdepth);

// False when the file is missing or not a PNG.
bool read_png(const std::string& path, RGBAImage& img);

// Pixels that differ; -1 when the sizes differ.
long count_differing_pixels(const RGBAImage& a, const RGBAImage& b);

// The pixels of any image file as ImageMagick reads them, from the text of
// "convert file -depth 8 txt:-" (alpha 255 where it reports none). False
// when the program fails or prints something else.
bool imagemagick_txt(const std::string& path, RGBAImage& img);

// Runs ImageMagick's "compare -metric AE" on two files: the number of
// differing pixels it reports, or -1 when the program cannot be run.
long imagemagick_ae(const std::string& a, const std::string& b);

}  // namespace qeltest
