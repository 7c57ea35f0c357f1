/*
 * Keeps the game's general.reld as one shared document, opened or created on first use, and
 * answers settings by path from it, falling back on built-in defaults and limits. The setters
 * change only the document in memory: WRITE_GENERAL_RELD puts it on disk, and CLOSE_GENERAL_RELD
 * drops it without saving. Engine version records and button names are kept in the same kind of
 * nodes. The browse.txt strings and the distrib.reld record do not use the shared document; their
 * functions open the file on each call.
 */
#include "gamedata/general_reld.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "backends/backends.h"
#include "foundation/cmdline.h"
#include "foundation/debuglog.h"
#include "foundation/encoding.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "gamedata/loading.h"
#include "gamedata/opengame.h"
#include "gamedata/uiseams.h"
#include "storage/records.h"
#include "storage/reloadext.h"

using namespace RELOAD;

// Null until GET_GENERAL_RELD first runs and again after CLOSE_GENERAL_RELD. Nodes taken from the
// document belong to it, so none may be kept past the close.
RELOAD::DOC* GEN_RELD_DOC = nullptr;

namespace {

// ---- Built-in settings --------------------------------------------------------

struct BoolSetting {
    const char* path;
    bool value;
};

// A setting missing from this table still works, but each read that finds no stored node logs a
// line and answers false.
constexpr BoolSetting kBoolDefaults[] = {
    {"/mouse/move_hero", false},
    {"/mouse/move_hero/display_dest", false},
    {"/mouse/move_hero/cancel_on_battle", true},
    {"/mouse/move_hero/cancel_on_textbox", true},
    {"/mouse/move_hero/cancel_on_menu", true},
    {"/mouse/menu_right_click", false},
    {"/mouse/mouse_menus", false},
    {"/mouse/mouse_battles", false},
    {"/mouse/click_textboxes", false},
    {"/mouse/show_cursor", false},
    {"/mobile_options/touch_textboxes/enabled", true},
};

// One row gives both the default and the limits. The default is returned without a clamp, so it
// has to lie between min and max itself.
struct IntSetting {
    const char* path;
    int32_t value, min, max;
};

constexpr IntSetting kIntSettings[] = {
    {"/mouse/move_hero/max_path_length", 0, 0, 100000},
};

// Stands in for the limits of an unlisted path; it fits 32 bits, so a clamped value does too.
constexpr int32_t kFallbackLimit = 100000000;

// The result points into the constant table and is null for an unlisted path.
const IntSetting* int_setting(std::string_view path) {
    for (const IntSetting& s : kIntSettings)
        if (path == s.path) return &s;
    return nullptr;
}

void no_builtin(const char* what, std::string_view path, const char* fallback) {
    DEBUG(std::string(what) + " \"" + std::string(path) + "\" " + fallback);
}

// ---- Engine version -------------------------------------------------------------

constexpr const char* kEngineName = "QELMARIN";
constexpr const char* kBranchName = "wip";
constexpr int32_t kBuildDate = 20190411;
constexpr int32_t kRevision = 11121;

// ---- Button names ---------------------------------------------------------------

struct PlatformButtons {
    // Must match a string that platform_button_key returns, and is also the name of the child node
    // that overrides the default. The names are indexed by button code 0 to 2.
    const char* key;
    const char* names[3];
};

constexpr PlatformButtons kButtonNames[] = {
    {"keyboard", {"Arrow Keys", "ENTER", "ESC"}},
    {"touchscreen", {"D-Pad", "(A)", "(B)"}},
    {"ouya", {"D-Pad", "(O)", "(A)"}},
    {"console", {"D-Pad", "(A)", "(B)"}},
};

// Which buttons this machine has. There are no mobile builds, so a touch
// screen never answers.
std::string platform_button_key() {
    // Each hook may be unset, so it is tested before it is called. The first one that answers yes
    // decides.
    if (Io_running_on_ouya && Io_running_on_ouya()) return "ouya";
    if (Io_running_on_console && Io_running_on_console()) return "console";
    return "keyboard";
}

// ---- browse.txt -------------------------------------------------------------------

constexpr int32_t kBrowseWords = 40;
// Each string has 20 of the record's 40 words, which is 40 bytes: the 38 characters allowed and
// two bytes more. The about line therefore starts at word 20.
constexpr int32_t kBrowseNameWord = 0;
constexpr int32_t kBrowseAboutWord = 20;
constexpr int32_t kBrowseMaxLen = 38;

std::string browse_file(const std::string& path) {
    return path.empty() ? workingdir_file("browse.txt") : path;
}

std::string load_browse_string(const std::string& path, int32_t word) {
    const std::string file = browse_file(path);
    if (!REAL_ISFILE(file)) return "";
    std::vector<int32_t> buf(kBrowseWords, 0);
    if (!LOADRECORD(buf, file, kBrowseWords, 0)) {
        DEBUG("Couldn't read browse.txt");
        return "";
    }
    return READBINSTRING(buf, word, kBrowseMaxLen);
}

void save_browse_string(const std::string& text, const std::string& path, int32_t word) {
    const std::string file = browse_file(path);
    std::vector<int32_t> buf(kBrowseWords, 0);
    // The record holds both strings, so the old one is read first; otherwise saving the name would
    // wipe the about line. The result is ignored because a file that does not exist yet is a
    // normal case.
    LOADRECORD(buf, file, kBrowseWords, 0, false);
    WRITEBINSTRING(text, buf, word, kBrowseMaxLen);
    STORERECORD(buf, file, kBrowseWords, 0);
}

// ---- distrib.reld -------------------------------------------------------------------

struct DistribField {
    const char* node;
    // A pointer to the member, so that loading and saving can both run over one table.
    std::string DISTRIBSTATE::*field;
};

// A field listed here is both loaded and saved; one left out is neither, and its node would be
// logged as unexpected.
const DistribField kDistribFields[] = {
    {"pkgname", &DISTRIBSTATE::PKGNAME},
    {"gamename", &DISTRIBSTATE::GAMENAME},
    {"author", &DISTRIBSTATE::AUTHOR},
    {"email", &DISTRIBSTATE::EMAIL},
    {"website", &DISTRIBSTATE::WEBSITE},
    {"description", &DISTRIBSTATE::DESCRIPTION},
    {"more_description", &DISTRIBSTATE::MORE_DESCRIPTION},
    {"license", &DISTRIBSTATE::LICENSE},
    {"copyright_year", &DISTRIBSTATE::COPYRIGHT_YEAR},
};

std::string default_pkgname() {
    // Trailing slashes go first, so that a game kept as a folder still yields its name:
    // "games/demo.rpg/" becomes "demo".
    return TRIMEXTENSION(TRIMPATH(TRIM_TRAILING_SLASHES(SOURCERPG)));
}

std::string sanitized_gamename() {
    return SPECIAL_CHAR_SANITIZE(LOAD_GAMENAME());
}

std::string this_year() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);  // main thread only, as the whole module
    // tm_year counts from 1900, so 119 means 2019.
    return std::to_string(local ? local->tm_year + 1900 : 1970);
}

