// The music and sound-effect commands: every effect played is recorded, and
// the sound effects themselves play on the mixer's dummy driver from tones
// made by sox.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "backends/audiofile.h"
#include "foundation/array.h"
#include "gamedata/genwords.h"
#include "scriptcommands/scriptcommands_testing.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "support/audio.h"

namespace cmdtest {
namespace {

// Ids that call() takes for the music and sound-effect commands.
enum : int32_t {
    cmdPlaySong = 28,
    cmdStopSong = 29,
    cmdGetVolume = 187,
    cmdSetVolume = 188,
    cmdLoadSound = 195,
    cmdFreeSound = 196,
    cmdPlaySound = 197,
    cmdPauseSound = 198,
    cmdStopSound = 199,
    cmdCurrentSong = 203,
    cmdSoundIsPlaying = 236,
    cmdSoundSlots = 237,
    cmdSuspendMapMusic = 256,
    cmdResumeMapMusic = 257,
};

struct Played {
    int32_t sfx, loopcount;
    bool operator==(const Played&) const = default;
};

// The commands work on globals that outlive a test, so both SetUp and TearDown put the slots, the
// slot mode and the song state back to a known start.
class SoundCommands : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        played().clear();
        // The lambda captures nothing and reaches the list through the static played(). That list
        // also survives from test to test, hence the clear above.
        audiofile_hooks.sfx_played = [](int32_t num, int32_t loopcount, float) { played().push_back({num, loopcount}); };
        // The last valid effect number, so 0 to 20 can be played and 21 is the first that cannot.
        GEN[genLastSfx] = 20;
        BACKCOMPAT_SOUND_SLOT_MODE = false;
        // A slot holds the effect number plus one, which leaves 0 to mean empty.
        for (int32_t& s : BACKCOMPAT_SOUND_SLOTS) s = 0;
    }
    void TearDown() override {
        RESETSFX();
        BACKCOMPAT_SOUND_SLOT_MODE = false;
        for (int32_t& s : BACKCOMPAT_SOUND_SLOTS) s = 0;
        PRESENTSONG = -1;
        GAM.MUSIC_CHANGE_DELAY = GAM.DELAYED_MUSIC = 0;
        CommandTest::TearDown();
    }
    static std::vector<Played>& played() {
        static std::vector<Played> p;
        return p;
    }
    // Initialised when the fixture is constructed, before SetUp installs its own hook, so what it
    // saves is the earlier set of hooks.
    qeltest::ScopedHooks<AudiofileHooks> saved_audio_{audiofile_hooks};
};

