// Files and folders as wholes: what a path is, listing a folder, creating and
// deleting files and folders, copying and moving, whole-file text reads and
// writes, the run's private temporary folder, and file hashes.
//
// Paths are engine strings; "/" is the separator this module inserts when it
// joins a folder and a name. Flags are bool here; nothing throws, failures are
// logged or reported with the texts of each operation and the result says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The texts of the path types get_file_type reports, by type number:
// 0 nonexistent, 1 file, 2 directory, 3 special file, 4 unreadable.
extern const char* const FILETYPE_NAMES[5];

// ---- Probes -----------------------------------------------------------------
// A regular file that opens for reading (closed again at once). Same as ISFILE.
bool FILEISREADABLE(const std::string& path);
bool ISFILE(const std::string& path);
// A regular file, without opening it.
bool REAL_ISFILE(const std::string& path);
// Nothing exists at the path.
bool IS_NOT_FILE(const std::string& path);
// An existing folder; the empty path is none.
bool ISDIR(const std::string& path);
// The file opens for reading and writing; a file made by the probe is deleted
// again. A file without any write permission bit counts as read-only, also for
// a user the system would let write it.
bool FILEISWRITEABLE(const std::string& path);
// A file can be written in the folder: a read-only "archinym.lmp" or
// "qelmarin.gen" there makes it NO. The empty path is the current folder.
bool DIRISWRITEABLE(const std::string& path);

// ---- Listing and sizes ------------------------------------------------------
// The kinds FINDFILES lists.
constexpr int32_t FIND_FILES = 1;
constexpr int32_t FIND_DIRS = 2;
constexpr int32_t FIND_FILES_AND_DIRS = 10;

// Empties filelist, then appends the names (without folder) of the entries of
// directory that match namemask ("*" and "?", any letter case; "" and "*.*"
// match every name). Hidden entries (names starting with ".") only with
// findhidden; "." and ".." never. The folder's own order, unsorted.
void FINDFILES(const std::string& directory, const std::string& namemask, int32_t filetype,
               bool findhidden, std::vector<std::string>& filelist);
// The files, and the subfolders, of searchdir that match nmask: FINDFILES of
// that kind, as a new list.
std::vector<std::string> list_files(const std::string& searchdir, const std::string& nmask,
                                    bool showhidden);
std::vector<std::string> list_subdirs(const std::string& searchdir, const std::string& nmask,
                                      bool showhidden);
// Bytes in all files of the folder and its subfolders, hidden ones included;
// links are not followed. Wraps at 32 bits.
int32_t COUNT_DIRECTORY_SIZE(const std::string& directory);

// ---- Creating and deleting --------------------------------------------------
// One level; 0 when made or already there, 1 on failure. A folder made here
// counts as the program's own, which KILLDIR requires.
int32_t MAKEDIR(const std::string& directory);
// Deletes a file (never a folder; a link is removed, not its target).
bool KILLFILE(const std::string& filename);
// KILLFILE when a regular file is there; true when there is nothing to delete.
bool SAFEKILL(const std::string& filename);
// Deletes the folder's files and, with recurse, its subfolders, then the folder.
// Symbolic links are removed, never followed. Only folders this program made
// (MAKEDIR, GET_TMPDIR, or a temporary folder of an earlier run, known by its
// name) and what lies inside them are deleted; anything else, a path of fewer
// than 5 characters and a folder that fails the write probe are refused.
void KILLDIR(const std::string& directory, bool recurse);

// ---- Copying and moving -----------------------------------------------------
// copyfile, then the copy made writable. True when both succeeded.
bool WRITEABLECOPYFILE(const std::string& src, const std::string& dest);
// Copies the files (not subfolders) of src into the existing folder dest;
// failures are not reported. lowercase gives the copies lower-cased names.
void COPYFILES(const std::string& src, const std::string& dest, bool copyhidden, bool lowercase);
// Copies a folder tree into dest, which must not exist. "" on success, else the
// first failure's text; what was copied so far stays.
std::string COPYDIRECTORY(const std::string& src, const std::string& dest, bool copyhidden);
// Deletes topath, then renames. Only within one file system.
bool LOCAL_FILE_MOVE(const std::string& frompath, const std::string& topath);
// Moves a file or folder, also across file systems (copied, then the source
// deleted); an existing destination is cleared first.
bool OS_SHELL_MOVE(const std::string& src, const std::string& dest);
// A checked copy of one file, and of a folder tree (a partial copy is deleted).
bool CONFIRMED_COPY(const std::string& srcfile, const std::string& destfile);
bool CONFIRMED_COPYDIRECTORY(const std::string& src, const std::string& dest);

