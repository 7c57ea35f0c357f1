/*
 * Drives SDL_mixer for one song and sixteen effect slots held in globals. MUSIC_INIT opens the
 * mixer, and SOUND_INIT calls it before setting up channels. MUSIC_PLAY converts a BAM song if
 * needed, puts the file's stream under guard and hands it to the mixer; MUSIC_STOP undoes both.
 * Effects go from SOUND_LOAD into a slot whose number is also the mixer channel, and
 * SDL_DONE_PLAYING clears that slot's PLAYING from the audio thread. MUSIC_GET_INFO, run while the
 * mixer is open, fills in the format bits and finds the ModPlug functions that the settings menu
 * needs. SOUND_CLOSE belongs before MUSIC_CLOSE, so that samples are freed while the mixer is
 * still open.
 */
#include "backends/music_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "backends/backends.h"
#include "backends/bam2mid.h"
#include "foundation/common.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"

MUSICSTATUSENUM MUSIC_STATUS = MUSICOFF;
int32_t MUSIC_VOL = 64;
int32_t ORIG_VOL = -1;
_Mix_Music* MUSIC_SONG = nullptr;
SDL_RWops* MUSIC_SONG_RW = nullptr;
std::vector<std::string> TEMPFILES;
int32_t SUPPORTED_FORMATS = 0;
SOUNDEFFECTSLOT SFX_SLOTS[16];
int32_t RETAKE_SLOT = 0;
bool SOUND_INITED = false;
bool CALLBACK_SET_UP = false;
MusicSdlHooks music_sdl_hooks;

