// Rectangle, text, ellipse and line slices.
#include "scriptcommands/scriptcommands_sliceshapes.h"

#include <cstdint>

#include "foundation/errors.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/uicolors.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_slices_internal.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/textslice.h"

using namespace slicecmd;

namespace {

// ChangeRectangleSlice's values that keep a property.
constexpr int32_t KEEP_STYLE = -2, KEEP_COLOR = -99, KEEP_BORDER = BORDERUNDEF, KEEP_TRANS = TRANSUNDEF,
                  KEEP_FUZZ = 0, KEEP_RAW_BORDER = -3;
// The fuzz factor stored with the two translucencies that do not use it.
constexpr int32_t UNUSED_FUZZ = 50;
// What getrectborder gives while a raw box border is drawn.
constexpr int32_t RAW_BORDER_IN_USE = -99;
// Other keep-values of the change operations.
constexpr int32_t KEEP_TEXT_COLOR = -99, KEEP_TEXT_FLAG = -2, KEEP_ELLIPSE_COLOR = -1;

// Accepts a palette index from 0 to 255. Both bounds matter to the callers: the keep values -99
// and -1 fail here, so a script cannot pass one off as a colour and have the change operation skip
// it.
bool palette_color(int32_t col, const char* what) {
    return BOUND_ARG(col, 0, 255, what, nullptr, 4);
}

// ---- Rectangles ----

RectangleSliceData* rect(int32_t handle) {
    // The validator must pass before PLOTSLICES is indexed. Callers get a pointer into the slice's
    // own data, or null, in which case they return with SCRIPTRET as it was.
    return VALID_PLOTRECT(handle) ? PLOTSLICES[handle]->RectData() : nullptr;
}

void cmd_createrect(int32_t) {
    Slice* sl = new_script_slice(slRectangle);
    // Without a script layer there is no slice to fill, so the command ends with no handle made
    // and SCRIPTRET untouched.
    if (!sl) return;
    sl->Width = RETVALS[0];
    sl->Height = RETVALS[1];
    // A bad style does not stop the creation: with 15 the rectangle keeps the look it was made
    // with and still gets its size and a handle. The lowest accepted style, -1, is a real value;
    // the keep value is -2.
    if (BOUND_ARG(RETVALS[2], -1, 14, "style", nullptr, 4)) ChangeRectangleSlice(sl, RETVALS[2]);
    SCRIPTRET = CREATE_PLOTSLICE_HANDLE(sl);
}

void cmd_sliceisrect(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = truth(sl->SliceType == slRectangle);
}

void cmd_getrectstyle(int32_t) {
    if (RectangleSliceData* dat = rect(RETVALS[0])) SCRIPTRET = dat->Style;
}
void cmd_setrectstyle(int32_t) {
    // The range starts one above KEEP_STYLE (-2), so a script cannot reach the keep value through
    // this setter.
    if (BOUND_ARG(RETVALS[1], -1, 14, "style", nullptr, 4))
        CHANGE_RECT_PLOTSLICE(RETVALS[0], RETVALS[1], KEEP_COLOR, KEEP_COLOR, KEEP_BORDER, KEEP_TRANS, KEEP_FUZZ,
                              KEEP_RAW_BORDER);
}
void cmd_getrectfgcol(int32_t) {
    if (RectangleSliceData* dat = rect(RETVALS[0])) SCRIPTRET = dat->FgCol;
}
// CHANGE_RECT_PLOTSLICE takes the background before the foreground, so the new colour goes into
// the second colour place and KEEP_COLOR into the first.
void cmd_setrectfgcol(int32_t) {
    if (palette_color(RETVALS[1], "fgcol"))
        CHANGE_RECT_PLOTSLICE(RETVALS[0], KEEP_STYLE, KEEP_COLOR, RETVALS[1], KEEP_BORDER, KEEP_TRANS, KEEP_FUZZ,
                              KEEP_RAW_BORDER);
}
void cmd_getrectbgcol(int32_t) {
    if (RectangleSliceData* dat = rect(RETVALS[0])) SCRIPTRET = dat->BgCol;
}
void cmd_setrectbgcol(int32_t) {
    if (palette_color(RETVALS[1], "bgcol"))
        CHANGE_RECT_PLOTSLICE(RETVALS[0], KEEP_STYLE, RETVALS[1], KEEP_COLOR, KEEP_BORDER, KEEP_TRANS, KEEP_FUZZ,
                              KEEP_RAW_BORDER);
}
void cmd_getrectborder(int32_t) {
    // While a raw border is in use the Border field does not describe what is drawn, so -99 is
    // given instead. That number lies below the range setrectborder accepts, so handing the result
    // back to it is refused.
    if (RectangleSliceData* dat = rect(RETVALS[0]))
        SCRIPTRET = dat->Use_Raw_Box_Border != NO ? RAW_BORDER_IN_USE : dat->Border;
}
void cmd_setrectborder(int32_t) {
    if (BOUND_ARG(RETVALS[1], -2, BOXSTYLE_COUNT - 1, "border", nullptr, 4))
        CHANGE_RECT_PLOTSLICE(RETVALS[0], KEEP_STYLE, KEEP_COLOR, KEEP_COLOR, RETVALS[1], KEEP_TRANS, KEEP_FUZZ,
                              KEEP_RAW_BORDER);
}
void cmd_setrectrawborder(int32_t) {
    // The upper bound is read from the game's general data at each call, so it follows the loaded
    // game. The lower bound of -2 stays one above KEEP_RAW_BORDER (-3).
    if (BOUND_ARG(RETVALS[1], -2, GEN[genLastBoxBorder], "raw border", nullptr, 4))
        CHANGE_RECT_PLOTSLICE(RETVALS[0], KEEP_STYLE, KEEP_COLOR, KEEP_COLOR, KEEP_BORDER, KEEP_TRANS, KEEP_FUZZ,
                              RETVALS[1]);
}
void cmd_getrectrawborder(int32_t) {
    RectangleSliceData* dat = rect(RETVALS[0]);
    if (!dat) return;
    // The raw border takes precedence; the Border field is looked at when no raw one is in use.
    if (dat->Use_Raw_Box_Border != NO) {
        SCRIPTRET = dat->Raw_Box_Border;
    } else if (dat->Border >= 0 && dat->Border < BOXSTYLE_COUNT) {
        // BOXLOOK holds the border one higher than the raw number, so an entry of 5 gives 4 and an
        // entry of 0 gives -1, meaning no raw border. The range test above keeps the index inside
        // the table.
        SCRIPTRET = BOXLOOK[dat->Border].BORDER - 1;
    } else {
        // A Border outside the box styles has no BOXLOOK row to look up, so its own value is the
        // answer.
        SCRIPTRET = dat->Border;
    }
}
void cmd_getrecttrans(int32_t) {
    if (RectangleSliceData* dat = rect(RETVALS[0])) SCRIPTRET = dat->Translucent;
}
void cmd_setrecttrans(int32_t) {
    if (BOUND_ARG(RETVALS[1], 0, 2, "transparency", nullptr, 4))
        CHANGE_RECT_PLOTSLICE(RETVALS[0], KEEP_STYLE, KEEP_COLOR, KEEP_COLOR, KEEP_BORDER, RETVALS[1], KEEP_FUZZ,
                              KEEP_RAW_BORDER);
}
void cmd_getrectfuzziness(int32_t) {
    RectangleSliceData* dat = rect(RETVALS[0]);
    if (!dat) return;
    // The stored factor counts for neither hollow nor opaque: setrectfuzziness stores 50 with
    // both. Reading FuzzFactor there would give 50 where the script had set 0 or 100.
    switch (dat->Translucent) {
        case TRANSHOLLOW: SCRIPTRET = 0; break;
        case TRANSOPAQUE: SCRIPTRET = 100; break;
        default: SCRIPTRET = dat->FuzzFactor; break;
    }
}
void cmd_setrectfuzziness(int32_t) {
    // The handle is tested first, and it must be, since the slice is taken straight from
    // PLOTSLICES below. The percentage is tested once the handle has passed.
    if (!rect(RETVALS[0]) || !BOUND_ARG(RETVALS[1], 0, 100, "fuzziness percentage", nullptr, 5)) return;
    const int32_t percent = RETVALS[1];
    // The ends of the scale are modes of their own: 0 is hollow, 100 is opaque, and 1 to 99 are
    // fuzzy with the percentage as factor. So 35 stores TRANSFUZZY with 35, and 100 stores
    // TRANSOPAQUE with 50. A factor of 0 is never passed on, as it would read as KEEP_FUZZ.
    const int32_t trans = percent == 0 ? TRANSHOLLOW : percent == 100 ? TRANSOPAQUE : TRANSFUZZY;
    ChangeRectangleSlice(PLOTSLICES[RETVALS[0]], KEEP_STYLE, KEEP_COLOR, KEEP_COLOR, KEEP_BORDER, trans,
                         trans == TRANSFUZZY ? percent : UNUSED_FUZZ);
}

// ---- Text ----

Slice* text(int32_t handle) {
    // Unlike rect(), this hands back the slice and not its data, because ChangeTextSlice works on
    // the slice; the getters go on to TextData() themselves.
    return VALID_PLOTTEXTSLICE(handle) ? PLOTSLICES[handle] : nullptr;
}

void cmd_createtext(int32_t) {
    if (Slice* sl = new_script_slice(slText)) SCRIPTRET = CREATE_PLOTSLICE_HANDLE(sl);
}
void cmd_sliceistext(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = truth(sl->SliceType == slText);
}
void cmd_setslicetext(int32_t) {
    Slice* sl = text(RETVALS[0]);
    // The string id is tested once the handle has passed, so a bad handle ends the command before
    // the id is looked at.
    if (sl && VALID_PLOTSTR(RETVALS[1], 4)) ChangeTextSlice(sl, PLOTSTR[RETVALS[1]].S);
}
void cmd_stringfromtextslice(int32_t) {
    // The arguments run the other way round from setslicetext: the string id comes first, then the
    // slice. The string is overwritten after both have passed, so a failed call leaves its old
    // contents.
    if (!VALID_PLOTSTR(RETVALS[0], 5)) return;
    if (Slice* sl = text(RETVALS[1])) PLOTSTR[RETVALS[0]].S = sl->TextData()->S;
}
void cmd_gettextcolor(int32_t) {
    if (Slice* sl = text(RETVALS[0])) SCRIPTRET = sl->TextData()->Col;
}
void cmd_settextcolor(int32_t) {
    Slice* sl = text(RETVALS[0]);
    if (sl && palette_color(RETVALS[1], "color")) ChangeTextSlice(sl, TEXT_SLICE_KEEP, RETVALS[1]);
}
void cmd_gettextbg(int32_t) {
    if (Slice* sl = text(RETVALS[0])) SCRIPTRET = sl->TextData()->BgCol;
}
void cmd_settextbg(int32_t) {
    Slice* sl = text(RETVALS[0]);
    // The places are text, colour, outline, wrap, background. To reach the last one, each place
    // before it must be filled with its own keep value.
    if (sl && palette_color(RETVALS[1], "color"))
        ChangeTextSlice(sl, TEXT_SLICE_KEEP, KEEP_TEXT_COLOR, KEEP_TEXT_FLAG, KEEP_TEXT_FLAG, RETVALS[1]);
}
void cmd_getoutline(int32_t) {
    if (Slice* sl = text(RETVALS[0])) SCRIPTRET = truth(sl->TextData()->Outline != 0);
}
void cmd_setoutline(int32_t) {
    // flag() turns a nonzero value into YES, so a script's -2 switches the outline on and is not
    // taken for KEEP_TEXT_FLAG.
    if (Slice* sl = text(RETVALS[0])) ChangeTextSlice(sl, TEXT_SLICE_KEEP, KEEP_TEXT_COLOR, flag(RETVALS[1]));
}
void cmd_getwrap(int32_t) {
    if (Slice* sl = text(RETVALS[0])) SCRIPTRET = truth(sl->TextData()->Wrap != 0);
}
void cmd_setwrap(int32_t) {
    if (Slice* sl = text(RETVALS[0]))
        ChangeTextSlice(sl, TEXT_SLICE_KEEP, KEEP_TEXT_COLOR, KEEP_TEXT_FLAG, flag(RETVALS[1]));
}

// ---- Ellipses ----

Slice* ellipse(int32_t handle) {
    return VALID_PLOTELLIPSE(handle) ? PLOTSLICES[handle] : nullptr;
}

void cmd_createellipse(int32_t) {
    Slice* sl = new_script_slice(slEllipse);
    if (!sl) return;
    sl->Width = RETVALS[0];
    sl->Height = RETVALS[1];
    // -1 leaves the type's colour; another bad colour is reported and left too.
    if (RETVALS[2] != -1 && palette_color(RETVALS[2], "bordercol")) ChangeEllipseSlice(sl, RETVALS[2]);
    // The two colours are set by separate calls so that one can fail or be left out without the
    // other: with -1 and 40 the border stays and the fill becomes 40. The test for -1 has to come
    // before palette_color, which would refuse it.
    if (RETVALS[3] != -1 && palette_color(RETVALS[3], "fillcol")) ChangeEllipseSlice(sl, KEEP_ELLIPSE_COLOR, RETVALS[3]);
    SCRIPTRET = CREATE_PLOTSLICE_HANDLE(sl);
}
void cmd_sliceisellipse(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = truth(sl->SliceType == slEllipse);
}
void cmd_setellipsebordercol(int32_t) {
    Slice* sl = ellipse(RETVALS[0]);
    // Here -1 is not a way to leave the colour alone, as it is in createellipse: palette_color
    // refuses it.
    if (sl && palette_color(RETVALS[1], "bordercol")) ChangeEllipseSlice(sl, RETVALS[1]);
}
void cmd_setellipsefillcol(int32_t) {
    Slice* sl = ellipse(RETVALS[0]);
    if (sl && palette_color(RETVALS[1], "fillcol")) ChangeEllipseSlice(sl, KEEP_ELLIPSE_COLOR, RETVALS[1]);
}
void cmd_getellipsebordercol(int32_t) {
    if (Slice* sl = ellipse(RETVALS[0])) SCRIPTRET = sl->EllipseData()->BorderCol;
}
void cmd_getellipsefillcol(int32_t) {
    if (Slice* sl = ellipse(RETVALS[0])) SCRIPTRET = sl->EllipseData()->FillCol;
}

// ---- Lines ----

void cmd_createline(int32_t) {
    // The colour is tested before the slice exists, so a bad one leaves the tree unchanged and
    // gives no handle. createrect and createellipse go on and make the slice all the same.
    if (!VALID_COLOR(RETVALS[2])) return;
    Slice* sl = new_script_slice(slLine);
    if (!sl) return;
    sl->Width = RETVALS[0];
    sl->Height = RETVALS[1];
    sl->LineData()->SetColor(RETVALS[2]);
    SCRIPTRET = CREATE_PLOTSLICE_HANDLE(sl);
}
void cmd_sliceisline(int32_t) {
    // Gives the constants YES and NO themselves, not the 1 and 0 of truth(), so the script
    // receives YES's own value.
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = sl->SliceType == slLine ? YES : NO;
}
void cmd_getlinecolor(int32_t) {
    // Lines have no helper like rect() or text(), so each line command must run the validator
    // itself before it indexes PLOTSLICES.
    if (VALID_PLOTLINESLICE(RETVALS[0])) SCRIPTRET = PLOTSLICES[RETVALS[0]]->LineData()->Col;
}
void cmd_setlinecolor(int32_t) {
    if (VALID_PLOTLINESLICE(RETVALS[0]) && VALID_COLOR(RETVALS[1]))
        PLOTSLICES[RETVALS[0]]->LineData()->SetColor(RETVALS[1]);
}

// The number ties a script command to its body. The bodies here ignore the id they are called
// with, so a wrong pairing would go unnoticed in them.
constexpr ScriptCommandEntry SHAPESLICE_COMMANDS[] = {
    {370, cmd_createrect},
    {371, cmd_sliceisrect},
    {374, cmd_getrectstyle},
    {375, cmd_setrectstyle},
    {376, cmd_getrectfgcol},
    {377, cmd_setrectfgcol},
    {378, cmd_getrectbgcol},
    {379, cmd_setrectbgcol},
    {380, cmd_getrectborder},
    {381, cmd_setrectborder},
    {382, cmd_getrecttrans},
    {383, cmd_setrecttrans},
    {421, cmd_createtext},
    {422, cmd_setslicetext},
    {423, cmd_gettextcolor},
    {424, cmd_settextcolor},
    {425, cmd_getwrap},
    {426, cmd_setwrap},
    {427, cmd_sliceistext},
    {428, cmd_gettextbg},
    {429, cmd_settextbg},
    {430, cmd_getoutline},
    {431, cmd_setoutline},
    {510, cmd_createellipse},
    {511, cmd_sliceisellipse},
    {512, cmd_setellipsebordercol},
    {513, cmd_setellipsefillcol},
    {514, cmd_getellipsebordercol},
    {515, cmd_getellipsefillcol},
    {527, cmd_getrectfuzziness},
    {528, cmd_setrectfuzziness},
    {530, cmd_stringfromtextslice},
    {650, cmd_setrectrawborder},
    {651, cmd_getrectrawborder},
    {661, cmd_sliceisline},
    {662, cmd_createline},
    {663, cmd_getlinecolor},
    {664, cmd_setlinecolor},
};

}  // namespace

// The table and the bodies are private to this module; this call is the way they reach the
// interpreter, so a command missing from the table cannot be run by a script.
void register_shapeslice_commands() {
    REGISTER_SCRIPT_COMMANDS("shapeslices", SHAPESLICE_COMMANDS);
}
