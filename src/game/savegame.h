// Save games: the save folder and its slot files, the save document that
// stores the whole play state, globals-only saves, the older shared save
// file and the slot picker.
//
// A slot is one RELOAD document, SAVEDIR + "/" + prefix + slot + ".rsav"
// (ordinary slots have the empty prefix, the developer quick-save "quick"
// and slot 0). It counts as holding a saved game only when its root has a
// "ver" child, so a globals-only file is an unused slot. The older format,
// OLD_SAVEFILE, keeps slots 0..3 of a game in one file of 16-bit words; it
// is read, previewed, counted and erased, never written.
//
// Every slot write goes through RELOAD's SERIALIZEBIN, which replaces the old
// file in one rename: a write that fails or is cut short leaves the old slot
// (or no slot) in place, never a broken one. A stale "N.rsav.tmp" is no slot.
//
// Readers of the document never stop on bad data: each problem is one log line
// through RSAV_WARN, and the affected state keeps its value or a default. Only
// a slot file that cannot be read at all fails a load.
// Main thread only; no document stays open between operations.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/game_udts.h"
#include "gamedata/defaultpals.h"
#include "storage/reload.h"

// ---- The save system -----------------------------------------------------------------------

// The save folder, without a trailing "/"; chosen once per game.
extern std::string SAVEDIR;
// The older shared save file: game folder + save name + ".sav".
extern std::string OLD_SAVEFILE;
// The slot being read or written (-1 none) and its prefix: they only label warnings.
extern int32_t CURRENT_SAVE_SLOT;
extern std::string CURRENT_SAVE_PREFIX;

// What the picker shows of one slot. Nothing but VALID means anything when it
// is NO. Of HERO only LEV, STAT.CUR, STAT.MAX, DEF_WEP, BATTLE_PIC,
// BATTLE_PAL, PIC and PAL are filled; HERO_ID holds definition + 1, 0 empty.
struct SAVESLOTPREVIEW {
    int32_t VALID = NO;
    int32_t CUR_MAP = 0;
    std::array<HEROSTATE, 4> HERO;
    std::array<int32_t, 4> HERO_ID{};
    std::string PLAYTIME;
    std::string LEADER_NAME;
    int32_t LEADER_LEV = 0;
};

// Chooses SAVEDIR and OLD_SAVEFILE from SOURCERPG and the game's
// saved_games/savename, and creates the folder. Call once the game's general
// data can be read. A save name that is empty or only dots once FIXFILENAME
// cleaned it is replaced by the game's file name.
void INIT_SAVE_SYSTEM();
// The save location in the user's settings folder, ending with "/": PREFSDIR
// for an empty name, else SETTINGS_DIR/savename (created when missing).
std::string FALLBACK_SAVE_LOCATION(const std::string& savename);
// The file of a slot: SAVEDIR + "/" + prefix + slot + ".rsav".
std::string SAVE_SLOT_FILE(int32_t slot, const std::string& prefix = "");

// Writes the whole play state into the slot. True once the new file is in
// place; LASTSAVESLOT (empty prefix, slots 0..999) changes only then. A
// prefix holding a path, or a failed write (reported as "Couldn't save in
// slot ..."), answers false and leaves the old file as it was.
bool SAVEGAME(int32_t slot, const std::string& prefix = "");
// Loads the slot from ".rsav", else (also while Shift is held, for the empty
// prefix) from the older file. LASTSAVESLOT (empty prefix, 0..1000) is set
// before the attempt. A slot that cannot be loaded is shown on the error
// screen ("Couldn't load save slot ...") and answers false; play goes on.
bool LOADGAME(int32_t slot, const std::string& prefix = "");
// Loads the slot's ".rsav" into the play state; the error text, empty on success.
std::string NEW_LOADGAME(int32_t slot, const std::string& prefix = "");

// Whether the slot holds a saved game: ".rsav" first, then (empty prefix
// only) the older file. A prefix with a path is refused with a notification.
bool SAVE_SLOT_USED(int32_t slot, const std::string& prefix = "");
bool NEW_SAVE_SLOT_USED(int32_t slot, const std::string& prefix = "");
// Used ".rsav" slots 0..1000; when there are none, the older file's count.
int32_t COUNT_USED_SAVE_SLOTS();
int32_t NEW_COUNT_USED_SAVE_SLOTS();
// Fills pv from the slot's ".rsav" when it is used, else from the older file.
void GET_SAVE_SLOT_PREVIEW(int32_t slot, SAVESLOTPREVIEW& pv);
void NEW_GET_SAVE_SLOT_PREVIEW(int32_t slot, SAVESLOTPREVIEW& pv);
// Deletes the slot's ".rsav" and erases the slot in the older file.
void ERASE_SAVE_SLOT(int32_t slot);

