// The words of the general data GEN by name: every word the game-data code
// reads or writes by number is named here, so that a reader can grep for a
// setting instead of a bare index. Words without a name are read by number
// where they are used (the preference-bit words, the battle sounds).
#pragma once

#include <cstdint>

enum GenWord : int32_t {
    genLastMap = 0,         // highest map number (maps 0 to n)
    genTitle = 1,           // the title screen's backdrop
    genTitleMusic = 2,      // the title music, song + 1 (0 none)
    genLastTileset = 33,    // highest tileset number
    genLastAttack = 34,     // highest attack number
    genLastHero = 35,       // highest hero definition number
    genLastEnemy = 36,      // highest enemy number
    genLastFormation = 37,  // highest battle formation number
    genLastPal16 = 38,      // highest 16-colour palette number
    genLastTextBox = 39,    // highest text box number
    genNewGameScript = 41,  // run when a new game starts (0 none)
    genGameoverScript = 42,  // run when the party dies (0: game over)
    genSuspendBits = 44,    // what scripts suspended, bit by bit
    genCameraMode = 45,     // -1 still, 0 hero, 1 NPC, 2 pan, 3 focus, 4 slice
    genCameraArg1 = 46,     // the mode's four arguments
    genCameraArg2 = 47,
    genCameraArg3 = 48,
    genCameraArg4 = 49,
    genScriptBackdrop = 50,  // backdrop + 1 a script shows, 0 none
    genDays = 51,           // play time: days, then hours, minutes, seconds
    genHours = 52,
    genMinutes = 53,
    genSeconds = 54,
    genLastVehicle = 55,    // highest vehicle number
    genLastTagName = 56,    // highest tag with a name record
    genLoadgameScript = 57,  // run when a saved game is loaded (0 none)
    genTextBoxBackdrop = 58,  // backdrop + 1 of the open text box, 0 none
    genEnemyDissolve = 59,  // default death fade of enemies
    genPoisonIcon = 61,     // the battle's status marks, character codes
    genStunIcon = 62,
    genDamageCap = 63,      // largest harm or cure of one battle hit, 0 or less: none
    genMuteIcon = 64,
    genStatCaps = 65,       // cap of stat s at 65 + s (12 stats), 0 or less: none
    genLastSfx = 77,        // highest sound effect number
    genMasterPalette = 78,  // master palette the game starts with
    genLastMasterPal = 79,  // highest master palette number
    genLastMenu = 80,       // highest menu number
    genLastMenuItem = 81,   // highest menu item record number
    genLastItem = 82,       // highest item number
    genLastBoxBorder = 83,  // highest box-border sprite set number
    // Last inventory slot index asked for; 0 means the default of 600 slots.
    genInventorySlots = 85,
    genLevelCap = 87,
    genEquipMergeFormula = 88,  // how equipment merges elemental resistances
    genNumElements = 89,  // elements in use, 1 to 64
    // Format version of the game data: this engine writes 21; 22 and above
    // are newer than the engine.
    genVersion = 95,
    genStartingMoney = 96,
    genLastShop = 97,  // highest shop number
    genNumBackdrops = 100,  // backdrop pictures (a count, not a last index)
    genStartX = 102,        // the new game's start tile and map
    genStartY = 103,
    genStartMap = 104,
    genDefaultEnemyDeathSound = 171,  // sound + 1 of enemies whose own is 0, 0 none
    genLastSong = 172,
    genAcceptSound = 173,         // menu choice accepted
    genCancelSound = 174,         // menu cancelled
    genCursorSound = 175,         // menu cursor moved
    genTextboxLineSfx = 176,      // text-box line sound + 1, 0 none
    genLearnSfx = 179,            // a spell learned outside battle, sound + 1
    genCantLearnSfx = 180,        // a spell that cannot be learned, sound + 1
    genBuySfx = 181,              // shop sounds, each sound + 1, 0 none
    genHireSfx = 182,
    genSellSfx = 183,
    genCantBuySfx = 184,
    genCantSellSfx = 185,
    genDamageDisplayTicks = 186,  // ticks a battle damage number stays
    genDamageDisplayRise = 187,   // pixels a battle damage number rises
    genHeroWeakHP = 188,          // percent of maximum HP below which a hero looks weak
    genEnemyWeakHP = 189,         // the same for enemies
    genAutosortMode = 190,   // how the item screen sorts
    genMaxLevel = 191,      // the highest level cap
    genBattleMode = 192,     // battle time mode
    genItemStackSize = 193,  // default item stack size, 1 to 99
    genResolutionX = 194,    // game screen width in pixels
    genResolutionY = 195,    // game screen height in pixels
    genEscMenuScript = 196,  // run instead of the main menu (0 none)
    genSaveSlotCount = 197,  // save slots offered; 0 or less: four
    genMillisecondsPerTick = 198,
    genStealSuccessSound = 199,  // battle theft sounds, each menu sound + 1, 0 none
    genStealFailSound = 200,
    genStealNoItemSound = 201,
    genRegenIcon = 202,       // the battle's regeneration mark, a character code
    genDebugMode = 205,       // non-zero: script errors of every level are shown
    genStartHero = 206,       // hero definition the party starts with
    genStartTextbox = 207,    // text box shown when a new game starts
    genWindowSize = 208,      // window size in tenths of the screen
    genTestWindowSize = 209,  // the same during test play under the editor
    genFullscreen = 210,      // the game prefers full screen
    genMusicVolume = 211,     // percent
    genSfxVolume = 212,       // percent
    // Consulted with genFullscreen when window settings are applied.
    genRungameFullscreenIndependent = 213,
    genDefaultOnKeypressScript = 215,  // the key-press script of maps that name none
    genDefaultEachStepScript = 216,
    genDefaultAfterBattleScript = 217,
    genDefaultInsteadOfBattleScript = 218,
    genDefaultAutorunScript = 219,
    genMinimapAlgorithm = 221,  // the in-game minimap's sampling method (gamedata/minimap.h)
    // Counterattack-provoke rule (1 to 3) of attacks that leave their own at 0.
    genDefaultCounterProvoke = 226,
    genItemCountDisplay = 227,  // 1 hides a count of one, 2 only for unstackable items
    genWalkaboutCameraFocus = 228,  // camera on 0 the tile square, 1 the sprite, 2 the sprite without height
};

// The format version this engine writes.
constexpr int32_t CURRENT_RPG_VERSION = 21;
