/*
 * Edits strings from the current tick's input by splitting the text at the cursor, letting the
 * delete keys work on the two halves, adding typed characters to the first and joining them again.
 * STREDIT pastes first, then moves the cursor, then deletes and types, so each step starts from a
 * cursor that fits the text. STRGRABBER does the same with an empty second half. The search
 * functions leave the text alone: they return a tagged copy or move a match position, which counts
 * from 1, while the cursor counts the characters before it. Between calls only the editors'
 * clipboard is kept here; text, cursor and match position belong to the caller.
 */
#include "ui/stredit.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "backends/backends.h"
#include "backends/input.h"
#include "backends/textinput.h"
#include "foundation/encoding.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "foundation/util.h"
#include "gamedata/masterpal.h"
#include "gamedata/textformat.h"
#include "gamedata/uicolors.h"
#include "graphics/colormatch.h"
#include "graphics/text.h"
#include "slices/slices.h"
#include "ui/menus_internal.h"
#include "ui/widgets.h"

namespace {


using menus_detail::held;
using menus_detail::pressed;

// Asked by both the movement and the delete keys, so the same modifiers switch both to whole
// words.
bool word_wise() {
    return held(scCtrl) || held(scAlt);
}
bool is_break(char c) {
    return c == ' ' || c == '\n';
}

// The private clipboard of the editors, for the whole run.
std::string& editor_clip() {
    // One string shared by the STREDIT calls, so text copied in one field can be pasted in another
    // even when the system clipboard gives nothing.
    static std::string clip;
    return clip;
}

}  // namespace

// ---- The delete keys and the grabber ---------------------------------------------------------

void STREDIT_DELETE_KEYS(std::string& pre, std::string& post) {
    if (!word_wise()) {
        if (pressed(scBackspace) && !pre.empty()) pre.pop_back();
        if (pressed(scDelete) && !post.empty()) post.erase(0, 1);
        return;
    }
    if (pressed(scBackspace)) {
        while (!pre.empty() && is_break(pre.back())) pre.pop_back();
        // The breaks at the end are gone by now, so this finds the one before the last word. "one
        // two  " is first cut to "one two", last is 3, and "one " remains with its space. Without
        // a break the whole text goes.
        const size_t last = pre.find_last_of(" \n");
        pre.erase(last == std::string::npos ? 0 : last + 1);
    }
    if (pressed(scDelete)) {
        // The mirror image: leading breaks go first, then the word up to the next break, which
        // stays. " two three" becomes " three".
        const size_t first_word = post.find_first_not_of(" \n");
        post.erase(0, first_word == std::string::npos ? post.size() : first_word);
        const size_t next_break = post.find_first_of(" \n");
        post.erase(0, next_break == std::string::npos ? post.size() : next_break);
    }
}

bool STRGRABBER(std::string& text, int32_t maxl) {
    const std::string before = text;
    // An empty post puts the cursor at the end of the text, so Delete has nothing to remove and
    // only Backspace acts.
    std::string post;
    STREDIT_DELETE_KEYS(text, post);
    // A negative maxl becomes 0; cast directly, it would turn into a huge limit.
    const size_t limit = static_cast<size_t>(std::max(maxl, 0));
    // Text that is already too long is not cut here. With maxl 10, eight characters and five typed
    // ones, the first two typed are kept.
    if (text.size() < limit) {
        text += GETINPUTTEXT();
        if (text.size() > limit) text.resize(limit);
    }
    // Compares whole texts, so a character deleted and typed again within one tick counts as no
    // change.
    return text != before;
}

// ---- The clipboard ---------------------------------------------------------------------------

void HANDLE_TEXT_COPY_PASTE(std::string& text, std::string& clip) {
    if (COPY_KEYCHORD()) {
        clip = text;
        Io_set_clipboard_text(LATIN1_TO_UTF8(text).c_str());
    } else if (PASTE_KEYCHORD()) {
        if (char* got = Io_get_clipboard_text()) {
            // An empty system clipboard must not wipe clip, which is then what gets pasted.
            if (*got) clip = UTF8_TO_LATIN1(got);
            // The backend hands over a buffer that the caller has to release.
            free(got);
        }
        text = clip;
    }
}

// ---- The editor ------------------------------------------------------------------------------

