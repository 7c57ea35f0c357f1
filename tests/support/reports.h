// Catches what the code under test reports through _throw_error (every level,
// log lines included) for as long as the object lives, instead of logging it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/errors.h"

namespace qeltest {

class ReportCatcher {
  public:
    ReportCatcher();
    ~ReportCatcher();
    ReportCatcher(const ReportCatcher&) = delete;
    ReportCatcher& operator=(const ReportCatcher&) = delete;

    const std::vector<std::pair<ErrorLevel, std::string>>& reports() const;
    // How many reports contain the text (at the level, when one is given).
    int count(const std::string& text) const;
    int count(ErrorLevel level, const std::string& text) const;
    // All reports, one a line, for failure messages.
    std::string all() const;
    void clear();
};

}  // namespace qeltest
