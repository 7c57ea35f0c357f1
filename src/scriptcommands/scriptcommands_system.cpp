// Suspend flags, platform queries, script control and system commands.
#include "scriptcommands/scriptcommands_system.h"

#include <array>
#include <cmath>
#include <string>

#include "foundation/array.h"
#include "foundation/common.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/scripterr.h"
#include "gamedata/scriptnames.h"
#include "graphics/allmodex.h"
#include "graphics/platform.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "script/scripterrors.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_state.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "scriptcommands/scriptcommands_world.h"

// Several bodies here serve more than one command and tell them apart by cmdid, so the numbers
// they test must agree with those in SYSTEM_COMMANDS. Arguments come from RETVALS, answers go to
// SCRIPTRET, and most refusals are reported with SCRIPTERR before an early return. The debug menu
// and the mailing of saves run through system_command_hooks: a hook that is set does the work, and
// an empty one leaves just a line in the debug log. Running another game is passed on to
// CHECK_GAME_EXISTS and RUN_GAME.
SystemCommandHooks system_command_hooks;

void scriptcommands::DEBUG_MENU() {
    if (system_command_hooks.debug_menu) {
        system_command_hooks.debug_menu();
        return;
    }
    DEBUG("debugmenu: no debug menu in this build");
}

void scriptcommands::EMAIL_SAVE_TO_DEVELOPER(int32_t saveslot, const std::string& prefix, const std::string& subject,
                                              const std::string& message) {
    if (system_command_hooks.email_save_to_developer) {
        system_command_hooks.email_save_to_developer(saveslot, prefix, subject, message);
        return;
    }
    DEBUG("emailsavegame: not supported on this platform");
}

