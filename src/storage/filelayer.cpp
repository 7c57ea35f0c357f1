#include "storage/filelayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/common.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/util.h"

int32_t CAN_WRITE_TO_WORKINGDIR = YES;
FileLayerHooks filelayer_hooks;

namespace {

constexpr int kMaxFileNumber = 255;
constexpr int kTableSize = 257;  // entry n + 1 belongs to file number n

// ---- The numbered-file service underneath OPENFILE ----------------------------

enum class Mode { binary, input, output, append };

struct RtFile;
struct FileOps {
    size_t (*read)(RtFile& f, void* buf, size_t n);
    bool (*write)(int32_t fnum, RtFile& f, const void* buf, size_t n);
    int32_t (*close)(int32_t fnum, RtFile& f);
};

struct RtFile {
    FILE* fp = nullptr;
    Mode mode = Mode::binary;
    int32_t access = ACCESS_READ_WRITE;  // effective, for binary files
    int32_t encoding = ENCODING_ASCII;
    const FileOps* ops = nullptr;
    bool last_was_write = false;
};

// The run time's single lock: number allocation, the open itself and every
// operation on an open stream. Recursive, because reporting from inside an
// operation may log through a file of its own. Never destroyed, like the
// table below, so that files closed during shut-down still work.
std::recursive_mutex& runtime_mutex() {
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}
using RuntimeLock = std::lock_guard<std::recursive_mutex>;
RtFile* rtfiles[kMaxFileNumber + 1] = {};

// Guards openfiles; constant-initialised, so it exists before any code runs.
constinit std::mutex openfiles_mutex;
FileInfo* openfiles[kTableSize] = {};

// Set by the main thread before test play; a broken channel may reset them
// from whichever thread closes a file, hence atomics.
std::atomic<FnOpenCallback> pfnLumpfileFilter{nullptr};
std::atomic<bool> allow_lump_writes{true};
std::atomic<IPCChannel*> lump_updates_channel{nullptr};
std::atomic<bool> lock_lumps{false};  // never set: hooked files are not locked on this platform

bool valid_number(int32_t fnum) {
    return fnum >= 1 && fnum <= kMaxFileNumber;
}

RtFile* rtfile(int32_t fnum) {
    return valid_number(fnum) ? rtfiles[fnum] : nullptr;
}

// The C streams need a seek between a write and a following read (and back).
void switch_direction(RtFile& f, bool to_write) {
    if (f.last_was_write != to_write) {
        std::fseek(f.fp, 0, SEEK_CUR);
        f.last_was_write = to_write;
    }
}

size_t raw_read(RtFile& f, void* buf, size_t n) {
    switch_direction(f, false);
    size_t got = std::fread(buf, 1, n, f.fp);
    if (got < n) {
        std::memset(static_cast<char*>(buf) + got, 0, n - got);
        std::clearerr(f.fp);
    }
    return got;
}

bool raw_write(int32_t, RtFile& f, const void* buf, size_t n) {
    switch_direction(f, true);
    if (n == 0) return true;
    bool ok = std::fwrite(buf, 1, n, f.fp) == n;
    if (!ok) std::clearerr(f.fp);
    return ok;
}

int32_t raw_close(RtFile& f) {
    int rc = std::fclose(f.fp);
    f.fp = nullptr;
    return rc == 0 ? 0 : FILE_ERR_IO;
}

int32_t file_wrapper_close(int32_t fnum, RtFile& f);
bool file_wrapper_write(int32_t fnum, RtFile& f, const void* buf, size_t n);

const FileOps normal_ops = {raw_read, raw_write, file_wrapper_close};
const FileOps lumpfile_hooks = {raw_read, file_wrapper_write, file_wrapper_close};

int32_t file_wrapper_close(int32_t fnum, RtFile& f) {
    std::string dirty_name;
    {
        std::lock_guard<std::mutex> lock(openfiles_mutex);
        FileInfo* info = openfiles[fnum + 1];
        if (info && info->hooked && info->dirty) dirty_name = info->name;
    }
    if (!dirty_name.empty()) send_lump_modified_msg(dirty_name);
    {
        std::lock_guard<std::mutex> lock(openfiles_mutex);
        delete openfiles[fnum + 1];
        openfiles[fnum + 1] = nullptr;
    }
    return raw_close(f);
}

bool file_wrapper_write(int32_t fnum, RtFile& f, const void* buf, size_t n) {
    if (allow_lump_writes) {
        {
            std::lock_guard<std::mutex> lock(openfiles_mutex);
            if (FileInfo* info = openfiles[fnum + 1]) info->dirty = true;
        }
        return raw_write(fnum, f, buf, n);
    }
    std::string first_refusal;
    {
        std::lock_guard<std::mutex> lock(openfiles_mutex);
        FileInfo* info = openfiles[fnum + 1];
        if (info && !info->reported_error) {
            info->reported_error = true;
            first_refusal = info->name;
        }
    }
    if (!first_refusal.empty())
        _throw_error(errShowBug, nullptr, 0, "Tried to write to protected file %s",
                     first_refusal.c_str());
    return false;
}

// Result number for an errno of a failed open: "not found" covers every path
// the OS refuses; the rest are I/O errors.
int32_t open_error_number(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
        case EACCES:
        case EPERM:
        case EISDIR:
        case ELOOP:
        case ENAMETOOLONG:
        case EROFS:
        case ETXTBSY:
        case ENXIO:
        case EEXIST:
            return FILE_ERR_NOT_FOUND;
        default:
            return FILE_ERR_IO;
    }
}

