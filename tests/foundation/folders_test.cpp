/*
 * Runs the folder lookups (settings, documents, help, data) against throwaway directory trees and
 * compares both the returned paths and what appears on disk. Most tests build a sandbox, set
 * environment variables or create files, and only then call the lookup, because the answer depends
 * on the state at the moment of the call. One test instead starts the real player as a child
 * process and watches where it creates files. The program folder override, the documents folder
 * and the title hook are globals shared with later tests, so whatever sets them has to put them
 * back.
 */
#include "foundation/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "foundation/files.h"
#include "foundation/folders_internal.h"
#include "support/child_process.h"
#include "support/creation_watch.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/replay_file.h"
#include "support/sandbox.h"
#include "support/scoped.h"

using namespace qeltest;
namespace fs = std::filesystem;

namespace {

// A sandbox whose program folder is "prog" inside it.
class ProgramSandbox : public Sandbox {
public:
    ProgramSandbox() {
        // The override comes first because its value is also the path created on the next line.
        // While it is set, the lookups take this folder for the program's own.
        program_dir_override = root() + "/prog";
        fs::create_directory(program_dir_override);
    }
    ~ProgramSandbox() {
        // Both strings are globals that outlive the sandbox. Left set, they would send later tests
        // in the same process to a folder that belonged to this one.
        program_dir_override.clear();
        DOCUMENTS_DIR.clear();
    }
    std::string prog() const { return program_dir_override; }
};

}  // namespace

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
    const std::string dir = program_dir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_TRUE(ISDIR(dir));
    // Ties the test to the build: the binary has to be called foundation_tests and lie directly in
    // the folder found.
    EXPECT_TRUE(REAL_ISFILE(dir + "/foundation_tests")) << dir;
}

TEST(SettingsFolder, FollowsTheEnvironmentAndIsCreated) {
    ProgramSandbox box;
    struct Case {
        const char* xdg;
        const char* home;
        std::string want;
    };
    // An empty XDG_CONFIG_HOME counts the same as an unset one, so rows two and three agree. With
    // no home either, the settings go beside the program.
    const Case cases[] = {
        {"config", "home", box.config() + "/QELMARIN"},
        {"", "home", box.home() + "/.config/QELMARIN"},
        {nullptr, "home", box.home() + "/.config/QELMARIN"},
        {nullptr, "", box.prog() + "/QELMARIN-settings"},
    };
    for (const Case& c : cases) {
        // The table's "config" and "home" only mark a variable as set; the sandbox's real paths
        // are put in here. A null leaves the variable unset, which is a different case from the
        // empty text.
        box.setenv("XDG_CONFIG_HOME", c.xdg ? (c.xdg[0] ? box.config().c_str() : "") : nullptr);
        box.setenv("HOME", c.home[0] ? box.home().c_str() : "");
        EXPECT_EQ(GET_SETTINGS_DIR(), c.want);
        EXPECT_TRUE(ISDIR(c.want)) << c.want;
    }
}

TEST(SettingsFolder, IsMadeWithItsMissingParents) {
    ProgramSandbox box;
    LogSandbox log;
    // A settings base that does not exist yet, nor its parent.
    const std::string base = box.root() + "/fresh/deeper";
    box.setenv("XDG_CONFIG_HOME", base.c_str());
    EXPECT_EQ(GET_SETTINGS_DIR(), base + "/QELMARIN");
    EXPECT_TRUE(ISDIR(base + "/QELMARIN"));
    // A fresh home without ".config".
    box.setenv("XDG_CONFIG_HOME", nullptr);
    const std::string home = box.root() + "/newhome";
    fs::create_directory(home);
    box.setenv("HOME", home.c_str());
    EXPECT_EQ(GET_SETTINGS_DIR(), home + "/.config/QELMARIN");
    EXPECT_TRUE(ISDIR(home + "/.config/QELMARIN"));
    // Has to stand before the failing case below, because one log serves the whole test and would
    // hold the message from then on.
    EXPECT_EQ(log.log().find("Could not mkdir"), std::string::npos) << log.log();
    // What cannot be made is logged, and the path still comes back.
    write_file(box.root() + "/plainfile", "x");
    // A regular file in the middle of the path makes mkdir fail for every user, root included,
    // which a folder without write permission would not.
    box.setenv("XDG_CONFIG_HOME", (box.root() + "/plainfile/sub").c_str());
    EXPECT_EQ(GET_SETTINGS_DIR(), box.root() + "/plainfile/sub/QELMARIN");
    EXPECT_NE(log.log().find("Could not mkdir(" + box.root() + "/plainfile"), std::string::npos) << log.log();
}