namespace {

// What each suspend command does to its bit of genSuspendBits.
enum class SuspendAct { set, clear, query };
// Ties one command number to a bit and an action. Rows may share a bit, as 6, 8 and 631 do for
// suspendPlayer.
struct SuspendRow {
    int32_t id, bit;
    SuspendAct act;
};
// Each id needs an entry in SYSTEM_COMMANDS as well, or its row is never reached; an entry sent to
// cmd_suspend without a row here does nothing.
constexpr SuspendRow SUSPEND_ROWS[] = {
    {6, suspendPlayer, SuspendAct::set},
    {8, suspendPlayer, SuspendAct::clear},
    {27, suspendOverlay, SuspendAct::set},
    {65, suspendOverlay, SuspendAct::clear},
    {551, suspendDoors, SuspendAct::set},
    {552, suspendDoors, SuspendAct::clear},
    {631, suspendPlayer, SuspendAct::query},
    {632, suspendNpcs, SuspendAct::query},
    {633, suspendObstruction, SuspendAct::query},
    {634, suspendHeroWalls, SuspendAct::query},
    {635, suspendNpcWalls, SuspendAct::query},
    {636, suspendCaterpillar, SuspendAct::query},
    {637, suspendDoors, SuspendAct::query},
    {638, suspendRandomEnemies, SuspendAct::query},
    {639, suspendBoxAdvance, SuspendAct::query},
    {640, suspendOverlay, SuspendAct::query},
    {641, suspendAmbientMusic, SuspendAct::query},
    {642, suspendTimers, SuspendAct::query},
};

void cmd_suspend(int32_t cmdid) {
    for (const SuspendRow& row : SUSPEND_ROWS) {
        if (row.id != cmdid) continue;
        if (row.act == SuspendAct::query) {
            // Scripts get a plain 1 or 0, whatever non-zero value READBIT gives for a set bit.
            SCRIPTRET = READBIT(GEN, genSuspendBits, row.bit) != 0 ? 1 : 0;
        } else {
            SETBIT(GEN, genSuspendBits, row.bit, row.act == SuspendAct::set ? 1 : 0);
        }
        return;
    }
}

void cmd_platform(int32_t cmdid) {
    // Any number other than 554 and 555 falls to the last test, so a further platform command
    // needs its own branch before that one.
    const bool yes = cmdid == 554 ? RUNNING_ON_MOBILE() : cmdid == 555 ? RUNNING_ON_CONSOLE() : RUNNING_ON_OUYA();
    SCRIPTRET = yes ? 1 : 0;
}

void cmd_gamescreensize(int32_t cmdid) {
    SCRIPTRET = GEN[cmdid == 643 ? genResolutionX : genResolutionY];
}

void cmd_speedcontrol(int32_t cmdid) {
    // One comparison serves both commands: 647 turns speed control on and 648 turns it off.
    USE_SPEED_CONTROL = cmdid == 647;
}

void cmd_battlemenuspause(int32_t) {
    SCRIPTRET = PREFBIT(prefPauseOnAllMenus) != NO ? 1 : 0;
}

void cmd_setbattlemenuspause(int32_t) {
    SETPREFBIT(prefPauseOnAllMenus, RETVALS[0] != 0 ? YES : NO);
}

void cmd_currentvehicle(int32_t) {
    SCRIPTRET = VSTATE.ACTIVE != NO ? VSTATE.ID : -1;
}

void cmd_currentvehiclenpc(int32_t) {
    // An NPC reference is -1 minus the index, so index 0 is -1 and index 4 is -5. As 0 is
    // therefore no reference, it can stand for having no active vehicle.
    SCRIPTRET = VSTATE.ACTIVE != NO ? -1 - VSTATE.NPC : 0;
}

void cmd_setlastsaveslot(int32_t) {
    // 0 is accepted without the slot check; a refused slot leaves LASTSAVESLOT as it was.
    if (RETVALS[0] == 0 || scriptcommands::VALID_SAVE_SLOT(RETVALS[0])) LASTSAVESLOT = RETVALS[0];
}

void cmd_nextnpcreference(int32_t) {
    const int32_t ref = RETVALS[0];
    if (ref > 0) {
        SCRIPTERR(CURRENT_COMMAND_NAME() + ": invalid npc reference " + std::to_string(ref), 5);
        return;
    }
    // The scan begins just after the NPC that ref names: -3 is index 2, so it starts at 3, while 0
    // starts at index 0. A script can walk the NPCs by feeding each answer back in. Negating in 64
    // bits avoids the overflow -2147483648 would cause in 32. Entries with an ID of 0 or below are
    // passed over.
    for (int64_t i = -static_cast<int64_t>(ref); i < static_cast<int64_t>(NPC.size()); i++) {
        if (NPC[i].ID > 0) {
            SCRIPTRET = static_cast<int32_t>(-1 - i);
            return;
        }
    }
}

void cmd_runscriptbyid(int32_t) {
    const int32_t id = RETVALS[0];
    const int32_t argc = COMMAND_ARGC();
    std::array<int32_t, MAX_COMMAND_ARGS> args{};
    // Copied out before RUNSCRIPT, so the values do not depend on what starting a script does to
    // RETVALS. Argument 0 is the script's id, so argument 1 becomes the new script's argument 0.
    for (int32_t i = 1; i < argc && i < MAX_COMMAND_ARGS; i++) args[i - 1] = RETVALS[i];
    if (RUNSCRIPT(id, false, false, "indirect") == 1) {
        // The new instance is on top: SETSCRIPTARG drops what it has no room for.
        for (int32_t i = 0; i + 1 < argc && i + 1 < MAX_COMMAND_ARGS; i++) SETSCRIPTARG(i, args[i]);
        return;
    }
    SCRIPTERR("run script by id failed loading " + std::to_string(id), 6);
    SCRIPTRET = -1;
}

void cmd_scripterror(int32_t) {
    // -1 stands for no message and is caught before PLOTSTR_ARG checks it as a string id.
    if (RETVALS[0] == -1) {
        SCRIPTERR("(Triggered with \"scripterror\", no message)", 5);
        return;
    }
    if (const std::string* s = PLOTSTR_ARG(0, 5)) SCRIPTERR("(Triggered with \"scripterror\"):\n" + *s, 5);
}

void cmd_getscriptname(int32_t) {
    std::string* s = PLOTSTR_ARG(0, 5);
    if (!s) return;
    const std::string name = SCRIPTNAME(RETVALS[1]);
    // A name beginning with a bracket is taken as the sign of an unknown script ID; the target
    // string then keeps its old text.
    if (!name.empty() && name[0] == '[') {
        SCRIPTERR("getscriptname: invalid script ID " + std::to_string(RETVALS[1]), 5);
        return;
    }
    *s = name;
}

void cmd_getcallingscriptid(int32_t) {
    if (RETVALS[0] < 1) {
        SCRIPTERR("get calling script id: expected a depth of at least 1", 5);
        return;
    }
    SCRIPTRET = ANCESTOR_SCRIPT_ID(NOWSCRIPT, RETVALS[0]);
}

void cmd_multdiv(int32_t) {
    const int32_t a = RETVALS[0], b = RETVALS[1], c = RETVALS[2];
    if (c == 0) {
        SCRIPTERR("division by zero: " + std::to_string(a) + "*" + std::to_string(b) + "/0", 5);
        return;
    }
    // The cast makes the whole product a double: 100000 * 100000 / 50000 gives 200000, though the
    // product alone would overflow an int32_t.
    double v = static_cast<double>(a) * b / c;
    // Clamped before the conversion, because turning a double outside the int32_t range into an
    // integer is undefined. At the top end the added half is floored away again, leaving
    // 2147483647.
    v = std::fmin(std::fmax(v, -2147483648.0), 2147483647.0);
    // Halves go upward: 3.5 becomes 4 and -3.5 becomes -3.
    SCRIPTRET = static_cast<int32_t>(std::floor(v + 0.5));
}

void cmd_checkpoint(int32_t) {
    if (AUTOTESTMODE) {
        WRITE_CHECKPOINT();
    } else {
        DEBUG("_checkpoint ignored");
    }
}

void cmd_debugmenu(int32_t) {
    // A named object, so that it lives until the menu has returned; a temporary would be gone
    // before the menu opened.
    ModalScreenTiming timing;
    scriptcommands::DEBUG_MENU();
}

// An invalid string gives an empty text; -1 names none.
std::string optional_string(int32_t id) {
    // -1 is tested first, so leaving a text out never reaches the id check.
    if (id == -1 || !VALID_PLOTSTR(id, 4)) return std::string();
    return PLOTSTR[id].S;
}

void cmd_emailsavegame(int32_t) {
    const int32_t slot = RETVALS[0];
    if (slot != 0 && !scriptcommands::VALID_SAVE_SLOT(slot)) return;
    const std::string subject = optional_string(RETVALS[1]);
    const std::string message = optional_string(RETVALS[2]);
    // The slot is passed on counted from 0: script slot 1 becomes 0, and slot 0, which skips the
    // check above, becomes -1.
    scriptcommands::EMAIL_SAVE_TO_DEVELOPER(slot - 1, "", subject, message);
}

void cmd_gameexists(int32_t) {
    SCRIPTRET = CHECK_GAME_EXISTS();
}

void cmd_rungame(int32_t) {
    RUN_GAME();
}

// Serves commands 553 and 595, whose answer does not depend on any state.
void cmd_answer_one(int32_t) {
    SCRIPTRET = 1;
}

// Commands 596 and 597 are registered but have no effect and leave SCRIPTRET alone.
void cmd_nothing(int32_t) {}

constexpr ScriptCommandEntry SYSTEM_COMMANDS[] = {
    {6, cmd_suspend},
    {8, cmd_suspend},
    {27, cmd_suspend},
    {65, cmd_suspend},
    {176, cmd_runscriptbyid},
    {516, cmd_checkpoint},
    {551, cmd_suspend},
    {552, cmd_suspend},
    {553, cmd_answer_one},
    {554, cmd_platform},
    {555, cmd_platform},
    {566, cmd_scripterror},
    {567, cmd_getscriptname},
    {568, cmd_getcallingscriptid},
    {570, cmd_battlemenuspause},
    {571, cmd_setbattlemenuspause},
    {595, cmd_answer_one},
    {596, cmd_nothing},
    {597, cmd_nothing},
    {598, cmd_nextnpcreference},
    {600, cmd_platform},
    {604, cmd_emailsavegame},
    {618, cmd_debugmenu},
    {620, cmd_rungame},
    {627, cmd_gameexists},
    {631, cmd_suspend},
    {632, cmd_suspend},
    {633, cmd_suspend},
    {634, cmd_suspend},
    {635, cmd_suspend},
    {636, cmd_suspend},
    {637, cmd_suspend},
    {638, cmd_suspend},
    {639, cmd_suspend},
    {640, cmd_suspend},
    {641, cmd_suspend},
    {642, cmd_suspend},
    {643, cmd_gamescreensize},
    {644, cmd_gamescreensize},
    {647, cmd_speedcontrol},
    {648, cmd_speedcontrol},
    {649, cmd_multdiv},
    {666, cmd_currentvehicle},
    {667, cmd_currentvehiclenpc},
    {674, cmd_setlastsaveslot},
};

}  // namespace

void register_system_commands() {
    REGISTER_SCRIPT_COMMANDS("system", SYSTEM_COMMANDS);
}
