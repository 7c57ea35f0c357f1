/*
 * Holds the battle's globals and the record methods that need code. Stat numbers are turned into
 * fields, found items are merged into a fixed table, and a slot's geometry is read from and
 * written to its slices, so no second copy can fall out of step. The fade lengths build on the
 * width and height accessors.
 */
#include "game/battle_udts.h"

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "graphics/dissolve.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"

BATTLESTATE* BATTL = nullptr;
BattleSlots* BATTLE_SLOTS = nullptr;
std::vector<ATTACKQUEUE> ATKQ(16);
int32_t BSTACKSTART = 0;

namespace {

int32_t stat_scratch = 0;

// Indexed by stat number minus STAT_COUNT, so the order must follow BATTLEREGISTER: stat 14 gives
// index 2, STUN.
constexpr int32_t BATTLESTATROW::* kRegisters[4] = {&BATTLESTATROW::POISON, &BATTLESTATROW::REGEN,
                                                    &BATTLESTATROW::STUN, &BATTLESTATROW::MUTE};

}  // namespace

int32_t& BATTLESTATROW::STA(int32_t i) {
    if (i >= STAT_COUNT && i < BATTLE_STAT_COUNT) return this->*kRegisters[i - STAT_COUNT];
    if (i >= 0 && i < STAT_COUNT) return STATS::STA(i);
    showbug("BATTLESTATS.STA: invalid stat " + std::to_string(i));
    // The scratch word is shared by all rows, so it is cleared to keep an earlier stray write from
    // being read back.
    stat_scratch = 0;
    return stat_scratch;
}

int32_t BATTLESTATROW::STA(int32_t i) const {
    if (i >= STAT_COUNT && i < BATTLE_STAT_COUNT) return this->*kRegisters[i - STAT_COUNT];
    return STATS::STA(i);
}

// Claiming an unused entry sets its ID first, so the next test matches it. With {5, 2} then an
// empty entry, adding one of item 7 passes the first and leaves {7, 1} in the second. Used entries
// must stay in front, since the first empty one is taken before any later match.
void REWARDSSTATE::ADD_ITEM(int32_t item, int32_t count) {
    for (REWARDSSTATEITEM& entry : FOUND) {
        if (entry.NUM == 0) entry.ID = item;
        if (entry.ID == item) {
            entry.NUM += count;
            return;
        }
    }
    DEBUG("Found items array full!");
}

// ---- BATTLESPRITE's properties ---------------------------------------------------------------

XYPAIR BATTLESPRITE::POS() const {
    return SL ? XYPAIR{SL->X, SL->Y} : XYPAIR{0, 0};
}

void BATTLESPRITE::POS(XYPAIR pos) {
    if (!SL) return;
    SL->X = pos.X;
    SL->Y = pos.Y;
}

int32_t BATTLESPRITE::X() const {
    return SL ? SL->X : 0;
}

void BATTLESPRITE::X(int32_t x) {
    if (SL) SL->X = x;
}

int32_t BATTLESPRITE::Y() const {
    return SL ? SL->Y : 0;
}

void BATTLESPRITE::Y(int32_t y) {
    if (SL) SL->Y = y;
}

// The height is the sprite's position upward; either end of the range
// turns into the other's nearest value.
int32_t BATTLESPRITE::Z() const {
    // Widened before negating because minus -2147483648 does not fit in 32 bits.
    return SPRITE ? clamp_to_int32(-int64_t{SPRITE->Y}) : 0;
}

void BATTLESPRITE::Z(int32_t z) {
    if (SPRITE) SPRITE->Y = clamp_to_int32(-int64_t{z});
}

XYPAIR BATTLESPRITE::SIZE() const {
    return SL ? XYPAIR{SL->Width, SL->Height} : XYPAIR{0, 0};
}

void BATTLESPRITE::SIZE(XYPAIR size) {
    if (!SL) return;
    SL->Width = size.W;
    SL->Height = size.H;
}

int32_t BATTLESPRITE::W() const {
    return SL ? SL->Width : 0;
}

void BATTLESPRITE::W(int32_t w) {
    if (SL) SL->Width = w;
}

int32_t BATTLESPRITE::H() const {
    return SL ? SL->Height : 0;
}

void BATTLESPRITE::H(int32_t h) {
    if (SL) SL->Height = h;
}

int32_t BATTLESPRITE::FRAME() const {
    if (!SPRITE || SPRITE->SliceType != slSprite || !SPRITE->SliceData) return 0;
    return GetSpriteSliceData(SPRITE)->Frame;
}

void BATTLESPRITE::FRAME(int32_t frame) {
    if (SPRITE) ChangeSpriteSlice(SPRITE, SPRTYPEINVALID, -1, -2, frame);
}

int32_t BATTLESPRITE::DEATHTIME() const {
    // Without an SL slice, W() and H() are 0 and the default is asked for that size.
    return _DEATHTIME >= 1 ? _DEATHTIME : DEFAULT_DISSOLVE_TIME(DEATHTYPE, W(), H());
}

int32_t BATTLESPRITE::APPEARTIME() const {
    return _APPEARTIME >= 1 ? _APPEARTIME : DEFAULT_DISSOLVE_TIME(APPEARTYPE, W(), H());
}
