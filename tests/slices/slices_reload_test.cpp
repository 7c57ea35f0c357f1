// Slice trees as RELOAD documents: what is written is read back by the
// independent decoder (tests/storage/reload_dump.py) and compared with node
// lists written by hand; what is loaded comes from files made by the
// toolkit's own RELOAD writer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/debuglog.h"
#include "slices/shapeslices.h"
#include "slices/slicetypes_testing.h"
#include "slices/textslice.h"
#include "storage/reload.h"
#include "support/reload_writer.h"

namespace {

using qeltest::ReloadNode;
using qeltest::TempDir;
using slicetest::TypedSliceTest;

// Both helpers go through a file in dir_ and compare nothing themselves: saved() turns a slice
// tree into decoder lines, loaded() turns a hand-built node document into a slice tree. Each
// helper reuses one fixed file name, so a second call in a test overwrites the file of the first.
class SliceFiles : public TypedSliceTest {
  protected:
    // The decoder's node list of sl saved to a file.
    std::vector<std::string> saved(Slice* sl, bool handles = false) {
        const std::string file = dir_.file("saved.slice");
        SliceSaveToFile(sl, file, handles);
        // Each line gives depth, name, kind and value: "1 w I 0" is a node at depth 1 named w that
        // holds the integer 0. S marks a string and N a node without a value; the root's name is
        // empty, which leaves two spaces in "0  N".
        return qeltest::decoded_tree(file, dir_);
    }
    // A new Container root loaded from the document root.
    Slice* loaded(const ReloadNode& doc, bool handles = false) {
        const std::string file = dir_.file("load.slice");
        qeltest::write_reload(file, doc);
        // Container is only the starting type. Loading replaces it with the type the document
        // names, so a Rectangle document turns this same slice into a slRectangle.
        Slice* sl = root(slContainer);
        SliceLoadFromFile(sl, file, handles);
        return sl;
    }
    // "vis" is given explicitly because a slice without that node loads as invisible. An empty
    // type leaves the "type" node out altogether instead of writing an empty one.
    static ReloadNode slice_node(const std::string& type) {
        ReloadNode n("");
        n.add(ReloadNode("vis").integer(-1));
        if (!type.empty()) n.add(ReloadNode("type").text(type));
        return n;
    }
    // GoogleTest builds a new fixture object for each test, so files of one test are not seen by
    // the next.
    TempDir dir_;
};

// getline drops the line ends, so the result compares directly with what saved() returns.
std::vector<std::string> golden_lines(const std::string& name) {
    std::istringstream in(qeltest::read_text(std::string(QEL_TEST_SOURCE_DIR) + "/slices/golden/" + name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The hand-written list comes before the round trip because a mistake shared by saver and loader
// would cancel out in a round trip alone.
TEST_F(SliceFiles, TheRectangleWithTextExampleSavesAsWrittenByHand) {
    Slice* rect = root(slRectangle);
    rect->Lookup = 5;
    rect->X = 10;
    rect->Y = 20;
    rect->Width = 100;
    rect->Height = 40;
    ChangeRectangleSlice(rect, 1);
    TextSliceData text;
    text.S = "Hi";
    Slice* hi = NewTextSlice(rect, text);
    // This width is deliberately not the one that measuring gives: after loading, the two
    // characters of "Hi" are 16 wide, while the height of 10 comes back unchanged.
    hi->Width = 40;
    hi->Height = 10;
    const std::vector<std::string> golden = golden_lines("rectangle_with_text.nodes");
    EXPECT_EQ(saved(rect), golden);
    expect_quiet();

    // Loading re-measures the text: only its "w" differs when saved again.
    const std::string file = dir_.file("example.slice");
    SliceSaveToFile(rect, file, false);
    Slice* back = root(slContainer);
    SliceLoadFromFile(back, file, false);
    ASSERT_EQ(back->SliceType, slRectangle);
    ASSERT_NE(back->FirstChild, nullptr);
    EXPECT_EQ(back->FirstChild->Width, 16);
    EXPECT_EQ(back->FirstChild->Height, 10);
    std::vector<std::string> again = golden;
    again[11] = "3 w I 16";
    EXPECT_EQ(saved(back), again);

    // A default visible Container: the three properties that are always written, and its type.
    Slice* plain = root(slContainer);
    EXPECT_EQ(saved(plain), (std::vector<std::string>{"0  N", "1 w I 0", "1 h I 0", "1 vis I -1",
                                                      "1 type S Container"}));
    expect_quiet();
}

// The first half changes one Container step by step and saves it after each step. The second half
// loads sparse documents, because what is left out when saving must match what an absent node
// means when loading.
TEST_F(SliceFiles, WhatIsWrittenAndWhatAbsentNodesLoadAs) {
    Slice* sl = root(slContainer);
    // ALIGNLEFT has to be written, as 0, because an absent "clamph" loads as ALIGNNONE. ClampVert
    // holds that default and so produces no line.
    sl->ClampHoriz = ALIGNLEFT;
    sl->ClampVert = ALIGNNONE;
    sl->Targ = XYPAIR(30, 40);
    // With no ticks left the target is not saved, although Targ itself is not zero.
    sl->TargTicks = 0;
    sl->Visible = NO;
    sl->Extra[2] = -7;
    EXPECT_EQ(saved(sl), (std::vector<std::string>{"0  N", "1 w I 0", "1 h I 0", "1 vis I 0",
                                                   "1 clamph I 0", "1 extra2 I -7",
                                                   "1 type S Container"}));
    sl->TargTicks = 3;
    sl->Targ = XYPAIR(0, 40);
    const std::vector<std::string> timed = saved(sl);
    EXPECT_EQ(std::vector<std::string>(timed.begin() + 4, timed.begin() + 6),
              (std::vector<std::string>{"1 ty I 40", "1 ttick I 3"}));
    sl->TableSlot = 9;
    // The handle is written after the type, and only when handles are asked for; the save without
    // them ends at the type again.
    const std::vector<std::string> handles = saved(sl, true);
    EXPECT_EQ(handles.back(), "1 tableslot_handle I 9");
    EXPECT_EQ(saved(sl).back(), "1 type S Container");
    // Slot 9 was set on the slice alone and was never entered in PLOTSLICES. Deleting a slice with
    // such a slot makes CheckTableSlotOK report an error, so it is taken back here.
    sl->TableSlot = 0;

    // A node of nothing but a type: every default.
    Slice* bare = loaded(ReloadNode("").add(ReloadNode("type").text("Container")));
    EXPECT_EQ(bare->ClampHoriz, ALIGNNONE);
    EXPECT_EQ(bare->ClampVert, ALIGNNONE);
    EXPECT_EQ(bare->Visible, NO);
    EXPECT_EQ(bare->Width, 0);
    // Flags read as YES from any non-zero value, integers as their low 32 bits.
    Slice* odd = loaded(ReloadNode("")
                            .add(ReloadNode("vis").integer(5))
                            .add(ReloadNode("x").integer(0x100000002LL))
                            .add(ReloadNode("clamph").integer(0))
                            .add(ReloadNode("type").text("Root")));
    EXPECT_EQ(odd->Visible, YES);
    // 0x100000002 is 2 to the power of 32 plus 2, so its low 32 bits are 2.
    EXPECT_EQ(odd->X, 2);
    EXPECT_EQ(odd->ClampHoriz, ALIGNLEFT);
    // "Root" is an accepted name for slSpecial. A bad name would leave the same type behind, but
    // with reports, which the quiet check below rules out.
    EXPECT_EQ(odd->SliceType, slSpecial);
    expect_quiet();
}

// All four children come into being as slices. A bad type or class ends the loading of that one
// child, and the loader goes on with the next sibling.
TEST_F(SliceFiles, BadTypesAndClassesStopOnlyTheirOwnSubtree) {
    ReloadNode children("children");
    ReloadNode bogus = slice_node("Bogus");
    bogus.add(ReloadNode("x").integer(3));
    // This valid Container below the bad slice is there to be skipped: kids[0] must end up with no
    // children.
    bogus.add(ReloadNode("children").add(slice_node("Container")));
    children.add(bogus);
    children.add(slice_node(""));  // no type at all
    // The type is valid here and only the class is unknown, which gives a message of its own.
    children.add(slice_node("Special").add(ReloadNode("class").text("Foo")));
    children.add(slice_node("Rectangle"));
    Slice* sl = loaded(slice_node("Container").add(children));
    const std::vector<Slice*> kids = slicetest::children_of(sl);
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[0]->X, 3);  // the common properties were read
    EXPECT_EQ(kids[0]->NumChildren, 0);
    EXPECT_EQ(kids[0]->SliceType, slSpecial);  // NewSlice's type, kept
    EXPECT_EQ(kids[3]->SliceType, slRectangle);
    const std::vector<slicetest::Reported> got = take_reports();
    std::vector<std::string> lines;
    // Channel, level and text are joined so that one comparison checks all three, as well as the
    // order and the number of reports.
    for (const auto& r : got) lines.push_back(r.channel + " " + std::to_string(r.level) + " " + r.msg);
    // The log's lines are gathered after the reports.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "REPORTERR 7 Could not load slice: invalid type Bogus",
                         "REPORTERR 7 Could not load slice: invalid type ",
                         "REPORTERR 7 Could not load slice: invalid class Foo",
                         "DEBUG 0 Error: Unrecognized slice name \"Bogus\"",
                         "DEBUG 0 Error: Unrecognized slice name \"\"",
                     }));
}

