// The save system: where a game's slots live, which format a slot operation
// uses, globals-only saves and the queries on a stored slot.
#include "game/savegame.h"

#include <algorithm>
#include <vector>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "game/game.h"
#include "game/moresubs.h"
#include "game/savegame_internal.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/items.h"
#include "gamedata/opengame.h"
#include "script/oldzvinterpreter.h"
#include "storage/reloadext.h"

using RELOAD::NODE;
using namespace savegame;

std::string SAVEDIR;
std::string OLD_SAVEFILE;
int32_t CURRENT_SAVE_SLOT = -1;
std::string CURRENT_SAVE_PREFIX;

namespace {

// Global ids a range of the scripts may name, held to the table.
int32_t first_global(int32_t first) { return std::max(first, 0); }
int32_t last_global(int32_t last) { return std::min(last, MAX_GLOBAL); }

bool prefix_has_path(const std::string& prefix) { return prefix != TRIMPATH(prefix); }

// Labels the warnings of one document read or write; cleared on leaving.
class CurrentSlot {
  public:
    CurrentSlot(int32_t slot, const std::string& prefix = "") {
        CURRENT_SAVE_SLOT = slot;
        CURRENT_SAVE_PREFIX = prefix;
    }
    ~CurrentSlot() {
        CURRENT_SAVE_SLOT = -1;
        CURRENT_SAVE_PREFIX.clear();
    }
    CurrentSlot(const CurrentSlot&) = delete;
    CurrentSlot& operator=(const CurrentSlot&) = delete;
};

// A name that FIXFILENAME leaves empty or that is only dots would put the
// saves in the folder itself or above it.
bool usable_save_name(const std::string& name) {
    return name.find_first_not_of('.') != std::string::npos;
}

// Test play leaves nothing beside the author's game until the first save:
// the save folder is made then rather than when the game starts.
void make_save_folder_for_test_play() {
    if (RUNNING_AS_SLAVE && !ISDIR(SAVEDIR)) MAKEDIR(SAVEDIR);
}

// The slot's document, or null (quietly when there is no file).
RELOAD::DocPtr load_slot(int32_t slot, const std::string& prefix, int32_t options) {
    return RELOAD::DocPtr(RELOAD::LOADDOCUMENT(SAVE_SLOT_FILE(slot, prefix), options | RELOAD::OPTIGNOREMISSING));
}

NODE* party_slot(NODE* saveroot, int32_t slot) {
    return RELOAD::EXT::NODEBYPATH(saveroot, "/party/slot[" + std::to_string(slot) + "]");
}

// Holds v at the nearer end of lo..hi, saying so when it was outside.
void hold(int32_t& v, int32_t lo, int32_t hi, const std::string& what) {
    if (v >= lo && v <= hi) return;
    const int32_t held = v < lo ? lo : hi;
    warn("loadgame", what + " " + std::to_string(v) + " lies outside " + std::to_string(lo) + ".." +
                         std::to_string(hi) + ", held at " + std::to_string(held));
    v = held;
}

// A save is outside input. A number it brings that its format gives a
// range (a facing, a level, the attacks of the spell lists, the item kept as
// a default weapon, the items carried and how many of one a slot holds; of
// the vehicle the older file carries, its set of random battles and what
// its buttons do) is held at the nearer end of that range, once, when a
// load of either format is done. Heroes, items worn, vehicles and vehicle
// NPC instances that the game lacks are refused as they are read; the rest
// is taken as it stands, and play computes with it without overflow.
void hold_loaded_numbers_in_range(bool older) {
    for (int32_t rank = 0; rank < 4; rank++)
        hold(HERODIR(rank), 0, 3, "caterpillar rank " + std::to_string(rank) + " facing");
    const int32_t last_item = std::max(GEN[genLastItem], 0);
    const int32_t last_attack = std::max(GEN[genLastAttack], 0);
    for (int32_t slot = 0; slot < PARTY_SLOTS; slot++) {
        HEROSTATE& h = GAM.HERO[slot];
        const std::string hero = "hero slot " + std::to_string(slot);
        hold(h.LEV, 0, INT32_MAX, hero + " level");
        for (int32_t list = 0; list < 4; list++)
            for (int32_t s = 0; s < static_cast<int32_t>(std::size(h.SPELLS[list])); s++)
                hold(h.SPELLS[list][s], 0, last_attack + 1,
                     hero + " spell list " + std::to_string(list) + " slot " + std::to_string(s) + " attack + 1");
        hold(h.DEF_WEP, 0, last_item + 1, hero + " default weapon + 1");
    }
    bool captions = false;
    ItemRecordsHeld items;  // each item's stack size read once
    for (int32_t i = 0; i < INVENTORY_SLOTS; i++) {
        INVENTSLOT& s = INVENTORY[i];
        if (s.USED == NO) continue;
        const int32_t id = s.ID, num = s.NUM;
        hold(s.ID, 0, last_item, "inventory slot " + std::to_string(i) + " item");
        // A damaged game's stack size may be below 1 too: a slot holds at least one.
        hold(s.NUM, 1, std::max(GET_ITEM_STACK_SIZE(s.ID), 1), "inventory slot " + std::to_string(i) + " count");
        captions = captions || s.ID != id || s.NUM != num;
    }
    if (captions) REBUILD_INVENTORY_CAPTIONS(INVENTORY);
    // Only the older file carries the vehicle's data; the document's comes
    // from the game, whose numbers play reads as they stand.
    if (older && VSTATE.ACTIVE != NO) {
        hold(VSTATE.DAT.RANDOM_BATTLES, -1, 255, "vehicle random battle set");
        hold(VSTATE.DAT.USE_BUTTON, -2, INT32_MAX, "vehicle use button");
        hold(VSTATE.DAT.MENU_BUTTON, -2, INT32_MAX, "vehicle menu button");
    }
}

}  // namespace

