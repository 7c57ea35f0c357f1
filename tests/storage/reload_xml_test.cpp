/*
 * Compares, byte for byte, the XML that SERIALIZEXML writes for RELOAD trees with the text
 * expected, and does the same for the tree that DEBUG_RELOAD puts into the log. Most trees are
 * built in memory from new_doc; xml_of then sends a node through a real file and hands back its
 * text. One document is written by the toolkit, loaded, and its XML given to xmllint, so that
 * another program judges the syntax and the declared code page. The log test sets the clock by
 * hand, which makes the stamps predictable.
 */
#include "storage/reload_xml.h"

#include <gtest/gtest.h>

#include "storage/filelayer.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/reload_writer.h"

using namespace qeltest;
using namespace RELOAD;

namespace {

// The leading blank belongs to it, since it goes straight after the element's name. It is expected
// on the element where writing starts and not on those below, and it declares the prefix used by
// r:_, r:ws and r:encoding.
const std::string kNs = " xmlns:r=\"urn:qelmarin:reload\"";

// A document whose root is named root_name.
DocPtr new_doc(const std::string& root_name) {
    DocPtr doc(CREATEDOCUMENT());
    SETROOTNODE(doc.get(), CREATENODE(doc.get(), root_name));
    return doc;
}

// What the writer gives for a node, through a real file.
std::string xml_of(NODE* node, bool debugging = false, bool shortform = false) {
    TempDir dir;
    int32_t fh = 0;
    // A gtest ASSERT cannot be used in a function that returns a value, so a failed open gives a
    // text that matches no expected XML and shows up in the caller's comparison.
    if (OPENFILE(dir.file("out.xml"), FOR_BINARY | ACCESS_WRITE, fh) != 0) return "<not opened>";
    SERIALIZEXML(node, fh, debugging, shortform);
    // The handle is closed before the file is read back by name, so the result does not depend on
    // what an open handle may still hold.
    file_close(fh);
    return read_text(dir.file("out.xml"));
}

}  // namespace

