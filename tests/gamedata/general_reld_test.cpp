/*
 * Runs the game's general.reld settings, engine version nodes, button names, browse.txt and
 * distrib.reld against real files in a temporary directory that is opened as the game. The
 * settings document is loaded on first use and kept in the global GEN_RELD_DOC; getters and
 * setters work on that copy, and it reaches the disk through an explicit write or the upgrader. A
 * test that puts a new general.reld in place must therefore do so before the first read, or call
 * CLOSE_GENERAL_RELD. Input files are built as ReloadNode trees, and saved ones are checked
 * through a separate decoder, so a mistake shared by reader and writer would still show.
 */
#include "gamedata/general_reld.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sstream>

#include "foundation/cmdline.h"
#include "gamedata/gamedata_testing.h"
#include "storage/reloadext.h"
#include "support/child_process.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/reload_writer.h"
#include "support/reports.h"

using namespace qeltest;
using namespace RELOAD;

namespace {

ReloadNode general_data() {
    return ReloadNode("general_data");
}

}  // namespace

// ---- The document and its settings -------------------------------------------------------

TEST(GeneralReld, WithoutTheFileSettingsTakeTheirDefaultsAndNothingIsWritten) {
    // Declared before the game, so the directory is destroyed after it; the tests below keep the
    // same order.
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    ReportCatcher reports;
    const struct {
        const char* path;
        bool value;
    } defaults[] = {
        {"/mouse/move_hero", false},
        {"/mouse/move_hero/display_dest", false},
        {"/mouse/move_hero/cancel_on_battle", true},
        {"/mouse/move_hero/cancel_on_textbox", true},
        {"/mouse/move_hero/cancel_on_menu", true},
        {"/mouse/menu_right_click", false},
        {"/mouse/mouse_menus", false},
        {"/mouse/mouse_battles", false},
        {"/mouse/click_textboxes", false},
        {"/mouse/show_cursor", false},
        {"/mobile_options/touch_textboxes/enabled", true},
    };
    // Each default belongs to its full path and is not inherited: move_hero is off, while its
    // three cancel_on children are on.
    for (const auto& d : defaults) EXPECT_EQ(GET_GEN_BOOL(d.path), d.value) << d.path;
    EXPECT_EQ(GET_GEN_INT("/mouse/move_hero/max_path_length"), 0);
    // Twelve reads log this once, because the first one creates the document in memory and the
    // others reuse it. Despite the wording, no file appears, not even on closing.
    EXPECT_EQ(reports.logged("general.reld not present, creating"), 1) << reports.all();
    EXPECT_EQ(NODENAME(GET_GENERAL_RELD()), "general_data");
    EXPECT_FALSE(file_exists(dir.file("general.reld")));
    CLOSE_GENERAL_RELD();
    EXPECT_EQ(GEN_RELD_DOC, nullptr);
    EXPECT_FALSE(file_exists(dir.file("general.reld")));
}

TEST(GeneralReld, PathsWithoutBuiltInValuesAreLogged) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    // Loads the document before reports are caught, which keeps the message about the absent file
    // out of them.
    GET_GENERAL_RELD();
    ReportCatcher reports;
    EXPECT_FALSE(GET_GEN_BOOL("/mouse/nothing"));
    EXPECT_EQ(GET_GEN_INT("/mouse/number"), 0);
    EXPECT_EQ(GEN_INT_LIMITS("/mouse/number").X, -100000000);
    EXPECT_EQ(GEN_INT_LIMITS("/mouse/number").Y, 100000000);
    EXPECT_EQ(reports.logged("default_gen_bool: no default for nodepath \"/mouse/nothing\" falling "
                             "back to NO"),
              1)
        << reports.all();
    EXPECT_EQ(reports.logged("default_gen_int: no default for nodepath \"/mouse/number\" falling "
                             "back to 0"),
              1);
    // The two come from the direct GEN_INT_LIMITS calls. GET_GEN_INT on an absent node returns its
    // default without asking for limits, otherwise there would be three.
    EXPECT_EQ(reports.logged("gen_int_limits: no limits for nodepath \"/mouse/number\" falling "
                             "back to something large"),
              2);
}

