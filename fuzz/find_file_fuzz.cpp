// FIND_FILE_PORTABLY on arbitrary game paths, run from a scratch game folder
// that holds links pointing out of it (to "/etc", to a folder beside it, to
// a file there, to its parent) and names with "*" and "?" in them. Whatever
// it answers as a path must really lie inside the folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/paths.h"
#include "fuzz/fuzz_scratch.h"

namespace {

namespace fs = std::filesystem;

std::string resolved(const std::string& path) {
    char* r = realpath(path.c_str(), nullptr);
    if (!r) return "";
    std::string out(r);
    free(r);
    return out;
}

const std::string& game_folder() {
    static const std::string& game = *new std::string([] {
        const std::string outside = fuzzscratch::fresh_folder("outside");
        const std::string game = fuzzscratch::fresh_folder("game");
        std::error_code ec;
        fs::create_directories(game + "/Data/Maps", ec);
        fs::create_directories(outside + "/deep", ec);
        for (const char* f : {"/Data/Map.txt", "/Data/Maps/one.map", "/star*.txt", "/q?.txt", "/out"})
            fuzzscratch::write_input(("game" + std::string(f)).c_str(), reinterpret_cast<const uint8_t*>("x"), 1);
        fuzzscratch::write_input("outside/secret.txt", reinterpret_cast<const uint8_t*>("s"), 1);
        fs::create_directory_symlink("/etc", game + "/etc", ec);
        fs::create_directory_symlink(outside, game + "/Data/away", ec);
        fs::create_directory_symlink("../../outside/deep", game + "/Data/Maps/deeper", ec);
        fs::create_symlink(outside + "/secret.txt", game + "/leak.txt", ec);
        fs::create_directory_symlink("..", game + "/up", ec);
        fs::create_directory_symlink(".", game + "/loop", ec);
        fs::create_directory_symlink("Data", game + "/alias", ec);
        fs::create_symlink("nowhere", game + "/dangling", ec);
        return resolved(game);
    }());
    return game;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& game = game_folder();
    // The game runs from its folder; libFuzzer's own relative paths need the
    // start folder back between runs.
    static const std::string start = resolved(".");
    if (chdir(game.c_str()) != 0) std::abort();
    const std::string path(reinterpret_cast<const char*>(data), size);
    const std::string found = FIND_FILE_PORTABLY(path);
    const bool answered = !starts_with(found, "Absolute path not allowed: ") &&
                          !starts_with(found, "Path outside the current folder not allowed: ") &&
                          !starts_with(found, "Can't find ");
    // An answer is a path: the place the system reaches through it (up to a
    // zero byte, as every system call reads it) lies inside the game folder.
    const std::string where = answered ? resolved(found) : std::string();
    if (chdir(start.c_str()) != 0) std::abort();
    if (!answered) return 0;
    if (where.empty()) __builtin_trap();  // answered, yet nothing is there
    if (where != game && where.rfind(game + "/", 0) != 0) __builtin_trap();
    return 0;
}
