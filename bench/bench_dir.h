// A folder of its own for a benchmark's debug log and files, removed after.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/debuglog.h"

struct BenchDir {
    BenchDir() {
        char templ[] = "/tmp/qelbench.XXXXXX";
        if (!mkdtemp(templ)) std::abort();
        path = templ;
        LOG_DIR = path + "/";
    }
    ~BenchDir() {
        LOG_DIR.clear();
        std::filesystem::remove_all(path);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    std::string path;
};
