// Item definitions: the records of GAME + ".itm" (binsize entry 12), held word
// by word in a buffer of DIMBINSIZE(12) + 1 words that most users read
// directly, and the small typed view ITEMDEF (gamedata/udts.h). Items are
// numbered 0 to genLastItem. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gamedata/udts.h"

// Words of the item record that more than one module reads.
enum ItemWord : int32_t {
    itmPrice = 46,
    itmBattleAttack = 47,  // attack + 1 used in battle; 0 none
    itmWeaponAttack = 48,  // attack + 1 as a weapon
    itmEquipSlot = 49,     // slot + 1; 0 cannot be equipped
    itmOutsideAttack = 50,
    itmTeach = 51,  // > 0 the spell taught (attack + 1); < 0 minus a text box
    itmWeaponPic = 52,
    itmWeaponPal = 53,
    itmStatBonus = 54,      // 12 words, one per stat
    itmEquipBits = 66,      // heroes 0-63
    itmOldElementals = 70,  // two words of old bits
    itmUseRule = 73,        // 0 unlimited, 1 consumed, 2 cannot be sold or dropped
    itmTags = 74,           // 4 words
    itmHandle1 = 78,        // x, y of handle point 1
    itmHandle0 = 80,        // x, y of handle point 0
    itmElementals = 82,     // 64 two-word floats
    itmStackSize = 210,
    itmMoreEquipBits = 211,  // heroes 64-511
};

// The highest hero definition equip bits exist for (words 211-238 end there).
constexpr int32_t MAX_EQUIPBIT_HERO = 511;

// Zeroes buf, then reads record index when it is 0..genLastItem; another
// number is logged ("loaditemdata:<n> out of range") and leaves zeros, as
// does a record that cannot be read.
void LOADITEMDATA(std::span<int32_t> buf, int32_t index);
void LOADITEMDATA(ITEMDEF& item, int32_t index);
void ITEM_TAGS_FROM_BUF(ITEMDEFTAGS& tags, std::span<const int32_t> buf);
// Writes record index at the game's record length. A negative number is
// refused with a log line.
void SAVEITEMDATA(std::span<const int32_t> buf, int32_t index);

// While one lives (a screen's rebuild), LOADITEMDATA, READITEMNAME and
// READITEMDESCRIPTION read each item record from the file once and answer
// from that copy afterwards, exactly as a fresh read would: a list of 600
// planks of the same few items opens the file a few times, not two or three
// times a plank. A record written meanwhile (SAVEITEMDATA) is read afresh.
// Nested holders share the outermost one's copies, dropped when it ends.
class ItemRecordsHeld {
  public:
    ItemRecordsHeld();
    ~ItemRecordsHeld();
    ItemRecordsHeld(const ItemRecordsHeld&) = delete;
    ItemRecordsHeld& operator=(const ItemRecordsHeld&) = delete;
};
// The copy of record index LOADRECORD made (ok: whether it answered true;
// words: the record, zeros past its length); null when no holder lives or
// index lies outside 0..genLastItem, where the readers read the file.
struct HeldItemRecord {
    bool ok = false;
    std::vector<int32_t> words;
};
const HeldItemRecord* held_item_record(int32_t index);
// The item's stack size, or genItemStackSize when it leaves it at 0.
int32_t GET_ITEM_STACK_SIZE(int32_t index);

// Whether hero definition hero may equip the item. Heroes outside
// 0..MAX_EQUIPBIT_HERO have no bit: reading gives false, writing is refused
// with a log line and changes nothing.
bool ITEM_READ_EQUIPBIT(std::span<const int32_t> buf, int32_t hero);
void ITEM_WRITE_EQUIPBIT(std::span<int32_t> buf, int32_t hero, bool value);

// The item's damage multipliers for elements 0 .. genNumElements - 1: the
// stored floats once fix bit 19 is set, before that the old bits.
void LOADITEMELEMENTALS(int32_t index, std::vector<float>& elementals);
// The multiplier the old bits of words 70-71 stood for: 1.0 from element 8 on.
float LOADOLDITEMELEMENTAL(std::span<const int32_t> buf, int32_t element);
// 1.0, doubled when weak, times 0.12 when strong, negated when absorbed.
double BACKCOMPAT_ELEMENT_DMG(bool weak, bool strong, bool absorb);
