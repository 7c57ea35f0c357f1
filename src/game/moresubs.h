// Map mode's small shared routines: tags (the author's on/off switches).
#pragma once

#include <cstdint>
#include <span>
#include <string>

// A tag reference is signed: n means tag n is on, -n that it is off. 0 is no
// condition (the caller's default), 1 always off, -1 always on; none of the
// three is ever written. References beyond MAX_TAG (read on every call)
// address the one-time bitset ONETIME, shifted down by MAX_TAG + 1 with their
// sign kept, so that with MAX_TAG 999 tag 1002 is one-time bit 2.
// Magnitudes are taken in 64 bits: -2147483648 is simply out of range.

// YES or NO; deflt for 0 and for a bit past the bitset's end.
int32_t ISTAG(int32_t tag, int32_t deflt);
int32_t ISTAG(std::span<const int32_t> bitset, int32_t tag, int32_t deflt);

// value 4444 sets a tag by its sign (tag < -1 clears bit -tag, tag > 1 sets
// bit tag); any other value becomes bit |tag| (the sign ignored), non-zero
// setting it. A bit past the end is not written and the debug log says so.
void SETTAG(int32_t tag, int32_t value);
void SETTAG(std::span<int32_t> bitset, int32_t tag, int32_t value);

// Points the map data's tag conditions (tile animations) at TAG.
void install_tag_hooks();

// ---- Safe-zone margin ----------------------------------------------------------------------

// 8 on a console platform, else 0.
int32_t DEFAULT_MARGIN();
// The general data's "console_options"/"safe_margin" when the node exists,
// else DEFAULT_MARGIN().
int32_t DEFAULT_MARGIN_FOR_GAME();

// ---- Play time -----------------------------------------------------------------------------

// The engine clock in seconds; tests put their own.
extern double (*playtime_clock)();
// One call per tick of any loop that counts as play: at most one second is
// counted (gen 51..54, days stopping at 32767), a full hour refreshes the
// keep-alive file, and every AUTOSNAP ticks a checkpoint is shot.
void PLAYTIMER();
// "1 hour ", "2 days 5 minutes ": counts above 0 only, seconds never.
std::string PLAYTIME(int32_t days, int32_t hours, int32_t minutes);
