// Slice handles, lookup and the tree: handing out and checking handles, the
// lookup codes, collections, navigation, rearranging, cloning and freeing, and
// the two refusals that keep map mode's pointers and the drawing safe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_udts.h"
#include "game/textbox.h"
#include "scriptcommands/slicecommands_testing.h"
#include "slices/slices_reload.h"
#include "support/reload_writer.h"
#include "support/slice_nodes.h"

namespace cmdtest {
namespace {

// Ids that call() takes. Some tests pass two more as bare numbers: 352, which reports as
// slicewidth, and 323, which is freesprite.
enum : int32_t {
    cmdSpriteLayer = 360,
    cmdFreeSlice = 361,
    cmdFirstChild = 362,
    cmdNextSibling = 363,
    cmdCreateContainer = 364,
    cmdSetParent = 365,
    cmdCheckParentage = 366,
    cmdSliceIsContainer = 369,
    cmdSliceToFront = 402,
    cmdSliceToBack = 403,
    cmdLastChild = 404,
    cmdYSortChildren = 405,
    cmdSetSortOrder = 406,
    cmdSortChildren = 407,
    cmdPreviousSibling = 408,
    cmdGetSortOrder = 409,
    cmdGetSliceExtra = 410,
    cmdSetSliceExtra = 411,
    cmdParentSlice = 435,
    cmdChildCount = 436,
    cmdLookupSlice = 437,
    cmdSliceIsValid = 439,
    cmdMoveSliceBelow = 446,
    cmdMoveSliceAbove = 447,
    cmdSliceChild = 448,
    cmdLoadSliceCollection = 461,
    cmdGetSliceLookup = 464,
    cmdSetSliceLookup = 465,
    cmdGetHeroSlice = 519,
    cmdGetNpcSlice = 520,
    cmdSliceSiblingIndex = 587,
    cmdDumpSliceTree = 605,
    cmdCloneSlice = 652,
    cmdSliceIsMap = 655,
    cmdNpcReferenceFromSlice = 656,
    cmdHeroRankFromSlice = 657,
    cmdSliceType = 658,
};

class SliceTree : public SliceCommandTest {};

TEST_F(SliceTree, NewSlicesGoUnderTheScriptLayerAndHandlesStayValidUntilFreed) {
    // A handle is an index into PLOTSLICES and 0 means that no slice was made, so the ASSERT has
    // to end the test before a failed call is used as an index.
    const int32_t hc = call(cmdCreateContainer, {10, 20});
    ASSERT_GT(hc, 0);
    Slice* sl = PLOTSLICES[hc];
    EXPECT_EQ(sl->Width, 10);
    EXPECT_EQ(sl->Height, 20);
    EXPECT_EQ(sl->SliceType, slContainer);
    EXPECT_EQ(sl->Lookup, 0);
    // The script layer keeps one handle however it is asked for: by its own command, as the parent
    // of a new slice, or by its lookup code.
    const int32_t layer_h = call(cmdSpriteLayer);
    EXPECT_EQ(call(cmdParentSlice, {hc}), layer_h);
    EXPECT_EQ(call(cmdLookupSlice, {SL_SCRIPT_LAYER, 0}), layer_h);
    EXPECT_EQ(call(cmdLastChild, {layer_h}), hc);
    EXPECT_EQ(call(cmdSliceIsValid, {hc}), 1);
    expect_silent();

    // The child's handle is taken while the child is alive. Freeing the container frees the child
    // too, so h(child) afterwards would be given a dead pointer.
    Slice* child = make(slRectangle, sl);
    const int32_t hchild = h(child);
    EXPECT_EQ(call(cmdFreeSlice, {hc}), 0);
    expect_silent();
    // Freeing a stale handle again changes nothing, and it is reported at level 2, lower than the
    // level 5 that reading through the same handle gets below.
    EXPECT_EQ(call(cmdFreeSlice, {hc}), 0);
    const std::string hs = std::to_string(hc), hcs = std::to_string(hchild);
    expect_reports({{"freeslice: slice handle " + hs + " has already been deleted", 2}});
    // Three kinds of bad handle, each answered with 0: one freed directly, one freed along with
    // its parent, and one never handed out. The first two are reported as already deleted, so a
    // freed slot must stay distinguishable from one that was never used.
    EXPECT_EQ(call(352, {hc}), 0);
    EXPECT_EQ(call(352, {hchild}), 0);
    EXPECT_EQ(call(352, {99999}), 0);
    expect_reports({{"slicewidth: slice handle " + hs + " has already been deleted", 5},
                    {"slicewidth: slice handle " + hcs + " has already been deleted", 5},
                    {"slicewidth: invalid slice handle 99999", 5}});
    // This command is how a script asks about a handle without causing a report, so zero, negative
    // and freed handles all give a silent 0.
    for (int32_t handle : {0, -3, hc}) EXPECT_EQ(call(cmdSliceIsValid, {handle}), 0) << handle;
    expect_silent();
}

TEST_F(SliceTree, LookupCodes) {
    Slice* a = make();
    // The inner make runs first, which puts the coded slice two levels below a. A lookup that
    // tried just the direct children of a would miss it.
    Slice* grandchild = make(slContainer, make(slContainer, a));
    const int32_t ha = h(a);
    EXPECT_EQ(call(cmdSetSliceLookup, {ha, -5}), 0);
    expect_reports({{"setslicelookup: negative lookup codes are reserved, they can't be set.", 5}});
    EXPECT_EQ(a->Lookup, 0);
    // 7 is an acceptable code, as its use further down shows, so it is the slice that causes this
    // refusal. If the layer's code could be overwritten, looking up SL_SCRIPT_LAYER would no
    // longer find it.
    EXPECT_EQ(call(cmdSetSliceLookup, {h(layer()), 7}), 0);
    expect_reports({{"setslicelookup: can't modify the lookup code of a special slice.", 5}});
    EXPECT_EQ(layer()->Lookup, SL_SCRIPT_LAYER);

    call(cmdSetSliceLookup, {h(grandchild), 7});
    EXPECT_EQ(call(cmdGetSliceLookup, {h(grandchild)}), 7);
    // The second argument is the slice to search under. With 0 the grandchild is found without
    // naming a starting slice, and with ha it is found inside that subtree.
    EXPECT_EQ(call(cmdLookupSlice, {7, 0}), h(grandchild));
    EXPECT_EQ(call(cmdLookupSlice, {7, ha}), h(grandchild));
    // 0 stands for having no code, and new slices start with it. Looking it up must give 0 and not
    // the first slice that happens to have no code.
    EXPECT_EQ(call(cmdLookupSlice, {0, 0}), 0);
    EXPECT_EQ(call(cmdLookupSlice, {8, 0}), 0);
    call(cmdSetSliceLookup, {h(grandchild), 0});
    EXPECT_EQ(grandchild->Lookup, 0) << "0 clears";
    expect_silent();
    // A bad starting handle is reported and ends the lookup. It is not treated like the 0 that
    // means no starting slice.
    EXPECT_EQ(call(cmdLookupSlice, {7, 555}), 0);
    expect_reports({{"lookupslice: invalid slice handle 555", 5}});
}

TEST_F(SliceTree, TypesAndInformation) {
    struct Case {
        Slice* sl;
        int32_t type, container, map;
    };
    // Each row holds the slice, its type, and the expected answers of the container and map
    // questions. The script layer is a Special slice, so it does not count as a container even
    // though slices are created under it.
    const Case cases[] = {
        {make(), slContainer, 1, 0},
        {make(slRectangle), slRectangle, 0, 0},
        {map_layer(0), slMap, 0, 1},
        {layer(), slSpecial, 0, 0},
        {make(slLine), slLine, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(call(cmdSliceType, {h(c.sl)}), c.type);
        EXPECT_EQ(call(cmdSliceIsContainer, {h(c.sl)}), c.container);
        EXPECT_EQ(call(cmdSliceIsMap, {h(c.sl)}), c.map);
    }
    expect_silent();
}

TEST_F(SliceTree, HeroAndNpcWalkabouts) {
    // The argument is the party rank, used here as the index into HEROW, and the next call goes
    // back from the slice to the rank. A slice that belongs to no hero gives -1, where the NPC
    // counterpart below gives 0.
    EXPECT_EQ(call(cmdGetHeroSlice, {1}), h(HEROW[1].SL));
    EXPECT_EQ(call(cmdHeroRankFromSlice, {h(HEROW[1].SL)}), 1);
    EXPECT_EQ(call(cmdHeroRankFromSlice, {h(make())}), -1);
    expect_silent();
    EXPECT_EQ(call(cmdGetHeroSlice, {4}), 0);
    expect_reports({{"getheroslice: invalid hero caterpillar party rank 4", 4}});

    // ID holds the definition number plus one, so 3 makes this an instance of definition 2. That
    // is why asking for 2 finds it below.
    NPC[4].ID = 3;
    NPC[4].SL = CREATE_WALKABOUT_SLICES(NPC_LAYER());
    // The context records which NPC the walkabout belongs to, giving a way back from the slice to
    // index 4.
    auto* context = new NPCSLICECONTEXT;
    context->NPCINDEX = 4;
    NPC[4].SL->Context = context;
    // A negative argument is a reference to one NPC, made as -(index + 1), so index 4 becomes -5.
    // An argument of 0 or more names a definition instead. Since references are below zero, 0 is
    // free to mean that a slice belongs to no NPC.
    EXPECT_EQ(call(cmdGetNpcSlice, {-5}), h(NPC[4].SL));
    EXPECT_EQ(call(cmdGetNpcSlice, {2}), h(NPC[4].SL)) << "definition 2's first instance";
    EXPECT_EQ(call(cmdNpcReferenceFromSlice, {h(NPC[4].SL)}), -5);
    EXPECT_EQ(call(cmdNpcReferenceFromSlice, {h(make())}), 0);
    expect_silent();
    // -11 would be index 10, where this test has put no NPC.
    EXPECT_EQ(call(cmdGetNpcSlice, {-11}), 0);
    expect_reports({{"getnpcslice: invalid npc reference -11 (maybe the NPC was deleted?)", 5}});
}

TEST_F(SliceTree, ACollectionLoadsIntoANewContainerWithoutItsStoredHandles) {
    // Counted first to show that a failed load leaves no empty slice behind in the layer.
    const int32_t before = layer()->NumChildren;
    EXPECT_EQ(call(cmdLoadSliceCollection, {3}), 0);
    expect_reports({{"loadslicecollection: invalid slice collection id 3", 5}});
    EXPECT_EQ(layer()->NumChildren, before);

    // The root of the collection carries a stored handle, 50, and two children. Loading has to
    // keep the children and ignore the handle.
    qeltest::ReloadNode rect = qeltest::slice_node("Rectangle", 0, 0, 0, 30, 20);
    rect.add(qeltest::ReloadNode("tableslot_handle").integer(50));
    qeltest::with_children(rect, {qeltest::slice_node("Container", 0, 0, 0, 5, 5),
                                  qeltest::slice_node("Ellipse", 0, 0, 0, 5, 5)});
    // The collection's id is the last number in the file name, so this file is what makes id 3
    // loadable after the refusal above.
    qeltest::write_reload(WORKINGDIR + "/slicetree_0_3.reld", rect);
    const int32_t hc = call(cmdLoadSliceCollection, {3});
    expect_silent();
    ASSERT_GT(hc, 0);
    Slice* sl = PLOTSLICES[hc];
    // The returned slice is the collection's own root, a Rectangle, placed directly under the
    // script layer with no extra container around it.
    EXPECT_EQ(sl->Parent, layer());
    EXPECT_EQ(sl->SliceType, slRectangle);
    EXPECT_EQ(sl->NumChildren, 2);
    // Had the stored number been adopted, 50 would now be a valid handle, and in a running game it
    // could collide with one already handed out.
    EXPECT_EQ(call(cmdSliceIsValid, {50}), 0);

    // A file that is no collection at all makes no slice either.
    qeltest::write_file(WORKINGDIR + "/slicetree_0_4.reld", std::string_view("not a document"));
    // Counted afresh, because collection 3 has added a child since the first count.
    const int32_t count = layer()->NumChildren;
    EXPECT_EQ(call(cmdLoadSliceCollection, {4}), 0);
    expect_reports({{"loadslicecollection: invalid slice collection id 4", 5}});
    EXPECT_EQ(layer()->NumChildren, count);
}

TEST_F(SliceTree, Navigation) {
    Slice* p = make();
    Slice* a = make(slContainer, p);
    Slice* b = make(slRectangle, p);
    Slice* c = make(slText, p);
    struct Case {
        int32_t id;
        std::vector<int32_t> args;
        int32_t want;
    };
    // Positions count from 0, so b is child 1 and c has sibling index 2. Stepping off either end,
    // or asking for child 3 or -1, gives a silent 0. The root has neither parent nor siblings, so
    // its sibling index is 0 as well, the same answer a first child would get.
    const Case cases[] = {
        {cmdFirstChild, {h(p)}, h(a)},           {cmdLastChild, {h(p)}, h(c)},
        {cmdNextSibling, {h(a)}, h(b)},          {cmdNextSibling, {h(c)}, 0},
        {cmdPreviousSibling, {h(b)}, h(a)},      {cmdPreviousSibling, {h(a)}, 0},
        {cmdChildCount, {h(p)}, 3},              {cmdChildCount, {h(a)}, 0},
        {cmdSliceChild, {h(p), 1}, h(b)},        {cmdSliceChild, {h(p), 3}, 0},
        {cmdSliceChild, {h(p), -1}, 0},          {cmdSliceSiblingIndex, {h(c)}, 2},
        {cmdSliceSiblingIndex, {h(root())}, 0},  {cmdParentSlice, {h(root())}, 0},
        {cmdFirstChild, {h(a)}, 0},              {cmdParentSlice, {h(a)}, h(p)},
    };
    // This c hides the Slice* c above. That is harmless because the handles were worked out when
    // the table was built.
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.id));
        EXPECT_EQ(call(c.id, c.args), c.want);
    }
    expect_silent();
}

