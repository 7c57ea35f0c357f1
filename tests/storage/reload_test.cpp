/*
 * Builds, edits, saves and loads RELOAD document trees, and checks the results against hand-worked
 * bytes, a separate fixture writer and a Python decoder. Trees come either from the document calls
 * or from a qeltest::ReloadNode turned into bytes, and SERIALIZEBIN and LOADDOCUMENT carry them
 * between memory and a temporary folder. Loading without OPTNODELAY leaves children in the file
 * until they are needed, so several tests run in both modes. Messages are checked through a
 * ReloadReports, which has to exist before the call that raises them.
 */
#include "storage/reload.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

#include "foundation/common.h"
#include "storage/reload_capture.h"
#include "storage/filelayer.h"
#include "storage/reload_internal.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/scoped.h"
#include "support/log_sandbox.h"
#include "support/reload_writer.h"
#include "support/report_capture.h"
#include "support/scoped_hooks.h"

using namespace RELOAD;
using qeltest::ReloadNode;

namespace {

DocPtr new_doc() { return DocPtr(CREATEDOCUMENT()); }

// A fresh root for the document.
NODE* make_root(const DocPtr& doc, const char* name) {
    // SETROOTNODE also replaces a root that is already there, so calling this twice on one
    // document discards the first tree.
    NODE* root = CREATENODE(doc.get(), name);
    SETROOTNODE(doc.get(), root);
    return root;
}

// Checks the child list invariants of one node: both ends set or both null,
// the forward walk counts NUMCHILDREN and ends at LASTCHILD, links agree.
void expect_consistent(NODE* parent) {
    // Reads the raw fields, which does not trigger loading. A node whose children are still in the
    // file has a count but a null CHILDREN, so it would fail the count check; load the children
    // before calling this.
    SCOPED_TRACE(NODENAME(parent));
    EXPECT_EQ(parent->CHILDREN == nullptr, parent->LASTCHILD == nullptr);
    int32_t n = 0;
    NODE* prev = nullptr;
    for (NODE* c = parent->CHILDREN; c; c = c->NEXTSIB) {
        EXPECT_EQ(c->PARENT, parent);
        EXPECT_EQ(c->PREVSIB, prev);
        prev = c;
        ++n;
    }
    // After the walk prev is the last node reached, or null for an empty list, so one comparison
    // covers both cases.
    EXPECT_EQ(prev, parent->LASTCHILD);
    EXPECT_EQ(n, parent->NUMCHILDREN);
}

std::vector<std::string> child_names(NODE* parent) {
    std::vector<std::string> v;
    for (NODE* c = FIRSTCHILD(parent); c; c = NEXTSIBLING(c)) v.push_back(NODENAME(c));
    return v;
}

int open_fd_count() {
    // The directory iterator holds a descriptor of its own and counts it too. That happens in
    // every call, so the number is good for comparing before and after, not as an absolute count.
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

std::vector<uint8_t> save_bytes(DOC* doc, const qeltest::TempDir& dir, const char* name = "out.reld") {
    std::string path = dir.file(name);
    // A failed save is recorded but does not stop the helper. The file stays in dir, and tests
    // that pass no name load it again as out.reld.
    EXPECT_TRUE(SERIALIZEBIN(path, doc));
    return qeltest::read_file(path);
}

// A document with every kind of value, several levels and repeated names.
ReloadNode sample_tree() {
    // Other tests depend on this shape: stats is children[3], stat i has the value i with max =
    // 100000 * i and cur = -i, and the tree has 1 + 6 + 4 * 3 = 19 nodes. Changing it means
    // changing their indexes and counts.
    ReloadNode root("root");
    root.add(ReloadNode("name").text("Hero"));
    root.add(ReloadNode("hp").integer(350));
    root.add(ReloadNode("speed").real(1.25));
    ReloadNode stats("stats");
    for (int i = 0; i < 4; ++i) {
        ReloadNode s("stat");
        s.integer(i).add(ReloadNode("max").integer(100000 * i)).add(ReloadNode("cur").integer(-i));
        stats.add(s);
    }
    root.add(stats);
    // The length is given because the text holds a zero byte; built from the bare literal it would
    // stop after the a.
    root.add(ReloadNode("blob").text(std::string("a\0b\xff", 4)));
    root.add(ReloadNode("empty"));
    return root;
}

}  // namespace

// ---- Documents, names and the tree ----------------------------------------------

TEST(ReloadDocument, NewDocumentHoldsOnlyTheEmptyName) {
    DocPtr doc = new_doc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->VERSION, 1);
    EXPECT_EQ(DOCUMENTROOT(doc.get()), nullptr);
    // Id 0 is taken by the empty name from the start, so the first real name gets 1 and a failed
    // lookup needs -1 rather than 0.
    EXPECT_EQ(doc->NUMSTRINGS, 1);
    EXPECT_EQ(FINDSTRINGINTABLE("", doc.get()), 0);
    EXPECT_EQ(FINDSTRINGINTABLE("nope", doc.get()), -1);
    int32_t a = ADDSTRINGTOTABLE("alpha", doc.get());
    EXPECT_EQ(a, 1);
    EXPECT_EQ(ADDSTRINGTOTABLE("alpha", doc.get()), a);
    EXPECT_EQ(ADDSTRINGTOTABLE("Alpha", doc.get()), 2);  // names are case-sensitive
    EXPECT_EQ(FINDSTRINGINTABLE("alpha", doc.get()), a);
    EXPECT_EQ(ADDSTRINGTOTABLE("", doc.get()), 0);
}

TEST(ReloadDocument, StringTableGrowsWithoutMovingNames) {
    DocPtr doc = new_doc();
    // The node points at its name's text through NAME, so that text must stay where it is while
    // 999 more names make the table grow. The name with number i gets id i + 1, because id 0 is
    // the empty name.
    NODE* first = CREATENODE(doc.get(), "n0");
    for (int i = 1; i < 1000; ++i) ADDSTRINGTOTABLE("n" + std::to_string(i), doc.get());
    EXPECT_EQ(doc->NUMSTRINGS, 1001);
    EXPECT_STREQ(first->NAME, "n0");
    for (int i = 0; i < 1000; i += 97) EXPECT_EQ(FINDSTRINGINTABLE("n" + std::to_string(i), doc.get()), i + 1);
    FREENODE(first);
}

TEST(ReloadDocument, NameHashMatchesTheReaderContract) {
    struct Case {
        const char* name;
        uint32_t want;
    };
    // Worked by hand: words of two bytes, little-endian, taken as signed 16-bit.
    const Case cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 97 + 98 * 256},
        {"abc", (97u + 98u * 256u) * 32769u + 99u},
        {"a\xC8", static_cast<uint32_t>(97 + 200 * 256 - 65536)},
    };
    // For abc the first word is 97 + 98 * 256 = 25185, and 25185 * 32769 + 99 = 825287364; the
    // lone last byte counts as a word with a zero high byte. In the last case the word 51297 has
    // its top bit set and becomes -14239, which is 4294953057 as an unsigned result.
    for (const auto& c : cases) EXPECT_EQ(HASHZSTRING(c.name), c.want) << c.name;
}

TEST(ReloadDocument, HashItemsKeepEntryOrderAndRemoveByNumber) {
    DocPtr doc = new_doc();
    RELOADHASH* h = CREATEHASHTABLE(doc.get(), HASHZSTRING, 3);
    ASSERT_TRUE(h);
    ADDITEM(h, "k", 1);
    ADDITEM(h, "other", 9);
    ADDITEM(h, "k", 2);
    ADDITEM(h, "k", 3);
    // The third argument picks the n-th entry under the key, counted from 1, and 0 means there is
    // none. The entries go from 1, 2, 3 to 1, 3 when the second is removed, and to 1, 3, 4 after
    // the next add, so later numbers move down.
    EXPECT_EQ(FINDITEM(h, "k", 1), 1);
    EXPECT_EQ(FINDITEM(h, "k", 3), 3);
    EXPECT_EQ(FINDITEM(h, "k", 4), 0);
    EXPECT_EQ(FINDITEM(h, nullptr, 1), 0);
    REMOVEKEY(h, "k", 2);
    EXPECT_EQ(FINDITEM(h, "k", 2), 3);
    ADDITEM(h, "k", 4);  // appends after the last remaining entry
    EXPECT_EQ(FINDITEM(h, "k", 3), 4);
    // -1 removes every entry under the key; the entry under the other key stays.
    REMOVEKEY(h, "k", -1);
    EXPECT_EQ(FINDITEM(h, "k", 1), 0);
    EXPECT_EQ(FINDITEM(h, "other", 1), 9);
    DESTROYHASHTABLE(h);
}

TEST(ReloadTree, ChildByNameAgreesInBothLookupModes) {
    for (int count : {9, 10, 40}) {
        SCOPED_TRACE(count);
        DocPtr doc = new_doc();
        NODE* root = make_root(doc, "root");
        // Seven names repeat in turn and the value is the position, so a lookup that returned the
        // second c3 would give 10 instead of 3.
        for (int i = 0; i < count; ++i) APPENDCHILDNODE(root, "c" + std::to_string(i % 7), i);
        EXPECT_EQ(GETINTEGER(GETCHILDBYNAME(root, "c3")), 3);  // first of the repeats
        EXPECT_EQ(GETINTEGER(GETCHILDBYNAME(root, "c0")), 0);
        // Two ways to miss: known has an id in the table but no child uses it, never-entered has
        // no id at all.
        ADDSTRINGTOTABLE("known", doc.get());
        EXPECT_EQ(GETCHILDBYNAME(root, "known"), nullptr);
        EXPECT_EQ(GETCHILDBYNAME(root, "never-entered"), nullptr);
        // c1 sits at positions 1, 8, 15 and so on: (9 + 5) / 7 = 2 and (40 + 5) / 7 = 6.
        // CHILDBYINDEX counts from 0 among the children with that name, so index 1 is position 8.
        EXPECT_EQ(COUNTCHILDREN(root, "c1"), (count + 5) / 7);
        EXPECT_EQ(GETINTEGER(CHILDBYINDEX(root, 1, "c1")), 8);
        EXPECT_EQ(GETINTEGER(CHILDBYINDEX(root, 4)), 4);
        EXPECT_EQ(CHILDBYINDEX(root, count), nullptr);
    }
}

TEST(ReloadTree, AddChildRefusesCyclesAndMovesNodes) {
    DocPtr doc = new_doc();
    NODE* a = make_root(doc, "a");
    NODE* b = APPENDCHILDNODE(a, "b");
    NODE* c = APPENDCHILDNODE(b, "c");
    // The refused calls must leave the tree as it was. Hanging a below its own descendant c would
    // close a ring, and walks up the parents or down the children would not end.
    ADDCHILD(c, a);  // under its own descendant
    ADDCHILD(b, b);  // under itself
    ADDCHILD(c, b);
    EXPECT_EQ(NODEPARENT(b), a);
    EXPECT_EQ(NODEPARENT(c), b);
    EXPECT_FALSE(VERIFYNODELINEAGE(a, c));
    EXPECT_FALSE(VERIFYNODELINEAGE(nullptr, c));
    EXPECT_TRUE(NODEHASANCESTOR(c, a));
    EXPECT_FALSE(NODEHASANCESTOR(a, a));

    ADDCHILD(a, c);  // moves c from b to a
    EXPECT_EQ(NODEPARENT(c), a);
    EXPECT_EQ(NUMCHILDREN(b), 0);
    // A moved node goes to the end of its new parent's list.
    EXPECT_EQ(child_names(a), (std::vector<std::string>{"b", "c"}));
    ADDCHILD(nullptr, c);  // only detaches
    EXPECT_EQ(NODEPARENT(c), nullptr);
    expect_consistent(a);
    expect_consistent(b);
    // c was detached above and no longer goes with the tree, so it is freed here.
    FREENODE(c);
}

