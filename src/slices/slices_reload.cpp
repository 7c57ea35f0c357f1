// Slice trees as RELOAD documents: the property operations, saving and
// loading trees and files, and the debug dump.
#include "slices/slices_reload.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "slices/classslice.h"
#include "storage/reload.h"

using RELOAD::NODE;

// ---- Property operations -----------------------------------------------------------

void SAVEPROP(NODE* node, const std::string& propname, int32_t value) {
    // A zero writes no child, and a child of that name already on the node stays as it is.
    // LoadProp gives its default for a missing child, so a property saved this way needs 0 as its
    // load default to come back unchanged.
    if (value != 0) SAVEPROPALWAYS(node, propname, value);
}

void SAVEPROP(NODE* node, const std::string& propname, double value) {
    // Negative zero compares equal to 0.0, so it is not written either, while a NaN compares
    // unequal and is.
    if (value != 0.0) SAVEPROPALWAYS(node, propname, value);
}

void SAVEPROP(NODE* node, const std::string& propname, const std::string& value) {
    // An empty string leaves no child, so LoadPropStr later returns whatever default its caller
    // passes.
    if (!value.empty()) SAVEPROPALWAYS(node, propname, value);
}

void SAVEPROPALWAYS(NODE* node, const std::string& propname, int32_t value) {
    if (!node) {
        DEBUG("SaveProp null node ptr");
        return;
    }
    // Widening to 64 bits keeps the sign: -1 is stored as -1, and prop_int turns it back into -1.
    RELOAD::SETCHILDNODE(node, propname, static_cast<int64_t>(value));
}

void SAVEPROPALWAYS(NODE* node, const std::string& propname, double value) {
    if (!node) {
        DEBUG("SaveProp null node ptr");
        return;
    }
    RELOAD::SETCHILDNODE(node, propname, value);
}

void SAVEPROPALWAYS(NODE* node, const std::string& propname, const std::string& value) {
    if (!node) {
        DEBUG("SaveProp null node ptr");
        return;
    }
    RELOAD::SETCHILDNODE(node, propname, value);
}

namespace {

// A property node's value as the low 32 bits of its integer.
int32_t prop_int(NODE* prop) {
    // Going through uint32_t drops the high bits instead of clamping: a stored 4294967295 reads as
    // -1, and 5000000000 as 705032704.
    return static_cast<int32_t>(static_cast<uint32_t>(RELOAD::GETINTEGER(prop)));
}

// Tests the whole 64-bit integer, unlike prop_int. A stored 4294967296 is YES here, though its low
// 32 bits are 0.
int32_t prop_flag(NODE* prop) {
    return RELOAD::GETINTEGER(prop) != 0 ? YES : NO;
}

// Brings any nonzero flag to YES before it is written, so a field holding 1 and one holding -1
// give the same document.
int32_t stored_flag(int32_t flag) {
    return flag != 0 ? YES : NO;
}

}  // namespace

int32_t LoadProp(NODE* node, const std::string& propname, int32_t defaultval) {
    if (!node) {
        DEBUG("LoadProp null node ptr");
        return defaultval;
    }
    NODE* prop = RELOAD::GETCHILDBYNAME(node, propname);
    // The default stands in only for a missing child; a child that holds 0 gives 0.
    return prop ? prop_int(prop) : defaultval;
}

int32_t LoadPropBool(NODE* node, const std::string& propname, int32_t defaultval) {
    if (!node) {
        DEBUG("LoadPropBool null node ptr");
        return defaultval;
    }
    NODE* prop = RELOAD::GETCHILDBYNAME(node, propname);
    // A child that is present gives YES or NO, but the default is returned as passed: with a
    // default of 1 and no child, the result is 1 and not YES.
    return prop ? prop_flag(prop) : defaultval;
}

double LoadPropFloat(NODE* node, const std::string& propname, double defaultval) {
    if (!node) {
        DEBUG("LoadPropFloat null node ptr");
        return defaultval;
    }
    return RELOAD::GETCHILDNODEFLOAT(node, propname, defaultval);
}

std::string LoadPropStr(NODE* node, const std::string& propname, const std::string& defaultval) {
    if (!node) {
        DEBUG("LoadPropStr null node ptr");
        return defaultval;
    }
    return RELOAD::GETCHILDNODESTR(node, propname, defaultval);
}

// ---- The common properties ---------------------------------------------------------

