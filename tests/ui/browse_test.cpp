// The file browser: its listing of a folder the test fills (games, sub-folders,
// files of every kind with their checks), and the modal BROWSE driven by the
// per-tick input schedule.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/folders.h"
#include "foundation/paths.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/images.h"
#include "support/modal_sandbox.h"
#include "support/reload_writer.h"
#include "support/sandbox.h"
#include "support/scoped.h"
#include "ui/browse.h"
#include "ui/dialogs.h"

using namespace qeltest;

namespace {

// A folder of the test's own, with the program's temporary folder inside it.
// The listing shows a folder under HOME from the home on: the sandbox's home
// is not on the way to this folder.
struct BrowseFolder {
    // Members are built in this order, so saved_tmpdir is read after the sandbox is up and before
    // the constructor body changes TMPDIR. Moving saved_tmpdir above sandbox would save a value
    // from before the sandbox existed.
    Sandbox sandbox;
    TempDir dir;
    std::string saved_tmpdir = TMPDIR;
    BrowseFolder() {
        std::filesystem::create_directory(dir.path() / "tmp");
        // The slash at the end matters here and in games(): file names are appended to these
        // folders directly, with no separator added.
        TMPDIR = dir.file("tmp") + "/";
        std::filesystem::create_directory(dir.path() / "games");
    }
    // A destructor body runs before the members are destroyed, so TMPDIR stops pointing into dir
    // before dir itself goes.
    ~BrowseFolder() { TMPDIR = saved_tmpdir; }
    std::string games() const { return dir.file("games") + "/"; }
    // name is the file name on disk, while title goes into the game's own data and is what the
    // listing shows as its caption. Tests give the two different orders to tell sorting by title
    // from sorting by file name.
    void game(const std::string& name, const std::string& title, bool folder = false) const {
        FixtureGame g;
        g.browse_name = title;
        if (folder)
            g.write_folder(games() + name);
        else
            g.write_rpg(games() + name);
    }
    void folder(const std::string& name) const { std::filesystem::create_directories(games() + name); }
    void file(const std::string& name, const std::string& text) const { write_file(games() + name, text); }
};

// The listing of a folder for one kind.
struct Listing {
    BROWSEMENUSTATE br;
    BrowseTree tree;
    // Fills the state by hand and calls BUILD_LISTING directly, so a test can look at the entries
    // without running the modal loop or scheduling input.
    Listing(const std::string& nowdir, int32_t kind, const std::string& fmask = "", bool hidden = false) {
        br.NOWDIR = nowdir;
        br.FILETYPE = kind;
        br.FMASK = fmask;
        br.SHOWHIDDEN = hidden ? YES : NO;
        BUILD_LISTING(tree, br);
    }
    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        // LAST is the index of the last entry, hence the <=; for an empty listing it is -1 and the
        // loop does not run. The size of tree is no substitute, as it may be larger than the
        // listing.
        for (int32_t i = 0; i <= br.MSTATE.LAST; i++) out.push_back(tree[i].CAPTION);
        return out;
    }
    // Looks up by exact file name, not by caption, and returns null when the file is not listed.
    // The pointer leads into tree, so it must not outlive the Listing.
    const BROWSEMENUENTRY* named(const std::string& filename) const {
        for (int32_t i = 0; i <= br.MSTATE.LAST; i++)
            if (tree[i].FILENAME == filename) return &tree[i];
        return nullptr;
    }
};

// The path pieces of an absolute folder ending in "/": "/", "a/", "b/".
std::vector<std::string> pieces(const std::string& folder) {
    // The root is put in by hand and the search starts behind it. For "/tmp/q/" the slash at 4
    // gives "tmp/", start becomes 5, the slash at 6 gives "q/", and the search from 7 finds
    // nothing. Text after the last slash would be dropped, which is why the folder must end in
    // one.
    std::vector<std::string> out = {"/"};
    size_t start = 1;
    for (size_t sep; (sep = folder.find('/', start)) != std::string::npos; start = sep + 1)
        out.push_back(folder.substr(start, sep + 1 - start));
    return out;
}

