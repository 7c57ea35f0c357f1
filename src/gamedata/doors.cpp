/*
 * Reads and writes the doors of a map and the links between doors. Both are stored field by field,
 * not entry by entry: the first field of the whole set comes first, then the second, and so on.
 * Doors occupy a fixed-size record per map in one shared lump, found by map number, while links
 * are read and written as a single block behind a short header. The stored form of a door differs
 * from the one in memory, and set_door does that conversion for both door readers.
 */
#include "gamedata/doors.h"

#include <algorithm>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "gamedata/general.h"
#include "gamedata/mapdata_internal.h"
#include "gamedata/opengame.h"
#include "storage/filelayer.h"
#include "storage/records.h"

// Stays set between calls, so a damaged lump with many odd doors shows one error and not one for
// each door.
bool DOOR_UNKNOWN_BITS_REPORTED = false;

namespace {

// Has to hold three arrays of MAX_DOORS words, which is 6 * MAX_DOORS bytes. Changing it moves the
// records of the maps after the first.
constexpr int32_t DOX_RECORD_BYTES = 600;
// One marker byte and three 16-bit words.
constexpr int32_t LINKS_HEADER = 7;
constexpr int32_t LINK_FIELDS = 5;

// The byte offset of a door's word in its map's record: array 0 holds x,
// 1 y + 1, 2 the flags.
size_t door_word(int32_t array, int32_t door) {
    // The flags of door 3 follow two whole arrays, at byte 4 * MAX_DOORS + 6.
    return 2 * (static_cast<size_t>(array) * MAX_DOORS + static_cast<size_t>(door));
}

void set_door(DOOR& d, int32_t x, int32_t y, uint16_t flags) {
    // A stored y of 5 means row 4, and a zeroed record gives y -1. SERDOORS adds the one back.
    d.POS = {x, y - 1};
    d.EXISTS = to_flag(flags & 1);
}

}  // namespace

// ---- Doors ----------------------------------------------------------------------------

void DESERDOORS(const std::string& filename, std::span<DOOR> doors, int32_t record) {
    if (record < 0) {
        showbug("DESERDOORS: bad map " + std::to_string(record));
        return;
    }
    // If the read fails, doors keeps what it held before.
    std::vector<uint8_t> bytes;
    int64_t length = 0;
    if (!read_lump_bytes(filename, int64_t{DOX_RECORD_BYTES} * record, DOX_RECORD_BYTES, bytes,
                         length))
        return;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(doors.size(), MAX_DOORS));
    for (int32_t i = 0; i < n; ++i) {
        // Taken as unsigned, so a word with its top bit set also counts as above 1 in the test
        // below.
        const uint16_t flags = static_cast<uint16_t>(le16_at(bytes, door_word(2, i)));
        set_door(doors[i], le16_at(bytes, door_word(0, i)), le16_at(bytes, door_word(1, i)), flags);
        if (flags > 1 && !DOOR_UNKNOWN_BITS_REPORTED) {
            DOOR_UNKNOWN_BITS_REPORTED = true;
            showerror("A door has unknown bits " + std::to_string(flags) +
                      ". Game data is corrupt or unsupported");
        }
    }
}

void SERDOORS(const std::string& filename, std::span<const DOOR> doors, int32_t record) {
    if (record < 0) {
        showbug("SERDOORS: bad map " + std::to_string(record));
        return;
    }
    // A full record is written even for a shorter span, with zeros for the rest, which read back
    // as doors that do not exist. Doors beyond MAX_DOORS are dropped.
    std::vector<uint8_t> bytes(DOX_RECORD_BYTES, 0);
    const int32_t n = static_cast<int32_t>(std::min<size_t>(doors.size(), MAX_DOORS));
    for (int32_t i = 0; i < n; ++i) {
        put_le16_at(bytes, door_word(0, i), doors[i].POS.X);
        put_le16_at(bytes, door_word(1, i), doors[i].POS.Y + 1);
        put_le16_at(bytes, door_word(2, i), doors[i].EXISTS ? 1 : 0);
    }
    int32_t fh = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_READ_WRITE, fh) != 0) {
        showerror("Couldn't save " + filename);
        return;
    }
    // Positions count from 1, so map 2 starts at byte 1201. The records of other maps are not
    // written to.
    if (!file_put(fh, int64_t{DOX_RECORD_BYTES} * record + 1, bytes.data(), bytes.size()))
        showerror("Couldn't save " + filename);
    file_close(fh);
}

