// The editor's lines come from another program. The input is split into
// lines: the first three go through the opening lines' checks until one
// fails, the rest arrive on a channel as the editor's messages and are read
// by the message reader. The last byte decides
// whether the editor then hangs up (the lost-connection question, answered No).
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/errors.h"
#include "foundation/os_posix.h"
#include "fuzz/fuzz_scratch.h"
#include "game/game.h"
#include "game/game_maps.h"
#include "gamedata/opengame.h"
#include "tools/editorlink.h"

namespace {

struct Exit {};

void quiet_services() {
    testplay::LiveReloadServices& s = testplay::live_reload_services;
    s.music_stop = s.stopsong = s.setpal_master = s.apply_game_window_settings = s.set_speedcontrol = [] {};
    s.playsongnum = s.wrappedsong = s.sprite_update_cache = s.freesfx = s.loaduicolors = [](int32_t) {};
    s.set_animation_framerate = [](int32_t) {};
    s.palette16_update_cache = [](const std::string&, int32_t) {};
    s.reload_scripts = [](bool) {};
    s.yesno = [](const std::string&, bool, bool) { return false; };
    s.pop_warning = [](const std::string&) {};
    s.notification = [](const std::string&) { return 0; };
    s.picksave = [] { return -1; };
    s.savegame = [](int32_t, const std::string&) { return false; };
    s.prepare_map = [](bool, bool) {};
    s.exitprogram = [](bool, int32_t) { throw Exit{}; };
    error_hooks.showerror_internal = [](void*, const std::string&, bool, bool) {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The replies echo the input: a few lines of it stay below what the
    // socket holds unread, however long.
    if (size > 16384) return 0;
    static const bool ready = [] {
        quiet_services();
        RUNNING_AS_SLAVE = true;
        GAME = fuzzscratch::folder() + "/fuzz";
        return true;
    }();
    (void)ready;
    const std::string input(reinterpret_cast<const char*>(data), size);

    size_t at = 0;
    for (int32_t n = 1; n <= 3 && at <= input.size(); n++) {
        const size_t end = std::min(input.find('\n', at), input.size());
        const std::string fault = testplay::HANDSHAKE_LINE_FAULT(n, input.substr(at, end - at));
        at = end + 1;
        if (!fault.empty()) break;
    }
    // The messages, whatever the opening lines did.
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    auto player = std::make_unique<NAMEDPIPEINFO>();
    player->FH = fds[0];
    MASTER_CHANNEL = player.release();
    // Whole lines only: a line begun is waited for until its end.
    std::string messages = at < input.size() ? input.substr(at) : std::string();
    if (!messages.empty() && messages.back() != '\n') messages += '\n';
    // Nobody reads the replies here, and the socket counts about 700 bytes
    // for each beside its text: a few hundred short echoes fill it, and the
    // player then waits for an editor that never reads. The first lines are
    // the messages.
    constexpr int MESSAGE_LINES = 64;
    size_t cut = 0;
    for (int n = 0; n < MESSAGE_LINES && cut < messages.size(); n++) cut = messages.find('\n', cut) + 1;
    messages.resize(cut);
    if (!messages.empty() && write(fds[1], messages.data(), messages.size()) < 0) {}
    const bool hang_up = size > 0 && (data[size - 1] & 1);
    if (hang_up) close(fds[1]);
    try {
        testplay::RECEIVE_FILE_UPDATES();
    } catch (const Exit&) {
    }
    channel_close(MASTER_CHANNEL);
    if (!hang_up) close(fds[1]);
    MODIFIED_LUMPS.clear();
    LUMP_RELOADING = LUMPRELOADOPTIONS{};
    return 0;
}
