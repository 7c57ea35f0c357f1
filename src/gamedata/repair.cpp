/*
 * Brings the record counts in the general data into line with the lumps on disk, and looks for
 * signs that a game was made for a newer engine. Lump and sprite counts all end in
 * ADJUST_RECORD_COUNT, which knows how a count is stored and reports a change; the number comes
 * from a file's length or from a sprite document. Maps are counted by probing for their files. The
 * sanity checks warn about unsupported data and carry on, with FUTURE_RPG_WARNING shared between
 * them so that several signs in one game bring up one screen.
 */
#include "gamedata/repair.h"

#include <algorithm>

#include <optional>
#include <vector>

#include "backends/input.h"
#include "foundation/config.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "gamedata/fades.h"
#include "gamedata/general.h"
#include "gamedata/opengame.h"
#include "gamedata/rgfx.h"
#include "gamedata/scriptnames.h"
#include "gamedata/textformat.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "gamedata/upgrade.h"
#include "graphics/allmodex.h"
#include "graphics/spritetype.h"
#include "storage/filelayer.h"
#include "storage/lumpfile.h"

namespace {

// What this engine's scripts may use.
constexpr int32_t kSupportedZvpFormat = 1;
constexpr int32_t kSupportedScriptFormat = 3;
constexpr int32_t kMaxFunctionId = 682;
// The same limit as in elements_in_use (records_internal.h), where it protects the 64-element
// arrays.
constexpr int32_t kMaxElements = 64;

// The game path the future-data warning was last shown for.
std::optional<std::string> warned_for;

// The file's length in bytes, or -1 when it does not open.
int64_t file_length(const std::string& file) {
    int32_t fh = 0;
    // -1 keeps a missing file apart from an empty one, whose length is 0; FIX_RECORD_COUNT treats
    // the two differently.
    if (!REAL_ISFILE(file) || OPENFILE(file, FOR_BINARY | ACCESS_READ, fh) != 0) return -1;
    const int64_t len = file_lof(fh);
    file_close(fh);
    return len;
}

// Pads the file with zero bytes up to length; false when it does not open.
bool extend_file(const std::string& file, int64_t length) {
    int32_t fh = 0;
    if (OPENFILE(file, FOR_BINARY | ACCESS_READ_WRITE, fh) != 0) return false;
    EXTENDFILE(fh, length);
    file_close(fh);
    return true;
}

// One kind of file that belongs to a map: ext goes to MAPLUMPNAME, caption into the message when
// the file is missing.
struct MapLump {
    const char* ext;
    const char* caption;
};
// Any one of these makes a map exist for the count; a map is complete only with all six.
constexpr MapLump kMapLumps[] = {
    {"t", "tilemap"},       {"p", "passmap"},         {"e", "foemap"},
    {"l", "NPC instances"}, {"n", "NPC definitions"}, {"d", "door links"},
};

// The extension of sprite type t's old 4-bit lump: ".pt" + t.
std::string pt_lump(int32_t sprtype) {
    return GAME + ".pt" + std::to_string(sprtype);
}

}  // namespace

// ---- Record counts --------------------------------------------------------------------

void ADJUST_RECORD_COUNT(int32_t& word, int32_t n, const std::string& file,
                         const std::string& caption, int32_t offset) {
    // The stored word is the count less 1 less offset. With offset 0 it is the number of the last
    // record (9 for 10 records); with offset -1 it is the count itself (10 for 10).
    const int64_t expected = int64_t{word} + offset + 1;
    // A lump counts as having at least one record, so the word never ends below -offset.
    if (n < 1) {
        DEBUGINFO("fix*_record_count: " + TRIMPATH(file) + " (" + caption +
                  ") has no records/doesn't exist");
        n = 1;
    }
    if (n != expected) {
        UPGRADE_MESSAGE("Adjusting record count for " + caption + " lump, " +
                        std::to_string(expected) + " -> " + std::to_string(n) + " (diff " +
                        std::to_string(n - expected) + ")");
        word = n - 1 - offset;
    }
}