// Opens the stream; on failure returns the result number and leaves errno.
// A name with a 0 byte in it would reach the OS cut short at that byte and
// name another file than the one asked for (and than the filter judged).
bool is_os_path(const std::string& name) {
    return name.find('\0') == std::string::npos;
}

int32_t os_open(const std::string& name, Mode mode, int32_t& access, FILE*& fp, bool create_new = false) {
    if (!is_os_path(name)) {
        errno = EINVAL;
        return FILE_ERR_NOT_FOUND;
    }
    int flags = O_CLOEXEC;
    const char* fmode = "rb";
    switch (mode) {
        case Mode::input:
            flags |= O_RDONLY;
            fmode = "rb";
            break;
        case Mode::output:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            fmode = "wb";
            break;
        case Mode::append:
            flags |= O_WRONLY | O_CREAT | O_APPEND;
            fmode = "ab";
            break;
        case Mode::binary:
            switch (access) {
                case ACCESS_READ:
                    flags |= O_RDONLY;
                    fmode = "rb";
                    break;
                case ACCESS_WRITE:
                    flags |= O_WRONLY | O_CREAT | O_TRUNC;
                    fmode = "wb";
                    break;
                default:
                    flags |= O_RDWR | O_CREAT;
                    fmode = "r+b";
                    break;
            }
            break;
    }
    if (create_new && mode == Mode::binary && access == ACCESS_WRITE)
        flags = O_CLOEXEC | O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    // Opened without waiting: a pipe put where a game file should be would
    // otherwise hang the open until something wrote to it. Only a regular
    // file is kept, and it then blocks like any file again.
    int fd = ::open(name.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0 && mode == Mode::binary && access == ACCESS_ANY) {
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            access = ACCESS_READ;
            fmode = "rb";
        }
    }
    if (fd < 0) return open_error_number(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        errno = folder ? EISDIR : ENXIO;
        return FILE_ERR_NOT_FOUND;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fp = ::fdopen(fd, fmode);
    if (!fp) {
        int err = errno;
        ::close(fd);
        errno = err;
        return FILE_ERR_IO;
    }
    return 0;
}

// ---- Canonical paths for the working-folder filter ----------------------------

std::string realpath_of(const std::string& p) {
    char* r = ::realpath(p.c_str(), nullptr);
    if (!r) return {};
    std::string out(r);
    std::free(r);
    return out;
}

// The non-empty components between the slashes.
std::vector<std::string> split_path(const std::string& path) {
    std::vector<std::string> comps;
    for (size_t at = 0; at <= path.size();) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (slash > at) comps.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return comps;
}

