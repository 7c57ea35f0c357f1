// RELOAD documents and nodes: the string table and its hash, the tree, values
// and child lookups. The file format lives in reload_file.cpp, the heap in
// reload_heap.cpp.
#include "storage/reload.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/debuglog.h"
#include "storage/reload_internal.h"

namespace RELOAD {

// ---- Reports --------------------------------------------------------------

namespace detail {

// Null while nobody listens. The five functions below call it first, so an observer has the
// message before the debug or error layer gets it.
ReportObserver report_observer = nullptr;

void report(ErrorLevel level, const std::string& msg) {
    if (report_observer) report_observer(level, msg);
    debugc(level, msg);
}
void log_debug(const std::string& msg) {
    if (report_observer) report_observer(errDebug, msg);
    DEBUG(msg);
}
void log_info(const std::string& msg) {
    if (report_observer) report_observer(errInfo, msg);
    DEBUGINFO(msg);
}
void show_error(const std::string& msg) {
    if (report_observer) report_observer(errShowError, msg);
    showerror(msg);
}
void show_bug(const std::string& msg) {
    if (report_observer) report_observer(errShowBug, msg);
    showbug(msg);
}

}  // namespace detail

using namespace detail;

namespace {

// Collisions are chained within a bucket, so this number limits speed, not how many names fit.
constexpr int32_t kHashBuckets = 65;
// The table doubles from here when full: 16, 32, 64 and so on, until ADDSTRINGTOTABLE refuses at
// MAX_NAME_IDS.
constexpr int32_t kFirstStrings = 16;
// GETCHILDBYNAME compares ids after one hash lookup from this many children on.
constexpr int32_t kHashedLookupFrom = 10;

// Names hold no zero bytes: the table keeps them zero-terminated.
inline std::string_view zname(std::string_view name) {
    size_t z = name.find('\0');
    return z == std::string_view::npos ? name : name.substr(0, z);
}

// Prefers the string table, whose entry carries the length, and falls back to NAME for id 0, the
// failure id -1 and ids outside the table. The view points at memory of the document, so it must
// not outlive it.
inline std::string_view node_name_view(const NODE* n) {
    if (n->NAMENUM > 0 && n->NAMENUM < n->DOC->NUMSTRINGS) {
        const STRINGTABLEENTRY& e = n->DOC->STRINGS[n->NAMENUM];
        return {e.STR, static_cast<size_t>(e.LEN)};
    }
    return n->NAME ? std::string_view(n->NAME) : std::string_view();
}

// The name must hold no zero byte. strncmp stops at the end of a shorter key, and the character
// after the match is read only when the whole name matched, so it lies within the key or is its
// terminator. For the name "ab", the key "abc" fails because key[2] is 'c'.
inline bool key_equals(const char* key, std::string_view name) {
    return std::strncmp(key, name.data(), name.size()) == 0 && key[name.size()] == '\0';
}

// The modulus is taken unsigned, so a hash with its top bit set still gives an index from 0 to
// NUMBUCKETS - 1.
inline uint32_t bucket_of(RELOADHASH* hash, const char* key, size_t len) {
    return hash->HASHFUNC(key, len) % static_cast<uint32_t>(hash->NUMBUCKETS);
}

// The first id entered for the name, or -1.
int32_t hash_lookup(RELOADHASH* hash, std::string_view name) {
    // A miss is -1 here and not 0 as in FINDITEM, because 0 is the id of the empty name.
    if (!hash) return -1;
    for (RELOADHASHITEM* it = hash->BUCKET[bucket_of(hash, name.data(), name.size())]; it; it = it->NXT)
        if (key_equals(it->KEY, name)) return it->ITEM;
    return -1;
}

// NODETYPE decides whether STR is a buffer to give back, so this has to run before the type
// changes. It leaves NODETYPE as it was; the SETCONTENT functions set the new one straight
// afterwards.
void release_value(NODE* node) {
    if (node->NODETYPE == RLTSTRING && node->STR) RDEALLOCATE(node->STR, node->DOC);
    node->STR = nullptr;
    node->NUM = 0;
    node->STRSIZE = 0;
}

// Gives back the node and its string value but touches no links: the caller has already dealt with
// children, parent and siblings. The name stays, since it belongs to the string table and other
// nodes may share it.
void release_node(NODE* node) {
    DOC* doc = node->DOC;
    if (node->NODETYPE == RLTSTRING) RDEALLOCATE(node->STR, doc);
    heap_release_node(doc, node);
}

// Takes a node out of its parent's child list and its sibling chain.
void unlink(NODE* node) {
    // The node's own children stay attached to it. When it was the sole child, both CHILDREN and
    // LASTCHILD become null, because both of its sibling links are null. The links are cleared
    // last, as the steps before still read them.
    NODE* parent = node->PARENT;
    if (parent) {
        if (parent->CHILDREN == node) parent->CHILDREN = node->NEXTSIB;
        if (parent->LASTCHILD == node) parent->LASTCHILD = node->PREVSIB;
        parent->NUMCHILDREN--;
    }
    if (node->PREVSIB) node->PREVSIB->NEXTSIB = node->NEXTSIB;
    if (node->NEXTSIB) node->NEXTSIB->PREVSIB = node->PREVSIB;
    node->PARENT = nullptr;
    node->NEXTSIB = nullptr;
    node->PREVSIB = nullptr;
}

// A node that gets a parent stops being its document's root.
void leave_root(NODE* node) {
    if (node->DOC && node->DOC->ROOT == node) node->DOC->ROOT = nullptr;
}

// A null withname accepts any node, while an empty one accepts just the nodes without a name.
inline bool name_matches(const NODE* n, const char* withname) {
    return !withname || node_name_view(n) == zname(withname);
}

// ---- Text to numbers --------------------------------------------------------

inline int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Above every base used here, so any other character ends the number in read_radix.
    return 99;
}

// Digits of the base from p, wrapping in 64 bits, up to the first non-digit.
uint64_t read_radix(std::string_view s, size_t p, int base) {
    // "&HFF" arrives with p = 2 and base 16: 15, then 15 * 16 + 15 = 255. With no digit at p the
    // result is 0.
    uint64_t v = 0;
    for (; p < s.size() && digit_value(s[p]) < base; ++p) v = v * static_cast<uint64_t>(base) + digit_value(s[p]);
    return v;
}

// The text up to its first zero byte with leading spaces dropped.
std::string_view numeric_text(const NODE* node) {
    // The node must be of type RLTSTRING. STRSIZE bounds the search for the zero byte. Only spaces
    // are skipped, so a leading tab stays and the text then reads as 0.
    std::string_view s(node->STR, strnlen(node->STR, static_cast<size_t>(node->STRSIZE)));
    size_t b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string_view() : s.substr(b);
}

// An ampersand radix form: "&H", "&O", "&B", else octal from after the "&".
uint64_t ampersand_value(std::string_view s) {
    // "&17" takes the default branch and gives 1 * 8 + 7 = 15. A lone "&" has no second character,
    // ends up there too and gives 0.
    char k = s.size() > 1 ? s[1] : '\0';
    switch (k) {
        case 'H': case 'h': return read_radix(s, 2, 16);
        case 'O': case 'o': return read_radix(s, 2, 8);
        case 'B': case 'b': return read_radix(s, 2, 2);
        default: return read_radix(s, 1, 8);
    }
}

int64_t text_to_integer(std::string_view s) {
    // The value is formed in 32 bits and sign-extended on return, so "&HFFFFFFFF" and "4294967295"
    // both give -1, and "3000000000" gives -1294967296. Reading stops at the first character that
    // is not a digit: "12abc" is 12.
    if (s.empty()) return 0;
    uint32_t v;
    if (s[0] == '&') {
        v = static_cast<uint32_t>(ampersand_value(s));
    } else {
        size_t p = 0;
        bool neg = false;
        if (s[0] == '+' || s[0] == '-') {
            neg = s[0] == '-';
            p = 1;
        }
        uint64_t mag = 0;
        bool big = false;
        for (; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p) {
            mag = mag * 10 + static_cast<uint64_t>(s[p] - '0');
            // Holding mag at UINT32_MAX keeps the next multiplication by ten within 64 bits,
            // however many digits follow; big remembers that the true value was larger.
            if (mag > UINT32_MAX) big = true, mag = UINT32_MAX;
        }
        v = big ? UINT32_MAX : static_cast<uint32_t>(mag);
        // Negation wraps in 32 bits: "-5" becomes 4294967291, which the cast below turns into -5.
        // An oversized number skips it, so "5000000000" and "-5000000000" both end as -1.
        if (neg && !big) v = 0u - v;
    }
    return static_cast<int32_t>(v);
}

double text_to_number(std::string_view s) {
    if (s.empty()) return 0.0;
    // Unlike text_to_integer this keeps 64 bits: "&HFFFFFFFF" is 4294967295 here but -1 there.
    if (s[0] == '&') return static_cast<double>(static_cast<int64_t>(ampersand_value(s)));
    if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return 0.0;
    // The longest prefix of the form [sign] digits [. digits] [e [sign] digits],
    // with D read as the exponent letter.
    std::string t;
    size_t p = 0;
    bool neg = false;
    // The sign is kept out of t and applied on return, because from_chars does not accept a
    // leading plus.
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) neg = s[p++] == '-';
    size_t mant = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') t += s[p++], ++mant;
    if (p < s.size() && s[p] == '.') {
        t += s[p++];
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') t += s[p++], ++mant;
    }
    // Digits on both sides of the point are counted, so ".5" and "5." are numbers, while a lone
    // "." or a bare sign gives 0.
    if (mant == 0) return 0.0;
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E' || s[p] == 'd' || s[p] == 'D')) {
        size_t q = p + 1;
        std::string e = "e";
        if (q < s.size() && (s[q] == '+' || s[q] == '-')) e += s[q++];
        size_t digits = 0;
        while (q < s.size() && s[q] >= '0' && s[q] <= '9') e += s[q++], ++digits;
        // The exponent is added only when it has digits: "1.5D3" becomes "1.5e3", which is 1500,
        // while "2e" and "2e+" are read as plain 2.
        if (digits) t += e;
    }
    double v = 0.0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves v alone on overflow and underflow; tell them apart by the exponent.
        size_t epos = t.find('e');
        bool tiny = epos != std::string::npos && t[epos + 1] == '-';
        v = tiny ? 0.0 : HUGE_VAL;
    } else if (res.ec != std::errc()) {
        v = 0.0;
    }
    return neg ? -v : v;
}