// Comparing the whole caption list also proves what is left out: the hidden game, x.saves and
// x.tmp must all be missing when games are chosen.
TEST(BrowseListing, GamesByTitleAfterSubfoldersWithTheCursorOnTheFirst) {
    BrowseFolder f;
    f.game("b.rpg", "Beta");
    f.game("A.rpg", "Alpha");
    f.game("c.rpgdir", "Gamma", true);
    f.game(".h.rpg", "Hidden");
    f.folder("sub");
    f.folder("x.saves");
    f.folder("x.tmp");

    Listing games(f.games(), BROWSERPG);
    std::vector<std::string> want = pieces(f.games());
    const size_t path_entries = want.size();
    for (const char* c : {"sub", "Alpha", "Beta", "Gamma"}) want.push_back(c);
    EXPECT_EQ(games.captions(), want);
    EXPECT_EQ(games.tree[0].KIND, BKROOT);
    EXPECT_EQ(games.tree[1].KIND, BKPARENTDIR);
    // With n path pieces at 0 to n-1, "sub" is at n and "Alpha" at n+1: the cursor skips the
    // sub-folder and starts on the first game.
    EXPECT_EQ(games.br.MSTATE.PT, static_cast<int32_t>(path_entries) + 1);
    EXPECT_EQ(games.named("c.rpgdir")->KIND, BKSELECTABLE);
    EXPECT_EQ(games.named("A.rpg")->ABOUT, "Written by the test fixture writer");

    Listing hidden(f.games(), BROWSERPG, "", true);
    ASSERT_NE(hidden.named(".h.rpg"), nullptr);
    EXPECT_EQ(hidden.named(".h.rpg")->CAPTION, "Hidden");

    // The same folder listed for another kind: x.saves now appears, while x.tmp stays out.
    Listing docs(f.games(), BROWSERELOAD);
    ASSERT_NE(docs.named("x.saves"), nullptr);
    EXPECT_EQ(docs.named("x.saves")->KIND, BKSUBDIR);
    EXPECT_EQ(docs.named("c.rpgdir")->KIND, BKSUBDIR);  // a plain folder when not choosing games
    EXPECT_EQ(docs.named("x.tmp"), nullptr);
}

TEST(BrowseListing, ManyFilesAreAllListedAndCaptionsSortWithoutCase) {
    BrowseFolder f;
    // Counting from 1000 keeps every number at four digits, so the order as text is also the order
    // by number and f1299.dat must come last.
    for (int i = 0; i < 300; i++) f.file("f" + std::to_string(1000 + i) + ".dat", "x");
    f.file("Banana.dat", "x");
    f.file("apple.dat", "x");
    Listing l(f.games(), BROWSEANY, "*.dat");
    const std::vector<std::string> got = l.captions();
    const size_t first = pieces(f.games()).size();
    // The 300 numbered files plus the two fruits. In plain byte order "Banana" would come before
    // "apple", so the next two checks fail if case counts.
    ASSERT_EQ(got.size(), first + 302);
    EXPECT_EQ(got[first], "apple.dat");
    EXPECT_EQ(got[first + 1], "Banana.dat");
    EXPECT_EQ(got[first + 2], "f1000.dat");
    EXPECT_EQ(got.back(), "f1299.dat");
    EXPECT_GE(l.tree.size(), got.size());
}

TEST(BrowseListing, KindsWithoutAMaskAreReportedAsBugs) {
    BrowseFolder f;
    f.file("a.dat", "x");
    f.folder("sub");
    struct Case {
        int32_t kind;
        const char* report;
    } cases[] = {{BROWSEANY, "browse(): browseAny with missing fmask"},
                 {42, "browse(): unknown file type 42"}};
    // Each case has a log of its own, opened before the Listing because the report is written
    // while the listing is built. Only the files are dropped; the sub-folder must still be there
    // to move into.
    for (const Case& c : cases) {
        LogSandbox log;
        Listing l(f.games(), c.kind);
        EXPECT_TRUE(logged(log, c.report)) << c.kind;
        EXPECT_EQ(l.named("a.dat"), nullptr);
        EXPECT_NE(l.named("sub"), nullptr);
    }
}

