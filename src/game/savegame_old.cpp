// The older save format: all slots of a game in one file of 16-bit words,
// OLD_SAVEFILE. Loaded, previewed, counted, erased and read for globals;
// never written.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/array.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/util.h"
#include "game/bmodsubs.h"
#include "game/game_udts.h"
#include "game/moresubs.h"
#include "game/savegame.h"
#include "game/vehicles.h"
#include "game/walkabouts.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/heroes.h"
#include "gamedata/oldsave.h"
#include "gamedata/tilemaps.h"
#include "script/oldzvinterpreter.h"
#include "storage/filelayer.h"
#include "storage/records.h"

namespace {

// Two records of 15000 words at 2 bytes each make up the 60000 bytes of a slot, so this and
// SLOT_BYTES have to change together.
constexpr int32_t RECORD_WORDS = 15000;
constexpr int64_t SLOT_BYTES = 60000;
// In record B this value in the word before the hero pictures tells that the picture words are to
// be used; with another value the pictures come from the hero definitions.
constexpr int32_t PICPAL_MAGIC = 4444;
constexpr int32_t TILE = 20;
// The last global the format holds.
constexpr int32_t LAST_OLD_GLOBAL = 4095;
// Globals 0 to 1024 have their low and high halves in two separate tables; the later ones are
// stored as neighbouring pairs of words, low half first.
constexpr int32_t LAST_LOW_HIGH_GLOBAL = 1024;
// Byte positions (from 0, within a slot) of the globals' sections of record B.
constexpr int64_t GLOBALS_LOW_AT = 40026, GLOBALS_HIGH_AT = 43026, GLOBALS_EXT_AT = 40976;
// What one hero slot takes in each section of record A.
constexpr int32_t STATS_WORDS = 28, BMENU_WORDS = 6, SPELL_WORDS = 100, LMP_WORDS = 8, EXLEV_WORDS = 52,
                  NAME_WORDS = 17, EQUIP_WORDS = 5;

using Record = std::vector<int32_t>;

// Slot s owns records 2 * s and 2 * s + 1, so record B of slot 3 is number 7. A negative slot
// reads nothing and gives zeros, which OLD_LOADGAME takes for an empty slot.
Record read_record(int32_t slot, int32_t which, bool expect) {
    Record buf(RECORD_WORDS, 0);
    if (slot >= 0) LOADRECORD(buf, OLD_SAVEFILE, RECORD_WORDS, 2 * slot + which, expect);
    return buf;
}

// A run of character words: codes 1..255 kept, 0 skipped, others dropped (and zeroed).
std::string old_text(Record& buf, int32_t at, int32_t len, int32_t highest = 255) {
    std::string s;
    for (int32_t i = at; i < at + len; i++) {
        if (buf[i] < 0 || buf[i] > 255) buf[i] = 0;
        if (buf[i] >= 1 && buf[i] <= highest) s += static_cast<char>(buf[i]);
    }
    return s;
}

int32_t combine(int32_t high, int32_t low) {
    // High 1 and low 5 give 65541. The low half is masked since a negative value would otherwise
    // set the upper bits, and the shift is done unsigned so that negative high halves work too:
    // combine(-1, -1) is -1.
    return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF));
}

bool taken_gen_word(int32_t n, bool scripts) {
    // Only the words accepted here are overwritten by the save; load_record_a leaves the rest of
    // GEN as the game has it.
    if (n >= 44 && n <= 54) return true;
    if (n == 58 || (n >= 60 && n <= 76) || n == 85) return true;
    return scripts && (n == genGameoverScript || n == genLoadgameScript);
}

int32_t checked_map(int32_t map) {
    if (map > GEN[genLastMap] || map < 0) {
        VISIBLE_DEBUG("This save file is corrupt: it is saved on nonexistent map " + std::to_string(map));
        return 0;
    }
    return map;
}

bool hero_exists(int32_t id) { return id >= 0 && id <= GEN[genLastHero]; }

void warn_old(int32_t slot, const std::string& text) {
    DEBUG("Old save slot " + std::to_string(slot) + ": " + text);
}

