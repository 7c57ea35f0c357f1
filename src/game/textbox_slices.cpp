// The open text box as slices in the text box layer, its reveal and choice.
#include <algorithm>
#include <string>

#include "backends/input.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menusounds.h"
#include "game/menustuf.h"
#include "game/moresubs_reset.h"
#include "game/textbox.h"
#include "gamedata/boxes.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/heroes.h"
#include "gamedata/textboxes.h"
#include "gamedata/uicolors.h"
#include "graphics/spritetype.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"
#include "slices/textslice.h"
#include "ui/menus.h"

int32_t TEXTBOX_FLASH_TOGGLE = 0;

namespace {

constexpr int32_t BOX_WIDTH = 312, CHOICE_BOX_HEIGHT = 24;

Slice* new_rect(Slice* parent, int32_t lookup) {
    return NewSliceOfType(slRectangle, parent, lookup);
}

// A box's rectangle drawn in style, or invisible.
void style_rect(Slice* sl, bool visible, int32_t style, int32_t translucency) {
    if (visible) ChangeRectangleSlice(sl, style, -99, -99, BORDERUNDEF, translucency);
    else ChangeRectangleSlice(sl, -2, -99, -99, BORDERNONE, TRANSHOLLOW);
    if (RectangleSliceData* dat = GetRectangleSliceData(sl)) dat->FuzzFactor = 0;
}

// With these edges tied together, X is an offset from the parent's centre and Y a distance down
// from its top.
void centre_top(Slice* sl) {
    sl->AlignHoriz = sl->AnchorHoriz = ALIGNCENTER;
    sl->AlignVert = sl->AnchorVert = ALIGNTOP;
}

// The picture and palette the portrait shows, or picture -1 for none.
void portrait_source(const TEXTBOX& box, int32_t& pic, int32_t& pal) {
    pic = pal = -1;
    // Stays -1 for a fixed picture, so the party lookup at the end can't replace it.
    int32_t slot = -1;
    switch (box.PORTRAIT_TYPE) {
        case 1:
            pic = box.PORTRAIT_ID;
            pal = box.PORTRAIT_PAL;
            break;
        case 2: slot = RANK_TO_PARTY_SLOT(box.PORTRAIT_ID); break;
        case 3: slot = box.PORTRAIT_ID; break;
        case 4:
            // A hero in the party shows its current portrait, which may differ from its
            // definition; the definition is loaded only when the hero isn't found.
            slot = FINDHERO(box.PORTRAIT_ID, 1, 0);
            if (slot < 0) {
                HERODEF def;
                LOADHERODATA(def, box.PORTRAIT_ID);
                pic = def.PORTRAIT;
                pal = def.PORTRAIT_PAL;
            }
            break;
        default: break;
    }
    // Type 3 takes the slot straight from the box, so it is checked against the party's size. An
    // empty slot leaves the picture at -1 and no portrait is built.
    if (slot >= 0 && slot < PARTY_SLOTS && GAM.HERO[slot].ID >= 0) {
        pic = GAM.HERO[slot].PORTRAIT_PIC;
        pal = GAM.HERO[slot].PORTRAIT_PAL;
    }
}

// Needs the root's height and the text box's position and size, so INIT_TEXT_BOX_SLICES calls it
// last.
void build_choice(TEXTBOXSTATE& txt, Slice* box_sl) {
    const TEXTBOX& box = txt.BOX;
    Slice* cbox = new_rect(txt.SL, SL_TEXTBOX_CHOICE_BOX);
    style_rect(cbox, true, box.BOXSTYLE, TRANSUNDEF);
    centre_top(cbox);
    const size_t longest = std::max(box.CHOICE[0].size(), box.CHOICE[1].size());
    // Allows 8 pixels a character and 10 for the margins: Yes and No give 3 * 8 + 10 = 34.
    cbox->Width = static_cast<int32_t>(8 * longest + 10);
    cbox->Height = CHOICE_BOX_HEIGHT;
    cbox->Y = box_sl->Y + box_sl->Height + 12;
    // Keeps 4 pixels clear at the bottom. On a root 200 high, a text box at 4 with height 160
    // would put the choices at 176 to 200, past 196, so they move up to 32 and overlap the text
    // box.
    if (cbox->Y + cbox->Height > txt.SL->Height - 4) cbox->Y = 32;
    for (int32_t i = 0; i < 2; i++) {
        Slice* choice = NewSliceOfType(slText, cbox, 0);
        ChangeTextSlice(choice, box.CHOICE[i], UILOOK[UI_MENU_ITEM], YES);
        choice->AlignHoriz = choice->AnchorHoriz = ALIGNCENTER;
        choice->Y = i == 0 ? 2 : 12;
    }
    // Relies on the two choices being the first children in the order they were made. The drawing
    // and input functions find them by these codes.
    cbox->FirstChild->Lookup = SL_TEXTBOX_CHOICE0;
    cbox->FirstChild->NextSibling->Lookup = SL_TEXTBOX_CHOICE1;
}

Slice* text_slice() {
    return TXT.SL ? LookupSlice(SL_TEXTBOX_TEXT, TXT.SL, slText) : nullptr;
}

Slice* from_root(int32_t lookup, int32_t type) {
    // Searches the whole slice tree when there is one, so a choice is found even if it no longer
    // sits under the box's own root.
    Slice* start = SLICETABLE.ROOT ? SLICETABLE.ROOT : TXT.SL;
    return start ? LookupSlice(lookup, start, type) : nullptr;
}

}  // namespace

