/*
 * Converts vehicle records between their 40 stored words and VEHICLEDATA. Two tables tie struct
 * members to record positions, one by word and one by bit of the flags word. Loading and saving
 * walk the same tables, so a field added there is handled both ways. The struct overloads work
 * through the raw ones, which alone reach the file, refuse a negative number and handle the name.
 */
#include "gamedata/vehicles.h"

#include <algorithm>
#include <vector>

#include "foundation/debuglog.h"
#include "gamedata/records_internal.h"
#include "storage/records.h"

using gamedata_detail::rec_bit;
using gamedata_detail::set_rec_bit;
using gamedata_detail::set_word;
using gamedata_detail::word_at;

namespace {

constexpr int32_t kNameCap = 15;  // byte 0 the length, bytes 1-15 the characters
constexpr int32_t kFlagsWord = 9;

struct VehicleWord {
    int32_t word;
    int32_t VEHICLEDATA::*field;
};

constexpr VehicleWord kVehicleWords[] = {
    {8, &VEHICLEDATA::SPEED},        {11, &VEHICLEDATA::RANDOM_BATTLES},
    {12, &VEHICLEDATA::USE_BUTTON},  {13, &VEHICLEDATA::MENU_BUTTON},
    {14, &VEHICLEDATA::RIDING_TAG},  {15, &VEHICLEDATA::ON_MOUNT},
    {16, &VEHICLEDATA::ON_DISMOUNT}, {17, &VEHICLEDATA::OVERRIDE_WALLS},
    {18, &VEHICLEDATA::BLOCKED_BY},  {19, &VEHICLEDATA::MOUNT_FROM},
    {20, &VEHICLEDATA::DISMOUNT_TO}, {21, &VEHICLEDATA::ELEVATION},
};

// The flag bits of word 9, from bit 0.
constexpr int32_t VEHICLEDATA::*kVehicleFlags[] = {
    &VEHICLEDATA::PASS_WALLS,
    &VEHICLEDATA::PASS_NPCS,
    &VEHICLEDATA::ENABLE_NPC_ACTIVATION,
    &VEHICLEDATA::ENABLE_DOOR_USE,
    &VEHICLEDATA::DO_NOT_HIDE_LEADER,
    &VEHICLEDATA::DO_NOT_HIDE_PARTY,
    &VEHICLEDATA::DISMOUNT_AHEAD,
    &VEHICLEDATA::PASS_WALLS_WHILE_DISMOUNTING,
    &VEHICLEDATA::DISABLE_FLYING_SHADOW,
    &VEHICLEDATA::IGNORE_HARMTILES,
};

uint8_t name_byte(std::span<const int32_t> buf, int32_t b) {
    // The unsigned cast keeps the shift from sign-extending a negative word, and the final cast
    // keeps one byte. Byte 5 is the high half of word 2.
    return static_cast<uint8_t>(static_cast<uint32_t>(word_at(buf, b / 2)) >> (b % 2 * 8));
}

std::string read_name(std::span<const int32_t> buf) {
    // A length byte such as 200 is held to 15, so the name never runs into word 8, the speed.
    const int32_t len = std::min<int32_t>(name_byte(buf, 0), kNameCap);
    std::string name(static_cast<size_t>(len), '\0');
    for (int32_t i = 0; i < len; ++i) name[i] = static_cast<char>(name_byte(buf, 1 + i));
    return name;
}

void write_name(std::span<int32_t> buf, const std::string& name) {
    std::string bytes(1 + kNameCap, '\0');
    // For "Boat" the length 4 and 'B' (0x42) share word 0 as 0x4204. Bytes after the name stay 0.
    bytes[0] = static_cast<char>(std::min<size_t>(name.size(), kNameCap));
    name.copy(bytes.data() + 1, kNameCap);
    for (int32_t w = 0; w < (1 + kNameCap) / 2; ++w)
        set_word(
            buf, w,
            static_cast<uint8_t>(bytes[2 * w]) | (static_cast<uint8_t>(bytes[2 * w + 1]) << 8));
}

bool refuse_negative(const char* function, int32_t index) {
    if (index >= 0) return false;
    DEBUG(std::string(function) + ": invalid vehicle number " + std::to_string(index));
    return true;
}

}  // namespace

void LOADVEHICLE(const std::string& filename, std::span<int32_t> buf, std::string& name,
                 int32_t index) {
    // Clearing comes first, so a refused number leaves zeros, and a length byte of 0 gives an
    // empty name.
    std::fill(buf.begin(), buf.end(), 0);
    if (!refuse_negative("loadvehicle", index))
        LOADRECORD(buf, filename, VEHICLE_RECORD_WORDS, index);
    name = read_name(buf);
}

void LOADVEHICLE(const std::string& filename, VEHICLEDATA& vehicle, int32_t index) {
    std::vector<int32_t> buf(VEHICLE_RECORD_WORDS, 0);
    vehicle = VEHICLEDATA();
    LOADVEHICLE(filename, buf, vehicle.NAME, index);
    for (const VehicleWord& w : kVehicleWords) vehicle.*w.field = buf[w.word];
    for (size_t bit = 0; bit < std::size(kVehicleFlags); ++bit)
        vehicle.*kVehicleFlags[bit] = to_flag(rec_bit(buf, kFlagsWord, static_cast<int32_t>(bit)));
}

void SAVEVEHICLE(const std::string& filename, std::span<const int32_t> buf, const std::string& name,
                 int32_t index) {
    if (refuse_negative("savevehicle", index)) return;
    std::vector<int32_t> rec(VEHICLE_RECORD_WORDS, 0);
    // A shorter buf leaves the rest of the record 0 and a longer one is cut. write_name follows
    // the copy because it must replace whatever buf holds in words 0 to 7.
    std::copy_n(buf.begin(), std::min<size_t>(buf.size(), rec.size()), rec.begin());
    write_name(rec, name);
    STORERECORD(rec, filename, VEHICLE_RECORD_WORDS, index);
}

void SAVEVEHICLE(const std::string& filename, const VEHICLEDATA& vehicle, int32_t index) {
    // Words that neither table covers, such as 10 and 22 to 39, are stored as 0; the raw overload
    // keeps them as given.
    std::vector<int32_t> buf(VEHICLE_RECORD_WORDS, 0);
    for (const VehicleWord& w : kVehicleWords) set_word(buf, w.word, vehicle.*w.field);
    for (size_t bit = 0; bit < std::size(kVehicleFlags); ++bit)
        set_rec_bit(buf, kFlagsWord, static_cast<int32_t>(bit), vehicle.*kVehicleFlags[bit] != 0);
    SAVEVEHICLE(filename, buf, vehicle.NAME, index);
}
