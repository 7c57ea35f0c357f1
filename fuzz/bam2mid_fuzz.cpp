// BAM songs of any bytes through BAM2MID: nothing is written unless the song
// starts with "CBMF"; what is written is one format-0 MIDI file whose track
// length is its size and whose events are those the converter writes, ending
// with the end of track; and no song costs more than the work budget: a cut
// comes at the first command past it (the log line's counts), and the track
// holds at most 512 ticks and one event a command.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/bam2mid.h"
#include "foundation/debuglog.h"
#include "fuzz/fuzz_scratch.h"

namespace {


// Reads a variable-length number of at most four bytes at p; false past end.
bool varlen(const std::vector<uint8_t>& b, size_t& p, int64_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= b.size()) return false;
        const uint8_t byte = b[p++];
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80)) return true;
    }
    return false;
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

void check_midi(const std::string& text) {
    const std::vector<uint8_t> midi(text.begin(), text.end());
    static const uint8_t head[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x25, 'M', 'T', 'r', 'k'};
    if (midi.size() < sizeof head + 4 || std::memcmp(midi.data(), head, sizeof head) != 0) __builtin_trap();
    if (be32(midi, sizeof head) != midi.size() - sizeof head - 4) __builtin_trap();
    static const uint8_t tempo[] = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    if (std::memcmp(midi.data() + sizeof head + 4, tempo, sizeof tempo) != 0) __builtin_trap();

    size_t p = sizeof head + 4;
    int64_t ticks = 0, events = 0;
    bool ended = false;
    while (p < midi.size()) {
        if (ended) __builtin_trap();  // nothing after the end of track
        int64_t delay = 0;
        if (!varlen(midi, p, delay) || p >= midi.size()) __builtin_trap();
        ticks += delay;
        events++;
        const uint8_t status = midi[p++];
        size_t data = 0;
        switch (status >> 4) {
            case 0x8: case 0x9: data = 2; break;
            case 0xB: data = status == 0xB0 ? 2 : SIZE_MAX; break;
            case 0xC: data = 1; break;
            case 0xF: {
                if (status != 0xFF || p >= midi.size()) __builtin_trap();
                const uint8_t type = midi[p++];
                int64_t len = 0;
                if (!varlen(midi, p, len)) __builtin_trap();
                ended = type == 0x2F && len == 0;
                data = static_cast<size_t>(len);
                break;
            }
            default: data = SIZE_MAX;
        }
        if (data == SIZE_MAX || midi.size() - p < data) __builtin_trap();
        p += data;
    }
    if (!ended) __builtin_trap();
    // The budget: every command adds at most 512 ticks and writes at most one
    // event (beyond the text events carrying delays of 2^28 ticks or more),
    // and the tempo and end-of-track events come on top.
    const int64_t pieces = ticks / ((1 << 28) - 1);
    if (ticks > 512 * (BAM2MID_MAX_COMMANDS + 1)) __builtin_trap();
    if (events > BAM2MID_MAX_COMMANDS + 1 + pieces + 2) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = fuzzscratch::write_input("song.bam", data, size);
    const std::string out = fuzzscratch::folder() + "/song.bmd";
    std::filesystem::remove(out);
    // Every conversion that passes a limit says so in the log, with its
    // count of commands and jumps: the budget holds when those stop at the
    // first command past it; one that does not say so ended within it.
    LOG_BUFFER.clear();
    BAM2MID(in, out);
    const size_t cut = LOG_BUFFER.find(" repeats without end; cut after ");
    if (cut != std::string::npos) {
        long long jumps = 0, commands = 0;
        if (std::sscanf(LOG_BUFFER.c_str() + cut, " repeats without end; cut after %lld jumps, %lld commands", &jumps,
                        &commands) != 2)
            __builtin_trap();
        if (commands > BAM2MID_MAX_COMMANDS + 1 || jumps > BAM2MID_MAX_JUMPS + 1) __builtin_trap();
    }
    const bool song = size >= 4 && std::memcmp(data, "CBMF", 4) == 0;
    if (!std::filesystem::exists(out)) {
        if (song) __builtin_trap();
        return 0;
    }
    if (!song) __builtin_trap();
    check_midi(fuzzscratch::read_file(out));
    return 0;
}
