// Helper programs: SAFE_SHELL's time limit and argument vector, and where
// FIND_HELPER_APP looks.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/folders.h"
#include "foundation/folders_internal.h"
#include "foundation/os_posix.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/scoped.h"
#include "support/scoped_hooks.h"

using namespace qeltest;

namespace {

// The script does nothing but exit with 0, so tests care only where it lies and what its mode is.
// chmod sets the mode exactly, whatever the umask; with executable false, 0644 leaves no execute
// bit for anyone, which makes a file that exists but cannot be run.
void make_executable(const std::string& path, bool executable = true) {
    write_file(path, std::string("#!/bin/sh\nexit 0\n"));
    chmod(path.c_str(), executable ? 0755 : 0644);
}

// Puts program_dir() and SETTINGS_DIR where a test wants them, for its scope.
struct Folders {
    // The initialiser list saves both globals before the body overwrites them, so the destructor
    // can put them back even when an ASSERT leaves the test early.
    Folders(const std::string& program, const std::string& settings)
        : old_program(program_dir_override), old_settings(SETTINGS_DIR) {
        program_dir_override = program;
        SETTINGS_DIR = settings;
    }
    ~Folders() {
        program_dir_override = old_program;
        SETTINGS_DIR = old_settings;
    }
    std::string old_program, old_settings;
};

}  // namespace

TEST(SafeShell, TimeLimitKillsAndAnswersMinusTwo) {
    const auto start = std::chrono::steady_clock::now();
    // The sleep would run for ten seconds, so only the one-second limit can end it sooner, and -2
    // tells that ending apart from a failed start, which gives -1.
    EXPECT_EQ(-2, SAFE_SHELL({"sleep", "10"}, 1.0, false));
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower limit shows the helper was given its time and not stopped at once; it sits a
    // little under 1.0 to leave room for timer slack.
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 8.0);  // far from the ten seconds, even on a loaded machine
}

TEST(SafeShell, ExitCodesAndFailuresToStart) {
    EXPECT_EQ(0, SAFE_SHELL({"true"}, 5.0, false));
    EXPECT_EQ(3, SAFE_SHELL({"sh", "-c", "exit 3"}, 5.0, false));
    // A program that does not exist and an empty argument vector both answer -1, a value no exit
    // code can have, since those run from 0 to 255.
    EXPECT_EQ(-1, SAFE_SHELL({"/no/such/program"}, 5.0, false));
    EXPECT_EQ(-1, SAFE_SHELL({}, 5.0, false));
}

TEST(SafeShell, EveryWordReachesTheProgramWhole) {
    TempDir dir;
    InFolder here(dir.path());
    LogSandbox log;
    // If a shell ever parsed this word, the quote, semicolon, substitution or backticks would run
    // a touch. The names are relative, so the files would turn up in the working folder, which is
    // why the test moves into dir first.
    const std::string hostile = "a\"b; touch pwned; $(touch pwned2) `touch pwned3` | x";
    const std::string out = dir.file("out.txt");
    // The word after the -c script becomes $0, so hostile is $1 and out is $2. printf %s adds no
    // newline, so the file must equal the argument byte for byte.
    EXPECT_EQ(0, SAFE_SHELL({"sh", "-c", "printf %s \"$1\" > \"$2\"", "sh", hostile, out}, 5.0, true));
    EXPECT_EQ(hostile, read_text(out));
    for (const char* name : {"pwned", "pwned2", "pwned3"})
        EXPECT_FALSE(file_exists(dir.file(name))) << name;
    // With log_it the command line is in the log, one quoted word after another.
    EXPECT_TRUE(logged(log, "\"sh\" \"-c\""));
}

