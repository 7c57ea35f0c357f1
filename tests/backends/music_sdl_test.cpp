// The music backend over SDL_mixer: start-up with SDL's dummy audio driver
// for the slot logic and its disk driver where real output is checked (read
// back and measured by sox); BAM songs converted into TMPDIR; the sixteen
// effect slots with their playing flags; volumes and formats.
#include "backends/music_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "backends/backends.h"
#include "foundation/common.h"
#include "foundation/folders.h"
#include "support/audio.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/report_capture.h"
#include "support/scoped.h"

namespace {

using qeltest::AudioSandbox;
using qeltest::logged;
using qeltest::ScopedEnv;

class MusicSdl : public ::testing::Test {
  protected:
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    AudioSandbox audio;
    std::string file(const std::string& name) const { return audio.dir().file(name); }
    std::string tone(const std::string& name, double seconds) {
        const std::string path = file(name);
        qeltest::make_tone(path, seconds);
        return path;
    }
};

// ---- Start-up, information, formats, volume -------------------------------------------

TEST_F(MusicSdl, OpensTheMixerAt22050HzSigned16BitStereo) {
    MUSIC_INIT();
    ASSERT_EQ(MUSIC_STATUS, MUSICON);
    int freq = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&freq, &format, &channels), 1);
    EXPECT_EQ(freq, 22050);
    EXPECT_EQ(format, AUDIO_S16LSB);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(MUSIC_VOL, 64);
    MUSIC_CLOSE();
    EXPECT_EQ(MUSIC_STATUS, MUSICOFF);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(MusicSdl, AFailedStartIsFinal) {
    ScopedEnv bogus("SDL_AUDIODRIVER", "no_such_driver");
    MUSIC_INIT();
    EXPECT_EQ(MUSIC_STATUS, MUSICERROR);
    EXPECT_TRUE(logged(audio.log(), "Can't start SDL (audio): ") ||
                logged(audio.log(), "Can't open audio : "))
        << audio.log().log();
    ScopedEnv good("SDL_AUDIODRIVER", "dummy");
    MUSIC_INIT();
    EXPECT_EQ(MUSIC_STATUS, MUSICERROR);
    SOUND_INIT();  // sounds start the music first; nothing is tried again
    EXPECT_EQ(SOUND_LOAD(tone("a.wav", 0.1), 1), -1);
}

TEST_F(MusicSdl, TheInfoTextNamesSdlUnderOtherBackendsAndTheDecoders) {
    GFXBACKEND = "softwin";
    // Before start-up: versions only.
    EXPECT_EQ(MUSIC_GET_INFO().rfind("music_sdl, SDL 1.2.", 0), 0u) << MUSIC_GET_INFO();
    EXPECT_EQ(MUSIC_GET_INFO().find("Hz"), std::string::npos);
    MUSIC_INIT();
    const std::string info = MUSIC_GET_INFO();
    EXPECT_EQ(info.rfind("music_sdl, SDL ", 0), 0u) << info;
    EXPECT_NE(info.find(", SDL_Mixer 1.2."), std::string::npos) << info;
    EXPECT_NE(info.find(" (22050Hz, Music decoders:"), std::string::npos) << info;
    EXPECT_NE(info.find("FLUIDSYNTH"), std::string::npos) << info;
    EXPECT_NE(info.find(" Sample decoders:WAVE"), std::string::npos) << info;
    EXPECT_EQ(info.back(), ')');
    EXPECT_TRUE(SUPPORTED_FORMATS & FORMAT_MIDI);
    EXPECT_TRUE(SUPPORTED_FORMATS & FORMAT_BAM);
    EXPECT_TRUE(SUPPORTED_FORMATS & FORMAT_WAV);
    EXPECT_TRUE(SUPPORTED_FORMATS & FORMAT_OGG);

    GFXBACKEND = "sdl";
    EXPECT_EQ(MUSIC_GET_INFO().rfind("music_sdl, SDL_Mixer ", 0), 0u) << MUSIC_GET_INFO();
    GFXBACKEND = "sdl2";
    EXPECT_EQ(MUSIC_GET_INFO().rfind("music_sdl, SDL_Mixer ", 0), 0u);
}

