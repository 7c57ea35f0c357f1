// The command frame: the jump table and its registrations, the wait
// processor, the scripts' key state, the key-press trigger and the commands
// that only wait or end play.
#include "scriptcommands/scriptcommands.h"

#include <array>
#include <cstring>
#include <string>

#include "backends/input.h"
#include "foundation/array.h"
#include "foundation/common.h"
#include "foundation/errors.h"
#include "game/game.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/moresubs_reset.h"
#include "game/pathfinding.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/scripterr.h"
#include "gamedata/scriptnames.h"
#include "script/oldzvinterpreter.h"
#include "script/scripterrors.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands_heropictures.h"
#include "scriptcommands/scriptcommands_herostats.h"
#include "scriptcommands/scriptcommands_herowalking.h"
#include "scriptcommands/scriptcommands_input.h"
#include "scriptcommands/scriptcommands_items.h"
#include "scriptcommands/scriptcommands_menuhandles.h"
#include "scriptcommands/scriptcommands_npcmovement.h"
#include "scriptcommands/scriptcommands_npcrefs.h"
#include "scriptcommands/scriptcommands_npcs.h"
#include "scriptcommands/scriptcommands_party.h"
#include "scriptcommands/scriptcommands_screen.h"
#include "scriptcommands/scriptcommands_slicecontainers.h"
#include "scriptcommands/scriptcommands_slicegeometry.h"
#include "scriptcommands/scriptcommands_slicehandles.h"
#include "scriptcommands/scriptcommands_slicemotion.h"
#include "scriptcommands/scriptcommands_slicesprites.h"
#include "scriptcommands/scriptcommands_sliceshapes.h"
#include "scriptcommands/scriptcommands_slicetree.h"
#include "scriptcommands/scriptcommands_sound.h"
#include "scriptcommands/scriptcommands_spellsequip.h"
#include "scriptcommands/scriptcommands_strings.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "scriptcommands/scriptcommands_world.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"

