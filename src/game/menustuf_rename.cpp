// Renaming a hero: the prompt box over the current screen, typed at the
// keyboard; the gamepad's character grid on a console and the on-screen
// keyboard on a mobile device.
#include <algorithm>
#include <string>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/menustuf_screens.h"
#include "game/menustuf_screens_internal.h"
#include "game/moresubs.h"
#include "game/yetmore2.h"
#include "gamedata/boxes.h"
#include "gamedata/fades.h"
#include "gamedata/gamestrings.h"
#include "gamedata/heroes.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/platform.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "ui/pickers.h"
#include "ui/stredit.h"

using namespace menuscreens;

namespace {

bool on_console() {
    return menuscreen_hooks.running_on_console ? menuscreen_hooks.running_on_console()
                                               : RUNNING_ON_CONSOLE();
}
bool on_mobile() {
    return menuscreen_hooks.running_on_mobile ? menuscreen_hooks.running_on_mobile()
                                              : RUNNING_ON_MOBILE();
}

// Starts from the held page on every call, so the text of the tick before is wiped before the new
// name is drawn.
void draw_prompt(int32_t holdpage, const std::string& prompt, const std::string& name,
                 int32_t field_w) {
    COPYPAGE(holdpage, VPAGE);
    const Frame* f = VPAGES[VPAGE];
    const int32_t cx = f->w / 2, cy = f->h / 2;
    CENTERBOX(cx, cy, 168, 32, 1, VPAGE);
    EDGEPRINT(prompt, POS_CENTRE, cy - 10, UILOOK[UI_TEXT], VPAGE);
    RECTANGLE((f->w - field_w) / 2, cy + 1, field_w, 10, UILOOK[UI_HIGHLIGHT_A], VPAGE);
    EDGEPRINT(name, POS_CENTRE, cy, UILOOK[UI_MENU_ITEM], VPAGE);
}

// The desktop prompt's loop; true when a name was accepted.
bool type_name(std::string& name, const std::string& oldname, const std::string& prompt,
               int32_t limit, bool escapable, int32_t holdpage) {
    // Eight pixels a character, wide enough for an old name longer than the limit: a limit of 16
    // with a 20-letter name gives 160 pixels.
    const int32_t field_w = 8 * std::max<int32_t>(limit, static_cast<int32_t>(oldname.size()));
    SHOW_VIRTUAL_KEYBOARD();
    bool accepted = false;
    for (;;) {
        SETWAIT(SPEEDCONTROL);
        SETKEYS(true);
        PLAYTIMER();
        // Space is a use key, but here it types a space.
        if (KEYVAL(ctlUse) > 1 && KEYVAL(scSpace) == 0) {
            // An empty name is refused with the cancel sound and the prompt stays open.
            if (!name.empty()) {
                accepted = true;
                break;
            }
            cancel_sound();
        }
        if (KEYVAL(ctlCancel) > 1) {
            // The old name comes back even when the prompt cannot be escaped; the loop then goes
            // on with that name in the field.
            name = oldname;
            cancel_sound();
            if (escapable) break;
        }
        // name is the hero's own NAME, passed by reference, so each keystroke changes the hero at
        // once. That is why cancelling has to copy oldname back.
        STRGRABBER(name, limit);
        draw_prompt(holdpage, prompt, name, field_w);
        SETVISPAGE(VPAGE);
        DOWAIT();
    }
    HIDE_VIRTUAL_KEYBOARD();
    return accepted;
}

}  // namespace

bool RENAMEHERO(int32_t who, bool escapable) {
    if (!slot_holds_hero(who)) {
        DEBUG("renamehero: no hero in slot " + std::to_string(who));
        return false;
    }
    HEROSTATE& hero = GAM.HERO[who];
    HERODEF def;
    LOADHERODATA(def, hero.ID);
    // A hero without a positive limit of its own gets 16 characters.
    const int32_t limit = def.MAX_NAME_LEN > 0 ? def.MAX_NAME_LEN : 16;
    const std::string prompt = READGLOBALSTRING(137, "Name the Hero", 20);
    const std::string oldname = hero.NAME;
    // If the screen is faded out on entry, it is faded in for the prompt and out again at the end,
    // so the caller finds it as it left it.
    const bool faded_in_here = !FADESTATE;
    if (faded_in_here) {
        SETVISPAGE(VPAGE);
        FADEIN();
    }
    const int32_t holdpage = DUPLICATEPAGE(VPAGE);
    // Only the desktop prompt can turn this false. On a console or mobile device whatever the
    // keyboard returns is stored and counts as accepted.
    bool accepted = true;
    if (on_console()) {
        hero.NAME = GAMEPAD_VIRTUAL_KEYBOARD(hero.NAME, limit, -1);
    } else if (on_mobile()) {
        HIDE_VIRTUAL_GAMEPAD();
        GAM.PAD.BEING_SHOWN = NO;
        hero.NAME = TOUCH_VIRTUAL_KEYBOARD(hero.NAME, limit, prompt);
    } else {
        accepted = type_name(hero.NAME, oldname, prompt, limit, escapable, holdpage);
    }
    if (accepted) accept_sound();
    if (faded_in_here) FADEOUT(UILOOK[UI_FADE_NEW_GAME]);
    // All three ways of typing meet here, so the page held above is freed once.
    FREEPAGE(holdpage);
    return accepted;
}
