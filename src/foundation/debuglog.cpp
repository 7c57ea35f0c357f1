#include "foundation/debuglog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "foundation/debuglog_internal.h"
#include "foundation/errors.h"
#include "foundation/fbstring.h"

std::string LOG_DIR;
std::string LOG_BUFFER;
std::string LASTLOGFILE;
bool IMPORTANTDEBUG = false;
bool REMEMBER_DEBUG_MESSAGES = true;
bool debug_log_stopped = false;
void (*external_log_sink)(const std::string& msg) = nullptr;

const char APP_LOG_FILENAME[] = "g_debug.txt";
const char APP_ARCHIVE_FILENAME[] = "g_debug_archive.txt";

namespace {

double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Recursive, and never destroyed: the run-time error handler may log from a
// thread that faulted while holding it, and static destructors may still log.
std::recursive_mutex& DEBUG_LOG_MUTEX() {
    static std::recursive_mutex& m = *new std::recursive_mutex;
    return m;
}

std::string log_path() {
    return LOG_DIR + APP_LOG_FILENAME;
}
std::string archive_path() {
    return LOG_DIR + APP_ARCHIVE_FILENAME;
}

std::string absolute_path(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

bool is_regular_file(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Deletes a file that exists; a missing file is no failure.
void delete_file(const std::string& path) {
    std::error_code ec;
    if (is_regular_file(path) && !std::filesystem::remove(path, ec))
        debugc(errError, "Could not delete " + path + ": " + ec.message());
}

// Every line break becomes "\r\n"; a lone "\r" stays as it is.
std::string normalize_newlines(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n') out += '\r';
        out += text[i];
    }
    return out;
}

long long file_size(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    return std::ftell(f);
}

// Reads the last `amount` bytes of f, then drops everything up to and
// including the first line feed when `cut` is set, so the part starts a line.
bool read_tail(std::FILE* f, long long size, long long amount, bool cut, std::string& out) {
    out.clear();
    if (amount <= 0) return true;
    if (std::fseek(f, static_cast<long>(size - amount), SEEK_SET) != 0) return false;
    out.resize(static_cast<size_t>(amount));
    const size_t got = std::fread(out.data(), 1, out.size(), f);
    if (std::ferror(f)) return false;
    out.resize(got);
    if (cut) {
        const size_t lf = out.find('\n');
        out.erase(0, lf == std::string::npos ? out.size() : lf + 1);
    }
    return true;
}

void report_archive_failure(const char* what, const std::string& path) {
    debugc(errError, std::string("Couldn't ") + what + " " + path +
                         " while archiving the log: " + get_sys_err_string());
}

constexpr char kCapNotice[] = "too much debug() output, not printing any more messages\r\n";

// Opens the log for appending, or gives null: the folder is not known yet, the
// file cannot be opened, or the log is past its cap.
std::FILE* OPEN_LOGFILE() {
    if (LOG_DIR.empty()) return nullptr;
    const std::string path = log_path();
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        const std::string note = "Couldn't open debug log " + path;
        external_log(note);
        std::printf("%s\n", note.c_str());
        return nullptr;
    }
    if (file_size(f) > DEBUG_LOG_CAP) {
        if (!debug_log_stopped) std::fwrite(kCapNotice, 1, sizeof kCapNotice - 1, f);
        debug_log_stopped = true;
        std::fclose(f);
        return nullptr;
    }
    debug_log_stopped = false;
    return f;
}

}  // namespace

double (*debug_log_timer)() = steady_seconds;
double PROGRAM_START_TIMER = 0;
bool PROGRAM_START_TIMER_SET = false;

// Taken before the main program runs, as the base of every stamp.
[[maybe_unused]] static const bool start_time_recorded = [] {
    PROGRAM_START_TIMER = debug_log_timer();
    PROGRAM_START_TIMER_SET = true;
    return true;
}();

void external_log(const std::string& msg) {
    if (external_log_sink) external_log_sink(msg);
}

std::string GET_TIMESTAMP() {
    if (!PROGRAM_START_TIMER_SET) return "";
    return strprintf("%4.1f  ", debug_log_timer() - PROGRAM_START_TIMER);
}

namespace {
// Opened and closed for every entry, so that a crash loses nothing.
void write_log_entry(const std::string& entry) {
    std::FILE* f = OPEN_LOGFILE();
    if (!f) return;
    // One line may not carry the log far past its cap: what does not fit
    // under it is cut off, and the cap's notice follows at once.
    const long long size = file_size(f);
    const long long room = size < 0 ? 0 : DEBUG_LOG_CAP - size;
    if (static_cast<long long>(entry.size()) > room) {
        size_t cut = static_cast<size_t>(std::max(room, 0LL));
        if (cut > 0 && entry[cut - 1] == '\r') cut--;
        if (cut > 0) {
            std::fwrite(entry.data(), 1, cut, f);
            std::fwrite("\r\n", 1, 2, f);
        }
        std::fwrite(kCapNotice, 1, sizeof kCapNotice - 1, f);
        debug_log_stopped = true;
    } else {
        std::fwrite(entry.data(), 1, entry.size(), f);
    }
    std::fclose(f);
}
}  // namespace

