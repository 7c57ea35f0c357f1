/*
 * Maps effect and song numbers to files and drives the MUSIC_ and SOUND_ backend with them. Effect
 * calls turn the number into a slot through SOUND_SLOT_WITH_ID, where -1 means not loaded; PLAYSFX
 * is the one that then loads the file, found by FIND_SFX_LUMP. A slot remembers the effect's own
 * volume in ORIGINAL_VOLUME, while the channel is given that value times GLOBAL_SFX_VOLUME. The
 * folder and name prefix for the lookups come through audiofile_hooks.
 */
#include "backends/audiofile.h"

#include <algorithm>
#include <cstring>

#include "backends/backends.h"
#include "foundation/common.h"
#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "storage/filelayer.h"

float GLOBAL_SFX_VOLUME = 1.0f;
AudiofileHooks audiofile_hooks;

namespace {

std::string hooked(const std::string* value) { return value ? *value : std::string(); }

// The first name of base + one of the extensions that is a readable file.
std::string first_existing(const std::string& base, std::initializer_list<const char*> exts) {
    // The order of exts is the order of preference: with song5.mp3 and song5.ogg both present,
    // FIND_MUSIC_LUMP(5) returns the .mp3.
    for (const char* ext : exts)
        if (ISFILE(base + ext)) return base + ext;
    return "";
}

}  // namespace

void SETUPMUSIC() {
    MUSIC_INIT();
    SOUND_INIT();
    MUSICBACKENDINFO = MUSIC_GET_INFO();
    DEBUGINFO(MUSICBACKENDINFO);
}

void CLOSEMUSIC() {
    DEBUGINFO("Closing music backend...");
    MUSIC_CLOSE();
    SOUND_CLOSE();
    DEBUGINFO("...done");
}

void RESETSFX() { SOUND_RESET(); }

void LOADSONG(const std::string& songfile) { MUSIC_PLAY(songfile, GETMUSICTYPE(songfile)); }

float GET_MUSIC_VOLUME() { return MUSIC_GETVOLUME(); }
void SET_MUSIC_VOLUME(float vol) { MUSIC_SETVOLUME(vol); }

void PLAYSFX(int32_t num, int32_t loopcount, float volume) {
    if (audiofile_hooks.sfx_played) audiofile_hooks.sfx_played(num, loopcount, volume);
    int32_t slot = SOUND_SLOT_WITH_ID(num);
    if (slot == -1) {
        slot = SOUND_LOAD(FIND_SFX_LUMP(num), num);
        if (slot == -1) return;
    }
    SOUND_PLAY(slot, loopcount, GLOBAL_SFX_VOLUME * volume);
    // Stored without the global factor, so a later global change starts from the true value. With
    // a global volume of 0.5 and volume 0.8 the channel gets 0.4; SET_GLOBAL_SFX_VOLUME(1.0) then
    // computes 0.8 from this field.
    SFX_SLOTS[slot].ORIGINAL_VOLUME = volume;
}

void STOPSFX(int32_t num) {
    const int32_t slot = SOUND_SLOT_WITH_ID(num);
    if (slot != -1) SOUND_STOP(slot);
}

void PAUSESFX(int32_t num) {
    const int32_t slot = SOUND_SLOT_WITH_ID(num);
    if (slot != -1) SOUND_PAUSE(slot);
}

int32_t SFXISPLAYING(int32_t num) {
    const int32_t slot = SOUND_SLOT_WITH_ID(num);
    return slot == -1 ? NO : SOUND_PLAYING(slot);
}

void FREESFX(int32_t num) { SOUND_FREE(num); }

float EFFECTIVE_SFX_VOLUME(int32_t num) {
    const int32_t slot = SOUND_SLOT_WITH_ID(num);
    return slot == -1 ? 0.0f : SOUND_GETVOLUME(slot);
}

void SET_SFX_VOLUME(int32_t num, float vol) {
    const int32_t slot = SOUND_SLOT_WITH_ID(num);
    if (slot == -1) return;
    SOUND_SETVOLUME(slot, GLOBAL_SFX_VOLUME * vol);
    SFX_SLOTS[slot].ORIGINAL_VOLUME = vol;
}

