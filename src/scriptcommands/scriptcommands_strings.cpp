// The script string commands.
#include "scriptcommands/scriptcommands_strings.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "foundation/util.h"
#include "game/embedtext.h"
#include "game/game_udts.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"

namespace {

// The bodies reach a script string through string_arg or plotstr_arg, which check the id and give
// null for a bad one, so the pointer must be tested before use. The pointers lead straight into
// PLOTSTR: edits happen in place, and two arguments may name the same string. Table-offset
// commands check the id through table_string_id and take their text from constant, which reads the
// running script's strings. A new length, a position, a byte or an id comes back in SCRIPTRET,
// which stays as it was when a check fails.
constexpr int32_t STRING_BITS = 16;

int32_t argc() {
    // With no current command the count is 0, so tracevalue then reads no arguments.
    return CURCMD ? CURCMD->ARGC : 0;
}

// The string of argument n after the id check at level.
std::string* string_arg(int32_t n, int32_t level = 4) {
    return VALID_PLOTSTR(RETVALS[n], level) ? &PLOTSTR[RETVALS[n]].S : nullptr;
}

PLOTSTRING* plotstr_arg(int32_t n) {
    return VALID_PLOTSTR(RETVALS[n], 4) ? &PLOTSTR[RETVALS[n]] : nullptr;
}

int32_t length(const std::string& s) {
    // Capped before the cast, so that a huge size cannot turn into a negative length.
    return static_cast<int32_t>(std::min<size_t>(s.size(), INT32_MAX));
}

// Whether 1-based position pos lies in s.
bool in_string(const std::string& s, int32_t pos) {
    // Position 0 fails, and in an empty string so does every other one. Callers can therefore
    // subtract 1 to get the index without wrapping below zero.
    return pos >= 1 && static_cast<size_t>(pos) <= s.size();
}

// The number padded by hand as printf's "%[0]<width>d" would pad it, never
// from a pattern built of script data.
std::string padded_number(int32_t number, int32_t width, bool zerofill) {
    std::string digits = std::to_string(number);
    // Widened before abs, because the absolute value of -2147483648 does not fit in an int32_t.
    const int64_t w = std::min<int64_t>(std::abs(static_cast<int64_t>(width)), APPENDNUMBER_MAX_WIDTH);
    // A width of 0 or 1 can add nothing to a text of at least one digit, and a number longer than
    // the width is never cut.
    if (w < 2 || static_cast<int64_t>(digits.size()) >= w) return digits;
    const size_t fill = static_cast<size_t>(w) - digits.size();
    // A negative width pads on the right and overrides zero fill, as in printf: 42 at width -5
    // gives 42 and three spaces.
    if (width < 0) return digits + std::string(fill, ' ');
    if (!zerofill) return std::string(fill, ' ') + digits;
    // Zeros belong after the minus sign: -42 at width 6 becomes -00042.
    const size_t sign = number < 0 ? 1 : 0;
    digits.insert(sign, fill, '0');
    return digits;
}

// The script's string constant at a table offset.
std::string constant(int32_t offset) {
    return SCRIPT_STRING_CONSTANT(NOWSCRIPT, offset);
}

void cmd_showstring(int32_t) {
    if (const std::string* s = string_arg(0)) GAM.SHOWSTRING = *s;
}

void cmd_clearstring(int32_t) {
    if (std::string* s = string_arg(0)) s->clear();
}

void cmd_appendascii(int32_t) {
    std::string* s = string_arg(0);
    if (!s || RETVALS[1] < 0 || RETVALS[1] > 255) return;
    s->push_back(static_cast<char>(RETVALS[1]));
    SCRIPTRET = length(*s);
}

void cmd_appendnumber(int32_t) {
    std::string* s = string_arg(0);
    if (!s) return;
    *s += padded_number(RETVALS[1], GET_OPTIONAL_ARG(2, 0), GET_OPTIONAL_ARG(3, 0) != 0);
    SCRIPTRET = length(*s);
}

void cmd_copystring(int32_t) {
    std::string* dest = string_arg(0);
    const std::string* src = string_arg(1);
    if (dest && src) *dest = *src;
}

void cmd_concatenatestrings(int32_t) {
    std::string* dest = string_arg(0);
    const std::string* src = string_arg(1);
    // When both ids name the same string it is doubled: "ab" becomes "abab", which std::string
    // allows.
    if (!dest || !src) return;
    *dest += *src;
    SCRIPTRET = length(*dest);
}

void cmd_stringlength(int32_t) {
    if (const std::string* s = string_arg(0)) SCRIPTRET = length(*s);
}

void cmd_deletechar(int32_t) {
    std::string* s = string_arg(0);
    if (s && in_string(*s, RETVALS[1])) s->erase(static_cast<size_t>(RETVALS[1]) - 1, 1);
}

void cmd_replacechar(int32_t) {
    std::string* s = string_arg(0);
    if (s && RETVALS[2] >= 0 && RETVALS[2] <= 255 && in_string(*s, RETVALS[1]))
        (*s)[static_cast<size_t>(RETVALS[1]) - 1] = static_cast<char>(RETVALS[2]);
}

void cmd_asciifromstring(int32_t) {
    const std::string* s = string_arg(0);
    // Read through unsigned char, so a byte stored as 200 comes back as 200 and not as -56 where
    // char is signed.
    if (s && in_string(*s, RETVALS[1]))
        SCRIPTRET = static_cast<unsigned char>((*s)[static_cast<size_t>(RETVALS[1]) - 1]);
}

void cmd_positionstring(int32_t) {
    if (PLOTSTRING* p = plotstr_arg(0)) {
        p->X = RETVALS[1];
        p->Y = RETVALS[2];
    }
}

void cmd_setstringbit(int32_t) {
    PLOTSTRING* p = plotstr_arg(0);
    if (!p || RETVALS[1] < 0 || RETVALS[1] >= STRING_BITS) return;
    const int32_t mask = 1 << RETVALS[1];
    // With BITS at 5, setting bit 1 gives 7 and clearing bit 0 gives 4; the other bits are kept.
    p->BITS = RETVALS[2] != 0 ? (p->BITS | mask) : (p->BITS & ~mask);
}

void cmd_getstringbit(int32_t) {
    const PLOTSTRING* p = plotstr_arg(0);
    if (p && RETVALS[1] >= 0 && RETVALS[1] < STRING_BITS) SCRIPTRET = (p->BITS >> RETVALS[1]) & 1;
}

void cmd_stringcolor(int32_t) {
    if (PLOTSTRING* p = plotstr_arg(0)) {
        p->COL = BOUND(RETVALS[1], -1, 255);
        p->BGCOL = BOUND(RETVALS[2], 0, 255);
    }
}

void cmd_stringx(int32_t) {
    if (const PLOTSTRING* p = plotstr_arg(0)) SCRIPTRET = p->X;
}

void cmd_stringy(int32_t) {
    if (const PLOTSTRING* p = plotstr_arg(0)) SCRIPTRET = p->Y;
}

void cmd_stringcompare(int32_t) {
    const std::string* a = string_arg(0);
    const std::string* b = string_arg(1);
    if (a && b) SCRIPTRET = *a == *b ? 1 : 0;
}

void cmd_searchstring(int32_t) {
    const std::string* s = string_arg(0);
    const std::string* sub = string_arg(1);
    // std::string finds an empty text at any starting point, so without this test an empty sub
    // would count as a match.
    if (!s || !sub || sub->empty()) return;
    const int32_t start = BOUND(RETVALS[2], 1, length(*s));
    // For an empty string the limits above cross, 1 and 0. Should the bound come out as 0, this
    // exit keeps start - 1 from wrapping to a huge index.
    if (start < 1) return;
    const size_t at = s->find(*sub, static_cast<size_t>(start) - 1);
    // The answer counts from the start of the whole string, not from where the search began: "an"
    // in "banana" from position 3 gives 4.
    if (at != std::string::npos) SCRIPTRET = static_cast<int32_t>(at) + 1;
}

void cmd_trimstring(int32_t) {
    std::string* s = string_arg(0);
    if (!s) return;
    // A start of -1 asks for spaces to be stripped from both ends. Any other start below 1 counts
    // as 1 without shortening the length: start -4 with length 3 keeps the first three characters.
    const int32_t start = RETVALS[1], len = RETVALS[2];
    if (start == -1) {
        // Only the space character is stripped, so tabs stay. In "  ab " first is 2 and the last
        // non-space is 3, which makes a length of 2. A string of spaces alone, or an empty one,
        // gives npos and must not reach that sum.
        const size_t first = s->find_first_not_of(' ');
        if (first == std::string::npos) {
            s->clear();
        } else {
            *s = s->substr(first, s->find_last_not_of(' ') - first + 1);
        }
    } else if (start <= length(*s) && len >= 1) {
        // In 64 bits: start + length may pass 2^31.
        const int64_t from = std::max(start, 1) - 1;
        *s = s->substr(static_cast<size_t>(from), static_cast<size_t>(std::min<int64_t>(len, length(*s) - from)));
    } else {
        // A start past the end or a length below 1 keeps nothing.
        s->clear();
    }
}

// The id check of the table-offset commands names the statement, not the command.
bool table_string_id(const char* context) {
    return BOUND_ARG(RETVALS[0], 0, PLOTSTR_COUNT - 1, "string ID", context, 4);
}

void cmd_setstringfromtable(int32_t) {
    if (!table_string_id("$# = \"...\"")) return;
    PLOTSTR[RETVALS[0]].S = constant(RETVALS[1]);
    // The id is handed back, so the statement's result can itself serve as a string id.
    SCRIPTRET = RETVALS[0];
}

void cmd_appendstringfromtable(int32_t) {
    if (!table_string_id("$# + \"...\"")) return;
    PLOTSTR[RETVALS[0]].S += constant(RETVALS[1]);
    SCRIPTRET = RETVALS[0];
}

void cmd_numberfromstring(int32_t) {
    if (const std::string* s = string_arg(0)) SCRIPTRET = STR2INT(*s, RETVALS[1], false);
}

void cmd_stringsprintf(int32_t) {
    if (!VALID_PLOTSTR(RETVALS[0], 5) || !VALID_PLOTSTR(RETVALS[1], 5)) return;
    // The text is built before it is assigned, so the destination may also be the format string.
    PLOTSTR[RETVALS[0]].S = SCRIPT_SPRINTF();
    SCRIPTRET = RETVALS[0];
}

void cmd_assertequal(int32_t) {
    const int32_t a = RETVALS[0], b = RETVALS[1];
    // Equal values leave both the message string and SCRIPTRET untouched; SCRIPTRET becomes 1 only
    // once a message has been written.
    if (a == b) return;
    if (!BOUND_ARG(RETVALS[2], 0, PLOTSTR_COUNT - 1, "string ID", "assert expression string", 4)) return;
    // For the constant "x == y" with the values 3 and 4 the string becomes "x == y [actual values
    // were 3 == 4]".
    PLOTSTR[RETVALS[2]].S =
        constant(RETVALS[3]) + " [actual values were " + std::to_string(a) + " == " + std::to_string(b) + "]";
    SCRIPTRET = 1;
}

void cmd_trace(int32_t) {
    if (const std::string* s = string_arg(0)) DEBUG("TRACE: " + *s);
}

void cmd_tracevalue(int32_t) {
    std::string line;
    // Arguments come in pairs, a label's table offset at each even place and its value at the odd
    // one after it: labels "hp" and "mp" with 10 and 3 give "hp = 10, mp = 3". The count is also
    // held to MAX_COMMAND_ARGS, so a larger ARGC cannot lead the loop further into RETVALS.
    for (int32_t i = 0; i < std::min(argc(), MAX_COMMAND_ARGS); i++) {
        if (i % 2 == 0) {
            if (i > 0) line += ", ";
            line += constant(RETVALS[i]) + " = ";
        } else {
            line += std::to_string(RETVALS[i]);
        }
    }
    DEBUG("TRACE: " + line);
}

constexpr ScriptCommandEntry STRING_COMMANDS[] = {
    {210, cmd_showstring},        {211, cmd_clearstring},
    {212, cmd_appendascii},       {213, cmd_appendnumber},
    {214, cmd_copystring},        {215, cmd_concatenatestrings},
    {216, cmd_stringlength},      {217, cmd_deletechar},
    {218, cmd_replacechar},       {219, cmd_asciifromstring},
    {220, cmd_positionstring},    {221, cmd_setstringbit},
    {222, cmd_getstringbit},      {223, cmd_stringcolor},
    {224, cmd_stringx},           {225, cmd_stringy},
    {229, cmd_stringcompare},     {232, cmd_trace},
    {238, cmd_searchstring},      {239, cmd_trimstring},
    {251, cmd_setstringfromtable}, {252, cmd_appendstringfromtable},
    {358, cmd_numberfromstring},  {466, cmd_tracevalue},
    {565, cmd_stringsprintf},     {659, cmd_assertequal},
};

}  // namespace

void register_string_commands() {
    REGISTER_SCRIPT_COMMANDS("strings", STRING_COMMANDS);
}