namespace {

// Positions counted from 1, as the editor's rules state them: the last space
// or LF among the first n characters (0 when none), and the first at or
// after character from (0 when none).
int32_t last_break_within(const std::string& s, int32_t n, const char* breaks) {
    // For "ab cd" and n 4 the search starts at index 3 and finds the space at index 2, giving 3.
    // Used as a cursor, that is the place just after the space.
    if (n <= 0) return 0;
    const size_t at = s.find_last_of(breaks, static_cast<size_t>(n) - 1);
    return at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1;
}
int32_t first_break_from(const std::string& s, int32_t from, const char* breaks) {
    // With the cursor at the end of the text, callers ask for position size + 1, which gives 0
    // here.
    if (from > static_cast<int32_t>(s.size())) return 0;
    const size_t at = s.find_first_of(breaks, static_cast<size_t>(std::max(from, 1)) - 1);
    return at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1;
}

void move_horizontally(const std::string& s, int32_t& insert) {
    const int32_t len = static_cast<int32_t>(s.size());
    if (!word_wise()) {
        if (pressed(ctlLeft)) insert = std::max(insert - 1, 0);
        if (pressed(ctlRight)) insert = std::min(insert + 1, len);
        return;
    }
    // Looking at insert - 1 characters passes over a break right before the cursor, so repeated
    // presses keep going: in "ab cd" the cursor goes from 5 to 3 and then to 0.
    if (pressed(ctlLeft) && insert >= 1) insert = last_break_within(s, insert - 1, " \n");
    if (pressed(ctlRight)) {
        // Lands after the break found: in "ab cd" the cursor goes from 0 to 3, and from there,
        // with no break left, to the end at 5.
        const int32_t at = first_break_from(s, insert + 1, " \n");
        insert = at ? at : len;
    }
    // Reached only with Ctrl or Alt held, for the ends of the whole text; move_between_lines
    // handles the ends of a hard line.
    if (pressed(scHome)) insert = 0;
    if (pressed(scEnd)) insert = len;
}

// Moves between wrapped lines; the line the cursor is on.
int32_t move_between_lines(const std::string& s, int32_t& insert, int32_t numlines, int32_t line_length) {
    std::vector<std::string> lines;
    std::vector<int32_t> starts;
    SPLIT(WORDWRAP(s, std::max(line_length, 1), "\n"), lines, "\n");
    // The wrapped copy can have line ends that s lacks, so each line's start is taken as an offset
    // in s, the scale that insert uses.
    SPLIT_LINE_POSITIONS(s, lines, starts, "\n");
    if (lines.empty() || starts.size() < lines.size()) {
        // An empty text is one empty line.
        lines.assign(1, "");
        starts.assign(1, 0);
    }
    const int32_t last = static_cast<int32_t>(lines.size()) - 1;
    const int32_t len = static_cast<int32_t>(s.size());

    int32_t line = -1;
    for (int32_t i = 0; i <= last; i++) {
        const int32_t next_start = i < last ? starts[i + 1] : len + 1;
        if (insert < next_start) {
            line = i;
            break;
        }
    }
    if (line < 0) {
        // Only when the wrapped lines do not fit the text (already reported
        // by the split); the last line is as good a place as any.
        showbug("Ignorable engine bug: stredit couldn't find line");
        line = last;
    }
    // The column is taken before the move and cut to the target line's length below: column 10
    // moved onto a line of four characters lands at 4.
    const int32_t offset_in_line = insert - starts[line];

    int32_t move = 0;
    if (pressed(ctlUp)) move = -1;
    if (pressed(ctlDown)) move = 1;
    // A page is two lines less than the view, 16 for 18 lines, so part of the old view stays in
    // sight. The wheel adds to what the keys ask for.
    if (pressed(scPageUp)) move = 2 - numlines;
    if (pressed(scPageDown)) move = numlines - 2;
    move += 3 * READMOUSE().wheel_clicks;
    if (move != 0) {
        // One step past the last line is allowed and stands for the end of the text, so Down on
        // the last line moves the cursor to len.
        line = BOUND(line + move, 0, last + 1);
        if (line == last + 1)
            insert = len;
        else
            insert = starts[line] + std::min(offset_in_line, static_cast<int32_t>(lines[line].size()));
    }

    // Home and End within the hard line.
    if (!held(scCtrl)) {
        if (pressed(scHome) && insert >= 1) insert = last_break_within(s, insert - 1, "\n");
        if (pressed(scEnd)) {
            // The position counts from 1, so lf - 1 is the cursor before the LF: in "ab\ncd" End
            // goes from 0 to 2, and a second press stays there.
            const int32_t lf = first_break_from(s, insert + 1, "\n");
            insert = lf ? lf - 1 : len;
        }
    }
    return line;
}

}  // namespace