TEST_F(SliceTree, MovingBelowAndAbove) {
    Slice* a = make();
    Slice* b = make();
    EXPECT_EQ(call(cmdMoveSliceBelow, {h(a), h(a)}), 0);
    EXPECT_EQ(call(cmdMoveSliceAbove, {h(a), h(a)}), 0);
    expect_reports({{"moveslicebelow: tried to move a slice below itself", 5},
                    {"movesliceabove: tried to move a slice above itself", 5}});

    // Below puts the first slice just before the second in sibling order, and above puts it just
    // after. The order goes from a, b to b, a and back, so each of the two moves has a visible
    // effect.
    call(cmdMoveSliceBelow, {h(b), h(a)});
    EXPECT_EQ(b->NextSibling, a);
    call(cmdMoveSliceAbove, {h(b), h(a)});
    EXPECT_EQ(a->NextSibling, b);
    expect_silent();

    // The map layer lives under MAPROOT and a under the script layer, so placing one beside the
    // other would change the parent of a protected slice.
    Slice* layer0 = map_layer(0);
    call(cmdMoveSliceBelow, {h(layer0), h(a)});
    call(cmdMoveSliceAbove, {h(layer0), h(a)});
    expect_reports({{"moveslicebelow: tried to change the parent of a protected slice", 5},
                    {"movesliceabove: tried to change the parent of a protected slice", 5}});
    EXPECT_EQ(layer0->Parent, SLICETABLE.MAPROOT);
    Slice* layer1 = map_layer(1);
    // Both layers share MAPROOT as parent. The move changes just their order, which protection
    // permits.
    call(cmdMoveSliceBelow, {h(layer1), h(layer0)});
    expect_silent();
    EXPECT_EQ(layer1->NextSibling, layer0) << "a protected slice moves among its own siblings";

    call(cmdMoveSliceBelow, {h(a), h(root())});
    call(cmdMoveSliceAbove, {h(a), h(root())});
    expect_reports({{"moveslicebelow: Root can't have siblings", 5}, {"movesliceabove: Root can't have siblings", 5}});
    EXPECT_EQ(a->Parent, layer());

    // At most one handle report.
    call(cmdMoveSliceBelow, {777, 778});
    // Here the first handle is good, so the second one is reported. In the call above both are bad
    // and 778 goes unmentioned, unlike setparent, which reports both of its handles.
    call(cmdMoveSliceAbove, {h(a), 778});
    expect_reports({{"moveslicebelow: invalid slice handle 777", 5}, {"movesliceabove: invalid slice handle 778", 5}});

    // Below one's own child: the tree operation refuses.
    Slice* child = make(slContainer, a);
    // The move would make a a child of itself and close a loop. The text joins the command's name
    // to the message of the tree operation underneath, and the ASSERT on the size protects the
    // indexing of reports_[0].
    call(cmdMoveSliceBelow, {h(a), h(child)});
    EXPECT_EQ(child->Parent, a);
    ASSERT_EQ(reports_.size(), 1u) << all_reports();
    EXPECT_EQ(reports_[0].level, 5);
    EXPECT_EQ(reports_[0].text, "moveslicebelow: InsertSliceBefore: attempted to parent a slice to itself or descendents");
}

