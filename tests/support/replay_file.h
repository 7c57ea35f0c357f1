// Input recordings (".qelkeys") for tests, written from key taps straight
// from the recording format's byte layout, never through the recorder.
// Apart from the end-to-end harness, so that a test program can replay keys
// to the player without linking the fixture-game writer and what it needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

// ---- Replay files ----------------------------------------------------------------------------

// A key held from tick `tick` for `ticks` ticks (1: a tap).
struct KeyHold {
    int32_t tick = 0;
    uint8_t scancode = 0;
    int32_t ticks = 1;
};
// Text typed in tick `tick` (at most 255 bytes, in the engine's code page).
struct TypedText {
    int32_t tick = 0;
    std::string text;
};
// The ".qelkeys" bytes: "QELMARINkeys", version 4, the seed, then one record
// for every tick in which a key changed or was down or text was typed: a
// pressed key reads 7 (down, pressed, new press) on its first tick and 1
// while held, and 0 on the tick after it is let go; the text follows its
// length byte. Every record says 55 ms. Then `idle_ticks` ticks with no key
// down, the first of them the tick the last key is let go; the last of them
// gets a record naming no key when none falls there, since a replay ends
// with the file's last record.
std::vector<uint8_t> replay_bytes(const std::vector<KeyHold>& holds, double seed = 0,
                                  int32_t idle_ticks = 0, const std::vector<TypedText>& texts = {});
// The same key tapped every `every` ticks from tick `first`, `count` times.
std::vector<KeyHold> taps(uint8_t scancode, int32_t first, int32_t every, int32_t count);

}  // namespace qeltest
