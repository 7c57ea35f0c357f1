// A private world for tests that touch the user's folders: HOME,
// XDG_CONFIG_HOME and TMPDIR point into a fresh temporary folder and the
// current folder is a fresh "work" folder there. Everything, the environment
// and the current folder included, is put back when the object goes away.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/fixtures.h"

namespace qeltest {

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    std::string home() const { return root_.file("home"); }
    std::string config() const { return root_.file("config"); }
    std::string tmp() const { return root_.file("tmp"); }
    std::string work() const { return root_.file("work"); }
    std::string root() const { return root_.path().string(); }
    // Sets (or, with nullptr, unsets) a variable until the sandbox goes away.
    void setenv(const char* name, const char* value);

private:
    void remember(const char* name);
    TempDir root_;
    std::string old_cwd_;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

// The fixture of a suite whose every test runs in a sandbox of its own, so
// that no test of it can reach the user's folders, however it starts a
// program: `using SomeSuite = qeltest::SandboxedTest;`, then TEST_F.
class SandboxedTest : public ::testing::Test {
protected:
    Sandbox sandbox_;
};

}  // namespace qeltest
