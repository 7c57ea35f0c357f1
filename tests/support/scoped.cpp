#include "support/scoped.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "foundation/debuglog.h"

namespace qeltest {

LogCapture::LogCapture() {
    std::fflush(stderr);
    saved_stderr_ = dup(STDERR_FILENO);
    const int fd =
        open(dir_.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    saved_log_dir_ = LOG_DIR;
    LOG_DIR = dir_.path().string() + "/";
}

LogCapture::~LogCapture() {
    LOG_DIR = saved_log_dir_;
    std::fflush(stderr);
    if (saved_stderr_ >= 0) {
        dup2(saved_stderr_, STDERR_FILENO);
        close(saved_stderr_);
    }
}

std::string LogCapture::text() const {
    std::fflush(stderr);
    std::string all;
    for (const char* name : {"stderr.txt", "g_debug.txt"})
        if (file_exists(dir_.file(name))) all += read_text(dir_.file(name));
    return all;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) had_ = true, old_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

}  // namespace qeltest