std::string distrib_file(const std::string& filename) {
    return filename.empty() ? workingdir_file("distrib.reld") : filename;
}

}  // namespace

// ---- The document -------------------------------------------------------------

NODE* GET_GENERAL_RELD() {
    if (!GEN_RELD_DOC) {
        const std::string path = workingdir_file("general.reld");
        if (REAL_ISFILE(path)) GEN_RELD_DOC = LOADDOCUMENT(path, OPTNODELAY);
        // Reached both when the file is missing and when it could not be loaded.
        if (!GEN_RELD_DOC) {
            DEBUG("general.reld not present, creating");
            GEN_RELD_DOC = CREATEDOCUMENT();
        }
    }
    if (!GEN_RELD_DOC) return nullptr;
    // A new document has no root yet. Giving it one here means callers get null only when no
    // document could be made at all.
    if (!DOCUMENTROOT(GEN_RELD_DOC))
        SETROOTNODE(GEN_RELD_DOC, CREATENODE(GEN_RELD_DOC, "general_data"));
    return DOCUMENTROOT(GEN_RELD_DOC);
}

void WRITE_GENERAL_RELD() {
    // If nothing has opened the document there is nothing to save, and the file on disk stays as
    // it is.
    if (GEN_RELD_DOC) SERIALIZEBIN(workingdir_file("general.reld"), GEN_RELD_DOC);
}

void CLOSE_GENERAL_RELD() {
    if (GEN_RELD_DOC) FREEDOCUMENT(GEN_RELD_DOC);
    // Clearing the pointer makes the next GET_GENERAL_RELD open the file of whichever game is then
    // in the working directory.
    GEN_RELD_DOC = nullptr;
}

