// Record-count repair and the sanity checks of a newly opened game.
//
// GEN holds the last record number of each growable lump; a count word with
// index offset o claims word + o + 1 records (o is 0 for nearly every lump;
// backdrops keep a count in gen word 100 and use -1). Data edited by hand, by
// other editors or damaged can disagree with the lumps: the repairs make the
// words agree with the files (the upgrader calls them), padding a partial
// last record with zeros in the working copy. The sanity checks recognise
// data written by a newer engine and warn, once per game. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "storage/reload.h"

// Makes word describe n records (a lump always holds record 0: below 1 is
// logged and counts as 1), with the upgrade message when it changes.
void ADJUST_RECORD_COUNT(int32_t& word, int32_t n, const std::string& file,
                         const std::string& caption, int32_t offset);
// Measures a lump of length-byte records after header bytes: a missing file
// gives one record; a partial last record is logged and padded with zeros; a
// length below 1 (an entry binsize.bin lacks) is logged and changes nothing.
void FIX_RECORD_COUNT(int32_t& word, int32_t length, const std::string& file,
                      const std::string& caption, int32_t header = 0, int32_t offset = 0);
// Makes sure the lump exists and holds one record after its header.
void FIX_RECORDLESS_LUMP(const std::string& file, int32_t length, int32_t header = 0);
// The count word of one sprite type (types 0 to 12; 12 has none) from its
// ".rgfx" document, or from its old lump while it has none.
void FIX_SPRITE_RECORD_COUNT(int32_t sprtype);
// The same for an old 4-bit ".pt" lump of types 0 to 8.
void FIX_PT_RECORD_COUNT(int32_t sprtype);
// The same for a sprite-set document; n sets of the type.
void FIX_RGFX_RECORD_COUNT(RELOAD::DOC* doc, int32_t sprtype);
void ADJUST_SPRITESET_RECORD_COUNT(int32_t sprtype, int32_t n);
// genLastMap: maps count from 0 up to the first number without any of its
// six lumps; each lump a counted map lacks is shown as an error. A game
// without map 0 ends the program.
void CHECK_MAP_COUNT();
// Whether any of map's lumps (its tilemap, passmap, foemap, NPC instances,
// NPC definitions or door links) exists: what CHECK_MAP_COUNT counts a map by.
bool any_map_lump(int32_t map);

// Looks for signs of a newer engine: binsize.bin longer than the 13 entries
// or entries larger than this engine's, unknown fix bits, more than 64
// elements (cut to 64), compiled scripts of a newer format; an unreadable
// script header is shown as corrupt scripts.
void RPG_SANITY_CHECKS();
// The warning screen about data of a newer engine, shown at most once per
// game path (SOURCERPG) in a row.
void FUTURE_RPG_WARNING();

// Where a newer version of the engine can be had: the setting "website".
std::string QELMARIN_WEBSITE();
