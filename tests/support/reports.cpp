#include "support/reports.h"

namespace qeltest {

namespace {
std::vector<std::pair<ErrorLevel, std::string>> caught;
void catch_report(ErrorLevel level, const char* msg) {
    caught.emplace_back(level, msg);
}
}  // namespace

ReportCatcher::ReportCatcher() : log_(std::make_unique<LogSandbox>()) {
    caught.clear();
    set_debug_hook(catch_report);
}

ReportCatcher::~ReportCatcher() {
    set_debug_hook(nullptr);
}

const std::vector<std::pair<ErrorLevel, std::string>>& ReportCatcher::reports() const {
    return caught;
}

int ReportCatcher::count(const std::string& text) const {
    int n = 0;
    for (const auto& r : caught) n += r.second.find(text) != std::string::npos;
    return n;
}

int ReportCatcher::count(ErrorLevel level, const std::string& text) const {
    int n = 0;
    for (const auto& r : caught) n += r.first == level && r.second.find(text) != std::string::npos;
    return n;
}

int ReportCatcher::logged(const std::string& text) const {
    int n = 0;
    for (const std::string& line : log_lines(log_->log()))
        n += line.find(text) != std::string::npos;
    return n;
}

bool ReportCatcher::quiet() const {
    return caught.empty() && log_->log().empty();
}

std::string ReportCatcher::all() const {
    std::string out;
    for (const auto& r : caught) out += "[" + std::to_string(r.first) + "] " + r.second + "\n";
    return out + log_->log();
}

void ReportCatcher::clear() {
    caught.clear();
    log_.reset();  // the old log restores the state before the new one starts
    log_ = std::make_unique<LogSandbox>();
}

}  // namespace qeltest
