// The slice editor's collections, files and special slices (sliceedit.h).
#include <algorithm>
#include <initializer_list>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "gamedata/uiseams.h"
#include "slices/slices.h"
#include "slices/slices_reload.h"
#include "slices/sourceslices.h"
#include "storage/filelayer.h"
#include "storage/reload.h"
#include "storage/reloadext.h"
#include "tools/sliceedit.h"
#include "tools/sliceedit_detail.h"
#include "tools/sliceedit_internal.h"
#include "tools/slicelookup.h"
#include "ui/browse.h"
#include "ui/dialogs.h"

namespace {

// The engine codes each collection group allows, in the order they are
// listed; rows of group -1 belong to the layout file of that name.
struct AllowedCode {
    // The groups a row serves: {2, 6, 7} offers its code in three groups at once, so a shared code
    // needs one row instead of three.
    std::initializer_list<int32_t> groups;
    // Compared only for group -1, against the collection's file name without its folder. The other
    // rows leave it empty and it is never looked at.
    const char* file;
    int32_t code;
    // Copied into the code's KINDLIMIT, which later decides the slice types that a slice carrying
    // the code may be switched to.
    int32_t kindlimit;
};

// The row order matters: codes are appended as the table is walked from top to bottom, so moving a
// row moves its code in the editor's list.
const AllowedCode ALLOWED_CODES[] = {
    {{-1}, "choose_rpg.slice", -100, kindAny},
    {{-1}, "thingbrowser.slice", -200, kindGridOrLayout},
    {{-1}, "thingbrowser.slice", -102008, kindAny},
    {{-1}, "thingbrowser.slice", -102014, kindPlank},
    {{-1}, "thingbrowser.slice", -205, kindAny},
    {{-1}, "thingbrowser.slice", -202, kindAny},
    {{-1}, "thingbrowser.slice", -204, kindAny},
    {{-1}, "thingbrowser.slice", -206, kindAny},
    {{-1}, "thingbrowser.slice", -203, kindText},
    {{-1}, "thingbrowser.slice", -207, kindText},
    {{-1}, "thingbrowser.slice", -208, kindText},
    {{-1}, "prompt_for_string.slice", -300, kindText},
    {{-1}, "prompt_for_string.slice", -301, kindText},
    {{1}, "", -102010, kindGrid},
    {{1}, "", -102011, kindAny},
    {{1}, "", -102012, kindAny},
    {{1}, "", -102013, kindAny},
    {{1}, "", -102014, kindPlank},
    {{2, 6, 7}, "", -102008, kindAny},
    {{2, 6, 7}, "", -102014, kindPlank},
    {{3}, "", -102004, kindGrid},
    {{3}, "", -102003, kindSelect},
    {{3}, "", -102000, kindSprite},
    {{3}, "", -102001, kindSprite},
    {{3}, "", -102002, kindSprite},
    {{3}, "", -102005, kindAny},
    {{3}, "", -102006, kindAny},
    {{3}, "", -102007, kindAny},
    {{3}, "", -102009, kindAny},
    // The status screen hides these when the hero has no hit points; the
    // built-in status tree carries it, so its own editor allows it.
    {{3}, "", -102028, kindAny},
    {{4}, "", -102008, kindAny},
    {{5}, "", -102015, kindGrid},
    {{5}, "", -102016, kindGrid},
    {{5}, "", -102017, kindAny},
    {{5}, "", -102018, kindAny},
    {{21}, "", -102019, kindAny},
    {{21}, "", -102020, kindText},
    {{21}, "", -102023, kindSelect},
    {{21}, "", -102024, kindText},
    {{21}, "", -102021, kindPlank},
    {{21}, "", -102022, kindPlank},
    {{21}, "", -102025, kindPlank},
    {{21}, "", -102026, kindPlank},
};

// A slice is off limits for any one of three reasons: it is protected, its negative lookup code is
// not among the allowed ones, or its type cannot be made in the editor. The last test reads the
// live EDITABLE_SLICE_TYPES, so the answer changes when that list gains or loses a type.
bool forbidden_slice(Slice* sl, const std::vector<SPECIALLOOKUPCODE>& specialcodes) {
    return sl->Protect || LOOKUP_CODE_FORBIDDEN(specialcodes, sl->Lookup) ||
           std::find(EDITABLE_SLICE_TYPES.begin(), EDITABLE_SLICE_TYPES.end(), sl->SliceType) ==
               EDITABLE_SLICE_TYPES.end();
}

// A file named in a message: relative to the current folder where it lies inside it.
std::string shown_path(const std::string& filename) { return SIMPLIFY_PATH_FURTHER(filename, ""); }

// Loads the whole document just to see whether that works, since the existence of a file does not
// tell whether it can be parsed. The DocPtr frees the document again before the function returns.
bool readable_document(const std::string& filename) {
    return RELOAD::DocPtr(RELOAD::LOADDOCUMENT(filename, RELOAD::OPTNODELAY)) != nullptr;
}

// Saves the tree over filename; a file that could not be written is
// reported and answers false.
bool save_collection(Slice* sl, const std::string& filename) {
    // The message is given here, so callers need only the answer and must not report the failure a
    // second time.
    if (SliceSaveToFile(sl, filename)) return true;
    NOTIFICATION("Could not save the slice collection to " + shown_path(filename) +
                 ". Nothing was written; the editor keeps your changes.");
    return false;
}

}  // namespace

