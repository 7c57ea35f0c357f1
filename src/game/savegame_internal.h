// What the save document's readers share: the reading convention (children
// dispatched by name in document order, unknown names warned about, expected
// names that did not occur handled afterwards with no node) and the location
// prefix of their warnings. Only for savegame*.cpp and their tests.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "storage/reload.h"

namespace savegame {

// How a reader treats a name of its level when it is missing.
enum class Need {
    required,   // "Did not see expected node " + label + name, then the handler with no node
    defaulted,  // the handler with no node, silently
    optional,   // nothing
    ignored,    // known and skipped when present (no handler)
};

struct Rule {
    std::string_view name;
    Need need;
    std::function<void(RELOAD::NODE*)> handle;
};

// RSAV_WARN of "savegame:" + the line + ", in " + routine + ": " + text;
// the line is the caller's (both compilers give __builtin_LINE the call's).
void warn(const char* routine, const std::string& text,
          int line = __builtin_LINE());

// The reading convention over node's children (none when node is null);
// label ("node:/", "n:/", "_ch1://", ...) names the level in its warnings.
// Missing expected names are handled in the order of rules (at most 64).
void read_children(RELOAD::NODE* node, const char* routine, const char* label, std::span<const Rule> rules,
                   int line = __builtin_LINE());
inline void read_children(RELOAD::NODE* node, const char* routine, const char* label,
                          std::initializer_list<Rule> rules,
                          int line = __builtin_LINE()) {
    read_children(node, routine, label, std::span<const Rule>(rules.begin(), rules.size()), line);
}

// A child's integer as the play state keeps it: 32 bits (0 when missing).
int32_t child_int(RELOAD::NODE* node, std::string_view name, int32_t missing = 0);
inline int32_t int_of(RELOAD::NODE* node) { return static_cast<int32_t>(RELOAD::GETINTEGER(node)); }

// Whether the game's general data has the node saved_games/<what>.
bool game_saves(const char* what);

// The save document's format version.
constexpr int32_t SAVE_FORMAT_VERSION = 3;
// Ordinary slot numbers that update LASTSAVESLOT, and the quick queries' range.
constexpr int32_t LAST_SAVE_SLOT = 999;

}  // namespace savegame
