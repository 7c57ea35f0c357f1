// The lump index: random access to the lumps of an archive or of an unpacked
// game folder without unpacking them. An index holds its lumps twice: in 512
// hash buckets (chained through BUCKET_CHAIN) for lookups by name, and in one
// ordered list in archive or folder order.
//
// Two kinds of lump share one record and one table of operations:
// archived lumps (LUMPEDLUMP) are read from the archive at OFFSET; file lumps
// (FILELUMP) are files of their own, opened on their first read after
// LUMP_OPEN. Positions inside a lump count from 0; every read is clipped to
// the lump's LENGTH.
//
// The index owns its lumps and, when asked to keep it open, the archive. One
// thread at a time per index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/hashtable.h"

struct LUMPINDEX;

enum LUMPTYPE : int32_t { LT_LUMPED = 0, LT_FILE = 1 };

struct LUMP {
    LUMPTYPE TYPE = LT_LUMPED;
    std::string LUMPNAME;  // lower-case, as an archive stores it after reading
    int64_t LENGTH = 0;
    LUMP* BUCKET_CHAIN = nullptr;  // the next lump of the same bucket
    DLISTITEM SEQ;                 // links of the index's ordered list
    LUMPINDEX* INDEX = nullptr;    // the owning index; null for a lump of its own
    int32_t OPENCOUNT = 0;
};

struct LUMPEDLUMP : LUMP {
    int64_t OFFSET = 0;  // 1-based archive position of the first data byte
};

struct FILELUMP : LUMP {
    int32_t FHANDLE = 0;  // open file number while opened and read, else 0
    std::string FILENAME;
    bool ISTEMP = false;  // the file is deleted with the lump
};

// The operations of one kind of lump; a null slot means the kind has none.
struct LUMPVTABLE_T {
    void (*DESTRUCT)(LUMP* lump);  // releases what the lump holds and the lump itself
    void (*OPEN)(LUMP* lump);
    void (*CLOSE)(LUMP* lump);
    // Writes the whole lump as the file filename; true when written.
    bool (*WRITETOFILE)(LUMP* lump, const std::string& filename);
    bool (*WRITECHANGES)(LUMP* lump);
    // Up to size bytes from position (from 0) into buf; the bytes read.
    int64_t (*READ)(LUMP* lump, int64_t position, void* buf, int64_t size);
};
// By LUMPTYPE.
extern const LUMPVTABLE_T LUMPVTABLE[2];

struct LUMPINDEX {
    static constexpr int32_t TABLESIZE = 512;
    std::vector<LUMP*> TABLE;  // bucket heads; empty until CONSTRUCT_LUMPINDEX
    DOUBLELIST LUMPS;          // every lump in order, through LUMP::SEQ
    int32_t FHANDLE = 0;       // the archive while kept open, else 0
    std::string LUMPFILE;      // the archive of an archive index
    std::string UNLUMPEDDIR;   // the folder of a folder index

    LUMPINDEX() = default;
    LUMPINDEX(const LUMPINDEX&) = delete;
    LUMPINDEX& operator=(const LUMPINDEX&) = delete;
    ~LUMPINDEX();  // DESTRUCT_LUMPINDEX
};

// Makes the 512 empty buckets and the empty list.
void CONSTRUCT_LUMPINDEX(LUMPINDEX& index);
// Closes the archive and destroys every lump; the index is empty afterwards.
void DESTRUCT_LUMPINDEX(LUMPINDEX& index);
// Adds a lump made by new_lump to the end of the list and to its bucket; the
// index owns it from then on.
void LUMPINDEX_ADDLUMP(LUMPINDEX& index, LUMP* lump);
// The lump of exactly that name, or null.
LUMP* LUMPINDEX_FINDLUMP(const LUMPINDEX& index, const std::string& lumpname);
// Logs every bucket between "===LumpIndex_debug===" and "=====================",
// with what is wrong about the buckets, the count or the list's last link.
void LUMPINDEX_DEBUG(const LUMPINDEX& index);

// A new lump of the kind, belonging to nobody yet: hand it to
// LUMPINDEX_ADDLUMP, or release it with LUMP_DESTRUCT.
LUMPEDLUMP* new_lumped_lump(const std::string& lumpname, int64_t offset, int64_t length);
FILELUMP* new_file_lump(const std::string& lumpname, const std::string& filename, int64_t length,
                        bool istemp);
// Releases a lump that no index owns (LUMPVTABLE's DESTRUCT).
void LUMP_DESTRUCT(LUMP* lump);
struct LumpDestructor {
    void operator()(LUMP* lump) const { LUMP_DESTRUCT(lump); }
};
using FileLumpPtr = std::unique_ptr<FILELUMP, LumpDestructor>;

// Indexes an archive with the unpacker's rules, stopping at the first damage
// (reported; the lumps before it stay in the index). The archive stays open
// in the index only with keepopen; otherwise each read opens it anew. Null
// when the archive cannot be read.
std::unique_ptr<LUMPINDEX> INDEXLUMPFILE(const std::string& lumpfile, bool keepopen = true);
// Indexes every regular file of a folder (hidden ones too) as a file lump
// named by its lower-cased file name, in name order. Null for a missing folder.
std::unique_ptr<LUMPINDEX> INDEXUNLUMPEDDIR(const std::string& whichdir);

// Opening and closing nest; a file lump's file is open from its first read
// after the first LUMP_OPEN until the last LUMP_CLOSE.
void LUMP_OPEN(LUMP* lump);
void LUMP_CLOSE(LUMP* lump);
// Up to size bytes from position (from 0), clipped to the lump; the bytes read.
int64_t LUMP_READ(LUMP* lump, int64_t position, void* buf, int64_t size);
// Writes the lump as the file path + its name. True when written.
bool LUMP_UNLUMPFILE(LUMP* lump, const std::string& path);
// A file lump of the lump's contents, owned by the caller: a file lump's own
// file, or an archived lump unpacked to a temporary file (deleted with the
// returned lump). Null when the lump cannot be unpacked.
FileLumpPtr FILELUMP_TEMPFROMLUMP(LUMP* lump);

// A read-only stream over one lump. The lump is opened while the wrapper lives.
struct FILEWRAPPER {
    ::LUMP* LUMP = nullptr;
    int64_t POS = 0;  // from 0, never past the lump's end

    FILEWRAPPER() = default;
    FILEWRAPPER(const FILEWRAPPER&) = delete;
    FILEWRAPPER& operator=(const FILEWRAPPER&) = delete;
    ~FILEWRAPPER();
};
std::unique_ptr<FILEWRAPPER> FileWrapper_open(LUMP* lump);
// whence is SEEK_SET, SEEK_CUR or SEEK_END; the position is clamped to the
// lump. 0, or -1 for a bad whence.
int32_t FileWrapper_seek(FILEWRAPPER& fw, int64_t offset, int32_t whence);
// Reads whole items of size bytes only: the count of items read.
size_t FileWrapper_read(FILEWRAPPER& fw, void* buf, size_t size, size_t count);
void FileWrapper_close(std::unique_ptr<FILEWRAPPER> fw);
