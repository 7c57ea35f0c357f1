// Compiled scripts come from game files. The input's first byte picks the
// preference bits, how many ticks run and whether the script is triggered
// twice and reloaded; the rest is the file of script 1, which is loaded,
// checked and run through the script step over a fake clock and a small play
// state (a 20 x 15 map, three NPC definitions, the game's slice tree, the
// files an upgraded game has), with the built-in commands' table and wait
// processor and, beside them, test commands (sum, trigger, run, string
// constants, kill the fibre, advance the clock), so that random ids and
// arguments reach every registered body. Calls and triggers reach a fixed
// script 2 only, so that a damaged script cannot call itself exponentially
// often; runaway loops are ended by the stuck-script check, whose key press
// and dialog are the harness's. After each input the play state is reset as
// the game resets it, so that every input starts from the same state.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/backends.h"
#include "foundation/folders.h"
#include "fuzz/fuzz_scratch.h"
#include "gamedata/general.h"
#include "gamedata/opengame.h"
#include "gamedata/scripterr.h"
#include "graphics/allmodex.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/moresubs_reset.h"
#include "game/savegame.h"
#include "gamedata/genwords.h"
#include "gamedata/npcs.h"
#include "gamedata/tilemaps.h"
#include "graphics/palette16.h"
#include "graphics/spritecache.h"
#include "storage/records.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "slices/slices.h"

