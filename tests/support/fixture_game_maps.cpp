// The map lumps of the fixture-game writer, each from its byte layout: the
// tilemap lumps "t", "p", "e", the zone document "z", the NPC lumps "n" and
// "l", the door links "d", and the game-wide ".map", ".mn", ".dox" and ".tap".
#include <algorithm>
#include <cstdio>

#include "support/fixture_game.h"

namespace qeltest {

namespace {

// A map record is 379 words, a name record one length byte and 79 characters, and a door record
// three arrays of 100 words.
constexpr int kMapRecordBytes = 758;
constexpr int kNameRecordBytes = 80;
constexpr int kDoorRecordBytes = 600;

// Little-endian 16-bit words at a byte offset, the buffer grown as needed.
void put16(std::vector<uint8_t>& b, size_t at, int v) {
    // An offset equal to the buffer's size appends a word, which is how the NPC definitions and
    // tile animations are built.
    if (b.size() < at + 2) b.resize(at + 2, 0);
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

std::vector<uint8_t> header7() {
    return std::vector<uint8_t>(7, 0);
}

// Definitions follow one another without a count, so their number comes from the lump's length.
std::vector<uint8_t> npc_definitions(const FixtureMap& m) {
    std::vector<uint8_t> b = header7();
    for (const auto& def : m.npc_defs)
        for (int16_t w : def) put16(b, b.size(), w);
    return b;
}

// The lump holds five arrays of 300 words, one for each field, not one record for each NPC. Slot 4
// has its x at byte 15 and its y at byte 615. Slots run from 0 to 299; a higher one would land in
// the next field's array.
std::vector<uint8_t> npc_locations(const FixtureMap& m) {
    std::vector<uint8_t> b = header7();
    b.resize(7 + 5 * 300 * 2, 0);
    for (const FixtureNpc& n : m.npcs) {
        // y is stored one higher than the map's row, as it is for doors.
        const int values[5] = {n.x, n.y + 1, n.id, n.dir, n.frame};
        for (int f = 0; f < 5; ++f) put16(b, 7 + 2 * (f * 300 + n.slot), values[f]);
    }
    return b;
}

std::vector<uint8_t> door_links(const FixtureMap& m) {
    // A BSAVE header: 0xFD, segment 0x9999, offset 0, 2000 bytes.
    std::vector<uint8_t> b = {0xFD, 0x99, 0x99, 0x00, 0x00, 0xD0, 0x07};
    b.resize(7 + 5 * 200 * 2, 0);
    // All 200 links are written, used or not, field by field: the dest of link 1 is at byte 7 + 2
    // * 201 = 409.
    for (int i = 0; i < 200; ++i) {
        const FixtureLink& l = m.links[i];
        const int values[5] = {l.source, l.dest, l.dest_map, l.tag1, l.tag2};
        for (int f = 0; f < 5; ++f) put16(b, 7 + 2 * (f * 200 + i), values[f]);
    }
    return b;
}

// An empty layer stands for a map full of zeros. A given one is passed on as it is, so it must
// already hold wide * high bytes.
std::vector<uint8_t> layer_or_zeros(const std::vector<uint8_t>& layer, const FixtureMap& m) {
    return layer.empty() ? std::vector<uint8_t>(static_cast<size_t>(m.wide) * m.high, 0) : layer;
}

}  // namespace

// Pads to two digits but does not cut: map 5 ends in "05" and map 100 in "100".
std::string map_lump_name(const FixtureGame& game, const std::string& kind, int map) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", map);
    return game.lump_name(kind) + digits;
}

std::vector<uint8_t> tilemap_lump(int16_t wide, int16_t high,
                                  const std::vector<std::vector<uint8_t>>& layers) {
    std::vector<uint8_t> b = header7();
    // The size words follow the 7-byte header directly. Appended rather than
    // put16's resize, which gcc 12's release build misreads as a write past
    // the header (-Warray-bounds).
    for (int16_t v : {wide, high}) {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    // The layers follow back to back with no count; it can be worked out from the size words and
    // the lump's length.
    for (const auto& layer : layers) b.insert(b.end(), layer.begin(), layer.end());
    return b;
}

// Writes a row as run lengths that alternate outside and inside, starting with outside. Tiles 3 to
// 8 of a row 20 wide give the bytes 3, 6, 11.
std::string zone_row_spans(const std::vector<bool>& inside) {
    std::vector<size_t> runs;  // outside, inside, outside, ...
    bool state = false;
    size_t run = 0;
    for (bool in : inside) {
        if (in == state) {
            ++run;
        } else {
            // When the first cell is inside, this pushes a run of 0, which keeps the alternation
            // right for the rest of the row.
            runs.push_back(run);
            state = in;
            run = 1;
        }
    }
    // The last run is still open when the loop ends. It is written even when it is outside, so the
    // runs add up to the row's width.
    if (run != 0) runs.push_back(run);
    std::string out;
    for (size_t r : runs) {
        // A byte holds at most 255, so a longer run is split by an empty run of the other kind:
        // 300 becomes 255, 0, 45. The explicit length of 2 keeps the zero byte in the string.
        for (; r >= 256; r -= 255) out += std::string("\xFF\x00", 2);
        out += static_cast<char>(r);
    }
    return out;
}

// The document has two parts: the zones with their names and extra values, then for each row the
// spans of the zones that touch it. The zone id links the two.
ReloadNode zonemap_document(int wide, int high, const std::vector<FixtureZone>& zones) {
    ReloadNode root("zonemap");
    root.add(ReloadNode("w").integer(wide));
    root.add(ReloadNode("h").integer(high));
    ReloadNode list("zones");
    for (const FixtureZone& z : zones) {
        ReloadNode zone("zone");
        zone.integer(z.id);
        if (!z.name.empty()) zone.add(ReloadNode("name").text(z.name));
        // Zero extras are left out, and the index is written with each value: {0, 4, 0} gives a
        // single node, extra 1 with 4.
        for (int i = 0; i < 3; ++i)
            if (z.extra[i] != 0)
                zone.add(ReloadNode("extra").integer(i).add(ReloadNode("int").integer(z.extra[i])));
        list.add(zone);
    }
    root.add(list);
    ReloadNode rows("rows");
    // Every row gets its node, even when no zone touches it.
    for (int y = 0; y < high; ++y) {
        ReloadNode row("y");
        row.integer(y);
        // The zones of the row in the order they are first met from the left.
        std::vector<std::pair<int, size_t>> first;  // x, zone index
        for (size_t zi = 0; zi < zones.size(); ++zi) {
            // wide is past the last column, so it marks a zone with no tile in this row.
            int fx = wide;
            for (const auto& [tx, ty] : zones[zi].tiles)
                if (ty == y) fx = std::min(fx, tx);
            if (fx < wide) first.push_back({fx, zi});
        }
        // A stable sort keeps zones that start at the same x in the order of the zone list, so the
        // output is fixed.
        std::stable_sort(first.begin(), first.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [fx, zi] : first) {
            // The flags make the order of the tiles and any duplicates irrelevant, but each tx
            // must lie within 0 to wide - 1.
            std::vector<bool> inside(static_cast<size_t>(wide), false);
            for (const auto& [tx, ty] : zones[zi].tiles)
                if (ty == y) inside[tx] = true;
            ReloadNode zone("zone");
            zone.integer(zones[zi].id);
            zone.add(ReloadNode("spans").text(zone_row_spans(inside)));
            row.add(zone);
        }
        rows.add(row);
    }
    root.add(rows);
    return root;
}

// A map's number is its place in the list. Each map gets its own numbered lumps and adds one
// fixed-size record to the three game-wide buffers, which are put after the loop.
void put_maps(FixtureGame& game, const std::vector<FixtureMap>& maps) {
    std::vector<uint8_t> mapfile, names, doors;
    for (size_t i = 0; i < maps.size(); ++i) {
        const FixtureMap& m = maps[i];
        const int n = static_cast<int>(i);
        game.put(map_lump_name(game, "t", n), tilemap_lump(m.wide, m.high, m.layers));
        game.put(map_lump_name(game, "p", n), tilemap_lump(m.wide, m.high, {layer_or_zeros(m.pass, m)}));
        game.put(map_lump_name(game, "e", n), tilemap_lump(m.wide, m.high, {layer_or_zeros(m.foe, m)}));
        // Without a zone list there is no "z" lump; an empty list still gives a document, with
        // rows but no zones.
        if (m.zones) game.put(map_lump_name(game, "z", n), reload_bytes(zonemap_document(m.wide, m.high, *m.zones)));
        game.put(map_lump_name(game, "n", n), npc_definitions(m));
        game.put(map_lump_name(game, "l", n), npc_locations(m));
        game.put(map_lump_name(game, "d", n), door_links(m));

        mapfile.resize((i + 1) * kMapRecordBytes, 0);
        // A short gmap leaves zeros at the end of the record, and words past the record's end are
        // dropped.
        for (size_t w = 0; w < m.gmap.size() && w < kMapRecordBytes / 2; ++w)
            put16(mapfile, i * kMapRecordBytes + 2 * w, m.gmap[w]);
        names.resize((i + 1) * kNameRecordBytes, 0);
        names[i * kNameRecordBytes] = static_cast<uint8_t>(m.name.size());
        for (size_t c = 0; c < m.name.size() && c < kNameRecordBytes - 1; ++c)
            names[i * kNameRecordBytes + 1 + c] = static_cast<uint8_t>(m.name[c]);
        doors.resize((i + 1) * kDoorRecordBytes, 0);
        // x, y + 1 and flags are separate arrays 200 bytes apart. Door 1 of map 1 has them at
        // bytes 602, 802 and 1002.
        for (int d = 0; d < 100; ++d) {
            const FixtureDoor& door = m.doors[d];
            put16(doors, i * kDoorRecordBytes + 2 * d, door.x);
            put16(doors, i * kDoorRecordBytes + 200 + 2 * d, door.y + 1);
            put16(doors, i * kDoorRecordBytes + 400 + 2 * d, door.flags);
        }
    }
    game.put(game.lump_name("map"), mapfile);
    game.put(game.lump_name("mn"), names);
    game.put(game.lump_name("dox"), doors);
    // The last map's number, not the count: two maps give 1.
    game.gen[0] = static_cast<int16_t>(maps.size() - 1);
}

// The smallest set of maps: one blank layer and one zeroed NPC definition. The size is left at
// FixtureMap's defaults, which the 160 cells must match. The map is returned so that a test can
// compare against it.
FixtureMap put_plain_start_map(FixtureGame& game) {
    game.put(game.lump_name("til"), std::vector<uint8_t>(64000, 0));
    FixtureMap start;
    start.name = "Start";
    start.layers = {std::vector<uint8_t>(size_t{16} * 10, 0)};
    start.npc_defs.resize(1);
    put_maps(game, {start});
    return start;
}

// Records of 40 words each, back to back with no header.
void put_tile_animations(FixtureGame& game, const std::vector<std::array<int16_t, 40>>& records) {
    std::vector<uint8_t> b;
    for (const auto& rec : records)
        for (int16_t w : rec) put16(b, b.size(), w);
    game.put(game.lump_name("tap"), b);
}

std::vector<FixtureMap> two_maps_joined_by_a_door() {
    FixtureMap town;
    town.name = "Harbour Town";
    town.wide = 20;
    town.high = 12;
    const size_t cells = 20 * 12;
    town.layers.assign(2, std::vector<uint8_t>(cells, 0));
    // The bottom layer runs through tiles 0-159. The upper one has a tile from 160 up in every
    // seventh cell and 0 elsewhere: cell 49 gets 161.
    for (size_t i = 0; i < cells; ++i) {
        town.layers[0][i] = static_cast<uint8_t>(i % 160);
        town.layers[1][i] = static_cast<uint8_t>(i % 7 == 0 ? 160 + i % 48 : 0);
    }
    town.pass.assign(cells, 0);
    town.pass[5 * 20 + 6] = 15;  // a wall on every side
    town.foe.assign(cells, 1);
    town.gmap[0] = 3;    // default tileset
    town.gmap[5] = 2;    // edge mode: the default tile outside
    town.gmap[6] = 7;    // the default edge tile
    town.gmap[20] = 1;   // save offset
    town.gmap[23] = 5;   // layer 1: tileset 4
    town.gmap[31] = 1;   // one layer below the walkabouts
    town.gmap[34] = 6;   // layer 0's name
    // Two letters a word, the first in the low byte, after the length in word 34.
    town.gmap[35] = 'G' | ('r' << 8);
    town.gmap[36] = 'o' | ('u' << 8);
    town.gmap[37] = 'n' | ('d' << 8);
    FixtureZone square{1, "Square", {0, 4, 0}, {}};
    for (int y = 2; y < 6; ++y)
        for (int x = 3; x < 9; ++x) square.tiles.push_back({x, y});
    // A zone without a name, with a negative extra and its tiles listed from right to left. In row
    // 11 it must still come out as the runs 18, 2.
    FixtureZone pier{7, "", {0, 0, -2}, {{19, 11}, {18, 11}, {0, 0}}};
    town.zones = std::vector<FixtureZone>{square, pier};
    std::array<int16_t, 19> guard{};
    guard[0] = 2;   // picture
    guard[1] = -1;  // default palette
    guard[3] = 3;   // speed 10 as stored
    guard[4] = 12;  // text box
    std::array<int16_t, 19> cat{};
    cat[0] = 5;
    cat[1] = 4;
    cat[2] = 1;
    cat[3] = 2;
    cat[12] = 40;  // script
    town.npc_defs = {guard, cat};
    town.npcs = {{0, 5, 7, 1, 2, 0}, {4, 10, 3, 2, 1, 1}};
    town.doors[0] = {3, 4, 1};
    town.doors[1] = {12, 9, 1};
    town.links[0] = {0, 0, 1, 0, 0};

    FixtureMap cave;
    cave.name = "Cave";
    cave.layers.assign(1, std::vector<uint8_t>(16 * 10, 9));
    cave.gmap[0] = 1;
    // An empty list rather than none, so this map does get a zone lump.
    cave.zones = std::vector<FixtureZone>{};
    std::array<int16_t, 19> bat{};
    bat[1] = -1;
    bat[3] = 4;
    cave.npc_defs = {bat};
    cave.doors[0] = {8, 2, 1};
    // All zeros still name a link: door 0 to door 0 of map 0, the town.
    cave.links[0] = {0, 0, 0, 0, 0};
    return {town, cave};
}

}  // namespace qeltest