namespace {

// Suspend bits of genSuspendBits and camera modes the waits test.
constexpr int32_t SUSPEND_NPCS = 0;
// Tested twice: while the bit is set waitfortextbox starts no wait, and setting it during a wait
// ends that wait.
constexpr int32_t SUSPEND_BOX_ADVANCE = 7;
constexpr int32_t CAMERA_PAN = 2;
constexpr int32_t CAMERA_FOCUS = 3;
// The general map word of the map's key-press script.
constexpr int32_t GMAP_ONKEYPRESS_SCRIPT = 15;

constexpr int32_t SC_ALT_UNFILTERED = 56;
// Upper end of the codes a script may pass. SCRIPT_KEYVAL and cmd_waitforkey both refuse anything
// outside -8 to 163.
constexpr int32_t LAST_SCRIPT_SCANCODE = 163;
constexpr int32_t FIRST_SCRIPT_SCANCODE = -8;
// Codes from here up are read through JOYKEYVAL, lower ones through KEYVAL.
constexpr int32_t FIRST_JOY_SCANCODE = 128;
// Lies inside the accepted range, so it passes cmd_waitforkey's range check like a real key.
constexpr int32_t ANY_KEY = -1;
constexpr int32_t CTL_CANCEL = -7;

// Ids whose commands wait (the wait processor's rows).
enum WaitingCommand : int32_t {
    // The values are command ids. PROCESS_WAIT_CONDITIONS compares them with the waiting
    // instance's CURVALUE, so each must equal the id under which its command is registered.
    cmdWait = 1,
    cmdWaitForAll = 2,
    cmdWaitForHero = 3,
    cmdWaitForNpc = 4,
    cmdWaitForKey = 9,
    cmdUseDoor = 15,
    cmdFightFormation = 16,
    cmdUseNpc = 35,
    cmdWaitForCamera = 42,
    cmdWaitForTextBox = 59,
    cmdTeleportToMap = 61,
    cmdGameOver = 73,
    cmdLoadFromSlot = 174,
    cmdLoadMenu = 234,
    cmdWaitForScancode = 244,
    cmdResetGame = 438,
    cmdWaitForSlice = 508,
    cmdWaitForDissolve = 575,
    cmdRunGame = 620,
};

bool gen_bit(int32_t word, int32_t bit) {
    return READBIT(GEN, word, bit) != 0;
}

bool camera_is_moving() {
    return GEN[genCameraMode] == CAMERA_PAN || GEN[genCameraMode] == CAMERA_FOCUS;
}

// Does not check the rank; callers must pass 0 to 3. A hero between two steps of a path counts as
// moving even when XGO and YGO are both 0.
bool hero_is_still(int32_t rank) {
    return HEROW[rank].XGO == 0 && HEROW[rank].YGO == 0 && !HERO_IS_PATHFINDING(rank);
}

bool npc_is_still(const NPCINST& npc) {
    return npc.XGO == 0 && npc.YGO == 0;
}

bool npc_pathfinding(const NPCINST& npc) {
    return npc.PATHOVER.OVERRIDE != NPCOVERRIDEMOVE::NONE;
}

// The condition of waitforall. An NPC's own steps count only while the NPC suspend bit is set;
// otherwise NPCs that wander by themselves could keep the wait open for good. A pathfinding NPC
// holds the wait in either case, as does a panning or focusing camera.
bool all_walkers_still() {
    for (int32_t rank = 0; rank < 4; rank++)
        if (!hero_is_still(rank)) return false;
    const bool npcs_suspended = gen_bit(genSuspendBits, SUSPEND_NPCS);
    for (const NPCINST& npc : NPC) {
        // Entries with an ID of 0 or below take no part in the test.
        if (npc.ID <= 0) continue;
        if (npcs_suspended && !npc_is_still(npc)) return false;
        if (npc_pathfinding(npc)) return false;
    }
    return !camera_is_moving();
}

// ---- The key waits ---------------------------------------------------------------------------

// One tick's test of waitforkey and waitforscancode; it ends the wait at most once.
void test_key_wait(SCRIPTINST& inst) {
    // With touch text boxes on and a box showing, a click (bit 0) ends the wait whichever key it
    // asked for, and the keys are not looked at in that tick.
    if (TXT.SHOWING != NO && USE_TOUCH_TEXTBOXES() != NO && (READMOUSE().clicks & 1)) {
        SCRIPT_STOP_WAITING(0);
        return;
    }
    A_SCRIPT_WANTS_KEYS();
    if (inst.WAITARG != ANY_KEY) {
        // The value must exceed 1: a key that reads just 1 does not end the wait. A wait for
        // cancel (-7) also accepts code 56, so KEYVAL(56) == 2 ends it although KEYVAL(-7) is 0.
        if (KEYVAL(inst.WAITARG) > 1 || (inst.WAITARG == CTL_CANCEL && KEYVAL(SC_ALT_UNFILTERED) > 1))
            SCRIPT_STOP_WAITING(0);
        return;
    }
    int32_t key = ANYKEYPRESSED(true, false, 1);
    // Code 56 takes precedence over whatever ANYKEYPRESSED found. The key ending an any-key wait
    // is passed on as its result, while a wait for one given key passes 0; a key of 0 here means
    // nothing was pressed and the wait goes on.
    if (KEYVAL(SC_ALT_UNFILTERED) > 1) key = SC_ALT_UNFILTERED;
    if (key != 0) SCRIPT_STOP_WAITING(key);
}

// ---- The commands of the frame ---------------------------------------------------------------

void cmd_noop(int32_t) {
    SCRIPTERR("encountered clean noop", 1);
}

void cmd_wait(int32_t) {
    // An argument of 0 or less starts no wait. The wait processor counts down before it compares,
    // so 3 goes 2, 1, 0 and ends at the third test.
    if (RETVALS[0] >= 1) SCRIPT_START_WAITING(RETVALS[0], 0);
}

// waitforall, waitforcamera: the argument is kept but never read.
void cmd_wait_always(int32_t) {
    SCRIPT_START_WAITING(RETVALS[0], 0);
}

void cmd_waitforhero(int32_t) {
    // An invalid rank starts no wait.
    if (VALID_HERO_CATERPILLAR_RANK(RETVALS[0])) SCRIPT_START_WAITING(RETVALS[0], 0);
}

void cmd_waitfornpc(int32_t) {
    const int32_t ref = RETVALS[0];
    const int32_t last_definition = static_cast<int32_t>(NPCS.size()) - 1;
    // Accepts negative references down to -MAX_NPC_INSTANCES and definition numbers up to the last
    // one; with 5 definitions that is 4. The current map goes along as the second argument so that
    // the wait processor can end the wait once the map has changed.
    if (ref >= -MAX_NPC_INSTANCES && ref <= last_definition) SCRIPT_START_WAITING(ref, GAM.MAP.ID);
}

void cmd_waitforkey(int32_t cmdid) {
    int32_t key = RETVALS[0];
    // Applies to waitforkey alone: waitforscancode shares this body but keeps its argument as
    // given. Negative values are left as they are too.
    if (cmdid == cmdWaitForKey && !SCRIPTS_USE_CC_SCANCODES && key >= 0) {
        // Scripts compiled before the controls had scancodes passed small
        // numbers for them.
        if (key == 99) {
            key = ANY_KEY;
        } else if (key <= 5) {
            // Maps 0 to 5 onto the control codes -2 to -7; 5 gives -7, which is CTL_CANCEL.
            key = -2 - key;
        } else {
            // Reached by 6 and above except 99. A script passing 57 gets the error and then waits
            // for any key. Since the value is replaced before the range check, even 500 ends up as
            // an any-key wait here.
            key = ANY_KEY;
            SCRIPTERR("You wrongly passed a scancode (eg. key:space) to the 'wait for key' command. This was "
                      "equivalent to 'anykey', but 'wait for key' now genuinely supports scancodes. if you "
                      "reimport your scripts, this will wait for that key instead of for anykey.",
                      5);
        }
    }
    // Out of range means an error and no wait, so nothing outside -8 to 163 reaches test_key_wait
    // from here.
    if (key < FIRST_SCRIPT_SCANCODE || key > LAST_SCRIPT_SCANCODE) {
        SCRIPTERR("Unrecognised scancode " + std::to_string(key), 5);
        return;
    }
    SCRIPT_START_WAITING(key, 0);
}

void cmd_waitfortextbox(int32_t) {
    // Does not look at whether a box is showing; without one the wait starts and the wait
    // processor ends it at its first test.
    if (!gen_bit(genSuspendBits, SUSPEND_BOX_ADVANCE)) SCRIPT_START_WAITING(RETVALS[0], 0);
}

void cmd_gameover(int32_t) {
    // Only raises a flag. The wait started next has no end condition in PROCESS_WAIT_CONDITIONS,
    // which holds the script at this command until play stops.
    GAM.QUIT = YES;
    SCRIPT_START_WAITING(0, 0);
}

void cmd_resetgame(int32_t) {
    GAM.WANT.RESETGAME = YES;
    // Without a current command there are no arguments. The bound limits the copy below to
    // MAX_COMMAND_ARGS values, and assign drops those of an earlier request.
    const int32_t argc = CURCMD ? CURCMD->ARGC : 0;
    GAM.WANT.SCRIPT_ARGS.assign(RETVALS, RETVALS + BOUND(argc, 0, MAX_COMMAND_ARGS));
    SCRIPT_START_WAITING(0, 0);
}

// The two key waits share one body, which tells them apart by the id it is passed. Ids such as
// cmdUseDoor are not registered here, though the wait processor below has cases for them.
constexpr ScriptCommandEntry FRAME_COMMANDS[] = {
    {0, cmd_noop},
    {cmdWait, cmd_wait},
    {cmdWaitForAll, cmd_wait_always},
    {cmdWaitForHero, cmd_waitforhero},
    {cmdWaitForNpc, cmd_waitfornpc},
    {cmdWaitForKey, cmd_waitforkey},
    {cmdWaitForCamera, cmd_wait_always},
    {cmdWaitForTextBox, cmd_waitfortextbox},
    {cmdGameOver, cmd_gameover},
    {cmdWaitForScancode, cmd_waitforkey},
    {cmdResetGame, cmd_resetgame},
};

// ---- The registry ----------------------------------------------------------------------------

const char* FAMILY_OF[SCRIPT_COMMAND_COUNT] = {};

// Must stay constexpr: the constinit table below needs its value at compile time. The array starts
// with null entries, and the loop replaces every one.
constexpr std::array<ScriptCommandBody, SCRIPT_COMMAND_COUNT> all_default() {
    std::array<ScriptCommandBody, SCRIPT_COMMAND_COUNT> table{};
    for (ScriptCommandBody& body : table) body = SCRIPT_COMMAND_DEFAULT;
    return table;
}

}  // namespace

