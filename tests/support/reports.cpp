#include "support/reports.h"

namespace qeltest {

namespace {
std::vector<std::pair<ErrorLevel, std::string>> caught;
void catch_report(ErrorLevel level, const char* msg) {
    caught.emplace_back(level, msg);
}
}  // namespace

ReportCatcher::ReportCatcher() {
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

std::string ReportCatcher::all() const {
    std::string out;
    for (const auto& r : caught) out += "[" + std::to_string(r.first) + "] " + r.second + "\n";
    return out;
}

void ReportCatcher::clear() {
    caught.clear();
}

}  // namespace qeltest