TEST(ReloadTree, FreeingAnyChildKeepsTheListConsistent) {
    // First, middle and last child: removing an end has to move CHILDREN or LASTCHILD, removing
    // the middle has to join PREVSIB and NEXTSIB across the gap.
    for (int victim : {0, 2, 4}) {
        SCOPED_TRACE(victim);
        DocPtr doc = new_doc();
        NODE* root = make_root(doc, "r");
        std::vector<NODE*> kids;
        for (int i = 0; i < 5; ++i) kids.push_back(APPENDCHILDNODE(root, "k" + std::to_string(i)));
        // Gives the victim a child with text of its own, so that freeing has to reach further down
        // than the node itself.
        APPENDCHILDNODE(kids[victim], "grandchild", std::string("gone with it"));
        FREENODE(kids[victim]);
        expect_consistent(root);
        EXPECT_EQ(NUMCHILDREN(root), 4);
        EXPECT_EQ(GETCHILDBYNAME(root, "k" + std::to_string(victim)), nullptr);
    }
}

TEST(ReloadTree, FreeingTheRootClearsTheDocumentsRoot) {
    DocPtr doc = new_doc();
    NODE* root = make_root(doc, "r");
    APPENDCHILDNODE(root, "x");
    FREENODE(root);
    // The document must drop its pointer here, or it would be left pointing at a freed node.
    EXPECT_EQ(DOCUMENTROOT(doc.get()), nullptr);
    ReloadReports reports;
    FREENODE(nullptr);
    FREECHILDREN(nullptr);
    EXPECT_TRUE(reports.has(errShowBug, "RELOAD.FREENODE: ptr already null"));
    EXPECT_TRUE(reports.has(errShowBug, "RELOAD.FREECHILDREN: ptr already null"));
}

TEST(ReloadTree, RootOfAnotherDocumentIsRefused) {
    DocPtr one = new_doc(), two = new_doc();
    // Name ids belong to one document's table, so a node of document two would carry an id that
    // means something else, or nothing, in document one. The refused node stays with the caller,
    // who frees it below.
    NODE* stranger = CREATENODE(two.get(), "s");
    ReloadReports reports;
    SETROOTNODE(one.get(), stranger);
    EXPECT_TRUE(reports.has("SetRootNode: node was created in the context of another RELOAD doc"));
    EXPECT_EQ(DOCUMENTROOT(one.get()), nullptr);
    FREENODE(stranger);

    make_root(one, "first");
    NODE* second = make_root(one, "second");  // the old root goes
    EXPECT_EQ(DOCUMENTROOT(one.get()), second);
}

TEST(ReloadTree, SiblingInsertsAndSwaps) {
    DocPtr doc = new_doc();
    NODE* root = make_root(doc, "r");
    NODE* a = APPENDCHILDNODE(root, "a");
    NODE* c = APPENDCHILDNODE(root, "c");
    NODE* b = CREATENODE(doc.get(), "b");
    // Starting from a, c: b goes after a and z before a, which gives z, a, b, c and covers
    // insertion in the middle and at the front.
    ADDSIBLINGAFTER(a, b);
    NODE* z = CREATENODE(doc.get(), "z");
    ADDSIBLINGBEFORE(a, z);
    EXPECT_EQ(child_names(root), (std::vector<std::string>{"z", "a", "b", "c"}));
    ADDSIBLINGAFTER(root, CREATENODE(doc.get(), "orphan"));  // never beside the root
    ADDSIBLINGAFTER(b, a);                                    // already in the chain
    EXPECT_EQ(child_names(root), (std::vector<std::string>{"z", "a", "b", "c"}));
    // Swapping the two ends gives c, a, b, z; SWAPNODENEXT then swaps the neighbours a and b,
    // giving c, b, a, z. Neighbours are the harder case, because their links point at one another.
    SWAPSIBLINGNODES(z, c);
    SWAPNODENEXT(a);
    EXPECT_EQ(child_names(root), (std::vector<std::string>{"c", "b", "a", "z"}));
    SWAPNODEPREV(c);  // first child: nothing to swap with
    expect_consistent(root);

    struct Case {
        NODE* one;
        NODE* two;
        const char* msg;
    };
    // Neither loner has a parent. Their parents therefore compare equal, and the pair gets the
    // null parent message, while a and loner have different parents and get the one for
    // non-siblings.
    NODE* loner = CREATENODE(doc.get(), "loner");
    NODE* loner2 = CREATENODE(doc.get(), "loner2");
    const Case cases[] = {
        {nullptr, a, "RELOAD.SWAPSIBLINGNODES: null node"},
        {a, a, "RELOAD.SWAPSIBLINGNODES: don't swap with self"},
        {a, loner, "RELOAD.SWAPSIBLINGNODES: can't swap non-siblings"},
        {loner, loner2, "RELOAD.SWAPSIBLINGNODES: null parent"},
    };
    for (const auto& k : cases) {
        ReloadReports reports;
        SWAPSIBLINGNODES(k.one, k.two);
        EXPECT_TRUE(reports.has(errShowBug, k.msg)) << k.msg;
    }
    EXPECT_EQ(child_names(root), (std::vector<std::string>{"c", "b", "a", "z"}));
}

TEST(ReloadTree, ProvisionalSweep) {
    DocPtr doc = new_doc();
    NODE* root = make_root(doc, "r");
    NODE* bare = APPENDCHILDNODE(root, "bare");
    MARKPROVISIONAL(bare);
    NODE* full = APPENDCHILDNODE(root, "full");
    MARKPROVISIONAL(full);
    APPENDCHILDNODE(full, "content", 1);
    NODE* hollow = APPENDCHILDNODE(root, "hollow");
    MARKPROVISIONAL(hollow);
    MARKPROVISIONAL(APPENDCHILDNODE(hollow, "inner"));
    // The sweep looks at a node before its children. bare has none and goes; full has an unmarked
    // child, so it stays and loses its mark; hollow still has inner when it is looked at, so it
    // stays too, and inner is dropped after it.
    REMOVEPROVISIONALNODES(root);
    EXPECT_EQ(child_names(root), (std::vector<std::string>{"full", "hollow"}));
    EXPECT_EQ(full->FLAGS & NODE_PROVISIONAL, 0u);
    EXPECT_EQ(NUMCHILDREN(full), 1);
    EXPECT_EQ(NUMCHILDREN(hollow), 0);  // it had a child when visited; the child went
    expect_consistent(root);

    ReloadReports reports;
    MARKPROVISIONAL(nullptr);
    EXPECT_TRUE(reports.has(errShowBug, "RELOAD.MARKPROVISIONAL: null node ptr"));
}