TEST_F(SliceFiles, ATypeWithoutItsModuleLoadsThroughItsEmptyEntry) {
    // Empty braces null both members of the entry, the constructor and the type table, so the
    // slice is made without data of its own.
    slice_type_hooks.types[slGrid] = {};  // as though Grid had no module
    ReloadNode grid = slice_node("Grid");
    // "rows" belongs to Grid alone. With no Load hook of Grid to read it, it is dropped and is
    // missing from the second save, while the common property "w" survives.
    grid.add(ReloadNode("rows").integer(4));
    grid.add(ReloadNode("w").integer(30));
    // The child's type still has its module, so its "col" is read even though the parent's own
    // data is not.
    grid.add(ReloadNode("children").add(slice_node("Line").add(ReloadNode("col").integer(6))));
    Slice* sl = loaded(grid);
    EXPECT_EQ(sl->SliceType, slGrid);
    EXPECT_EQ(sl->SliceData, nullptr);
    EXPECT_EQ(sl->Width, 30);
    ASSERT_NE(sl->FirstChild, nullptr);
    EXPECT_EQ(sl->FirstChild->LineData()->Col, 6);
    // Saved again: its common properties and type, nothing of its own.
    EXPECT_EQ(saved(sl), (std::vector<std::string>{"0  N", "1 w I 30", "1 h I 0", "1 vis I -1", "1 type S Grid",
                                                   "1 children N", "2  N", "3 w I 0", "3 h I 0", "3 vis I -1",
                                                   "3 type S Line", "3 col I 6"}));
    expect_quiet();
}

