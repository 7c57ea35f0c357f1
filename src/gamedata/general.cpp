/*
 * Keeps the general words and the record-size table in memory and works on the small files beside
 * them. Preference bits are mapped to a word and a bit and touch GEN only, while fix bits go to
 * their file on each call. Record sizes are served from a cache that GETBINSIZE fills on first
 * use, so CLEAR_BINSIZE_CACHE has to run when another game's files take their place, or the old
 * sizes stay in force. The last part checks the game's short name and builds the names of per-map
 * lumps.
 */
#include "gamedata/general.h"

#include <algorithm>
#include <vector>

#include "foundation/array.h"
#include "foundation/common.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "gamedata/opengame.h"
#include "storage/filelayer.h"
#include "storage/records.h"

std::array<int32_t, GEN_WORDS> GEN{};
// The contents count only while BINSIZE_CACHE_LOADED is true; SETBINSIZE may fill a single entry
// before that.
std::array<int32_t, BINSIZE_ENTRIES> BINSIZE_CACHE{};
bool BINSIZE_CACHE_LOADED = false;

namespace {

// ---- Preference bits --------------------------------------------------------

// The word offset a preference bit is counted from and its number from there.
struct PrefBitPlace {
    int32_t wordoffset;
    int32_t bit;
};

// The bit returned may be above 15, and the bit helpers then carry it into the following words.
// Bit 40 gives word 177 and bit 24, which is bit 8 of word 178; bit 50 gives word 222 and bit 2.
PrefBitPlace prefbit_place(int32_t n) {
    if (n < 16) return {101, n};
    if (n < 48) return {177, n - 16};
    return {222, n - 48};
}

// ---- Record sizes -----------------------------------------------------------

struct BinsizeEntry {
    const char* lump;  // for messages only
    // The size assumed when the game's file has no usable entry, against the size this engine
    // writes.
    int32_t defsize;
    int32_t cursize;
};

// The growable record lumps, by entry number.
constexpr BinsizeEntry kBinsizes[BINSIZE_ENTRIES] = {
    {"attack.bin", 0, 602},  {".stf", 64, 84},
    {"songdata.bin", 0, 32}, {"sfxdata.bin", 0, 34},
    {".map", 40, 758},       {"menus.bin", 0, 56},
    {"menuitem.bin", 0, 68}, {"uicolors.bin", 0, 126},
    {".say", 400, 422},      {"map NPC definitions", 30, 38},
    {".dt0", 636, 858},      {".dt1", 320, 744},
    {".itm", 200, 478},
};

bool binsize_id_ok(int32_t id) {
    return id >= 0 && id < BINSIZE_ENTRIES;
}

std::string binsize_file() {
    return workingdir_file("binsize.bin");
}

// ---- Short name -------------------------------------------------------------

// Lump names that both the archive reader and its writer accept, lower case.
bool usable_short_name(const std::string& name) {
    // Capitals fail the test below, so the caller lower-cases the name first.
    if (name.empty() || name.size() > MAX_SHORT_NAME || name[0] == '.') return false;
    for (char c : name) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// The first `count` lines of a text file through the file layer; false when
// it does not open. Missing lines are left out.
bool first_lines(const std::string& path, int count, std::vector<std::string>& lines) {
    lines.clear();
    int32_t fh = 0;
    if (OPENFILE(path, FOR_INPUT, fh) != 0) return false;
    std::string line;
    // The count is tested before the read, so no line beyond the last wanted one is taken from the
    // file.
    while (static_cast<int>(lines.size()) < count && file_line_input(fh, line))
        lines.push_back(line);
    file_close(fh);
    return true;
}

}  // namespace

// ---- Preference bits --------------------------------------------------------

int32_t PREFBIT(int32_t bitnum) {
    if (bitnum < 0) return NO;
    const PrefBitPlace at = prefbit_place(bitnum);
    return XREADBIT(GEN, at.bit, at.wordoffset);
}

void SETPREFBIT(int32_t bitnum, int32_t value) {
    if (bitnum < 0) return;
    const PrefBitPlace at = prefbit_place(bitnum);
    SETBIT(GEN, at.wordoffset, at.bit, value != 0 ? 1 : 0);
}

// ---- Fix bits ---------------------------------------------------------------

int32_t GETFIXBIT(int32_t bitnum) {
    if (bitnum < 0) return NO;
    const std::string path = workingdir_file("fixbits.bin");
    if (!REAL_ISFILE(path)) return NO;
    int32_t fh = 0;
    if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fh) != 0) {
        DEBUG("Could not read " + path);
        return NO;
    }
    // File positions count from 1. Bit 15 is in byte 15 / 8 + 1 = 2, at bit 15 % 8 = 7.
    const uint8_t byte = READBYTE(fh, bitnum / 8 + 1);
    file_close(fh);
    return to_flag((byte >> (bitnum % 8)) & 1);
}

