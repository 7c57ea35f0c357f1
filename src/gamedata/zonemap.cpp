/*
 * Stores which tiles belong to which zones in a compact form and moves that form to and from a
 * RELOAD document. A tile's vector in BITMAP selects slots of an id list, and tile_list finds that
 * list, shared by the block or private, for queries and changes alike. Setting a tile goes through
 * the checks of SETZONETILE, then the count, then add_tile, which gives a crowded tile its private
 * list; loading uses add_tile directly and counts afterwards. CLEANZONEMAP must size a map before
 * tiles are set. Saving writes run lengths for each zone in a row, and loading replays them.
 */
#include "gamedata/zonemap.h"

#include <algorithm>
#include <memory>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/vector.h"
#include "gamedata/loading.h"
#include "storage/reload.h"
#include "storage/reloadext.h"

using namespace RELOAD;

namespace {

constexpr int32_t BLOCK_WORDS = 16;
constexpr int32_t EXTRAID_BUCKETS = 64;
constexpr uint16_t SLOT_BITS = 0x7FFF;  // bits 0-14

// The table owns its lists; they are made and freed only here.
void delete_segment(void* p) {
    std::unique_ptr<ZONEHASHEDSEGMENT>(static_cast<ZONEHASHEDSEGMENT*>(p));
}

// Unique and within int32_t for tiles inside the map: with sides up to 32678 the largest key is
// 32677 * 65536 + 32677 = 2141552549.
int32_t extra_key(int32_t x, int32_t y) {
    return x * 65536 + y;
}

bool inside(const ZONEMAP& z, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < z.WIDE && y < z.HIGH;
}

size_t tile_index(const ZONEMAP& z, int32_t x, int32_t y) {
    return static_cast<size_t>(y) * static_cast<size_t>(z.WIDE) + static_cast<size_t>(x);
}

// The list a tile's bits refer to (x, y inside the map).
const uint16_t* tile_list(const ZONEMAP& z, int32_t x, int32_t y, uint16_t bits) {
    if (bits & ZONE_CROWDED_BIT) {
        const auto* seg = static_cast<const ZONEHASHEDSEGMENT*>(
            z.EXTRAID_HASH.GET(extra_key(x, y), nullptr, nullptr));
        return seg ? seg->IDMAP : nullptr;
    }
    // Integer division finds the block. In a map 20 tiles wide, 5 blocks across, tile 9,5 lies in
    // block 1 * 5 + 2 = 7, whose list starts at word 112.
    return &z.ZONEIDMAP[(static_cast<size_t>(y / 4) * z.WIDE_SEGMENTS + x / 4) * BLOCK_WORDS];
}

uint16_t* tile_list(ZONEMAP& z, int32_t x, int32_t y, uint16_t bits) {
    return const_cast<uint16_t*>(tile_list(static_cast<const ZONEMAP&>(z), x, y, bits));
}

// The slot of the list holding id, or -1; a 0 slot ends the used ones.
int32_t slot_of(const uint16_t* list, int32_t id) {
    // A freed slot does not end the search: in 5, 65535, 9, 0 the id 9 is found in slot 2, while 7
    // gives -1 at slot 3. A hit says only that the list names the zone, so callers test the tile's
    // own bit too.
    for (int32_t s = 0; s < ZONE_SLOTS; ++s) {
        if (list[s] == id) return s;
        if (list[s] == ZONE_SLOT_UNUSED) return -1;
    }
    return -1;
}

int32_t zone_index(const ZONEMAP& z, int32_t id) {
    for (size_t i = 0; i < z.ZONES.size(); ++i)
        if (z.ZONES[i].ID == id) return static_cast<int32_t>(i);
    return -1;
}

int32_t zone_index_or_add(ZONEMAP& z, int32_t id) {
    const int32_t at = zone_index(z, id);
    if (at >= 0) return at;
    ZONEMAPADDZONEINFO(z).ID = id;
    // The new record went to the end. Adding it may move ZONES, so references taken earlier are
    // dead.
    return z.NUMZONES - 1;
}

// SETZONETILE after its checks: the tile is inside, not yet in the zone and
// has a free bit. The zone's tile count is the caller's.
void add_tile(ZONEMAP& z, int32_t id, int32_t x, int32_t y) {
    uint16_t& bits = z.BITMAP[tile_index(z, x, y)];
    // Runs at most twice: the second pass follows a move to a private list, which has an unused
    // slot because the tile had at most 14 zones.
    for (;;) {
        uint16_t* list = tile_list(z, x, y, bits);
        int32_t freed = -1;
        for (int32_t s = 0; s < ZONE_SLOTS; ++s) {
            if (list[s] == id || list[s] == ZONE_SLOT_UNUSED) {
                list[s] = static_cast<uint16_t>(id);
                bits |= static_cast<uint16_t>(1u << s);
                return;
            }
            // A freed slot is only remembered, since the id may still stand in a later slot;
            // taking it at once could put the zone in the list twice.
            if (list[s] == ZONE_SLOT_FREED) freed = s;
        }
        if (freed >= 0) {
            list[freed] = static_cast<uint16_t>(id);
            bits |= static_cast<uint16_t>(1u << freed);
            return;
        }
        // Every slot of the block is in use by other tiles: the tile takes a
        // list of its own holding just its zones, which has room.
        ZONEHASHEDSEGMENT* seg = ZONEMAPADDEXTRASEGMENT(z, x, y);
        // The tile's ids are packed from slot 0 of the new list. With slots 0 and 3 set for zones
        // 7 and 12, the list becomes 7, 12 and the vector 0x8003. The block's list is left alone,
        // as neighbours may use it.
        uint16_t newbits = ZONE_CROWDED_BIT;
        int32_t k = 0;
        for (int32_t s = 0; s < ZONE_SLOTS; ++s)
            if (bits & (1u << s)) {
                seg->IDMAP[k] = list[s];
                newbits |= static_cast<uint16_t>(1u << k);
                ++k;
            }
        bits = newbits;
    }
}

bool tile_is_full(uint16_t bits) {
    return (bits & SLOT_BITS) == SLOT_BITS;
}

std::string binary16(uint16_t v) {
    std::string s(16, '0');
    for (int b = 0; b < 16; ++b)
        if (v & (1u << b)) s[15 - b] = '1';
    return s;
}

// ---- The span encoding of one zone's tiles in one row --------------------------------

void emit_count(std::string& out, int64_t count) {
    // A run too long for one byte is split by an empty run of the other state: 300 becomes 255, 0,
    // 45, which reads back as 255 + 45 tiles of the same state.
    while (count >= 256) {
        out += static_cast<char>(255);
        out += static_cast<char>(0);
        count -= 255;
    }
    out += static_cast<char>(count);
}

std::string encode_row(const ZONEMAP& z, int32_t id, int32_t y, int32_t firstx, int32_t lastx,
                       int32_t area_left) {
    std::string out;
    // Lengths alternate between outside and inside, starting outside, measured from the area's
    // left edge. The caller has found firstx to be in the zone. With zone tiles 3 and 4 in an area
    // of columns 0 to 6 the bytes are 3, 2, 2.
    int64_t count = int64_t{firstx} - area_left;
    bool state = false;  // outside the zone
    for (int32_t x = firstx; x <= lastx; ++x) {
        // Splitting before the state test keeps count at 255 or less when a state change writes it
        // as one byte.
        while (count >= 256) {
            out += static_cast<char>(255);
            out += static_cast<char>(0);
            count -= 255;
        }
        if (CHECKZONEATTILE(z, id, x, y) == state) {
            ++count;
        } else {
            state = !state;
            out += static_cast<char>(count);
            count = 1;
        }
    }
    if (count != 0) emit_count(out, count);
    return out;
}

}  // namespace

