// Class slices: the empty class registry, the base class's behaviour through
// the forwarding hooks, and a class of the test's own that overrides them.
#include "slices/classslice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "container_slices_testing.h"

namespace {

using slicetest::coloured;
using slicetest::Painting;
using slicetest::SliceTest;

using ClassSlice = slicetest::ContainerSliceTest;

// Checks class slices from name lookup to disposal: failed lookups leave a container untouched,
// the base class draws like a container, and the slice's hooks forward to an object that the slice
// owns. NewClassSlice takes that object as a unique_ptr, and ClassInst() gives access to it
// afterwards. Counting writes each forwarded call into a vector held by the test, which makes the
// order of calls visible. The last test calls the hooks directly with no object or no node and
// reads the debug log.
TEST_F(ClassSlice, NoNameIsAClass) {
    Slice* sl = NewSliceOfType(slContainer, root(), 0);
    for (const char* name : {"", "Foo", "CLASSSLICE", "Special"}) {
        EXPECT_FALSE(InitClassSliceByName(sl, name)) << name;
        EXPECT_EQ(sl->SliceType, slContainer);
        EXPECT_EQ(sl->SliceData, nullptr);
        EXPECT_EQ(sl->Draw, nullptr);
        EXPECT_EQ(sl->ChildDraw, DefaultChildDraw);
        EXPECT_EQ(sl->ChildRefresh, DefaultChildRefresh);
        EXPECT_EQ(sl->Dispose, DisposeNullSlice);
    }
    EXPECT_FALSE(InitClassSliceByName(nullptr, "Foo"));
    expect_quiet();
}

TEST_F(ClassSlice, TheBaseClassPlacesAndDrawsChildrenAsAContainer) {
    // One builder serves both the container and the class slice, so a difference between the two
    // pages can't come from the setup. The 200 wide child overruns its 100 wide parent to bring
    // the clip into the comparison.
    auto build = [&](Slice* top) {
        top->X = 7;
        top->Y = 9;
        top->Width = 100;
        top->Height = 80;
        top->PaddingLeft = 3;
        top->Clip = YES;
        coloured(SliceTest::child(top, 5, 5, 30, 30), 20);
        Slice* mid = coloured(SliceTest::child(top, 0, 0, 200, 10), 21);
        mid->AlignVert = ALIGNBOTTOM;
        mid->AnchorVert = ALIGNBOTTOM;
        coloured(SliceTest::child(mid, 2, 0, 4, 4), 22);
    };
    Slice* container = root();
    build(container);
    DrawSlice(container, page());
    const Painting as_container = slicetest::snapshot(page_frame());
    // The first child starts at 7 + 3 padding + 5 = 15 across and 9 + 5 = 14 down. Finding its
    // colour there shows that the snapshot isn't a blank page.
    EXPECT_EQ(pixel(10 + 5, 9 + 5), 20);

    // Without this the container's pixels would still be on the page and the comparison could pass
    // with nothing drawn.
    FRAME_CLEAR(page_frame(), 0);
    Slice* holder = root();
    Slice* cls = NewClassSlice(holder, std::make_unique<CLASSSLICE>());
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->SliceType, slSpecial);
    EXPECT_NE(cls->ClassInst(), nullptr);
    EXPECT_EQ(cls->Draw, DrawClassSlice);
    build(cls);
    DrawSlice(holder, page());
    slicetest::expect_page(page_frame(), as_container, "base class slice");
    expect_quiet();

    Slice* copy = CloneSliceTree(cls, false, true);
    EXPECT_EQ(take("showerror"), std::vector<std::string>{"This ClassSlice can't be cloned"});
    DeleteSlice(copy);
    // Calling the object's own methods reaches the base class's error message even with a null
    // node; the SaveClassSlice hook stops earlier and logs the null instead.
    cls->ClassInst()->SAVE(cls, nullptr);
    cls->ClassInst()->LOAD(cls, nullptr);
    EXPECT_EQ(take("showerror"), (std::vector<std::string>{"This ClassSlice can't be saved",
                                                           "This ClassSlice can't be loaded"}));
}

