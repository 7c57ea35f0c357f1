// The developer tools' seam of the script commands: the debug menu and the
// sending of a save to the game's author belong to the tools floor above this
// one, which fills these members when it is built in. A null member runs the
// default noted beside it. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct SystemCommandHooks {
    // The modal debug menu. Default: a debug line only.
    void (*debug_menu)() = nullptr;
    // Sends save slot saveslot (from 0; -1 the game being played) to the
    // game's author. Default: the debug line "emailsavegame: not supported on
    // this platform".
    void (*email_save_to_developer)(int32_t saveslot, const std::string& prefix, const std::string& subject,
                                    const std::string& message) = nullptr;
};
extern SystemCommandHooks system_command_hooks;

// The hooks, or their defaults. In a namespace because the tools floor's
// routines that fill the hooks bear the same names.
namespace scriptcommands {
void DEBUG_MENU();
void EMAIL_SAVE_TO_DEVELOPER(int32_t saveslot, const std::string& prefix, const std::string& subject,
                             const std::string& message);
}  // namespace scriptcommands
