// The crash report: written from inside the fatal signals' handler, so
// everything it needs is made at set-up and the handler itself uses only
// async-signal-safe calls (open, write, close, getpid, raise and glibc's
// backtrace, whose first call, which may load its unwinder, is made early).
#include "foundation/crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "foundation/cmdline.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"

bool LOADED_CRASHRPT = false;
std::string CRASH_REPORTFILE;
bool WANT_EXCEPTION_MESSAGEBOX = true;
bool CONTINUE_AFTER_EXCEPTION = false;
std::string CRASH_REPORT_EMAIL = "qelmarin-crashes@lists.qelmarin.org";

namespace {

constexpr size_t MESSAGE_BOX_LIMIT = 299;

std::string message_box_text(const std::string& text) {
    return text.substr(0, MESSAGE_BOX_LIMIT) + "\n";
}

// Made at set-up (the second before it, for a crash with no report); the
// handler only reads them. They are never destroyed: a signal may still
// come while exit tears the program's objects down (a sanitizer's report at
// exit ends in SIGABRT, say).
std::string& report_path = *new std::string;
std::string& report_header = *new std::string;
std::string& crash_message = *new std::string(message_box_text(
    "The engine has crashed! Sorry :(\n\nCan't generate a stacktrace, as exchndl.dll isn't "
    "present.\n\nPlease email g_debug.txt or v_debug.txt to\n" +
    CRASH_REPORT_EMAIL + "\nwith a description of what you were doing."));
volatile sig_atomic_t report_written = 0;
constexpr int BACKTRACE_DEPTH = 64;

const char* signal_name(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV (segmentation violation)";
        case SIGBUS: return "SIGBUS (bus error)";
        case SIGFPE: return "SIGFPE (floating point error)";
        case SIGILL: return "SIGILL (illegal instruction)";
        case SIGABRT: return "SIGABRT (abnormal termination)";
        case SIGTRAP: return "SIGTRAP (breakpoint)";
        default: return "unknown signal";
    }
}

// ---- Async-signal-safe writing -------------------------------------------------------------

void put(int fd, const char* text, size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, text, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        text += w;
        n -= (size_t)w;
    }
}
void put(int fd, const char* text) { put(fd, text, std::strlen(text)); }
void put(int fd, const std::string& text) { put(fd, text.data(), text.size()); }

void put_number(int fd, unsigned long long v, unsigned base, int min_digits = 1) {
    char buf[32];
    int at = (int)sizeof buf;
    do {
        buf[--at] = "0123456789abcdef"[v % base];
        v /= base;
        min_digits--;
    } while ((v || min_digits > 0) && at > 0);
    put(fd, buf + at, sizeof buf - (size_t)at);
}

void write_report(int sig, const void* fault_address) {
    if (report_path.empty()) return;
    const int fd =
        open(report_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    put(fd, report_header);
    put(fd, "Process: ");
    put_number(fd, (unsigned long long)getpid(), 10);
    put(fd, "\nSignal: ");
    put_number(fd, (unsigned long long)sig, 10);
    put(fd, " ");
    put(fd, signal_name(sig));
    put(fd, "\nAddress: 0x");
    put_number(fd, (unsigned long long)(uintptr_t)fault_address, 16, 2 * (int)sizeof(void*));
    put(fd, "\n\nBacktrace of the crashed thread, innermost first:\n");
    void* frames[BACKTRACE_DEPTH];
    const int n = backtrace(frames, BACKTRACE_DEPTH);
    backtrace_symbols_fd(frames, n, fd);
    close(fd);
}

bool tracer_attached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0) return std::atol(line.c_str() + 10) != 0;
    return false;
}

}  // namespace

// ---- Set-up -------------------------------------------------------------------------------

void crash_handler_setup() {
    // No crash-report library exists here; the report below stands in for
    // the crash logger.
    EARLY_DEBUGINFO("Couldn't find/load crashrpt.dll");
    CRASH_REPORTFILE = EXENAME + "-crash-report.txt";
    EARLY_DEBUGINFO("exchndl will log to " + CRASH_REPORTFILE);

    report_path = CRASH_REPORTFILE;
    report_header = "QELMARIN crash report\n" + build_string() + "\nProgram: " + EXENAME + "\n";
    crash_message = message_box_text(
        "The engine has crashed! Sorry :(\n\nA crash report has been written to\n" +
        CRASH_REPORTFILE + "\n\nPlease email it and g_debug.txt or v_debug.txt\nto " +
        CRASH_REPORT_EMAIL + "\nwith a description of what you were doing.");

    void* warm[1];
    backtrace(warm, 1);
}

bool crashrpt_setup(const std::string& libpath, const std::string&, const std::string&,
                    const std::string&, const std::string&, const std::string&, bool) {
    debugc(errInfo, "LoadLibrary(" + libpath + ") failed: no crash-report library is used here");
    return false;
}

bool crashrpt_send_report(const std::string&) {
    debugc(errError, "crGenerateErrorReport failed: no crash-report library is loaded");
    return false;
}

// ---- The crash --------------------------------------------------------------------------------

void crash_signal_received(int sig, const void* fault_address) {
    if (report_written) return;
    report_written = 1;
    write_report(sig, fault_address);
}

int exceptFilterMessageBox(int) {
    if (WANT_EXCEPTION_MESSAGEBOX) put(STDERR_FILENO, crash_message);
    return CONTINUE_AFTER_EXCEPTION ? -1 : 1;
}

void crash_signal_unhandled(int sig) {
    if (exceptFilterMessageBox(sig) == -1) return;
    // Ends the process the way the signal would have without any handler.
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void interrupt_self() {
    if (tracer_attached()) {
        raise(SIGTRAP);
        return;
    }
    DEBUGINFO("interrupt_self: no debugger is attached; carrying on");
}

void save_backtrace(bool show_message) {
    if (CRASH_REPORTFILE.empty()) return;
    DEBUG("Saving backtrace");
    WANT_EXCEPTION_MESSAGEBOX = show_message;
    CONTINUE_AFTER_EXCEPTION = true;
    write_report(SIGTRAP, nullptr);
    exceptFilterMessageBox(SIGTRAP);
    WANT_EXCEPTION_MESSAGEBOX = true;
    CONTINUE_AFTER_EXCEPTION = false;
    DEBUG("Done!");
}
