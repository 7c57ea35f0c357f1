// The file layer: every file the program opens by number goes through OPENFILE,
// which decodes one flags word, asks the optional filter what to do with the
// file, opens it and keeps an entry for it in the table of open files.
//
// Below OPENFILE sits the program's own numbered-file service: a file number
// 1..255 stands for one open stream with its mode, access and encoding. All
// positions of that service are 1-based byte positions (1 = first byte), and
// -1 means "the current position". Reading past the end of a file gives zero
// bytes for the missing part; writing past the end extends the file, the gap
// reading as zeros. Every function here may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/os_posix.h"

// ---- Flags word of OPENFILE: one value of each family ORed together --------
enum OPENBits : int32_t {
    OR_ERROR = 0x1,
    // With FOR_BINARY | ACCESS_WRITE: create the file, failing when the name
    // exists in any form (a link included), so nothing already there is ever
    // written through. For files that are renamed into place afterwards.
    CREATE_NEW = 0x2,
    FOR_BINARY = 0x10000,
    FOR_INPUT = 0x20000,
    FOR_OUTPUT = 0x40000,
    FOR_APPEND = 0x80000,
    FOR_MASK = 0xF0000,
    ACCESS_ANY = 0x100000,
    ACCESS_READ = 0x200000,
    ACCESS_WRITE = 0x400000,
    ACCESS_READ_WRITE = 0x800000,
    ACCESS_MASK = 0xF00000,
    ENCODING_ASCII = 0x1000000,
    ENCODING_UTF8 = 0x2000000,
    ENCODING_UTF16 = 0x4000000,
    ENCODING_UTF32 = 0x8000000,
    ENCODING_MASK = 0xF000000,
};

// What a filter tells OPENFILE to do with a file.
enum FilterActionEnum : int32_t {
    HOOK = 1,       // open it as a hooked file (writes guarded, changes reported)
    DONT_HOOK = 2,  // open it normally
    DENY = 3,       // refuse the open (the filter reports why)
    HIDE = 4,       // act as if the file did not exist
};

// writable and writes_allowed are stored flags (YES = -1, NO = 0).
using FnOpenCallback = FilterActionEnum (*)(const std::string& filename, int32_t writable,
                                            int32_t writes_allowed);

// One per file opened through OPENFILE; the layer owns them.
struct FileInfo {
    std::string name;  // exactly as passed to OPENFILE
    bool hooked = false;
    bool dirty = false;           // something was written to the hooked file
    bool reported_error = false;  // a refused write has been shown once already
};

// Run-time error numbers that OPENFILE returns.
constexpr int32_t FILE_ERR_ILLEGAL = 1;    // every refusal
constexpr int32_t FILE_ERR_NOT_FOUND = 2;  // the OS cannot open it, or HIDE
constexpr int32_t FILE_ERR_IO = 3;         // any other failure of the OS

// Opens filename with the flags; fnum receives the file number, 0 on any failure.
// Returns 0 on success, else one of the numbers above. After a failure the table
// holds no entry for the attempt.
int32_t OPENFILE(const std::string& filename, int32_t openbits, int32_t& fnum);

// Copies source over destination (an existing destination is replaced), asking
// the filter about the destination first. True when the copy was made.
bool copyfile(const std::string& source, const std::string& destination);
// Renames source to destination, asking the filter about both. True on success.
bool renamefile(const std::string& source, const std::string& destination);

// Installs a filter (or null), sets whether hooked files may be written, and
// stores the address of the caller's channel variable (or null), over which
// changed hooked files are reported. Called by the main thread before test
// play starts; only read afterwards.
void set_OPEN_hook(FnOpenCallback lumpfile_filter, bool lump_writes_allowed, IPCChannel* channel);
// Writes allowed again and no channel; the filter stays installed.
void clear_OPEN_hook();

// The name recorded for an open file number, or "<Non-OPENFILE file>".
std::string get_filename(int32_t fnum);
// Logs every entry of the table of open files and how many there are.
void dump_openfiles();
// Reports a changed hooked file over the stored channel as "M <file name>".
void send_lump_modified_msg(const std::string& filename);

