/*
 * Exercises the file functions against a real file system: listing, probing, making, deleting,
 * copying, moving, reading, writing and hashing. Tests that create files build a Sandbox first,
 * whose work folder serves as the current folder, so relative names land there. Where a call
 * reports trouble through the log, a LogSandbox is opened before the call and searched after it.
 * The KILLDIR tests depend on how a folder came about, so they choose on purpose between MAKEDIR,
 * std::filesystem and a temporary-folder name. The last test swaps the hooks in the global
 * file_service and has to put them back.
 */
#include "foundation/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "foundation/files_internal.h"
#include "foundation/folders.h"
#include "foundation/numbers.h"
#include "foundation/os_posix.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/sandbox.h"
#include "support/scoped.h"

using namespace qeltest;
namespace fs = std::filesystem;

namespace {

// The order in which a file system lists its entries is not fixed, so lists are sorted before
// comparing. The parameter is a copy, which lets callers pass a temporary and keeps their own list
// as it was.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A folder this program made (so KILLDIR may delete it), inside the sandbox.
std::string made_folder(const Sandbox& box, const std::string& name) {
    const std::string path = box.work() + "/" + name;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and would not
    // compile in a function that returns a string.
    EXPECT_EQ(MAKEDIR(path), 0);
    return path;
}

std::string run_sha1sum(const std::string& path) {
    // sha1sum prints the digest, then the file name. A SHA-1 digest is 20 bytes, so its hex form
    // is the first 40 characters.
    return program_output({"sha1sum", path}).substr(0, 40);
}

}  // namespace

// ---- Listing ------------------------------------------------------------------

TEST(FindFiles, ListsEachKindWithHiddenOnlyOnRequest) {
    Sandbox box;
    write_file("a.txt", "x");
    write_file(".h.txt", "x");
    fs::create_directory("sub");
    fs::create_directory(".hiddensub");
    struct Case {
        const char* mask;
        int32_t kind;
        bool hidden;
        std::vector<std::string> want;
    };
    // The wanted lists are in byte order, where '.' sorts before letters. "*.*" also matches
    // "sub", which has no dot. "?.txt" finds a.txt but not .h.txt even with hidden files on, since
    // two characters stand before ".txt" there.
    const Case cases[] = {
        {"*.*", FIND_FILES, false, {"a.txt"}},
        {"*.*", FIND_FILES, true, {".h.txt", "a.txt"}},
        {"*.*", FIND_DIRS, false, {"sub"}},
        {"*.*", FIND_DIRS, true, {".hiddensub", "sub"}},
        {"*.*", FIND_FILES_AND_DIRS, false, {"a.txt", "sub"}},
        {"", FIND_FILES_AND_DIRS, true, {".h.txt", ".hiddensub", "a.txt", "sub"}},
        {"*.TXT", FIND_FILES, false, {"a.txt"}},  // masks ignore letter case
        {"?.txt", FIND_FILES, true, {"a.txt"}},
        {"S*", FIND_FILES_AND_DIRS, false, {"sub"}},
        {"*.bin", FIND_FILES, true, {}},
    };
    for (const Case& c : cases) {
        // The old entry must be gone afterwards: the call replaces the list and does not append to
        // it.
        std::vector<std::string> list = {"stale entry"};
        FINDFILES(box.work(), c.mask, c.kind, c.hidden, list);
        EXPECT_EQ(sorted(list), c.want) << "mask " << c.mask << " kind " << c.kind << " hidden " << c.hidden;
    }
}

