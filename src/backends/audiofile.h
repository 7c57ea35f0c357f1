// The engine's side of audio: starting and closing it, playing a song file,
// the music volume, the game's sound effects by their effect number (each
// loaded from the game's folder on first use) and the global effect volume;
// and the rules that tie audio files to their kinds: the format by file
// extension, the signatures that make a file valid for its kind, and the
// names under which a game's songs and effects are found. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backends/music_sdl.h"

// Multiplies every effect's own volume; 0.0 .. 1.0, default 1.0.
extern float GLOBAL_SFX_VOLUME;

// MUSIC_INIT, SOUND_INIT, then stores and logs MUSIC_GET_INFO in MUSICBACKENDINFO.
void SETUPMUSIC();
void CLOSEMUSIC();
// Every effect stopped and unloaded (a game closes or resets).
void RESETSFX();
// Stops the current song and plays this one looping; an empty or unplayable
// name leaves silence (the backend logs why).
void LOADSONG(const std::string& songfile);
float GET_MUSIC_VOLUME();
void SET_MUSIC_VOLUME(float vol);

// Loads effect num from the game's folder when it is not loaded yet; a
// missing or undecodable file does nothing and keeps no slot. A playing
// effect only takes the new volume; a paused one resumes.
void PLAYSFX(int32_t num, int32_t loopcount = 0, float volume = 1.0f);
void STOPSFX(int32_t num);
void PAUSESFX(int32_t num);
int32_t SFXISPLAYING(int32_t num);  // YES/NO
// Unloads it, so that the next PLAYSFX reads its file again.
void FREESFX(int32_t num);
// The channel's volume, the global volume included; 0.0 when not loaded.
float EFFECTIVE_SFX_VOLUME(int32_t num);
void SET_SFX_VOLUME(int32_t num, float vol);
// Effects already playing change loudness at once.
void SET_GLOBAL_SFX_VOLUME(float vol);
float GET_GLOBAL_SFX_VOLUME();

// By the extension (a decimal extension is an old BAM song); FORMAT_UNSPECIFIED
// for a path that is no file or an extension of no known kind (logged).
MUSICFORMATENUM GETMUSICTYPE(const std::string& filename);
// BAM, MIDI and XM files must begin with their signature; a file of any other
// kind is valid unread. One that cannot be opened or is shorter than its
// signature is invalid.
bool VALID_AUDIO_FILE(const std::string& filename);
// The file of song n in the working folder, or "".
std::string FIND_MUSIC_LUMP(int32_t songnum);
// The file of sound effect n in the working folder, or "".
std::string FIND_SFX_LUMP(int32_t sfxnum);
// Fills the whole array with -1: the player keeps no list of imported files.
void LIST_OF_IMPORTED_SONGS_OR_SFX(std::vector<int32_t>& songs_or_sfx, bool sfx);

// What the game layer provides; a null member reads as empty.
struct AudiofileHooks {
    // The game's working folder (the main program's WORKINGDIR).
    const std::string* workingdir = nullptr;
    // The game's lump prefix: the working folder and the game's short name.
    const std::string* game = nullptr;
    // Told of every PLAYSFX call before it acts (what tests record); null: nobody.
    void (*sfx_played)(int32_t num, int32_t loopcount, float volume) = nullptr;
};
extern AudiofileHooks audiofile_hooks;