// A damaged save can give two slices one handle: the first keeps it and
// the second gets none (logged), so that deleting either leaves the table
// naming only live slices.
TEST_F(SliceFiles, AHandleSavedTwiceGoesToTheFirstSliceOnly) {
    ReloadNode tree = slice_node("Container");
    ReloadNode children("children");
    // Both children carry handle 5. Loading takes them in stored order, which decides who gets it.
    for (int i = 0; i < 2; i++)
        children.add(slice_node("Container").add(ReloadNode("tableslot_handle").integer(5)));
    tree.add(children);
    Slice* sl = loaded(tree, true);
    ASSERT_EQ(sl->NumChildren, 2);
    Slice* first = sl->FirstChild;
    Slice* second = sl->LastChild;
    EXPECT_EQ(first->TableSlot, 5);
    EXPECT_EQ(second->TableSlot, 0);
    ASSERT_GT(PLOTSLICES.size(), 5u);
    EXPECT_EQ(PLOTSLICES[5], first);
    EXPECT_EQ(take("DEBUG"),
              std::vector<std::string>{"Slice handle 5 of a saved slice not restored: already taken"});
    // The second slice has slot 0, so its deletion must leave entry 5 alone. Deleting the first
    // one afterwards is what clears the entry.
    DeleteSlice(second);
    EXPECT_EQ(PLOTSLICES[5], first);
    DeleteSlice(first);
    EXPECT_EQ(PLOTSLICES[5], nullptr);
    expect_quiet();
}

