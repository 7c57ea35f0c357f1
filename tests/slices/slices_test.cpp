// The slice record and the tree as a data structure: creation, deletion and
// script handles, parenting and sibling order, sorting, finding and walking,
// the pointer type tables, the type seam.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "slices/slices.h"
#include "slices_testing.h"

namespace {

using slicetest::children_of;
using slicetest::SliceTest;

using Creation = SliceTest;

// This is the bare record before any type is applied. Its type is slSpecial, yet it is not
// protected; NewSliceOfType with slSpecial does protect its slice.
TEST_F(Creation, NewSliceHasTheRecordsDefaults) {
    Slice* parent = root();
    Slice* sl = NewSlice(parent);
    ASSERT_NE(sl, nullptr);
    EXPECT_EQ(sl->Parent, parent);
    EXPECT_EQ(sl->SliceType, slSpecial);
    EXPECT_EQ(sl->Protect, NO);
    EXPECT_EQ(sl->Visible, YES);
    EXPECT_EQ(sl->Paused, NO);
    EXPECT_EQ(sl->Clip, NO);
    EXPECT_EQ(sl->ClampHoriz, ALIGNNONE);
    EXPECT_EQ(sl->ClampVert, ALIGNNONE);
    EXPECT_EQ(sl->AlignHoriz, ALIGNLEFT);
    EXPECT_EQ(sl->AnchorVert, ALIGNTOP);
    EXPECT_EQ(sl->FillMode, SLICEFILLFULL);
    EXPECT_EQ(sl->CoverChildren, COVERNONE);
    EXPECT_EQ(sl->Attach, SLSLICE);
    EXPECT_EQ(sl->AutoSort, SLAUTOSORTNONE);
    // Draw and ChildrenRefresh start out null and must be tested before a call. Dispose, Clone,
    // Save and Load point at functions from the start.
    EXPECT_EQ(sl->Draw, nullptr);
    EXPECT_EQ(sl->Dispose, DisposeNullSlice);
    EXPECT_EQ(sl->Clone, CloneNullSlice);
    EXPECT_EQ(sl->Save, SaveNullSlice);
    EXPECT_EQ(sl->Load, LoadNullSlice);
    EXPECT_EQ(sl->ChildRefresh, DefaultChildRefresh);
    EXPECT_EQ(sl->ChildrenRefresh, nullptr);
    EXPECT_EQ(sl->ChildDraw, DefaultChildDraw);
    EXPECT_EQ(sl->SliceData, nullptr);
    EXPECT_EQ(sl->Context, nullptr);
    EXPECT_EQ(sl->TableSlot, 0);
    EXPECT_EQ(sl->Pos(), XYPAIR(0, 0));
    EXPECT_EQ(sl->Velocity, XYPAIR(0, 0));
    EXPECT_EQ(sl->TargResidue_X, 0.0);
    for (int32_t e : sl->Extra) EXPECT_EQ(e, 0);
}

// Types 1 to 13 are valid. Any other tested number is reported and still yields a usable slice, so
// callers get a slice and not null.
TEST_F(Creation, EveryTypeNumberAndTheInvalidOnes) {
    struct Case {
        int32_t type;
        // Kept apart from type because an invalid number ends up as slSpecial.
        int32_t want_type;
        int32_t protect;
        bool reported;
    };
    // 0 and 14 lie just outside the valid range on either side. The fallback slice they give is
    // unprotected, unlike one asked for as type 1; Map is the other type that comes out protected.
    const Case cases[] = {
        {0, slSpecial, NO, true},   {14, slSpecial, NO, true},   {-1, slSpecial, NO, true},
        {1, slSpecial, YES, false}, {2, slContainer, NO, false}, {3, 3, NO, false},
        {4, 4, NO, false},          {5, 5, NO, false},           {6, slMap, YES, false},
        {7, 7, NO, false},          {8, 8, NO, false},           {9, 9, NO, false},
        {10, 10, NO, false},        {11, 11, NO, false},         {12, 12, NO, false},
        {13, 13, NO, false},
    };
    Slice* parent = root();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The unusual code -77 shows that the lookup code is stored for each type, the invalid
        // ones included.
        Slice* sl = NewSliceOfType(c.type, parent, -77);
        ASSERT_NE(sl, nullptr);
        EXPECT_EQ(sl->SliceType, c.want_type);
        EXPECT_EQ(sl->Protect, c.protect);
        EXPECT_EQ(sl->Lookup, -77);
        EXPECT_EQ(sl->Parent, parent);
        // A new slice goes to the end of its parent's children, whatever is there already.
        EXPECT_EQ(parent->LastChild, sl);
        // Until a type's module fills its entry: no data, the null hooks.
        EXPECT_EQ(sl->SliceData, nullptr);
        EXPECT_EQ(sl->Draw, nullptr);
        EXPECT_EQ(sl->Dispose, DisposeNullSlice);
        if (c.reported) {
            EXPECT_EQ(take("showbug"),
                      std::vector<std::string>{"NewSliceByType: type " + std::to_string(c.type) +
                                               " is invalid"});
        } else {
            expect_quiet();
        }
    }
}

