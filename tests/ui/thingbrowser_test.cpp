// Thing browsers over the shipped "thingbrowser.slice": a test kind of ten
// things picked, filtered, edited and added by the per-tick input schedule;
// then the sprite browsers over a fixture game's walkabouts, and the list kinds.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "gamedata/gamedata_testing.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "gamedata/genwords.h"
#include "slices/gridslice.h"
#include "slices/slices.h"
#include "slices/slices_reload.h"
#include "slices/slicetypes.h"
#include "slices/spriteslice.h"
#include "slices/textslice.h"
#include "support/file_opens.h"
#include "support/fixture_game.h"
#include "support/modal_sandbox.h"
#include "support/pal_lump.h"
#include "support/reload_writer.h"
#include "support/scoped.h"
#include "support/scoped_hooks.h"
#include "ui/dialogs.h"
#include "ui/modalseams.h"
#include "ui/plankmenu.h"
#include "ui/thingbrowser.h"

using namespace qeltest;

namespace {

// Runs the browsers against scripted input and checks what they list, return and report. `Things`
// is a browser of ten fixed ids whose overrides can change the layout and note its state each
// tick; a test queues ticks, calls BROWSE, which plays them until one ends it, and then reads the
// id returned and the notes. A second fixture writes a small game so that the sprite browsers have
// graphics to load, with a probe template taking the same kind of notes. The remaining tests skip
// the loop and call the list-building and naming methods directly.
const char* const NAMES[10] = {"Axe", "Bow", "Short Sword", "Dagger", "Mace",
                               "SWORDFISH", "Club", "Staff", "Whip", "Spear"};

// Ten things, and what the loop showed each tick.
class Things : public THINGBROWSER {
  public:
    int32_t HIGHEST_ID() override { return 9; }
    int32_t HIGHEST_POSSIBLE_ID() override { return highest_possible; }
    std::string THING_TEXT_FOR_ID(int32_t id) override {
        // Ids outside 0 to 9 are legal here, since the entry for no thing has the id -1.
        return id >= 0 && id <= 9 ? NAMES[id] : "none";
    }
    Slice* CREATE_THING_PLANK(int32_t id) override {
        // The base class makes the plank and this changes just its width; 0 leaves it alone, and a
        // null plank is passed on.
        Slice* plank = THINGBROWSER::CREATE_THING_PLANK(id);
        if (plank && plank_width) plank->Width = plank_width;
        return plank;
    }
    // By now the layout is in ROOT, so the list can be resized before the grid is fitted to it; a
    // width of 0 keeps the layout's own.
    void ENTER_BROWSER() override {
        if (list_width)
            if (Slice* list = LookupSlice(SL_EDITOR_THINGBROWSER_THINGLIST, ROOT, -1)) list->Width = list_width;
    }
    void EACH_TICK_SELECTED_PLANK(Slice*) override {
        std::vector<int32_t> ids;
        // Extra[0] of a plank holds the id of its thing, so this notes the list as shown, in
        // order.
        for (Slice* ch = SliceGetFirstChild(THINGLIST); ch; ch = SliceGetNextSibling(ch)) ids.push_back(ch->Extra[0]);
        listed.push_back(ids);
        Slice* ft = LookupSlice(SL_EDITOR_THINGBROWSER_FILTER_TEXT, ROOT, slText);
        // "?" stands for a missing slice, which keeps it apart from a slice whose text is empty.
        filter_texts.push_back(ft ? GetTextSliceString(ft) : "?");
        Slice* mode = LookupSlice(SL_EDITOR_THINGBROWSER_MODE_INDICATOR, ROOT, slText);
        mode_text = mode ? GetTextSliceString(mode) : "?";
        if (THINGLIST->SliceType == slGrid) columns = THINGLIST->GridData()->Cols;
    }
    int32_t highest_possible = 32767;
    int32_t plank_width = 0, list_width = 0;
    std::vector<std::vector<int32_t>> listed;
    std::vector<std::string> filter_texts;
    std::string mode_text;
    int32_t columns = 0;
};

class ThingBrowser : public testing::Test {
  protected:
    void SetUp() override {
        SLICES_INIT();
        {
            // The dialogs answer the browser's questions; reports only go to the log.
            qeltest::ScopedHooks<ErrorHooks> reports{error_hooks};
            // The inner scope ends right after this call, which puts `error_hooks` back as they
            // were, while the dialog hooks stay. Reports then reach `m.log`, where the tests look
            // for them.
            install_dialog_hooks();
        }
        edits.clear();
    }
    static std::vector<int32_t> edits;
    // A static function, so that it can be passed as a plain function pointer; that is also why
    // the ids it was given are kept in a static vector, cleared in SetUp.
    static int32_t editor(int32_t id) {
        edits.push_back(id);
        return -1;
    }
    ModalSandbox m;
    // Puts the hooks back after each test, so a test may assign its own `slice_editor` without
    // affecting the next.
    qeltest::ScopedHooks<ModalHooks> saved_modal_{modal_hooks};
};
std::vector<int32_t> ThingBrowser::edits;

TEST_F(ThingBrowser, EnterPicksTheStartingThingAndEscapeOrBackReturnIt) {
    Things t;
    int32_t start = 4;
    m.tick({scEnter});
    m.quiet();
    EXPECT_EQ(t.BROWSE(start, false, nullptr, false), 4);
    EXPECT_EQ(t.mode_text, "");  // no tick reached the states: Enter left first
    m.tick({scRight});
    m.tick({scEnter});
    m.quiet();
    // Right moves the cursor off thing 4; where it lands depends on the layout, so the test asks
    // just for another id.
    EXPECT_NE(t.BROWSE(start, false, nullptr, false), 4);
    EXPECT_EQ(t.mode_text, "Browsing Things");

    // The cursor has moved here too, but Esc gives back the starting id, not the one under the
    // cursor.
    m.tick({scDown});
    m.tick({scEsc});
    m.quiet();
    EXPECT_EQ(t.BROWSE(start, false, nullptr, false), 4);

    // A click on the back button's plank, released over it.
    m.tick().mouse = XYPAIR(10, 16);
    m.input.schedule.back().buttons = MOUSELEFT;
    m.tick();
    m.quiet();
    EXPECT_EQ(t.BROWSE(start, false, nullptr, false), 4);
    EXPECT_EQ(m.overruns(), 0);
    // The starting id was passed to all four calls and stays as it was, even where another thing
    // was picked.
    EXPECT_EQ(start, 4);
}

TEST_F(ThingBrowser, TheNoneEntryComesFirst) {
    struct Case {
        bool or_none, skip_zero;
        // With both flags set, "none" is 0 and takes the place of thing 0. With `or_none` alone it
        // is -1, in front of thing 0. Without `or_none` there is no such entry, and INT32_MIN says
        // so.
        int32_t lowest, none;
    } cases[] = {{true, true, 0, 0}, {true, false, -1, -1}, {false, true, 1, INT32_MIN}, {false, false, 0, INT32_MIN}};
    for (const Case& c : cases) {
        Things t;
        t.OR_NONE = c.or_none;
        t.SKIP_ZERO = c.skip_zero;
        EXPECT_EQ(t.LOWEST_ID(), c.lowest) << c.or_none << c.skip_zero;
        EXPECT_EQ(t.NONE_ID(), c.none) << c.or_none << c.skip_zero;
    }
    Things t;
    int32_t start = -1;
    // An empty tick before Enter, because Enter in the first tick leaves before the list is noted.
    m.tick({});
    m.tick({scEnter});
    m.quiet();
    EXPECT_EQ(t.BROWSE(start, true, nullptr, false), -1);
    ASSERT_FALSE(t.listed.empty());
    EXPECT_EQ(t.listed[0].front(), -1);
    EXPECT_EQ(t.listed[0].back(), 9);
}

TEST_F(ThingBrowser, AFilterKeepsMatchingPlanks) {
    Things t;
    int32_t start = 0;
    m.tick({scF}, {scCtrl});      // the browser asks for a filter
    m.tick({}, {}, "sword");      // the prompt
    m.tick({scEnter});
    m.quiet();                    // its text input off
    // The filtered list is noted in this tick; Esc right after the prompt would leave before it.
    m.tick();                     // the browser again
    m.tick({scEsc});
    m.quiet();
    t.BROWSE(start, false, nullptr, false);
    EXPECT_EQ(m.overruns(), 0);
    ASSERT_FALSE(t.listed.empty());
    // "Short Sword" and "SWORDFISH": the filter finds its text anywhere in the name, whatever the
    // case. The asterisks appear in the label alone; FILTER_TEXT keeps the bare word.
    EXPECT_EQ(t.listed.back(), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(t.filter_texts.back(), "Showing Only: *sword*");
    EXPECT_EQ(t.FILTER_TEXT, "sword");
}

TEST_F(ThingBrowser, TheGridGetsAsManyColumnsAsPlanksFit) {
    Things t;
    t.plank_width = 48;
    t.list_width = 200;
    int32_t start = 0;
    m.tick();
    m.tick({scEsc});
    m.quiet();
    t.BROWSE(start);
    EXPECT_EQ(t.PLANK_SIZE.X, 48);
    // 200 / 48 = 4 with 8 pixels left over.
    EXPECT_EQ(t.columns, 4);
}

TEST_F(ThingBrowser, AStartBeyondTheLastAddsAtOnceUpToTheLimit) {
    {
        Things t;
        int32_t start = 12;
        m.tick();
        m.tick({scEsc});
        m.quiet();
        EXPECT_EQ(t.BROWSE(start, false, editor, true), 12);
        // No key asked for a new thing: the start of 12 lies beyond the last id, 9, so the editor
        // is called for 9 + 1 = 10.
        EXPECT_EQ(edits, std::vector<int32_t>{10});
        EXPECT_EQ(t.mode_text, "Editing Things");
    }
    {
        Things t;
        // The highest possible id equals the last one in use, so there is no room for thing 10:
        // the browser reports it and the editor is not called.
        t.highest_possible = 9;
        int32_t start = 12;
        // The vector is static and still holds the 10 from the first half.
        edits.clear();
        m.tick();
        m.tick({scEsc});
        m.quiet();
        t.BROWSE(start, false, editor, true);
        EXPECT_TRUE(edits.empty());
        EXPECT_TRUE(logged(m.log, "There are already 9 Things, which is the most Things you can have."));
    }
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(ThingBrowser, EnterEditsWhenEditingByDefault) {
    Things t;
    int32_t start = 3;
    // Enter calls the editor with the selected id and the browser goes on, so a second tick with
    // Esc is needed to leave it.
    m.tick({scEnter});
    m.tick({scEsc});
    m.quiet();
    EXPECT_EQ(t.BROWSE(start, false, editor, true), 3);
    EXPECT_EQ(edits, std::vector<int32_t>{3});
}

// The defaults of `recursive`, `privileged` and `root` are the opposite of what the test expects,
// so those checks fail if the hook is never called.
struct EditorCall {
    std::string filename;
    int32_t group = 0;
    bool recursive = true, privileged = false;
    Slice* root = nullptr;
};
// Global because the hook is a lambda without captures.
EditorCall editor_call;

TEST_F(ThingBrowser, F6EditsTheBrowsersOwnLayout) {
    modal_hooks.slice_editor = [](Slice*& root, int32_t group, const std::string& filename, bool recursive,
                                  bool privileged) { editor_call = {filename, group, recursive, privileged, root}; };
    Things t;
    int32_t start = 0;
    // Key 64 is the F6 of the test's name.
    m.tick({64});
    m.tick({scEsc});
    m.quiet();
    t.BROWSE(start);
    // The file the layout was loaded from, so the editor speaks of it.
    EXPECT_EQ(editor_call.filename, FINDDATAFILE("thingbrowser.slice"));
    EXPECT_EQ(TRIMPATH(editor_call.filename), "thingbrowser.slice");
    EXPECT_EQ(editor_call.group, -1);
    EXPECT_FALSE(editor_call.recursive);
    EXPECT_TRUE(editor_call.privileged);
    EXPECT_NE(editor_call.root, nullptr);
}

TEST_F(ThingBrowser, AfterTheEditorReplacedTheListTheBrowserFindsItsPartsAgain) {
    // The author pastes a copy of the list (planks and all) before it and
    // deletes the original, as a privileged editor may.
    modal_hooks.slice_editor = [](Slice*& root, int32_t, const std::string&, bool, bool) {
        Slice* list = LookupSlice(SL_EDITOR_THINGBROWSER_THINGLIST, root, -1);
        ASSERT_NE(list, nullptr);
        // The copy has to be made and put in place while the original still exists to copy from
        // and to insert before. Once the original is deleted, a pointer the browser kept to it is
        // dangling, so it has to look the list up again.
        Slice* copy = CloneSliceTree(list, true, true);
        InsertSliceBefore(list, copy);
        DeleteSlice(list);
    };
    Things t;
    int32_t start = 2;
    m.tick({64});
    m.tick({scEnter});
    m.quiet();
    EXPECT_EQ(t.BROWSE(start), 2) << "the cursor stays on its thing in the new list";
    ASSERT_FALSE(t.listed.empty());
    // Each thing once: the planks that came along with the copy must not be listed beside newly
    // made ones.
    EXPECT_EQ(t.listed.back(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(ThingBrowser, ANullPlankEndsTheListAsABug) {
    class Broken : public Things {
        // A null plank for id 3 ends the list there: 0, 1 and 2 stay, and 4 to 9 are not tried.
        // The override is private, but the browser still reaches it through the virtual call.
        Slice* CREATE_THING_PLANK(int32_t id) override { return id == 3 ? nullptr : Things::CREATE_THING_PLANK(id); }
    } t;
    int32_t start = 0;
    m.tick();
    m.tick({scEsc});
    m.quiet();
    t.BROWSE(start);
    EXPECT_TRUE(logged(m.log, "create_thing_plank returned NULL!"));
    ASSERT_FALSE(t.listed.empty());
    EXPECT_EQ(t.listed[0], (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ThingBrowser, ALayoutWithoutItsPartsMakesThreeAndDoesWithoutTheRest) {
    class Bare : public Things {
        void ENTER_BROWSER() override {
            // Takes out every slice with a code from -208 to -200; the inner loop repeats because
            // several slices may share a code.
            for (int32_t code = -208; code <= -200; code++)
                while (Slice* sl = LookupSlice(code, ROOT, -1)) DeleteSlice(sl);
            made_before = LookupSlice(SL_EDITOR_THINGBROWSER_THINGLIST, ROOT, -1) != nullptr;
        }

      public:
        // Starts as true, so the check below fails if ENTER_BROWSER never ran. False means the
        // list was gone at that point, and the ten planks must be in one made afterwards.
        bool made_before = true;
    } t;
    int32_t start = 2;
    m.tick({scDown});
    m.tick();
    m.tick({scEsc});
    m.quiet();
    EXPECT_EQ(t.BROWSE(start, false, nullptr, false), 2);
    EXPECT_FALSE(t.made_before);
    ASSERT_FALSE(t.listed.empty());
    EXPECT_EQ(t.listed.back().size(), 10u);  // the list made in its place holds the planks
    EXPECT_EQ(t.mode_text, "?");             // no text slice to show the mode in
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(ThingBrowser, TheShippedLayoutCarriesEveryPart) {
    Slice* root = NewSliceOfType(slContainer, nullptr, 0);
    SliceLoadFromFile(root, FINDDATAFILE("thingbrowser.slice"));
    for (int32_t code = -208; code <= -200; code++) {
        if (code == -201) continue;  // inside planks only
        EXPECT_NE(LookupSlice(code, root, -1), nullptr) << code;
    }
    EXPECT_EQ(LookupSlice(-200, root, -1)->SliceType, slGrid);
    EXPECT_NE(FIND_PLANK_SCROLL(root), nullptr);
    DeleteSlice(root);
    for (const char* file : {"attack_browser_plank.slice", "enemy_browser_plank.slice", "hero_browser_plank.slice",
                             "sfx_browser_plank.slice", "song_browser_plank.slice", "textbox_browser_plank.slice"}) {
        Slice* plank = LOAD_PLANK_FROM_FILE(FINDDATAFILE(file));
        ASSERT_NE(plank, nullptr) << file;
        // The holder code must sit on the root slice of the plank file itself, not on a slice
        // inside it.
        EXPECT_EQ(plank->Lookup, SL_PLANK_HOLDER) << file;
        EXPECT_NE(LookupSlice(SL_PLANK_MENU_SELECTABLE, plank, slText), nullptr) << file;
        // True for a file name that begins with "textbox"; that plank shows a box where the other
        // five have a sprite.
        const bool textbox = std::string(file).rfind("textbox", 0) == 0;
        EXPECT_EQ(LookupSlice(textbox ? SL_TEXTBOX_BOX : SL_EDITOR_THINGBROWSER_PLANK_SPRITE, plank, -1) != nullptr,
                  true)
            << file;
        DeleteSlice(plank);
    }
}

TEST(ThingBrowserBuild, TwoThousandThingsBuildWithinTheTimeLog) {
    ModalSandbox m;
    SLICES_INIT();
    class Many : public THINGBROWSER {
        int32_t HIGHEST_ID() override { return 1999; }
    } t;
    // BROWSE is not run here, so the test supplies the layout the list is built in and deletes it
    // at the end.
    t.ROOT = NewSliceOfType(slContainer, nullptr, 0);
    SliceLoadFromFile(t.ROOT, FINDDATAFILE("thingbrowser.slice"));
    t.BUILD_THING_LIST();
    // Ids 0 to 1999 make 2000 planks, the last with id 1999.
    EXPECT_EQ(SliceGetNumChildren(t.THINGLIST), 2000);
    EXPECT_EQ(SliceGetLastChild(t.THINGLIST)->Extra[0], 1999);
    EXPECT_EQ(SliceGetLastChild(t.THINGLIST)->Lookup, SL_PLANK_HOLDER);
    DeleteSlice(t.ROOT);
}

// Each plank of the hero browser shows its hero's number and name; building
// the list reads the heroes document once, where loading hero by hero read
// it (and walked its heroes' nodes) for each plank.
TEST(ThingBrowserBuild, HeroPlanksReadTheHeroesDocumentOnce) {
    ModalSandbox m;
    SLICES_INIT();
    constexpr int kMany = 200;
    FixtureGame g;
    // This holds the last id, not the count: 199 for 200 heroes.
    g.gen[genLastHero] = kMany - 1;
    // The even heroes in the tree (the last first), the odd ones as records.
    ReloadNode tree("heroes");
    // Counting down puts the nodes into the tree in reverse, so planks in id order cannot come
    // from simply following the document.
    for (int n = kMany - 1; n >= 0; --n) {
        const std::string name = (n % 2 ? "Rec " : "Tree ") + std::to_string(n);
        if (n % 2)
            g.record(FixtureGame::Def::dt0, n).chars(0, name);
        else
            tree.add(ReloadNode("hero").integer(n).add(ReloadNode("name").text(name)));
    }
    // Assigned after the loop has filled the tree and before the folder is written.
    g.heroes_reld = tree;
    TempDir dir;
    g.write_folder(dir.path().string());
    const std::string gen = g.lump_name("gen");
    // The lump's name without its last four characters, ".gen", is the base name of the game's
    // files.
    OpenGame game(dir.path().string(), gen.substr(0, gen.size() - 4));
    XBLOAD(GAME + ".gen", GEN, "no .gen");

    HEROBROWSER b;
    b.ROOT = NewSliceOfType(slContainer, nullptr, 0);
    SliceLoadFromFile(b.ROOT, FINDDATAFILE("thingbrowser.slice"));
    // Watching starts after the game is open and the layout is loaded, so just the opens made by
    // BUILD_THING_LIST are counted.
    FileOpens heroes(dir.path().string(), "heroes.reld");
    ASSERT_TRUE(heroes.watching()) << "inotify: " << std::strerror(errno);
    b.BUILD_THING_LIST();
    heroes.collect();
    // An overflow means events were lost, and the count below would prove nothing.
    ASSERT_FALSE(heroes.overflowed());
    EXPECT_EQ(heroes.opens(), 1);
    ASSERT_EQ(SliceGetNumChildren(b.THINGLIST), kMany);
    int n = 0;
    for (Slice* plank = SliceGetFirstChild(b.THINGLIST); plank;
         plank = SliceGetNextSibling(plank), ++n) {
        EXPECT_EQ(plank->Extra[0], n);
        Slice* text = LookupSlice(SL_PLANK_MENU_SELECTABLE, plank, slText);
        ASSERT_NE(text, nullptr) << n;
        // The number and the name stand on two lines, for hero 5 "5" and then "Rec 5".
        EXPECT_EQ(GetTextSliceString(text),
                  std::to_string(n) + "\n" + (n % 2 ? "Rec " : "Tree ") + std::to_string(n));
    }
    DeleteSlice(b.ROOT);
}

// ---- Sprite browsers over a fixture game ------------------------------------------------------

// Records the sprite frames of every plank each tick.
std::vector<std::vector<int32_t>> frames_seen;
int32_t selected_seen = -1;
std::string mode_seen;
bool pages_32bit_seen = false;

class SpriteBrowsers : public ThingBrowser {
  protected:
    void SetUp() override {
        // The base fixture comes first: it sets up the slices and dialogs that the rest relies on.
        ThingBrowser::SetUp();
        SLICE_TYPES_INIT();
        FixtureGame g;
        g.put_graphics();
        g.put("walkabouts.rgfx",
              reload_bytes(rgfx_document({fixture_walkabout(0), fixture_walkabout(1), fixture_walkabout(2)})));
        g.gen[30] = 2;
        g.put("attacks.rgfx", reload_bytes(rgfx_document({fixture_pattern_set(0, 3, 10, 10),
                                                          fixture_pattern_set(1, 3, 10, 10)})));
        g.gen[32] = 1;
        g.put("backdrops.rgfx", reload_bytes(rgfx_document({fixture_pattern_set(0, 1, 32, 20)})));
        // This entry is a count, 1 for one backdrop, whereas the two above hold the last index: 2
        // for three walkabout sets and 1 for two attack sets.
        g.gen[genNumBackdrops] = 1;
        g.write_folder(dir_.path().string());
        const std::string gen = g.lump_name("gen");
        game_ = std::make_unique<OpenGame>(dir_.path().string(), gen.substr(0, gen.size() - 4));
        XBLOAD(GAME + ".gen", GEN, "no .gen");
        // Global, so it would still hold the ticks of the test before.
        frames_seen.clear();
    }
    void TearDown() override {
        // The game is closed before the sandbox goes and before its folder is removed.
        game_.reset();
        ThingBrowser::TearDown();
    }
    TempDir dir_;
    std::unique_ptr<OpenGame> game_;
};

// A sprite browser that notes each tick's frames when its selected plank is
// ticked (after every plank's own tick).
template <class Browser>
class Probed : public Browser {
  public:
    void EACH_TICK_SELECTED_PLANK(Slice* cur) override {
        // The browser's own step runs first, so the frames noted are those after this tick's
        // animation.
        Browser::EACH_TICK_SELECTED_PLANK(cur);
        // `this->` is needed because the base class depends on the template parameter.
        Slice* root = this->ROOT;
            std::vector<int32_t> frames;
            Slice* list = LookupSlice(SL_EDITOR_THINGBROWSER_THINGLIST, root, -1);
            for (Slice* pl = SliceGetFirstChild(list); pl; pl = SliceGetNextSibling(pl)) {
                Slice* spr = LookupSlice(SL_EDITOR_THINGBROWSER_PLANK_SPRITE, pl, slSprite);
                // -9 marks a plank without a sprite slice, a value apart from the frames expected
                // below.
                frames.push_back(spr ? spr->SpriteData()->Frame : -9);
            }
            frames_seen.push_back(frames);
            selected_seen = cur ? cur->Extra[0] : -1;
            Slice* mode = LookupSlice(SL_EDITOR_THINGBROWSER_MODE_INDICATOR, root, slText);
            mode_seen = mode ? GetTextSliceString(mode) : "";
            // Read while the browser runs, since the page depth may be another once BROWSE has
            // returned.
            pages_32bit_seen = VPAGES_ARE_32BIT();
    }
};

TEST_F(SpriteBrowsers, WalkaboutsShowFrameFourAndTheSelectedOneSteps) {
    Probed<WALKABOUTSPRITEBROWSER> b;
    int32_t start = 1;
    m.quiet(4);
    m.tick({scEsc});
    m.quiet();
    EXPECT_EQ(b.BROWSE(start, false, nullptr, true, false), 1);
    EXPECT_EQ(mode_seen, "Browsing Walkabout Sprites");
    ASSERT_EQ(frames_seen.size(), 4u);
    EXPECT_EQ(selected_seen, 1);
    // One row for each quiet tick, one column for each plank. Just the selected walkabout, number
    // 1, moves: frame 4, then 5 for two ticks, then 4 again.
    const std::vector<std::vector<int32_t>> want = {{4, 4, 4}, {4, 5, 4}, {4, 5, 4}, {4, 4, 4}};
    EXPECT_EQ(frames_seen, want);

    // The sprite-type browser runs the same kind as a picker.
    SPRITEOFTYPEBROWSER of_type;
    m.tick({scRight});
    m.tick({scEnter});
    m.quiet();
    // Sprite type 4 leads to the walkabouts; Right moves from 1 to 2, and Enter picks it.
    EXPECT_EQ(of_type.BROWSE(start, false, 4), 2);
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(SpriteBrowsers, AttackSpritesAllAnimate) {
    Probed<ATTACKSPRITEBROWSER> b;
    int32_t start = 0;
    m.quiet(6);
    m.tick({scEsc});
    m.quiet();
    b.BROWSE(start);
    // Both planks step together, selected or not. A frame lasts two ticks, and the three frames
    // wrap around: the row after the second 2 is 0 again.
    const std::vector<std::vector<int32_t>> want = {{0, 0}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {0, 0}};
    EXPECT_EQ(frames_seen, want);
}

TEST_F(SpriteBrowsers, BackdropsSwitchToFullColourAndBack) {
    for (bool start_32bit : {false, true}) {
        if (start_32bit) SWITCH_TO_32BIT_VPAGES();
        Probed<BACKDROPSPRITEBROWSER> b;
        int32_t start = 0;
        m.tick();
        m.tick({scEsc});
        m.quiet();
        b.BROWSE(start);
        EXPECT_TRUE(pages_32bit_seen);
        // The browser returns to the depth it found rather than always to 8 bits, which is why the
        // loop starts it from both.
        EXPECT_EQ(VPAGES_ARE_32BIT(), start_32bit);
    }
    // The second round leaves the pages at 32 bits, and that mode is shared with the tests that
    // follow.
    SWITCH_TO_8BIT_VPAGES();
}

// ---- Kinds ------------------------------------------------------------------------------------

TEST(ThingBrowserKinds, ConstantListsPadToTheLongestEntry) {
    ModalSandbox m;
    SLICES_INIT();
    // Both bounds are included: 0 to 2 makes three entries.
    StrArray list(0, 2);
    list[0] = "Low", list[1] = "Medium", list[2] = "Hi";
    ARRAYBROWSER b(list, "");
    b.OR_NONE = true;
    b.ENTER_BROWSER();
    EXPECT_EQ(b.LOWEST_ID(), -1);
    EXPECT_EQ(b.HIGHEST_ID(), 2);
    EXPECT_EQ(b.THING_TEXT_FOR_ID(-1), "NOVALUE");
    // "Medium" sets the width of 6, so "Hi" gets four blanks. The seven letters of "NOVALUE" do
    // not count towards it.
    EXPECT_EQ(b.THING_TEXT_FOR_ID(2), "Hi    ");
    EXPECT_EQ(b.THING_KIND_NAME(), "Values");
    ARRAYBROWSER named(list, "Speeds");
    EXPECT_EQ(named.THING_KIND_NAME(), "Speeds");
    EXPECT_EQ(named.THING_KIND_NAME_SINGULAR(), "Speed");

    FLEXMENUCAPTIONBROWSER flex;
    StrArray captions(0, 5);
    for (int i = 0; i <= 5; i++) captions[i] = "c" + std::to_string(i);
    // Code 1002 is caption 1002 - 1000 = 2 for the value 0, and the values after it follow on:
    // value 2 shows caption 4.
    flex.SET_LIST_FROM_FLEXMENU(captions, 1002, 0, 2);
    EXPECT_EQ(flex.LIST[0], "c2");
    EXPECT_EQ(flex.LIST[2], "c4");
    LogSandbox log;
    // 3000 is the first code past the range; it is reported, and the list keeps the captions set
    // before.
    flex.SET_LIST_FROM_FLEXMENU(captions, 3000, 0, 1);
    EXPECT_TRUE(logged(log, "set_list_from_flexmenu: caption_code 3000 is not in the expected range of 1000 to 2999"));
    EXPECT_EQ(flex.LIST[0], "c2");
}

TEST(ThingBrowserKinds, ItemsAlignTheirIds) {
    ModalSandbox m;
    TempDir dir;
    FixtureGame g;
    g.gen[82] = 12;
    g.record(FixtureGame::Def::itm, 3).chars(0, "Potion");
    g.write_folder(dir.path().string());
    const std::string gen = g.lump_name("gen");
    OpenGame game(dir.path().string(), gen.substr(0, gen.size() - 4));
    XBLOAD(GAME + ".gen", GEN, "no .gen");
    ITEMBROWSER b;
    b.OR_NONE = true;
    // The three texts have the same length, 11: two places for the id, as the highest is 12, a
    // blank, and eight for the name. "NO ITEM" leaves the id's places blank.
    EXPECT_EQ(b.THING_TEXT_FOR_ID(-1), "   NO ITEM ");
    EXPECT_EQ(b.THING_TEXT_FOR_ID(3), " 3 Potion  ");
    EXPECT_EQ(b.THING_TEXT_FOR_ID(12), "12         ");
}

TEST(ThingBrowserKinds, SizeGroupsAndSpriteTypesOutsideTheTableAreBugs) {
    ModalSandbox m;
    ENEMYSPRITEBROWSER e;
    e.SIZE_GROUP = 5;
    // A bad size group is reported by each method on its own, and each still returns a value: -2
    // as the sprite kind and 0 as the highest id.
    EXPECT_EQ(e.SPRITE_KIND(), -2);
    EXPECT_TRUE(logged(m.log, "EnemySpriteBrowser.sprite_kind: size_group 5 is not valid"));
    EXPECT_EQ(e.HIGHEST_ID(), 0);
    EXPECT_TRUE(logged(m.log, "EnemySpriteBrowser.highest_id(): size_group 5 is not valid"));
    SPRITEOFTYPEBROWSER b;
    int32_t start = 7;
    // No ticks are queued: for an unknown sprite type the call reports it and returns the starting
    // id without running a browser.
    EXPECT_EQ(b.BROWSE(start, false, 10), 7);
    EXPECT_TRUE(logged(m.log, "No sprite browser available for sprite type 10"));
}

}  // namespace