// Constant-initialised, so that a command run before any registration (a
// test, a script started early) meets the default body, never a null entry.
constinit std::array<ScriptCommandBody, SCRIPT_COMMAND_COUNT> SCRIPT_COMMAND_TABLE = all_default();

// currentmap, camerapixelx, camerapixely, lastsaveslot, currentsong,
// soundslots, partymoney, lastformation, inputtextenabled, battlemenuspause,
// randombattlecountdown, currentvehicle, currentvehiclenpc, textboxspeaker.
constexpr std::array<int32_t, 14> PURE_SCRIPT_COMMANDS = {80, 142, 143, 167, 203, 237, 249,
                                                          316, 533, 570, 621, 666, 667, 675};

namespace {
// Runs at compile time, so an id in the list beyond the end of the table stops the build instead
// of writing out of bounds.
constexpr std::array<bool, SCRIPT_COMMAND_COUNT> pure_flags() {
    std::array<bool, SCRIPT_COMMAND_COUNT> flags{};
    for (int32_t id : PURE_SCRIPT_COMMANDS) flags[size_t(id)] = true;
    return flags;
}
}  // namespace

constexpr std::array<bool, SCRIPT_COMMAND_COUNT> SCRIPT_COMMAND_PURE = pure_flags();

// ---- Dispatch ------------------------------------------------------------------------------