namespace {

// The mixer's library, looked up by name for the parts that older builds of
// it lack. On this system it is the shared library we are linked against.
const char* const MIXER_LIBRARY_NAMES[] = {"libSDL_mixer-1.2.so.0", "libSDL_mixer.so"};
// The General MIDI sound font the MIDI decoder plays through, unless the user
// names others in SDL_SOUNDFONTS.
const char* const DEFAULT_SOUNDFONTS[] = {"/usr/share/sounds/sf2/default-GM.sf2",
                                          "/usr/share/sounds/sf2/TimGM6mb.sf2"};

using ModPlugSettingsFn = void (*)(MODPLUG_SETTINGS*);
// Both stay null until MUSIC_GET_INFO finds them in the mixer library, and MODPLUG_SETTINGS_MENU
// answers NO until then.
ModPlugSettingsFn modplug_getsettings = nullptr;
ModPlugSettingsFn modplug_setsettings = nullptr;
// Whether the sample decoders the mixer listed can read MP3 (unknown: yes).
bool samples_have_mp3 = true;

// A converted song is reused only for the very file it was made from.
struct ConvertedSong {
    std::string bmdname, source;
    uintmax_t size;
    std::filesystem::file_time_type mtime;
};
std::vector<ConvertedSong> converted_songs;

// Copied into a string at once, because SDL may overwrite its error buffer on the next failure.
std::string sdl_error() { return SDL_GetError(); }

std::string version_text(const SDL_version* v) {
    return std::to_string(v->major) + "." + std::to_string(v->minor) + "." + std::to_string(v->patch);
}

// 0..128 for the mixer; a volume that is not a number is silence.
int mixer_volume(float volume) {
    // Written as a negated test so that NaN, which fails every comparison, ends up here with zero
    // and negative volumes.
    if (!(volume > 0.0f)) return 0;
    // Clamped before scaling: 0.5 gives 64, 0.3 gives 38.4 and so 38, and 1.7 is held to 1.0 and
    // gives 128.
    return (int)std::nearbyint(std::min(volume, 1.0f) * 128.0f);
}

// Also turns away the -1 that SOUND_LOAD and SOUND_SLOT_WITH_ID return for "no slot", so callers
// can pass their result straight on.
bool valid_slot(int32_t slot) { return slot >= 0 && slot <= 15; }

// Takes the first readable default and stops there. With none readable, the mixer's own setting
// stays as it is.
void choose_soundfonts() {
    const char* user = getenv("SDL_SOUNDFONTS");
    if (user && *user) return;
    const char* current = Mix_GetSoundFonts();
    for (const char* path : DEFAULT_SOUNDFONTS) {
        if (!FILEISREADABLE(path)) continue;
        if (!current || strcmp(current, path) != 0) Mix_SetSoundFonts(path);
        return;
    }
}

// The source's identity: its absolute path, size and modification time.
bool source_identity(const std::string& songname, ConvertedSong& out) {
    // The error_code overloads report a missing or unreadable file as false instead of throwing.
    // After false, out may be partly filled and must not be compared; convert_bam tests its known
    // flag first for that reason.
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(songname, ec);
    if (ec) return false;
    out.source = abs.lexically_normal().string();
    out.size = std::filesystem::file_size(abs, ec);
    if (ec) return false;
    out.mtime = std::filesystem::last_write_time(abs, ec);
    return !ec;
}

// The converted file for a BAM song, made now unless this run already made
// it from the same file.
std::string convert_bam(const std::string& songname) {
    ConvertedSong want;
    // The name carries just the file name and the length mod 4096, so two different songs can
    // share it. That is why a match also needs the same source path, full size and modification
    // time.
    want.bmdname = CONVERTED_SONG_NAME(songname);
    const bool known = source_identity(songname, want);
    for (const ConvertedSong& c : converted_songs)
        if (known && c.bmdname == want.bmdname && c.source == want.source && c.size == want.size &&
            c.mtime == want.mtime && ISFILE(c.bmdname))
            return want.bmdname;
    // Whatever has the name now came from another song: it must not play
    // when this one fails to convert.
    if (ISFILE(want.bmdname)) KILLFILE(want.bmdname);
    BAM2MID(songname, want.bmdname);
    // A name can be converted more than once in a run; it is listed once for deletion in
    // MUSIC_CLOSE.
    if (std::find(TEMPFILES.begin(), TEMPFILES.end(), want.bmdname) == TEMPFILES.end())
        TEMPFILES.push_back(want.bmdname);
    // The old record for this name goes even if the conversion failed, since its file has just
    // been replaced or removed. A new record is kept only when the source could be identified and
    // the output exists.
    std::erase_if(converted_songs, [&](const ConvertedSong& c) { return c.bmdname == want.bmdname; });
    if (known && ISFILE(want.bmdname)) converted_songs.push_back(want);
    return want.bmdname;
}

// ---- The stream guard

// Index-aligned: a stream under guard and its own close function.
using RwCloseFn = int(SDLCALL*)(SDL_RWops*);
// Null until the first SAFE_RWOPS call. Each push or erase on one list must be matched on the
// other at the same index, or a stream would be closed with another stream's function.
std::unique_ptr<std::vector<SDL_RWops*>> LIVE_RWOPS;
std::unique_ptr<std::vector<RwCloseFn>> LIVE_RWOPS_CLOSEFUNCS;

int SDLCALL safe_rw_close(SDL_RWops* rw) {
    if (LIVE_RWOPS) {
        auto at = std::find(LIVE_RWOPS->begin(), LIVE_RWOPS->end(), rw);
        if (at != LIVE_RWOPS->end()) {
            const size_t i = (size_t)(at - LIVE_RWOPS->begin());
            const RwCloseFn close = (*LIVE_RWOPS_CLOSEFUNCS)[i];
            // The entry is removed before the real close runs, because that close frees the
            // stream. A second close of the same pointer then finds no entry and goes to the log
            // instead of to freed memory.
            LIVE_RWOPS->erase(at);
            LIVE_RWOPS_CLOSEFUNCS->erase(LIVE_RWOPS_CLOSEFUNCS->begin() + (ptrdiff_t)i);
            return close(rw);
        }
    }
    DEBUG("caught double-close of safe_SDL_RWops: maybe failed to use safe_RW_close?");
    return 0;
}

}  // namespace

// ---- Music ---------------------------------------------------------------------------

