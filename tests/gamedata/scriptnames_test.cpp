/*
 * Checks how trigger numbers turn into script ids and captions, how the header of a
 * compiled-scripts file is read, and how script errors are kept and passed on. The trigger and
 * name tests write small table files into a temporary game folder and load them into two global
 * tables, which have to be reset afterwards. The header tests write a text file and load it over a
 * record that already holds values. The list of script errors is global too, so tests that count
 * its entries clear it first.
 */
#include "gamedata/scriptnames.h"

#include <gtest/gtest.h>

#include "foundation/errors.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/scripterr.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/reports.h"

using namespace qeltest;

namespace {

// A game folder holding the given tables ("" leaves a table out), opened and
// its tables loaded; the SCRIPTERR record starts empty.
class ScriptTables {
  public:
    // A null pointer leaves its file out. The files are written before the load that reads them,
    // and the record is cleared after it, so that a test counts the reports it causes itself.
    ScriptTables(const std::vector<uint8_t>* lookup1, const std::vector<uint8_t>* plotscr)
        : game_(dir_.path().string(), "fixture") {
        if (lookup1) write_file(dir_.file("lookup1.bin"), *lookup1);
        if (plotscr) write_file(dir_.file("plotscr.lst"), *plotscr);
        LOAD_SCRIPT_TRIGGERS_AND_NAMES();
        CLEAR_SCRIPTERR_REPORTS();
    }
    // Both tables are globals that outlive the test. SCRIPT_NAMES goes back to one blank pair and
    // not to an empty list, the same state that a load without table files leaves.
    ~ScriptTables() {
        LOOKUP1_BIN_CACHE.clear();
        SCRIPT_NAMES.assign(1, INTSTRPAIR{});
    }

  private:
    // dir_ comes first because members are built in the order of declaration and game_ takes its
    // path. Destruction runs the other way, so game_ ends while dir_ still exists.
    TempDir dir_;
    OpenGame game_;
};

std::string reports_text() {
    std::string out;
    for (const SCRIPTERR_REPORT& r : SCRIPTERR_REPORTS())
        out += "[" + std::to_string(r.LEVEL) + "] " + r.MESSAGE + "\n";
    return out;
}

}  // namespace

// ---- The fixture's tables ---------------------------------------------------------

TEST(ScriptTableFixture, RecordLayoutByHand) {
    // id 300, name "ab" (length 2), then zeros up to 40 bytes.
    std::vector<uint8_t> want = {0x2C, 0x01, 0x02, 0x00, 'a', 'b'};
    // 300 is 0x012C and is stored low byte first, as is the 2-byte length. Those 4 bytes leave 36
    // for the name, so the 50 letters in the second check are cut and the record stays at 40.
    want.resize(40, 0);
    EXPECT_EQ(script_table({{300, "ab"}}), want);
    EXPECT_EQ(script_table({{1, std::string(50, 'x')}}).size(), 40u);
}

// ---- Triggers ------------------------------------------------------------------------

TEST(ScriptTriggers, PlainIdsAndNoTable) {
    ScriptTables tables(nullptr, nullptr);
    EXPECT_EQ(DECODETRIGGER(100), 100);
    EXPECT_EQ(DECODETRIGGER(16384), 16384);
    EXPECT_EQ(DECODETRIGGER(0), 0);
    EXPECT_EQ(DECODETRIGGER(-7), -7);
    EXPECT_TRUE(SCRIPTERR_REPORTS().empty());
    ASSERT_EQ(SCRIPT_NAMES.size(), 1u);
    EXPECT_EQ(SCRIPT_NAMES[0].I, 0);
    EXPECT_EQ(SCRIPT_NAMES[0].S, "");
}

TEST(ScriptTriggers, MissingTablesAreInformationOnly) {
    // The catcher has to exist before the tables, because the load and its reports happen inside
    // the ScriptTables constructor.
    ReportCatcher reports;
    ScriptTables tables(nullptr, nullptr);
    EXPECT_EQ(reports.logged("lookup1.bin missing"), 1) << reports.all();
    EXPECT_EQ(reports.logged("plotscr.lst missing"), 1) << reports.all();
    // Information, not important lines.
    EXPECT_EQ(reports.logged("! lookup1.bin missing"), 0) << reports.all();
    EXPECT_TRUE(reports.all().find("[") == std::string::npos) << reports.all();
}

