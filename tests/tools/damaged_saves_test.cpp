// A save is outside input: every number of a real save, changed to a hostile
// value one at a time, must load as a quick-load does and let play go on.
//
// One fixture game (a full party with a reserve hero, items worn and in the
// bag, spells, a shop's counted stock, script strings and slices, and the
// party riding a vehicle) is started in-process as the player starts it
// (every floor's hooks, "-debugkeys", the test backend, no sound), played
// to that state and saved in slot 0 by the player's own writer. Every
// integer and float node of the document then takes each value of a small
// table (the 32-bit ends, -1 and one past the range the format gives the
// node; NaN and the infinities for floats) in the quick-save slot and in
// slot 2 of a save folder of its own, and a forked child of the started
// game plays the case: F3 loads the quick-save, then a step; and for the
// first node of each name also the main menu with each of its screens
// opened and closed (the save picker previews slot 2), the shop, a battle
// met on the foe tiles (its heroes attack and cast, then its debug key
// wins it), a save to slot 1 and its load. A case fails on a sanitizer
// report, a crash, a report at an engine-bug or fatal level, a load that did
// not happen, a slot other than slot 1 written, or a run past its deadline
// (a hang). The cases are dealt over shards, which ctest runs side by side.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "backends/input.h"
#include "backends/music_sdl.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "game/bmod.h"
#include "game/game.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/menustack.h"
#include "game/menustuf.h"
#include "game/menustuf_equip.h"
#include "game/menustuf_shop.h"
#include "game/moresubs.h"
#include "game/moresubs_reset.h"
#include "game/savegame.h"
#include "gamedata/boxes.h"
#include "gamedata/genwords.h"
#include "gamedata/masterpal.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/spritetype.h"
#include "script/plotdata.h"
#include "script/scripting.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"
#include "storage/reload.h"
#include "support/battle_records.h"
#include "support/child_process.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/input_script.h"
#include "support/player_harness.h"
#include "support/test_backend.h"
#include "tools/tools.h"

