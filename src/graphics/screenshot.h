// What the window shows, kept: screenshots (F12, a series while it is held),
// animated GIF recordings of the presented frames (Ctrl-F12), and the screen
// forwarder that writes every presented frame to one file for the editor.
// The recorders are VIDEORECORDERs (graphics/allmodex.h): the active one is
// RECORDVID, and starting either stops the one before. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/allmodex.h"
#include "graphics/gif.h"

// ---- Settings and names ------------------------------------------------------------------
// ".bmp", ".png" or ".gif", as the config file says ("gfx.screenshot_format").
extern std::string SCREENSHOT_FORMAT;
// Let the backend save screenshots ("gfx.gfx_<backend>.backend_screenshot").
extern bool USE_GFX_SCREENSHOT;
// Every extension a screenshot may have, in the order they are looked for.
extern const char* const SCREENSHOT_EXTS[5];
// Where the search for a free number resumes, for the game name searched last.
extern std::string SEARCH_GAMENAME;
extern int32_t SEARCH_START;

// Reads the two settings (an unknown format is logged and becomes ".png").
void LOAD_SCREENSHOT_SETTINGS();
// The game's file name without folder and extension ("qelmarin" without a
// game) and the first four-digit number that no file in the current folder
// has with any of SCREENSHOT_EXTS: "mygame0002". When all 10000 are taken
// the fact is reported and the answer is "" (nothing is overwritten).
std::string NEXT_UNUSED_SCREENSHOT_FILENAME();

// ---- Screenshots ------------------------------------------------------------------------
// Saves the visible page under basename (the next free name when empty):
// through the backend when allowed and it can, else in SCREENSHOT_FORMAT.
// The path written, or "" when none was.
std::string SCREENSHOT(const std::string& basename = "");
// The visible page as basename + ".bmp" (the automated tests' checkpoints).
void BMP_SCREENSHOT(const std::string& basename);

// The F12 key, once per presented frame and when a key ends a wait for any
// key: a tap keeps one screenshot; held, one per presented frame up to its
// last key repeat (the frames after it are dropped on release). The notice
// says what was kept. F12's key bits are cleared afterwards.
extern std::vector<std::string> BACKLOG;  // the series' temporary files
extern int32_t NUM_SCREENSHOTS_TAKEN;
extern std::string FIRST_SCREENSHOT;
void SNAPSHOT_CHECK();

// ---- Recorders ---------------------------------------------------------------------------
class GIFRECORDER : public VIDEORECORDER {
  public:
    GifWriter WRITER;         // open exactly while the recorder is active
    std::string FNAME;        // absolute path of the GIF
    std::string SECONDSCREEN; // an image file shown below each frame, or ""
    // Seconds of the tick clock up to which recorded frames account for time.
    double LAST_FRAME_END_TIME = 0;

    // Starts writing (a failure is shown and leaves the recorder inactive).
    GIFRECORDER(const std::string& outfile, const std::string& secondscreen);
    ~GIFRECORDER() override;
    bool ACTIVE() const override;
    // Finishes the file and hands it to gifsicle (not waited for). A
    // recording whose file could not be written whole is deleted.
    void STOP() override;
    void RECORD_FRAME(Frame* frame, const RGBcolor* palette) override;
    // The next frame's delay in hundredths (0: the frame is skipped): each
    // recorded frame lasts to the end of its tick (WAITTIME), rounded, with
    // the rounding carried forward; at most GIF_MAX_FPS frames a second.
    int32_t CALC_DELAY();

  private:
    bool write_failed_ = false;
};

class SCREENFORWARDER : public VIDEORECORDER {
  public:
    std::string FNAME;  // "" when stopped
    bool CREATED = false;  // FNAME did not exist when forwarding started
    explicit SCREENFORWARDER(const std::string& outfile);
    bool ACTIVE() const override;
    // Deletes the file, when forwarding made it: a file that was there
    // before belongs to someone else.
    void STOP() override;
    // Writes the visible page (not the frame) over the file, in the format
    // of its extension.
    void RECORD_FRAME(Frame* frame, const RGBcolor* palette) override;
};

// Stops the active recorder and records into the next free name + ".gif".
void START_RECORDING_GIF(const std::string& secondscreen = "");
// Ctrl-F12: stops an active recorder of either kind, else starts a GIF.
void TOGGLE_RECORDING_GIF();
bool RECORDING_GIF();
// An empty outfile starts nothing.
void START_FORWARDING_SCREEN(const std::string& outfile);

// A new 32-bit Frame: our (through our_pal) at the top left of a frame as
// wide as the wider of the two and as high as both, the image other_path
// below it, the rest in UI colour 0. Null (logged) when the file cannot be read.
Frame* COMBINED_SCREEN(Frame* our, const RGBcolor* our_pal, const std::string& other_path);
// Reports that a picture with row padding cannot be recorded and stops the recorder.
void _GIF_PITCH_FAIL(const std::string& what);

// ---- Seams to the layers above ---------------------------------------------------------------
// Null members answer "" / INTPAL / 0, or do nothing.
struct ScreenshotHooks {
    // The loaded game's file (SOURCERPG); "" without a game.
    std::string (*game_file)() = nullptr;
    // The master palette MASTER (256 colours).
    const RGBcolor* (*master_palette)() = nullptr;
    // The real keyboard's key bits of a scancode (with key repeat), and
    // clearing its press bits (its held time stays, so it goes on repeating).
    int32_t (*real_keyval)(int32_t scancode) = nullptr;
    void (*real_clearkey)(int32_t scancode) = nullptr;
};
extern ScreenshotHooks screenshot_hooks;
