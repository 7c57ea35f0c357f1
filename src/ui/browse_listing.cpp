// The file browser's listing (browse.h): which entries appear, the checks and
// information lines of each file kind, the order and the first cursor.
#include <algorithm>
#include <cstring>
#include <numeric>

#include "backends/audiofile.h"
#include "foundation/encoding.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/os_posix.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "gamedata/boxes.h"
#include "gamedata/general_reld.h"
#include "gamedata/tilemaps.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "storage/filelayer.h"
#include "storage/lumpfile.h"
#include "storage/reload.h"
#include "ui/browse.h"
#include "ui/menus_internal.h"

namespace {

using menus_detail::vpage;

// Turns NOWDIR into the sorted rows the browser shows. BUILD_LISTING keeps or rereads the drives,
// then appends the root, the path pieces, the sub-folders and the files in that order, fills in
// missing captions, sorts the folders and files, and places the cursor. The steps share
// MSTATE.LAST: APPEND_TREE_RECORD raises it, and the checks fill in, mark or drop the entry it
// points to. Entries past LAST must stay blank, since an append hands them out as they are.
constexpr int64_t SFX_SIZE_LIMIT = 1048576;
constexpr int32_t SCRIPT_SCAN_LINES = 50;

struct KindMasks {
    int32_t kind;
    std::vector<const char*> files;
    const char* folders;  // or null
};
// A kind without a row here ends in add_kind_files' showbug unless the caller gives a mask.
// BROWSEDIR therefore has an empty row: it is known but lists no files. BROWSEANY has none and
// must come with a mask.
const KindMasks KIND_MASKS[] = {
    {BROWSEMUSIC, {"*.bam", "*.mid", "*.xm", "*.it", "*.mod", "*.s3m", "*.ogg", "*.mp3"}, nullptr},
    {BROWSESFX, {"*.wav", "*.ogg", "*.mp3"}, nullptr},
    {BROWSERPG, {"*.rpg"}, "*.rpgdir"},
    {BROWSERELOAD, {"*.reld", "*.reload", "*.slice", "*.rsav", "*.editor", "*.rgfx"}, nullptr},
    {BROWSESCRIPTS, {"*.zv", "*.zvp", "*.zvs", "*.txt"}, nullptr},
    {BROWSEIMAGE, {"*.bmp", "*.jpeg", "*.jpg", "*.png"}, nullptr},
    {BROWSETILESET, {"*.bmp", "*.jpeg", "*.jpg", "*.png"}, nullptr},
    {BROWSEMASTERPAL, {"*.mas", "*.bmp", "*.png"}, nullptr},
    {BROWSEPALETTEDIMAGE, {"*.bmp", "*.png"}, nullptr},
    {BROWSETILEMAP, {"*.tilemap"}, nullptr},
    {BROWSEDIR, {}, nullptr},
};

const KindMasks* masks_of(int32_t kind) {
    for (const KindMasks& m : KIND_MASKS)
        if (m.kind == kind) return &m;
    return nullptr;
}

std::string lower_ext(const std::string& name) { return LCASE_ASCII(JUSTEXTENSION(name)); }

// Needs LAST to be 0 or more. The reference is good until the next append, which may reallocate
// the tree.
BROWSEMENUENTRY& last_entry(BROWSEMENUSTATE& br, BrowseTree& tree) { return tree[br.MSTATE.LAST]; }

// ---- Per-kind checks -----------------------------------------------------------------------

constexpr uint8_t MAS_HEADER[7] = {0xFD, 0x0D, 0x9E, 0x00, 0x00, 0x00, 0x06};
constexpr uint8_t MAS_HEADER_VARIANT[7] = {0xFD, 0xD9, 0x9E, 0x00, 0x00, 0x07, 0x06};

// "" when the header is neither kind.
std::string mas_header_kind(const std::string& path) {
    int32_t fh = 0;
    if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fh) != 0) return "";
    uint8_t head[7] = {};
    const size_t got = file_get(fh, 1, head, sizeof head);
    file_close(fh);
    if (got != sizeof head) return "";
    if (memcmp(head, MAS_HEADER, sizeof head) == 0) return "MAS format";
    if (memcmp(head, MAS_HEADER_VARIANT, sizeof head) == 0) return "MAS format (variant)";
    return "";
}

int64_t file_length(const std::string& path) {
    int32_t fh = 0;
    if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fh) != 0) return -1;
    const int64_t len = file_lof(fh);
    file_close(fh);
    return len;
}

