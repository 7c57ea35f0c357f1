/*
 * Takes paths apart, joins and simplifies them as text, and finds files whose names differ only in
 * letter case. Most of the functions never touch the disk: they build on GET_PATH_ROOT, TRIMPATH
 * and SIMPLIFY_PATH, and treat links and missing files like any other name. The lookups all go
 * through find_anycase, which lists a folder and picks a matching entry. FIND_FILE_PORTABLY joins
 * both halves: it checks the text of a path, finds it piece by piece, and then checks where it
 * really leads.
 */
#include "foundation/paths.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/files_internal.h"
#include "foundation/os_posix.h"
#include "foundation/os_posix_internal.h"
#include "foundation/paths_internal.h"
#include "foundation/util.h"

std::string ORIG_DIR;

using files_detail::canonical;
using os_detail::current_folder;
using os_detail::folder_names;
using paths_detail::mask_matches;

namespace {

bool is_drive_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_any_slash(char c) { return c == '/' || c == '\\'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// 1-based position of the last separator, 0 when there is none.
size_t last_slash_pos(const std::string& path) {
    const size_t at = path.rfind(SLASH);
    return at == std::string::npos ? 0 : at + 1;
}

// ---- Asking the disk ---------------------------------------------------------------------
// The kinds a listing asks for.
constexpr int32_t kFiles = 1;
constexpr int32_t kFolders = 2;
// Compared as a whole, not as bits: this is not kFiles and kFolders combined, and a 3 would match
// nothing.
constexpr int32_t kBoth = 10;

bool is_dir(const std::string& path) { return !path.empty() && get_file_type(path) == fileTypeDirectory; }

// A regular file that opens for reading, as a file test elsewhere asks.
bool is_readable_file(const std::string& path) {
    return !path.empty() && get_file_type(path) == fileTypeFile && std::ifstream(path, std::ios::binary).is_open();
}

bool is_kind(const std::string& path, int32_t kind) {
    if (path.empty()) return false;
    const FileType t = get_file_type(path);
    const bool want_files = kind == kFiles || kind == kBoth;
    const bool want_folders = kind == kFolders || kind == kBoth;
    return (want_files && t == fileTypeFile) || (want_folders && t == fileTypeDirectory);
}

// The names in folder (hidden ones included), sorted so that a choice among
// several never depends on the file system's order.
std::vector<std::string> sorted_names(const std::string& folder) {
    // An empty folder text means the current folder here, as it does in in_folder, which then adds
    // no prefix so that results stay relative.
    std::vector<std::string> names = folder_names(folder.empty() ? "." : folder);
    std::sort(names.begin(), names.end());
    return names;
}

std::string in_folder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : ADD_TRAILING_SLASH(folder) + name;
}

// FIND_FILE_ANYCASE, with "*" and "?" as wildcards only when masks is set.
std::string find_anycase(const std::string& path, int32_t file_type, bool masks);

// The entries of folder of that kind whose names match; mask or not.
std::vector<std::string> matching_entries(const std::string& folder, const std::string& pattern, int32_t kind,
                                          bool is_mask) {
    std::vector<std::string> found;
    const std::string want = LCASE_ASCII(pattern);
    for (const std::string& name : sorted_names(folder)) {
        const bool match = is_mask ? mask_matches(pattern.c_str(), name.c_str()) : LCASE_ASCII(name) == want;
        // The name is compared first, so the disk is asked for the type of matching entries only.
        if (match && is_kind(in_folder(folder, name), kind)) found.push_back(name);
    }
    return found;
}

}  // namespace

namespace paths_detail {

// Compares without regard to ASCII letter case and without recursion. "*.*" is special and accepts
// every name, even one with no dot.
bool mask_matches(const char* mask, const char* name) {
    if (std::strcmp(mask, "*.*") == 0) return true;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*mask == '*') {
            // Remembers the star and first lets it stand for nothing. A later star replaces the
            // earlier one, which never needs to be tried again.
            star = mask++;
            resume = name;
        } else if (*mask == '?' || (*mask && lower(*mask) == lower(*name))) {
            mask++;
            name++;
        } else if (star) {
            // On a mismatch the last star swallows one more character and matching restarts behind
            // it. With "*.ogg" and "a.b.ogg", the first dot matches but "b" is not "o", so the
            // star grows until it covers "a.b".
            mask = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*mask == '*') mask++;
    // The name is used up, so whatever is left of the mask would need more characters: "ab?" does
    // not match "ab", while "ab*" does.
    return *mask == '\0';
}

}  // namespace paths_detail

// Needs the slash after the colon: "c:/x" gives "c:/", but "c:x" gives an empty text.
std::string GET_WINDOWS_PATH_ROOT(const std::string& path) {
    if (path.size() >= 3 && is_drive_letter(path[0]) && path[1] == ':' && is_any_slash(path[2]))
        return path.substr(0, 3);
    return "";
}

std::string GET_PATH_ROOT(const std::string& path) {
    return !path.empty() && path[0] == SLASH ? std::string(1, SLASH) : std::string();
}

std::string TRIM_PATH_ROOT(const std::string& path) { return path.substr(GET_PATH_ROOT(path).size()); }

