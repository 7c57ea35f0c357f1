/*
 * Looks into lump archives that may be damaged. The name check walks the heads in order and ends
 * at the first match or damage, while the salvage searches the bytes for anything that looks like
 * a head. The salvage keeps one open claim: a new head, or the end of the file, fixes where the
 * claim's data stops, and only then is it written out. The last part opens no archive; it compares
 * a list of names with built-in lists and prints what is absent.
 */
#include "storage/lumpcheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "storage/filelayer.h"
#include "storage/lumpfile.h"
#include "storage/lumpfile_internal.h"

using namespace lumpfile_detail;

bool ISLUMPFILE(const std::string& lumpfile, const std::string& fmask) {
    int32_t fh = 0;
    if (OPENFILE(lumpfile, FOR_BINARY | ACCESS_READ, fh) != 0) {
        DEBUG("islumpfile: Can't open " + lumpfile);
        return false;
    }
    const std::string mask = LCASE_ASCII(fmask);
    bool found = false;
    // The callback ends the walk at the first match, so damage behind a matching lump goes
    // unnoticed, and reported damage means that no lump before it matched. An empty mask matches
    // the first readable lump.
    const HeadWalk walk = walk_lump_heads(fh, kCheckedNameChars, [&](const LumpHead& head) {
        found = MATCHMASK(head.name, mask);
        return !found;
    });
    file_close(fh);
    if (walk.check != HeadCheck::ok)
        DEBUG(head_damage_report("islumpfile: ", walk.check, walk.head, lumpfile, walk.maxsize));
    return found;
}

// ---- Recovery ------------------------------------------------------------------

namespace {

// A longer run keeps only its last 26 characters, those next to the 0 byte.
constexpr size_t kRunKeep = 26;
constexpr size_t kRunMin = 4;
constexpr int64_t kLargestLump = 2 << 20;
constexpr size_t kWindow = 65536;

bool is_run_char(uint8_t b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
           b == '_' || b == '-' || b == '~' || b == '.';
}

// Reads the archive at any position through a window of its own, so the scan
// (byte by byte) and the write-outs (backwards) can share one open file.
class ArchiveReader {
  public:
    ArchiveReader(int32_t fh, int64_t length) : fh_(fh), length_(length), buf_(kWindow) {}
    int64_t length() const { return length_; }
    // The byte at offset (from 0), or 0 past the end.
    uint8_t at(int64_t offset) {
        // A miss refills the window from offset itself, so a forward scan reads the file once per
        // 65536 bytes, while stepping back before start_ costs a new read.
        if (offset < start_ || offset >= start_ + static_cast<int64_t>(filled_)) {
            if (offset < 0 || offset >= length_) return 0;
            start_ = offset;
            filled_ = file_get(fh_, offset + 1, buf_.data(), buf_.size());
            if (filled_ == 0) return 0;
        }
        return buf_[static_cast<size_t>(offset - start_)];
    }
    // Leaves the window alone, so write-outs do not disturb the scan. Offsets count from 0 here
    // but from 1 in file_get.
    size_t get(int64_t offset, void* out, size_t n) { return file_get(fh_, offset + 1, out, n); }

  private:
    int32_t fh_;
    int64_t length_;
    std::vector<uint8_t> buf_;
    int64_t start_ = 0;
    size_t filled_ = 0;
};

// size is what the head states and may reach past the next head or the end of the file;
// finish_claim cuts it.
struct Claim {
    std::string name;  // as found
    int64_t data = 0;  // offset of the first data byte
    int64_t size = 0;
};

// Only a name that stays inside the folder is written. The characters a
// head may hold make other names impossible today; the guard keeps it so.
bool plain_file_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

void write_claim(ArchiveReader& in, const Claim& claim, int64_t end, const std::string& folder) {
    const std::string name = LCASE_ASCII(claim.name);
    if (!plain_file_name(name)) {
        DEBUG("recover_lumped_file: skipping '" + claim.name + "', which is no plain file name");
        return;
    }
    const std::string filename = folder + name;
    int32_t out = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE, out) != 0) {
        DEBUG("recover_lumped_file: could not write " + filename);
        return;
    }
    std::vector<char> buf(kWindow);
    bool ok = true;
    for (int64_t at = claim.data; ok && at < end;) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(end - at, kWindow));
        // A short read fails the piece before anything of it is written; the earlier pieces stay
        // in the file.
        ok = in.get(at, buf.data(), want) == want && file_put(out, -1, buf.data(), want);
        at += static_cast<int64_t>(want);
    }
    // The close stands first in the condition so that it also runs after a failed piece.
    if (file_close(out) != 0 || !ok) DEBUG("recover_lumped_file: could not write all of " + filename);
}

// Ends the claim (if any) at stop, where the next head or the file's end lies.
void finish_claim(ArchiveReader& in, const Claim* claim, int64_t stop, bool at_eof,
                  const std::string& folder) {
    // With data 100 and size 50, a stop at 180 writes offsets 100 to 149 and leaves 30 bytes
    // unclaimed; a stop at 120 writes 20 bytes and leaves none. Without a claim end stays 0, so
    // everything before the first head counts as unclaimed.
    int64_t end = 0;
    if (claim) {
        end = std::min(claim->data + claim->size, stop);
        write_claim(in, *claim, end, folder);
    }
    const int64_t unclaimed = stop - end;
    if (unclaimed <= 0) return;
    if (at_eof)
        DEBUGINFO(std::to_string(unclaimed) + " unclaimed bytes at end of file");
    else
        DEBUGINFO("   ...skipping " + std::to_string(unclaimed) + " unclaimed bytes");
}

}  // namespace

