// The battle screen: the slice tree and depth order, dissolves, the bars'
// easing and colours, the harm texts, and the panel, caption, menus and
// cursors against pages composed with the drawing primitives at the
// coordinates the layout gives.
#include <gtest/gtest.h>

#include <cmath>

#include "battle_testing.h"
#include "gamedata/boxes.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "slices/spriteslice.h"
#include "ui/menus.h"

namespace battletest {
namespace {

// Bit numbers for SETPREFBIT. A test may set either one, because TearDown clears both.
constexpr int32_t PREF_MP_METER = 49, PREF_NO_HERO_CURSOR = 14;
// The one-character string, code 24, that the cursor tests expect over a fighter.
const std::string ARROW(1, static_cast<char>(24));

// The drawing tests let BATTLE_DISPLAY or DRAW_DAMAGE_TEXT draw on page_, compose the expected
// picture on want_ with the plain drawing primitives, and compare the two pixel by pixel. Neither
// page is cleared between draws, so a test that draws more than once has to clear them itself or
// account for what is still there.
class Screen : public BattleTest {
  protected:
    // The enemy and the formation go into the game data before open(g), which is what the battle
    // later reads. The formation's slots 0 and 1 turn up as battle slots 4 and 5, behind the four
    // hero slots. Both pages start filled with 0, so anything drawn by only one side shows as a
    // difference.
    void SetUp() override {
        BattleTest::SetUp();
        FixtureGame g;
        FixtureEnemy e;
        e.name = "Imp";
        e.pal = 0;
        e.stats[0] = 10;
        qeltest::put_enemy(g, 0, e);
        qeltest::FixtureFormation f;
        f.slots[0] = {0, 228, 96};
        f.slots[1] = {0, 100, 140};
        f.music = -2;
        qeltest::put_formation(g, 0, f);
        // A rise of 20 over 10 ticks makes 2 pixels a tick, which the harm text test counts on.
        g.gen[genDamageDisplayTicks] = 10;
        g.gen[genDamageDisplayRise] = 20;
        g.gen[genInventorySlots] = 8;  // slots 0 to 8
        open(g);
        page_ = ALLOCATEPAGE(320, 200);
        want_ = ALLOCATEPAGE(320, 200);
        CLEARPAGE(page_, 0);
        CLEARPAGE(want_, 0);
    }
    // The pages and the preference bits are given back before the base class tears down the rest.
    void TearDown() override {
        FREEPAGE(page_);
        FREEPAGE(want_);
        SETPREFBIT(PREF_MP_METER, NO);
        SETPREFBIT(PREF_NO_HERO_CURSOR, NO);
        BattleTest::TearDown();
    }
    // Goes over both pixel arrays by the same index, which needs pages of equal size, and reads an
    // index back as a place on a page 320 wide: index 1605 is x 5, y 5.
    void expect_pages_equal(const std::string& what) {
        const std::vector<uint8_t> got = qeltest::ModalSandbox::pixels(page_);
        const std::vector<uint8_t> want = qeltest::ModalSandbox::pixels(want_);
        int differ = 0, first = -1;
        // The condition after && runs only for a pixel that differs, so differ counts all of them
        // while its old value 0 lets just the first one set the index reported.
        for (size_t i = 0; i < got.size(); i++)
            if (got[i] != want[i] && differ++ == 0) first = static_cast<int>(i);
        EXPECT_EQ(differ, 0) << what << ": first at (" << first % 320 << ", " << first / 320 << ")";
    }
    // The panel row of hero 0: its boxes, bars, name, HP and marks.
    void compose_hero_row(const std::string& name, const std::string& hp, int32_t ready_bar, int32_t life,
                          int32_t life_col, int32_t text_col) {
        // Composes what the panel should show for one hero. Bar widths are passed in pixels and
        // already rounded, so each caller works out the rounding itself.
        EDGEBOXSTYLE(1, 4, 132, 11, 0, want_, true, true);
        // A negative ready_bar leaves the bar out, as for a dead hero; 0 still goes through the
        // call, with no width.
        if (ready_bar >= 0) RECTANGLE(2, 5, ready_bar, 9, 109, want_);
        EDGEBOXSTYLE(136, 4, 89, 11, 0, want_, true, true);
        RECTANGLE(137, 5, life, 9, life_col, want_);
        // The name ends at x 128 whatever its length: "Ava" is 3 characters of 8 pixels and starts
        // at 104. The HP text starts at a fixed x instead.
        EDGEPRINT(name, 128 - 8 * static_cast<int32_t>(name.size()), 5, text_col, want_);
        EDGEPRINT(hp, 136, 5, text_col, want_);
    }
    int32_t page_ = 0, want_ = 0;
};

// Checks the tree as loading leaves it, then changes the slots by hand and calls
// UPDATE_BATTLE_SLICES to see how their state reaches the slices.
TEST_F(Screen, TheSliceTreeAndTheDepthOrder) {
    put_hero(0, "Ava", 30, 30);
    Records& r = loaded(0);
    Slice* root = r.bat.ROOT_SL;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->SliceType, slContainer);
    EXPECT_EQ(root->Parent, nullptr);
    EXPECT_EQ(root->Fill, YES);
    // With exactly two children, FirstChild and LastChild together account for the whole level
    // below the root.
    ASSERT_EQ(root->NumChildren, 2);
    EXPECT_EQ(root->FirstChild, r.bat.BACKDROP_SL);
    EXPECT_EQ(r.bat.BACKDROP_SL->SliceType, slSprite);
    EXPECT_EQ(r.bat.BACKDROP_SL->AlignHoriz, 1);
    EXPECT_EQ(r.bat.BACKDROP_SL->AnchorVert, 1);
    EXPECT_EQ(GetSpriteSliceData(r.bat.BACKDROP_SL)->SpriteType, SPRTYPEBACKDROP);
    Slice* field = r.bat.BATTLEFIELD_SL;
    EXPECT_EQ(root->LastChild, field);
    EXPECT_EQ(field->SliceType, slContainer);
    EXPECT_EQ(field->Fill, YES);
    EXPECT_EQ(field->AutoSort, SLAUTOSORTCUSTOM);
    // Slot 0 is the hero, 4 and 5 the enemies. Each has a container in the battlefield with the
    // sprite inside it, and the two must agree in size because depth is reckoned from the height.
    for (int slot : {0, 4, 5}) {
        const BATTLESPRITE& b = r.bslot[slot];
        ASSERT_NE(b.SL, nullptr) << slot;
        EXPECT_EQ(b.SL->Parent, field);
        EXPECT_EQ(b.SL->SliceType, slContainer);
        EXPECT_EQ(b.SPRITE->Parent, b.SL);
        EXPECT_EQ(b.SPRITE->SliceType, slSprite);
        EXPECT_EQ(b.SL->Width, b.SPRITE->Width);
        EXPECT_EQ(b.SL->Height, b.SPRITE->Height);
    }
    r.bslot[5].D = 1;
    // Invisible and not dissolving: the combination that must hide the container.
    r.bslot[4].VIS = NO;
    r.bslot[4].DISSOLVE = 0;
    UPDATE_BATTLE_SLICES(r.bslot);
    // The sort key is the fighter's bottom edge times 1000 plus its slot. The hero at y 82, 40
    // high, gets 122000; enemy 5 at y 140, 34 high, gets 174005. Whoever stands lower sorts later,
    // and the slot only decides between equal bottom edges.
    EXPECT_EQ(r.bslot[0].SL->Sorter, (82 + 40) * 1000 + 0);
    EXPECT_EQ(r.bslot[5].SL->Sorter, (140 + 34) * 1000 + 5);
    EXPECT_EQ(r.bslot[0].SL->Visible, YES);
    EXPECT_EQ(r.bslot[4].SL->Visible, NO);
    EXPECT_EQ(GetSpriteSliceData(r.bslot[5].SPRITE)->FlipHoriz, YES);
    EXPECT_EQ(GetSpriteSliceData(r.bslot[0].SPRITE)->FlipHoriz, NO);
    // A fading enemy shows while it dissolves; one running off does not dissolve.
    r.bslot[4].DISSOLVE = 3;
    // Slot 4 still has VIS set to NO, so it can only show because of the dissolve. With 3 of 10
    // ticks left, the sprite is at tick 10 - 3 = 7.
    r.bslot[4]._DEATHTIME = 10;
    r.bslot[5].DISSOLVE = 3;
    // Slot 5 has the same dissolve count as slot 4, so FLEE alone accounts for the different
    // result.
    r.bslot[5].FLEE = 1;
    UPDATE_BATTLE_SLICES(r.bslot);
    EXPECT_EQ(r.bslot[4].SL->Visible, YES);
    const SPRITESLICEDATA* fading = GetSpriteSliceData(r.bslot[4].SPRITE);
    EXPECT_EQ(fading->Dissolving, YES);
    EXPECT_EQ(fading->D_Tick, 7);
    EXPECT_EQ(fading->D_Time, 10);
    EXPECT_EQ(GetSpriteSliceData(r.bslot[5].SPRITE)->Dissolving, NO);
    // Properties without slices read 0 and ignore writes.
    BATTLESPRITE bare;
    // The setters run on a sprite that has neither slice, so they must not reach through a null
    // pointer, and the getters below must not return what was written.
    bare.X(5);
    bare.Z(3);
    bare.FRAME(2);
    EXPECT_EQ(bare.POS(), XYPAIR(0, 0));
    EXPECT_EQ(bare.Z(), 0);
    EXPECT_EQ(bare.FRAME(), 0);
    EXPECT_EQ(bare.W(), 0);
    // Height above the ground is kept as the sprite's negative Y inside its container, so 6 is
    // stored as -6 and negated again when read.
    r.bslot[0].Z(6);
    EXPECT_EQ(r.bslot[0].SPRITE->Y, -6);
    EXPECT_EQ(r.bslot[0].Z(), 6);
}

// A meter moves by 1 plus a fifteenth of the full gap it starts from. The target here is 87 * 50 /
// 100 = 43.5.
TEST_F(Screen, TheBarsEaseTowardTheirTargets) {
    Records& r = records();
    double meter = 87;
    int32_t col = 0;
    UPDATE_STAT_METER(r.bat, meter, 87, 50, 100, 11, col);
    EXPECT_NEAR(meter, 83.1, 1e-9);  // 87 - 1 - 43.5 / 15
    int steps = 1;
    // The exact comparison is intended: the last step has to land on the target. A meter that
    // swung around it would use up the 100 steps and fail the check below, and more than 10 steps
    // shows that it did not simply jump there.
    while (meter != 43.5 && steps < 100) {
        UPDATE_STAT_METER(r.bat, meter, 87, 50, 100, 11, col);
        steps++;
    }
    EXPECT_EQ(meter, 43.5);
    EXPECT_GT(steps, 10);
    meter = 0;
    UPDATE_STAT_METER(r.bat, meter, 87, 50, 100, 11, col);
    EXPECT_NEAR(meter, 0 + 43.5 / 15 + 1, 1e-9);
    EXPECT_EQ(col, 111);
    // Overfull: the bar is full and flashes only in the hero menu's mode.
    struct Case {
        int32_t menu, tog, want;
    };
    // At 120 of 100 the plain proportion would be 104.4, past the end of the bar, so the meter
    // must stay at 87. Colour 112 is expected only where BATMENUHERO and TOG 1 meet; the other
    // rows change one of the two.
    const Case cases[] = {{BATMENUHERO, 0, 111}, {BATMENUHERO, 1, 112}, {BATMENUSPELL, 1, 111}, {BATMENUITEM, 0, 111}};
    for (const Case& c : cases) {
        r.bat.MENU_MODE = c.menu;
        r.bat.TOG = c.tog;
        meter = 87;
        UPDATE_STAT_METER(r.bat, meter, 87, 120, 100, 11, col);
        EXPECT_EQ(meter, 87);
        EXPECT_EQ(col, c.want) << c.menu << " " << c.tog;
    }
    meter = 0;
    // Dividing by 1 gives a target far past the bar, which is held to 87, so the first step from 0
    // is 1 + 87 / 15 = 6.8.
    UPDATE_STAT_METER(r.bat, meter, 87, 5, 0, 11, col);  // no maximum: the divisor is 1
    EXPECT_EQ(meter, 1 + 87.0 / 15);
}

TEST_F(Screen, TheHarmTextRisesAndGivesUpItsColour) {
    Records& r = records();
    HARMTEXT& harm = r.bslot[4].HARM;
    harm.TEXT = "40";
    harm.POS = {100, 50};
    harm.TICKS = 10;
    harm.COL = 77;
    // Ten draws use up the ten ticks. The text is centred on x 100: two characters are 16 pixels
    // wide, so it starts at 92. It begins at y 50 and the tenth draw stands at 32.
    for (int draw = 1; draw <= 10; draw++) {
        CLEARPAGE(page_, 0);
        CLEARPAGE(want_, 0);
        DRAW_DAMAGE_TEXT(r.bslot, page_);
        EDGEPRINT("40", 92, 50 - 2 * (draw - 1), 77, want_);
        expect_pages_equal("draw " + std::to_string(draw));
    }
    EXPECT_EQ(harm.TICKS, 0);
    // The colour changes only once the ticks run out; the tenth draw was still made in 77.
    EXPECT_EQ(harm.COL, 138);
    CLEARPAGE(page_, 0);
    DRAW_DAMAGE_TEXT(r.bslot, page_);
    CLEARPAGE(want_, 0);
    expect_pages_equal("spent");
    // Without display ticks it does not rise.
    GEN[genDamageDisplayTicks] = 0;
    // TICKS is set again but the colour is not, so the text comes back in 138, the colour the
    // spent text was left with. Both pages are blank at this point.
    harm.TICKS = 3;
    DRAW_DAMAGE_TEXT(r.bslot, page_);
    EDGEPRINT("40", 92, 50, 138, want_);
    expect_pages_equal("no rise");
}

// Fills the hero's slot by hand and compares the whole panel row for each case.
TEST_F(Screen, TheHeroPanel) {
    struct Case {
        const char* what;
        int hp, maxhp, ready;
        bool poison, regen, stun;
        int menu_mode, tog;
    };
    // The ready meter is shown at 1 pixel per 7.7 points: 770 gives 100 pixels, 1000 gives 129.87,
    // rounded to 130. The dead hero has 500 points, so a bar drawn by mistake would be seen.
    const Case cases[] = {
        {"poison and regeneration", 30, 40, 770, true, true, false, BATMENUSPELL, 0},
        {"all three marks", 30, 40, 0, true, false, true, BATMENUSPELL, 1},
        {"dead: no ready bar", 0, 40, 500, false, false, false, BATMENUSPELL, 0},
        {"overfull in the hero menu", 120, 100, 1000, false, false, false, BATMENUHERO, 1},
    };
    GEN[genRegenIcon] = 'R';  // a visible mark
    for (const Case& c : cases) {
        Records& r = records();
        put_hero(0, "Ava", c.hp, c.maxhp);
        BATTLESPRITE& b = r.bslot[0];
        b.NAME = "Ava";
        b.STAT.CUR.HP = c.hp;
        b.STAT.MAX.HP = c.maxhp;
        b.READY_METER = c.ready;
        // Starting the life meter at its target leaves nothing to ease, so a single draw shows the
        // final width: 30 of 40 is 65.25, drawn as 65.
        b.LIFEMETER = 87.0 * std::min(1.0, static_cast<double>(c.hp) / c.maxhp);
        if (c.poison) b.STAT.CUR.POISON = 10;
        if (c.regen) b.STAT.CUR.REGEN = 10;
        if (c.stun) b.STAT.CUR.STUN = 10;
        r.bat.MENU_MODE = c.menu_mode;
        r.bat.TOG = c.tog;
        CLEARPAGE(page_, 0);
        CLEARPAGE(want_, 0);
        BATTLE_DISPLAY(r.bat, r.bslot, r.st, page_);
        const int32_t life = static_cast<int32_t>(std::nearbyint(87.0 * std::min(1.0, double(c.hp) / c.maxhp)));
        // Only the overfull hero in the hero menu's mode flashes, to 112 with TOG 1.
        const int32_t life_col = c.hp > c.maxhp && c.menu_mode == BATMENUHERO ? 111 + c.tog : 111;
        compose_hero_row("Ava", std::to_string(c.hp) + "/" + std::to_string(c.maxhp),
                         c.hp > 0 ? static_cast<int32_t>(std::nearbyint(c.ready / 7.7)) : -1, life, life_col, 101);
        int x = 217;
        // Marks are laid from right to left in the order poison, stun, regeneration, and an absent
        // one leaves no gap: with poison and regeneration they stand at 217 and 209.
        for (auto [on, mark] : {std::pair{c.poison, 161}, std::pair{c.stun, 159}, std::pair{c.regen, int('R')}}) {
            if (!on) continue;
            EDGEPRINT(std::string(1, static_cast<char>(mark)), x, 5, 101, want_);
            x -= 8;
        }
        expect_pages_equal(c.what);
    }
}

TEST_F(Screen, AHeroWhoseMenuIsOpen) {
    Records& r = records();
    put_hero(0, "Ava", 40, 40);
    BATTLESPRITE& b = r.bslot[0];
    b.NAME = "Ava";
    b.STAT.CUR.HP = b.STAT.MAX.HP = 40;
    b.LIFEMETER = 87;
    // The container must exist before POS and SIZE are set, since writes to a sprite without
    // slices are ignored. Nothing was loaded here, so the test makes it.
    b.SL = NewSliceOfType(slContainer, r.bat.BATTLEFIELD_SL, 0);
    b.POS({240, 82});
    b.SIZE({32, 40});
    r.bat.HERO_TURN = 0;
    r.bat.TOG = 1;
    BATTLE_DISPLAY(r.bat, r.bslot, r.st, page_);
    // The ready bar is 0 wide because READY_METER was never set, and the text is in 104 instead of
    // 101 because it is this hero's turn.
    compose_hero_row("Ava", "40/40", 0, 87, 111, 104);
    MENUDEF menu;  // the menu is empty until the heroes' menus are built
    MENUSTATE state;
    INIT_MENU_STATE(state, menu);
    state.ACTIVE = YES;
    DRAW_MENU(menu, state, want_);
    EDGEPRINT(ARROW, 240 + 16 - 4, 82 + 2 - 5, 104, want_);  // the cursor over the hero, bobbing
    expect_pages_equal("hero menu");
}

TEST_F(Screen, TheCaption) {
    Records& r = records();
    r.bat.CAPTION = "Fire!";
    r.bat.CAPTION_TIME = 2;
    // The first display uses up the delay and draws nothing, the second shows the caption. The
    // time of 2 covers both of them, so it is 0 after the second.
    r.bat.CAPTION_DELAY = 1;
    BATTLE_DISPLAY(r.bat, r.bslot, r.st, page_);
    expect_pages_equal("delayed");
    BATTLE_DISPLAY(r.bat, r.bslot, r.st, page_);
    CENTERBOX(160, 186, 310, 16, 1, want_);
    // Centred on x 160: five characters are 40 pixels wide, so the text starts 20 to the left.
    EDGEPRINT("Fire!", 160 - 20, 181, 113, want_);
    expect_pages_equal("shown");
    EXPECT_EQ(r.bat.CAPTION_TIME, 0);
    CLEARPAGE(page_, 0);
    CLEARPAGE(want_, 0);
    BATTLE_DISPLAY(r.bat, r.bslot, r.st, page_);
    expect_pages_equal("over");
}

TEST_F(Screen, TheSpellMenu) {
    Records& r = records();
    r.bat.HERO_TURN = 2;  // a party slot without a hero: only the menus
    r.bat.MENU_MODE = BATMENUSPELL;
    r.bat.TOG = 0;
    SETPREFBIT(PREF_NO_HERO_CURSOR, YES);
    // The pointer is on entry 4, whose description and cost fill the lower lines. No entry is
    // hovered.
    r.bat.SPTR = 4;
    r.bat.SPTR_HOVER = -1;
    r.bat.SPELL[0] = {"Fire", "Burns", "5 MP", 1, YES};
    // This spell is not enabled, so it is drawn in 105 and, being selected, on background 107. Its
    // cost is 32 characters, two more than fit, so the leading "12" must be cut.
    r.bat.SPELL[4] = {"Ice", "Freezes one foe", "123456789012345678901234567890MP", 2, NO};
    BATTLE_DISPLAY(r.bat, r.bslot, r.st, page_);
    MENUDEF menu;  // the hero's own menu stays under the spells; empty until built
    MENUSTATE state;
    INIT_MENU_STATE(state, menu);
    state.ACTIVE = NO;
    DRAW_MENU(menu, state, want_);
    EDGEBOXSTYLE(5, 6, 310, 95, 0, want_);
    DRAWLINE(5, 74, 314, 74, 220, want_);
    DRAWLINE(5, 87, 314, 87, 220, want_);
    // PRINTSTR takes its colours from the last TEXTCOLOR, so each pair has to stay in this order;
    // the colour 115 set further down serves both the description and the cost.
    TEXTCOLOR(101, 0);
    PRINTSTR("Fire", 16, 8, want_);
    TEXTCOLOR(105, 107);
    // Entry 4 stands one column to the right of entry 0 and one row below it: x 16 + 104, y 8 + 8.
    PRINTSTR("Ice", 120, 16, want_);
    TEXTCOLOR(101, 0);
    PRINTSTR("(CANCEL)", 9, 90, want_);
    TEXTCOLOR(115, 0);
    PRINTSTR("Freezes one foe", 9, 77, want_);
    // The rightmost 30 characters of the cost, ending at x 311.
    PRINTSTR(std::string("123456789012345678901234567890MP").substr(2), 311 - 30 * 8, 90, want_);
    expect_pages_equal("spells");
}

TEST_F(Screen, TheItemMenuHeight) {
    struct Case {
        int32_t slots_word, height;
    };
    // The word holds the last slot's number, so 8 means nine slots and 599 means six hundred, far
    // more than fit, where the box stops growing at 78.
    const Case cases[] = {{8, 32}, {599, 78}};
    for (const Case& c : cases) {
        Records& r = records();
        GEN[genInventorySlots] = c.slots_word;
        r.bat.HERO_TURN = 2;
        r.bat.MENU_MODE = BATMENUITEM;
        SETPREFBIT(PREF_NO_HERO_CURSOR, YES);
        r.bat.ITEM.PT = -1;
        r.bat.ITEM.HOVER = -1;
        r.bat.ITEM_DESC = "Heals";
        CLEARPAGE(page_, 0);
        BATTLE_DISPLAY(r.bat, r.bslot, r.st, page_);
        EXPECT_EQ(r.bat.INV_SCROLL_RECT.HIGH, c.height - 2);
        // The description box sits below the list.
        const Frame* f = VPAGES[page_];
        // Samples one column, x 100, at three rows instead of comparing pages. For a height of 32
        // they are rows 34, 44 and 53: inside the list, inside the description box, and past its
        // end. Rows are reached through the pitch, which need not equal the width.
        EXPECT_EQ(f->image[(c.height + 2) * f->pitch + 100], 200) << "the list's box, style 0";
        EXPECT_EQ(f->image[(c.height + 4 + 8) * f->pitch + 100], 200) << "the description's box";
        EXPECT_EQ(f->image[(c.height + 4 + 16 + 1) * f->pitch + 100], 0) << "below it";
    }
}

TEST_F(Screen, TargetCursorsStayOnTheScreen) {
    Records& r = records();
    GEN[genResolutionX] = 320;
    GEN[genResolutionY] = 200;
    struct Slot {
        int32_t slot, x, y, w;
        std::string name;
    };
    // Far overhangs the left and top edges and Edge the right one, while Mid lies well inside and
    // so shows a cursor that is not held back.
    const Slot slots[] = {{4, -50, 2, 20, "Far"}, {5, 300, 180, 40, "Edge"}, {6, 100, 60, 34, "Mid"}};
    for (const Slot& s : slots) {
        BATTLESPRITE& b = r.bslot[s.slot];
        b.SL = NewSliceOfType(slContainer, r.bat.BATTLEFIELD_SL, 0);
        b.POS({s.x, s.y});
        b.SIZE({s.w, 30});
        b.NAME = s.name;
        b.CURSORPOS = {0, -6};
    }
    r.bat.TARG.MODE = TARGMANUAL;
    r.bat.TARG.POINTER = 4;
    // Slot 4 is targeted by the pointer and slot 5 by the selection; both must get an arrow and a
    // name.
    r.bat.TARG.SELECTED[5] = YES;
    r.bat.TARG.HOVER = 6;
    r.bat.TARG.MASK[6] = NO;
    r.bat.TOG = 0;
    BATTLE_DISPLAY(r.bat, r.bslot, r.st, page_);
    // Far: x -40 and y -4 held to 10; Edge: x 320 held to 310; Mid hovered, not valid.
    EDGEPRINT(ARROW, 10 - 4, 10, 103, want_);
    EDGEPRINT("Far", 10 + 101000000, 0, 103, want_);
    EDGEPRINT(ARROW, 310 - 4, 174, 103, want_);
    EDGEPRINT("Edge", 310 + 101000000, 164, 103, want_);
    // A hovered slot outside the mask gets an X in colour 105 and no name. It is centred at 100 +
    // 34 / 2 = 117 and stands at 60 - 6 = 54.
    EDGEPRINT("X", 117 - 4, 54, 105, want_);
    expect_pages_equal("cursors");
}

TEST_F(Screen, WhileTheVictoryRunsOnlyTheTagOverlay) {
    Records& r = records();
    put_hero(0, "Ava", 30, 30);
    r.bslot[0].NAME = "Ava";
    // The hero and the caption are set up so that the panel and the caption box would be drawn if
    // the victory state did not hold them back.
    r.bat.VIC.STATE = VICGOLDEXP;
    r.bat.CAPTION = "Won";
    r.bat.CAPTION_TIME = 5;
    // The hook draws a small rectangle as a marker, so the page shows whether it was called.
    mapscreen_hooks.tagdisplay = [](int32_t page) { RECTANGLE(3, 3, 4, 4, 250, page); };
    GAM.DEBUG_SHOWTAGS = YES;
    BATTLE_DISPLAY(r.bat, r.bslot, r.st, page_);
    RECTANGLE(3, 3, 4, 4, 250, want_);
    expect_pages_equal("victory");
    // The time is untouched, so the caption was not even counted down.
    EXPECT_EQ(r.bat.CAPTION_TIME, 5);
    GAM.DEBUG_SHOWTAGS = NO;
    CLEARPAGE(page_, 0);
    BATTLE_DISPLAY(r.bat, r.bslot, r.st, page_);
    CLEARPAGE(want_, 0);
    expect_pages_equal("no overlay");
}

}  // namespace
}  // namespace battletest

