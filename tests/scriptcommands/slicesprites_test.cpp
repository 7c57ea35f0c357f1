// Sprite slices: the load and replace commands of each sprite type, the
// palette, frame, flip and transparency commands, copying, freeing and
// dissolves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/defaultpals.h"
#include "gamedata/general.h"
#include "graphics/spritetype.h"
#include "scriptcommands/slicecommands_testing.h"
#include "slices/spriteslice.h"
#include "support/fixture_game.h"

namespace cmdtest {
namespace {

// Sprites are made by their type's load command and then checked through getters or through the
// sprite data that dat() reaches by handle. TYPES pairs the load and replace commands of each
// type, so one test can walk through them with the same steps; SetUp gives the types sets 0 to 2,
// which the checks of set numbers depend on. Backdrops are the exception throughout: they have no
// palette, so their load command takes only a set number. Waits are started with start_command and
// end in a later tick().
enum : int32_t {
    cmdLoadHeroSprite = 322,
    cmdFreeSprite = 323,
    cmdSetSpritePalette = 326,
    cmdSetSpriteFrame = 328,
    cmdCloneSprite = 345,
    cmdGetSpriteFrame = 346,
    cmdSpriteFrameCount = 347,
    cmdSliceIsSprite = 359,
    cmdHorizFlipSprite = 388,
    cmdVertFlipSprite = 389,
    cmdSpriteIsHorizFlipped = 390,
    cmdSpriteIsVertFlipped = 391,
    cmdGetSpriteType = 412,
    cmdGetSpriteSetNumber = 413,
    cmdGetSpritePalette = 414,
    cmdLoadBackdropSprite = 493,
    cmdReplaceBackdropSprite = 494,
    cmdGetSpriteTrans = 495,
    cmdSetSpriteTrans = 496,
    cmdSetSpriteSetNumber = 558,
    cmdGetSpriteDefaultPal = 559,
    cmdDissolveSprite = 572,
    cmdCancelDissolve = 573,
    cmdSpriteIsDissolving = 574,
    cmdWaitForDissolve = 575,
};

// Each sprite type's load and replace commands, from the command tables.
struct TypeCommands {
    int32_t load, replace, spritetype;
};
// The pairs are written out because they follow no rule: the hero's replace command is 327, not
// 323, which frees a sprite.
constexpr TypeCommands TYPES[] = {
    {322, 327, 0}, {333, 334, 1}, {335, 336, 2}, {337, 338, 3}, {329, 330, 4},
    {331, 332, 5}, {339, 340, 6}, {341, 342, 7}, {343, 344, 8}, {493, 494, 9},
};

class SpriteSlices : public SliceCommandTest {
  protected:
    void SetUp() override {
        SliceCommandTest::SetUp();
        // Three sets of every type.
        for (int32_t type = 0; type <= SPRTYPEBACKDROP; type++) {
            // The word holds the last set number less the type's offset: for a last set of 2 it is
            // 2 at offset 0 and 3 at offset -1. Types with a negative GENMAX have no such word and
            // are passed over.
            if (SPRITE_SIZES[type].GENMAX >= 0) GEN[SPRITE_SIZES[type].GENMAX] = 2 - SPRITE_SIZES[type].GENMAX_OFFSET;
        }
    }
    // A sprite slice of the type's set 1 with palette 2 (none for backdrops).
    int32_t load(const TypeCommands& t, int32_t record = 1) {
        return t.spritetype == SPRTYPEBACKDROP ? call(t.load, {record}) : call(t.load, {record, 2});
    }
    // The handle is used as an index unchecked, so tests first make sure that the load succeeded
    // or use a slice they know exists.
    static SPRITESLICEDATA* dat(int32_t handle) { return PLOTSLICES[handle]->SpriteData(); }
};

TEST_F(SpriteSlices, EachTypeLoadsAndReplacesItsOwnSets) {
    for (const TypeCommands& t : TYPES) {
        SCOPED_TRACE(name(t.load));
        const int32_t last = LASTREC(SPRITE_SIZES[t.spritetype]);
        // The rest of the loop takes last + 1 as the first invalid set, so a wrong setup has to
        // stop the test here.
        ASSERT_EQ(last, 2);
        // The number of children on the layer shows that a refused load leaves no half-made slice
        // behind.
        const int32_t count = layer()->NumChildren;
        EXPECT_EQ(load(t, last + 1), 0);
        expect_reports({{name(t.load) + ": invalid sprite record number " + std::to_string(last + 1), 4}});
        EXPECT_EQ(layer()->NumChildren, count);

        const int32_t hs = load(t, last);
        ASSERT_GT(hs, 0);
        // A loaded sprite goes to the end of the layer's children.
        EXPECT_EQ(layer()->LastChild, PLOTSLICES[hs]);
        EXPECT_EQ(call(cmdGetSpriteType, {hs}), t.spritetype);
        EXPECT_EQ(call(cmdGetSpriteSetNumber, {hs}), last);
        EXPECT_EQ(dat(hs)->Pal, t.spritetype == SPRTYPEBACKDROP ? -1 : 2);

        // Another type's slice becomes this type's, keeping its frame.
        const int32_t other = call(cmdLoadHeroSprite, {0, -1});
        // Frame 1 is set directly on a hero. After the replace it is still 1 if the new type has
        // several frames, and 0 if it has just one.
        dat(other)->Frame = 1;
        if (t.spritetype == SPRTYPEBACKDROP) {
            call(t.replace, {other, 1});
        } else {
            call(t.replace, {other, 1, 0});
            EXPECT_EQ(dat(other)->Pal, 0);
        }
        EXPECT_EQ(dat(other)->SpriteType, t.spritetype);
        EXPECT_EQ(dat(other)->Record, 1);
        EXPECT_EQ(dat(other)->Frame, SPRITE_SIZES[t.spritetype].FRAMES > 1 ? 1 : 0) << "clamped to the set's frames";
        // A refused set number leaves the slice as it was, so Record still holds 1 from the
        // successful replace.
        call(t.replace, {other, last + 1, 0});
        expect_reports({{name(t.replace) + ": invalid sprite record number " + std::to_string(last + 1), 4}});
        EXPECT_EQ(dat(other)->Record, 1);
        const int32_t rect = h(make(slRectangle));
        call(t.replace, {rect, 1, 0});
        expect_reports({{name(t.replace) + ": slice handle " + std::to_string(rect) + " is not a sprite", 5}});
    }
}

TEST_F(SpriteSlices, PalettesOfPalettedAndUnpalettedSprites) {
    // The entries are the default palettes of sets 0, 1 and 2, so hero set 1 gets 6. The sprite
    // itself still reads -1, which stands for using the default.
    qeltest::write_file(WORKINGDIR + "/defpal0.bin", qeltest::defpal_file({5, 6, 7}));
    const int32_t hero = call(cmdLoadHeroSprite, {1, -1});
    EXPECT_EQ(call(cmdGetSpritePalette, {hero}), -1);
    EXPECT_EQ(call(cmdGetSpriteDefaultPal, {hero}), 6);
    call(cmdSetSpritePalette, {hero, 3});
    EXPECT_EQ(call(cmdGetSpritePalette, {hero}), 3);
    // Anything below -1 is ignored silently: palette 3 survives -2, and -1 then goes back to the
    // default.
    call(cmdSetSpritePalette, {hero, -2});
    EXPECT_EQ(call(cmdGetSpritePalette, {hero}), 3);
    call(cmdSetSpritePalette, {hero, -1});
    EXPECT_EQ(call(cmdGetSpritePalette, {hero}), -1);
    expect_silent();

    const int32_t backdrop = call(cmdLoadBackdropSprite, {0});
    // An unpaletted sprite gives 0 and a level 2 report here, while the default palette getter
    // gives -1 and stays silent.
    EXPECT_EQ(call(cmdGetSpritePalette, {backdrop}), 0);
    expect_reports({{"get sprite palette: this sprite is unpaletted", 2}});
    EXPECT_EQ(call(cmdGetSpriteDefaultPal, {backdrop}), -1);
    expect_silent();
    call(cmdSetSpritePalette, {backdrop, 3});
    expect_reports({{"setspritepalette: Attempt to set a palette (3) on an unpaletted Backdrop sprite slice", 5}});

    Slice* container = make();
    const std::string hc = std::to_string(h(container));
    call(cmdSetSpritePalette, {h(container), 1});
    call(cmdSetSpriteFrame, {h(container), 1});
    call(cmdSetSpriteSetNumber, {h(container), 1});
    // Only parts of these texts are compared, so the reports are examined by hand.
    ASSERT_EQ(reports_.size(), 3u) << all_reports();
    for (const Report& r : reports_) {
        EXPECT_EQ(r.level, 5);
        EXPECT_NE(r.text.find(": Attempt to use Container slice "), std::string::npos) << r.text;
        EXPECT_NE(r.text.find(" as a sprite"), std::string::npos) << r.text;
    }
    // expect_reports wasn't used, so the list has to be emptied here or the next expect_silent
    // would fail on these three.
    reports_.clear();
    // Asking for the type of a slice that isn't a sprite is allowed: it gives -1 without a report,
    // whereas the palette getter below reports it.
    EXPECT_EQ(call(cmdGetSpriteType, {h(container)}), -1);
    EXPECT_EQ(call(cmdSliceIsSprite, {h(container)}), 0);
    EXPECT_EQ(call(cmdSliceIsSprite, {hero}), 1);
    expect_silent();
    EXPECT_EQ(call(cmdGetSpritePalette, {h(container)}), 0);
    expect_reports({{"getspritepalette: slice handle " + hc + " is not a sprite", 5}});
}

TEST_F(SpriteSlices, FramesFlipsAndTransparency) {
    const int32_t hs = call(329, {1, -1});  // a walkabout: eight frames
    call(cmdSetSpriteFrame, {hs, 5});
    EXPECT_EQ(call(cmdGetSpriteFrame, {hs}), 5);
    // A negative frame or set number is ignored without a report, and the earlier value stays.
    call(cmdSetSpriteFrame, {hs, -1});
    EXPECT_EQ(call(cmdGetSpriteFrame, {hs}), 5);
    EXPECT_EQ(call(cmdSpriteFrameCount, {hs}), SPRITE_SIZES[SPRTYPEWALKABOUT].FRAMES);
    call(cmdSetSpriteSetNumber, {hs, 2});
    EXPECT_EQ(call(cmdGetSpriteSetNumber, {hs}), 2);
    call(cmdSetSpriteSetNumber, {hs, -4});
    EXPECT_EQ(call(cmdGetSpriteSetNumber, {hs}), 2);

    struct Case {
        int32_t setter, getter;
        int32_t SPRITESLICEDATA::*field;
    };
    const Case cases[] = {
        {cmdHorizFlipSprite, cmdSpriteIsHorizFlipped, &SPRITESLICEDATA::FlipHoriz},
        {cmdVertFlipSprite, cmdSpriteIsVertFlipped, &SPRITESLICEDATA::FlipVert},
        {cmdSetSpriteTrans, cmdGetSpriteTrans, &SPRITESLICEDATA::Trans},
    };
    // 0 clears the flag, and -1 or a positive number sets it, stored as YES and read as 1. Lower
    // numbers leave it alone, which is tried from both states: -2 while the flag is off and -9
    // while it is on.
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.setter));
        call(c.setter, {hs, 0});
        EXPECT_EQ(call(c.getter, {hs}), 0);
        call(c.setter, {hs, -2});
        EXPECT_EQ(call(c.getter, {hs}), 0) << "-2 changes nothing";
        call(c.setter, {hs, -1});
        EXPECT_EQ(call(c.getter, {hs}), 1);
        EXPECT_EQ(dat(hs)->*c.field, YES);
        call(c.setter, {hs, -9});
        EXPECT_EQ(call(c.getter, {hs}), 1);
        call(c.setter, {hs, 0});
        call(c.setter, {hs, 4});
        EXPECT_EQ(call(c.getter, {hs}), 1);
    }
    expect_silent();
}