// The absolute path with every link resolved. For a path that does not exist
// (yet), the longest existing ancestor is resolved and the rest is appended
// with "." and ".." folded, which is where creating it would put it.
std::string canonical_path(const std::string& path) {
    if (path.empty()) return {};
    std::string abs = path;
    if (abs[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return {};
        abs = std::string(cwd) + "/" + abs;
    }
    if (std::string r = realpath_of(abs); !r.empty()) return r;

    const std::vector<std::string> comps = split_path(abs);
    for (size_t keep = comps.size(); keep-- > 0;) {
        std::string prefix;
        for (size_t i = 0; i < keep; ++i) prefix += "/" + comps[i];
        std::string base = realpath_of(prefix.empty() ? "/" : prefix);
        if (base.empty()) continue;
        std::vector<std::string> out = split_path(base);
        for (size_t i = keep; i < comps.size(); ++i) {
            if (comps[i] == ".") continue;
            if (comps[i] == "..") {
                if (!out.empty()) out.pop_back();
                continue;
            }
            out.push_back(comps[i]);
        }
        std::string joined;
        for (const auto& c : out) joined += "/" + c;
        return joined.empty() ? "/" : joined;
    }
    return {};
}

// The canonical path of the folder entry itself: its parent resolved, its last
// component kept as it is (a link is not followed).
std::string canonical_entry_path(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    const std::string last = cut == std::string::npos ? path : path.substr(cut + 1);
    if (last.empty() || last == "." || last == "..") return canonical_path(path);
    const std::string parent = canonical_path(cut == std::string::npos ? "."
                                              : cut == 0               ? "/"
                                                                       : path.substr(0, cut));
    if (parent.empty()) return {};
    return parent == "/" ? "/" + last : parent + "/" + last;
}

bool path_inside(const std::string& canon, const std::string& folder) {
    if (canon.empty()) return false;
    if (folder == "/") return true;
    return canon == folder ||
           (canon.size() > folder.size() && canon.compare(0, folder.size(), folder) == 0 &&
            canon[folder.size()] == '/');
}

// Asks the filter about a destination of a copy or rename; DONT_HOOK without one.
FilterActionEnum ask_filter(FnOpenCallback filter, const std::string& name) {
    return filter ? filter(name, YES, to_flag(allow_lump_writes)) : DONT_HOOK;
}

}  // namespace

int32_t OPENFILE(const std::string& filename, int32_t openbits, int32_t& fnum) {
    fnum = 0;
    if (filename.empty()) {
        _throw_error(errBug, nullptr, 0, "OPENFILE: empty filename");
        return FILE_ERR_ILLEGAL;
    }
    const uint32_t bits = static_cast<uint32_t>(openbits);

    Mode mode;
    const int32_t for_bits = openbits & FOR_MASK;
    switch (for_bits) {
        case FOR_INPUT:
            mode = Mode::input;
            break;
        case FOR_OUTPUT:
            mode = Mode::output;
            break;
        case FOR_APPEND:
            mode = Mode::append;
            break;
        case FOR_BINARY:
        case 0:
            mode = Mode::binary;
            break;
        default:
            _throw_error(errShowBug, nullptr, 0, "OPENFILE: bad flags (bad FOR): %x", bits);
            return FILE_ERR_ILLEGAL;
    }
    int32_t access = openbits & ACCESS_MASK;
    if (for_bits != FOR_BINARY && access != 0) {
        _throw_error(errShowBug, nullptr, 0,
                     "OPENFILE: bad flags (ACCESS_* only valid with FOR_BINARY): %x", bits);
        return FILE_ERR_ILLEGAL;
    }
    if (mode == Mode::binary) {
        if (access == 0) access = ACCESS_READ_WRITE;
        if (access != ACCESS_ANY && access != ACCESS_READ && access != ACCESS_WRITE &&
            access != ACCESS_READ_WRITE) {
            _throw_error(errShowBug, nullptr, 0, "OPENFILE: bad flags (bad ACCESS): %x", bits);
            return FILE_ERR_ILLEGAL;
        }
    }
    int32_t encoding = openbits & ENCODING_MASK;
    if (encoding == 0) encoding = ENCODING_ASCII;
    if (encoding != ENCODING_ASCII && encoding != ENCODING_UTF8 && encoding != ENCODING_UTF16 &&
        encoding != ENCODING_UTF32) {
        _throw_error(errShowBug, nullptr, 0, "OPENFILE: bad flags (bad ENCODING): %x", bits);
        return FILE_ERR_ILLEGAL;
    }
    // Only explicit write flags count: a plain binary open may write but is not asking to.
    const bool writable =
        (openbits & (FOR_OUTPUT | FOR_APPEND | ACCESS_WRITE | ACCESS_READ_WRITE)) != 0;

    bool hooked = false;
    if (const FnOpenCallback filter = pfnLumpfileFilter.load()) {
        const int32_t action = filter(filename, to_flag(writable), to_flag(allow_lump_writes));
        switch (action) {
            case HOOK:
                hooked = true;
                if (!allow_lump_writes && mode == Mode::binary) access = ACCESS_READ;
                if (encoding != ENCODING_ASCII) {
                    _throw_error(errShowBug, nullptr, 0,
                                 "OPENFILE: ENCODING not implemented for hooked files");
                    return FILE_ERR_ILLEGAL;
                }
                break;
            case DONT_HOOK:
                break;
            case DENY:
                return FILE_ERR_ILLEGAL;
            case HIDE:
                return FILE_ERR_NOT_FOUND;
            default:
                _throw_error(errFatalError, __FILE__, __LINE__,
                             "OPENFILE: Invalid action returned by filter function");
                return FILE_ERR_ILLEGAL;
        }
    }

    int32_t result = 0;
    int err = 0;
    {
        RuntimeLock rt(runtime_mutex());
        int32_t num = 0;
        for (int32_t n = 1; n <= kMaxFileNumber; ++n) {
            if (!rtfiles[n]) {
                num = n;
                break;
            }
        }
        if (num == 0) {
            result = -1;
        } else {
            {
                std::lock_guard<std::mutex> lock(openfiles_mutex);
                openfiles[num + 1] = new FileInfo{filename, hooked, false, false};
            }
            FILE* fp = nullptr;
            result = os_open(filename, mode, access, fp, (openbits & CREATE_NEW) != 0);
            err = errno;
            if (result == 0) {
                rtfiles[num] = new RtFile{
                    fp, mode, access, encoding, hooked ? &lumpfile_hooks : &normal_ops, false};
                fnum = num;
                return 0;
            }
            std::lock_guard<std::mutex> lock(openfiles_mutex);
            delete openfiles[num + 1];
            openfiles[num + 1] = nullptr;
        }
    }
    if (result == -1) {
        _throw_error(errShowError, nullptr, 0, "OPENFILE: too many open files");
        return FILE_ERR_ILLEGAL;
    }
    const char* why = std::strerror(err);
    if (result != FILE_ERR_NOT_FOUND)
        _throw_error(errError, nullptr, 0, "OPENFILE(%s, 0x%x)=%d: %s", filename.c_str(), bits,
                     result, why);
    if (openbits & OR_ERROR)
        _throw_error(errShowError, nullptr, 0, "Couldn't open file %s: %s", filename.c_str(), why);
    return result;
}

