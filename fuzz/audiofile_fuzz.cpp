// The audio files' rules from their names and first bytes: the kind by the
// extension (a decimal extension is an old BAM song), the signatures BAM,
// MIDI and XM files must begin with, and which file of a song or sound
// effect number is played when several are there. The first byte picks the
// name, the second (with the file's first byte) which of a song's and an
// effect's files exist; the rest is the file.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "backends/audiofile.h"
#include "fuzz/fuzz_scratch.h"

namespace {

struct Name {
    const char* file;
    MUSICFORMATENUM kind;
    const char* signature;  // null: valid unread
};
const Name kNames[] = {
    {"a.bam", FORMAT_BAM, "CBMF"},
    {"a.mid", FORMAT_MIDI, "MThd"},
    {"a.xm", FORMAT_XM, "Extended Module: "},
    {"A.MID", FORMAT_MIDI, "MThd"},
    {"a.Xm", FORMAT_XM, "Extended Module: "},
    {"a.7", FORMAT_BAM, "CBMF"},
    {"a.123", FORMAT_BAM, "CBMF"},
    {"a.07", FORMAT_UNSPECIFIED, nullptr},
    {"a.", FORMAT_UNSPECIFIED, nullptr},
    {"a", FORMAT_UNSPECIFIED, nullptr},
    {"a.ogg", FORMAT_OGG, nullptr},
    {"a.mp3", FORMAT_MP3, nullptr},
    {"a.wav", FORMAT_WAV, nullptr},
    {"a.mod", FORMAT_MOD, nullptr},
    {"a.s3m", FORMAT_S3M, nullptr},
    {"a.it", FORMAT_IT, nullptr},
    {"a.flac", FORMAT_UNSPECIFIED, nullptr},
    {"a.bmd", FORMAT_UNSPECIFIED, nullptr},
};

// The order in which a song's and an effect's files are looked for.
const char* const kSongExts[] = {".mp3", ".ogg", ".mod", ".xm", ".s3m", ".it", ".mid", ".bam"};
const char* const kSfxExts[] = {".ogg", ".mp3", ".wav"};

std::string working, game;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Name& name = kNames[data[0] % std::size(kNames)];
    const std::string dir = fuzzscratch::fresh_folder("audio");
    working = dir;
    game = dir + "/g";
    audiofile_hooks.workingdir = &working;
    audiofile_hooks.game = &game;

    const uint8_t* file = data + 2;
    const size_t length = size - 2;
    const std::string path = dir + "/" + name.file;
    fuzzscratch::write_input("audio/x", file, length);
    std::filesystem::rename(dir + "/x", path);
    if (GETMUSICTYPE(path) != name.kind) __builtin_trap();
    const size_t need = name.signature ? std::strlen(name.signature) : 0;
    const bool valid = !name.signature || (length >= need && std::memcmp(file, name.signature, need) == 0);
    if (VALID_AUDIO_FILE(path) != valid) __builtin_trap();
    if (GETMUSICTYPE(dir + "/missing.ogg") != FORMAT_UNSPECIFIED) __builtin_trap();

    // Song 3's files by the bits of the second byte, the legacy "g.3" when
    // the file's first byte is odd; effect 3's by that byte's next bits.
    const uint8_t songs = data[1];
    std::string want_song;
    for (size_t i = 0; i < std::size(kSongExts); ++i)
        if (songs >> i & 1) {
            const std::string f = dir + "/song3" + kSongExts[i];
            fuzzscratch::write_input(("audio/song3" + std::string(kSongExts[i])).c_str(), file, length);
            if (want_song.empty()) want_song = f;
        }
    const bool legacy = length > 0 && (file[0] & 1);
    if (legacy) fuzzscratch::write_input("audio/g.3", file, length);
    if (want_song.empty() && legacy) want_song = game + ".3";
    if (FIND_MUSIC_LUMP(3) != want_song) __builtin_trap();

    const uint8_t sfx = length > 0 ? file[0] >> 1 : 0;
    std::string want_sfx;
    for (size_t i = 0; i < std::size(kSfxExts); ++i)
        if (sfx >> i & 1) {
            fuzzscratch::write_input(("audio/sfx3" + std::string(kSfxExts[i])).c_str(), file, length);
            if (want_sfx.empty()) want_sfx = dir + "/sfx3" + kSfxExts[i];
        }
    if (FIND_SFX_LUMP(3) != want_sfx) __builtin_trap();
    if (!FIND_SFX_LUMP(4).empty()) __builtin_trap();
    return 0;
}