TEST_F(SpriteSlices, AClonedSpriteIsANewSliceWithTheSamePicture) {
    Slice* holder = make();
    const int32_t src = call(cmdLoadHeroSprite, {2, 1});
    Slice* source = PLOTSLICES[src];
    // The source is moved under another parent and given a position and a lookup, so that the
    // clone's differences show: it goes on the layer at (0, 0) with lookup 0.
    SetSliceParent(source, holder);
    source->X = 30;
    source->Y = 40;
    source->Lookup = 12;
    call(cmdSetSpriteFrame, {src, 3});
    call(cmdHorizFlipSprite, {src, 1});
    const int32_t hc = call(cmdCloneSprite, {src});
    ASSERT_GT(hc, 0);
    Slice* copy = PLOTSLICES[hc];
    EXPECT_EQ(copy->Parent, layer());
    EXPECT_EQ(copy->Pos(), (XYPAIR{0, 0}));
    EXPECT_EQ(copy->Lookup, 0);
    EXPECT_EQ(dat(hc)->SpriteType, SPRTYPEHERO);
    EXPECT_EQ(dat(hc)->Record, 2);
    EXPECT_EQ(dat(hc)->Pal, 1);
    EXPECT_EQ(dat(hc)->Frame, 3);
    EXPECT_EQ(dat(hc)->FlipHoriz, YES);
    // Only one of the two flips was set on the source, so a clone that mixed them up would be
    // caught here.
    EXPECT_EQ(dat(hc)->FlipVert, NO);
    expect_silent();
    EXPECT_EQ(call(cmdCloneSprite, {h(holder)}), 0);
    expect_reports({{"clonesprite: slice handle " + std::to_string(h(holder)) + " is not a sprite", 5}});
}

