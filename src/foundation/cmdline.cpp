#include "foundation/cmdline.h"

#include <cstdio>
#include <cstring>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/util.h"

// The parts of the build string that the build may supply; without them the
// build names no revision and no machine.
#ifndef QEL_SOURCE_REVISION
#define QEL_SOURCE_REVISION "0"
#endif
#ifndef QEL_BUILD_MACHINE
#define QEL_BUILD_MACHINE "unknown"
#endif

CommandLineHooks cmdline_hooks;

bool OVERRODE_DEFAULT_ZOOM = false;
bool OVERRODE_DEFAULT_FULLSCREEN = false;
bool OVERRODE_LOG_DIR = false;

namespace {

// The program's file name as it was started, for the help text's usage line.
std::string program_file_name;

bool is_one_of(const std::string& opt, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (opt == name) return true;
    return false;
}

// The compiler's __DATE__ ("Mmm dd yyyy") as yyyymmdd.
std::string build_date() {
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* date = __DATE__;
    const char* at = std::strstr(months, std::string(date, 3).c_str());
    const int month = at ? static_cast<int>(at - months) / 3 + 1 : 0;
    char out[32];
    std::snprintf(out, sizeof out, "%.4s%02d%c%c", date + 7, month, date[4] == ' ' ? '0' : date[4],
                  date[5]);
    return out;
}

std::string tool_chain() {
#if defined(__clang__)
    return "Clang " __clang_version__;
#elif defined(__GNUC__)
    return "GCC " __VERSION__;
#else
    return "unknown compiler";
#endif
}

// ---- The global options -------------------------------------------------------

int32_t show_version(const std::string&) {
    DISPLAY_HELP_STRING(version_text());
}

int32_t show_help(const std::string&) {
    // Loaded first so that its own options can be listed.
    if (cmdline_hooks.load_preferred_gfx_backend) cmdline_hooks.load_preferred_gfx_backend();
    DISPLAY_HELP_STRING(help_text());
}

int32_t set_log_dir(const std::string& arg) {
    // No folder (the option came last or an option follows) names the start
    // folder; the following word is not swallowed then.
    const int32_t used = arg.empty() ? 1 : 2;
    const std::string folder = ABSOLUTE_WITH_ORIG_PATH(arg, true);
    if (!ISDIR(folder) || !DIRISWRITEABLE(folder)) {
        DISPLAY_HELP_STRING("log dir \"" + folder + "\" is not valid.\r\n" +
                                "a valid argument to -log must be a writable folder that exists.",
                            1);
    }
    if (!PATHS_EQUAL(folder, LOG_DIR)) {
        END_DEBUG();
        LOG_DIR = folder;
        START_NEW_DEBUG("Starting log (-log option)");
    }
    return used;
}

int32_t remove_exx_handler(const std::string&) {
    // A failed run-time check is then left to an attached debugger.
    REMOVE_EXX_HANDLER();
    return 1;
}

struct GlobalOption {
    const char* name;
    int32_t (*take)(const std::string& arg);
};
const GlobalOption global_options[] = {
    {"v", show_version},
    {"version", show_version},
    {"?", show_help},
    {"help", show_help},
    {"h", show_help},
    {"log", set_log_dir},
    {"rawexx", remove_exx_handler},
};

}  // namespace

bool COMMANDLINE_FLAG(std::string& opt) {
    if (opt.empty() || opt[0] != '-') return false;
    opt.erase(0, opt.size() >= 2 && opt[1] == '-' ? 2 : 1);
    return true;
}

bool asks_only_for_help_or_version(const std::string& args_file, int argc, const char* const* argv) {
    std::vector<std::string> words;
    GET_COMMANDLINE_ARGS(words, args_file, argc, argv);
    // An option's argument is never itself an option, so every option word
    // reaches its handler.
    for (std::string word : words) {
        if (!COMMANDLINE_FLAG(word)) continue;
        for (const GlobalOption& option : global_options)
            if (word == option.name && (option.take == show_help || option.take == show_version)) return true;
    }
    return false;
}

void PROCESSCOMMANDLINE(std::vector<std::string>& nonoption_args, OptionHandler opt_handler,
                        const std::string& args_file, int argc, const char* const* argv) {
    if (argc > 0 && argv && argv[0]) program_file_name = TRIMPATH(argv[0]);
    std::vector<std::string> words;
    GET_COMMANDLINE_ARGS(words, args_file, argc, argv);
    nonoption_args.clear();

    size_t i = 0;
    while (i < words.size()) {
        std::string opt = words[i];
        int32_t used = 0;
        if (COMMANDLINE_FLAG(opt)) {
            std::string arg;
            if (i + 1 < words.size()) {
                arg = words[i + 1];
                std::string probe = arg;
                if (COMMANDLINE_FLAG(probe)) arg.clear();
            }
            used = opt_handler ? opt_handler(opt, arg) : 0;
        }
        if (used <= 0) {
            nonoption_args.push_back(words[i]);
            used = 1;
        }
        i += static_cast<size_t>(used);
    }
}

void REPORT_UNRECOGNISED_ARGUMENT(const std::string& word) {
    const std::string line = "Unrecognised commandline argument " + word + " ignored";
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    VISIBLE_DEBUG(line);
}

