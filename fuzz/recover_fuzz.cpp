// Recovery of any bytes as a damaged archive: whatever names it salvages, it
// writes only plain files inside its destination folder.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "storage/lumpcheck.h"

namespace fs = std::filesystem;

namespace {

// Aborts unless the folder holds exactly the one entry named.
void expect_only(const std::string& folder, const std::string& name) {
    int entries = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename() != name) __builtin_trap();
        ++entries;
    }
    if (entries != 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // scratch/box/in.rpg, recovered into scratch/box/out: nothing may appear beside them.
    const std::string box = fuzzscratch::fresh_folder("box");
    const std::string archive = box + "/in.rpg";
    if (FILE* f = std::fopen(archive.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    // Made here: each folder the program makes is remembered for the rest of
    // the run, which would grow with every input.
    const std::string out = box + "/out";
    fs::create_directory(out);
    RECOVER_LUMPED_FILE(archive, out);
    fs::remove(archive);
    expect_only(box, "out");
    expect_only(fuzzscratch::folder(), "box");
    for (const auto& e : fs::directory_iterator(out))
        if (!e.is_regular_file() || e.is_symlink()) __builtin_trap();
    return 0;
}
