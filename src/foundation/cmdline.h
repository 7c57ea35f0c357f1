// The command line: the words of the arguments file and of argv, the walk that
// offers every option to a chain of option handlers, the global options, and
// the help and version texts.
//
// Options are written with a leading "-" or "--"; "/" is never a prefix here,
// since it starts absolute paths. Words are engine strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An option handler. opt is the option word without its prefix; arg is the
// next word, or "" when there is none or the next word is itself an option.
// Returns the words it used: 0 (not its option), 1 (the option alone) or 2
// (the option and arg).
using OptionHandler = int32_t (*)(const std::string& opt, const std::string& arg);

// ---- Seams to higher subsystems --------------------------------------------
// The graphics core, the upgrader, the player and the backends install their
// parts of the option chain here at start-up. A null handler passes (as if it
// answered 0); the other null members give the defaults noted beside them.
struct CommandLineHooks {
    // The links of the chain that GAMEVELKOR_SETOPTION asks, in this order,
    // with GLOBAL_SETOPTION between the first two.
    OptionHandler allmodex_setoption = nullptr;  // the graphics core's options
    OptionHandler common_setoption = nullptr;    // the upgrader's
    OptionHandler game_setoption = nullptr;      // the player's own
    // The backends': loads the preferred backend for any option but "gfx".
    OptionHandler backends_setoption = nullptr;
    // The loaded backend's own handler; answers 0 when no backend is loaded
    // or the loaded one has none.
    OptionHandler backend_setoption = nullptr;

    // Loads (without starting) the preferred graphics backend when none is.
    // Default: nothing.
    void (*load_preferred_gfx_backend)() = nullptr;
    // The loaded backend's name (GFXBACKEND). Default: "".
    std::string (*gfx_backend_name)() = nullptr;
    // The loaded backend's description of its own options, or null when it
    // offers none. Default: none.
    const char* (*gfx_describe_options)() = nullptr;
    // The backends this build can try, each followed by a space, in the order
    // they are tried. Default: "directx sdl softwin ".
    std::string (*gfx_backend_choices)() = nullptr;
    // The frame cap of presenting (MAX_DISPLAY_FPS). Default: 90.
    int32_t (*max_display_fps)() = nullptr;
    // Shows text in a plain 8-bit text window of width x height pixels and
    // waits for one key. Only used when standard output is closed (a program
    // started from a desktop menu). Default: nothing is shown.
    void (*text_window)(const std::string& text, int32_t width, int32_t height) = nullptr;
};
extern CommandLineHooks cmdline_hooks;

// Set by GAMEVELKOR_SETOPTION when the command line chose the window zoom or
// size, the windowed or full-screen mode, or the log folder; the window
// settings and the main program then leave those choices alone.
extern bool OVERRODE_DEFAULT_ZOOM;
extern bool OVERRODE_DEFAULT_FULLSCREEN;
extern bool OVERRODE_LOG_DIR;

// True when opt begins with "-"; the prefix is then removed from opt: "--"
// as a whole, otherwise the one "-".
bool COMMANDLINE_FLAG(std::string& opt);

// Whether the words PROCESSCOMMANDLINE would walk hold the option "help" or
// "version" under any of its names. Such a run only prints its text and
// ends, so the main program makes no folder for it.
bool asks_only_for_help_or_version(const std::string& args_file, int argc, const char* const* argv);

// The walk over the words (GET_COMMANDLINE_ARGS: args_file's lines, then
// argv[1] onwards). nonoption_args is emptied, then receives, in order, every
// word that is no option and every option no handler took (with its prefix).
// argv[0] names the program in the help text.
void PROCESSCOMMANDLINE(std::vector<std::string>& nonoption_args, OptionHandler opt_handler,
                        const std::string& args_file, int argc, const char* const* argv);

// A word of the command line that no handler took and that names no game or
// folder: "Unrecognised commandline argument WORD ignored" goes to standard
// error, where someone who typed it sees it at once, then to the log
// (VISIBLE_DEBUG, whose notice may wait for a key).
void REPORT_UNRECOGNISED_ARGUMENT(const std::string& word);

// The chain: records the overrides, then asks the graphics core's handler,
// GLOBAL_SETOPTION, the upgrader's, the player's, the backends' and the loaded
// backend's own, stopping at the first that takes the option.
int32_t GAMEVELKOR_SETOPTION(const std::string& opt, const std::string& arg);

// "v"/"version", "?"/"help"/"h", "log" folder and "rawexx".
int32_t GLOBAL_SETOPTION(const std::string& opt, const std::string& arg);

// Writes help and a line end to standard output and ends the program through
// its exit path with exitcode: 0 after the help and version texts, 1 when the
// text explains why the program cannot go on (a bad option argument, no
// usable backend). The text window is opened only when standard output is
// closed, so that a run without a screen never waits for a key.
[[noreturn]] void DISPLAY_HELP_STRING(const std::string& help, int exitcode = 0);

// Called by the player's "slave" option after it tried to open the editor
// channel. The player needs nothing done then.
void HOOK_AFTER_ATTACH_TO_MASTER(bool success);

// The texts of "help" and "version"; every line ends in "\r\n". The help text
// names the program as PROCESSCOMMANDLINE's argv[0] did (EXENAME before that),
// and the frame cap and the backend's name and options as they are now.
std::string help_text();
std::string version_text();
// "QELMARIN wip yyyymmdd.revision backends tool-chain x86  Built on machine".
std::string build_string();
