// The ".qelkeys" replay reader on arbitrary files (with and without a valid
// header in front), and a round trip: a run of scripted key presses and
// typed text is recorded, then replayed, and every tick of the replay must
// show the same keys and text as the live run did.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/backends.h"
#include "backends/input.h"
#include "backends/replay.h"
#include "backends/textinput.h"
#include "fuzz/fuzz_scratch.h"
#include "graphics/allmodex.h"

namespace {

// Keys that no hotkey uses, so a scripted run never pauses, quits or opens a menu.
const int kKeys[] = {scA, scB, scC, scD, scE, scF, scG, scH, scI, scJ, scK, scL, scM, scN, scO, scP,
                     scQ, scR, scS, scT, scU, scV, scW, scX, scY, scZ, sc1, sc2, sc3, sc4, scEnter, scComma};

// The scripted device: what is down, what was tapped, what is typed.
bool down[128];
bool tapped[128];
std::u16string typed;
double clock_now = 1000.0;

void keybits(int* keybd) {
    for (int i = 0; i < 128; i++) keybd[i] = (down[i] ? 1 : 0) | (tapped[i] ? 2 : 0);
    std::memset(tapped, 0, sizeof tapped);
}
void mousebits(int* x, int* y, int* wheel, int* buttons, int* clicks) { *x = *y = *wheel = *buttons = *clicks = 0; }
void textinput(uint16_t* buf, int size) {
    for (int i = 0; i + 1 < size && i < static_cast<int>(typed.size()); i++) buf[i] = typed[i];
    typed.clear();
}
double fake_now() { return clock_now; }
void fake_sleep(int ms) { clock_now += ms / 1000.0; }

void reset_world() {
    STOP_RECORDING_INPUT();
    STOP_REPLAYING_INPUT();
    RESET_INPUT_STATE();
    std::memset(down, 0, sizeof down);
    std::memset(tapped, 0, sizeof tapped);
    typed.clear();
}

struct Seen {
    int32_t keys[128];
    std::string text;
    bool operator==(const Seen& o) const { return std::memcmp(keys, o.keys, sizeof keys) == 0 && text == o.text; }
};

Seen seen() {
    Seen s;
    for (int sc = 0; sc < 128; sc++) s.keys[sc] = KEYVAL(sc);
    s.text = GETINPUTTEXT();
    return s;
}

void tick(int ms) {
    clock_now += ms / 1000.0;
    SETKEYS(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = [] {
        allmodex_clock = {fake_now, fake_sleep};
        Io_keybits = keybits;
        Io_mousebits = mousebits;
        Io_textinput = textinput;
        Io_enable_textinput = nullptr;
        return true;
    }();
    (void)installed;
    const std::string file = fuzzscratch::folder() + "/run.qelkeys";

    // 1. The reader on the bytes as they are, and behind a valid header.
    for (bool with_header : {false, true}) {
        reset_world();
        std::string bytes;
        if (with_header) {
            bytes = std::string("QELMARINkeys") + std::string("\4\0\0\0", 4) + std::string(8, '\0');
        }
        bytes.append(reinterpret_cast<const char*>(data), size);
        fuzzscratch::write_input("run.qelkeys", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        START_REPLAYING_INPUT(file, size > 0 ? 1 + data[0] % 3 : 1);
        // A record far in the future would only be waited for.
        for (int t = 0; t < 200 && (REPLAY.active || REPLAY.paused); t++) {
            tick(20);
            seen();
        }
    }

    // 2. Record a scripted run, then replay it: each byte is one tick. Its
    // low five bits name a key, bit 5 toggles it, bit 6 taps it, bit 7 types
    // the next byte as a character.
    reset_world();
    tick(55);
    START_RECORDING_INPUT(file);
    if (!RECORD.active) __builtin_trap();
    std::vector<Seen> live;
    std::vector<int> lengths;
    for (size_t i = 0; i < size; i++) {
        const uint8_t b = data[i];
        const int key = kKeys[b & 31];
        if (b & 32) down[key] = !down[key];
        if (b & 64) tapped[key] = true;
        if ((b & 128) && i + 1 < size) typed += static_cast<char16_t>(32 + data[++i] % 224);
        const int ms = 5 + b % 60;
        lengths.push_back(ms);
        tick(ms);
        live.push_back(seen());
    }
    STOP_RECORDING_INPUT();
    std::memset(down, 0, sizeof down);

    std::error_code ec;
    const bool has_records = std::filesystem::file_size(file, ec) > 24;
    START_REPLAYING_INPUT(file, 1);
    if (!REPLAY.active) __builtin_trap();
    // The replay plays to its last record's tick and ends on the tick after.
    const int32_t last = has_records ? REPLAY.length_ticks : -1;
    for (size_t t = 0; t < live.size() && static_cast<int32_t>(t) <= last; t++) {
        typed = u"noise";  // the real keyboard must not reach a replay
        tick(lengths[t]);
        if (!REPLAY.active || !(seen() == live[t])) __builtin_trap();
    }
    reset_world();
    return 0;
}
