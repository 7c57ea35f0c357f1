// The slice tree: the retained tree of screen elements through which every
// screen of the player is laid out and drawn. This header holds the Slice
// record and its hooks, the tree operations (slices.cpp), placement, drawing,
// motion, hit tests and cloning (slices_refresh.cpp), the type and lookup-code
// names (slices_names.cpp) and the table of script handles of slices.
//
// Ownership: a parent owns its children; DeleteSlice frees a slice with its
// whole subtree, its type data (through Dispose) and its Context. Attached and
// the entries of PLOTSLICES point without owning.
//
// Everything here runs on the main thread; nothing is locked.
//
// Integers that scripts and saved trees may set to anything (positions, sizes,
// paddings, velocities) are summed and multiplied in 64 bits and stored back
// with 32-bit wrap-around, so no placement or motion overflows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/common.h"
#include "foundation/numbers.h"
#include "foundation/vector.h"
#include "slices/lookupcodes.h"

namespace RELOAD {
struct NODE;
}

struct Slice;

// ---- Enumerations -------------------------------------------------------------------
// Fields of these types hold whatever a script or a saved tree put there; the
// operations say what they make of other values.

// ALIGNTYPE (foundation/numbers.h) serves both axes; "none" shares the value
// of "middle", so a clamp field holding 1 does not clamp.

enum AUTOSORTMODES : int32_t {
    SLAUTOSORTNONE = 0,
    SLAUTOSORTCUSTOM = 1,
    SLAUTOSORTY = 2,
    SLAUTOSORTTOPY = 3,
    SLAUTOSORTCENTERY = 4,
    SLAUTOSORTBOTTOMY = 5,
};

enum FILLMODES : int32_t {
    SLICEFILLFULL = 0,
    SLICEFILLHORIZ = 1,
    SLICEFILLVERT = 2,
};

// A two-bit set.
enum COVERMODES : int32_t {
    COVERNONE = 0,
    COVERHORIZ = 1,
    COVERVERT = 2,
    COVERFULL = 3,
};

// Any non-zero value counts as SLSCREEN.
enum ATTACHTYPES : int32_t {
    SLSLICE = 0,
    SLSCREEN = 1,
};

// Slice type numbers; their names are SLICETYPENAME's.
enum SliceTypes : int32_t {
    slSpecial = 1,
    slContainer = 2,
    slRectangle = 3,
    slSprite = 4,
    slText = 5,
    slMap = 6,
    slGrid = 7,
    slEllipse = 8,
    slScroll = 9,
    slSelect = 10,
    slPanel = 11,
    slLayout = 12,
    slLine = 13,
};
constexpr int32_t slFirstType = slSpecial;
constexpr int32_t slLastType = slLine;

// ---- Slice contexts -----------------------------------------------------------------
// What a slice stands for (a hero, an NPC, ...). The slice owns its context:
// DeleteSlice destroys it through the virtual destructor.
class SLICECONTEXT {
  public:
    virtual ~SLICECONTEXT() = default;
    // Names the thing the slice stands for.
    virtual std::string DESCRIPTION() = 0;
};

// ---- The hooks a slice type supplies ------------------------------------------------
// Each type's constructor sets its own; NewSlice sets the defaults named in the
// Slice record. ChildRefresh and ChildDraw are called without a null test and
// must always be set.

// Draws the slice's own content on the video page; called only for a visible
// slice that was placed and had its cover size updated. Null: draws nothing.
using SliceDrawFn = void (*)(Slice* sl, int32_t page);
// Frees the type data and leaves SliceData null; must accept null SliceData.
using SliceDisposeFn = void (*)(Slice* sl);
// Copies the type data of src into clone's own data record.
using SliceCloneFn = void (*)(Slice* src, Slice* clone);
// Writes (Save) or reads, defaulting what is absent (Load), the type's
// properties as children of the node.
using SliceSaveFn = void (*)(Slice* sl, RELOAD::NODE* node);
using SliceLoadFn = void (*)(Slice* sl, RELOAD::NODE* node);
// Places ch inside par: its ScreenX/ScreenY (and a filled child's size).
// childindex -1 means the caller does not know it (SliceIndexAmongSiblings
// finds it). With visibleonly an invisible child is left untouched.
using SliceChildRefreshFn = void (*)(Slice* par, Slice* ch, int32_t childindex, bool visibleonly);
// Lays out all children at once before they are placed or drawn. Null: nothing.
using SliceChildrenRefreshFn = void (*)(Slice* par);
// Draws the children.
using SliceChildDrawFn = void (*)(Slice* sl, int32_t page);

