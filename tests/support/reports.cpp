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

bool ReportCatcher::quiet() const {
    return capture_.all().empty() && log_->log().empty();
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
