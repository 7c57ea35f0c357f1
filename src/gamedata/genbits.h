// The bits of the general data's bit words by name, as genwords.h names the
// words: the preference bits the game's author sets (PREFBIT and SETPREFBIT
// read words 101, 177, 178 and 222 to 225 as one bit array) and the suspend
// bits scripts set in genSuspendBits (read with READBIT). A module that
// reads a bit not named yet adds it here rather than a local constant.
// Where the editor shows a bit inverted, its caption starts with "!".
#pragma once

#include <cstdint>

enum PrefBit : int32_t {
    prefPauseOnSpellItemMenus = 0,    // "Pause on Spells & Items menus"
    prefCaterpillar = 1,              // "Enable caterpillar party"
    prefNoHpRefillOnLevelUp = 2,      // a level gained leaves current HP alone
    prefNoMpRefillOnLevelUp = 3,      // ... and current MP
    prefInnsDontRevive = 4,           // an inn heals the living only
    prefTeamMenu = 5,                 // the "Order"/"Team" built-in includes the reserve
    prefNoReadyMeter = 6,             // "!Show ready-meter"
    prefNoHpMeter = 7,                // "!Show health meter"
    prefDebugKeysOff = 8,             // "!Enable debugging keys": set turns them off
    prefOldLevelUpBonusBug = 9,       // the old level-up bonus accretion
    prefPermitDoubleTriggering = 10,  // "Permit double-triggering of scripts"
    prefSkipTitle = 11,               // "Skip title screen"
    prefSkipLoadMenu = 12,            // "Skip load screen"
    prefPauseOnAllMenus = 13,         // "Pause on all battle menus & targeting"
    prefNoHeroCursor = 14,            // "Disable hero cursor"
    prefPushBug = 16,                 // "Simulate pushable NPC bug": pushes untested
    prefNoRunning = 17,               // "!Hold ESC key to run from battle"
    prefKeepGameScripts = 18,      // "!Save gameover/loadgame script IDs": set, the game's own stay
    prefDeadHeroesGainExp = 19,    // "Dead heroes gain share of experience"
    prefLockedHeroesStayPut = 20,  // the team screen refuses to move a locked hero
    prefCaptionsPauseMeters = 21,  // "Attack captions pause ready meters"
    prefNoRandomReady = 22,        // "!Randomize initial ready meters"
    prefMenusWaitForAttacks = 23,  // "Battle menus wait for attack animations"
    prefNoNumpadTwins = 24,        // a script's key read leaves out the key's numpad twin
    prefOldFailVsResist = 25,      // "Simulate old fail vs element resist bit"
    prefImmuneZeroDamage = 26,     // "0 damage when immune to attack elements"
    prefRecreateMapSlices = 27,    // "!Don't recreate map slices when changing maps"
    prefHarmWholeParty = 28,       // without the caterpillar, a harm tile hurts everyone
    prefIgnoreExtraHits = 29,      // "Attacks will ignore extra hits stat"
    prefDontDivideExp = 30,        // "!Divide experience between heroes"
    prefOobCurrentStatsOnly = 31,  // attacks outside battle change current stats only
    prefTagLimit15999 = 32,        // tags up to 15999, not 999
    prefScriptWaitSkipBug = 33,    // "Simulate Bug #430 script wait skips"
    prefImmediateShowTextBox = 34,      // "!showtextbox is delayed"
    prefPauseWhenTargeting = 35,        // "Pause when targeting attacks"
    prefOldAttackPositioning = 36,      // "Old attack positioning at bottom-left of target"
    prefWrapLayersOverCropEdge = 37,    // "Wrap map layers over edge of Crop maps"
    prefHideTimersInBattle = 38,        // "Never show script timers during battles"
    prefBackdropAboveScriptLayer = 39,  // "Draw Backdrop slice above Script Layer"
    prefKeepMusicOnStart = 40,          // "!Stop music before starting/loading game"
    prefKeepCaterpillarLength = 41,     // "Keep caterpillar length the same when speed changes"
    prefWalkInPlace = 42,               // standing heroes keep their walking frames
    prefMinimumStatsZero = 43,          // stats never below zero
    prefHideEmptySlots = 44,      // "Hide empty save slots at the bottom of the save/load menus"
    prefHarmCapsHp = 46,          // a negative harm never heals above the maximum
    prefNoControlTwins = 47,      // ... and the virtual control the key drives
    prefNoEscChangesAttack = 48,  // "!Press ESC to cancel/change a hero's attack"
    prefMpMeter = 49,             // "Show MP meter"
};

// A set bit suspends that feature.
enum SuspendBit : int32_t {
    suspendNpcs = 0,
    suspendPlayer = 1,
    suspendObstruction = 2,
    suspendHeroWalls = 3,
    suspendNpcWalls = 4,
    suspendCaterpillar = 5,
    suspendRandomEnemies = 6,
    suspendBoxAdvance = 7,
    suspendOverlay = 8,
    suspendAmbientMusic = 9,
    suspendDoors = 10,
    suspendTimers = 11,
};
