// Text embed codes with live values (the running game and a save slot) and
// the script string formatter.
#include <gtest/gtest.h>

#include "game/embedtext.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/general_reld.h"
#include "gamedata/scripterr.h"
#include "script/plotdata.h"
#include "savegame_testing.h"
#include "support/reports.h"
#include "support/scoped_hooks.h"
#include "walking_testing.h"

namespace {

using namespace walktest;
using qeltest::FixtureGame;
using qeltest::OpenFixtureGame;

// Gives the tests a known live state: party slot 0 empty and two globals with distinct values. The
// tests pass codes to EMBED_TEXT_CODES with -1 for the running game or a save slot's number, and
// the script formatter's fixture below builds on this one. Globals and plot strings outlive a
// test, so whatever is set has to be put back.
class EmbedTextTest : public WalkingTest {
  protected:
    void SetUp() override {
        WalkingTest::SetUp();
        // An empty slot 0 makes ${P0} and ${C0} come out blank and leaves ${H0} to the name in the
        // hero's definition.
        GAM.HERO[0] = HEROSTATE{};
        GLOBAL[0] = 11;
        GLOBAL[7] = 77;
    }
    void TearDown() override {
        GLOBAL[0] = GLOBAL[7] = 0;
        WalkingTest::TearDown();
    }
};

TEST_F(EmbedTextTest, CodesOfTheRunningGame) {
    FixtureGame g;
    g.record(FixtureGame::Def::dt0, 0).chars(0, "Defname");
    g.record(FixtureGame::Def::dt0, 1).chars(0, "Bo");
    OpenFixtureGame open(g);
    // The string holds a code itself, to show that inserted text is not expanded again.
    PLOTSTR[5].S = "${V1}";
    struct Case { const char* in; std::string want; };
    // A number may have leading blanks and zeros, but a sign, a letter or a trailing blank leaves
    // the code as written. One malformed code also keeps the rest from expanding: in "${V} ${H1}"
    // the second stays although hero 1 is named "Bo". Out of range, a global gives nothing while a
    // party slot keeps its code.
    const Case cases[] = {
        {"${H0}", "Defname"},
        {"${P0}", ""},
        {"${P40}", "${P40}"},
        {"${Vx}", "${Vx}"},
        {"${V-1}", "${V-1}"},
        {"${V-0}", "${V-0}"},
        {"${V7 }", "${V7 }"},
        {"${}", "${}"},
        {"${V}", "${V}"},
        {"${V} ${H1}", "${V} ${H1}"},
        {"${V007}", "77"},
        {"${V 7}", "77"},
        {"${v7}", "77"},
        {"${V00}", "11"},
        {"${V50001}", ""},
        {"${X007}", "${X7}"},
        {"${S5}", "${V1}"},
        {"${B1}", GET_BUTTONNAME_CODE(1)},
        {"${C0}", ""},
        {"a${V7}b${V0}c", "a77b11c"},
    };
    for (const Case& c : cases) EXPECT_EQ(EMBED_TEXT_CODES(c.in, -1), c.want) << c.in;

    // Once hero 0 is in the party, its name there wins over "Defname". ${C0} passes over the empty
    // slot 0 and finds Bob in slot 1.
    GAM.HERO[5].ID = 0;
    GAM.HERO[5].NAME = "Renamed";
    GAM.HERO[1].ID = 1;
    GAM.HERO[1].NAME = "Bob";
    EXPECT_EQ(EMBED_TEXT_CODES("${H0}", -1), "Renamed");
    EXPECT_EQ(EMBED_TEXT_CODES("${P5}", -1), "Renamed");
    EXPECT_EQ(EMBED_TEXT_CODES("${C0}", -1), "Bob");
    // TearDown of this fixture resets only the globals, so the string is cleared here.
    PLOTSTR[5].S.clear();
}

TEST_F(EmbedTextTest, SaveSlotCodes) {
    savetest::SaveFolder saves;
    // A slot without a file leaves every code as written, its number cleaned.
    EXPECT_EQ(EMBED_TEXT_CODES("${V007} ${H0} ${S2} ${Z01}", 3), "${V7} ${H0} ${S2} ${Z1}");
    using qeltest::ReloadNode;
    ReloadNode globals("globals");
    // The saved 307 differs from the live 77 in global 7, so a result taken from the running game
    // would show.
    globals.add(ReloadNode("global").integer(7).add(ReloadNode("int").integer(307)));
    ReloadNode strings("strings");
    strings.add(ReloadNode("string").integer(2).add(ReloadNode("str").text("Two")));
    ReloadNode party("party");
    party.add(ReloadNode("slot").integer(1).add(ReloadNode("name").text("Unused")))  // no "id": empty
        .add(ReloadNode("slot").integer(2).add(ReloadNode("id").integer(4)).add(ReloadNode("name").text("Slotted")));
    qeltest::write_reload(saves.slot(3), ReloadNode("rsav")
                                             .add(ReloadNode("ver").integer(3))
                                             .add(ReloadNode("script").add(globals).add(strings))
                                             .add(party));
    struct Case { const char* in; std::string want; };
    // What the save does not hold reads as "0" for a global and as nothing for a string. Slot 1
    // counts as empty despite its name, so ${C0} is the hero in slot 2 and ${C1} finds nobody.
    const Case cases[] = {
        {"${V007}", "307"},
        {"${V8}", "0"},
        {"${V50001}", ""},
        {"${S2}|${S3}|${S100}", "Two||"},
        {"${H4}/${P2}/${C0}/${P1}/${C1}", "Slotted/Slotted/Slotted//"},
        {"${P40}", "${P40}"},
        {"${Z01}", "${Z1}"},
    };
    for (const Case& c : cases) EXPECT_EQ(EMBED_TEXT_CODES(c.in, 3), c.want) << c.in;
}

TEST_F(EmbedTextTest, EmbedtextCutsToItsLimit) {
    std::string s(45, 'x');
    EMBEDTEXT(s, 38);
    EXPECT_EQ(s.size(), 38u);
    // Without a limit argument the text is still expanded in place.
    std::string t = "${V7}";
    EMBEDTEXT(t);
    EXPECT_EQ(t, "77");
}

// ---- SCRIPT_SPRINTF -----------------------------------------------------------------------

class SprintfTest : public EmbedTextTest {
  protected:
    // Formats fmt (string 1) with the values; the command's count is
    // 2 + the values unless given.
    static std::string format(const std::string& fmt, std::vector<int32_t> values, int32_t argc = -1) {
        PLOTSTR[1].S = fmt;
        RETVALS[0] = 0;
        RETVALS[1] = 1;
        for (size_t i = 0; i < values.size(); i++) RETVALS[2 + i] = values[i];
        // The count includes the two leading arguments, so one value makes 3. A count of 0 or more
        // passed by the caller replaces it.
        return SCRIPT_SPRINTF(argc >= 0 ? argc : static_cast<int32_t>(2 + values.size()));
    }
    void TearDown() override {
        PLOTSTR[1].S.clear();
        PLOTSTR[3].S.clear();
        EmbedTextTest::TearDown();
    }
};

TEST_F(SprintfTest, TheCodes) {
    // %s takes the number of a plot string, so the value 3 in the table prints this text.
    PLOTSTR[3].S = "three";
    struct Case { const char* fmt; int32_t value; const char* want; };
    // %b puts a space before each full group of eight digits counted from the right, so 255 starts
    // with one. %b, %x and %o read a negative value as its 32-bit unsigned pattern. %% uses up no
    // argument; the unknown %q uses one and prints nothing.
    const Case cases[] = {
        {"%d%%", 42, "42%"},
        {"%d", -7, "-7"},
        {"%b", 255, " 11111111"},
        {"%b", 256, "1 00000000"},
        {"%b", 0, "0"},
        {"%b", -1, " 11111111 11111111 11111111 11111111"},
        {"%x", -1, "ffffffff"},
        {"%x", 255, "ff"},
        {"%o", -1, "37777777777"},
        {"%o", 8, "10"},
        {"%c", 65, "A"},
        {"<%s>", 3, "<three>"},
        {"%q!", 5, "!"},
    };
    qeltest::ReportCatcher reports;
    for (const Case& c : cases) EXPECT_EQ(format(c.fmt, {c.value}), c.want) << c.fmt << " " << c.value;
    // Nothing may be reported, not even for %q.
    EXPECT_TRUE(reports.quiet()) << reports.all();
}

TEST_F(SprintfTest, ProblemsAreLevelFiveReports) {
    qeltest::ReportCatcher reports;
    EXPECT_EQ(format("%c", {300}), "");
    EXPECT_EQ(reports.logged("invalid %c character code 300"), 1) << reports.all();
    EXPECT_EQ(format("ab%", {}), "ab%");
    EXPECT_EQ(reports.logged("Found lone % at end of format string:"), 1) << reports.all();
    // With no value left the code stays in the output as text.
    EXPECT_EQ(format("x%dy", {}), "x%dy");
    EXPECT_EQ(reports.logged("There are only 2 formatting arguments, but format string has more codes than that:"), 1)
        << reports.all();
    EXPECT_EQ(format("x", {9}), "x");
    EXPECT_EQ(reports.logged("There were more arguments (3) than were needed (only 2):"), 1) << reports.all();
}

TEST_F(SprintfTest, InsideAScriptTheReportsNameTheCommand) {
    qeltest::ReportCatcher reports;
    // The hooks are shared by the whole process, so they are saved before the test replaces them.
    qeltest::ScopedHooks<ErrorHooks> saved{error_hooks};
    error_hooks.script_running = [] { return true; };
    error_hooks.script_context_name = [] { return std::string("sprintf: "); };
    // With no scripterr hook the report still has to reach the log, prefixed with the context
    // name.
    error_hooks.scripterr = nullptr;
    format("ab%", {});
    EXPECT_EQ(reports.logged("sprintf: Found lone % at end of format string:"), 1) << reports.all();
}

}  // namespace
