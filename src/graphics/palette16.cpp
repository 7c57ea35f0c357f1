/*
 * Creates, loads, shares and recolours Palette16 objects, whose entries are indices into the
 * master palette. Palettes read from a file live in PALCACHE under file name and number and are
 * shared by reference count; those made by the PALETTE16_NEW functions are uncounted and belong to
 * their caller. PALETTE16_UNLOAD serves both kinds. A cached palette whose count falls to zero
 * stays for reuse until its slot is needed or the cache is emptied. Recolouring works in place, so
 * on a cached palette each holder sees it; work on a PALETTE16_DUPLICATE to avoid that.
 */
#include "graphics/palette16.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "graphics/frame.h"
#include "storage/filelayer.h"

// A slot with an empty key is free. Growing the vector moves the slots, so a slot pointer must not
// be kept across PALETTE16_ADD_CACHE.
std::vector<PALETTE16CACHE> PALCACHE(51);
Palette16Hooks palette16_hooks;

namespace {

// Never null: without a hook or a palette it answers 256 black entries, so callers index it
// unchecked.
const RGBcolor* shown_palette() {
    static const RGBcolor black[256] = {};
    const auto hook = palette16_hooks.intpal ? palette16_hooks.intpal : frame_hooks.intpal;
    const RGBcolor* p = hook ? hook() : nullptr;
    return p ? p : black;
}

// The red-mean weighted colour distance; 0 exactly for equal colours.
int32_t color_distance(int32_t r1, int32_t g1, int32_t b1, int32_t rmean, RGBcolor c) {
    // With rmean 128, a difference of 10 counts 250 in red, 400 in green and 249 in blue.
    int32_t dr = r1 - c.r, dg = g1 - c.g, db = b1 - c.b;
    return (((512 + rmean) * dr * dr) >> 8) + 4 * dg * dg + (((767 - rmean) * db * db) >> 8);
}

// Nearest master-palette entry from index 0, lowest index on ties.
int nearcolor(const RGBcolor* pal, int32_t red, int32_t green, int32_t blue) {
    // A mixed colour can exceed 255. Capping red for the mean alone keeps the weights positive,
    // while the distance still uses the full value.
    const int32_t cappedred = red < 0 ? 0 : (red > 255 ? 255 : red);
    // Two colours within 0..255 are at most about 585000 apart, so for them the first entry always
    // replaces this start value.
    int32_t best = 1000000;
    int result = 0;
    for (int i = 0; i < 256; i++) {
        int32_t rmean = (pal[i].r + cappedred) >> 1;
        int32_t d = color_distance(red, green, blue, rmean, pal[i]);
        if (d == 0) return i;
        if (d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

int32_t round_even(double v) {
    // Halves go to the even neighbour under the default rounding mode: 2.5 gives 2, 3.5 gives 4.
    return (int32_t)std::nearbyint(v);
}

std::string cache_key(const std::string& fil, int32_t num) {
    // Only the name after the last slash of either kind counts: "data/a.pal" with number 3 gives
    // "a.pal#3".
    size_t slash = fil.find_last_of("/\\");
    std::string name = slash == std::string::npos ? fil : fil.substr(slash + 1);
    return name + "#" + std::to_string(num);
}

Palette16* new_palette(int32_t numcolors) {
    Palette16* p = new Palette16{};
    p->numcolors = numcolors < 0 ? 0 : (numcolors > 256 ? 256 : numcolors);
    p->refcount = PAL16_UNCOUNTED;
    return p;
}

// Reads 16 colours of palette num; false when the file or the palette is missing.
bool read_pal_lump(const std::string& fil, int32_t num, uint8_t out[16]) {
    int32_t fnum = 0;
    if (fil.empty() || OPENFILE(fil, FOR_BINARY | ACCESS_READ, fnum) != 0) return false;
    // Positions of the file service count from 1; past the end it reads zeros.
    auto read16 = [fnum](int64_t pos) {
        uint8_t b[2];
        file_get(fnum, pos, b, 2);
        // Little-endian and signed.
        return (int16_t)(b[0] | (b[1] << 8));
    };
    int64_t pos;
    // 4444 marks the layout with a 16-byte header, whose second word is the highest palette
    // number.
    if (read16(1) == 4444) {
        if (read16(3) < num) {
            file_close(fnum);
            return false;
        }
        // Palette 2 gives 48, so its colours are read from position 49, counting from 1.
        pos = 16 + 16LL * num;
    } else {
        // The other layout has a 7-byte header: palette 2 is read from position 40.
        pos = 7 + 16LL * num;
    }
    file_get(fnum, pos + 1, out, 16);
    file_close(fnum);
    return true;
}

}  // namespace

Palette16* PALETTE16_NEW(int32_t numcolors) {
    return new_palette(numcolors);
}

Palette16* PALETTE16_NEW_IDENTITY(int32_t numcolors) {
    Palette16* p = new_palette(numcolors);
    for (int i = 0; i < p->numcolors; i++) p->col[i] = (uint8_t)i;
    return p;
}

Palette16* PALETTE16_NEW_FROM_INDICES(const std::vector<int32_t>& pal) {
    if (pal.size() > 256) {
        _throw_error(errShowBug, nullptr, 0,
                     "PALETTE16_NEW_FROM_INDICES: Palette indices pal() too long!");
        return nullptr;
    }
    Palette16* p = new_palette((int32_t)pal.size());
    // Keeps the low 8 bits of each index.
    for (size_t i = 0; i < pal.size(); i++) p->col[i] = (uint8_t)pal[i];
    return p;
}

// The copy is uncounted and belongs to the caller, even when pal came from the cache.
Palette16* PALETTE16_DUPLICATE(const Palette16* pal) {
    if (!pal) return nullptr;
    Palette16* p = new_palette(pal->numcolors);
    memcpy(p->col, pal->col, sizeof p->col);
    return p;
}

// Frees whatever the reference count says; to give back a loaded palette use PALETTE16_UNLOAD.
void PALETTE16_DELETE(Palette16** f) {
    if (!f || !*f) return;
    (*f)->refcount = PAL16_FREED;
    delete *f;
    *f = nullptr;
}

void PALETTE16_UNLOAD(Palette16** p) {
    if (!p || !*p) return;
    // An uncounted palette is freed at once. A counted one only loses a reference, since the cache
    // still points to it. The caller's pointer becomes null either way.
    if ((*p)->refcount == PAL16_UNCOUNTED)
        PALETTE16_DELETE(p);
    else
        (*p)->refcount--;
    *p = nullptr;
}

PALETTE16CACHE* PALETTE16_FIND_CACHE(const std::string& s) {
    for (PALETTE16CACHE& slot : PALCACHE)
        if (slot.s == s) return &slot;
    return nullptr;
}

// Stores p without raising its count. fr is the first slot to try.
void PALETTE16_ADD_CACHE(const std::string& s, Palette16* p, int fr) {
    if (!p) return;
    if (p->refcount == PAL16_UNCOUNTED) {
        _throw_error(
            errShowBug, nullptr, 0,
            "PALETTE16_ADD_CACHE: Tried to add a non-refcounted Palette16 to the palette cache!");
        return;
    }
    if (fr < 0) fr = 0;
    for (;;) {
        int evictable = -1;
        for (size_t i = fr; i < PALCACHE.size(); i++) {
            // A free slot wins over eviction, so unused palettes stay as long as there is room.
            if (PALCACHE[i].s.empty()) {
                PALCACHE[i].s = s;
                PALCACHE[i].p = p;
                return;
            }
            // A count below 1 means no holder is left; the last such slot found is the one reused.
            if (PALCACHE[i].p && PALCACHE[i].p->refcount < 1) evictable = (int)i;
        }
        if (evictable >= 1) {
            PALETTE16_DELETE(&PALCACHE[evictable].p);
            PALCACHE[evictable].s = s;
            PALCACHE[evictable].p = p;
            return;
        }
        // Grow: last index becomes round(last * 1.3 + 5), so 51 slots become 71.
        const int oldlast = (int)PALCACHE.size() - 1;
        const int newlast = round_even(oldlast * 1.3 + 5);
        // The next pass starts at the first new slot, which is free, so it ends there.
        fr = oldlast + 1;
        PALCACHE.resize(newlast + 1);
    }
}

// Frees palettes still in use as well, so pointers held elsewhere become invalid. The number of
// slots stays as it is.
void PALETTE16_EMPTY_CACHE() {
    for (PALETTE16CACHE& slot : PALCACHE) {
        PALETTE16_DELETE(&slot.p);
        slot.s.clear();
    }
}

Palette16* PALETTE16_LOAD(const std::string& fil, int32_t num, int32_t autotype, int32_t spr) {
    const auto start = std::chrono::steady_clock::now();
    // A negative number asks for the default palette of this sprite type and sprite; null when
    // there is none.
    if (num < 0) {
        if (autotype == SPRTYPEINVALID) return nullptr;
        num = palette16_hooks.getdefaultpal ? palette16_hooks.getdefaultpal(autotype, spr) : -1;
        if (num < 0) return nullptr;
    }
    const std::string key = cache_key(fil, num);
    if (PALETTE16CACHE* hit = PALETTE16_FIND_CACHE(key)) {
        // Each successful load takes one reference, to be given back with one PALETTE16_UNLOAD.
        hit->p->refcount++;
        return hit->p;
    }
    uint8_t colours[16];
    if (!read_pal_lump(fil, num, colours)) return nullptr;
    Palette16* p = new_palette(16);
    memcpy(p->col, colours, 16);
    // Must precede PALETTE16_ADD_CACHE, which rejects uncounted palettes. The 1 stands for the
    // caller; the cache itself holds no reference.
    p->refcount = 1;
    PALETTE16_ADD_CACHE(key, p);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Only reads slower than 0.1 seconds are logged; cache hits have returned earlier.
    if (secs > 0.1)
        DEBUGINFO("PALETTE16_LOAD(" + fil + ") took " + std::to_string((int)(secs * 1000)) + "ms");
    return p;
}

Palette16* PALETTE16_LOAD(int32_t num, int32_t autotype, int32_t spr, bool default_blank) {
    std::string fil = palette16_hooks.graphics_file ? palette16_hooks.graphics_file(".pal") : "";
    Palette16* p = PALETTE16_LOAD(fil, num, autotype, spr);
    if (!p && default_blank) {
        // A missing default palette is not logged here, only one asked for by number.
        if (num >= 0) DEBUG("failed to load palette " + std::to_string(num));
        // The blank palette is uncounted and never cached, so each such call returns its own.
        p = PALETTE16_NEW(16);
    }
    return p;
}

// Reads the palette again into the object already handed out, so its holders see the new colours
// through their old pointers.
void PALETTE16_UPDATE_CACHE(const std::string& fil, int32_t num) {
    PALETTE16CACHE* slot = PALETTE16_FIND_CACHE(cache_key(fil, num));
    if (!slot) return;
    Palette16* kept = slot->p;
    const int32_t refcount = kept->refcount;
    const std::string key = slot->s;
    // The slot has to be emptied first, or the load below would find the old palette in the cache
    // and return it.
    slot->s.clear();
    slot->p = nullptr;
    Palette16* fresh = PALETTE16_LOAD(num, SPRTYPEINVALID, 0, true);
    PALETTE16CACHE* freshslot = PALETTE16_FIND_CACHE(key);
    // True only for a palette really read from the file: the blank substitute is never in the
    // cache.
    if (freshslot && freshslot->p == fresh) {
        *kept = *fresh;
        // The copy above brought along fresh's count of 1; the number of real holders is put back.
        kept->refcount = refcount;
        PALETTE16_DELETE(&fresh);
        // The slot still pointed to the object just deleted.
        freshslot->p = kept;
        return;
    }
    // The palette could not be read again: its holders keep the old colours.
    PALETTE16_UNLOAD(&fresh);
    PALETTE16_ADD_CACHE(key, kept);
}

void PALETTE16_MIX_N_MATCH(Palette16* pal, RGBcolor col, double colfrac, COLORMIXMETHOD method,
                           double scale) {
    if (!pal) return;
    const RGBcolor* master = shown_palette();
    for (int i = 0; i < pal->numcolors; i++) {
        // Entries are indices, so the mixing is done on their shown colours and the nearest master
        // entry stored. Repeated calls add up the matching errors.
        RGBcolor c = master[pal->col[i]];
        auto mix = [&](uint8_t cc, uint8_t m) {
            // With scale 1 and colfrac 0.5, a component of 200 mixed with 128 gives 150 by MIXMULT
            // and 164 by the plain blend.
            if (method == MIXMULT)
                return round_even(cc * scale * (m * colfrac + 255 * (1 - colfrac)) / 255);
            return round_even(cc * scale * (1 - colfrac) + m * colfrac);
        };
        pal->col[i] = (uint8_t)nearcolor(master, mix(c.r, col.r), mix(c.g, col.g), mix(c.b, col.b));
    }
}

void PALETTE16_TRANSFORM_N_MATCH(Palette16* pal, COLOROPERATOR method) {
    if (!pal) return;
    const RGBcolor* master = shown_palette();
    for (int i = 0; i < pal->numcolors; i++) {
        RGBcolor c = master[pal->col[i]];
        int32_t mx = std::max({c.r, c.g, c.b});
        int32_t t;
        // For the colour 200, 100, 60 COPVALUE gives grey 200, COPTINTVALUE 1415 / 8 = 176, and
        // any other method the weighted brightness 126. COPTINTVALUE lifts black to 31 and keeps
        // white at 255.
        if (method == COPVALUE)
            t = mx;
        else if (method == COPTINTVALUE)
            t = (4 * mx + c.r + c.g + c.b + 255) / 8;
        else
            t = round_even(0.3 * c.r + 0.59 * c.g + 0.11 * c.b);
        pal->col[i] = (uint8_t)nearcolor(master, t, t, t);
    }
}

std::string PALETTE16_DESCRIBE(const Palette16* pal) {
    if (!pal) return "'(null)'";
    std::string s = "<Palette16 numcolors=" + std::to_string(pal->numcolors) +
                    " ref=" + std::to_string(pal->refcount) + " ";
    char buf[8];
    for (int i = 0; i < pal->numcolors; i++) {
        // Unpadded hexadecimal: entries 0 and 15 with one reference read "<Palette16 numcolors=2
        // ref=1 0,F>".
        snprintf(buf, sizeof buf, "%X", pal->col[i]);
        if (i) s += ",";
        s += buf;
    }
    return s + ">";
}
