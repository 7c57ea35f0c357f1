// Text boxes, game-data text and text input commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/embedtext.h"
#include "game/textbox.h"
#include "gamedata/gamestrings.h"
#include "ui/embedcodes.h"
#include "ui/menus.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "scriptcommands/world_testing.h"

namespace cmdtest {
namespace {

// Checks commands that show text boxes, copy names and texts from the game data into script
// strings, expand embedded codes and read typed text. The fixture builds a small game with a few
// boxes, an item, attacks, maps and a song, then installs it and sets the limits that ids are
// checked against. The table tests put "kept" into string 1 before each call, so a refused command
// can be told from one that wrote empty text. Box display goes through TXT for the open box and
// GAM.WANT.BOX for a requested one.
constexpr int32_t SHOWTEXTBOX = 11, SHOWVALUE = 77, SHOWNOVALUE = 79, ADVANCETEXTBOX = 86, GETHERONAME = 204,
                  SETHERONAME = 205, GETITEMNAME = 206, GETMAPNAME = 207, GETATTACKNAME = 208,
                  GETGLOBALSTRING = 209, GETSONGNAME = 233, STRINGFROMTEXTBOX = 240, EXPANDSTRING = 241, CURRENTTEXTBOX = 320,
                  READATTACKNAME = 468, READATTACKCAPTION = 526, TEXTBOXLINE = 529, GETINPUTTEXT = 531,
                  ENABLEINPUTTEXT = 532, INPUTTEXTENABLED = 533, GETITEMDESCRIPTION = 557, TEXTBOXTEXT = 626,
                  TEXTBOXSPEAKER = 675;

// Line l of a text box record: 38 characters from byte 38 l.
void put_line(FixtureGame& g, int box, int l, const std::string& text) {
    WordRecord rec = g.record(FixtureGame::Def::say, box);
    for (size_t j = 0; j < text.size(); j++) rec.byte(static_cast<int>(38 * l + j), static_cast<uint8_t>(text[j]));
}

class TextCommands : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        FixtureGame g;
        for (int l = 0; l < 8; l++) put_line(g, 2, l, "line " + std::to_string(l));
        put_line(g, 2, 7, "  last ${V10} ");
        put_line(g, 3, 0, "  one  ");
        put_line(g, 3, 1, "two ${V10}");
        put_line(g, 5, 0, "Box five");
        g.record(FixtureGame::Def::itm, 4).chars(0, "Potion").chars(9, "Heals a little");
        JoinedAttack(g, 0).name("Zero").packed(73, "Cap");
        JoinedAttack(g, 1).name("One");
        g.global_strings[0] = "Gold";
        // Song 1 "Theme": the length word, then the name two characters a word.
        std::vector<uint8_t> songs(static_cast<size_t>(CURBINSIZE(2)) * 2, 0);
        const std::string theme = "Theme";
        // The buffer holds two song records, so song 1 starts one record size in. Its length takes
        // the first two bytes and the name follows from byte 2.
        const size_t at = static_cast<size_t>(CURBINSIZE(2));
        songs[at] = static_cast<uint8_t>(theme.size());
        for (size_t j = 0; j < theme.size(); j++) songs[at + 2 + j] = static_cast<uint8_t>(theme[j]);
        g.put("songdata.bin", songs);
        std::vector<FixtureMap> maps(2);
        maps[0].name = "Town";
        maps[1].name = "Cave";
        put_maps(g, maps);
        install_game(g);
        // Has to come after install_game(), since "Gold" is read from the installed game.
        LOADGLOBALSTRINGS();
        install_embed_code_hooks();
        // These are the highest valid ids, which the refused rows exceed: box 6, item 5 and map
        // 99.
        GEN[genLastTextBox] = 5;
        GEN[genLastItem] = 4;
        GEN[genLastMap] = 19;
        GEN[genLastAttack] = 1;
        // This is the value that ${V10} expands to in the tests below.
        GLOBAL[10] = 77;
    }
    // The preference, the open box and the loaded global strings are global state, so they are put
    // back before the base fixture shuts down.
    void TearDown() override {
        SETPREFBIT(prefImmediateShowTextBox, NO);
        CLEANUP_TEXT_BOX();
        GLOBAL_STRINGS_BUFFER.clear();
        WorldTest::TearDown();
    }
    // Members are built before SetUp() and destroyed after TearDown(), so these two enclose the
    // hooks that SetUp() installs.
    qeltest::ScopedHooks<EmbedCodeHooks> embed_{embedcode_hooks};
    qeltest::ScopedHooks<MenuHooks> menus_{menu_hooks};
};

