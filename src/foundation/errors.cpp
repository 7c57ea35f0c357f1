#include "foundation/errors.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "foundation/crash.h"
#include "foundation/debuglog.h"
#include "foundation/numbers.h"
#include "foundation/os_posix.h"

std::string CONTEXT_STRING;
bool REPORTED_A_BUG = false;
std::string EXENAME;
ErrorHooks error_hooks;

namespace {

void debugc_plain(ErrorLevel lvl, const char* msg) {
    debugc(lvl, msg);
}
DebugHook debug_hook = debugc_plain;

void notify(const std::string& msg) {
    if (error_hooks.notification) error_hooks.notification(msg + "\nPress any key...", false);
}

// The error screen, or where none is installed, its print line in the log.
void show_error_screen(void* callsite, const std::string& msg, bool isfatal, bool isbug) {
    if (error_hooks.showerror_internal) {
        error_hooks.showerror_internal(callsite, msg, isfatal, isbug);
    } else {
        const std::string line =
            std::string(isbug ? "(BUG) " : "") + (isfatal ? "FATAL: " : "ERROR: ") + msg;
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        DEBUG(line);
    }
    // A fatal report ends the program even if the screen came back.
    if (isfatal) FATAL_ERROR_SHUTDOWN();
}

void die(const char* msg) {
    const std::string line = std::string("DIE: ") + msg;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    DEBUG(line);
    if (!REPORTED_A_BUG && send_bug_report(msg)) REPORTED_A_BUG = true;
    FATAL_ERROR_SHUTDOWN();
}

}  // namespace

__attribute__((noinline)) void debugc(ErrorLevel errorlevel, const char* msg) {
    debugc_internal(__builtin_return_address(0), errorlevel, msg);
}

void debugc_internal(void* callsite, ErrorLevel errorlevel, const char* msg) {
    if (!msg) msg = "";
    // clang-format off
    switch (errorlevel) {
        case errInfo:       DEBUGINFO(msg); break;
        case errShowInfo:   DEBUGINFO(msg); notify(msg); break;
        case errDebug:      DEBUG(msg); break;
        case errShowDebug:  VISIBLE_DEBUG(msg); break;
        case errError:      DEBUGERROR(msg); break;
        case errBug:        DEBUG(std::string("(BUG) ") + msg); break;
        case errShowError:  show_error_screen(callsite, msg, false, false); break;
        case errShowBug:    show_error_screen(callsite, msg, false, true); break;
        case errFatalError: show_error_screen(callsite, msg, true, false); break;
        case errFatalBug:   show_error_screen(callsite, msg, true, true); break;
        case errDie:        die(msg); break;
    }
    // clang-format on
}

__attribute__((noinline)) void _throw_error(ErrorLevel errorlevel, const char* srcfile, int linenum,
                                            const char* format, ...) {
    char buf[256];
    int at = 0;
    if (srcfile) at = std::snprintf(buf, sizeof buf, "On line %d in %s: ", linenum, srcfile);
    if (at < 0) at = 0;
    if (at < static_cast<int>(sizeof buf)) {
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(buf + at, sizeof buf - at, format, ap);
        va_end(ap);
    }
    // Through the default hook the call site is our caller, not this function,
    // so that hiding one error on the error screen does not hide them all.
    if (debug_hook == debugc_plain)
        debugc_internal(__builtin_return_address(0), errorlevel, buf);
    else
        debug_hook(errorlevel, buf);
}

void set_debug_hook(DebugHook new_debug_hook) {
    debug_hook = new_debug_hook ? new_debug_hook : debugc_plain;
}

__attribute__((noinline)) void showerror(const std::string& msg, bool isfatal, bool isbug) {
    show_error_screen(__builtin_return_address(0), msg, isfatal, isbug);
}

__attribute__((noinline)) void showbug(const std::string& msg) {
    show_error_screen(__builtin_return_address(0), msg, false, true);
}

void VISIBLE_DEBUG(const std::string& msg) {
    DEBUG(msg);
    notify(msg);
}

void DEBUGERROR(const std::string& msg) {
    DEBUG("Error: " + msg);
}

void FATALERROR(const std::string& msg) {
    show_error_screen(__builtin_return_address(0), msg, true, false);
    FATAL_ERROR_SHUTDOWN();
}

