// The scanner of text embed codes.
#include "ui/embedcodes.h"

#include "foundation/util.h"

EmbedCodeHooks embedcode_hooks;

namespace {

// The number of a code: a decimal integer of 0 or more, where 0 is written
// with "0"s alone.
bool code_number(const std::string& digits, int32_t& value) {
    if (!PARSE_INT(digits, &value, false) || value < 0) return false;
    return value != 0 || digits.find_first_not_of('0') == std::string::npos;
}

}  // namespace

std::string EMBED_TEXT_CODES(const std::string& text, int32_t saveslot, EmbedCodeCallback callback,
                             void* arg0, void* arg1, void* arg2) {
    std::string out = text;
    size_t from = 0;  // 0-based: the next search starts here
    while (from + 1 < out.size()) {
        const size_t open = out.find("${", from);
        if (open == std::string::npos) break;
        // A code holds at least a letter and one more character.
        const size_t close = out.find('}', open + 4);
        if (close == std::string::npos) break;
        const std::string code = out.substr(open + 2, close - open - 2);
        std::string insert = "${" + code + "}";
        int32_t number = 0;
        if (code_number(code.substr(1), number) && embedcode_hooks.builtin)
            embedcode_hooks.builtin(code[0], number, saveslot, insert);
        if (callback) callback(code, insert, arg0, arg1, arg2);
        out.replace(open, close - open + 1, insert);
        from = open + insert.size();
    }
    return out;
}
