// The real program plays a fixture game whose new-game script keeps globals
// in a slot, shows a text box, saves and traces one result of each family of
// the world, text, menu and system commands; it is judged by its log, its
// checkpoint screenshots and the slot files, read by slot_globals.py.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/battle_records.h"
#include "support/child_process.h"
#include "support/fixture_game.h"
#include "support/player_harness.h"
#include "support/replay_file.h"
#include "support/script_assembler.h"

namespace {

using namespace qeltest;

constexpr uint8_t SC_ENTER = 28;
constexpr int16_t NEW_GAME_SCRIPT = 1;
// Pixel values of the 8-bit screenshots: the map's only tile colour and the text box's background.
// They have to differ for the test to tell whether the box is on screen.
constexpr int TILE = 0, STYLE0_BG = 200;

// Runs the Python reader on a slot file and returns its output with one fact in each line, such as
// "global 10 111".
std::vector<std::string> slot_facts(const std::string& file) {
    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/scriptcommands/slot_globals.py";
    std::istringstream in(program_output({"python3", script, file}));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Compares whole lines, so "global 1" would not be found in "global 10 111".
bool holds(const std::vector<std::string>& facts, const std::string& fact) {
    for (const std::string& f : facts)
        if (f == fact) return true;
    return false;
}

// Builds a game that starts its script without any input: text box 1, one formation and the
// compiled script, with title and load menu switched off. The strings must be the same list that
// trace_value gets, since the script refers to them by offset.
FixtureGame world_game(const ScriptNode& script, const std::vector<std::string>& strings) {
    FixtureGame game = playable_game();
    game.put_graphics();
    game.put("uicolors.bin", uicolors_bin({plain_uicolors()}));  // no border pictures
    // 64000 bytes are 320 by 200 pixels, all of one colour, so any map tile looks the same in the
    // screenshot.
    game.put(game.lump_name("til"), std::vector<uint8_t>(64000, TILE));
    WordRecord box = game.record(FixtureGame::Def::say, 1);
    const std::string line = "Kept in slot 3.";
    for (size_t j = 0; j < line.size(); j++) box.byte(static_cast<int>(j), static_cast<uint8_t>(line[j]));
    box.byte(348, 4);  // opaque; style 0, no vertical offset, the full eight lines high
    game.gen[39] = 1;     // the last text box
    // Formation 0: a small enemy (34 x 34) at (30, 8) in slot 0.
    put_enemy(game, 0, FixtureEnemy{});
    FixtureFormation form;
    form.slots[0] = {0, 30, 8};
    put_formation(game, 0, form);
    game.gen[41] = NEW_GAME_SCRIPT;
    // 3 shifted by 11 sets bits 11 and 12 together; the OR keeps the other preference bits of the
    // playable game.
    game.gen[101] |= 3 << 11;  // preference bits 11 and 12: no title, no load menu
    CompiledScripts scripts;
    scripts.zv = zv_header("3.2", 1, "3U ", 1, 682);
    ScriptFile file = script_file(script, 1);
    file.strings = strings;
    scripts.scripts[NEW_GAME_SCRIPT] = file.bytes();
    scripts.names = {{NEW_GAME_SCRIPT, "worldtest"}};
    put_compiled_scripts(game, scripts);
    return game;
}

// The script names its label by the offset of string k in the string table, so the order of the
// list matters and not only its content.
ScriptNode trace_value(const std::vector<std::string>& strings, size_t k, ScriptNode value) {
    return cmd(466, {num(string_offset(strings, k)), std::move(value)});
}

TEST(WorldCommandsEndToEnd, GlobalsABoxASaveAndEachFamily) {
    const std::vector<std::string> strings = {"top", "door", "tile", "zone", "slotx"};
    // The order carries the test. The globals are written before both saves, the one-tick wait
    // gives the box time to appear before the first checkpoint, and the second checkpoint comes
    // after the box has closed. The traces run last, so the final one marks the end of the script.
    const ScriptNode script = do_({
        cmd(115, {num(10), num(111)}),                                    // writeglobal
        cmd(115, {num(12), num(7)}),                                      //
        cmd(173, {num(3), num(10), num(12)}),                             // exportglobals
        cmd(11, {num(1)}),                                                // showtextbox
        cmd(1, {num(1)}),                                                 // wait
        cmd(516),                                                         // _checkpoint
        cmd(59),                                                          // waitfortextbox
        cmd(166, {num(1)}),                                               // saveinslot
        cmd(516),                                                         // _checkpoint
        trace_value(strings, 0, cmd(281)),                                // topmenu
        trace_value(strings, 1, cmd(525, {num(0)})),                      // doorexists
        trace_value(strings, 2, cmd(97, {num(1), num(1)})),               // readmapblock
        trace_value(strings, 3, cmd(480, {num(1), num(1), num(1)})),      // readzone
        trace_value(strings, 4, cmd(312, {num(0), num(0)})),              // formationslotx
    });
    PlayerRun run;
    world_game(script, strings).write_folder(run.at_start("g.rpgdir"));
    // The Enter taps close the text box; without them the script would stay in waitfortextbox and
    // never reach the save.
    std::vector<KeyHold> keys = taps(SC_ENTER, 20, 10, 2);
    write_file(run.at_start("keys.qelkeys"), replay_bytes(keys, 0, 60));
    run.start({"-autotest", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    // Waiting for the last label means the earlier traces are already in the log when their order
    // is checked.
    ASSERT_TRUE(run.wait_for_log("TRACE: slotx")) << run.log_text();
    // The enemy's slot x is 47 because its middle is reported, not its left edge: it stands at 30
    // and is 34 wide, so 30 + 34 / 2 = 47.
    EXPECT_TRUE(run.log_in_order({"TRACE: top = 0", "TRACE: door = 0", "TRACE: tile = 0", "TRACE: zone = 0",
                                  "TRACE: slotx = 47"}))
        << run.log_text();
    // The window may close only once the second screenshot exists, as both are read after the
    // program has ended.
    ASSERT_TRUE(run.wait_for_path(run.at_start("checkpoint00001.bmp")));
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.stderr_text();

    const Bmp8 boxed = read_bmp8(run.at_start("checkpoint00000.bmp"));
    const Bmp8 after = read_bmp8(run.at_start("checkpoint00001.bmp"));
    ASSERT_TRUE(boxed.ok) << boxed.error;
    ASSERT_TRUE(after.ok) << after.error;
    const auto at = [](const Bmp8& b, int x, int y) { return b.pixels[static_cast<size_t>(y) * b.width + x]; };
    // The same point in both pictures: inside the box while it shows, then bare map once it has
    // closed.
    EXPECT_EQ(at(boxed, 160, 30), STYLE0_BG);
    EXPECT_EQ(at(after, 160, 30), TILE);

    // Slot files count from 0, so slot 3 is 2.rsav and slot 1 is 0.rsav. The export covers globals
    // 10 to 12, yet 11 is absent because it is zero, and the file carries no version.
    const std::vector<std::string> globals_only = slot_facts(run.at_start("g.saves/2.rsav"));
    EXPECT_EQ(globals_only, (std::vector<std::string>{"root rsav", "ver none", "path script globals", "global 10 111",
                                                      "global 12 7"}));
    // A full save holds much more than globals, so single facts are looked up here instead of
    // comparing the whole list. It does carry a version, and it leaves out the zero global too.
    const std::vector<std::string> saved = slot_facts(run.at_start("g.saves/0.rsav"));
    EXPECT_TRUE(holds(saved, "ver 3"));
    EXPECT_TRUE(holds(saved, "global 10 111"));
    EXPECT_TRUE(holds(saved, "global 12 7"));
    EXPECT_FALSE(holds(saved, "global 11 0"));
}

}  // namespace
