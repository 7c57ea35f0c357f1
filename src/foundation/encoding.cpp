#include "foundation/encoding.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/debuglog.h"

int32_t QELCodePage = CP_WINDOWS_1252;

namespace {

// ---- UTF-8 validation automaton ------------------------------------------------------
// Byte classes: what a byte may be inside well-formed UTF-8.
enum ByteClass : uint8_t {
    kAscii = 0,       // 00..7F
    kCont80 = 1,      // 80..8F
    kCont90 = 2,      // 90..9F
    kContA0 = 3,      // A0..BF
    kLead2 = 4,       // C2..DF
    kLeadE0 = 5,      // E0: next A0..BF (no overlong forms)
    kLead3 = 6,       // E1..EC, EE..EF
    kLeadED = 7,      // ED: next 80..9F (no surrogates)
    kLeadF0 = 8,      // F0: next 90..BF (no overlong forms)
    kLead4 = 9,       // F1..F3
    kLeadF4 = 10,     // F4: next 80..8F (nothing above U+10FFFF)
    kNever = 11,      // C0, C1, F5..FF
};

// States: 0 between characters, 1 rejected, the others inside a sequence.
enum State : uint8_t {
    kAccept = 0,
    kReject = 1,
    kNeed1 = 2,     // one continuation byte to go
    kNeed2 = 3,     // two to go
    kAfterE0 = 4,
    kAfterED = 5,
    kAfterF0 = 6,
    kNeed3 = 7,     // three to go
    kAfterF4 = 8,
};

constexpr std::array<uint8_t, 256> make_byte_classes() {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; b++) {
        uint8_t c = kNever;
        if (b < 0x80) c = kAscii;
        else if (b < 0x90) c = kCont80;
        else if (b < 0xA0) c = kCont90;
        else if (b < 0xC0) c = kContA0;
        else if (b >= 0xC2 && b <= 0xDF) c = kLead2;
        else if (b == 0xE0) c = kLeadE0;
        else if (b == 0xED) c = kLeadED;
        else if (b >= 0xE1 && b <= 0xEF) c = kLead3;
        else if (b == 0xF0) c = kLeadF0;
        else if (b >= 0xF1 && b <= 0xF3) c = kLead4;
        else if (b == 0xF4) c = kLeadF4;
        t[static_cast<size_t>(b)] = c;
    }
    return t;
}

// Indexed by state * 16 + byte class.
constexpr std::array<uint8_t, 256> make_transitions() {
    std::array<uint8_t, 256> t{};
    for (auto& e : t) e = kReject;
    auto set = [&t](int state, int cls, uint8_t next) { t[static_cast<size_t>(state * 16 + cls)] = next; };
    set(kAccept, kAscii, kAccept);
    set(kAccept, kLead2, kNeed1);
    set(kAccept, kLeadE0, kAfterE0);
    set(kAccept, kLead3, kNeed2);
    set(kAccept, kLeadED, kAfterED);
    set(kAccept, kLeadF0, kAfterF0);
    set(kAccept, kLead4, kNeed3);
    set(kAccept, kLeadF4, kAfterF4);
    for (int cls : {kCont80, kCont90, kContA0}) {
        set(kNeed1, cls, kAccept);
        set(kNeed2, cls, kNeed1);
        set(kNeed3, cls, kNeed2);
    }
    set(kAfterE0, kContA0, kNeed1);
    set(kAfterED, kCont80, kNeed1);
    set(kAfterED, kCont90, kNeed1);
    set(kAfterF0, kCont90, kNeed2);
    set(kAfterF0, kContA0, kNeed2);
    set(kAfterF4, kCont80, kNeed2);
    return t;
}

constexpr std::array<uint8_t, 256> utf8_class = make_byte_classes();
constexpr std::array<uint8_t, 256> utf8_next = make_transitions();

uint8_t utf8_step(uint8_t state, unsigned char byte) {
    return utf8_next[static_cast<size_t>(state) * 16 + utf8_class[byte]];
}

