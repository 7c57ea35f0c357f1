// Enemy definitions, battle formations and formation sets: the records of
// GAME + ".dt1" (binsize entry 11) into ENEMYDEF, of the 40-word formation
// files into FORMATION and of GAME + ".efs" into FORMATIONSET (all in
// gamedata/udts.h), and the captions of the death and appearance fades.
// During play battles read the working copies "dt1.tmp" and "for.tmp" in
// TMPDIR, which script commands may change; the game's own lumps serve the
// rest. Nothing is cached. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gamedata/udts.h"

// A zeroed buffer for one enemy record: DIMBINSIZE(11) + 1 words.
std::vector<int32_t> enemy_record_buffer();

// Record index of TMPDIR + "dt1.tmp" when altfile, else of GAME + ".dt1"
// (a missing file is logged and reads as zeros). A negative number is
// refused with a log line and reads as zeros.
void LOADENEMYDATA(std::span<int32_t> buf, int32_t index, bool altfile = false);
void LOADENEMYDATA(ENEMYDEF& enemy, int32_t index, bool altfile = false);
// Fills enemy from the record. Entries of elements at or above
// genNumElements keep what enemy held.
void CONVERTENEMYDATA(std::span<const int32_t> buf, ENEMYDEF& enemy);
// Writes record index to the same choice of file; a negative number is
// refused with a log line.
void SAVEENEMYDATA(std::span<const int32_t> buf, int32_t index, bool altfile = false);
// Builds the record from enemy and writes it. The per-element lists of
// elements not in use are first zeroed in enemy itself, so stale entries
// are never saved; their multipliers are written as 1.0.
void SAVEENEMYDATA(ENEMYDEF& enemy, int32_t index, bool altfile = false);
// The defaults of a new ENEMYDEF.
void CLEARENEMYDATA(ENEMYDEF& enemy);
// Zeros with palette -1, one spawned at a time and multipliers 1.0.
void CLEARENEMYDATA(std::span<int32_t> buf);
// Element k's multiplier from the old resistance bits of words 74-75.
float LOADOLDENEMYRESIST(std::span<const int32_t> buf, int32_t element);

// Formation index of TMPDIR + "for.tmp", or of the named file. A record
// that cannot be read (or a negative index) is logged ("LoadFormation:
// invalid index <n>") and gives the cleared formation.
void LOADFORMATION(FORMATION& form, int32_t index);
void LOADFORMATION(FORMATION& form, const std::string& filename, int32_t index);
// A negative index is refused with a log line.
void SAVEFORMATION(const FORMATION& form, int32_t index);
void SAVEFORMATION(const FORMATION& form, const std::string& filename, int32_t index);
void CLEARFORMATION(FORMATION& form);

// Sets are numbered 1-255 (record set - 1 of ".efs"); another number is
// reported at errShowBug and changes nothing. A missing record reads as
// zeros (frequency 0, no formations) without a log line.
void LOADFORMATIONSET(FORMATIONSET& formset, int32_t setnum);
void SAVEFORMATIONSET(const FORMATIONSET& formset, int32_t setnum);

// The name of a death fade (DISSOLVE) or appearance fade (DISSOLVE_IN);
// an unknown type gives its number followed by " Invalid!".
std::string DISSOLVE_TYPE_CAPTION(int32_t n);
std::string APPEAR_TYPE_CAPTION(int32_t n);
