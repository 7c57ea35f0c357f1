// The operating-system layer's general services: start-up, error texts, file
// types and permissions, locks, folders, thread-local keys, memory figures.
// Processes, the channel and the clipboard live in os_posix_*.cpp.
#include "foundation/os_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/os_posix_internal.h"

namespace os_detail {

std::string getenv_str(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string current_folder() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return ".";
    return buf;
}

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    if (!d) return names;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    closedir(d);
    return names;
}

}  // namespace os_detail

namespace {

pthread_t main_thread_id;
bool main_thread_known = false;

bool is_writable_dir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(path.c_str(), W_OK) == 0;
}

}  // namespace

void os_init() {
    main_thread_id = pthread_self();
    main_thread_known = true;
}

bool on_main_thread() {
    return main_thread_known && pthread_equal(pthread_self(), main_thread_id);
}

namespace {

std::atomic<void (*)()> hangup_handler{nullptr};
std::atomic<void (*)()> terminate_handler{nullptr};

void on_sighup(int) {
    if (void (*handler)() = hangup_handler.load()) handler();
}

void on_sigterm(int) {
    if (void (*handler)() = terminate_handler.load()) handler();
}

// Gives sig to handler unless the program was started with it ignored.
void take_quit_signal(int sig, void (*handler)(int), const char* name) {
    struct sigaction old = {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (sigaction(sig, &sa, nullptr) != 0)
        DEBUG(std::string("sigaction(") + name + ") failed: " + get_windows_error(errno));
}

}  // namespace

void on_terminal_hangup(void (*on_hangup)()) {
    hangup_handler = on_hangup;
    take_quit_signal(SIGHUP, on_sighup, "SIGHUP");
}

void on_terminate_request(void (*on_terminate)()) {
    terminate_handler = on_terminate;
    take_quit_signal(SIGTERM, on_sigterm, "SIGTERM");
}

std::string get_windows_version() {
    struct utsname u;
    if (uname(&u) != 0) return "";
    return std::string(u.sysname) + " " + u.release + " (" + u.machine + ")";
}

bool is_windows_9x() {
    return false;
}

std::string get_windows_error(int code) {
    char buf[256];
    // The GNU strerror_r may return a static text instead of filling buf.
    const char* text = strerror_r(code, buf, sizeof buf);
    return std::string(text).substr(0, 255);
}

const char* win_error(int code) {
    static char buffer[256] = "<N/A>";
    const std::string text = get_windows_error(code);
    if (!text.empty()) std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    return buffer;
}

// ---- Files and drives ------------------------------------------------------------

FileType get_file_type(const std::string& fname) {
    if (fname.empty()) return fileTypeDirectory;
    struct stat st;
    if (stat(fname.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fileTypeDirectory;
        if (S_ISREG(st.st_mode)) return fileTypeFile;
        return fileTypeOther;
    }
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) return fileTypeNonexistent;
    DEBUG("get_file_type(" + fname + "): " + std::to_string(err) + " " + get_windows_error(err));
    return fileTypeError;
}

int32_t drivelist(std::string[26]) {
    return 0;
}

bool hasmedia(const std::string& drive) {
    return get_file_type(drive) == fileTypeDirectory &&
           access(drive.empty() ? "." : drive.c_str(), R_OK | X_OK) == 0;
}

std::string drivelabel(const std::string& drive) {
    return hasmedia(drive) ? "" : "<not ready>";
}

bool isremovable(const std::string&) {
    return false;
}

bool setwriteable(const std::string& fname, bool towhat) {
    struct stat st;
    if (stat(fname.c_str(), &st) != 0) {
        DEBUG("setwriteable(" + fname + "): " + get_windows_error(errno));
        return false;
    }
    mode_t mode = st.st_mode & 07777;
    mode = towhat ? (mode | S_IWUSR) : (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH));
    if (chmod(fname.c_str(), mode) != 0) {
        DEBUG("setwriteable(" + fname + "): " + get_windows_error(errno));
        return false;
    }
    return true;
}