void INIT_TEXT_BOX_SLICES(TEXTBOXSTATE& txt) {
    // The next box of a chain opens without a cleanup, so the previous box's slices may still be
    // here.
    if (txt.SL) DeleteSlice(txt.SL);
    const TEXTBOX& box = txt.BOX;
    Slice* layer = SLICETABLE.TEXTBOX;
    txt.SL = NewSliceOfType(slContainer, layer, SL_TEXTBOX_ROOT);
    Slice* root = txt.SL;
    // Filling for one refresh gives the root the layer's size at once, which build_choice needs.
    // Filling is then turned off, so the root is no longer tied to the layer's size.
    root->Fill = YES;
    if (layer) layer->ChildRefresh(layer, root, 0, false);
    root->Fill = NO;

    Slice* box_sl = new_rect(root, SL_TEXTBOX_BOX);
    style_rect(box_sl, box.NO_BOX == NO, box.BOXSTYLE, box.OPAQUE != NO ? TRANSOPAQUE : TRANSFUZZY);
    box_sl->X = 0;
    box_sl->Y = 4 + 4 * box.VERTICAL_OFFSET;
    box_sl->Width = BOX_WIDTH;
    box_sl->Height = GET_TEXT_BOX_HEIGHT(box);
    box_sl->PaddingLeft = box_sl->PaddingRight = 4;
    box_sl->PaddingTop = box_sl->PaddingBottom = 3;
    centre_top(box_sl);

    const int32_t col = box.TEXTCOLOR >= 1 ? box.TEXTCOLOR : UILOOK[UI_TEXT];
    std::string text;
    // Empty lines get their newline too, which keeps line numbers in the slice equal to those in
    // the box.
    for (const std::string& line : box.TEXT) text += line + "\n";
    Slice* text_sl = NewSliceOfType(slText, box_sl, SL_TEXTBOX_TEXT);
    text_sl->Fill = YES;
    ChangeTextSlice(text_sl, text, col, YES, NO);
    // Holds the text back from the start; UPDATE_TEXTBOX raises the limit as the reveal goes on.
    if (TextSliceData* dat = GetTextSliceData(text_sl)) dat->Line_Limit = 0;

    int32_t pic = -1, pal = -1;
    portrait_source(box, pic, pal);
    if (pic >= 0) {
        Slice* pbox = new_rect(box_sl, SL_TEXTBOX_PORTRAIT_BOX);
        style_rect(pbox, box.PORTRAIT_BOX != NO, box.BOXSTYLE, TRANSFUZZY);
        pbox->Width = pbox->Height = 50;
        // The portrait box is a child of the padded text box, so taking off the left padding of 4
        // and the top padding of 3 makes the position count from the box's outer corner.
        pbox->X = box.PORTRAIT_POS.X - 4;
        pbox->Y = box.PORTRAIT_POS.Y - 3;
        Slice* portrait = NewSliceOfType(slSprite, pbox, SL_TEXTBOX_PORTRAIT);
        ChangeSpriteSlice(portrait, SPRTYPEPORTRAIT, pic, pal);
    }
    if (box.CHOICE_ENABLED != NO) build_choice(txt, box_sl);
}