// The null implementations: they do nothing.
void DisposeNullSlice(Slice* sl);
void CloneNullSlice(Slice* src, Slice* clone);
void SaveNullSlice(Slice* sl, RELOAD::NODE* node);
void LoadNullSlice(Slice* sl, RELOAD::NODE* node);
// For types whose ChildrenRefresh places the children itself.
void NullChildRefresh(Slice* par, Slice* ch, int32_t childindex, bool visibleonly);

// The defaults of placement and child drawing (slices_refresh.cpp).
void DefaultChildRefresh(Slice* par, Slice* ch, int32_t childindex, bool visibleonly);
void DefaultChildDraw(Slice* sl, int32_t page);

// Type data records of the slice types, defined by the types' own modules.
struct CLASSSLICE;
struct RectangleSliceData;
struct LineSliceData;
struct TextSliceData;
struct SPRITESLICEDATA;
struct MAPSLICEDATA;
struct GRIDSLICEDATA;
struct LayoutSliceData;
struct ELLIPSESLICEDATA;
struct SCROLLSLICEDATA;
struct SELECTSLICEDATA;
struct PANELSLICEDATA;

// ---- The Slice record ---------------------------------------------------------------
// One heap record per slice, made only by NewSlice (or NewSliceOfType) and freed
// only by DeleteSlice. The initial values are a new slice's. Flags hold YES/NO.
// Children form a doubly linked list from FirstChild to LastChild; sibling
// order is drawing order (later on top) and the order of every search.
struct Slice {
    Slice* Parent = nullptr;  // null for a root
    Slice* FirstChild = nullptr;
    Slice* LastChild = nullptr;
    Slice* NextSibling = nullptr;
    Slice* PrevSibling = nullptr;
    int32_t NumChildren = 0;

    // Relative to the parent's alignment point.
    int32_t X = 0, Y = 0;
    // The last computed absolute position on the page, written by the
    // ChildRefresh hooks; valid only after a refresh.
    int32_t ScreenX = 0, ScreenY = 0;
    int32_t Width = 0, Height = 0;

    int32_t Visible = YES;
    // Stops the motion of this slice and its whole subtree.
    int32_t Paused = NO;
    // Children are clipped to this slice's padded rectangle.
    int32_t Clip = NO;

    // Pixels added to X and Y per tick, while VelTicks on that axis is not 0
    // (negative: endless; positive: counts down, then the velocity is cleared).
    XYPAIR Velocity;
    XYPAIR VelTicks;
    // A timed move: the target, the fractional pixels carried between ticks,
    // and the ticks left (0: none).
    XYPAIR Targ;
    double TargResidue_X = 0.0;
    double TargResidue_Y = 0.0;
    int32_t TargTicks = 0;

    // Owned by the slice; may be null.
    SLICECONTEXT* Context = nullptr;
    // The slice's script handle, its index in PLOTSLICES; 0 none.
    int32_t TableSlot = 0;
    // Negative codes are the engine's (SLICELOOKUPCODENAME), positive ones the
    // game author's, 0 none.
    int32_t Lookup = 0;
    int32_t EditorColor = 0;
    int32_t EditorHideChildren = NO;
    // How the children are re-sorted each time the slice is drawn.
    AUTOSORTMODES AutoSort = SLAUTOSORTNONE;
    int32_t Sorter = 0;
    // Values carried for scripts and engine screens; this module gives them no meaning.
    int32_t Extra[3] = {0, 0, 0};

