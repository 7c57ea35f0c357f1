// The slice editor's collections in a temporary WORKINGDIR: the engine codes
// each group allows, the collection files by group and number, saving and
// deleting on leaving, the save question, exporting, loading collections
// that hold special slices, the change test, and damaged input. Collection
// files are written by the fixture toolkit from the slice format.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/errors.h"
#include "foundation/paths.h"
#include "slices/sourceslices.h"
#include "sliceedit_testing.h"
#include "support/scoped.h"
#include "support/slice_nodes.h"

using namespace tooltest;
using qeltest::ReloadNode;

namespace {

// Runs the real slice editor on collection files in a temporary folder and checks what is left on
// disk, in the tree and in the list of dialogs. Most tests keep one order: write the files, set
// the canned answers (choices, yes, filename_answer, browse_answer), queue the key ticks, and only
// then call SLICE_EDITOR, which plays that queue until the queued exit. The dialogs are recorded
// as text in asked, so a surplus or missing question shows up as well as a wrong one. Some tests
// skip the keys and call the editor's own functions on a SLICEEDITSTATE they fill by hand.
constexpr int scF2 = 60;

// A Container holding the given children.
ReloadNode collection(std::vector<ReloadNode> children) {
    ReloadNode root = qeltest::slice_node("Container", 0, 0, 0, 320, 200);
    // An empty list gives a bare root, a readable collection with nothing in it.
    if (!children.empty()) qeltest::with_children(root, std::move(children));
    return root;
}
// Only x varies, so that a test can tell which rectangle is left after a deletion: rect(7) is
// recognised by its X of 7.
ReloadNode rect(int x = 1) { return qeltest::rect_node(0, x, 2, 30, 40, 5); }

class Collections : public SliceEditorTest {
  protected:
    // The rows are built on the first tick, so input starts with the second.
    void opens_and_rows_built() {
        opens();
        m.quiet();
    }
    // Sets up the group on a fresh state and returns its codes in list order, so comparing the
    // result checks the order as well as the contents. The file name has to be set before the
    // setup call, which reads it for group -1.
    std::vector<int32_t> allowed(int32_t group, const std::string& file = "") {
        SLICEEDITSTATE ses;
        ses.COLLECTION_FILE = file;
        INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, group);
        std::vector<int32_t> codes;
        for (const SPECIALLOOKUPCODE& c : ses.SPECIALCODES) {
            // A code of 0 marks the unused entry of a list without codes. Without this skip, group
            // 0 would give {0} instead of {}.
            if (c.CODE == 0) continue;
            codes.push_back(c.CODE);
            EXPECT_EQ(c.CAPTION, SLICELOOKUPCODENAME(c.CODE));
        }
        return codes;
    }
    // The tree of a collection file, loaded into a slice the fixture keeps.
    Slice* load(const std::string& path) {
        // A failed load is reported here but the test goes on with the slice as it is, so a caller
        // asserts the number of children before it follows a child pointer.
        Slice* sl = keep(NewSlice(nullptr));
        EXPECT_TRUE(SliceLoadFromFile(sl, path)) << path;
        return sl;
    }
    // Every file of the working folder with its bytes.
    std::map<std::string, std::vector<uint8_t>> folder() const {
        // Keyed by file name, so two snapshots are equal exactly when the same names hold the same
        // bytes, whatever order the folder is listed in.
        std::map<std::string, std::vector<uint8_t>> out;
        for (const auto& entry : std::filesystem::directory_iterator(workdir.path()))
            out[entry.path().filename().string()] = qeltest::read_file(entry.path().string());
        return out;
    }
    // The save question word for word as the dialog hook records it. The file is named the way the
    // editor shows it: the bare name when the test has moved into the working folder with
    // InFolder, the full path otherwise.
    static std::string question(const std::string& file) {
        return "choice: Slice collection modified.\nSave before leaving, overwriting " + file +
               "? | Yes No | default 0 esc -1";
    }
};

// ---- Allowed codes -------------------------------------------------------------------------

TEST_F(Collections, EachGroupAllowsItsOwnEngineCodesInTheirOrder) {
    struct Case {
        int32_t group;
        std::string file;
        std::vector<int32_t> codes;
    };
    // Group -1 picks its codes by file name. A folder in front makes no difference, but case does:
    // "Thingbrowser.slice" gets none. Group 0 gets none even with the name of a file known to
    // group -1.
    const Case cases[] = {
        {-1, "thingbrowser.slice", {-200, -102008, -102014, -205, -202, -204, -206, -203, -207, -208}},
        {-1, "/engine/data/thingbrowser.slice", {-200, -102008, -102014, -205, -202, -204, -206, -203, -207, -208}},
        {-1, "choose_rpg.slice", {-100}},
        {-1, "prompt_for_string.slice", {-300, -301}},
        {-1, "Thingbrowser.slice", {}},
        {-1, "other.slice", {}},
        {-1, "", {}},
        {0, "thingbrowser.slice", {}},
        {1, "", {-102010, -102011, -102012, -102013, -102014}},
        {2, "", {-102008, -102014}},
        {3, "", {-102004, -102003, -102000, -102001, -102002, -102005, -102006, -102007, -102009, -102028}},
        {4, "", {-102008}},
        {5, "", {-102015, -102016, -102017, -102018}},
        {6, "", {-102008, -102014}},
        {7, "", {-102008, -102014}},
        {21, "", {-102019, -102020, -102023, -102024, -102021, -102022, -102025, -102026}},
        {8, "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(allowed(c.group, c.file), c.codes) << c.group << " " << c.file;
    // The plank code, by group.
    for (int32_t group : {1, 2, 6, 7}) EXPECT_FALSE(LOOKUP_CODE_FORBIDDEN([&] {
        SLICEEDITSTATE ses;
        INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, group);
        return ses.SPECIALCODES;
    }(), -102014)) << group;
    // Group 0 has no codes at all, while 3 and 4 have codes of their own but not this one; both
    // ways of lacking it must forbid it.
    for (int32_t group : {0, 3, 4}) EXPECT_TRUE(LOOKUP_CODE_FORBIDDEN([&] {
        SLICEEDITSTATE ses;
        INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, group);
        return ses.SPECIALCODES;
    }(), -102014)) << group;
}

