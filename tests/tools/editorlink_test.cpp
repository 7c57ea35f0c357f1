// The editor link in process: the editor's messages over a connected channel
// pair, the quit request and the lost link, and the hook of the input update.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files.h"
#include "game/game_udts.h"
#include "gamedata/opengame.h"
#include "graphics/allmodex.h"
#include "graphics/screenshot.h"
#include "support/fixtures.h"
#include "testplay_testing.h"
#include "tools/editorlink.h"
#include "tools/livereload.h"

namespace {

using testplaytest::CALLS;
using testplaytest::ProgramExit;

class EditorLinkTest : public testplaytest::TestPlayTest {
  protected:
    void SetUp() override {
        TestPlayTest::SetUp();
        saved_song_ = PRESENTSONG;
        saved_game_ = GAME;
        GAME = folder_.file("fixture");
        new_log_lines();
    }
    void TearDown() override {
        STOP_RECORDING_VIDEO();
        PRESENTSONG = saved_song_;
        GAME = saved_game_;
        TestPlayTest::TearDown();
    }
    // The messages' own log lines since the last call: "msg: " and the not-understood ones.
    std::vector<std::string> message_lines() {
        std::vector<std::string> out;
        for (const std::string& l : new_log_lines())
            if (l.find("msg: ") != std::string::npos || l.find("Did not understand") != std::string::npos)
                out.push_back(l);
        return out;
    }

