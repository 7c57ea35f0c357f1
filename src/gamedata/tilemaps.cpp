/*
 * Reads, writes and merges tilemap lumps, which hold a header with width and height followed by
 * one byte per tile, layer after layer. The loaders compare the stated size with the file's length
 * before any layer is allocated, then bring the size into the allowed range and fill missing bytes
 * with 0. Saving goes through one writer that takes the size from the first layer. The merges load
 * two files and change the caller's map only when all the sizes agree. Layer names come from
 * general map data that the caller holds, while map names and save offsets are read from the
 * game's own lumps.
 */
#include "gamedata/tilemaps.h"

#include <algorithm>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "gamedata/general.h"
#include "gamedata/loading.h"
#include "gamedata/mapdata_internal.h"
#include "gamedata/opengame.h"
#include "storage/filelayer.h"
#include "storage/records.h"

namespace {

// The size words of an open lump, as stored.
struct StoredSize {
    int32_t wide, high;
    int64_t length;  // of the whole file
};

// Positions in the file count from 1, so width at 8 and height at 10 are the bytes that write_lump
// puts at indexes 7 to 10.
StoredSize stored_size(int32_t fh) {
    return {READSHORT(fh, 8), READSHORT(fh, 10), file_lof(fh)};
}

// Also serves as a test: a stored size that differs from its clamped value is out of range.
int32_t clamp_width(int32_t w) {
    return std::clamp(w, MIN_MAP_WIDTH, MAX_MAP_SIZE);
}
int32_t clamp_height(int32_t h) {
    return std::clamp(h, MIN_MAP_HEIGHT, MAX_MAP_SIZE);
}

// A lump too short for one layer of the size it states: loading it at that
// size would allocate far more than the file holds (up to 1 GiB a layer).
bool cannot_hold_a_layer(const StoredSize& s) {
    // Uses the stated size, not the clamped one, and multiplies in 64 bits so that two large
    // values cannot overflow.
    return s.length - TILEMAP_HEADER_BYTES < int64_t{s.wide} * s.high;
}

std::string bad_length_message(const StoredSize& s) {
    return "Bad file length or map size; " + std::to_string(s.wide) + "*" +
           std::to_string(s.high) + ", " + std::to_string(s.length) + " bytes";
}

// A negative size counts as 0; cast directly to size_t it would become a huge number.
size_t layer_bytes(int32_t wide, int32_t high) {
    return static_cast<size_t>(std::max(wide, 0)) * static_cast<size_t>(std::max(high, 0));
}

// Reads `layer` of a lump whose layers are map.WIDE x map.HIGH into map.DATA;
// what the file lacks reads as 0.
void read_layer(int32_t fh, TILEMAP& map, int32_t layer) {
    // The caller must set WIDE and HIGH first, since they decide both the length read and where
    // the layer starts.
    const size_t n = layer_bytes(map.WIDE, map.HIGH);
    // Zeroed before the read, so that bytes past the end of a short file are 0 and not left from
    // an earlier map.
    map.DATA.assign(n, 0);
    // The 1 is there because file positions start at 1. With layers of 1000 bytes, layer 2 starts
    // 2000 bytes after the header.
    file_get(fh, TILEMAP_HEADER_BYTES + 1 + int64_t{layer} * static_cast<int64_t>(n),
             map.DATA.data(), n);
}

// Leaves the caller a blank map of the smallest allowed size after a failed load.
void zeroed_default_layer(TILEMAP& map) {
    CLEANTILEMAP(map, MIN_MAP_WIDTH, MIN_MAP_HEIGHT, 0);
}

// Writes the header, layer 0's size and each layer's bytes (cut or padded to
// that size, so the lump stays well-formed).
void write_lump(std::span<const TILEMAP> layers, const std::string& filename) {
    if (layers.empty()) {
        showbug("SAVETILEMAPS: no layers to save to " + filename);
        return;
    }
    const TILEMAP& first = layers[0];
    // The header holds one size for all layers, so the first layer's size decides how many bytes
    // each one gets.
    const size_t n = layer_bytes(first.WIDE, first.HIGH);
    std::vector<uint8_t> bytes(TILEMAP_HEADER_BYTES + n * layers.size(), 0);
    // Low byte first: a width of 320 is stored as 64 and 1. The header bytes not set here stay 0.
    bytes[7] = static_cast<uint8_t>(first.WIDE & 0xFF);
    bytes[8] = static_cast<uint8_t>((first.WIDE >> 8) & 0xFF);
    bytes[9] = static_cast<uint8_t>(first.HIGH & 0xFF);
    bytes[10] = static_cast<uint8_t>((first.HIGH >> 8) & 0xFF);
    for (size_t i = 0; i < layers.size(); ++i) {
        // Bytes are copied in sequence, not row by row, so a layer of another width would have its
        // rows shifted in the file.
        const std::vector<uint8_t>& data = layers[i].DATA;
        std::copy_n(data.begin(), std::min(n, data.size()),
                    bytes.begin() + TILEMAP_HEADER_BYTES + static_cast<ptrdiff_t>(i * n));
    }
    write_lump_bytes(filename, bytes);
}

// DATA must match the stated size as well, because merge_layer indexes all three buffers by the
// length of mine.
bool same_size(const TILEMAP& a, const TILEMAP& b) {
    return a.WIDE == b.WIDE && a.HIGH == b.HIGH && a.DATA.size() == b.DATA.size() &&
           a.DATA.size() == layer_bytes(a.WIDE, a.HIGH);
}

void merge_layer(TILEMAP& mine, const TILEMAP& theirs, const TILEMAP& base) {
    // Written without a branch so that it vectorises: a live reload merges whole maps.
    uint8_t* m = mine.DATA.data();
    const uint8_t* t = theirs.DATA.data();
    const uint8_t* b = base.DATA.data();
    // Their change wins even over one of mine: with base 5, theirs 7 and mine 9 the tile becomes
    // 7. With theirs still 5 it stays 9.
    for (size_t i = 0, n = mine.DATA.size(); i < n; ++i) m[i] = t[i] != b[i] ? t[i] : m[i];
}

// After a refusal the name reader returns an empty string and the name writer leaves gmap
// untouched.
bool layer_name_ok(int32_t layernum, const char* what) {
    if (layernum >= 0 && layernum < MAX_MAP_LAYERS) return true;
    showbug(std::string(what) + ": layernum too high");
    return false;
}

}  // namespace