TEST_F(SliceTree, ParentingFreeingAndTheRoot) {
    Slice* a = make();
    Slice* child = make(slContainer, a);
    Slice* layer0 = map_layer(0);
    const std::string hl = std::to_string(h(layer0));
    // Reports are compared word for word, and the spelling of the command differs between them:
    // the protection refusal says "set parent" while the others say "setparent".
    call(cmdSetParent, {h(layer0), h(a)});
    expect_reports({{"set parent: cannot reparent protected Map slice " + hl, 5}});
    EXPECT_EQ(layer0->Parent, SLICETABLE.MAPROOT);
    call(cmdSetParent, {h(a), h(child)});
    expect_reports({{"setparent: Attempted to parent a slice to itself or descendents!", 5}});
    EXPECT_EQ(a->Parent, layer());
    call(cmdSetParent, {901, 902});
    expect_reports({{"setparent: invalid slice handle 901", 5}, {"setparent: invalid slice handle 902", 5}});
    Slice* b = make();
    // A new child goes to the end of its parent's list, after the child that a already has.
    call(cmdSetParent, {h(b), h(a)});
    expect_silent();
    EXPECT_EQ(a->LastChild, b);

    call(cmdFreeSlice, {h(layer0)});
    expect_reports({{"free slice: cannot free protected Map slice " + hl, 5}});
    // The table still points at the layer, so the refusal has to come before anything is taken
    // apart.
    EXPECT_EQ(SLICETABLE.MAPLAYER[0], layer0);

    Slice* front = layer()->LastChild;
    // The two commands treat the root differently: sending it to the back is reported, while
    // bringing it to the front does nothing and stays silent. Neither may give it a parent.
    call(cmdSliceToBack, {h(root())});
    expect_reports({{"slice to back: invalid on root slice", 5}});
    call(cmdSliceToFront, {h(root())});
    expect_silent();
    EXPECT_EQ(root()->Parent, nullptr);
    // Back is the first place among the siblings and front is the last, so these two calls move
    // the slice to one end of the layer's list and back again.
    call(cmdSliceToBack, {h(front)});
    EXPECT_EQ(layer()->FirstChild, front);
    call(cmdSliceToFront, {h(front)});
    EXPECT_EQ(layer()->LastChild, front);
    expect_silent();
}