// Globals-only saves of the globals first..last. Loading zeroes the range
// first; while Shift is held it reads the older file.
void LOADGLOBALVARS(int32_t slot, int32_t first, int32_t last);
void NEW_LOADGLOBALVARS(int32_t slot, int32_t first, int32_t last);
// Replaces the range in the slot's file, creating a globals-only file
// (root, "script", "globals"; no "ver") when the slot has none.
void SAVEGLOBALVARS(int32_t slot, int32_t first, int32_t last);

// One important log line: "Save slot " + prefix + slot + ": " + s.
void RSAV_WARN(const std::string& s);

// Queries on a stored slot for the text embed codes. The root of the slot's
// document (children read on demand), or null for a slot outside 0..999
// (logged) or without a file. The caller frees it:
// RELOAD::FREEDOCUMENT(RELOAD::GETDOCUMENT(root)).
RELOAD::NODE* SAVESLOT_QUICK_ROOT_NODE(int32_t saveslot);
// party/slot[slot]/id, -1 when absent.
int32_t SAVESLOT_HERO_ID_BY_SLOT(RELOAD::NODE* saveroot, int32_t slot);
// party/slot[slot]/name when that slot has an "id", else "".
std::string SAVESLOT_HERO_NAME_BY_SLOT(RELOAD::NODE* saveroot, int32_t slot);
// The first party slot 0..40 whose "id" is id, or -1.
int32_t SAVESLOT_FINDHERO(RELOAD::NODE* saveroot, int32_t id);
// The active slot 0..3 of the rank-th occupied one (from 0), or -1.
int32_t SAVESLOT_RANK_TO_PARTY_SLOT(RELOAD::NODE* saveroot, int32_t rank);
// script/globals/global[id]/int, 0 when absent.
int32_t SAVESLOT_GLOBAL(RELOAD::NODE* saveroot, int32_t global_id);
// script/strings/string[id]/str, "" when absent.
std::string SAVESLOT_PLOTSTR(RELOAD::NODE* saveroot, int32_t string_id);

// ---- The save document ---------------------------------------------------------------------
// Writers append their group to the document root; readers take their node,
// or null when the document lacks it, and update the play state in place.

// "ver" 3, "game_client", then the groups state, script, slices, maps, tags,
// onetime, party, inventory, shops, vehicle.
void GAMESTATE_TO_RELOAD(RELOAD::NODE* root);
void GAMESTATE_FROM_RELOAD(RELOAD::NODE* root);
void GAMESTATE_STATE_TO_RELOAD(RELOAD::NODE* root);
void GAMESTATE_STATE_FROM_RELOAD(RELOAD::NODE* node);
// The child name of parent (made when absent) gets "id" = id (0 too).
void SCRIPT_TRIGGER_TO_RELOAD(RELOAD::NODE* parent, const std::string& name, int32_t id);
// Its script id; 0 for no node, a "name" child (warned) or neither child (warned).
int32_t SCRIPT_TRIGGER_FROM_RELOAD(RELOAD::NODE* node);

void GAMESTATE_SCRIPT_TO_RELOAD(RELOAD::NODE* root);
void GAMESTATE_SCRIPT_FROM_RELOAD(RELOAD::NODE* node);
// Replaces the saved globals first..last in parent's "globals" (made when
// absent) with the non-zero ones now; those outside the range stay.
void GAMESTATE_GLOBALS_TO_RELOAD(RELOAD::NODE* parent, int32_t first, int32_t last);
// Zeroes globals first..last, then reads the saved ones of that range.
void GAMESTATE_GLOBALS_FROM_RELOAD(RELOAD::NODE* parent, int32_t first, int32_t last);
// Only for a game whose general data has saved_games/strings.
void GAMESTATE_STRINGS_TO_RELOAD(RELOAD::NODE* script);
void GAMESTATE_STRINGS_FROM_RELOAD(RELOAD::NODE* node);
// The script layer, only for a game whose general data has saved_games/sprite_layer.
void GAMESTATE_SLICES_TO_RELOAD(RELOAD::NODE* root);
void GAMESTATE_SLICES_FROM_RELOAD(RELOAD::NODE* node);

void GAMESTATE_MAPS_TO_RELOAD(RELOAD::NODE* root);
void GAMESTATE_MAPS_FROM_RELOAD(RELOAD::NODE* node);
void GAMESTATE_NPCS_TO_RELOAD(RELOAD::NODE* mapnode, int32_t map);
void GAMESTATE_NPCS_FROM_RELOAD(RELOAD::NODE* node, int32_t map);
void GAMESTATE_TAGS_TO_RELOAD(RELOAD::NODE* root);
void GAMESTATE_TAGS_FROM_RELOAD(RELOAD::NODE* node);
void GAMESTATE_ONETIME_TO_RELOAD(RELOAD::NODE* root);
void GAMESTATE_ONETIME_FROM_RELOAD(RELOAD::NODE* node);