ZONEMAP::~ZONEMAP() {
    DELETEZONEMAP(*this);
}

// ---- Building and freeing --------------------------------------------------------------

void DELETEZONEMAP(ZONEMAP& zmap) {
    std::vector<ZONEINFO>().swap(zmap.ZONES);
    zmap.NUMZONES = 0;
    std::vector<uint16_t>().swap(zmap.BITMAP);
    std::vector<uint16_t>().swap(zmap.ZONEIDMAP);
    zmap.EXTRAID_HASH.DESTRUCT();
    zmap.WIDE = zmap.HIGH = zmap.WIDE_SEGMENTS = zmap.HIGH_SEGMENTS = 0;
}

void CLEANZONEMAP(ZONEMAP& zmap, int32_t wide, int32_t high) {
    DELETEZONEMAP(zmap);
    if (wide < 0 || high < 0 || wide > ZONE_MAX_SIZE || high > ZONE_MAX_SIZE)
        showbug("CleanZoneMap: bad size " + std::to_string(wide) + "*" + std::to_string(high));
    // Reached with a bad size too if showbug returns, so the sides are clamped before they size
    // anything.
    zmap.WIDE = std::clamp(wide, 0, ZONE_MAX_SIZE);
    zmap.HIGH = std::clamp(high, 0, ZONE_MAX_SIZE);
    // Rounds up so that a partial block at the right or bottom edge has a list: 10 tiles need 3
    // blocks.
    zmap.WIDE_SEGMENTS = (zmap.WIDE + 3) / 4;
    zmap.HIGH_SEGMENTS = (zmap.HIGH + 3) / 4;
    zmap.BITMAP.assign(static_cast<size_t>(zmap.WIDE) * static_cast<size_t>(zmap.HIGH), 0);
    zmap.ZONEIDMAP.assign(static_cast<size_t>(zmap.WIDE_SEGMENTS) *
                              static_cast<size_t>(zmap.HIGH_SEGMENTS) * BLOCK_WORDS,
                          0);
    zmap.EXTRAID_HASH.CONSTRUCT(EXTRAID_BUCKETS);
    // The table holds plain pointers; this is how it frees the private lists, so it is set before
    // any is added.
    zmap.EXTRAID_HASH.VALUE_DELETE = delete_segment;
}