// DESERDOORS leaves the array alone when it fails, so clearing it first keeps the doors of a
// previous map from remaining.
void CLEANDOORS(std::span<DOOR> doors) {
    std::fill(doors.begin(), doors.end(), DOOR{});
}

// Reads three words without loading the map's whole record. On false thisdoor is unchanged. Flag
// bits above the first are ignored here without a report.
bool READ_ONE_DOOR(DOOR& thisdoor, int32_t map_id, int32_t door_id) {
    if (door_id < 0 || door_id >= MAX_DOORS || map_id < 0 || map_id > GEN[genLastMap])
        return false;
    int32_t fh = 0;
    if (OPENFILE(GAME + ".dox", FOR_BINARY | ACCESS_READ, fh) != 0) return false;
    const int64_t at = int64_t{DOX_RECORD_BYTES} * map_id + 1;
    const int32_t x = READSHORT(fh, at + door_word(0, door_id));
    const int32_t y = READSHORT(fh, at + door_word(1, door_id));
    const uint16_t flags = static_cast<uint16_t>(READSHORT(fh, at + door_word(2, door_id)));
    file_close(fh);
    set_door(thisdoor, x, y, flags);
    return true;
}

// ---- Door links -----------------------------------------------------------------------

void DESERDOORLINKS(const std::string& filename, std::span<DOORLINK> links) {
    std::vector<uint8_t> bytes;
    int64_t length = 0;
    if (!read_lump_bytes(filename, LINKS_HEADER, LINK_FIELDS * MAX_DOORLINKS * 2, bytes, length)) {
        DEBUG("couldn't load " + filename);
        return;
    }
    const size_t n = std::min<size_t>(links.size(), MAX_DOORLINKS);
    // Mirrors the layout SERDOORLINKS writes: link i of field 1 lies MAX_DOORLINKS words after
    // link i of field 0.
    const auto word = [&](int32_t field, size_t i) {
        return le16_at(bytes, 2 * (field * MAX_DOORLINKS + i));
    };
    for (size_t i = 0; i < n; ++i)
        links[i] = {word(0, i), word(1, i), word(2, i), word(3, i), word(4, i)};
}

void SERDOORLINKS(const std::string& filename, std::span<const DOORLINK> links, bool withhead) {
    std::vector<uint8_t> bytes(LINKS_HEADER + LINK_FIELDS * MAX_DOORLINKS * 2, 0);
    // Without the header its seven bytes stay zero but still take up their room, so the links
    // begin at the same place either way.
    if (withhead) {
        // A BSAVE header: the marker, segment 0x9999, offset 0 and the data length.
        bytes[0] = 253;
        // 0x9999 is 39321, which as a signed 16-bit word is 39321 - 65536 = -26215.
        put_le16_at(bytes, 1, -26215);
        put_le16_at(bytes, 3, 0);
        put_le16_at(bytes, 5, LINK_FIELDS * MAX_DOORLINKS * 2);
    }
    for (size_t i = 0; i < MAX_DOORLINKS; ++i) {
        // Slots past the end of the span are filled from a default link, so the file has the same
        // length however many links are passed.
        const DOORLINK l = i < links.size() ? links[i] : DOORLINK{};
        const int32_t fields[LINK_FIELDS] = {l.SOURCE, l.DEST, l.DEST_MAP, l.TAG1, l.TAG2};
        for (int32_t f = 0; f < LINK_FIELDS; ++f)
            put_le16_at(bytes, LINKS_HEADER + 2 * (f * MAX_DOORLINKS + i), fields[f]);
    }
    write_lump_bytes(filename, bytes);
}

void CLEANDOORLINKS(std::span<DOORLINK> links) {
    std::fill(links.begin(), links.end(), DOORLINK{-1, 0, 0, 0, 0});
}
