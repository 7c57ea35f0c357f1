/*
 * Supplies the game's texts: global strings with built-in fallbacks, the stat, element and tag
 * names, the captions of default menus, and string lists kept in text files. LOADGLOBALSTRINGS
 * fills GLOBAL_STRINGS_BUFFER, and READGLOBALSTRING cuts strings from it; before that load every
 * lookup gives its default. GETSTATNAMES and GETELEMENTNAMES fill the caller's vector, while
 * BATTLE_STATNAMES reads the shared STATNAMES, whose 12 entries start out empty.
 */
#include "gamedata/gamestrings.h"

#include <algorithm>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "gamedata/general.h"
#include "gamedata/loading.h"
#include "gamedata/opengame.h"
#include "gamedata/textformat.h"
#include "storage/records.h"

std::string GLOBAL_STRINGS_BUFFER;
std::vector<std::string> STATNAMES(12);

namespace {

// A length byte and ten characters. A longer string runs on into the following slots, which must
// then be left free.
constexpr int64_t kSlotBytes = 11;
// A length word and 20 characters, one to a word.
constexpr int32_t kTagNameWords = 21;

// The slot is not the stat number: stat 4, "Def", reads slot 5, and stat 11, "Hits", reads slot 4.
struct StatName {
    int32_t slot;
    const char* name;
};

// In stat order.
constexpr StatName kStatNames[12] = {
    {0, "HP"},     {1, "MP"},    {2, "Atk"},   {3, "Aim"}, {5, "Def"},  {6, "Dodge"},
    {29, "Magic"}, {30, "Will"}, {8, "Speed"}, {7, "Ctr"}, {31, "MP~"}, {4, "Hits"},
};

const char* const kRegisterNames[] = {"poison register", "regen register", "stun register",
                                      "mute register"};

// Special screens of the menu items (their meaning is the menus').
enum Screen : int32_t {
    scrItems = 0,
    scrSpells = 1,
    scrStatus = 2,
    scrEquip = 3,
    scrOrder = 6,
    scrMap = 7,
    scrSave = 8,
    scrQuit = 10,
    scrWindowed = 16,
    scrFullscreen = 17,
    scrMusicVolume = 18,
    scrSfxVolume = 19,
};

constexpr int32_t kMenuItemSpecialScreen = 1;

}  // namespace

// ---- Global strings ------------------------------------------------------------------

void LOADGLOBALSTRINGS() {
    const std::string path = GAME + ".stt";
    if (!REAL_ISFILE(path)) return;
    std::string data = READ_FILE(path);
    // A missing or empty file leaves the buffer alone, so strings loaded earlier stay in force.
    if (!data.empty()) GLOBAL_STRINGS_BUFFER = std::move(data);
}

std::string READGLOBALSTRING(int32_t index, const std::string& default_text, int32_t maxlen) {
    // The string must have its length byte and at least one byte after it: index 3 starts at 33
    // and needs a buffer of 35. This also keeps the start given to substr within the buffer. A
    // stored length of 0 gives an empty string, not the default.
    const int64_t at = kSlotBytes * index;
    if (index < 0 || static_cast<int64_t>(GLOBAL_STRINGS_BUFFER.size()) < at + 2)
        return default_text;
    // Read as unsigned, so a length above 127 does not turn negative before it is capped.
    const int32_t len =
        std::min<int32_t>(static_cast<uint8_t>(GLOBAL_STRINGS_BUFFER[at]), std::max(maxlen, 0));
    return GLOBAL_STRINGS_BUFFER.substr(static_cast<size_t>(at + 1), static_cast<size_t>(len));
}

// ---- Stat and element names ------------------------------------------------------------

void GETSTATNAMES(std::vector<std::string>& names) {
    names.resize(12);
    for (int32_t i = 0; i < 12; ++i)
        names[i] = READGLOBALSTRING(kStatNames[i].slot, kStatNames[i].name, 10);
}

std::string BATTLE_STATNAMES(int32_t statnum) {
    if (statnum >= 0 && statnum < 12)
        return statnum < static_cast<int32_t>(STATNAMES.size()) ? STATNAMES[statnum] : "";
    // Numbers 12-15 follow the 12 real stats and map to entries 0-3 of the register names.
    if (statnum >= 12 && statnum < 16) return kRegisterNames[statnum - 12];
    showerror("battle_statnames: Invalid stat " + std::to_string(statnum));
    return "";
}

void GETELEMENTNAMES(std::vector<std::string>& names) {
    const int32_t count = std::clamp(GEN[genNumElements], 0, 64);
    names.resize(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        std::string deflt = "Element" + std::to_string(k + 1);
        // The older slots only provide the default here: 17-24 for elements 0-7 and 9-16 for
        // elements 8-15. The name from the newer slot wins when it can be read.
        if (k < 8) {
            deflt = READGLOBALSTRING(17 + k, deflt, 10);
        } else if (k < 16) {
            // The old enemy types became elements: "killer" of that type.
            deflt = READGLOBALSTRING(k + 1, "EnemyType" + std::to_string(k), 10) + "-killer";
            // READGLOBALSTRING returns a default uncut, so the limit of 14 is applied here:
            // "EnemyType8-killer" becomes "EnemyType8-kil".
            deflt.resize(std::min<size_t>(deflt.size(), 14));
        }
        // Two slots per element, because 14 characters and the length byte do not fit in 11 bytes.
        names[k] = READGLOBALSTRING(174 + 2 * k, deflt, 14);
    }
}