int64_t double_to_integer(double d) {
    // NaN has no integer value and becomes 0. Rounding to even takes 2.5 to 2 and 3.5 to 4.
    if (std::isnan(d)) return 0;
    double r = std::nearbyint(d);  // the default rounding mode: halves to even
    // Converting a double outside the range of int64_t is undefined, so such values are clamped
    // first. The constant rounds up to 2^63 as a double, which is the first value that no longer
    // fits; hence >= and not >.
    if (r >= 9223372036854775807.0) return INT64_MAX;
    if (r <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(r);
}

// Sixteen significant digits hide the usual noise of binary fractions: 0.1 + 0.2 prints as "0.3",
// and 2.0 prints as "2". Large values take exponent form, as 1e20 does with "1e+20".
std::string double_to_text(double d) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 16);
    std::string s(buf, res.ptr);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

// ---- Internal node helpers --------------------------------------------------

namespace detail {

// The node starts with the empty string of entry 0 as its name, so one whose name can't be entered
// later still has a readable NAME. It has no parent yet; attaching or freeing it is up to the
// caller.
NODE* new_node(DOC* doc) {
    NODE* node = heap_node(doc);
    if (!node) return nullptr;
    node->DOC = doc;
    node->NAME = doc->STRINGS[0].STR;
    return node;
}

// The id must be an entry of the node's own document and fit 16 bits; ids from ADDSTRINGTOTABLE
// do, as they lie below MAX_NAME_IDS. NAME stays valid when the table grows, because growing moves
// the array of entries and not the characters they point to.
void set_node_name(NODE* node, int32_t id) {
    node->NAMENUM = static_cast<int16_t>(id);
    node->NAME = node->DOC->STRINGS[id].STR;
}

// Checks nothing: the child must already be out of any other child list, or its old neighbours
// would go on pointing at it. ADDCHILD detaches the node first, and CLONENODETREE passes fresh
// copies.
void link_last_child(NODE* parent, NODE* child) {
    child->PARENT = parent;
    child->PREVSIB = parent->LASTCHILD;
    child->NEXTSIB = nullptr;
    if (parent->LASTCHILD) parent->LASTCHILD->NEXTSIB = child;
    else parent->CHILDREN = child;
    parent->LASTCHILD = child;
    parent->NUMCHILDREN++;
}

void release_descendants(NODE* node) {
    // Walks down first children, releasing a node once its own children are
    // gone, so arbitrarily deep trees need no stack.
    NODE* cur = node->CHILDREN;
    while (cur) {
        if (cur->CHILDREN) {
            NODE* down = cur->CHILDREN;
            // Cut before going down, so that the node counts as childless when the walk climbs
            // back to it. For children A (with child A1) and B the order of release is A1, A, B.
            cur->CHILDREN = nullptr;
            cur = down;
            continue;
        }
        // Read before the release, since cur is gone afterwards. Without a next sibling the walk
        // climbs to the parent, and it ends when that parent is the starting node, which itself is
        // kept.
        NODE* next = cur->NEXTSIB ? cur->NEXTSIB : (cur->PARENT != node ? cur->PARENT : nullptr);
        release_node(cur);
        cur = next;
    }
    node->CHILDREN = nullptr;
    node->LASTCHILD = nullptr;
    node->NUMCHILDREN = 0;
}

// The chain is gathered from the node upwards and written in reverse, giving "/root/child/node". A
// node without a name adds a bare slash, and a null node gives an empty path.
std::string node_path(NODE* node) {
    std::vector<NODE*> chain;
    for (NODE* n = node; n; n = n->PARENT) chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path += '/';
        path += node_name_view(*it);
    }
    return path;
}

}  // namespace detail

