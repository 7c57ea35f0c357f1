// The lump archive reader over any bytes: it must stop at damage, never read
// or write out of bounds, and only create files inside the target folder.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_scratch.h"
#include "storage/lumpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const masks[] = {"", "*.zvz", "plotscr.lst", "?*", "a*b"};
    const char* mask = masks[size ? data[0] % 5 : 0];
    const std::string archive = fuzzscratch::write_input("in.rpg", data, size);
    const std::string out = fuzzscratch::fresh_folder("out");
    UNLUMPFILE_INTERNAL(archive, mask, out, false, false);
    UNLUMPFILE(archive, "", out, false, false);
    return 0;
}
