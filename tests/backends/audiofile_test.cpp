// The audio front end: song and effect files found in the working folder by
// number, kinds by extension and signature, effects by number with the
// global volume, over SDL's dummy audio driver.
#include "backends/audiofile.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <string>

#include "backends/backends.h"
#include "foundation/common.h"
#include "support/audio.h"
#include "support/fixtures.h"
#include "support/scoped.h"

namespace {

using qeltest::AudioSandbox;
using qeltest::logged;
using qeltest::ScopedEnv;

class AudioFile : public ::testing::Test {
  protected:
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    AudioSandbox audio;
    std::string workingdir = audio.dir().path().string();
    std::string game = audio.dir().file("mygame");

    void SetUp() override {
        audiofile_hooks.workingdir = &workingdir;
        audiofile_hooks.game = &game;
    }
    std::string file(const std::string& name) const { return audio.dir().file(name); }
    void touch(const std::string& name, std::string_view content = "x") {
        qeltest::write_file(file(name), content);
    }
};

TEST_F(AudioFile, SongsAreFoundByNumberInTheOrderOfTheirKinds) {
    EXPECT_EQ(FIND_MUSIC_LUMP(3), "");
    // The legacy name: the game's lumps with the song number as extension.
    touch("mygame.3");
    EXPECT_EQ(FIND_MUSIC_LUMP(3), file("mygame.3"));
    EXPECT_EQ(GETMUSICTYPE(FIND_MUSIC_LUMP(3)), FORMAT_BAM);
    touch("song3.bam");
    EXPECT_EQ(FIND_MUSIC_LUMP(3), file("song3.bam"));
    touch("song3.mid");
    EXPECT_EQ(FIND_MUSIC_LUMP(3), file("song3.mid"));
    touch("song3.ogg");
    EXPECT_EQ(FIND_MUSIC_LUMP(3), file("song3.ogg"));
    touch("song3.mp3");
    EXPECT_EQ(FIND_MUSIC_LUMP(3), file("song3.mp3"));
    EXPECT_EQ(FIND_MUSIC_LUMP(30), "");

    // A song file of any kind comes before the legacy name.
    touch("mygame.7");
    EXPECT_EQ(FIND_MUSIC_LUMP(7), file("mygame.7"));
    touch("song7.xm");
    EXPECT_EQ(FIND_MUSIC_LUMP(7), file("song7.xm"));

    // Effects: OGG, then MP3, then WAV; no legacy name.
    EXPECT_EQ(FIND_SFX_LUMP(2), "");
    touch("mygame.2");
    EXPECT_EQ(FIND_SFX_LUMP(2), "");
    touch("sfx2.wav");
    EXPECT_EQ(FIND_SFX_LUMP(2), file("sfx2.wav"));
    touch("sfx2.mp3");
    EXPECT_EQ(FIND_SFX_LUMP(2), file("sfx2.mp3"));
    touch("sfx2.ogg");
    EXPECT_EQ(FIND_SFX_LUMP(2), file("sfx2.ogg"));

    // Without a game there is nothing to find.
    audiofile_hooks = AudiofileHooks{};
    EXPECT_EQ(FIND_MUSIC_LUMP(3), "");
    EXPECT_EQ(FIND_SFX_LUMP(2), "");
}

TEST_F(AudioFile, KindsByExtension) {
    struct Case {
        const char* name;
        MUSICFORMATENUM kind;
    };
    const Case cases[] = {
        {"a.bam", FORMAT_BAM}, {"a.BAM", FORMAT_BAM}, {"a.mid", FORMAT_MIDI}, {"a.xm", FORMAT_XM},
        {"a.it", FORMAT_IT},   {"a.wav", FORMAT_WAV}, {"a.ogg", FORMAT_OGG},  {"a.Mp3", FORMAT_MP3},
        {"a.s3m", FORMAT_S3M}, {"a.mod", FORMAT_MOD}, {"a.7", FORMAT_BAM},    {"a.123", FORMAT_BAM},
        {"a.07", FORMAT_UNSPECIFIED},  {"a", FORMAT_UNSPECIFIED},
        {"a.flac", FORMAT_UNSPECIFIED}, {"a.99999999999", FORMAT_UNSPECIFIED},
    };
    for (const Case& c : cases) {
        touch(c.name);
        EXPECT_EQ(GETMUSICTYPE(file(c.name)), c.kind) << c.name;
    }
    EXPECT_TRUE(logged(audio.log(), "unknown format: " + file("a.flac") + " - flac"));
    EXPECT_TRUE(logged(audio.log(), "unknown format: " + file("a.07") + " - 07"));
    // Not a file: unspecified, and nothing logged.
    EXPECT_EQ(GETMUSICTYPE(file("none.bam")), FORMAT_UNSPECIFIED);
    std::filesystem::create_directory(file("dir.mid"));
    EXPECT_EQ(GETMUSICTYPE(file("dir.mid")), FORMAT_UNSPECIFIED);
}

TEST_F(AudioFile, SignaturesMakeFilesValidForTheirKind) {
    struct Case {
        const char* name;
        std::string_view content;
        bool valid;
    };
    const Case cases[] = {
        {"ok.bam", "CBMF\x00", true},
        {"bad.bam", "CBMX\x00", false},
        {"short.bam", "CBM", false},
        {"ok.mid", "MThd\x00\x00\x00\x06", true},
        {"bad.mid", "RIFF....", false},
        {"ok.xm", "Extended Module: song", true},
        {"short.xm", "Extended Module:", false},
        {"mthd.wav", "MThd\x00\x00\x00\x06", true},  // only BAM, MIDI and XM are read
        {"any.ogg", "", true},
        {"old.5", "CBMF", true},
        {"old.6", "MThd", false},
    };
    for (const Case& c : cases) {
        touch(c.name, c.content);
        EXPECT_EQ(VALID_AUDIO_FILE(file(c.name)), c.valid) << c.name;
    }
}

TEST_F(AudioFile, EffectsByNumberWithTheirVolumes) {
    SETUPMUSIC();
    ASSERT_EQ(MUSIC_STATUS, MUSICON);
    EXPECT_EQ(MUSICBACKENDINFO.rfind("music_sdl", 0), 0u);
    EXPECT_TRUE(logged(audio.log(), MUSICBACKENDINFO));
    ASSERT_TRUE(qeltest::make_tone(file("sfx4.wav"), 2.0));

    SET_GLOBAL_SFX_VOLUME(0.5f);
    PLAYSFX(4, -1, 0.8f);
    ASSERT_EQ(SFXISPLAYING(4), YES);
    const int slot = SOUND_SLOT_WITH_ID(4);
    EXPECT_EQ(Mix_Volume(slot, -1), 51);
    EXPECT_FLOAT_EQ(EFFECTIVE_SFX_VOLUME(4), 51 / 128.0f);
    SET_GLOBAL_SFX_VOLUME(1.0f);
    EXPECT_EQ(Mix_Volume(slot, -1), 102);
    EXPECT_FLOAT_EQ(GET_GLOBAL_SFX_VOLUME(), 1.0f);
    SET_SFX_VOLUME(4, 0.25f);
    EXPECT_EQ(Mix_Volume(slot, -1), 32);
    EXPECT_FLOAT_EQ(SFX_SLOTS[slot].ORIGINAL_VOLUME, 0.25f);

    // Playing it again keeps it playing in its slot; a pause is resumed.
    PAUSESFX(4);
    EXPECT_EQ(Mix_Paused(slot), 1);
    PLAYSFX(4, 0, 1.0f);
    EXPECT_EQ(Mix_Paused(slot), 0);
    EXPECT_EQ(SOUND_SLOT_WITH_ID(4), slot);
    EXPECT_EQ(Mix_Volume(slot, -1), 128);
    STOPSFX(4);
    EXPECT_EQ(SFXISPLAYING(4), NO);
    FREESFX(4);
    EXPECT_EQ(SOUND_SLOT_WITH_ID(4), -1);
    EXPECT_EQ(EFFECTIVE_SFX_VOLUME(4), 0.0f);

    // A missing effect, every tick: nothing plays and no slot is kept.
    for (int tick = 0; tick < 50; tick++) PLAYSFX(9, 0, 1.0f);
    for (int s = 0; s <= 15; s++) EXPECT_EQ(SOUND_SLOTDATA(s), nullptr) << s;
    EXPECT_EQ(SFXISPLAYING(9), NO);
    STOPSFX(9);
    PAUSESFX(9);
    SET_SFX_VOLUME(9, 1.0f);

    PLAYSFX(4);
    RESETSFX();
    EXPECT_EQ(SOUND_SLOT_WITH_ID(4), -1);
    CLOSEMUSIC();
    EXPECT_TRUE(logged(audio.log(), "Closing music backend..."));
    EXPECT_TRUE(logged(audio.log(), "...done"));
    EXPECT_EQ(MUSIC_STATUS, MUSICOFF);
}

TEST_F(AudioFile, LoadSongPlaysByTheKindOfTheName) {
    SETUPMUSIC();
    ASSERT_TRUE(qeltest::make_tone(file("song1.wav"), 0.3));
    LOADSONG(file("song1.wav"));
    EXPECT_NE(MUSIC_SONG, nullptr) << audio.log().log();
    SET_MUSIC_VOLUME(0.5f);
    EXPECT_FLOAT_EQ(GET_MUSIC_VOLUME(), 0.5f);
    // An old BAM song by its legacy name is converted and played as MIDI.
    qeltest::Bytes b;
    b.str("CBMF").u8(0x10).u8(60).u8(0xA0).u8(0x20).u8(0x00).u8(0x00);
    qeltest::write_file(file("mygame.2"), b.data());
    LOADSONG(FIND_MUSIC_LUMP(2));
    EXPECT_EQ(TEMPFILES.size(), 1u);
    EXPECT_NE(MUSIC_SONG, nullptr) << audio.log().log();
    LOADSONG("");
    EXPECT_EQ(MUSIC_SONG, nullptr);

    std::vector<int32_t> imported(5, 3);
    LIST_OF_IMPORTED_SONGS_OR_SFX(imported, true);
    EXPECT_EQ(imported, std::vector<int32_t>(5, -1));
}

}  // namespace
