// The hero picture, palette and hand-position commands: the three picture
// types and their ranges, the definition's pictures put back, the map's
// caterpillar following a walkabout change, and the hand override.
#include <gtest/gtest.h>

#include "partycommands_testing.h"
#include "slices/spriteslice.h"

namespace {

using namespace cmdtest;

// Both slots hold hero 0, so they share one definition: slot 0 leads on the map, while slot 6 is a
// reserve whose changes must stay off it.
class HeroPictureCommands : public PartyCommandTest {
  protected:
    void SetUp() override {
        PartyCommandTest::SetUp();
        join(0, 0);
        join(0, 6);
    }
    // Looked up afresh on each call, so a test reads the slice as the last command left it. It
    // needs a leader already on the map.
    static SPRITESLICEDATA* leader_sprite() {
        return LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, HEROW[0].SL, -1)->SpriteData();
    }
};

TEST_F(HeroPictureCommands, PicturesAndPalettesByType) {
    HEROSTATE& h = GAM.HERO[0];
    call(110, {0, 999, 1});
    EXPECT_EQ(h.PIC, 40);
    EXPECT_EQ(leader_sprite()->Record, 40);  // the map shows it at once
    call(111, {0, 3, 1});
    EXPECT_EQ(leader_sprite()->Pal, 3);
    // Slot 6 takes picture 0, which would show as Record 0 if the command refreshed the leader by
    // mistake.
    call(110, {6, 0, 1});
    EXPECT_EQ(leader_sprite()->Record, 40);  // a reserve hero is not on the map
    // The setter clamps the type as well as the value: 7 counts as 2 (portrait) and -4 as 0
    // (battle). Portraits go down to -1, the other pictures only to 0.
    const struct Row {
        std::vector<int32_t> args;  // slot, value, type
        int32_t HEROSTATE::*field;
        int32_t want;
    } rows[] = {
        {{0, 999, 0}, &HEROSTATE::BATTLE_PIC, 10},  {{0, -3, 0}, &HEROSTATE::BATTLE_PIC, 0},
        {{0, 5, 7}, &HEROSTATE::PORTRAIT_PIC, 5},   {{0, -9, 2}, &HEROSTATE::PORTRAIT_PIC, -1},
        {{0, 99, -4}, &HEROSTATE::BATTLE_PIC, 10},
    };
    for (const Row& r : rows) {
        call(110, r.args);
        EXPECT_EQ(h.*r.field, r.want) << r.args[1] << "/" << r.args[2];
    }
    call(111, {0, -5, 0});
    EXPECT_EQ(h.BATTLE_PAL, -1);
    call(111, {0, 40000, 2});
    EXPECT_EQ(h.PORTRAIT_PAL, 32767);
    // The getters do not clamp the type: 3 and -1 give 0 without a report. Clamped, they would
    // have returned -1 from PORTRAIT_PIC and -1 from BATTLE_PAL.
    EXPECT_EQ(call(112, {0, 1}), 40);
    EXPECT_EQ(call(112, {0, 2}), -1);
    EXPECT_EQ(call(112, {0, 3}), 0);
    EXPECT_EQ(call(113, {0, 2}), 32767);
    EXPECT_EQ(call(113, {0, -1}), 0);
    // Reading clamps the slot, 99 to 40, but the setters below refuse a slot outside 0 to 40.
    EXPECT_EQ(call(112, {99, 1}), GAM.HERO[40].PIC);
    expect_silent();
    call(110, {41, 1, 1});
    call(111, {-1, 1, 1});
    expect_reports({{"setheropicture: invalid hero party slot 41", 4},
                    {"setheropalette: invalid hero party slot -1", 4}});
}

TEST_F(HeroPictureCommands, ResettingTakesTheDefinitionsPicture) {
    HEROSTATE& h = GAM.HERO[0];
    // The marker 9 differs from the definition's 3, 2, 7 and 4, so a reset that did nothing would
    // show.
    h.PIC = h.BATTLE_PIC = h.PORTRAIT_PIC = 9;
    h.PORTRAIT_PAL = 9;
    call(449, {0, 1});
    call(449, {0, 0});
    call(449, {0, 2});
    call(450, {0, 2});
    EXPECT_EQ(h.PIC, 3);
    EXPECT_EQ(leader_sprite()->Record, 3);
    EXPECT_EQ(h.BATTLE_PIC, 2);
    EXPECT_EQ(h.PORTRAIT_PIC, 7);
    EXPECT_EQ(h.PORTRAIT_PAL, 4);
    expect_silent();
    // Slot 3 was never joined. Type 3 is refused here, whereas setting a picture clamps it.
    call(449, {3, 1});
    call(450, {0, 3});
    call(449, {41, 0});
    expect_reports({{"resetheropicture: Party hero slot 3 is empty", 4},
                    {"resetheropalette: invalid hero picture type 3", 4},
                    {"resetheropicture: invalid hero party slot 41", 4}});
}

TEST_F(HeroPictureCommands, HandPositionsOverrideTheDefinition) {
    // With no override yet, the hero's own position is the definition's 11.
    EXPECT_EQ(call(536, {0, 0}), 11);
    call(534, {0, 0, 9});
    call(535, {0, 1, -2});
    EXPECT_EQ(GAM.HERO[0].HAND_POS_OVERRIDDEN, YES);
    EXPECT_EQ(call(536, {0, 0}), 9);
    EXPECT_EQ(call(537, {0, 1}), -2);
    // The default getters still read the definition after the override: 11 where the hero now has
    // 9.
    EXPECT_EQ(call(538, {0, 0}), 11);
    EXPECT_EQ(call(539, {0, 0}), 12);
    EXPECT_EQ(call(538, {0, 1}), 13);
    expect_silent();
    // Attack frames are 0 and 1 only. The frame is refused rather than clamped, at level 5 against
    // level 4 for a slot.
    call(534, {0, 2, 1});
    call(537, {0, -1});
    call(538, {41, 0});
    expect_reports({{"setherohandx: invalid attack frame 2", 5},
                    {"herohandy: invalid attack frame -1", 5},
                    {"defaultherohandx: invalid hero party slot 41", 4}});
}

}  // namespace
