// The fixture-game writer's definition lumps, from the byte tables of the
// hero, item, attack, enemy, formation, text-box, vehicle, shop and string
// formats.
#include <algorithm>
#include <cstring>

#include "support/fixture_game.h"

#include "gamedata/genwords.h"

namespace qeltest {

namespace {

// Says where a kind's lump goes and how long its records are. One of ext and fixed is set and the
// other is null. The table below is indexed by the Def value, so its rows must stay in the enum's
// order.
struct DefLump {
    const char* ext;    // of the main lump, or
    const char* fixed;  // a lump with a fixed name
    int binsize_entry;  // -1: records of a fixed size
    int words;          // the fixed size, or the old default of a growable lump
};

// By FixtureGame::Def.
constexpr DefLump kDefLumps[] = {
    {"dt0", nullptr, 10, 318},     {"itm", nullptr, 12, 100}, {"dt6", nullptr, -1, 40},
    {nullptr, "attack.bin", 0, 0}, {"dt1", nullptr, 11, 160}, {"for", nullptr, -1, 40},
    {"efs", nullptr, -1, 25},      {"say", nullptr, 8, 200},  {"veh", nullptr, -1, 40},
    {"sho", nullptr, -1, 20},      {"stf", nullptr, 1, 32},   {"tmn", nullptr, -1, 21},
    {nullptr, "menus.bin", 5, 0},  {nullptr, "menuitem.bin", 6, 0},
};

}  // namespace

// Grows the record with zero words up to w and keeps the low 16 bits, so -1 and 65535 store the
// same word.
WordRecord& WordRecord::word(int w, int32_t v) {
    if (static_cast<int>(words_.size()) <= w) words_.resize(w + 1, 0);
    words_[w] = static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
    return *this;
}

// Even bytes are the low half of a word and odd bytes the high half: byte 5 is bits 8-15 of word
// 2. The other half is kept.
WordRecord& WordRecord::byte(int b, uint8_t v) {
    const uint16_t w = static_cast<uint16_t>(at(b / 2));
    const int shift = b % 2 * 8;
    return word(b / 2, (w & ~(0xFF << shift)) | (v << shift));
}

// Goes byte by byte because b may be odd: at b = 3 the value straddles words 1 and 2.
WordRecord& WordRecord::s16_at(int b, int32_t v) {
    byte(b, static_cast<uint8_t>(v & 0xFF));
    return byte(b + 1, static_cast<uint8_t>((v >> 8) & 0xFF));
}

// b may pass 15 and then runs into later words: bit 20 from word 3 is bit 4 of word 4.
WordRecord& WordRecord::bit(int w, int b, bool on) {
    const uint16_t old = static_cast<uint16_t>(at(w + b / 16));
    const uint16_t mask = static_cast<uint16_t>(1u << (b % 16));
    return word(w + b / 16, on ? old | mask : old & ~mask);
}

// One character a word, after the length and skip unused words. "Hi" at w = 0 with skip 1 puts 2
// in word 0 and the letters in words 2 and 3.
WordRecord& WordRecord::chars(int w, const std::string& s, int skip) {
    word(w, static_cast<int32_t>(s.size()));
    for (size_t i = 0; i < s.size(); ++i)
        word(w + skip + 1 + static_cast<int>(i), static_cast<uint8_t>(s[i]));
    return *this;
}

// Two characters a word, the first in the low byte: "Main" at w = 0 puts 4 in word 0 and the
// letters in words 1 and 2.
WordRecord& WordRecord::packed(int w, const std::string& s) {
    word(w, static_cast<int32_t>(s.size()));
    for (size_t i = 0; i < s.size(); ++i)
        byte(2 * (w + 1) + static_cast<int>(i), static_cast<uint8_t>(s[i]));
    return *this;
}

// The float's bit pattern, low half first: 1.0 is 0x3F800000, so word w gets 0 and word w + 1 gets
// 0x3F80.
WordRecord& WordRecord::single(int w, float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    word(w, static_cast<int32_t>(bits & 0xFFFF));
    return word(w + 1, static_cast<int32_t>(bits >> 16));
}

// Asking for a record creates it, so even one left untouched takes its place in the lump.
WordRecord FixtureGame::record(Def kind, int n) {
    return WordRecord(records_[{kind, n}]);
}

void FixtureGame::add_definition_lumps(std::map<std::string, std::vector<uint8_t>>& all) const {
    std::map<Def, std::vector<std::vector<int16_t>>> lumps;
    for (const auto& [key, words] : records_) {
        auto& recs = lumps[key.first];
        // Numbers that were skipped become empty records, which keeps each record at its own
        // index.
        if (static_cast<int>(recs.size()) <= key.second) recs.resize(key.second + 1);
        recs[key.second] = words;
    }
    for (const auto& [kind, recs] : lumps) {
        const DefLump& d = kDefLumps[static_cast<int>(kind)];
        // The table's size holds unless binsize reaches the kind's entry; that entry counts bytes,
        // hence the halving.
        int words = d.words;
        if (d.binsize_entry >= 0 && d.binsize_entry < static_cast<int>(binsize.size()))
            words = binsize[d.binsize_entry] / 2;
        all[d.fixed ? d.fixed : lump_name(d.ext)] = record_file(words, recs).data();
    }
    if (heroes_reld) all["heroes.reld"] = reload_bytes(*heroes_reld);
    if (heroform_reld) all["heroform.reld"] = reload_bytes(*heroform_reld);
    if (!global_strings.empty()) {
        std::vector<uint8_t> stt;
        for (const auto& [slot, text] : global_strings) {
            // Slots are 11 bytes, a length and 10 characters, so slot 2 starts at byte 22. A
            // longer text runs on into the slots after it.
            const size_t at = static_cast<size_t>(slot) * 11;
            if (stt.size() < at + 1 + text.size()) stt.resize(at + 1 + text.size(), 0);
            stt[at] = static_cast<uint8_t>(text.size());
            std::copy(text.begin(), text.end(), stt.begin() + static_cast<long>(at) + 1);
        }
        // Rounds up to whole slots: 6 bytes become 11, and 12 become 22.
        stt.resize((stt.size() + 10) / 11 * 11, 0);
        all[lump_name("stt")] = stt;
    }
}

// The two gen entries are last record numbers, so 0 stands for one menu and one item. "Save" fills
// words 1 to 3 of the item: its length, then two letters a word.
void put_main_menu_of_save_only(FixtureGame& game) {
    game.gen[genLastMenu] = 0;
    game.gen[genLastMenuItem] = 0;
    game.record(FixtureGame::Def::menus, 0).packed(0, "Main");
    game.record(FixtureGame::Def::menuitem, 0).word(0, 1).packed(1, "Save").word(21, 0).word(22, 1).word(23, 8);
}

}  // namespace qeltest