// ---- Documents ----------------------------------------------------------------

DOC* CREATEDOCUMENT() {
    auto doc = std::make_unique<DOC>();
    if (!RHEAPINIT(doc.get())) {
        report(errShowBug, "RELOAD.RHEAPINIT: HeapCreate failed");
        return nullptr;
    }
    doc->VERSION = 1;
    doc->STRINGS = static_cast<STRINGTABLEENTRY*>(RCALLOCATE(sizeof(STRINGTABLEENTRY) * kFirstStrings, doc.get()));
    // One zeroed byte serves as the empty string. Here and in ADDSTRINGTOTABLE the terminator is
    // not written but comes from RCALLOCATE, which is relied on for zeroed memory.
    char* empty = static_cast<char*>(RCALLOCATE(1, doc.get()));
    doc->STRINGHASH = CREATEHASHTABLE(doc.get(), HASHZSTRING, kHashBuckets);
    if (!doc->STRINGS || !empty || !doc->STRINGHASH) {
        // Destroying the heap takes back whichever of the three allocations succeeded, so none is
        // freed singly.
        RHEAPDESTROY(doc.get());
        report(errShowBug, "RELOAD.RHEAPINIT: HeapCreate failed");
        return nullptr;
    }
    // Id 0 is the empty name for the whole life of the document. Lookups of an empty name answer 0
    // without hashing, and real names start at id 1.
    doc->STRINGS[0] = {empty, 0};
    doc->NUMSTRINGS = 1;
    doc->NUMALLOCSTRINGS = kFirstStrings;
    ADDITEM(doc->STRINGHASH, empty, 0);
    // The caller now owns the document and gives it back through FREEDOCUMENT.
    return doc.release();
}

void FREEDOCUMENT(DOC* doc) {
    if (!doc) return;
    // The two owners delete the DOC and its file object on return, after the heap is gone. Nodes,
    // strings and hash live in that heap, so the tree isn't walked, and any pointer into the
    // document is dead afterwards.
    std::unique_ptr<DOC> owned(doc);
    std::unique_ptr<ReloadFile> source(doc->FILEHANDLE);
    doc->FILEHANDLE = nullptr;
    RHEAPDESTROY(doc);
}

NODE* DOCUMENTROOT(DOC* doc) { return doc ? doc->ROOT : nullptr; }

void SETROOTNODE(DOC* doc, NODE* node) {
    // Setting the present root again must stop here, or it would be freed below and then
    // installed. A null node is allowed and leaves the document without a root.
    if (!doc || node == doc->ROOT) return;
    // A node with a parent is refused silently. This also ensures that the new root does not sit
    // inside the old root's tree, which is freed below.
    if (node && node->PARENT) return;
    if (node && node->DOC != doc) {
        // Such a node lives in another heap and names itself by another table:
        // installing it would leave this document pointing into a foreign one.
        show_bug("SetRootNode: node was created in the context of another RELOAD doc");
        return;
    }
    if (doc->ROOT) FREENODE(doc->ROOT);
    doc->ROOT = node;
}

// ---- String table and hash ----------------------------------------------------

uint32_t HASHZSTRING(const char* name, size_t len) {
    // Takes the text as little-endian 16-bit words, sign-extended, with h = h * 32769 + word in
    // wrapping 32 bits. "ab" is the one word 0x6261, so 25185, which falls in bucket 30 of 65.
    // "abc" adds the word 99: 25185 * 32769 + 99 = 825287364. The ready-made hashes in the tables
    // of BUILDNAMEINDEXTABLE are used against the same buckets, so a change here would make them
    // miss.
    uint32_t h = 0;
    for (size_t i = 0;; i += 2) {
        if (i >= len || name[i] == '\0') break;
        uint8_t lo = static_cast<uint8_t>(name[i]);
        uint8_t hi = i + 1 < len ? static_cast<uint8_t>(name[i + 1]) : 0;
        int16_t w = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
        h = h * 32769u + static_cast<uint32_t>(static_cast<int32_t>(w));
        // A zero high byte means that the text ended in the middle of a word. Going on would hash
        // bytes after an embedded zero, which are not part of the name.
        if (hi == 0) break;
    }
    return h;
}

uint32_t HASHZSTRING(const char* name) { return name ? HASHZSTRING(name, std::strlen(name)) : 0; }

RELOADHASH* CREATEHASHTABLE(DOC* doc, HashFunction func, int32_t numbuckets) {
    if (!doc || !func || numbuckets < 1) return nullptr;
    auto* hash = static_cast<RELOADHASH*>(RCALLOCATE(sizeof(RELOADHASH), doc));
    if (!hash) return nullptr;
    hash->BUCKET = static_cast<RELOADHASHITEM**>(RCALLOCATE(sizeof(RELOADHASHITEM*) * numbuckets, doc));
    // The tail pointers let ADDITEM append without walking the chain, which keeps equal keys in
    // the order they were entered.
    hash->TAILS = static_cast<RELOADHASHITEM**>(RCALLOCATE(sizeof(RELOADHASHITEM*) * numbuckets, doc));
    if (!hash->BUCKET || !hash->TAILS) {
        RDEALLOCATE(hash->BUCKET, doc);
        RDEALLOCATE(hash->TAILS, doc);
        RDEALLOCATE(hash, doc);
        return nullptr;
    }
    hash->NUMBUCKETS = numbuckets;
    hash->DOC = doc;
    hash->HASHFUNC = func;
    return hash;
}

// copynumber counts equal keys from 1 in the order they were added, so 2 gives the second entry. A
// miss gives 0, which a caller can't tell from a stored item of 0; hash_lookup exists for that
// case.
int32_t FINDITEM(RELOADHASH* hash, const char* key, int32_t copynumber) {
    if (!hash || !key) return 0;
    std::string_view k(key);
    int32_t seen = 0;
    for (RELOADHASHITEM* it = hash->BUCKET[bucket_of(hash, key, k.size())]; it; it = it->NXT)
        if (key_equals(it->KEY, k) && ++seen == copynumber) return it->ITEM;
    return 0;
}

void ADDITEM(RELOADHASH* hash, const char* key, int32_t item) {
    if (!hash || !key) return;
    auto* it = static_cast<RELOADHASHITEM*>(RCALLOCATE(sizeof(RELOADHASHITEM), hash->DOC));
    if (!it) return;
    // The pointer is kept and the text is not copied, so the key must live as long as the entry.
    // Equal keys are not merged: a second one goes behind the first and is reached through
    // copynumber in FINDITEM.
    it->KEY = key;
    it->ITEM = item;
    uint32_t b = bucket_of(hash, key, std::strlen(key));
    if (hash->TAILS[b]) hash->TAILS[b]->NXT = it;
    else hash->BUCKET[b] = it;
    hash->TAILS[b] = it;
}

