#include "game/game.h"

#include <cstdio>

#include "foundation/cmdline.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "gamedata/opengame.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/platform.h"
#include "graphics/screenshot.h"
#include "game/yetmore2.h"
#include "script/scripterrors.h"

std::string APP_DIR;
std::string PREFSDIR;
bool RUNNING_AS_SLAVE = false;
IPCChannel MASTER_CHANNEL = nullptr;
bool USEPREUNLUMP = false;
std::vector<std::string> MODIFIED_LUMPS;
bool AUTOTESTMODE = false;
bool ALWAYS_ENABLE_DEBUG_KEYS = false;
int32_t AUTOSNAP = 0;

// ---- Options -------------------------------------------------------------------------------

namespace {

int32_t option_autotest(const std::string&) {
    DEBUG("Autotesting mode enabled!");
    AUTOTESTMODE = true;
    USE_SPEED_CONTROL = false;
    return 1;
}

int32_t option_scriptlog(const std::string&) {
    GAM.SCRIPT_LOG.ENABLED = true;
    return 1;
}

int32_t option_debugkeys(const std::string&) {
    DEBUGINFO("--debugkeys used");
    ALWAYS_ENABLE_DEBUG_KEYS = true;
    return 1;
}

int32_t option_autosnap(const std::string& arg) {
    int32_t ticks = 0;
    if (!PARSE_INT(arg, &ticks, true)) {
        DEBUG("WARNING: autosnap argument was ignored because it should be followed by an integer");
        return 1;
    }
    AUTOSNAP = ticks;
    DEBUG("Autosnap mode enabled every " + std::to_string(ticks) + " ticks");
    return 2;
}

int32_t option_slave(const std::string& arg) {
    if (arg.empty()) {
        DEBUG("-slave option ignored because channel not specified");
        return 1;
    }
    if (!channel_open_client(MASTER_CHANNEL, arg)) {
        DEBUG("Failed to open channel '" + arg + "'");
        HOOK_AFTER_ATTACH_TO_MASTER(false);
        // Without its channel the editor cannot be served; that is a failure.
        exit_program(false, 1);
    }
    RUNNING_AS_SLAVE = true;
    DEBUGINFO("Reading commands from master channel '" + arg + "'");
    HOOK_AFTER_ATTACH_TO_MASTER(true);
    return 2;
}

struct PlayerOption {
    const char* name;
    int32_t (*handle)(const std::string& arg);
};

constexpr PlayerOption PLAYER_OPTIONS[] = {
    {"autotest", option_autotest}, {"scriptlog", option_scriptlog}, {"debugkeys", option_debugkeys},
    {"autosnap", option_autosnap}, {"slave", option_slave},
};

}  // namespace

int32_t GAME_SETOPTION(const std::string& opt, const std::string& arg) {
    if (opt == "errlvl") return ERRLVL_SETOPTION(opt, arg);
    for (const PlayerOption& option : PLAYER_OPTIONS)
        if (opt == option.name) return option.handle(arg);
    return 0;
}

// ---- Choosing the game ---------------------------------------------------------------------

bool IS_RPG(const std::string& path) {
    return ENDS_WITH(LCASE_ASCII(path), ".rpg") && REAL_ISFILE(path);
}

bool IS_RPGDIR(const std::string& path) {
    return ISDIR(path) && REAL_ISFILE(TRIM_TRAILING_SLASHES(path) + "/archinym.lmp");
}

bool SELECT_RPG_OR_RPGDIR(const std::string& path) {
    if (IS_RPG(path)) {
        SOURCERPG = ABSOLUTE_PATH(path);
        GAM.AUTORUNGAME = YES;
        USEPREUNLUMP = false;
        return true;
    }
    if (IS_RPGDIR(path)) {
        SOURCERPG = TRIM_TRAILING_SLASHES(ABSOLUTE_PATH(path));
        WORKINGDIR = SOURCERPG;
        GAM.AUTORUNGAME = YES;
        USEPREUNLUMP = true;
        return true;
    }
    return false;
}

bool SEEK_RPG_OR_RPGDIR_AND_SELECT_IT(const std::string& where, const std::string& gamename) {
    const std::string base = TRIM_TRAILING_SLASHES(where) + "/" + gamename;
    return SELECT_RPG_OR_RPGDIR(base + ".rpg") || SELECT_RPG_OR_RPGDIR(base + ".rpgdir");
}

namespace {

// A fresh, empty "playing.tmp": what an earlier game left there goes first.
void make_working_folder() {
    WORKINGDIR = TMPDIR + "playing.tmp";
    if (ISDIR(WORKINGDIR)) {
        DEBUG(WORKINGDIR + " already exists!");
        KILLDIR(WORKINGDIR, true);
    }
    if (ISDIR(WORKINGDIR) || MAKEDIR(WORKINGDIR) != 0) FATALERROR("Couldn't create " + WORKINGDIR);
}

bool choose_from_command_line(const std::vector<std::string>& args, std::string& browse_default) {
    for (const std::string& arg : args) {
        if (SELECT_RPG_OR_RPGDIR(arg)) return true;
        if (ISDIR(arg)) {
            browse_default = ABSOLUTE_PATH(arg);
        } else {
            REPORT_UNRECOGNISED_ARGUMENT(arg);
        }
    }
    return false;
}

}  // namespace

void CHOOSE_GAME(const std::vector<std::string>& args) {
    if (RUNNING_AS_SLAVE && HANDSHAKE_WITH_MASTER()) {
        GAM.AUTORUNGAME = YES;
        USEPREUNLUMP = true;
        return;
    }
    make_working_folder();
    if (!GAM.WANT.RUNGAME.empty()) {
        if (!SELECT_RPG_OR_RPGDIR(GAM.WANT.RUNGAME)) FATALERROR(GAM.WANT.RUNGAME + " disappeared!");
        GAM.STARTED_BY_RUN_GAME = YES;
        GAM.WANT.RUNGAME.clear();
        return;
    }
    std::string browse_default;
    if (choose_from_command_line(args, browse_default)) return;
    if (LCASE_ASCII(EXENAME) != "game" && EXENAME != "qelmarin-game" &&
        SEEK_RPG_OR_RPGDIR_AND_SELECT_IT(APP_DIR, EXENAME))
        return;

    GAM.RETURN_TO_BROWSER = YES;
    SHOW_VIRTUAL_GAMEPAD();
    constexpr int32_t BROWSERPG = 3;
    const std::string chosen = BROWSE(BROWSERPG, browse_default, "", "game_browse_rpg", true);
    HIDE_VIRTUAL_GAMEPAD();
    if (chosen.empty()) EXIT_GRACEFULLY(false);
    if (ISDIR(chosen)) {
        SOURCERPG = TRIM_TRAILING_SLASHES(chosen);
        WORKINGDIR = SOURCERPG;
        USEPREUNLUMP = true;
    } else {
        SOURCERPG = chosen;
        USEPREUNLUMP = false;
    }
}

// ---- Screenshots for automated tests -------------------------------------------------------

void WRITE_CHECKPOINT() {
    static int32_t shots = 0;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05d", shots % 100000);
    shots++;
    BMP_SCREENSHOT(ABSOLUTE_WITH_ORIG_PATH(std::string("checkpoint") + digits, false));
}