void FIX_RECORD_COUNT(int32_t& word, int32_t length, const std::string& file,
                      const std::string& caption, int32_t header, int32_t offset) {
    const int64_t filelen = file_length(file);
    if (filelen < 0) {
        DEBUGINFO("fix_record_count: " + caption + " lump " + TRIMPATH(file) + " does not exist.");
        // The value for one record, the same as ADJUST_RECORD_COUNT gives for none, but set
        // without an upgrade message.
        word = -offset;
        return;
    }
    int64_t size = filelen - header;
    if (size < 1) {
        ADJUST_RECORD_COUNT(word, 0, file, caption, offset);
        return;
    }
    // A lump whose record size the game's binsize.bin does not give cannot be
    // measured; its count is the best knowledge there is.
    if (length < 1) {
        DEBUG("fix_record_count: " + caption + " lump " + TRIMPATH(file) + " has record length " +
              std::to_string(length) + ", count left at " +
              std::to_string(int64_t{word} + offset + 1));
        return;
    }
    // A partial last record is kept by rounding up: 100 bytes at 40 a record are padded to 120 and
    // count as 3. The logged difference is measured against the stored count, not against the
    // partial record: with 2 records stored, the file is 100 - 80 = 20 bytes long.
    if (size % length != 0) {
        const int64_t diff = size - (int64_t{word} + offset + 1) * length;
        DEBUG("fix_record_count mismatch for " + caption + " lump, " + std::to_string(size) +
              " is not evenly divisible by " + std::to_string(length) + " (" +
              (diff < 0 ? "file short by " : "file long by ") + std::to_string(diff) + " bytes)");
        size += length - size % length;
        if (!extend_file(file, header + size))
            DEBUGERROR("fix_record_count: could not extend " + file);
        DEBUG("Expanded " + caption + " lump to " + std::to_string(size) + " bytes");
    }
    const int64_t n = size / length;
    ADJUST_RECORD_COUNT(word, static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)), file, caption,
                        offset);
}

void FIX_RECORDLESS_LUMP(const std::string& file, int32_t length, int32_t header) {
    int32_t fh = 0;
    if (OPENFILE(file, FOR_BINARY | ACCESS_READ_WRITE, fh) != 0) {
        DEBUGERROR("Error while opening " + file);
        return;
    }
    const int64_t len = file_lof(fh);
    if (len - header < 1) {
        DEBUGINFO("fix_recordless_lump: " + file + " didn't exist or was length " +
                  std::to_string(len));
        // Makes the lump hold one zeroed record, so that the minimum count of one has data behind
        // it.
        EXTENDFILE(fh, int64_t{header} + length);
    }
    file_close(fh);
}

void FIX_PT_RECORD_COUNT(int32_t sprtype) {
    const SPRITESIZE& sz = SPRITE_SIZES[sprtype];
    // Two pixels share a byte at 4 bits each, hence the division by 2: two frames of 20 x 20 take
    // 400 bytes.
    const int64_t length = int64_t{sz.SIZE.W} * sz.SIZE.H * sz.FRAMES / 2;
    const std::string file = pt_lump(sprtype);
    // Has to come before the count, which then finds at least one record in the file.
    FIX_RECORDLESS_LUMP(file, static_cast<int32_t>(length), 0);
    FIX_RECORD_COUNT(GEN[sz.GENMAX], static_cast<int32_t>(length), file, sz.NAME + " sprites", 0,
                     0);
}

void ADJUST_SPRITESET_RECORD_COUNT(int32_t sprtype, int32_t n) {
    const SPRITESIZE& sz = SPRITE_SIZES[sprtype];
    ADJUST_RECORD_COUNT(GEN[sz.GENMAX], n, RGFX_LUMPNAMES[sprtype], sz.NAME + " sprites",
                        sz.GENMAX_OFFSET);
}

void FIX_RGFX_RECORD_COUNT(RELOAD::DOC* doc, int32_t sprtype) {
    ADJUST_SPRITESET_RECORD_COUNT(sprtype, RGFX_NUM_SPRITESETS(doc, sprtype));
}

