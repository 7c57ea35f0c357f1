// The modal full-screen text editor of stredit.h, and its export to and
// import from text files.
#include <algorithm>

#include "backends/input.h"
#include "foundation/encoding.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/textslice.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/menus_internal.h"
#include "ui/stredit.h"

namespace {

using menus_detail::pressed;
using menus_detail::ui_code;

constexpr int32_t scF2 = 60;
constexpr int32_t scF3 = 61;
constexpr int32_t BROWSE_ANY = 0;
// Moved per tick: from 200 to 0 the editor takes ten ticks to slide in.
constexpr int32_t SLIDE_STEP = 20;
constexpr int32_t OFF_SCREEN_Y = 200;

std::string quoted(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

}  // namespace

std::string MULTILINE_STRING_EDITOR(const std::string& s, const std::string& helpkey, bool prompt_to_save) {
    const XYPAIR res = GET_RESOLUTION();
    Slice* root = NewSliceOfType(slContainer, nullptr, 0);
    root->Width = res.W;
    root->Height = res.H;
    root->Y = OFF_SCREEN_Y;
    Slice* inner = NewSliceOfType(slContainer, root, 0);
    inner->Fill = YES;
    inner->PaddingTop = inner->PaddingLeft = inner->PaddingRight = inner->PaddingBottom = 4;
    Slice* box = NewSliceOfType(slRectangle, inner, 0);
    box->Fill = YES;
    box->PaddingTop = box->PaddingLeft = box->PaddingRight = box->PaddingBottom = 8;
    ChangeRectangleSlice(box, -2, ui_code(0));
    Slice* text_sl = NewSliceOfType(slText, box, 0);
    text_sl->Fill = YES;
    ChangeTextSlice(text_sl, s, -99, -2, YES);
    // STREDIT works directly on dat.Insert, so the edited cursor and the drawn one are the same
    // value. The reference holds only until root is deleted.
    TextSliceData& dat = *text_sl->TextData();
    dat.Line_Limit = 18;
    dat.Insert = 0;
    dat.Show_Insert = YES;
    std::string text = s;

    SlidingScreen screen;
    MENUSTATE scrollbar;
    // One less than Line_Limit, just as LAST below is one less than Line_Count.
    scrollbar.SIZE = 17;
    // For the first 25 ticks the function keys and the scrolling are held back; typing and
    // cancelling work at once.
    for (int32_t deadkeys = 25;; deadkeys = std::max(deadkeys - 1, 0)) {
        SETWAIT(30);
        SETKEYS(true);
        // Brings the filled slices up to date before the text's width is read for wrapping: at 8
        // pixels a character, a width of 296 gives lines of 37.
        RefreshSliceTreeScreenPos(root);
        const int32_t cursor_line = STREDIT(text, dat.Insert, 9999999, dat.Line_Limit, text_sl->Width / 8);
        ChangeTextSlice(text_sl, text);
        if (pressed(ctlCancel)) {
            // Without prompt_to_save the changed text is returned without a question.
            if (text == s || !prompt_to_save) break;
            const int32_t keep = TWOCHOICE("Keep changes to this text?", "Yes", "No", 0, -1);
            // 0 is Yes, 1 is No and brings the original back, and -1 leaves the question and
            // returns to editing.
            if (keep == 1) text = s;
            if (keep != -1) break;
        }
        if (deadkeys == 0) {
            if (pressed(scF1) && !helpkey.empty()) SHOW_HELP(helpkey);
            if (pressed(scF2)) EXPORT_STRING_TO_FILE(text);
            if (pressed(scF3)) {
                IMPORT_STRING_FROM_FILE(text);
                // Shows the import in the same tick. If the new text is shorter, the next STREDIT
                // call brings the cursor back inside it.
                ChangeTextSlice(text_sl, text);
            }
            // The cursor keeps a line of context above and below.
            int32_t first = std::min(dat.First_Line, cursor_line - 1);
            first = std::max(first, cursor_line - dat.Line_Limit + 2);
            dat.First_Line = std::clamp(first, 0, std::max(0, dat.Line_Count - dat.Line_Limit));
        }
        root->Y = std::max(root->Y - SLIDE_STEP, 0);
        scrollbar.TOP = dat.First_Line;
        scrollbar.LAST = dat.Line_Count - 1;
        screen.show(root, &scrollbar);
        DOWAIT();
    }
    SETKEYS(false);
    while (root->Y <= OFF_SCREEN_Y) {
        SETWAIT(17);
        root->Y += SLIDE_STEP;
        screen.show(root, &scrollbar);
        DOWAIT();
    }
    // Frees the whole tree, with the slice behind dat; text is a separate string and can still be
    // returned.
    DeleteSlice(root);
    return text;
}

void EXPORT_STRING_TO_FILE(const std::string& s) {
    std::string folder;
    std::string file = INPUTFILENAME("Name of text file to export to?", ".txt", folder, "export_string_to_file");
    if (file.empty()) return;
    // Added before the existence test, so that the question, the test and the write concern the
    // same name.
    file += ".txt";
    if (ISFILE(file) && !YESNO(quoted(DECODE_FILENAME(file)) + " already exists. Do you want to overwrite it?", false))
        return;
    if (FILEISWRITEABLE(file)) {
        STRING_TO_FILE(s, file);
        VISIBLE_DEBUG("Successfully wrote the text to " + quoted(file));
    } else {
        VISIBLE_DEBUG("File " + quoted(file) + "  is not writeable");
    }
}

void IMPORT_STRING_FROM_FILE(std::string& s) {
    std::string prefix;
    if (!s.empty()) {
        const int32_t choice = TWOCHOICE("Do you want to append to the text or replace it?", "Append", "Replace", 0,
                                         -1, "import_string_from_file_append");
        if (choice == -1) return;
        // s is not touched until a file has been chosen, so leaving either dialog keeps the text
        // as it was.
        if (choice == 0) prefix = s + "\n";
    }
    std::string start;
    const std::string file = BROWSE(BROWSE_ANY, start, "*.txt", "import_string_from_file");
    if (!file.empty()) s = prefix + STRING_FROM_FILE(file);
}
