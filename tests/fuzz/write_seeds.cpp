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

void upgrade() {
    seed("upgrade", "version0", rpg_of(old_format_game(0)));
    seed("upgrade", "version4", rpg_of(old_format_game(4)));
    FixtureGame current;
    put_maps(current, two_maps_joined_by_a_door());
    current.put_graphics();
    seed("upgrade", "current", rpg_of(current));
    // Record sizes and fix bits of an older editor, and no default palettes.
    FixtureGame older = current;
    older.binsize.resize(6);
    older.fixbits = fixbit_bytes({0, 1, 2, 3});
    older.omit("defpal4.bin");
    seed("upgrade", "older_sizes", rpg_of(older));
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
    bam2mid();
    audiofile();
    tilesets();
    menus();
    scriptnames();
    helpfiles(fs::absolute(root).parent_path().parent_path());
    browse();
    return 0;
}
