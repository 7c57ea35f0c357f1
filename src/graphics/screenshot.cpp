/*
 * Saves the screen to files: as single screenshots, as a running GIF recording, or as one file
 * rewritten with the current page. RECORDVID holds at most one recorder; starting another stops
 * the old one first, and RECORD_FRAME does nothing once a recorder is inactive. Screenshots and
 * GIFs take their names from the same numbered search, whose progress is kept in SEARCH_GAMENAME
 * and SEARCH_START. SNAPSHOT_CHECK has to be called repeatedly, since it follows the F12 key from
 * call to call through BACKLOG and NUM_SCREENSHOTS_TAKEN.
 */
#include "graphics/screenshot.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "foundation/config.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/os_posix.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "graphics/image.h"
#include "graphics/imageexport.h"
#include "graphics/primitives.h"

std::string SCREENSHOT_FORMAT = ".png";
bool USE_GFX_SCREENSHOT = true;
const char* const SCREENSHOT_EXTS[5] = {".bmp", ".png", ".jpg", ".dds", ".gif"};
std::string SEARCH_GAMENAME;
int32_t SEARCH_START = 0;
std::vector<std::string> BACKLOG;
int32_t NUM_SCREENSHOTS_TAKEN = 0;
std::string FIRST_SCREENSHOT;
ScreenshotHooks screenshot_hooks;

namespace {

// The input layer's scancodes this module reads.
constexpr int32_t SC_CTRL = 29;
constexpr int32_t SC_F12 = 88;

double now() { return allmodex_clock.now(); }

const RGBcolor* master_palette() {
    return screenshot_hooks.master_palette ? screenshot_hooks.master_palette() : INTPAL;
}

int32_t real_keyval(int32_t scancode) {
    return screenshot_hooks.real_keyval ? screenshot_hooks.real_keyval(scancode) : 0;
}

Frame* visible_page() {
    const int32_t page = GETVISPAGE();
    return page >= 0 && (size_t)page < VPAGES.size() ? VPAGES[page] : nullptr;
}

std::string game_name() {
    const std::string file = screenshot_hooks.game_file ? screenshot_hooks.game_file() : "";
    const std::string name = TRIMEXTENSION(TRIMPATH(file));
    return name.empty() ? "qelmarin" : name;
}

// A name counts as taken under any of the listed extensions, so an existing game0003.gif also
// rules out game0003.png.
bool name_taken(const std::string& candidate) {
    for (const char* ext : SCREENSHOT_EXTS)
        if (REAL_ISFILE(candidate + ext)) return true;
    return false;
}

std::string four_digits(int32_t n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", (int)(n % 10000));
    return buf;
}

}  // namespace

// ---- Settings and names ------------------------------------------------------------------

void LOAD_SCREENSHOT_SETTINGS() {
    std::string format = LCASE_ASCII(READ_CONFIG_STR("gfx.screenshot_format", "png"));
    format.insert(format.begin(), '.');
    // The config value carries no dot, so "PNG" is lowercased and becomes ".png". Although .jpg
    // and .dds are in SCREENSHOT_EXTS, they are refused here.
    if (format == ".bmp" || format == ".png" || format == ".gif") {
        SCREENSHOT_FORMAT = format;
    } else {
        DEBUG("Unrecognised/unsupported screenshot_format in config file: " + format);
        SCREENSHOT_FORMAT = ".png";
    }
    USE_GFX_SCREENSHOT =
        READ_CONFIG_BOOL(("gfx.gfx_" + GFXBACKEND + ".backend_screenshot").c_str(), true);
    LOADED_SCREENSHOT_SETTINGS = true;
}

std::string NEXT_UNUSED_SCREENSHOT_FILENAME() {
    const std::string name = game_name();
    if (name != SEARCH_GAMENAME) {
        SEARCH_GAMENAME = name;
        SEARCH_START = 0;
    }
    // Resumes at the last name handed out, not after it, since the caller may not have written
    // that file; if it did, name_taken moves the search on. Lower numbers freed by deletion are
    // not reused until the game name changes.
    for (int32_t n = SEARCH_START; n <= 9999; n++) {
        const std::string candidate = name + four_digits(n);
        if (!name_taken(candidate)) {
            SEARCH_START = n;
            return candidate;
        }
    }
    // Counting on would only wrap round to a name in use and overwrite it.
    const std::string msg = "All screenshot names " + name + "0000 to " + name +
                            "9999 are taken; nothing saved";
    DEBUG(msg);
    SHOW_OVERLAY_MESSAGE(msg, 3.0);
    return "";
}

// ---- Screenshots ------------------------------------------------------------------------

