/*
 * Reads and writes lump archives front to back. Heads are parsed and checked in read_lump_head,
 * which walk_lump_heads and UNLUMPFILE_INTERNAL call in a loop; each keeps a LumpScan whose count
 * of consumed bytes has to agree with the file position. File positions start at 1, hence the + 1
 * in the seeks. Matching lumps go to EXTRACT_LUMP, which either moves past the data or puts the
 * position back, so the loop can go on after a failure. For writing, FIXLUMPORDER arranges the
 * names and LUMPFILES stores them.
 */
#include "storage/lumpfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "storage/filelayer.h"
#include "storage/lumpfile_internal.h"

using namespace lumpfile_detail;

std::string UNLUMP_HELP_PAGE = "the help file qelhelp/unlumping.txt";

namespace {

constexpr size_t kCopyChunk = 16384;
// The most of a lump that unpacking holds in memory at once.
constexpr size_t kExtractChunk = size_t{1} << 20;
constexpr size_t kMaxLumpName = 50;
constexpr size_t kNameScanLimit = 64;

// What the writer stores.
constexpr const char* kWritableNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.";

std::string ascii_upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool only_chars(const std::string& s, const char* allowed) {
    for (char c : s)
        if (c == '\0' || !std::strchr(allowed, c)) return false;
    return true;
}

// The high 16 bits go first, each half low byte first: 70000 (0x00011170) is stored as 01 00 70
// 11. READ_LUMP_SIZE is the inverse.
void put_size(uint8_t out[4], uint32_t size) {
    out[0] = (size >> 16) & 0xFF;
    out[1] = (size >> 24) & 0xFF;
    out[2] = size & 0xFF;
    out[3] = (size >> 8) & 0xFF;
}

}  // namespace

// A stored size with the top bit set comes back negative; read_lump_head casts it to unsigned
// again before it checks the range.
int32_t READ_LUMP_SIZE(int32_t fh) {
    uint8_t b[4];
    file_get(fh, -1, b, 4);
    const uint32_t size =
        (uint32_t{b[0]} << 16) | (uint32_t{b[1]} << 24) | b[2] | (uint32_t{b[3]} << 8);
    return static_cast<int32_t>(size);
}

