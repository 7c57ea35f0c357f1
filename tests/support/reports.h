// Catches what the code under test reports through _throw_error (every level)
// for as long as the object lives, instead of logging it (see
// report_capture.h), and gives the lines written to the debug log meanwhile
// (a log of its own, see log_sandbox.h).
#pragma once

#include <memory>
#include <string>

#include "foundation/errors.h"
#include "support/log_sandbox.h"
#include "support/report_capture.h"

namespace qeltest {

class ReportCatcher {
  public:
    ReportCatcher();
    ReportCatcher(const ReportCatcher&) = delete;
    ReportCatcher& operator=(const ReportCatcher&) = delete;

    // How many reports contain the text (at the level, when one is given).
    int count(const std::string& text) const;
    int count(ErrorLevel level, const std::string& text) const;
    // How many lines of the debug log contain the text.
    int logged(const std::string& text) const;
    // Nothing reported and nothing logged.
    bool quiet() const;
    // All reports and log lines, one a line, for failure messages.
    std::string all() const;
    void clear();

  private:
    std::unique_ptr<LogSandbox> log_;
    ReportCapture capture_;
};

}  // namespace qeltest
