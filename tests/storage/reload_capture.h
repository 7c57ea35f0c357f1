// Records every message the RELOAD modules report while it lives.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "storage/reload_internal.h"

// Takes over the one report_observer slot in its constructor and sets it to null on destruction,
// so two lifetimes must not overlap: a second object empties the first one's messages, and the
// first to go stops the capture for both.
class ReloadReports {
public:
    ReloadReports() {
        lines().clear();
        RELOAD::detail::report_observer = [](ErrorLevel level, const std::string& msg) {
            lines().emplace_back(level, msg);
        };
    }
    ~ReloadReports() { RELOAD::detail::report_observer = nullptr; }
    ReloadReports(const ReloadReports&) = delete;
    ReloadReports& operator=(const ReloadReports&) = delete;

    // Whether some message contains the text.
    bool has(const std::string& text) const {
        for (const auto& l : lines())
            if (l.second.find(text) != std::string::npos) return true;
        return false;
    }
    bool has(ErrorLevel level, const std::string& text) const {
        for (const auto& l : lines())
            if (l.first == level && l.second.find(text) != std::string::npos) return true;
        return false;
    }
    bool empty() const { return lines().empty(); }
    void clear() { lines().clear(); }
    // Every message, one a line, for failure output.
    std::string all() const {
        std::string s;
        for (const auto& l : lines()) s += std::to_string(l.first) + ": " + l.second + "\n";
        return s;
    }

private:
    // One list for the whole program, because the observer is given no object to write to. It
    // outlives the object, which is why the constructor clears it: without that, messages from an
    // earlier test would still match has().
    static std::vector<std::pair<ErrorLevel, std::string>>& lines() {
        static std::vector<std::pair<ErrorLevel, std::string>> v;
        return v;
    }
};
