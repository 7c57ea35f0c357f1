// The debug log's private pieces, for its tests and the start-up code.
#pragma once

#include <string>

// The clock of the timestamps, in seconds; a test may replace it.
extern double (*debug_log_timer)();
// The base of every timestamp, taken before the main program runs.
extern double PROGRAM_START_TIMER;
// Until this is set the stamp is empty.
extern bool PROGRAM_START_TIMER_SET;
// Set once the 2 MiB cap was hit and its notice written.
extern bool debug_log_stopped;

// "%4.1f  " of the seconds since PROGRAM_START_TIMER, or "".
std::string GET_TIMESTAMP();
// Appends one entry to the log (line breaks become "\r\n", one more ends it).
void APPEND_TO_LOGFILE(const std::string& text);
// Moves logfile into archivefile, which keeps about its last 128 KiB.
void ARCHIVE_LOG_FILE(const std::string& logfile, const std::string& archivefile);

// The log's limits.
constexpr long long DEBUG_LOG_CAP = 2097152;
constexpr long long DEBUG_ARCHIVE_KEEP = 131072;
constexpr size_t LOG_BUFFER_LIMIT = 10000;