    // Which point of the support rectangle X/Y count from, and which point of
    // the slice is put there.
    ALIGNTYPE AlignHoriz = ALIGNLEFT, AlignVert = ALIGNTOP;
    ALIGNTYPE AnchorHoriz = ALIGNLEFT, AnchorVert = ALIGNTOP;
    // ALIGNLEFT/ALIGNTOP guards the support's left/top edge, ALIGNRIGHT/ALIGNBOTTOM
    // its right/bottom edge; ALIGNNONE neither.
    ALIGNTYPE ClampHoriz = ALIGNNONE, ClampVert = ALIGNNONE;
    // Inner margins of the rectangle offered to the children.
    int32_t PaddingTop = 0, PaddingLeft = 0, PaddingRight = 0, PaddingBottom = 0;
    // Takes the support rectangle as its own, on the axes FillMode names.
    int32_t Fill = NO;
    FILLMODES FillMode = SLICEFILLFULL;
    COVERMODES CoverChildren = COVERNONE;
    // SLSCREEN: placed against SCREENSLICE instead of a parent.
    ATTACHTYPES Attach = SLSLICE;
    // Placed against this slice instead of the parent, when not null.
    Slice* Attached = nullptr;

    SliceDrawFn Draw = nullptr;
    SliceDisposeFn Dispose = DisposeNullSlice;
    SliceCloneFn Clone = CloneNullSlice;
    SliceSaveFn Save = SaveNullSlice;
    SliceLoadFn Load = LoadNullSlice;
    SliceChildRefreshFn ChildRefresh = DefaultChildRefresh;
    SliceChildrenRefreshFn ChildrenRefresh = nullptr;
    SliceChildDrawFn ChildDraw = DefaultChildDraw;

    int32_t SliceType = slSpecial;
    // The type's data record, owned by the slice; the typed views below read
    // the same pointer.
    void* SliceData = nullptr;
    // An engine-owned slice: the script commands refuse to free or reparent it,
    // the slice editor to delete it.
    int32_t Protect = NO;

    XYPAIR Pos() const { return {X, Y}; }
    XYPAIR ScreenPos() const { return {ScreenX, ScreenY}; }
    XYPAIR Size() const { return {Width, Height}; }

    bool FillHoriz() const { return Fill != NO && FillMode != SLICEFILLVERT; }
    bool FillVert() const { return Fill != NO && FillMode != SLICEFILLHORIZ; }

    CLASSSLICE* ClassInst() const { return static_cast<CLASSSLICE*>(SliceData); }
    RectangleSliceData* RectData() const { return static_cast<RectangleSliceData*>(SliceData); }
    LineSliceData* LineData() const { return static_cast<LineSliceData*>(SliceData); }
    TextSliceData* TextData() const { return static_cast<TextSliceData*>(SliceData); }
    SPRITESLICEDATA* SpriteData() const { return static_cast<SPRITESLICEDATA*>(SliceData); }
    MAPSLICEDATA* MapData() const { return static_cast<MAPSLICEDATA*>(SliceData); }
    GRIDSLICEDATA* GridData() const { return static_cast<GRIDSLICEDATA*>(SliceData); }
    LayoutSliceData* LayoutData() const { return static_cast<LayoutSliceData*>(SliceData); }
    ELLIPSESLICEDATA* EllipseData() const { return static_cast<ELLIPSESLICEDATA*>(SliceData); }
    SCROLLSLICEDATA* ScrollData() const { return static_cast<SCROLLSLICEDATA*>(SliceData); }
    SELECTSLICEDATA* SelectData() const { return static_cast<SELECTSLICEDATA*>(SliceData); }
    PANELSLICEDATA* PanelData() const { return static_cast<PANELSLICEDATA*>(SliceData); }
};

// ---- The seam to the slice types ----------------------------------------------------
// The types 3 to 13 live in modules of their own, which fill their entries at
// start-up. Until a type's entry is filled, NewSliceOfType makes a slice of
// that type number with no data and the null hooks (a Map slice still
// protected), and the reads below answer as for a slice without data.
struct SliceTypeHooks {
    struct TypeEntry {
        // The type's constructor (NewRectangleSlice and its kin): a new slice of
        // the type as the last child of parent, holding its own copy of
        // *defaults; null when memory runs out.
        Slice* (*construct)(Slice* parent, const void* defaults) = nullptr;
        // The type's data record, as NewSliceOfType builds the defaults it hands
        // to construct: element_len bytes made by ctor (absent: all zero),
        // destroyed by dtor once the constructor copied them. Null: construct
        // gets null.
        const typetable* data = nullptr;
    };
    // Indexed by type number; entries 3 to 13 are used.
    TypeEntry types[slLastType + 1];
    // Placement's reads of type data, called only for a slice of that type
    // whose SliceData is not null. Null: NO, and "".
    // A Text slice's Wrap (a wrapping text slice takes its width) and string.
    bool (*text_wrap)(Slice* sl) = nullptr;
    std::string (*text_string)(Slice* sl) = nullptr;
    // A Sprite slice's Scaled.
    bool (*sprite_scaled)(Slice* sl) = nullptr;
};
extern SliceTypeHooks slice_type_hooks;

