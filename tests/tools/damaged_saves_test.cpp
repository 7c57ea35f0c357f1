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

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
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
#include "game/walkabouts.h"
#include "gamedata/boxes.h"
#include "gamedata/general.h"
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

// ---- The older file's slot and its words ---------------------------------------------------

// The general data words the older file gives the play state (42 and 57,
// the game-over and load-game scripts, while the game keeps its own: it
// does), and the slots of its 8-bit inventory block.
const std::vector<int32_t> OLDER_GEN_WORDS = [] {
    std::vector<int32_t> w = {42, 57, 58, 85};
    for (int32_t n = 44; n <= 54; n++) w.push_back(n);
    for (int32_t n = 60; n <= 76; n++) w.push_back(n);
    std::sort(w.begin(), w.end());
    return w;
}();
constexpr int kOldInventorySlots = 198;

// What the play state is, as the older file's word tables hold it, in the
// description tests/game/sav_write.py writes a file from. The format keeps
// positions in pixels, texts a character a word, the vehicle's data itself.
std::string older_slot_description(int32_t inventory_mode) {
    std::ostringstream o;
    auto list = [&o](auto&& items) {
        o << "[";
        for (size_t i = 0; i < items.size(); i++) o << (i ? ", " : "") << items[i];
        o << "]";
    };
    auto text = [](const std::string& t) {
        std::string q = "\"";
        for (char c : t) q += c == '"' || c == '\\' ? '?' : c;
        return q + "\"";
    };
    o << "{\"slots\": 1, \"slot\": {\"0\": {\"version\": 3, \"map\": " << GAM.MAP.ID << ", \"x\": " << HEROX(0)
      << ", \"y\": " << HEROY(0) << ", \"dir\": " << HERODIR(0) << ", \"countdown\": " << GAM.RANDOM_BATTLE_COUNTDOWN
      << ", \"camera\": [" << MAPX << ", " << MAPY << "], \"money\": " << text(std::to_string(GOLD)) << ",\n\"gen\": {";
    for (size_t i = 0; i < OLDER_GEN_WORDS.size(); i++)
        o << (i ? ", " : "") << "\"" << OLDER_GEN_WORDS[i] << "\": " << GEN[OLDER_GEN_WORDS[i]];
    o << "},\n\"npcs\": [";
    bool first = true;
    for (int32_t n = 0; n < MAX_NPC_INSTANCES; n++) {
        const NPCINST& npc = NPC[n];
        if (npc.ID == 0) continue;
        o << (first ? "" : ", ") << "{\"slot\": " << n << ", \"x\": " << npc.X << ", \"y\": " << npc.Y
          << ", \"id\": " << npc.ID << ", \"dir\": " << npc.DIR << ", \"frame\": " << npc.FRAME << ", \"xgo\": " << npc.XGO
          << ", \"ygo\": " << npc.YGO << "}";
        first = false;
    }
    std::vector<int32_t> tags, onetime;
    for (int32_t t = 2; t <= 999; t++)
        if (ISTAG(t, 0) != 0) tags.push_back(t);
    for (int32_t u = 1; u <= 1031; u++)
        if (ISTAG(ONETIME, u, 0) != 0) onetime.push_back(u);
    o << "],\n\"tags\": ";
    list(tags);
    o << ", \"onetime\": ";
    list(onetime);
    std::ostringstream heroes, stats, spells, lmp, exp, names, equip, picpal;
    first = true;
    for (int32_t i = 0; i < PARTY_SLOTS; i++) {
        const HEROSTATE& h = GAM.HERO[i];
        heroes << (i ? ", " : "") << "\"" << i << "\": " << h.ID + 1;
        if (h.ID < 0) continue;
        const std::string sep = first ? "" : ", ";
        first = false;
        const std::string key = sep + "\"" + std::to_string(i) + "\": ";
        stats << key << "{\"cur\": [";
        for (int32_t j = 0; j < 12; j++) stats << (j ? ", " : "") << h.STAT.CUR.STA(j);
        stats << "], \"max\": [";
        for (int32_t j = 0; j < 12; j++) stats << (j ? ", " : "") << h.STAT.MAX.STA(j);
        stats << "], \"lev\": " << h.LEV << ", \"wep_pic\": " << h.WEP_PIC << ", \"lev_gain\": " << h.LEV_GAIN
              << ", \"wep_pal\": " << h.WEP_PAL << "}";
        spells << key << "[";
        bool first_spell = true;
        for (int32_t l = 0; l < 4; l++)
            for (int32_t k = 0; k < 24; k++) {
                if (h.SPELLS[l][k] == 0) continue;
                spells << (first_spell ? "" : ", ") << "[" << l << ", " << k << ", " << h.SPELLS[l][k] << "]";
                first_spell = false;
            }
        spells << "]";
        lmp << key << "[";
        for (int32_t v = 0; v < 8; v++) lmp << (v ? ", " : "") << h.LEVELMP[v];
        lmp << "]";
        exp << key << "[" << text(std::to_string(h.EXP_CUR)) << ", " << text(std::to_string(h.EXP_NEXT)) << "]";
        names << key << text(h.NAME);
        equip << key << "[";
        for (int32_t e = 0; e < 5; e++) equip << (e ? ", " : "") << h.EQUIP[e].ID + 1;
        equip << "]";
        picpal << key << "[" << h.BATTLE_PIC << ", " << h.BATTLE_PAL << ", " << h.DEF_WEP << ", " << h.PIC << ", "
               << h.PAL << "]";
    }
    o << ",\n\"heroes\": {" << heroes.str() << "},\n\"stats\": {" << stats.str() << "},\n\"spells\": {" << spells.str()
      << "},\n\"lmp\": {" << lmp.str() << "}, \"exp\": {" << exp.str() << "}, \"names\": {" << names.str()
      << "},\n\"equip\": {" << equip.str() << "}, \"picpal\": {" << picpal.str() << "},\n\"inv_mode\": " << inventory_mode
      << ", \"" << (inventory_mode == 0 ? "inv8" : "inv16") << "\": [";
    first = true;
    for (int32_t i = 0; i < (inventory_mode == 0 ? kOldInventorySlots : INVENTORY_SLOTS); i++) {
        const INVENTSLOT& slot = INVENTORY[i];
        if (slot.USED == NO) continue;
        o << (first ? "" : ", ") << "[" << i << ", " << slot.ID << ", " << slot.NUM << "]";
        first = false;
    }
    o << "],\n\"stock\": {\"0\": {";
    for (int32_t j = 0; j < 50; j++) o << (j ? ", " : "") << "\"" << j << "\": " << GAM.STOCK[0][j];
    o << "}}, \"locks\": [";
    first = true;
    for (int32_t i = 0; i < PARTY_SLOTS; i++)
        if (GAM.HERO[i].LOCKED != NO) {
            o << (first ? "" : ", ") << i;
            first = false;
        }
    o << "],\n\"cathero\": [";
    for (int32_t r = 1; r <= 3; r++) o << (r > 1 ? ", " : "") << "[" << HEROX(r) << ", " << HEROY(r) << ", " << HERODIR(r) << "]";
    o << "],\n\"globals\": {";
    first = true;
    for (int32_t g = 0; g <= 4095; g++)
        if (GLOBAL[g] != 0) {
            o << (first ? "" : ", ") << "\"" << g << "\": " << GLOBAL[g];
            first = false;
        }
    const VEHICLEDATA& d = VSTATE.DAT;
    const int32_t flags[] = {VSTATE.MOUNTING, VSTATE.RISING, VSTATE.FALLING, VSTATE.INIT_DISMOUNT,
                             VSTATE.TRIGGER_CLEANUP, VSTATE.AHEAD};
    const int32_t bits[] = {d.PASS_WALLS,      d.PASS_NPCS,         d.ENABLE_NPC_ACTIVATION,
                            d.ENABLE_DOOR_USE, d.DO_NOT_HIDE_LEADER, d.DO_NOT_HIDE_PARTY,
                            d.DISMOUNT_AHEAD,  d.PASS_WALLS_WHILE_DISMOUNTING, d.DISABLE_FLYING_SHADOW};
    int32_t flag_word = 0, bit_word = 0;
    for (int32_t b = 0; b < 6; b++) flag_word |= flags[b] != NO ? 1 << b : 0;
    for (int32_t b = 0; b < 9; b++) bit_word |= bits[b] != NO ? 1 << b : 0;
    o << "},\n\"vstate\": {\"active\": " << (VSTATE.ACTIVE != NO ? 1 : 0) << ", \"npc\": " << VSTATE.NPC
      << ", \"flags\": " << flag_word << ", \"old_speed\": " << VSTATE.OLD_SPEED << ", \"speed\": " << d.SPEED
      << ", \"bits\": " << bit_word << ", \"words\": [" << d.RANDOM_BATTLES << ", " << d.USE_BUTTON << ", "
      << d.MENU_BUTTON << ", " << d.RIDING_TAG << ", " << d.ON_MOUNT << ", " << d.ON_DISMOUNT << ", "
      << d.OVERRIDE_WALLS << ", " << d.BLOCKED_BY << ", " << d.MOUNT_FROM << ", " << d.DISMOUNT_TO << ", "
      << d.ELEVATION << "]}}}}\n";
    return o.str();
}

