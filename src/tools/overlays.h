// The map screen's debug overlays: the text-box info, the NPC info with
// walls and its tooltip (behind mapscreen_hooks, drawn on DPAGE while their
// GAM flags are on), and the NPC definitions' caption tables. Main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/numbers.h"

// Filled once at start-up (install_debug_overlay_hooks); a value outside a table
// has no caption.
extern std::array<std::string, 16> NPC_MOVETYPES;
extern std::array<std::string, 8> NPC_PUSHTYPES;
extern std::array<std::string, 3> NPC_USETYPES;
extern std::array<std::string, 3> NPC_FACETYPES;

void SHOW_TEXTBOX_DEBUG_INFO();
// The bracketed text of one conditional action of a text box.
std::string BOX_COND_INFO(int32_t TAGCOND, const std::string& WHAT);
void NPC_DEBUG_DISPLAY(bool DRAW_WALLS);
// Marching ants along edge DIRECTION (0 up .. 3 left) of a map tile.
void DRAWANTS_FOR_TILE(XYPAIR TILE, int32_t DIRECTION);
void NPC_DEBUG_DISPLAY_TOOLTIP();
std::string DESCRIBE_NPCINST(int32_t NPCNUM);
std::string DESCRIBE_NPCTYPE(int32_t NPCID);
// The mouse state on the message line for one frame.
void DEBUG_MOUSE_STATE();

// Fills the caption tables and the three map-screen overlay hooks.
void install_debug_overlay_hooks();
