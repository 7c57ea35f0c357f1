/*
 * Turns palette or 32-bit pixel buffers into packed RGBA images, moves those to and from PNG
 * through LodePNG, and gets a second reading from ImageMagick by running its programs. Both
 * converters write through one helper, so their output is opaque, while the readers keep the alpha
 * they find. File and program failures come back as false or -1, so a caller has to check the
 * result before using an image or a count.
 */
#include "support/images.h"

#include <lodepng.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/tools.h"

namespace qeltest {

namespace {

// Here at is a byte offset, four per pixel. The word 0x00FF8040 is stored as FF 80 40 FF: its own
// top byte is dropped.
void put(RGBAImage& img, size_t at, uint32_t argb) {
    img.rgba[at] = (argb >> 16) & 0xFF;
    img.rgba[at + 1] = (argb >> 8) & 0xFF;
    img.rgba[at + 2] = argb & 0xFF;
    img.rgba[at + 3] = 0xFF;
}

}  // namespace

// The source steps by pitch and the result by w, so row padding is left behind. With w 4 and pitch
// 8, pixel (1, 2) is read from px[17] and written from byte 36.
RGBAImage image_from_indices(const uint8_t* px, int w, int h, int pitch, const uint32_t* pal) {
    RGBAImage img{w, h, std::vector<uint8_t>((size_t)w * h * 4)};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            put(img, ((size_t)y * w + x) * 4, pal[px[(size_t)y * pitch + x]]);
    return img;
}

// The pitch counts 32-bit words, not bytes.
RGBAImage image_from_argb(const uint32_t* px, int w, int h, int pitch) {
    RGBAImage img{w, h, std::vector<uint8_t>((size_t)w * h * 4)};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) put(img, ((size_t)y * w + x) * 4, px[(size_t)y * pitch + x]);
    return img;
}

bool write_png(const std::string& path, const RGBAImage& img) {
    return lodepng_encode32_file(path.c_str(), img.rgba.data(), img.w, img.h) == 0;
}

bool write_paletted_png(const std::string& path, int w, int h, const std::vector<uint8_t>& indices,
                        const std::vector<uint32_t>& palette, unsigned bitdepth) {
    LodePNGState state;
    lodepng_state_init(&state);
    // The raw side describes the input, one index per byte; the PNG side describes the file, where
    // LodePNG packs the indices to bitdepth.
    state.info_raw.colortype = LCT_PALETTE;
    state.info_raw.bitdepth = 8;
    state.info_png.color.colortype = LCT_PALETTE;
    state.info_png.color.bitdepth = bitdepth;
    // With auto_convert on, LodePNG may choose another colour type or depth than the one asked
    // for.
    state.encoder.auto_convert = 0;
    for (uint32_t c : palette) {
        // Both colour modes need the same palette, in the same order, for the indices to keep
        // their meaning.
        lodepng_palette_add(&state.info_raw, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, c >> 24);
        lodepng_palette_add(&state.info_png.color, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF,
                            c >> 24);
    }
    unsigned char* out = nullptr;
    size_t size = 0;
    unsigned err = lodepng_encode(&out, &size, indices.data(), w, h, &state);
    if (!err) err = lodepng_save_file(out, size, path.c_str());
    free(out);
    lodepng_state_cleanup(&state);
    return err == 0;
}

bool read_png(const std::string& path, RGBAImage& img) {
    unsigned char* out = nullptr;
    unsigned w = 0, h = 0;
    if (lodepng_decode32_file(&out, &w, &h, path.c_str()) != 0) {
        free(out);
        return false;
    }
    img.w = (int)w;
    img.h = (int)h;
    // The image is changed only after a successful decode; on failure the caller's img stays as it
    // was.
    img.rgba.assign(out, out + (size_t)w * h * 4);
    free(out);
    return true;
}

// A pixel counts once however many channels differ, and alpha counts too. Both rgba vectors must
// hold w * h * 4 bytes, as the loop goes by the size of a.
long count_differing_pixels(const RGBAImage& a, const RGBAImage& b) {
    if (a.w != b.w || a.h != b.h) return -1;
    long n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 4; c++)
            if (a.rgba[i + c] != b.rgba[i + c]) {
                n++;
                break;
            }
    return n;
}

bool imagemagick_txt(const std::string& path, RGBAImage& img) {
    const ToolRun run = run_tool({"convert", path, "-depth", "8", "txt:-"});
    if (run.code != 0) return false;
    std::istringstream lines(run.out);
    std::string line;
    if (!std::getline(lines, line)) return false;
    int w = 0, h = 0, max = 0;
    if (sscanf(line.c_str(), "# ImageMagick pixel enumeration: %d,%d,%d", &w, &h, &max) != 3 ||
        w < 1 || h < 1 || max != 255)
        return false;
    img = {w, h, std::vector<uint8_t>((size_t)w * h * 4, 0)};
    long seen = 0;
    while (std::getline(lines, line)) {
        int x, y, v[4] = {0, 0, 0, 255};
        // The number of fields read tells the pixel's form: 3 is grey, 4 grey with alpha, 5
        // colour, 6 colour with alpha. With 5, v[3] keeps its preset 255.
        const int n = sscanf(line.c_str(), "%d,%d: (%d,%d,%d,%d", &x, &y, &v[0], &v[1], &v[2], &v[3]);
        if (n < 3 || x < 0 || y < 0 || x >= w || y >= h) return false;
        if (n <= 4) {  // grey, perhaps with alpha
            // Alpha has to be taken from v[1] before grey is spread over it: "(128,64)" becomes
            // 128, 128, 128, 64.
            v[3] = n == 4 ? v[1] : 255;
            v[1] = v[2] = v[0];
        }
        for (int c = 0; c < 4; c++) img.rgba[((size_t)y * w + x) * 4 + c] = (uint8_t)v[c];
        seen++;
    }
    // A listing cut short has fewer lines than pixels and is refused.
    return seen == (long)w * h;
}

long imagemagick_ae(const std::string& a, const std::string& b) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // compare prints the metric on stderr.
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        execlp("compare", "compare", "-metric", "AE", a.c_str(), b.c_str(),
               "null:", (char*)nullptr);
        _exit(127);
    }
    // The parent must close its write end, or read() would never see the end of the data. Reading
    // comes before waitpid() so that the child cannot block on a full pipe.
    close(fds[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // compare exits with 1 when the pictures merely differ, so 0 and 1 both carry a count; 127
    // from a failed execlp is refused here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1 || text.empty()) return -1;
    char* end = nullptr;
    // strtod also takes a count printed with an exponent, such as 1.5e+06.
    double v = strtod(text.c_str(), &end);
    if (end == text.c_str()) return -1;
    return (long)v;
}

}  // namespace qeltest