TEST_F(Collections, KindLimitsAreStoredAsTheirNumbers) {
    SLICEEDITSTATE ses;
    ses.COLLECTION_FILE = "thingbrowser.slice";
    INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, -1);
    std::vector<int32_t> limits;
    for (const SPECIALLOOKUPCODE& c : ses.SPECIALCODES) limits.push_back(c.KINDLIMIT);
    // These line up one to one with the thingbrowser codes of the test before: -200 has limit 6,
    // -102014 has 4, and the last three, -203, -207 and -208, have 5.
    EXPECT_EQ(limits, (std::vector<int32_t>{6, 0, 4, 0, 0, 0, 0, 5, 5, 5}));
    ses.COLLECTION_FILE = "";
    // The state is used again on purpose. The setup must start its list afresh: ten limits are
    // expected here, not these ten behind the ten of the thing browser.
    INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, 3);
    limits.clear();
    for (const SPECIALLOOKUPCODE& c : ses.SPECIALCODES) limits.push_back(c.KINDLIMIT);
    EXPECT_EQ(limits, (std::vector<int32_t>{1, 2, 3, 3, 3, 0, 0, 0, 0, 0}));
    INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, 21);
    // Positions follow the order of group 21's codes: entry 2 is -102023 and entry 4 is -102021.
    EXPECT_EQ(ses.SPECIALCODES[2].KINDLIMIT, 2);
    EXPECT_EQ(ses.SPECIALCODES[4].KINDLIMIT, 4);
}

TEST_F(Collections, TheCodeListAndItsSearches) {
    SLICEEDITSTATE ses;
    INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, 0);
    ASSERT_EQ(ses.SPECIALCODES.size(), 1u) << "one unused entry";
    EXPECT_EQ(ses.SPECIALCODES[0].CODE, 0);
    // The first append overwrites the entry with code 0 and the second makes the list grow, so -5
    // lands at position 0, -6 at position 1, and the size is 2 rather than 3.
    APPEND_SPECIALCODE(ses, -5, 3);
    APPEND_SPECIALCODE(ses, -6, 0);
    ASSERT_EQ(ses.SPECIALCODES.size(), 2u) << "the unused entry is filled first";
    EXPECT_EQ(ses.SPECIALCODES[0].CODE, -5);
    EXPECT_EQ(ses.SPECIALCODES[0].KINDLIMIT, 3);
    EXPECT_EQ(FIND_SPECIAL_LOOKUP_CODE(ses.SPECIALCODES, -6), 1);
    EXPECT_EQ(FIND_SPECIAL_LOOKUP_CODE(ses.SPECIALCODES, -7), -1);
    // Code 0 and positive codes are not found in the list, yet the checks below do not forbid
    // them. Only a negative code missing from the list is forbidden, so "not found" alone must not
    // be taken to mean "forbidden".
    EXPECT_EQ(FIND_SPECIAL_LOOKUP_CODE(ses.SPECIALCODES, 0), -1);
    EXPECT_EQ(FIND_SPECIAL_LOOKUP_CODE(ses.SPECIALCODES, 5), -1);
    EXPECT_FALSE(LOOKUP_CODE_FORBIDDEN(ses.SPECIALCODES, 0));
    EXPECT_FALSE(LOOKUP_CODE_FORBIDDEN(ses.SPECIALCODES, 12));
    EXPECT_FALSE(LOOKUP_CODE_FORBIDDEN(ses.SPECIALCODES, -6));
    EXPECT_TRUE(LOOKUP_CODE_FORBIDDEN(ses.SPECIALCODES, -7));
}

