// Checks and salvage of lump archives, for the tools rather than the player:
// whether an archive holds a kind of lump, a recovery of the lumps of a
// damaged archive, and the list of lumps a complete game lacks.
#pragma once

#include <string>
#include <vector>

// True when some lump name of the archive matches fmask (any letter case).
// Reads like the unpacker (stopping at the first damage, which is logged) but
// allows no tilde in names.
bool ISLUMPFILE(const std::string& lumpfile, const std::string& fmask);

// Salvages what it can of a damaged archive into the folder destpath (made
// when missing): every run of 4 to 26 name characters holding a "." and
// ending in a 0 byte, followed by a plausible size, is taken for an entry's
// head. Each lump is written up to its size or the next head, whichever comes
// first, under its lower-cased name inside destpath only; the heads found and
// the bytes no lump claims are logged. False (logged) when the archive cannot
// be read or the folder cannot be made.
bool RECOVER_LUMPED_FILE(const std::string& lumpfile, const std::string& destpath);

// Prints "Didn't see " + name for every lump of a complete game that the
// list of lump names lacks, and "lastmap = " + the highest map number found.
void CHECK_EXPECTED_LUMPS(const std::vector<std::string>& lumps);
