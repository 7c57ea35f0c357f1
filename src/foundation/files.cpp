/*
 * Handles files and folders for the engine: numbered open files, probes, listings, deletion,
 * copies, moves, line lists, the temporary folder and SHA-1 hashes. Reading and writing of
 * contents goes through the file_service table, whose default functions map the numbers 1 to 255
 * onto POSIX descriptors and count file positions from 1. MAKEDIR and GET_TMPDIR record the
 * folders they make; KILLDIR deletes only what lies in a recorded folder or in one named like a
 * temporary folder. One mutex guards the number table, another the record of folders.
 */
#include "foundation/files.h"

#include <fcntl.h>
#include <nettle/sha1.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files_internal.h"
#include "foundation/folders.h"
#include "foundation/numbers.h"
#include "foundation/os_posix.h"
#include "foundation/os_posix_internal.h"
#include "foundation/paths.h"
#include "foundation/paths_internal.h"
#include "foundation/util.h"
#include "foundation/vector.h"

// Indexed by FileType when KILLDIR describes what it found, so the order has to follow that
// enumeration's values.
const char* const FILETYPE_NAMES[5] = {"nonexistent", "a file", "a directory", "a special file",
                                       "unreadable"};

// ---- Small helpers shared with the folders and config modules -----------------
namespace files_detail {

std::string join(const std::string& folder, const std::string& name) {
    return ADD_TRAILING_SLASH(folder) + name;
}

// realpath resolves links and ".." and needs a path that exists. Any failure gives an empty
// string, which remember_made_folder and inside_made_folder take as "no such folder". An empty
// path stands for the current folder.
std::string canonical(const std::string& path) {
    char buf[PATH_MAX];
    if (!realpath(path.empty() ? "." : path.c_str(), buf)) return std::string();
    return buf;
}

}  // namespace files_detail

using namespace files_detail;
using os_detail::current_folder;
using os_detail::folder_names;
using os_detail::getenv_str;
using paths_detail::mask_matches;

namespace {

// ---- The stand-in numbered-file service ---------------------------------------
constexpr int32_t max_fnum = 255;
std::mutex fd_mutex;
// Storing the descriptor + 1 lets zeroed memory mean "free" although 0 is a valid descriptor:
// descriptor 5 is kept as 6.
int fd_table[max_fnum + 1];  // 0 = free, else the descriptor + 1

// A free number holds 0, so the subtraction gives -1, the same answer as for a number out of
// range. Callers need only test for a negative result.
int fd_of(int32_t fnum) {
    if (fnum < 1 || fnum > max_fnum) return -1;
    std::lock_guard<std::mutex> lock(fd_mutex);
    return fd_table[fnum] - 1;
}

// Files are opened without waiting (a pipe in a game folder must not hang the
// program); only a regular file is kept, and then waits again like any file.
bool open_regular_file(int fd) {
    struct stat st;
    // fstat asks about the descriptor already open, so the file checked is the file used, even if
    // the path changes meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Only O_NONBLOCK is cleared; the other status flags are read back and kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return true;
}

// Gives 0 with a number in fnum, 1 for an empty path or when no number is free, and 2 when the
// file cannot be opened or is not a regular one. fnum is 0 after any failure.
int32_t own_open(const std::string& path, FileAccess access, int32_t& fnum) {
    fnum = 0;
    if (path.empty()) return 1;
    int fd = -1;
    const int flags = O_CLOEXEC | O_NONBLOCK;
    switch (access) {
        case FileAccess::read: fd = ::open(path.c_str(), O_RDONLY | flags); break;
        case FileAccess::write: fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | flags, 0666); break;
        case FileAccess::read_write:
            // Neither call truncates, so an existing file keeps its contents. Creation is tried
            // only when nothing is there; a refusal for lack of rights stays a refusal.
            fd = ::open(path.c_str(), O_RDWR | flags);
            if (fd < 0 && errno == ENOENT) fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0666);
            break;
    }
    if (fd < 0) return 2;
    // On failure open_regular_file has closed the descriptor itself, so nothing is left to release
    // here.
    if (!open_regular_file(fd)) return 2;
    std::lock_guard<std::mutex> lock(fd_mutex);
    // The lock is held from the search to the store, so two threads cannot claim the same number.
    for (int32_t n = 1; n <= max_fnum; n++) {
        if (fd_table[n] == 0) {
            fd_table[n] = fd + 1;
            fnum = n;
            return 0;
        }
    }
    ::close(fd);
    return 1;
}

