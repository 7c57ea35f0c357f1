// Graphics data from game files: the ".pal" lumps of 16-colour palettes (both
// layouts) and the "frame" nodes of sprite-set documents, 8- and 32-bit.
// The first byte picks one. A palette read must hold the lump's bytes where
// the layout puts them (zeros past the end); a frame read, written back and
// read again must come out the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "graphics/frame.h"
#include "graphics/palette16.h"
#include "graphics/surface.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

int16_t word_at(const std::string& b, size_t at) {
    const auto byte = [&](size_t i) { return i < b.size() ? static_cast<uint8_t>(b[i]) : 0; };
    return static_cast<int16_t>(byte(at) | (byte(at + 1) << 8));
}

void palettes(const std::string& lump, uint8_t pick) {
    const std::string file = fuzzscratch::write_input("game.pal", reinterpret_cast<const uint8_t*>(lump.data()), lump.size());
    const bool current = word_at(lump, 0) == 4444;
    const int32_t last = word_at(lump, 2);
    for (int32_t num : {0, 1, static_cast<int32_t>(pick), last, last + 1, 32767, -1}) {
        Palette16* p = PALETTE16_LOAD(file, num);
        // The layouts: after the 16-byte header of the current one (palettes 0
        // to its last), or after the 7-byte header of the older one.
        const bool exists = num >= 0 && (!current || num <= last);
        if ((p != nullptr) != exists) __builtin_trap();
        if (p) {
            const size_t at = (current ? 16 : 7) + 16 * static_cast<size_t>(num);
            for (size_t i = 0; i < 16; i++) {
                const uint8_t want = at + i < lump.size() ? static_cast<uint8_t>(lump[at + i]) : 0;
                if (p->col[i] != want) __builtin_trap();
            }
            PALETTE16_UNLOAD(&p);
        }
    }
    PALETTE16_EMPTY_CACHE();
}

// The pixels of a frame as bytes: 8-bit indices, or 32-bit words.
std::string pixels_of(const Frame* fr) {
    std::string out;
    if (fr->surf) {
        for (int y = 0; y < fr->h; y++)
            for (int x = 0; x < fr->w; x++) {
                const uint32_t c = fr->surf->pixel32(x, y).col;
                out.append(reinterpret_cast<const char*>(&c), 4);
            }
    } else if (fr->image) {
        for (int y = 0; y < fr->h; y++) out.append(reinterpret_cast<const char*>(fr->image) + y * fr->pitch, fr->w);
    }
    return out;
}

Frame* new_frame(int w, int h, int bits) {
    // A 32-bit frame of a sprite set starts without pixels; the node gives it a Surface.
    return bits == 8 ? FRAME_NEW(w, h) : FRAME_NEW(w, h, 1, false, false, false, true);
}

void frames(const std::string& bytes, uint8_t shape) {
    const int bits = shape & 1 ? 32 : 8;
    const int w = 1 + (shape >> 1) % 8, h = 1 + (shape >> 4) % 8;
    DOC* doc = CREATEDOCUMENT();
    NODE* set = CREATENODE(doc, "frameset");
    SETROOTNODE(doc, set);
    // A frame node as a damaged file may hold it: the id, the image bytes,
    // and sometimes a wrong kind of value or a stray child.
    NODE* node = APPENDCHILDNODE(set, "frame");
    if (!bytes.empty() && bytes[0] & 1) APPENDCHILDNODE(node, "id", static_cast<int64_t>(word_at(bytes, 1)));
    if (!bytes.empty() && bytes[0] & 2) APPENDCHILDNODE(node, "image", int64_t{5});
    else APPENDCHILDNODE(node, "image", bytes.substr(bytes.empty() ? 0 : 1));
    if (!bytes.empty() && bytes[0] & 4) APPENDCHILDNODE(node, "extra", std::string("x"));

    Frame* first = new_frame(w, h, bits);
    int lastid = -1;
    READ_FRAME_NODE(first, node, bits, lastid);
    const std::string read_once = pixels_of(first);

    NODE* again_set = CREATENODE(doc, "frameset");
    WRITE_FRAME_NODE(first, again_set, bits);
    Frame* second = new_frame(w, h, bits);
    int lastid2 = -1;
    READ_FRAME_NODE(second, FIRSTCHILD(again_set, "frame"), bits, lastid2);
    if (pixels_of(second) != read_once) __builtin_trap();
    FRAME_UNLOAD(&first);
    FRAME_UNLOAD(&second);
    FREENODE(again_set);
    FREEDOCUMENT(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzzscratch::folder();  // the quiet error hook
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (data[0] & 1) frames(rest, data[1]);
    else palettes(rest, data[1]);
    return 0;
}
