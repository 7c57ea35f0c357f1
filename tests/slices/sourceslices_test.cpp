// The slice collections: the loader's choice between the game's file and the
// built-in tree, the built-in trees against node lists typed from the
// screens' layout tables (the keyboard's written by a script from its
// rules), the keyboard's parts, and the trees through a save and a load.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gamedata/opengame.h"
#include "graphics/frame.h"
#include "graphics/palette16.h"
#include "graphics/spritecache.h"
#include "graphics/spriteload.h"
#include "graphics/spritetype.h"
#include "slices/slice_tree_dump.h"
#include "slices/slicetypes_testing.h"
#include "slices/sourceslices.h"
#include "storage/reload.h"
#include "storage/reloadext.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/reload_writer.h"
#include "support/scoped_hooks.h"
#include "support/slice_nodes.h"

namespace {

using qeltest::ReloadNode;

// The kinds with a built-in tree. The loader, save-and-load and sharing tests loop over this list;
// the layout test lists kinds 1 to 7 itself and takes 21 apart, so a new kind has to be added in
// both places.
constexpr int32_t BUILT_KINDS[] = {1, 2, 3, 4, 5, 6, 7, 21};

// getline drops the line ends, so a final newline adds no empty line: "a\nb\n" gives two lines,
// and an empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Read from the source tree, not from the test's folder, so the result doesn't depend on
// WORKINGDIR.
std::vector<std::string> golden_lines(const std::string& name) {
    return lines_of(
        qeltest::read_text(std::string(QEL_TEST_SOURCE_DIR) + "/slices/golden/" + name));
}

// Builds collections with WORKINGDIR set to an empty temporary folder. A test puts a file named
// slicetree_<kind>_<number>.reld there to play the game's own collection; without one the loader
// falls back on its builders.
class BuiltInCollections : public slicetest::TypedSliceTest {
  protected:
    void SetUp() override {
        TypedSliceTest::SetUp();
        saved_workingdir_ = WORKINGDIR;
        WORKINGDIR = dir_.path().string();
        // No game is open: every sprite set is a blank one of its type's
        // size, and none has a default palette.
        spriteload_hooks.rgfx_load_spriteset = [](int32_t sprtype, int32_t, bool) {
            // The size comes from the type's own table entry, so slices that take their size from
            // a sprite get the same one on every run.
            const SPRITESIZE& size = SPRITE_SIZES[sprtype];
            return FRAME_NEW(size.SIZE.W, size.SIZE.H, size.FRAMES, true);
        };
        palette16_hooks.getdefaultpal = [](int32_t, int32_t) { return -1; };
        palette16_hooks.graphics_file = [](const std::string&) { return std::string(); };
    }
    void TearDown() override {
        WORKINGDIR = saved_workingdir_;
        TypedSliceTest::TearDown();
        SPRITE_CACHE_FREE();
    }

    // A fresh slice as the screens make it, holding the kind's collection.
    Slice* built(int32_t kind) {
        // Made through root(), so the fixture deletes it and the caller must not. The loader's
        // answer isn't checked here; a kind without a builder would simply give back the bare
        // Special slice.
        Slice* sl = root(slSpecial);
        LOAD_SLICE_COLLECTION(sl, kind, 0);
        return sl;
    }
    std::vector<std::string> built_lines(int32_t kind) { return slicetest::dump_tree(built(kind)); }

    // The loader's given slice: a Special slice with lookup 77 at (3, 4)
    // holding one child of its own (a Container with lookup 5).
    Slice* given() {
        // The lookup, the position and the child are marks: after a load they show which parts of
        // the given slice the loader kept.
        Slice* sl = root(slSpecial);
        sl->Lookup = 77;
        sl->X = 3;
        sl->Y = 4;
        NewSliceOfType(slContainer, sl, 5);
        return sl;
    }
    // The given slice with its own child taken out, which must be first.
    std::vector<std::string> without_own_child(Slice* sl) {
        Slice* own = sl->FirstChild;
        EXPECT_TRUE(own && own->Lookup == 5 && own->SliceType == slContainer);
        // EXPECT_TRUE doesn't stop the test, so this guards the calls below against a null or
        // wrong child. The empty list then fails the caller's comparison too.
        if (!own || own->Lookup != 5) return {};
        // Unlinked before the dump, so that the rest of the tree can be compared line by line with
        // one built on a childless slice.
        OrphanSlice(own);
        DeleteSlice(own);
        return slicetest::dump_tree(sl);
    }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // What was reported since the last call.
    std::vector<std::string> reports() {
        std::vector<std::string> out;
        // Only the text is kept; a report's channel plays no part in the comparisons.
        for (const qeltest::ChannelReport& r : take_reports()) out.push_back(r.msg);
        return out;
    }

