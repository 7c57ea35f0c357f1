/*
 * Supplies byte-wise text helpers for padding, searching, number parsing, rewriting, captions,
 * wrapping and durations, plus the gathering of command-line words. Small private helpers carry
 * the shared work: one fills and clips for the padding calls, one turns std::string searches into
 * 1-based positions, and one does the bounds test for std::string captions. PARSE_INT is the
 * single integer reader, so the lenient, boolean, tagged and date parsers all inherit its range
 * check. Text cut by WORDWRAP or SPLIT can be mapped back to its source with SPLIT_LINE_POSITIONS.
 * The one piece of shared state is the replaceable clock pointer that the date count reads.
 */
#include "foundation/util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/common.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"

namespace {

// Bytes outside A to Z pass through unchanged, so the result has the same length as the input; the
// case-blind search in REPLACESTR depends on that.
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The range from tab to carriage return also takes in newline, vertical tab and form feed.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// std::string::find with the engine's 1-based positions; 0 when not found.
// An empty needle is never found.
int32_t instr(int32_t start, const std::string& s, const std::string& needle) {
    // A start beyond the last character gives 0 rather than an error, which lets INSTR_NTH step
    // one past a match at the very end and still stop cleanly.
    if (needle.empty() || start < 1 || static_cast<size_t>(start) > s.size()) return 0;
    const size_t at = s.find(needle, static_cast<size_t>(start - 1));
    return at == std::string::npos ? 0 : static_cast<int32_t>(at + 1);
}

// Clips first, then fills up to size. For "abcdef" at size 4, CLIPRIGHT keeps "abcd" and CLIPLEFT
// keeps "cdef"; a negative size counts as 0.
std::string pad_fill(const std::string& s, const std::string& pad_char, int32_t size, CLIPDIR clip,
                     bool fill_left) {
    const size_t want = size > 0 ? static_cast<size_t>(size) : 0;
    // Text that is long enough leaves here when clipping is off, so the two cutting branches below
    // run only for a real clip mode.
    if (clip == CLIPNONE && s.size() >= want) return s;
    std::string t;
    if (s.size() <= want)
        t = s;
    else if (clip == CLIPRIGHT)
        t = s.substr(0, want);
    else
        t = s.substr(s.size() - want);
    // This return also guards the unsigned subtraction below, which would wrap to a huge length if
    // t were longer than want.
    if (pad_char.empty() || t.size() >= want) return t;
    const std::string fill(want - t.size(), pad_char[0]);
    return fill_left ? fill + t : t + fill;
}

// The string form of REPLACESTR: arg points at the replacement text.
std::string _GET_REPLACEMENT(const std::string&, void* arg) { return *static_cast<const std::string*>(arg); }

// The subtraction is done in 64 bits, so an extreme index combined with a non-zero lbound cannot
// overflow. found tells an out-of-range index apart from a caption that is itself empty.
std::string caption_at(std::span<const std::string> arr, int32_t index, int32_t lbound, bool& found) {
    const int64_t i = static_cast<int64_t>(index) - lbound;
    found = i >= 0 && i < static_cast<int64_t>(arr.size());
    return found ? std::string(arr[static_cast<size_t>(i)]) : std::string();
}

}  // namespace

std::string LCASE_ASCII(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = lower_ascii(c);
    return r;
}

