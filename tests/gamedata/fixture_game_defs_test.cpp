// The fixture-game writer's definition lumps against their byte layouts,
// written out by hand here, and the independent RELOAD decoder.
#include <gtest/gtest.h>

#include "gamedata/definitions_testing.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"

using namespace qeltest;
using Def = FixtureGame::Def;

TEST(FixtureDefinitions, WordRecordFieldsAtTheirPositions) {
    std::vector<int16_t> words;
    WordRecord r(words);
    // word and bit count in words, byte and s16_at in bytes. 0x12345 keeps its low 16 bits. Byte 3
    // is the high half of word 1. The -2 at odd byte 5 is split: 0xFE goes high in word 2 and 0xFF
    // low in word 3. Bit 17 from word 4 is bit 1 of word 5.
    r.word(0, 0x12345).byte(3, 0xAB).s16_at(5, -2).bit(4, 17).chars(6, "Hi", 1).packed(10, "abc");
    r.single(14, 1.0f);
    const std::vector<int16_t> want = {
        0x2345,
        static_cast<int16_t>(0xAB00),
        static_cast<int16_t>(0xFE00),
        0x00FF,
        0,
        0x0002,
        2,
        0,
        'H',
        'i',
        3,
        'a' | ('b' << 8),
        'c',
        0,
        0,
        0x3F80,
    };
    // Comparing whole vectors also checks the length: the record grows just far enough for the
    // float's high word, 0x3F80, at word 15.
    EXPECT_EQ(words, want);
    // Clearing a bit leaves the others.
    r.bit(4, 17, false);
    EXPECT_EQ(words[5], 0);
    EXPECT_EQ(r.at(99), 0);
}

TEST(FixtureDefinitions, LumpsAtTheGamesRecordSizes) {
    FixtureGame g;
    g.shortname = "Quest";
    g.binsize[10] = 636;  // heroes in an older size
    g.binsize.resize(9);  // binsize.bin without entries 9-12: their old defaults
    // Setting record n makes the lump n + 1 records long, so record 1 here gives two records and
    // record 2 of say gives three.
    g.record(Def::dt0, 1).word(0, 7);
    g.record(Def::itm, 0).word(1, 8);
    g.record(Def::say, 2).word(210, 9);
    g.record(Def::attack_bin, 0).word(300, 10);
    g.record(Def::efs, 0).word(24, 11);
    g.record(Def::tmn, 1).word(0, 12);
    TempDir dir;
    g.write_folder(dir.path().string());
    struct Case {
        const char* file;
        size_t bytes;
    };
    const Case cases[] = {
        {"quest.dt0", 2 * 636},  // entry 10 not in the file: the old 636
        {"quest.itm", 200},      // entry 12 not in the file: the old 200
        {"quest.say", 3 * 422}, {"attack.bin", 602}, {"quest.efs", 50}, {"quest.tmn", 2 * 42},
    };
    for (const Case& c : cases) EXPECT_EQ(read_file(dir.file(c.file)).size(), c.bytes) << c.file;
    // The second argument is the record length in words: 318 words are the 636 bytes expected
    // above.
    EXPECT_EQ(file_record(dir.file("quest.dt0"), 318, 1)[0], 7);
    EXPECT_EQ(file_record(dir.file("quest.say"), 211, 2)[210], 9);
    EXPECT_EQ(file_record(dir.file("attack.bin"), 301, 0)[300], 10);
    // Kinds that were given no records or document leave no file at all, not an empty one.
    EXPECT_FALSE(file_exists(dir.file("quest.dt1")));
    EXPECT_FALSE(file_exists(dir.file("heroes.reld")));
    EXPECT_FALSE(file_exists(dir.file("quest.stt")));
}

TEST(FixtureDefinitions, GlobalStringsAndTreeDocuments) {
    FixtureGame g;
    g.global_strings = {{0, "HP"}, {2, "A string longer than ten"}};
    g.heroes_reld = ReloadNode("heroes").add(ReloadNode("hero").integer(3));
    g.heroform_reld = ReloadNode("heroforms");
    TempDir dir;
    g.write_folder(dir.path().string());
    Bytes stt;
    // Each string slot is 11 bytes, a length byte and ten characters: 1 + 2 + 8 for HP. The unused
    // index 1 is a slot of zeros. The 24-character string starts at byte 22 and runs over three
    // slots, 1 + 24 + 8 = 33.
    stt.u8(2).str("HP").zeros(8);
    stt.zeros(11);
    stt.u8(24).str("A string longer than ten").zeros(8);
    EXPECT_EQ(read_file(dir.file("fixture.stt")), stt.data());
    EXPECT_EQ(decoded_tree(dir.file("heroes.reld"), dir),
              (std::vector<std::string>{"0 heroes N", "1 hero I 3"}));
    EXPECT_EQ(decoded_tree(dir.file("heroform.reld"), dir),
              std::vector<std::string>{"0 heroforms N"});
}