void SETFIXBIT(int32_t bitnum, int32_t value) {
    if (bitnum > MAX_FIXBIT)
        FATALBUG("setfixbit(" + std::to_string(bitnum) + "): sizefixbits wrong!");
    // A negative number is ignored before the file is opened, so it cannot create or change
    // anything.
    if (bitnum < 0) return;
    const std::string path = workingdir_file("fixbits.bin");
    int32_t fh = 0;
    if (OPENFILE(path, FOR_BINARY | ACCESS_READ_WRITE, fh) != 0)
        FATALERROR("Impossible to upgrade game: Could not write " + path);
    const int64_t at = bitnum / 8 + 1;
    // The file must reach this byte before it is read; setting bit 15 in an empty file needs two
    // bytes.
    EXTENDFILE(fh, at);
    uint8_t byte = READBYTE(fh, at);
    const uint8_t mask = static_cast<uint8_t>(1u << (bitnum % 8));
    // Only the masked bit changes; the seven others in the byte are written back as read.
    byte = value != 0 ? (byte | mask) : (byte & ~mask);
    WRITEBYTE(fh, byte, at);
    file_close(fh);
}

// ---- Record sizes -----------------------------------------------------------

int32_t DEFBINSIZE(int32_t id) {
    return binsize_id_ok(id) ? kBinsizes[id].defsize : 0;
}

int32_t CURBINSIZE(int32_t id) {
    return binsize_id_ok(id) ? kBinsizes[id].cursize : 0;
}

void LOAD_BINSIZE_CACHE() {
    // Defaults go in first, so each entry that the file does not reach, or that is refused below,
    // already holds its fallback.
    for (int32_t i = 0; i < BINSIZE_ENTRIES; ++i) BINSIZE_CACHE[i] = DEFBINSIZE(i);
    int32_t fh = 0;
    const std::string path = binsize_file();
    if (REAL_ISFILE(path) && OPENFILE(path, FOR_BINARY | ACCESS_READ, fh) == 0) {
        // A file of 10 bytes gives 5 entries and leaves 5 to 12 at their defaults; a longer file
        // than the table is cut to the table's length.
        const int64_t words = std::min<int64_t>(file_lof(fh) / 2, BINSIZE_ENTRIES);
        for (int32_t i = 0; i < words; ++i) {
            // Position -1 reads on from where the last read ended, so a refused entry must still
            // be read to keep the later ones in step.
            const int32_t size = READSHORT(fh, -1);
            // A negative or odd length would have the record readers read
            // before the record or split a word; the old default is the best guess.
            if (size < 0 || size % 2 != 0) {
                DEBUG("binsize.bin entry " + std::to_string(i) + " (" + kBinsizes[i].lump +
                      ") is " + std::to_string(size) + ", not a record size; using " +
                      std::to_string(DEFBINSIZE(i)));
                continue;
            }
            BINSIZE_CACHE[i] = size;
        }
        file_close(fh);
    }
    // Set even when there was no file to read, so the defaults serve until the cache is cleared.
    BINSIZE_CACHE_LOADED = true;
}