void check_game(const std::string& path, BROWSEMENUENTRY& e) {
    const std::string copy = TMPDIR + "browse.txt";
    // Without this a leftover copy could be read as this game's name and line if the game has no
    // browse.txt of its own.
    SAFEKILL(copy);
    COPYLUMP(path, "browse.txt", TMPDIR, true);
    e.CAPTION = LOAD_GAMENAME(copy);
    e.ABOUT = LOAD_ABOUTLINE(copy);
    SAFEKILL(copy);
}

void check_master_palette(BROWSEMENUSTATE& br, BrowseTree& tree, const std::string& path) {
    BROWSEMENUENTRY& e = last_entry(br, tree);
    if (lower_ext(e.FILENAME) == "mas") {
        e.ABOUT = mas_header_kind(path);
        if (e.ABOUT.empty()) {
            e.ABOUT = "Not a valid MAS file";
            e.KIND = BKUNSELECTABLE;
        }
        return;
    }
    IMAGEFILEINFO info;
    if (!BROWSE_CHECK_IMAGE(br, tree, info)) return;
    // 16x16 is 256 pixels, one for each colour of a 256-colour palette, so the colour depth does
    // not matter. Other sizes need 8 bits or fewer: a 24-bit 320x200 image is not choosable.
    if (info.SIZE == XYPAIR(16, 16)) return;
    if (info.BPP <= 8)
        e.ABOUT = std::to_string(info.BPP) + "-bit color " + info.IMAGETYPE_NAME;
    else
        e.KIND = BKUNSELECTABLE;
}

// Applies the kind's check to the entry just appended. False: drop it.
bool check_file(BROWSEMENUSTATE& br, BrowseTree& tree) {
    // A failed check marks the entry unselectable and keeps it in the list, with one exception: a
    // .txt file that is no script returns false and vanishes.
    BROWSEMENUENTRY& e = last_entry(br, tree);
    const std::string path = br.NOWDIR + e.FILENAME;
    IMAGEFILEINFO info;
    switch (br.FILETYPE) {
        case BROWSEMUSIC:
            if (!LEGAL_AUDIO_FILE(path, FORMAT_BAM | FORMAT_MIDI | FORMAT_MOD | FORMAT_OGG | FORMAT_MP3 |
                                            FORMAT_XM | FORMAT_IT | FORMAT_S3M)) {
                e.KIND = BKUNSELECTABLE;
                e.ABOUT = "Not a valid music file";
            }
            break;
        case BROWSESFX:
            if (!LEGAL_AUDIO_FILE(path, FORMAT_OGG | FORMAT_MP3 | FORMAT_WAV)) {
                e.KIND = BKUNSELECTABLE;
                e.ABOUT = "Not a valid sound file";
            } else if (lower_ext(e.FILENAME) != "wav" && file_length(path) > SFX_SIZE_LIMIT) {
                // WAV files are exempt from the limit. For the others exactly 1048576 bytes still
                // pass and 1048577 do not.
                e.KIND = BKUNSELECTABLE;
                e.ABOUT = "File is too large (limit 1MB)";
            }
            break;
        case BROWSERPG: check_game(path, e); break;
        case BROWSERELOAD:
            if (!BROWSE_GET_RELOAD_INFO(path, e.ABOUT)) e.KIND = BKUNSELECTABLE;
            break;
        case BROWSESCRIPTS: {
            const std::string ext = lower_ext(e.FILENAME);
            if (ext == "txt" && !CHECK_IS_SCRIPTS_FILE(path)) return false;
            e.ABOUT = ext == "zv" ? "Compiled ZorvikVernal scripts" : "ZorvikVernal scripts";
            break;
        }
        case BROWSEIMAGE: BROWSE_CHECK_IMAGE(br, tree, info); break;
        case BROWSETILESET:
            // A wrong size sets no message of its own: ABOUT still holds what BROWSE_CHECK_IMAGE
            // read. That call must come first, as it fills info.
            if (BROWSE_CHECK_IMAGE(br, tree, info) && info.SIZE != XYPAIR(320, 200)) e.KIND = BKUNSELECTABLE;
            break;
        case BROWSEPALETTEDIMAGE:
            if (BROWSE_CHECK_IMAGE(br, tree, info) && !info.PALETTED) {
                e.KIND = BKUNSELECTABLE;
                e.ABOUT = "Not paletted: " + e.ABOUT;
            }
            break;
        case BROWSEMASTERPAL: check_master_palette(br, tree, path); break;
        case BROWSETILEMAP: {
            TILEMAPINFO tinfo;
            if (GETTILEMAPINFO(path, tinfo)) {
                e.ABOUT = "Size " + std::to_string(tinfo.WIDE) + "x" + std::to_string(tinfo.HIGH) +
                          " tilemap with " + std::to_string(tinfo.LAYERS) + " layers";
            } else {
                e.KIND = BKUNSELECTABLE;
                e.ABOUT = tinfo.ERR;
            }
            break;
        }
        default: break;
    }
    return true;
}

