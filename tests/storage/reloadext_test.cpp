/*
 * Tries out the helpers that work on top of plain RELOAD trees: nodes found or made by path, bit
 * sets kept in strings, key/value children, and the comparison of two trees. Most tests build a
 * small document with Tree and check both the returned values and the tree left behind.
 * ReloadReports gathers the messages of the calls made after it is declared, so its place in a
 * test matters, and it is cleared between steps. Some trees also go through a file, because loaded
 * nodes may still have their children on disk.
 */
#include "storage/reloadext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "storage/reload_capture.h"
#include "support/fixtures.h"
#include "support/reload_writer.h"

using namespace RELOAD;
using namespace RELOAD::EXT;
using qeltest::ReloadNode;

namespace {

// doc is declared before root and so is ready when the constructor creates the root node in it.
// root is a plain pointer into that document and must not be used once the Tree is gone.
struct Tree {
    DocPtr doc{CREATEDOCUMENT()};
    NODE* root;
    explicit Tree(const char* rootname = "root") {
        root = CREATENODE(doc.get(), rootname);
        SETROOTNODE(doc.get(), root);
    }
};

}  // namespace

// ---- Paths --------------------------------------------------------------------

TEST(ReloadPath, CreateThenFindTheSameNode) {
    Tree t;
    // Paths start below the root, so this makes a under the root and b under a. The result is the
    // last node of the path.
    NODE* b = NODEBYPATH(t.doc.get(), "/a/b", true);
    ASSERT_TRUE(b);
    EXPECT_EQ(NODENAME(b), "b");
    EXPECT_EQ(NODENAME(NODEPARENT(b)), "a");
    EXPECT_EQ(NODEPARENT(NODEPARENT(b)), t.root);
    EXPECT_EQ(NODEBYPATH(t.doc.get(), "/a/b"), b);
    EXPECT_EQ(NODEBYPATH(t.doc.get(), "/a/b", true), b);  // nothing new
    EXPECT_EQ(NUMCHILDREN(t.root), 1);
    // Given a node instead of a document, the path is taken from that node.
    EXPECT_EQ(NODEBYPATH(t.root, "/a"), NODEPARENT(b));
    EXPECT_EQ(NODEBYPATH(NODEPARENT(b), "/b"), b);

    ReloadReports reports;
    EXPECT_EQ(NODEBYPATH(t.doc.get(), "/a/c"), nullptr);
    EXPECT_TRUE(reports.empty());  // a missing node is not an error
    EXPECT_EQ(NODEBYPATH(t.doc.get(), ""), nullptr);
    // A bare nullptr would not say whether a document or a node is meant, hence the cast. Even
    // with creation asked for, there is nothing to create under.
    EXPECT_EQ(NODEBYPATH(static_cast<NODE*>(nullptr), "/a", true), nullptr);
}

TEST(ReloadPath, IndexesSelectByValue) {
    Tree t;
    APPENDCHILDNODE(t.root, "x", 1);
    NODE* second = APPENDCHILDNODE(t.root, "x", 2);
    APPENDCHILDNODE(second, "y", std::string("inside"));
    // The number in brackets is compared with the node's integer value and is not a position,
    // though the two agree here; the -4 further down can only be a value.
    EXPECT_EQ(NODEBYPATH(t.doc.get(), "/x[2]"), second);
    EXPECT_EQ(GETSTRING(NODEBYPATH(t.doc.get(), "/x[2]/y")), "inside");
    EXPECT_EQ(NODEBYPATH(t.doc.get(), "/x[3]"), nullptr);
    // A node made for an indexed path receives the index as its value, so the same path finds it
    // next time.
    NODE* third = NODEBYPATH(t.doc.get(), "/x[3]", true);
    ASSERT_TRUE(third);
    EXPECT_EQ(GETINTEGER(third), 3);
    EXPECT_EQ(NODEPARENT(third), t.root);
    EXPECT_EQ(COUNTCHILDREN(t.root, "x"), 3);
    EXPECT_EQ(GETINTEGER(NODEBYPATH(t.doc.get(), "/x[-4]", true)), -4);
    EXPECT_EQ(NODEBYPATH(t.doc.get(), "/x[ 2]"), second);  // leading blanks are allowed
}

