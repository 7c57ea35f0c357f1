// Slice handles, lookup and the tree.
#include "scriptcommands/scriptcommands_slicetree.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/files.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/walkabouts.h"
#include "gamedata/opengame.h"
#include "gamedata/scripterr.h"
#include "script/oldzvinterpreter.h"
#include "script/scripterrors.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_npcrefs.h"
#include "scriptcommands/scriptcommands_slices_internal.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "slices/slices.h"
#include "slices/slices_reload.h"

using namespace slicecmd;

namespace {

// Takes 64 bits so that handles, ids and limits all fit without a cast. Used for error messages
// and for the collection's file name, hence no padding: 7 gives "7".
std::string str(int64_t n) {
    return std::to_string(n);
}

// Levels below the tree's root: 0 for a root.
int32_t depth_of(const Slice* sl) {
    int32_t depth = 0;
    // Counts the steps up to the root: a slice in a container that hangs from the root has two
    // parents above it and gives 2.
    for (const Slice* p = sl->Parent; p; p = p->Parent) depth++;
    return depth;
}

// Levels of sl's deepest descendant below sl: 0 for a slice without children.
// Walks the links, not the call stack, so any depth is measured.
int32_t height_of(const Slice* sl) {
    int32_t deepest = 0, depth = 0;
    const Slice* at = sl;
    // Goes down first, then sideways, then up. If sl has children a and c, and a has a child b,
    // the walk reaches a at 1 and b at 2, climbs to a, crosses to c at 1 and climbs back to sl,
    // giving 2.
    while (true) {
        if (at->FirstChild) {
            at = at->FirstChild;
            deepest = std::max(deepest, ++depth);
            continue;
        }
        // Climbs until a slice with a next sibling is found. Testing for sl first keeps the walk
        // inside the subtree; otherwise it would run on into sl's own siblings.
        while (at != sl && !at->NextSibling) {
            at = at->Parent;
            depth--;
        }
        if (at == sl) return deepest;
        // A sibling lies on the same level, so depth stays as it is.
        at = at->NextSibling;
    }
}

// ---- Handles, lookup and information ----

void cmd_spritelayer(int32_t) {
    SCRIPTRET = FIND_PLOTSLICE_HANDLE(SLICETABLE.SCRIPTSPRITE);
}

void cmd_lookupslice(int32_t) {
    Slice* start = SLICETABLE.ROOT;
    // 0 as second argument searches from the root. A nonzero handle that fails ends the command;
    // it does not fall back to the whole tree.
    if (RETVALS[1] != 0) {
        start = plotslice(RETVALS[1]);
        if (!start) return;
    }
    if (start) SCRIPTRET = FIND_PLOTSLICE_HANDLE(LookupSlice(RETVALS[0], start, -1));
}

void cmd_sliceisvalid(int32_t) {
    const int32_t h = RETVALS[0];
    // Tested by hand because plotslice would report a bad handle, and here that is an ordinary
    // answer. The test for 1 comes before the cast, since a negative number would become a huge
    // size_t. A handle inside the table can still have an empty slot.
    SCRIPTRET = truth(h >= 1 && static_cast<size_t>(h) < PLOTSLICES.size() && PLOTSLICES[h]);
}

void cmd_getslicelookup(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = sl->Lookup;
}

void cmd_setslicelookup(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    // Negative codes are closed in both directions: a script can neither assign one nor replace
    // one a slice already has. 0 is allowed and puts the slice back to the code that new script
    // slices start with.
    if (RETVALS[1] < 0) {
        SCRIPTERR(CURRENT_COMMAND_NAME() + ": negative lookup codes are reserved, they can't be set.", 5);
    } else if (sl->Lookup < 0) {
        SCRIPTERR(CURRENT_COMMAND_NAME() + ": can't modify the lookup code of a special slice.", 5);
    } else {
        sl->Lookup = RETVALS[1];
    }
}

void cmd_slicetype(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = sl->SliceType;
}

void cmd_sliceiscontainer(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = truth(sl->SliceType == slContainer);
}

void cmd_sliceismap(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = truth(sl->SliceType == slMap);
}

void cmd_getheroslice(int32_t) {
    if (VALID_HERO_CATERPILLAR_RANK(RETVALS[0])) SCRIPTRET = FIND_PLOTSLICE_HANDLE(HEROW[RETVALS[0]].SL);
}

void cmd_getnpcslice(int32_t) {
    // A negative result means there is no such NPC. Index 0 is a real NPC, so the test is for 0 or
    // more.
    const int32_t npc = GET_VALID_NPC(RETVALS[0], 5);
    if (npc >= 0) SCRIPTRET = FIND_PLOTSLICE_HANDLE(NPC[npc].SL);
}

void cmd_npcreferencefromslice(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    // NPC references are negative: index 0 gives -1 and index 4 gives -5. The cast gives null for
    // a slice with no context or another kind, and then SCRIPTRET is left alone.
    if (auto* context = dynamic_cast<NPCSLICECONTEXT*>(sl->Context)) SCRIPTRET = -1 - context->NPCINDEX;
}

void cmd_herorankfromslice(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    auto* context = dynamic_cast<HEROSLICECONTEXT*>(sl->Context);
    // A slice that belongs to no hero gives -1, which cannot be mistaken for the leader's rank 0.
    SCRIPTRET = context ? context->RANK : -1;
}

void cmd_dumpslicetree(int32_t) {
    Slice* sl = SLICETABLE.ROOT;
    if (RETVALS[0] != 0) {
        sl = plotslice(RETVALS[0]);
        if (!sl) return;
    }
    if (sl) SliceDebugDumpTree(sl, 0);
}

// ---- Creating, copying and freeing ----

void cmd_createcontainer(int32_t) {
    Slice* sl = new_script_slice(slContainer);
    if (!sl) return;
    sl->Width = RETVALS[0];
    sl->Height = RETVALS[1];
    SCRIPTRET = CREATE_PLOTSLICE_HANDLE(sl);
}

void cmd_loadslicecollection(int32_t) {
    const int32_t id = RETVALS[0];
    // The id is not range-checked; whether its file exists decides. Id 12 looks for
    // slicetree_0_12.reld in the working directory.
    const std::string file = WORKINGDIR + "/slicetree_0_" + str(id) + ".reld";
    const std::string refusal = CURRENT_COMMAND_NAME() + ": invalid slice collection id " + str(id);
    // Tested before the container is made, so a missing collection leaves the tree untouched.
    if (!ISFILE(file)) {
        SCRIPTERR(refusal, 5);
        return;
    }
    Slice* sl = new_script_slice(slContainer);
    if (!sl) return;
    // The container is the loader's first level; none of its tree may lie
    // deeper below the root than a move allows.
    const int32_t levels = SLICE_LOAD_MAX_DEPTH - depth_of(sl) + 1;
    // The container itself uses up one level, hence the + 1 in the count. With a limit of 10 and
    // the container at depth 2, 9 levels are allowed, and the deepest slice ends at depth 10.
    if (!SliceLoadFromFile(sl, file, false, levels)) {
        // A file that is no collection makes no slice, as a missing one.
        DeleteSlice(sl);
        SCRIPTERR(refusal, 5);
        return;
    }
    SCRIPTRET = CREATE_PLOTSLICE_HANDLE(sl);
}

void cmd_cloneslice(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    // A slice without a parent is not copied at all, since the copy is placed as a sibling. A null
    // from CloneSliceTree ends in the same error.
    Slice* copy = sl->Parent ? CloneSliceTree(sl, RETVALS[1] != 0, false) : nullptr;
    if (!copy) {
        SCRIPTERR("cloneslice: Can't copy a Map layer slice or the Root slice", 5);
        return;
    }
    // The copy goes directly before its original among the siblings, the place moveslicebelow
    // would give it.
    InsertSliceBefore(sl, copy);
    SCRIPTRET = CREATE_PLOTSLICE_HANDLE(copy);
}

void cmd_freeslice(int32_t) {
    Slice* sl = plotslice(RETVALS[0], 2);
    if (!sl) return;
    // The slice's own protection is not enough to go by: a plain container may have a slice that
    // map mode points to somewhere below it, and deleting the container would take that one along.
    if (sl->Protect != NO || HOLDS_MAP_MODE_SLICE(sl)) {
        SCRIPTERR("free slice: cannot free protected " + SLICETYPENAME(sl) + " slice " + str(RETVALS[0]), 5);
        return;
    }
    DeleteSlice(sl);
}

// ---- Tree navigation ----

void give(Slice* sl) {
    // The shared last step of the navigation commands. It is called even when the link is null, so
    // SCRIPTRET is set whenever the starting handle was good.
    SCRIPTRET = FIND_PLOTSLICE_HANDLE(sl);
}

void cmd_parentslice(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) give(sl->Parent);
}
void cmd_firstchild(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) give(sl->FirstChild);
}
void cmd_lastchild(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) give(sl->LastChild);
}
void cmd_nextsibling(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) give(sl->NextSibling);
}
void cmd_previoussibling(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) give(sl->PrevSibling);
}
void cmd_childcount(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = sl->NumChildren;
}
void cmd_slicechild(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) give(SliceChildByIndex(sl, RETVALS[1]));
}
void cmd_slicesiblingindex(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = SliceIndexAmongSiblings(sl);
}