TEST(GeneralReld, StoredValuesAreReadAndIntegersCorrectedOnEveryRead) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    ReloadNode root = general_data();
    root.add(ReloadNode("mouse")
                 .add(ReloadNode("mouse_menus").integer(1))
                 .add(ReloadNode("move_hero")
                          .integer(0)
                          .add(ReloadNode("cancel_on_menu").integer(0))
                          .add(ReloadNode("max_path_length").integer(250000))));
    // Written before the first getter runs; once a document is in memory, the file is not looked
    // at again.
    write_reload(dir.file("general.reld"), root);

    ReportCatcher reports;
    EXPECT_TRUE(GET_GEN_BOOL("/mouse/mouse_menus"));
    EXPECT_FALSE(GET_GEN_BOOL("/mouse/move_hero/cancel_on_menu"));
    // This node is not in the file although its parent and a sibling are, so the default applies
    // node by node.
    EXPECT_TRUE(GET_GEN_BOOL("/mouse/move_hero/cancel_on_battle"));
    EXPECT_EQ(GET_GEN_INT("/mouse/move_hero/max_path_length"), 100000);
    EXPECT_EQ(GET_GEN_INT("/mouse/move_hero/max_path_length"), 100000);
    // Two reads give two messages, since the corrected value is returned but never stored.
    EXPECT_EQ(reports.logged("/mouse/move_hero/max_path_length 250000 is greater than 100000 "
                             "(correcting)"),
              2)
        << reports.all();
    EXPECT_EQ(reports.logged("not present"), 0);
    // Reading leaves the document as it was.
    EXPECT_EQ(GETINTEGER(EXT::NODEBYPATH(GET_GENERAL_RELD(), "/mouse/move_hero/max_path_length")),
              250000);

    // SETCONTENT goes around the clamping in SET_GEN_INT, which is how a value outside 0 to 100000
    // gets into the document.
    SETCONTENT(EXT::NODEBYPATH(GET_GENERAL_RELD(), "/mouse/move_hero/max_path_length"), -5);
    EXPECT_EQ(GET_GEN_INT("/mouse/move_hero/max_path_length"), 0);
    EXPECT_EQ(reports.logged("/mouse/move_hero/max_path_length -5 is less than 0 (correcting)"), 1);
    // The low 32 bits of 2^40 are all zero. Narrowing to 32 bits before comparing with the limits
    // would give 0 instead of 100000.
    SETCONTENT(EXT::NODEBYPATH(GET_GENERAL_RELD(), "/mouse/move_hero/max_path_length"),
               int64_t{1} << 40);
    EXPECT_EQ(GET_GEN_INT("/mouse/move_hero/max_path_length"), 100000);
}