std::string TRIM_SPACES(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    // Text made only of spaces ends here, so the search from the end below is sure to find a
    // character.
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

char* COPY_ZSTRING(const char* z) {
    const size_t len = z ? std::strlen(z) : 0;
    char* copy = static_cast<char*>(std::malloc(len + 1));
    // Null here means the allocation failed; a null z still yields an allocated empty text.
    if (!copy) return nullptr;
    if (len) std::memcpy(copy, z, len);
    copy[len] = '\0';
    return copy;
}

std::string BLOB_TO_STRING(const void* p, size_t len) {
    if (!p) return std::string();
    return std::string(static_cast<const char*>(p), len);
}

std::string RPAD(const std::string& s, const std::string& pad_char, int32_t size, CLIPDIR clip) {
    return pad_fill(s, pad_char, size, clip, false);
}

std::string LPAD(const std::string& s, const std::string& pad_char, int32_t size, CLIPDIR clip) {
    return pad_fill(s, pad_char, size, clip, true);
}

std::string RLPAD(const std::string& s, const std::string& pad_char, int32_t pad_right, int32_t pad_left,
                  CLIPDIR clip) {
    // The right fill happens first and never clips, so clip affects only the final width. With
    // "7", "0", pad_right 3 and pad_left 5, the steps give "700" and then "00700".
    return LPAD(RPAD(s, pad_char, pad_right, CLIPNONE), pad_char, pad_left, clip);
}

int32_t INSTR_NTH(int32_t start, const std::string& s, const std::string& substring, int32_t nth) {
    if (nth <= 0) return 0;
    int32_t pos = start;
    int32_t found = 0;
    for (int32_t i = 0; i < nth; i++) {
        found = instr(pos, s, substring);
        if (found == 0) return 0;
        // Moving on by one character, not by the needle's length, is what lets matches overlap:
        // the second "aa" in "aaa" is found at position 2.
        pos = found + 1;
    }
    return found;
}

int32_t INSTR_NTH(const std::string& s, const std::string& substring, int32_t nth) {
    return INSTR_NTH(1, s, substring, nth);
}

int32_t LENGTH_MATCHING(const std::string& s1, const std::string& s2) {
    const size_t n = std::min(s1.size(), s2.size());
    size_t i = 0;
    while (i < n && s1[i] == s2[i]) i++;
    return static_cast<int32_t>(i);
}

int32_t SKIP_OVER(const std::string& text, int32_t& idx, const char* tok, int32_t maxskips) {
    if (text.empty()) return 0;
    const size_t toklen = tok ? std::strlen(tok) : 0;
    if (toklen == 0) {
        // An empty token would match forever.
        showbug("skip_over: empty token");
        return 0;
    }
    int32_t count = 0;
    // idx is tested first because a value below 1 would wrap in the unsigned arithmetic. The
    // length test then keeps the comparison inside text. With "--a", token "-" and idx 1, idx ends
    // at 3 and the count is 2.
    while (idx >= 1 && static_cast<size_t>(idx) - 1 + toklen <= text.size() &&
           text.compare(static_cast<size_t>(idx) - 1, toklen, tok) == 0) {
        idx += static_cast<int32_t>(toklen);
        count++;
        if (maxskips > 0 && count >= maxskips) break;
    }
    return count;
}

bool STARTS_WITH(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool ENDS_WITH(const std::string& s, const std::string& suffix) {
    // The size test must come first, since the subtraction would wrap for a suffix longer than s.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Reads optional white space, an optional minus and then digits up to the terminator, failing at
// the first byte that does not fit.
bool PARSE_INT(const char* stri, int32_t* ret, bool strict) {
    if (!stri) return false;
    const char* p = stri;
    if (!strict)
        while (is_space(*p)) p++;
    if (*p == '\0') return false;
    const bool negative = *p == '-';
    if (negative) {
        p++;
        // A minus sign with nothing after it is not a number.
        if (*p == '\0') return false;
    }
    // The test comes after the sign, so strict mode refuses "-05" as well as "05" but accepts a
    // plain "0".
    if (strict && p[0] == '0' && p[1] != '\0') return false;
    // Accumulate the magnitude in 64 bits so that out-of-range text fails
    // instead of wrapping into some other number.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t magnitude = 0;
    for (; *p; p++) {
        if (!is_digit(*p)) return false;
        magnitude = magnitude * 10 + (*p - '0');
        // Checking after each digit keeps the magnitude at or below the limit before the next
        // multiplication, so even a very long digit string cannot overflow 64 bits. "2147483648"
        // fails here, while "-2147483648" passes.
        if (magnitude > limit) return false;
    }
    // The only write to ret, reached after the whole text has been accepted, so callers can
    // preload a default. Negating in 64 bits makes the lowest 32-bit value representable.
    if (ret) *ret = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

int32_t STR2INT(const std::string& stri, int32_t default_value, bool strict) {
    int32_t value = default_value;
    return PARSE_INT(stri.c_str(), &value, strict) ? value : default_value;
}

// At most four letters are taken, so "abcde5" sets action to "abcd" and then fails on "e5".
// Letters without a number also fail, because the integer reader refuses empty text.
bool SPLIT_STR_INT(const char* z, std::string& action, int32_t* arg) {
    if (!z) return false;
    int letters = 0;
    while (letters < 4 && is_ascii_letter(z[letters])) letters++;
    if (letters == 0) return false;
    action.assign(z, static_cast<size_t>(letters));
    return PARSE_INT(z + letters, arg, true);
}

int32_t STR2BOOL(const std::string& q, int32_t default_value) {
    std::string v = LCASE_ASCII(q);
    const size_t first = v.find_first_not_of(' ');
    if (first == std::string::npos) return default_value;
    v = v.substr(first, v.find_last_not_of(' ') - first + 1);
    if (v == "yes" || v == "true" || v == "on") return YES;
    if (v == "no" || v == "false" || v == "off") return NO;
    int32_t n;
    // Lenient parsing accepts leading zeros, so "007" counts as YES and "00" as NO.
    if (PARSE_INT(v.c_str(), &n, false)) return n != 0 ? YES : NO;
    return default_value;
}

// Finds and replaces from left to right, asking replacefunc for the new text at each match. An
// empty needle or a null callback changes nothing and returns 0.
int32_t REPLACESTR(std::string& buffer, const std::string& replacewhat, ReplaceFunc replacefunc, void* arg,
                   int32_t maxtimes, bool caseinsensitive) {
    if (replacewhat.empty() || !replacefunc) return 0;
    const std::string needle = caseinsensitive ? LCASE_ASCII(replacewhat) : replacewhat;
    // The lower-cased copy is kept in step with buffer so each search is one pass.
    std::string lowered = caseinsensitive ? LCASE_ASCII(buffer) : std::string();
    // Searches go through this reference, so positions found in the lowered copy are used directly
    // on buffer; both must keep equal length.
    const std::string& haystack = caseinsensitive ? lowered : buffer;
    int32_t count = 0;
    size_t pos = 0;
    while (maxtimes < 0 || count < maxtimes) {
        const size_t at = haystack.find(needle, pos);
        if (at == std::string::npos) break;
        // The matched piece is cut from buffer, not from the lowered copy, so the callback sees
        // the original letter case.
        const std::string with = replacefunc(buffer.substr(at, needle.size()), arg);
        buffer.replace(at, needle.size(), with);
        // The same edit, lower-cased, keeps later positions aligned and lets the next search match
        // regardless of case.
        if (caseinsensitive) lowered.replace(at, needle.size(), LCASE_ASCII(with));
        // Resuming after the inserted text guarantees progress: replacing "a" with "aa" in "aaa"
        // ends after three replacements with six letters.
        pos = at + with.size();
        count++;
    }
    return count;
}

int32_t REPLACESTR(std::string& buffer, const std::string& replacewhat, const std::string& withwhat,
                   int32_t maxtimes, bool caseinsensitive) {
    // The const_cast only satisfies the void pointer parameter; _GET_REPLACEMENT reads the string
    // back as const and does not change it.
    return REPLACESTR(buffer, replacewhat, _GET_REPLACEMENT, const_cast<std::string*>(&withwhat), maxtimes,
                      caseinsensitive);
}

std::string NORMALIZE_NEWLINES(const std::string& buffer, const std::string& newline) {
    std::string r;
    r.reserve(buffer.size());
    for (size_t i = 0; i < buffer.size(); i++) {
        // Only a "\r" directly before "\n" is absorbed, so "\r\r\n" keeps its first "\r" and gains
        // one newline.
        if (buffer[i] == '\r' && i + 1 < buffer.size() && buffer[i + 1] == '\n') {
            r += newline;
            // Steps over the "\n" of the pair, which would otherwise add a second newline.
            i++;
        } else if (buffer[i] == '\n') {
            r += newline;
        } else {
            r += buffer[i];
        }
    }
    return r;
}

// Drops the bytes of s that occur in x, keeping the rest in order; EXCLUSIVE keeps exactly the
// bytes dropped here.
std::string EXCLUDE(const std::string& s, const std::string& x) {
    std::string r;
    for (char c : s)
        if (x.find(c) == std::string::npos) r += c;
    return r;
}

std::string EXCLUSIVE(const std::string& s, const std::string& x) {
    std::string r;
    for (char c : s)
        if (x.find(c) != std::string::npos) r += c;
    return r;
}

std::string ESCAPE_STRING(const std::string& s, const std::string& chars) {
    std::string r;
    for (char c : s) {
        // The backslash itself is escaped only when chars contains it.
        if (chars.find(c) != std::string::npos) r += '\\';
        r += c;
    }
    return r;
}

std::string TITLECASE(const std::string& word) {
    std::string r = LCASE_ASCII(word);
    if (!r.empty()) r[0] = upper_ascii(r[0]);
    return r;
}

std::string ROTASCII(const std::string& s, int32_t o) {
    std::string r = s;
    // Going through unsigned makes a negative o well defined: with o of -1, byte 0 becomes 255.
    // Calling again with the opposite shift restores the text.
    const uint32_t shift = static_cast<uint32_t>(o);
    for (char& c : r) c = static_cast<char>((static_cast<uint8_t>(c) + shift) & 0xFFu);
    return r;
}

std::string ZERO_DEFAULT(int32_t n, const std::string& default_caption) {
    return n == 0 ? default_caption : std::to_string(n);
}

std::string DEFAULTINT(int32_t n, const std::string& default_caption, int32_t default_value) {
    return n == default_value ? default_caption : std::to_string(n);
}

std::string BLANK_DEFAULT(const std::string& s, const std::string& blankcaption) {
    return s.empty() ? blankcaption : s;
}

std::string SIGN_STRING(int32_t n, const std::string& neg_str, const std::string& zero_str,
                        const std::string& pos_str) {
    return n < 0 ? neg_str : n == 0 ? zero_str : pos_str;
}

std::string CAPTION_OR_INT(std::span<const std::string> captions, int32_t n, int32_t lbound) {
    bool found;
    std::string caption = caption_at(captions, n, lbound, found);
    return found ? caption : std::to_string(n);
}

std::string SAFE_CAPTION(std::span<const std::string> caption_array, int32_t index,
                         const std::string& description, int32_t lbound) {
    bool found;
    std::string caption = caption_at(caption_array, index, lbound, found);
    // The message shows index as the caller passed it, before lbound is subtracted.
    return found ? caption : "Invalid " + description + " " + std::to_string(index);
}

std::string SAFE_CAPTIONZ(std::span<const char* const> caption_array, int32_t index,
                          const std::string& description, int32_t lbound) {
    const int64_t i = static_cast<int64_t>(index) - lbound;
    if (i < 0 || i >= static_cast<int64_t>(caption_array.size())) return "Invalid " + description + " " + std::to_string(index);
    const char* text = caption_array[static_cast<size_t>(i)];
    // A null entry inside the bounds gives empty text, not the "Invalid" message.
    return text ? std::string(text) : std::string();
}

// Each pass emits one line, trying in turn an existing separator, the remaining tail, a space to
// break at, and a hard cut. Width 10 turns "hello brave world" into "hello", "brave" and "world".
std::string WORDWRAP(const std::string& z, int32_t wid, const std::string& sep) {
    if (wid < 1) {
        // A width of 0 would never consume the text.
        showbug("wordwrap: bad width " + std::to_string(wid));
        return z;
    }
    const size_t w = static_cast<size_t>(wid);
    // Short text returns before any scanning, with the separators it contains left as they are.
    if (z.size() <= w) return z;
    std::string r;
    size_t at = 0;  // start of the unwrapped rest of z
    while (at < z.size()) {
        const size_t left = z.size() - at;
        // An existing separator within reach ends this line.
        bool broke = false;
        // Only a one-character sep is recognised in the source text; a longer one is still
        // inserted at new breaks.
        if (sep.size() == 1) {
            // Looking one character past the width lets a separator right after a full line end
            // that line, instead of producing an empty line next.
            const size_t reach = std::min(w + 1, left);
            for (size_t i = 0; i < reach; i++) {
                if (z[at + i] == sep[0]) {
                    r.append(z, at, i);
                    r += sep;
                    at += i + 1;
                    broke = true;
                    break;
                }
            }
        }
        if (broke) continue;
        if (left <= w) {
            r.append(z, at, left);
            break;
        }
        // Break at the last space in reach, looking no further back than half the width.
        for (size_t j = w + 1; j >= 1 && j >= w / 2; j--) {
            // More than w characters remain here, so even the first look, at offset w, is inside
            // z. A space at that offset allows a line of the full width.
            if (z[at + j - 1] == ' ') {
                r.append(z, at, j - 1);
                r += sep;
                // Skips the line and the space after it; sep takes that space's place.
                at += j;
                broke = true;
                break;
            }
        }
        if (broke) continue;
        // A hard cut drops no character, so the next line starts exactly w further on.
        r.append(z, at, w);
        r += sep;
        at += w;
    }
    return r;
}

// Adjacent separators give empty pieces and empty input gives one empty piece: "a,,b" split at ","
// becomes "a", "" and "b".
void SPLIT(const std::string& in, std::vector<std::string>& ret, const std::string& sep) {
    ret.clear();
    size_t start = 0;
    if (!sep.empty()) {
        size_t j;
        while ((j = in.find(sep, start)) != std::string::npos) {
            ret.push_back(in.substr(start, j - start));
            start = j + 1;
        }
    }
    ret.push_back(start <= in.size() ? in.substr(start) : std::string());
}

// Walks through text by adding up line lengths and stepping over one break character where there
// is one. For "ab cd" cut into "ab" and "cd", the starts are 0 and 3.
void SPLIT_LINE_POSITIONS(const std::string& text, const std::vector<std::string>& lines,
                          std::vector<int32_t>& line_starts, const std::string& sep) {
    // Entries start at zero, so any lines after an early stop keep offset 0.
    line_starts.assign(lines.size(), 0);
    size_t offset = 0;
    bool fits = false;
    for (size_t i = 0; i < lines.size(); i++) {
        line_starts[i] = static_cast<int32_t>(offset);
        offset += lines[i].size();
        if (offset >= text.size()) {
            // The lines fit only if the last one ends exactly at the end of text; leftover lines
            // or a line that overshoots count as a mismatch.
            fits = i + 1 == lines.size() && offset == text.size();
            break;
        }
        // The step is conditional because a hard cut leaves no space or separator between two
        // lines.
        if (text[offset] == ' ' || (!sep.empty() && text[offset] == sep[0])) offset++;
    }
    if (!fits) showbug("split_line_positions buggy or called with bad args");
}

std::time_t (*datestr_clock)() = [] { return std::time(nullptr); };

int32_t DAYS_SINCE_DATESTR(const std::string& datestr) {
    if (datestr.size() != 10) {
        DEBUG("days_since_datestr: bad datestr " + datestr);
        return 0;
    }
    std::tm day{};
    // std::tm counts years from 1900 and months from 0, hence the two subtractions.
    day.tm_year = STR2INT(datestr.substr(0, 4), 0) - 1900;
    day.tm_mon = STR2INT(datestr.substr(5, 2), 0) - 1;
    day.tm_mday = STR2INT(datestr.substr(8, 2), 0);
    // A negative value makes mktime work out whether daylight saving applies on that date.
    day.tm_isdst = -1;
    const std::time_t start = std::mktime(&day);
    if (start == static_cast<std::time_t>(-1)) return 0;
    // Days are taken as 86400 seconds each, so a clock change shifts the quotient by a fraction
    // that rounding can absorb: seven calendar days less one hour is about 6.96 and gives 7.
    const double days = std::difftime(datestr_clock(), start) / 86400.0;
    // The default rounding mode rounds halves to even.
    return static_cast<int32_t>(std::nearbyint(days));
}

std::string FORMAT_DURATION(double length, int32_t decimal_places) {
    const int places = decimal_places > 0 ? decimal_places : 0;
    int64_t minutes = static_cast<int64_t>(std::floor(length)) / 60;
    double seconds = std::fmod(length, 60.0);
    // Seconds that would print as 60 are carried into the minutes. With one decimal the threshold
    // is 59.95, so 59.96 becomes "1m00.0s" instead of "60.0s".
    if (seconds > 60.0 - 0.5 * std::pow(0.1, places)) {
        seconds = 0.0;
        minutes++;
    }
    char buf[64];
    if (minutes == 0) {
        // Below one minute the seconds are not zero-padded, unlike the form used after minutes.
        std::snprintf(buf, sizeof buf, "%.*fs", places, seconds);
        return buf;
    }
    std::string r;
    if (minutes >= 60) {
        r = std::to_string(minutes / 60) + "h";
        // Leaves the minutes within the hour: 3725 seconds is 62 minutes and 5 seconds, written
        // "1h2m05s" without decimals.
        minutes %= 60;
    }
    r += std::to_string(minutes) + "m";
    // Two integer digits, plus the point and the decimals when there are any.
    const int width = places > 0 ? places + 3 : 2;
    std::snprintf(buf, sizeof buf, "%0*.*fs", width, places, seconds);
    return r + buf;
}

// Words from the file go in before those from argv, and whatever cmdargs already holds stays in
// front.
void GET_COMMANDLINE_ARGS(std::vector<std::string>& cmdargs, const std::string& args_file, int argc,
                          const char* const* argv) {
    // Only a file that is not there at all is passed over in silence: one
    // that exists but cannot be read (no permission, a folder, a pipe) is
    // reported by the line reader and gives no words.
    if (!args_file.empty() && !IS_NOT_FILE(args_file)) {
        if (FILEISREADABLE(args_file)) DEBUGINFO("Reading additional commandline arguments from " + args_file);
        std::vector<std::string> lines;
        // Lines are collected separately and appended only on success, so a failed read adds
        // nothing to cmdargs.
        if (LINES_FROM_FILE(lines, args_file, false)) cmdargs.insert(cmdargs.end(), lines.begin(), lines.end());
    }
    // Every word counts, empty ones included: only argc says where the line ends.
    for (int i = 1; argv && i < argc && argv[i]; i++) cmdargs.emplace_back(argv[i]);
}