// A number of -1 removes every entry with this key; a number from 1 on removes that one, counted
// in the order of entry. The key's text is not freed.
void REMOVEKEY(RELOADHASH* hash, const char* key, int32_t number) {
    if (!hash || !key) return;
    std::string_view k(key);
    uint32_t b = bucket_of(hash, key, k.size());
    RELOADHASHITEM* prev = nullptr;
    int32_t seen = 0;
    for (RELOADHASHITEM* it = hash->BUCKET[b]; it;) {
        RELOADHASHITEM* next = it->NXT;
        if (key_equals(it->KEY, k) && (number == -1 || ++seen == number)) {
            if (prev) prev->NXT = next;
            else hash->BUCKET[b] = next;
            // When the last entry of the chain goes, the tail steps back to the one before it, or
            // to null for an empty bucket. Otherwise ADDITEM would append to a freed entry.
            if (hash->TAILS[b] == it) hash->TAILS[b] = prev;
            RDEALLOCATE(it, hash->DOC);
            if (number != -1) return;
        } else {
            prev = it;
        }
        it = next;
    }
}

void DESTROYHASHTABLE(RELOADHASH* hash) {
    if (!hash) return;
    // Kept aside because the hash itself is freed last. Keys belong to whoever added them and
    // stay.
    DOC* doc = hash->DOC;
    for (int32_t b = 0; b < hash->NUMBUCKETS; ++b) {
        for (RELOADHASHITEM* it = hash->BUCKET[b]; it;) {
            RELOADHASHITEM* next = it->NXT;
            RDEALLOCATE(it, doc);
            it = next;
        }
    }
    RDEALLOCATE(hash->BUCKET, doc);
    RDEALLOCATE(hash->TAILS, doc);
    RDEALLOCATE(hash, doc);
}

int32_t FINDSTRINGINTABLE(std::string_view name, DOC* doc) {
    name = zname(name);
    // Tested before doc, so an empty name is id 0 even without a document; -1 means that the name
    // is not in the table.
    if (name.empty()) return 0;
    if (!doc) return -1;
    return hash_lookup(doc->STRINGHASH, name);
}

// Gives the id of the name, entering it if needed. The same text gives the same id within a
// document, which is what lets GETCHILDBYNAME compare ids in place of text. An empty name or a
// null doc gives 0, and a failure to enter the name gives -1.
int32_t ADDSTRINGTOTABLE(std::string_view name, DOC* doc) {
    name = zname(name);
    if (name.empty() || !doc) return 0;
    if (doc->NUMALLOCSTRINGS == 0) {
        report(errShowBug, "RELOAD.ADDSTRINGTOTABLE: Unallocated string table!");
        return 0;
    }
    int32_t id = hash_lookup(doc->STRINGHASH, name);
    if (id >= 0 && id < MAX_NAME_IDS) return id;
    // A node name id is 16 bits: the table may not hand out ids beyond 32767
    // (a loaded table can hold more names, which no node can then use).
    if (id >= MAX_NAME_IDS || doc->NUMSTRINGS >= MAX_NAME_IDS) {
        show_bug("Error resizing string table");
        return -1;
    }
    if (doc->NUMSTRINGS >= doc->NUMALLOCSTRINGS) {
        int32_t grown = doc->NUMALLOCSTRINGS * 2;
        auto* strings = static_cast<STRINGTABLEENTRY*>(
            RREALLOCATE(doc->STRINGS, doc, sizeof(STRINGTABLEENTRY) * static_cast<size_t>(grown)));
        // A failed growth leaves STRINGS and its size untouched, so the names entered so far go on
        // working.
        if (!strings) {
            show_bug("Error resizing string table");
            return -1;
        }
        doc->STRINGS = strings;
        doc->NUMALLOCSTRINGS = grown;
    }
    char* copy = static_cast<char*>(RCALLOCATE(name.size() + 1, doc));
    if (!copy) {
        show_bug("Error resizing string table");
        return -1;
    }
    std::memcpy(copy, name.data(), name.size());
    // The id is taken only after the copy exists, so a failed allocation leaves no gap in the
    // numbering.
    id = doc->NUMSTRINGS++;
    doc->STRINGS[id] = {copy, static_cast<int32_t>(name.size())};
    // The hash keeps a pointer to the table's own copy and not to the caller's text, which may be
    // gone after the call.
    ADDITEM(doc->STRINGHASH, copy, id);
    return id;
}

// ---- Name-index tables --------------------------------------------------------

void BUILDNAMEINDEXTABLE(DOC* doc, const RBNODENAME* table, int32_t tablelen, int32_t funcnum,
                         int32_t funcbitsbytes, uint32_t signature, int32_t totalnames) {
    // Fills NAMEINDEXTABLE, which maps this document's string ids to the caller's NAMEINDEX
    // values, for use by GETCHILDBYNAMEINDEX. Each funcnum is entered once per signature; a new
    // signature discards both arrays and starts over. RBFUNCBITS is tested as well, so the first
    // call builds the arrays even if the signature happens to equal the stored one.
    if (!doc || !table || tablelen < 0 || totalnames < 0 || funcbitsbytes < 0) return;
    bool fresh = false;
    if (signature != doc->RBSIGNATURE || !doc->RBFUNCBITS) {
        doc->RBSIGNATURE = signature;
        RDEALLOCATE(doc->NAMEINDEXTABLE, doc);
        RDEALLOCATE(doc->RBFUNCBITS, doc);
        // Room for the case that all totalnames names are new to the document: with 20 strings
        // present and 100 names, ids can reach 119, so 120 slots are needed.
        doc->NAMEINDEXTABLELEN = totalnames + doc->NUMSTRINGS;
        doc->NAMEINDEXTABLE =
            static_cast<int16_t*>(RCALLOCATE(sizeof(int16_t) * static_cast<size_t>(doc->NAMEINDEXTABLELEN), doc));
        // Whole 32-bit words, so that a size that is not a multiple of 4 still holds its bits.
        doc->RBFUNCBITSLEN = funcbitsbytes;
        doc->RBFUNCBITS = static_cast<uint32_t*>(RCALLOCATE((static_cast<size_t>(funcbitsbytes) + 3) / 4 * 4, doc));
        if (!doc->NAMEINDEXTABLE || !doc->RBFUNCBITS) {
            doc->NAMEINDEXTABLELEN = 0;
            return;
        }
        fresh = true;
    }
    // Eight functions per byte: with 4 bytes the function numbers 0 to 31 are accepted.
    if (funcnum < 0 || funcnum >= doc->RBFUNCBITSLEN * 8) {
        show_bug("BUILDNAMEINDEXTABLE: function number " + std::to_string(funcnum) + " beyond the function bits");
        return;
    }
    // Function 37, for example, is bit 5 of word 1. A bit already set means that this function's
    // names were entered before, and the call ends there.
    uint32_t& word = doc->RBFUNCBITS[funcnum / 32];
    uint32_t bit = 1u << (funcnum % 32);
    if (word & bit) return;
    word |= bit;
    if (!fresh) {
        // The document may have gained strings since the table was sized, so the length is worked
        // out again. A table that is long enough is left alone.
        int32_t len = totalnames + doc->NUMSTRINGS;
        if (len > doc->NAMEINDEXTABLELEN) {
            auto* grown =
                static_cast<int16_t*>(RREALLOCATE(doc->NAMEINDEXTABLE, doc, sizeof(int16_t) * static_cast<size_t>(len)));
            if (!grown) return;
            doc->NAMEINDEXTABLE = grown;
            doc->NAMEINDEXTABLELEN = len;
        }
    }
    RELOADHASH* hash = doc->STRINGHASH;
    if (!hash) return;
    for (int32_t i = 0; i < tablelen; ++i) {
        const RBNODENAME& e = table[i];
        if (!e.NAME) continue;
        std::string_view name(e.NAME);
        int32_t id = -1;
        // Uses the hash stored in the table entry and saves computing it. Should that lead to the
        // wrong bucket, the name is merely not found here, and ADDSTRINGTOTABLE looks it up by its
        // own hash.
        for (RELOADHASHITEM* it = hash->BUCKET[e.HASH % static_cast<uint32_t>(hash->NUMBUCKETS)]; it; it = it->NXT) {
            if (key_equals(it->KEY, name)) {
                id = it->ITEM;
                break;
            }
        }
        if (id < 0) id = ADDSTRINGTOTABLE(name, doc);
        // Ids without a slot are passed over, since a loaded string table can hold more names than
        // fit the id range.
        if (id >= 0 && id < doc->NAMEINDEXTABLELEN) doc->NAMEINDEXTABLE[id] = e.NAMEINDEX;
    }
}

