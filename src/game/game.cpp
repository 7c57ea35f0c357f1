/*
 * Runs the player program from process start to the end of a game. PROCESS_START sets up folders,
 * options and the display once; GAME_START then chooses a game, makes its working files and loads
 * its general data, and PLAY_GAME repeats PLAYTHROUGH_START and ONE_TICK until a tick asks to
 * leave. Scripts and menus do not act on the large changes themselves: they leave requests in
 * GAM.WANT, which ACT_ON_WANTS, requested_load, exit_test and CHOOSE_GAME pick up at fixed points.
 * Music changes and fades are queued in GAM in the same way and carried out at the end of a tick.
 * Other modules reach the state here through the hooks that install_game_hooks fills.
 */
#include "game/game.h"
#include "game/game_slices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "backends/audiofile.h"
#include "backends/backends.h"
#include "backends/input.h"
#include "backends/polling.h"
#include "backends/replay.h"
#include "foundation/array.h"
#include "foundation/cmdline.h"
#include "foundation/config.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/errorscreen.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "game/bmod.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/embedtext.h"
#include "game/heromove.h"
#include "game/menustack.h"
#include "game/menustuf_screens.h"
#include "game/menustuf_shop.h"
#include "game/savegame.h"
#include "game/yetmore2.h"
#include "game/yetmore2_mapstate.h"
#include "game/npcmove.h"
#include "game/vehicles.h"
#include "game/pathfinding.h"
#include "game/moresubs.h"
#include "gamedata/fades.h"
#include "gamedata/gamestrings.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/mapseams.h"
#include "gamedata/masterpal.h"
#include "gamedata/opengame.h"
#include "gamedata/repair.h"
#include "gamedata/uicolors.h"
#include "gamedata/upgrade.h"
#include "graphics/fonts.h"
#include "graphics/overlays.h"
#include "graphics/palette16.h"
#include "graphics/primitives.h"
#include "graphics/spritecache.h"
#include "graphics/spriteload.h"
#include "graphics/text.h"
#include "script/oldzvinterpreter.h"
#include "script/scriptdebugger.h"
#include "script/scripting.h"
#include "script/scripttools.h"
#include "script/scriptlog.h"
#include "storage/lumpfile.h"
#include "backends/gfx_sdl.h"
#include "gamedata/attacks.h"
#include "gamedata/heroes.h"
#include "gamedata/levels.h"
#include "gamedata/scriptnames.h"
#include "gamedata/textformat.h"
#include "gamedata/tilemaps.h"
#include "gamedata/tilesets.h"
#include "gamedata/translations.h"
#include "graphics/spriteset.h"
#include "slices/slices.h"
#include "ui/embedcodes.h"
#include "ui/menus.h"
#include "ui/modalseams.h"
#include "ui/plankmenu.h"
#include "storage/records.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/platform.h"
#include "graphics/screenshot.h"
#include "game/yetmore2.h"
#include "script/scripterrors.h"

// Kept with a trailing slash, like LOG_DIR, since file names are appended to it directly.
std::string APP_DIR;
std::string PREFSDIR;
bool RUNNING_AS_SLAVE = false;
IPCChannel MASTER_CHANNEL = nullptr;
// True while the chosen game is a folder of separate lumps, so there is nothing to unpack.
// PREPARE_WORKING_COPY turns it off once it has copied such a folder.
bool USEPREUNLUMP = false;
std::vector<std::string> MODIFIED_LUMPS;
bool AUTOTESTMODE = false;
// Overrides the game's own prefDebugKeysOff setting in ONE_TICK.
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

int32_t option_scriptlog(const std::string& arg) {
    return SCRIPT_TOOLS_SETOPTION("scriptlog", arg);
}

int32_t option_debugkeys(const std::string&) {
    DEBUGINFO("--debugkeys used");
    ALWAYS_ENABLE_DEBUG_KEYS = true;
    return 1;
}

int32_t option_autosnap(const std::string& arg) {
    // A bad number reports one word used, so the word after the option is left to be read on its
    // own; a good one reports two.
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
    // RUNNING_AS_SLAVE is set after the channel is open, so code that tests the flag can count on
    // MASTER_CHANNEL.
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

// One option and its handler. A handler returns how many words it used: 1 for the option alone, 2
// when it took its argument too.
struct PlayerOption {
    const char* name;
    int32_t (*handle)(const std::string& arg);
};

constexpr PlayerOption PLAYER_OPTIONS[] = {
    {"autotest", option_autotest}, {"scriptlog", option_scriptlog}, {"debugkeys", option_debugkeys},
    {"autosnap", option_autosnap}, {"slave", option_slave},
};

}  // namespace

// The result 0 says that the option is not one of these.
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

// An unpacked game is known by the archinym.lmp inside it, whatever the folder is called.
bool IS_RPGDIR(const std::string& path) {
    return ISDIR(path) && REAL_ISFILE(TRIM_TRAILING_SLASHES(path) + "/archinym.lmp");
}

// On success it sets the source path and the flags that go with it; on false nothing has changed,
// so callers can try one path after another.
bool SELECT_RPG_OR_RPGDIR(const std::string& path) {
    if (IS_RPG(path)) {
        // The path is made absolute because move_into_game_folder changes the current folder
        // later, after which a relative path would point elsewhere.
        SOURCERPG = ABSOLUTE_PATH(path);
        GAM.AUTORUNGAME = YES;
        USEPREUNLUMP = false;
        return true;
    }
    if (IS_RPGDIR(path)) {
        SOURCERPG = TRIM_TRAILING_SLASHES(ABSOLUTE_PATH(path));
        // For the moment the working folder is the game's own folder. PREPARE_WORKING_COPY
        // replaces it with a copy before play, unless the program runs as slave.
        WORKINGDIR = SOURCERPG;
        GAM.AUTORUNGAME = YES;
        USEPREUNLUMP = true;
        return true;
    }
    return false;
}

// A packed game wins over a folder of the same name.
bool SEEK_RPG_OR_RPGDIR_AND_SELECT_IT(const std::string& where, const std::string& gamename) {
    const std::string base = TRIM_TRAILING_SLASHES(where) + "/" + gamename;
    return SELECT_RPG_OR_RPGDIR(base + ".rpg") || SELECT_RPG_OR_RPGDIR(base + ".rpgdir");
}

namespace {

bool is_option_word(std::string word) {
    return COMMANDLINE_FLAG(word);
}

// A fresh, empty "playing.tmp": what an earlier game left there goes first.
void make_working_folder() {
    WORKINGDIR = TMPDIR + "playing.tmp";
    if (ISDIR(WORKINGDIR)) {
        DEBUG(WORKINGDIR + " already exists!");
        KILLDIR(WORKINGDIR, true);
    }
    // A folder that is still there could not be removed and would mix an earlier game's files into
    // this one, so it counts as a failure just like a failed MAKEDIR.
    if (ISDIR(WORKINGDIR) || MAKEDIR(WORKINGDIR) != 0) FATALERROR("Couldn't create " + WORKINGDIR);
}

// The first playable path ends the search and the words after it are not looked at. A plain folder
// does not end it: the last one met becomes the place where the browser opens.
bool choose_from_command_line(const std::vector<std::string>& args, std::string& browse_default) {
    for (const std::string& arg : args) {
        if (SELECT_RPG_OR_RPGDIR(arg)) return true;
        if (ISDIR(arg)) {
            browse_default = ABSOLUTE_PATH(arg);
        } else if (!is_option_word(arg)) {  // options were reported by PROCESS_START
            REPORT_UNRECOGNISED_ARGUMENT(arg);
        }
    }
    return false;
}

}  // namespace