// Targets that already hold something are logged, handles are restored only on request, and null
// arguments are logged without a crash, with the load functions giving back the caller's default.
TEST_F(SliceFiles, NonEmptyTargetsHandlesAndNullArguments) {
    RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
    RELOAD::NODE* node = RELOAD::CREATENODE(doc.get(), "");
    RELOAD::SETROOTNODE(doc.get(), node);
    RELOAD::ADDCHILD(node, RELOAD::CREATENODE(doc.get(), "a"));
    RELOAD::ADDCHILD(node, RELOAD::CREATENODE(doc.get(), "b"));
    Slice* sl = root(slContainer);
    SliceSaveToNode(sl, node, false);
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"SliceSaveToNode non-empty node has 2 children"});
    // Saving adds to the node and removes nothing: "a" and "b" stay, and a default Container
    // brings w, h, vis and type.
    EXPECT_EQ(RELOAD::NUMCHILDREN(node), 2 + 4);

    child(sl, 0, 0, 1, 1);
    SliceLoadFromNode(sl, node, false);
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"SliceLoadFromNode slice already has 1 children"});

    Slice* handled =
        loaded(slice_node("Container").add(ReloadNode("tableslot_handle").integer(7)), true);
    EXPECT_EQ(handled->TableSlot, 7);
    ASSERT_GT(PLOTSLICES.size(), 7u);
    EXPECT_EQ(PLOTSLICES[7], handled);
    // The document does name handle 8, but with handles off it is ignored and the slot stays 0.
    Slice* unhandled =
        loaded(slice_node("Container").add(ReloadNode("tableslot_handle").integer(8)), false);
    EXPECT_EQ(unhandled->TableSlot, 0);
    expect_quiet();

    SliceSaveToNode(nullptr, node);
    SliceSaveToNode(sl, nullptr);
    SliceLoadFromNode(nullptr, node);
    SliceLoadFromNode(sl, nullptr);
    SAVEPROPALWAYS(nullptr, "x", 1);
    // The defaults passed here differ from 0, NO and the empty string, so a function that returned
    // a fixed zero value would fail.
    EXPECT_EQ(LoadProp(nullptr, "x", 4), 4);
    EXPECT_EQ(LoadPropBool(nullptr, "x", YES), YES);
    EXPECT_EQ(LoadPropFloat(nullptr, "x", 1.5), 1.5);
    EXPECT_EQ(LoadPropStr(nullptr, "x", "d"), "d");
    SliceLoadFromFile(sl, dir_.file("none.slice"), false);
    const std::vector<std::string> lines = take("DEBUG");
    const std::vector<std::string> want = {
        "SliceSaveToNode null slice ptr", "SliceSaveToNode null node ptr",
        "SliceLoadFromNode null slice ptr", "SliceLoadFromNode null node ptr",
        "SaveProp null node ptr", "LoadProp null node ptr", "LoadPropBool null node ptr",
        "LoadPropFloat null node ptr", "LoadPropStr null node ptr"};
    // The nine null calls log one line each, in the order made. The missing file may log further
    // lines before its final one, so only the first nine and the last are compared.
    ASSERT_GE(lines.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9), want);
    EXPECT_EQ(lines.back(), "Reload.LoadDocument failed in SliceLoadFromFile");
}