// ---- The reading convention ----------------------------------------------------------------

namespace savegame {

void warn(const char* routine, const std::string& text, int line) {
    RSAV_WARN("savegame:" + std::to_string(line) + ", in " + routine + ": " + text);
}

void read_children(NODE* node, const char* routine, const char* label, std::span<const Rule> rules, int line) {
    // One bit a rule: the readers know at most a few dozen names a level.
    uint64_t seen = 0;
    for (NODE* ch = node ? RELOAD::FIRSTCHILD(node) : nullptr; ch; ch = RELOAD::NEXTSIBLING(ch)) {
        const std::string_view name = ch->NAME ? std::string_view(ch->NAME) : std::string_view();
        size_t i = 0;
        while (i < rules.size() && rules[i].name != name) i++;
        if (i == rules.size()) {
            warn(routine, std::string("unexpected node ") + label + std::string(name), line);
            continue;
        }
        seen |= uint64_t{1} << i;
        if (rules[i].handle) rules[i].handle(ch);
    }
    for (size_t i = 0; i < rules.size(); i++) {
        const Rule& r = rules[i];
        if ((seen >> i) & 1 || (r.need != Need::required && r.need != Need::defaulted)) continue;
        if (r.need == Need::required)
            warn(routine, std::string("Did not see expected node ") + label + std::string(r.name), line);
        if (r.handle) r.handle(nullptr);
    }
}

int32_t child_int(NODE* node, std::string_view name, int32_t missing) {
    return static_cast<int32_t>(RELOAD::GETCHILDNODEINT(node, name, missing));
}

}  // namespace savegame

void RSAV_WARN(const std::string& s) {
    DEBUG("Save slot " + CURRENT_SAVE_PREFIX + std::to_string(CURRENT_SAVE_SLOT) + ": " + s);
}

// ---- The save folder -----------------------------------------------------------------------

std::string SAVE_SLOT_FILE(int32_t slot, const std::string& prefix) {
    return SAVEDIR + "/" + prefix + std::to_string(slot) + ".rsav";
}

std::string FALLBACK_SAVE_LOCATION(const std::string& savename) {
    if (savename.empty()) return PREFSDIR + "/";
    const std::string folder =
        FIND_FILE_ANYCASE(TRIM_TRAILING_SLASHES(SETTINGS_DIR) + "/" + savename, 2);
    if (!ISDIR(folder)) MAKEDIR(folder);
    return folder + "/";
}

void INIT_SAVE_SYSTEM() {
    std::string gamefolder = TRIMFILENAME(TRIM_TRAILING_SLASHES(SOURCERPG));
    if (!gamefolder.empty()) gamefolder += "/";
    std::string savename =
        FIXFILENAME(RELOAD::GETSTRING(RELOAD::EXT::NODEBYPATH(GET_GENERAL_RELD(), "/saved_games/savename")));
    if (!usable_save_name(savename)) savename = TRIMEXTENSION(TRIMPATH(TRIM_TRAILING_SLASHES(SOURCERPG)));
    OLD_SAVEFILE = gamefolder + savename + ".sav";
    if (DIRISWRITEABLE(gamefolder)) {
        SAVEDIR = FIND_FILE_ANYCASE(gamefolder + savename + ".saves", 2);
    } else {
        SAVEDIR = FALLBACK_SAVE_LOCATION(savename) + "saves";
    }
    if (!RUNNING_AS_SLAVE && !ISDIR(SAVEDIR)) MAKEDIR(SAVEDIR);
    DEBUGINFO("savedir: " + SAVEDIR);
}

