// The editor link (editorlink.h).
#include "tools/editorlink.h"

#include <algorithm>

#include "backends/audiofile.h"
#include "backends/input.h"
#include "backends/music_sdl.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/os_posix.h"
#include "foundation/util.h"
#include "game/game.h"
#include "game/game_maps.h"
#include "game/gameseams.h"
#include "game/game_udts.h"
#include "game/savegame.h"
#include "game/yetmore2.h"
#include "gamedata/masterpal.h"
#include "gamedata/opengame.h"
#include "gamedata/tilesets.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/palette16.h"
#include "graphics/screenshot.h"
#include "graphics/spritecache.h"
#include "graphics/spriteset.h"
#include "script/scripting.h"
#include "storage/filelayer.h"
#include "tools/livereload.h"
#include "tools/mapreload.h"

namespace testplay {

// Carries the player's end of test play. Three opening lines are checked in order and set
// SOURCERPG, WORKINGDIR and VELKOR_VERSION; after that, RECEIVE_FILE_UPDATES drains whatever lines
// are waiting and hands them one by one to act_on_message. Reported lump names are queued in
// MODIFIED_LUMPS for the reload passes instead of being reloaded on the spot. Music, dialogs,
// saving and the exit are reached through live_reload_services, and the install function at the
// end hangs the entry points on the lower floors' hooks.
const char* const GAME_VERSION_TEXT = "QELMARIN wip 20190411";
const char* const PROTOCOL_VERSION = "4";
std::string VELKOR_VERSION = "<unknown>";

// The entries are matched to the struct's members by position, so both must keep the same order.
// Neighbours of one signature, such as playsongnum and wrappedsong, would swap without a compile
// error. The lambdas fit functions to the member signatures by fixing or passing on arguments.
LiveReloadServices live_reload_services = {
    MUSIC_STOP,
    STOPSONG,
    PLAYSONGNUM,
    WRAPPEDSONG,
    PALETTE16_UPDATE_CACHE,
    SPRITE_UPDATE_CACHE,
    FREESFX,
    [] { SETPAL(MASTER); },
    [](int32_t palnum) { LOADUICOLORS(UILOOK, BOXLOOK, palnum); },
    APPLY_GAME_WINDOW_SETTINGS,
    SET_SPEEDCONTROL,
    SET_ANIMATION_FRAMERATE,
    RELOAD_SCRIPTS,
    [](const std::string& question, bool defaultval, bool escval) { return YESNO(question, defaultval, escval); },
    [](const std::string& msg) { POP_WARNING(msg, false); },
    [](const std::string& msg) { return NOTIFICATION(msg); },
    PICKSAVE,
    [](int32_t slot, const std::string& prefix) { return SAVEGAME(slot, prefix); },
    PREPARE_MAP,
    [](bool need_fade_out, int32_t errorout) { EXITPROGRAM(need_fade_out, errorout); },
};

namespace {

constexpr const char* NO_COMMUNICATION = "Could not communicate with Velkor";
constexpr const char* UNEXPECTED_COMMAND = "Unexpected command from Velkor";
constexpr const char* NOT_UNDERSTOOD = "Did not understand message from Velkor: ";

// Takes one opening line that must already be waiting: with no channel or no line the run ends
// here, without a retry.
std::string handshake_line() {
    std::string line;
    if (!MASTER_CHANNEL || !channel_input_line(MASTER_CHANNEL, line)) {
        DEBUGINFO("handshake_with_master: no message on channel");
        FATALERROR(NO_COMMUNICATION);
    }
    DEBUGINFO("Received message from Velkor: " + line);
    return line;
}

// Starts with one empty field, so the result has at least one element and callers may read [0]
// unchecked. Separators side by side give empty fields: "a,,b" becomes "a", "", "b".
std::vector<std::string> split_at(const std::string& text, char sep) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == sep)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::string wrong_version_text() {
    return std::string("This version of Game differs from the version of Velkor which spawned it and cannot be "
                       "used for the \"Test Game\" option. Download and place matching versions in the same "
                       "directory before trying again.\nGame player is version ") +
           GAME_VERSION_TEXT + "\nEditor is version " + VELKOR_VERSION;
}

// A lump of the working folder has a plain name: a separator or NUL byte
// would let a pass hash or copy a file elsewhere.
bool plain_lump_name(const std::string& name) {
    // The length 3 is passed because the literal holds a NUL; without it the set would end after
    // the backslash and a NUL in a name would go unnoticed.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Set while RECEIVE_FILE_UPDATES runs, including during the lost-connection question, so an input
// update inside that dialog cannot start a second drain or ask again.
bool in_receive = false;

void lost_connection() {
    const std::string question =
        "Lost connection to Velkor; the game has to be closed. Do you want to save the game first? "
        "(WARNING: resulting save might be corrupt)";
    // Both the default and the escape answer are no, so backing out of the question skips the
    // save.
    if (live_reload_services.yesno(question, false, false)) {
        const int32_t slot = live_reload_services.picksave();
        // A negative slot means none was picked; the program still exits below.
        if (slot >= 0) live_reload_services.savegame(slot, "");
    }
    live_reload_services.exitprogram(true, 0);
}

// One message; false after a "Q".
bool act_on_message(const std::string& line) {
    // A blank line still yields one empty field, so field[0] exists and the line ends up in the
    // not-understood branch.
    const std::vector<std::string> field = SPLIT_EDITOR_LINE(line);
    const std::string& cmd = field[0];
    // The commands that carry an argument are not understood without one.
    const bool has_arg = field.size() >= 2;
    // The name is cut from the raw line, not taken from field[1], so inner spaces survive: "M my
    // file" gives "my file". A name that fails the plain-name test matches no later command and is
    // just logged.
    if (cmd == "M" && has_arg && plain_lump_name(line.substr(2))) {
        const std::string name = line.substr(2);
        // A lump reported again before a reload pass has taken it keeps its one entry and its
        // place in the list.
        if (std::find(MODIFIED_LUMPS.begin(), MODIFIED_LUMPS.end(), name) == MODIFIED_LUMPS.end())
            MODIFIED_LUMPS.push_back(name);
    } else if (cmd == "CM" && has_arg) {
        const int32_t song = STR2INT(field[1], 0);
        if (song == PRESENTSONG) live_reload_services.music_stop();
        // The line is echoed whether or not that song was playing, and after any stop, so the
        // editor's answer arrives once the music has been dealt with.
        channel_write_line(MASTER_CHANNEL, line);
    } else if (cmd == "PAL" && has_arg) {
        live_reload_services.palette16_update_cache(GAME + ".pal", STR2INT(field[1], 0));
    } else if (cmd == "SCREEN" && has_arg) {
        // Anything but STOP is the forwarding target: the text after the seven characters of
        // "SCREEN ", inner spaces included.
        if (field[1] == "STOP")
            STOP_RECORDING_VIDEO();
        else
            START_FORWARDING_SCREEN(line.substr(7));
    } else if (cmd == "Q") {
        live_reload_services.music_stop();
        // The reply has to be written before the channel is closed.
        channel_write_line(MASTER_CHANNEL, "Q ");
        channel_close(MASTER_CHANNEL);
        return false;
    } else if (cmd == "P") {
        // a ping
    } else {
        DEBUG(NOT_UNDERSTOOD + line);
    }
    return true;
}

}  // namespace

std::vector<std::string> SPLIT_EDITOR_LINE(const std::string& line) {
    // Only trailing spaces go. Leading or doubled ones still make empty fields, so "M  x" splits
    // into "M", "" and "x"; a line of spaces alone becomes a single empty field.
    const size_t end = line.find_last_not_of(' ');
    return split_at(end == std::string::npos ? std::string() : line.substr(0, end + 1), ' ');
}

std::string HANDSHAKE_LINE_FAULT(int32_t n, const std::string& line) {
    if (n == 1) {
        const std::vector<std::string> version = split_at(line, ',');
        if (version[0] != "V QELMARIN") return NO_COMMUNICATION;
        // Stored before the protocol check so that the mismatch text can name the editor's
        // version. The text is the fourth comma field: "V QELMARIN,4,a,b" gives "b".
        VELKOR_VERSION = version.size() < 4 ? "<unknown>" : version[3];
        // A line without a comma has no protocol version: it cannot be ours.
        if (version.size() < 2 || version[1] != PROTOCOL_VERSION) return wrong_version_text();
        return "";
    }
    const char* command = n == 2 ? "G " : "W ";
    if (line.compare(0, 2, command) != 0) return UNEXPECTED_COMMAND;
    (n == 2 ? SOURCERPG : WORKINGDIR) = line.substr(2);
    // WORKINGDIR is assigned before this test, so a folder that does not exist stays in it and is
    // named in the fault.
    if (n == 3 && !ISDIR(WORKINGDIR)) return "Communication error with Velkor:\n" + WORKINGDIR + "\ndoes not exist";
    return "";
}

bool HANDSHAKE_WITH_MASTER() {
    for (int32_t n = 1; n <= 3; n++) {
        const std::string fault = HANDSHAKE_LINE_FAULT(n, handshake_line());
        if (fault.empty()) continue;
        if (n == 1 && fault == wrong_version_text()) WRONG_SPAWNED_VERSION_FATAL_ERROR();
        FATALERROR(fault);
    }
    set_OPEN_hook(INWORKINGDIR, false, nullptr);
    CAN_WRITE_TO_WORKINGDIR = NO;
    return true;
}

void WRONG_SPAWNED_VERSION_FATAL_ERROR() {
    FATALERROR(wrong_version_text());
}

void CHECK_GAME_VELKOR_VERSIONS_MATCH() {
    // The protocol was already matched during the opening lines, so a different version text here
    // is worth a warning, not an exit.
    if (VELKOR_VERSION == GAME_VERSION_TEXT) return;
    live_reload_services.pop_warning(
        std::string("Warning: This version of Game is not exactly identical to the version of Velkor that spawned "
                    "it. There's no chance of corrupting your game, but something might go haywire.\nGame is "
                    "version ") +
        GAME_VERSION_TEXT + "\nVelkor is version " + VELKOR_VERSION);
}

void RECEIVE_FILE_UPDATES() {
    // Outside test play there is no link to lose.
    if (in_receive || !RUNNING_AS_SLAVE) return;
    const ReentryGuard guard(in_receive);
    std::string line;
    // The channel is tested before each read because handling a line or reading may have cleared
    // it.
    while (MASTER_CHANNEL && channel_input_line(MASTER_CHANNEL, line)) {
        DEBUGINFO("msg: " + line);
        if (!act_on_message(line)) break;
    }
    // An empty queue leaves MASTER_CHANNEL set and simply ends the drain; a cleared channel is
    // what counts as a lost link.
    if (!MASTER_CHANNEL) lost_connection();
}

void GLOBAL_SETKEYS_HOOK() {
    if (GAM.INGAME != NO && RUNNING_AS_SLAVE) TRY_RELOAD_LUMPS_ANYWHERE();
}

}  // namespace testplay

void install_editor_link_hooks() {
    game_service_hooks.handshake_with_master = testplay::HANDSHAKE_WITH_MASTER;
    game_service_hooks.check_game_velkor_versions_match = testplay::CHECK_GAME_VELKOR_VERSIONS_MATCH;
    game_service_hooks.try_to_reload_lumps_onmap = testplay::TRY_TO_RELOAD_LUMPS_ONMAP;
    game_service_hooks.try_reload_lumps_anywhere = testplay::TRY_RELOAD_LUMPS_ANYWHERE;
    input_hooks.global_setkeys_hook = testplay::GLOBAL_SETKEYS_HOOK;
    mapentry_hooks.make_map_backups = testplay::MAKE_MAP_BACKUPS;
    // Once the scripts are reloaded the editor's change counts as taken over, so the data reload
    // menu stops naming Velkor on its scripts row.
    interpreter_hooks.zvp_reloaded = [] { LUMP_RELOADING.ZVP.CHANGED = NO; };
}