void MUSIC_INIT() {
    // MUSICERROR also returns here, and MUSIC_CLOSE does not reset it, so a failed start is not
    // retried.
    if (MUSIC_STATUS != MUSICOFF) return;
    // With nothing of SDL running, SDL_Init starts it; if another part, such as video, is already
    // up, just the audio subsystem is added.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        if (SDL_Init(SDL_INIT_AUDIO) < 0) {
            DEBUG("Can't start SDL (audio): " + sdl_error());
            MUSIC_STATUS = MUSICERROR;
            return;
        }
    } else if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
            DEBUG("Can't start SDL audio subsys: " + sdl_error());
            MUSIC_STATUS = MUSICERROR;
            QUIT_SDL_AUDIO();
            return;
        }
    }
    // The MIDI decoder reads its sound fonts when the mixer opens.
    choose_soundfonts();
    // 22050 Hz, signed 16-bit stereo, in buffers of 1024 sample frames, which is about 46 ms of
    // sound each.
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024) != 0) {
        DEBUG("Can't open audio : " + sdl_error());
        MUSIC_STATUS = MUSICERROR;
        QUIT_SDL_AUDIO();
        return;
    }
    // Replaces a volume set before the mixer was opened.
    MUSIC_VOL = 64;
    MUSIC_STATUS = MUSICON;
}

void MUSIC_CLOSE() {
    if (MUSIC_STATUS != MUSICON) return;
    // An ORIG_VOL of -1 (no song played yet) or 0 becomes 64, the middle of the mixer's scale.
    Mix_VolumeMusic(ORIG_VOL < 1 ? 64 : ORIG_VOL);
    // The song is freed while the mixer is still open, before the audio it plays through goes
    // away.
    MUSIC_STOP();
    Mix_CloseAudio();
    QUIT_SDL_AUDIO();
    MUSIC_STATUS = MUSICOFF;
    // Lets SOUND_INIT register the callback with a newly opened mixer. SOUND_INITED is not cleared
    // here, so SOUND_INIT does that work again only after SOUND_CLOSE.
    CALLBACK_SET_UP = false;
    for (const std::string& file : TEMPFILES)
        if (ISFILE(file)) KILLFILE(file);
    TEMPFILES.clear();
    // Cleared along with the files, so no record outlives the conversion it describes.
    converted_songs.clear();
}

std::string MUSIC_GET_INFO() {
    void* lib = nullptr;
    for (const char* name : MIXER_LIBRARY_NAMES)
        if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    using CountFn = int (*)();
    using NameFn = const char* (*)(int);
    // A library that did not open and a symbol it lacks both give null, so the tests below cover
    // both cases.
    auto sym = [&](const char* name) { return lib ? dlsym(lib, name) : nullptr; };
    auto num_music = reinterpret_cast<CountFn>(sym("Mix_GetNumMusicDecoders"));
    auto num_chunk = reinterpret_cast<CountFn>(sym("Mix_GetNumChunkDecoders"));
    auto music_decoder = reinterpret_cast<NameFn>(sym("Mix_GetMusicDecoder"));
    auto chunk_decoder = reinterpret_cast<NameFn>(sym("Mix_GetChunkDecoder"));
    modplug_getsettings = reinterpret_cast<ModPlugSettingsFn>(sym("ModPlug_GetSettings"));
    modplug_setsettings = reinterpret_cast<ModPlugSettingsFn>(sym("ModPlug_SetSettings"));

    std::string info = "music_sdl";
    if (GFXBACKEND != "sdl" && GFXBACKEND != "sdl2") info += ", SDL " + version_text(SDL_Linked_Version());
    info += ", SDL_Mixer " + version_text(Mix_Linked_Version());

    // With the mixer closed, SUPPORTED_FORMATS keeps its former value, 0 at the start, so the
    // format queries depend on this function having run after MUSIC_INIT.
    if (MUSIC_STATUS == MUSICON) {
        int freq = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&freq, &format, &channels);
        info += " (" + std::to_string(freq) + "Hz";
        if (num_music && music_decoder) {
            info += ", Music decoders:";
            SUPPORTED_FORMATS = 0;
            // Several decoders may serve one format and one decoder several formats, so bits are
            // ORed together: a mixer listing OGG and MIDI gives 8 | 1 | 2 = 11. MIDI decoders
            // bring BAM with them because BAM songs are played as converted MIDI.
            struct Kind {
                const char* name;
                int32_t formats;
            };
            // "MP3" is what this mixer calls its MP3 decoder.
            static const Kind kinds[] = {
                {"MPG123", FORMAT_MP3}, {"MAD", FORMAT_MP3},   {"MP3", FORMAT_MP3},
                {"OGG", FORMAT_OGG},    {"FLAC", FORMAT_FLAC}, {"WAVE", FORMAT_WAV},
                {"MOD", FORMAT_MODULES}, {"MIKMOD", FORMAT_MODULES}, {"MODPLUG", FORMAT_MODULES},
                {"MIDI", FORMAT_BAM | FORMAT_MIDI}, {"TIMIDITY", FORMAT_BAM | FORMAT_MIDI},
                {"FLUIDSYNTH", FORMAT_BAM | FORMAT_MIDI}, {"NATIVEMIDI", FORMAT_BAM | FORMAT_MIDI},
            };
            const int n = num_music();
            for (int i = 0; i < n; i++) {
                const char* name = music_decoder(i);
                if (!name) continue;
                if (i) info += ",";
                info += name;
                for (const Kind& k : kinds)
                    if (!strcmp(name, k.name)) SUPPORTED_FORMATS |= k.formats;
            }
        } else {
            // Without a decoder list the set is assumed: 495 = 256 + 128 + 64 + 32 + 8 + 4 + 2 +
            // 1, which is each single format bit except MP3 (16) and FLAC (512).
            SUPPORTED_FORMATS = 495;
        }
        if (num_chunk && chunk_decoder) {
            info += " Sample decoders:";
            // Starts from no once there is a list to read; without one the default of yes stands.
            samples_have_mp3 = false;
            const int n = num_chunk();
            for (int i = 0; i < n; i++) {
                const char* name = chunk_decoder(i);
                if (!name) continue;
                if (i) info += ",";
                info += name;
                for (const char* mp3 : {"MP3", "MAD", "MPG123", "SMPEG"})
                    if (!strcmp(name, mp3)) samples_have_mp3 = true;
            }
        }
        info += ")";
    }
    // Gives back just the reference taken by dlopen above. The ModPlug pointers remain usable as
    // long as the program's own link keeps the library loaded.
    if (lib) dlclose(lib);
    return info;
}