// ---- Allowed codes -------------------------------------------------------------------------

void INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(SLICEEDITSTATE& ses, int32_t group) {
    // Starting over with one fresh entry drops the codes of the previous group or file, which
    // would otherwise stay allowed.
    ses.SPECIALCODES.assign(1, SPECIALLOOKUPCODE{});
    const std::string file = TRIMPATH(ses.COLLECTION_FILE);
    for (const AllowedCode& row : ALLOWED_CODES) {
        if (std::find(row.groups.begin(), row.groups.end(), group) == row.groups.end()) continue;
        // Group -1 is shared by several layout files, so the name decides. For
        // "prompt_for_string.slice" just -300 and -301 pass this line; a file name found in no row
        // gets no codes at all.
        if (group == -1 && file != row.file) continue;
        APPEND_SPECIALCODE(ses, row.code, row.kindlimit);
    }
}

void APPEND_SPECIALCODE(SLICEEDITSTATE& ses, int32_t code, int32_t kindlimit) {
    // An entry whose CODE is 0 counts as free and is filled before the list grows. Codes already
    // present are not looked for, so appending one twice would give two entries.
    auto unused = std::find_if(ses.SPECIALCODES.begin(), ses.SPECIALCODES.end(),
                               [](const SPECIALLOOKUPCODE& c) { return c.CODE == 0; });
    // insert answers an iterator to the new element. The old one could not be used after this,
    // because growing the vector may move its storage.
    if (unused == ses.SPECIALCODES.end()) unused = ses.SPECIALCODES.insert(ses.SPECIALCODES.end(), SPECIALLOOKUPCODE{});
    unused->CODE = code;
    unused->CAPTION = SLICELOOKUPCODENAME(code);
    unused->KINDLIMIT = kindlimit;
}

int32_t FIND_SPECIAL_LOOKUP_CODE(const std::vector<SPECIALLOOKUPCODE>& specialcodes, int32_t code) {
    // Special codes are negative. Leaving early for 0 also keeps an ordinary slice without a code
    // from matching a free entry, whose CODE is 0.
    if (code >= 0) return -1;
    for (size_t i = 0; i < specialcodes.size(); i++)
        if (specialcodes[i].CODE == code) return static_cast<int32_t>(i);
    return -1;
}

// Codes from 0 upwards always pass. With the list of group 4, -102008 is found and allowed, while
// -102009 gives -1 from the search and is forbidden.
bool LOOKUP_CODE_FORBIDDEN(const std::vector<SPECIALLOOKUPCODE>& specialcodes, int32_t code) {
    return code < 0 && FIND_SPECIAL_LOOKUP_CODE(specialcodes, code) == -1;
}

bool SLICE_EDITOR_FORBIDDEN_SEARCH(Slice* sl, const std::vector<SPECIALLOOKUPCODE>& specialcodes) {
    // Starts with sl itself, then goes through its descendants and stops at the first forbidden
    // one. A null sl ends the loop at once and answers false.
    for (Slice* at = sl; at; at = NextDescendent(at, sl))
        if (forbidden_slice(at, specialcodes)) return true;
    return false;
}

// ---- Files ---------------------------------------------------------------------------------

std::string SLICE_EDITOR_FILENAME(const SLICEEDITSTATE& ses) {
    // A file named outright wins over the group and collection numbers, which serve only when
    // COLLECTION_FILE is empty.
    if (!ses.COLLECTION_FILE.empty()) return ses.COLLECTION_FILE;
    return SLICE_COLLECTION_FILENAME(ses.COLLECTION_GROUP_NUMBER, ses.COLLECTION_NUMBER);
}