// A type module's entry: its constructor gets the defaults NewSliceOfType built.
struct FakeData {
    // A string member makes the record one that must really be constructed, copied and destroyed;
    // zeroed or raw-copied bytes would not do.
    std::string s = "made by ctor";
    int32_t n = 42;
};
// Globals, because the hooks are plain functions with no argument for test state. A test that uses
// them has to reset them first.
int fake_dtors = 0;
std::vector<std::string> fake_defaults_seen;
// Builds the record in storage the caller provides, so nothing is allocated for the record itself.
void fake_ctor(void* at) {
    new (at) FakeData();
}
// Ends the record's life without freeing its storage, which remains the caller's. The count covers
// only records destroyed through the type table, since fake_dispose uses delete and does not come
// through here.
void fake_dtor(void* at) {
    fake_dtors++;
    static_cast<FakeData*>(at)->~FakeData();
}
// Matches the new in fake_construct. The pointer is nulled so that nothing finds the freed data
// through the slice.
void fake_dispose(Slice* sl) {
    delete static_cast<FakeData*>(sl->SliceData);
    sl->SliceData = nullptr;
}
// The defaults are only borrowed: NewSliceOfType destroys them once this returns, so the slice
// must hold a copy of its own. Null defaults are recorded as "null" and give a slice without data.
Slice* fake_construct(Slice* parent, const void* defaults) {
    Slice* sl = NewSlice(parent);
    const FakeData* d = static_cast<const FakeData*>(defaults);
    fake_defaults_seen.push_back(d ? d->s + "/" + std::to_string(d->n) : "null");
    sl->SliceType = slText;
    sl->SliceData = d ? new FakeData(*d) : nullptr;
    sl->Dispose = fake_dispose;
    return sl;
}
// The size tells how much storage the temporary record needs; of the functions, only the
// constructor and the destructor are filled in.
const typetable fake_table = {sizeof(FakeData), PASS_BYVAL, fake_ctor, nullptr,
                              fake_dtor,        nullptr,    nullptr,   nullptr,
                              nullptr,          nullptr,    nullptr,   "FakeData"};
// All zero: no ctor.
const typetable zero_table = {16,      PASS_BYVAL, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr,    nullptr, nullptr, nullptr, "zeros"};
std::vector<uint8_t> zero_bytes_seen;
// Reads 16 bytes without a null check, so it depends on being given a record of the size that
// zero_table states.
Slice* zero_construct(Slice* parent, const void* defaults) {
    const uint8_t* b = static_cast<const uint8_t*>(defaults);
    zero_bytes_seen.assign(b, b + 16);
    Slice* sl = NewSlice(parent);
    sl->SliceType = slMap;
    return sl;
}

// The order under test is: build a default record by the type table, hand it to the type's
// constructor, destroy the record, then set the lookup code and protection on the finished slice.
TEST_F(Creation, TypeSeamBuildsTheDefaultRecordForTheConstructor) {
    fake_dtors = 0;
    fake_defaults_seen.clear();
    slice_type_hooks.types[slText] = {fake_construct, &fake_table};
    slice_type_hooks.types[slMap] = {zero_construct, &zero_table};
    Slice* parent = root();
    Slice* text = NewSliceOfType(slText, parent, 5);
    ASSERT_NE(text, nullptr);
    // The text and 42 come from the member initialisers of FakeData, which shows that the table's
    // constructor ran before fake_construct.
    EXPECT_EQ(fake_defaults_seen, std::vector<std::string>{"made by ctor/42"});
    EXPECT_EQ(fake_dtors, 1) << "the temporary record is destroyed after the constructor copied it";
    EXPECT_EQ(text->Lookup, 5);
    EXPECT_EQ(text->Protect, NO);
    ASSERT_NE(text->SliceData, nullptr);
    EXPECT_EQ(static_cast<FakeData*>(text->SliceData)->s, "made by ctor");

    Slice* map = NewSliceOfType(slMap, parent, 0);
    // Without a constructor in the table the record is handed over as zero bytes.
    EXPECT_EQ(zero_bytes_seen, std::vector<uint8_t>(16, 0));
    EXPECT_EQ(map->Protect, YES) << "a Map slice is protected after its constructor ran";

    // Deleting runs the type's Dispose on the data.
    DeleteSlice(text, 0);
    // DeleteSlice takes the pointer by reference and nulls the caller's variable.
    EXPECT_EQ(text, nullptr);
    expect_quiet();
}

using Tree = SliceTest;

// A move that would close a loop is refused with a report and leaves the tree as it was; any other
// move puts the slice last among its new siblings.
TEST_F(Tree, ParentingRefusesLoopsAndMovesToTheEnd) {
    Slice* top = root();
    Slice* a = NewSliceOfType(slContainer, top, 1);
    Slice* b = NewSliceOfType(slContainer, top, 2);
    Slice* ach = NewSliceOfType(slContainer, a, 3);
    const std::string loop = "Attempted to parent a slice to itself or descendents!";

    // The first call names the slice itself as parent, the second its own child. Either would cut
    // the branch off from top and close it into a ring.
    SetSliceParent(a, a);
    SetSliceParent(a, ach);
    for (const slicetest::Reported& r : take_reports()) {
        EXPECT_EQ(r.channel, "REPORTERR");
        EXPECT_EQ(r.msg, loop);
        EXPECT_EQ(r.level, 5);
    }
    EXPECT_EQ(children_of(top), (std::vector<Slice*>{a, b}));
    EXPECT_EQ(children_of(a), std::vector<Slice*>{ach});

    SetSliceParent(a, top);  // its own parent again: to the end
    EXPECT_EQ(children_of(top), (std::vector<Slice*>{b, a}));
    // The orphan belongs to no tree for the moment; the later call hangs it under b, so it is part
    // of top's tree again.
    SetSliceParent(ach, nullptr);  // only orphans it
    EXPECT_EQ(ach->Parent, nullptr);
    EXPECT_EQ(a->NumChildren, 0);
    SetSliceParent(ach, b);
    EXPECT_EQ(children_of(b), std::vector<Slice*>{ach});
    // False because top is an ancestor of ach by now, through b, and so may not be placed below
    // it.
    EXPECT_TRUE(VerifySliceLineage(top, ach) == false);
    EXPECT_TRUE(IsAncestor(ach, top));
    EXPECT_FALSE(IsAncestor(top, top)) << "a slice is not its own ancestor";
    expect_quiet();
}

