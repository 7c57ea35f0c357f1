// Formation and enemy data commands, on the run's working copies "for.tmp"
// and "dt1.tmp", read back by battle_temp_files.py.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "game/bmod.h"
#include "game/game_maps.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "scriptcommands/world_testing.h"

namespace cmdtest {
namespace {

// Runs the formation and enemy data commands by number against a small game built in SetUp, and
// checks their results, their reports and the bytes they store. Writes go to the working copies
// that MAKEBACKUPS makes, and are read back through other commands and, independently of them,
// through a Python reader. An enemy added or deleted stays for the calls that follow, so the order
// of steps within a test matters. After a step that provokes a report, reports_ has to be cleared
// before a later check for reports can mean anything.
constexpr int32_t FIGHTFORMATION = 16, OLDGETFORMATIONSONG = 189, SETFORMATIONSONG = 190, READENEMYDATA = 230,
                  WRITEENEMYDATA = 231, GETFORMATIONSONG = 307, ADDENEMY = 308, FINDENEMY = 309,
                  DELETEENEMY = 310, SLOTENEMY = 311, SLOTX = 312, SLOTY = 313, SETBACKGROUND = 314,
                  GETBACKGROUND = 315, LASTFORMATION_ = 316, RANDOMFORMATION = 317, SETFREQUENCY = 318,
                  PROBABILITY = 319, ENEMYELEMENTAL = 543, RESETFORMATION = 653, RESETSLOT = 654;

// Runs the Python reader as a child process and returns its output split into lines. Empty output
// marks the test as failed, but the caller still gets a vector, then without lines.
std::vector<std::string> reader(const std::vector<std::string>& args) {
    std::vector<std::string> cmd = {"python3", std::string(QEL_TEST_SOURCE_DIR) + "/scriptcommands/battle_temp_files.py"};
    cmd.insert(cmd.end(), args.begin(), args.end());
    const std::string out = qeltest::program_output(cmd);
    EXPECT_FALSE(out.empty()) << "python3 and battle_temp_files.py must run";
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Formation 0 is full, formation 1 has enemies in slots 0 and 3 only, and formation 2 is empty, so
// the tests can meet full, partly filled and empty formations.
class FormationCommands : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        FixtureGame g;
        FixtureEnemy small, large, medium;
        small.name = "Small";
        large.name = "Large";
        large.size = 2;
        // 5 to 7 as a damaged record may hold them.
        large.elementals = {{3, 0.125f},
                            {4, 0.375f},
                            {5, std::numeric_limits<float>::quiet_NaN()},
                            {6, std::numeric_limits<float>::infinity()},
                            {7, -std::numeric_limits<float>::infinity()}};
        medium.name = "Medium";
        medium.size = 1;
        put_enemy(g, 0, small);
        put_enemy(g, 1, large);
        put_enemy(g, 2, medium);
        FixtureFormation full;
        for (int i = 0; i < 8; i++) full.slots[i] = {0, 10 * i, 20};
        put_formation(g, 0, full);
        FixtureFormation some;
        some.slots[0] = {2, 100, 50};
        some.slots[3] = {0, 5, 6};
        some.music = 4;
        put_formation(g, 1, some);
        put_formation(g, 2, FixtureFormation{});
        // Set 1: formation 1 once and 2 three times in 8 entries; set 2 empty.
        WordRecord set1 = g.record(FixtureGame::Def::efs, 0);
        set1.word(0, 25);
        // The zeros are entries for formation 0, not blanks, because one is added on storing.
        // Formation 0 thus has 4 of the 8 entries, which is the 50 percent expected of PROBABILITY
        // below.
        const int entries[8] = {1, 2, 2, 2, 0, 0, 0, 0};
        for (int i = 0; i < 8; i++) set1.word(1 + i, entries[i] + 1);
        g.record(FixtureGame::Def::efs, 1).word(0, 9);
        install_game(g);
        load_general_data();
        // Written after load_general_data so that loading can't replace them. ID 3 becomes the
        // first invalid enemy, formation and backdrop, and 8 the first invalid element.
        GEN[genLastEnemy] = 2;
        GEN[genLastFormation] = 2;
        GEN[genNumBackdrops] = 3;
        GEN[genLastSong] = 5;
        GEN[genNumElements] = 8;
        MAKEBACKUPS();
    }
    std::vector<std::string> formation_file(int n) {
        return reader({"formation", TMPDIR + "for.tmp", std::to_string(n)});
    }
    std::vector<uint8_t> for_tmp() const { return qeltest::read_file(TMPDIR + "for.tmp"); }
};

TEST_F(FormationCommands, FightingWaitsForTheBattlesOutcome) {
    start_command(FIGHTFORMATION, {-1});
    EXPECT_TRUE(resumed());
    EXPECT_EQ(GLOBAL[VALUE], -1);
    EXPECT_EQ(GAM.WANT.BATTLE, 0);
    start_command(FIGHTFORMATION, {3});
    EXPECT_EQ(GLOBAL[VALUE], -1);
    start_command(FIGHTFORMATION, {1});
    EXPECT_FALSE(resumed());
    // The wanted battle is the formation ID plus one, so formation 1 gives 2, and 0 is left to
    // mean that no battle is wanted.
    EXPECT_EQ(GAM.WANT.BATTLE, 2);
    GAM.WONBATTLE = YES;
    tick();
    EXPECT_TRUE(resumed());
    EXPECT_EQ(GLOBAL[VALUE], 1);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(FormationCommands, SongsBackdropsAndSets) {
    // None of these rows may report, not even those with bad IDs. OLDGETFORMATIONSONG gives the
    // stored song plus one, so 4 becomes 5. SETFREQUENCY, despite its name, takes a set number
    // here and gives back that set's word 0. PROBABILITY rounds halves to even: 1 of 8 is 12.5 and
    // gives 12, 3 of 8 is 37.5 and gives 38.
    const struct {
        int32_t id;
        std::vector<int32_t> args;
        int32_t result;
    } cases[] = {
        {GETFORMATIONSONG, {1}, 4},   {OLDGETFORMATIONSONG, {1}, 5}, {GETFORMATIONSONG, {3}, 0},
        {OLDGETFORMATIONSONG, {-1}, 0}, {SETFORMATIONSONG, {1, 6}, -1}, {SETFORMATIONSONG, {3, 1}, -1},
        {SETFORMATIONSONG, {1, -3}, -1}, {GETBACKGROUND, {1}, 0},     {SETFREQUENCY, {1}, 25},
        {SETFREQUENCY, {2}, 9},       {SETFREQUENCY, {0}, 0},       {SETFREQUENCY, {256}, 0},
        {PROBABILITY, {1, 1}, 12},    {PROBABILITY, {1, 2}, 38},    {PROBABILITY, {1, 0}, 50},
        {PROBABILITY, {1, 5}, 0},     {PROBABILITY, {2, -1}, 0},    {PROBABILITY, {0, 1}, 0},
        {RANDOMFORMATION, {0}, 0},    {RANDOMFORMATION, {2}, -1},   {LASTFORMATION_, {}, -1},
    };
    LASTFORMATION = -1;
    for (const auto& c : cases) EXPECT_EQ(call(c.id, c.args), c.result) << c.id << " " << (c.args.empty() ? 0 : c.args[0]);
    const int32_t picked = call(RANDOMFORMATION, {1});
    EXPECT_TRUE(picked >= 0 && picked <= 2) << picked;
    EXPECT_TRUE(reports_.empty()) << all_reports();

    call(SETFORMATIONSONG, {1, -2});
    EXPECT_EQ(call(GETFORMATIONSONG, {1}), -2);
    // Frames are limited to 1 to 50 and ticks to 0 to 1000. Here 0 becomes 1 and 5000 becomes
    // 1000; in the next call 99 becomes 50 and -4 becomes 0.
    call(SETBACKGROUND, {1, 2, 0, 5000});
    EXPECT_EQ(formation_file(1).back(), "background 2 frames 1 ticks 1000 music -2");
    call(SETBACKGROUND, {1, 1, 99, -4});
    EXPECT_EQ(formation_file(1).back(), "background 1 frames 50 ticks 0 music -2");
    call(SETBACKGROUND, {1, 3, 5, 5});
    EXPECT_EQ(call(GETBACKGROUND, {1}), 1);
    // A script may have written any backdrop count: none at the range's bottom.
    GEN[genNumBackdrops] = INT32_MIN;
    // Even backdrop 0 is refused now, so backdrop 1 stays. Taking one from this count to get the
    // last ID would overflow.
    call(SETBACKGROUND, {1, 0, 1, 1});
    EXPECT_EQ(call(GETBACKGROUND, {1}), 1);
    GEN[genNumBackdrops] = 3;
    EXPECT_TRUE(reports_.empty()) << all_reports();
    call(GETBACKGROUND, {3});
    EXPECT_EQ(only_report(), "[4] getformationbackground: invalid formation ID 3");
}

// ADDENEMY takes formation, enemy, x, y and a preferred slot, or -1 for no preference, and gives
// the slot used. Slots 0 and 3 are taken at the start and each added enemy stays, so the slots
// come out as 1, 2, 6 and 4.
TEST_F(FormationCommands, AddingAnEnemyPlacesItsBottomCentre) {
    // A large enemy (80 x 80) at (300, 190): top-left (260, 110).
    EXPECT_EQ(call(ADDENEMY, {1, 1, 300, 190, -1}), 1);
    EXPECT_EQ(formation_file(1)[1], "slot 1 1 260 110");
    EXPECT_EQ(call(SLOTX, {1, 1}), 300);
    EXPECT_EQ(call(SLOTY, {1, 1}), 190);
    // A taken preferred slot falls back to the first free one; a free one is used.
    EXPECT_EQ(call(ADDENEMY, {1, 0, 17, 34, 3}), 2);
    EXPECT_EQ(formation_file(1)[2], "slot 2 0 0 0");
    EXPECT_EQ(call(ADDENEMY, {1, 2, 25, 50, 6}), 6);
    EXPECT_EQ(formation_file(1)[6], "slot 6 2 0 0");
    // Limited so that most of the enemy stays on the field.
    EXPECT_EQ(call(ADDENEMY, {1, 1, -500, 900, -1}), 4);
    // The top-left corner may lie half the enemy's width past the left edge, -40 for 80 pixels,
    // and here goes no lower than 160.
    EXPECT_EQ(formation_file(1)[4], "slot 4 1 -40 160");
    EXPECT_EQ(call(SLOTENEMY, {1, 4}), 1);
    EXPECT_EQ(call(SLOTX, {1, 7}), 0);
    EXPECT_EQ(call(SLOTENEMY, {1, 7}), -1);
    EXPECT_TRUE(reports_.empty()) << all_reports();

    // A full formation and an unknown enemy are both refused with -1 and no report. Comparing
    // whole files shows that nothing was written.
    const std::vector<uint8_t> before = for_tmp();
    EXPECT_EQ(call(ADDENEMY, {0, 1, 10, 10, -1}), -1);
    EXPECT_EQ(for_tmp(), before);
    EXPECT_EQ(call(ADDENEMY, {1, 3, 10, 10, -1}), -1);
    EXPECT_EQ(for_tmp(), before);
    EXPECT_TRUE(reports_.empty()) << all_reports();
    EXPECT_EQ(call(ADDENEMY, {3, 1, 10, 10, -1}), -1);
    EXPECT_EQ(only_report(), "[4] addenemytoformation: invalid formation ID 3");
}

TEST_F(FormationCommands, FindingDeletingAndResettingSlots) {
    // The arguments are the formation, an enemy ID or -1 for any, and the number of the match
    // counted from 0, or -1 to count the matches. In formation 1, match 1 of any enemy is in slot
    // 3, and match 2 doesn't exist and gives -1.
    const struct {
        std::vector<int32_t> args;
        int32_t result;
    } finds[] = {
        {{1, -1, -1}, 2}, {{1, -1, 0}, 0}, {{1, -1, 1}, 3}, {{1, -1, 2}, -1}, {{1, 0, 0}, 3},
        {{1, 0, -1}, 1},  {{1, 1, -1}, 0}, {{1, 1, 0}, -1}, {{0, -1, -1}, 8}, {{2, -1, -1}, 0},
    };
    for (const auto& f : finds) EXPECT_EQ(call(FINDENEMY, f.args), f.result) << f.args[0] << f.args[1] << f.args[2];
    call(DELETEENEMY, {0, 3});
    call(DELETEENEMY, {0, 5});
    EXPECT_EQ(call(FINDENEMY, {0, -1, -1}), 6);
    call(RESETSLOT, {0, 3});
    const std::vector<std::string> slots = formation_file(0);
    // The reset slot has its enemy back, while a deleted slot keeps its position and only its
    // enemy turns to -1.
    EXPECT_EQ(slots[3], "slot 3 0 30 20");
    EXPECT_EQ(slots[5], "slot 5 -1 50 20");
    call(RESETFORMATION, {0});
    EXPECT_EQ(call(FINDENEMY, {0, -1, -1}), 8);
    EXPECT_TRUE(reports_.empty()) << all_reports();
    // On a bad ID SLOTENEMY gives -1, since 0 is a real enemy ID; the other commands in this table
    // give 0.
    const struct {
        int32_t id;
        std::vector<int32_t> args;
        int32_t result;
        std::string report;
    } bad[] = {
        {DELETEENEMY, {0, 8}, 0, "[4] deleteenemyfromformation: invalid formation slot 8"},
        {SLOTENEMY, {3, 0}, -1, "[4] formationslotenemy: invalid formation ID 3"},
        {SLOTX, {0, -1}, 0, "[4] formationslotx: invalid formation slot -1"},
        {FINDENEMY, {-1, -1, -1}, 0, "[4] findenemyinformation: invalid formation ID -1"},
        {RESETSLOT, {0, 9}, 0, "[4] resetformationslot: invalid formation slot 9"},
        {RESETFORMATION, {7}, 0, "[4] resetformation: invalid formation ID 7"},
    };
    for (const auto& c : bad) {
        reports_.clear();
        EXPECT_EQ(call(c.id, c.args), c.result);
        EXPECT_EQ(only_report(), c.report);
    }
}

TEST_F(FormationCommands, EnemyWordsAreSixteenBitsOfTheWorkingCopy) {
    const std::string bytes = std::to_string(GETBINSIZE(11));
    EXPECT_EQ(call(READENEMYDATA, {1, 55}), 2);
    const std::vector<std::string> original = reader({"enemy", GAME + ".dt1", bytes, "2", "5"});
    // A value that is too large is reported but still stored, cut to 32767, the most that 16
    // signed bits hold. With the low byte first that is FF 7F.
    call(WRITEENEMYDATA, {2, 5, 40000});
    EXPECT_EQ(only_report(), "[4] writeenemydata: invalid value 40000");
    EXPECT_EQ(reader({"enemy", TMPDIR + "dt1.tmp", bytes, "2", "5"}), (std::vector<std::string>{"word 32767", "bytes FF 7F"}));
    EXPECT_EQ(call(READENEMYDATA, {2, 5}), 32767);
    reports_.clear();
    call(WRITEENEMYDATA, {2, 6, -2});
    EXPECT_TRUE(reports_.empty()) << all_reports();
    EXPECT_EQ(reader({"enemy", TMPDIR + "dt1.tmp", bytes, "2", "6"}), (std::vector<std::string>{"word -2", "bytes FE FF"}));
    EXPECT_EQ(call(READENEMYDATA, {2, 6}), -2);
    // The game's own lump is untouched.
    EXPECT_EQ(reader({"enemy", GAME + ".dt1", bytes, "2", "5"}), original);
    // READENEMYDATA checks both arguments even if the first is bad, hence two reports. A bad enemy
    // ID has level 4 there but level 5 in ENEMYELEMENTAL.
    const struct {
        int32_t id;
        std::vector<int32_t> args;
        std::vector<std::string> reports;
    } bad[] = {
        {READENEMYDATA, {3, 107}, {"[4] readenemydata: invalid enemy ID 3", "[5] readenemydata: invalid data index 107"}},
        {WRITEENEMYDATA, {-1, 0, 1}, {"[4] writeenemydata: invalid enemy ID -1"}},
        {ENEMYELEMENTAL, {3, 0}, {"[5] enemyelemental: invalid enemy id 3"}},
        {ENEMYELEMENTAL, {1, 8}, {"[4] enemyelemental: invalid element number 8"}},
    };
    for (const auto& c : bad) {
        reports_.clear();
        EXPECT_EQ(call(c.id, c.args), 0);
        std::vector<std::string> got;
        for (const Report& r : reports_) got.push_back("[" + std::to_string(r.level) + "] " + r.text);
        EXPECT_EQ(got, c.reports);
    }
}

TEST_F(FormationCommands, ElementalFactorsRoundHalvesToEven) {
    // Factors come back as percentages: 0.125 is 12.5 and rounds to 12, 0.375 is 37.5 and rounds
    // to 38.
    EXPECT_EQ(call(ENEMYELEMENTAL, {1, 3}), 12);
    EXPECT_EQ(call(ENEMYELEMENTAL, {1, 4}), 38);
    EXPECT_EQ(call(ENEMYELEMENTAL, {1, 0}), 100);
    // A factor that is no number reads as 0, an infinite one as the end of
    // the 32-bit range.
    EXPECT_EQ(call(ENEMYELEMENTAL, {1, 5}), 0);
    EXPECT_EQ(call(ENEMYELEMENTAL, {1, 6}), INT32_MAX);
    EXPECT_EQ(call(ENEMYELEMENTAL, {1, 7}), INT32_MIN);
    EXPECT_TRUE(reports_.empty()) << all_reports();
    // Mended: more elements in gen than an enemy record holds.
    GEN[genNumElements] = 80;
    // Element 70 is below the count in gen but past the 64 that a record holds. Element 63 is the
    // last one held and still reads 100.
    EXPECT_EQ(call(ENEMYELEMENTAL, {1, 70}), 0);
    EXPECT_EQ(only_report(), "[4] enemyelemental: invalid element number 70");
    reports_.clear();
    EXPECT_EQ(call(ENEMYELEMENTAL, {1, 63}), 100);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

}  // namespace
}  // namespace cmdtest