TEST_F(SliceTree, Cloning) {
    for (Slice* sl : {root(), map_layer(0)}) {
        EXPECT_EQ(call(cmdCloneSlice, {h(sl), 1}), 0);
        expect_reports({{"cloneslice: Can't copy a Map layer slice or the Root slice", 5}});
    }
    // This slice gives the copy a known neighbour on its left, which the PrevSibling check below
    // relies on.
    Slice* before = make();
    Slice* a = make(slRectangle);
    make(slContainer, a);
    make(slContainer, a);
    a->Lookup = 9;
    a->X = 4;
    // Taken before cloning, because the copy takes over the original's place and pushes it one
    // further along. The order becomes before, copy, a.
    const int32_t index = SliceIndexAmongSiblings(a);
    // The second argument says whether to copy the children: 0 copies the slice alone, and 1
    // further down copies both children as well.
    const int32_t hcopy = call(cmdCloneSlice, {h(a), 0});
    expect_silent();
    ASSERT_GT(hcopy, 0);
    EXPECT_NE(hcopy, h(a));
    Slice* copy = PLOTSLICES[hcopy];
    EXPECT_EQ(copy->NumChildren, 0);
    // The lookup code is copied too, so two slices now share code 9.
    EXPECT_EQ(copy->Lookup, 9);
    EXPECT_EQ(copy->X, 4);
    EXPECT_EQ(copy->SliceType, slRectangle);
    EXPECT_EQ(call(cmdSliceSiblingIndex, {hcopy}), index);
    EXPECT_EQ(SliceIndexAmongSiblings(a), index + 1);
    EXPECT_EQ(copy->PrevSibling, before);
    EXPECT_EQ(copy->NextSibling, a);

    const int32_t hdeep = call(cmdCloneSlice, {h(a), 1});
    EXPECT_EQ(PLOTSLICES[hdeep]->NumChildren, 2);
    // A TableSlot of 0 means that the slice has no handle yet.
    EXPECT_EQ(PLOTSLICES[hdeep]->FirstChild->TableSlot, 0) << "the copy's descendants get handles only when asked";
}