void cmd_checkparentage(int32_t) {
    // Both handles are reported.
    Slice* sl = plotslice(RETVALS[0]);
    Slice* parent = plotslice(RETVALS[1]);
    if (sl && parent) SCRIPTRET = truth(VerifySliceLineage(sl, parent));
}

// ---- Changing the tree ----

void cmd_setparent(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    Slice* parent = plotslice(RETVALS[1]);
    // Both handles are looked up before either is judged, so two bad ones give two reports.
    if (!sl || !parent) return;
    if (sl->Protect != NO) {
        SCRIPTERR("set parent: cannot reparent protected " + SLICETYPENAME(sl) + " slice " + str(RETVALS[0]), 5);
        return;
    }
    // NESTING_ALLOWED makes its own report, so a refusal needs nothing more here.
    if (NESTING_ALLOWED(sl, parent)) SetSliceParent(sl, parent);
}

void cmd_slicetofront(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    // Attaching a slice to the parent it already has moves it to the end of the children, which is
    // the front. The parent does not change, so neither protection nor depth is tested. A root is
    // passed over without a report.
    if (sl && sl->Parent) SetSliceParent(sl, sl->Parent);
}

void cmd_slicetoback(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    if (!sl->Parent) {
        SCRIPTERR("slice to back: invalid on root slice", 5);
        return;
    }
    // The parent has at least sl as a child, so FirstChild is not null here.
    InsertSliceBefore(sl->Parent->FirstChild, sl);
}