// Record A, from the "gen" section on; z runs through the sections.
void load_record_a(int32_t slot, Record& buf, int32_t& mode) {
    // The header ends at word 33 with the gold text (9 + 25 = 34). From here each section's start
    // depends on z having moved past the one before, so skipped sections still have to advance it.
    int32_t z = 34;
    SHOW_LOAD_INDEX(z, "gen", 0);
    const bool scripts = PREFBIT(prefKeepGameScripts) == NO;
    for (int32_t n = 0; n <= 500; n++)
        if (taken_gen_word(n, scripts)) GEN[n] = buf[z + n];
    z += 501;
    SHOW_LOAD_INDEX(z, "npcl", 0);
    const XYPAIR offset = LOAD_MAP_POS_SAVE_OFFSET(GAM.MAP.ID);
    DESERNPCL(NPC, z, buf, MAX_NPC_INSTANCES, offset.X * TILE, offset.Y * TILE);
    SHOW_LOAD_INDEX(z, "unused", 0);
    z++;
    SHOW_LOAD_INDEX(z, "tags", 0);
    for (int32_t t = 0; t <= 999; t++) SETTAG(t, READBIT(buf, z, t));
    // Tags take bits 0 to 999 and the onetime flags bits 1000 to 2031 of the same run: 2032 bits
    // are the 127 words added below.
    for (int32_t u = 0; u <= 1031; u++) SETTAG(ONETIME, u, READBIT(buf, z, 1000 + u));
    z += 127;
    SHOW_LOAD_INDEX(z, "heroes", 0);
    for (int32_t i = 0; i < PARTY_SLOTS; i++) {
        // Ids are stored one higher, so 0 becomes -1, an empty slot. An id that is turned down
        // leaves the slot's ID as it was before.
        const int32_t id = buf[z + i] - 1;
        // A hero the game does not have would reach the loaders unchecked.
        if (id >= 0 && !hero_exists(id)) {
            warn_old(slot, "invalid hero id " + std::to_string(id) + " in party slot " + std::to_string(i));
            continue;
        }
        GAM.HERO[i].ID = id;
    }
    z += PARTY_SLOTS;
    SHOW_LOAD_INDEX(z, "unused a", 0);
    z += 501;
    SHOW_LOAD_INDEX(z, "stats", 0);
    for (int32_t i = 0; i < PARTY_SLOTS; i++, z += STATS_WORDS) {
        HEROSTATE& h = GAM.HERO[i];
        // Within the 28 words, current values start at 0 and maximums at 14, with level and weapon
        // picture in 12 and 13 between them, so the layout has room for 12 stats at most.
        for (int32_t j = 0; j < STAT_COUNT; j++) {
            h.STAT.CUR.STA(j) = buf[z + j];
            h.STAT.MAX.STA(j) = buf[z + 14 + j];
        }
        h.LEV = buf[z + 12];
        h.WEP_PIC = buf[z + 13];
        h.LEV_GAIN = buf[z + 26];
        h.WEP_PAL = buf[z + 27];
    }
    SHOW_LOAD_INDEX(z, "bmenu", 0);
    z += BMENU_WORDS * PARTY_SLOTS;
    SHOW_LOAD_INDEX(z, "spell", 0);
    // Each of the four lists takes 25 words although 24 are used: list 2, spell 3 is at z + 53.
    for (int32_t i = 0; i < PARTY_SLOTS; i++, z += SPELL_WORDS)
        for (int32_t l = 0; l < 4; l++)
            for (int32_t s = 0; s < 24; s++) GAM.HERO[i].SPELLS[l][s] = buf[z + 25 * l + s];
    SHOW_LOAD_INDEX(z, "lmp", 0);
    for (int32_t i = 0; i < PARTY_SLOTS; i++, z += LMP_WORDS)
        for (int32_t v = 0; v < 8; v++) GAM.HERO[i].LEVELMP[v] = buf[z + v];
    SHOW_LOAD_INDEX(z, "exlev", 0);
    for (int32_t i = 0; i < PARTY_SLOTS; i++, z += EXLEV_WORDS) {
        GAM.HERO[i].EXP_CUR = STR2INT(old_text(buf, z, 26), 0);
        GAM.HERO[i].EXP_NEXT = STR2INT(old_text(buf, z + 26, 26), 0);
    }
    SHOW_LOAD_INDEX(z, "names", 0);
    for (int32_t i = 0; i < PARTY_SLOTS; i++, z += NAME_WORDS) GAM.HERO[i].NAME = old_text(buf, z, NAME_WORDS);
    SHOW_LOAD_INDEX(z, "inv_mode", 0);
    // 0 means an 8-bit inventory in this record. 1 means 16-bit entries split between the end of
    // this record and record B, which is why the value is handed back to the caller.
    mode = buf[z];
    if (mode == 0) {
        SHOW_LOAD_INDEX(z, "inv 8bit", 0);
        DESERINVENTORY8BIT(INVENTORY, z, buf);
    } else {
        z = 14595;
    }
    SHOW_LOAD_INDEX(z, "eqstuff", 0);
    for (int32_t i = 0; i < PARTY_SLOTS; i++, z += EQUIP_WORDS) {
        for (int32_t e = 0; e < EQUIP_WORDS; e++) {
            // Items are also stored one higher, and 0 gives -1 for nothing equipped. The outer
            // loop moves z, so skipping a bad item does not shift the later ones.
            const int32_t item = buf[z + e] - 1;
            if (item > GEN[genLastItem] || item < -1) {
                warn_old(slot, "invalid equipment item " + std::to_string(item) + " of party slot " +
                                   std::to_string(i));
                continue;
            }
            GAM.HERO[i].EQUIP[e].ID = item;
        }
    }
    if (mode == 1) {
        SHOW_LOAD_INDEX(z, "inv 16bit", 0);
        LOADINVENTORY16BIT(INVENTORY, z, buf, 0, 99);
    }
}