std::string SCREENSHOT(const std::string& basename) {
    if (!LOADED_SCREENSHOT_SETTINGS) LOAD_SCREENSHOT_SETTINGS();
    const std::string base = basename.empty() ? NEXT_UNUSED_SCREENSHOT_FILENAME() : basename;
    if (base.empty()) return "";
    bool saved_by_backend = false;
    if (USE_GFX_SCREENSHOT && Gfx_screenshot)
        with_gfx_lock([&] { saved_by_backend = Gfx_screenshot(base.c_str()) != 0; });
    // The backend is given no extension, so the file it wrote is found by trying each one. If none
    // exists the result is empty, even though the backend reported success.
    if (saved_by_backend) {
        for (const char* ext : SCREENSHOT_EXTS)
            if (REAL_ISFILE(base + ext)) return base + ext;
        return "";
    }
    Frame* page = visible_page();
    if (!page) return "";
    const std::string file = base + SCREENSHOT_FORMAT;
    FRAME_EXPORT_IMAGE(page, file, INTPAL);
    return REAL_ISFILE(file) ? file : "";
}

void BMP_SCREENSHOT(const std::string& basename) {
    if (Frame* page = visible_page()) FRAME_EXPORT_BMP(basename + ".bmp", page, INTPAL);
}

// Each call handles one state of the key. With value 1 set but not 2, a temporary shot joins
// BACKLOG; with both set, the waiting shots get numbered names and a fresh one is taken; without
// 1, whatever still waits is deleted and the count is reported and reset.
void SNAPSHOT_CHECK() {
    const int32_t f12 = real_keyval(SC_F12);
    if (!(f12 & 1)) {
        for (const std::string& f : BACKLOG)
            if (!f.empty()) SAFEKILL(f);
        BACKLOG.clear();
        if (NUM_SCREENSHOTS_TAKEN > 0) {
            SHOW_OVERLAY_MESSAGE(
                NUM_SCREENSHOTS_TAKEN == 1
                    ? "Saved screenshot " + FIRST_SCREENSHOT
                    : "Saved " + FIRST_SCREENSHOT + " and " +
                          std::to_string(NUM_SCREENSHOTS_TAKEN - 1) + " more",
                1.5);
        }
        NUM_SCREENSHOTS_TAKEN = 0;
    } else if (real_keyval(SC_CTRL) & 1) {
        // Ctrl-F12 belongs to the GIF recorder.
    } else if (!(f12 & 2)) {
        // Between key repeats: kept only if another repeat comes.
        const std::string temp = TMPDIR + std::to_string(get_process_id()) + "_tempscreen" +
                                 std::to_string(BACKLOG.size());
        // A failed shot is stored too, as an empty string, which is why the loops over BACKLOG
        // skip empty names. The size before the push numbers the temporary file, so each entry has
        // its own.
        BACKLOG.push_back(SCREENSHOT(temp));
    } else {
        for (const std::string& f : BACKLOG) {
            if (f.empty()) continue;
            // Asked for one file at a time, after the previous move, because the search looks at
            // what is on disk: two requests without a move between them would give the same name.
            const std::string dest = NEXT_UNUSED_SCREENSHOT_FILENAME();
            if (dest.empty()) {
                SAFEKILL(f);
                continue;
            }
            // The extension comes from the temporary file, as a backend screenshot need not be in
            // SCREENSHOT_FORMAT.
            if (OS_SHELL_MOVE(f, dest + "." + JUSTEXTENSION(f))) NUM_SCREENSHOTS_TAKEN++;
        }
        BACKLOG.clear();
        const std::string shot = SCREENSHOT();
        if (!shot.empty()) {
            if (NUM_SCREENSHOTS_TAKEN == 0) FIRST_SCREENSHOT = TRIMPATH(shot);
            NUM_SCREENSHOTS_TAKEN++;
        }
    }
    if (screenshot_hooks.real_clearkey) screenshot_hooks.real_clearkey(SC_F12);
}

// ---- The GIF recorder ----------------------------------------------------------------------

GIFRECORDER::GIFRECORDER(const std::string& outfile, const std::string& secondscreen)
    : FNAME(outfile), SECONDSCREEN(secondscreen) {
    GIFPALETTE gpal;
    GIFPALETTE_FROM_PAL(gpal, master_palette());
    const int32_t vpage = allmodex_hooks.vpage ? allmodex_hooks.vpage() : 0;
    const Frame* page = vpage >= 0 && (size_t)vpage < VPAGES.size() ? VPAGES[vpage] : nullptr;
    FILE* f = page ? std::fopen(FNAME.c_str(), "wb") : nullptr;
    if (f && GifBegin(&WRITER, f, (uint32_t)page->w, (uint32_t)page->h, 6, false, &gpal)) {
        SHOW_OVERLAY_MESSAGE("Ctrl-F12 to stop recording", 1.0);
        LAST_FRAME_END_TIME = now();
        DEBUGINFO("Starting to record to " + FNAME);
        return;
    }
    // Closed here only when the writer does not hold the file. If it does, the destructor passes
    // it to GifEnd, and closing it here as well would leave that call with a closed file.
    if (f && !WRITER.f) std::fclose(f);
    SHOW_OVERLAY_MESSAGE("Can't record, GifBegin failed", 3.0);
    DEBUG("GifBegin failed");
}

