// The slice editor's lookup codes: the names the game's author gives to
// positive codes (the editor's SLICELOOKUP, kept in the game's
// "slicelookup.txt"), the captions of codes, the kind limits that tie an
// engine code to slice types, the property screen's in-place code editor and
// the modal list of codes. Main thread only.
//
// SLICELOOKUP is indexed by code: entry 0 is always empty, and after any name
// edit the list ends with exactly one empty entry after the last name, so
// its last index is the first free code. The file is the game's: it is only
// written while CAN_WRITE_TO_WORKINGDIR is YES (not under test play).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SLICEEDITSTATE;

// SPECIALLOOKUPCODE.KINDLIMIT: the slice types that may carry an engine code.
enum KindLimit : int32_t {
    kindNone = -1,
    kindAny = 0,
    kindGrid = 1,
    kindSelect = 2,
    kindSprite = 3,
    kindPlank = 4,  // Text, Rectangle or Select
    kindText = 5,
    kindGridOrLayout = 6,
};

// Names are cut to this many characters as they are typed.
constexpr int32_t LOOKUP_NAME_MAX_LENGTH = 40;

// "None" for 0; "[sl:" + the engine's name + "]" for a negative code; a
// positive one in decimal, then " sli:" and its name, or " (Unnamed)".
std::string SLICE_LOOKUP_CODE_CAPTION(int32_t code, const std::vector<std::string>& slicelookup);
// Whether a slice of type slicekind may carry a code of that kind limit. An
// unknown limit is logged and allows no type.
bool SPECIAL_CODE_KINDLIMIT_CHECK(int32_t kindlimit, int32_t slicekind);
// Cuts or grows the list to end with one empty entry after its last entry
// that is not blank (spaces count as blank); at least entries 0 and 1.
void SHRINK_LOOKUP_LIST(std::vector<std::string>& slicelookup);
// One tick of the property screen's code row: left and right step code
// inside lowerlimit..upperlimit (wrapping; a code stored outside them stays
// until it is changed), digits type it, and other typing names the current
// positive code (then digits go into the name too, until the arrows are used
// or the property screen ends the typing mode). Wrapping down from the
// lowest code gives the first free code. YES when the code or a name changed;
// a changed name is saved at once.
bool LOOKUP_CODE_GRABBER(int32_t& code, SLICEEDITSTATE& ses, int32_t lowerlimit, int32_t upperlimit);
// The modal list of the codes a slice of type slicekind may carry, where the
// author's codes are named by typing. The code chosen, or start_at_code when
// the user backs out; name edits are kept and saved either way.
int32_t EDIT_SLICE_LOOKUP_CODES(SLICEEDITSTATE& ses, std::vector<std::string>& slicelookup, int32_t start_at_code,
                                int32_t slicekind);

namespace sliceedit {

// WORKINGDIR's "slicelookup.txt".
std::string slice_lookup_file();
// Reads the names anew: a missing or empty file gives entries 0 and 1 only.
void load_slice_lookup(std::vector<std::string>& slicelookup);
// Writes the names when the working folder may be written (a file that
// cannot be written is reported by the writer); the names stay either way.
void save_slice_lookup(const std::vector<std::string>& slicelookup);

}  // namespace sliceedit
