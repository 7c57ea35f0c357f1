// The SDL backend over SDL's dummy video driver (and, for the picture on a
// real X display, a private Xvfb): start-up, the mode and its zoom, presents
// through the palette, options, fullscreen and resizing; keys, text, mouse,
// confinement and the window's close button through events pushed into SDL's
// queue.
#include "backends/gfx_sdl.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backends/gfx_sdl_internal.h"
#include "foundation/common.h"
#include "graphics/blit.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/scoped.h"
#include "support/xvfb.h"

// SDL (the 1.2 layer over SDL 2, and SDL 2's drivers) keeps allocations of its
// own past SDL_Quit, and so do the libraries its X11 driver loads (X11, xcb,
// D-Bus); SDL_mixer's MIDI decoder never frees the song records it makes.
// They are not ours to find. Only frames in those libraries are named, so a
// leak of our own is still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL-1.2.so\nleak:libSDL2-2.0.so\nleak:libX11.so\nleak:libxcb\nleak:libdbus-1.so\n"
           "leak:libSDL_mixer-1.2.so\n";
}

namespace {

using namespace sdlbackend;
using qeltest::LogSandbox;
using qeltest::logged;
using qeltest::Box;
using qeltest::box_of;
using qeltest::ScopedEnv;

int terminate_signals = 0;
std::vector<std::vector<intptr_t>> posted_events;

void count_terminate() { terminate_signals++; }
int record_event(int event, intptr_t a, intptr_t b) {
    posted_events.push_back({event, a, b});
    return 0;
}

Uint8 focused_app() { return SDL_APPACTIVE | SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS; }

// The backend's state as at program start.
void reset_backend_state() {
    ZOOM = 2;
    REMEMBER_ZOOM = -1;
    SMOOTH = 0;
    WINDOWEDMODE = true;
    RESIZABLE = RESIZE_REQUESTED = false;
    FORCE_VIDEO_RESET = ALWAYS_FORCE_VIDEO_RESET = false;
    REMEMBER_WINDOWTITLE.clear();
    MOUSE_VISIBILITY = -2;
    DEBUGGING_IO = false;
    MOUSEWHEEL = 0;
    PRIVATEMX = PRIVATEMY = LASTMX = LASTMY = 0;
    memset(SDLPALETTE, 0, sizeof SDLPALETTE);
    clear_input_state();
    sdl_get_app_state = SDL_GetAppState;
    sdl_set_video_mode = SDL_SetVideoMode;
}

// The SDL backend loaded into the table, with its window not yet open. Never
// on the developer's display: the dummy driver, and no DISPLAY.
class SdlBackend : public ::testing::Test {
  protected:
    ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv display{"DISPLAY", nullptr};
    LogSandbox log;
    qeltest::ScopedHooks<BackendHooks> saved_hooks{backend_hooks};

    void SetUp() override {
        reset_backend_state();
        terminate_signals = 0;
        posted_events.clear();
        backend_hooks.post_terminate_signal = count_terminate;
        backend_hooks.post_event = record_event;
        SET_DEFAULT_GFX_FUNCTION_PTRS();
        ASSERT_EQ(gfx_sdl_setprocptrs(), 1);
    }
    void TearDown() override {
        gfx_sdl_close();
        reset_backend_state();
        SET_DEFAULT_GFX_FUNCTION_PTRS();
    }
    std::string start() {
        char info[512] = "";
        EXPECT_NE(Gfx_init(nullptr, "icon", info, 511), 0) << info;
        return info;
    }
    XYPAIR window() const {
        return SCREENSURFACE ? XYPAIR{SCREENSURFACE->w, SCREENSURFACE->h} : XYPAIR{0, 0};
    }
};

// ---- Helpers for pictures -----------------------------------------------------------

struct Page {
    Surface surf{};
    std::vector<uint8_t> px8;
    std::vector<RGBcolor> px32;
    Page(int w, int h, bool is32) {
        surf.width = w;
        surf.height = h;
        surf.pitch = w;
        surf.format = is32 ? SF_32bit : SF_8bit;
        if (is32) {
            px32.resize((size_t)w * h);
            surf.pColorData = px32.data();
        } else {
            px8.resize((size_t)w * h);
            surf.pPaletteData = px8.data();
        }
    }
};

RGBcolor rgb(uint8_t r, uint8_t g, uint8_t b) {
    RGBcolor c;
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = 255;
    return c;
}

// The window's pixel at (x, y) as 0xRRGGBB.
uint32_t window_pixel(int x, int y) {
    SDL_Surface* s = SCREENSURFACE;
    const int bpp = s->format->BytesPerPixel;
    const uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * bpp;
    Uint32 raw = 0;
    memcpy(&raw, p, bpp);
    Uint8 r, g, b;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return (uint32_t)r << 16 | g << 8 | b;
}

// ---- Start-up, mode and zoom ----------------------------------------------------------

TEST_F(SdlBackend, StartsA640x400WindowAtZoom2AndDescribesItself) {
    const std::string info = start();
    EXPECT_EQ(info.rfind("SDL 1.2.", 0), 0u) << info;
    EXPECT_NE(info.find(" joysticks) Driver:dummy"), std::string::npos) << info;
    EXPECT_EQ(window().W, 640);
    EXPECT_EQ(window().H, 400);
    EXPECT_TRUE(logged(log, "setvideomode zoom=2 w*h = 640*400"));
    EXPECT_TRUE(logged(log, "gfx_sdl: created screensurface size=640*400 depth="));
    EXPECT_TRUE(logged(log, "SDL: screen size "));
    WINDOWSTATE* st = Gfx_getwindowstate();
    EXPECT_EQ(st->structsize, 8);
    EXPECT_EQ(st->zoom, 2);
    EXPECT_EQ(st->windowsize.W, 640);
    EXPECT_EQ(st->fullscreen, 0);
    int w = 0, h = 0;
    Gfx_get_screen_size(&w, &h);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
}

TEST_F(SdlBackend, ZoomOptionsBeforeAndAfterTheWindowOpens) {
    // Given on the command line, before the window exists.
    EXPECT_EQ(Gfx_setoption("z", "3"), 2);
    start();
    EXPECT_EQ(window().W, 960);
    EXPECT_EQ(window().H, 600);

    struct Case {
        const char* opt;
        const char* arg;
        int answer;
        int want_zoom, want_w, want_h;
    };
    const Case cases[] = {
        {"zoom", "17", 2, 3, 960, 600},   // out of range: nothing changes
        {"zoom", "0", 2, 3, 960, 600},    // likewise
        {"zoom", "3", 2, 3, 960, 600},    // the current zoom
        {"zoom", "abc", 1, 3, 960, 600},  // no number
        {"zoom", "1", 2, 1, 320, 200},
        {"z", "16", 2, 16, 5120, 3200},
        {"zoom", "2", 2, 2, 640, 400},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gfx_setoption(c.opt, c.arg), c.answer) << c.opt << " " << c.arg;
        EXPECT_EQ(ZOOM, c.want_zoom) << c.opt << " " << c.arg;
        EXPECT_EQ(window().W, c.want_w) << c.opt << " " << c.arg;
        EXPECT_EQ(window().H, c.want_h) << c.opt << " " << c.arg;
    }
    EXPECT_FALSE(logged(log, "zoom=17"));
    EXPECT_FALSE(logged(log, "zoom=0"));
}