TEST_F(Collections, ForbiddenSlicesByProtectionCodeOrType) {
    SLICEEDITSTATE ses;
    INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, 1);
    struct Case {
        const char* what;
        int32_t type, lookup;
        bool protect, forbidden;
    };
    const Case cases[] = {
        {"a plain rectangle", slRectangle, 0, false, false}, {"an author's code", slText, 12, false, false},
        {"an allowed engine code", slGrid, -102010, false, false}, {"another engine code", slGrid, -102004, false, true},
        {"protected", slRectangle, 0, true, true},             {"a Special slice", slSpecial, 0, false, true},
        {"a Map slice", slMap, 0, false, true},                {"a Layout slice", slLayout, 0, false, true},
    };
    for (const Case& c : cases) {
        // The slice under test sits two levels below the root. The search from the root therefore
        // has to go down through a harmless container, and the search from the slice itself has to
        // look at its starting point too.
        Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
        Slice* mid = add(root, slContainer, 0, 0, 1, 1);
        Slice* sl = add(mid, c.type, 0, 0, 1, 1, c.lookup);
        sl->Protect = c.protect ? YES : NO;
        EXPECT_EQ(SLICE_EDITOR_FORBIDDEN_SEARCH(root, ses.SPECIALCODES), c.forbidden) << c.what;
        EXPECT_EQ(SLICE_EDITOR_FORBIDDEN_SEARCH(sl, ses.SPECIALCODES), c.forbidden) << c.what;
    }
    // A missing tree holds nothing forbidden, so a caller may ask before a tree exists.
    EXPECT_FALSE(SLICE_EDITOR_FORBIDDEN_SEARCH(nullptr, ses.SPECIALCODES));
}

TEST_F(Collections, TheFileOfAGroupAndNumber) {
    SLICEEDITSTATE ses;
    ses.COLLECTION_GROUP_NUMBER = 4;
    ses.COLLECTION_NUMBER = 2;
    EXPECT_EQ(SLICE_EDITOR_FILENAME(ses), WORKINGDIR + "/slicetree_4_2.reld");
    EXPECT_EQ(SLICE_EDITOR_FILENAME(ses), SLICE_COLLECTION_FILENAME(4, 2));
    // A file name wins over group and number, which are still set to 4 and 2 here.
    ses.COLLECTION_FILE = "/x/y.slice";
    EXPECT_EQ(SLICE_EDITOR_FILENAME(ses), "/x/y.slice");
}

// ---- Collections chosen by number ------------------------------------------------------------

