// Lump archives: plain concatenations of named files, each entry a name of 1 to
// 50 bytes, a 0 byte, a 4-byte size (two little-endian 16-bit halves, the high
// half first) and the data. There is no directory; the reader goes strictly
// front to back and stops at the first damage. Unpacked lumps get lower-case
// names. An unpacked game folder holds the same lumps as files in any case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Unpacks every lump of lumpfile into the folder ulpath. Always true; damage is
// reported as UNLUMPFILE reports it.
bool UNLUMP(const std::string& lumpfile, const std::string& ulpath, bool showerrors = true,
            bool verbose = false);
// Unpacks the lumps whose names match fmask (only the first when it has no
// wildcard; all for an empty mask) into path. Damage goes to the error screen
// with showerrors, else to the log; lumps before the damage stay unpacked.
void UNLUMPFILE(const std::string& lumpfile, const std::string& fmask, const std::string& path,
                bool showerrors = true, bool verbose = false);
// The scan itself: "" when the archive was read to its end without damage,
// else a description of the first damage.
std::string UNLUMPFILE_INTERNAL(const std::string& lumpfile, const std::string& fmask,
                                const std::string& path, bool showerrors, bool verbose);
// Copies size bytes from the current position of the open archive lf into the
// new file destfile (srcfile names the archive in messages). True when written;
// the position then stands after the data, otherwise it has not moved. When the
// archive ends before size bytes, or writing fails, the failure is reported and
// no file is left behind.
bool EXTRACT_LUMP(int32_t lf, const std::string& srcfile, const std::string& destfile, int32_t size,
                  bool showerrors);
// Reads the 4 size bytes at the current position (missing bytes read as 0).
int32_t READ_LUMP_SIZE(int32_t fh);
// Wildcard match of a lump name against a mask, byte for byte: "?" is any one
// character, a final "*" any rest, an inner "*" one or more characters.
bool MATCHMASK(const std::string& match, const std::string& mask);
// Copies the lump (a mask when package is an archive) out of an archive or an
// unpacked game folder into the folder dest, as a lower-case writable file.
void COPYLUMP(const std::string& package, const std::string& lump, const std::string& dest,
              bool ignoremissing = false);

// Writes the archive lumpfile from the files of filelist found in path, names
// upper-cased. Returns "" on success, else what went wrong.
std::string LUMPFILES(const std::vector<std::string>& filelist, const std::string& lumpfile,
                      const std::string& path);
// Puts "browse.txt" first and "archinym.lmp" second (any case) and drops names
// ending in ".tmp", ready for LUMPFILES.
void FIXLUMPORDER(std::vector<std::string>& filelist);

// Where the corrupt-archive message sends the user for help.
extern std::string UNLUMP_HELP_PAGE;