void UPDATE_TEXTBOX() {
    TEXTBOX_FLASH_TOGGLE ^= 1;
    const TEXTBOX& box = TXT.BOX;
    if (TXT.FULLY_SHOWN == NO) {
        TXT.SHOW_LINES++;
        // The count is kept from going below zero before the conversion, as a negative number
        // would become a huge index.
        const size_t n = static_cast<size_t>(std::max(TXT.SHOW_LINES, 0));
        // A line that is empty or all spaces appears without a sound. A line sound of 0 means the
        // game's default, and a negative one means silence.
        if (n < box.TEXT.size() && box.TEXT[n].find_first_not_of(' ') != std::string::npos) {
            const int32_t sound = box.LINE_SOUND == 0 ? GEN[genTextboxLineSfx] : box.LINE_SOUND;
            if (sound > 0) MENUSOUND(sound);
        }
        // With a last line of 2, three calls bring the count to 0, 1 and 2; the third marks the
        // box as fully shown and sets the limit to -1, which lifts it.
        if (TXT.SHOW_LINES >= TEXT_BOX_LAST_LINE(box)) TXT.FULLY_SHOWN = YES;
        if (Slice* sl = text_slice()) {
            if (TextSliceData* dat = GetTextSliceData(sl)) dat->Line_Limit = TXT.FULLY_SHOWN != NO ? -1 : TXT.SHOW_LINES;
        }
    }
    if (box.CHOICE_ENABLED == NO) return;
    Slice* choice[2] = {from_root(SL_TEXTBOX_CHOICE0, slText), from_root(SL_TEXTBOX_CHOICE1, slText)};
    if (!choice[0] || !choice[1]) return;
    for (int32_t i = 0; i < 2; i++) {
        int32_t col = UILOOK[UI_MENU_ITEM];
        if (TXT.CHOICESTATE.HOVER == i) col = UILOOK[UI_HOVER];
        // Tested after the hover colour, so the chosen line keeps its flashing even under the
        // mouse. The toggle switches between two neighbouring colour entries on successive calls.
        if (TXT.CHOICESTATE.PT == i) col = UILOOK[UI_SELECTED + TEXTBOX_FLASH_TOGGLE];
        ChangeTextSlice(choice[i], TEXT_SLICE_KEEP, col);
    }
}

void CHOICEBOX_CONTROLS() {
    USEMENUSOUNDS(ctlUp, ctlDown);
    USEMENU(TXT.CHOICESTATE, ctlUp, ctlDown);
    if (!GET_GEN_BOOL("/mouse/mouse_menus")) return;
    const MOUSEINFO& mouse = READMOUSE();
    // Worked out afresh each call, so the highlight goes away when the mouse leaves both choices.
    TXT.CHOICESTATE.HOVER = -1;
    const int32_t codes[2] = {SL_TEXTBOX_CHOICE0, SL_TEXTBOX_CHOICE1};
    for (int32_t i = 0; i < 2; i++) {
        Slice* sl = from_root(codes[i], slText);
        if (sl && SliceCollidePoint(sl, mouse.pos())) TXT.CHOICESTATE.HOVER = i;
    }
    // A click only moves the selection. Closing the box is left to USER_TEXTBOX_ADVANCE, which
    // looks at the button's release.
    if ((mouse.clicks & MOUSELEFT) && TXT.CHOICESTATE.HOVER >= 0) TXT.CHOICESTATE.PT = TXT.CHOICESTATE.HOVER;
}

bool USER_TEXTBOX_ADVANCE() {
    if (USE_TOUCH_TEXTBOXES() != NO && (READMOUSE().release & MOUSELEFT)) {
        if (TXT.BOX.CHOICE_ENABLED == NO) return true;
        Slice* cbox = from_root(SL_TEXTBOX_CHOICE_BOX, -1);
        // With a choice open, a tap counts only inside the choice box, so a stray tap doesn't pick
        // an answer. If that slice can't be found, a tap anywhere counts, and the player isn't
        // left stuck.
        if (!cbox || SliceCollidePoint(cbox, READMOUSE().pos())) return true;
    }
    return KEYVAL(ctlUse) > 1;
}