// A HOME that names no folder is no home: nothing is made along its path,
// and the settings go where they go without a home.
TEST(SettingsFolder, AMissingHomeIsNotMade) {
    ProgramSandbox box;
    box.setenv("XDG_CONFIG_HOME", nullptr);
    const std::string home = box.root() + "/gone/home";
    box.setenv("HOME", home.c_str());
    EXPECT_EQ(GET_SETTINGS_DIR(), box.prog() + "/QELMARIN-settings");
    EXPECT_TRUE(ISDIR(box.prog() + "/QELMARIN-settings"));
    // Looks at the upper of the two absent folders, so even a path made only halfway would be
    // noticed.
    EXPECT_FALSE(fs::exists(box.root() + "/gone"));
}

TEST(DocumentsFolder, TakesTheFirstWritableCandidate) {
    ProgramSandbox box;
    EXPECT_EQ(GET_HOME_DIR(), box.home());
    // No Documents: home itself is the documents folder.
    EXPECT_EQ(GET_DOCUMENTS_DIR(), box.home());
    // The second call must see the new folder, so an answer remembered from the call above would
    // fail here.
    fs::create_directory(box.home() + "/Documents");
    EXPECT_EQ(GET_DOCUMENTS_DIR(), box.home() + "/Documents");
}

// A HOME that names no folder is no home. Without one the documents folder is
// empty, which the write probe takes as the current folder, and it comes back
// as the empty text that stands for that folder.
TEST(DocumentsFolder, WithoutAHomeFolderIsTheCurrentFolderAsTheEmptyText) {
    ProgramSandbox box;
    write_file(box.root() + "/plain", "x");
    const std::string missing = box.root() + "/gone/home", plain = box.root() + "/plain";
    // The cast gives all four entries the type const char*; a bare nullptr would have a type of
    // its own and the list would not compile.
    for (const char* home : {"", static_cast<const char*>(nullptr), missing.c_str(), plain.c_str()}) {
        box.setenv("HOME", home);
        EXPECT_EQ(GET_DOCUMENTS_DIR(), "") << (home ? home : "(unset)");
    }
    EXPECT_TRUE(fs::is_empty(box.work())) << "the probe is removed again";
    EXPECT_FALSE(fs::exists(box.root() + "/gone"));
}

