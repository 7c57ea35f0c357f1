// The minimap: the whole current map in one picture, with a blinking square
// where the party stands, until any key or button is pressed.
#include <span>

#include "backends/input.h"
#include "foundation/numbers.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/menustuf_screens.h"
#include "game/menustuf_screens_internal.h"
#include "game/moresubs.h"
#include "game/yetmore2.h"
#include "gamedata/boxes.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/minimap.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/platform.h"
#include "graphics/primitives.h"

using namespace menuscreens;

namespace {

constexpr int32_t MINIMAP_SCALED = 0;

}  // namespace

void MINIMAP(XYPAIR playerpos) {
    const int32_t algorithm = GEN[genMinimapAlgorithm];
    // The scaled picture blends colours, which 8-bit pages cannot show.
    if (algorithm == MINIMAP_SCALED) SWITCH_TO_32BIT_VPAGES();
    int32_t zoom = -1;
    Frame* picture = CREATEMINIMAP(std::span<const TILEMAP>(MAPTILES),
                                   std::span<TILESETDATA* const>(TILESETS), &PASS, zoom, algorithm);
    const Frame* vis = VPAGES[VPAGE];
    XYPAIR corner{0, 0};
    if (picture) {
        corner = {round_to_int32_saturating(vis->w / 2.0 - picture->w / 2.0),
                  round_to_int32_saturating(vis->h / 2.0 - picture->h / 2.0)};
        EDGEBOXSTYLE(corner.X - 2, corner.Y - 2, picture->w + 4, picture->h + 4, 0, VPAGE);
        FRAME_DRAW(picture, nullptr, corner.X, corner.Y, 1, false, VPAGE);
        FRAME_UNLOAD(&picture);
    }
    accept_sound();
    // In 64 bits: a loaded leader may stand anywhere in the 32-bit range,
    // and then the marker is off the page.
    const auto on_page = [zoom](int32_t pixel, int32_t at) {
        return clamp_to_int32(int64_t{round_to_int32_saturating(pixel / 20.0)} * zoom + at);
    };
    const XYPAIR marker{on_page(playerpos.X, corner.X), on_page(playerpos.Y, corner.Y)};
    SHOW_VIRTUAL_GAMEPAD();
    SETKEYS();
    int32_t tog = 0;
    for (;;) {
        SETWAIT(SPEEDCONTROL);
        SETKEYS();
        if (ANYKEYPRESSED(true, true, 1)) break;
        tog ^= 1;
        PLAYTIMER();
        if (zoom > 0)
            RECTANGLE(marker.X, marker.Y, zoom, zoom, tog == 0 ? 0 : UILOOK[UI_SELECTED], VPAGE);
        SETVISPAGE(VPAGE);
        DOWAIT();
    }
    SETKEYS();
    cancel_sound();
    SWITCH_TO_8BIT_VPAGES();
}
