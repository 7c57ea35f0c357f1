// RELOAD: the engine's tree documents. A document owns one root node; every node
// has an interned name, one typed value (none, 64-bit integer, double, byte string)
// and an ordered list of children. Most structured game data, slice collections
// and save games are RELOAD documents.
//
// Ownership: every node, string and table of a document lives in the document's
// private heap, so FREEDOCUMENT releases everything at once and node pointers die
// with it. A child belongs to its parent; a detached node belongs to its document
// until it is added somewhere or freed. Engine strings handed back are copies;
// GETZSTRING hands back the node's own buffer.
//
// Delayed loading: a node loaded from a file may still have its children in the
// file (FLAGS bit 0). NUMCHILDREN then holds the count stored in the file. The
// lookups and FIRSTCHILD load them; NUMCHILDREN, NEXTSIBLING, PREVSIBLING and the
// value getters and setters do not. Code that walks CHILDREN itself calls
// LOADNODE(node, false) first.
//
// One thread at a time per document; documents share nothing.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace RELOAD {

enum NODETYPES : uint8_t { RLTNULL = 0, RLTINT = 1, RLTFLOAT = 2, RLTSTRING = 3 };

enum LOADOPTIONS : int32_t {
    OPTNONE = 0,
    OPTNODELAY = 1,        // read the whole tree at once and close the file
    OPTIGNOREMISSING = 2,  // a file that cannot be opened is not logged
};

// FLAGS bits of a node.
constexpr uint32_t NODE_CHILDREN_IN_FILE = 1;
constexpr uint32_t NODE_PROVISIONAL = 2;

// The most distinct names a document can give to nodes (NAMENUM is 16 bits).
constexpr int32_t MAX_NAME_IDS = 32768;

struct DOC;
struct ReloadHeap;
struct ReloadFile;

struct NODE {
    const char* NAME;  // the document's string-table text, never owned by the node
    int16_t NAMENUM;   // id of NAME; -1 when the table could not take the name
    uint8_t NODETYPE;  // NODETYPES
    union {
        int64_t NUM;
        double FLO;
        char* STR;  // STRSIZE bytes and one zero byte
    };
    int32_t STRSIZE;
    int32_t NUMCHILDREN;
    NODE* CHILDREN;
    NODE* LASTCHILD;
    ::RELOAD::DOC* DOC;
    NODE* PARENT;
    NODE* NEXTSIB;
    NODE* PREVSIB;
    uint32_t FLAGS;
    int32_t FILELOC;  // first child record, while NODE_CHILDREN_IN_FILE is set
};

struct STRINGTABLEENTRY {
    char* STR;    // zero-terminated
    int32_t LEN;  // bytes before the terminator
};

using HashFunction = uint32_t (*)(const char* key, size_t len);

struct RELOADHASHITEM {
    const char* KEY;  // the string-table text, not a copy
    int32_t ITEM;     // the string id
    RELOADHASHITEM* NXT;
};

struct RELOADHASH {
    RELOADHASHITEM** BUCKET;
    RELOADHASHITEM** TAILS;  // last item of each chain, so appends need no walk
    int32_t NUMBUCKETS;
    ::RELOAD::DOC* DOC;
    HashFunction HASHFUNC;
};

struct DOC {
    int32_t VERSION;
    NODE* ROOT;
    STRINGTABLEENTRY* STRINGS;
    int32_t NUMSTRINGS;
    int32_t NUMALLOCSTRINGS;
    ReloadHeap* HEAP;
    RELOADHASH* STRINGHASH;
    bool DELAYLOADING;
    ReloadFile* FILEHANDLE;  // the source file while delayed children remain
    uint32_t RBSIGNATURE;
    int16_t* NAMEINDEXTABLE;
    int32_t NAMEINDEXTABLELEN;
    uint32_t* RBFUNCBITS;
    int32_t RBFUNCBITSLEN;  // bytes in RBFUNCBITS
};

