// Shared by the tests of the menu screens: the modal sandbox over the striped
// backdrop, a fixture game with the walkabout sprites and mouse menus on,
// the heroes' walkabout slices, UI colour n = 100 + n and box style s in
// 200 + s / 220 + s, the collections from the game's files, and the menu
// sounds recorded at the audio front end (gen 173, 174 and 175 hold 73, 74
// and 75; sounds() holds each played effect + 1, the number MENUSOUND was
// given). Everything the screens change in the play state is put back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menustuf.h"
#include "game/menustuf_screens.h"
#include "game/walkabouts.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/genwords.h"
#include "gamedata/gfxdata_testing.h"
#include "graphics/frame.h"
#include "slices/slicetypes_testing.h"
#include "slices/sourceslices.h"
#include "support/channel_reports.h"
#include "support/modal_sandbox.h"
#include "support/reload_writer.h"
#include "support/scoped_hooks.h"
#include "support/slice_nodes.h"
#include "ui/modalseams.h"
#include "ui/plankmenu.h"

namespace menutest {

using qeltest::FixtureGame;
using qeltest::ReloadNode;

constexpr int SC_ESC = 1, SC_ENTER = 28, SC_SPACE = 57, SC_UP = 72, SC_DOWN = 80, SC_LEFT = 75,
              SC_RIGHT = 77, SC_PGUP = 73, SC_PGDN = 81, SC_F5 = 63, SC_F8 = 66;
constexpr int ACCEPT = 73, CANCEL = 74, CURSOR = 75;

class MenuScreenTest : public qeltest::ModalScreenTest, public qeltest::ChannelReports {
  protected:
    void SetUp() override {
        ModalScreenTest::SetUp();
        sounds().clear();
        for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
    }
    void TearDown() override {
        for (HEROWALKABOUT& w : HEROW) {
            if (w.SL) DeleteSlice(w.SL);
            w = HEROWALKABOUT{};
        }
        for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
        CHECKFATAL = false;
    }

    // Writes and opens the game (graphics, mouse menus on unless the test's
    // own general data says otherwise), then the colours and sounds above.
    void open(FixtureGame& g, bool mouse_menus = true) {
        g.put_graphics();
        if (!g.general_reld)
            g.general_reld =
                ReloadNode("general_data")
                    .add(ReloadNode("mouse").add(ReloadNode("mouse_menus").integer(mouse_menus)));
        game_.open(g);
        audiofile_hooks.sfx_played = [](int32_t num, int32_t, float) {
            sounds().push_back(num + 1);
        };
        GEN[genAcceptSound] = ACCEPT;
        GEN[genCancelSound] = CANCEL;
        GEN[genCursorSound] = CURSOR;
        slicetest::known_ui_colours();
    }
    // A hero in a party slot with the given name; active slots get the next
    // caterpillar walkabout, showing walkabout sprite set `pic`.
    void put_hero(int slot, int id, const std::string& name, int pic = 0) {
        GAM.HERO[slot].ID = id;
        GAM.HERO[slot].NAME = name;
        GAM.HERO[slot].PIC = pic;
        GAM.HERO[slot].PAL = -1;  // the default palette, as the walkabouts below get it
    }
    // The walkabouts of the active heroes, in slot order, as the caterpillar has them.
    void make_walkabouts() {
        int n = 0;
        for (int s = 0; s < 4; s++) {
            if (GAM.HERO[s].ID < 0) continue;
            HEROW[n].SL = CREATE_WALKABOUT_SLICES(nullptr);
            SET_WALKABOUT_SPRITE(HEROW[n].SL, GAM.HERO[s].PIC, -1);
            n++;
        }
    }
    static std::vector<int32_t>& sounds() {
        static std::vector<int32_t> s;
        return s;
    }
    // The frames presented so far, oldest first.
    std::vector<std::vector<uint8_t>> frames() {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& p : m.backend().presents) out.push_back(p.pixels8);
        return out;
    }
    // A 320 x 200 page holding the backdrop the screen opened over.
    int32_t backdrop_page() {
        const int32_t page = ALLOCATEPAGE(320, 200);
        Frame* f = VPAGES[page];
        for (int y = 0; y < 200; y++) std::copy_n(&backdrop[y * 320], 320, f->image + y * f->pitch);
        return page;
    }
    // The pixels of a composed page, which is freed.
    static std::vector<uint8_t> take_page(int32_t page) {
        std::vector<uint8_t> out = qeltest::ModalSandbox::pixels(page);
        FREEPAGE(page);
        return out;
    }
    // Where two frames differ, at most 8 places, for a readable failure.
    static std::string diff(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
        if (got.size() != want.size())
            return "sizes " + std::to_string(got.size()) + " / " + std::to_string(want.size());
        std::string out;
        int n = 0;
        for (size_t i = 0; i < got.size() && n < 8; i++)
            if (got[i] != want[i]) {
                out += "(" + std::to_string(i % 320) + "," + std::to_string(i / 320) +
                       "): " + std::to_string(got[i]) + " not " + std::to_string(want[i]) + "; ";
                n++;
            }
        return out;
    }
    // A left click at p: pressed one tick, released the next.
    void tap(XYPAIR p) {
        mouse_tick(p, MOUSELEFT);
        mouse_tick(p, 0);
    }
    // A tick with the mouse at p and these buttons held.
    qeltest::TickInput& mouse_tick(XYPAIR p, int buttons) {
        qeltest::TickInput& t = m.tick();
        t.mouse = p;
        t.buttons = buttons;
        return t;
    }

    qeltest::ColourState colours_;
    qeltest::OpenFixtureGame game_;
    qeltest::ScopedHooks<GameServiceHooks> service_{game_service_hooks};
    qeltest::ScopedHooks<MenuScreenHooks> screens_{menuscreen_hooks};
    qeltest::ScopedHooks<ModalHooks> modal_{modal_hooks};
};

}  // namespace menutest