TEST_F(MusicSdl, SupportedFormatsSplitIntoMusicAndSoundKinds) {
    MUSIC_INIT();
    MUSIC_GET_INFO();
    EXPECT_EQ(MUSIC_SUPPORTED_FORMATS() & ~255, 0);
    EXPECT_EQ(SOUND_SUPPORTED_FORMATS() & (FORMAT_MIDI | FORMAT_BAM | FORMAT_MODULES | FORMAT_FLAC), 0);
    EXPECT_TRUE(SOUND_SUPPORTED_FORMATS() & FORMAT_WAV);
    // This mixer calls its MP3 decoder "MP3"; its sample decoders read no MP3.
    EXPECT_TRUE(MUSIC_SUPPORTED_FORMATS() & FORMAT_MP3);
    EXPECT_FALSE(SOUND_SUPPORTED_FORMATS() & FORMAT_MP3);
    // Even a mixer that plays everything offers no MIDI, modules or FLAC for effects.
    SUPPORTED_FORMATS = 1023;
    EXPECT_EQ(MUSIC_SUPPORTED_FORMATS(), 255);
    EXPECT_EQ(SOUND_SUPPORTED_FORMATS() & ~(FORMAT_OGG | FORMAT_MP3 | FORMAT_WAV), 0);
}

TEST_F(MusicSdl, VolumesAreHeldToTheMixersScale) {
    struct Case {
        float set;
        int stored;
        float got;
    };
    const Case cases[] = {{1.5f, 128, 1.0f}, {-0.2f, 0, 0.0f}, {0.5f, 64, 0.5f},
                          {0.25f, 32, 0.25f}, {0.00390625f * 1.5f, 1, 1 / 128.0f}};
    MUSIC_INIT();
    for (const Case& c : cases) {
        MUSIC_SETVOLUME(c.set);
        EXPECT_EQ(MUSIC_VOL, c.stored) << c.set;
        EXPECT_FLOAT_EQ(MUSIC_GETVOLUME(), c.got) << c.set;
        EXPECT_EQ(Mix_VolumeMusic(-1), c.stored) << c.set;
    }
}

// ---- Songs ------------------------------------------------------------------------------

TEST_F(MusicSdl, ABamSongConvertsOnceIntoTmpdir) {
    MUSIC_INIT();
    // 5000 bytes: a note, then waits and ignored bytes, then the end.
    qeltest::Bytes b;
    b.str("CBMF").u8(0x10).u8(60).u8(0xA0).u8(0x20);
    while (b.size() < 4998) b.u8(0x40);
    b.u8(0x00).u8(0x00);
    const std::string song = file("song3.bam");
    qeltest::write_file(song, b.data());
    EXPECT_EQ(CONVERTED_SONG_NAME(song), TMPDIR + "song3.bam-388.bmd");

    MUSIC_PLAY(song, FORMAT_BAM);
    const std::string bmd = TMPDIR + "song3.bam-388.bmd";
    ASSERT_TRUE(qeltest::file_exists(bmd));
    EXPECT_EQ(TEMPFILES, std::vector<std::string>{bmd});
    EXPECT_NE(MUSIC_SONG, nullptr) << audio.log().log();
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    // Played again: the converted file is used as it is.
    std::vector<uint8_t> marked = qeltest::read_file(bmd);
    marked.push_back(0x00);
    qeltest::write_file(bmd, marked);
    MUSIC_PLAY(song, FORMAT_BAM);
    EXPECT_EQ(qeltest::read_file(bmd), marked);
    EXPECT_EQ(TEMPFILES.size(), 1u);

    // Another song of the same name and length elsewhere is converted anew.
    std::filesystem::create_directory(file("other"));
    b = qeltest::Bytes();
    b.str("CBMF").u8(0x10).u8(72).u8(0xA0).u8(0x20);
    while (b.size() < 4998) b.u8(0x40);
    b.u8(0x00).u8(0x00);
    qeltest::write_file(file("other/song3.bam"), b.data());
    MUSIC_PLAY(file("other/song3.bam"), FORMAT_BAM);
    const std::vector<uint8_t> other = qeltest::read_file(bmd);
    EXPECT_NE(other, marked);
    const uint8_t note72[] = {0x90, 72};
    EXPECT_NE(std::search(other.begin(), other.end(), std::begin(note72), std::end(note72)), other.end());
    EXPECT_EQ(TEMPFILES.size(), 1u);

    // A file of that name that is no song plays nothing, not the old conversion.
    qeltest::write_file(file("other/song3.bam"), std::string(5000, 'x'));
    MUSIC_PLAY(file("other/song3.bam"), FORMAT_BAM);
    EXPECT_FALSE(qeltest::file_exists(bmd));
    EXPECT_EQ(MUSIC_SONG, nullptr);

    MUSIC_CLOSE();
    EXPECT_TRUE(TEMPFILES.empty());
}

