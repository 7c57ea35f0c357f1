// String editing: the one-line grabber without a cursor (names, prompts, file
// names), the full editor with a cursor, word-wise movement, wrapped lines
// and the clipboard, the modal full-screen text editor with export to and
// import from text files, and the two helpers of incremental search inside a
// text.
//
// Strings are in the engine's code page, a line break is one LF. A cursor is
// the number of characters before it (0: before the first). The per-tick
// operations read the tick's input (SETKEYS ran) and take typed text from
// GETINPUTTEXT; the caller turns text input on. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct Slice;

// Appends this tick's typed text to text, at most maxl characters, after the
// delete keys. True when text changed.
bool STRGRABBER(std::string& text, int32_t maxl);

// One tick of the full editor on s with the cursor insert (negative: at the
// end), at most maxl characters. numlines below 2 is a one-line field;
// otherwise lines wrap at line_length characters and the up, down, page and
// wheel controls move between them. The line the cursor is on (0 for a
// one-line field).
int32_t STREDIT(std::string& s, int32_t& insert, int32_t maxl, int32_t numlines = 0, int32_t line_length = 40);

// Backspace and Delete on the text before (pre) and after (post) the cursor;
// with Ctrl or Alt held they remove a word.
void STREDIT_DELETE_KEYS(std::string& pre, std::string& post);

// The copy chord copies text into clip and to the system clipboard (as
// UTF-8); the paste chord replaces text whole by the system clipboard's text
// (when it has one, it becomes clip first) or else by clip.
void HANDLE_TEXT_COPY_PASTE(std::string& text, std::string& clip);

// text with every match of searchstring (ignoring case) on the search
// highlight colour, and the match at charnum (from 1) also in UI colour 3;
// search_num_matches gets the number of matches. An empty searchstring gives
// text unchanged and leaves the count alone.
std::string HIGHLIGHT_FOR_INCREMENTAL_SEARCH(const std::string& text, const std::string& searchstring,
                                             int32_t charnum, int32_t& search_num_matches);
// Moves charnum (from 1) to the next match (advance_dir 1, wrapping to the
// start), the previous one (-1, wrapping to the end) or the match at or after
// it (0); scroll_to_y gets the match's pixel y in text laid out at sl's width
// in font 0. Nothing changes when nothing matches.
void ADVANCE_INCREMENTAL_SEARCH(const std::string& text, const std::string& searchstring, int32_t& charnum,
                                int32_t advance_dir, int32_t& scroll_to_y, Slice* sl);
// The replacement of REPLACESTR for a match: original on the background
// colour *arg (an int32_t).
std::string _HIGHLIGHT_TEXT(const std::string& original, void* arg);
// The master-palette colour of search highlights: the one nearest to
// (150, 150, 0).
int32_t SEARCH_HIGHLIGHT_COLOR();

// The modal full-screen editor: the text when it closes. F1 opens help page
// helpkey (none when empty), F2 exports, F3 imports. With prompt_to_save,
// cancelling after a change asks whether to keep it.
std::string MULTILINE_STRING_EDITOR(const std::string& s, const std::string& helpkey = "",
                                    bool prompt_to_save = true);
// Asks for a file name and writes s into it with CRLF line ends.
void EXPORT_STRING_TO_FILE(const std::string& s);
// Asks for a ".txt" file and puts its text into s, after s and an LF when the
// user chose to append.
void IMPORT_STRING_FROM_FILE(std::string& s);