TEST_F(Collections, LeavingSavesOrDeletesWithoutAQuestion) {
    qeltest::write_reload(work("slicetree_2_0.reld"), collection({rect()}));
    choices = {2};  // a Text
    opens_and_rows_built();
    tick({scEquals});
    leaves();
    SLICE_EDITOR(2, "", false);
    // The one dialog is the choice of the new slice's type. A collection chosen by number is saved
    // on leaving without a question.
    EXPECT_EQ(asked.size(), 1u) << all_asked();
    Slice* saved_tree = load(work("slicetree_2_0.reld"));
    ASSERT_EQ(saved_tree->NumChildren, 2);
    EXPECT_EQ(saved_tree->LastChild->SliceType, slText);

    // Both slices deleted: the file goes, so that the game uses its built-in layout.
    yes = {true, true};
    asked.clear();
    opens_and_rows_built();
    // The cursor starts on row 0, the number row is row 1 and the first slice is row 2. Once that
    // slice is deleted the next one has moved up under the cursor, so the second Delete needs no
    // further Down.
    tick({scDown});
    tick({scDown});
    tick({scDelete});
    tick({scDelete});
    leaves();
    SLICE_EDITOR(2, "", false);
    EXPECT_EQ(asked.size(), 2u) << all_asked();
    EXPECT_FALSE(qeltest::file_exists(work("slicetree_2_0.reld")));
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(Collections, RightOnTheNumberRowSavesThisCollectionAndLoadsTheNext) {
    qeltest::write_reload(work("slicetree_2_0.reld"), collection({rect()}));
    qeltest::write_reload(work("slicetree_2_1.reld"), collection({rect(), rect(7)}));
    choices = {0};  // a Container
    yes = {true};
    opens_and_rows_built();
    tick({scEquals});  // appended to collection 0, and the cursor on it (row 3)
    tick({scUp});
    tick({scUp});
    tick({scRight});   // on the number row: collection 1
    tick({scDown});
    tick({scDelete});  // its first rectangle
    leaves();
    SLICE_EDITOR(2, "", false);
    EXPECT_EQ(m.overruns(), 0);
    // The old rectangle and the new Container. Leaving at the end deals only with collection 1, so
    // this file must have been written at the moment Right switched away from it.
    EXPECT_EQ(load(work("slicetree_2_0.reld"))->NumChildren, 2);
    Slice* one = load(work("slicetree_2_1.reld"));
    ASSERT_EQ(one->NumChildren, 1);
    // The remaining rectangle is the one made with x = 7, which shows that Delete acted on the
    // first slice of the newly loaded tree.
    EXPECT_EQ(one->FirstChild->X, 7);
}

TEST_F(Collections, UnderTestPlayTheWorkingFolderStaysAsItWas) {
    qeltest::write_reload(work("slicetree_2_0.reld"), collection({rect()}));
    qeltest::write_reload(work("slicetree_2_1.reld"), collection({rect()}));
    const auto before = folder();
    // With this off, both ways of writing must be held back: the save when Right leaves the
    // changed collection 0, and the deletion of the file when collection 1 is left empty.
    CAN_WRITE_TO_WORKINGDIR = NO;
    choices = {0};
    yes = {true};
    opens_and_rows_built();
    tick({scEquals});  // collection 0 changed,
    tick({scUp});
    tick({scUp});
    tick({scRight});   // left for collection 1,
    tick({scDown});
    tick({scDelete});  // which is emptied,
    leaves();          // and left
    SLICE_EDITOR(2, "", false);
    EXPECT_EQ(m.overruns(), 0);
    // Comparing the whole folder also catches a file newly made beside the two collections.
    EXPECT_EQ(folder(), before);
    EXPECT_TRUE(qeltest::logged(m.log, "was neither saved nor deleted")) << m.log.log();
}

TEST_F(Collections, AnUnreadableCollectionIsAnEmptyContainerAndIsNotDeleted) {
    const std::vector<uint8_t> junk = {0x13, 0x37, 0xff, 0x00, 'R', 'E', 'L', 'D', 0x99};
    qeltest::write_file(work("slicetree_1_0.reld"), junk);
    // A file that cannot be read counts as changed, even against an empty Container.
    EXPECT_TRUE(SLICE_COLLECTION_HAS_CHANGED(keep(NewSliceOfType(slContainer, nullptr, 0)), work("slicetree_1_0.reld")));
    opens_and_rows_built();
    // Leaving with an empty tree normally deletes the collection's file, as an earlier test shows.
    // Here the tree is empty only because the load failed, so the file has to stay.
    leaves();
    SLICE_EDITOR(1, "", false);
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_TRUE(qeltest::logged(m.log, "failed in SliceLoadFromFile")) << m.log.log();
    EXPECT_EQ(qeltest::read_file(work("slicetree_1_0.reld")), junk) << "nothing in it was the author's to delete";
}

TEST_F(Collections, AFailedSaveKeepsTheEditorOpenAndTheTree) {
    WORKINGDIR = work("gone");  // no such folder, until the author makes it
    choices = {0};
    // Records the notice and then makes the missing folder. The first attempt to save therefore
    // fails and the second succeeds, with no other change between them.
    error_hooks.notification = [](const std::string& msg, bool) {
        asked.push_back("notice: " + msg);
        std::filesystem::create_directories(WORKINGDIR);
        return 0;
    };
    opens_and_rows_built();
    tick({scEquals});
    tick({scEsc});  // the save fails: the editor stays
    leaves();       // and now saves
    SLICE_EDITOR(1, "", false);
    EXPECT_EQ(m.overruns(), 0);
    // The choice of the type and one notice; the second save raises no dialog.
    ASSERT_EQ(asked.size(), 2u) << all_asked();
    EXPECT_EQ(asked[1], "notice: Could not save the slice collection to " +
                            SIMPLIFY_PATH_FURTHER(work("gone/slicetree_1_0.reld"), "") +
                            ". Nothing was written; the editor keeps your changes.");
    // The Container added before the failed save is in the file, so the tree survived the failure.
    EXPECT_EQ(load(work("gone/slicetree_1_0.reld"))->NumChildren, 1);
}

// A close request of the window ends the program at the next reading of the
// keys, so these ask the save question on their own.
class Closing : public Collections {
  protected:
    // Replaces the fixture's choice hook with one that notes whether the quit flag was up while
    // the question was on screen. The base SetUp has to run first, or it could put its own hook
    // back over this one.
    void SetUp() override {
        Collections::SetUp();
        ui_hooks.multichoice = [](const std::string& capt, const std::vector<std::string>&, int32_t, int32_t escval,
                                  const std::string&, bool, const std::string&) {
            asked.push_back(std::string(GETQUITFLAG() ? "closing: " : "asked: ") + capt);
            // The answer is read but not taken from the queue, so one entry serves repeated calls
            // within a test.
            return choices.empty() ? escval : choices.front();
        };
        tree = keep(NewSliceOfType(slContainer, nullptr, 0));
        add(tree, slRectangle, 1, 2, 3, 4);
    }
    void TearDown() override {
        // The quit flag is global. Left up, it would reach into whatever test runs next.
        SETQUITFLAG(false);
        Collections::TearDown();
    }
    // An empty file with use_index stands for a collection chosen by number in group 1; a file
    // name without it stands for a named file. The two take different paths when saving.
    SLICEEDITSTATE state(const std::string& file, bool use_index) {
        SLICEEDITSTATE ses;
        ses.COLLECTION_GROUP_NUMBER = 1;
        ses.COLLECTION_FILE = file;
        ses.USE_INDEX = use_index;
        return ses;
    }
    Slice* tree = nullptr;
};

TEST_F(Closing, CancellingTheQuestionLeavesAndTheRequestStays) {
    qeltest::write_reload(work("x.slice"), collection({}));
    const std::vector<uint8_t> before = qeltest::read_file(work("x.slice"));
    SLICEEDITSTATE ses = state(work("x.slice"), false);
    choices = {-1};
    SETQUITFLAG(true);
    // True means the editor may be left. Cancelling cannot keep it open while the window is asked
    // to close, and the file stays as it was because nobody agreed to a save.
    EXPECT_TRUE(SLICE_EDITOR_SAVE_WHEN_LEAVING(ses, tree));
    EXPECT_TRUE(GETQUITFLAG());
    ASSERT_EQ(asked.size(), 1u);
    // The "asked:" prefix proves that the flag was down while the question was shown, and the
    // check above that it was up again afterwards. A flag left up would end the program at the
    // question's first reading of the keys.
    EXPECT_EQ(asked[0].rfind("asked: Slice collection modified.", 0), 0u) << asked[0] << ": the request is held back";
    EXPECT_EQ(qeltest::read_file(work("x.slice")), before);
    // Without the request the same answer keeps the editor open.
    SETQUITFLAG(false);
    EXPECT_FALSE(SLICE_EDITOR_SAVE_WHEN_LEAVING(ses, tree));
    EXPECT_FALSE(GETQUITFLAG());
}

TEST_F(Closing, AFailedSaveStillLeavesForTheRequest) {
    struct Case {
        const char* what;
        std::string file;
        bool use_index;
    };
    const Case cases[] = {{"a named file", work("gone/x.slice"), false}, {"a collection by number", "", true}};
    WORKINGDIR = work("gone");
    for (const Case& c : cases) {
        SLICEEDITSTATE ses = state(c.file, c.use_index);
        choices = {0};
        asked.clear();
        // The same failing save is tried without and with a close request. The result must equal
        // the request: without one the editor stays open to keep the changes, with one it leaves
        // in spite of the failure.
        for (bool closing : {false, true}) {
            SETQUITFLAG(closing);
            EXPECT_EQ(SLICE_EDITOR_SAVE_WHEN_LEAVING(ses, tree), closing) << c.what;
            EXPECT_EQ(GETQUITFLAG(), closing) << c.what;
        }
        EXPECT_EQ(asked.back().rfind("notice: Could not save the slice collection to ", 0), 0u) << c.what;
    }
    // A failed save must not make the folder it was missing.
    EXPECT_FALSE(std::filesystem::exists(work("gone")));
}

TEST_F(Collections, ACollectionOfSpecialSlicesIsOnlyShownAndTheOldOneStays) {
    qeltest::write_reload(work("slicetree_1_0.reld"), collection({rect()}));
    qeltest::write_reload(work("slicetree_1_1.reld"), collection({qeltest::slice_node("Special", 0, 0, 0, 5, 5)}));
    const std::vector<uint8_t> one = qeltest::read_file(work("slicetree_1_1.reld"));
    yes = {true};
    opens_and_rows_built();
    tick({scDown});
    // Loading collection 1 starts a second editor inside the first. Both take their ticks from the
    // same queue, so the viewer's opening and leaving have to be queued here, between the outer
    // editor's keys.
    tick({scRight});  // collection 1 holds a Special slice
    // The viewer of it, left at once.
    opens_and_rows_built();
    leaves();
    // Collection 0 is still the one edited: delete its rectangle.
    tick({scDown});
    tick({scDelete});
    leaves();
    SLICE_EDITOR(1, "", false);
    EXPECT_EQ(m.overruns(), 0);
    ASSERT_GE(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              "notice: The slice collection you are trying to load includes protected or special slices (either due "
              "to their type or lookup code), probably because it has been exported from a game. You can't import "
              "this collection, but it will be now be opened in a new copy of the slice collection editor so that "
              "you may view, edit, and reexport it. Exit the editor to go back to your previous slice collection. "
              "Try removing the special slices and exporting the collection; you'll then be able to import "
              "normally.");
    EXPECT_FALSE(qeltest::file_exists(work("slicetree_1_0.reld"))) << "collection 0, emptied, was left";
    EXPECT_EQ(qeltest::read_file(work("slicetree_1_1.reld")), one) << "collection 1 was never written";
}

TEST_F(Collections, ASpecialRootOfAGameCollectionBecomesAContainer) {
    // Here the Special slice is the root itself. It is turned into a Container without a notice,
    // whereas a Special slice among the children, as in the test before, is refused.
    ReloadNode special_root = qeltest::slice_node("Special", 0, 0, 0, 320, 200);
    qeltest::write_reload(work("slicetree_1_0.reld"), qeltest::with_children(special_root, {rect()}));
    choices = {0};
    opens_and_rows_built();
    tick({scEquals});
    leaves();
    SLICE_EDITOR(1, "", false);
    EXPECT_TRUE(asked.size() == 1u) << all_asked() << ": no notice";
    Slice* tree = load(work("slicetree_1_0.reld"));
    EXPECT_EQ(tree->SliceType, slContainer);
    EXPECT_EQ(tree->NumChildren, 2);
}

// ---- Named files ---------------------------------------------------------------------------

TEST_F(Collections, ANamedFileAsksBeforeItIsOverwritten) {
    // Moving into the folder makes the editor show the file as plain "x.slice", which the expected
    // question relies on.
    qeltest::InFolder here(workdir.path());
    struct Case {
        const char* what;
        bool change, empty;
        std::deque<int32_t> answers;  // to the save question, each Esc
        int escapes;
        size_t questions;
        bool written;
    };
    // The last case deletes both rectangles. An emptied named file is neither asked about nor
    // removed: zero questions, and the old bytes stay.
    const Case cases[] = {
        {"unchanged", false, false, {}, 1, 0, false},
        {"changed, yes", true, false, {0}, 1, 1, true},
        {"changed, no", true, false, {1}, 1, 1, false},
        {"changed, cancel, then no", true, false, {-1, 1}, 2, 2, false},
        {"emptied", true, true, {}, 1, 0, false},
    };
    for (const Case& c : cases) {
        // Written by the editor's own writer, so that an untouched tree is unchanged.
        Slice* tree = keep(NewSliceOfType(slContainer, nullptr, 0));
        add(tree, slRectangle, 1, 2, 30, 40);
        add(tree, slRectangle, 3, 2, 30, 40);
        ASSERT_TRUE(SliceSaveToFile(tree, work("x.slice")));
        const std::vector<uint8_t> before = qeltest::read_file(work("x.slice"));
        asked.clear();
        choices = c.answers;
        yes = {true, true};
        m.input.ticks_played = 0;
        opens_and_rows_built();
        if (c.change) {
            tick({scDown});
            tick({scDown});
            tick({scDelete});
        }
        if (c.empty) tick({scDelete});
        // Starts at 1 because leaves() supplies the last exit. With two escapes, the first one's
        // question is cancelled and the editor stays; the second is answered with No and leaves.
        for (int i = 1; i < c.escapes; i++) tick({scEsc});
        leaves();
        SLICE_EDITOR(-1, work("x.slice"), false);
        EXPECT_EQ(m.overruns(), 0) << c.what;
        size_t questions = 0;
        // Counts only the save question, since the deletions put their own yes/no questions in the
        // same list.
        for (const std::string& a : asked) questions += a == question("x.slice");
        EXPECT_EQ(questions, c.questions) << c.what << "\n" << all_asked();
        if (c.written) {
            EXPECT_EQ(load(work("x.slice"))->NumChildren, 1) << c.what;
        } else {
            EXPECT_EQ(qeltest::read_file(work("x.slice")), before) << c.what;
        }
    }
}

TEST_F(Collections, ALiveInstanceAsksOnlyWhenItMatchedItsFileAtEntry) {
    qeltest::InFolder here(workdir.path());
    for (bool matched : {true, false}) {
        Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
        add(root, slRectangle, 1, 2, 3, 4);
        add(root, slRectangle, 5, 6, 7, 8);
        ASSERT_TRUE(SliceSaveToFile(root, work("thingbrowser.slice")));
        // Changed after the file was written, so this tree already differs from its file when the
        // editor opens. In that case the edit made below must not lead to a question on leaving.
        if (!matched) root->X = 1;
        asked.clear();
        choices = {1};
        opens_and_rows_built();
        tick({scDown});
        tick({scDown});
        tick({scV});
        leaves();
        Slice* edited = root;
        SLICE_EDITOR(edited, -1, work("thingbrowser.slice"), false, true);
        EXPECT_EQ(asked, matched ? std::vector<std::string>{question("thingbrowser.slice")}
                                 : std::vector<std::string>{})
            << matched;
    }
}

TEST_F(Collections, F2ExportsToANewFileOrCtrlF2OverTheEditedOne) {
    qeltest::InFolder here(workdir.path());
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    add(root, slRectangle, 1, 2, 3, 4);
    ASSERT_TRUE(SliceSaveToFile(root, work("x.slice")));
    // Given without an extension; the export adds ".slice", as the check on foo.slice shows.
    filename_answer = work("foo");
    yes = {true};
    opens_and_rows_built();
    tick({scDown});
    tick({scDown});
    tick({scV});        // changed,
    tick({scF2});       // exported as foo.slice,
    tick({scF2}, {scCtrl});  // and saved over x.slice
    leaves();
    Slice* edited = root;
    SLICE_EDITOR(edited, -1, work("x.slice"), false, true);
    // The complete list of dialogs. No save question follows on leaving, because Ctrl+F2 has just
    // made x.slice equal to the tree again.
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "filename: Export slice collection .slice '" + workdir.path().string() +
                             "' input_filename_export_slices '' overwrite",
                         "yesno: Save, overwriting x.slice? [no] esc no"}));
    EXPECT_FALSE(SLICE_COLLECTION_HAS_CHANGED(root, work("foo.slice")));
    EXPECT_FALSE(SLICE_COLLECTION_HAS_CHANGED(root, work("x.slice")));
    Saved tree = saved(root);
    // Compares the exported document node by node with the tree, so the result does not rest on
    // the editor's own change test alone.
    RELOAD::DocPtr file(RELOAD::LOADDOCUMENT(work("foo.slice"), RELOAD::OPTNODELAY));
    ASSERT_TRUE(file);
    EXPECT_TRUE(RELOAD::EXT::COMPARENODES(tree.root, RELOAD::DOCUMENTROOT(file.get()), true, false));
}

