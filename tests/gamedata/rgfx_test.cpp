// Sprite-set documents: opening and refusing them, finding, counting,
// loading and storing sets (with the old enemy numbers), animations, the
// conversions of the old lumps and sprite sheets. Documents are written by
// the fixture toolkit; what the engine writes is read back by
// tests/storage/reload_dump.py; old lumps come from
// tests/graphics/make_sprite_lumps.py.
#include "gamedata/rgfx.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gamedata/gfxdata_testing.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "support/child_process.h"
#include "support/reports.h"

using namespace qeltest;

namespace {

// A set of one frame of w x h, every pixel colour.
FixtureSpriteSet plain_set(int32_t number, int w, int h, uint8_t colour) {
    FixtureSpriteSet set;
    set.number = number;
    set.w = w;
    set.h = h;
    set.frames.push_back(std::vector<uint8_t>((size_t)w * h, colour));
    return set;
}

// Runs tests/graphics/make_sprite_lumps.py.
void make_lump(const std::vector<std::string>& args) {
    // ASSERT_EQ leaves the enclosing function with a bare return, so the helper has to be void. A
    // failed run ends make_lump and fails the test, but the calling test still goes on to its next
    // line.
    std::vector<std::string> argv = {
        "/usr/bin/python3", std::string(QEL_TEST_SOURCE_DIR) + "/graphics/make_sprite_lumps.py"};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_EQ(run_program(argv, "/"), 0) << "python3 and make_sprite_lumps.py must run";
}

// Compares whole lines, so "3 defpal I 3" is not satisfied by "3 defpal I 30".
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// ---- Opening ---------------------------------------------------------------------------

TEST(RgfxDocument, RefusalsAndTheirReasons) {
    FixtureGame g;
    g.put("heroes.rgfx", reload_bytes(ReloadNode("rgfx").add(ReloadNode("version").integer(1))));
    g.put("walkabouts.rgfx", reload_bytes(ReloadNode("rgfx")
                                              .add(ReloadNode("version").integer(2))
                                              .add(ReloadNode("spritesets"))));
    // There is no version node here. The expected text names version 999, so a missing version
    // counts as one too new to read and not as version 1.
    g.put("weapons.rgfx", reload_bytes(ReloadNode("rgfx").add(ReloadNode("spritesets"))));
    // This document lacks a version as well, yet the expected reason is its root name. The root
    // must therefore be looked at before the version, or the message would speak of version 999.
    g.put("attacks.rgfx", reload_bytes(ReloadNode("slices").add(ReloadNode("spritesets"))));
    g.put("portraits.rgfx", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'd', 'o', 'c'});
    g.put("boxborders.rgfx", reload_bytes(rgfx_document({})));
    GfxGame game(g);
    ReportCatcher reports;
    const struct {
        int type;
        const char* reason;
    } cases[] = {
        {SPRTYPEHERO, "Unsupported graphics file heroes.rgfx - 'spritesets' missing"},
        {SPRTYPEWALKABOUT,
         "Unsupported graphics file walkabouts.rgfx - Unsupported version 2 "
         "(Upgrade to a newer QELMARIN version)"},
        {SPRTYPEWEAPON,
         "Unsupported graphics file weapons.rgfx - Unsupported version 999 "
         "(Upgrade to a newer QELMARIN version)"},
        {SPRTYPEATTACK,
         "Unsupported graphics file attacks.rgfx - Unexpected root 'slices' (Not an "
         "rgfx file!)"},
        {SPRTYPEPORTRAIT, "Couldn't open graphics file "},
    };
    for (const auto& c : cases) {
        reports.clear();
        EXPECT_EQ(RGFX_OPEN(c.type, false), nullptr) << c.type;
        EXPECT_EQ(reports.logged(std::string("ERROR: ") + c.reason), 1) << reports.all();
    }
    // Missing: reported only when expected.
    reports.clear();
    EXPECT_EQ(RGFX_OPEN(SPRTYPEBACKDROP, false), nullptr);
    EXPECT_TRUE(reports.quiet()) << reports.all();
    EXPECT_EQ(RGFX_OPEN(SPRTYPEBACKDROP, true), nullptr);
    EXPECT_EQ(reports.logged("ERROR: " + game.file("backdrops.rgfx") + " not found"), 1)
        << reports.all();
    // A good one.
    RELOAD::DOC* doc = RGFX_OPEN(SPRTYPEBOXBORDER, true);
    ASSERT_NE(doc, nullptr);
    RELOAD::FREEDOCUMENT(doc);
    // 13 lies one past the thirteen file names, whose numbers run from 0 to 12, and gets a null
    // answer.
    EXPECT_EQ(RGFX_OPEN(13, false), nullptr);
}