// ---- Queries ---------------------------------------------------------------------------

bool CHECKZONEATTILE(const ZONEMAP& zmap, int32_t id, int32_t x, int32_t y) {
    if (!inside(zmap, x, y)) return false;
    const uint16_t bits = zmap.BITMAP[tile_index(zmap, x, y)];
    const uint16_t* list = tile_list(zmap, x, y, bits);
    if (!list) return false;
    const int32_t s = slot_of(list, id);
    return s >= 0 && (bits & (1u << s));
}

void GETZONESATTILE(const ZONEMAP& zmap, std::vector<int32_t>& zones, int32_t x, int32_t y,
                    int32_t maxid) {
    zones.clear();
    if (!inside(zmap, x, y)) return;
    const uint16_t bits = zmap.BITMAP[tile_index(zmap, x, y)];
    if (!(bits & SLOT_BITS)) return;
    const uint16_t* list = tile_list(zmap, x, y, bits);
    if (!list) return;
    for (int32_t s = 0; s < ZONE_SLOTS; ++s)
        if ((bits & (1u << s)) && list[s] <= maxid) zones.push_back(list[s]);
}

int32_t* GETZONESATTILE(const ZONEMAP& zmap, int32_t x, int32_t y, int32_t maxid) {
    std::vector<int32_t> ids;
    GETZONESATTILE(zmap, ids, x, y, maxid);
    std::sort(ids.begin(), ids.end());
    int32_t* vec = nullptr;
    V_NEW(vec, static_cast<int32_t>(ids.size()));
    std::copy(ids.begin(), ids.end(), vec);
    array_temp(vec);
    return vec;
}