namespace {

// How a common property is written and read.
enum class Kind {
    Int,         // written when not 0
    IntAlways,   // always written
    Flag,        // written (-1) when set; read as a flag
    FlagAlways,  // always written; read as a flag
    Clamp,       // written when not 1 (ALIGNNONE), 0 included
    Target,      // written when not 0, and only while a timed move runs
};

// One row drives both directions: save_common_properties reads through get, load_one writes
// through set. For a kind that leaves a value out when saving, defaultval must equal the value
// left out, or a saved slice loads back changed.
struct CommonProp {
    const char* name;
    Kind kind;
    int32_t (*get)(const Slice& sl);
    void (*set)(Slice& sl, int32_t v);
    int32_t defaultval;
};

// Expands to two initialisers, the get and set of a row. The lambdas capture nothing, so they
// convert to plain function pointers. The cast lets set fill fields of enum or other integer
// types. For an element such as Extra[0], decltype gives a reference type, so there the element
// has to be an int32_t itself.
#define SLICE_FIELD(member)                                             \
    [](const Slice& s) -> int32_t { return s.member; },                 \
        [](Slice& s, int32_t v) { s.member = static_cast<decltype(s.member)>(v); }

// In the order they are written.
const CommonProp kCommon[] = {
    {"lookup", Kind::Int, SLICE_FIELD(Lookup), 0},
    {"x", Kind::Int, SLICE_FIELD(X), 0},
    {"y", Kind::Int, SLICE_FIELD(Y), 0},
    {"w", Kind::IntAlways, SLICE_FIELD(Width), 0},
    {"h", Kind::IntAlways, SLICE_FIELD(Height), 0},
    {"vis", Kind::FlagAlways, SLICE_FIELD(Visible), NO},
    {"editorhidechildren", Kind::Flag, SLICE_FIELD(EditorHideChildren), NO},
    {"paused", Kind::Flag, SLICE_FIELD(Paused), NO},
    {"clip", Kind::Flag, SLICE_FIELD(Clip), NO},
    {"vx", Kind::Int, SLICE_FIELD(Velocity.X), 0},
    {"vy", Kind::Int, SLICE_FIELD(Velocity.Y), 0},
    {"vtickx", Kind::Int, SLICE_FIELD(VelTicks.X), 0},
    {"vticky", Kind::Int, SLICE_FIELD(VelTicks.Y), 0},
    {"tx", Kind::Target, SLICE_FIELD(Targ.X), 0},
    {"ty", Kind::Target, SLICE_FIELD(Targ.Y), 0},
    {"ttick", Kind::Target, SLICE_FIELD(TargTicks), 0},
    {"alignh", Kind::Int, SLICE_FIELD(AlignHoriz), 0},
    {"alignv", Kind::Int, SLICE_FIELD(AlignVert), 0},
    {"anchorh", Kind::Int, SLICE_FIELD(AnchorHoriz), 0},
    {"anchorv", Kind::Int, SLICE_FIELD(AnchorVert), 0},
    {"clamph", Kind::Clamp, SLICE_FIELD(ClampHoriz), 1},
    {"clampv", Kind::Clamp, SLICE_FIELD(ClampVert), 1},
    {"padt", Kind::Int, SLICE_FIELD(PaddingTop), 0},
    {"padl", Kind::Int, SLICE_FIELD(PaddingLeft), 0},
    {"padr", Kind::Int, SLICE_FIELD(PaddingRight), 0},
    {"padb", Kind::Int, SLICE_FIELD(PaddingBottom), 0},
    {"cover", Kind::Int, SLICE_FIELD(CoverChildren), 0},
    {"fill", Kind::Flag, SLICE_FIELD(Fill), NO},
    {"fillmode", Kind::Int, SLICE_FIELD(FillMode), 0},
    {"sort", Kind::Int, SLICE_FIELD(Sorter), 0},
    {"autosort", Kind::Int, SLICE_FIELD(AutoSort), 0},
    {"extra0", Kind::Int, SLICE_FIELD(Extra[0]), 0},
    {"extra1", Kind::Int, SLICE_FIELD(Extra[1]), 0},
    {"extra2", Kind::Int, SLICE_FIELD(Extra[2]), 0},
};
#undef SLICE_FIELD

// Also the index where the envelope names begin: slots below it in NamedNodes match the rows of
// kCommon.
constexpr size_t kNumCommon = std::size(kCommon);

// The nodes of a slice node that the envelope reads, besides the common ones.
enum Envelope : size_t {
    // Numbering goes on from the common rows. With the 34 rows above, kType is 34, kChildren is 37
    // and kNumNamed is 38, so a new row in kCommon shifts these by itself.
    kType = kNumCommon,
    kHandle,
    kClass,
    kChildren,
    kNumNamed,
};
// Must stay in the order of the enumerators, since sorted_names finds a name by subtracting kType
// from its index.
constexpr const char* kEnvelopeNames[] = {"type", "tableslot_handle", "class", "children"};

void save_common_properties(Slice* sl, NODE* node) {
    for (const CommonProp& p : kCommon) {
        const int32_t v = p.get(*sl);
        switch (p.kind) {
            case Kind::Int: SAVEPROP(node, p.name, v); break;
            case Kind::IntAlways: SAVEPROPALWAYS(node, p.name, v); break;
            case Kind::Flag: SAVEPROP(node, p.name, stored_flag(v)); break;
            case Kind::FlagAlways: SAVEPROPALWAYS(node, p.name, stored_flag(v)); break;
            case Kind::Clamp:
                // Cannot go through SAVEPROP, which would drop a 0; the missing node would then
                // load as the default 1.
                if (v != ALIGNNONE) SAVEPROPALWAYS(node, p.name, v);
                break;
            case Kind::Target:
                // The test is on TargTicks for all three target rows. With TargTicks at 0 and
                // Targ.X at 50, no tx is written, and the slice loads with a target of 0. During a
                // move, a target coordinate of 0 is left out too and loads as 0.
                if (sl->TargTicks >= 1) SAVEPROP(node, p.name, v);
                break;
        }
    }
}

// Each named node of a slice node, the first of its name.
using NamedNodes = std::array<NODE*, kNumNamed>;

// The names read, sorted for a binary search: every child of a slice node is
// looked up once, instead of every name being searched for among the children.
struct NameIndex {
    std::string_view name;
    size_t index;
    // Compares names only, so a probe can carry any index. It also means a name should stand just
    // once across the two tables, as a lookup reaches only one of two equal entries.
    bool operator<(const NameIndex& o) const { return name < o.name; }
};

// Built on the first call and shared afterwards. The views point into string literals, which live
// as long as the program, so nothing is copied.
const std::vector<NameIndex>& sorted_names() {
    static const std::vector<NameIndex> names = [] {
        std::vector<NameIndex> v;
        for (size_t i = 0; i < kNumCommon; ++i) v.push_back({kCommon[i].name, i});
        for (size_t i = kType; i < kNumNamed; ++i) v.push_back({kEnvelopeNames[i - kType], i});
        std::sort(v.begin(), v.end());
        return v;
    }();
    return names;
}

void find_named_nodes(NODE* node, NamedNodes& found) {
    found.fill(nullptr);
    const std::vector<NameIndex>& names = sorted_names();
    // The loop below follows the CHILDREN and NEXTSIB pointers directly, so the node is loaded
    // first.
    RELOAD::LOADNODE(node, false);
    for (NODE* c = node->CHILDREN; c; c = c->NEXTSIB) {
        // Building a string_view from a null pointer is undefined, so a null NAME is replaced
        // first.
        const std::string_view name = c->NAME ? c->NAME : "";
        const auto at = std::lower_bound(names.begin(), names.end(), NameIndex{name, 0});
        // lower_bound gives the first name not less than the one sought, so equality must still be
        // checked: an unknown "tz" lands on "vis". The test on found keeps the first of two
        // children with the same name.
        if (at != names.end() && at->name == name && !found[at->index]) found[at->index] = c;
    }
}

// The first child node of a "children" node.
NODE* first_child_node(NODE* children) {
    if (!children) return nullptr;
    RELOAD::LOADNODE(children, false);
    return children->CHILDREN;
}

// Saves one slice's own properties: the common ones, its type (and handle),
// then the type's through its Save hook.
void save_one(Slice* sl, NODE* node, bool save_handles) {
    save_common_properties(sl, node);
    SAVEPROPALWAYS(node, "type", SLICETYPENAME(sl->SliceType));
    // A slot of 0 writes nothing, which matches load_one, where a handle of 0 is ignored.
    if (save_handles) SAVEPROP(node, "tableslot_handle", sl->TableSlot);
    if (sl->Save) sl->Save(sl, node);
}

// Loads one slice's own properties, type and type data; gives the node's
// "children" node when its children are to be loaded too, else null.
NODE* load_one(Slice* sl, NODE* node, bool load_handles) {
    NamedNodes found;
    find_named_nodes(node, found);
    for (size_t i = 0; i < kNumCommon; ++i) {
        const CommonProp& p = kCommon[i];
        NODE* prop = found[i];
        const bool flag = p.kind == Kind::Flag || p.kind == Kind::FlagAlways;
        // Sets the field even when its node is missing, so loading into a slice already in use
        // resets its common fields to the defaults instead of keeping old values.
        p.set(*sl, !prop ? p.defaultval : flag ? prop_flag(prop) : prop_int(prop));
    }
    if (load_handles && found[kHandle]) {
        const int32_t handle = prop_int(found[kHandle]);
        // A damaged tree can give two slices one handle: the first keeps it,
        // as one entry cannot name two slices.
        if (handle > 0 && static_cast<size_t>(handle) < PLOTSLICES.size() && PLOTSLICES[handle])
            DEBUG("Slice handle " + std::to_string(handle) +
                  " of a saved slice not restored: already taken");
        else if (handle != 0)
            SET_PLOTSLICE_HANDLE(sl, handle);
    }
    const std::string type = found[kType] ? RELOAD::GETSTRING(found[kType]) : "";
    const int32_t slicetype = SliceTypeByName(type);
    // By now the common fields and perhaps the handle are set, and they stay. The null return
    // makes the caller skip this slice's children, while its siblings still load.
    if (slicetype == -1) {
        REPORTERR("Could not load slice: invalid type " + type, 7);
        return nullptr;
    }
    // A special slice without a "class" node takes the other branch and is made like the remaining
    // types.
    if (slicetype == slSpecial && found[kClass]) {
        const std::string classname = RELOAD::GETSTRING(found[kClass]);
        if (!InitClassSliceByName(sl, classname)) {
            REPORTERR("Could not load slice: invalid class " + classname, 7);
            return nullptr;
        }
    } else {
        Slice* typed = NewSliceOfType(slicetype, nullptr, 0);
        // If no typed slice could be made, sl goes on without this step and the rest of the load
        // still runs.
        if (typed) ReplaceSliceType(sl, typed);
    }
    // Read only after the type steps, so the hook called is the one they left on sl.
    if (sl->Load) sl->Load(sl, node);
    // Null as well for a slice saved without children, since SliceSaveToNode adds a "children"
    // node only when there is a first child. The caller then has no level to push.
    return found[kChildren];
}

}  // namespace