TEST(GeneralReld, SettersCreateNodesAndClamp) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    // The setter creates the missing nodes along the path and clamps before it stores, so the node
    // itself holds 100000. The getter, in contrast, leaves the stored number alone.
    SET_GEN_INT("/mouse/move_hero/max_path_length", 250000);
    EXPECT_EQ(GETINTEGER(EXT::NODEBYPATH(GET_GENERAL_RELD(), "/mouse/move_hero/max_path_length")),
              100000);
    SET_GEN_BOOL("/mouse/show_cursor", true);
    EXPECT_EQ(GETINTEGER(EXT::NODEBYPATH(GET_GENERAL_RELD(), "/mouse/show_cursor")), 1);
    TOGGLE_GEN_BOOL("/mouse/show_cursor");
    EXPECT_FALSE(GET_GEN_BOOL("/mouse/show_cursor"));
    // The node does not exist yet, so the toggle starts from the default, true, and stores false.
    TOGGLE_GEN_BOOL("/mouse/move_hero/cancel_on_battle");
    EXPECT_FALSE(GET_GEN_BOOL("/mouse/move_hero/cancel_on_battle"));
    // A stored 0 is returned as text; the fallback is for an absent node, not for a zero or false
    // one.
    EXPECT_EQ(GET_GEN_STR("/mouse/show_cursor", "none"), "0");
    EXPECT_EQ(GET_GEN_STR("/mouse/absent", "none"), "none");
    EXPECT_FALSE(file_exists(dir.file("general.reld")));

    // Saved, the settings read back from a fresh load.
    WRITE_GENERAL_RELD();
    // Without closing, the reads below would be answered from memory and prove nothing about the
    // file.
    CLOSE_GENERAL_RELD();
    EXPECT_EQ(GET_GEN_INT("/mouse/move_hero/max_path_length"), 100000);
    EXPECT_FALSE(GET_GEN_BOOL("/mouse/move_hero/cancel_on_battle"));
}

TEST(GeneralReld, IntGrabberStoresAChangedValue) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    {
        // Kept in a scope of its own, so the scripted answers are gone before the last check,
        // which needs a run without menus.
        ScriptedUi ui;
        ui.answer(300000);
        EXPECT_TRUE(GEN_INTGRABBER("/mouse/move_hero/max_path_length"));
        // The grabber starts from the current value, here the default 0. The answer 300000 is over
        // the limit and reads back as 100000.
        EXPECT_EQ(ui.questions(), std::vector<std::string>{"INTGRABBER: 0"});
    }
    EXPECT_EQ(GET_GEN_INT("/mouse/move_hero/max_path_length"), 100000);
    // Without menus nothing changes.
    EXPECT_FALSE(GEN_INTGRABBER("/mouse/move_hero/max_path_length"));
}

TEST(GeneralReld, DamagedFileStartsAnEmptyDocument) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    // The file exists and starts with the right letters, but cannot be loaded. It is handled like
    // an absent one, down to the message, and defaults apply.
    write_file(dir.file("general.reld"), std::string_view("RELD but not really"));
    ReportCatcher reports;
    EXPECT_TRUE(GET_GEN_BOOL("/mouse/move_hero/cancel_on_menu"));
    EXPECT_EQ(reports.logged("general.reld not present, creating"), 1) << reports.all();
    // A document without a root gets one.
    CLOSE_GENERAL_RELD();
    // Placed straight in the global, so GET_GENERAL_RELD finds a document already there and has to
    // supply the root itself. The close before it drops the previous document first.
    GEN_RELD_DOC = CREATEDOCUMENT();
    EXPECT_EQ(NODENAME(GET_GENERAL_RELD()), "general_data");
}

// ---- Engine version -------------------------------------------------------------------

