// A private scratch folder for one fuzzing process, removed at exit, and a
// quiet error hook: the targets write their input to a file there, because
// the readers under test read files.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/errors.h"

namespace fuzzscratch {

inline const std::string& folder() {
    // Never destroyed: the exit handler below still needs it.
    static const std::string& dir = *new std::string([] {
        // In memory where the machine has it: saves sync their files, and on
        // a disk every run would wait for it.
        std::error_code shm;
        const std::string parent = std::filesystem::is_directory("/dev/shm", shm)
                                       ? std::string("/dev/shm")
                                       : std::filesystem::temp_directory_path().string();
        std::string base = parent + "/qelfuzz-XXXXXX";
        if (!mkdtemp(base.data())) std::abort();
        set_debug_hook([](ErrorLevel, const char*) {});
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder(), ec);
        });
        return base;
    }());
    return dir;
}

inline std::string write_input(const char* name, const uint8_t* data, size_t size) {
    const std::string path = folder() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

// The file's bytes ("" when it cannot be read).
inline std::string read_file(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

// An empty folder of that name inside the scratch folder.
inline std::string fresh_folder(const char* name) {
    const std::string path = folder() + "/" + name;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    std::filesystem::create_directory(path, ec);
    return path;
}

}  // namespace fuzzscratch