TEST(ScriptTriggers, WholeRecordsOnly) {
    const std::vector<uint8_t> two = script_table({{5, "first"}, {9, "second"}});
    std::vector<uint8_t> two_and_part = two;
    two_and_part.resize(100, 0x7F);  // a partial third record of 20 bytes
    for (const std::vector<uint8_t>* bytes :
         {&two, static_cast<const std::vector<uint8_t>*>(&two_and_part)}) {
        ScriptTables tables(bytes, nullptr);
        ASSERT_EQ(LOOKUP1_BIN_CACHE.size(), 2u) << bytes->size() << " bytes";
        // Numbers from 16384 on are places in the table: 16384 + n reads record n. With two
        // records 16386 is past the end and comes back unchanged, so the 20 left-over bytes must
        // not count as a record.
        EXPECT_EQ(DECODETRIGGER(16384), 5);
        EXPECT_EQ(DECODETRIGGER(16385), 9);
        EXPECT_EQ(DECODETRIGGER(16386), 16386) << "beyond the table";
        EXPECT_EQ(SCRIPTNAME(16384), "first");
        EXPECT_EQ(SCRIPTNAME(16385), "second");
        EXPECT_EQ(SCRIPTNAME(16386), "[id 16386]");
    }
}

TEST(ScriptTriggers, MissingScriptReportsEveryDecodeAndShowsInBrackets) {
    // A stored id of 0 marks a script that is gone, so decoding its trigger gives 0 and a report
    // of level 6, while 16385 gives 12 and no report.
    const std::vector<uint8_t> lookup = script_table({{0, "gone"}, {12, "here"}});
    ScriptTables tables(&lookup, nullptr);
    EXPECT_EQ(DECODETRIGGER(16384), 0);
    ASSERT_EQ(SCRIPTERR_REPORTS().size(), 1u) << reports_text();
    EXPECT_EQ(SCRIPTERR_REPORTS()[0].LEVEL, 6);
    EXPECT_EQ(SCRIPTERR_REPORTS()[0].MESSAGE,
              "Script gone is used but is missing (no script with that name)");
    EXPECT_EQ(DECODETRIGGER(16384), 0);
    EXPECT_EQ(SCRIPTERR_REPORTS().size(), 2u) << "reported each time";
    EXPECT_EQ(DECODETRIGGER(16385), 12);
    EXPECT_EQ(SCRIPTERR_REPORTS().size(), 2u);
    EXPECT_EQ(SCRIPTNAME(16384), "[gone]");
    EXPECT_EQ(SCRIPTNAME(16385), "here");
}

TEST(ScriptTriggers, TriggerOrDefault) {
    struct Case {
        int32_t trigger, def, want;
    };
    // A negative trigger gives 0 even when there is a default, 0 takes the default, and a positive
    // one is returned as it is: 16390 is not decoded here.
    const Case cases[] = {{-3, 7, 0}, {0, 7, 7}, {12, 7, 12},
                          {-1, 0, 0}, {0, 0, 0}, {16390, 2, 16390}};
    for (const Case& c : cases)
        EXPECT_EQ(TRIGGER_OR_DEFAULT(c.trigger, c.def), c.want) << c.trigger << ", " << c.def;
}

// ---- Names ---------------------------------------------------------------------------

