// Writes the seed corpora of the fuzz targets whose inputs are game files
// the fixture toolkit makes (fuzz/upgrade_fuzz.cpp and its neighbours), each
// seed laid out as its target reads its input:
//   write_fuzz_seeds tests/fuzz
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bmp_file.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/images.h"
#include "support/lumps.h"
#include "support/reload_writer.h"

using namespace qeltest;
namespace fs = std::filesystem;

namespace {

using Bytes8 = std::vector<uint8_t>;

fs::path root;

void seed(const std::string& target, const std::string& name, const Bytes8& bytes) {
    fs::create_directories(root / target);
    write_file((root / target / name).string(), bytes);
}

Bytes8 text(const std::string& s) { return Bytes8(s.begin(), s.end()); }
// A literal's bytes, NULs included (not its terminator).
template <size_t N>
Bytes8 raw(const char (&literal)[N]) {
    return Bytes8(literal, literal + N - 1);
}

void append(Bytes8& to, const Bytes8& more) { to.insert(to.end(), more.begin(), more.end()); }

void put16(Bytes8& to, size_t v) {
    to.push_back(static_cast<uint8_t>(v));
    to.push_back(static_cast<uint8_t>(v >> 8));
}

Bytes8 lump_of(const FixtureGame& g, const std::string& name) {
    for (const Lump& l : g.lumps())
        if (l.name == name) return l.data;
    return {};
}

Bytes8 rpg_of(const FixtureGame& g) {
    TempDir dir;
    g.write_rpg(dir.file("g.rpg"));
    return read_file(dir.file("g.rpg"));
}

// ---- The upgrader: whole games as archives -------------------------------------------------

// One map of one layer with one NPC definition (a definitions lump without
// any is reported as damaged): the least a game needs to be upgraded.
void put_one_map(FixtureGame& g) {
    FixtureMap start;
    start.name = "Start";
    start.layers = {std::vector<uint8_t>(size_t{16} * 10, 1)};
    start.npc_defs.resize(1);
    put_maps(g, {start});
}

// One record of each definition the one-time conversions go through: a
// hero with the old weak, strong and absorb bits and a portrait, an attack,
// an enemy, an item and a text box.
void put_one_of_each(FixtureGame& g) {
    using Def = FixtureGame::Def;
    g.record(Def::dt0, 0).chars(0, "Hero").word(239, 2).word(240, 0x0201).word(241, 0x0004);
    g.record(Def::dt6, 0).word(23, 1 << 12);
    g.record(Def::attack_bin, 0).word(55, 3);
    g.record(Def::dt1, 0).chars(0, "Foe");
    g.record(Def::itm, 0).chars(0, "Potion");
    g.record(Def::say, 0).chars(0, "Hello");
}

// The smallest games that still reach each part of the upgrader, so that a
// short run explores them rather than the bytes of graphics that only ride
// along: every format stage from 1997 and from 2000; an up-to-date game (the
// repairs alone); every one-time conversion over records of an older
// editor's sizes with no default palettes or UI colours; and the heroes'
// conversion over "heroes.reld".
void upgrade() {
    for (int version : {0, 4}) {
        FixtureGame old = old_format_game(version);
        // Only door 0 of map 0 is set; the BSAVE lump reads as zeros past its end.
        std::vector<int16_t> dor(201, 0);
        dor[0] = 4, dor[100] = 5 + 1, dor[200] = 1;
        old.put(old.lump_name("dor"), bsave_file(dor).data());
        seed("upgrade", "version" + std::to_string(version), rpg_of(old));
    }
    FixtureGame current;
    put_one_map(current);
    seed("upgrade", "current", rpg_of(current));

    FixtureGame older = current;
    put_one_of_each(older);
    older.binsize.resize(6);
    older.fixbits.clear();
    seed("upgrade", "older_sizes", rpg_of(older));

    FixtureGame tree = current;
    tree.gen[35] = 2;  // heroes 0-2; hero 1 only in ".dt0"
    tree.record(FixtureGame::Def::dt0, 1).chars(0, "Record").word(239, 3).word(240, 0x0402);
    std::vector<int> bits;
    for (int n = 0; n <= 28; ++n)
        if (n != 10 && n != 12 && n != 15 && n != 23) bits.push_back(n);
    tree.fixbits = fixbit_bytes(bits);
    tree.heroes_reld = ReloadNode("heroes")
                           .add(ReloadNode("hero").integer(2).add(ReloadNode("name").text("Two")).add(
                               ReloadNode("appearance").add(ReloadNode("portrait")
                                                                .add(ReloadNode("pic").integer(4))
                                                                .add(ReloadNode("pal").integer(1)))))
                           .add(ReloadNode("hero").integer(0).add(ReloadNode("name").text("Zero")).add(
                               ReloadNode("elements").add(ReloadNode("element").integer(3).add(
                                   ReloadNode("damage").real(0.5)))));
    seed("upgrade", "heroes_in_tree", rpg_of(tree));
}

// ---- The definition loaders: tree documents or record lumps ---------------------------------

// The target's first nine bytes: the tree documents or the record lumps (bit
// 7 of the first), the small counts (each byte's value mod 8: heroes, items,
// text boxes, formations, shops, menus, tag names, backdrops) and the element
// count; the body after them is every document or every lump at once.
Bytes8 definitions_input(bool trees, uint8_t count, uint8_t elements, const Bytes8& body) {
    Bytes8 b(8, count);
    if (trees) b[0] |= 0x80;
    b.push_back(elements);
    append(b, body);
    return b;
}

// A seed of each document the loaders read (a hero with a child of every
// kind, hero formations, the general data's elements) and of the record
// lumps: the body is "binsize.bin" too, so its first words are the record
// sizes. At this engine's sizes, one record of each lump holds words, the
// rest read as zeros; with a "binsize.bin" of three words every other lump
// has the size of the editors before the table grew, or none.
void definitions() {
    auto stat = [](int s, int v) { return ReloadNode("stat").integer(s).add(ReloadNode("value").integer(v)); };
    const ReloadNode heroes =
        ReloadNode("heroes").add(
            ReloadNode("hero")
                .integer(1)
                .add(ReloadNode("name").text("Fuzz").add(ReloadNode("maxlen").integer(4)))
                .add(ReloadNode("appearance")
                         .add(ReloadNode("battle")
                                  .add(ReloadNode("pic").integer(2))
                                  .add(ReloadNode("hand_a").add(ReloadNode("x").integer(1)))))
                .add(ReloadNode("exp_mult").real(0.3))
                .add(ReloadNode("stats_at_zero").add(stat(3, 9)))
                .add(ReloadNode("spell_lists")
                         .add(ReloadNode("list").integer(1)
                                  .add(ReloadNode("spells").add(ReloadNode("spell").integer(2)
                                                                    .add(ReloadNode("attack").integer(4))
                                                                    .add(ReloadNode("itemlearn"))))
                                  .add(ReloadNode("random"))))
                .add(ReloadNode("elements").add(ReloadNode("element").integer(5).add(ReloadNode("damage").real(2.0))))
                .add(ReloadNode("tags")
                         .add(ReloadNode("have_hero").integer(3))
                         .add(ReloadNode("checks").add(ReloadNode("range")
                                                           .add(ReloadNode("kind").text("level"))
                                                           .add(ReloadNode("tag").integer(3)))))
                .add(ReloadNode("stat_options").add(ReloadNode("stat").integer(1).add(ReloadNode("hide"))))
                .add(ReloadNode("counterattacks")
                         .add(ReloadNode("statdamage").add(
                             ReloadNode("stat").integer(2).add(ReloadNode("attack").integer(1))))));
    const ReloadNode heroforms = ReloadNode("heroforms").add(ReloadNode("form").integer(1).add(
        ReloadNode("slot").integer(2).add(ReloadNode("stance").integer(0).add(ReloadNode("x").integer(5)))));
    const ReloadNode general = ReloadNode("general_data").add(ReloadNode("elementals").add(
        ReloadNode("element").integer(3).add(ReloadNode("non_elemental").integer(1))));
    seed("definitions", "heroes.seed", definitions_input(true, 3, 16, reload_bytes(heroes)));
    seed("definitions", "heroform.seed", definitions_input(true, 3, 16, reload_bytes(heroforms)));
    seed("definitions", "general.seed", definitions_input(true, 3, 16, reload_bytes(general)));

    // This engine's sizes, then small words: names of a few characters, ids
    // and counts below 8, as in a game made by hand.
    FixtureGame g;
    Bytes8 records;
    for (int16_t size : g.binsize) put16(records, static_cast<uint16_t>(size));
    for (int w = 0; records.size() < 858; ++w) put16(records, w % 8);
    seed("definitions", "records.seed", definitions_input(false, 2, 8, records));
    // Records longer than this engine's, of a newer editor, whose words count up.
    Bytes8 newer;
    for (int16_t size : g.binsize) put16(newer, static_cast<uint16_t>(size + 100));
    for (int w = 0; newer.size() < 1024; ++w) put16(newer, w);
    seed("definitions", "newer_records.seed", definitions_input(false, 2, 8, newer));
    Bytes8 older;
    for (int16_t size : {0, 64, 0}) put16(older, static_cast<uint16_t>(size));
    seed("definitions", "older_records.seed", definitions_input(false, 2, 8, older));
}

// ---- BAM songs, from the command table ------------------------------------------------------

void bam2mid() {
    auto song = [](std::initializer_list<uint8_t> commands) {
        Bytes8 b = text("CBMF");
        b.insert(b.end(), commands);
        return b;
    };
    seed("bam2mid", "end", song({0x00, 0x00}));
    seed("bam2mid", "notes", song({0x30, 0x21, 0x31, 0x4F, 0x80, 0xF2, 0x72, 0x52, 0x73, 0x00, 0x00, 0x06, 0x10,
                                   60, 0xC0, 0x20, 0x10, 64, 0xC0, 0x20, 0x00, 0x00}));
    seed("bam2mid", "loop", song({0x51, 0x40, 0x10, 0x3C, 0x81, 0x20, 0x61, 0x02, 0x00, 0x00}));
    seed("bam2mid", "endless", song({0x52, 0x40, 0x10, 0x3C, 0x20, 0x62, 0xFF, 0x70, 0x40, 0x10, 0x40, 0x20, 0x00, 0x00}));
    Bytes8 waits = song({0x51, 0x40, 0x52, 0x40});
    waits.insert(waits.end(), 200, 0xFF);
    waits.insert(waits.end(), {0x62, 253, 0x61, 253, 0x10, 0x3C, 0x00, 0x00});
    seed("bam2mid", "nested_waits", waits);
}

// ---- Audio file names and signatures ---------------------------------------------------------

void audiofile() {
    const std::pair<uint8_t, Bytes8> files[] = {
        {0, raw("CBMF\x10\x3c")}, {1, raw("MThd\0\0\0\x06")}, {2, raw("Extended Module: x")}, {5, raw("CBMF")},
        {10, raw("OggS")},          {12, raw("RIFF")},              {7, raw("anything")},
    };
    int n = 0;
    for (const auto& [kind, head] : files) {
        Bytes8 b = {kind, static_cast<uint8_t>(0x5A + n)};
        append(b, head);
        seed("audiofile", "file" + std::to_string(n++), b);
    }
}

// ---- Tilesets: ".tap", ".til" and a tile lump ------------------------------------------------

void tilesets() {
    FixtureGame g;
    std::array<int16_t, 40> anim{};
    anim[0] = 10;  // pattern 0 starts at tile 10: up 2, wait 3, down 2, end
    anim[2] = 1, anim[11] = 2;
    anim[3] = 5, anim[12] = 3;
    anim[4] = 2, anim[13] = 2;
    anim[20] = 150;  // pattern 1 near the end of the strip: right 1, if tag 5
    anim[22] = 3, anim[31] = 1;
    anim[23] = 6, anim[32] = 5;
    put_tile_animations(g, {anim, anim});
    const Bytes8 tap = lump_of(g, g.lump_name("tap"));
    Bytes8 page(64000);
    for (size_t i = 0; i < page.size(); i++) page[i] = static_cast<uint8_t>(i % 251);
    std::vector<std::vector<uint8_t>> layers = {Bytes8(8 * 6), Bytes8(8 * 6)};
    for (size_t i = 0; i < 48; i++) layers[0][i] = static_cast<uint8_t>(i * 5), layers[1][i] = static_cast<uint8_t>(160 + i);
    const Bytes8 tiles = tilemap_lump(8, 6, layers);
    for (uint8_t method : {0, 4}) {
        Bytes8 b = {static_cast<uint8_t>(method | 1), 3};
        put16(b, tap.size());
        put16(b, page.size() / 4);
        append(b, tap);
        append(b, page);
        append(b, tiles);
        seed("tilesets", method ? "majority" : "scatter", b);
    }
}

// ---- Menus ---------------------------------------------------------------------------------

void menus() {
    FixtureGame g;
    g.record(FixtureGame::Def::menus, 0).word(0, 4).byte(2, 'M').byte(3, 'a').byte(4, 'i').byte(5, 'n').word(14, 5);
    g.record(FixtureGame::Def::menus, 1).word(0, 2).byte(2, 'X').byte(3, 'Y').word(20, 3);
    for (int i = 0; i < 4; i++)
        g.record(FixtureGame::Def::menuitem, i)
            .word(0, 1 + i % 2)
            .word(1, 4)
            .byte(4, 'I')
            .byte(5, 't')
            .byte(6, 'e')
            .byte(7, static_cast<uint8_t>('0' + i))
            .word(21, i / 2)
            .word(22, 2)
            .word(28, 1);
    const Bytes8 m = lump_of(g, "menus.bin"), items = lump_of(g, "menuitem.bin");
    Bytes8 b = {1};
    put16(b, m.size());
    append(b, m);
    append(b, items);
    seed("menus", "two_menus", b);
}

// ---- Script triggers and names ---------------------------------------------------------------

void scriptnames() {
    const Bytes8 lookup = script_table({{5, "onstart"}, {0, "missing"}, {7, std::string(40, 'x')}});
    const Bytes8 names = script_table({{5, "onstart"}, {7, "walker"}, {9, ""}});
    Bytes8 b;
    put16(b, lookup.size());
    append(b, lookup);
    append(b, names);
    seed("scriptnames", "tables", b);
}

// ---- Help pages and fonts --------------------------------------------------------------------

void helpfiles(const fs::path& source) {
    Bytes8 page = {0};
    append(page, read_file((source / "qelhelp" / "game_scripterr.txt").string()));
    seed("helpfiles", "page", page);
    seed("helpfiles", "crlf_page", text(std::string("\0", 1) + "one\r\ntwo\r\r\n  \nlast"));
    Bytes8 font = {1};
    append(font, lump_of(FixtureGame(), FixtureGame().lump_name("fnt")));
    seed("helpfiles", "font", font);
}

// ---- The file browser's folder ---------------------------------------------------------------

void browse() {
    TempDir dir;
    RGBAImage img;
    img.w = 4, img.h = 3;
    img.rgba.assign(4 * 3 * 4, 200);
    write_png(dir.file("i.png"), img);
    BmpLayout bmp;
    bmp.width = 2, bmp.height = 2;
    bmp.palette = {0x000000, 0xFFFFFF};
    bmp.pixels = bmp_indexed_rows({{0, 1}, {1, 0}}, 8);
    FixtureGame game;
    game.browse_name = "Seed";
    const Bytes8 files[] = {
        rpg_of(game),
        reload_bytes(ReloadNode("")),
        reload_bytes(ReloadNode("")),
        reload_bytes(ReloadNode("rsav")),
        text(std::string("\xFD\x0D\x9E\x00\x00\x00\x06", 7) + std::string(64, 'z')),
        raw("CBMF\x10\x3c\x00\x00"),
        raw("MThd\0\0\0\x06"),
        text("OggS"),
        text("# scripts\ninclude, plotscr.hsd\n"),
        read_file(dir.file("i.png")),
        bmp_bytes(bmp),
        text("\xFF\xD8\xFF"),
        tilemap_lump(2, 2, {{1, 2, 3, 4}}),
        text("ZorvikVernal\n"),
    };
    Bytes8 b;
    for (const Bytes8& f : files) {
        put16(b, f.size());
        append(b, f);
    }
    seed("browse", "folder", b);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s tests/fuzz\n", argc ? argv[0] : "write_fuzz_seeds");
        return 2;
    }
    root = argv[1];
    upgrade();
    definitions();
    bam2mid();
    audiofile();
    tilesets();
    menus();
    scriptnames();
    helpfiles(fs::absolute(root).parent_path().parent_path());
    browse();
    return 0;
}
