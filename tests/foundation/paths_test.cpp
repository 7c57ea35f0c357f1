/*
 * Checks the path functions first as pure text work, with tables of inputs and expected results,
 * and then against real files in temporary folders. The text functions for splitting, joining and
 * simplifying take only the forward slash as a separator, while the judgement of game paths also
 * accepts backslashes and drive letters. Disk tests that need relative paths enter their folder
 * through InFolder, because the current folder is the base for the lookup. ORIG_DIR is a global
 * that one test replaces and puts back. FIND_FILE_PORTABLY returns either the path found or an
 * error message in the same string, so its tables mix both.
 */
#include "foundation/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/paths_internal.h"
#include "support/fixtures.h"
#include "support/scoped.h"

using namespace qeltest;

namespace {

// One input with its expected text. The test for possibly absolute paths uses want as a flag
// instead, "y" or "n".
struct PathCase {
    const char* in;
    const char* want;
};

}  // namespace

TEST(Paths, RootsOnlyASlashIsARoot) {
    EXPECT_EQ(GET_PATH_ROOT("/x"), "/");
    EXPECT_EQ(GET_PATH_ROOT("x/y"), "");
    EXPECT_EQ(GET_PATH_ROOT("c:/x"), "");
    EXPECT_EQ(GET_PATH_ROOT("\\x"), "");
    EXPECT_EQ(TRIM_PATH_ROOT("/a/b"), "a/b");
    EXPECT_EQ(TRIM_PATH_ROOT("a/b"), "a/b");
    EXPECT_TRUE(IS_ABSOLUTE_PATH("/"));
    EXPECT_FALSE(IS_ABSOLUTE_PATH("C:"));
    EXPECT_FALSE(IS_ABSOLUTE_PATH(""));

    // A Windows root needs a letter, a colon and a slash of either kind, and keeps the slash as
    // written. "C:x" is relative to the drive's current folder, so it has no root, and "1:/x" does
    // not start with a letter.
    EXPECT_EQ(GET_WINDOWS_PATH_ROOT("c:/x"), "c:/");
    EXPECT_EQ(GET_WINDOWS_PATH_ROOT("C:\\x"), "C:\\");
    EXPECT_EQ(GET_WINDOWS_PATH_ROOT("C:x"), "");
    EXPECT_EQ(GET_WINDOWS_PATH_ROOT("1:/x"), "");

    // Paths written on any system count when a game's path is judged.
    const PathCase possibly[] = {{"/x", "y"}, {"\\x", "y"}, {"C:\\x", "y"}, {"z:/", "y"},
                                 {"C:x", "n"}, {"x/y", "n"}, {"", "n"}};
    for (const PathCase& c : possibly) EXPECT_EQ(IS_POSSIBLY_ABSOLUTE_PATH(c.in), c.want[0] == 'y') << c.in;
}

TEST(Paths, FolderNameAndExtension) {
    // The part after the last slash is the name, so "dir/" has an empty one. A backslash is an
    // ordinary character here and stays in the name.
    const PathCase trimpath[] = {{"a/b/c.txt", "c.txt"}, {"dir/", ""}, {"x", "x"}, {"a\\b", "a\\b"}};
    for (const PathCase& c : trimpath) EXPECT_EQ(TRIMPATH(c.in), c.want) << c.in;

    // A trailing slash does not make an empty name: "a/b/" is taken as "a/b" and gives "a".
    // Cutting the name removes one separating slash, so "a//b" leaves "a/". The root is kept,
    // which is why "/x" and "///" give "/" and not an empty text.
    const PathCase trimfilename[] = {
        {"/games/x.rpg", "/games"}, {"/games/", "/"}, {"/x", "/"}, {"/", "/"},
        {"x.rpg", ""},              {"a/b/", "a"},    {"a//b", "a/"}, {"///", "/"},
    };
    for (const PathCase& c : trimfilename) EXPECT_EQ(TRIMFILENAME(c.in), c.want) << c.in;

    // Only a dot inside the last name starts an extension, so "dir.d/file" stays whole. A dot at
    // the start of a name marks a hidden file and is kept, and "x.tar.gz" loses just its last
    // part.
    const PathCase trimext[] = {
        {"dir.d/file", "dir.d/file"}, {"x.tar.gz", "x.tar"}, {".rpg", ".rpg"}, {"name.", "name"},
        {"dir/.x", "dir/.x"},         {"dir/a.x", "dir/a"},   {"a", "a"},       {"/g/game.rpg", "/g/game"},
    };
    for (const PathCase& c : trimext) EXPECT_EQ(TRIMEXTENSION(c.in), c.want) << c.in;

    // Follows the same rule as TRIMEXTENSION. An empty result covers both no extension and a bare
    // final dot, as in "name.", so the two cannot be told apart here.
    const PathCase justext[] = {
        {"x.tar.gz", "gz"}, {".rpg", ""}, {"name.", ""}, {"dir.d/file", ""}, {"dir/.x", ""}, {"dir/a.x", "x"},
    };
    for (const PathCase& c : justext) EXPECT_EQ(JUSTEXTENSION(c.in), c.want) << c.in;
}