ZONEINFO& GETZONEINFO(ZONEMAP& zmap, int32_t id) {
    return zmap.ZONES[zone_index_or_add(zmap, id)];
}

// ---- Changes ---------------------------------------------------------------------------

bool SETZONETILE(ZONEMAP& zmap, int32_t id, int32_t x, int32_t y) {
    if (!inside(zmap, x, y)) return false;
    if (id < MIN_ZONE_ID || id > MAX_ZONE_ID) {
        showbug("SetZoneTile: bad zone id " + std::to_string(id));
        return false;
    }
    // The refusals and this early success come before the bookkeeping, so NUMTILES rises only when
    // a bit is really added.
    if (CHECKZONEATTILE(zmap, id, x, y)) return true;
    if (tile_is_full(zmap.BITMAP[tile_index(zmap, x, y)])) {
        DEBUG("SetZoneTile: tile too full");
        return false;
    }
    ZONEINFOBOOKKEEPING(zmap, id, 1);
    add_tile(zmap, id, x, y);
    return true;
}

void UNSETZONETILE(ZONEMAP& zmap, int32_t id, int32_t x, int32_t y) {
    if (!inside(zmap, x, y)) return;
    uint16_t& bits = zmap.BITMAP[tile_index(zmap, x, y)];
    uint16_t* list = tile_list(zmap, x, y, bits);
    if (!list) return;
    const int32_t s = slot_of(list, id);
    if (s < 0 || !(bits & (1u << s))) return;
    ZONEINFOBOOKKEEPING(zmap, id, -1);
    // A private list serves this tile alone. For a block list the loop counts the tiles with bit s
    // set, this one included, and stops at the map's edge where the block is cut short.
    int32_t users = 1;
    if (!(bits & ZONE_CROWDED_BIT)) {
        users = 0;
        const int32_t x0 = x / 4 * 4, y0 = y / 4 * 4;
        for (int32_t ty = y0; ty < std::min(y0 + 4, zmap.HIGH); ++ty)
            for (int32_t tx = x0; tx < std::min(x0 + 4, zmap.WIDE); ++tx)
                users += (zmap.BITMAP[tile_index(zmap, tx, ty)] >> s) & 1;
    }
    // The slot becomes 65535 and not 0, because a 0 would end slot_of's search and hide the zones
    // in later slots. The tile's bit is cleared after the count, which is why 1 means no other
    // user.
    if (users == 1) list[s] = ZONE_SLOT_FREED;
    bits &= static_cast<uint16_t>(~(1u << s));
}

bool WRITEZONETILE(ZONEMAP& zmap, int32_t id, int32_t x, int32_t y, int32_t value) {
    if (value == 0) {
        UNSETZONETILE(zmap, id, x, y);
        return true;
    }
    return SETZONETILE(zmap, id, x, y);
}

void ZONETOTILEMAP(const ZONEMAP& zmap, TILEMAP& tmap, int32_t id, int32_t bitnum) {
    if (bitnum < 0 || bitnum > 7) {
        showbug("ZoneToTilemap: bad bit " + std::to_string(bitnum));
        return;
    }
    if (tmap.DATA.empty()) {
        tmap.WIDE = zmap.WIDE;
        tmap.HIGH = zmap.HIGH;
        tmap.DATA.assign(static_cast<size_t>(zmap.WIDE) * static_cast<size_t>(zmap.HIGH), 0);
    }
    const uint8_t mask = static_cast<uint8_t>(1u << bitnum);
    // Runs over tmap's own size. Tiles of it beyond the zone map get the bit cleared, since
    // CHECKZONEATTILE is false there, and the other seven bits keep their values.
    for (int32_t y = 0; y < tmap.HIGH; ++y)
        for (int32_t x = 0; x < tmap.WIDE; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(tmap.WIDE) + x;
            if (at >= tmap.DATA.size()) return;
            if (CHECKZONEATTILE(zmap, id, x, y))
                tmap.DATA[at] |= mask;
            else
                tmap.DATA[at] &= static_cast<uint8_t>(~mask);
        }
}