// The new collection is built apart from the tree on screen and swapped in at the very end. Both
// early exits answer false with edslice and DRAW_ROOT untouched, so the user's current work
// survives a refused load.
bool SLICE_EDITOR_LOAD(SLICEEDITSTATE& ses, Slice*& edslice, const std::string& filename, bool edit_separately) {
    if (ses.EDITING_EXISTING) {
        debugc(errShowBug, "SLICE_EDITOR_LOAD: Can't load when editing existing collection");
        return false;
    }
    // A filled, empty container is the starting point, so a file that does not exist yet opens as
    // an empty collection instead of failing.
    Slice* collection = NewSliceOfType(slContainer, nullptr, 0);
    collection->Fill = YES;
    if (ISFILE(filename)) SliceLoadFromFile(collection, filename);
    // For a collection known by its numbers, a root of type slSpecial is turned into a container
    // before the forbidden search below, which could otherwise reject the collection for its root
    // alone. A collection with its own file keeps its root.
    if (ses.COLLECTION_FILE.empty() && collection->SliceType == slSpecial) {
        Slice* container = NewSliceOfType(slContainer, nullptr, 0);
        ReplaceSliceType(collection, container);
    }
    // The search relies on SPECIALCODES, so the codes of the group must have been set up before a
    // load. Separate editing and privileged editors skip it.
    if (!edit_separately && !ses.PRIVILEGED && SLICE_EDITOR_FORBIDDEN_SEARCH(collection, ses.SPECIALCODES)) {
        // Without a file of its own the collection would be imported into the numbered one, so it
        // is refused here. With a COLLECTION_FILE the user gets the warning further down and the
        // load goes on.
        if (ses.COLLECTION_FILE.empty()) {
            NOTIFICATION(
                "The slice collection you are trying to load includes protected or special slices (either due to "
                "their type or lookup code), probably because it has been exported from a game. You can't import "
                "this collection, but it will be now be opened in a new copy of the slice collection editor so that "
                "you may view, edit, and reexport it. Exit the editor to go back to your previous slice collection. "
                "Try removing the special slices and exporting the collection; you'll then be able to import "
                "normally.");
            // The nested editor works on the loaded tree directly. That tree never joins this
            // editor's DRAW_ROOT, so it has to be deleted here once the nested editor returns.
            SLICE_EDITOR(collection, ses.COLLECTION_GROUP_NUMBER, "", false, false);
            DeleteSlice(collection);
            return false;
        }
        NOTIFICATION(
            "Hmm, your slice collection includes protected or special slices (either due to their type or lookup "
            "code). This shouldn't happen, and may be an engine bug! Please report it.");
    }
    if (ses.DRAW_ROOT) {
        // The position must be read before the deletion, as DRAW_ROOT is gone afterwards.
        REMEMBER_DRAW_ROOT_POS = ses.DRAW_ROOT->Pos();
        DeleteSlice(ses.DRAW_ROOT);
        // The rows pointed into the tree just deleted.
        for (SLICEEDITMENUITEM& row : ses.SLICEMENU) row.HANDLE = nullptr;
    }
    edslice = collection;
    ses.DRAW_ROOT = CREATE_DRAW_ROOT(ses);
    SetSliceParent(collection, ses.DRAW_ROOT);
    return true;
}

void SLICE_EDITOR_IMPORT_FILE(SLICEEDITSTATE& ses, Slice*& edslice, bool edit_separately) {
    if (ses.EDITING_EXISTING) {
        NOTIFICATION(
            "This editor works on the slices a screen is showing, so it can't switch to another file. "
            "Export them with F2 instead.");
        return;
    }
    std::string start = TRIMFILENAME(ses.COLLECTION_FILE);
    const std::string chosen = BROWSE(BROWSERELOAD, start, "*.slice", "browse_import_slices", false);
    if (chosen.empty()) return;
    if (edit_separately) {
        // Saving comes before COLLECTION_FILE changes, because the name to save under is derived
        // from it. The other way round, the old slices would be written over the chosen file. A
        // false answer keeps the user in the present collection.
        if (!SLICE_EDITOR_SAVE_WHEN_LEAVING(ses, edslice)) return;
        ses.COLLECTION_FILE = chosen;
        // From now on leaving goes through the question about saving, instead of the silent save
        // that indexed collections get.
        ses.USE_INDEX = false;
        ses.EDITING_EXISTING = false;
    }
    SLICE_EDITOR_LOAD(ses, edslice, chosen, edit_separately);
    ses.SLICEMENUST.NEED_UPDATE = YES;
    // In group -1 the allowed codes depend on the file name, which may just have changed. Doing
    // this after the load is enough: when the file was switched, edit_separately is set and the
    // load did not consult the codes.
    INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, ses.COLLECTION_GROUP_NUMBER);
}