// The real player, started with each kind of HOME, probes for a writable
// documents folder only where it may put one: never in the root, nor along a
// HOME that names no folder.
TEST(DocumentsFolder, ThePlayerProbesOnlyTheFoldersItMayUse) {
    struct Case {
        const char* kind;
        std::string home;  // "(unset)" unsets HOME
        std::string probed;  // where the documents probe must be seen
    };
    // The plain sandbox is enough here: the program folder override is a variable of this process,
    // and a separately started player does not share it.
    Sandbox box;
    write_file(box.root() + "/plain", "x");
    fs::create_directory(box.root() + "/bare");
    fs::create_directories(box.root() + "/full/Documents");
    const Case cases[] = {
        {"unset", "(unset)", box.work()},
        {"empty", "", box.work()},
        {"a missing path", box.root() + "/gone/home", box.work()},
        {"a regular file", box.root() + "/plain", box.work()},
        {"a folder", box.root() + "/bare", box.root() + "/bare"},
        {"a folder with Documents", box.root() + "/full", box.root() + "/full/Documents"},
    };
    write_file(box.root() + "/keys.qelkeys", replay_bytes(taps(1, 3, 4, 50)));  // Esc leaves the browser
    const std::vector<std::string> player = {QEL_PLAYER_EXE, "-replayinput", box.root() + "/keys.qelkeys"};
    for (const Case& c : cases) {
        box.setenv("HOME", c.home == "(unset)" ? nullptr : c.home.c_str());
        // The watch must be running before the player starts, or early files would be missed.
        // inotify reports on a folder but not on its subfolders, so each one is named, including
        // those that must stay untouched.
        CreationWatch watch({"/", box.root(), box.work(), box.root() + "/bare", box.root() + "/full",
                             box.root() + "/full/Documents"});
        ASSERT_TRUE(watch.ok()) << "inotify could not watch " << watch.failed();
        EXPECT_EQ(run_program(player, box.work()), 0) << c.kind;
        bool seen = false;
        for (const std::string& made : watch.made()) {
            // With events lost, the absence of a stray probe would prove nothing, so such a run
            // counts as failed.
            EXPECT_NE(made, "<lost events>") << c.kind;
            // Cutting at the last slash leaves the parent folder. For a file directly in the root,
            // such as "/__testwrite_1", nothing is left, which is why an empty folder means "/"
            // below.
            const std::string folder = made.substr(0, made.find_last_of('/'));
            const bool probe = made.find("/__testwrite_") != std::string::npos;
            if (probe && folder == c.probed) seen = true;
            // The root is shared with the whole machine, the sandbox's own
            // folder is the test's alone.
            EXPECT_FALSE((probe && folder.empty()) || folder == box.root()) << c.kind << ": " << made;
        }
        // Without this, a player that never probed at all would pass the checks in the loop.
        EXPECT_TRUE(seen) << c.kind << ": no probe in " << c.probed;
    }
}

TEST(HelpFolder, TheUsersCopyWinsAndTheProgramsIsTheFallback) {
    ProgramSandbox box;
    DOCUMENTS_DIR = box.home();
    const std::string user_help = box.home() + "/qelhelp";
    const std::string prog_help = box.prog() + "/qelhelp";
    fs::create_directory(prog_help);
    write_file(prog_help + "/only_prog.txt", "p");
    fs::create_directory(user_help);
    write_file(user_help + "/both.txt", "u");
    write_file(prog_help + "/both.txt", "p");
    struct Case {
        const char* file;
        std::string want;
    };
    // A file found in neither place still yields the program's folder, so a returned folder does
    // not prove that the file is in it.
    const Case cases[] = {
        {"both.txt", user_help},
        {"only_prog.txt", prog_help},
        {"nowhere.txt", prog_help},
        {"", user_help},  // an existing folder is enough
    };
    for (const Case& c : cases) EXPECT_EQ(GET_HELP_DIR(c.file), c.want) << c.file;
}

TEST(DataFiles, SearchOrderAndKindsCount) {
    ProgramSandbox box;
    fs::create_directories(box.work() + "/data");
    fs::create_directories(box.prog() + "/data/defaultgfx");
    write_file(box.work() + "/data/x.png", "cwd copy");
    write_file(box.prog() + "/data/x.png", "program copy");
    write_file(box.prog() + "/data/only_prog.bin", "p");
    write_file(box.prog() + "/beside.bin", "b");
    write_file(box.work() + "/here.bin", "h");
    struct Case {
        const char* name;
        bool folder;
        std::string want;
    };
    // Hits through the current folder come back as relative paths, hits in the program's folder as
    // absolute ones. The x.png that lies in both data folders shows which is asked first.
    const Case cases[] = {
        {"here.bin", false, "here.bin"},
        {"x.png", false, "data/x.png"},  // the copy under the current folder wins
        {"beside.bin", false, box.prog() + "/beside.bin"},
        {"only_prog.bin", false, box.prog() + "/data/only_prog.bin"},
        {"defaultgfx", true, box.prog() + "/data/defaultgfx"},
        {"defaultgfx", false, ""},  // a folder is not a file
        {"x.png", true, ""},        // nor the reverse
    };
    for (const Case& c : cases) {
        const std::string got = c.folder ? FINDDATADIR(c.name, false) : FINDDATAFILE(c.name, false);
        EXPECT_EQ(got, c.want) << c.name << (c.folder ? " (folder)" : " (file)");
    }
}