TEST(ReloadPath, MalformedPathsAreLoggedAndGiveNull) {
    struct Case {
        const char* path;
        const char* msg;
    };
    // The message quotes the segment at fault and not the whole path, as the last row shows:
    // "/ok/x[1" is reported as x[1. The index with eleven digits does not fit into 32 bits.
    const Case cases[] = {
        {"a/b", "malformed path segment a/b"},
        {"/x[2]y", "malformed path index x[2]y"},
        {"/x[a]", "malformed path index x[a]"},
        {"/x[]", "malformed path index x[]"},
        {"/x[+1]", "malformed path index x[+1]"},
        {"/x[2 ]", "malformed path index x[2 ]"},
        {"/x]2[", "malformed path index x]2["},
        {"/x[99999999999]", "malformed path index x[99999999999]"},
        {"/ok/x[1", "malformed path index x[1"},
    };
    for (const auto& c : cases) {
        Tree t;
        ReloadReports reports;
        // Creation is asked for, so null here means that the path was refused, not that the node
        // was missing.
        EXPECT_EQ(NODEBYPATH(t.doc.get(), c.path, true), nullptr) << c.path;
        EXPECT_TRUE(reports.has(errDebug, c.msg)) << c.path << "\n" << reports.all();
    }
}

TEST(ReloadPath, NodePathStartsWithTheRootsName) {
    Tree t("r");
    NODE* b = APPENDCHILDNODE(t.root, "b");
    NODE* c = APPENDCHILDNODE(b, "c");
    EXPECT_EQ(GETNODEPATH(b), "/r/b");
    EXPECT_EQ(GETNODEPATH(c), "/r/b/c");
    EXPECT_EQ(GETNODEPATH(t.root), "/r");
    EXPECT_EQ(NODEBYPATH(t.doc.get(), GETNODEPATH(b)), nullptr);  // from the root it is "/b"
    EXPECT_EQ(NODEBYPATH(t.doc.get(), "/b"), b);
}

TEST(ReloadPath, WalkingADelayedDocumentLoadsOnlyTheWay) {
    ReloadNode root("root");
    ReloadNode a("a");
    a.add(ReloadNode("b").integer(1).add(ReloadNode("deep")));
    root.add(a).add(ReloadNode("side").add(ReloadNode("leaf")));
    qeltest::TempDir dir;
    qeltest::write_reload(dir.file("p.reld"), root);
    DocPtr doc(LOADDOCUMENT(dir.file("p.reld")));
    ASSERT_TRUE(doc);
    NODE* b = NODEBYPATH(doc.get(), "/a/b[1]");
    ASSERT_TRUE(b);
    // Finding b takes the loading of the root's and a's children, but not of b's own: deep is
    // still in the file.
    EXPECT_TRUE(b->FLAGS & NODE_CHILDREN_IN_FILE);
    NODE* side = GETCHILDBYNAME(DOCUMENTROOT(doc.get()), "side");
    EXPECT_TRUE(side->FLAGS & NODE_CHILDREN_IN_FILE);
    // Going through side loads its children now.
    EXPECT_EQ(NODENAME(NODEBYPATH(doc.get(), "/side/leaf")), "leaf");
}

// ---- Bit sets -------------------------------------------------------------------