void SCRIPT_FUNCTIONS(int32_t cmdid) {
    // Cleared first so that a command which sets no result yields 0 and not the value left by the
    // one before it.
    SCRIPTRET = 0;
    // The unsigned comparison covers both ends at once: -1 turns into 4294967295, which is above
    // the last id.
    if (static_cast<uint32_t>(cmdid) > static_cast<uint32_t>(LAST_SCRIPT_COMMAND)) {
        SCRIPT_COMMAND_DEFAULT(cmdid);
        return;
    }
    SCRIPT_COMMAND_TABLE[cmdid](cmdid);
}

// Fills every table entry that no family has registered and also serves ids outside the table. It
// only reports the error; SCRIPTRET keeps the 0 set by SCRIPT_FUNCTIONS.
void SCRIPT_COMMAND_DEFAULT(int32_t cmdid) {
    SCRIPTERR("Unsupported script command " + std::to_string(cmdid) + " " + COMMANDNAME(cmdid) +
                  ". Try downloading the latest version of the QELMARIN.",
              7);
}

// Puts a family's bodies into the table. A bad entry is reported and skipped while the rest still
// go in. The family pointer is stored, not the text, so the name must outlive the registry, as a
// string literal does.
void REGISTER_SCRIPT_COMMANDS(const char* family, std::span<const ScriptCommandEntry> entries) {
    for (const ScriptCommandEntry& e : entries) {
        if (e.id < 0 || e.id > LAST_SCRIPT_COMMAND) {
            showbug(std::string("REGISTER_SCRIPT_COMMANDS: ") + family + " registers id " + std::to_string(e.id));
            continue;
        }
        const char* holder = FAMILY_OF[e.id];
        // The first holder keeps an id. Registering the same body again under the same family name
        // passes, so a repeated start-up does no harm; another family, or another body from the
        // same family, is refused. Names are compared by content because equal literals may have
        // different addresses.
        if (holder && (std::strcmp(holder, family) != 0 || SCRIPT_COMMAND_TABLE[e.id] != e.body)) {
            showbug(std::string("REGISTER_SCRIPT_COMMANDS: ") + family + " registers id " + std::to_string(e.id) +
                    ", which " + holder + " holds");
            continue;
        }
        SCRIPT_COMMAND_TABLE[e.id] = e.body;
        FAMILY_OF[e.id] = family;
    }
}