TEST(RgfxDocument, FileNamesOfTheTypes) {
    // The position is the sprite type. Types 1 to 3 and 10 share enemies.rgfx, which is why that
    // document needs a translation from old enemy numbers; 11 and 12 share tilesets.rgfx.
    const char* names[] = {"heroes.rgfx",     "enemies.rgfx",   "enemies.rgfx", "enemies.rgfx",
                           "walkabouts.rgfx", "weapons.rgfx",   "attacks.rgfx", "boxborders.rgfx",
                           "portraits.rgfx",  "backdrops.rgfx", "enemies.rgfx", "tilesets.rgfx",
                           "tilesets.rgfx"};
    for (int t = 0; t <= SPRTYPELASTLOADABLE; t++) EXPECT_EQ(RGFX_LUMPNAMES[t], names[t]) << t;
}

// ---- Finding and counting -----------------------------------------------------------------

TEST(RgfxDocument, TheLaterOfTwoSetsOfOneNumberIsFound) {
    FixtureGame g;
    g.put("portraits.rgfx",
          reload_bytes(rgfx_document(
              {plain_set(3, 10, 10, 1), plain_set(4, 11, 11, 2), plain_set(3, 12, 12, 3)})));
    g.gen[84] = 4;
    GfxGame game(g);
    Frame* fr = RGFX_LOAD_SPRITESET(SPRTYPEPORTRAIT, 3, true);
    ASSERT_NE(fr, nullptr);
    // Width 12 and colour 3 both belong to the third set written. A search that stopped at the
    // first set numbered 3 would give width 10 and colour 1.
    EXPECT_EQ(fr->w, 12);
    EXPECT_EQ(READPIXEL(fr, 0, 0), 3);
    FRAME_UNLOAD(&fr);
    ReportCatcher reports;
    EXPECT_EQ(RGFX_LOAD_SPRITESET(SPRTYPEPORTRAIT, 5, true), nullptr);
    EXPECT_EQ(reports.logged("rgfx spriteset 8/5 missing"), 1) << reports.all();
}

TEST(RgfxDocument, CountingSetsAndOldEnemyNumbers) {
    FixtureGame g;
    // The pairs map an old number to a combined set. The key is type * 1000000 + old number, so
    // 1000003 is small enemy 3, held in set 2, and 2000000 is medium enemy 0, held in set 1.
    g.put("enemies.rgfx", reload_bytes(rgfx_document(
                              {plain_set(0, 4, 4, 1), plain_set(1, 4, 4, 2), plain_set(2, 4, 4, 3)},
                              std::nullopt, {{1000000, 0}, {1000003, 2}, {2000000, 1}})));
    g.put("weapons.rgfx",
          reload_bytes(rgfx_document({plain_set(0, 4, 4, 1), plain_set(7, 4, 4, 1)})));
    GfxGame game(g);
    RELOAD::DOC* doc = RGFX_OPEN(SPRTYPEENEMY, true);
    ASSERT_NE(doc, nullptr);
    // For an old type the answer is the highest old number plus one, not the number of pairs:
    // small enemies have keys for 0 and 3, which gives 4. Large enemies have no key and give 0.
    // The combined type counts the set nodes themselves, 3.
    EXPECT_EQ(RGFX_NUM_SPRITESETS(doc, SPRTYPESMALLENEMY), 4);
    EXPECT_EQ(RGFX_NUM_SPRITESETS(doc, SPRTYPEMEDIUMENEMY), 1);
    EXPECT_EQ(RGFX_NUM_SPRITESETS(doc, SPRTYPELARGEENEMY), 0);
    EXPECT_EQ(RGFX_NUM_SPRITESETS(doc, SPRTYPEENEMY), 3);
    EXPECT_EQ(READ_SPRITE_IDX_BACKCOMPAT_TRANSLATION(doc, 1, 3), 2);
    EXPECT_EQ(READ_SPRITE_IDX_BACKCOMPAT_TRANSLATION(doc, 2, 0), 1);
    EXPECT_EQ(READ_SPRITE_IDX_BACKCOMPAT_TRANSLATION(doc, 1, 1), -1);
    // An old number finds its set through the translation, and only so.
    EXPECT_EQ(RELOAD::GETINTEGER(RGFX_FIND_SPRITESET(doc, SPRTYPESMALLENEMY, 3)), 2);
    EXPECT_EQ(RELOAD::GETINTEGER(RGFX_FIND_SPRITESET(doc, SPRTYPEMEDIUMENEMY, 0)), 1);
    // Set 1 is in the document, but small enemy 1 has no pair, so the search must give null and
    // not fall back to the set with that number. As a combined enemy the same number is found
    // directly.
    EXPECT_EQ(RGFX_FIND_SPRITESET(doc, SPRTYPESMALLENEMY, 1), nullptr);
    EXPECT_EQ(RELOAD::GETINTEGER(RGFX_FIND_SPRITESET(doc, SPRTYPEENEMY, 1)), 1);
    RELOAD::FREEDOCUMENT(doc);

    // The sprite loader's question, by old number.
    Frame* fr = FRAME_LOAD(SPRTYPESMALLENEMY, 3);
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(READPIXEL(fr, 1, 1), 3);
    FRAME_UNLOAD(&fr);

    doc = RGFX_OPEN(SPRTYPEWEAPON, true);
    // The sets are numbered 0 and 7. The count is 2 because nodes are counted here; highest number
    // plus one would be 8.
    EXPECT_EQ(RGFX_NUM_SPRITESETS(doc, SPRTYPEWEAPON), 2);
    ReportCatcher reports;
    EXPECT_EQ(RGFX_NUM_SPRITESETS(doc, SPRTYPESMALLENEMY), 0);
    EXPECT_EQ(reports.logged("backcompat_ids missing"), 1) << reports.all();
    EXPECT_EQ(RGFX_NUM_SPRITESETS(nullptr, SPRTYPEWEAPON), 0);
    RELOAD::FREEDOCUMENT(doc);
}