bool RECOVER_LUMPED_FILE(const std::string& lumpfile, const std::string& destpath) {
    int32_t fh = 0;
    if (OPENFILE(lumpfile, FOR_BINARY | ACCESS_READ, fh) != 0) {
        DEBUG("recover_lumped_file: could not open " + lumpfile);
        return false;
    }
    if (!ISDIR(destpath) && MAKEDIR(destpath) != 0) {
        DEBUG("recover_lumped_file: could not make the folder " + destpath);
        file_close(fh);
        return false;
    }
    const std::string folder = ADD_TRAILING_SLASH(destpath);
    ArchiveReader in(fh, file_lof(fh));
    // Lets a size reach past the end of a short archive, so a last lump whose tail is missing is
    // still salvaged.
    const int64_t room = std::max(in.length(), kLargestLump);

    Claim claim;
    bool have_claim = false;
    std::string run;
    for (int64_t p = 0; p < in.length(); ++p) {
        const uint8_t b = in.at(p);
        if (is_run_char(b)) {
            run.push_back(static_cast<char>(b));
            if (run.size() > kRunKeep) run.erase(0, 1);
            continue;
        }
        if (b == 0 && run.size() >= kRunMin && run.find('.') != std::string::npos) {
            // The 0 byte is at p, the size in the next 4 bytes, the data from p + 5. Size bytes 00
            // 00 10 27 give 0x2710, or 10000.
            const int64_t data = p + 5;
            const uint32_t size = (uint32_t{in.at(p + 1)} << 16) | (uint32_t{in.at(p + 2)} << 24) |
                                  in.at(p + 3) | (uint32_t{in.at(p + 4)} << 8);
            if (data <= in.length() && size >= 1 && static_cast<int64_t>(size) <= room - data) {
                const int64_t head = p - static_cast<int64_t>(run.size());
                DEBUGINFO("possible lump '" + run + "' length " + std::to_string(size) + " at " +
                          std::to_string(head + 1));
                // The previous claim must be finished before claim is overwritten, since this head
                // is what ends it.
                finish_claim(in, have_claim ? &claim : nullptr, head, false, folder);
                claim = {run, data, size};
                have_claim = true;
                // With the loop's ++p the scan resumes at the first data byte, not behind the
                // lump, so a wrong size cannot hide later heads. In return, a head-like run inside
                // the data cuts the lump there.
                p = data - 1;
            }
        }
        run.clear();
    }
    finish_claim(in, have_claim ? &claim : nullptr, in.length(), true, folder);
    file_close(fh);
    return true;
}

// ---- What a complete game holds -----------------------------------------------

namespace {

const char* const kFixedLumps[] = {
    "archinym.lmp", "attack.bin",   "binsize.bin",     "browse.txt",   "defpass.bin",
    "fixbits.bin",  "lookup1.bin",  "sfxdata.bin",     "songdata.bin", "palettes.bin",
    "plotscr.lst",  "menuitem.bin", "menus.bin",       "uicolors.bin", "slicelookup.txt",
    "distrib.reld", "heroes.reld",  "heroform.reld",
};
const char* const kGameExtensions[] = {
    "gen", "dox", "dt0", "dt1", "dt6", "efs", "for", "fnt", "hsp", "itm", "map", "mas",
    "mn",  "mxs", "pal", "say", "sho", "sng", "stf", "stt", "tap", "til", "tmn", "veh",
};
constexpr const char* kMapExtensions = "tpedlnz";
const std::string kPrefix = "qelmarin.";

// The map number of a per-map lump ("qelmarin.t07" is map 7), or -1.
int32_t map_number(const std::string& name) {
    if (name.size() != kPrefix.size() + 3 || name.compare(0, kPrefix.size(), kPrefix) != 0)
        return -1;
    const char kind = name[kPrefix.size()];
    const char d1 = name[kPrefix.size() + 1], d2 = name[kPrefix.size() + 2];
    // strchr also finds the terminator, so a 0 character needs its own test.
    if (kind == '\0' || !std::strchr(kMapExtensions, kind) || d1 < '0' || d1 > '9' || d2 < '0' ||
        d2 > '9')
        return -1;
    return (d1 - '0') * 10 + (d2 - '0');
}

}  // namespace

// Names are compared exactly, so the list must be in lower case.
void CHECK_EXPECTED_LUMPS(const std::vector<std::string>& lumps) {
    const std::set<std::string> have(lumps.begin(), lumps.end());
    auto expect = [&](const std::string& name) {
        if (!have.count(name)) std::printf("Didn't see %s\n", name.c_str());
    };
    for (const char* name : kFixedLumps) expect(name);
    for (const char* ext : kGameExtensions) expect(kPrefix + ext);
    // Stays -1 when no map lump is listed, and then no per-map name is expected. A single lump of
    // map 12 makes the loop below expect all 7 kinds for maps 0 to 12, which is 91 names.
    int32_t lastmap = -1;
    for (const std::string& name : lumps) lastmap = std::max(lastmap, map_number(name));
    std::printf("lastmap = %d\n", lastmap);
    for (int32_t map = 0; map <= lastmap; ++map) {
        char digits[3] = {static_cast<char>('0' + map / 10), static_cast<char>('0' + map % 10), 0};
        for (const char* kind = kMapExtensions; *kind; ++kind)
            expect(kPrefix + *kind + digits);
    }
    for (int n = 0; n <= 8; ++n) {
        expect(kPrefix + "pt" + std::to_string(n));
        expect("defpal" + std::to_string(n) + ".bin");
    }
    std::fflush(stdout);
}
