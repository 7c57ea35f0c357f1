// Class slices: Special slices (type 1) whose behaviour comes from an object of
// a class derived from CLASSSLICE, kept in the slice's ClassInst. The slice's
// eight hooks forward to the object's operations. No class is registered, so
// no class slice is ever made from a name; the base class and the forwarding
// are the place where slice kinds written as classes are added.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "slices/slices.h"

// The slice owns its object: disposing the slice destroys and frees it.
struct CLASSSLICE {
    virtual ~CLASSSLICE() = default;
    virtual void INITIALIZE(Slice* sl);
    virtual void DRAW(Slice* sl, int32_t page);
    // Not overridden: the error screen says the slice can't be cloned, saved or
    // loaded, and play goes on with that slice left alone.
    virtual void CLONE(Slice* sl, Slice* cl);
    virtual void SAVE(Slice* sl, RELOAD::NODE* node);
    virtual void LOAD(Slice* sl, RELOAD::NODE* node);
    // Not overridden: the children are placed and drawn as a Container's.
    virtual void CHILDREFRESH(Slice* par, Slice* ch, int32_t childindex, bool visibleonly);
    virtual void CHILDRENREFRESH(Slice* par);
    virtual void CHILDDRAW(Slice* sl, int32_t page);
};

// A new Special slice under parent driven by obj (INITIALIZE runs last); when
// no slice can be made, obj is freed unattached and null comes back.
Slice* NewClassSlice(Slice* parent, std::unique_ptr<CLASSSLICE> obj);
// Turns sl into a slice of the class of that name; false (sl unchanged) for a
// name no class is registered under, which is every name.
bool InitClassSliceByName(Slice* sl, const std::string& classname);
// Installs the eight forwarding hooks and changes nothing else.
void InitClassSlicePtrs(Slice* sl);

// ---- The forwarding hooks -------------------------------------------------------------
// Each checks the slice, its object (and the node) and logs "<hook> null ptr"
// when one is missing; the dispose hook is silent.
void DrawClassSlice(Slice* sl, int32_t page);
void DisposeClassSlice(Slice* sl);
void CloneClassSlice(Slice* sl, Slice* cl);
void SaveClassSlice(Slice* sl, RELOAD::NODE* node);
void LoadClassSlice(Slice* sl, RELOAD::NODE* node);
void ClassChildRefresh(Slice* par, Slice* ch, int32_t childindex, bool visibleonly);
void ClassChildrenRefresh(Slice* par);
void ClassChildDraw(Slice* sl, int32_t page);
