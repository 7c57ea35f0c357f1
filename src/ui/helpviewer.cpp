/*
 * Loads, shows, searches, edits and saves help pages in a modal viewer that slides over the
 * current screen. show_help owns the loop: after SETKEYS it calls HelpViewer::step, which handles
 * input and changes the slices, then updates the footers and draws. help_str holds the plain page,
 * while the text slice holds either that or a version with search highlights. Browsing and editing
 * are two modes of one viewer, and start_editing switches to the second for good. Unsaved edits
 * are found by comparing help_str with original_text, and confirm_leaving offers to save them on
 * the way out.
 */
#include "ui/helpviewer.h"

#include "ui/helpviewer_internal.h"

#include <algorithm>

#include "backends/input.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "gamedata/fades.h"
#include "gamedata/textformat.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/textslice.h"
#include "storage/filelayer.h"
#include "ui/dialogs.h"
#include "ui/menus_internal.h"
#include "ui/modalseams.h"
#include "ui/stredit.h"
#include "ui/widgets.h"

// ---- Help files ------------------------------------------------------------------------------

std::string LOAD_HELP_FILE(const std::string& helpkey) {
    const std::string name = helpkey + ".txt";
    const std::string dir = GET_HELP_DIR(name);
    const std::string path = JOIN_PATH(dir, name);
    int32_t fh = 0;
    if (ISDIR(dir) && ISFILE(path) && OPENFILE(path, FOR_INPUT, fh) == 0) {
        std::string text, line;
        while (file_line_input(fh, line)) text += line + "\n";
        file_close(fh);
        return text;
    }
    // The message is returned as ordinary text, so the viewer shows it like a page, and editing
    // and saving it creates the file.
    return "No help found for \"" + helpkey + "\"";
}

void SAVE_HELP_FILE(const std::string& helpkey, const std::string& text) {
    const std::string dir = GET_HELP_DIR("");
    if (!ISDIR(dir) && MAKEDIR(dir) != 0) {
        VISIBLE_DEBUG("\"" + dir + "\" does not exist and could not be created.");
        return;
    }
    const std::string path = JOIN_PATH(dir, helpkey + ".txt");
    int32_t fh = 0;
    // For output: an older, longer page leaves nothing behind.
    if (OPENFILE(path, FOR_OUTPUT, fh) != 0) {
        VISIBLE_DEBUG("help file \"" + path + "\" is not writeable.");
        return;
    }
    std::string out = text;
    // For text made of these characters alone the search gives npos, npos + 1 wraps to 0 and
    // everything is erased, so the file holds a single LF.
    out.erase(out.find_last_not_of(" \r\n") + 1);
    out += '\n';
    if (!file_put(fh, 1, out.data(), out.size())) VISIBLE_DEBUG("help file \"" + path + "\" is not writeable.");
    file_close(fh);
}

// ---- The viewer ------------------------------------------------------------------------------

namespace {

using menus_detail::held;
using menus_detail::pressed;
using menus_detail::ui_code;

constexpr int32_t scF6 = 64;
constexpr int32_t HELP_BOX_STYLE = 1;
// Tells step() that nothing about the search changed this tick. It can't be 0, because 0 asks for
// a refresh after the search string was changed.
constexpr int32_t NO_ADVANCE = 99;
const char* const HELP_ABOUT_HELP = "share_helphelp";
const char* const DEFAULT_FOOTER = "Type to search";

// Position (from 1) of the first match of what in text at or after from,
// ignoring case; 0 when none.
int32_t find_nocase(const std::string& text, const std::string& what, int32_t from) {
    if (from < 1 || what.empty()) return 0;
    const std::string hay = LCASE_ASCII(text), needle = LCASE_ASCII(what);
    // Positions count from 1 outside and from 0 in std::string. A start beyond the end is allowed
    // and finds nothing.
    const size_t at = hay.find(needle, static_cast<size_t>(from) - 1);
    return at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1;
}

}  // namespace

