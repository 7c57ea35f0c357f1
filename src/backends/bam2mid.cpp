/*
 * Turns a BAM command stream into a one-track MIDI file in memory, then writes header and track
 * one after the other. BAM2MID reads the whole song first, lets a Converter interpret it into
 * track bytes, and builds the header last, because the header holds the track's length. Waits are
 * only summed while commands run; the next event written carries the sum as its delta time. The
 * number writers answer through the shared buffers BIGNUM and SMALLNUM, so a result must be copied
 * out before the next call, and two conversions must not run at once.
 */
#include "backends/bam2mid.h"

#include <cstring>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "storage/filelayer.h"

namespace {

#include "backends/data/voicebanks.inc"

// A BAM song larger than this is no song; it is not read.
constexpr int64_t MAX_BAM_FILE = 256 << 20;
// The largest number that four groups of 7 bits can hold.
constexpr int32_t MAX_DELAY = (1 << 28) - 1;

// The conversion's state. Positions are 0-based indices into the song's bytes.
struct Converter {
    // Only a reference: the song's bytes must outlive the converter.
    const std::vector<uint8_t>& in;
    size_t pos = 4;  // past "CBMF"
    int TRACKNOTE[16] = {};
    int64_t LABELPOS[16];
    int LOOPCOUNT[16];
    int64_t RETURNPOS = -1;
    int64_t delay = 0;
    int64_t jumps = 0;
    int64_t commands = 0;
    std::vector<uint8_t> track;  // the events; TRACKLEN is its size
    std::vector<int16_t> program_at;  // GETVOICE of the voice at a position, -1 not yet

    // -1 means unset. 0 would not do for LOOPCOUNT, where it means that the repeats are used up.
    explicit Converter(const std::vector<uint8_t>& bytes) : in(bytes) {
        for (int i = 0; i < 16; i++) {
            LABELPOS[i] = -1;
            LOOPCOUNT[i] = -1;
        }
    }

    bool at_end() const { return pos >= in.size(); }
    // Past the end the song reads as zeros (the end command), as the file
    // service gives them.
    uint8_t next() { return pos < in.size() ? in[pos++] : (pos++, 0); }
    // Commands with operands ask this first, so a song that breaks off inside a command ends there
    // instead of playing the zeros of next().
    bool have(size_t n) const { return pos + n <= in.size(); }

    void put(std::initializer_list<uint8_t> bytes) { track.insert(track.end(), bytes); }
    void put_varval(int32_t v) {
        const int n = SETVARVAL(v);
        track.insert(track.end(), BIGNUM, BIGNUM + n);
    }
    // The pending delay, then clears it. A variable-length number holds less
    // than 2^28 ticks, so a longer delay goes out in pieces, each carried by an
    // empty text event (which nothing plays).
    void put_delay() {
        // A delay of 268435456 ticks goes out as 268435455, the empty event, then 1.
        while (delay > MAX_DELAY) {
            put_varval(MAX_DELAY);
            put({0xFF, 0x01, 0x00});
            delay -= MAX_DELAY;
        }
        put_varval((int32_t)delay);
        delay = 0;
    }
    // Counts the jumps to labels. The return by 0x70 is not counted, since each return uses up a
    // RETURNPOS that a counted jump has set.
    void jump_to(int64_t where) {
        pos = (size_t)where;
        jumps++;
    }
    // The limit passed, or null.
    const char* runaway() const {
        if (jumps > BAM2MID_MAX_JUMPS) return "jumps";
        if (commands > BAM2MID_MAX_COMMANDS) return "commands";
        if ((int64_t)track.size() > BAM2MID_MAX_TRACK_BYTES) return "track bytes";
        return nullptr;
    }