// The section takes 22 words, the last one used being at + 21. The caller moves past them itself,
// so the early return does not disturb what follows.
void load_vehicle(int32_t slot, const Record& buf, int32_t at) {
    // As the document's reader does: a vehicle whose NPC instance cannot
    // exist is none.
    if (buf[at + 5] < 0 || buf[at + 5] >= MAX_NPC_INSTANCES) {
        warn_old(slot, "invalid vehicle npc " + std::to_string(buf[at + 5]));
        RESET_VEHICLE();
        return;
    }
    VSTATE.ACTIVE = buf[at] != 0 ? YES : NO;
    VSTATE.NPC = buf[at + 5];
    // The order of this table is the order of the bits in the file, and the two tables below work
    // alike; moving an entry assigns its bit or word to another field.
    int32_t* const flags[] = {&VSTATE.MOUNTING, &VSTATE.RISING, &VSTATE.FALLING, &VSTATE.INIT_DISMOUNT,
                              &VSTATE.TRIGGER_CLEANUP, &VSTATE.AHEAD};
    for (int32_t b = 0; b < 6; b++) *flags[b] = XREADBIT(buf, b, at + 6);
    VSTATE.OLD_SPEED = buf[at + 7];
    VEHICLEDATA& d = VSTATE.DAT;
    d.SPEED = buf[at + 8];
    int32_t* const bits[] = {&d.PASS_WALLS,        &d.PASS_NPCS,         &d.ENABLE_NPC_ACTIVATION,
                             &d.ENABLE_DOOR_USE,   &d.DO_NOT_HIDE_LEADER, &d.DO_NOT_HIDE_PARTY,
                             &d.DISMOUNT_AHEAD,    &d.PASS_WALLS_WHILE_DISMOUNTING, &d.DISABLE_FLYING_SHADOW};
    for (int32_t b = 0; b < 9; b++) *bits[b] = XREADBIT(buf, b, at + 9);
    int32_t* const words[] = {&d.RANDOM_BATTLES, &d.USE_BUTTON, &d.MENU_BUTTON,    &d.RIDING_TAG,
                              &d.ON_MOUNT,       &d.ON_DISMOUNT, &d.OVERRIDE_WALLS, &d.BLOCKED_BY,
                              &d.MOUNT_FROM,     &d.DISMOUNT_TO, &d.ELEVATION};
    for (int32_t w = 0; w < 11; w++) *words[w] = buf[at + 11 + w];
    VSTATE.ID = -1;
}

