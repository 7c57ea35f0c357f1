// Text boxes: the records of GAME + ".say" (binsize entry 8; this engine
// writes 422 bytes) into TEXTBOX (gamedata/udts.h), and the small rules the
// text-box and inventory code share. Boxes are numbered 0 to genLastTextBox.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gamedata/udts.h"

// Fills box from record index, every ranged field clamped into its range.
// A number outside 0..genLastTextBox is logged ("LoadTextBox: invalid
// record: <n>") and box 0 is loaded instead (box 0 itself invalid leaves the
// record as it was).
void LOADTEXTBOX(TEXTBOX& box, int32_t index);
// Writes record index (values as they are, not clamped); an invalid number
// is logged and nothing is written. A box of more than 8 lines is reported
// and its first 8 saved.
void SAVETEXTBOX(const TEXTBOX& box, int32_t index);
// The defaults of a new TEXTBOX.
void CLEARTEXTBOX(TEXTBOX& box);

// Lines 0 .. TEXT_BOX_LAST_LINE joined with sep ("" for a blank box).
std::string TEXTBOX_LINES_TO_STRING(const TEXTBOX& box, const std::string& sep);
// The last line that is not blank once spaces are trimmed; -1 for none.
int32_t TEXT_BOX_LAST_LINE(const TEXTBOX& box);
// Pixels: 88 - 4 x SHRINK, or with SHRINK below 0 fitted to the text (88 for
// a blank box, else 10 x last line + 20 raised to 16 or 32 when small).
int32_t GET_TEXT_BOX_HEIGHT(const TEXTBOX& box);
// The last inventory slot, ending on a full row of 3: 599 when
// genInventorySlots is 0 (or, damaged, negative).
int32_t LAST_INV_SLOT();