TEST_F(SdlBackend, ZoomOnlyKeepsTheWindowAndAsksTheEngineForANewResolution) {
    start();
    XYPAIR size;
    EXPECT_FALSE(Gfx_get_resize(&size));
    EXPECT_EQ(Gfx_setoption("zoomonly", "4"), 2);
    EXPECT_EQ(window().W, 640);
    ASSERT_TRUE(Gfx_get_resize(&size));
    EXPECT_EQ(size.W, 160);
    EXPECT_EQ(size.H, 100);
    EXPECT_FALSE(Gfx_get_resize(&size));  // handed out once
}

TEST_F(SdlBackend, TheOtherOptionsAndTheirAnswers) {
    struct Case {
        const char* opt;
        const char* arg;
        int answer;
        int smooth;
    };
    const Case cases[] = {
        {"smooth", "", 1, 1},  {"s", "0", 2, 0},      {"smooth", "1", 2, 1},
        {"s", "5", 2, 0},      {"s", "x", 1, 1},      {"input-debug", "7", 2, 1},
        {"reset-videomode", "", 1, 1}, {"windowed", "", 0, 1}, {"bogus", "3", 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gfx_setoption(c.opt, c.arg), c.answer) << c.opt << " " << c.arg;
        EXPECT_EQ(SMOOTH, c.smooth) << c.opt << " " << c.arg;
    }
    EXPECT_TRUE(DEBUGGING_IO);
    EXPECT_TRUE(ALWAYS_FORCE_VIDEO_RESET);
    EXPECT_STREQ(Gfx_describe_options(),
                 "-z -zoom [1...16]   Scale screen to 1,2, ... up to 16x normal size (2x default)\r\n"
                 "-s -smooth          Enable smoothing filter for zoom modes (default off)\r\n"
                 "-input-debug        Print extra debug info to v/g_debug.txt related to "
                 "keyboard, mouse, etc. input\r\n"
                 "-reset-videomode    Reset SDL video subsys when changing video mode; may work "
                 "around problems");
}

// A desktop that takes nothing wider than max_width, answering as SDL does,
// and that refuses windows while refuse_windowed is set.
int max_width = 0;
bool refuse_windowed = false;
SDL_Surface* small_desktop(int w, int h, int bpp, Uint32 flags) {
    if (refuse_windowed && !(flags & SDL_FULLSCREEN)) {
        SDL_SetError("no windows today");
        return nullptr;
    }
    if (w > max_width) {
        SDL_SetError("No video mode large enough for %dx%d", w, h);
        return nullptr;
    }
    return SDL_SetVideoMode(w, h, bpp, flags);
}
std::string notified;
int note(const std::string& msg, bool) {
    notified = msg;
    return 0;
}

TEST_F(SdlBackend, AZoomTooLargeForTheDesktopStepsDownAndAFailedToggleRestoresIt) {
    max_width = 700;
    refuse_windowed = false;
    sdl_set_video_mode = small_desktop;
    Gfx_setwindowed(0);  // before the window: only remembered
    Gfx_setoption("zoom", "4");
    start();
    EXPECT_EQ(ZOOM, 2);
    EXPECT_EQ(REMEMBER_ZOOM, 4);
    EXPECT_EQ(window().W, 640);
    EXPECT_TRUE(logged(log, "Failed to open display (windowed = 0) (retrying with smaller zoom): "
                            "No video mode large enough for 1280x800"));

    // The desktop grows, but windows are refused: the toggle falls back to
    // fullscreen at the zoom first asked for and tells the user.
    max_width = 10000;
    refuse_windowed = true;
    notified.clear();
    error_hooks.notification = note;
    Gfx_setwindowed(1);
    EXPECT_FALSE(WINDOWEDMODE);
    EXPECT_EQ(ZOOM, 4);
    EXPECT_EQ(window().W, 1280);
    EXPECT_EQ(notified, "Could not toggle fullscreen mode: no windows today");
    EXPECT_TRUE(logged(log, "setwindowed: fallback to previous zoom"));
}

TEST_F(SdlBackend, FullscreenToggleAndTheWindowState) {
    start();
    Gfx_setwindowed(0);
    EXPECT_FALSE(WINDOWEDMODE);
    EXPECT_EQ(Gfx_getwindowstate()->fullscreen, 1);
    EXPECT_TRUE(SCREENSURFACE->flags & SDL_FULLSCREEN);
    Gfx_setwindowed(1);
    EXPECT_EQ(Gfx_getwindowstate()->fullscreen, 0);
    EXPECT_FALSE(SCREENSURFACE->flags & SDL_FULLSCREEN);
}

