// The backend table, loading libraries, choosing and starting backends with
// fallback, switching at run time, and the backends' command-line options.
#include "backends/backends.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "support/help_exit.h"
#include "support/log_sandbox.h"
#include "support/test_backend.h"

namespace {

using qeltest::choice_order;
using qeltest::LogSandbox;
using qeltest::test_backend;
using qeltest::TestBackends;
using Names = std::vector<std::string>;

// The table as the program starts, read while the test program is set up,
// before any test loads a backend or puts the defaults back.
struct SlotAtStart {
    const char* name;
    bool filled;
};
// The comparisons are evaluated once, during static initialization. Reading the pointers inside a
// test body instead would show whatever earlier tests had left in the table.
const SlotAtStart slots_at_start[] = {
    {"Gfx_get_screen_size", Gfx_get_screen_size != nullptr},
    {"Gfx_supports_variable_resolution", Gfx_supports_variable_resolution != nullptr},
    {"Gfx_get_resize", Gfx_get_resize != nullptr},
    {"Gfx_set_resizable", Gfx_set_resizable != nullptr},
    {"Gfx_vsync_supported", Gfx_vsync_supported != nullptr},
    {"Io_waitprocessing", Io_waitprocessing != nullptr},
    {"Io_pollkeyevents", Io_pollkeyevents != nullptr},
    {"Io_keybits", Io_keybits != nullptr},
    {"Io_mousebits", Io_mousebits != nullptr},
};
// Copies of the pointers, not calls through the slots, so the start-up readers can still be run
// after a backend has put its own into Io_keybits and Io_mousebits.
void (*const keybits_at_start)(int*) = Io_keybits;
void (*const mousebits_at_start)(int*, int*, int*, int*, int*) = Io_mousebits;

TEST(BackendTable, SlotsWithADefaultAreFilledBeforeAnyBackendLoads) {
    for (const SlotAtStart& slot : slots_at_start) EXPECT_TRUE(slot.filled) << slot.name;
    // The polling readers answer for the keys and the mouse: nothing held.
    ASSERT_NE(keybits_at_start, nullptr);
    int keys[128];
    // The nonzero fill makes a reader that writes nothing, or stops short of 128 entries, fail the
    // zero check below.
    std::fill(std::begin(keys), std::end(keys), 7);
    keybits_at_start(keys);
    for (int k : keys) EXPECT_EQ(k, 0);
    ASSERT_NE(mousebits_at_start, nullptr);
    int x = 5, y = 5, wheel = 5, buttons = 5, clicks = 5;
    mousebits_at_start(&x, &y, &wheel, &buttons, &clicks);
    // The OR is zero only when all five values are zero, so one comparison covers every output.
    EXPECT_EQ(x | y | wheel | buttons | clicks, 0);
}

// Fixture for tests that run on scripted backends. TearDown empties the two globals that outlive a
// test, so a library directory or a queued error cannot leak into the next one.
class Backends : public ::testing::Test {
  protected:
    LogSandbox log;
    TestBackends backends;
    void TearDown() override {
        GFX_LIBRARY_DIR.clear();
        QUEUE_ERROR.clear();
    }
};

// Starting from directx, sdl, softwin, preferring softwin gives softwin, directx, sdl. Preferring
// sdl then lifts it over both, and the two passed over keep their relative order.
TEST_F(Backends, PreferringMovesOneChoiceToTheFront) {
    PREFER_GFX_BACKEND("softwin");
    EXPECT_EQ(choice_order(), (Names{"softwin", "directx", "sdl"}));
    PREFER_GFX_BACKEND("sdl");
    EXPECT_EQ(choice_order(), (Names{"sdl", "softwin", "directx"}));

    // Valid but not built, and invalid: the order stays.
    PREFER_GFX_BACKEND("sdl2");
    PREFER_GFX_BACKEND("bogus");
    EXPECT_EQ(choice_order(), (Names{"sdl", "softwin", "directx"}));
    // The two refusals are told apart in the log: a known name without support in this build gets
    // the "isn't available" text, an unknown one the "Invalid" text.
    EXPECT_NE(log.log().find("prefer_gfx_backend: gfx backend sdl2 isn't available"),
              std::string::npos);
    EXPECT_NE(log.log().find("Invalid graphics backend bogus"), std::string::npos);
}

TEST_F(Backends, StartingTriesChoicesInPreferenceOrder) {
    PREFER_GFX_BACKEND("softwin");
    test_backend("softwin").init_answer = 0;
    test_backend("softwin").init_error = "no frame buffer";
    test_backend("directx").load_answer = 0;

    INIT_PREFERRED_GFX_BACKEND();

    // softwin first: loaded, refused to start and unloaded; directx does not
    // load; sdl starts.
    EXPECT_EQ(test_backend("softwin").inits, 1);
    // A backend whose init answered 0 was never running, so it is unloaded without its close
    // procedure being called.
    EXPECT_EQ(test_backend("softwin").closes, 0);
    EXPECT_EQ(test_backend("directx").loads, 1);
    EXPECT_EQ(test_backend("directx").inits, 0);
    EXPECT_EQ(test_backend("sdl").inits, 1);
    EXPECT_EQ(GFXBACKEND, "sdl");
    EXPECT_EQ(CURRENTGFXBACKEND, &SDL_STUFF);
    // The reason softwin gave stays queued even though sdl started afterwards; the failed load of
    // directx did not replace it.
    EXPECT_EQ(QUEUE_ERROR, "no frame buffer");

    const auto lines = qeltest::log_lines(log.log());
    std::vector<std::string> starts;
    // Keeps the part of each line from "gfx_" on, so a prefix in the log does not matter. directx
    // is absent from the result because its load failed before the initialising step was reached.
    for (const auto& l : lines)
        if (l.find("Initialising gfx_") != std::string::npos)
            starts.push_back(l.substr(l.find("gfx_")));
    EXPECT_EQ(starts, (Names{"gfx_softwin", "gfx_sdl"}));
}

// The text given by init is added in quotes after the library name, and with no text the name
// stands alone. WANTPOLLINGTHREAD follows the running backend: false with directx, true after the
// change to softwin.
TEST_F(Backends, StartedBackendDescribesItselfInTheInfo) {
    test_backend("directx").init_info = "Test 1.0";
    INIT_PREFERRED_GFX_BACKEND();
    EXPECT_EQ(GFXBACKENDINFO, "gfx_directx \"Test 1.0\"");
    EXPECT_FALSE(WANTPOLLINGTHREAD);

    PREFER_GFX_BACKEND("softwin");
    SWITCH_GFX_BACKEND("softwin");
    EXPECT_EQ(GFXBACKENDINFO, "gfx_softwin");
    EXPECT_TRUE(WANTPOLLINGTHREAD);
}

TEST_F(Backends, NoWorkingBackendEndsTheProgram) {
    for (const char* name : {"directx", "sdl", "softwin"}) test_backend(name).init_answer = 0;
    EXPECT_HELP_EXIT(INIT_PREFERRED_GFX_BACKEND(), 1, "No working graphics backend!");
}

// A switch closes the running backend before trying the new one, so falling back means starting
// the old one again. Here directx is started, closed once, and started a second time after softwin
// refuses. sdl is not tried, because directx comes before it in the new order.
TEST_F(Backends, SwitchingToABackendThatFailsKeepsThePreviousOne) {
    INIT_PREFERRED_GFX_BACKEND();
    ASSERT_EQ(GFXBACKEND, "directx");
    test_backend("softwin").init_answer = 0;

    // The result tells whether the requested backend is running, not whether some backend is: it
    // is false here although directx has come back.
    EXPECT_FALSE(SWITCH_GFX_BACKEND("softwin"));
    EXPECT_EQ(GFXBACKEND, "directx");
    EXPECT_EQ(test_backend("directx").closes, 1);
    EXPECT_EQ(test_backend("directx").inits, 2);
    EXPECT_EQ(test_backend("sdl").inits, 0);
    // The new choice first, then the one that was running, then the rest.
    EXPECT_EQ(choice_order(), (Names{"softwin", "directx", "sdl"}));

    EXPECT_TRUE(SWITCH_GFX_BACKEND("sdl"));
    EXPECT_EQ(GFXBACKEND, "sdl");
    EXPECT_EQ(test_backend("directx").closes, 2);
}

// The name is checked before anything is closed, which the zero close count shows.
TEST_F(Backends, SwitchingToAnUnknownNameChangesNothing) {
    INIT_PREFERRED_GFX_BACKEND();
    EXPECT_FALSE(SWITCH_GFX_BACKEND("alleg"));
    EXPECT_EQ(GFXBACKEND, "directx");
    EXPECT_EQ(test_backend("directx").closes, 0);
    EXPECT_NE(log.log().find("SWITCH_GFX_BACKEND: Invalid backend alleg"), std::string::npos);
}

TEST_F(Backends, UnloadingRestoresTheDefaultsOfTheNextLoad) {
    LOAD_BACKEND(&SDL_STUFF);
    ASSERT_NE(Gfx_present, nullptr);
    UNLOAD_BACKEND(&SDL_STUFF);
    EXPECT_EQ(CURRENTGFXBACKEND, nullptr);
    EXPECT_EQ(GFXBACKEND, "");
    SET_DEFAULT_GFX_FUNCTION_PTRS();
    EXPECT_EQ(Gfx_present, nullptr);
    EXPECT_EQ(Gfx_supports_variable_resolution, gfx_dummy_supports_variable_resolution);
    EXPECT_EQ(Io_keybits, Io_amx_keybits);
    // Starting from -1 proves that the default writes 0 into both outputs rather than leaving them
    // untouched.
    int w = -1, h = -1;
    Gfx_get_screen_size(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// The load procedure fills two slots and only then answers 0. Both must be null again afterwards,
// since code that tests Gfx_close before calling it would otherwise call into a refused backend.
TEST_F(Backends, LoadProcedureThatRefusesLeavesTheDefaults) {
    GFXBACKENDSTUFF refusing{"refusing", "", "", [] {
                                 Gfx_close = [] {};
                                 Gfx_present = [](Surface*, RGBPalette*) { return 0; };
                                 return 0;
                             }};
    EXPECT_FALSE(LOAD_BACKEND(&refusing));
    EXPECT_EQ(CURRENTGFXBACKEND, nullptr);
    EXPECT_EQ(Gfx_close, nullptr);
    EXPECT_EQ(Gfx_present, nullptr);
}

// Each read uses up one script entry. Key 30 goes 3 (new), 1 (still held), 0 (released), 3
// (pressed again); the fifth read is past the end of the script and finds nothing held.
TEST_F(Backends, TestBackendPlaysItsScriptedKeys) {
    INIT_PREFERRED_GFX_BACKEND();
    test_backend("directx").key_script = {{1, 30}, {30}, {}, {30}};
    int keys[128];
    struct Want {
        int esc, a;
    };
    // Bit 0 held, bit 1 newly pressed since the previous read.
    for (const Want w : {Want{3, 3}, Want{0, 1}, Want{0, 0}, Want{0, 3}, Want{0, 0}}) {
        Io_keybits(keys);
        EXPECT_EQ(keys[1], w.esc);
        EXPECT_EQ(keys[30], w.a);
    }
}

TEST_F(Backends, BackendInfoNamesMusicAndSystem) {
    // The hook is a global, so it is taken out again within the test. That can be done before the
    // checks because READ_BACKEND_INFO has already stored the text.
    backend_hooks.music_get_info = [] { return std::string("mixer 1.2"); };
    READ_BACKEND_INFO();
    backend_hooks.music_get_info = nullptr;
    EXPECT_EQ(MUSICBACKEND, "sdl");
    EXPECT_EQ(MUSICBACKENDINFO, "mixer 1.2");
    EXPECT_FALSE(SYSTEMINFO.empty());
}

// ---- Libraries ------------------------------------------------------------------------

class BackendLibraries : public Backends {
  protected:
    void SetUp() override { GFX_LIBRARY_DIR = QEL_GFXLIB_DIR; }
    // A choice of its own, handed straight to GFX_LOAD_LIBRARY, so loading can be tested without
    // touching GFX_CHOICES. Its dylib is non-null exactly while a library is loaded.
    GFXBACKENDSTUFF choice{"libtest", "", "", nullptr, false, nullptr};
    void TearDown() override {
        // A test may end, or stop at a failed ASSERT, with the library still open. It is unloaded
        // here so the table does not keep pointing into it.
        if (choice.dylib) UNLOAD_BACKEND(&choice);
        Backends::TearDown();
    }
};

TEST_F(BackendLibraries, WhatALibraryLacksDecidesWhetherItLoads) {
    struct Case {
        const char* file;
        bool loads;
        bool wantpolling;
        const char* logged;  // a line the log must hold, or null
    };
    const Case cases[] = {
        {"gfx_directx.so", true, false, nullptr},
        {"gfx_version1.so", false, false,
         "gfx_version: gfx_version1.so supports API version 1 rather than current version 2"},
        {"gfx_nosetpal.so", false, false,
         "gfx_nosetpal.so - Could not load required procedure gfx_setpal"},
        {"gfx_noinput.so", true, true, nullptr},
        {"gfx_initializeonly.so", true, false, nullptr},
        {"gfx_missing.so", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Every case starts from the default table, so slots filled by the previous library cannot
        // hide what this one lacks.
        SET_DEFAULT_GFX_FUNCTION_PTRS();
        EXPECT_EQ(GFX_LOAD_LIBRARY(&choice, c.file), c.loads);
        EXPECT_EQ(choice.dylib != nullptr, c.loads);
        if (c.loads) {
            EXPECT_EQ(choice.wantpolling, c.wantpolling);
        }
        if (c.logged) {
            EXPECT_NE(log.log().find(c.logged), std::string::npos) << log.log();
        }
        if (choice.dylib) UNLOAD_BACKEND(&choice);
    }
    // The version message is still queued after four more cases. Neither the missing gfx_setpal
    // nor the missing file replaced it, and the later successful loads did not clear it.
    EXPECT_EQ(QUEUE_ERROR,
              "gfx_version: gfx_version1.so supports API version 1 rather than current version 2");
}

// Input readers are optional, unlike gfx_setpal: where the library has none, the defaults stay in
// their slots. The non-null Gfx_setpal shows that the rest of the library was taken up.
TEST_F(BackendLibraries, LibraryWithoutInputReadersKeepsThePollingReaders) {
    SET_DEFAULT_GFX_FUNCTION_PTRS();
    ASSERT_TRUE(GFX_LOAD_LIBRARY(&choice, "gfx_noinput.so"));
    EXPECT_EQ(Io_keybits, Io_amx_keybits);
    EXPECT_EQ(Io_mousebits, Io_amx_mousebits);
    EXPECT_NE(Gfx_setpal, nullptr);
}

// This library is given up for lack of gfx_setpal. Any slot already filled from it has to go back
// to its default, because the address is no longer valid once the library is closed.
TEST_F(BackendLibraries, RefusedLibraryLeavesNoSlotPointingIntoIt) {
    SET_DEFAULT_GFX_FUNCTION_PTRS();
    ASSERT_FALSE(GFX_LOAD_LIBRARY(&choice, "gfx_nosetpal.so"));
    EXPECT_EQ(Gfx_close, nullptr);
    EXPECT_EQ(Gfx_getversion, nullptr);
    EXPECT_EQ(Gfx_supports_variable_resolution, gfx_dummy_supports_variable_resolution);
}

TEST_F(BackendLibraries, DirectxChoiceLoadsItsLibraryAndStarts) {
    DIRECTX_STUFF.load = nullptr;  // the library, not the test backend
    INIT_PREFERRED_GFX_BACKEND();
    EXPECT_EQ(GFXBACKEND, "directx");
    EXPECT_NE(DIRECTX_STUFF.dylib, nullptr);
    // The default for this slot answers false, so true can only come from the library's own
    // procedure.
    EXPECT_TRUE(Gfx_vsync_supported());
    EXPECT_EQ(GFXBACKENDINFO, "gfx_directx \"ok\"");
    auto closes = reinterpret_cast<int (*)()>(dlsym(DIRECTX_STUFF.dylib, "testlib_closes"));
    ASSERT_NE(closes, nullptr);
    SWITCH_GFX_BACKEND("sdl");
    EXPECT_EQ(GFXBACKEND, "sdl");
    EXPECT_EQ(DIRECTX_STUFF.dylib, nullptr);
}

// Here the library loads properly and fails only at its start. It must then be closed, leaving
// dylib null, before sdl takes over as the next choice.
TEST_F(BackendLibraries, LibraryWhoseInitializeFailsIsUnloadedAndTheNextStarts) {
    DIRECTX_STUFF.load = nullptr;
    DIRECTX_STUFF.libname = "gfx_initializefails";
    INIT_PREFERRED_GFX_BACKEND();
    EXPECT_EQ(GFXBACKEND, "sdl");
    EXPECT_EQ(DIRECTX_STUFF.dylib, nullptr);
}

TEST_F(BackendLibraries, RefusedLibraryGivesWayToTheNextChoice) {
    struct Case {
        const char* libname;
        const char* queue_error;
    };
    const Case cases[] = {
        {"gfx_version1", "gfx_version: gfx_version1.so supports API version 1 rather than current version 2"},
        {"gfx_nosetpal", ""},
        {"gfx_missing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.libname);
        // The previous round left sdl running, so it is unloaded before the next round starts.
        if (CURRENTGFXBACKEND) UNLOAD_BACKEND(CURRENTGFXBACKEND);
        // Without this, the version message from the first round would still be there when the
        // next two expect an empty string.
        QUEUE_ERROR.clear();
        GFX_CHOICES = {&DIRECTX_STUFF, &SDL_STUFF, &SOFTWIN_STUFF};
        DIRECTX_STUFF.load = nullptr;
        DIRECTX_STUFF.libname = c.libname;
        INIT_PREFERRED_GFX_BACKEND();
        EXPECT_EQ(GFXBACKEND, "sdl");
        EXPECT_EQ(DIRECTX_STUFF.dylib, nullptr);
        EXPECT_EQ(QUEUE_ERROR, c.queue_error);
        // The started choice's procedures fill the table, none of the refused library's.
        EXPECT_FALSE(Gfx_vsync_supported());
        Gfx_windowtitle("started");
        EXPECT_EQ(test_backend("sdl").titles.back(), "started");
    }
}

// No call to SET_DEFAULT_GFX_FUNCTION_PTRS comes between the unload and the checks, so
// UNLOAD_BACKEND itself must reset the table. The vsync slot returns to its dummy, not to null.
TEST_F(BackendLibraries, UnloadedLibraryLeavesNoSlotPointingIntoIt) {
    DIRECTX_STUFF.load = nullptr;
    ASSERT_TRUE(LOAD_BACKEND(&DIRECTX_STUFF));
    ASSERT_NE(Gfx_close, nullptr);
    UNLOAD_BACKEND(&DIRECTX_STUFF);
    EXPECT_EQ(Gfx_close, nullptr);
    EXPECT_EQ(Gfx_present, nullptr);
    EXPECT_EQ(Gfx_setpal, nullptr);
    EXPECT_EQ(Io_init, nullptr);
    EXPECT_EQ(Gfx_getwindowstate, nullptr);
    EXPECT_EQ(Gfx_vsync_supported, gfx_dummy_vsync_supported_false);
}

TEST_F(BackendLibraries, NoWorkingBackendAfterAFailedLibraryEndsCleanly) {
    // The library is tried last and refuses to start; the exit's clean-up then
    // closes whatever the table still holds, as a shut-down would.
    DIRECTX_STUFF.load = nullptr;
    DIRECTX_STUFF.libname = "gfx_initializefails";
    test_backend("sdl").init_answer = 0;
    test_backend("softwin").init_answer = 0;
    // The later preference wins the front place, so softwin first and sdl second gives sdl,
    // softwin, directx.
    PREFER_GFX_BACKEND("softwin");
    PREFER_GFX_BACKEND("sdl");
    ASSERT_EQ(choice_order(), (Names{"sdl", "softwin", "directx"}));
    EXPECT_HELP_EXIT(
        {
            error_hooks.cleanup = [] {
                // A slot still pointing into the unloaded library would pass this null test, and
                // the call would then go to an address that is no longer valid instead of letting
                // the program exit with 1.
                if (Gfx_close) Gfx_close();
            };
            INIT_PREFERRED_GFX_BACKEND();
        },
        1, "No working graphics backend!");
    // A built-in backend that never started is not closed either.
    EXPECT_HELP_EXIT(
        {
            error_hooks.cleanup = [] {
                if (Gfx_close) Gfx_close();
                // Exit code 3 differs from the expected 1, so a close of either built-in backend
                // turns into a test failure.
                if (test_backend("sdl").closes + test_backend("softwin").closes) std::_Exit(3);
            };
            DIRECTX_STUFF.libname = "gfx_missing";
            PREFER_GFX_BACKEND("directx");  // softwin is tried last
            INIT_PREFERRED_GFX_BACKEND();
        },
        1, "No working graphics backend!");
}

// ---- The backends' options ---------------------------------------------------------------

TEST_F(Backends, WindowOptionsLoadABackendAndReachIt) {
    struct Case {
        const char* opt;
        int used;
        std::vector<int> windowed;
    };
    const Case cases[] = {
        {"w", 1, {1}}, {"windowed", 1, {1}}, {"f", 1, {0}}, {"fullscreen", 1, {0}}, {"zoom", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opt);
        // The record is emptied for each case, so it holds only what this option sent: 1 for
        // windowed, 0 for fullscreen, nothing for the unknown "zoom".
        test_backend("directx").windowed.clear();
        // The result counts the arguments used. These options take just themselves and ignore the
        // "3", whereas "gfx" answers 2 because it also uses its value.
        EXPECT_EQ(BACKENDS_SETOPTION(c.opt, "3"), c.used);
        EXPECT_EQ(GFXBACKEND, "directx");
        EXPECT_EQ(test_backend("directx").windowed, c.windowed);
    }
    // The first option loads directx and the later ones reuse it. Loading does not start it, hence
    // no init.
    EXPECT_EQ(test_backend("directx").loads, 1);
    EXPECT_EQ(test_backend("directx").inits, 0);
}

TEST_F(Backends, GfxOptionPrefersAndLoadsTheNamedBackend) {
    EXPECT_EQ(BACKENDS_SETOPTION("gfx", "softwin"), 2);
    EXPECT_EQ(GFXBACKEND, "softwin");
    EXPECT_EQ(choice_order(), (Names{"softwin", "directx", "sdl"}));
}

TEST_F(Backends, BadGfxOptionsEndTheProgramWithTheirMessage) {
    EXPECT_HELP_EXIT(BACKENDS_SETOPTION("gfx", "bogus"), 1,
                     "\"bogus\" is not a valid graphics backend");
    EXPECT_HELP_EXIT(BACKENDS_SETOPTION("gfx", "sdl2"), 1,
                     "gfx_sdl2 support is not enabled in this build");
    // This setting also holds for the last check below. There the message about an already loaded
    // backend appears instead of "could not be loaded!", so that test comes before any attempt to
    // load sdl.
    test_backend("sdl").load_answer = 0;
    EXPECT_HELP_EXIT(BACKENDS_SETOPTION("gfx", "sdl"), 1, "gfx_sdl could not be loaded!");
    EXPECT_HELP_EXIT(
        {
            BACKENDS_SETOPTION("windowed", "");
            BACKENDS_SETOPTION("gfx", "sdl");
        },
        1, "Can't specify --gfx after a backend is loaded!");
}

// Loading and starting fail with different messages: this one is for choices that cannot even be
// loaded, while choices that load but refuse to start end with "No working graphics backend!".
TEST_F(Backends, NothingLoadableEndsTheProgram) {
    for (const char* name : {"directx", "sdl", "softwin"}) test_backend(name).load_answer = 0;
    EXPECT_HELP_EXIT(LOAD_PREFERRED_GFX_BACKEND(), 1, "Could not load any graphic backend!");
}

}  // namespace