TEST(ReloadTree, CloneIntoAnotherDocumentEntersNames) {
    DocPtr src = new_doc(), dst = new_doc();
    ADDSTRINGTOTABLE("padding", dst.get());  // so that ids differ between the two
    NODE* root = make_root(src, "root");
    APPENDCHILDNODE(root, "i", 7);
    APPENDCHILDNODE(root, "f", 0.5);
    NODE* s = APPENDCHILDNODE(root, "s", std::string("x\0y", 3));
    APPENDCHILDNODE(s, "deep");
    MARKPROVISIONAL(s);

    NODE* copy = CLONENODETREE(root, dst.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(GETDOCUMENT(copy), dst.get());
    EXPECT_EQ(NODEPARENT(copy), nullptr);
    EXPECT_EQ(child_names(copy), (std::vector<std::string>{"i", "f", "s"}));
    NODE* cs = GETCHILDBYNAME(copy, "s");
    EXPECT_EQ(GETSTRING(cs), std::string("x\0y", 3));
    EXPECT_EQ(cs->FLAGS, 0u);
    // Ids are positions in each document's own table: s is number 4 in src, after root, i and f,
    // so copying the number would name a different string in dst.
    EXPECT_EQ(cs->NAMENUM, FINDSTRINGINTABLE("s", dst.get()));
    EXPECT_NE(cs->NAMENUM, s->NAMENUM);
    EXPECT_EQ(NODENAME(FIRSTCHILD(cs)), "deep");
    EXPECT_EQ(GETCHILDNODEINT(copy, "i"), 7);
    EXPECT_EQ(GETCHILDNODEFLOAT(copy, "f"), 0.5);
    // Hands the copy to dst as its root; the clone made next stays detached and is freed by hand.
    SETROOTNODE(dst.get(), copy);

    // Without a target the clone stays in the node's own document and keeps the same name id.
    NODE* same = CLONENODETREE(s);
    EXPECT_EQ(GETDOCUMENT(same), src.get());
    EXPECT_EQ(same->NAMENUM, s->NAMENUM);
    FREENODE(same);
    ReloadReports reports;
    EXPECT_EQ(CLONENODETREE(nullptr), nullptr);
    EXPECT_TRUE(reports.has(errShowBug, "RELOAD.CLONENODETREE: null node ptr"));
}

TEST(ReloadTree, FindDescendentIsDepthFirstFromTheNode) {
    DocPtr doc = new_doc();
    NODE* root = make_root(doc, "t");
    NODE* a = APPENDCHILDNODE(root, "a");
    APPENDCHILDNODE(a, "t", 1);
    APPENDCHILDNODE(root, "t", 2);
    // The search starts with the node itself, so from root the name t finds root before anything
    // below it. From a, the first t is the child with value 1.
    EXPECT_EQ(FINDDESCENDENTBYNAME(root, "t"), root);
    EXPECT_EQ(GETINTEGER(FINDDESCENDENTBYNAME(a, "t")), 1);
    EXPECT_EQ(FINDDESCENDENTBYNAME(root, "zz"), nullptr);
}

TEST(ReloadTree, CreateNodeWithoutDocumentIsReported) {
    ReloadReports reports;
    // The casts choose between the overloads for a document and for a node, which a bare nullptr
    // would leave ambiguous.
    EXPECT_EQ(CREATENODE(static_cast<DOC*>(nullptr), "x"), nullptr);
    EXPECT_EQ(CREATENODE(static_cast<NODE*>(nullptr), "x"), nullptr);
    EXPECT_TRUE(reports.has(errShowBug, "RELOAD.CREATENODE: no doc"));
    // Queries on a null node give empty answers, which lets callers chain a lookup that may miss,
    // as in GETINTEGER(GETCHILDBYNAME(root, "c3")).
    EXPECT_EQ(NODENAME(nullptr), "");
    EXPECT_EQ(NUMCHILDREN(nullptr), 0);
    EXPECT_EQ(NODETYPE(nullptr), RLTNULL);
    EXPECT_EQ(SETCHILDNODE(nullptr, "x", 1), nullptr);
    EXPECT_EQ(APPENDCHILDNODE(nullptr, "x"), nullptr);
}

// ---- Values ---------------------------------------------------------------------

TEST(ReloadValues, IntegerConversions) {
    DocPtr doc = new_doc();
    NODE* n = CREATENODE(doc.get(), "v");
    struct FloatCase {
        double v;
        int64_t want;
    };
    // Halves go to the even neighbour (2.5 to 2, 3.5 to 4), values outside 64 bits stop at the
    // nearest limit, and NaN gives 0. A plain cast would truncate 3.5 to 3 and be undefined for
    // the last three.
    for (const FloatCase& c : {FloatCase{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.7, -4}, {1e300, INT64_MAX},
                               {-1e300, INT64_MIN}, {NAN, 0}}) {
        SETCONTENT(n, c.v);
        EXPECT_EQ(GETINTEGER(n), c.want) << c.v;
    }
    struct TextCase {
        std::string text;
        int64_t want;
    };
    // Parsing skips leading spaces but not a tab, and stops at the first character that does not
    // fit. Decimal text behaves as an unsigned 32-bit number that sticks at 4294967295 and is then
    // taken as signed: 2147483648 gives INT32_MIN, and both 4294967295 and 4294967296 give -1,
    // where wrapping would turn the latter into 0. An ampersand straight before the digits means
    // octal: &17 is 1 * 8 + 7 = 15.
    const TextCase texts[] = {
        {" 42abc", 42},     {"&HFF", 255},        {"&hff", 255},      {"&O17", 15},        {"&B101", 5},
        {"&17", 15},        {"4294967296", -1},   {"4294967295", -1}, {"2147483648", INT32_MIN},
        {"-5", -5},         {"+7", 7},            {"", 0},            {"   ", 0},          {"abc", 0},
        {"\t5", 0},         {std::string("12\0" "34", 5), 12},      {"&HFFFFFFFF", -1}, {"-", 0},
    };
    for (const auto& c : texts) {
        SETCONTENT(n, c.text);
        EXPECT_EQ(GETINTEGER(n), c.want) << '"' << c.text << '"';
    }
    SETCONTENT(n);
    EXPECT_EQ(GETINTEGER(n), 0);
    EXPECT_EQ(GETINTEGER(nullptr), 0);
    FREENODE(n);
}

TEST(ReloadValues, FloatAndTextConversions) {
    DocPtr doc = new_doc();
    NODE* n = CREATENODE(doc.get(), "v");
    struct NumberCase {
        const char* text;
        double want;
    };
    // D is accepted as an exponent letter beside e. Text is read as far as it makes a number: 3e
    // gives 3, 0x10 gives 0 because the x stops it, and the x after -2.25e1 is ignored. Overflow
    // gives infinity and underflow 0.
    const NumberCase numbers[] = {
        {"1.5D2", 150.0}, {"1.5d2", 150.0}, {"0x10", 0.0}, {" -2.25e1x", -22.5}, {"&H10", 16.0},
        {".5", 0.5},      {"7.", 7.0},      {"e5", 0.0},   {"3e", 3.0},          {"1e999", HUGE_VAL},
        {"1e-999", 0.0},
    };
    for (const auto& c : numbers) {
        SETCONTENT(n, c.text);
        EXPECT_EQ(GETFLOAT(n), c.want) << c.text;
    }
    SETCONTENT(n, int64_t{-9});
    EXPECT_EQ(GETFLOAT(n), -9.0);

    struct TextCase {
        double v;
        const char* want;
    };
    for (const TextCase& c : {TextCase{0.1, "0.1"}, {100.0, "100"}, {-0.5, "-0.5"}, {1e20, "1e+20"},
                              {1.0 / 3.0, "0.3333333333333333"}}) {
        SETCONTENT(n, c.v);
        EXPECT_EQ(GETSTRING(n), c.want);
    }
    SETCONTENT(n, -7);
    EXPECT_EQ(GETSTRING(n), "-7");
    SETCONTENT(n, INT64_MIN);
    EXPECT_EQ(GETSTRING(n), "-9223372036854775808");
    SETCONTENT(n);
    EXPECT_EQ(GETSTRING(n), "");
    FREENODE(n);
}

TEST(ReloadValues, StringsKeepEveryByte) {
    DocPtr doc = new_doc();
    NODE* n = CREATENODE(doc.get(), "s");
    const std::string bytes("\0a\0\xff", 4);
    SETCONTENT(n, bytes);
    EXPECT_EQ(GETZSTRINGSIZE(n), 4);
    EXPECT_EQ(GETSTRING(n), bytes);
    EXPECT_EQ(GETZSTRING(n)[4], '\0');

    char* buf = RESIZEZSTRING(n, 8);
    ASSERT_TRUE(buf);
    // Nine bytes for a size of 8: the terminator after the value is part of the buffer. The first
    // 4 bytes are the old value and the remaining 5 must be zero.
    EXPECT_EQ(std::string(buf, 9), bytes + std::string(5, '\0'));
    std::memset(buf, 'x', 8);
    buf = RESIZEZSTRING(n, 2);
    EXPECT_EQ(GETSTRING(n), "xx");
    buf = RESIZEZSTRING(n, 6);  // regrowth reads as zeros, not as the old x's
    EXPECT_EQ(GETSTRING(n), std::string("xx\0\0\0\0", 6));

    // The node's own bytes as the new value: they must be read before the
    // old buffer is released (the heap reuses it at once).
    SETCONTENT(n, std::string("hello, world"));
    // Offset 7 of the old value is where world begins, so the source lies inside the buffer that
    // is being replaced.
    SETCONTENT(n, GETZSTRING(n) + 7, 5);
    EXPECT_EQ(GETSTRING(n), "world");
    SETCONTENT(n, GETZSTRING(n), GETZSTRINGSIZE(n));
    EXPECT_EQ(GETSTRING(n), "world");

    // A null source with a length makes that many zero bytes.
    SETCONTENT(n, nullptr, 3);
    EXPECT_EQ(GETSTRING(n), std::string(3, '\0'));
    // Once the node holds an integer, the raw string calls give null or 0, and RESIZEZSTRING
    // refuses rather than turning the node into a string. GETSTRING differs: it converts the
    // number to text.
    SETCONTENT(n, 5);
    EXPECT_EQ(GETZSTRING(n), nullptr);
    EXPECT_EQ(GETZSTRINGSIZE(n), 0);
    EXPECT_EQ(RESIZEZSTRING(n, 4), nullptr);
    FREENODE(n);
}

TEST(ReloadValues, ChildValueHelpers) {
    DocPtr doc = new_doc();
    NODE* root = make_root(doc, "r");
    NODE* s = SETCHILDNODE(root, "s", std::string("text"));
    EXPECT_EQ(SETCHILDNODE(root, "s"), s);  // the same child, now without a value
    EXPECT_EQ(NODETYPE(s), RLTNULL);
    EXPECT_EQ(GETZSTRING(s), nullptr);

    // A stored 0 must win over the default of true; the default is for a child that does not
    // exist.
    SETCHILDNODE(root, "off", 0);
    EXPECT_FALSE(GETCHILDNODEBOOL(root, "off", true));
    EXPECT_TRUE(GETCHILDNODEBOOL(root, "missing", true));
    SETCHILDNODE(root, "on", 3);
    EXPECT_TRUE(GETCHILDNODEBOOL(root, "on"));
    EXPECT_EQ(GETCHILDNODEINT(root, "missing", 77), 77);
    EXPECT_EQ(GETCHILDNODESTR(root, "on", "d"), "3");
    EXPECT_EQ(GETCHILDNODESTR(nullptr, "on", "d"), "d");
    EXPECT_EQ(GETCHILDNODEFLOAT(root, "missing", 1.5), 1.5);
    EXPECT_TRUE(GETCHILDNODEEXISTS(root, "on"));

    // The first toggle finds no child, which counts as false, and creates one with -1; the second
    // turns that into 0.
    TOGGLEBOOLCHILDNODE(root, "flag");
    EXPECT_EQ(GETCHILDNODEINT(root, "flag"), -1);
    TOGGLEBOOLCHILDNODE(root, "flag");
    EXPECT_EQ(GETCHILDNODEINT(root, "flag"), 0);

    APPENDCHILDNODE(root, "dup");
    APPENDCHILDNODE(root, "dup");
    ReloadReports reports;
    // Toggling removes a child that exists and creates one that does not. With two of the name
    // both go, and the report gives the node's path.
    TOGGLECHILDNODE(root, "dup");
    EXPECT_FALSE(GETCHILDNODEEXISTS(root, "dup"));
    EXPECT_TRUE(reports.has(errBug, "/r/dup"));
    TOGGLECHILDNODE(root, "dup");
    EXPECT_EQ(COUNTCHILDREN(root, "dup"), 1);

    FREECHILDNODE(root, "on");
    EXPECT_FALSE(GETCHILDNODEEXISTS(root, "on"));
    APPENDCHILDNODE(root, "n", 4);
    APPENDCHILDNODE(root, "m", 4);
    // Both n and m hold 4. The search runs from the front unless the fourth argument is true, then
    // from the back; a null name means no restriction by name, and a given one narrows the search.
    EXPECT_EQ(NODENAME(GETCHILDBYCONTENT(root, 4)), "n");
    EXPECT_EQ(NODENAME(GETCHILDBYCONTENT(root, 4, nullptr, true)), "m");
    EXPECT_EQ(NODENAME(GETCHILDBYCONTENT(root, 4, "n", true)), "n");
    EXPECT_EQ(GETCHILDBYCONTENT(root, 5), nullptr);
    expect_consistent(root);
}

TEST(ReloadValues, NameIndexTables) {
    DocPtr doc = new_doc();
    NODE* root = make_root(doc, "r");
    APPENDCHILDNODE(root, "hp", 1);
    APPENDCHILDNODE(root, "other", 2);
    const RBNODENAME names[] = {{1, HASHZSTRING("hp"), "hp"}, {2, HASHZSTRING("mp"), "mp"}};
    // The fourth argument numbers the function and the sixth identifies the reader; the calls
    // below vary them. NAMEINDEXTABLE is addressed by name id and gives the index from the
    // RBNODENAME row, with 0 for a name that has none.
    BUILDNAMEINDEXTABLE(doc.get(), names, 2, 0, 4, 0xC0FFEE, 2);
    int32_t hp = FINDSTRINGINTABLE("hp", doc.get());
    int32_t mp = FINDSTRINGINTABLE("mp", doc.get());
    ASSERT_GT(mp, 0);  // entered although no node uses it yet
    EXPECT_EQ(doc->NAMEINDEXTABLE[hp], 1);
    EXPECT_EQ(doc->NAMEINDEXTABLE[mp], 2);
    EXPECT_EQ(doc->NAMEINDEXTABLE[FINDSTRINGINTABLE("other", doc.get())], 0);
    EXPECT_EQ(GETINTEGER(GETCHILDBYNAMEINDEX(root, 1)), 1);
    // mp has an index but no child uses the name, so the result is null.
    EXPECT_EQ(GETCHILDBYNAMEINDEX(root, 2), nullptr);

    // The same function again changes nothing, even with a different table.
    const RBNODENAME changed[] = {{5, HASHZSTRING("hp"), "hp"}};
    BUILDNAMEINDEXTABLE(doc.get(), changed, 1, 0, 4, 0xC0FFEE, 2);
    EXPECT_EQ(doc->NAMEINDEXTABLE[hp], 1);
    // Another function of the same reader adds to the table.
    BUILDNAMEINDEXTABLE(doc.get(), changed, 1, 1, 4, 0xC0FFEE, 2);
    EXPECT_EQ(doc->NAMEINDEXTABLE[hp], 5);
    // Another reader starts over: old indices and function bits are gone.
    const RBNODENAME theirs[] = {{3, HASHZSTRING("other"), "other"}};
    BUILDNAMEINDEXTABLE(doc.get(), theirs, 1, 0, 4, 0xBEEF, 1);
    EXPECT_EQ(doc->NAMEINDEXTABLE[hp], 0);
    EXPECT_EQ(GETINTEGER(GETCHILDBYNAMEINDEX(root, 3)), 2);
    // Function 1 already ran for the earlier reader. It has to run again for this one, otherwise
    // hp would keep the 0 from the reset.
    BUILDNAMEINDEXTABLE(doc.get(), changed, 1, 1, 4, 0xBEEF, 1);
    EXPECT_EQ(doc->NAMEINDEXTABLE[hp], 5);
}

TEST(ReloadValues, HeapBlocksAreZeroFilledAndAccounted) {
    DocPtr doc = new_doc();
    int64_t base = DOCUMENTMEMORYUSAGE(doc.get());
    for (size_t size : {size_t{24}, size_t{4000}}) {
        auto* p = static_cast<uint8_t*>(RCALLOCATE(size, doc.get()));
        ASSERT_TRUE(p);
        // The block is dirtied before release, so a reused block that was not cleared would show
        // up as 0xAB bytes in the count below.
        std::memset(p, 0xAB, size);
        RDEALLOCATE(p, doc.get());
        auto* q = static_cast<uint8_t*>(RCALLOCATE(size, doc.get()));  // may reuse p's block
        EXPECT_EQ(std::count(q, q + size, 0), static_cast<long>(size));
        std::memset(q, 0xCD, size);
        // Growing from 24 to 72 bytes, and from 4000 to 12000, must keep the old content and clear
        // the new part. The usage rises by exactly the size asked for and returns to base once the
        // block is freed.
        q = static_cast<uint8_t*>(RREALLOCATE(q, doc.get(), size * 3));
        EXPECT_EQ(q[size - 1], 0xCD);
        EXPECT_EQ(std::count(q + size, q + size * 3, 0), static_cast<long>(size * 2));
        EXPECT_EQ(DOCUMENTMEMORYUSAGE(doc.get()), base + static_cast<int64_t>(size * 3));
        RDEALLOCATE(q, doc.get());
    }
    EXPECT_EQ(DOCUMENTMEMORYUSAGE(doc.get()), base);
    RDEALLOCATE(nullptr, doc.get());
}

TEST(ReloadValues, NamesBeyondTheIdRangeAreRefused) {
    DocPtr doc = new_doc();
    NODE* root = make_root(doc, "root");
    APPENDCHILDNODE(root, "kept", 1);
    while (doc->NUMSTRINGS < MAX_NAME_IDS) ADDSTRINGTOTABLE("n" + std::to_string(doc->NUMSTRINGS), doc.get());
    ReloadReports reports;
    // The table is now full: the loop builds a name from the current count in each pass, so each
    // one is new. A further name gives -1, and a node can still be created under it, with NAMENUM
    // -1 and an empty name to read.
    EXPECT_EQ(ADDSTRINGTOTABLE("one too many", doc.get()), -1);
    EXPECT_TRUE(reports.has("Error resizing string table"));
    EXPECT_EQ(doc->NUMSTRINGS, MAX_NAME_IDS);
    NODE* nameless = APPENDCHILDNODE(root, "also too many", 2);
    ASSERT_TRUE(nameless);
    EXPECT_EQ(nameless->NAMENUM, -1);
    EXPECT_EQ(NODENAME(nameless), "");

    // The writer leaves such a node out and keeps the file readable.
    qeltest::TempDir dir;
    reports.clear();
    ASSERT_TRUE(SERIALIZEBIN(dir.file("big.reld"), doc.get()));
    EXPECT_TRUE(reports.has(errShowBug, "RELOAD.SERIALIZEBIN: node without valid name index"));
    DocPtr back(LOADDOCUMENT(dir.file("big.reld"), OPTNODELAY));
    ASSERT_TRUE(back);
    EXPECT_EQ(child_names(DOCUMENTROOT(back.get())), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(back->NUMSTRINGS, MAX_NAME_IDS);
}

// ---- The file format -------------------------------------------------------------

TEST(ReloadFormat, ExampleDocumentIsByteExact) {
    // Compared in three ways: the fixture writer has to give these bytes, SERIALIZEBIN has to give
    // them for the same tree, and LOADDOCUMENT has to read them back in both modes. An error
    // shared by writer and reader would pass a plain round trip but not this.
    const std::vector<uint8_t> example = {
        0x52, 0x45, 0x4C, 0x44, 0x01, 0x0D, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x01, 0x04, 0x00, 0x00, 0x00, 0x02, 0x01, 0x03, 0x00, 0x02, 0x01, 0x61, 0x01, 0x62,
    };
    // The fixture writer follows the layout on its own; it must agree.
    EXPECT_EQ(qeltest::reload_bytes(ReloadNode("a").add(ReloadNode("b").integer(3))), example);

    DocPtr doc = new_doc();
    NODE* a = make_root(doc, "a");
    SETCHILDNODE(a, "b", 3);
    qeltest::TempDir dir;
    EXPECT_EQ(save_bytes(doc.get(), dir), example);

    qeltest::write_file(dir.file("example.reld"), example);
    for (int32_t opts : {OPTNONE, OPTNODELAY}) {
        DocPtr back(LOADDOCUMENT(dir.file("example.reld"), opts));
        ASSERT_TRUE(back);
        NODE* root = DOCUMENTROOT(back.get());
        EXPECT_EQ(NODENAME(root), "a");
        EXPECT_EQ(NODETYPE(root), RLTNULL);
        EXPECT_EQ(NUMCHILDREN(root), 1);
        // Without OPTNODELAY the child is still in the file here, and FIRSTCHILD has to bring it
        // in.
        NODE* b = FIRSTCHILD(root);
        EXPECT_EQ(NODENAME(b), "b");
        EXPECT_EQ(NODETYPE(b), RLTINT);
        EXPECT_EQ(GETINTEGER(b), 3);
        EXPECT_EQ(NUMCHILDREN(b), 0);
    }
}

TEST(ReloadFormat, VliCodes) {
    struct Case {
        int64_t v;
        std::vector<uint8_t> bytes;
    };
    // The first byte holds six bits of the number, 0x40 as the sign and 0x80 when more follows;
    // later bytes hold seven bits each, lowest first. 300 is 4 * 64 + 44, so 0x80 + 44 = 0xAC and
    // then 0x04. A negative number is stored as its complement with the sign bit set: -65 becomes
    // 64, giving 0xC0, 0x01. So 63 and -64 are the last values that fit one byte.
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {63, {0x3F}},
        {64, {0x80, 0x01}},
        {127, {0xBF, 0x01}},
        {300, {0xAC, 0x04}},
        {8192, {0x80, 0x80, 0x01}},
        {-1, {0x40}},
        {-2, {0x41}},
        {-64, {0x7F}},
        {-65, {0xC0, 0x01}},
        {2147483647, {0xBF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {-2147483648LL, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {INT64_MAX, {0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {INT64_MIN, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
    };
    qeltest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        std::string path = dir.file("vli.bin");
        auto bf = BUFFERED_OPEN(path);
        ASSERT_TRUE(bf);
        WRITEVLI(bf.get(), c.v);
        // Written bytes may still be in the buffer, so the file is closed before it is read.
        ASSERT_TRUE(BUFFERED_CLOSE(std::move(bf)));
        EXPECT_EQ(qeltest::read_file(path), c.bytes);
        EXPECT_EQ(qeltest::reload_vli(c.v), c.bytes);
        auto f = open_reload_file(path);
        ASSERT_TRUE(f);
        EXPECT_EQ(READVLI(f.get()), c.v);
        EXPECT_EQ(READVLI(f.get()), 0);  // at the end of the file
    }
    // A reader takes longer codings than the writer's too, and stops at the end.
    std::string path = dir.file("long.bin");
    // The first four bytes are 1 followed by groups of zero bits, a longer coding of the same
    // value. The last byte announces another that the file does not have, and the result must be
    // 0.
    qeltest::write_file(path, std::vector<uint8_t>{0x81, 0x80, 0x80, 0x00, 0x80});
    auto f = open_reload_file(path);
    EXPECT_EQ(READVLI(f.get()), 1);
    EXPECT_EQ(READVLI(f.get()), 0);
}

TEST(ReloadFormat, IntegersTakeTheNarrowestCode) {
    struct Case {
        int64_t v;
        uint8_t code;
    };
    // The values sit on both sides of the 8, 16 and 32-bit limits: 127 still takes code 1 and 128
    // takes code 2, -32768 takes code 2 and -32769 code 3.
    const Case cases[] = {
        {-128, 1}, {127, 1}, {0, 1}, {-129, 2}, {128, 2}, {-32768, 2}, {32767, 2},
        {-32769, 3}, {32768, 3}, {INT32_MIN, 3}, {INT32_MAX, 3}, {-2147483649LL, 4}, {2147483648LL, 4},
        {INT64_MIN, 4},
    };
    qeltest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        DocPtr doc = new_doc();
        NODE* root = CREATENODE(doc.get(), "v");
        SETCONTENT(root, c.v);
        SETROOTNODE(doc.get(), root);
        std::vector<uint8_t> bytes = save_bytes(doc.get(), dir);
        EXPECT_EQ(bytes[18], c.code);  // header 13, size 4, name id 1
        EXPECT_EQ(bytes, qeltest::reload_bytes(ReloadNode("v").integer(c.v)));
        DocPtr back(LOADDOCUMENT(dir.file("out.reld"), OPTNODELAY));
        ASSERT_TRUE(back);
        EXPECT_EQ(GETINTEGER(DOCUMENTROOT(back.get())), c.v);
    }
}

TEST(ReloadFormat, ReaderAcceptsAnyWidthAndEveryValueKind) {
    ReloadNode root("r");
    // The second argument of integer() forces the code, so 5 is stored in 64 bits. Our own writer
    // would take one byte, which is why a round trip cannot cover this.
    root.add(ReloadNode("wide").integer(5, 4)).add(ReloadNode("mid").integer(-2, 2)).add(ReloadNode("w32").integer(-300, 3));
    root.add(ReloadNode("f").real(-0.0625)).add(ReloadNode("z").text(std::string("\0\0x", 3)));
    root.add(ReloadNode("").text("no name"));
    qeltest::TempDir dir;
    qeltest::write_reload(dir.file("kinds.reld"), root);
    DocPtr doc(LOADDOCUMENT(dir.file("kinds.reld"), OPTNODELAY));
    ASSERT_TRUE(doc);
    NODE* r = DOCUMENTROOT(doc.get());
    EXPECT_EQ(GETCHILDNODEINT(r, "wide"), 5);
    EXPECT_EQ(GETCHILDNODEINT(r, "mid"), -2);
    EXPECT_EQ(GETCHILDNODEINT(r, "w32"), -300);
    EXPECT_EQ(NODETYPE(GETCHILDBYNAME(r, "f")), RLTFLOAT);
    EXPECT_EQ(GETCHILDNODEFLOAT(r, "f"), -0.0625);
    EXPECT_EQ(GETCHILDNODESTR(r, "z"), std::string("\0\0x", 3));
    EXPECT_EQ(GETCHILDNODESTR(r, ""), "no name");
}

TEST(ReloadFormat, StringTableKeepsUnusedAndDuplicateNames) {
    qeltest::TempDir dir;
    DocPtr doc = new_doc();
    ADDSTRINGTOTABLE("unused", doc.get());
    NODE* root = make_root(doc, "root");
    APPENDCHILDNODE(root, "gone");
    FREECHILDNODE(root, "gone");
    // Names that no node uses stay in the table: ids are positions, and leaving one out would
    // shift the ids behind it. Here unused, root and gone keep 1, 2 and 3.
    save_bytes(doc.get(), dir);
    DocPtr back(LOADDOCUMENT(dir.file("out.reld"), OPTNODELAY));
    ASSERT_TRUE(back);
    EXPECT_EQ(FINDSTRINGINTABLE("unused", back.get()), 1);
    EXPECT_EQ(FINDSTRINGINTABLE("root", back.get()), 2);
    EXPECT_EQ(FINDSTRINGINTABLE("gone", back.get()), 3);

    // A file whose table holds a name twice: both ids stand, lookups find the lower.
    qeltest::write_reload(dir.file("dup.reld"), ReloadNode("x").add(ReloadNode("x")), {"x", "x"});
    DocPtr dup(LOADDOCUMENT(dir.file("dup.reld"), OPTNODELAY));
    ASSERT_TRUE(dup);
    // Both entries of x plus the empty name make 3.
    EXPECT_EQ(dup->NUMSTRINGS, 3);
    EXPECT_EQ(FINDSTRINGINTABLE("x", dup.get()), 1);
    EXPECT_EQ(NODENAME(DOCUMENTROOT(dup.get())), "x");
}

TEST(ReloadFormat, WrittenTreesReadBackUnchanged) {
    qeltest::TempDir dir;
    qeltest::write_reload(dir.file("in.reld"), sample_tree());
    const auto original = qeltest::read_file(dir.file("in.reld"));
    DocPtr doc(LOADDOCUMENT(dir.file("in.reld"), OPTNODELAY));
    ASSERT_TRUE(doc);
    // Same names in the same order, so our writer must give the same bytes.
    EXPECT_EQ(save_bytes(doc.get(), dir), original);
}

namespace {

std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // unsigned char matters: as a signed char, 0xff would shift to a negative index into digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The tree as the outside decoder prints it.
std::string dump(NODE* root) {
    std::string out;
    // An explicit stack gives the depth-first order. Children are pushed in reverse, so the first
    // child is popped next and the lines come out in the order of the file.
    std::vector<std::pair<NODE*, int>> todo{{root, 0}};
    while (!todo.empty()) {
        auto [n, depth] = todo.back();
        todo.pop_back();
        out += std::to_string(depth) + " " + hex(NODENAME(n)) + " ";
        switch (NODETYPE(n)) {
            case RLTINT: out += "I " + std::to_string(n->NUM); break;
            case RLTFLOAT: {
                uint64_t bits;
                // Floats are printed as their bit pattern, which tells 0.0 from -0.0 and lets a
                // NaN be compared; a decimal text would also depend on rounding.
                std::memcpy(&bits, &n->FLO, 8);
                out += "F " + std::to_string(bits);
                break;
            }
            case RLTSTRING: out += "S " + hex(GETSTRING(n)); break;
            // The space after N keeps the same separators as for a value; the text is compared
            // byte for byte with the decoder's output.
            default: out += "N ";
        }
        out += "\n";
        std::vector<std::pair<NODE*, int>> kids;
        for (NODE* c = FIRSTCHILD(n); c; c = NEXTSIBLING(c)) kids.emplace_back(c, depth + 1);
        todo.insert(todo.end(), kids.rbegin(), kids.rend());
    }
    return out;
}

}  // namespace

TEST(ReloadFormat, AnIndependentDecoderReadsWhatWeWrite) {
    // A decoder written in Python from the byte layout, with its own checks of
    // sizes, integer codes and VLI codings, must see the tree we hold.
    const std::string python = "/usr/bin/python3";
    // An ASSERT and not a skip: a machine without python3 fails the test instead of passing
    // without the check.
    ASSERT_TRUE(qeltest::file_exists(python)) << "python3 is missing (scripts/packages.sh lists it)";
    DocPtr doc = new_doc();
    ADDSTRINGTOTABLE("never used", doc.get());
    NODE* root = make_root(doc, "save");
    const int64_t ints[] = {0,          63,         64,          -64,         -65,       127,      128,
                            -128,       -129,       32767,       32768,       -32769,    INT32_MAX, 2147483648LL,
                            -2147483649LL, INT64_MAX, INT64_MIN};
    for (int64_t v : ints) APPENDCHILDNODE(root, "int", v);
    const double floats[] = {0.0, -0.0, 1.5, -1e300, HUGE_VAL, std::nan("")};
    for (double v : floats) APPENDCHILDNODE(root, "float", v);
    std::string all_bytes;
    // The counter is an int because an unsigned char could not reach 256, and the loop would not
    // end.
    for (int c = 0; c < 256; ++c) all_bytes += static_cast<char>(c);
    APPENDCHILDNODE(root, "bytes", all_bytes);
    APPENDCHILDNODE(root, "long", std::string(20000, 'L'));  // a length VLI of three bytes
    APPENDCHILDNODE(root, "\xE9t\xE9", std::string("accented name"));
    NODE* deep = root;
    for (int i = 0; i < 6; ++i) deep = APPENDCHILDNODE(deep, "level", i);
    MARKPROVISIONAL(APPENDCHILDNODE(deep, "dropped"));
    for (int i = 0; i < 70; ++i) APPENDCHILDNODE(root, "n" + std::to_string(i));  // ids past one VLI byte
    APPENDCHILDNODE(root, "n69", 1);

    qeltest::TempDir dir;
    // Saving has to come before dump(): it sweeps out the provisional child, and the dump taken
    // afterwards describes the tree that was written.
    ASSERT_TRUE(SERIALIZEBIN(dir.file("save.reld"), doc.get()));
    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/storage/reload_dump.py";
    ASSERT_EQ(qeltest::run_program({python, script, dir.file("save.reld"), dir.file("dump.txt")}, dir.path().string()),
              0);
    EXPECT_EQ(qeltest::read_text(dir.file("dump.txt")), dump(root));

    // The decoder's own checks bite: a wide code for a small integer, a size one short.
    auto wide = qeltest::reload_bytes(ReloadNode("a").integer(5, 4));
    auto short_size = qeltest::reload_bytes(ReloadNode("a").add(ReloadNode("b")));
    // Byte 13 is the low byte of the root's size, so the size is now one less than the record.
    // Exit code 1 from the script shows that it checks sizes itself, and that its agreement above
    // means something.
    short_size[13]--;
    for (const auto& bad : {wide, short_size}) {
        qeltest::write_file(dir.file("bad.reld"), bad);
        EXPECT_EQ(qeltest::run_program({python, script, dir.file("bad.reld"), dir.file("bad.txt")}, dir.path().string()),
                  1);
    }
}

// ---- Loading: headers, delayed children, damage -----------------------------------

TEST(ReloadLoad, BadHeadersGiveNullAndCloseTheFile) {
    qeltest::TempDir dir;
    auto good = qeltest::reload_bytes(ReloadNode("a"));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string msg;
    };
    // Gives a copy of the good file with one byte changed, so the cases built with it differ from
    // a loadable file in a single place.
    auto with = [&](size_t at, uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    const Case cases[] = {
        {"magic", with(0, 'X'), "No magic RELD signature"},
        {"short", std::vector<uint8_t>{'R', 'E', 'L'}, "No magic RELD signature"},
        {"version", with(4, 2), "Reload version 2 not supported"},
        {"header", with(5, 12), "Reload header is 12instead of 13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.file(std::string(c.what) + ".reld");
        qeltest::write_file(path, c.bytes);
        for (int32_t opts : {OPTNONE, OPTNODELAY}) {
            // Counted before the load and again after it: a failed load that kept its handle would
            // show as one more.
            int fds = open_fd_count();
            ReloadReports reports;
            EXPECT_EQ(LOADDOCUMENT(path, opts), nullptr);
            EXPECT_TRUE(reports.has(errDebug, "Failed to load " + path + ": " + c.msg)) << reports.all();
            EXPECT_EQ(open_fd_count(), fds);
        }
    }
    ReloadReports reports;
    EXPECT_EQ(LOADDOCUMENT(dir.file("missing.reld")), nullptr);
    EXPECT_TRUE(reports.has("failed to open file " + dir.file("missing.reld")));
    reports.clear();
    // The flag silences the message for a missing file; the result is still null.
    EXPECT_EQ(LOADDOCUMENT(dir.file("missing.reld"), OPTIGNOREMISSING), nullptr);
    EXPECT_TRUE(reports.empty());
}

TEST(ReloadLoad, ReportsReachTheDebugLog) {
    // No ReloadReports here, as this test follows the message into the log itself.
    qeltest::LogSandbox log;
    qeltest::write_file(log.dir().file("bad.reld"), std::string("NOPE and more"));
    EXPECT_EQ(LOADDOCUMENT(log.dir().file("bad.reld")), nullptr);
    EXPECT_NE(log.log().find("! Failed to load " + log.dir().file("bad.reld") + ": No magic RELD signature"),
              std::string::npos)
        << log.log();
}

TEST(ReloadLoad, DelayedLoadingReadsOneLevelAtATime) {
    qeltest::TempDir dir;
    ReloadNode tree = sample_tree();
    tree.integer(-5);
    qeltest::write_reload(dir.file("d.reld"), tree);
    DocPtr doc(LOADDOCUMENT(dir.file("d.reld")));
    ASSERT_TRUE(doc);
    NODE* root = DOCUMENTROOT(doc.get());
    // The handle stays open because children are still to be read through it.
    EXPECT_TRUE(doc->FILEHANDLE);
    EXPECT_EQ(GETINTEGER(root), -5);  // the value needs no child record
    EXPECT_EQ(NUMCHILDREN(root), 6);  // the count comes from the file
    EXPECT_TRUE(root->FLAGS & NODE_CHILDREN_IN_FILE);
    // Read as a raw field: a lookup such as GETCHILDBYNAME would load the children and spoil the
    // check.
    EXPECT_EQ(root->CHILDREN, nullptr);

    // Looking up one child loads all six, since the flag is gone afterwards and the list is
    // complete.
    NODE* stats = GETCHILDBYNAME(root, "stats");
    ASSERT_TRUE(stats);
    EXPECT_FALSE(root->FLAGS & NODE_CHILDREN_IN_FILE);
    expect_consistent(root);
    // Exactly one level: the children hold their own children back.
    EXPECT_TRUE(stats->FLAGS & NODE_CHILDREN_IN_FILE);
    EXPECT_EQ(NUMCHILDREN(stats), 4);
    EXPECT_EQ(stats->CHILDREN, nullptr);

    NODE* third = CHILDBYINDEX(stats, 2);
    EXPECT_EQ(GETINTEGER(third), 2);
    EXPECT_EQ(third->CHILDREN, nullptr);
    // This lookup loads the third stat's own children; its max is 100000 * 2.
    EXPECT_EQ(GETCHILDNODEINT(third, "max"), 200000);
    EXPECT_EQ(GETCHILDNODESTR(root, "name"), "Hero");
    EXPECT_EQ(GETCHILDNODESTR(root, "blob"), std::string("a\0b\xff", 4));

    // A recursive load of a fresh document brings in everything at once.
    DocPtr again(LOADDOCUMENT(dir.file("d.reld")));
    ASSERT_TRUE(again);
    ASSERT_TRUE(LOADNODE(DOCUMENTROOT(again.get()), true));
    std::vector<NODE*> todo{DOCUMENTROOT(again.get())};
    int nodes = 0;
    while (!todo.empty()) {
        NODE* n = todo.back();
        todo.pop_back();
        ++nodes;
        EXPECT_FALSE(n->FLAGS & NODE_CHILDREN_IN_FILE) << NODENAME(n);
        expect_consistent(n);
        // Walks the raw CHILDREN links so that the check itself loads nothing.
        for (NODE* c = n->CHILDREN; c; c = c->NEXTSIB) todo.push_back(c);
    }
    EXPECT_EQ(nodes, 1 + 6 + 4 * 3);
}

TEST(ReloadLoad, AddingBesideChildrenStillInTheFileLoadsThemFirst) {
    // Otherwise the stored count would grow by one and a later load would
    // read a record that is not there.
    qeltest::TempDir dir;
    qeltest::write_reload(dir.file("d.reld"), sample_tree());
    DocPtr doc(LOADDOCUMENT(dir.file("d.reld")));
    ASSERT_TRUE(doc);
    NODE* root = DOCUMENTROOT(doc.get());
    NODE* stats = GETCHILDBYNAME(root, "stats");
    ASSERT_TRUE(stats->FLAGS & NODE_CHILDREN_IN_FILE);
    // The new node goes behind the four stat children, so they have to be in the list before it is
    // linked.
    ADDCHILD(stats, CREATENODE(doc.get(), "extra"));
    EXPECT_FALSE(stats->FLAGS & NODE_CHILDREN_IN_FILE);
    EXPECT_EQ(child_names(stats), (std::vector<std::string>{"stat", "stat", "stat", "stat", "extra"}));
    expect_consistent(stats);

    ReloadNode want = sample_tree();
    // Saving brings in the rest of the tree, so the bytes must match sample_tree() with the extra
    // node added at children[3], the stats node.
    want.children[3].add(ReloadNode("extra"));
    // The new name comes last in the table, after the file's own.
    const std::vector<std::string> names = {"root", "name", "hp",  "speed", "stats", "stat",
                                            "max",  "cur",  "blob", "empty", "extra"};
    EXPECT_EQ(save_bytes(doc.get(), dir), qeltest::reload_bytes(want, names));
}

TEST(ReloadLoad, FilesBeyondThirtyTwoBitPositionsAreRefused) {
    qeltest::TempDir dir;
    std::string path = dir.file("huge.reld");
    qeltest::write_reload(path, ReloadNode("a"));
    std::error_code ec;
    // 3 GiB is 3221225472 bytes, past the signed 32-bit limit of 2147483647. The tree at the front
    // is intact, so the size alone must cause the refusal.
    std::filesystem::resize_file(path, 3ull << 30, ec);  // sparse: costs no disk
    if (ec) GTEST_SKIP() << "no sparse files here";
    ReloadReports reports;
    EXPECT_EQ(LOADDOCUMENT(path), nullptr);
    EXPECT_TRUE(reports.has("bytes is too large")) << reports.all();
}

TEST(ReloadLoad, DelayedDamageShowsWhenTheChildrenAreNeeded) {
    // A record deep down with a bad type code, found by the marker text it holds.
    ReloadNode tree = sample_tree();
    // Added behind max and cur, so it is child 2 of the third stat, the number the report must
    // give.
    tree.children[3].children[2].add(ReloadNode("bad").text("@@@@"));
    auto bytes = qeltest::reload_bytes(tree);
    // The - 1 leaves out the literal's terminating zero, which would otherwise be part of the
    // searched text.
    auto marker = std::search(bytes.begin(), bytes.end(), std::begin("@@@@"), std::end("@@@@") - 1);
    ASSERT_NE(marker, bytes.end());
    *(marker - 2) = 9;  // the type byte before the length byte
    qeltest::TempDir dir;
    std::string path = dir.file("deep-damage.reld");
    qeltest::write_file(path, bytes);

    {
        // A whole load reaches the bad record and must fail; the delayed load further down reads
        // the upper level alone and cannot see it yet.
        ReloadReports reports;
        EXPECT_EQ(LOADDOCUMENT(path, OPTNODELAY), nullptr);
        EXPECT_TRUE(reports.has("unknown node type 9")) << reports.all();
    }
    DocPtr doc(LOADDOCUMENT(path));
    ASSERT_TRUE(doc);
    NODE* stats = GETCHILDBYNAME(DOCUMENTROOT(doc.get()), "stats");
    ASSERT_TRUE(stats);
    NODE* third = CHILDBYINDEX(stats, 2);
    ASSERT_TRUE(third);
    ReloadReports reports;
    // Children max and cur come before the bad one. They must not stay in the list, and the flag
    // must be kept, because a list of two beside a count of three would break the list rules and
    // could end up in a save.
    EXPECT_FALSE(LOADNODE(third, false));
    EXPECT_TRUE(reports.has("unknown node type 9"));
    EXPECT_TRUE(reports.has("LoadNode: node @" + std::to_string(third->FILELOC) + " child 2 node load failed"))
        << reports.all();
    // Nothing half-read stays behind; the node still owes its children.
    EXPECT_TRUE(third->FLAGS & NODE_CHILDREN_IN_FILE);
    EXPECT_EQ(third->CHILDREN, nullptr);
    EXPECT_EQ(NUMCHILDREN(third), 3);
    EXPECT_EQ(GETCHILDBYNAME(third, "max"), nullptr);
    // The other records are still there to read.
    EXPECT_EQ(GETCHILDNODEINT(CHILDBYINDEX(stats, 1), "max"), 100000);
    // A document missing part of its tree is not saved over anything.
    qeltest::write_file(dir.file("keep.reld"), std::string("old"));
    // Saving needs the missing children and cannot get them. It must fail with the target
    // unchanged and no .tmp file left.
    EXPECT_FALSE(SERIALIZEBIN(dir.file("keep.reld"), doc.get()));
    EXPECT_EQ(qeltest::read_text(dir.file("keep.reld")), "old");
    EXPECT_FALSE(qeltest::file_exists(dir.file("keep.reld.tmp")));
}

TEST(ReloadLoad, SavingADelayedDocumentWritesTheWholeTree) {
    qeltest::TempDir dir;
    qeltest::write_reload(dir.file("src.reld"), sample_tree());

    DocPtr whole(LOADDOCUMENT(dir.file("src.reld"), OPTNODELAY));
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->FILEHANDLE);
    const auto want = save_bytes(whole.get(), dir, "whole.reld");

    DocPtr delayed(LOADDOCUMENT(dir.file("src.reld")));
    ASSERT_TRUE(delayed);
    GETCHILDBYNAME(DOCUMENTROOT(delayed.get()), "stats");  // partly loaded
    EXPECT_EQ(save_bytes(delayed.get(), dir, "delayed.reld"), want);
    // Saving loads the rest and then lets go of the source file.
    EXPECT_FALSE(delayed->FILEHANDLE);
    // Later saves work from memory alone.
    EXPECT_EQ(save_bytes(delayed.get(), dir, "again.reld"), want);

    // Over the very file it is reading from.
    DocPtr inplace(LOADDOCUMENT(dir.file("src.reld")));
    ASSERT_TRUE(inplace);
    // Source and target are one file: the children still in it must reach the new file although
    // that one takes its place.
    ASSERT_TRUE(SERIALIZEBIN(dir.file("src.reld"), inplace.get()));
    EXPECT_EQ(qeltest::read_file(dir.file("src.reld")), want);
    EXPECT_FALSE(qeltest::file_exists(dir.file("src.reld.tmp")));
    DocPtr reread(LOADDOCUMENT(dir.file("src.reld"), OPTNODELAY));
    ASSERT_TRUE(reread);
    EXPECT_EQ(GETCHILDNODEINT(CHILDBYINDEX(GETCHILDBYNAME(DOCUMENTROOT(reread.get()), "stats"), 3), "max"), 300000);
}

TEST(ReloadLoad, DamagedRecordsAreRefusedWithTheirReason) {
    // The example file, then one patch each. Root record at 13, child at 20.
    const auto good = qeltest::reload_bytes(ReloadNode("a").add(ReloadNode("b").integer(3)));
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> patch;
        const char* msg;  // logged on a whole load
    };
    // Offsets in the good file: root size 13, name 17, type 18, child count 19; child size 20,
    // name 24, type 25. The root's size is 11, three bytes of its own plus 4 + 4 for the child.
    // Patched to 10, it leaves 10 - 3 - 4 = 3 bytes where the child claims 4; patched to 12,
    // eleven bytes are read and one is missing. The file ends 16 bytes after the size field, so 32
    // cannot fit.
    const Case cases[] = {
        {"child type", 25, {7}, "unknown node type 7"},
        {"child type, parent report", 25, {7}, "LoadNode: node @17 child 0 node load failed"},
        {"root size short", 13, {0x0A}, "claims 4 bytes where 3 remain"},
        {"root size long", 13, {0x0C}, "GOSH-diddly-DARN-it! Why did we read 11 bytes instead of 12!?"},
        {"root size beyond the file", 13, {0x20}, "claims 32 bytes where 16 remain"},
        {"negative size", 13, {0xFF, 0xFF, 0xFF, 0xFF}, "claims -1 bytes"},
        {"child beyond parent", 20, {0x05}, "claims 5 bytes where 4 remain"},
        {"child count", 19, {0x3F}, "claims 63 children"},
        {"negative count", 19, {0x40}, "claims -1 children"},
    };
    qeltest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + static_cast<long>(c.at));
        std::string path = dir.file("bad.reld");
        qeltest::write_file(path, bytes);
        int fds = open_fd_count();
        ReloadReports reports;
        EXPECT_EQ(LOADDOCUMENT(path, OPTNODELAY), nullptr);
        // Reports name a node by the position after its size field, hence @17 for the root record
        // at 13.
        EXPECT_TRUE(reports.has(c.msg)) << reports.all();
        EXPECT_EQ(open_fd_count(), fds);
    }
    // A name id outside the table keeps the node, with the empty name.
    auto bytes = good;
    // The file has two names, so id 5 points past the table. This damage is reported but does not
    // fail the load.
    bytes[24] = 0x05;
    std::string path = dir.file("badname.reld");
    qeltest::write_file(path, bytes);
    ReloadReports reports;
    DocPtr doc(LOADDOCUMENT(path, OPTNODELAY));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(reports.has("Node has invalid name: #5"));
    EXPECT_EQ(NODENAME(FIRSTCHILD(DOCUMENTROOT(doc.get()))), "");
}

TEST(ReloadLoad, StringLengthsAndCountsCannotOutgrowTheFile) {
    qeltest::TempDir dir;
    auto bytes = qeltest::reload_bytes(ReloadNode("a").text("xyz"));
    // Root at 13: size, name 1, code 6, length 3 at offset 19.
    ASSERT_EQ(bytes[19], 3);
    struct Case {
        std::vector<uint8_t> length;
        const char* msg;
    };
    const Case cases[] = {
        {{0x3F}, "GOSH"},                                      // 63 bytes promised
        {{0x40}, "GOSH"},                                      // -1
        {{0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, "GOSH"},  // enormous
    };
    for (const auto& c : cases) {
        auto b = bytes;
        b.erase(b.begin() + 19);
        // The length was one byte, so the table moves by the new coding's size less one: 7 for the
        // eight-byte one. Without correcting the offset, the load could fail for the table and not
        // for the node.
        b.insert(b.begin() + 19, c.length.begin(), c.length.end());
        // The string table moved with the bytes: only the node is damaged.
        qeltest::put_le32(b, 9, qeltest::get_le32(bytes, 9) + static_cast<uint32_t>(c.length.size() - 1));
        qeltest::write_file(dir.file("s.reld"), b);
        ReloadReports reports;
        EXPECT_EQ(LOADDOCUMENT(dir.file("s.reld"), OPTNODELAY), nullptr);
        EXPECT_TRUE(reports.has(c.msg)) << reports.all();
    }
}

// A document that lost its names would load as another document, and saving
// it would make the loss permanent: every kind of damage to the table fails
// the load, in every load mode, with a line naming the file and the damage.
TEST(ReloadLoad, ADamagedStringTableFailsTheWholeLoad) {
    qeltest::TempDir dir;
    const std::string path = dir.file("names.reld");
    const auto good = qeltest::reload_bytes(ReloadNode("a").text("xyz").add(ReloadNode("b")));
    // The header keeps the table's offset at byte 9, and the table is the last thing in the file,
    // so with_table can swap out everything from there on.
    const uint32_t table = qeltest::get_le32(good, 9);
    // The table: count 2, then "a" and "b" with their length bytes.
    ASSERT_EQ(std::vector<uint8_t>(good.begin() + table, good.end()), (std::vector<uint8_t>{2, 1, 'a', 1, 'b'}));
    auto with_offset = [&](uint32_t at) {
        auto b = good;
        qeltest::put_le32(b, 9, at);
        return b;
    };
    auto with_table = [&](std::vector<uint8_t> t) {
        auto b = std::vector<uint8_t>(good.begin(), good.begin() + table);
        b.insert(b.end(), t.begin(), t.end());
        return b;
    };
    const std::string fail = "Failed to load " + path + ": ";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string msg;
    };
    // The offset is read as signed, so 0xFFFFFFF0 is -16. The three count bytes give 63 + 127 * 64
    // + 127 * 8192 = 1048575 names, refused because no bytes follow. In the negative case the
    // length byte 0x40 is the VLI for -1.
    const Case cases[] = {
        {"offset 0", with_offset(0), "string table offset 0 lies outside the file"},
        {"offset inside the header", with_offset(9), "string table offset 9 lies outside the file"},
        {"offset at the root", with_offset(13), "string table offset 13 lies outside the file"},
        {"offset at the end", with_offset(static_cast<uint32_t>(good.size())),
         "string table offset " + std::to_string(good.size()) + " lies outside the file"},
        {"offset past the end", with_offset(0x7FFFFFF0), "string table offset 2147483632 lies outside the file"},
        {"offset negative", with_offset(0xFFFFFFF0), "string table offset -16 lies outside the file"},
        {"count cut short", with_table({0x80}), "its string table is cut short"},
        {"more names than bytes", with_table({0xBF, 0xFF, 0x7F}),
         "its string table claims 1048575 names where 0 bytes remain"},
        {"count one too many", with_table({3, 1, 'a', 1, 'b'}), "name 3 of its string table does not fit the file"},
        {"a length past the end", with_table({2, 1, 'a', 9, 'b'}), "name 2 of its string table does not fit the file"},
        {"a negative length", with_table({2, 0x40, 'a', 1, 'b'}), "name 1 of its string table does not fit the file"},
        {"a name cut short", with_table({2, 1, 'a', 1}), "name 2 of its string table does not fit the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qeltest::write_file(path, c.bytes);
        // OPTIGNOREMISSING covers a missing file and must not hide a damaged one.
        for (int32_t opts : {0, 1, 2, 3}) {  // every combination of OPTNODELAY and OPTIGNOREMISSING
            SCOPED_TRACE(opts);
            const int fds = open_fd_count();
            ReloadReports reports;
            EXPECT_EQ(LOADDOCUMENT(path, opts), nullptr);
            EXPECT_TRUE(reports.has(fail + c.msg)) << reports.all();
            EXPECT_EQ(open_fd_count(), fds) << "the file is closed again";
        }
    }
    // An empty table is a table: a document whose nodes all have the empty name.
    const auto unnamed = qeltest::reload_bytes(ReloadNode("").integer(5));
    // The last byte is the table's count, 0: the table exists and holds no names.
    ASSERT_EQ(unnamed.back(), 0);
    qeltest::write_file(path, unnamed);
    for (int32_t opts : {OPTNONE, OPTNODELAY}) {
        DocPtr doc(LOADDOCUMENT(path, opts));
        ASSERT_TRUE(doc);
        EXPECT_EQ(GETINTEGER(DOCUMENTROOT(doc.get())), 5);
    }
}

TEST(ReloadLoad, TruncatedFilesNeverGiveAPartialTree) {
    qeltest::TempDir dir;
    const auto full = qeltest::reload_bytes(sample_tree());
    // Stops one short of the full size, so every length tried is a real cut, beginning with an
    // empty file.
    for (size_t len = 0; len < full.size(); ++len) {
        SCOPED_TRACE(len);
        std::string path = dir.file("cut.reld");
        qeltest::write_file(path, std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(len)));
        DocPtr whole(LOADDOCUMENT(path, OPTNODELAY));
        // A cut in the nodes shows in the root's size, one in the names in
        // the string table: either fails the load.
        EXPECT_EQ(whole, nullptr);
        // Fails as well, so a delayed load has to notice the cut at once instead of waiting until
        // the children are needed.
        DocPtr delayed(LOADDOCUMENT(path));
        EXPECT_EQ(delayed, nullptr);
    }
}

TEST(ReloadLoad, NoSingleByteDamageBreaksTheReader) {
    // Every byte of a small file replaced by values that stress sizes, counts
    // and codes; the sanitizers judge whether anything reads out of bounds.
    qeltest::TempDir dir;
    const auto full = qeltest::reload_bytes(sample_tree());
    std::string path = dir.file("flip.reld");
    for (size_t at = 0; at < full.size(); ++at) {
        for (uint8_t v : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}}) {
            auto b = full;
            b[at] = v;
            qeltest::write_file(path, b);
            for (int32_t opts : {OPTNONE, OPTNODELAY}) {
                DocPtr doc(LOADDOCUMENT(path, opts));
                // Refusing the file is an accepted outcome. When it loads, the tree is read and
                // written as far as possible, and results are ignored because damage may still
                // turn up in children loaded later.
                if (!doc) continue;
                LOADNODE(DOCUMENTROOT(doc.get()), true);
                NODE* root = DOCUMENTROOT(doc.get());
                for (NODE* c = root->CHILDREN; c; c = c->NEXTSIB) GETSTRING(c);
                SERIALIZEBIN(dir.file("resave.reld"), doc.get());
            }
        }
    }
}