// moveslicebelow and movesliceabove.
void move_beside(bool above) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    Slice* sibling = plotslice(RETVALS[1]);
    if (!sibling) return;
    const std::string name = above ? "movesliceabove" : "moveslicebelow";
    if (sl == sibling) {
        SCRIPTERR(name + (above ? ": tried to move a slice above itself" : ": tried to move a slice below itself"), 5);
        return;
    }
    // A protected slice may still change its place among its siblings; what is refused is a new
    // parent.
    if (sl->Protect != NO && sl->Parent != sibling->Parent) {
        SCRIPTERR(name + ": tried to change the parent of a protected slice", 5);
        return;
    }
    // Must stand before the nesting test and the insertion, which both need the sibling's parent.
    if (!sibling->Parent) {
        SCRIPTERR(name + ": Root can't have siblings", 5);
        return;
    }
    // Reordering under the same parent changes no depth, so the test runs when the parent changes,
    // with the sibling's parent as the new one.
    if (sl->Parent != sibling->Parent && !NESTING_ALLOWED(sl, sibling->Parent)) return;
    if (above) {
        InsertSliceAfter(sibling, sl);
    } else {
        InsertSliceBefore(sibling, sl);
    }
}

void cmd_moveslicebelow(int32_t) {
    move_beside(false);
}
void cmd_movesliceabove(int32_t) {
    move_beside(true);
}

