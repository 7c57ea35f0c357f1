// The music backend over SDL_mixer 1.2: one song at a time looping forever
// (BAM songs converted to MIDI on the fly), sixteen sound-effect slots that
// each play on a mixer channel of their own, the formats the mixer's decoders
// can play, and a one-line description. Main thread only, except
// SDL_DONE_PLAYING, which the mixer calls on its audio thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct _Mix_Music;
struct Mix_Chunk;
struct SDL_RWops;

// Audio kinds, as single values and as bit sets.
enum MUSICFORMATENUM : int32_t {
    FORMAT_UNSPECIFIED = 0,
    FORMAT_BAM = 1,
    FORMAT_MIDI = 2,
    FORMAT_MOD = 4,
    FORMAT_OGG = 8,
    FORMAT_MP3 = 16,
    FORMAT_XM = 32,
    FORMAT_IT = 64,
    FORMAT_S3M = 128,
    FORMAT_MODULES = 228,
    FORMAT_WAV = 256,
    FORMAT_FLAC = 512,
};

enum MUSICSTATUSENUM : int32_t { MUSICERROR = -1, MUSICOFF = 0, MUSICON = 1 };

struct SFXCOMMONDATA {
    int32_t EFFECTID = 0;          // the game's sound-effect number loaded here
    float ORIGINAL_VOLUME = 0.0f;  // the game's volume, before the global one
};

// Slot n always plays on mixer channel n.
struct SOUNDEFFECTSLOT : SFXCOMMONDATA {
    int32_t USED = 0;  // YES/NO
    int32_t PAUSED = 0;
    // Set before the channel starts, cleared when stopped or when the mixer's
    // audio thread reports the channel finished: atomic, as both threads write it.
    std::atomic<int32_t> PLAYING{0};
    Mix_Chunk* BUF = nullptr;
};

// ---- Module state ------------------------------------------------------------------
extern MUSICSTATUSENUM MUSIC_STATUS;
extern int32_t MUSIC_VOL;  // 0..128, the mixer's scale
extern int32_t ORIG_VOL;   // the mixer's music volume before our first song; -1 unread
extern _Mix_Music* MUSIC_SONG;
extern SDL_RWops* MUSIC_SONG_RW;
// The MIDI files converted from BAM songs during this run.
extern std::vector<std::string> TEMPFILES;
extern int32_t SUPPORTED_FORMATS;  // MUSICFORMATENUM bits, set by MUSIC_GET_INFO
extern SOUNDEFFECTSLOT SFX_SLOTS[16];
extern int32_t RETAKE_SLOT;
extern bool SOUND_INITED;
extern bool CALLBACK_SET_UP;

// ---- Music ---------------------------------------------------------------------------
void MUSIC_INIT();
void MUSIC_CLOSE();
// "music_sdl, SDL x.y.z, SDL_Mixer x.y.z (22050Hz, Music decoders:..., Sample
// decoders:...)"; also finds SUPPORTED_FORMATS.
std::string MUSIC_GET_INFO();
int32_t MUSIC_SUPPORTED_FORMATS();  // the music kinds
int32_t SOUND_SUPPORTED_FORMATS();  // OGG, MP3 and WAV only
// Stops the current song and plays this file looping forever. The mixer
// decides by the file's content; a BAM song is converted first.
void MUSIC_PLAY(const std::string& songname, MUSICFORMATENUM fmt);
// The lump form does nothing.
void MUSIC_PLAY(const void* lump, MUSICFORMATENUM fmt);
void MUSIC_STOP();
void MUSIC_PAUSE();
void MUSIC_RESUME();
// volume 0.0 .. 1.0; values outside are held to it.
void MUSIC_SETVOLUME(float volume);
float MUSIC_GETVOLUME();
// The name a BAM song converts to: TMPDIR + its file name + "-" + its length
// mod 4096 in lower-case hex + ".bmd".
std::string CONVERTED_SONG_NAME(const std::string& songname);

// ---- Sound effects ---------------------------------------------------------------------
// Slot operations take 0..15; SOUND_PLAY, SOUND_PAUSE, SOUND_STOP,
// SOUND_SETVOLUME, SOUND_GETVOLUME (0.0) and SOUND_PLAYING (NO) ignore -1.
void SOUND_INIT();
void SOUND_RESET();
void SOUND_CLOSE();
// The slot the sample now lives in, or -1 (missing, undecodable, no free slot).
int32_t SOUND_LOAD(const std::string& filename, int32_t num);
int32_t SOUND_LOAD(const void* lump, int32_t num);
// loopcount 0 plays once, -1 loops forever, n plays n + 1 times. A playing
// slot only takes the new volume; a paused one resumes.
void SOUND_PLAY(int32_t slot, int32_t loopcount, float volume);
void SOUND_PAUSE(int32_t slot);
void SOUND_STOP(int32_t slot);
void SOUND_SETVOLUME(int32_t slot, float volume);
float SOUND_GETVOLUME(int32_t slot);
void SOUND_UNLOAD(int32_t slot);
void SOUND_FREE(int32_t num);
int32_t SOUND_PLAYING(int32_t slot);  // YES/NO
// The slot record when slot is 0..15 and used, else null.
SOUNDEFFECTSLOT* SOUND_SLOTDATA(int32_t slot);
int32_t SOUND_LASTSLOT();
int32_t SOUND_SLOT_WITH_ID(int32_t num);
int32_t NEXT_FREE_SLOT();
std::string SFX_SLOT_INFO(int32_t slot);

// The mixer's channel-finished callback (audio thread): clears that slot's
// PLAYING and nothing else.
void SDL_DONE_PLAYING(int channel);
// Stops SDL's audio subsystem, and SDL itself when nothing else of it runs.
void QUIT_SDL_AUDIO();

// ---- Stream guard ----------------------------------------------------------------------
// Puts the stream under guard: its close function is wrapped so that closing
// it twice (once by the mixer, once by us) closes it once and logs the second.
SDL_RWops* SAFE_RWOPS(SDL_RWops* rw);
// Closes the stream only while it is still under guard.
void SAFE_RWOPS_CLOSE(SDL_RWops* rw);
void SDL_LUMPRWOPS_DESTRUCTOR();

// ---- Module decoder settings ------------------------------------------------------------
// The ModPlug decoder's settings record, as the decoder library lays it out.
struct MODPLUG_SETTINGS {
    int32_t mFlags;
    int32_t mChannels, mBits, mFrequency, mResamplingMode;
    int32_t mStereoSeparation, mMaxMixChannels;
    int32_t mReverbDepth, mReverbDelay, mBassAmount, mBassRange;
    int32_t mSurroundDepth, mSurroundDelay, mLoopCount;
};
// NO when the mixer's library has no ModPlug settings; otherwise runs the
// settings menu over them and answers YES.
int32_t MUSIC_SETTINGS_MENU();
int32_t MODPLUG_SETTINGS_MENU();

struct MusicSdlHooks {
    // The menus' "ModPlug settings (not saved)" menu; apply is called with
    // every change. Default: nothing (the menus are a higher floor).
    void (*modplug_settings_menu)(MODPLUG_SETTINGS& settings,
                                  void (*apply)(const MODPLUG_SETTINGS& settings)) = nullptr;
};
extern MusicSdlHooks music_sdl_hooks;
