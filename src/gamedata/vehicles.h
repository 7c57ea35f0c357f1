// Vehicles: the 40-word records of a vehicle lump (the game's GAME + ".veh")
// into VEHICLEDATA (gamedata/udts.h). Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "gamedata/udts.h"

constexpr int32_t VEHICLE_RECORD_WORDS = 40;

// Record index of filename (a missing file reads as zeros). A negative
// number is refused with a log line and reads as zeros.
void LOADVEHICLE(const std::string& filename, VEHICLEDATA& vehicle, int32_t index);
// The raw record into buf (40 words) and its name.
void LOADVEHICLE(const std::string& filename, std::span<int32_t> buf, std::string& name,
                 int32_t index);
// The reverse; the name is cut to 15 characters. A negative number is
// refused with a log line.
void SAVEVEHICLE(const std::string& filename, const VEHICLEDATA& vehicle, int32_t index);
void SAVEVEHICLE(const std::string& filename, std::span<const int32_t> buf, const std::string& name,
                 int32_t index);