// ---- Trees ---------------------------------------------------------------------------

void SliceSaveToNode(Slice* sl, NODE* node, bool save_handles) {
    if (!sl) {
        DEBUG("SliceSaveToNode null slice ptr");
        return;
    }
    if (!node) {
        DEBUG("SliceSaveToNode null node ptr");
        return;
    }
    if (RELOAD::NUMCHILDREN(node) > 0)
        DEBUG("SliceSaveToNode non-empty node has " + std::to_string(RELOAD::NUMCHILDREN(node)) +
              " children");
    struct Pending {
        Slice* sl;
        NODE* node;
    };
    // An explicit stack in place of recursion, so a deeply nested tree does not use up the call
    // stack.
    std::vector<Pending> todo{{sl, node}};
    while (!todo.empty()) {
        const Pending at = todo.back();
        todo.pop_back();
        save_one(at.sl, at.node, save_handles);
        if (!at.sl->FirstChild) continue;
        NODE* children = RELOAD::ADDCHILD(at.node, RELOAD::CREATENODE(at.node, "children"));
        if (!children) continue;
        const size_t first = todo.size();
        for (Slice* ch = at.sl->FirstChild; ch; ch = ch->NextSibling) {
            NODE* chnode = RELOAD::ADDCHILD(children, RELOAD::CREATENODE(at.node, ""));
            // A child whose node could not be added is left out with its whole subtree; its
            // siblings go on.
            if (chnode) todo.push_back({ch, chnode});
        }
        // The first child is saved next, as a recursive walk would.
        std::reverse(todo.begin() + static_cast<std::ptrdiff_t>(first), todo.end());
    }
}