TEST_F(Collections, AnExportThatCannotBeWrittenOrIsCancelledWritesNothing) {
    ScreenTree t = screen_tree();
    // An empty answer stands for a cancelled file dialog; the other names a folder that does not
    // exist.
    for (const std::string& answer : {std::string(""), work("no/such/folder/foo")}) {
        asked.clear();
        filename_answer = answer;
        const auto before = folder();
        opens_and_rows_built();
        tick({scF2});
        tick({scF2}, {scCtrl});  // no file being edited: a new name again
        leaves();
        Slice* edited = t.root;
        SLICE_EDITOR(edited, 0, "", false, false);
        EXPECT_EQ(folder(), before) << answer;
        // Both exports ask for a name. Cancelled, that makes two dialogs; with the unwritable path
        // each is followed by a notice, giving name, notice, name, notice, so asked[1] is the
        // first notice.
        const size_t expected = answer.empty() ? 2 : 4;
        ASSERT_EQ(asked.size(), expected) << all_asked();
        if (!answer.empty()) {
            EXPECT_EQ(asked[1], "notice: Could not save the slice collection to " + work("no/such/folder/foo.slice") +
                                    ". Nothing was written; the editor keeps your changes.");
        }
    }
}

// ---- Loading and switching files -------------------------------------------------------------