// Tries the sources in a fixed order: the editor, a game asked for by the previous one, the
// command line, a game named like the program, and at last the browser. Each success returns at
// once with SOURCERPG and USEPREUNLUMP set for PREPARE_WORKING_COPY.
void CHOOSE_GAME(const std::vector<std::string>& args) {
    if (RUNNING_AS_SLAVE && HANDSHAKE_WITH_MASTER()) {
        GAM.AUTORUNGAME = YES;
        USEPREUNLUMP = true;
        return;
    }
    // Made before the choice, as selecting an unpacked game points WORKINGDIR at the source; the
    // empty folder then waits in TMPDIR for the copy.
    make_working_folder();
    if (!GAM.WANT.RUNGAME.empty()) {
        if (!SELECT_RPG_OR_RPGDIR(GAM.WANT.RUNGAME)) FATALERROR(GAM.WANT.RUNGAME + " disappeared!");
        GAM.STARTED_BY_RUN_GAME = YES;
        // Cleared as soon as it is served. Left set, it would make exit_test leave the new game on
        // its first tick.
        GAM.WANT.RUNGAME.clear();
        return;
    }
    std::string browse_default;
    if (choose_from_command_line(args, browse_default)) return;
    // A program renamed to "quest" looks beside itself for quest.rpg and then quest.rpgdir. The
    // two standard names are left out, so that they go on to the browser.
    if (LCASE_ASCII(EXENAME) != "game" && EXENAME != "qelmarin-game" &&
        SEEK_RPG_OR_RPGDIR_AND_SELECT_IT(APP_DIR, EXENAME))
        return;

    // Lets PLAY_GAME return to its caller after the game instead of ending the process.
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
    // The remainder keeps the number at five digits, which fits the buffer with its end mark: the
    // names run from checkpoint00000 to checkpoint99999 and then start over.
    std::snprintf(digits, sizeof digits, "%05d", shots % 100000);
    shots++;
    // Placed relative to the folder the process started in, since the current folder is the game's
    // by now.
    BMP_SCREENSHOT(ABSOLUTE_WITH_ORIG_PATH(std::string("checkpoint") + digits, false));
}

// ---- The pages of map mode -----------------------------------------------------------------

int32_t VPAGE = 0, DPAGE = 1;

// ---- Starting -------------------------------------------------------------------------------

std::vector<std::string> PROCESS_ARGS;

