// The test-side script assembler: compiled script files written straight from
// the byte layout of the format (never through the engine's loader), well
// formed or damaged on purpose.
//
// A script is a tree of nodes. layout() puts it into words depth first, each
// node (KIND, VALUE, ARGC, then the word index of each argument's node)
// followed by its arguments' subtrees in order, so the root is word 0. Tests
// that need damaged words edit the laid-out words, or write them by hand.
//
// ScriptFile then writes the file: a header of any length (each field only
// where the length holds it), the words in 16 or 32 bits, an optional string
// table after them (32-bit length, bytes four to a word, low byte first,
// padded), and any trailing bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qeltest {

struct ScriptNode {
    int32_t kind = 0;
    int32_t value = 0;
    std::vector<ScriptNode> args;
};

// ---- Node builders ------------------------------------------------------------------------------
ScriptNode node(int32_t kind, int32_t value, std::vector<ScriptNode> args = {});
ScriptNode num(int32_t value);
ScriptNode global(int32_t id);
ScriptNode local(int32_t slot);
ScriptNode nonlocal(int32_t depth, int32_t slot);
ScriptNode flow(int32_t id, std::vector<ScriptNode> args = {});
ScriptNode math(int32_t op, std::vector<ScriptNode> args);
ScriptNode cmd(int32_t id, std::vector<ScriptNode> args = {});
ScriptNode call(int32_t id, std::vector<ScriptNode> args = {});

// The flow statements by name.
ScriptNode do_(std::vector<ScriptNode> statements = {});
ScriptNode return_(ScriptNode value);
ScriptNode if_(ScriptNode cond, ScriptNode then_block, ScriptNode else_block);
ScriptNode if_(ScriptNode cond, ScriptNode then_block);
ScriptNode then_(std::vector<ScriptNode> statements = {});
ScriptNode else_(std::vector<ScriptNode> statements = {});
// counter is a variable id (a global, or -1 - slot for a local).
ScriptNode for_(int32_t counter, ScriptNode start, ScriptNode end, ScriptNode step, ScriptNode body);
ScriptNode while_(ScriptNode cond, ScriptNode body);
ScriptNode break_(int32_t levels = 1);
ScriptNode continue_(int32_t levels = 1);
ScriptNode exit_();
ScriptNode exitreturn_(ScriptNode value);
// value, then case values and blocks as given (an optional last else-block).
ScriptNode switch_(ScriptNode value, std::vector<ScriptNode> cases);

// Math operations by name; variable ids as for for_.
ScriptNode add(ScriptNode a, ScriptNode b);
ScriptNode sub(ScriptNode a, ScriptNode b);
ScriptNode mul(ScriptNode a, ScriptNode b);
ScriptNode div(ScriptNode a, ScriptNode b);
ScriptNode mod(ScriptNode a, ScriptNode b);
ScriptNode setvar(int32_t var, ScriptNode value);
ScriptNode inc(int32_t var, ScriptNode by);
ScriptNode eq(ScriptNode a, ScriptNode b);
ScriptNode lt(ScriptNode a, ScriptNode b);

// The variable id of local slot n.
constexpr int32_t local_var(int32_t slot) {
    return -1 - slot;
}

// The tree as words, depth first.
std::vector<int32_t> layout(const ScriptNode& root);

// ---- Files --------------------------------------------------------------------------------------
// The word offset of string k inside a table of these strings.
int32_t string_offset(const std::vector<std::string>& strings, size_t k);
// The table's words.
std::vector<int32_t> string_table_words(const std::vector<std::string>& strings);

struct ScriptFile {
    int32_t headerlen = 18;
    int32_t vars = 0;
    int32_t args = 0;
    int32_t scrformat = 1;  // below 1: 16-bit words
    // The string table's byte offset from the start of the file; unset: where
    // the strings are written (after the words), or 0 without strings.
    std::optional<int64_t> strtable;
    int32_t parent = 0;
    int32_t nestdepth = 0;
    int32_t nonlocals = 0;
    std::vector<int32_t> words;
    std::vector<std::string> strings;
    std::vector<uint8_t> trailing;

    // A header too short to hold SCRFORMAT means 16-bit words.
    int32_t word_bytes() const { return headerlen < 8 || scrformat < 1 ? 2 : 4; }
    std::vector<uint8_t> bytes() const;
};

// A well-formed file of the tree: 18-byte header, 32-bit words.
ScriptFile script_file(const ScriptNode& root, int32_t vars = 0, int32_t args = 0);

}  // namespace qeltest