TEST(ReloadXml, ValuesAndNamesByTheRules) {
    struct Case {
        const char* what;
        std::string name;
        int kind;  // 0 none, 1 integer, 2 float, 3 string
        // Used for kind 3 alone. The integer and float rows get the fixed values -42 and 2.5 in
        // the loop, so changing s in those rows has no effect.
        std::string s;
        bool debugging, shortform;
        std::string want;
    };
    // The length is given because the third byte is zero and would end a C string. In base64 the
    // bytes 01 02 00 make "AQIA" and the left-over FF makes "/w==".
    const std::string binary("\x01\x02\x00\xFF", 4);
    // The > is escaped just where it ends "]]>". Text with a blank or line feed at an end goes
    // into r:ws, as does text that looks like a number when debugging is on, which tells it from a
    // real number.
    const Case cases[] = {
        {"no value", "a", 0, "", false, false, "<a" + kNs + " />\n"},
        {"empty name", "", 0, "", false, false, "<r:_" + kNs + " />\n"},
        {"integer", "n", 1, "-42", false, false, "<n" + kNs + ">-42</n>\n"},
        {"float", "f", 2, "", false, false, "<f" + kNs + ">2.5</f>\n"},
        {"escapes", "s", 3, "a<b&c>d]]>", false, false,
         "<s" + kNs + ">a&lt;b&amp;c>d]]&gt;</s>\n"},
        {"empty string", "s", 3, "", false, false, "<s" + kNs + "></s>\n"},
        {"high bytes as they are", "s", 3, "caf\xE9\xFF", false, false,
         "<s" + kNs + ">caf\xE9\xFF</s>\n"},
        {"tab, line feed and return stay text", "s", 3, "a\tb\nc\rd", false, false,
         "<s" + kNs + ">a\tb\nc\rd</s>\n"},
        {"control bytes in base64", "s", 3, binary, false, false,
         "<s" + kNs + " r:encoding=\"base64\">AQIA/w==</s>\n"},
        {"base64 of one byte", "s", 3, std::string("\x1B", 1), false, false,
         "<s" + kNs + " r:encoding=\"base64\">Gw==</s>\n"},
        {"leading blank", "s", 3, " x", false, false, "<s" + kNs + "><r:ws> x</r:ws></s>\n"},
        {"trailing line feed", "s", 3, "x\n", false, false,
         "<s" + kNs + "><r:ws>x\n</r:ws></s>\n"},
        {"a number as text", "s", 3, "12", false, false, "<s" + kNs + ">12</s>\n"},
        {"a number as text, debugging", "s", 3, "-1.5e3", true, false,
         "<s" + kNs + "><r:ws>-1.5e3</r:ws></s>\n"},
        {"not a number, debugging", "s", 3, "12a", true, false, "<s" + kNs + ">12a</s>\n"},
        {"300 bytes stay in short form", "s", 3, std::string(300, 'x'), false, true,
         "<s" + kNs + ">" + std::string(300, 'x') + "</s>\n"},
    };
    for (const Case& c : cases) {
        DocPtr doc = new_doc(c.name);
        NODE* root = DOCUMENTROOT(doc.get());
        // Kind 0 passes all three tests by, so the node keeps no value and is written as " />". An
        // empty string is a value and gets a start and an end tag.
        if (c.kind == 1) SETCONTENT(root, int64_t{-42});
        if (c.kind == 2) SETCONTENT(root, 2.5);
        if (c.kind == 3) SETCONTENT(root, c.s);
        EXPECT_EQ(xml_of(root, c.debugging, c.shortform), c.want) << c.what;
    }

    // One byte more than the 300 in the table, so short form now replaces the text by its length
    // and a hash.
    DocPtr doc = new_doc("s");
    SETCONTENT(DOCUMENTROOT(doc.get()), std::string(301, 'y'));
    const std::string shortened = xml_of(DOCUMENTROOT(doc.get()), false, true);
    const std::string head = "<s" + kNs + ">(## ZSTRING length 301 hash ", tail = " ##)</s>\n";
    // This has to stop the test: the sizes are unsigned, and the subtraction for the hash below
    // would wrap around on a shorter text. Being strictly greater also guarantees at least one
    // digit of hash.
    ASSERT_GT(shortened.size(), head.size() + tail.size()) << shortened;
    EXPECT_EQ(shortened.substr(0, head.size()), head);
    EXPECT_EQ(shortened.substr(shortened.size() - tail.size()), tail);
    const std::string hash = shortened.substr(head.size(), shortened.size() - head.size() - tail.size());
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos) << hash;
    // The same node without short form still comes out whole.
    EXPECT_EQ(xml_of(DOCUMENTROOT(doc.get())), "<s" + kNs + ">" + std::string(301, 'y') + "</s>\n");
}

// An @ child moves into its parent's start tag if it can. In the attribute, quotes become &quot;
// and the tab becomes &#9;, because an XML reader turns a bare tab there into a blank. Children
// that cannot move are written as elements in their place and keep the @ in their name.
TEST(ReloadXml, ChildrenNestAndAtNamesBecomeAttributes) {
    DocPtr doc = new_doc("hero");
    NODE* root = DOCUMENTROOT(doc.get());
    APPENDCHILDNODE(root, "@id", 7);
    APPENDCHILDNODE(root, "@title", "Sir \"Q\" & <co>\tx");
    NODE* stats = APPENDCHILDNODE(root, "stats");
    APPENDCHILDNODE(stats, "hp", 30);
    APPENDCHILDNODE(stats, "");
    APPENDCHILDNODE(root, "@id", 8);                 // a second id cannot be an attribute
    APPENDCHILDNODE(root, "@raw", std::string("\x01", 1));  // nor can control bytes
    NODE* deep = APPENDCHILDNODE(root, "@deep");     // nor a node with children
    APPENDCHILDNODE(deep, "x", 1);
    APPENDCHILDNODE(root, "name", "Q");
    EXPECT_EQ(xml_of(root),
              "<hero" + kNs + " id=\"7\" title=\"Sir &quot;Q&quot; &amp; &lt;co>&#9;x\">\n"
              "\t<stats>\n"
              "\t\t<hp>30</hp>\n"
              "\t\t<r:_ />\n"
              "\t</stats>\n"
              "\t<@id>8</@id>\n"
              "\t<@raw r:encoding=\"base64\">AQ==</@raw>\n"
              "\t<@deep>\n"
              "\t\t<x>1</x>\n"
              "\t</@deep>\n"
              "\t<name>Q</name>\n"
              "</hero>\n");
}

