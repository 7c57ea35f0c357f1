#include "foundation/folders.h"

#include <vector>

#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/files_internal.h"
#include "foundation/folders_internal.h"
#include "foundation/os_posix.h"
#include "foundation/os_posix_internal.h"
#include "foundation/paths.h"
#include "foundation/util.h"

using namespace files_detail;
using os_detail::current_folder;
using os_detail::getenv_str;

std::string SETTINGS_DIR;
std::string DOCUMENTS_DIR;
std::string TMPDIR;
std::string program_dir_override;
FoldersHooks folders_hooks;

std::string program_dir() {
    if (!program_dir_override.empty()) return program_dir_override;
    // Empty or "<unknown>" when the system will not say: no folder in either.
    const std::string exe = get_process_path(get_process_id());
    const size_t slash = exe.find_last_of('/');
    if (slash == std::string::npos) return current_folder();
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

namespace {

// Makes the folder and whatever of its parents is missing, top down; each
// failure is logged by MAKEDIR.
void make_folder_with_parents(const std::string& dir) {
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1)) {
        const std::string parent = dir.substr(0, at);
        if (!ISDIR(parent) && MAKEDIR(parent) != 0) return;
    }
    if (!ISDIR(dir)) MAKEDIR(dir);
}

}  // namespace

std::string GET_SETTINGS_DIR(bool create) {
    const std::string xdg = getenv_str("XDG_CONFIG_HOME");
    const std::string home = getenv_str("HOME");
    // XDG_CONFIG_HOME may not exist yet: it is made with its parents. A home
    // is only ever given its ".config"; a HOME that names no folder counts
    // as none, so that nothing is made along its path.
    if (!xdg.empty()) {
        const std::string dir = join(xdg, "QELMARIN");
        if (create && !ISDIR(dir)) make_folder_with_parents(dir);
        return dir;
    }
    if (!home.empty() && ISDIR(home)) {
        const std::string base = join(home, ".config");
        const std::string dir = join(base, "QELMARIN");
        if (create && !ISDIR(base)) MAKEDIR(base);
        if (create && !ISDIR(dir)) MAKEDIR(dir);
        return dir;
    }
    const std::string dir = join(program_dir(), "QELMARIN-settings");
    if (create && !ISDIR(dir)) MAKEDIR(dir);
    return dir;
}

std::string GET_HOME_DIR() { return getenv_str("HOME"); }

std::string GET_DOCUMENTS_DIR() {
    // An empty documents folder is probed as the current folder (and returned
    // empty); a HOME that names no folder has no desktop to try, so that no
    // path is ever made from it.
    const std::string home = GET_HOME_DIR();
    std::vector<std::string> tries = {os_get_documents_dir()};
    if (ISDIR(home)) tries.push_back(join(home, "Desktop"));
    tries.push_back(current_folder());
    for (const std::string& d : tries)
        if ((d.empty() || ISDIR(d)) && DIRISWRITEABLE(d)) return d;
    return program_dir();
}

bool HELP_DIR_HELPER(const std::string& dir, const std::string& helpfile) {
    if (helpfile.empty()) return ISDIR(dir);
    return ISFILE(join(dir, helpfile));
}

std::string GET_HELP_DIR(const std::string& helpfile) {
    if (!DOCUMENTS_DIR.empty()) {
        const std::string user_copy = join(DOCUMENTS_DIR, "qelhelp");
        if (HELP_DIR_HELPER(user_copy, helpfile)) return user_copy;
    }
    return join(program_dir(), "qelhelp");
}

namespace {

std::string find_data(const std::string& name, FileType kind, bool error_if_missing) {
    if (name.empty()) {
        if (error_if_missing) showbug("finddatafile/dir: blank filename");
        return "";
    }
    const std::string prog = program_dir();
    const std::string tries[] = {name, join("data", name), join(prog, name), join(join(prog, "data"), name)};
    for (const std::string& path : tries)
        if (get_file_type(path) == kind) return path;
    if (error_if_missing)
        showerror(std::string("Data ") + (kind == fileTypeDirectory ? "directory" : "file") + " data/" + name +
                  " not found. The QELMARIN apparently isn't installed properly. Try reinstalling.");
    return "";
}

}  // namespace

std::string FINDDATAFILE(const std::string& filename, bool error_if_missing) {
    return find_data(filename, fileTypeFile, error_if_missing);
}

std::string FINDDATADIR(const std::string& dirname, bool error_if_missing) {
    return find_data(dirname, fileTypeDirectory, error_if_missing);
}

std::string GET_DATA_DIR() {
    const std::string beside_program = join(program_dir(), "data");
    if (ISDIR(beside_program)) return beside_program;
    if (ISDIR("data")) return "data";
    return MAKEDIR("data") == 0 ? "data" : "";
}

std::string FILENAME_RELATIVE_TO_DATADIR(const std::string& filename) {
    const std::string datadir = GET_DATA_DIR();
    std::string r = SIMPLIFY_PATH_FURTHER(filename, datadir);
    REPLACESTR(r, "\\", "/");
    if (IS_ABSOLUTE_PATH(r) || r.compare(0, 2, "..") == 0) {
        // Shown as a notification box, and logged.
        debugc(errShowInfo, "Not a valid asset file: not inside " + datadir);
        return "";
    }
    return r;
}

std::string GETDISPLAYNAME(const std::string& default_name) {
    const std::string title = folders_hooks.load_gamename ? folders_hooks.load_gamename("") : std::string();
    return title.empty() ? default_name : title;
}
