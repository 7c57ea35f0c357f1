/*
 * Checks how command line words are split into options, offered to a chain of handlers and
 * returned when nobody takes them, and how help, version and error texts end the process. Most
 * tests call the functions directly, with handlers that append their calls to the shared asked
 * list, so both the order of asking and the words handed over can be compared. The CommandLine
 * fixture clears that list and sets the global folder and override flags before a test, then puts
 * the globals back. Code that ends the process runs in a death test child and reports through
 * files, since the parent cannot see the child's memory. The last group starts the built player as
 * a real program in a temporary folder and judges its output, exit code and log.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "foundation/cmdline.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/replay_file.h"
#include "support/sandbox.h"
#include "support/scoped_hooks.h"

using namespace qeltest;
using testing::ExitedWithCode;
using testing::KilledBySignal;

namespace {

// QEL_TEST_SOURCE_DIR must expand to a string literal, because the compiler joins it to the text
// that follows.
const std::string golden_help_file = QEL_TEST_SOURCE_DIR "/foundation/golden/help.txt";

// Every call an option handler of the tests saw, as "who opt=arg".
std::vector<std::string> asked;

// A handler that takes the options of its table with the counts given there.
std::map<std::string, int32_t> scripted_takes;
// The call is recorded before the lookup, so refused options show up in asked too. The result is
// the number of words used up: 0 refuses the option, 1 takes it alone, 2 takes its argument as
// well. An option missing from the table gives 0.
int32_t scripted_handler(const std::string& opt, const std::string& arg) {
    asked.push_back(opt + "=" + arg);
    const auto it = scripted_takes.find(opt);
    return it == scripted_takes.end() ? 0 : it->second;
}

// The higher layers' links of the chain, each taking the options of its table.
struct Link {
    const char* who;
    std::map<std::string, int32_t> takes;
};
// A row's position is the template argument of link_handler, so moving a row means changing
// install_links with it. "log" stands in the game row with a count of 1 although the global
// options answer it with 2, which shows up a chain that asks game too early.
Link links[] = {
    {"allmodex", {{"runfast", 1}, {"maxfps", 2}}},
    {"common", {{"full-upgrade", 1}}},
    {"game", {{"errlvl", 2}, {"log", 1}}},
    {"backends", {{"w", 1}, {"windowed", 1}}},
    {"backend", {{"zoom", 2}}},
};
// The index is a template argument, so each row gets a separate function with the plain handler
// signature and needs no captured state.
template <int N>
int32_t link_handler(const std::string& opt, const std::string& arg) {
    asked.push_back(std::string(links[N].who) + " " + opt + "=" + arg);
    const auto it = links[N].takes.find(opt);
    return it == links[N].takes.end() ? 0 : it->second;
}

std::string loaded_backend;
std::string backend_name() {
    return loaded_backend;
}
// Until this has run, backend_name gives an empty string, so a help text made too early would lack
// the name.
void load_sdl() {
    loaded_backend = "sdl";
}

// Stand-ins for the graphics core's and the backends' handlers, which live in
// higher layers: they refuse bad arguments the way those handlers do.
int32_t standin_allmodex(const std::string& opt, const std::string& arg) {
    if (opt != "maxfps") return 0;
    // The fallback of -1 is itself below 1, so text that yields the fallback is refused together
    // with 0 and -5. DISPLAY_HELP_STRING ends the process, so the return of 2 is reached with a
    // good number alone.
    if (STR2INT(arg, -1) < 1) DISPLAY_HELP_STRING("--maxfps: invalid fps", 1);
    return 2;
}
int32_t standin_backends(const std::string& opt, const std::string& arg) {
    if (opt != "gfx") return 0;
    if (arg != "sdl") DISPLAY_HELP_STRING("\"" + arg + "\" is not a valid graphics backend", 1);
    return 2;
}

// What the text window was asked to show, for the parent to read.
std::string window_file;
// Size and text go into one string, such as "640x480 x" for a text of one letter. The call happens
// in a death test child, so a variable set here would be lost.
void record_window(const std::string& text, int32_t width, int32_t height) {
    write_file(window_file, std::to_string(width) + "x" + std::to_string(height) + " " + text);
}

// The folder a test program sees as its current one, as it reports it.
std::string real_path(const TempDir& dir) {
    // Symbolic links are resolved because a process that asks for its current folder gets the
    // resolved path, and a temporary folder reached through a link would then compare unequal. The
    // folder must exist, or canonical throws.
    return std::filesystem::canonical(dir.path()).string();
}

// box_ and start_ are declared first and so are complete when the constructor's body takes paths
// from them. They also outlive the destructor's body, which puts the globals back while both
// folders are still there.
class CommandLine : public testing::Test {
  protected:
    // The initialisers copy the globals before the body overwrites them, so the saved values are
    // those from before the test.
    CommandLine()
        : saved_orig_dir_(ORIG_DIR),
          saved_flags_{OVERRODE_DEFAULT_ZOOM, OVERRODE_DEFAULT_FULLSCREEN, OVERRODE_LOG_DIR} {
        OVERRODE_DEFAULT_ZOOM = OVERRODE_DEFAULT_FULLSCREEN = OVERRODE_LOG_DIR = false;
        ORIG_DIR = start_.path().string();
        asked.clear();
        scripted_takes.clear();
        loaded_backend.clear();
        // This sets a path and creates nothing. The file appears once record_window has run, so
        // its absence shows that no window was asked for.
        window_file = box_.dir().file("window");
    }
    ~CommandLine() override {
        ORIG_DIR = saved_orig_dir_;
        // The indexes follow the order of the initialiser list in the constructor: zoom,
        // fullscreen, log.
        OVERRODE_DEFAULT_ZOOM = saved_flags_[0];
        OVERRODE_DEFAULT_FULLSCREEN = saved_flags_[1];
        OVERRODE_LOG_DIR = saved_flags_[2];
    }

    // Runs body in a child process whose standard output goes to a file;
    // expects the child to end with exitcode and gives what it printed.
    std::string exits_printing(const std::function<void()>& body, int exitcode) {
        const std::string out = box_.dir().file("stdout");
        // Calls within one test share this name. Without the removal, a child that failed before
        // opening the file would leave the previous case's text to be read as its own.
        std::remove(out.c_str());
        // The body has to end the process itself. If it returns, or freopen fails and it is
        // skipped, the child survives the statement and the expectation fails. The empty pattern
        // accepts any standard error output.
        EXPECT_EXIT(
            {
                if (std::freopen(out.c_str(), "w", stdout)) body();
            },
            ExitedWithCode(exitcode), "");
        return file_exists(out) ? read_text(out) : "";
    }

    // The walk over argv (program name first) and args_file with handler.
    std::vector<std::string> walk(const std::vector<std::string>& words, OptionHandler handler,
                                  const std::string& args_file = "") {
        std::vector<const char*> argv = {"/usr/games/qelmarin"};
        // argv borrows the characters of words, which the caller keeps alive for the whole call.
        for (const auto& w : words) argv.push_back(w.c_str());
        // The walk has to empty the list it fills. If it only appended, this word would turn up in
        // front in the callers' comparisons.
        std::vector<std::string> rest = {"left from before"};
        PROCESSCOMMANDLINE(rest, handler, args_file, static_cast<int>(argv.size()), argv.data());
        return rest;
    }

    // The order of these assignments does not decide the order of asking; the chain fixes that
    // itself.
    void install_links() {
        cmdline_hooks.allmodex_setoption = link_handler<0>;
        cmdline_hooks.common_setoption = link_handler<1>;
        cmdline_hooks.game_setoption = link_handler<2>;
        cmdline_hooks.backends_setoption = link_handler<3>;
        cmdline_hooks.backend_setoption = link_handler<4>;
    }

    LogSandbox box_;
    TempDir start_;  // the folder the program was started from (ORIG_DIR)

  private:
    // Tests assign to cmdline_hooks without undoing it and leave that to this guard, which is
    // given a default-constructed set for the test to start from.
    qeltest::ScopedHooks<CommandLineHooks> saved_hooks_{cmdline_hooks, CommandLineHooks{}};
    std::string saved_orig_dir_;
    bool saved_flags_[3];
};

// ---- Option words ---------------------------------------------------------------

TEST_F(CommandLine, OnlyDashesMakeAnOption) {
    struct Case {
        const char* word;
        bool option;
        const char* stripped;
    };
    const Case cases[] = {
        {"--help", true, "help"},
        {"-help", true, "help"},
        {"-", true, ""},
        {"--", true, ""},
        {"---x", true, "-x"},
        {"-log", true, "log"},
        {"/help", false, "/help"},
        {"/-help", false, "/-help"},
        {"/some/folder/game.rpg", false, "/some/folder/game.rpg"},
        {"game.rpg", false, "game.rpg"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        // COMMANDLINE_FLAG strips the dashes from its argument in place, so it needs a string of
        // its own. At most two leading dashes go: "---x" becomes "-x", and a lone "-" becomes an
        // empty option name.
        std::string opt = c.word;
        EXPECT_EQ(COMMANDLINE_FLAG(opt), c.option) << c.word;
        EXPECT_EQ(opt, c.stripped) << c.word;
    }
}

TEST_F(CommandLine, WalkOffersOptionsWithTheNextWordAndReturnsTheRest) {
    scripted_takes = {{"help", 1}, {"maxfps", 2},     {"runfast", 1},
                      {"zoom", 1}, {"fullscreen", 1}, {"log", 2}};
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> asked;
        std::vector<std::string> rest;
    };
    // In the row "-", "x" the stripped name is empty, so the handler is asked "=x" and refuses;
    // "-" then comes back with its dash, and "x" follows as a plain word. In "-zoom",
    // "-fullscreen" the second word starts with a dash, so zoom gets an empty argument and
    // fullscreen is offered in its turn.
    const Case cases[] = {
        {{"--help"}, {"help="}, {}},
        {{"-help"}, {"help="}, {}},
        {{"/help"}, {}, {"/help"}},
        {{"/some/folder/game.rpg"}, {}, {"/some/folder/game.rpg"}},
        {{"-maxfps", "60", "game.rpg"}, {"maxfps=60"}, {"game.rpg"}},
        // An option of one word hands the next word on.
        {{"-runfast", "60"}, {"runfast=60"}, {"60"}},
        // The next word is an option of its own, not an argument.
        {{"-zoom", "-fullscreen"}, {"zoom=", "fullscreen="}, {}},
        {{"-", "x"}, {"=x"}, {"-", "x"}},
        // Untaken options come back with their prefix, their argument after them.
        {{"--nosuch", "value", "game.rpg"}, {"nosuch=value"}, {"--nosuch", "value", "game.rpg"}},
        // Two words used at the very end does not run past it.
        {{"game.rpg", "-log"}, {"log="}, {"game.rpg"}},
        {{"a", "", "b"}, {}, {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        // The global list is emptied for each row, otherwise it would hold the calls of all rows
        // so far.
        asked.clear();
        const auto rest = walk(c.words, scripted_handler);
        const std::string line = c.words.empty() ? "" : c.words[0];
        EXPECT_EQ(asked, c.asked) << line;
        EXPECT_EQ(rest, c.rest) << line;
    }
}

TEST_F(CommandLine, ArgumentsFileIsReadBeforeTheRealWords) {
    TempDir logs;
    const std::string args_file = start_.file("qelmarin_arguments.txt");
    // Option and folder stand on lines of their own and are still paired, just as two neighbouring
    // words would be.
    write_file(args_file, "-log\n" + logs.path().string() + "\n");

    // The real chain is used here rather than a scripted handler, so that the option really moves
    // the log.
    const auto rest = walk({"game.rpg"}, GAMEVELKOR_SETOPTION, args_file);

    EXPECT_EQ(rest, std::vector<std::string>{"game.rpg"});
    EXPECT_TRUE(OVERRODE_LOG_DIR);
    EXPECT_EQ(LOG_DIR, logs.path().string() + "/");
    // The new log opens with what was remembered, the file's reading among it.
    const std::string moved = read_text(logs.file("g_debug.txt"));
    const size_t reading = moved.find("Reading additional commandline arguments from " + args_file);
    const size_t started = moved.find(" ----Starting log (-log option)----");
    // npos is the largest size_t, so the order check below would pass if the second line alone
    // were missing. Both are therefore checked for presence first.
    EXPECT_NE(reading, std::string::npos) << moved;
    EXPECT_NE(started, std::string::npos) << moved;
    EXPECT_LT(reading, started) << moved;
}

TEST_F(CommandLine, MissingArgumentsFileIsSkippedSilently) {
    scripted_takes = {{"runfast", 1}};
    const auto rest = walk({"-runfast", "game.rpg"}, scripted_handler, start_.file("nothing.txt"));
    EXPECT_EQ(rest, std::vector<std::string>{"game.rpg"});
    // The text searched for is part of the line logged when an arguments file is read, so its
    // absence shows that nothing was reported.
    EXPECT_EQ(box_.log().find("commandline arguments"), std::string::npos);
}

// ---- The chain ----------------------------------------------------------------------

TEST_F(CommandLine, ChainAsksTheHandlersInOrderUntilOneTakesTheOption) {
    install_links();
    // Giving the log option the folder already in use lets it be taken without moving anything, so
    // the row can run among the others.
    const std::string here = LOG_DIR;
    struct Case {
        std::string opt, arg;
        std::vector<std::string> asked;
        int32_t used;
    };
    // Each row lists the links asked up to the one that takes the option. For "log" that is
    // allmodex alone: the global options come next, answer 2 and leave no entry of their own. For
    // "nosuch" all five links refuse and the chain gives 0.
    const Case cases[] = {
        {"runfast", "", {"allmodex runfast="}, 1},
        {"maxfps", "60", {"allmodex maxfps=60"}, 2},
        // The global options sit between the graphics core's and the upgrader's.
        {"log", here, {"allmodex log=" + here}, 2},
        {"full-upgrade", "", {"allmodex full-upgrade=", "common full-upgrade="}, 1},
        {"errlvl", "5", {"allmodex errlvl=5", "common errlvl=5", "game errlvl=5"}, 2},
        {"w", "", {"allmodex w=", "common w=", "game w=", "backends w="}, 1},
        {"zoom",
         "3",
         {"allmodex zoom=3", "common zoom=3", "game zoom=3", "backends zoom=3", "backend zoom=3"},
         2},
        {"nosuch",
         "x",
         {"allmodex nosuch=x", "common nosuch=x", "game nosuch=x", "backends nosuch=x",
          "backend nosuch=x"},
         0},
    };
    for (const auto& c : cases) {
        asked.clear();
        EXPECT_EQ(GAMEVELKOR_SETOPTION(c.opt, c.arg), c.used) << c.opt;
        EXPECT_EQ(asked, c.asked) << c.opt;
    }
}

TEST_F(CommandLine, ChainWithoutHigherLayersPassesWhatIsNotGlobal) {
    // With no hooks set the global options alone can answer, so zoom and gfx are refused while log
    // is still taken with its folder.
    EXPECT_EQ(GAMEVELKOR_SETOPTION("zoom", "2"), 0);
    EXPECT_EQ(GAMEVELKOR_SETOPTION("gfx", "sdl"), 0);
    EXPECT_EQ(GAMEVELKOR_SETOPTION("log", LOG_DIR), 2);
}

TEST_F(CommandLine, OverridesAreRecordedWhoeverTakesTheOption) {
    struct Case {
        std::string opt;
        bool zoom, fullscreen, log;
    };
    // No handler is installed, so the zoom flag is set although nobody takes the option. Names
    // count whole and in exact case: "Zoom" and "zoomonly" set nothing, while "w" sets two flags.
    const Case cases[] = {
        {"zoom", true, false, false},       {"z", true, false, false},
        {"width", true, false, false},      {"w", true, true, false},
        {"fullscreen", false, true, false}, {"f", false, true, false},
        {"windowed", false, true, false},   {"log", false, false, true},
        {"height", false, false, false},    {"Zoom", false, false, false},
        {"zoomonly", false, false, false},
    };
    for (const auto& c : cases) {
        // Cleared for each row, or the flag set by "zoom" would still stand when "height" is
        // checked.
        OVERRODE_DEFAULT_ZOOM = OVERRODE_DEFAULT_FULLSCREEN = OVERRODE_LOG_DIR = false;
        GAMEVELKOR_SETOPTION(c.opt, c.opt == "log" ? LOG_DIR : "");
        EXPECT_EQ(OVERRODE_DEFAULT_ZOOM, c.zoom) << c.opt;
        EXPECT_EQ(OVERRODE_DEFAULT_FULLSCREEN, c.fullscreen) << c.opt;
        EXPECT_EQ(OVERRODE_LOG_DIR, c.log) << c.opt;
    }
}

TEST_F(CommandLine, WindowedShorthandSetsBothOverridesAndReachesTheBackends) {
    install_links();
    walk({"-w", "game.rpg"}, GAMEVELKOR_SETOPTION);
    EXPECT_TRUE(OVERRODE_DEFAULT_ZOOM);
    EXPECT_TRUE(OVERRODE_DEFAULT_FULLSCREEN);
    // The last entry is the link that took the option. It saw game.rpg as the argument but used
    // one word, so game.rpg is left over and is not offered as an option.
    EXPECT_EQ(asked.back(), "backends w=game.rpg");
}

// ---- The global options ------------------------------------------------------------

TEST_F(CommandLine, HelpAndVersionPrintTheirTextAndExitZero) {
    cmdline_hooks.load_preferred_gfx_backend = load_sdl;
    cmdline_hooks.gfx_backend_name = backend_name;
    // With no words there is no option to offer, so the null handler is not called.
    walk({}, nullptr);  // names the program
    load_sdl();
    const std::string help = help_text();
    // The backend was loaded just to make the expected text. Unloading it again means the child
    // must do its own loading for the name to appear.
    loaded_backend.clear();
    struct Case {
        const char* opt;
        std::string text;
    };
    const Case cases[] = {
        // The backend is loaded before the text is made, so its name is in it.
        {"?", help},
        {"h", help},
        {"help", help},
        {"v", version_text()},
        {"version", version_text()},
    };
    for (const auto& c : cases) {
        // What the child loads is gone when it ends, so each row starts without a backend.
        const std::string out = exits_printing([&] { GLOBAL_SETOPTION(c.opt, "ignored"); }, 0);
        EXPECT_EQ(out, c.text + "\n") << c.opt;
    }
}

TEST_F(CommandLine, VersionTextBeginsWithTheBuildString) {
    // "QELMARIN wip yyyymmdd.revision backends tool-chain x86  Built on machine"
    const std::string b = build_string();
    ASSERT_TRUE(STARTS_WITH(b, "QELMARIN wip 20")) << b;
    // "QELMARIN wip " is 13 characters long, so the eight digits fill positions 13 to 20 and the
    // dot stands at 21. The prefix asserted above guarantees that substr starts inside the string.
    const std::string date = b.substr(13, 8);
    EXPECT_EQ(date.find_first_not_of("0123456789"), std::string::npos) << b;
    // Comparing as text works for the month because both sides have two digits.
    EXPECT_GE(date.substr(4, 2), "01") << b;
    EXPECT_LE(date.substr(4, 2), "12") << b;
    EXPECT_EQ(b[21], '.') << b;
    const size_t backends = b.find(" gfx_directx+sdl+softwin/music_sdl ");
    const size_t machine = b.find(" x86  Built on ");
    ASSERT_NE(backends, std::string::npos) << b;
    ASSERT_NE(machine, std::string::npos) << b;
    EXPECT_GT(backends, 22u) << b;           // a revision
    // The backend list with its two spaces is 35 characters long, so a position beyond backends +
    // 35 leaves at least one character between the two parts. In the same way, 22 is where the
    // revision starts and 15 is the length of " x86  Built on ".
    EXPECT_GT(machine, backends + 35) << b;  // a tool chain
    EXPECT_GT(b.size(), machine + 15) << b;  // a machine
    const auto lines = log_lines(version_text());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], build_string());
}

TEST_F(CommandLine, LogToAMissingFolderExplainsAndExitsOne) {
    const std::string file = start_.file("a_file");
    write_file(file, "not a folder");
    struct Case {
        std::string arg, shown;
    };
    // A relative name is joined to the start folder and an absolute one is kept. The third row
    // exists but is a file, so existence alone must not be enough. The message shows the folder
    // with its closing slash in all three.
    const Case cases[] = {
        {"missing", start_.path().string() + "/missing/"},
        {"/no/such/folder", "/no/such/folder/"},
        {file, file + "/"},
    };
    for (const auto& c : cases) {
        const std::string out = exits_printing([&] { GLOBAL_SETOPTION("log", c.arg); }, 1);
        EXPECT_EQ(out, "log dir \"" + c.shown +
                           "\" is not valid.\r\na valid argument to -log must be a writable folder "
                           "that exists.\n")
            << c.arg;
    }
}

TEST_F(CommandLine, LogMovesToAFolderNamedFromTheStartFolder) {
    std::filesystem::create_directory(start_.file("logs"));
    DEBUG("worth keeping");
    // Taken before the option runs, because the checks below need the file of the old phase.
    const std::string old_log = box_.log_file();

    EXPECT_EQ(GLOBAL_SETOPTION("log", "logs"), 2);

    EXPECT_EQ(LOG_DIR, start_.path().string() + "/logs/");
    // The old phase ended: a log that had an important line stays.
    EXPECT_NE(read_text(old_log).find("! worth keeping"), std::string::npos);
    EXPECT_EQ(read_text(old_log).find("Starting log (-log option)"), std::string::npos);
    EXPECT_NE(
        read_text(start_.file("logs/g_debug.txt")).find(" ----Starting log (-log option)----"),
        std::string::npos);
}

TEST_F(CommandLine, LogToTheSameFolderWrittenDifferentlyChangesNothing) {
    const std::string before = LOG_DIR;
    DEBUGINFO("before");
    // LOG_DIR ends in a slash, so this makes "/x/./" out of "/x/": the same folder but a different
    // string, which a plain text comparison would take for a move.
    const std::string other_spelling = before + "./";
    EXPECT_EQ(GLOBAL_SETOPTION("log", other_spelling), 2);
    EXPECT_EQ(LOG_DIR, before);
    EXPECT_EQ(box_.log().find("Starting log (-log option)"), std::string::npos);
    EXPECT_NE(box_.log().find("before"), std::string::npos);
}

TEST_F(CommandLine, LogWithoutAFolderMeansTheStartFolderAndKeepsTheNextWord) {
    // The result is 1 and not 2 because there was no argument to use up.
    EXPECT_EQ(GLOBAL_SETOPTION("log", ""), 1);
    EXPECT_EQ(LOG_DIR, start_.path().string() + "/");
    scripted_takes = {{"runfast", 1}};
    cmdline_hooks.game_setoption = scripted_handler;
    // The word after -log starts with a dash, so log gets an empty argument and uses one word.
    // -runfast is then offered with game.rpg, takes itself alone, and game.rpg is left. The log
    // option does not reach game_setoption, so asked holds just the runfast call.
    const auto rest = walk({"-log", "-runfast", "game.rpg"}, GAMEVELKOR_SETOPTION);
    EXPECT_EQ(rest, std::vector<std::string>{"game.rpg"});
    EXPECT_EQ(asked, std::vector<std::string>{"runfast=game.rpg"});
}

TEST_F(CommandLine, RawexxLeavesFaultsToTheSystem) {
    // The handler is installed first, so the child dies of the plain signal only if rawexx gives
    // up that handler. Should the option not answer 1, no signal is raised and the test fails.
    EXPECT_EXIT(
        {
            SETUP_EXX_HANDLER();
            if (GLOBAL_SETOPTION("rawexx", "x") == 1) std::raise(SIGFPE);
        },
        KilledBySignal(SIGFPE), "");
}

TEST_F(CommandLine, OtherOptionsAreNotGlobal) {
    // Names must match in full and in case. "-help" still carries a dash, which COMMANDLINE_FLAG
    // would have removed before a handler saw it.
    for (const char* opt : {"Help", "HELP", "logs", "", "-help", "gfx", "zoom", "full-upgrade"})
        EXPECT_EQ(GLOBAL_SETOPTION(opt, "x"), 0) << opt;
}

// ---- Showing a text and ending ----------------------------------------------------

TEST_F(CommandLine, FailuresExplainedOnTheCommandLineExitOne) {
    cmdline_hooks.allmodex_setoption = standin_allmodex;
    cmdline_hooks.backends_setoption = standin_backends;
    struct Case {
        std::vector<std::string> words;
        std::string shown;
    };
    // In the third row --runfast starts with dashes, so maxfps is given an empty argument and
    // refuses it like a bad number.
    const Case cases[] = {
        {{"--maxfps", "0"}, "--maxfps: invalid fps"},
        {{"--maxfps", "-5"}, "--maxfps: invalid fps"},
        {{"--maxfps", "--runfast"}, "--maxfps: invalid fps"},
        {{"--gfx", "bogus"}, "\"bogus\" is not a valid graphics backend"},
    };
    for (const auto& c : cases) {
        const std::string out = exits_printing([&] { walk(c.words, GAMEVELKOR_SETOPTION); }, 1);
        EXPECT_EQ(out, c.shown + "\n") << c.words[0] << " " << c.words[1];
    }
    // The same handlers let good arguments through.
    EXPECT_EQ(walk({"--maxfps", "60", "--gfx", "sdl", "game.rpg"}, GAMEVELKOR_SETOPTION),
              std::vector<std::string>{"game.rpg"});
}

TEST_F(CommandLine, ClosedStandardOutputShowsTheTextInAWindow) {
    cmdline_hooks.text_window = record_window;
    struct Case {
        size_t length;
        const char* size;
    };
    // The lengths sit on both sides of the limit: 500 characters still get the small window and
    // 501 the large one.
    const Case cases[] = {{1, "640x480"}, {500, "640x480"}, {501, "800x600"}, {2000, "800x600"}};
    for (const auto& c : cases) {
        std::remove(window_file.c_str());
        const std::string text(c.length, 'x');
        // Standard output is closed in the child alone, so the test program keeps its own. The
        // flush empties the stream while its descriptor is still open.
        EXPECT_EXIT(
            {
                std::fflush(stdout);
                close(STDOUT_FILENO);
                DISPLAY_HELP_STRING(text, 0);
            },
            ExitedWithCode(0), "");
        EXPECT_EQ(read_text(window_file), std::string(c.size) + " " + text) << c.length;
    }
}

TEST_F(CommandLine, OpenStandardOutputNeverWaitsForAWindow) {
    cmdline_hooks.text_window = record_window;
    // At 600 characters the text would ask for the large window, yet it goes to the open output
    // with a line end added.
    EXPECT_EQ(exits_printing([] { DISPLAY_HELP_STRING(std::string(600, 'y'), 0); }, 0),
              std::string(600, 'y') + "\n");
    EXPECT_FALSE(file_exists(window_file));
}

// ---- The help text ------------------------------------------------------------------

TEST_F(CommandLine, HelpTextMatchesTheGoldenFile) {
    walk({}, nullptr);  // names the program
    cmdline_hooks.gfx_backend_name = [] { return std::string("sdl"); };
    const std::string golden = read_text(golden_help_file);
    EXPECT_EQ(help_text(), golden);
    // The line count is fixed separately, so a golden file that was cut short together with the
    // text would still be noticed.
    EXPECT_EQ(log_lines(golden).size(), 31u);
}

TEST_F(CommandLine, HelpTextFollowsTheBuildAndTheLoadedBackend) {
    walk({}, nullptr);
    cmdline_hooks.gfx_backend_name = [] { return std::string("softwin"); };
    cmdline_hooks.max_display_fps = [] { return int32_t{60}; };
    cmdline_hooks.gfx_backend_choices = [] { return std::string("sdl softwin "); };
    cmdline_hooks.gfx_describe_options = [] { return "-input-debug       Log input\r\n"; };

    // The expected text is the golden one with the parts that depend on hooks exchanged: the
    // default rate, the backend choices and the heading. The golden test leaves these hooks unset
    // except for the name, so 90 and "directx sdl softwin " are the built-in answers. The
    // backend's own options come last, with their own line end.
    std::string want = read_text(golden_help_file);
    REPLACESTR(want, "(default 90)", "(default 60)");
    REPLACESTR(want, "directx sdl softwin ", "sdl softwin ");
    REPLACESTR(want, "gfx_sdl:", "gfx_softwin:");
    want += "-input-debug       Log input\r\n";
    EXPECT_EQ(help_text(), want);
}

// ---- The player program itself ------------------------------------------------------

// The player reads its settings under HOME and makes their folder there.
using PlayerCommandLine = SandboxedTest;

// Runs the built player in dir with args, standard output into a file.
std::string player_prints(const TempDir& dir, const std::vector<std::string>& args, int exitcode) {
    const std::string out = dir.file("player_stdout");
    // execv needs a null at the end of argv, and replaces the child when it succeeds. Reaching
    // _Exit(127) therefore means that chdir, freopen or execv failed, and the code differs from
    // the one expected. _Exit also keeps the child from running the test program's exit handlers.
    // The folder changes before execv, so QEL_PLAYER_EXE must be an absolute path.
    EXPECT_EXIT(
        {
            std::vector<char*> argv = {const_cast<char*>(QEL_PLAYER_EXE)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            if (chdir(dir.path().c_str()) == 0 && std::freopen(out.c_str(), "w", stdout))
                execv(argv[0], argv.data());
            std::_Exit(127);
        },
        ExitedWithCode(exitcode), "");
    return file_exists(out) ? read_text(out) : "";
}

TEST_F(PlayerCommandLine, HelpPrintsTheGoldenTextAndExitsZero) {
    TempDir dir;
    const std::string out = player_prints(dir, {"--help"}, 0);
    const auto golden = log_lines(read_text(golden_help_file));
    const auto got = log_lines(out);
    // The golden text ends with the loaded backend's heading (SDL, the one built in);
    // that backend's own option lines follow it.
    ASSERT_GT(got.size(), golden.size()) << out;
    // The assertion above guarantees that got is longer than golden, which keeps both this loop
    // and the access after it in range.
    for (size_t i = 0; i < golden.size(); i++) EXPECT_EQ(got[i], golden[i]) << "line " << i + 1;
    EXPECT_TRUE(STARTS_WITH(got[golden.size()], "-z -zoom")) << got[golden.size()];
}

// Asking for the help or the version only prints: the run makes no
// settings folder in a home without one, and leaves no temporary folder.
TEST_F(PlayerCommandLine, HelpAndVersionMakeNoFolder) {
    namespace fs = std::filesystem;
    for (const char* option : {"--help", "-h", "-version", "--v"}) {
        TempDir dir;
        const std::string home = dir.file("home"), tmp = dir.file("tmp");
        fs::create_directory(home);
        fs::create_directory(tmp);
        // Inside EXPECT_EXIT the commas between the braces of argv would be read as separators of
        // macro arguments; a lambda avoids that.
        auto run = [&] {
            setenv("HOME", home.c_str(), 1);
            setenv("TMPDIR", tmp.c_str(), 1);
            // An inherited XDG_CONFIG_HOME could send the settings folder elsewhere, and an empty
            // home would then prove nothing. The environment changes in the child alone.
            unsetenv("XDG_CONFIG_HOME");
            char* argv[] = {const_cast<char*>(QEL_PLAYER_EXE), const_cast<char*>(option), nullptr};
            if (chdir(dir.path().c_str()) == 0 && std::freopen("/dev/null", "w", stdout)) execv(argv[0], argv);
            std::_Exit(127);
        };
        EXPECT_EXIT(run(), ExitedWithCode(0), "") << option;
        // The streamed part is evaluated only when the check fails, that is when home has an
        // entry. For an empty folder the iterator would be at its end and must not be
        // dereferenced.
        EXPECT_TRUE(fs::is_empty(home)) << option << ": " << fs::directory_iterator(home)->path();
        EXPECT_TRUE(fs::is_empty(tmp)) << option;
    }
}

TEST_F(PlayerCommandLine, LogToAMissingFolderPrintsTwoLinesAndExitsOne) {
    TempDir dir;
    // The relative folder is joined to the player's current folder, which it reports with links
    // resolved, hence real_path.
    EXPECT_EQ(player_prints(dir, {"-log", "missing"}, 1),
              "log dir \"" + real_path(dir) +
                  "/missing/\" is not valid.\r\na valid argument to -log must be a writable folder "
                  "that exists.\n");
}

// The player shows each unrecognised word in a notice that waits for a key,
// and without a game the file browser: args with a replayed Esc tapped every
// few ticks in front, which answers the notices and cancels the browser.
std::vector<std::string> answering_notices(const TempDir& dir, std::vector<std::string> args) {
    write_file(dir.file("keys.qelkeys"), replay_bytes(taps(1, 3, 4, 50)));
    // args is a copy, so the caller's list stays as it was. The key file lies in dir, which has to
    // last until the player has ended.
    args.insert(args.begin(), {"-replayinput", dir.file("keys.qelkeys")});
    return args;
}

TEST_F(PlayerCommandLine, ArgumentsFileMovesTheLogBeforeTheGameWordIsLookedAt) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("logs"));
    // The lines end in a carriage return and a newline. If the return stayed on the word, the
    // folder looked for would not be the "logs" made above.
    write_file(dir.file("qelmarin_arguments.txt"), "-log\r\nlogs\r\n");
    player_prints(dir, answering_notices(dir, {"nosuch.rpg"}), 0);
    const std::string log = read_text(dir.file("logs/g_debug.txt"));
    const size_t moved = log.find(" ----Starting log (-log option)----");
    const size_t word = log.find("! Unrecognised commandline argument nosuch.rpg ignored");
    EXPECT_NE(moved, std::string::npos) << log;
    EXPECT_NE(word, std::string::npos) << log;
    EXPECT_LT(moved, word) << log;
}

// Someone at a terminal sees a mistyped option or a missing game at once
// (standard error), and the log keeps the line; the run still ends normally.
TEST_F(PlayerCommandLine, UnrecognisedWordsAreWrittenToStandardErrorAndTheLog) {
    for (const char* word : {"--bogus-option", "missing.rpg"}) {
        TempDir dir;
        auto run = [&] {
            std::vector<std::string> words = answering_notices(dir, {word});
            std::vector<char*> argv = {const_cast<char*>(QEL_PLAYER_EXE)};
            // These pointers stay valid because words is not changed again before execv.
            for (std::string& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            if (chdir(dir.path().c_str()) == 0 && std::freopen("/dev/null", "w", stdout))
                execv(argv[0], argv.data());
            std::_Exit(127);
        };
        // The pattern is searched for within standard error as a regular expression, so the dot in
        // missing.rpg matches any character. The log check after it compares the exact text.
        EXPECT_EXIT(run(), ExitedWithCode(0),
            "Unrecognised commandline argument " + std::string(word) + " ignored");
        EXPECT_NE(read_text(dir.file("g_debug.txt"))
                      .find("! Unrecognised commandline argument " + std::string(word) + " ignored"),
                  std::string::npos)
            << word;
    }
}

// Folders are the browser's start; without a game the browser's cancel ends the run.
TEST_F(PlayerCommandLine, FoldersAreNotReportedAsUnrecognised) {
    TempDir dir;
    // The space in the name checks that one argument stays one word on its way through the player.
    std::filesystem::create_directory(dir.file("browse here"));
    player_prints(dir, answering_notices(dir, {"browse here", "/"}), 0);
    // Nothing important was logged, so the start-up log was not kept.
    EXPECT_FALSE(file_exists(dir.file("g_debug.txt"))) << read_text(dir.file("g_debug.txt"));
}

}  // namespace
