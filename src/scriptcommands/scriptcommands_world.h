// The world, text, menu and system families of commands, one module each:
// globals (tags, globals, general data, clocks, timers), textboxes (text
// boxes, game-data text, text input), menus (script menus), system (suspend
// flags, platform, script control), builtinmenus (the engine's own screens),
// doors (doors, vehicles, teleports), maptiles (tiles, walls, general map,
// tilesets), zones, mapstate (map states and save slots) and formations
// (formations and enemy data). Each puts its bodies into the command table;
// the small services below are what several of them share. Main thread only.
#pragma once

#include <cstdint>
#include <string>

void register_globals_commands();
void register_textbox_commands();
void register_menu_commands();
void register_system_commands();
void register_builtinmenu_commands();
void register_door_commands();
void register_maptile_commands();
void register_zone_commands();
void register_mapstate_commands();
void register_formation_commands();

// How many arguments the running command was given.
int32_t COMMAND_ARGC();
// The script string named by argument n after VALID_PLOTSTR at level, or null.
std::string* PLOTSTR_ARG(int32_t n, int32_t level = 4);
// A clock reading in seconds as milliseconds or microseconds in the signed
// 32-bit range: rounded in 64 bits, then wrapped modulo 2^32.
int32_t WRAP_CLOCK_READING(double seconds, double scale);

// Holds the script profiler's clock stopped while a command runs a modal
// screen, so the screen's time is not charged to the scripts.
class ModalScreenTiming {
  public:
    ModalScreenTiming();
    ~ModalScreenTiming();
    ModalScreenTiming(const ModalScreenTiming&) = delete;
    ModalScreenTiming& operator=(const ModalScreenTiming&) = delete;
};