// ---- Nodes and the tree ---------------------------------------------------------

NODE* CREATENODE(DOC* doc, std::string_view name) {
    if (!doc) {
        report(errShowBug, "RELOAD.CREATENODE: no doc");
        return nullptr;
    }
    NODE* node = new_node(doc);
    if (!node) return nullptr;
    int32_t id = ADDSTRINGTOTABLE(name, doc);
    // A name that can't be entered does not lose the node: it is returned with id -1 and an empty
    // name. Null comes back only without a document or when no node could be had from the heap.
    if (id >= 0) set_node_name(node, id);
    else node->NAMENUM = -1;
    return node;
}

NODE* CREATENODE(NODE* context, std::string_view name) {
    return CREATENODE(context ? context->DOC : nullptr, name);
}

void FREENODE(NODE* node) {
    if (!node) {
        report(errShowBug, "RELOAD.FREENODE: ptr already null");
        return;
    }
    // The order matters: the descendants go first while the node still leads to them, then the
    // links and the document's root let go of it, and only then is its memory given back. Any
    // pointer into the subtree is dead afterwards.
    release_descendants(node);
    unlink(node);
    leave_root(node);
    release_node(node);
}

void FREECHILDREN(NODE* node) {
    if (!node) {
        report(errShowBug, "RELOAD.FREECHILDREN: ptr already null");
        return;
    }
    // Nothing is in memory in this state, and NUMCHILDREN is the count stored in the file.
    // Dropping the flag and the count makes the node truly empty, so a later lookup does not bring
    // the children in.
    if (node->FLAGS & NODE_CHILDREN_IN_FILE) {
        node->FLAGS &= ~NODE_CHILDREN_IN_FILE;
        node->NUMCHILDREN = 0;
        return;
    }
    release_descendants(node);
}

// Tells whether the node may be put below parent: false when it is parent itself or one of its
// ancestors, which would close the tree into a loop. A null parent passes.
bool VERIFYNODELINEAGE(NODE* node, NODE* parent) {
    if (!node) return false;
    for (NODE* p = parent; p; p = p->PARENT)
        if (p == node) return false;
    return true;
}

NODE* ADDCHILD(NODE* parent, NODE* node) {
    // The node is returned whether or not it was moved, so a caller that must know compares its
    // PARENT, as APPENDCHILDNODE does.
    if (!VERIFYNODELINEAGE(node, parent)) return node;
    // Appending beside children still in the file would make the stored count
    // wrong for the later load, so those come in first.
    if (parent && (parent->FLAGS & NODE_CHILDREN_IN_FILE) && !LOADNODE(parent, false)) return node;
    // Comes after the checks, so a refused node stays where it was. A node already below this
    // parent moves to the end of the list, and a null parent just detaches it.
    REMOVEPARENT(node);
    if (parent) {
        leave_root(node);
        link_last_child(parent, node);
    }
    return node;
}

// The detached node keeps its subtree and stays alive; it does not become the document's root, and
// the caller has to attach or free it.
void REMOVEPARENT(NODE* node) {
    if (!node || !node->PARENT) return;
    unlink(node);
}

// Walks from sibling in both directions and fails when node is already in that chain. The sibling
// inserts therefore leave such a node in place; changing the order among siblings is the work of
// SWAPSIBLINGNODES.
bool VERIFYNODESIBLINGS(NODE* node, NODE* sibling) {
    if (!node) return false;
    for (NODE* s = sibling; s; s = s->PREVSIB)
        if (s == node) return false;
    for (NODE* s = sibling; s; s = s->NEXTSIB)
        if (s == node) return false;
    return true;
}

bool NODEHASANCESTOR(NODE* node, NODE* possible_ancestor) {
    if (!node || !possible_ancestor) return false;
    for (NODE* p = node->PARENT; p; p = p->PARENT)
        if (p == possible_ancestor) return true;
    return false;
}

namespace {

// Shared checks of the two sibling inserts; false means "do nothing".
bool can_insert_beside(NODE* sibling, NODE* node) {
    // Demanding a parent here is what allows insert_beside to use sibling->PARENT without a test.
    // A root is refused since it has no siblings.
    if (!sibling || !node || !sibling->PARENT) return false;
    if (sibling->DOC && sibling->DOC->ROOT == sibling) return false;
    if (!VERIFYNODESIBLINGS(node, sibling)) return false;
    // Never let a node become a sibling inside its own subtree.
    return !NODEHASANCESTOR(sibling, node);
}

}  // namespace

namespace {

// The node comes back in every case, also when nothing was done. Between A and B, inserting after
// A or before B gives the same neighbours, prev = A and next = B.
NODE* insert_beside(NODE* sibling, NODE* node, bool after) {
    if (!can_insert_beside(sibling, node)) return node;
    REMOVEPARENT(node);
    leave_root(node);
    NODE* parent = sibling->PARENT;
    NODE* prev = after ? sibling : sibling->PREVSIB;
    NODE* next = after ? sibling->NEXTSIB : sibling;
    node->PARENT = parent;
    node->PREVSIB = prev;
    node->NEXTSIB = next;
    // No neighbour on a side means that the node is now first or last, so the parent's pointer for
    // that end must change instead of a sibling's.
    if (prev) prev->NEXTSIB = node;
    else parent->CHILDREN = node;
    if (next) next->PREVSIB = node;
    else parent->LASTCHILD = node;
    parent->NUMCHILDREN++;
    return node;
}

}  // namespace