namespace {

using qeltest::FixtureGame;
using qeltest::ReloadNode;
namespace fs = std::filesystem;

// ---- The game ------------------------------------------------------------------------------

constexpr int kWide = 24, kHigh = 16;
constexpr int kStartX = 3, kStartY = 5, kFoeX = 8;
constexpr int kShopBox = 1;

// Heroes 0-4 (4 joins the reserve), each with a battle set, 12 stats rising
// from level 0 to 99 (speed high, so that they act early in battle), Cure
// learned at level 0 in list 0 and in a level-MP list; the Sword (their
// default weapon), Potions (Cure outside and inside battle)
// and a Cap; attack 0 Hit, attack 1 Cure; the Imp of formation 0, met on
// the foe tiles right of the start; vehicle 0 (the caterpillar shows on it,
// its menu button opens the main menu), whose NPC stands below the start;
// shop 0 sells Potions and Caps from counted stock, opened by text box 1;
// the game saves script strings and the script layer.
FixtureGame sweep_game() {
    FixtureGame g = qeltest::playable_game();
    g.put_graphics();
    g.put(g.lump_name("til"), std::vector<uint8_t>(64000, 5));
    qeltest::put_battle_sprites(g, {qeltest::marked_set(0, 32, 40, 1, 9, 8)}, {qeltest::marked_set(0, 34, 34, 10, 11)},
                                {qeltest::marked_set(0, 320, 200, 60, 92)});
    qeltest::FixtureMap map;
    map.name = "Field";
    map.wide = kWide;
    map.high = kHigh;
    map.layers = {std::vector<uint8_t>(size_t{kWide} * kHigh, 0)};
    map.pass.assign(size_t{kWide} * kHigh, 0);
    // Columns of foe tiles (formation set 1) from x = kFoeX on, which the
    // step after the load does not reach and the way to the battle does.
    map.foe.assign(size_t{kWide} * kHigh, 0);
    for (int y = 0; y < kHigh; y++)
        for (int x = kFoeX; x < kWide; x++) map.foe[size_t(y) * kWide + x] = 1;
    map.gmap[2] = 1;  // the minimap is allowed
    map.gmap[3] = 1;  // saving is allowed
    std::array<int16_t, 19> boat{};
    boat[14] = 1;  // vehicle 0
    map.npc_defs = {boat};
    map.npcs = {{0, kStartX, kStartY + 1, 1, 0, 0}};
    qeltest::put_maps(g, {map});
    g.gen[102] = kStartX;
    g.gen[103] = kStartY;
    // The caterpillar party; no title, no load menu.
    g.gen[101] = static_cast<int16_t>(g.gen[101] | (1 << 1) | (1 << 11) | (1 << 12));
    g.gen[genStartingMoney] = 500;

    g.gen[genLastHero] = 4;
    const char* names[] = {"Ann", "Bo", "Cy", "Di", "Ed"};
    for (int h = 0; h <= 4; h++) {
        qeltest::WordRecord r = g.record(FixtureGame::Def::dt0, h);
        r.chars(0, names[h]).word(17, 0).word(18, -1).word(19, h % 2).word(20, -1).word(21, 2).word(22, 0);
        for (int s = 0; s < 12; s++) r.word(23 + 2 * s, 10 + s).word(24 + 2 * s, 500 + 10 * s);
        r.word(23 + 2 * 8, 150).word(24 + 2 * 8, 250);  // speed: ready soon in battle
        r.word(47, 2).word(48, 1);                    // list 0 slot 0: Cure, learned at level 0
        r.word(47 + 2 * 24, 2).word(48 + 2 * 24, 1);  // list 1 slot 0: Cure again
        r.word(288 + 1, 1);                           // list 1 spends level MP
        r.word(239, -1).word(287, -1);                // no portrait
        for (int e = 0; e < 16; e++) r.single(301 + 2 * e, e == 3 ? 0.5f : 1.0f);
    }
    namespace atkword = qeltest::atkword;
    // Hit aims against the target's dodge in per cent: the hero's, when the Imp attacks.
    qeltest::JoinedAttack(g, 0).name("Hit").word(atkword::TARG_CLASS, 0).word(atkword::AIM_MATH, 5).word(
        atkword::HITS, 1);
    qeltest::JoinedAttack(g, 1)
        .name("Cure")
        .word(atkword::TARG_CLASS, 1)
        .word(atkword::MP_COST, 2)
        .word(atkword::AIM_MATH, 3)
        .bit(atkword::SET_A, atkword::CURE_INSTEAD_OF_HARM);
    g.gen[genLastItem] = 2;
    g.record(FixtureGame::Def::itm, 0).chars(0, "Sword").word(46, 20).word(48, 1).word(49, 1).word(66, 0x1f);
    g.record(FixtureGame::Def::itm, 1).chars(0, "Potion").word(46, 5).word(47, 2).word(50, 2).word(73, 1);
    g.record(FixtureGame::Def::itm, 2).chars(0, "Cap").word(46, 8).word(49, 3).word(54 + 4, 2).word(66, 0x1f);

    qeltest::FixtureEnemy imp;
    imp.name = "Imp";
    imp.pal = 0;
    imp.stats = {10, 5, 3, 3, 3, 3, 3, 3, 120, 0, 0, 1};
    imp.gold = 7;
    imp.exper = 9;
    imp.regular_ai = {1, 0, 0, 0, 0};
    qeltest::put_enemy(g, 0, imp);
    qeltest::FixtureFormation f;
    f.slots[0] = {0, 228, 96};
    f.music = -2;
    qeltest::put_formation(g, 0, f);
    g.record(FixtureGame::Def::efs, 0).word(0, 200).word(1, 1);  // set 1: formation 0, fought at the first step

    g.gen[genLastVehicle] = 0;
    // Vehicle 0 keeps the party shown (flag 5) and opens the main menu.
    g.record(FixtureGame::Def::veh, 0).word(8, 4).word(9, 1 << 5).word(13, -1);

    g.gen[genLastShop] = 0;
    g.record(FixtureGame::Def::sho, 0).chars(0, "Shop").word(16, 1).word(17, (1 << 0) | (1 << 1)).word(18, 25);
    g.record(FixtureGame::Def::stf, 0).word(17, 0).word(18, 1).word(19, 5).word(24, 5);
    g.record(FixtureGame::Def::stf, 1).word(17, 0).word(18, 2).word(19, 3).word(24, 8);
    g.gen[genLastTextBox] = kShopBox;
    // The ".say" record: the first line's characters from byte 0, the shop
    // condition's tag at byte 319 (-1: always) and the shop + 1 at 321.
    qeltest::WordRecord box = g.record(FixtureGame::Def::say, kShopBox);
    const std::string welcome = "Welcome";
    for (size_t i = 0; i < welcome.size(); i++) box.byte(static_cast<int>(i), static_cast<uint8_t>(welcome[i]));
    box.s16_at(319, -1).s16_at(321, 1);

    g.general_reld = ReloadNode("general_data").add(
        ReloadNode("saved_games").add(ReloadNode("strings")).add(ReloadNode("sprite_layer")));
    return g;
}

// ---- The player, started in-process -------------------------------------------------------

qeltest::TickInput press(std::vector<int> keys) { return qeltest::pressing(std::move(keys)); }
qeltest::TickInput hold(std::vector<int> keys) {
    qeltest::TickInput t;
    t.hold = std::move(keys);
    return t;
}

// One tick of the main loop with this input at its SETKEYS; anything modal
// the tick opens reads the rest of the schedule, then Esc for ever.
qeltest::ScriptedInput* input = nullptr;

TickEnd tick(std::vector<qeltest::TickInput> entries = {{}}) {
    input->schedule.assign(entries.begin(), entries.end());
    // A second read of the keys within the tick (a menu closing reads them
    // again) finds them released, as the keyboard would.
    input->schedule.resize(input->schedule.size() + 2);
    GAM.DEBUG_SHOWTAGS = 1;  // for the battle's keys below
    return ONE_TICK();
}

// A battle, wherever it starts, is played by these keys, one a tick: the
// heroes attack and cast for a while, the enemies are killed by the debug
// key (F7), then Enter now and then through the victory, and Ctrl+F5 runs
// away if it is still going on. They are given where the battle draws the
// tag overlay, once a tick.
qeltest::TickInput battle_key(int n) {
    static const int pattern[] = {scEnter, 0, scEnter, 0, scDown, 0, scEnter, 0, scEnter, 0};
    if (n == 120) return press({scF4 + 3});
    if (n == 170) {
        qeltest::TickInput run = press({scF4 + 1});
        run.hold = {scCtrl};
        return run;
    }
    if (n < 120) return pattern[n % 10] ? press({pattern[n % 10]}) : qeltest::TickInput{};
    return n % 2 ? press({scEnter}) : qeltest::TickInput{};
}

void play_battles_by_keys() {
    mapscreen_hooks.tagdisplay = [](int32_t) {
        static int n = 0;
        if (!BATTL) {
            n = 0;
            return;
        }
        input->schedule.assign({battle_key(n++), {}, {}});
    };
}

// The game started as the player starts it, with -debugkeys: a new game on
// the field. Then the party the save holds is made the way play makes it.
void start_game(const std::string& scratch) {
    const std::string game = scratch + "/sweep.rpgdir";
    sweep_game().write_folder(game);
    for (const char* f : {"home", "config", "tmp"}) fs::create_directories(scratch + "/" + f);
    setenv("HOME", (scratch + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    setenv("TMPDIR", (scratch + "/tmp").c_str(), 1);
    if (chdir(scratch.c_str()) != 0) _exit(3);
    // Graphics run on the test backend, and no sound opens: the started
    // game is forked for every case, and a sound thread would not follow.
    static qeltest::GraphicsSandbox graphics(false);
    MUSIC_STATUS = MUSICERROR;
    install_player_hooks();
    LOAD_DEFAULT_MASTER_PALETTE(MASTER);
    DEFAULTUICOLORS(UILOOK, BOXLOOK);
    std::vector<std::string> args = {"qelmarin", "-debugkeys", game};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    PROCESS_START(static_cast<int>(argv.size()), argv.data());
    input = new qeltest::ScriptedInput();
    GAME_START();
    RESEED_PRNG(1);
    if (!PLAYTHROUGH_START()) _exit(4);
}

// The party of five with their Swords, a Cap on Ann and her hand points
// moved, Potions and a Cap in the bag, money, globals, tags, a script string,
// script slices of every shape (a plain, a bordered and a blended rectangle
// with a text in the first, an ellipse, a line, a dissolving walkabout),
// shop 0's stock counted, then a ride on the vehicle below the leader.
void make_the_party() {
    for (int h = 1; h <= 4; h++) ADDHERO(h, h, -1);
    // Ann's hand points as a script moves them, which the save then keeps.
    GAM.HERO[0].HAND_POS[0] = {3, 4};
    GAM.HERO[0].HAND_POS[1] = {5, 6};
    GAM.HERO[0].HAND_POS_OVERRIDDEN = YES;
    GETITEM(1, 5);
    GETITEM(2, 2);
    DOEQUIP(2, 0, 2);
    GOLD = 1234;
    GLOBAL[3] = 77;
    GLOBAL[4000] = -5;
    SETTAG(10, YES);
    PLOTSTR[0].S = "Hi";
    PLOTSTR[0].X = 10;
    PLOTSTR[0].Y = 20;
    PLOTSTR[0].COL = 5;
    PLOTSTR[0].BITS = 1;
    Slice* layer = SLICETABLE.SCRIPTSPRITE;
    auto place = [](Slice* sl, int32_t x, int32_t y, int32_t w, int32_t h) {
        sl->X = x;
        sl->Y = y;
        sl->Width = w;
        sl->Height = h;
        return sl;
    };
    Slice* rect = place(NewSliceOfType(slRectangle, layer, 0), 5, 6, 30, 20);
    NewSliceOfType(slText, rect, 0);
    RectangleSliceData bordered;
    bordered.Use_Raw_Box_Border = YES;  // box border picture 0
    place(NewRectangleSlice(layer, bordered), 40, 6, 48, 40);
    RectangleSliceData blended;
    blended.Translucent = TRANSTRANS;
    blended.BgCol = 7;
    place(NewRectangleSlice(layer, blended), 90, 6, 30, 20);
    ELLIPSESLICEDATA ellipse;
    ellipse.BorderCol = 3;
    ellipse.FillCol = 4;
    place(NewEllipseSlice(layer, ellipse), 130, 6, 20, 10);
    place(NewLineSlice(layer, LineSliceData{5}), 160, 6, 30, -12);
    SPRITESLICEDATA walker;
    walker.SpriteType = SPRTYPEWALKABOUT;
    walker.Frame = 2;
    walker.Dissolving = YES;
    walker.D_Time = 30;
    walker.D_Type = 10;
    walker.D_Back = YES;
    place(NewSpriteSlice(layer, walker), 200, 6, 20, 20);
    INITIALIZE_STOCK(0, 0, 0, 1, 5);
    INITIALIZE_STOCK(0, 1, 0, 2, 3);
    for (int i = 0; i < 3; i++) tick();
    tick({press({scEnter})});  // the leader faces the vehicle below: it is mounted
    for (int i = 0; i < 30; i++) tick();
}

// ---- The nodes and their values ------------------------------------------------------------

struct Place {
    std::string path;   // with the values of the nodes above: "party/slot=2/stats/stat=0/cur"
    std::string name;   // without them: "party/slot/stats/stat/cur"
    bool is_float = false;
    std::vector<int> at;  // child indexes from the root
};

void collect(RELOAD::NODE* node, const std::string& path, const std::string& name, std::vector<int>& at,
             std::vector<Place>& out) {
    int i = 0;
    for (RELOAD::NODE* ch = RELOAD::FIRSTCHILD(node); ch; ch = RELOAD::NEXTSIBLING(ch), i++) {
        const std::string n = RELOAD::NODENAME(ch);
        std::string p = path + (path.empty() ? "" : "/") + n;
        at.push_back(i);
        const RELOAD::NODETYPES type = RELOAD::NODETYPE(ch);
        if (type == RELOAD::RLTINT) p += "=" + std::to_string(RELOAD::GETINTEGER(ch));
        const std::string full = name + (name.empty() ? "" : "/") + n;
        if (type == RELOAD::RLTINT || type == RELOAD::RLTFLOAT) out.push_back({p, full, type == RELOAD::RLTFLOAT, at});
        collect(ch, p, full, at, out);
        at.pop_back();
    }
}

RELOAD::NODE* node_at(RELOAD::DOC* doc, const std::vector<int>& at) {
    RELOAD::NODE* n = RELOAD::DOCUMENTROOT(doc);
    for (int i : at) n = RELOAD::CHILDBYINDEX(n, i);
    return n;
}

// One past the range the save's format gives a node, where it gives one.
const std::map<std::string, int64_t> PAST_THE_RANGE = {
    {"state/current_map", 1},  // the game's only map is 0
    {"state/caterpillar/hero", 4},
    {"state/caterpillar/hero/d", 4},
    {"state/playtime/days", 32768},
    {"state/playtime/hours", 24},
    {"state/playtime/minutes", 60},
    {"state/playtime/seconds", 60},
    {"state/stats/stat", 12},
    {"state/textbox/backdrop", 2},  // one backdrop: 0 none, 1 the backdrop
    {"script/backdrop", 2},
    {"script/strings/string", 100},
    {"script/strings/string/visible", 2},
    {"script/strings/string/style", 2},
    {"tags/count", 1001},
    {"onetime/count", 16001},
    {"party/slot", 41},
    {"party/slot/id", 5},
    {"party/slot/stats/stat", 12},
    {"party/slot/hand/frame", 2},
    {"party/slot/spell_lists/list", 4},
    {"party/slot/spell_lists/list/spells", 4},
    {"party/slot/spell_lists/list/spells/spell", 24},
    {"party/slot/spell_lists/list/spells/spell/attack", 2},
    {"party/slot/level_mp/lev", 8},
    {"party/slot/equipment/equip", 5},
    {"party/slot/equipment/equip/item", 3},
    {"party/slot/elements/element", 16},
    {"party/slot/def_wep", 4},
    {"party/slot/lev", 100},
    {"inventory/size", 600},
    {"inventory/slots/slot", 600},
    {"inventory/slots/slot/item", 3},
    {"shops/shop", 1},
    {"shops/shop/slots/slot", 2},
    {"vehicle/id", 1},
    {"vehicle/state/npc", 300},
};

struct Case {
    size_t place;
    bool is_float;
    int64_t i;
    double f;
    std::string value() const {
        if (!is_float) return std::to_string(i);
        std::ostringstream o;
        o << f;
        return o.str();
    }
};

std::vector<Case> cases_of(const std::vector<Place>& places) {
    std::vector<Case> out;
    for (size_t p = 0; p < places.size(); p++) {
        if (places[p].is_float) {
            for (double f : {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL})
                out.push_back({p, true, 0, f});
            continue;
        }
        std::vector<int64_t> values = {INT32_MIN, INT32_MAX, -1};
        const auto past = PAST_THE_RANGE.find(places[p].name);
        if (past != PAST_THE_RANGE.end()) values.push_back(past->second);
        for (int64_t v : values) out.push_back({p, false, v, 0});
    }
    return out;
}

// ---- One case, in a child of the started game ----------------------------------------------

// What the case's error screens would have shown at a level it must not reach.
void note_report(const std::string& what) {
    std::ofstream(LOG_DIR + "reports.txt", std::ios::app) << what << "; ";
}

// Esc until no menu is open on the map (the vehicle's menu button opens one).
bool back_to_map() {
    for (int tries = 0; TOPMENU >= 0 && tries < 6; tries++)
        if (tick({press({scEsc})}) != TickEnd::GO_ON) return false;
    return true;
}

// Play after the load: a step; with whole, each screen of the main menu,
// the shop, a battle, a save to slot 1 and its load. A tick that ends the
// play-through (the party fallen, say) ends the route.
void play_route(bool whole) {
    // F3 and its question answered: the quick-save slot is loaded.
    if (tick({press({scF1 + 2}), {}, press({scEnter})}) != TickEnd::GO_ON) return;
    for (int i = 0; i < 2; i++)
        if (tick() != TickEnd::GO_ON) return;
    for (int i = 0; i < 6; i++)
        if (tick({hold({scRight})}) != TickEnd::GO_ON) return;
    for (int i = 0; i < 4; i++)
        if (tick() != TickEnd::GO_ON) return;
    if (!whole) return;

    // Each item of the main menu but the last (Quit): the menu opened (Esc
    // on the vehicle), the cursor moved to it, chosen (a hero picked where
    // one is asked for), a few ticks inside, Esc until the map shows again.
    for (int item = 0;; item++) {
        for (int tries = 0; TOPMENU < 0 && tries < 3; tries++)
            if (tick({press({scEsc})}) != TickEnd::GO_ON) return;
        if (TOPMENU < 0) break;
        const int32_t items = static_cast<int32_t>(MSTATES[TOPMENU].LAST) + 1;
        if (item >= items - 1) {
            if (!back_to_map()) return;
            break;
        }
        for (int tries = 0; MSTATES[TOPMENU].PT != item && tries < 20; tries++)
            if (tick({press({scDown})}) != TickEnd::GO_ON) return;
        if (tick({press({scEnter}), press({scEnter}), {}, {}, press({scEnter}), {}}) != TickEnd::GO_ON) return;
        if (!back_to_map()) return;
    }

    // The shop, through its text box: Buy, a Potion, back out.
    GAM.WANT.BOX = kShopBox;
    if (tick() != TickEnd::GO_ON) return;
    for (int i = 0; i < 3; i++)
        if (tick() != TickEnd::GO_ON) return;
    if (tick({press({scEnter}), {}, press({scEnter}), {}, press({scEnter}), {}, {}}) != TickEnd::GO_ON) return;
    for (int i = 0; i < 3; i++)
        if (tick() != TickEnd::GO_ON) return;
    if (!back_to_map()) return;

    // A battle, met on the way right to the foe tiles, or asked for when
    // the loaded countdown keeps it away.
    for (int i = 0; i < 30 && LASTFORMATION < 0; i++)
        if (tick({hold({scRight})}) != TickEnd::GO_ON) return;
    if (LASTFORMATION < 0) {
        GAM.WANT.BATTLE = 1;
        if (tick() != TickEnd::GO_ON) return;
    }
    for (int i = 0; i < 3; i++)
        if (tick() != TickEnd::GO_ON) return;
    if (!back_to_map()) return;

    // Saved in slot 1 and loaded from it.
    if (!SAVEGAME(1, "")) note_report("SAVEGAME(1) failed");
    GAM.WANT.LOADGAME = 2;
    for (int i = 0; i < 4; i++)
        if (tick() != TickEnd::GO_ON) return;
}

// The case's child: its own log, save folder and error reports; sanitizer
// reports go to its stderr.txt.
[[noreturn]] void run_case(const std::string& folder, bool whole) {
    const int err = open((folder + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) dup2(err, STDERR_FILENO);
    LOG_DIR = folder + "/";
    SAVEDIR = folder;
    OLD_SAVEFILE = folder + "/none.sav";
    error_hooks.showerror_internal = [](void*, const std::string& msg, bool isfatal, bool isbug) {
        if (isfatal || isbug) note_report(std::string(isfatal ? "FATAL" : "BUG") + " screen: " + msg);
    };
    error_hooks.notification = [](const std::string&, bool) { return 0; };
    // A second of play every tick, so that the few ticks count play time.
    playtime_clock = [] {
        static double now = 1e6;
        return now += 1.0;
    };
    play_battles_by_keys();
    // The game's own end: done.
    error_hooks.exitprogram = [](bool, int code) { _exit(code == 0 ? 0 : 5); };
    play_route(whole);
    _exit(0);
}

// Waits until the child ends, at most seconds; answers whether it did (its
// wait status then in status). The wait sleeps on the child's descriptor.
bool wait_for_child(pid_t pid, int seconds, int& status) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return false;
    pollfd ended{fd, POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int ready = 0;
    for (auto left = until - std::chrono::steady_clock::now(); left.count() > 0 && ready <= 0;
         left = until - std::chrono::steady_clock::now()) {
        ready = poll(&ended, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1);
        if (ready < 0 && errno != EINTR) break;
    }
    close(fd);
    return ready > 0 && waitpid(pid, &status, 0) == pid;
}

// What went wrong in a finished case, "" when nothing did.
std::string judge(const std::string& folder, int status, bool timed_out, const std::string& slot0,
                  const std::string& damaged) {
    std::string why;
    if (timed_out)
        why += "did not finish in time (a hang); ";
    else if (WIFSIGNALED(status))
        why += "killed by signal " + std::to_string(WTERMSIG(status)) + "; ";
    else if (WEXITSTATUS(status) != 0)
        why += "exit code " + std::to_string(WEXITSTATUS(status)) + "; ";
    const std::string err = qeltest::read_text(folder + "/stderr.txt");
    for (const char* mark : {"runtime error", "AddressSanitizer", "LeakSanitizer"})
        if (err.find(mark) != std::string::npos) why += "sanitizer: " + err.substr(0, 2000) + "; ";
    why += qeltest::read_text(folder + "/reports.txt");
    const std::string log = qeltest::read_text(folder + "/g_debug.txt");
    if (log.find("Loading save slot quick0") == std::string::npos) why += "the quick-load did not happen; ";
    if (const size_t bug = log.find("(BUG)"); bug != std::string::npos)
        why += "log: " + log.substr(bug, log.find('\n', bug) - bug) + "; ";
    if (qeltest::read_text(folder + "/0.rsav") != slot0) why += "slot 0 changed; ";
    if (qeltest::read_text(folder + "/quick0.rsav") != damaged) why += "the quick-save slot changed; ";
    if (qeltest::read_text(folder + "/2.rsav") != damaged) why += "slot 2 changed; ";
    static const std::set<std::string> expected = {"0.rsav", "1.rsav", "2.rsav", "quick0.rsav", "stderr.txt",
                                                   "reports.txt"};
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (!expected.count(n) && n.rfind("g_debug", 0) != 0) why += "left " + n + "; ";
    }
    return why;
}

// ---- The shards ----------------------------------------------------------------------------

constexpr int kShards = 24;
constexpr int kCaseSeconds = 60;

// In a child of the test: starts the game, makes the save, runs every case
// whose number is the shard's modulo kShards, one child each, and writes to
// out the case count, then a line for each failure.
[[noreturn]] void run_shard(int shard, const std::string& scratch, int out) {
    start_game(scratch);
    make_the_party();
    const std::string base = scratch + "/cases";
    fs::create_directories(base);
    SAVEDIR = base;
    if (!SAVEGAME(0, "")) _exit(6);
    const std::string slot0 = qeltest::read_text(base + "/0.rsav");
    RELOAD::DocPtr doc(RELOAD::LOADDOCUMENT(base + "/0.rsav", RELOAD::OPTNODELAY));
    if (!doc) _exit(7);
    std::vector<Place> places;
    std::vector<int> at;
    collect(RELOAD::DOCUMENTROOT(doc.get()), "", "", at, places);
    const std::vector<Case> cases = cases_of(places);
    // The first node of each name plays the whole route, with each value.
    std::map<std::string, size_t> first_of_name;
    for (size_t p = 0; p < places.size(); p++) first_of_name.emplace(places[p].name, p);
    std::string failures;
    int ran = 0;
    for (size_t k = 0; k < cases.size(); k++) {
        const Case& c = cases[k];
        const Place& place = places[c.place];
        if (static_cast<int>(k % kShards) != shard) continue;
        const bool whole = first_of_name[place.name] == c.place;
        ran++;
        RELOAD::NODE* node = node_at(doc.get(), place.at);
        const int64_t saved_int = RELOAD::GETINTEGER(node);
        const double saved_float = RELOAD::GETFLOAT(node);
        if (c.is_float)
            RELOAD::SETCONTENT(node, c.f);
        else
            RELOAD::SETCONTENT(node, c.i);
        const std::string folder = base + "/" + std::to_string(k);
        fs::create_directories(folder);
        fs::copy_file(base + "/0.rsav", folder + "/0.rsav");
        if (!RELOAD::SERIALIZEBIN(folder + "/quick0.rsav", doc.get())) _exit(8);
        // The same in slot 2, which the save picker previews.
        fs::copy_file(folder + "/quick0.rsav", folder + "/2.rsav");
        if (c.is_float)
            RELOAD::SETCONTENT(node, saved_float);
        else
            RELOAD::SETCONTENT(node, saved_int);
        const std::string damaged = qeltest::read_text(folder + "/quick0.rsav");
        const pid_t pid = fork();
        if (pid == 0) run_case(folder, whole);
        int status = 0;
        const bool timed_out = !wait_for_child(pid, kCaseSeconds, status);
        if (timed_out) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        const std::string why = judge(folder, status, timed_out, slot0, damaged);
        if (!why.empty())
            failures += place.path + " = " + c.value() + (whole ? " (whole route)" : "") + ": " + why + "\n";
        fs::remove_all(folder);
    }
    const std::string report = std::to_string(ran) + " of " + std::to_string(cases.size()) + " cases (" +
                               std::to_string(places.size()) + " nodes of " + std::to_string(first_of_name.size()) +
                               " names)\n" + failures;
    for (size_t done = 0; done < report.size();) {
        const ssize_t n = write(out, report.data() + done, report.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    _exit(0);
}

class DamagedSaves : public testing::TestWithParam<int> {};

TEST_P(DamagedSaves, EveryNumberOfARealSaveLoadsAndPlaysOn) {
    qeltest::TempDir scratch;
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipefd[0]);
        run_shard(GetParam(), scratch.path().string(), pipefd[1]);
    }
    int status = 0;
    const std::string text = qeltest::read_child_output(pid, pipefd, &status);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the shard itself ended with " << status << "\n" << text;
    const size_t first_line = text.find('\n');
    std::cout << "shard " << GetParam() << ": " << text.substr(0, first_line) << " in " << seconds << " s\n";
    EXPECT_EQ(first_line == std::string::npos ? std::string() : text.substr(first_line + 1), "");
}

INSTANTIATE_TEST_SUITE_P(SaveGame, DamagedSaves, testing::Range(0, kShards));

}  // namespace