// The payload bits a lead byte contributes.
uint32_t lead_payload(unsigned char b) {
    if (b < 0x80) return b;
    if (b < 0xE0) return b & 0x1Fu;
    if (b < 0xF0) return b & 0x0Fu;
    return b & 0x07u;
}

bool is_continuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// Decodes leniently for the operating-system conversions: every maximal
// malformed piece becomes one U+FFFD, as the system converter does.
std::u16string utf8_to_utf16_lenient(std::string_view text) {
    std::u16string out;
    uint8_t state = kAccept;
    uint32_t cp = 0;
    for (size_t i = 0; i < text.size(); i++) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const uint8_t next = utf8_step(state, b);
        if (next == kReject) {
            out += u'\uFFFD';
            // A byte that broke a sequence may begin the next character.
            if (state != kAccept) i--;
            state = kAccept;
            continue;
        }
        cp = state == kAccept ? lead_payload(b) : (cp << 6) | (b & 0x3Fu);
        state = next;
        if (state != kAccept) continue;
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
    }
    if (state != kAccept) out += u'\uFFFD';
    return out;
}

// ---- Windows-1252 ------------------------------------------------------------------------
// Bytes 0x80..0x9F. The five bytes the code page leaves undefined map to the C1
// control characters of the same value, as the system converter does.
constexpr char16_t cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t cp1252_to_unicode(unsigned char b) {
    return (b >= 0x80 && b <= 0x9F) ? cp1252_high[b - 0x80] : static_cast<char16_t>(b);
}

// The byte for a character, or -1 when the code page lacks it.
int unicode_to_cp1252(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; i++)
        if (cp1252_high[i] == cp) return 0x80 + i;
    return -1;
}

// Joins surrogate pairs; a lone surrogate comes back as itself.
uint32_t next_code_point(std::u16string_view wide, size_t& i) {
    const uint32_t u = wide[i++];
    if (u >= 0xD800 && u <= 0xDBFF && i < wide.size() && wide[i] >= 0xDC00 && wide[i] <= 0xDFFF) {
        const uint32_t low = wide[i++];
        return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    }
    return u;
}

