// The argument checks and services, run inside a command as the bodies run
// them, and the module's own state: timers, running another game.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/gameseams.h"
#include "gamedata/genwords.h"
#include "gamedata/opengame.h"
#include "scriptcommands/scriptcommands_state.h"
#include "scriptcommands/scriptcommands_testing.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "support/scoped.h"

namespace cmdtest {
namespace {

// The id the probe runs under, named "probe" by the game's command table.
constexpr int32_t PROBE = 14;
// rungame, whose wait never ends.
constexpr int32_t RUNGAME = 620;

// Puts a closure of the test's own behind a real command, so that a check runs with a command
// current and its arguments in place. inside_command stores the closure, empties reports_, calls
// the command and turns its result, 1 or 0, back into a bool. The reports then carry the name
// "probe" and can be compared word for word. The command table is global, so whatever a test
// replaces in it has to be put back in TearDown.
class Validators : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        CompiledScripts scripts;
        scripts.command_names = {{PROBE, "probe"}};
        install(scripts);
        // Both bodies are saved before the probe's is replaced. RUNGAME is left alone here, but a
        // test may replace it and TearDown puts it back either way.
        saved_body_ = SCRIPT_COMMAND_TABLE[PROBE];
        saved_rungame_ = SCRIPT_COMMAND_TABLE[RUNGAME];
        // The body captures nothing and fetches the check through the static probe_body(), so one
        // body serves each check a test hands over.
        SCRIPT_COMMAND_TABLE[PROBE] = [](int32_t) { SCRIPTRET = probe_body()() ? 1 : 0; };
    }
    void TearDown() override {
        SCRIPT_COMMAND_TABLE[PROBE] = saved_body_;
        SCRIPT_COMMAND_TABLE[RUNGAME] = saved_rungame_;
        CommandTest::TearDown();
    }
    // Runs check inside the probe command called with these arguments; its
    // answer.
    bool inside_command(std::function<bool()> check, const std::vector<int32_t>& args = {}) {
        // A check that captures by reference is sound here because it runs before this method
        // returns. The closure stays stored afterwards, so the probe must not be called again once
        // the captured locals are gone.
        probe_body() = std::move(check);
        // Emptied before the call, so that a count of one afterwards means one report from this
        // check and none left from an earlier one.
        reports_.clear();
        return call(PROBE, args) == 1;
    }
    static std::function<bool()>& probe_body() {
        static std::function<bool()> body;
        return body;
    }
    ScriptCommandBody saved_body_ = nullptr, saved_rungame_ = nullptr;
};

