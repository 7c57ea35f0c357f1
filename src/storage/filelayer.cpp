#include "storage/filelayer.h"
#include "storage/filelayer_internal.h"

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
#include "foundation/encoding.h"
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
    bool big_endian = false;  // UTF-16 and UTF-32 text: the order its byte-order mark gave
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
std::atomic<bool> lock_lumps{false};  // the program never sets it; see set_lock_lumps
constexpr int32_t kLockWaitMs = 1000;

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

// ---- Text in UTF-8, UTF-16 or UTF-32 ------------------------------------------
// A file opened with an ENCODING_ flag holds Unicode text, and the program sees
// it in the engine's code page: reading turns each character into one byte
// ("?" where the code page lacks the character, and for malformed bytes);
// writing turns each byte into its character. A byte-order mark at the start
// is skipped and gives UTF-16 and UTF-32 their byte order (little-endian
// without one); the first write into an empty UTF-16 or UTF-32 file puts a
// little-endian mark first. Positions remain byte positions of the file.

constexpr char16_t kNoChar = u'?';

int unit_width(int32_t encoding) {
    return encoding == ENCODING_UTF16 ? 2 : encoding == ENCODING_UTF32 ? 4 : 1;
}

bool is_surrogate(uint32_t u) {
    return u >= 0xD800 && u <= 0xDFFF;
}

// One UTF-16 or UTF-32 unit in the file's byte order; false at the end (a
// partial unit there is dropped).
bool read_unit(RtFile& f, int width, uint32_t& unit) {
    uint8_t b[4];
    if (std::fread(b, 1, width, f.fp) != static_cast<size_t>(width)) return false;
    unit = 0;
    for (int i = 0; i < width; ++i) unit |= uint32_t{b[f.big_endian ? width - 1 - i : i]} << (8 * i);
    return true;
}

// At the start of the file: steps over a byte-order mark and notes the order.
void skip_byte_order_mark(RtFile& f) {
    if (ftello(f.fp) != 0) return;
    uint8_t b[4] = {};
    const size_t got = std::fread(b, 1, 4, f.fp);
    std::clearerr(f.fp);
    off_t skip = 0;
    if (f.encoding == ENCODING_UTF8 && got >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        skip = 3;
    } else if (f.encoding == ENCODING_UTF16 && got >= 2 && (b[0] ^ b[1]) == (0xFF ^ 0xFE) &&
               (b[0] == 0xFF || b[0] == 0xFE)) {
        skip = 2;
        f.big_endian = b[0] == 0xFE;
    } else if (f.encoding == ENCODING_UTF32 && got == 4) {
        const uint32_t le = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24);
        if (le == 0xFEFF || le == 0xFFFE0000u) {
            skip = 4;
            f.big_endian = le != 0xFEFF;
        }
    }
    fseeko(f.fp, skip, SEEK_SET);
}