bool is_surrogate(uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// ---- Composition -------------------------------------------------------------------------
constexpr ComposeEntry compose_entries[] = {
    {0x0041, 0x0300, 0x00C0}, {0x0041, 0x0301, 0x00C1}, {0x0041, 0x0302, 0x00C2}, {0x0041, 0x0303, 0x00C3},
    {0x0041, 0x0304, 0x0100}, {0x0041, 0x0306, 0x0102}, {0x0041, 0x0307, 0x0226}, {0x0041, 0x0308, 0x00C4},
    {0x0041, 0x030A, 0x00C5}, {0x0041, 0x030C, 0x01CD}, {0x0041, 0x030F, 0x0200}, {0x0041, 0x0311, 0x0202},
    {0x0041, 0x0328, 0x0104}, {0x0043, 0x0301, 0x0106}, {0x0043, 0x0302, 0x0108}, {0x0043, 0x0307, 0x010A},
    {0x0043, 0x030C, 0x010C}, {0x0043, 0x0327, 0x00C7}, {0x0044, 0x030C, 0x010E}, {0x0045, 0x0300, 0x00C8},
    {0x0045, 0x0301, 0x00C9}, {0x0045, 0x0302, 0x00CA}, {0x0045, 0x0304, 0x0112}, {0x0045, 0x0306, 0x0114},
    {0x0045, 0x0307, 0x0116}, {0x0045, 0x0308, 0x00CB}, {0x0045, 0x030C, 0x011A}, {0x0045, 0x030F, 0x0204},
    {0x0045, 0x0311, 0x0206}, {0x0045, 0x0327, 0x0228}, {0x0045, 0x0328, 0x0118}, {0x0047, 0x0301, 0x01F4},
    {0x0047, 0x0302, 0x011C}, {0x0047, 0x0306, 0x011E}, {0x0047, 0x0307, 0x0120}, {0x0047, 0x030C, 0x01E6},
    {0x0047, 0x0327, 0x0122}, {0x0048, 0x0302, 0x0124}, {0x0048, 0x030C, 0x021E}, {0x0049, 0x0300, 0x00CC},
    {0x0049, 0x0301, 0x00CD}, {0x0049, 0x0302, 0x00CE}, {0x0049, 0x0303, 0x0128}, {0x0049, 0x0304, 0x012A},
    {0x0049, 0x0306, 0x012C}, {0x0049, 0x0307, 0x0130}, {0x0049, 0x0308, 0x00CF}, {0x0049, 0x030C, 0x01CF},
    {0x0049, 0x030F, 0x0208}, {0x0049, 0x0311, 0x020A}, {0x0049, 0x0328, 0x012E}, {0x004A, 0x0302, 0x0134},
    {0x004B, 0x030C, 0x01E8}, {0x004B, 0x0327, 0x0136}, {0x004C, 0x0301, 0x0139}, {0x004C, 0x030C, 0x013D},
    {0x004C, 0x0327, 0x013B}, {0x004E, 0x0300, 0x01F8}, {0x004E, 0x0301, 0x0143}, {0x004E, 0x0303, 0x00D1},
    {0x004E, 0x030C, 0x0147}, {0x004E, 0x0327, 0x0145}, {0x004F, 0x0300, 0x00D2}, {0x004F, 0x0301, 0x00D3},
    {0x004F, 0x0302, 0x00D4}, {0x004F, 0x0303, 0x00D5}, {0x004F, 0x0304, 0x014C}, {0x004F, 0x0306, 0x014E},
    {0x004F, 0x0307, 0x022E}, {0x004F, 0x0308, 0x00D6}, {0x004F, 0x030B, 0x0150}, {0x004F, 0x030C, 0x01D1},
    {0x004F, 0x030F, 0x020C}, {0x004F, 0x0311, 0x020E}, {0x004F, 0x031B, 0x01A0}, {0x004F, 0x0328, 0x01EA},
    {0x0052, 0x0301, 0x0154}, {0x0052, 0x030C, 0x0158}, {0x0052, 0x030F, 0x0210}, {0x0052, 0x0311, 0x0212},
    {0x0052, 0x0327, 0x0156}, {0x0053, 0x0301, 0x015A}, {0x0053, 0x0302, 0x015C}, {0x0053, 0x030C, 0x0160},
    {0x0053, 0x0326, 0x0218}, {0x0053, 0x0327, 0x015E}, {0x0054, 0x030C, 0x0164}, {0x0054, 0x0326, 0x021A},
    {0x0054, 0x0327, 0x0162}, {0x0055, 0x0300, 0x00D9}, {0x0055, 0x0301, 0x00DA}, {0x0055, 0x0302, 0x00DB},
    {0x0055, 0x0303, 0x0168}, {0x0055, 0x0304, 0x016A}, {0x0055, 0x0306, 0x016C}, {0x0055, 0x0308, 0x00DC},
    {0x0055, 0x030A, 0x016E}, {0x0055, 0x030B, 0x0170}, {0x0055, 0x030C, 0x01D3}, {0x0055, 0x030F, 0x0214},
    {0x0055, 0x0311, 0x0216}, {0x0055, 0x031B, 0x01AF}, {0x0055, 0x0328, 0x0172}, {0x0057, 0x0302, 0x0174},
    {0x0059, 0x0301, 0x00DD}, {0x0059, 0x0302, 0x0176}, {0x0059, 0x0304, 0x0232}, {0x0059, 0x0308, 0x0178},
    {0x005A, 0x0301, 0x0179}, {0x005A, 0x0307, 0x017B}, {0x005A, 0x030C, 0x017D}, {0x0061, 0x0300, 0x00E0},
    {0x0061, 0x0301, 0x00E1}, {0x0061, 0x0302, 0x00E2}, {0x0061, 0x0303, 0x00E3}, {0x0061, 0x0304, 0x0101},
    {0x0061, 0x0306, 0x0103}, {0x0061, 0x0307, 0x0227}, {0x0061, 0x0308, 0x00E4}, {0x0061, 0x030A, 0x00E5},
    {0x0061, 0x030C, 0x01CE}, {0x0061, 0x030F, 0x0201}, {0x0061, 0x0311, 0x0203}, {0x0061, 0x0328, 0x0105},
    {0x0063, 0x0301, 0x0107}, {0x0063, 0x0302, 0x0109}, {0x0063, 0x0307, 0x010B}, {0x0063, 0x030C, 0x010D},
    {0x0063, 0x0327, 0x00E7}, {0x0064, 0x030C, 0x010F}, {0x0065, 0x0300, 0x00E8}, {0x0065, 0x0301, 0x00E9},
    {0x0065, 0x0302, 0x00EA}, {0x0065, 0x0304, 0x0113}, {0x0065, 0x0306, 0x0115}, {0x0065, 0x0307, 0x0117},
    {0x0065, 0x0308, 0x00EB}, {0x0065, 0x030C, 0x011B}, {0x0065, 0x030F, 0x0205}, {0x0065, 0x0311, 0x0207},
    {0x0065, 0x0327, 0x0229}, {0x0065, 0x0328, 0x0119}, {0x0067, 0x0301, 0x01F5}, {0x0067, 0x0302, 0x011D},
    {0x0067, 0x0306, 0x011F}, {0x0067, 0x0307, 0x0121}, {0x0067, 0x030C, 0x01E7}, {0x0067, 0x0327, 0x0123},
    {0x0068, 0x0302, 0x0125}, {0x0068, 0x030C, 0x021F}, {0x0069, 0x0300, 0x00EC}, {0x0069, 0x0301, 0x00ED},
    {0x0069, 0x0302, 0x00EE}, {0x0069, 0x0303, 0x0129}, {0x0069, 0x0304, 0x012B}, {0x0069, 0x0306, 0x012D},
    {0x0069, 0x0308, 0x00EF}, {0x0069, 0x030C, 0x01D0}, {0x0069, 0x030F, 0x0209}, {0x0069, 0x0311, 0x020B},
    {0x0069, 0x0328, 0x012F}, {0x006A, 0x0302, 0x0135}, {0x006A, 0x030C, 0x01F0}, {0x006B, 0x030C, 0x01E9},
    {0x006B, 0x0327, 0x0137}, {0x006C, 0x0301, 0x013A}, {0x006C, 0x030C, 0x013E}, {0x006C, 0x0327, 0x013C},
    {0x006E, 0x0300, 0x01F9}, {0x006E, 0x0301, 0x0144}, {0x006E, 0x0303, 0x00F1}, {0x006E, 0x030C, 0x0148},
    {0x006E, 0x0327, 0x0146}, {0x006F, 0x0300, 0x00F2}, {0x006F, 0x0301, 0x00F3}, {0x006F, 0x0302, 0x00F4},
    {0x006F, 0x0303, 0x00F5}, {0x006F, 0x0304, 0x014D}, {0x006F, 0x0306, 0x014F}, {0x006F, 0x0307, 0x022F},
    {0x006F, 0x0308, 0x00F6}, {0x006F, 0x030B, 0x0151}, {0x006F, 0x030C, 0x01D2}, {0x006F, 0x030F, 0x020D},
    {0x006F, 0x0311, 0x020F}, {0x006F, 0x031B, 0x01A1}, {0x006F, 0x0328, 0x01EB}, {0x0072, 0x0301, 0x0155},
    {0x0072, 0x030C, 0x0159}, {0x0072, 0x030F, 0x0211}, {0x0072, 0x0311, 0x0213}, {0x0072, 0x0327, 0x0157},
    {0x0073, 0x0301, 0x015B}, {0x0073, 0x0302, 0x015D}, {0x0073, 0x030C, 0x0161}, {0x0073, 0x0326, 0x0219},
    {0x0073, 0x0327, 0x015F}, {0x0074, 0x030C, 0x0165}, {0x0074, 0x0326, 0x021B}, {0x0074, 0x0327, 0x0163},
    {0x0075, 0x0300, 0x00F9}, {0x0075, 0x0301, 0x00FA}, {0x0075, 0x0302, 0x00FB}, {0x0075, 0x0303, 0x0169},
    {0x0075, 0x0304, 0x016B}, {0x0075, 0x0306, 0x016D}, {0x0075, 0x0308, 0x00FC}, {0x0075, 0x030A, 0x016F},
    {0x0075, 0x030B, 0x0171}, {0x0075, 0x030C, 0x01D4}, {0x0075, 0x030F, 0x0215}, {0x0075, 0x0311, 0x0217},
    {0x0075, 0x031B, 0x01B0}, {0x0075, 0x0328, 0x0173}, {0x0077, 0x0302, 0x0175}, {0x0079, 0x0301, 0x00FD},
    {0x0079, 0x0302, 0x0177}, {0x0079, 0x0304, 0x0233}, {0x0079, 0x0308, 0x00FF}, {0x007A, 0x0301, 0x017A},
    {0x007A, 0x0307, 0x017C}, {0x007A, 0x030C, 0x017E}, {0x00A8, 0x0301, 0x0385}, {0x00C4, 0x0304, 0x01DE},
    {0x00C5, 0x0301, 0x01FA}, {0x00C6, 0x0301, 0x01FC}, {0x00C6, 0x0304, 0x01E2}, {0x00D5, 0x0304, 0x022C},
    {0x00D6, 0x0304, 0x022A}, {0x00D8, 0x0301, 0x01FE}, {0x00DC, 0x0300, 0x01DB}, {0x00DC, 0x0301, 0x01D7},
    {0x00DC, 0x0304, 0x01D5}, {0x00DC, 0x030C, 0x01D9}, {0x00E4, 0x0304, 0x01DF}, {0x00E5, 0x0301, 0x01FB},
    {0x00E6, 0x0301, 0x01FD}, {0x00E6, 0x0304, 0x01E3}, {0x00F5, 0x0304, 0x022D}, {0x00F6, 0x0304, 0x022B},
    {0x00F8, 0x0301, 0x01FF}, {0x00FC, 0x0300, 0x01DC}, {0x00FC, 0x0301, 0x01D8}, {0x00FC, 0x0304, 0x01D6},
    {0x00FC, 0x030C, 0x01DA}, {0x01B7, 0x030C, 0x01EE}, {0x01EA, 0x0304, 0x01EC}, {0x01EB, 0x0304, 0x01ED},
    {0x0226, 0x0304, 0x01E0}, {0x0227, 0x0304, 0x01E1}, {0x022E, 0x0304, 0x0230}, {0x022F, 0x0304, 0x0231},
    {0x0292, 0x030C, 0x01EF}, {0x0308, 0x0301, 0x0344}, {0x0391, 0x0301, 0x0386}, {0x0395, 0x0301, 0x0388},
    {0x0397, 0x0301, 0x0389}, {0x0399, 0x0301, 0x038A}, {0x0399, 0x0308, 0x03AA}, {0x039F, 0x0301, 0x038C},
    {0x03A5, 0x0301, 0x038E}, {0x03A5, 0x0308, 0x03AB}, {0x03A9, 0x0301, 0x038F}, {0x03B1, 0x0301, 0x03AC},
    {0x03B5, 0x0301, 0x03AD}, {0x03B7, 0x0301, 0x03AE}, {0x03B9, 0x0301, 0x03AF}, {0x03B9, 0x0308, 0x03CA},
    {0x03BF, 0x0301, 0x03CC}, {0x03C5, 0x0301, 0x03CD}, {0x03C5, 0x0308, 0x03CB}, {0x03C9, 0x0301, 0x03CE},
    {0x03CA, 0x0301, 0x0390}, {0x03CB, 0x0301, 0x03B0}, {0x03D2, 0x0301, 0x03D3}, {0x03D2, 0x0308, 0x03D4},
    {0x0406, 0x0308, 0x0407}, {0x0410, 0x0306, 0x04D0}, {0x0410, 0x0308, 0x04D2}, {0x0413, 0x0301, 0x0403},
    {0x0415, 0x0300, 0x0400}, {0x0415, 0x0306, 0x04D6}, {0x0415, 0x0308, 0x0401}, {0x0416, 0x0306, 0x04C1},
    {0x0416, 0x0308, 0x04DC}, {0x0417, 0x0308, 0x04DE}, {0x0418, 0x0300, 0x040D}, {0x0418, 0x0304, 0x04E2},
    {0x0418, 0x0306, 0x0419}, {0x0418, 0x0308, 0x04E4}, {0x041A, 0x0301, 0x040C}, {0x041E, 0x0308, 0x04E6},
    {0x0423, 0x0304, 0x04EE}, {0x0423, 0x0306, 0x040E}, {0x0423, 0x0308, 0x04F0}, {0x0423, 0x030B, 0x04F2},
    {0x0427, 0x0308, 0x04F4}, {0x042B, 0x0308, 0x04F8}, {0x042D, 0x0308, 0x04EC}, {0x0430, 0x0306, 0x04D1},
    {0x0430, 0x0308, 0x04D3}, {0x0433, 0x0301, 0x0453}, {0x0435, 0x0300, 0x0450}, {0x0435, 0x0306, 0x04D7},
    {0x0435, 0x0308, 0x0451}, {0x0436, 0x0306, 0x04C2}, {0x0436, 0x0308, 0x04DD}, {0x0437, 0x0308, 0x04DF},
    {0x0438, 0x0300, 0x045D}, {0x0438, 0x0304, 0x04E3}, {0x0438, 0x0306, 0x0439}, {0x0438, 0x0308, 0x04E5},
    {0x043A, 0x0301, 0x045C}, {0x043E, 0x0308, 0x04E7}, {0x0443, 0x0304, 0x04EF}, {0x0443, 0x0306, 0x045E},
    {0x0443, 0x0308, 0x04F1}, {0x0443, 0x030B, 0x04F3}, {0x0447, 0x0308, 0x04F5}, {0x044B, 0x0308, 0x04F9},
    {0x044D, 0x0308, 0x04ED}, {0x0456, 0x0308, 0x0457}, {0x0474, 0x030F, 0x0476}, {0x0475, 0x030F, 0x0477},
    {0x04D8, 0x0308, 0x04DA}, {0x04D9, 0x0308, 0x04DB}, {0x04E8, 0x0308, 0x04EA}, {0x04E9, 0x0308, 0x04EB},
};

// The composed character for (base, mark), or 0 when the pair does not compose.
char16_t compose_pair(char16_t base, char16_t mark) {
    const ComposeEntry key{base, mark, 0};
    const auto less = [](const ComposeEntry& a, const ComposeEntry& b) {
        return a.base != b.base ? a.base < b.base : a.mark < b.mark;
    };
    const auto* end = std::end(compose_entries);
    const auto* it = std::lower_bound(std::begin(compose_entries), end, key, less);
    return (it != end && it->base == base && it->mark == mark) ? it->composed : 0;
}

// The shared pass of wstring_to_latin1 and partially_normalise_unicode.
template <typename Out, typename Emit>
int32_t compose_into(const char16_t* input, Out* output, int32_t outsize, Emit emit) {
    if (outsize < 1 || !output) return 0;
    int32_t written = 0;
    if (input) {
        const char16_t* p = input;
        while (*p && written < outsize - 1) {
            char16_t x = p[0];
            const char16_t composed = p[1] ? compose_pair(p[0], p[1]) : 0;
            if (composed) {
                x = composed;
                p += 2;
            } else {
                p += 1;
            }
            output[written++] = emit(x);
        }
    }
    output[written] = 0;
    return written;
}

// ---- Scancode names ------------------------------------------------------------------------
constexpr const char* scancode_names[120] = {
    "", "Esc", "1", "2", "3", "4", "5", "6", "7", "8",
    "9", "0", "Minus", "Equals", "Backspace", "Tab", "Q", "W", "E", "R",
    "T", "Y", "U", "I", "O", "P", "LBracket", "RBracket", "Enter", "Ctrl",
    "A", "S", "D", "F", "G", "H", "J", "K", "L", "Semicolon",
    "Quote", "Backquote", "LShift", "Backslash", "Z", "X", "C", "V", "B", "N",
    "M", "Comma", "Period", "Slash", "RShift", "NumpadAsterisk", "UnfilteredAlt", "Space", "CapsLock", "F1",
    "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "NumLock",
    "ScrollLock", "Home", "Up", "PageUp", "NumpadMinus", "Left", "", "Right", "NumpadPlus", "End",
    "Down", "PageDown", "Insert", "Delete", "", "", "", "F11", "F12", "",
    "", "LMeta", "RMeta", "Context", "F13", "F14", "F15", "Shift", "LAlt", "RAlt",
    "LCtrl", "RCtrl", "NumpadSlash", "NumpadEnter", "Numpad7", "Numpad8", "Numpad9", "", "Numpad4", "Numpad5",
    "Numpad6", "", "Numpad1", "Numpad2", "Numpad3", "Numpad0", "NumpadPeriod", "PrintScreen", "Pause", "Alt",
};

}  // namespace

