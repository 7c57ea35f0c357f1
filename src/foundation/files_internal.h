// Private helpers shared by the files, folders, config and paths modules, and the
// few things their tests need to see. Not for other modules.
#pragma once

#include <cstdint>
#include <string>

namespace files_detail {

// folder + "/" + name (no second separator when folder ends in one).
std::string join(const std::string& folder, const std::string& name);
// The absolute path with links resolved; "" when it does not exist.
std::string canonical(const std::string& path);

// The temporary folder's naming rule: "qelmarin" + 14 digits + "." + 1 to 3
// digits + ".tmp".
bool is_tmpdir_name(const std::string& name);

}  // namespace files_detail
