// Shop stock: the counts a shop remembers and how they follow changes of the
// game's data, the raw stuff array at both record lengths, and the tree form.
#include <gtest/gtest.h>

#include <cstring>

#include "game/menustuf_shop.h"
#include "gamedata/shops.h"
#include "shop_testing.h"

namespace {

using shoptest::Def;
using shoptest::FixtureGame;

// Checks the counts INITIALIZE_STOCK keeps per shop and place, and the two loaders that read stuff
// records. A stored count is what is left + 1: 1 is sold out, 0 is nothing recorded and -1 is
// unlimited. Beside it ORIGINAL_STOCK keeps the type, id and initial stock the count was made
// from, and a later call sets these against the data to carry purchases over or start again. The
// arrays are sized when a game is opened, so a test opens one before touching them.
class ShopStockTest : public shoptest::ShopTest {};

TEST_F(ShopStockTest, CountsFollowTheDataAndNeverFallBelowSoldOut) {
    open(shop_game());
    struct Step {
        const char* what;
        int32_t type, id, initial;
        int purchases;  // before this count
        int32_t want;
    };
    // The steps share one place and build on each other. After two purchases the count is 2;
    // raising the data from 3 to 5 adds 2 and gives 4; lowering it to 0 would give 4 - 5 = -1,
    // which is held at 1, sold out, and so not mistaken for unlimited.
    const Step steps[] = {
        {"first count of 3", 0, 0, 3, 0, 4},
        {"two purchases", 0, 0, 3, 2, 2},
        {"data raised to 5", 0, 0, 5, 0, 4},
        {"data lowered to 0", 0, 0, 0, 0, 1},
        {"another item in the slot", 0, 7, 2, 0, 3},
        {"the same item again", 0, 7, 2, 0, 3},
        {"a hero of that id", 1, 7, 2, 0, 3},
        // A count is kept as what is left + 1, held at the range's top.
        {"an initial stock at the range's top", 0, 8, INT32_MAX, 0, INT32_MAX},
    };
    for (const Step& s : steps) {
        // A purchase is played by taking 1 off the stored count.
        for (int p = 0; p < s.purchases; ++p) GAM.STOCK[1][4] -= 1;
        EXPECT_EQ(INITIALIZE_STOCK(1, 4, s.type, s.id, s.initial), s.want) << s.what;
        const ORIGINALSTOCK& o = GAM.ORIGINAL_STOCK[1][4];
        EXPECT_EQ(o.THINGTYPE, s.type) << s.what;
        EXPECT_EQ(o.THINGID, s.id) << s.what;
        EXPECT_EQ(o.STOCK, s.initial) << s.what;
    }
}

TEST_F(ShopStockTest, UnlimitedStockStaysUnlimited) {
    open(shop_game());
    EXPECT_EQ(INITIALIZE_STOCK(0, 2, 0, 3, -1), -1);
    EXPECT_EQ(INITIALIZE_STOCK(0, 2, 0, 3, -1), -1);
    // A limited slot made unlimited starts again.
    EXPECT_EQ(INITIALIZE_STOCK(0, 5, 0, 3, 3), 4);
    // Two sold. Neither this 2 nor the -1 after it may leak into the limited count that follows,
    // which is 4 again.
    GAM.STOCK[0][5] = 2;
    EXPECT_EQ(INITIALIZE_STOCK(0, 5, 0, 3, -1), -1);
    EXPECT_EQ(INITIALIZE_STOCK(0, 5, 0, 3, 3), 4) << "and back to limited";
}

TEST_F(ShopStockTest, AResetLeavesNothingRecorded) {
    open(shop_game());
    ASSERT_EQ(GAM.STOCK.size(), 3u);
    ASSERT_EQ(GAM.ORIGINAL_STOCK.size(), 3u);
    for (size_t shop = 0; shop < 3; ++shop)
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(GAM.STOCK[shop][i], 0);
            // Type -1 matches no real thing. Were it 0, item 0 would look already recorded with an
            // initial stock of 0, and the count would become 0 + 3 = 3, two left.
            EXPECT_EQ(GAM.ORIGINAL_STOCK[shop][i].THINGTYPE, -1);
        }
    // Item 0 with a stock of 3 is counted from nothing: three left, not two.
    EXPECT_EQ(INITIALIZE_STOCK(2, 0, 0, 0, 3), 4);
}

TEST_F(ShopStockTest, PlacesOutsideTheArraysAreUnlimitedAndTouchNothing) {
    open(shop_game());
    // Gives the arrays one real entry, so the comparison below is not between blank tables alone.
    INITIALIZE_STOCK(0, 0, 0, 1, 3);
    const auto stock = GAM.STOCK;
    std::vector<ORIGINALSTOCK> before;
    for (const auto& shop : GAM.ORIGINAL_STOCK) before.insert(before.end(), shop.begin(), shop.end());
    struct Case {
        int32_t shop, idx;
    };
    // Valid places are 0 to 49 and valid shops 0 to 2, so the cases take both edges.
    for (const Case c : {Case{0, 60}, Case{0, 50}, Case{0, -1}, Case{3, 0}, Case{-1, 0}}) {
        EXPECT_EQ(INITIALIZE_STOCK(c.shop, c.idx, 0, 1, 3), -1) << c.shop << "/" << c.idx;
        EXPECT_EQ(STOCK_ENTRY(c.shop, c.idx), nullptr);
    }
    EXPECT_EQ(GAM.STOCK, stock);
    std::vector<ORIGINALSTOCK> after;
    for (const auto& shop : GAM.ORIGINAL_STOCK) after.insert(after.end(), shop.begin(), shop.end());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), after.size() * sizeof(ORIGINALSTOCK)), 0);
}