const std::span<const ComposeEntry> compose_table{compose_entries};

std::string WstringToMBstring(std::u16string_view wide, int32_t codepage) {
    std::string out;
    if (codepage != CP_WINDOWS_1252 && codepage != CP_LATIN1 && codepage != CP_UTF8_TEXT) return out;
    size_t i = 0;
    while (i < wide.size()) {
        uint32_t cp = next_code_point(wide, i);
        if (codepage == CP_UTF8_TEXT) {
            if (is_surrogate(cp)) cp = 0xFFFD;
            char buf[4];
            out.append(buf, static_cast<size_t>(utf8_encode_char(buf, static_cast<int32_t>(cp))));
        } else {
            const int b = codepage == CP_LATIN1 ? (cp <= 0xFF ? static_cast<int>(cp) : -1) : unicode_to_cp1252(cp);
            out += b < 0 ? '?' : static_cast<char>(b);
        }
    }
    return out;
}

std::u16string MBstringToWstring(std::string_view text, int32_t codepage) {
    std::u16string out;
    if (codepage == CP_UTF8_TEXT) return utf8_to_utf16_lenient(text);
    if (codepage != CP_WINDOWS_1252 && codepage != CP_LATIN1) return out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        out += codepage == CP_LATIN1 ? static_cast<char16_t>(b) : cp1252_to_unicode(b);
    }
    return out;
}

