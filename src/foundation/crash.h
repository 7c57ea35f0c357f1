// Crash handling and crash reports. No crash-report library exists on this
// system; in its place the fatal signals' handler (foundation/errors.h)
// writes a crash report of its own: CRASH_REPORTFILE, with the signal, the
// faulting address and a backtrace of the crashed thread. The run-time error
// handler then takes over (exit code 1, or 99); under "-rawexx" the report
// is written, the crash message goes to standard error and the process ends
// by the signal, for a debugger or core dump to catch.
#pragma once

#include <string>

// Never set here: no crash-report library is ever loaded.
extern bool LOADED_CRASHRPT;
// EXENAME + "-crash-report.txt", relative to the current folder at the time
// of the crash; set by setup_exception_handler (empty before).
extern std::string CRASH_REPORTFILE;
// YES: a crash prints its message; YES: the crash handler lets the program go on.
extern bool WANT_EXCEPTION_MESSAGEBOX;
extern bool CONTINUE_AFTER_EXCEPTION;
// The address the crash and error texts ask the user to write to.
extern std::string CRASH_REPORT_EMAIL;

// The crash-report library's set-up and report: with no such library here
// both log why and answer false.
bool crashrpt_setup(const std::string& libpath, const std::string& appname,
                    const std::string& version, const std::string& buildstring,
                    const std::string& logfile1, const std::string& logfile2,
                    bool add_screenshot);
bool crashrpt_send_report(const std::string& errmsg);

// The crash message for signal sig, when WANT_EXCEPTION_MESSAGEBOX, written to
// standard error (the text of at most 299 characters a message box would
// show). Answers -1 (go on) when CONTINUE_AFTER_EXCEPTION, else 1 (end).
// Async-signal-safe: the text is made when CRASH_REPORTFILE is set.
int exceptFilterMessageBox(int sig);
// Stops in an attached debugger (SIGTRAP); without one, logs and returns.
void interrupt_self();
// Writes the crash report of the calling thread now and carries on (only
// once setup_exception_handler ran); with show_message the crash message too.
void save_backtrace(bool show_message);

// ---- Inside the foundation -----------------------------------------------------------
// Called by setup_exception_handler: the report's name and header, the
// backtrace's first (allocating) call, and the start-up notes.
void crash_handler_setup();
// Called first by the fatal signals' handler: writes the report once.
// Async-signal-safe.
void crash_signal_received(int sig, const void* fault_address);
// The "-rawexx" end of a fatal signal: the message, then the process ends by
// the signal unless CONTINUE_AFTER_EXCEPTION (then it returns).
void crash_signal_unhandled(int sig);