TEST(ReloadLoad, DeepNestingNeedsNoDeepStack) {
    // 200000 levels, each a record with one child; built from the inside out.
    constexpr int depth = 200000;
    std::vector<uint8_t> rec = {3, 0, 0, 0, 1, 0, 0};  // the innermost: no children
    std::vector<uint8_t> body;
    std::vector<uint32_t> sizes(depth);
    sizes[depth - 1] = 3;
    // A record's body is three bytes (name id, type, child count) plus, for all but the innermost,
    // a 4-byte size and the child's body: 3, 10, 17 and so on up to 3 + 7 * 199999 = 1399996 for
    // the root. The sizes are worked out first because an outer one comes earlier in the file.
    for (int i = depth - 2; i >= 0; --i) sizes[i] = 3 + 4 + sizes[i + 1];
    std::vector<uint8_t> file = {'R', 'E', 'L', 'D', 1, 13, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < depth; ++i) {
        uint8_t s[4];
        // Low byte first, whatever the byte order of the machine.
        for (int k = 0; k < 4; ++k) s[k] = static_cast<uint8_t>(sizes[i] >> (8 * k));
        file.insert(file.end(), s, s + 4);
        file.push_back(1);
        file.push_back(0);
        file.push_back(i + 1 < depth ? 1 : 0);
    }
    // The table follows the nodes, so its offset is known once they are all written; the header
    // held zeros until now.
    qeltest::put_le32(file, 9, static_cast<uint32_t>(file.size()));
    file.insert(file.end(), {1, 1, 'n'});
    qeltest::TempDir dir;
    qeltest::write_file(dir.file("deep.reld"), file);
    DocPtr doc(LOADDOCUMENT(dir.file("deep.reld"), OPTNODELAY));
    ASSERT_TRUE(doc);
    int levels = 0;
    for (NODE* n = DOCUMENTROOT(doc.get()); n; n = n->CHILDREN) ++levels;
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(save_bytes(doc.get(), dir), file);
    // Cloning, sweeping and freeing meet the same 200000 levels as the load and save above. One
    // stack frame per level could overflow a usual stack.
    NODE* copy = CLONENODETREE(DOCUMENTROOT(doc.get()));
    FREENODE(copy);
    REMOVEPROVISIONALNODES(DOCUMENTROOT(doc.get()));
    FREENODE(DOCUMENTROOT(doc.get()));
}

