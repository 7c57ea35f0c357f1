// What the interpreter's benchmarks share: a run's temporary folder with an
// empty game, the interpreter started on it, and compiled scripts written
// into its scripts folder by the tests' assembler.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "gamedata/opengame.h"
#include "script/scripting.h"
#include "support/script_assembler.h"

// Once per program: TMPDIR (which holds the debug log too), an empty game
// folder and the scripts folder.
inline void set_up_bench_game() {
    static bool done = false;
    if (done) return;
    done = true;
    TMPDIR = GET_TMPDIR();
    LOG_DIR = TMPDIR;
    WORKINGDIR = TMPDIR + "game";
    MAKEDIR(WORKINGDIR);
    GAME = WORKINGDIR + "/bench";
    SCRIPTING_INIT();
    LOAD_ZVP();
}

inline void write_bench_script(int32_t id, const qeltest::ScriptFile& f) {
    const std::vector<uint8_t> bytes = f.bytes();
    std::ofstream(compiled_scripts_folder() + std::to_string(id) + ".zvz", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