void SET_GLOBAL_SFX_VOLUME(float vol) {
    GLOBAL_SFX_VOLUME = vol;
    // The last slot is included, hence <=; a slot without data is skipped.
    for (int32_t slot = 0; slot <= SOUND_LASTSLOT(); slot++)
        if (SOUNDEFFECTSLOT* s = SOUND_SLOTDATA(slot)) SOUND_SETVOLUME(slot, vol * s->ORIGINAL_VOLUME);
}

float GET_GLOBAL_SFX_VOLUME() { return GLOBAL_SFX_VOLUME; }

MUSICFORMATENUM GETMUSICTYPE(const std::string& filename) {
    if (!ISFILE(filename)) return FORMAT_UNSPECIFIED;
    const std::string ext = LCASE_ASCII(JUSTEXTENSION(filename));
    int32_t number = 0;
    // The round trip through to_string accepts only plain decimal numbers: "12" gives 12 and "12"
    // again, so it is BAM, while "012" comes back as "12", does not match and goes on to the
    // table.
    if (!ext.empty() && PARSE_INT(ext, &number) && std::to_string(number) == ext) return FORMAT_BAM;
    struct Kind {
        const char* ext;
        MUSICFORMATENUM format;
    };
    static const Kind kinds[] = {
        {"bam", FORMAT_BAM}, {"mid", FORMAT_MIDI}, {"xm", FORMAT_XM},   {"it", FORMAT_IT},
        {"wav", FORMAT_WAV}, {"ogg", FORMAT_OGG},  {"mp3", FORMAT_MP3}, {"s3m", FORMAT_S3M},
        {"mod", FORMAT_MOD},
    };
    for (const Kind& k : kinds)
        if (ext == k.ext) return k.format;
    DEBUG("unknown format: " + filename + " - " + ext);
    return FORMAT_UNSPECIFIED;
}

bool VALID_AUDIO_FILE(const std::string& filename) {
    const char* signature = nullptr;
    switch (GETMUSICTYPE(filename)) {
        case FORMAT_BAM: signature = "CBMF"; break;
        case FORMAT_MIDI: signature = "MThd"; break;
        case FORMAT_XM: signature = "Extended Module: "; break;
        default: return true;
    }
    const size_t n = strlen(signature);
    int32_t fh = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fh) != 0) return false;
    // Must hold the longest signature above, which is XM's 17 bytes; a longer one than 32 would
    // need a larger buffer.
    char start[32] = {};
    const size_t got = file_get(fh, 1, start, n);
    file_close(fh);
    return got == n && memcmp(start, signature, n) == 0;
}

// Without a game there is no working folder to look in.
std::string FIND_MUSIC_LUMP(int32_t songnum) {
    const std::string workingdir = hooked(audiofile_hooks.workingdir);
    if (!workingdir.empty()) {
        const std::string found = first_existing(
            workingdir + "/song" + std::to_string(songnum),
            {".mp3", ".ogg", ".mod", ".xm", ".s3m", ".it", ".mid", ".bam"});
        if (!found.empty()) return found;
    }
    const std::string game = hooked(audiofile_hooks.game);
    if (game.empty()) return "";
    // The older naming puts the number in the extension: prefix "dir/quest" and song 12 give
    // "dir/quest.12", which GETMUSICTYPE then reads as BAM.
    const std::string legacy = game + "." + std::to_string(songnum);
    return ISFILE(legacy) ? legacy : "";
}

std::string FIND_SFX_LUMP(int32_t sfxnum) {
    const std::string workingdir = hooked(audiofile_hooks.workingdir);
    if (workingdir.empty()) return "";
    return first_existing(workingdir + "/sfx" + std::to_string(sfxnum), {".ogg", ".mp3", ".wav"});
}

void LIST_OF_IMPORTED_SONGS_OR_SFX(std::vector<int32_t>& songs_or_sfx, bool) {
    std::fill(songs_or_sfx.begin(), songs_or_sfx.end(), -1);
}