TEST_F(Tree, SiblingOperationsTable) {
    // Each case starts from parent P with children a, b, c and a second
    // parent Q with child q, and runs one operation.
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing and get the
        // slices they need as arguments.
        void (*op)(Slice* a, Slice* b, Slice* c, Slice* q, Slice* P);
        const char* want_p;  // P's children afterwards
        const char* want_q;
        const char* report;  // REPORTERR at level 5, or ""
    };
    // In both insert functions the first argument stays where it is and the second one moves:
    // InsertSliceBefore(a, c) turns "abc" into "cab", and InsertSliceAfter(a, c) turns it into
    // "acb".
    const Case cases[] = {
        {"InsertSliceBefore(b, a) with a already before b",
         [](Slice* a, Slice* b, Slice*, Slice*, Slice*) { InsertSliceBefore(b, a); }, "abc", "q",
         ""},
        {"InsertSliceBefore(a, c)",
         [](Slice* a, Slice*, Slice* c, Slice*, Slice*) { InsertSliceBefore(a, c); }, "cab", "q",
         ""},
        {"InsertSliceBefore(b, q) moves q across parents",
         [](Slice*, Slice* b, Slice*, Slice* q, Slice*) { InsertSliceBefore(b, q); }, "aqbc", "",
         ""},
        {"InsertSliceBefore beside a root",
         [](Slice* a, Slice*, Slice*, Slice*, Slice* P) { InsertSliceBefore(P, a); }, "abc", "q",
         "InsertSliceBefore: Root shouldn't have siblings"},
        {"InsertSliceBefore(a, P) would make P its own descendant",
         [](Slice* a, Slice*, Slice*, Slice*, Slice* P) { InsertSliceBefore(a, P); }, "abc", "q",
         "InsertSliceBefore: attempted to parent a slice to itself or descendents"},
        {"InsertSliceBefore(a, a)",
         [](Slice* a, Slice*, Slice*, Slice*, Slice*) { InsertSliceBefore(a, a); }, "abc", "q", ""},
        {"InsertSliceAfter(c, q) appends",
         [](Slice*, Slice*, Slice* c, Slice* q, Slice*) { InsertSliceAfter(c, q); }, "abcq", "",
         ""},
        {"InsertSliceAfter(a, c)",
         [](Slice* a, Slice*, Slice* c, Slice*, Slice*) { InsertSliceAfter(a, c); }, "acb", "q",
         ""},
        {"InsertSliceAfter(a, b) already after",
         [](Slice* a, Slice* b, Slice*, Slice*, Slice*) { InsertSliceAfter(a, b); }, "abc", "q",
         ""},
        {"InsertSliceAfter beside a root",
         [](Slice* a, Slice*, Slice*, Slice*, Slice* P) { InsertSliceAfter(P, a); }, "abc", "q",
         "InsertSliceAfter: Root shouldn't have siblings"},
        {"SwapSiblingSlices first and last",
         [](Slice* a, Slice*, Slice* c, Slice*, Slice*) { SwapSiblingSlices(a, c); }, "cba", "q",
         ""},
        {"SwapSiblingSlices neighbours",
         [](Slice* a, Slice* b, Slice*, Slice*, Slice*) { SwapSiblingSlices(b, a); }, "bac", "q",
         ""},
        {"SwapSiblingSlices of two parents",
         [](Slice* a, Slice*, Slice*, Slice* q, Slice*) { SwapSiblingSlices(a, q); }, "abc", "q",
         "SwapSiblingSlices: slices are not siblings"},
        {"SwapSiblingSlices of roots",
         [](Slice*, Slice*, Slice*, Slice* q, Slice* P) { SwapSiblingSlices(P, q->Parent); }, "abc",
         "q", "SwapSiblingSlices: slices are not siblings"},
        {"SwapSiblingSlices with itself",
         [](Slice* a, Slice*, Slice*, Slice*, Slice*) { SwapSiblingSlices(a, a); }, "abc", "q", ""},
        {"OrphanSlice(b)", [](Slice*, Slice* b, Slice*, Slice*, Slice*) { OrphanSlice(b); }, "ac",
         "q", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two trees are built anew for each case, so no case sees the order another one left.
        // They are made without root() because the loop deletes them itself.
        Slice* P = NewSliceOfType(slContainer, nullptr, 0);
        Slice* Q = NewSliceOfType(slContainer, nullptr, 0);
        // The lookup code holds the slice's letter, so the order of the children can be read off
        // as a string.
        Slice* a = NewSliceOfType(slContainer, P, 'a');
        Slice* b = NewSliceOfType(slContainer, P, 'b');
        Slice* cc = NewSliceOfType(slContainer, P, 'c');
        Slice* q = NewSliceOfType(slContainer, Q, 'q');
        c.op(a, b, cc, q, P);
        auto names = [](Slice* parent) {
            std::string s;
            for (Slice* ch : children_of(parent)) s += static_cast<char>(ch->Lookup);
            return s;
        };
        EXPECT_EQ(names(P), c.want_p);
        EXPECT_EQ(names(Q), c.want_q);
        const std::vector<slicetest::Reported> got = take_reports();
        // An empty string means that the case must pass without any report.
        if (*c.report) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].channel, "REPORTERR");
            EXPECT_EQ(got[0].msg, c.report);
            EXPECT_EQ(got[0].level, 5);
        } else {
            // The message is evaluated only if the check fails, when got has at least one entry,
            // so got[0] is not read from an empty list.
            EXPECT_TRUE(got.empty()) << got[0].msg;
        }
        // OrphanSlice leaves b outside both trees, where deleting P does not reach it. This must
        // come before P is deleted, because in the other cases b is freed together with P and
        // could no longer be read.
        if (b->Parent == nullptr) DeleteSlice(b, 0);
        DeleteSlice(P, 0);
        DeleteSlice(Q, 0);
    }
}