TEST_F(SliceTree, Parentage) {
    Slice* a = make();
    Slice* grandchild = make(slContainer, make(slContainer, a));
    Slice* other = make();
    struct Case {
        Slice *sl, *parent;
        int32_t want;
    };
    // The answer is 1 when the first slice could be put under the second. Itself and its own
    // descendant give 0 because either would close a loop. The third case is already true in the
    // tree and still gives 1.
    for (const Case& c : {Case{a, a, 0}, Case{a, grandchild, 0}, Case{grandchild, a, 1}, Case{a, other, 1}})
        EXPECT_EQ(call(cmdCheckParentage, {h(c.sl), h(c.parent)}), c.want);
    expect_silent();
    EXPECT_EQ(call(cmdCheckParentage, {601, 602}), 0);
    expect_reports({{"checkparentage: invalid slice handle 601", 5}, {"checkparentage: invalid slice handle 602", 5}});
}

TEST_F(SliceTree, SortingAndExtraData) {
    Slice* p = make();
    // Sorted, these give 1, 3, 5, 5, that is kids 3, 1, 0, 2. The repeated 5 is there to catch a
    // sort that swaps equal values.
    const int32_t ys[] = {5, 3, 5, 1};
    std::vector<Slice*> kids;
    for (int32_t y : ys) {
        kids.push_back(make(slContainer, p));
        kids.back()->Y = y;
    }
    call(cmdYSortChildren, {h(p)});
    std::vector<Slice*> order;
    // Sorting relinks the siblings, so the new order is read from the list itself, while kids
    // keeps the order of creation.
    for (Slice* ch = p->FirstChild; ch; ch = ch->NextSibling) order.push_back(ch);
    EXPECT_EQ(order, (std::vector<Slice*>{kids[3], kids[1], kids[0], kids[2]})) << "stable: the 5s keep their order";

    // These keys ask for an order that differs from the one the Y sort left: -1, 0, 2, 2 is kids
    // 1, 3, 0, 2. The equal 2s stay in the order they already had.
    const int32_t keys[] = {2, -1, 2, 0};
    for (size_t i = 0; i < kids.size(); i++) call(cmdSetSortOrder, {h(kids[i]), keys[i]});
    EXPECT_EQ(call(cmdGetSortOrder, {h(kids[0])}), 2);
    call(cmdSortChildren, {h(p), 0});
    order.clear();
    for (Slice* ch = p->FirstChild; ch; ch = ch->NextSibling) order.push_back(ch);
    EXPECT_EQ(order, (std::vector<Slice*>{kids[1], kids[3], kids[0], kids[2]}));
    EXPECT_EQ(call(cmdGetSortOrder, {h(kids[0])}), 2) << "no wipe";
    // The second argument asks for the sort keys to be wiped after sorting: 0 kept them above, and
    // 1 sets each back to 0.
    call(cmdSortChildren, {h(p), 1});
    for (Slice* kid : kids) EXPECT_EQ(call(cmdGetSortOrder, {h(kid)}), 0);

    Slice* sl = kids[0];
    call(cmdSetSliceExtra, {h(sl), 2, 44});
    EXPECT_EQ(call(cmdGetSliceExtra, {h(sl), 2}), 44);
    EXPECT_EQ(call(cmdGetSliceExtra, {h(sl), 3}), 0);
    // The extra values have indices 0 to 2. Writes at -1 and 3 are dropped without a report, and
    // the checks below show that they did not spill into the real values either.
    call(cmdSetSliceExtra, {h(sl), -1, 9});
    call(cmdSetSliceExtra, {h(sl), 3, 9});
    EXPECT_EQ(sl->Extra[0], 0);
    EXPECT_EQ(sl->Extra[1], 0);
    EXPECT_EQ(sl->Extra[2], 44);
    expect_silent();
}

