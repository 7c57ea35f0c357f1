// What the shop and equip screens share: the start of their ticks, their
// pages, and item records read whole. Only for src/game/menustuf_*.cpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "backends/input.h"
#include "game/game.h"
#include "game/moresubs.h"
#include "game/yetmore2.h"
#include "gamedata/general.h"
#include "gamedata/items.h"
#include "graphics/allmodex.h"

namespace menustuf {

// The start of one tick: the frame deadline, the input, the flash toggle and play time.
inline void tick_start(int32_t& tog) {
    SETWAIT(SPEEDCONTROL);
    SETKEYS(false);
    tog ^= 1;
    PLAYTIMER();
}

// The drawing page (a 320 x 200 view centred in VPAGE) and a held copy of
// the picture the screen opened over; both are freed with the object.
struct HeldScreen {
    int32_t page = COMPATPAGE();
    int32_t hold = ALLOCATEPAGE();
    HeldScreen() { COPYPAGE(VPAGE, hold); }
    ~HeldScreen() {
        FREEPAGE(page);
        FREEPAGE(hold);
    }
    HeldScreen(const HeldScreen&) = delete;
    HeldScreen& operator=(const HeldScreen&) = delete;
    // The held picture back onto the visible page, to draw over.
    void restore() const { COPYPAGE(hold, VPAGE); }
};

// An item's whole record, at least this engine's length so that every word
// read exists; zeros for -1 (no item).
inline std::vector<int32_t> item_record(int32_t item) {
    std::vector<int32_t> buf(static_cast<size_t>(std::max(DIMBINSIZE(12) + 1, 239)), 0);
    if (item >= 0) LOADITEMDATA(buf, item);
    return buf;
}

}  // namespace menustuf