// ---- Building ------------------------------------------------------------------------------

int32_t info_bar_y(const BROWSEMENUSTATE& br) { return br.MSTATE.SIZE * 9 + 32; }

void add_drives(BROWSEMENUSTATE& br, BrowseTree& tree) {
    std::string drives[26];
    const int32_t n = std::clamp(drivelist(drives), 0, 26);
    for (int32_t i = 0; i < n; i++) {
        APPEND_TREE_RECORD(br, tree);
        BROWSEMENUENTRY& e = last_entry(br, tree);
        e.KIND = BKDRIVE;
        e.FILENAME = e.CAPTION = drives[i];
        if (br.GETDRIVENAMES) e.CAPTION.append(" ").append(drivelabel(drives[i]));
        DRAW_BROWSE_METER(br);
    }
    // Marks the end of the drives; later listings keep these entries, and the root entry lands at
    // this index.
    br.DRIVESSHOWN = br.MSTATE.LAST + 1;
    br.GETDRIVENAMES = NO;
}

// The root entry; false when the root has no media (the listing ends then).
bool add_root(BROWSEMENUSTATE& br, BrowseTree& tree) {
    const size_t sep = br.NOWDIR.find('/');
    // Up to and including the first slash: "/home/user/" gives "/". Without a slash the whole
    // string is the root.
    const std::string root = br.NOWDIR.substr(0, sep == std::string::npos ? br.NOWDIR.size() : sep + 1);
    APPEND_TREE_RECORD(br, tree);
    last_entry(br, tree).KIND = BKROOT;
    last_entry(br, tree).FILENAME = root;
    if (!hasmedia(root)) {
        // The loop clears ALERT when this flag is up, so it is lowered to let the message stand.
        br.MSTATE.NEED_UPDATE = NO;
        br.ALERT = "Disk not readable";
        tree[br.MSTATE.LAST] = BROWSEMENUENTRY();
        br.MSTATE.LAST--;
        br.MSTATE.PT = br.MSTATE.TOP = 0;
        br.NOWDIR.clear();
        return false;
    }
    for (int32_t i = 0; i < br.DRIVESSHOWN; i++) {
        if (tree[i].FILENAME != root) continue;
        const std::string label = drivelabel(root);
        if (!label.empty()) tree[i].CAPTION = std::string(root).append(" ").append(label);
        last_entry(br, tree).CAPTION = tree[i].CAPTION;
    }
    return true;
}

void add_path(BROWSEMENUSTATE& br, BrowseTree& tree, const std::string& root) {
    std::string rest = br.NOWDIR.substr(root.size());
    const std::string home = ADD_TRAILING_SLASH(GET_HOME_DIR());
    // The home folder becomes one entry. With NOWDIR "/home/user/games/old/" and home
    // "/home/user/" it has FILENAME "home/user/" and CAPTION "user/", and the rest gives "games/"
    // and "old/". FILENAME keeps the whole piece, because the browser joins these pieces to a path
    // again. A home equal to the root adds nothing.
    if (!home.empty() && STARTS_WITH(br.NOWDIR, home) && home.size() > root.size()) {
        APPEND_TREE_RECORD(br, tree);
        BROWSEMENUENTRY& e = last_entry(br, tree);
        e.KIND = BKPARENTDIR;
        e.FILENAME = home.substr(root.size());
        e.CAPTION = TRIMPATH(TRIM_TRAILING_SLASHES(home)) + "/";
        rest = br.NOWDIR.substr(home.size());
    }
    size_t start = 0;
    while (start < rest.size()) {
        size_t sep = rest.find('/', start);
        if (sep == std::string::npos) sep = rest.size() - 1;
        APPEND_TREE_RECORD(br, tree);
        last_entry(br, tree).KIND = BKPARENTDIR;
        last_entry(br, tree).FILENAME = rest.substr(start, sep + 1 - start);
        start = sep + 1;
    }
}