const char* SCRIPT_COMMAND_FAMILY(int32_t id) {
    // Null stands both for an id outside the table and for one nobody registered.
    return id >= 0 && id <= LAST_SCRIPT_COMMAND ? FAMILY_OF[id] : nullptr;
}

void stop_fibre_timing() {
    // The hook is null until the script tools are installed, hence the second test.
    if (SCRIPTPROFILING && interpreter_hooks.stop_fibre_timing) interpreter_hooks.stop_fibre_timing();
}

void start_fibre_timing() {
    if (SCRIPTPROFILING && interpreter_hooks.start_fibre_timing) interpreter_hooks.start_fibre_timing();
}

// ---- Waiting -------------------------------------------------------------------------------

void PROCESS_WAIT_CONDITIONS() {
    // Tests only the top script instance; with no script running there is nothing to do.
    if (NOWSCRIPT < 0) return;
    SCRIPTINST& inst = SCRIPTINSTS[NOWSCRIPT];
    if (inst.WAITING == WAITINGONTICK) {
        // Counts down before comparing, so an argument of 1 or less ends the wait at this very
        // test.
        if (--inst.WAITARG <= 0) SCRIPT_STOP_WAITING(0);
        return;
    }
    if (inst.WAITING != WAITINGONCMD) return;
    // Each case ends the wait at most once and returns.
    switch (inst.CURVALUE) {
        case cmdWait:
            if (--inst.WAITARG < 1) SCRIPT_STOP_WAITING(0);
            return;
        case cmdWaitForAll:
            if (all_walkers_still()) SCRIPT_STOP_WAITING(0);
            return;
        case cmdWaitForHero:
            // hero_is_still indexes HEROW with this number unchecked, so a bad rank has to be
            // caught here. Ending the wait as well keeps the script from repeating the error every
            // tick.
            if (inst.WAITARG < 0 || inst.WAITARG > 3) {
                SCRIPTERR("waiting for nonexistant hero " + std::to_string(inst.WAITARG), 8);
                SCRIPT_STOP_WAITING(0);
            } else if (hero_is_still(inst.WAITARG)) {
                SCRIPT_STOP_WAITING(0);
            }
            return;
        case cmdWaitForNpc: {
            // The reference is resolved anew at every test, because the NPC may vanish during the
            // wait. The -1 and map checks must stay ahead of the NPC lookups: -1 is no index, and
            // on another map the same reference could mean a different NPC.
            const int32_t npcnum = GETNPCREF(inst.WAITARG, 0);
            if (npcnum == -1 || GAM.MAP.ID != inst.WAITARG2 ||
                (npc_is_still(NPC[npcnum]) && !npc_pathfinding(NPC[npcnum])))
                SCRIPT_STOP_WAITING(0);
            return;
        }
        case cmdWaitForKey:
        case cmdWaitForScancode:
            test_key_wait(inst);
            return;
        case cmdUseDoor:
        case cmdUseNpc:
        case cmdTeleportToMap:
            // The main loop acted on the request between the two tests.
            SCRIPT_STOP_WAITING(0);
            return;
        case cmdFightFormation:
            // Passes the battle's outcome on as exactly 1 or 0, whatever nonzero value WONBATTLE
            // holds.
            SCRIPT_STOP_WAITING(GAM.WONBATTLE != NO ? 1 : 0);
            return;
        case cmdWaitForCamera:
            if (!camera_is_moving()) SCRIPT_STOP_WAITING(0);
            return;
        case cmdWaitForTextBox:
            if (TXT.SHOWING == NO || gen_bit(genSuspendBits, SUSPEND_BOX_ADVANCE)) SCRIPT_STOP_WAITING(0);
            return;
        case cmdGameOver:
        case cmdLoadFromSlot:
        case cmdLoadMenu:
        case cmdResetGame:
        case cmdRunGame:
            // Play ends, loads, resets or switches games, which ends the script.
            return;
        case cmdWaitForSlice: {
            // The slice may be deleted while the script waits. The handle is therefore checked
            // before PLOTSLICES is read, and an invalid one ends the wait.
            if (!VALID_PLOTSLICE(inst.WAITARG, 2)) {
                SCRIPT_STOP_WAITING(0);
                return;
            }
            const Slice* sl = PLOTSLICES[inst.WAITARG];
            // Both velocities and the remaining target ticks must be 0, so a slice with no
            // velocity but TargTicks at 5 still counts as moving.
            if (sl->Velocity.X == 0 && sl->Velocity.Y == 0 && sl->TargTicks == 0) SCRIPT_STOP_WAITING(0);
            return;
        }
        case cmdWaitForDissolve:
            // The order of the two tests matters: an invalid handle ends the wait before
            // PLOTSLICES is read.
            if (!VALID_PLOTSPRITE(inst.WAITARG, 2) || !SpriteSliceIsDissolving(PLOTSLICES[inst.WAITARG], true))
                SCRIPT_STOP_WAITING(0);
            return;
        default:
            // Reached when a command starts a wait without having a case above. The wait is ended
            // so that the script does not hang; a new waiting command needs its own case here.
            SCRIPTERR("illegal wait substate " + std::to_string(inst.CURVALUE), 8);
            SCRIPT_STOP_WAITING(0);
            return;
    }
}

