// The graphics core's frame: start-up and switching, video pages and the
// resolution, presenting, palette fades and the tick timing, all over the
// test backend and (except where the real clock is the point) a fake clock.
#include "graphics/allmodex.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <string>
#include <vector>

#include "foundation/cmdline.h"
#include "foundation/config.h"
#include "support/fixtures.h"
#include "support/help_exit.h"
#include "support/log_sandbox.h"
#include "support/scoped.h"
#include "support/test_backend.h"

namespace {

using qeltest::FakeClock;
using qeltest::GraphicsSandbox;
using qeltest::LogSandbox;
using qeltest::test_backend;

// Steps between rows by pitch, not by width, so it also works on a view page, whose rows lie
// inside a wider base page. It returns a reference, so tests both read and write through it. The
// page must exist and have an image, as neither pointer is checked.
uint8_t& px(int32_t page, int x, int y) {
    Frame* f = VPAGES[page];
    return f->image[(intptr_t)y * f->pitch + x];
}

// The alpha of 255 matters because several tests compare the whole col word, not just the three
// colour channels.
RGBcolor rgb(uint8_t r, uint8_t g, uint8_t b) {
    RGBcolor c{};
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = 255;
    return c;
}

// A backend with a window the user can resize: the sdl test backend, preferred.
struct ResizableBackend {
    // The resize ability is set before the backend is preferred, so it is in place when the
    // fixture later starts the graphics mode.
    ResizableBackend() {
        test_backend("sdl").variable_resolution = true;
        PREFER_GFX_BACKEND("sdl");
    }
};

// The log sandbox is declared first, so it is built before the graphics sandbox and destroyed
// after it. That way the lines written while graphics start are captured and can be checked by
// tests.
class Graphics : public ::testing::Test {
  protected:
    LogSandbox log;
    GraphicsSandbox gfx;
    // Searches everything logged since the fixture was built. A text that was found once stays
    // found, so a check that something is not logged yet has to run before the step that logs it.
    bool logged(const std::string& text) const { return log.log().find(text) != std::string::npos; }
    // Lets enough fake time pass that the next skippable present is not dropped.
    static void next_frame() { FakeClock::advance_ms(20); }
};

// Member order carries the set-up: the log, then a graphics sandbox told not to start the mode
// (false), then the choice of the resizable backend. SetUp starts the mode last, when all of that
// is in place.
class ResizableGraphics : public ::testing::Test {
  protected:
    LogSandbox log;
    GraphicsSandbox gfx{false};
    ResizableBackend resizable;
    void SetUp() override { SETMODEX(); }
    bool logged(const std::string& text) const { return log.log().find(text) != std::string::npos; }
};

// ---- Start-up, shut-down, switching ------------------------------------------------------

TEST_F(Graphics, StartingMakesFourBlankPagesAndStartsTheBackendsInput) {
    EXPECT_TRUE(MODEX_INITIALISED);
    ASSERT_EQ(VPAGES.size(), 4u);
    for (Frame* page : VPAGES) {
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->w, 320);
        EXPECT_EQ(page->h, 200);
        // A null surf marks an 8-bit page, whose pixels are palette indices in image.
        EXPECT_EQ(page->surf, nullptr);
        EXPECT_EQ(page->image[0], 0);
    }
    // VPAGESP is a plain pointer to the vector's storage, so it has to be renewed whenever the
    // vector may have moved.
    EXPECT_EQ(VPAGESP, VPAGES.data());
    EXPECT_EQ(gfx.backend().name, "directx");
    EXPECT_EQ(gfx.backend().io_inits, 1);
    EXPECT_TRUE(logged("Resolution changing not supported"));
}

TEST_F(Graphics, StoppingTwiceDoesNothingTheSecondTime) {
    RESTOREMODE();
    EXPECT_FALSE(MODEX_INITIALISED);
    EXPECT_TRUE(VPAGES.empty());
    EXPECT_EQ(gfx.backend().closes, 1);
    // The whole log is kept so that the comparison after the second RESTOREMODE shows it wrote
    // nothing at all, not just that one line is missing.
    const std::string before = log.log();
    EXPECT_NE(before.find("Closing gfx backend & allmodex..."), std::string::npos);
    EXPECT_NE(before.find("...done"), std::string::npos);
    RESTOREMODE();
    EXPECT_EQ(log.log(), before);
    EXPECT_EQ(gfx.backend().closes, 1);
}

TEST_F(Graphics, SwitchingKeepsPagesAndSetsTheRememberedTitleAndCursorAgain) {
    // A marker pixel: finding it again after the switch proves that the pages were kept and not
    // made anew.
    px(0, 5, 5) = 77;
    SETWINDOWTITLE("My game");
    SETTEMPORARYWINDOWTITLE("Recording...");
    CURSORVISIBILITY = 0;

    SWITCH_GFX("softwin");

    EXPECT_EQ(GFXBACKEND, "softwin");
    EXPECT_EQ(test_backend("directx").closes, 1);
    EXPECT_EQ(px(0, 5, 5), 77);
    // The new backend gets the lasting title. The temporary one was set later but is not what is
    // remembered.
    EXPECT_EQ(test_backend("softwin").titles, std::vector<std::string>{"My game"});
    EXPECT_EQ(test_backend("softwin").mouse_visibility, std::vector<int>{0});
    EXPECT_EQ(test_backend("softwin").io_inits, 1);
    EXPECT_TRUE(logged("switch_gfx softwin"));
}

TEST_F(Graphics, SwitchingToAnUnknownBackendKeepsTheRunningOneAndRestartsItsInput) {
    SETWINDOWTITLE("Kept");
    SWITCH_GFX("bogus");
    EXPECT_EQ(GFXBACKEND, "directx");
    EXPECT_EQ(gfx.backend().closes, 0);
    // One start came from SETMODEX and one from the failed switch: input is restarted although the
    // backend itself was not closed.
    EXPECT_EQ(gfx.backend().io_inits, 2);
    // The first entry comes from SETWINDOWTITLE, the second from the failed switch, which sets the
    // remembered title again on the backend that stays.
    EXPECT_EQ(gfx.backend().titles, (std::vector<std::string>{"Kept", "Kept"}));
    EXPECT_TRUE(logged("SWITCH_GFX_BACKEND: Invalid backend bogus"));
}

TEST_F(ResizableGraphics, SwitchingToAFixedResolutionBackendBringsEveryPageTo320x200) {
    SET_RESOLUTION(640, 400);
    const int32_t compat = COMPATPAGE();
    const int32_t extra = ALLOCATEPAGE();
    // Needed for the check after the switch to mean anything, because the log is searched from its
    // beginning.
    ASSERT_FALSE(logged("Resolution changing not supported"));

    SWITCH_GFX("softwin");

    EXPECT_TRUE(logged("Resolution changing not supported"));
    EXPECT_EQ(GET_RESOLUTION(), (XYPAIR{320, 200}));
    for (int32_t p : {0, 1, 2, 3, extra}) {
        EXPECT_EQ(VPAGES[p]->w, 320) << p;
        EXPECT_EQ(VPAGES[p]->h, 200) << p;
    }
    // The compat page is a view into page 0. Since page 0 has changed size, the view has to be
    // attached to it again, or it would look at old memory.
    ASSERT_TRUE(VPAGES[compat]->isview);
    EXPECT_EQ(VPAGES[compat]->base, VPAGES[0]);
    // At 320x200 the view has no margins, so its top left pixel is also the top left pixel of page
    // 0.
    px(compat, 0, 0) = 61;
    EXPECT_EQ(px(0, 0, 0), 61);
}