void UPDATE_GENERAL_DATA() {
    NODE* root = GET_GENERAL_RELD();
    WRITE_ENGINE_VERSION_NODE(root, "automatic_upgrader_version");
    // Only a missing node is filled in, so names the author has customised survive each upgrade.
    if (!GETCHILDNODEEXISTS(root, "buttonnames")) GENERAL_RELD_INIT_BUTTONNAMES(root);
    WRITE_GENERAL_RELD();
}

// ---- Settings by path -----------------------------------------------------------

bool DEFAULT_GEN_BOOL(std::string_view path) {
    for (const BoolSetting& s : kBoolDefaults)
        if (path == s.path) return s.value;
    no_builtin("default_gen_bool: no default for nodepath", path, "falling back to NO");
    return false;
}

int32_t DEFAULT_GEN_INT(std::string_view path) {
    if (const IntSetting* s = int_setting(path)) return s->value;
    no_builtin("default_gen_int: no default for nodepath", path, "falling back to 0");
    return 0;
}

XYPAIR GEN_INT_LIMITS(std::string_view path) {
    XYPAIR limits;
    if (const IntSetting* s = int_setting(path)) {
        limits.X = s->min;
        limits.Y = s->max;
        return limits;
    }
    no_builtin("gen_int_limits: no limits for nodepath", path, "falling back to something large");
    limits.X = -kFallbackLimit;
    limits.Y = kFallbackLimit;
    return limits;
}

// Takes 64 bits so that a stored number too big for 32 is compared before it is narrowed. For
// "/mouse/move_hero/max_path_length", 5000000000 comes back as 100000 and -3 as 0.
int32_t ENFORCE_GEN_INT_LIMITS(std::string_view path, int64_t value) {
    const XYPAIR limits = GEN_INT_LIMITS(path);
    if (value < limits.X) {
        DEBUG(std::string(path) + " " + std::to_string(value) + " is less than " + std::to_string(limits.X) +
              " (correcting)");
        return limits.X;
    }
    if (value > limits.Y) {
        DEBUG(std::string(path) + " " + std::to_string(value) + " is greater than " + std::to_string(limits.Y) +
              " (correcting)");
        return limits.Y;
    }
    return static_cast<int32_t>(value);
}

bool GET_GEN_BOOL(std::string_view path) {
    // The path is looked up without the create argument the setters pass, so reading a setting
    // adds no node to the document.
    NODE* node = EXT::NODEBYPATH(GET_GENERAL_RELD(), path);
    return node ? GETINTEGER(node) != 0 : DEFAULT_GEN_BOOL(path);
}

int32_t GET_GEN_INT(std::string_view path) {
    NODE* node = EXT::NODEBYPATH(GET_GENERAL_RELD(), path);
    // The clamp is repeated on reading because a stored number may have come from the file and not
    // through SET_GEN_INT.
    return node ? ENFORCE_GEN_INT_LIMITS(path, GETINTEGER(node)) : DEFAULT_GEN_INT(path);
}

std::string GET_GEN_STR(const std::string& path, const std::string& default_text) {
    NODE* node = EXT::NODEBYPATH(GET_GENERAL_RELD(), path);
    return node ? GETSTRING(node) : default_text;
}

void SET_GEN_BOOL(const std::string& path, bool value) {
    // The last argument has missing nodes along the path created. When no node can be had the
    // value is dropped silently.
    if (NODE* node = EXT::NODEBYPATH(GET_GENERAL_RELD(), path, true))
        SETCONTENT(node, value ? 1 : 0);
}

void SET_GEN_INT(const std::string& path, int32_t value) {
    const int32_t clamped = ENFORCE_GEN_INT_LIMITS(path, value);
    if (NODE* node = EXT::NODEBYPATH(GET_GENERAL_RELD(), path, true)) SETCONTENT(node, clamped);
}

void TOGGLE_GEN_BOOL(const std::string& path) {
    // A setting that was never stored flips from its default: "/mouse/move_hero/cancel_on_menu"
    // defaults to true, so the first toggle stores 0.
    SET_GEN_BOOL(path, !GET_GEN_BOOL(path));
}

bool GEN_INTGRABBER(const std::string& path) {
    int32_t value = GET_GEN_INT(path);
    const XYPAIR limits = GEN_INT_LIMITS(path);
    // The grabber edits the local copy and reports whether it changed. Without a change nothing is
    // stored, so an unset setting goes on following its default.
    if (!menu_seam::INTGRABBER(value, limits.X, limits.Y, -4, -5, false, true, true, WHEELRIGHTBUTTON))
        return false;
    SET_GEN_INT(path, value);
    return true;
}

