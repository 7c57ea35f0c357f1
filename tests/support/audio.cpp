/*
 * Isolates tests that share the audio backend's global variables, and supplies tones and a polling
 * wait. The sandbox resets those globals on construction and again on destruction, so a test
 * neither inherits nor leaves behind a playing state.
 */
#include "support/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backends/audiofile.h"
#include "backends/backends.h"
#include "backends/music_sdl.h"
#include "foundation/folders.h"
#include "support/child_process.h"

namespace qeltest {

namespace {

void reset_audio_state() {
    CLOSEMUSIC();
    MUSIC_STATUS = MUSICOFF;  // an earlier failure is final only within one test
    MUSIC_VOL = 64;
    ORIG_VOL = -1;
    SUPPORTED_FORMATS = 0;
    RETAKE_SLOT = 0;
    GLOBAL_SFX_VOLUME = 1.0f;
}

}  // namespace

AudioSandbox::AudioSandbox() : saved_tmpdir_(TMPDIR), saved_gfxbackend_(GFXBACKEND) {
    reset_audio_state();
    TMPDIR = dir_.path().string() + "/";
}

AudioSandbox::~AudioSandbox() {
    // Runs before the members are destroyed, so the music is closed while the sandbox's hooks, log
    // and folder still exist.
    reset_audio_state();
    TMPDIR = saved_tmpdir_;
    GFXBACKEND = saved_gfxbackend_;
}

bool make_tone(const std::string& path, double seconds, int hertz) {
    const std::string sox = on_path("sox");
    if (sox.empty()) {
        ADD_FAILURE() << "sox is not installed";
        return false;
    }
    const int rc = run_program({sox, "-n", "-r", "22050", "-c", "2", "-b", "16", path, "synth",
                                std::to_string(seconds), "sine", std::to_string(hertz)},
                               "/");
    if (rc != 0) ADD_FAILURE() << "sox could not write " << path;
    return rc == 0;
}

bool wait_until(bool (*done)(), double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so even a zero timeout gives done() one chance,
    // and a success during the last nap still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace qeltest
