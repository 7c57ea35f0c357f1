// What the code under test reported, by channel: REPORTERR (delivered to the
// script error hook, as while a script command runs, so that its level shows),
// the error screen ("showbug" or "showerror") and the important lines of the
// debug log ("DEBUG", from DEBUG and DEBUGERROR). A fixture derives from it
// (before its other members) to have a log of its own and these hooks for as
// long as the test lives. Header-only, as log_sandbox.h.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors.h"
#include "support/log_sandbox.h"

namespace qeltest {

struct ChannelReport {
    std::string channel;  // "REPORTERR", "showbug", "showerror" or "DEBUG"
    std::string msg;
    int32_t level = 0;  // REPORTERR only
};

class ChannelReports {
  public:
    ChannelReports() {
        reported_.clear();
        error_hooks.script_running = [] { return true; };
        error_hooks.scripterr = [](const std::string& msg, int32_t lvl) {
            reported_.push_back({"REPORTERR", msg, lvl});
        };
        error_hooks.showerror_internal = [](void*, const std::string& msg, bool, bool isbug) {
            reported_.push_back({isbug ? "showbug" : "showerror", msg, 0});
        };
    }

    // Everything reported since the last call, the debug log's important lines included.
    std::vector<ChannelReport> take_reports() {
        const std::vector<std::string> lines = log_lines(log_.log());
        for (size_t i = log_lines_seen_; i < lines.size(); i++) {
            const size_t at = lines[i].find("! ");
            if (at != std::string::npos) reported_.push_back({"DEBUG", lines[i].substr(at + 2), 0});
        }
        log_lines_seen_ = lines.size();
        std::vector<ChannelReport> out;
        out.swap(reported_);
        return out;
    }
    // The messages of one channel since the last call, nothing else expected.
    std::vector<std::string> take(const std::string& channel) {
        std::vector<std::string> out;
        for (const ChannelReport& r : take_reports()) {
            EXPECT_EQ(r.channel, channel) << r.msg;
            out.push_back(r.msg);
        }
        return out;
    }
    // Nothing reported since the last call.
    void expect_quiet() {
        for (const ChannelReport& r : take_reports()) ADD_FAILURE() << r.channel << ": " << r.msg;
    }

  protected:
    LogSandbox log_;  // also puts error_hooks back
    static inline std::vector<ChannelReport> reported_;

  private:
    size_t log_lines_seen_ = 0;
};

}  // namespace qeltest