bool copy_file_replacing(const std::string& source, const std::string& destination) {
    const auto fail = [&](const std::string& what, int err) {
        DEBUG("copy_file_replacing(" + source + ", " + destination + "): " + what + ": " +
              get_windows_error(err));
        return false;
    };
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail("open source", errno);
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno ? errno : EINVAL;
        close(in);
        return fail("not a file", err);
    }
    // Write a new file beside the destination and rename it over: a link at the
    // destination is replaced, not written through, and a failed copy leaves
    // the old destination whole.
    std::string tmp = destination + ".XXXXXX";
    const int out = mkstemp(tmp.data());
    if (out < 0) {
        const int err = errno;
        close(in);
        return fail("create", err);
    }
    char buf[65536];
    bool ok = true;
    int err = 0;
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false, err = errno;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                ok = false, err = errno;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    close(in);
    if (ok && fchmod(out, st.st_mode & 07777) != 0) ok = false, err = errno;
    if (close(out) != 0 && ok) ok = false, err = errno;
    if (ok && rename(tmp.c_str(), destination.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        unlink(tmp.c_str());
        return fail("copy", err);
    }
    return true;
}

namespace {

bool lock_file(int fd, int32_t timeout_ms, short type, const char* funcname) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // to the end of the file, however it grows
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
        const int err = errno;
        // A lock held by another open of the file is worth waiting for; any
        // other failure is final.
        if (err != EAGAIN && err != EACCES && err != EINTR) {
            DEBUG(std::string(funcname) + ": LockFile() failed: " + get_windows_error(err));
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            DEBUG(std::string(funcname) + ": timed out");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

bool lock_file_for_write(int fd, int32_t timeout_ms) {
    return lock_file(fd, timeout_ms, F_WRLCK, "lock_file_for_write");
}
bool lock_file_for_read(int fd, int32_t timeout_ms) {
    return lock_file(fd, timeout_ms, F_RDLCK, "lock_file_for_read");
}

void unlock_file(int fd) {
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &fl) != 0) DEBUG("unlock_file: " + get_windows_error(errno));
}

bool test_locked(const std::string&, bool) {
    return false;
}