// ---- Module state -------------------------------------------------------------------

// A parentless Special slice at (0, 0), as large as the window's resolution: the
// attach parent of every root and of every slice attached to the screen. It
// belongs to no tree and lives for the whole run.
extern Slice* SCREENSLICE;
// The contexts of the slice being drawn and its drawn ancestors, outermost
// first (TYPE_TBL_SLICECONTEXT_PTR); set up at the start of each top-level
// draw and given up at its end, null in between. For Draw hooks only.
extern SLICECONTEXT** CONTEXT_STACK;
// Counts Draw hook calls; map mode's frame drawing sets it to 0.
extern int32_t NumDrawnSlices;

// Runs once at program start, before any slice is made: makes SCREENSLICE the
// size of the current resolution and installs allmodex_hooks.update_screen_slice,
// so that each change of the window size reaches SCREENSLICE
// (UpdateScreenSlice(NO)). It also installs mapdata_hooks.delete_slice, so
// that cleaning an NPC instance deletes its walkabout slice, and fills the
// slice types' entries (SLICE_TYPES_INIT). Running it again only resizes
// SCREENSLICE and installs the hooks again.
void SLICES_INIT();

// ---- Script handles -----------------------------------------------------------------
// The slices that scripts hold handles to, indexed by handle: entries 1 to the
// upper bound (size() - 1) are handles; entry 0 is never one. It starts with
// the handles 1 to 64 and never shrinks. The script commands give the handles
// out; DeleteSlice clears a deleted slice's entry.
constexpr int32_t PLOTSLICES_START_UBOUND = 64;
extern std::vector<Slice*> PLOTSLICES;
// Where the search for a free handle starts.
extern int32_t NEXT_SLICE_HANDLE;
// Handles below NEXT_SLICE_HANDLE freed since the search last started from 1.
extern int32_t NUM_REUSABLE_SLICE_HANDLES;
// Grows the table so that its upper bound is n * 1.5 + 32 (a half rounds to
// the even neighbour); existing entries keep their handles.
void grow_plotslices(int64_t n);
// The largest handle a saved slice tree gives back: a bigger one (or one
// below 1) would grow the table without bound, so it is not restored.
constexpr int32_t MAX_RESTORED_SLICE_HANDLE = 1000000;
// Binds sl to that exact handle, growing the table as the handle needs. A null
// slice, or a slice that has a handle already, is an engine bug (showbug) and
// changes nothing; a handle outside 1..MAX_RESTORED_SLICE_HANDLE is logged and
// dropped (the slice keeps none); an occupied entry is an engine bug, and the
// entry is given to sl all the same.
void SET_PLOTSLICE_HANDLE(Slice* sl, int32_t handle);

// ---- Creating and deleting ----------------------------------------------------------

// A new plain slice (Special, not protected) appended as the last child of
// parent (a root for null); null when memory runs out.
Slice* NewSlice(Slice* parent);
// A new slice of type 1 to 13 with the type's default data, the last child of
// parent, with Lookup = lookup. Special and Map slices are protected. Another
// type shows "NewSliceByType: type N is invalid" and gives a plain,
// unprotected Special slice.
Slice* NewSliceOfType(int32_t slicetype, Slice* parent, int32_t lookup);
// Deletes sl and its subtree and nulls the caller's pointer; null does nothing.
// debugdepth 0 is silent; from 1 (-1 counts as 1) each deleted slice logs its
// type and lookup-code names, indented by depth - 1 blanks, children one more.
void DeleteSlice(Slice*& sl, int32_t debugdepth = 0);
void DeleteSliceChildren(Slice* sl, int32_t debugdepth = 0);
// Gives sl the type, type data and hooks of the parentless newsl, then deletes
// newsl (and nulls the pointer). Everything else of sl stays.
void ReplaceSliceType(Slice* sl, Slice*& newsl);
// YES when sl has a handle and PLOTSLICES at it holds sl; a handle that is out
// of the table or holds another slice is reported at level 8.
bool CheckTableSlotOK(Slice* sl);