TEST(GraphicsStartup, PollingThreadFollowsTheBackendThatWantsIt) {
    LogSandbox log;
    GraphicsSandbox gfx(false);
    // The thread's body counts its rounds under the graphics lock until told to quit.
    static std::atomic<int> rounds{0}, runs{0};
    // Statics outlive the test, so they are reset here for the case that it is run again in the
    // same process.
    rounds = runs = 0;
    // The lambda has no captures and works on the static counters and the shared POLLTHREAD state
    // instead.
    allmodex_hooks.polling_thread = [] {
        runs++;
        while (!POLLTHREAD.wantquit) {
            {
                // The inner block ends the lock before the sleep. Holding it while sleeping would
                // keep the main thread's presents waiting.
                std::lock_guard<std::mutex> lock(GFXMUTEX);
                rounds++;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    PREFER_GFX_BACKEND("softwin");
    SETMODEX();
    // An assertion that ends the test, because the loop below would wait for ever if no thread
    // were counting rounds.
    ASSERT_NE(POLLTHREAD.threadptr, nullptr);
    EXPECT_NE(log.log().find("Starting IO polling thread"), std::string::npos);
    while (rounds < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A present takes the same lock as the thread.
    SETVISPAGE(0, false);

    SWITCH_GFX("sdl");  // needs no polling
    EXPECT_EQ(POLLTHREAD.threadptr, nullptr);
    EXPECT_EQ(runs, 1);
    SWITCH_GFX("softwin");
    ASSERT_NE(POLLTHREAD.threadptr, nullptr);
    // The quit request that ended the first thread has to be withdrawn, or the new thread would
    // leave its loop at once.
    EXPECT_FALSE(POLLTHREAD.wantquit);
    RESTOREMODE();
    EXPECT_EQ(POLLTHREAD.threadptr, nullptr);
    // One run for each time softwin was started: by SETMODEX and by the switch back from sdl.
    EXPECT_EQ(runs, 2);
}

TEST_F(Graphics, BackendMenuSwitchesAndRemembersTheChoice) {
    qeltest::TempDir dir;
    const std::string saved_config = GLOBAL_CONFIG_FILE, saved_game_config = CONFIG_FILE;
    // The settings are pointed at a file in a temporary folder, and the game's own config name is
    // emptied, so the menu reads and writes nothing outside the test. Both names are put back at
    // the end.
    GLOBAL_CONFIG_FILE = dir.file("qelmarin_config.ini");
    CONFIG_FILE.clear();
    qeltest::write_file(GLOBAL_CONFIG_FILE, std::string_view("game.gfx.backend = softwin\r\n"));
    static std::string caption;
    static std::vector<std::string> lines;
    static int answer = 0;
    // Stands in for the menu the user would see. It keeps what was offered for later checks and
    // returns the prepared answer, an index into the lines, or -1 for a cancelled menu.
    backend_hooks.multichoice = [](const std::string& c, const std::vector<std::string>& l, int def,
                                   int esc) {
        caption = c;
        lines = l;
        EXPECT_EQ(def, 0);
        EXPECT_EQ(esc, -1);
        return answer;
    };

    answer = -1;  // cancelled: nothing changes
    GFX_BACKEND_MENU();
    // The two marks come from different sources: "Current" is the backend in use, "Selected
    // default" is the one named in the config file.
    EXPECT_EQ(lines, (std::vector<std::string>{"gfx_directx (Current)", "gfx_sdl",
                                               "gfx_softwin (Selected default)"}));
    // rfind with position 0 can match just at the start, so a result of 0 means the caption begins
    // with this text. What follows it is left open.
    EXPECT_EQ(caption.rfind("Switch to which graphics backend?\n(EXPERIMENTAL! Switching may crash the "
                            "program!)\nYour selection will be remembered for ",
                            0),
              0u);
    EXPECT_EQ(GFXBACKEND, "directx");

    // Index 1 is gfx_sdl in the list checked above.
    answer = 1;
    SETWINDOWTITLE("Kept");
    GFX_BACKEND_MENU();
    EXPECT_EQ(GFXBACKEND, "sdl");
    EXPECT_EQ(test_backend("sdl").titles, std::vector<std::string>{"Kept"});
    // The file said softwin before, so this shows that the new choice replaced the old one.
    EXPECT_EQ(READ_INI_STR(GLOBAL_CONFIG_FILE, "game.gfx.backend", ""), "sdl");

    backend_hooks.multichoice = nullptr;
    GLOBAL_CONFIG_FILE = saved_config;
    CONFIG_FILE = saved_game_config;
}

TEST_F(Graphics, TitleIsNotSetWhileTheLockIsHeld) {
    // The test takes the graphics lock itself, so the attempt made inside SETWINDOWTITLE counts as
    // a re-entry and is refused.
    ASSERT_TRUE(GFX_ENTER());
    SETWINDOWTITLE("Blocked");
    GFX_EXIT();
    // The title is stored even though the backend did not get it, so a later switch can still set
    // it.
    EXPECT_EQ(REMEMBER_TITLE, "Blocked");
    EXPECT_TRUE(gfx.backend().titles.empty());
    EXPECT_TRUE(logged("GFX_ENTER reentered!"));
}

// ---- The graphics core's options ------------------------------------------------------------

TEST(GraphicsOptions, TakenOptionsAndTheWordsTheyUse) {
    LogSandbox log;
    GraphicsSandbox gfx(false);
    // Here used is the number of command line words taken: 2 for an option with its argument, 1
    // for a bare option, 0 for one that is not recognised. "runfast" with "60" gives 1, because it
    // leaves the argument alone, and "MaxFPS" gives 0, because case matters.
    struct Case {
        const char* opt;
        const char* arg;
        int32_t used;
    };
    const Case cases[] = {
        {"runfast", "60", 1},     {"maxfps", "60", 2},       {"giffps", "12", 2},
        {"logslow", "", 1},       {"no-native-kbd", "", 1},  {"showkeys", "", 1},
        {"showmouse", "", 1},     {"recordoverlays", "", 1}, {"hideoverlays", "", 1},
        {"MaxFPS", "60", 0},      {"RUNFAST", "", 0},        {"zoom", "2", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ALLMODEX_SETOPTION(c.opt, c.arg), c.used) << c.opt;
    EXPECT_FALSE(USE_SPEED_CONTROL);
    EXPECT_EQ(MAX_DISPLAY_FPS, 60);
    EXPECT_EQ(GIF_MAX_FPS, 12);
    EXPECT_TRUE(LOG_SLOW);
    EXPECT_TRUE(DISABLE_NATIVE_TEXT_INPUT);
    EXPECT_TRUE(GIF_SHOW_KEYS && GIF_SHOW_MOUSE && SCREENSHOT_RECORD_OVERLAYS);
    EXPECT_FALSE(OVERLAYS_ENABLED);
    EXPECT_NE(log.log().find("Running without speed control"), std::string::npos);
    EXPECT_NE(log.log().find("Native text input disabled"), std::string::npos);
    // The opposite option undoes the earlier "no-native-kbd", so the last one given wins.
    EXPECT_EQ(ALLMODEX_SETOPTION("native-kbd", ""), 1);
    EXPECT_FALSE(DISABLE_NATIVE_TEXT_INPUT);
    // Put back by hand, since these settings are globals that later tests in the same process
    // would otherwise inherit.
    GIF_MAX_FPS = 30;
    GIF_SHOW_KEYS = GIF_SHOW_MOUSE = DISABLE_NATIVE_TEXT_INPUT = false;
}

TEST(GraphicsOptions, BadFrameRatesEndTheProgram) {
    // Covers zero, a negative number, text that is no number, and a missing argument. All of them
    // must be refused and not quietly turned into some rate.
    for (const char* bad : {"0", "-5", "abc", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_HELP_EXIT(ALLMODEX_SETOPTION("maxfps", bad), 1, "--maxfps: invalid fps");
        EXPECT_HELP_EXIT(ALLMODEX_SETOPTION("giffps", bad), 1, "--giffps: invalid fps");
    }
}

TEST(GraphicsOptions, InputFilesMustBeUsable) {
    qeltest::TempDir dir;
    static std::vector<std::string> started;
    started.clear();
    {
        // The block limits the fake recording hooks to the two successful cases. The saved hooks
        // come back at its end, before the failing cases run.
        qeltest::ScopedHooks<AllmodexHooks> saved{allmodex_hooks};
        allmodex_hooks.start_recording_input = [](const std::string& f) { started.push_back("rec " + f); };
        allmodex_hooks.start_replaying_input = [](const std::string& f, int32_t n) {
            started.push_back("play " + f + " " + std::to_string(n));
        };
        const std::string rec = dir.file("keys.qelkeys");
        EXPECT_EQ(ALLMODEX_SETOPTION("recordinput", rec), 2);
        // Replaying needs a readable file, and the hook for recording does not write one, so it is
        // made here.
        qeltest::write_file(rec, std::string_view("QELMARINkeys"));
        EXPECT_EQ(ALLMODEX_SETOPTION("replayinput", rec), 2);
        EXPECT_EQ(started, (std::vector<std::string>{"rec " + rec, "play " + rec + " 1"}));
    }

    // The folder does not exist, so the same path can be neither created for recording nor opened
    // for replay.
    const std::string nowhere = dir.file("no/such/folder/keys.qelkeys");
    EXPECT_HELP_EXIT(ALLMODEX_SETOPTION("recordinput", nowhere), 1,
                     "input cannot be recorded to \"" + nowhere + "\" because the file is not writeable.");
    EXPECT_HELP_EXIT(ALLMODEX_SETOPTION("replayinput", nowhere), 1,
                     "input cannot be replayed from \"" + nowhere + "\" because the file is not readable.");
}

TEST(GraphicsOptions, CommandLineChainReachesTheGraphicsHandlers) {
    LogSandbox log;
    GraphicsSandbox gfx(false);
    // install_gfx_option_hooks changes the global command line hooks; this guard puts the earlier
    // ones back when the test ends.
    qeltest::ScopedHooks<CommandLineHooks> saved{cmdline_hooks};
    install_gfx_option_hooks();

    EXPECT_EQ(GAMEVELKOR_SETOPTION("maxfps", "60"), 2);
    EXPECT_EQ(MAX_DISPLAY_FPS, 60);
    EXPECT_EQ(CURRENTGFXBACKEND, nullptr);  // taken before the backends' handler
    EXPECT_HELP_EXIT(GAMEVELKOR_SETOPTION("maxfps", "0"), 1, "--maxfps: invalid fps");
    EXPECT_HELP_EXIT(GAMEVELKOR_SETOPTION("gfx", "bogus"), 1, "\"bogus\" is not a valid graphics backend");

    // An option that names a backend also loads it, which is what makes its own handler available
    // for the options that follow.
    EXPECT_EQ(GAMEVELKOR_SETOPTION("gfx", "sdl"), 2);
    EXPECT_EQ(GFXBACKEND, "sdl");
    // The loaded backend's own handler comes last.
    test_backend("sdl").option_answers = {{"testopt", 2}};
    EXPECT_EQ(GAMEVELKOR_SETOPTION("testopt", "7"), 2);
    EXPECT_EQ(GAMEVELKOR_SETOPTION("unknown", ""), 0);
    const auto& seen = test_backend("sdl").options;
    // The two are "testopt" and "unknown". Neither "maxfps" nor "gfx" shows up here, because
    // handlers earlier in the chain took them.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<std::string, std::string>{"testopt", "7"}));

    // The help text names the frame cap, the backends in order and the loaded one's options.
    const std::string help = help_text();
    EXPECT_NE(help.find("(default 60)"), std::string::npos);
    EXPECT_NE(help.find("sdl directx softwin  (tried in that order)"), std::string::npos);
    EXPECT_NE(help.find(" Backend-specific options for gfx_sdl:"), std::string::npos);
    EXPECT_NE(help.find("-testopt  A test backend's option"), std::string::npos);
}

// ---- Pages ---------------------------------------------------------------------------------------

TEST_F(Graphics, PageNumbersReuseTheLowestFreeSlot) {
    // Numbers 0 to 3 belong to the pages made at start-up, so 4 is the first one given out.
    EXPECT_EQ(ALLOCATEPAGE(), 4);
    EXPECT_EQ(ALLOCATEPAGE(), 5);
    FREEPAGE(4);
    // Freeing leaves an empty slot and does not shorten the list, so the numbers of the other
    // pages stay valid.
    EXPECT_EQ(VPAGES[4], nullptr);
    EXPECT_EQ(ALLOCATEPAGE(), 4);
    // Slot 4 has just been filled again and 5 is still in use, so the list has to grow.
    EXPECT_EQ(ALLOCATEPAGE(), 6);
    EXPECT_EQ(VPAGES.size(), 7u);
    EXPECT_EQ(VPAGESP, VPAGES.data());
}

TEST_F(Graphics, FreeingABadPageIsReportedAndChangesNothing) {
    // Allocating and freeing leaves slot 4 in range but empty. The loop then covers the three
    // kinds of bad number: below zero, an empty slot, and past the end.
    ALLOCATEPAGE();
    FREEPAGE(4);
    for (int32_t bad : {-1, 4, 99}) {
        FREEPAGE(bad);
        EXPECT_TRUE(logged("Tried to free unallocated/invalid page " + std::to_string(bad))) << bad;
    }
    EXPECT_EQ(VPAGES.size(), 5u);
}

TEST_F(Graphics, AllocatedPagesTakeTheirDefaultsAndDepth) {
    const int32_t a = ALLOCATEPAGE(100, 50);
    EXPECT_EQ(VPAGES[a]->w, 100);
    EXPECT_EQ(VPAGES[a]->h, 50);
    EXPECT_EQ(VPAGES[a]->refcount, 1);
    // A size of -1 asks for the default size. The depth of 32 gives the page a surface.
    const int32_t b = ALLOCATEPAGE(-1, -1, 32);
    ASSERT_NE(VPAGES[b]->surf, nullptr);
    EXPECT_EQ(VPAGES[b]->surf->format, SF_32bit);
    // An unsupported depth is logged but does not fail the call: the caller still gets a usable
    // page, with 8-bit pixels and no surface.
    const int32_t c = ALLOCATEPAGE(-1, -1, 16);
    EXPECT_TRUE(logged("allocatepage: Bad bitdepth 16"));
    EXPECT_EQ(VPAGES[c]->surf, nullptr);
    EXPECT_NE(VPAGES[c]->image, nullptr);
}

TEST_F(Graphics, RegisteredFrameOutlivesItsPageWhileTheCreatorHoldsIt) {
    Frame* mine = FRAME_NEW(10, 10, 1, true);
    const int32_t page = REGISTERPAGE(mine);
    // One reference is the creator's and one is the page's. Registering adds a reference and does
    // not take over the creator's, so whoever made the frame must still unload it.
    EXPECT_EQ(mine->refcount, 2);
    FREEPAGE(page);
    EXPECT_EQ(mine->refcount, 1);
    mine->image[0] = 9;  // still alive
    // Drops the last reference, the creator's own, so the frame is not leaked.
    FRAME_UNLOAD(&mine);
}

TEST_F(Graphics, ClearingCopyingAndDuplicatingPages) {
    static int32_t background = 7;
    allmodex_hooks.ui_background_colour = [] { return background; };
    // With no colour given, the page is filled with the user interface's background colour, which
    // the hook sets to 7.
    CLEARPAGE(1);
    EXPECT_EQ(px(1, 0, 0), 7);
    EXPECT_EQ(px(1, 319, 199), 7);
    CLEARPAGE(1, 3);
    EXPECT_EQ(px(1, 10, 10), 3);

    // Colour 0 is copied too.
    FRAME_CLEAR(VPAGES[2], 0);
    px(2, 1, 1) = 42;
    // The source comes first: page 2 is copied over page 1, which was filled with 3 before.
    COPYPAGE(2, 1);
    EXPECT_EQ(px(1, 0, 0), 0);
    EXPECT_EQ(px(1, 1, 1), 42);

    const int32_t dup = DUPLICATEPAGE(2);
    EXPECT_EQ(px(dup, 1, 1), 42);
    // Writing to the duplicate must not reach page 2, which shows that the pixels were copied and
    // are not shared.
    px(dup, 1, 1) = 1;
    EXPECT_EQ(px(2, 1, 1), 42);

    // Growing keeps the old picture at the top left and fills the new area with the background
    // colour, so the pixel at 399,299 reads 7.
    RESIZEPAGE(dup, 400, 300);
    EXPECT_EQ(VPAGES[dup]->w, 400);
    EXPECT_EQ(px(dup, 1, 1), 1);
    EXPECT_EQ(px(dup, 399, 299), 7);
    FREEPAGE(dup);
    // The slot is in range but empty after FREEPAGE, which is a different case from a number
    // outside the list.
    RESIZEPAGE(dup, 10, 10);
    EXPECT_TRUE(logged("RESIZEPAGE: NULL page"));
}

TEST_F(Graphics, OperationsOnPagesThatDoNotExistAreRefused) {
    CLEARPAGE(40);
    COPYPAGE(0, -3);
    EXPECT_EQ(DUPLICATEPAGE(12), -1);
    EXPECT_EQ(REGISTERPAGE(nullptr), -1);
    SETVISPAGE(9);
    EXPECT_TRUE(logged("clearpage: invalid page 40"));
    EXPECT_TRUE(logged("copypage: invalid page -3"));
    EXPECT_TRUE(logged("registerpage: NULL frame"));
    EXPECT_TRUE(logged("setvispage: invalid page 9"));
    // The invalid page was turned down before anything was handed to the backend.
    EXPECT_TRUE(gfx.backend().presents.empty());
    EXPECT_EQ(VPAGES.size(), 4u);
}

TEST_F(Graphics, DepthSwitchesConvertEveryPage) {
    // Every index gets a different colour, so a wrong palette lookup would show. Index 10 becomes
    // red 10, green 255 - 10 = 245.
    for (int i = 0; i < 256; i++) INTPAL[i] = rgb(i, 255 - i, 0);
    px(0, 2, 3) = 10;
    SWITCH_TO_32BIT_VPAGES();
    EXPECT_TRUE(VPAGES_ARE_32BIT());
    for (Frame* page : VPAGES) ASSERT_NE(page->surf, nullptr);
    EXPECT_EQ(VPAGES[0]->surf->pixel32(2, 3).col, rgb(10, 245, 0).col);
    // The depth is a lasting mode and not a one-time conversion: pages allocated after the switch
    // get a surface too.
    EXPECT_NE(VPAGES[ALLOCATEPAGE()]->surf, nullptr);

    static int32_t background = 5;
    allmodex_hooks.ui_background_colour = [] { return background; };
    SWITCH_TO_8BIT_VPAGES();
    // A second call in a row must leave an already converted set of pages as it is.
    SWITCH_TO_8BIT_VPAGES();
    EXPECT_FALSE(VPAGES_ARE_32BIT());
    for (size_t i = 0; i < VPAGES.size(); i++) {
        EXPECT_EQ(VPAGES[i]->surf, nullptr);
        // Going back to 8 bits does not keep the picture. The pixel at 2,3 of page 0 was index 10
        // before, and now it holds the background colour 5, as on the other pages.
        EXPECT_EQ(px((int32_t)i, 2, 3), 5);
    }
}

TEST_F(ResizableGraphics, DepthSwitchKeepsAViewPageLookingAtItsBase) {
    SET_RESOLUTION(400, 300);
    const int32_t compat = COMPATPAGE();
    SWITCH_TO_32BIT_VPAGES();
    ASSERT_TRUE(VPAGES[compat]->isview);
    ASSERT_NE(VPAGES[compat]->surf, nullptr);
    // The view is centred, so its top left pixel is at (400 - 320) / 2 = 40 and (300 - 200) / 2 =
    // 50 in page 0. Finding the value there shows that the view was rebuilt on the new surface.
    VPAGES[compat]->surf->pixel32(0, 0).col = 0xFF123456;
    EXPECT_EQ(VPAGES[0]->surf->pixel32(40, 50).col, 0xFF123456u);
    SWITCH_TO_8BIT_VPAGES();
    ASSERT_TRUE(VPAGES[compat]->isview);
    // The same proof for the way back: the view now has to look into the new 8-bit image.
    px(compat, 0, 0) = 99;
    EXPECT_EQ(px(0, 40, 50), 99);
}

// ---- Resolution --------------------------------------------------------------------------------------

TEST_F(ResizableGraphics, CompatPageIsCentredInALargerWindow) {
    SET_RESOLUTION(400, 300);
    EXPECT_TRUE(logged("set_resolution 400*300"));
    const int32_t compat = COMPATPAGE();
    EXPECT_EQ(VPAGES[compat]->w, 320);
    EXPECT_EQ(VPAGES[compat]->h, 200);
    // The margins are (400 - 320) / 2 = 40 at the side and (300 - 200) / 2 = 50 at the top, so
    // this write has to appear at 40,50 of page 0.
    px(compat, 0, 0) = 33;
    EXPECT_EQ(px(0, 40, 50), 33);

    // New pages take the current resolution by default, while the compat page stays at 320x200.
    const int32_t fresh = ALLOCATEPAGE();
    EXPECT_EQ(VPAGES[fresh]->w, 400);
    EXPECT_EQ(VPAGES[fresh]->h, 300);
    // SET_RESOLUTION shows the page again at once.
    ASSERT_FALSE(gfx.backend().presents.empty());
    EXPECT_EQ(gfx.backend().presents.back().w, 400);
}

TEST_F(ResizableGraphics, UserResizeReachesEveryResizablePage) {
    const int32_t locked = ALLOCATEPAGE();
    // A locked page keeps 100x80 through the resize below, while the pages around it change.
    LOCK_PAGE_SIZE(locked, 100, 80);
    const int32_t compat = COMPATPAGE();
    const int32_t extra = ALLOCATEPAGE();
    // The user's resize waits in the backend until the core asks for it, which happens during the
    // next present.
    gfx.backend().has_pending_resize = true;
    gfx.backend().pending_resize = {640, 400};

    // Passing false makes the present one that may not be skipped, so the rate limit cannot delay
    // the resize.
    SETVISPAGE(0, false);

    EXPECT_EQ(WINDOWSIZE, (XYPAIR{640, 400}));
    for (int32_t p : {0, 1, 2, 3, extra}) {
        EXPECT_EQ(VPAGES[p]->w, 640) << p;
        EXPECT_EQ(VPAGES[p]->h, 400) << p;
    }
    EXPECT_EQ(VPAGES[locked]->w, 100);
    EXPECT_EQ(VPAGES[locked]->h, 80);
    ASSERT_TRUE(VPAGES[compat]->isview);
    EXPECT_EQ(VPAGES[compat]->base, VPAGES[0]);
    px(compat, 0, 0) = 21;
    // (640 - 320) / 2 = 160 and (400 - 200) / 2 = 100.
    EXPECT_EQ(px(0, 160, 100), 21);
    EXPECT_EQ(OVERLAY_MESSAGE, "640 x 400");
    EXPECT_TRUE(OVERLAY_MESSAGE_VISIBLE());
    FakeClock::advance_ms(800);
    EXPECT_FALSE(OVERLAY_MESSAGE_VISIBLE());

    // Unlocking does not wait for the next resize: the page takes the current window size at once.
    UNLOCK_PAGE_SIZE(locked);
    EXPECT_EQ(VPAGES[locked]->w, 640);
    EXPECT_FALSE(VPAGES[locked]->noresize);
}

TEST_F(ResizableGraphics, OddMarginsRoundToEven) {
    struct Case {
        int32_t w;
        int x;
    };
    // A width of 643 leaves 323 spare columns; half is 161, which rounds up to the even 162. For
    // 641 the half is 160 and stays. For 321 it is 0, since one spare column cannot be split.
    for (const Case c : {Case{641, 160}, Case{643, 162}, Case{321, 0}, Case{320, 0}}) {
        Frame* page = FRAME_NEW(c.w, 200, 1, true);
        Frame* view = COMPATPAGE_INTERNAL(page);
        // Page and view are both 200 high, so there is no margin at the top and the distance
        // between the pointers is the left margin alone.
        EXPECT_EQ(view->image - page->image, c.x) << c.w;
        FRAME_UNLOAD(&view);
        FRAME_UNLOAD(&page);
    }
}

TEST_F(ResizableGraphics, MinimumSizeWinsOverASmallerRequest) {
    UNLOCK_RESOLUTION(320, 200);
    EXPECT_TRUE(RESOLUTION_UNLOCKED());
    EXPECT_TRUE(logged("unlock_resolution(320,200)"));
    // Both sides of the request are below the minimum set by UNLOCK_RESOLUTION, so both are raised
    // to it.
    SET_RESOLUTION(100, 100);
    EXPECT_EQ(GET_RESOLUTION(), (XYPAIR{320, 200}));
    LOCK_RESOLUTION();
    EXPECT_FALSE(RESOLUTION_UNLOCKED());
}

TEST_F(Graphics, FixedResolutionBackendKeepsEveryPresentAt320x200) {
    SET_RESOLUTION(640, 480);
    UNLOCK_RESOLUTION(400, 300);
    EXPECT_EQ(GET_RESOLUTION(), (XYPAIR{320, 200}));
    // The minimum is remembered even though this backend cannot use it; the resolution itself
    // stays fixed.
    EXPECT_EQ(MINWINSIZE, (XYPAIR{400, 300}));
    EXPECT_FALSE(RESOLUTION_UNLOCKED());

    const int32_t big = ALLOCATEPAGE(400, 300);
    SETVISPAGE(big, false);
    EXPECT_TRUE(logged("setvispage: page was not 320x200 even though gfx backend forbade it"));
    // The page itself is shrunk, not just the copy that is shown, so the caller's 400x300 page has
    // changed after this.
    EXPECT_EQ(VPAGES[big]->w, 320);
    ASSERT_EQ(gfx.backend().presents.size(), 1u);
    EXPECT_EQ(gfx.backend().presents[0].w, 320);
    EXPECT_EQ(gfx.backend().presents[0].h, 200);
}

TEST_F(ResizableGraphics, ScaleFactorAsksForZoomByWindowSize) {
    // The answers map gives the options the backend accepts and the words each uses; an option not
    // listed is refused. The sent list is what the core should try, in order, ending with the
    // first option that is accepted or with the plain width and height.
    struct Case {
        int32_t scale;
        XYPAIR window;
        std::map<std::string, int> answers;
        std::vector<std::pair<std::string, std::string>> sent;
        XYPAIR resolution;
    };
    using Sent = std::vector<std::pair<std::string, std::string>>;
    const Case cases[] = {
        // Room for 400x300 at x3: only the zoom changes.
        {3, {1200, 900}, {{"zoomonly", 1}, {"zoom", 1}}, Sent{{"zoomonly", "3"}}, {320, 200}},
        // 600/3 = 200 wide is too small: the resolution grows and the window with it.
        {3, {600, 400}, {{"zoomonly", 1}, {"zoom", 1}}, Sent{{"zoom", "3"}}, {320, 200}},
        // A backend without "zoomonly" gets "zoom".
        {2, {1200, 900}, {{"zoom", 1}}, Sent{{"zoomonly", "2"}, {"zoom", "2"}}, {320, 200}},
        // Nor "zoom": the window size in pixels.
        {2, {1200, 900}, {}, Sent{{"zoomonly", "2"}, {"zoom", "2"}, {"width", "640"}, {"height", "400"}},
         {320, 200}},
        {0, {1200, 900}, {{"zoomonly", 1}}, Sent{{"zoomonly", "1"}}, {320, 200}},
        {20, {5120, 3200}, {{"zoomonly", 1}}, Sent{{"zoomonly", "16"}}, {320, 200}},
    };
    // The last two cases show the limits of the factor: 0 is raised to 1 and 20 is lowered to 16.
    // At x16 a 5120x3200 window holds exactly 320x200, so the zoom alone is enough.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + " in " + std::to_string(c.window.X));
        // Reset for each case, because the one before may have changed the stored window size.
        WINDOWSIZE = {320, 200};
        gfx.backend().window.windowsize = c.window;
        gfx.backend().option_answers = c.answers;
        // The backend adds to this list, so it is emptied to keep each case's options apart.
        gfx.backend().options.clear();
        SET_SCALE_FACTOR(c.scale, false);
        EXPECT_EQ(gfx.backend().options, c.sent);
        EXPECT_EQ(GET_RESOLUTION(), c.resolution);
    }
    EXPECT_TRUE(logged(" ...current window size 600,400"));
    EXPECT_TRUE(logged(" ...too small, increasing res"));
    EXPECT_TRUE(logged("Setting graphics scaling to x3 change_windowsize=0"));
}

TEST_F(Graphics, WindowStateIsReadOnlyAsFarAsTheBackendFilledIt) {
    bool fullscreen = false;
    // The value 1 means fullscreen; structsize then tells how much of the window state counts as
    // filled in.
    gfx.backend().window.fullscreen = 1;
    EXPECT_TRUE(TRY_CHECK_FULLSCREEN(fullscreen));
    EXPECT_TRUE(fullscreen);
    gfx.backend().window.structsize = 3;
    fullscreen = false;
    // With a structsize of 3 the fullscreen field counts as not filled, although it still holds 1.
    // The call reports failure and leaves the caller's variable alone.
    EXPECT_FALSE(TRY_CHECK_FULLSCREEN(fullscreen));
    EXPECT_FALSE(fullscreen);
    gfx.backend().report_window = false;
    EXPECT_FALSE(TRY_CHECK_FULLSCREEN(fullscreen));

    // A short window state: the scale factor goes straight to the options.
    gfx.backend().report_window = true;
    gfx.backend().window.structsize = 7;
    // The same window and factor made the core send "zoom" in the scaling test above. Here the
    // window size is not counted as filled, so no size check takes place and "zoomonly" is sent.
    gfx.backend().window.windowsize = {600, 400};
    gfx.backend().option_answers = {{"zoomonly", 1}};
    SET_SCALE_FACTOR(3, false);
    EXPECT_EQ(gfx.backend().options.back(), (std::pair<std::string, std::string>{"zoomonly", "3"}));
}

TEST_F(Graphics, ScreenSizeFallsBackToTheBackend) {
    int32_t w = 0, h = 0;
    // The operating system layer cannot tell: the backend answers.
    GET_SCREEN_SIZE(w, h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    EXPECT_TRUE(logged("Falling back to gfx_get_screen_size"));
    EXPECT_TRUE(logged("Desktop resolution: 1920*1080"));
    EXPECT_TRUE(SUPPORTS_FULLSCREEN_WELL());
}

// ---- Presenting ----------------------------------------------------------------------------------------

TEST_F(Graphics, PresentHandsThePageAndPaletteToTheBackend) {
    // Entry 200 becomes red 200, green 200 / 2 = 100 and blue 255 - 200 = 55, the colour looked
    // for below.
    RGBcolor pal[256];
    for (int i = 0; i < 256; i++) pal[i] = rgb(i, i / 2, 255 - i);
    SETPAL(pal);
    // This flag marks a palette that still has to reach the backend. SETPAL just stores it, and
    // the next present sends it and clears the flag.
    EXPECT_TRUE(UPDATEPAL);
    EXPECT_TRUE(gfx.backend().palettes.empty());  // stored only
    px(1, 0, 0) = 200;
    px(1, 319, 199) = 17;

    SETVISPAGE(1);

    ASSERT_EQ(gfx.backend().presents.size(), 1u);
    const qeltest::PresentedFrame& shown = gfx.backend().presents[0];
    EXPECT_FALSE(shown.is32);
    ASSERT_TRUE(shown.had_palette);
    EXPECT_EQ(shown.pixels8[0], 200);
    EXPECT_EQ(shown.pixels8[320 * 200 - 1], 17);
    EXPECT_EQ(shown.palette[200].col, rgb(200, 100, 55).col);
    EXPECT_FALSE(UPDATEPAL);
    // Enlarged by the backend's zoom of 2.
    EXPECT_EQ(gfx.backend().screen_w, 640);
    // At zoom 2 a screen row is 640 wide, so 641 is the second pixel of the second row. It still
    // belongs to the 2x2 block made from the pixel at 0,0.
    EXPECT_EQ(gfx.backend().screen[641].col, rgb(200, 100, 55).col);
    EXPECT_EQ(GETVISPAGE(), 1);
    // The copy was registered for the present and is gone again.
    ASSERT_EQ(VPAGES.size(), 5u);
    // The slot used for the copy stays in the list but is empty, so the next ALLOCATEPAGE can take
    // it.
    EXPECT_EQ(VPAGES[4], nullptr);
}

TEST_F(Graphics, SurfacePageIsPresentedWithoutAPalette) {
    const int32_t page = ALLOCATEPAGE(-1, -1, 32);
    VPAGES[page]->surf->pixel32(3, 4).col = 0xFF00FF00;
    SETVISPAGE(page);
    ASSERT_EQ(gfx.backend().presents.size(), 1u);
    EXPECT_TRUE(gfx.backend().presents[0].is32);
    EXPECT_FALSE(gfx.backend().presents[0].had_palette);
    // Pixels are stored row by row, so 3,4 is at 4 * 320 + 3.
    EXPECT_EQ(gfx.backend().presents[0].pixels32[4 * 320 + 3].col, 0xFF00FF00u);
}

TEST_F(Graphics, OverlaysAndRecorderSeeTheCopyInOrder) {
    static std::vector<std::string> calls;
    calls.clear();
    // Notes the first pixel of each frame it is given, which tells which overlays had been drawn
    // by then: 1 after the recordable ones, 2 after the others.
    struct Recorder : VIDEORECORDER {
        bool ACTIVE() const override { return true; }
        void STOP() override { calls.push_back("stop"); }
        void RECORD_FRAME(Frame* frame, const RGBcolor*) override {
            calls.push_back("record " + std::to_string(frame->image[0]));
        }
    };
    allmodex_hooks.draw_recordable_overlays = [](Frame* f) {
        f->image[0] = 1;
        calls.push_back("mouse");
    };
    allmodex_hooks.draw_overlays = [](Frame* f) {
        f->image[0] = 2;
        calls.push_back("fps");
    };
    allmodex_hooks.snapshot_check = [](int32_t page) { calls.push_back("snap " + std::to_string(page)); };
    RECORDVID = std::make_unique<Recorder>();

    SETVISPAGE(0);
    // The snapshot and the recorder come between the two overlay steps, so the recorder sees 1
    // while the screen ends up with 2.
    EXPECT_EQ(calls, (std::vector<std::string>{"mouse", "snap 0", "record 1", "fps"}));
    EXPECT_EQ(gfx.backend().presents.back().pixels8[0], 2);
    // Overlays are drawn on a copy, so the page itself keeps its 0 and the game never finds
    // overlay pixels in it.
    EXPECT_EQ(px(0, 0, 0), 0);

    calls.clear();
    // With this setting both kinds of overlay are drawn before the snapshot and the recording, so
    // the recorder now sees 2.
    SCREENSHOT_RECORD_OVERLAYS = true;
    next_frame();
    SETVISPAGE(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"mouse", "fps", "snap 0", "record 2"}));

    calls.clear();
    RESTOREMODE();
    // An active recording is stopped before it is dropped, so it gets the chance to finish.
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(RECORDVID, nullptr);
}

TEST_F(Graphics, FastPresentsAreDroppedAndTheLaterPageIsShownByTheNextFade) {
    static int presented = 0, dropped = 0;
    presented = dropped = 0;
    allmodex_hooks.fps_count = [](bool shown) { (shown ? presented : dropped)++; };
    px(1, 0, 0) = 11;
    px(2, 0, 0) = 22;
    SETVISPAGE(1);
    // Five milliseconds are less than one frame at the display limit, so the next skippable
    // present is dropped.
    FakeClock::advance_ms(5);
    SETVISPAGE(2);
    EXPECT_EQ(gfx.backend().presents.size(), 1u);
    // A dropped present is not forgotten: its page number is kept so that a later step can still
    // show it.
    EXPECT_EQ(SKIPPED_FRAME.page, 2);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(dropped, 1);
    // Not skippable: never dropped.
    SETVISPAGE(3, false);
    EXPECT_EQ(gfx.backend().presents.size(), 2u);
    // A present that goes through replaces the dropped one, so nothing is left to catch up on.
    EXPECT_EQ(SKIPPED_FRAME.page, -1);

    FakeClock::advance_ms(1);
    SETVISPAGE(2);
    ASSERT_EQ(SKIPPED_FRAME.page, 2);
    // The fade first shows the page that was dropped; otherwise the screen would fade from page 3,
    // although page 2 was the last one asked for.
    FADETO(0, 0, 0);
    ASSERT_EQ(gfx.backend().presents.size(), 3u);
    EXPECT_EQ(gfx.backend().presents[2].pixels8[0], 22);
    EXPECT_EQ(SKIPPED_FRAME.page, -1);
}

TEST_F(Graphics, DroppedFrameOfAFreedPageIsNeverShown) {
    SETVISPAGE(0);
    const int32_t temp = ALLOCATEPAGE();
    SETVISPAGE(temp);  // dropped: too soon after the last
    ASSERT_EQ(SKIPPED_FRAME.page, temp);
    FREEPAGE(temp);
    // Without this reset the remembered number would soon mean another page: the next allocation
    // gets the same slot, and the fade would show that page.
    EXPECT_EQ(SKIPPED_FRAME.page, -1);
    const int32_t other = ALLOCATEPAGE();  // takes the same number
    ASSERT_EQ(other, temp);
    FADETO(0, 0, 0);
    // The one present is that of page 0 at the start. The fade found nothing to catch up on.
    EXPECT_EQ(gfx.backend().presents.size(), 1u);
    EXPECT_FALSE(logged("setvispage: invalid page"));
}

TEST_F(Graphics, FadeToBlackTakes32StepsOfAtMost8) {
    for (int i = 0; i < 256; i++) INTPAL[i] = rgb(255, 255, 255);
    // Small channels show that a step stops at the target: in the first step 4 goes straight to 0,
    // while 12 goes down by 8 to 4.
    INTPAL[1] = rgb(4, 0, 12);
    // Marks the starting palette as not yet sent, which is why the fade begins with one extra
    // hand-over.
    UPDATEPAL = true;
    // Every palette hand-over, sent or dropped by the rate limit, counts a frame.
    static std::vector<std::pair<RGBcolor, RGBcolor>> steps;
    steps.clear();
    // The hook reads INTPAL at the moment of the call, so each entry in steps is the palette as it
    // was at that hand-over.
    allmodex_hooks.fps_count = [](bool) { steps.emplace_back(INTPAL[1], INTPAL[5]); };
    const double start = FakeClock::now();

    FADETO(0, 0, 0);

    // The pending palette, then one hand-over per step.
    ASSERT_EQ(steps.size(), 33u);
    EXPECT_EQ(steps[0].second.col, rgb(255, 255, 255).col);
    EXPECT_EQ(steps[1].first.col, rgb(0, 0, 4).col);
    EXPECT_EQ(steps[1].second.col, rgb(247, 247, 247).col);
    // After 31 steps of 8, 255 - 248 = 7 is left, and the last step takes just those 7.
    EXPECT_EQ(steps[31].second.col, rgb(7, 7, 7).col);
    EXPECT_EQ(steps[32].second.col, rgb(0, 0, 0).col);
    for (const RGBcolor& c : INTPAL) EXPECT_EQ(c.col, rgb(0, 0, 0).col);  // alpha left alone
    auto& sent = gfx.backend().palettes;
    // Fewer than the 33 hand-overs may reach the backend, because the rate limit can drop some of
    // them.
    ASSERT_GE(sent.size(), 30u);
    EXPECT_EQ(sent.front()[5].col, rgb(255, 255, 255).col);
    EXPECT_EQ(sent.back()[5].col, rgb(0, 0, 0).col);
    // 32 steps of 16.67 ms come to about 533 ms, with 10 ms allowed either way.
    EXPECT_NEAR(FakeClock::now() - start, 32 * 0.01667, 0.01);
    // The fade ends with a zero tick, so the caller's DOWAIT does not complain.
    EXPECT_TRUE(SETWAIT_CALLED);
    EXPECT_LE(WAITTIME, FakeClock::now());
}

TEST_F(Graphics, FadeToPaletteReachesEachEntrysTarget) {
    // The targets rise in red, fall in green and are the same in blue. The longest way is 255,
    // which 32 steps of at most 8 can cover, and blue goes down from 255 to 7.
    RGBcolor target[256];
    for (int i = 0; i < 256; i++) {
        INTPAL[i] = rgb(0, 128, 255);
        target[i] = rgb(i, 255 - i, 7);
    }
    FADETOPAL(target);
    // The mask leaves alpha out, since target and palette are compared by colour alone.
    for (int i = 0; i < 256; i++) EXPECT_EQ(INTPAL[i].col & 0xFFFFFF, target[i].col & 0xFFFFFF) << i;
}

TEST_F(Graphics, PaletteSendsObeyTheFrameRateLimit) {
    MAX_DISPLAY_FPS = 30;  // fade steps of 16.67 ms are faster than 33 ms
    for (int i = 0; i < 256; i++) INTPAL[i] = rgb(255, 0, 0);
    FADETO(0, 0, 0);
    const size_t sends = gfx.backend().palettes.size();
    // The fade lasts about 533 ms, which at 33 ms a frame allows some 16 sends plus the first one.
    // The lower bound leaves room for steps that just miss the limit.
    EXPECT_GE(sends, 8u);
    EXPECT_LE(sends, 17u);
    // The last step still reaches the screen with the next present.
    FakeClock::advance_ms(40);
    SETVISPAGE(0);
    for (const RGBcolor& c : gfx.backend().presents.back().palette) EXPECT_EQ(c.col & 0xFFFFFF, 0u);
    EXPECT_FALSE(UPDATEPAL);
}

TEST_F(Graphics, PaletteSendSkippedByAReentryStaysPending) {
    RGBcolor pal[256];
    for (int i = 0; i < 256; i++) pal[i] = rgb(9, 9, 9);
    SETPAL(pal);
    // Lets the rate limit run out, so that the lock is what stops the send below.
    next_frame();
    ASSERT_TRUE(GFX_ENTER());
    MAYBE_DO_GFX_SETPAL();
    GFX_EXIT();
    EXPECT_TRUE(logged("GFX_ENTER reentered!"));
    EXPECT_TRUE(gfx.backend().palettes.empty());
    // The flag has to survive the refused send. If it were cleared, the new palette would never
    // reach the screen.
    EXPECT_TRUE(UPDATEPAL);

    next_frame();
    MAYBE_DO_GFX_SETPAL();
    ASSERT_EQ(gfx.backend().palettes.size(), 1u);
    EXPECT_EQ(gfx.backend().palettes[0][0].col, rgb(9, 9, 9).col);
    EXPECT_FALSE(UPDATEPAL);
}

TEST_F(Graphics, ShownPageFallsBackToTheCurrentPage) {
    // Held in a static because the hook's lambda has no captures.
    static int32_t vpage = 2;
    allmodex_hooks.vpage = [] { return vpage; };
    const int32_t page = ALLOCATEPAGE();
    SETVISPAGE(page);
    EXPECT_EQ(GETVISPAGE(), page);
    FREEPAGE(page);
    // The page last shown no longer exists, so the answer comes from the hook in place of a number
    // that points to an empty slot.
    EXPECT_EQ(GETVISPAGE(), 2);
}

TEST_F(Graphics, OverlaySwitchesAndMessages) {
    // The display goes through its states in a circle: 0, 1, 2 and back to 0.
    for (int want : {1, 2, 0}) {
        TOGGLE_FPS_DISPLAY();
        EXPECT_EQ(OVERLAY_SHOWFPS, want);
    }
    // An empty text counts as no message, however long it is asked to stay.
    SHOW_OVERLAY_MESSAGE("", 10);
    EXPECT_FALSE(OVERLAY_MESSAGE_VISIBLE());
    SHOW_OVERLAY_MESSAGE("Hello", 1);
    EXPECT_TRUE(OVERLAY_MESSAGE_VISIBLE());
    // The duration is in seconds, so 1001 ms is just past the end.
    FakeClock::advance_ms(1001);
    EXPECT_FALSE(OVERLAY_MESSAGE_VISIBLE());
}

// ---- Timing -------------------------------------------------------------------------------------------------

TEST_F(Graphics, TicksEndBackToBackAtTheirLength) {
    std::vector<double> ends;
    // A first tick outside the loop, so that each tick measured has an earlier one to follow.
    SETWAIT(55);
    DOWAIT();
    for (int i = 0; i < 10; i++) {
        SETWAIT(55);
        FakeClock::advance_ms(3);  // the tick's work
        const double deadline = WAITTIME;
        DOWAIT();
        EXPECT_GE(FakeClock::now(), deadline - 0.0005);
        EXPECT_LE(FakeClock::now(), deadline + 0.001);
        ends.push_back(deadline);
    }
    // The 3 ms of work do not add up, because each deadline is counted from the previous deadline
    // and not from the moment SETWAIT is called.
    for (size_t i = 1; i < ends.size(); i++) EXPECT_NEAR(ends[i] - ends[i - 1], 0.055, 1e-9);
    EXPECT_EQ(GET_TICKCOUNT(), 11);
    // The toggle flips with each tick, so it is 1 after an odd number of them, here 11.
    EXPECT_EQ(GLOBAL_TOG, 1);
}

TEST_F(Graphics, OverrunIsNotCaughtUp) {
    SETWAIT(55);
    DOWAIT();
    SETWAIT(55);
    FakeClock::advance_ms(55 + 200);  // the tick's work overran by 200 ms
    DOWAIT();
    const double t = FakeClock::now();
    SETWAIT(55);
    // The regular deadline, 55 ms after the last one, has already passed. The new tick gets the
    // least length of half a tick, 27.5 ms, and the lost 200 ms are not made up by a run of very
    // short ticks.
    EXPECT_NEAR(WAITTIME - t, 0.0275, 1e-9);
    // And a tick that ended early is not cut to less than half.
    DOWAIT();
    SETWAIT(55);
    EXPECT_GE(WAITTIME - FakeClock::now(), 0.0275 - 1e-9);
}

TEST_F(Graphics, ShiftTabMultiplierShortensTicks) {
    // A multiplier of 6 turns the 55 ms tick into one of about 9.17 ms.
    FPS_MULTIPLIER = 6.0;
    std::vector<double> deadlines;
    for (int i = 0; i < 6; i++) {
        SETWAIT(55);
        deadlines.push_back(WAITTIME);
        DOWAIT();
    }
    // Starts at 2 because the first tick has no earlier one to follow, so the distances next to it
    // need not be regular.
    for (size_t i = 2; i < deadlines.size(); i++)
        EXPECT_NEAR(deadlines[i] - deadlines[i - 1], 0.055 / 6, 1e-9);
}

TEST_F(Graphics, RunfastFlagComesAtMostEvery16AndAHalfMs) {
    USE_SPEED_CONTROL = false;
    std::vector<double> flags;
    // The loop covers about 200 ms of fake time. With a flag at most every 16.5 ms that allows
    // around a dozen, so more than 5 is an easy demand.
    for (int i = 0; i < 200; i++) {
        SETWAIT(55);
        FakeClock::advance_ms(1);
        if (DOWAIT()) flags.push_back(FakeClock::now());
    }
    ASSERT_GT(flags.size(), 5u);
    for (size_t i = 1; i < flags.size(); i++) EXPECT_GE(flags[i] - flags[i - 1], 0.0165 - 1e-9);
    EXPECT_EQ(FakeClock::sleeps(), 0);  // ticks of 0.001 ms never wait
    EXPECT_LE(WAITTIME - FakeClock::now(), 0.0000015);
}

TEST_F(Graphics, FlagPeriodLongerThanTheTick) {
    std::vector<int> flagged;
    for (int i = 0; i < 20; i++) {
        // The second argument is the flag period. Twenty ticks of 55 ms make 1100 ms, so about 11
        // flags of 100 ms are expected.
        SETWAIT(55, 100);
        if (DOWAIT()) flagged.push_back(i);
    }
    // Ticks end every 55 ms; the flag comes on the first tick that ends at or
    // after each flag time, so about every 100 ms: every second tick, now and
    // then two in a row.
    EXPECT_GE(flagged.size(), 10u);
    EXPECT_LE(flagged.size(), 12u);
    for (size_t i = 1; i < flagged.size(); i++) {
        EXPECT_GE(flagged[i] - flagged[i - 1], 1);
        EXPECT_LE(flagged[i] - flagged[i - 1], 2);
    }
}

TEST_F(Graphics, WaitWithoutSetwaitIsLogged) {
    SETWAIT(55);
    DOWAIT();
    // Checked before the second DOWAIT, which has no SETWAIT of its own because the first DOWAIT
    // used it up.
    EXPECT_FALSE(logged("dowait called without setwait"));
    DOWAIT();
    EXPECT_TRUE(logged("dowait called without setwait"));
}

TEST_F(Graphics, SlowWaitsAndPresentsAreLoggedWithLogslow) {
    // A backend whose event processing blocks for 150 ms once.
    static bool once = true;
    once = true;
    Io_waitprocessing = [] {
        if (once) FakeClock::advance_ms(150);
        once = false;
    };
    gfx.backend().present_ms = 30;
    // The run without logging has to come first, because lines from the other run would stay in
    // the log and be found.
    for (bool logslow : {false, true}) {
        LOG_SLOW = logslow;
        once = true;
        SETWAIT(55);
        DOWAIT();
        next_frame();
        SETVISPAGE(0);
        // The text ends after the first digit, so the exact length of the wait does not matter
        // here.
        EXPECT_EQ(logged("DOWAIT() took 1"), logslow);
        EXPECT_EQ(logged("SETVISPAGE(gfx_present) took 30ms"), logslow);
        // The rest of the present was quick.
        EXPECT_FALSE(logged("SETVISPAGE() took "));
    }
    // A plain global and not one of the hooks saved elsewhere in these tests, so it is put back by
    // hand.
    Io_waitprocessing = io_dummy_waitprocessing;
}

TEST_F(Graphics, SlowWaitIsLoggedInRoundedMilliseconds) {
    // The deadline is 27.5 ms after SETWAIT; the first 5 ms sleep is followed
    // by event processing that blocks, so the wait overruns by block - 22.5 ms.
    static double block_ms = 0;
    Io_waitprocessing = [] {
        FakeClock::advance_ms(block_ms);
        // Blocks just once per case; later rounds of the same wait take no extra time.
        block_ms = 0;
    };
    LOG_SLOW = true;
    struct Case {
        double block_ms;
        const char* line;
    };
    // 150.2 - 22.5 = 127.7 is logged as 128 and 149.8 - 22.5 = 127.3 as 127, so the value is
    // rounded and not cut off. The second case also has a deadline of 27.5 ms, because the first
    // one overran by more than a whole tick.
    for (const Case c : {Case{150.2, "DOWAIT() took 128ms"}, Case{149.8, "DOWAIT() took 127ms"}}) {
        block_ms = c.block_ms;
        SETWAIT(55);
        DOWAIT();
        EXPECT_TRUE(logged(c.line)) << c.block_ms;
    }
    Io_waitprocessing = io_dummy_waitprocessing;
}

TEST(GraphicsRealClock, TicksOf55msAreNeverShortAndRarelyLong) {
    LogSandbox log;
    qeltest::TestBackends backends;
    // This first tick is left out of the measurement, since it may be shorter than a full one.
    SETWAIT(55);
    DOWAIT();
    // Never faster than the tick, in any run; slower only by what a loaded
    // machine (the other tests run beside this one) adds to a wait, which
    // may be a lot for a while: the quickest of a few runs is judged.
    double quickest_ms = 1e9;
    // Ends as soon as one run is quick enough, so an idle machine needs a single run of about 1.1
    // seconds.
    for (int run = 0; run < 5 && quickest_ms > 62.0; run++) {
        const double start = real_timer();
        for (int i = 0; i < 20; i++) {
            SETWAIT(55);
            DOWAIT();
        }
        const double average_ms = (real_timer() - start) / 20 * 1000;
        // Holds for every run, as load can lengthen a wait but not shorten it. The 2 ms below 55
        // leave some room at the edges of the measurement.
        EXPECT_GE(average_ms, 53.0);
        quickest_ms = std::min(quickest_ms, average_ms);
    }
    EXPECT_LE(quickest_ms, 62.0);
}

}  // namespace