// ---- Tag names ---------------------------------------------------------------------------

std::string LOAD_TAG_NAME(int32_t tag) {
    if (tag == 0) return "";
    if (tag == 1) return "Never";
    if (tag == -1) return "Always";
    // Tags 5 and -5 share one name. Widening first keeps the absolute value defined for the lowest
    // 32-bit number.
    const int64_t t = std::abs(int64_t{tag});
    if (t > GEN[genLastTagName]) return "";
    return READBADGENERICNAME(static_cast<int32_t>(t), GAME + ".tmn", 2 * kTagNameWords, 0, 20, 0,
                              false);
}

void SAVE_TAG_NAME(const std::string& name, int32_t tag) {
    if (tag < 0) {
        DEBUG("save_tag_name: invalid tag " + std::to_string(tag));
        return;
    }
    std::vector<int32_t> rec(kTagNameWords, 0);
    WRITEBADBINSTRING(name, rec, 0, 20, 0);
    STORERECORD(rec, GAME + ".tmn", kTagNameWords, tag);
}

// ---- Default menus ---------------------------------------------------------------------------

namespace {

// The new item's index, or -1 when none was added.
int32_t add_screen_item(MENUDEF& menu, int32_t screen, bool hide_if_disabled) {
    const int32_t item = menu_seam::APPEND_MENU_ITEM(menu, "", kMenuItemSpecialScreen, screen);
    // Only done for a real index; -1 means that there is no item to change.
    if (item >= 0) set_menu_item_hide_if_disabled(menu, item, hide_if_disabled);
    return item;
}

}  // namespace

void ADD_ITEM_TO_(MENUDEF& menu, int32_t screen, bool hide_if_disabled) {
    add_screen_item(menu, screen, hide_if_disabled);
}

void CREATE_DEFAULT_MENU(MENUDEF& menu, bool add_sfx_volume) {
    for (int32_t s : {scrItems, scrSpells, scrStatus, scrEquip, scrOrder}) ADD_ITEM_TO_(menu, s);
    for (int32_t s : {scrMap, scrSave, scrWindowed, scrFullscreen}) ADD_ITEM_TO_(menu, s, true);
    // The index is kept because, without a separate effects item, this one is captioned with the
    // general volume text.
    const int32_t music = add_screen_item(menu, scrMusicVolume, false);
    if (add_sfx_volume)
        ADD_ITEM_TO_(menu, scrSfxVolume);
    else if (music >= 0)
        set_menu_item_caption(menu, music, READGLOBALSTRING(69, "Volume", 10));
    ADD_ITEM_TO_(menu, scrQuit);
    set_menu_field(menu, MenuField::TRANSLUCENT, YES);
    set_menu_field(menu, MenuField::MIN_CHARS, 14);
}

void CREATE_VOLUME_MENU(MENUDEF& menu) {
    MENUSET menu_set{workingdir_file("menus.bin"), workingdir_file("menuitem.bin")};
    MenuDefPtr main_menu = new_menudef();
    // Menu 0 is loaded only to copy its look. If no menu could be created, the volume items are
    // still added and the copying is skipped.
    if (main_menu) menu_seam::LOADMENUDATA(menu_set, *main_menu, 0);
    ADD_ITEM_TO_(menu, scrMusicVolume);
    ADD_ITEM_TO_(menu, scrSfxVolume);
    set_menu_field(menu, MenuField::MIN_CHARS, 10);
    if (!main_menu) return;
    for (MenuField f : {MenuField::BOXSTYLE, MenuField::TEXTCOLOR, MenuField::TRANSLUCENT,
                        MenuField::BORDERSIZE, MenuField::TEXTALIGN})
        set_menu_field(menu, f, menu_field(*main_menu, f));
}

// ---- String lists ----------------------------------------------------------------------------

void SAVE_STRING_LIST(const std::vector<std::string>& list, const std::string& filename) {
    std::vector<std::string> lines;
    lines.reserve(list.size());
    // Escaping keeps a line break inside a string from splitting it into two entries when the file
    // is read back line by line.
    for (const std::string& s : list) lines.push_back(ESCAPE_NONPRINTABLE_ASCII(s));
    if (!LINES_TO_FILE(lines, filename, "\n"))
        DEBUG("save_string_list: could not write " + filename);
}

void LOAD_STRING_LIST(std::vector<std::string>& list, const std::string& filename) {
    std::vector<std::string> lines;
    if (!REAL_ISFILE(filename) || !LINES_FROM_FILE(lines, filename, false) || lines.empty()) {
        // Callers get one empty string, never an empty list, when there is nothing to read.
        list.assign(1, "");
        return;
    }
    const std::string context = TRIMPATH(filename);
    bool show_warnings = true;
    list.clear();
    list.reserve(lines.size());
    for (const std::string& line : lines)
        list.push_back(DECODE_BACKSLASH_CODES(line, context, show_warnings));
}