// ---- Parenting and sibling order ----------------------------------------------------
// Moves refused because they would make a slice its own ancestor, and moves
// beside a root, are reported at level 5 and change nothing.

// Unlinks sl from its parent and siblings; it keeps its own children.
void OrphanSlice(Slice* sl);
// Moves sl to be the last child of parent (null: only orphans it).
void SetSliceParent(Slice* sl, Slice* parent);
// Move newsl (with its subtree) just before or just after sl.
void InsertSliceBefore(Slice* sl, Slice* newsl);
void InsertSliceAfter(Slice* sl, Slice* newsl);
// Exchanges the places of two children of one parent.
void SwapSiblingSlices(Slice* sl1, Slice* sl2);
// Detaches all children into arr, which the caller sized to NumChildren, in
// sibling order; RelinkChildren makes arr's slices the children of a
// childless parent, in array order.
void UnlinkChildren(Slice* parent, std::vector<Slice*>& arr);
void RelinkChildren(Slice* parent, std::vector<Slice*>& arr);

// ---- Sorting (stable: equal keys keep their order) ----------------------------------
// By the parent's AutoSort mode; the drawing recursion calls it on every draw.
void AutoSortChildren(Slice* sl);
// Ascending by Y.
void YSortChildSlices(Slice* parent);
// Ascending by Sorter; with wipevals every Sorter is 0 afterwards.
void CustomSortChildSlices(Slice* parent, bool wipevals);
// Ascending by the y of each child's top (edge 0), centre (1) or bottom (2)
// relative to its alignment point, from the stored Y and Height.
void EdgeYSortChildSlices(Slice* parent, int32_t edge);

// ---- Finding and walking ------------------------------------------------------------

// The first slice in pre-order from start itself whose Lookup is lookup and,
// unless onlytype is -1, whose SliceType is onlytype; null for lookup 0.
Slice* LookupSlice(int32_t lookup, Slice* start, int32_t onlytype);
// LookupSlice, but a missing slice is logged and made (a Container for
// onlytype -1) as the last child of start.
Slice* LookupSliceSafe(int32_t lookup, Slice* start, int32_t onlytype);
// The topmost ancestor; sl itself for a root, null for null.
Slice* FindRootSlice(Slice* sl);
// The slice after sl in a pre-order walk of top's subtree, or null at the end;
// starting with top visits every descendant once.
Slice* NextDescendent(Slice* sl, Slice* top);
// A slice is not its own ancestor.
bool IsAncestor(Slice* sl, Slice* ancestor);
// Whether sl may become a child of parent: it is neither parent nor one of its ancestors.
bool VerifySliceLineage(Slice* sl, Slice* parent);
// 0-based place among the parent's children; 0 for a root or null.
int32_t SliceIndexAmongSiblings(Slice* sl);

// ---- Plain field accessors (sl must not be null; no other effect) -------------------
// The setters do not recompute screen positions.
Slice* SliceGetParent(Slice* sl);
Slice* SliceGetFirstChild(Slice* sl);
Slice* SliceGetLastChild(Slice* sl);
Slice* SliceGetNextSibling(Slice* sl);
Slice* SliceGetPrevSibling(Slice* sl);
int32_t SliceGetNumChildren(Slice* sl);
int32_t SliceGetX(Slice* sl);
int32_t SliceGetY(Slice* sl);
int32_t SliceGetScreenX(Slice* sl);
int32_t SliceGetScreenY(Slice* sl);
int32_t SliceGetWidth(Slice* sl);
int32_t SliceGetHeight(Slice* sl);
bool SliceIsVisible(Slice* sl);
bool SliceIsPaused(Slice* sl);
bool SliceIsClipping(Slice* sl);
void SliceSetX(Slice* sl, int32_t val);
void SliceSetY(Slice* sl, int32_t val);
void SliceSetWidth(Slice* sl, int32_t val);
void SliceSetHeight(Slice* sl, int32_t val);
void SliceSetVisibility(Slice* sl, bool val);
void SliceSetPaused(Slice* sl, bool val);
void SliceSetClipping(Slice* sl, bool val);