// ---- Inspecting ------------------------------------------------------------------

bool GETTILEMAPINFO(const std::string& filename, TILEMAPINFO& info) {
    info.ERR.clear();
    // Records and logs the reason and returns false, so that each check can fail in one statement.
    // If the file does not open, the size and layer count in info keep their earlier values.
    auto fail = [&](const std::string& msg) {
        info.ERR = msg;
        DEBUGINFO(filename + ": " + msg);
        return false;
    };
    int32_t fh = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fh) != 0) return fail("Couldn't open file");
    const StoredSize s = stored_size(fh);
    // Closed before the checks, so none of the failures below has to do it.
    file_close(fh);
    info.WIDE = s.wide;
    info.HIGH = s.high;
    // Has to come before the layer count, which divides by this size.
    if (s.wide != clamp_width(s.wide) || s.high != clamp_height(s.high))
        return fail("Bad map size " + std::to_string(s.wide) + "*" + std::to_string(s.high));
    // Rounds down, so leftover bytes that do not fill a layer are accepted here, though
    // LOADTILEMAPS refuses them when allowfail is set.
    const int64_t layers = (s.length - TILEMAP_HEADER_BYTES) / (int64_t{s.wide} * s.high);
    // Held to 32 bits before the cast; a huge file with tiny layers could exceed that.
    info.LAYERS = static_cast<int32_t>(std::min<int64_t>(layers, INT32_MAX));
    if (layers <= 0) {
        // The quotient can be negative for a file shorter than its header, so the count is set to
        // 0.
        info.LAYERS = 0;
        return fail(bad_length_message(s));
    }
    if (layers > MAX_MAP_LAYERS) return fail("Too many layers: " + std::to_string(info.LAYERS));
    return true;
}

// ---- Loading and saving ----------------------------------------------------------

void LOADTILEMAP(TILEMAP& map, const std::string& filename) {
    int32_t fh = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fh) != 0) {
        showerror("Couldn't open tilemap file " + filename);
        zeroed_default_layer(map);
        return;
    }
    const StoredSize s = stored_size(fh);
    // The header is tested separately because a lump that states a size of 0 would pass the second
    // test at almost any length.
    if (s.length < TILEMAP_HEADER_BYTES || cannot_hold_a_layer(s)) {
        file_close(fh);
        showerror("Couldn't load tilemap file " + filename + ": " +
                  (s.length < TILEMAP_HEADER_BYTES ? "only " + std::to_string(s.length) + " bytes"
                                                   : bad_length_message(s)));
        zeroed_default_layer(map);
        return;
    }
    // Set before read_layer, which depends on them. If clamping changed the size, the bytes are
    // read at the new size, so rows no longer fall where the lump had them.
    map.WIDE = clamp_width(s.wide);
    map.HIGH = clamp_height(s.high);
    map.LAYERNUM = 0;
    read_layer(fh, map, 0);
    file_close(fh);
}

