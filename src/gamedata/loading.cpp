/*
 * Decodes and encodes the fields of record buffers, looks up names by record number, previews text
 * boxes and cuts a lump off after a given record. Strings come in two layouts, packed two
 * characters to a word or one character a word, each behind a length word, and a field must be
 * read with the layout and word positions it was written with. Most name lookups read one record
 * into a zeroed buffer and decode the field there; item lookups first ask for a held copy of the
 * record.
 */
#include "gamedata/loading.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "gamedata/attacks.h"
#include "gamedata/general.h"
#include "gamedata/items.h"
#include "gamedata/opengame.h"
#include "gamedata/records_internal.h"
#include "gamedata/scripterr.h"
#include "gamedata/textboxes.h"
#include "gamedata/textformat.h"
#include "gamedata/uiseams.h"
#include "graphics/text.h"
#include "storage/filelayer.h"
#include "storage/records.h"
#include "storage/reloadext.h"

namespace {

using gamedata_detail::set_word;
using gamedata_detail::word_at;

// The word at offset holds the length, held to 0..maxlen so that a damaged one cannot run on; the
// characters follow, low byte first. Cat is stored as 3, 24899, 116, where 24899 is 97 * 256 + 67.
template <typename T>
std::string read_packed(std::span<const T> a, int32_t offset, int32_t maxlen) {
    const int32_t len = std::clamp(word_at(a, offset), 0, std::max(maxlen, 0));
    std::string out(static_cast<size_t>(len), '\0');
    for (int32_t k = 0; k < len; ++k) {
        const uint32_t w = static_cast<uint32_t>(word_at(a, int64_t{offset} + 1 + k / 2));
        out[k] = static_cast<char>(k % 2 == 0 ? w & 0xFF : (w >> 8) & 0xFF);
    }
    return out;
}

// Writes every word of the field, zeros past the text, so nothing of a longer earlier string
// stays. An odd maxlen grows to whole words: with 5, six characters can be stored, and a read with
// 5 gives back five.
template <typename T>
void write_packed(const std::string& s, std::span<T> a, int32_t offset, int32_t maxlen) {
    maxlen = std::max(maxlen, 0);
    if (maxlen % 2) ++maxlen;
    set_word(a, offset, static_cast<int32_t>(std::min<size_t>(s.size(), maxlen)));
    for (int32_t k = 0; k < maxlen; k += 2) {
        const uint32_t lo = k < static_cast<int32_t>(s.size()) ? static_cast<uint8_t>(s[k]) : 0;
        const uint32_t hi =
            k + 1 < static_cast<int32_t>(s.size()) ? static_cast<uint8_t>(s[k + 1]) : 0;
        set_word(a, int64_t{offset} + 1 + k / 2, static_cast<int32_t>(lo | (hi << 8)));
    }
}

// A buffer for one record that also holds a field ending at word `last`.
std::vector<int32_t> record_buffer(int32_t recsize, int64_t last) {
    // recsize is in bytes, two to a word. A field past the record's end still lies inside the
    // buffer: an 80-byte record with a field ending at word 35 gets 40 words, a 20-byte one 36.
    return std::vector<int32_t>(
        static_cast<size_t>(std::max<int64_t>(std::max(recsize, 0) / 2, last + 1)), 0);
}

// The packed name at word 0 of a name record in a fixed-name lump.
std::string packed_name(const char* lumpname, int32_t binsize_id, int32_t num) {
    if (num < 0) return "";
    const int32_t words = CURBINSIZE(binsize_id) / 2;
    std::vector<int32_t> buf = record_buffer(CURBINSIZE(binsize_id), 0);
    if (!LOADRECORD(buf, workingdir_file(lumpname), words, num)) return "";
    return READBINSTRING(buf, 0, 30);
}

std::string trim_spaces(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

// ---- Tree documents -------------------------------------------------------------

void unexpected_node(const char* srcfile, int line, const char* function, RELOAD::NODE* child) {
    DEBUG(TRIMPATH(srcfile ? srcfile : "") + ":" + std::to_string(line) + ", in " + function +
          ": unexpected node " + RELOAD::EXT::GETNODEPATH(child));
}

// ---- Packed strings -----------------------------------------------------------

std::string READBINSTRING(std::span<const int32_t> array, int32_t offset, int32_t maxlen) {
    return read_packed(array, offset, maxlen);
}

std::string READBINSTRING(std::span<const int16_t> array, int32_t offset, int32_t maxlen) {
    return read_packed(array, offset, maxlen);
}

void WRITEBINSTRING(const std::string& savestr, std::span<int32_t> array, int32_t offset,
                    int32_t maxlen) {
    write_packed(savestr, array, offset, maxlen);
}

void WRITEBINSTRING(const std::string& savestr, std::span<int16_t> array, int32_t offset,
                    int32_t maxlen) {
    write_packed(savestr, array, offset, maxlen);
}

// ---- One character a word -------------------------------------------------------

std::string READBADBINSTRING(std::span<const int32_t> array, int32_t offset, int32_t maxlen,
                             int32_t skip) {
    // Characters begin skip words after the usual place: with offset 24 and skip 1, as for attack
    // names, the length is word 24 and the characters start at word 26. Words outside 0..255 are
    // dropped, so the result can be shorter than the stored length.
    const int32_t len = std::clamp(word_at(array, offset), 0, std::max(maxlen, 0));
    std::string out;
    out.reserve(static_cast<size_t>(len));
    for (int32_t i = 1; i <= len; ++i) {
        const int32_t c = word_at(array, int64_t{offset} + skip + i);
        if (c >= 0 && c <= 255) out += static_cast<char>(c);
    }
    return out;
}

void WRITEBADBINSTRING(const std::string& savestr, std::span<int32_t> array, int32_t offset,
                       int32_t maxlen, int32_t skip) {
    maxlen = std::max(maxlen, 0);
    const int32_t len = static_cast<int32_t>(std::min<size_t>(savestr.size(), maxlen));
    set_word(array, offset, len);
    // Runs to maxlen and not just to len, to clear what a longer earlier string left; the skipped
    // words are not touched.
    for (int32_t i = 1; i <= maxlen; ++i)
        set_word(array, int64_t{offset} + skip + i,
                 i <= len ? static_cast<uint8_t>(savestr[i - 1]) : 0);
}

std::string READBADGENERICNAME(int32_t index, const std::string& filename, int32_t recsize,
                               int32_t offset, int32_t maxlen, int32_t skip, bool expect_exists) {
    if (index < 0) return "";
    std::vector<int32_t> buf = record_buffer(recsize, int64_t{offset} + skip + maxlen);
    if (!LOADRECORD(buf, filename, recsize / 2, index, expect_exists)) return "";
    return READBADBINSTRING(buf, offset, maxlen, skip);
}

// ---- Script data ------------------------------------------------------------------

std::string READ32BITSTRING(std::span<const uint8_t> remaining) {
    // Tested before anything else, because size() - 4 is unsigned and would wrap for fewer than
    // four bytes.
    if (remaining.size() < 4) {
        SCRIPTERR("script data corrupt: string length cut off (" +
                         std::to_string(remaining.size()) + " bytes left)",
                     7);
        return "";
    }
    // Assembled lowest byte first, so the result depends on neither alignment nor the machine's
    // byte order. The string takes 4 + len bytes, which the caller must step over itself, as its
    // span does not move.
    const int32_t len =
        static_cast<int32_t>(uint32_t{remaining[0]} | (uint32_t{remaining[1]} << 8) |
                             (uint32_t{remaining[2]} << 16) | (uint32_t{remaining[3]} << 24));
    if (len < 0 || static_cast<uint64_t>(len) > remaining.size() - 4) {
        SCRIPTERR("script data corrupt: string of length " + std::to_string(len) +
                         " runs past the " + std::to_string(remaining.size() - 4) + " bytes left",
                     7);
        return "";
    }
    return std::string(reinterpret_cast<const char*>(remaining.data()) + 4,
                       static_cast<size_t>(len));
}

// ---- Two-word floats ------------------------------------------------------------------

float DESERSINGLE(std::span<const int32_t> buf, int32_t index) {
    // Each word carries 16 bits. The mask drops sign bits a word may have gained, which would
    // otherwise spill from the low half into the high one. 1.0 is stored as 0, 16256.
    const uint32_t lo = static_cast<uint32_t>(word_at(buf, index)) & 0xFFFF;
    const uint32_t hi = static_cast<uint32_t>(word_at(buf, int64_t{index} + 1)) & 0xFFFF;
    return std::bit_cast<float>(lo | (hi << 16));
}

void SERSINGLE(std::span<int32_t> buf, int32_t index, float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    set_word(buf, index, static_cast<int32_t>(bits & 0xFFFF));
    set_word(buf, int64_t{index} + 1, static_cast<int32_t>(bits >> 16));
}

// ---- Names by record number -----------------------------------------------------------

std::string READATTACKNAME(int32_t index) {
    return READBADGENERICNAME(index, GAME + ".dt6", 80, 24, 10, 1);
}

std::string READATTACKCAPTION(int32_t index) {
    if (index < 0) return "";
    // Unlike the name, the caption is packed: its length is word 73 and its up to 38 characters
    // lie in words 74 to 92.
    std::vector<int32_t> buf = attack_record_buffer();
    LOADATTACKDATA(buf, index);
    return READBINSTRING(buf, 73, 38);
}

std::string READENEMYNAME(int32_t index) {
    return READBADGENERICNAME(index, GAME + ".dt1", GETBINSIZE(11), 0, 16, 0);
}

std::string READITEMNAME(int32_t index) {
    // Both ways must decode the same words, length in 0 and characters in 1 to 8, or a name would
    // change while a holder lives. A held record that failed to load gives an empty name, as a
    // failed read does.
    if (const HeldItemRecord* held = held_item_record(index))
        return held->ok ? READBADBINSTRING(held->words, 0, 8) : "";
    return READBADGENERICNAME(index, GAME + ".itm", GETBINSIZE(12), 0, 8, 0);
}

std::string READITEMDESCRIPTION(int32_t index) {
    if (const HeldItemRecord* held = held_item_record(index))
        return held->ok ? READBADBINSTRING(held->words, 9, 36) : "";
    return READBADGENERICNAME(index, GAME + ".itm", GETBINSIZE(12), 9, 36, 0);
}

std::string READSHOPNAME(int32_t index) {
    return READBADGENERICNAME(index, GAME + ".sho", 40, 0, 15, 0);
}

std::string GETSONGNAME(int32_t num, bool prefixnum) {
    if (num == -1) return "-none-";
    const std::string name = packed_name("songdata.bin", 2, num);
    return prefixnum ? std::to_string(num) + " " + name : name;
}

std::string GETSFXNAME(int32_t num) {
    return packed_name("sfxdata.bin", 3, num);
}

// ---- Previews and cropping ----------------------------------------------------------------

std::string TEXTBOX_PREVIEW_LINE(const TEXTBOX& box, int32_t maxwidth) {
    std::string text;
    for (const std::string& line : box.TEXT) {
        if (!text.empty()) text += ' ';
        text += trim_spaces(line);
        if (TEXTWIDTH(text) >= maxwidth) break;
    }
    // When the text is empty or all spaces, find_last_not_of gives npos, and npos + 1 wraps to 0,
    // so everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return SHORTEN_TO_RIGHT(text, maxwidth);
}

std::string TEXTBOX_PREVIEW_LINE(int32_t index, int32_t maxwidth) {
    if (index <= 0 || index > GEN[genLastTextBox]) return "";
    TEXTBOX box;
    LOADTEXTBOX(box, index);
    return TEXTBOX_PREVIEW_LINE(box, maxwidth);
}

void CROPAFTER(int32_t index, int32_t& limit, bool flushafter, const std::string& lump,
               int32_t recsize, bool prompt) {
    if (prompt) {
        const int32_t choice = MULTICHOICE("Do you want to delete ALL records AFTER this one?",
                                           {"No, do not delete anything", "Yes, DELETE!"}, 0, 0);
        const bool sure = choice == 1 && YESNO("Are you SURE?", false, false);
        SETKEYS();
        if (!sure) return;
    }
    const int32_t words = recsize / 2;
    // A record size of 0 or 1 makes no whole word. Stopping here leaves the lump unchanged instead
    // of replacing it with a file that holds no records.
    if (words <= 0) {
        _throw_error(errShowBug, nullptr, 0, "CROPAFTER: bad record size %d for %s", recsize,
                     lump.c_str());
        return;
    }
    // The kept records go to a temporary file first, so the lump is not touched until the writing
    // is done.
    const std::string tmp = TMPDIR + "_cropped.tmp";
    int32_t in = 0, out = 0;
    if (OPENFILE(lump, FOR_BINARY | ACCESS_READ, in) != 0) in = 0;
    if (OPENFILE(tmp, FOR_BINARY | ACCESS_WRITE, out) != 0) {
        if (in) file_close(in);
        showerror("CROPAFTER: could not write " + tmp);
        return;
    }
    std::vector<int32_t> buf(static_cast<size_t>(words), 0);
    for (int32_t i = 0; i <= index; ++i) {
        if (in) LOADRECORD(buf, in, words, i, false, true);
        STORERECORD(buf, out, words, i);
    }
    if (flushafter) {
        // Blank records keep the numbers up to limit present in the file: with index 3 and limit
        // 9, records 4 to 9 become zeros instead of vanishing.
        std::fill(buf.begin(), buf.end(), 0);
        for (int32_t i = std::max(index + 1, 0); i <= limit; ++i) STORERECORD(buf, out, words, i);
    }
    // Both files are closed before the copy, so that buffered output has been written out when
    // copyfile reads it.
    if (in) file_close(in);
    file_close(out);
    // limit changes only after a successful replacement; otherwise it keeps describing the old
    // lump.
    if (copyfile(tmp, lump))
        limit = index;
    else
        showerror("CROPAFTER: could not replace " + lump);
    KILLFILE(tmp);
}
