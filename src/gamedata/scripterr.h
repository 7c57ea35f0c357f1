// SCRIPTERR: the one channel through which the script system, the script
// commands and the game data they read report script problems, by level:
// 1 diagnostic, 2-3 warning, 4-6 error, 7 corrupt or unsupported script data,
// 8 and above an impossible state of the engine.
//
// A report at or below ERR_SUPPRESS_LVL is dropped before anything else, so
// suppressed reports cost a comparison. The reporter itself (the log line and
// the script error screen with its choices) belongs to the script
// interpreter, which stands on a higher floor and installs it as
// error_hooks.scripterr (script/scripterrors.h). Until it does, a report is
// only logged. Either way a report that is not dropped is also kept in a short
// record of the latest reports, which is what tests read. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SCRIPTERR_REPORT {
    std::string MESSAGE;
    int32_t LEVEL = 0;
};

// How many of the latest reports SCRIPTERR_REPORTS keeps.
constexpr size_t SCRIPTERR_KEPT = 256;

// Reports at or below this level are dropped: 0 at start, the number after
// the command-line option "errlvl" (3 without one), 7 once the user chose not
// to see more script errors. Never lowered during the run.
extern int32_t ERR_SUPPRESS_LVL;

// Drops a report at or below ERR_SUPPRESS_LVL; else records it, then hands it to error_hooks.scripterr when installed,
// else logs it as "Script error (level N): message".
void SCRIPTERR(const std::string& msg, int32_t errlvl);

// The kept reports, oldest first.
const std::vector<SCRIPTERR_REPORT>& SCRIPTERR_REPORTS();
void CLEAR_SCRIPTERR_REPORTS();
