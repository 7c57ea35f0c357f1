// The general-data document "general.reld" in WORKINGDIR: the game settings
// newer than the words of GEN, read by node path with built-in defaults and
// limits; the engine version record written into it (and into save games);
// the names of the buttons text boxes can mention; and two small info files
// beside it, "browse.txt" (display name and about line) and "distrib.reld"
// (packaging and author information). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/numbers.h"
#include "gamedata/udts.h"
#include "storage/reload.h"

// ---- The document -------------------------------------------------------------
// The loaded document (root "general_data"), or null. It lives from the first
// GET_GENERAL_RELD of a game to CLOSE_GENERAL_RELD at its end or reset; every
// setting is read from and written to it in memory, and only
// WRITE_GENERAL_RELD puts it on the disk.
extern RELOAD::DOC* GEN_RELD_DOC;
// The root, loading the file whole or, when it is missing or damaged,
// starting an empty document.
RELOAD::NODE* GET_GENERAL_RELD();
// Saves the loaded document (nothing when none is loaded).
void WRITE_GENERAL_RELD();
void CLOSE_GENERAL_RELD();
// Stamps "automatic_upgrader_version", adds "buttonnames" when missing, saves.
void UPDATE_GENERAL_DATA();

// ---- Settings by path ("/mouse/mouse_menus") ----------------------------------
// A missing node gives the path's default; a path without a built-in default
// or limits is logged and reads as false, 0 or -100000000..100000000.
// The readers take views: map mode asks several by literal every tick, and
// a literal made into a std::string allocates.
bool GET_GEN_BOOL(std::string_view path);
// The stored value clamped to the limits (the correction is logged, the
// document keeps what it holds); the default, unclamped, when missing.
int32_t GET_GEN_INT(std::string_view path);
std::string GET_GEN_STR(const std::string& path, const std::string& default_text);
// Create the node if needed; SET_GEN_INT stores the value clamped.
void SET_GEN_BOOL(const std::string& path, bool value);
void SET_GEN_INT(const std::string& path, int32_t value);
void TOGGLE_GEN_BOOL(const std::string& path);
// Lets the user edit the setting (INTGRABBER, gamedata/uiseams.h): true when
// it changed, which is then stored.
bool GEN_INTGRABBER(const std::string& path);
bool DEFAULT_GEN_BOOL(std::string_view path);
int32_t DEFAULT_GEN_INT(std::string_view path);
// {minimum, maximum}.
XYPAIR GEN_INT_LIMITS(std::string_view path);
int32_t ENFORCE_GEN_INT_LIMITS(std::string_view path, int64_t value);

// ---- Engine version -----------------------------------------------------------
// Sets parent's child `name` (created when missing) to "QELMARIN" and writes
// this engine's version children under it, unless they were written by a
// newer engine, which are kept.
void WRITE_ENGINE_VERSION_NODE(RELOAD::NODE* parent, const std::string& name);
// The default record for a null node.
ENGINEVERSION READ_ENGINE_VERSION_NODE(RELOAD::NODE* node);
// The document's "editor_version".
ENGINEVERSION READ_LAST_EDITOR_VERSION();

// ---- Button names: code 0 the direction control, 1 use, 2 cancel ---------------
// Creates "buttonnames" under root with "code" children 0, 1 and 2.
void GENERAL_RELD_INIT_BUTTONNAMES(RELOAD::NODE* root);
// Keys "keyboard", "touchscreen", "ouya", "console"; "" for another code, and
// for another key after a log line.
std::string DEFAULT_BUTTON_NAME_FOR_PLATFORM(const std::string& key, int32_t code);
// The name to show for a button on this platform: the matching "code" node's
// override, else the default; "" when the document has no such code node.
std::string GET_BUTTONNAME_CODE(int32_t code);

// ---- "browse.txt" -------------------------------------------------------------
// An empty path means WORKINGDIR's "browse.txt". A missing file gives "".
std::string LOAD_GAMENAME(const std::string& path = "");
std::string LOAD_ABOUTLINE(const std::string& path = "");
// Each keeps the other string of the file.
void SAVE_GAMENAME(const std::string& text, const std::string& path = "");
void SAVE_ABOUTLINE(const std::string& text, const std::string& path = "");

// ---- "distrib.reld" ------------------------------------------------------------
// From WORKINGDIR's file, another file, or a "distrib" node; empty fields
// take their defaults (the package name from SOURCERPG, the display name,
// "COPYRIGHT", this year).
void LOAD_DISTRIB_STATE(DISTRIBSTATE& distinfo);
void LOAD_DISTRIB_STATE(DISTRIBSTATE& distinfo, const std::string& filename);
void LOAD_DISTRIB_STATE(DISTRIBSTATE& distinfo, RELOAD::NODE* node);
// Writes the fields that differ from what LOAD_DISTRIB_STATE would fill in
// for the package and display names, and all others.
void SAVE_DISTRIB_STATE(const DISTRIBSTATE& distinfo);
void SAVE_DISTRIB_STATE(const DISTRIBSTATE& distinfo, const std::string& filename);
void SAVE_DISTRIB_STATE(const DISTRIBSTATE& distinfo, RELOAD::NODE* node);