TEST(RgfxDocument, LoadingOneSetLeavesTheOthersInTheFile) {
    FixtureGame g;
    g.put_graphics();
    GfxGame game(g);
    RELOAD::DOC* doc = RGFX_OPEN(SPRTYPEWALKABOUT, true);
    ASSERT_NE(doc, nullptr);
    Frame* fr = RGFX_LOAD_SPRITESET(doc, SPRTYPEWALKABOUT, 1, true);
    ASSERT_NE(fr, nullptr);
    RELOAD::NODE* sets = RELOAD::GETCHILDBYNAME(RELOAD::DOCUMENTROOT(doc), "spritesets");
    RELOAD::NODE* other = RELOAD::GETCHILDBYCONTENT(sets, 0, "spriteset");
    ASSERT_NE(other, nullptr);
    // The flag stays on a node until its children are read from the file. Finding set 1 needs no
    // more than the numbers on the set nodes, so set 0 keeps the flag while set 1 has lost it by
    // being loaded.
    EXPECT_TRUE(other->FLAGS & RELOAD::NODE_CHILDREN_IN_FILE) << "set 0 was decoded";
    EXPECT_FALSE(RGFX_FIND_SPRITESET(doc, SPRTYPEWALKABOUT, 1)->FLAGS &
                 RELOAD::NODE_CHILDREN_IN_FILE);
    FRAME_UNLOAD(&fr);
    RELOAD::FREEDOCUMENT(doc);
}

TEST(RgfxDocument, AWalkaboutThroughTheSpriteCache) {
    FixtureGame g;
    g.put_graphics();
    GfxGame game(g);
    Frame* fr = FRAME_LOAD(SPRTYPEWALKABOUT, 1);
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(fr->w, 20);
    EXPECT_EQ(fr->h, 20);
    EXPECT_EQ(fr->arraylen, 8);
    // The ids go up by a hundred for each pair of frames: frame f has id f / 2 * 100 + f % 2, so
    // frame 5 is 201.
    const int ids[8] = {0, 1, 100, 101, 200, 201, 300, 301};
    for (int f = 0; f < 8; f++) {
        EXPECT_EQ(fr[f].frameid, ids[f]);
        EXPECT_EQ(READPIXEL(&fr[f], 0, 0), 0);
        EXPECT_EQ(READPIXEL(&fr[f], 10, 10), 1 + (f + 1) % 15);
    }
    Frame* again = FRAME_LOAD(SPRTYPEWALKABOUT, 1);
    EXPECT_EQ(again, fr);
    FRAME_UNLOAD(&again);
    FRAME_UNLOAD(&fr);
    // Not in the document: the old lump, here a blank sprite of the tabled size.
    Frame* blank = FRAME_LOAD(SPRTYPEWALKABOUT, 5);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->arraylen, 8);
    EXPECT_EQ(READPIXEL(blank, 10, 10), 0);
    FRAME_UNLOAD(&blank);
}