void DEBUGZONEMAP(const ZONEMAP& zmap, int32_t x, int32_t y) {
    const int64_t crowded = zmap.EXTRAID_HASH.NUMITEMS;
    // Counts 2 bytes a tile, 32 a block (16 words), 30 a private list (15 words) and 4 a bucket,
    // but not the zone records. A 100*100 map has 20000 bytes of vectors and 625 blocks of 32,
    // another 20000.
    const int64_t memory = 2 * int64_t{zmap.WIDE} * zmap.HIGH +
                           32 * int64_t{zmap.WIDE_SEGMENTS} * zmap.HIGH_SEGMENTS + 30 * crowded +
                           4 * int64_t{zmap.EXTRAID_HASH.TABLESIZE};
    DEBUG("ZoneMap dump: " + std::to_string(zmap.WIDE) + "*" + std::to_string(zmap.HIGH) + ", " +
          std::to_string(zmap.NUMZONES) + " zones, " + std::to_string(crowded) +
          " crowded tiles, " + std::to_string(memory) + "B memory used");
    if (x == -1 || y == -1) return;
    if (!inside(zmap, x, y)) {
        showbug("DebugZoneMap: tile " + std::to_string(x) + "," + std::to_string(y) +
                " is outside the map");
        return;
    }
    const uint16_t bits = zmap.BITMAP[tile_index(zmap, x, y)];
    DEBUG(" tile " + std::to_string(x) + "," + std::to_string(y) + ": " + binary16(bits));
    if (bits & ZONE_CROWDED_BIT) DEBUG(" (crowded tile)");
    const uint16_t* list = tile_list(zmap, x, y, bits);
    std::string slots;
    for (int32_t s = 0; s < ZONE_SLOTS; ++s) {
        slots += ' ';
        slots += std::to_string(s);
        slots += ':';
        slots += std::to_string(list ? list[s] : 0);
    }
    DEBUG(slots);
}

// ---- The steps -------------------------------------------------------------------------

ZONEINFO& ZONEMAPADDZONEINFO(ZONEMAP& zmap) {
    zmap.ZONES.emplace_back();
    // NUMZONES mirrors ZONES.size(), and zone_index_or_add relies on it to find the new record,
    // whose ID is 0 until the caller sets it.
    zmap.NUMZONES = static_cast<int32_t>(zmap.ZONES.size());
    return zmap.ZONES.back();
}

void ZONEINFOBOOKKEEPING(ZONEMAP& zmap, int32_t id, int32_t delta) {
    // The first tile of a new zone registers the zone here. The record stays when the count falls
    // back to 0.
    GETZONEINFO(zmap, id).NUMTILES += delta;
}

ZONEHASHEDSEGMENT* ZONEMAPADDEXTRASEGMENT(ZONEMAP& zmap, int32_t x, int32_t y) {
    // Ownership passes from the unique_ptr to the table. The list starts with its slots unused and
    // takes effect once the caller sets bit 15 of the tile's vector.
    ZONEHASHEDSEGMENT* seg = std::make_unique<ZONEHASHEDSEGMENT>().release();
    zmap.EXTRAID_HASH.ADD(extra_key(x, y), seg, nullptr);
    return seg;
}

uint16_t ZONEBITMASKFROMIDMAP(const uint16_t* idmap, int32_t id) {
    const int32_t s = slot_of(idmap, id);
    return s < 0 ? 0 : static_cast<uint16_t>(1u << s);
}

// ---- The lump --------------------------------------------------------------------------