// Record B; answers whether the picture words hold pictures.
bool load_record_b(int32_t slot, Record& buf, int32_t mode) {
    int32_t z = 0;
    SHOW_LOAD_INDEX(z, "stock", 1);
    // Each shop has 50 words, so 100 shops fill words 0 to 4999. Shops that the game or the
    // GAM.STOCK array does not have are not read.
    for (int32_t s = 0; s <= std::min(99, GEN[genLastShop]); s++) {
        if (static_cast<size_t>(s) >= GAM.STOCK.size()) break;
        for (int32_t j = 0; j < 50; j++) GAM.STOCK[s][j] = buf[50 * s + j];
    }
    z = 5000;
    SHOW_LOAD_INDEX(z, "hero lock bits", 1);
    for (int32_t i = 0; i < PARTY_SLOTS; i++) GAM.HERO[i].LOCKED = XREADBIT(buf, i, z);
    z = 5004;
    SHOW_LOAD_INDEX(z, "cathero", 1);
    const XYPAIR offset = LOAD_MAP_POS_SAVE_OFFSET(GAM.MAP.ID);
    // The leader, rank 0, was placed from record A. Three ranks of 3 words bring z to 5013, which
    // is byte 30000 + 2 * 5013 = 40026, the value of GLOBALS_LOW_AT.
    for (int32_t rank = 1; rank <= 3; rank++, z += 3) {
        HEROX(rank) = buf[z] + offset.X * TILE;
        HEROY(rank) = buf[z + 1] + offset.Y * TILE;
        HERODIR(rank) = buf[z + 2];
    }
    SHOW_LOAD_INDEX(z, "globals low", 1);
    // GLOBAL holds just the low half until the high table is read further down; nothing in between
    // may use these values as finished.
    for (int32_t i = 0; i <= LAST_LOW_HIGH_GLOBAL; i++) GLOBAL[i] = buf[z + i] & 0xFFFF;
    z += LAST_LOW_HIGH_GLOBAL + 1;
    SHOW_LOAD_INDEX(z, "vstate", 1);
    load_vehicle(slot, buf, z);
    z += 22;
    SHOW_LOAD_INDEX(z, "picpal magic", 1);
    const bool pictures = buf[z] == PICPAL_MAGIC;
    z++;
    SHOW_LOAD_INDEX(z, "picpalwep", 1);
    if (pictures) {
        for (int32_t i = 0; i < PARTY_SLOTS; i++) {
            HEROSTATE& h = GAM.HERO[i];
            const int32_t at = z + 6 * i;
            h.BATTLE_PIC = buf[at];
            h.BATTLE_PAL = buf[at + 1];
            h.DEF_WEP = buf[at + 2];
            h.PIC = buf[at + 3];
            h.PAL = buf[at + 4];
        }
    }
    // Advances even when no pictures were taken, since the global tables behind these words are
    // found through z.
    z += 6 * PARTY_SLOTS;
    SHOW_LOAD_INDEX(z, "hbit magic", 1);
    z++;
    SHOW_LOAD_INDEX(z, "hbits", 1);
    z += 5 * PARTY_SLOTS;
    SHOW_LOAD_INDEX(z, "global high", 1);
    for (int32_t i = 0; i <= LAST_LOW_HIGH_GLOBAL; i++) GLOBAL[i] = combine(buf[z + i], GLOBAL[i]);
    z += LAST_LOW_HIGH_GLOBAL + 1;
    SHOW_LOAD_INDEX(z, "global ext", 1);
    for (int32_t g = LAST_LOW_HIGH_GLOBAL + 1; g <= LAST_OLD_GLOBAL; g++, z += 2) GLOBAL[g] = combine(buf[z + 1], buf[z]);
    SHOW_LOAD_INDEX(z, "inv 16bit ext", 1);
    if (mode == 1) LOADINVENTORY16BIT(INVENTORY, z, buf, 100, 599);
    return pictures;
}

}  // namespace

// Has no effect and takes the position by value, so the calls in the loaders serve as section
// labels and cannot move z.
void SHOW_LOAD_INDEX(int32_t, const std::string&, int32_t) {}