// SAVEPROP leaves out zero and empty values, whereas SAVEPROPALWAYS writes whatever it is given.
TEST_F(SliceFiles, PropertyOperationsWriteOnlyWhatTheySay) {
    RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
    RELOAD::NODE* node = RELOAD::CREATENODE(doc.get(), "");
    SAVEPROP(node, "i", 0);
    SAVEPROP(node, "f", 0.0);
    SAVEPROP(node, "s", std::string());
    EXPECT_EQ(RELOAD::NUMCHILDREN(node), 0);
    SAVEPROPALWAYS(node, "i", 0);
    SAVEPROPALWAYS(node, "i", -3);  // replaces
    SAVEPROP(node, "f", 2.5);
    SAVEPROPALWAYS(node, "s", std::string());
    // Three nodes, i, f and s: the second write to "i" changed the existing node instead of adding
    // another.
    EXPECT_EQ(RELOAD::NUMCHILDREN(node), 3);
    EXPECT_EQ(LoadProp(node, "i"), -3);
    EXPECT_EQ(LoadPropBool(node, "i"), YES);
    EXPECT_EQ(LoadPropFloat(node, "f"), 2.5);
    // A node that exists wins over the default, whatever it holds. The next check asks for a node
    // that is absent and gets the default "x".
    EXPECT_EQ(LoadPropStr(node, "s", "x"), "");
    EXPECT_EQ(LoadPropStr(node, "none", "x"), "x");
    EXPECT_EQ(LoadProp(node, "none", 12), 12);
}

TEST_F(SliceFiles, ChildrenLoadInStoredOrderWhateverTheirNames) {
    ReloadNode children("children");
    for (int i = 0; i < 3; i++) {
        ReloadNode n = slice_node("Container");
        n.name = "named" + std::to_string(i);
        // The lookup codes 10, 11 and 12 record the stored order, so it can be checked after
        // loading without the names.
        n.add(ReloadNode("lookup").integer(10 + i));
        children.add(n);
    }
    Slice* sl = loaded(slice_node("Container").add(children));
    const std::vector<Slice*> kids = slicetest::children_of(sl);
    ASSERT_EQ(kids.size(), 3u);
    for (int i = 0; i < 3; i++) EXPECT_EQ(kids[i]->Lookup, 10 + i);
    expect_quiet();
}

// A file of slices nested levels deep, each a Container with its one child
// under "children", written straight from the byte layout: outermost record
// first, the sizes known from the innermost one up.
std::vector<uint8_t> nested_containers(int levels) {
    using qeltest::put_le32;
    // levels must be at least 1, because size[0] is filled in without a check.
    const std::vector<uint8_t> type_body = {1, 6, 9, 'C', 'o', 'n', 't', 'a', 'i', 'n', 'e', 'r', 0};
    std::vector<uint8_t> type_record(4);
    put_le32(type_record, 0, static_cast<uint32_t>(type_body.size()));
    type_record.insert(type_record.end(), type_body.begin(), type_body.end());
    // A slice record's size: the innermost has no "children" node.
    std::vector<uint32_t> size(static_cast<size_t>(levels));
    // Four bytes of length, three bytes of record head and the 17 bytes of the type record make
    // 24.
    size[0] = 4 + 3 + static_cast<uint32_t>(type_record.size());
    // Each level adds its own 24 bytes plus 7 for the head of its "children" node: 24, 55, 86 and
    // so on.
    for (size_t k = 1; k < size.size(); k++) size[k] = size[k - 1] + 4 + 3 + size[0];
    std::vector<uint8_t> out = {'R', 'E', 'L', 'D', 1, 0, 0, 0, 0, 0, 0, 0, 0};
    // 13 is the length of the header just laid down, which is where the first record begins.
    put_le32(out, 5, 13);
    const auto le32 = [&out](uint32_t v) {
        out.resize(out.size() + 4);
        put_le32(out, out.size() - 4, v);
    };
    // The index is unsigned, so it is tested before it is lowered; the loop runs from the
    // outermost record down to 0 without wrapping.
    for (size_t k = size.size(); k-- > 0;) {
        // The length field does not count its own four bytes.
        le32(size[k] - 4);
        // A slice record has two child nodes, type and "children", except the innermost, which has
        // only its type.
        out.insert(out.end(), {0, 0, static_cast<uint8_t>(k > 0 ? 2 : 1)});
        out.insert(out.end(), type_record.begin(), type_record.end());
        if (k == 0) break;
        le32(3 + size[k - 1]);     // "children": name 2, no value, one child
        out.insert(out.end(), {2, 0, 1});
    }
    // The position of the name table is known only after all records are written, so this header
    // field is filled in last.
    put_le32(out, 9, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), {2, 4, 't', 'y', 'p', 'e', 8, 'c', 'h', 'i', 'l', 'd', 'r', 'e', 'n'});
    return out;
}