TEST(FindFiles, ListFilesAndSubdirsGiveNewLists) {
    Sandbox box;
    write_file("a.txt", "x");
    write_file("b.bin", "x");
    write_file(".h.txt", "x");
    fs::create_directory("sub");
    // A folder with a file-like name shows that the mask does not decide the kind: "*.txt" must
    // give a.txt among the files and sub.txt among the folders.
    fs::create_directory("sub.txt");
    fs::create_directory(".hiddensub");
    EXPECT_EQ(sorted(list_files(box.work(), "*.txt", false)), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(sorted(list_files(box.work(), "", true)),
              (std::vector<std::string>{".h.txt", "a.txt", "b.bin"}));
    EXPECT_EQ(sorted(list_subdirs(box.work(), "", false)),
              (std::vector<std::string>{"sub", "sub.txt"}));
    EXPECT_EQ(sorted(list_subdirs(box.work(), "*.txt", true)), (std::vector<std::string>{"sub.txt"}));
    EXPECT_TRUE(list_files(box.work() + "/missing", "", true).empty());
}

TEST(FindFiles, BadArgumentsReportAndListNothing) {
    Sandbox box;
    write_file("a.txt", "x");
    struct Case {
        std::string dir;
        int32_t kind;
        const char* message;
    };
    // The second case has a good folder with a file in it, so the empty list there comes from the
    // bad kind alone.
    const Case cases[] = {
        {"", FIND_FILES, "findfiles called with empty directory"},
        {box.work(), 3, "findfiles: bad filetype"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> list = {"stale entry"};
        LogSandbox log;
        FINDFILES(c.dir, "*", c.kind, true, list);
        EXPECT_TRUE(list.empty()) << c.message;
        EXPECT_TRUE(logged(log, c.message)) << log.log();
    }
}

TEST(CountDirectorySize, SumsFilesInAllSubfoldersWithoutFollowingLinks) {
    Sandbox box;
    write_file("a", std::string(10, 'a'));
    write_file(".b", std::string(5, 'b'));
    fs::create_directories("s/t");
    write_file("s/t/c", std::string(7, 'c'));
    fs::create_directory_symlink(box.work() + "/s", "loop");
    // 10 + 5 + 7 = 22, with the hidden file counted. Following the link "loop" into s would count
    // c twice and give 29.
    EXPECT_EQ(COUNT_DIRECTORY_SIZE(box.work()), 22);
}

// ---- Probes -------------------------------------------------------------------

TEST(Probes, TellFilesFoldersAndNothingApart) {
    Sandbox box;
    write_file("f", "x");
    fs::create_directory("d");
    struct Case {
        const char* path;
        // not_file is not the opposite of isfile: it means that nothing at all has that name. A
        // folder and a device are neither files nor "not files", so later tests can use
        // IS_NOT_FILE to ask whether a path is gone, whatever it was.
        bool isfile, real_isfile, isdir, not_file;
    };
    const Case cases[] = {
        {"f", true, true, false, false},
        {"d", false, false, true, false},
        {"missing", false, false, false, true},
        {"/dev/null", false, false, false, false},
        // The empty path is the current folder to the path's type, yet names
        // no folder.
        {"", false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ISFILE(c.path), c.isfile) << c.path;
        EXPECT_EQ(FILEISREADABLE(c.path), c.isfile) << c.path;
        EXPECT_EQ(REAL_ISFILE(c.path), c.real_isfile) << c.path;
        EXPECT_EQ(ISDIR(c.path), c.isdir) << c.path;
        EXPECT_EQ(IS_NOT_FILE(c.path), c.not_file) << c.path;
    }
}

TEST(Probes, EmptyNamesAreLoggedAndFalse) {
    struct Case {
        // The three probes share one signature, so a plain function pointer can run them through
        // the same checks.
        bool (*probe)(const std::string&);
        const char* message;
    };
    const Case cases[] = {
        {FILEISREADABLE, "fileisreadable: no filename"},
        {REAL_ISFILE, "real_isfile: no filename"},
        {FILEISWRITEABLE, "fileiswriteable: no filename"},
    };
    for (const Case& c : cases) {
        LogSandbox log;
        EXPECT_FALSE(c.probe(""));
        EXPECT_TRUE(logged(log, c.message)) << log.log();
    }
}

TEST(Probes, WriteProbesLeaveNothingBehindAndRespectReadOnlyFiles) {
    Sandbox box;
    // A name that does not exist yet counts as writeable if a file could be made there. The answer
    // must not leave that file behind, and for an existing file it must not change the contents.
    EXPECT_TRUE(FILEISWRITEABLE("new.bin"));
    EXPECT_TRUE(IS_NOT_FILE("new.bin"));
    write_file("keep.bin", "data");
    EXPECT_TRUE(FILEISWRITEABLE("keep.bin"));
    EXPECT_EQ(read_text("keep.bin"), "data");

    EXPECT_TRUE(DIRISWRITEABLE(""));  // the current folder
    EXPECT_TRUE(DIRISWRITEABLE(box.work()));
    std::vector<std::string> left;
    FINDFILES(box.work(), "*", FIND_FILES_AND_DIRS, true, left);
    EXPECT_EQ(sorted(left), std::vector<std::string>{"keep.bin"});

    // A read-only game folder: the lump is read-only although new files could
    // still be made there.
    write_file("archinym.lmp", "game\n");
    chmod("archinym.lmp", 0444);
    EXPECT_FALSE(FILEISWRITEABLE("archinym.lmp"));
    // The same folder passed as writeable earlier in this test. Since then just the read-only lump
    // was added, so the lump decides the answer.
    EXPECT_FALSE(DIRISWRITEABLE(box.work()));
    EXPECT_FALSE(DIRISWRITEABLE(box.work() + "/missing"));
}

// The names of write probes, temporary folders and output captures come
// from a generator of their own. The game's, once a replay has seeded it,
// gives the same numbers however many probes the file system asked for:
// a game folder is probed once more than an archive, a read-only folder
// once less than a writable one.
TEST(Probes, NamesLeaveTheGamesGeneratorAlone) {
    Sandbox box;
    const auto game_draws = [] {
        std::vector<int32_t> v;
        for (int i = 0; i < 8; i++) v.push_back(RANDINT(1000000));
        return v;
    };
    // The same seed is set twice: once to record eight draws undisturbed, once before the probes
    // run. If a probe took even one number from the game's generator, the second series would be
    // shifted and differ.
    RESEED_PRNG(4321);
    const std::vector<int32_t> want = game_draws();

    RESEED_PRNG(4321);
    EXPECT_TRUE(DIRISWRITEABLE(box.work()));
    EXPECT_TRUE(DIRISWRITEABLE(""));
    const std::string saved_tmpdir = TMPDIR;
    // The capture runs with a real temporary folder in the global TMPDIR. The old value goes back
    // once the folder is deleted, so later tests do not inherit a path that no longer exists.
    TMPDIR = GET_TMPDIR();
    ASSERT_FALSE(TMPDIR.empty());
    std::string out, err;
    EXPECT_EQ(RUN_AND_GET_OUTPUT({"printf", "a"}, out, err), 0);
    // printf writes no line end here; the captured text comes back with an LF closing its last
    // line, as from STRING_FROM_FILE.
    EXPECT_EQ(out, "a\n");
    KILLDIR(TMPDIR, true);
    TMPDIR = saved_tmpdir;
    EXPECT_EQ(game_draws(), want);
}

// ---- Creating and deleting ----------------------------------------------------

TEST(MakeDir, CreatesOneLevelAndAcceptsAnExistingFolder) {
    Sandbox box;
    {
        LogSandbox log;
        EXPECT_EQ(MAKEDIR("one"), 0);
        EXPECT_TRUE(ISDIR("one"));
        // An existing folder is a success too and also returns 0, so the log line is what tells
        // the two outcomes apart.
        EXPECT_EQ(MAKEDIR("one"), 0);
        EXPECT_TRUE(logged(log, "makedir: one already exists")) << log.log();
    }
    LogSandbox log;
    // One level at a time: the parent "no" is missing, so the call returns 1 and does not create
    // the parent first.
    EXPECT_EQ(MAKEDIR("no/parent"), 1);
    EXPECT_TRUE(logged(log, "Could not mkdir(no/parent): ")) << log.log();
}

TEST(KillFile, DeletesFilesOnly) {
    Sandbox box;
    write_file("f", "x");
    fs::create_directory("d");
    EXPECT_TRUE(SAFEKILL("f"));
    EXPECT_TRUE(IS_NOT_FILE("f"));
    // True from SAFEKILL does not mean that something was deleted. It is also the answer for a
    // missing name and for a folder, which is left in place. KILLFILE on the same folder tries,
    // fails and says so.
    EXPECT_TRUE(SAFEKILL("missing"));
    EXPECT_TRUE(SAFEKILL("d"));
    EXPECT_TRUE(ISDIR("d"));
    LogSandbox log;
    EXPECT_FALSE(KILLFILE("d"));
    EXPECT_TRUE(ISDIR("d"));
    EXPECT_TRUE(logged(log, "Could not remove(d): ")) << log.log();
}

TEST(KillDir, DeletesAMadeTreeButNeverALinkedTarget) {
    Sandbox box;
    TempDir outside;
    write_file(outside.file("precious.txt"), "keep me");
    // The top folder is made with MAKEDIR because KILLDIR refuses folders the program did not
    // make. The folders below come straight from std::filesystem, so being made by the program is
    // asked of the top and not of its contents.
    const std::string top = made_folder(box, "tree");
    write_file(top + "/a.txt", "a");
    write_file(top + "/.hidden", "h");
    fs::create_directories(top + "/sub/.deeper");
    write_file(top + "/sub/.deeper/b", "b");
    // One link leads to a folder and sits deep in the tree, the other leads to a file and sits at
    // the top. Following either one while deleting would cost precious.txt.
    fs::create_directory_symlink(outside.path(), top + "/sub/link");
    fs::create_symlink(outside.file("precious.txt"), top + "/filelink");

    KILLDIR(top, true);
    EXPECT_TRUE(IS_NOT_FILE(top));
    EXPECT_EQ(read_text(outside.file("precious.txt")), "keep me");
}

TEST(KillDir, ALinkNamedDirectlyIsRemovedAsALink) {
    Sandbox box;
    TempDir outside;
    write_file(outside.file("precious.txt"), "keep me");
    const std::string top = made_folder(box, "tree");
    const std::string link = top + "/link";
    fs::create_directory_symlink(outside.path(), link);
    KILLDIR(link, true);
    // symlink_status looks at the link itself. A check that follows links would describe the
    // outside folder, which is still there.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(read_text(outside.file("precious.txt")), "keep me");
}

TEST(KillDir, RefusesSuspiciousFolders) {
    Sandbox box;
    TempDir foreign;  // exists, writable, but not made by the program
    write_file(foreign.file("f"), "x");
    const std::string readonly_game = made_folder(box, "game");
    write_file(readonly_game + "/archinym.lmp", "x");
    chmod((readonly_game + "/archinym.lmp").c_str(), 0444);
    const std::string made = made_folder(box, "made");
    fs::create_directory_symlink(foreign.path(), made + "/escape");

    struct Case {
        std::string path;
        std::string survivor;
    };
    // The cases are refused for different reasons. The game folder was made by the program and is
    // still refused, because it holds a read-only archinym.lmp. In the last one the trailing "/."
    // makes the path mean the folder behind the link, not the link, so unlike a link named
    // directly it must not be removed.
    const Case cases[] = {
        {"/tmp", "/tmp"},  // fewer than 5 characters
        {foreign.path().string(), foreign.file("f")},
        {readonly_game, readonly_game + "/archinym.lmp"},
        // Another spelling through a link still names the foreign folder.
        {made + "/escape/.", foreign.file("f")},
    };
    for (const Case& c : cases) {
        LogSandbox log;
        KILLDIR(c.path, true);
        EXPECT_TRUE(logged(log, "killdir: refusing suspicious attempt to delete directory '" + c.path + "'"))
            << log.log();
        EXPECT_FALSE(IS_NOT_FILE(c.survivor)) << c.path;
    }
}

TEST(KillDir, SkipsWhatIsNotAFolder) {
    Sandbox box;
    write_file("plain", "x");
    struct Case {
        const char* path;
        const char* message;
    };
    // "gone" is as short as the refused "/tmp", yet the message about its kind is expected, so the
    // length rule must not cut in ahead of it.
    const Case cases[] = {
        {"plain", "killdir: 'plain' is not a directory, it is a file. Skipping."},
        {"gone", "killdir: 'gone' is not a directory, it is nonexistent. Skipping."},
        {"/dev/null", "killdir: '/dev/null' is not a directory, it is a special file. Skipping."},
    };
    for (const Case& c : cases) {
        LogSandbox log;
        KILLDIR(c.path, true);
        EXPECT_TRUE(logged(log, c.message)) << log.log();
    }
    EXPECT_TRUE(REAL_ISFILE("plain"));
}

TEST(KillDir, WithoutRecursionKeepsSubfolders) {
    Sandbox box;
    const std::string top = made_folder(box, "top");
    write_file(top + "/f", "x");
    fs::create_directory(top + "/sub");
    LogSandbox log;
    // The files go but the subfolder stays, so the final rmdir of the top folder finds it not
    // empty and fails. That failure is logged.
    KILLDIR(top, false);
    EXPECT_TRUE(IS_NOT_FILE(top + "/f"));
    EXPECT_TRUE(ISDIR(top + "/sub"));
    EXPECT_TRUE(logged(log, "Could not rmdir(" + top + "): ")) << log.log();
}

TEST(KillDir, DeletesTemporaryFoldersOfEarlierRunsByTheirName) {
    Sandbox box;
    const std::string stale = box.tmp() + "/qelmarin20190411153012.473.tmp";
    // Made without MAKEDIR, so the program has no record of this folder; the name alone has to
    // qualify it for deletion.
    fs::create_directories(stale + "/playing.tmp");
    write_file(stale + "/keepalive.tmp", "x");
    KILLDIR(stale, true);
    EXPECT_TRUE(IS_NOT_FILE(stale));
}

TEST(TmpdirNames, FollowTheNamingRule) {
    struct Case {
        const char* name;
        bool want;
    };
    // The accepted names are the prefix, 14 digits of date and time, a dot, a number of one to
    // three digits and ".tmp", with nothing after it. The third name has 13 digits, the fourth a
    // four-digit number and the fifth no number.
    const Case cases[] = {
        {"qelmarin20190411153012.473.tmp", true},
        {"qelmarin20190411153012.0.tmp", true},
        {"qelmarin2019041115301.473.tmp", false},
        {"qelmarin20190411153012.4731.tmp", false},
        {"qelmarin20190411153012..tmp", false},
        {"qelmarin20190411153012.473.tmpx", false},
        {"other20190411153012.473.tmp", false},
    };
    for (const Case& c : cases) EXPECT_EQ(files_detail::is_tmpdir_name(c.name), c.want) << c.name;
}

// ---- Copying and moving -------------------------------------------------------

TEST(CopyDirectory, CopiesATreeWithHiddenFilesWritable) {
    Sandbox box;
    fs::create_directories("src/sub");
    write_file("src/a", "A");
    write_file("src/.h", "H");
    write_file("src/sub/b", "B");
    // The source is read-only, and the copy must not inherit that, or it could not be changed
    // later.
    chmod("src/a", 0444);
    EXPECT_EQ(COPYDIRECTORY("src", "dst", true), "");
    EXPECT_EQ(read_text("dst/a"), "A");
    EXPECT_EQ(read_text("dst/.h"), "H");
    EXPECT_EQ(read_text("dst/sub/b"), "B");
    EXPECT_TRUE(FILEISWRITEABLE("dst/a"));

    // The result is the error text, and an empty string means success. An existing destination is
    // refused, not merged into, and a missing parent is not created.
    EXPECT_EQ(COPYDIRECTORY("src", "dst", true), "copydirectory: Destination \"dst\" must not already exist");
    EXPECT_EQ(COPYDIRECTORY("src", "no/dst", true), "copydirectory: Couldn't create \"no/dst\"");
    EXPECT_TRUE(IS_NOT_FILE("no"));

    EXPECT_EQ(COPYDIRECTORY("src", "dst_two", false), "");
    EXPECT_TRUE(IS_NOT_FILE("dst_two/.h"));
    // The copy was made by the program, so it may be deleted again.
    KILLDIR("dst_two", true);
    EXPECT_TRUE(IS_NOT_FILE("dst_two"));
}

TEST(CopyFiles, CopiesFilesOnlyAndCanLowerCaseNames) {
    Sandbox box;
    fs::create_directories("src/sub");
    fs::create_directory("dst");
    write_file("src/ReadMe.TXT", "r");
    write_file("src/.Hidden", "h");
    COPYFILES("src", "dst", false, true);
    std::vector<std::string> got;
    // Hidden entries and folders are listed too, so a wrongly copied .Hidden or sub would show up.
    // One entry is expected, so no sorting is needed.
    FINDFILES("dst", "*", FIND_FILES_AND_DIRS, true, got);
    EXPECT_EQ(got, std::vector<std::string>{"readme.txt"});
}

TEST(ConfirmedCopy, ChecksTheSourceAndTheCopy) {
    Sandbox box;
    write_file("a", "A");
    EXPECT_TRUE(CONFIRMED_COPY("a", "b"));
    EXPECT_EQ(read_text("b"), "A");
    LogSandbox log;
    EXPECT_FALSE(CONFIRMED_COPY("missing", "c"));
    EXPECT_TRUE(logged(log, "ERROR: file missing was missing")) << log.log();
}

TEST(ConfirmedCopy, AFailedTreeCopyIsNamedAndRemoved) {
    Sandbox box;
    fs::create_directories("src/sub");
    write_file("src/a", "A");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so the copy
    // has to give up on it without hanging.
    ASSERT_EQ(mkfifo("src/sub/pipe", 0600), 0);  // listed with the files, but no copy can be made
    {
        LogSandbox log;
        EXPECT_FALSE(CONFIRMED_COPYDIRECTORY("src", "the_copy"));
        EXPECT_TRUE(logged(log, "copydirectory: Couldn't copy file \"the_copy/sub/pipe\"")) << log.log();
    }
    // The half-made tree must be gone, also because COPYDIRECTORY refuses an existing destination:
    // without the clean-up the second attempt below would fail.
    EXPECT_TRUE(IS_NOT_FILE("the_copy"));
    fs::remove("src/sub/pipe");
    EXPECT_TRUE(CONFIRMED_COPYDIRECTORY("src", "the_copy"));
    EXPECT_EQ(read_text("the_copy/a"), "A");
}

TEST(Moves, MoveFilesAndFoldersAndReplaceTheDestination) {
    Sandbox box;
    write_file("a", "A");
    write_file("b", "old");
    EXPECT_TRUE(LOCAL_FILE_MOVE("a", "b"));
    EXPECT_EQ(read_text("b"), "A");
    EXPECT_TRUE(IS_NOT_FILE("a"));

    fs::create_directory("dir");
    write_file("dir/x", "X");
    EXPECT_TRUE(OS_SHELL_MOVE("dir", "moved"));
    EXPECT_EQ(read_text("moved/x"), "X");
    EXPECT_TRUE(IS_NOT_FILE("dir"));
    EXPECT_TRUE(OS_SHELL_MOVE("b", "c"));
    EXPECT_EQ(read_text("c"), "A");

    LogSandbox log;
    EXPECT_FALSE(OS_SHELL_MOVE("nothing", "d"));
    EXPECT_TRUE(logged(log, "os_shell_move: src file nothing does not exist")) << log.log();
}

TEST(Moves, AcrossFileSystemsCopyThenDeleteWithoutFollowingLinks) {
    Sandbox box;
    struct stat shm, here;
    // A rename cannot cross file systems, so this path needs two different devices, and the test
    // is skipped where there is just one. The device numbers are compared last, after both stat
    // calls have filled them in.
    if (stat("/dev/shm", &shm) != 0 || stat(box.work().c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
        access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to move across";
    TempDir outside;
    write_file(outside.file("precious.txt"), "keep me");
    // This folder lies outside the sandbox, so the process number keeps test programs that run at
    // the same time from sharing it.
    const std::string src = "/dev/shm/qeltest-move-" + std::to_string(getpid());
    fs::create_directories(src + "/sub");
    write_file(src + "/a", "A");
    write_file(src + "/sub/.b", "B");
    fs::create_directory_symlink(outside.path(), src + "/sub/link");
    write_file(src + ".file", "F");

    EXPECT_TRUE(OS_SHELL_MOVE(src, "moved"));
    EXPECT_TRUE(OS_SHELL_MOVE(src + ".file", "moved.file"));
    EXPECT_TRUE(IS_NOT_FILE(src));
    EXPECT_TRUE(IS_NOT_FILE(src + ".file"));
    EXPECT_EQ(read_text("moved/a"), "A");
    EXPECT_EQ(read_text("moved/sub/.b"), "B");
    EXPECT_EQ(read_text("moved.file"), "F");
    // The link arrives as a link with the same target. It is not replaced by a copy of what it
    // points to.
    EXPECT_EQ(fs::read_symlink("moved/sub/link"), outside.path());
    EXPECT_EQ(read_text(outside.file("precious.txt")), "keep me");
}

TEST(Moves, HostileNamesAreJustNames) {
    Sandbox box;
    // A legal file name full of characters that mean something to a shell. If the move went
    // through a shell command line, the $(...) part would run and leave a file called pwned in the
    // current folder.
    const std::string name = "a\"b; $(touch pwned) 'c'";
    write_file(name, "data");
    EXPECT_TRUE(OS_SHELL_MOVE(name, name + " moved"));
    EXPECT_EQ(read_text(name + " moved"), "data");
    EXPECT_TRUE(IS_NOT_FILE("pwned"));
}

// ---- Whole files and line lists -----------------------------------------------

TEST(WholeFiles, StringToFileWritesCrLfAndReplacesTheContents) {
    Sandbox box;
    // The old text is longer than the new one, so a write that failed to cut the file would leave
    // its tail behind. The new text gets no line end after its last line: "a\nb" becomes four
    // bytes.
    write_file("f", "a much longer old text");
    STRING_TO_FILE("a\nb", "f");
    EXPECT_EQ(read_file("f"), (std::vector<uint8_t>{0x61, 0x0D, 0x0A, 0x62}));
    STRING_TO_FILE("", "f");
    EXPECT_TRUE(read_file("f").empty());
}

TEST(WholeFiles, StringFromFileTrimsLinesAndEndsEachWithLf) {
    Sandbox box;
    struct Case {
        const char* contents;
        const char* want;
    };
    // Blanks and the CR before a line end are dropped, and the last line gains an LF even if it
    // had none. An empty file stays empty and does not turn into one blank line.
    const Case cases[] = {
        {"x  \r\ny", "x\ny\n"},
        {"", ""},
        {"one\n\ntwo \n", "one\n\ntwo\n"},
    };
    for (const Case& c : cases) {
        write_file("f", c.contents);
        EXPECT_EQ(STRING_FROM_FILE("f"), c.want) << c.contents;
    }
    EXPECT_EQ(STRING_FROM_FILE("missing"), "");
}

TEST(WholeFiles, LinesRoundTripWithTheirLineEnds) {
    Sandbox box;
    write_file("in", "a\r\nb\n\nc\rd\n last");
    std::vector<std::string> lines = {"stale"};
    EXPECT_TRUE(LINES_FROM_FILE(lines, "in", true));
    // LF and CR LF both end a line, while a lone CR stays inside it, as in "c\rd". Blank lines and
    // leading spaces are kept, and a last line without a line end still counts. Writing puts the
    // line end after the last line too, so "out" ends in LF although "in" did not.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c\rd", " last"}));

    EXPECT_TRUE(LINES_TO_FILE(lines, "out", "\n"));
    EXPECT_EQ(read_text("out"), "a\nb\n\nc\rd\n last\n");
    EXPECT_TRUE(LINES_TO_FILE({}, "empty", "\r\n"));
    EXPECT_TRUE(REAL_ISFILE("empty"));
    EXPECT_TRUE(read_file("empty").empty());
    EXPECT_EQ(STRING_FROM_FIRST_LINE_OF_FILE("in"), "a");
    EXPECT_EQ(READ_FILE("in"), "a\r\nb\n\nc\rd\n last");
}

TEST(WholeFiles, MissingFilesAreShownOnlyWhenExpected) {
    Sandbox box;
    std::vector<std::string> lines;
    {
        LogSandbox log;
        EXPECT_FALSE(LINES_FROM_FILE(lines, "missing", false));
        EXPECT_FALSE(logged(log, "Missing file"));
    }
    {
        LogSandbox log;
        // The last argument says whether the file is expected to exist. The result is false either
        // way; the flag decides whether a missing file is mentioned in the log.
        EXPECT_FALSE(LINES_FROM_FILE(lines, "missing", true));
        EXPECT_TRUE(logged(log, "Missing file: missing")) << log.log();
    }
    fs::create_directory("folder");
    {
        LogSandbox log;
        // A folder does exist, so it is not reported as missing but as something that could not be
        // opened.
        EXPECT_FALSE(LINES_FROM_FILE(lines, "folder", true));
        EXPECT_TRUE(logged(log, "lines_from_file: Couldn't open folder")) << log.log();
    }
    LogSandbox log;
    EXPECT_FALSE(LINES_TO_FILE({"x"}, "no/such/file", "\n"));
    EXPECT_TRUE(logged(log, "lines_to_file: Couldn't open no/such/file")) << log.log();
}

TEST(WholeFiles, TouchAndExtend) {
    Sandbox box;
    TOUCHFILE("new");
    EXPECT_TRUE(REAL_ISFILE("new"));
    write_file("old", "keep");
    TOUCHFILE("old");
    EXPECT_EQ(read_text("old"), "keep");

    struct Case {
        int64_t length;
        size_t want_size;
    };
    // The length is a minimum. Asking for 16 adds six zero bytes to the ten, while 8 and 10 leave
    // the file alone; it must not be cut to 8.
    for (const Case c : {Case{16, 16}, Case{8, 10}, Case{10, 10}}) {
        write_file("ten", "0123456789");
        int32_t fh = 0;
        ASSERT_EQ(file_service.open("ten", FileAccess::read_write, fh), 0);
        file_service.seek(fh, 4);
        EXTENDFILE(fh, c.length);
        // The growth must not move the caller's place in the file, so the position set before the
        // call is still there after it.
        EXPECT_EQ(file_service.tell(fh), 4) << c.length;
        file_service.close(fh);
        std::vector<uint8_t> want = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
        want.resize(c.want_size, 0);
        EXPECT_EQ(read_file("ten"), want) << c.length;
    }
}

// ---- The temporary folder -----------------------------------------------------

TEST(TempFolder, IsNewAbsoluteAndOwnerOnly) {
    Sandbox box;
    const std::string dir = GET_TMPDIR();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(dir.compare(0, box.tmp().size(), box.tmp()), 0) << dir;
    struct stat st;
    // The closing slash is cut off so that lstat sees the entry itself. With the slash, a link in
    // its place would be followed and pass for a folder.
    ASSERT_EQ(lstat(dir.substr(0, dir.size() - 1).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask 07777 keeps the set-id and sticky bits besides the nine permission bits, so the
    // folder must have exactly 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    const std::string name = fs::path(dir.substr(0, dir.size() - 1)).filename().string();
    EXPECT_TRUE(files_detail::is_tmpdir_name(name)) << name;
    EXPECT_NE(GET_TMPDIR(), dir);
    KILLDIR(dir, true);
    EXPECT_TRUE(IS_NOT_FILE(dir));
}

TEST(TempFolder, ARelativeBaseGivesAnAbsolutePath) {
    Sandbox box;
    fs::create_directory("rel");
    box.setenv("TMPDIR", "rel");
    const std::string dir = GET_TMPDIR();
    // "/rel/" is five characters, hence the + 5: the result has to begin with the full work
    // folder, then the relative base.
    EXPECT_EQ(dir.compare(0, box.work().size() + 5, box.work() + "/rel/"), 0) << dir;
}

TEST(TempFolder, NeverTakesOverAnExistingNameOrLink) {
    Sandbox box;
    TempDir trap;
    // Most of the names of this second and the next two are taken by links.
    std::vector<std::string> links;
    const time_t now = time(nullptr);
    for (int s = 0; s < 3; s++) {
        const time_t t = now + s;
        struct tm local;
        localtime_r(&t, &local);
        char stamp[32];
        // This gives the 14 digits that the naming rule asks for, in local time. Numbers 0 to 899
        // are then taken for that second, which leaves 900 to 999 free, so GET_TMPDIR will most
        // likely meet a taken name and has to try again.
        strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
        for (int n = 0; n < 900; n++) {
            const std::string link = box.tmp() + "/qelmarin" + stamp + "." + std::to_string(n) + ".tmp";
            fs::create_directory_symlink(trap.path(), link);
        }
    }
    const std::string dir = GET_TMPDIR();
    const std::string bare = dir.substr(0, dir.size() - 1);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(bare))) << dir;
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(bare))) << dir;
    // The links lead to this folder, so anything in it would mean that something was made through
    // one of them.
    EXPECT_TRUE(fs::is_empty(trap.path()));
}

// ---- Hashes -------------------------------------------------------------------

TEST(Hashes, Sha1AgreesWithSha1sum) {
    Sandbox box;
    std::string random_bytes;
    uint32_t x = 12345;
    for (int i = 0; i < 10000; i++) {
        // A fixed seed gives the same bytes in each run, so a failure can be repeated. The
        // unsigned product wraps at 32 bits by definition, and the top byte is used because the
        // low bits of such a generator repeat quickly.
        x = x * 1103515245u + 12345u;
        random_bytes += static_cast<char>(x >> 24);
    }
    // These cover the empty file, a single byte, lengths of 4096 and one more, zero bytes that
    // would end a C string, and mixed binary data.
    const std::string fixtures[] = {"", "a", std::string(4096, 'z'), std::string(4097, '\0'), random_bytes};
    for (const std::string& data : fixtures) {
        write_file("f", data);
        uint8_t digest[20];
        FILE_HASH_SHA1("f", digest);
        EXPECT_EQ(SHA1_TO_STRING(digest), run_sha1sum(box.work() + "/f")) << data.size() << " bytes";
    }
}

TEST(Hashes, Hash64IsTheDigestsFirstEightBytes) {
    Sandbox box;
    write_file("empty", "");
    // The first digest byte becomes the highest byte of the number. It is 0xDA, whose top bit is
    // set, so the signed result is negative: a negative hash is an ordinary value, while 0 is what
    // a failed open returns.
    EXPECT_EQ(FILE_HASH64("empty"), static_cast<int64_t>(0xDA39A3EE5E6B4B0DULL));
    LogSandbox log;
    EXPECT_EQ(FILE_HASH64("missing"), 0);
    EXPECT_TRUE(logged(log, "file_hash: couldn't open missing")) << log.log();
}

TEST(Hashes, OpenFileFormHashesFromTheStartAndEndsAtTheEnd) {
    Sandbox box;
    write_file("f", "hello world");
    int32_t fh = 0;
    ASSERT_EQ(file_service.open("f", FileAccess::read, fh), 0);
    // The position is moved off the start on purpose. The hash must still equal that of the whole
    // file, so the call has to go back to the beginning by itself.
    file_service.seek(fh, 5);
    const int64_t h = FILE_HASH64(fh);
    // Positions count from 1: after the 11 bytes of "hello world" the end is at 12.
    EXPECT_EQ(file_service.tell(fh), 12);
    file_service.close(fh);
    EXPECT_EQ(h, FILE_HASH64("f"));
    EXPECT_NE(h, 0);
}

TEST(Hashes, AFileNumberThatIsNotOpenHashesAsZero) {
    uint8_t digest[20];
    // Filled with a value other than zero first, so the zeros checked below must have been written
    // by the call.
    std::fill(digest, digest + 20, 0xAA);
    FILE_HASH_SHA1(200, digest);
    EXPECT_EQ(SHA1_TO_STRING(digest), std::string(40, '0'));
}

TEST(Hashes, StringHashKnownValues) {
    // These pinned values catch a change in the calculation. Empty text does not hash to zero.
    EXPECT_EQ(STRHASH(""), 0x99829982u);
    EXPECT_EQ(STRHASH("abc"), 0x79E579E5u);
    EXPECT_NE(STRHASH("abcd"), STRHASH("abce"));
}

// ---- The seam to the file layer -----------------------------------------------

namespace {

// Stands in for the file layer with its filter: writes are refused, and every
// copy and rename is recorded (and refused).
struct Refusing {
    static inline std::vector<std::string> calls;
    static inline FileServiceHooks saved;
    static int32_t open(const std::string& path, FileAccess access, int32_t& fnum) {
        calls.push_back("open " + path);
        // Opening for reading is passed on to the saved hooks, which must therefore be stored
        // before this function is installed. Other kinds of access get file number 0 and a nonzero
        // error code.
        if (access != FileAccess::read) {
            fnum = 0;
            return 1;
        }
        return saved.open(path, access, fnum);
    }
    static bool copy(const std::string& s, const std::string& d) {
        calls.push_back("copy " + s + " " + d);
        return false;
    }
    static bool rename(const std::string& s, const std::string& d) {
        calls.push_back("rename " + s + " " + d);
        return false;
    }
};

}  // namespace

TEST(FileServiceSeam, OpensCopiesAndRenamesGoThroughTheInstalledService) {
    Sandbox box;
    write_file("a", "A");
    Refusing::saved = file_service;
    // The list is static and would otherwise carry over when the test is repeated in the same
    // process.
    Refusing::calls.clear();
    file_service.open = Refusing::open;
    file_service.copyfile = Refusing::copy;
    file_service.renamefile = Refusing::rename;

    STRING_TO_FILE("new", "a");
    EXPECT_FALSE(WRITEABLECOPYFILE("a", "b"));
    EXPECT_FALSE(LOCAL_FILE_MOVE("a", "c"));
    bool wrote;
    {
        LogSandbox log;
        wrote = LINES_TO_FILE({"x"}, "d", "\n");
        EXPECT_TRUE(logged(log, "lines_to_file: Couldn't open d")) << log.log();
    }
    // The real service goes back before the results are checked, and no ASSERT stands above this
    // line, since one that failed would return early and leave the refusing hooks in place for
    // later tests.
    file_service = Refusing::saved;

    EXPECT_FALSE(wrote);
    EXPECT_EQ(read_text("a"), "A");
    EXPECT_TRUE(IS_NOT_FILE("b"));
    EXPECT_TRUE(IS_NOT_FILE("c"));
    EXPECT_TRUE(IS_NOT_FILE("d"));
    // The exact list shows what was not tried as well: a refused copy is not followed by a copy
    // done by hand with open, and a refused rename does not fall back to copy and delete.
    EXPECT_EQ(Refusing::calls, (std::vector<std::string>{"open a", "copy a b", "rename a c", "open d"}));
}
