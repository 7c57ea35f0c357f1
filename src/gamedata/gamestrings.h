// The words the engine shows on its own screens, which the author may
// replace: the global strings of GAME + ".stt", the stat and element names
// built from them, the tag names of GAME + ".tmn", the default main and
// volume menus, and the string-list text files. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/uiseams.h"

// ---- Global strings ----------------------------------------------------------------
// The whole ".stt" lump: 11-byte slots, string n a length byte at 11n and its
// characters after it (a long string runs on into the next slots).
extern std::string GLOBAL_STRINGS_BUFFER;
// Reads the lump; a missing or empty one leaves the buffer as it was.
void LOADGLOBALSTRINGS();
// Slot index cut to maxlen characters (fewer where the buffer ends), or
// default_text when the buffer does not hold the slot's length byte and one
// more byte. An existing slot of length 0 gives "".
std::string READGLOBALSTRING(int32_t index, const std::string& default_text, int32_t maxlen = 10);

// ---- Stat and element names ------------------------------------------------------------
// The 12 stat names in stat order; filled by GETSTATNAMES after a game loads.
extern std::vector<std::string> STATNAMES;
void GETSTATNAMES(std::vector<std::string>& names);
// Stats 0-11 from STATNAMES, 12-15 the poison, regen, stun and mute
// registers; another number is shown as an error and gives "".
std::string BATTLE_STATNAMES(int32_t statnum);
// Names of elements 0 .. genNumElements - 1, with the old element and
// enemy-type names as the defaults of the first sixteen.
void GETELEMENTNAMES(std::vector<std::string>& names);

// ---- Tag names ----------------------------------------------------------------------------
// "" for 0, "Never" for 1, "Always" for -1; a negative tag is named like its
// positive one; a tag beyond genLastTagName is "" without reading the lump.
std::string LOAD_TAG_NAME(int32_t tag);
// Writes record tag of ".tmn" (at most 20 characters). A negative tag is
// refused with a log line.
void SAVE_TAG_NAME(const std::string& name, int32_t tag);

// ---- Default menus -------------------------------------------------------------------------
// Through the menu seams of gamedata/uiseams.h until the menus exist.
// Appends the default main-menu items (screens 0, 1, 2, 3, 6, 7, 8, 16, 17,
// 18, then 19 when add_sfx_volume, then 10) to an empty menu; without a
// separate sound-effects item the music item is captioned "Volume" (global
// string 69). The menu becomes translucent with a minimum width of 14.
void CREATE_DEFAULT_MENU(MENUDEF& menu, bool add_sfx_volume);
// The music and sound-effect volume items, dressed like the game's menu 0.
void CREATE_VOLUME_MENU(MENUDEF& menu);
// Appends an item that opens built-in screen `screen`.
void ADD_ITEM_TO_(MENUDEF& menu, int32_t screen, bool hide_if_disabled = false);

// ---- String lists --------------------------------------------------------------------------
// One string a line, each ended by a line feed, with backslash escapes for
// what the font cannot print (gamedata/textformat.h).
void SAVE_STRING_LIST(const std::vector<std::string>& list, const std::string& filename);
// A missing or empty file gives one empty string.
void LOAD_STRING_LIST(std::vector<std::string>& list, const std::string& filename);