void FATALBUG(const std::string& msg) {
    show_error_screen(__builtin_return_address(0), msg, true, true);
    FATAL_ERROR_SHUTDOWN();
}

void FATAL_ERROR_SHUTDOWN() {
    // A fatal report from inside the shutdown must not start it again.
    static std::atomic<bool> shutting_down{false};
    if (shutting_down.exchange(true)) {
        std::fflush(nullptr);
        std::_Exit(1);
    }
    exit_program(false, 1);
}

void exit_program(bool need_fade_out, int errorout) {
    if (error_hooks.exitprogram) error_hooks.exitprogram(need_fade_out, errorout);
    DEBUGINFO("Cleaning up and terminating " + std::to_string(errorout));
    if (error_hooks.cleanup) error_hooks.cleanup();
    DEBUGINFO("End.");
    // A log that holds a fatal message is kept.
    if (errorout == 0) END_DEBUG();
    std::fflush(nullptr);
    if (errorout == 0) std::exit(0);
    // After a failure the program's state is not to be trusted: no destructors.
    std::_Exit(errorout);
}

bool send_bug_report(const std::string& msg) {
    if (error_hooks.send_bug_report) return error_hooks.send_bug_report(msg);
    return LOADED_CRASHRPT && crashrpt_send_report(msg);
}

// ---- REPORTERR --------------------------------------------------------------

void REPORTERR(const std::string& msg, int32_t errlvl, const char* context) {
    std::string full = context ? std::string(context) + ": " + msg : msg;
    if (!CONTEXT_STRING.empty()) full = CONTEXT_STRING + ": " + full;

    if (error_hooks.script_running && error_hooks.script_running()) {
        if (!context && error_hooks.script_context_name)
            full = error_hooks.script_context_name() + full;
        if (error_hooks.scripterr) {
            error_hooks.scripterr(full, errlvl);
            return;
        }
    }

    const bool shown =
        error_hooks.error_level_shown ? error_hooks.error_level_shown(errlvl) : errlvl >= 6;
    if (!shown) {
        DEBUG(full);
    } else if (errlvl >= 8) {
        showbug(full);
    } else if (errlvl >= 6) {
        showerror(full, false, false);
    } else if (errlvl >= 2) {
        const char* header = errlvl <= 3 ? "Warning:" : "Error:";
        VISIBLE_DEBUG(std::string(header) + "  (Hidden in Release Mode)\n" + full);
    } else {
        DEBUGINFO(full);
    }
}

bool BOUND_ARG(int32_t n, int32_t min, int32_t max, const char* argname, const char* context,
               int32_t errlvl) {
    if (n >= min && n <= max) return true;
    REPORTERR(std::string("invalid ") + (argname ? argname : "") + " " + std::to_string(n), errlvl,
              context);
    return false;
}

// ---- The run-time error handler ---------------------------------------------

const char* format_runtime_error_message(int err_num, int line_num, const char* mod_name,
                                         const char* fun_name) {
    static const char* const texts[18] = {
        "",
        "illegal function call",
        "file not found",
        "file I/O error",
        "out of memory",
        "illegal resume",
        "out of bounds array access",
        "null pointer access",
        "no privileges",
        "\"interrupted\" signal",
        "\"illegal instruction\" signal",
        "\"floating point error\" signal",
        "\"segmentation violation\" signal",
        "\"termination request\" signal",
        "\"abnormal termination\" signal",
        "\"quit request\" signal",
        "return without gosub",
        "end of file",
    };
    static char buf[1024];
    size_t at = 0;
    // Appends while there is room; snprintf cuts the text at the buffer's end.
    auto add = [&](int n) {
        if (n > 0) at += static_cast<size_t>(n);
        if (at > sizeof buf - 1) at = sizeof buf - 1;
    };
    add(std::snprintf(buf, sizeof buf, "Aborting due to runtime error %d", err_num));
    if (err_num >= 0 && err_num <= 17)
        add(std::snprintf(buf + at, sizeof buf - at, " (%s)", texts[err_num]));
    if (line_num > 0) add(std::snprintf(buf + at, sizeof buf - at, " at line %d", line_num));
    if (mod_name) {
        const char* word = line_num > 0 ? "of" : "in";
        if (fun_name)
            add(std::snprintf(buf + at, sizeof buf - at, " %s %s::%s()", word, mod_name, fun_name));
        else
            add(std::snprintf(buf + at, sizeof buf - at, " %s %s()", word, mod_name));
    }
    return buf;
}

