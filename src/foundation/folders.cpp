#include "foundation/folders.h"

#include <unistd.h>

#include <climits>
#include <vector>

#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/files_internal.h"
#include "foundation/folders_internal.h"

using namespace files_detail;

std::string SETTINGS_DIR;
std::string DOCUMENTS_DIR;
std::string TMPDIR;
std::string program_dir_override;
FoldersHooks folders_hooks;

std::string program_dir() {
    if (!program_dir_override.empty()) return program_dir_override;
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return current_folder();
    std::string exe(buf, static_cast<size_t>(n));
    const size_t slash = exe.find_last_of('/');
    if (slash == std::string::npos) return current_folder();
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::string GET_SETTINGS_DIR() {
    std::string dir;
    const std::string xdg = getenv_str("XDG_CONFIG_HOME");
    const std::string home = getenv_str("HOME");
    if (!xdg.empty()) {
        dir = join(xdg, "QELMARIN");
    } else if (!home.empty()) {
        // The system's settings base may not exist yet in a fresh home.
        const std::string base = join(home, ".config");
        if (!ISDIR(base)) MAKEDIR(base);
        dir = join(base, "QELMARIN");
    } else {
        dir = join(program_dir(), "QELMARIN-settings");
    }
    if (!ISDIR(dir)) MAKEDIR(dir);
    return dir;
}

std::string GET_HOME_DIR() { return getenv_str("HOME"); }

namespace {

// The user's documents folder: $HOME/Documents when it is a writable folder,
// else $HOME itself; "" without a home.
std::string documents_folder() {
    const std::string home = GET_HOME_DIR();
    if (home.empty()) return "";
    const std::string docs = join(home, "Documents");
    if (ISDIR(docs) && DIRISWRITEABLE(docs)) return docs;
    return ISDIR(home) ? home : std::string();
}

}  // namespace

std::string GET_DOCUMENTS_DIR() {
    std::vector<std::string> tries;
    const std::string docs = documents_folder();
    if (!docs.empty()) tries.push_back(docs);
    const std::string home = GET_HOME_DIR();
    if (!home.empty()) tries.push_back(join(home, "Desktop"));
    tries.push_back(current_folder());
    for (const std::string& d : tries)
        if (ISDIR(d) && DIRISWRITEABLE(d)) return d;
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

std::string find_data(const std::string& name, int32_t kind, bool error_if_missing) {
    if (name.empty()) {
        if (error_if_missing) showbug("finddatafile/dir: blank filename");
        return "";
    }
    const std::string prog = program_dir();
    const std::string tries[] = {name, join("data", name), join(prog, name), join(join(prog, "data"), name)};
    for (const std::string& path : tries)
        if (path_type(path) == kind) return path;
    if (error_if_missing)
        showerror(std::string("Data ") + (kind == fileTypeFolder ? "directory" : "file") + " data/" + name +
                  " not found. The QELMARIN apparently isn't installed properly. Try reinstalling.");
    return "";
}

// "." and empty components dropped, ".." taken back where it can be.
std::string simplify(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); i++) out += (i ? "/" : "") + parts[i];
    return out.empty() ? std::string(".") : out;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// pathname relative to fromwhere when it lies inside it, else pathname simplified.
std::string relative_if_inside(const std::string& pathname, const std::string& fromwhere) {
    const std::string p = simplify(pathname);
    const std::string f = simplify(fromwhere.empty() ? current_folder() : fromwhere);
    size_t m = 0;
    while (m < p.size() && m < f.size() && lower(p[m]) == lower(f[m])) m++;
    if (m != f.size()) return p;
    if (m == p.size()) return ".";
    if (p[m] == '/') return p.substr(m + 1);
    return p;
}

}  // namespace

std::string FINDDATAFILE(const std::string& filename, bool error_if_missing) {
    return find_data(filename, fileTypeRegular, error_if_missing);
}

std::string FINDDATADIR(const std::string& dirname, bool error_if_missing) {
    return find_data(dirname, fileTypeFolder, error_if_missing);
}

std::string GET_DATA_DIR() {
    const std::string beside_program = join(program_dir(), "data");
    if (ISDIR(beside_program)) return beside_program;
    if (ISDIR("data")) return "data";
    return MAKEDIR("data") == 0 ? "data" : "";
}

std::string FILENAME_RELATIVE_TO_DATADIR(const std::string& filename) {
    const std::string datadir = GET_DATA_DIR();
    std::string r = relative_if_inside(filename, datadir);
    for (char& c : r)
        if (c == '\\') c = '/';
    if ((!r.empty() && r[0] == '/') || r.compare(0, 2, "..") == 0) {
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