TEST_F(SliceFiles, NestingDeeperThanTheBoundIsReportedOnceAndCut) {
    const std::string file = dir_.file("deep.slice");
    qeltest::write_file(file, nested_containers(5000));
    // Each level decodes to three nodes, the slice, its type and "children"; the innermost has no
    // "children", hence the minus 1.
    EXPECT_EQ(qeltest::decoded_tree(file, dir_).size(), 3u * 5000 - 1) << "the independent decoder reads it";
    Slice* sl = root(slContainer);
    SliceLoadFromFile(sl, file, false);
    // One message covers the cut, not one for each of the 4000 levels left out.
    EXPECT_EQ(take("REPORTERR"),
              std::vector<std::string>{"Could not load slice: nested deeper than 1000 levels"});
    // Counting starts at 1 because sl itself is the first level.
    int depth = 1;
    for (Slice* at = sl; at->FirstChild; at = at->FirstChild) depth++;
    EXPECT_EQ(depth, SLICE_LOAD_MAX_DEPTH);
    // The tree saves (and dumps) without recursion.
    const std::string again = dir_.file("again.slice");
    // The cut tree has exactly the permitted depth, so loading it again must not raise the report
    // a second time.
    SliceSaveToFile(sl, again, false);
    Slice* reloaded = root(slContainer);
    SliceLoadFromFile(reloaded, again, false);
    expect_quiet();
}

TEST_F(SliceFiles, TheDumpNamesEverySliceAndItsLaterSiblings) {
    Slice* top = root(slContainer);
    Slice* mid = child(top, 0, 0, 10, 10);
    Slice* rect = child(mid, 4, 8, 100, 20, slRectangle);
    // A built-in code is dumped by name, here plank_holder. Extras appear only when they are not
    // zero, and visibility only when the slice is hidden.
    rect->Lookup = -102008;
    rect->Extra[1] = 3;
    Slice* hidden = child(mid, 1, 2, 3, 4);
    hidden->Visible = NO;
    hidden->Extra[0] = -1;
    hidden->Extra[2] = 9;
    SliceDebugDumpTree(top, 0);
    EXPECT_EQ(take("DEBUG"),
              (std::vector<std::string>{
                  "Container lookup: handle:0 pos:0,0 size:0x0",
                  " Container lookup: handle:0 pos:0,0 size:10x10",
                  "  Rectangle lookup:plank_holder handle:0 pos:4,8 size:100x20 extra1:3",
                  "  Container lookup: handle:0 pos:1,2 size:3x4 visible:false extra0:-1 extra2:9",
              }));
    Slice* special = root(slSpecial);
    // The second argument is the starting indent, one blank for each level.
    SliceDebugDumpTree(special, 2);
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"  Special (P) lookup: handle:0 pos:0,0 size:0x0"});

    // The live-slice register is switched off.
    SliceDebugRemember(special);
    SliceDebugForget(special);
    SliceDebugDump();
    expect_quiet();
    EXPECT_FALSE(SliceDebugCheck(special));
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"SliceDebugCheck not enabled"});

    // 100000 children: every line, without recursion (counted as logged:
    // the log file stops at its cap).
    Slice* wide = root(slContainer);
    for (int i = 0; i < 100000; i++) NewSliceOfType(slContainer, wide, 0);
    // The lambda below has no captures, so the counter and the last message must be static. They
    // are reset by hand because statics keep their values if the test is repeated in one run.
    static int dumped;
    static std::string last;
    dumped = 0;
    external_log_sink = [](const std::string& msg) {
        dumped++;
        last = msg;
    };
    SliceDebugDumpTree(wide, 0);
    // The sink is removed at once, so that later log lines are not counted.
    external_log_sink = nullptr;
    // One line for each of the 100000 children and one for the parent.
    EXPECT_EQ(dumped, 100001);
    EXPECT_EQ(last, "!  Container lookup: handle:0 pos:0,0 size:0x0");
    // The lines gathered from the large dump are thrown away, so the quiet check below judges only
    // the dump of a null slice.
    take_reports();
    SliceDebugDumpTree(nullptr, 0);
    expect_quiet();
}

}  // namespace