void FIX_SPRITE_RECORD_COUNT(int32_t sprtype) {
    // Rejects numbers outside the sprite types before they index SPRITE_SIZES and RGFX_LUMPNAMES.
    if (sprtype < 0 || sprtype > SPRTYPELASTLOADABLE || sprtype == SPRTYPETILESETSTRIP) return;
    // Without the newer lump the count comes from the older one. Backdrops pass offset -1 because
    // their word is the count itself, while the tileset word is the number of the last one.
    // Combined enemies have no older lump to measure, so a count of 0 is passed and becomes 1.
    if (!REAL_ISFILE(workingdir_file(RGFX_LUMPNAMES[sprtype]))) {
        // Still in the type's old lump.
        if (sprtype <= SPRTYPELASTPT)
            FIX_PT_RECORD_COUNT(sprtype);
        else if (sprtype == SPRTYPEBACKDROP)
            FIX_RECORD_COUNT(GEN[SPRITE_SIZES[sprtype].GENMAX], 64000, GAME + ".mxs", "Backdrops", 0,
                             -1);
        else if (sprtype == SPRTYPETILESET)
            FIX_RECORD_COUNT(GEN[genLastTileset], 64000, GAME + ".til", "Tilesets", 0, 0);
        else if (sprtype == SPRTYPEENEMY)
            ADJUST_SPRITESET_RECORD_COUNT(SPRTYPEENEMY, 0);
        return;
    }
    // The three old enemy sizes are counted with the combined type's document.
    if (sprtype >= SPRTYPESMALLENEMY && sprtype <= SPRTYPELARGEENEMY) return;
    // One open document serves the combined enemy type and the three old sizes, each counted into
    // its own general word. This function frees it at the end.
    RELOAD::DOC* doc = RGFX_OPEN(sprtype, true);
    FIX_RGFX_RECORD_COUNT(doc, sprtype);
    if (sprtype == SPRTYPEENEMY)
        for (int32_t old = SPRTYPESMALLENEMY; old <= SPRTYPELARGEENEMY; ++old)
            FIX_RGFX_RECORD_COUNT(doc, old);
    if (doc) RELOAD::FREEDOCUMENT(doc);
}

bool any_map_lump(int32_t map) {
    return std::any_of(std::begin(kMapLumps), std::end(kMapLumps),
                       [map](const MapLump& l) { return REAL_ISFILE(MAPLUMPNAME(map, l.ext)); });
}

void CHECK_MAP_COUNT() {
    // last refers to the general data itself and serves as the loop counter, so the old value is
    // saved for the message.
    const int32_t old = GEN[genLastMap];
    int32_t& last = GEN[genLastMap];
    last = 0;
    for (;;) {
        bool present[std::size(kMapLumps)];
        int found = 0;
        for (size_t i = 0; i < std::size(kMapLumps); ++i) {
            present[i] = REAL_ISFILE(MAPLUMPNAME(last, kMapLumps[i].ext));
            found += present[i];
        }
        // Counting stops at the first number with no file at all: with maps 0, 1, 2 and 4 on disk
        // it stops at 3 and last becomes 2.
        if (found == 0) {
            --last;
            break;
        }
        // An incomplete map is still counted; each missing file gets its own error.
        if (found < static_cast<int>(std::size(kMapLumps)))
            for (size_t i = 0; i < std::size(kMapLumps); ++i)
                if (!present[i])
                    showerror("map " + std::to_string(last) + " " + kMapLumps[i].caption +
                              " is missing!");
        ++last;
    }
    // last is -1 when not even map 0 has a file.
    if (last < 0) FATALERROR("Game has no maps!");
    if (last != old)
        UPGRADE_MESSAGE("Fixed number of maps from " + std::to_string(int64_t{old} + 1) + " to " +
                        std::to_string(int64_t{last} + 1));
}

// ---- Signs of a newer engine ---------------------------------------------------------------

std::string QELMARIN_WEBSITE() {
    return READ_CONFIG_STR("website", "https://qelmarin.org/download");
}