// ---- Vectors of slice and context pointers ------------------------------------------
// The elements are plain pointers, not owned. Compared as whole pointer values.
extern const typetable TYPE_TBL_SLICE_PTR;         // "Slice ptr"
extern const typetable TYPE_TBL_SLICECONTEXT_PTR;  // "SliceContext ptr"
void SLICE_PTR_COPYCONSTR_FUNC(void* dest, const void* src);
void* SLICE_PTR_COPY(const void* elem);  // a new heap cell holding the pointer
void SLICE_PTR_DELETE(void* box);
int SLICE_PTR_COMPARE_FUNC(const void* a, const void* b);  // 0 exactly when equal
void SLICECONTEXT_PTR_COPYCONSTR_FUNC(void* dest, const void* src);
void* SLICECONTEXT_PTR_COPY(const void* elem);
void SLICECONTEXT_PTR_DELETE(void* box);
int SLICECONTEXT_PTR_COMPARE_FUNC(const void* a, const void* b);

template <>
struct vector_type_table<Slice*> {
    static const typetable* get() { return &TYPE_TBL_SLICE_PTR; }
};
template <>
struct vector_type_table<SLICECONTEXT*> {
    static const typetable* get() { return &TYPE_TBL_SLICECONTEXT_PTR; }
};

// ---- Type and lookup-code names (slices_names.cpp) ----------------------------------

// The type for a name ("Root" is a second name of 1), compared byte for byte;
// -1 after logging an unknown name.
int32_t SliceTypeByName(const std::string& s);
// "Unknown" outside 1 to 13.
std::string SLICETYPENAME(int32_t t);
// "<null ptr>", logged, for null.
std::string SLICETYPENAME(const Slice* sl);
// The engine code's fixed name; "" for 0; any other code in decimal.
std::string SLICELOOKUPCODENAME(int32_t code);
// "[null]", not logged, for null.
std::string SLICELOOKUPCODENAME(const Slice* sl);

// ---- Placement (slices_refresh.cpp) -------------------------------------------------

// The slice whose ChildRefresh places sl: SCREENSLICE when attached to the
// screen, else Attached, else Parent, else (a root) SCREENSLICE.
Slice* GetSliceRefreshAttachParent(Slice* sl);
// Offsets of the alignment point inside a support of that size, of the anchor
// point and of an edge (0, 1, 2) inside the slice: 0, half (rounded toward
// zero) or the whole size; 0 for any other value.
int32_t SliceXAlign(Slice* sl, int32_t supportw);
int32_t SliceYAlign(Slice* sl, int32_t supporth);
int32_t SliceXAnchor(Slice* sl);
int32_t SliceYAnchor(Slice* sl);
int32_t SliceEdgeX(Slice* sl, int32_t edge);
int32_t SliceEdgeY(Slice* sl, int32_t edge);
// Stores the four fields; -1 leaves a field as it is.
void RealignSlice(Slice* sl, int32_t halign, int32_t valign, int32_t hanchor, int32_t vanchor);
// Centred on the support's centre.
void CenterSlice(Slice* sl);
// Places ch in a support rectangle in screen coordinates: alignment and anchor,
// then the clamp, then the fill (which writes the size). X/Y never change.
void RefreshChild(Slice* ch, const RECTTYPE& support);
// The extent of the support that a child at position (X or Y less its anchor
// offset) with that size needs along one axis.
int64_t SliceExtent(int64_t position, int64_t size, int32_t align);
// Grows or shrinks sl to cover its visible children as CoverChildren says
// (never Panel, Grid or Layout slices). sl must not be null.
void UpdateCoverSize(Slice* sl);
// The cover modes that make sense for sl (for the slice editor).
COVERMODES SliceLegalCoverModes(Slice* sl);
// Whether setting sl's size can have an effect.
bool SlicePossiblyResizable(Slice* sl);

// ---- Drawing ------------------------------------------------------------------------
// Placement happens during the draw, top-down; an invisible slice is neither
// placed nor drawn, nor are its descendants. A clipping slice narrows the clip
// state of the page's Frame for its children and puts it back afterwards.