// A class of the test's own: counts what reaches it and lays its children
// out in a row.
struct Counting : CLASSSLICE {
    // Borrowed, not owned: the vector must outlive the slice, because the destructor still writes
    // to it.
    std::vector<std::string>* calls;
    explicit Counting(std::vector<std::string>* c) : calls(c) {}
    ~Counting() override { calls->push_back("destroyed"); }
    void INITIALIZE(Slice* sl) override {
        // Records the type as it stands during the call, which shows that the type is set before
        // INITIALIZE runs.
        calls->push_back("initialize " + std::to_string(sl->SliceType));
    }
    void DRAW(Slice* sl, int32_t page) override {
        calls->push_back("draw");
        RECTANGLE(sl->ScreenX, sl->ScreenY, 2, 2, 99, page);
    }
    void CHILDRENREFRESH(Slice* par) override {
        calls->push_back("children");
        // Starts at the parent's screen position, so that must already be worked out. With two
        // children 10 wide and the parent at 50, they land at 50 and 60.
        int32_t x = par->ScreenX;
        for (Slice* ch = par->FirstChild; ch; ch = ch->NextSibling) {
            ch->ScreenX = x;
            ch->ScreenY = par->ScreenY;
            x += ch->Width;
        }
    }
    // Empty, so a refresh of a single child leaves the position that the row layout gave it.
    void CHILDREFRESH(Slice*, Slice*, int32_t, bool) override {}
};

TEST_F(ClassSlice, HooksForwardToTheObjectWhichTheSliceOwns) {
    std::vector<std::string> calls;
    Slice* sl = NewClassSlice(root(), std::make_unique<Counting>(&calls));
    EXPECT_EQ(calls, std::vector<std::string>{"initialize 1"}) << "after the type is set";
    sl->X = 50;
    sl->Y = 60;
    Slice* a = coloured(SliceTest::child(sl, 0, 0, 10, 5), 31);
    Slice* b = coloured(SliceTest::child(sl, 0, 0, 10, 5), 32);
    // Drops the "initialize" entry so that the next check sees just what drawing causes.
    calls.clear();
    DrawSlice(sl, page());
    EXPECT_EQ(calls, (std::vector<std::string>{"draw", "children"}));
    EXPECT_EQ(a->ScreenPos(), XYPAIR(50, 60));
    EXPECT_EQ(b->ScreenPos(), XYPAIR(60, 60));
    // DRAW painted this pixel 99 first; the child's 31 on top confirms the order.
    EXPECT_EQ(pixel(50, 60), 31) << "children drawn over the class's own drawing";
    EXPECT_EQ(pixel(61, 62), 32);
    calls.clear();
    DeleteSlice(sl);
    // One entry means that deleting the slice destroys the object exactly once.
    EXPECT_EQ(calls, std::vector<std::string>{"destroyed"});
    expect_quiet();
}

TEST_F(ClassSlice, MissingObjectsAndNodesAreLogged) {
    Slice plain;
    DrawClassSlice(&plain, page());
    CloneClassSlice(nullptr, &plain);
    SaveClassSlice(&plain, nullptr);
    LoadClassSlice(&plain, nullptr);
    ClassChildRefresh(&plain, nullptr, 0, false);
    ClassChildrenRefresh(nullptr);
    ClassChildDraw(&plain, page());
    // Disposing of a slice without an object, or of a null slice, is accepted silently: neither
    // call adds a line to the log expected below.
    DisposeClassSlice(&plain);
    DisposeClassSlice(nullptr);
    EXPECT_EQ(take("DEBUG"),
              (std::vector<std::string>{
                  "DrawClassSlice null ptr", "CloneClassSlice null ptr", "SaveClassSlice null ptr",
                  "LoadClassSlice null ptr", "ClassSliceChildRefresh null ptr",
                  "ClassSliceChildrenRefresh null ptr", "ClassSliceChildDraw null ptr"}));

    Slice* sl = NewClassSlice(root(), std::make_unique<CLASSSLICE>());
    // Here the object exists and just the node is null, which is enough for the hook to log and
    // return.
    SaveClassSlice(sl, nullptr);
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"SaveClassSlice null ptr"});
    // Fills in the hooks and the type but attaches no object, so SliceData stays null.
    InitClassSlicePtrs(&plain);
    EXPECT_EQ(plain.ChildrenRefresh, ClassChildrenRefresh);
    EXPECT_EQ(plain.SliceType, slSpecial);
    EXPECT_EQ(plain.SliceData, nullptr);
}

}  // namespace
