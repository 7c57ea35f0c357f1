// The file-name mask matching that the paths and files modules share. Not
// for other modules: they list folders through FINDFILES or FIND_FILE_ANYCASE.
#pragma once

namespace paths_detail {

// "*" any run of characters, "?" one character, letter case ignored; "*.*"
// matches every name, also names without a dot.
bool mask_matches(const char* mask, const char* name);

}  // namespace paths_detail