TEST(ReloadBitset, ArraysRoundTrip) {
    Tree t;
    NODE* tags = APPENDCHILDNODE(t.root, "tags");
    // 63 words of tags, upper bound 62: 1000 bits plus the unused top of the last word.
    std::vector<int32_t> words(63, 0);
    // 63 words of 16 bits make 1008 bits; the last 8 stay false.
    std::vector<bool> bits(1008);
    for (int k = 0; k < 1000; ++k) {
        bits[k] = (k * 7919) % 3 == 0;
        // Each int32_t carries 16 bits, lowest first: bit 18 is bit 2 of words[1].
        if (bits[k]) words[k / 16] |= 1 << (k % 16);
    }
    // The last argument is the highest index, not a count: 62 means 63 words, stored as two bytes
    // each, hence 126.
    SAVEBITSETARRAY(tags, words.data(), 62);
    EXPECT_EQ(GETZSTRINGSIZE(tags), 126);
    for (int k = 0; k < 1000; ++k) ASSERT_EQ(GETBITSET(tags, k), bits[k]) << k;

    // Through a file, as save games keep them.
    qeltest::TempDir dir;
    ASSERT_TRUE(SERIALIZEBIN(dir.file("tags.reld"), t.doc.get()));
    DocPtr back(LOADDOCUMENT(dir.file("tags.reld")));
    ASSERT_TRUE(back);
    // Filled with -1 so that a word left unwritten would show. The first word is 0x9249 and must
    // come back as that positive number, without its top bit spreading into the upper half.
    std::vector<int32_t> loaded(63, -1);
    LOADBITSETARRAY(GETCHILDBYNAME(DOCUMENTROOT(back.get()), "tags"), loaded.data(), 62);
    EXPECT_EQ(loaded, words);
}

TEST(ReloadBitset, ShortAndOddStrings) {
    Tree t;
    NODE* n = APPENDCHILDNODE(t.root, "b");
    const int32_t one[] = {0x1234};
    SAVEBITSETARRAY(n, one, 0);
    // The low byte is stored first.
    EXPECT_EQ(GETSTRING(n), "\x34\x12");

    std::vector<int32_t> words = {9, 9, 9, 9};
    CREATEBITSET(n);
    // The bitset is empty, and bytes it lacks are read as zero, so the old nines must be
    // overwritten.
    LOADBITSETARRAY(n, words.data(), 3);
    EXPECT_EQ(words, (std::vector<int32_t>{0, 0, 0, 0}));

    SETCONTENT(n, std::string("\x01\x02\x03", 3));
    // The 77 lies beyond the upper bound of 1 and must survive. The three bytes give 0x01 + (0x02
    // << 8) = 0x0201 for the first word and, with the missing high byte as zero, 0x03 for the
    // second.
    std::vector<int32_t> two = {-1, -1, 77};
    LOADBITSETARRAY(n, two.data(), 1);
    EXPECT_EQ(two, (std::vector<int32_t>{0x0201, 0x03, 77}));

    // An empty array (upper bound -1) leaves an empty bitset, not the old bits.
    SAVEBITSETARRAY(n, one, 0);
    SAVEBITSETARRAY(n, one, -1);
    EXPECT_EQ(NODETYPE(n), RLTSTRING);
    EXPECT_EQ(GETZSTRINGSIZE(n), 0);

    // Other kinds and null leave the array alone.
    SETCONTENT(n, 5);
    // two still holds the result of the load above, which the last comparison relies on.
    LOADBITSETARRAY(n, two.data(), 1);
    LOADBITSETARRAY(nullptr, two.data(), 1);
    EXPECT_EQ(two, (std::vector<int32_t>{0x0201, 0x03, 77}));
    ReloadReports reports;
    SAVEBITSETARRAY(nullptr, one, 0);
    EXPECT_TRUE(reports.has(errShowBug, "RELOAD.EXT.SAVEBITSETARRAY: NULL node ptr"));
}

