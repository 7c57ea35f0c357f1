// Running another game.
#include "scriptcommands/scriptcommands_state.h"

#include <string>

#include "foundation/files.h"
#include "foundation/paths.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "gamedata/scripterr.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "script/scripterrors.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands_validators.h"

// Both routines turn the script string into a path with FIND_FILE_PORTABLY. CHECK_GAME_EXISTS only
// tests that path, while RUN_GAME goes on to select the game and leave a request for the main
// loop.
int32_t CHECK_GAME_EXISTS() {
    if (!VALID_PLOTSTR(RETVALS[0], 5)) return 0;
    const std::string path = FIND_FILE_PORTABLY(PLOTSTR[RETVALS[0]].S);
    return IS_RPG(path) || IS_RPGDIR(path) ? 1 : 0;
}

void RUN_GAME() {
    if (!VALID_PLOTSTR(RETVALS[0], 6)) return;
    // Tested before the path is looked up, so test play gets this report even for a missing game.
    if (RUNNING_AS_SLAVE) {
        SCRIPTERR("Sorry, you can't use " + CURRENT_COMMAND_NAME() + " while Testing Game", 5);
        return;
    }
    const std::string path = FIND_FILE_PORTABLY(PLOTSTR[RETVALS[0]].S);
    if (!ISFILE(path) && !ISDIR(path)) {
        // Here path holds the reason the lookup failed, so it serves as the message text.
        SCRIPTERR(INTERPRETER_CONTEXT_NAME() + path, 6);
        return;
    }
    if (!SELECT_RPG_OR_RPGDIR(path)) {
        SCRIPTERR(INTERPRETER_CONTEXT_NAME() + "Not a valid game: " + path, 6);
        return;
    }
    GAM.WANT.RUNGAME = path;
    SCRIPT_START_WAITING(0, 0);
}