    qeltest::TempDir folder_;
    int32_t saved_song_ = -1;
    std::string saved_game_;
};

struct MessageCase {
    const char* line;
    int32_t playing;
    std::vector<std::string> calls;
    std::vector<std::string> replies;
    std::vector<std::string> log;  // after "msg: " + the line
};

TEST_F(EditorLinkTest, EachMessageActsAsTheTableSays) {
    const MessageCase cases[] = {
        {"CM 3", 5, {}, {"CM 3"}, {}},
        {"CM 5", 5, {"MUSIC_STOP"}, {"CM 5"}, {}},
        {"CM x", 0, {"MUSIC_STOP"}, {"CM x"}, {}},
        {"CM x", 4, {}, {"CM x"}, {}},
        {"PAL 7", 5, {"PALETTE16_UPDATE_CACHE " + folder_.file("fixture") + ".pal 7"}, {}, {}},
        {"P   ", 5, {}, {}, {}},
        {"P", 5, {}, {}, {}},
        {"p", 5, {}, {}, {"! Did not understand message from Velkor: p"}},
        {"CM", 5, {}, {}, {"! Did not understand message from Velkor: CM"}},
        {"PAL  ", 5, {}, {}, {"! Did not understand message from Velkor: PAL  "}},
        {"SCREEN", 5, {}, {}, {"! Did not understand message from Velkor: SCREEN"}},
        {"", 5, {}, {}, {"! Did not understand message from Velkor: "}},
        {"MM a", 5, {}, {}, {"! Did not understand message from Velkor: MM a"}},
    };
    for (const MessageCase& c : cases) {
        PRESENTSONG = c.playing;
        send({c.line});
        testplay::RECEIVE_FILE_UPDATES();
        EXPECT_EQ(take_calls(), c.calls) << c.line;
        EXPECT_EQ(replies(c.replies.empty() ? 0.05 : 2.0), c.replies) << c.line;
        std::vector<std::string> log{std::string("msg: ") + c.line};
        log.insert(log.end(), c.log.begin(), c.log.end());
        EXPECT_EQ(message_lines(), log) << c.line;
        EXPECT_EQ(PRESENTSONG, c.playing) << "CM keeps the song number";
        EXPECT_TRUE(MODIFIED_LUMPS.empty()) << c.line;
    }
}

TEST_F(EditorLinkTest, ModifiedLumpsAreAddedOnceUntilAPassTakesThem) {
    send({"M a.til", "M b.xyz", "M a.til", "M c d "});
    testplay::RECEIVE_FILE_UPDATES();
    // The name runs to the line's end, spaces and all.
    EXPECT_EQ(MODIFIED_LUMPS, (std::vector<std::string>{"a.til", "b.xyz", "c d "}));
    testplay::TRY_RELOAD_LUMPS_ANYWHERE();  // takes the tileset, keeps the others
    EXPECT_EQ(MODIFIED_LUMPS, (std::vector<std::string>{"b.xyz", "c d "}));
    send({"M a.til", "M b.xyz"});
    testplay::RECEIVE_FILE_UPDATES();
    EXPECT_EQ(MODIFIED_LUMPS, (std::vector<std::string>{"b.xyz", "c d ", "a.til"}));
}

TEST_F(EditorLinkTest, ALumpNameThatLeavesTheWorkingFolderIsNotUnderstood) {
    const std::string nul("M a\0b.t00", 9);
    send({"M ../x.t00", "M sub/x.t00", "M x\\y.t00", nul, "M", "M x.t00"});
    testplay::RECEIVE_FILE_UPDATES();
    EXPECT_EQ(MODIFIED_LUMPS, std::vector<std::string>{"x.t00"});
    const std::vector<std::string> log = message_lines();
    for (const char* line : {"! Did not understand message from Velkor: M ../x.t00",
                             "! Did not understand message from Velkor: M sub/x.t00",
                             "! Did not understand message from Velkor: M x\\y.t00",
                             "! Did not understand message from Velkor: M"})
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
}

TEST_F(EditorLinkTest, ScreenForwardingWritesEveryFrameAndStopDeletesOnlyItsOwnFile) {
    qeltest::TempDir shots;
    const std::string fresh = shots.file("f.bmp"), old = shots.file("old.bmp");
    qeltest::write_file(old, "the author's own picture");
    send({"SCREEN STOP"});  // nothing forwarded: nothing happens
    testplay::RECEIVE_FILE_UPDATES();
    EXPECT_EQ(RECORDVID, nullptr);

    send({"SCREEN " + fresh});
    testplay::RECEIVE_FILE_UPDATES();
    SETVISPAGE(0, false);
    ASSERT_TRUE(qeltest::file_exists(fresh));
    const std::string first = qeltest::read_text(fresh);
    EXPECT_EQ(first.substr(0, 2), "BM");
    std::filesystem::remove(fresh);
    SETVISPAGE(0, false);
    EXPECT_TRUE(qeltest::file_exists(fresh)) << "every presented frame is written";
    send({"SCREEN STOP"});
    testplay::RECEIVE_FILE_UPDATES();
    EXPECT_FALSE(qeltest::file_exists(fresh));

    send({"SCREEN " + old});
    testplay::RECEIVE_FILE_UPDATES();
    SETVISPAGE(0, false);
    send({"SCREEN STOP"});
    testplay::RECEIVE_FILE_UPDATES();
    EXPECT_TRUE(qeltest::file_exists(old)) << "a file that was there before survives the stop";
}

TEST(ScreenForwarder, AnEmptyTargetStartsNothing) {
    START_FORWARDING_SCREEN("");
    EXPECT_EQ(RECORDVID, nullptr);
}

// ---- Quit and the lost link -------------------------------------------------------------------

const char* const LOST_QUESTION =
    "YESNO Lost connection to Velkor; the game has to be closed. Do you want to save the game first? "
    "(WARNING: resulting save might be corrupt)";

struct LostCase {
    const char* name;
    bool yes;
    int32_t slot;
    std::vector<std::string> after_question;
};

TEST_F(EditorLinkTest, QuitAnswersClosesAndOffersToSave) {
    const LostCase cases[] = {
        {"No", false, 2, {"EXITPROGRAM 0"}},
        {"Yes, slot 2", true, 2, {"PICKSAVE", "SAVEGAME 2 \"\"", "EXITPROGRAM 0"}},
        {"Yes, slot 0", true, 0, {"PICKSAVE", "SAVEGAME 0 \"\"", "EXITPROGRAM 0"}},
        {"Yes, cancelled", true, -1, {"PICKSAVE", "EXITPROGRAM 0"}},
    };
    for (const LostCase& c : cases) {
        if (!MASTER_CHANNEL) {
            connect();
        }
        testplaytest::YESNO_ANSWERS = {c.yes};
        testplaytest::PICKSAVE_ANSWERS = {c.slot};
        PRESENTSONG = 3;
        send({"Q", "M later.til"});
        bool exited = false;
        try {
            testplay::RECEIVE_FILE_UPDATES();
        } catch (const ProgramExit& e) {
            exited = true;
            EXPECT_TRUE(e.fade);
            EXPECT_EQ(e.code, 0);
        }
        EXPECT_TRUE(exited) << c.name;
        EXPECT_EQ(replies(2.0), std::vector<std::string>{"Q "}) << c.name;
        EXPECT_EQ(MASTER_CHANNEL, nullptr);
        std::vector<std::string> calls{"MUSIC_STOP", LOST_QUESTION};
        calls.insert(calls.end(), c.after_question.begin(), c.after_question.end());
        EXPECT_EQ(take_calls(), calls) << c.name;
        EXPECT_TRUE(MODIFIED_LUMPS.empty()) << "the loop ends after Q";
    }
}

TEST_F(EditorLinkTest, AClosedEditorLeadsToTheSameQuestionAndANestedReadReturnsAtOnce) {
    channel_close(editor_channel());
    testplaytest::YESNO_ANSWERS = {false};
    // A pass that reaches the reader while the question is open returns at once.
    testplaytest::DURING = [] { testplay::RECEIVE_FILE_UPDATES(); };
    EXPECT_THROW(testplay::RECEIVE_FILE_UPDATES(), ProgramExit);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{LOST_QUESTION, "EXITPROGRAM 0"}));
}