TEST(EngineVersion, WrittenUnlessANewerEngineWroteIt) {
    DocPtr doc(CREATEDOCUMENT());
    NODE* root = CREATENODE(doc.get(), "root");
    SETROOTNODE(doc.get(), root);

    WRITE_ENGINE_VERSION_NODE(root, "fresh");
    const ENGINEVERSION fresh = READ_ENGINE_VERSION_NODE(GETCHILDBYNAME(root, "fresh"));
    EXPECT_TRUE(fresh.RECORDED);
    EXPECT_EQ(fresh.NAME, "QELMARIN");
    EXPECT_EQ(fresh.BRANCH_NAME, "wip");
    EXPECT_EQ(fresh.REVISION, 11121);
    EXPECT_EQ(fresh.BRANCH_REVISION, 11121);
    EXPECT_EQ(fresh.LONG_VERSION, build_string());
    EXPECT_EQ(GETCHILDNODEINT(GETCHILDBYNAME(root, "fresh"), "build_date"), 20190411);

    // The branch revision is compared first, and the revision decides when the branches are equal.
    // So 11500 is kept, 11121 with 11200 is kept, but 9000 with 12000 is rewritten, because 9000
    // is below 11121.
    struct Case {
        int64_t branch_revision, revision;
        bool rewritten;
    };
    const Case cases[] = {
        {11500, 0, false},   {11121, 11200, false}, {11121, 11000, true},
        {9000, 12000, true}, {0, 0, true},
    };
    for (const Case& c : cases) {
        NODE* old = SETCHILDNODE(root, "old", "OTHER ENGINE");
        // The same root serves all cases, so "old" still has the previous case's children; they
        // would upset the counts below.
        FREECHILDREN(old);
        SETCHILDNODE(old, "branch_revision", c.branch_revision);
        SETCHILDNODE(old, "revision", c.revision);
        SETCHILDNODE(old, "long_version", "other build");
        // A child the writer does not know. It must survive whether or not the rest is rewritten.
        APPENDCHILDNODE(old, "extra", 7);
        WRITE_ENGINE_VERSION_NODE(root, "old");
        const ENGINEVERSION v = READ_ENGINE_VERSION_NODE(old);
        // The node's own text is replaced even when the newer details under it are kept.
        EXPECT_EQ(v.NAME, "QELMARIN") << c.branch_revision;
        EXPECT_EQ(GETCHILDNODEINT(old, "extra"), 7) << c.branch_revision;
        if (c.rewritten) {
            EXPECT_EQ(v.BRANCH_REVISION, 11121) << c.branch_revision;
            EXPECT_EQ(v.LONG_VERSION, build_string());
            // Six are the five that the writer sets (long_version, branch_name, build_date,
            // revision, branch_revision) plus "extra". The kept node stays at the four set above,
            // so nothing was added to it.
            EXPECT_EQ(NUMCHILDREN(old), 6);
        } else {
            EXPECT_EQ(v.BRANCH_REVISION, c.branch_revision);
            EXPECT_EQ(v.REVISION, c.revision);
            EXPECT_EQ(v.LONG_VERSION, "other build");
            EXPECT_EQ(NUMCHILDREN(old), 4);
        }
    }
    // A null node is allowed and gives a blank version with RECORDED false, so callers can pass on
    // the result of a failed lookup.
    const ENGINEVERSION none = READ_ENGINE_VERSION_NODE(nullptr);
    EXPECT_FALSE(none.RECORDED);
    EXPECT_EQ(none.NAME, "");
    EXPECT_EQ(none.REVISION, 0);
}

TEST(EngineVersion, LastEditorVersionComesFromTheDocument) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    EXPECT_FALSE(READ_LAST_EDITOR_VERSION().RECORDED);
    // The read above left an empty document in memory. It has to go, or the file written below
    // would not be loaded.
    CLOSE_GENERAL_RELD();
    ReloadNode root = general_data();
    root.add(ReloadNode("editor_version")
                 .text("VELKOR")
                 .add(ReloadNode("long_version").text("Velkor 2019"))
                 .add(ReloadNode("branch_name").text("stable"))
                 .add(ReloadNode("revision").integer(6400))
                 .add(ReloadNode("branch_revision").integer(6473)));
    write_reload(dir.file("general.reld"), root);
    const ENGINEVERSION v = READ_LAST_EDITOR_VERSION();
    EXPECT_TRUE(v.RECORDED);
    EXPECT_EQ(v.NAME, "VELKOR");
    EXPECT_EQ(v.LONG_VERSION, "Velkor 2019");
    EXPECT_EQ(v.BRANCH_NAME, "stable");
    EXPECT_EQ(v.REVISION, 6400);
    EXPECT_EQ(v.BRANCH_REVISION, 6473);
}

// ---- Button names ---------------------------------------------------------------------