// ---- Keys ----------------------------------------------------------------------------------

namespace {

// The key on the other side of the keyboard that means the same, or 0.
int32_t numpad_twin(int32_t key) {
    // The two blocks of codes lie 33 apart: 72 gives 105, and 105 gives 72 through the next line.
    // The pairs in the switch do not follow that distance and are listed one by one in both
    // directions.
    if (key >= 71 && key <= 83) return key + 33;
    if ((key >= 104 && key <= 106) || (key >= 108 && key <= 110) || (key >= 112 && key <= 116)) return key - 33;
    switch (key) {
        case 53: return 102;
        case 102: return 53;
        case 28: return 103;
        case 103: return 28;
        case 69: return 118;
        case 118: return 69;
        default: return 0;
    }
}

// The control a key drives, or 0.
int32_t control_of(int32_t key) {
    // The results are the same negative codes that waitforkey takes for controls, for example 1
    // gives -7, CTL_CANCEL.
    switch (key) {
        case 72: return -2;
        case 80: return -3;
        case 75: return -4;
        case 77: return -5;
        case 28: return -6;
        case 1: return -7;
        default: return 0;
    }
}

}  // namespace

// Combines the key's own state with that of its twins by OR, so a bit set on any of them shows in
// the result. With both preferences off, key 28 yields KEYVAL(28) | KEYVAL(103) | KEYVAL(-6).
// Twins are not followed further: 103 adds 28 but not control -6.
int32_t SCRIPT_KEYVAL(int32_t key, int32_t joynum) {
    if (key < FIRST_SCRIPT_SCANCODE || key > LAST_SCRIPT_SCANCODE) {
        SCRIPTERR(CURRENT_COMMAND_NAME() + ": invalid scancode keyval(" + std::to_string(key) + ")", 4);
        return 0;
    }
    // joynum matters only for codes from 128 up. These have no entry in either twin table, so the
    // steps below leave them unchanged.
    int32_t ret = key < FIRST_JOY_SCANCODE ? KEYVAL(key) : JOYKEYVAL(KEYBD_TO_JOY_SCANCODE(key), joynum, 0, 0, false);
    // The preferences are negative: setting the bit turns the twins off.
    if (PREFBIT(prefNoNumpadTwins) == NO) {
        if (const int32_t twin = numpad_twin(key)) ret |= KEYVAL(twin);
    }
    if (PREFBIT(prefNoControlTwins) == NO) {
        if (const int32_t control = control_of(key)) ret |= KEYVAL(control);
    }
    return ret;
}

