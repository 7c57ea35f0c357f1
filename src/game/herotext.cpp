// Hero and item texts of the slice-based screens.
#include "game/herotext.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/debuglog.h"
#include "foundation/util.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/itemscreen.h"
#include "gamedata/gamestrings.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/loading.h"
#include "gamedata/textformat.h"
#include "slices/slices.h"
#include "storage/reload.h"

namespace {

constexpr int32_t LEVELMP_LEVELS = 8;
constexpr int32_t LIST_TYPE_LEVEL_MP = 1;

// Indexed by stat number, so the order must match the one STA() uses. The names are also the
// prefixes of the codes in EXPANDTEXTHEROSLOT.
const std::array<const char*, STAT_COUNT> STAT_CODE_NAMES = {
    "HP", "MP", "ATK", "AIM", "DEF", "DODGE", "MAGIC", "WILL", "SPEED", "CTR", "FOCUS", "HITX"};

std::string upper(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Gives null for a null pointer, a slot out of range or an empty slot (ID below 0), so callers
// need only one test.
const HEROSTATE* party_hero(void* slot_ptr) {
    if (!slot_ptr) return nullptr;
    const int32_t slot = *static_cast<int32_t*>(slot_ptr);
    if (slot < 0 || slot >= PARTY_SLOTS || GAM.HERO[slot].ID < 0) return nullptr;
    return &GAM.HERO[slot];
}

bool filled_slot(int32_t slot) {
    return slot >= 0 && slot < INVENTORY_SLOTS && INVENTORY[slot].USED != NO;
}

// The plank's slot: its first extra integer; -1 without a plank.
int32_t plank_slot(const Slice* plank) {
    return plank ? plank->Extra[0] : -1;
}

// "LMP" in capitals and a decimal 1..8; 0 otherwise.
int32_t lmp_level(const std::string& code) {
    if (code.size() < 4 || code.compare(0, 3, "LMP") != 0) return 0;
    int32_t n = 0;
    for (size_t i = 3; i < code.size(); i++) {
        // The test on n stops long numbers before they can overflow: "LMP100" reaches 10 and is
        // refused at the next digit. "LMP3" gives 3, "LMP08" gives 8, and "LMP0" and "LMP9" give
        // 0.
        if (code[i] < '0' || code[i] > '9' || n > LEVELMP_LEVELS) return 0;
        n = n * 10 + (code[i] - '0');
    }
    return n >= 1 && n <= LEVELMP_LEVELS ? n : 0;
}

// The discard question of the trash button for the picked-up slot.
std::string discard_text(int32_t slot) {
    // The slot must be a valid index, which the caller checks with filled_slot. Trailing blanks,
    // such as those of a hidden count, are cut so that the "!" follows the text directly.
    const INVENTSLOT& s = INVENTORY[slot];
    std::string name = READITEMNAME(s.ID) + INVENTORY_SLOT_NUMBER_STR(s);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const std::string discard = READGLOBALSTRING(41, "Discard", 10);
    if (ITEM_CAN_BE_DISCARDED(s.ID)) return discard + " " + name;
    return READGLOBALSTRING(42, "Cannot", 10) + " " + discard + " " + name + "!";
}

}  // namespace

// ---- Callbacks ----------------------------------------------------------------------------------

void EXPANDTEXTHEROSLOT(const std::string& code, std::string& insert, void* arg0, void*, void*) {
    const HEROSTATE* hero = party_hero(arg0);
    // For an empty slot or an unknown code, insert keeps what the caller put in it.
    if (!hero) return;
    const std::string key = upper(code);
    const int32_t slot = *static_cast<int32_t*>(arg0);
    if (key == "HERONAME") insert = hero->NAME;
    else if (key == "LEVLABEL") insert = READGLOBALSTRING(43, "Level", 10);
    else if (key == "LEV") insert = std::to_string(hero->LEV);
    else if (key == "EXPLABEL") insert = READGLOBALSTRING(33, "Experience", 10);
    else if (key == "EXPCUR") insert = std::to_string(hero->EXP_CUR);
    else if (key == "EXPNEXT") insert = std::to_string(hero->EXP_NEXT);
    else if (key == "EXPNEED") insert = std::to_string(int64_t{hero->EXP_NEXT} - hero->EXP_CUR);
    else if (key == "FORNEXT") insert = READGLOBALSTRING(47, "for next", 10);
    else if (key == "LEVMPLABEL") insert = READGLOBALSTRING(160, "Level MP", 20);
    else if (key == "ELEMENTS") insert = GET_ELEMENTAL_INFO_TEXT(slot);
    else if (key == "MONEY") insert = std::to_string(GOLD);
    else if (key == "MONEYLABEL") insert = READGLOBALSTRING(32, "$", 10);
    for (int32_t s = 0; s < STAT_COUNT; s++) {
        const std::string name = STAT_CODE_NAMES[s];
        // A code is a stat name plus a suffix: "HPCUR" splits into "HP" and "CUR". The remainder
        // must match one of the four suffixes exactly, so sharing the first letters is not enough.
        // A stat hidden for this hero leaves insert as it was.
        if (key.compare(0, name.size(), name) != 0) continue;
        const std::string rest = key.substr(name.size());
        if (rest != "LABEL" && rest != "CUR" && rest != "MAX" && rest != "BASE") continue;
        if (SHOULD_HIDE_HERO_STAT(hero->ID, s)) continue;
        if (rest == "LABEL") insert = s < static_cast<int32_t>(STATNAMES.size()) ? STATNAMES[s] : "";
        else if (rest == "CUR") insert = std::to_string(hero->STAT.CUR.STA(s));
        else if (rest == "MAX") insert = std::to_string(hero->STAT.MAX.STA(s));
        else insert = std::to_string(hero->STAT.BASE.STA(s));
    }
    // Takes the code as written and not the capitalised key, so "LMP" must be in capitals here.
    // Levels count from 1 and the array from 0: "LMP3" reads LEVELMP[2].
    if (const int32_t lev = lmp_level(code)) insert = std::to_string(hero->LEVELMP[lev - 1]);
}

// The stat comes from arg1, so the codes here are the bare suffixes, such as "CUR" and not
// "HPCUR". A null pointer or a stat out of range leaves insert unchanged.
void EXPANDTEXTHEROSLOTSTAT(const std::string& code, std::string& insert, void* arg0, void* arg1, void*) {
    const HEROSTATE* hero = party_hero(arg0);
    if (!hero || !arg1) return;
    const int32_t stat = *static_cast<int32_t*>(arg1);
    if (stat < 0 || stat >= STAT_COUNT) return;
    const std::string key = upper(code);
    if (key == "LABEL") insert = stat < static_cast<int32_t>(STATNAMES.size()) ? STATNAMES[stat] : "";
    else if (key == "CUR") insert = std::to_string(hero->STAT.CUR.STA(stat));
    else if (key == "MAX") insert = std::to_string(hero->STAT.MAX.STA(stat));
    else if (key == "BASE") insert = std::to_string(hero->STAT.BASE.STA(stat));
}

void EXPANDTEXTITEMSCREEN(const std::string& code, std::string& insert, void* arg0, void* arg1, void*) {
    Slice* cursor = static_cast<Slice*>(arg0);
    Slice* picked = static_cast<Slice*>(arg1);
    // Without a cursor the slot is -1, which filled_slot refuses, so the item name and description
    // come out empty.
    const int32_t slot = plank_slot(cursor);
    const std::string key = upper(code);
    if (key == "EXIT") insert = READGLOBALSTRING(35, "DONE", 10);
    else if (key == "SORT") insert = READGLOBALSTRING(36, "AUTOSORT", 10);
    else if (key == "TRASH") insert = READGLOBALSTRING(37, "TRASH", 10);
    else if (key == "ITEM") insert = filled_slot(slot) ? READITEMNAME(INVENTORY[slot].ID) : "";
    else if (key == "DESC") {
        // Cleared first, so that moving to an empty slot leaves no old description. The discard
        // question appears only with the cursor on the trash button and a filled slot picked up.
        insert.clear();
        if (filled_slot(slot)) insert = READITEMDESCRIPTION(INVENTORY[slot].ID);
        else if (cursor && cursor->Lookup == SL_ITEM_TRASHBUTTON && filled_slot(plank_slot(picked)))
            insert = discard_text(plank_slot(picked));
    }
}

void EXPANDTEXTITEMSLOT(const std::string& code, std::string& insert, void* arg0, void*, void*) {
    if (!arg0) return;
    const int32_t slot = *static_cast<int32_t*>(arg0);
    const std::string key = upper(code);
    // Foreign codes are turned away before the empty-slot case, which would otherwise wipe their
    // text.
    if (key != "ITEM" && key != "NUM") return;
    if (!filled_slot(slot)) insert.clear();
    else if (key == "ITEM") insert = READITEMNAME(INVENTORY[slot].ID);
    else insert = INVENTORY_SLOT_NUMBER_STR(INVENTORY[slot]);
}

void EXPANDTEXTVIRTUALKEYBOARD(const std::string& code, std::string& insert, void* arg0, void*, void*) {
    if (arg0 && upper(code) == "PROMPT") insert = static_cast<VIRTUALKEYBOARDSCREENSTATE*>(arg0)->PROMPT;
}

// ---- Stats and elements -------------------------------------------------------------------------

std::string STATCODENAME(int32_t stat) {
    if (stat < 0 || stat >= STAT_COUNT) {
        DEBUG("StatCodeName: invalid stat number " + std::to_string(stat));
        return "???";
    }
    return STAT_CODE_NAMES[stat];
}

std::string HERO_ELEMENTAL_RESIST_MSG(const std::string& element, float multiplier) {
    std::string pattern;
    // The order of the tests matters. Values within 0.000005 of zero count as immune, so that a
    // rounding error such as -0.000001 is not shown as absorbing. Exactly 1 is the normal effect
    // and gives no message.
    if (std::fabs(multiplier) < 0.000005f) pattern = READGLOBALSTRING(168, "Immune to $E", 30);
    else if (multiplier < 0) pattern = READGLOBALSTRING(171, "Absorb $E", 30);
    else if (multiplier < 1) pattern = READGLOBALSTRING(165, "Strong to $E", 30);
    else if (multiplier > 1) pattern = READGLOBALSTRING(162, "Weak to $E", 30);
    else return "";
    // Any pattern may use any of the placeholders. For a multiplier of 1.5, $D shows 1.5 and $X
    // the extra 0.5; for 0.25, $R shows the 0.75 resisted; for -0.5, $A shows 0.5 absorbed.
    REPLACESTR(pattern, "$E", element);
    REPLACESTR(pattern, "$D", FORMAT_PERCENT(multiplier, 3));
    REPLACESTR(pattern, "$X", FORMAT_PERCENT(double{multiplier} - 1.0, 3));
    REPLACESTR(pattern, "$R", FORMAT_PERCENT(1.0 - double{multiplier}, 3));
    REPLACESTR(pattern, "$A", FORMAT_PERCENT(-multiplier, 3));
    return pattern;
}

std::string GET_ELEMENTAL_INFO_TEXT(int32_t hero_slot) {
    std::vector<std::string> names;
    GETELEMENTNAMES(names);
    std::array<float, MAX_ELEMENTS> elementals{};
    CALC_HERO_ELEMENTALS(elementals.data(), hero_slot);
    std::string text = READGLOBALSTRING(302, "Elemental Effects:", 30);
    if (!text.empty()) text += "\n";
    bool any = false;
    // Clamped to the size of elementals, as the count comes from the game's data. An element with
    // no name in the list gets an empty one.
    const int32_t count = std::clamp(GEN[genNumElements], 0, MAX_ELEMENTS);
    for (int32_t e = 0; e < count; e++) {
        const std::string line =
            HERO_ELEMENTAL_RESIST_MSG(e < static_cast<int32_t>(names.size()) ? names[e] : "", elementals[e]);
        if (line.empty()) continue;
        text += line + "\n";
        any = true;
    }
    // The heading is dropped when no element has a message, and the fallback text is returned
    // alone.
    return any ? text : READGLOBALSTRING(130, "No Elemental Effects", 30);
}

bool HERO_HAS_MP(int32_t hero_slot) {
    return hero_slot >= 0 && hero_slot < PARTY_SLOTS && GAM.HERO[hero_slot].STAT.MAX.MP > 0;
}

bool HERO_USES_LMP(int32_t hero_slot) {
    if (hero_slot < 0 || hero_slot >= PARTY_SLOTS || GAM.HERO[hero_slot].ID < 0) {
        DEBUG("hero_uses_lmp: empty hero slot " + std::to_string(hero_slot));
        return false;
    }
    // The hero's definition is loaded on each call, so this is costlier than the plain field test
    // in HERO_HAS_MP.
    HERODEF def;
    LOADHERODATA(def, GAM.HERO[hero_slot].ID);
    RELOAD::NODE* menus = RELOAD::GETCHILDBYNAME(def.RELD.get(), "battle_menus");
    for (RELOAD::NODE* menu = menus ? RELOAD::FIRSTCHILD(menus) : nullptr; menu; menu = RELOAD::NEXTSIBLING(menu)) {
        if (RELOAD::NODENAME(menu) != "menu") {
            LOG_UNEXPECTED_NODE("hero_uses_lmp", menu);
            continue;
        }
        RELOAD::NODE* spells = RELOAD::GETCHILDBYNAME(RELOAD::GETCHILDBYNAME(menu, "kind"), "spells");
        if (!spells) continue;
        const int64_t list = RELOAD::GETINTEGER(spells);
        // The list number comes from data and is checked before it is used as an index. A list
        // counts only if a battle menu refers to it, it has a name and its type is level MP, so an
        // unnamed list is passed over.
        if (list < 0 || list >= static_cast<int64_t>(def.LIST_NAME.size())) continue;
        if (!def.LIST_NAME[list].empty() && def.LIST_TYPE[list] == LIST_TYPE_LEVEL_MP) return true;
    }
    return false;
}

// ---- Inventory captions -------------------------------------------------------------------------

std::string INVENTORY_SLOT_NUMBER_STR(const INVENTSLOT& slot) {
    // Only a count of exactly 1 can be hidden: in mode 1 for any item, in mode 2 for items that do
    // not stack. The three blanks are as wide as the sign and two digits, so columns stay aligned:
    // 7 gives the sign, a blank and "7".
    if (slot.NUM == 1) {
        const int32_t mode = GEN[genItemCountDisplay];
        if (mode == 1 || (mode == 2 && GET_ITEM_STACK_SIZE(slot.ID) < 2)) return "   ";
    }
    return std::string(1, '\x01') + LPAD(std::to_string(slot.NUM), " ", 2);
}

void UPDATE_INVENTORY_CAPTION(int32_t slot) {
    if (slot < 0 || slot >= INVENTORY_SLOTS) return;
    INVENTSLOT& s = INVENTORY[slot];
    if (s.USED == NO) {
        // Eleven blanks match a normal caption, 8 columns of name and 3 of count, and overwrite
        // what the slot showed before.
        s.TEXT = std::string(11, ' ');
        return;
    }
    s.TEXT = INVENTORY_CAPTION(s, READITEMNAME(s.ID));
}

// Builds the text without storing it, so it can also serve a slot outside INVENTORY;
// UPDATE_INVENTORY_CAPTION does the storing.
std::string INVENTORY_CAPTION(const INVENTSLOT& slot, const std::string& name) {
    return RPAD(name, " ", 8) + INVENTORY_SLOT_NUMBER_STR(slot);
}