// ---- Saving ---------------------------------------------------------------------

TEST(ReloadSave, ReplacesTheTargetInOneStep) {
    qeltest::TempDir dir;
    std::string target = dir.file("save.reld");
    qeltest::write_file(target, std::string("old contents"));
    // A second name for the old file: writing in place would change it too.
    std::filesystem::create_hard_link(target, dir.file("old-link"));

    DocPtr doc = new_doc();
    NODE* root = make_root(doc, "a");
    SETCHILDNODE(root, "b", 3);
    MARKPROVISIONAL(APPENDCHILDNODE(root, "dropped"));
    ASSERT_TRUE(SERIALIZEBIN(target, doc.get()));
    // The replaced file's content is still reachable through the link, which shows that a new file
    // took the name.
    EXPECT_EQ(qeltest::read_text(dir.file("old-link")), "old contents");
    // The dropped node is gone from the file but its name stays in the table, so the fixture
    // writer is given all three names.
    EXPECT_EQ(qeltest::read_file(target), qeltest::reload_bytes(ReloadNode("a").add(ReloadNode("b").integer(3)), {"a", "b", "dropped"}));
    EXPECT_FALSE(qeltest::file_exists(target + ".tmp"));
    EXPECT_EQ(GETCHILDBYNAME(root, "dropped"), nullptr);
}