void GAMESTATE_PARTY_TO_RELOAD(RELOAD::NODE* parent);
void GAMESTATE_PARTY_FROM_RELOAD(RELOAD::NODE* node);
// One spell list of a hero slot under its "list" node.
void GAMESTATE_SPELLLIST_TO_RELOAD(int32_t hero_slot, int32_t spell_list, RELOAD::NODE* parent);
void GAMESTATE_SPELLLIST_FROM_RELOAD(int32_t hero_slot, int32_t spell_list, RELOAD::NODE* parent);

void GAMESTATE_INVENTORY_TO_RELOAD(RELOAD::NODE* parent);
void GAMESTATE_INVENTORY_FROM_RELOAD(RELOAD::NODE* node);
void GAMESTATE_SHOPS_TO_RELOAD(RELOAD::NODE* parent);
void GAMESTATE_SHOPS_FROM_RELOAD(RELOAD::NODE* node);
void GAMESTATE_VEHICLE_TO_RELOAD(RELOAD::NODE* parent);
void GAMESTATE_VEHICLE_FROM_RELOAD(RELOAD::NODE* node);
// Rebuilds the caption of every inventory slot.
void REBUILD_INVENTORY_CAPTIONS(std::span<INVENTSLOT> inventory);

// ---- The older save file -------------------------------------------------------------------
// Slot s is records 2s (A) and 2s + 1 (B) of 15000 words at byte 60000 s;
// word 0 of record A is the version: 0 empty, 2 and 3 load, 3 alone counts as used.

// "" on success, else "Save slot is empty" or "Unsupported or corrupt (SAV version N)".
std::string OLD_LOADGAME(int32_t slot);
// Globals first..min(last, 4095); nothing when the file does not exist.
void OLD_LOADGLOBALVARS(int32_t slot, int32_t first, int32_t last);
void OLD_GET_SAVE_SLOT_PREVIEW(int32_t slot, SAVESLOTPREVIEW& pv);
bool OLD_SAVE_SLOT_USED(int32_t slot);
// Slots 0..3 of version 3.
int32_t OLD_COUNT_USED_SAVE_SLOTS();
// Zeroes the slot's version word when the file holds it; a file that can be
// read but not written is logged and left as it is.
void OLD_ERASE_SAVE_SLOT(int32_t slot);
// Called at every section of the older file as it is read; does nothing.
void SHOW_LOAD_INDEX(int32_t z, const std::string& caption, int32_t slot);

// ---- The slot picker -----------------------------------------------------------------------

// The load picker: a slot, -1 new game (also at once when no slot 0..LAST
// holds a save; with beep_if_no_saves the cancel sound plays then), -2 exit or cancel.
int32_t PICKLOAD(bool newgame_opt, bool beep_if_no_saves);
// The save picker: a slot, or -1 when cancelled.
int32_t PICKSAVE();
int32_t PICKSAVELOAD(bool loading, bool newgame_opt, bool beep_if_no_saves);

// One run of the picker: what PICKSAVE_DRAW and PICKSAVE_CONFIRM draw from.
struct SAVEPICKER {
    bool LOADING = true;
    bool NEWGAME_OPT = false;
    int32_t LAST_SLOT = 3;
    std::array<std::string, 2> MENU;  // the left and right buttons' captions
    MENUSTATE ST;
    // Per slot 0..LAST_SLOT.
    std::vector<SAVESLOTPREVIEW> PV;
    std::vector<std::string> MAPNAME, LEV;
    std::vector<std::array<GRAPHICPAIR, 4>> SPRITES;
    int32_t HOLDPAGE = -1;  // what the screen showed when the picker opened
    int32_t PAGE = -1;      // the 320 x 200 view the frames are drawn on
};
// The module-wide frame toggles: TOG flips every frame drawn, WALK whenever TOG becomes 1.
extern int32_t PICKSAVE_TOG, PICKSAVE_WALK;
// YES to overwrite the slot under the cursor, NO to keep it.
bool PICKSAVE_CONFIRM(SAVEPICKER& pk);
void PICKSAVE_DRAW(SAVEPICKER& pk, int32_t page);
// The mouse over the picker's rows and buttons, its drags and its wheel.
void PICKSAVE_UPDATE_MOUSE(MENUSTATE& st, bool newgame_opt, int32_t& drag_start_top);