TEST_F(Collections, ANamedFileOfSpecialSlicesLoadsWithAWarning) {
    // A named file opened directly is loaded with a warning even though it holds a Map slice.
    // Switching by number to such a collection opens a viewer instead.
    qeltest::write_reload(work("s.slice"), collection({qeltest::slice_node("Map", 0, 0, 0, 5, 5), rect()}));
    choices = {1};  // should leaving ask, not to save
    opens_and_rows_built();
    tick({scDown});
    tick({scDown});
    tick({scDown});
    tick({scV});  // the Rectangle: the Map slice was loaded before it
    leaves();
    SLICE_EDITOR(1, work("s.slice"), false);
    EXPECT_EQ(m.overruns(), 0) << "no viewer was opened";
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], std::string(
                         "notice: Hmm, your slice collection includes protected or special slices (either due to their "
                         "type or lookup code). This shouldn't happen, and may be an engine bug! Please report it."));
    // The full path is expected because this test does not move into the working folder.
    EXPECT_EQ(asked.back(), question(work("s.slice"))) << "the Rectangle was hidden";
}

TEST_F(Collections, AnEditorOfALiveTreeLoadsNothing) {
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    add(root, slRectangle, 1, 2, 3, 4);
    qeltest::write_reload(work("x.slice"), collection({rect()}));
    SLICEEDITSTATE ses;
    // The tree belongs to the caller, so a load must neither replace it nor detach it. The checks
    // below cover the pointer, the parent and the contents.
    ses.EDITING_EXISTING = true;
    ses.DRAW_ROOT = keep(CREATE_DRAW_ROOT(ses));
    SetSliceParent(root, ses.DRAW_ROOT);
    Slice* edslice = root;
    const Saved before = saved(root);
    EXPECT_FALSE(SLICE_EDITOR_LOAD(ses, edslice, work("x.slice"), false));
    EXPECT_EQ(edslice, root);
    EXPECT_EQ(root->Parent, ses.DRAW_ROOT);
    EXPECT_TRUE(RELOAD::EXT::COMPARENODES(before.root, saved(root).root, true, false));
    EXPECT_TRUE(qeltest::logged(m.log, "SLICE_EDITOR_LOAD: Can't load when editing existing collection")) << m.log.log();
    // Takes the tree off the hand-made draw root, so that the second half begins with a
    // free-standing tree as the other live tests do.
    OrphanSlice(root);

    // Nor does its file row switch to another file: the caller still draws this tree.
    browse_answer = work("x.slice");
    asked.clear();
    opens_and_rows_built();
    tick({scDown});
    tick({scEnter});
    leaves();
    Slice* edited = root;
    SLICE_EDITOR(edited, -1, work("thingbrowser.slice"), false, true);
    EXPECT_EQ(edited, root);
    // One notice and no browse dialog: the row refuses before it asks for a file, although an
    // answer was ready.
    ASSERT_EQ(asked.size(), 1u) << all_asked();
    EXPECT_EQ(asked[0].rfind("notice: ", 0), 0u) << asked[0];
    EXPECT_EQ(root->NumChildren, 1);
}