void CLEAR_BINSIZE_CACHE() {
    BINSIZE_CACHE_LOADED = false;
}

int32_t GETBINSIZE(int32_t id) {
    if (!binsize_id_ok(id)) {
        _throw_error(errShowBug, nullptr, 0, "GETBINSIZE: Request for unknown binsize entry %d",
                     id);
        return 0;
    }
    if (!BINSIZE_CACHE_LOADED) LOAD_BINSIZE_CACHE();
    return BINSIZE_CACHE[id];
}

int32_t DIMBINSIZE(int32_t id) {
    // For entry 1 the current size is 84, so with a game size of 64 the last index is 84 / 2 - 1 =
    // 41. A game size of 100 would give 49.
    return std::max(CURBINSIZE(id), GETBINSIZE(id)) / 2 - 1;
}

void SETBINSIZE(int32_t id, int32_t size) {
    if (!binsize_id_ok(id)) {
        _throw_error(errShowBug, nullptr, 0, "SETBINSIZE: Unknown binsize entry %d", id);
        return;
    }
    int32_t fh = 0;
    if (OPENFILE(binsize_file(), FOR_BINARY | ACCESS_READ_WRITE, fh) != 0) {
        showerror("Failed to write binsize.bin(" + std::to_string(id) +
                  "), this will definitely cause data corruption!!");
        return;
    }
    // Entry 3 starts at byte 3 * 2 + 1 = 7, counting from 1.
    WRITESHORT(fh, int64_t{id} * 2 + 1, size);
    file_close(fh);
    // The loaded flag is left alone. If the table was not loaded yet, the next GETBINSIZE reads it
    // whole from the file, this entry included.
    BINSIZE_CACHE[id] = size;
}

// ---- Short name and lump names ----------------------------------------------

std::string READARCHINYM(const std::string& folder, const std::string& gamefile) {
    const std::string path = folder + "/archinym.lmp";
    std::vector<std::string> lines;
    if (REAL_ISFILE(path) && first_lines(path, 1, lines)) {
        // A file that opens but has no line gives an empty name, which is refused like any other
        // unusable one.
        const std::string name = LCASE_ASCII(lines.empty() ? std::string() : lines[0]);
        if (usable_short_name(name)) return name;
        DEBUG(path + " names the game \"" + name +
              "\", which is not a usable lump name (letters, digits, _ - . only, at most " +
              std::to_string(MAX_SHORT_NAME) + ", not starting with .)");
    } else {
        DEBUG(path + " unreadable");
    }
    std::vector<std::string> gens;
    FINDFILES(folder, "*.gen", FIND_FILES, false, gens);
    // With two or more matches there is no telling which one belongs to the game, so only a single
    // match is taken.
    if (gens.size() == 1) {
        DEBUG("But found " + gens[0]);
        return LCASE_ASCII(TRIMEXTENSION(gens[0]));
    }
    FATALERROR(gamefile +
               " doesn't appear to be an QELMARIN game: doesn't contain crucial data files");
}

std::string READ_ARCHINYM_VERSION() {
    std::vector<std::string> lines;
    // A file with one line has no version note and gives the same empty result as a missing file.
    if (!first_lines(workingdir_file("archinym.lmp"), 2, lines) || lines.size() < 2) return "";
    return lines[1];
}

std::string MAPLUMPNAME(int32_t map, const std::string& ext) {
    if (map < 0) _throw_error(errShowBug, nullptr, 0, "maplumpname: Bad map %d", map);
    if (map >= 100) return workingdir_file(std::to_string(map) + "." + ext);
    std::string digits(1, '0');
    // Keeping the last two characters pads the number: map 7 makes "07" and stays so, map 42 makes
    // "042" and becomes "42".
    digits += std::to_string(map);
    return GAME + "." + ext + digits.substr(digits.size() - 2);
}