void SERIALIZEZONETILES(const ZONEMAP& zmap, NODE* parent, const RECTTYPE& area) {
    NODE* rows = APPENDCHILDNODE(parent, "rows");
    // The area is clipped to the map, with 64-bit sums so that a large X + WIDE cannot overflow.
    // An area wholly outside yields no rows, or rows without zones.
    const int32_t left = std::max(0, area.X);
    const int32_t right = static_cast<int32_t>(
        std::min<int64_t>(zmap.WIDE - 1, int64_t{area.X} + area.WIDE - 1));
    const int32_t top = std::max(0, area.Y);
    const int32_t bottom = static_cast<int32_t>(
        std::min<int64_t>(zmap.HIGH - 1, int64_t{area.Y} + area.HIGH - 1));
    std::vector<int32_t> seen, here;
    // firstx[i] is the column where zone seen[i] was first met in the row; the two grow together.
    std::vector<int32_t> firstx;
    for (int32_t y = top; y <= bottom; ++y) {
        // Row numbers and run lengths are relative to the area, so a saved part loads as a map
        // starting at 0,0.
        NODE* row = APPENDCHILDNODE(rows, "y", int64_t{y} - area.Y);
        seen.clear();
        firstx.clear();
        for (int32_t x = left; x <= right; ++x) {
            GETZONESATTILE(zmap, here, x, y, MAX_ZONE_ID);
            for (int32_t id : here)
                if (std::find(seen.begin(), seen.end(), id) == seen.end()) {
                    seen.push_back(id);
                    firstx.push_back(x);
                }
        }
        for (size_t i = 0; i < seen.size(); ++i) {
            NODE* zone = APPENDCHILDNODE(row, "zone", seen[i]);
            SETCHILDNODE(zone, "spans", encode_row(zmap, seen[i], y, firstx[i], right, area.X));
        }
    }
}

void DESERIALIZEZONETILES(ZONEMAP& zmap, NODE* parent) {
    NODE* rows = GETCHILDBYNAME(parent, "rows");
    if (!rows) {
        DEBUG("DeserializeZoneTiles: No 'rows' node!");
        return;
    }
    for (NODE* row = FIRSTCHILD(rows, "y"); row; row = NEXTSIBLING(row, "y")) {
        const int64_t y = GETINTEGER(row);
        for (NODE* zone = FIRSTCHILD(row, "zone"); zone; zone = NEXTSIBLING(zone, "zone")) {
            const int64_t id = GETINTEGER(zone);
            if (id < MIN_ZONE_ID || id > MAX_ZONE_ID) {
                DEBUG("DeserializeZoneTiles: bad zone id " + std::to_string(id));
                continue;
            }
            // Tiles outside the map cannot be in it: a damaged row is skipped
            // quietly rather than logged tile by tile.
            if (y < 0 || y >= zmap.HIGH) continue;
            NODE* spans = GETCHILDBYNAME(zone, "spans");
            const std::string bytes = spans ? GETSTRING(spans) : std::string();
            int32_t added = 0;
            int64_t x = 0;
            // Bytes come in pairs, a gap and a run inside the zone. From 3, 2, 2 tiles 3 and 4 are
            // set and the odd last byte, a trailing gap, is ignored.
            for (size_t i = 0; i + 1 < bytes.size() && x < zmap.WIDE; i += 2) {
                x += static_cast<uint8_t>(bytes[i]);
                const int64_t end = std::min<int64_t>(x + static_cast<uint8_t>(bytes[i + 1]),
                                                      zmap.WIDE);
                for (; x < end; ++x) {
                    const int32_t tx = static_cast<int32_t>(x), ty = static_cast<int32_t>(y);
                    if (CHECKZONEATTILE(zmap, static_cast<int32_t>(id), tx, ty)) continue;
                    if (tile_is_full(zmap.BITMAP[tile_index(zmap, tx, ty)])) {
                        DEBUG("DeserializeZoneTiles: Too much overlapping at " +
                              std::to_string(tx) + " " + std::to_string(ty));
                        continue;
                    }
                    add_tile(zmap, static_cast<int32_t>(id), tx, ty);
                    ++added;
                }
            }
            // Counted once per node: a lookup per tile would make loading
            // quadratic in the number of zones.
            if (added > 0) zmap.ZONES[zone_index_or_add(zmap, static_cast<int32_t>(id))].NUMTILES += added;
        }
    }
}