TEST_F(SdlBackend, ResizableWindowTurnsTheUsersResizeIntoARequest) {
    start();
    // The answer is what the window surface says (the dummy driver's windows
    // never carry the flag).
    EXPECT_EQ(Gfx_set_resizable(true, 320, 200), (SCREENSURFACE->flags & SDL_RESIZABLE) != 0);
    EXPECT_TRUE(RESIZABLE);

    struct Case {
        int w, h;
        bool request;
        int want_w, want_h;
    };
    const Case cases[] = {
        {701, 451, true, 351, 226},  // rounded up to whole engine pixels
        {640, 400, false, 0, 0},     // what the engine has already
        {800, 600, true, 400, 300},
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_VIDEORESIZE;
        e.resize.type = SDL_VIDEORESIZE;
        e.resize.w = c.w;
        e.resize.h = c.h;
        SDL_PushEvent(&e);
        Io_waitprocessing();
        XYPAIR size;
        EXPECT_EQ(Gfx_get_resize(&size), c.request) << c.w << "x" << c.h;
        if (c.request) {
            EXPECT_EQ(size.W, c.want_w);
            EXPECT_EQ(size.H, c.want_h);
        }
    }
    EXPECT_FALSE(Gfx_set_resizable(false, 0, 0));
}

// ---- Presents -------------------------------------------------------------------------

TEST_F(SdlBackend, EightBitPagesShowThroughThePaletteAndANewPaletteReshowsThem) {
    start();
    Page page(320, 200, false);
    std::fill(page.px8.begin(), page.px8.end(), 240);
    page.px8[0] = 7;
    RGBPalette pal{};
    pal.col[240] = rgb(255, 255, 255);
    pal.col[7] = rgb(0, 0, 200);
    EXPECT_EQ(Gfx_present(&page.surf, &pal), 0);
    EXPECT_EQ(window_pixel(0, 0), 0x0000C8u);
    EXPECT_EQ(window_pixel(1, 1), 0x0000C8u);  // one engine pixel, 2x2 in the window
    EXPECT_EQ(window_pixel(2, 0), 0xFFFFFFu);
    EXPECT_EQ(window_pixel(639, 399), 0xFFFFFFu);

    RGBcolor colours[256]{};
    colours[240] = rgb(255, 0, 0);
    Gfx_setpal(colours);  // no present follows
    EXPECT_EQ(window_pixel(639, 399), 0xFF0000u);
    EXPECT_EQ(window_pixel(0, 0), 0x000000u);
}

TEST_F(SdlBackend, APageOfAnotherSizeResizesTheWindow) {
    start();
    Page page(400, 300, false);
    page.px8[400 * 300 - 1] = 9;
    RGBPalette pal{};
    pal.col[9] = rgb(1, 2, 3);
    EXPECT_EQ(Gfx_present(&page.surf, &pal), 0);
    EXPECT_EQ(window().W, 800);
    EXPECT_EQ(window().H, 600);
    EXPECT_EQ(FRAMESIZE.W, 400);
    EXPECT_EQ(window_pixel(799, 599), 0x010203u);
    EXPECT_EQ(window_pixel(797, 597), 0x000000u);
}

// The window's 8-bit picture as SDL itself converts it: the page enlarged at
// 8 bits and blitted through SDLPALETTE onto a surface of the window's format.
std::vector<uint8_t> sdl_converted_window(const Page& page) {
    const int w = page.surf.width * ZOOM, h = page.surf.height * ZOOM;
    SDL_Surface* zoomed = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
    smoothzoomblit_8_to_8bit(page.px8.data(), static_cast<uint8_t*>(zoomed->pixels),
                             page.surf.width, page.surf.height, zoomed->pitch, ZOOM, SMOOTH);
    SDL_SetColors(zoomed, SDLPALETTE, 0, 256);
    const SDL_PixelFormat* f = SCREENSURFACE->format;
    SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask,
                                            f->Gmask, f->Bmask, f->Amask);
    SDL_BlitSurface(zoomed, nullptr, out, nullptr);
    std::vector<uint8_t> bytes;
    for (int y = 0; y < h; y++) {
        const uint8_t* row = static_cast<uint8_t*>(out->pixels) + y * out->pitch;
        bytes.insert(bytes.end(), row, row + w * f->BytesPerPixel);
    }
    SDL_FreeSurface(out);
    SDL_FreeSurface(zoomed);
    return bytes;
}

std::vector<uint8_t> window_bytes() {
    std::vector<uint8_t> bytes;
    const int row_bytes = SCREENSURFACE->w * SCREENSURFACE->format->BytesPerPixel;
    for (int y = 0; y < SCREENSURFACE->h; y++) {
        const uint8_t* row = static_cast<uint8_t*>(SCREENSURFACE->pixels) + y * SCREENSURFACE->pitch;
        bytes.insert(bytes.end(), row, row + row_bytes);
    }
    return bytes;
}

// A 32-bit window takes 8-bit pages straight through the palette, without
// SDL's blit; the bytes must be exactly those SDL's blit writes, at every zoom
// and with smoothing (which compares palette indices, not colours: two indices
// of one colour are still an edge).
TEST_F(SdlBackend, EightBitPagesReachA32BitWindowAsSdlsOwnBlitWritesThem) {
    start();
    ASSERT_EQ(SCREENSURFACE->format->BitsPerPixel, 32);
    // 41 wide: no zoom makes whole groups of eight pixels of a row.
    Page page(41, 25, false);
    for (int y = 0; y < 25; y++)
        for (int x = 0; x < 41; x++) page.px8[y * 41 + x] = (uint8_t)((x + y) % 5 == 0 ? 3 : x > y ? 7 : 8);
    RGBPalette pal{};
    pal.col[3] = rgb(250, 10, 128);
    pal.col[7] = rgb(0, 200, 40);
    pal.col[8] = rgb(0, 200, 40);  // the colour of 7 under another index
    for (int zoom : {1, 2, 3, 4, 5, 6, 8}) {
        for (int smooth : {0, 1}) {
            Gfx_setoption("zoom", std::to_string(zoom).c_str());
            SMOOTH = smooth;
            EXPECT_EQ(Gfx_present(&page.surf, &pal), 0);
            ASSERT_EQ(window().W, 41 * zoom);
            EXPECT_EQ(SCREENBUFFER, nullptr) << "zoom " << zoom;
            EXPECT_EQ(window_bytes(), sdl_converted_window(page))
                << "zoom " << zoom << " smooth " << smooth;
        }
    }
    // A new palette shows the same page again, converted as SDL would.
    RGBcolor colours[256]{};
    colours[7] = rgb(9, 9, 9);
    Gfx_setpal(colours);
    EXPECT_EQ(window_bytes(), sdl_converted_window(page));
    // Windows of several megabytes take another route (rows built in a buffer
    // and streamed past the cache). 439 wide at zoom 3 makes rows of 1317
    // pixels, which start off the 16-byte grid and end in a partial group.
    for (int width : {439, 329}) {
        Page big(width, 203, false);
        for (int y = 0; y < 203; y++)
            for (int x = 0; x < width; x++)
                big.px8[y * width + x] = (uint8_t)((x + y) % 5 == 0 ? 3 : x % 97 > y % 89 ? 7 : 8);
        const int zoom = width == 439 ? 3 : 4;
        Gfx_setoption("zoom", std::to_string(zoom).c_str());
        for (int smooth : {0, 1}) {
            SMOOTH = smooth;
            EXPECT_EQ(Gfx_present(&big.surf, &pal), 0);
            ASSERT_EQ(window().W, width * zoom);
            EXPECT_TRUE(window_bytes() == sdl_converted_window(big))
                << "zoom " << zoom << " smooth " << smooth;
        }
    }
}