std::u16string QELToWstring(const std::string& text) { return MBstringToWstring(text, QELCodePage); }

std::string WstringToQEL(std::u16string_view wide) { return WstringToMBstring(wide, QELCodePage); }

std::string UTF8_TO_LATIN1(const std::string& text) {
    if (text.empty()) return text;
    const int32_t n = utf8_length(text.c_str());
    if (n < 0) {
        DEBUG("utf8_length(" + text + ") failed");
        return text;
    }
    const std::optional<std::u16string> wide = utf8_decode(text.c_str(), nullptr);
    if (!wide) return "[CORRUPTED]";
    std::string out(static_cast<size_t>(n) + 1, '\0');
    const int32_t written = wstring_to_latin1(wide->c_str(), out.data(), n + 1);
    out.resize(static_cast<size_t>(written));
    return out;
}

std::string LATIN1_TO_UTF8(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        char buf[4];
        out.append(buf, static_cast<size_t>(utf8_encode_char(buf, static_cast<unsigned char>(c))));
    }
    return out;
}

int32_t utf8_length(const char* text) {
    if (!text) return 0;
    uint8_t state = kAccept;
    int32_t count = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        state = utf8_step(state, *p);
        if (state == kReject) return -2 - count;
        if (state == kAccept) count++;
    }
    return state == kAccept ? count : -1;
}

