// The game-data upgrader: brings the working copy of a game written by any
// earlier editor up to format CURRENT_RPG_VERSION once, when it is opened, so
// that the loaders read only the current format. In order: repairs that run
// every time (record counts, missing lumps, settings out of range, record
// lengths), format stages each guarded by genVersion, and one-time
// conversions each guarded by its fix bit (it runs while the bit is clear and
// sets it). Costly conversions run only in a full upgrade; otherwise their
// fix bits stay clear and the loaders convert on every read.
//
// Everything is written into WORKINGDIR, never into the game file. Progress
// goes to the debug log, and on the current video page when asked. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>

// Set by the option "full-upgrade": the costly conversions run too.
extern bool FULL_UPGRADE;
// Set by the option "time-upgrade": each message logs how long the step
// before it took, and the total is logged at the end.
extern bool TIME_RPG_UPGRADE;
// The running UPGRADE's argument, and whether it has shown a message yet.
extern bool SHOW_UPGRADE_MESSAGES;
extern bool GOT_UPGRADE_MESSAGES;
// Seconds of allmodex_clock: the end of the last message (0 before the first),
// the time spent showing messages, the start of UPGRADE.
extern double LAST_UPGRADE_TIME;
extern double UPGRADE_OVERHEAD_TIME;
extern double UPGRADE_START_TIME;

// The on-screen message console, in pixels of the current video page.
struct CONSOLEDATA {
    int32_t X = 0, Y = 0;  // where the next text goes
    int32_t TOP = 0;       // top of the console area
    int32_t H = 0;         // its height
    int32_t C = 0;         // background colour index
    int32_t MARGIN = 4;
};
extern CONSOLEDATA CONSOLE;

// The upgrader's link of the option chain: "full-upgrade" and "time-upgrade"
// set their flags and use one word; anything else gives 0.
int32_t COMMON_SETOPTION(const std::string& opt, const std::string& arg);

// Upgrades the open game (WORKINGDIR, GAME and GEN loaded). An unwritable
// working folder, a lump that cannot be moved aside for resizing and an
// unwritable "fixbits.bin" end the program: a game is never played half
// upgraded. GEN and the general-data document are saved at the end.
void UPGRADE(bool show_messages);

// Logs "rpgfix:" + msg and, while SHOW_UPGRADE_MESSAGES, shows it on the
// console (set up by the first message shown).
void UPGRADE_MESSAGE(const std::string& msg);

// Grows every record of lump from the game's size of binsize entry bindex to
// the current one: the file goes to lump + ".resize.tmp" and is written back
// record by record, added words 0, a partial last record padded (and
// logged); the first headersize bytes are copied as they are. A missing file
// or an old size of 0 only records the new size. Unless repeating (an entry
// shared by many lumps, whose size the caller sets once after all of them),
// the new size goes into "binsize.bin".
void UPDATERECORDLENGTH(const std::string& lump, int32_t bindex, int32_t headersize = 0,
                        bool repeating = false);

// The 1997 format: each map's tileset moves from gen word 1 + map into the
// map's general map data record, and every NPC instance faces down.
void UPGRADE_1997();
// Clears words 4 to 19 of every map's general map data record; refused (with
// a log line) for games newer than format 2.
void ZERO_OUT_PRE_JULY_8_1999_GENERAL_MAP_DATA_GARBAGE();
// Converts the sprite type's old sprite lump into its ".rgfx" document
// unless that exists.
void TRY_UPGRADE_PT(int32_t sprtype);

// The console over the current video page from top down to bottom pixels
// above its end, cleared to UI colour 0.
void CONSOLE_RESET(int32_t top, int32_t bottom);
// The text on a new console line.
void CONSOLE_SHOW_MESSAGE(const std::string& s);
// The text after the current line's, wrapped to a new line when it does not
// fit, scrolling the console up 16 pixels at its bottom; the page is shown
// at once unless the text ends with ",".
void CONSOLE_APPEND_MESSAGE(const std::string& s);