// Every index in a colour of its own, on pages whose rows of window pixels
// start off the 16-byte grid (odd widths), end in a partial group of four or
// eight, or hold less than one group; the page has edges in every direction
// (rising and falling diagonals, columns, rows) beside noise over all 256
// indices, so that a pixel moved, dropped or looked up under a neighbour's
// index shows.
TEST_F(SdlBackend, EveryIndexReachesTheWindowInItsOwnColourAtOddWidths) {
    start();
    ASSERT_EQ(SCREENSURFACE->format->BitsPerPixel, 32);
    RGBPalette pal{};
    for (int i = 0; i < 256; i++)
        pal.col[i] = rgb((uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i * 37));
    uint32_t noise = 12345;
    auto page_of = [&](int w, int h) {
        Page page(w, h, false);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                noise = noise * 1103515245u + 12345u;
                uint8_t v = (uint8_t)(noise >> 16);
                switch ((x / 4 + y / 3) % 5) {
                    case 0:
                        v = (x + y) / 2 % 2 ? 21 : 200;
                        break;  // rising
                    case 1:
                        v = (x - y + 64) / 2 % 2 ? 21 : 99;
                        break;  // falling
                    case 2:
                        v = x % 3 == 0 ? 7 : 8;
                        break;  // columns
                    case 3:
                        v = y % 2 == 0 ? 250 : 1;
                        break;  // rows
                    default:
                        break;  // noise
                }
                page.px8[(size_t)y * w + x] = v;
            }
        return page;
    };
    struct Case {
        int w, h;
    };
    const Case cases[] = {{1, 1},  {1, 4},  {2, 3},  {3, 5},  {5, 2},  {7, 7},  {8, 4},  {9, 6},
                          {13, 9}, {17, 5}, {18, 3}, {31, 4}, {33, 4}, {34, 6}, {69, 11}};
    // Rows of one index each: a row's last pixel beside the next row's
    // first, equal to it, shows a read past the row's end.
    auto stripes_of = [](int w, int h) {
        Page page(w, h, false);
        for (int y = 0; y < h; y++) memset(&page.px8[(size_t)y * w], y % 3 == 0 ? 40 : 41 + y, w);
        return page;
    };
    // Each size opens a new window: the smoothed present comes first, so
    // that a row it leaves unwritten shows.
    for (int zoom : {1, 2, 3, 4}) {
        Gfx_setoption("zoom", std::to_string(zoom).c_str());
        for (const Case& c : cases) {
            const Page page = c.w % 16 == 1 ? stripes_of(c.w, c.h) : page_of(c.w, c.h);
            for (int smooth : {1, 0}) {
                SMOOTH = smooth;
                EXPECT_EQ(Gfx_present(const_cast<Surface*>(&page.surf), &pal), 0);
                ASSERT_EQ(window().W, c.w * zoom);
                EXPECT_TRUE(window_bytes() == sdl_converted_window(page))
                    << c.w << "x" << c.h << " zoom " << zoom << " smooth " << smooth;
            }
        }
    }
    // A window of several megabytes (streamed past the cache), rows ending in
    // a partial group of eight.
    Gfx_setoption("zoom", "4");
    const Page big = page_of(331, 197);
    for (int smooth : {1, 0}) {
        SMOOTH = smooth;
        EXPECT_EQ(Gfx_present(const_cast<Surface*>(&big.surf), &pal), 0);
        ASSERT_EQ(window().W, 331 * 4);
        EXPECT_TRUE(window_bytes() == sdl_converted_window(big))
            << "331x197 zoom 4 smooth " << smooth;
    }
}

// Colours reach a 32-bit window as SDL_MapRGB maps them, whatever the order
// and width of the window's channels and with or without alpha (formats
// written out by hand: SDL makes surfaces only of the common layouts).
TEST_F(SdlBackend, PaletteColoursMapAsSdlMapsThemForEveryChannelLayout) {
    start();
    struct Case {
        const char* name;
        Uint32 rmask, gmask, bmask;
        Uint8 rshift, gshift, bshift, rloss, gloss, bloss;
        Uint32 amask = 0;  // SDL maps colours opaque where the format has alpha
        Uint8 ashift = 0;
    };
    const Case cases[] = {
        {"xrgb", 0x00FF0000, 0x0000FF00, 0x000000FF, 16, 8, 0, 0, 0, 0},
        {"xbgr", 0x000000FF, 0x0000FF00, 0x00FF0000, 0, 8, 16, 0, 0, 0},
        {"rgbx", 0xFF000000, 0x00FF0000, 0x0000FF00, 24, 16, 8, 0, 0, 0},
        {"bgrx", 0x0000FF00, 0x00FF0000, 0xFF000000, 8, 16, 24, 0, 0, 0},
        {"5-6-5 low", 0xF800, 0x07E0, 0x001F, 11, 5, 0, 3, 2, 3},
        {"4-4-4 high", 0xF0000000, 0x0F000000, 0x00F00000, 28, 24, 20, 4, 4, 4},
        {"argb", 0x00FF0000, 0x0000FF00, 0x000000FF, 16, 8, 0, 0, 0, 0, 0xFF000000, 24},
        {"bgra", 0x0000FF00, 0x00FF0000, 0xFF000000, 8, 16, 24, 0, 0, 0, 0x000000FF, 0},
    };
    SDL_Color palette[256];
    for (int i = 0; i < 256; i++)
        palette[i] = SDL_Color{(Uint8)i, (Uint8)(255 - i), (Uint8)(i * 37 + 11), 0};
    for (const Case& c : cases) {
        SDL_PixelFormat f{};
        f.BitsPerPixel = 32;
        f.BytesPerPixel = 4;
        f.Rmask = c.rmask, f.Gmask = c.gmask, f.Bmask = c.bmask;
        f.Rshift = c.rshift, f.Gshift = c.gshift, f.Bshift = c.bshift;
        f.Rloss = c.rloss, f.Gloss = c.gloss, f.Bloss = c.bloss;
        f.Amask = c.amask, f.Ashift = c.ashift, f.Aloss = c.amask ? 0 : 8;
        RGBcolor colours[256];
        map_window_colours(&f, palette, colours);
        for (int i = 0; i < 256; i++)
            EXPECT_EQ(colours[i].col, SDL_MapRGB(&f, palette[i].r, palette[i].g, palette[i].b))
                << c.name << " index " << i;
    }
}

