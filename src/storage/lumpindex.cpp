/*
 * Builds an index over an archive or a folder and lets callers read, write out and destroy its
 * lumps without knowing where the bytes lie. INDEXLUMPFILE and INDEXUNLUMPEDDIR make the records
 * and hand them to LUMPINDEX_ADDLUMP; the LUMP_ functions then pick a row of LUMPVTABLE by the
 * record's TYPE. Archived lumps share the archive number held by their index, or open the archive
 * for a single read, while a file lump keeps its own number until its last close. FILEWRAPPER adds
 * a moving position on top of LUMP_READ. Lumps point back at their index, so it must stay at one
 * address while they are used.
 */
#include "storage/lumpindex.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <type_traits>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "storage/filelayer.h"
#include "storage/lumpfile_internal.h"

using namespace lumpfile_detail;

namespace {

constexpr int64_t kReadChunk = 32768;

// The list finds a lump from its links by this offset.
static_assert(std::is_standard_layout_v<LUMP>);

// Adding, finding and checking must agree on this number, so all of them take it from here. The
// hash sees the name as given: a lookup with upper-case letters does not match a name stored in
// lower case.
uint32_t bucket_of(const std::string& lumpname) {
    return STRHASH(lumpname) % LUMPINDEX::TABLESIZE;
}

LUMP* first_lump(const LUMPINDEX& index) {
    return static_cast<LUMP*>(index.LUMPS.FIRST);
}
LUMP* next_lump(LUMP* lump) {
    return static_cast<LUMP*>(lump->SEQ.NEXT);
}

// Adopts a lump for destruction without a naked delete at each kind.
template <class Kind>
void destroy(LUMP* lump) {
    // The cast to the real kind matters: LUMP has no virtual destructor, so deleting through a
    // LUMP pointer would be undefined and could leave a FILELUMP's FILENAME unreleased.
    std::unique_ptr<Kind> owned(static_cast<Kind*>(lump));
}

// ---- Archived lumps ----------------------------------------------------------

int64_t lumped_read(LUMP* lump, int64_t position, void* buf, int64_t size) {
    if (position < 0 || size <= 0 || position >= lump->LENGTH) return 0;
    // Clips to the lump so that a read never runs into the head of the next one: with LENGTH 100,
    // 50 bytes asked for at position 80 become 20.
    const int64_t want = std::min(size, lump->LENGTH - position);
    const auto* self = static_cast<LUMPEDLUMP*>(lump);
    LUMPINDEX* index = lump->INDEX;
    // A lump outside an index has no archive to read from. Writing such a lump out therefore fails
    // at its first chunk, unless it is empty.
    if (!index) return 0;
    int32_t fh = index->FHANDLE;
    // Number 0 means the index does not keep its archive open. Only a number opened here is closed
    // here; the index's own must survive for later reads.
    const bool own_open = fh == 0;
    if (own_open && OPENFILE(index->LUMPFILE, FOR_BINARY | ACCESS_READ, fh) != 0) {
        DEBUG("lump_read: could not read " + index->LUMPFILE);
        return 0;
    }
    auto* out = static_cast<char*>(buf);
    int64_t done = 0;
    while (done < want) {
        const int64_t chunk = std::min(kReadChunk, want - done);
        // OFFSET already counts from 1 and position from 0, so their sum is the 1-based file
        // position without a further + 1: OFFSET 20 and position 0 give 20, the first data byte.
        const size_t got = file_get(fh, self->OFFSET + position + done, out + done,
                                    static_cast<size_t>(chunk));
        done += static_cast<int64_t>(got);
        // The archive changed since it was indexed: what is missing stays unread.
        if (static_cast<int64_t>(got) < chunk) break;
    }
    if (own_open) file_close(fh);
    return done;
}

bool lumped_writetofile(LUMP* lump, const std::string& filename) {
    int32_t out = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE, out) != 0) return false;
    // The buffer is no larger than the lump needs, but at least 1 byte, so an empty lump has a
    // valid buffer though the loop never runs. A lump of 70000 bytes goes out as 32768, 32768 and
    // 4464.
    std::vector<char> buf(static_cast<size_t>(std::min(kReadChunk, std::max<int64_t>(lump->LENGTH, 1))));
    bool ok = true;
    for (int64_t at = 0; ok && at < lump->LENGTH;) {
        const int64_t want = std::min<int64_t>(static_cast<int64_t>(buf.size()), lump->LENGTH - at);
        // Each chunk is a read of its own, so an archive that is not kept open is opened and
        // closed once per chunk.
        const int64_t got = LUMP_READ(lump, at, buf.data(), want);
        ok = got == want && file_put(out, -1, buf.data(), static_cast<size_t>(got));
        at += want;
    }
    // A failing close counts as a failed write, because buffered data may reach the disk only
    // then.
    if (file_close(out) != 0) ok = false;
    // No half-written lump passes for a whole one.
    if (!ok) KILLFILE(filename);
    return ok;
}