TEST_F(SpriteSlices, FreeingOnlySprites) {
    Slice* rect = make(slRectangle);
    const int32_t hr = h(rect);
    call(cmdFreeSprite, {hr});
    expect_reports({{"free sprite: slice " + std::to_string(hr) + " is a Rectangle", 5}});
    // The refused command must leave the rectangle alive, and its handle still leads to the same
    // slice.
    EXPECT_EQ(PLOTSLICES[hr], rect);
    const int32_t hs = call(cmdLoadHeroSprite, {0, -1});
    // The child's handle is taken before the free, because deleting the sprite deletes its
    // children too and the pointer is then dead.
    Slice* child = make(slText, PLOTSLICES[hs]);
    const int32_t hchild = h(child);
    call(cmdFreeSprite, {hs});
    expect_silent();
    EXPECT_EQ(call(439, {hs}), 0);
    EXPECT_EQ(call(439, {hchild}), 0);
    // Freeing twice is reported at level 2, as an already deleted handle, and not as a slice of
    // the wrong type.
    call(cmdFreeSprite, {hs});
    expect_reports({{"freesprite: slice handle " + std::to_string(hs) + " has already been deleted", 2}});
}

TEST_F(SpriteSlices, Dissolves) {
    const int32_t hs = call(cmdLoadHeroSprite, {0, -1});
    // The arguments are type, ticks, starting tick, backwards and auto-animate. Type 14 is cut to
    // 10, and starting tick 99 to 6 + 1 = 7.
    call(cmdDissolveSprite, {hs, 14, 6, 99, 1, 0});
    SPRITESLICEDATA* d = dat(hs);
    EXPECT_EQ(d->Dissolving, YES);
    EXPECT_EQ(d->D_Type, 10) << "held to 0..10";
    EXPECT_EQ(d->D_Time, 6);
    EXPECT_EQ(d->D_Tick, 7) << "held to ticks + 1";
    EXPECT_EQ(d->D_Back, YES);
    EXPECT_EQ(d->D_Auto, NO);
    EXPECT_EQ(call(cmdSpriteIsDissolving, {hs}), 1);

    // Not auto-animated: the wait ends at the next tick.
    start_command(cmdWaitForDissolve, {hs});
    EXPECT_FALSE(resumed());
    tick();
    EXPECT_TRUE(resumed());

    // This dissolve is six ticks long and only two are run, so the wait that follows can end only
    // through the cancel. The cancel doesn't resume the script itself; the next script step does.
    call(cmdDissolveSprite, {hs, 2, 6, 0, 0, 1});
    start_command(cmdWaitForDissolve, {hs});
    tick();
    tick();
    EXPECT_FALSE(resumed()) << "an auto-animated one runs until it ends";
    call(cmdCancelDissolve, {hs});
    EXPECT_EQ(call(cmdSpriteIsDissolving, {hs}), 0);
    tick();
    EXPECT_TRUE(resumed());
    expect_silent();

    const int32_t rect = h(make(slRectangle));
    for (int32_t id : {cmdDissolveSprite, cmdCancelDissolve, cmdSpriteIsDissolving, cmdWaitForDissolve}) {
        // One argument list serves the four commands, which refuse the slice for its type whether
        // or not they use the extra values. The wait goes through call() as well, since it has
        // nothing to wait for.
        call(id, {rect, 0, 5, 0, 0, 1});
        expect_reports({{name(id) + ": slice handle " + std::to_string(rect) + " is not a sprite", 5}});
    }
}

}  // namespace
}  // namespace cmdtest
