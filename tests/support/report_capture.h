// Catches what code under test reports through _throw_error, so that a test can
// check the level and text (and survive fatal levels, which then do not exit).
#pragma once

#include <string>
#include <vector>

#include "foundation/errors.h"

namespace qeltest {

struct Report {
    ErrorLevel level;
    std::string msg;
};

// While alive, every _throw_error report is recorded instead of delivered.
class ReportCapture {
  public:
    ReportCapture() {
        reports().clear();
        set_debug_hook(record);
    }
    ~ReportCapture() { set_debug_hook(nullptr); }
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    const std::vector<Report>& all() const { return reports(); }
    void clear() { reports().clear(); }
    // The messages, one per line, for readable failures.
    std::string text() const {
        std::string out;
        for (const auto& r : reports()) out += r.msg + "\n";
        return out;
    }
    // True when some report at this level contains the text.
    bool has(ErrorLevel level, const std::string& part) const {
        for (const auto& r : reports())
            if (r.level == level && r.msg.find(part) != std::string::npos) return true;
        return false;
    }

  private:
    static std::vector<Report>& reports() {
        static std::vector<Report> list;
        return list;
    }
    static void record(ErrorLevel level, const char* msg) {
        reports().push_back({level, msg ? msg : ""});
    }
};

}  // namespace qeltest