TEST_F(TextCommands, ShowtextboxRequestsOrOpensAtOnce) {
    // A negative box number makes no request, and with nothing shown or requested the current box
    // is -1.
    call(SHOWTEXTBOX, {-3});
    EXPECT_EQ(GAM.WANT.BOX, 0);
    EXPECT_EQ(call(CURRENTTEXTBOX), -1);
    // Option off: the request waits for the main loop, and a pending one is
    // the answer even while another box shows.
    TXT.SHOWING = YES;
    TXT.ID = 5;
    EXPECT_EQ(call(CURRENTTEXTBOX), 5);
    // Box 6 lies above the last box, yet the request is stored as it is; the number is not checked
    // at this point.
    call(SHOWTEXTBOX, {6});
    EXPECT_EQ(GAM.WANT.BOX, 6);
    EXPECT_EQ(call(CURRENTTEXTBOX), 6);
    TXT.SHOWING = NO;
    GAM.WANT.BOX = 0;
    // Option on: the box opens before the command returns.
    SETPREFBIT(prefImmediateShowTextBox, YES);
    call(SHOWTEXTBOX, {5});
    EXPECT_EQ(GAM.WANT.BOX, 0);
    EXPECT_NE(TXT.SHOWING, NO);
    EXPECT_EQ(TXT.ID, 5);
    EXPECT_EQ(call(CURRENTTEXTBOX), 5);
    // One advance closes box 5, and as no request is pending either, the answer falls back to -1.
    call(ADVANCETEXTBOX);
    EXPECT_EQ(TXT.SHOWING, NO);
    EXPECT_EQ(call(CURRENTTEXTBOX), -1);
}

TEST_F(TextCommands, TheSpeakerIsAnNpcReference) {
    TXT.SAYER = -1;
    EXPECT_EQ(call(TEXTBOXSPEAKER), 0);
    // SAYER is an index with -1 for nobody, and the command turns it into a reference, minus the
    // index plus one. That keeps index 0 apart from the 0 that means no speaker.
    TXT.SAYER = 4;
    EXPECT_EQ(call(TEXTBOXSPEAKER), -5);
}

TEST_F(TextCommands, ShowvalueAndShownovalue) {
    call(SHOWVALUE, {-42});
    EXPECT_EQ(GAM.SHOWSTRING, "-42");
    call(SHOWNOVALUE);
    EXPECT_EQ(GAM.SHOWSTRING, "");
}

