// Slice handles, NPC references and menu handles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/game_slices.h"
#include "game/gameseams.h"
#include "scriptcommands/scriptcommands_menuhandles.h"
#include "scriptcommands/scriptcommands_npcrefs.h"
#include "scriptcommands/scriptcommands_slicehandles.h"
#include "scriptcommands/scriptcommands_testing.h"
#include "slices/shapeslices.h"
#include "slices/slices_reload.h"
#include "slices/textslice.h"
#include "storage/reload.h"

namespace cmdtest {
namespace {

// Outside a command the reports name none.
const std::string NO_COMMAND = "(no command)";

// Each slice is made under holder_, so deleting holder_ is the only clean-up the tests need. It
// goes before the base class's TearDown.
class SliceHandles : public CommandTest {
  protected:
    void TearDown() override {
        DeleteSlice(holder_);
        CommandTest::TearDown();
    }
    Slice* slice(int32_t type = slContainer) { return NewSliceOfType(type, holder_, 0); }
    // The highest index in the table. The cast comes before the subtraction, so an empty table
    // would give -1 rather than a huge unsigned number.
    int64_t ubound() const { return static_cast<int64_t>(PLOTSLICES.size()) - 1; }
    Slice* holder_ = NewSliceOfType(slContainer, nullptr, 0);
};

TEST_F(SliceHandles, HandlesCountFromOneAndTheTableGrowsByHalfPlus32) {
    ASSERT_EQ(ubound(), 64);
    std::vector<int64_t> sizes;
    // 2124 is the first handle that doesn't fit a table ending at 2123, so the loop stops just
    // after the last growth expected below.
    for (int32_t n = 1; n <= 2124; n++) {
        const int32_t h = FIND_PLOTSLICE_HANDLE(slice());
        ASSERT_EQ(h, n);
        if (sizes.empty() || sizes.back() != ubound()) sizes.push_back(ubound());
    }
    // Each growth takes the old highest index times 1.5, rounded down, plus 32: 64 gives 96 + 32 =
    // 128, and 2123 gives 3184 + 32 = 3216.
    EXPECT_EQ(sizes, (std::vector<int64_t>{64, 128, 224, 368, 584, 908, 1394, 2123, 3216}));
    EXPECT_EQ(NEXT_SLICE_HANDLE, 2125);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(SliceHandles, FreedHandlesAreTakenAgainOnlyAfterMoreThan5000Frees) {
    std::vector<Slice*> slices;
    for (int32_t n = 1; n <= 10; n++) slices.push_back(slice());
    for (Slice* sl : slices) CREATE_PLOTSLICE_HANDLE(sl);
    DeleteSlice(slices[2]);  // handle 3
    EXPECT_EQ(NUM_REUSABLE_SLICE_HANDLES, 1);
    // Handle 3 is free but isn't taken again yet, which keeps a stale handle in a script from soon
    // meaning another slice.
    EXPECT_EQ(CREATE_PLOTSLICE_HANDLE(slice()), 11);

    // 5001 counted frees in all, then the search starts from 1 again.
    std::vector<Slice*> more;
    // Handles 12 to 5010 are made here, 4999 slices. Deleting them all, with the one freed before,
    // brings the count to exactly 5000, the last value that causes no restart.
    while (NEXT_SLICE_HANDLE <= 5010) {
        more.push_back(slice());
        CREATE_PLOTSLICE_HANDLE(more.back());
    }
    for (size_t i = 0; NUM_REUSABLE_SLICE_HANDLES < 5000; i++) DeleteSlice(more[i]);
    EXPECT_EQ(CREATE_PLOTSLICE_HANDLE(slice()), 5011) << "5000 frees: no restart yet";
    DeleteSlice(slices[0]);  // handle 1, the 5001st
    // The 5001st free makes the next search start from 1 and resets the count. Handle 1 is free
    // again; 2 is still in use, so the call after this one gets 3.
    EXPECT_EQ(CREATE_PLOTSLICE_HANDLE(slice()), 1);
    EXPECT_EQ(NUM_REUSABLE_SLICE_HANDLES, 0);
    EXPECT_EQ(CREATE_PLOTSLICE_HANDLE(slice()), 3) << "the lowest free index above";
}

TEST_F(SliceHandles, FindingGivesTheSameHandleAndNullGivesNone) {
    Slice* sl = slice();
    EXPECT_EQ(FIND_PLOTSLICE_HANDLE(sl), 1);
    EXPECT_EQ(FIND_PLOTSLICE_HANDLE(sl), 1);
    EXPECT_EQ(FIND_PLOTSLICE_HANDLE(nullptr), 0);
    EXPECT_TRUE(reports_.empty()) << all_reports();
    EXPECT_EQ(CREATE_PLOTSLICE_HANDLE(nullptr), 0);
    // CREATE is for slices without a handle and gives 0 with a level 8 report for this one, where
    // FIND gives back the existing handle.
    EXPECT_EQ(CREATE_PLOTSLICE_HANDLE(sl), 0);
    const std::string addr = std::to_string(reinterpret_cast<uintptr_t>(sl));
    EXPECT_TRUE(reported(8, "create_plotslice_handle null ptr")) << all_reports();
    EXPECT_TRUE(reported(8, "Error: Container " + addr + " references plotslices(1) which has " + addr))
        << all_reports();
    // The failed calls used up no number.
    EXPECT_EQ(NEXT_SLICE_HANDLE, 2);
}

TEST_F(SliceHandles, RestoringASavedTreeKeepsItsHandlesWithinReason) {
    RELOAD::DOC* doc = RELOAD::CREATEDOCUMENT();
    struct Case {
        int32_t saved;
        int32_t restored;  // 0: none
    };
    // Only a saved handle of a reasonable size is restored. 0 means that none was saved, and the
    // huge and the negative number are dropped instead of being used as an index into the table.
    for (const Case& c : {Case{500, 500}, Case{0, 0}, Case{2000000000, 0}, Case{-4, 0}}) {
        SCOPED_TRACE(c.saved);
        RELOAD::NODE* node = RELOAD::CREATENODE(doc, "slice");
        RELOAD::SETCHILDNODE(node, "type", std::string("Container"));
        RELOAD::SETCHILDNODE(node, "tableslot_handle", static_cast<int64_t>(c.saved));
        Slice* sl = slice();
        SliceLoadFromNode(sl, node, true);
        EXPECT_EQ(sl->TableSlot, c.restored);
        if (c.restored) {
            EXPECT_EQ(PLOTSLICES[c.restored], sl);
        }
        RELOAD::FREENODE(node);
    }
    EXPECT_EQ(ubound(), 782) << "500 * 1.5 + 32, and nothing for the dropped ones";
    // Restoring puts a slice at its saved index without moving the point from which new handles
    // are given.
    EXPECT_EQ(NEXT_SLICE_HANDLE, 1);
    RELOAD::FREEDOCUMENT(doc);
}

TEST_F(SliceHandles, Checks) {
    Slice* sprite = slice(slSprite);
    Slice* text = slice(slText);
    SET_PLOTSLICE_HANDLE(sprite, 3);
    SET_PLOTSLICE_HANDLE(text, 4);
    EXPECT_FALSE(VALID_PLOTSLICE(0, 5));
    EXPECT_FALSE(VALID_PLOTSLICE(65, 5));
    // 64 is the last index of the table, so it is in range but empty and counts as deleted,
    // whereas 65 lies past the end and is invalid.
    EXPECT_FALSE(VALID_PLOTSLICE(70 - 6, 5));
    // Level 0 asks for no report, which is why five calls lead to only three entries in want.
    EXPECT_FALSE(VALID_PLOTSLICE(70, 0));
    EXPECT_TRUE(VALID_PLOTSLICE(3, 5));
    const std::vector<Report> want = {
        {NO_COMMAND + ": invalid slice handle 0", 5},
        {NO_COMMAND + ": invalid slice handle 65", 5},
        {NO_COMMAND + ": slice handle 64 has already been deleted", 5},
    };
    ASSERT_EQ(reports_.size(), want.size()) << all_reports();
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(reports_[i].text, want[i].text);
        EXPECT_EQ(reports_[i].level, want[i].level);
    }
    reports_.clear();

    struct Typed {
        // The typed checks share one signature, handle and report level, so a single loop can run
        // them all through this pointer.
        bool (*check)(int32_t, int32_t);
        int32_t handle;
        const char* mismatch;  // null: passes
    };
    const Typed typed[] = {
        {VALID_PLOTSPRITE, 3, nullptr},          {VALID_PLOTRECT, 3, " is not a rect"},
        {VALID_PLOTTEXTSLICE, 3, " is not text"}, {VALID_PLOTTEXTSLICE, 4, nullptr},
        {VALID_PLOTELLIPSE, 4, " is not an ellipse"}, {VALID_PLOTLINESLICE, 4, " is not a line"},
        {VALID_PLOTGRIDSLICE, 4, " is not a grid"},   {VALID_PLOTSELECTSLICE, 4, " is not a select"},
        {VALID_PLOTSCROLLSLICE, 4, " is not a scroll"}, {VALID_PLOTPANELSLICE, 4, " is not a panel"},
        {VALID_PLOTSPRITE, 4, " is not a sprite"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.mismatch ? t.mismatch : "passes");
        reports_.clear();
        EXPECT_EQ(t.check(t.handle, 5), t.mismatch == nullptr);
        if (!t.mismatch) {
            EXPECT_TRUE(reports_.empty()) << all_reports();
        } else {
            EXPECT_TRUE(reported(5, NO_COMMAND + ": slice handle " + std::to_string(t.handle) + t.mismatch))
                << all_reports();
        }
    }
    // Type data missing: an engine fault, level 8 whatever the level asked.
    void* data = text->SliceData;
    text->SliceData = nullptr;
    reports_.clear();
    EXPECT_FALSE(VALID_PLOTTEXTSLICE(4, 2));
    EXPECT_TRUE(reported(8, NO_COMMAND + ": text slice handle 4 has null data")) << all_reports();
    text->SliceData = data;
    EXPECT_FALSE(VALID_SPRITESLICE_DAT(nullptr));
    EXPECT_TRUE(reported(8, "null slice ptr in valid_spriteslice_dat")) << all_reports();
}

TEST_F(SliceHandles, ResizeChecks) {
    Slice* text = slice(slText);
    Slice* map = slice(slMap);
    Slice* covering = slice(slContainer);
    Slice* filling = slice(slContainer);
    SET_PLOTSLICE_HANDLE(text, 3);
    SET_PLOTSLICE_HANDLE(map, 5);
    SET_PLOTSLICE_HANDLE(covering, 6);
    SET_PLOTSLICE_HANDLE(filling, 7);
    covering->CoverChildren = COVERHORIZ;
    filling->Fill = YES;
    filling->FillMode = SLICEFILLHORIZ;
    // horiz_ok and vert_ok say which directions the caller accepts even though the slice covers
    // its children or fills its parent that way. Slice 6 covers horizontally, so it passes with
    // horiz_ok alone and fails with vert_ok alone. Text without wrap and maps aren't helped by
    // these flags. Problems of type have level 5, covering and filling level 2.
    struct Case {
        int32_t handle;
        bool horiz_ok, vert_ok, accepted;
        int32_t level;
        std::string reason;
    };
    const Case cases[] = {
        {3, false, false, false, 5, "Text slice handle 3 cannot be resized, unless wrap is enabled"},
        {5, true, true, false, 5, "Map slice handle 5 cannot be resized, due to its type"},
        {6, false, true, false, 2, "Container slice handle 6 cannot be resized while Covering Children"},
        {6, true, false, true, 0, ""},
        {7, true, false, true, 0, ""},
        {7, false, true, false, 2, "Container slice handle 7 cannot be resized while Filling Parent"},
        {9, true, true, false, 5, "slice handle 9 has already been deleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.handle) + " " + c.reason);
        reports_.clear();
        EXPECT_EQ(VALID_RESIZEABLE_SLICE(c.handle, c.horiz_ok, c.vert_ok), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(reports_.empty()) << all_reports();
        } else {
            EXPECT_TRUE(reported(c.level, NO_COMMAND + ": " + c.reason)) << all_reports();
        }
    }
    text->TextData()->Wrap = YES;
    EXPECT_TRUE(VALID_RESIZEABLE_SLICE(3, false, false));
    filling->FillMode = SLICEFILLFULL;
    // Filling in both directions needs both flags, so horiz_ok alone no longer does.
    EXPECT_FALSE(VALID_RESIZEABLE_SLICE(7, true, false));
    EXPECT_TRUE(VALID_RESIZEABLE_SLICE(7, true, true));
}

TEST_F(SliceHandles, RectanglesForScripts) {
    Slice* rect = slice(slRectangle);
    Slice* other = slice(slEllipse);
    SET_PLOTSLICE_HANDLE(rect, 3);
    SET_PLOTSLICE_HANDLE(other, 4);
    // The third argument is the background colour. The same call on an ellipse or on an empty
    // handle is reported at level 5.
    CHANGE_RECT_PLOTSLICE(3, -2, 17, -99, -3, -1, 0, -3);
    EXPECT_EQ(rect->RectData()->BgCol, 17);
    CHANGE_RECT_PLOTSLICE(4, -2, 17, -99, -3, -1, 0, -3);
    EXPECT_TRUE(reported(5, NO_COMMAND + ": Ellipse is not a rect")) << all_reports();
    CHANGE_RECT_PLOTSLICE(9, -2, 17, -99, -3, -1, 0, -3);
    EXPECT_TRUE(reported(5, NO_COMMAND + ": slice handle 9 has already been deleted")) << all_reports();
}

TEST_F(SliceHandles, TheMapCodeAsksSilently) {
    SET_PLOTSLICE_HANDLE(slice(), 3);
    // The form without a level answers just yes or no. The map code can use it on handles that may
    // be gone without causing reports.
    EXPECT_TRUE(VALID_PLOTSLICE(3));
    EXPECT_FALSE(VALID_PLOTSLICE(4));
    EXPECT_FALSE(VALID_PLOTSLICE(0));
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

// ---- NPC references ----

class NpcReferences : public CommandTest {
  protected:
    // An NPC holds its definition number plus one, so 3 is definition 2 and 0 is an unused slot.
    // The negative of that marks a disabled NPC: -4 is definition 3. Five definitions make 0 to 4
    // the valid IDs.
    void SetUp() override {
        CommandTest::SetUp();
        NPCS.resize(5);
        NPC[4].ID = 3;   // definition 2
        NPC[9].ID = 3;
        NPC[11].ID = -4;  // definition 3, disabled
    }
};

TEST_F(NpcReferences, LenientLookup) {
    struct Case {
        int32_t ref, copy, slot;
    };
    // A negative reference names a slot directly, -1 for slot 0 down to -300 for slot 299, and is
    // accepted even if the slot is empty or the NPC disabled. Others are definition numbers, with
    // copy choosing among the matching NPCs in slot order. Definition 3 isn't found because its
    // one NPC is disabled. INT32_MIN has no positive counterpart in 32 bits and must give -1.
    const Case cases[] = {{-1, 0, 0}, {-300, 0, 299}, {-301, 0, -1}, {2, 0, 4}, {2, 1, 9}, {2, 2, -1},
                          {3, 0, -1}, {5, 0, -1}, {-12, 0, 11}, {INT32_MIN, 0, -1}};
    for (const Case& c : cases) EXPECT_EQ(GETNPCREF(c.ref, c.copy), c.slot) << c.ref << " copy " << c.copy;
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(NpcReferences, CheckedLookups) {
    struct Case {
        int32_t (*lookup)(int32_t, int32_t);
        int32_t ref, want;
        std::string report;  // "" none
    };
    // GET_VALID_NPC gives a slot and GET_VALID_NPC_ID a definition number. Unlike GETNPCREF, both
    // refuse the empty slot 0. A disabled NPC is accepted through its slot: -12 gives slot 11, or
    // definition 3 worked out from -4. Definition 4 passes the ID check although no NPC uses it.
    const Case cases[] = {
        {GET_VALID_NPC, -1, -1, ": invalid npc reference -1 (maybe the NPC was deleted?)"},
        {GET_VALID_NPC, -301, -1, ": invalid npc reference -301 (maybe the NPC was deleted?)"},
        {GET_VALID_NPC, -12, 11, ""},
        {GET_VALID_NPC, 3, -1, ": invalid npc reference; no NPCs of ID 3 exist"},
        {GET_VALID_NPC, 2, 4, ""},
        {GET_VALID_NPC, 40, -1, ": invalid npc reference; no NPCs of ID 40 exist"},
        {GET_VALID_NPC_ID, 7, -1, ": invalid NPC ID 7"},
        {GET_VALID_NPC_ID, 4, 4, ""},
        {GET_VALID_NPC_ID, -12, 3, ""},
        {GET_VALID_NPC_ID, -1, -1, ": invalid NPC reference -1 (maybe the NPC was deleted?)"},
        {GET_VALID_NPC_ID, -301, -1, ": invalid NPC reference -301"},
        {GET_VALID_NPC_ID, INT32_MIN, -1, ": invalid NPC reference -2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ref) + c.report);
        reports_.clear();
        EXPECT_EQ(c.lookup(c.ref, 3), c.want);
        if (c.report.empty()) {
            EXPECT_TRUE(reports_.empty()) << all_reports();
        } else {
            EXPECT_TRUE(reported(3, NO_COMMAND + c.report)) << all_reports();
        }
    }
    NPCS.resize(8);
    EXPECT_EQ(GET_VALID_NPC_ID(7, 4), 7) << "no instance needed";
    // Reference -21 is slot 20. Its -40 would mean definition 39, past the 8 that exist now, so
    // the number is checked even for a disabled NPC.
    NPC[20].ID = -40;
    EXPECT_EQ(GET_VALID_NPC_ID(-21, 4), -1);
    EXPECT_TRUE(reported(4, NO_COMMAND + ": NPC reference -21 is for a disabled NPC with invalid ID -40 (the map "
                                         "must be incompletely loaded)"))
        << all_reports();
}

// ---- Menu handles ----

class MenuHandles : public CommandTest {
  protected:
    void TearDown() override {
        MENUS.clear();
        MSTATES.clear();
        TOPMENU = -1;
        CommandTest::TearDown();
    }
    // Opens a menu of that definition with those captions on top of the stack,
    // as the menu stack does: pushed, then given its handles.
    MENUDEF& open(int32_t record, const std::vector<std::string>& captions = {}) {
        auto menu = std::make_unique<MENUDEF>();
        menu->RECORD = record;
        for (const std::string& c : captions) APPEND_MENU_ITEM(*menu, c);
        // The menu itself is on the heap, so the reference returned stays good when a later open
        // makes the vector move its pointers.
        MENUS.push_back(std::move(menu));
        MSTATES.emplace_back();
        TOPMENU = static_cast<int32_t>(MENUS.size()) - 1;
        ASSIGN_MENU_HANDLES(*MENUS.back());
        return *MENUS.back();
    }
    void close(int32_t slot) {
        // Both vectors are cut at the same place, since a menu and its state share an index. Menus
        // above move down by one slot but keep their handles.
        MENUS.erase(MENUS.begin() + slot);
        MSTATES.erase(MSTATES.begin() + slot);
        TOPMENU--;
    }
};

TEST_F(MenuHandles, HandlesAreNeverGivenTwice) {
    MENUDEF& a = open(1, {"x", "y", "z"});
    // Copied as numbers because close(0) destroys the menu that a refers to.
    const int32_t first = a.HANDLE, first_item = a.ITEMS[0]->HANDLE;
    MENUDEF& b = open(2, {"w"});
    // Menus and items count separately: the second menu gets the next menu handle, while its item
    // follows the three items of the first menu.
    EXPECT_EQ(b.HANDLE, first + 1);
    EXPECT_EQ(a.ITEMS[1]->HANDLE, first_item + 1);
    EXPECT_EQ(a.ITEMS[2]->HANDLE, first_item + 2);
    EXPECT_EQ(b.ITEMS[0]->HANDLE, first_item + 3);
    close(0);
    MENUDEF& again = open(1, {"x"});
    EXPECT_EQ(again.HANDLE, first + 2);
    EXPECT_EQ(again.ITEMS[0]->HANDLE, first_item + 4);
    EXPECT_EQ(FIND_MENU_HANDLE(first), -1) << "closed";
    // With slot 0 closed, the second menu moved down to it and the new one sits in slot 1.
    EXPECT_EQ(FIND_MENU_HANDLE(first + 2), 1);
    EXPECT_EQ(FIND_MENU_HANDLE(0), -1);
}

TEST_F(MenuHandles, FindingMenusAndItems) {
    open(5, {"a"});
    open(5, {"b"});
    open(7, {"Same", "one", "same", "x", "same"});
    open(5, {"same"});
    EXPECT_EQ(FIND_MENU_ID(5), 3) << "the topmost copy";
    EXPECT_EQ(FIND_MENU_ID(7), 2);
    EXPECT_EQ(FIND_MENU_ID(9), -1);

    // The search starts at the given item and minds upper and lower case, so it passes over "Same"
    // in slot 0 and finds slot 2. Starting at 5, past the last item, gives -1.
    EXPECT_EQ(FIND_MENU_ITEM_SLOT_BY_STRING(2, "same", 0, false), 2);
    EXPECT_EQ(FIND_MENU_ITEM_SLOT_BY_STRING(2, "same", 3, false), 4);
    EXPECT_EQ(FIND_MENU_ITEM_SLOT_BY_STRING(2, "SAME", 0, false), -1);
    EXPECT_EQ(FIND_MENU_ITEM_SLOT_BY_STRING(2, "same", 5, false), -1);

    const int32_t item = MENU_ITEM_HANDLE_BY_SLOT(2, 1, false);
    EXPECT_NE(item, 0);
    // Start values that no lookup would give, so the checks below show that the menu slot was
    // really written.
    int32_t menuslot = -9, mislot = -9;
    EXPECT_EQ(FIND_MENU_ITEM_HANDLE(item, menuslot), 1);
    EXPECT_EQ(menuslot, 2);
    MENUDEFITEM* mi = nullptr;
    EXPECT_TRUE(VALID_MENU_ITEM_HANDLE_PTR(item, mi, menuslot, mislot));
    EXPECT_EQ(mi, MENUS[2]->ITEMS[1]);
    // A bad menu slot or item slot gives 0, which is no valid handle, and no report.
    EXPECT_EQ(MENU_ITEM_HANDLE_BY_SLOT(-1, 0, false), 0);
    EXPECT_EQ(MENU_ITEM_HANDLE_BY_SLOT(2, 5, false), 0);
    EXPECT_EQ(MENU_ITEM_HANDLE_BY_SLOT(4, 0, false), 0);
    EXPECT_TRUE(reports_.empty()) << all_reports();

    // A hidden item: disabled and set to hide when disabled.
    MENUDEFITEM* hidden = MENUS[2]->ITEMS[2];
    hidden->BASE.DISABLED = YES;
    hidden->HIDE_IF_DISABLED = YES;
    // With the last argument true, hidden items count as absent: the handle lookup gives 0 and the
    // caption search moves on from slot 2 to slot 4.
    EXPECT_EQ(MENU_ITEM_HANDLE_BY_SLOT(2, 2, true), 0);
    EXPECT_EQ(FIND_MENU_ITEM_SLOT_BY_STRING(2, "same", 0, true), 4);
}

TEST_F(MenuHandles, BadHandlesAreReported) {
    open(5, {"a"});
    // Set to 7 so that the -1 seen after each failed check must come from the check itself;
    // callers can't go on with an old slot.
    int32_t menuslot = 7, mislot = 7;
    MENUDEFITEM* mi = nullptr;
    EXPECT_FALSE(VALID_MENU_HANDLE(999, menuslot));
    EXPECT_EQ(menuslot, -1);
    EXPECT_FALSE(VALID_MENU_ITEM_HANDLE(-5, menuslot, mislot));
    EXPECT_EQ(mislot, -1);
    EXPECT_FALSE(VALID_MENU_ITEM_HANDLE_PTR(0, mi, menuslot, mislot));
    EXPECT_EQ(mi, nullptr);
    EXPECT_TRUE(reported(5, NO_COMMAND + ": Invalid menu handle 999")) << all_reports();
    EXPECT_TRUE(reported(5, NO_COMMAND + ": invalid menu item handle -5")) << all_reports();
    EXPECT_TRUE(reported(5, NO_COMMAND + ": invalid menu item handle 0")) << all_reports();
    EXPECT_TRUE(VALID_MENU_HANDLE(MENUS[0]->HANDLE, menuslot));
    EXPECT_EQ(menuslot, 0);
}

}  // namespace
}  // namespace cmdtest