    // The events of the song; answers false when it was cut short.
    bool convert(const std::string& infile) {
        uint8_t cmd = next();
        while (!at_end()) {
            commands++;
            const int n = cmd & 0x0F;
            if (cmd >= 0x80) {
                // 0x80 waits 4 ticks and 0xFF waits 512; waits in a row add up until an event
                // takes them.
                delay += (cmd - 127) * 4;
            } else if (cmd < 0x10) {
                break;
            } else if (cmd < 0x20) {
                if (!have(1)) break;
                const uint8_t note = next();
                // A MIDI event must follow its delta time, even one of 0, so put_delay comes
                // before put in each branch that writes.
                put_delay();
                put({(uint8_t)(0x90 + n), note, 0x60});
                TRACKNOTE[n] = note;
            } else if (cmd < 0x30) {
                // The command names no note: the one last started on this channel is stopped, or
                // note 0 when none was.
                put_delay();
                put({(uint8_t)(0x80 + n), (uint8_t)TRACKNOTE[n], 0x40});
            } else if (cmd < 0x40) {
                if (!have(11)) break;
                // Taken before next() moves pos, because it is the key into program_at.
                const size_t at = pos;
                VOICE v;
                for (uint8_t& b : v.VBYTE) b = next();
                // A loop reads the same voice again: the banks are searched
                // once for each place in the song.
                if (program_at.empty()) program_at.assign(in.size(), -1);
                if (program_at[at] < 0) program_at[at] = (int16_t)GETVOICE(v);
                put_delay();
                put({(uint8_t)(0xC0 + n), (uint8_t)program_at[at]});
            } else if (cmd >= 0x50 && cmd < 0x60) {
                if (n == 0) {
                    put_delay();
                    put({0xB0, 0x6F, 0x7F});
                }
                // With the label command at index 10, pos is 11 here and the label leads to 12.
                LABELPOS[n] = (int64_t)pos + 1;  // two bytes after the label command
            } else if (cmd >= 0x60 && cmd < 0x70) {
                if (!have(1)) break;
                const int count = next();
                if (LABELPOS[n] != -1) {
                    // Count 255 plays the label's section once, like a subroutine, and 0x70 comes
                    // back. It does not nest: while a return is pending, another 255 is passed
                    // over.
                    if (count == 255 && RETURNPOS == -1) {
                        RETURNPOS = (int64_t)pos + 1;  // two bytes after the count byte
                        jump_to(LABELPOS[n]);
                    } else if (count < 254) {
                        // With count 2 the first pass jumps and leaves 1, the second jumps and
                        // leaves 0, the third goes on: the section plays three times. Going back
                        // to -1 lets an outer loop start this one afresh.
                        if (LOOPCOUNT[n] == -1) LOOPCOUNT[n] = count;
                        if (LOOPCOUNT[n] == 0) {
                            LOOPCOUNT[n] = -1;
                        } else {
                            LOOPCOUNT[n]--;
                            jump_to(LABELPOS[n]);
                        }
                    }
                }
            } else if (cmd >= 0x70) {
                // Without a pending return the command does nothing.
                if (RETURNPOS != -1) {
                    pos = (size_t)RETURNPOS;
                    RETURNPOS = -1;
                }
            }
            if (const char* limit = runaway()) {
                DEBUG("BAM2MID: " + infile + " repeats without end; cut after " +
                      std::to_string(jumps) + " jumps, " + std::to_string(commands) +
                      " commands and " + std::to_string(track.size()) + " track bytes, past the limit of " +
                      limit);
                return false;
            }
            cmd = next();
        }
        return true;
    }
};

bool read_song(const std::string& infile, std::vector<uint8_t>& bytes) {
    int32_t fh = 0;
    if (OPENFILE(infile, FOR_BINARY | ACCESS_READ, fh) != 0) return false;
    const int64_t len = file_lof(fh);
    // The length is tested before the read, so that memcmp has its four bytes and resize stays
    // within the limit.
    bool ok = len >= 4 && len <= MAX_BAM_FILE;
    if (ok) {
        bytes.resize((size_t)len);
        ok = file_get(fh, 1, bytes.data(), bytes.size()) == bytes.size() &&
             memcmp(bytes.data(), "CBMF", 4) == 0;
    }
    file_close(fh);
    return ok;
}

void append_big(std::vector<uint8_t>& out, int32_t v) {
    SETBIGVAL(v);
    out.insert(out.end(), BIGNUM, BIGNUM + 4);
}

}  // namespace