// ---- Engine version -----------------------------------------------------------

void WRITE_ENGINE_VERSION_NODE(NODE* parent, const std::string& name) {
    if (!parent) return;
    NODE* node = SETCHILDNODE(parent, name, kEngineName);
    // Read before anything below overwrites them. A new record gives 0 for both and is always
    // filled in. A stored pair of 11121 and 11200 is left alone because its second number is
    // higher, while 11121 and 11121 is written again.
    const int64_t branch_revision = GETCHILDNODEINT(node, "branch_revision", 0);
    const int64_t revision = GETCHILDNODEINT(node, "revision", 0);
    // A record left by a newer engine says more than this one could.
    if (branch_revision > kRevision || (branch_revision == kRevision && revision > kRevision))
        return;
    SETCHILDNODE(node, "long_version", build_string());
    SETCHILDNODE(node, "branch_name", kBranchName);
    SETCHILDNODE(node, "build_date", kBuildDate);
    SETCHILDNODE(node, "revision", kRevision);
    SETCHILDNODE(node, "branch_revision", kRevision);
}

ENGINEVERSION READ_ENGINE_VERSION_NODE(NODE* node) {
    ENGINEVERSION ver;
    if (!node) return ver;
    // Tells a record with empty fields from no record at all, for which the function has already
    // returned.
    ver.RECORDED = true;
    ver.NAME = GETSTRING(node);
    ver.LONG_VERSION = GETCHILDNODESTR(node, "long_version");
    ver.BRANCH_NAME = GETCHILDNODESTR(node, "branch_name");
    ver.REVISION = static_cast<int32_t>(GETCHILDNODEINT(node, "revision", 0));
    ver.BRANCH_REVISION = static_cast<int32_t>(GETCHILDNODEINT(node, "branch_revision", 0));
    return ver;
}

ENGINEVERSION READ_LAST_EDITOR_VERSION() {
    // A game without this node takes the null path of READ_ENGINE_VERSION_NODE.
    return READ_ENGINE_VERSION_NODE(GETCHILDBYNAME(GET_GENERAL_RELD(), "editor_version"));
}

// ---- Button names ---------------------------------------------------------------

void GENERAL_RELD_INIT_BUTTONNAMES(NODE* root) {
    if (!root) return;
    NODE* names = SETCHILDNODE(root, "buttonnames");
    // The nodes hold just the code numbers. A platform's custom name is a child of its code node,
    // and until one is added the built-in name is used.
    for (int32_t code = 0; code <= 2; ++code) APPENDCHILDNODE(names, "code", code);
}

std::string DEFAULT_BUTTON_NAME_FOR_PLATFORM(const std::string& key, int32_t code) {
    // Guards the index into the three names of a platform's row.
    if (code < 0 || code > 2) return "";
    for (const PlatformButtons& p : kButtonNames)
        if (key == p.key) return p.names[code];
    DEBUG("default_button_name_for_platform: Unknown platform key " + key + " " +
          std::to_string(code));
    return "";
}

std::string GET_BUTTONNAME_CODE(int32_t code) {
    NODE* match = nullptr;
    if (NODE* names = EXT::NODEBYPATH(GET_GENERAL_RELD(), "/buttonnames")) {
        // Stops at the first node with the code, so a later duplicate has no effect.
        for (NODE* child = FIRSTCHILD(names); child && !match; child = NEXTSIBLING(child)) {
            if (NODENAME(child) != "code")
                LOG_UNEXPECTED_NODE("get_buttonname_code", child);
            else if (GETINTEGER(child) == code)
                match = child;
        }
    }
    // The built-in names are reached only through an existing code node. Without one the result is
    // empty, even for codes 0 to 2; a higher code is not logged, as no node is expected for it.
    if (!match) {
        if (code <= 2)
            DEBUG("get_buttonname_code: no code node exists for ${B" + std::to_string(code) + "}");
        return "";
    }
    const std::string key = platform_button_key();
    // A custom name wins even if it is empty. Without one, code 1 on a console gives "(A)".
    if (NODE* custom = GETCHILDBYNAME(match, key)) return GETSTRING(custom);
    return DEFAULT_BUTTON_NAME_FOR_PLATFORM(key, code);
}

// ---- browse.txt -----------------------------------------------------------------

std::string LOAD_GAMENAME(const std::string& path) {
    return load_browse_string(path, kBrowseNameWord);
}

std::string LOAD_ABOUTLINE(const std::string& path) {
    return load_browse_string(path, kBrowseAboutWord);
}

