// Test play under the editor: the player's side of the line protocol over
// MASTER_CHANNEL (the three opening lines, then the editor's messages and the
// player's two kinds of reply), the version warning, and the question that
// ends a run whose link is gone. The modified lumps the editor reports collect
// in MODIFIED_LUMPS for the reload passes (livereload.h, mapreload.h).
//
// The names of these modules live in namespace testplay: the game floor's
// seams (game/gameseams.h) that call them through its hooks carry the same
// names. Everything runs on the main thread; the channel is polled, never
// waited on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testplay {

// The player's own version text and the protocol version it speaks.
extern const char* const GAME_VERSION_TEXT;  // "QELMARIN wip 20190411"
extern const char* const PROTOCOL_VERSION;   // "4"
// The editor's version text from the opening lines; "<unknown>" when it sent none.
extern std::string VELKOR_VERSION;

// The services of the lower floors that the editor link and the reload passes
// call, starting as the real ones: tests stand in for music, the sprite and
// palette caches, sound effects, the dialogs, saving and the exit with
// recorders. Main thread only.
struct LiveReloadServices {
    void (*music_stop)();
    void (*stopsong)();
    void (*playsongnum)(int32_t song);
    void (*wrappedsong)(int32_t song);
    void (*palette16_update_cache)(const std::string& file, int32_t num);
    void (*sprite_update_cache)(int32_t sprtype);
    void (*freesfx)(int32_t num);
    // SETPAL of MASTER, after the palette was loaded into it.
    void (*setpal_master)();
    void (*loaduicolors)(int32_t palnum);
    void (*apply_game_window_settings)();
    void (*set_speedcontrol)();
    void (*set_animation_framerate)(int32_t ms);
    void (*reload_scripts)(bool force_full_message);
    bool (*yesno)(const std::string& question, bool defaultval, bool escval);
    void (*pop_warning)(const std::string& msg);
    int32_t (*notification)(const std::string& msg);
    int32_t (*picksave)();
    bool (*savegame)(int32_t slot, const std::string& prefix);
    void (*prepare_map)(bool afterbat, bool afterload);
    // Ends the program; a test's stand-in throws instead.
    void (*exitprogram)(bool need_fade_out, int32_t errorout);
};
extern LiveReloadServices live_reload_services;

// Reads the three opening lines; a bad or missing one is a fatal error (exit
// code 1). True once all three were taken; SOURCERPG, WORKINGDIR and
// VELKOR_VERSION are then set and the working folder is read-only.
bool HANDSHAKE_WITH_MASTER();
// What is wrong with opening line n (1 to 3), "" when nothing: the fatal
// text HANDSHAKE_WITH_MASTER ends with. A good line sets what it carries.
std::string HANDSHAKE_LINE_FAULT(int32_t n, const std::string& line);
[[noreturn]] void WRONG_SPAWNED_VERSION_FATAL_ERROR();
// A warning (play goes on) when the editor's version text differs from ours.
void CHECK_GAME_VELKOR_VERSIONS_MATCH();
// Reads and acts on every waiting line; a nested call returns at once. A link
// that is gone leads to the lost-connection question, which ends the program.
void RECEIVE_FILE_UPDATES();
// The last step of every input update: the general reload pass while a game
// is in play under the editor.
void GLOBAL_SETKEYS_HOOK();

// Sets a re-entry flag for its scope; the flag is clear again however the
// scope is left.
class ReentryGuard {
  public:
    explicit ReentryGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~ReentryGuard() { flag_ = false; }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

  private:
    bool& flag_;
};

// The editor's line with trailing spaces cut, split at every single space.
std::vector<std::string> SPLIT_EDITOR_LINE(const std::string& line);

}  // namespace testplay

// Fills the hooks of the floors below with the editor link and both reload passes.
void install_editor_link_hooks();