TEST_F(MusicSdl, SongsThatCannotBeOpenedOrDecodedLeaveSilence) {
    MUSIC_INIT();
    MUSIC_PLAY(file("missing.ogg"), FORMAT_OGG);
    EXPECT_TRUE(logged(audio.log(), "Could not load song " + file("missing.ogg") +
                                        " (SDL_RWFromFile failed)"));
    qeltest::write_file(file("junk.ogg"), std::string(200, 'j'));
    MUSIC_PLAY(file("junk.ogg"), FORMAT_OGG);
    EXPECT_TRUE(logged(audio.log(), "Could not load song " + file("junk.ogg") + " : "));
    EXPECT_EQ(MUSIC_SONG, nullptr);
    MUSIC_STOP();  // closes the stream the mixer did not take
    EXPECT_EQ(MUSIC_SONG_RW, nullptr);
    EXPECT_FALSE(logged(audio.log(), "caught double-close"));
}

TEST_F(MusicSdl, PauseAndResumeGoThroughTheMixer) {
    MUSIC_INIT();
    MUSIC_PLAY(tone("loop.wav", 0.5), FORMAT_WAV);
    ASSERT_NE(MUSIC_SONG, nullptr) << audio.log().log();
    MUSIC_PAUSE();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    MUSIC_RESUME();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    // The mixer's own volume comes back at the close.
    MUSIC_SETVOLUME(0.25f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
}

TEST_F(MusicSdl, TheStreamGuardClosesOnceAndCatchesASecondClose) {
    SDL_RWops* rw = SAFE_RWOPS(SDL_RWFromFile(tone("g.wav", 0.05).c_str(), "rb"));
    ASSERT_NE(rw, nullptr);
    SAFE_RWOPS_CLOSE(rw);
    SAFE_RWOPS_CLOSE(rw);  // no longer under guard: not closed again
    SDL_RWops* second = SAFE_RWOPS(SDL_RWFromFile(file("g.wav").c_str(), "rb"));
    SDL_RWops copy = *second;
    EXPECT_EQ(SDL_RWclose(second), 0);  // the mixer closing it itself
    EXPECT_EQ(copy.close(&copy), 0);    // a close through a stale copy
    EXPECT_TRUE(logged(audio.log(),
                       "caught double-close of safe_SDL_RWops: maybe failed to use safe_RW_close?"));
    SDL_LUMPRWOPS_DESTRUCTOR();
}

// A looping song reaches the sound card: with the disk driver, what the
// mixer wrote is read back and measured.
TEST(MusicSdlDisk, ALoopingWavSongMakesSound) {
    AudioSandbox audio;
    const std::string raw = audio.dir().file("out.raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv output("SDL_DISKAUDIOFILE", raw.c_str());
    const std::string song = audio.dir().file("song1.wav");
    ASSERT_TRUE(qeltest::make_tone(song, 0.2));
    MUSIC_INIT();
    ASSERT_EQ(MUSIC_STATUS, MUSICON) << audio.log().log();
    MUSIC_SETVOLUME(1.0f);
    MUSIC_PLAY(song, FORMAT_WAV);
    ASSERT_NE(MUSIC_SONG, nullptr) << audio.log().log();
    // The song is 0.2 s long; a second of output means it looped. The mixer
    // writes at the pace of the clock, slower on a loaded machine: wait for
    // the second to be written rather than for a second to pass.
    static std::string written;
    written = raw;
    ASSERT_TRUE(qeltest::wait_until(
        [] {
            std::error_code err;
            const auto size = std::filesystem::file_size(written, err);
            return !err && size >= 22050u * 4;
        },
        20))
        << "less than a second was written";
    MUSIC_CLOSE();
    const std::vector<uint8_t> bytes = qeltest::read_file(raw);
    ASSERT_GT(bytes.size(), 22050u * 4 / 2) << "less than half a second was written";
    EXPECT_EQ(bytes.size() % 4, 0u);
    const std::string sox = qeltest::on_path("sox");
    ASSERT_FALSE(sox.empty()) << "sox is not installed";
    // The second half of the output, long after the first play ended.
    const std::string tail = audio.dir().file("tail.raw");
    const size_t half = bytes.size() / 8 * 4;
    qeltest::write_file(tail, std::vector<uint8_t>(bytes.begin() + (ptrdiff_t)half, bytes.end()));
    const std::string stat = qeltest::program_output(
        {sox, "-t", "raw", "-r", "22050", "-e", "signed", "-b", "16", "-c", "2", tail, "-n", "stat"},
        true);
    EXPECT_GT(qeltest::sox_rms_amplitude(stat), 0.01) << stat;
}

// ---- Sound effects --------------------------------------------------------------------------

bool slot0_done() { return SOUND_PLAYING(0) == NO; }
bool slot15_done() { return SOUND_PLAYING(15) == NO; }

TEST_F(MusicSdl, SixteenPlayingSoundsLeaveNoSlotUntilOneFinishes) {
    SOUND_INIT();
    const std::string loop = tone("loop.wav", 0.5), blip = tone("blip.wav", 0.3);
    for (int i = 0; i < 15; i++) {
        ASSERT_EQ(SOUND_LOAD(loop, 100 + i), i);
        SOUND_PLAY(i, -1, 1.0f);
    }
    ASSERT_EQ(SOUND_LOAD(blip, 115), 15);
    SOUND_PLAY(15, 0, 1.0f);
    // Still all playing (the blip for a short while only, so look at once; it is
    // long enough that a loaded machine's scheduling does not end it between
    // the look and the load).
    const std::string extra = tone("extra.wav", 0.1);
    if (SOUND_PLAYING(15) == YES) {
        EXPECT_EQ(SOUND_LOAD(extra, 7), -1);
        EXPECT_TRUE(logged(audio.log(), "sound_load(\"" + extra +
                                            "\", 7) no more sound slots available"));
    }
    SOUND_STOP(3);
    SOUND_PAUSE(4);  // paused ones are never taken back
    ASSERT_TRUE(qeltest::wait_until(slot15_done, 10));
    const int first = SOUND_LOAD(extra, 7);
    SOUND_PLAY(first, -1, 1.0f);
    const int second = SOUND_LOAD(extra, 8);
    SOUND_PLAY(second, -1, 1.0f);
    EXPECT_TRUE((first == 3 && second == 15) || (first == 15 && second == 3)) << first << second;
    EXPECT_EQ(SOUND_LOAD(extra, 9), -1);
    // A loaded sound that is not playing is taken back too.
    EXPECT_EQ(SOUND_SLOT_WITH_ID(7), first);
    SOUND_STOP(first);
    EXPECT_EQ(SOUND_LOAD(extra, 9), first);
    EXPECT_EQ(SOUND_SLOT_WITH_ID(7), -1);
    EXPECT_EQ(SOUND_SLOT_WITH_ID(115), -1);
    SOUND_RESET();
    EXPECT_EQ(SOUND_SLOTDATA(0), nullptr);
    EXPECT_EQ(SOUND_SLOT_WITH_ID(100), -1);
}

TEST_F(MusicSdl, PlayingAPlayingSlotOnlyChangesItsVolumeAndAPausedOneResumes) {
    SOUND_INIT();
    const int slot = SOUND_LOAD(tone("long.wav", 2.0), 5);
    ASSERT_EQ(slot, 0);
    SOUND_PLAY(slot, 0, 0.5f);
    EXPECT_EQ(SOUND_PLAYING(slot), YES);
    EXPECT_EQ(Mix_Volume(slot, -1), 64);
    SOUND_PLAY(slot, 0, 0.8f);  // 102.4
    EXPECT_EQ(Mix_Volume(slot, -1), 102);
    EXPECT_FLOAT_EQ(SOUND_GETVOLUME(slot), 102 / 128.0f);
    EXPECT_EQ(Mix_Playing(slot), 1);
    SOUND_PAUSE(slot);
    EXPECT_EQ(Mix_Paused(slot), 1);
    EXPECT_EQ(SOUND_SLOTDATA(slot)->PAUSED, YES);
    SOUND_PLAY(slot, 0, 0.25f);
    EXPECT_EQ(Mix_Paused(slot), 0);
    EXPECT_EQ(SOUND_SLOTDATA(slot)->PAUSED, NO);
    EXPECT_EQ(Mix_Volume(slot, -1), 32);
    SOUND_STOP(slot);
    EXPECT_EQ(SOUND_PLAYING(slot), NO);
    EXPECT_EQ(Mix_Playing(slot), 0);
}

TEST_F(MusicSdl, AShortSoundPlayedOverAndOverNeverStaysPlaying) {
    SOUND_INIT();
    ASSERT_EQ(SOUND_LOAD(tone("tick.wav", 0.01), 1), 0);
    for (int i = 0; i < 200; i++) {
        SOUND_PLAY(0, 0, 1.0f);
        std::this_thread::sleep_for(std::chrono::microseconds(500 + (i % 7) * 300));
    }
    EXPECT_TRUE(qeltest::wait_until(slot0_done, 10));
    EXPECT_EQ(Mix_Playing(0), 0);
}

TEST_F(MusicSdl, SlotCallsOutsideTheirRangeAndOnEmptySlots) {
    SOUND_INIT();
    qeltest::ReportCapture reports;
    SOUND_PLAY(-1, 0, 1.0f);
    SOUND_PAUSE(-1);
    SOUND_STOP(-1);
    SOUND_SETVOLUME(-1, 1.0f);
    EXPECT_EQ(SOUND_GETVOLUME(-1), 0.0f);
    EXPECT_EQ(SOUND_PLAYING(-1), NO);
    EXPECT_EQ(SOUND_SLOTDATA(16), nullptr);
    EXPECT_EQ(SOUND_LASTSLOT(), 15);
    EXPECT_TRUE(reports.all().empty()) << reports.text();
    SOUND_PLAY(2, 0, 1.0f);
    EXPECT_TRUE(logged(audio.log(), "sound_play: not loaded")) << audio.log().log();
    // Files that are no sound, or no file.
    EXPECT_EQ(SOUND_LOAD("", 1), -1);
    EXPECT_EQ(SOUND_LOAD(file("none.wav"), 1), -1);
    qeltest::write_file(file("junk.wav"), std::string(100, 'j'));
    EXPECT_EQ(SOUND_LOAD(file("junk.wav"), 1), -1);
    EXPECT_TRUE(logged(audio.log(), "Couldn't Mix_LoadWAV " + file("junk.wav")));
    EXPECT_EQ(SOUND_LOAD(nullptr, 1), -1);
    EXPECT_EQ(SOUND_SLOTDATA(0), nullptr);
    // A slot's listing names its fields.
    ASSERT_EQ(SOUND_LOAD(tone("x.wav", 0.05), 42), 0);
    EXPECT_NE(SFX_SLOT_INFO(0).find("effect 42"), std::string::npos) << SFX_SLOT_INFO(0);
    SOUND_FREE(42);
    EXPECT_EQ(SOUND_SLOTDATA(0), nullptr);
}

TEST_F(MusicSdl, TheModuleSettingsMenuNeedsModPlug) {
    MUSIC_INIT();
    MUSIC_GET_INFO();
    // This mixer plays modules through MikMod: there are no ModPlug settings.
    EXPECT_EQ(MUSIC_SETTINGS_MENU(), NO);
}

}  // namespace
