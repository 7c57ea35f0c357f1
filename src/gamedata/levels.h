// Small rules about heroes that party, battle, shops and script commands
// share: experience and stat curves, the level and tag limits, the caches of
// tags that hero and item definitions set by themselves, and where the four
// heroes stand in battle, stored per hero formation in WORKINGDIR's
// "heroform.reld". Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/vector.h"
#include "gamedata/udts.h"
#include "storage/reload.h"

// ---- Levels ----------------------------------------------------------------------
// Experience from level - 1 to level: 0 for level 0, 30 for level 1 (and any
// negative level), then each level the last times (1 + increment) plus 5,
// rounded halves to even, at most 1000000.
int32_t EXPTOLEVEL(int32_t level, double increment);
// EXPTOLEVEL summed over levels 1..level (0 below 1), at most 2147483647.
int32_t TOTAL_EXP_TO_LEVEL(int32_t level, double increment);
// The smaller of genLevelCap and genMaxLevel.
int32_t CURRENT_MAX_LEVEL();
// A stat at a level from its values at level 0 and at the maximum: the curve
// reaches hi at level 99 whatever the cap; a negative level gives 0.
int32_t ATLEVEL(int32_t level, int32_t lo, int32_t hi);
// The alternative curve that covers the fraction midpoint of the range at
// half of genMaxLevel (hi when genMaxLevel is 0 or less), unrounded.
double ATLEVEL_QUADRATIC(double level, double lo, double hi, double midpoint);
// 15999 with preference bit 32, else 999.
int32_t MAX_TAG();
// The nominal tick rate the game's timings were designed for.
double IDEAL_TICKS_PER_SECOND();

// ---- Automatic tags ----------------------------------------------------------------
// For vectors of TAGRANGECHECK: plain 16-byte elements compared bytewise.
void TAGRANGECHECK_COPYCONSTR_FUNC(void* dest, const void* src);
void* TAGRANGECHECK_COPY(const void* elem);
void TAGRANGECHECK_DELETE(void* box);
int TAGRANGECHECK_COMPARE_FUNC(const void* a, const void* b);
extern const typetable type_tbl_TagRangeCheck;

template <>
struct vector_type_table<TAGRANGECHECK> {
    static const typetable* get() { return &type_tbl_TagRangeCheck; }
};

// The tags one hero definition sets by itself. CHECKS is a typed vector
// (foundation/vector.h) owned by the cache.
struct HEROTAGSCACHE {
    int32_t HAVE_TAG = 0, ALIVE_TAG = 0, LEADER_TAG = 0, ACTIVE_TAG = 0;
    TAGRANGECHECK* CHECKS = nullptr;

    HEROTAGSCACHE();
    ~HEROTAGSCACHE();
    HEROTAGSCACHE(const HEROTAGSCACHE& other);
    HEROTAGSCACHE& operator=(const HEROTAGSCACHE& other);
};

// Indexed by hero 0..genLastHero and item 0..genLastItem; owned by the play
// state, rebuilt whole by LOAD_SPECIAL_TAG_CACHES when a game is loaded and
// whenever hero or item definitions are reloaded.
extern std::vector<HEROTAGSCACHE> HEROTAGS;
extern std::vector<ITEMDEFTAGS> ITEMTAGS;
void LOAD_SPECIAL_TAG_CACHES();
// Whether a hero or item definition sets tag |tag| by itself; never for
// tags 0, 1 and -1 (none, always off, always on).
bool TAG_IS_AUTOSET(int32_t tag);
// One line per place that sets tag |tag| by itself.
std::string DESCRIBE_TAG_AUTOSET_PLACES(int32_t tag);

// ---- Hero formations ----------------------------------------------------------------
// Slot i stands at (16 + 8i, 40 + 20i) with ID i.
void DEFAULT_HERO_FORMATION(HEROFORMATION& form);
// The defaults, then every stored position of formation formnum (slots read
// from the file get ID -1). Problems in the file are logged and skipped.
void LOAD_HERO_FORMATION(HEROFORMATION& form, int32_t formnum);
// Replaces node's children by the four slots.
void WRITE_HERO_FORMATION(RELOAD::NODE* node, const HEROFORMATION& form);
void SAVE_HERO_FORMATION(const HEROFORMATION& form, int32_t formnum);
// The largest stored formation number, at least 0.
int32_t LAST_HERO_FORMATION_ID();
