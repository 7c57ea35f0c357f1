// NODEBYPATH on paths taken from a document: the path of names (and integer
// values as indices) that leads to each of its nodes, and its string values
// taken as paths. The document is either the input read as a RELOAD file or
// a tree the input describes (names from a small alphabet that includes the
// path syntax). A path of plain names finds a node of the same names; a path
// created with create finds, afterwards, the node it created.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "storage/reload.h"
#include "storage/reloadext.h"

using namespace RELOAD;
using RELOAD::EXT::NODEBYPATH;

namespace {

// Each node of the tree, at most `limit` of them, parents before children.
std::vector<NODE*> nodes_of(NODE* root, size_t limit) {
    std::vector<NODE*> out{root};
    for (size_t i = 0; i < out.size() && out.size() < limit; i++)
        for (NODE* c = FIRSTCHILD(out[i]); c && out.size() < limit; c = NEXTSIBLING(c)) out.push_back(c);
    return out;
}

bool plain(const std::string& name) { return name.find_first_of("/[]", 0) == std::string::npos && name.find('\0') == std::string::npos; }

// The names from the root down, compared level by level.
bool same_names(NODE* root, NODE* a, NODE* b) {
    while (a && b && a != root && b != root) {
        if (NODENAME(a) != NODENAME(b)) return false;
        a = a->PARENT;
        b = b->PARENT;
    }
    return a == root && b == root;
}

bool names_plain(NODE* root, NODE* n) {
    for (; n && n != root; n = n->PARENT)
        if (!plain(NODENAME(n))) return false;
    return true;
}

// Whether an earlier sibling of n would answer its segment first: one of the
// same name (indexed: whose value reads as the same integer, as a null or a
// numeric string does).
bool shadowed(NODE* n, bool indexed) {
    for (NODE* s = n->PREVSIB; s; s = s->PREVSIB)
        if (NODENAME(s) == NODENAME(n) && (!indexed || GETINTEGER(s) == n->NUM)) return true;
    return false;
}

// The path from the root to the node. True when it must lead to exactly this
// node: every name on the way is plain and no earlier sibling answers first.
bool path_to(NODE* root, NODE* node, std::string& path, bool with_index) {
    std::vector<NODE*> chain;
    for (NODE* n = node; n && n != root; n = n->PARENT) chain.push_back(n);
    path.clear();
    bool exact = !chain.empty();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const std::string name = NODENAME(*it);
        const bool indexed = with_index && (*it)->NODETYPE == RLTINT && (*it)->NUM >= INT32_MIN && (*it)->NUM <= INT32_MAX;
        exact = exact && plain(name) && !shadowed(*it, indexed);
        path += "/" + name;
        if (indexed) path += "[" + std::to_string((*it)->NUM) + "]";
    }
    return exact;
}

void exercise(DOC* doc) {
    NODE* root = DOCUMENTROOT(doc);
    if (!root) return;
    const std::vector<NODE*> nodes = nodes_of(root, 300);
    std::vector<std::string> values;
    for (NODE* n : nodes) {
        std::string path;
        for (bool with_index : {false, true}) {
            const bool exact = path_to(root, n, path, with_index);
            NODE* found = NODEBYPATH(doc, path);
            if (exact && found != n) __builtin_trap();
            // Any answer to a path of plain names has those names.
            if (found && !with_index && names_plain(root, n) && !same_names(root, found, n)) __builtin_trap();
        }
        if (n->NODETYPE == RLTSTRING) values.push_back(GETSTRING(n));
    }
    for (const std::string& p : values) {
        NODEBYPATH(doc, p);
        NODEBYPATH(nodes.back(), p);
        if (NODE* made = NODEBYPATH(doc, p, true)) {
            if (NODEBYPATH(doc, p) != made) __builtin_trap();
        }
    }
}

// Builds a tree from the bytes: each byte adds a child to the node at the
// top of a stack (named from the alphabet, sometimes with an integer or a
// string value of the bytes that follow), or goes up a level.
DOC* tree_from(const uint8_t* data, size_t size) {
    static const char* const kNames[] = {"a", "b", "item", "", "x/y", "n[1]", "[", "]", "7", "A"};
    DOC* doc = CREATEDOCUMENT();
    NODE* root = CREATENODE(doc, "root");
    SETROOTNODE(doc, root);
    std::vector<NODE*> stack{root};
    for (size_t i = 0; i < size; i++) {
        const uint8_t b = data[i];
        if ((b & 0xC0) == 0xC0) {
            if (stack.size() > 1) stack.pop_back();
            continue;
        }
        NODE* child = APPENDCHILDNODE(stack.back(), kNames[b % 10]);
        if (b & 0x10) SETCONTENT(child, static_cast<int64_t>(b >> 5) - 2);
        if ((b & 0x20) && i + 1 < size) {
            const size_t len = data[++i] % 12;
            std::string s = "/";
            for (size_t k = 0; k < len && i + 1 < size; k++) s += static_cast<char>(data[++i]);
            SETCONTENT(child, s);
        }
        if (b & 0x08) stack.push_back(child);
    }
    return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzscratch::folder();  // the quiet error hook
    if (data[0] & 1) {
        DOC* doc = tree_from(data + 1, size - 1);
        exercise(doc);
        FREEDOCUMENT(doc);
        return 0;
    }
    const std::string file = fuzzscratch::write_input("doc.reld", data + 1, size - 1);
    for (int32_t opts : {OPTNONE, OPTNODELAY}) {
        if (DOC* doc = LOADDOCUMENT(file, opts)) {
            exercise(doc);
            FREEDOCUMENT(doc);
        }
    }
    return 0;
}
