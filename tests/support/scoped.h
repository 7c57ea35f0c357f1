// Changes to the test process's state that last for one scope: environment
// variables, the current folder, a hook table (support/scoped_hooks.h); and a
// look into a test's own log.
#pragma once

#include <filesystem>
#include <string>

#include "support/log_sandbox.h"
#include "support/scoped_hooks.h"

namespace qeltest {

// Whether the sandbox's log holds the text anywhere.
inline bool logged(const LogSandbox& log, const std::string& fragment) {
    return log.log().find(fragment) != std::string::npos;
}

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