int32_t own_close(int32_t fnum) {
    if (fnum < 1 || fnum > max_fnum) return 1;
    int fd;
    {
        std::lock_guard<std::mutex> lock(fd_mutex);
        fd = fd_table[fnum] - 1;
        // The number is freed before the descriptor is closed. The other way round, the system
        // could give the same descriptor to a new file while this entry still pointed to it. A
        // second close finds 0 here and returns 1.
        fd_table[fnum] = 0;
    }
    if (fd < 0) return 1;
    ::close(fd);
    return 0;
}

// -1 marks a number that is not open and keeps it apart from the 0 of an empty file;
// FILE_HASH_SHA1 depends on the difference.
int64_t own_lof(int32_t fnum) {
    struct stat st;
    const int fd = fd_of(fnum);
    if (fd < 0 || fstat(fd, &st) != 0) return -1;
    return st.st_size;
}

// lseek counts from 0, so position 1 becomes offset 0. Positions below 1 are refused before they
// can turn into a negative offset.
bool own_seek(int32_t fnum, int64_t pos) {
    const int fd = fd_of(fnum);
    return fd >= 0 && pos >= 1 && lseek(fd, pos - 1, SEEK_SET) >= 0;
}

// 0 means failure, as a real position is at least 1; EXTENDFILE tests for that.
int64_t own_tell(int32_t fnum) {
    const int fd = fd_of(fnum);
    if (fd < 0) return 0;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    return at < 0 ? 0 : at + 1;
}

