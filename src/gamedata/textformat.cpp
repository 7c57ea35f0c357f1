#include "gamedata/textformat.h"

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/util.h"
#include "gamedata/opengame.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "graphics/primitives.h"
#include "graphics/text.h"

namespace {

constexpr int32_t ICONS_LOW = 127;

// The last code the current font cannot show (from ICONS_LOW on).
int32_t icons_high() {
    return GET_FONT_TYPE(CURRENT_FONT.data()) == FTYPELATIN1 ? 160 : 255;
}

bool font_shows(uint8_t c, int32_t high) {
    return !(c < 32 || (c >= ICONS_LOW && c <= high));
}

// UI colours belong to the palettes of the game data; whoever loads them
// answers through the primitives' hook.
int32_t ui_colour(int32_t slot) {
    return primitive_hooks.uicolor ? primitive_hooks.uicolor(slot) : 0;
}

std::string two_digits(int32_t n) {
    std::string out(n < 10 ? 1 : 0, '0');
    return out += std::to_string(n);
}

// The characters written as a backslash and a letter.
struct Escape {
    char ch, letter;
};
constexpr Escape kEscapes[] = {{'\\', '\\'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};

const Escape* escape_for(char ch) {
    for (const Escape& e : kEscapes)
        if (e.ch == ch) return &e;
    return nullptr;
}

const Escape* escape_by_letter(char letter) {
    for (const Escape& e : kEscapes)
        if (e.letter == letter) return &e;
    return nullptr;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

std::string HILITE(const std::string& what, int32_t col) {
    if (col == -1) col = ui_colour(3 + GLOBAL_TOG);
    return "${K" + std::to_string(col) + "}" + what + "${K-1}";
}

std::string SECONDS2STR(int32_t sec, const std::string& f) {
    const int32_t s = sec % 60, m = (sec / 60) % 60, h = sec / 3600;
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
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
    if (TEXTWIDTH(text) <= wide) return text;
    const int32_t room = wide - TEXTWIDTH("...");
    // Markup makes the width of a beginning go down as well as up, so every
    // length is tried, the longest first.
    size_t keep = text.size();
    while (keep > 0 && TEXTWIDTH(text.substr(0, keep)) > room) --keep;
    return text.substr(0, keep) + "...";
}

std::string ESCAPE_NONPRINTABLE_ASCII(const std::string& istr) {
    const int32_t high = icons_high();
    std::string out;
    out.reserve(istr.size());
    for (char ch : istr) {
        const uint8_t c = static_cast<uint8_t>(ch);
        if (const Escape* e = escape_for(ch)) {
            out += '\\';
            out += e->letter;
        } else if (font_shows(c, high)) {
            out += ch;
        } else {
            const std::string code = std::to_string(c);
            out += '\\';
            out.append(3 - code.size(), '0');
            out += code;
        }
    }
    return out;
}

std::string DECODE_BACKSLASH_CODES(const std::string& s, const std::string& context,
                                   bool& show_warnings) {
    const int32_t high = icons_high();
    std::string result, nstr;
    int mode = 0;  // 0 text, 1 after a backslash, 2 inside a numeric code
    bool missing_from_font = false;
    for (char ch : s) {
        const uint8_t c = static_cast<uint8_t>(ch);
        if (mode == 0) {
            if (c == '\\') {
                mode = 1;
                nstr.clear();
            } else if (c == '\t') {
                result.append(4 - result.size() % 4, ' ');
            } else {
                result += ch;
                if (c != '\n' && !font_shows(c, high)) {
                    DEBUGINFO("decode_backslash_codes: found nonprintable char " +
                              std::to_string(c));
                    missing_from_font = true;
                }
            }
        } else if (mode == 1) {
            mode = 0;
            if (const Escape* e = escape_by_letter(ch)) {
                result += e->ch;
            } else if (c >= '0' && c <= '2') {
                nstr = ch;
                mode = 2;
            } else {
                result += '\\';
                result += ch;
            }
        } else if (c < '0' || c > '9') {
            VISIBLE_DEBUG(context + " Bogus backslash ascii escape code in string " + quoted(s));
            mode = 0;
        } else {
            nstr += ch;
            if (nstr.size() == 3) {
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
        if (KEYVAL(ctlCancel) > 0) show_warnings = false;
    }
    return result;
}