// Children with the given Y values (Lookup = their place in the list, from 1).
std::vector<Slice*> children_at_y(Slice* parent, const std::vector<int32_t>& ys) {
    std::vector<Slice*> out;
    for (size_t i = 0; i < ys.size(); i++) {
        Slice* ch = NewSliceOfType(slContainer, parent, static_cast<int32_t>(i + 1));
        ch->Y = ys[i];
        out.push_back(ch);
    }
    return out;
}

// Gives the present order in terms of the original places: 4, 2, 1, 3 means that the child made
// fourth now comes first.
std::vector<int32_t> lookups_of(Slice* parent) {
    std::vector<int32_t> out;
    for (Slice* ch : children_of(parent)) out.push_back(ch->Lookup);
    return out;
}

// Covers sorting by Y, by a chosen vertical edge, by the Sorter key and through AutoSort. Children
// with equal keys must keep their earlier order.
TEST_F(Tree, SortsAreStableAndUseTheStoredFields) {
    Slice* p = root();
    children_at_y(p, {5, 3, 5, 1});
    YSortChildSlices(p);
    EXPECT_EQ(lookups_of(p), (std::vector<int32_t>{4, 2, 1, 3}))
        << "1, 3, 5, 5 with the 5s in old order";

    // Edge 2 (bottom): a tall slice at Y 0 ends lower than a short one at Y 50.
    Slice* e = root();
    std::vector<Slice*> ch = children_at_y(e, {0, 50});
    ch[0]->Height = 100;
    ch[1]->Height = 10;
    // The bottoms are 0 + 100 = 100 and 50 + 10 = 60, so the second child comes first.
    EdgeYSortChildSlices(e, 2);
    EXPECT_EQ(lookups_of(e), (std::vector<int32_t>{2, 1}));
    // Edge 0 is the top. The keys are 0 and 50, which restores the first order.
    EdgeYSortChildSlices(e, 0);
    EXPECT_EQ(lookups_of(e), (std::vector<int32_t>{1, 2}));
    // The anchor counts: a bottom-anchored tall slice's bottom is its Y.
    ch[0]->AnchorVert = ALIGNBOTTOM;
    ch[0]->Y = 55;
    EdgeYSortChildSlices(e, 2);  // keys: 55 - 100 + 100 = 55, 50 - 0 + 10 = 60
    EXPECT_EQ(lookups_of(e), (std::vector<int32_t>{1, 2}));
    EdgeYSortChildSlices(e, 1);  // keys: 55 - 100 + 50 = 5, 55
    EXPECT_EQ(lookups_of(e), (std::vector<int32_t>{1, 2}));
    // Only the slice's own anchor enters the key; its alignment within the parent must not change
    // the order.
    ch[0]->AlignVert = ALIGNBOTTOM;  // ignored by the keys
    EdgeYSortChildSlices(e, 2);
    EXPECT_EQ(lookups_of(e), (std::vector<int32_t>{1, 2}));

    Slice* s = root();
    // All Y values are equal, so only the Sorter keys 9, -2, 9 can produce the order 2, 1, 3.
    std::vector<Slice*> cs = children_at_y(s, {0, 0, 0});
    cs[0]->Sorter = 9;
    cs[1]->Sorter = -2;
    cs[2]->Sorter = 9;
    s->AutoSort = SLAUTOSORTCUSTOM;
    AutoSortChildren(s);
    EXPECT_EQ(lookups_of(s), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(cs[0]->Sorter, 9) << "AutoSortChildren never clears the keys";
    // The second argument asks for the keys to be set back to 0 after the sort.
    CustomSortChildSlices(s, true);
    for (Slice* c : cs) EXPECT_EQ(c->Sorter, 0);

    // Every auto-sort mode, on the same children.
    struct Mode {
        AUTOSORTMODES mode;
        std::vector<int32_t> want;
    };
    // SLAUTOSORTY and SLAUTOSORTTOPY agree, as both go by the top. The value 77 is no known mode
    // and leaves the order alone, as SLAUTOSORTNONE does.
    const Mode modes[] = {
        {SLAUTOSORTNONE, {1, 2, 3}},    {SLAUTOSORTY, {3, 1, 2}},
        {SLAUTOSORTTOPY, {3, 1, 2}},    {SLAUTOSORTCENTERY, {3, 2, 1}},
        {SLAUTOSORTBOTTOMY, {2, 3, 1}}, {static_cast<AUTOSORTMODES>(77), {1, 2, 3}},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.mode);
        Slice* a = NewSliceOfType(slContainer, nullptr, 0);
        // Tops of 10, 20, 5, centres of 30, 22, 20 and bottoms of 50, 24, 35 each give a different
        // order, so a mode that used the wrong edge would be noticed.
        std::vector<Slice*> k = children_at_y(a, {10, 20, 5});
        k[0]->Height = 40;  // centre 30, bottom 50
        k[1]->Height = 4;   // centre 22, bottom 24
        k[2]->Height = 30;  // centre 20, bottom 35
        a->AutoSort = m.mode;
        AutoSortChildren(a);
        EXPECT_EQ(lookups_of(a), m.want);
        DeleteSlice(a, 0);
    }
    expect_quiet();
}