TEST(FindHelperApp, LooksBesideTheProgramThenSupportThenPath) {
    TempDir root;
    const std::string program = root.file("bin"), settings = root.file("settings"),
                      onpath = root.file("path");
    // The folders all exist from the start but are empty, so what changes an answer below is the
    // helper file alone and not a new folder.
    for (const auto& d : {program, program + "/support", settings, settings + "/support", onpath})
        std::filesystem::create_directories(d);
    Folders folders(program, settings);
    // After the absolute folder come a relative entry and, through the last colon, an empty one.
    // Neither may disturb the search.
    ScopedEnv path("PATH", (onpath + ":relative/bin:").c_str());
    const std::string name = "qeltest-helper";

    EXPECT_EQ("", FIND_HELPER_APP(name, false));
    // Names under .invalid are reserved and never resolve, so this cannot reach a real server; the
    // answer stays empty.
    EXPECT_EQ("", FIND_HELPER_APP(name, true, "http://example.invalid/helper.zip"));

    // The files appear from the lowest priority to the highest and none is removed. Each new one
    // must therefore win over those before it: PATH, then the settings' support folder, then the
    // program's support folder, then the program's own folder.
    make_executable(onpath + "/" + name);
    EXPECT_EQ(onpath + "/" + name, FIND_HELPER_APP(name));
    make_executable(settings + "/support/" + name);
    EXPECT_EQ(settings + "/support/" + name, FIND_HELPER_APP(name));
    make_executable(program + "/support/" + name);
    EXPECT_EQ(program + "/support/" + name, FIND_HELPER_APP(name));
    make_executable(program + "/" + name);
    EXPECT_EQ(program + "/" + name, FIND_HELPER_APP(name));
}

TEST(FindHelperApp, SkipsWhatCannotRunAndRelativeFolders) {
    TempDir root;
    const std::string program = root.file("bin");
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(root.file("rel"));
    Folders folders(program, "");
    InFolder here(root.path());
    // This splits into "rel", an empty entry and ".", and by POSIX custom the empty one also means
    // the current folder. Since the test stands in root, an ordinary PATH search would find both
    // helpers made below.
    ScopedEnv path("PATH", "rel::.");
    const std::string name = "qeltest-helper";
    // Not executable, a folder of that name, and files only relative PATH entries reach.
    make_executable(program + "/" + name, false);
    // Folders normally carry execute bits, so a check of permission alone would take this one for
    // a program.
    std::filesystem::create_directories(program + "/support/" + name);
    make_executable(root.file("rel/" + name));
    make_executable(root.file(name));
    // Four candidates exist and each fails for its own reason, so an empty answer means every one
    // of them was turned down.
    EXPECT_EQ("", FIND_HELPER_APP(name));
    // A name with a folder in it is no helper name.
    EXPECT_EQ("", FIND_HELPER_APP("rel/" + name));
    EXPECT_EQ("", FIND_HELPER_APP(""));
}

// ---- Output captures ----------------------------------------------------------------

namespace {

// TMPDIR in a fresh folder, and the log, for one test.
struct CaptureSandbox {
    // Members are built before the body runs, so tmp already exists when TMPDIR is pointed at it.
    // The old value is saved in the initialiser list, ahead of that change.
    CaptureSandbox() : old_tmpdir(TMPDIR) { TMPDIR = tmp.path().string() + "/"; }
    // TMPDIR goes back before tmp is destroyed, because members are destroyed only after this
    // body.
    ~CaptureSandbox() { TMPDIR = old_tmpdir; }
    // The capture files left behind.
    int leftovers() const {
        int n = 0;
        // is_regular_file gives a bool that adds 0 or 1; subfolders are neither counted nor
        // entered.
        for (const auto& e : std::filesystem::directory_iterator(tmp.path())) n += e.is_regular_file();
        return n;
    }
    std::string old_tmpdir;
    TempDir tmp;
    LogSandbox log;
};

}  // namespace

TEST(RunAndGetOutput, CapturesOutputAndLogsOnlyFailuresAndErrors) {
    CaptureSandbox box;
    std::string out, err;
    // printf writes "a" with no line end, yet the capture holds "a\n": the last line is given its
    // newline. A success with nothing on stderr leaves the log empty.
    EXPECT_EQ(0, RUN_AND_GET_OUTPUT({"printf", "a"}, out, err));
    EXPECT_EQ(out, "a\n");
    EXPECT_EQ(err, "");
    EXPECT_EQ(box.log.log(), "");

    EXPECT_EQ(3, RUN_AND_GET_OUTPUT({"sh", "-c", "exit 3"}, out, err));
    EXPECT_TRUE(logged(box.log, "safe_shell(\"sh\" \"-c\" \"exit 3\")=3 stderr:"));
    // With log_it the command is logged by itself first and left out after.
    EXPECT_EQ(3, RUN_AND_GET_OUTPUT({"sh", "-c", "exit 3"}, out, err, true));
    EXPECT_TRUE(logged(box.log, "safe_shell()=3 stderr:"));

    // Error output is logged even for a success; trailing spaces go.
    EXPECT_EQ(0, RUN_AND_GET_OUTPUT({"sh", "-c", "printf 'two  \\nlines' ; echo oops >&2"}, out, err));
    EXPECT_EQ(out, "two\nlines\n");
    EXPECT_EQ(err, "oops\n");
    EXPECT_TRUE(logged(box.log, "\")=0 stderr:oops"));
    EXPECT_EQ(box.leftovers(), 0);
}

