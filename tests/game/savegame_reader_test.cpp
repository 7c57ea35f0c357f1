// The save document's readers on documents written by the tests' own RELOAD
// writer: one row per warning text the readers give, each with the play
// state it leaves; groups in any order, missing groups, newer versions.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "game/bmodsubs.h"
#include "game/moresubs.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/uiseams.h"
#include "savegame_testing.h"
#include "script/plotdata.h"

namespace {

using namespace savetest;

// A node with a name and no value of its own. Groups are built with it, and so are the bare marks
// whose mere presence counts, such as "player" under "suspend" or "rising" in a vehicle's state.
ReloadNode node(const std::string& name) { return ReloadNode(name); }
// The value is 64 bits wide, so rows can pass INT32_MIN, INT32_MAX or a negative id as they stand.
ReloadNode int_node(const std::string& name, int64_t v) { return ReloadNode(name).integer(v); }

// The child of that name, which the document must have.
ReloadNode& at(ReloadNode& n, const std::string& name) {
    // The first match wins. It is returned by reference, so whatever a row adds to it or sets on
    // it changes the document itself.
    for (ReloadNode& c : n.children)
        if (c.name == name) return c;
    // A missing name marks the test as failed but does not stop it, so the caller still needs a
    // node it can write to.
    ADD_FAILURE() << "no node " << name << " under " << n.name;
    // Static because the reference outlives the call. One node serves every miss, so children
    // added after one miss are still there at the next.
    static ReloadNode none("");
    return none;
}
// Removes every child of that name. Unlike at(), it says nothing when there is none.
void drop(ReloadNode& n, const std::string& name) {
    std::erase_if(n.children, [&](const ReloadNode& c) { return c.name == name; });
}

// The count and the data are set independently, so a row can make them disagree: a count of 1000
// with one byte of data, or a count of -8.
ReloadNode flags(const std::string& name, int64_t count, std::string data) {
    return node(name).add(int_node("count", count)).add(node("data").text(std::move(data)));
}

// A document that loads without a warning: every required group present,
// the leader at (60, 40) on map 0, 500 gold.
ReloadNode valid_save() {
    // Many checks below rely on the numbers set here (60, 40, 7, 500, 2 hours), so changing one
    // means changing those checks too.
    ReloadNode state("state");
    state.add(int_node("current_map", 0))
        .add(node("caterpillar").add(int_node("hero", 0).add(int_node("x", 60)).add(int_node("y", 40)).add(int_node("d", 1))))
        .add(node("camera").add(int_node("x", 7)))
        .add(int_node("gold", 500))
        .add(node("playtime").add(int_node("hours", 2)))
        .add(node("stats"));
    // Flag data comes in whole 16-bit words. 1000 tags need (1000 + 15) / 16 = 63 words, or 126
    // bytes, and 16000 one-time flags need 1000 words, or 2000 bytes. All bits are 0, so every
    // saved flag is off.
    return node("rsav")
        .add(int_node("ver", 3))
        .add(state)
        .add(node("script").add(node("globals")).add(node("suspend")))
        .add(node("slices"))
        .add(node("maps").add(int_node("map", 0).add(node("npcs"))))
        .add(flags("tags", 1000, std::string(126, '\0')))
        .add(flags("onetime", 16000, std::string(2000, '\0')))
        .add(node("party"))
        .add(node("inventory").add(int_node("size", 0)).add(node("slots")))
        .add(node("shops"))
        .add(node("vehicle"));
}

// A party slot with the nodes a hero needs to load without a warning.
ReloadNode hero_slot(int64_t slot, int64_t id) {
    // The fragments are complete enough that rows can add one fault each and expect only its
    // warning. The portrait, the hand positions and the experience multiplier are left out, which
    // lets a row check that they come from the hero's definition.
    ReloadNode s = int_node("slot", slot);
    // A negative id means the node is left out altogether, not written as -1. That is how a row
    // describes an empty party slot.
    if (id >= 0) s.add(int_node("id", id));
    // Each list's own number must equal the number on its "spells" child, or the reader warns of a
    // mismatch. The loop gives both the same value for lists 0 to 3.
    ReloadNode lists("spell_lists");
    for (int l = 0; l < 4; l++) lists.add(int_node("list", l).add(int_node("spells", l)));
    // Stat 0 has a "base", and no other stat is listed. A stat without one would make the reader
    // derive the base of every stat from its maximum.
    s.add(node("name").text("Ann"))
        .add(node("stats").add(int_node("stat", 0).add(int_node("cur", 5)).add(int_node("max", 9)).add(int_node("base", 9))))
        .add(node("wep").add(int_node("pic", 1)).add(int_node("pal", 2)))
        .add(node("in_battle").add(int_node("pic", 3)).add(int_node("pal", 4)))
        .add(node("walkabout").add(int_node("pic", 1)).add(int_node("pal", 0)))
        .add(lists)
        .add(node("level_mp"))
        .add(node("equipment"));
    return s;
}

// Builds the warning as run() compares it. The slot is 3 because run() writes and loads that slot,
// and "N" stands where without_line() has put it in place of the line number.
std::string w(const std::string& routine, const std::string& text) {
    return "Save slot 3: savegame:N, in " + routine + ": " + text;
}
// The routine names exactly as they appear inside the warnings. The name ONETIME_R keeps clear of
// ONETIME, which ISTAG takes as an argument further down.
const std::string DOC = "gamestate_from_reload", STATE = "gamestate_state_from_reload",
                  SCRIPT = "gamestate_script_from_reload", GLOBALS = "gamestate_globals_from_reload",
                  STRINGS = "gamestate_strings_from_reload", MAPS = "gamestate_maps_from_reload",
                  NPCS = "gamestate_npcs_from_reload", TAGS = "gamestate_tags_from_reload",
                  ONETIME_R = "gamestate_onetime_from_reload", PARTY = "gamestate_party_from_reload",
                  SPELLS = "gamestate_spelllist_from_reload", INV = "gamestate_inventory_from_reload",
                  SHOPS = "gamestate_shops_from_reload", VEHICLE = "gamestate_vehicle_from_reload",
                  TRIGGER = "script_trigger_from_reload";

// One case for SaveReader::run(), which uses the members in the order before, change, the load,
// warnings, check. The last three members have defaults, so a row may stop after its warnings.
struct Row {
    const char* what;
    // Edits a fresh valid_save(), so a row states only how its document differs from one that
    // loads quietly.
    std::function<void(ReloadNode&)> change;
    // The complete list in the order given, compared for equality. One warning too many, one too
    // few or two swapped all fail the row.
    std::vector<std::string> warnings;
    // Runs after the play state has been reset and before the load. Rows use it to plant values
    // that show whether the reader cleared a field, overwrote it or left it alone.
    std::function<void()> before = [] {};
    // Receives the reports that are not save slot warnings. A row that ignores the argument
    // accepts any such reports without complaint.
    std::function<void(const std::vector<std::string>& others)> check = [](const auto&) {};
    bool whole_load = false;  // through LOADGAME, which ends with the holds of its numbers
};

// Runs rows against one open game. Each row gets a reset play state and its own document written
// to slot 3, then the load's reports are split into save slot warnings and the rest. Warnings
// meant for the screen go to popups() instead.
class SaveReader : public SaveGameTest {
  protected:
    void SetUp() override {
        SaveGameTest::SetUp();
        open(save_game());
        popups().clear();
        // Collects the message instead of showing it, and fails the test if a warning asks to quit
        // the game. popups() is static, so the lambda needs no capture.
        ui_hooks.pop_warning = [](const std::string& msg, bool autoquit) {
            EXPECT_FALSE(autoquit);
            popups().push_back(msg);
        };
    }
    void TearDown() override {
        // One script row turns this preference bit on. Its check turns it off again, and this puts
        // it back to NO at the end of every test regardless.
        SETPREFBIT(18, NO);
        SaveGameTest::TearDown();
    }
    // The list lives as long as the process and is shared by all tests of the fixture, which is
    // why both SetUp and run() empty it.
    static std::vector<std::string>& popups() {
        static std::vector<std::string> p;
        return p;
    }
    // Loads the row's document into a freshly reset play state.
    void run(const Row& r) {
        SCOPED_TRACE(r.what);
        // The rows of a test share the global play state. Without the reset, what one row loaded
        // or planted would be seen by the next.
        RESETGAME();
        // The vehicle state is destroyed and constructed again in the same storage, so its fields
        // start from the constructor's values. Otherwise a vehicle loaded by one row would still
        // be there for a later row that expects none.
        VSTATE.~VEHICLESTATE();
        new (&VSTATE) VEHICLESTATE();
        popups().clear();
        // Must follow the reset, which could wipe what the row plants, and come ahead of the load,
        // which is meant to find it.
        r.before();
        ReloadNode doc = valid_save();
        r.change(doc);
        qeltest::write_reload(saves_.slot(3), doc);
        // Throws away what the reset and the row's own preparation reported, so that only the
        // load's reports are counted below.
        take_reports();
        // The two loaders report success differently: LOADGAME answers true, NEW_LOADGAME an empty
        // error text. Every row must load successfully, even one with a strange root node or whole
        // groups missing, since damage of this kind only draws warnings.
        if (r.whole_load)
            EXPECT_TRUE(LOADGAME(3, ""));
        else
            EXPECT_EQ(NEW_LOADGAME(3, ""), "");
        std::vector<std::string> found, others;
        for (const qeltest::ChannelReport& rep : take_reports()) {
            // rfind with position 0 tests whether the message starts with the prefix. Anything on
            // another channel, or worded differently, goes to others.
            if (rep.channel == "DEBUG" && rep.msg.rfind("Save slot ", 0) == 0) {
                EXPECT_NE(rep.msg.find("savegame:"), std::string::npos);
                // without_line() changes a message only if there was a line number in it to
                // replace, so a result equal to the input means the warning carried none.
                EXPECT_NE(without_line(rep.msg), rep.msg) << "a line number: " << rep.msg;
                found.push_back(without_line(rep.msg));
            } else {
                others.push_back(rep.msg);
            }
        }
        // A mismatch here does not end the row. The check below still runs and shows what state
        // the load left behind.
        EXPECT_EQ(found, r.warnings);
        r.check(others);
    }

