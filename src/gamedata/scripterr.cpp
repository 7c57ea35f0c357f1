/*
 * Filters script problem reports by level, keeps the latest in one shared list and passes each on
 * to the installed hook or else the debug log.
 */
#include "gamedata/scripterr.h"

#include "foundation/debuglog.h"
#include "foundation/errors.h"

namespace {

// The list is built on the first call, so a report made while other globals are still being
// initialised finds it ready.
std::vector<SCRIPTERR_REPORT>& kept() {
    static std::vector<SCRIPTERR_REPORT> reports;
    return reports;
}

}  // namespace

int32_t ERR_SUPPRESS_LVL = 0;

void SCRIPTERR(const std::string& msg, int32_t errlvl) {
    if (errlvl <= ERR_SUPPRESS_LVL) return;
    std::vector<SCRIPTERR_REPORT>& reports = kept();
    // A script stuck on a bad command reports every tick: keep the record small.
    if (reports.size() >= SCRIPTERR_KEPT) reports.erase(reports.begin());
    reports.push_back({msg, errlvl});
    if (error_hooks.scripterr)
        error_hooks.scripterr(msg, errlvl);
    else
        DEBUG("Script error (level " + std::to_string(errlvl) + "): " + msg);
}

const std::vector<SCRIPTERR_REPORT>& SCRIPTERR_REPORTS() {
    return kept();
}

void CLEAR_SCRIPTERR_REPORTS() {
    kept().clear();
}
