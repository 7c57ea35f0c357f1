// Image files come from outside: inspect and import any bytes as a BMP, PNG
// or JPEG file, as 32-bit and 8-bit pictures. The first byte chooses the kind.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "graphics/colormatch.h"
#include "graphics/frame.h"
#include "graphics/image.h"
#include "graphics/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const names[] = {"in.bmp", "in.png", "in.jpg"};
    const std::string path = fuzzscratch::write_input(names[data[0] % 3], data + 1, size - 1);
    static RGBcolor master[256];
    for (int i = 0; i < 256; i++) master[i].col = 0xFF000000u | (uint32_t)(i * 0x010305);

    const IMAGEFILEINFO info = IMAGE_READ_INFO(path);
    (void)info;
    for (bool always32 : {false, true}) {
        Surface* s = IMAGE_IMPORT_AS_SURFACE(path, always32);
        if (s) gfx_surfaceDestroy(&s);
    }
    Frame* f = IMAGE_IMPORT_AS_FRAME_8BIT(path, master, data[0] & 8, RGBcolor{0});
    FRAME_UNLOAD(&f);
    if (data[0] % 3 != 2) {
        RGBcolor pal[256] = {};
        f = IMAGE_IMPORT_AS_FRAME_PALETTED(path, pal);
        FRAME_UNLOAD(&f);
        IMAGE_LOAD_PALETTE(path, pal);
    }
    return 0;
}
