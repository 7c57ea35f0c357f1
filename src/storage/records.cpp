/*
 * Reads and writes the program's binary files, in which a number is a 16-bit little-endian word in
 * the file and an int32_t in memory. Record calls turn a record number into a byte offset through
 * record_offset, seek there and move the words through read_words and write_words. The
 * single-value, string and BSAVE routines work at the file's current position or at a 1-based one.
 * Overloads that take a file name open the file, do the same work and close it again. Record
 * offsets count from 0 while the file layer counts from 1, hence the + 1 at each seek.
 */
#include "storage/records.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "storage/filelayer.h"

namespace {

// The format counts bytes in signed 32 bits; nothing may lie beyond that.
constexpr int64_t kFormatLimit = INT32_MAX;

// Words are moved through this many bytes at a time.
constexpr size_t kChunkBytes = 4096;

// The byte offset of a record, or -1 (after a report) when the record cannot
// be in a file of this format. record -1 gives the current position.
int64_t record_offset(const char* who, int32_t fh, int32_t recordsize, int32_t record) {
    // Computed in 64 bits, where even the largest record number times the largest size still fits,
    // so the limit check below sees the true value. Record 3 of 40 ints starts at byte 240.
    int64_t start;
    if (record == -1) {
        // file_tell counts from 1, offsets here from 0. As LOADRECORD leaves the position after
        // its record, repeated calls with -1 read one record after another.
        start = file_tell(fh) - 1;
    } else if (record < 0) {
        _throw_error(errShowBug, nullptr, 0, "%s: invalid record number %d in %s", who, record,
                     get_filename(fh).c_str());
        return -1;
    } else {
        start = static_cast<int64_t>(record) * recordsize * 2;
    }
    // The whole record must fit below the limit, not just its start, so the end position is safe
    // to compute for callers too.
    if (start < 0 || start + static_cast<int64_t>(recordsize) * 2 > kFormatLimit) {
        _throw_error(errShowBug, nullptr, 0,
                     "%s: record %d of %d ints lies beyond the file format, in %s", who, record,
                     recordsize, get_filename(fh).c_str());
        return -1;
    }
    return start;
}

int32_t open_read(const std::string& name) {
    int32_t fh = 0;
    // The result code is dropped: callers recognise failure by the number still being 0.
    OPENFILE(name, FOR_BINARY | ACCESS_READ, fh);
    return fh;
}

// Reads n words at the current position into out (sign-extended); words past
// the end of the file are 0.
void read_words(int32_t fh, int32_t* out, size_t n) {
    uint8_t bytes[kChunkBytes];
    while (n > 0) {
        // Half the buffer size, as a word takes 2 bytes: 5000 words go through as 2048, 2048 and
        // 904.
        size_t words = std::min(n, kChunkBytes / 2);
        file_get(fh, -1, bytes, words * 2);
        // The low byte comes first. Going through uint16_t and then int16_t restores the sign:
        // bytes FF FF give -1, and 40000 written earlier comes back as -25536.
        for (size_t i = 0; i < words; ++i)
            out[i] =
                static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        out += words;
        n -= words;
    }
}

// Writes the low 16 bits of n values, then `zeros` zero words.
bool write_words(int32_t fh, const int32_t* in, size_t n, size_t zeros) {
    uint8_t bytes[kChunkBytes];
    bool ok = true;
    while (n > 0 || zeros > 0) {
        size_t words = 0;
        for (; words < kChunkBytes / 2 && n > 0; ++words, --n, ++in) {
            // Values outside 16 bits are cut without a report: 70000 is stored as 4464.
            uint32_t v = static_cast<uint32_t>(*in);
            bytes[2 * words] = v & 0xFF;
            bytes[2 * words + 1] = (v >> 8) & 0xFF;
        }
        // Zeros fill what the values left of the chunk, so both go out together: 3 values and 2
        // zeros make one write of 10 bytes.
        size_t z = std::min(zeros, kChunkBytes / 2 - words);
        std::memset(bytes + 2 * words, 0, z * 2);
        words += z;
        zeros -= z;
        // file_put stands before ok, so a failed chunk does not stop the later ones from being
        // written; the result still reports the failure.
        ok = file_put(fh, -1, bytes, words * 2) && ok;
    }
    return ok;
}

// p = -1 or 0: stay; p >= 1: go there; below -1: refuse.
bool position_at(int32_t fh, int64_t p) {
    if (p < -1) return false;
    if (p >= 1) return file_seek(fh, p);
    return true;
}

// A field is a 16-bit length followed by maxlen slots of slot bytes each, whatever the length
// says. With maxlen 10 and slot 2 it takes 2 + 20 bytes. Only the first byte of a slot carries the
// character.
std::string read_fixed_string(int32_t fh, int32_t maxlen, size_t slot) {
    int32_t len = READSHORT(fh, -1);
    const size_t total = maxlen > 0 ? static_cast<size_t>(maxlen) : 0;
    // A length from the file is not believed beyond the field: 300 in a field of 10 keeps 10
    // characters, and zero or a negative length gives an empty string.
    const size_t keep = len <= 0 ? 0 : std::min<size_t>(static_cast<size_t>(len), total);
    std::string out;
    out.reserve(keep);
    uint8_t bytes[kChunkBytes];
    // All slots are read, even those beyond the text, so that the position ends after the field
    // and the next value is read from the right place.
    for (size_t done = 0; done < total;) {
        size_t chars = std::min(total - done, kChunkBytes / slot);
        file_get(fh, -1, bytes, chars * slot);
        for (size_t i = 0; i < chars && done + i < keep; ++i)
            out.push_back(static_cast<char>(bytes[i * slot]));
        done += chars;
    }
    return out;
}

void write_fixed_string(int32_t fh, int32_t maxlen, const std::string& s, size_t slot) {
    const size_t total = maxlen > 0 ? static_cast<size_t>(maxlen) : 0;
    // Longer text is cut to the field, and the stored length is that of the cut text, so the
    // reader never takes following data for characters.
    const size_t len = std::min(total, s.size());
    WRITESHORT(fh, -1, static_cast<int32_t>(len));
    uint8_t bytes[kChunkBytes];
    for (size_t done = 0; done < total;) {
        size_t chars = std::min(total - done, kChunkBytes / slot);
        // Clearing the chunk first supplies both the padding after the text and the upper byte of
        // each 2-byte slot.
        std::memset(bytes, 0, chars * slot);
        for (size_t i = 0; i < chars && done + i < len; ++i)
            bytes[i * slot] = static_cast<uint8_t>(s[done + i]);
        file_put(fh, -1, bytes, chars * slot);
        done += chars;
    }
}

}  // namespace