// One name of a reader's constant name table.
struct RBNODENAME {
    int16_t NAMEINDEX;  // the reader's number for the name, from 1; 0 = not ours
    uint32_t HASH;      // HASHZSTRING of NAME, computed ahead of time
    const char* NAME;
};

// ---- Documents and low-level storage ------------------------------------------

// A new empty document, or null when its heap cannot be made.
DOC* CREATEDOCUMENT();
// Closes the source file, releases the heap with every node in it and the record.
void FREEDOCUMENT(DOC* doc);
NODE* DOCUMENTROOT(DOC* doc);
// Makes a parentless node of this document the root, freeing the old root.
void SETROOTNODE(DOC* doc, NODE* node);

bool RHEAPINIT(DOC* doc);
bool RHEAPDESTROY(DOC* doc);
// Blocks are zero-filled; growth is zero-filled; releasing null does nothing.
void* RCALLOCATE(size_t size, DOC* doc);
void* RREALLOCATE(void* block, DOC* doc, size_t newsize);
void RDEALLOCATE(void* block, DOC* doc);
// Bytes in use in the document's heap.
int64_t DOCUMENTMEMORYUSAGE(DOC* doc);

// 0 for the empty name, the id of a known name, -1 for an unknown one.
int32_t FINDSTRINGINTABLE(std::string_view name, DOC* doc);
// The id of the name, entering it when new; -1 when the table cannot take it.
int32_t ADDSTRINGTOTABLE(std::string_view name, DOC* doc);

uint32_t HASHZSTRING(const char* name);
uint32_t HASHZSTRING(const char* name, size_t len);
RELOADHASH* CREATEHASHTABLE(DOC* doc, HashFunction func, int32_t numbuckets);
// The id of the copynumber-th (from 1) entry with that key; 0 when there is none.
int32_t FINDITEM(RELOADHASH* hash, const char* key, int32_t copynumber);
void ADDITEM(RELOADHASH* hash, const char* key, int32_t item);
// Removes the number-th entry with that key, or every one when number is -1.
void REMOVEKEY(RELOADHASH* hash, const char* key, int32_t number);
void DESTROYHASHTABLE(RELOADHASH* hash);

// Installs the translation from the document's name ids to a reader's name
// indices (0 for names the reader does not know); each reading function enters
// its names once per document, guarded by its bit in RBFUNCBITS.
void BUILDNAMEINDEXTABLE(DOC* doc, const RBNODENAME* table, int32_t tablelen, int32_t funcnum,
                         int32_t funcbitsbytes, uint32_t signature, int32_t totalnames);

// ---- Nodes and the tree -----------------------------------------------------

// A new detached RLTNULL node of the document (or of the given node's document).
NODE* CREATENODE(DOC* doc, std::string_view name);
NODE* CREATENODE(NODE* context, std::string_view name);
void FREENODE(NODE* node);
void FREECHILDREN(NODE* node);
// Appends node as the last child of parent (detaching it first). With a null
// parent it only detaches. Refuses to make a node its own ancestor.
NODE* ADDCHILD(NODE* parent, NODE* node);
void REMOVEPARENT(NODE* node);
bool VERIFYNODELINEAGE(NODE* node, NODE* parent);
bool VERIFYNODESIBLINGS(NODE* node, NODE* sibling);
bool NODEHASANCESTOR(NODE* node, NODE* possible_ancestor);
NODE* ADDSIBLINGAFTER(NODE* sibling, NODE* node);
NODE* ADDSIBLINGBEFORE(NODE* sibling, NODE* node);
void SWAPSIBLINGNODES(NODE* node1, NODE* node2);
void SWAPNODEPREV(NODE* node);
void SWAPNODENEXT(NODE* node);
// A detached deep copy, in doc or (null) in the node's own document.
NODE* CLONENODETREE(NODE* node, DOC* doc = nullptr);
void RENAMENODE(NODE* node, std::string_view name);
void MARKPROVISIONAL(NODE* node);
// Drops provisional nodes that have no children, makes the others permanent.
void REMOVEPROVISIONALNODES(NODE* node);

