// The music and sound-effect commands.
#include "scriptcommands/scriptcommands_sound.h"

#include <cmath>
#include <cstdint>

#include "backends/audiofile.h"
#include "foundation/array.h"
#include "foundation/common.h"
#include "foundation/numbers.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "script/oldzvinterpreter.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"

namespace {

// The bodies take their arguments from RETVALS and leave any answer in SCRIPTRET; the table at the
// end ties them to command numbers. Song and volume commands pass straight on to the music
// routines, while effect numbers must first get past valid_sfx. The old sound slots are shared
// state: loadsound fills one and switches slot mode on, freesound empties one, and soundslots
// tells a script whether the mode is on.
constexpr int32_t SUSPEND_MAP_MUSIC = 9;

bool valid_sfx(int32_t sfx) {
    // The upper end is inclusive: with 9 in genLastSfx, effects 0 to 9 pass.
    return sfx >= 0 && sfx <= GEN[genLastSfx];
}

void cmd_playsong(int32_t) {
    WRAPPEDSONG(RETVALS[0]);
}

void cmd_stopsong(int32_t) {
    STOPSONG();
}

void cmd_currentsong(int32_t) {
    SCRIPTRET = GAM.MUSIC_CHANGE_DELAY > 0 ? GAM.DELAYED_MUSIC : PRESENTSONG;
}

void cmd_getmusicvolume(int32_t) {
    // Rounds to nearest, because a fraction such as 100 / 255 kept as a float may scale back to
    // just under 100, which truncation would turn into 99.
    SCRIPTRET = static_cast<int32_t>(std::nearbyint(GET_MUSIC_VOLUME() * 255.0));
}

void cmd_setmusicvolume(int32_t) {
    SET_MUSIC_VOLUME(static_cast<float>(BOUND(RETVALS[0], 0, 255) / 255.0));
}

void cmd_suspendmapmusic(int32_t) {
    SETBIT(GEN, genSuspendBits, SUSPEND_MAP_MUSIC, YES);
}

void cmd_resumemapmusic(int32_t) {
    SETBIT(GEN, genSuspendBits, SUSPEND_MAP_MUSIC, NO);
}

void cmd_playsound(int32_t) {
    const int32_t sfx = BACKCOMPAT_SOUND_ID(RETVALS[0]);
    if (!valid_sfx(sfx)) return;
    if (RETVALS[2] != 0) STOPSFX(sfx);
    PLAYSFX(sfx, RETVALS[1] != 0 ? -1 : 0, 1.0f);
    SCRIPTRET = YES;
}

void cmd_pausesound(int32_t) {
    if (!valid_sfx(RETVALS[0])) return;
    PAUSESFX(RETVALS[0]);
    SCRIPTRET = YES;
}

void cmd_stopsound(int32_t) {
    if (!valid_sfx(RETVALS[0])) return;
    STOPSFX(RETVALS[0]);
    SCRIPTRET = YES;
}

void cmd_soundisplaying(int32_t) {
    const int32_t sfx = BACKCOMPAT_SOUND_ID(RETVALS[0]);
    if (valid_sfx(sfx)) SCRIPTRET = SFXISPLAYING(sfx);
}

void cmd_loadsound(int32_t) {
    const int32_t slot = RETVALS[0];
    if (slot < 0 || slot >= BACKCOMPAT_SOUND_SLOT_COUNT) return;
    BACKCOMPAT_SOUND_SLOT_MODE = true;
    // Stored one up, so that 0 can mean an empty slot. The sum is made in 64 bits and clamped,
    // since 2147483647 + 1 would overflow an int32_t.
    BACKCOMPAT_SOUND_SLOTS[slot] = static_cast<int32_t>(BOUND(RETVALS[1] + int64_t{1}, int64_t{INT32_MIN}, int64_t{INT32_MAX}));
}

void cmd_freesound(int32_t) {
    const int32_t slot = RETVALS[0];
    // Slot mode stays on even when the last filled slot is emptied.
    if (slot >= 0 && slot < BACKCOMPAT_SOUND_SLOT_COUNT) BACKCOMPAT_SOUND_SLOTS[slot] = 0;
}

void cmd_soundslots(int32_t) {
    SCRIPTRET = BACKCOMPAT_SOUND_SLOT_MODE ? BACKCOMPAT_SOUND_SLOT_COUNT : 0;
}

constexpr ScriptCommandEntry SOUND_COMMANDS[] = {
    {28, cmd_playsong},         {29, cmd_stopsong},       {187, cmd_getmusicvolume},
    {188, cmd_setmusicvolume},  {195, cmd_loadsound},     {196, cmd_freesound},
    {197, cmd_playsound},       {198, cmd_pausesound},    {199, cmd_stopsound},
    {203, cmd_currentsong},     {236, cmd_soundisplaying}, {237, cmd_soundslots},
    {256, cmd_suspendmapmusic}, {257, cmd_resumemapmusic},
};

}  // namespace

void register_sound_commands() {
    REGISTER_SCRIPT_COMMANDS("sound", SOUND_COMMANDS);
}