int32_t file_close(int32_t fnum) {
    RuntimeLock rt(runtime_mutex());
    RtFile* f = rtfile(fnum);
    if (!f) return FILE_ERR_ILLEGAL;
    int32_t rc = f->ops->close(fnum, *f);
    delete f;
    rtfiles[fnum] = nullptr;
    return rc;
}

bool file_is_open(int32_t fnum) {
    RuntimeLock rt(runtime_mutex());
    return rtfile(fnum) != nullptr;
}

size_t file_get(int32_t fnum, int64_t pos, void* buf, size_t n) {
    RuntimeLock rt(runtime_mutex());
    RtFile* f = rtfile(fnum);
    if (!f || (pos != -1 && pos < 1)) {
        if (n) std::memset(buf, 0, n);
        return 0;
    }
    if (pos != -1 && fseeko(f->fp, static_cast<off_t>(pos - 1), SEEK_SET) != 0) {
        if (n) std::memset(buf, 0, n);
        return 0;
    }
    if (pos != -1) f->last_was_write = false;
    if (n == 0) return 0;
    return f->ops->read(*f, buf, n);
}

bool file_put(int32_t fnum, int64_t pos, const void* buf, size_t n) {
    RuntimeLock rt(runtime_mutex());
    RtFile* f = rtfile(fnum);
    if (!f || (pos != -1 && pos < 1)) return false;
    if (pos != -1) {
        if (fseeko(f->fp, static_cast<off_t>(pos - 1), SEEK_SET) != 0) return false;
        f->last_was_write = false;
    }
    return f->ops->write(fnum, *f, buf, n);
}

bool file_seek(int32_t fnum, int64_t pos) {
    RuntimeLock rt(runtime_mutex());
    RtFile* f = rtfile(fnum);
    if (!f || pos < 1) return false;
    if (fseeko(f->fp, static_cast<off_t>(pos - 1), SEEK_SET) != 0) return false;
    f->last_was_write = false;
    return true;
}