// Keeps bits 1 to 128, dropping WAV (256) and FLAC (512): the assumed 495 becomes 239.
int32_t MUSIC_SUPPORTED_FORMATS() { return SUPPORTED_FORMATS & 255; }

// 280 = 256 + 16 + 8, that is WAV, MP3 and OGG. The assumed 495 gives 264, WAV and OGG, whatever
// samples_have_mp3 says.
int32_t SOUND_SUPPORTED_FORMATS() {
    // The sample decoders decide for effects, where the mixer lists them.
    return SUPPORTED_FORMATS & 280 & (samples_have_mp3 ? ~0 : ~FORMAT_MP3);
}

std::string CONVERTED_SONG_NAME(const std::string& songname) {
    std::error_code ec;
    const uintmax_t len = std::filesystem::file_size(songname, ec);
    char hex[16];
    // A file of 5000 bytes gives 5000 mod 4096 = 904, hex 388, so "song.bam" becomes
    // "song.bam-388.bmd" under TMPDIR. If the size can't be read the suffix is "-0".
    snprintf(hex, sizeof hex, "%x", ec ? 0u : (unsigned)(len % 4096));
    return TMPDIR + TRIMPATH(songname) + "-" + hex + ".bmd";
}

void MUSIC_PLAY(const std::string& songname, MUSICFORMATENUM fmt) {
    if (MUSIC_STATUS != MUSICON) return;
    std::string songfile = songname;
    if (fmt == FORMAT_BAM) songfile = convert_bam(songname);
    // Comes after the conversion, so the previous song stays loaded while that runs, and before
    // the new file is opened, so a file that fails to open leaves silence.
    MUSIC_STOP();

    SDL_RWops* rw = SDL_RWFromFile(songfile.c_str(), "rb");
    if (!rw) {
        DEBUG("Could not load song " + songfile + " (SDL_RWFromFile failed)");
        return;
    }
    // Guarded before the mixer sees the stream, so a close by the mixer, even during a failed
    // load, is recorded.
    MUSIC_SONG_RW = SAFE_RWOPS(rw);
    MUSIC_SONG = Mix_LoadMUS_RW(rw);
    // MUSIC_SONG_RW stays set on this path; the next MUSIC_STOP closes the stream if the mixer has
    // not.
    if (!MUSIC_SONG) {
        DEBUG("Could not load song " + songfile + " : " + sdl_error());
        return;
    }
    Mix_PlayMusic(MUSIC_SONG, -1);
    // Passing -1 reads the volume without changing it, so this must come before the next line
    // overwrites it. MUSIC_CLOSE puts the value back.
    if (ORIG_VOL == -1) ORIG_VOL = Mix_VolumeMusic(-1);
    Mix_VolumeMusic(MUSIC_VOL);
}

