// The party and hero slot commands, row by row: the three ways of naming a
// hero, the searches' directions, and what each refuses.
#include <gtest/gtest.h>

#include "game/menustuf.h"
#include "game/menustuf_screens.h"
#include "partycommands_testing.h"
#include "script/plotdata.h"
#include "support/test_backend.h"

namespace {

using namespace cmdtest;

// Scancodes of the picker's keys.
constexpr int SC_ENTER = 28, SC_RIGHT = 77;

// Compares the whole party at once: ids() lists the hero ID in every slot and ids_with() builds
// the expected list from the filled slots alone, with -1 for an empty one. A hero moved to a wrong
// slot or left behind as a copy therefore fails too. Slots 0 to 3 are the active party and those
// up to 40 the reserve.
class PartyCommands : public PartyCommandTest {
  protected:
    static std::vector<int32_t> ids() {
        std::vector<int32_t> out;
        for (const HEROSTATE& h : GAM.HERO) out.push_back(h.ID);
        return out;
    }
    static std::vector<int32_t> ids_with(std::initializer_list<std::pair<int, int>> slots) {
        std::vector<int32_t> out(PARTY_SLOTS, -1);
        for (auto [slot, id] : slots) out[slot] = id;
        return out;
    }
};

TEST_F(PartyCommands, DeleteheroKeepsALeaderAndReportsAMissAtLevelTwo) {
    join(1, 0);
    call(67, {1});  // the only hero stays
    EXPECT_EQ(ids(), ids_with({{0, 1}}));
    expect_silent("one hero");

    // Hero 2 waits in reserve slot 7. Deleting the only active hero would leave no leader, so hero
    // 2 is moved to slot 0.
    join(2, 7);
    call(67, {1});  // the reserve hero steps in
    EXPECT_EQ(ids(), ids_with({{0, 2}}));
    expect_silent("only active hero");

    join(3, 1);
    // Hero ID -1 deletes nobody and makes no report, as the list of reports below holds only the
    // one for ID 7.
    call(67, {-1});
    EXPECT_EQ(ids(), ids_with({{0, 2}, {1, 3}}));
    call(67, {7});
    expect_reports({{"deletehero: Couldn't find hero with ID 7 in the party", 2}});
    EXPECT_EQ(ids(), ids_with({{0, 2}, {1, 3}}));
}

TEST_F(PartyCommands, SwappingOutAndInSearchTheirOwnWays) {
    join(0, 0);
    join(1, 5);
    // Hero 1 is already in reserve slot 5 and is still moved, to the highest empty slot. On the
    // next call he fills slot 40 himself, so the highest empty one is 39.
    call(68, {1});
    EXPECT_EQ(ids(), ids_with({{0, 0}, {40, 1}}));
    call(68, {1});  // already in the reserve: the highest empty slot below it
    EXPECT_EQ(ids(), ids_with({{0, 0}, {39, 1}}));
    call(68, {0});  // the active party would be empty: the first hero found steps in
    EXPECT_EQ(ids(), ids_with({{0, 1}, {40, 0}}));

    join(1, 20);  // swapinhero takes the copy in the highest slot
    // Hero 1 stands in slots 0 and 20. The copy in 20 is taken and goes to the first empty active
    // slot, 1.
    call(69, {1});
    EXPECT_EQ(ids(), ids_with({{0, 1}, {1, 1}, {40, 0}}));
    join(2, 2);
    join(3, 3);
    call(69, {0});  // four active heroes: nothing, silently
    EXPECT_EQ(ids(), ids_with({{0, 1}, {1, 1}, {2, 2}, {3, 3}, {40, 0}}));
    expect_silent();
    call(69, {9});
    call(68, {9});
    expect_reports({{"swapinhero: Couldn't find hero with ID 9 in the party", 2},
                    {"swapouthero: Couldn't find hero with ID 9 in the party", 2}});
}

TEST_F(PartyCommands, SwapbypositionClampsBothSlots) {
    join(0, 0);
    join(1, 40);
    // Slot -5 is taken as 0 and 99 as 40, so the first and last slots trade heroes.
    call(89, {-5, 99});
    EXPECT_EQ(ids(), ids_with({{0, 1}, {40, 0}}));
    expect_silent();
}

TEST_F(PartyCommands, RanksSlotsAndRoom) {
    join(2, 0);
    join(2, 2);
    join(3, 9);
    // Ranks count only filled active slots: with heroes in slots 0 and 2, rank 1 is slot 2. Two of
    // the four active slots are empty, so the room is 2.
    struct Row {
        int32_t id;
        std::vector<int32_t> args;
        int32_t want;
    } rows[] = {
        {19, {}, 2},        // leader
        {31, {2}, 1},       // the last active copy's rank
        {31, {3}, -1},      // a reserve hero has no rank
        {134, {1}, 2},      {134, {4}, -1}, {134, {-1}, -1},
        {133, {9}, 3},      {133, {1}, -1},
        {70, {}, 2},        // roominactiveparty
        {90, {3}, 9},       {90, {-1}, 0},  {90, {1}, -1},  // findhero, silent
    };
    for (const Row& r : rows) {
        EXPECT_EQ(call(r.id, r.args), r.want) << r.id;
    }
    expect_silent();
    // An empty slot such as 1 answers -1 silently, but a slot past 40 also makes a report.
    EXPECT_EQ(call(133, {41}), -1);
    expect_reports({{"herobyslot: invalid hero party slot 41", 4}});
    // With nobody in the party there is no leader to name.
    for (HEROSTATE& h : GAM.HERO) h.ID = -1;
    EXPECT_EQ(call(19), -1);
}

TEST_F(PartyCommands, AddheroFillsActiveSlotsFirstAndRefusesBadIds) {
    join(0, 0);
    join(0, 2);
    // The gap in slot 1 is filled before any later slot, and the answer is the slot taken. A bad
    // ID answers 0 with a report, and a full party -1 without one.
    EXPECT_EQ(call(66, {3}), 1);
    EXPECT_EQ(GAM.HERO[1].ID, 3);
    EXPECT_EQ(GAM.HERO[1].NAME, "Hero3");
    EXPECT_EQ(call(66, {4}), 0);
    expect_reports({{"addhero: invalid hero ID 4", 4}});
    for (int32_t s = 0; s < PARTY_SLOTS; s++) GAM.HERO[s].ID = 1;
    EXPECT_EQ(call(66, {2}), -1);
    expect_silent();
}

TEST_F(PartyCommands, LockingAndCountingItems) {
    join(1, 4);
    join(1, 6);
    // Of two copies the one in the lower slot, 4, is locked, and unlocking finds the same one.
    call(71, {1});
    EXPECT_EQ(GAM.HERO[4].LOCKED, YES);
    EXPECT_EQ(GAM.HERO[6].LOCKED, NO);
    call(72, {1});
    EXPECT_EQ(GAM.HERO[4].LOCKED, NO);
    call(71, {2});
    expect_reports({{"lockhero: Couldn't find hero with ID 2 in the party", 2}});
    GETITEM(POTION, 13);
    EXPECT_EQ(call(82, {POTION}), 13);
    EXPECT_EQ(call(82, {SWORD}), 0);
}

TEST_F(PartyCommands, PickheroShowsTheCaptionItIsGivenAndAnswersThePick) {
    join(0, 0);
    join(1, 2);
    // The picker as the caption alone makes it: the pick of slot 2 by one right.
    const auto picked_frame = [&](auto pick) {
        // The frames are cleared and the keys laid out before pick() runs, because the picker
        // reads them while it is open and returns only after the choice. The caption can be seen
        // only in the pixels, so the last frame is kept for comparison with one that ONWHO() draws
        // with the expected text.
        m.backend().presents.clear();
        m.tick();
        m.tick({SC_RIGHT});
        m.tick({SC_ENTER});
        m.quiet(1);
        const int32_t slot = pick();
        EXPECT_FALSE(m.backend().presents.empty());
        return std::make_pair(slot, m.backend().presents.empty() ? std::vector<uint8_t>{}
                                                                 : m.backend().presents.back().pixels8);
    };
    const auto direct = picked_frame([] { return ONWHO("Which Hero?", false); });
    EXPECT_EQ(direct.first, 2);
    // String ID -1 asks for the default caption. That is "Which Hero?" until the game supplies
    // global string 135, which then takes its place.
    const auto scripted = picked_frame([&] { return call(145, {-1}); });
    EXPECT_EQ(scripted.first, 2);
    EXPECT_EQ(scripted.second, direct.second);

    game_.global_strings[135] = "Who goes?";
    open_game();
    const auto text135 = picked_frame([] { return ONWHO("Who goes?", false); });
    EXPECT_EQ(picked_frame([&] { return call(145, {-1}); }).second, text135.second);
    PLOTSTR[4].S = "Pick one";
    const auto plotstr = picked_frame([] { return ONWHO("Pick one", false); });
    EXPECT_EQ(picked_frame([&] { return call(145, {4}); }).second, plotstr.second);
    expect_silent();

    // String ID 100 is refused with -1, which cannot be mistaken for a picked slot.
    EXPECT_EQ(call(145, {100}), -1);
    expect_reports({{"pickhero: invalid string ID 100", 5}});
}

TEST_F(PartyCommands, RenameOpensOnlyForAHero) {
    join(0, 0);
    m.backend().presents.clear();
    // Slot 3 is valid but empty, so the screen must not open: no frame is presented and nothing is
    // reported. Slot 41 does not exist and is reported.
    EXPECT_EQ(call(146, {3}), 0);
    EXPECT_TRUE(m.backend().presents.empty());
    expect_silent();
    EXPECT_EQ(call(146, {41}), 0);
    expect_reports({{"renameherobyslot: invalid hero party slot 41", 4}});
}

}  // namespace