// ---- Storing --------------------------------------------------------------------------------

TEST(RgfxDocument, StoringAnOldEnemyMakesTheNextCombinedSet) {
    FixtureGame g;
    g.put("enemies.rgfx", reload_bytes(rgfx_document({plain_set(7, 4, 4, 1)})));
    GfxGame game(g);
    // GEN[220] holds the highest combined enemy number and matches the one set in the document, 7.
    // The save takes the next number from it, so the new set becomes 8 and GEN[220] moves to 8.
    GEN[220] = 7;
    Frame* fr = FRAME_NEW(50, 50, 1, true);
    FRAME_CLEAR(fr, 9);
    RGFX_SAVE_SPRITESET(fr, SPRTYPEMEDIUMENEMY, 5, 3);
    EXPECT_EQ(GEN[220], 8);
    const auto tree = decoded_tree(game.file("enemies.rgfx"), TempDir());
    EXPECT_TRUE(contains(tree, "2 spriteset I 8"));
    EXPECT_TRUE(contains(tree, "3 info S Medium Enemy 8"));
    EXPECT_TRUE(contains(tree, "3 defpal I 3"));
    EXPECT_TRUE(contains(tree, "1 backcompat_ids N"));
    EXPECT_TRUE(contains(tree, "2 key I 2000005"));
    EXPECT_TRUE(contains(tree, "3 idx I 8"));
    EXPECT_TRUE(contains(tree, "4 w I 50"));

    // Storing it again replaces the set's children and adds no set.
    FRAME_CLEAR(fr, 4);
    // The first save left a pair from medium enemy 5 to set 8, so this one finds that set and
    // GEN[220] stays 8. A palette of -1 means none, and the defpal node of the first save must be
    // gone.
    RGFX_SAVE_SPRITESET(fr, SPRTYPEMEDIUMENEMY, 5, -1);
    EXPECT_EQ(GEN[220], 8);
    const auto again = decoded_tree(game.file("enemies.rgfx"), TempDir());
    EXPECT_EQ(std::count(again.begin(), again.end(), "2 spriteset I 8"), 1);
    EXPECT_FALSE(contains(again, "3 defpal I 3"));
    // rfind with position 0 can match at the start of the line and nowhere else, so this counts
    // the lines that begin with the text, whatever number follows.
    EXPECT_EQ(std::count_if(
                  again.begin(), again.end(),
                  [](const std::string& l) { return l.rfind("3 info S Medium Enemy ", 0) == 0; }),
              1);
    FRAME_UNLOAD(&fr);
    fr = FRAME_LOAD(SPRTYPEMEDIUMENEMY, 5);
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(READPIXEL(fr, 3, 3), 4);
    FRAME_UNLOAD(&fr);

    // The type's file must exist for the file form.
    ReportCatcher reports;
    Frame* one = FRAME_NEW(4, 4);
    RGFX_SAVE_SPRITESET(one, SPRTYPEPORTRAIT, 0, -1);
    EXPECT_FALSE(file_exists(game.file("portraits.rgfx")));
    EXPECT_EQ(reports.logged("portraits.rgfx not found"), 1) << reports.all();
    FRAME_UNLOAD(&one);
}