// ---- File lumps --------------------------------------------------------------

void filelump_destruct(LUMP* lump) {
    auto* self = static_cast<FILELUMP*>(lump);
    // Closing comes before deleting, since some systems refuse to delete an open file. The record
    // goes last because both steps still use its fields.
    if (self->FHANDLE) file_close(self->FHANDLE);
    if (self->ISTEMP) SAFEKILL(self->FILENAME);
    destroy<FILELUMP>(lump);
}

void filelump_open(LUMP* lump) {
    // The file itself is opened by the first read.
    ++lump->OPENCOUNT;
}

void filelump_close(LUMP* lump) {
    auto* self = static_cast<FILELUMP*>(lump);
    // A close without a matching open leaves the count at 0 instead of making it negative, which
    // would keep the next LUMP_OPEN from counting as open.
    if (lump->OPENCOUNT > 0) --lump->OPENCOUNT;
    if (lump->OPENCOUNT == 0 && self->FHANDLE) {
        file_close(self->FHANDLE);
        self->FHANDLE = 0;
    }
}

int64_t filelump_read(LUMP* lump, int64_t position, void* buf, int64_t size) {
    auto* self = static_cast<FILELUMP*>(lump);
    // The open count guards the file number: a file opened here while nobody holds the lump open
    // would have no LUMP_CLOSE due to close it.
    if (lump->OPENCOUNT == 0) {
        showbug("open FileLump before read");
        return 0;
    }
    if (position < 0 || size <= 0 || position >= lump->LENGTH) return 0;
    if (!self->FHANDLE && OPENFILE(self->FILENAME, FOR_BINARY | ACCESS_READ, self->FHANDLE) != 0) {
        DEBUG("FileLump: could not read " + self->FILENAME);
        return 0;
    }
    const int64_t want = std::min(size, lump->LENGTH - position);
    return static_cast<int64_t>(
        file_get(self->FHANDLE, position + 1, buf, static_cast<size_t>(want)));
}

// The file is the lump: writing it out is a copy of the file.
bool filelump_writetofile(LUMP* lump, const std::string& filename) {
    return copyfile(static_cast<FILELUMP*>(lump)->FILENAME, filename);
}

}  // namespace

// The rows must stand in the order of LUMPTYPE's values, because TYPE is used directly as the row
// number. Archived lumps leave OPEN and CLOSE null as they hold no file of their own; LUMP_OPEN
// and LUMP_CLOSE then just count. A new kind needs a row here and a larger array.
const LUMPVTABLE_T LUMPVTABLE[2] = {
    // LT_LUMPED
    {destroy<LUMPEDLUMP>, nullptr, nullptr, lumped_writetofile, nullptr, lumped_read},
    // LT_FILE
    {filelump_destruct, filelump_open, filelump_close, filelump_writetofile, nullptr,
     filelump_read},
};

// ---- The index -------------------------------------------------------------------

LUMPINDEX::~LUMPINDEX() {
    DESTRUCT_LUMPINDEX(*this);
}

// Forgets the lumps and the archive number without releasing them, so it is meant for a fresh or
// already destructed index. The list is told where SEQ lies inside LUMP, which lets it get from a
// lump to its links.
void CONSTRUCT_LUMPINDEX(LUMPINDEX& index) {
    index.TABLE.assign(LUMPINDEX::TABLESIZE, nullptr);
    DLIST_CONSTRUCT(&index.LUMPS, static_cast<int32_t>(offsetof(LUMP, SEQ)));
    index.FHANDLE = 0;
}

