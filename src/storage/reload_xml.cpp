/*
 * Turns a node tree into indented XML text without recursion. write_tree drives the walk:
 * open_element writes a node's start tag, attributes and value and hands back the children still
 * due as elements, and close_element ends the node once those are done. A node without such
 * children is finished by open_element itself and never enters the stack. The text gathers in an
 * XmlOut, which passes it to a file handle in pieces, or keeps it when the handle is 0 so that
 * DEBUG_RELOAD can log it whole.
 */
#include "storage/reload_xml.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "foundation/debuglog.h"
#include "storage/filelayer.h"

namespace RELOAD {

const char* const XML_NAMESPACE = "urn:qelmarin:reload";

namespace {

constexpr int32_t kShortFormLimit = 300;
constexpr size_t kFlushAt = 65536;

// Collects the text and hands it on in large pieces (a file) or whole (the log).
class XmlOut {
  public:
    explicit XmlOut(int32_t fh) : fh_(fh) {}
    // The remainder below kFlushAt reaches the file here, so the file must stay open until the
    // object goes out of scope.
    ~XmlOut() { flush(); }
    XmlOut(const XmlOut&) = delete;
    XmlOut& operator=(const XmlOut&) = delete;

    std::string& text() { return text_; }
    void maybe_flush() {
        if (fh_ && text_.size() >= kFlushAt) flush();
    }
    void flush() {
        if (fh_ && !text_.empty()) file_put(fh_, -1, text_.data(), text_.size());
        // With handle 0 the text has to stay, because text() is then the result.
        if (fh_) text_.clear();
    }

  private:
    int32_t fh_;  // 0: keep everything in text()
    std::string text_;
};

bool is_ws(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool needs_base64(const std::string& s) {
    for (char c : s) {
        // Where char is signed, bytes from 128 up would be negative without the cast and would
        // pass for control bytes.
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 && c != '\t' && c != '\n' && c != '\r') return true;
    }
    return false;
}

// True when strtod consumes the whole string, so "1e5", "inf" and " 7" count and "7 " does not. A
// zero byte inside stops strtod early and gives false.
bool reads_as_number(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

// Three bytes become four digits of 6 bits: "Man" gives "TWFu". A rest of one or two bytes is
// filled up with zero bits and padded with "=": "M" gives "TQ==" and "Ma" gives "TWE=".
void put_base64(std::string& out, const std::string& s) {
    static const char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    for (; i + 3 <= s.size(); i += 3) {
        const uint32_t v = (uint32_t{static_cast<uint8_t>(s[i])} << 16) |
                           (uint32_t{static_cast<uint8_t>(s[i + 1])} << 8) |
                           static_cast<uint8_t>(s[i + 2]);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    if (i < s.size()) {
        const bool two = i + 1 < s.size();
        const uint32_t v = (uint32_t{static_cast<uint8_t>(s[i])} << 16) |
                           (two ? uint32_t{static_cast<uint8_t>(s[i + 1])} << 8 : 0);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += two ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
}

// Element text: "&" and "<", and the ">" that would close "]]>".
void put_escaped(std::string& out, const std::string& s) {
    // Works by index because ">" needs a look at the two bytes before it: "]]>" becomes "]]&gt;",
    // while the ">" in "a>b" stays.
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>' && i >= 2 && s[i - 1] == ']' && s[i - 2] == ']')
            out += "&gt;";
        else
            out += c;
    }
}

// An attribute value in double quotes; white space other than a blank as
// character references, so that a reader gets it back unchanged.
void put_attribute_value(std::string& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '"': out += "&quot;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out += c;
        }
    }
}

std::string element_name(NODE* node) {
    const std::string name = NODENAME(node);
    return name.empty() ? "r:_" : name;
}

// The children that are written as elements, the rest being attributes: an
// "@" child without children of its own, whose value an attribute can hold,
// and whose name is not taken already.
struct Split {
    std::vector<NODE*> attributes, elements;
};
Split split_children(NODE* node) {
    Split split;
    std::set<std::string> taken;
    // Both lists keep the order of the children. Whatever fails one of the attribute tests is
    // still written, as an element, so no child is lost.
    for (NODE* ch = FIRSTCHILD(node); ch; ch = NEXTSIBLING(ch)) {
        const std::string name = NODENAME(ch);
        // The empty name is cut at 0 because substr(1) on an empty string throws.
        std::string attr = name.substr(name.empty() ? 0 : 1);
        if (attr.empty()) attr = "r:_";
        // The insert stands last so that a name is taken only by a child that really becomes an
        // attribute. Of two childless "@id" children with plain values, the first becomes the
        // attribute and the second an element, since XML forbids repeating an attribute in a tag.
        const bool as_attribute = !name.empty() && name[0] == '@' && NUMCHILDREN(ch) == 0 &&
                                  !needs_base64(GETSTRING(ch)) && taken.insert(attr).second;
        (as_attribute ? split.attributes : split.elements).push_back(ch);
    }
    return split;
}