TEST_F(TextCommands, GameDataTextIntoScriptStrings) {
    GAM.HERO[3].NAME = "Ava";
    PLOTSTR[9].S = "Bo";
    // The attack commands count differently: GETATTACKNAME with 0 gives record 1, "One", while
    // READATTACKNAME and READATTACKCAPTION with 1 give record 0. GETATTACKNAME also refuses bad
    // ids silently where the other two report them. GETSONGNAME answers 0 even when it has written
    // the name, so its answer cannot tell success from failure.
    const struct {
        int32_t id;
        std::vector<int32_t> args;
        int32_t result;
        std::string text;  // string 1 afterwards
        std::string report;
    } cases[] = {
        {GETHERONAME, {1, 3}, 1, "Ava", ""},
        {GETHERONAME, {1, 41}, 0, "kept", "[4] getheroname: invalid hero party slot 41"},
        {GETITEMNAME, {1, 4}, 1, "Potion", ""},
        {GETITEMNAME, {1, 5}, 0, "kept", "[4] getitemname: invalid item ID 5"},
        {GETITEMDESCRIPTION, {1, 4}, 1, "Heals a little", ""},
        {GETMAPNAME, {1, 1}, 1, "Cave", ""},
        {GETMAPNAME, {1, 99}, 0, "kept", "[5] getmapname: invalid map number 99"},
        {GETATTACKNAME, {1, 0}, 1, "One", ""},
        {GETATTACKNAME, {1, 2}, 0, "kept", ""},
        {GETATTACKNAME, {1, -1}, 0, "kept", ""},
        {READATTACKNAME, {1, 1}, 1, "Zero", ""},
        {READATTACKNAME, {1, 0}, 0, "kept", "[4] readattackname: invalid attack ID 0"},
        {READATTACKNAME, {1, 3}, 0, "kept", "[4] readattackname: invalid attack ID 3"},
        {READATTACKCAPTION, {1, 1}, 1, "Cap", ""},
        {READATTACKCAPTION, {1, 0}, 0, "kept", "[5] readattackcaption: invalid attack ID 0"},
        {READATTACKCAPTION, {100, 1}, 0, "kept", "[5] readattackcaption: invalid string ID 100"},
        {GETGLOBALSTRING, {1, 0}, 1, "Gold", ""},
        {GETGLOBALSTRING, {1, 310}, 0, "kept", ""},
        {GETSONGNAME, {1, 1}, 0, "Theme", ""},
        {GETSONGNAME, {1, -1}, 0, "kept", ""},
        {GETSONGNAME, {-1, 1}, 0, "kept", "[4] getsongname: invalid string ID -1"},
        {GETHERONAME, {100, 3}, 0, "kept", "[4] getheroname: invalid string ID 100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.args[1]));
        reports_.clear();
        PLOTSTR[1].S = "kept";
        EXPECT_EQ(call(c.id, c.args), c.result);
        EXPECT_EQ(PLOTSTR[1].S, c.text);
        // An empty report column means that the call must not report at all.
        EXPECT_EQ(reports_.empty() ? std::string() : only_report(), c.report);
    }
    // The source string comes first and the hero slot second, so string 9 names the hero in slot
    // 3.
    EXPECT_EQ(call(SETHERONAME, {9, 3}), 1);
    EXPECT_EQ(GAM.HERO[3].NAME, "Bo");
}

TEST_F(TextCommands, TextBoxLinesIntoScriptStrings) {
    const struct {
        int32_t id;
        std::vector<int32_t> args;
        std::string text;
        std::string report;
    } cases[] = {
        // Line and box clamped; trimmed, then expanded.
        {STRINGFROMTEXTBOX, {1, 2, 99}, "last 77", ""},
        {STRINGFROMTEXTBOX, {1, 2, -4}, "line 0", ""},
        {STRINGFROMTEXTBOX, {1, 99, 0}, "Box five", ""},
        {TEXTBOXLINE, {1, 2, 99, 1, 1}, "", ""},
        {TEXTBOXLINE, {1, 3, 0, 0, 0}, "  one  ", ""},
        {TEXTBOXLINE, {1, 3, 0, 0, 1}, "one", ""},
        {TEXTBOXLINE, {1, 3, 1, 1, 0}, "two 77", ""},
        {TEXTBOXLINE, {1, 3, 1, 0, 0}, "two ${V10}", ""},
        {TEXTBOXLINE, {1, 2, -1, 1, 1}, "kept", "[5] textbox line: invalid line number -1"},
        {TEXTBOXLINE, {1, 6, 0, 1, 1}, "kept", "[5] textboxline: invalid textbox 6"},
        {TEXTBOXLINE, {-1, 2, 0, 1, 1}, "kept", "[5] textboxline: invalid string ID -1"},
        {TEXTBOXTEXT, {1, 3, 1, 1}, "one  \ntwo 77", ""},
        {TEXTBOXTEXT, {1, 3, 0, 0}, "  one  \ntwo ${V10}", ""},
        {TEXTBOXTEXT, {1, 6, 0, 0}, "kept", "[5] textboxtext: invalid textbox 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.args[1]) + " " + std::to_string(c.args[2]));
        reports_.clear();
        PLOTSTR[1].S = "kept";
        // These commands answer 0 on success and failure alike, so the text and the report carry
        // the result.
        EXPECT_EQ(call(c.id, c.args), 0);
        EXPECT_EQ(PLOTSTR[1].S, c.text);
        EXPECT_EQ(reports_.empty() ? std::string() : only_report(), c.report);
    }
}

TEST_F(TextCommands, ExpandstringAnswersTheStringIdEvenForABadSlot) {
    PLOTSTR[4].S = "v=${V10}";
    EXPECT_EQ(call(EXPANDSTRING, {4}), 4);
    EXPECT_EQ(PLOTSTR[4].S, "v=77");
    // The first call replaced the code with 77, so it is put back to show that the next call
    // leaves it unexpanded.
    PLOTSTR[4].S = "v=${V10}";
    // The optional second argument is a save slot. An invalid one stops the expansion but still
    // answers 4, so a script using the answer as a string id gets the unexpanded text.
    EXPECT_EQ(call(EXPANDSTRING, {4, 1001}), 4);
    EXPECT_EQ(only_report(), "[5] expandstring: invalid save slot 1001");
    EXPECT_EQ(PLOTSTR[4].S, "v=${V10}");
    reports_.clear();
    EXPECT_EQ(call(EXPANDSTRING, {100}), 0);
    EXPECT_EQ(only_report(), "[4] expandstring: invalid string ID 100");
}

TEST_F(TextCommands, TypedTextOnlyWhileEnabled) {
    EXPECT_EQ(call(INPUTTEXTENABLED), 0);
    PLOTSTR[2].S = "kept";
    call(GETINPUTTEXT, {2});
    EXPECT_EQ(only_report(), "[5] 'get input text' needs to be enabled with 'enable input text'");
    EXPECT_EQ(PLOTSTR[2].S, "kept");
    reports_.clear();
    // The 7 counts as on and is read back as 1.
    call(ENABLEINPUTTEXT, {7});
    EXPECT_EQ(call(INPUTTEXTENABLED), 1);
    call(GETINPUTTEXT, {2});
    EXPECT_TRUE(reports_.empty()) << all_reports();
    // Nothing was typed, so once enabled the command overwrites "kept" with empty text, whereas
    // the refused call above left it alone.
    EXPECT_EQ(PLOTSTR[2].S, "");
    call(ENABLEINPUTTEXT, {0});
    EXPECT_EQ(call(INPUTTEXTENABLED), 0);
}

}  // namespace
}  // namespace cmdtest
