// Operations on RELOAD trees built only on the node interface: nodes named by
// slash-separated paths, bit sets kept in string nodes, integer key/value
// pairs kept as small subtrees, and tree comparison with a readable report.
// They load delayed children as they walk, so loaded and built trees behave alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/reload.h"

namespace RELOAD::EXT {

// Bit sets: bit k lives in byte k div 8 of the string at value 2^(k mod 8).
// As integer arrays, word w is bytes 2w (low) and 2w + 1 (high), 16 bits a word.
void CREATEBITSET(NODE* node);
// `size` is the array's upper bound: words 0 to size are stored / loaded.
void SAVEBITSETARRAY(NODE* node, const int32_t* array, int32_t size);
// Words beyond the string read as 0; a null or non-string node leaves the array alone.
void LOADBITSETARRAY(NODE* node, int32_t* array, int32_t size);
void SETBITSET(NODE* node, int32_t bit, bool value);
bool GETBITSET(NODE* node, int32_t bit);

// "/" + name for every node from the root down to the node. It starts with
// the root's own name, so it is not a path NODEBYPATH from the root accepts.
std::string GETNODEPATH(NODE* node);
// Segments "/name" or "/name[n]" (the first child of that name whose integer
// is n), relative to the node or the document's root; with create, missing
// nodes are appended on the way. Null for a malformed path (logged) or a
// missing node.
NODE* NODEBYPATH(DOC* doc, std::string_view path, bool create = false);
NODE* NODEBYPATH(NODE* node, std::string_view path, bool create = false);

// True when the trees are equal. Without pedantic, values compare as text
// (integer 5 equals string "5"). With logdiffs every difference is logged.
bool COMPARENODES(NODE* node1, NODE* node2, bool pedantic = false, bool logdiffs = true);

// Key/value children: a child named keyname holding the key, with one child
// named valuename holding the value.
NODE* SETKEYVALUENODE(NODE* parent, std::string_view keyname, int64_t key, int64_t value,
                      std::string_view valuename);
NODE* GETKEYVALUENODE(NODE* parent, std::string_view keyname, int64_t key, std::string_view valuename);
// The value's low 32 bits, or defaultval when there is no value node.
int32_t READKEYVALUENODE(NODE* parent, std::string_view keyname, int64_t key, int32_t defaultval,
                         std::string_view valuename);

}  // namespace RELOAD::EXT
