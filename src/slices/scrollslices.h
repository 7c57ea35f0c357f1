// Three containers that change how their children show, drawing nothing of
// their own behind them: Scroll (type 9), a clipping window with scrollbars
// outside its right and bottom edges; Select (type 10), which shows exactly
// one child; and Panel (type 11), which splits its inner rectangle in two
// for its first two children.
#pragma once

#include <cstdint>

#include "slices/slices.h"

// ---- Records, owned by their slices through SliceData ------------------------------

struct SCROLLSLICEDATA {
    // The box style (BOXLOOK) of the scrollbars; any value is stored, the
    // bars use it bounded to the 15 styles.
    int32_t Style = 0;
    // Levels of descendants that count as content: 0 all, n down to depth n.
    int32_t Check_Depth = 0;
};

struct SELECTSLICEDATA {
    int32_t Index = 0;      // the child shown, counted from 0 over all children
    int32_t Override = -1;  // shown instead of Index when 0 or more
};

struct PANELSLICEDATA {
    int32_t Vertical = NO;  // YES: split along y, one part above the other
    int32_t Primary = 0;    // the child (0 or 1) whose share is Percent + Pixels
    int32_t Pixels = 0;
    // Of the inner size; NaN counts as 0, and a share beyond 32 bits saturates.
    double Percent = 0.5;
    int32_t Padding = 0;  // the gap between the two parts
};

// Fill types 9, 10 and 11's entries of slice_type_hooks; SLICE_TYPES_INIT calls it.
void SCROLL_SLICES_INIT();

// ---- Constructors (only NewSliceOfType calls them) ----------------------------------
// A new Scroll slice clips; a Select slice's Override starts at -1, a Panel
// slice's Percent at 0.5, whatever dat holds.
Slice* NewScrollSlice(Slice* parent, const SCROLLSLICEDATA& dat);
Slice* NewSelectSlice(Slice* parent, const SELECTSLICEDATA& dat);
Slice* NewPanelSlice(Slice* parent, const PANELSLICEDATA& dat);

// The records without a type check; null (logged) for a null slice.
SCROLLSLICEDATA* GetScrollSliceData(Slice* sl);
SELECTSLICEDATA* GetSelectSliceData(Slice* sl);
PANELSLICEDATA* GetPanelSliceData(Slice* sl);

// ---- Change operations --------------------------------------------------------------
// Each value is set when 0 or more; negative keeps.
void ChangeScrollSlice(Slice* sl, int32_t style = -1, int32_t check_depth = -1);
// Each is set when -1 or more; override -1 removes the override.
void ChangeSelectSlice(Slice* sl, int32_t index = -2, int32_t override_ = -2);
// vertical is set unless -2 (YES when not 0); primary when 0 or more, at most
// 1; pixels and padding when 0 or more; percent unless exactly -1.0.
void ChangePanelSlice(Slice* sl, int32_t vertical = -2, int32_t primary = -1, int32_t pixels = -1,
                      double percent = -1.0, int32_t padding = -1);

// ---- Other operations ---------------------------------------------------------------
// The bounding box, in screen coordinates as last computed, of sl and its
// visible descendants down to check_depth levels (0: all); min and max are
// set at depth 0 and widened below it.
void CalcSliceContentsSize(Slice* sl, XYPAIR& min, XYPAIR& max, int32_t check_depth,
                           int32_t depth = 0);
// Adds the moves to every child's X and Y, except on an axis the child fills.
// Refuses a Grid slice (level 5).
void ScrollAllChildren(Slice* sl, int32_t xmove, int32_t ymove);
// Moves sl's children just far enough that the descendant lies inside sl's
// rectangle (its top-left edge winning for one larger than sl).
void ScrollToChild(Slice* sl, Slice* desc);
// Index + 1, then past the last child 0 with can_loop, else the last child
// (-1 with no children).
void SelectSliceNext(Slice* sl, bool can_loop);
// The rectangle a panel gives its child at index (0 or 1), in screen
// coordinates; (screen x, screen y, 0, 0) for a later child.
void CalcPanelSupport(RECTTYPE& support, Slice* par, int32_t index);

// ---- The hooks ------------------------------------------------------------------------
void ScrollChildDraw(Slice* sl, int32_t page);
void DisposeScrollSlice(Slice* sl);
void CloneScrollSlice(Slice* src, Slice* clone);
void SaveScrollSlice(Slice* sl, RELOAD::NODE* node);
void LoadScrollSlice(Slice* sl, RELOAD::NODE* node);

// Sets each child's Visible as it is placed: only the chosen index shows.
void SelectChildRefresh(Slice* par, Slice* ch, int32_t childindex, bool visibleonly);
void DisposeSelectSlice(Slice* sl);
void CloneSelectSlice(Slice* src, Slice* clone);
void SaveSelectSlice(Slice* sl, RELOAD::NODE* node);
void LoadSelectSlice(Slice* sl, RELOAD::NODE* node);

// Children beyond the second are neither placed nor drawn.
void PanelChildRefresh(Slice* par, Slice* ch, int32_t childindex, bool visibleonly);
void PanelChildDraw(Slice* sl, int32_t page);
void DisposePanelSlice(Slice* sl);
void ClonePanelSlice(Slice* src, Slice* clone);
void SavePanelSlice(Slice* sl, RELOAD::NODE* node);
void LoadPanelSlice(Slice* sl, RELOAD::NODE* node);