TEST(RunAndGetOutput, IgnoredErrorsAreNotCaptured) {
    CaptureSandbox box;
    // err is read as well as written: this value on entry turns its capture off, and it comes back
    // unchanged.
    std::string out, err = "<ignore>";
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, RUN_AND_GET_OUTPUT({"sh", "-c", "echo shown >&2; echo kept"}, out, err));
    // The helper's stderr goes straight to the test's own, where googletest picks it up. Nothing
    // is logged, though the same kind of output is logged in the test above.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown\n");
    EXPECT_EQ(out, "kept\n");
    EXPECT_EQ(err, "<ignore>");
    EXPECT_EQ(box.log.log(), "");
    EXPECT_EQ(box.leftovers(), 0);
}

TEST(RunAndGetOutput, AProgramThatCannotStartIsAFailure) {
    CaptureSandbox box;
    // The old text shows that out is emptied when nothing could run, so a caller cannot mistake an
    // earlier result for this one.
    std::string out = "old", err;
    EXPECT_EQ(-1, RUN_AND_GET_OUTPUT({"/no/such/program"}, out, err));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(logged(box.log, "safe_shell(\"/no/such/program\")=-1 stderr:"));
    EXPECT_EQ(box.leftovers(), 0);
}

// ---- Waiting for a helper ----------------------------------------------------------------

namespace {

// Scripted screen hooks: the tick at which the cancel control is pressed,
// and what was drawn.
struct WaitScreen {
    // The lambdas capture nothing and find their object through the static current, so only one
    // WaitScreen can be in use at a time.
    WaitScreen() {
        current = this;
        helperapp_hooks.begin_tick = [](int ms) {
            current->tick_ms = ms;
            // Ticks count from 1, so cancel_at = 3 presses cancel on the third tick, while the
            // default -1 never matches.
            return ++current->ticks == current->cancel_at;
        };
        helperapp_hooks.end_tick = [] {
            // A tick lasts about five milliseconds here, not the time passed to begin_tick, which
            // keeps the tests quick.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        helperapp_hooks.draw_wait = [](const std::string& app, int dots) {
            current->drawn.push_back(app + ":" + std::to_string(dots));
        };
        helperapp_hooks.read_input = [] { current->reads++; };
        helperapp_hooks.wait_for_key_release = [] { current->releases++; };
    }
    // Being a member, this is set up before the constructor body assigns its hooks, so they go on
    // top of a fresh HelperAppHooks.
    qeltest::ScopedHooks<HelperAppHooks> saved{helperapp_hooks, HelperAppHooks{}};
    int cancel_at = -1, ticks = 0, tick_ms = 0, reads = 0, releases = 0;
    std::vector<std::string> drawn;
    static inline WaitScreen* current = nullptr;
};

}  // namespace

TEST(SpawnAndWait, WaitsForTheHelperAndReportsItsExitCode) {
    LogSandbox log;
    WaitScreen screen;
    // The short sleep keeps the helper alive while the wait loop draws, so there is a first entry
    // to look at. That entry shows the bare program name without its folder, and a dot count
    // starting at 1.
    EXPECT_EQ(SPAWN_AND_WAIT("/bin/sh", {"-c", "sleep 0.2"}), "");
    EXPECT_EQ(screen.releases, 1);
    EXPECT_EQ(screen.tick_ms, 400);
    ASSERT_FALSE(screen.drawn.empty());
    EXPECT_EQ(screen.drawn[0], "sh:1");
    EXPECT_TRUE(logged(log, "spawn_and_wait \"/bin/sh\" \"-c\" \"sleep 0.2\""));
    // A failing helper is named by its last path part, but one that cannot start is named by the
    // whole path.
    EXPECT_EQ(SPAWN_AND_WAIT("/bin/sh", {"-c", "exit 4"}), "sh reported failure, errorcode 4");
    EXPECT_EQ(SPAWN_AND_WAIT("/no/such/helper", {}), "Could not run /no/such/helper");
}

