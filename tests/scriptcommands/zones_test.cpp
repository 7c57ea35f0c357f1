// Zone commands on a 16 x 10 map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_maps.h"
#include "gamedata/zonemap.h"
#include "scriptcommands/world_testing.h"

namespace cmdtest {
namespace {

// Sends zone commands to a 16 x 10 map through call(), using the command ids named here, and
// compares the result, the logged reports and the zone map's DIRTY mark. The fixture sets up the
// map and a cleared LUMP_RELOADING before each test. Some tests prepare or inspect zones directly
// in ZMAP, going round the commands. Reports pile up in reports_, so a test that expects a
// particular list clears it first.
constexpr int32_t READZONE = 480, WRITEZONE = 481, ZONEATSPOT = 482, ZONENUMTILES = 483, GETZONENAME = 487,
                  ZONEEXTRA = 488, SETZONEEXTRA = 489;

class ZoneCommands : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        set_map(16, 10, 1);
        // The refusal tests need DIRTY to start at NO, since they check that a refused command
        // leaves it there.
        LUMP_RELOADING = LUMPRELOADOPTIONS{};
    }
};

TEST_F(ZoneCommands, ATileHoldsAtMostFifteenZones) {
    // Fills the tile with zones 101 to 115 without the command, so DIRTY is still NO when the
    // sixteenth zone is refused.
    for (int32_t z = 1; z <= 15; z++) ASSERT_TRUE(WRITEZONETILE(ZMAP, z + 100, 3, 4, 1));
    EXPECT_EQ(call(WRITEZONE, {5, 3, 4, 1}), 0);
    EXPECT_EQ(only_report(),
              "[5] writezone: the maximum number of zones, 15, already overlap at 3,4; attempt to add another failed");
    EXPECT_EQ(call(READZONE, {5, 3, 4}), 0);
    EXPECT_EQ(LUMP_RELOADING.ZONEMAP.DIRTY, NO);
    reports_.clear();
    // Taking zone 101 off the tile frees one of the 15 places, which is why adding zone 5 succeeds
    // below after failing above.
    EXPECT_EQ(call(WRITEZONE, {101, 3, 4, 0}), 1);
    EXPECT_NE(LUMP_RELOADING.ZONEMAP.DIRTY, NO);
    EXPECT_EQ(call(READZONE, {101, 3, 4}), 0);
    EXPECT_EQ(call(WRITEZONE, {5, 3, 4, 1}), 1);
    EXPECT_EQ(call(READZONE, {5, 3, 4}), 1);
    EXPECT_EQ(call(ZONENUMTILES, {5}), 1);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(ZoneCommands, TheZonesOfATile) {
    call(WRITEZONE, {9, 2, 2, 1});
    call(WRITEZONE, {4, 2, 2, 1});
    // Count -1 asks how many zones overlap; 0 and up pick one by ascending ID, so 4 comes before 9
    // although 9 was written first. Index 3 is past the two zones and gives 0 without a report.
    const struct {
        std::vector<int32_t> args;
        int32_t result;
    } cases[] = {
        {{0, 0, -1}, 0}, {{2, 2, -1}, 2}, {{2, 2, 0}, 4}, {{2, 2, 1}, 9}, {{2, 2, 3}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(call(ZONEATSPOT, c.args), c.result) << c.args[2];
    EXPECT_TRUE(reports_.empty()) << all_reports();
    EXPECT_EQ(call(ZONEATSPOT, {2, 2, -2}), 0);
    EXPECT_EQ(only_report(), "[5] zone at spot: bad 'count' argument -2");
}

TEST_F(ZoneCommands, BadZonesPositionsAndIndices) {
    PLOTSTR[3].S = "kept";
    const struct {
        int32_t id;
        std::vector<int32_t> args;
        std::vector<std::string> reports;
    } cases[] = {
        {READZONE, {0, 1, 1}, {"[5] readzone: invalid zone ID 0"}},
        {READZONE, {10001, 1, 1}, {"[5] readzone: invalid zone ID 10001"}},
        {READZONE, {1, 20, 3}, {"[5] readzone: invalid map position 20,3 -- map is 16*10 tiles"}},
        {WRITEZONE, {1, -1, 0, 1}, {"[5] writezone: invalid map position -1,0 -- map is 16*10 tiles"}},
        {ZONEATSPOT, {16, 0, -1}, {"[5] zoneatspot: invalid map position 16,0 -- map is 16*10 tiles"}},
        {ZONENUMTILES, {0}, {"[5] zonenumtiles: invalid zone ID 0"}},
        {ZONEEXTRA, {1, 3}, {"[5] zoneextra: invalid extra data number 3"}},
        {SETZONEEXTRA, {1, -1, 5}, {"[5] setzoneextra: invalid extra data number -1"}},
        {GETZONENAME, {100, 0}, {"[4] getzonename: invalid string ID 100", "[5] getzonename: invalid zone ID 0"}},
    };
    // Both arguments of the last case are bad, and both are reported, the string ID first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reports[0]);
        reports_.clear();
        EXPECT_EQ(call(c.id, c.args), 0);
        std::vector<std::string> got;
        for (const Report& r : reports_) got.push_back("[" + std::to_string(r.level) + "] " + r.text);
        EXPECT_EQ(got, c.reports);
        EXPECT_EQ(LUMP_RELOADING.ZONEMAP.DIRTY, NO);
    }
    EXPECT_EQ(PLOTSTR[3].S, "kept");
}

TEST_F(ZoneCommands, NamesAndExtraData) {
    ZONEINFO& info = GETZONEINFO(ZMAP, 6);
    info.NAME = "Shore";
    info.EXTRA[2] = -7;
    PLOTSTR[3].S = "kept";
    call(GETZONENAME, {3, 6});
    EXPECT_EQ(PLOTSTR[3].S, "Shore");
    // Zone 7 was given no name, so the string is overwritten with an empty one instead of keeping
    // "Shore".
    call(GETZONENAME, {3, 7});
    EXPECT_EQ(PLOTSTR[3].S, "");
    EXPECT_EQ(call(ZONEEXTRA, {6, 2}), -7);
    call(SETZONEEXTRA, {6, 0, 44});
    EXPECT_EQ(GETZONEINFO(ZMAP, 6).EXTRA[0], 44);
    EXPECT_NE(LUMP_RELOADING.ZONEMAP.DIRTY, NO);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

}  // namespace
}  // namespace cmdtest
