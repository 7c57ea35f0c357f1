// Hero definitions: fixtures written from the byte table of ".dt0" and the
// node table of "heroes.reld"; what the engine writes is read back by the
// independent RELOAD decoder and compared with records built from the table.
#include "gamedata/heroes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "gamedata/defaultpals.h"
#include "gamedata/definitions_testing.h"
#include "gamedata/levels.h"
#include "storage/filelayer.h"
#include "storage/reloadext.h"
#include "support/file_opens.h"
#include "support/reload_writer.h"
#include "support/reports.h"

using namespace qeltest;
using Def = FixtureGame::Def;

namespace {

// Every field of a ".dt0" record, at the words of its table.
void fill_hero_record(WordRecord r, const std::string& name) {
    // The name takes words 0 to 16: its length, then up to 16 characters. SPRITE follows at word
    // 17.
    r.chars(0, name);
    r.word(17, 4).word(18, 5).word(19, 6).word(20, 7).word(21, 8).word(22, 9);
    // The two stat blocks are interleaved, with the value at level zero followed by the one at the
    // maximum level. Stat 11 is thus in words 45 and 46, just before the spells.
    for (int i = 0; i < 12; ++i) r.word(23 + 2 * i, 100 + i).word(24 + 2 * i, 1000 + i);
    r.word(47, 11).word(48, 0);                                           // list 0 slot 0
    // Slots are pairs of words counted through lists of 24. List 3 slot 23 is pair 95, at words
    // 237 and 238, which ends right before the portrait in word 239.
    r.word(47 + 2 * (24 * 3 + 23), 12).word(48 + 2 * (24 * 3 + 23), 40);  // list 3 slot 23
    r.word(239, 13);
    r.word(240, 3).word(241, 0x0700).word(242, 1);
    // List names are 11 words apart: 243, 254, 265 and 276. The third is left empty to show that a
    // gap does not shift the fourth, whose ten characters fill its space.
    r.chars(243, "Magic").chars(243 + 11, "Tech").chars(243 + 33, "Summoning!");
    r.word(287, 14);
    r.word(288, 0).word(289, 1).word(290, 2).word(291, 0);
    r.word(292, 20).word(293, 21).word(294, 22).word(295, 23);
    r.word(296, 12);
    r.word(297, 1).word(298, 2).word(299, 3).word(300, -4);
    // A multiplier takes two words, so 64 of them starting at 301 end the record at 429 words, or
    // 858 bytes.
    for (int k = 0; k < 64; ++k) r.single(301 + 2 * k, 1.0f);
    r.single(301, 2.0f).single(303, 0.5f).single(301 + 2 * 15, -1.0f);
}

// The expected values mirror fill_hero_record, so the two functions have to be changed together.
void expect_full_hero(const HERODEF& h, const std::string& name) {
    EXPECT_EQ(h.NAME, name);
    EXPECT_EQ(h.SPRITE, 4);
    EXPECT_EQ(h.SPRITE_PAL, 5);
    EXPECT_EQ(h.WALK_SPRITE, 6);
    EXPECT_EQ(h.WALK_SPRITE_PAL, 7);
    EXPECT_EQ(h.DEF_LEVEL, 8);
    EXPECT_EQ(h.DEF_WEAPON, 9);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(h.LEV0.STA(i), 100 + i) << i;
        EXPECT_EQ(h.LEVMAX.STA(i), 1000 + i) << i;
    }
    // The named members are read as well as STA, which ties the names to their numbers: HP is stat
    // 0 and HITS is stat 11.
    EXPECT_EQ(h.LEV0.HP, 100);
    EXPECT_EQ(h.LEVMAX.HITS, 1011);
    EXPECT_EQ(h.SPELL_LISTS[0][0].ATTACK, 11);
    EXPECT_EQ(h.SPELL_LISTS[0][0].LEARNED, 0);
    EXPECT_EQ(h.SPELL_LISTS[3][23].ATTACK, 12);
    EXPECT_EQ(h.SPELL_LISTS[3][23].LEARNED, 40);
    // A slot that fill_hero_record does not write, to catch a reader that gets the spacing of the
    // lists wrong.
    EXPECT_EQ(h.SPELL_LISTS[1][5].ATTACK, 0);
    EXPECT_EQ(h.PORTRAIT, 13);
    EXPECT_EQ(h.BITS, (std::array<int32_t, 3>{3, 0x0700, 1}));
    EXPECT_EQ(h.LIST_NAME, (std::array<std::string, 4>{"Magic", "Tech", "", "Summoning!"}));
    EXPECT_EQ(h.PORTRAIT_PAL, 14);
    EXPECT_EQ(h.LIST_TYPE, (std::array<int32_t, 4>{0, 1, 2, 0}));
    EXPECT_EQ(h.HAVE_TAG, 20);
    EXPECT_EQ(h.ALIVE_TAG, 21);
    EXPECT_EQ(h.LEADER_TAG, 22);
    EXPECT_EQ(h.ACTIVE_TAG, 23);
    EXPECT_EQ(h.MAX_NAME_LEN, 12);
    EXPECT_EQ(h.HAND_POS[0], XYPAIR(1, 2));
    EXPECT_EQ(h.HAND_POS[1], XYPAIR(3, -4));
    EXPECT_EQ(h.ELEMENTALS[0], 2.0f);
    EXPECT_EQ(h.ELEMENTALS[1], 0.5f);
    EXPECT_EQ(h.ELEMENTALS[15], -1.0f);
    EXPECT_EQ(h.ELEMENTALS[16], 1.0f);
}

// The kind names of a battle-menus node's "menu" children, with their values.
std::vector<std::string> menu_kinds(RELOAD::NODE* menus) {
    std::vector<std::string> out;
    for (RELOAD::NODE* m = RELOAD::FIRSTCHILD(menus, "menu"); m;
         m = RELOAD::NEXTSIBLING(m, "menu")) {
        // The kind is told by the name of the first child of "kind", not by a value of "kind"
        // itself. A menu whose kind has no child yields an empty string.
        RELOAD::NODE* kind = RELOAD::FIRSTCHILD(RELOAD::GETCHILDBYNAME(m, "kind"));
        out.push_back(kind ? RELOAD::NODENAME(kind) +
                                 (RELOAD::NODETYPE(kind) == RELOAD::RLTINT
                                      ? " " + std::to_string(RELOAD::GETINTEGER(kind))
                                      : "")
                           : "");
    }
    return out;
}

// Comparisons with this list are by position, so the order of the menus is checked along with
// their kinds.
const std::vector<std::string> kDefaultMenus = {"weapon",   "spells 0", "spells 1",
                                                "spells 2", "spells 3", "items"};

FixtureGame hero_game() {
    FixtureGame g;
    // Hero numbers 0 to 9 are in use, which makes 10 the first record number past the end.
    g.gen[genLastHero] = 9;
    return g;
}

