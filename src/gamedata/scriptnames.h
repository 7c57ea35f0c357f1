// Script triggers, script names and the compiled-scripts header.
//
// Game data names scripts by number. Old data stores script ids; newer data
// stores trigger numbers from TRIGGER_BASE up, each standing for a script by
// its name, so that renumbering the scripts breaks nothing. The script
// compiler leaves two tables among the game's lumps, both of 40-byte records
// (word 0 a script id, words 1-19 a packed name of at most 36 characters; a
// trailing partial record is ignored):
//   "lookup1.bin"  record i is trigger TRIGGER_BASE + i; its id is 0 when no
//                  script of that name exists;
//   "plotscr.lst"  one record per script of the game.
// The header lump "zv" of the compiled-scripts archive (GAME + ".zvp") says
// which compiler and formats made the scripts. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/array.h"

// The first trigger number; anything below is a plain script id.
constexpr int32_t TRIGGER_BASE = 16384;

struct TRIGGERDATA {
    std::string NAME;
    int32_t ID = 0;  // the script the trigger resolves to; 0 when it is missing
};

// Entry i is record i of "lookup1.bin"; empty when the file is missing.
extern std::vector<TRIGGERDATA> LOOKUP1_BIN_CACHE;
// (0, "") first, then (TRIGGER_BASE + i, name) per "lookup1.bin" record, the
// name in square brackets when the trigger's script is missing, then (id,
// name) per "plotscr.lst" record, all in file order.
extern std::vector<INTSTRPAIR> SCRIPT_NAMES;

// Rebuilds both tables from WORKINGDIR's lumps (a missing one is logged as
// information). The main program calls it after a game is loaded and when the
// editor reports changed script lumps.
void LOAD_SCRIPT_TRIGGERS_AND_NAMES();

// The script id to run for a script id or trigger number. Ids, and trigger
// numbers beyond the table, come back unchanged. A trigger whose script is
// missing gives 0 (which starts nothing) after a level-6 SCRIPTERR, every time.
int32_t DECODETRIGGER(int32_t trigger);
// A negative trigger gives 0 (none), 0 gives default_trigger, any other itself.
int32_t TRIGGER_OR_DEFAULT(int32_t trigger, int32_t default_trigger);
// "[none]" for 0, else the name of the first pair of SCRIPT_NAMES with that
// number, else "[id " n "]".
std::string SCRIPTNAME(int32_t id);
// For a setting that falls back on a default: -1 is "[none]", a number other
// than 0 its SCRIPTNAME, 0 "[default] " + the default's name, or
// "[default: none]" when the default is 0 too.
std::string SCRIPTNAME_DEFAULT(int32_t id, int32_t default_id);

// The decoded "zv" header; all zero or empty when nothing was recognised.
struct ZVHEADER {
    bool VALID = false;
    std::string ZORVIK_VERSION;   // the compiler's version text
    int32_t ZVP_FORMAT = 0;       // format of the archive
    int32_t SCRIPT_FORMAT = 0;    // format of the compiled scripts
    int32_t MAX_FUNCTION_ID = 0;  // highest built-in command the scripts call
    std::string PLOTSCR_VERSION;  // the script library the game was compiled against
};

// Reads a header lump into header (made afresh). Its first line must begin
// with "ZorvikVernal". When the line is exactly that, the rest of the file
// holds five comma- or line-separated values, a text possibly in double
// quotes: ZORVIK_VERSION, ZVP_FORMAT, PLOTSCR_VERSION, SCRIPT_FORMAT,
// MAX_FUNCTION_ID. Otherwise the line is the old form: ZORVIK_VERSION is the
// code of its 13th character in decimal followed by the line from its 15th
// character on. A file that does not open or starts otherwise is logged and
// leaves VALID false.
void LOAD_ZVP_HEADER(const std::string& filename, ZVHEADER& header);