GIFRECORDER::~GIFRECORDER() {
    // Only when dropped without STOP (which closes the file itself).
    if (WRITER.f) GifEnd(&WRITER);
}

bool GIFRECORDER::ACTIVE() const { return WRITER.f != nullptr; }

// Gives the frame's delay in hundredths of a second, or 0 to skip the frame. LAST_FRAME_END_TIME
// advances by the rounded delay, so rounding errors are made up later: when the frame limit allows
// them, frames 0.033 s apart get 3, then 4 (0.066 - 0.03 is 3.6 hundredths), then 3.
int32_t GIFRECORDER::CALC_DELAY() {
    const double next = WAITTIME;
    if (GIF_MAX_FPS > 0 && next - LAST_FRAME_END_TIME < 1.0 / GIF_MAX_FPS) return 0;
    const double hundredths = std::nearbyint((next - LAST_FRAME_END_TIME) * 100);
    // Covers gaps that round to 0 and a time behind the last frame's end. LAST_FRAME_END_TIME is
    // left alone, so the skipped time counts toward a later frame.
    if (!(hundredths > 0)) return 0;
    // A GIF stores the delay in 16 bits; time beyond 65535 hundredths stays owed to the following
    // frames.
    const int32_t delay = hundredths > 65535 ? 65535 : (int32_t)hundredths;
    LAST_FRAME_END_TIME += delay * 0.01;
    return delay;
}

void GIFRECORDER::RECORD_FRAME(Frame* frame, const RGBcolor* palette) {
    if (!ACTIVE() || !frame) return;
    const int32_t delay = CALC_DELAY();
    if (delay == 0) return;
    // Null when the other picture cannot be read, and the frame is then recorded alone. Only the
    // combined frame is unloaded at the end; the one passed in stays the caller's.
    Frame* combined = SECONDSCREEN.empty() ? nullptr : COMBINED_SCREEN(frame, palette, SECONDSCREEN);
    Frame* fr = combined ? combined : frame;

    int bits;
    bool written;
    if (fr->surf && fr->surf->format == SF_32bit) {
        bits = 32;
        Surface* s = fr->surf;
        // The writer is given a width and height but no pitch, so it can only take rows as lying
        // end to end; padding would shift each row after the first.
        if (s->pitch != s->width) _GIF_PITCH_FAIL("32-bit Surface");
        written = GifWriteFrame(&WRITER, s->pColorData, (uint32_t)s->width, (uint32_t)s->height,
                                (uint32_t)delay, 8, false);
    } else {
        bits = 8;
        GIFPALETTE gpal;
        GIFPALETTE_FROM_PAL(gpal, palette);
        const uint8_t* pixels = fr->image;
        if (fr->surf) {
            if (fr->surf->pitch != fr->surf->width) _GIF_PITCH_FAIL("8-bit Surface");
            pixels = fr->surf->pPaletteData;
        } else if (fr->pitch != fr->w) {
            _GIF_PITCH_FAIL("Frame");
        }
        written = pixels && GifWriteFrame8(&WRITER, pixels, (uint32_t)fr->w, (uint32_t)fr->h,
                                           (uint32_t)delay, &gpal);
    }
    // A failed write does not end an active recording, but write_failed_ stays set and makes STOP
    // delete the file.
    if (!written) {
        // Once stopped (a pitch failure) nothing more can go wrong with the file.
        if (ACTIVE()) write_failed_ = true;
        SHOW_OVERLAY_MESSAGE("Recording failed (GifWriteFrame " + std::to_string(bits) + ")", 3.0);
        DEBUG("GifWriteFrame failed, bits = " + std::to_string(bits));
    }
    FRAME_UNLOAD(&combined);
}