HelpViewer::HelpViewer(const std::string& key) : helpkey(key) {
    original_text = help_str = LOAD_HELP_FILE(helpkey);
    footerstring = DEFAULT_FOOTER;
    root = NewSliceOfType(slContainer, nullptr, 0);
    UpdateRootSliceSize(root);
    // A full screen height down, so the viewer starts out of sight; show_help brings Y to 0.
    root->Y = root->Height;
    Slice* outer = NewSliceOfType(slContainer, root, 0);
    outer->Fill = YES;
    outer->PaddingTop = outer->PaddingLeft = outer->PaddingRight = outer->PaddingBottom = 4;
    box = NewSliceOfType(slRectangle, outer, 0);
    box->Fill = YES;
    box->PaddingTop = box->PaddingLeft = box->PaddingBottom = 8;
    box->Clip = YES;
    ChangeRectangleSlice(box, HELP_BOX_STYLE);
    const int32_t footer_bg = BOXLOOK[HELP_BOX_STYLE].BGCOL;
    footer2 = NewSliceOfType(slText, outer, 0);
    RealignSlice(footer2, ALIGNRIGHT, ALIGNBOTTOM, ALIGNRIGHT, ALIGNTOP);
    footer2->X = -3;
    footer2->Y = -4;
    ChangeTextSlice(footer2, "", ui_code(UI_MENU_ITEM), NO, NO, footer_bg);
    footer = NewSliceOfType(slText, outer, 0);
    RealignSlice(footer, ALIGNLEFT, ALIGNBOTTOM, ALIGNLEFT, ALIGNTOP);
    footer->X = 3;
    footer->Y = -4;
    ChangeTextSlice(footer, footerstring, ui_code(UI_MENU_ITEM), NO, NO, footer_bg);
    footer->TextData()->Use_Render_Text = YES;
    Slice* clip_box = NewSliceOfType(slContainer, box, 0);
    clip_box->Fill = YES;
    clip_box->PaddingRight = 4;
    draw_area = NewSliceOfType(slScroll, clip_box, 0);
    draw_area->Fill = YES;
    draw_area->PaddingRight = 4;
    draw_area->Clip = NO;
    text = NewSliceOfType(slText, draw_area, 0);
    text->Fill = YES;
    // Only the width follows the area. The height stays the text's own, which scroll() needs to
    // work out how far the page can move.
    text->FillMode = SLICEFILLHORIZ;
    ChangeTextSlice(text, help_str, -99, -2, YES);
    text->TextData()->Use_Render_Text = YES;
    text->TextData()->Insert = 0;
    // The viewer holds on to these slices: the slice editor (F6) may move them
    // but not delete them.
    for (Slice* sl = root; sl; sl = NextDescendent(sl, root)) sl->Protect = YES;
    RefreshSliceTreeScreenPos(root);
}

HelpViewer::~HelpViewer() {
    DeleteSlice(root);
}

bool HelpViewer::confirm_leaving() {
    // The flag is cleared for the question, so that a quit requested while it is open can be
    // noticed. Such a request counts as "No": the viewer closes and the edits are dropped.
    const bool quit_before = GETQUITFLAG();
    SETQUITFLAG(false);
    int32_t choice = TWOCHOICE("Save changes to help for \"" + helpkey + "\"?", "Yes", "No", 0, -1);
    const bool quit_asked = GETQUITFLAG();
    if (quit_asked) choice = 1;
    // Cancelling keeps the viewer open and leaves the quit flag cleared.
    if (choice == -1) return false;
    SETQUITFLAG(quit_before || quit_asked);
    // The slice holds plain text here: this question comes up only when help_str has been edited,
    // and while editing step() copies help_str into the slice without highlights.
    if (choice == 0) SAVE_HELP_FILE(helpkey, GetTextSliceString(text));
    return true;
}

void HelpViewer::search(int32_t advance_dir, int32_t& scroll_to_y) {
    TextSliceData& dat = *text->TextData();
    // The position is advanced before the highlighting, which uses the new Insert. An empty search
    // skips the advance but still rebuilds the text, so old highlights go away.
    if (!searchstring.empty())
        ADVANCE_INCREMENTAL_SEARCH(help_str, searchstring, dat.Insert, advance_dir, scroll_to_y, text);
    ChangeTextSlice(text, HIGHLIGHT_FOR_INCREMENTAL_SEARCH(help_str, searchstring, dat.Insert, search_num_matches));
    if (searchstring.empty()) {
        footerstring = DEFAULT_FOOTER;
        footerstring2.clear();
    } else {
        footerstring = "Search: " + FGTAG(UILOOK[UI_TEXT], BGTAG(SEARCH_HIGHLIGHT_COLOR(), searchstring));
        footerstring2 = "Ctrl+S: next (" + std::to_string(search_num_matches) + " matches)";
    }
}

void HelpViewer::start_editing() {
    TextSliceData& dat = *text->TextData();
    editing = true;
    // Rendering of markup is turned off and the highlights are replaced by help_str, so that tags
    // appear as characters and cursor positions match the string being edited.
    dat.Use_Render_Text = NO;
    ChangeTextSlice(text, help_str);
    footer->Visible = NO;
    footer2->Visible = NO;
    // From the search position to a cursor before the match.
    if (dat.Insert != 0) dat.Insert--;
    dat.Show_Insert = YES;
    ChangeRectangleSlice(box, -1, ui_code(0));
}

