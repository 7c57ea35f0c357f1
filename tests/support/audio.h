// For the tests of the music backend and the audio front end: the mixer's
// module state back to program start around each test, TMPDIR pointing into
// the test's own folder, and sound files made by sox.
#pragma once

#include <string>

#include "backends/audiofile.h"
#include "backends/music_sdl.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/scoped_hooks.h"

namespace qeltest {

class AudioSandbox {
  public:
    AudioSandbox();
    ~AudioSandbox();
    AudioSandbox(const AudioSandbox&) = delete;
    AudioSandbox& operator=(const AudioSandbox&) = delete;

    const TempDir& dir() const { return dir_; }
    LogSandbox& log() { return log_; }

  private:
    TempDir dir_;
    LogSandbox log_;
    std::string saved_tmpdir_, saved_gfxbackend_;
    ScopedHooks<AudiofileHooks> audiofile_{audiofile_hooks, AudiofileHooks{}};
    ScopedHooks<MusicSdlHooks> music_{music_sdl_hooks, MusicSdlHooks{}};
};

// Writes a 22050 Hz 16-bit stereo sine tone of the given length with sox;
// false (and a test failure naming the tool) when sox is missing or fails.
bool make_tone(const std::string& path, double seconds, int hertz = 440);

// Waits, in short naps, until done() holds; false after about seconds.
bool wait_until(bool (*done)(), double seconds);

}  // namespace qeltest
