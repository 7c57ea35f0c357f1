/*
 * Runs the screenshot and GIF recording code in a private folder and checks what it leaves behind:
 * files, overlay messages and log lines. Recording resets the shared globals and installs the
 * hooks; the tests then move the clock, through WAITTIME, SETWAIT with DOWAIT, or ScriptedInput,
 * and show pages with SETVISPAGE. The current recorder lives in the global RECORDVID, which gif()
 * views as a GIFRECORDER. PATH decides which gifsicle the recorder finds: a script, the real
 * program behind a script, or none. That helper runs on its own, so its result is awaited with
 * wait_for_file.
 */
#include "graphics/screenshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "backends/input.h"
#include "backends/polling.h"
#include "backends/replay.h"
#include "foundation/config.h"
#include "foundation/folders.h"
#include "foundation/os_posix.h"
#include "graphics/imageexport.h"
#include "graphics/overlays.h"
#include "recording_testing.h"
#include "support/fixtures.h"
#include "support/input_script.h"
#include "support/log_sandbox.h"
#include "support/scoped.h"
#include "support/test_backend.h"
#include "support/tools.h"

using namespace qeltest;
namespace fs = std::filesystem;

namespace {

// Everything the recorders and screenshots touch, as at program start, in a
// folder of the test's own (the current folder and TMPDIR), over the test
// backend with its clock; put back afterwards.
class Recording : public testing::Test {
  protected:
    void SetUp() override {
        // Saved before the assignments below overwrite them; TearDown puts them back.
        saved_tmpdir_ = TMPDIR;
        saved_config_ = GLOBAL_CONFIG_FILE;
        saved_fps_ = GIF_MAX_FPS;
        TMPDIR = tmp.path().string() + "/";
        GLOBAL_CONFIG_FILE = tmp.file("qelmarin_config.ini");
        // Forgets the name search and the loaded config of an earlier test, so numbering starts at
        // 0000 and the config file is read afresh.
        SEARCH_GAMENAME.clear();
        SEARCH_START = 0;
        LOADED_SCREENSHOT_SETTINGS = false;
        SCREENSHOT_FORMAT = ".png";
        BACKLOG.clear();
        NUM_SCREENSHOTS_TAKEN = 0;
        FIRST_SCREENSHOT.clear();
        OVERLAY_MESSAGE.clear();
        GIF_MAX_FPS = 30;
        game.clear();
        // A lambda without captures can read game because it is static. It is read at each call,
        // so a test changes the file names just by assigning game.
        screenshot_hooks.game_file = [] { return game; };
        // The hooks member was constructed before SetUp runs, so it already holds the sets as they
        // were before these two calls.
        install_overlay_hooks();
        install_screen_recording_hooks();
    }
    void TearDown() override {
        // Stopped first, while the paths and the frame limit are still the ones it was recording
        // with.
        STOP_RECORDING_VIDEO();
        TMPDIR = saved_tmpdir_;
        GLOBAL_CONFIG_FILE = saved_config_;
        GIF_MAX_FPS = saved_fps_;
    }
    std::string here(const std::string& name) const { return work.file(name); }
    // The files of the current folder whose names start with prefix.
    std::vector<std::string> files_starting(const std::string& prefix) const {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the very start, which makes it a prefix test.
        for (const auto& e : fs::directory_iterator(work.path()))
            if (e.path().filename().string().rfind(prefix, 0) == 0)
                out.push_back(e.path().filename().string());
        // Directory order is unspecified.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Null when nothing records or when the recorder is of another kind, such as a forwarder. The
    // pointer dies with the recorder, so tests copy FNAME before they stop it.
    GIFRECORDER* gif() { return dynamic_cast<GIFRECORDER*>(RECORDVID.get()); }

    static inline std::string game;
    // Order matters: in_work needs work, and destruction runs backwards, so hooks stops any
    // recorder first, while the sandboxes and both folders still exist.
    TempDir work, tmp;
    InFolder in_work{work.path()};
    GraphicsSandbox gfx;
    LogSandbox log;
    gfxtest::RecordingHooksGuard hooks;

  private:
    std::string saved_tmpdir_, saved_config_;
    int32_t saved_fps_;
};

// A program on PATH in a folder of its own, in front of the rest of PATH.
struct StandIn {
    // The old PATH is read before path_env replaces it and stays behind the new folder, so the
    // script can still find the usual programs. PATH changes back when this object dies.
    StandIn(const TempDir& dir, const std::string& name, const std::string& script)
        : path_env("PATH", (dir.path().string() + ":" + std::getenv("PATH")).c_str()) {
        write_file(dir.file(name), "#!/bin/sh\n" + script);
        // Without the execute bit the script could not be started by name.
        chmod(dir.file(name).c_str(), 0755);
    }
    ScopedEnv path_env;
};

// Waits (on the real clock) until the file exists; the helper runs on its own.
bool wait_for_file(const std::string& path) {
    // At most 2000 waits of 10 ms, about 20 seconds, so a helper that never finishes fails the
    // test instead of hanging it. A file that exists may still be half written, hence the scripts
    // write to a .part name and rename it.
    for (int i = 0; i < 2000 && !file_exists(path); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return file_exists(path);
}

}  // namespace

// ---- Frame delays ---------------------------------------------------------------------------------

TEST_F(Recording, SixtyTicksAtThirtyFramesSettleIntoEveryThirdTick) {
    // GIF delays are whole hundredths of a second. Three ticks of 1/60 s are exactly 5 hundredths,
    // so once the recorder has settled into that step nothing is left to round and the pattern
    // holds.
    START_RECORDING_GIF();
    ASSERT_TRUE(gif() && gif()->ACTIVE());
    const double start = gif()->LAST_FRAME_END_TIME;
    int last_recorded = 0, total = 0;
    for (int tick = 1; tick <= 600; tick++) {
        WAITTIME = start + tick / 60.0;
        const int32_t delay = gif()->CALC_DELAY();
        // 0 means this tick is not recorded; its time goes into the next frame's delay.
        if (delay == 0) continue;
        total += delay;
        // Every recorded frame ends its tick within a hundredth.
        EXPECT_NEAR(total * 0.01, WAITTIME - start, 0.01 + 1e-9) << tick;
        // The first ticks may still vary while the rhythm settles.
        if (tick > 12) {
            EXPECT_EQ(delay, 5) << tick;
            EXPECT_EQ(tick - last_recorded, 3) << tick;
        } else {
            EXPECT_TRUE(delay >= 3 && delay <= 5) << tick << ": " << delay;
        }
        last_recorded = tick;
    }
    // 600 ticks are 10 seconds or 1000 hundredths, so this shows that frames were recorded right
    // up to the end.
    EXPECT_GT(total, 990);
}

TEST_F(Recording, WithoutALimitThreeTicksOf16Point7MsMakeFiveHundredths) {
    GIF_MAX_FPS = 0;
    START_RECORDING_GIF();
    ASSERT_TRUE(gif() && gif()->ACTIVE());
    const double start = gif()->LAST_FRAME_END_TIME;
    std::vector<int32_t> delays;
    for (int tick = 1; tick <= 30; tick++) {
        // Rounding carries over between ticks: 16.7 ms gives 2 and ends at 20, 33.4 - 20 = 13.4
        // gives 1 and ends at 30, 50.1 - 30 = 20.1 gives 2. Rounded each alone, the three would
        // make 6 instead of 5.
        WAITTIME = start + tick * 0.0167;
        delays.push_back(gif()->CALC_DELAY());
    }
    for (size_t i = 0; i + 3 <= delays.size(); i += 3)
        EXPECT_EQ(delays[i] + delays[i + 1] + delays[i + 2], 5) << i;
    // A tick ending before the last frame's end records nothing.
    const double end = gif()->LAST_FRAME_END_TIME;
    WAITTIME = end - 0.001;
    EXPECT_EQ(gif()->CALC_DELAY(), 0);
    // The end time must not move when nothing is recorded, or the skipped time would be lost from
    // the next delay.
    EXPECT_EQ(gif()->LAST_FRAME_END_TIME, end);
    WAITTIME = end + 0.004;  // rounds to 0 hundredths
    EXPECT_EQ(gif()->CALC_DELAY(), 0);
}

// ---- Starting and stopping -------------------------------------------------------------------------

TEST_F(Recording, TheToggleStopsAForwarderAndStartsNothing) {
    // A forwarder occupies RECORDVID too, so the first toggle only stops it, which also removes
    // its file. No GIF may have been begun by then.
    START_FORWARDING_SCREEN(here("screen.png"));
    SETVISPAGE(0, false);
    EXPECT_TRUE(file_exists(here("screen.png")));
    TOGGLE_RECORDING_GIF();
    EXPECT_EQ(RECORDVID, nullptr);
    EXPECT_FALSE(file_exists(here("screen.png")));
    EXPECT_TRUE(files_starting("qelmarin").empty());
    // The next toggle records.
    TOGGLE_RECORDING_GIF();
    EXPECT_TRUE(RECORDING_GIF());
    EXPECT_EQ(OVERLAY_MESSAGE, "Ctrl-F12 to stop recording");
    EXPECT_EQ(gif()->FNAME, here("qelmarin0000.gif"));
    EXPECT_TRUE(logged(log, "Starting to record to " + here("qelmarin0000.gif")));
}

TEST_F(Recording, AFileThatCannotBeMadeNeverStarts) {
    // Built directly to choose a path that cannot be opened. RECORDVID is then set but inactive,
    // so a non-null pointer alone does not mean that something is recording.
    RECORDVID = std::make_unique<GIFRECORDER>(here("no/such/folder/x.gif"), "");
    EXPECT_FALSE(RECORDVID->ACTIVE());
    EXPECT_FALSE(RECORDING_GIF());
    EXPECT_EQ(OVERLAY_MESSAGE, "Can't record, GifBegin failed");
    EXPECT_TRUE(logged(log, "! GifBegin failed"));
    // Recording and stopping an inactive recorder do nothing.
    RECORDVID->RECORD_FRAME(VPAGES[0], INTPAL);
    RECORDVID->STOP();
    // The unchanged message shows that neither call went on to record or to report an end.
    EXPECT_EQ(OVERLAY_MESSAGE, "Can't record, GifBegin failed");
}

TEST_F(Recording, GifsicleGetsFourArgumentsWhateverTheName) {
    TempDir bin;
    const std::string args = bin.file("args.txt");
    // The script writes one argument per line, so a name split at its space would show up as extra
    // lines.
    StandIn standin(bin, "gifsicle",
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + args + ".part\n"
                    "mv " + args + ".part " + args + "\n");
    // Space, quote and $(...) all mean something to a shell. If the name went through one
    // unquoted, touch would leave a file x in the current folder, which is checked below.
    game = "/games/my game\"$(touch x).rpg";
    START_RECORDING_GIF();
    ASSERT_TRUE(RECORDING_GIF());
    const std::string gifpath = here("my game\"$(touch x)0000.gif");
    EXPECT_EQ(gif()->FNAME, gifpath);
    SETWAIT(100);
    SETVISPAGE(0, false);
    DOWAIT();
    TOGGLE_RECORDING_GIF();
    EXPECT_EQ(OVERLAY_MESSAGE, "Recorded my game\"$(touch x)0000.gif (Compressing...)");
    ASSERT_TRUE(wait_for_file(args));
    // Input and output are the same path, so the compressed file replaces the recording.
    EXPECT_EQ(read_text(args), "-O2\n" + gifpath + "\n-o\n" + gifpath + "\n");
    EXPECT_FALSE(file_exists(here("x")));
    EXPECT_TRUE(logged(log, "Compressing " + gifpath + " with gifsicle; size before = "));
}

TEST_F(Recording, RealGifsicleAcceptsTheRecording) {
    ASSERT_TRUE(need_tool("gifsicle", "gifsicle"));
    TempDir bin;
    // Looked up before the script goes onto PATH; afterwards the search could find the script,
    // which would then call itself.
    const std::string real = find_tool("gifsicle"), done = bin.file("done");
    // The real program, with a mark once it has finished; the mark appears whole
    // (renamed into place), so the test never reads it half written.
    StandIn standin(bin, "gifsicle",
                    "\"" + real + "\" \"$@\"\necho $? > " + done + ".part && mv " + done + ".part " + done + "\n");
    RGBcolor pal[256];
    for (int c = 0; c < 256; c++) pal[c].col = 0xFF000000u | (uint32_t)c * 0x010203u;
    SETPAL(pal);
    for (int i = 0; i < 12; i++) {
        // 55 ms a page is about 18 a second, below the limit of 30, so no page is skipped.
        SETWAIT(55);
        FRAME_CLEAR(VPAGES[0], i * 10);
        SETVISPAGE(0, false);
        DOWAIT();
        // Starts after the first page has been shown, so only rounds 1 to 11 are recorded: the 11
        // images expected below.
        if (i == 0) START_RECORDING_GIF();
    }
    ASSERT_TRUE(RECORDING_GIF());
    const std::string file = gif()->FNAME;
    TOGGLE_RECORDING_GIF();
    ASSERT_TRUE(wait_for_file(done));
    // The script stored the exit status of the real program, so this is its success, not just its
    // end.
    EXPECT_EQ(read_text(done), "0\n");
    const ToolRun info = run_tool({"gifsicle", "--info", file});
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find(" 11 images"), std::string::npos) << info.out << info.err;
}

TEST_F(Recording, WithoutGifsicleTheFileStaysAsWritten) {
    TempDir empty;
    // With only an empty folder on PATH the recorder finds no gifsicle. The check below therefore
    // calls it by its full path.
    ScopedEnv path("PATH", empty.path().c_str());
    START_RECORDING_GIF();
    SETWAIT(100);
    SETVISPAGE(0, false);
    DOWAIT();
    TOGGLE_RECORDING_GIF();
    EXPECT_EQ(OVERLAY_MESSAGE, "Recorded qelmarin0000.gif");
    const ToolRun info = run_tool({"/usr/bin/gifsicle", "--info", here("qelmarin0000.gif")});
    EXPECT_EQ(info.code, 0) << info.err;
}

TEST_F(Recording, ARecordingWithAFailedWriteIsDeleted) {
    TempDir empty;
    ScopedEnv path("PATH", empty.path().c_str());
    START_RECORDING_GIF();
    ASSERT_TRUE(RECORDING_GIF());
    // A damaged frame without pixels cannot be written.
    Frame* broken = FRAME_NEW(320, 200, 1, false, false, false, true);
    // One second past the last frame, so the delay is not 0 and the write is really tried.
    WAITTIME = gif()->LAST_FRAME_END_TIME + 1;
    gif()->RECORD_FRAME(broken, INTPAL);
    EXPECT_EQ(OVERLAY_MESSAGE, "Recording failed (GifWriteFrame 8)");
    EXPECT_TRUE(logged(log, "! GifWriteFrame failed, bits = 8"));
    FRAME_UNLOAD(&broken);
    TOGGLE_RECORDING_GIF();
    // The failure is remembered until the stop, which then deletes the file instead of announcing
    // a recording.
    EXPECT_EQ(OVERLAY_MESSAGE, "Recording failed");
    EXPECT_FALSE(file_exists(here("qelmarin0000.gif")));
}

TEST_F(Recording, ThirtyTwoBitPagesAreRecordedInTrueColour) {
    SWITCH_TO_32BIT_VPAGES();
    START_RECORDING_GIF();
    ASSERT_TRUE(RECORDING_GIF());
    for (int i = 0; i < 4; i++) {
        SETWAIT(100);
        SETVISPAGE(0, false);
        DOWAIT();
    }
    const std::string file = gif()->FNAME;
    // gifsicle reads the file only after the stop has finished it.
    STOP_RECORDING_VIDEO();
    const ToolRun info = run_tool({"/usr/bin/gifsicle", "--info", file});
    EXPECT_EQ(info.code, 0) << info.err;
}

TEST_F(Recording, ASecondScreenIsRecordedBelowTheGameAndDeletedAfter) {
    // A 10 x 50 image below the 320 x 200 page.
    Frame* other = FRAME_NEW(10, 50, 1, true);
    FRAME_EXPORT_IMAGE(other, here("other.png"), INTPAL);
    FRAME_UNLOAD(&other);
    // The result is as wide as the wider picture, max(320, 10), and as high as both together, 200
    // + 50. It is 32-bit although the page uses a palette.
    Frame* combined = COMBINED_SCREEN(VPAGES[0], INTPAL, here("other.png"));
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(combined->w, 320);
    EXPECT_EQ(combined->h, 250);
    ASSERT_NE(combined->surf, nullptr);
    EXPECT_EQ(combined->surf->format, SF_32bit);
    FRAME_UNLOAD(&combined);
    EXPECT_EQ(COMBINED_SCREEN(VPAGES[0], INTPAL, here("missing.png")), nullptr);
    EXPECT_TRUE(logged(log, "combined_screen: couldn't read file"));

    START_RECORDING_GIF(here("other.png"));
    SETWAIT(100);
    SETVISPAGE(0, false);
    DOWAIT();
    const std::string file = gif()->FNAME;
    STOP_RECORDING_VIDEO();
    // The recorder owns the second screen's file once it is given the name, and stopping removes
    // it.
    EXPECT_FALSE(file_exists(here("other.png")));
    const ToolRun info = run_tool({"/usr/bin/gifsicle", "--info", file});
    EXPECT_NE(info.out.find("320x250"), std::string::npos) << info.out;
}

// ---- Screenshot names ----------------------------------------------------------------------------------

TEST_F(Recording, FreeNamesSkipEveryExtension) {
    game = "/x/mygame.rpg";
    write_file(here("mygame0000.png"), "");
    write_file(here("mygame0001.bmp"), "");
    // The call only finds a name and creates nothing, so the test writes each file itself before
    // asking again.
    EXPECT_EQ(NEXT_UNUSED_SCREENSHOT_FILENAME(), "mygame0002");
    // The search remembers where it stopped, and the next call for the same game goes on from
    // there.
    EXPECT_EQ(SEARCH_START, 2);
    write_file(here("mygame0002.jpg"), "");  // a backend's own format counts too
    EXPECT_EQ(NEXT_UNUSED_SCREENSHOT_FILENAME(), "mygame0003");
    write_file(here("mygame0003.gif"), "");
    write_file(here("mygame0004.dds"), "");
    EXPECT_EQ(NEXT_UNUSED_SCREENSHOT_FILENAME(), "mygame0005");
    game.clear();
    EXPECT_EQ(NEXT_UNUSED_SCREENSHOT_FILENAME(), "qelmarin0000");
    // Another game starts its own search again.
    game = "/x/mygame.rpgdir";
    EXPECT_EQ(NEXT_UNUSED_SCREENSHOT_FILENAME(), "mygame0005");
}

TEST_F(Recording, WithEveryNameTakenNothingIsOverwritten) {
    // Numbers have four digits, so 0000 to 9999 are all there is. The text "keep" would be gone if
    // a screenshot had replaced a file.
    game = "/x/full.rpg";
    for (int n = 0; n < 10000; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "full%04d.png", n);
        write_file(here(name), "keep");
    }
    EXPECT_EQ(NEXT_UNUSED_SCREENSHOT_FILENAME(), "");
    EXPECT_TRUE(logged(log, "All screenshot names full0000 to full9999 are taken"));
    EXPECT_EQ(SCREENSHOT(), "");
    EXPECT_EQ(read_text(here("full9999.png")), "keep");
    START_RECORDING_GIF();
    // With no free name there is nothing to record to, so no recorder is created at all.
    EXPECT_EQ(RECORDVID, nullptr);
}

