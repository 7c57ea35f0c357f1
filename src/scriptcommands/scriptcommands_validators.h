// The checks every command body makes of the arguments that name something,
// each with its range, the noun of its report and its level, so that every
// command reports a bad argument in the same words: "invalid " + noun + " " +
// value (BOUND_ARG), which gets the running command's name and ": " in front
// (outside a command the report goes to the error display by level). A check
// answers YES or NO and, on NO, has reported; the command then does nothing
// more. Also the small argument services beside them: optional arguments, a
// door of any map, the general-map words scripts may touch and the old sound
// slots. Main thread only.
#pragma once

#include <cstdint>

struct DOOR;

bool VALID_JOYSTICK(int32_t joynum);                // 0..15, "joystick", 5
bool VALID_ITEM_SLOT(int32_t item_slot);            // 0..LAST_INV_SLOT, "item slot", 4
bool VALID_ITEM(int32_t itemid);                    // 0..gen 82, "item ID", 4
bool VALID_HERO_CATERPILLAR_RANK(int32_t who);      // 0..3, "hero caterpillar party rank", 4
bool VALID_HERO_PARTY(int32_t who, int32_t minimum = 0);  // minimum..40, "hero party slot", 4
bool VALID_STAT(int32_t statid);                    // 0..11, "stat ID", 5
bool VALID_PLOTSTR(int32_t n, int32_t errlvl = 4);  // 0..99, "string ID"
bool VALID_FORMATION(int32_t form);                 // 0..gen 37, "formation ID", 4
// The slot (0..7, "formation slot", 4) only once the formation passed.
bool VALID_FORMATION_SLOT(int32_t form, int32_t slot);
bool VALID_ZONE(int32_t id);                        // 1..10000, "zone ID", 5
bool VALID_MAP(int32_t map_id);                     // 0..gen 0, "map number", 5
// -54..255: a palette index or a UI colour code, "color index (0-255) or UI
// color constant", 5.
bool VALID_COLOR(int32_t index);
// 0..maxslot ("hero party slot") and a hero in the slot ("<cmd>: Party hero
// slot " + who + " is empty"), both at errlvl.
bool REALLY_VALID_HERO_PARTY(int32_t who, int32_t maxslot = 40, int32_t errlvl = 5);
namespace scriptcommands {
// 1..1000 (the scripts' numbers), "save slot", 5; game/'s seam of the same
// name calls it for the save slot of a text box.
bool VALID_SAVE_SLOT(int32_t slot);
}  // namespace scriptcommands

// A door record that exists; else "<cmd>: invalid (non-existent) door object"
// (+ " id " + id for an id of 0 or more) at level 5.
bool VALID_DOOR(const DOOR& thisdoor, int32_t id = -1);
// Inside the current map; else "<cmd>: invalid map position x,y -- map is
// w*h tiles" at level 5.
bool VALID_TILE_POS(int32_t x, int32_t y);
// A tile layer of the current map; else "<cmd>: invalid map layer " + layer +
// " -- last map layer is " + last at errorlevel.
bool VALID_MAP_LAYER(int32_t layer, int32_t errorlevel = 4);
// Fills thisdoor with door door_id of map map_id (-1 the current map: doors
// 0..99 from the play state, others NO without a report; another map after
// VALID_MAP, from the game's door data). YES says only that it was filled.
bool GET_DOOR_ON_MAP(DOOR& thisdoor, int32_t door_id, int32_t map_id);
// Argument retval_index when the command was given more than that many, else
// the default.
int32_t GET_OPTIONAL_ARG(int32_t retval_index, int32_t deflt);
// The general-map words scripts may read and write: 0..19, 32, 33 and 378.
bool ALLOW_GMAP_IDX(int32_t gmap_idx);

// The old sound slots 0..7: sound effect + 1 each (0 empty). Slot mode is
// off until a script fills a slot and then stays on for the run.
constexpr int32_t BACKCOMPAT_SOUND_SLOT_COUNT = 8;
extern int32_t BACKCOMPAT_SOUND_SLOTS[BACKCOMPAT_SOUND_SLOT_COUNT];
extern bool BACKCOMPAT_SOUND_SLOT_MODE;
// The sound effect a command's id means: itself outside slot mode; in slot
// mode a slot's effect (-1 for an empty slot) for 0..7 and 0 for anything else.
int32_t BACKCOMPAT_SOUND_ID(int32_t id);