DOC* GETDOCUMENT(NODE* node);
NODE* NODEPARENT(NODE* node);
int32_t NUMCHILDREN(NODE* node);
NODETYPES NODETYPE(NODE* node);
std::string NODENAME(NODE* node);
// withname null means any name.
NODE* FIRSTCHILD(NODE* node, const char* withname = nullptr);
NODE* NEXTSIBLING(NODE* node, const char* withname = nullptr);
NODE* PREVSIBLING(NODE* node, const char* withname = nullptr);
// Depth first, the node itself first; loads every delayed descendant on the way.
NODE* FINDDESCENDENTBYNAME(NODE* node, std::string_view name);

// ---- Values -----------------------------------------------------------------

void SETCONTENT(NODE* node);
void SETCONTENT(NODE* node, int64_t value);
template <std::integral T>
inline void SETCONTENT(NODE* node, T value) { SETCONTENT(node, static_cast<int64_t>(value)); }
void SETCONTENT(NODE* node, double value);
void SETCONTENT(NODE* node, const std::string& value);
inline void SETCONTENT(NODE* node, const char* value) { SETCONTENT(node, std::string(value)); }
// size bytes from data (zeros when data is null).
void SETCONTENT(NODE* node, const void* data, int32_t size);

int64_t GETINTEGER(NODE* node);
double GETFLOAT(NODE* node);
std::string GETSTRING(NODE* node);
char* GETZSTRING(NODE* node);
int32_t GETZSTRINGSIZE(NODE* node);
// String nodes only: resizes the value to newsize bytes (new bytes zero).
char* RESIZEZSTRING(NODE* node, int32_t newsize);

// ---- Child lookups (each loads delayed children first) -----------------------

NODE* GETCHILDBYNAME(NODE* node, std::string_view name);
NODE* GETCHILDBYCONTENT(NODE* node, int64_t value, const char* withname = nullptr,
                        bool reverse = false);
// The first child whose name maps to nameindex in the installed name-index table.
NODE* GETCHILDBYNAMEINDEX(NODE* node, int32_t nameindex);
// The index-th child (from 0), counting only children called withname when given.
NODE* CHILDBYINDEX(NODE* parent, int32_t index, const char* withname = nullptr);
int32_t COUNTCHILDREN(NODE* node, std::string_view name);
NODE* GETORCREATECHILD(NODE* parent, std::string_view name);

NODE* SETCHILDNODE(NODE* parent, std::string_view name);
NODE* SETCHILDNODE(NODE* parent, std::string_view name, int64_t value);
template <std::integral T>
inline NODE* SETCHILDNODE(NODE* parent, std::string_view name, T value) {
    return SETCHILDNODE(parent, name, static_cast<int64_t>(value));
}
NODE* SETCHILDNODE(NODE* parent, std::string_view name, double value);
NODE* SETCHILDNODE(NODE* parent, std::string_view name, const std::string& value);
inline NODE* SETCHILDNODE(NODE* parent, std::string_view name, const char* value) {
    return SETCHILDNODE(parent, name, std::string(value));
}

NODE* APPENDCHILDNODE(NODE* parent, std::string_view name);
NODE* APPENDCHILDNODE(NODE* parent, std::string_view name, int64_t value);
template <std::integral T>
inline NODE* APPENDCHILDNODE(NODE* parent, std::string_view name, T value) {
    return APPENDCHILDNODE(parent, name, static_cast<int64_t>(value));
}
NODE* APPENDCHILDNODE(NODE* parent, std::string_view name, double value);
NODE* APPENDCHILDNODE(NODE* parent, std::string_view name, const std::string& value);
inline NODE* APPENDCHILDNODE(NODE* parent, std::string_view name, const char* value) {
    return APPENDCHILDNODE(parent, name, std::string(value));
}

