// Slice trees as RELOAD documents: one node per slice holding its common
// properties as named children, then "type", the type's own properties
// (written and read by its Save and Load hooks through the property
// operations below) and a "children" node with one unnamed node per child.
// ".slice" files, the slice collections, the templates of the menus and the
// slices inside save games all take this form. Absent properties load as
// their defaults, so files written before a property existed still load.
//
// Saving, loading and the dump walk the tree with explicit stacks, and the
// loader refuses nodes nested deeper than SLICE_LOAD_MAX_DEPTH slices, so no
// file can exhaust the call stack here or hand the drawing recursion such a
// tree.
#pragma once

#include <cstdint>
#include <string>

#include "slices/slices.h"

namespace RELOAD {
struct NODE;
}

// The deepest slice a load makes: the loaded slice is level 1.
constexpr int32_t SLICE_LOAD_MAX_DEPTH = 1000;

// ---- Property operations -----------------------------------------------------------
// Integers are stored sign-extended and read back as their low 32 bits; flags
// are stored -1 or 0 and any non-zero value reads as YES.

// Sets the child node of that name only when the value is not 0, 0.0 or "".
void SAVEPROP(RELOAD::NODE* node, const std::string& propname, int32_t value);
void SAVEPROP(RELOAD::NODE* node, const std::string& propname, double value);
void SAVEPROP(RELOAD::NODE* node, const std::string& propname, const std::string& value);
// Always sets the child node of that name (replacing one that is there).
void SAVEPROPALWAYS(RELOAD::NODE* node, const std::string& propname, int32_t value);
void SAVEPROPALWAYS(RELOAD::NODE* node, const std::string& propname, double value);
void SAVEPROPALWAYS(RELOAD::NODE* node, const std::string& propname, const std::string& value);
// The value of the child of that name, or defaultval when there is none.
int32_t LoadProp(RELOAD::NODE* node, const std::string& propname, int32_t defaultval = 0);
// YES or NO.
int32_t LoadPropBool(RELOAD::NODE* node, const std::string& propname, int32_t defaultval = NO);
double LoadPropFloat(RELOAD::NODE* node, const std::string& propname, double defaultval = 0.0);
std::string LoadPropStr(RELOAD::NODE* node, const std::string& propname,
                        const std::string& defaultval = "");

// ---- Trees ---------------------------------------------------------------------------
// Writes sl and its whole subtree into node, which should be empty (the nodes
// of a non-empty one are added after its children, with a log line). With
// save_handles each slice's script handle is kept as "tableslot_handle".
void SliceSaveToNode(Slice* sl, RELOAD::NODE* node, bool save_handles = false);
// Reads node into sl (normally a new, plain, childless slice): its common
// properties, then its type and type data, then its stored children appended
// below it. A slice whose type or class cannot be made is reported at level 7
// and keeps the common properties, its old type and no stored children; the
// rest of the tree still loads. With load_handles the stored script handles
// are given to the slices (SET_PLOTSLICE_HANDLE); one already in use is
// logged and not given again. A caller loading below a deep slice lowers
// max_depth (at least 1: sl alone) to keep its tree's bound.
void SliceLoadFromNode(Slice* sl, RELOAD::NODE* node, bool load_handles = false,
                       int32_t max_depth = SLICE_LOAD_MAX_DEPTH);
// A new binary RELOAD file whose root (named "") holds sl; whether it is in
// place (a file that could not be written is reported and the old one kept).
bool SliceSaveToFile(Slice* sl, const std::string& filename, bool save_handles = false);
// Loads the whole document at once and its root into sl; a file that cannot
// be loaded is logged, leaves sl as it was and answers false.
bool SliceLoadFromFile(Slice* sl, const std::string& filename, bool load_handles = false,
                       int32_t max_depth = SLICE_LOAD_MAX_DEPTH);

// ---- Debugging -----------------------------------------------------------------------
// Logs one line for sl (indented by indent spaces), then its subtree one
// deeper, then its later siblings and their subtrees at the same indent.
void SliceDebugDumpTree(Slice* sl, int32_t indent = 0);
// The live-slice register is switched off: these do nothing, and
// SliceDebugCheck logs "SliceDebugCheck not enabled" and answers NO.
void SliceDebugRemember(Slice* sl);
void SliceDebugForget(Slice* sl);
void SliceDebugDump();
bool SliceDebugCheck(Slice* sl);
