// Class slices: the base class's operations, the forwarding hooks, and the
// creation of class slices by object and by name.
#include "slices/classslice.h"

#include <span>

#include "foundation/debuglog.h"
#include "foundation/errors.h"

namespace {

// The classes InitClassSliceByName knows, by name.
struct ClassSliceKind {
    const char* name;
    // Returns a new object for each slice; attach takes it over.
    std::unique_ptr<CLASSSLICE> (*make)();
};
// An entry here, a name and a function that makes the object, is all InitClassSliceByName needs to
// find a class.
constexpr std::span<const ClassSliceKind> CLASS_SLICE_KINDS{};

void attach(Slice* sl, std::unique_ptr<CLASSSLICE> obj) {
    // Ownership passes from the unique_ptr to the raw SliceData pointer here; from then on
    // DisposeClassSlice is what frees the object.
    CLASSSLICE* inst = obj.release();
    sl->SliceData = inst;
    InitClassSlicePtrs(sl);
    // INITIALIZE comes after the object and the hooks are in place, so an override may already use
    // the slice as a working class slice, for instance by adding children.
    inst->INITIALIZE(sl);
}

}  // namespace

// ---- The base class -------------------------------------------------------------------

void CLASSSLICE::INITIALIZE(Slice*) {}
// A class that does not override this draws nothing of its own, and that is not an error, unlike
// cloning, saving and loading.
void CLASSSLICE::DRAW(Slice*, int32_t) {}

void CLASSSLICE::CLONE(Slice*, Slice*) {
    showerror("This ClassSlice can't be cloned");
}

void CLASSSLICE::SAVE(Slice*, RELOAD::NODE*) {
    showerror("This ClassSlice can't be saved");
}

void CLASSSLICE::LOAD(Slice*, RELOAD::NODE*) {
    showerror("This ClassSlice can't be loaded");
}

void CLASSSLICE::CHILDREFRESH(Slice* par, Slice* ch, int32_t childindex, bool visibleonly) {
    DefaultChildRefresh(par, ch, childindex, visibleonly);
}

// Nothing is done for the children as a group by default; CHILDREFRESH handles them singly.
void CLASSSLICE::CHILDRENREFRESH(Slice*) {}

void CLASSSLICE::CHILDDRAW(Slice* sl, int32_t page) {
    DefaultChildDraw(sl, page);
}

// ---- Creation -------------------------------------------------------------------------

Slice* NewClassSlice(Slice* parent, std::unique_ptr<CLASSSLICE> obj) {
    Slice* sl = NewSlice(parent);
    if (!sl) return nullptr;
    // The type is set before attach so that INITIALIZE already sees a Special slice.
    sl->SliceType = slSpecial;
    attach(sl, std::move(obj));
    return sl;
}

bool InitClassSliceByName(Slice* sl, const std::string& classname) {
    if (!sl) return false;
    for (const ClassSliceKind& kind : CLASS_SLICE_KINDS) {
        if (classname != kind.name) continue;
        attach(sl, kind.make());
        return true;
    }
    return false;
}

// The hooks are the same for every class; what differs is the object, which each hook reaches
// through ClassInst and calls virtually.
void InitClassSlicePtrs(Slice* sl) {
    sl->Draw = DrawClassSlice;
    sl->Dispose = DisposeClassSlice;
    sl->Clone = CloneClassSlice;
    sl->Save = SaveClassSlice;
    sl->Load = LoadClassSlice;
    sl->ChildRefresh = ClassChildRefresh;
    sl->ChildrenRefresh = ClassChildrenRefresh;
    sl->ChildDraw = ClassChildDraw;
}

// ---- The forwarding hooks -------------------------------------------------------------

void DrawClassSlice(Slice* sl, int32_t page) {
    // The slice is tested before its object is asked for. The object can be missing on a live
    // slice, since disposing clears SliceData.
    if (!sl || !sl->ClassInst()) {
        DEBUG("DrawClassSlice null ptr");
        return;
    }
    sl->ClassInst()->DRAW(sl, page);
}

void DisposeClassSlice(Slice* sl) {
    if (!sl || !sl->ClassInst()) return;
    // CLASSSLICE has a virtual destructor, so deleting through the base pointer also runs the
    // derived class's cleanup.
    delete sl->ClassInst();
    // Clearing the pointer makes a second dispose return early and not free the object twice.
    sl->SliceData = nullptr;
}

void CloneClassSlice(Slice* sl, Slice* cl) {
    if (!sl || !sl->ClassInst()) {
        DEBUG("CloneClassSlice null ptr");
        return;
    }
    sl->ClassInst()->CLONE(sl, cl);
}

void SaveClassSlice(Slice* sl, RELOAD::NODE* node) {
    // The node is tested as well, so a SAVE override can count on having one.
    if (!sl || !sl->ClassInst() || !node) {
        DEBUG("SaveClassSlice null ptr");
        return;
    }
    sl->ClassInst()->SAVE(sl, node);
}

void LoadClassSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !sl->ClassInst() || !node) {
        DEBUG("LoadClassSlice null ptr");
        return;
    }
    sl->ClassInst()->LOAD(sl, node);
}

void ClassChildRefresh(Slice* par, Slice* ch, int32_t childindex, bool visibleonly) {
    if (!par || !par->ClassInst()) {
        DEBUG("ClassSliceChildRefresh null ptr");
        return;
    }
    // The parent's object decides, because placing a child is the parent's work; the child may be
    // any kind of slice.
    par->ClassInst()->CHILDREFRESH(par, ch, childindex, visibleonly);
}

void ClassChildrenRefresh(Slice* par) {
    if (!par || !par->ClassInst()) {
        DEBUG("ClassSliceChildrenRefresh null ptr");
        return;
    }
    par->ClassInst()->CHILDRENREFRESH(par);
}

void ClassChildDraw(Slice* sl, int32_t page) {
    if (!sl || !sl->ClassInst()) {
        DEBUG("ClassSliceChildDraw null ptr");
        return;
    }
    sl->ClassInst()->CHILDDRAW(sl, page);
}
