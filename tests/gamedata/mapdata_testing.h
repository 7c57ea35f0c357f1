// Helpers of the map-data tests: a fixture game written to a folder of its own
// and opened for one scope (lumps, GEN, the sprite loader's and the audio
// front end's view of the game), and the peak memory of a call.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>
#include <string>

#include "backends/audiofile.h"
#include "foundation/numbers.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/mapdata_internal.h"
#include "gamedata/opengame.h"
#include "graphics/spritecache.h"
#include "graphics/spriteload.h"
#include "support/fixture_game.h"
#include "support/child_process.h"
#include "support/fixtures.h"

// Failure messages show positions as "x,y".
inline void PrintTo(const XYPAIR& p, std::ostream* os) {
    *os << STR(p);
}

namespace qeltest {

// The process's peak resident memory in KiB since the last reset_peak_memory().
inline long peak_memory_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
inline bool reset_peak_memory() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return refs.good();
}

}  // namespace qeltest