// Compares directly up to the first "*", then lets each "*" take one character and grow by one
// whenever the rest fails to fit. si is where the text after the latest "*" was last tried, sm the
// mask position behind that "*"; earlier stars are not tried again. Letter case counts, so the
// callers here pass lower-case names and masks.
bool MATCHMASK(const std::string& match, const std::string& mask) {
    if (mask.empty()) return true;
    size_t i = 0, m = 0, si = 0, sm = 0;
    while (i < match.size() && m < mask.size() && mask[m] != '*') {
        if (mask[m] != '?' && mask[m] != match[i]) return false;
        ++i;
        ++m;
    }
    // If characters of match are left after this test, mask[m] is a "*", so the next loop sets si
    // and sm before it uses them.
    if (m == mask.size() && i < match.size()) return false;
    while (i < match.size()) {
        // The mask ran out too early. For "a.b.b" and "*.b" the first ".b" fits but leaves ".b"
        // over, so the "*" grows until the last ".b" is reached.
        if (m == mask.size()) {
            i = si + 1;
            si = i;
            m = sm;
        } else if (mask[m] == '*') {
            ++m;
            if (m == mask.size()) return true;
            // The "*" takes one character at once, so "*.reld" matches "heroes.reld" but not
            // ".reld".
            ++i;
            sm = m;
            si = i;
        } else if (mask[m] == '?' || mask[m] == match[i]) {
            ++i;
            ++m;
        } else {
            i = si + 1;
            si = i;
            m = sm;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

// Copies through a buffer that stays allocated per thread and grows to at most 1 MiB, so a lump of
// 2.5 MiB may take three pieces. The archive must already stand at the first data byte. A size of
// 0 or less makes an empty file.
bool EXTRACT_LUMP(int32_t lf, const std::string& srcfile, const std::string& destfile, int32_t size,
                  bool showerrors) {
    int32_t out = 0;
    if (OPENFILE(destfile, FOR_BINARY | ACCESS_WRITE, out) != 0) {
        if (showerrors)
            showerror("Could not unlump " + destfile + " (file not writeable) from " + srcfile +
                      ". Some game data will be missing.");
        else
            DEBUG("unlumpfile(" + srcfile + "): " + destfile + " not writable, skipping");
        if (!IS_NOT_FILE(destfile)) DEBUG("(file already exists)");
        return false;
    }
    // Most lumps fit one piece of the buffer: one read and one write each.
    static thread_local std::vector<char> buf;
    const int64_t total = size > 0 ? size : 0;
    if (buf.size() < kExtractChunk && buf.size() < static_cast<size_t>(total))
        buf.resize(std::min(kExtractChunk, static_cast<size_t>(total)));
    bool written = true, whole = true;
    int64_t taken = 0;  // bytes read from the archive
    for (int64_t left = total; left > 0 && written && whole;) {
        const size_t want =
            left < static_cast<int64_t>(buf.size()) ? static_cast<size_t>(left) : buf.size();
        const size_t got = file_get(lf, -1, buf.data(), want);
        taken += static_cast<int64_t>(got);
        // Only bytes that are really in the archive are written: zeros in
        // place of the missing end would pass a damaged lump off as whole.
        written = file_put(out, -1, buf.data(), got);
        whole = got == want;
        left -= static_cast<int64_t>(want);
    }
    // A failed close counts as a failed write, and the file is closed before KILLFILE removes it.
    if (file_close(out) != 0) written = false;
    if (!written || !whole) {
        const std::string msg = "Could not unlump " + destfile + " from " + srcfile +
                                (written ? ": the archive is cut short" : ": writing failed");
        if (showerrors)
            showerror(msg);
        else
            DEBUG(msg);
        KILLFILE(destfile);
        // taken holds the bytes really read, which may be fewer than asked for, so this lands on
        // the first data byte again.
        file_seek(lf, file_tell(lf) - taken);
        return false;
    }
    return true;
}

namespace lumpfile_detail {

uint8_t LumpScan::next_byte() {
    uint8_t c = 0;
    file_get(fh, -1, &c, 1);
    ++pos;
    return c;
}

// On entry c holds the first name byte, already read. After a good head c is the 0 byte behind the
// name and the file stands at the data, so the caller has to skip the data and read the next c
// itself. The checks run in order and the first that fails names the damage; head keeps what was
// read until then for the message.
HeadCheck read_lump_head(LumpScan& scan, uint8_t& c, const char* allowed, LumpHead& head) {
    head.shown.clear();
    while (c != 0 && !scan.at_end() && head.shown.size() < kNameScanLimit) {
        head.shown.push_back(static_cast<char>(c));
        c = scan.next_byte();
    }
    head.name = LCASE_ASCII(head.shown);
    if (head.name.empty() || head.name.size() > kMaxLumpName) return HeadCheck::bad_name_length;
    if (!only_chars(head.name, allowed)) return HeadCheck::bad_name_chars;
    if (scan.at_end()) return HeadCheck::name_at_end;
    if (scan.maxsize - scan.pos < 4) return HeadCheck::size_cut_short;
    head.size = static_cast<uint32_t>(READ_LUMP_SIZE(scan.fh));
    scan.pos += 4;
    // For a 5-character name at the start of the archive, 5 + 1 + 4 bytes are consumed, so pos is
    // 10 and the data begins at position 11.
    head.data_pos = scan.pos + 1;
    // Sizes with the top bit set would be negative; they are as bad as too large.
    if (head.size > static_cast<uint32_t>(INT32_MAX) ||
        static_cast<int64_t>(head.size) > scan.maxsize)
        return HeadCheck::size_too_large;
    // With maxsize 1000 and pos 400, a size of 1200 was refused above, while 700 fails here
    // because only 600 bytes are left.
    if (static_cast<int64_t>(head.size) > scan.maxsize - scan.pos) return HeadCheck::size_past_end;
    return HeadCheck::ok;
}

// Starts at the first byte wherever the file stood. on_lump may move the file position, since the
// walk seeks from its own pos afterwards. When on_lump returns false the walk ends with check ok
// and head set to that lump.
HeadWalk walk_lump_heads(int32_t fh, const char* allowed,
                         const std::function<bool(const LumpHead&)>& on_lump) {
    HeadWalk walk;
    LumpScan scan{fh, file_lof(fh)};
    walk.maxsize = scan.maxsize;
    file_seek(fh, 1);
    uint8_t c = scan.next_byte();
    while (!scan.at_end()) {
        walk.check = read_lump_head(scan, c, allowed, walk.head);
        if (walk.check != HeadCheck::ok || !on_lump(walk.head)) return walk;
        scan.pos += walk.head.size;
        file_seek(fh, scan.pos + 1);
        if (!scan.at_end()) c = scan.next_byte();
    }
    walk.check = HeadCheck::ok;
    return walk;
}

std::string head_damage_report(const char* who, HeadCheck check, const LumpHead& head,
                               const std::string& lumpfile, int64_t maxsize) {
    const std::string corrupt = std::string(who) + "corrupt lump file " + lumpfile + " : ";
    switch (check) {
        case HeadCheck::bad_name_length:
            return corrupt + (head.shown.empty() ? std::string("empty lump name")
                                                 : "lump name too long: '" + head.shown + "'");
        case HeadCheck::bad_name_chars:
            return "corrupt lump file " + lumpfile + " : unallowable lump name '" + head.name + "'";
        case HeadCheck::name_at_end:
        case HeadCheck::size_cut_short:
            return corrupt + "garbage";
        case HeadCheck::size_too_large:
        case HeadCheck::size_past_end:
            return lumpfile + ": corrupt lump size " + std::to_string(head.size) +
                   " exceeds source size " + std::to_string(maxsize);
        default:
            return "";
    }
}

}  // namespace lumpfile_detail

namespace {

// The scan's description of damage found in an entry's head.
std::string scan_damage(HeadCheck check, const LumpHead& head, const LumpScan& scan) {
    // scan.pos is where read_lump_head gave up, so this has to run before the scan moves on: it
    // stands after the 0 byte for size_cut_short and after the size for size_past_end.
    switch (check) {
        case HeadCheck::bad_name_length:
            return "lump name length not in range 1--50: '" + head.shown + "' @ " +
                   std::to_string(scan.pos + 1);
        case HeadCheck::bad_name_chars:
            return "unallowable lump name '" + head.name + "'";
        case HeadCheck::size_cut_short:
            return "lump '" + head.name + "' is cut short: its size needs 4 bytes but " +
                   std::to_string(scan.maxsize - scan.pos) + " remain";
        case HeadCheck::size_too_large:
            return "bad lump size " + std::to_string(head.size) + " exceeds source size " +
                   std::to_string(scan.maxsize) + " (maybe the file is cut short)";
        case HeadCheck::size_past_end:
            return "lump '" + head.name + "' size " + std::to_string(head.size) +
                   " exceeds the " + std::to_string(scan.maxsize - scan.pos) +
                   " bytes left (the file is cut short)";
        default:
            return "";
    }
}

}  // namespace

// An empty result means only that no damage was met: a mask that matches nothing and a lump that
// could not be written give "" too.
std::string UNLUMPFILE_INTERNAL(const std::string& lumpfile, const std::string& fmask,
                                const std::string& path, bool showerrors, bool verbose) {
    int32_t lf = 0;
    if (OPENFILE(lumpfile, FOR_BINARY | ACCESS_READ, lf) != 0) return "Can't open file";
    const int64_t maxsize = file_lof(lf);
    const std::string folder = ADD_TRAILING_SLASH(path);
    const bool nowildcards = !fmask.empty() && fmask.find_first_of("*?") == std::string::npos;
    const std::string lmask = LCASE_ASCII(fmask);

    std::string result;
    LumpScan scan{lf, maxsize};
    int64_t& pos = scan.pos;  // bytes consumed so far
    auto at_end = [&] { return scan.at_end(); };
    auto next_byte = [&] { return scan.next_byte(); };

    uint8_t c = next_byte();
    while (!at_end()) {
        LumpHead head;
        const HeadCheck check = read_lump_head(scan, c, kReadableNameChars, head);
        // An archive that ends within or right after a name is taken as finished here, whereas
        // walk_lump_heads reports it. The continue leaves the loop because the scan is at its end.
        if (check == HeadCheck::name_at_end) continue;
        if (check != HeadCheck::ok) {
            result = scan_damage(check, head, scan);
            break;
        }
        const std::string& name = head.name;
        const std::string& shown = head.shown;
        const uint32_t size = head.size;
        if (verbose)
            std::printf("lump '%s'\t at %lld\t len %u\n", shown.c_str(),
                        static_cast<long long>(pos + 1), size);

        bool consumed = false;
        if (MATCHMASK(name, lmask)) {
            consumed =
                EXTRACT_LUMP(lf, lumpfile, folder + name, static_cast<int32_t>(size), showerrors);
            // A plain name is looked for only once: the scan stops at the first match even if it
            // was not written, and does not see damage behind it.
            if (nowildcards) break;
        }
        pos += size;
        // After a successful EXTRACT_LUMP the file already stands at pos + 1; a skipped or failed
        // lump still needs the seek.
        if (!consumed) file_seek(lf, pos + 1);
        if (!at_end()) c = next_byte();
    }
    file_close(lf);
    return result;
}

void UNLUMPFILE(const std::string& lumpfile, const std::string& fmask, const std::string& path,
                bool showerrors, bool verbose) {
    const std::string result = UNLUMPFILE_INTERNAL(lumpfile, fmask, path, showerrors, verbose);
    if (result.empty()) return;
    std::string msg = lumpfile + " appears to be corrupt: " + result;
    if (showerrors) {
        msg +=
            "\nIt might be possible to ignore this error, or to fix this file by running the "
            "'unlump' tool "
            "with the --recover argument. Otherwise, email the developers for help. See " +
            UNLUMP_HELP_PAGE;
        showerror(msg);
    } else {
        DEBUG(msg);
    }
}

bool UNLUMP(const std::string& lumpfile, const std::string& ulpath, bool showerrors, bool verbose) {
    UNLUMPFILE(lumpfile, "", ulpath, showerrors, verbose);
    return true;
}

void COPYLUMP(const std::string& package, const std::string& lump, const std::string& dest,
              bool ignoremissing) {
    const std::string to = ADD_TRAILING_SLASH(dest);
    // For an archive, ignoremissing sends errors to the log instead of the error screen; a lump
    // that is not in an undamaged archive goes unreported either way.
    if (!ISDIR(package)) {
        UNLUMPFILE(package, lump, to, !ignoremissing, false);
        return;
    }
    const std::string src = FIND_FILE_ANYCASE(ADD_TRAILING_SLASH(package) + lump, 1);
    if (ignoremissing && !REAL_ISFILE(src)) return;
    const std::string dst = to + LCASE_ASCII(TRIMPATH(src));
    if (!WRITEABLECOPYFILE(src, dst)) DEBUG("copylump: couldn't copy " + src + " to " + dst);
}

// A name that may not be stored is skipped, but a file that cannot be opened or is too large ends
// the writing, and the archive is left as far as it got.
std::string LUMPFILES(const std::vector<std::string>& filelist, const std::string& lumpfile,
                      const std::string& path) {
    int32_t lf = 0;
    if (OPENFILE(lumpfile, FOR_BINARY | ACCESS_WRITE, lf) != 0)
        return "Could not write to destination file " + lumpfile;
    const std::string folder = ADD_TRAILING_SLASH(path);
    static thread_local char buf[kCopyChunk];
    int64_t expected = 0;
    std::string error;
    for (const std::string& name : filelist) {
        const std::string upper = ascii_upper(name);
        if (upper.empty() || upper.size() > kMaxLumpName ||
            !only_chars(upper, kWritableNameChars)) {
            DEBUG("lumpfiles: bad lump name '" + name + "'. Ignoring and continuing");
            continue;
        }
        int32_t in = 0;
        if (OPENFILE(folder + name, FOR_BINARY | ACCESS_READ, in) != 0) {
            error = "Failed to open " + folder + name + " for lumping";
            break;
        }
        const int64_t size = file_lof(in);
        if (size > INT32_MAX) {
            file_close(in);
            error = "lumpfiles: " + folder + name + " is too large to store";
            break;
        }
        // Room for 50 name bytes, the 0 and the 4 size bytes; the length test above keeps the copy
        // within it.
        uint8_t header[kMaxLumpName + 5];
        std::memcpy(header, upper.data(), upper.size());
        header[upper.size()] = 0;
        put_size(header + upper.size() + 1, static_cast<uint32_t>(size));
        file_put(lf, -1, header, upper.size() + 5);
        for (int64_t left = size; left > 0;) {
            const size_t want =
                left < static_cast<int64_t>(kCopyChunk) ? static_cast<size_t>(left) : kCopyChunk;
            file_get(in, -1, buf, want);
            file_put(lf, -1, buf, want);
            left -= static_cast<int64_t>(want);
        }
        file_close(in);
        // A file "a.txt" of 100 bytes adds 5 + 5 + 100 = 110. The sum is compared with the
        // archive's real length after the loop, unless an error ended it early.
        expected += static_cast<int64_t>(upper.size()) + 5 + size;
    }
    const int64_t actual = file_lof(lf);
    if (file_close(lf) != 0 && error.empty())
        error = "Could not write to destination file " + lumpfile;
    if (error.empty() && actual != expected)
        error = "lumpfiles failed: Tried to write " + std::to_string(expected) +
                " bytes, but actually wrote " + std::to_string(actual);
    return error;
}

void FIXLUMPORDER(std::vector<std::string>& filelist) {
    std::vector<std::string> front, rest;
    std::string browse, archinym;
    for (const std::string& name : filelist) {
        const std::string lower = LCASE_ASCII(name);
        // The length test keeps size() - 4 from wrapping around on shorter names.
        if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".tmp") == 0) continue;
        if (lower == "browse.txt" && browse.empty())
            browse = name;
        else if (lower == "archinym.lmp" && archinym.empty())
            archinym = name;
        else
            rest.push_back(name);
    }
    if (!browse.empty()) front.push_back(browse);
    if (!archinym.empty()) front.push_back(archinym);
    front.insert(front.end(), rest.begin(), rest.end());
    filelist = std::move(front);
}