TEST(RgfxDocument, SetsKeepTheirAnimationsAndTheTypeItsDefaults) {
    FixtureGame g;
    FixtureSpriteSet set = plain_set(0, 8, 8, 5);
    set.animations =
        animations_node({{"walk", "left", {{"frame", 1, 0}, {"wait", 110, 0}, {"repeat", 0, 0}}},
                         {"idle", "", {{"setoffset", -3, 4}}}});
    g.put("attacks.rgfx",
          reload_bytes(rgfx_document({set}, animations_node({{"hit", "", {{"waitms", 30, 0}}}}))));
    GfxGame game(g);
    Frame* fr = FRAME_LOAD(SPRTYPEATTACK, 0);
    ASSERT_NE(fr, nullptr);
    SpriteSet* ss = fr->sprset;
    ASSERT_NE(ss, nullptr);
    ASSERT_EQ(ss->ANIMATIONS.size(), 2u);
    const ANIMATION& walk = ss->ANIMATIONS[0];
    EXPECT_EQ(walk.NAME, "walk");
    EXPECT_EQ(walk.VARIANT, "left");
    ASSERT_EQ(walk.OPS.size(), 3u);
    EXPECT_EQ(walk.OPS[0].TYPE, ANIMOPFRAME);
    EXPECT_EQ(walk.OPS[0].ARG1, 1);
    EXPECT_EQ(walk.OPS[1].TYPE, ANIMOPWAIT);
    EXPECT_EQ(walk.OPS[1].ARG1, 110);
    EXPECT_EQ(walk.OPS[2].TYPE, ANIMOPREPEAT);
    EXPECT_EQ(ss->ANIMATIONS[1].VARIANT, "");
    EXPECT_EQ(ss->ANIMATIONS[1].OPS[0].TYPE, ANIMOPSETOFFSET);
    EXPECT_EQ(ss->ANIMATIONS[1].OPS[0].ARG1, -3);
    EXPECT_EQ(ss->ANIMATIONS[1].OPS[0].ARG2, 4);
    ASSERT_NE(ss->GLOBAL_ANIMATIONS, nullptr);
    ASSERT_EQ(ss->GLOBAL_ANIMATIONS->ANIMATIONS.size(), 1u);
    EXPECT_EQ(ss->GLOBAL_ANIMATIONS->ANIMATIONS[0].NAME, "hit");
    EXPECT_EQ(ss->GLOBAL_ANIMATIONS->ANIMATIONS[0].OPS[0].TYPE, ANIMOPWAITMS);

    // Written back: the same nodes, a bare "wait" for (wait, 0, 0) and no zero args.
    RELOAD::DOC* doc = RGFX_CREATE_DOC();
    ss->ANIMATIONS[0].APPEND(ANIMOPWAIT, 0, 0);
    RGFX_SAVE_SPRITESET(doc, fr, SPRTYPEATTACK, 6, -1);
    RGFX_SAVE_GLOBAL_ANIMATIONS(doc, ss->GLOBAL_ANIMATIONS);
    RGFX_SAVE_GLOBAL_ANIMATIONS(doc, ss->GLOBAL_ANIMATIONS);  // replaces, never adds
    ASSERT_TRUE(RELOAD::SERIALIZEBIN(game.file("out.rgfx"), doc));
    RELOAD::FREEDOCUMENT(doc);
    // ss was taken from fr, and the type's animations are reached through ss, so fr may be given
    // up once the last save is done and not earlier.
    FRAME_UNLOAD(&fr);
    const auto tree = decoded_tree(game.file("out.rgfx"), TempDir());
    const std::vector<std::string> want = {
        "0 rgfx N", "1 version I 1", "1 spritesets N", "2 spriteset I 6", "3 frameset N",
    };
    // std::equal with three iterators reads as many lines from tree as want holds, so the size has
    // to be checked first.
    ASSERT_GE(tree.size(), want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), tree.begin()));
    auto at = std::find(tree.begin(), tree.end(), "3 animations N");
    ASSERT_NE(at, tree.end());
    // Arguments of 0 leave no node: "repeat" stands bare, "frame" has arg1 alone, and the appended
    // "wait" has no child, while "setoffset" keeps both. The empty variant of "idle" is left out
    // in the same way.
    const std::vector<std::string> anims = {
        "3 animations N", "4 anim N",   "5 name S walk",  "5 variant S left", "5 ops N",
        "6 frame N",      "7 arg1 I 1", "6 wait N",       "7 arg1 I 110",     "6 repeat N",
        "6 wait N",       "4 anim N",   "5 name S idle",  "5 ops N",          "6 setoffset N",
        "7 arg1 I -3",    "7 arg2 I 4", "1 animations N", "2 anim N",         "3 name S hit",
        "3 ops N",        "4 waitms N", "5 arg1 I 30"};
    // The list must reach exactly to the end of the tree, so a second "1 animations N" from saving
    // the type's animations twice would be noticed. The cast makes both sides signed.
    ASSERT_EQ(tree.end() - at, (long)anims.size());
    EXPECT_TRUE(std::equal(anims.begin(), anims.end(), at));
}