// Draws sl and its subtree onto the video page.
void DrawSlice(Slice* sl, int32_t page);
// Draws sl and its subtree as if its parent's support were (x, y, w, h); with
// ignore_offset its X/Y count as 0 for this draw only.
void DrawSliceAt(Slice* sl, int32_t x, int32_t y, int32_t w, int32_t h, int32_t page,
                 bool ignore_offset);
// One slice and its subtree; the ChildDraw hooks call it for each child.
void DrawSliceRecurse(Slice* sl, int32_t page, int32_t childindex);
// A new vector (the caller frees it with v_free) of the contexts of sl and its
// ancestors, root-most first, skipping slices without one.
SLICECONTEXT** CalcContextStack(Slice* sl);

// ---- The screen slice ---------------------------------------------------------------

// Sets sl's size to the resolution; whether it differed (NO for null).
bool UpdateRootSliceSize(Slice* sl);
// Resizes SCREENSLICE and answers whether the window size changed since the
// flag was last cleared; clear_changed_flag clears it (the answer is still YES).
bool UpdateScreenSlice(bool clear_changed_flag);

// ---- Refreshing without drawing -----------------------------------------------------

// One slice, its chain of attach parents first; an invisible slice is placed too.
void RefreshSliceScreenPos(Slice* sl);
// Every descendant of a slice whose own position is current (invisible ones
// too; cover sizes are not updated). sl must not be null.
void SliceRefreshRecurse(Slice* sl);
// Both, for sl and its whole subtree.
void RefreshSliceTreeScreenPos(Slice* sl);

// ---- Motion -------------------------------------------------------------------------

// A timed move of X/Y to (x, y) over ticks; stops any velocity.
void SetSliceTarg(Slice* sl, int32_t x, int32_t y, int32_t ticks);
// One tick of motion for the whole subtree, unless sl is paused.
void AdvanceSlice(Slice* sl);
// The two steps of one slice's tick (sl must not be null).
void SeekSliceTarg(Slice* sl);
void ApplySliceVelocity(Slice* sl);

// ---- Hit tests and searches ---------------------------------------------------------
// On the last computed screen rectangles, unless noted.

// The two rectangles overlap with positive area (touching edges do not).
bool SliceCollide(Slice* sl1, Slice* sl2);
// ScreenX <= x < ScreenX + Width, the same vertically.
bool SliceCollidePoint(Slice* sl, XYPAIR point);
// After refreshing both, sl2's rectangle lies wholly inside sl1's.
bool SliceContains(Slice* sl1, Slice* sl2);
// The num-th (0-based) child of parent (descendant, with descend) that
// collides with sl, sl's own subtree left out; num is counted down in place by
// each match passed over. Each child is placed by the searched parent's hook as
// it is visited. Special slices are searched into but never returned, and a
// clipping child that misses hides its descendants.
Slice* FindSliceCollision(Slice* parent, Slice* sl, int32_t& num, bool descend,
                          bool visibleonly = false);
// The same with a point.
Slice* FindSliceAtPoint(Slice* parent, XYPAIR point, int32_t& num, bool descend,
                        bool visibleonly = false);
// sl or an ancestor is not visible (YES, logged, for null).
bool SliceIsInvisible(Slice* sl);
// Invisible, or wholly outside the rectangle of some clipping ancestor.
bool SliceIsInvisibleOrClipped(Slice* sl);
// Moves sl2 (its X/Y) so that its screen rectangle lies inside sl1's, one edge
// per axis; a filled sl2 is refused at level 5.
void SliceClamp(Slice* sl1, Slice* sl2);
// The child at a 0-based index, or null.
Slice* SliceChildByIndex(Slice* sl, int32_t index);
// The first Text slice in the subtree whose string holds query, ASCII letters
// compared without case; null for an empty query. sl must not be null.
Slice* FindTextSliceStringRecursively(Slice* sl, const std::string& query);

// ---- Cloning ------------------------------------------------------------------------

// A new parentless copy of sl (and its subtree, with recurse); null for null and
// for a Map slice, and Map slices among the descendants are left out with their
// subtrees. Without copy_special a Special slice becomes a Container and a
// negative lookup code 0; Protect is copied only with it. The clone has no
// handle, context, clamp or attachment.
Slice* CloneSliceTree(Slice* sl, bool recurse, bool copy_special);
