/*
 * Writes key holds and typed text as a replay file. replay_bytes puts down the header, then walks
 * the ticks in order, works out each key's state from the holds and compares it with the state
 * last written. Only ticks with something to tell get a record, and a closing one may stretch the
 * file over idle time.
 */
#include "support/replay_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace qeltest {

// ---- Replay files ----------------------------------------------------------------------------

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> replay_bytes(const std::vector<KeyHold>& holds, double seed,
                                  int32_t idle_ticks, const std::vector<TypedText>& texts) {
    std::vector<uint8_t> out;
    for (char c : std::string("QELMARINkeys")) out.push_back(static_cast<uint8_t>(c));
    put32(out, 4);
    uint64_t seedbits;
    std::memcpy(&seedbits, &seed, 8);
    for (int i = 0; i < 8; i++) out.push_back(static_cast<uint8_t>(seedbits >> (8 * i)));

    int32_t last_written = -1;
    auto record = [&](int32_t tick, const std::vector<std::pair<uint8_t, uint8_t>>& changed,
                      const std::string& typed) {
        put32(out, static_cast<uint32_t>(tick));
        out.push_back(55);
        out.push_back(static_cast<uint8_t>(changed.size()));
        for (const auto& [sc, state] : changed) {
            out.push_back(sc);
            out.push_back(state);
        }
        out.push_back(static_cast<uint8_t>(typed.size()));
        out.insert(out.end(), typed.begin(), typed.end());
        last_written = tick;
    };
    int32_t last_tick = 0;
    // This is the tick after the hold, which the loop must reach to write the release: a tap at
    // tick 5 gives 7 at 5 and 0 at 6.
    for (const KeyHold& h : holds) last_tick = std::max(last_tick, h.tick + h.ticks);
    for (const TypedText& t : texts) last_tick = std::max(last_tick, t.tick);
    uint8_t previous[128] = {};
    for (int32_t tick = 0; tick <= last_tick; tick++) {
        uint8_t now[128] = {};
        for (const KeyHold& h : holds) {
            if (tick < h.tick || tick >= h.tick + h.ticks) continue;
            // The mask keeps the index within the 128 keys. Where two holds of one key overlap,
            // the later in the list decides.
            now[h.scancode & 127] = tick == h.tick ? 7 : 1;
        }
        std::vector<std::pair<uint8_t, uint8_t>> changed;
        bool any_down = false;
        for (int sc = 0; sc < 128; sc++) {
            // The step from 7 to 1 is a change too; from a hold's third tick on, its record may
            // name no key at all.
            if (now[sc] != previous[sc]) changed.emplace_back(static_cast<uint8_t>(sc), now[sc]);
            any_down = any_down || now[sc] != 0;
        }
        std::string typed;
        for (const TypedText& t : texts)
            if (t.tick == tick) typed += t.text;
        // The length must fit one byte, so text beyond 255 bytes in a tick is cut.
        if (typed.size() > 255) typed.resize(255);
        if (changed.empty() && !any_down && typed.empty()) continue;
        record(tick, changed, typed);
        // Skipped ticks had no change, so previous is still right after them.
        std::memcpy(previous, now, sizeof now);
    }
    // The player replays until the file ends, so idle ticks after the last
    // key need a record of their own at their end, one that names no key.
    const int32_t idle_end = last_tick + idle_ticks - 1;
    // A tap at 5 with 10 idle ticks ends at 15 and gets a record there. With 1 idle tick the end
    // is 6, where the release is already written.
    if (idle_ticks > 0 && idle_end > last_written) record(idle_end, {}, "");
    return out;
}

std::vector<KeyHold> taps(uint8_t scancode, int32_t first, int32_t every, int32_t count) {
    std::vector<KeyHold> holds;
    // From 10, every 5, three times gives ticks 10, 15 and 20. With every at 1 the key is never
    // let go between the taps.
    for (int32_t i = 0; i < count; i++) holds.push_back({first + i * every, scancode, 1});
    return holds;
}

}  // namespace qeltest