void add_subdirs(BROWSEMENUSTATE& br, BrowseTree& tree) {
    std::vector<std::string> names;
    FINDFILES(br.NOWDIR, "*.*", FIND_DIRS, br.SHOWHIDDEN != NO, names);
    for (const std::string& name : names) {
        const std::string ext = lower_ext(name);
        if (name == "." || name == ".." || ENDS_WITH(LCASE_ASCII(name), ".tmp")) continue;
        // For games these folders are choosable entries, added by add_kind_files; here they would
        // appear a second time.
        if (ext == "rpgdir" && br.FILETYPE == BROWSERPG) continue;
        if (ext == "saves" && br.FILETYPE != BROWSERELOAD) continue;
        APPEND_TREE_RECORD(br, tree);
        last_entry(br, tree).KIND = BKSUBDIR;
        last_entry(br, tree).FILENAME = name;
        DRAW_BROWSE_METER(br);
    }
}

void add_kind_files(BROWSEMENUSTATE& br, BrowseTree& tree) {
    // The caller's mask replaces both the file and the folder masks of the table.
    if (!br.FMASK.empty()) {
        BROWSE_ADD_FILES(br.FMASK, FIND_FILES, br, tree);
    } else if (br.FILETYPE == BROWSEANY) {
        showbug("browse(): browseAny with missing fmask");
    } else if (const KindMasks* masks = masks_of(br.FILETYPE)) {
        for (const char* mask : masks->files) BROWSE_ADD_FILES(mask, FIND_FILES, br, tree);
        if (masks->folders) BROWSE_ADD_FILES(masks->folders, FIND_DIRS, br, tree);
    } else {
        showbug("browse(): unknown file type " + std::to_string(br.FILETYPE));
    }
    if (br.FILETYPE == BROWSEDIR && DIRISWRITEABLE(br.NOWDIR)) {
        // Not a real file: FILENAME stays empty, so that joining it to NOWDIR gives the folder
        // itself. A folder that cannot be written to gets no such entry.
        APPEND_TREE_RECORD(br, tree);
        BROWSEMENUENTRY& e = last_entry(br, tree);
        e.KIND = BKSELECTABLE;
        e.CAPTION = "Select this folder";
        e.ABOUT = DECODE_FILENAME(br.NOWDIR);
    }
}

// Captions compared byte by byte in lower case, the shorter string ending in
// a 0 byte: lexicographic order of the lower-cased bytes.
std::string sort_key(const std::string& caption) {
    std::string key = caption;
    // Just A to Z change; other bytes keep their value. "apple" thus sorts before "Banana", though
    // the byte B is lower than a.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// The two passes exactly as the listing has always sorted (ties included),
// run over indices so that each exchange moves two integers.
void sort_listing(BROWSEMENUSTATE& br, BrowseTree& tree) {
    const int32_t last = br.MSTATE.LAST;
    // Drives, root and path stay in place at the front; sorting begins at the first sub-folder or
    // file. If there is none, sortstart stays at last and the test below returns, as it does for a
    // single entry.
    int32_t sortstart = last;
    for (int32_t i = 0; i <= last; i++) {
        const BROWSEENTRYKIND k = tree[i].KIND;
        if (k == BKSUBDIR || k == BKSELECTABLE || k == BKUNSELECTABLE) {
            sortstart = i;
            break;
        }
    }
    if (sortstart < 0 || sortstart >= last) return;
    const int32_t n = last - sortstart + 1;
    std::vector<std::string> keys(n);
    std::vector<BROWSEENTRYKIND> kinds(n);
    for (int32_t i = 0; i < n; i++) {
        keys[i] = sort_key(tree[sortstart + i].CAPTION);
        kinds[i] = tree[sortstart + i].KIND;
    }
    std::vector<int32_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // An exchange sort by caption, which is not stable: for the captions "b", "b", "a" the swap of
    // first and last puts the two equal ones in reverse order. A library sort could order ties
    // differently.
    for (int32_t i = 0; i < n - 1; i++)
        for (int32_t j = n - 1; j > i; j--)
            if (keys[order[j]] < keys[order[i]]) std::swap(order[i], order[j]);
    // Bubbles by kind and swaps on a strict difference, so captions stay sorted within a kind:
    // kinds 3, 2, 6, 2 for a, b, c, d become b, d, a, c.
    for (int32_t i = n - 1; i >= 1; i--)
        for (int32_t j = 1; j <= i; j++)
            if (kinds[order[j]] < kinds[order[j - 1]]) std::swap(order[j - 1], order[j]);
    std::vector<BROWSEMENUENTRY> sorted(n);
    // order[i] is the old position of the entry for place i; a second array is needed, as writing
    // in place would overwrite entries not yet moved.
    for (int32_t i = 0; i < n; i++) sorted[i] = std::move(tree[sortstart + order[i]]);
    std::move(sorted.begin(), sorted.end(), tree.begin() + sortstart);
}

void place_cursor(BROWSEMENUSTATE& br, BrowseTree& tree) {
    MENUSTATE& ms = br.MSTATE;
    ms.PT = 0;
    ms.TOP = 0;
    // The first choosable file wins and ends the search; failing that the first sub-folder, and
    // failing that the last path piece or the root. With no drives and "/", "home/", "a", "b"
    // listed, the cursor goes from 0 to 1, then 2, and stays on "a".
    for (int32_t i = br.DRIVESSHOWN; i <= ms.LAST; i++) {
        const BROWSEENTRYKIND k = tree[i].KIND;
        if (k == BKSELECTABLE) {
            ms.PT = i;
            break;
        }
        if (k == BKSUBDIR) {
            if (tree[ms.PT].KIND != BKSUBDIR) ms.PT = i;
        } else if (k == BKPARENTDIR || k == BKROOT) {
            ms.PT = i;
        }
    }
}

}  // namespace