TEST(ReloadBitset, SingleBits) {
    Tree t;
    NODE* n = APPENDCHILDNODE(t.root, "b");
    CREATEBITSET(n);
    // A bit beyond the end of the string reads as false.
    EXPECT_FALSE(GETBITSET(n, 40));
    // Bit 17 is bit 1 of byte 2, so the string grows to three bytes, the last of them 0x02.
    SETBITSET(n, 17, true);
    EXPECT_EQ(GETZSTRINGSIZE(n), 3);  // grown to hold byte 2
    EXPECT_EQ(GETSTRING(n), std::string("\0\0\x02", 3));
    EXPECT_TRUE(GETBITSET(n, 17));
    EXPECT_FALSE(GETBITSET(n, 16));
    SETBITSET(n, 17, false);
    EXPECT_FALSE(GETBITSET(n, 17));
    // Bit 0 of the number 1 is set, but an integer node is not read as a bitset.
    SETCONTENT(n, 1);
    EXPECT_FALSE(GETBITSET(n, 0));
    EXPECT_FALSE(GETBITSET(nullptr, 0));
}

// ---- Key/value children -----------------------------------------------------------

TEST(ReloadKeyValue, SetTwiceKeepsOneValue) {
    Tree t;
    // This makes a child "key" with the value 7, which has a child "int" with the value 100. The
    // call returns the inner node, so the key is its parent.
    SETKEYVALUENODE(t.root, "key", 7, 100, "int");
    NODE* v = SETKEYVALUENODE(t.root, "key", 7, 200, "int");
    SETKEYVALUENODE(t.root, "key", 8, 300, "int");
    ASSERT_TRUE(v);
    EXPECT_EQ(COUNTCHILDREN(t.root, "key"), 2);
    NODE* key = NODEPARENT(v);
    EXPECT_EQ(GETINTEGER(key), 7);
    EXPECT_EQ(NUMCHILDREN(key), 1);
    EXPECT_EQ(READKEYVALUENODE(t.root, "key", 7, -1, "int"), 200);
    EXPECT_EQ(READKEYVALUENODE(t.root, "key", 8, -1, "int"), 300);
    EXPECT_EQ(GETKEYVALUENODE(t.root, "key", 7, "int"), v);
}

TEST(ReloadKeyValue, MissingKeysAndValues) {
    Tree t("zones");
    APPENDCHILDNODE(t.root, "key", 4);  // a key without its value child
    ReloadReports reports;
    // An absent key gives the default in silence. A key that is there without its value child
    // gives the default too, but is reported.
    EXPECT_EQ(READKEYVALUENODE(t.root, "key", 5, -9, "int"), -9);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(READKEYVALUENODE(t.root, "key", 4, -9, "int"), -9);
    EXPECT_TRUE(reports.has(errDebug, "GetKeyValueNode(zones, key, 4): no 'int' child!")) << reports.all();

    reports.clear();
    EXPECT_EQ(SETKEYVALUENODE(nullptr, "key", 1, 1, "int"), nullptr);
    EXPECT_EQ(GETKEYVALUENODE(nullptr, "key", 1, "int"), nullptr);
    EXPECT_TRUE(reports.has(errShowBug, "RELOAD.EXT.SETKEYVALUENODE: NULL node ptr"));
    EXPECT_TRUE(reports.has(errShowBug, "RELOAD.EXT.GETKEYVALUENODE: NULL node ptr"));

    SETKEYVALUENODE(t.root, "key", 9, int64_t{0x1'0000'0005}, "int");
    EXPECT_EQ(READKEYVALUENODE(t.root, "key", 9, 0, "int"), 5);  // the low 32 bits
}

// ---- Comparison ---------------------------------------------------------------------

TEST(ReloadCompare, TextEqualityUnlessPedantic) {
    Tree a, b;
    APPENDCHILDNODE(a.root, "v", 5);
    APPENDCHILDNODE(b.root, "v", std::string("5"));
    APPENDCHILDNODE(a.root, "n");
    APPENDCHILDNODE(b.root, "n", std::string());
    ReloadReports reports;
    // The third argument asks for a pedantic comparison, the fourth for logging. Without the
    // former, 5 equals "5" and a node without a value equals an empty string, since their texts
    // agree.
    EXPECT_TRUE(COMPARENODES(a.root, b.root, false, true));
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(COMPARENODES(a.root, b.root, true, true));
    // The numbers are node types: 0 for no value, 1 for an integer, 3 for a string.
    EXPECT_TRUE(reports.has("Types of node /root/v differ! 1 vs 3"));
    EXPECT_TRUE(reports.has("Types of node /root/n differ! 0 vs 3"));
    reports.clear();
    EXPECT_FALSE(COMPARENODES(a.root, b.root, true, false));
    EXPECT_TRUE(reports.empty());  // logging was not asked for
}

