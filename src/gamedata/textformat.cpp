/*
 * Builds the short strings that widgets and text files need: colour tags, durations, shortened
 * captions, numbers, backslash escapes and word searches. The functions return new values, and
 * what they read besides their arguments is shared state such as the current font, the palette and
 * the percentage being edited. The escape functions and the nonprintable filter share one test of
 * what the font shows, so a change to it alters what is written and what is read back. Writer and
 * reader also share one escape table and one scanner that skips plain text quickly. Both
 * shorteners rely on one search for the longest fitting beginning.
 */
#include "gamedata/textformat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/util.h"
#include "gamedata/gamestrings.h"
#include "gamedata/opengame.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "graphics/text.h"

const void* EDITING_PERCENT = nullptr;
std::string EDITING_PERCENT_REPR;

namespace {

// First code of the range that does not count as text; icons_high gives the last one, and both
// ends belong to the range.
constexpr int32_t ICONS_LOW = 127;

// The last code the current font cannot show (from ICONS_LOW on).
int32_t icons_high() {
    // Read from the current font at call time, so the same string may be escaped or filtered
    // differently after a font change. Callers fetch it once per text and pass it down.
    return GET_FONT_TYPE(CURRENT_FONT.data()) == FTYPELATIN1 ? 160 : 255;
}

// Newline and tab lie below 32 and so count as not shown; a caller that wants to keep them has to
// test for them itself.
bool font_shows(uint8_t c, int32_t high) {
    return !(c < 32 || (c >= ICONS_LOW && c <= high));
}

// The blinking highlight, or the colour asked for.
int32_t highlight_colour(int32_t col) {
    return col == -1 ? UILOOK[3 + (GLOBAL_TOG & 1)] : col;
}

// colour_tag("KB", 5) gives "${KB5}", and a colour of -1 gives the tag that ends a span, "${K-1}".
std::string colour_tag(const char* kind, int32_t col) {
    return std::string("${") + kind + std::to_string(col) + "}";
}

// How many leading bytes of text fit in wide pixels beside a trailing "...".
// Markup makes the width of a beginning go down as well as up, so every
// length is tried, the longest first.
size_t shortened_length(const std::string& text, int32_t wide) {
    // When wide is less than the dots themselves, room is negative and the search can run down to
    // 0; the callers then return "..." alone, which is wider than asked.
    const int32_t room = wide - TEXTWIDTH("...");
    size_t keep = text.size();
    while (keep > 0 && TEXTWIDTH(text.substr(0, keep)) > room) --keep;
    return keep;
}

// snprintf into a string, however long the result.
template <typename... Args>
std::string printf_string(const char* format, Args... args) {
    // The first call only measures. The arguments are held by value, so the second call can format
    // them again.
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0) return "";
    // One byte more than the text, because snprintf also writes a terminating zero; the resize
    // below takes it off again.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, args...);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Compares ASCII ranges, so the locale has no say and every byte from 128 up counts as a break
// between words.
bool is_alnum_ascii(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

// compare stops at the end of s, so a remainder shorter than prefix is simply unequal. at must not
// exceed s.size(), or compare throws.
bool begins_with(const std::string& s, size_t at, const std::string& prefix) {
    return s.compare(at, prefix.size(), prefix) == 0;
}

// Pads but never cuts: 7 gives "07" and 123 gives "123".
std::string two_digits(int32_t n) {
    std::string out(n < 10 ? 1 : 0, '0');
    return out += std::to_string(n);
}

// The characters written as a backslash and a letter.
struct Escape {
    char ch, letter;
};
// Searched by character when writing and by letter when reading, so an entry added here works in
// both directions. Each character and each letter must occur only once.
constexpr Escape kEscapes[] = {{'\\', '\\'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};

const Escape* escape_for(char ch) {
    for (const Escape& e : kEscapes)
        if (e.ch == ch) return &e;
    return nullptr;
}

// Printed by the font and no escape's character: written and read unchanged.
bool stands_as_it_is(uint8_t c, int32_t high) {
    // Only the backslash needs its own test, since the other escaped characters lie below 32 and
    // font_shows already refuses them.
    return font_shows(c, high) && c != '\\';
}

// Whether any of the eight bytes of w is zero.
constexpr bool has_zero_byte(uint64_t w) {
    // Subtracting 1 from a zero byte borrows and sets its top bit, while ~w discards bytes whose
    // top bit was set before. A borrow can mark a wrong byte only above a real zero, so the answer
    // for the whole word is right even though the position is not.
    return ((w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull) != 0;
}

// The index of the first byte from `from` on that does not stand as it is
// (s.size() when none). Eight bytes at a time while they are all plain
// printable ASCII (32 to 126, no backslash), which is most of any text.
size_t plain_run_end(const std::string& s, size_t from, int32_t high) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    size_t i = from;
    for (; i + 8 <= s.size(); i += 8) {
        // memcpy allows the load from an address that is not a multiple of eight. Byte order does
        // not matter, because the tests only ask whether some byte fails.
        uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        const bool high_bit = (w & 0x8080808080808080ull) != 0;
        // The same borrow trick with 0x20 finds a byte below 32. The xor in the next test turns a
        // 127 or a backslash into zero, which has_zero_byte then finds.
        const bool control = ((w - 0x20 * ones) & ~w & 0x8080808080808080ull) != 0;
        if (high_bit || control || has_zero_byte(w ^ (0x7f * ones)) || has_zero_byte(w ^ (0x5c * ones))) break;
    }
    while (i < s.size() && stands_as_it_is(static_cast<uint8_t>(s[i]), high)) i++;
    // The byte loop finds the exact stop inside the group that failed and handles a tail of under
    // eight bytes. It also goes on past bytes such as 200, which a Latin-1 font shows but the word
    // test refuses.
    return i;
}

// Case counts: "n" is found and "N" is not.
const Escape* escape_by_letter(char letter) {
    for (const Escape& e : kEscapes)
        if (e.letter == letter) return &e;
    return nullptr;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

// ---- Markup ---------------------------------------------------------------------------

std::string FGTAG(int32_t col, const std::string& text) {
    std::string out = colour_tag("K", col);
    if (!text.empty()) out += text + "${K-1}";
    return out;
}

std::string BGTAG(int32_t col, const std::string& text) {
    std::string out = colour_tag("KB", col);
    if (!text.empty()) out += text + "${KB-1}";
    return out;
}

std::string HILITE(const std::string& what, int32_t col) {
    return colour_tag("K", highlight_colour(col)) + what + "${K-1}";
}

std::string TICKLITE(const std::string& what, int32_t col) {
    // Built once, so all spans of this text get the same colour even when it is the blinking one.
    const std::string open = colour_tag("K", highlight_colour(col));
    std::string out;
    bool lit = false;
    for (char ch : what) {
        if (ch != '`') {
            out += ch;
            continue;
        }
        // With col 7, "a`b`c" becomes "a${K7}b${K-1}c".
        out += lit ? "${K-1}" : open;
        lit = !lit;
    }
    return out;
}

// ---- Time and width --------------------------------------------------------------------

std::string SECONDS2STR(int32_t sec, const std::string& f) {
    // 3725 seconds give s 5, m 2 and h 1, so "%h:%M:%S" shows "1:02:05", while "%m" shows all 62
    // minutes.
    const int32_t s = sec % 60, m = (sec / 60) % 60, h = sec / 3600;
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        // Steps onto the code letter, so the loop does not copy it as text. A "%" that ends the
        // pattern has no letter and is dropped.
        if (++i == f.size()) break;
        // clang-format off
        switch (f[i]) {
            case 's': out += std::to_string(sec); break;
            case 'S': out += two_digits(s); break;
            case 'm': out += std::to_string(sec / 60); break;
            case 'M': out += two_digits(m); break;
            case 'h': out += std::to_string(h); break;
            case 'H': out += two_digits(h); break;
            case '%': out += '%'; break;
            default: break;  // an unknown code is dropped with its "%"
        }
        // clang-format on
    }
    return out;
}

std::string SHORTEN_TO_RIGHT(const std::string& text, int32_t wide) {
    // Tested before any cutting, so that a text which just fits is not shortened to make room for
    // dots.
    if (TEXTWIDTH(text) <= wide) return text;
    return text.substr(0, shortened_length(text, wide)) + "...";
}

std::string SHORTEN_TO_LEFT(const std::string& text, int32_t wide) {
    if (TEXTWIDTH(text) <= wide) return text;
    return "..." + text.substr(text.size() - shortened_length(text, wide));
}

// ---- Words -----------------------------------------------------------------------------

std::string ONOROFF(int32_t n) {
    // Zero counts as "ON".
    return n < 0 ? "OFF" : "ON";
}

std::string YESORNO(int32_t n, const std::string& yes_cap, const std::string& no_cap) {
    return n != 0 ? yes_cap : no_cap;
}

std::string DESCRIBE_TAG_CONDITION(int32_t tag, const std::string& zerocap, int32_t maxwidth) {
    if (tag == 0) return zerocap;
    if (tag == 1) return "NEVER";
    if (tag == -1) return "ALWAYS";
    // Widened before the sign is turned, because the magnitude of the lowest int32_t does not fit
    // in 32 bits.
    const int64_t number = tag < 0 ? -static_cast<int64_t>(tag) : tag;
    const std::string text =
        "IF TAG " + std::to_string(number) + "=" + ONOROFF(tag) + " (" + LOAD_TAG_NAME(tag);
    // The closing parenthesis is kept out of the cut and its width set aside first, so it still
    // follows the dots when a long tag name is shortened.
    return SHORTEN_TO_RIGHT(text, maxwidth - TEXTWIDTH(")")) + ")";
}

// ---- Numbers ---------------------------------------------------------------------------

std::string FORMAT_FLOAT(double value, int32_t sigfigs) {
    // Beyond this many digits a double has nothing more to show.
    constexpr int32_t kMostDigits = 1100;
    // This start value lies far below the -4 limit, so whatever the test below does not accept
    // goes to the general format.
    int64_t deciplaces = INT32_MIN;  // zero and non-finite values
    // The natural logarithm divided by that of ten is the base-ten one, whose floor is the place
    // of the first figure. For zero it is minus infinity, which the finite test catches.
    const double lg = std::log(std::fabs(value)) / 2.302585092994046;
    if (std::isfinite(lg) && std::isfinite(value))
        deciplaces = static_cast<int64_t>(sigfigs) - static_cast<int64_t>(std::floor(lg)) - 1;
    std::string out;
    if (deciplaces >= -4) {
        // With sigfigs 3, 3.14159 gets 2 places and shows "3.14", and 123456 gets -3, raised to 0,
        // and shows whole. 12345678 gets -5 and takes the other branch, giving "1.23e+07". Places
        // never exceed sigfigs, so 0.001234 shows "0.001".
        const int64_t places =
            std::clamp<int64_t>(std::min<int64_t>(deciplaces, sigfigs), 0, kMostDigits);
        out = printf_string("%.*f", static_cast<int>(places), value);
        // Zeros are stripped only behind a decimal point; without this test "100" would become
        // "1".
        if (out.find('.') != std::string::npos) {
            out.erase(out.find_last_not_of('0') + 1);
            // "2.00" has become "2." by now, and the point goes too.
            if (out.back() == '.') out.pop_back();
        }
    } else {
        // A negative precision counts as none given (6 figures).
        out = printf_string("%.*g", static_cast<int>(std::min(sigfigs, kMostDigits)), value);
    }
    // A negative number that rounds to nothing shows no sign.
    if (out == "-0") out = "0";
    return out;
}

// The parameter has to stay a reference: a copy would have an address of its own and never match
// EDITING_PERCENT.
std::string FORMAT_PERCENT(const double& value, int32_t sigfigs) {
    if (EDITING_PERCENT == &value) return EDITING_PERCENT_REPR;
    return FORMAT_FLOAT(value * 100, sigfigs) + "%";
}

std::string FORMAT_PERCENT(const float& value, int32_t sigfigs) {
    // The overload for float exists for the same address test; converting a float to the double
    // overload would compare the address of a temporary.
    if (EDITING_PERCENT == &value) return EDITING_PERCENT_REPR;
    return FORMAT_FLOAT(static_cast<double>(value) * 100, sigfigs) + "%";
}

// ---- Escapes and clean-up --------------------------------------------------------------

std::string ESCAPE_NONPRINTABLE_ASCII(const std::string& istr) {
    const int32_t high = icons_high();
    std::string out;
    out.reserve(istr.size());
    // Runs of bytes that stand as they are go over whole: names lists hold little else.
    const size_t n = istr.size();
    for (size_t i = 0; i < n;) {
        const size_t run = plain_run_end(istr, i, high);
        out.append(istr, i, run - i);
        // Leaves before istr[run] is read, as there is no byte left to escape.
        if (run == n) break;
        const char ch = istr[run];
        const uint8_t c = static_cast<uint8_t>(ch);
        // The table is asked first, since newline, carriage return and tab would otherwise be
        // written as numbers.
        if (const Escape* e = escape_for(ch)) {
            out += '\\';
            out += e->letter;
        } else {
            const std::string code = std::to_string(c);
            out += '\\';
            // Byte 7 becomes "\007". The fixed three digits let the reader stop there even when
            // the text goes on with a digit.
            out.append(3 - code.size(), '0');
            out += code;
        }
        i = run + 1;
    }
    return out;
}

std::string DECODE_BACKSLASH_CODES(const std::string& s, const std::string& context,
                                   bool& show_warnings) {
    const int32_t high = icons_high();
    // A text without escapes, tabs or bytes the font lacks decodes to itself.
    size_t at = plain_run_end(s, 0, high);
    while (at < s.size() && s[at] == '\n') at = plain_run_end(s, at + 1, high);
    // Nothing here could call for a warning either, so show_warnings stays as it is.
    if (at == s.size()) return s;
    std::string result, nstr;
    result.reserve(s.size());
    // In "\065", the backslash sets mode 1, "0" sets mode 2, and the third digit completes the
    // code and returns to mode 0. A text that ends in mode 1 or 2 is reported after the loop, and
    // its unfinished code adds nothing to the result.
    int mode = 0;  // 0 text, 1 after a backslash, 2 inside a numeric code
    bool missing_from_font = false;
    for (char ch : s) {
        const uint8_t c = static_cast<uint8_t>(ch);
        if (mode == 0) {
            if (c == '\\') {
                mode = 1;
                nstr.clear();
            } else if (c == '\t') {
                // The column is the length of the whole result so far, newlines included: after 5
                // bytes a tab adds 3 spaces, after 4 it adds 4. A tab written as "\t" is not
                // expanded.
                result.append(4 - result.size() % 4, ' ');
            } else {
                // A byte the font lacks is kept and only noted. Each one is logged, but the
                // message on screen comes once, after the loop. Characters made by escape codes
                // are not checked.
                result += ch;
                if (c != '\n' && !font_shows(c, high)) {
                    DEBUGINFO("decode_backslash_codes: found nonprintable char " +
                              std::to_string(c));
                    missing_from_font = true;
                }
            }
        } else if (mode == 1) {
            // Set back first, so that only the branch that starts a numeric code has to set
            // another mode.
            mode = 0;
            if (const Escape* e = escape_by_letter(ch)) {
                // Looked up before the digits; no letter in the table is a digit, so the two
                // cannot clash.
                result += e->ch;
            } else if (c >= '0' && c <= '2') {
                // Codes end at 255, so none starts with a digit above 2; "\9" is therefore kept as
                // written.
                nstr = ch;
                mode = 2;
            } else {
                result += '\\';
                result += ch;
            }
        } else if (c < '0' || c > '9') {
            // The digits read so far and the character that broke the code are both left out:
            // "\1x2" decodes to "2".
            VISIBLE_DEBUG(context + " Bogus backslash ascii escape code in string " + quoted(s));
            mode = 0;
        } else {
            nstr += ch;
            if (nstr.size() == 3) {
                // A first digit of 2 still allows 256 to 299, so the value needs its own test;
                // such a code is reported and adds nothing.
                const int32_t code = STR2INT(nstr);
                if (code <= 255)
                    result += static_cast<char>(code);
                else
                    VISIBLE_DEBUG(
                        context +
                        " Bogus backslash ascii escape code (larger than 255) in string " +
                        quoted(s));
                mode = 0;
            }
        }
    }
    if (mode != 0)
        VISIBLE_DEBUG(context + " Bogus backslash code (mode=" + std::to_string(mode) +
                      ") at end of string " + quoted(s));
    if (show_warnings && missing_from_font) {
        const char* encoding = high == 160 ? "Latin-1" : "7-bit ASCII";
        VISIBLE_DEBUG(context +
                      " This string contains characters which apparently aren't in your font. "
                      "Maybe your text editor saved the file using the wrong encoding? Expected " +
                      encoding + ". (Press ESC to skip warnings)\n\n" + s);
        // Read only after the message has been shown, so that a key held while it is dismissed
        // counts.
        if (KEYVAL(ctlCancel) > 0) show_warnings = false;
    }
    return result;
}

std::string REMOVE_NONPRINTABLE_ASCII(const std::string& s, const std::string& replacement) {
    const int32_t high = icons_high();
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        // Works byte by byte, so a replacement of several characters is put in once for each
        // refused byte. Newlines and tabs are refused too.
        if (font_shows(static_cast<uint8_t>(ch), high))
            out += ch;
        else
            out += replacement;
    }
    return out;
}

std::string SANITIZE_SCRIPT_IDENTIFIER(const std::string& ident, bool allow_whitespace) {
    std::string punctuation = "`!@#$%^&*()-+=[]{}\\|<>,.;/\"";
    // The font shows a space, so the nonprintable filter would leave it in; it has to be listed
    // here to be removed. Tabs and newlines go in either case.
    if (!allow_whitespace) punctuation += ' ';
    return REMOVE_NONPRINTABLE_ASCII(EXCLUDE(ident, punctuation));
}

// ---- Search ----------------------------------------------------------------------------

int32_t FIND_ON_WORD_BOUNDARY_EXCLUDING(const std::string& haystack, const std::string& needle,
                                        const std::string& excludeword) {
    // If needle itself begins with excludeword, every match would be excluded, so the exclusion is
    // switched off.
    const bool excluding = !excludeword.empty() && !begins_with(needle, 0, excludeword);
    for (size_t i = 0; i < haystack.size(); ++i) {
        // Only the start of a match must be a word boundary: "bar" in "foobar barn" is found at 8,
        // not at 4. A needle that begins with a space or punctuation is never found.
        const bool word_start =
            is_alnum_ascii(haystack[i]) && (i == 0 || !is_alnum_ascii(haystack[i - 1]));
        if (!word_start || !begins_with(haystack, i, needle)) continue;
        // Skips this word only; a later one may still match.
        if (excluding && begins_with(haystack, i, excludeword)) continue;
        // Engine strings are shorter than 2^31 bytes.
        return static_cast<int32_t>(i + 1);
    }
    return 0;
}

int32_t FIND_ON_WORD_BOUNDARY(const std::string& haystack, const std::string& needle) {
    return FIND_ON_WORD_BOUNDARY_EXCLUDING(haystack, needle, "");
}

// ---- Geometry --------------------------------------------------------------------------

RECTTYPE STR_RECT(const std::string& s, int32_t x, int32_t y) {
    // A wrap width no text reaches: no wrapping.
    const XYPAIR size = TEXTSIZE(s, 60600000, 0, true);
    return {x, y, size.W, size.H};
}