TEST(SpawnAndWait, CancelKillsTheHelper) {
    TempDir dir;
    WaitScreen screen;
    screen.cancel_at = 3;
    const std::string pidfile = dir.file("pid");
    // $0 is the pidfile, the word after the script. exec replaces the shell with sleep under the
    // same process number, so the number written by $$ is that of the process cancel has to kill.
    EXPECT_EQ(SPAWN_AND_WAIT("/bin/sh", {"-c", "echo $$ > \"$0\"; exec sleep 30", pidfile}),
              "User cancelled.");
    EXPECT_EQ(screen.ticks, 3);
    EXPECT_EQ(screen.reads, 1);
    const pid_t pid = std::stoi(read_text(pidfile));
    // Killed and reaped: no such process remains.
    EXPECT_EQ(kill(pid, 0), -1);
    // Signal 0 sends nothing and only asks whether the process exists. A killed child that was not
    // waited for would still exist as a zombie, so ESRCH proves both steps; errno must be read
    // before another call changes it.
    EXPECT_EQ(errno, ESRCH);
}

TEST(SpawnAndWait, OnTheTextConsoleAFailureIsReportedToo) {
    WaitScreen screen;
    helperapp_hooks.gfx_backend_name = [] { return std::string("console"); };
    // The hooks capture nothing but can still reach static locals. Statics outlive one run of the
    // test, so they are set to zero by hand for repeated runs.
    static int clears, shown;
    clears = shown = 0;
    helperapp_hooks.clear_console = [] { clears++; };
    helperapp_hooks.show_cleared_page = [] { shown++; };
    EXPECT_EQ(SPAWN_AND_WAIT("/bin/sh", {"-c", "exit 0"}), "");
    EXPECT_EQ(SPAWN_AND_WAIT("/bin/sh", {"-c", "exit 5"}), "sh reported failure, errorcode 5");
    // Two calls make four clears and two shown pages, that is two clears and one page for each
    // helper, whether it succeeds or fails.
    EXPECT_EQ(clears, 4);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(screen.ticks, 0);  // no wait loop on the console
}

// ---- The rest of the helper-program services ----------------------------------------------

TEST(SupportDir, BesideTheProgramElseInTheSettings) {
    TempDir root;
    const std::string program = root.file("bin"), settings = root.file("settings");
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(settings);
    {
        // The block ends the override before the second case sets its own. The support folder does
        // not exist yet, so the call itself has to create it.
        Folders folders(program, settings);
        EXPECT_EQ(FIND_SUPPORT_DIR(), program + "/support");
        EXPECT_TRUE(std::filesystem::is_directory(program + "/support"));
    }
    // A program folder that cannot take a new folder.
    const std::string readonly = root.file("ro");
    std::filesystem::create_directories(readonly);
    chmod(readonly.c_str(), 0555);
    if (access((readonly + "/.").c_str(), W_OK) != 0) {  // root may write anywhere
        Folders folders(readonly, settings);
        EXPECT_EQ(FIND_SUPPORT_DIR(), settings + "/support");
    }
    chmod(readonly.c_str(), 0755);
}

TEST(HelperMessages, MissingHelperTexts) {
    const std::string nightly =
        "\nYou are using a nightly build. Did you unzip the nightly on top of a full install of a "
        "stable release, as you are meant to?";
    // A known helper is looked for in the support folder, while an unknown name gets the text
    // about the program's own folder.
    EXPECT_EQ(MISSING_HELPER_MESSAGE("gifsicle"),
              "gifsicle is missing. Check that it is in the support folder." + nightly);
    EXPECT_EQ(MISSING_HELPER_MESSAGE("zorvik"),
              "zorvik is missing. Check that it is in the same folder as velkor." + nightly);
    // Two names parted by a space are alternatives. rfind with position 0 tests only the start of
    // the text, as more follows it, including an archive name that joins the two with a plus.
    const std::string pair = MISSING_HELPER_MESSAGE("madplay oggenc");
    EXPECT_EQ(pair.rfind("madplay oggenc are both missing (only one required). Check that it is "
                         "in the support folder." + nightly, 0),
              0u);
    EXPECT_NE(pair.find("madplay+oggenc.zip"), std::string::npos);
}

TEST(DownloadFile, WithNoDownloaderNothingIsFetched) {
    TempDir root;
    Folders folders(root.file("bin"), "");
    // Neither this folder nor bin is ever created, so no downloader can be found on any machine,
    // and the call must fail without using the network.
    ScopedEnv path("PATH", root.file("nothing").c_str());
    LogSandbox log;
    EXPECT_FALSE(DOWNLOAD_FILE("http://example.invalid/x.zip", root.path().string()));
    EXPECT_TRUE(logged(log, "Download failed (tried both wget and curl)"));
}