void RPG_SANITY_CHECKS() {
    const int64_t binsize_len = file_length(workingdir_file("binsize.bin"));
    // One byte more than the known entries take is enough to show a longer table, and the
    // comparison of single entries is then skipped. A missing file (-1) goes on to that
    // comparison.
    if (binsize_len >= BINSIZE_ENTRIES * 2 + 1) {
        DEBUG("binsize.bin length " + std::to_string(binsize_len));
        FUTURE_RPG_WARNING();
    } else {
        for (int32_t i = 0; i < BINSIZE_ENTRIES; ++i) {
            // Records are made of 16-bit words, so an odd size cannot be right.
            if (CURBINSIZE(i) % 2 != 0)
                FATALBUG("Oh noes! curbinsize(" + std::to_string(i) +
                         ")=" + std::to_string(CURBINSIZE(i)));
            // Only larger records point to a newer engine; smaller ones pass here without a
            // message.
            if (GETBINSIZE(i) > CURBINSIZE(i)) {
                DEBUGINFO("getbinsize(" + std::to_string(i) +
                          ") = " + std::to_string(GETBINSIZE(i)) +
                          ", but curbinsize = " + std::to_string(CURBINSIZE(i)));
                FUTURE_RPG_WARNING();
            }
        }
    }

    // Read once: a long fixbits.bin would otherwise be opened for every bit.
    const std::string fixbits = READ_FILE(workingdir_file("fixbits.bin"));
    // Starts just past the last known bit. Bit 43 is bit 3 of byte 5, and an empty file has no
    // bits to test.
    for (int64_t bit = MAX_FIXBIT + 1; bit < int64_t{8} * static_cast<int64_t>(fixbits.size());
         ++bit) {
        if ((static_cast<uint8_t>(fixbits[bit / 8]) >> (bit % 8)) & 1) {
            DEBUGINFO("Unknown fixbit " + std::to_string(bit) + " set");
            FUTURE_RPG_WARNING();
        }
    }

    // The warning comes first, then the value is lowered in memory so that later code sees at most
    // 64.
    if (GEN[genNumElements] > kMaxElements) {
        DEBUGINFO("genNumElements = " + std::to_string(GEN[genNumElements]) + ", more than " +
                  std::to_string(kMaxElements));
        FUTURE_RPG_WARNING();
        GEN[genNumElements] = kMaxElements;
    }

    const std::string zvp = GAME + ".zvp";
    if (REAL_ISFILE(zvp)) {
        // Only the header lump is unpacked, to the temporary folder. TMPDIR is joined to the name
        // without a separator, so it has to end in one.
        UNLUMPFILE(zvp, "zv", TMPDIR);
        ZVHEADER header;
        LOAD_ZVP_HEADER(TMPDIR + "zv", header);
        // Checked first, since the version numbers mean something only in a valid header. One
        // number above its limit is enough for the warning below.
        if (!header.VALID) {
            POP_WARNING("The scripts in this game appear to be corrupt.");
        } else if (header.ZVP_FORMAT > kSupportedZvpFormat ||
                   header.SCRIPT_FORMAT > kSupportedScriptFormat ||
                   header.MAX_FUNCTION_ID > kMaxFunctionId) {
            DEBUG("Future ZV format: zorvik ver='" + header.ZORVIK_VERSION + "' plotscr ver='" +
                  header.PLOTSCR_VERSION + "' zvp ver=" + std::to_string(header.ZVP_FORMAT) +
                  " (supported=" + std::to_string(kSupportedZvpFormat) +
                  ") zvz ver=" + std::to_string(header.SCRIPT_FORMAT) +
                  " (supported=" + std::to_string(kSupportedScriptFormat) +
                  ") max func=" + std::to_string(header.MAX_FUNCTION_ID) +
                  " (supported=" + std::to_string(kMaxFunctionId) + ")");
            POP_WARNING(
                "This game has scripts that are not supported in this version of the QELMARIN. "
                "Download the latest version at " +
                QELMARIN_WEBSITE());
        }
    }
}

void FUTURE_RPG_WARNING() {
    // Only the last path is remembered: further signs in the same game stay quiet, but going to
    // another unsupported game and back warns again. The optional starts without a value, so even
    // an empty SOURCERPG gets its first warning.
    if (warned_for && *warned_for == SOURCERPG) return;
    warned_for = SOURCERPG;
    DEBUG("Unsupported RPG file!");
    const std::string text =
        HILITE("Unsupported RPG File", UILOOK[13]) +
        "\n\nThis game has features that are not supported in this version of the QELMARIN. "
        "Download the latest version at " +
        QELMARIN_WEBSITE() + "\nPress any key to continue, but " +
        "be aware that some things might not work right...";
    // The message is drawn on page 0, shown and faded in before the wait, because the call then
    // blocks until a key is pressed.
    CLEARPAGE(0);
    BASIC_TEXTBOX(text, UILOOK[1], 0, 40400000);
    SETVISPAGE(0, false);
    FADEIN();
    WAITFORANYKEY();
}
