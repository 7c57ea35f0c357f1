// The debug log "g_debug.txt": timestamped lines, serialised by a mutex,
// remembered in memory during start-up, capped at 2 MiB, archived at each new phase.
//
// Every entry opens, appends and closes the file, so that a crash loses nothing.
// Until LOG_DIR is set no file is written: the lines wait in LOG_BUFFER and
// open the first log.
#pragma once

#include <string>

// A routine line. Any thread may log.
void DEBUGINFO(const std::string& msg);
// An important line: "! " + msg; marks the phase as worth keeping.
void DEBUG(const std::string& msg);
// A block of text that a higher floor composed (DEBUG_RELOAD's XML, in
// storage/reload_xml.h): the stamp, then the text as it stands with its line
// breaks written "\r\n" (it brings its own line end), under the log's lock and
// cap. Marks the phase as worth keeping. Not remembered for the next log.
void APPEND_DEBUG_BLOCK(const std::string& text);
// Remembers a start-up note before the log folder is known: no stamp, no
// size limit, no lock (main thread, start-up only).
void EARLY_DEBUGINFO(const std::string& msg);
// Begin and end a log phase. A phase that starts a new log file moves the old
// one into the archive and writes LOG_BUFFER first; a phase with no DEBUG
// line deletes its log when it ends. Main thread only.
void START_NEW_DEBUG(const std::string& title);
void END_DEBUG();
// The platform's own log. Nothing on this platform; tests may install a sink.
void external_log(const std::string& msg);
extern void (*external_log_sink)(const std::string& msg);

// The log folder, ending in a separator; empty until the main program sets it.
extern std::string LOG_DIR;
// The lines remembered for the next log file, each ended by "\r\n". Only grows.
extern std::string LOG_BUFFER;
// The absolute path of the log the last phase kept; empty when it deleted it.
extern std::string LASTLOGFILE;
// Set by every DEBUG line, cleared when a phase ends.
extern bool IMPORTANTDEBUG;
// While set, each logged line is also kept in LOG_BUFFER (up to about 10000
// characters). The main program clears it once a game's log has begun.
extern bool REMEMBER_DEBUG_MESSAGES;

// The names of the log and its archive inside LOG_DIR.
extern const char APP_LOG_FILENAME[];
extern const char APP_ARCHIVE_FILENAME[];
