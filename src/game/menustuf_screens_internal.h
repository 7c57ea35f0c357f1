// What the modal menu screens share: their menu sounds, the mouse as a view
// page sees it, and the caterpillar sprites they pose. Only for
// menustuf_*.cpp and their tests.
#pragma once

#include <cstdint>

#include "foundation/numbers.h"
#include "slices/slices.h"

namespace menuscreens {

// UI colours these screens name beside those of gamedata/uicolors.h.
constexpr int32_t UI_TIME_BAR = 9;
constexpr int32_t UI_SPELL_DESCRIPTION = 15;

// MENUSOUND of gen word 173, 174 or 175.
void accept_sound();
void cancel_sound();
void cursor_sound();
// The general-data setting "/mouse/mouse_menus".
bool mouse_menus();
// The mouse position relative to a 320 x 200 view page centred in the
// visible page (COMPATPAGE): the screen position less the view's offset.
XYPAIR compat_mouse();
// The offset of that view within the visible page.
XYPAIR compat_offset();
bool in_rect(XYPAIR p, int32_t x, int32_t y, int32_t w, int32_t h);
// The sprite component of caterpillar walkabout n (HEROW), or null.
Slice* hero_walkabout(int32_t n);
// A slot 0..40 that holds a hero.
bool slot_holds_hero(int32_t slot);

}  // namespace menuscreens