std::optional<std::u16string> utf8_decode(const char* text, int32_t* length) {
    const int32_t n = utf8_length(text);
    if (n < 0) return std::nullopt;
    std::u16string out;
    out.reserve(static_cast<size_t>(n));
    if (text) {
        uint32_t cp = 0;
        int pending = 0;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
            if (pending == 0) {
                cp = lead_payload(*p);
                pending = *p < 0x80 ? 0 : *p < 0xE0 ? 1 : *p < 0xF0 ? 2 : 3;
            } else {
                cp = (cp << 6) | (*p & 0x3Fu);
                pending--;
            }
            if (pending == 0) out += cp > 0xFFFF ? u'?' : static_cast<char16_t>(cp);
        }
    }
    if (length) *length = n;
    return out;
}

int32_t utf8_charlen(int32_t codepoint) {
    if (codepoint < 0) return 0;
    if (codepoint < 0x80) return 1;
    if (codepoint < 0x800) return 2;
    if (codepoint < 0x10000) return 3;
    if (codepoint < 0x110000) return 4;
    return 0;
}

int32_t utf8_encode_char(char* dest, int32_t codepoint) {
    const int32_t len = utf8_charlen(codepoint);
    const uint32_t cp = static_cast<uint32_t>(codepoint);
    auto put = [dest](int i, uint32_t v) { dest[i] = static_cast<char>(static_cast<unsigned char>(v)); };
    switch (len) {
        case 1: put(0, cp); break;
        case 2: put(0, 0xC0 | (cp >> 6)); put(1, 0x80 | (cp & 0x3F)); break;
        case 3:
            put(0, 0xE0 | (cp >> 12));
            put(1, 0x80 | ((cp >> 6) & 0x3F));
            put(2, 0x80 | (cp & 0x3F));
            break;
        case 4:
            put(0, 0xF0 | (cp >> 18));
            put(1, 0x80 | ((cp >> 12) & 0x3F));
            put(2, 0x80 | ((cp >> 6) & 0x3F));
            put(3, 0x80 | (cp & 0x3F));
            break;
        default: break;
    }
    return len;
}