TEST_F(Validators, RangesNounsAndLevels) {
    // These limits are the last valid ids, not counts: with 30 here, item 30 passes and item 31 is
    // refused.
    GEN[genLastItem] = 30;
    GEN[genLastFormation] = 8;
    GEN[genLastMap] = 4;
    struct Case {
        std::function<bool(int32_t)> check;
        int32_t value;
        int32_t level;    // 0: accepted
        std::string noun;
    };
    // Most values sit on the edge of a range, such as zones 1 and 10000 accepted and 0 and 10001
    // refused. The lambdas wrap checks that also take optional arguments, since the case calls
    // them with one value. VALID_HERO_PARTY(n, -1) lets -1 through, and VALID_PLOTSTR(n, 6) raises
    // the report to level 6.
    const Case cases[] = {
        {VALID_JOYSTICK, 15, 0, ""},
        {VALID_JOYSTICK, 16, 5, "joystick"},
        {VALID_ITEM, 30, 0, ""},
        {VALID_ITEM, 31, 4, "item ID"},
        {VALID_ITEM_SLOT, -1, 4, "item slot"},
        {VALID_HERO_CATERPILLAR_RANK, 3, 0, ""},
        {VALID_HERO_CATERPILLAR_RANK, 4, 4, "hero caterpillar party rank"},
        {[](int32_t n) { return VALID_HERO_PARTY(n); }, 40, 0, ""},
        {[](int32_t n) { return VALID_HERO_PARTY(n); }, 41, 4, "hero party slot"},
        {[](int32_t n) { return VALID_HERO_PARTY(n, -1); }, -1, 0, ""},
        {VALID_STAT, 11, 0, ""},
        {VALID_STAT, 12, 5, "stat ID"},
        {[](int32_t n) { return VALID_PLOTSTR(n); }, 100, 4, "string ID"},
        {[](int32_t n) { return VALID_PLOTSTR(n, 6); }, -1, 6, "string ID"},
        {VALID_FORMATION, 8, 0, ""},
        {VALID_FORMATION, 9, 4, "formation ID"},
        {VALID_ZONE, 0, 5, "zone ID"},
        {VALID_ZONE, 1, 0, ""},
        {VALID_ZONE, 10000, 0, ""},
        {VALID_ZONE, 10001, 5, "zone ID"},
        {VALID_MAP, 4, 0, ""},
        {VALID_MAP, 5, 5, "map number"},
        {VALID_SAVE_SLOT, 0, 5, "save slot"},
        {VALID_SAVE_SLOT, 1000, 0, ""},
        {VALID_SAVE_SLOT, 1001, 5, "save slot"},
        {VALID_COLOR, -54, 0, ""},
        {VALID_COLOR, 255, 0, ""},
        {VALID_COLOR, -55, 5, "color index (0-255) or UI color constant"},
        {VALID_COLOR, 256, 5, "color index (0-255) or UI color constant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noun + " " + std::to_string(c.value));
        EXPECT_EQ(inside_command([&] { return c.check(c.value); }), c.level == 0);
        if (c.level == 0) {
            EXPECT_TRUE(reports_.empty()) << all_reports();
        } else {
            // An assertion, not an expectation, because the next lines read reports_[0] and it
            // must exist.
            ASSERT_EQ(reports_.size(), 1u) << all_reports();
            EXPECT_EQ(reports_[0].text, "probe: invalid " + c.noun + " " + std::to_string(c.value));
            EXPECT_EQ(reports_[0].level, c.level);
        }
    }
}

TEST_F(Validators, TwoPartChecks) {
    GEN[genLastFormation] = 8;
    // Both arguments are bad: formation 9 is past the last one, 8, and 99 is no slot. A single
    // report shows that the slot is not looked at once the formation has failed.
    EXPECT_FALSE(inside_command([] { return VALID_FORMATION_SLOT(9, 99); }));
    ASSERT_EQ(reports_.size(), 1u) << "only the formation is reported: " << all_reports();
    EXPECT_EQ(reports_[0].text, "probe: invalid formation ID 9");
    // The formation is now valid, so the slot decides: 8 is refused and 7, the highest slot, is
    // accepted.
    EXPECT_FALSE(inside_command([] { return VALID_FORMATION_SLOT(8, 8); }));
    EXPECT_TRUE(reported(4, "probe: invalid formation slot 8")) << all_reports();
    EXPECT_TRUE(inside_command([] { return VALID_FORMATION_SLOT(8, 7); }));

    // Slot 2 holds a hero and slot 3 does not. The later arguments are the highest slot allowed
    // and the report's level: slot 3 is within 40 but empty, while slot 4 is past the limit of 3
    // and gets the range report instead.
    GAM.HERO[2].ID = 4;
    EXPECT_TRUE(inside_command([] { return REALLY_VALID_HERO_PARTY(2); }));
    EXPECT_FALSE(inside_command([] { return REALLY_VALID_HERO_PARTY(3, 40, 4); }));
    EXPECT_TRUE(reported(4, "probe: Party hero slot 3 is empty")) << all_reports();
    EXPECT_FALSE(inside_command([] { return REALLY_VALID_HERO_PARTY(4, 3, 5); }));
    EXPECT_TRUE(reported(5, "probe: invalid hero party slot 4")) << all_reports();
}

TEST_F(Validators, MapPositionsLayersAndDoors) {
    // A map 20 wide and 15 high with three layers, so the last tile is 19,14 and the last layer is
    // 2.
    set_map(20, 15, 3);
    struct Pos {
        int32_t x, y;
        bool ok;
    };
    // One corner that is inside, then x too large, y too large and x negative, each wrong in one
    // coordinate only.
    for (const Pos& p : {Pos{19, 14, true}, Pos{20, 3, false}, Pos{3, 15, false}, Pos{-1, 0, false}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(inside_command([&] { return VALID_TILE_POS(p.x, p.y); }), p.ok);
        if (!p.ok) {
            EXPECT_TRUE(reported(5, "probe: invalid map position " + std::to_string(p.x) + "," + std::to_string(p.y) +
                                        " -- map is 20*15 tiles"))
                << all_reports();
        }
    }
    EXPECT_TRUE(inside_command([] { return VALID_MAP_LAYER(2); }));
    // The second argument is the level of the report, not another layer.
    EXPECT_FALSE(inside_command([] { return VALID_MAP_LAYER(3, 2); }));
    EXPECT_TRUE(reported(2, "probe: invalid map layer 3 -- last map layer is 2")) << all_reports();

    GAM.MAP.ID = 0;
    GAM.MAP.DOOR[5].EXISTS = YES;
    GAM.MAP.DOOR[5].POS = {3, 4};
    DOOR door;
    // The next three fetches run outside the probe, so the list is emptied here and must still be
    // empty after them. A door id out of range, 100, returns false without a report.
    reports_.clear();
    EXPECT_TRUE(GET_DOOR_ON_MAP(door, 5, -1));
    EXPECT_EQ(door.POS, (XYPAIR{3, 4}));
    EXPECT_TRUE(GET_DOOR_ON_MAP(door, 6, 0)) << "the current map by number; the door need not exist";
    EXPECT_FALSE(GET_DOOR_ON_MAP(door, 100, -1));
    EXPECT_TRUE(reports_.empty()) << all_reports();
    // The door last fetched with success was number 6, which was never marked as existing. The id
    // passed here only adds the number to the report; the call without it gives the same verdict.
    EXPECT_FALSE(inside_command([&] { return VALID_DOOR(door, 6); }));
    EXPECT_TRUE(reported(5, "probe: invalid (non-existent) door object id 6")) << all_reports();
    EXPECT_FALSE(inside_command([&] { return VALID_DOOR(door); }));
    EXPECT_TRUE(reported(5, "probe: invalid (non-existent) door object")) << all_reports();
    // With map 0 as the last one, map 3 fails the map check and is reported, unlike the bad door
    // id above, which was refused silently.
    GEN[genLastMap] = 0;
    EXPECT_FALSE(inside_command([&] { return GET_DOOR_ON_MAP(door, 1, 3); }));
    EXPECT_TRUE(reported(5, "probe: invalid map number 3")) << all_reports();
}

TEST_F(Validators, OptionalArguments) {
    std::vector<int32_t> seen;
    // Static, so that the lambdas can use it without capturing anything. It points at a local
    // vector and is set again at the start of each run of the test.
    static std::vector<int32_t>* out = nullptr;
    out = &seen;
    // The index counts from 0. With two arguments, index 2 is absent and gives the default, 100;
    // with a third argument it gives 6. The comma supplies the bool a check must return, since
    // push_back returns nothing.
    inside_command([] { return out->push_back(GET_OPTIONAL_ARG(2, 100)), true; }, {4, 5});
    inside_command([] { return out->push_back(GET_OPTIONAL_ARG(2, 100)), true; }, {4, 5, 6});
    inside_command([] { return out->push_back(GET_OPTIONAL_ARG(0, -1)), true; });
    inside_command([] { return out->push_back(GET_OPTIONAL_ARG(40, 1)), true; }, {4});
    EXPECT_EQ(seen, (std::vector<int32_t>{100, 6, -1, 1}));
}

TEST_F(Validators, GeneralMapWordsScriptsMayTouch) {
    // Starts below zero and runs past 378, so the gaps between the allowed indexes are tested as
    // well as the indexes themselves.
    for (int32_t i = -1; i <= 400; i++) {
        const bool allowed = (i >= 0 && i <= 19) || i == 32 || i == 33 || i == 378;
        EXPECT_EQ(ALLOW_GMAP_IDX(i), allowed) << i;
    }
}

TEST_F(Validators, SaveSlotsOfTextBoxesAreCheckedOutsideCommands) {
    // The map code's seam reaches the check; its report goes to the error
    // display, not to a command's.
    EXPECT_TRUE(VALID_SAVE_SLOT(1));
    EXPECT_FALSE(VALID_SAVE_SLOT(0));
    EXPECT_TRUE(reports_.empty()) << all_reports();
    EXPECT_TRUE(logged(m.log, "invalid save slot 0")) << m.log.log();
}

TEST_F(Validators, TheTimersExistBeforeAnyGame) {
    // Asserted first, because the loop below would pass without testing anything if the container
    // were empty.
    ASSERT_EQ(TIMERS.size(), 16u);
    for (const PLOTTIMER& t : TIMERS) {
        EXPECT_EQ(t.COUNT, 0);
        EXPECT_EQ(t.SPEED, 0);
        EXPECT_EQ(t.TICKS, 0);
        EXPECT_EQ(t.TRIGGER, 0);
        EXPECT_EQ(t.FLAGS, 0);
        EXPECT_EQ(t.ST, 0);
        EXPECT_EQ(t.FINISHED_TICK, 0);
    }
}

// Adds three neighbours to the working folder: a complete game folder, an empty .rpgdir folder and
// a .RPG file that holds only text. The tests put a path in PLOTSTR[3] and pass 3 as the command's
// argument. An accepted game changes SOURCERPG, which is global, so it is saved here and put back.
class RunningGames : public Validators {
  protected:
    void SetUp() override {
        Validators::SetUp();
        saved_sourcerpg_ = SOURCERPG;
        here_ = std::make_unique<InFolder>(WORKINGDIR);
        FixtureGame other;
        other.write_folder(WORKINGDIR + "/other.rpgdir");
        std::filesystem::create_directory(WORKINGDIR + "/empty.rpgdir");
        write_file(WORKINGDIR + "/beside.RPG", std::string_view("not unpacked here"));
    }
    void TearDown() override {
        // Released before the base class tears down, the reverse of the order in SetUp.
        here_.reset();
        SOURCERPG = saved_sourcerpg_;
        RUNNING_AS_SLAVE = false;
        Validators::TearDown();
    }
    std::string saved_sourcerpg_;
    std::unique_ptr<InFolder> here_;
};

TEST_F(RunningGames, WhetherAGameExists) {
    const std::string absolute = WORKINGDIR + "/beside.RPG";
    struct Case {
        std::string path;
        bool exists;
    };
    // The text file beside.RPG counts as existing, so a file's content is not judged, but a folder
    // without a game in it does not count. The absolute path names a file that is there and still
    // gets a no. Each refusal is silent.
    for (const Case& c : {Case{"beside.RPG", true}, Case{"other.rpgdir", true}, Case{"./other.rpgdir/", true},
                          Case{"empty.rpgdir", false}, Case{"missing.rpg", false}, Case{absolute, false},
                          Case{"../outside.rpg", false}}) {
        SCOPED_TRACE(c.path);
        PLOTSTR[3].S = c.path;
        EXPECT_EQ(inside_command([] { return CHECK_GAME_EXISTS() == 1; }, {3}), c.exists);
        EXPECT_TRUE(reports_.empty()) << all_reports();
    }
    EXPECT_FALSE(inside_command([] { return CHECK_GAME_EXISTS() == 1; }, {100}));
    EXPECT_TRUE(reported(5, "probe: invalid string ID 100")) << all_reports();
}

TEST_F(RunningGames, RunningAnotherGame) {
    const std::string working = WORKINGDIR;
    struct Refused {
        std::string path;
        int32_t level;
        std::string report;
    };
    const Refused refused[] = {
        {"empty.rpgdir", 6, "probe: Not a valid game: empty.rpgdir"},
        {"missing.rpg", 6, "probe: Can't find missing.rpg"},
        {working + "/other.rpgdir", 6, "probe: Absolute path not allowed: " + working + "/other.rpgdir"},
    };
    // A refused game must leave no trace: neither a request for the main loop nor a changed
    // SOURCERPG.
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.path);
        PLOTSTR[3].S = r.path;
        inside_command([] { return RUN_GAME(), true; }, {3});
        EXPECT_TRUE(reported(r.level, r.report)) << all_reports();
        EXPECT_TRUE(GAM.WANT.RUNGAME.empty());
        EXPECT_EQ(SOURCERPG, saved_sourcerpg_);
    }
    // A bad string id is reported at level 6 here, where CHECK_GAME_EXISTS reports it at level 5.
    inside_command([] { return RUN_GAME(), true; }, {-1});
    EXPECT_TRUE(reported(6, "probe: invalid string ID -1")) << all_reports();

    RUNNING_AS_SLAVE = true;
    // This is the valid game that is accepted further down, so only the flag can be the cause of
    // the refusal.
    PLOTSTR[3].S = "other.rpgdir";
    inside_command([] { return RUN_GAME(), true; }, {3});
    EXPECT_TRUE(reported(5, "Sorry, you can't use probe while Testing Game")) << all_reports();
    EXPECT_TRUE(GAM.WANT.RUNGAME.empty());
    RUNNING_AS_SLAVE = false;

    // Accepted: the game is chosen, the request left, and the script goes no
    // further.
    SCRIPT_COMMAND_TABLE[RUNGAME] = [](int32_t) { RUN_GAME(); };
    // A marker: the script sets it to 1 after rungame, so a 0 after the tick shows that the script
    // stopped there.
    GLOBAL[5] = 0;
    reports_.clear();
    run({cmd(RUNGAME, {num(3)}), setvar(5, num(1))});
    tick();
    // The request keeps the path as the script gave it, while SOURCERPG receives the full path.
    EXPECT_EQ(GAM.WANT.RUNGAME, "other.rpgdir");
    EXPECT_EQ(GLOBAL[5], 0);
    EXPECT_EQ(SOURCERPG, working + "/other.rpgdir");
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

}  // namespace
}  // namespace cmdtest