void SAVE_GAMENAME(const std::string& text, const std::string& path) {
    save_browse_string(text, path, kBrowseNameWord);
}

void SAVE_ABOUTLINE(const std::string& text, const std::string& path) {
    save_browse_string(text, path, kBrowseAboutWord);
}

// ---- distrib.reld -----------------------------------------------------------------

void LOAD_DISTRIB_STATE(DISTRIBSTATE& distinfo) {
    LOAD_DISTRIB_STATE(distinfo, std::string());
}

void LOAD_DISTRIB_STATE(DISTRIBSTATE& distinfo, const std::string& filename) {
    const std::string path = distrib_file(filename);
    // A missing file and one that does not load are treated alike: an empty document stands in,
    // which makes the load below give defaults. It is freed afterwards and not written to disk.
    DOC* doc = REAL_ISFILE(path) ? LOADDOCUMENT(path, OPTNODELAY) : nullptr;
    if (!doc) {
        DEBUG("distrib doc not found, create it");
        doc = CREATEDOCUMENT();
    }
    if (!doc) {
        // The cast selects the overload that takes a node, which with null fills in the defaults
        // only.
        LOAD_DISTRIB_STATE(distinfo, static_cast<NODE*>(nullptr));
        return;
    }
    if (!DOCUMENTROOT(doc)) SETROOTNODE(doc, CREATENODE(doc, "distrib"));
    LOAD_DISTRIB_STATE(distinfo, DOCUMENTROOT(doc));
    FREEDOCUMENT(doc);
}

void LOAD_DISTRIB_STATE(DISTRIBSTATE& distinfo, NODE* node) {
    // Starts from a blank record, so nothing from an earlier load shows through where a node is
    // missing.
    distinfo = DISTRIBSTATE();
    if (node) {
        if (NODENAME(node) != "distrib") DEBUG("root node is not distrib");
        for (NODE* child = FIRSTCHILD(node); child; child = NEXTSIBLING(child)) {
            const std::string name = NODENAME(child);
            const auto field = std::find_if(std::begin(kDistribFields), std::end(kDistribFields),
                                            [&](const DistribField& f) { return name == f.node; });
            // An unknown node is logged and skipped. If a known one occurs twice, the later text
            // replaces the earlier.
            if (field == std::end(kDistribFields))
                LOG_UNEXPECTED_NODE("load_distrib_state", child);
            else
                distinfo.*(field->field) = GETSTRING(child);
        }
    }
    // From here an empty text counts the same as a missing node. The package name must be settled
    // first, because the game's name falls back on it when browse.txt has none.
    if (distinfo.PKGNAME.empty()) distinfo.PKGNAME = default_pkgname();
    if (distinfo.GAMENAME.empty()) distinfo.GAMENAME = sanitized_gamename();
    if (distinfo.GAMENAME.empty()) distinfo.GAMENAME = distinfo.PKGNAME;
    if (distinfo.LICENSE.empty()) distinfo.LICENSE = "COPYRIGHT";
    if (distinfo.COPYRIGHT_YEAR.empty()) distinfo.COPYRIGHT_YEAR = this_year();
}

void SAVE_DISTRIB_STATE(const DISTRIBSTATE& distinfo) {
    SAVE_DISTRIB_STATE(distinfo, std::string());
}

void SAVE_DISTRIB_STATE(const DISTRIBSTATE& distinfo, const std::string& filename) {
    // Saving to a file starts from an empty document and does not merge with the old one, so nodes
    // that are skipped or unknown to this engine do not carry over.
    DOC* doc = CREATEDOCUMENT();
    if (!doc) return;
    NODE* root = CREATENODE(doc, "distrib");
    // The root has to be attached before the document is written, and the document freed only
    // after that.
    SETROOTNODE(doc, root);
    SAVE_DISTRIB_STATE(distinfo, root);
    SERIALIZEBIN(distrib_file(filename), doc);
    FREEDOCUMENT(doc);
}

void SAVE_DISTRIB_STATE(const DISTRIBSTATE& distinfo, NODE* node) {
    if (!node) return;
    for (const DistribField& f : kDistribFields) {
        const std::string& value = distinfo.*(f.field);
        // The two names are only stored where they differ from what loading
        // would make of an empty field.
        if (f.field == &DISTRIBSTATE::PKGNAME && value == default_pkgname()) continue;
        if (f.field == &DISTRIBSTATE::GAMENAME && value == sanitized_gamename()) continue;
        SETCHILDNODE(node, f.node, value);
    }
}