TEST(ScriptNames, TablesInFileOrderFirstPairWins) {
    const std::vector<uint8_t> lookup = script_table({{3, "trig_a"}, {0, "trig_lost"}});
    const std::vector<uint8_t> plotscr =
        script_table({{3, "alpha"}, {8, "beta"}, {8, "beta_again"}, {1, std::string(40, 'n')}});
    ScriptTables tables(&lookup, &plotscr);
    // One blank pair, 2 from the lookup table and 4 from plotscr.lst. Lookup records are listed
    // under their trigger number, so "trig_a" stands at 16384 and not at its id 3, which leaves 3
    // to "alpha".
    ASSERT_EQ(SCRIPT_NAMES.size(), 7u);
    const std::pair<int32_t, std::string> want[] = {
        {0, ""},     {16384, "trig_a"}, {16385, "[trig_lost]"},    {3, "alpha"},
        {8, "beta"}, {8, "beta_again"}, {1, std::string(36, 'n')},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(SCRIPT_NAMES[i].I, want[i].first) << i;
        EXPECT_EQ(SCRIPT_NAMES[i].S, want[i].second) << i;
    }
    struct Case {
        int32_t id;
        const char* want;
    };
    const Case cases[] = {
        {0, "[none]"},     {3, "alpha"},           {8, "beta"}, {77, "[id 77]"}, {-4, "[id -4]"},
        {16384, "trig_a"}, {16385, "[trig_lost]"},
    };
    for (const Case& c : cases) EXPECT_EQ(SCRIPTNAME(c.id), c.want) << c.id;
}