TEST(ButtonNames, DefaultsPerPlatform) {
    // The names are indexed by button code, 0 to 2. Codes on either side give an empty name
    // without a report, while an unknown platform key is logged.
    const struct {
        const char* key;
        const char* names[3];
    } table[] = {
        {"keyboard", {"Arrow Keys", "ENTER", "ESC"}},
        {"touchscreen", {"D-Pad", "(A)", "(B)"}},
        {"ouya", {"D-Pad", "(O)", "(A)"}},
        {"console", {"D-Pad", "(A)", "(B)"}},
    };
    ReportCatcher reports;
    for (const auto& row : table) {
        for (int code = 0; code < 3; ++code)
            EXPECT_EQ(DEFAULT_BUTTON_NAME_FOR_PLATFORM(row.key, code), row.names[code]) << row.key;
        EXPECT_EQ(DEFAULT_BUTTON_NAME_FOR_PLATFORM(row.key, 3), "");
        EXPECT_EQ(DEFAULT_BUTTON_NAME_FOR_PLATFORM(row.key, -1), "");
    }
    EXPECT_TRUE(reports.quiet()) << reports.all();
    EXPECT_EQ(DEFAULT_BUTTON_NAME_FOR_PLATFORM("toaster", 1), "");
    EXPECT_EQ(reports.logged("default_button_name_for_platform: Unknown platform key toaster 1"),
              1);
}

TEST(ButtonNames, MissingUntilTheUpgraderAddsThem) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    GET_GENERAL_RELD();
    ReportCatcher reports;
    // A new document has no buttonnames, so code 1 is logged as missing. Code 5 also gives an
    // empty name, but without that message.
    EXPECT_EQ(GET_BUTTONNAME_CODE(1), "");
    EXPECT_EQ(reports.logged("get_buttonname_code: no code node exists for ${B1}"), 1)
        << reports.all();
    EXPECT_EQ(GET_BUTTONNAME_CODE(5), "");
    EXPECT_EQ(reports.logged("no code node exists for ${B5}"), 0);

    UPDATE_GENERAL_DATA();
    EXPECT_EQ(GET_BUTTONNAME_CODE(0), "Arrow Keys");
    EXPECT_EQ(GET_BUTTONNAME_CODE(1), "ENTER");
    EXPECT_EQ(GET_BUTTONNAME_CODE(2), "ESC");

    // What was saved, as an independent decoder reads the file.
    const std::vector<std::string> tree = decoded_tree(dir.file("general.reld"), dir);
    const std::vector<std::string> want = {
        "0 general_data N",
        "1 automatic_upgrader_version S QELMARIN",
        "2 long_version S " + build_string(),
        "2 branch_name S wip",
        "2 build_date I 20190411",
        "2 revision I 11121",
        "2 branch_revision I 11121",
        "1 buttonnames N",
        "2 code I 0",
        "2 code I 1",
        "2 code I 2",
    };
    EXPECT_EQ(tree, want);

    // A second update adds no second set of buttons.
    UPDATE_GENERAL_DATA();
    // The upgrader may run on a game many times, so it has to notice the buttons that are already
    // there.
    EXPECT_EQ(COUNTCHILDREN(GETCHILDBYNAME(GET_GENERAL_RELD(), "buttonnames"), "code"), 3);
}

TEST(ButtonNames, TheGameCanNameAButtonPerPlatform) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    ReloadNode root = general_data();
    // The stray label tests that unknown nodes are skipped with a report. Code 1 appears twice and
    // the first match wins, giving "Space". Code 2 names just the touchscreen, so the keyboard
    // lookup falls back to "ESC".
    root.add(ReloadNode("buttonnames")
                 .add(ReloadNode("label").text("stray"))
                 .add(ReloadNode("code").integer(2).add(ReloadNode("touchscreen").text("Back")))
                 .add(ReloadNode("code").integer(1).add(ReloadNode("keyboard").text("Space")))
                 .add(ReloadNode("code").integer(1).add(ReloadNode("keyboard").text("second"))));
    write_reload(dir.file("general.reld"), root);
    ReportCatcher reports;
    EXPECT_EQ(GET_BUTTONNAME_CODE(1), "Space");
    EXPECT_EQ(GET_BUTTONNAME_CODE(2), "ESC");
    // Each of the two calls walks the list from its start and meets the label again.
    EXPECT_EQ(
        reports.logged("in get_buttonname_code: unexpected node /general_data/buttonnames/label"),
        2)
        << reports.all();
}

