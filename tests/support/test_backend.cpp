#include "support/test_backend.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "graphics/blit.h"

namespace qeltest {

namespace {

std::map<std::string, std::unique_ptr<TestBackendState>>& states() {
    static std::map<std::string, std::unique_ptr<TestBackendState>> all;
    return all;
}

TestBackendState* active = nullptr;

// ---- The backend's procedures: each works on the active state --------------------------

int tb_init(void (*)(), const char*, char* info, int size) {
    active->inits++;
    const std::string& text = active->init_answer ? active->init_info : active->init_error;
    std::strncpy(info, text.c_str(), (size_t)size);
    return active->init_answer;
}
void tb_close() { active->closes++; }
int tb_getversion() { return GFX_API_VERSION; }

// Packed copy of a surface's rows.
template <typename Px>
std::vector<Px> packed(const Px* data, int w, int h, int pitch) {
    std::vector<Px> out((size_t)w * h);
    for (int y = 0; y < h; y++)
        std::copy(data + (intptr_t)y * pitch, data + (intptr_t)y * pitch + w, out.begin() + (size_t)y * w);
    return out;
}

int tb_present(Surface* surf, RGBPalette* pal) {
    TestBackendState& b = *active;
    FakeClock::advance_ms(b.present_ms);
    const int w = surf->width, h = surf->height, zoom = b.zoom;
    b.screen_w = w * zoom;
    b.screen_h = h * zoom;
    b.screen.resize((size_t)b.screen_w * b.screen_h);
    PresentedFrame rec;
    rec.w = w;
    rec.h = h;
    rec.is32 = surf->format == SF_32bit;
    if (pal) {
        std::copy(std::begin(pal->col), std::end(pal->col), rec.palette.begin());
        rec.had_palette = true;
    }
    if (rec.is32) {
        if (surf->pitch == w)
            smoothzoomblit_32_to_32bit(surf->pColorData, b.screen.data(), w, h, b.screen_w, zoom, 0);
        else {
            auto src = packed(surf->pColorData, w, h, surf->pitch);
            smoothzoomblit_32_to_32bit(src.data(), b.screen.data(), w, h, b.screen_w, zoom, 0);
        }
        if (b.record_presents) rec.pixels32 = packed(surf->pColorData, w, h, surf->pitch);
    } else {
        if (!pal) return -1;
        if (surf->pitch == w)
            smoothzoomblit_8_to_32bit(surf->pPaletteData, b.screen.data(), w, h, b.screen_w, zoom, 0,
                                      pal->col);
        else {
            auto src = packed(surf->pPaletteData, w, h, surf->pitch);
            smoothzoomblit_8_to_32bit(src.data(), b.screen.data(), w, h, b.screen_w, zoom, 0, pal->col);
        }
        if (b.record_presents) rec.pixels8 = packed(surf->pPaletteData, w, h, surf->pitch);
    }
    if (b.record_presents) b.presents.push_back(std::move(rec));
    return 0;
}

void tb_setpal(const RGBcolor* pal) {
    std::array<RGBcolor, 256> copy;
    std::copy(pal, pal + 256, copy.begin());
    active->palettes.push_back(copy);
}
int tb_screenshot(const char*) { return 0; }
void tb_setwindowed(int iswindow) { active->windowed.push_back(iswindow); }
void tb_windowtitle(const char* title) { active->titles.push_back(title); }
WINDOWSTATE* tb_getwindowstate() { return active->report_window ? &active->window : nullptr; }
void tb_get_screen_size(int* w, int* h) {
    *w = active->screen_size.X;
    *h = active->screen_size.Y;
}
bool tb_supports_variable_resolution() { return active->variable_resolution; }
bool tb_get_resize(XYPAIR* newsize) {
    if (!active->has_pending_resize) return false;
    active->has_pending_resize = false;
    *newsize = active->pending_resize;
    return true;
}
bool tb_set_resizable(bool enable, int, int) { return enable && active->resizable_answer; }
int tb_setoption(const char* opt, const char* arg) {
    active->options.emplace_back(opt, arg);
    auto it = active->option_answers.find(opt);
    return it == active->option_answers.end() ? 0 : it->second;
}
const char* tb_describe_options() { return "-testopt  A test backend's option"; }
void tb_io_init() { active->io_inits++; }
void tb_keybits(int* keybd) {
    TestBackendState& b = *active;
    std::array<int, 128> now{};
    if (!b.key_script.empty()) {
        for (int code : b.key_script.front())
            if (code >= 0 && code < 128) now[code] = 1;
        b.key_script.pop_front();
    }
    for (int i = 0; i < 128; i++) keybd[i] = now[i] | ((now[i] && !b.keys_down[i]) ? 2 : 0);
    b.keys_down = now;
}
void tb_mousebits(int* x, int* y, int* wheel, int* buttons, int* clicks) {
    *x = *y = *wheel = *buttons = *clicks = 0;
}
void tb_setmouse(int x, int y) { active->mouse_moves.push_back({x, y}); }
void tb_setmousevisibility(int v) { active->mouse_visibility.push_back(v); }
void tb_mouserect(int xmin, int xmax, int ymin, int ymax) { active->mouse_rects.push_back({xmin, xmax, ymin, ymax}); }

int load_named(const std::string& name) {
    TestBackendState& b = test_backend(name);
    b.loads++;
    if (!b.load_answer) return 0;
    active = &b;
    Gfx_init = tb_init;
    Gfx_close = tb_close;
    Gfx_getversion = tb_getversion;
    Gfx_present = tb_present;
    Gfx_setpal = tb_setpal;
    Gfx_screenshot = tb_screenshot;
    Gfx_setwindowed = tb_setwindowed;
    Gfx_windowtitle = tb_windowtitle;
    Gfx_getwindowstate = tb_getwindowstate;
    Gfx_get_screen_size = tb_get_screen_size;
    Gfx_supports_variable_resolution = tb_supports_variable_resolution;
    Gfx_get_resize = tb_get_resize;
    Gfx_set_resizable = tb_set_resizable;
    Gfx_setoption = tb_setoption;
    Gfx_describe_options = tb_describe_options;
    Io_init = tb_io_init;
    if (!b.wantpolling) {
        Io_keybits = tb_keybits;
        Io_mousebits = tb_mousebits;
    }
    Io_setmouse = tb_setmouse;
    Io_setmousevisibility = tb_setmousevisibility;
    Io_mouserect = tb_mouserect;
    return 1;
}

int load_directx() { return load_named("directx"); }
int load_sdl() { return load_named("sdl"); }
int load_softwin() { return load_named("softwin"); }

}  // namespace

TestBackendState& test_backend(const std::string& name) {
    auto& slot = states()[name];
    if (!slot) {
        slot = std::make_unique<TestBackendState>();
        slot->name = name;
    }
    return *slot;
}

TestBackendState* active_test_backend() { return CURRENTGFXBACKEND ? active : nullptr; }

TestBackends::TestBackends() : saved_order_(GFX_CHOICES) {
    for (GFXBACKENDSTUFF* c : {&DIRECTX_STUFF, &SDL_STUFF, &SOFTWIN_STUFF}) saved_choices_.push_back(*c);
    if (CURRENTGFXBACKEND) UNLOAD_BACKEND(CURRENTGFXBACKEND);
    states().clear();
    active = nullptr;
    DIRECTX_STUFF.load = load_directx;
    SDL_STUFF.load = load_sdl;
    SOFTWIN_STUFF.load = load_softwin;
    GFX_CHOICES = {&DIRECTX_STUFF, &SDL_STUFF, &SOFTWIN_STUFF};
    SET_DEFAULT_GFX_FUNCTION_PTRS();
}

TestBackends::~TestBackends() {
    if (CURRENTGFXBACKEND) UNLOAD_BACKEND(CURRENTGFXBACKEND);
    DIRECTX_STUFF = saved_choices_[0];
    SDL_STUFF = saved_choices_[1];
    SOFTWIN_STUFF = saved_choices_[2];
    GFX_CHOICES = saved_order_;
    SET_DEFAULT_GFX_FUNCTION_PTRS();
    active = nullptr;
    states().clear();
}

std::vector<std::string> choice_order() {
    std::vector<std::string> names;
    for (GFXBACKENDSTUFF* c : GFX_CHOICES) names.push_back(c->name);
    return names;
}

FakeClock::FakeClock(double start) : saved_(allmodex_clock) {
    now_ = start;
    sleeps_ = 0;
    allmodex_clock = {read, sleep};
}

FakeClock::~FakeClock() { allmodex_clock = saved_; }

namespace {

void reset_graphics_core() {
    WAITTIME = FLAGTIME = 0;
    SETWAIT_CALLED = false;
    TICKCOUNT = GLOBAL_TOG = 0;
    USE_SPEED_CONTROL = true;
    BASE_FPS_MULTIPLIER = FPS_MULTIPLIER = 1.0;
    LOG_SLOW = false;
    MAX_DISPLAY_FPS = 90;
    LASTFRAME = 0;
    LAST_SETVISPAGE = -1;
    SKIPPED_FRAME.DROP();
    SCREENSHOT_RECORD_OVERLAYS = false;
    RECORDVID.reset();
    std::fill(std::begin(INTPAL), std::end(INTPAL), RGBcolor{});
    UPDATEPAL = false;
    OVERLAY_MESSAGE.clear();
    OVERLAY_HIDE_TIME = 0;
    OVERLAY_SHOWFPS = 0;
    OVERLAYS_ENABLED = true;
    DEFAULT_PAGE_BITDEPTH = 8;
    WINDOWSIZE = {320, 200};
    MINWINSIZE = {0, 0};
    RESIZING_ENABLED = false;
    REMEMBER_TITLE.clear();
    CURSORVISIBILITY = -2;
    MAIN_THREAD_IN_GFX_BACKEND = false;
}

}  // namespace

GraphicsSandbox::GraphicsSandbox(bool start) {
    RESTOREMODE();
    reset_graphics_core();
    if (start) SETMODEX();
}

GraphicsSandbox::~GraphicsSandbox() {
    RESTOREMODE();
    if (!VPAGES.empty()) MODEX_QUIT();
    reset_graphics_core();
}

}  // namespace qeltest
