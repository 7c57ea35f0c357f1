// Slice motion tick by tick (the script step, then AdvanceSlice, as a tick
// runs them), waiting for a slice, moving against the map's walls, the camera
// following a slice, and the hit tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "scriptcommands/slicecommands_testing.h"

namespace cmdtest {
namespace {

// The tests issue commands by number through call() and judge them by the slice's own fields, by
// getter commands or by the return value. A tick is split in two halves that the tests run by
// hand: advance() moves the slices, and tick() runs the script step, in which a waiting script can
// resume. A wait is therefore seen to end only after a tick() that follows the end of the motion.
// Reports are matched on exact text and level by expect_reports, which also clears them, and
// expect_silent demands that none are left over.
enum : int32_t {
    cmdSliceCollidePoint = 384,
    cmdSliceCollide = 385,
    cmdSliceContains = 386,
    cmdSliceAtPixel = 433,
    cmdFindCollidingSlice = 434,
    cmdSetSliceVelocityX = 500,
    cmdSetSliceVelocityY = 501,
    cmdGetSliceVelocityX = 502,
    cmdGetSliceVelocityY = 503,
    cmdSetSliceVelocity = 504,
    cmdStopSlice = 505,
    cmdMoveSliceTo = 506,
    cmdMoveSliceBy = 507,
    cmdWaitForSlice = 508,
    cmdSliceIsMoving = 509,
    cmdCameraFollowsSlice = 569,
    cmdMoveSliceWithWalls = 625,
};

class SliceMotion : public SliceCommandTest {
  protected:
    // The rest of a tick after its script step.
    void advance(int32_t ticks = 1) {
        // Starting at the root moves the whole tree under it. The script step isn't run, so a test
        // with a waiting script has to call tick() as well.
        for (int32_t i = 0; i < ticks; i++) AdvanceSlice(root());
    }
};

TEST_F(SliceMotion, AVelocityLastsItsTicks) {
    Slice* sl = make();
    call(cmdSetSliceVelocityX, {h(sl), 2, 3});
    std::vector<int32_t> xs;
    // Four advances against three ticks of velocity 2: X goes 2, 4, 6 and then stays at 6, which
    // catches a count that is one too long or too short.
    for (int32_t i = 0; i < 4; i++) {
        advance();
        xs.push_back(sl->X);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{2, 4, 6, 6}));
    // When the ticks run out the velocity itself is zeroed; a script that reads it sees the slice
    // at rest.
    EXPECT_EQ(call(cmdGetSliceVelocityX, {h(sl)}), 0);

    call(cmdSetSliceVelocityY, {h(sl), -1, -1});
    advance(100);
    EXPECT_EQ(sl->Y, -100) << "ticks -1 never run out";
    EXPECT_EQ(call(cmdGetSliceVelocityY, {h(sl)}), -1);
    call(cmdStopSlice, {h(sl)});
    advance();
    EXPECT_EQ(sl->Y, -100);
    EXPECT_EQ(call(cmdSliceIsMoving, {h(sl)}), 0);