// With Ctrl and a known file this overwrites after a confirmation; otherwise it asks for a name.
// Declining either leaves target empty, and nothing is written.
void sliceedit::export_collection(SLICEEDITSTATE& ses, Slice* edslice, bool ctrl) {
    std::string target;
    if (ctrl && !ses.COLLECTION_FILE.empty()) {
        if (YESNO("Save, overwriting " + shown_path(ses.COLLECTION_FILE) + "?", false, false))
            target = ses.COLLECTION_FILE;
    } else {
        std::string folder = TRIMFILENAME(ses.COLLECTION_FILE);
        const std::string name =
            INPUTFILENAME("Export slice collection", ".slice", folder, "input_filename_export_slices", "", true);
        // The extension is added here: a name "inn" becomes "inn.slice". The test for an empty
        // name must come first, or backing out would write a file called ".slice".
        if (!name.empty()) target = name + ".slice";
    }
    if (!target.empty()) save_collection(edslice, target);
}

// Answers true whenever the comparison cannot be made, as with a missing or unreadable file, so
// that doubt leads to an offer to save and not to lost edits.
bool SLICE_COLLECTION_HAS_CHANGED(Slice* sl, const std::string& filename) {
    if (!ISFILE(filename)) return true;
    RELOAD::DocPtr stored(RELOAD::LOADDOCUMENT(filename, RELOAD::OPTNODELAY));
    if (!stored) return true;
    RELOAD::DocPtr current(RELOAD::CREATEDOCUMENT());
    if (!current) return true;
    // The slices are saved into a throwaway document in memory, so that two node trees are
    // compared. Both documents are freed by their DocPtr on return.
    RELOAD::NODE* root = RELOAD::CREATENODE(current.get(), "");
    RELOAD::SETROOTNODE(current.get(), root);
    SliceSaveToNode(sl, root);
    return !RELOAD::EXT::COMPARENODES(root, RELOAD::DOCUMENTROOT(stored.get()), false, false);
}

// True means the editor may be left, not that something was saved; false keeps the user in it.
// Indexed collections are written without a question, while those with a file of their own ask
// first.
bool SLICE_EDITOR_SAVE_WHEN_LEAVING(SLICEEDITSTATE& ses, Slice* edslice) {
    const std::string filename = SLICE_EDITOR_FILENAME(ses);
    if (ses.USE_INDEX) {
        // Under test play the game's folder belongs to the editor program.
        if (CAN_WRITE_TO_WORKINGDIR == NO) {
            DEBUG("The working folder may not be written: slice collection " + filename +
                  " was neither saved nor deleted");
            return true;
        }
        if (edslice->NumChildren == 0) {
            // An empty collection goes, so that the game falls back to its
            // built-in tree; a file that never loaded was not emptied by anyone.
            if (ISFILE(filename) && !readable_document(filename)) {
                DEBUG("Slice collection " + filename + " could not be read: it is kept as it is");
                return true;
            }
            if (ISFILE(filename)) SAFEKILL(filename);
            return true;
        }
        // A failed save normally holds the user in the editor, but not while the program is
        // quitting, where that would block the exit.
        return save_collection(edslice, filename) || GETQUITFLAG();
    }
    if (ses.COLLECTION_FILE.empty()) return true;
    // When slices taken from a running screen did not match the file to begin with, a difference
    // says nothing about the user's edits, so no question is asked.
    if (ses.EDITING_EXISTING && !ses.EXISTING_MATCHES_FILE) return true;
    if (!SLICE_COLLECTION_HAS_CHANGED(edslice, filename)) return true;
    // Here an emptied collection leaves without a question and its file stays as it was, unlike
    // the indexed case above, which deletes the file.
    if (edslice->NumChildren == 0) return true;
    const bool closing = GETQUITFLAG();
    // A pending quit is set aside while the question is up and put back below. The early return
    // needs no such step, since it is taken only when no quit was pending.
    SETQUITFLAG(false);
    const int32_t choice =
        TWOCHOICE("Slice collection modified.\nSave before leaving, overwriting " + shown_path(filename) + "?", "Yes",
                  "No", 0, -1, "");
    if (choice == -1 && !closing) return false;
    // Only "Yes" (0) writes. "No" gives saved = true without touching the file, and so does
    // backing out (-1) during a quit. A failed write gives false, which keeps the user here unless
    // the program is closing.
    const bool saved = choice != 0 || save_collection(edslice, filename);
    if (closing) SETQUITFLAG(true);
    return saved || closing;
}
