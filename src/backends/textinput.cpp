/*
 * Collects the characters typed since the last tick, either from the backend's UTF-16 units or
 * from built-in US-layout tables indexed by scancode and modifiers. READ_INPUTTEXT chooses between
 * them and maps native characters to the font's 8-bit range, falling back to GET_ASCII_INPUTTEXT
 * when native input is off or absent, or when Alt asks for icons. GETINPUTTEXT does no reading of
 * its own: it returns the text stored in the active input state, which may belong to a replay.
 */
#include "backends/textinput.h"

#include <array>

#include "backends/backends.h"
#include "backends/input.h"
#include "backends/replay.h"
#include "foundation/debuglog.h"
#include "graphics/allmodex.h"

TextInputHooks textinput_hooks;

namespace {

// The scancodes 0..53 that type nothing.
bool has_no_text(int sc) {
    return sc == 0 || sc == scEsc || sc == scBackspace || sc == scTab || sc == scEnter ||
           sc == scCtrl || sc == scLeftShift;
}

using Tables = std::array<std::array<std::string, 54>, 4>;

Tables make_tables() {
    const char* plain[54] = {"", "",   "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=",
                             "", "",   "q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "[", "]",
                             "", "",   "a", "s", "d", "f", "g", "h", "j", "k", "l", ";", "'", "`",
                             "", "\\", "z", "x", "c", "v", "b", "n", "m", ",", ".", "/"};
    const char* shifted[54] = {"", "",  "!", "@", "#", "$", "%", "^", "&", "*", "(", ")", "_",  "+",
                               "", "",  "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "{",  "}",
                               "", "",  "A", "S", "D", "F", "G", "H", "J", "K", "L", ":", "\"", "~",
                               "", "|", "Z", "X", "C", "V", "B", "N", "M", "<", ">", "?"};
    Tables t;
    int icon = 0;
    for (int sc = 0; sc < 54; sc++) {
        t[0][sc] = plain[sc];
        t[1][sc] = shifted[sc];
        if (has_no_text(sc)) continue;
        // The counter advances just for keys that type something, so the codes have no gaps: 47 of
        // the 54 scancodes give 130 to 176 with Alt and 177 to 223 with Alt+Shift.
        t[2][sc] = std::string(1, static_cast<char>(130 + icon));
        t[3][sc] = std::string(1, static_cast<char>(177 + icon));
        icon++;
    }
    return t;
}

bool is_letter_key(int sc) {
    // The three letter rows of the tables above, Q to P, A to L and Z to M; Caps Lock affects
    // these alone.
    return (sc >= 16 && sc <= 25) || (sc >= 30 && sc <= 38) || (sc >= 44 && sc <= 50);
}

bool text_was_off_last_time = false;

}  // namespace

// Filled during static initialisation, so initialisers in other sources must not depend on it.
const std::array<std::array<std::string, 54>, 4> KEY2TEXT = make_tables();
const std::string NUMPAD2TEXT[13] = {"7", "8", "9", "", "4", "5", "6", "", "1", "2", "3", "0", "."};

std::string GET_ASCII_INPUTTEXT() {
    std::string out;
    if (REAL_KEYVAL(scCtrl) >= 1) return out;
    int table = (REAL_KEYVAL(scShift) >= 1 ? 1 : 0) + (REAL_KEYVAL(scAlt) >= 1 ? 2 : 0);
    const bool caps = REAL_KEYVAL(scCapsLock) > 0;
    for (int sc = 0; sc < 54; sc++) {
        int t = table;
        // Caps Lock swaps plain and shifted, so Caps+Shift+A gives a small a. The Alt tables are
        // left alone.
        if (t < 2 && caps && is_letter_key(sc)) t = 1 - t;
        // Keys pressed in the same tick come out in scancode order, not in the order they were
        // struck.
        if (REAL_KEYVAL(sc) > 1) out += KEY2TEXT[t][sc];
    }
    struct Extra {
        int sc;
        const char* text;
    };
    static const Extra extras[] = {{scSpace, " "},
                                   {scNumpadAsterisk, "*"},
                                   {scNumpadMinus, "-"},
                                   {scNumpadPlus, "+"},
                                   {scNumpadSlash, "/"}};
    for (const auto& e : extras) {
        if (e.sc == scNumpadSlash && GFXBACKEND == "softwin") continue;
        if (REAL_KEYVAL(e.sc) > 1) out += e.text;
    }
    for (int sc = scNumpad7; sc <= scNumpadPeriod; sc++)
        if (REAL_KEYVAL(sc) > 1) out += NUMPAD2TEXT[sc - scNumpad7];
    return out;
}

std::string READ_INPUTTEXT() {
    if (DISABLE_NATIVE_TEXT_INPUT) return GET_ASCII_INPUTTEXT();
    uint16_t buf[64] = {};
    if (Io_textinput) {
        // A polling backend's text buffer is shared with the polling thread.
        if (POLLTHREAD.threadptr)
            with_gfx_lock([&] { Io_textinput(buf, 64); });
        else
            Io_textinput(buf, 64);
    }
    // Guarantees an end mark even if the backend filled the buffer, so at most 63 units are used.
    buf[63] = 0;
    bool high = false;
    for (uint16_t ch : buf) high = high || ch > 127;
    // With Alt held, plain ASCII gives way to the icon tables. A character above 127 shows that
    // the layout used Alt to compose it, so the native text is kept.
    if (!high && (REAL_KEYVAL(scAlt) & 1)) return GET_ASCII_INPUTTEXT();
    if (!Io_textinput) return GET_ASCII_INPUTTEXT();

    const bool latin1 =
        textinput_hooks.current_font_type && textinput_hooks.current_font_type() == FTYPELATIN1;
    // With a Latin-1 font, codes 161 to 255 pass through and 128 to 160 become question marks;
    // with other fonts, everything from 128 to 255 does.
    const int icon_top = latin1 ? 160 : 255;
    std::string out;
    for (int i = 0; i < 64 && buf[i]; i++) {
        const uint16_t ch = buf[i];
        if (ch < 32 || ch == 127) continue;
        if (ch < 127) {
            out += static_cast<char>(ch);
        } else if (ch <= 255) {
            out += ch <= icon_top ? '?' : static_cast<char>(ch);
        } else if (!((ch >= 0xF700 && ch <= 0xF746) || ch == 0x130)) {
            out += '?';
        }
    }
    return out;
}

std::string GETINPUTTEXT() {
    if (!REPLAY.active && !DISABLE_NATIVE_TEXT_INPUT) {
        // Logged from the second call in a row with text input off, so a single such call stays
        // quiet.
        if (!INPUTTEXT_ENABLED && text_was_off_last_time) DEBUGINFO("getinputtext: not enabled");
        text_was_off_last_time = !INPUTTEXT_ENABLED;
    }
    return active_input().kb.inputtext;
}