// ---- Public operations -----------------------------------------------------------------------

void APPEND_TREE_RECORD(BROWSEMENUSTATE& br, BrowseTree& tree) {
    br.MSTATE.LAST++;
    // Leaves one spare entry past LAST: when LAST reaches 255 in an array of 256, 255 + 1 >= 256
    // and it grows to 512. Growing moves the entries, so references into tree do not survive this
    // call.
    if (static_cast<size_t>(br.MSTATE.LAST) + 1 >= tree.size()) tree.resize(tree.size() + 256);
}

void DRAW_BROWSE_METER(BROWSEMENUSTATE& br) {
    if (br.MSTATE.LAST % 16 != 0 || !br.RANALREADY) return;
    // Moves one pixel when LAST is a multiple of 16 and stops at 308, where the 2-pixel mark
    // covers x 313 and 314, the last two of the bar.
    br.METER = std::min(br.METER + 1, 308);
    const int32_t page = vpage();
    RECTANGLE(br.METER + 5, br.MSTATE.SIZE * 9 + 33, 2, 5, BOXLOOK[0].EDGECOL, page);
    SETVISPAGE(page);
}

void BUILD_LISTING(BrowseTree& tree, BROWSEMENUSTATE& br) {
    MENUSTATE& ms = br.MSTATE;
    if (br.RANALREADY) RECTANGLE(5, info_bar_y(br), 310, 12, BOXLOOK[0].BGCOL, vpage());
    br.METER = 0;

    ms.FIRST = 0;
    // Keeps the drives of the last listing and overwrites what follows them. A request for names,
    // or no drives so far, gives -1, and add_drives starts from nothing.
    ms.LAST = br.GETDRIVENAMES ? -1 : br.DRIVESSHOWN - 1;
    if (tree.size() < 256) tree.resize(256);
    // Blanks what is left of the previous listing; an append does not clear its entry, and old
    // captions or information would show through.
    for (size_t i = static_cast<size_t>(ms.LAST + 1); i < tree.size(); i++) tree[i] = BROWSEMENUENTRY();
    if (ms.LAST < 0) add_drives(br, tree);

    bool sort = false;
    if (!br.NOWDIR.empty() && add_root(br, tree)) {
        // A copy, because the appends in add_path may move the tree's entries.
        const std::string root = tree[ms.LAST].FILENAME;
        add_path(br, tree, root);
        add_subdirs(br, tree);
        add_kind_files(br, tree);
        sort = true;
    }
    for (int32_t i = 0; i <= ms.LAST; i++) {
        // Done before the sort, which goes by caption; entries that set their own, such as the
        // home folder, keep it.
        tree[i].DECODED_FILENAME = DECODE_FILENAME(tree[i].FILENAME);
        if (tree[i].CAPTION.empty()) tree[i].CAPTION = tree[i].DECODED_FILENAME;
    }
    if (sort) {
        sort_listing(br, tree);
        place_cursor(br, tree);
    }
    CORRECT_MENU_STATE(ms);
    br.RANALREADY = YES;
}