bool IS_ABSOLUTE_PATH(const std::string& path) { return !GET_PATH_ROOT(path).empty(); }

// Wider than IS_ABSOLUTE_PATH: a leading backslash or a drive such as "C:\" counts too, so that
// paths written for another system can be recognised.
bool IS_POSSIBLY_ABSOLUTE_PATH(const std::string& path) {
    return (!path.empty() && is_any_slash(path[0])) || !GET_WINDOWS_PATH_ROOT(path).empty();
}

std::string TRIMPATH(const std::string& filename) { return filename.substr(last_slash_pos(filename)); }

std::string TRIMFILENAME(const std::string& filename) {
    // Trailing slashes go first, so "a/b/" gives "a" and not "a/b".
    std::string t = TRIM_TRAILING_SLASHES(NORMALIZE_PATH(filename));
    const size_t at = t.rfind(SLASH);
    t = at == std::string::npos ? std::string() : t.substr(0, at);
    // For "/a" the cut leaves nothing, which would read as the current folder; the root is put
    // back, giving "/".
    if (IS_ABSOLUTE_PATH(filename) && !IS_ABSOLUTE_PATH(t)) return NORMALIZE_PATH(GET_PATH_ROOT(filename));
    return t;
}

namespace {
// 1-based position of the dot that starts the extension, 0 when there is none.
size_t extension_dot(const std::string& filename) {
    const size_t dot = filename.rfind('.');
    if (dot == std::string::npos) return 0;
    const size_t d = dot + 1;
    // The dot must lie in the last part of the path and not be its first character. ".profile" has
    // d = 1, below 0 + 2, so it has no extension; "a.b" has d = 2 and does.
    return d >= last_slash_pos(filename) + 2 ? d : 0;
}
}  // namespace

std::string TRIMEXTENSION(const std::string& filename) {
    const size_t d = extension_dot(filename);
    return d ? filename.substr(0, d - 1) : filename;
}

std::string JUSTEXTENSION(const std::string& filename) {
    const size_t d = extension_dot(filename);
    return d ? filename.substr(d) : std::string();
}

std::string NORMALIZE_PATH(const std::string& path) { return path; }

std::string ADD_TRAILING_SLASH(const std::string& dir) {
    // An empty dir stays empty: adding a slash would turn "here" into the root folder.
    if (dir.empty() || dir.back() == SLASH) return dir;
    return dir + SLASH;
}

std::string TRIM_TRAILING_SLASHES(const std::string& filename) {
    // The root's own slash is never cut, so "///" becomes "/" and not an empty text.
    const size_t keep = GET_PATH_ROOT(filename).size();
    size_t len = filename.size();
    while (len > keep && filename[len - 1] == SLASH) len--;
    return filename.substr(0, len);
}

std::string JOIN_PATH(const std::string& path1, const std::string& path2) {
    // An absolute path2 replaces path1 instead of being put under it.
    if (IS_ABSOLUTE_PATH(path2) || path1.empty()) return path2;
    return ADD_TRAILING_SLASH(TRIM_TRAILING_SLASHES(path1)) + path2;
}

// Works on the text alone, so "link/.." disappears even where link leads to another folder. The
// result has no trailing slash, and an empty path becomes ".".
std::string SIMPLIFY_PATH(const std::string& sdir) {
    std::string p = NORMALIZE_PATH(sdir);
    const bool absolute = IS_ABSOLUTE_PATH(p);
    const std::string root = GET_PATH_ROOT(p);
    p = p.substr(root.size());
    std::vector<std::string> pieces;
    SPLIT(p, pieces, std::string(1, SLASH));
    std::vector<std::string> kept;  // the walk's list up to index I
    size_t leading_up = 0;          // how many of kept are ".."
    for (const std::string& piece : pieces) {
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            if (kept.empty() && absolute) continue;  // nothing lies above the root
            // kept is always leading_up entries of ".." followed by real names, so this asks
            // whether there is a name to cancel. In "a/../../b" the first ".." removes "a", the
            // second finds nothing and is kept, and the result is "../b".
            if (leading_up < kept.size()) {
                kept.pop_back();
                continue;
            }
            leading_up++;
        }
        kept.push_back(piece);
    }
    std::string r = root;
    for (size_t i = 0; i < kept.size(); i++) {
        if (i) r += SLASH;
        r += kept[i];
    }
    return r.empty() ? "." : r;
}

std::string PARENTDIR(const std::string& path, int32_t upamount) {
    std::string p = path;
    // The steps are appended directly, so path has to end in a slash or be empty: "a/b/" with 1
    // becomes "a/b/../" and then "a/".
    for (int32_t i = 0; i < upamount; i++) p += std::string("..") + SLASH;
    return ADD_TRAILING_SLASH(SIMPLIFY_PATH(p));
}

std::string ABSOLUTE_PATH(const std::string& pathname) {
    if (IS_ABSOLUTE_PATH(pathname)) return pathname;
    return ADD_TRAILING_SLASH(current_folder()) + pathname;
}

