#include "gamedata/opengame.h"

std::string WORKINGDIR;
std::string GAME;
std::string SOURCERPG;
std::string GAME_UNIQUE_ID;
std::array<int32_t, FONT_DATA_WORDS> CURRENT_FONT{};

std::string workingdir_file(const std::string& name) {
    // With no game open a bare name stays in the current folder rather than
    // landing in the root of the file system.
    return WORKINGDIR.empty() ? name : WORKINGDIR + "/" + name;
}