bool LOADTILEMAPS(std::vector<TILEMAP>& layers, const std::string& filename, bool allowfail) {
    // Frees the tile bytes but keeps the elements, so after an early return the vector still has
    // its old number of layers, each with empty DATA.
    UNLOADTILEMAPS(layers);
    int32_t fh = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fh) != 0) {
        if (!allowfail) showerror("Couldn't open tilemaps file " + filename);
        return false;
    }
    const StoredSize s = stored_size(fh);
    const int32_t wide = clamp_width(s.wide), high = clamp_height(s.high);
    // With allowfail the lump must be exactly right and a refusal raises no error; without it the
    // size is clamped and loading goes on.
    if (allowfail && (wide != s.wide || high != s.high)) {
        file_close(fh);
        return false;
    }
    if (cannot_hold_a_layer(s)) {
        file_close(fh);
        if (allowfail) return false;
        showerror("Couldn't load tilemaps file " + filename + ": " + bad_length_message(s));
        // The caller gets one blank layer to work with although the result is false.
        layers.resize(1);
        zeroed_default_layer(layers[0]);
        return false;
    }
    const int64_t perlayer = int64_t{wide} * high;
    int64_t count = (s.length - TILEMAP_HEADER_BYTES) / perlayer;
    // With layers of 1000 bytes and 2500 bytes after the header, count is 2 with 500 left over.
    // That fails with allowfail set; otherwise two layers are loaded and the rest is ignored.
    if (count > MAX_MAP_LAYERS || count < 1 || s.length != TILEMAP_HEADER_BYTES + perlayer * count) {
        if (allowfail) {
            file_close(fh);
            return false;
        }
        // A count of 0 is possible when clamping made the layers larger than stated; one layer is
        // then read and padded with 0.
        count = std::clamp<int64_t>(count, 1, MAX_MAP_LAYERS);
    }
    layers.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        layers[i].WIDE = wide;
        layers[i].HIGH = high;
        layers[i].LAYERNUM = i;
        read_layer(fh, layers[i], i);
    }
    file_close(fh);
    return true;
}

void SAVETILEMAP(const TILEMAP& tmap, const std::string& filename) {
    // Seen as a span of one layer, so that single maps and layered maps share one writer.
    write_lump(std::span<const TILEMAP>(&tmap, 1), filename);
}

void SAVETILEMAPS(std::span<const TILEMAP> tmaps, const std::string& filename) {
    write_lump(tmaps, filename);
}

// ---- In memory ------------------------------------------------------------------------

void UNLOADTILEMAP(TILEMAP& map) {
    // Swapping with an empty vector gives the memory back, which clear() need not do. WIDE and
    // HIGH keep their values.
    std::vector<uint8_t>().swap(map.DATA);
}

void UNLOADTILEMAPS(std::span<TILEMAP> layers) {
    for (TILEMAP& m : layers) UNLOADTILEMAP(m);
}

void CLEANTILEMAP(TILEMAP& map, int32_t wide, int32_t high, int32_t layernum) {
    map.WIDE = std::max(wide, 0);
    map.HIGH = std::max(high, 0);
    map.LAYERNUM = layernum;
    // The old bytes are freed before the new ones are allocated, so both are never held at once.
    UNLOADTILEMAP(map);
    map.DATA.assign(layer_bytes(map.WIDE, map.HIGH), 0);
}

void CLEANTILEMAPS(std::vector<TILEMAP>& layers, int32_t wide, int32_t high, int32_t numlayers) {
    // Layers that survive the resize are emptied here and then set up again like the new ones, so
    // no old tiles remain.
    UNLOADTILEMAPS(layers);
    layers.resize(static_cast<size_t>(std::max(numlayers, 0)));
    for (size_t i = 0; i < layers.size(); ++i)
        CLEANTILEMAP(layers[i], wide, high, static_cast<int32_t>(i));
}

// LAYERNUM is not copied: dest keeps its own place among its layers.
void COPYTILEMAP(TILEMAP& dest, const TILEMAP& src) {
    if (&dest == &src) return;
    dest.WIDE = src.WIDE;
    dest.HIGH = src.HIGH;
    dest.DATA = src.DATA;
}

// ---- Three-way merge ------------------------------------------------------------------