// ---- Screenshots ---------------------------------------------------------------------------------------

TEST_F(Recording, AnUnsupportedFormatIsLoggedAndPngIsWritten) {
    ASSERT_TRUE(need_tool("pngcheck", "pngcheck"));
    // The settings are loaded once, when first needed. A later change to the file counts only
    // after FLUSH_GFX_CONFIG_SETTINGS, as with the BMP setting below.
    write_file(GLOBAL_CONFIG_FILE, "gfx.screenshot_format = jpg\r\n");
    EXPECT_EQ(SCREENSHOT(), "qelmarin0000.png");
    EXPECT_TRUE(logged(log, "! Unrecognised/unsupported screenshot_format in config file: .jpg"));
    const ToolRun check = run_tool({"pngcheck", here("qelmarin0000.png")});
    EXPECT_EQ(check.code, 0) << check.out;
    EXPECT_EQ(SCREENSHOT(), "qelmarin0001.png");

    write_file(GLOBAL_CONFIG_FILE, "gfx.screenshot_format = BMP\r\n");
    FLUSH_GFX_CONFIG_SETTINGS();
    EXPECT_EQ(SCREENSHOT(), "qelmarin0002.bmp");
    BMP_SCREENSHOT("checkpoint");
    EXPECT_TRUE(file_exists(here("checkpoint.bmp")));
}