NODE* ADDSIBLINGAFTER(NODE* sibling, NODE* node) { return insert_beside(sibling, node, true); }
NODE* ADDSIBLINGBEFORE(NODE* sibling, NODE* node) { return insert_beside(sibling, node, false); }

void SWAPSIBLINGNODES(NODE* node1, NODE* node2) {
    if (!node1 || !node2) return report(errShowBug, "RELOAD.SWAPSIBLINGNODES: null node");
    if (node1 == node2) return report(errShowBug, "RELOAD.SWAPSIBLINGNODES: don't swap with self");
    if (node1->PARENT != node2->PARENT) return report(errShowBug, "RELOAD.SWAPSIBLINGNODES: can't swap non-siblings");
    NODE* parent = node1->PARENT;
    if (!parent) return report(errShowBug, "RELOAD.SWAPSIBLINGNODES: null parent");
    // Swaps in an array of the children and then rebuilds the chain from it, so neighbouring nodes
    // and nodes at either end need no cases of their own. Swapping A and C in A, B, C gives C, B,
    // A. The number of children stays the same.
    std::vector<NODE*> kids;
    int i1 = -1, i2 = -1;
    for (NODE* c = parent->CHILDREN; c; c = c->NEXTSIB) {
        if (c == node1) i1 = static_cast<int>(kids.size());
        if (c == node2) i2 = static_cast<int>(kids.size());
        kids.push_back(c);
    }
    if (i1 < 0 || i2 < 0)
        return report(errShowBug, "RELOAD.SWAPSIBLINGNODES: sanity fail, siblings not found in parent's children");
    std::swap(kids[i1], kids[i2]);
    NODE* prev = nullptr;
    for (NODE* c : kids) {
        c->PREVSIB = prev;
        if (prev) prev->NEXTSIB = c;
        prev = c;
    }
    kids.back()->NEXTSIB = nullptr;
    parent->CHILDREN = kids.front();
    parent->LASTCHILD = kids.back();
}

void SWAPNODEPREV(NODE* node) {
    // The test keeps a first child from being reported as a null node; it simply stays in place.
    if (node && node->PREVSIB) SWAPSIBLINGNODES(node, node->PREVSIB);
}

void SWAPNODENEXT(NODE* node) {
    if (node && node->NEXTSIB) SWAPSIBLINGNODES(node, node->NEXTSIB);
}

namespace {

NODE* clone_one(NODE* src, DOC* target) {
    NODE* copy;
    // Ids belong to one document. Within it the id is reused, and a node without a valid one keeps
    // -1; for another document the name is entered there by its text.
    if (target == src->DOC) {
        copy = new_node(target);
        if (copy && src->NAMENUM >= 0) set_node_name(copy, src->NAMENUM);
        else if (copy) copy->NAMENUM = -1;
    } else {
        copy = CREATENODE(target, node_name_view(src));
    }
    if (!copy) return nullptr;
    // Name and value are copied, but not flags or children. String bytes go into a new buffer in
    // the target's heap, so the two nodes share no storage.
    switch (src->NODETYPE) {
        case RLTINT: SETCONTENT(copy, src->NUM); break;
        case RLTFLOAT: SETCONTENT(copy, src->FLO); break;
        case RLTSTRING: SETCONTENT(copy, src->STR, src->STRSIZE); break;
        default: break;
    }
    return copy;
}

}  // namespace

NODE* CLONENODETREE(NODE* node, DOC* doc) {
    if (!node) {
        report(errShowBug, "RELOAD.CLONENODETREE: null node ptr");
        return nullptr;
    }
    // Without a doc the copy is made in the node's own document. The copy has no parent, even when
    // the source had one.
    DOC* target = doc ? doc : node->DOC;
    NODE* top = clone_one(node, target);
    if (!top) return nullptr;
    // Depth first with an explicit stack: trees read from files may be deep.
    struct Pending {
        NODE* src;
        NODE* copy_parent;
    };
    std::vector<Pending> stack;
    auto push_children = [&](NODE* src, NODE* copy) {
        LOADNODE(src, false);
        size_t mark = stack.size();
        for (NODE* c = src->CHILDREN; c; c = c->NEXTSIB) stack.push_back({c, copy});
        // The stack gives back the last entry first, so the children are turned round: A, B, C are
        // stored as C, B, A and A is copied first. Since link_last_child appends, the copy keeps
        // the order of the source.
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
    };
    push_children(node, top);
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        NODE* copy = clone_one(p.src, target);
        // A node that can't be copied is left out together with its subtree, as its children are
        // not pushed.
        if (!copy) continue;
        link_last_child(p.copy_parent, copy);
        push_children(p.src, copy);
    }
    return top;
}

void RENAMENODE(NODE* node, std::string_view name) {
    if (!node) return;
    int32_t id = ADDSTRINGTOTABLE(name, node->DOC);
    // When the new name can't be entered, the node keeps its old one. The old name stays in the
    // table even if no node uses it any more.
    if (id >= 0) set_node_name(node, id);
}

void MARKPROVISIONAL(NODE* node) {
    if (!node) {
        report(errShowBug, "RELOAD.MARKPROVISIONAL: null node ptr");
        return;
    }
    node->FLAGS |= NODE_PROVISIONAL;
}

void REMOVEPROVISIONALNODES(NODE* node) {
    if (!node) return;
    // Parents are decided before their children, as a pre-order walk would.
    std::vector<NODE*> stack{node};
    while (!stack.empty()) {
        NODE* n = stack.back();
        stack.pop_back();
        if (n->FLAGS & NODE_PROVISIONAL) {
            n->FLAGS &= ~NODE_PROVISIONAL;
            // The root stays whatever it holds: the document would lose it.
            bool is_root = n->DOC && n->DOC->ROOT == n;
            // A provisional node that still has children loses its mark and stays. As parents come
            // first, a provisional parent whose one child is provisional and empty is kept, and
            // only the child is freed. NUMCHILDREN also counts children still in the file, so
            // those hold a node too.
            if (n->NUMCHILDREN == 0 && !is_root) {
                FREENODE(n);
                continue;
            }
        }
        // The children are on the stack before any of them is freed, so taking one out of the
        // sibling chain does not upset the walk.
        for (NODE* c = n->CHILDREN; c; c = c->NEXTSIB) stack.push_back(c);
    }
}

DOC* GETDOCUMENT(NODE* node) { return node ? node->DOC : nullptr; }
NODE* NODEPARENT(NODE* node) { return node ? node->PARENT : nullptr; }
// Reads the count without loading anything; for children still in the file it is the stored
// number.
int32_t NUMCHILDREN(NODE* node) { return node ? node->NUMCHILDREN : 0; }
NODETYPES NODETYPE(NODE* node) { return node ? static_cast<NODETYPES>(node->NODETYPE) : RLTNULL; }
std::string NODENAME(NODE* node) { return node ? std::string(node_name_view(node)) : std::string(); }