void DESTRUCT_LUMPINDEX(LUMPINDEX& index) {
    if (index.FHANDLE) file_close(index.FHANDLE);
    index.FHANDLE = 0;
    for (LUMP* lump = first_lump(index); lump;) {
        // The link to the next lump lives inside this one, so it is fetched before the lump is
        // destroyed.
        LUMP* next = next_lump(lump);
        LUMP_DESTRUCT(lump);
        lump = next;
    }
    // An empty table marks the index as unconstructed: lookups then find nothing, and
    // LUMPINDEX_ADDLUMP builds the buckets again. This also makes a second call, such as the
    // destructor's, harmless.
    index.TABLE.clear();
    DLIST_CONSTRUCT(&index.LUMPS, static_cast<int32_t>(offsetof(LUMP, SEQ)));
}

void LUMPINDEX_ADDLUMP(LUMPINDEX& index, LUMP* lump) {
    if (!lump) return;
    if (index.TABLE.empty()) CONSTRUCT_LUMPINDEX(index);
    lump->INDEX = &index;
    lump->BUCKET_CHAIN = nullptr;
    // Walks to the end of the chain and links the lump there. With two lumps of one name,
    // LUMPINDEX_FINDLUMP therefore returns the one added first; the later one is reachable only
    // through the ordered list.
    LUMP** link = &index.TABLE[bucket_of(lump->LUMPNAME)];
    while (*link) link = &(*link)->BUCKET_CHAIN;
    *link = lump;
    DLIST_INSERTAT(&index.LUMPS, nullptr, lump);
}

LUMP* LUMPINDEX_FINDLUMP(const LUMPINDEX& index, const std::string& lumpname) {
    if (index.TABLE.empty()) return nullptr;
    for (LUMP* lump = index.TABLE[bucket_of(lumpname)]; lump; lump = lump->BUCKET_CHAIN)
        if (lump->LUMPNAME == lumpname) return lump;
    return nullptr;
}

void LUMPINDEX_DEBUG(const LUMPINDEX& index) {
    DEBUGINFO("===LumpIndex_debug===");
    // This total runs on across all buckets, so it can be compared with the list's count and also
    // bounds a looping chain.
    int64_t in_buckets = 0;
    for (size_t b = 0; b < index.TABLE.size(); ++b) {
        std::string line;
        for (LUMP* lump = index.TABLE[b]; lump; lump = lump->BUCKET_CHAIN) {
            ++in_buckets;
            line += " " + lump->LUMPNAME + " (" + std::to_string(lump->LENGTH) + ")";
            if (bucket_of(lump->LUMPNAME) != b)
                DEBUGINFO("lumpindex_debug: " + lump->LUMPNAME + " is in the wrong bucket " +
                          std::to_string(b));
            if (lump->INDEX != &index)
                DEBUGINFO("lumpindex_debug: " + lump->LUMPNAME + " belongs to another index");
            // A chain that loops would never end.
            if (in_buckets > index.LUMPS.NUMITEMS) break;
        }
        if (!line.empty()) DEBUGINFO("bucket " + std::to_string(b) + ":" + line);
    }
    int64_t in_list = 0;
    LUMP* last = nullptr;
    // The bound lets the count go one past NUMITEMS: a looping list said to hold 3 lumps stops at
    // 4, which shows up as a mismatch below.
    for (LUMP* lump = first_lump(index); lump && in_list <= index.LUMPS.NUMITEMS;
         lump = next_lump(lump)) {
        last = lump;
        ++in_list;
    }
    if (in_buckets != index.LUMPS.NUMITEMS || in_list != index.LUMPS.NUMITEMS)
        DEBUGINFO("lumpindex_debug: " + std::to_string(in_buckets) + " lumps in the buckets, " +
                  std::to_string(in_list) + " in the list, which counts " +
                  std::to_string(index.LUMPS.NUMITEMS));
    if (index.LUMPS.LAST != last) DEBUGINFO("lumpindex_debug: the list's last link is wrong");
    DEBUGINFO("=====================");
}

// ---- Lumps -----------------------------------------------------------------------

LUMPEDLUMP* new_lumped_lump(const std::string& lumpname, int64_t offset, int64_t length) {
    // Held by a smart pointer until release, so that an exception while the name is copied does
    // not leak the record.
    auto lump = std::make_unique<LUMPEDLUMP>();
    lump->TYPE = LT_LUMPED;
    lump->LUMPNAME = lumpname;
    lump->OFFSET = offset;
    lump->LENGTH = length;
    return lump.release();
}

