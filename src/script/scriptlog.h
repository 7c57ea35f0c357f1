// The script trigger log "script_log.txt" in the log folder: tick by tick,
// which scripts were triggered, by what and with which arguments, when they
// started, what they wait for and when they finished, drawn as columns of
// bars so that nesting shows. The interpreter and the trigger queue call the
// entries through interpreter_hooks; map mode, battles and fades add their
// own notes with SCRIPT_LOG_OUT.
//
// Line ends are CR LF. The file is opened and closed for every entry, so the
// log is complete however the program ends; it is never held open. Every
// entry starts with a line break, and a later entry may finish the line
// (" (queued)", " ... finished"). The bars: for each watched instance below
// the one an entry concerns, "| " when it has started, ": " when not; entry
// lines put 11 spaces before them, tick lines "tick " and the tick number
// padded to 6, so that the bars line up. Main thread only.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

struct SCRIPTFIBRE;

// The game state's SCRIPT_LOG record. Map mode's game state uses this one
// record (the interpreter's floor cannot see the game state).
struct SCRIPTLOGGINGSTATE {
    bool ENABLED = false;
    std::string FILENAME;  // LOG_DIR + "script_log.txt", set at start-up
    // The tick shown; map mode adds 1 after every tick's scripts and resets
    // it when a game ends.
    int32_t TICK = 0;
    // The instance whose entry is the file's last, unfinished line, or -1
    // when the last line is complete.
    int32_t LAST_LOGGED = -1;
    bool OUTPUT_FLAG = false;  // written since the last tick line
    std::string LAST_WAIT_MSG;
    int32_t WAIT_MSG_REPEATS = 0;
    // Seconds the last watched script to finish ran, with what it called (set
    // by the profiler).
    double LAST_SCRIPT_CHILDTIME = 0;
};
extern SCRIPTLOGGINGSTATE SCRIPT_LOG;

// The local date and time for the log's header. Tests put their own.
extern std::tm (*script_log_clock)();

// Switches logging on and starts a new file with its 16-line header; a file
// that cannot be made is told in a notification and logging stays off.
void START_SCRIPT_TRIGGER_LOG();
// Appends text ("\n" written as CR LF) while logging is on; a file that
// cannot be opened switches logging off without a word.
void SCRIPT_LOG_OUT(const std::string& text);
// spaces blanks, then the bars of the watched instances 0 to upto (-1: the
// instances below the top one).
std::string SCRIPT_LOG_INDENT(int32_t upto = -1, int32_t spaces = 11);
// A trigger whose script has just started as the top instance.
void WATCHED_SCRIPT_TRIGGERED(SCRIPTFIBRE& fibre);
// The watched top instance runs again after the fibre above it finished.
void WATCHED_SCRIPT_RESUMED();
// The watched top instance has finished (before it is popped).
void WATCHED_SCRIPT_FINISHED();
// Once per tick after the scripts ran, logging on or off: counts repeated
// wait messages and writes the tick line when there is something to show.
void SCRIPT_LOG_TICK();
// The game ended: "--- Game ended ---" while logging; TICK and the wait
// message count start again.
void SCRIPT_LOG_RESETGAME();