// ---- Saving and loading --------------------------------------------------------------------

namespace {

// A slot write that failed (its rename refused, say) leaves the slot as it
// was and nothing beside it: the writer keeps the new data in its ".tmp"
// file, which in a save folder would only lie there unread.
void forget_unsaved(const std::string& slot_file) {
    SAFEKILL(slot_file + ".tmp");
}

}  // namespace

bool SAVEGAME(int32_t slot, const std::string& prefix) {
    if (prefix_has_path(prefix)) {
        debugc(errShowBug, "SAVEGAME: Not allowed to include path in save prefix!");
        return false;
    }
    const std::string slotname = prefix + std::to_string(slot);
    DEBUGINFO("Saving in slot " + slotname);
    const std::string file = SAVE_SLOT_FILE(slot, prefix);
    bool saved = false;
    std::string reason;
    make_save_folder_for_test_play();
    if (!ISDIR(SAVEDIR)) {
        reason = "the save folder " + SAVEDIR + " does not exist";
    } else {
        CurrentSlot current(slot, prefix);
        RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
        if (doc) {
            RELOAD::SETROOTNODE(doc.get(), RELOAD::CREATENODE(doc.get(), "rsav"));
            GAMESTATE_TO_RELOAD(RELOAD::DOCUMENTROOT(doc.get()));
            saved = RELOAD::SERIALIZEBIN(file, doc.get());
            if (!saved) forget_unsaved(file);
        }
        reason = "could not write " + file;
    }
    if (!saved) {
        debugc(errShowError, "Couldn't save in slot " + slotname + ": " + reason);
        return false;
    }
    if (prefix.empty() && slot >= 0 && slot <= LAST_SAVE_SLOT) LASTSAVESLOT = slot + 1;
    return true;
}

std::string NEW_LOADGAME(int32_t slot, const std::string& prefix) {
    if (prefix_has_path(prefix)) return "loadgame: save slot prefix is not allowed to include path";
    const std::string file = SAVE_SLOT_FILE(slot, prefix);
    RELOAD::DocPtr doc(RELOAD::LOADDOCUMENT(file, RELOAD::OPTNODELAY));
    if (!doc || !RELOAD::DOCUMENTROOT(doc.get())) return "Save file couldn't be opened or is corrupt: " + file;
    CurrentSlot current(slot, prefix);
    GAMESTATE_FROM_RELOAD(RELOAD::DOCUMENTROOT(doc.get()));
    return "";
}

bool LOADGAME(int32_t slot, const std::string& prefix) {
    DEBUGINFO("Loading save slot " + prefix + std::to_string(slot));
    if (prefix.empty() && slot >= 0 && slot <= LAST_SAVE_SLOT + 1) LASTSAVESLOT = slot + 1;
    std::string err = "Save slot empty";
    bool older = false;
    if (KEYVAL(scShift) == 0 && ISFILE(SAVE_SLOT_FILE(slot, prefix))) {
        err = NEW_LOADGAME(slot, prefix);
    } else if (prefix.empty()) {
        err = OLD_LOADGAME(slot);
        older = true;
    }
    if (err.empty()) {
        CurrentSlot current(slot, prefix);
        hold_loaded_numbers_in_range(older);
        return true;
    }
    debugc(errShowError, "Couldn't load save slot " + prefix + std::to_string(slot) + ": " + err);
    return false;
}

// ---- Slot queries --------------------------------------------------------------------------

bool NEW_SAVE_SLOT_USED(int32_t slot, const std::string& prefix) {
    if (prefix_has_path(prefix)) {
        VISIBLE_DEBUG("save_slot_used: save slot prefix may not include path");
        return false;
    }
    RELOAD::DocPtr doc = load_slot(slot, prefix, RELOAD::OPTNONE);
    return doc && RELOAD::GETCHILDBYNAME(RELOAD::DOCUMENTROOT(doc.get()), "ver");
}