uint8_t BIGNUM[4];
uint8_t SMALLNUM[2];

// Seven bits a byte, highest group first, with the top bit set on all but the last: 300 is 2 x 128
// + 44 and gives 0x82 0x2C.
int SETVARVAL(int32_t value) {
    if (value <= 0) {
        BIGNUM[0] = 0;
        return 1;
    }
    int n = 0;
    for (uint32_t v = (uint32_t)value; v; v >>= 7) n++;
    if (n > 4) n = 4;  // callers keep values below 2^28
    uint32_t v = (uint32_t)value;
    for (int i = n - 1; i >= 0; i--) {
        BIGNUM[i] = (uint8_t)((v & 0x7F) | (i == n - 1 ? 0 : 0x80));
        v >>= 7;
    }
    return n;
}

void SETBIGVAL(int32_t value) {
    const uint32_t v = (uint32_t)value;
    BIGNUM[0] = (uint8_t)(v >> 24);
    BIGNUM[1] = (uint8_t)(v >> 16);
    BIGNUM[2] = (uint8_t)(v >> 8);
    BIGNUM[3] = (uint8_t)v;
}

void SETSMALLVAL(int32_t value) {
    SMALLNUM[0] = (uint8_t)((uint32_t)value >> 8);
    SMALLNUM[1] = (uint8_t)value;
}

int GETVOICE(const VOICE& voice) {
    // The lowest matching row wins. A voice found in neither bank costs 256 comparisons, which is
    // why convert keeps the answers.
    for (int p = 0; p < 128; p++)
        if (memcmp(voice.VBYTE, GM_VOICE[p], 11) == 0) return p;
    for (int r = 0; r < 128; r++)
        if (memcmp(voice.VBYTE, IBANK_VOICE[r], 11) == 0) return IBANK_MAP[r];
    return 0;
}

void BAM2MID(const std::string& infile, std::string outfile) {
    if (outfile.empty()) outfile = infile + ".mid";
    std::vector<uint8_t> song;
    if (!read_song(infile, song)) return;

    // Only now, with the song read and accepted, is an older outfile removed; a bad song leaves it
    // alone.
    if (ISFILE(outfile)) KILLFILE(outfile);
    int32_t out = 0;
    if (OPENFILE(outfile, FOR_BINARY | ACCESS_WRITE, out) != 0) return;

    Converter conv(song);
    // The tempo at time 0: 0x07A120 is 500000 microseconds a quarter note. With the header's 37
    // ticks a quarter, a tick lasts about 13.5 ms.
    conv.put({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    // The answer is not needed here: a song cut short is finished and written like a whole one.
    conv.convert(infile);
    // A wait at the song's end becomes the delta time of the end-of-track event, which keeps the
    // closing silence.
    conv.put_delay();
    conv.put({0xFF, 0x2F, 0x00});

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    append_big(file, 6);
    // Format 0, one track, 37 ticks a quarter note.
    for (int32_t word : {0, 1, 37}) {
        SETSMALLVAL(word);
        file.insert(file.end(), SMALLNUM, SMALLNUM + 2);
    }
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    append_big(file, (int32_t)conv.track.size());
    // The header takes 4 + 4 + 6 + 4 + 4 = 22 bytes, so the track goes to position 23, counted
    // from 1.
    if (!file_put(out, 1, file.data(), file.size()) ||
        !file_put(out, (int64_t)file.size() + 1, conv.track.data(), conv.track.size()))
        DEBUG("BAM2MID: could not write " + outfile);
    file_close(out);
}
