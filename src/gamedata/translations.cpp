/*
 * Reads a line-based translation file into a hash table keyed by lower-case codes and answers
 * lookups from it. LOAD_TRANSLATIONS empties the table, then parse_translations splits each entry
 * into code, indentation and text, which stands either after a "|" or between "<" and a closing
 * line. UNESCAPE_STR_FOR_WEB_TRANSLATION rewrites the "${...}" codes in the text with a small
 * scanf-like matcher before ADD_TRANSLATION stores it. TRANSLATE returns the stored text, or the
 * original string when there is none. TRANSLATIONS is shared by all of these, and a TABLESIZE of 0
 * marks it as not set up yet.
 */
#include "gamedata/translations.h"

#include <memory>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/util.h"
#include "storage/filelayer.h"

STRHASHTABLE TRANSLATIONS;

namespace {

constexpr int32_t kBuckets = 64;
// Translated lines are text-box lines; an indentation wider than this is a
// damaged number, not a layout.
constexpr int32_t kMaxIndent = 1000;
// X stands for the type and # for the number. A space matches any run of white space, even none,
// so "${C5}" and "$ { C 5 }" both fit.
const char* const kCodeTemplate = "$ { X # }";
// The type that marks a character code: "${*65}" becomes "A".
const char* const kCharcodeTag = "*";

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string trim_spaces(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string rtrim_spaces(std::string s) {
    // For a string of spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // everything is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// ---- The scanning pattern ---------------------------------------------------------
// What one match of a pattern gave.
struct ScanMatch {
    size_t consumed = 0;  // what "%n" recorded; 0 when the pattern did not reach it
    std::string type;     // the text of "%[...]"
    int32_t number = 0;   // the value of "%d"
};

// The scan set of "%[...]" starting after the "[": the 256 bytes it admits.
// set_end receives the position after its closing "]".
std::vector<bool> scan_set(const std::string& pattern, size_t at, size_t& set_end) {
    bool negate = false;
    if (at < pattern.size() && pattern[at] == '^') negate = true, ++at;
    std::vector<bool> in(256, false);
    bool first = true;
    // A "]" directly after "[" or "[^" is a member of the set, not its end; first keeps track of
    // that.
    while (at < pattern.size() && (pattern[at] != ']' || first)) {
        const uint8_t lo = static_cast<uint8_t>(pattern[at]);
        // A "-" forms a range only when a character other than "]" follows. In "[^ }0-9-]" the
        // first one spans the digits and the last one stands for itself.
        if (at + 2 < pattern.size() && pattern[at + 1] == '-' && pattern[at + 2] != ']') {
            const uint8_t hi = static_cast<uint8_t>(pattern[at + 2]);
            // The counter is an int because a uint8_t could never pass a hi of 255, and the loop
            // would not end.
            for (int c = lo; c <= hi; ++c) in[c] = true;
            at += 3;
        } else {
            in[lo] = true;
            ++at;
        }
        first = false;
    }
    set_end = at < pattern.size() ? at + 1 : at;
    if (negate)
        for (size_t c = 0; c < in.size(); ++c) in[c] = !in[c];
    in[0] = false;  // a zero byte ends the input for sscanf as well
    return in;
}

// Matches the pattern against text from at, as sscanf reads "%[", "%d", "%n"
// and white space; a number outside the 32-bit range does not match (sscanf
// would not say what it holds). Our own reader instead of sscanf: the text is
// from a file and may hold any bytes, zeros included.
ScanMatch scan(const std::string& text, size_t at, const std::string& pattern) {
    // Each failed match returns an empty ScanMatch, and the caller takes its consumed of 0 as "no
    // match".
    ScanMatch m;
    const size_t start = at;
    // A zero byte counts as the end of the input, so a match never runs across one.
    auto input_end = [&](size_t i) { return i >= text.size() || text[i] == '\0'; };
    for (size_t p = 0; p < pattern.size();) {
        const char pc = pattern[p];
        if (is_space(pc)) {
            while (!input_end(at) && is_space(text[at])) ++at;
            ++p;
            continue;
        }
        if (pc != '%' || p + 1 >= pattern.size()) {
            if (input_end(at) || text[at] != pc) return {};
            ++at, ++p;
            continue;
        }
        ++p;
        size_t width = 0;
        while (p < pattern.size() && pattern[p] >= '0' && pattern[p] <= '9')
            width = width * 10 + static_cast<size_t>(pattern[p++] - '0');
        if (p >= pattern.size()) return {};
        const char conv = pattern[p++];
        if (conv == 'n') {
            // Reached only when everything before it has matched, so with "%n" last a nonzero
            // value stands for a complete match.
            m.consumed = at - start;
        } else if (conv == 'd') {
            while (!input_end(at) && is_space(text[at])) ++at;
            bool negative = false;
            if (!input_end(at) && (text[at] == '-' || text[at] == '+'))
                negative = text[at++] == '-';
            const size_t digits = at;
            int64_t v = 0;
            while (!input_end(at) && text[at] >= '0' && text[at] <= '9') {
                v = v * 10 + (text[at++] - '0');
                // Testing after each digit keeps v far from 64-bit overflow. 2147483648 passes
                // here because it is valid with a minus sign; the test after the sign is applied
                // rejects it without one.
                if (v > int64_t{1} << 31) return {};
            }
            if (at == digits) return {};
            v = negative ? -v : v;
            if (v > INT32_MAX) return {};
            m.number = static_cast<int32_t>(v);
        } else if (conv == '[') {
            size_t set_end = p;
            const std::vector<bool> in = scan_set(pattern, p, set_end);
            p = set_end;
            const size_t from = at;
            while (!input_end(at) && in[static_cast<uint8_t>(text[at])] &&
                   (width == 0 || at - from < width))
                ++at;
            // A set has to match at least one character, so a code without a type, such as "${5}",
            // does not match.
            if (at == from) return {};
            m.type = text.substr(from, at - from);
        } else if (conv == '%') {
            if (input_end(at) || text[at] != '%') return {};
            ++at;
        } else {
            return {};  // nothing else is in a code template
        }
    }
    return m;
}

// ---- The file -------------------------------------------------------------------------

struct TranslationFile {
    std::string filename;
    int32_t fh = 0;
    int32_t lineno = 0;

    bool next_line(std::string& line) {
        if (!file_line_input(fh, line)) return false;
        // Counts only lines that were really read, so where() names the line last returned.
        ++lineno;
        return true;
    }
    std::string where() const { return filename + " line " + std::to_string(lineno); }
};

// The indentation after the code: "ws" in any letter case and a number.
int32_t read_indent(const std::string& line, int32_t& pos) {
    // pos counts from 1, hence the -1 on each index. Without "ws" the indentation is 0 and pos
    // stays where it was.
    if (pos + 1 > static_cast<int32_t>(line.size()) || LCASE_ASCII(line.substr(pos - 1, 2)) != "ws")
        return 0;
    pos += 2;
    SKIP_OVER(line, pos, " ", 0);
    int64_t n = 0;
    while (pos <= static_cast<int32_t>(line.size()) && line[pos - 1] >= '0' &&
           line[pos - 1] <= '9') {
        // Capping at one above the limit on each digit prevents overflow and still shows that the
        // number was too large: 12345 goes 1, 12, 123, 1001, 1001.
        n = std::min<int64_t>(n * 10 + (line[pos - 1] - '0'), kMaxIndent + 1);
        ++pos;
    }
    if (n > kMaxIndent) {
        DEBUG("translations: indentation above " + std::to_string(kMaxIndent) + " in '" + line +
              "', using " + std::to_string(kMaxIndent));
        n = kMaxIndent;
    }
    return static_cast<int32_t>(n);
}

// The rest of a multi-line entry after its opening line, up to and with the
// line that holds the code. first_piece is the text on the opening line.
std::string read_multiline(TranslationFile& f, const std::string& code, std::string first_piece) {
    std::vector<std::string> pieces;
    if (!first_piece.empty()) pieces.push_back(std::move(first_piece));
    std::string line;
    bool closed = false;
    while (f.next_line(line)) {
        // The first line that contains the code, in any letter case, closes the entry; code is
        // already in lower case. Other lines are kept whole, with their leading spaces.
        const size_t at = LCASE_ASCII(line).find(code);
        if (at == std::string::npos) {
            pieces.push_back(line);
            continue;
        }
        // Added even when empty, so a code at the very start of the closing line leaves a line
        // break at the end of the text.
        pieces.push_back(rtrim_spaces(line.substr(0, at)));
        const std::string rest = trim_spaces(line.substr(at + code.size()));
        if (rest != ">")
            DEBUG(f.where() + ": expected to see >, instead found (and will ignore): " + rest);
        closed = true;
        break;
    }
    // The text collected so far is still returned and stored.
    if (!closed) DEBUG("End token '" + code + " >' is missing, hit the end of the file");
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i) text += (i ? "\n" : "") + pieces[i];
    return text;
}

void parse_translations(TranslationFile& f) {
    const std::string pattern = TRANSLATION_PRODUCE_SCAN_TEMPLATE(kCodeTemplate);
    std::string raw;
    while (f.next_line(raw)) {
        const std::string line = trim_spaces(raw);
        // The "#" test applies between entries only; inside a multi-line text such a line is read
        // by read_multiline and kept.
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        if (space == std::string::npos) {
            DEBUG(f.where() + " malformed, ignored: " + line);
            continue;
        }
        const std::string code = LCASE_ASCII(line.substr(0, space));
        int32_t pos = static_cast<int32_t>(space) + 1;
        SKIP_OVER(line, pos, " ", 0);
        const int32_t indent = read_indent(line, pos);

        std::string text;
        const size_t bar = line.find('|', static_cast<size_t>(pos) - 1);
        const size_t angle = line.find('<', static_cast<size_t>(pos) - 1);
        // The bar is tested first, so a line with both signs is a one-line entry even when the "<"
        // comes earlier.
        if (bar != std::string::npos) {
            pos = static_cast<int32_t>(bar) + 1;
            SKIP_TO_TRANSLATION_START(line, pos, "|", indent);
            text = std::string(static_cast<size_t>(indent), ' ') + line.substr(pos - 1);
        } else if (angle != std::string::npos) {
            pos = static_cast<int32_t>(angle) + 1;
            SKIP_TO_TRANSLATION_START(line, pos, "<", indent);
            text = read_multiline(f, code, line.substr(pos - 1));
            if (indent != 0) {
                // Repeated here because the opening line may hold no text, and then the first line
                // comes from further down with its own leading spaces. Only that first line gets
                // the stated indentation.
                text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
                text.insert(0, static_cast<size_t>(indent), ' ');
            }
        } else {
            DEBUG(f.where() + " malformed, ignored: " + line);
            continue;
        }
        // Codes are rewritten once, before storing, so lookups return finished text.
        ADD_TRANSLATION(code, UNESCAPE_STR_FOR_WEB_TRANSLATION(text, pattern, kCharcodeTag), "",
                        false);
    }
}

}  // namespace

void TRANSLATIONSTRING_DELETE(void* entry) {
    // The table holds void pointers; the cast back to the real type is what lets the strings
    // inside be destroyed.
    std::unique_ptr<TRANSLATIONSTRING> owned(static_cast<TRANSLATIONSTRING*>(entry));
}

void INIT_TRANSLATIONS() {
    TRANSLATIONS.DESTRUCT();
    TRANSLATIONS.CONSTRUCT(kBuckets);
    TRANSLATIONS.VALUE_DELETE = TRANSLATIONSTRING_DELETE;
}

void LOAD_TRANSLATIONS(const std::string& filename) {
    // Runs before the file is opened, so a file that cannot be opened also drops the earlier
    // translations and leaves the table empty.
    INIT_TRANSLATIONS();
    TranslationFile f{filename};
    if (OPENFILE(filename, FOR_INPUT, f.fh) != 0) return;
    parse_translations(f);
    file_close(f.fh);
}

void ADD_TRANSLATION(const std::string& code, const std::string& text,
                     const std::string& description, bool deduplicate) {
    if (TRANSLATIONS.TABLESIZE == 0) INIT_TRANSLATIONS();
    auto entry = std::make_unique<TRANSLATIONSTRING>();
    entry->TEXT = text;
    entry->DESCRIPTION = description;
    entry->DEDUPLICATE = deduplicate;
    // Taken before the entry is added, so the first entry of an empty table gets 0.
    entry->SORTORDER = TRANSLATIONS.NUMITEMS;
    // The table takes over the entry and frees it through VALUE_DELETE.
    TRANSLATIONS.ADD(LCASE_ASCII(code), entry.release());
}

const TRANSLATIONSTRING* GET_TRANSLATION(const std::string& code) {
    if (TRANSLATIONS.TABLESIZE == 0) return nullptr;
    const auto* entry =
        static_cast<const TRANSLATIONSTRING*>(TRANSLATIONS.GET(LCASE_ASCII(code), nullptr));
    // An entry with empty text counts as missing, so TRANSLATE falls back to the original instead
    // of showing nothing.
    return entry && !entry->TEXT.empty() ? entry : nullptr;
}

std::string TRANSLATE(const std::string& untranslated, const std::string& code) {
    DEBUG("translate " + code);
    const TRANSLATIONSTRING* entry = GET_TRANSLATION(code);
    if (!entry) return untranslated;
    DEBUG("found '''" + entry->TEXT + "'''");
    return entry->TEXT;
}

void TEXTBOX_TRANSLATION_TO_LINES(TEXTBOX& box, const std::string& text) {
    std::vector<std::string> lines;
    // Wrapping comes first, so the split handles the breaks it adds together with those already in
    // the text.
    SPLIT(WORDWRAP(text, 38), lines, "\n");
    box.TEXT = std::move(lines);
}

// The set for X leaves out the space, "}", digits and "-", so the type stops where the number or
// its sign begins: "${C-5}" gives "C" and -5.
std::string TRANSLATION_PRODUCE_SCAN_TEMPLATE(const std::string& code_template) {
    std::string out;
    for (char c : code_template) {
        if (c == '#')
            out += "%d";
        else if (c == 'X')
            out += "%9[^ }0-9-]";
        else
            out += c;
    }
    return out + "%n";
}

std::string UNESCAPE_STR_FOR_WEB_TRANSLATION(const std::string& text, const std::string& pattern,
                                             const std::string& charcode_tag) {
    std::string out = text;
    size_t pos = 0;
    for (size_t dollar; (dollar = out.find('$', pos)) != std::string::npos;) {
        const ScanMatch m = scan(out, dollar, pattern);
        if (m.consumed == 0) {
            pos = dollar + 1;
            continue;
        }
        std::string replacement;
        if (m.type != charcode_tag) {
            // Rebuilt from its parts, which drops spaces and leading zeros: "$ { C 05 }" becomes
            // "${C5}".
            replacement = "${" + m.type + std::to_string(m.number) + "}";
        } else if (m.number >= 1 && m.number <= 255) {
            replacement = std::string(1, static_cast<char>(m.number));
        } else {
            // No character has that code (and 0 would end the text early).
            replacement = out.substr(dollar, m.consumed);
            DEBUG("unescape_str_for_web_translation: no character " + std::to_string(m.number) +
                  ", left as written: " + replacement);
        }
        out.replace(dollar, m.consumed, replacement);
        // Going on after the replacement keeps a decoded "$" from starting a new code:
        // "${*36}{*65}" ends as the plain text "${*65}".
        pos = dollar + replacement.size();
    }
    return out;
}

void SKIP_TO_TRANSLATION_START(const std::string& line, int32_t& pos, const std::string& token,
                               int32_t indent_width) {
    SKIP_OVER(line, pos, token.c_str(), 0);
    // With a stated indentation the spaces in the file do not count, as the caller inserts its
    // own; otherwise at most one separating space is dropped and the rest belong to the text.
    SKIP_OVER(line, pos, " ", indent_width != 0 ? 0 : 1);
}