void MUSIC_PLAY(const void*, MUSICFORMATENUM) {}

void MUSIC_STOP() {
    if (MUSIC_SONG) {
        // The song goes before its stream, because the decoder may read from the stream for as
        // long as the song exists. If freeing the song closed the stream too, SAFE_RWOPS_CLOSE no
        // longer finds it and does nothing.
        Mix_FreeMusic(MUSIC_SONG);
        MUSIC_SONG = nullptr;
    }
    if (MUSIC_SONG_RW) {
        SAFE_RWOPS_CLOSE(MUSIC_SONG_RW);
        MUSIC_SONG_RW = nullptr;
    }
}

void MUSIC_PAUSE() {
    if (MUSIC_STATUS == MUSICON && MUSIC_SONG) Mix_PauseMusic();
}

void MUSIC_RESUME() {
    if (MUSIC_STATUS == MUSICON && MUSIC_SONG) Mix_ResumeMusic();
}

void MUSIC_SETVOLUME(float volume) {
    // Remembered even with no song or no mixer; MUSIC_PLAY applies it to each song it starts.
    MUSIC_VOL = mixer_volume(volume);
    if (MUSIC_STATUS == MUSICON) Mix_VolumeMusic(MUSIC_VOL);
}

float MUSIC_GETVOLUME() { return MUSIC_VOL / 128.0f; }

// ---- Sound effects -----------------------------------------------------------------------

void SOUND_INIT() {
    if (SOUND_INITED) return;
    MUSIC_INIT();
    // Without an open mixer the channels would be allocated for nothing.
    if (MUSIC_STATUS == MUSICON) Mix_AllocateChannels(16);
    if (!CALLBACK_SET_UP) {
        Mix_ChannelFinished(SDL_DONE_PLAYING);
        CALLBACK_SET_UP = true;
    }
    // Set even when the mixer failed to open, so later calls return at the top.
    SOUND_INITED = true;
}

void SOUND_RESET() {
    if (!SOUND_INITED) return;
    for (int32_t slot = 0; slot <= 15; slot++) SOUND_UNLOAD(slot);
}

void SOUND_CLOSE() {
    SOUND_RESET();
    SOUND_INITED = false;
}

// May unload a sample to make room, so call it only when about to fill the slot it returns.
int32_t NEXT_FREE_SLOT() {
    for (int32_t slot = 0; slot <= 15; slot++)
        if (!SFX_SLOTS[slot].USED) return slot;
    // No slot is empty, so idle ones are retaken in turn, starting after the last one taken. With
    // RETAKE_SLOT at 3, slot 4 playing and slot 5 idle, slot 5 is unloaded and returned, and the
    // next search begins at 6. Sixteen steps try each slot once and, if all are busy, bring
    // RETAKE_SLOT back to where it began.
    for (int i = 0; i < 16; i++) {
        RETAKE_SLOT = (RETAKE_SLOT + 1) % 16;
        SOUNDEFFECTSLOT& s = SFX_SLOTS[RETAKE_SLOT];
        if (!s.PLAYING && !s.PAUSED) {
            SOUND_UNLOAD(RETAKE_SLOT);
            return RETAKE_SLOT;
        }
    }
    return -1;
}

int32_t SOUND_LOAD(const std::string& filename, int32_t num) {
    if (filename.empty() || !ISFILE(filename) || !FILEISREADABLE(filename)) return -1;
    // The final 1 makes the mixer close the stream itself, so there is nothing to close here.
    Mix_Chunk* sample = Mix_LoadWAV_RW(SDL_RWFromFile(filename.c_str(), "rb"), 1);
    if (!sample) {
        DEBUG("Couldn't Mix_LoadWAV " + filename);
        return -1;
    }
    // Chosen only after the sample has decoded, so a bad file does not push a loaded effect out of
    // its slot. From here until it is stored in the slot, the sample must be freed on failure.
    const int32_t slot = NEXT_FREE_SLOT();
    if (slot == -1) {
        DEBUGINFO("sound_load(\"" + filename + "\", " + std::to_string(num) +
                  ") no more sound slots available");
        Mix_FreeChunk(sample);
        return -1;
    }
    SOUNDEFFECTSLOT& s = SFX_SLOTS[slot];
    s.USED = YES;
    s.EFFECTID = num;
    s.BUF = sample;
    s.PLAYING = NO;
    s.PAUSED = NO;
    return slot;
}