TEST_F(SliceTree, DumpingWritesTheTreeToTheLog) {
    call(cmdDumpSliceTree, {432});
    expect_reports({{"dumpslicetree: invalid slice handle 432", 5}});
    // The log sandbox takes the reports while it lives.
    qeltest::LogSandbox log;
    Slice* sl = make(slEllipse);
    sl->Lookup = 31;
    call(cmdDumpSliceTree, {h(sl)});
    // 0 is not a bad handle for this command: it dumps the tree from the root, which is where the
    // lookup:root text comes from.
    call(cmdDumpSliceTree, {0});
    const std::string text = log.log();
    EXPECT_NE(text.find("Ellipse lookup:31"), std::string::npos) << text;
    EXPECT_NE(text.find("lookup:root"), std::string::npos) << text;
}

// ---- The two refusals that keep play safe ----

TEST_F(SliceTree, TheTextBoxRootCannotBeFreedNorTheContainerItWasMovedUnder) {
    INIT_TEXT_BOX_SLICES(TXT);
    // Set by hand, since the box is built here directly; ADVANCE_TEXT_BOX at the end needs a
    // showing box to close.
    TXT.SHOWING = YES;
    Slice* box = TXT.SL;
    ASSERT_NE(box, nullptr);
    const int32_t hbox = call(cmdLookupSlice, {SL_TEXTBOX_ROOT, 0});
    ASSERT_EQ(hbox, h(box));
    call(cmdFreeSlice, {hbox});
    expect_reports({{"free slice: cannot free protected Container slice " + std::to_string(hbox), 5}});
    // Moving the box is allowed, so protecting the box alone is not enough: freeing a slice frees
    // its children, and TXT.SL would be left dangling. The refusal therefore has to cover a slice
    // that holds the box.
    Slice* holder = make();
    call(cmdSetParent, {hbox, h(holder)});
    expect_silent();
    EXPECT_EQ(box->Parent, holder) << "re-parenting stays allowed";
    call(cmdFreeSlice, {h(holder)});
    expect_reports({{"free slice: cannot free protected Container slice " + std::to_string(h(holder)), 5}});
    EXPECT_EQ(PLOTSLICES[h(holder)], holder);
    // The holder is both protected and of the wrong type, and it is the type that gets reported.
    EXPECT_EQ(call(323, {h(holder)}), 0);  // freesprite
    expect_reports({{"free sprite: slice " + std::to_string(h(holder)) + " is a Container", 5}});
    // A Sprite as the box's new parent passes that type check, so this call reaches the protection
    // in freesprite.
    Slice* sprite = make(slSprite);
    call(cmdSetParent, {hbox, h(sprite)});
    call(323, {h(sprite)});
    expect_reports({{"free sprite: cannot free protected Sprite slice " + std::to_string(h(sprite)), 5}});

    // The box still closes, its slices with it, wherever a script put them.
    ADVANCE_TEXT_BOX();
    EXPECT_EQ(TXT.SHOWING, NO);
    EXPECT_EQ(TXT.SL, nullptr);
    EXPECT_EQ(call(cmdSliceIsValid, {hbox}), 0);
    // Closing the box removed it from the sprite it had been moved under. With the box gone,
    // holder and sprite are ordinary slices again and both can be freed without a report.
    EXPECT_EQ(sprite->NumChildren, 0);
    const int32_t hholder = h(holder), hsprite = h(sprite);
    call(cmdFreeSlice, {hholder});
    call(323, {hsprite});
    expect_silent();
    EXPECT_EQ(call(cmdSliceIsValid, {hholder}), 0);
    EXPECT_EQ(call(cmdSliceIsValid, {hsprite}), 0);
}