namespace {

std::atomic<int> exx_handler_running{0};
bool exx_handler_installed = false;
// The crash report's writer (setup_exception_handler) stays with the signals
// even when "-rawexx" removes the run-time error handler.
bool crash_handler_installed = false;
bool signal_handlers_installed = false;

struct SignalNumber {
    int sig;
    int err_num;
};
// SIGBUS is a bad memory access like SIGSEGV, and reported as one.
constexpr SignalNumber fatal_signals[] = {
    {SIGSEGV, 12}, {SIGBUS, 12}, {SIGFPE, 11}, {SIGILL, 10}, {SIGABRT, 14},
};

// The handlers run on their own stack, so that a stack overflow is reported too.
void ensure_signal_stack() {
    static bool done = false;
    if (done) return;
    done = true;
    alignas(16) static char stack[256 * 1024];
    stack_t ss = {};
    ss.ss_sp = stack;
    ss.ss_size = sizeof stack;
    if (sigaltstack(&ss, nullptr) != 0)
        DEBUGINFO("sigaltstack failed; stack overflows will not be reported");
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
    if (crash_handler_installed) crash_signal_received(sig, info ? info->si_addr : nullptr);
    if (exx_handler_installed) {
        int err_num = 0;
        for (const auto& s : fatal_signals)
            if (s.sig == sig) err_num = s.err_num;
        runtime_error_handler(err_num, 0, nullptr, nullptr);
    }
    crash_signal_unhandled(sig);
}

void install_fatal_signal_handlers() {
    if (signal_handlers_installed) return;
    signal_handlers_installed = true;
    ensure_signal_stack();
    struct sigaction sa = {};
    sa.sa_sigaction = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    // NODEFER: a fault inside the report must reach the handler again (exit 99)
    // instead of killing the process silently.
    sa.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    for (const auto& s : fatal_signals) sigaction(s.sig, &sa, nullptr);
}

}  // namespace

void runtime_error_handler(int err_num, int line_num, const char* mod_name, const char* fun_name) {
    if (exx_handler_running.fetch_add(1) > 0) std::_Exit(99);
    FATALBUG(format_runtime_error_message(err_num, line_num, mod_name, fun_name));
}

void SETUP_EXX_HANDLER() {
    exx_handler_installed = true;
    install_fatal_signal_handlers();
}

void REMOVE_EXX_HANDLER() {
    if (!exx_handler_installed) return;
    exx_handler_installed = false;
    if (crash_handler_installed) return;
    signal_handlers_installed = false;
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (const auto& s : fatal_signals) sigaction(s.sig, &sa, nullptr);
}

// ---- Start-up ---------------------------------------------------------------

void init_crt() {
    if (!std::setlocale(LC_ALL, "")) debugc(errError, "setlocale failed");
    // Numbers in logs, config files and saved texts always use ".", whatever
    // the user's locale writes.
    std::setlocale(LC_NUMERIC, "C");
}

void disable_extended_precision() {
#if defined(__i386__)
    // The x87 unit carries doubles here: round intermediates to 53 bits.
    unsigned short cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = static_cast<unsigned short>((cw & ~0x300) | 0x200);
    __asm__ volatile("fldcw %0" : : "m"(cw));
#endif
    // Elsewhere doubles are computed in double precision already.
}

void setup_exception_handler() {
    crash_handler_setup();
    crash_handler_installed = true;
    install_fatal_signal_handlers();
}

namespace {

std::string program_name(const char* argv0) {
    std::string name = argv0 ? argv0 : "";
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// The high-resolution timer, in seconds.
double timer_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void LOWLEVEL_INIT(int argc, char** argv) {
    external_log("main() started...");
    init_crt();
    os_init();
    SETUP_EXX_HANDLER();
    EXENAME = program_name(argc > 0 && argv ? argv[0] : nullptr);
    setup_exception_handler();
    disable_extended_precision();
    RESEED_PRNG(timer_seconds() * 1000000000.0);
}