std::string OLD_LOADGAME(int32_t slot) {
    Record buf = read_record(slot, 0, true);
    const int32_t version = buf[0];
    // Both refusals come before any game state is changed. An empty result string means the load
    // went through.
    if (version == 0) return "Save slot is empty";
    if (version != 2 && version != 3) return "Unsupported or corrupt (SAV version " + std::to_string(version) + ")";
    DEBUGINFO("loading from slot " + std::to_string(slot) + " of old " + OLD_SAVEFILE);
    // Has to be set before the offset is asked for here and in both record loaders, which read
    // GAM.MAP.ID again.
    GAM.MAP.ID = checked_map(buf[1]);
    const XYPAIR offset = LOAD_MAP_POS_SAVE_OFFSET(GAM.MAP.ID);
    HEROX(0) = buf[2] + offset.X * TILE;
    HEROY(0) = buf[3] + offset.Y * TILE;
    HERODIR(0) = buf[4];
    GAM.RANDOM_BATTLE_COUNTDOWN = buf[5];
    MAPX = buf[7];
    MAPY = buf[8];
    GOLD = STR2INT(old_text(buf, 9, 25), 0);
    int32_t mode = 0;
    load_record_a(slot, buf, mode);
    // Record A is finished with by now, so the buffer is reused; mode is the one thing carried
    // over to record B.
    buf = read_record(slot, 1, true);
    const bool pictures = load_record_b(slot, buf, mode);
    REBUILD_INVENTORY_CAPTIONS(INVENTORY);
    if (version == 2) GEN[genVersion] = 3;
    HERODEF def;
    for (int32_t i = 0; i < PARTY_SLOTS; i++) {
        HEROSTATE& h = GAM.HERO[i];
        if (h.ID < 0) continue;
        LOADHERODATA(def, h.ID);
        h.RENAME_ON_STATUS = XREADBIT(def.BITS, 25);
        if (!pictures) {
            h.BATTLE_PIC = def.SPRITE;
            h.BATTLE_PAL = def.SPRITE_PAL;
            h.PIC = def.WALK_SPRITE;
            h.PAL = def.WALK_SPRITE_PAL;
            h.DEF_WEP = def.DEF_WEAPON + 1;
        }
        for (int32_t e = 0; e < std::clamp(GEN[genNumElements], 0, MAX_ELEMENTS); e++) h.ELEMENTALS[e] = def.ELEMENTALS[e];
        h.HAND_POS[0] = def.HAND_POS[0];
        h.HAND_POS[1] = def.HAND_POS[1];
        h.HAND_POS_OVERRIDDEN = YES;
    }
    // The format stores no base stats.
    for (int32_t i = 0; i < PARTY_SLOTS; i++) COMPUTE_HERO_BASE_STATS_FROM_MAX(i);
    return "";
}

void OLD_LOADGLOBALVARS(int32_t slot, int32_t first, int32_t last) {
    // After the clamping a range such as 5000 to 6000 is 5000 to 4095, and no loop below runs.
    first = std::max(first, 0);
    last = std::min(last, LAST_OLD_GLOBAL);
    if (slot < 0 || !ISFILE(OLD_SAVEFILE)) return;
    int32_t fh = 0;
    if (OPENFILE(OLD_SAVEFILE, FOR_BINARY | ACCESS_READ, fh) != 0) return;
    const int64_t base = SLOT_BYTES * slot + 1;  // READSHORT counts bytes from 1
    if (first <= LAST_LOW_HIGH_GLOBAL) {
        const int32_t upto = std::min(LAST_LOW_HIGH_GLOBAL, last);
        // Global 10 has its low half at base + 40046 and its high half at base + 43046. The low
        // pass runs first since the second pass combines with what it left in GLOBAL.
        for (int32_t i = first; i <= upto; i++) GLOBAL[i] = READSHORT(fh, base + GLOBALS_LOW_AT + 2 * i) & 0xFFFF;
        for (int32_t i = first; i <= upto; i++) GLOBAL[i] = combine(READSHORT(fh, base + GLOBALS_HIGH_AT + 2 * i), GLOBAL[i]);
    }
    if (last > LAST_LOW_HIGH_GLOBAL) {
        const int32_t h = std::max(LAST_LOW_HIGH_GLOBAL + 1, first);
        for (int32_t g = h; g <= last; g++) {
            // GLOBALS_EXT_AT is where a pair for global 0 would lie, so g is used as it is: 40976
            // + 4 * 1025 = 45076, the first byte behind the high table (43026 + 2 * 1025).
            const int64_t at = base + GLOBALS_EXT_AT + 4 * int64_t{g};
            GLOBAL[g] = combine(READSHORT(fh, at + 2), READSHORT(fh, at));
        }
    }
    file_close(fh);
}