TEST(ReloadSave, ProvisionalNodesAreSweptWhileSaving) {
    DocPtr doc = new_doc();
    NODE* root = make_root(doc, "r");
    MARKPROVISIONAL(root);  // the root is never dropped
    MARKPROVISIONAL(APPENDCHILDNODE(root, "bare"));
    NODE* full = APPENDCHILDNODE(root, "full");
    MARKPROVISIONAL(full);
    APPENDCHILDNODE(full, "content", 1);
    NODE* hollow = APPENDCHILDNODE(root, "hollow");
    MARKPROVISIONAL(hollow);
    NODE* inner = APPENDCHILDNODE(hollow, "inner");
    MARKPROVISIONAL(inner);
    MARKPROVISIONAL(APPENDCHILDNODE(inner, "innermost"));
    qeltest::TempDir dir;
    ReloadNode want("r");
    want.add(ReloadNode("full").add(ReloadNode("content").integer(1)));
    want.add(ReloadNode("hollow").add(ReloadNode("inner")));
    // hollow and inner still have a child when visited and stay; innermost and bare have none and
    // go. The table lists names in the order they were entered, dropped ones included.
    EXPECT_EQ(save_bytes(doc.get(), dir),
              qeltest::reload_bytes(want, {"r", "bare", "full", "content", "hollow", "inner", "innermost"}));
    // Kept nodes lose their mark, otherwise a later save could drop one that has since lost its
    // children.
    EXPECT_EQ(root->FLAGS, 0u);
    EXPECT_EQ(full->FLAGS, 0u);
    EXPECT_EQ(inner->FLAGS, 0u);
    expect_consistent(root);
}