// Stuff slot s of shop n: record 50 n + s.
void stuff(FixtureGame& g, int shop, int slot, int item, int stock, int idxword = 0) {
    // Word 37 is the stock index + 1; 0 means the slot's own index.
    g.record(Def::stf, 50 * shop + slot).word(17, 0).word(18, item).word(19, stock).word(37, idxword);
}

TEST_F(ShopStockTest, TheRawArrayAtTheEnginesRecordLength) {
    const int32_t c = CURBINSIZE(1) / 2;
    ASSERT_EQ(c, 42);
    struct Case {
        const char* what;
        int binsize1;  // 0: binsize.bin without entry 1
    };
    for (const Case cs : {Case{"without entry 1 (64 bytes)", 0}, Case{"100-byte records", 100}}) {
        FixtureGame g = shop_game();
        if (cs.binsize1 == 0)
            g.binsize.resize(1);
        else
            g.binsize[1] = static_cast<int16_t>(cs.binsize1);
        // Shop 2, slot 3 is record 103; every word but the name is its own number + 1000.
        qeltest::WordRecord r = g.record(Def::stf, 103);
        // Runs past the 42 words the array keeps per slot, so the 100-byte case also shows words
        // 42 to 49 being dropped.
        for (int w = 17; w < 50; ++w) r.word(w, 1000 + w);
        r.word(37, 0);
        stuff(g, 2, 0, 5, 1, 0);
        stuff(g, 2, 1, 5, 1, 6);
        open(g);
        // The -7 fill exposes a word the loader leaves unwritten: words past the record's end have
        // to come back as 0.
        std::vector<int32_t> a(50 * c, -7);
        LOADSHOPSTUF(a, 2);
        const int32_t* slot3 = &a[3 * c];
        const int reach = cs.binsize1 == 0 ? 32 : 42;
        for (int w = 17; w < 42; ++w) {
            // Word 37 is stored as 0 and comes back as slot 3 + 1 = 4. A 64-byte record ends after
            // word 31, so later words read as 0.
            const int32_t want = w == 37 ? 4 : w < reach ? 1000 + w : 0;
            EXPECT_EQ(slot3[w], want) << cs.what << " word " << w;
        }
        EXPECT_EQ(a[0 * c + 37], 1) << cs.what << ": word 37 of 0 is the slot's own";
        EXPECT_EQ(a[1 * c + 37], cs.binsize1 == 0 ? 2 : 6) << cs.what << ": a stored word 37 of 6 (past a 64-byte record)";
        EXPECT_EQ(a[49 * c + 37], 50) << cs.what << ": a missing record";
        EXPECT_EQ(a[49 * c + 18], 0) << cs.what;
    }
}

TEST_F(ShopStockTest, TheTreeFormSharesIndexesByWord37) {
    FixtureGame g = shop_game();
    // Word 16 is the number of the last slot, so 3 makes four slots.
    g.record(Def::sho, 1).word(16, 3);
    stuff(g, 1, 0, 4, 2, 0);   // own index 0
    stuff(g, 1, 1, 4, 5, 0);   // own index 1
    stuff(g, 1, 2, 6, 3, 6);   // index 5
    stuff(g, 1, 3, 6, 3, 6);   // index 5 too
    open(g);
    RELOAD::DOC* doc = RELOAD::CREATEDOCUMENT();
    RELOAD::NODE* list = RELOAD::CREATENODE(doc, "stuff_list");
    RELOAD::SETROOTNODE(doc, list);
    LOAD_SHOP_STUFF(1, list);
    std::vector<RELOAD::NODE*> slots;
    for (RELOAD::NODE* s = RELOAD::FIRSTCHILD(list); s; s = RELOAD::NEXTSIBLING(s)) slots.push_back(s);
    ASSERT_EQ(slots.size(), 4u);
    // Slots 0 and 1 hold the same item but keep separate counts, since a count belongs to an index
    // and not to an item.
    EXPECT_EQ(INITIALIZE_STOCK(1, slots[0]), 3);
    EXPECT_EQ(INITIALIZE_STOCK(1, slots[1]), 6);
    EXPECT_EQ(INITIALIZE_STOCK(1, slots[2]), 4);
    GAM.STOCK[1][5] = 2;  // a purchase from slot 2 ...
    // Slot 3 has the same item and initial stock as slot 2, so it takes the shared count of 2 as
    // it stands instead of starting at 4.
    EXPECT_EQ(INITIALIZE_STOCK(1, slots[3]), 2) << "... is one fewer in slot 3";
    EXPECT_EQ(GAM.STOCK[1][0], 3);
    EXPECT_EQ(GAM.STOCK[1][1], 6);
    EXPECT_EQ(GAM.ORIGINAL_STOCK[1][5].THINGID, 6);
    EXPECT_EQ(GAM.ORIGINAL_STOCK[1][5].THINGTYPE, 0);
    RELOAD::FREEDOCUMENT(doc);
}

}  // namespace