NODE* FIRSTCHILD(NODE* node, const char* withname) {
    if (!node) return nullptr;
    // Brings in children that are still in the file, as the other child lookups below do, so
    // callers need not load the node first.
    LOADNODE(node, false);
    for (NODE* c = node->CHILDREN; c; c = c->NEXTSIB)
        if (name_matches(c, withname)) return c;
    return nullptr;
}

NODE* NEXTSIBLING(NODE* node, const char* withname) {
    if (!node) return nullptr;
    for (NODE* s = node->NEXTSIB; s; s = s->NEXTSIB)
        if (name_matches(s, withname)) return s;
    return nullptr;
}

NODE* PREVSIBLING(NODE* node, const char* withname) {
    if (!node) return nullptr;
    for (NODE* s = node->PREVSIB; s; s = s->PREVSIB)
        if (name_matches(s, withname)) return s;
    return nullptr;
}

NODE* FINDDESCENDENTBYNAME(NODE* node, std::string_view name) {
    if (!node) return nullptr;
    name = zname(name);
    // The starting node is tested too and may be the result. The search goes through a child's
    // whole subtree before its next sibling, and loads children only of nodes reached before the
    // match.
    std::vector<NODE*> stack{node};
    while (!stack.empty()) {
        NODE* n = stack.back();
        stack.pop_back();
        if (node_name_view(n) == name) return n;
        LOADNODE(n, false);
        size_t mark = stack.size();
        for (NODE* c = n->CHILDREN; c; c = c->NEXTSIB) stack.push_back(c);
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
    }
    return nullptr;
}

// ---- Values -------------------------------------------------------------------

void SETCONTENT(NODE* node) {
    if (!node) return;
    release_value(node);
    node->NODETYPE = RLTNULL;
}

void SETCONTENT(NODE* node, int64_t value) {
    if (!node) return;
    release_value(node);
    node->NODETYPE = RLTINT;
    node->NUM = value;
}

void SETCONTENT(NODE* node, double value) {
    if (!node) return;
    release_value(node);
    node->NODETYPE = RLTFLOAT;
    node->FLO = value;
}

void SETCONTENT(NODE* node, const void* data, int32_t size) {
    if (!node) return;
    if (size < 0) size = 0;
    // The bytes may be the node's own (a caller cutting its string down), so
    // they are copied before the old buffer goes back to the heap.
    char* buf = static_cast<char*>(RCALLOCATE(static_cast<size_t>(size) + 1, node->DOC));
    // Null data with a size above 0 gives a string of that many zero bytes. The extra byte
    // allocated above ends the text for readers of GETZSTRING.
    if (buf && data && size) std::memcpy(buf, data, static_cast<size_t>(size));
    release_value(node);
    node->NODETYPE = RLTNULL;
    // Without memory the node ends up with no value, its old one being gone already. A size of 0
    // is different: it gives an empty string of type RLTSTRING.
    if (!buf) return;
    node->NODETYPE = RLTSTRING;
    node->STR = buf;
    node->STRSIZE = size;
}

void SETCONTENT(NODE* node, const std::string& value) {
    if (!node) return;
    // The size must fit an int32_t with one byte to spare for the terminator. A longer string is
    // refused and the node keeps its old value.
    if (value.size() >= static_cast<size_t>(INT32_MAX)) {
        report(errShowBug, "RELOAD.SETCONTENT: string of " + std::to_string(value.size()) + " bytes is too long");
        return;
    }
    SETCONTENT(node, value.data(), static_cast<int32_t>(value.size()));
}

int64_t GETINTEGER(NODE* node) {
    if (!node) return 0;
    // The stored type decides the range: an integer node holding 5000000000 gives it back whole,
    // but the text "5000000000" is read in 32 bits and gives -1.
    switch (node->NODETYPE) {
        case RLTINT: return node->NUM;
        case RLTFLOAT: return double_to_integer(node->FLO);
        case RLTSTRING: return text_to_integer(numeric_text(node));
        default: return 0;
    }
}

double GETFLOAT(NODE* node) {
    if (!node) return 0.0;
    switch (node->NODETYPE) {
        case RLTINT: return static_cast<double>(node->NUM);
        case RLTFLOAT: return node->FLO;
        case RLTSTRING: return text_to_number(numeric_text(node));
        default: return 0.0;
    }
}

std::string GETSTRING(NODE* node) {
    if (!node) return {};
    switch (node->NODETYPE) {
        case RLTINT: return std::to_string(node->NUM);
        case RLTFLOAT: return double_to_text(node->FLO);
        // STRSIZE sets the length, so zero bytes inside the value are kept, unlike in the numeric
        // readings, which stop at the first one.
        case RLTSTRING: return std::string(node->STR, static_cast<size_t>(node->STRSIZE));
        default: return {};
    }
}

// Hands out the node's own buffer, with no conversion of numbers. It lasts until the value is set
// again or resized, or the node is freed.
char* GETZSTRING(NODE* node) { return node && node->NODETYPE == RLTSTRING ? node->STR : nullptr; }

int32_t GETZSTRINGSIZE(NODE* node) { return node && node->NODETYPE == RLTSTRING ? node->STRSIZE : 0; }

// INT32_MAX is refused with the negative sizes to leave room for the terminator. When the heap
// can't provide the buffer, the node keeps its old one. After a success, pointers from an earlier
// GETZSTRING must be fetched again, since the buffer may have moved.
char* RESIZEZSTRING(NODE* node, int32_t newsize) {
    if (!node || node->NODETYPE != RLTSTRING || newsize < 0 || newsize == INT32_MAX) return nullptr;
    char* buf = static_cast<char*>(RREALLOCATE(node->STR, node->DOC, static_cast<size_t>(newsize) + 1));
    if (!buf) return nullptr;
    buf[newsize] = '\0';
    node->STR = buf;
    node->STRSIZE = newsize;
    return buf;
}

// ---- Child lookups ----------------------------------------------------------

NODE* GETCHILDBYNAME(NODE* node, std::string_view name) {
    if (!node) return nullptr;
    LOADNODE(node, false);
    name = zname(name);
    // With few children, comparing the names directly is cheaper than a hash lookup. With more,
    // the name is looked up once and the children are compared by number. Either way the first
    // match wins.
    if (node->NUMCHILDREN < kHashedLookupFrom) {
        for (NODE* c = node->CHILDREN; c; c = c->NEXTSIB)
            if (node_name_view(c) == name) return c;
        return nullptr;
    }
    int32_t id = FINDSTRINGINTABLE(name, node->DOC);
    // A name that is missing from the string table can't be the name of any child, so the list
    // need not be walked.
    if (id < 0) return nullptr;
    for (NODE* c = node->CHILDREN; c; c = c->NEXTSIB)
        if (c->NAMENUM == id) return c;
    return nullptr;
}

NODE* GETCHILDBYCONTENT(NODE* node, int64_t value, const char* withname, bool reverse) {
    if (!node) return nullptr;
    LOADNODE(node, false);
    // Only integer nodes are compared; a string "5" does not match 5. With reverse the walk starts
    // at the last child, so among equal ones the last is found.
    for (NODE* c = reverse ? node->LASTCHILD : node->CHILDREN; c; c = reverse ? c->PREVSIB : c->NEXTSIB)
        if (c->NODETYPE == RLTINT && c->NUM == value && name_matches(c, withname)) return c;
    return nullptr;
}