TEST_F(SoundCommands, OldSoundSlots) {
    EXPECT_EQ(call(cmdSoundSlots), 0);
    EXPECT_EQ(call(cmdPlaySound, {3, 0, 0}), YES) << "outside slot mode the id is the effect";
    // The first load switches slot mode on. From here id 3 means slot 3, which plays effect 12,
    // and the slot count goes from 0 to 8.
    EXPECT_EQ(call(cmdLoadSound, {3, 12}), 0);
    EXPECT_EQ(call(cmdSoundSlots), 8);
    EXPECT_EQ(call(cmdPlaySound, {3, 0, 0}), YES);
    EXPECT_EQ(call(cmdPlaySound, {9, 1, 0}), YES) << "any other id is effect 0";
    EXPECT_EQ(call(cmdPlaySound, {4, 0, 0}), 0) << "an empty slot";
    call(cmdFreeSound, {3});
    EXPECT_EQ(call(cmdPlaySound, {3, 0, 0}), 0);
    EXPECT_EQ(call(cmdSoundSlots), 8) << "slot mode stays on";
    // Slots run from 0 to 7, so both loads are ignored without a report. Playing id 8 then gives
    // effect 0, as 9 did, and not the 5 that was offered.
    call(cmdLoadSound, {8, 5});
    call(cmdLoadSound, {-1, 5});
    EXPECT_EQ(call(cmdPlaySound, {8, 0, 0}), YES);
    call(cmdLoadSound, {2, INT_MAX});  // the slot's effect + 1 held to 32 bits
    EXPECT_EQ(call(cmdPlaySound, {2, 0, 0}), 0);
    // In order: effect 3 before slot mode, 12 through slot 3, 0 for id 9 with a loop argument of 1
    // recorded as -1, and 0 for id 8. The calls that returned 0 recorded nothing.
    EXPECT_EQ(played(), (std::vector<Played>{{3, 0}, {12, 0}, {0, -1}, {0, 0}}));
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(SoundCommands, EffectNumbersOutsideTheGameDoNothing) {
    // One past the last effect, one below the first, and the largest value, for which adding one
    // would overflow.
    for (int32_t id : {21, -1, INT_MAX}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(call(cmdPlaySound, {id, 0, 0}), 0);
        EXPECT_EQ(call(cmdPauseSound, {id}), 0);
        EXPECT_EQ(call(cmdStopSound, {id}), 0);
        EXPECT_EQ(call(cmdSoundIsPlaying, {id}), 0);
    }
    EXPECT_TRUE(played().empty());
    // pausesound and stopsound take the number as given, also in slot mode.
    call(cmdLoadSound, {3, 12});
    EXPECT_EQ(call(cmdStopSound, {12}), YES);
    EXPECT_EQ(call(cmdPauseSound, {12}), YES);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(SoundCommands, EffectsPlayAndStop) {
    const std::string scripts_tmpdir = TMPDIR;
    AudioSandbox audio;
    TMPDIR = scripts_tmpdir;  // where the test's scripts are
    audiofile_hooks.workingdir = &WORKINGDIR;
    // Effects are found in the working directory as sfx followed by the number, so both files must
    // exist before they are played.
    ASSERT_TRUE(make_tone(WORKINGDIR + "/sfx3.wav", 2.0));
    ASSERT_TRUE(make_tone(WORKINGDIR + "/sfx12.wav", 2.0));
    SETUPMUSIC();
    ASSERT_EQ(MUSIC_STATUS, MUSICON);
    EXPECT_EQ(call(cmdPlaySound, {3, 1, 0}), YES);

    // The answer for a playing effect is only required to be nonzero, hence EXPECT_NE and not a
    // comparison with YES.
    EXPECT_NE(call(cmdSoundIsPlaying, {3}), 0);
    EXPECT_EQ(call(cmdSoundIsPlaying, {12}), 0);
    EXPECT_EQ(call(cmdStopSound, {3}), YES);
    EXPECT_EQ(call(cmdSoundIsPlaying, {3}), 0);
    // soundisplaying translates through the slots.
    call(cmdLoadSound, {0, 12});
    // The load has switched slot mode on, so 0 here is slot 0, which plays effect 12.
    call(cmdPlaySound, {0, 1, 0});
    EXPECT_NE(call(cmdSoundIsPlaying, {0}), 0);
    EXPECT_EQ(call(cmdSoundIsPlaying, {12}), 0) << "12 is not a slot";
    RESETSFX();
    CLOSEMUSIC();
}

TEST_F(SoundCommands, Songs) {
    PRESENTSONG = 4;
    GAM.MUSIC_CHANGE_DELAY = 5;
    GAM.DELAYED_MUSIC = 6;
    // While a change is pending, the song that is waiting (6) is reported and not the one in
    // PRESENTSONG (4).
    EXPECT_EQ(call(cmdCurrentSong), 6) << "the queued change";
    // Song 4 is already the present one, yet asking for it still cancels the pending change to 6.
    call(cmdPlaySong, {4});
    EXPECT_EQ(GAM.MUSIC_CHANGE_DELAY, 0);
    EXPECT_EQ(PRESENTSONG, 4);
    EXPECT_EQ(call(cmdCurrentSong), 4);
    call(cmdPlaySong, {7});
    EXPECT_EQ(PRESENTSONG, 7);
    // Stopping must cancel a pending change too, or the waiting song would start after the stop.
    // -1 stands for no song.
    GAM.MUSIC_CHANGE_DELAY = 3;
    call(cmdStopSong);
    EXPECT_EQ(PRESENTSONG, -1);
    EXPECT_EQ(GAM.MUSIC_CHANGE_DELAY, 0);
    EXPECT_EQ(call(cmdCurrentSong), -1);
}

TEST_F(SoundCommands, MusicVolumeOnTheScriptsScale) {
    struct Case {
        int32_t set, get;
    };
    // Volumes are held to 0 to 255: 300 comes back as 255 and -4 as 0. 128 must return exactly,
    // which would show up a loss in converting to the mixer's volume and back.
    for (const Case& c : {Case{300, 255}, Case{-4, 0}, Case{128, 128}, Case{255, 255}}) {
        SCOPED_TRACE(c.set);
        call(cmdSetVolume, {c.set});
        EXPECT_EQ(call(cmdGetVolume), c.get);
    }
}

TEST_F(SoundCommands, MapMusicSuspension) {
    // Starting from 0 lets the checks compare the whole word, so they also show that suspending
    // sets bit 9 (512) and no other.
    GEN[genSuspendBits] = 0;
    call(cmdSuspendMapMusic);
    EXPECT_EQ(GEN[genSuspendBits], 1 << 9);
    call(cmdResumeMapMusic);
    EXPECT_EQ(GEN[genSuspendBits], 0);
}

}  // namespace
}  // namespace cmdtest