// Pads head with 'z' up to n bytes; a head longer than n would be cut. A literal passed as head
// ends at its first zero byte, so headers holding zeros have to be built with an explicit length.
std::string sized(size_t n, const std::string& head = "") {
    std::string s = head;
    s.resize(n, 'z');
    return s;
}

std::string reload_file(const std::string& rootname) {
    // The bytes are copied by range, so zero bytes inside the document survive the change to a
    // string.
    const std::vector<uint8_t> bytes = reload_bytes(ReloadNode(rootname));
    return std::string(bytes.begin(), bytes.end());
}

std::string png_file(const BrowseFolder& f, const std::string& name, int w, int h) {
    RGBAImage img;
    img.w = w, img.h = h;
    // Four bytes for each pixel, all 255, give opaque white; the checks depend on the size alone.
    // The cast to size_t comes first so that the whole product is computed in that type.
    img.rgba.assign(size_t(w) * h * 4, 255);
    write_png(f.games() + name, img);
    return name;
}

TEST(BrowseListing, EachKindChecksItsFiles) {
    BrowseFolder f;
    // The sign is on the fourth of five lines, indented and with a capital, after a comment, a
    // blank line and an ordinary word. The check must pass over all of these and ignore case to
    // accept the file.
    const std::string script_lines = "# a comment\n\nfoo\n  Include, common.txt\nbar\n";
    std::string no_signs;
    for (int i = 0; i < 60; i++) no_signs += "line " + std::to_string(i) + "\n";
    no_signs += "script,late\n";
    struct Case {
        int32_t kind;
        std::string name, content;
        BROWSEENTRYKIND want;  // BKSPECIAL: not listed
        std::string about;
    };
    // 2 << 20 is 2 MB: over the limit for the .ogg, yet accepted for the .wav of the same size.
    // The two valid MAS headers contain zero bytes, so they are built with their length of 7
    // before the 1536 bytes of filler are added.
    const Case cases[] = {
        {BROWSESFX, "x.ogg", sized(2 << 20), BKUNSELECTABLE, "File is too large (limit 1MB)"},
        {BROWSESFX, "y.wav", sized(2 << 20), BKSELECTABLE, ""},
        {BROWSESFX, "z.ogg", sized(1000), BKSELECTABLE, ""},
        {BROWSEMUSIC, "a.bam", sized(64, "XXXX"), BKUNSELECTABLE, "Not a valid music file"},
        {BROWSEMUSIC, "b.bam", sized(64, "CBMF"), BKSELECTABLE, ""},
        {BROWSESCRIPTS, "five.txt", script_lines, BKSELECTABLE, "ZorvikVernal scripts"},
        {BROWSESCRIPTS, "none.txt", no_signs, BKSPECIAL, ""},
        {BROWSESCRIPTS, "one.txt", "script,main", BKSELECTABLE, "ZorvikVernal scripts"},
        {BROWSESCRIPTS, "s.zv", "anything", BKSELECTABLE, "Compiled ZorvikVernal scripts"},
        {BROWSERELOAD, "x.slice", reload_file(""), BKSELECTABLE, "Saved slice collection"},
        {BROWSERELOAD, "slicetree_0_1.reld", reload_file(""), BKSELECTABLE, "Saved slice collection"},
        // Both signs of a slice collection ignore case.
        {BROWSERELOAD, "SliceTree_0_2.reld", reload_file(""), BKSELECTABLE, "Saved slice collection"},
        {BROWSERELOAD, "z.SLICE", reload_file(""), BKSELECTABLE, "Saved slice collection"},
        {BROWSERELOAD, "y.reld", reload_file(""), BKSELECTABLE, "RELOAD document"},
        {BROWSERELOAD, "s.rsav", reload_file("rsav"), BKSELECTABLE, "QELMARIN Save-game"},
        {BROWSERELOAD, "e.editor", reload_file("editor"), BKSELECTABLE, "QELMARIN editor definition file"},
        {BROWSERELOAD, "f.reld", reload_file("foo"), BKSELECTABLE, "RELOAD document (foo)"},
        {BROWSERELOAD, "g.reld", sized(40, "RELX"), BKUNSELECTABLE, "Has no RELOAD file header."},
        {BROWSERELOAD, "h.reld", sized(40, "RELD\xff\xff\xff"), BKUNSELECTABLE,
         "Reload document not loadable."},
        {BROWSEMASTERPAL, "m.mas", std::string("\xFD\x0D\x9E\x00\x00\x00\x06", 7) + sized(1536),
         BKSELECTABLE, "MAS format"},
        {BROWSEMASTERPAL, "v.mas", std::string("\xFD\xD9\x9E\x00\x00\x07\x06", 7) + sized(1536),
         BKSELECTABLE, "MAS format (variant)"},
        {BROWSEMASTERPAL, "w.mas", sized(100, "\xFD\x0D\x9E"), BKUNSELECTABLE, "Not a valid MAS file"},
    };
    for (const Case& c : cases) {
        // Removes the folder itself along with the previous case's file, so it has to be created
        // again before the next file can be written.
        std::filesystem::remove_all(f.games());
        std::filesystem::create_directory(f.games());
        f.file(c.name, c.content);
        Listing l(f.games(), c.kind);
        const BROWSEMENUENTRY* e = l.named(c.name);
        if (c.want == BKSPECIAL) {
            EXPECT_EQ(e, nullptr) << c.name;
            continue;
        }
        // A failed ASSERT leaves the whole test, not just this case. That keeps the null pointer
        // from being used below, and it is why the unlisted cases are dealt with before it.
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->KIND, c.want) << c.name;
        EXPECT_EQ(e->ABOUT, c.about) << c.name;
    }
}