  private:
    // Constructed with the fixture and so ahead of SetUp, which replaces pop_warning. Taken any
    // later, it would see the test's own hook instead of the one in place before.
    qeltest::ScopedHooks<UiHooks> saved_ui_{ui_hooks};
};

// The baseline for the other tests, whose rows start from the same document: a warning that it
// gave by itself could turn up in theirs too. This row also requires that no report of any other
// kind is made.
TEST_F(SaveReader, TheValidDocumentLoadsQuietly) {
    run({"valid", [](ReloadNode&) {}, {}, [] {}, [](const auto& others) {
        EXPECT_EQ(others, std::vector<std::string>{});
        EXPECT_EQ(HEROX(0), 60);
        EXPECT_EQ(HEROY(0), 40);
        EXPECT_EQ(HERODIR(0), 1);
        EXPECT_EQ(GOLD, 500);
        EXPECT_EQ(MAPX, 7);
        EXPECT_EQ(GEN[genHours], 2);
    }});
}

TEST_F(SaveReader, TheDocumentFrame) {
    const Row rows[] = {
        {"groups out of order, state before maps",
         [](ReloadNode& d) {
             // Copies the eleven groups into a new list and swaps it in once complete. at()
             // searches d.children, so that list must stay whole until the last copy is taken.
             std::vector<ReloadNode> order;
             for (const char* n : {"ver", "vehicle", "state", "party", "tags", "maps", "script", "onetime", "slices",
                                   "shops", "inventory"})
                 order.push_back(at(d, n));
             d.children = order;
         },
         {}, [] {}, [](const auto&) {
             EXPECT_EQ(HEROX(0), 60);
             EXPECT_EQ(GOLD, 500);
         }},
        {"only ver and state",
         [](ReloadNode& d) {
             // The readers of the missing groups still run, so an absent "script" is reported
             // first as itself and then again for its globals and its suspend list. The dropped
             // "slices" group is the one that draws no warning.
             std::erase_if(d.children, [](const ReloadNode& c) { return c.name != "ver" && c.name != "state"; });
         },
         {w(DOC, "Did not see expected node node:/script"), w(GLOBALS, "Expected node parent:/globals missing"),
          w(SCRIPT, "Did not see expected node node:/suspend"), w(DOC, "Did not see expected node node:/maps"),
          w(MAPS, "couldn't find saved data for current map 0"), w(DOC, "Did not see expected node node:/tags"),
          w(DOC, "Did not see expected node node:/onetime"), w(DOC, "Did not see expected node node:/party"),
          w(DOC, "Did not see expected node node:/inventory"), w(INV, "Expected node node:/slots missing"),
          w(DOC, "Did not see expected node node:/shops"), w(DOC, "Did not see expected node node:/vehicle")},
         [] {
             // Each planted value differs from what the check expects, so a field that the load
             // never touched would be noticed. Bit 12 lies outside the ten suspend bits and has to
             // survive.
             GEN[genSuspendBits] = 0x3FF | (1 << 12);
             GLOBAL[7] = 5;
             GEN[genInventorySlots] = 3;
         },
         [](const auto&) {
             EXPECT_EQ(GEN[genSuspendBits], 1 << 12) << "bits 0-9 cleared, the others kept";
             EXPECT_EQ(GLOBAL[7], 0);
             EXPECT_EQ(GEN[genInventorySlots], 0);
             EXPECT_EQ(GOLD, 500);
         }},
        {"version 4", [](ReloadNode& d) { at(d, "ver").integer(4); },
         {w(DOC, "new save file on old game player. Some data might get lost")}, [] {},
         [](const auto&) {
             // An ASSERT, because the next lines read popups()[0], which does not exist in an
             // empty list. Version 4 is one above the valid document's 3. It brings both a logged
             // warning and a popup, while 2 or no version brings neither.
             ASSERT_EQ(popups().size(), 1u);
             EXPECT_EQ(popups()[0].rfind("This save file was created with a more recent version of the QELMARIN, "
                                         "and some things will not load correctly.",
                                         0),
                       0u);
             // The popup must also contain a link of some kind. Only its beginning is checked, not
             // where it leads.
             EXPECT_NE(popups()[0].find("http"), std::string::npos) << popups()[0];
             // The newer version does not stop the load: the gold in the document still arrives.
             EXPECT_EQ(GOLD, 500);
         }},
        {"version 2", [](ReloadNode& d) { at(d, "ver").integer(2); }, {}, [] {},
         [](const auto&) { EXPECT_EQ(popups(), std::vector<std::string>{}); }},
        {"no version", [](ReloadNode& d) { drop(d, "ver"); }, {}, [] {},
         [](const auto&) { EXPECT_EQ(popups(), std::vector<std::string>{}); }},
        {"another root", [](ReloadNode& d) { d.name = "save"; }, {w(DOC, "root node is not rsav")}, [] {},
         [](const auto&) { EXPECT_EQ(GOLD, 500); }},
        {"an unknown group", [](ReloadNode& d) { d.add(node("battles")); },
         {w(DOC, "unexpected node node:/battles")}},
    };
    for (const Row& r : rows) run(r);
}

TEST_F(SaveReader, TheStateGroup) {
    // The explicit return type matters. Plain auto would return a copy, and the rows would then
    // edit that copy while the document stayed valid. The script and inventory helpers in later
    // tests need it for the same reason.
    auto state = [](ReloadNode& d) -> ReloadNode& { return at(d, "state"); };
    const Row rows[] = {
        {"weather", [&](ReloadNode& d) { state(d).add(int_node("weather", 3)); },
         {w(STATE, "unexpected node node:/weather")}},
        {"no current_map", [&](ReloadNode& d) { drop(state(d), "current_map"); },
         {w(STATE, "Expected node node:/current_map missing")}},
        {"one past the last map", [&](ReloadNode& d) { at(state(d), "current_map").integer(2); }, {}, [] {},
         [](const auto& others) {
             // Map 2 does not exist, so the load falls back to map 0. The report is worded without
             // the "Save slot" prefix and therefore arrives in others. No missing map data is
             // reported, as the document's only map entry is for map 0.
             EXPECT_EQ(others, std::vector<std::string>{"This save file is corrupt: it is saved on nonexistent map 2"});
             EXPECT_EQ(GAM.MAP.ID, 0);
             EXPECT_EQ(HEROX(0), 60) << "map 0's offset";
         }},
        {"a negative map", [&](ReloadNode& d) { at(state(d), "current_map").integer(-1); }, {}, [] {},
         [](const auto& others) {
             EXPECT_EQ(others, std::vector<std::string>{"This save file is corrupt: it is saved on nonexistent map -1"});
             EXPECT_EQ(GAM.MAP.ID, 0);
         }},
        {"map 1 and its offset (2, 1)",
         [&](ReloadNode& d) {
             // Both numbers have to move together. With only current_map changed, the reader would
             // warn that it found no saved data for map 1.
             at(state(d), "current_map").integer(1);
             at(at(d, "maps"), "map").integer(1);
         },
         {}, [] {}, [](const auto&) {
             // Saved positions are relative to the map's offset, which counts tiles of 20 pixels:
             // 60 + 2 * 20 = 100 across and 40 + 1 * 20 = 60 down.
             EXPECT_EQ(HEROX(0), 100);
             EXPECT_EQ(HEROY(0), 60);
         }},
        {"caterpillar hero 4 and -1",
         [&](ReloadNode& d) {
             // Each bad index gets its own warning, in document order. The valid hero 0 in front
             // of them is left as it was.
             at(state(d), "caterpillar").add(int_node("hero", 4).add(int_node("x", 1))).add(int_node("hero", -1));
         },
         {w(STATE, "invalid caterpillar hero index 4"), w(STATE, "invalid caterpillar hero index -1")}},
        {"unknown children of a hero and of the camera",
         [&](ReloadNode& d) {
             at(at(state(d), "caterpillar"), "hero").add(int_node("z", 3));
             at(state(d), "camera").add(int_node("zoom", 2));
         },
         {w(STATE, "unexpected node n:/z"), w(STATE, "unexpected node _ch1://zoom")}},
        {"no camera", [&](ReloadNode& d) { drop(state(d), "camera"); },
         {w(STATE, "Did not see expected node node:/camera")},
         [] {
             // A missing camera group does not keep the camera where it was. Both the position and
             // the mode go back to 0.
             MAPX = 99;
             GEN[genCameraMode] = 3;
         },
         [](const auto&) {
             EXPECT_EQ(MAPX, 0);
             EXPECT_EQ(GEN[genCameraMode], 0);
         }},
        {"no playtime, caterpillar or stats",
         [&](ReloadNode& d) {
             drop(state(d), "playtime");
             drop(state(d), "caterpillar");
             drop(state(d), "stats");
         },
         {w(STATE, "Did not see expected node node:/caterpillar"), w(STATE, "Did not see expected node node:/playtime"),
          w(STATE, "Did not see expected node node:/stats")},
         [] {
             // Three missing groups, two outcomes. The playtime is cleared, so 4 days become 0,
             // while the leader's position and the stat caps keep the planted 33 and 77. The 33
             // also shows that no map offset is added to a position that was not read.
             HEROX(0) = 33;
             GEN[genDays] = 4;
             GEN[genStatCaps] = 77;
         },
         [](const auto&) {
             EXPECT_EQ(HEROX(0), 33);
             EXPECT_EQ(GEN[genDays], 0);
             EXPECT_EQ(GEN[genStatCaps], 77);
         }},
        {"level cap 120 over the highest 99", [&](ReloadNode& d) { state(d).add(int_node("level_cap", 120)); }, {},
         [] {}, [](const auto&) { EXPECT_EQ(GEN[genLevelCap], 99); }},
        {"no level cap under a highest of 40", [](ReloadNode&) {}, {}, [] { GEN[genMaxLevel] = 40; },
         [](const auto&) { EXPECT_EQ(GEN[genLevelCap], 40); }},
        {"stat cap 12", [&](ReloadNode& d) { at(state(d), "stats").add(int_node("stat", 12).add(int_node("cap", 5))); },
         {w(STATE, "invalid stat cap index 12")}},
        {"stat cap 3", [&](ReloadNode& d) { at(state(d), "stats").add(int_node("stat", 3).add(int_node("cap", 5))); },
         {}, [] {}, [](const auto&) { EXPECT_EQ(GEN[genStatCaps + 3], 5); }},
        {"status marks without regen and poison",
         [&](ReloadNode& d) { state(d).add(node("status_char").add(int_node("stun", 9))); }, {},
         [] {
             // The document's status group holds only "stun". The two planted entries are both
             // absent from it and end differently: entry 202 keeps its 83, while entry 61 falls to
             // 0.
             GEN[202] = 83;
             GEN[61] = 80;
         },
         [](const auto&) {
             EXPECT_EQ(GEN[202], 83);
             EXPECT_EQ(GEN[61], 0);
             EXPECT_EQ(GEN[62], 9);
         }},
    };
    for (const Row& r : rows) run(r);
}

// The reader clears first and then applies what the group names. With suspend bits 0-9 all set, a
// document naming two of them ends at (1 << 1) | (1 << 6) = 66, and a trigger the document does
// not name ends as 0.
TEST_F(SaveReader, TheScriptGroup) {
    auto script = [](ReloadNode& d) -> ReloadNode& { return at(d, "script"); };
    const Row rows[] = {
        {"suspend player and randomenemies",
         [&](ReloadNode& d) { at(script(d), "suspend").add(node("player")).add(node("randomenemies")); }, {},
         [] { GEN[genSuspendBits] = 0x3FF; },
         [](const auto&) { EXPECT_EQ(GEN[genSuspendBits], (1 << 1) | (1 << 6)); }},
        {"an unknown suspend name", [&](ReloadNode& d) { at(script(d), "suspend").add(node("time")); },
         {w(SCRIPT, "unexpected node _ch1://time")}},
        {"a trigger by name",
         [&](ReloadNode& d) { script(d).add(node("gameover_script").add(node("name").text("dead"))); },
         {w(TRIGGER, "still don't have code to lookup a script id by string!")}, [] { GEN[genGameoverScript] = 4; },
         [](const auto&) { EXPECT_EQ(GEN[genGameoverScript], 0); }},
        {"a trigger of neither", [&](ReloadNode& d) { script(d).add(node("loadgame_script")); },
         {w(TRIGGER, "neither 'id' nor 'name' found in script trigger node")}},
        {"the scripts applied", [&](ReloadNode& d) { script(d).add(node("loadgame_script").add(int_node("id", 6))); },
         {}, [] { GEN[genGameoverScript] = 4; },
         [](const auto&) {
             // The loadgame script is taken from the document. The gameover script is not in it,
             // and the planted 4 is cleared.
             EXPECT_EQ(GEN[genLoadgameScript], 6);
             EXPECT_EQ(GEN[genGameoverScript], 0) << "missing: none";
         }},
        {"the game's own scripts kept under preference bit 18",
         [&](ReloadNode& d) { script(d).add(node("loadgame_script").add(int_node("id", 6))); }, {},
         [] {
             // With this bit set the loader leaves both triggers alone: the document's 6 does not
             // replace 5, and the absent gameover script does not clear 4.
             SETPREFBIT(18, YES);
             GEN[genGameoverScript] = 4;
             GEN[genLoadgameScript] = 5;
         },
         [](const auto&) {
             EXPECT_EQ(GEN[genLoadgameScript], 5);
             EXPECT_EQ(GEN[genGameoverScript], 4);
             // Put back here because more rows follow in the same test, and they expect scripts
             // and globals to load in the usual way. TearDown runs only after the last of them.
             SETPREFBIT(18, NO);
         }},
        {"globals out of range and unknown",
         [&](ReloadNode& d) {
             // A bad id or an unknown child costs only itself, and the entries after it are still
             // read. Global 10 has no "int" child, so it counts as 0 and replaces the planted 3.
             at(script(d), "globals")
                 .add(int_node("global", 60000).add(int_node("int", 1)))
                 .add(int_node("global", 9).add(int_node("int", 90)))
                 .add(int_node("global", 10))
                 .add(node("local"));
         },
         {w(GLOBALS, "invalid global id 60000"), w(GLOBALS, "unexpected node parent:/globals/local")},
         [] { GLOBAL[10] = 3; },
         [](const auto&) {
             EXPECT_EQ(GLOBAL[9], 90);
             EXPECT_EQ(GLOBAL[10], 0) << "no \"int\" reads 0";
         }},
        {"strings",
         [&](ReloadNode& d) {
             // In string 7 the bad style stands ahead of the unknown "font", yet the warnings come
             // the other way round: the style is judged only after the string's children have been
             // gone through.
             script(d).add(node("strings")
                               .add(int_node("string", 100).add(node("str").text("x")))
                               .add(int_node("string", 7).add(node("str").text("Seven")).add(int_node("style", 2))
                                        .add(int_node("visible", 1)).add(node("font")))
                               .add(int_node("string", 8).add(int_node("style", 1)).add(int_node("col", 4)))
                               .add(node("text")));
         },
         {w(STRINGS, "invalid plotstring id 100"), w(STRINGS, "unexpected node n:/font"),
          w(STRINGS, "invalid plotstr style 2"), w(STRINGS, "unexpected node stringsnode:/text")},
         [] {}, [](const auto&) {
             // Bit 0 holds visible and bit 1 the style. String 7 has visible 1 and a refused style
             // 2, which gives 1. String 8 has style 1 and no visible, which gives 2. String 8 also
             // has no "str" child, so its text is empty.
             EXPECT_EQ(PLOTSTR[7].S, "Seven");
             EXPECT_EQ(PLOTSTR[7].BITS, 1) << "visible, and style 2 leaves bit 1 clear";
             EXPECT_EQ(PLOTSTR[8].BITS, 2);
             EXPECT_EQ(PLOTSTR[8].COL, 4);
             EXPECT_EQ(PLOTSTR[8].S, "");
         }},
        {"an unknown child of script", [&](ReloadNode& d) { script(d).add(node("timers")); },
         {w(SCRIPT, "unexpected node node:/timers")}},
    };
    for (const Row& r : rows) run(r);
}

TEST_F(SaveReader, MapsTagsAndOneTimeFlags) {
    // Tag t set in the data when t mod 3 is 0.
    auto pattern = [](int count) {
        // Rounds up to whole 16-bit words, as the save format does: 500 tags need (500 + 15) / 16
        // = 32 words, or 64 bytes.
        std::string data(static_cast<size_t>((count + 15) / 16 * 2), '\0');
        // Bits count from the lowest in each byte. Tag 9, for example, is bit 1 of byte 1, so it
        // adds 2 to data[1].
        for (int t = 0; t < count; t++)
            if (t % 3 == 0) data[t / 8] = static_cast<char>(data[t / 8] | (1 << (t % 8)));
        return data;
    };
    const Row rows[] = {
        {"a map for another map",
         [](ReloadNode& d) {
             // Only the state moves to map 1, while the maps group still describes map 0. With
             // nothing saved for the current map, the NPCs are left as they were instead of being
             // cleared.
             at(at(d, "state"), "current_map").integer(1);
         },
         {w(MAPS, "couldn't find saved data for current map 1")}, [] { NPC[3].ID = 2; },
         [](const auto&) { EXPECT_EQ(NPC[3].ID, 2) << "not cleared"; }},
        {"npc 300 and an unknown child",
         [](ReloadNode& d) {
             // Here the current map does have its NPC group, so all NPCs are cleared ahead of
             // reading. That is why NPC 3 loses its planted id, although the group's only entry is
             // refused.
             at(at(at(d, "maps"), "map"), "npcs").add(int_node("npc", 300)).add(node("door"));
         },
         {w(NPCS, "invalid npc instance 300"), w(NPCS, "unexpected node node:/door")}, [] { NPC[3].ID = 2; },
         [](const auto&) { EXPECT_EQ(NPC[3].ID, 0) << "cleared"; }},
        {"16000 saved tags against 999",
         [&](ReloadNode& d) {
             // The old group has to go first. add() appends, so the document would otherwise hold
             // two groups named "tags".
             drop(d, "tags");
             d.add(flags("tags", 16000, pattern(16000)));
         },
         {w(TAGS, "too many saved tags 1000 < 16000")}, [] {}, [](const auto&) {
             // The surplus is ignored and the tags that fit are read as usual. The ASSERT leaves
             // the check at the first wrong tag, so one shifted bit does not produce hundreds of
             // failures.
             for (int t = 2; t <= 999; t++) ASSERT_EQ(ISTAG(t, 0), t % 3 == 0 ? YES : NO) << t;
         }},
        {"500 saved tags",
         [&](ReloadNode& d) {
             // This row and the next mark two different limits. Tags from the count on are not
             // touched at all, while tags below the count but past the end of the data are read as
             // off.
             drop(d, "tags");
             d.add(flags("tags", 500, pattern(500)));
         },
         {}, [] { SETTAG(600, 1); }, [](const auto&) {
             // 498 = 3 * 166 is the last tag below 500 that the pattern sets, so this pair checks
             // the very end of the saved range.
             EXPECT_EQ(ISTAG(498, 0), YES);
             EXPECT_EQ(ISTAG(499, 0), NO);
             EXPECT_EQ(ISTAG(600, 0), YES) << "tags from the count on keep the reset's values";
         }},
        {"data shorter than the count",
         [&](ReloadNode& d) {
             // The single byte 0x08 has only bit 3 set, which is tag 3. Tag 50 lies below the
             // count of 1000 but beyond that byte, so the value planted for it is cleared.
             drop(d, "tags");
             d.add(flags("tags", 1000, std::string(1, '\x08')));
         },
         {}, [] { SETTAG(50, 1); }, [](const auto&) {
             EXPECT_EQ(ISTAG(3, 0), YES);
             EXPECT_EQ(ISTAG(50, 0), NO);
         }},
        {"a negative tag count",
         [&](ReloadNode& d) {
             drop(d, "tags");
             d.add(flags("tags", -8, pattern(16)));
         },
         {w(TAGS, "invalid saved tags count -8")}, [] { SETTAG(6, 1); },
         [](const auto&) { EXPECT_EQ(ISTAG(6, 0), YES); }},
        {"20000 one-time flags",
         [&](ReloadNode& d) {
             drop(d, "onetime");
             d.add(flags("onetime", 20000, pattern(20000)));
         },
         {w(ONETIME_R, "too many saved onetime tags 16000 < 20000")}, [] {}, [](const auto&) {
             // 15999 = 3 * 5333 is the last flag there is room for, and the pattern sets it. The
             // pattern also sets bit 0, and still flag 0 reads NO.
             EXPECT_EQ(ISTAG(ONETIME, 15999, 0), YES);
             EXPECT_EQ(ISTAG(ONETIME, 15998, 0), NO);
             EXPECT_EQ(ISTAG(ONETIME, 0, 0), NO) << "flag 0 never changes";
         }},
        {"no maps group", [](ReloadNode& d) { drop(d, "maps"); },
         {w(DOC, "Did not see expected node node:/maps"), w(MAPS, "couldn't find saved data for current map 0")}},
    };
    for (const Row& r : rows) run(r);
}

TEST_F(SaveReader, ThePartyGroup) {
    // The returned function holds its own copy of the slot, because the parameter is gone by the
    // time run() calls it.
    auto with_slot = [](ReloadNode slot) {
        return [slot](ReloadNode& d) { at(d, "party").add(slot); };
    };
    const Row rows[] = {
        {"a hero loads quietly", with_slot(hero_slot(0, 1)), {}, [] {}, [](const auto&) {
             // Values from two sources are checked together. The battle picture 3 and the base of
             // 9 are in the slot; the portrait, the hand position and the multiplier are not and
             // come from the definition of hero 1.
             const HEROSTATE& h = GAM.HERO[0];
             EXPECT_EQ(h.ID, 1);
             EXPECT_EQ(h.NAME, "Ann");
             EXPECT_EQ(h.PORTRAIT_PIC, 6) << "the definition's";
             EXPECT_EQ(h.HAND_POS[0], (XYPAIR{3, 4}));
             EXPECT_EQ(h.HAND_POS_OVERRIDDEN, NO);
             EXPECT_EQ(h.BATTLE_PIC, 3);
             EXPECT_EQ(h.STAT.BASE.HP, 9);
             EXPECT_DOUBLE_EQ(h.EXP_MULT, 0.2) << "no exp_mult: the definition's";
         }},
        {"slot 41 and -1", [](ReloadNode& d) {
             // A refused slot number does not end the group: the hero listed after the two bad
             // ones still reaches slot 3.
             at(d, "party").add(hero_slot(41, 1)).add(hero_slot(-1, 1)).add(hero_slot(3, 2));
         },
         {w(PARTY, "invalid hero party slot 41"), w(PARTY, "invalid hero party slot -1")}, [] {},
         [](const auto&) { EXPECT_EQ(GAM.HERO[3].ID, 2); }},
        {"a stat without base", [](ReloadNode& d) {
             ReloadNode s = hero_slot(0, 1);
             // Stat 4 has a maximum but no base, and that one gap switches the whole hero to
             // derived bases. DEF becomes 12 - 0 and HP 9 - 0. MP has no node at all, so its
             // planted 55 becomes 0.
             at(s, "stats").add(int_node("stat", 4).add(int_node("cur", 1)).add(int_node("max", 12)));
             at(d, "party").add(s);
         },
         {}, [] { GAM.HERO[0].STAT.BASE.MP = 55; }, [](const auto&) {
             const HEROSTATE& h = GAM.HERO[0];
             EXPECT_EQ(h.STAT.BASE.DEF, 12) << "maximum less the (absent) equipment";
             EXPECT_EQ(h.STAT.BASE.HP, 9);
             EXPECT_EQ(h.STAT.BASE.MP, 0) << "every base stat is derived, not only the missing one";
         }},
        {"stat 12, unknown children", [](ReloadNode& d) {
             // Unknown nodes are placed at three depths: among the stats, in the slot itself and
             // beside the slots. The warnings follow the document, so everything inside the slot
             // is reported before "reserve".
             ReloadNode s = hero_slot(0, 1);
             at(s, "stats").add(int_node("stat", 12)).add(node("bonus"));
             s.add(node("skills"));
             at(d, "party").add(s).add(node("reserve"));
         },
         {w(PARTY, "invalid stat id 12"), w(PARTY, "unexpected node _ch2://bonus"), w(PARTY, "unexpected node slot:/skills"),
          w(PARTY, "unexpected node node:/reserve")}},
        {"spell lists", [](ReloadNode& d) {
             ReloadNode s = hero_slot(0, 1);
             ReloadNode& lists = at(s, "spell_lists");
             // The helper's four well-formed lists have to go, or they would load next to the
             // malformed ones that follow.
             lists.children.clear();
             // The list's own number decides where spells go, so after the warning the entries
             // marked 3 are stored in list 2. List 1 draws two warnings: its "spells" child is
             // missing, and the absent number then reads as 0, giving the mismatch 1<>0.
             lists.add(int_node("list", 2).add(int_node("spells", 3).add(int_node("spell", 5).add(int_node("attack", 9)))
                                                  .add(int_node("spell", 6)).add(int_node("spell", 24)).add(node("magic"))))
                 .add(int_node("list", 1))
                 .add(int_node("list", 4));
             at(d, "party").add(s);
         },
         {w(SPELLS, "spell list id mismatch 2<>3"), w(SPELLS, "invalid spell list slot 24"),
          w(SPELLS, "unexpected node node:/magic"), w(SPELLS, "Expected node parent:/spells missing"),
          w(SPELLS, "spell list id mismatch 1<>0"), w(PARTY, "invalid spell list id 4")},
         [] { GAM.HERO[0].SPELLS[0][0] = 4; }, [](const auto&) {
             // Spells are stored as the attack number plus one, leaving 0 for an empty place.
             // Attack 9 is stored as 10, and a spell with no attack named counts as attack 0 and
             // is stored as 1.
             const HEROSTATE& h = GAM.HERO[0];
             EXPECT_EQ(h.SPELLS[2][5], 10);
             EXPECT_EQ(h.SPELLS[2][6], 1) << "no attack: attack 0";
             EXPECT_EQ(h.SPELLS[0][0], 4) << "a list not in the file keeps its spells";
         }},
        {"hands, level MP, equipment and elements", [](ReloadNode& d) {
             ReloadNode s = hero_slot(0, 1);
             // Frame 1 is accepted and frame 2 refused. A single accepted frame is enough to mark
             // the hands as overridden, while frame 0 keeps the definition's position.
             s.add(node("hand").add(int_node("frame", 1).add(int_node("x", 7)).add(int_node("y", 8))).add(int_node("frame", 2)));
             at(s, "level_mp").add(int_node("lev", 3).add(int_node("val", 4))).add(int_node("lev", 8));
             // Equip slot 2 is named without an item. That empties it to -1, not to item 0, and
             // replaces the planted 4.
             at(s, "equipment").add(int_node("equip", 1).add(int_node("item", 5))).add(int_node("equip", 2)).add(int_node("equip", 5));
             // Neither element 16 nor the unknown "weak" draws a warning here, unlike bad entries
             // in the other groups of the slot.
             s.add(node("elements").add(int_node("element", 2).add(node("damage").real(0.5)))
                       .add(int_node("element", 3))
                       .add(int_node("element", 16).add(node("damage").real(3.0)))
                       .add(node("weak")));
             at(d, "party").add(s);
         },
         // In document order: the hand and elements come after the groups the slot began with.
         {w(PARTY, "invalid level mp slot 8"), w(PARTY, "invalid equip slot 5"),
          w(PARTY, "Invalid hand position frame num 2")},
         [] {
             GAM.HERO[0].EQUIP[2].ID = 4;
             // Planted so that the skipped element can be told apart from one that was read, which
             // would leave 3.0, and from one reset to 1.0.
             GAM.HERO[0].ELEMENTALS[16] = 0.25f;
         },
         [](const auto&) {
             const HEROSTATE& h = GAM.HERO[0];
             EXPECT_EQ(h.HAND_POS_OVERRIDDEN, YES);
             EXPECT_EQ(h.HAND_POS[1], (XYPAIR{7, 8}));
             EXPECT_EQ(h.HAND_POS[0], (XYPAIR{3, 4}));
             EXPECT_EQ(h.LEVELMP[3], 4);
             EXPECT_EQ(h.EQUIP[1].ID, 5);
             EXPECT_EQ(h.EQUIP[2].ID, -1) << "no item: none";
             EXPECT_FLOAT_EQ(h.ELEMENTALS[2], 0.5f);
             EXPECT_FLOAT_EQ(h.ELEMENTALS[3], 1.0f) << "no damage: 1.0";
             EXPECT_FLOAT_EQ(h.ELEMENTALS[16], 0.25f) << "element 16 of 16 skipped silently";
         }},
        {"no wep group", [](ReloadNode& d) {
             ReloadNode s = hero_slot(0, 1);
             // A missing weapon group is warned about and also clears the picture: the planted 9
             // becomes 0.
             drop(s, "wep");
             at(d, "party").add(s);
         },
         {w(PARTY, "Did not see expected node slot:/wep")}, [] { GAM.HERO[0].WEP_PIC = 9; },
         [](const auto&) { EXPECT_EQ(GAM.HERO[0].WEP_PIC, 0); }},
        {"an empty slot keeps its id", with_slot(hero_slot(6, -1)), {}, [] {}, [](const auto&) {
             // The slot has no id node, so no hero is placed in it, but its other nodes are read
             // all the same and the name arrives.
             EXPECT_EQ(GAM.HERO[6].ID, -1);
             EXPECT_EQ(GAM.HERO[6].NAME, "Ann");
         }},
        {"a hero the game lacks", with_slot(hero_slot(0, 9999)), {w(PARTY, "invalid hero id 9999 in party slot 0")},
         [] {}, [](const auto&) { EXPECT_EQ(GAM.HERO[0].ID, -1); }},
        {"an item the game lacks", [](ReloadNode& d) {
             // An item number the game lacks leaves the equip slot at -1, the same as nothing
             // worn. An unknown hero id is handled alike: the party slot's id becomes -1.
             ReloadNode s = hero_slot(0, 1);
             at(s, "equipment").add(int_node("equip", 0).add(int_node("item", -3)));
             at(d, "party").add(s);
         },
         {w(PARTY, "invalid equipment item -3 in equip slot 0")}, [] {},
         [](const auto&) { EXPECT_EQ(GAM.HERO[0].EQUIP[0].ID, -1); }},
    };
    for (const Row& r : rows) run(r);
}

// These three readers differ in what an absent entry means. An inventory slot the document does
// not name keeps its contents, a listed shop slot without an original type gets -1, and the
// vehicle is replaced as soon as the group holds an id.
TEST_F(SaveReader, InventoryShopsAndTheVehicle) {
    auto inventory = [](ReloadNode& d) -> ReloadNode& { return at(d, "inventory"); };
    auto item = [](int64_t slot, int64_t id, int64_t num) {
        // Builds a complete inventory entry. Rows that need one without its item or its count
        // write the node out instead.
        return int_node("slot", slot).add(int_node("item", id)).add(int_node("num", num));
    };
    const Row rows[] = {
        {"size 700", [&](ReloadNode& d) { at(inventory(d), "size").integer(700); },
         {w(INV, "inventory size exceeds limit: 700")}, [] {},
         [](const auto&) { EXPECT_EQ(GEN[genInventorySlots], 599); }},
        {"size -5", [&](ReloadNode& d) { at(inventory(d), "size").integer(-5); }, {w(INV, "inventory size below 0: -5")},
         [] {}, [](const auto&) { EXPECT_EQ(GEN[genInventorySlots], 0); }},
        {"slots", [&](ReloadNode& d) {
             // The document's size stays 0 here, and slots 0 to 3 are accepted nevertheless. With
             // a size of 10, as in the next row, slot 20 is refused.
             at(inventory(d), "slots")
                 .add(item(0, 3, 2))
                 .add(item(600, 1, 1))
                 .add(int_node("slot", 1).add(int_node("num", 4)))
                 .add(int_node("slot", 2).add(int_node("item", 6)))
                 .add(item(3, -3, 1))
                 .add(node("bag"));
         },
         {w(INV, "invalid inventory slot id 600"), w(INV, "Expected node n:/item missing"),
          w(INV, "Expected node n:/num missing"), w(INV, "invalid inventory item -3 in slot 3"),
          w(INV, "unexpected node node:/slots/bag")},
         [] {}, [](const auto&) {
             // A missing item or count is read as 0 after its warning. An item number the game
             // lacks, as in slot 3, leaves the slot unused instead.
             EXPECT_EQ(INVENTORY[0].USED, YES);
             EXPECT_EQ(INVENTORY[0].ID, 3);
             EXPECT_EQ(INVENTORY[0].NUM, 2);
             EXPECT_EQ(INVENTORY[1].ID, 0);
             EXPECT_EQ(INVENTORY[2].NUM, 0);
             EXPECT_EQ(INVENTORY[3].USED, NO);
             // The save holds no captions. This one is made during the load from the item's name.
             EXPECT_NE(INVENTORY[0].TEXT.find("Item3"), std::string::npos) << INVENTORY[0].TEXT;
         }},
        {"a slot past a smaller inventory", [&](ReloadNode& d) {
             // Slot 20 would be acceptable in a full-sized inventory. It is refused because the
             // size given in the document is only 10.
             at(inventory(d), "size").integer(10);
             at(inventory(d), "slots").add(item(20, 1, 1));
         },
         {w(INV, "invalid inventory slot id 20")}},
        {"no inventory", [&](ReloadNode& d) { drop(d, "inventory"); },
         {w(DOC, "Did not see expected node node:/inventory"), w(INV, "Expected node node:/slots missing")},
         [] {
             // Without the group the size falls from 30 to 0, yet the planted item in slot 4 is
             // not removed.
             GEN[genInventorySlots] = 30;
             INVENTORY[4] = INVENTSLOT{YES, 2, 2, "", 0};
         },
         [](const auto&) {
             EXPECT_EQ(GEN[genInventorySlots], 0);
             EXPECT_EQ(INVENTORY[4].USED, YES) << "slots the document does not name stay";
         }},
        {"shops", [](ReloadNode& d) {
             // Shops are listed from 3 down to 0, and the warnings come in that order. Shop 3 does
             // not exist, slot 7 of shop 2 is refused while slot 5 beside it is read, and shop 1
             // has no "slots" child.
             at(d, "shops")
                 .add(int_node("shop", 3))
                 .add(int_node("shop", 2).add(node("slots").add(int_node("slot", 7).add(int_node("stock", 1)))
                                                  .add(int_node("slot", 5).add(int_node("stock", 4)))
                                                  .add(node("till"))))
                 .add(int_node("shop", 1))
                 .add(int_node("shop", 0).add(node("slots").add(int_node("slot", 2).add(int_node("stock", 6))
                                                                   .add(int_node("orig_id", 8)))))
                 .add(node("market"));
         },
         {w(SHOPS, "invalid shop id 3"), w(SHOPS, "invalid shop 2 stuff slot 7"), w(SHOPS, "unexpected node n:/slots/till"),
          w(SHOPS, "Expected node n:/slots missing"), w(SHOPS, "unexpected node node:/market")},
         [] {}, [](const auto&) {
             // Stock is stored as written. The original type and the original id are read
             // separately, so shop 0 keeps its id 8 even though the type is missing and becomes
             // -1.
             EXPECT_EQ(GAM.STOCK[2][5], 4);
             EXPECT_EQ(GAM.ORIGINAL_STOCK[2][5].THINGTYPE, -1);
             EXPECT_EQ(GAM.STOCK[0][2], 6);
             EXPECT_EQ(GAM.ORIGINAL_STOCK[0][2].THINGTYPE, -1) << "no orig_type";
             EXPECT_EQ(GAM.ORIGINAL_STOCK[0][2].THINGID, 8);
         }},
        {"a vehicle without state", [](ReloadNode& d) { at(d, "vehicle").add(int_node("id", 0)); }, {},
         [] {
             // Everything is set to something other than 0, because the check is that a vehicle
             // with an id but no "state" group starts with all of it cleared.
             VSTATE.ACTIVE = YES;
             VSTATE.NPC = 5;
             VSTATE.OLD_SPEED = 2;
             VSTATE.MOUNTING = VSTATE.RISING = VSTATE.FALLING = VSTATE.INIT_DISMOUNT = VSTATE.TRIGGER_CLEANUP =
                 VSTATE.AHEAD = YES;
         },
         [](const auto&) {
             // The document gives only the id. The vehicle's data, such as its speed of 3, is
             // looked up from the game's own definition.
             EXPECT_EQ(VSTATE.ID, 0);
             EXPECT_EQ(VSTATE.DAT.SPEED, 3) << "the definition loaded";
             for (int32_t v : {VSTATE.ACTIVE, VSTATE.NPC, VSTATE.OLD_SPEED, VSTATE.MOUNTING, VSTATE.RISING,
                               VSTATE.FALLING, VSTATE.INIT_DISMOUNT, VSTATE.TRIGGER_CLEANUP, VSTATE.AHEAD})
                 EXPECT_EQ(v, 0);
         }},
        {"no vehicle in the file", [](ReloadNode&) {}, {}, [] {
             // The valid document has an empty vehicle group. With no id in it, the reader leaves
             // the vehicle state alone, so the planted values remain.
             VSTATE.ID = 0;
             VSTATE.NPC = 5;
         },
         [](const auto&) {
             EXPECT_EQ(VSTATE.ID, 0);
             EXPECT_EQ(VSTATE.NPC, 5);
         }},
        {"a vehicle state", [](ReloadNode& d) {
             // Both ways of writing a mark are used: "active" with a number and "rising" as a bare
             // node. Each ends as YES, while "ahead" is not in the group and ends as NO.
             at(d, "vehicle").add(int_node("id", 0)).add(node("state").add(int_node("active", -1)).add(int_node("npc", 12))
                                                           .add(node("rising")).add(node("boost")))
                 .add(node("fuel"));
         },
         {w(VEHICLE, "unexpected node _ch1://boost"), w(VEHICLE, "unexpected node node:/fuel")}, [] {},
         [](const auto&) {
             EXPECT_EQ(VSTATE.ACTIVE, YES);
             EXPECT_EQ(VSTATE.NPC, 12);
             EXPECT_EQ(VSTATE.RISING, YES);
             EXPECT_EQ(VSTATE.AHEAD, NO);
         }},
        {"a vehicle npc of 300", [](ReloadNode& d) {
             at(d, "vehicle").add(int_node("id", 0)).add(node("state").add(int_node("npc", 300)));
         },
         {w(VEHICLE, "invalid vehicle npc 300")}, [] {},
         [](const auto&) {
             // A bad NPC number discards the whole vehicle, not just the number: the id goes to
             // -1, although vehicle 0 exists.
             EXPECT_EQ(VSTATE.ID, -1);
             EXPECT_EQ(VSTATE.NPC, 0);
         }},
        {"a vehicle past the lump's records", [](ReloadNode& d) { at(d, "vehicle").add(int_node("id", 5)); },
         {w(VEHICLE, "invalid vehicle id 5")}, [] {}, [](const auto&) { EXPECT_EQ(VSTATE.ID, -1); }},
    };
    for (const Row& r : rows) run(r);
}

// A globals-only read of a range: ids outside 0..50000 are warned about,
// those of the range read, the others skipped silently.
// Numbers the readers store as they stand but the format gives a range are
// held at the nearer end of it once the load is done, each with a warning:
// facings, levels, the attacks of spell lists, default weapons, and the items
// carried and how many of one a slot holds.
TEST_F(SaveReader, NumbersOutsideTheirRangesAreHeldWhenTheLoadIsDone) {
    // Each of these helpers returns a function that keeps its numbers by value, since the row
    // calls it long after the helper has returned.
    auto facing = [](int64_t d) {
        return [d](ReloadNode& doc) {
            ReloadNode& hero = at(at(at(doc, "state"), "caterpillar"), "hero");
            at(hero, "d").integer(d);
        };
    };
    // Puts one spell in place 2 of list 0 and nothing anywhere else, so that exactly one number is
    // out of range.
    auto spell = [](int64_t attack) {
        ReloadNode lists("spell_lists");
        lists.add(int_node("list", 0).add(int_node("spells", 0).add(int_node("spell", 2).add(int_node("attack", attack)))));
        // The other three lists are present and properly numbered, which keeps mismatch warnings
        // out of the expected text.
        for (int l = 1; l < 4; l++) lists.add(int_node("list", l).add(int_node("spells", l)));
        return lists;
    };
    // Applies the change to an otherwise valid slot for hero 1 and then adds it to the party. Rows
    // that replace the spell lists drop the helper's own first, so that the slot holds only one
    // such group.
    auto hero = [](std::function<void(ReloadNode&)> change) {
        return [change](ReloadNode& doc) {
            ReloadNode slot = hero_slot(0, 1);
            change(slot);
            at(doc, "party").add(slot);
        };
    };
    auto bag = [](int64_t id, int64_t num) {
        return [id, num](ReloadNode& doc) {
            at(at(doc, "inventory"), "slots").add(int_node("slot", 4).add(int_node("item", id)).add(int_node("num", num)));
        };
    };
    const std::string LOAD = "loadgame";
    // Spells are stored as attack + 1, so a last attack of 5 gives the range 0..6. The bound comes
    // from the open game, not from a constant.
    const auto attacks = [] { GEN[genLastAttack] = 5; };
    // Every row sets whole_load, as the numbers are held by LOADGAME after the readers are done.
    // Attack 999 is stored as 1000 and held at 6, and -5 becomes -4 and is held at 0. Attack
    // 2147483647 is reported as 2147483647, not wrapped to a negative number. A stack size of -5
    // counts as 1, so the range is 1..1 and a count of 7 becomes 1.
    const Row rows[] = {
        {"facing 99", facing(99), {w(LOAD, "caterpillar rank 0 facing 99 lies outside 0..3, held at 3")}, [] {},
         [](const auto&) { EXPECT_EQ(HERODIR(0), 3); }, true},
        {"facing -7", facing(-7), {w(LOAD, "caterpillar rank 0 facing -7 lies outside 0..3, held at 0")}, [] {},
         [](const auto&) { EXPECT_EQ(HERODIR(0), 0); }, true},
        {"facing 2147483647", facing(INT32_MAX),
         {w(LOAD, "caterpillar rank 0 facing 2147483647 lies outside 0..3, held at 3")}, [] {},
         [](const auto&) { EXPECT_EQ(HERODIR(0), 3); }, true},
        {"level -4", hero([](ReloadNode& s) { s.add(int_node("lev", -4)); }),
         {w(LOAD, "hero slot 0 level -4 lies outside 0..2147483647, held at 0")}, [] {},
         [](const auto&) { EXPECT_EQ(GAM.HERO[0].LEV, 0); }, true},
        {"a spell's attack past the game's", hero([&](ReloadNode& s) { drop(s, "spell_lists"); s.add(spell(999)); }),
         {w(LOAD, "hero slot 0 spell list 0 slot 2 attack + 1 1000 lies outside 0..6, held at 6")}, attacks,
         [](const auto&) { EXPECT_EQ(GAM.HERO[0].SPELLS[0][2], 6); }, true},
        {"a spell's attack at the end of the range",
         hero([&](ReloadNode& s) { drop(s, "spell_lists"); s.add(spell(INT32_MAX)); }),
         {w(LOAD, "hero slot 0 spell list 0 slot 2 attack + 1 2147483647 lies outside 0..6, held at 6")}, attacks,
         [](const auto&) { EXPECT_EQ(GAM.HERO[0].SPELLS[0][2], 6); }, true},
        {"a spell's attack below 0", hero([&](ReloadNode& s) { drop(s, "spell_lists"); s.add(spell(-5)); }),
         {w(LOAD, "hero slot 0 spell list 0 slot 2 attack + 1 -4 lies outside 0..6, held at 0")}, attacks,
         [](const auto&) { EXPECT_EQ(GAM.HERO[0].SPELLS[0][2], 0); }, true},
        {"a default weapon past the items", hero([](ReloadNode& s) { s.add(int_node("def_wep", 99)); }),
         {w(LOAD, "hero slot 0 default weapon + 1 99 lies outside 0..31, held at 31")}, [] {},
         [](const auto&) { EXPECT_EQ(GAM.HERO[0].DEF_WEP, 31); }, true},
        {"a default weapon below 0", hero([](ReloadNode& s) { s.add(int_node("def_wep", INT32_MIN)); }),
         {w(LOAD, "hero slot 0 default weapon + 1 -2147483648 lies outside 0..31, held at 0")}, [] {},
         [](const auto&) { EXPECT_EQ(GAM.HERO[0].DEF_WEP, 0); }, true},
        {"none of an item", bag(2, 0), {w(LOAD, "inventory slot 4 count 0 lies outside 1..99, held at 1")}, [] {},
         [](const auto&) { EXPECT_EQ(INVENTORY[4].NUM, 1); }, true},
        {"more than a stack", bag(3, INT32_MAX),
         {w(LOAD, "inventory slot 4 count 2147483647 lies outside 1..99, held at 99")}, [] {},
         [](const auto&) {
             // INT32_MAX is held at the stack size of 99, the largest count that the "in range,
             // quietly" row then loads without a warning.
             EXPECT_EQ(INVENTORY[4].NUM, 99);
             EXPECT_NE(INVENTORY[4].TEXT.find("99"), std::string::npos) << "the caption made again: " << INVENTORY[4].TEXT;
         },
         true},
        {"fewer than none", bag(3, INT32_MIN),
         {w(LOAD, "inventory slot 4 count -2147483648 lies outside 1..99, held at 1")}, [] {},
         [](const auto&) { EXPECT_EQ(INVENTORY[4].NUM, 1); }, true},
        {"in range, quietly", bag(3, 99), {}, [] {}, [](const auto&) { EXPECT_EQ(INVENTORY[4].NUM, 99); }, true},
        {"a damaged game's stack size below 1", bag(3, 7),
         {w(LOAD, "inventory slot 4 count 7 lies outside 1..1, held at 1")}, [] { GEN[genItemStackSize] = -5; },
         [](const auto&) { EXPECT_EQ(INVENTORY[4].NUM, 1); }, true},
    };
    for (const Row& r : rows) run(r);
    // The attack rows set this to 5, and it is put back here so that later tests do not start with
    // their value.
    GEN[genLastAttack] = 0;
}

TEST_F(SaveReader, AGlobalsRangeReadsOnlyItsOwn) {
    // Written and loaded directly instead of through run(), which always loads a whole game.
    ReloadNode doc = valid_save();
    at(at(doc, "script"), "globals")
        .add(int_node("global", 60000).add(int_node("int", 1)))
        .add(int_node("global", 30).add(int_node("int", 3)))
        .add(int_node("global", 15).add(int_node("int", 5)));
    qeltest::write_reload(saves_.slot(3), doc);
    // Global 12 lies in the range but not in the document, and global 30 is in the document but
    // not in the range. Planting both shows that the first is cleared and the second left alone.
    GLOBAL[12] = 9;
    GLOBAL[30] = 8;
    take_reports();
    // Reads ids 10 to 20 from slot 3. Global 15 gets its 5, and global 30 keeps the planted 8
    // instead of the saved 3.
    NEW_LOADGLOBALVARS(3, 10, 20);
    // The bad id 60000 is reported even though it is far from the requested range, while the
    // skipped global 30 is not mentioned.
    EXPECT_EQ(warnings(), std::vector<std::string>{w(GLOBALS, "invalid global id 60000")});
    EXPECT_EQ(GLOBAL[15], 5);
    EXPECT_EQ(GLOBAL[12], 0);
    EXPECT_EQ(GLOBAL[30], 8);
}

}  // namespace