// ---- browse.txt and distrib.reld ------------------------------------------------------------

TEST(BrowseTxt, NameAndAboutLine) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    ReportCatcher reports;
    // A missing browse.txt is an ordinary case and stays quiet. The empty file at the end of this
    // test also gives an empty name, but logs that it could not be read.
    EXPECT_EQ(LOAD_GAMENAME(), "");
    EXPECT_TRUE(reports.quiet()) << reports.all();

    write_file(dir.file("browse.txt"), browse_txt("Quest for Tea", "A game about tea"));
    EXPECT_EQ(LOAD_GAMENAME(), "Quest for Tea");
    EXPECT_EQ(LOAD_ABOUTLINE(), "A game about tea");
    write_file(dir.file("other.txt"), browse_txt("Other", ""));
    EXPECT_EQ(LOAD_GAMENAME(dir.file("other.txt")), "Other");
    EXPECT_EQ(LOAD_ABOUTLINE(dir.file("other.txt")), "");

    // Saving one field reads the file and writes the other back, so the about line survives a new
    // name.
    SAVE_GAMENAME("New Name");
    EXPECT_EQ(read_file(dir.file("browse.txt")), browse_txt("New Name", "A game about tea"));
    // Fields hold 38 characters; the other 12 of the 50 are dropped.
    SAVE_ABOUTLINE(std::string(50, 'z'));
    EXPECT_EQ(read_file(dir.file("browse.txt")), browse_txt("New Name", std::string(38, 'z')));
    // The file does not exist yet: it is created, with the name left empty.
    SAVE_ABOUTLINE("about", dir.file("fresh.txt"));
    EXPECT_EQ(read_file(dir.file("fresh.txt")), browse_txt("", "about"));

    write_file(dir.file("browse.txt"), std::string_view(""));
    EXPECT_EQ(LOAD_GAMENAME(), "");
    EXPECT_EQ(reports.logged("Couldn't read browse.txt"), 1) << reports.all();
}

TEST(Distrib, EmptyFieldsTakeTheirDefaults) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    // SOURCERPG is global and put back by hand on the last line. The checks between are EXPECTs,
    // which carry on after a failure; an ASSERT would return early and leave the changed path to
    // later tests.
    const std::string saved_source = SOURCERPG;
    SOURCERPG = "/games/My Quest.rpg";
    const std::time_t now = std::time(nullptr);
    const std::string year = std::to_string(std::localtime(&now)->tm_year + 1900);

    write_file(dir.file("browse.txt"), browse_txt("", ""));
    // An empty gamename counts the same as an absent one, so both kinds of gap are covered here.
    write_reload(dir.file("distrib.reld"), ReloadNode("distrib")
                                               .add(ReloadNode("gamename").text(""))
                                               .add(ReloadNode("author").text("Ann")));
    DISTRIBSTATE d;
    LOAD_DISTRIB_STATE(d);
    // The package name is the game file's name without directory and extension. The display name
    // in browse.txt is empty, so the game name falls back to the same text.
    EXPECT_EQ(d.PKGNAME, "My Quest");
    EXPECT_EQ(d.GAMENAME, "My Quest");
    EXPECT_EQ(d.AUTHOR, "Ann");
    EXPECT_EQ(d.EMAIL, "");
    EXPECT_EQ(d.LICENSE, "COPYRIGHT");
    EXPECT_EQ(d.COPYRIGHT_YEAR, year);

    // The display name, made safe, comes before the package name.
    write_file(dir.file("browse.txt"), browse_txt("Caf\xe9 \xa9 Tea\x01", ""));
    LOAD_DISTRIB_STATE(d);
    // Byte 0xE9 and the control character 0x01 are dropped, and 0xA9 is spelt out as "(C)".
    EXPECT_EQ(d.GAMENAME, "Caf (C) Tea");
    SOURCERPG = saved_source;
}

