// The real program plays a fixture game whose new-game script calls commands
// of every family built here, with replayed keys; it is judged by its debug
// log and its checkpoint screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture_game.h"
#include "support/player_harness.h"
#include "support/replay_file.h"
#include "support/script_assembler.h"

namespace {

using namespace qeltest;

constexpr uint8_t SC_A = 30, SC_ESC = 1;
constexpr int16_t NEW_GAME_SCRIPT = 1;
constexpr int32_t KEY = 0;  // the script's local that keeps the key

// A playable game that starts its new-game script at once (no title screen,
// no load menu) on a map larger than the screen, with the fixture colours as
// its palette and the script given.
FixtureGame scripted_game(const ScriptNode& script, const std::vector<std::string>& strings) {
    FixtureGame game;
    FixtureMap start;
    start.name = "Start";
    start.wide = 40;
    start.high = 30;
    start.layers = {std::vector<uint8_t>(size_t{40} * 30, 0)};
    start.npc_defs.resize(1);  // a definitions lump without any is reported as damaged
    put_maps(game, {start});
    game.put("palettes.bin", palettes_bin({fixture_master()}));
    game.gen[41] = NEW_GAME_SCRIPT;
    game.gen[77] = 20;        // the last sound effect
    game.gen[101] |= 3 << 11;  // preference bits 11 and 12: no title, no load menu
    CompiledScripts scripts;
    scripts.zv = zv_header("3.2", 1, "3U ", 1, 682);  // the archive format this player reads
    ScriptFile file = script_file(script, 1);
    file.strings = strings;
    scripts.scripts[NEW_GAME_SCRIPT] = file.bytes();
    scripts.names = {{NEW_GAME_SCRIPT, "keytest"}};
    put_compiled_scripts(game, scripts);
    return game;
}

ScriptNode trace_value(int32_t name_offset, ScriptNode value) {
    return cmd(466, {num(name_offset), std::move(value)});
}

TEST(ScriptCommandsEndToEnd, EveryFamilyRunsInTheProgram) {
    const std::vector<std::string> strings = {"key", "cam", "play"};
    const ScriptNode script = do_({
        setvar(local_var(KEY), cmd(9, {num(-1)})),               // waitforkey(anykey)
        trace_value(string_offset(strings, 0), local(KEY)),      // tracevalue("key", it)
        cmd(213, {num(0), num(7), num(3), num(1)}),              // appendnumber($0, 7, 3, zero fill)
        cmd(232, {num(0)}),                                      // trace($0)
        cmd(41, {num(10), num(5), num(1000)}),                   // focuscamera(10, 5, 1000)
        cmd(1, {num(1)}),                                        // wait(1): the camera moves
        trace_value(string_offset(strings, 1), cmd(142)),        // camerapixelx
        cmd(195, {num(3), num(12)}),                             // loadsound(3, 12)
        trace_value(string_offset(strings, 2), cmd(197, {num(3), num(0), num(0)})),
        cmd(14),                                                 // unsupported
        cmd(1, {num(3)}),
    });
    PlayerRun run;
    scripted_game(script, strings).write_folder(run.at_start("g.rpgdir"));
    std::vector<KeyHold> keys = taps(SC_A, 10, 10, 3);
    for (const KeyHold& k : taps(SC_ESC, 45, 10, 3)) keys.push_back(k);
    write_file(run.at_start("keys.qelkeys"), replay_bytes(keys, 0, 40));
    run.start({"-replayinput", "keys.qelkeys", "g.rpgdir"});
    ASSERT_TRUE(run.wait_for_log("Unsupported script command 14"));
    EXPECT_TRUE(run.log_in_order({
        "TRACE: key = 30",
        "TRACE: 007",
        "TRACE: cam = 50",
        "TRACE: play = -1",
        "Scripterr(7): keytest: Unsupported script command 14 cmd14. Try downloading the latest version of the "
        "QELMARIN.",
    })) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.stderr_text();
}

// Grey of a colour by the Part's weights in exact decimal arithmetic, a half
// going to the even neighbour.
uint32_t grey(uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t hundredths = 30 * r + 59 * g + 11 * b;
    uint32_t v = hundredths / 100;
    const uint32_t rest = hundredths % 100;
    if (rest > 50 || (rest == 50 && v % 2 == 1)) v++;
    return std::min<uint32_t>(v, 255);
}

TEST(ScriptCommandsEndToEnd, PaletteCommandsReachTheCheckpoints) {
    const ScriptNode script = do_({
        cmd(106, {num(1), num(0), num(63)}),                 // writecolor(1, red, 63)
        cmd(104, {num(2), num(0), num(0), num(2), num(2)}),  // tweakpalette(2, 0, 0, 2, 2)
        cmd(109, {num(3), num(5)}),                          // greyscalepalette(3, 5)
        cmd(107),                                            // updatepalette
        cmd(1, {num(1000)}),
    });
    PlayerRun run;
    scripted_game(script, {}).write_folder(run.at_start("g.rpgdir"));
    write_file(run.at_start("keys.qelkeys"), replay_bytes({}, 0, 60));
    run.start({"-autotest", "-autosnap", "5", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    ASSERT_TRUE(run.wait_for_path(run.at_start("checkpoint00004.bmp")));
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.stderr_text();

    std::vector<std::string> shots;
    for (const auto& e : std::filesystem::directory_iterator(run.start_folder()))
        if (e.path().filename().string().rfind("checkpoint", 0) == 0) shots.push_back(e.path().string());
    std::sort(shots.begin(), shots.end());
    const Bmp8 last = read_bmp8(shots.back());
    ASSERT_TRUE(last.ok) << last.error;
    ASSERT_EQ(last.palette.size(), 256u);
    const MasterColours fixture = fixture_master();
    std::vector<uint32_t> want(fixture.begin(), fixture.end());
    const auto r = [&](int i) { return fixture[i] >> 16 & 255; };
    const auto g = [&](int i) { return fixture[i] >> 8 & 255; };
    const auto b = [&](int i) { return fixture[i] & 255; };
    want[1] = 255u << 16 | (fixture[1] & 0xFFFF);
    want[2] = std::min<uint32_t>(255, r(2) + 8) << 16 | (fixture[2] & 0xFFFF);
    for (int i = 3; i <= 5; i++) want[i] = grey(r(i), g(i), b(i)) * 0x010101u;
    for (int i = 0; i < 256; i++) EXPECT_EQ(last.palette[i], want[i]) << "entry " << i << " of " << shots.back();
}

}  // namespace