// Sorting a list that is already in order must leave the links intact, and must not keep a later
// sort from seeing changed values.
TEST_F(Tree, ASortAfterSortsThatChangedNothingStillReorders) {
    Slice* p = root();
    std::vector<Slice*> ch = children_at_y(p, {1, 3, 3, 8});
    for (int i = 0; i < 3; i++) YSortChildSlices(p);
    EXPECT_EQ(lookups_of(p), (std::vector<int32_t>{1, 2, 3, 4})) << "in order already: kept";
    // The last child and the backward links are checked besides the order, since a sort has to
    // keep them in step with it.
    EXPECT_EQ(p->LastChild, ch[3]);
    EXPECT_EQ(ch[3]->PrevSibling, ch[2]);
    ch[3]->Y = 2;
    // The Y values are now 1, 3, 3, 2: the last child moves to second place and the two 3s keep
    // their order.
    YSortChildSlices(p);
    EXPECT_EQ(lookups_of(p), (std::vector<int32_t>{1, 4, 2, 3}));
    EXPECT_EQ(p->LastChild, ch[2]);
    EXPECT_EQ(p->NumChildren, 4);
    // With 9, 3, 3, 2 the first child must go to the end, so the parent's FirstChild has to change
    // as well.
    ch[0]->Y = 9;  // the first one this time
    p->AutoSort = SLAUTOSORTY;
    AutoSortChildren(p);
    EXPECT_EQ(lookups_of(p), (std::vector<int32_t>{4, 2, 3, 1}));
    EXPECT_EQ(p->FirstChild, ch[3]);
    // The new first child stood in the middle before, so its link to a previous sibling must have
    // been cleared.
    EXPECT_EQ(ch[3]->PrevSibling, nullptr);

    Slice* s = root();
    std::vector<Slice*> cs = children_at_y(s, {0, 0});
    cs[0]->Sorter = 1;
    cs[1]->Sorter = 2;
    CustomSortChildSlices(s, true);
    EXPECT_EQ(lookups_of(s), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(cs[0]->Sorter, 0) << "keys in order are wiped all the same";
    EXPECT_EQ(cs[1]->Sorter, 0);
    expect_quiet();
}

using DeletingAndHandles = SliceTest;

// A context that says when it is destroyed.
int contexts_destroyed = 0;
// Counts itself when destroyed, so a test can see that deleting a slice also deletes its context.
// The slice owns the object once it is stored in Context.
struct CountingContext : SLICECONTEXT {
    explicit CountingContext(std::string n) : name(std::move(n)) {}
    ~CountingContext() override { contexts_destroyed++; }
    std::string DESCRIPTION() override { return name; }
    std::string name;
};

// Deletion takes the whole subtree: the handle entries and contexts of parent and child go
// together, and the caller's pointer becomes null.
TEST_F(DeletingAndHandles, DeletingClearsTheHandleAndNullsThePointer) {
    Slice* sl = NewSliceOfType(slContainer, nullptr, 0);
    Slice* kid = NewSliceOfType(slContainer, sl, 0);
    SET_PLOTSLICE_HANDLE(sl, 3);
    SET_PLOTSLICE_HANDLE(kid, 4);
    expect_quiet();
    // Stops the test before entries 3 and 4 are read from a table that is too short.
    ASSERT_GE(PLOTSLICES.size(), 5u);
    EXPECT_EQ(PLOTSLICES[3], sl);
    EXPECT_EQ(sl->TableSlot, 3);
    // Both handles, 3 and 4, lie below this limit, so both are counted as reusable when they are
    // cleared.
    NEXT_SLICE_HANDLE = 5;
    contexts_destroyed = 0;
    sl->Context = new CountingContext("Hero rank 0");
    kid->Context = new CountingContext("NPC ID 2");
    DeleteSlice(sl, 0);
    EXPECT_EQ(sl, nullptr);
    EXPECT_EQ(PLOTSLICES[3], nullptr);
    EXPECT_EQ(PLOTSLICES[4], nullptr) << "the subtree's handles go too";
    EXPECT_EQ(NUM_REUSABLE_SLICE_HANDLES, 2);
    EXPECT_EQ(contexts_destroyed, 2);

    // A handle at or beyond NEXT_SLICE_HANDLE is cleared but not counted.
    Slice* late = NewSliceOfType(slContainer, nullptr, 0);
    SET_PLOTSLICE_HANDLE(late, 5);
    DeleteSlice(late, 0);
    // Handle 5 is not below the limit of 5: its entry is emptied, but the count stays at 2.
    EXPECT_EQ(PLOTSLICES[5], nullptr);
    EXPECT_EQ(NUM_REUSABLE_SLICE_HANDLES, 2);

    Slice* none = nullptr;
    DeleteSlice(none, 3);  // silent
    expect_quiet();
}

TEST_F(DeletingAndHandles, CheckTableSlotOKReportsMismatches) {
    Slice* a = root();
    Slice* b = root();
    // The messages print slice addresses as decimal numbers, so the expected text is built the
    // same way.
    const std::string addr_a = std::to_string(reinterpret_cast<uintptr_t>(a));
    const std::string addr_b = std::to_string(reinterpret_cast<uintptr_t>(b));
    // A slice without a handle and a null pointer both give false, but silently; only a slot that
    // contradicts the table is reported.
    EXPECT_FALSE(CheckTableSlotOK(a)) << "handle 0";
    EXPECT_FALSE(CheckTableSlotOK(nullptr));
    expect_quiet();

    SET_PLOTSLICE_HANDLE(b, 3);
    // Written straight to the field so that a claims entry 3 while the table holds b there.
    a->TableSlot = 3;
    EXPECT_FALSE(CheckTableSlotOK(a));
    a->TableSlot = 999;  // past the table
    EXPECT_FALSE(CheckTableSlotOK(a));
    const std::vector<slicetest::Reported> got = take_reports();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].msg, "TableSlot mismatch! Slice " + addr_a + " slot is 3 which has " + addr_b);
    // A slot past the end of the table gets a message of its own and is not used to index it.
    EXPECT_EQ(got[1].msg, "TableSlot for " + addr_a + " is invalid: 999");
    for (const auto& r : got) {
        EXPECT_EQ(r.channel, "REPORTERR");
        EXPECT_EQ(r.level, 8);
    }
    EXPECT_TRUE(CheckTableSlotOK(b));

    // A failed check lets the deletion go on without touching the table.
    Slice* stray = NewSliceOfType(slContainer, nullptr, 0);
    stray->TableSlot = 3;
    // Deletion runs the same check, which accounts for the single report below. Entry 3 belongs to
    // b and must survive.
    DeleteSlice(stray, 0);
    EXPECT_EQ(stray, nullptr);
    EXPECT_EQ(PLOTSLICES[3], b);
    EXPECT_EQ(take_reports().size(), 1u);
    // a still claims slot 999. It is set back to 0 so that deleting a later raises no report.
    a->TableSlot = 0;
}