int64_t file_tell(int32_t fnum) {
    RuntimeLock rt(runtime_mutex());
    RtFile* f = rtfile(fnum);
    if (!f) return 0;
    off_t at = ftello(f->fp);
    return at < 0 ? 0 : static_cast<int64_t>(at) + 1;
}

int64_t file_lof(int32_t fnum) {
    RuntimeLock rt(runtime_mutex());
    RtFile* f = rtfile(fnum);
    if (!f) return -1;
    if (f->last_was_write) std::fflush(f->fp);
    struct stat st;
    if (::fstat(fileno(f->fp), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool file_eof(int32_t fnum) {
    RuntimeLock rt(runtime_mutex());
    int64_t len = file_lof(fnum);
    if (len < 0) return true;
    return file_tell(fnum) > len;
}

bool file_line_input(int32_t fnum, std::string& line) {
    line.clear();
    RuntimeLock rt(runtime_mutex());
    RtFile* f = rtfile(fnum);
    if (!f) return false;
    switch_direction(*f, false);
    bool any = false;
    for (int c; (c = std::getc(f->fp)) != EOF;) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    std::clearerr(f->fp);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

bool file_sync(int32_t fnum) {
    RuntimeLock rt(runtime_mutex());
    RtFile* f = rtfile(fnum);
    if (!f) return false;
    return std::fflush(f->fp) == 0 && ::fsync(fileno(f->fp)) == 0;
}

bool sync_folder_of(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
    if (!is_os_path(folder)) return false;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string get_filename(int32_t fnum) {
    if (valid_number(fnum)) {
        std::lock_guard<std::mutex> lock(openfiles_mutex);
        if (FileInfo* info = openfiles[fnum + 1]) return info->name;
    }
    return "<Non-OPENFILE file>";
}

void dump_openfiles() {
    int count = 0;
    for (int i = 0; i < kTableSize; ++i) {
        FileInfo copy;
        bool present = false;
        {
            std::lock_guard<std::mutex> lock(openfiles_mutex);
            if (openfiles[i]) {
                copy = *openfiles[i];
                present = true;
            }
        }
        if (!present) continue;
        ++count;
        // Labelled by file number (entry i holds file i - 1), the number every other
        // message and the caller use.
        _throw_error(errDebug, nullptr, 0, " %d (%s) hooked=%d dirty=%d error=%d", i - 1,
                     copy.name.c_str(), copy.hooked ? 1 : 0, copy.dirty ? 1 : 0,
                     copy.reported_error ? 1 : 0);
    }
    _throw_error(errDebug, nullptr, 0, "%d open OPENFILE files", count);
}

void set_OPEN_hook(FnOpenCallback lumpfile_filter, bool lump_writes_allowed, IPCChannel* channel) {
    pfnLumpfileFilter = lumpfile_filter;
    allow_lump_writes = lump_writes_allowed;
    lump_updates_channel = channel;
}

void clear_OPEN_hook() {
    lock_lumps = false;
    allow_lump_writes = true;
    lump_updates_channel = nullptr;
}

void send_lump_modified_msg(const std::string& filename) {
    IPCChannel* const channel = lump_updates_channel.load();
    if (!channel || !*channel) return;
    size_t cut = filename.find_last_of("/\\");
    std::string base = cut == std::string::npos ? filename : filename.substr(cut + 1);
    channel_write_line(*channel, "M " + base);
    if (!*channel) {
        // The editor went away: nobody is left to protect the files for.
        lock_lumps = false;
        allow_lump_writes = true;
        lump_updates_channel = nullptr;
    }
}

namespace {
bool copy_paths(const std::string& source, const std::string& destination) {
    if (is_os_path(source) && is_os_path(destination))
        return copy_file_replacing(source, destination);
    _throw_error(errError, nullptr, 0, "copyfile(%s, %s) failed: %s", source.c_str(),
                 destination.c_str(), std::strerror(EINVAL));
    return false;
}
}  // namespace

bool copyfile(const std::string& source, const std::string& destination) {
    const FnOpenCallback filter = pfnLumpfileFilter.load();
    if (!filter) return copy_paths(source, destination);
    const FilterActionEnum action = ask_filter(filter, destination);
    if (action == DENY) {
        _throw_error(errError, nullptr, 0, "copyfile(%s, %s) denied by filter", source.c_str(),
                     destination.c_str());
        return false;
    }
    bool ok = copy_paths(source, destination);
    if (ok && action == HOOK) send_lump_modified_msg(destination);
    return ok;
}

bool renamefile(const std::string& source, const std::string& destination) {
    const FnOpenCallback filter = pfnLumpfileFilter.load();
    const FilterActionEnum src_action = ask_filter(filter, source);
    const FilterActionEnum dest_action = ask_filter(filter, destination);
    if (src_action == DENY || dest_action == DENY) {
        _throw_error(errError, nullptr, 0, "renamefile(%s, %s) denied by filter", source.c_str(),
                     destination.c_str());
        return false;
    }
    const bool renamed = is_os_path(source) && is_os_path(destination)
                             ? std::rename(source.c_str(), destination.c_str()) == 0
                             : (errno = EINVAL, false);
    if (!renamed) {
        int err = errno;
        dump_openfiles();
        _throw_error(errShowError, nullptr, 0, "rename(%s, %s) failed: %s", source.c_str(),
                     destination.c_str(), std::strerror(err));
        return false;
    }
    if (src_action == HOOK) send_lump_modified_msg(source);
    if (dest_action == HOOK) send_lump_modified_msg(destination);
    return true;
}

FilterActionEnum INWORKINGDIR(const std::string& filename, int32_t writable,
                              int32_t writes_allowed) {
    // Both the file a name finally reaches and the place of the name itself
    // count: a link inside the folder and a link into it are both protected.
    const std::string target = canonical_path(filename);
    const std::string entry = canonical_entry_path(filename);
    const std::string& shown = target.empty() ? filename : target;
    if (ENDS_WITH(filename, "_debug.txt") && ENDS_WITH(shown, "_debug.txt")) return DONT_HOOK;

    FilterActionEnum action = DONT_HOOK;
    const std::string* wd = filelayer_hooks.workingdir;
    const std::string wd_canon = wd && !wd->empty() ? canonical_path(*wd) : std::string();
    if (!wd_canon.empty() && (path_inside(target, wd_canon) || path_inside(entry, wd_canon)))
        action = HOOK;
    // A ".tmp" name is writable only when it really is a ".tmp" file, not a link to a lump.
    if (ENDS_WITH(filename, ".tmp") && ENDS_WITH(shown, ".tmp")) action = DONT_HOOK;

    if (action == HOOK && writable && !writes_allowed) {
        _throw_error(errShowBug, nullptr, 0,
                     "Illegally tried to open protected file %s for writing", filename.c_str());
        return DENY;
    }
    return action;
}

FilterActionEnum HOOK_ALL_FILES(const std::string& filename, int32_t, int32_t) {
    return ENDS_WITH(filename, "_debug.txt") ? DONT_HOOK : HOOK;
}

bool CHANNEL_WAIT_FOR_MSG(IPCChannel& channel, const std::string& wait_for_prefix,
                          std::string& line_in, int32_t timeout_ms) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
    for (;;) {
        if (!channel) {
            DEBUG("channel_wait_for_msg: channel closed");
            return false;
        }
        const bool got = channel_input_line(channel, line_in);
        if (got) {
            if (STARTS_WITH(line_in, wait_for_prefix)) return true;
            DEBUG("warning: channel_wait_for_msg discarding message: " + line_in);
        }
        if (!channel) continue;  // reported as closed above
        // Checked after every line too, so a peer that never stops talking
        // cannot hold the wait past its time.
        if (std::chrono::steady_clock::now() >= deadline) {
            DEBUGINFO("channel_wait_for_msg timed out");
            return false;
        }
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

namespace {

int32_t open_for_service(const std::string& path, FileAccess access, int32_t& fnum) {
    const int32_t bits = access == FileAccess::read    ? ACCESS_READ
                         : access == FileAccess::write ? ACCESS_WRITE
                                                       : ACCESS_READ_WRITE;
    return OPENFILE(path, FOR_BINARY | bits, fnum);
}

// Every program that has the file layer uses it for the foundation's files too.
const bool service_installed = (install_file_layer_service(), true);

}  // namespace

void install_file_layer_service() {
    file_service = {open_for_service, file_close, file_lof, file_get,  file_put,
                    file_seek,        file_tell,  copyfile, renamefile};
}