ReloadNode hero_node(int n, const std::string& name) {
    return ReloadNode("hero").integer(n).add(ReloadNode("name").text(name));
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// ---- Which form a hero comes from --------------------------------------------------------

TEST(Heroes, TheTreeWinsAndTheRecordIsTheFallback) {
    // Goes through three states in turn: hero 3 in the tree and in a record, then in a record with
    // a tree that lacks it, then in a record with no tree at all.
    FixtureGame g = hero_game();
    fill_hero_record(g.record(Def::dt0, 3), "Record Hero");
    g.heroes_reld = ReloadNode("heroes").add(hero_node(3, "Tree Hero")).add(hero_node(1, "One"));
    OpenFixtureGame game(g);
    HERODEF hero;
    LOADHERODATA(hero, 3);
    EXPECT_EQ(hero.NAME, "Tree Hero");
    // The record holds 4 here, so a 0 proves that the fields of the two forms are not mixed when
    // the tree has the hero.
    EXPECT_EQ(hero.SPRITE, 0);  // nothing of the record

    g.heroes_reld = ReloadNode("heroes").add(hero_node(1, "One"));
    // The same HERODEF is loaded again after the rewrite, so values left from the tree version
    // would show up too.
    game.rewrite(g);
    LOADHERODATA(hero, 3);
    expect_full_hero(hero, "Record Hero");
    // The record has no place for this and the next two fields, so they must come out at their
    // defaults.
    EXPECT_EQ(hero.EXP_MULT, 0.2);
    EXPECT_TRUE(hero.CHECKS.empty());
    EXPECT_EQ(hero.NON_ELEM_COUNTER_ATTACK, 0);
    ASSERT_TRUE(hero.RELD);
    // A hero from a record has no stored node, so RELD is a blank one numbered -1, with the
    // default menus already in it.
    EXPECT_EQ(RELOAD::GETINTEGER(hero.RELD), -1);
    EXPECT_EQ(menu_kinds(RELOAD::GETCHILDBYNAME(hero.RELD, "battle_menus")), kDefaultMenus);
    EXPECT_TRUE(RELOAD::GETCHILDBYNAME(hero.RELD, "stat_options"));

    // No document at all: the record, and the failed open is logged.
    g.heroes_reld.reset();
    g.omit("heroes.reld");
    OpenFixtureGame plain(g);
    ReportCatcher reports;
    LOADHERODATA(hero, 3);
    EXPECT_EQ(hero.NAME, "Record Hero");
    EXPECT_EQ(reports.logged("failed to open file " + plain.file("heroes.reld")), 1) << reports.all();
    // Saving makes the document, after logging that it was missing.
    SAVEHERODATA(hero, 3);
    // The count is 2 because the catcher was not cleared: loading failed to open the document once
    // and saving tried again before creating it.
    EXPECT_EQ(reports.logged("failed to open file " + plain.file("heroes.reld")), 2) << reports.all();
    EXPECT_EQ(reports.logged("heroes doc not found, create it"), 1) << reports.all();
    EXPECT_TRUE(file_exists(plain.file("heroes.reld")));
}

TEST(Heroes, RecordNumbersOutsideTheGameGiveTheClearedRecord) {
    FixtureGame g = hero_game();
    fill_hero_record(g.record(Def::dt0, 0), "Zero");
    OpenFixtureGame game(g);
    ReportCatcher reports;
    HERODEF hero;
    // One past the last hero passes the check for negative numbers and fails at the record,
    // whereas -2 is refused by LOADHERODATA itself. The two messages tell these paths apart.
    LOADHERODATA(hero, 10);
    EXPECT_EQ(hero.NAME, "");
    // A cleared record is not all zeros: the palette is -1 and the multipliers are 1.0.
    EXPECT_EQ(hero.SPRITE_PAL, -1);
    EXPECT_EQ(hero.ELEMENTALS[0], 1.0f);
    EXPECT_EQ(reports.logged("load_hero_from_old_dt0: fail on record:10"), 1) << reports.all();
    LOADHERODATA(hero, -2);
    EXPECT_EQ(hero.NAME, "");
    EXPECT_EQ(reports.logged("loadherodata: invalid hero number -2"), 1) << reports.all();
    SAVEHERODATA(hero, -2);
    EXPECT_EQ(reports.logged("saveherodata: invalid hero number -2"), 1) << reports.all();
    EXPECT_FALSE(file_exists(game.file("heroes.reld")));
}

// ---- Many heroes at once -----------------------------------------------------------------

namespace {

// Every field of two records, RELD node for node.
void expect_same_hero(const HERODEF& got, const HERODEF& want) {
    // Going through member pointers lets one loop compare these fields and still name the one that
    // differs. A new int32_t field of HERODEF has to be added here to be compared.
    const std::pair<const char*, int32_t HERODEF::*> words[] = {
        {"SPRITE", &HERODEF::SPRITE},
        {"SPRITE_PAL", &HERODEF::SPRITE_PAL},
        {"WALK_SPRITE", &HERODEF::WALK_SPRITE},
        {"WALK_SPRITE_PAL", &HERODEF::WALK_SPRITE_PAL},
        {"PORTRAIT", &HERODEF::PORTRAIT},
        {"PORTRAIT_PAL", &HERODEF::PORTRAIT_PAL},
        {"DEF_LEVEL", &HERODEF::DEF_LEVEL},
        {"DEF_WEAPON", &HERODEF::DEF_WEAPON},
        {"NON_ELEM_COUNTER_ATTACK", &HERODEF::NON_ELEM_COUNTER_ATTACK},
        {"HAVE_TAG", &HERODEF::HAVE_TAG},
        {"ALIVE_TAG", &HERODEF::ALIVE_TAG},
        {"LEADER_TAG", &HERODEF::LEADER_TAG},
        {"ACTIVE_TAG", &HERODEF::ACTIVE_TAG},
        {"MAX_NAME_LEN", &HERODEF::MAX_NAME_LEN},
    };
    for (const auto& [name, field] : words) EXPECT_EQ(got.*field, want.*field) << name;
    EXPECT_EQ(got.NAME, want.NAME);
    EXPECT_EQ(got.EXP_MULT, want.EXP_MULT);
    for (int i = 0; i < STAT_COUNT; ++i) {
        EXPECT_EQ(got.LEV0.STA(i), want.LEV0.STA(i)) << "LEV0 " << i;
        EXPECT_EQ(got.LEVMAX.STA(i), want.LEVMAX.STA(i)) << "LEVMAX " << i;
    }
    for (int l = 0; l < 4; ++l)
        for (int j = 0; j < 24; ++j) {
            EXPECT_EQ(got.SPELL_LISTS[l][j].ATTACK, want.SPELL_LISTS[l][j].ATTACK) << l << " " << j;
            EXPECT_EQ(got.SPELL_LISTS[l][j].LEARNED, want.SPELL_LISTS[l][j].LEARNED)
                << l << " " << j;
        }
    EXPECT_EQ(got.ELEMENTALS, want.ELEMENTALS);
    EXPECT_EQ(got.ELEM_COUNTER_ATTACK, want.ELEM_COUNTER_ATTACK);
    EXPECT_EQ(got.STAT_COUNTER_ATTACK, want.STAT_COUNTER_ATTACK);
    EXPECT_EQ(got.BITS, want.BITS);
    EXPECT_EQ(got.LIST_NAME, want.LIST_NAME);
    EXPECT_EQ(got.LIST_TYPE, want.LIST_TYPE);
    // Stops here when the sizes differ, because the loop below indexes both lists by the size of
    // one.
    ASSERT_EQ(got.CHECKS.size(), want.CHECKS.size());
    for (size_t i = 0; i < got.CHECKS.size(); ++i) {
        EXPECT_EQ(got.CHECKS[i].KIND, want.CHECKS[i].KIND) << "check " << i;
        EXPECT_EQ(got.CHECKS[i].TAG, want.CHECKS[i].TAG) << "check " << i;
        EXPECT_EQ(got.CHECKS[i].MIN, want.CHECKS[i].MIN) << "check " << i;
        EXPECT_EQ(got.CHECKS[i].MAX, want.CHECKS[i].MAX) << "check " << i;
    }
    EXPECT_EQ(got.HAND_POS, want.HAND_POS);
    EXPECT_TRUE(RELOAD::EXT::COMPARENODES(got.RELD.get(), want.RELD.get(), true, true));
}

// Heroes 0-9 as a damaged game may hold them: the tree out of order, hero 3
// in it twice (the first counts) and as a record, hero 2 only as a record,
// hero 12 past the last one, a number too wide for a hero (it is not hero
// 5, which is a record), a node of another name among the heroes.
FixtureGame heroes_here_and_there() {
    FixtureGame g = hero_game();
    // Heroes 2, 5 and 9 exist as records alone, while 3 is also in the tree, so its record must
    // lose.
    for (const auto& [n, name] :
         {std::pair{2, "Record Two"}, {3, "Record Three"}, {5, "Record Five"}, {9, "Record Nine"}})
        fill_hero_record(g.record(Def::dt0, n), name);
    // The first hero 3 carries more than a name, so that comparing the two ways of loading covers
    // nested nodes, a real number, a tag check and the RELD copy.
    ReloadNode three = hero_node(3, "Tree Three");
    three.add(ReloadNode("appearance").add(ReloadNode("battle").add(ReloadNode("pic").integer(8))))
        .add(ReloadNode("exp_mult").real(0.35))
        .add(ReloadNode("tags")
                 .add(ReloadNode("have_hero").integer(40))
                 .add(ReloadNode("checks").add(ReloadNode("range")
                                                   .add(ReloadNode("kind").text("level"))
                                                   .add(ReloadNode("tag").integer(50))
                                                   .add(ReloadNode("max").integer(9)))))
        .add(ReloadNode("stat_options").add(ReloadNode("stat").integer(6).add(ReloadNode("hide"))));
    // The order is deliberately not numeric. The wide number is 2^32 + 5, which would turn into 5
    // if cut to 32 bits and then hide the record of hero 5.
    g.heroes_reld = ReloadNode("heroes")
                        .add(three)
                        .add(hero_node(1, "One"))
                        .add(ReloadNode("note").text("not a hero"))
                        .add(hero_node(3, "Second Three"))
                        .add(hero_node(12, "Beyond"))
                        .add(ReloadNode("hero")
                                 .integer((int64_t{1} << 32) + 5)
                                 .add(ReloadNode("name").text("Wide")))
                        .add(hero_node(0, "Zero"));
    return g;
}

}  // namespace

// The reader gives every number what LOADHERODATA gives it, whatever state
// the document is in: present, missing, not a document, damaged inside one
// hero (the others still read) or at its first level (no hero reads).
TEST(HeroReader, GivesEveryHeroWhatLoadingItAloneGives) {
    const FixtureGame base = heroes_here_and_there();
    const std::map<int, std::string> from_records = {
        {2, "Record Two"}, {3, "Record Three"}, {5, "Record Five"}, {9, "Record Nine"}};
    // Hero 12 is past the last hero of the game, yet it is found because the tree is searched by
    // number; there is no such record to fall back on.
    const std::map<int, std::string> from_both = {
        {0, "Zero"},        {1, "One"},         {2, "Record Two"}, {3, "Tree Three"},
        {5, "Record Five"}, {9, "Record Nine"}, {12, "Beyond"}};
    std::map<int, std::string> hero_3_damaged = from_both;
    // Damage inside the chosen node leaves hero 3 without a name. Neither its record nor the
    // second node numbered 3 steps in.
    hero_3_damaged[3] = "";
    struct Case {
        const char* what;
        // No value means that the game has no heroes.reld.
        std::optional<std::vector<uint8_t>> reld;
        std::map<int, std::string> names;  // of the numbers with a name
    };
    const Case cases[] = {
        {"both forms", reload_bytes(*base.heroes_reld), from_both},
        {"records only", std::nullopt, from_records},
        {"not a document", std::vector<uint8_t>{'n', 'o', 't', ' ', 'R', 'E', 'L', 'D'},
         from_records},
        {"damaged inside hero 3", reload_bytes_damaged_at(*base.heroes_reld, "Tree Three"),
         hero_3_damaged},
        {"damaged at the first level", reload_bytes_damaged_at(*base.heroes_reld, "not a hero"),
         from_records},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureGame g = base;
        // The document is dropped as a tree and put back as raw bytes, so that damaged contents
        // reach the file as they are.
        g.heroes_reld.reset();
        if (c.reld) g.put("heroes.reld", *c.reld);
        OpenFixtureGame game(g);
        // One reader serves the whole range of numbers, so a bad hero met early must not disturb
        // the ones read after it.
        HeroReader reader;
        // Runs past both ends of the game's heroes: -1 is invalid, 10, 11 and 13 exist in neither
        // form, and 12 is in the tree.
        for (int n = -1; n <= 13; ++n) {
            SCOPED_TRACE("hero " + std::to_string(n));
            HERODEF want, got;
            LOADHERODATA(want, n);
            reader.load(got, n);
            expect_same_hero(got, want);
            // Agreement between the two loaders would not show a mistake they share, so the name
            // is also checked against the table.
            EXPECT_EQ(got.NAME, c.names.count(n) ? c.names.at(n) : "");
        }
    }
}

// Loops over every hero read each as LOADHERODATA does, but open the heroes
// document once for all of them, where loading hero by hero opened it (and
// walked its heroes' nodes) for each one: the square of the hero count.
TEST(HeroReader, LoopsOverEveryHeroOpenTheDocumentOnce) {
    // Large enough that opening the document once per hero would give a count far from the single
    // open expected below.
    constexpr int kMany = 300;
    FixtureGame g;
    g.gen[genLastHero] = kMany - 1;
    // Hero n shows battle sprite n + 1 in palette n % 7 and walkabout n + 1
    // in palette n % 5 (sprite 0 is the map's NPCs'), and has tag 1000 + n
    // while in the party; the even heroes stand in the tree (the last
    // first), the odd ones are records.
    ReloadNode tree("heroes");
    // Builds the pic and pal pair that the battle and walkabout nodes have in common.
    const auto pic_pal = [](const char* name, int pic, int pal) {
        return ReloadNode(name)
            .add(ReloadNode("pic").integer(pic))
            .add(ReloadNode("pal").integer(pal));
    };
    // Counting down makes the tree hold hero 298 first and hero 0 last, so position in the tree
    // cannot stand in for the number.
    for (int n = kMany - 1; n >= 0; --n) {
        if (n % 2) {
            // The same facts in record form: battle picture and palette in words 17 and 18,
            // walkabout in 19 and 20, and the tag in 292.
            g.record(Def::dt0, n)
                .word(17, n + 1)
                .word(18, n % 7)
                .word(19, n + 1)
                .word(20, n % 5)
                .word(292, 1000 + n);
            continue;
        }
        tree.add(ReloadNode("hero")
                     .integer(n)
                     .add(ReloadNode("appearance")
                              .add(pic_pal("battle", n + 1, n % 7))
                              .add(pic_pal("walkabout", n + 1, n % 5)))
                     .add(ReloadNode("tags").add(ReloadNode("have_hero").integer(1000 + n))));
    }
    g.heroes_reld = tree;
    OpenFixtureGame game(g);
    // Sprite numbers run from 1 to 300 because hero n uses n + 1, so one entry more than the
    // number of heroes is needed.
    std::vector<int32_t> pals(kMany + 1);
    const struct {
        const char* what;
        std::function<void()> loop;
        std::function<int32_t(int)> got, want;
    } cases[] = {
        {"the tag caches", [] { LOAD_SPECIAL_TAG_CACHES(); },
         [](int n) { return n < static_cast<int>(HEROTAGS.size()) ? HEROTAGS[n].HAVE_TAG : -1; },
         [](int n) { return 1000 + n; }},
        {"the battle sprites' palettes", [&] { GUESSDEFAULTPALS(SPRTYPEHERO, pals); },
         [&](int n) { return pals[n + 1]; }, [](int n) { return n % 7; }},
        {"the walkabouts' palettes", [&] { GUESSDEFAULTPALS(SPRTYPEWALKABOUT, pals); },
         [&](int n) { return pals[n + 1]; }, [](int n) { return n % 5; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The watch has to start before the loop and be collected after it, as opens made outside
        // that stretch are not part of the measurement.
        FileOpens heroes(game.folder(), "heroes.reld");
        ASSERT_TRUE(heroes.watching()) << "inotify: " << std::strerror(errno);
        c.loop();
        heroes.collect();
        // Events lost to an overflow would make the number of opens meaningless, so the test stops
        // before comparing it.
        ASSERT_FALSE(heroes.overflowed());
        EXPECT_EQ(heroes.opens(), 1);
        // The single open would prove little if the loop had skipped heroes, so the results are
        // checked for both the tree heroes and the records.
        for (int n = 0; n < kMany; ++n) EXPECT_EQ(c.got(n), c.want(n)) << "hero " << n;
    }
}

// ---- The ".dt0" record both ways ---------------------------------------------------------

TEST(HeroRecord, SavingWritesTheTableBackWordForWord) {
    FixtureGame g = hero_game();
    fill_hero_record(g.record(Def::dt0, 2), "Sir Reginald");
    OpenFixtureGame game(g);
    HERODEF hero;
    // Calls the record reader directly, so no tree or fallback takes part.
    LOAD_HERO_FROM_OLD_DT0(GAME + ".dt0", hero, 2);
    expect_full_hero(hero, "Sir Reginald");
    const std::string out = game.file("copy.dt0");
    SAVE_HERO_AS_OLD_DT0(out, hero, 2);
    // The copy did not exist before, so comparing whole files covers the record itself and the
    // stretch for heroes 0 and 1 in front of it.
    EXPECT_EQ(read_file(out), read_file(GAME + ".dt0"));
}

TEST(HeroRecord, OnlyTheElementsInUseAreReadAndTheRestWrittenAsOne) {
    FixtureGame g = hero_game();
    // Elements 0 and 1 are in use. Higher ones have stored values in the record, but those must be
    // neither read nor kept.
    g.gen[genNumElements] = 2;
    fill_hero_record(g.record(Def::dt0, 0), "Elly");
    OpenFixtureGame game(g);
    HERODEF hero;
    LOADHERODATA(hero, 0);
    EXPECT_EQ(hero.ELEMENTALS[1], 0.5f);
    EXPECT_EQ(hero.ELEMENTALS[15], 1.0f);  // stored -1.0, not in use
    hero.ELEMENTALS[1] = 3.0f;
    // Element 5 is out of use, so this 7.0 must not reach the file, where 1.0 is expected.
    hero.ELEMENTALS[5] = 7.0f;
    SAVE_HERO_AS_OLD_DT0(GAME + ".dt0", hero, 0);
    const std::vector<int16_t> words = file_record(GAME + ".dt0", 429, 0);
    // A scratch record turns the two floats into the words they are stored as, which avoids
    // writing those words out by hand.
    FixtureGame want;
    WordRecord w = want.record(Def::dt0, 0);
    w.single(0, 3.0f).single(2, 1.0f);
    // Element 1 takes words 301 + 2 * 1 = 303 and 304, and element 5 takes 311 and 312.
    EXPECT_EQ(words[303], w.at(0));
    EXPECT_EQ(words[304], w.at(1));
    EXPECT_EQ(words[301 + 10], w.at(2));  // element 5: 1.0, not 7.0
    EXPECT_EQ(words[301 + 11], w.at(3));
}

TEST(HeroRecord, AnOlderShorterRecordKeepsTheMultipliersAtOne) {
    FixtureGame g = hero_game();
    // 636 bytes are 318 words, fewer than the 429 needed for the full set of multipliers. Fields
    // placed before them, such as the hand positions, must still read normally.
    g.binsize[10] = 636;
    fill_hero_record(g.record(Def::dt0, 1), "Old");
    OpenFixtureGame game(g);
    HERODEF hero;
    LOADHERODATA(hero, 1);
    EXPECT_EQ(hero.NAME, "Old");
    EXPECT_EQ(hero.HAND_POS[1], XYPAIR(3, -4));
    // The fixture puts 2.0 here, and its words 301 and 302 would fit in the short record, yet the
    // default of 1.0 is expected.
    EXPECT_EQ(hero.ELEMENTALS[0], 1.0f);
    // Writing keeps to the game's record length.
    SAVE_HERO_AS_OLD_DT0(GAME + ".dt0", hero, 0);
    // The file holds records 0 and 1. Writing hero 0 at the current length of 858 bytes would
    // overrun into hero 1.
    EXPECT_EQ(read_file(GAME + ".dt0").size(), 2u * 636);
}

TEST(HeroRecord, StatsHelpersReadAndWriteAtTheFilePosition) {
    TempDir dir;
    const std::string path = dir.file("stats.bin");
    Bytes b;
    // A leading word that is not a stat. It is read off before the helpers run, so they show that
    // they start from the file position and not from the beginning.
    b.s16(-99);
    for (int i = 0; i < 12; ++i) b.s16(static_cast<int16_t>(i)).s16(static_cast<int16_t>(50 + i));
    // Negative values in a plain run of twelve words, which tells LOADSTATS apart from the
    // interleaved LOADSTATS2.
    for (int i = 0; i < 12; ++i) b.s16(static_cast<int16_t>(-i));
    write_file(path, b.data());
    int32_t fh = 0;
    ASSERT_EQ(OPENFILE(path, FOR_BINARY | ACCESS_READ_WRITE, fh), 0);
    // Position -1 reads at the current place, which moves the file on by one word.
    READSHORT(fh, -1);
    STATS lev0, levmax, plain;
    LOADSTATS2(fh, &lev0, &levmax);
    LOADSTATS(fh, &plain);
    // With one target missing, neither block is read and the position stays after word 37 (1 + 24
    // + 12). The write below depends on that.
    LOADSTATS2(fh, nullptr, &levmax);  // nothing read
    EXPECT_EQ(lev0.SPD, 8);
    EXPECT_EQ(levmax.SPD, 58);
    EXPECT_EQ(plain.HITS, -11);
    // The arguments are swapped on purpose: the first written pair becomes 50, 0 where the first
    // pair read was 0, 50, so the new words can be told from a copy of the old.
    SAVESTATS2(fh, &levmax, &lev0);
    file_close(fh);
    const std::vector<uint8_t> bytes = read_file(path);
    // The 37 words read plus 24 written make 61. A smaller or larger file would mean that the
    // position had moved in between.
    ASSERT_EQ(bytes.size(), 2u * 61);
    EXPECT_EQ(bytes[2 * 37], 50);  // the swapped pairs after the 37 words read
    EXPECT_EQ(bytes[2 * 38], 0);
}

// ---- The tree form ------------------------------------------------------------------------

TEST(HeroTree, AbsentChildrenTakeTheirDefaults) {
    FixtureGame g = hero_game();
    g.heroes_reld = ReloadNode("heroes").add(
        ReloadNode("hero")
            .integer(4)
            .add(ReloadNode("name").text("Bare"))
            .add(ReloadNode("appearance")
                     .add(ReloadNode("battle").add(ReloadNode("pic").integer(3)))
                     .add(ReloadNode("walkabout")
                              .add(ReloadNode("pic").integer(2))
                              .add(ReloadNode("pal").integer(6)))));
    OpenFixtureGame game(g);
    HERODEF hero;
    LOADHERODATA(hero, 4);
    EXPECT_EQ(hero.NAME, "Bare");
    EXPECT_EQ(hero.EXP_MULT, 0.2);
    EXPECT_EQ(hero.DEF_LEVEL, -1);
    EXPECT_EQ(hero.SPRITE, 3);
    // A missing palette means -1, the default palette, and must not come out as palette 0. The
    // walkabout below has one stored, so it keeps 6.
    EXPECT_EQ(hero.SPRITE_PAL, -1);
    EXPECT_EQ(hero.WALK_SPRITE_PAL, 6);
    EXPECT_EQ(hero.PORTRAIT_PAL, -1);
    EXPECT_EQ(hero.ELEMENTALS[3], 1.0f);
    // A stored node without battle menus leaves the hero without them.
    EXPECT_FALSE(RELOAD::GETCHILDBYNAME(hero.RELD, "battle_menus"));
    // RELD is taken from the stored node and therefore carries the hero's number, unlike the -1 of
    // a hero that came from a record.
    EXPECT_EQ(RELOAD::GETINTEGER(hero.RELD), 4);
}

TEST(HeroTree, EveryChildOfTheTableIsRead) {
    // A stat node holds the stat number as its own value and the amount in a "value" child.
    const auto stat = [](int s, int v) {
        return ReloadNode("stat").integer(s).add(ReloadNode("value").integer(v));
    };
    // A spell is learned from an item or at a level. Here "itemlearn" gives the bare node, and
    // another text, such as the empty one used below, gives "learnlev" with the level.
    const auto spell = [](int slot, int attack, const char* learn, int lev) {
        ReloadNode n = ReloadNode("spell").integer(slot).add(ReloadNode("attack").integer(attack));
        if (std::string(learn) == "itemlearn")
            n.add(ReloadNode("itemlearn"));
        else
            n.add(ReloadNode("learnlev").integer(lev));
        return n;
    };
    ReloadNode node = ReloadNode("hero").integer(5);
    // Some children are left out on purpose, among them the walkabout palette, the x of hand_b and
    // the damage of element 63, so defaults inside a present parent are covered too.
    node.add(ReloadNode("name").text("Full").add(ReloadNode("maxlen").integer(9)))
        .add(ReloadNode("appearance")
                 .add(ReloadNode("walkabout").add(ReloadNode("pic").integer(1)))
                 .add(ReloadNode("portrait")
                          .add(ReloadNode("pic").integer(2))
                          .add(ReloadNode("pal").integer(3)))
                 .add(ReloadNode("battle")
                          .add(ReloadNode("pic").integer(4))
                          .add(ReloadNode("pal").integer(5))
                          .add(ReloadNode("hand_a")
                                   .add(ReloadNode("x").integer(6))
                                   .add(ReloadNode("y").integer(7)))
                          .add(ReloadNode("hand_b").add(ReloadNode("y").integer(-8)))))
        .add(ReloadNode("default_level").integer(10))
        .add(ReloadNode("default_weapon").integer(11))
        .add(ReloadNode("exp_mult").real(0.35))
        .add(ReloadNode("stats_at_zero").add(stat(0, 30)).add(stat(11, 2)))
        .add(ReloadNode("stats_at_max").add(stat(4, 999)))
        .add(ReloadNode("battle_menus")
                 .add(ReloadNode("menu").add(
                     ReloadNode("kind").add(ReloadNode("attack").integer(7)))))
        .add(ReloadNode("spell_lists")
                 .add(ReloadNode("list")
                          .integer(1)
                          .add(ReloadNode("name").text("Tricks"))
                          .add(ReloadNode("spells")
                                   .add(spell(0, 4, "itemlearn", 0))
                                   .add(spell(23, 0, "", 2))))
                 .add(ReloadNode("list")
                          .integer(2)
                          .add(ReloadNode("random"))
                          .add(ReloadNode("use_lmp"))))
        .add(ReloadNode("elements")
                 .add(ReloadNode("element").integer(2).add(ReloadNode("damage").real(1.5)))
                 .add(ReloadNode("element").integer(63)))
        .add(ReloadNode("rename_on_add"))
        .add(ReloadNode("hide_empty_lists"))
        .add(ReloadNode("tags")
                 .add(ReloadNode("have_hero").integer(40))
                 .add(ReloadNode("is_active").integer(43))
                 .add(ReloadNode("checks").add(ReloadNode("range")
                                                   .add(ReloadNode("kind").text("level"))
                                                   .add(ReloadNode("tag").integer(50))
                                                   .add(ReloadNode("min").integer(5))
                                                   .add(ReloadNode("max").integer(9)))))
        .add(ReloadNode("stat_options").add(ReloadNode("stat").integer(6).add(ReloadNode("hide"))))
        .add(ReloadNode("counterattacks")
                 .add(ReloadNode("nonelemental").add(ReloadNode("attack").integer(12)))
                 .add(ReloadNode("elemental")
                          .add(ReloadNode("element").integer(3).add(
                              ReloadNode("attack").integer(13))))
                 .add(ReloadNode("statdamage")
                          .add(ReloadNode("stat").integer(1).add(
                              ReloadNode("attack").integer(14)))));
    FixtureGame g = hero_game();
    g.heroes_reld = ReloadNode("heroes").add(node);
    OpenFixtureGame game(g);
    ReportCatcher reports;
    HERODEF h;
    LOADHERODATA(h, 5);
    // Unknown children are logged, as the next test shows, so silence means that the reader knows
    // the whole tree above.
    EXPECT_TRUE(reports.quiet()) << reports.all();
    EXPECT_EQ(h.NAME, "Full");
    EXPECT_EQ(h.MAX_NAME_LEN, 9);
    EXPECT_EQ(h.WALK_SPRITE, 1);
    EXPECT_EQ(h.WALK_SPRITE_PAL, -1);
    EXPECT_EQ(h.PORTRAIT, 2);
    EXPECT_EQ(h.PORTRAIT_PAL, 3);
    EXPECT_EQ(h.SPRITE, 4);
    EXPECT_EQ(h.SPRITE_PAL, 5);
    EXPECT_EQ(h.HAND_POS[0], XYPAIR(6, 7));
    // The x of hand_b is absent and reads as 0, without borrowing the 6 of hand_a.
    EXPECT_EQ(h.HAND_POS[1], XYPAIR(0, -8));
    EXPECT_EQ(h.DEF_LEVEL, 10);
    EXPECT_EQ(h.DEF_WEAPON, 11);
    EXPECT_EQ(h.EXP_MULT, 0.35);
    EXPECT_EQ(h.LEV0.HP, 30);
    EXPECT_EQ(h.LEV0.HITS, 2);
    EXPECT_EQ(h.LEVMAX.DEF, 999);
    EXPECT_EQ(h.LIST_NAME[1], "Tricks");
    // In memory an attack is stored one higher than in the tree, leaving 0 for an empty slot:
    // attack 4 becomes 5, and attack 0 in slot 23 becomes 1.
    EXPECT_EQ(h.SPELL_LISTS[1][0].ATTACK, 5);
    // LEARNED uses the same shift: 0 means learned from an item and level n is held as n + 1, so
    // the learnlev of 2 in slot 23 reads as 3.
    EXPECT_EQ(h.SPELL_LISTS[1][0].LEARNED, 0);
    EXPECT_EQ(h.SPELL_LISTS[1][23].ATTACK, 1);
    EXPECT_EQ(h.SPELL_LISTS[1][23].LEARNED, 3);
    EXPECT_EQ(h.LIST_TYPE, (std::array<int32_t, 4>{0, 0, 2, 0}));  // random wins over use_lmp
    EXPECT_EQ(h.ELEMENTALS[2], 1.5f);
    EXPECT_EQ(h.ELEMENTALS[63], 1.0f);  // "damage" absent
    // The two childless nodes rename_on_add and hide_empty_lists become bits 8 and 10 of the
    // second word; their presence alone sets them.
    EXPECT_EQ(h.BITS[1], (1 << 8) | (1 << 10));
    EXPECT_EQ(h.HAVE_TAG, 40);
    // No such tag is in the tree, although its neighbours are, so it must stay 0.
    EXPECT_EQ(h.ALIVE_TAG, 0);
    EXPECT_EQ(h.ACTIVE_TAG, 43);
    ASSERT_EQ(h.CHECKS.size(), 1u);
    EXPECT_EQ(h.CHECKS[0].KIND, LEVEL);
    EXPECT_EQ(h.CHECKS[0].TAG, 50);
    EXPECT_EQ(h.CHECKS[0].MIN, 5);
    EXPECT_EQ(h.CHECKS[0].MAX, 9);
    // Counterattacks are shifted by one as well, so 12, 13 and 14 in the tree read as 13, 14 and
    // 15, and 0 is left for none.
    EXPECT_EQ(h.NON_ELEM_COUNTER_ATTACK, 13);
    EXPECT_EQ(h.ELEM_COUNTER_ATTACK[3], 14);
    EXPECT_EQ(h.STAT_COUNTER_ATTACK[1], 15);
    EXPECT_EQ(menu_kinds(RELOAD::GETCHILDBYNAME(h.RELD, "battle_menus")),
              std::vector<std::string>{"attack 7"});
    EXPECT_TRUE(SHOULD_HIDE_HERO_STAT(h, 6));
    EXPECT_FALSE(SHOULD_HIDE_HERO_STAT(h, 5));
    // This form takes the hero's number and finds the record itself, and it must agree with the
    // form given a loaded hero.
    EXPECT_TRUE(SHOULD_HIDE_HERO_STAT(5, 6));
    EXPECT_EQ(GETHEROHANDPOS(5, 0), XYPAIR(6, 7));
    EXPECT_EQ(GETHEROHANDPOS(5, 1), XYPAIR(0, -8));
    // A hero has hand positions 0 and 1; another number gives the origin.
    EXPECT_EQ(GETHEROHANDPOS(5, 2), XYPAIR(0, 0));
}

TEST(HeroTree, BadNumbersAndUnknownChildrenAreLoggedAndSkipped) {
    // Each number sits just outside its range: list 4 of 0 to 3, slots 24 and -1 of 0 to 23,
    // element 64 of 0 to 63 and stat 12 of 0 to 11.
    ReloadNode node = ReloadNode("hero").integer(2);
    node.add(ReloadNode("name").text("Odd"))
        .add(ReloadNode("spell_lists")
                 .add(ReloadNode("list").integer(4).add(ReloadNode("name").text("Lost")))
                 .add(ReloadNode("list")
                          .integer(0)
                          .add(ReloadNode("spells").add(
                              ReloadNode("spell").integer(24).add(ReloadNode("attack").integer(3))))
                          .add(ReloadNode("spells").add(ReloadNode("spell").integer(-1)))))
        .add(ReloadNode("elements").add(ReloadNode("element").integer(64)))
        .add(ReloadNode("counterattacks")
                 .add(ReloadNode("elemental").add(ReloadNode("element").integer(-1)))
                 .add(ReloadNode("statdamage").add(ReloadNode("stat").integer(12))))
        .add(ReloadNode("stats_at_zero").add(ReloadNode("stat").integer(12)))
        .add(ReloadNode("tags").add(
            ReloadNode("checks").add(ReloadNode("range").add(ReloadNode("kind").text("gold")))))
        .add(ReloadNode("favourite_colour").text("blue"));
    FixtureGame g = hero_game();
    g.heroes_reld = ReloadNode("heroes").add(node);
    OpenFixtureGame game(g);
    ReportCatcher reports;
    HERODEF h;
    LOADHERODATA(h, 2);
    EXPECT_EQ(h.NAME, "Odd");
    // The name "Lost" belonged to list 4 and must not end up in another list.
    EXPECT_EQ(h.LIST_NAME[0], "");
    for (const auto& list : h.SPELL_LISTS)
        for (const SPELLLIST& s : list) EXPECT_EQ(s.ATTACK, 0);
    // The check with the unknown kind is dropped whole and leaves no half-filled entry behind.
    EXPECT_TRUE(h.CHECKS.empty());
    for (const char* line : {
             "unknown spell list 4 for hero Odd",
             "unknown spell slot 24 in spell list 0 for hero Odd",
             "unknown spell slot -1 in spell list 0 for hero Odd",
             "unknown elemental 64 for hero Odd",
             "unknown elemental -1 for hero Odd counter attacks",
             "unknown stat 12 for hero Odd counter attacks",
             "ReadStatsNode: unknown stat id 12",
             "load_hero_from_reload: Unsupported hero tag check range kind \"gold\" for Odd",
             "load_hero_from_reload: unexpected node /heroes/hero/favourite_colour",
         })
        EXPECT_EQ(reports.logged(line), 1) << line << "\n" << reports.all();
    // The unexpected node's line names where in the reader it was met.
    EXPECT_EQ(reports.logged("heroes.cpp:"), 1) << reports.all();
}

TEST(HeroTree, SavingWritesTheTableAndReadsBack) {
    FixtureGame g = hero_game();
    // Elements 0 to 7 are in use, so the values given to elements 9 and 12 below must not be
    // written.
    g.gen[genNumElements] = 8;
    OpenFixtureGame game(g);
    HERODEF hero(6);
    // Twenty characters, four more than the 16 a record can hold.
    hero.NAME = "Twenty Characters!!!";
    hero.SPELL_LISTS[0][0] = {5, 0};
    hero.SPELL_LISTS[0][3] = {9, 3};
    hero.LIST_TYPE[2] = 2;
    hero.LIST_TYPE[3] = 1;
    // Multipliers are compared after rounding to ten-thousandths: 1.00004 becomes 10000, the same
    // as 1.0, and is left out, while 1.0001 becomes 10001 and is written.
    hero.ELEMENTALS[1] = 1.00004f;
    hero.ELEMENTALS[2] = 1.0001f;
    hero.ELEMENTALS[9] = 2.0f;  // not in use: not written
    hero.DEF_LEVEL = -1;
    hero.HAVE_TAG = 7;
    hero.CHECKS.push_back({LEVEL, 30, 1, 5});
    // The kind has no name in the tree form, so this check is logged and dropped while the one
    // before it is kept.
    hero.CHECKS.push_back({static_cast<TAGRANGECHECKKIND>(4), 31, 1, 5});
    hero.ELEM_COUNTER_ATTACK[1] = 3;
    hero.ELEM_COUNTER_ATTACK[12] = 3;  // not in use
    hero.STAT_COUNTER_ATTACK[11] = 1;
    ReportCatcher reports;
    SAVEHERODATA(hero, 6);
    EXPECT_EQ(reports.logged("heroes doc not found, create it"), 1) << reports.all();
    EXPECT_EQ(reports.logged("save_hero_as_reload: Unsupported hero tag check range kind \"4\" "
                             "for Twenty Characters!!!"),
              1)
        << reports.all();

    const std::vector<std::string> tree = decoded_tree(game.file("heroes.reld"), game.dir());
    ASSERT_GE(tree.size(), 3u);
    EXPECT_EQ(tree[0], "0 heroes N");
    EXPECT_EQ(tree[1], "1 hero I 6");
    EXPECT_EQ(tree[2], "2 name S Twenty Characters!!!");
    // -1 is what a missing node reads as, so it is not written; reading the hero back below gives
    // -1 again.
    EXPECT_FALSE(has_line(tree, "2 default_level I -1"));
    // The spells: slot 0 learned from an item, slot 3 at level 2.
    const auto at = std::find(tree.begin(), tree.end(), "5 spell I 0");
    ASSERT_NE(at, tree.end());
    // The next lines look up to five entries ahead, so those must exist.
    ASSERT_LT(at - tree.begin() + 5, static_cast<long>(tree.size()));
    // Attacks go back to their tree numbering when saved: 5 in memory is written as 4, and the 9
    // of slot 3 as 8.
    EXPECT_EQ(*(at + 1), "6 attack I 4");
    EXPECT_EQ(*(at + 2), "6 itemlearn N");
    EXPECT_EQ(*(at + 3), "5 spell I 3");
    EXPECT_EQ(*(at + 4), "6 attack I 8");
    EXPECT_EQ(*(at + 5), "6 learnlev I 2");
    // List type 2 is written as "random" and type 1 as "use_lmp", nodes without a value.
    EXPECT_TRUE(has_line(tree, "4 random N"));
    EXPECT_TRUE(has_line(tree, "4 use_lmp N"));
    // Elements: only 2, whose multiplier rounds to 10001 ten-thousandths.
    EXPECT_TRUE(has_line(tree, "3 element I 2"));
    // The depth matters here: multipliers are at depth 3 and elemental counterattacks at depth 4,
    // so element 1 may appear in the second group while missing from the first.
    EXPECT_FALSE(has_line(tree, "3 element I 1"));
    EXPECT_FALSE(has_line(tree, "3 element I 9"));
    EXPECT_TRUE(has_line(tree, "3 have_hero I 7"));
    EXPECT_EQ(std::count(tree.begin(), tree.end(), "4 range N"), 1);
    EXPECT_TRUE(has_line(tree, "4 element I 1"));  // the counterattack of element 1
    EXPECT_FALSE(has_line(tree, "4 element I 12"));
    EXPECT_TRUE(has_line(tree, "4 stat I 11"));
    EXPECT_EQ(std::count(tree.begin(), tree.end(), "3 menu N"), 6);  // the blank node's menus

    // The record keeps 16 characters of the name, the tree all 20.
    const std::vector<int16_t> rec = file_record(GAME + ".dt0", 429, 6);
    // Saving also writes the old record, whose first word is the length of the name after the cut.
    EXPECT_EQ(rec[0], 16);
    EXPECT_EQ(rec[16], 'r');  // "Twenty Character"
    EXPECT_EQ(rec[17], 0);    // SPRITE

    HERODEF back;
    LOADHERODATA(back, 6);
    EXPECT_EQ(back.NAME, "Twenty Characters!!!");
    EXPECT_EQ(back.SPELL_LISTS[0][0].ATTACK, 5);
    EXPECT_EQ(back.SPELL_LISTS[0][0].LEARNED, 0);
    EXPECT_EQ(back.SPELL_LISTS[0][3].ATTACK, 9);
    EXPECT_EQ(back.SPELL_LISTS[0][3].LEARNED, 3);
    EXPECT_EQ(back.LIST_TYPE, (std::array<int32_t, 4>{0, 0, 2, 1}));
    // The small excess over 1.0 was not written, so it is lost on the way back, whereas 1.0001
    // survives.
    EXPECT_EQ(back.ELEMENTALS[1], 1.0f);
    EXPECT_EQ(back.ELEMENTALS[2], 1.0001f);
    EXPECT_EQ(back.DEF_LEVEL, -1);
    ASSERT_EQ(back.CHECKS.size(), 1u);
    EXPECT_EQ(back.CHECKS[0].TAG, 30);
    EXPECT_EQ(back.ELEM_COUNTER_ATTACK[1], 3);
    EXPECT_EQ(back.STAT_COUNTER_ATTACK[11], 1);
    EXPECT_EQ(menu_kinds(RELOAD::GETCHILDBYNAME(back.RELD, "battle_menus")), kDefaultMenus);

    // A second save replaces the node in place and keeps the others.
    HERODEF other(2);
    other.NAME = "Two";
    SAVEHERODATA(other, 2);
    back.NAME = "Renamed";
    SAVEHERODATA(back, 6);
    const std::vector<std::string> again = decoded_tree(game.file("heroes.reld"), game.dir());
    // A save that appended instead of replacing would leave two nodes numbered 6.
    EXPECT_EQ(std::count(again.begin(), again.end(), "1 hero I 6"), 1);
    EXPECT_TRUE(has_line(again, "2 name S Two"));
    EXPECT_EQ(GETHERONAME(6), "Renamed");
}

TEST(HeroTree, SavingWithoutTheElementalsFixShowsTheWarning) {
    FixtureGame g = hero_game();
    // Bit 15 is missing from this set, and that is what brings the warning; the rewrite below sets
    // it alone and the warning must go.
    g.fixbits = fixbit_bytes({0, 1, 2});
    OpenFixtureGame game(g);
    ReportCatcher reports;
    SAVEHERODATA(HERODEF(1), 1);
    EXPECT_EQ(
        reports.logged("possible corruption: tried to save hero data with fixHeroElementals=0"), 1)
        << reports.all();
    g.fixbits = fixbit_bytes({15});
    game.rewrite(g);
    // The first save has already logged the warning, so the count of 0 needs a fresh start.
    reports.clear();
    SAVEHERODATA(HERODEF(1), 1);
    EXPECT_EQ(reports.logged("possible corruption"), 0) << reports.all();
}

// ---- Names, menus and the scratch document ------------------------------------------------

TEST(HeroNames, EmptyNamesAndBadNumbersGetTheDefault) {
    FixtureGame g = hero_game();
    // This hero has a sprite but no name, which shows that the default name depends on the name
    // field and not on a blank record.
    g.record(Def::dt0, 7).word(17, 1);
    g.record(Def::dt0, 8).chars(0, "Ann");
    OpenFixtureGame game(g);
    EXPECT_EQ(GETHERONAME(7), "Hero 7");
    // With false as the second argument the caller gets the stored name even when it is empty,
    // which lets it tell a missing name from a default one.
    EXPECT_EQ(GETHERONAME(7, false), "");
    EXPECT_EQ(GETHERONAME(8), "Ann");
    EXPECT_EQ(GETHERONAME(-3), "Hero -3");
    EXPECT_EQ(GETHERONAME(-3, false), "");
}

TEST(HeroMenus, MenuItemsGetEveryMissingChild) {
    // No game is opened: a new HERODEF already brings its own node with the battle menus.
    HERODEF hero;
    RELOAD::NODE* menus = RELOAD::GETCHILDBYNAME(hero.RELD, "battle_menus");
    RELOAD::NODE* item = ADD_HERO_BATTLE_MENU_ITEM(menus, "attack", 17);
    // An unknown kind still adds a menu, but its "kind" node stays without a child, and menu_kinds
    // shows that as an empty string.
    RELOAD::NODE* odd = ADD_HERO_BATTLE_MENU_ITEM(menus, "dance", 3);
    EXPECT_EQ(menu_kinds(menus).back(), "");
    EXPECT_EQ(RELOAD::NUMCHILDREN(RELOAD::GETCHILDBYNAME(odd, "kind")), 0);
    EXPECT_EQ(RELOAD::GETINTEGER(RELOAD::EXT::NODEBYPATH(item, "/kind/attack")), 17);
    for (const char* child : {"caption", "color", "enable_tag1", "enable_tag2", "hide_disabled"})
        EXPECT_TRUE(RELOAD::GETCHILDNODEEXISTS(item, child)) << child;
    EXPECT_EQ(RELOAD::NODETYPE(RELOAD::GETCHILDBYNAME(item, "caption")), RELOAD::RLTSTRING);
    // An upgrade keeps what is there.
    RELOAD::SETCHILDNODE(item, "color", 5);
    RELOAD::FREECHILDNODE(item, "enable_tag2");
    UPGRADE_HERO_BATTLE_MENU_ITEM(item);
    EXPECT_EQ(RELOAD::GETCHILDNODEINT(item, "color"), 5);
    EXPECT_TRUE(RELOAD::GETCHILDNODEEXISTS(item, "enable_tag2"));
}

TEST(ScratchDocument, RecordsOwnTheirNodesAndTheCleanUpReportsLeaks) {
    { HERODEF warm_up; }  // the document exists from the first record on
    ReportCatcher reports;
    // Clears nodes that earlier work may have left in the shared document, and the reports about
    // them are dropped, so the counts below start from an empty root.
    CLEANUP_GLOBAL_RELOAD_DOC();
    reports.clear();
    RELOAD::NODE* root = RELOAD::DOCUMENTROOT(GLOBAL_RELOAD_DOC);
    ASSERT_TRUE(root);
    EXPECT_EQ(RELOAD::NODENAME(root), "");
    {
        HERODEF a(3);
        HERODEF b = a;  // its own copy
        EXPECT_NE(a.RELD.get(), b.RELD.get());
        EXPECT_EQ(RELOAD::NUMCHILDREN(root), 2);
        // A move hands the node over. The emptied record keeps none, so the count stays at 2 where
        // a copy would have made it 3.
        HERODEF c(std::move(b));
        EXPECT_EQ(RELOAD::NUMCHILDREN(root), 2);
        // Clearing puts a blank node in place of the old one, which must be freed or the count
        // would grow.
        CLEARHERODATA(c);
        EXPECT_EQ(RELOAD::NUMCHILDREN(root), 2);
        EXPECT_EQ(RELOAD::GETINTEGER(c.RELD), -1);
    }
    // The records free their nodes when the block ends, including the one that was moved from.
    EXPECT_EQ(RELOAD::NUMCHILDREN(root), 0);

    // A bare node belongs to no record, so nothing frees it before the clean-up, which has to
    // remove it and report its name and content.
    RELOAD::NODE* leaked = GET_RELOAD_EMPTY("orphan");
    RELOAD::SETCONTENT(leaked, "lost");
    CLEANUP_GLOBAL_RELOAD_DOC();
    EXPECT_EQ(RELOAD::NUMCHILDREN(root), 0);
    EXPECT_EQ(reports.logged("===WARNING: Leaked 1 global reload nodes==="), 1) << reports.all();
    EXPECT_EQ(reports.logged("node: \"orphan\" lost"), 1) << reports.all();
}

TEST(StatsNodes, WrittenAndReadByStatNumber) {
    // Uses a document of its own, apart from the scratch one; it is freed at the end together with
    // the nodes made here.
    RELOAD::DOC* doc = RELOAD::CREATEDOCUMENT();
    RELOAD::NODE* root = RELOAD::CREATENODE(doc, "root");
    RELOAD::SETROOTNODE(doc, root);
    STATS s;
    // Gives -3, 7, 17 and so on up to 107: distinct values, so swapped stats show, with a negative
    // one among them.
    for (int i = 0; i < 12; ++i) s.STA(i) = 10 * i - 3;
    RELOAD::NODE* node = WRITESTATSNODE(root, "stats", s);
    EXPECT_EQ(RELOAD::COUNTCHILDREN(node, "stat"), 12);
    STATS back;
    READSTATSNODE(node, back);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(back.STA(i), 10 * i - 3);
    // A missing node leaves the stats as they were: MP is stat 1 and keeps 10 * 1 - 3 = 7.
    READSTATSNODE(nullptr, back);  // nothing happens
    EXPECT_EQ(back.MP, 7);

    RELOAD::NODE* pp = WRITEPICPALNODE(root, "pp", 4, -1);
    EXPECT_EQ(RELOAD::GETCHILDNODEINT(pp, "pic"), 4);
    // Palette -1 is expressed by leaving the node out, matching how a missing palette is read.
    EXPECT_FALSE(RELOAD::GETCHILDNODEEXISTS(pp, "pal"));
    // Writing under the same name must return the existing node, and palette 0, unlike -1, is a
    // real value that gets stored.
    EXPECT_EQ(WRITEPICPALNODE(root, "pp", 5, 0), pp);  // set, not appended
    EXPECT_EQ(RELOAD::GETCHILDNODEINT(pp, "pal"), 0);
    RELOAD::NODE* xy = WRITEXYPAIRNODE(root, "xy", XYPAIR(-2, 9));
    EXPECT_EQ(RELOAD::GETCHILDNODEINT(xy, "y"), 9);
    RELOAD::FREEDOCUMENT(doc);

    ReportCatcher reports;
    EXPECT_EQ(s.STA(12), 0);
    // The assignment has to land somewhere harmless: the next check shows that HP, the first stat,
    // still holds -3.
    s.STA(-1) = 5;
    EXPECT_EQ(s.HP, -3);
    EXPECT_EQ(reports.logged("STATS.STA: invalid stat -1"), 1) << reports.all();
}