std::string utf8_encode(const char16_t* units, int32_t count, int32_t* length) {
    std::string out;
    if (units && count > 0) {
        out.reserve(static_cast<size_t>(count) * 3);
        for (int32_t i = 0; i < count; i++) {
            char buf[4];
            out.append(buf, static_cast<size_t>(utf8_encode_char(buf, units[i])));
        }
    }
    if (length) *length = static_cast<int32_t>(out.size() + 1);
    return out;
}

namespace {
// Bytes of the character at p by its shape alone, never past the terminator.
int32_t assumed_charlen(const unsigned char* p) {
    if (p[0] < 0x80 || p[1] == 0) return 1;
    if (!is_continuation(p[2])) return 2;
    return is_continuation(p[3]) ? 4 : 3;
}
}  // namespace

int32_t utf8_offset(const char* text, int32_t n) {
    if (!text || n < 0) return -1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int32_t offset = 0;
    for (int32_t i = 0; i < n; i++) {
        if (p[offset] == 0) return -1;
        offset += assumed_charlen(p + offset);
    }
    return offset;
}

int32_t utf8_charnum(const char* text, int32_t offset) {
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int32_t at = 0;
    int32_t count = 0;
    while (at < offset && p[at] != 0) {
        at += assumed_charlen(p + at);
        count++;
    }
    return count;
}

int32_t wstring_to_latin1(const char16_t* input, char* output, int32_t outsize) {
    return compose_into(input, output, outsize,
                        [](char16_t x) { return x < 256 ? static_cast<char>(x) : '?'; });
}

int32_t partially_normalise_unicode(const char16_t* input, char16_t* output, int32_t outsize) {
    return compose_into(input, output, outsize, [](char16_t x) { return x; });
}

std::string DECODE_FILENAME(const std::string& filename) {
    std::string out = filename;
    for (char& c : out) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 127 && b <= 160) c = '?';
    }
    return out;
}

std::string SPECIAL_CHAR_SANITIZE(const std::string& s) {
    std::string out;
    for (char c : s) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 32 && b <= 126) out += c;
        else if (b == 134 || b == 169) out += "(C)";
    }
    return out;
}

std::string SCANCODENAME(int32_t k) {
    if (k >= 0 && k < 120 && scancode_names[k][0] != '\0') return scancode_names[k];
    return "scancode" + std::to_string(k);
}