bool LOADRECORD(std::span<int32_t> buf, int32_t fh, int32_t recordsize, int32_t record,
                bool expectexists, bool partial_retval) {
    const auto started = std::chrono::steady_clock::now();
    if (recordsize <= 0) return false;
    // A buffer that is too small is reported but still gets the words that fit. Elements beyond
    // recordsize are left as they were.
    const size_t fits = std::min(buf.size(), static_cast<size_t>(recordsize));
    if (buf.size() < static_cast<size_t>(recordsize))
        _throw_error(errShowBug, nullptr, 0,
                     "loadrecord: %d ints will not fit in %zu element array, in %s", recordsize,
                     buf.size(), get_filename(fh).c_str());

    const int64_t start = record_offset("loadrecord", fh, recordsize, record);
    if (start < 0) {
        // On a refused record the caller finds zeros rather than old contents, the same as after
        // reading past the end.
        std::fill_n(buf.begin(), fits, 0);
        return false;
    }
    const int64_t end = start + static_cast<int64_t>(recordsize) * 2;
    const int64_t length = file_lof(fh);
    bool result = true;
    const char* partly = "";
    if (end > length) {
        // With 10 ints (20 bytes) and a file of 50 bytes, record 2 covers 40 to 60 and is partial,
        // so the caller's partial_retval decides; record 3 starts at 60 and gives false. The read
        // below happens in both cases.
        if (start < length) {
            result = partial_retval;
            partly = "partially ";
        } else {
            result = false;
        }
    }
    if (expectexists && !result)
        DEBUG("loadrecord: record " + std::to_string(record) + " is " + partly + "off the end of " +
              get_filename(fh));

    // Only the words that fit are read; the position still ends after the record.
    file_seek(fh, start + 1);
    read_words(fh, buf.data(), fits);
    // Seeks explicitly because fewer words than the record holds may have been read, when the
    // buffer is small or the file ends early.
    file_seek(fh, end + 1);

    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    if (ms > 100.0)
        DEBUGINFO("LOADRECORD(" + get_filename(fh) + ") took " + std::to_string(std::lround(ms)) +
                  "ms");
    return result;
}

bool LOADRECORD(std::span<int32_t> buf, const std::string& filen, int32_t recordsize,
                int32_t record, bool expectexists, bool partial_retval) {
    if (recordsize <= 0) return false;
    const int32_t fh = open_read(filen);
    if (fh == 0) {
        if (expectexists)
            DEBUG("File not found loading record " + std::to_string(record) + " from " + filen);
        // Clears the same elements that a load would have filled, so a missing file looks like an
        // empty one to callers that ignore the result.
        std::fill_n(buf.begin(), std::min(buf.size(), static_cast<size_t>(recordsize)), 0);
        return false;
    }
    bool result = LOADRECORD(buf, fh, recordsize, record, expectexists, partial_retval);
    file_close(fh);
    return result;
}

