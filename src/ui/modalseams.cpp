/*
 * Forwards each request to the matching function pointer in modal_hooks after testing it for null,
 * so an unfilled hook gives no action, a null root or false instead of a call through a null
 * pointer.
 */
#include "ui/modalseams.h"

ModalHooks modal_hooks;

void open_slice_editor(Slice*& root, int32_t group, const std::string& filename, bool recursive,
                       bool privileged) {
    if (modal_hooks.slice_editor) modal_hooks.slice_editor(root, group, filename, recursive, privileged);
}

void open_script_debugger(int32_t& mode, bool drawloop) {
    if (modal_hooks.scriptwatcher) modal_hooks.scriptwatcher(mode, drawloop);
}

Slice* game_slice_root() {
    return modal_hooks.game_slice_root ? modal_hooks.game_slice_root() : nullptr;
}

bool autotest_mode() {
    return modal_hooks.autotestmode && modal_hooks.autotestmode();
}

void write_checkpoint() {
    if (modal_hooks.write_checkpoint) modal_hooks.write_checkpoint();
}

bool running_as_slave() {
    return modal_hooks.running_as_slave && modal_hooks.running_as_slave();
}
