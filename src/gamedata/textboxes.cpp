/*
 * Unpacks text box records into TEXTBOX and packs them again, and holds a few layout rules for
 * text boxes and the inventory. Loading and saving walk the same tables of byte offsets and member
 * pointers, so a field added to a table is handled in both directions. A byte view over the word
 * buffer deals with values that straddle two words. Loading clamps against limits in the general
 * game data, which must therefore be in place first; saving writes the values without clamping.
 */
#include "gamedata/textboxes.h"

#include <algorithm>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "gamedata/general.h"
#include "gamedata/levels.h"
#include "gamedata/opengame.h"
#include "gamedata/records_internal.h"
#include "storage/records.h"

using gamedata_detail::set_word;
using gamedata_detail::word_at;

namespace {

constexpr int32_t kSayWords = 211;  // this engine's record: 422 bytes
// The lines fill bytes 0 to 303, one after another with no separator.
constexpr int32_t kLines = 8, kLineBytes = 38;
constexpr int32_t kFlagsByte = 348;
constexpr int32_t kChoiceBytes = 15;
constexpr int32_t kChoiceByte[2] = {349, 367};
// Each tag is the word right after its choice text: 349 + 15 is byte 364, word 182, and 367 + 15
// is byte 382, word 191.
constexpr int32_t kChoiceTagWord[2] = {182, 191};

// The ranges the loader forces on the fields (TextBox: a box, or a script
// by its negated id).
enum class Range {
    Tag,
    TextBox,
    Formation,
    Shop,
    Hero,
    Money,
    Door,
    Item,
    Menu,
    GameDelete,
    GameSave,
    GameLoad
};

// Not std::clamp: a game's last record can be below the range's low end.
int32_t bound(int32_t v, int32_t lo, int32_t hi) {
    // When hi is below lo, std::clamp is undefined, while here the low end wins: v 5 with lo 0 and
    // hi -1 gives 0.
    return std::max(lo, std::min(v, hi));
}

// The limits are looked up on each call, so they follow the game that is loaded at that moment.
int32_t limit(Range r, int32_t v) {
    const int32_t T = MAX_TAG();
    // clang-format off
    switch (r) {
        case Range::Tag:        return bound(v, -T, T);
        case Range::TextBox:    return bound(v, -32767, GEN[genLastTextBox]);
        case Range::Formation:  return bound(v, 0, GEN[genLastFormation]);
        // Shop, Hero and Item reach one past the last record number, while TextBox, Formation and
        // Menu stop at it. With genLastHero at 59, a hero value is held to -60 to 60.
        case Range::Shop:       return bound(v, -32000, GEN[genLastShop] + 1);
        case Range::Hero:       return bound(v, -(GEN[genLastHero] + 1), GEN[genLastHero] + 1);
        case Range::Money:      return bound(v, -32000, 32000);
        case Range::Door:       return bound(v, 0, 99);
        case Range::Item:       return bound(v, -(GEN[genLastItem] + 1), GEN[genLastItem] + 1);
        case Range::Menu:       return bound(v, 0, GEN[genLastMenu]);
        case Range::GameDelete: return bound(v, -1, 1000);
        case Range::GameSave:   return bound(v, -2, 1000);
        case Range::GameLoad:   return bound(v, -3, 1000);
    }
    // clang-format on
    return v;
}

// At an odd byte the value's low half is the high byte of one word and its high half the low byte
// of the next: 305 uses words 152 and 153.
struct RangedField {
    int32_t byte;  // of a little-endian 16-bit value
    int32_t TEXTBOX::*field;
    Range range;
};

// The 21 conditional values at odd offsets from byte 305, then the ranged
// fields among the words.
constexpr RangedField kRangedFields[] = {
    {305, &TEXTBOX::INSTEAD_TAG, Range::Tag},
    {307, &TEXTBOX::INSTEAD, Range::TextBox},
    {309, &TEXTBOX::SETTAG_TAG, Range::Tag},
    {311, &TEXTBOX::SETTAG1, Range::Tag},
    {313, &TEXTBOX::SETTAG2, Range::Tag},
    {315, &TEXTBOX::BATTLE_TAG, Range::Tag},
    {317, &TEXTBOX::BATTLE, Range::Formation},
    {319, &TEXTBOX::SHOP_TAG, Range::Tag},
    {321, &TEXTBOX::SHOP, Range::Shop},
    {323, &TEXTBOX::HERO_TAG, Range::Tag},
    {325, &TEXTBOX::HERO_ADDREM, Range::Hero},
    {327, &TEXTBOX::AFTER_TAG, Range::Tag},
    {329, &TEXTBOX::AFTER, Range::TextBox},
    {331, &TEXTBOX::MONEY_TAG, Range::Tag},
    {333, &TEXTBOX::MONEY, Range::Money},
    {335, &TEXTBOX::DOOR_TAG, Range::Tag},
    {337, &TEXTBOX::DOOR, Range::Door},
    {339, &TEXTBOX::ITEM_TAG, Range::Tag},
    {341, &TEXTBOX::ITEM, Range::Item},
    {343, &TEXTBOX::HERO_SWAP, Range::Hero},
    {345, &TEXTBOX::HERO_LOCK, Range::Hero},
    {384, &TEXTBOX::MENU_TAG, Range::Tag},
    {398, &TEXTBOX::MENU, Range::Menu},
    {414, &TEXTBOX::GAME_TAG, Range::Tag},
    {416, &TEXTBOX::GAME_DELETE, Range::GameDelete},
    {418, &TEXTBOX::GAME_SAVE, Range::GameSave},
    {420, &TEXTBOX::GAME_LOAD, Range::GameLoad},
};

// Fields listed here are loaded as signed 16-bit values with no clamping.
struct PlainField {
    int32_t byte;
    int32_t TEXTBOX::*field;
};

// Words taken as stored, PORTRAIT_POS aside.
constexpr PlainField kPlainFields[] = {
    {386, &TEXTBOX::VERTICAL_OFFSET}, {388, &TEXTBOX::SHRINK},      {390, &TEXTBOX::TEXTCOLOR},
    {392, &TEXTBOX::BOXSTYLE},        {394, &TEXTBOX::BACKDROP},    {396, &TEXTBOX::MUSIC},
    {400, &TEXTBOX::PORTRAIT_TYPE},   {402, &TEXTBOX::PORTRAIT_ID}, {404, &TEXTBOX::PORTRAIT_PAL},
    {410, &TEXTBOX::SOUND_EFFECT},    {412, &TEXTBOX::LINE_SOUND},
};
// Kept out of the table because it is a pair: X at byte 406, Y at 408.
constexpr int32_t kPortraitPosByte = 406;

// The flag bits of byte 348 (bit 7 is written as 0).
constexpr int32_t TEXTBOX::*kFlagBits[] = {
    &TEXTBOX::CHOICE_ENABLED, &TEXTBOX::NO_BOX,       &TEXTBOX::OPAQUE,
    &TEXTBOX::RESTORE_MUSIC,  &TEXTBOX::PORTRAIT_BOX, &TEXTBOX::STOP_SOUND_AFTER,
    &TEXTBOX::BACKDROP_TRANS,
};

// The record as bytes: byte b is the low (even b) or high (odd b) byte of word b / 2.
class SayBytes {
  public:
    // Only a reference is held, so the vector must outlive the view, and writes through the view
    // land directly in it.
    explicit SayBytes(std::vector<int32_t>& words) : words_(words) {}
    uint8_t byte(int32_t b) const {
        // The unsigned cast comes before the shift so that a word held as a negative number gives
        // its plain bits.
        return static_cast<uint8_t>(static_cast<uint32_t>(word_at(words_, b / 2)) >> (b % 2 * 8));
    }
    void set_byte(int32_t b, uint8_t v) {
        // Replaces one half of the word and keeps the other, since neighbouring fields can share a
        // word. Setting the odd byte of 0x1234 to 0xAB gives 0xAB34.
        const uint32_t w = static_cast<uint32_t>(word_at(words_, b / 2)) & 0xFFFF;
        const uint32_t shift = b % 2 * 8;
        set_word(words_, b / 2,
                 static_cast<int32_t>((w & ~(0xFFu << shift)) | (uint32_t{v} << shift)));
    }
    int32_t s16(int32_t b) const {
        // The two steps through 16 bits restore the sign: bytes 0xFF and 0xFF give -1, not 65535.
        return static_cast<int16_t>(static_cast<uint16_t>(byte(b) | (byte(b + 1) << 8)));
    }
    void set_s16(int32_t b, int32_t v) {
        // Just the low 16 bits are kept, so a value outside the signed 16-bit range comes back
        // different: 40000 is read as -25536.
        set_byte(b, static_cast<uint8_t>(v & 0xFF));
        set_byte(b + 1, static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    // n bytes from b with the trailing zero bytes removed.
    std::string text(int32_t b, int32_t n) const {
        std::string s;
        for (int32_t i = 0; i < n; ++i) s += static_cast<char>(byte(b + i));
        // For text made up of zero bytes the search gives npos, and npos + 1 wraps to 0, which
        // erases the whole string. Zero bytes before the last real character stay.
        s.erase(s.find_last_not_of('\0') + 1);
        return s;
    }
    // s cut or padded with zero bytes to n bytes.
    void set_text(int32_t b, int32_t n, const std::string& s) {
        for (int32_t i = 0; i < n; ++i)
            set_byte(b + i, i < static_cast<int32_t>(s.size()) ? static_cast<uint8_t>(s[i]) : 0);
    }

  private:
    std::vector<int32_t>& words_;
};

std::vector<int32_t> say_buffer() {
    // At least 211 words even if the game's records are shorter, because the offset tables reach
    // byte 421, in word 210.
    return std::vector<int32_t>(static_cast<size_t>(std::max(DIMBINSIZE(8) + 1, kSayWords)), 0);
}

bool box_number_ok(int32_t index) {
    return index >= 0 && index <= GEN[genLastTextBox];
}

std::string trim_spaces(const std::string& s) {
    // Only the space character is trimmed, so a line holding just a tab counts as text.
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

void LOADTEXTBOX(TEXTBOX& box, int32_t index) {
    if (!box_number_ok(index)) {
        DEBUG("LoadTextBox: invalid record: " + std::to_string(index));
        // This goes one call deep at most: if box 0 is refused as well, the second call has index
        // 0 and returns.
        if (index != 0) LOADTEXTBOX(box, 0);
        return;
    }
    std::vector<int32_t> buf = say_buffer();
    LOADRECORD(buf, GAME + ".say", GETBINSIZE(8) / 2, index);
    const SayBytes rec(buf);
    // A loaded box has 8 lines even when some are empty, whatever the size of TEXT before.
    box.TEXT.resize(kLines);
    for (int32_t i = 0; i < kLines; ++i) box.TEXT[i] = rec.text(kLineBytes * i, kLineBytes);
    for (const RangedField& f : kRangedFields) box.*f.field = limit(f.range, rec.s16(f.byte));
    const uint8_t flags = rec.byte(kFlagsByte);
    // Bit n belongs to entry n of kFlagBits: a byte of 5 turns on CHOICE_ENABLED and OPAQUE and
    // turns the other five off.
    for (size_t bit = 0; bit < std::size(kFlagBits); ++bit)
        box.*kFlagBits[bit] = to_flag((flags >> bit) & 1);
    for (int32_t c = 0; c < 2; ++c) {
        box.CHOICE[c] = rec.text(kChoiceByte[c], kChoiceBytes);
        // The choice tags lie on whole words, so they are read straight from the buffer, and they
        // aren't held to the tag range.
        box.CHOICE_TAG[c] = buf[kChoiceTagWord[c]];
    }
    for (const PlainField& f : kPlainFields) box.*f.field = rec.s16(f.byte);
    box.PORTRAIT_POS = XYPAIR(rec.s16(kPortraitPosByte), rec.s16(kPortraitPosByte + 2));
}

void SAVETEXTBOX(const TEXTBOX& box, int32_t index) {
    if (!box_number_ok(index)) {
        DEBUG("SaveTextBox: invalid record: " + std::to_string(index));
        return;
    }
    // The buffer starts zeroed and isn't filled from the file first, so bytes that no field
    // covers, such as 304 and 347, are stored as 0.
    std::vector<int32_t> buf = say_buffer();
    SayBytes rec(buf);
    if (box.TEXT.size() > kLines) showbug("Can't save all textbox lines");
    for (int32_t i = 0; i < kLines; ++i)
        rec.set_text(kLineBytes * i, kLineBytes,
                     i < static_cast<int32_t>(box.TEXT.size()) ? box.TEXT[i] : "");
    for (const RangedField& f : kRangedFields) rec.set_s16(f.byte, box.*f.field);
    uint8_t flags = 0;
    // Whatever non-zero value a flag holds sets its bit, so it needn't be exactly 1 or -1.
    for (size_t bit = 0; bit < std::size(kFlagBits); ++bit)
        if (box.*kFlagBits[bit] != 0) flags |= static_cast<uint8_t>(1u << bit);
    rec.set_byte(kFlagsByte, flags);
    for (int32_t c = 0; c < 2; ++c) {
        rec.set_text(kChoiceByte[c], kChoiceBytes, box.CHOICE[c]);
        set_word(buf, kChoiceTagWord[c], box.CHOICE_TAG[c]);
    }
    for (const PlainField& f : kPlainFields) rec.set_s16(f.byte, box.*f.field);
    rec.set_s16(kPortraitPosByte, box.PORTRAIT_POS.X);
    rec.set_s16(kPortraitPosByte + 2, box.PORTRAIT_POS.Y);
    STORERECORD(buf, GAME + ".say", GETBINSIZE(8) / 2, index);
}

void CLEARTEXTBOX(TEXTBOX& box) {
    box = TEXTBOX();
}

std::string TEXTBOX_LINES_TO_STRING(const TEXTBOX& box, const std::string& sep) {
    std::string out;
    // For a blank box this is -1 and the loop never runs. Blank lines before the last one stay:
    // "a", "" and "b" joined with "/" give "a//b".
    const int32_t last = TEXT_BOX_LAST_LINE(box);
    for (int32_t i = 0; i <= last; ++i) {
        if (i > 0) out += sep;
        out += box.TEXT[i];
    }
    return out;
}

int32_t TEXT_BOX_LAST_LINE(const TEXTBOX& box) {
    // Searching from the end lets blank lines in the middle count towards the text's extent.
    for (int32_t i = static_cast<int32_t>(box.TEXT.size()) - 1; i >= 0; --i)
        if (!trim_spaces(box.TEXT[i]).empty()) return i;
    return -1;
}

int32_t GET_TEXT_BOX_HEIGHT(const TEXTBOX& box) {
    // A SHRINK of 3 gives 76.
    if (box.SHRINK >= 0) return 88 - 4 * box.SHRINK;
    const int32_t last = TEXT_BOX_LAST_LINE(box);
    if (last == -1) return 88;
    const int32_t h = 10 * last + 20;
    if (h <= 24) return 16;
    if (h <= 31) return 32;
    return h;
}

int32_t LAST_INV_SLOT() {
    // The setting lies in 0..599; an older save or a script may leave any
    // value, and the last slot is never past the inventory's.
    const int32_t g = std::min(GEN[genInventorySlots], INVENTORY_SLOTS - 1);
    if (g <= 0) return 599;
    // Rounds up to the end of the row that holds slot g: 9, 10 and 11 all give 11, 12 gives 14,
    // and 599 stays 599.
    return (g + 3) / 3 * 3 - 1;
}