bool SAVE_SLOT_USED(int32_t slot, const std::string& prefix) {
    if (NEW_SAVE_SLOT_USED(slot, prefix)) return true;
    return prefix.empty() && OLD_SAVE_SLOT_USED(slot);
}

int32_t NEW_COUNT_USED_SAVE_SLOTS() {
    int32_t count = 0;
    for (int32_t slot = 0; slot <= LAST_SAVE_SLOT + 1; slot++) count += NEW_SAVE_SLOT_USED(slot) ? 1 : 0;
    return count;
}

int32_t COUNT_USED_SAVE_SLOTS() {
    const int32_t count = NEW_COUNT_USED_SAVE_SLOTS();
    return count >= 1 ? count : OLD_COUNT_USED_SAVE_SLOTS();
}

void GET_SAVE_SLOT_PREVIEW(int32_t slot, SAVESLOTPREVIEW& pv) {
    if (NEW_SAVE_SLOT_USED(slot)) {
        NEW_GET_SAVE_SLOT_PREVIEW(slot, pv);
    } else {
        OLD_GET_SAVE_SLOT_PREVIEW(slot, pv);
    }
}

void NEW_GET_SAVE_SLOT_PREVIEW(int32_t slot, SAVESLOTPREVIEW& pv) {
    CurrentSlot current(slot);
    pv.VALID = NO;
    RELOAD::DocPtr doc = load_slot(slot, "", RELOAD::OPTNONE);
    NODE* root = doc ? RELOAD::DOCUMENTROOT(doc.get()) : nullptr;
    if (!root || !RELOAD::GETCHILDBYNAME(root, "ver")) return;
    pv.VALID = YES;
    NODE* map = RELOAD::EXT::NODEBYPATH(root, "/state/current_map");
    if (!map) warn("new_get_save_slot_preview", "Expected node parent:/state/current_map missing");
    pv.CUR_MAP = int_of(map);
    bool leader = false;
    for (int32_t i = 0; i < 4; i++) {
        pv.HERO_ID[i] = 0;
        NODE* sl = party_slot(root, i);
        NODE* id = RELOAD::GETCHILDBYNAME(sl, "id");
        if (!id) continue;
        // The load refuses a hero the game lacks: the preview shows the party it gives.
        const int64_t hero = RELOAD::GETINTEGER(id);
        if (hero < 0 || hero > GEN[genLastHero]) continue;
        pv.HERO_ID[i] = static_cast<int32_t>(hero) + 1;
        if (!leader) {
            pv.LEADER_NAME = RELOAD::GETCHILDNODESTR(sl, "name");
            pv.LEADER_LEV = child_int(sl, "lev");
            leader = true;
        }
        HEROSTATE& h = pv.HERO[i];
        h.LEV = child_int(sl, "lev");
        for (int32_t j = 0; j < STAT_COUNT; j++) {
            NODE* stat = RELOAD::EXT::NODEBYPATH(sl, "/stats/stat[" + std::to_string(j) + "]");
            if (!stat) continue;
            h.STAT.CUR.STA(j) = child_int(stat, "cur");
            h.STAT.MAX.STA(j) = child_int(stat, "max");
        }
        h.DEF_WEP = child_int(sl, "def_wep");
        NODE* battle = RELOAD::GETCHILDBYNAME(sl, "in_battle");
        h.BATTLE_PIC = child_int(battle, "pic");
        h.BATTLE_PAL = child_int(battle, "pal");
        NODE* walk = RELOAD::GETCHILDBYNAME(sl, "walkabout");
        h.PIC = child_int(walk, "pic");
        h.PAL = child_int(walk, "pal");
    }
    NODE* playtime = RELOAD::EXT::NODEBYPATH(root, "/state/playtime");
    pv.PLAYTIME = PLAYTIME(child_int(playtime, "days"), child_int(playtime, "hours"), child_int(playtime, "minutes"));
}

void ERASE_SAVE_SLOT(int32_t slot) {
    SAFEKILL(SAVE_SLOT_FILE(slot));
    OLD_ERASE_SAVE_SLOT(slot);
}

// ---- Globals-only saves --------------------------------------------------------------------

void LOADGLOBALVARS(int32_t slot, int32_t first, int32_t last) {
    for (int32_t i = first_global(first); i <= last_global(last); i++) GLOBAL[i] = 0;
    if (KEYVAL(scShift) != 0) {
        OLD_LOADGLOBALVARS(slot, first, last);
    } else if (ISFILE(SAVE_SLOT_FILE(slot))) {
        NEW_LOADGLOBALVARS(slot, first, last);
    } else {
        OLD_LOADGLOBALVARS(slot, first, last);
    }
}