    qeltest::TempDir dir_;

  private:
    std::string saved_workingdir_;
    // SetUp overwrites entries of both hook tables and TearDown doesn't undo it; these two members
    // put them back.
    qeltest::ScopedHooks<SpriteLoadHooks> sprites_{spriteload_hooks};
    qeltest::ScopedHooks<Palette16Hooks> palettes_{palette16_hooks};
};

// ---- The loader
// ----------------------------------------------------------------------------------

enum class Expect { built_tree, file_tree, unchanged };

// One call of the loader on a given() slice. built_tree and file_tree expect the answer true,
// unchanged expects false and a slice left as it was. Fields that the expected outcome doesn't use
// hold 0 or "".
struct LoaderCase {
    const char* what;
    int32_t kind, number;
    // Puts the game's files into the folder.
    void (*put)(const qeltest::TempDir& dir);
    Expect want;
    int32_t tree_kind;      // built_tree: whose tree
    const char* file_type;  // file_tree: the type of the file's root
    // With "" the loader must report nothing at all; otherwise this line must be among the
    // reports, and others may stand beside it.
    const char* log;        // a line the loader logs, or ""
};

void nothing(const qeltest::TempDir&) {}

// The built-in trees have a Container as root, so a Rectangle there proves that the file was used.
void lone_rectangle(const std::string& path) {
    qeltest::write_reload(path, qeltest::slice_node("Rectangle", 0, 0, 0, 10, 10));
}

TEST_F(BuiltInCollections, TheLoaderTakesTheGamesReadableFileElseTheBuiltInTree) {
    // A function can't hold other named functions, but static members of a local struct are
    // allowed and convert to the plain pointer in LoaderCase::put.
    struct Files {
        static void status_rectangle(const qeltest::TempDir& t) {
            lone_rectangle(t.file("slicetree_3_0.reld"));
        }
        // Used by two cases: asked for number 5 the loader must take this file, asked for number 0
        // it must pass it over.
        static void item_grid_5(const qeltest::TempDir& t) {
            qeltest::write_reload(t.file("slicetree_1_5.reld"),
                                  qeltest::slice_node("Grid", 0, 0, 0, 8, 8));
        }
        static void random_bytes(const qeltest::TempDir& t) {
            std::vector<uint8_t> bytes(300);
            uint32_t x = 12345;
            // A generator with a fixed seed, so each run writes the same 300 bytes. The product
            // wraps at 32 bits and the top 8 are kept, as the low bits of such a generator repeat
            // quickly: the first state is 3554416254, which gives the byte 211.
            for (uint8_t& b : bytes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
            qeltest::write_file(t.file("slicetree_2_0.reld"), bytes);
        }
        static void folder(const qeltest::TempDir& t) {
            std::filesystem::create_directory(t.file("slicetree_2_0.reld"));
        }
    };
    // A missing file or a folder of that name leads to the built-in tree, but a file that can be
    // read and doesn't parse does not: the load fails and the slice stays as it was. The number
    // only selects a file; the built-in tree depends on the kind alone.
    const LoaderCase cases[] = {
        {"kind 1", 1, 0, nothing, Expect::built_tree, 1, "", ""},
        {"kind 2", 2, 0, nothing, Expect::built_tree, 2, "", ""},
        {"kind 3", 3, 0, nothing, Expect::built_tree, 3, "", ""},
        {"kind 4", 4, 0, nothing, Expect::built_tree, 4, "", ""},
        {"kind 5", 5, 0, nothing, Expect::built_tree, 5, "", ""},
        {"kind 6", 6, 0, nothing, Expect::built_tree, 6, "", ""},
        {"kind 7", 7, 0, nothing, Expect::built_tree, 7, "", ""},
        {"kind 21", 21, 0, nothing, Expect::built_tree, 21, "", ""},
        {"the game's lone rectangle", 3, 0, Files::status_rectangle, Expect::file_tree, 0,
         "Rectangle", "SliceLoadFromNode slice already has 1 children"},
        {"number 5 without its file", 1, 5, nothing, Expect::built_tree, 1, "", ""},
        {"number 5 with its file", 1, 5, Files::item_grid_5, Expect::file_tree, 0, "Grid",
         "SliceLoadFromNode slice already has 1 children"},
        {"the file of another number", 1, 0, Files::item_grid_5, Expect::built_tree, 1, "", ""},
        {"random bytes", 2, 0, Files::random_bytes, Expect::unchanged, 0, "",
         "Reload.LoadDocument failed in SliceLoadFromFile"},
        {"a folder of that name", 2, 0, Files::folder, Expect::built_tree, 2, "", ""},
        {"kind 8", 8, 0, nothing, Expect::unchanged, 0, "",
         "WARNING: no default slice collection for collection kind 8"},
        {"kind 0", 0, 0, nothing, Expect::unchanged, 0, "",
         "WARNING: no default slice collection for collection kind 0"},
        {"kind -1", -1, 0, nothing, Expect::unchanged, 0, "",
         "WARNING: no default slice collection for collection kind -1"},
    };
    // Dumped while the folder is still empty, so these are certain to be the built-in trees and
    // not a case's file.
    std::map<int32_t, std::vector<std::string>> fresh;
    for (int32_t kind : BUILT_KINDS) fresh[kind] = built_lines(kind);
    // Shows that the builders report nothing, and also empties the list, so the first case sees
    // only its own reports.
    EXPECT_EQ(reports(), std::vector<std::string>{});

    for (const LoaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty folder. The random bytes, for one, would keep their name taken,
        // and the next case couldn't create its folder under it.
        std::filesystem::remove_all(dir_.path());
        std::filesystem::create_directory(dir_.path());
        c.put(dir_);
        Slice* sl = given();
        const bool answer = LOAD_SLICE_COLLECTION(sl, c.kind, c.number);
        EXPECT_EQ(answer, c.want != Expect::unchanged);
        const std::vector<std::string> logged = reports();
        if (c.log[0])
            EXPECT_NE(std::find(logged.begin(), logged.end(), c.log), logged.end()) << c.log;
        else
            EXPECT_EQ(logged, std::vector<std::string>{});
        switch (c.want) {
            case Expect::built_tree: {
                // Only the type and Fill of the given slice change; its own child stays in front.
                std::vector<std::string> want = fresh[c.tree_kind];
                // The fresh trees were dumped from a root without lookup or position, so their
                // first line is replaced by the one for the given slice, which keeps 77 and 3,4.
                // All lines below must match as they are.
                want[0] = "0 - Container 77 | at 3,4 fill |";
                EXPECT_EQ(without_own_child(sl), want);
                break;
            }
            case Expect::file_tree:
                // The file's root is loaded into the given slice itself, which takes over its
                // type. Neither file's root has children, so the one child counted below is the
                // slice's own, with lookup 5.
                EXPECT_EQ(SLICETYPENAME(sl), c.file_type);
                EXPECT_EQ(sl->NumChildren, 1);
                EXPECT_EQ(sl->FirstChild->Lookup, 5);
                break;
            case Expect::unchanged:
                EXPECT_EQ(
                    slicetest::dump_tree(sl),
                    (std::vector<std::string>{"0 - Special 77 | at 3,4 |", "1 0 Container 5 | |"}));
                break;
        }
    }
}

TEST_F(BuiltInCollections, AFileThatCannotBeOpenedForReadingCountsAsAbsent) {
    // Taken before the file exists, as the loader would otherwise try that file first.
    const std::vector<std::string> item_plank = built_lines(2);
    lone_rectangle(file("slicetree_2_0.reld"));
    ASSERT_EQ(chmod(file("slicetree_2_0.reld").c_str(), 0), 0);
    // Temporary folders are often closed to other users. The child must be able to enter this one,
    // so that only the file's own mode keeps it from reading.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    // Root reads any file: the load runs in a child that has dropped to
    // an unprivileged user, and tells by its exit code.
    const bool as_root = geteuid() == 0;
    // Without root no process is made: pid is 0, and the test process itself runs the branch
    // below.
    const pid_t pid = as_root ? fork() : 0;
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first, since after setuid the process would no longer have the right to
        // change it.
        if (as_root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        Slice* sl = root(slSpecial);
        const bool answer = LOAD_SLICE_COLLECTION(sl, 2, 0);
        const bool ok = answer && slicetest::dump_tree(sl) == item_plank;
        // _exit skips destructors and exit handlers, so the child neither removes the temporary
        // folder that the parent still uses nor prints the parent's buffered output again.
        if (as_root) _exit(ok ? 0 : 1);
        EXPECT_TRUE(ok);
        // Nothing was forked on this path, so there is no child to wait for.
        return;
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Tells a child that ended by a signal, such as a crash, from one that exited with a code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not drop to user 65534; 1: not the built tree";
}

TEST_F(BuiltInCollections, AStandInBuilderIsCalledOnlyWithoutTheFile) {
    qeltest::ScopedHooks<SourceSliceHooks> saved{sourceslice_hooks};
    // The hook takes a lambda without captures, which can reach a static but not an ordinary
    // local. A static keeps its value when the test is repeated in one process, hence the reset on
    // the next line.
    static int calls;
    calls = 0;
    sourceslice_hooks.default_status_screen = [](Slice* sl) {
        calls++;
        sl->Extra[1] = 99;
    };
    Slice* sl = root(slSpecial);
    EXPECT_TRUE(LOAD_SLICE_COLLECTION(sl, 3, 0));
    EXPECT_EQ(sl->Extra[1], 99);
    lone_rectangle(file("slicetree_3_0.reld"));
    Slice* other = root(slSpecial);
    EXPECT_TRUE(LOAD_SLICE_COLLECTION(other, 3, 0));
    // Still 1 from the first load: with the file present the builder wasn't called.
    EXPECT_EQ(calls, 1);
    sourceslice_hooks.default_status_screen = nullptr;
    // The file has to go before the last load, or it would be loaded and the empty hook never
    // reached. Without a builder, kind 3 is then treated like an unknown kind.
    std::filesystem::remove(file("slicetree_3_0.reld"));
    Slice* none = root(slSpecial);
    EXPECT_FALSE(LOAD_SLICE_COLLECTION(none, 3, 0));
    // Nothing was taken earlier in this test, so the exact list also shows that the first two
    // loads left nothing on this channel.
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{
                                 "WARNING: no default slice collection for collection kind 3"});
}

// ---- The trees
// -----------------------------------------------------------------------------------

TEST_F(BuiltInCollections, EachTreeIsTheNodeListOfItsLayoutTable) {
    for (int32_t kind : {1, 2, 3, 4, 5, 6, 7}) {
        const std::string name = "builtin_tree_" + std::to_string(kind) + ".tree";
        EXPECT_EQ(built_lines(kind), golden_lines(name)) << name;
    }
    // The script writes the expected tree into the test's folder at run time. The name doesn't fit
    // the slicetree pattern, so the loader won't take it for the game's file.
    const std::string out = file("keyboard.tree");
    ASSERT_EQ(qeltest::run_program(
                  {"/usr/bin/python3",
                   std::string(QEL_TEST_SOURCE_DIR) + "/slices/golden/make_keyboard_tree.py", out},
                  dir_.path().string()),
              0)
        << "python3 is needed";
    EXPECT_EQ(built_lines(21), lines_of(qeltest::read_text(out)));
    EXPECT_EQ(reports(), std::vector<std::string>{});
}

// The slices of a tree in pre-order, the root first.
std::vector<Slice*> preorder(Slice* root) {
    std::vector<Slice*> out, stack{root};
    while (!stack.empty()) {
        Slice* sl = stack.back();
        stack.pop_back();
        out.push_back(sl);
        // Pushed from last to first, so that the first child is popped next: for children A and B
        // the stack holds B, A, and A's whole subtree comes out before B.
        for (Slice* ch = sl->LastChild; ch; ch = ch->PrevSibling) stack.push_back(ch);
    }
    return out;
}

// Goes by the lookup code, so the labels of SHIFT, DEL, 123 and ENTER, which have lookup 0, are
// left out, while the space key counts with the caption " ".
std::vector<std::string> captions_under(Slice* sl) {
    std::vector<std::string> out;
    for (Slice* s : preorder(sl))
        if (s->Lookup == SL_VIRTUAL_KEYBOARD_BUTTONTEXT) out.push_back(GetTextSliceString(s));
    return out;
}

TEST_F(BuiltInCollections, TheKeyboardsKeysPagesAndFunctionKeys) {
    Slice* kb = built(21);
    const std::vector<Slice*> all = preorder(kb);
    std::map<std::string, int> by_type;
    int coded = 0, filling = 0;
    std::map<int32_t, int> by_code;
    for (Slice* s : all) {
        by_type[SLICETYPENAME(s)]++;
        coded += s->Lookup != 0;
        filling += s->Fill != NO;
        by_code[s->Lookup]++;
    }
    // The sum of the counts by type below: 148 + 95 + 95 + 18 + 1 + 1.
    EXPECT_EQ(all.size(), 358u);
    EXPECT_EQ(by_type, (std::map<std::string, int>{{"Container", 148},
                                                   {"Rectangle", 95},
                                                   {"Text", 95},
                                                   {"Grid", 18},
                                                   {"Select", 1},
                                                   {"Panel", 1}}));
    // 89 buttons, 89 captions and the 6 single codes checked below make 184, so the tree holds no
    // other lookup code.
    EXPECT_EQ(coded, 184);
    EXPECT_EQ(by_code[SL_VIRTUAL_KEYBOARD_BUTTON], 89);
    EXPECT_EQ(by_code[SL_VIRTUAL_KEYBOARD_BUTTONTEXT], 89);
    for (int32_t single :
         {SL_VIRTUAL_KEYBOARD_SHIFT, SL_VIRTUAL_KEYBOARD_SYMBOLS, SL_VIRTUAL_KEYBOARD_SELECT,
          SL_VIRTUAL_KEYBOARD_ENTRYTEXT, SL_VIRTUAL_KEYBOARD_DEL, SL_VIRTUAL_KEYBOARD_ENTER})
        EXPECT_EQ(by_code[single], 1) << single;
    EXPECT_EQ(filling, 263);

    Slice* select = LookupSlice(SL_VIRTUAL_KEYBOARD_SELECT, kb, slSelect);
    ASSERT_NE(select, nullptr);
    ASSERT_EQ(select->NumChildren, 3);
    // page -> page grid -> row n (1: the row grid; 2 to 4: a holder of the row grid).
    auto row_grid = [&](int page, int row) {
        // Rows count from 1 and children from 0. row_grid(2, 3) takes the third page, its grid's
        // child 2, which is a holder, and then the holder's first child.
        Slice* grid = SliceChildByIndex(SliceChildByIndex(select, page)->FirstChild, row - 1);
        return row == 1 ? grid : grid->FirstChild;
    };
    const std::vector<std::string> q_to_p = {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"};
    EXPECT_EQ(captions_under(row_grid(0, 1)), q_to_p);
    Slice* symbols_row3 = row_grid(2, 3);
    // Nine cells with a blank at each end leave the seven captions listed below.
    ASSERT_EQ(symbols_row3->NumChildren, 9);
    EXPECT_EQ(symbols_row3->FirstChild->NumChildren, 0);
    EXPECT_EQ(symbols_row3->LastChild->NumChildren, 0);
    EXPECT_EQ(slicetest::slice_properties(symbols_row3->FirstChild),
              "fill");  // a blank: no padding
    EXPECT_EQ(captions_under(symbols_row3),
              (std::vector<std::string>{"*", "\"", "'", ":", ";", "!", "?"}));
    const std::vector<std::string> symbols = captions_under(SliceChildByIndex(select, 2));
    EXPECT_EQ(std::count(symbols.begin(), symbols.end(), "\\"), 1);
    // With the 29 captions on each of the other two pages this makes the 89 counted above.
    EXPECT_EQ(symbols.size(), 31u);
    EXPECT_EQ(captions_under(SliceChildByIndex(select, 0)).size(), 29u);
    EXPECT_EQ(captions_under(SliceChildByIndex(select, 1)).size(), 29u);

    // The space key: the fifth cell of row 4.
    struct Space {
        int page;
        // The second and third padding of the cell, equal on this key; the symbols page has the
        // smaller one.
        int32_t side;
    };
    for (const Space& s : {Space{0, -60}, Space{1, -60}, Space{2, -30}}) {
        Slice* cell = SliceChildByIndex(row_grid(s.page, 4), 4);
        EXPECT_EQ(captions_under(cell), std::vector<std::string>{" "}) << s.page;
        EXPECT_EQ(slicetest::slice_properties(cell),
                  "pad 2," + std::to_string(s.side) + "," + std::to_string(s.side) + ",2 fill")
            << s.page;
    }

    // label_w is 8 pixels a character in the fixture's font: "SHIFT" 5 * 8 = 40, "DEL" 3 * 8 = 24.
    // border_col is compared with the rectangle's FgCol.
    struct FunctionKey {
        int32_t code;
        const char* cell_padding;
        int32_t border_col;
        const char* label;
        int32_t label_w;
    };
    const FunctionKey keys[] = {
        {SL_VIRTUAL_KEYBOARD_SHIFT, "pad 2,-14,2,2 fill", -6, "SHIFT", 40},
        {SL_VIRTUAL_KEYBOARD_DEL, "pad 2,2,-14,2 fill", -6, "DEL", 24},
        {SL_VIRTUAL_KEYBOARD_SYMBOLS, "pad 2,-14,2,2 fill", -6, "123", 24},
        {SL_VIRTUAL_KEYBOARD_ENTER, "pad 2,2,-14,2 fill", -9, "ENTER", 40},
    };
    for (const FunctionKey& k : keys) {
        Slice* rect = LookupSlice(k.code, kb, slRectangle);
        ASSERT_NE(rect, nullptr) << k.code;
        // The padding belongs to the cell around the key, so it is read from the rectangle's
        // parent.
        EXPECT_EQ(slicetest::slice_properties(rect->Parent), k.cell_padding) << k.label;
        EXPECT_EQ(rect->RectData()->FgCol, k.border_col) << k.label;
        EXPECT_EQ(rect->RectData()->Border, BORDERNONE) << k.label;
        ASSERT_EQ(rect->NumChildren, 1) << k.label;
        EXPECT_EQ(GetTextSliceString(rect->FirstChild), k.label);
        EXPECT_EQ(rect->FirstChild->Width, k.label_w) << k.label;
        EXPECT_EQ(rect->FirstChild->Lookup, 0) << k.label;
    }
    // Looked up without naming a type, which is why the type is checked on its own below.
    Slice* entry = LookupSlice(SL_VIRTUAL_KEYBOARD_ENTRYTEXT, kb, -1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(SLICETYPENAME(entry), "Text");
    EXPECT_EQ(GetTextSliceString(entry), "This is the text");
    EXPECT_EQ(entry->TextData()->BgCol,
              0);  // the builder's "Highlight A" is not a background value
}

// ---- Through a file
// ------------------------------------------------------------------------------

TEST_F(BuiltInCollections, EachTreeSavedLoadedAndSavedAgainIsTheSame) {
    for (int32_t kind : BUILT_KINDS) {
        SCOPED_TRACE(kind);
        // Each kind overwrites the same file. Its name isn't one the loader looks for, so built()
        // goes on giving the built-in trees.
        const std::string path = file("saved.reld");
        SliceSaveToFile(built(kind), path);
        Slice* back = root(slContainer);
        ASSERT_TRUE(SliceLoadFromFile(back, path));
        // The loaded tree is saved a second time into a document in memory and compared with the
        // first file, node by node. This also catches a difference that the text dump wouldn't
        // show.
        RELOAD::DOC* again = RELOAD::CREATEDOCUMENT();
        RELOAD::NODE* node = RELOAD::CREATENODE(again, "");
        RELOAD::SETROOTNODE(again, node);
        SliceSaveToNode(back, node);
        RELOAD::DOC* first = RELOAD::LOADDOCUMENT(path);
        ASSERT_NE(first, nullptr);
        // Both documents must still be alive here, as the nodes belong to them.
        EXPECT_TRUE(RELOAD::EXT::COMPARENODES(RELOAD::DOCUMENTROOT(first), node, true));
        RELOAD::FREEDOCUMENT(first);
        RELOAD::FREEDOCUMENT(again);
        // Compared with a fresh build, so a loss that both saves have in common is noticed as
        // well.
        EXPECT_EQ(slicetest::dump_tree(back), built_lines(kind));
    }
    EXPECT_EQ(reports(), std::vector<std::string>{});
}

TEST_F(BuiltInCollections, TwoBuildsShareNothing) {
    for (int32_t kind : BUILT_KINDS) {
        SCOPED_TRACE(kind);
        // Not made with root(): the test deletes this tree itself, and the fixture would delete it
        // a second time.
        Slice* one = NewSliceOfType(slSpecial, nullptr, 0);
        LOAD_SLICE_COLLECTION(one, kind, 0);
        Slice* two = built(kind);
        const std::vector<std::string> before = slicetest::dump_tree(two);
        DeleteSlice(one);
        // Drawing walks the second tree after the first is gone, so data that both had pointed to
        // would be used after its release.
        DrawSlice(two, page());
        // Only the number of lines is compared, so properties that change through drawing don't
        // matter.
        EXPECT_EQ(slicetest::dump_tree(two).size(), before.size());
    }
}

}  // namespace
