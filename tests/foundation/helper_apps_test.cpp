// Helper programs: SAFE_SHELL's time limit and argument vector, and where
// FIND_HELPER_APP looks.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "foundation/folders.h"
#include "foundation/folders_internal.h"
#include "foundation/os_posix.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/scoped.h"

using namespace qeltest;

namespace {

void make_executable(const std::string& path, bool executable = true) {
    write_file(path, std::string("#!/bin/sh\nexit 0\n"));
    chmod(path.c_str(), executable ? 0755 : 0644);
}

// Puts program_dir() and SETTINGS_DIR where a test wants them, for its scope.
struct Folders {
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
    EXPECT_EQ(-2, SAFE_SHELL({"sleep", "10"}, 1.0, false));
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 8.0);  // far from the ten seconds, even on a loaded machine
}

TEST(SafeShell, ExitCodesAndFailuresToStart) {
    EXPECT_EQ(0, SAFE_SHELL({"true"}, 5.0, false));
    EXPECT_EQ(3, SAFE_SHELL({"sh", "-c", "exit 3"}, 5.0, false));
    EXPECT_EQ(-1, SAFE_SHELL({"/no/such/program"}, 5.0, false));
    EXPECT_EQ(-1, SAFE_SHELL({}, 5.0, false));
}

TEST(SafeShell, EveryWordReachesTheProgramWhole) {
    TempDir dir;
    InFolder here(dir.path());
    LogSandbox log;
    const std::string hostile = "a\"b; touch pwned; $(touch pwned2) `touch pwned3` | x";
    const std::string out = dir.file("out.txt");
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
    for (const auto& d : {program, program + "/support", settings, settings + "/support", onpath})
        std::filesystem::create_directories(d);
    Folders folders(program, settings);
    ScopedEnv path("PATH", (onpath + ":relative/bin:").c_str());
    const std::string name = "qeltest-helper";

    EXPECT_EQ("", FIND_HELPER_APP(name, false));
    EXPECT_EQ("", FIND_HELPER_APP(name, true, "http://example.invalid/helper.zip"));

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
    ScopedEnv path("PATH", "rel::.");
    const std::string name = "qeltest-helper";
    // Not executable, a folder of that name, and files only relative PATH entries reach.
    make_executable(program + "/" + name, false);
    std::filesystem::create_directories(program + "/support/" + name);
    make_executable(root.file("rel/" + name));
    make_executable(root.file(name));
    EXPECT_EQ("", FIND_HELPER_APP(name));
    // A name with a folder in it is no helper name.
    EXPECT_EQ("", FIND_HELPER_APP("rel/" + name));
    EXPECT_EQ("", FIND_HELPER_APP(""));
}