void SliceLoadFromNode(Slice* sl, NODE* node, bool load_handles, int32_t max_depth) {
    if (!sl) {
        DEBUG("SliceLoadFromNode null slice ptr");
        return;
    }
    if (!node) {
        DEBUG("SliceLoadFromNode null node ptr");
        return;
    }
    if (sl->NumChildren > 0)
        DEBUG("SliceLoadFromNode slice already has " + std::to_string(sl->NumChildren) +
              " children");
    // One entry per slice whose stored children are being loaded: the slice
    // and its next child node. Its size is the depth of that slice.
    struct Level {
        Slice* parent;
        NODE* next;
    };
    std::vector<Level> stack;
    // If the top slice has an invalid type or class, or no "children" node, the stack stays empty
    // and the loop does not run.
    if (NODE* children = load_one(sl, node, load_handles))
        stack.push_back({sl, first_child_node(children)});
    bool reported_depth = false;
    while (!stack.empty()) {
        Level& top = stack.back();
        NODE* chnode = top.next;
        if (!chnode) {
            stack.pop_back();
            continue;
        }
        // Advanced before anything else, because the continue paths below would otherwise meet the
        // same node again without end. The push_back further down may also move the vector's
        // storage, after which top must not be used.
        top.next = chnode->NEXTSIB;
        // The limit counts the top slice as a level and is at least 1. With max_depth 3, children
        // load at stack size 1 and grandchildren at size 2; at size 3 the next generation is
        // refused. Refused nodes are stepped over, so shallower slices after them still load, and
        // the error is reported once per call.
        if (stack.size() >= static_cast<size_t>(std::max(max_depth, 1))) {
            if (!reported_depth)
                REPORTERR("Could not load slice: nested deeper than " +
                              std::to_string(std::max(max_depth, 1)) + " levels",
                          7);
            reported_depth = true;
            continue;
        }
        Slice* ch = NewSlice(top.parent);
        if (!ch) continue;
        if (NODE* children = load_one(ch, chnode, load_handles))
            stack.push_back({ch, first_child_node(children)});
    }
}

