// Interim reporting: logs through the debug log and ends the program on fatal
// levels. The full dispatcher replaces this file.
#include "foundation/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "foundation/debuglog.h"

std::string CONTEXT_STRING;
ErrorHooks error_hooks;

static void debugc_plain(ErrorLevel lvl, const char* msg) { debugc(lvl, msg); }
static DebugHook debug_hook = debugc_plain;

void debugc(ErrorLevel errorlevel, const char* msg) {
    debugc_internal(__builtin_return_address(0), errorlevel, msg);
}

void debugc_internal(void*, ErrorLevel errorlevel, const char* msg) {
    switch (errorlevel) {
        case errInfo: DEBUGINFO(msg); break;
        case errError: DEBUG(std::string("Error: ") + msg); break;
        case errBug: DEBUG(std::string("(BUG) ") + msg); break;
        default:
            if (errorlevel >= errInfo && errorlevel <= errDie) DEBUG(msg);
            if (errorlevel >= errFatalError && errorlevel <= errDie) FATAL_ERROR_SHUTDOWN();
    }
}

void _throw_error(ErrorLevel errorlevel, const char* srcfile, int linenum, const char* format, ...) {
    char buf[256];
    int at = 0;
    if (srcfile) at = snprintf(buf, sizeof buf, "On line %d in %s: ", linenum, srcfile);
    if (at < 0) at = 0;
    if (at < static_cast<int>(sizeof buf)) {
        va_list ap;
        va_start(ap, format);
        vsnprintf(buf + at, sizeof buf - at, format, ap);
        va_end(ap);
    }
    debug_hook(errorlevel, buf);
}

void set_debug_hook(DebugHook new_debug_hook) { debug_hook = new_debug_hook ? new_debug_hook : debugc_plain; }

void showerror(const std::string& msg, bool isfatal, bool) {
    DEBUG(msg);
    if (isfatal) FATAL_ERROR_SHUTDOWN();
}
void showbug(const std::string& msg) { showerror(msg, false, true); }
void VISIBLE_DEBUG(const std::string& msg) { DEBUG(msg); }
void DEBUGERROR(const std::string& msg) { DEBUG("Error: " + msg); }
void FATALERROR(const std::string& msg) {
    showerror(msg, true, false);
    FATAL_ERROR_SHUTDOWN();
}
void FATALBUG(const std::string& msg) {
    showerror(msg, true, true);
    FATAL_ERROR_SHUTDOWN();
}
void FATAL_ERROR_SHUTDOWN() {
    if (error_hooks.exitprogram) error_hooks.exitprogram(false, 1);
    std::fflush(nullptr);
    std::_Exit(1);
}

void REPORTERR(const std::string& msg, int32_t, const char* context) {
    DEBUG(context ? std::string(context) + ": " + msg : msg);
}

bool BOUND_ARG(int32_t n, int32_t min, int32_t max, const char* argname, const char* context,
               int32_t errlvl) {
    if (n >= min && n <= max) return true;
    REPORTERR(std::string("invalid ") + argname + " " + std::to_string(n), errlvl, context);
    return false;
}

void SETUP_EXX_HANDLER() {}
void REMOVE_EXX_HANDLER() {}
const char* format_runtime_error_message(int err_num, int, const char*, const char*) {
    static char buf[1024];
    snprintf(buf, sizeof buf, "Aborting due to runtime error %d", err_num);
    return buf;
}
void LOWLEVEL_INIT(int, char**) {}
void init_crt() {}
void disable_extended_precision() {}