// The backdrop and a walkabout's sprite are protected Sprite slices that map
// mode keeps pointers to: freesprite refuses them as freeslice does, and the
// map still draws.
TEST_F(SliceTree, ProtectedSpritesCannotBeFreedBySpriteCommands) {
    for (int32_t code : {SL_BACKDROP, SL_WALKABOUT_SPRITE_COMPONENT}) {
        const int32_t hs = call(cmdLookupSlice, {code, 0});
        ASSERT_GT(hs, 0) << code;
        Slice* sl = PLOTSLICES[hs];
        ASSERT_EQ(sl->SliceType, slSprite) << code;
        // The slice is a Sprite, so the type check lets it through and the refusal comes from
        // protection alone.
        call(323, {hs});  // freesprite
        expect_reports({{"free sprite: cannot free protected Sprite slice " + std::to_string(hs), 5}});
        EXPECT_EQ(PLOTSLICES[hs], sl) << code;
        EXPECT_EQ(call(cmdSliceIsValid, {hs}), 1) << code;
    }
    DISPLAYALL();
    expect_silent();
}

TEST_F(SliceTree, ThePathingMarkerCannotBeFreed) {
    // The marker is made under the map overlay and not through a script command. What protects it
    // is the pointer in HERO_PATHING, set on the next line.
    Slice* marker = NewSliceOfType(slEllipse, SLICETABLE.MAPOVERLAY, 0);
    GAM.HERO_PATHING[0].DEST_DISPLAY_SL = marker;
    call(cmdFreeSlice, {h(marker)});
    expect_reports({{"free slice: cannot free protected Ellipse slice " + std::to_string(h(marker)), 5}});
    EXPECT_EQ(PLOTSLICES[h(marker)], marker);
    // With the pointer cleared, the same command on the same slice succeeds, so neither the
    // slice's type nor its place in the tree was the reason for the refusal.
    GAM.HERO_PATHING[0].DEST_DISPLAY_SL = nullptr;
    const int32_t hmarker = h(marker);
    call(cmdFreeSlice, {hmarker});
    expect_silent();
    EXPECT_EQ(call(cmdSliceIsValid, {hmarker}), 0);
}