TEST(Distrib, EveryFieldAndWhatIsNotExpected) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    const char* fields[] = {"pkgname",       "gamename",    "author",           "email",
                            "website",       "description", "more_description", "license",
                            "copyright_year"};
    // The wrong root name is deliberate: it is reported, but the fields under it are loaded all
    // the same.
    ReloadNode root("distribution");
    for (const char* f : fields) root.add(ReloadNode(f).text(std::string("my ") + f));
    root.add(ReloadNode("colour").text("blue"));
    write_reload(dir.file("d.reld"), root);
    ReportCatcher reports;
    DISTRIBSTATE d;
    LOAD_DISTRIB_STATE(d, dir.file("d.reld"));
    EXPECT_EQ(d.PKGNAME, "my pkgname");
    EXPECT_EQ(d.GAMENAME, "my gamename");
    EXPECT_EQ(d.AUTHOR, "my author");
    EXPECT_EQ(d.EMAIL, "my email");
    EXPECT_EQ(d.WEBSITE, "my website");
    EXPECT_EQ(d.DESCRIPTION, "my description");
    EXPECT_EQ(d.MORE_DESCRIPTION, "my more_description");
    EXPECT_EQ(d.LICENSE, "my license");
    EXPECT_EQ(d.COPYRIGHT_YEAR, "my copyright_year");
    EXPECT_EQ(reports.logged("root node is not distrib"), 1) << reports.all();
    EXPECT_EQ(reports.logged("in load_distrib_state: unexpected node /distribution/colour"), 1);

    reports.clear();
    LOAD_DISTRIB_STATE(d);
    EXPECT_EQ(reports.logged("distrib doc not found, create it"), 1) << reports.all();
    EXPECT_EQ(d.LICENSE, "COPYRIGHT");
}

TEST(Distrib, SavedOnlyWhereTheNamesDifferFromTheirDefaults) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    const std::string saved_source = SOURCERPG;
    SOURCERPG = "/games/quest.rpg";
    write_file(dir.file("browse.txt"), browse_txt("Quest", ""));
    DISTRIBSTATE d;
    // Both names equal what a load would work out, "quest" from the game file and "Quest" from
    // browse.txt. They are left out of the file, while the other fields are written even when
    // empty.
    d.PKGNAME = "quest";
    d.GAMENAME = "Quest";
    d.AUTHOR = "Ann";
    d.LICENSE = "GPL";
    d.COPYRIGHT_YEAR = "2019";
    SAVE_DISTRIB_STATE(d);
    const std::vector<std::string> want = {
        "0 distrib N",     "1 author S Ann",       "1 email S",       "1 website S",
        "1 description S", "1 more_description S", "1 license S GPL", "1 copyright_year S 2019",
    };
    EXPECT_EQ(decoded_tree(dir.file("distrib.reld"), dir), want);
    // A fresh struct, so the two names it ends up with can only come from the defaults.
    DISTRIBSTATE back;
    LOAD_DISTRIB_STATE(back);
    EXPECT_EQ(back.PKGNAME, "quest");
    EXPECT_EQ(back.GAMENAME, "Quest");
    EXPECT_EQ(back.AUTHOR, "Ann");

    d.PKGNAME = "quest-deluxe";
    SAVE_DISTRIB_STATE(d, dir.file("other.reld"));
    // Entry 0 is the root, so the package name, now different from its default, is the first child
    // written.
    EXPECT_EQ(decoded_tree(dir.file("other.reld"), dir)[1], "1 pkgname S quest-deluxe");
    SOURCERPG = saved_source;
}
