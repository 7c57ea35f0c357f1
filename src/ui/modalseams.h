// What the modal screens of the menus and of the script interpreter (the
// dialogs, the help viewer, the script error screen and the stuck-script
// dialog) ask of the floors above them: the slice editor and the script
// debugger of the developer tools, and map mode's slice tree, automated-test
// run and test play. Those floors fill modal_hooks at start-up; until they
// do, each call does the least harm (noted beside it). The file browser is
// reached through BROWSE (gamedata/uiseams.h, ui_hooks.browse: "" until the
// browser is there). Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct Slice;

struct ModalHooks {
    // The modal slice editor on the tree at root; filename names the
    // collection file edited in place ("" none). The editor may delete and
    // add slices of the tree: the caller looks its parts up again afterwards.
    // The developer tools fill it (install_tool_hooks). Default: nothing opens.
    void (*slice_editor)(Slice*& root, int32_t group, const std::string& filename, bool recursive,
                         bool privileged) = nullptr;
    // The interactive script debugger; mode is the game state's DEBUG_SCRIPTS.
    // Default: nothing opens.
    void (*scriptwatcher)(int32_t& mode, bool drawloop) = nullptr;
    // The root of map mode's slice tree. Default: none (null).
    Slice* (*game_slice_root)() = nullptr;
    // An automated-test run ("autotest"), its checkpoint screenshot, and test
    // play under the editor. Defaults: NO, nothing, NO.
    bool (*autotestmode)() = nullptr;
    void (*write_checkpoint)() = nullptr;
    bool (*running_as_slave)() = nullptr;
};
extern ModalHooks modal_hooks;

// The calls through modal_hooks, with their defaults.
void open_slice_editor(Slice*& root, int32_t group, const std::string& filename, bool recursive,
                       bool privileged);
void open_script_debugger(int32_t& mode, bool drawloop);
Slice* game_slice_root();
bool autotest_mode();
void write_checkpoint();
bool running_as_slave();