std::string ABSOLUTE_WITH_ORIG_PATH(const std::string& file_or_dir, bool add_slash) {
    // Starts from ORIG_DIR rather than the current folder, so a later change of folder does not
    // alter the result.
    std::string r = IS_ABSOLUTE_PATH(file_or_dir) ? file_or_dir : ADD_TRAILING_SLASH(ORIG_DIR) + file_or_dir;
    return add_slash ? ADD_TRAILING_SLASH(r) : r;
}

std::string SIMPLIFY_PATH_FURTHER(const std::string& pathname, const std::string& fromwhere) {
    const std::string p = SIMPLIFY_PATH(pathname);
    const std::string f = SIMPLIFY_PATH(fromwhere.empty() ? current_folder() : fromwhere);
    const size_t m = static_cast<size_t>(LENGTH_MATCHING(p, f));
    if (m != f.size()) return p;
    if (m == p.size()) return ".";
    // The match must end at a whole folder name: seen from "/a/b", "/a/b/c" becomes "c", but
    // "/a/bc" is left as it is.
    if (p[m] == SLASH) return p.substr(m + 1);
    return p;
}

// Compares spelling, not files: "a/./b/" equals "a/b", but a relative path never equals an
// absolute one, and letter case counts.
bool PATHS_EQUAL(const std::string& path1, const std::string& path2) {
    return SIMPLIFY_PATH(path1) == SIMPLIFY_PATH(path2);
}

// Success and failure both come back as text: either the path as it is spelled on disk or a
// message.
std::string FIND_FILE_PORTABLY(const std::string& path) {
    if (IS_POSSIBLY_ABSOLUTE_PATH(path)) return "Absolute path not allowed: " + path;
    const std::string outside = "Path outside the current folder not allowed: " + path;
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', SLASH);
    const std::string p = SIMPLIFY_PATH(native);
    // A game may only name places at or below the folder it runs from.
    if (p == ".." || STARTS_WITH(p, std::string("..") + SLASH)) return outside;
    // Find each piece in any letter case, as on the system the game was made
    // on; "*" and "?" in a game's path are parts of names, never wildcards.
    std::vector<std::string> pieces;
    SPLIT(p, pieces, std::string(1, SLASH));
    std::string found;
    for (size_t i = 0; i < pieces.size(); i++) {
        const bool last = i + 1 == pieces.size();
        // Each round extends the spelling found so far. "Data\Gfx.BMP" finds "data" and then
        // "data/gfx.bmp". A piece without a match is kept as written, and the existence test after
        // the loop catches it.
        found = find_anycase(in_folder(found, pieces[i]), last ? kBoth : kFolders, false);
    }
    if (!is_readable_file(found) && !is_dir(found)) return "Can't find " + p;
    // The text stays inside, but a link on the way may lead anywhere: what
    // counts is where the path really ends up.
    const std::string here = canonical("");
    const std::string there = canonical(found);
    const bool inside = !here.empty() && !there.empty() &&
                        (there == here || STARTS_WITH(there, here == "/" ? here : here + SLASH));
    return inside ? found : outside;
}

std::string FIND_FILE_ANYCASE(const std::string& path, int32_t file_type) { return find_anycase(path, file_type, true); }

namespace {

std::string find_anycase(const std::string& path, int32_t file_type, bool masks) {
    const std::string name = TRIMPATH(path);
    const std::string folder = TRIMFILENAME(path);
    const bool is_mask = masks && name.find_first_of("*?") != std::string::npos;
    // An exact spelling that exists wins, so entries in another letter case are considered only
    // when it does not.
    if (!is_mask && is_kind(path, file_type)) return path;
    if (name.empty()) return path;
    const std::vector<std::string> found = matching_entries(folder, name, file_type, is_mask);
    // Without a match the path comes back unchanged, so a caller cannot take the result as proof
    // that the file exists.
    if (found.empty()) return path;
    if (found.size() > 1) DEBUG("find_path_anycase: multiple files case-insensitively match " + path);
    // The names are sorted by byte value, so of "README" and "readme" the first is chosen each
    // time.
    return in_folder(folder, found[0]);
}

}  // namespace

std::string ANYCASE(const std::string& filename) { return filename; }

std::string FIXFILENAME(const std::string& filename) {
    std::string r;
    for (char c : filename) {
        const unsigned char b = static_cast<unsigned char>(c);
        // strchr also finds the zero byte that ends its list, hence the second test; a zero
        // character is dropped by the next line instead. "a/b:c?.txt" becomes "abc.txt", and a
        // name made only of dropped characters becomes empty.
        if (std::strchr("/\\:*?[]<>", c) && c != '\0') continue;
        if (b < 32 || b > 127) continue;
        r += c;
    }
    return r;
}

std::string ESCAPE_FILENAME(const std::string& filename) { return "\"" + filename + "\""; }

char* ESCAPE_FILENAMEC(const char* filename) {
    // Null is treated as an empty name and gives just the two quotes.
    return COPY_ZSTRING(ESCAPE_FILENAME(filename ? filename : "").c_str());
}

// A url without a scheme is read from its start, and a port stays in the result: "host:80/a" gives
// "host:80".
std::string URL_HOSTNAME(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t end = url.find('/', start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
