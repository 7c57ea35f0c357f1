// Battles against a chosen formation, and the battle data itself: the
// working copies "for.tmp" and "dt1.tmp" in the run's temporary folder, and
// the game's own formations for the two resets.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/common.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "gamedata/opengame.h"
#include "game/game_maps.h"
#include "game/game_udts.h"
#include "gamedata/enemies.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/udts.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "scriptcommands/scriptcommands_world.h"

namespace {

constexpr int32_t LAST_ENEMY_WORD = 106;
constexpr int32_t ENEMY_SIZE_WORD = 55;
constexpr int32_t FORMATION_SLOTS = 8;
constexpr int32_t FIELD_WIDE = 320, FIELD_HIGH = 200;
constexpr int32_t LAST_SET = 255;
constexpr int32_t MAX_BACKDROP_FRAMES = 50, MAX_BACKDROP_TICKS = 1000;
// Beyond the element multipliers an enemy record holds, whatever gen says.
constexpr int32_t LAST_ENEMY_ELEMENT = MAX_ELEMENTS - 1;

// The last id is itself valid, hence the <=. A bad id is refused without a report, and each caller
// picks its own answer.
bool formation_in_range(int32_t form) {
    return form >= 0 && form <= GEN[genLastFormation];
}

bool enemy_in_range(int32_t enemy) {
    return enemy >= 0 && enemy <= GEN[genLastEnemy];
}

// Hands out a copy: a change reaches the battle data only when SAVEFORMATION writes it back, so
// the commands that change a formation load, alter and save.
FORMATION load(int32_t form) {
    FORMATION f;
    LOADFORMATION(f, form);
    return f;
}

std::string game_formations() {
    return GAME + ".for";
}

// Word i of enemy record e of "dt1.tmp", as the battle reads it.
int32_t enemy_word(int32_t enemy, int32_t word) {
    std::vector<int32_t> buf = enemy_record_buffer();
    LOADENEMYDATA(buf, enemy, true);
    // The cast reads the low 16 bits as a signed number, so a stored 65535 answers -1. A word
    // beyond the end of the buffer answers 0.
    return static_cast<size_t>(word) < buf.size() ? static_cast<int16_t>(buf[word]) : 0;
}

// Pixel width and height of the enemy's size class.
XYPAIR enemy_size(int32_t enemy) {
    // Any other size class keeps side 0, and the placement arithmetic then treats the enemy as a
    // single point.
    int32_t side = 0;
    switch (enemy_word(enemy, ENEMY_SIZE_WORD)) {
        case 0: side = 34; break;
        case 1: side = 50; break;
        case 2: side = 80; break;
        default: break;
    }
    return XYPAIR{side, side};
}

void cmd_fightformation(int32_t) {
    if (!formation_in_range(RETVALS[0])) {
        SCRIPTRET = -1;
        return;
    }
    // Stored as id + 1, so formation 0 is requested as 1. A refused id has already answered -1
    // above and starts no wait.
    GAM.WANT.BATTLE = RETVALS[0] + 1;
    SCRIPT_START_WAITING(0, 0);
}

// oldgetformationsong answers one more than getformationsong.
void cmd_getformationsong(int32_t cmdid) {
    // A formation whose MUSIC is 4 answers 5 for id 189 and 4 for id 307; a formation out of range
    // leaves the result at 0.
    if (formation_in_range(RETVALS[0])) SCRIPTRET = load(RETVALS[0]).MUSIC + (cmdid == 189 ? 1 : 0);
}

void cmd_setformationsong(int32_t) {
    const int32_t form = RETVALS[0], song = RETVALS[1];
    // -2 and -1 are accepted besides the song numbers from 0 up. Success leaves the result at 0, a
    // refusal answers -1.
    if (!formation_in_range(form) || song < -2 || song > GEN[genLastSong]) {
        SCRIPTRET = -1;
        return;
    }
    FORMATION f = load(form);
    f.MUSIC = song;
    SAVEFORMATION(f, form);
}

bool valid_enemy_word(int32_t enemy, int32_t word) {
    // Both checks run before their answers are joined, so a call with two bad arguments has both
    // looked at; a direct && would skip the second.
    const bool enemy_ok = BOUND_ARG(enemy, 0, GEN[genLastEnemy], "enemy ID", nullptr, 4);
    const bool word_ok = BOUND_ARG(word, 0, LAST_ENEMY_WORD, "data index", nullptr, 5);
    return enemy_ok && word_ok;
}

void cmd_readenemydata(int32_t) {
    if (valid_enemy_word(RETVALS[0], RETVALS[1])) SCRIPTRET = enemy_word(RETVALS[0], RETVALS[1]);
}

void cmd_writeenemydata(int32_t) {
    const int32_t enemy = RETVALS[0], word = RETVALS[1];
    if (!valid_enemy_word(enemy, word)) return;
    const int32_t value = RETVALS[2];
    // The answer of this check is not used, so a value out of range does not end the command: it
    // is clamped below, and 40000 is stored as 32767.
    BOUND_ARG(value, INT16_MIN, INT16_MAX, "value", nullptr, 4);
    std::vector<int32_t> buf = enemy_record_buffer();
    LOADENEMYDATA(buf, enemy, true);
    buf[word] = BOUND(value, INT16_MIN, INT16_MAX);
    SAVEENEMYDATA(buf, enemy, true);
}

void cmd_addenemytoformation(int32_t) {
    SCRIPTRET = -1;
    const int32_t form = RETVALS[0], enemy = RETVALS[1], preferred = RETVALS[4];
    if (!VALID_FORMATION(form) || !enemy_in_range(enemy)) return;
    FORMATION f = load(form);
    int32_t slot = -1;
    // Finds the lowest free slot, an ID of -1 marking a free one. It is the fallback for the
    // preferred slot tested next.
    for (int32_t i = 0; i < FORMATION_SLOTS && slot < 0; i++)
        if (f.SLOTS[i].ID == -1) slot = i;
    // The preferred slot wins only if it exists and is free. With slots 0 and 1 taken, preferring
    // 5 gives 5, while preferring 1 gives 2, if that is free.
    if (preferred >= 0 && preferred < FORMATION_SLOTS && f.SLOTS[preferred].ID == -1) slot = preferred;
    if (slot >= 0) {
        // Size class 0 is 34 pixels square, so the spot (160, 100) is stored as the corner (143,
        // 66). The limits then keep X within -17 to 303 and Y within -17 to 183.
        const XYPAIR size = enemy_size(enemy);
        FORMATIONSLOT& s = f.SLOTS[slot];
        s.ID = enemy;
        // (x, y) is the enemy's bottom centre; most of it stays on the field.
        s.POS.X = BOUND(RETVALS[2] - size.W / 2, -size.W / 2, FIELD_WIDE - size.W / 2);
        s.POS.Y = BOUND(RETVALS[3] - size.H, -size.H / 2, FIELD_HIGH - size.H / 2);
    }
    // When the formation is full, this writes it back unchanged and the result is -1.
    SAVEFORMATION(f, form);
    SCRIPTRET = slot;
}

// An enemy of -1 matches any filled slot, and n counts matches from 0. With the IDs 5, -1, 5, 7
// and the rest empty, enemy 5 with n 1 answers slot 2, and enemy -1 with n -1 answers the count,
// 3. Too few matches answer -1.
void cmd_findenemyinformation(int32_t) {
    const int32_t form = RETVALS[0], enemy = RETVALS[1], n = RETVALS[2];
    if (!VALID_FORMATION(form)) return;
    const FORMATION f = load(form);
    int32_t count = 0;
    for (int32_t i = 0; i < FORMATION_SLOTS; i++) {
        const int32_t id = f.SLOTS[i].ID;
        if (id < 0 || (enemy != -1 && enemy != id)) continue;
        if (count == n) {
            SCRIPTRET = i;
            return;
        }
        count++;
    }
    SCRIPTRET = n == -1 ? count : -1;
}

void cmd_deleteenemyfromformation(int32_t) {
    if (!VALID_FORMATION_SLOT(RETVALS[0], RETVALS[1])) return;
    FORMATION f = load(RETVALS[0]);
    // Clearing the ID alone frees the slot; its position stays in the record until another enemy
    // is placed there.
    f.SLOTS[RETVALS[1]].ID = -1;
    SAVEFORMATION(f, RETVALS[0]);
}

void cmd_formationslotenemy(int32_t) {
    SCRIPTRET = -1;
    if (VALID_FORMATION_SLOT(RETVALS[0], RETVALS[1])) SCRIPTRET = load(RETVALS[0]).SLOTS[RETVALS[1]].ID;
}

// Undoes addenemytoformation's placement: back to the bottom centre.
void cmd_formationslotxy(int32_t cmdid) {
    if (!VALID_FORMATION_SLOT(RETVALS[0], RETVALS[1])) return;
    const FORMATIONSLOT s = load(RETVALS[0]).SLOTS[RETVALS[1]];
    // An empty slot has no size to undo, so its stored position is answered as it stands. A
    // 34-pixel enemy stored at (143, 66) gives back 160 and 100.
    const XYPAIR size = s.ID >= 0 ? enemy_size(s.ID) : XYPAIR{0, 0};
    SCRIPTRET = cmdid == 312 ? s.POS.X + size.W / 2 : s.POS.Y + size.H;
}

void cmd_setformationbackground(int32_t) {
    const int32_t form = RETVALS[0], backdrop = RETVALS[1];
    if (!VALID_FORMATION(form)) return;
    // The count is a script's to write: compared as it stands, not less one.
    if (backdrop < 0 || backdrop >= GEN[genNumBackdrops]) return;
    FORMATION f = load(form);
    f.BACKGROUND = backdrop;
    // Frames and ticks out of range are clamped, not refused: 0 frames become 1 and 80 become 50,
    // while negative ticks become 0.
    f.BACKGROUND_FRAMES = BOUND(RETVALS[2], 1, MAX_BACKDROP_FRAMES);
    f.BACKGROUND_TICKS = BOUND(RETVALS[3], 0, MAX_BACKDROP_TICKS);
    SAVEFORMATION(f, form);
}

void cmd_getformationbackground(int32_t) {
    if (VALID_FORMATION(RETVALS[0])) SCRIPTRET = load(RETVALS[0]).BACKGROUND;
}

void cmd_lastformation(int32_t) {
    SCRIPTRET = LASTFORMATION;
}

// Set numbers start at 1. The commands that test them here leave the result at 0 for a set out of
// range, without a report.
bool set_in_range(int32_t set) {
    return set >= 1 && set <= LAST_SET;
}

void cmd_randomformation(int32_t) {
    if (set_in_range(RETVALS[0])) SCRIPTRET = RANDOM_FORMATION(RETVALS[0]);
}

void cmd_formationsetfrequency(int32_t) {
    if (!set_in_range(RETVALS[0])) return;
    FORMATIONSET set;
    LOADFORMATIONSET(set, RETVALS[0]);
    SCRIPTRET = set.FREQUENCY;
}

void cmd_formationprobability(int32_t) {
    if (!set_in_range(RETVALS[0])) return;
    FORMATIONSET set;
    LOADFORMATIONSET(set, RETVALS[0]);
    // The chance is the formation's share of the filled entries, in percent: 2 hits among 3 filled
    // entries answer 67. A set with no filled entry keeps the result 0 and avoids dividing by
    // zero.
    int32_t hits = 0, present = 0;
    for (int32_t f : set.FORMATIONS) {
        if (f == RETVALS[1]) hits++;
        if (f >= 0) present++;
    }
    if (present > 0) SCRIPTRET = round_to_int32_saturating(hits * 100.0 / present);
}

void cmd_enemyelemental(int32_t) {
    const int32_t enemy = RETVALS[0], element = RETVALS[1];
    if (!BOUND_ARG(enemy, 0, GEN[genLastEnemy], "enemy id", nullptr, 5)) return;
    // The smaller limit holds: the element must exist in the game and also fit the array that is
    // indexed below. The factor is answered in percent, so 1.5 becomes 150.
    const int32_t last = std::min(GEN[genNumElements] - 1, LAST_ENEMY_ELEMENT);
    if (!BOUND_ARG(element, 0, last, "element number", nullptr, 4)) return;
    ENEMYDEF def;
    LOADENEMYDATA(def, enemy, true);
    // A damaged record's factor that is no number reads as 0.
    SCRIPTRET = round_to_int32_saturating(static_cast<double>(def.ELEMENTALS[element]) * 100.0);
}

void cmd_resetformation(int32_t) {
    if (!VALID_FORMATION(RETVALS[0])) return;
    FORMATION f;
    // Reads the game's own formation and saves it over the working copy, so every earlier change
    // to this formation is lost, its song and backdrop included.
    LOADFORMATION(f, game_formations(), RETVALS[0]);
    SAVEFORMATION(f, RETVALS[0]);
}

void cmd_resetformationslot(int32_t) {
    const int32_t form = RETVALS[0], slot = RETVALS[1];
    if (!VALID_FORMATION_SLOT(form, slot)) return;
    FORMATION original;
    LOADFORMATION(original, game_formations(), form);
    // The working copy is loaded as well, so that only the one slot, its enemy and position
    // together, goes back to the original; the other slots, the song and the backdrop keep their
    // changes.
    FORMATION f = load(form);
    f.SLOTS[slot] = original.SLOTS[slot];
    SAVEFORMATION(f, form);
}

// The bodies shared by two ids compare against 189 and 312; their partners, 307 and 313, take the
// other branch.
constexpr ScriptCommandEntry FORMATION_COMMANDS[] = {
    {16, cmd_fightformation},
    {189, cmd_getformationsong},
    {190, cmd_setformationsong},
    {230, cmd_readenemydata},
    {231, cmd_writeenemydata},
    {307, cmd_getformationsong},
    {308, cmd_addenemytoformation},
    {309, cmd_findenemyinformation},
    {310, cmd_deleteenemyfromformation},
    {311, cmd_formationslotenemy},
    {312, cmd_formationslotxy},
    {313, cmd_formationslotxy},
    {314, cmd_setformationbackground},
    {315, cmd_getformationbackground},
    {316, cmd_lastformation},
    {317, cmd_randomformation},
    {318, cmd_formationsetfrequency},
    {319, cmd_formationprobability},
    {543, cmd_enemyelemental},
    {653, cmd_resetformation},
    {654, cmd_resetformationslot},
};

}  // namespace

void register_formation_commands() {
    REGISTER_SCRIPT_COMMANDS("formations", FORMATION_COMMANDS);
}