TEST_F(Recording, ABackendThatSavesItsOwnFormat) {
    // Static so that the lambda can reach it without a capture.
    static std::string asked;
    Gfx_screenshot = [](const char* base) {
        asked = base;
        write_file(std::string(base) + ".jpg", "jpeg");
        // Nonzero says the backend has saved the picture. It gets the name without an extension
        // and adds its own, which SCREENSHOT must find to return the full name.
        return 1;
    };
    EXPECT_EQ(SCREENSHOT(), "qelmarin0000.jpg");
    EXPECT_EQ(asked, "qelmarin0000");
    // Unless the config says the backend may not.
    write_file(GLOBAL_CONFIG_FILE, "gfx.gfx_" + GFXBACKEND + ".backend_screenshot = no\r\n");
    FLUSH_GFX_CONFIG_SETTINGS();
    // Number 0000 is taken by the backend's .jpg, so the PNG moves on to 0001.
    EXPECT_EQ(SCREENSHOT(), "qelmarin0001.png");
}

TEST_F(Recording, F12TapAndHold) {
    game = "/x/mygame.rpg";
    for (const char* f : {"mygame0000.png", "mygame0001.png", "mygame0002.png", "mygame0003.png"})
        write_file(here(f), "");
    ScriptedInput in;
    // One game frame: the clock and the keys move first, then a page is shown, so the page sees
    // the new key state.
    auto frame = [&](double ms) {
        in.tick(ms);
        SETVISPAGE(0, false);
    };
    // A tap: pressed and released before it repeats.
    in.press({scF12});
    frame(55);
    in.release({scF12});
    frame(55);
    EXPECT_EQ(OVERLAY_MESSAGE, "Saved screenshot mygame0004.png");

    // Held through several key repeats (the first after 500 ms, then every
    // 55 ms), then released between two repeats.
    in.press({scF12});
    frame(55);
    // With the frame before, the key is down for 15 * 55 = 825 ms, well past the first repeat at
    // 500 ms, so several repeats happen.
    for (int i = 0; i < 14; i++) frame(55);
    frame(20);
    in.release({scF12});
    frame(20);
    const std::string msg = OVERLAY_MESSAGE;
    // An ASSERT, because substr and stoi below would throw on a message of another form.
    ASSERT_EQ(msg.rfind("Saved mygame0005.png and ", 0), 0u) << msg;
    const int more = std::stoi(msg.substr(std::string("Saved mygame0005.png and ").size()));
    EXPECT_GT(more, 1);
    EXPECT_EQ(msg, "Saved mygame0005.png and " + std::to_string(more) + " more");
    // Four files made beforehand, one from the tap, then the first shot of the hold and the ones
    // counted as more.
    EXPECT_EQ((int)files_starting("mygame").size(), 4 + 1 + more + 1);
    EXPECT_TRUE(fs::is_empty(tmp.path())) << "temporary screenshots left";
    EXPECT_EQ(REAL_KEYVAL(scF12), 0);

    // With Ctrl the key belongs to the recorder (backends report the merged
    // Ctrl beside the side's own).
    in.press({scLeftCtrl, scCtrl, scF12});
    frame(55);
    EXPECT_TRUE(RECORDING_GIF());
    in.release({scLeftCtrl, scCtrl, scF12});
    frame(55);
    EXPECT_EQ((int)files_starting("mygame").size(), 4 + 1 + more + 1 + 1);  // the GIF
}

