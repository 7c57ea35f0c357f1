// Basic conventions shared by every subsystem.
#pragma once

#include <cstdint>

// Flags stored in game data, save games and script values are integers with
// YES = -1 and NO = 0. In C++ interfaces flags are plain bool; these two
// constants are for the stored and scripted forms.
constexpr int32_t YES = -1;
constexpr int32_t NO = 0;

// Converts a stored flag (any non-zero value counts as set) to bool and back.
constexpr bool from_flag(int32_t v) { return v != 0; }
constexpr int32_t to_flag(bool b) { return b ? YES : NO; }