// The next character, or -1 at the end of the file.
int32_t decode_char(RtFile& f) {
    if (f.encoding == ENCODING_UTF8) {
        const int b0 = std::getc(f.fp);
        if (b0 == EOF) return -1;
        if (b0 < 0x80) return b0;
        int extra;
        uint32_t cp, least;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1, cp = b0 & 0x1F, least = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2, cp = b0 & 0x0F, least = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3, cp = b0 & 0x07, least = 0x10000;
        } else {
            return kNoChar;
        }
        for (int i = 0; i < extra; ++i) {
            const int c = std::getc(f.fp);
            if (c == EOF) return kNoChar;
            if ((c & 0xC0) != 0x80) {
                std::ungetc(c, f.fp);  // it may begin the next character
                return kNoChar;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        return cp < least || cp > 0x10FFFF || is_surrogate(cp) ? kNoChar : static_cast<int32_t>(cp);
    }
    const int width = unit_width(f.encoding);
    uint32_t u;
    if (!read_unit(f, width, u)) return -1;
    if (width == 4) return u > 0x10FFFF || is_surrogate(u) ? kNoChar : static_cast<int32_t>(u);
    if (!is_surrogate(u)) return static_cast<int32_t>(u);
    uint32_t low;
    if (u >= 0xDC00 || !read_unit(f, 2, low)) return kNoChar;
    if (low < 0xDC00 || low > 0xDFFF) {
        fseeko(f.fp, -2, SEEK_CUR);  // not the pair's second half: a character of its own
        return kNoChar;
    }
    return static_cast<int32_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
}

size_t encoded_read(RtFile& f, void* buf, size_t n) {
    switch_direction(f, false);
    skip_byte_order_mark(f);
    std::u16string wide;
    wide.reserve(n);
    while (wide.size() < n) {
        const int32_t cp = decode_char(f);
        if (cp < 0) break;
        wide.push_back(cp > 0xFFFF ? kNoChar : static_cast<char16_t>(cp));
    }
    std::clearerr(f.fp);
    // One byte per character: the wide text holds no surrogates.
    const std::string bytes = WstringToQEL(wide);
    std::memcpy(buf, bytes.data(), bytes.size());
    std::memset(static_cast<char*>(buf) + bytes.size(), 0, n - bytes.size());
    return bytes.size();
}

void put_unit(std::string& out, uint32_t unit, int width, bool big_endian) {
    for (int i = 0; i < width; ++i)
        out += static_cast<char>(unit >> (8 * (big_endian ? width - 1 - i : i)));
}

bool encoded_write(int32_t fnum, RtFile& f, const void* buf, size_t n) {
    switch_direction(f, true);
    const int width = unit_width(f.encoding);
    std::string out;
    struct stat st {};
    if (width > 1 && ftello(f.fp) == 0 && ::fstat(fileno(f.fp), &st) == 0 && st.st_size == 0)
        put_unit(out, 0xFEFF, width, f.big_endian);
    for (char16_t u : QELToWstring(std::string(static_cast<const char*>(buf), n))) {
        if (width == 1) {
            char bytes[4];
            out.append(bytes, static_cast<size_t>(utf8_encode_char(bytes, u)));
        } else {
            put_unit(out, u, width, f.big_endian);
        }
    }
    return raw_write(fnum, f, out.data(), out.size());
}

int32_t file_wrapper_close(int32_t fnum, RtFile& f);
bool file_wrapper_write(int32_t fnum, RtFile& f, const void* buf, size_t n);

const FileOps normal_ops = {raw_read, raw_write, file_wrapper_close};
const FileOps encoded_ops = {encoded_read, encoded_write, file_wrapper_close};
const FileOps lumpfile_hooks = {raw_read, file_wrapper_write, file_wrapper_close};

int32_t file_wrapper_close(int32_t fnum, RtFile& f) {
    std::string dirty_name;
    bool hooked = false;
    {
        std::lock_guard<std::mutex> lock(openfiles_mutex);
        FileInfo* info = openfiles[fnum + 1];
        hooked = info && info->hooked;
        if (hooked && info->dirty) dirty_name = info->name;
    }
    if (!dirty_name.empty()) send_lump_modified_msg(dirty_name);
    if (hooked) unlock_file(fileno(f.fp));  // harmless when it holds no lock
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

// With lock the whole file is locked once it is open (a write lock when the
// stream may write), and a truncating open truncates only after that, so a
// lock that cannot be had changes nothing. With create_new a binary write
// open makes a new file and never follows a link to an old one.
int32_t os_open(const std::string& name, Mode mode, int32_t& access, FILE*& fp, bool lock = false,
                bool create_new = false) {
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
    const bool truncate = (flags & O_TRUNC) != 0;
    if (lock) flags &= ~O_TRUNC;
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
    if (lock) {
        const bool writing = mode != Mode::input && !(mode == Mode::binary && access == ACCESS_READ);
        if (!(writing ? lock_file_for_write(fd, kLockWaitMs) : lock_file_for_read(fd, kLockWaitMs))) {
            ::close(fd);
            errno = EAGAIN;
            return FILE_ERR_IO;
        }
        if (truncate && ::ftruncate(fd, 0) != 0) {
            const int err = errno;
            ::close(fd);
            errno = err;
            return FILE_ERR_IO;
        }
    }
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
            result = os_open(filename, mode, access, fp, hooked && lock_lumps, (openbits & CREATE_NEW) != 0);
            err = errno;
            if (result == 0) {
                const FileOps* ops = hooked                        ? &lumpfile_hooks
                                     : encoding != ENCODING_ASCII ? &encoded_ops
                                                                  : &normal_ops;
                rtfiles[num] = new RtFile{fp, mode, access, encoding, ops, false};
                // The byte order of existing UTF-16 or UTF-32 text, for writes too.
                if (ops == &encoded_ops && mode != Mode::output && mode != Mode::append &&
                    access != ACCESS_WRITE) {
                    skip_byte_order_mark(*rtfiles[num]);
                    fseeko(fp, 0, SEEK_SET);
                }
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
    bool any = false;
    if (f->encoding != ENCODING_ASCII) {
        for (char c; f->ops->read(*f, &c, 1) == 1;) {
            any = true;
            if (c == '\n') break;
            line.push_back(c);
        }
    } else {
        switch_direction(*f, false);
        for (int c; (c = std::getc(f->fp)) != EOF;) {
            any = true;
            if (c == '\n') break;
            line.push_back(static_cast<char>(c));
        }
    }
    std::clearerr(f->fp);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

int32_t file_wrapper_seek(int32_t fnum, int64_t offset, int32_t whence) {
    RuntimeLock rt(runtime_mutex());
    RtFile* f = rtfile(fnum);
    if (!f || (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)) return -1;
    if (fseeko(f->fp, static_cast<off_t>(offset), whence) != 0) return -1;
    f->last_was_write = false;
    return 0;
}

int64_t file_wrapper_tell(int32_t fnum) {
    RuntimeLock rt(runtime_mutex());
    RtFile* f = rtfile(fnum);
    return f ? static_cast<int64_t>(ftello(f->fp)) : -1;
}

size_t file_wrapper_read(int32_t fnum, void* buf, size_t size, size_t count) {
    RuntimeLock rt(runtime_mutex());
    RtFile* f = rtfile(fnum);
    if (!f || size == 0 || count == 0 || count > SIZE_MAX / size) return 0;
    return f->ops->read(*f, buf, size * count) / size;
}

std::string trimpath(const std::string& filename) {
    const size_t cut = filename.find_last_of("/\\");
    return cut == std::string::npos ? filename : filename.substr(cut + 1);
}

void set_lock_lumps(bool on) {
    lock_lumps = on;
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
    channel_write_line(*channel, "M " + trimpath(filename));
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
