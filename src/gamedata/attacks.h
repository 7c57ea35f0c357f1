// Attack definitions. Each attack is one joined record of 16-bit words:
// words 0-39 are record n of GAME + ".dt6" (40-word records), words 40 and
// up record n of WORKINGDIR's "attack.bin" (binsize entry 0; this engine
// writes 602 bytes, so the joined record has words 0-340). CONVERTATTACKDATA
// turns it into ATTACKDATA (gamedata/udts.h), with the conversions that let
// older games play unchanged; the upgrader and the default-palette guesser
// work on the raw record. Nothing is cached. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gamedata/udts.h"

// The words of a joined-record buffer that holds this engine's and the
// game's record: 41 + DIMBINSIZE(0).
int32_t attack_record_words();
// A zeroed buffer of that size.
std::vector<int32_t> attack_record_buffer();

// Words 0-39 from ".dt6", the rest from "attack.bin" (a missing lump is
// logged and reads as zeros). A negative attack is refused with a log line
// and reads as zeros.
void LOADATTACKDATA(std::span<int32_t> buf, int32_t index);
// Loads, converts, and sets ID to index.
void LOADATTACKDATA(ATTACKDATA& atk, int32_t index);
// Fills atk from the joined record. Entries of elements at or above
// genNumElements, and the weapon handles when no weapon picture overrides,
// keep what atk held.
void CONVERTATTACKDATA(std::span<const int32_t> buf, ATTACKDATA& atk);
// Words 0-39 to ".dt6", the rest of this engine's record to "attack.bin" at
// the game's record length. A negative attack is refused with a log line.
void SAVEATTACKDATA(std::span<const int32_t> buf, int32_t index);

// The two halves on their own: the 40-word ".dt6" record, and the
// "attack.bin" record (nothing when the game's size for it is 0).
void LOADOLDATTACKDATA(std::span<int32_t> buf, int32_t index);
void SAVEOLDATTACKDATA(std::span<const int32_t> buf, int32_t index);
void LOADNEWATTACKDATA(std::span<int32_t> array, int32_t index);
void SAVENEWATTACKDATA(std::span<const int32_t> array, int32_t index);

// The blank attack: zeros, palettes -1, and with fix bit 29 set
// randomization 20 and the multipliers and absorb rate 1.0.
void INITATTACKDATA(std::span<int32_t> buf);
// The blank attack converted; ID is left as it was.
void INITATTACKDATA(ATTACKDATA& atk);

// One chain from the words of its attack, rate, mode, two values and bits.
void LOADATTACKCHAIN(ATTACKDATACHAIN& ch, std::span<const int32_t> buf, int32_t atk_id_word,
                     int32_t rate_word, int32_t mode_word, int32_t val1_word, int32_t val2_word,
                     int32_t bits_word);
// Element k's failure condition from the old failure bits (21 + k of bit set
// A): kind 3 with 1.0 for elements 0-7, kind 5 with 1.0 for 8-15, else none
// (VALUE then unchanged).
void LOADOLDATTACKELEMENTALFAIL(ATTACKELEMENTCONDITION& cond, std::span<const int32_t> buf,
                                int32_t element);
// COMP in word w, VALUE as a two-word float in words w + 1, w + 2.
void DESERATTACKELEMENTCOND(ATTACKELEMENTCONDITION& cond, std::span<const int32_t> buf, int32_t w);
void SERATTACKELEMENTCOND(const ATTACKELEMENTCONDITION& cond, std::span<int32_t> buf, int32_t w);

// Sets flag e (YES/NO) of the first 64 entries for each element the
// general-data document's "elementals" node marks "non_elemental".
void LOAD_NON_ELEMENTAL_ELEMENTS(std::span<int32_t> elements);