int open_and_lock_file(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        DEBUG("open_and_lock_file " + path + ": " + get_windows_error(errno));
        return -1;
    }
    if (!lock_file_for_write(fd, 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

void close_locked_file(int fd) {
    if (fd >= 0) close(fd);
}

bool rewrite_through(int fd, const std::string& content) {
    if (fd < 0 || ftruncate(fd, 0) != 0) return false;
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = pwrite(fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool locked_elsewhere(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool locked = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    close(fd);
    return locked;
}

bool is_own_real_folder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

std::string os_get_documents_dir() {
    const std::string home = os_detail::getenv_str("HOME");
    // A HOME that names no folder is no home. Without one there is no
    // documents folder: the root is never one, since probing it for
    // writability would write there.
    if (home.empty() || get_file_type(home) != fileTypeDirectory) return "";
    const std::string docs = home + "/Documents";
    if (is_writable_dir(docs)) return docs;
    if (get_file_type(docs) == fileTypeDirectory) DEBUG("Can't write to CSIDL_PERSONAL directory " + docs);
    return home;
}

// Sizes above 1024 bytes show in KB and above 1048576 in MB, with one decimal
// below 100.0; every division rounds to nearest, ties to even.
std::string FILESIZE(const std::string& file) {
    struct stat st;
    if (get_file_type(file) != fileTypeFile || access(file.c_str(), R_OK) != 0 ||
        stat(file.c_str(), &st) != 0)
        return "N/A";
    double size = static_cast<double>(st.st_size);
    const char* units = " B";
    bool split = false;
    if (st.st_size > 1024) split = true, units = " KB";
    if (st.st_size > 1048576) size = std::nearbyint(size / 1024), units = " MB";
    if (!split) return std::to_string(st.st_size) + units;
    const int64_t tenths = static_cast<int64_t>(std::nearbyint(size / 102.4));
    std::string text = std::to_string(tenths / 10);
    if (tenths < 1000) {
        text += '.';
        text += std::to_string(tenths % 10);
    }
    return text + units;
}

FileStamp file_stamp(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.modified_ns = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed_ns = int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

bool file_stamp_settled(const FileStamp& stamp) {
    constexpr int64_t COARSEST_STEP_NS = 2000000000;
    if (!stamp.exists) return false;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t now_ns = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
    // A change time in the future (another machine's clock) settles nothing.
    return now_ns - std::max(stamp.modified_ns, stamp.changed_ns) >= COARSEST_STEP_NS;
}

// ---- Threads, screen, memory -------------------------------------------------------

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
size_t whole_huge_pages(size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}
}  // namespace

// Mapped with room to align to a huge page (the system forms huge pages only
// from aligned ranges); the ends outside the aligned range are given back at
// once. Not reserved against the commit limit: only written pages count.
void* os_map_memory(size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
    const size_t len = whole_huge_pages(bytes);
    void* raw = mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) {
        DEBUG("os_map_memory: mmap of " + std::to_string(len) + " bytes failed: " +
              get_windows_error(errno));
        return nullptr;
    }
    const auto base = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (base + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
    if (aligned > base) munmap(raw, aligned - base);
    const uintptr_t end = base + len + kHugePage;
    if (end > aligned + len) munmap(reinterpret_cast<void*>(aligned + len), end - (aligned + len));
    // Only advice: without it (or where the system has no huge pages) the
    // block works the same with small pages.
    madvise(reinterpret_cast<void*>(aligned), len, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void os_unmap_memory(void* block, size_t bytes) {
    if (block) munmap(block, whole_huge_pages(bytes));
}

static_assert(sizeof(pthread_key_t) <= sizeof(TLSKey), "thread key must fit TLSKey");

TLSKey tls_alloc_key() {
    pthread_key_t key;
    const int err = pthread_key_create(&key, nullptr);
    if (err != 0) {
        DEBUGERROR("TlsAlloc failed: " + get_windows_error(err));
        return TLS_NO_KEY;
    }
    return static_cast<TLSKey>(key);
}

void tls_free_key(TLSKey key) {
    if (key != TLS_NO_KEY) pthread_key_delete(static_cast<pthread_key_t>(key));
}

void* tls_get(TLSKey key) {
    return key == TLS_NO_KEY ? nullptr : pthread_getspecific(static_cast<pthread_key_t>(key));
}

void tls_set(TLSKey key, void* value) {
    if (key != TLS_NO_KEY) pthread_setspecific(static_cast<pthread_key_t>(key), value);
}

void os_get_screen_size(int32_t* wide, int32_t* high) {
    *wide = 0;
    *high = 0;
    debugc(errInfo, "get_screen_size: true screen size 0x0");
}

namespace {

// The "kB" figures of /proc/self/status, in bytes; false when unreadable.
struct ProcMemory {
    uint64_t rss = 0, hwm = 0, size = 0, peak = 0, pte = 0;
};

bool read_proc_memory(ProcMemory& m) {
    std::ifstream in("/proc/self/status");
    if (!in) return false;
    bool any = false;
    std::string line;
    while (std::getline(in, line)) {
        const struct {
            const char* key;
            uint64_t* field;
        } keys[] = {{"VmRSS:", &m.rss},
                    {"VmHWM:", &m.hwm},
                    {"VmSize:", &m.size},
                    {"VmPeak:", &m.peak},
                    {"VmPTE:", &m.pte}};
        for (const auto& k : keys) {
            const size_t len = std::strlen(k.key);
            if (line.compare(0, len, k.key) == 0) {
                *k.field = std::strtoull(line.c_str() + len, nullptr, 10) * 1024;
                any = true;
            }
        }
    }
    return any;
}

}  // namespace

int64_t memory_usage() {
    ProcMemory m;
    if (!read_proc_memory(m)) {
        DEBUG("GetProcessMemoryInfo failed: " + get_windows_error(errno));
        return 0;
    }
    return static_cast<int64_t>(m.size);
}

std::string memory_usage_string() {
    ProcMemory m;
    if (!read_proc_memory(m)) {
        DEBUG("GetProcessMemoryInfo failed: " + get_windows_error(errno));
        return "";
    }
    return "workingset=" + std::to_string(m.rss) + " peak workingset=" + std::to_string(m.hwm) +
           " commit=" + std::to_string(m.size) + " peak commit=" + std::to_string(m.peak) +
           " nonpaged=" + std::to_string(m.pte);
}

int32_t READKEY() {
    for (;;) {
        struct pollfd p = {STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 50) < 0 && errno != EINTR) return 0;
        if (p.revents == 0) continue;
        unsigned char c;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n == 1) return c;
        if (n == 0 || errno != EINTR) return 0;
    }
}
