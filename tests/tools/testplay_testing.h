// Shared by the in-process tests of test play: the map-screen fixture, the
// editor's end of a connected channel pair (MASTER_CHANNEL is the player's),
// RUNNING_AS_SLAVE on, MODIFIED_LUMPS empty, the reload modes at their
// start-up values, and every service of live_reload_services replaced by a
// recorder: each call appends one line to calls(), the dialogs answer from
// queues, and the exit throws ProgramExit.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/os_posix.h"
#include "game/game.h"
#include "game/game_maps.h"
#include "game/mapscreen_testing.h"
#include "support/fixtures.h"
#include "support/scoped_hooks.h"
#include "tools/editorlink.h"

namespace testplaytest {

struct ProgramExit {
    bool fade = false;
    int32_t code = 0;
};

inline std::vector<std::string> CALLS;
inline std::deque<bool> YESNO_ANSWERS;
inline std::deque<int32_t> PICKSAVE_ANSWERS;
// What the question and the script reload run after recording: a nested pass.
inline void (*DURING)() = nullptr;

inline testplay::LiveReloadServices recording_services() {
    testplay::LiveReloadServices s{};
    s.music_stop = [] { CALLS.push_back("MUSIC_STOP"); };
    s.stopsong = [] { CALLS.push_back("STOPSONG"); };
    s.playsongnum = [](int32_t n) { CALLS.push_back("PLAYSONGNUM " + std::to_string(n)); };
    s.wrappedsong = [](int32_t n) { CALLS.push_back("WRAPPEDSONG " + std::to_string(n)); };
    s.palette16_update_cache = [](const std::string& f, int32_t n) {
        CALLS.push_back("PALETTE16_UPDATE_CACHE " + f + " " + std::to_string(n));
    };
    s.sprite_update_cache = [](int32_t t) { CALLS.push_back("SPRITE_UPDATE_CACHE " + std::to_string(t)); };
    s.freesfx = [](int32_t n) { CALLS.push_back("FREESFX " + std::to_string(n)); };
    s.setpal_master = [] { CALLS.push_back("SETPAL"); };
    s.loaduicolors = [](int32_t p) { CALLS.push_back("LOADUICOLORS " + std::to_string(p)); };
    s.apply_game_window_settings = [] { CALLS.push_back("APPLY_GAME_WINDOW_SETTINGS"); };
    s.set_speedcontrol = [] { CALLS.push_back("SET_SPEEDCONTROL"); };
    s.set_animation_framerate = [](int32_t ms) { CALLS.push_back("SET_ANIMATION_FRAMERATE " + std::to_string(ms)); };
    s.reload_scripts = [](bool full) {
        CALLS.push_back(std::string("RELOAD_SCRIPTS ") + (full ? "YES" : "NO"));
        if (DURING) DURING();
    };
    s.yesno = [](const std::string& q, bool, bool) {
        CALLS.push_back("YESNO " + q);
        if (DURING) DURING();
        const bool a = !YESNO_ANSWERS.empty() && YESNO_ANSWERS.front();
        if (!YESNO_ANSWERS.empty()) YESNO_ANSWERS.pop_front();
        return a;
    };
    s.pop_warning = [](const std::string& m) { CALLS.push_back("POP_WARNING " + m); };
    s.notification = [](const std::string& m) {
        CALLS.push_back("NOTIFICATION " + m);
        return 0;
    };
    s.picksave = [] {
        CALLS.push_back("PICKSAVE");
        const int32_t a = PICKSAVE_ANSWERS.empty() ? -1 : PICKSAVE_ANSWERS.front();
        if (!PICKSAVE_ANSWERS.empty()) PICKSAVE_ANSWERS.pop_front();
        return a;
    };
    s.savegame = [](int32_t slot, const std::string& prefix) {
        CALLS.push_back("SAVEGAME " + std::to_string(slot) + " \"" + prefix + "\"");
        return true;
    };
    s.prepare_map = [](bool afterbat, bool afterload) {
        CALLS.push_back(std::string("PREPARE_MAP ") + (afterbat ? "YES" : "NO") + " " + (afterload ? "YES" : "NO"));
    };
    s.exitprogram = [](bool fade, int32_t code) {
        CALLS.push_back("EXITPROGRAM " + std::to_string(code));
        throw ProgramExit{fade, code};
    };
    return s;
}

inline void default_reload_modes() {
    LUMP_RELOADING = LUMPRELOADOPTIONS{};
    for (LUMPRELOADSTATE* p : {&LUMP_RELOADING.GMAP, &LUMP_RELOADING.MAPTILES, &LUMP_RELOADING.PASSMAP,
                               &LUMP_RELOADING.FOEMAP, &LUMP_RELOADING.ZONEMAP, &LUMP_RELOADING.NPCD,
                               &LUMP_RELOADING.ZVP})
        p->MODE = 1;
    LUMP_RELOADING.NPCL.MODE = -1;
}

// The editor's end of a channel pair whose other end is MASTER_CHANNEL.
class EditorEnd {
  public:
    EditorEnd() { connect(); }
    ~EditorEnd() {
        channel_close(MASTER_CHANNEL);
        channel_close(channel);
    }
    EditorEnd(const EditorEnd&) = delete;
    EditorEnd& operator=(const EditorEnd&) = delete;