void NEW_LOADGLOBALVARS(int32_t slot, int32_t first, int32_t last) {
    RELOAD::DocPtr doc = load_slot(slot, "", RELOAD::OPTNONE);
    if (!doc) return;
    CurrentSlot current(slot);
    GAMESTATE_GLOBALS_FROM_RELOAD(RELOAD::GETCHILDBYNAME(RELOAD::DOCUMENTROOT(doc.get()), "script"), first, last);
}

void SAVEGLOBALVARS(int32_t slot, int32_t first, int32_t last) {
    CurrentSlot current(slot);
    const std::string file = SAVE_SLOT_FILE(slot);
    RELOAD::DocPtr doc;
    if (ISFILE(file)) {
        doc.reset(RELOAD::LOADDOCUMENT(file, RELOAD::OPTNODELAY));
        // A damaged file is kept as it is rather than replaced by the globals alone.
        if (!doc || !RELOAD::DOCUMENTROOT(doc.get())) {
            DEBUG("SAVEGLOBALVARS: " + file + " could not be read; nothing written");
            return;
        }
    } else {
        DEBUGINFO("Save file missing: " + file);
        DEBUGINFO("generating a globals-only file");
        doc.reset(RELOAD::CREATEDOCUMENT());
        if (!doc) return;
        RELOAD::SETROOTNODE(doc.get(), RELOAD::CREATENODE(doc.get(), "rsav"));
        RELOAD::SETCHILDNODE(RELOAD::SETCHILDNODE(RELOAD::DOCUMENTROOT(doc.get()), "script"), "globals");
    }
    // A file without "script" gains one, so that the globals are not lost.
    NODE* script = RELOAD::GETORCREATECHILD(RELOAD::DOCUMENTROOT(doc.get()), "script");
    GAMESTATE_GLOBALS_TO_RELOAD(script, first, last);
    make_save_folder_for_test_play();
    if (!RELOAD::SERIALIZEBIN(file, doc.get())) forget_unsaved(file);
}

// ---- Queries on a stored slot --------------------------------------------------------------

NODE* SAVESLOT_QUICK_ROOT_NODE(int32_t saveslot) {
    if (saveslot < 0 || saveslot > LAST_SAVE_SLOT) {
        DEBUG("saveslot_quick_load_node: called on invalid save slot " + std::to_string(saveslot));
        return nullptr;
    }
    RELOAD::DocPtr doc = load_slot(saveslot, "", RELOAD::OPTNONE);
    return doc ? RELOAD::DOCUMENTROOT(doc.release()) : nullptr;
}

int32_t SAVESLOT_HERO_ID_BY_SLOT(NODE* saveroot, int32_t slot) {
    NODE* id = RELOAD::GETCHILDBYNAME(party_slot(saveroot, slot), "id");
    return id ? int_of(id) : -1;
}

std::string SAVESLOT_HERO_NAME_BY_SLOT(NODE* saveroot, int32_t slot) {
    NODE* sl = party_slot(saveroot, slot);
    if (!RELOAD::GETCHILDBYNAME(sl, "id")) return "";
    return RELOAD::GETCHILDNODESTR(sl, "name");
}

int32_t SAVESLOT_FINDHERO(NODE* saveroot, int32_t id) {
    for (int32_t slot = 0; slot < PARTY_SLOTS; slot++)
        if (SAVESLOT_HERO_ID_BY_SLOT(saveroot, slot) == id) return slot;
    return -1;
}

int32_t SAVESLOT_RANK_TO_PARTY_SLOT(NODE* saveroot, int32_t rank) {
    int32_t count = -1;
    for (int32_t slot = 0; slot < 4; slot++) {
        if (SAVESLOT_HERO_ID_BY_SLOT(saveroot, slot) >= 0) count++;
        if (count == rank) return slot;
    }
    return -1;
}

int32_t SAVESLOT_GLOBAL(NODE* saveroot, int32_t global_id) {
    return int_of(RELOAD::EXT::NODEBYPATH(saveroot, "/script/globals/global[" + std::to_string(global_id) + "]/int"));
}

std::string SAVESLOT_PLOTSTR(NODE* saveroot, int32_t string_id) {
    return RELOAD::GETSTRING(RELOAD::EXT::NODEBYPATH(saveroot, "/script/strings/string[" + std::to_string(string_id) + "]/str"));
}