namespace {

constexpr int32_t kFuzzed = 1, kCallee = 2;
double fake_now = 0;

void write_bytes(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// do(return(local 0 + local 1)), VARS 2, ARGS 2: laid out by hand.
void write_callee() {
    std::vector<uint8_t> b = {18, 0, 2, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int32_t w : {2, 0, 1, 4, 2, 3, 1, 8, 5, 6, 2, 13, 16, 4, 0, 0, 4, 1, 0})
        for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
    write_bytes(compiled_scripts_folder() + "2.zvz", b.data(), b.size());
}

void dispatch(int32_t id) {
    const int32_t argc = CURCMD->ARGC;
    SCRIPTRET = 0;
    switch (id) {
        case 2000:
            for (int32_t i = 0; i < argc; i++) SCRIPTRET += RETVALS[i];
            break;
        case 2001:
            TRIGGER_SCRIPT(kCallee, argc, RETVALS[0] & 1, "fuzz", "", MAINFIBREGROUP);
            for (int32_t i = 0; i < argc; i++) TRIGGER_SCRIPT_ARG(i, RETVALS[i]);
            break;
        case 2002:
            if (RUNSCRIPT(kCallee, false, false, "fuzz") == 1)
                for (int32_t i = 0; i < argc; i++) SETSCRIPTARG(i, RETVALS[i]);
            break;
        case 2003:
            SCRIPTRET = static_cast<int32_t>(SCRIPT_STRING_CONSTANT(NOWSCRIPT, RETVALS[0]).size());
            break;
        case 2004:
            KILLSCRIPTTHREAD();
            break;
        case 2005:
            // The clock is monotonic: it only ever moves on.
            if (RETVALS[0] > 0) fake_now += RETVALS[0] / 1000.0;
            break;
    }
}

// The built-in commands' table with the test commands after it. A screenshot
// would leave a file for every input, so takescreenshot stays unsupported,
// and so do the commands that open a modal screen, which only the player's
// keys would leave (shops, the party's screens, the pickers, the keyboards).
std::vector<ScriptCommandBody> commands;
// The real table's pure commands stay pure in this one.
std::unique_ptr<bool[]> pure_commands;

bool left_out(int32_t id) {
    constexpr int32_t kLeftOut[] = {37, 145, 146, 150, 151, 152, 153, 154, 155, 157, 158, 170, 234, 556, 599, 660};
    for (int32_t l : kLeftOut)
        if (l == id) return true;
    return false;
}

void make_command_table() {
    commands.assign(2006, nullptr);
    for (int32_t id = 0; id <= LAST_SCRIPT_COMMAND; id++)
        if (!left_out(id)) commands[size_t(id)] = SCRIPT_COMMAND_TABLE[id];
    for (int32_t id = 2000; id <= 2005; id++) commands[size_t(id)] = dispatch;
    pure_commands = std::make_unique<bool[]>(commands.size());
    for (int32_t id = 0; id <= LAST_SCRIPT_COMMAND; id++)
        pure_commands[size_t(id)] = commands[size_t(id)] && SCRIPT_COMMAND_PURE[size_t(id)];
}

// A map and its NPC definitions for the map, NPC and camera commands.
void make_map() {
    constexpr int32_t w = 20, h = 15;
    MAPTILES.assign(1, TILEMAP{});
    MAPTILES[0].WIDE = PASS.WIDE = w;
    MAPTILES[0].HIGH = PASS.HIGH = h;
    MAPTILES[0].DATA.assign(size_t{w} * h, 0);
    PASS.DATA.assign(size_t{w} * h, 0);
    for (size_t i = 0; i < PASS.DATA.size(); i += 7) PASS.DATA[i] = 15;
    MAPSIZETILES = {w, h};
    GMAP.assign(400, 0);
    NPCS.resize(3);
    for (int32_t i = 0; i < 6; i++) NPC[size_t(i) * 5].ID = i % 4;
}

// The game's files: those the upgrader leaves in every game, which the map
// state, save-slot and definition readers and writers go by (the record
// sizes of "binsize.bin", the conversions of "fixbits.bin"), the general data
// (".gen", which a reset reads back), map 0 (its tiles, walls, general map
// data and NPC definitions, which the map commands load again) and a master
// palette for the palette commands to reload ("palettes.bin": header length
// 4, record length 768, one grey ramp).
void write_game_files() {
    for (int32_t id = 0; id < BINSIZE_ENTRIES; id++) SETBINSIZE(id, CURBINSIZE(id));
    // Every conversion done, as the upgrader leaves a game (it never sets 12 or 23).
    for (int32_t bit = 0; bit <= 28; bit++)
        if (bit != 12 && bit != 23) SETFIXBIT(bit, YES);
    GEN[genLastSfx] = 10;
    GEN[genNumBackdrops] = 3;
    GEN[genLastMasterPal] = 0;
    XBSAVE(GAME + ".gen", GEN, GEN_BYTES);
    make_map();
    SAVETILEMAPS(MAPTILES, MAPLUMPNAME(0, "t"));
    SAVETILEMAP(PASS, MAPLUMPNAME(0, "p"));
    STORERECORD(GMAP, GAME + ".map", GETBINSIZE(4) / 2, 0);
    SAVENPCD(MAPLUMPNAME(0, "n"), NPCS);
    std::vector<uint8_t> palettes = {4, 0, 0, 3};
    for (int32_t i = 0; i < 768; i++) palettes.push_back(static_cast<uint8_t>(i / 3));
    write_bytes(WORKINGDIR + "/palettes.bin", palettes.data(), palettes.size());
}

// What one input leaves behind goes, as when the player resets the game
// (the party, items, tags, globals, strings, timers, menus, text box, NPCs,
// the slice tree, the map states, the general data read back), and with it
// what the game would leave to the next game: the main loop's wants, the
// save slots, the sprite and palette caches and the caches of names, which
// a new game's id empties. Otherwise inputs would build on each other and
// their memory grow from one to the next.
void reset_play_state() {
    static int64_t inputs = 0;
    GAME_UNIQUE_ID = "fuzz input " + std::to_string(++inputs);
    RESETGAME();
    GAM.WANT = SCRIPTWANTSIGNALS{};
    GAM.QUIT = NO;
    make_map();
    REFRESH_MAP_SLICE();
    SAVEDIR = fuzzscratch::fresh_folder("saves");
    SPRITE_EMPTY_CACHE();
    PALETTE16_EMPTY_CACHE();
}

// Calls reach script 2 only: every script-call node of the checked words
// names it. Nodes may share words, so a rewritten value can change another
// node: the words are checked and their expressions compiled again, as the
// loader does. The walk stays inside the words and visits a word once.
void calls_to_callee(SCRIPTDATA& script) {
    int32_t* w = script.PTR.get();
    const int64_t size = script.SIZE;
    std::vector<bool> seen(static_cast<size_t>(size));
    std::vector<int32_t> open{0};
    while (!open.empty()) {
        const int32_t p = open.back();
        open.pop_back();
        if (p < 0 || p + 3 > size || seen[static_cast<size_t>(p)]) continue;
        seen[static_cast<size_t>(p)] = true;
        const int32_t kind = w[p];
        if (kind != 2 && kind != 5 && kind != 6 && kind != 7) continue;
        if (kind == 7) w[p + 1] = kCallee;
        for (int32_t i = 0; i < w[p + 2] && p + 3 + i < size; i++) open.push_back(w[p + 3 + i]);
    }
    script.CORRUPT = CHECK_SCRIPT_TREE(script);
    script.PROGRAM = script.CORRUPT.empty() ? COMPILE_SCRIPT_PROGRAM(script) : nullptr;
}

void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    TMPDIR = fuzzscratch::folder() + "/";
    WORKINGDIR = fuzzscratch::fresh_folder("game");
    GAME = WORKINGDIR + "/fuzz";
    // The save-slot commands write and erase slots: in the scratch folder.
    SAVEDIR = fuzzscratch::fresh_folder("saves");
    OLD_SAVEFILE = SAVEDIR + "/fuzz.sav";
    SCRIPTING_INIT();
    // As at the player's start: a walkabout slice made by a command is freed
    // with its NPC only once the slices are set up.
    SLICES_INIT();
    LOAD_ZVP();
    allmodex_clock.now = [] { return fake_now += 0.3; };
    allmodex_clock.sleep_ms = [](int) {};
    // A key is always pressed when the stuck-script check looks.
    Io_pollkeyevents = nullptr;
    Io_mousebits = nullptr;
    Io_keybits = [](int* keys) {
        for (int i = 0; i < 128; i++) keys[i] = 0;
        keys[30] = 3;
    };
    install_script_command_hooks();
    make_command_table();
    write_game_files();
    interpreter_hooks.script_functions = commands.data();
    interpreter_hooks.script_function_count = static_cast<uint32_t>(commands.size());
    interpreter_hooks.script_function_pure_of = commands.data();
    interpreter_hooks.script_function_pure = pure_commands.get();
    interpreter_hooks.script_interrupt = [] {
        KILLALLSCRIPTS();
        return true;
    };
    reset_play_state();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    set_up();
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    write_callee();
    write_bytes(compiled_scripts_folder() + "1.zvz", data + 1, size - 1);
    SETPREFBIT(10, flags & 1 ? YES : NO);
    SETPREFBIT(33, flags & 2 ? YES : NO);
    const int ticks = 1 + ((flags >> 2) & 7);

    if (SCRIPTDATA* script = LOADSCRIPT(kFuzzed); script && script->CORRUPT.empty()) calls_to_callee(*script);
    for (int tick = 0; tick < ticks; tick++) {
        if (tick == 0 || (tick == 1 && (flags & 32))) {
            TRIGGER_SCRIPT(kFuzzed, 2, flags & 64, "fuzz", "", MAINFIBREGROUP);
            TRIGGER_SCRIPT_ARG(0, 7);
            TRIGGER_SCRIPT_ARG(1, -3);
        }
        INTERPRET_SCRIPTS();
        if (tick == 0 && (flags & 128)) {
            // A live reload empties the scripts folder while the script may run.
            RELOAD_SCRIPTS(true);
            write_callee();
        }
    }
    RESETINTERPRETER();
    CLEAR_SCRIPTERR_REPORTS();
    reset_play_state();
    return 0;
}
