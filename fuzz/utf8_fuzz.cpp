// The UTF-8 checker and decoder against a reference written from the Unicode
// table of well-formed byte sequences (Table 3-7): every verdict, every
// decoded character and every offset must agree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/encoding.h"
#include "fuzz/fuzz_scratch.h"

namespace {

// One row of the table: a range of lead bytes and the ranges the following
// bytes must lie in.
struct Row {
    uint8_t lead_lo, lead_hi;
    int extra;
    uint8_t second_lo, second_hi;  // the first continuation byte; the others are 80..BF
};
const Row kTable[] = {
    {0x00, 0x7F, 0, 0, 0},       {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF},
    {0xE1, 0xEC, 2, 0x80, 0xBF}, {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF},
    {0xF0, 0xF0, 3, 0x90, 0xBF}, {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
};

struct Verdict {
    int32_t length;                  // as utf8_length gives it
    std::vector<uint32_t> points;    // the characters, when well-formed
    std::vector<int32_t> offsets;    // byte offset of each character
};

// The text ends at its first zero byte, as a zero-terminated text does.
Verdict reference(const std::string& text) {
    Verdict v;
    const size_t end = text.find('\0') == std::string::npos ? text.size() : text.find('\0');
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    size_t i = 0;
    int32_t k = 0;
    while (i < end) {
        const Row* row = nullptr;
        for (const Row& r : kTable)
            if (p[i] >= r.lead_lo && p[i] <= r.lead_hi) row = &r;
        if (!row) return {-2 - k, {}, {}};
        uint32_t cp = row->extra == 0 ? p[i] : row->extra == 1 ? p[i] & 0x1F : row->extra == 2 ? p[i] & 0x0F : p[i] & 0x07;
        for (int j = 1; j <= row->extra; j++) {
            if (i + j >= end) return {-1, {}, {}};
            const uint8_t lo = j == 1 ? row->second_lo : 0x80, hi = j == 1 ? row->second_hi : 0xBF;
            if (p[i + j] < lo || p[i + j] > hi) return {-2 - k, {}, {}};
            cp = (cp << 6) | (p[i + j] & 0x3F);
        }
        v.points.push_back(cp);
        v.offsets.push_back(static_cast<int32_t>(i));
        i += 1 + row->extra;
        k++;
    }
    v.length = k;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzscratch::folder();  // the quiet error hook
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Verdict want = reference(text);
    if (utf8_length(text.c_str()) != want.length) __builtin_trap();

    int32_t n = -99;
    const std::optional<std::u16string> got = utf8_decode(text.c_str(), &n);
    if (want.length < 0) {
        if (got) __builtin_trap();
    } else {
        if (!got || n != want.length || got->size() != want.points.size()) __builtin_trap();
        for (size_t c = 0; c < want.points.size(); c++) {
            const uint32_t cp = want.points[c];
            if ((*got)[c] != (cp > 0xFFFF ? u'?' : static_cast<char16_t>(cp))) __builtin_trap();
            if (utf8_offset(text.c_str(), static_cast<int32_t>(c)) != want.offsets[c]) __builtin_trap();
            if (utf8_charnum(text.c_str(), want.offsets[c]) != static_cast<int32_t>(c)) __builtin_trap();
            // Encoding the character again gives its bytes back.
            char buf[4];
            const int32_t len = utf8_encode_char(buf, static_cast<int32_t>(cp));
            if (len != utf8_charlen(static_cast<int32_t>(cp)) ||
                std::string(buf, len) != text.substr(want.offsets[c], len))
                __builtin_trap();
        }
        if (utf8_offset(text.c_str(), want.length) != static_cast<int32_t>(text.find('\0') == std::string::npos
                                                                                 ? text.size()
                                                                                 : text.find('\0')))
            __builtin_trap();
    }
    // The engine-text conversion takes any bytes.
    UTF8_TO_LATIN1(text.substr(0, text.find('\0')));
    return 0;
}
