/*
 * Writes the trigger log from the interpreter's instance stack. The trigger, resume and finish
 * entries describe the top instance and pass their text to SCRIPT_LOG_OUT, which converts line
 * ends and appends to the file. LAST_LOGGED tells whether the next entry may continue the last
 * line or must begin a new one, and OUTPUT_FLAG tells SCRIPT_LOG_TICK that something was written
 * since its last line. START_SCRIPT_TRIGGER_LOG has to run first, as nothing is written until it
 * sets ENABLED.
 */
#include "script/scriptlog.h"

#include <cstdio>

#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "gamedata/opengame.h"
#include "gamedata/scriptnames.h"
#include "gamedata/uiseams.h"
#include "script/scripterrors.h"
#include "script/scripting.h"
#include "storage/filelayer.h"

SCRIPTLOGGINGSTATE SCRIPT_LOG;

namespace {

std::tm local_now() {
    const std::time_t now = std::time(nullptr);
    // localtime returns a pointer to a shared buffer, so the value is copied out at once.
    return *std::localtime(&now);  // main thread only
}

const char* const HEADER_LINES[] = {
    "",
    "Solid lines '|' show triggered scripts which have already started running but are",
    "waiting or paused due to either another script which was triggered (indicated by a",
    "line to its right) or while waiting for a script they called (not shown).",
    "Dotted lines ':' show triggered scripts which have not even had a chance to start.",
    "(...as above...) means that a script continues waiting multiple ticks for the same reason.",
    "",
    " Symbols in front of script names:",
    "+ -- A script was triggered (queued), possibly also started, possibly also finished",
    "! -- As above, but triggered as a side effect of something the script above it did,",
    "     such as running \"close menu\", interrupting that script.",
    "     (Note: ! is used only if the command didn't cause an implicit 'wait')",
    "* -- A queued script was started, possibly also finished",
    "- -- A previously started script finished",
    "",
};

std::string with_crlf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (const char c : text) {
        // Expects bare "\n" in the text; a "\r\n" passed in would come out with two carriage
        // returns.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Appends the bytes to the log file; false when it cannot be opened.
bool append_to_file(const std::string& bytes) {
    int32_t fh = 0;
    if (OPENFILE(SCRIPT_LOG.FILENAME, FOR_APPEND, fh) != 0) return false;
    file_put(fh, -1, bytes.data(), bytes.size());
    file_close(fh);
    return true;
}

std::string two_digits(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", value);
    return buf;
}

std::string top_script_name() {
    // Needs NOWSCRIPT >= 0, which the callers test first.
    return SCRIPTNAME(SCRIPTINSTS[NOWSCRIPT].ID);
}

// What the top instance waits for, or "".
std::string wait_message() {
    const SCRIPTINST& inst = SCRIPTINSTS[NOWSCRIPT];
    switch (inst.WAITING) {
        case WAITINGONCMD:
            return "waiting on " + COMMANDNAME(inst.CURVALUE) + " in " + top_script_name();
        case WAITINGONTICK:
            return "waiting " + std::to_string(inst.WAITARG) + " ticks in " + top_script_name();
        default:
            return "";
    }
}

}  // namespace

std::tm (*script_log_clock)() = local_now;

void START_SCRIPT_TRIGGER_LOG() {
    SCRIPT_LOG.ENABLED = true;
    // append_to_file only adds to a file, so the old log must be removed for a new one to start.
    SAFEKILL(SCRIPT_LOG.FILENAME);
    const std::tm t = script_log_clock();
    std::string header = "Script trigger log for " + GETDISPLAYNAME(TRIMPATH(SOURCERPG)) + ", " +
                         two_digits(t.tm_mon + 1) + "-" + two_digits(t.tm_mday) + "-" +
                         std::to_string(t.tm_year + 1900) + " " + two_digits(t.tm_hour) + ":" +
                         two_digits(t.tm_min) + ":" + two_digits(t.tm_sec) + "\n";
    for (const char* line : HEADER_LINES) header += std::string(line) + "\n";
    // Goes round SCRIPT_LOG_OUT so that a failure is announced and the header does not count as
    // output for the next tick line.
    if (!append_to_file(with_crlf(header))) {
        NOTIFICATION("Could not open " + SCRIPT_LOG.FILENAME + ". Script logging disabled.");
        SCRIPT_LOG.ENABLED = false;
    }
}

void SCRIPT_LOG_OUT(const std::string& text) {
    if (!SCRIPT_LOG.ENABLED) return;
    if (!append_to_file(with_crlf(text))) {
        SCRIPT_LOG.ENABLED = false;
        return;
    }
    SCRIPT_LOG.OUTPUT_FLAG = true;
}

std::string SCRIPT_LOG_INDENT(int32_t upto, int32_t spaces) {
    // With one instance or none this falls below 0 and the loop draws no bars.
    if (upto == -1) upto = NOWSCRIPT - 1;
    std::string out(static_cast<size_t>(spaces > 0 ? spaces : 0), ' ');
    for (int32_t slot = 0; slot <= upto && slot < SCRAT_SLOTS; slot++) {
        // Unwatched slots take no column. With slot 0 started, slot 1 unwatched and slot 2 not
        // started, the bars are "| : ".
        if (SCRIPTINSTS[slot].WATCHED) out += SCRIPTINSTS[slot].STARTED ? "| " : ": ";
    }
    return out;
}

void WATCHED_SCRIPT_TRIGGERED(SCRIPTFIBRE& fibre) {
    if (NOWSCRIPT < 0) return;
    SCRIPTINSTS[NOWSCRIPT].WATCHED = true;
    const int32_t last = SCRIPT_LOG.LAST_LOGGED;
    // Completes the previous entry's line, so it must precede the new entry: that script was
    // covered by this one before it could start.
    if (last >= 0 && last < SCRAT_SLOTS && !SCRIPTINSTS[last].STARTED) SCRIPT_LOG_OUT(" (queued)");
    // "+": started from the queue; "!": it interrupted the script whose command
    // triggered it.
    const char* mark = "+";
    // RUNSCRIPT negates the STATE of an instance it interrupts with a new fibre, hence the test
    // for a negative slot below.
    if (INSIDEINTERPRETER) mark = NOWSCRIPT >= 1 && SCRAT[NOWSCRIPT - 1].STATE < 0 ? "!" : "\\";
    std::string entry = "\n" + SCRIPT_LOG_INDENT() + mark + fibre.LOG_LINE + ") " + fibre.SCRIPTTYPE + " script";
    if (!fibre.TRIGGER_LOC.empty()) entry += ", " + fibre.TRIGGER_LOC;
    SCRIPT_LOG_OUT(entry);
    SCRIPT_LOG.LAST_LOGGED = NOWSCRIPT;
}

void WATCHED_SCRIPT_RESUMED() {
    if (NOWSCRIPT < 0) return;
    SCRIPTINST& top = SCRIPTINSTS[NOWSCRIPT];
    // If the trigger's own entry is still the last line, no "started" line is needed.
    if (SCRIPT_LOG.LAST_LOGGED != NOWSCRIPT && !top.STARTED) {
        SCRIPT_LOG_OUT("\n" + SCRIPT_LOG_INDENT() + "*" + top_script_name() + " started");
        SCRIPT_LOG.LAST_LOGGED = NOWSCRIPT;
    }
    top.STARTED = true;
}

void WATCHED_SCRIPT_FINISHED() {
    if (NOWSCRIPT < 0) return;
    // Continues the script's own line if nothing came after it, otherwise names the script on a
    // new one.
    std::string entry = SCRIPT_LOG.LAST_LOGGED == NOWSCRIPT
                            ? std::string(" ... finished")
                            : "\n" + SCRIPT_LOG_INDENT() + "-" + top_script_name() + " finished";
    if (SCRIPTPROFILING) {
        char took[64];
        // Seconds to milliseconds: 0.0123 prints as 12.3.
        std::snprintf(took, sizeof took, "%.1f", SCRIPT_LOG.LAST_SCRIPT_CHILDTIME * 1000);
        entry += std::string("  (took ") + took + "ms)";
    }
    SCRIPT_LOG_OUT(entry);
    // The slot is about to be reused, so its number must not match a later script.
    SCRIPT_LOG.LAST_LOGGED = -1;
}

void SCRIPT_LOG_TICK() {
    bool print = SCRIPT_LOG.OUTPUT_FLAG;
    std::string message;
    // The count of a repeated message moves only while a script runs.
    if (NOWSCRIPT >= 0) {
        message = wait_message();
        if (message != SCRIPT_LOG.LAST_WAIT_MSG) {
            SCRIPT_LOG.LAST_WAIT_MSG = message;
            SCRIPT_LOG.WAIT_MSG_REPEATS = 0;
        }
        SCRIPT_LOG.WAIT_MSG_REPEATS++;
        // A wait is shown in full on its first tick and as "...as above..." on the second. From
        // the third it prints nothing by itself, but if other output forces a tick line the full
        // message appears again.
        if (SCRIPT_LOG.WAIT_MSG_REPEATS <= 2) print = true;
        if (SCRIPT_LOG.WAIT_MSG_REPEATS == 2) message = "...as above...";
    }
    if (!print) return;
    std::string tick = std::to_string(SCRIPT_LOG.TICK);
    // Keeps the last five digits, so the padding is at least one space: 1234567 becomes "34567 "
    // and 42 becomes "42    ".
    if (tick.size() > 5) tick = tick.substr(tick.size() - 5);
    std::string entry = "\ntick " + tick + std::string(6 - tick.size(), ' ') + SCRIPT_LOG_INDENT(NOWSCRIPT, 0);
    if (!message.empty()) entry += "     (" + message + ")";
    SCRIPT_LOG_OUT(entry);
    // SCRIPT_LOG_OUT has just set the flag for the tick line itself; left set, it would force a
    // line on every tick.
    SCRIPT_LOG.OUTPUT_FLAG = false;
    SCRIPT_LOG.LAST_LOGGED = -1;
}

void SCRIPT_LOG_RESETGAME() {
    if (SCRIPT_LOG.ENABLED) SCRIPT_LOG_OUT("\n--- Game ended ---\n\n");
    SCRIPT_LOG.TICK = 0;
    // LAST_WAIT_MSG may stay, since even the same message then counts from 1 and is shown in full.
    SCRIPT_LOG.WAIT_MSG_REPEATS = 0;
}