TEST(RgfxDocument, BadAnimationDataKeepsWhatCameBefore) {
    RELOAD::DOC* doc = RELOAD::CREATEDOCUMENT();
    RELOAD::NODE* root = RELOAD::CREATENODE(doc, "spriteset");
    RELOAD::SETROOTNODE(doc, root);
    RELOAD::NODE* anims = RELOAD::APPENDCHILDNODE(root, "animations");
    RELOAD::NODE* a = RELOAD::APPENDCHILDNODE(anims, "anim");
    RELOAD::APPENDCHILDNODE(a, "name", "run");
    RELOAD::NODE* ops = RELOAD::APPENDCHILDNODE(a, "ops");
    RELOAD::APPENDCHILDNODE(RELOAD::APPENDCHILDNODE(ops, "frame"), "arg1", 4);
    // No op has this name. Reading the ops of "run" ends here: the "frame" before it is kept and
    // the "wait" after it is dropped, which leaves one op.
    RELOAD::APPENDCHILDNODE(ops, "jump");
    RELOAD::APPENDCHILDNODE(RELOAD::APPENDCHILDNODE(ops, "wait"), "arg1", 2);
    RELOAD::APPENDCHILDNODE(RELOAD::APPENDCHILDNODE(anims, "anim"), "ops");            // no name
    RELOAD::APPENDCHILDNODE(RELOAD::APPENDCHILDNODE(anims, "anim"), "name", "still");  // no ops
    RELOAD::APPENDCHILDNODE(anims, "sound");

    SpriteSet* ss = EMPTY_SPRITESET();
    // Gives the loader something to replace; without it the size of 1 below would not tell
    // replacing from adding.
    ss->NEW_ANIMATION("old");
    ReportCatcher reports;
    LOAD_ANIMATIONS_NODE(root, ss);
    ASSERT_EQ(ss->ANIMATIONS.size(), 1u);  // the old ones are gone
    EXPECT_EQ(ss->ANIMATIONS[0].NAME, "run");
    ASSERT_EQ(ss->ANIMATIONS[0].OPS.size(), 1u);
    EXPECT_EQ(ss->ANIMATIONS[0].OPS[0].TYPE, ANIMOPFRAME);
    EXPECT_EQ(ss->ANIMATIONS[0].OPS[0].ARG1, 4);
    EXPECT_EQ(reports.logged("Unsupport animation data: unknown anim op jump"), 1) << reports.all();
    EXPECT_EQ(reports.logged("Bad animation data: name missing"), 1);
    EXPECT_EQ(reports.logged("Unsupported animation data: 'ops' missing"), 1);
    EXPECT_EQ(reports.logged("in LOAD_ANIMATIONS_NODE: unexpected node"), 1);

    // Without an "animations" child nothing changes.
    RELOAD::FREECHILDNODE(root, "animations");
    // The load before left "run" in the list, and a load that finds no "animations" child must not
    // empty it. The same document gives null for the type's animations.
    LOAD_ANIMATIONS_NODE(root, ss);
    EXPECT_EQ(ss->ANIMATIONS.size(), 1u);
    EXPECT_EQ(RGFX_LOAD_GLOBAL_ANIMATIONS(doc), nullptr);
    SPRITESET_UNLOAD(&ss);
    RELOAD::FREEDOCUMENT(doc);
}

TEST(RgfxDocument, MissingFrameDataIsReported) {
    FixtureGame g;
    ReloadNode spritesets("spritesets");
    // The set has its number and a palette but no frameset child, so it is found and then refused,
    // with another report than for a number that is not in the document.
    spritesets.add(ReloadNode("spriteset").integer(0).add(ReloadNode("defpal").integer(1)));
    g.put("portraits.rgfx",
          reload_bytes(ReloadNode("rgfx").add(ReloadNode("version").integer(1)).add(spritesets)));
    GfxGame game(g);
    ReportCatcher reports;
    EXPECT_EQ(RGFX_LOAD_SPRITESET(SPRTYPEPORTRAIT, 0, true), nullptr);
    EXPECT_EQ(reports.logged("ERROR: Can't load sprite 0: missing frameset data"), 1)
        << reports.all();
}

// ---- Conversions ----------------------------------------------------------------------------