TEST(Paths, SlashesAndJoining) {
    // The empty path must stay empty, since adding a slash would turn it into the root.
    const PathCase add[] = {{"", ""}, {"a", "a/"}, {"a/", "a/"}, {"/", "/"}};
    for (const PathCase& c : add) EXPECT_EQ(ADD_TRAILING_SLASH(c.in), c.want) << c.in;
    // Surplus slashes go, but a path made of slashes alone keeps one, or the root would become the
    // empty relative path.
    const PathCase trim[] = {{"///", "/"}, {"x//", "x"}, {"/a/", "/a"}, {"", ""}, {"a", "a"}};
    for (const PathCase& c : trim) EXPECT_EQ(TRIM_TRAILING_SLASHES(c.in), c.want) << c.in;

    // The join puts exactly one slash between the parts, even after "a//". An absolute second part
    // replaces the first, and an empty first part adds no slash, which would make "b" absolute.
    EXPECT_EQ(JOIN_PATH("a/", "b"), "a/b");
    EXPECT_EQ(JOIN_PATH("a", "/b"), "/b");
    EXPECT_EQ(JOIN_PATH("", "b"), "b");
    EXPECT_EQ(JOIN_PATH("/", "b"), "/b");
    EXPECT_EQ(JOIN_PATH("a//", "b"), "a/b");
    EXPECT_EQ(NORMALIZE_PATH("a\\b/c"), "a\\b/c");
}

TEST(Paths, SimplifyRemovesDotsAndStopsAtRoot) {
    // For "a/b/../../../c" the first two ".." cancel b and a; the third has nothing left to cancel
    // and is kept, giving "../c". Under the root such a surplus ".." is dropped instead. A path
    // that cancels out completely becomes ".", and trailing slashes go.
    const PathCase cases[] = {
        {"a/./b/../c/", "a/c"},  {"a/b/../../../c", "../c"}, {"/../..", "/"},   {"/a/./b/../c/", "/a/c"},
        {"a/../..", ".."},       {"../../a", "../../a"},      {"/../x", "/x"},   {"", "."},
        {".", "."},              {"/", "/"},                  {"a//b", "a/b"},   {"./", "."},
        {"a/..", "."},           {"../a/../b", "../b"},       {"a\\..\\b", "a\\..\\b"},
    };
    for (const PathCase& c : cases) EXPECT_EQ(SIMPLIFY_PATH(c.in), c.want) << c.in;

    // The count says how many levels to climb, and the result ends in a slash. From "a/" one step
    // reaches the current folder and the second leaves it, hence "../". At the root climbing has
    // no further effect.
    EXPECT_EQ(PARENTDIR("/a/b/", 1), "/a/");
    EXPECT_EQ(PARENTDIR("/a/b/", 2), "/");
    EXPECT_EQ(PARENTDIR("/", 1), "/");
    EXPECT_EQ(PARENTDIR("a/", 2), "../");
}

