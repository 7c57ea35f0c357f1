#include "support/sandbox.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>


namespace qeltest {

Sandbox::Sandbox() {
    std::error_code ec;
    old_cwd_ = std::filesystem::current_path(ec).string();
    for (const char* d : {"home", "config", "tmp", "work"}) std::filesystem::create_directory(root_.file(d), ec);
    setenv("HOME", home().c_str());
    setenv("XDG_CONFIG_HOME", config().c_str());
    setenv("TMPDIR", tmp().c_str());
    if (chdir(work().c_str()) != 0) ADD_FAILURE() << "cannot enter " << work();
}

Sandbox::~Sandbox() {
    if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << old_cwd_;
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second.first)
            ::setenv(it->first.c_str(), it->second.second.c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
}

void Sandbox::remember(const char* name) {
    for (const auto& s : saved_)
        if (s.first == name) return;
    const char* old = std::getenv(name);
    saved_.push_back({name, {old != nullptr, old ? old : ""}});
}

void Sandbox::setenv(const char* name, const char* value) {
    remember(name);
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

}  // namespace qeltest