TEST(BrowseListing, TilesetsMustBe320By200AndFoldersOfferThemselves) {
    BrowseFolder f;
    ModalSandbox m;
    png_file(f, "good.png", 320, 200);
    png_file(f, "tall.png", 320, 240);
    Listing tiles(f.games(), BROWSETILESET);
    EXPECT_EQ(tiles.named("good.png")->KIND, BKSELECTABLE);
    EXPECT_EQ(tiles.named("tall.png")->KIND, BKUNSELECTABLE);
    // Only asks that some reason is given; the wording is left free.
    EXPECT_FALSE(tiles.named("tall.png")->ABOUT.empty());

    Listing dirs(f.games(), BROWSEDIR);
    const std::vector<std::string> captions = dirs.captions();
    // back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.back(), "Select this folder");
    EXPECT_EQ(dirs.tree[dirs.br.MSTATE.LAST].ABOUT, f.games());
    // The cursor starts on the entry for the folder itself, the last in the list.
    EXPECT_EQ(dirs.br.MSTATE.PT, dirs.br.MSTATE.LAST);
}

TEST(BrowseListing, ScriptsFileReadsEveryLineItTakes) {
    BrowseFolder f;
    struct Case {
        const char* text;
        bool want;
    } cases[] = {
        {"script,main", true},           // one line, no line end: the one that reaches the end
        {"\n\n  GlobalVariable(1,x)", true},
        {"#script,commented\n", false},
        {"", false},
        {"defineconstant\r\n", true},
    };
    // Between them the cases cover a missing line end, leading blank lines and indentation, a sign
    // behind a comment mark, an empty file and a Windows line end. A file that does not exist
    // counts as no scripts file.
    for (const Case& c : cases) {
        f.file("t.txt", c.text);
        EXPECT_EQ(CHECK_IS_SCRIPTS_FILE(f.games() + "t.txt"), c.want) << c.text;
    }
    EXPECT_FALSE(CHECK_IS_SCRIPTS_FILE(f.games() + "missing.txt"));
}