TEST(ReloadSave, FailuresKeepTheOldFileAndSaySo) {
    qeltest::TempDir dir;
    DocPtr doc = new_doc();
    SETROOTNODE(doc.get(), CREATENODE(doc.get(), "a"));

    // The target cannot be replaced (a folder with something in it).
    std::string target = dir.file("busy");
    // A rename cannot put a file over a folder, so the save fails at its last step, after the .tmp
    // file is complete.
    std::filesystem::create_directories(target + "/inside");
    {
        ReloadReports reports;
        EXPECT_FALSE(SERIALIZEBIN(target, doc.get()));
        EXPECT_TRUE(reports.has(errShowError, "SerializeBin: could not rename " + target + ".tmp to " + target));
        EXPECT_TRUE(std::filesystem::is_directory(target + "/inside"));
        // The new data waits in the ".tmp" file.
        DocPtr saved(LOADDOCUMENT(target + ".tmp", OPTNODELAY));
        ASSERT_TRUE(saved);
        EXPECT_EQ(NODENAME(DOCUMENTROOT(saved.get())), "a");
    }
    // A link left at the ".tmp" name is replaced, never written through.
    std::string linked = dir.file("linked.reld");
    // The link points at a file that does not exist; opening the .tmp name for writing through it
    // would create elsewhere.
    std::filesystem::create_symlink(dir.file("elsewhere"), linked + ".tmp");
    EXPECT_TRUE(SERIALIZEBIN(linked, doc.get()));
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
    EXPECT_FALSE(std::filesystem::is_symlink(linked));
    // The ".tmp" file cannot be made.
    std::string other = dir.file("other.reld");
    qeltest::write_file(other, std::string("old"));
    // A folder with content holds the .tmp name, so it can neither be opened for writing nor
    // simply removed.
    std::filesystem::create_directories(other + ".tmp/x");
    {
        ReloadReports reports;
        EXPECT_FALSE(SERIALIZEBIN(other, doc.get()));
        EXPECT_TRUE(reports.has(errShowError, "RELOAD.SERIALIZEBIN: Unable to open " + other + ".tmp"));
        EXPECT_TRUE(reports.has("BufferedFile: Could not open " + other + ".tmp"));
        EXPECT_EQ(qeltest::read_text(other), "old");
    }
    ReloadReports reports;
    EXPECT_FALSE(SERIALIZEBIN(other, nullptr));
    // A document without a root has nothing to write and is refused with the old file untouched.
    DocPtr empty = new_doc();
    EXPECT_FALSE(SERIALIZEBIN(other, empty.get()));
    EXPECT_TRUE(reports.has(errShowBug, "RELOAD.SERIALIZEBIN: null doc"));
    EXPECT_TRUE(reports.has(errShowBug, "RELOAD.SERIALIZEBIN: null root"));
    EXPECT_EQ(qeltest::read_text(other), "old");
    // No name: nothing is written, not even ".tmp" where the program runs.
    qeltest::TempDir here;
    {
        // Changes the working folder for this block, so that a file made from the empty name, such
        // as a plain .tmp, would land in here and be seen below.
        qeltest::InFolder in(here.path());
        EXPECT_FALSE(SERIALIZEBIN("", doc.get()));
    }
    EXPECT_TRUE(reports.has(errShowBug, "RELOAD.SERIALIZEBIN: no file name"));
    EXPECT_TRUE(std::filesystem::is_empty(here.path()));
}