TEST_F(Collections, TheFileRowSwitchesAnEditorOfItsOwnFileToAnother) {
    qeltest::InFolder here(workdir.path());
    // Written by the editor's own writer, so that an untouched tree is unchanged.
    Slice* first = keep(NewSliceOfType(slContainer, nullptr, 0));
    add(first, slRectangle, 1, 2, 3, 4);
    ASSERT_TRUE(SliceSaveToFile(first, work("first.slice")));
    Slice* splash = keep(NewSliceOfType(slContainer, nullptr, 0));
    add(splash, slContainer, 0, 0, 5, 5, -100);
    ASSERT_TRUE(SliceSaveToFile(splash, work("choose_rpg.slice")));
    browse_answer = work("choose_rpg.slice");
    opens_and_rows_built();
    tick({scDown});
    tick({scEnter});  // to choose_rpg.slice, whose code -100 is allowed there
    tick({scDown});
    tick({scDelete});
    leaves();
    yes = {true};
    SLICE_EDITOR(-1, work("first.slice"), false);
    EXPECT_EQ(m.overruns(), 0);
    // No save question appears at either point: the first file is unchanged when it is left, and
    // choose_rpg.slice is emptied before the exit.
    EXPECT_EQ(asked, (std::vector<std::string>{"browse: 4 '" + workdir.path().string() +
                                                   "' *.slice browse_import_slices",
                                               "yesno: Delete this Container slice? [no] esc no"}))
        << "no special slices to refuse: the group's codes follow the file";

    // The second half calls the import directly, so that the list of codes can be looked at. It
    // must shrink from the thing browser's ten to the single -100 once the file changes.
    SLICEEDITSTATE ses;
    ses.COLLECTION_GROUP_NUMBER = -1;
    ses.COLLECTION_FILE = work("thingbrowser.slice");
    Slice* edslice = nullptr;
    ASSERT_TRUE(SLICE_EDITOR_LOAD(ses, edslice, work("first.slice"), true));
    INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, -1);
    EXPECT_EQ(ses.SPECIALCODES.size(), 10u);
    choices = {1};  // not saving the tree over the missing "thingbrowser.slice"
    SLICE_EDITOR_IMPORT_FILE(ses, edslice, true);
    EXPECT_EQ(ses.COLLECTION_FILE, work("choose_rpg.slice"));
    ASSERT_EQ(ses.SPECIALCODES.size(), 1u);
    EXPECT_EQ(ses.SPECIALCODES[0].CODE, -100);
    EXPECT_EQ(edslice->FirstChild->Lookup, -100);
    // This draw root came from the load and was not handed to keep(), so the test has to delete
    // it, after its last look at edslice.
    DeleteSlice(ses.DRAW_ROOT);
}

