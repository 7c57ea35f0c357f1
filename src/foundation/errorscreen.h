// The error screen: the full-screen report of error levels 7 to 10. It prints
// and logs the report, offers one crash report for an engine fault, shows the
// text over a cleared page in the default palette and waits for a key; then
// it ends the program (fatal reports, or a closed window) or lets the user
// hide further reports from the same call site and go on. The drawing and
// the key wait belong to the floors above, through errorscreen_hooks; the
// main program makes this the error screen (error_hooks.showerror_internal).
// Main thread only; its state has no lock.
#pragma once

#include <cstdint>
#include <string>

// A call site is the identity of the code location that reported (a return
// address; 0 means none): two reports from one location compare equal.
constexpr int32_t MAX_IGNORED_CALLSITES = 10;
// The non-fatal call sites the user hid with Escape, in order; never emptied.
extern void* IGNORED_CALLSITES[MAX_IGNORED_CALLSITES];
extern int32_t NUM_IGNORED_CALLSITES;
// The text of the last report that reached the screen.
extern std::string LAST_ERROR;

// Fatal reports never return: they end the program with exit code 1, also
// without a display. A report that comes while another is shown only prints
// its line (a fatal one ends the program).
void showerror_internal(void* callsite, const std::string& msg, bool isfatal, bool isbug);

// Everything of the screen above the foundation. Null members mean there is
// no display: the report is then only printed and logged.
struct ErrorScreenHooks {
    // The graphics core has started and a backend is loaded.
    bool (*display_ready)() = nullptr;
    // The main thread is inside a call into the graphics backend right now.
    bool (*in_gfx_backend)() = nullptr;
    // Shows text as the error screen (default palette and UI colours, the
    // main page cleared, the text centred in a text box) and waits for a
    // key: its scancode. The text's last two paragraphs (after its
    // second-last blank line: whom to tell, and which key does what) always
    // stay on the screen: a text too tall for it is cut before them. A close
    // request during the wait ends the program with exit code 1, as the
    // screen's rule after the wait would.
    int32_t (*show_and_wait)(const std::string& text) = nullptr;
    // The user asked to close the window.
    bool (*quit_requested)() = nullptr;
    // The game's own palette and UI colours again.
    void (*restore_look)() = nullptr;
};
extern ErrorScreenHooks errorscreen_hooks;

// For tests: the screen's state as at program start (hidden call sites,
// last error, re-entry guard; REPORTED_A_BUG is errors.h's).
void reset_error_screen_state();