    void connect() {
        channel_close(channel);
        channel_close(MASTER_CHANNEL);
        const std::string path = sockets_.file("editor.sock");
        ASSERT_TRUE(channel_open_server(channel, path));
        ASSERT_TRUE(channel_open_client(MASTER_CHANNEL, path));
        ASSERT_TRUE(channel_wait_for_client_connection(channel, 3000));
    }
    // The editor writes lines; the bytes are in the socket once this returns.
    void send(const std::vector<std::string>& lines) {
        for (const std::string& l : lines) ASSERT_TRUE(channel_write_line(channel, l));
    }
    // The lines the player wrote back, waiting up to seconds for the first.
    std::vector<std::string> replies(double seconds = 0.5) {
        std::vector<std::string> out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string line;
        while (channel) {
            if (channel_input_line(channel, line)) {
                out.push_back(line);
                continue;
            }
            if (!out.empty() || std::chrono::steady_clock::now() > until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return out;
    }

    IPCChannel channel = nullptr;

  private:
    qeltest::TempDir sockets_;
};

// Test play for one test: RUNNING_AS_SLAVE on, MODIFIED_LUMPS empty, the
// modes at their start-up values, the recorders in place; all put back.
class TestPlaySetup {
  public:
    TestPlaySetup() : saved_slave_(RUNNING_AS_SLAVE) {
        CALLS.clear();
        YESNO_ANSWERS.clear();
        PICKSAVE_ANSWERS.clear();
        DURING = nullptr;
        MODIFIED_LUMPS.clear();
        default_reload_modes();
        RUNNING_AS_SLAVE = true;
    }
    ~TestPlaySetup() {
        RUNNING_AS_SLAVE = saved_slave_;
        MODIFIED_LUMPS.clear();
        LUMP_RELOADING = LUMPRELOADOPTIONS{};
        DURING = nullptr;
    }
    TestPlaySetup(const TestPlaySetup&) = delete;
    TestPlaySetup& operator=(const TestPlaySetup&) = delete;

  private:
    bool saved_slave_;
    qeltest::ScopedHooks<testplay::LiveReloadServices> services_{testplay::live_reload_services,
                                                                  recording_services()};
};

inline std::vector<std::string> take_calls() {
    std::vector<std::string> out;
    out.swap(CALLS);
    return out;
}

// The lines of a log text since the last call, without their time stamps.
class LogReader {
  public:
    std::vector<std::string> new_lines(const std::string& log) {
        const std::vector<std::string> lines = qeltest::log_lines(log);
        std::vector<std::string> out;
        for (size_t i = seen_; i < lines.size(); i++) {
            // " 12.3  text": the seconds since start, two blanks, the text.
            const size_t at = lines[i].find("  ");
            out.push_back(at == std::string::npos ? lines[i] : lines[i].substr(at + 2));
        }
        seen_ = lines.size();
        return out;
    }

  private:
    size_t seen_ = 0;
};

// The map-screen fixture under test play, with the editor's end.
class TestPlayTest : public maptest::MapScreenTest {
  protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        setup_ = std::make_unique<TestPlaySetup>();
        editor_ = std::make_unique<EditorEnd>();
    }
    void TearDown() override {
        editor_.reset();
        setup_.reset();
        MapScreenTest::TearDown();
    }
    void connect() { editor_->connect(); }
    void send(const std::vector<std::string>& lines) { editor_->send(lines); }
    std::vector<std::string> replies(double seconds = 0.5) { return editor_->replies(seconds); }
    static std::vector<std::string> take_calls() { return testplaytest::take_calls(); }
    std::vector<std::string> new_log_lines() { return reader_.new_lines(log_.log()); }
    IPCChannel& editor_channel() { return editor_->channel; }

  private:
    std::unique_ptr<TestPlaySetup> setup_;
    std::unique_ptr<EditorEnd> editor_;
    LogReader reader_;
};

}  // namespace testplaytest
