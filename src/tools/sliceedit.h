// The slice editor: a modal developer tool that shows a slice tree as a list
// of rows (the tree menu) over a preview of the same tree, and edits the tree
// in place. sliceedit.cpp holds the entries, the state, the main loop with its
// keys, the mouse picking, copy, paste and the delete rules; sliceedit_menu.cpp
// the tree menu's rows and captions, the reparenting moves and the marching
// ants; sliceedit_collections.cpp the collection files, the allowed engine
// lookup codes, loading, exporting and the save question.
//
// The editor borrows a caller's live tree: the tree's top ancestor becomes the
// child of the editor's draw-root rectangle while the editor runs and is
// parentless again when it returns; every slice the editor deletes or makes is
// part of that tree, so a caller looks its parts up again afterwards.
// Editors nest (Ctrl+F, the viewer of a refused collection), each running to
// completion inside a tick of the outer one. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/numbers.h"
#include "ui/menus.h"

struct Slice;

// What the display hides; F4 steps through them in this order.
enum HIDEMODE : int32_t {
    hideNothing = 0,
    hideSlices = 1,  // the preview is not drawn
    hideMenu = 2,    // the rows, their scrollbar and the footer are not drawn
};

// One row of the tree menu; HANDLE is null on the header rows. The handle
// points into the edited tree without owning it; the rows are rebuilt before
// a handle is read again once anything was deleted.
struct SLICEEDITMENUITEM {
    std::string S;
    Slice* HANDLE = nullptr;
};

// An engine lookup code the collection group allows. CODE 0 marks an unused
// entry. KINDLIMIT says which slice types may carry the code: -1 none, 0 any,
// 1 Grid, 2 Select, 3 Sprite, 4 Text, Rectangle or Select, 5 Text, 6 Grid or
// Layout.
struct SPECIALLOOKUPCODE {
    int32_t CODE = 0;
    std::string CAPTION;
    int32_t KINDLIMIT = 0;
};

// The state of one open editor, made by an entry and gone when it returns.
struct SLICEEDITSTATE {
    // -1 the engine's own layouts (told apart by the file's name), 0 a live
    // tree of no collection kind, 1 to 7 and 21 the collection kinds.
    int32_t COLLECTION_GROUP_NUMBER = 0;
    int32_t COLLECTION_NUMBER = 0;  // 0 to 32767
    // The file edited; "" when it follows from group and number.
    std::string COLLECTION_FILE;
    // Chosen by group and number: the number row is shown and leaving saves
    // without asking.
    bool USE_INDEX = false;
    // A caller's live tree: nothing may be loaded over it.
    bool EDITING_EXISTING = false;
    // At entry the live tree equalled COLLECTION_FILE's content.
    bool EXISTING_MATCHES_FILE = false;
    // A subtree for an outer editor.
    bool RECURSIVE = false;
    // A parentless Container whose children are the copied slices; owned by
    // the editor, deleted when it leaves. Null: nothing copied.
    Slice* CLIPBOARD = nullptr;
    // The preview's root: the draw-root rectangle holding the edited tree's
    // top ancestor, or in a recursive editor the edited subtree itself.
    Slice* DRAW_ROOT = nullptr;
    HIDEMODE HIDE_MODE = hideNothing;
    // The edited slice has a row of its own.
    bool SHOW_ROOT = false;
    bool SHOW_ANTS = true;
    // Special and protected slices may be deleted, copied and loaded, and
    // Layout slices made.
    bool PRIVILEGED = false;
    // The name of a lookup code is being typed; the clock of its last key.
    bool EDITING_LOOKUP_NAME = false;
    double LAST_LOOKUP_NAME_EDIT = 0;
    // The row showing the edited file's name (-1 none), and the last row
    // that holds no slice.
    int32_t COLLECTION_NAME_PT = 0;
    int32_t LAST_NON_SLICE = 0;
    // The names of the author's lookup codes, indexed by code.
    std::vector<std::string> SLICELOOKUP;
    // The engine codes this collection allows, in the order they are listed.
    std::vector<SPECIALLOOKUPCODE> SPECIALCODES;
    std::vector<SLICEEDITMENUITEM> SLICEMENU;
    MENUSTATE SLICEMENUST;

    // The slice of the row under the cursor; null on a header row.
    Slice* CURSLICE() const;
};

// Where the draw-root rectangle was left, kept from one editor to the next.
extern XYPAIR REMEMBER_DRAW_ROOT_POS;

// ---- Entries and the main loop (sliceedit.cpp) -----------------------------------------

// Edits the live tree of edslice until the user leaves. group, filename,
// recursive and privileged are the caller's (the callers' table in
// DEVELOPERS.md). A null edslice opens nothing.
void SLICE_EDITOR(Slice*& edslice, int32_t group, const std::string& filename, bool recursive,
                  bool privileged);
// The same with the caller's state, which holds the editor's rows, clipboard
// and settings as they were when it left; ses should be new.
void SLICE_EDITOR(SLICEEDITSTATE& ses, Slice*& edslice, int32_t group, const std::string& filename,
                  bool recursive, bool privileged);