void HelpViewer::scroll(int32_t scroll_to_y) {
    // text->Y is the scroll offset negated, so the work is done on a positive top and the sign
    // turned back at the end.
    int32_t top = -text->Y;
    const int32_t maxy = std::max(0, text->Height - draw_area->Height);
    if (!editing) {
        if (SLOWKEY(ctlUp, 30)) top -= 8;
        if (SLOWKEY(ctlDown, 30)) top += 8;
        if (pressed(scPageUp)) top -= draw_area->Height - 12;
        if (pressed(scPageDown)) top += draw_area->Height - 12;
        if (pressed(scHome)) top = 0;
        if (pressed(scEnd)) top = maxy;
        top += READMOUSE().wheel_delta / 4;
    } else {
        scroll_to_y = cursor_line * 10;
    }
    // Keeps the target row in view with a margin; -1 means no target. In an area 180 high, a
    // target at 300 holds top between 150 and 280. The clamp below still wins at both ends of the
    // page.
    if (scroll_to_y != -1) {
        top = std::min(top, scroll_to_y - 20);
        top = std::max(top, scroll_to_y + 30 - draw_area->Height);
    }
    text->Y = -std::clamp(top, 0, maxy);
}

bool HelpViewer::step() {
    TextSliceData& dat = *text->TextData();
    // Sizes and positions are refreshed first because the editing and scrolling below read the
    // width and height of the slices.
    UpdateRootSliceSize(root);
    RefreshSliceTreeScreenPos(root);
    int32_t scroll_to_y = -1;
    if (editing) {
        // Lines count as 10 pixels high and characters as 8 wide: an area 180 high and a text 304
        // wide pass 19 and 38.
        cursor_line = STREDIT(help_str, dat.Insert, 9999999, draw_area->Height / 10 + 1, text->Width / 8);
        ChangeTextSlice(text, help_str);
    }
    if (deadkeys == 0) {
        // While browsing with a search active, cancel clears the search instead, and a second
        // cancel closes the viewer. While editing, it asks to leave even if a search string
        // remains.
        if (pressed(ctlCancel) && (searchstring.empty() || editing)) {
            if (help_str == original_text || confirm_leaving()) return false;
        } else if (!editing) {
            int32_t advance_dir = NO_ADVANCE;
            if (pressed(ctlCancel)) {
                searchstring.clear();
                advance_dir = 0;
            }
            if (const int32_t dir = FIND_NEXT_OR_PREV_KEYCHORD()) advance_dir = dir;
            // Typed text with a command chord held is the command's.
            if (!held(scCtrl) && !held(scLeftMeta) && !held(scRightMeta) && STRGRABBER(searchstring, 60))
                advance_dir = 0;
            if (advance_dir != NO_ADVANCE) search(advance_dir, scroll_to_y);
        }
        if (editing && held(scCtrl) && pressed(scS) && PROMPT_FOR_STRING(searchstring, "Search", 40)) {
            // Insert is a cursor counted from 0 here, so the character after it has position
            // Insert + 1. Starting at Insert + 2 passes over a match right at the cursor: from
            // cursor 4 the search begins at position 6, then wraps to 1 if nothing follows.
            int32_t found = find_nocase(help_str, searchstring, dat.Insert + 2);
            if (!found) found = find_nocase(help_str, searchstring, 1);
            if (found) dat.Insert = found - 1;
        }
        if (!editing && held(scCtrl) && pressed(scE)) {
            const std::string dir = GET_HELP_DIR("");
            if (DIRISWRITEABLE(dir))
                start_editing();
            else
                POP_WARNING("Your \"" + dir + "\" folder is not writable. Try making a copy of it at \"" +
                            JOIN_PATH(DOCUMENTS_DIR, "qelhelp") + "\"");
        }
        // The nested call runs its own viewer and loop on top of this one; the key test stops the
        // page about help from opening itself again and again.
        if (pressed(scF1) && helpkey != HELP_ABOUT_HELP) show_help(HELP_ABOUT_HELP);
        if (pressed(scF6)) open_slice_editor(root, -1, "", false, false);
        scroll(scroll_to_y);
    }
    deadkeys = std::max(deadkeys - 1, 0);
    return true;
}

void HelpViewer::update_footers() {
    ChangeTextSlice(footer, footerstring);
    ChangeTextSlice(footer2, footerstring2);
}

void show_help(const std::string& helpkey) {
    // Declared before screen and so destroyed after it: the page is restored first, then the
    // slices are deleted.
    HelpViewer viewer(helpkey);
    SlidingScreen screen;
    // Paired with the POP_GFXIO_STATE at the end. The loop is left by break alone, and a return
    // inside it would skip the pop.
    PUSH_AND_RESET_GFXIO_STATE();
    const int32_t step = std::max(screen.page_height() / 15, 1);
    for (;;) {
        SETWAIT(17);
        SETKEYS(true);
        if (!viewer.step()) break;
        viewer.root->Y = std::max(viewer.root->Y - step, 0);
        viewer.update_footers();
        screen.show(viewer.root);
        DOWAIT();
    }
    SETKEYS(false);
    while (viewer.root->Y <= screen.page_height()) {
        SETWAIT(17);
        viewer.root->Y += step;
        screen.show(viewer.root);
        DOWAIT();
    }
    POP_GFXIO_STATE();
}