TEST(Paths, AbsoluteRelativeAndEquality) {
    TempDir dir;
    // The temporary folder may itself be reached through a link, while the current folder reads
    // back with links resolved. Without canonical() the two texts could differ.
    const std::string here = std::filesystem::canonical(dir.path()).string();
    InFolder in(here);
    EXPECT_EQ(ABSOLUTE_PATH("x/y"), here + "/x/y");
    EXPECT_EQ(ABSOLUTE_PATH("/x"), "/x");

    // The global is put back after three checks, so other tests see the value they expect. The
    // flag in these calls asks for a folder, which adds a trailing slash unless there is one
    // already.
    const std::string saved = ORIG_DIR;
    ORIG_DIR = "/start";
    EXPECT_EQ(ABSOLUTE_WITH_ORIG_PATH("game.rpg", false), "/start/game.rpg");
    EXPECT_EQ(ABSOLUTE_WITH_ORIG_PATH("logs", true), "/start/logs/");
    EXPECT_EQ(ABSOLUTE_WITH_ORIG_PATH("/abs/", true), "/abs/");
    ORIG_DIR = saved;

    // The prefix is removed only at a folder boundary and with the same letter case: "/Gam" begins
    // the text of "/Games" but is not its parent. A path equal to the prefix becomes ".", the root
    // as prefix changes nothing, and an empty prefix means the current folder.
    EXPECT_EQ(SIMPLIFY_PATH_FURTHER("/Games/X/a.rpg", "/Games"), "X/a.rpg");
    EXPECT_EQ(SIMPLIFY_PATH_FURTHER("/Games/X/a.rpg", "/Gam"), "/Games/X/a.rpg");
    EXPECT_EQ(SIMPLIFY_PATH_FURTHER("/Games/X/a.rpg", "/Games/X/a.rpg"), ".");
    EXPECT_EQ(SIMPLIFY_PATH_FURTHER("/Games/X/a.rpg", "/games"), "/Games/X/a.rpg");
    EXPECT_EQ(SIMPLIFY_PATH_FURTHER("/Games/./X/", "/Games/"), "X");
    EXPECT_EQ(SIMPLIFY_PATH_FURTHER("/x/y", "/"), "/x/y");
    EXPECT_EQ(SIMPLIFY_PATH_FURTHER(here + "/sub/f", ""), "sub/f");

    // Paths are compared in simplified form, so dots and a trailing slash do not matter, but
    // letter case does.
    EXPECT_TRUE(PATHS_EQUAL("/a/b/../c/", "/a/./c"));
    EXPECT_FALSE(PATHS_EQUAL("/a/C", "/a/c"));
    EXPECT_FALSE(PATHS_EQUAL("a", "/a"));
}

TEST(Paths, FileNamesQuotingAndHosts) {
    // Slashes, backslashes, colons, wildcards, square and angle brackets are removed, as are
    // control characters and bytes above ASCII. Quotes, bars and 0x7F stay. Characters are dropped
    // and not replaced, so a name can end up empty.
    const PathCase fix[] = {
        {"My: Game?", "My Game"},
        {"a/b\\c*d?e[f]g<h>i", "abcdefghi"},
        {"\x01\x02\t", ""},
        {"q\"|\x7F", "q\"|\x7F"},
        {"caf\xE9.rpg", "caf.rpg"},
    };
    for (const PathCase& c : fix) EXPECT_EQ(FIXFILENAME(c.in), c.want) << c.in;

    EXPECT_EQ(ESCAPE_FILENAME("a b\"c"), "\"a b\"c\"");
    // This form returns allocated memory that the caller must release with free().
    char* z = ESCAPE_FILENAMEC("x y");
    ASSERT_NE(z, nullptr);
    EXPECT_STREQ(z, "\"x y\"");
    free(z);

    // The host runs from after "://", or from the start if there is no scheme, to the next slash.
    // A port counts as part of it.
    const PathCase hosts[] = {
        {"scheme://server/path/file.zip", "server"},
        {"http://server:8080/x", "server:8080"},
        {"server/path", "server"},
        {"plain", "plain"},
        {"ftp://host", "host"},
    };
    for (const PathCase& c : hosts) EXPECT_EQ(URL_HOSTNAME(c.in), c.want) << c.in;
}