// An editor of its own collection: the file filename, or with "" the
// collection 0 of group, whose number the editor then lets the user change.
void SLICE_EDITOR(int32_t group, const std::string& filename, bool privileged);
// Fills modal_hooks.slice_editor with the first entry, for the screens of
// the lower floors.
void install_slice_editor_hooks();
// The loop of an editor whose DRAW_ROOT holds edslice's tree.
void SLICE_EDITOR_MAIN(SLICEEDITSTATE& ses, Slice*& edslice);
// A new parentless draw-root rectangle placed as the state's group asks.
Slice* CREATE_DRAW_ROOT(SLICEEDITSTATE& ses);
// F4, F6, F7 and Ctrl+3; sets state.NEED_UPDATE when the rows must be rebuilt.
void SLICE_EDITOR_COMMON_FUNCTION_KEYS(SLICEEDITSTATE& ses, Slice* edslice, MENUSTATE& state);
// Colours the rows' slices by what lies under the mouse and answers the last
// slice under it that shows content of its own (null none).
Slice* SLICE_EDITOR_MOUSE_OVER(Slice* edslice, std::vector<SLICEEDITMENUITEM>& slicemenu, MENUSTATE& state);
// Makes each Select ancestor of sl show the branch that holds sl.
void PREVIEW_SELECTSLICE_PARENTS(Slice* sl);
// tocopy's subtree (null: the whole of edslice) becomes the clipboard.
void SLICE_EDITOR_COPY(SLICEEDITSTATE& ses, Slice* tocopy, Slice* edslice);
// Copies of the clipboard's slices, in its order, just before putbefore (null
// or edslice: at the end of edslice).
void SLICE_EDITOR_PASTE(SLICEEDITSTATE& ses, Slice* putbefore, Slice* edslice);

// ---- The tree menu (sliceedit_menu.cpp) ------------------------------------------------

// Rebuilds every row from the tree and puts the cursor on cursor_seek's row
// (then null) if it has one, else keeps the row number.
void SLICE_EDITOR_REFRESH(SLICEEDITSTATE& ses, Slice* edslice, Slice*& cursor_seek);
// The rows of sl and its listed descendants from index on; hidden_slice gets
// no row of its own. Walks with a stack of its own, so any depth is listed.
void SLICE_EDITOR_REFRESH_RECURSE(SLICEEDITSTATE& ses, int32_t& index, int32_t& indent, Slice* edslice,
                                  Slice* sl, Slice* hidden_slice);
// Stores a row at index (growing the rows by 11 when full) and advances index.
void SLICE_EDITOR_REFRESH_APPEND(int32_t& index, std::vector<SLICEEDITMENUITEM>& slicemenu,
                                 const std::string& caption, Slice* sl);
// Deletes the row's slice with its descendants and the row; the rows of the
// descendants stay until the next rebuild and must not be read before it.
void SLICE_EDITOR_REFRESH_DELETE(int32_t index, std::vector<SLICEEDITMENUITEM>& slicemenu);
// Type, position relative to rootsl, size, " [root]", then in the text colour
// the context's description and the lookup code's name.
std::string SLICE_CAPTION(Slice* sl, const std::vector<std::string>& slicelookup, Slice* rootsl,
                          Slice* edslice);
// Into the previous sibling, as its last child; out of the parent, just after
// it. Both keep the slice's place on screen (ADJUSTSLICEPOSTONEWPARENT).
void SLICEADOPTSISTER(Slice* sl);
void SLICEADOPTNIECE(Slice* sl);
void ADJUSTSLICEPOSTONEWPARENT(Slice* sl, Slice* newparent);
// Marching ants around sl's last computed rectangle on page dpage, with a
// Grid's cell lines or a Panel's two parts.
void DRAWSLICEANTS(Slice* sl, int32_t dpage);

// ---- Collections, files and special slices (sliceedit_collections.cpp) -----------------

// Rebuilds SPECIALCODES for the group (and, in group -1, the file's name).
void INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(SLICEEDITSTATE& ses, int32_t group);
void APPEND_SPECIALCODE(SLICEEDITSTATE& ses, int32_t code, int32_t kindlimit);
// The entry's index, or -1 (always for a code of 0 or more).
int32_t FIND_SPECIAL_LOOKUP_CODE(const std::vector<SPECIALLOOKUPCODE>& specialcodes, int32_t code);
// A negative code the list does not hold.
bool LOOKUP_CODE_FORBIDDEN(const std::vector<SPECIALLOOKUPCODE>& specialcodes, int32_t code);
// sl or a descendant is protected, carries a forbidden code or is of a type
// EDITABLE_SLICE_TYPES lacks; NO for null. Walks with a stack of its own.
bool SLICE_EDITOR_FORBIDDEN_SEARCH(Slice* sl, const std::vector<SPECIALLOOKUPCODE>& specialcodes);
// COLLECTION_FILE, else the game's file of the group and number.
std::string SLICE_EDITOR_FILENAME(const SLICEEDITSTATE& ses);
// Replaces the edited collection (and the draw root) with filename's; a
// missing file gives an empty Container. Refused (reported at errShowBug) in
// an editor of a live tree. Answers whether edslice now holds the new
// collection: a collection of a game that holds forbidden slices is only
// shown in a viewer of its own, and the old one stays.
bool SLICE_EDITOR_LOAD(SLICEEDITSTATE& ses, Slice*& edslice, const std::string& filename, bool edit_separately);
// Asks for a ".slice" file and loads it; with edit_separately the editor
// edits that file from then on. Refused in an editor of a live tree, whose
// caller still draws that tree.
void SLICE_EDITOR_IMPORT_FILE(SLICEEDITSTATE& ses, Slice*& edslice, bool edit_separately);
// YES unless filename holds a tree equal to sl's (missing and unreadable
// files count as changed).
bool SLICE_COLLECTION_HAS_CHANGED(Slice* sl, const std::string& filename);
// Saves or asks before the editor leaves or switches collection. NO when the
// user cancels the question, or when a save failed (it is reported) while no
// close request of the window is pending: the editor stays and keeps the tree.
bool SLICE_EDITOR_SAVE_WHEN_LEAVING(SLICEEDITSTATE& ses, Slice* edslice);