    // The arguments are x, y and ticks. Only two of the three advances move the slice, so it goes
    // from (6, -100) to (6 + 2, -100 + 6).
    call(cmdSetSliceVelocity, {h(sl), 1, 3, 2});
    advance(3);
    EXPECT_EQ(sl->Pos(), (XYPAIR{8, -94}));
    expect_silent();
}

TEST_F(SliceMotion, AVelocityOfNoTicksKeepsAWaitingScriptWaiting) {
    Slice* sl = make();
    sl->X = 7;
    // With 0 ticks the position doesn't change, yet the velocity stays 4. Being in motion is
    // judged by the velocity and not by the ticks left, so the slice counts as moving and the wait
    // goes on.
    call(cmdSetSliceVelocityX, {h(sl), 4, 0});
    advance();
    EXPECT_EQ(sl->X, 7);
    EXPECT_EQ(call(cmdSliceIsMoving, {h(sl)}), 1);
    start_command(cmdWaitForSlice, {h(sl)});
    EXPECT_FALSE(resumed());
    for (int32_t i = 0; i < 5; i++) {
        advance();
        tick();
        EXPECT_FALSE(resumed());
    }
    // The field is cleared directly and no advance() follows, so the script step alone has to
    // notice that the motion is over.
    sl->Velocity.X = 0;
    tick();
    EXPECT_TRUE(resumed()) << "in the same tick's script step";
    expect_silent();

    call(cmdWaitForSlice, {555});
    expect_reports({{"waitforslice: invalid slice handle 555", 5}});
}

TEST_F(SliceMotion, Glides) {
    Slice* sl = make();
    // Both the absolute and the relative glide refuse fewer than one tick, and TargTicks staying 0
    // shows that no glide was begun.
    call(cmdMoveSliceTo, {h(sl), 10, 0, 0});
    expect_reports({{"movesliceto: ticks arg 0 mustn't be < 1", 5}});
    call(cmdMoveSliceBy, {h(sl), 10, 0, -3});
    expect_reports({{"movesliceby: ticks arg -3 mustn't be < 1", 5}});
    EXPECT_EQ(sl->TargTicks, 0);

    // One tick is the shortest glide allowed: a single advance covers the whole way and also ends
    // the motion.
    call(cmdMoveSliceTo, {h(sl), 10, 20, 1});
    EXPECT_EQ(call(cmdSliceIsMoving, {h(sl)}), 1);
    advance();
    EXPECT_EQ(sl->Pos(), (XYPAIR{10, 20}));
    EXPECT_EQ(call(cmdSliceIsMoving, {h(sl)}), 0);

    // A velocity ends a glide, a glide a velocity.
    call(cmdMoveSliceTo, {h(sl), 100, 20, 10});
    call(cmdSetSliceVelocityX, {h(sl), 1, -1});
    EXPECT_EQ(sl->TargTicks, 0);
    // No advance has run since (10, 20), so the relative glide sets out from there. Two ticks
    // bring Y to 26, and X staying at 10 proves that the velocity of 1 is gone.
    call(cmdMoveSliceBy, {h(sl), 0, 6, 2});
    EXPECT_EQ(sl->Velocity, (XYPAIR{0, 0}));
    advance(2);
    EXPECT_EQ(sl->Pos(), (XYPAIR{10, 26}));
    // A refused glide keeps the motion there was.
    call(cmdSetSliceVelocityX, {h(sl), 3, -1});
    // The tick count has to be checked before the old motion is cleared, or a refused glide would
    // stop the slice.
    call(cmdMoveSliceTo, {h(sl), 0, 0, 0});
    expect_reports({{"movesliceto: ticks arg 0 mustn't be < 1", 5}});
    EXPECT_EQ(sl->Velocity.X, 3);

    // movesliceby adds in 64 bits and wraps.
    sl->X = 2147483647;
    // 2147483647 + 1 is 2147483648, which read as a signed 32-bit number is -2147483648. The
    // target is inspected without advancing.
    call(cmdMoveSliceBy, {h(sl), 1, 0, 4});
    EXPECT_EQ(sl->Targ.X, -2147483648);
}

TEST_F(SliceMotion, AWaitEndsWhenTheSliceGoes) {
    Slice* sl = make();
    const int32_t hs = h(sl);
    // Twenty ticks are far more than the test runs, so the wait can't end by the glide arriving.
    call(cmdMoveSliceTo, {hs, 50, 50, 20});
    start_command(cmdWaitForSlice, {hs});
    advance();
    tick();
    EXPECT_FALSE(resumed());
    // Command 361 deletes the slice under the waiting script. The pointer sl is dead from here on,
    // which is why the handle was saved in hs.
    call(361, {hs});
    advance();
    tick();
    EXPECT_TRUE(resumed());
    ASSERT_EQ(reports_.size(), 1u) << all_reports();
    // A handle that was once valid is reported at level 2, against level 5 for one that never was,
    // and the script resumes instead of hanging.
    EXPECT_EQ(reports_[0].level, 2);
    EXPECT_NE(reports_[0].text.find("slice handle " + std::to_string(hs) + " has already been deleted"),
              std::string::npos);
}

TEST_F(SliceMotion, MovingAgainstTheMapsWalls) {
    // The screen position has to be refreshed before it is read. Slices are placed relative to the
    // layer, so taking base off puts them at a chosen screen pixel.
    RefreshSliceScreenPos(layer());
    const XYPAIR base = layer()->ScreenPos();
    // Tiles are stored row by row, hence y * WIDE + x. Tile (2, 1) covers map x 40 to 59, which
    // puts its right wall at x 60.
    PASS.DATA[1 * PASS.WIDE + 2] = 2;  // tile (2, 1): a wall on its right
    struct Case {
        int32_t dx, dy;
        std::vector<int32_t> friction;  // none: the default
        int32_t result, moved_x, moved_y;
    };
    // The slice covers x 20 to 39, so a move of 60 is cut to 20 when its right side meets the wall
    // at 60. The result tells which side hit: 2 for the right, 8 for the left, 1 for the top, and
    // 0 for a free move.
    const Case cases[] = {
        {60, 0, {}, 2, 20, 0},
        {60, 0, {100}, 2, 20, 0},
        {-10, 5, {}, 0, -10, 5},
        {0, 0, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        Slice* sl = make();
        sl->Width = sl->Height = 20;
        sl->X = 20 - base.X;
        sl->Y = 20 - base.Y;
        std::vector<int32_t> args = {h(sl), c.dx, c.dy};
        args.insert(args.end(), c.friction.begin(), c.friction.end());
        EXPECT_EQ(call(cmdMoveSliceWithWalls, args), c.result);
        EXPECT_EQ(sl->X, 20 - base.X + c.moved_x);
        EXPECT_EQ(sl->Y, 20 - base.Y + c.moved_y);
    }
    // The camera's position counts: the same slice over map pixel (60, 20).
    MAPX = 40;
    Slice* sl = make();
    sl->Width = sl->Height = 20;
    sl->X = 20 - base.X;
    sl->Y = 20 - base.Y;
    // The slice covers map x 60 to 79 and moves freely to 90. Going back by 40 would reach 50, but
    // the wall at 60 stops it after 30, at screen x 20 again.
    EXPECT_EQ(call(cmdMoveSliceWithWalls, {h(sl), 30, 0}), 0);
    EXPECT_EQ(sl->X, 50 - base.X);
    EXPECT_EQ(call(cmdMoveSliceWithWalls, {h(sl), -40, 0}), 8);
    EXPECT_EQ(sl->X, 20 - base.X) << "tile 2's right wall, from the east";
    expect_silent();
}

// Moves and sizes at the ends of the 32-bit range stop at the map's edge like
// any other (the wall test's sums must not overflow).
TEST_F(SliceMotion, ExtremeMovesAndSizesStopAtTheMapsEdge) {
    // With the camera at the map's corner, screen (20, 20) is also map pixel (20, 20), which
    // leaves 20 pixels to the left and top edges.
    MAPX = MAPY = 0;
    RefreshSliceScreenPos(layer());
    const XYPAIR base = layer()->ScreenPos();
    constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    struct Case {
        int32_t w, h, dx, dy, result, moved_x, moved_y;
    };
    // 20 + INT32_MAX doesn't fit in 32 bits and INT32_MIN has no positive counterpart, so both the
    // far side and the length of the move are at risk. The expected moves are still just the 20
    // pixels to the edge.
    const Case cases[] = {
        {kMax, 20, kMin, 0, 8, -20, 0},
        {20, kMax, 0, kMin, 1, 0, -20},
        // Reaching past the map's right edge, its top meets the edge's walls at once.
        {kMax, 20, 0, kMin, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " by " << c.dx << "," << c.dy);
        Slice* sl = make();
        sl->Width = c.w;
        sl->Height = c.h;
        sl->X = 20 - base.X;
        sl->Y = 20 - base.Y;
        EXPECT_EQ(call(cmdMoveSliceWithWalls, {h(sl), c.dx, c.dy}), c.result);
        EXPECT_EQ(sl->X, 20 - base.X + c.moved_x);
        EXPECT_EQ(sl->Y, 20 - base.Y + c.moved_y);
    }
    expect_silent();
}

TEST_F(SliceMotion, TheCameraFollowsASliceUntilItGoes) {
    Slice* sl = make();
    const int32_t hs = h(sl);
    GEN[genCameraMode] = -1;
    call(cmdCameraFollowsSlice, {9999});
    expect_reports({{"camerafollowsslice: invalid slice handle 9999", 5}});
    EXPECT_EQ(GEN[genCameraMode], -1);
    call(cmdCameraFollowsSlice, {hs});
    EXPECT_EQ(GEN[genCameraMode], 4);
    EXPECT_EQ(GEN[genCameraArg1], hs);
    // While the handle in genCameraArg1 is valid, SETMAPXY leaves mode 4 alone. After the deletion
    // the next call sets the mode to -1, without a report.
    SETMAPXY();
    EXPECT_EQ(GEN[genCameraMode], 4);
    call(361, {hs});
    SETMAPXY();
    EXPECT_EQ(GEN[genCameraMode], -1);
    expect_silent();
}

TEST_F(SliceMotion, PointsAndOverlaps) {
    Slice* a = make();
    a->X = 10;
    a->Y = 10;
    a->Width = a->Height = 10;
    Slice* b = make();
    b->X = 15;
    b->Y = 12;
    b->Width = b->Height = 3;
    Slice* far = make();
    far->X = 100;
    far->Width = far->Height = 5;
    RefreshSliceScreenPos(layer());
    const XYPAIR base = layer()->ScreenPos();
    struct Case {
        int32_t id;
        std::vector<int32_t> args;
        int32_t want;
    };
    // Right and bottom sides are exclusive: a covers 10 to 19, so 19 hits and 20 misses. Slice b,
    // at 15 to 17 by 12 to 14, lies wholly inside a, and containment holds in that direction only.
    const Case cases[] = {
        {cmdSliceCollidePoint, {h(a), base.X + 10, base.Y + 10}, 1},
        {cmdSliceCollidePoint, {h(a), base.X + 19, base.Y + 19}, 1},
        {cmdSliceCollidePoint, {h(a), base.X + 20, base.Y + 19}, 0},
        {cmdSliceCollide, {h(a), h(b)}, 1},
        {cmdSliceCollide, {h(a), h(far)}, 0},
        {cmdSliceContains, {h(a), h(b)}, 1},
        {cmdSliceContains, {h(b), h(a)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.id) + " " + std::to_string(c.args[1]));
        EXPECT_EQ(call(c.id, c.args), c.want);
    }
    expect_silent();
    // Moved since the last refresh: the commands refresh first.
    a->X = 500;
    EXPECT_EQ(call(cmdSliceCollidePoint, {h(a), base.X + 10, base.Y + 10}), 0);
    EXPECT_EQ(call(cmdSliceCollide, {h(a), h(b)}), 0);
    for (int32_t id : {cmdSliceCollide, cmdSliceContains}) {
        // Two bad handles give one report, for the first; the second handle is looked at only once
        // the first is good.
        call(id, {808, 809});
        call(id, {h(a), 809});
        expect_reports({{name(id) + ": invalid slice handle 808", 5}, {name(id) + ": invalid slice handle 809", 5}});
    }
}

TEST_F(SliceMotion, PickingAndCountingChildren) {
    Slice* p = make();
    std::vector<Slice*> kids;
    for (int32_t i = 0; i < 3; i++) {
        kids.push_back(make(slRectangle, p));
        kids.back()->Width = kids.back()->Height = 20;
    }
    // Made by NewSlice and not by make(), this slice also covers the tested point, yet the counts
    // below leave it out.
    Slice* special = NewSlice(p);
    special->Width = special->Height = 20;
    Slice* grandchild = make(slContainer, kids[1]);
    grandchild->Width = grandchild->Height = 5;
    Slice* away = make(slRectangle, p);
    away->X = 50;
    away->Width = away->Height = 5;
    RefreshSliceScreenPos(layer());
    const XYPAIR pt{layer()->ScreenX + 2, layer()->ScreenY + 2};
    struct Case {
        int32_t number, descend;
        std::vector<int32_t> visible_only;
        Slice* want;          // for a number of 0 or more
        int32_t want_count;   // for -1
    };
    kids[2]->Visible = NO;
    // Numbering goes depth first with a parent before its children: kids[0], kids[1], grandchild,
    // kids[2]. Hidden kids[2] has number 3, or none when only visible slices are asked for.
    const Case cases[] = {
        {-1, 1, {1}, nullptr, 3},  // a hidden child is skipped only when asked
        {-1, 1, {}, nullptr, 4},
        {-1, 0, {}, nullptr, 3},
        {-5, 0, {0}, nullptr, 3},
        {0, 1, {}, kids[0], 0},
        {1, 1, {}, kids[1], 0},
        {2, 1, {}, grandchild, 0},
        {3, 1, {}, kids[2], 0},
        {4, 1, {}, nullptr, 0},
        {2, 1, {1}, grandchild, 0},
        {3, 1, {1}, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " " + std::to_string(c.descend) + " " +
                     std::to_string(c.visible_only.size()));
        std::vector<int32_t> args = {h(p), pt.X, pt.Y, c.number, c.descend};
        args.insert(args.end(), c.visible_only.begin(), c.visible_only.end());
        const int32_t got = call(cmdSliceAtPixel, args);
        // A negative number asks for a count, and -5 acts like -1. From 0 up the result is a
        // handle, or 0 when there are too few matches.
        if (c.number <= -1) {
            EXPECT_EQ(got, c.want_count);
        } else {
            EXPECT_EQ(got, c.want ? h(c.want) : 0);
        }
    }
    expect_silent();

    // The given slice never matches itself.
    Slice* probe = kids[0];
    // The probe is skipped before numbering, so number 0 is kids[1]. The count of 2 includes the
    // hidden kids[2], and the visible-only argument brings it down to 1.
    EXPECT_EQ(call(cmdFindCollidingSlice, {h(p), h(probe), -1, 0}), 2);
    EXPECT_EQ(call(cmdFindCollidingSlice, {h(p), h(probe), -1, 0, 1}), 1);
    EXPECT_EQ(call(cmdFindCollidingSlice, {h(p), h(probe), 0, 0}), h(kids[1]));
    EXPECT_EQ(call(cmdFindCollidingSlice, {h(p), h(probe), 0, 1}), h(kids[1]));
    EXPECT_EQ(call(cmdFindCollidingSlice, {h(p), h(probe), 1, 1}), h(grandchild));
    expect_silent();
    // Here both bad handles are reported by one call, unlike in the collide and contains commands.
    call(cmdFindCollidingSlice, {7001, 7002, 0, 0});
    expect_reports({{"findcollidingslice: invalid slice handle 7001", 5},
                    {"findcollidingslice: invalid slice handle 7002", 5}});
    call(cmdSliceAtPixel, {7003, 0, 0, 0, 0});
    expect_reports({{"sliceatpixel: invalid slice handle 7003", 5}});
}

}  // namespace
}  // namespace cmdtest