void APPEND_TO_LOGFILE(const std::string& text) {
    std::lock_guard<std::recursive_mutex> lock(DEBUG_LOG_MUTEX());
    write_log_entry(normalize_newlines(text) + "\r\n");
}

void DEBUGINFO(const std::string& msg) {
    std::lock_guard<std::recursive_mutex> lock(DEBUG_LOG_MUTEX());
    external_log(msg);
    const std::string line = GET_TIMESTAMP() + msg;
    if (REMEMBER_DEBUG_MESSAGES && LOG_BUFFER.size() < LOG_BUFFER_LIMIT) {
        LOG_BUFFER += line;
        LOG_BUFFER += "\r\n";
    }
    APPEND_TO_LOGFILE(line);
}

void DEBUG(const std::string& msg) {
    std::lock_guard<std::recursive_mutex> lock(DEBUG_LOG_MUTEX());
    IMPORTANTDEBUG = true;
    DEBUGINFO("! " + msg);
}

void APPEND_DEBUG_BLOCK(const std::string& text) {
    std::lock_guard<std::recursive_mutex> lock(DEBUG_LOG_MUTEX());
    write_log_entry(GET_TIMESTAMP() + normalize_newlines(text));
    IMPORTANTDEBUG = true;
}

void EARLY_DEBUGINFO(const std::string& msg) {
    external_log(msg);
    LOG_BUFFER += msg;
    LOG_BUFFER += "\r\n";
}

void ARCHIVE_LOG_FILE(const std::string& logfile, const std::string& archivefile) {
    std::FILE* log = std::fopen(logfile.c_str(), "rb");
    if (!log) return report_archive_failure("open", logfile);
    // "ab+" creates a missing archive without emptying an existing one.
    std::FILE* archive = std::fopen(archivefile.c_str(), "ab+");
    if (!archive) {
        std::fclose(log);
        return report_archive_failure("open", archivefile);
    }
    const long long logsize = file_size(log);
    const long long archsize = file_size(archive);
    long long keep = DEBUG_ARCHIVE_KEEP - logsize;
    if (keep > archsize) keep = archsize;
    std::string kept;
    const bool read_ok =
        logsize >= 0 && archsize >= 0 && read_tail(archive, archsize, keep, true, kept);
    std::fclose(archive);
    if (!read_ok) {
        std::fclose(log);
        return report_archive_failure("read", archivefile);
    }

    std::string logpart;
    const bool long_log = logsize > DEBUG_ARCHIVE_KEEP;
    if (!read_tail(log, logsize, long_log ? DEBUG_ARCHIVE_KEEP : logsize, long_log, logpart)) {
        std::fclose(log);
        return report_archive_failure("read", logfile);
    }
    std::fclose(log);

    archive = std::fopen(archivefile.c_str(), "wb");
    if (!archive) return report_archive_failure("rewrite", archivefile);
    static const char separator[] =
        "\r\n  +++|=========>  APPLY SWORD, CUT HERE (Please send whole sections)\r\n\r\n";
    std::fwrite(kept.data(), 1, kept.size(), archive);
    std::fwrite(separator, 1, sizeof separator - 1, archive);
    std::fwrite(logpart.data(), 1, logpart.size(), archive);
    const bool write_ok = !std::ferror(archive);
    if (std::fclose(archive) != 0 || !write_ok) return report_archive_failure("write", archivefile);
    // Only a log that reached the archive is deleted.
    delete_file(logfile);
}

void START_NEW_DEBUG(const std::string& title) {
    const std::string logfile = log_path();
    if (!LOG_DIR.empty() && absolute_path(logfile) != LASTLOGFILE) {
        if (is_regular_file(logfile)) ARCHIVE_LOG_FILE(logfile, archive_path());
        if (!LOG_BUFFER.empty()) APPEND_TO_LOGFILE(LOG_BUFFER);
    }
    DEBUGINFO(" ----" + title + "----");
}

void END_DEBUG() {
    std::lock_guard<std::recursive_mutex> lock(DEBUG_LOG_MUTEX());
    if (IMPORTANTDEBUG) {
        LASTLOGFILE = absolute_path(log_path());
    } else {
        if (!LOG_DIR.empty()) delete_file(log_path());
        LASTLOGFILE.clear();
        LOG_BUFFER +=
            "end_debug: no debug/error messages during startup (skipping rest of startup)\r\n";
    }
    IMPORTANTDEBUG = false;
}
