// Map data and sprite-set documents come from game files. An even first
// byte draws a tile map built from the input (any size, camera, edge tile,
// animation offsets, overhead mode, strip length, destination); an odd one
// reads the rest as a RELOAD document and every "frameset" in it as a
// Frame array, which is written back and read again.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "graphics/frame.h"
#include "graphics/spriteload.h"
#include "graphics/tilemap.h"
#include "storage/reload.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size, at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int32_t s32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++) v |= (uint32_t)byte() << (8 * i);
        return (int32_t)v;
    }
    int16_t s16() { return (int16_t)(byte() | byte() << 8); }
};

TILEMAP map_from(Reader& in, int32_t w, int32_t h, int32_t layernum) {
    TILEMAP map;
    map.WIDE = w;
    map.HIGH = h;
    map.LAYERNUM = layernum;
    // A record may hold fewer bytes than its size says.
    map.DATA.resize((size_t)std::max(0, w * h - in.byte() % 4));
    for (uint8_t& t : map.DATA) t = in.byte();
    return map;
}

void draw_maps(Reader& in) {
    const int32_t w = in.byte() % 48, h = in.byte() % 48;
    const int32_t layernum = in.byte() % 3;
    const uint8_t border = in.byte();
    SETOUTSIDE(border == 255 ? -1 : border);
    SETANIM(in.s16(), in.s16());
    const int32_t mode = in.byte() % 4;
    const uint8_t flags = in.byte();
    const int32_t tiles = 1 + in.byte() + (in.byte() & 1) * 100;
    const int32_t dw = 1 + in.byte() % 96, dh = 1 + in.byte() % 96;
    const int32_t camx = in.s32(), camy = in.s32();
    const int32_t pw = in.byte() % 48, ph = in.byte() % 48;
    TILEMAP map = map_from(in, w, h, layernum);
    TILEMAP pass = map_from(in, pw, ph, 0);
    Frame* strip = FRAME_NEW(TILE_SIZE, TILE_SIZE * tiles, 1, true, flags & 8);
    Frame* dest = FRAME_NEW(dw, dh, 1, true, false, flags & 16);
    if (strip && dest) {
        DRAWMAP(map, camx, camy, strip, dest, flags & 1, mode, flags & 2 ? &pass : nullptr,
                flags & 4, nullptr);
        Frame* tile = FRAME_NEW(TILE_SIZE, TILE_SIZE, 1, true);
        TILESETDATA ts;
        ts.SPR = strip;
        std::vector<TILEMAP> layers = {map, pass};
        std::vector<TILESETDATA*> tilesets = {&ts, flags & 32 ? nullptr : &ts};
        DRAW_LAYERS_AT_TILE(tile, layers, tilesets, camx % 64, camy % 64,
                            flags & 2 ? &pass : nullptr);
        FRAME_UNLOAD(&tile);
    }
    FRAME_UNLOAD(&dest);
    FRAME_UNLOAD(&strip);
}

// Every "frameset" node, depth first.
void framesets(RELOAD::NODE* n, std::vector<RELOAD::NODE*>& out) {
    if (RELOAD::NODENAME(n) == "frameset") out.push_back(n);
    for (RELOAD::NODE* c = RELOAD::FIRSTCHILD(n); c; c = RELOAD::NEXTSIBLING(c)) framesets(c, out);
}

// The reader allocates what a well-formed header asks for (up to 2048 x 2048
// per frame); a tiny input must not make the fuzzer's memory limit the finding.
bool modest(RELOAD::NODE* fs) {
    const int64_t w = RELOAD::GETCHILDNODEINT(fs, "w"), h = RELOAD::GETCHILDNODEINT(fs, "h");
    const int64_t n = RELOAD::COUNTCHILDREN(fs, "frame");
    return w >= 0 && h >= 0 && w <= 2048 && h <= 2048 && w * h * 4 * n <= (32 << 20);
}

void read_framesets(const uint8_t* data, size_t size) {
    const std::string path = fuzzscratch::write_input("in.rgfx", data, size);
    RELOAD::DOC* doc = RELOAD::LOADDOCUMENT(path, RELOAD::OPTNODELAY);
    if (!doc) return;
    std::vector<RELOAD::NODE*> found;
    if (RELOAD::NODE* root = RELOAD::DOCUMENTROOT(doc)) framesets(root, found);
    RELOAD::DOC* out = RELOAD::CREATEDOCUMENT();
    RELOAD::NODE* outroot = RELOAD::CREATENODE(out, "rgfx");
    RELOAD::SETROOTNODE(out, outroot);
    for (RELOAD::NODE* fs : found) {
        if (!modest(fs)) continue;
        Frame* fr = FRAMESET_FROM_NODE(fs);
        if (!fr) continue;
        Frame* back = FRAMESET_FROM_NODE(FRAMESET_TO_NODE(fr, outroot));
        if (!back || back->arraylen != fr->arraylen) __builtin_trap();
        FRAME_UNLOAD(&back);
        FRAME_UNLOAD(&fr);
    }
    RELOAD::FREEDOCUMENT(out);
    RELOAD::FREEDOCUMENT(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzscratch::folder();  // the quiet error hook
    error_hooks.showerror_internal = [](void*, const std::string&, bool, bool) {};
    if (size < 1) return 0;
    if (data[0] % 2 == 0) {
        Reader in{data + 1, size - 1};
        draw_maps(in);
    } else {
        read_framesets(data + 1, size - 1);
    }
    return 0;
}