TEST_F(Collections, TheChangeTestComparesWithTheFilesTree) {
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    add(root, slText, 1, 2, 3, 4);
    // A missing file and an unreadable one both count as changed, since there is no tree to
    // compare with.
    EXPECT_TRUE(SLICE_COLLECTION_HAS_CHANGED(root, work("missing.slice")));
    qeltest::write_file(work("junk.slice"), std::string_view("not a document at all"));
    EXPECT_TRUE(SLICE_COLLECTION_HAS_CHANGED(root, work("junk.slice")));
    ASSERT_TRUE(SliceSaveToFile(root, work("same.slice")));
    EXPECT_FALSE(SLICE_COLLECTION_HAS_CHANGED(root, work("same.slice")));
    // One flag on a child is enough to make the trees differ.
    root->FirstChild->Visible = NO;
    EXPECT_TRUE(SLICE_COLLECTION_HAS_CHANGED(root, work("same.slice")));
}

TEST_F(Collections, ASliceTypeTheLoaderRefusesIsReportedAndTheRestLoads) {
    qeltest::write_reload(work("slicetree_1_0.reld"),
                          collection({qeltest::slice_node("Bogus", 0, 0, 0, 5, 5), rect()}));
    opens_and_rows_built();
    leaves();
    SLICE_EDITOR(1, "", false);
    EXPECT_EQ(m.overruns(), 0);
    // The unknown type is logged and the editor still opens and leaves within its queued ticks.
    EXPECT_TRUE(qeltest::logged(m.log, "invalid type Bogus")) << m.log.log();
}

// ---- The names of lookup codes ---------------------------------------------------------------

TEST_F(Collections, TheNamesOfLookupCodesShowAsStoredAndAreNotWritten) {
    struct Case {
        const char* what;
        std::string file;
        int32_t code;
        std::string name;
    };
    const std::string huge(1 << 20, 'n');
    std::string many;
    for (int i = 0; i < 100000; i++) many += (i == 99999 ? "last" : "") + std::string("\n");
    const Case cases[] = {
        {"control bytes", std::string("\n\x01\x02name\x7f\n"), 1, "\x01\x02name\x7f"},
        {"100000 lines", "\n" + many, 100000, "last"},
        {"one huge line", "\n" + huge + "\n", 1, huge},
    };
    for (const Case& c : cases) {
        qeltest::write_file(work("slicelookup.txt"), std::string_view(c.file));
        Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
        add(root, slContainer, 0, 0, 1, 1, c.code);
        opens_and_rows_built();
        leaves();
        SLICEEDITSTATE ses;
        Slice* edited = root;
        // This overload takes the state from the caller, so the rows can still be read after the
        // editor has closed.
        SLICE_EDITOR(ses, edited, 0, "", false, false);
        ASSERT_EQ(ses.SLICEMENU.size(), 2u) << c.what;
        const std::string& row = ses.SLICEMENU[1].S;
        // The name stands at the end of the row, so only the tail is compared. The min keeps the
        // start from wrapping below zero when the row is shorter than the name; the check then
        // fails instead of substr throwing.
        EXPECT_EQ(row.substr(row.size() - std::min(row.size(), c.name.size())), c.name) << c.what;
        // Showing the names must leave the file byte for byte as it was, control bytes and huge
        // line included.
        EXPECT_EQ(qeltest::read_text(work("slicelookup.txt")), c.file) << c.what;
    }
}

}  // namespace