TEST(ReloadSave, TestPlayGuardsTheGamesFiles) {
    // During test play the file layer keeps the game's folder read-only to
    // the player; a save renamed into it must ask the layer like any write.
    qeltest::TempDir dir;
    const std::string game = dir.file("game");
    std::filesystem::create_directories(game);
    const std::string target = game + "/general.reld";
    qeltest::write_file(target, std::string("old"));
    DocPtr doc = new_doc();
    make_root(doc, "general");
    // Undoes the hooks on every way out, including a failed ASSERT. The destructor body runs
    // first, so the open hook is gone before the hooks member is destroyed. game is declared
    // earlier and so outlives this object, which matters because workingdir points at it.
    struct Reset {
        ~Reset() { set_OPEN_hook(nullptr, true, nullptr); }
        qeltest::ScopedHooks<FileLayerHooks> hooks{filelayer_hooks};
    } reset;
    filelayer_hooks.workingdir = &game;
    {
        // With false as the second argument, replacing a file in the game's folder is refused;
        // with true, further down, it is let through. The .tmp file is still made, so the refusal
        // comes at the rename.
        set_OPEN_hook(INWORKINGDIR, false, nullptr);
        qeltest::ReportCapture layer;
        ReloadReports reports;
        EXPECT_FALSE(SERIALIZEBIN(target, doc.get()));
        EXPECT_TRUE(reports.has(errShowError, "SerializeBin: could not rename " + target + ".tmp to " + target));
        EXPECT_TRUE(layer.has(errShowBug, "Illegally tried to open protected file " + target)) << layer.text();
        EXPECT_EQ(qeltest::read_text(target), "old");
        // The new content is complete in the .tmp file, so a refused save does not lose it.
        DocPtr waiting(LOADDOCUMENT(target + ".tmp", OPTNODELAY));
        ASSERT_TRUE(waiting);
        EXPECT_EQ(NODENAME(DOCUMENTROOT(waiting.get())), "general");
    }
    set_OPEN_hook(INWORKINGDIR, true, nullptr);
    EXPECT_TRUE(SERIALIZEBIN(target, doc.get()));
    EXPECT_EQ(qeltest::read_file(target), qeltest::reload_bytes(ReloadNode("general"), {"general"}));
    EXPECT_FALSE(qeltest::file_exists(target + ".tmp"));
}

TEST(ReloadSave, WriteBufferPatchesAcrossItsWindow) {
    // Writes that cross the 64 KiB window, patches behind it, straddling its
    // start and inside it; the file must equal the same edits made in memory.
    qeltest::TempDir dir;
    std::string path = dir.file("buf.bin");
    auto bf = BUFFERED_OPEN(path);
    ASSERT_TRUE(bf);
    std::vector<uint8_t> want;
    auto write = [&](const std::vector<uint8_t>& data) {
        // The position is read before the write moves it. The copy in want gets the same edit,
        // growing when the write passes its end, so that patches overwrite and do not insert.
        uint32_t at = BUFFERED_TELL(bf.get());
        if (want.size() < at + data.size()) want.resize(at + data.size());
        std::copy(data.begin(), data.end(), want.begin() + at);
        BUFFERED_WRITE(bf.get(), data.data(), static_cast<uint32_t>(data.size()));
    };
    std::vector<uint8_t> chunk(1000);
    // 150 writes of 1000 bytes fill the 65536-byte window twice over and leave part of a third.
    for (int i = 0; i < 150; ++i) {
        std::fill(chunk.begin(), chunk.end(), static_cast<uint8_t>(i));
        write(chunk);
    }
    write(std::vector<uint8_t>(70000, 0xEE));  // larger than the window: straight to the file
    write(std::vector<uint8_t>(100, 0x11));    // the window now starts at 220000
    uint32_t end = BUFFERED_TELL(bf.get());
    struct Patch {
        uint32_t at;
        size_t len;
    };
    // Behind the window, across the start of the earlier big write, across
    // the window's start (which flushes it), inside the window.
    const Patch patches[] = {{10, 4}, {149998, 4}, {65534, 4}, {140000, 3000}, {219998, 4}};
    // The big write covers 150000 to 219999, so the patch at 149998 straddles its start and the
    // one at 219998 the start of the window at 220000; 65534 crosses the 64 KiB mark.
    for (Patch p : patches) {
        BUFFERED_SEEK(bf.get(), p.at);
        write(std::vector<uint8_t>(p.len, static_cast<uint8_t>(p.at)));
    }
    BUFFERED_SEEK(bf.get(), end);
    write(std::vector<uint8_t>(100, 0x22));
    end = BUFFERED_TELL(bf.get());
    BUFFERED_SEEK(bf.get(), end - 50);
    write({1, 2, 3, 4});
    BUFFERED_SEEK(bf.get(), end);
    BUFFERED_PUTC(bf.get(), 0x42);
    // BUFFERED_PUTC does not go through the helper, so the copy is updated by hand; the position
    // is at the end, so the byte is appended.
    want.push_back(0x42);
    ASSERT_TRUE(BUFFERED_CLOSE(std::move(bf)));
    EXPECT_EQ(qeltest::read_file(path), want);
}

// Runs fn in a child process and gives its exit code (-1 when it did not
// exit by itself). The child leaves with _exit, so nothing of this process's
// clean-up runs twice.
int in_child(const std::function<int()>& fn) {
    const pid_t pid = fork();
    if (pid == 0) _exit(fn());
    int status = 0;
    // A signal may interrupt waitpid before the child has ended, so EINTR means waiting again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReloadSave, WriteFailuresReachTheResult) {
    // A file-size limit makes every write past 10000 bytes fail, as a full
    // disk would.
    qeltest::TempDir dir;
    const std::string target = dir.file("full.reld");
    qeltest::write_file(target, std::string("old"));
    // Runs in a child because a lowered hard limit cannot be raised again without privilege and
    // would hit later tests. Checks made there would not reach this process's results, so the
    // steps return their own codes: 13, for example, means that SERIALIZEBIN claimed success.
    const int code = in_child([&] {
        rlimit limit{10000, 10000};
        // Passing the limit raises SIGXFSZ, which ends the process by default; with the signal
        // ignored, the write returns an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        auto bf = BUFFERED_OPEN(dir.file("buffered"));
        if (!bf) return 11;
        // Ten times the limit, so the data cannot all be written. The error must be remembered
        // until BUFFERED_CLOSE, whose result is where this test looks for it.
        std::vector<uint8_t> data(100000, 1);
        BUFFERED_WRITE(bf.get(), data.data(), static_cast<uint32_t>(data.size()));
        if (BUFFERED_CLOSE(std::move(bf))) return 12;
        DocPtr doc = new_doc();
        APPENDCHILDNODE(make_root(doc, "big"), "text", std::string(100000, 'x'));
        ReloadReports reports;
        if (SERIALIZEBIN(target, doc.get())) return 13;
        if (!reports.has(errShowError, "RELOAD.SERIALIZEBIN: could not write " + target + ".tmp; the old file is kept"))
            return 14;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(qeltest::read_text(target), "old");
    // Unlike a refused rename, a failed write leaves no .tmp file behind, as its content would be
    // incomplete.
    EXPECT_FALSE(qeltest::file_exists(target + ".tmp"));
}

TEST(ReloadSave, TheTemporaryFileIsCreatedThroughTheFileLayer) {
    // The layer's filter judges the ".tmp" file before anything is written.
    qeltest::TempDir dir;
    const std::string target = dir.file("save.reld");
    qeltest::write_file(target, std::string("old"));
    // Static because the hook is a lambda without captures and cannot reach the test's local
    // variables; clear() then matters when the test is repeated in one run.
    static std::vector<std::pair<std::string, int32_t>> asked;
    asked.clear();
    set_OPEN_hook(
        [](const std::string& name, int32_t writable, int32_t) {
            asked.emplace_back(name, writable);
            return name.ends_with(".tmp") ? DENY : DONT_HOOK;
        },
        true, nullptr);
    DocPtr doc = new_doc();
    make_root(doc, "a");
    ReloadReports reports;
    EXPECT_FALSE(SERIALIZEBIN(target, doc.get()));
    // The hook comes off before the ASSERT below, which could leave the test early.
    set_OPEN_hook(nullptr, true, nullptr);
    EXPECT_TRUE(reports.has(errShowError, "RELOAD.SERIALIZEBIN: Unable to open " + target + ".tmp")) << reports.all();
    ASSERT_FALSE(asked.empty());
    // The first question the layer is asked must be about the .tmp file, opened for writing.
    EXPECT_EQ(asked.front(), std::make_pair(target + ".tmp", YES));
    EXPECT_FALSE(qeltest::file_exists(target + ".tmp")) << "nothing was written past the filter";
    EXPECT_EQ(qeltest::read_text(target), "old");
}

// A save killed at any moment leaves the target as it was or as the save
// made it, never anything between; the next save clears what it left behind.
TEST(ReloadSave, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    qeltest::TempDir dir;
    // Filling from 'a' gives the letters a to g and from 'k' gives k to q. The two documents share
    // no letter in their slot texts, so a file mixed from both would equal neither.
    auto make = [](char fill) {
        DocPtr doc = new_doc();
        NODE* root = make_root(doc, "save");
        for (int i = 0; i < 1000; ++i) APPENDCHILDNODE(root, "slot", std::string(1000, static_cast<char>(fill + i % 7)));
        return doc;
    };
    const DocPtr one = make('a'), two = make('k');
    const std::vector<uint8_t> bytes_one = save_bytes(one.get(), dir, "one.reld");
    const std::vector<uint8_t> bytes_two = save_bytes(two.get(), dir, "two.reld");
    ASSERT_GT(bytes_one.size(), 1000000u);
    ASSERT_EQ(bytes_one.size(), bytes_two.size()) << "a mix of the two would not show in the size";
    ASSERT_NE(bytes_one, bytes_two);

    const std::string target = dir.file("target.reld");
    // One save's time here, to spread the kills over the first few saves.
    const auto t0 = std::chrono::steady_clock::now();
    // Also puts a complete first document in place, so even a kill before the child's first save
    // finds a valid target.
    ASSERT_TRUE(SERIALIZEBIN(target, one.get()));
    const auto save_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    // A fixed seed gives the same random sequence on each run; where a kill falls within a save
    // still depends on the machine.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int64_t> moment(0, 3 * save_us.count());
    int seen_two = 0;
    for (int kill_no = 0; kill_no < 200; ++kill_no) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Starts with two, as i = 0 is even, and alternates, so consecutive saves write
            // different content.
            for (int i = 0; i < 1000; ++i) SERIALIZEBIN(target, (i % 2 ? one : two).get());
            _exit(0);
        }
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // The child has to be gone before the target is read, or it could still rename a file into
        // place meanwhile.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        const std::vector<uint8_t> now = qeltest::read_file(target);
        ASSERT_TRUE(now == bytes_one || now == bytes_two) << "after kill " << kill_no << ": " << now.size() << " bytes";
        // Counted for the printed line alone: the split depends on timing, so nothing is asserted
        // about it.
        seen_two += now == bytes_two;
        DocPtr loaded(LOADDOCUMENT(target, OPTNODELAY));
        ASSERT_TRUE(loaded) << "after kill " << kill_no;
        EXPECT_EQ(NUMCHILDREN(DOCUMENTROOT(loaded.get())), 1000);
    }
    std::cout << "the target held the second document after " << seen_two << " of 200 kills\n";
    // A killed save may have left a .tmp file; this one must succeed in spite of it and leave
    // none.
    ASSERT_TRUE(SERIALIZEBIN(target, two.get()));
    EXPECT_EQ(qeltest::read_file(target), bytes_two);
    EXPECT_FALSE(qeltest::file_exists(target + ".tmp"));
}