// Goes through growth of the table, calls refused with a bug report, handles refused with a log
// line, and an entry that is already in use.
TEST_F(DeletingAndHandles, SetPlotsliceHandleGrowsAndRefuses) {
    Slice* a = root();
    Slice* b = root();
    Slice* c = root();
    // A table whose last handle is 128 grows to 500 * 1.5 + 32 for handle 500.
    PLOTSLICES.assign(129, nullptr);
    SET_PLOTSLICE_HANDLE(a, 500);
    // 500 * 1.5 + 32 = 782 is the new last handle, and entry 0 makes 783 entries.
    EXPECT_EQ(PLOTSLICES.size(), 783u);
    EXPECT_EQ(PLOTSLICES[500], a);
    EXPECT_EQ(a->TableSlot, 500);
    expect_quiet();

    struct Bug {
        Slice* sl;
        int32_t handle;
        const char* msg;
    };
    // The second case passes a, which already has handle 500. It must keep that handle, and
    // neither call may fill the entry it names.
    const Bug bugs[] = {{nullptr, 2, "set_plotslice_handle null ptr"},
                        {a, 41, "set_plotslice_handle shouldn't be called on a slice with existing TableSlot"}};
    for (const Bug& bug : bugs) {
        SCOPED_TRACE(bug.msg);
        SET_PLOTSLICE_HANDLE(bug.sl, bug.handle);
        EXPECT_EQ(take("showbug"), std::vector<std::string>{bug.msg});
        EXPECT_EQ(PLOTSLICES[bug.handle], nullptr);
    }
    EXPECT_EQ(a->TableSlot, 500);

    // A saved tree's handle outside 1..1000000 is logged and not restored.
    for (int32_t handle : {0, -3, 1000001, 2000000000}) {
        SCOPED_TRACE(handle);
        SET_PLOTSLICE_HANDLE(b, handle);
        EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"Slice handle " + std::to_string(handle) +
                                                          " of a saved slice not restored: outside 1 to 1000000"});
        EXPECT_EQ(b->TableSlot, 0);
    }
    // The size is unchanged, so a refused handle does not grow the table, not even 2000000000.
    EXPECT_EQ(PLOTSLICES.size(), 783u);
    SET_PLOTSLICE_HANDLE(b, 1000000);
    // The largest permitted handle still follows the growth rule: 1000000 * 1.5 + 32 = 1500032 is
    // the last handle, one less than the size.
    EXPECT_EQ(PLOTSLICES.size(), 1500033u);
    EXPECT_EQ(PLOTSLICES[1000000], b);

    // An entry in use goes to the slice restored into it, with a bug report.
    SET_PLOTSLICE_HANDLE(c, 500);
    EXPECT_EQ(take("showbug"), std::vector<std::string>{"set_plotslice_handle: non-empty plotslices(500)"});
    EXPECT_EQ(PLOTSLICES[500], c);
    EXPECT_EQ(c->TableSlot, 500);
    // a still names slot 500, which is c's now. Without this reset, deleting a would report a
    // mismatch.
    a->TableSlot = 0;
}

// A non-zero second argument makes DeleteSlice log each slice it deletes, with type and lookup
// code, one blank deeper for each level.
TEST_F(DeletingAndHandles, DebugDepthLogsTheTreeIndented) {
    // 1 and -1 both start without an indent. The code is 0 here, so nothing follows the blank
    // after the type.
    for (int32_t depth : {1, -1}) {
        SCOPED_TRACE(depth);
        Slice* box = NewSliceOfType(slContainer, nullptr, 0);
        NewSliceOfType(slText, box, 0);
        DeleteSlice(box, depth);
        EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{"Container ", " Text "}));
    }
    Slice* deeper = NewSliceOfType(slContainer, nullptr, -100005);
    NewSliceOfType(slMap, NewSliceOfType(slGrid, deeper, 7), -101003);
    // A depth of 2 starts with one blank. Built-in codes are logged by name, such as script_layer,
    // and other codes as plain numbers.
    DeleteSlice(deeper, 2);
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{" Container script_layer", "  Grid 7",
                                                       "   Map map_layer3"}));
}

// The slice takes over the donor's type and hooks but keeps its own position, lookup code, handle,
// parent and children. The donor is used up.
TEST_F(DeletingAndHandles, ReplaceSliceTypeKeepsPlaceAndRefusesParentedDonors) {
    Slice* top = root();
    Slice* sl = NewSliceOfType(slContainer, top, 12);
    sl->X = 7;
    sl->Y = -3;
    Slice* kid = NewSliceOfType(slContainer, sl, 0);
    SET_PLOTSLICE_HANDLE(sl, 2);

    Slice* parented = NewSliceOfType(slGrid, top, 0);
    // ReplaceSliceType works on the caller's pointer, so a second variable is passed and then
    // compared, to show that a refusal leaves it alone.
    Slice* held = parented;
    ReplaceSliceType(sl, held);
    EXPECT_EQ(take("DEBUG"),
              std::vector<std::string>{"ReplaceSliceType: Only works with orphaned slices"});
    EXPECT_EQ(held, parented);
    EXPECT_EQ(sl->SliceType, slContainer);

    Slice* donor = NewSliceOfType(slLine, nullptr, 99);
    NewSliceOfType(slContainer, donor, 0);  // deleted with the donor
    donor->Draw = slicetest::fill_own_colour;
    ReplaceSliceType(sl, donor);
    EXPECT_EQ(donor, nullptr);
    EXPECT_EQ(sl->SliceType, slLine);
    // Draw came from the donor. The donor's lookup code 99 did not: the slice still has 12.
    EXPECT_EQ(sl->Draw, slicetest::fill_own_colour);
    EXPECT_EQ(sl->X, 7);
    EXPECT_EQ(sl->Y, -3);
    EXPECT_EQ(sl->Lookup, 12);
    EXPECT_EQ(sl->TableSlot, 2);
    EXPECT_EQ(children_of(sl), std::vector<Slice*>{kid});
    EXPECT_EQ(sl->Parent, top);
    expect_quiet();
}