NODE* GETCHILDBYNAMEINDEX(NODE* node, int32_t nameindex) {
    if (!node) return nullptr;
    LOADNODE(node, false);
    DOC* doc = node->DOC;
    // BUILDNAMEINDEXTABLE must have run for this document, otherwise nothing is found. The bounds
    // in the loop leave out nodes with id -1 and names entered after the table was sized.
    if (!doc->NAMEINDEXTABLE) return nullptr;
    for (NODE* c = node->CHILDREN; c; c = c->NEXTSIB)
        if (c->NAMENUM >= 0 && c->NAMENUM < doc->NAMEINDEXTABLELEN && doc->NAMEINDEXTABLE[c->NAMENUM] == nameindex)
            return c;
    return nullptr;
}

NODE* CHILDBYINDEX(NODE* parent, int32_t index, const char* withname) {
    if (!parent || index < 0) return nullptr;
    LOADNODE(parent, false);
    // The index counts from 0 and goes down only on a child whose name matches, because && stops
    // before it otherwise. For children a, b, a, index 1 with the name "a" gives the third child.
    for (NODE* c = parent->CHILDREN; c; c = c->NEXTSIB)
        if (name_matches(c, withname) && index-- == 0) return c;
    return nullptr;
}

int32_t COUNTCHILDREN(NODE* node, std::string_view name) {
    if (!node) return 0;
    LOADNODE(node, false);
    // An empty name counts the nodes without a name; it does not stand for any name, as a null
    // withname does elsewhere.
    name = zname(name);
    int32_t n = 0;
    for (NODE* c = node->CHILDREN; c; c = c->NEXTSIB)
        if (node_name_view(c) == name) ++n;
    return n;
}

NODE* APPENDCHILDNODE(NODE* parent, std::string_view name) {
    if (!parent) return nullptr;
    // Adds a new child even when one of that name exists; GETORCREATECHILD is the way to avoid
    // duplicates.
    NODE* child = CREATENODE(parent, name);
    if (!child) return nullptr;
    ADDCHILD(parent, child);
    if (child->PARENT != parent) {
        // The parent's children could not be read from its file.
        FREENODE(child);
        return nullptr;
    }
    return child;
}

namespace {

// Gives the child its value (none when no value is given) and hands it back.
template <class... Value>
NODE* with_content(NODE* child, const Value&... value) {
    // A null child passes through, since SETCONTENT ignores it, so a failed creation reaches the
    // caller as null. With no value this calls the one-argument SETCONTENT, which clears the node.
    SETCONTENT(child, value...);
    return child;
}

}  // namespace

NODE* APPENDCHILDNODE(NODE* parent, std::string_view name, int64_t value) {
    return with_content(APPENDCHILDNODE(parent, name), value);
}
NODE* APPENDCHILDNODE(NODE* parent, std::string_view name, double value) {
    return with_content(APPENDCHILDNODE(parent, name), value);
}
NODE* APPENDCHILDNODE(NODE* parent, std::string_view name, const std::string& value) {
    return with_content(APPENDCHILDNODE(parent, name), value);
}

NODE* GETORCREATECHILD(NODE* parent, std::string_view name) {
    if (!parent) return nullptr;
    NODE* child = GETCHILDBYNAME(parent, name);
    // An existing child is returned with its value and its own children as they are.
    return child ? child : APPENDCHILDNODE(parent, name);
}

// Given no value, this clears the one an existing child had, but leaves that child's own children
// alone.
NODE* SETCHILDNODE(NODE* parent, std::string_view name) { return with_content(GETORCREATECHILD(parent, name)); }
NODE* SETCHILDNODE(NODE* parent, std::string_view name, int64_t value) {
    return with_content(GETORCREATECHILD(parent, name), value);
}
NODE* SETCHILDNODE(NODE* parent, std::string_view name, double value) {
    return with_content(GETORCREATECHILD(parent, name), value);
}
NODE* SETCHILDNODE(NODE* parent, std::string_view name, const std::string& value) {
    return with_content(GETORCREATECHILD(parent, name), value);
}

void FREECHILDNODE(NODE* parent, std::string_view name) {
    // Frees the first child of that name; further ones stay. TOGGLECHILDNODE is the one that
    // removes duplicates as well.
    if (NODE* child = GETCHILDBYNAME(parent, name)) FREENODE(child);
}

bool GETCHILDNODEEXISTS(NODE* parent, std::string_view name) { return GETCHILDBYNAME(parent, name) != nullptr; }

int64_t GETCHILDNODEINT(NODE* parent, std::string_view name, int64_t defaultval) {
    NODE* child = GETCHILDBYNAME(parent, name);
    // The default stands in for a missing child only. A child that is there but has no value gives
    // 0, and likewise 0.0, an empty string or false in the three getters that follow.
    return child ? GETINTEGER(child) : defaultval;
}

double GETCHILDNODEFLOAT(NODE* parent, std::string_view name, double defaultval) {
    NODE* child = GETCHILDBYNAME(parent, name);
    return child ? GETFLOAT(child) : defaultval;
}

std::string GETCHILDNODESTR(NODE* parent, std::string_view name, const std::string& defaultval) {
    NODE* child = GETCHILDBYNAME(parent, name);
    return child ? GETSTRING(child) : defaultval;
}

bool GETCHILDNODEBOOL(NODE* parent, std::string_view name, bool defaultval) {
    NODE* child = GETCHILDBYNAME(parent, name);
    return child ? GETINTEGER(child) != 0 : defaultval;
}

void TOGGLEBOOLCHILDNODE(NODE* parent, std::string_view name) {
    if (!parent) return;
    NODE* child = GETCHILDBYNAME(parent, name);
    // True is written as -1. A missing child or a 0 becomes -1 and anything else becomes 0, so a
    // value of 5 goes to 0, then -1, then 0. SETCHILDNODE creates the child when it is missing.
    SETCHILDNODE(parent, name, static_cast<int64_t>(!child || GETINTEGER(child) == 0 ? -1 : 0));
}

void TOGGLECHILDNODE(NODE* parent, std::string_view name) {
    if (!parent) return;
    NODE* child = GETCHILDBYNAME(parent, name);
    if (!child) {
        APPENDCHILDNODE(parent, name);
        return;
    }
    bool first = true;
    while (child) {
        // Found before the node is freed, as its sibling links go with it. The name is copied into
        // a string because NEXTSIBLING needs a zero-terminated one, which a string_view does not
        // promise.
        NODE* next = NEXTSIBLING(child, std::string(zname(name)).c_str());
        // Reported while the node is still linked, since node_path climbs through its parents. All
        // children of that name are freed, so one call is enough to switch the child off.
        if (!first) report(errBug, "RELOAD.TOGGLECHILDNODE: duplicate " + node_path(child));
        first = false;
        FREENODE(child);
        child = next;
    }
}

}  // namespace RELOAD