// ---- The modal browser ----------------------------------------------------------------------

class Browse : public testing::Test {
  protected:
    void SetUp() override {
        install_browse_hooks();
        install_question_hooks();
        // REMEMBER is global and decides where a BROWSE with an empty default opens. Clearing it
        // before and after keeps one test's last folder out of the next.
        REMEMBER.clear();
    }
    void TearDown() override { REMEMBER.clear(); }
    // The set-up's SETKEYS, then the ticks, then the text input's switching off.
    void run_keys(const std::vector<std::vector<int>>& ticks, const std::vector<std::string>& text = {}) {
        // BROWSE returns only when its loop ends, so the whole schedule has to be queued before
        // the call.
        m.quiet();
        // text goes with ticks by index. Where it is shorter the remaining ticks get no text, and
        // entries beyond the last tick are ignored.
        for (size_t i = 0; i < ticks.size(); i++) m.tick(ticks[i], {}, i < text.size() ? text[i] : "");
        m.quiet();
    }
    ModalSandbox m;
    // Built after m and destroyed before it, so TMPDIR is put back while the modal sandbox still
    // stands.
    BrowseFolder f;
};

TEST_F(Browse, EscapeLeavesTheFolderShownAsDefaultAndRemembered) {
    f.file("a.dat", "x");
    std::string start = f.games();
    run_keys({{}, {scEsc}});
    EXPECT_EQ(BROWSE(BROWSEANY, start, "*.dat"), "");
    // start is passed by reference and written to even on Escape: the result is empty, but the
    // caller's default is still updated.
    EXPECT_EQ(start, f.games());
    EXPECT_EQ(REMEMBER, f.games());
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(Browse, EnterChoosesAndTheNextBrowseReopensOnTheChoice) {
    f.file("a.dat", "x");
    f.file("b.dat", "x");
    std::string start = f.games();
    // The cursor opens on a.dat, so one step down reaches b.dat.
    run_keys({{}, {scDown}, {scEnter}});
    EXPECT_EQ(BROWSE(BROWSEANY, start, "*.dat"), f.games() + "b.dat");
    EXPECT_EQ(start, f.games() + "b.dat");
    EXPECT_EQ(REMEMBER, f.games() + "b.dat");

    // With an empty default the remembered path takes over. A single Enter returning b.dat proves
    // the cursor was put on it, as a fresh listing would have started on a.dat.
    std::string empty;
    run_keys({{scEnter}});
    EXPECT_EQ(BROWSE(BROWSEANY, empty, "*.dat"), f.games() + "b.dat");
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(Browse, AGameFolderDefaultOpensItsParentOnTheGame) {
    f.game("a.rpg", "Alpha");
    f.game("c.rpgdir", "Gamma", true);
    std::string start = f.games() + "c.rpgdir";
    // Enter without moving has to return the second game; a cursor left on the first would give
    // a.rpg.
    run_keys({{scEnter}});
    EXPECT_EQ(BROWSE(BROWSERPG, start, ""), f.games() + "c.rpgdir");
}

TEST_F(Browse, TypingFindsWordsThenFileNames) {
    f.game("a.rpg", "Alpha");
    f.game("b.rpg", "The Sea");
    f.game("c.rpg", "Ships");
    f.game("d.rpg", "Tundra");
    f.game("zz.rpg", "Omega");
    struct Case {
        std::vector<std::string> typed;  // one tick each
        std::string want;
    } cases[] = {
        // Sorted: Alpha, Omega (zz.rpg), Ships, The Sea, Tundra; the cursor on Alpha.
        {{"s"}, "c.rpg"},
        {{"s", "s"}, "b.rpg"},   // the second with a word starting "s": "Sea"
        {{"t"}, "d.rpg"},        // "The" is skipped
        {{"z", "z"}, "zz.rpg"},  // by its file name
    };
    for (const Case& c : cases) {
        std::string start = f.games();
        // One idle tick, one for each typed string, and a last one for Enter. For "s", "s" that
        // makes four ticks with the texts "", "s", "s" and, filled in by run_keys, "".
        std::vector<std::vector<int>> ticks(c.typed.size() + 2);
        ticks.back() = {scEnter};
        std::vector<std::string> text = {""};
        text.insert(text.end(), c.typed.begin(), c.typed.end());
        run_keys(ticks, text);
        EXPECT_EQ(BROWSE(BROWSERPG, start, ""), f.games() + c.want) << c.typed.size() << c.typed[0];
    }
}

TEST(BrowseTyping, ALetterOverAnEmptyListingChangesNothing) {
    BROWSEMENUSTATE br;
    BrowseTree tree;
    // The default state names no folder, which gives the empty listing that a test folder could
    // not: there the path pieces are always present.
    BUILD_LISTING(tree, br);  // no folder and no drives
    ASSERT_EQ(br.MSTATE.LAST, -1);
    SELECTTYPESTATE st;
    st.QUERY = "a";
    // The cursor is compared with its own earlier value, so the test does not depend on where an
    // empty listing leaves it.
    const int32_t pt = br.MSTATE.PT;
    browse_typed_search(tree, br, st);
    EXPECT_EQ(br.MSTATE.PT, pt);
    EXPECT_EQ(br.MSTATE.NEED_UPDATE, NO);
}

TEST_F(Browse, LeavingPutsBackPagesDepthFontAndCursor) {
    f.file("a.dat", "x");
    // The 8-bit pass has to come first, because the switch to 32 bits in the second is undone only
    // after the loop.
    for (bool start_32bit : {false, true}) {
        if (start_32bit) SWITCH_TO_32BIT_VPAGES();
        for (int32_t page : {2, 3}) {
            Frame* fr = VPAGES[page];
            // A page without a surf is an 8-bit one and gets the ready-made backdrop; otherwise
            // the 32-bit pixels are filled by hand.
            if (!fr->surf) {
                ModalSandbox::paint_backdrop(page);
                continue;
            }
            uint32_t* px = static_cast<uint32_t*>(fr->surf->pRawData);
            // The product wraps as unsigned and the remainder is at most 0xfffffe, so the sum
            // never carries and the top byte stays ff. Pixel 0 is ff000000 and pixel 1 is
            // ff377a4f; neighbours this different make a shifted or partly restored page show up.
            for (int32_t i = 0; i < fr->surf->pitch * fr->surf->height; i++) px[i] = 0xff000000u + i * 2654435761u % 0xffffff;
        }
        auto page_pixels = [](int32_t page) {
            Frame* fr = VPAGES[page];
            if (!fr->surf) return ModalSandbox::pixels(page);
            const uint8_t* p = static_cast<const uint8_t*>(fr->surf->pRawData);
            // pitch counts pixels here, hence the factor 4 for bytes. Whole rows are copied,
            // including any padding beyond the visible width.
            return std::vector<uint8_t>(p, p + size_t(fr->surf->pitch) * fr->surf->height * 4);
        };
        // The snapshots must be taken after painting and before BROWSE, which is expected to put
        // the same contents back.
        const std::vector<uint8_t> page2 = page_pixels(2), page3 = page_pixels(3);
        const int32_t cursor = GETCURSORVISIBILITY(), force = FORCE_USE_MOUSE;
        const size_t pages = ModalSandbox::pages_in_use();
        std::string start = f.games();
        run_keys({{}, {scEsc}});
        BROWSE(BROWSEIMAGE, start, "");
        EXPECT_EQ(VPAGES_ARE_32BIT(), start_32bit);
        EXPECT_EQ(page_pixels(2), page2) << start_32bit;
        EXPECT_EQ(page_pixels(3), page3) << start_32bit;
        EXPECT_EQ(GETCURSORVISIBILITY(), cursor);
        EXPECT_EQ(FORCE_USE_MOUSE, force);
        // A page allocated by the browser and not released would raise this count.
        EXPECT_EQ(ModalSandbox::pages_in_use(), pages);
    }
    // The page depth is global, so later tests would otherwise inherit 32-bit pages.
    SWITCH_TO_8BIT_VPAGES();
}

TEST_F(Browse, AnUnusablePaletteIsBlackUntilTheFirstFrame) {
    f.file("a.dat", "x");
    // The second run presses Escape on the very first tick, with no idle tick before it. Both ways
    // out must leave INTPAL equal to MASTER.
    for (bool draw_first : {true, false}) {
        std::string start = f.games();
        if (draw_first)
            run_keys({{}, {scEsc}});
        else
            run_keys({{scEsc}});
        BROWSE(BROWSEANY, start, "*.dat", "", true);
        int differing = 0;
        for (int i = 0; i < 256; i++)
            differing += INTPAL[i].r != MASTER[i].r || INTPAL[i].g != MASTER[i].g || INTPAL[i].b != MASTER[i].b;
        EXPECT_EQ(differing, 0) << draw_first;
    }
}

TEST_F(Browse, TheVersionBarNamesTheEngineAndBothBackends) {
    const std::string text = BROWSE_VERSION_TEXT();
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    EXPECT_EQ(text.rfind("QELMARIN wip ", 0), 0u) << text;
    EXPECT_NE(text.find(GFXBACKEND + "/" + MUSICBACKEND), std::string::npos) << text;
}

TEST_F(Browse, ImagePreviewFitsThePanelOrShowsUnscaledInRemapMode) {
    png_file(f, "wide.png", 1280, 720);
    BROWSEMENUSTATE br;
    // The width is the tighter limit: 300/1280 is 0.234 against 400/720, which is 0.556. The
    // height becomes 720 * 0.234375 = 168.75, rounded to 169, and the footer shows 23%.
    br.PREVIEW_PANEL_SIZE = XYPAIR(300, 400);
    IMAGEPREVIEWER p;
    p.LOAD_PREVIEW(f.games() + "wide.png", br);
    ASSERT_NE(p.IMAGE_PREVIEW, nullptr);
    EXPECT_EQ(p.IMAGE_PREVIEW->w, 300);
    EXPECT_EQ(p.IMAGE_PREVIEW->h, 169);
    EXPECT_EQ(p.PREVIEW_FOOTER, "23% scale");

    // In this mode the image keeps its full size even though it is larger than the panel.
    p.IMAGE_PREVIEW_REMAP = YES;
    p.LOAD_PREVIEW(f.games() + "wide.png", br);
    ASSERT_NE(p.IMAGE_PREVIEW, nullptr);
    EXPECT_EQ(p.IMAGE_PREVIEW->w, 1280);
    EXPECT_EQ(p.IMAGE_PREVIEW->h, 720);
    EXPECT_EQ(p.PREVIEW_FOOTER, "100% scale");

    // Loading into the same previewer shows that a failed load also clears the earlier image and
    // footer.
    p.LOAD_PREVIEW(f.games() + "missing.png", br);
    EXPECT_EQ(p.IMAGE_PREVIEW, nullptr);
    EXPECT_EQ(p.PREVIEW_FOOTER, "");
}

TEST_F(Browse, AnUnplayableSoundSaysSo) {
    f.file("s.xm", "not a module");
    BROWSEMENUSTATE br;
    SFXPREVIEWER p;
    p.LOAD_PREVIEW(f.games() + "s.xm", br);
    // The message goes to the browser's state, not to the previewer, whose SND stays at -1 because
    // no sound was loaded.
    EXPECT_EQ(br.ALERT, "Cannot preview this file type");
    EXPECT_EQ(p.SND, -1);
}

}  // namespace