TEST(Paths, FindFileAnycaseSearchesTheFolder) {
    TempDir dir;
    write_file(dir.file("Archinym.LMP"), std::string_view("x"));
    // Two names that differ only in case need a file system that keeps them apart. "TWO.txt"
    // equals neither, and "Two.txt" wins because a capital T sorts before a small one.
    write_file(dir.file("two.TXT"), std::string_view("1"));
    write_file(dir.file("Two.txt"), std::string_view("2"));
    write_file(dir.file(".Hidden.dat"), std::string_view("h"));
    std::filesystem::create_directory(dir.path() / "Saves");
    const std::string d = dir.path().string();

    EXPECT_EQ(FIND_FILE_ANYCASE(d + "/archinym.lmp", 1), d + "/Archinym.LMP");
    EXPECT_EQ(FIND_FILE_ANYCASE(d + "/Archinym.LMP", 1), d + "/Archinym.LMP");
    EXPECT_EQ(FIND_FILE_ANYCASE(d + "/ARCHINYM.lmp", 10), d + "/Archinym.LMP");
    // The kind must match: a folder is no file and a file no folder.
    EXPECT_EQ(FIND_FILE_ANYCASE(d + "/saves", 1), d + "/saves");
    EXPECT_EQ(FIND_FILE_ANYCASE(d + "/saves", 2), d + "/Saves");
    EXPECT_EQ(FIND_FILE_ANYCASE(d + "/archinym.lmp", 2), d + "/archinym.lmp");
    // A search without a match gives the path back as asked, so the caller must check for itself
    // whether it exists.
    EXPECT_EQ(FIND_FILE_ANYCASE(d + "/missing.lmp", 1), d + "/missing.lmp");
    // Several in different case: the first by name, whatever the disk's order.
    EXPECT_EQ(FIND_FILE_ANYCASE(d + "/TWO.txt", 1), d + "/Two.txt");
    // Masks ignore case and see hidden names.
    EXPECT_EQ(FIND_FILE_ANYCASE(d + "/*.lmp", 1), d + "/Archinym.LMP");
    EXPECT_EQ(FIND_FILE_ANYCASE(d + "/.hid?en.*", 1), d + "/.Hidden.dat");
    EXPECT_EQ(FIND_FILE_ANYCASE(d + "/*.zip", 1), d + "/*.zip");
    EXPECT_EQ(FIND_FILE_ANYCASE(d + "/s*", 2), d + "/Saves");

    InFolder in(dir.path());
    EXPECT_EQ(FIND_FILE_ANYCASE("archinym.lmp", 1), "Archinym.LMP");
    EXPECT_EQ(ANYCASE("*.RPG"), "*.RPG");
}

// The one matcher behind both folder searches (FINDFILES and FIND_FILE_ANYCASE).
TEST(Paths, MaskMatchingWildcardsAndCase) {
    struct Case {
        const char* mask;
        const char* name;
        bool want;
    };
    // In "a*c" against "abcbc" the star first takes "b", but the "c" after it leaves "bc"
    // unmatched. The matcher must go back and let the star take "bcb", so that the last "c" fits.
    // The mask "?*?" needs at least two characters, since the star may be empty but a question
    // mark may not.
    const Case cases[] = {
        {"*.*", "noext", true},  // also names without a dot
        {"*.*", "", true},
        {"*", "", true},
        {"?", "", false},
        {"", "", true},
        {"", "a", false},
        {"A?C", "abc", true},
        {"a*c", "abcbc", true},  // a later "c" ends the run
        {"a*c", "abcb", false},
        {"*.rpg", "game.RPG", true},
        {"*.rpg", "game.rpgdir", false},
        {"*x*y", "axbxcy", true},
        {"?*?", "ab", true},
        {"?*?", "a", false},
        {"\xC9*", "\xE9x", false},  // only ASCII letters fold
    };
    for (const Case& c : cases)
        EXPECT_EQ(paths_detail::mask_matches(c.mask, c.name), c.want) << c.mask << " ~ " << c.name;
}