void STORERECORD(std::span<const int32_t> buf, int32_t fh, int32_t recordsize, int32_t record) {
    // The clamp to 0 keeps a negative recordsize from turning into a huge unsigned number and
    // raising a false report; such a size is then simply not stored.
    if (buf.size() < static_cast<size_t>(std::max(recordsize, 0)))
        _throw_error(errBug, nullptr, 0,
                     "storerecord: array has only %zu elements, record is %d ints", buf.size(),
                     recordsize);
    if (recordsize <= 0) return;
    const int64_t start = record_offset("storerecord", fh, recordsize, record);
    if (start < 0) return;
    file_seek(fh, start + 1);
    // A short array is padded with zero words, so the record in the file always gets its full size
    // and no old words remain at its end.
    const size_t fits = std::min(buf.size(), static_cast<size_t>(recordsize));
    if (!write_words(fh, buf.data(), fits, static_cast<size_t>(recordsize) - fits))
        DEBUG("storerecord: could not write record " + std::to_string(record) + " to " +
              get_filename(fh));
}

void STORERECORD(std::span<const int32_t> buf, const std::string& filen, int32_t recordsize,
                 int32_t record) {
    int32_t fh = 0;
    if (OPENFILE(filen, FOR_BINARY | ACCESS_READ_WRITE, fh) != 0) {
        DEBUG("could not write record to " + filen);
        return;
    }
    STORERECORD(buf, fh, recordsize, record);
    file_close(fh);
}

bool COMPARE_FILES_BY_RECORD(std::vector<int32_t>& differences, const std::string& leftfile,
                             const std::string& rightfile, int32_t recordsize,
                             const int32_t* maskarray) {
    // A failed comparison leaves one element of 0, which alone looks like a single equal record.
    // Callers need the return value to tell the two apart.
    differences.assign(1, 0);
    if (recordsize <= 0) return false;
    const int32_t left = open_read(leftfile);
    if (left == 0) return false;
    const int32_t right = open_read(rightfile);
    if (right == 0) {
        file_close(left);
        return false;
    }
    const int64_t bytes = static_cast<int64_t>(recordsize) * 2;
    // Division drops an incomplete record at the end: 50 bytes of 20-byte records count as 2, and
    // the last 10 bytes are not compared.
    const int64_t left_count = file_lof(left) / bytes;
    const int64_t right_count = file_lof(right) / bytes;
    differences.assign(static_cast<size_t>(std::max(left_count, right_count)), 0);

    // Only a record that both files hold is read, so the buffers are never
    // larger than the files, whatever recordsize says.
    std::vector<int32_t> a, b;
    if (std::min(left_count, right_count) > 0) {
        a.resize(static_cast<size_t>(recordsize));
        b.resize(static_cast<size_t>(recordsize));
    }
    // Each entry tells the state of one record: 0 equal, 1 different, 2 only in the left file, -2
    // only in the right one. LOADRECORD is reached only for records whole in both files, so its
    // results need no check.
    for (int64_t i = 0; i < static_cast<int64_t>(differences.size()); ++i) {
        if (i >= left_count) {
            differences[i] = -2;
        } else if (i >= right_count) {
            differences[i] = 2;
        } else {
            LOADRECORD(a, left, recordsize, static_cast<int32_t>(i), true, false);
            LOADRECORD(b, right, recordsize, static_cast<int32_t>(i), true, false);
            bool differ;
            // A mask must have recordsize entries. Words whose entry is 0 are ignored, and the
            // first difference that counts ends the loop; without a mask every word counts.
            if (maskarray) {
                differ = false;
                for (int32_t w = 0; w < recordsize && !differ; ++w)
                    differ = maskarray[w] && a[w] != b[w];
            } else {
                differ = a != b;
            }
            if (differ) differences[i] = 1;
        }
    }
    file_close(left);
    file_close(right);
    return true;
}