// Fills all n bytes of buf and returns how many came from the file; a pos of -1 reads on from the
// current position. Reading 10 bytes at position 5 of an 8-byte file returns 4, sets the other 6
// to zero and leaves the position at 15.
size_t own_get(int32_t fnum, int64_t pos, void* buf, size_t n) {
    const int fd = fd_of(fnum);
    if (fd < 0 || (pos != -1 && !own_seek(fnum, pos))) {
        std::memset(buf, 0, n);
        return 0;
    }
    const off_t start = lseek(fd, 0, SEEK_CUR);
    size_t got = 0;
    while (got < n) {
        // One read may deliver less than asked, so the loop runs until n bytes, the end of the
        // file or an error. An interruption by a signal is simply retried.
        const ssize_t r = ::read(fd, static_cast<char*>(buf) + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    std::memset(static_cast<char*>(buf) + got, 0, n - got);
    // Reading past the end still moves past what was asked for.
    if (start >= 0) lseek(fd, start + static_cast<off_t>(n), SEEK_SET);
    return got;
}

// As in own_get, a pos of -1 means the current position. A false result can come after part of the
// data has been written.
bool own_put(int32_t fnum, int64_t pos, const void* buf, size_t n) {
    const int fd = fd_of(fnum);
    if (fd < 0 || (pos != -1 && !own_seek(fnum, pos))) return false;
    size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, static_cast<const char*>(buf) + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// A pipe or device is never opened for copying: opening a pipe would wait
// for a writer that never comes.
bool own_copyfile(const std::string& source, const std::string& destination) {
    return get_file_type(source) == fileTypeFile && copy_file_replacing(source, destination);
}

bool own_renamefile(const std::string& source, const std::string& destination) {
    if (::rename(source.c_str(), destination.c_str()) == 0) return true;
    DEBUG("rename(" + source + ", " + destination + ") failed: " + get_windows_error(errno));
    return false;
}

// ---- Folders this program made ----------------------------------------------
std::mutex made_mutex;
std::vector<std::string> made_folders;  // canonical paths

// The path has to exist by now, or nothing is recorded. The canonical form is stored because
// inside_made_folder compares canonical paths, and entries last for the whole run.
void remember_made_folder(const std::string& path) {
    const std::string c = canonical(path);
    if (c.empty()) return;
    std::lock_guard<std::mutex> lock(made_mutex);
    made_folders.push_back(c);
}

// The length test comes first, so a short name gives false instead of a read past its end.
bool is_digits(const std::string& s, size_t from, size_t count) {
    if (from + count > s.size()) return false;
    for (size_t i = from; i < from + count; i++)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// A canonical path lies in a folder of ours when it is, or is inside, a folder
// made in this run, or has a temporary folder of any run among its components.
bool inside_made_folder(const std::string& c) {
    if (c.empty()) return false;
    {
        std::lock_guard<std::mutex> lock(made_mutex);
        for (const std::string& m : made_folders) {
            // A common prefix is not enough: with /tmp/a recorded, /tmp/a/x matches but /tmp/ab
            // does not, because the next character is b and not a slash. A recorded path that
            // itself ends in a slash (the root) needs no further separator.
            if (c == m || (c.size() > m.size() && c.compare(0, m.size(), m) == 0 &&
                           (m.back() == '/' || c[m.size()] == '/')))
                return true;
        }
    }
    size_t start = 0;
    // Every component is tried, so a path deep inside a temporary folder matches too. The leading
    // slash yields an empty first component, which is_tmpdir_name turns down by its length.
    while (start < c.size()) {
        size_t end = c.find('/', start);
        if (end == std::string::npos) end = c.size();
        if (is_tmpdir_name(c.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

namespace files_detail {

bool is_tmpdir_name(const std::string& name) {
    // "qelmarin" + 14 digits + "." + 1 to 3 digits + ".tmp"
    const size_t prefix = 8, stamp = 14;
    // The shortest valid name has 8 + 14 + 1 + 1 + 4 = 28 characters. Once that length is certain,
    // the fixed offsets below stay within the string.
    if (name.size() < prefix + stamp + 1 + 1 + 4 || name.compare(0, prefix, "qelmarin") != 0) return false;
    if (!is_digits(name, prefix, stamp) || name[prefix + stamp] != '.') return false;
    if (name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
    // What remains between the dot and ".tmp" has to be the number: a name of 30 characters leaves
    // 30 - 4 - 23 = 3 digits, one of 31 leaves 4 and is refused.
    const size_t digits = name.size() - 4 - (prefix + stamp + 1);
    return digits >= 1 && digits <= 3 && is_digits(name, prefix + stamp + 1, digits);
}

}  // namespace files_detail

// Filled by position, so the order has to follow the members of FileServiceHooks. A replacement
// must keep what the callers below count on: 0 from open for success, positions from 1, and -1
// from lof for a number that is not open.
FileServiceHooks file_service = {own_open, own_close, own_lof, own_get, own_put, own_seek, own_tell,
                                 own_copyfile, own_renamefile};

// ---- Probes -----------------------------------------------------------------
bool FILEISREADABLE(const std::string& path) {
    if (path.empty()) {
        DEBUG("fileisreadable: no filename");
        return false;
    }
    // Folders, pipes and missing paths drop out before the open, which then is the real test of
    // the right to read.
    if (get_file_type(path) != fileTypeFile) return false;
    int32_t fnum = 0;
    const int32_t err = file_service.open(path, FileAccess::read, fnum);
    if (err != 0) {
        DEBUGINFO("fileisreadable: Error " + std::to_string(err) + " reading " + path);
        return false;
    }
    file_service.close(fnum);
    return true;
}

bool ISFILE(const std::string& path) { return FILEISREADABLE(path); }

// Nothing is opened here, so unlike FILEISREADABLE this does not ask whether the contents can be
// read.
bool REAL_ISFILE(const std::string& path) {
    if (path.empty()) {
        DEBUG("real_isfile: no filename");
        return false;
    }
    return get_file_type(path) == fileTypeFile;
}

// True only when nothing is at path. A folder gives false here and in ISFILE too, so the two are
// not opposites.
bool IS_NOT_FILE(const std::string& path) { return get_file_type(path) == fileTypeNonexistent; }

// get_file_type calls the empty path the current folder; an empty name is no
// folder to a caller asking whether a path names one.
bool ISDIR(const std::string& path) { return !path.empty() && get_file_type(path) == fileTypeDirectory; }

bool FILEISWRITEABLE(const std::string& path) {
    if (path.empty()) {
        DEBUG("fileiswriteable: no filename");
        return false;
    }
    struct stat st;
    // Noted before the open, because read_write creates a missing file and the difference would be
    // lost.
    const bool existed = stat(path.c_str(), &st) == 0;
    // Read-only is a property of the file: a user who may override permissions
    // (root) must still treat a file without write bits as read-only.
    if (existed && S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    int32_t fnum = 0;
    if (file_service.open(path, FileAccess::read_write, fnum) != 0) return false;
    file_service.close(fnum);
    // The file is there only because of this test, so it goes again.
    if (!existed) KILLFILE(path);
    return true;
}

bool DIRISWRITEABLE(const std::string& path) {
    const std::string d = path.empty() ? current_folder() : path;
    std::string probe;
    // If one of these files is present it must be writable itself: a folder that accepts new files
    // but holds a read-only one counts as not writable. qelmarin.gen is looked for only without
    // archinym.lmp.
    if (get_file_type(join(d, "archinym.lmp")) == fileTypeFile)
        probe = join(d, "archinym.lmp");
    else if (get_file_type(join(d, "qelmarin.gen")) == fileTypeFile)
        probe = join(d, "qelmarin.gen");
    if (!probe.empty() && !FILEISWRITEABLE(probe)) return false;
    // The folder is tested by creating a file in it, which FILEISWRITEABLE deletes afterwards. The
    // number makes it unlikely to meet a file already there.
    return FILEISWRITEABLE(join(d, "__testwrite_" + std::to_string(temp_name_number(100000)) + ".tmp"));
}

// ---- Listing ----------------------------------------------------------------
void FINDFILES(const std::string& directory, const std::string& namemask, int32_t filetype,
               bool findhidden, std::vector<std::string>& filelist) {
    // Emptied before the arguments are checked, so a refused call does not leave the caller's old
    // entries behind.
    filelist.clear();
    if (directory.empty()) {
        showbug("findfiles called with empty directory");
        return;
    }
    if (filetype != FIND_FILES && filetype != FIND_DIRS && filetype != FIND_FILES_AND_DIRS) {
        showbug("findfiles: bad filetype");
        return;
    }
    const std::string mask = namemask.empty() ? std::string("*.*") : namemask;
    for (const std::string& name : folder_names(directory)) {
        // The tests on the name alone come first, as get_file_type has to ask the file system
        // about each name that is left.
        if (name[0] == '.' && !findhidden) continue;
        if (!mask_matches(mask.c_str(), name.c_str())) continue;
        const bool is_folder = get_file_type(join(directory, name)) == fileTypeDirectory;
        // Whatever is not a folder counts as a file here, pipes and devices included.
        if (filetype == FIND_FILES && is_folder) continue;
        if (filetype == FIND_DIRS && !is_folder) continue;
        filelist.push_back(name);
    }
}

std::vector<std::string> list_files(const std::string& searchdir, const std::string& nmask,
                                    bool showhidden) {
    std::vector<std::string> names;
    FINDFILES(searchdir, nmask, FIND_FILES, showhidden, names);
    return names;
}

std::vector<std::string> list_subdirs(const std::string& searchdir, const std::string& nmask,
                                      bool showhidden) {
    std::vector<std::string> names;
    FINDFILES(searchdir, nmask, FIND_DIRS, showhidden, names);
    return names;
}

// lstat does not follow links, so a link adds nothing and one that points to a parent folder
// cannot cause endless recursion. The unsigned sum wraps at 2^32 and is returned as signed:
// 3000000000 bytes come out as -1294967296.
int32_t COUNT_DIRECTORY_SIZE(const std::string& directory) {
    uint32_t total = 0;
    for (const std::string& name : folder_names(directory)) {
        const std::string path = join(directory, name);
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode))
            total += static_cast<uint32_t>(st.st_size);
        else if (S_ISDIR(st.st_mode))
            total += static_cast<uint32_t>(COUNT_DIRECTORY_SIZE(path));
    }
    return static_cast<int32_t>(total);
}

// ---- Creating and deleting --------------------------------------------------
int32_t MAKEDIR(const std::string& directory) {
    if (ISDIR(directory)) {
        DEBUGINFO("makedir: " + directory + " already exists");
        return 0;
    }
    if (mkdir(directory.c_str(), 0777) != 0) {
        // errno is saved at once, since the calls that follow may change it.
        const int err = errno;
        if (err == EEXIST) return 0;
        DEBUG("Could not mkdir(" + directory + "): " + get_windows_error(err));
        return 1;
    }
    // Only a folder made by this very call is recorded; one found already there does not become
    // deletable for KILLDIR through it.
    remember_made_folder(directory);
    return 0;
}

bool KILLFILE(const std::string& filename) {
    if (unlink(filename.c_str()) == 0) return true;
    DEBUG("Could not remove(" + filename + "): " + get_windows_error(errno));
    return false;
}

// A missing file counts as success. Something other than a regular file, such as a folder, is left
// alone and gives true as well.
bool SAFEKILL(const std::string& filename) {
    if (REAL_ISFILE(filename)) return KILLFILE(filename);
    return true;
}

// Each recursion goes through all the checks again. Without recurse the folder's files are still
// deleted but its subfolders stay, and the rmdir at the end then fails with a log line.
void KILLDIR(const std::string& directory, bool recurse) {
    const std::string refusal = "killdir: refusing suspicious attempt to delete directory '" + directory + "'";
    struct stat lst;
    if (lstat(directory.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        // A link is removed as it is; what it points at is never touched.
        std::string parent = ".", name = directory;
        const size_t slash = directory.find_last_of('/');
        if (slash != std::string::npos) {
            parent = slash == 0 ? "/" : directory.substr(0, slash);
            name = directory.substr(slash + 1);
        }
        // Resolving the whole path would judge the link's target, so only the parent is resolved
        // and the link's own name added back: /tmp/a/link is split into /tmp/a and link.
        if (directory.size() < 5 || !inside_made_folder(join(canonical(parent), name))) {
            showbug(refusal);
            return;
        }
        KILLFILE(directory);
        return;
    }
    const FileType t = get_file_type(directory);
    if (t != fileTypeDirectory) {
        const std::string msg = "killdir: '" + directory + "' is not a directory, it is " +
                                SAFE_CAPTIONZ(FILETYPE_NAMES, t, "filetype") + ". Skipping.";
        if (t == fileTypeNonexistent)
            DEBUGINFO(msg);
        else
            VISIBLE_DEBUG(msg);
        return;
    }
    // Paths under five characters are refused outright, which rules out "/", "." and "/tmp"
    // whatever has been recorded. The canonical form is tested so that ".." or a link on the way
    // cannot pass for a place inside a recorded folder.
    if (directory.size() < 5 || !DIRISWRITEABLE(directory) || !inside_made_folder(canonical(directory))) {
        showbug(refusal);
        return;
    }
    std::vector<std::string> subfolders;
    for (const std::string& name : folder_names(directory)) {
        const std::string path = join(directory, name);
        struct stat st;
        // lstat sees a link to a folder as a link, so it goes to KILLFILE and the folder it points
        // at keeps its contents.
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            subfolders.push_back(path);
        else
            KILLFILE(path);
    }
    if (recurse)
        for (const std::string& sub : subfolders) KILLDIR(sub, true);
    if (rmdir(directory.c_str()) != 0)
        DEBUG("Could not rmdir(" + directory + "): " + get_windows_error(errno));
}

// ---- Copying and moving -----------------------------------------------------
bool WRITEABLECOPYFILE(const std::string& src, const std::string& dest) {
    // A false result can also mean that the copy was made but could not be set writable.
    if (!file_service.copyfile(src, dest)) return false;
    return setwriteable(dest, true);
}

// Does not create dest. A file that cannot be copied is passed over and the rest go on. With
// lowercase, Map.LMP arrives as map.lmp, and names that differ only in case end up as one file.
void COPYFILES(const std::string& src, const std::string& dest, bool copyhidden, bool lowercase) {
    std::vector<std::string> names;
    FINDFILES(src, "*", FIND_FILES, copyhidden, names);
    for (const std::string& name : names) {
        WRITEABLECOPYFILE(join(src, name), join(dest, lowercase ? LCASE_ASCII(name) : name));
    }
}

// An empty result means success, anything else is the message. After a failure, what was already
// copied stays at dest. New folders are made with MAKEDIR and so are recorded, which lets KILLDIR
// remove the copy later.
std::string COPYDIRECTORY(const std::string& src, const std::string& dest, bool copyhidden) {
    if (ISDIR(dest)) return "copydirectory: Destination \"" + dest + "\" must not already exist";
    if (MAKEDIR(dest) != 0) return "copydirectory: Couldn't create \"" + dest + "\"";
    std::vector<std::string> names;
    FINDFILES(src, "*", FIND_FILES, copyhidden, names);
    for (const std::string& name : names) {
        WRITEABLECOPYFILE(join(src, name), join(dest, name));
        // What counts is whether a readable file has arrived, not what the copy returned. A pipe
        // in src ends the copy here, since the default copyfile refuses it and FIND_FILES lists
        // it.
        if (!FILEISREADABLE(join(dest, name)))
            return "copydirectory: Couldn't copy file \"" + join(dest, name) + "\"";
    }
    FINDFILES(src, "*", FIND_DIRS, copyhidden, names);
    for (const std::string& name : names) {
        // A linked folder is copied as the same link: following it could copy
        // a folder into itself over and over, or drag in a tree from elsewhere.
        struct stat st;
        if (lstat(join(src, name).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            // readlink writes no terminating zero, so the target text is built from the returned
            // length.
            const ssize_t n = readlink(join(src, name).c_str(), target, sizeof target - 1);
            if (n <= 0 || symlink(std::string(target, static_cast<size_t>(n)).c_str(), join(dest, name).c_str()) != 0)
                return "copydirectory: Couldn't copy \"" + join(dest, name) + "\"";
            continue;
        }
        std::string err = COPYDIRECTORY(join(src, name), join(dest, name), copyhidden);
        if (!err.empty()) return err;
    }
    return "";
}

// The default renamefile works within one file system only; the fallback to copying exists in
// OS_SHELL_MOVE alone.
bool LOCAL_FILE_MOVE(const std::string& frompath, const std::string& topath) {
    SAFEKILL(topath);
    return file_service.renamefile(frompath, topath);
}

namespace {

// Deletes a tree that has just been copied elsewhere by a move; links are
// removed, never followed.
void remove_moved_tree(const std::string& directory) {
    // Unlike KILLDIR this does not look at the recorded folders, because the source of a move may
    // be any folder. It must therefore be called only once the copy is known to be complete.
    for (const std::string& name : folder_names(directory)) {
        const std::string path = join(directory, name);
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            remove_moved_tree(path);
        else
            KILLFILE(path);
    }
    if (rmdir(directory.c_str()) != 0) DEBUG("Could not rmdir(" + directory + "): " + get_windows_error(errno));
}

}  // namespace

bool OS_SHELL_MOVE(const std::string& src, const std::string& dest) {
    // If KILLDIR refuses a folder that has contents, the move cannot replace it and ends below
    // with a message.
    if (FILEISREADABLE(dest))
        SAFEKILL(dest);
    else if (ISDIR(dest))
        KILLDIR(dest, true);
    // Asked before the move, since src is gone afterwards and the last check has to know which
    // kind to look for.
    const bool src_is_file = FILEISREADABLE(src);
    if (!src_is_file && !ISDIR(src)) {
        DEBUG("os_shell_move: src file " + src + " does not exist");
        return false;
    }
    if (::rename(src.c_str(), dest.c_str()) != 0) {
        const int err = errno;
        // rename gives EXDEV when the two paths are on different file systems, and only that leads
        // to copying. Any other error ends the move with src still in place.
        if (err != EXDEV) {
            VISIBLE_DEBUG("os_shell_move: move failed: " + get_windows_error(err));
            return false;
        }
        // Another file system: copy, and delete the source only once the copy is whole.
        if (src_is_file) {
            if (!file_service.copyfile(src, dest)) {
                VISIBLE_DEBUG("os_shell_move: move failed: couldn't copy " + src);
                return false;
            }
            KILLFILE(src);
        } else {
            const std::string e = COPYDIRECTORY(src, dest, true);
            if (!e.empty()) {
                VISIBLE_DEBUG("os_shell_move: move failed: " + e);
                return false;
            }
            remove_moved_tree(src);
        }
    }
    const bool ok = src_is_file ? FILEISREADABLE(dest) : ISDIR(dest);
    if (!ok) DEBUG("os_shell_move: dest file not created: " + dest);
    return ok;
}

// The source is checked first so that a missing file and a failed copy get different messages. A
// copy that claims success but leaves no readable file is reported as an engine fault.
bool CONFIRMED_COPY(const std::string& srcfile, const std::string& destfile) {
    if (!FILEISREADABLE(srcfile)) {
        VISIBLE_DEBUG("ERROR: file " + srcfile + " was missing");
        return false;
    }
    if (!file_service.copyfile(srcfile, destfile)) {
        VISIBLE_DEBUG("ERROR: couldn't copy file to " + destfile);
        return false;
    }
    if (FILEISREADABLE(destfile)) {
        setwriteable(destfile, true);
        return true;
    }
    showbug("Couldn't copy file to " + destfile + ", although copyfile() succeeded");
    return false;
}

bool CONFIRMED_COPYDIRECTORY(const std::string& src, const std::string& dest) {
    const std::string e = COPYDIRECTORY(src, dest, true);
    if (e.empty()) return true;
    VISIBLE_DEBUG(e);
    if (ISDIR(dest)) KILLDIR(dest, true);
    return false;
}

// ---- Whole files and line lists ---------------------------------------------
namespace {

// The whole of an open file; the file is closed.
std::string read_and_close(int32_t fnum) {
    const int64_t len = file_service.lof(fnum);
    std::string data(static_cast<size_t>(len > 0 ? len : 0), '\0');
    // get returns the bytes actually read, and the string is cut to that, so its zero padding does
    // not reach the caller if the file shrank after lof.
    if (!data.empty()) data.resize(file_service.get(fnum, 1, data.data(), data.size()));
    file_service.close(fnum);
    return data;
}

// Writes data from the start of an open file and closes it.
bool write_and_close(int32_t fnum, const std::string& data) {
    // Empty data needs no put, because opening for writing has already emptied the file.
    const bool ok = data.empty() || file_service.put(fnum, 1, data.data(), data.size());
    file_service.close(fnum);
    return ok;
}

}  // namespace

// A missing file and an empty one both give an empty string; LINES_FROM_FILE can tell them apart.
std::string READ_FILE(const std::string& filename) {
    int32_t fnum = 0;
    if (file_service.open(filename, FileAccess::read, fnum) != 0) return "";
    return read_and_close(fnum);
}

namespace {

// Splits at line feeds, dropping one carriage return before each; a last line
// without a line feed still counts, an empty tail does not.
void split_lines(const std::string& data, std::vector<std::string>& lines) {
    lines.clear();
    size_t start = 0;
    // For "a\r\nb" the first pass finds the line feed at 2 and steps back to 1, giving "a"; the
    // second starts at 3, finds none and takes "b". After a final line feed start equals the size,
    // so no empty line is added.
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = data.size();
        size_t stop = end;
        if (stop > start && data[stop - 1] == '\r') stop--;
        lines.push_back(data.substr(start, stop - start));
        start = end + 1;
    }
}

bool write_whole_file(const std::string& filename, const std::string& data) {
    int32_t fnum = 0;
    if (file_service.open(filename, FileAccess::write, fnum) != 0) return false;
    return write_and_close(fnum, data);
}

}  // namespace

// Drops trailing spaces, but not tabs, and ends each line with one line feed, the last one too:
// "ab  \r\ncd" becomes "ab\ncd\n".
std::string STRING_FROM_FILE(const std::string& filename) {
    std::vector<std::string> lines;
    split_lines(READ_FILE(filename), lines);
    std::string out;
    for (std::string& line : lines) {
        const size_t keep = line.find_last_not_of(' ');
        line.resize(keep == std::string::npos ? 0 : keep + 1);
        out += line;
        out += '\n';
    }
    return out;
}

void STRING_TO_FILE(const std::string& string_to_write, const std::string& filename) {
    std::string data = string_to_write;
    // split_lines drops the carriage returns added here, so the text reads back with plain line
    // feeds.
    REPLACESTR(data, "\n", "\r\n");
    write_whole_file(filename, data);
}

// An empty file is a success without lines. A failure leaves strarray empty too, so only the
// result tells the two apart.
bool LINES_FROM_FILE(std::vector<std::string>& strarray, const std::string& filename, bool expect_exists) {
    strarray.clear();
    int32_t fnum = 0;
    const int32_t err = file_service.open(filename, FileAccess::read, fnum);
    // The default open also gives 2 for a folder or a refused file, so the path is looked at again
    // before the file is called missing. That case is silent without expect_exists; other failures
    // are shown regardless.
    if (err == 2 && IS_NOT_FILE(filename)) {
        if (expect_exists) showerror("Missing file: " + filename);
        return false;
    }
    if (err != 0) {
        showerror("lines_from_file: Couldn't open " + filename);
        return false;
    }
    split_lines(read_and_close(fnum), strarray);
    return true;
}

// The line ending follows the last line as well: "a" and "b" with "\n" give "a\nb\n". An empty
// list produces an empty file.
bool LINES_TO_FILE(const std::vector<std::string>& strarray, const std::string& filename,
                   const std::string& lineending) {
    size_t total = 0;
    for (const std::string& line : strarray) total += line.size() + lineending.size();
    std::string data;
    data.reserve(total);
    for (const std::string& line : strarray) {
        data += line;
        data += lineending;
    }
    int32_t fnum = 0;
    if (file_service.open(filename, FileAccess::write, fnum) != 0) {
        showerror("lines_to_file: Couldn't open " + filename);
        return false;
    }
    return write_and_close(fnum, data);
}

// Trailing spaces are kept here, unlike in STRING_FROM_FILE.
std::string STRING_FROM_FIRST_LINE_OF_FILE(const std::string& filename) {
    std::vector<std::string> lines;
    split_lines(READ_FILE(filename), lines);
    return lines.empty() ? std::string() : lines[0];
}

// Opening with read_write creates a missing file; nothing is written, so an existing one keeps its
// contents.
void TOUCHFILE(const std::string& filename) {
    int32_t fnum = 0;
    if (file_service.open(filename, FileAccess::read_write, fnum) != 0) {
        DEBUG("touchfile(): could not open " + filename);
        return;
    }
    file_service.close(fnum);
}

// A file of 10 bytes extended to 16 gets 6 zeros from position 11. One that is long enough, or a
// number that is not open, is left as it is. The caller's position is put back because put moves
// it.
void EXTENDFILE(int32_t fh, int64_t length) {
    const int64_t len = file_service.lof(fh);
    if (len < 0 || len >= length) return;
    const int64_t here = file_service.tell(fh);
    const std::string zeros(static_cast<size_t>(length - len), '\0');
    file_service.put(fh, len + 1, zeros.data(), zeros.size());
    if (here > 0) file_service.seek(fh, here);
}

// ---- The temporary folder ---------------------------------------------------
namespace {

// The name has to keep the form that is_tmpdir_name accepts, because KILLDIR recognises the
// temporary folders of earlier runs by it. A larger limit than 1000 could give more than the three
// digits allowed there.
std::string tmpdir_name() {
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    return std::string("qelmarin") + stamp + "." + std::to_string(temp_name_number(1000)) + ".tmp";
}

}  // namespace

// The first writable base wins, in the order TMPDIR, /tmp, the program's folder, the current
// folder. Failure ends the program, so callers need not test the result, which ends in a slash.
std::string GET_TMPDIR() {
    // Unset or empty variables are skipped rather than read as the current folder.
    std::vector<std::string> bases;
    const std::string env = getenv_str("TMPDIR");
    if (!env.empty()) bases.push_back(env);
    bases.push_back("/tmp");
    const std::string prog = program_dir();
    if (!prog.empty()) bases.push_back(prog);
    bases.push_back(current_folder());
    std::string base;
    for (const std::string& b : bases) {
        if (DIRISWRITEABLE(b)) {
            base = b;
            break;
        }
    }
    if (base.empty()) FATALERROR("Unable to find any writable temp dir");
    if (!ISDIR(base) && MAKEDIR(base) != 0) FATALERROR("Temp directory " + base + " missing and unable to create it");
    // A relative TMPDIR is tied to the current folder now, so the result still holds if that
    // folder changes later.
    if (base[0] != '/') base = join(current_folder(), base);

    // mkdir never reuses an existing folder or link: a name already taken
    // (by an earlier run, or by anyone else) gets a new random number.
    std::string path;
    for (int attempt = 0; attempt < 1000; attempt++) {
        const std::string p = join(base, tmpdir_name());
        if (mkdir(p.c_str(), 0700) == 0) {
            path = p;
            break;
        }
        // Only a name already taken is worth another attempt; other errors would most likely meet
        // the next name as well.
        if (errno != EEXIST) {
            FATALERROR("Unable to create temp directory " + p + "/");
        }
    }
    if (path.empty()) FATALERROR("Unable to create temp directory " + join(base, "qelmarin*.tmp"));
    chmod(path.c_str(), 0700);  // whatever the umask
    remember_made_folder(path);
    return path + "/";
}

// ---- Hashes -----------------------------------------------------------------
void FILE_HASH_SHA1(int32_t fnum, uint8_t digest[20]) {
    // The number stays open, and after success its position is just past the last byte hashed. A
    // failed read or a number that is not open gives a digest of zeros.
    sha1_ctx ctx;
    sha1_init(&ctx);
    int64_t left = file_service.lof(fnum);
    if (left < 0) {
        // Not an open file: no digest of "no data" for it.
        DEBUG("file_hash: fgetiob failed!");
        std::memset(digest, 0, 20);
        return;
    }
    file_service.seek(fnum, 1);
    // Large reads: live reload hashes whole map lumps while the game runs.
    constexpr int64_t chunk = 65536;
    std::vector<uint8_t> buf(static_cast<size_t>(chunk));
    int64_t pos = 1;
    while (left > 0) {
        const size_t want = static_cast<size_t>(left < chunk ? left : chunk);
        // pos is passed each time because get moves past all it was asked for even when it
        // delivers less, so reading on from the current position could skip bytes. A file of
        // 100000 bytes is read as 65536 and 34464, and pos ends at 100001.
        const size_t got = file_service.get(fnum, pos, buf.data(), want);
        // Bytes are still due but none came, so the file was cut short or cannot be read; a digest
        // of only its first part is not handed out.
        if (got == 0) {
            DEBUG("file_hash: fgetiob failed!");
            std::memset(digest, 0, 20);
            return;
        }
        sha1_update(&ctx, got, buf.data());
        left -= static_cast<int64_t>(got);
        pos += static_cast<int64_t>(got);
    }
    sha1_digest(&ctx, SHA1_DIGEST_SIZE, digest);
    file_service.seek(fnum, pos);
}

// A file that cannot be opened gives the same zero digest as a failed read, so FILE_HASH64 returns
// 0 for both.
void FILE_HASH_SHA1(const std::string& filename, uint8_t digest[20]) {
    int32_t fnum = 0;
    if (file_service.open(filename, FileAccess::read, fnum) != 0) {
        DEBUG("file_hash: couldn't open " + filename);
        std::memset(digest, 0, 20);
        return;
    }
    FILE_HASH_SHA1(fnum, digest);
    file_service.close(fnum);
}

namespace {

// Uses the first 8 of the 20 bytes with the first one highest, so the value is the same on any
// byte order. Six zero bytes followed by 1 and 2 give 258; a first byte of 128 or more makes the
// result negative.
int64_t digest_to_hash64(const uint8_t digest[20]) {
    uint64_t v = 0;
    for (int i = 0; i < 8; i++) v = (v << 8) | digest[i];
    return static_cast<int64_t>(v);
}

}  // namespace

int64_t FILE_HASH64(const std::string& filename) {
    uint8_t digest[20];
    FILE_HASH_SHA1(filename, digest);
    return digest_to_hash64(digest);
}

int64_t FILE_HASH64(int32_t fnum) {
    uint8_t digest[20];
    FILE_HASH_SHA1(fnum, digest);
    return digest_to_hash64(digest);
}

// The high half of each byte comes first, so 0x3f gives "3f", and the result has 40 characters.
std::string SHA1_TO_STRING(const uint8_t digest[20]) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 20; i++) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

uint32_t STRHASH(const std::string& s) { return stringhash(s); }

bool IS_TMPDIR_NAME(const std::string& name) {
    return files_detail::is_tmpdir_name(name);
}