void OLD_GET_SAVE_SLOT_PREVIEW(int32_t slot, SAVESLOTPREVIEW& pv) {
    Record buf = read_record(slot, 0, false);
    // Version 3 alone is previewed. For any other value the remaining fields of pv are left as
    // they were.
    if (buf[0] != 3) {
        pv.VALID = NO;
        return;
    }
    pv.VALID = YES;
    pv.CUR_MAP = buf[1];
    for (int32_t i = 0; i < 4; i++) {
        // 3305 is where the stats section of load_record_a starts, and 2763 and 11259 below are
        // its heroes and names. These fixed positions must agree with the running z there.
        const int32_t at = 3305 + STATS_WORDS * i;
        HEROSTATE& h = pv.HERO[i];
        for (int32_t j = 0; j < STAT_COUNT; j++) {
            h.STAT.CUR.STA(j) = buf[at + j];
            h.STAT.MAX.STA(j) = buf[at + 14 + j];
        }
        h.LEV = buf[at + 12];
    }
    pv.PLAYTIME = PLAYTIME(buf[34 + genDays], buf[34 + genHours], buf[34 + genMinutes]);
    pv.LEADER_NAME.clear();
    bool leader = false;
    for (int32_t i = 0; i < 4; i++) {
        // Kept in the stored form, one above the hero id with 0 for empty, so it is reduced by 1
        // before each definition lookup.
        pv.HERO_ID[i] = buf[2763 + i];
        if (leader || pv.HERO_ID[i] < 1) continue;
        pv.LEADER_NAME = old_text(buf, 11259 + NAME_WORDS * i, 16, 254);
        pv.LEADER_LEV = pv.HERO[i].LEV;
        leader = true;
    }
    buf = read_record(slot, 1, false);
    const bool pictures = buf[6060] == PICPAL_MAGIC;
    HERODEF def;
    for (int32_t i = 0; i < 4; i++) {
        HEROSTATE& h = pv.HERO[i];
        if (pictures) {
            const int32_t at = 6061 + 6 * i;
            h.BATTLE_PIC = buf[at];
            h.BATTLE_PAL = buf[at + 1];
            h.DEF_WEP = buf[at + 2];
            h.PIC = buf[at + 3];
            h.PAL = buf[at + 4];
        } else if (pv.HERO_ID[i] >= 1) {
            if (!hero_exists(pv.HERO_ID[i] - 1)) {
                warn_old(slot, "invalid hero id " + std::to_string(pv.HERO_ID[i] - 1) + " in party slot " +
                                   std::to_string(i));
                continue;
            }
            LOADHERODATA(def, pv.HERO_ID[i] - 1);
            h.BATTLE_PIC = def.SPRITE;
            h.BATTLE_PAL = def.SPRITE_PAL;
            h.PIC = def.WALK_SPRITE;
            h.PAL = def.WALK_SPRITE_PAL;
            h.DEF_WEP = def.DEF_WEAPON + 1;
        }
    }
}

bool OLD_SAVE_SLOT_USED(int32_t slot) {
    if (slot < 0 || !ISFILE(OLD_SAVEFILE)) return false;
    // File positions count from 1 here, so slot 2 has its version word at byte 120001.
    return READSHORT(OLD_SAVEFILE, SLOT_BYTES * slot + 1) == 3;
}

int32_t OLD_COUNT_USED_SAVE_SLOTS() {
    int32_t count = 0;
    for (int32_t slot = 0; slot < 4; slot++) count += read_record(slot, 0, false)[0] == 3 ? 1 : 0;
    return count;
}

void OLD_ERASE_SAVE_SLOT(int32_t slot) {
    if (slot < 0 || !FILEISREADABLE(OLD_SAVEFILE)) return;
    int32_t fh = 0;
    if (OPENFILE(OLD_SAVEFILE, FOR_BINARY | ACCESS_READ, fh) != 0) return;
    // The length is taken through a read-only handle first, so that a slot the file does not reach
    // is left alone instead of the write extending the file.
    const int64_t len = file_lof(fh);
    file_close(fh);
    if (len <= SLOT_BYTES * slot) return;
    if (OPENFILE(OLD_SAVEFILE, FOR_BINARY | ACCESS_READ_WRITE, fh) != 0) {
        DEBUG("Couldn't erase slot " + std::to_string(slot) + " of " + OLD_SAVEFILE);
        return;
    }
    // Clearing the version word is enough: 0 is what the loader calls empty. The rest of the
    // slot's data stays in the file.
    WRITESHORT(fh, SLOT_BYTES * slot + 1, int16_t{0});
    file_close(fh);
}