TEST(ScriptNames, DefaultCaptions) {
    const std::vector<uint8_t> plotscr = script_table({{4, "walk"}, {6, "talk"}});
    ScriptTables tables(nullptr, &plotscr);
    struct Case {
        int32_t id, def;
        const char* want;
    };
    // The default counts when the id is 0: {-1, 6} stays "[none]" though 6 has a name, and {0, 9}
    // shows that an unnamed default is given by number.
    const Case cases[] = {
        {0, 0, "[default: none]"}, {-1, 6, "[none]"},          {4, 6, "walk"},
        {0, 6, "[default] talk"},  {0, 9, "[default] [id 9]"}, {9, 0, "[id 9]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SCRIPTNAME_DEFAULT(c.id, c.def), c.want) << c.id << ", " << c.def;
}

TEST(ScriptNames, ReloadRebuildsInsteadOfPatching) {
    TempDir dir;
    OpenGame game(dir.path().string(), "fixture");
    write_file(dir.file("lookup1.bin"), script_table({{2, "a"}, {3, "b"}}));
    LOAD_SCRIPT_TRIGGERS_AND_NAMES();
    EXPECT_EQ(LOOKUP1_BIN_CACHE.size(), 2u);
    write_file(dir.file("lookup1.bin"), script_table({{5, "c"}}));
    LOAD_SCRIPT_TRIGGERS_AND_NAMES();
    ASSERT_EQ(LOOKUP1_BIN_CACHE.size(), 1u);
    // The first table had a second record, so 16385 stood for id 3. It now comes back unchanged,
    // and the names are the blank pair and "c".
    EXPECT_EQ(DECODETRIGGER(16385), 16385);
    EXPECT_EQ(SCRIPT_NAMES.size(), 2u);
    EXPECT_EQ(SCRIPTNAME(16384), "c");
    LOOKUP1_BIN_CACHE.clear();
    SCRIPT_NAMES.assign(1, INTSTRPAIR{});
}

// ---- The compiled-scripts header ------------------------------------------------------------

namespace {

ZVHEADER header_of(const TempDir& dir, const std::string& text) {
    write_file(dir.file("zv"), text);
    ZVHEADER h;
    // The record is filled with old values before the load, so a field that the loader neither
    // sets nor resets shows up in the checks.
    h.VALID = true;
    h.ZORVIK_VERSION = "left over";
    h.MAX_FUNCTION_ID = 99;
    LOAD_ZVP_HEADER(dir.file("zv"), h);
    return h;
}

}  // namespace

TEST(ZvpHeader, OldForm) {
    TempDir dir;
    // In the old form the character after the name gives the first part of the version by its
    // code, the next is a separator that is dropped, and the rest of the line is added as text:
    // code 3, "-" and ".2" give "3.2".
    const ZVHEADER h = header_of(dir, std::string("ZorvikVernal\x03-.2\r\nanything\r\n"));
    EXPECT_TRUE(h.VALID);
    EXPECT_EQ(h.ZORVIK_VERSION, "3.2");
    EXPECT_EQ(h.PLOTSCR_VERSION, "");
    EXPECT_EQ(h.ZVP_FORMAT, 0);
    EXPECT_EQ(h.SCRIPT_FORMAT, 0);
    EXPECT_EQ(h.MAX_FUNCTION_ID, 0);
    // A character above 127 is its code, and nothing after the separator is nothing.
    EXPECT_EQ(header_of(dir, "ZorvikVernal\xC8 \n").ZORVIK_VERSION, "200");
    EXPECT_EQ(header_of(dir, "ZorvikVernal\x05").ZORVIK_VERSION, "5");
}

TEST(ZvpHeader, NewFormFromTheFixtureWriter) {
    TempDir dir;
    const ZVHEADER h = header_of(dir, zv_header("3.4.1, beta", 1, "3U ", 3, 682));
    EXPECT_TRUE(h.VALID);
    EXPECT_EQ(h.ZORVIK_VERSION, "3.4.1, beta") << "the quoted comma belongs to the text";
    EXPECT_EQ(h.ZVP_FORMAT, 1);
    EXPECT_EQ(h.PLOTSCR_VERSION, "3U ");
    EXPECT_EQ(h.SCRIPT_FORMAT, 3);
    EXPECT_EQ(h.MAX_FUNCTION_ID, 682);
}

TEST(ZvpHeader, NewFormValuesByCommaOrLine) {
    TempDir dir;
    struct Case {
        const char* text;
        const char* zorvik;
        int zvp;
        const char* plotscr;
        int script, maxfunc;
    };
    // In the third case the blanks around values go and "v 9" keeps its inner one, a comma at the
    // end of a line and the empty line add no value, and "12x" is read as 12.
    const Case cases[] = {
        {"ZorvikVernal\n3.1,1,4A,3,600\n", "3.1", 1, "4A", 3, 600},
        {"ZorvikVernal\r\n\"3.1\"\r\n2\r\n\"4B\"\r\n5\r\n683\r\n", "3.1", 2, "4B", 5, 683},
        {"ZorvikVernal\n \"v 9\" , 7 ,\n plain text , -3,\n\n12x\n", "v 9", 7, "plain text", -3,
         12},
        // Fewer values than five: the rest stay empty or 0.
        {"ZorvikVernal\n\"only\",4\n", "only", 4, "", 0, 0},
        {"ZorvikVernal", "", 0, "", 0, 0},
        // Numbers past the 32-bit range are held to it.
        {"ZorvikVernal\na,99999999999,b,-99999999999,1\n", "a", 2147483647, "b", -2147483647 - 1,
         1},
    };
    for (const Case& c : cases) {
        const ZVHEADER h = header_of(dir, c.text);
        EXPECT_TRUE(h.VALID) << c.text;
        EXPECT_EQ(h.ZORVIK_VERSION, c.zorvik) << c.text;
        EXPECT_EQ(h.ZVP_FORMAT, c.zvp) << c.text;
        EXPECT_EQ(h.PLOTSCR_VERSION, c.plotscr) << c.text;
        EXPECT_EQ(h.SCRIPT_FORMAT, c.script) << c.text;
        EXPECT_EQ(h.MAX_FUNCTION_ID, c.maxfunc) << c.text;
    }
}

TEST(ZvpHeader, BadOrMissingHeaderLeavesItInvalid) {
    TempDir dir;
    {
        ReportCatcher reports;
        const ZVHEADER h = header_of(dir, "Zorvik\r\n\"3.1\",1,\"x\",3,682\r\n");
        EXPECT_FALSE(h.VALID);
        EXPECT_EQ(h.ZORVIK_VERSION, "") << "the record is made afresh";
        EXPECT_EQ(h.MAX_FUNCTION_ID, 0);
        EXPECT_EQ(reports.logged("! load_zvp_header: bad header 'Zorvik'"), 1) << reports.all();
    }
    {
        ReportCatcher reports;
        EXPECT_FALSE(header_of(dir, "zorvikvernal\n").VALID) << "letter case counts";
        EXPECT_FALSE(header_of(dir, "").VALID);
    }
    {
        ReportCatcher reports;
        ZVHEADER h;
        h.VALID = true;
        LOAD_ZVP_HEADER(dir.file("absent"), h);
        EXPECT_FALSE(h.VALID);
        EXPECT_EQ(reports.logged("! load_zvp_header: Could not open " + dir.file("absent")), 1)
            << reports.all();
    }
}

TEST(ZvpHeader, HeaderLumpOfAFixtureArchive) {
    // The archive holds exactly one lump named "zv" with the text as its data.
    const std::string text = zv_header("1.0", 1, "3U", 3, 500);
    std::vector<uint8_t> want = {'z', 'v', 0};
    const uint32_t n = static_cast<uint32_t>(text.size());
    // The size is written with its upper 16 bits first and each half low byte first: 30, or 0x1E,
    // gives 00 00 1E 00.
    for (uint8_t b : {uint8_t(n >> 16), uint8_t(n >> 24), uint8_t(n), uint8_t(n >> 8)})
        want.push_back(b);
    want.insert(want.end(), text.begin(), text.end());
    EXPECT_EQ(zvp_archive(text), want);
}

// ---- The SCRIPTERR seam --------------------------------------------------------------------

TEST(ScriptErrSeam, RecordsAndLogsUntilTheInterpreterReports) {
    ReportCatcher reports;
    CLEAR_SCRIPTERR_REPORTS();
    SCRIPTERR("first", 3);
    SCRIPTERR("second", 7);
    ASSERT_EQ(SCRIPTERR_REPORTS().size(), 2u);
    EXPECT_EQ(SCRIPTERR_REPORTS()[0].MESSAGE, "first");
    EXPECT_EQ(SCRIPTERR_REPORTS()[0].LEVEL, 3);
    EXPECT_EQ(SCRIPTERR_REPORTS()[1].MESSAGE, "second");
    EXPECT_EQ(SCRIPTERR_REPORTS()[1].LEVEL, 7);
    EXPECT_EQ(reports.logged("! Script error (level 7): second"), 1) << reports.all();

    // With the interpreter's reporter installed it gets the report, and the
    // seam still keeps it.
    static std::vector<std::pair<std::string, int32_t>> delivered;
    // A static can be used in the lambda without a capture, but it keeps its contents if the test
    // is run again in one process, hence the clear.
    delivered.clear();
    error_hooks.scripterr = [](const std::string& msg, int32_t lvl) {
        delivered.push_back({msg, lvl});
    };
    SCRIPTERR("third", 6);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].first, "third");
    EXPECT_EQ(delivered[0].second, 6);
    EXPECT_EQ(SCRIPTERR_REPORTS().size(), 3u);
    EXPECT_EQ(reports.logged("third"), 0) << "the reporter logs, not the seam";
    CLEAR_SCRIPTERR_REPORTS();
}

TEST(ScriptErrSeam, KeepsOnlyTheLatest) {
    ReportCatcher reports;
    CLEAR_SCRIPTERR_REPORTS();
    // The reports run from 0 to SCRIPTERR_KEPT + 9. The ten too many push out 0 to 9, so 10 is the
    // oldest left, at the front, and the newest is at the back.
    for (size_t i = 0; i < SCRIPTERR_KEPT + 10; ++i) SCRIPTERR("report " + std::to_string(i), 1);
    ASSERT_EQ(SCRIPTERR_REPORTS().size(), SCRIPTERR_KEPT);
    EXPECT_EQ(SCRIPTERR_REPORTS().front().MESSAGE, "report 10");
    EXPECT_EQ(SCRIPTERR_REPORTS().back().MESSAGE, "report " + std::to_string(SCRIPTERR_KEPT + 9));
    CLEAR_SCRIPTERR_REPORTS();
    EXPECT_TRUE(SCRIPTERR_REPORTS().empty());
}
