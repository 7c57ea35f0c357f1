// The fixture-game writer's palette and sprite lumps, from their byte layouts.
#include "support/fixture_game.h"

#include "support/fixtures.h"
#include "support/pal_lump.h"

namespace qeltest {

// Red equals the index, so no two entries are alike and a wrong index shows in the colour. Entry
// 60 has red 60, green 300 & 255 = 44 and blue 195.
MasterColours fixture_master() {
    MasterColours pal{};
    for (uint32_t i = 0; i < 256; i++) pal[i] = i << 16 | ((i * 5) & 255) << 8 | (255 - i);
    return pal;
}

// The header starts with its own length and the record length, so other values of the two give
// files with a longer header or with shorter or longer records.
std::vector<uint8_t> palettes_bin(const std::vector<MasterColours>& palettes, int16_t headerlen,
                                  int16_t reclen) {
    Bytes b;
    b.s16(headerlen).s16(reclen);
    // headerlen counts the four bytes just written, so only the rest is padded.
    if (headerlen > 4) b.zeros(headerlen - 4);
    for (const MasterColours& pal : palettes) {
        std::vector<uint8_t> record(reclen > 0 ? reclen : 0, 0);
        // Stops before a colour whose three bytes don't all fit: a reclen of 10 holds three
        // colours and one zero byte. Bytes past colour 255 stay zero.
        for (size_t i = 0; i < 256 && 3 * i + 2 < record.size(); i++) {
            record[3 * i] = (uint8_t)(pal[i] >> 16);
            record[3 * i + 1] = (uint8_t)(pal[i] >> 8);
            record[3 * i + 2] = (uint8_t)pal[i];
        }
        b.bytes(record);
    }
    return b.data();
}

// 768 words are three components for each of 256 colours. A shorter list is filled up with zeros
// and a longer one is cut.
std::vector<uint8_t> mas_lump(const std::vector<int16_t>& components) {
    std::vector<int16_t> words(components);
    words.resize(768, 0);
    return bsave_file(words).data();
}

// The three groups get separate ranges, 100-117, 200-214 and 220-234, so a value read from the
// wrong field can be told by its number. The border words are left to the caller.
UiColorsRecord plain_uicolors() {
    UiColorsRecord ui;
    for (int i = 0; i < 18; i++) ui.ui[i] = static_cast<int16_t>(100 + i);
    for (int s = 0; s < 15; s++) {
        ui.bgcol[s] = static_cast<int16_t>(200 + s);
        ui.edgecol[s] = static_cast<int16_t>(220 + s);
    }
    return ui;
}

std::vector<uint8_t> uicolors_bin(const std::vector<UiColorsRecord>& records, int recbytes) {
    Bytes b;
    for (const UiColorsRecord& r : records) {
        Bytes rec;
        for (int16_t v : r.ui) rec.s16(v);
        // Background and edge colours alternate style by style, though the struct keeps them in
        // two arrays.
        for (int s = 0; s < 15; s++) rec.s16(r.bgcol[s]).s16(r.edgecol[s]);
        for (int16_t v : r.border) rec.s16(v);
        std::vector<uint8_t> bytes = rec.data();
        // Cuts the record's tail or pads it with zeros, so one struct can give records of several
        // lengths.
        bytes.resize(recbytes, 0);
        b.bytes(bytes);
    }
    return b.data();
}

// There is no header or count; the number of entries follows from the file's length, two bytes
// each.
std::vector<uint8_t> defpal_file(const std::vector<int16_t>& palettes) {
    Bytes b;
    for (int16_t p : palettes) b.s16(p);
    return b.data();
}

// The set's number is the value of the node itself, while its size, frames and options are
// children.
ReloadNode spriteset_node(const FixtureSpriteSet& set) {
    ReloadNode frameset("frameset");
    frameset.add(ReloadNode("w").integer(set.w))
        .add(ReloadNode("h").integer(set.h))
        .add(ReloadNode("format").integer(0))
        .add(ReloadNode("bits").integer(8));
    for (size_t f = 0; f < set.frames.size(); f++) {
        // Frames beyond the end of frameids use their index as the id, so a set without ids is
        // numbered 0, 1, 2 and so on.
        const int32_t id = f < set.frameids.size() ? set.frameids[f] : (int32_t)f;
        // The pixels are copied by range into the string, because zero pixels would end a C string
        // early.
        frameset.add(ReloadNode("frame")
                         .add(ReloadNode("id").integer(id))
                         .add(ReloadNode("image").text(
                             std::string(set.frames[f].begin(), set.frames[f].end()))));
    }
    ReloadNode node("spriteset");
    node.integer(set.number).add(frameset);
    // A negative defpal means none, and the node is left out; 0 is a real palette and is written.
    if (set.defpal >= 0) node.add(ReloadNode("defpal").integer(set.defpal));
    if (set.animations) node.add(*set.animations);
    return node;
}

// Animations given here sit at the root beside the sprite sets, while a set's own go inside its
// node. Without animations or backcompat pairs, those nodes are absent.
ReloadNode rgfx_document(const std::vector<FixtureSpriteSet>& sets,
                         std::optional<ReloadNode> animations,
                         const std::vector<std::pair<int64_t, int32_t>>& backcompat) {
    ReloadNode spritesets("spritesets");
    for (const FixtureSpriteSet& set : sets) spritesets.add(spriteset_node(set));
    ReloadNode root("rgfx");
    root.add(ReloadNode("version").integer(1)).add(spritesets);
    if (animations) root.add(*animations);
    if (!backcompat.empty()) {
        ReloadNode ids("backcompat_ids");
        for (const auto& [key, idx] : backcompat)
            ids.add(ReloadNode("key").integer(key).add(ReloadNode("idx").integer(idx)));
        root.add(ids);
    }
    return root;
}

// Variants and arguments are written only when they are not empty or zero, so an absent argument
// stands for 0. The ops node is written even when it has no children.
ReloadNode animations_node(const std::vector<FixtureAnimation>& anims) {
    ReloadNode node("animations");
    for (const FixtureAnimation& a : anims) {
        ReloadNode anim("anim");
        anim.add(ReloadNode("name").text(a.name));
        if (!a.variant.empty()) anim.add(ReloadNode("variant").text(a.variant));
        ReloadNode ops("ops");
        for (const auto& [name, arg1, arg2] : a.ops) {
            ReloadNode op(name);
            if (arg1 != 0) op.add(ReloadNode("arg1").integer(arg1));
            if (arg2 != 0) op.add(ReloadNode("arg2").integer(arg2));
            ops.add(op);
        }
        node.add(anim.add(ops));
    }
    return node;
}

// Eight 20 x 20 frames, each one colour inside a one-pixel rim of colour 0. The colour is 1 + (f +
// number) % 15, so for numbers from 0 up it is never 0: frame 0 of set 1 has colour 2, and frame 1
// of set 14 wraps to 1.
FixtureSpriteSet fixture_walkabout(int32_t number) {
    FixtureSpriteSet set;
    set.number = number;
    set.w = set.h = 20;
    for (int f = 0; f < 8; f++) {
        std::vector<uint8_t> px(400, 0);
        for (int y = 1; y < 19; y++)
            for (int x = 1; x < 19; x++) px[y * 20 + x] = (uint8_t)(1 + (f + number) % 15);
        set.frames.push_back(px);
        set.frameids.push_back(WALKABOUT_FRAME_IDS[f]);
    }
    return set;
}

// Keeps the ids and size of fixture_walkabout but fills the rim too. Frames go in pairs: 0 and 1
// get base, 6 and 7 get base + 3.
FixtureSpriteSet solid_walkabout(int32_t number, int base) {
    FixtureSpriteSet set = fixture_walkabout(number);
    for (size_t f = 0; f < set.frames.size(); f++) set.frames[f].assign(400, static_cast<uint8_t>(base + f / 2));
    return set;
}

// The colour shifts by one per column, frame and set and by two per row, so a swapped axis or a
// wrong frame changes the picture. Pixel (3, 2) of frame 1 in set 0 is 3 + 4 + 1 = 8.
FixtureSpriteSet fixture_pattern_set(int32_t number, int frames, int w, int h) {
    FixtureSpriteSet set;
    set.number = number;
    set.w = w;
    set.h = h;
    for (int f = 0; f < frames; f++) {
        std::vector<uint8_t> px((size_t)w * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) px[(size_t)y * w + x] = (uint8_t)((x + 2 * y + f + number) % 16);
        set.frames.push_back(px);
    }
    return set;
}

// One frame holds 16 x 10 tiles of 20 pixels, each filled with its own tile number plus the set's
// number: column 3, row 2 of set 0 is 35.
FixtureSpriteSet fixture_tileset(int32_t number) {
    FixtureSpriteSet set;
    set.number = number;
    set.w = 320;
    set.h = 200;
    std::vector<uint8_t> px(320 * 200);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            px[y * 320 + x] = (uint8_t)((y / 20 * 16 + x / 20 + number) % 256);
    set.frames.push_back(px);
    return set;
}

// Sixteen frames of 16 x 16, with colour 0 on every fifth diagonal and one other colour elsewhere.
// Frame 2 of set 1 has colour 4.
FixtureSpriteSet fixture_box_border(int32_t number) {
    FixtureSpriteSet set;
    set.number = number;
    set.w = set.h = 16;
    for (int k = 0; k < 16; k++) {
        std::vector<uint8_t> px(256);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                px[y * 16 + x] = (x + y) % 5 == 0 ? 0 : (uint8_t)(1 + (k + number) % 15);
        set.frames.push_back(px);
    }
    return set;
}

// The gen entries hold the last index, not the count, and must change together with the lists
// written here. Border words hold the sprite number plus one.
void FixtureGame::put_graphics() {
    put("palettes.bin", palettes_bin({fixture_master()}));
    gen[79] = 0;  // the last master palette
    UiColorsRecord ui = plain_uicolors();
    ui.border[0] = 1;  // styles 0 and 1 have border sprites 0 and 1
    ui.border[1] = 2;
    put("uicolors.bin", uicolors_bin({ui}));
    put(lump_name("pal"), pal_lump({numbered_palette(0), numbered_palette(1), numbered_palette(2),
                                    numbered_palette(3)}));
    gen[38] = 3;  // the last 16-colour palette
    put("defpal4.bin", defpal_file({0, 1}));
    put("defpal7.bin", defpal_file({0, 1}));
    put("walkabouts.rgfx",
        reload_bytes(rgfx_document({fixture_walkabout(0), fixture_walkabout(1)})));
    gen[30] = 1;  // the last walkabout
    put("tilesets.rgfx", reload_bytes(rgfx_document({fixture_tileset(0)})));
    gen[33] = 0;  // the last tileset
    put("boxborders.rgfx",
        reload_bytes(rgfx_document({fixture_box_border(0), fixture_box_border(1)})));
    gen[83] = 1;  // the last box border
}

}  // namespace qeltest
