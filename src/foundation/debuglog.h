// The debug log "g_debug.txt": timestamped lines, serialised by a mutex,
// remembered in memory during start-up, capped at 2 MiB, archived at each new phase.
#pragma once

#include <string>

// A routine line.
void DEBUGINFO(const std::string& msg);
// An important line: "! " + msg; marks the phase as worth keeping.
void DEBUG(const std::string& msg);
// Begin and end a log phase.
void START_NEW_DEBUG(const std::string& title);
void END_DEBUG();
// The platform's own log; does nothing on this platform unless a test installs a sink.
void external_log(const std::string& msg);

// The log folder, ending in a separator; empty until the main program sets it.
extern std::string LOG_DIR;
