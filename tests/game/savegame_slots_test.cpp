// The save folder and its slot files in temporary folders: where a game's
// saves go, slot numbers and prefixes, used slots, the queries on a stored
// slot, failed writes and damaged files, and globals-only saves.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "backends/input.h"
#include "foundation/folders.h"
#include "game/game.h"
#include "gamedata/opengame.h"
#include "savegame_testing.h"
#include "storage/filelayer.h"
#include "support/child_process.h"
#include "support/input_script.h"

namespace {

using namespace savetest;
namespace fs = std::filesystem;

// The smallest document the slot queries count as used: a root with a ver child. Tests build on
// the returned node, adding a party or a script, so those files count as used too.
ReloadNode used_slot() { return ReloadNode("rsav").add(ReloadNode("ver").integer(3)); }

std::vector<uint8_t> bytes_of(const std::string& path) {
    const std::string text = qeltest::read_text(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Points the globals that decide where saves go at temporary folders, and puts the earlier values
// back afterwards. The game is opened before those values are stored, so TearDown restores the
// ones in force after that opening.
class SaveSlots : public SaveGameTest {
  protected:
    void SetUp() override {
        SaveGameTest::SetUp();
        open(save_game());
        saved_settings_ = SETTINGS_DIR;
        saved_prefs_ = PREFSDIR;
        saved_source_ = SOURCERPG;
        // The settings folder lies inside places_, so a save that falls back to it stays within
        // the test's own temporary files.
        SETTINGS_DIR = places_.file("settings");
        fs::create_directories(SETTINGS_DIR);
        PREFSDIR = SETTINGS_DIR + "/Quest";
    }
    void TearDown() override {
        // These are process-wide, so they are cleared here however the test ended. The test-play
        // case sets RUNNING_AS_SLAVE and relies on this line to clear it.
        set_OPEN_hook(nullptr, true, nullptr);
        RUNNING_AS_SLAVE = false;
        SETTINGS_DIR = saved_settings_;
        PREFSDIR = saved_prefs_;
        SOURCERPG = saved_source_;
        SaveGameTest::TearDown();
    }
    // The game file Quest.rpg in a folder of its own, the game's general data
    // naming savename when given.
    std::string game_folder(const std::string& name, const std::optional<std::string>& savename) {
        // INIT_SAVE_SYSTEM is left to the caller: a test may first put a folder beside the game,
        // take away write access or set RUNNING_AS_SLAVE, all of which must be in place before the
        // save folder is chosen.
        const std::string folder = places_.file(name);
        fs::create_directories(folder);
        SOURCERPG = folder + "/Quest.rpg";
        FixtureGame g = save_game();
        ReloadNode saved("saved_games");
        // Without a name the saved_games node is still there but has no savename child, which is a
        // different case from a savename that turns out unusable.
        if (savename) saved.add(ReloadNode("savename").text(*savename));
        g.general_reld = ReloadNode("general_data").add(saved);
        open(g);
        return folder;
    }
    std::string log_text() { return log_.log(); }

    qeltest::TempDir places_;

  private:
    std::string saved_settings_, saved_prefs_, saved_source_;
};

TEST_F(SaveSlots, TheSaveFolderLiesBesideTheGameNamedByItsSaveName) {
    struct Case {
        const char* what;
        std::optional<std::string> savename;
        std::string existing;  // a folder already there
        std::string want;      // SAVEDIR's name in the game's folder
        // The older file's name in the same folder. It follows the save name, not a save folder
        // found there: beside quest.SAVES it is still Quest.sav.
        std::string want_old;
    };
    // Unusable characters are dropped one by one: "a:b*?" becomes "ab", and "../up" loses its
    // slash and becomes "..up", a plain name that cannot lead out of the game's folder. When
    // nothing is left, as with "::", or only dots are, as with "..", the name comes from Quest.rpg
    // instead.
    const Case cases[] = {
        {"no save name", std::nullopt, "", "Quest.saves", "Quest.sav"},
        {"a folder of another case", std::nullopt, "quest.SAVES", "quest.SAVES", "Quest.sav"},
        {"a save name", std::string("Q2"), "", "Q2.saves", "Q2.sav"},
        {"characters file names may not hold", std::string("a:b*?"), "", "ab.saves", "ab.sav"},
        {"a path", std::string("../up"), "", "..up.saves", "..up.sav"},
        {"only dots", std::string(".."), "", "Quest.saves", "Quest.sav"},
        {"nothing usable", std::string("::"), "", "Quest.saves", "Quest.sav"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives each case a folder of its own, so a save folder made by one case is
        // not found by the next.
        const std::string folder = game_folder("games" + std::to_string(n++), c.savename);
        // Must come before INIT_SAVE_SYSTEM, which is to take over this folder in its own spelling
        // rather than make Quest.saves next to it.
        if (!c.existing.empty()) fs::create_directory(folder + "/" + c.existing);
        INIT_SAVE_SYSTEM();
        EXPECT_EQ(SAVEDIR, folder + "/" + c.want);
        EXPECT_EQ(OLD_SAVEFILE, folder + "/" + c.want_old);
        EXPECT_TRUE(fs::is_directory(SAVEDIR));
        EXPECT_NE(log_text().find("savedir: " + SAVEDIR), std::string::npos);
        // A real save shows that the folder named by SAVEDIR is also the one slot files are
        // written to.
        ASSERT_TRUE(SAVEGAME(0));
        EXPECT_TRUE(qeltest::file_exists(folder + "/" + c.want + "/0.rsav"));
    }
}

TEST_F(SaveSlots, AnUnwritableGameFolderSavesInTheSettingsFolder) {
    const std::string folder = game_folder("readonly", std::nullopt);
    // The child runs as another user, so others need read and search access to reach the folders
    // inside. The game folder then loses write access for everyone, its owner included, while the
    // settings folder is opened to all so that the fallback can be created there.
    fs::permissions(places_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(SETTINGS_DIR, fs::perms::all);
    // Permission bits do not stop a privileged user, hence the unprivileged child. Globals set in
    // a child process do not come back to this one, so it returns its findings as one string.
    const std::string answer = qeltest::in_unprivileged_child([] {
        INIT_SAVE_SYSTEM();
        return SAVEDIR + "|" + (ISDIR(SAVEDIR) ? "made" : "missing") + "|" +
               (ISDIR(SETTINGS_DIR + "/Quest") ? "made" : "missing");
    });
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(answer, SETTINGS_DIR + "/Quest/saves|made|made");
    EXPECT_EQ(FALLBACK_SAVE_LOCATION("Quest"), SETTINGS_DIR + "/Quest/");
    // An empty name gives PREFSDIR. SetUp made that SETTINGS_DIR plus "/Quest", so both calls are
    // expected to return the same text.
    EXPECT_EQ(FALLBACK_SAVE_LOCATION(""), PREFSDIR + "/");
}

// Test play leaves nothing beside the author's game until something is saved:
// the save folder is made by the first full or globals-only save.
TEST_F(SaveSlots, UnderTestPlayTheSaveFolderWaitsForTheFirstSave) {
    struct Case {
        const char* what;
        // Returns void because ASSERT_TRUE needs that. A failed assertion ends just this step, and
        // the file check after it still runs.
        std::function<void()> save;
        std::string file;
    };
    const Case cases[] = {
        {"a saved game", [] { ASSERT_TRUE(SAVEGAME(0)); }, "0.rsav"},
        {"globals only", [] { SAVEGLOBALVARS(2, 0, 3); }, "2.rsav"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = game_folder("testplay" + std::to_string(n++), std::nullopt);
        // Has to be set before INIT_SAVE_SYSTEM, which otherwise makes the folder at once. SAVEDIR
        // already holds the full path here; just the creation is put off.
        RUNNING_AS_SLAVE = true;
        INIT_SAVE_SYSTEM();
        EXPECT_EQ(SAVEDIR, folder + "/Quest.saves");
        EXPECT_FALSE(fs::exists(SAVEDIR)) << "nothing at start-up";
        c.save();
        EXPECT_TRUE(qeltest::file_exists(SAVEDIR + "/" + c.file));
    }
}

TEST_F(SaveSlots, LastSaveSlotFollowsTheOrdinarySlotsOnly) {
    // LASTSAVESLOT holds the slot number plus one, so saving in slot 999 gives 1000. Saving in
    // slot 1000 then leaves the value alone, while loading slot 1000 makes it 1001. Slots with a
    // prefix change it neither on saving nor on loading.
    LASTSAVESLOT = 0;
    ASSERT_TRUE(SAVEGAME(999));
    EXPECT_EQ(LASTSAVESLOT, 1000);
    ASSERT_TRUE(SAVEGAME(1000));
    EXPECT_EQ(LASTSAVESLOT, 1000);
    EXPECT_TRUE(qeltest::file_exists(saves_.slot(1000)));
    ASSERT_TRUE(LOADGAME(1000));
    EXPECT_EQ(LASTSAVESLOT, 1001);
    ASSERT_TRUE(SAVEGAME(0, "quick"));
    EXPECT_TRUE(qeltest::file_exists(SAVEDIR + "/quick0.rsav"));
    EXPECT_EQ(LASTSAVESLOT, 1001);
    ASSERT_TRUE(LOADGAME(0, "quick"));
    EXPECT_EQ(LASTSAVESLOT, 1001);
    EXPECT_NE(log_text().find("Saving in slot quick0"), std::string::npos);
    EXPECT_NE(log_text().find("Loading save slot quick0"), std::string::npos);
}

TEST_F(SaveSlots, APrefixHoldingAPathIsRefused) {
    // Drops the reports made so far, so that the lists compared below hold just what these calls
    // say.
    take_reports();
    EXPECT_FALSE(SAVEGAME(3, "a/b"));
    std::vector<std::string> bugs;
    for (const qeltest::ChannelReport& r : take_reports())
        if (r.channel == "showbug") bugs.push_back(r.msg);
    EXPECT_EQ(bugs, std::vector<std::string>{"SAVEGAME: Not allowed to include path in save prefix!"});
    EXPECT_TRUE(fs::is_empty(SAVEDIR));
    // Each entry point refuses in its own way: saving reports on the showbug channel and returns
    // false, the query writes to DEBUG and returns false, and NEW_LOADGAME hands its message back
    // as the result.
    EXPECT_FALSE(NEW_SAVE_SLOT_USED(3, "a/b"));
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"save_slot_used: save slot prefix may not include path"});
    EXPECT_EQ(NEW_LOADGAME(3, "a/b"), "loadgame: save slot prefix is not allowed to include path");
}

TEST_F(SaveSlots, ASlotIsUsedOnlyWhenItsRootHasVer) {
    struct Case {
        const char* what;
        // Gets the path of the slot file and leaves there whatever the case is about, which may be
        // nothing at all.
        std::function<void(const std::string&)> make;
        bool used;
    };
    // The ver node counts only as a direct child of the root. One below a state node does not make
    // the slot used, and neither does a complete document that is still under its .tmp name.
    const Case cases[] = {
        {"root with ver", [](const std::string& f) { qeltest::write_reload(f, used_slot()); }, true},
        {"globals only",
         [](const std::string& f) { qeltest::write_reload(f, ReloadNode("rsav").add(ReloadNode("script"))); }, false},
        {"ver deeper down",
         [](const std::string& f) {
             qeltest::write_reload(f, ReloadNode("rsav").add(ReloadNode("state").add(ReloadNode("ver").integer(3))));
         },
         false},
        {"not a document", [](const std::string& f) { qeltest::write_file(f, std::string("RELD garbage")); }, false},
        {"no file", [](const std::string&) {}, false},
        {"only the temporary file of a save cut short",
         [](const std::string& f) { qeltest::write_reload(f + ".tmp", used_slot()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case ends with a full save in slot 3, so the folder is emptied or the next case
        // would find that file.
        fs::remove_all(SAVEDIR);
        fs::create_directory(SAVEDIR);
        c.make(saves_.slot(3));
        EXPECT_EQ(NEW_SAVE_SLOT_USED(3), c.used);
        EXPECT_EQ(SAVE_SLOT_USED(3), c.used);
        // Slot 3 is the only one that can be in the folder, so the count is 1 or 0. In the .tmp
        // case this also shows that counting passes over temporary files.
        EXPECT_EQ(COUNT_USED_SAVE_SLOTS(), c.used ? 1 : 0);
        // The next save succeeds whatever lay there.
        ASSERT_TRUE(SAVEGAME(3));
        EXPECT_TRUE(NEW_SAVE_SLOT_USED(3));
        // Also covers the leftover of a save cut short: the new save must not leave the stale .tmp
        // behind.
        EXPECT_FALSE(qeltest::file_exists(saves_.slot(3) + ".tmp"));
    }
}

TEST_F(SaveSlots, TheRanksOfAStoredParty) {
    // Slot 0 holds hero 2, slot 1 has a name but no id, and slot 2 holds hero 0. A missing id is
    // what makes a slot empty; an id of 0 is a real hero.
    ReloadNode party("party");
    party.add(ReloadNode("slot").integer(0).add(ReloadNode("id").integer(2)).add(ReloadNode("name").text("Ann")))
        .add(ReloadNode("slot").integer(1).add(ReloadNode("name").text("Nobody")))
        .add(ReloadNode("slot").integer(2).add(ReloadNode("id").integer(0)).add(ReloadNode("name").text("Bea")));
    qeltest::write_reload(saves_.slot(4), used_slot().add(party));
    RELOAD::NODE* root = SAVESLOT_QUICK_ROOT_NODE(4);
    ASSERT_NE(root, nullptr);
    // Ranks count the filled slots in order: rank 0 is slot 0, rank 1 skips the empty slot 1 and
    // gives slot 2, and rank 2 finds nobody and gives -1.
    EXPECT_EQ(SAVESLOT_RANK_TO_PARTY_SLOT(root, 0), 0);
    EXPECT_EQ(SAVESLOT_RANK_TO_PARTY_SLOT(root, 1), 2);
    EXPECT_EQ(SAVESLOT_RANK_TO_PARTY_SLOT(root, 2), -1);
    // Searches by hero id and answers with the party slot, so hero 0 is found in slot 2.
    EXPECT_EQ(SAVESLOT_FINDHERO(root, 0), 2);
    EXPECT_EQ(SAVESLOT_FINDHERO(root, 1), -1);
    EXPECT_EQ(SAVESLOT_HERO_ID_BY_SLOT(root, 1), -1);
    EXPECT_EQ(SAVESLOT_HERO_NAME_BY_SLOT(root, 1), "") << "no id: no name";
    EXPECT_EQ(SAVESLOT_HERO_NAME_BY_SLOT(root, 2), "Bea");
    // The document has no script node, so globals read as 0 and plot strings as empty text.
    EXPECT_EQ(SAVESLOT_GLOBAL(root, 5), 0);
    EXPECT_EQ(SAVESLOT_PLOTSTR(root, 5), "");
    // The caller owns the document behind the returned root and frees it as a whole; root must not
    // be used after this.
    RELOAD::FREEDOCUMENT(RELOAD::GETDOCUMENT(root));
    take_reports();
    for (int slot : {1000, -1}) {
        EXPECT_EQ(SAVESLOT_QUICK_ROOT_NODE(slot), nullptr);
        EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"saveslot_quick_load_node: called on invalid save slot " +
                                                          std::to_string(slot)});
    }
    EXPECT_EQ(SAVESLOT_QUICK_ROOT_NODE(7), nullptr) << "no file";
}

// The picker's preview of a stored party shows the party a load would
// give: a hero id the game lacks (save_game has heroes 0..2), at either end
// of the range, is no hero, as the load refuses it.
TEST_F(SaveSlots, APreviewLeavesOutHeroesTheGameLacks) {
    ReloadNode party("party");
    // INT32_MAX and 3 lie above the range, and -1 below it. The ends matter because the preview
    // stores id plus one: INT32_MAX plus one does not fit in an int32_t, and -1 plus one equals
    // the mark for an empty slot.
    const int64_t ids[] = {INT32_MAX, 1, -1, 3};
    for (int slot = 0; slot < 4; slot++)
        party.add(ReloadNode("slot").integer(slot).add(ReloadNode("id").integer(ids[slot])).add(
            ReloadNode("name").text("Hero" + std::to_string(slot))));
    qeltest::write_reload(saves_.slot(4), used_slot().add(party));
    SAVESLOTPREVIEW pv;
    GET_SAVE_SLOT_PREVIEW(4, pv);
    EXPECT_EQ(pv.VALID, YES);
    // Entries are the hero id plus one, with 0 for nobody, so hero 1 in slot 1 appears as 2. The
    // leader is the first hero that remains, Hero1, since slot 0 was left out.
    EXPECT_EQ(pv.HERO_ID, (std::array<int32_t, 4>{0, 2, 0, 0}));
    EXPECT_EQ(pv.LEADER_NAME, "Hero1");
}

TEST_F(SaveSlots, ErasingASlotErasesItsOlderFormatSlotToo) {
    write_sav(OLD_SAVEFILE, R"({"slots": 2, "slot": {"1": {"version": 3, "money": "5"}}})");
    const std::vector<uint8_t> before = bytes_of(OLD_SAVEFILE);
    // Slot 1 now exists in both formats. Erasing the document alone would leave the older slot to
    // answer, and SAVE_SLOT_USED would still be true.
    qeltest::write_reload(saves_.slot(1), used_slot());
    EXPECT_TRUE(SAVE_SLOT_USED(1));
    ERASE_SAVE_SLOT(1);
    EXPECT_FALSE(qeltest::file_exists(saves_.slot(1)));
    EXPECT_FALSE(SAVE_SLOT_USED(1));
    std::vector<uint8_t> want = before;
    // Erasing clears just these two bytes of the older file. Its size and the rest of its
    // contents, the stored money included, stay as they were.
    want[60000] = want[60001] = 0;
    EXPECT_EQ(bytes_of(OLD_SAVEFILE), want);
}

TEST_F(SaveSlots, AWriteThatFailsKeepsTheOldSlotAndSaysSo) {
    GOLD = 111;
    ASSERT_TRUE(SAVEGAME(3));
    const std::vector<uint8_t> saved = bytes_of(saves_.slot(3));
    GOLD = 222;
    // The save above left 4 here. Setting 2 makes a wrong update by the failing save visible, as
    // it would bring back 4.
    LASTSAVESLOT = 2;
    // Denies every open whose name contains .rsav, which takes in the .rsav.tmp file as well.
    // Other files open as usual.
    set_OPEN_hook([](const std::string& name, int32_t, int32_t) {
        return name.find(".rsav") != std::string::npos ? DENY : DONT_HOOK;
    }, true, nullptr);
    take_reports();
    EXPECT_FALSE(SAVEGAME(3));
    set_OPEN_hook(nullptr, true, nullptr);
    EXPECT_EQ(bytes_of(saves_.slot(3)), saved);
    EXPECT_EQ(LASTSAVESLOT, 2);
    std::vector<std::string> shown;
    for (const qeltest::ChannelReport& r : take_reports())
        if (r.channel == "showerror" && r.msg.rfind("Couldn't save", 0) == 0) shown.push_back(r.msg);
    EXPECT_EQ(shown, std::vector<std::string>{"Couldn't save in slot 3: could not write " + saves_.slot(3)});

    // With the folder gone an ordinary save fails with a message of its own instead of making the
    // folder again, unlike the first save under test play.
    fs::remove_all(SAVEDIR);
    EXPECT_FALSE(SAVEGAME(4));
    shown.clear();
    for (const qeltest::ChannelReport& r : take_reports())
        if (r.channel == "showerror") shown.push_back(r.msg);
    EXPECT_EQ(shown, std::vector<std::string>{"Couldn't save in slot 4: the save folder " + SAVEDIR + " does not exist"});
    EXPECT_EQ(LASTSAVESLOT, 2);
}

// A slot whose name is taken by a folder refuses the rename; the temporary
// file goes as after any failed save, and the folder stays as it was.
TEST_F(SaveSlots, ASlotThatIsAFolderKeepsItAndLeavesNoTemporaryFile) {
    struct Case {
        const char* what;
        std::function<void()> save;
    };
    const Case cases[] = {
        {"a saved game", [] { EXPECT_FALSE(SAVEGAME(3)); }},
        {"globals only", [] { SAVEGLOBALVARS(3, 0, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directory(saves_.slot(3));
        // The file inside shows whether the folder survived with its contents, not merely whether
        // something of that name still exists.
        qeltest::write_file(saves_.slot(3) + "/inside", std::string("kept"));
        take_reports();
        c.save();
        EXPECT_FALSE(fs::exists(saves_.slot(3) + ".tmp"));
        EXPECT_EQ(qeltest::read_text(saves_.slot(3) + "/inside"), "kept");
        // The text is looked for on all channels, so the test does not depend on which one each
        // kind of save reports through.
        bool said = false;
        for (const qeltest::ChannelReport& r : take_reports())
            said |= r.msg.find("could not rename " + saves_.slot(3) + ".tmp") != std::string::npos;
        EXPECT_TRUE(said) << "the failure is shown";
        fs::remove_all(saves_.slot(3));
    }
}

TEST_F(SaveSlots, ASlotThatCannotBeLoadedIsShownAndEndsThePlayThrough) {
    struct Case {
        const char* what;
        int slot;
        std::string prefix;
        std::function<void()> make;
        std::string want;
    };
    // Slot 5 has no document, so the load turns to the older file and reports its slot as empty.
    // The quick slot reports its own message, worded slightly differently.
    const Case cases[] = {
        {"a damaged document", 3, "", [&] { qeltest::write_file(saves_.slot(3), std::string("RELD\x01 broken")); },
         "Couldn't load save slot 3: Save file couldn't be opened or is corrupt: " + saves_.slot(3)},
        {"an empty slot of the older file", 5, "", [] {}, "Couldn't load save slot 5: Save slot is empty"},
        {"a quick slot never saved", 0, "quick", [] {}, "Couldn't load save slot quick0: Save slot empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        take_reports();
        // Both values are reset for each case, since a failed load changes them and the next case
        // must start from a known state.
        LASTSAVESLOT = 0;
        GAM.QUIT = NO;
        DOLOADGAME(c.slot, c.prefix);
        EXPECT_EQ(GAM.QUIT, YES) << "back to the title";
        // Even a failed load moves LASTSAVESLOT for an ordinary slot: slot 3 gives 4. With a
        // prefix it stays 0.
        EXPECT_EQ(LASTSAVESLOT, c.prefix.empty() ? c.slot + 1 : 0);
        std::vector<std::string> shown;
        for (const qeltest::ChannelReport& r : take_reports())
            if (r.channel == "showerror") shown.push_back(r.msg);
        EXPECT_EQ(shown, std::vector<std::string>{c.want});
    }
    // GAM outlives this test, so the request to quit is withdrawn for whatever runs next.
    GAM.QUIT = NO;
}

TEST_F(SaveSlots, ShiftLoadsTheOlderFilesSlotOverTheDocument) {
    GOLD = 5;
    ASSERT_TRUE(SAVEGAME(0));
    // Slot 0 now exists in both formats with different money, 5 in the document and 77 here, so
    // GOLD tells which one was loaded.
    write_sav(OLD_SAVEFILE, R"({"slots": 1, "slot": {"0": {"version": 3, "money": "77"}}})");
    qeltest::ScriptedInput input;
    input.down = {scLeftShift};
    // A change to input.down reaches the game's key state with a tick, so one follows the press
    // here and the release below.
    input.tick();
    ASSERT_TRUE(LOADGAME(0));
    EXPECT_EQ(GOLD, 77);
    input.down.clear();
    input.tick();
    ASSERT_TRUE(LOADGAME(0));
    EXPECT_EQ(GOLD, 5);
}

TEST_F(SaveSlots, CountingTakesTheOlderFileOnlyWithoutDocuments) {
    // Slot 2 has version 2 and does not count as used, so three of the four slots do.
    write_sav(OLD_SAVEFILE, R"({"slots": 4, "slot": {"0": {"version": 3}, "1": {"version": 3},
                                                  "2": {"version": 2}, "3": {"version": 3}}})");
    EXPECT_EQ(COUNT_USED_SAVE_SLOTS(), 3);
    // A single document is enough to leave the older file out: the count drops from 3 to 1 rather
    // than rising to 4.
    qeltest::write_reload(saves_.slot(40), used_slot());
    EXPECT_EQ(COUNT_USED_SAVE_SLOTS(), 1) << "the two formats are never added";
}

// ---- Globals-only saves -------------------------------------------------------------------

class GlobalsOnly : public SaveSlots {
  protected:
    // The stored globals of a slot, "id value" in file order.
    std::vector<std::string> stored(int slot) {
        std::vector<std::string> out, tree = qeltest::decoded_tree(saves_.slot(slot), saves_.temp());
        // Each line holds depth, name, type and value. "3 global I 10" followed by "4 int I 1"
        // gives "10 1", the prefixes being 11 and 8 characters long. A global without an int line
        // right after it is skipped, and the bound keeps i + 1 inside the list.
        for (size_t i = 0; i + 1 < tree.size(); i++)
            if (tree[i].rfind("3 global I ", 0) == 0 && tree[i + 1].rfind("4 int I ", 0) == 0)
                out.push_back(tree[i].substr(11) + " " + tree[i + 1].substr(8));
        return out;
    }
};

TEST_F(GlobalsOnly, AnEmptySlotGetsAFileThatIsNoSavedGame) {
    GLOBAL[10] = 1;
    GLOBAL[15] = 2;
    GLOBAL[20] = 3;
    // Lies just past the range 10 to 20 saved below, so it must not reach the file. Globals in the
    // range that are zero are not stored either.
    GLOBAL[21] = 9;
    SAVEGLOBALVARS(5, 10, 20);
    const std::string log = log_text();
    EXPECT_NE(log.find("Save file missing: " + saves_.slot(5)), std::string::npos);
    EXPECT_NE(log.find("generating a globals-only file"), std::string::npos);
    EXPECT_EQ(qeltest::decoded_tree(saves_.slot(5), saves_.temp())[1], "1 script N");
    EXPECT_EQ(stored(5), (std::vector<std::string>{"10 1", "15 2", "20 3"}));
    EXPECT_FALSE(SAVE_SLOT_USED(5));
    EXPECT_EQ(COUNT_USED_SAVE_SLOTS(), 0);
    for (int g : {10, 15, 20}) GLOBAL[g] = 0;
    // Neither value is in the file. Global 12 lies in the range and must be zeroed by the load;
    // global 21 lies outside and must keep its 7.
    GLOBAL[12] = 8;
    GLOBAL[21] = 7;
    LOADGLOBALVARS(5, 10, 20);
    EXPECT_EQ(GLOBAL[10], 1);
    EXPECT_EQ(GLOBAL[15], 2);
    EXPECT_EQ(GLOBAL[20], 3);
    EXPECT_EQ(GLOBAL[12], 0) << "the range is zeroed first";
    EXPECT_EQ(GLOBAL[21], 7);

    // A later full save replaces it.
    ASSERT_TRUE(SAVEGAME(5));
    EXPECT_TRUE(SAVE_SLOT_USED(5));
}

TEST_F(GlobalsOnly, ARangeReplacesOnlyItsOwnAndTheNewOnesFollow) {
    ReloadNode globals("globals");
    // The stored values are ten times the id: 50, 150 and 300. Saving 10 to 20 removes 15, leaves
    // 5 and 30 in place, and puts 10 and 16 after them, so file order is not id order.
    for (int g : {5, 15, 30}) globals.add(ReloadNode("global").integer(g).add(ReloadNode("int").integer(g * 10)));
    qeltest::write_reload(saves_.slot(6), used_slot().add(ReloadNode("script").add(globals)));
    GLOBAL[10] = 4;
    GLOBAL[16] = 6;
    SAVEGLOBALVARS(6, 10, 20);
    EXPECT_EQ(stored(6), (std::vector<std::string>{"5 50", "30 300", "10 4", "16 6"}));
    EXPECT_TRUE(SAVE_SLOT_USED(6)) << "the rest of the file stays";
}

TEST_F(GlobalsOnly, AFileWithoutScriptGainsItRatherThanLosingTheGlobals) {
    qeltest::write_reload(saves_.slot(7), used_slot());
    GLOBAL[3] = 33;
    SAVEGLOBALVARS(7, 0, 10);
    EXPECT_EQ(stored(7), std::vector<std::string>{"3 33"});
    // Cleared so that the 33 checked below can come from nowhere but the file.
    GLOBAL[3] = 0;
    LOADGLOBALVARS(7, 0, 10);
    EXPECT_EQ(GLOBAL[3], 33);
}

TEST_F(GlobalsOnly, ADamagedFileIsKeptAsItIs) {
    // A globals-only save has to keep the rest of the file, which it cannot do when the file does
    // not parse, so it writes nothing. A full save replaces such a file.
    qeltest::write_file(saves_.slot(8), std::string("not a save"));
    GLOBAL[3] = 33;
    SAVEGLOBALVARS(8, 0, 10);
    EXPECT_EQ(qeltest::read_text(saves_.slot(8)), "not a save");
}

}  // namespace
