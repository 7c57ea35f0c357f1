// Recording the keyboard and typed text of a run to a ".qelkeys" file and
// playing it back tick for tick with the random generator reseeded to the
// recorded seed; the replay hotkeys and menu. Main thread only.
//
// File layout (little-endian, no padding): "QELMARINkeys", int32 version 4,
// double seed; then one record per tick with key activity: int32 tick,
// uint8 ms, uint8 n, n × (uint8 scancode, uint8 state bits), uint8 text
// length, the text bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backends/input.h"
#include "foundation/errors.h"

struct RECORDSTATE {
    int32_t file = -1;  // file number, -1 none
    bool active = false;
    bool paused = false;  // active is false meanwhile
    int32_t tick = -1;    // last tick counted
    bool debug = false;
    KEYBOARDSTATE last_kb;  // the keyboard as of the last record
};

struct REPLAYSTATE {
    bool active = false;
    bool paused = false;
    std::string filename;
    int32_t file = -1;
    int32_t tick = -1;      // ticks replayed so far
    int64_t fpos = 0;       // position of the last record header read
    int32_t nexttick = -1;  // the record read ahead, -1 none
    int32_t next_tick_ms = 55;
    bool debug = false;
    int32_t length_ticks = 0;
    int32_t length_ms = 0;
    int32_t play_position_ms = 0;
    int32_t repeat_count = 0;  // how many plays
    int32_t repeats_done = 0;
};

extern RECORDSTATE RECORD;
extern REPLAYSTATE REPLAY;

constexpr int32_t QELKEYS_VERSION = 4;

void START_RECORDING_INPUT(const std::string& filename);
void STOP_RECORDING_INPUT(const std::string& msg = "", ErrorLevel errorlevel = errInfo);
void PAUSE_RECORDING_INPUT();
void RESUME_RECORDING_INPUT();
void RECORD_INPUT_TICK();

void START_REPLAYING_INPUT(const std::string& filename, int32_t num_repeats = 1);
void STOP_REPLAYING_INPUT(const std::string& msg = "", ErrorLevel errorlevel = errInfo);
void PAUSE_REPLAYING_INPUT();
void RESUME_REPLAYING_INPUT();
void RESTART_REPLAYING_INPUT();
void LOAD_REPLAY_HEADER();
void READ_REPLAY_LENGTH();
void REPLAY_INPUT_TICK();

void REPLAY_CONTROLS();
void REPLAY_MENU();

// Seams to the menus and overlays above. A null member does nothing (or the
// default noted).
struct ReplayHooks {
    // The choice box: the chosen index, or escchoice when cancelled.
    // Default: escchoice.
    int (*multichoice)(const std::string& caption, const std::vector<std::string>& choices,
                       int defaultchoice, int escchoice) = nullptr;
    // A help page by name.
    void (*show_help)(const std::string& helpkey) = nullptr;
    // Hides every overlay (around the replay help page).
    void (*hide_overlays)() = nullptr;
    // The normal palette around the replay menu, and back.
    void (*ensure_normal_palette)() = nullptr;
    void (*restore_previous_palette)() = nullptr;
};
extern ReplayHooks replay_hooks;