// A window of another depth gets the page through the 8-bit buffer and SDL's
// blit; the buffer is kept while the size stays.
TEST_F(SdlBackend, AnEightBitWindowTakesPagesThroughTheBufferAndSdlsBlit) {
    start();
    SCREENSURFACE = SDL_SetVideoMode(640, 400, 8, SDL_SWSURFACE);
    LASTWINDOWSIZE = XYPAIR{640, 400};
    ASSERT_EQ(SCREENSURFACE->format->BitsPerPixel, 8);
    Page page(320, 200, false);
    page.px8[321] = 4;
    RGBPalette pal{};
    pal.col[4] = rgb(255, 255, 255);
    EXPECT_EQ(Gfx_present(&page.surf, &pal), 0);
    ASSERT_NE(SCREENBUFFER, nullptr);
    EXPECT_EQ(SCREENBUFFER->w, 640);
    EXPECT_EQ(window_pixel(2, 2), 0xFFFFFFu);
    EXPECT_EQ(window_pixel(4, 4), 0x000000u);
    SDL_Surface* buffer = SCREENBUFFER;
    Gfx_present(&page.surf, &pal);
    EXPECT_EQ(SCREENBUFFER, buffer);
}

TEST_F(SdlBackend, ThirtyTwoBitPagesAreEnlargedStraightIntoAnEightBitWindowMadeDeeper) {
    // An 8-bit window (as a desktop of that depth gives) is re-set to 32 bits.
    start();
    SCREENSURFACE = SDL_SetVideoMode(640, 400, 8, SDL_SWSURFACE);
    LASTWINDOWSIZE = XYPAIR{640, 400};
    ASSERT_EQ(SCREENSURFACE->format->BitsPerPixel, 8);
    Page page(320, 200, true);
    std::fill(page.px32.begin(), page.px32.end(), rgb(10, 20, 30));
    page.px32[321] = rgb(250, 128, 1);  // engine pixel (1, 1)
    EXPECT_EQ(Gfx_present(&page.surf, nullptr), 0);
    EXPECT_EQ(SCREENSURFACE->format->BitsPerPixel, 32);
    EXPECT_EQ(window_pixel(0, 0), 0x0A141Eu);
    EXPECT_EQ(window_pixel(2, 2), 0xFA8001u);
    EXPECT_EQ(window_pixel(3, 3), 0xFA8001u);
    EXPECT_EQ(window_pixel(4, 4), 0x0A141Eu);
}

// The window's pixels after presenting a page with a diagonal edge.
std::vector<uint32_t> diagonal_picture() {
    Page page(32, 20, false);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 32; x++) page.px8[y * 32 + x] = x > y ? 15 : 0;
    RGBPalette pal{};
    pal.col[15] = rgb(255, 255, 255);
    Gfx_present(&page.surf, &pal);
    std::vector<uint32_t> out;
    for (int y = 0; y < SCREENSURFACE->h; y++)
        for (int x = 0; x < SCREENSURFACE->w; x++) out.push_back(window_pixel(x, y));
    return out;
}

TEST_F(SdlBackend, SmoothingOptionReachesTheEnlargement) {
    Gfx_setoption("zoom", "4");
    start();
    const std::vector<uint32_t> plain = diagonal_picture();
    ASSERT_EQ(plain.size(), 128u * 80u);
    Gfx_setoption("smooth", "");
    const std::vector<uint32_t> smooth = diagonal_picture();
    EXPECT_NE(plain, smooth);
    Gfx_setoption("smooth", "0");
    EXPECT_EQ(diagonal_picture(), plain);
}

// ---- Keys -------------------------------------------------------------------------------