TEST(RgfxConversion, OldEnemyLumpsBecomeOneDocument) {
    FixtureGame g;
    g.gen[27] = 1;  // 2 small
    g.gen[28] = 0;  // 1 medium
    g.gen[29] = 2;  // 3 large
    g.put("defpal2.bin", defpal_file({6}));
    GfxGame game(g);
    // The arguments are output file, width, height, frames per set and number of sets, then marked
    // pixels as set, frame, two coordinates and colour. "1:0:1:1:6" puts colour 6 at 1, 1 in set
    // 1, so each converted set can be told by its colour.
    make_lump({"pt", GAME + ".pt1", "34", "34", "1", "2", "0:0:1:1:5", "1:0:1:1:6"});
    make_lump({"pt", GAME + ".pt2", "50", "50", "1", "1", "0:0:1:1:7"});
    make_lump({"pt", GAME + ".pt3", "80", "80", "1", "3", "0:0:1:1:8", "1:0:1:1:9", "2:0:1:1:10"});
    ReportCatcher reports;
    CONVERT_PT_TO_RGFX(SPRTYPEENEMY);
    EXPECT_EQ(GEN[220], 5);
    EXPECT_EQ(reports.logged("Read and converted .pt1-.pt3 in "), 1) << reports.all();

    RELOAD::DOC* doc = RGFX_OPEN(SPRTYPEENEMY, true);
    ASSERT_NE(doc, nullptr);
    const struct {
        int type, old, set, w, colour;
        const char* info;
    } sets[] = {{1, 0, 0, 34, 5, "Small Enemy 0"},  {1, 1, 1, 34, 6, "Small Enemy 1"},
                {2, 0, 2, 50, 7, "Medium Enemy 2"}, {3, 0, 3, 80, 8, "Large Enemy 3"},
                {3, 1, 4, 80, 9, "Large Enemy 4"},  {3, 2, 5, 80, 10, "Large Enemy 5"}};
    // The kinds follow one another in the combined numbering: large enemy 2 comes after 2 small
    // and 1 medium, so its set is 2 + 1 + 2 = 5, the highest of the six.
    for (const auto& s : sets) {
        SCOPED_TRACE(s.info);
        EXPECT_EQ(READ_SPRITE_IDX_BACKCOMPAT_TRANSLATION(doc, s.type, s.old), s.set);
        Frame* fr = RGFX_LOAD_SPRITESET(doc, SPRTYPEENEMY, s.set, false);
        ASSERT_NE(fr, nullptr);
        EXPECT_EQ(fr->w, s.w);
        EXPECT_EQ(READPIXEL(fr, 1, 1), s.colour);
        FRAME_UNLOAD(&fr);
        RELOAD::NODE* node = RGFX_FIND_SPRITESET(doc, SPRTYPEENEMY, s.set);
        EXPECT_EQ(RELOAD::GETCHILDNODESTR(node, "info", ""), s.info);
    }
    EXPECT_EQ(RELOAD::GETCHILDNODEINT(RGFX_FIND_SPRITESET(doc, SPRTYPEENEMY, 2), "defpal", -1), 6);
    EXPECT_EQ(RGFX_NUM_SPRITESETS(doc, SPRTYPEENEMY), 6);
    RELOAD::FREEDOCUMENT(doc);

    // Done once: a second conversion stops and writes nothing.
    const auto before = read_file(game.file("enemies.rgfx"));
    reports.clear();
    CONVERT_PT_TO_RGFX(SPRTYPEENEMY);
    EXPECT_EQ(reports.logged("Can't convert PT1: already done"), 1) << reports.all();
    EXPECT_EQ(read_file(game.file("enemies.rgfx")), before);
    EXPECT_EQ(GEN[220], 5);  // the count of the sets that are there stays
}

TEST(RgfxConversion, WalkaboutLumpKeepsOldFrameIdsAndDefaultPalettes) {
    FixtureGame g;
    g.gen[30] = 1;
    g.put("defpal4.bin", defpal_file({2, 3}));
    GfxGame game(g);
    make_lump({"pt", GAME + ".pt4", "20", "20", "8", "2", "1:7:19:19:12"});
    CONVERT_PT_TO_RGFX(SPRTYPEWALKABOUT);
    const auto tree = decoded_tree(game.file("walkabouts.rgfx"), TempDir());
    EXPECT_TRUE(contains(tree, "3 defpal I 3"));
    EXPECT_FALSE(contains(tree, "3 info S Walkabout 1"));
    EXPECT_TRUE(contains(tree, "5 id I 301"));
    Frame* fr = FRAME_LOAD(SPRTYPEWALKABOUT, 1);
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(fr[7].frameid, 301);
    EXPECT_EQ(READPIXEL(&fr[7], 19, 19), 12);
    FRAME_UNLOAD(&fr);
}