// ---- Whole files and line lists ---------------------------------------------
// Each line with trailing spaces removed and followed by "\n"; "" when the
// file cannot be opened.
std::string STRING_FROM_FILE(const std::string& filename);
// The text with every "\n" written as "\r\n", as the file's whole contents.
void STRING_TO_FILE(const std::string& string_to_write, const std::string& filename);
// The file's lines (a line ends at a line feed; a carriage return before it
// is dropped). False when it cannot be read; "Missing file: " is shown only
// when expect_exists.
bool LINES_FROM_FILE(std::vector<std::string>& strarray, const std::string& filename,
                     bool expect_exists);
// Every line followed by lineending, as the file's whole contents.
bool LINES_TO_FILE(const std::vector<std::string>& strarray, const std::string& filename,
                   const std::string& lineending = "\r\n");
// The file's bytes; "" when it cannot be read.
std::string READ_FILE(const std::string& filename);
std::string STRING_FROM_FIRST_LINE_OF_FILE(const std::string& filename);
// Creates an empty file when missing; an existing one keeps its contents.
void TOUCHFILE(const std::string& filename);
// Pads an open file with zero bytes up to length, keeping its position.
void EXTENDFILE(int32_t fh, int64_t length);

// ---- The temporary folder ---------------------------------------------------
// Creates the run's private temporary folder and returns its absolute path
// ending in "/". The folder is new (never an existing folder or link), owner
// only (mode 0700), named "qelmarin" + yyyymmddhhmmss + "." + 0..999 + ".tmp".
// No usable base ends the program with FATALERROR.
std::string GET_TMPDIR();
// Whether a folder name follows the rule of GET_TMPDIR's names.
bool IS_TMPDIR_NAME(const std::string& name);

// ---- Hashes -----------------------------------------------------------------
// SHA-1 of the whole file; all zeros when it cannot be read. The file-number
// form hashes an open binary file from its first byte and leaves the position
// at its end.
void FILE_HASH_SHA1(const std::string& filename, uint8_t digest[20]);
void FILE_HASH_SHA1(int32_t fnum, uint8_t digest[20]);
// The first 8 digest bytes as a big-endian number; 0 for a missing file.
int64_t FILE_HASH64(const std::string& filename);
int64_t FILE_HASH64(int32_t fnum);
// 40 lower-case hexadecimal digits.
std::string SHA1_TO_STRING(const uint8_t digest[20]);
// The system's 32-bit string hash over the string's bytes.
uint32_t STRHASH(const std::string& s);

// ---- Seam to the file layer -------------------------------------------------
// Every open, copy and rename of this module goes through these, so that the
// storage file layer (a higher floor) can put OPENFILE, copyfile and
// renamefile behind them and its filter sees them. Until it does, a small
// service of our own stands in with the same conventions: file numbers 1..255,
// open results 0 ok, 1 refused, 2 not found; positions are 1-based, -1 is the
// current position; reading past the end gives zero bytes.
enum class FileAccess {
    read,        // the file must exist
    write,       // created or truncated
    read_write,  // created when missing, never truncated
};
struct FileServiceHooks {
    int32_t (*open)(const std::string& path, FileAccess access, int32_t& fnum);
    int32_t (*close)(int32_t fnum);
    int64_t (*lof)(int32_t fnum);
    // Returns how many bytes really came from the file; the rest is zeroed.
    size_t (*get)(int32_t fnum, int64_t pos, void* buf, size_t n);
    bool (*put)(int32_t fnum, int64_t pos, const void* buf, size_t n);
    bool (*seek)(int32_t fnum, int64_t pos);
    int64_t (*tell)(int32_t fnum);
    // A replacing copy, and a rename within one file system.
    bool (*copyfile)(const std::string& source, const std::string& destination);
    bool (*renamefile)(const std::string& source, const std::string& destination);
};
extern FileServiceHooks file_service;
