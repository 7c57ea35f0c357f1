// Record files and binary fields: fixed-size records of little-endian 16-bit
// words, single fields at a position of an open file, fixed-size strings and
// BSAVE files. Words are sign-extended on reading and written as their low 16
// bits. Every file is opened through the file layer; a missing file reads as
// zeros. Positions are 1-based byte positions, -1 meaning the current one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Record n of a file of recordsize-word records lies at byte n * recordsize * 2
// (computed in 64 bits; a record beyond 2 GiB or a number below -1 is refused
// with a report). record -1 reads at the current position. Fills at most
// min(recordsize, buf.size()) elements and leaves the rest of buf alone.
// True when the whole record was there; partial_retval when only part was;
// false when none was (logged when expectexists).
bool LOADRECORD(std::span<int32_t> buf, int32_t fh, int32_t recordsize, int32_t record = -1,
                bool expectexists = true, bool partial_retval = false);
// The same for a named file, opened and closed around the read. A file that does
// not open zeroes the first recordsize elements and gives false.
bool LOADRECORD(std::span<int32_t> buf, const std::string& filen, int32_t recordsize,
                int32_t record = -1, bool expectexists = true, bool partial_retval = false);

// Writes buf as record `record` (-1: at the current position); words beyond
// buf are written as 0. Writing past the end extends the file with zeros.
void STORERECORD(std::span<const int32_t> buf, int32_t fh, int32_t recordsize, int32_t record = -1);
// The same for a named file, created when missing and never truncated.
void STORERECORD(std::span<const int32_t> buf, const std::string& filen, int32_t recordsize,
                 int32_t record = -1);

// Compares two record files record by record. differences gets one element per
// record of the longer file: 0 same, 1 different, -2 missing on the left, 2
// missing on the right. maskarray (recordsize entries, or null) limits the
// comparison to words with a nonzero mask. False when a file does not open.
bool COMPARE_FILES_BY_RECORD(std::vector<int32_t>& differences, const std::string& leftfile,
                             const std::string& rightfile, int32_t recordsize,
                             const int32_t* maskarray = nullptr);

// Field access: p = -1 or 0 means the current position, p >= 1 that byte,
// p below -1 reads nothing (0) or writes nothing.
int16_t READSHORT(int32_t fh, int64_t p = -1);
int16_t READSHORT(const std::string& filename, int64_t p);
uint8_t READBYTE(int32_t fh, int64_t p = -1);
void WRITESHORT(int32_t fh, int64_t p, int32_t v);
void WRITESHORT(int32_t fh, int64_t p, int16_t v);
void WRITESHORT(const std::string& filename, int64_t p, int32_t v);
// Value before position, as the callers write it.
void WRITEBYTE(int32_t fh, int32_t v, int64_t p = -1);

// Fixed-size strings at the current position: a 16-bit length, then exactly
// maxlen words (one character in each low byte) or maxlen bytes.
std::string READVSTR(int32_t fh, int32_t maxlen);
std::string READBYTESTR(int32_t fh, int32_t maxlen);
void WRITEVSTR(int32_t fh, int32_t maxlen, const std::string& s);
void WRITEBYTESTR(int32_t fh, int32_t maxlen, const std::string& s);

// Loads a BSAVE file into array (never grown). A missing or bad file ends the
// program with errmsg.
void XBLOAD(const std::string& filename, std::span<int32_t> array, const std::string& errmsg);
// Writes the first bsize bytes' worth of array as a BSAVE file (bsize 0..32767).
void XBSAVE(const std::string& filename, std::span<const int32_t> array, int32_t bsize);