void scriptcommands::TRIGGER_ONKEYPRESS_SCRIPT() {
    // Has to come before the key test, which passes MOUSE_ENABLED to ANYKEYPRESSED. It is switched
    // on here but not off again.
    if (GET_GEN_BOOL("/mouse/move_hero")) GAM.MOUSE_ENABLED = YES;
    // Here any nonzero value of code 56 counts, while the key waits ask for more than 1.
    const bool pressed = ANYKEYPRESSED(true, GAM.MOUSE_ENABLED != NO, 0) != 0 || KEYVAL(SC_ALT_UNFILTERED) > 0;
    if (!pressed) return;
    // While the top script sits in waitforkey the key press belongs to that wait and starts no
    // on-key script. A waitforscancode does not hold the trigger back.
    if (NOWSCRIPT >= 0 && SCRIPTINSTS[NOWSCRIPT].WAITING == WAITINGONCMD &&
        SCRIPTINSTS[NOWSCRIPT].CURVALUE == cmdWaitForKey)
        return;
    // The map's own script comes first, with the game-wide default behind it; 0 means neither is
    // set.
    const int32_t script = TRIGGER_OR_DEFAULT(gmap_word(GMAP_ONKEYPRESS_SCRIPT), GEN[genDefaultOnKeypressScript]);
    if (script != 0) TRIGGER_SCRIPT(script, 1, true, "on-key", "", MAINFIBREGROUP, 0);
}

// ---- Start-up ------------------------------------------------------------------------------

void install_script_command_hooks() {
    // Where two families claim one id the earlier call keeps it, so the order of these calls
    // decides conflicts.
    REGISTER_SCRIPT_COMMANDS("frame", FRAME_COMMANDS);
    register_string_commands();
    register_screen_commands();
    register_input_commands();
    register_sound_commands();
    register_slicetree_commands();
    register_slicegeometry_commands();
    register_slicemotion_commands();
    register_spriteslice_commands();
    register_shapeslice_commands();
    register_containerslice_commands();
    register_party_commands();
    register_herostats_commands();
    register_spellsequip_commands();
    register_heropictures_commands();
    register_herowalking_commands();
    register_npcs_commands();
    register_npcmovement_commands();
    register_items_commands();
    register_globals_commands();
    register_textbox_commands();
    register_menu_commands();
    register_system_commands();
    register_builtinmenu_commands();
    register_door_commands();
    register_maptile_commands();
    register_zone_commands();
    register_mapstate_commands();
    register_formation_commands();

    // The interpreter gets a pointer to the table itself, not a copy. The table has static
    // storage, so the pointer stays valid and later registrations show through it.
    interpreter_hooks.script_functions = SCRIPT_COMMAND_TABLE.data();
    interpreter_hooks.script_function_count = SCRIPT_COMMAND_COUNT;
    interpreter_hooks.unsupported_script_command = SCRIPT_COMMAND_DEFAULT;
    interpreter_hooks.script_function_pure_of = SCRIPT_COMMAND_TABLE.data();
    interpreter_hooks.script_function_pure = SCRIPT_COMMAND_PURE.data();
    interpreter_hooks.process_wait_conditions = PROCESS_WAIT_CONDITIONS;
    game_service_hooks.trigger_onkeypress_script = scriptcommands::TRIGGER_ONKEYPRESS_SCRIPT;
    game_service_hooks.assign_menu_handles = scriptcommands::ASSIGN_MENU_HANDLES;
    game_service_hooks.find_menu_id = scriptcommands::FIND_MENU_ID;
    game_service_hooks.find_menu_handle = scriptcommands::FIND_MENU_HANDLE;
    game_service_hooks.valid_save_slot = scriptcommands::VALID_SAVE_SLOT;
    game_service_hooks.valid_plotstr = VALID_PLOTSTR;
    // The hook takes one argument; the lambda fixes the second at 0, where the wait processor
    // passes 2.
    mapscreen_hooks.valid_plotslice = [](int32_t handle) { return VALID_PLOTSLICE(handle, 0); };
}