TEST(ReloadXml, WholeDocumentsPassXmllint) {
    TempDir dir;
    // Written by the toolkit and loaded with its children left in the file,
    // so that the writer has to load them on its way.
    ReloadNode root("game");
    root.add(ReloadNode("@version").integer(3));
    root.add(ReloadNode("title").text("Caf\xE9 <&> \xFF\x80"));
    root.add(ReloadNode("intro").text(" spaced "));
    // The explicit length keeps the bytes after the leading zero.
    root.add(ReloadNode("blob").text(std::string("\x00\x01\x02\x7F\x80", 5)));
    root.add(ReloadNode("speed").real(0.125));
    ReloadNode maps("maps");
    // Each map has both a number and a nameless child, to show how a value and children share one
    // element.
    for (int i = 0; i < 3; ++i) maps.add(ReloadNode("map").integer(i).add(ReloadNode("").text("]]>")));
    root.add(maps);
    write_reload(dir.file("game.reld"), root);
    DocPtr doc(LOADDOCUMENT(dir.file("game.reld")));
    ASSERT_TRUE(doc);

    const std::string xml = dir.file("game.xml");
    int32_t fh = 0;
    ASSERT_EQ(OPENFILE(xml, FOR_BINARY | ACCESS_WRITE, fh), 0);
    SERIALIZEXML(doc.get(), fh, true, false);
    file_close(fh);
    const std::string text = read_text(xml);
    // Searching backwards from position 0 can match at the very start alone, so this tests how the
    // text begins.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n<game" + kNs +
                             " version=\"3\">\n",
                         0),
              0u)
        << text;
    // The value follows the start tag directly, and the children come after it on lines of their
    // own.
    EXPECT_NE(text.find("\t\t<map>2\n\t\t\t<r:_>]]&gt;</r:_>\n\t\t</map>\n"), std::string::npos)
        << text;
    // Without xmllint the test fails instead of being skipped.
    ASSERT_FALSE(on_path("xmllint").empty()) << "xmllint is not installed (see scripts/packages.sh)";
    EXPECT_EQ(run_tool({"xmllint", "--noout", xml}), 0) << text;
    // The declared code page is the right one: the checker reads é and ÿ back.
    EXPECT_EQ(program_output({"xmllint", "--xpath", "string(/game/title)", xml}),
              "Caf\xC3\xA9 <&> \xC3\xBF\xC2\x80\n");
    // The r:ws wrapper adds nothing to the element's string value, so both blanks survive; the
    // line feed is xmllint's.
    EXPECT_EQ(program_output({"xmllint", "--xpath", "string(/game/intro)", xml}), " spaced \n");
}

TEST(DebugReload, AppendsTheTreeToTheLogAfterAStamp) {
    LogSandbox log;
    LogSandbox::set_time(12.5);
    DEBUGINFO("before");
    // Cleared first, so that finding it true below proves DEBUG_RELOAD set it.
    IMPORTANTDEBUG = false;
    DocPtr doc = new_doc("game");
    NODE* root = DOCUMENTROOT(doc.get());
    APPENDCHILDNODE(root, "@id", 5);
    APPENDCHILDNODE(root, "title", "Hi");
    DEBUG_RELOAD(root);
    EXPECT_TRUE(IMPORTANTDEBUG);
    DEBUG_RELOAD(nullptr);
    DEBUGINFO("after");
    // The stamp stands on the tree's first line alone, and the lines end in \r\n here, not in the
    // bare \n of the XML files.
    EXPECT_EQ(log.log(),
              "12.5  before\r\n"
              "12.5  <game" + kNs + " id=\"5\">\r\n"
              "\t<title>Hi</title>\r\n"
              "</game>\r\n"
              "12.5  [NULL Node]\r\n"
              "12.5  after\r\n");
}
