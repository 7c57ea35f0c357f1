/*
 * Turns one report into a printed line, a log entry and a waiting screen, then decides between
 * going on and shutting down. Each report passes the hidden call sites first, then the crash
 * report, the printed line, the re-entry guard and last the hooks. The guard is taken before the
 * first log call and given back when the outer report returns, so a report raised while the screen
 * is up never opens a second one.
 */
#include "foundation/errorscreen.h"

#include <cstdio>

#include "foundation/crash.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"

void* IGNORED_CALLSITES[MAX_IGNORED_CALLSITES] = {};
int32_t NUM_IGNORED_CALLSITES = 0;
std::string LAST_ERROR;
ErrorScreenHooks errorscreen_hooks;

namespace {

// 0 idle, 1 a report is shown, 2 a fatal report came meanwhile and the
// shutdown runs.
int entered = 0;

constexpr int32_t SCANCODE_ESCAPE = 1;

bool hidden(void* callsite) {
    if (!callsite) return false;
    for (int32_t i = 0; i < NUM_IGNORED_CALLSITES; i++)
        if (IGNORED_CALLSITES[i] == callsite) return true;
    return false;
}

const char* heading(bool isfatal, bool isbug) {
    if (isfatal) return isbug ? "         --  FATAL BUG  --\n" : "        --  FATAL ERROR  --\n";
    return isbug ? "        --  QELMARIN BUG  --\n" : "           --  ERROR  --\n";
}

std::string closing_text(const std::string& msg, bool isfatal, bool isbug, bool sent_report) {
    std::string text;
    if (!isbug)
        text = "\n\nIf this error is unexpected, please send an e-mail to " + CRASH_REPORT_EMAIL +
               "\n\n";
    else if (sent_report)
        text = "\n\n(Invoked crash reporter)\n\n";
    else if (REPORTED_A_BUG)
        text = "\n\n(Not sending another crash report)\n\n";
    else
        text = "\n\nPlease report this engine bug by sending an e-mail to " + CRASH_REPORT_EMAIL +
               "\n\n";
    // A fatal report offers no choice of keys, since the program ends whichever one is pressed.
    if (isfatal) return text + "Press any key to quit.";
    // LAST_ERROR still holds the previous report here; showerror_internal overwrites it only after
    // this text is built.
    if (msg == LAST_ERROR) text += "(Error repeated)\n";
    return text +
           "* Press ESC to hide occurrences of this error and continue.\n"
           "* Press Alt-F4 to quit immediately.\n"
           "* Press any other key to try to continue.";
}

// The screen cannot be shown: the report ends here (or the program, if fatal).
void give_up(const char* why, bool isfatal) {
    DEBUGINFO(why);
    if (isfatal) FATAL_ERROR_SHUTDOWN();
    // Without this, later reports would be taken for nested ones and only printed.
    entered = 0;
}

}  // namespace

void showerror_internal(void* callsite, const std::string& msg, bool isfatal, bool isbug) {
    // A fatal report is handled even when its call site was hidden earlier.
    if (!isfatal && hidden(callsite)) return;

    bool sent_report = false;
    if (isbug && !REPORTED_A_BUG) {
        sent_report = send_bug_report(msg);
        // Stays false when nothing was sent, so the next engine fault tries again.
        REPORTED_A_BUG = sent_report;
    }
    const std::string line =
        std::string(isbug ? "(BUG) " : "") + (isfatal ? "FATAL: " : "ERROR: ") + msg;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);

    if (entered != 0) {
        // With entered at 2, a fatal report raised by the shutdown itself is only printed and
        // cannot start the shutdown again.
        if (entered == 1 && isfatal) {
            entered = 2;
            FATAL_ERROR_SHUTDOWN();
        }
        return;
    }
    entered = 1;
    DEBUG(line);

    const ErrorScreenHooks& h = errorscreen_hooks;
    if (!h.display_ready || !h.display_ready() || !h.show_and_wait)
        return give_up("showerror: no display", isfatal);
    if (h.in_gfx_backend && h.in_gfx_backend())
        return give_up("showerror: avoiding gfx backend rentry", isfatal);

    const std::string closing = closing_text(msg, isfatal, isbug, sent_report);
    LAST_ERROR = msg;
    const int32_t key = h.show_and_wait(heading(isfatal, isbug) + msg + closing);

    if (isfatal || (h.quit_requested && h.quit_requested())) FATAL_ERROR_SHUTDOWN();
    // A report without a call site cannot be hidden, and once the list is full Escape merely
    // continues.
    if (key == SCANCODE_ESCAPE && callsite && NUM_IGNORED_CALLSITES < MAX_IGNORED_CALLSITES) {
        IGNORED_CALLSITES[NUM_IGNORED_CALLSITES++] = callsite;
        DEBUGINFO("showerror: hiding this error");
    }
    if (h.restore_look) h.restore_look();
    entered = 0;
}

void reset_error_screen_state() {
    for (void*& site : IGNORED_CALLSITES) site = nullptr;
    NUM_IGNORED_CALLSITES = 0;
    LAST_ERROR.clear();
    entered = 0;
}