using Finding = SliceTest;

// The search goes depth first and includes the start slice. A type of -1 accepts any type, while
// code 0 means no code and matches nothing.
TEST_F(Finding, LookupIsPreOrderAndCodeZeroFindsNothing) {
    Slice* top = root();
    Slice* first = NewSliceOfType(slContainer, top, 0);
    Slice* deep = NewSliceOfType(slText, first, 30);
    Slice* second = NewSliceOfType(slContainer, top, 30);
    EXPECT_EQ(LookupSlice(0, top, -1), nullptr) << "even though slices with code 0 exist";
    EXPECT_EQ(LookupSlice(30, top, -1), deep) << "a parent's subtree before its next sibling";
    // The type filter passes over the Text slice with the same code and goes on to the Container
    // behind it.
    EXPECT_EQ(LookupSlice(30, top, slContainer), second);
    EXPECT_EQ(LookupSlice(30, top, slGrid), nullptr);
    EXPECT_EQ(LookupSlice(30, second, -1), second) << "the start slice itself counts";
    expect_quiet();
}

TEST_F(Finding, LookupSliceSafeMakesTheMissingSlice) {
    Slice* top = root();
    NewSliceOfType(slContainer, top, 0);
    // With no type asked for, the missing slice is made as a Container, appended to the start
    // slice and given the code that was looked for.
    Slice* made = LookupSliceSafe(-100005, top, -1);
    EXPECT_EQ(take("DEBUG"),
              std::vector<std::string>{
                  "Builtin slice collection missing any slice with lookup code -100005"});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->SliceType, slContainer);
    EXPECT_EQ(made->Lookup, -100005);
    EXPECT_EQ(top->LastChild, made);
    // The second call finds the slice the first one made, so nothing is logged and no duplicate
    // appears.
    EXPECT_EQ(LookupSliceSafe(-100005, top, -1), made);
    expect_quiet();
    Slice* grid = LookupSliceSafe(8, top, slGrid);
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{
                                 "Builtin slice collection missing Grid slice with lookup code 8"});
    // When a type is asked for, the new slice is of that type.
    EXPECT_EQ(grid->SliceType, slGrid);
}

TEST_F(Finding, WalksStayInsideTheSubtree) {
    Slice* outside = root();
    Slice* top = NewSliceOfType(slContainer, outside, 0);
    Slice* a = NewSliceOfType(slContainer, top, 1);
    Slice* a1 = NewSliceOfType(slContainer, a, 2);
    Slice* a11 = NewSliceOfType(slContainer, a1, 3);
    Slice* b = NewSliceOfType(slContainer, top, 4);
    NewSliceOfType(slContainer, outside, 5);  // after top: must not be reached
    std::vector<Slice*> walked;
    // Passing top as the current slice starts the walk at its first child. The walk ends with null
    // once top's last descendant is done.
    for (Slice* sl = NextDescendent(top, top); sl; sl = NextDescendent(sl, top))
        walked.push_back(sl);
    // After a11, which has no child and no sibling, the walk climbs two levels and goes on with
    // a's sibling b.
    EXPECT_EQ(walked, (std::vector<Slice*>{a, a1, a11, b}));
    EXPECT_EQ(NextDescendent(nullptr, top), nullptr);
    EXPECT_EQ(FindRootSlice(a11), outside);
    EXPECT_EQ(FindRootSlice(outside), outside);
    EXPECT_EQ(FindRootSlice(nullptr), nullptr);
    EXPECT_EQ(SliceIndexAmongSiblings(b), 1);
    // A root and a null pointer both give 0, the same as a first child, so the result alone does
    // not tell them apart.
    EXPECT_EQ(SliceIndexAmongSiblings(outside), 0);
    EXPECT_EQ(SliceIndexAmongSiblings(nullptr), 0);
    EXPECT_EQ(SliceChildByIndex(top, 1), b);
    // An index one past the end gives null, and so does a negative one below.
    EXPECT_EQ(SliceChildByIndex(top, 2), nullptr);
    EXPECT_EQ(SliceChildByIndex(top, -1), nullptr);
    expect_quiet();

    // A slice that names a parent which does not list it.
    Slice* stray = NewSliceOfType(slContainer, nullptr, 0);
    // Only the child's side of the link is set, so the search among top's children cannot find it.
    // The answer is 0, with a bug report.
    stray->Parent = top;
    EXPECT_EQ(SliceIndexAmongSiblings(stray), 0);
    EXPECT_EQ(take("showbug"), std::vector<std::string>{"slice not a child of its parent"});
    // The one-sided link is undone before the deletion, so that the slice is not taken for a child
    // of top.
    stray->Parent = nullptr;
    DeleteSlice(stray, 0);
}