FILELUMP* new_file_lump(const std::string& lumpname, const std::string& filename, int64_t length,
                        bool istemp) {
    auto lump = std::make_unique<FILELUMP>();
    lump->TYPE = LT_FILE;
    lump->LUMPNAME = lumpname;
    lump->FILENAME = filename;
    lump->LENGTH = length;
    lump->ISTEMP = istemp;
    return lump.release();
}

// Does not unlink the lump from its bucket or list. On a lump that an index still holds, it would
// leave pointers to freed memory there.
void LUMP_DESTRUCT(LUMP* lump) {
    if (lump) LUMPVTABLE[lump->TYPE].DESTRUCT(lump);
}

void LUMP_OPEN(LUMP* lump) {
    if (!lump) return;
    if (LUMPVTABLE[lump->TYPE].OPEN)
        LUMPVTABLE[lump->TYPE].OPEN(lump);
    else
        ++lump->OPENCOUNT;
}

void LUMP_CLOSE(LUMP* lump) {
    if (!lump) return;
    if (LUMPVTABLE[lump->TYPE].CLOSE)
        LUMPVTABLE[lump->TYPE].CLOSE(lump);
    else if (lump->OPENCOUNT > 0)
        --lump->OPENCOUNT;
}

int64_t LUMP_READ(LUMP* lump, int64_t position, void* buf, int64_t size) {
    if (!lump || !buf) return 0;
    return LUMPVTABLE[lump->TYPE].READ(lump, position, buf, size);
}

bool LUMP_UNLUMPFILE(LUMP* lump, const std::string& path) {
    if (!lump) {
        showbug("Null lump error");
        return false;
    }
    const auto write = LUMPVTABLE[lump->TYPE].WRITETOFILE;
    if (!write) {
        showbug("lump writetofile method not supported");
        return false;
    }
    const std::string filename = ADD_TRAILING_SLASH(path) + lump->LUMPNAME;
    if (!write(lump, filename)) {
        DEBUG("Could not unlump to " + filename);
        return false;
    }
    return true;
}

FileLumpPtr FILELUMP_TEMPFROMLUMP(LUMP* lump) {
    if (!lump) return nullptr;
    if (lump->TYPE == LT_FILE) {
        const auto* self = static_cast<FILELUMP*>(lump);
        // The new record names the same file but is not temporary, so destroying it leaves the
        // file in place. It has its own open count and file number, independent of the source
        // lump.
        return FileLumpPtr(new_file_lump(lump->LUMPNAME, self->FILENAME, lump->LENGTH, false));
    }
    if (TMPDIR.empty()) {
        showbug("FILELUMP_TEMPFROMLUMP: there is no temporary folder yet");
        return nullptr;
    }
    // Draws numbers until the name is unused, so that no existing file is overwritten. The lump's
    // name stays at the end, which keeps its extension.
    std::string filename;
    do {
        filename = ADD_TRAILING_SLASH(TMPDIR) + std::to_string(temp_name_number(100000000)) + "_" +
                   lump->LUMPNAME;
    } while (!IS_NOT_FILE(filename));
    if (!LUMPVTABLE[LT_LUMPED].WRITETOFILE(lump, filename)) {
        DEBUG("FILELUMP_TEMPFROMLUMP: could not unlump " + lump->LUMPNAME + " to " + filename);
        return nullptr;
    }
    // LENGTH can be taken over as it is, because the write succeeds only when every byte was
    // copied. The caller must still call LUMP_OPEN before reading.
    return FileLumpPtr(new_file_lump(lump->LUMPNAME, filename, lump->LENGTH, true));
}

// ---- Indexing ----------------------------------------------------------------------

std::unique_ptr<LUMPINDEX> INDEXLUMPFILE(const std::string& lumpfile, bool keepopen) {
    int32_t fh = 0;
    if (OPENFILE(lumpfile, FOR_BINARY | ACCESS_READ, fh) != 0) {
        DEBUG("indexlumpfile: could not read " + lumpfile);
        return nullptr;
    }
    auto index = std::make_unique<LUMPINDEX>();
    CONSTRUCT_LUMPINDEX(*index);
    index->LUMPFILE = lumpfile;

    // The callback always answers true, so the walk ends only at the archive's end or at damage.
    // Each lump is added as its head is read, which gives the list archive order.
    const HeadWalk walk = walk_lump_heads(fh, kReadableNameChars, [&](const LumpHead& head) {
        LUMPINDEX_ADDLUMP(*index, new_lumped_lump(head.name, head.data_pos, head.size));
        return true;
    });
    // Damage is only logged. A caller gets a non-null index either way and cannot tell from the
    // pointer that lumps are missing.
    if (walk.check != HeadCheck::ok)
        DEBUG(head_damage_report("indexlumpfile: ", walk.check, walk.head, lumpfile, walk.maxsize));
    if (keepopen)
        index->FHANDLE = fh;
    else
        file_close(fh);
    return index;
}

