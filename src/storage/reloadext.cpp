/*
 * Helpers on top of the RELOAD tree: bit sets packed into string values, lookup by path, tree
 * comparison, and children used as a key/value table. They keep no state of their own; everything
 * lives in the nodes passed in. Path indexes and keys share one idea, a child identified by its
 * name together with its integer value, which child_with_value finds. The bit set functions share
 * one byte layout, so a node filled from an array can be read and changed bit by bit.
 */
#include "storage/reloadext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/util.h"
#include "storage/reload_internal.h"

namespace RELOAD::EXT {

using namespace RELOAD::detail;

namespace {

// Keeps the byte count of a saved array within int32_t: the largest accepted upper bound is
// 1073741822, which needs 2 * 1073741823 = 2147483646 bytes.
constexpr int32_t kBitsetsMaxBytes = INT32_MAX - 1;

// The first child called `name` whose integer value is `value`.
NODE* child_with_value(NODE* parent, std::string_view name, int64_t value) {
    // A string_view need not end in a zero byte, and the lookups below take a C string.
    std::string zname(name);
    for (NODE* c = FIRSTCHILD(parent, zname.c_str()); c; c = NEXTSIBLING(c, zname.c_str()))
        if (GETINTEGER(c) == value) return c;
    return nullptr;
}

std::string quoted_values(const std::string& path, const std::string& a, const std::string& b) {
    return "Value of node " + path + " differ! \"" + a + "\" vs \"" + b + "\"";
}

// The values read as text are equal. Two integers, two strings or two empty
// nodes are compared as they are, without making their text.
bool same_text(NODE* a, NODE* b) {
    if (a->NODETYPE == b->NODETYPE) {
        switch (a->NODETYPE) {
            case RLTNULL: return true;
            case RLTINT: return a->NUM == b->NUM;
            case RLTSTRING:
                return a->STRSIZE == b->STRSIZE && std::memcmp(a->STR, b->STR, static_cast<size_t>(a->STRSIZE)) == 0;
            default: break;
        }
    }
    // Floats and pairs of different types end up here, so an integer and a string are equal when
    // both read as "5".
    return GETSTRING(a) == GETSTRING(b);
}

// Compares one pair (not their children); false with a message on a difference.
bool compare_pair(NODE* a, NODE* b, bool pedantic, std::string* msg) {
    // The message is set only when the result is false. Names come first, then type (if pedantic),
    // value and child count, and the first difference found is the one reported.
    if (NODENAME(a) != NODENAME(b)) {
        *msg = "Names of nodes differ! '" + GETNODEPATH(a) + "' vs '" + GETNODEPATH(b) + "'";
        return false;
    }
    if (pedantic) {
        if (a->NODETYPE != b->NODETYPE) {
            *msg = "Types of node " + GETNODEPATH(a) + " differ! " + std::to_string(a->NODETYPE) + " vs " +
                   std::to_string(b->NODETYPE);
            return false;
        }
        switch (a->NODETYPE) {
            case RLTINT:
                if (a->NUM != b->NUM) {
                    *msg = "Value of node " + GETNODEPATH(a) + " differ! " + std::to_string(a->NUM) + " vs " +
                           std::to_string(b->NUM);
                    return false;
                }
                break;
            case RLTFLOAT:
                // A NaN compares unequal even to itself, so it is tested for separately; a NaN on
                // either side is not reported as a difference.
                if (a->FLO != b->FLO && !std::isnan(a->FLO) && !std::isnan(b->FLO)) {
                    *msg = "Value of node " + GETNODEPATH(a) + " differ! " + GETSTRING(a) + " vs " + GETSTRING(b);
                    return false;
                }
                break;
            case RLTSTRING:
                if (GETSTRING(a) != GETSTRING(b)) {
                    *msg = quoted_values(GETNODEPATH(a), GETSTRING(a), GETSTRING(b));
                    return false;
                }
                break;
            default: break;
        }
    } else if (!same_text(a, b)) {
        *msg = quoted_values(GETNODEPATH(a), GETSTRING(a), GETSTRING(b));
        return false;
    }
    // With equal counts, COMPARENODES can walk both child lists in step without leaving children
    // over on one side.
    if (a->NUMCHILDREN != b->NUMCHILDREN) {
        *msg = "Number of children on node " + GETNODEPATH(a) + " differ! " + std::to_string(a->NUMCHILDREN) +
               " vs " + std::to_string(b->NUMCHILDREN);
        return false;
    }
    return true;
}

}  // namespace

// ---- Bit sets -----------------------------------------------------------------

void CREATEBITSET(NODE* node) {
    // The empty string also gives the node the string type, without which the other bit set
    // functions do nothing.
    if (node) SETCONTENT(node, std::string());
}

// `size` is the highest index, not a count: size 1 stores array[0] and array[1] in 4 bytes. The
// low 16 bits of each entry are kept, low byte first, so 0x1234 becomes the bytes 34 12 and 65537
// is stored as 1.
void SAVEBITSETARRAY(NODE* node, const int32_t* array, int32_t size) {
    if (!node) {
        report(errShowBug, "RELOAD.EXT.SAVEBITSETARRAY: NULL node ptr");
        return;
    }
    // An empty array (upper bound -1) still replaces what the node held.
    if (size < -1 || size >= kBitsetsMaxBytes / 2 || (!array && size >= 0)) return;
    CREATEBITSET(node);
    if (size < 0) return;
    auto* bytes = reinterpret_cast<uint8_t*>(RESIZEZSTRING(node, 2 * (size + 1)));
    if (!bytes) return;
    for (int32_t w = 0; w <= size; ++w) {
        auto word = static_cast<uint32_t>(array[w]);
        bytes[2 * w] = static_cast<uint8_t>(word & 0xFF);
        bytes[2 * w + 1] = static_cast<uint8_t>((word >> 8) & 0xFF);
    }
}

// Fills array[0] to array[size], so the caller needs room for size + 1 entries. Entries past the
// end of the string become 0, and an odd last byte counts as a low byte: the bytes 01 02 03 give
// 513, 3, 0 and so on. Results lie between 0 and 65535, so a saved -1 comes back as 65535. On a
// node that is not a string the array is left untouched.
void LOADBITSETARRAY(NODE* node, int32_t* array, int32_t size) {
    if (!node || node->NODETYPE != RLTSTRING || !array || size < 0) return;
    auto* bytes = reinterpret_cast<const uint8_t*>(node->STR);
    int64_t len = node->STRSIZE;
    // The 64-bit counter keeps 2 * w and the final increment from overflowing for a large size.
    for (int64_t w = 0; w <= size; ++w) {
        int32_t v = 0;
        if (2 * w < len) v = bytes[2 * w];
        if (2 * w + 1 < len) v += 256 * bytes[2 * w + 1];
        array[w] = v;
    }
}

void SETBITSET(NODE* node, int32_t bit, bool value) {
    if (!node || node->NODETYPE != RLTSTRING || bit < 0) return;
    // Bit 10 is byte 1, mask 4. Given the low-byte-first layout of SAVEBITSETARRAY, bit 16 * w + k
    // is bit k of array entry w.
    int32_t byte = bit / 8;
    // The string grows to reach the byte even when the bit is being cleared.
    if (byte >= node->STRSIZE && !RESIZEZSTRING(node, byte + 1)) return;
    auto mask = static_cast<char>(1 << (bit % 8));
    if (value) node->STR[byte] = static_cast<char>(node->STR[byte] | mask);
    else node->STR[byte] = static_cast<char>(node->STR[byte] & ~mask);
}

bool GETBITSET(NODE* node, int32_t bit) {
    if (!node || node->NODETYPE != RLTSTRING || bit < 0) return false;
    int32_t byte = bit / 8;
    // Bits past the end read as not set, and reading never grows the string.
    if (byte >= node->STRSIZE) return false;
    return (static_cast<uint8_t>(node->STR[byte]) >> (bit % 8)) & 1;
}

// ---- Paths --------------------------------------------------------------------

std::string GETNODEPATH(NODE* node) { return node_path(node); }

// The path starts below the root and does not name it, unlike the result of GETNODEPATH: a node
// shown there as "/top/a" is "/a" here.
NODE* NODEBYPATH(DOC* doc, std::string_view path, bool create) {
    return NODEBYPATH(DOCUMENTROOT(doc), path, create);
}

NODE* NODEBYPATH(NODE* node, std::string_view path, bool create) {
    // Each round resolves one segment and goes on from the child found. "/a/b[2]/c" takes child a,
    // then the child b whose integer value is 2 (not the second b), then c.
    while (true) {
        if (!node || path.empty()) return nullptr;
        if (path[0] != '/') {
            log_debug("malformed path segment " + std::string(path));
            return nullptr;
        }
        size_t next = path.find('/', 1);
        std::string_view segment = path.substr(1, next == std::string_view::npos ? std::string_view::npos : next - 1);
        std::string_view rest = next == std::string_view::npos ? std::string_view() : path.substr(next);

        std::string_view name = segment;
        bool indexed = false;
        int32_t index = 0;
        size_t open = segment.find('[');
        if (open != std::string_view::npos) {
            // This is the first "]", and it must be the segment's last character. That refuses
            // "b[1]x" and "b[1][2]", and also "b[1", where find gives npos.
            size_t close = segment.find(']');
            if (close != segment.size() - 1 || close < open || segment.find('\0') != std::string_view::npos ||
                !PARSE_INT(std::string(segment.substr(open + 1, close - open - 1)), &index)) {
                log_debug("malformed path index " + std::string(segment));
                return nullptr;
            }
            name = segment.substr(0, open);
            indexed = true;
        }

        NODE* child = indexed ? child_with_value(node, name, index) : GETCHILDBYNAME(node, name);
        if (!child) {
            if (!create) return nullptr;
            // The index becomes the new node's value, so the same path finds it next time. Nodes
            // created for earlier segments stay even if a later segment proves malformed.
            child = indexed ? APPENDCHILDNODE(node, name, index) : APPENDCHILDNODE(node, name);
            if (!child) return nullptr;
        }
        if (rest.empty()) return child;
        node = child;
        path = rest;
    }
}

// ---- Comparison ---------------------------------------------------------------

bool COMPARENODES(NODE* node1, NODE* node2, bool pedantic, bool logdiffs) {
    // Two null nodes count as equal, a null and a real node as different; neither case is logged.
    if (!node1 || !node2) return node1 == node2;
    bool equal = true;
    // Pairs in document order; an explicit stack keeps deep trees off the call stack.
    std::vector<std::pair<NODE*, NODE*>> stack{{node1, node2}};
    std::vector<std::pair<NODE*, NODE*>> kids;
    while (!stack.empty()) {
        auto [a, b] = stack.back();
        stack.pop_back();
        std::string msg;
        if (!compare_pair(a, b, pedantic, &msg)) {
            if (logdiffs) log_debug(msg);
            equal = false;
            // Children of a differing pair are not compared, but the pairs still on the stack are,
            // so one call can log several differences.
            continue;
        }
        kids.clear();
        for (NODE *ca = FIRSTCHILD(a), *cb = FIRSTCHILD(b); ca && cb; ca = ca->NEXTSIB, cb = cb->NEXTSIB)
            kids.emplace_back(ca, cb);
        // Pushed in reverse so that the first child lies on top and is compared next, before its
        // siblings.
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    return equal;
}

// ---- Key/value children ---------------------------------------------------------

NODE* SETKEYVALUENODE(NODE* parent, std::string_view keyname, int64_t key, int64_t value,
                      std::string_view valuename) {
    if (!parent) {
        report(errShowBug, "RELOAD.EXT.SETKEYVALUENODE: NULL node ptr");
        return nullptr;
    }
    NODE* keynode = child_with_value(parent, keyname, key);
    // Dropping the old children leaves the key with exactly one value. A value node obtained
    // earlier for this key must not be used after this call.
    if (keynode) FREECHILDREN(keynode);
    else keynode = APPENDCHILDNODE(parent, keyname, key);
    return APPENDCHILDNODE(keynode, valuename, value);
}

NODE* GETKEYVALUENODE(NODE* parent, std::string_view keyname, int64_t key, std::string_view valuename) {
    if (!parent) {
        report(errShowBug, "RELOAD.EXT.GETKEYVALUENODE: NULL node ptr");
        return nullptr;
    }
    NODE* keynode = child_with_value(parent, keyname, key);
    // A missing key is an ordinary result and is not logged, unlike a key that lacks the value
    // child.
    if (!keynode) return nullptr;
    NODE* valuenode = GETCHILDBYNAME(keynode, valuename);
    if (!valuenode)
        log_debug("GetKeyValueNode(" + NODENAME(parent) + ", " + std::string(keyname) + ", " + std::to_string(key) +
                  "): no '" + std::string(valuename) + "' child!");
    return valuenode;
}

int32_t READKEYVALUENODE(NODE* parent, std::string_view keyname, int64_t key, int32_t defaultval,
                         std::string_view valuename) {
    // The default covers a missing key, a missing value child and a null parent alike.
    NODE* valuenode = GETKEYVALUENODE(parent, keyname, key, valuename);
    if (!valuenode) return defaultval;
    // Keeps the low 32 bits instead of clamping: a stored 4294967297 is returned as 1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(GETINTEGER(valuenode))));
}

}  // namespace RELOAD::EXT