void push_key(SDLKey sym, bool down, Uint16 unicode = 0, SDLMod mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.unicode = unicode;
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

std::vector<int> read_keys() {
    Io_pollkeyevents();
    std::vector<int> keys(128);
    Io_keybits(keys.data());
    return keys;
}

TEST_F(SdlBackend, KeyBitsAcrossReads) {
    start();
    // A press and release between two reads: pressed but not down, once.
    push_key(SDLK_a, true);
    push_key(SDLK_a, false);
    EXPECT_EQ(read_keys()[30], 2);
    EXPECT_EQ(read_keys()[30], 0);

    // Held: pressed and down, then down alone; SDL's repeats add no press.
    push_key(SDLK_b, true);
    EXPECT_EQ(read_keys()[48], 3);
    push_key(SDLK_b, true);
    EXPECT_EQ(read_keys()[48], 1);

    // Released and pressed again while held, between two reads: no second press.
    push_key(SDLK_b, false);
    push_key(SDLK_b, true);
    EXPECT_EQ(read_keys()[48], 1);
    push_key(SDLK_b, false);
    EXPECT_EQ(read_keys()[48], 0);
}

TEST_F(SdlBackend, KeyHalvesMakeTheMergedKeys) {
    start();
    struct Case {
        SDLKey sym;
        int half, merged;
    };
    const Case cases[] = {
        {SDLK_LSHIFT, 42, 97}, {SDLK_RSHIFT, 54, 97}, {SDLK_LALT, 98, 56},
        {SDLK_RALT, 99, 56},   {SDLK_LCTRL, 100, 29}, {SDLK_RCTRL, 101, 29},
    };
    for (const Case& c : cases) {
        push_key(c.sym, true);
        std::vector<int> keys = read_keys();
        EXPECT_EQ(keys[c.half], 3) << c.sym;
        EXPECT_EQ(keys[c.merged], 3) << c.sym;
        EXPECT_EQ(keys[119], 0) << c.sym;  // the filtered Alt is not ours to make
        keys = read_keys();
        EXPECT_EQ(keys[c.merged], 1) << c.sym;
        push_key(c.sym, false);
        EXPECT_EQ(read_keys()[c.merged], 0) << c.sym;
    }
}

TEST_F(SdlBackend, SdlKeysTranslateToEngineScancodes) {
    start();
    struct Case {
        SDLKey sym;
        int scancode;
    };
    const Case cases[] = {
        {SDLK_q, 16},        {SDLK_z, 44},          {SDLK_0, 11},         {SDLK_9, 10},
        {SDLK_EXCLAIM, 2},   {SDLK_CARET, 7},       {SDLK_RIGHTPAREN, 11}, {SDLK_UNDERSCORE, 12},
        {SDLK_KP_EQUALS, 13}, {SDLK_QUOTEDBL, 40},  {SDLK_QUESTION, 53},  {SDLK_BACKQUOTE, 41},
        {SDLK_F10, 68},      {SDLK_F11, 87},        {SDLK_F15, 96},       {SDLK_PAGEDOWN, 81},
        {SDLK_KP5, 109},     {SDLK_KP_PERIOD, 116}, {SDLK_KP_ENTER, 103}, {SDLK_KP_MULTIPLY, 55},
        {SDLK_MODE, 99},     {SDLK_RSUPER, 92},     {SDLK_MENU, 93},      {SDLK_SYSREQ, 117},
        {SDLK_BREAK, 118},   {SDLK_SCROLLOCK, 70},  {SDLK_RETURN, 28},    {SDLK_ESCAPE, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SCANTRANS[c.sym], c.scancode) << c.sym;
        push_key(c.sym, true);
        EXPECT_EQ(read_keys()[c.scancode], 3) << c.sym;
        push_key(c.sym, false);
        read_keys();
    }
    for (SDLKey ignored : {SDLK_UNKNOWN, SDLK_CLEAR, SDLK_COMPOSE, SDLK_HELP, SDLK_POWER,
                           SDLK_EURO, SDLK_UNDO})
        EXPECT_EQ(SCANTRANS[ignored], 0) << ignored;
}

// ---- Text -----------------------------------------------------------------------------

std::u16string read_text(int bufsize_bytes) {
    std::vector<uint16_t> buf(bufsize_bytes / 2 + 1, 0);
    Io_textinput(buf.data(), bufsize_bytes);
    std::u16string out;
    for (uint16_t ch : buf) {
        if (!ch) break;
        out += (char16_t)ch;
    }
    return out;
}

TEST_F(SdlBackend, TypedTextKeepsTheLast127CharactersAndWaitsForRoom) {
    start();
    std::u16string typed;
    for (int i = 0; i < 200; i++) {
        const char16_t ch = (char16_t)(33 + i % 90);
        typed += ch;
        push_key(SDLK_a, true, ch);
        if (i % 50 == 49) Io_waitprocessing();  // SDL's queue holds no more than 128 events
    }
    EXPECT_EQ(read_text(1024), typed.substr(200 - 127));
    EXPECT_EQ(read_text(1024), u"");

    // A key the engine does not know still types; a small buffer takes what fits.
    push_key(SDLK_EURO, true, 0x20AC);
    push_key(SDLK_b, true, 'b');
    push_key(SDLK_c, true, 'c');
    EXPECT_EQ(read_keys()[0], 0);
    EXPECT_EQ(read_text(6), u"\u20ACb");  // 6 bytes: two characters and the end
    EXPECT_EQ(read_text(6), u"c");
}

// ---- Window events ------------------------------------------------------------------------

TEST_F(SdlBackend, CloseButtonAltF4AndAltEnter) {
    start();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Io_waitprocessing();
    EXPECT_EQ(terminate_signals, 1);

    push_key(SDLK_F4, true, 0, KMOD_LALT);
    push_key(SDLK_F4, true, 0, KMOD_NONE);  // F4 alone does nothing
    Io_waitprocessing();
    EXPECT_EQ(terminate_signals, 2);

    push_key(SDLK_RETURN, true, 0, KMOD_RALT);
    Io_waitprocessing();
    EXPECT_FALSE(WINDOWEDMODE);
    ASSERT_EQ(posted_events.size(), 1u);
    EXPECT_EQ(posted_events[0], (std::vector<intptr_t>{1, YES, 0}));
    // The key still reaches the key state.
    std::vector<int> keys(128);
    Io_keybits(keys.data());
    EXPECT_EQ(keys[28], 3);
}

// ---- Mouse ----------------------------------------------------------------------------

void push_button(Uint8 button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    SDL_PushEvent(&e);
}

struct Mouse {
    int x = 0, y = 0, wheel = 0, buttons = 0, clicks = 0;
};
Mouse read_mouse() {
    Io_waitprocessing();
    Mouse m;
    Io_mousebits(&m.x, &m.y, &m.wheel, &m.buttons, &m.clicks);
    return m;
}

TEST_F(SdlBackend, ButtonOrderClicksAndTheWheel) {
    struct Case {
        int sdl, engine;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 4}, {4, 2}, {7, 7}, {8 | 16 | 1, 1}};
    for (const Case& c : cases) EXPECT_EQ(fix_buttons(c.sdl), c.engine) << c.sdl;

    start();
    push_button(SDL_BUTTON_RIGHT);
    push_button(SDL_BUTTON_MIDDLE);
    Mouse m = read_mouse();
    EXPECT_EQ(m.clicks, 2 | 4);
    EXPECT_EQ(m.buttons, 2 | 4);  // a click shorter than a tick shows as held once
    EXPECT_EQ(read_mouse().clicks, 0);

    push_button(SDL_BUTTON_WHEELUP);
    m = read_mouse();
    EXPECT_EQ(m.wheel, 120);
    EXPECT_EQ(m.clicks, 0);  // the wheel's button bit is dropped
    push_button(SDL_BUTTON_WHEELDOWN);
    push_button(SDL_BUTTON_WHEELDOWN);
    EXPECT_EQ(read_mouse().wheel, -120);
}