// Writes the start tag, the value and, for a node without element children,
// the end. Gives the element children still to be written.
std::vector<NODE*> open_element(std::string& out, NODE* node, int32_t depth, bool outermost,
                                bool debugging, bool shortform) {
    out.append(static_cast<size_t>(depth), '\t');
    const std::string name = element_name(node);
    out += '<';
    out += name;
    if (outermost) out += std::string(" xmlns:r=\"") + XML_NAMESPACE + "\"";
    Split split = split_children(node);
    for (NODE* attr : split.attributes) {
        const std::string attr_name = NODENAME(attr).substr(1);
        out += ' ';
        out += attr_name.empty() ? "r:_" : attr_name;
        out += "=\"";
        put_attribute_value(out, GETSTRING(attr));
        out += '"';
    }
    // Attributes may already be written at this point; the short end is possible because neither a
    // value nor an element follows.
    if (NODETYPE(node) == RLTNULL && split.elements.empty()) {
        out += " />\n";
        return {};
    }
    const std::string value = GETSTRING(node);
    const bool is_string = NODETYPE(node) == RLTSTRING;
    // Tested before base64, so a long binary string is shortened too. A string of exactly 300
    // bytes is still written in full.
    if (is_string && shortform && node->STRSIZE > kShortFormLimit) {
        char hash[16];
        std::snprintf(hash, sizeof hash, "%x", HASHZSTRING(node->STR, static_cast<size_t>(node->STRSIZE)));
        out += ">(## ZSTRING length " + std::to_string(node->STRSIZE) + " hash " + hash + " ##)";
    } else if (is_string && needs_base64(value)) {
        // The start tag is still open here, which lets this branch add one more attribute; that is
        // why each branch writes its own ">".
        out += " r:encoding=\"base64\">";
        put_base64(out, value);
    } else if (is_string && ((!value.empty() && (is_ws(value.front()) || is_ws(value.back()))) ||
                             (debugging && reads_as_number(value)))) {
        // The wrapper shows that outer white space belongs to the value and is not indentation.
        // When debugging it also tells the string "42" from the integer 42.
        out += "><r:ws>";
        put_escaped(out, value);
        out += "</r:ws>";
    } else {
        out += '>';
        put_escaped(out, value);
    }
    // The end tag goes on the same line as the value, so no line feed or tab gets into the text of
    // a leaf.
    if (split.elements.empty()) {
        out += "</" + name + ">\n";
        return {};
    }
    out += '\n';
    // The move is spelled out because a member of a local is not moved implicitly on return.
    return std::move(split.elements);
}

void close_element(std::string& out, NODE* node, int32_t depth) {
    out.append(static_cast<size_t>(depth), '\t');
    out += "</" + element_name(node) + ">\n";
}

// Depth first with a stack of its own: deep trees cannot overflow the call stack.
void write_tree(XmlOut& out, NODE* top, bool debugging, bool shortform) {
    struct Level {
        NODE* node;
        std::vector<NODE*> children;
        size_t next = 0;
    };
    // Holds the open elements from top down to the current one, so its size is the depth of the
    // next child: with only top on it, children are indented by one tab. The element being closed
    // lies one level less deep, hence the minus 1 below.
    std::vector<Level> stack;
    std::vector<NODE*> children = open_element(out.text(), top, 0, true, debugging, shortform);
    if (children.empty()) return;
    stack.push_back({top, std::move(children)});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.children.size()) {
            close_element(out.text(), level.node, static_cast<int32_t>(stack.size()) - 1);
            stack.pop_back();
            continue;
        }
        NODE* child = level.children[level.next++];
        const auto depth = static_cast<int32_t>(stack.size());
        std::vector<NODE*> grandchildren =
            open_element(out.text(), child, depth, false, debugging, shortform);
        // push_back may move the levels in memory, so `level` must not be used after this line.
        if (!grandchildren.empty()) stack.push_back({child, std::move(grandchildren)});
        // Checked between elements, so a piece can exceed kFlushAt by as much as one element's
        // text.
        out.maybe_flush();
    }
}

}  // namespace

void SERIALIZEXML(DOC* doc, int32_t fh, bool debugging, bool shortform) {
    if (!doc || !doc->ROOT) return;
    XmlOut out(fh);
    out.text() += "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n";
    write_tree(out, doc->ROOT, debugging, shortform);
}

void SERIALIZEXML(NODE* node, int32_t fh, bool debugging, bool shortform) {
    if (!node) return;
    XmlOut out(fh);
    write_tree(out, node, debugging, shortform);
}

}  // namespace RELOAD

void DEBUG_RELOAD(RELOAD::NODE* node) {
    if (!node) {
        APPEND_DEBUG_BLOCK("[NULL Node]\n");
        return;
    }
    // Handle 0 means nothing is flushed and the dump reaches the log as one block.
    RELOAD::XmlOut out(0);
    RELOAD::write_tree(out, node, true, true);
    APPEND_DEBUG_BLOCK(out.text());
}
