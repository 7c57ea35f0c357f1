// Text boxes, game-data text into script strings, and text input.
#include <algorithm>
#include <string>

#include "backends/textinput.h"
#include "foundation/array.h"
#include "foundation/common.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "foundation/util.h"
#include "game/embedtext.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/menustuf_screens.h"
#include "game/textbox.h"
#include "gamedata/gamestrings.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/loading.h"
#include "gamedata/scripterr.h"
#include "gamedata/textboxes.h"
#include "gamedata/tilemaps.h"
#include "graphics/platform.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "scriptcommands/scriptcommands_world.h"
#include "ui/pickers.h"

namespace {

// Carries out the script commands that show and query text boxes, copy names and captions from the
// game data into script strings, and take typed text. The bodies read their arguments from RETVALS
// and answer through SCRIPTRET, a script string or the play state; the table at the end binds
// command numbers to them. A body that works on a script string resolves it first and gives up on
// null before doing anything else. A box request may be loaded at once or wait in GAM.WANT.BOX,
// depending on IMMEDIATE_SHOWTEXTBOX, so showing and querying must treat that mode alike.
constexpr int32_t LAST_GLOBAL_STRING = 309;
constexpr int32_t GLOBAL_STRING_MAX_LENGTH = 255;

void cmd_showtextbox(int32_t) {
    // Anything below 1 becomes 0, meaning no request, so asking for box -5 or 0 also drops a box
    // that is still waiting.
    GAM.WANT.BOX = std::max(0, RETVALS[0]);
    // In immediate mode the box is loaded here and the request cleared, so that it does not stay
    // pending as well.
    if (IMMEDIATE_SHOWTEXTBOX() && GAM.WANT.BOX > 0) {
        LOADSAY(GAM.WANT.BOX);
        GAM.WANT.BOX = 0;
    }
}

void cmd_boxadvance(int32_t cmdid) {
    // Commands 84 and 85 share this body: 84 sets the suspend bit and 85 clears it.
    SETBIT(GEN, genSuspendBits, suspendBoxAdvance, cmdid == 84 ? 1 : 0);
}

void cmd_advancetextbox(int32_t) {
    ADVANCE_TEXT_BOX();
}

void cmd_currenttextbox(int32_t) {
    SCRIPTRET = -1;
    if (TXT.SHOWING != NO) SCRIPTRET = TXT.ID;
    // A waiting request wins over the box on screen: with box 3 showing and box 7 waiting the
    // result is 7. With neither, -1 remains.
    if (!IMMEDIATE_SHOWTEXTBOX() && GAM.WANT.BOX > 0) SCRIPTRET = GAM.WANT.BOX;
}

void cmd_textboxspeaker(int32_t) {
    // The speaker comes back negated and shifted by one: a SAYER of 0 gives -1 and a SAYER of 4
    // gives -5.
    SCRIPTRET = -1 - TXT.SAYER;
}

void cmd_showvalue(int32_t) {
    GAM.SHOWSTRING = std::to_string(RETVALS[0]);
}

void cmd_shownovalue(int32_t) {
    GAM.SHOWSTRING.clear();
}

// ---- Game-data text ---------------------------------------------------------------------------

// Copies what read gives into argument 0's string once the string and then
// the record's check passed; the result is 1 then.
template <typename Check, typename Read>
void copy_into_string(Check check, Read read) {
    std::string* s = PLOTSTR_ARG(0);
    // The test stops at the first failure, so the record is not checked when the string is bad.
    // After a failure both the string and SCRIPTRET are as they were.
    if (!s || !check()) return;
    *s = read();
    SCRIPTRET = 1;
}

void cmd_getheroname(int32_t) {
    // The check covers the slot's range only, so an empty party slot passes and whatever name it
    // holds is copied.
    copy_into_string([] { return VALID_HERO_PARTY(RETVALS[1]); }, [] { return GAM.HERO[RETVALS[1]].NAME; });
}

void cmd_setheroname(int32_t) {
    std::string* s = PLOTSTR_ARG(0);
    if (!s || !VALID_HERO_PARTY(RETVALS[1])) return;
    GAM.HERO[RETVALS[1]].NAME = *s;
    SCRIPTRET = 1;
}

void cmd_getitemname(int32_t cmdid) {
    // Command 206 reads the name and 557, the other number bound to this body, the description.
    copy_into_string([] { return VALID_ITEM(RETVALS[1]); },
                     [cmdid] { return cmdid == 206 ? READITEMNAME(RETVALS[1]) : READITEMDESCRIPTION(RETVALS[1]); });
}

void cmd_getmapname(int32_t) {
    copy_into_string([] { return VALID_MAP(RETVALS[1]); }, [] { return GETMAPNAME(RETVALS[1]); });
}

// 0-based attack numbers, but the record one higher: scripts rely on it.
void cmd_getattackname(int32_t) {
    // This range test reports nothing: a number outside it leaves the string and the result alone,
    // unlike the attack ID check below.
    copy_into_string([] { return RETVALS[1] >= 0 && RETVALS[1] <= GEN[genLastAttack]; },
                     [] { return READATTACKNAME(RETVALS[1] + 1); });
}

bool valid_attack_id(int32_t level) {
    // The upper limit is one above the last record because these ids start at 1: with a last
    // record of 9, ids 1 to 10 pass and 10 reads record 9.
    return BOUND_ARG(RETVALS[1], 1, GEN[genLastAttack] + 1, "attack ID", nullptr, level);
}

// 1-based attack ids, the record one lower.
void cmd_readattackname(int32_t) {
    copy_into_string([] { return valid_attack_id(4); }, [] { return READATTACKNAME(RETVALS[1] - 1); });
}

void cmd_readattackcaption(int32_t) {
    // copy_into_string would report a bad string at level 4; this command reports both of its
    // arguments at level 5, so it takes the steps itself.
    std::string* s = PLOTSTR_ARG(0, 5);
    if (!s || !valid_attack_id(5)) return;
    *s = READATTACKCAPTION(RETVALS[1] - 1);
    SCRIPTRET = 1;
}

void cmd_getglobalstring(int32_t) {
    copy_into_string([] { return RETVALS[1] >= 0 && RETVALS[1] <= LAST_GLOBAL_STRING; },
                     [] { return READGLOBALSTRING(RETVALS[1], "", GLOBAL_STRING_MAX_LENGTH); });
}

void cmd_getsongname(int32_t) {
    std::string* s = PLOTSTR_ARG(0);
    // SCRIPTRET is not set here, so a script can't tell from the result whether a name was copied.
    if (s && RETVALS[1] >= 0) *s = GETSONGNAME(RETVALS[1], false);
}

// Strip, then expand, as the flags ask.
void finish_box_text(std::string& s, bool expand, bool strip) {
    // Stripping has to come first: it then touches only the stored text, and spaces brought in by
    // an expanded code survive.
    if (strip) s = TRIM_SPACES(s);
    if (expand) EMBEDTEXT(s, 0, -1);
}

void cmd_stringfromtextbox(int32_t) {
    std::string* s = PLOTSTR_ARG(0);
    if (!s) return;
    TEXTBOX box;
    // The box number is clamped, not refused: with a last box of 20, a request for 25 reads box
    // 20.
    LOADTEXTBOX(box, BOUND(RETVALS[1], 0, GEN[genLastTextBox]));
    // An empty box must leave here, since the clamp below would have -1 as its upper limit and
    // there would be no line to index.
    if (box.TEXT.empty()) {
        s->clear();
        return;
    }
    const int32_t line = BOUND(RETVALS[2], 0, static_cast<int32_t>(box.TEXT.size()) - 1);
    *s = box.TEXT[line];
    finish_box_text(*s, true, true);
}

bool valid_textbox(int32_t box) {
    return BOUND_ARG(box, 0, GEN[genLastTextBox], "textbox", nullptr, 5);
}

void cmd_textboxline(int32_t) {
    std::string* s = PLOTSTR_ARG(0, 5);
    if (!s || !valid_textbox(RETVALS[1])) return;
    const int32_t line = RETVALS[2];
    if (line < 0) {
        SCRIPTERR("textbox line: invalid line number " + std::to_string(line), 5);
        return;
    }
    TEXTBOX box;
    LOADTEXTBOX(box, RETVALS[1]);
    *s = static_cast<size_t>(line) < box.TEXT.size() ? box.TEXT[line] : std::string();
    finish_box_text(*s, RETVALS[3] != 0, RETVALS[4] != 0);
}

void cmd_textboxtext(int32_t) {
    std::string* s = PLOTSTR_ARG(0, 5);
    if (!s || !valid_textbox(RETVALS[1])) return;
    TEXTBOX box;
    LOADTEXTBOX(box, RETVALS[1]);
    *s = TEXTBOX_LINES_TO_STRING(box, "\n");
    // The lines are joined before this call, so stripping works on the whole text and not on each
    // line.
    finish_box_text(*s, RETVALS[2] != 0, RETVALS[3] != 0);
}

void cmd_expandstring(int32_t) {
    std::string* s = PLOTSTR_ARG(0);
    if (!s) return;
    // The string's ID is the result even when the slot is then refused and the text stays
    // unexpanded.
    SCRIPTRET = RETVALS[0];
    const int32_t slot = GET_OPTIONAL_ARG(1, 0);
    if (slot != 0 && !scriptcommands::VALID_SAVE_SLOT(slot)) return;
    // Scripts count save slots from 1, so slot 3 goes on as 2, and the default 0 as -1, the value
    // finish_box_text passes too.
    EMBEDTEXT(*s, 0, slot - 1);
}

// ---- Text input -------------------------------------------------------------------------------

void cmd_enableinputtext(int32_t) {
    GAM.GETINPUTTEXT_ENABLED = to_flag(RETVALS[0] != 0);
}

void cmd_inputtextenabled(int32_t) {
    SCRIPTRET = GAM.GETINPUTTEXT_ENABLED != NO ? 1 : 0;
}

void cmd_getinputtext(int32_t) {
    std::string* s = PLOTSTR_ARG(0);
    if (!s) return;
    if (GAM.GETINPUTTEXT_ENABLED == NO) {
        SCRIPTERR("'get input text' needs to be enabled with 'enable input text'", 5);
        return;
    }
    *s = GETINPUTTEXT();
}

void touch_keyboard(std::string& s, int32_t max_length) {
    // The virtual gamepad is hidden for as long as the keyboard is up; its display is updated only
    // once the text is back.
    HIDE_VIRTUAL_GAMEPAD();
    s = TOUCH_VIRTUAL_KEYBOARD(s, max_length, "");
    UPDATE_VIRTUAL_GAMEPAD_DISPLAY();
}

void cmd_inputstring(int32_t) {
    std::string* s = PLOTSTR_ARG(0);
    if (!s) return;
    // Declared after the string check, so a bad argument never stops the profiler's clock; the
    // destructor ends the pause on leaving the body.
    ModalScreenTiming timing;
    // The third argument reaches only the gamepad keyboard; the touch keyboard takes just the text
    // and its maximum length.
    if (RUNNING_ON_MOBILE()) {
        GAM.PAD.BEING_SHOWN = NO;
        touch_keyboard(*s, RETVALS[1]);
    } else {
        *s = GAMEPAD_VIRTUAL_KEYBOARD(*s, RETVALS[1], RETVALS[2]);
    }
}

void cmd_touchkeyboardinput(int32_t) {
    std::string* s = PLOTSTR_ARG(0);
    if (!s) return;
    ModalScreenTiming timing;
    touch_keyboard(*s, RETVALS[1]);
}

// The bodies behind 84 and 85 and behind 206 and 557 compare the command number, so renumbering
// those entries means changing the bodies too.
constexpr ScriptCommandEntry TEXTBOX_COMMANDS[] = {
    {11, cmd_showtextbox},
    {77, cmd_showvalue},
    {79, cmd_shownovalue},
    {84, cmd_boxadvance},
    {85, cmd_boxadvance},
    {86, cmd_advancetextbox},
    {204, cmd_getheroname},
    {205, cmd_setheroname},
    {206, cmd_getitemname},
    {207, cmd_getmapname},
    {208, cmd_getattackname},
    {209, cmd_getglobalstring},
    {233, cmd_getsongname},
    {240, cmd_stringfromtextbox},
    {241, cmd_expandstring},
    {320, cmd_currenttextbox},
    {468, cmd_readattackname},
    {526, cmd_readattackcaption},
    {529, cmd_textboxline},
    {531, cmd_getinputtext},
    {532, cmd_enableinputtext},
    {533, cmd_inputtextenabled},
    {556, cmd_inputstring},
    {557, cmd_getitemname},
    {599, cmd_touchkeyboardinput},
    {626, cmd_textboxtext},
    {675, cmd_textboxspeaker},
};

}  // namespace

void register_textbox_commands() {
    REGISTER_SCRIPT_COMMANDS("textboxes", TEXTBOX_COMMANDS);
}
