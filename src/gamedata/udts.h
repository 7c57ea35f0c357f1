// Records shared by the game-data code and its users, each declared once
// here with its constructor's defaults. Their loaders and writers live with
// the data they read (gamedata/loading.h, gamedata/general_reld.h, ...).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/common.h"
#include "foundation/numbers.h"

// One text box of GAME + ".say". Every action group is guarded by the tag
// condition listed first in it (a tag number, negative for NOT). Flags are
// stored YES/NO; references to boxes and scripts are >= 0 for a box and the
// negated script id below 0.
struct TEXTBOX {
    std::vector<std::string> TEXT;  // the lines; 8 once loaded
    int32_t INSTEAD_TAG = 0, INSTEAD = 0;
    int32_t SETTAG_TAG = 0, SETTAG1 = 0, SETTAG2 = 0;
    int32_t BATTLE_TAG = 0, BATTLE = 0;
    int32_t SHOP_TAG = 0, SHOP = 0;
    int32_t HERO_TAG = 0, HERO_ADDREM = 0, HERO_SWAP = 0, HERO_LOCK = 0;
    int32_t GAME_TAG = 0, GAME_DELETE = 0, GAME_SAVE = 0, GAME_LOAD = 0;
    int32_t AFTER_TAG = 0, AFTER = 0;
    int32_t MONEY_TAG = 0, MONEY = 0;
    int32_t DOOR_TAG = 0, DOOR = 0;
    int32_t ITEM_TAG = 0, ITEM = 0;
    int32_t MENU_TAG = 0, MENU = 0;
    int32_t CHOICE_ENABLED = NO;
    std::array<std::string, 2> CHOICE;
    std::array<int32_t, 2> CHOICE_TAG{};
    int32_t NO_BOX = NO;
    int32_t OPAQUE = NO;
    int32_t VERTICAL_OFFSET = 0;
    int32_t SHRINK = -1;  // height reduction in steps of 4 pixels; -1 fits the text
    int32_t TEXTCOLOR = 0;
    int32_t BOXSTYLE = 0;
    int32_t BACKDROP = 0;
    int32_t BACKDROP_TRANS = NO;
    int32_t PORTRAIT_BOX = NO;
    int32_t PORTRAIT_TYPE = 0;
    int32_t PORTRAIT_ID = 0;
    int32_t PORTRAIT_PAL = -1;
    XYPAIR PORTRAIT_POS;
    int32_t RESTORE_MUSIC = NO;
    int32_t MUSIC = 0;
    int32_t SOUND_EFFECT = 0;
    int32_t STOP_SOUND_AFTER = NO;
    int32_t LINE_SOUND = 0;
};

// An engine version node read back (gamedata/general_reld.h): who wrote a
// document. The default record says nothing was recorded.
struct ENGINEVERSION {
    bool RECORDED = false;  // the node existed
    std::string NAME;       // the node's value, the engine's name
    std::string LONG_VERSION;
    std::string BRANCH_NAME;
    int32_t REVISION = 0;
    int32_t BRANCH_REVISION = 0;
};

// The game's packaging and author information from "distrib.reld".
struct DISTRIBSTATE {
    std::string PKGNAME;
    std::string GAMENAME;
    std::string AUTHOR;
    std::string EMAIL;
    std::string WEBSITE;
    std::string DESCRIPTION;
    std::string MORE_DESCRIPTION;
    std::string LICENSE;
    std::string COPYRIGHT_YEAR;
};