// Each accessor touches just the field it names; nothing is laid out or recalculated as a side
// effect.
TEST_F(Finding, AccessorsReadAndWriteOneField) {
    Slice* p = root();
    Slice* sl = slicetest::SliceTest::child(p, 3, 4, 5, 6);
    // Set by hand to values that do not follow from the position, so that a recalculation by any
    // setter would show in the ScreenPos check.
    sl->ScreenX = 30;
    sl->ScreenY = 40;
    EXPECT_EQ(SliceGetParent(sl), p);
    EXPECT_EQ(SliceGetFirstChild(p), sl);
    EXPECT_EQ(SliceGetLastChild(p), sl);
    EXPECT_EQ(SliceGetNextSibling(sl), nullptr);
    EXPECT_EQ(SliceGetPrevSibling(sl), nullptr);
    EXPECT_EQ(SliceGetNumChildren(p), 1);
    EXPECT_EQ(SliceGetX(sl), 3);
    EXPECT_EQ(SliceGetY(sl), 4);
    EXPECT_EQ(SliceGetWidth(sl), 5);
    EXPECT_EQ(SliceGetHeight(sl), 6);
    EXPECT_EQ(SliceGetScreenX(sl), 30);
    EXPECT_EQ(SliceGetScreenY(sl), 40);
    SliceSetX(sl, -1);
    SliceSetY(sl, -2);
    SliceSetWidth(sl, 8);
    SliceSetHeight(sl, 9);
    SliceSetVisibility(sl, false);
    SliceSetPaused(sl, true);
    SliceSetClipping(sl, true);
    EXPECT_EQ(sl->Pos(), XYPAIR(-1, -2));
    EXPECT_EQ(sl->Size(), XYPAIR(8, 9));
    EXPECT_EQ(sl->ScreenPos(), XYPAIR(30, 40)) << "setters do not recompute screen positions";
    // The setters take a bool and store the engine's YES or NO.
    EXPECT_EQ(sl->Visible, NO);
    EXPECT_EQ(sl->Paused, YES);
    EXPECT_EQ(sl->Clip, YES);
    EXPECT_FALSE(SliceIsVisible(sl));
    EXPECT_TRUE(SliceIsPaused(sl));
    EXPECT_TRUE(SliceIsClipping(sl));
}

// Fill switches filling on and FillMode chooses the axes. With Fill at NO the mode has no effect,
// even SLICEFILLFULL.
TEST_F(Finding, FillFlagsFollowTheFillMode) {
    struct Case {
        int32_t fill;
        FILLMODES mode;
        bool horiz, vert;
    };
    const Case cases[] = {
        {NO, SLICEFILLFULL, false, false},  {YES, SLICEFILLFULL, true, true},
        {YES, SLICEFILLHORIZ, true, false}, {YES, SLICEFILLVERT, false, true},
        {5, SLICEFILLHORIZ, true, false},
    };
    Slice sl;
    for (const Case& c : cases) {
        sl.Fill = c.fill;
        sl.FillMode = c.mode;
        EXPECT_EQ(sl.FillHoriz(), c.horiz);
        EXPECT_EQ(sl.FillVert(), c.vert);
    }
}

using PointerTables = SliceTest;

// Lists of slices find their entries through these compare functions, so two pointers that differ
// in any bit must compare as different.
TEST_F(PointerTables, DistinctPointersNeverCompareEqual) {
    // Two pointers that agree in their low four bytes.
    const uintptr_t low = 0x12345678u;
    // These are made-up addresses, 0x10012345678 and 0x20012345678, used only as values and never
    // followed. The shift by 40 needs a uintptr_t of 64 bits.
    Slice* p1 = reinterpret_cast<Slice*>(low | (uintptr_t{1} << 40));
    Slice* p2 = reinterpret_cast<Slice*>(low | (uintptr_t{2} << 40));
    EXPECT_EQ(TYPE_TBL_SLICE_PTR.element_len, sizeof(Slice*));
    EXPECT_EQ(TYPE_TBL_SLICECONTEXT_PTR.element_len, sizeof(SLICECONTEXT*));
    EXPECT_STREQ(TYPE_TBL_SLICE_PTR.name, "Slice ptr");
    EXPECT_STREQ(TYPE_TBL_SLICECONTEXT_PTR.name, "SliceContext ptr");
    // The two differ by 2 to the power of 40, whose low 32 bits are all zero. A comparison of the
    // first four bytes, or a difference cut to 32 bits, would call them equal.
    EXPECT_NE(SLICE_PTR_COMPARE_FUNC(&p1, &p2), 0);
    EXPECT_EQ(SLICE_PTR_COMPARE_FUNC(&p1, &p1), 0);
    SLICECONTEXT* c1 = reinterpret_cast<SLICECONTEXT*>(p1);
    SLICECONTEXT* c2 = reinterpret_cast<SLICECONTEXT*>(p2);
    EXPECT_NE(SLICECONTEXT_PTR_COMPARE_FUNC(&c1, &c2), 0);

    // Through a vector: find tells the two apart, copies hold the whole value.
    Slice** vec = nullptr;
    V_NEW(vec, 0, 2);
    v_append(vec, p1);
    v_append(vec, p2);
    // Index 1 is the right place; a comparison of the low half alone would stop at p1 and give 0.
    EXPECT_EQ(array_find(vec, &p2), 1);
    // The copy is a box that holds the pointer value, not a copy of a slice. SLICE_PTR_DELETE
    // frees only the box, which matters here since p2 points at no real slice.
    void* box = SLICE_PTR_COPY(&p2);
    EXPECT_EQ(*static_cast<Slice**>(box), p2);
    SLICE_PTR_DELETE(box);
    // Deleting a null box is allowed and does nothing.
    SLICE_PTR_DELETE(nullptr);
    Slice* copied = nullptr;
    // Writes into a variable that already exists, so unlike the box above there is nothing to free
    // afterwards.
    SLICE_PTR_COPYCONSTR_FUNC(&copied, &p1);
    EXPECT_EQ(copied, p1);
    v_free(vec);
    // v_free also nulls the variable it is given, which keeps the freed vector from being used
    // again through it.
    EXPECT_EQ(vec, nullptr);
}

}  // namespace