void LOADZONEMAP(ZONEMAP& zmap, const std::string& filename) {
    DocPtr doc(LOADDOCUMENT(filename, OPTNODELAY));
    if (!doc) return;
    NODE* root = DOCUMENTROOT(doc.get());
    if (!root) return;
    if (NODENAME(root) != "zonemap") {
        DEBUG(filename + " does not appear to be a zonemap: root is named " + NODENAME(root));
        return;
    }
    const int64_t wide = GETCHILDNODEINT(root, "w"), high = GETCHILDNODEINT(root, "h");
    if (wide < 1 || high < 1 || wide > ZONE_MAX_SIZE || high > ZONE_MAX_SIZE) {
        DEBUG("LoadZoneMap: " + filename + " - bad size " + std::to_string(wide) + "*" +
              std::to_string(high));
        return;
    }
    NODE* zones = GETCHILDBYNAME(root, "zones");
    if (!zones) {
        DEBUG("LoadZoneMap: 'zones' missing");
        return;
    }
    // Must stay below the checks above, since it wipes the old map.
    CLEANZONEMAP(zmap, static_cast<int32_t>(wide), static_cast<int32_t>(high));
    for (NODE* zn = FIRSTCHILD(zones, "zone"); zn; zn = NEXTSIBLING(zn, "zone")) {
        const int64_t id = GETINTEGER(zn);
        if (id < MIN_ZONE_ID || id > MAX_ZONE_ID) {
            DEBUG("LoadZoneMap: " + filename + " - bad zone id");
            return;
        }
        // Records come before the tiles, which fixes the order of ZONES; NUMTILES stays 0 until
        // DESERIALIZEZONETILES counts. No other zone is added while info is in use, so the
        // reference holds.
        ZONEINFO& info = ZONEMAPADDZONEINFO(zmap);
        info.ID = static_cast<int32_t>(id);
        info.NAME = GETCHILDNODESTR(zn, "name", "");
        for (NODE* ex = FIRSTCHILD(zn, "extra"); ex; ex = NEXTSIBLING(ex, "extra")) {
            const int64_t idx = GETINTEGER(ex);
            if (idx < 0 || idx > 2) {
                DEBUG("LoadZoneMap: " + filename + " - unprocessed extra num " +
                      std::to_string(idx));
                continue;
            }
            info.EXTRA[idx] = static_cast<int32_t>(GETCHILDNODEINT(ex, "int"));
        }
    }
    DESERIALIZEZONETILES(zmap, root);
}

void SAVEZONEMAP(const ZONEMAP& zmap, const std::string& filename, const RECTTYPE* rect) {
    RECTTYPE area;
    area.WIDE = zmap.WIDE;
    area.HIGH = zmap.HIGH;
    if (rect) area = *rect;
    DocPtr doc(CREATEDOCUMENT());
    if (!doc) return;
    NODE* root = CREATENODE(doc.get(), "zonemap");
    SETROOTNODE(doc.get(), root);
    SETCHILDNODE(root, "w", area.WIDE);
    SETCHILDNODE(root, "h", area.HIGH);
    NODE* zones = APPENDCHILDNODE(root, "zones");
    // The whole zone list is saved even when rect limits the tiles. An empty name and zero extras
    // are left out, as the loader starts from those values.
    for (const ZONEINFO& info : zmap.ZONES) {
        NODE* zn = APPENDCHILDNODE(zones, "zone", info.ID);
        if (info.NUMTILES == 0) MARKPROVISIONAL(zn);
        if (!info.NAME.empty()) SETCHILDNODE(zn, "name", info.NAME);
        for (int32_t i = 0; i < 3; ++i)
            if (info.EXTRA[i] != 0) EXT::SETKEYVALUENODE(zn, "extra", i, info.EXTRA[i], "int");
    }
    SERIALIZEZONETILES(zmap, root, area);
    SERIALIZEBIN(filename, doc.get());
}