// The test-play filter: files of the game's working folder open read-only, and
// a write-open of one is refused; names ending in "_debug.txt" or ".tmp" and
// everything outside the folder are left alone. Paths are compared after
// resolving them (links, "//", "./", ".."), so no other spelling escapes.
FilterActionEnum INWORKINGDIR(const std::string& filename, int32_t writable,
                              int32_t writes_allowed);
// Hooks every file except names ending in "_debug.txt". Nothing installs it.
FilterActionEnum HOOK_ALL_FILES(const std::string& filename, int32_t writable,
                                int32_t writes_allowed);

// Reads lines from the channel into line_in until one begins with
// wait_for_prefix (true); other lines are dropped with a log line. False after
// timeout_ms milliseconds in all, or when the channel is or becomes closed.
bool CHANNEL_WAIT_FOR_MSG(IPCChannel& channel, const std::string& wait_for_prefix,
                          std::string& line_in, int32_t timeout_ms);

// YES until the editor link installs the test-play filter; the slice editor
// reads it before saving into the working folder.
extern int32_t CAN_WRITE_TO_WORKINGDIR;

// Puts this layer behind the foundation's file service (foundation/files.h),
// so that the whole-file operations open, copy and rename through OPENFILE and
// its filter. Done when the program starts; calling it again changes nothing.
void install_file_layer_service();

// ---- Seam to the main program ---------------------------------------------------
struct FileLayerHooks {
    // The game's working folder (the main program's WORKINGDIR); INWORKINGDIR
    // protects nothing while this is null or the folder is empty.
    const std::string* workingdir = nullptr;
};
extern FileLayerHooks filelayer_hooks;

// Pushes what was written to the open file onto the disk (the stream's
// buffer, then fsync). False for a bad number or when the system refuses.
bool file_sync(int32_t fnum);
// Makes the entries of the folder that holds path (its names, such as one a
// rename just changed) lasting on the disk. False when it cannot.
bool sync_folder_of(const std::string& path);

// ---- The numbered-file service ------------------------------------------------
// Closes the file (through the layer's close wrapper). Returns 0,
// FILE_ERR_ILLEGAL for a number that is not open, or FILE_ERR_IO when the last
// buffered bytes could not be written.
int32_t file_close(int32_t fnum);
// True while fnum is an open file number.
bool file_is_open(int32_t fnum);
// Reads n bytes at pos (1-based, -1 current) into buf; what lies past the end is
// zero-filled. Returns how many bytes really came from the file.
size_t file_get(int32_t fnum, int64_t pos, void* buf, size_t n);
// Writes n bytes at pos (1-based, -1 current; text files opened for appending
// always write at the end). True when all were written; a write to a protected
// hooked file is refused.
bool file_put(int32_t fnum, int64_t pos, const void* buf, size_t n);
// Moves to pos (1-based). False for a bad number or position.
bool file_seek(int32_t fnum, int64_t pos);
// The 1-based position of the next byte, 0 for a bad number.
int64_t file_tell(int32_t fnum);
// The file's length in bytes, -1 for a bad number.
int64_t file_lof(int32_t fnum);
// True when the position is at or past the end (or the number is bad).
bool file_eof(int32_t fnum);
// Reads one line: bytes up to a line feed (dropped, with a carriage return
// before it). False at the end of the file, leaving line empty.
bool file_line_input(int32_t fnum, std::string& line);

// The stream's own operations, passed straight through (no caller needs them
// yet): offsets count from 0 as the C streams count them, whence is SEEK_SET,
// SEEK_CUR or SEEK_END. Seek gives 0 or -1; tell gives -1 for a bad number;
// read gives the whole items of size bytes read.
int32_t file_wrapper_seek(int32_t fnum, int64_t offset, int32_t whence);
int64_t file_wrapper_tell(int32_t fnum);
size_t file_wrapper_read(int32_t fnum, void* buf, size_t size, size_t count);

// The part of a path after its last "/" or "\".
std::string trimpath(const std::string& filename);
