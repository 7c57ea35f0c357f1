// The lump archive reader over any bytes: it must stop at damage, never read
// or write out of bounds, and only create files inside the target folder.
// EXTRACT_LUMP is also asked for sizes and positions the scan would refuse.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_scratch.h"
#include "storage/filelayer.h"
#include "storage/lumpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const masks[] = {"", "*.zvz", "plotscr.lst", "?*", "a*b"};
    const char* mask = masks[size ? data[0] % 5 : 0];
    const std::string archive = fuzzscratch::write_input("in.rpg", data, size);
    const std::string out = fuzzscratch::fresh_folder("out");
    UNLUMPFILE_INTERNAL(archive, mask, out, false, false);
    UNLUMPFILE(archive, "", out, false, false);

    int32_t lf = 0;
    if (size >= 4 && OPENFILE(archive, FOR_BINARY | ACCESS_READ, lf) == 0) {
        const int64_t from = 1 + data[1] % (size + 2);
        const int32_t want = static_cast<int32_t>(data[2] | (data[3] << 8)) - 256;
        file_seek(lf, from);
        EXTRACT_LUMP(lf, archive, out + "/direct.bin", want, false);
        file_close(lf);
    }
    return 0;
}