void MERGETILEMAP(TILEMAP& mine, const std::string& theirs_file, const std::string& base_file) {
    TILEMAP theirs, base;
    LOADTILEMAP(base, base_file);
    LOADTILEMAP(theirs, theirs_file);
    // Checked before any tile changes, so mine is either merged completely or left as it was.
    if (!same_size(mine, theirs) || !same_size(mine, base)) {
        DEBUG("MergeTilemap: nonmatching map sizes!");
        return;
    }
    merge_layer(mine, theirs, base);
}

void MERGETILEMAPS(std::vector<TILEMAP>& mine, const std::string& theirs_file,
                   const std::string& base_file) {
    std::vector<TILEMAP> theirs, base;
    LOADTILEMAPS(base, base_file);
    LOADTILEMAPS(theirs, theirs_file);
    // The counts are compared first, since the loop below indexes all three vectors by the length
    // of mine. It stops at the first layer that differs and also wants every layer to be the size
    // of layer 0.
    bool match = !mine.empty() && mine.size() == theirs.size() && mine.size() == base.size();
    for (size_t i = 0; match && i < mine.size(); ++i)
        match = same_size(mine[i], theirs[i]) && same_size(mine[i], base[i]) &&
                same_size(mine[i], mine[0]);
    if (!match) {
        DEBUG("MergeTilemap: nonmatching map sizes/num layers!");
        return;
    }
    for (size_t i = 0; i < mine.size(); ++i) merge_layer(mine[i], theirs[i], base[i]);
}

// ---- Names and offsets ------------------------------------------------------------------

std::string READ_MAP_LAYER_NAME(std::span<const int32_t> gmap, int32_t layernum) {
    if (!layer_name_ok(layernum, "read_map_layer_name")) return "";
    // Names lie one after another in fixed blocks, so the layer number times the words per name
    // gives the start.
    return READBINSTRING(gmap, gmapLayerNames + GMAP_LAYER_NAME_WORDS * layernum,
                         GMAP_LAYER_NAME_CHARS);
}

void WRITE_MAP_LAYER_NAME(std::span<int32_t> gmap, int32_t layernum, const std::string& newname) {
    if (!layer_name_ok(layernum, "write_map_layer_name")) return;
    WRITEBINSTRING(newname, gmap, gmapLayerNames + GMAP_LAYER_NAME_WORDS * layernum,
                   GMAP_LAYER_NAME_CHARS);
}

std::string GETMAPNAME(int32_t mapnum) {
    constexpr int32_t words = 40;
    if (mapnum < 0) return "";
    int32_t fh = 0;
    if (OPENFILE(GAME + ".mn", FOR_BINARY | ACCESS_READ, fh) != 0) return "";
    // A save or a script may name any map: a record past the end of the
    // lump is absent however far past, even beyond what the format can hold.
    std::vector<int32_t> rec(words, 0);
    // Tested in 64 bits because a large map number times 80 bytes would overflow 32. A record that
    // starts at or past the end is never asked for.
    const bool present =
        int64_t{mapnum} * words * 2 < file_lof(fh) && LOADRECORD(rec, fh, words, mapnum, false, true);
    file_close(fh);
    if (!present) return "";
    // Each word holds two bytes, the low one first: k 4 is the low byte of rec[2] and k 5 its high
    // byte.
    const auto byte_at = [&](int32_t k) {
        return static_cast<char>((static_cast<uint32_t>(rec[k / 2]) >> (8 * (k % 2))) & 0xFF);
    };
    // Byte 0 is the length of the name. The mask undoes the sign a char may have, and the cap of
    // 39 keeps a damaged length inside the record.
    const int32_t len = std::min(static_cast<int32_t>(byte_at(0) & 0xFF), 39);
    std::string name;
    for (int32_t k = 1; k <= len; ++k) name += byte_at(k);
    return name;
}

XYPAIR LOAD_MAP_POS_SAVE_OFFSET(int32_t mapnum) {
    if (mapnum < 0) return {};
    const int32_t words = GETBINSIZE(4) / 2;
    // Made long enough to reach gmapSaveOffsetY even if the stored records are shorter; an offset
    // that is not loaded stays 0. With a record size of 0, nothing is read at all.
    std::vector<int32_t> gmap(static_cast<size_t>(std::max(words, gmapSaveOffsetY + 1)), 0);
    if (words > 0) LOADRECORD(gmap, GAME + ".map", words, mapnum, false);
    return {gmap[gmapSaveOffsetX], gmap[gmapSaveOffsetY]};
}
