// BAM songs to Standard MIDI Files. A BAM song is a compact command stream
// for an FM synthesiser ("CBMF", then command bytes); the mixer cannot play
// it, so the music backend converts each one once per run into a format-0
// MIDI file with one track and plays that. Instruments become General MIDI
// programs by exact comparison with two built-in FM voice banks.
#pragma once

#include <cstdint>
#include <string>

// Converts in one pass. An empty outfile writes infile + ".mid". Writes
// nothing when the input cannot be opened or does not begin with "CBMF".
// Always ends, and soon: a song whose jumps would repeat for ever, whose
// loops of waits would take more commands than BAM2MID_MAX_COMMANDS (a
// few milliseconds of work) or whose track grows past
// BAM2MID_MAX_TRACK_BYTES is cut there with a log line naming the limit,
// and still ends with the end-of-track event and its length.
void BAM2MID(const std::string& infile, std::string outfile);

// The limits at which a runaway song is cut. Commands count every command
// byte interpreted, each pass of a loop again; a wait adds at most 512
// ticks, so no track is longer than 512 ticks a command.
constexpr int64_t BAM2MID_MAX_JUMPS = 100000;
constexpr int64_t BAM2MID_MAX_COMMANDS = int64_t{1} << 21;
constexpr int64_t BAM2MID_MAX_TRACK_BYTES = 16 << 20;

// An FM instrument exactly as a BAM song stores it.
struct VOICE {
    uint8_t VBYTE[11];
};
// The General MIDI program 0..127 for a voice: its row in the first bank,
// else the program of its row in the second bank, else 0.
int GETVOICE(const VOICE& voice);

// The number buffers the writer fills: BIGNUM holds a variable-length number
// or a 4-byte big-endian value, SMALLNUM a 2-byte big-endian value.
extern uint8_t BIGNUM[4];
extern uint8_t SMALLNUM[2];
// Writes value (0 .. 2^28 - 1) as a MIDI variable-length number at the start
// of BIGNUM and answers its length, 1 to 4 bytes.
int SETVARVAL(int32_t value);
void SETBIGVAL(int32_t value);
void SETSMALLVAL(int32_t value);