constexpr int kRecordWords = 15000;
constexpr int kSlotWords = 2 * kRecordWords;
using OlderSlot = std::vector<uint8_t>;  // record A, then record B: 60000 bytes

// The slot sav_write.py writes from the play state's description.
OlderSlot older_slot(const std::string& scratch, int32_t inventory_mode) {
    const std::string spec = scratch + "/older.json", file = scratch + "/older.sav";
    qeltest::write_file(spec, older_slot_description(inventory_mode));
    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/game/sav_write.py";
    if (qeltest::run_program({"/usr/bin/python3", script, spec, file}, "/") != 0) _exit(9);
    OlderSlot slot = qeltest::read_file(file);
    if (slot.size() != size_t{2} * kSlotWords) _exit(10);
    return slot;
}

void put_word(OlderSlot& slot, int word, int32_t v) {
    slot[2 * size_t(word)] = static_cast<uint8_t>(v & 0xFF);
    slot[2 * size_t(word) + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// Words the older loader reads, in groups that take a value together. A
// word with a meaning of its own in the saved state is a group alone; the
// same word of the hero slots, NPC instances and inventory slots the state
// leaves empty, and the global variables (which the loader only stores),
// share a group, so that every word read takes each value and the sweep
// stays short. The words of record B count from kRecordWords.
struct WordGroup {
    std::string name;  // the section and field: the first group of a name plays the whole route
    std::vector<int> words;
    std::string where() const {
        const int w = words.front();
        return name + " (" + (w < kRecordWords ? "A " : "B ") + std::to_string(w % kRecordWords) +
               (words.size() > 1 ? " and " + std::to_string(words.size() - 1) + " more" : "") + ")";
    }
};

std::vector<WordGroup> older_word_groups(int32_t inventory_mode) {
    std::vector<WordGroup> out;
    auto one = [&out](const std::string& name, int w) { out.push_back({name, {w}}); };
    // Field f of elements 0..count-1 at base + stride * i: each used element's
    // word alone, the unused ones' together.
    auto array = [&out](const std::string& name, int base, int stride, int count, int f, auto used) {
        WordGroup rest{name, {}};
        for (int i = 0; i < count; i++) {
            if (used(i))
                out.push_back({name, {base + stride * i + f}});
            else
                rest.words.push_back(base + stride * i + f);
        }
        if (!rest.words.empty()) out.push_back(rest);
    };
    const auto hero = [](int i) { return GAM.HERO[i].ID >= 0; };
    const auto npc = [](int i) { return NPC[i].ID != 0; };
    const auto bag = [](int i) { return INVENTORY[i].USED != NO; };
    const auto none = [](int) { return false; };
    const auto all = [](int) { return true; };
    for (const auto& [name, w] : std::initializer_list<std::pair<const char*, int>>{
             {"version", 0}, {"map", 1}, {"x", 2}, {"y", 3}, {"dir", 4}, {"countdown", 5}, {"camera", 7}, {"camera", 8}})
        one(name, w);
    for (int c = 0; c < 25; c++) one("money", 9 + c);
    for (int32_t n : OLDER_GEN_WORDS) one("gen " + std::to_string(n), 34 + n);
    const char* npc_fields[] = {"npc x", "npc y", "npc id", "npc dir", "npc frame", "npc xgo", "npc ygo"};
    for (int f = 0; f < 7; f++) array(npc_fields[f], 535 + 300 * f, 1, 300, 0, npc);
    for (int t = 0; t < 127; t++) one("tags", 2636 + t);
    array("heroes", 2763, 1, PARTY_SLOTS, 0, all);
    for (int f = 0; f < 28; f++)
        array(f < 12 ? "stats cur" : f == 12 ? "stats lev" : f == 13 ? "stats wep_pic" : f < 26 ? "stats max"
              : f == 26 ? "stats lev_gain" : "stats wep_pal", 3305, 28, PARTY_SLOTS, f, hero);
    for (int l = 0; l < 4; l++)
        for (int k = 0; k < 24; k++) array("spells", 4699, 100, PARTY_SLOTS, 25 * l + k, hero);
    for (int v = 0; v < 8; v++) array("lmp", 8799, 8, PARTY_SLOTS, v, hero);
    for (int c = 0; c < 52; c++) array(c < 26 ? "exp cur" : "exp next", 9127, 52, PARTY_SLOTS, c, hero);
    for (int c = 0; c < 17; c++) array("names", 11259, 17, PARTY_SLOTS, c, hero);
    one("inv mode", 11956);
    if (inventory_mode == 0) array("inv8", 11959, 1, kOldInventorySlots, 0, bag);
    for (int e = 0; e < 5; e++) array("equip", 14595, 5, PARTY_SLOTS, e, hero);
    if (inventory_mode == 1) {
        for (int f = 0; f < 2; f++) array(f ? "inv16 count" : "inv16 item", 14800, 2, 100, f, bag);
    }
    const int B = kRecordWords;
    for (int j = 0; j < 50; j++) one("stock", B + j);
    for (int w = 0; w < 3; w++) one("lock bits", B + 5000 + w);
    for (int w = 0; w < 9; w++) one(w % 3 == 2 ? "cathero dir" : "cathero xy", B + 5004 + w);
    array("globals low", B + 5013, 1, 1025, 0, none);
    const char* vehicle[] = {"active", "", "", "", "", "npc", "flags", "old_speed", "speed", "bits", "",
                             "random battles", "use button", "menu button", "riding tag", "on mount",
                             "on dismount", "override walls", "blocked by", "mount from", "dismount to",
                             "elevation"};
    for (int w = 0; w < 22; w++)
        if (*vehicle[w]) one(std::string("vehicle ") + vehicle[w], B + 6038 + w);
    one("picpal magic", B + 6060);
    for (int f = 0; f < 5; f++) array("picpal", B + 6061, 6, PARTY_SLOTS, f, hero);
    one("hbit magic", B + 6307);
    array("globals high", B + 6513, 1, 1025, 0, none);
    for (int f = 0; f < 2; f++) array("globals ext", B + 7538, 2, 3071, f, none);
    if (inventory_mode == 1) {
        for (int f = 0; f < 2; f++)
            array(f ? "inv16 ext count" : "inv16 ext item", B + 13680, 2, 500, f, [](int i) { return INVENTORY[100 + i].USED != NO; });
    }
    return out;
}

// ---- One case, in a child of the started game ----------------------------------------------

// The save document of the quick-save slot, or a slot of the older file.
enum class Form { document, older };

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
void play_route(Form form, bool whole) {
    if (form == Form::document) {
        // F3 and its question answered: the quick-save slot is loaded.
        if (tick({press({scF1 + 2}), {}, press({scEnter})}) != TickEnd::GO_ON) return;
    } else {
        // Slot 0, which has no document, as the load menu asks the main loop for it.
        GAM.WANT.LOADGAME = 1;
        if (tick() != TickEnd::GO_ON) return;
    }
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
[[noreturn]] void run_case(Form form, const std::string& folder, bool whole) {
    const int err = open((folder + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) dup2(err, STDERR_FILENO);
    LOG_DIR = folder + "/";
    SAVEDIR = folder;
    OLD_SAVEFILE = folder + (form == Form::older ? "/game.sav" : "/none.sav");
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
    play_route(form, whole);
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

// What went wrong in a finished case, "" when nothing did. The files the
// case began with must be as they were; only slot 1 may be added.
std::string judge(Form form, const std::string& folder, int status, bool timed_out,
                  const std::map<std::string, std::string>& files) {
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
    const std::string load = form == Form::document ? "Loading save slot quick0" : "Loading save slot 0";
    const size_t loaded = log.find(load);
    if (loaded == std::string::npos || std::isdigit(static_cast<unsigned char>(log[loaded + load.size()])))
        why += "the load did not happen; ";
    if (const size_t bug = log.find("(BUG)"); bug != std::string::npos)
        why += "log: " + log.substr(bug, log.find('\n', bug) - bug) + "; ";
    for (const auto& [name, bytes] : files)
        if (qeltest::read_text(folder + "/" + name) != bytes) why += name + " changed; ";
    static const std::set<std::string> made = {"1.rsav", "stderr.txt", "reports.txt"};
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (!files.count(n) && !made.count(n) && n.rfind("g_debug", 0) != 0) why += "left " + n + "; ";
    }
    return why;
}

// ---- The shards ----------------------------------------------------------------------------

constexpr int kShards = 24;
constexpr int kCaseSeconds = 60;

// The cases of one form: how many, and case k's files written into its
// folder; the answer names the case and says whether it plays the whole
// route.
struct CaseList {
    size_t count = 0;
    std::string summary;  // what the cases are made of, for the shard's first line
    std::function<std::pair<std::string, bool>(size_t k, const std::string& folder)> write;
};

// The document's cases: every integer and float node of a real save, one
// value of the table at a time.
CaseList document_cases(const std::string& base) {
    if (!SAVEGAME(0, "")) _exit(6);
    auto doc = std::make_shared<RELOAD::DocPtr>(RELOAD::LOADDOCUMENT(base + "/0.rsav", RELOAD::OPTNODELAY));
    if (!*doc) _exit(7);
    auto places = std::make_shared<std::vector<Place>>();
    std::vector<int> at;
    collect(RELOAD::DOCUMENTROOT(doc->get()), "", "", at, *places);
    auto cases = std::make_shared<std::vector<Case>>(cases_of(*places));
    // The first node of each name plays the whole route, with each value.
    auto first_of_name = std::make_shared<std::map<std::string, size_t>>();
    for (size_t p = 0; p < places->size(); p++) first_of_name->emplace((*places)[p].name, p);
    CaseList list;
    list.count = cases->size();
    list.summary = std::to_string(places->size()) + " nodes of " + std::to_string(first_of_name->size()) + " names";
    list.write = [base, doc, places, cases, first_of_name](size_t k, const std::string& folder) {
        const Case& c = (*cases)[k];
        const Place& place = (*places)[c.place];
        RELOAD::NODE* node = node_at(doc->get(), place.at);
        const int64_t saved_int = RELOAD::GETINTEGER(node);
        const double saved_float = RELOAD::GETFLOAT(node);
        if (c.is_float)
            RELOAD::SETCONTENT(node, c.f);
        else
            RELOAD::SETCONTENT(node, c.i);
        fs::copy_file(base + "/0.rsav", folder + "/0.rsav");
        if (!RELOAD::SERIALIZEBIN(folder + "/quick0.rsav", doc->get())) _exit(8);
        // The same in slot 2, which the save picker previews.
        fs::copy_file(folder + "/quick0.rsav", folder + "/2.rsav");
        if (c.is_float)
            RELOAD::SETCONTENT(node, saved_float);
        else
            RELOAD::SETCONTENT(node, saved_int);
        return std::make_pair(place.path + " = " + c.value(), (*first_of_name)[place.name] == c.place);
    };
    return list;
}

// A few hundred whole slots from a seeded generator. A third have every
// word but the version changed; the others every word of two to four of the
// file's sections (the first word of a group's name), so that the words of
// one table meet in combinations single words never make. A changed word
// takes a random value, a small number or an end of the range.
constexpr size_t kRandomSlots = 300;
void randomize(OlderSlot& slot, size_t n, const std::vector<WordGroup>& groups) {
    std::mt19937 gen(static_cast<uint32_t>(1000 + n));
    std::uniform_int_distribution<int> kind(0, 9), any(-32768, 32767), small(-3, 300);
    auto value = [&] {
        const int k = kind(gen);
        return k < 5 ? any(gen) : k < 9 ? small(gen) : any(gen) < 0 ? -32768 : 32767;
    };
    if (n % 3 == 0) {
        for (int w = 1; w < kSlotWords; w++) put_word(slot, w, value());
        return;
    }
    const auto section = [](const WordGroup& g) { return g.name.substr(0, g.name.find(' ')); };
    std::vector<std::string> sections;
    for (const WordGroup& g : groups)
        if (std::find(sections.begin(), sections.end(), section(g)) == sections.end()) sections.push_back(section(g));
    std::shuffle(sections.begin(), sections.end(), gen);
    sections.resize(std::min(sections.size(), 2 + n % 3 + n % 2));
    for (const WordGroup& g : groups)
        if (std::find(sections.begin(), sections.end(), section(g)) != sections.end())
            for (int w : g.words) put_word(slot, w, value());
}

// The older file's cases: every word the loader reads, at each end of the
// 16-bit range, in a slot of the same play state with its inventory in
// either block; then the random slots. Slot 0 is loaded and slot 2, alike,
// previewed by the save picker.
CaseList older_cases(const std::string& scratch) {
    struct Older {
        int32_t mode;
        WordGroup group;
        int32_t value;
        bool whole;
    };
    auto slots = std::make_shared<std::map<int32_t, OlderSlot>>();
    auto cases = std::make_shared<std::vector<Older>>();
    auto groups = std::make_shared<std::vector<WordGroup>>(older_word_groups(1));
    std::set<std::string> names;
    size_t words = 0;
    for (int32_t mode : {1, 0}) {
        (*slots)[mode] = older_slot(scratch, mode);
        for (const WordGroup& g : older_word_groups(mode)) {
            // The second slot adds only the words of its own inventory block.
            if (mode == 0 && g.name != "inv8") continue;
            const bool first = names.insert(g.name).second;
            words += g.words.size();
            for (int32_t v : {-32768, 32767}) cases->push_back({mode, g, v, first});
        }
    }
    CaseList list;
    list.count = cases->size() + kRandomSlots;
    list.summary = std::to_string(words) + " words in " + std::to_string(cases->size() / 2) + " groups of " +
                   std::to_string(names.size()) + " names, and " + std::to_string(kRandomSlots) + " random slots";
    list.write = [slots, cases, groups](size_t k, const std::string& folder) {
        OlderSlot slot;
        std::string label;
        bool whole = false;
        if (k < cases->size()) {
            const Older& c = (*cases)[k];
            slot = slots->at(c.mode);
            for (int w : c.group.words) put_word(slot, w, c.value);
            label = "older slot, inventory mode " + std::to_string(c.mode) + ": " + c.group.where() + " = " +
                    std::to_string(c.value);
            whole = c.whole;
        } else {
            const size_t n = k - cases->size();
            slot = slots->at(1);
            randomize(slot, n, *groups);
            label = "older slot, random slot " + std::to_string(n);
            whole = n % 10 == 0;
        }
        OlderSlot file(4 * slot.size(), 0);
        std::copy(slot.begin(), slot.end(), file.begin());
        std::copy(slot.begin(), slot.end(), file.begin() + 2 * static_cast<std::ptrdiff_t>(slot.size()));
        qeltest::write_file(folder + "/game.sav", file);
        return std::make_pair(label, whole);
    };
    return list;
}

// In a child of the test: starts the game, makes the save, runs every case
// whose number is the shard's modulo kShards, one child each, and writes to
// out the case count, then a line for each failure.
[[noreturn]] void run_shard(Form form, int shard, const std::string& scratch, int out) {
    start_game(scratch);
    make_the_party();
    const std::string base = scratch + "/cases";
    fs::create_directories(base);
    SAVEDIR = base;
    const CaseList cases = form == Form::document ? document_cases(base) : older_cases(scratch);
    std::string failures;
    int ran = 0;
    for (size_t k = 0; k < cases.count; k++) {
        if (static_cast<int>(k % kShards) != shard) continue;
        ran++;
        const std::string folder = base + "/" + std::to_string(k);
        fs::create_directories(folder);
        const auto [label, whole] = cases.write(k, folder);
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(folder))
            files[e.path().filename().string()] = qeltest::read_text(e.path().string());
        const pid_t pid = fork();
        if (pid == 0) run_case(form, folder, whole);
        int status = 0;
        const bool timed_out = !wait_for_child(pid, kCaseSeconds, status);
        if (timed_out) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        const std::string why = judge(form, folder, status, timed_out, files);
        if (!why.empty()) failures += label + (whole ? " (whole route)" : "") + ": " + why + "\n";
        fs::remove_all(folder);
    }
    const std::string report = std::to_string(ran) + " of " + std::to_string(cases.count) + " cases (" +
                               cases.summary + ")\n" + failures;
    for (size_t done = 0; done < report.size();) {
        const ssize_t n = write(out, report.data() + done, report.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    _exit(0);
}

void run_shard_and_judge(Form form, int shard) {
    qeltest::TempDir scratch;
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipefd[0]);
        run_shard(form, shard, scratch.path().string(), pipefd[1]);
    }
    int status = 0;
    const std::string text = qeltest::read_child_output(pid, pipefd, &status);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the shard itself ended with " << status << "\n" << text;
    const size_t first_line = text.find('\n');
    std::cout << "shard " << shard << ": " << text.substr(0, first_line) << " in " << seconds << " s\n";
    EXPECT_EQ(first_line == std::string::npos ? std::string() : text.substr(first_line + 1), "");
}

class DamagedSaves : public testing::TestWithParam<int> {};

TEST_P(DamagedSaves, EveryNumberOfARealSaveLoadsAndPlaysOn) { run_shard_and_judge(Form::document, GetParam()); }

INSTANTIATE_TEST_SUITE_P(SaveGame, DamagedSaves, testing::Range(0, kShards));

class DamagedOlderSaves : public testing::TestWithParam<int> {};

TEST_P(DamagedOlderSaves, EveryWordOfAnOlderSlotLoadsAndPlaysOn) { run_shard_and_judge(Form::older, GetParam()); }

INSTANTIATE_TEST_SUITE_P(SaveGame, DamagedOlderSaves, testing::Range(0, kShards));

}  // namespace
