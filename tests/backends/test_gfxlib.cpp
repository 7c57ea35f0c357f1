// A backend library for the loader's tests, built in several variants:
// GFXLIB_VERSION is the answer to gfx_getversion, GFXLIB_NO_SETPAL leaves out a
// required export, GFXLIB_NO_INPUT the optional key and mouse readers, and
// GFXLIB_INITIALIZE_ONLY starts through gfx_Initialize (answering
// GFXLIB_INIT_ANSWER) instead of gfx_init.
#include "backends/backends.h"

#ifndef GFXLIB_VERSION
#define GFXLIB_VERSION 2
#endif
#ifndef GFXLIB_INIT_ANSWER
#define GFXLIB_INIT_ANSWER 1
#endif

namespace {
WINDOWSTATE window{WINDOWSTATE_SZ, 1, 0, 0, 0, 1, {320, 200}, 1};
int closes = 0;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int gfx_getversion() { return GFXLIB_VERSION; }
#ifdef GFXLIB_INITIALIZE_ONLY
__attribute__((visibility("default"))) int gfx_Initialize(const GFXINITDATA*) {
    return GFXLIB_INIT_ANSWER;
}
#else
__attribute__((visibility("default"))) int gfx_init(void (*)(), const char*, char* info, int) {
    info[0] = 'o';
    info[1] = 'k';
    info[2] = 0;
    return GFXLIB_INIT_ANSWER;
}
#endif
__attribute__((visibility("default"))) void gfx_close() { closes++; }
#ifndef GFXLIB_NO_SETPAL
__attribute__((visibility("default"))) void gfx_setpal(const RGBcolor*) {}
#endif
__attribute__((visibility("default"))) int gfx_screenshot(const char*) { return 0; }
__attribute__((visibility("default"))) void gfx_setwindowed(int) {}
__attribute__((visibility("default"))) void gfx_windowtitle(const char*) {}
__attribute__((visibility("default"))) WINDOWSTATE* gfx_getwindowstate() { return &window; }
__attribute__((visibility("default"))) int gfx_setoption(const char*, const char*) { return 0; }
__attribute__((visibility("default"))) int gfx_present(Surface*, RGBPalette*) { return 0; }
__attribute__((visibility("default"))) void io_init() {}
#ifndef GFXLIB_NO_INPUT
__attribute__((visibility("default"))) void io_keybits(int* keybd) {
    for (int i = 0; i < 128; i++) keybd[i] = 0;
}
__attribute__((visibility("default"))) void io_mousebits(int* x, int* y, int* w, int* b, int* c) {
    *x = *y = *w = *b = *c = 0;
}
#endif
__attribute__((visibility("default"))) void io_setmousevisibility(int) {}
__attribute__((visibility("default"))) void io_setmouse(int, int) {}
__attribute__((visibility("default"))) void io_mouserect(int, int, int, int) {}
// Not a backend export: lets the tests see that the library's own code ran.
__attribute__((visibility("default"))) int testlib_closes() { return closes; }
}