TEST(ReloadCompare, EveryDifferenceIsReported) {
    Tree a, b;
    APPENDCHILDNODE(a.root, "x", 1);
    APPENDCHILDNODE(b.root, "x", 2);
    APPENDCHILDNODE(a.root, "same", 0.5);
    APPENDCHILDNODE(b.root, "same", 0.5);
    APPENDCHILDNODE(a.root, "s", std::string("left"));
    APPENDCHILDNODE(b.root, "s", std::string("right"));
    APPENDCHILDNODE(a.root, "f", 0.25);
    APPENDCHILDNODE(b.root, "f", 0.5);
    // NaN against 3.0 is expected to go unreported, as checked below.
    APPENDCHILDNODE(a.root, "nan", NAN);
    APPENDCHILDNODE(b.root, "nan", 3.0);
    // The inner call makes kids and the outer one puts k into it, so kids has a child on the left
    // side alone.
    APPENDCHILDNODE(APPENDCHILDNODE(a.root, "kids"), "k");
    APPENDCHILDNODE(b.root, "kids");
    // Both roots end up with seven children, so they are compared pair by pair and this last pair
    // differs in name.
    APPENDCHILDNODE(a.root, "left");
    APPENDCHILDNODE(b.root, "right");
    ReloadReports reports;
    EXPECT_FALSE(COMPARENODES(a.root, b.root, true, true));
    const char* want[] = {
        "Value of node /root/x differ! 1 vs 2",
        "Value of node /root/s differ! \"left\" vs \"right\"",
        "Value of node /root/f differ! 0.25 vs 0.5",
        "Number of children on node /root/kids differ! 1 vs 0",
        "Names of nodes differ! '/root/left' vs '/root/right'",
    };
    // The walk goes on after a difference, so one call yields all these messages.
    for (const char* w : want) EXPECT_TRUE(reports.has(errDebug, w)) << w << "\n" << reports.all();
    EXPECT_FALSE(reports.has("nan"));

    reports.clear();
    EXPECT_FALSE(COMPARENODES(a.root, b.root, false, true));
    // Without pedantry the values are compared as text, which is why the numbers now stand in
    // quotes.
    EXPECT_TRUE(reports.has("Value of node /root/x differ! \"1\" vs \"2\""));
}

TEST(ReloadCompare, LoadedAndBuiltTreesCompareEqual) {
    Tree built;
    SETCHILDNODE(built.root, "hp", 10);
    NODE* list = APPENDCHILDNODE(built.root, "list");
    for (int i = 0; i < 12; ++i) APPENDCHILDNODE(list, "item", i);
    qeltest::TempDir dir;
    ASSERT_TRUE(SERIALIZEBIN(dir.file("c.reld"), built.doc.get()));
    DocPtr loaded(LOADDOCUMENT(dir.file("c.reld")));  // delayed: compared as it loads
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(COMPARENODES(built.root, DOCUMENTROOT(loaded.get()), true, true));
    // Indexes count from 0, so this is the last of the twelve items, whose value was 11. The
    // reported path gives the names alone, without saying which item it was.
    SETCONTENT(CHILDBYINDEX(GETCHILDBYNAME(DOCUMENTROOT(loaded.get()), "list"), 11), 99);
    ReloadReports reports;
    EXPECT_FALSE(COMPARENODES(built.root, DOCUMENTROOT(loaded.get()), true, true));
    EXPECT_TRUE(reports.has("Value of node /root/list/item differ! 11 vs 99"));
}