TEST(DataFiles, MissingAndBlankNamesAreReportedOnRequest) {
    ProgramSandbox box;
    struct Case {
        const char* name;
        bool folder;
        const char* message;
    };
    const Case cases[] = {
        {"", false, "finddatafile/dir: blank filename"},
        {"gone.bin", false,
         "Data file data/gone.bin not found. The QELMARIN apparently isn't installed properly. Try reinstalling."},
        {"gonedir", true, "Data directory data/gonedir not found."},
    };
    // Every case runs twice, with reporting and without. The inner block ends the first log before
    // the second begins, so the quiet run cannot find the earlier message.
    for (const Case& c : cases) {
        {
            LogSandbox log;
            EXPECT_EQ(c.folder ? FINDDATADIR(c.name, true) : FINDDATAFILE(c.name, true), "");
            EXPECT_TRUE(logged(log, c.message)) << log.log();
        }
        LogSandbox quiet;
        EXPECT_EQ(c.folder ? FINDDATADIR(c.name, false) : FINDDATAFILE(c.name, false), "");
        EXPECT_FALSE(logged(quiet, c.message)) << quiet.log();
    }
}

TEST(DataFolder, ProgramsFirstThenTheCurrentOneWhichIsMadeWhenMissing) {
    ProgramSandbox box;
    EXPECT_EQ(GET_DATA_DIR(), "data");
    EXPECT_TRUE(ISDIR(box.work() + "/data"));
    // The data folder made under the current one by the first call still exists, so the changed
    // answer shows that the program's copy takes precedence.
    fs::create_directory(box.prog() + "/data");
    EXPECT_EQ(GET_DATA_DIR(), box.prog() + "/data");
}

TEST(DataFolder, AssetPathsRelativeToIt) {
    ProgramSandbox box;
    fs::create_directories(box.prog() + "/data/sub");
    struct Case {
        std::string file;
        std::string want;
    };
    // Dots are resolved before the prefix is taken off: "data/./sub/../top.png" becomes
    // "data/top.png" and then "top.png".
    const Case cases[] = {
        {box.prog() + "/data/sub/pic.png", "sub/pic.png"},
        {box.prog() + "/data/./sub/../top.png", "top.png"},
        {box.prog() + "/beside.png", ""},
        {box.prog() + "/database/x.png", ""},  // only a name sharing the prefix
    };
    for (const Case& c : cases) {
        LogSandbox log;
        EXPECT_EQ(FILENAME_RELATIVE_TO_DATADIR(c.file), c.want) << c.file;
        // One comparison covers both directions: the message must appear when the result is empty
        // and must not appear otherwise.
        EXPECT_EQ(logged(log, "Not a valid asset file: not inside " + box.prog() + "/data"), c.want.empty())
            << log.log();
    }
}

TEST(DisplayName, TheGamesTitleOrTheDefault) {
    EXPECT_EQ(GETDISPLAYNAME("QELMARIN"), "QELMARIN");
    struct Title {
        static std::string none(const std::string&) { return ""; }
        // Answers "wrong" unless it is handed an empty name, so the test also fixes the argument
        // that the hook receives.
        static std::string some(const std::string& f) { return f.empty() ? "My Quest" : "wrong"; }
    };
    folders_hooks.load_gamename = Title::none;
    // A hook that returns no title leads back to the default, just like no hook at all.
    EXPECT_EQ(GETDISPLAYNAME("QELMARIN"), "QELMARIN");
    folders_hooks.load_gamename = Title::some;
    EXPECT_EQ(GETDISPLAYNAME("QELMARIN"), "My Quest");
    // The hook is global, so it is taken out again for the tests that follow.
    folders_hooks.load_gamename = nullptr;
}
