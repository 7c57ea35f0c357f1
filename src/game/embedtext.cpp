/*
 * Turns the text codes of menus, text boxes and scripts into live values. EMBEDTEXT hands a text
 * to the scanner in ui/embedcodes.h, which comes back through the hooked builtin_code for a code's
 * value. builtin_code picks the running game (GAM, GLOBAL, PLOTSTR) or a stored save slot by the
 * sign of saveslot, so the two readers must treat the same letters alike. SCRIPT_SPRINTF stands
 * apart from this path: it formats a script string with '%' codes, taking its values from the
 * RETVALS of the current script command.
 */
#include "game/embedtext.h"

#include <cctype>
#include <utility>
#include <vector>

#include "foundation/errors.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menustuf.h"
#include "game/savegame.h"
#include "gamedata/general_reld.h"
#include "gamedata/heroes.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "ui/embedcodes.h"
#include "ui/menus.h"

namespace {

using PartyList = std::vector<std::pair<int32_t, std::string>>;

// Rebuilds the code with the letter's own case, so 'h' and 5 give "${h5}" again. This is how a
// code without a meaning stays visible in the text.
std::string as_written(char letter, int32_t arg) {
    return "${" + std::string(1, letter) + std::to_string(arg) + "}";
}

// The name the party (41 {ID, name} slots) gives code letter H, P or C.
std::string party_code(const PartyList& party, char upper, char letter, int32_t arg) {
    // A slot past the end of the list or one without a hero (negative ID) has an empty name.
    auto slot_name = [&](size_t s) { return s < party.size() && party[s].first >= 0 ? party[s].second : ""; };
    switch (upper) {
        case 'H':
            // A hero in the party answers with the name held there, which may differ from the
            // definition's. GETHERONAME serves the heroes who are not in the party.
            for (const auto& [id, name] : party) {
                if (id == arg) return name;
            }
            return GETHERONAME(arg);
        case 'P':
            if (arg >= 40) return as_written(letter, arg);
            return slot_name(static_cast<size_t>(arg));
        case 'C': {
            int32_t rank = -1;
            for (size_t s = 0; s < 4 && s < party.size(); s++) {
                if (party[s].first >= 0 && ++rank == arg) return party[s].second;
            }
            return "";
        }
        default: return as_written(letter, arg);
    }
}

// Copies the slots in order, empty ones included, so that an index in the list is still the party
// slot number that code P asks for.
PartyList running_party() {
    PartyList party;
    party.reserve(PARTY_SLOTS);
    for (const HEROSTATE& h : GAM.HERO) party.emplace_back(h.ID, h.NAME);
    return party;
}

void builtin_code(char letter, int32_t arg, int32_t saveslot, std::string& insert) {
    insert = saveslot >= 0 ? SAVESLOT_EMBED_CODES(saveslot, letter, arg) : STANDARD_EMBED_CODES(letter, arg);
}

// Takes the digits off the low end and then splits them in eights counted from the right. 300 is
// 100101100, nine digits, so the first group has 9 % 8 = 1 digit and the result is "1 00101100".
std::string binary_groups(uint32_t v) {
    if (v == 0) return "0";
    std::string digits;
    for (; v; v >>= 1) digits.insert(digits.begin(), static_cast<char>('0' + (v & 1)));
    std::string out = digits.substr(0, digits.size() % 8);
    for (size_t i = digits.size() % 8; i < digits.size(); i += 8) out += " " + digits.substr(i, 8);
    return out;
}

// The loop body runs before the test, so 0 gives "0" and not an empty text. The value is unsigned:
// a script's -1 in base 16 comes out as "ffffffff". The digit table allows bases up to 16.
std::string in_base(uint32_t v, uint32_t base) {
    static const char* const digit = "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), digit[v % base]);
        v /= base;
    } while (v);
    return out;
}

}  // namespace

std::string STANDARD_EMBED_CODES(char letter, int32_t arg) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    switch (upper) {
        case 'H':
        case 'P':
        case 'C': {
            if (upper == 'C') {
                const int32_t slot = RANK_TO_PARTY_SLOT(arg);
                return slot >= 0 && slot <= 3 && GAM.HERO[slot].ID >= 0 ? GAM.HERO[slot].NAME : "";
            }
            return party_code(running_party(), upper, letter, arg);
        }
        // V and S test just the upper limit before indexing, so arg must not be negative here.
        case 'V': return arg <= MAX_GLOBAL ? std::to_string(GLOBAL[arg]) : "";
        case 'S': return arg < PLOTSTR_COUNT ? PLOTSTR[arg].S : "";
        case 'B': return GET_BUTTONNAME_CODE(arg);
        default: return as_written(letter, arg);
    }
}

