// A debug log of its own for one test: LOG_DIR points into a fresh temporary
// folder, the log's state starts as at program start, the clock is the test's,
// and everything is put back afterwards. Header-only, so that test programs
// of any folder can use it without a link dependency of the toolkit.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/debuglog_internal.h"
#include "foundation/errors.h"
#include "support/fixtures.h"
#include "support/scoped_hooks.h"

namespace qeltest {

class LogSandbox {
  public:
    LogSandbox() : saved_(capture()) {
        State fresh;
        fresh.dir = dir_.path().string() + "/";
        fresh.timer = [] { return now_; };
        apply(fresh);
        now_ = 0;
    }
    ~LogSandbox() { apply(saved_); }
    LogSandbox(const LogSandbox&) = delete;
    LogSandbox& operator=(const LogSandbox&) = delete;

    // Seconds since the program started, as the stamps will read them.
    static void set_time(double seconds) { now_ = seconds; }
    const TempDir& dir() const { return dir_; }
    std::string log_file() const { return dir_.file("g_debug.txt"); }
    std::string archive_file() const { return dir_.file("g_debug_archive.txt"); }
    // The log's text ("" when there is no log file).
    std::string log() const { return file_exists(log_file()) ? read_text(log_file()) : ""; }

  private:
    // Everything of the log and the reporting that a test may change; the
    // defaults are the state at program start, with the start time at 0.
    struct State {
        std::string dir, buffer, last, context;
        bool important = false, remember = true, stopped = false, start_set = true,
             reported = false;
        double (*timer)() = nullptr;
        double start = 0;
        void (*sink)(const std::string&) = nullptr;
    };
    static State capture() {
        return {LOG_DIR,
                LOG_BUFFER,
                LASTLOGFILE,
                CONTEXT_STRING,
                IMPORTANTDEBUG,
                REMEMBER_DEBUG_MESSAGES,
                debug_log_stopped,
                PROGRAM_START_TIMER_SET,
                REPORTED_A_BUG,
                debug_log_timer,
                PROGRAM_START_TIMER,
                external_log_sink};
    }
    static void apply(const State& s) {
        LOG_DIR = s.dir;
        LOG_BUFFER = s.buffer;
        LASTLOGFILE = s.last;
        CONTEXT_STRING = s.context;
        IMPORTANTDEBUG = s.important;
        REMEMBER_DEBUG_MESSAGES = s.remember;
        debug_log_stopped = s.stopped;
        PROGRAM_START_TIMER_SET = s.start_set;
        REPORTED_A_BUG = s.reported;
        debug_log_timer = s.timer;
        PROGRAM_START_TIMER = s.start;
        external_log_sink = s.sink;
    }

    static inline double now_ = 0;
    TempDir dir_;
    State saved_;
    ScopedHooks<ErrorHooks> hooks_{error_hooks, ErrorHooks{}};
};

// The lines of a log text, split at "\r\n" (the last, empty piece dropped).
inline std::vector<std::string> log_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

}  // namespace qeltest
