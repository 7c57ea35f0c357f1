// A graphics backend that exists only in the tests. It stands in for the
// built-in choices ("directx", "sdl", "softwin"): each has a state record that
// says how the backend behaves (does it load, does it start, which options it
// takes, its window) and records what the engine did with it (presented
// pages with their palettes, palette sends, option calls, window titles).
// Presents are also drawn, through the palette and enlarged by the zoom, into
// a screen buffer, as a real backend would. Plays scripted key input.
// Also here: a clock for the timing code that tests move by hand.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backends/backends.h"
#include "graphics/allmodex.h"
#include "support/scoped_hooks.h"

namespace qeltest {

struct PresentedFrame {
    int w = 0, h = 0;
    bool is32 = false;
    std::vector<uint8_t> pixels8;    // packed, when 8-bit
    std::vector<RGBcolor> pixels32;  // packed, when 32-bit
    std::array<RGBcolor, 256> palette{};
    bool had_palette = false;
};

struct TestBackendState {
    std::string name;
    // ---- Behaviour
    int load_answer = 1;  // 0: the choice fails to load
    int init_answer = 1;  // 0: Gfx_init fails with init_error
    std::string init_info;
    std::string init_error = "test backend refused to start";
    bool variable_resolution = false;
    bool wantpolling = false;
    // The answer for each option name; options not listed answer 0.
    std::map<std::string, int> option_answers;
    WINDOWSTATE window{WINDOWSTATE_SZ, 1, 0, 0, 0, 1, {640, 400}, 2};
    bool report_window = true;  // false: Gfx_getwindowstate answers null
    bool resizable_answer = true;
    bool has_pending_resize = false;
    XYPAIR pending_resize{0, 0};
    XYPAIR screen_size{1920, 1080};
    int zoom = 2;                 // enlargement of presents into screen
    double present_ms = 0;        // how long a present takes on the fake clock
    bool record_presents = true;  // false: only the screen buffer is kept
    // Each Io_keybits call plays the next entry: the scancodes held then.
    std::deque<std::vector<int>> key_script;

    // ---- Records
    int loads = 0, inits = 0, closes = 0, io_inits = 0;
    std::vector<PresentedFrame> presents;
    std::vector<std::array<RGBcolor, 256>> palettes;  // Gfx_setpal calls
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> titles;
    std::vector<int> windowed;
    std::vector<int> mouse_visibility;
    std::vector<std::array<int, 2>> mouse_moves;  // Io_setmouse calls
    std::vector<std::array<int, 4>> mouse_rects;  // Io_mouserect calls: xmin, xmax, ymin, ymax
    std::vector<RGBcolor> screen;  // the last present, enlarged
    int screen_w = 0, screen_h = 0;
    std::array<int, 128> keys_down{};
};

// The state of the test backend for a choice name; made on first use.
TestBackendState& test_backend(const std::string& name);
// The test backend whose procedures fill the table now, or null.
TestBackendState* active_test_backend();

// While alive: the three choices are test backends with fresh states, the
// preference order is directx, sdl, softwin, nothing is loaded, and the
// backend table holds its defaults. Everything is put back afterwards.
class TestBackends {
  public:
    TestBackends();
    ~TestBackends();
    TestBackends(const TestBackends&) = delete;
    TestBackends& operator=(const TestBackends&) = delete;

  private:
    std::vector<GFXBACKENDSTUFF*> saved_order_;
    std::vector<GFXBACKENDSTUFF> saved_choices_;
};

// The names of the choices in the current preference order.
std::vector<std::string> choice_order();

// A clock that only moves when told, or when the timing code sleeps (each
// sleep of n ms moves it n ms). Installed while alive.
class FakeClock {
  public:
    explicit FakeClock(double start = 1000.0);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;
    static double now() { return now_; }
    static void advance_ms(double ms) { now_ += ms / 1000.0; }
    static int sleeps() { return sleeps_; }

  private:
    static double read() { return now_; }
    static void sleep(int ms) {
        sleeps_++;
        now_ += ms / 1000.0;
    }
    static inline double now_ = 0;
    static inline int sleeps_ = 0;
    AllmodexClock saved_;
};

// The graphics core as at program start, over the test backends and the fake
// clock: the module's timing, palette, page and resolution state are reset,
// and graphics are started with SETMODEX unless start is false. Stops
// graphics and puts the hooks back afterwards.
class GraphicsSandbox {
  public:
    explicit GraphicsSandbox(bool start = true);
    ~GraphicsSandbox();
    GraphicsSandbox(const GraphicsSandbox&) = delete;
    GraphicsSandbox& operator=(const GraphicsSandbox&) = delete;
    // The running test backend.
    TestBackendState& backend() { return *active_test_backend(); }

  private:
    TestBackends backends_;
    FakeClock clock_;
    ScopedHooks<AllmodexHooks> saved_hooks_{allmodex_hooks};
};

}  // namespace qeltest