int32_t GAMEVELKOR_SETOPTION(const std::string& opt, const std::string& arg) {
    // Noted whichever handler takes the option ("w" is both a size and a mode).
    if (is_one_of(opt, {"zoom", "z", "width", "w"})) OVERRODE_DEFAULT_ZOOM = true;
    if (is_one_of(opt, {"fullscreen", "f", "windowed", "w"})) OVERRODE_DEFAULT_FULLSCREEN = true;
    if (opt == "log") OVERRODE_LOG_DIR = true;

    const OptionHandler chain[] = {
        cmdline_hooks.allmodex_setoption, GLOBAL_SETOPTION,
        cmdline_hooks.common_setoption,   cmdline_hooks.game_setoption,
        cmdline_hooks.backends_setoption, cmdline_hooks.backend_setoption,
    };
    for (OptionHandler handler : chain) {
        if (!handler) continue;
        const int32_t used = handler(opt, arg);
        if (used > 0) return used;
    }
    return 0;
}

int32_t GLOBAL_SETOPTION(const std::string& opt, const std::string& arg) {
    for (const GlobalOption& option : global_options)
        if (opt == option.name) return option.take(arg);
    return 0;
}

void DISPLAY_HELP_STRING(const std::string& help, int exitcode) {
    const bool printed = std::fwrite(help.data(), 1, help.size(), stdout) == help.size() &&
                         std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
    // Nobody reads a closed standard output: the text goes to a window instead.
    if (!printed && cmdline_hooks.text_window) {
        const bool big = help.size() > 500;
        cmdline_hooks.text_window(help, big ? 800 : 640, big ? 600 : 480);
    }
    exit_program(false, exitcode);
}

void HOOK_AFTER_ATTACH_TO_MASTER(bool) {}

std::string build_string() {
    return "QELMARIN wip " + build_date() + "." + QEL_SOURCE_REVISION +
           " gfx_directx+sdl+softwin/music_sdl " + tool_chain() + " x86  Built on " +
           QEL_BUILD_MACHINE;
}

std::string version_text() {
    return build_string() + "\r\n" +
           "Copyright (C) the QELMARIN developers. This program comes with absolutely no "
           "warranty.\r\n" +
           "Source code: ask the distributor of this build.\r\n";
}

std::string help_text() {
    const std::string exe = program_file_name.empty() ? EXENAME : program_file_name;
    const int32_t fps = cmdline_hooks.max_display_fps ? cmdline_hooks.max_display_fps() : 90;
    const std::string choices = cmdline_hooks.gfx_backend_choices
                                    ? cmdline_hooks.gfx_backend_choices()
                                    : "directx sdl softwin ";
    const std::string backend =
        cmdline_hooks.gfx_backend_name ? cmdline_hooks.gfx_backend_name() : "";
    const char* backend_options =
        cmdline_hooks.gfx_describe_options ? cmdline_hooks.gfx_describe_options() : nullptr;

    const std::string lines[] = {
        "Usage: " + exe + " [options] [.rpg or .rpgdir or initial browser directory]",
        "",
        "If a file named qelmarin_arguments.txt exists in the current directory then",
        "additional command line arguments will be read from it, one per line.",
        "",
        "-? -h -help         Display this help screen",
        "-v -version         Show version and build info",
        "-log foldername     Log debug messages to a specific folder",
        "-full-upgrade       Upgrade game data completely, as Velkor does (only useful for "
        "bughunting)",
        "-autosnap N         Automatically save a screen snapshot every N ticks",
        "-autotest           Run quickly and write screenshots on _checkpoints",
        "-errlvl [level]     Override script error suppression level (4 default, 3 hide warnings, "
        "5 "
        "hide all but corruption/bugs)",
        "-scriptlog          Script logging initially turned on (Ctrl+F10 to toggle)",
        "-rawexx             Don't catch -exx fatal errors, let vevezaz/gdbvelkor.sh/bat catch "
        "them",
        "-recordinput file   Record keyboard input to a file",
        "-replayinput file   Replay keyboard input from a previously recorded file",
        "-runfast            Run as quickly as possible (no FPS throttling)",
        "-logslow            Log to v/g_debug.txt when certain backend calls took a long time",
        "-maxfps fps         The maximum frames-per-second before starting to skip frames "
        "(default " +
            std::to_string(fps) + ")",
        "-giffps fps         Set the maximum frames-per-second for a recorded .gif (default 30)",
        "-recordoverlays     Include overlays like FPS counter and macro playback info in "
        "screenshots/.gifs",
        "-hideoverlays       Never draw overlays",
        "-showkeys           Show keyboard keys as they're pressed while recording a .gif",
        "-showmouse          Show mouse position while recording a .gif",
        "-gfx backendname    Select graphics backend. This build supports:",
        "                      " + choices + " (tried in that order)",
        "-no-native-kbd      Use US keyboard layout instead of OS-based text input (Default under "
        "X11 "
        "(ie. Linux, BSD))",
        "-native-kbd         Use OS-based text input instead of US keyboard layout (Default on "
        "Windows, Mac OS X, Android)",
        "-f -fullscreen      Start in full-screen mode if possible",
        "-w -windowed        Start in windowed mode (default)",
        " Backend-specific options for gfx_" + backend + ": (use -gfx XYX -help to see others)",
    };
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    if (backend_options) text += backend_options;
    return text;
}
