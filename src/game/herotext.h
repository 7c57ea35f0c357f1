// The texts of the slice-based screens of the in-game menus: the EXPANDTEXT
// callbacks that fill their insert codes ("${HERONAME}", "${ITEM}", ...),
// stat code names, a hero's elemental resistance lines, and the caption of
// an inventory slot with its count. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/udts.h"

struct Slice;

// The on-screen keyboard's screen state (game/menustuf_screens.h runs it).
struct VIRTUALKEYBOARDSCREENSTATE {
    Slice* SL = nullptr;  // owned by the screen
    std::string RESULT;
    int32_t MAX_LENGTH = -1;  // -1 no limit
    std::string PROMPT;
    bool DONE = false;
    Slice* ENTRY_SL = nullptr;
    Slice* SELECT_SL = nullptr;
    bool SHIFT = false;
    bool SYMBOLS = false;
    std::vector<Slice*> ARR;  // the keys that can be pressed now, in tree order
    Slice* PUSHED_SL = nullptr;
    bool DRAG_OFF = false;
    // Set when the collection has no enter key: the cancel control ends the
    // screen then (the player would be trapped otherwise).
    bool NO_ENTER = false;
};

// The callbacks of EMBED_TEXT_CODES (ui/embedcodes.h). Each overwrites insert
// only for the codes it knows, compared in upper case (LMP1..LMP8 in capitals
// only). Arguments, by callback:
//   EXPANDTEXTHEROSLOT        int32_t* party slot
//   EXPANDTEXTHEROSLOTSTAT    int32_t* party slot, int32_t* stat
//   EXPANDTEXTITEMSCREEN      Slice* cursor plank, Slice* picked-up plank (either may be null)
//   EXPANDTEXTITEMSLOT        int32_t* inventory slot
//   EXPANDTEXTVIRTUALKEYBOARD VIRTUALKEYBOARDSCREENSTATE*
void EXPANDTEXTHEROSLOT(const std::string& code, std::string& insert, void* arg0, void* arg1, void* arg2);
void EXPANDTEXTHEROSLOTSTAT(const std::string& code, std::string& insert, void* arg0, void* arg1, void* arg2);
void EXPANDTEXTITEMSCREEN(const std::string& code, std::string& insert, void* arg0, void* arg1, void* arg2);
void EXPANDTEXTITEMSLOT(const std::string& code, std::string& insert, void* arg0, void* arg1, void* arg2);
void EXPANDTEXTVIRTUALKEYBOARD(const std::string& code, std::string& insert, void* arg0, void* arg1,
                               void* arg2);

// "HP", "MP", "ATK", ... "HITX"; outside 0..11 logged, "???".
std::string STATCODENAME(int32_t stat);
// The resistance line for one element; "" for a multiplier of exactly 1.
std::string HERO_ELEMENTAL_RESIST_MSG(const std::string& element, float multiplier);
// Every resistance line of the hero under a heading, or "No Elemental Effects".
std::string GET_ELEMENTAL_INFO_TEXT(int32_t hero_slot);
bool HERO_HAS_MP(int32_t hero_slot);
// Whether the hero's battle menus hold a named level-MP spell list.
bool HERO_USES_LMP(int32_t hero_slot);
// chr(1) and the count right-aligned in 2; three spaces for a count of 1 the
// game hides (gen word 227).
std::string INVENTORY_SLOT_NUMBER_STR(const INVENTSLOT& slot);
// Rebuilds INVENTORY(slot).TEXT: 11 spaces when empty, else the name padded
// to 8 and the count text.
void UPDATE_INVENTORY_CAPTION(int32_t slot);
// The caption of a used slot whose item is called name (READITEMNAME).
std::string INVENTORY_CAPTION(const INVENTSLOT& slot, const std::string& name);
