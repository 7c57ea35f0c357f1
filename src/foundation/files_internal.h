// Private helpers shared by the files, folders and config modules, and the
// few things their tests need to see. Not for other modules.
#pragma once

#include <cstdint>
#include <string>

namespace files_detail {

// Path types as the system reports them (symbolic links followed).
constexpr int32_t fileTypeNone = 0;
constexpr int32_t fileTypeRegular = 1;
constexpr int32_t fileTypeFolder = 2;
constexpr int32_t fileTypeSpecial = 3;
constexpr int32_t fileTypeUnreadable = 4;
// The empty path is the current folder.
int32_t path_type(const std::string& path);

std::string sys_err_string(int err);
std::string add_trailing_slash(const std::string& path);
// folder + "/" + name (no second separator when folder ends in one).
std::string join(const std::string& folder, const std::string& name);
// An unset variable reads as the empty text.
std::string getenv_str(const char* name);
std::string current_folder();
// The absolute path with links resolved; "" when it does not exist.
std::string canonical(const std::string& path);
// 0 .. n-1.
int32_t randint(int32_t n);
// towhat gives the owner write permission; false removes every write bit.
bool set_writeable(const std::string& path, bool towhat);

// The temporary folder's naming rule: "qelmarin" + 14 digits + "." + 1 to 3
// digits + ".tmp".
bool is_tmpdir_name(const std::string& name);
// Tests only: forgets which folders this run made.
void forget_made_folders();

}  // namespace files_detail