TEST_F(EditorLinkTest, TheInputHookRunsThePassOnlyWhileAGameIsInPlayUnderTheEditor) {
    const int32_t saved_ingame = GAM.INGAME;
    struct Case {
        int32_t ingame;
        bool slave;
        bool reads;
    } cases[] = {{YES, true, true}, {NO, true, false}, {YES, false, false}};
    for (const Case& c : cases) {
        GAM.INGAME = c.ingame;
        RUNNING_AS_SLAVE = c.slave;
        send({"M x.til"});
        testplay::GLOBAL_SETKEYS_HOOK();
        RUNNING_AS_SLAVE = true;
        EXPECT_EQ(take_calls(), c.reads ? std::vector<std::string>{"SPRITE_UPDATE_CACHE 11"} : std::vector<std::string>{});
        testplay::RECEIVE_FILE_UPDATES();  // what was left unread
        MODIFIED_LUMPS.clear();
        take_calls();
    }
    GAM.INGAME = saved_ingame;
}

TEST_F(EditorLinkTest, TheVersionWarningNamesBothVersionsUnlessTheyMatch) {
    const std::string saved = testplay::VELKOR_VERSION;
    testplay::VELKOR_VERSION = "QELMARIN wip 20190411";
    testplay::CHECK_GAME_VELKOR_VERSIONS_MATCH();
    EXPECT_TRUE(take_calls().empty());
    for (const char* version : {"<unknown>", "QELMARIN wip 20190411 ", "ED9"}) {
        testplay::VELKOR_VERSION = version;
        testplay::CHECK_GAME_VELKOR_VERSIONS_MATCH();
        EXPECT_EQ(take_calls(),
                  std::vector<std::string>{
                      std::string("POP_WARNING Warning: This version of Game is not exactly identical to the version "
                                  "of Velkor that spawned it. There's no chance of corrupting your game, but "
                                  "something might go haywire.\nGame is version QELMARIN wip 20190411\nVelkor is "
                                  "version ") +
                      version});
    }
    testplay::VELKOR_VERSION = saved;
}

TEST(EditorLineSplit, TrailingSpacesGoAndEverySingleSpaceSplits) {
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"CM 3", {"CM", "3"}},     {"P   ", {"P"}},          {"", {""}},
        {"M  a b", {"M", "", "a", "b"}}, {"   ", {""}}, {" x", {"", "x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(testplay::SPLIT_EDITOR_LINE(c.line), c.fields) << c.line;
}

}  // namespace

namespace {

TEST(EditorHandshakeLines, EachLineIsCheckedAndCarriesItsValue) {
    qeltest::TempDir folder;
    const std::string saved_version = testplay::VELKOR_VERSION, saved_rpg = SOURCERPG, saved_dir = WORKINGDIR;
    const std::string wrong = "This version of Game differs from the version of Velkor which spawned it and cannot "
                              "be used for the \"Test Game\" option. Download and place matching versions in the "
                              "same directory before trying again.\nGame player is version QELMARIN wip "
                              "20190411\nEditor is version ";
    struct Case {
        int32_t n;
        std::string line, fault, version;
    } cases[] = {
        {1, "V QELMARIN,4,x,ED 9", "", "ED 9"},
        {1, "V QELMARIN,4,anything,ED9,more", "", "ED9"},
        {1, "V QELMARIN,4", "", "<unknown>"},
        {1, "V QELMARIN,4,x", "", "<unknown>"},
        {1, "v QELMARIN,4,x,y", "Could not communicate with Velkor", "<unchanged>"},
        {1, "V QELMARIN ,4,x,y", "Could not communicate with Velkor", "<unchanged>"},
        {1, "V QELMARIN,3,x,ED9", wrong + "ED9", "ED9"},
        {1, "V QELMARIN", wrong + "<unknown>", "<unknown>"},
        {1, "V QELMARIN,4 ,x,y", wrong + "y", "y"},
        {2, "G some game.rpg", "", ""},
        {2, "W some game.rpg", "Unexpected command from Velkor", ""},
        {2, "G", "Unexpected command from Velkor", ""},
        {3, "W " + folder.path().string(), "", ""},
        {3, "G " + folder.path().string(), "Unexpected command from Velkor", ""},
        {3, "W no/such/folder", "Communication error with Velkor:\nno/such/folder\ndoes not exist", ""},
        // An empty name is no folder, though the file layer reads it as the current one.
        {3, "W ", "Communication error with Velkor:\n\ndoes not exist", ""},
    };
    for (const Case& c : cases) {
        testplay::VELKOR_VERSION = "<unchanged>";
        EXPECT_EQ(testplay::HANDSHAKE_LINE_FAULT(c.n, c.line), c.fault) << c.line;
        if (c.n == 1) {
            EXPECT_EQ(testplay::VELKOR_VERSION, c.version) << c.line;
        } else if (c.fault.empty()) {
            EXPECT_EQ(c.n == 2 ? SOURCERPG : WORKINGDIR, c.n == 2 ? "some game.rpg" : folder.path().string());
        }
    }
    testplay::VELKOR_VERSION = saved_version;
    SOURCERPG = saved_rpg;
    WORKINGDIR = saved_dir;
}

}  // namespace