void GIFRECORDER::STOP() {
    if (!ACTIVE()) return;
    if (!SECONDSCREEN.empty()) SAFEKILL(SECONDSCREEN);
    // A file some of whose frames could not be written is not a recording of
    // what was shown: it goes, like one that could not be finished.
    const bool ended = GifEnd(&WRITER);
    if (!ended || write_failed_) {
        SHOW_OVERLAY_MESSAGE("Recording failed", 3.0);
        SAFEKILL(FNAME);
        return;
    }
    std::string notice = "Recorded " + TRIMPATH(FNAME);
    // gifsicle reads and writes the same path, so it may start only after GifEnd has finished the
    // file. Without the tool, or if it does not start, the uncompressed GIF remains the result.
    const std::string gifsicle = FIND_HELPER_APP("gifsicle");
    if (!gifsicle.empty()) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(FNAME, ec);
        DEBUGINFO("Compressing " + FNAME + " with gifsicle; size before = " +
                  std::to_string(ec ? 0 : size));
        // Four arguments, never a command line: the path reaches gifsicle
        // whole, whatever it holds.
        ProcessHandle p = open_process(gifsicle, {"-O2", FNAME, "-o", FNAME}, false, false);
        if (p)
            notice += " (Compressing...)";
        else
            DEBUG("open_process " + gifsicle + " failed");
        cleanup_process(p);
    }
    SHOW_OVERLAY_MESSAGE(notice, 1.2);
}

// ---- The screen forwarder ---------------------------------------------------------------------

SCREENFORWARDER::SCREENFORWARDER(const std::string& outfile) : FNAME(outfile), CREATED(!REAL_ISFILE(outfile)) {}

bool SCREENFORWARDER::ACTIVE() const { return !FNAME.empty(); }

void SCREENFORWARDER::STOP() {
    if (!ACTIVE()) return;
    // CREATED was settled at construction, so a file that already existed then stays on disk.
    if (CREATED) SAFEKILL(FNAME);
    FNAME.clear();
}

void SCREENFORWARDER::RECORD_FRAME(Frame*, const RGBcolor* palette) {
    if (!ACTIVE()) return;
    // The frame passed in is ignored: the visible page is exported, to the same path each time.
    if (Frame* page = visible_page()) FRAME_EXPORT_IMAGE(page, FNAME, palette);
}

// ---- Starting and stopping -------------------------------------------------------------------

void START_RECORDING_GIF(const std::string& secondscreen) {
    STOP_RECORDING_VIDEO();
    const std::string name = NEXT_UNUSED_SCREENSHOT_FILENAME();
    if (name.empty()) return;
    RECORDVID = std::make_unique<GIFRECORDER>(ABSOLUTE_PATH(name + ".gif"), secondscreen);
}

void TOGGLE_RECORDING_GIF() {
    // RECORDVID can still hold a recorder that failed to start or was stopped, so the pointer
    // alone does not show that one is running. An active screen forwarder is stopped here too.
    if (RECORDVID && RECORDVID->ACTIVE())
        STOP_RECORDING_VIDEO();
    else
        START_RECORDING_GIF();
}

bool RECORDING_GIF() {
    // The cast gives null both for no recorder and for a screen forwarder, so either answers
    // false.
    const auto* gif = dynamic_cast<const GIFRECORDER*>(RECORDVID.get());
    return gif && gif->ACTIVE();
}

void START_FORWARDING_SCREEN(const std::string& outfile) {
    STOP_RECORDING_VIDEO();
    if (outfile.empty()) return;
    RECORDVID = std::make_unique<SCREENFORWARDER>(outfile);
}

// ---- Helpers of the recorders -------------------------------------------------------------------

Frame* COMBINED_SCREEN(Frame* our, const RGBcolor* our_pal, const std::string& other_path) {
    Surface* other = REAL_ISFILE(other_path) ? IMAGE_IMPORT_AS_SURFACE(other_path, true) : nullptr;
    if (!other || !our) {
        if (other) gfx_surfaceDestroy(&other);
        DEBUGINFO("combined_screen: couldn't read file");
        return nullptr;
    }
    // The pictures are stacked, ours on top: 320 x 200 over 640 x 400 gives 640 x 600. The caller
    // must unload the result.
    Frame* ret = FRAME_NEW(std::max(our->w, other->width), our->h + other->height, 1, false, false,
                           true);
    if (ret) {
        const int32_t bg = primitive_hooks.uicolor ? primitive_hooks.uicolor(0) : 0;
        // The mask keeps the index within 0..255. The fill remains visible beside the narrower
        // picture.
        gfx_surfaceFill(our_pal[bg & 255].col | 0xFF000000u, nullptr, ret->surf);
        FRAME_DRAW(our, our_pal, nullptr, 0, 0, 1, false, ret);
        Frame* image = FRAME_WITH_SURFACE(other);
        FRAME_DRAW(image, our_pal, nullptr, 0, our->h, 1, false, ret);
        FRAME_UNLOAD(&image);
    }
    gfx_surfaceDestroy(&other);
    return ret;
}

void _GIF_PITCH_FAIL(const std::string& what) {
    showbug("Can't record gif from " + what + " with extra pitch");
    // When RECORDVID is the recorder now writing a frame, its ACTIVE is false once control returns
    // to RECORD_FRAME.
    if (RECORDVID) RECORDVID->STOP();
}