std::unique_ptr<LUMPINDEX> INDEXUNLUMPEDDIR(const std::string& whichdir) {
    if (!ISDIR(whichdir)) {
        DEBUG("indexunlumpeddir: no folder " + whichdir);
        return nullptr;
    }
    auto index = std::make_unique<LUMPINDEX>();
    CONSTRUCT_LUMPINDEX(*index);
    index->UNLUMPEDDIR = ADD_TRAILING_SLASH(whichdir);
    std::vector<std::string> names;
    FINDFILES(whichdir, "", FIND_FILES, true, names);
    // Sorting precedes lower-casing, so upper-case names come first: "B.txt" stands before
    // "a.txt". Where the folder holds names differing only in case, the first in this order is the
    // one found by name.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string filename = index->UNLUMPEDDIR + name;
        std::error_code ec;
        const auto length = std::filesystem::file_size(filename, ec);
        if (ec) continue;  // gone, or not a plain file
        // The record keeps the spelling on disk in FILENAME, which opening needs on case-sensitive
        // systems, and the lower-cased name for lookups. The length is fixed here; later growth of
        // the file is not seen.
        LUMPINDEX_ADDLUMP(*index, new_file_lump(LCASE_ASCII(name), filename,
                                                static_cast<int64_t>(length), false));
    }
    return index;
}

// ---- The stream over one lump ---------------------------------------------------

FILEWRAPPER::~FILEWRAPPER() {
    // The lump must still exist at this point, so a wrapper has to be destroyed before the index
    // or pointer that owns its lump.
    if (LUMP) LUMP_CLOSE(LUMP);
}

std::unique_ptr<FILEWRAPPER> FileWrapper_open(::LUMP* lump) {
    if (!lump) return nullptr;
    auto fw = std::make_unique<FILEWRAPPER>();
    fw->LUMP = lump;
    LUMP_OPEN(lump);
    return fw;
}

int32_t FileWrapper_seek(FILEWRAPPER& fw, int64_t offset, int32_t whence) {
    int64_t base;
    switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = fw.POS;
            break;
        case SEEK_END:
            base = fw.LUMP->LENGTH;
            break;
        default:
            return -1;
    }
    // Clamped in 64 bits without overflowing on extreme offsets.
    const int64_t length = fw.LUMP->LENGTH;
    // POS stays within 0 and length, so neither length - base nor -base can overflow, while base +
    // offset could. With length 100 and POS 40, SEEK_CUR by 70 exceeds 60 and gives 100, by -50
    // lies below -40 and gives 0, and by 10 gives 50.
    if (offset > length - base)
        fw.POS = length;
    else if (offset < -base)
        fw.POS = 0;
    else
        fw.POS = base + offset;
    return 0;
}

size_t FileWrapper_read(FILEWRAPPER& fw, void* buf, size_t size, size_t count) {
    if (size == 0 || count == 0) return 0;
    const uint64_t left = static_cast<uint64_t>(fw.LUMP->LENGTH - fw.POS);
    // Dividing what is left, rather than multiplying the request, avoids overflow in items * size.
    // With 9 bytes left and items of 4, two items are read and the last byte stays unread.
    const uint64_t items = std::min<uint64_t>(count, left / size);
    if (items == 0) return 0;
    const int64_t got = LUMP_READ(fw.LUMP, fw.POS, buf, static_cast<int64_t>(items * size));
    const uint64_t whole = static_cast<uint64_t>(got) / size;
    // After a short read only whole items move the position: 6 bytes of 4-byte items count as one,
    // and the next read starts at the second item again.
    fw.POS += static_cast<int64_t>(whole * size);
    return static_cast<size_t>(whole);
}

void FileWrapper_close(std::unique_ptr<FILEWRAPPER> fw) {
    fw.reset();
}
