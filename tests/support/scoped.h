// Changes to the test process's state that last for one scope: a captured
// log, environment variables, the current folder.
#pragma once

#include <filesystem>
#include <string>

#include "support/fixtures.h"

namespace qeltest {

// Collects what the program logs while the object lives: the standard error
// stream (where lines go before the log file is open) and the log file in a
// temporary log folder that it sets for the time being.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything logged so far.
    std::string text() const;
    bool contains(const std::string& fragment) const {
        return text().find(fragment) != std::string::npos;
    }

  private:
    TempDir dir_;
    int saved_stderr_ = -1;
    std::string saved_log_dir_;
};

// Sets (or with a null value unsets) an environment variable until the end of
// the scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_, old_;
    bool had_ = false;
};

// Makes dir the current folder until the end of the scope.
class InFolder {
  public:
    explicit InFolder(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(old_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    std::filesystem::path old_;
};

}  // namespace qeltest
