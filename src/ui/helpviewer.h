// The help viewer and help files. Every screen with a help page calls
// SHOW_HELP with its help key; the viewer slides up over the screen, shows
// the page with markup, scrolls, searches as the user types, and on Ctrl+E
// edits the page and offers to save it.
//
// A help page is the file help key + ".txt" in the help folder "qelhelp"
// (GET_HELP_DIR: the documents folder's copy, else the one beside the
// program). In memory its lines are joined by LF, each line followed by one.
// Main thread only.
#pragma once

#include <string>

// The help text of the key, or "No help found for \"" + helpkey + "\"".
std::string LOAD_HELP_FILE(const std::string& helpkey);
// Writes text, without its trailing spaces, CRs and LFs, and one LF after it,
// into the help folder (made when missing). Failures are shown, nothing is
// written then.
void SAVE_HELP_FILE(const std::string& helpkey, const std::string& text);
// The modal help viewer on the page of helpkey.
void show_help(const std::string& helpkey);
