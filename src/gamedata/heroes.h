// Hero definitions (HERODEF, gamedata/udts.h) in their two stored forms: the
// tree document "heroes.reld" in WORKINGDIR, one "hero" node per hero (the
// current form), and the older fixed records of GAME + ".dt0" (binsize entry
// 10), read when the tree has no node for the hero and always written beside
// it. Also the scratch document in which records keep free-standing nodes.
// Heroes are numbered 0 to genLastHero. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "foundation/numbers.h"
#include "gamedata/udts.h"
#include "storage/reload.h"

// ---- The scratch document -------------------------------------------------------
// A document whose root has an empty name, made on first use. Nodes that
// records keep (HERODEF::RELD) live under its root until their owner frees them.
extern RELOAD::DOC* GLOBAL_RELOAD_DOC;
// A new node of that name under the scratch root.
RELOAD::NODE* GET_RELOAD_EMPTY(const std::string& name);
// A deep copy of node (of any document) under the scratch root.
RELOAD::NODE* GET_RELOAD_COPY(RELOAD::NODE* node);
// At a game's final clean-up: logs every node still under the scratch root
// as leaked and frees them all. No HERODEF may outlive this call.
void CLEANUP_GLOBAL_RELOAD_DOC();

// ---- Records ---------------------------------------------------------------------
// Destroys and reconstructs the record (its node valued -1); heronum is unused.
void CLEARHERODATA(HERODEF& hero, int32_t heronum = -1);
// Replaces RELD by the blank hero node: valued heronum, with "battle_menus"
// (weapon, spells 0-3, items) and an empty "stat_options".
void CREATE_BLANK_HERO_RELD(HERODEF& hero, int32_t heronum);

// From "heroes.reld" when it holds the hero, else from ".dt0". A negative
// number is refused with a log line and gives the cleared record.
void LOADHERODATA(HERODEF& hero, int32_t index);
// Writes both forms. A negative number is refused with a log line.
void SAVEHERODATA(const HERODEF& hero, int32_t index);
// Every hero 0 to last loaded, changed by edit and saved, leaving the very
// files that LOADHERODATA, edit and SAVEHERODATA hero after hero would leave;
// but "heroes.reld" is loaded once and written once, where that pair reads
// and writes the whole document again for each hero (the square of the
// hero count).
void edit_every_hero(int32_t last, const std::function<void(HERODEF&)>& edit);

// Heroes for a loop over many, each exactly as LOADHERODATA gives it: where
// LOADHERODATA loads "heroes.reld" and walks its "hero" nodes again for every
// hero (the square of the hero count), the reader loads the document at its
// first hero and finds every hero's node in one walk (a document that does
// not load is tried, and logged, once). It is read as LOADHERODATA reads it,
// a subtree when needed, so its file stays open while the reader lives:
// nothing may write "heroes.reld" meanwhile.
class HeroReader {
  public:
    void load(HERODEF& hero, int32_t index);

  private:
    bool opened_ = false;
    RELOAD::DocPtr doc_;
    std::unordered_map<int64_t, RELOAD::NODE*> stored_;
};

// The tree form. Loading clears the record first, logs unexpected or
// out-of-range children and skips them; absent children keep their defaults
// (DEF_LEVEL -1). RELD becomes a copy of the whole stored node.
void LOAD_HERO_FROM_RELOAD(HERODEF& hero, RELOAD::NODE* node, int32_t heronum);
// Empties node and writes the hero into it.
void SAVE_HERO_AS_RELOAD(const HERODEF& hero, RELOAD::NODE* node);

// The record form at the game's record length. Loading reads the multipliers
// of the elements in use only (the others keep 1.0); a number outside
// 0..genLastHero is logged and gives the cleared record. Saving keeps the
// words of a longer record it has no field for, and writes 1.0 for the
// elements not in use.
void LOAD_HERO_FROM_OLD_DT0(const std::string& filename, HERODEF& hero, int32_t index);
void SAVE_HERO_AS_OLD_DT0(const std::string& filename, const HERODEF& hero, int32_t index);

// Stats in records: LOADSTATS2/SAVESTATS2 the twelve interleaved pairs
// (level 0, maximum) at the open file's position, LOADSTATS/SAVESTATS twelve
// consecutive words. A null stats does nothing.
void LOADSTATS2(int32_t fh, STATS* lev0, STATS* levmax);
void SAVESTATS2(int32_t fh, const STATS* lev0, const STATS* levmax);
void LOADSTATS(int32_t fh, STATS* stats);
void SAVESTATS(int32_t fh, const STATS* stats);

// ---- Small nodes -----------------------------------------------------------------
// Twelve "stat" children (value the stat number) each with "value". A stat
// number outside 0..11 is logged and skipped; a null node changes nothing.
void READSTATSNODE(RELOAD::NODE* node, STATS& stats);
// Appends the named node; the others set (replace) their child.
RELOAD::NODE* WRITESTATSNODE(RELOAD::NODE* parent, const std::string& name, const STATS& stats);
RELOAD::NODE* WRITEXYPAIRNODE(RELOAD::NODE* parent, const std::string& name, XYPAIR pair);
// "pic", and "pal" only when it is 0 or more.
RELOAD::NODE* WRITEPICPALNODE(RELOAD::NODE* parent, const std::string& name, int32_t pic,
                              int32_t pal);

// A "menu" of a hero's "battle_menus": kind "weapon", "items" (no value),
// "attack" (value: attack id) or "spells" (value: list 0-3); another kind
// name leaves "kind" empty. Then the upgrade below.
RELOAD::NODE* ADD_HERO_BATTLE_MENU_ITEM(RELOAD::NODE* parent, const std::string& kind,
                                        int32_t value = 0);
// Adds whichever of "caption", "color", "enable_tag1", "enable_tag2",
// "hide_disabled" is missing, at its default.
void UPGRADE_HERO_BATTLE_MENU_ITEM(RELOAD::NODE* menu);

// ---- Queries ---------------------------------------------------------------------
// The hero's name; for a negative number or an empty name "Hero " + the
// number when default_name, else "".
std::string GETHERONAME(int32_t index, bool default_name = true);
// The weapon hand point of battle frame 0 ("a") or 1 ("b"); (0,0) for another frame.
XYPAIR GETHEROHANDPOS(int32_t index, int32_t frame);
// Whether "/stat_options/stat[stat]/hide" exists under the hero's RELD.
bool SHOULD_HIDE_HERO_STAT(const HERODEF& hero, int32_t stat);
bool SHOULD_HIDE_HERO_STAT(int32_t heronum, int32_t stat);