int32_t SOUND_LOAD(const void*, int32_t) { return -1; }

void SOUND_PLAY(int32_t slot, int32_t loopcount, float volume) {
    if (slot == -1 || !valid_slot(slot)) return;
    SOUNDEFFECTSLOT& s = SFX_SLOTS[slot];
    if (!s.BUF) {
        showbug("sound_play: not loaded");
        return;
    }
    // A paused slot still has PLAYING set, so after resuming it skips the start below: the sound
    // goes on from where it was and loopcount is not used.
    if (s.PAUSED) {
        Mix_Resume(slot);
        s.PAUSED = NO;
    }
    if (!s.PLAYING) {
        // Marked first: a sound shorter than this call may finish, and be
        // reported finished, before the call returns.
        s.PLAYING = YES;
        // The last -1 means no time limit; the sound ends when its loops do.
        if (Mix_PlayChannelTimed(slot, s.BUF, loopcount, -1) == -1) {
            s.PLAYING = NO;
            showbug("sound_play: Mix_PlayChannel failed");
            return;
        }
    }
    // Reached by new, resumed and already playing sounds alike, so calling again just to change
    // the volume works.
    Mix_Volume(slot, mixer_volume(volume));
}

void SOUND_PAUSE(int32_t slot) {
    if (!valid_slot(slot)) return;
    SOUNDEFFECTSLOT& s = SFX_SLOTS[slot];
    // A slot that is not playing is left alone, so PAUSED is set only for a sound that SOUND_PLAY
    // can resume.
    if (s.PLAYING && !s.PAUSED) {
        s.PAUSED = YES;
        Mix_Pause(slot);
    }
}

void SOUND_STOP(int32_t slot) {
    if (!valid_slot(slot)) return;
    SOUNDEFFECTSLOT& s = SFX_SLOTS[slot];
    // Covers paused sounds too, as pausing leaves PLAYING set. Halting also triggers
    // SDL_DONE_PLAYING, which clears the same flag, so clearing it again below changes nothing.
    if (s.PLAYING) Mix_HaltChannel(slot);
    s.PLAYING = NO;
    s.PAUSED = NO;
}

void SOUND_SETVOLUME(int32_t slot, float volume) {
    if (!valid_slot(slot)) return;
    Mix_Volume(slot, mixer_volume(volume));
}

float SOUND_GETVOLUME(int32_t slot) {
    if (!valid_slot(slot)) return 0.0f;
    // -1 asks for the channel's volume without setting it; 64 comes back as 0.5.
    return Mix_Volume(slot, -1) / 128.0f;
}

void SOUND_UNLOAD(int32_t slot) {
    if (!valid_slot(slot)) return;
    SOUNDEFFECTSLOT& s = SFX_SLOTS[slot];
    // The sample must be freed before BUF is cleared below, as the slot holds the pointer to it.
    // ORIGINAL_VOLUME is not reset here or in SOUND_LOAD, so a reused slot carries the former
    // value until it is set again.
    if (s.USED && s.BUF) Mix_FreeChunk(s.BUF);  // halts the channel playing it
    s.PAUSED = NO;
    s.PLAYING = NO;
    s.USED = NO;
    s.EFFECTID = 0;
    s.BUF = nullptr;
}

// Goes through the whole table, because SOUND_LOAD takes a new slot on every call and one effect
// number can fill several. The USED test matters for number 0, which empty slots also hold.
void SOUND_FREE(int32_t num) {
    for (int32_t slot = 0; slot <= 15; slot++)
        if (SFX_SLOTS[slot].USED && SFX_SLOTS[slot].EFFECTID == num) SOUND_UNLOAD(slot);
}