namespace {

std::string current_folder() {
    // The error_code form does not throw for a folder that cannot be read; the answer is then ".".
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string(".") : p.string();
}

std::string with_slash(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

// The order matters. The starting folders are recorded before anything can change the current one,
// the log opens before the first DEBUGINFO, and the settings file is known before the backend
// preference is read from it. Options are handled before SETMODEX, so what they set is in place
// when the display starts.
void PROCESS_START(int argc, char** argv) {
    LOWLEVEL_INIT(argc, argv);
    GAM.TIMER_OFFSET = real_timer();
    SETUPSTACK();
    ORIG_DIR = current_folder();
    APP_DIR = with_slash(program_dir());
    LOG_DIR = with_slash(current_folder());
    external_log("starting debug log...");
    START_NEW_DEBUG("Starting QELMARIN Game");
    DEBUGINFO(local_date_time());
    DEBUGINFO(build_string());
    DEBUGINFO("exepath: " + TRIM_TRAILING_SLASHES(APP_DIR) + ", exe: " + std::string(argc > 0 ? argv[0] : ""));
    DEBUGINFO("orig_dir: " + ORIG_DIR);
    DEBUGINFO("curdir: " + current_folder());
    READ_BACKEND_INFO();
    DEBUGINFO("Runtime info: " + GFXBACKENDINFO + "  " + MUSICBACKENDINFO + "  " + SYSTEMINFO);

    // A run that only prints its help or version leaves no folder behind.
    const std::string args_file = ORIG_DIR + "/qelmarin_arguments.txt";
    const bool only_printing = asks_only_for_help_or_version(args_file, argc, argv);
    SETTINGS_DIR = GET_SETTINGS_DIR(!only_printing);
    DOCUMENTS_DIR = GET_DOCUMENTS_DIR();
    if (!only_printing) {
        TMPDIR = GET_TMPDIR();
        REFRESH_KEEPALIVE_FILE();
    }
    SET_GLOBAL_CONFIG_FILE();
    // The general prefix, in force until a game is chosen; move_into_game_folder then switches to
    // one with the game's name in it.
    CONFIG_PREFIX = "game.";
    const std::string preferred_backend = READ_CONFIG_STR("gfx.backend", "");
    if (!preferred_backend.empty()) PREFER_GFX_BACKEND(preferred_backend);
    MODIFIED_LUMPS.clear();
    // The reload modes last for the run: every part Always, the NPC instances merged.
    for (LUMPRELOADSTATE* part : {&LUMP_RELOADING.GMAP, &LUMP_RELOADING.MAPTILES, &LUMP_RELOADING.PASSMAP,
                                  &LUMP_RELOADING.FOEMAP, &LUMP_RELOADING.ZONEMAP, &LUMP_RELOADING.NPCL,
                                  &LUMP_RELOADING.NPCD, &LUMP_RELOADING.ZVP})
        part->MODE = part == &LUMP_RELOADING.NPCL ? -1 : 1;

    PROCESSCOMMANDLINE(PROCESS_ARGS, GAMEVELKOR_SETOPTION, args_file, argc, argv);
    // An option no handler took is reported now, wherever it stands: the game
    // choice looks at the words only up to the game it plays.
    for (const std::string& word : PROCESS_ARGS)
        if (is_option_word(word)) REPORT_UNRECOGNISED_ARGUMENT(word);
    if (RUNNING_AS_SLAVE) DEBUGINFO("Spawned from Velkor");
    SETMODEX();
    // The two pages must differ: DISPLAYALL draws a tick while the other page is on the screen,
    // and ONE_TICK swaps them.
    DPAGE = 1;
    VPAGE = 0;
    SETUPMUSIC();
}

namespace {

// Removes what an earlier game left in the palette, colours and font, so the browser and the
// loading screen look the same each time.
void show_default_look() {
    // No song number is -1, so the next WRAPPEDSONG starts its song even if the last game was
    // playing the same number.
    PRESENTSONG = -1;
    GAM.CURRENT_MASTER_PALETTE = -1;
    LOAD_DEFAULT_MASTER_PALETTE(MASTER);
    SETPAL(MASTER);
    DEFAULTUICOLORS(UILOOK, BOXLOOK);
    GETDEFAULTFONT(CURRENT_FONT.data());
    SETFONT(CURRENT_FONT.data());
    CLEARPAGE(VPAGE);
    SETVISPAGE(VPAGE, false);
    HIDE_VIRTUAL_GAMEPAD();
}

void default_window_settings() {
    SETWINDOWTITLE("Q.E.L.MAR.I.N");
    DEFAULTMOUSECURSOR();
    MOUSERECT(-1, -1, -1, -1);
    DEBUGINFO("Setting default window settings...");
    SET_SAFE_ZONE_MARGIN(DEFAULT_MARGIN());
    // The function pointer may be null when the backend does not offer this call. A fullscreen or
    // zoom choice from the command line stands against the defaults here.
    if (SUPPORTS_FULLSCREEN_WELL() && !OVERRODE_DEFAULT_FULLSCREEN && Gfx_setwindowed) Gfx_setwindowed(1);
    SET_RESOLUTION(320, 200);
    if (!OVERRODE_DEFAULT_ZOOM) SET_SCALE_FACTOR(2, true);
}

// The process's folder while the game runs, and the game's own log in it.
void move_into_game_folder() {
    // The file name without folder and extension identifies the game: "/games/quest.rpg" gives
    // "quest", a settings folder of that name and the key prefix "game.game_quest.".
    const std::string game_id = TRIMEXTENSION(TRIMPATH(SOURCERPG));
    PREFSDIR = TRIM_TRAILING_SLASHES(SETTINGS_DIR) + "/" + game_id;
    if (!ISDIR(PREFSDIR)) MAKEDIR(PREFSDIR);
    CONFIG_FILE = PREFSDIR + "/gameconfig.ini";
    CONFIG_PREFIX = "game.game_" + game_id + ".";
    FLUSH_GFX_CONFIG_SETTINGS();

    std::string newcwd;
    const std::string source_folder = TRIMFILENAME(SOURCERPG);
    // The game's folder comes first, then the program's, and the settings folder serves when
    // neither can be written to.
    if (!SOURCERPG.empty() && DIRISWRITEABLE(source_folder)) {
        newcwd = source_folder;
    } else if (DIRISWRITEABLE(APP_DIR)) {
        newcwd = APP_DIR;
    } else {
        newcwd = PREFSDIR;
    }
    // The start-up log is closed before LOG_DIR changes, so each log stays whole in its own
    // folder.
    END_DEBUG();
    std::error_code ec;
    std::filesystem::current_path(newcwd, ec);
    // Asks for the real current folder instead of using newcwd: if the change failed, the error is
    // ignored and the log goes where the process still is.
    if (!OVERRODE_LOG_DIR) LOG_DIR = with_slash(current_folder());
    START_NEW_DEBUG("Loading " + SOURCERPG);
    REMEMBER_DEBUG_MESSAGES = false;
    DEBUGINFO("curdir: " + current_folder());
    DEBUGINFO("tmpdir: " + TMPDIR);
    DEBUGINFO("settings_dir: " + SETTINGS_DIR);
}

// A relative-position code: the object centred on the page.
constexpr int32_t POS_CENTRE = 40400000;

void show_loading_screen() {
    Frame* page = VPAGES[VPAGE];
    RECTANGLE(page, 0, 0, page->w, 17, UILOOK[UI_BACKGROUND]);
    EDGEPRINT("Loading...", POS_CENTRE, 6, UILOOK[UI_TEXT], VPAGE);
    SETVISPAGE(VPAGE, false);
}

// Drops the scripts and counters of an earlier game. The script stack from PROCESS_START or from
// the last game is released before a new one is set up, and the queue of waiting scripts is
// emptied last.
void reset_interpreter_for_game() {
    NOWSCRIPT = -1;
    NUMLOADEDSCR = 0;
    TOTALSCRMEM = 0;
    RESETINTERPRETER();
    if (GAM.SCRIPT_LOG.ENABLED) START_SCRIPT_TRIGGER_LOG();
    RELEASESTACK();
    SETUPSTACK();
    DEQUEUE_SCRIPTS();
}

}  // namespace

// Returns the archinym, the base name that the game's lumps share. The general data is read first
// from a small copy in TMPDIR, so that a game made for a newer version is reported before the
// whole of it is unpacked.
std::string PREPARE_WORKING_COPY() {
    std::string archinym;
    if (RUNNING_AS_SLAVE) {
        // As slave the lumps are read straight from the shared folder, which is neither unpacked
        // nor copied further down.
        archinym = READARCHINYM(WORKINGDIR, SOURCERPG);
        COPYLUMP(WORKINGDIR, "*.gen", TMPDIR, true);
    } else if (USEPREUNLUMP) {
        archinym = READARCHINYM(WORKINGDIR, SOURCERPG);
        COPYLUMP(SOURCERPG, "*.gen", TMPDIR, true);
    } else {
        // In a packed game the archinym has to be extracted before it can be read, so this case
        // reads it from TMPDIR and not from the working folder.
        COPYLUMP(SOURCERPG, "archinym.lmp", TMPDIR);
        COPYLUMP(SOURCERPG, "*.gen", TMPDIR, true);
        archinym = READARCHINYM(TMPDIR, SOURCERPG);
    }
    const std::string genfile = TMPDIR + archinym + ".gen";
    XBLOAD(genfile, GEN, "general game data missing from " + SOURCERPG);
    // The copy has served its purpose once GEN is filled; the working folder gets its own .gen
    // with the other lumps.
    KILLFILE(genfile);
    if (GEN[genVersion] > CURRENT_RPG_VERSION) {
        DEBUG("genVersion = " + std::to_string(GEN[genVersion]));
        FUTURE_RPG_WARNING();
    }
    if (!USEPREUNLUMP) {
        UNLUMP(SOURCERPG, WORKINGDIR, true, false);
    } else if (!RUNNING_AS_SLAVE) {
        if (!DIRISWRITEABLE(WORKINGDIR)) DEBUGINFO(WORKINGDIR + " not writeable");
        // Play works on a copy in playing.tmp, so what it writes does not land in the author's
        // folder. From here the game is handled like an unpacked one, hence the flag goes off.
        WORKINGDIR = TMPDIR + "playing.tmp";
        COPYFILES(SOURCERPG, WORKINGDIR, false, true);
        USEPREUNLUMP = false;
    }
    return archinym;
}

void GAME_START() {
    show_default_look();
    // Tested before CHOOSE_GAME clears the request: a game started by another game keeps the
    // window as it is.
    if (GAM.WANT.RUNGAME.empty()) default_window_settings();
    GAM.AUTORUNGAME = NO;
    GAM.STARTED_BY_RUN_GAME = NO;
    USEPREUNLUMP = false;
    CHOOSE_GAME(PROCESS_ARGS);
    move_into_game_folder();
    // Has to follow move_into_game_folder, which settles LOG_DIR.
    GAM.SCRIPT_LOG.FILENAME = LOG_DIR + "script_log.txt";
    show_loading_screen();

    const std::string archinym = PREPARE_WORKING_COPY();
    // A path without extension; lumps are opened by adding theirs, as with ".fnt" below.
    GAME = WORKINGDIR + "/" + archinym;
    GAME_UNIQUE_ID = std::to_string(RANDINT(2147483647));
    CLOSE_GENERAL_RELD();
    DEBUGINFO("Name: " + GETDISPLAYNAME(""));
    std::string wintitle = GETDISPLAYNAME(TRIMPATH(SOURCERPG));
    if (RUNNING_AS_SLAVE) wintitle = "Testing " + wintitle;
    SETWINDOWTITLE(wintitle);
    // Only now is this game's general data the one read, so its save name holds.
    INIT_SAVE_SYSTEM();

    if (RUNNING_AS_SLAVE) CHECK_GAME_VELKOR_VERSIONS_MATCH();
    RPG_SANITY_CHECKS();
    // Before the upgrader, which may write to the game: without a font nothing can be shown.
    XBLOAD(GAME + ".fnt", CURRENT_FONT, "font missing from " + SOURCERPG);
    // A slave works in the editor's folder without a copy, so the upgrader must not write there.
    if (!RUNNING_AS_SLAVE) UPGRADE(GAM.STARTED_BY_RUN_GAME == NO);

    // The volumes are stored as percentages: 50 becomes 0.5.
    SET_MUSIC_VOLUME(static_cast<float>(GEN[genMusicVolume] * 0.01));
    SET_GLOBAL_SFX_VOLUME(static_cast<float>(GEN[genSfxVolume] * 0.01));
    // DIMBINSIZE gives the last index of the record, so the array needs one element more.
    GMAP.assign(static_cast<size_t>(DIMBINSIZE(4) + 1), 0);  // record kind 4: the map record

    // The caches may still hold an earlier game's graphics under the same numbers.
    SPRITE_EMPTY_CACHE(-2);
    PALETTE16_EMPTY_CACHE();
    SETFONT(CURRENT_FONT.data());
    LOADGLOBALSTRINGS();
    GETSTATNAMES(STATNAMES);
    LOAD_ZVP();
    reset_interpreter_for_game();

    FADEOUT(0, 0, 0);
    APPLY_GAME_WINDOW_SETTINGS();
    SET_SAFE_ZONE_MARGIN(READ_INI_INT(CONFIG_FILE, "gfx.margin", DEFAULT_MARGIN_FOR_GAME()));
    SETUPGAMESLICES();
    RESET_GAME_STATE();
}

// ---- Music and fade-in ---------------------------------------------------------------------

void QUEUE_MUSIC_CHANGE(int32_t song) {
    // The change comes at the second check from now: the first lowers the delay from 2 to 1, the
    // next finds 1 and acts. A song started or stopped in between sets the delay to 0 and so
    // cancels it. A negative song means silence.
    GAM.MUSIC_CHANGE_DELAY = 2;
    GAM.DELAYED_MUSIC = song;
}

void CHECK_FOR_QUEUED_MUSIC_CHANGE() {
    if (GAM.MUSIC_CHANGE_DELAY == 1) {
        if (GAM.DELAYED_MUSIC < 0) {
            STOPSONG();
        } else {
            WRAPPEDSONG(GAM.DELAYED_MUSIC);
        }
    }
    // WRAPPEDSONG and STOPSONG have just set the delay to 0, so the lower limit keeps it from
    // becoming -1.
    GAM.MUSIC_CHANGE_DELAY = std::max(0, GAM.MUSIC_CHANGE_DELAY - 1);
}

// A song that is already playing goes on without a restart, but a waiting change is cancelled all
// the same.
void WRAPPEDSONG(int32_t song) {
    if (song != PRESENTSONG) {
        PLAYSONGNUM(song);
        PRESENTSONG = song;
    }
    GAM.MUSIC_CHANGE_DELAY = 0;
}

void STOPSONG() {
    PRESENTSONG = -1;
    MUSIC_STOP();
    GAM.MUSIC_CHANGE_DELAY = 0;
}

// The delay counts the checks that pass before the fade: 0 fades at the next one, 2 at the third.
// A later call replaces the earlier one.
void QUEUE_FADE_IN(int32_t delay, bool script_overridable) {
    GAM.NEED_FADE_IN = YES;
    GAM.FADE_IN_DELAY = delay;
    GAM.FADE_IN_SCRIPT_OVERRIDABLE = script_overridable ? YES : NO;
}

void CHECK_FOR_QUEUED_FADE_IN() {
    if (GAM.NEED_FADE_IN == NO) return;
    if (GAM.FADE_IN_DELAY > 0) {
        GAM.FADE_IN_DELAY--;
        return;
    }
    // Cleared before the fade, so one request gives one fade.
    GAM.NEED_FADE_IN = NO;
    SCRIPT_LOG_OUT("\nFading in the screen");
    FADEIN();
    SETKEYS(false);
}

// ---- The virtual gamepad -------------------------------------------------------------------

void A_SCRIPT_WANTS_KEYS() {
    // Half a second in ticks; at 20 ticks a second that is 10.
    GAM.PAD.SCRIPT_WANTS_KEYS = static_cast<int32_t>(std::nearbyint(IDEAL_TICKS_PER_SECOND() / 2));
}

bool CALC_VIRTUAL_GAMEPAD_STATE() {
    // Only a mobile platform shows an on-screen gamepad; this build has none.
    if (!RUNNING_ON_MOBILE()) return false;
    // Hiding is tested first, so it wins when a script has asked for both.
    if (GAM.PAD.SCRIPT_HIDE_VIRTUAL_GAMEPAD) return false;
    if (GAM.PAD.SCRIPT_SHOW_VIRTUAL_GAMEPAD) return true;
    if (GAM.PAD.SCRIPT_WANTS_KEYS > 0) {
        GAM.PAD.SCRIPT_WANTS_KEYS--;
        return true;
    }
    return true;
}

// Calls the platform when the state changes and not on each tick. Each branch compares with the
// value it wants, so a BEING_SHOWN that is neither YES nor NO leads to a call as well.
void UPDATE_VIRTUAL_GAMEPAD_DISPLAY() {
    if (CALC_VIRTUAL_GAMEPAD_STATE()) {
        if (GAM.PAD.BEING_SHOWN != YES) {
            SHOW_VIRTUAL_GAMEPAD();
            GAM.PAD.BEING_SHOWN = YES;
        }
    } else if (GAM.PAD.BEING_SHOWN != NO) {
        HIDE_VIRTUAL_GAMEPAD();
        GAM.PAD.BEING_SHOWN = NO;
    }
}

// ---- The scripts' requests -----------------------------------------------------------------

void ACT_ON_WANTS() {
    SCRIPTWANTSIGNALS& want = GAM.WANT;
    // The count that DOTIMER stamps into FINISHED_TICK when a timer runs out.
    GAM.SCRIPT_LOG.TICK++;
    if (want.BOX > 0) LOADSAY(want.BOX);
    want.BOX = 0;
    if (want.DOOR > 0) {
        USEDOOR(want.DOOR - 1, want.DOOR_FADESCREEN != NO);
        want.DOOR = 0;
    }
    if (want.BATTLE > 0) {
        // An older FATAL must not be taken for the outcome of this battle when death_check looks
        // at it later in the tick.
        FATAL = false;
        GAM.WONBATTLE = BATTLE(want.BATTLE - 1) ? YES : NO;
        want.BATTLE = 0;
        // The battle replaced the map's display, so the map is prepared again and the fade waits
        // two checks before showing it.
        PREPARE_MAP(true, false);
        GAM.RANDOM_BATTLE_COUNTDOWN = RANGE(100, 60);
        QUEUE_FADE_IN(2, false);
        SETKEYS(false);
    }
    if (want.TELEPORT != NO) {
        // Cleared before PREPARE_MAP, so a teleport asked for while the map is prepared is kept
        // for the next call.
        want.TELEPORT = NO;
        PREPARE_MAP(false, false);
        GAM.RANDOM_BATTLE_COUNTDOWN = RANGE(100, 60);
    }
    if (want.USENPC > 0) {
        USENPC(2, want.USENPC - 1);
        want.USENPC = 0;
    }
}

bool CHECKFORDEATH() {
    return LIVEHEROCOUNT() == 0;
}

// ---- One tick ------------------------------------------------------------------------------

namespace {

bool vehicle_active() {
    return VSTATE.ACTIVE != NO;
}

bool leader_mid_step() {
    return HEROW[0].XGO != 0 || HEROW[0].YGO != 0;
}

// Opens the main menu, or runs the script that replaces it. While the controls are off or a
// vehicle is in use a queued menu is dropped. In the middle of a step it stays queued, and the
// menu comes once the leader stands on a tile.
void main_menu_step() {
    if (NORMAL_CONTROLS_DISABLED() || vehicle_active()) {
        GAM.HERO_PATHING[0].QUEUED_MENU = NO;
        return;
    }
    UPDATE_HERO_PATHFINDING_MENU_QUEUE();
    if (!(USER_TRIGGERED_MAIN_MENU() || GAM.HERO_PATHING[0].QUEUED_MENU != NO) || leader_mid_step()) return;
    GAM.HERO_PATHING[0].QUEUED_MENU = NO;
    if (GEN[genEscMenuScript] > 0) {
        TRIGGER_SCRIPT(GEN[genEscMenuScript], 0, false, "", "", MAINFIBREGROUP, 0);
    } else if (ALLOWED_TO_OPEN_MAIN_MENU()) {
        ADD_MENU(0, false);
        MENUSOUND(GEN[genAcceptSound]);
    }
}

// A direction control held this tick starts a step of the leader.
struct StepStart {
    int32_t control, xgo, ygo, dir;
};
// The order decides when several keys are held: up before down, left and right. One row is taken,
// so there are no diagonal steps from here.
constexpr StepStart STEP_STARTS[] = {
    {ctlUp, 0, 20, 0}, {ctlDown, 0, -20, 2}, {ctlLeft, 20, 0, 3}, {ctlRight, -20, 0, 1}};

void walking_step() {
    if (NORMAL_CONTROLS_DISABLED() || !MENUS_ALLOW_PLAYER()) return;
    if (GET_GEN_BOOL("/mouse/move_hero") && (READMOUSE().buttons & MOUSELEFT)) {
        CANCEL_HERO_PATHFINDING(0, false);
        USER_TRIGGER_HERO_PATHFINDING();
    }
    bool direction_held = false;
    for (const StepStart& step : STEP_STARTS) {
        if (KEYVAL(step.control) <= 0) continue;
        // Set before the mid-step test, so a held direction keeps the use key from acting even
        // while the leader is still crossing a tile.
        direction_held = true;
        if (leader_mid_step()) break;
        HEROW[0].XGO = step.xgo;
        HEROW[0].YGO = step.ygo;
        CATS[0].D = step.dir;  // HERODIR(0): rank 0 is the newest history entry
        // A key press takes over from a walk that was started with the mouse.
        CANCEL_HERO_PATHFINDING(0, false);
        break;
    }
    // Asks for a value above 1, where the step keys accept 1 as well.
    if (!direction_held && KEYVAL(ctlUse) > 1 && !vehicle_active()) {
        CANCEL_HERO_PATHFINDING(0, false);
        USENPC(0, FIND_USEABLE_NPC());
    }
}

// Scripts run first, so controls they suspend are already off for the menu and walking steps. A
// menu opened by main_menu_step can still hold back walking_step through MENUS_ALLOW_PLAYER.
// Heroes and NPCs move after all new steps have been set.
void gameplay_steps() {
    INTERPRET_SCRIPTS();
    DOTIMER(TIMER_NORMAL);
    main_menu_step();
    walking_step();
    for (int32_t rank = 0; rank < 4; rank++) {
        // Pathfinding chooses the next step for heroes who stand still. A leader who has just been
        // given a step by a key is passed over.
        if (HEROW[rank].XGO == 0 && HEROW[rank].YGO == 0) UPDATE_HERO_PATHFINDING(rank);
    }
    if (READBIT(GEN, genSuspendBits, suspendBoxAdvance) == 0) {
        if (TXT.FULLY_SHOWN == YES && USER_TEXTBOX_ADVANCE()) ADVANCE_TEXT_BOX();
        // Tested anew, because ADVANCE_TEXT_BOX may have closed the box or brought up another one
        // that is not fully shown.
        if (TXT.FULLY_SHOWN == YES && TXT.BOX.CHOICE_ENABLED != NO) CHOICEBOX_CONTROLS();
    }
    if (vehicle_active()) UPDATE_VEHICLE_STATE();
    UPDATE_HEROES(false);
    UPDATE_NPCS();
    if (SLICETABLE.ROOT) AdvanceSlice(SLICETABLE.ROOT);
}

// Loads a saved game in the middle of play. The slot is stored plus 1, so 0 means no request.
void requested_load() {
    if (GAM.WANT.LOADGAME <= 0) return;
    DEBUGINFO("  Loadgame requested; resetgame");
    // Slot and prefix are copied and the request cleared before the reset, so neither the reset
    // nor the load finds it still pending.
    const int32_t slot = GAM.WANT.LOADGAME - 1;
    const std::string prefix = GAM.WANT.LOADGAME_PREFIX;
    GAM.WANT.LOADGAME = 0;
    GAM.WANT.LOADGAME_PREFIX.clear();
    if (PREFBIT(prefKeepMusicOnStart) == NO) QUEUE_MUSIC_CHANGE(-1);
    FADEOUT(UILOOK[UI_FADE_LOAD_GAME]);
    QUEUE_FADE_IN(1, true);
    RESETGAME();
    // The defaults come first, so that the save then overwrites them.
    INITGAMEDEFAULTS();
    DOLOADGAME(slot, prefix);
}

void death_check() {
    // CHECKFATAL asks for one look at the party's health. A FATAL that is already set, for
    // instance by a lost battle, is kept.
    if (CHECKFATAL) {
        FATAL = FATAL || CHECKFORDEATH();
        CHECKFATAL = false;
    }
    if (!FATAL) return;
    CLEANUP_TEXT_BOX();
    if (GEN[genGameoverScript] > 0) {
        TRIGGER_SCRIPT(GEN[genGameoverScript], 0, false, "death", "", MAINFIBREGROUP, 0);
        // With a game-over script the game goes on and the script decides what happens. A FATAL
        // left set would start the script again on the next tick.
        FATAL = false;
        // The script needs a visible screen, so a fade in is queued if the screen is dark.
        if (!FADESTATE) QUEUE_FADE_IN(1, true);
    } else {
        FADEOUT(UILOOK[UI_FADE_DEATH]);
        GAM.QUIT = YES;
    }
}

// Decides how a play-through ends once one of the three requests is set. Another game outranks a
// reset, and a plain quit comes last.
TickEnd exit_test() {
    if (GAM.WANT.RESETGAME == NO && GAM.QUIT == NO && GAM.WANT.RUNGAME.empty()) return TickEnd::GO_ON;
    RESETGAME();
    RESETSFX();
    if (!GAM.WANT.RUNGAME.empty()) return TickEnd::LEAVE;
    // The request is left set here: PLAYTHROUGH_START reads it to skip the title and load menus,
    // and then clears it.
    if (GAM.WANT.RESETGAME != NO) return TickEnd::NEW_PLAYTHROUGH;
    // A quit leads back to the title or the load menu if there is one to show. With the title
    // skipped and no save in use there is neither, so the game is left; with a title it returns
    // there, whatever the saves say.
    const bool nothing_to_return_to =
        PREFBIT(prefSkipLoadMenu) != NO || COUNT_USED_SAVE_SLOTS() == 0 || GAM.WANT.DONT_QUIT_TO_LOADMENU != NO;
    if (PREFBIT(prefSkipTitle) != NO && nothing_to_return_to) return TickEnd::LEAVE;
    return TickEnd::NEW_PLAYTHROUGH;
}

}  // namespace

// One tick: input, game logic, pending requests, drawing, then waiting out the rest of the time
// that SETWAIT began to measure. While paused the logic, the clock and the queued music and fades
// stand still, but loading, the death check, drawing and the exit test still run.
TickEnd ONE_TICK() {
    SETWAIT(SPEEDCONTROL, 0);
    if (RUNNING_AS_SLAVE) TRY_TO_RELOAD_LUMPS_ONMAP();
    if (GAM.PAUSED == NO) PLAYTIMER();
    UPDATE_VIRTUAL_GAMEPAD_DISPLAY();
    // Reads the keys once, ahead of everything that asks for them, so the whole tick sees the same
    // input.
    SETKEYS(GAM.GETINPUTTEXT_ENABLED != NO);
    if (PREFBIT(prefDebugKeysOff) == NO || ALWAYS_ENABLE_DEBUG_KEYS) CHECK_DEBUG_KEYS();
    if (GAM.PAUSED == NO) {
        UPDATE_MENU_ITEMS();
        PLAYER_MENU_KEYS();
        if (MENUS_ALLOW_GAMEPLAY()) TRIGGER_ONKEYPRESS_SCRIPT();
        if (GAM.DEBUG_SCRIPTS > 1 && interpreter_hooks.breakpoint)
            interpreter_hooks.breakpoint(GAM.DEBUG_SCRIPTS, 4);
        // Asked again, since the key-press script or the debugger may have changed the open menus
        // since the last test.
        if (MENUS_ALLOW_GAMEPLAY()) {
            gameplay_steps();
        } else {
            // A menu that stops the game stops most of its steps, but the timers marked for this
            // case go on.
            DOTIMER(TIMER_BLOCKINGMENUS);
        }
    }
    requested_load();
    death_check();
    DISPLAYALL();
    // A tick that ends the play returns before the swap, so the page it drew is not shown here.
    const TickEnd end = exit_test();
    if (end != TickEnd::GO_ON) return end;
    // The page just drawn becomes the visible one. This precedes the fade check, so a fade in
    // reveals the new picture and not the previous one.
    std::swap(VPAGE, DPAGE);
    SETVISPAGE(VPAGE, true);
    if (GAM.PAUSED == NO) {
        CHECK_FOR_QUEUED_MUSIC_CHANGE();
        CHECK_FOR_QUEUED_FADE_IN();
    }
    DOWAIT();
    return TickEnd::GO_ON;
}

// ---- Script timers -------------------------------------------------------------------------

namespace {

// The time left, as " <minutes>: <seconds>", into the timer's script string.
void show_timer(const PLOTTIMER& timer) {
    // ST is the string number plus 1, and 0 means no string. A count of 75 is written as " 1: 15".
    const int32_t str = timer.ST - 1;
    if (str < 0 || str >= PLOTSTR_COUNT) return;
    PLOTSTR[str].S = SECONDS2STR(timer.COUNT, " %m: %S");
}

// Timer arithmetic wraps, as a script may set any count and speed.
int32_t wrapping_add(int32_t a, int32_t b) {
    // Signed overflow is undefined in C++; added as unsigned, the largest value plus 1 becomes the
    // smallest.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

// Flag 2 lets a timer run in battle and flag 4 under menus that stop the game. On the map no timer
// is skipped.
bool SHOULD_SKIP_THIS_TIMER(int32_t context, const PLOTTIMER& timer) {
    if (context == TIMER_BATTLE) return (timer.FLAGS & 2) == 0;
    if (context == TIMER_BLOCKINGMENUS) return (timer.FLAGS & 4) == 0;
    return false;
}

// Advances each running timer by one tick. COUNT drops by 1 every SPEED ticks and the timer ends
// when it goes below 0, one period after showing 0. With SPEED 18 and COUNT 2 the count is 1 after
// 18 ticks, 0 after 36, and the timer ends after 54.
void DOTIMER(int32_t context) {
    if (READBIT(GEN, genSuspendBits, suspendTimers) != 0) return;
    for (int32_t id = 0; id < static_cast<int32_t>(TIMERS.size()); id++) {
        PLOTTIMER& timer = TIMERS[static_cast<size_t>(id)];
        if (timer.SPEED <= 0 || SHOULD_SKIP_THIS_TIMER(context, timer)) continue;
        // Fills an empty string at once, so the time is visible before the first full period has
        // passed.
        if (timer.ST > 0 && timer.ST <= PLOTSTR_COUNT && PLOTSTR[timer.ST - 1].S.empty()) show_timer(timer);
        timer.TICKS = wrapping_add(timer.TICKS, 1);
        if (timer.TICKS < timer.SPEED) continue;
        timer.COUNT = wrapping_add(timer.COUNT, -1);
        timer.TICKS = 0;
        if (timer.ST > 0 && timer.COUNT >= 0) show_timer(timer);
        if (timer.COUNT >= 0) continue;
        timer.FINISHED_TICK = GAM.SCRIPT_LOG.TICK;
        // A finished timer keeps its speed in negative form: 18 becomes -19. It is then skipped
        // here, can be told from an unused one with 0, and the old speed can be worked out again.
        // SPEED is above 0 at this point, so the negation cannot overflow.
        timer.SPEED = wrapping_add(-timer.SPEED, -1);
        if (timer.TRIGGER == -2) {
            FADEOUT(UILOOK[UI_FADE_DEATH]);
            GAM.QUIT = YES;
            // The game is over, so the timers after this one are not advanced in this tick.
            return;
        }
        if (timer.TRIGGER >= 0) {
            TRIGGER_SCRIPT(timer.TRIGGER, 1, false, "timer", "", MAINFIBREGROUP, 0);
            // Follows its TRIGGER_SCRIPT directly, as it fills the one argument announced there.
            // The script learns from it which timer ended.
            TRIGGER_SCRIPT_ARG(0, id, "id");
        }
    }
}

// True when a timer with flag 1 has run out, including one that ended before this call: its SPEED
// stays negative, so later calls give the same answer until the timer is set again.
bool DOTIMERBATTLE() {
    DOTIMER(TIMER_BATTLE);
    for (const PLOTTIMER& timer : TIMERS)
        if (timer.SPEED < 0 && (timer.FLAGS & 1)) return true;
    return false;
}

// ---- The play-through ----------------------------------------------------------------------

bool PLAYTHROUGH_START() {
    GAM.CURRENT_MASTER_PALETTE = GEN[genMasterPalette];
    LOADPALETTE(MASTER, GAM.CURRENT_MASTER_PALETTE);
    LOADUICOLORS(UILOOK, BOXLOOK, GAM.CURRENT_MASTER_PALETTE);
    SET_SPEEDCONTROL();
    SET_ANIMATION_FRAMERATE(GEN[genMillisecondsPerTick]);
    INITGAMEDEFAULTS();
    FATAL = false;
    CHECKFATAL = false;
    GAM.QUIT = NO;
    LASTFORMATION = -1;
    MENU_SET = {WORKINGDIR + "/menus.bin", WORKINGDIR + "/menuitem.bin"};
    // One remembered position for each menu from 0 to the last: a genLastMenu of 5 gives 6
    // entries. A negative value still gives one.
    REMEMBERED_MENU_PTS.assign(static_cast<size_t>(std::max(GEN[genLastMenu], 0)) + 1, 0);
    LOAD_SCRIPT_TRIGGERS_AND_NAMES();
    MAKEBACKUPS();

    SCRIPTWANTSIGNALS& want = GAM.WANT;
    // Requests left from the last play-through would otherwise be carried out in the first tick.
    // RESETGAME is not cleared yet, because it is tested below.
    want.BOX = want.DOOR = want.BATTLE = want.USENPC = want.LOADGAME = 0;
    want.TELEPORT = NO;
    want.LOADGAME_PREFIX.clear();
    want.DONT_QUIT_TO_LOADMENU = NO;

    LOAD_NON_ELEMENTAL_ELEMENTS(GAM.NON_ELEMENTAL_ELEMENTS);
    GAM.SHOWTEXT_TICKS = 0;
    GAM.DEBUG_SHOWTAGS = GAM.DEBUG_NPC_INFO = GAM.DEBUG_TEXTBOX_INFO = GAM.DEBUG_SCRIPTS = 0;
    GAM.WALK_THROUGH_WALLS = NO;
    LOAD_SPECIAL_TAG_CACHES();
    RESET_VEHICLE();
    GAM.INGAME = YES;
    if (GET_GEN_BOOL("/mouse/show_cursor")) SHOWMOUSECURSOR();

    // -1 starts a new game, -2 leaves, and 0 or more is the slot to load.
    int32_t load_slot = -1;
    const bool skip_title = PREFBIT(prefSkipTitle) != NO, skip_load = PREFBIT(prefSkipLoadMenu) != NO;
    if (want.RESETGAME == NO) {
        QUEUE_FADE_IN(0, false);
        if (!skip_title) {
            if (!TITLESCREEN()) return false;
            if (!skip_load) load_slot = PICKLOAD(true, false);
        } else if (!skip_load) {
            // With the title skipped its music still plays behind the load menu. The song is
            // stored plus 1, so 0 means none.
            if (GEN[genTitleMusic] > 0) WRAPPEDSONG(GEN[genTitleMusic] - 1);
            CLEARPAGE(VPAGE);
            load_slot = PICKLOAD(true, false);
        }
    }
    want.RESETGAME = NO;
    // Queued and not done at once: if the map starts its own song in the meantime, WRAPPEDSONG
    // cancels this stop.
    if (PREFBIT(prefKeepMusicOnStart) == NO) QUEUE_MUSIC_CHANGE(-1);

    if (load_slot == -2) {
        FADEOUT(UILOOK[UI_FADE_QUIT]);
        return false;
    }
    if (load_slot >= 0) {
        FADEOUT(UILOOK[UI_FADE_LOAD_GAME]);
        DOLOADGAME(load_slot, "");
    } else {
        FADEOUT(UILOOK[UI_FADE_NEW_GAME]);
        CLEARPAGE(DPAGE);
        CLEARPAGE(VPAGE);
        ADDHERO(GEN[genStartHero], 0, -1);
        // Only a request: the box opens when ACT_ON_WANTS runs.
        want.BOX = GEN[genStartTextbox];
        if (GEN[genNewGameScript] > 0) {
            // The number of arguments is announced here, and the loop then fills in exactly that
            // many. It is triggered ahead of PREPARE_MAP, and so ahead of whatever the map
            // triggers.
            TRIGGER_SCRIPT(GEN[genNewGameScript], static_cast<int32_t>(want.SCRIPT_ARGS.size()), true,
                           "newgame", "", MAINFIBREGROUP, 0);
            for (size_t i = 0; i < want.SCRIPT_ARGS.size(); i++)
                TRIGGER_SCRIPT_ARG(static_cast<int32_t>(i), want.SCRIPT_ARGS[i], "custom arg");
            want.SCRIPT_ARGS.clear();
        }
        PREPARE_MAP(false, false);
    }
    QUEUE_FADE_IN(0, false);
    // The tags are worked out when the party is final, whether it was loaded or newly made.
    EVALHEROTAGS();
    UPDATE_HEROES(true);
    SETKEYS(false);
    return true;
}

// Releases what belongs to this game so that another can be loaded in the same process. The
// settings are saved first, while CONFIG_FILE and CONFIG_PREFIX still name this game.
void RESET_GAME_FINAL_CLEANUP() {
    GAM.INGAME = NO;
    SAVE_GAME_CONFIG();
    // When one game starts another, the shared fullscreen setting is carried over.
    if (GAM.WANT.RUNGAME.empty()) GAM.SHARED_FULLSCREEN_SETTING = NO;
    USER_TOGGLED_FULLSCREEN = false;
    CLEANUP_TEXT_BOX();
    INIT_TRANSLATIONS();
    RESETINTERPRETER();
    UNLOADMAPTILESETS(TILESETS);
    UNLOADTILEMAPS(MAPTILES);
    UNLOADTILEMAP(PASS);
    UNLOADTILEMAP(FOEMAP);
    DELETEZONEMAP(ZMAP);
    CLEANUP_GAME_SLICES();
    SPRITE_EMPTY_CACHE(-2);
    PALETTE16_EMPTY_CACHE();
    CLEANUP_GLOBAL_RELOAD_DOC();
    CLOSE_GENERAL_RELD();
    CLEAR_BINSIZE_CACHE();
    STOPSONG();
    RESETSFX();
    CLEANUP_OTHER_TEMP_FILES();
}

// Plays until the player leaves. It returns to its caller when there is a browser to go back to or
// another game to run; otherwise it ends the process through EXITPROGRAM.
void PLAY_GAME() {
    for (;;) {
        if (!PLAYTHROUGH_START()) break;
        TickEnd end = TickEnd::GO_ON;
        while (end == TickEnd::GO_ON) end = ONE_TICK();
        if (end == TickEnd::LEAVE) break;
    }
    REMEMBER_DEBUG_MESSAGES = true;
    DEBUGINFO("...Quit the game.\r\n");
    RESET_GAME_FINAL_CLEANUP();
    if (GAM.RETURN_TO_BROWSER == NO && GAM.WANT.RUNGAME.empty()) EXITPROGRAM(true, 0);
    GAME.clear();
    SOURCERPG.clear();
    DEBUGINFO("Recreating " + TMPDIR);
    // The next CHOOSE_GAME creates its playing.tmp in here, so the folder is emptied and made
    // again. ISDIR checks the outcome, as the result of MAKEDIR is not looked at.
    KILLDIR(TMPDIR, true);
    MAKEDIR(TMPDIR);
    if (!ISDIR(TMPDIR)) FATALERROR("Can't recreate temp directory " + TMPDIR);
    REFRESH_KEEPALIVE_FILE();
    FADEOUT(UILOOK[UI_FADE_NEW_GAME]);
}

// ---- Seams ---------------------------------------------------------------------------------

void install_game_hooks() {
    install_tag_hooks();
    install_embed_code_hooks();
    install_menustack_hooks();
    error_hooks.exitprogram = [](bool need_fade_out, int errorout) { EXITPROGRAM(need_fade_out, errorout); };
    input_hooks.graceful_exit = [] { EXIT_GRACEFULLY(false); };
    interpreter_hooks.act_on_wants = ACT_ON_WANTS;
    interpreter_hooks.debug_scripts = &GAM.DEBUG_SCRIPTS;
    modal_hooks.game_slice_root = [] { return SLICETABLE.ROOT; };
    modal_hooks.autotestmode = [] { return AUTOTESTMODE; };
    modal_hooks.write_checkpoint = WRITE_CHECKPOINT;
    modal_hooks.running_as_slave = [] { return RUNNING_AS_SLAVE; };
    gfx_sdl_hooks.running_as_slave = [] { return RUNNING_AS_SLAVE; };
    allmodex_hooks.vpage = [] { return VPAGE; };
    menu_hooks.dpage = [] { return DPAGE; };
    playstate_hooks.ingame = [] { return GAM.INGAME != NO; };
    playstate_hooks.current_master_palette = [] { return GAM.CURRENT_MASTER_PALETTE; };
    cmdline_hooks.game_setoption = GAME_SETOPTION;
    debugger_hooks.swap_pages = [] { std::swap(VPAGE, DPAGE); };
}

namespace {

// The name of a hook and whether it is set, taken when unfilled_hooks builds its table.
struct HookEntry {
    const char* name;
    bool filled;
};

}  // namespace

// Every member the installers of src/main.cpp and install_game_hooks() set.
#define QEL_HOOK(table, member) HookEntry{#table "." #member, table.member != nullptr}

// Returns the names of the hooks that are still null, such as "ui_hooks.browse", in table order;
// an empty list means that all of those listed are set. Call it after the installers have run. A
// new hook has to be added to the table, or its absence goes unnoticed.
std::vector<std::string> unfilled_hooks() {
    const HookEntry hooks[] = {
        QEL_HOOK(allmodex_hooks, polling_thread), QEL_HOOK(allmodex_hooks, start_recording_input),
        QEL_HOOK(allmodex_hooks, start_replaying_input), QEL_HOOK(allmodex_hooks, stop_recording_input),
        QEL_HOOK(allmodex_hooks, ui_background_colour), QEL_HOOK(allmodex_hooks, draw_overlays),
        QEL_HOOK(allmodex_hooks, draw_recordable_overlays), QEL_HOOK(allmodex_hooks, fps_count),
        QEL_HOOK(allmodex_hooks, fps_reset), QEL_HOOK(allmodex_hooks, snapshot_check),
        QEL_HOOK(allmodex_hooks, update_screen_slice), QEL_HOOK(allmodex_hooks, vpage),
        QEL_HOOK(backend_hooks, post_event), QEL_HOOK(backend_hooks, post_terminate_signal),
        QEL_HOOK(backend_hooks, music_get_info),
        QEL_HOOK(cmdline_hooks, allmodex_setoption), QEL_HOOK(cmdline_hooks, max_display_fps),
        QEL_HOOK(cmdline_hooks, common_setoption), QEL_HOOK(cmdline_hooks, game_setoption),
        QEL_HOOK(palette16_hooks, getdefaultpal), QEL_HOOK(palette16_hooks, graphics_file),
        QEL_HOOK(folders_hooks, load_gamename), QEL_HOOK(primitive_hooks, uicolor),
        QEL_HOOK(spriteload_hooks, game), QEL_HOOK(spriteload_hooks, rgfx_load_spriteset),
        QEL_HOOK(spriteload_hooks, workingdir),
        QEL_HOOK(spriteset_hooks, load_animations_node), QEL_HOOK(spriteset_hooks, rgfx_load_global_animations),
        QEL_HOOK(spriteset_hooks, rgfx_open),
        QEL_HOOK(mapdata_hooks, delete_slice), QEL_HOOK(mapdata_hooks, istag),
        QEL_HOOK(error_hooks, notification), QEL_HOOK(error_hooks, showerror_internal),
        QEL_HOOK(error_hooks, script_running), QEL_HOOK(error_hooks, error_level_shown),
        QEL_HOOK(error_hooks, script_context_name), QEL_HOOK(error_hooks, scripterr),
        QEL_HOOK(error_hooks, exitprogram),
        QEL_HOOK(errorscreen_hooks, display_ready), QEL_HOOK(errorscreen_hooks, in_gfx_backend),
        QEL_HOOK(errorscreen_hooks, quit_requested), QEL_HOOK(errorscreen_hooks, restore_look),
        QEL_HOOK(errorscreen_hooks, show_and_wait),
        QEL_HOOK(helperapp_hooks, begin_tick), QEL_HOOK(helperapp_hooks, draw_wait),
        QEL_HOOK(helperapp_hooks, end_tick), QEL_HOOK(helperapp_hooks, gfx_backend_name),
        QEL_HOOK(helperapp_hooks, read_input), QEL_HOOK(helperapp_hooks, show_cleared_page),
        QEL_HOOK(helperapp_hooks, wait_for_key_release),
        QEL_HOOK(overlay_hooks, basic_textbox), QEL_HOOK(overlay_hooks, keys), QEL_HOOK(overlay_hooks, mouse),
        QEL_HOOK(overlay_hooks, replay),
        QEL_HOOK(screenshot_hooks, game_file), QEL_HOOK(screenshot_hooks, master_palette),
        QEL_HOOK(screenshot_hooks, real_clearkey), QEL_HOOK(screenshot_hooks, real_keyval),
        QEL_HOOK(ui_hooks, basic_textbox), QEL_HOOK(ui_hooks, browse), QEL_HOOK(ui_hooks, append_menu_item),
        QEL_HOOK(ui_hooks, clearmenudata), QEL_HOOK(ui_hooks, free_menudef), QEL_HOOK(ui_hooks, intgrabber),
        QEL_HOOK(ui_hooks, loadmenudata), QEL_HOOK(ui_hooks, menu_field), QEL_HOOK(ui_hooks, new_menudef),
        QEL_HOOK(ui_hooks, savemenudata), QEL_HOOK(ui_hooks, set_menu_field),
        QEL_HOOK(ui_hooks, set_menu_item_caption), QEL_HOOK(ui_hooks, set_menu_item_hide_if_disabled),
        QEL_HOOK(interpreter_hooks, script_interrupt), QEL_HOOK(interpreter_hooks, twochoice),
        QEL_HOOK(interpreter_hooks, act_on_wants), QEL_HOOK(interpreter_hooks, debug_scripts),
        QEL_HOOK(interpreter_hooks, script_functions), QEL_HOOK(interpreter_hooks, unsupported_script_command),
        QEL_HOOK(interpreter_hooks, process_wait_conditions),
        QEL_HOOK(game_service_hooks, trigger_onkeypress_script), QEL_HOOK(game_service_hooks, assign_menu_handles),
        QEL_HOOK(game_service_hooks, find_menu_id), QEL_HOOK(game_service_hooks, find_menu_handle),
        QEL_HOOK(game_service_hooks, valid_save_slot), QEL_HOOK(game_service_hooks, valid_plotstr),
        QEL_HOOK(mapscreen_hooks, valid_plotslice),
        QEL_HOOK(modal_hooks, scriptwatcher), QEL_HOOK(modal_hooks, game_slice_root),
        QEL_HOOK(modal_hooks, autotestmode), QEL_HOOK(modal_hooks, write_checkpoint),
        QEL_HOOK(modal_hooks, running_as_slave), QEL_HOOK(modal_hooks, slice_editor),
        QEL_HOOK(embedcode_hooks, builtin), QEL_HOOK(menu_hooks, embedtext), QEL_HOOK(menu_hooks, dpage),
        QEL_HOOK(debugger_hooks, menus_allow_gameplay), QEL_HOOK(debugger_hooks, swap_pages),
        QEL_HOOK(hotkey_hooks, interrupt_self), QEL_HOOK(hotkey_hooks, toggle_recording_gif),
        QEL_HOOK(input_hooks, snapshot_check), QEL_HOOK(input_hooks, graceful_exit),
        QEL_HOOK(replay_hooks, hide_overlays), QEL_HOOK(gfx_sdl_hooks, running_as_slave),
        QEL_HOOK(playstate_hooks, ingame), QEL_HOOK(playstate_hooks, current_master_palette),
        QEL_HOOK(game_service_hooks, handshake_with_master),
        QEL_HOOK(game_service_hooks, check_game_velkor_versions_match),
        QEL_HOOK(game_service_hooks, try_to_reload_lumps_onmap),
        QEL_HOOK(game_service_hooks, try_reload_lumps_anywhere), QEL_HOOK(input_hooks, global_setkeys_hook),
        QEL_HOOK(mapentry_hooks, make_map_backups), QEL_HOOK(interpreter_hooks, zvp_reloaded),
    };
    std::vector<std::string> out;
    for (const HookEntry& h : hooks)
        if (!h.filled) out.push_back(h.name);
    return out;
}

#undef QEL_HOOK
