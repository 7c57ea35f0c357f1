// Item definitions: records written from the ".itm" table.
#include "gamedata/items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/definitions_testing.h"
#include "gamedata/loading.h"
#include "support/reports.h"

using namespace qeltest;
using Def = FixtureGame::Def;

namespace {

FixtureGame item_game() {
    FixtureGame g;
    g.gen[genLastItem] = 4;
    g.gen[genItemStackSize] = 42;
    return g;
}

// The fix bits of an upgraded game without bit 19 (items still in the old layout).
std::vector<uint8_t> without_fixbit(int missing) {
    std::vector<int> bits;
    for (int n = 0; n <= 28; ++n)
        if (n != 12 && n != 23 && n != missing) bits.push_back(n);
    return fixbit_bytes(bits);
}

}  // namespace

TEST(Items, TheTypedViewTakesItsWords) {
    FixtureGame g = item_game();
    g.record(Def::itm, 2)
        .chars(0, "Sword")
        .chars(9, "A plain blade")
        .word(72, -555)
        .word(74, 11)
        .word(75, 12)
        .word(76, 13)
        .word(77, 14)
        .word(78, 1)
        .word(79, 2)
        .word(80, 3)
        .word(81, 4)
        .word(210, 5);
    OpenFixtureGame game(g);
    ITEMDEF item;
    LOADITEMDATA(item, 2);
    EXPECT_EQ(item.NAME, "Sword");
    EXPECT_EQ(item.INFO, "A plain blade");
    EXPECT_EQ(item.STACKSIZE, 5);
    EXPECT_EQ(item.WEP_HANDLE[0], XYPAIR(3, 4));  // words 80-81
    EXPECT_EQ(item.WEP_HANDLE[1], XYPAIR(1, 2));  // words 78-79
    EXPECT_EQ(item.TAGS.HAVE_TAG, 11);
    EXPECT_EQ(item.TAGS.IN_INVENTORY_TAG, 12);
    EXPECT_EQ(item.TAGS.IS_EQUIPPED_TAG, 13);
    EXPECT_EQ(item.TAGS.IS_ACTIVELY_EQUIPPED_TAG, 14);
    EXPECT_EQ(GET_ITEM_STACK_SIZE(2), 5);
    EXPECT_EQ(GET_ITEM_STACK_SIZE(1), 42);  // word 210 is 0: the game's default

    // The record goes back as it came, word 72 included.
    std::vector<int32_t> buf(239, 0);
    LOADITEMDATA(buf, 2);
    EXPECT_EQ(buf[72], -555);
    SAVEITEMDATA(buf, 3);
    EXPECT_EQ(file_record(GAME + ".itm", 239, 3), file_record(GAME + ".itm", 239, 2));
}

TEST(Items, NumbersOutsideTheGameGiveZeros) {
    FixtureGame g = item_game();
    g.record(Def::itm, 4).chars(0, "Last").word(46, 30);
    OpenFixtureGame game(g);
    ReportCatcher reports;
    std::vector<int32_t> buf(239, 7);
    LOADITEMDATA(buf, 5);
    EXPECT_EQ(buf, std::vector<int32_t>(239, 0));
    EXPECT_EQ(reports.logged("loaditemdata:5 out of range"), 1) << reports.all();
    std::fill(buf.begin(), buf.end(), 7);
    LOADITEMDATA(buf, -1);
    EXPECT_EQ(buf, std::vector<int32_t>(239, 0));
    EXPECT_EQ(reports.logged("loaditemdata:-1 out of range"), 1) << reports.all();
    SAVEITEMDATA(buf, -1);
    EXPECT_EQ(reports.logged("saveitemdata: invalid item number -1"), 1) << reports.all();
    LOADITEMDATA(buf, 4);
    EXPECT_EQ(buf[46], 30);

    // Within range but past the end of the lump.
    g.gen[genLastItem] = 9;
    game.rewrite(g);
    reports.clear();
    buf.assign(239, 7);
    LOADITEMDATA(buf, 8);
    EXPECT_EQ(buf, std::vector<int32_t>(239, 0));
    EXPECT_EQ(reports.logged("loaditemdata:8 loadrecord failed"), 1) << reports.all();
}