TEST(Paths, FindFilePortablyStaysInsideAndFindsAnyCase) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "Games" / "Other");
    write_file((dir.path() / "Games" / "Other" / "Next.RPG").string(), std::string_view("x"));
    InFolder in(dir.path());

    struct Case {
        const char* in;
        const char* want;
    };
    // Backslashes become separators and each name is looked up in any case, so the answer carries
    // the spelling on disk. In "./Games/x/../Other/" the missing x cancels out before the disk is
    // asked. "Games/../../x" climbs one level more than it descended and is refused. Messages
    // quote the path as it was given.
    const Case cases[] = {
        {"Games/Other/Next.RPG", "Games/Other/Next.RPG"},
        {"games\\other\\next.rpg", "Games/Other/Next.RPG"},
        {"./Games/x/../Other/", "Games/Other"},
        {"Games/missing.rpg", "Can't find Games/missing.rpg"},
        {"/etc/passwd", "Absolute path not allowed: /etc/passwd"},
        {"\\etc\\passwd", "Absolute path not allowed: \\etc\\passwd"},
        {"C:\\x.rpg", "Absolute path not allowed: C:\\x.rpg"},
        {"../x.rpg", "Path outside the current folder not allowed: ../x.rpg"},
        {"Games/../../x", "Path outside the current folder not allowed: Games/../../x"},
        {"..", "Path outside the current folder not allowed: .."},
        {"..\\..\\etc", "Path outside the current folder not allowed: ..\\..\\etc"},
    };
    for (const Case& c : cases) EXPECT_EQ(FIND_FILE_PORTABLY(c.in), c.want) << c.in;
}

// The game folder may hold links: where a path really ends up decides, and a
// game's "*" and "?" are characters of its names, not wildcards.
TEST(Paths, FindFilePortablyJudgesWhereLinksLead) {
    TempDir outside;
    write_file((outside.path() / "secret.txt").string(), std::string_view("s"));
    TempDir dir;
    const auto game = dir.path() / "game";
    std::filesystem::create_directories(game / "data");
    write_file((game / "data" / "map.txt").string(), std::string_view("m"));
    std::filesystem::create_directories(game / "out");
    write_file((game / "out" / "secret.txt").string(), std::string_view("inside"));
    write_file((game / "star*.txt").string(), std::string_view("*"));
    std::filesystem::create_directory_symlink("/etc", game / "etc");
    std::filesystem::create_directory_symlink(outside.path(), game / "data" / "away");
    std::filesystem::create_symlink(outside.path() / "secret.txt", game / "leak.txt");
    std::filesystem::create_directory_symlink("data", game / "alias");
    // The link leads from game to its parent. Taken alone it ends outside and is refused, but
    // "up/game/data/map.txt" comes back in and is allowed. The answer keeps the link names as
    // written and does not show the resolved path.
    std::filesystem::create_directory_symlink("..", game / "up");
    InFolder in(game);

    struct Case {
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        {"etc/passwd", "Path outside the current folder not allowed: etc/passwd"},
        {"ETC/PASSWD", "Path outside the current folder not allowed: ETC/PASSWD"},
        {"etc", "Path outside the current folder not allowed: etc"},
        {"data/away/secret.txt", "Path outside the current folder not allowed: data/away/secret.txt"},
        {"data\\Away\\secret.txt", "Path outside the current folder not allowed: data\\Away\\secret.txt"},
        {"leak.txt", "Path outside the current folder not allowed: leak.txt"},
        {"up", "Path outside the current folder not allowed: up"},
        // Links that end inside are ordinary ways in, even one that leaves and comes back.
        {"up/game/data/map.txt", "up/game/data/map.txt"},
        {"alias/map.txt", "alias/map.txt"},
        {"data/map.txt", "data/map.txt"},
        {".", "."},
        // No wildcards: only the names as written, in any letter case.
        {"?ut/secret.txt", "Can't find ?ut/secret.txt"},
        {"out/*", "Can't find out/*"},
        {"*/secret.txt", "Can't find */secret.txt"},
        {"data/m?p.txt", "Can't find data/m?p.txt"},
        {"STAR*.TXT", "star*.txt"},
        {"out/secret.txt", "out/secret.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(FIND_FILE_PORTABLY(c.in), c.want) << c.in;
    // Wildcards stay in FIND_FILE_ANYCASE itself, which game paths no longer reach.
    EXPECT_EQ(FIND_FILE_ANYCASE("?ut", 2), "out");
}
