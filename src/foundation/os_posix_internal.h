// Small system queries that several foundation modules share. Not for the
// rest of the program, which asks the modules that use these.
#pragma once

#include <string>
#include <vector>

namespace os_detail {

// An unset variable reads as the empty text.
std::string getenv_str(const char* name);
// Asked of the system each time; "." when it will not say.
std::string current_folder();
// The names in folder in the file system's own order, "." and ".." left out;
// empty when the folder cannot be listed. The listing is closed before this
// returns, so the caller may change the folder while it walks the names.
std::vector<std::string> folder_names(const std::string& folder);

}  // namespace os_detail