int16_t READSHORT(int32_t fh, int64_t p) {
    if (!position_at(fh, p)) return 0;
    uint8_t b[2];
    file_get(fh, -1, b, 2);
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

int16_t READSHORT(const std::string& filename, int64_t p) {
    const int32_t fh = open_read(filename);
    if (fh == 0) return 0;
    // A freshly opened file has no useful current position, so -1 and 0, which mean "stay" with an
    // open file, give 0 here.
    int16_t v = p >= 1 ? READSHORT(fh, p) : 0;
    file_close(fh);
    return v;
}

uint8_t READBYTE(int32_t fh, int64_t p) {
    if (!position_at(fh, p)) return 0;
    uint8_t b = 0;
    file_get(fh, -1, &b, 1);
    return b;
}

void WRITESHORT(int32_t fh, int64_t p, int32_t v) {
    if (!position_at(fh, p)) return;
    // Unsigned arithmetic makes the byte split well defined for negative values: -2 is written as
    // FE FF.
    const uint32_t u = static_cast<uint32_t>(v);
    const uint8_t b[2] = {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>((u >> 8) & 0xFF)};
    file_put(fh, -1, b, 2);
}

void WRITESHORT(int32_t fh, int64_t p, int16_t v) {
    // The cast selects the int32_t overload. Without it this function would call itself without
    // end.
    WRITESHORT(fh, p, static_cast<int32_t>(v));
}

void WRITESHORT(const std::string& filename, int64_t p, int32_t v) {
    if (p < 1) return;
    int32_t fh = 0;
    if (OPENFILE(filename, FOR_BINARY, fh) != 0) return;
    WRITESHORT(fh, p, v);
    file_close(fh);
}

// The value comes before the position here, the reverse of WRITESHORT; swapped arguments would
// still compile.
void WRITEBYTE(int32_t fh, int32_t v, int64_t p) {
    if (!position_at(fh, p)) return;
    const uint8_t b = static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF);
    file_put(fh, -1, &b, 1);
}

std::string READVSTR(int32_t fh, int32_t maxlen) {
    return read_fixed_string(fh, maxlen, 2);
}
std::string READBYTESTR(int32_t fh, int32_t maxlen) {
    return read_fixed_string(fh, maxlen, 1);
}
void WRITEVSTR(int32_t fh, int32_t maxlen, const std::string& s) {
    write_fixed_string(fh, maxlen, s, 2);
}
void WRITEBYTESTR(int32_t fh, int32_t maxlen, const std::string& s) {
    write_fixed_string(fh, maxlen, s, 1);
}

void XBLOAD(const std::string& filename, std::span<int32_t> array, const std::string& errmsg) {
    const int32_t fh = open_read(filename);
    if (fh == 0) FATALERROR(errmsg);
    if (READBYTE(fh, -1) != 0xFD) {
        file_close(fh);
        FATALERROR(errmsg + " (bad header)");
    }
    READSHORT(fh, -1);  // segment and offset mean nothing here
    READSHORT(fh, -1);
    const int32_t length = READSHORT(fh, -1);
    if (length < 0) {
        // A BSAVE length of 32768 or more cannot be written by this program.
        file_close(fh);
        FATALERROR(errmsg + " (bad header)");
    }
    // Words read: n + 1 with n = length / 2 - 1 rounded halves to even.
    const int64_t n = static_cast<int64_t>(std::nearbyint(length / 2.0 - 1.0));
    const int64_t words = n + 1;
    // Clipped to the array. When the file holds fewer words than the array, the remaining elements
    // keep their values.
    const int64_t copy = std::min<int64_t>(words, static_cast<int64_t>(array.size()));
    if (copy > 0) read_words(fh, array.data(), static_cast<size_t>(copy));
    file_close(fh);
}

void XBSAVE(const std::string& filename, std::span<const int32_t> array, int32_t bsize) {
    // The header stores the length in 16 bits and XBLOAD reads it as signed, so a larger one would
    // come back negative and be refused as a bad header.
    if (bsize < 0 || bsize > 32767) {
        _throw_error(errShowBug, nullptr, 0,
                     "xbsave: %d bytes do not fit in a BSAVE file, not writing %s", bsize,
                     filename.c_str());
        return;
    }
    int32_t fh = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE, fh) != 0) return;
    // One marker byte that XBLOAD checks, two words that it skips, then the length with its low
    // byte first: 300 is stored as 2C 01.
    const uint8_t header[7] = {0xFD,
                               0x99,
                               0x99,
                               0,
                               0,
                               static_cast<uint8_t>(bsize & 0xFF),
                               static_cast<uint8_t>((bsize >> 8) & 0xFF)};
    file_put(fh, -1, header, sizeof header);
    const size_t words = static_cast<size_t>(bsize / 2);
    const size_t fits = std::min(words, array.size());
    write_words(fh, array.data(), fits, words - fits);
    // An odd size ends with the low byte of one more element. For 5 bytes that is array[2] after
    // two words. If the array is too short its last element is used: 7 bytes from 2 elements are
    // both words, a zero word and the low byte of array[1].
    if (bsize % 2) {
        int32_t last = 0;
        if (words < array.size())
            last = array[words];
        else if (!array.empty())
            last = array.back();
        WRITEBYTE(fh, last, -1);
    }
    file_close(fh);
}