void FREECHILDNODE(NODE* parent, std::string_view name);
bool GETCHILDNODEEXISTS(NODE* parent, std::string_view name);
int64_t GETCHILDNODEINT(NODE* parent, std::string_view name, int64_t defaultval = 0);
double GETCHILDNODEFLOAT(NODE* parent, std::string_view name, double defaultval = 0.0);
std::string GETCHILDNODESTR(NODE* parent, std::string_view name,
                            const std::string& defaultval = std::string());
// Whether the child's integer is not 0; the default when the child is missing.
bool GETCHILDNODEBOOL(NODE* parent, std::string_view name, bool defaultval = false);
void TOGGLEBOOLCHILDNODE(NODE* parent, std::string_view name);
void TOGGLECHILDNODE(NODE* parent, std::string_view name);

// ---- Files ------------------------------------------------------------------

// Reads a RELOAD file. Without OPTNODELAY the document keeps the file open and
// leaves children in it until something needs them; nothing else may change
// the file meanwhile. Null (with a log line) for a missing or damaged file.
DOC* LOADDOCUMENT(const std::string& filename, int32_t options = OPTNONE);
// Writes the whole document to filename + ".tmp" and renames that over
// filename in one step. On the way, provisional nodes without children are
// dropped, every delayed subtree is loaded and the source file is closed.
// False (reported) when the file was not replaced: the old file is then
// intact, and after a failed rename the new data waits in the ".tmp" file.
bool SERIALIZEBIN(const std::string& filename, DOC* doc);
// Loads a node's delayed children: one level, or the whole subtree with recursive.
bool LOADNODE(NODE* node, bool recursive);

// The write buffer: writes at explicit positions, 64 KiB gathered per write.
struct BUFFEREDFILE {
    int32_t FH = 0;  // the file layer's file number, 0 once closed
    uint32_t POS = 0;
    uint32_t LEN = 0;
    std::unique_ptr<uint8_t[]> BUF;
    uint32_t BUFSTART = 0;
    std::string FILENAME;
    bool FAILED = false;  // a write or seek failed or positions ran past 32 bits

    // Closes the file when BUFFERED_CLOSE was never reached (what the buffer
    // holds is then lost).
    ~BUFFEREDFILE();
};
constexpr uint32_t BUFFEREDFILE_SIZE = 65536;

// Opens the file for output through the file layer (and its filter): creates
// or empties it, or with create_new creates it only when the name is free
// (never through a link). Null (logged) when it cannot be opened.
std::unique_ptr<BUFFEREDFILE> BUFFERED_OPEN(const std::string& filename, bool create_new = false);
void BUFFERED_WRITE(BUFFEREDFILE* bf, const void* data, uint32_t count);
void BUFFERED_PUTC(BUFFEREDFILE* bf, uint8_t byte);
void BUFFERED_SEEK(BUFFEREDFILE* bf, uint32_t position);
uint32_t BUFFERED_TELL(BUFFEREDFILE* bf);
// Writes out the buffer and closes the file; false when anything failed to reach it.
bool BUFFERED_CLOSE(std::unique_ptr<BUFFEREDFILE> bf);
void WRITEVLI(BUFFEREDFILE* bf, int64_t value);
// The same coding at the current position of a file opened through the file
// layer. Reading does not notice the file's end: missing bytes read as 0.
int64_t READVLI(int32_t fh);
void WRITEVLI(int32_t fh, int64_t value);
// Writes one node record with its subtree.
void SERIALIZEBIN(NODE* node, BUFFEREDFILE* bf, DOC* doc);

// Plain ownership of a document for callers that want it.
struct DocFreer {
    void operator()(DOC* doc) const { FREEDOCUMENT(doc); }
};
using DocPtr = std::unique_ptr<DOC, DocFreer>;

}  // namespace RELOAD