TEST_F(Recording, APictureWithRowPaddingStopsTheRecording) {
    // Static for the lambda without captures, and cleared because it would keep its contents if
    // the test ran twice in one process.
    static std::vector<std::string> bugs;
    bugs.clear();
    error_hooks.showerror_internal = [](void*, const std::string& msg, bool, bool isbug) {
        if (isbug) bugs.push_back(msg);
    };
    TempDir empty;
    ScopedEnv path("PATH", empty.path().c_str());
    START_RECORDING_GIF();
    ASSERT_TRUE(RECORDING_GIF());
    // The view is 100 pixels wide but its rows lie a whole 320-pixel page row apart, so its pixels
    // are not one unbroken block.
    Frame* view = FRAME_NEW_VIEW(VPAGES[0], 10, 10, 100, 50);
    WAITTIME = gif()->LAST_FRAME_END_TIME + 1;
    gif()->RECORD_FRAME(view, INTPAL);
    FRAME_UNLOAD(&view);
    EXPECT_EQ(bugs, std::vector<std::string>{"Can't record gif from Frame with extra pitch"});
    // The recorder object stays in RECORDVID, only switched off.
    EXPECT_FALSE(RECORDVID->ACTIVE());
    EXPECT_EQ(OVERLAY_MESSAGE, "Recording failed (GifWriteFrame 8)");
    // What was recorded before stays a valid file.
    const ToolRun info = run_tool({"/usr/bin/gifsicle", "--info", here("qelmarin0000.gif")});
    EXPECT_EQ(info.code, 0) << info.err;
}