int32_t SOUND_PLAYING(int32_t slot) {
    if (!valid_slot(slot) || !SFX_SLOTS[slot].USED) return NO;
    // A paused sound still counts as playing.
    return SFX_SLOTS[slot].PLAYING ? YES : NO;
}

SOUNDEFFECTSLOT* SOUND_SLOTDATA(int32_t slot) {
    if (!valid_slot(slot) || !SFX_SLOTS[slot].USED) return nullptr;
    return &SFX_SLOTS[slot];
}

int32_t SOUND_LASTSLOT() { return 15; }

// With the same effect in several slots, the lowest slot is returned.
int32_t SOUND_SLOT_WITH_ID(int32_t num) {
    for (int32_t slot = 0; slot <= 15; slot++)
        if (SFX_SLOTS[slot].USED && SFX_SLOTS[slot].EFFECTID == num) return slot;
    return -1;
}

std::string SFX_SLOT_INFO(int32_t slot) {
    if (!valid_slot(slot)) return "slot " + std::to_string(slot) + " out of range";
    const SOUNDEFFECTSLOT& s = SFX_SLOTS[slot];
    char buf[160];
    snprintf(buf, sizeof buf, "slot %d effect %d vol %.3f used %d paused %d playing %d buf %p",
             (int)slot, (int)s.EFFECTID, (double)s.ORIGINAL_VOLUME, (int)s.USED, (int)s.PAUSED,
             (int)s.PLAYING, (void*)s.BUF);
    return buf;
}

// Runs on the audio thread, where SDL_mixer functions must not be called, so the sample stays
// loaded and its slot can be retaken later by NEXT_FREE_SLOT.
void SDL_DONE_PLAYING(int channel) {
    if (channel >= 0 && channel <= 15) SFX_SLOTS[channel].PLAYING = NO;
}

void QUIT_SDL_AUDIO() {
    // After a failed SDL_InitSubSystem there is no audio to stop, and this leaves the rest of SDL
    // running.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// ---- Stream guard ----------------------------------------------------------------------

SDL_RWops* SAFE_RWOPS(SDL_RWops* rw) {
    if (!LIVE_RWOPS) {
        LIVE_RWOPS = std::make_unique<std::vector<SDL_RWops*>>();
        LIVE_RWOPS_CLOSEFUNCS = std::make_unique<std::vector<RwCloseFn>>();
    }
    LIVE_RWOPS->push_back(rw);
    // The stream's own close is saved before it is replaced. Guard a stream once: a second call
    // would save safe_rw_close as the function to call. rw must not be null, which MUSIC_PLAY
    // checks first.
    LIVE_RWOPS_CLOSEFUNCS->push_back(rw->close);
    rw->close = safe_rw_close;
    return rw;
}

void SAFE_RWOPS_CLOSE(SDL_RWops* rw) {
    if (!LIVE_RWOPS) return;
    // Looks at the pointer's value only, never at the stream behind it, so a stream the mixer has
    // already closed and freed can be passed in.
    if (std::find(LIVE_RWOPS->begin(), LIVE_RWOPS->end(), rw) != LIVE_RWOPS->end()) SDL_RWclose(rw);
}

// Forgets the guarded streams without closing them, so it belongs after the last MUSIC_STOP; from
// then on SAFE_RWOPS_CLOSE does nothing until a new stream is guarded.
void SDL_LUMPRWOPS_DESTRUCTOR() {
    LIVE_RWOPS.reset();
    LIVE_RWOPS_CLOSEFUNCS.reset();
}

// ---- Module decoder settings --------------------------------------------------------------

int32_t MODPLUG_SETTINGS_MENU() {
    if (!modplug_getsettings || !modplug_setsettings) return NO;
    MODPLUG_SETTINGS settings{};
    modplug_getsettings(&settings);
    if (music_sdl_hooks.modplug_settings_menu)
        music_sdl_hooks.modplug_settings_menu(
            settings, [](const MODPLUG_SETTINGS& s) {
                MODPLUG_SETTINGS copy = s;
                modplug_setsettings(&copy);
            });
    // Applies whatever the menu left in settings, including edits made without calling apply. With
    // no hook set, it writes back the values just read.
    modplug_setsettings(&settings);
    return YES;
}

int32_t MUSIC_SETTINGS_MENU() { return MODPLUG_SETTINGS_MENU(); }