TEST_F(SdlBackend, ConfinementAtZoom2KeepsReadingsInsideTheRectangle) {
    sdl_get_app_state = focused_app;
    start();
    SDL_WarpMouse(100, 60);
    Mouse m = read_mouse();
    EXPECT_EQ(m.x, 50);
    EXPECT_EQ(m.y, 30);

    Io_mouserect(0, 319, 0, 199);
    EXPECT_TRUE(MOUSECLIPPED);
    EXPECT_EQ(MXMAX, 639);
    EXPECT_EQ(MYMAX, 399);
    // However far the real pointer runs, the engine reads inside 0..319 x 0..199.
    const int moves[][2] = {{639, 399}, {639, 399}, {639, 399}, {639, 399}, {0, 0}, {0, 0},
                            {0, 0},     {0, 0},     {0, 0},     {639, 0},   {0, 399}};
    for (const auto& mv : moves) {
        SDL_WarpMouse((Uint16)mv[0], (Uint16)mv[1]);
        m = read_mouse();
        EXPECT_GE(m.x, 0);
        EXPECT_LE(m.x, 319);
        EXPECT_GE(m.y, 0);
        EXPECT_LE(m.y, 199);
        EXPECT_GE(PRIVATEMX, 0);
        EXPECT_LE(PRIVATEMX, 639);
    }
    // Movement is relative while confined: a step right moves the reading right.
    m = read_mouse();
    SDL_WarpMouse((Uint16)(LASTMX + 20), (Uint16)LASTMY);
    const Mouse moved = read_mouse();
    EXPECT_EQ(moved.x, std::min(319, m.x + 10));

    Io_setmouse(1000, 1000);  // outside: clamped at the next reading
    m = read_mouse();
    EXPECT_EQ(m.x, 319);
    EXPECT_EQ(m.y, 199);

    Io_mouserect(-1, -1, -1, -1);
    EXPECT_FALSE(MOUSECLIPPED);
}

TEST_F(SdlBackend, NoJoystickAnswersMissingAndWithoutFocusNotRead) {
    start();
    IOJOYSTICKSTATE state{};
    state.structsize = 11;
    EXPECT_EQ(Io_get_joystick_state(0, &state), 3);  // the dummy window has no focus
    sdl_get_app_state = focused_app;
    EXPECT_EQ(Io_get_joystick_state(0, &state), 1);
    EXPECT_EQ(Io_get_joystick_state(8, &state), 1);
    EXPECT_EQ(Io_get_joystick_state(-1, &state), 1);
}

TEST_F(SdlBackend, CursorVisibilityFollowsTheAskAndTheWindowMode) {
    start();
    struct Case {
        int visibility;
        bool windowed;
        int shown;
    };
    const Case cases[] = {{-1, true, 1}, {0, true, 0}, {-2, true, 1},
                          {-2, false, 0}, {-1, false, 1}, {-2, true, 1}};
    for (const Case& c : cases) {
        if (c.windowed != WINDOWEDMODE) Gfx_setwindowed(c.windowed ? 1 : 0);
        Io_setmousevisibility(c.visibility);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), c.shown) << c.visibility << " " << c.windowed;
    }
}

// ---- Registration, window placement, caption, focus, shut-down ------------------------

TEST_F(SdlBackend, TheSdlChoiceLoadsAndStartsThisBackend) {
    const auto saved_load = SDL_STUFF.load;
    const auto saved_order = GFX_CHOICES;
    SET_DEFAULT_GFX_FUNCTION_PTRS();
    gfx_sdl_register();
    PREFER_GFX_BACKEND(&SDL_STUFF);
    INIT_PREFERRED_GFX_BACKEND();
    EXPECT_EQ(CURRENTGFXBACKEND, &SDL_STUFF);
    EXPECT_EQ(Gfx_present, gfx_sdl_present);
    EXPECT_EQ(Io_keybits, io_sdl_keybits);
    EXPECT_NE(GFXBACKENDINFO.find("gfx_sdl \"SDL 1.2."), std::string::npos) << GFXBACKENDINFO;
    EXPECT_EQ(window().W, 640);
    Gfx_close();
    UNLOAD_BACKEND(&SDL_STUFF);
    SDL_STUFF.load = saved_load;
    GFX_CHOICES = saved_order;
}

TEST_F(SdlBackend, WindowPlacementHintLastsUntilTheNextModeAndRestartsVideo) {
    struct Case {
        bool slave;
        const char* var;
        const char* value;
    };
    const Case cases[] = {{false, "SDL_VIDEO_CENTERED", "1"}, {true, "SDL_VIDEO_WINDOW_POS", "5,5"}};
    for (const Case& c : cases) {
        ScopedEnv centered("SDL_VIDEO_CENTERED", nullptr);
        ScopedEnv pos("SDL_VIDEO_WINDOW_POS", nullptr);
        static bool slave;
        slave = c.slave;
        gfx_sdl_hooks.running_as_slave = [] { return slave; };
        Gfx_windowtitle("My Game");
        start();  // the hint is given at start-up and cleared by the first mode
        EXPECT_STREQ(getenv(c.var), "") << c.var;
        Gfx_recenter_window_hint();
        EXPECT_STREQ(getenv(c.var), c.value) << c.var;
        EXPECT_TRUE(FORCE_VIDEO_RESET);
        Gfx_setoption("zoom", "3");  // the video subsystem restarts
        EXPECT_FALSE(FORCE_VIDEO_RESET);
        EXPECT_STREQ(getenv(c.var), "") << c.var;
        ASSERT_NE(SCREENSURFACE, nullptr);
        EXPECT_EQ(window().W, 960);
        // A window made from nothing gets the remembered caption.
        char* title = nullptr;
        SDL_WM_GetCaption(&title, nullptr);
        EXPECT_STREQ(title, "My Game");
        gfx_sdl_close();
        EXPECT_EQ(SCREENSURFACE, nullptr);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
        reset_backend_state();
    }
    gfx_sdl_hooks.running_as_slave = nullptr;
}

