// The config files: lines "key = value" in the global "qelmarin_config.ini"
// and in the current game's "gameconfig.ini".
//
// A key matches in the first column only, letters in any case, followed by
// any spaces and "="; the value is trimmed of spaces. No sections, comments
// or quoting. Reading takes the first matching line; writing rewrites every
// one (or appends) and ends every line with "\r\n". A missing file reads as
// empty and is created by a write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern std::string GLOBAL_CONFIG_FILE;
// The current game's config file; empty until a game is chosen.
extern std::string CONFIG_FILE;
// "game." until a game is chosen, then "game.game_" + its name + ".".
extern std::string CONFIG_PREFIX;

// "qelmarin_config.ini" beside the program when one is readable there (a
// self-contained installation), else in SETTINGS_DIR.
void SET_GLOBAL_CONFIG_FILE();

// The game's file first, then the global one; within each, the key is tried
// under CONFIG_PREFIX and its shorter forms, and with its own group shortened,
// from the most specific to the bare key.
std::string READ_CONFIG_STR(const char* key, const std::string& default_value);
// "yes"/"true"/"on", "no"/"false"/"off" or an integer; anything else gives default.
bool READ_CONFIG_BOOL(const char* key, bool default_value);
int32_t READ_CONFIG_INT(const char* key, int32_t default_value);
std::string READ_INI_PREFIXED_STR(const std::string& filename, const std::string& prefixed_key,
                                  const std::string& default_value);

// A key of the current game goes into CONFIG_FILE without the prefix; every
// other key, whole, into the global file.
void WRITE_CONFIG(const char* key, const std::string& value);
void WRITE_CONFIG(const char* key, int32_t value);
void WRITE_CONFIG(const char* key, double value);

std::string READ_INI_STR(const std::string& filename, const std::string& key, const std::string& default_value);
std::string READ_INI_STR(const std::vector<std::string>& lines, const std::string& key,
                         const std::string& default_value);
int32_t READ_INI_INT(const std::string& filename, const std::string& key, int32_t default_value);
double READ_INI_DOUBLE(const std::string& filename, const std::string& key, double default_value);

void WRITE_INI_VALUE(const std::string& filename, const std::string& key, const std::string& value);
void WRITE_INI_VALUE(const std::string& filename, const std::string& key, int32_t value);
void WRITE_INI_VALUE(const std::string& filename, const std::string& key, double value);
void WRITE_INI_VALUE(std::vector<std::string>& lines, const std::string& key, const std::string& value);

// Whether text sets key; on a match value receives the trimmed value.
bool INI_KEY_MATCH(const std::string& text, const std::string& key, std::string& value);
