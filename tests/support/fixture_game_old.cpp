// The fixture writer's compiled-script tables and older game formats, each
// written from its byte layout.
#include "support/fixture_game.h"

#include <algorithm>
#include <cstdio>

namespace qeltest {

namespace {

// Little-endian 16-bit words at a byte offset of a buffer of fixed size.
void put16(std::vector<uint8_t>& b, size_t at, int v) {
    b.at(at) = static_cast<uint8_t>(v & 0xFF);
    b.at(at + 1) = static_cast<uint8_t>((v >> 8) & 0xFF);
}

std::vector<uint8_t> bytes_of(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::string two_digits(int map) {
    char d[8];
    std::snprintf(d, sizeof d, "%02d", map);
    return d;
}

}  // namespace

std::vector<uint8_t> script_table(const std::vector<ScriptTableRecord>& records) {
    Bytes b;
    for (const ScriptTableRecord& r : records) {
        const std::string name = r.name.substr(0, 36);
        b.s16(r.id).le16(static_cast<uint16_t>(name.size())).str(name).zeros(36 - name.size());
    }
    return b.data();
}

std::string zv_header(const std::string& zorvik_version, int zvp_format,
                      const std::string& plotscr_version, int script_format, int max_function_id) {
    return "ZorvikVernal\r\n\"" + zorvik_version + "\"," + std::to_string(zvp_format) + ",\"" +
           plotscr_version + "\"," + std::to_string(script_format) + "," +
           std::to_string(max_function_id) + "\r\n";
}

std::vector<uint8_t> zvp_archive(const std::string& zv_text) {
    return lump_archive({{"zv", std::vector<uint8_t>(zv_text.begin(), zv_text.end())}}).data();
}

std::vector<uint8_t> old_pal_lump(int palettes, int used) {
    std::vector<int16_t> words(static_cast<size_t>(palettes) * 8, 0);
    for (int p = 0; p < used; ++p)
        for (int w = 0; w < 8; ++w) words[p * 8 + w] = static_cast<int16_t>(p * 8 + w + 1);
    return bsave_file(words).data();
}

std::vector<uint8_t> old_mas_lump() {
    std::vector<int16_t> words(768);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) words[i * 3 + c] = static_cast<int16_t>((i + c) % 64);
    return bsave_file(words).data();
}

std::vector<uint8_t> old_hero_record(const std::string& name, const std::array<uint16_t, 3>& bits) {
    std::vector<uint8_t> rec(636, 0);
    put16(rec, 0, static_cast<int>(std::min<size_t>(name.size(), 16)));
    for (size_t i = 0; i < name.size() && i < 16; ++i)
        put16(rec, 2 * (1 + i), static_cast<uint8_t>(name[i]));
    for (int i = 0; i < 3; ++i) put16(rec, 2 * (240 + i), bits[i]);
    return rec;
}

FixtureGame old_format_game(int version) {
    FixtureGame g;
    g.gen.fill(0);
    g.gen[95] = static_cast<int16_t>(version);
    g.omit("binsize.bin");
    g.omit("fixbits.bin");
    g.omit(g.lump_name("fnt"));

    // Map 0: one 16 x 10 layer, tile 158 (the old animated tile) in two corners.
    std::vector<uint8_t> layer(160);
    for (size_t i = 0; i < layer.size(); ++i) layer[i] = static_cast<uint8_t>(i % 150);
    layer[0] = layer[159] = 158;
    const std::string m = two_digits(0);
    g.put(g.lump_name("t" + m), tilemap_lump(16, 10, {layer}));
    g.put(g.lump_name("p" + m), tilemap_lump(16, 10, {std::vector<uint8_t>(160, 0)}));
    g.put(g.lump_name("e" + m), tilemap_lump(16, 10, {std::vector<uint8_t>(160, 0)}));
    // NPC locations: a 7-byte header, then x, y + 1, id, dir, frame for 300 slots.
    std::vector<uint8_t> l(7 + 5 * 300 * 2, 0);
    const int npc[5] = {2, 3 + 1, 1, 0, 0};
    for (int f = 0; f < 5; ++f) put16(l, 7 + 2 * (f * 300), npc[f]);
    g.put(g.lump_name("l" + m), l);
    // One NPC definition of the old 30 bytes after the 7-byte header.
    std::vector<uint8_t> n(7 + 30, 0);
    put16(n, 7, 4);      // picture
    put16(n, 7 + 6, 3);  // speed, stored as 3
    g.put(g.lump_name("n" + m), n);
    // Door links: the writer's BSAVE header, then five arrays of 200 words.
    std::vector<uint8_t> d = {0xFD, 0x99, 0x99, 0x00, 0x00, 0xD0, 0x07};
    d.resize(7 + 5 * 200 * 2, 0);
    for (int i = 1; i < 200; ++i) put16(d, 7 + 2 * i, -1);  // only link 0 used
    g.put(g.lump_name("d" + m), d);
    // Doors of the maps 0-19 in one BSAVE lump: x, y + 1, flags of 100 doors a map.
    std::vector<int16_t> dor(6000, 0);
    dor[0] = 4;
    dor[100] = 5 + 1;
    dor[200] = 1;
    g.put(g.lump_name("dor"), bsave_file(dor).data());
    if (version == 0) {
        g.gen[1] = 3;  // map 0's tileset
    } else {
        g.put(g.lump_name("map"), std::vector<uint8_t>(40, 0));
    }

    g.put(g.lump_name("dt0"), old_hero_record("Hero", {0, 0, 0}));
    std::vector<uint8_t> say(400, 0);
    const std::string line = "Hello";
    std::copy(line.begin(), line.end(), say.begin());
    for (size_t at = 305; at < 400; ++at) say[at] = 0x11;  // undefined in this format
    g.put(g.lump_name("say"), say);
    // One attack whose bit 60 of the bit set at word 20 (word 23, bit 12) is set.
    std::vector<uint8_t> dt6(80, 0);
    put16(dt6, 2 * 23, 1 << 12);
    g.put(g.lump_name("dt6"), dt6);

    g.put(g.lump_name("pal"), version == 0 ? old_pal_lump(2, 1) : old_pal_lump(10, 7));
    g.put(g.lump_name("mas"), old_mas_lump());
    g.put(g.lump_name("sng"), bytes_of("\"Title, part 1\",\"Battle\"\r\n"));
    return g;
}

}  // namespace qeltest