TEST_F(SliceTree, NoScriptNestsSlicesDeeperThanTheLoaderDoes) {
    // The script layer lies 1 level below the root; containers under it
    // start at 2.
    std::vector<Slice*> chain;
    // All of them start as siblings at level 2. Hanging each under the one before, in order, moves
    // a slice that has no children yet, so the chain grows by one level per call.
    for (int32_t i = 0; i < 2000; i++) chain.push_back(make());
    int32_t refused_at = -1;
    for (int32_t i = 1; i < 2000; i++) {
        call(cmdSetParent, {h(chain[i]), h(chain[i - 1])});
        // Stopping at the first refusal leaves exactly one report for the check below.
        if (!reports_.empty()) {
            refused_at = i;
            break;
        }
    }
    // chain[i] would lie i + 2 levels below the root.
    EXPECT_EQ(refused_at, 999);
    // chain[998] sits at 998 + 2 = 1000, the deepest level allowed, and chain[999] would have been
    // at 1001.
    expect_reports({{"setparent: slices may not be nested deeper than 1000 levels", 5}});
    EXPECT_EQ(chain[999]->Parent, layer());
    // A shallow slice holding a subtree is measured by the subtree's depth.
    Slice* top = make();
    make(slContainer, make(slContainer, top));
    // chain[996] is at level 998, so top would land at 999 and its grandchild at 1001. Counting
    // top alone would have let this through.
    call(cmdSetParent, {h(top), h(chain[996])});
    expect_reports({{"setparent: slices may not be nested deeper than 1000 levels", 5}});
    // A move makes top a sibling and not a child: beside chain[997] it would also be at level 999,
    // with its grandchild again at 1001.
    call(cmdMoveSliceBelow, {h(top), h(chain[997])});
    call(cmdMoveSliceAbove, {h(top), h(chain[997])});
    expect_reports({{"moveslicebelow: slices may not be nested deeper than 1000 levels", 5},
                    {"movesliceabove: slices may not be nested deeper than 1000 levels", 5}});
    // One level higher fits exactly: beside chain[996] top is at 998 and its grandchild at 1000.
    // The parent is then chain[995].
    call(cmdMoveSliceAbove, {h(top), h(chain[996])});
    expect_silent();
    EXPECT_EQ(top->Parent, chain[995]);
    // The tree still draws.
    DrawSlice(root(), DPAGE);
}

TEST_F(SliceTree, ACollectionUnderADeepSliceKeepsTheSameBound) {
    // 1201 levels, built from the innermost out.
    qeltest::ReloadNode chain = qeltest::slice_node("Container", 0, 0, 0, 1, 1);
    // Each turn wraps what exists in one more container, so the single starting node plus 1200
    // wrappers gives 1201 levels.
    for (int32_t i = 0; i < 1200; i++) {
        qeltest::ReloadNode outer = qeltest::slice_node("Container", 0, 0, 0, 1, 1);
        qeltest::with_children(outer, {std::move(chain)});
        chain = std::move(outer);
    }
    qeltest::write_reload(WORKINGDIR + "/slicetree_0_8.reld", chain);
    const int32_t hc = call(cmdLoadSliceCollection, {8});
    ASSERT_GT(hc, 0);
    int32_t deepest = 0;
    // Each container has at most one child, so following FirstChild visits the whole collection.
    // Depth is counted up through the parents to the root, and the last value kept is that of the
    // innermost slice.
    for (Slice* sl = PLOTSLICES[hc]; sl; sl = sl->FirstChild) {
        int32_t depth = 0;
        for (Slice* p = sl->Parent; p; p = p->Parent) depth++;
        deepest = depth;
    }
    // The collection's root lies at level 2, so 999 of its levels fit, from 2 to 1000, which is
    // the number in the report. The levels beyond are cut off and the rest is still loaded, so the
    // call returns a handle.
    EXPECT_EQ(deepest, 1000);
    ASSERT_EQ(reports_.size(), 1u) << all_reports();
    EXPECT_EQ(reports_[0].level, 7);
    EXPECT_NE(reports_[0].text.find("nested deeper than 999 levels"), std::string::npos) << reports_[0].text;
}

}  // namespace
}  // namespace cmdtest