void cmd_ysortchildren(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) YSortChildSlices(sl);
}
void cmd_setsortorder(int32_t) {
    // Stores the number and moves nothing; rearranging children is left to the sort commands.
    if (Slice* sl = plotslice(RETVALS[0])) sl->Sorter = RETVALS[1];
}
void cmd_getsortorder(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = sl->Sorter;
}
void cmd_sortchildren(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) CustomSortChildSlices(sl, RETVALS[1] != 0);
}

// Extra is used with the indexes 0 to 2. Another index, such as 3, is ignored without a report:
// the getter leaves SCRIPTRET alone and the setter writes nothing.
bool extra_index(int32_t i) {
    return i >= 0 && i <= 2;
}
void cmd_getsliceextra(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (sl && extra_index(RETVALS[1])) SCRIPTRET = sl->Extra[RETVALS[1]];
}
void cmd_setsliceextra(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (sl && extra_index(RETVALS[1])) sl->Extra[RETVALS[1]] = RETVALS[2];
}

// The bodies here ignore the id they are called with; moveslicebelow and movesliceabove have a
// body each for that reason and hand their direction to move_beside.
constexpr ScriptCommandEntry SLICETREE_COMMANDS[] = {
    {360, cmd_spritelayer},
    {361, cmd_freeslice},
    {362, cmd_firstchild},
    {363, cmd_nextsibling},
    {364, cmd_createcontainer},
    {365, cmd_setparent},
    {366, cmd_checkparentage},
    {369, cmd_sliceiscontainer},
    {402, cmd_slicetofront},
    {403, cmd_slicetoback},
    {404, cmd_lastchild},
    {405, cmd_ysortchildren},
    {406, cmd_setsortorder},
    {407, cmd_sortchildren},
    {408, cmd_previoussibling},
    {409, cmd_getsortorder},
    {410, cmd_getsliceextra},
    {411, cmd_setsliceextra},
    {435, cmd_parentslice},
    {436, cmd_childcount},
    {437, cmd_lookupslice},
    {439, cmd_sliceisvalid},
    {446, cmd_moveslicebelow},
    {447, cmd_movesliceabove},
    {448, cmd_slicechild},
    {461, cmd_loadslicecollection},
    {464, cmd_getslicelookup},
    {465, cmd_setslicelookup},
    {519, cmd_getheroslice},
    {520, cmd_getnpcslice},
    {587, cmd_slicesiblingindex},
    {605, cmd_dumpslicetree},
    {652, cmd_cloneslice},
    {655, cmd_sliceismap},
    {656, cmd_npcreferencefromslice},
    {657, cmd_herorankfromslice},
    {658, cmd_slicetype},
};

}  // namespace

bool NESTING_ALLOWED(Slice* sl, Slice* newparent) {
    // A pair that fails the lineage test passes here with no report and no depth count. True
    // therefore means no objection on depth, not that the move is valid.
    if (!VerifySliceLineage(sl, newparent)) return true;
    // sl lands one level below its new parent and brings its descendants along. With the parent at
    // depth 3 and two levels below sl, the deepest slice ends at 3 + 1 + 2 = 6, which may equal
    // the limit but not pass it.
    if (int64_t{depth_of(newparent)} + 1 + height_of(sl) <= SLICE_LOAD_MAX_DEPTH) return true;
    SCRIPTERR(CURRENT_COMMAND_NAME() + ": slices may not be nested deeper than " + str(SLICE_LOAD_MAX_DEPTH) +
                  " levels",
              5);
    return false;
}

// True when sl is itself a slice map mode keeps a pointer to, or has one somewhere below it.
// freeslice and freesprite ask this before deleting. Null entries in the held list are skipped.
bool HOLDS_MAP_MODE_SLICE(Slice* sl) {
    for (Slice* held : MAP_MODE_HELD_SLICES())
        if (held && (held == sl || IsAncestor(held, sl))) return true;
    return false;
}

// Makes the tree commands known to the interpreter. The two functions above stand outside the
// unnamed namespace, so other modules can call them, as freesprite does.
void register_slicetree_commands() {
    REGISTER_SCRIPT_COMMANDS("slicetree", SLICETREE_COMMANDS);
}