void push_focus(bool gain) {
    SDL_Event e{};
    e.type = SDL_ACTIVEEVENT;
    e.active.type = SDL_ACTIVEEVENT;
    e.active.state = SDL_APPINPUTFOCUS;
    e.active.gain = gain ? 1 : 0;
    SDL_PushEvent(&e);
}

TEST_F(SdlBackend, LosingFocusWhileConfinedHandsThePointerBackWhereTheEngineHadIt) {
    sdl_get_app_state = focused_app;
    start();
    Io_mouserect(0, 319, 0, 199);
    Io_setmouse(100, 50);
    push_focus(false);
    Io_waitprocessing();
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 100);

    // Regaining it takes the pointer's place as the engine's.
    SDL_WarpMouse(300, 200);
    push_focus(true);
    Io_waitprocessing();
    EXPECT_EQ(PRIVATEMX, 300);
    EXPECT_EQ(PRIVATEMY, 200);
}

TEST_F(SdlBackend, InputDebugLogsKeysTextSwitchAndTheQuit) {
    start();
    DEBUGGING_IO = true;
    Io_enable_textinput(true);
    Io_enable_textinput(false);
    push_key(SDLK_a, true, 'a');
    push_key(SDLK_a, false);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    read_keys();
    EXPECT_TRUE(logged(log, "SDL_EnableUNICODE(1) = "));
    EXPECT_TRUE(logged(log, "SDL_EnableUNICODE(0) = 1 (prev state)"));
    EXPECT_TRUE(logged(log, "SDL_KEYDOWN 97 -> scan=30 (30) char=97 prev_keystate=0"));
    EXPECT_TRUE(logged(log, "SDL_KEYUP 97 -> scan=30 (30) char=0 prev_keystate=3"));
    EXPECT_TRUE(logged(log, "io_sdl_keybits returning:  key[30](30)=2"));
    EXPECT_TRUE(logged(log, "SDL_QUIT"));
}

TEST_F(SdlBackend, WithoutWindowManagerInformationTheClipboardIsEmpty) {
    start();
    io_sdl_set_clipboard_text("never kept");
    EXPECT_EQ(Io_get_clipboard_text(), nullptr);
}

// ---- A real X display -----------------------------------------------------------------------

// The white window of a 320x200 page as the real X display shows it: a
// screenshot of the whole screen through ImageMagick's "import".
Box presented_white_box(const qeltest::Xvfb& server, const std::string& scratch, int want_w, int want_h) {
    Page page(320, 200, false);
    std::fill(page.px8.begin(), page.px8.end(), 240);
    RGBPalette pal{};
    pal.col[240] = rgb(255, 255, 255);
    qeltest::RgbImage shot;
    Box box;
    // The server may draw a while after the flip (long, on a loaded machine):
    // look again until a deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        Gfx_present(&page.surf, &pal);
        if (!server.screenshot(shot, scratch)) {
            ADD_FAILURE() << "no screenshot: ImageMagick's import is missing or failed "
                             "(scripts/packages.sh installs imagemagick)";
            return box;
        }
        box = box_of(shot, 255, 255, 255);
        if (box.x1 - box.x0 + 1 == want_w && box.y1 - box.y0 + 1 == want_h) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(shot.w, 1024);
    EXPECT_EQ(shot.h, 768);
    return box;
}

// Keeps every shared library now loaded resident for the rest of the run.
// SDL unloads some of those it loaded (SDL 2 itself among them); the leak
// checker, which looks at the end, could then not name their frames, and
// only named frames can be suppressed.
void keep_loaded_libraries() {
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> libs;
    for (std::string line; std::getline(maps, line);) {
        const size_t path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos) libs.insert(line.substr(path));
    }
    for (const std::string& lib : libs) dlopen(lib.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// The SDL backend on its own Xvfb display, through the X11 driver.
class SdlBackendOnX : public ::testing::Test {
  protected:
    qeltest::Xvfb server{1024, 768};
    ScopedEnv driver{"SDL_VIDEODRIVER", "x11"};
    ScopedEnv display{"DISPLAY", server.display().c_str()};
    LogSandbox log;
    qeltest::TempDir scratch;

    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.why() << " (scripts/packages.sh installs xvfb)";
        reset_backend_state();
        SET_DEFAULT_GFX_FUNCTION_PTRS();
        gfx_sdl_setprocptrs();
        char info[512] = "";
        ASSERT_NE(Gfx_init(nullptr, "icon", info, 511), 0) << info;
        keep_loaded_libraries();
        EXPECT_NE(std::string(info).find("Driver:x11"), std::string::npos) << info;
    }
    void TearDown() override {
        keep_loaded_libraries();
        gfx_sdl_close();
        reset_backend_state();
        SET_DEFAULT_GFX_FUNCTION_PTRS();
    }
};

TEST_F(SdlBackendOnX, WhitePagesShowAsWhiteWindowsAtZoomTwoAndThree) {
    Box box = presented_white_box(server, scratch.path().string(), 640, 400);
    EXPECT_EQ(box.x1 - box.x0 + 1, 640);
    EXPECT_EQ(box.y1 - box.y0 + 1, 400);
    // A zoom of 3 remakes the window on the display at 960x600.
    EXPECT_EQ(Gfx_setoption("z", "3"), 2);
    keep_loaded_libraries();
    box = presented_white_box(server, scratch.path().string(), 960, 600);
    EXPECT_EQ(box.x1 - box.x0 + 1, 960);
    EXPECT_EQ(box.y1 - box.y0 + 1, 600);
}

TEST_F(SdlBackendOnX, TheClipboardGoesThroughTheXDisplay) {
    ASSERT_FALSE(qeltest::on_path("xclip").empty()) << "xclip is not installed (scripts/packages.sh installs it)";
    // The helper that keeps the selection starts on its own, and the read
    // waits a bounded time for its answer: on a loaded machine either may
    // miss, so the round trip is tried again until a deadline.
    std::string read_back;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (read_back != "QELMARIN clipboard" && std::chrono::steady_clock::now() < deadline) {
        Io_set_clipboard_text("QELMARIN clipboard");
        if (char* text = Io_get_clipboard_text()) {
            read_back = text;
            free(text);
        }
    }
    EXPECT_EQ(read_back, "QELMARIN clipboard");
}

}  // namespace
