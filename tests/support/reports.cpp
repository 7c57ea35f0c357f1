#include "support/reports.h"

namespace qeltest {

ReportCatcher::ReportCatcher() : log_(std::make_unique<LogSandbox>()) {}

int ReportCatcher::count(const std::string& text) const {
    int n = 0;
    for (const Report& r : capture_.all()) n += r.msg.find(text) != std::string::npos;
    return n;
}

int ReportCatcher::count(ErrorLevel level, const std::string& text) const {
    int n = 0;
    for (const Report& r : capture_.all())
        n += r.level == level && r.msg.find(text) != std::string::npos;
    return n;
}

int ReportCatcher::logged(const std::string& text) const {
    int n = 0;
    for (const std::string& line : log_lines(log_->log()))
        n += line.find(text) != std::string::npos;
    return n;
}

namespace {

// A slow operation's timing line ("... took 216ms") says how busy the machine
// was, not what the code did: a loaded test machine's fsync may pass the
// threshold.
bool is_timing_line(const std::string& line) {
    const size_t at = line.rfind(" took ");
    if (at == std::string::npos || line.size() < at + 9 || line.compare(line.size() - 2, 2, "ms") != 0)
        return false;
    for (size_t i = at + 6; i + 2 < line.size(); ++i)
        if (line[i] < '0' || line[i] > '9') return false;
    return true;
}

}  // namespace

bool ReportCatcher::quiet() const {
    if (!capture_.all().empty()) return false;
    for (const std::string& line : log_lines(log_->log()))
        if (!line.empty() && !is_timing_line(line)) return false;
    return true;
}

std::string ReportCatcher::all() const {
    std::string out;
    for (const Report& r : capture_.all())
        out += "[" + std::to_string(r.level) + "] " + r.msg + "\n";
    return out + log_->log();
}

void ReportCatcher::clear() {
    capture_.clear();
    log_.reset();  // the old log restores the state before the new one starts
    log_ = std::make_unique<LogSandbox>();
}

}  // namespace qeltest