// While a holder lives, every record is read from the file once: a change
// of the file underneath shows only once the holder ends, while a record the
// program writes itself is read afresh. What the readers answer is what a
// fresh read answers: for a record of the game, one past the lump's end, a
// number outside the game and a negative one, with the same log lines.
TEST(Items, HeldRecordsAreReadOnceAndAnswerAsAFreshReadDoes) {
    FixtureGame g = item_game();
    g.gen[genLastItem] = 9;
    g.record(Def::itm, 2).chars(0, "Sword").chars(9, "A plain blade").word(46, 30);
    g.record(Def::itm, 4).chars(0, "Last");
    OpenFixtureGame game(g);
    struct Answer {
        std::vector<int32_t> words;
        std::string name, info;
        int failures;
        bool operator==(const Answer&) const = default;
    };
    ReportCatcher reports;
    auto answer = [&](int32_t index) {
        reports.clear();
        Answer a{std::vector<int32_t>(239, 7), READITEMNAME(index), READITEMDESCRIPTION(index), 0};
        LOADITEMDATA(a.words, index);
        a.failures = reports.logged("loaditemdata:" + std::to_string(index) + " loadrecord failed");
        return a;
    };
    const std::vector<int32_t> numbers = {2, 4, 8, 12, -1};
    std::vector<Answer> fresh;
    for (int32_t n : numbers) fresh.push_back(answer(n));
    EXPECT_EQ(fresh[0].name, "Sword");
    EXPECT_EQ(fresh[2].failures, 1);  // record 8 lies past the lump's end
    {
        ItemRecordsHeld held;
        for (size_t i = 0; i < numbers.size(); i++) {
            SCOPED_TRACE(numbers[i]);
            EXPECT_EQ(answer(numbers[i]), fresh[i]);
            EXPECT_EQ(answer(numbers[i]), fresh[i]) << "asked again";
        }
        g.record(Def::itm, 2).chars(0, "Shield");
        game.rewrite(g);
        EXPECT_EQ(READITEMNAME(2), "Sword") << "the held copy";
        {
            ItemRecordsHeld inner;
            EXPECT_EQ(READITEMNAME(2), "Sword") << "an inner holder shares the copies";
        }
        EXPECT_EQ(READITEMNAME(2), "Sword") << "the inner holder's end keeps them";
        std::vector<int32_t> buf(239, 0);
        LOADITEMDATA(buf, 4);
        WRITEBADBINSTRING("Axe", buf, 0, 8);
        SAVEITEMDATA(buf, 4);
        EXPECT_EQ(READITEMNAME(4), "Axe") << "written by the program: read afresh";
    }
    EXPECT_EQ(READITEMNAME(2), "Shield") << "no holder: the file as it is";
    ItemRecordsHeld next;
    EXPECT_EQ(READITEMNAME(2), "Shield") << "a later holder reads the file again";
}

TEST(Items, EquipBitsForHeroes0To511) {
    struct Case {
        int hero;
        int word;
        int bit;
    };
    const Case cases[] = {{0, 66, 0}, {63, 69, 15}, {64, 211, 0}, {100, 213, 4}, {511, 238, 15}};
    for (const Case& c : cases) {
        std::vector<int32_t> buf(239, 0);
        ITEM_WRITE_EQUIPBIT(buf, c.hero, true);
        std::vector<int32_t> want(239, 0);
        want[c.word] = static_cast<int16_t>(1 << c.bit);
        EXPECT_EQ(buf, want) << "hero " << c.hero;
        EXPECT_TRUE(ITEM_READ_EQUIPBIT(buf, c.hero)) << c.hero;
        EXPECT_FALSE(ITEM_READ_EQUIPBIT(buf, c.hero + 1)) << c.hero;
        ITEM_WRITE_EQUIPBIT(buf, c.hero, false);
        EXPECT_EQ(buf, std::vector<int32_t>(239, 0)) << c.hero;
    }
    // Past hero 511 there is no bit: reading says no and writing touches nothing.
    ReportCatcher reports;
    std::vector<int32_t> full(260, -1);
    EXPECT_FALSE(ITEM_READ_EQUIPBIT(full, 512));
    EXPECT_FALSE(ITEM_READ_EQUIPBIT(full, -1));
    ITEM_WRITE_EQUIPBIT(full, 512, false);
    ITEM_WRITE_EQUIPBIT(full, 9999, false);
    ITEM_WRITE_EQUIPBIT(full, -1, false);
    EXPECT_EQ(full, std::vector<int32_t>(260, -1));
    EXPECT_EQ(reports.logged("item_write_equipbit: hero 512 has no equip bit"), 1) << reports.all();
    EXPECT_EQ(reports.logged("item_write_equipbit: hero -1 has no equip bit"), 1);
}

TEST(Items, ElementalsFromTheOldBitsUntilFixBit19) {
    FixtureGame g = item_game();
    g.fixbits = without_fixbit(19);
    // Item 1: weak and strong against element 0; item 2 absorbs it as well.
    // Bits for element 8 and up do not exist in the old layout.
    g.record(Def::itm, 1).bit(70, 0).bit(70, 8).bit(70, 3).single(82, 9.0f);
    g.record(Def::itm, 2).bit(70, 0).bit(70, 8).bit(70, 16).bit(70, 23).bit(70, 24);
    OpenFixtureGame game(g);
    std::vector<float> e;
    LOADITEMELEMENTALS(1, e);
    ASSERT_EQ(e.size(), 16u);
    EXPECT_EQ(e[0], 0.24f);
    EXPECT_EQ(e[3], 2.0f);
    EXPECT_EQ(e[1], 1.0f);
    LOADITEMELEMENTALS(2, e);
    EXPECT_EQ(e[0], -0.24f);
    EXPECT_EQ(e[7], -1.0f);  // bit 23: absorbs element 7
    for (int k = 8; k < 16; ++k) EXPECT_EQ(e[k], 1.0f) << k;

    g.fixbits = without_fixbit(-1);
    g.gen[genNumElements] = 3;
    game.rewrite(g);
    LOADITEMELEMENTALS(1, e);
    EXPECT_EQ(e, (std::vector<float>{9.0f, 0.0f, 0.0f}));
}

TEST(Items, BackcompatElementDamage) {
    struct Case {
        bool weak, strong, absorb;
        double want;
    };
    const Case cases[] = {
        {false, false, false, 1.0}, {true, false, false, 2.0}, {false, true, false, 0.12},
        {true, true, false, 0.24},  {true, true, true, -0.24}, {false, false, true, -1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BACKCOMPAT_ELEMENT_DMG(c.weak, c.strong, c.absorb), c.want)
            << c.weak << c.strong << c.absorb;
}
