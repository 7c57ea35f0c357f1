// The player's main program. Until the map mode exists it does the start-up
// steps of the foundation and leaves through the exit path.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/cmdline.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/util.h"

namespace {

// The program folder. It moves to the program-folders module once that exists.
std::string APP_DIR;

std::string current_folder() {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string(".") : p.string();
}

// The folder of the running program file, as the system reports it.
std::string program_folder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? current_folder() : exe.parent_path().string();
}

std::string with_slash(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

int main(int argc, char** argv) {
    LOWLEVEL_INIT(argc, argv);
    ORIG_DIR = current_folder();
    APP_DIR = with_slash(program_folder());
    LOG_DIR = with_slash(current_folder());
    external_log("starting debug log...");
    START_NEW_DEBUG("Starting QELMARIN Game");

    std::vector<std::string> cmdline_args;
    PROCESSCOMMANDLINE(cmdline_args, GAMEVELKOR_SETOPTION, ORIG_DIR + "/qelmarin_arguments.txt",
                       argc, argv);
    for (const std::string& word : cmdline_args) {
        // Games and folders are the game choice's; anything else was a mistake.
        const std::string ext = LCASE_ASCII(JUSTEXTENSION(word));
        if (ISDIR(word) || (ext == "rpg" && ISFILE(word))) continue;
        VISIBLE_DEBUG("Unrecognised commandline argument " + word + " ignored");
    }
    exit_program(false, 0);
}