std::string SAVESLOT_EMBED_CODES(int32_t saveslot, char letter, int32_t arg) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    // Button names do not depend on a save, and unknown letters need no lookup. Both are answered
    // before the slot is opened, so nothing has to be freed on these returns.
    if (upper == 'B') return GET_BUTTONNAME_CODE(arg);
    if (upper != 'H' && upper != 'P' && upper != 'C' && upper != 'V' && upper != 'S') return as_written(letter, arg);
    // Each code opens the stored slot on its own and frees it again.
    RELOAD::NODE* root = SAVESLOT_QUICK_ROOT_NODE(saveslot);
    if (!root) return as_written(letter, arg);
    std::string out;
    // Each case sets out and breaks instead of returning, because the document must reach
    // FREEDOCUMENT below. The default case is S, the one letter left after the test above.
    switch (upper) {
        case 'H': {
            const int32_t slot = SAVESLOT_FINDHERO(root, arg);
            out = slot >= 0 ? SAVESLOT_HERO_NAME_BY_SLOT(root, slot) : GETHERONAME(arg);
            break;
        }
        case 'P': out = arg >= 40 ? as_written(letter, arg) : SAVESLOT_HERO_NAME_BY_SLOT(root, arg); break;
        case 'C': {
            const int32_t slot = SAVESLOT_RANK_TO_PARTY_SLOT(root, arg);
            out = slot >= 0 ? SAVESLOT_HERO_NAME_BY_SLOT(root, slot) : "";
            break;
        }
        case 'V': out = arg <= MAX_GLOBAL ? std::to_string(SAVESLOT_GLOBAL(root, arg)) : ""; break;
        default: out = arg < PLOTSTR_COUNT ? SAVESLOT_PLOTSTR(root, arg) : ""; break;
    }
    // out holds its own copy of the value, so it outlives the document.
    RELOAD::FREEDOCUMENT(RELOAD::GETDOCUMENT(root));
    return out;
}

// The limit applies to the expanded text and counts bytes: a short code with a long value can be
// cut in the middle of that value.
void EMBEDTEXT(std::string& text, int32_t limit, int32_t saveslot) {
    text = EMBED_TEXT_CODES(text, saveslot);
    if (limit > 0 && text.size() > static_cast<size_t>(limit)) text.resize(static_cast<size_t>(limit));
}

std::string SCRIPT_SPRINTF(int32_t argcount) {
    const int32_t fmt_id = RETVALS[1];
    const std::string format = fmt_id >= 0 && fmt_id < PLOTSTR_COUNT ? PLOTSTR[fmt_id].S : "";
    std::string result;
    // The values start at RETVALS[2], and nextarg doubles as the count of arguments used. With
    // argcount 4 two codes take RETVALS[2] and RETVALS[3], nextarg ends at 4 and matches argcount.
    int32_t nextarg = 2;
    size_t copypos = 0;
    while (copypos < format.size()) {
        const size_t pct = format.find('%', copypos);
        if (pct == std::string::npos) break;
        result.append(format, copypos, pct - copypos);
        copypos = pct;  // a stop at an error appends the rest from here
        if (pct + 1 >= format.size()) {
            REPORTERR("Found lone % at end of format string:\n" + format, 5);
            break;
        }
        const char code = format[pct + 1];
        if (code == '%') {
            result += '%';
            copypos = pct + 2;
            continue;
        }
        if (nextarg >= argcount) {
            REPORTERR("There are only " + std::to_string(argcount) +
                          " formatting arguments, but format string has more codes than that:\n" + format,
                      5);
            break;
        }
        // An argument count beyond the array reads as 0 instead of running past the end of
        // RETVALS.
        const int32_t value = nextarg < MAX_COMMAND_ARGS ? RETVALS[nextarg] : 0;
        const uint32_t bits = static_cast<uint32_t>(value);
        switch (code) {
            case 's':
                // Without the hook a plain range test takes its place. A refused ID adds no text,
                // but its argument still counts as used, so the later codes keep their own values.
                if (game_service_hooks.valid_plotstr ? game_service_hooks.valid_plotstr(value, 5)
                                                     : BOUND_ARG(value, 0, PLOTSTR_COUNT - 1, "string ID", nullptr, 5))
                    result += PLOTSTR[value].S;
                break;
            case 'd': result += std::to_string(value); break;
            case 'x': result += in_base(bits, 16); break;
            case 'o': result += in_base(bits, 8); break;
            case 'b': result += binary_groups(bits); break;
            case 'c':
                if (BOUND_ARG(value, 0, 255, "%c character code", nullptr, 5)) result += static_cast<char>(value);
                break;
            // An unknown code prints nothing and still uses up one argument.
            default: break;
        }
        copypos = pct + 2;
        nextarg++;
    }
    // Adds the text after the last code, or, after a stop at an error, everything from the
    // offending '%' on as written.
    if (copypos < format.size()) result.append(format, copypos, std::string::npos);
    if (nextarg != argcount) {
        REPORTERR("There were more arguments (" + std::to_string(argcount) + ") than were needed (only " +
                      std::to_string(nextarg) + "):\n" + format,
                  5);
    }
    return result;
}

std::string SCRIPT_SPRINTF() {
    return SCRIPT_SPRINTF(CURCMD ? CURCMD->ARGC : 0);
}

void install_embed_code_hooks() {
    embedcode_hooks.builtin = builtin_code;
    menu_hooks.embedtext = EMBEDTEXT;
}
