/*
 * Builds a small game in memory as named byte strings and writes it out as a folder or as one
 * archive. The constructor only fills fields with defaults. The bytes are made anew from those
 * fields whenever lumps() runs, so a test may change them up to that call. Both writers start from
 * lumps(), which lays the lumps a test has put over the built-in ones and then drops the omitted
 * names.
 */
#include "support/fixture_game.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "graphics/fonts.h"
#include "storage/lumpfile.h"

namespace qeltest {

namespace {

// The record sizes a current game stores, by binsize entry.
constexpr int16_t kCurrentSizes[13] = {602, 84, 32, 34, 758, 56, 68, 126, 422, 38, 858, 744, 478};

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::vector<uint8_t> bytes_of(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A length word and two characters a word, low byte first, in `words` words.
void packed(Bytes& b, const std::string& s, int words) {
    b.le16(static_cast<uint16_t>(s.size()));
    std::string padded = s;
    // The count includes the length word: 20 words leave 19 for text, which is 38 characters.
    padded.resize(static_cast<size_t>(words - 1) * 2, '\0');
    b.str(padded);
}

}  // namespace

std::vector<uint8_t> fixbit_bytes(const std::vector<int>& bits) {
    std::vector<uint8_t> out;
    for (int n : bits) {
        // Grows only as far as the highest bit needs: bit 28 lands in byte 3 as 0x10, so the
        // default set takes 4 bytes. No bits give an empty lump.
        if (out.size() <= static_cast<size_t>(n / 8)) out.resize(n / 8 + 1, 0);
        out[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
    }
    return out;
}

std::vector<uint8_t> browse_txt(const std::string& name, const std::string& about) {
    Bytes b;
    packed(b, name, 20);
    packed(b, about, 20);
    return b.data();
}

FixtureGame::FixtureGame() : binsize(std::begin(kCurrentSizes), std::end(kCurrentSizes)) {
    const std::pair<int, int16_t> words[] = {
        {95, 21},  {194, 320}, {195, 200}, {198, 55}, {89, 16},  {87, 99},
        {191, 99}, {193, 99},  {186, 7},   {187, 14}, {188, 20}, {189, 20},
        {211, 50}, {212, 75},  {208, 8},   {209, 5},  {226, 1},
    };
    for (const auto& [w, v] : words) gen[w] = v;
    std::vector<int> bits;
    for (int n = 0; n <= 28; ++n)
        if (n != 12 && n != 23) bits.push_back(n);
    fixbits = fixbit_bytes(bits);
}

std::string FixtureGame::lump_name(const std::string& ext) const {
    return lower(shortname) + "." + ext;
}

void FixtureGame::put(const std::string& name, std::vector<uint8_t> data) {
    // The last call for a name wins: putting a lump cancels an earlier omit, and a later omit
    // hides it again.
    extra_[name] = std::move(data);
    omitted_.erase(name);
}

void FixtureGame::omit(const std::string& name) {
    omitted_.insert(name);
}

std::vector<Lump> FixtureGame::lumps() const {
    std::map<std::string, std::vector<uint8_t>> all;
    // A set archinym_line changes this text only; the lump names still follow shortname.
    all["archinym.lmp"] =
        bytes_of(archinym_line.value_or(shortname) + "\r\n" + archinym_version + "\r\n");
    all["browse.txt"] = browse_txt(browse_name, browse_about);
    all[lump_name("gen")] = bsave_file(std::vector<int16_t>(gen.begin(), gen.end())).data();
    Bytes sizes;
    for (int16_t s : binsize) sizes.s16(s);
    all["binsize.bin"] = sizes.data();
    all["fixbits.bin"] = fixbits;

    int32_t font[FONT_DATA_WORDS];
    GETDEFAULTFONT(font);
    all[lump_name("fnt")] = bsave_file(std::vector<int16_t>(font, font + FONT_DATA_WORDS)).data();
    if (general_reld) all["general.reld"] = reload_bytes(*general_reld);
    add_definition_lumps(all);
    // Comes after all the built-in lumps so that a put lump replaces one of the same name.
    for (const auto& [name, data] : extra_) all[name] = data;

    std::vector<Lump> out;
    for (const char* first : {"browse.txt", "archinym.lmp"}) {
        auto it = all.find(first);
        if (it != all.end() && !omitted_.count(first)) out.push_back({it->first, it->second});
        // Taken out even when omitted, so the loop below, which follows the map's name order,
        // cannot add it a second time.
        if (it != all.end()) all.erase(it);
    }
    for (const auto& [name, data] : all)
        if (!omitted_.count(name)) out.push_back({name, data});
    return out;
}

void FixtureGame::write_folder(const std::string& folder) const {
    write_lump_folder(folder, lumps());
}

void FixtureGame::write_rpg(const std::string& rpgfile) const {
    TempDir staging;
    // Built once, so the staged files and the list of names come from the same lumps.
    const std::vector<Lump> all = lumps();
    write_lump_folder(staging.path().string(), all);
    std::vector<std::string> names;
    for (const Lump& l : all) names.push_back(l.name);
    FIXLUMPORDER(names);
    const std::string err = LUMPFILES(names, rpgfile, staging.path().string() + "/");
    // Marks the test as failed but does not stop it; the caller carries on after this returns.
    if (!err.empty()) ADD_FAILURE() << "the fixture game's archive: " << err;
}

}  // namespace qeltest