int32_t STREDIT(std::string& s, int32_t& insert, int32_t maxl, int32_t numlines, int32_t line_length) {
    const size_t limit = static_cast<size_t>(std::max(maxl, 0));
    // Runs before the length and the cursor are worked out, because a paste replaces s whole.
    HANDLE_TEXT_COPY_PASTE(s, editor_clip());
    if (s.size() > limit) s.resize(limit);

    const int32_t len = static_cast<int32_t>(s.size());
    if (insert < 0) insert = len;
    // A paste or the caller may have left the cursor beyond the text, and substr below throws for
    // a start past the end.
    insert = std::clamp(insert, 0, len);

    move_horizontally(s, insert);
    int32_t line = 0;
    if (numlines >= 2) line = move_between_lines(s, insert, numlines, line_length);

    std::string pre = s.substr(0, static_cast<size_t>(insert));
    std::string post = s.substr(static_cast<size_t>(insert));
    STREDIT_DELETE_KEYS(pre, post);

    const bool ctrl_space = pressed(scSpace) && held(scCtrl);
    // Measured after the delete keys, so room made by Backspace can be used in the same tick.
    // Ctrl+Space adds nothing.
    if (pre.size() + post.size() < limit && !ctrl_space) {
        if (pressed(scAnyEnter)) {
            if (numlines >= 2) pre += '\n';
        } else {
            pre += GETINPUTTEXT();
        }
    }
    insert = static_cast<int32_t>(pre.size());
    s = pre + post;
    // The excess comes off the end of the text, not off what was typed: with a limit of 5, "xy"
    // typed in the middle of "abcd" gives "abxyc".
    if (s.size() > limit) s.resize(limit);
    return line;
}

// ---- Incremental search ----------------------------------------------------------------------

namespace {

// Positions from 1; 0 when not found. Letters compare without case (ASCII:
// the code page has no locale here).
int32_t find_forward(const std::string& text, const std::string& what, int32_t from) {
    const std::string hay = LCASE_ASCII(text), needle = LCASE_ASCII(what);
    // Lowering ASCII letters keeps the length, so a position in hay is also one in text.
    const size_t at = hay.find(needle, static_cast<size_t>(std::max(from, 1)) - 1);
    return at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1;
}
int32_t find_backward(const std::string& text, const std::string& what, int32_t from) {
    // from is the last place where a match may start; 0 means that nothing lies before the current
    // match, and the caller then wraps to the end.
    if (from < 1) return 0;
    const std::string hay = LCASE_ASCII(text), needle = LCASE_ASCII(what);
    const size_t at = hay.rfind(needle, static_cast<size_t>(from) - 1);
    return at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1;
}

}  // namespace

int32_t SEARCH_HIGHLIGHT_COLOR() {
    return NEARCOLOR(MASTER, 150, 150, 0);
}

std::string _HIGHLIGHT_TEXT(const std::string& original, void* arg) {
    return BGTAG(*static_cast<int32_t*>(arg), original);
}

std::string HIGHLIGHT_FOR_INCREMENTAL_SEARCH(const std::string& text, const std::string& searchstring,
                                             int32_t charnum, int32_t& search_num_matches) {
    if (searchstring.empty()) return text;
    int32_t col = SEARCH_HIGHLIGHT_COLOR();
    const auto highlight = [&](std::string piece) {
        // Adds to the count, because the text may be highlighted in three pieces, each with its
        // own matches.
        search_num_matches += REPLACESTR(piece, searchstring, _HIGHLIGHT_TEXT, &col, -1, true);
        return piece;
    };
    search_num_matches = 0;
    // The pieces around the current match are highlighted apart, so that the
    // search never meets the colour tag put around that match (a search for
    // "1" would otherwise match inside "${K15}").
    const size_t n = searchstring.size();
    // A charnum below 1 becomes the text's end, which fails the test below, and the text is
    // highlighted in one piece.
    const size_t at = charnum >= 1 ? static_cast<size_t>(charnum) - 1 : text.size();
    // Checked again because text or searchstring may have changed since charnum was set.
    if (at < text.size() && LCASE_ASCII(text.substr(at, n)) == LCASE_ASCII(searchstring))
        return highlight(text.substr(0, at)) + FGTAG(UILOOK[UI_SELECTED], highlight(text.substr(at, n))) +
               highlight(text.substr(at + n));
    return highlight(text);
}

void ADVANCE_INCREMENTAL_SEARCH(const std::string& text, const std::string& searchstring, int32_t& charnum,
                                int32_t advance_dir, int32_t& scroll_to_y, Slice* sl) {
    int32_t found;
    if (advance_dir != -1) {
        // Direction 0 starts at charnum itself, so a match still standing there is kept; direction
        // 1 starts one character later. The second search, from 1, can come back to the current
        // match when it is the only one.
        found = find_forward(text, searchstring, charnum + advance_dir);
        if (!found) found = find_forward(text, searchstring, 1);
    } else {
        found = find_backward(text, searchstring, charnum - 1);
        if (!found) found = find_backward(text, searchstring, static_cast<int32_t>(text.size()));
    }
    if (!found) return;
    charnum = found;
    STRINGCHARPOS pos;
    // Without a slice the width is so large that in practice only the text's own line breaks
    // count.
    FIND_TEXT_CHAR_POSITION(pos, text, charnum, sl ? sl->Width : 999999, 0, true);
    scroll_to_y = pos.POS.Y;
}