TEST(RgfxConversion, BackdropPagesBySize) {
    FixtureGame g;
    GfxGame game(g);
    // A page is 320 x 200 = 64000 bytes, and a part page at the end is dropped: 191999 bytes hold
    // 2 whole pages and 63999 none, which still makes a document that opens.
    const struct {
        int64_t bytes;
        int sets;
    } cases[] = {{192000, 3}, {191999, 2}, {63999, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Both names are the same in each pass, so the conversion meets the output of the pass
        // before and must replace it; adding to it would give 5 sets in the second pass.
        const std::string mxs = game.file("in.mxs"), out = game.file("out.rgfx");
        make_lump({"mxs-pattern", mxs, "3"});
        std::vector<uint8_t> data = read_file(mxs);
        data.resize((size_t)c.bytes);
        write_file(mxs, data);
        ReportCatcher reports;
        CONVERT_MXS_TO_RGFX(mxs, out, SPRTYPEBACKDROP);
        EXPECT_EQ(reports.logged("Read and converted " + mxs + " in "), 1) << reports.all();
        RELOAD::DOC* doc = RGFX_OPEN(out, true);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(RGFX_NUM_SPRITESETS(doc, SPRTYPEBACKDROP), c.sets);
        if (c.sets > 1) {
            Frame* page = RGFX_LOAD_SPRITESET(doc, SPRTYPEBACKDROP, 1, false);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->w, 320);
            // At 3, 2 of page 1 the pattern gives 21 + 26 + 5 = 52; page 0 would give 47, so a
            // wrong page is noticed.
            EXPECT_EQ(READPIXEL(page, 3, 2), (3 * 7 + 2 * 13 + 1 * 5) % 256);
            FRAME_UNLOAD(&page);
            EXPECT_EQ(
                RELOAD::GETCHILDNODEINT(RGFX_FIND_SPRITESET(doc, SPRTYPEBACKDROP, 1), "defpal", -1),
                -1);
        }
        RELOAD::FREEDOCUMENT(doc);
    }
}

// ---- Sprite sheets ------------------------------------------------------------------------

TEST(SpriteSheets, CutAndJoined) {
    Frame* sheet = FRAME_NEW(50, 4, 1, true);
    // Column x is filled with colour x + 1, so a colour names its column and 0 stays free for
    // pixels outside the sheet.
    for (int x = 0; x < 50; x++)
        for (int y = 0; y < 4; y++) PUTPIXEL(sheet, x, y, x + 1);
    Frame* frames = SPRITESET_FROM_SPRITESHEET(sheet, SPRTYPEWALKABOUT, 3);
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->arraylen, 3);
    // 50 / 3 is 16 with 2 left over; the last two columns, colours 49 and 50, go into no frame.
    EXPECT_EQ(frames->w, 16);
    EXPECT_EQ(frames->h, 4);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(READPIXEL(&frames[i], 0, 0), i * 16 + 1) << i;
        EXPECT_EQ(READPIXEL(&frames[i], 15, 3), i * 16 + 16) << i;
    }
    EXPECT_EQ(frames[2].frameid, 100);  // old walkabout ids
    // Joined again: 48 wide, the sheet's last 2 columns gone; copied opaquely.
    SpriteSet* ss = SPRITESET_FOR_FRAME(frames);
    Frame* joined = SPRITESET_TO_SPRITESHEET(ss);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->w, 48);
    for (int x = 0; x < 48; x++) ASSERT_EQ(READPIXEL(joined, x, 2), x + 1) << x;
    // Column 20 of the joined sheet lies in frame 1, which covers 16 to 31. The frame is cleared
    // to colour 0 first, and that 0 must arrive in the sheet.
    FRAME_CLEAR(&frames[1], 0);
    FRAME_UNLOAD(&joined);
    joined = SPRITESET_TO_SPRITESHEET(ss);
    EXPECT_EQ(READPIXEL(joined, 20, 1), 0);
    FRAME_UNLOAD(&joined);
    FRAME_UNLOAD(&frames);
    // One frame per column at most: a frame is never narrower than 1.
    frames = SPRITESET_FROM_SPRITESHEET(sheet, SPRTYPEPORTRAIT, 60);
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->w, 1);
    // 50 / 60 gives 0 and is raised to 1. Frame 49 then holds the last column, colour 50, and
    // frame 55 lies beyond the sheet and stays 0.
    EXPECT_EQ(READPIXEL(&frames[49], 0, 0), 50);
    EXPECT_EQ(READPIXEL(&frames[55], 0, 0), 0);
    FRAME_UNLOAD(&frames);
    EXPECT_EQ(SPRITESET_FROM_SPRITESHEET(sheet, SPRTYPEPORTRAIT, 0), nullptr);
    FRAME_UNLOAD(&sheet);
}
