// The record and field readers over any bytes: record sizes, numbers, lengths
// and positions come from the input too.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "storage/filelayer.h"
#include "storage/records.h"

namespace {
int32_t word(const uint8_t* data, size_t size, size_t at) {
    return at + 1 < size ? static_cast<int16_t>(data[at] | (data[at + 1] << 8)) : 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzzscratch::write_input("records.bin", data, size);
    const int32_t recordsize = word(data, size, 0);
    const int32_t record = word(data, size, 2);
    const int32_t maxlen = word(data, size, 4);
    std::vector<int32_t> buf(static_cast<size_t>(std::clamp(recordsize, 0, 4096) / 2 + 1));

    LOADRECORD(buf, file, recordsize, record, true, size % 2 == 0);
    int32_t fh = 0;
    if (OPENFILE(file, FOR_BINARY | ACCESS_READ, fh) == 0) {
        for (int i = 0; i < 4; ++i) LOADRECORD(buf, fh, recordsize, -1, true, true);
        file_seek(fh, 1 + (record & 0xFF));
        READVSTR(fh, maxlen);
        READBYTESTR(fh, maxlen);
        READSHORT(fh, word(data, size, 6));
        READBYTE(fh, word(data, size, 8));
        file_close(fh);
    }
    std::vector<int32_t> differences;
    const int32_t small = std::clamp(recordsize, -1, 64);
    COMPARE_FILES_BY_RECORD(differences, file, fuzzscratch::folder() + "/other.bin", small);
    fuzzscratch::write_input("other.bin", data, size / 2);
    COMPARE_FILES_BY_RECORD(differences, file, fuzzscratch::folder() + "/other.bin", small);

    // A bad BSAVE file ends the program by design; only well-formed headers get here.
    if (size >= 7 && data[0] == 0xFD && data[6] < 0x80) {
        std::vector<int32_t> array(static_cast<size_t>(record & 0x3FF));
        XBLOAD(file, array, "fuzz");
    }
    return 0;
}