bool SliceSaveToFile(Slice* sl, const std::string& filename, bool save_handles) {
    RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
    if (!doc) {
        DEBUG("Reload.CreateDocument failed in SliceSaveToFile");
        return false;
    }
    NODE* root = RELOAD::CREATENODE(doc.get(), "");
    // The root is attached before it is filled, so the whole tree is built inside the document
    // that SERIALIZEBIN writes.
    RELOAD::SETROOTNODE(doc.get(), root);
    SliceSaveToNode(sl, root, save_handles);
    return RELOAD::SERIALIZEBIN(filename, doc.get());
}

bool SliceLoadFromFile(Slice* sl, const std::string& filename, bool load_handles, int32_t max_depth) {
    RELOAD::DocPtr doc(RELOAD::LOADDOCUMENT(filename, RELOAD::OPTNODELAY));
    if (!doc) {
        DEBUG("Reload.LoadDocument failed in SliceLoadFromFile");
        return false;
    }
    SliceLoadFromNode(sl, RELOAD::DOCUMENTROOT(doc.get()), load_handles, max_depth);
    // True means the document was loaded. An invalid type, an invalid class or too deep a nesting
    // is reported through REPORTERR and does not change the result.
    return true;
}

// ---- Debugging -----------------------------------------------------------------------

namespace {

void dump_line(Slice* sl, int32_t indent) {
    CheckTableSlotOK(sl);
    // A negative indent cast to size_t would ask for an enormous string, so it counts as 0.
    std::string line(static_cast<size_t>(std::max(indent, 0)), ' ');
    line += SLICETYPENAME(sl);
    if (sl->Protect) line += " (P)";
    line += " lookup:" + SLICELOOKUPCODENAME(sl) + " handle:" + std::to_string(sl->TableSlot) +
            " pos:" + std::to_string(sl->X) + "," + std::to_string(sl->Y) +
            " size:" + std::to_string(sl->Width) + "x" + std::to_string(sl->Height);
    if (!sl->Visible) line += " visible:false";
    for (int i = 0; i < 3; ++i)
        if (sl->Extra[i] != 0)
            line += " extra" + std::to_string(i) + ":" + std::to_string(sl->Extra[i]);
    DEBUG(line);
}

}  // namespace

// Follows NextSibling from the starting slice too, so the dump covers sl, the siblings after it
// and all their subtrees, not sl's subtree alone. A null sl prints nothing.
void SliceDebugDumpTree(Slice* sl, int32_t indent) {
    struct Pending {
        Slice* sl;
        int32_t indent;
    };
    std::vector<Pending> todo;
    if (sl) todo.push_back({sl, indent});
    while (!todo.empty()) {
        const Pending at = todo.back();
        todo.pop_back();
        dump_line(at.sl, at.indent);
        // The subtree comes before the next sibling.
        if (at.sl->NextSibling) todo.push_back({at.sl->NextSibling, at.indent});
        // Pushed last and so popped first. For A with child B and next sibling C, the lines come
        // out as A, B one space deeper, then C.
        if (at.sl->FirstChild) todo.push_back({at.sl->FirstChild, wrap_add(at.indent, 1)});
    }
}

void SliceDebugRemember(Slice*) {}
void SliceDebugForget(Slice*) {}
void SliceDebugDump() {}

// The result is false for any slice, so it says nothing about the slice passed in.
bool SliceDebugCheck(Slice*) {
    DEBUG("SliceDebugCheck not enabled");
    return false;
}