void BROWSE_ADD_FILES(const std::string& wildcard, int32_t filetype, BROWSEMENUSTATE& br,
                      BrowseTree& tree) {
    std::vector<std::string> names;
    FINDFILES(br.NOWDIR, wildcard, filetype, br.SHOWHIDDEN != NO, names);
    for (const std::string& name : names) {
        APPEND_TREE_RECORD(br, tree);
        BROWSEMENUENTRY& e = last_entry(br, tree);
        e.KIND = BKSELECTABLE;
        e.FILENAME = name;
        if (!check_file(br, tree)) {
            // Blanked before LAST goes down, because the next append reuses this entry as it is.
            tree[br.MSTATE.LAST] = BROWSEMENUENTRY();
            br.MSTATE.LAST--;
        }
        DRAW_BROWSE_METER(br);
    }
}

bool BROWSE_CHECK_IMAGE(BROWSEMENUSTATE& br, BrowseTree& tree, IMAGEFILEINFO& iminfo) {
    // Works on the entry at LAST, so it must run before another append. ABOUT is filled even for a
    // refused image, with the error in brackets.
    BROWSEMENUENTRY& e = last_entry(br, tree);
    iminfo = IMAGE_READ_INFO(br.NOWDIR + e.FILENAME);
    e.ABOUT = iminfo.INFO;
    if (!iminfo.ERROR.empty()) e.ABOUT += " (" + iminfo.ERROR + ")";
    if (!iminfo.SUPPORTED) {
        e.KIND = BKUNSELECTABLE;
        return false;
    }
    return true;
}

bool BROWSE_GET_RELOAD_INFO(const std::string& filepath, std::string& info) {
    char head[4] = {};
    size_t got = 0;
    int32_t fh = 0;
    if (OPENFILE(filepath, FOR_BINARY | ACCESS_READ, fh) == 0) {
        got = file_get(fh, 1, head, sizeof head);
        file_close(fh);
    }
    // A file that could not be opened leaves got at 0 and ends here too.
    if (got != sizeof head || memcmp(head, "RELD", 4) != 0) {
        info = "Has no RELOAD file header.";
        return false;
    }
    RELOAD::DOC* doc = RELOAD::LOADDOCUMENT(filepath, RELOAD::OPTNODELAY);
    if (!doc) {
        info = "Reload document not loadable.";
        return false;
    }
    RELOAD::NODE* root = RELOAD::DOCUMENTROOT(doc);
    if (!root) {
        info = "Reload document has broken root node";
        // Once loaded, the document is freed on each way out; this early return needs its own
        // call.
        RELOAD::FREEDOCUMENT(doc);
        return false;
    }
    const std::string name = RELOAD::NODENAME(root);
    if (name == "rsav") {
        info = "QELMARIN Save-game";
    } else if (name == "editor") {
        info = "QELMARIN editor definition file";
    } else if (name.empty()) {
        // An unnamed root tells nothing, so the file name decides: the extension .slice or a name
        // starting with "slicetree_", in upper or lower case.
        const bool slices =
            lower_ext(filepath) == "slice" || STARTS_WITH(LCASE_ASCII(TRIMPATH(filepath)), "slicetree_");
        info = slices ? "Saved slice collection" : "RELOAD document";
    } else {
        info = "RELOAD document (" + name + ")";
    }
    RELOAD::FREEDOCUMENT(doc);
    return true;
}

bool LEGAL_AUDIO_FILE(const std::string& filepath, int32_t typemask) {
    if ((GETMUSICTYPE(filepath) & typemask) == 0) return false;
    return VALID_AUDIO_FILE(filepath);
}

bool CHECK_IS_SCRIPTS_FILE(const std::string& filepath) {
    static const char* const indicators[] = {"include,", "script,", "plotscript,", "globalvariable",
                                             "defineconstant"};
    int32_t fh = 0;
    if (OPENFILE(filepath, FOR_INPUT, fh) != 0) return false;
    bool found = false;
    int32_t counted = 0;
    std::string line;
    // Every line read is examined, the one that reaches the end of the file too.
    while (!found && counted < SCRIPT_SCAN_LINES && file_line_input(fh, line)) {
        // Spaces and tabs go, and case with them, so "Define Constant (" becomes "defineconstant("
        // and matches.
        const std::string text = EXCLUDE(LCASE_ASCII(line), " \t");
        // Blank and # lines do not count, so a long comment at the top does not use up the 50
        // lines.
        if (text.empty() || text[0] == '#') continue;
        counted++;
        for (const char* ind : indicators) found = found || STARTS_WITH(text, ind);
    }
    file_close(fh);
    return found;
}
