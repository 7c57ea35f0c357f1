// Author-defined menus: the item list and its two orders, the record files
// "menus.bin" and "menuitem.bin", the bit words, the script offsets, the
// modal runner, and game data's seams.
#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>

#include "backends/input.h"
#include "foundation/array.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/opengame.h"
#include "graphics/allmodex.h"
#include "storage/filelayer.h"
#include "ui/menus.h"
#include "ui/menus_internal.h"
#include "ui/widgets.h"

using namespace menus_detail;

// offsetof is only guaranteed for standard-layout types. A virtual method or fields of mixed
// access in MENUDEFITEM would stop the build here instead of breaking the list links.
static_assert(std::is_standard_layout_v<MENUDEFITEM>, "ITEMLIST links items by offsetof");

namespace {

// The menus' entries of "binsize.bin".
constexpr int32_t BINSIZE_MENUS = 5;
constexpr int32_t BINSIZE_MENUITEMS = 6;
// Words of a menu and an item record that are read and written.
constexpr int32_t MENU_WORDS = 28;
// Words 0 to 33, which takes in the last entry of kItemWords.
constexpr int32_t ITEM_WORDS = 34;
// After the length in word 0 the name fills words 1 to 10, so the integer fields begin at word 11.
constexpr int32_t NAME_BYTES = 20;
// Word 0 is the owning menu and word 1 the caption's length; these bytes fill words 2 to 20, right
// up to the position word.
constexpr int32_t CAPTION_BYTES = 38;
// The item file's highest record lives in a 16-bit word of the general data.
constexpr int32_t MAX_ITEM_RECORD = 32767;

// Returns a bare pointer because the item list links the items themselves and owns them. Whoever
// takes an item must link it into a list or hand it to free_item.
MENUDEFITEM* new_item() { return std::make_unique<MENUDEFITEM>().release(); }
// The temporary owner deletes the item as it goes out of scope. It does not unlink it, so a linked
// item must go through DLIST_REMOVE first.
void free_item(MENUDEFITEM* mi) { std::unique_ptr<MENUDEFITEM> owned(mi); }

// The true order is the author's order, hidden items included, as opposed to the display order in
// ITEMS. The result is null after the last item, which is what ends the loops below.
MENUDEFITEM* next_in_true_order(const MENUDEF& menu, MENUDEFITEM* mi) {
    return static_cast<MENUDEFITEM*>(DLIST_WALK(&menu.ITEMLIST, mi, 1));
}
MENUDEFITEM* first_in_true_order(const MENUDEF& menu) {
    return static_cast<MENUDEFITEM*>(menu.ITEMLIST.FIRST);
}

// ---- Record words ----------------------------------------------------------------

// The signed 16-bit word w of a record held as bytes; 0 beyond them.
int32_t word_of(const std::vector<uint8_t>& rec, int32_t w) {
    const size_t at = size_t(w) * 2;
    if (at + 1 >= rec.size()) return 0;
    // Low byte first, then reinterpreted as signed: the bytes FE FF make 0xFFFE, which is -2.
    return static_cast<int16_t>(static_cast<uint16_t>(rec[at] | rec[at + 1] << 8));
}
// Keeps the low 16 bits alone, so a value outside -32768 to 32767 changes on the way: 40000 reads
// back as -25536. Words beyond the record are dropped silently.
void set_word(std::vector<uint8_t>& rec, int32_t w, int32_t v) {
    const size_t at = size_t(w) * 2;
    if (at + 1 >= rec.size()) return;
    rec[at] = static_cast<uint8_t>(v & 0xFF);
    rec[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
// A text stored as a length word, then exactly maxlen bytes.
std::string bytes_text(const std::vector<uint8_t>& rec, int32_t w, int32_t maxlen) {
    // A damaged length cannot run into the fields after the text: a negative one counts as 0 and a
    // large one as maxlen.
    const int32_t len = std::clamp(word_of(rec, w), 0, maxlen);
    std::string s;
    for (int32_t i = 0; i < len; i++) {
        const size_t at = size_t(w + 1) * 2 + size_t(i);
        s += static_cast<char>(at < rec.size() ? rec[at] : 0);
    }
    return s;
}
void set_bytes_text(std::vector<uint8_t>& rec, int32_t w, int32_t maxlen, const std::string& s) {
    const int32_t len = std::min<int32_t>(static_cast<int32_t>(s.size()), maxlen);
    set_word(rec, w, len);
    // The whole field is written, with zeros after the text, so nothing of a longer earlier text
    // is left behind.
    for (int32_t i = 0; i < maxlen; i++) {
        const size_t at = size_t(w + 1) * 2 + size_t(i);
        if (at < rec.size()) rec[at] = i < len ? static_cast<uint8_t>(s[size_t(i)]) : 0;
    }
}

// Record `record` of an open file: the first `words` words of it (zeros past
// the file's end or the record's size).
std::vector<uint8_t> read_record(int32_t fh, int32_t recbytes, int32_t record, int32_t words) {
    // The buffer is always `words` long, whatever the file's record size, so callers can ask for
    // any word of it. With shorter records the missing words stay 0.
    std::vector<uint8_t> rec(size_t(words) * 2, 0);
    const size_t n = std::min<size_t>(rec.size(), size_t(recbytes));
    // File positions count from 1: record 2 of 56-byte records starts at 2 * 56 + 1 = 113.
    file_get(fh, int64_t{record} * recbytes + 1, rec.data(), n);
    return rec;
}
void write_record(int32_t fh, int32_t recbytes, int32_t record, const std::vector<uint8_t>& rec) {
    // Never past the record: a shorter record size must not reach the next one.
    const size_t n = std::min<size_t>(rec.size(), size_t(recbytes));
    // When the file's records are longer than rec, the bytes after it are left as they were.
    file_put(fh, int64_t{record} * recbytes + 1, rec.data(), n);
}

// Word 0 of every record 0 .. last, read a block at a time.
std::vector<int32_t> member_words(int32_t fh, int32_t recbytes, int32_t last) {
    // A last of -1, meaning no records, gives an empty list.
    std::vector<int32_t> members(size_t(std::max(last + 1, 0)), 0);
    constexpr size_t kBlockBytes = 1 << 16;
    // At least one record per read, even if a record is larger than the block. With 68-byte
    // records a block holds 65536 / 68 = 963 of them.
    const size_t per_block = std::max<size_t>(1, kBlockBytes / size_t(recbytes));
    std::vector<uint8_t> block;
    for (size_t first = 0; first < members.size(); first += per_block) {
        const size_t count = std::min(per_block, members.size() - first);
        // Zeroed for each block, so records past the end of the file read as 0, which marks them
        // free.
        block.assign(count * size_t(recbytes), 0);
        file_get(fh, int64_t(first) * recbytes + 1, block.data(), block.size());
        for (size_t i = 0; i < count; i++) {
            const uint8_t* p = block.data() + i * size_t(recbytes);
            members[first + i] = recbytes >= 2 ? static_cast<int16_t>(p[0] | p[1] << 8) : 0;
        }
    }
    return members;
}

// ---- Menu fields by file word ------------------------------------------------------------

// The integer fields of a menu record; `bias` is added when loading (the
// file keeps the anchors and the text alignment less one).
struct MenuWord {
    int32_t word;
    // Returning a reference lets the one table serve loading, saving and the script reads and
    // writes.
    int32_t& (*field)(MENUDEF& m);
    int32_t bias;
};
// The bit word is not listed, since its flags go through kMenuBits. Word 25 has no entry either,
// so it is saved as 0 and a script offset to it is refused.
constexpr MenuWord kMenuWords[] = {
    {11, [](MENUDEF& m) -> int32_t& { return m.BOXSTYLE; }, 0},
    {12, [](MENUDEF& m) -> int32_t& { return m.TEXTCOLOR; }, 0},
    {13, [](MENUDEF& m) -> int32_t& { return m.MAXROWS; }, 0},
    {15, [](MENUDEF& m) -> int32_t& { return m.OFFSET.X; }, 0},
    {16, [](MENUDEF& m) -> int32_t& { return m.OFFSET.Y; }, 0},
    {17, [](MENUDEF& m) -> int32_t& { return m.ANCHORHORIZ; }, 1},
    {18, [](MENUDEF& m) -> int32_t& { return m.ANCHORVERT; }, 1},
    {19, [](MENUDEF& m) -> int32_t& { return m.TEXTALIGN; }, 1},
    {20, [](MENUDEF& m) -> int32_t& { return m.MIN_CHARS; }, 0},
    {21, [](MENUDEF& m) -> int32_t& { return m.MAX_CHARS; }, 0},
    {22, [](MENUDEF& m) -> int32_t& { return m.BORDERSIZE; }, 0},
    {23, [](MENUDEF& m) -> int32_t& { return m.ON_CLOSE; }, 0},
    {24, [](MENUDEF& m) -> int32_t& { return m.ESC_MENU; }, 0},
    {26, [](MENUDEF& m) -> int32_t& { return m.ITEMSPACING; }, 0},
    {27, [](MENUDEF& m) -> int32_t& { return m.DISABLED_TEXTCOLOR; }, 0},
};
constexpr int32_t MENU_BITS_WORD = 14;

// The flags of the bit word, bit by bit.
int32_t MENUDEF::* const kMenuBits[] = {
    &MENUDEF::TRANSLUCENT,       &MENUDEF::NO_SCROLLBAR,        &MENUDEF::ALLOW_GAMEPLAY,
    &MENUDEF::SUSPEND_PLAYER,    &MENUDEF::NO_BOX,              &MENUDEF::NO_CLOSE,
    &MENUDEF::NO_CONTROLS,       &MENUDEF::PREVENT_MAIN_MENU,   &MENUDEF::ADVANCE_TEXTBOX,
    &MENUDEF::HIGHLIGHT_SELECTION, &MENUDEF::REMEMBER_SELECTION,
};

// Returns null for a word without an entry; the script functions turn that into an error report.
const MenuWord* menu_word(int32_t word) {
    for (const MenuWord& mw : kMenuWords)
        if (mw.word == word) return &mw;
    return nullptr;
}

struct ItemWord {
    int32_t word;
    int32_t& (*field)(MENUDEFITEM& mi);
};
// No bias here: items keep the same numbers in memory and in the file. The owner, caption,
// position and bit word are handled separately.
constexpr ItemWord kItemWords[] = {
    {22, [](MENUDEFITEM& mi) -> int32_t& { return mi.T; }},
    {23, [](MENUDEFITEM& mi) -> int32_t& { return mi.SUB_T; }},
    {24, [](MENUDEFITEM& mi) -> int32_t& { return mi.TAG1; }},
    {25, [](MENUDEFITEM& mi) -> int32_t& { return mi.TAG2; }},
    {26, [](MENUDEFITEM& mi) -> int32_t& { return mi.SETTAG; }},
    {27, [](MENUDEFITEM& mi) -> int32_t& { return mi.TOGTAG; }},
    {29, [](MENUDEFITEM& mi) -> int32_t& { return mi.EXTRA[0]; }},
    {30, [](MENUDEFITEM& mi) -> int32_t& { return mi.EXTRA[1]; }},
    {31, [](MENUDEFITEM& mi) -> int32_t& { return mi.EXTRA[2]; }},
    {32, [](MENUDEFITEM& mi) -> int32_t& { return mi.BASE.COL; }},
    {33, [](MENUDEFITEM& mi) -> int32_t& { return mi.BASE.DISABLED_COL; }},
};
constexpr int32_t ITEM_POSITION_WORD = 21;
constexpr int32_t ITEM_BITS_WORD = 28;

int32_t MENUDEFITEM::* const kItemBits[] = {
    &MENUDEFITEM::HIDE_IF_DISABLED,
    &MENUDEFITEM::CLOSE_WHEN_ACTIVATED,
    &MENUDEFITEM::SKIP_CLOSE_SCRIPT,
};

const ItemWord* item_word(int32_t word) {
    for (const ItemWord& iw : kItemWords)
        if (iw.word == word) return &iw;
    return nullptr;
}

int32_t menu_bit_word(const MENUDEF& menu) {
    int32_t bits[1] = {0};
    MENUBITSTOARRAY(menu, bits);
    return bits[0];
}
int32_t item_bit_word(const MENUDEFITEM& mi) {
    int32_t bits[1] = {0};
    MENUITEMBITSTOARRAY(mi, bits);
    return bits[0];
}

// Takes the offset as the caller gave it, so the message matches the number used in the script.
void invalid_offset(const char* what, int32_t offset) {
    REPORTERR(std::string(what) + ": " + std::to_string(offset) + " is an invalid integer offset", 5);
}

// The record size of a menus file entry, or 0 after one log line.
int32_t record_bytes(int32_t entry, const std::string& file, const char* what) {
    // Callers must stop on 0, because the record size is later used as a divisor.
    const int32_t recbytes = GETBINSIZE(entry);
    if (recbytes <= 0)
        DEBUG(std::string(what) + ": binsize.bin gives no record size for " + file + "; " +
              (entry == BINSIZE_MENUS ? "menu" : "menu items") + " not read or written");
    return std::max(recbytes, 0);
}

// File handle 0 stands for failure, so callers test the result and return without closing
// anything.
int32_t open_or_log(const std::string& file, int32_t access, const char* what) {
    int32_t fh = 0;
    if (OPENFILE(file, FOR_BINARY | access, fh) != 0) {
        DEBUG(std::string(what) + ": could not open " + file);
        return 0;
    }
    return fh;
}

}  // namespace

// ---- The record and its items ------------------------------------------------------------

MENUDEF::MENUDEF() { DLIST_CONSTRUCT(&ITEMLIST, offsetof(MENUDEFITEM, TRUEORDER)); }

MENUDEF::~MENUDEF() { DELETEMENUITEMS(*this); }

// Items go first, as they are owned by the list. Afterwards the menu has no record (-1) and is
// centred, which LOADMENUDATA relies on when it returns early.
void CLEARMENUDATA(MENUDEF& menu) {
    DELETEMENUITEMS(menu);
    menu.RECORD = -1;
    menu.HANDLE = 0;
    menu.NAME.clear();
    menu.BOXSTYLE = menu.TEXTCOLOR = menu.DISABLED_TEXTCOLOR = menu.MAXROWS = 0;
    menu.EDIT_MODE = NO;
    // Walks the same table as the bit word, so a flag added there is cleared here as well.
    for (int32_t MENUDEF::*flag : kMenuBits) menu.*flag = NO;
    menu.RECT = RECTTYPE();
    menu.OFFSET = XYPAIR();
    // In ANCHOR_POINT 1 is the middle, so a cleared menu is centred on the page.
    menu.ANCHORHORIZ = menu.ANCHORVERT = menu.ALIGNHORIZ = menu.ALIGNVERT = menu.TEXTALIGN = 1;
    menu.WITHTAGS = NO;
    menu.MIN_CHARS = menu.MAX_CHARS = menu.BORDERSIZE = menu.ITEMSPACING = 0;
    menu.ON_CLOSE = menu.ESC_MENU = menu.AGE = 0;
}

// Starts with CLEARMENUDATA, so items already in the menu are deleted; append items after this
// call, not before.
void INITLIKESTANDARDMENU(MENUDEF& menu) {
    CLEARMENUDATA(menu);
    menu.NO_BOX = YES;
    menu.TEXTALIGN = menu.ALIGNHORIZ = menu.ALIGNVERT = menu.ANCHORHORIZ = menu.ANCHORVERT = 0;
    // Far wider than a page, so POSITION_MENU cuts the menu to the page's full width. The two
    // values below give a border of 8 - 4 = 4 and rows 10 - 1 = 9 pixels apart.
    menu.MIN_CHARS = 9999;
    menu.BORDERSIZE = -4;
    menu.ITEMSPACING = -1;
    menu.WITHTAGS = YES;
}

void DELETEMENUITEMS(MENUDEF& menu) {
    while (MENUDEFITEM* mi = first_in_true_order(menu)) {
        DLIST_REMOVE(&menu.ITEMLIST, mi);
        free_item(mi);
    }
    // ITEMS holds bare pointers to the items just freed, so it must be emptied along with the
    // list.
    menu.ITEMS.clear();
    menu.ITEMS.shrink_to_fit();
}

// Rebuilds the display order from the true order: a first pass takes the visible items, a second
// the hidden ones, each keeping its relative order. A, B (hidden), C becomes A, C, B. Other code
// relies on the visible items coming first, so call this after a change to the list or to an
// item's visibility.
void SORTMENUITEMS(MENUDEF& menu) {
    menu.ITEMS.clear();
    if (menu.NUMITEMS() == 0) {
        menu.ITEMS.shrink_to_fit();
        return;
    }
    menu.ITEMS.reserve(size_t(menu.NUMITEMS()));
    for (int pass = 0; pass < 2; pass++)
        for (MENUDEFITEM* mi = first_in_true_order(menu); mi; mi = next_in_true_order(menu, mi))
            if (mi->VISIBLE() == (pass == 0)) menu.ITEMS.push_back(mi);
}

int32_t APPEND_MENU_ITEM(MENUDEF& menu, const std::string& caption, int32_t t, int32_t sub_t,
                         void* dataptr) {
    MENUDEFITEM* mi = new_item();
    mi->CAPTION = caption;
    mi->T = t;
    mi->SUB_T = sub_t;
    mi->DATAPTR = dataptr;
    DLIST_INSERTAT(&menu.ITEMLIST, nullptr, mi);
    // ITEMS is patched instead of sorted again. Placing the item before the first hidden one keeps
    // the visible items together; with none hidden, this is the end.
    const auto first_hidden = std::find_if(menu.ITEMS.begin(), menu.ITEMS.end(),
                                           [](const MENUDEFITEM* other) { return !other->VISIBLE(); });
    menu.ITEMS.insert(first_hidden, mi);
    // This is the position in the true order, the one the caption and hide seams take, and not the
    // slot in ITEMS. Appending C to A and a hidden B returns 2, while C sits in ITEMS at 1.
    return menu.NUMITEMS() - 1;
}

void REMOVE_MENU_ITEM(MENUDEF& menu, MENUDEFITEM* mi) {
    if (!mi) return;
    // Unlinking an item that belongs to another list would damage both, so membership is checked
    // first.
    if (DLIST_FIND(&menu.ITEMLIST, mi) < 0) {
        showbug("remove_menu_item: the item is not in menu " + std::to_string(menu.RECORD));
        return;
    }
    DLIST_REMOVE(&menu.ITEMLIST, mi);
    // The caller's pointer is dead from here on, and so is the one in ITEMS until the sort
    // rebuilds it.
    free_item(mi);
    SORTMENUITEMS(menu);
}

// The slot counts in the display order of ITEMS, not in the true order.
void REMOVE_MENU_ITEM(MENUDEF& menu, int32_t mislot) {
    if (mislot < 0 || size_t(mislot) >= menu.ITEMS.size()) {
        showbug("remove_menu_item: no item slot " + std::to_string(mislot));
        return;
    }
    REMOVE_MENU_ITEM(menu, menu.ITEMS[size_t(mislot)]);
}

void SWAP_MENU_ITEMS(MENUDEF& menu1, int32_t mislot1, MENUDEF& menu2, int32_t mislot2) {
    if (mislot1 < 0 || size_t(mislot1) >= menu1.ITEMS.size() || mislot2 < 0 ||
        size_t(mislot2) >= menu2.ITEMS.size()) {
        showbug("swap_menu_items: no item slots " + std::to_string(mislot1) + ", " +
                std::to_string(mislot2));
        return;
    }
    // The items trade places in the true order, and with them their owners when the menus differ.
    // Both display orders are rebuilt, since each may still point at an item that has moved away.
    DLIST_SWAP(&menu1.ITEMLIST, menu1.ITEMS[size_t(mislot1)], &menu2.ITEMLIST,
               menu2.ITEMS[size_t(mislot2)]);
    SORTMENUITEMS(menu1);
    SORTMENUITEMS(menu2);
}

// Loads the record without its items, as nothing but the name is wanted. A record out of range
// gives an empty name, and an empty cache result counts as a miss, so unnamed menus are loaded
// again on each call.
std::string GETMENUNAME(int32_t record) {
    // Slot 0 is the cache's own; 32 names after it.
    static IntStrArray cache(0, 32);
    const std::string hit = SEARCH_STRING_CACHE(cache, record, GAME_UNIQUE_ID);
    if (!hit.empty()) return hit;
    MENUDEF menu;
    LOADMENUDATA(game_menu_set(), menu, record, true);
    ADD_STRING_CACHE(cache, record, menu.NAME);
    return menu.NAME;
}

void INIT_MENU_STATE(MENUSTATE& state, MENUDEF& menu) {
    state.FIRST = 0;
    // Hidden items sit after the visible ones in ITEMS, so the number of visible items less one is
    // the last index the cursor can reach.
    state.LAST = COUNT_MENU_ITEMS(menu) - 1;
    // SIZE is one less than the rows shown: MAXROWS 5 gives 4. MAXROWS 0 gives -1, which becomes
    // 17, or 18 rows.
    state.SIZE = menu.MAXROWS - 1;
    if (state.SIZE == -1) state.SIZE = 17;
    // The selection is settled before the top is corrected, so that scrolling follows the final
    // cursor position.
    SORT_MENU_AND_SELECT_SELECTABLE_ITEM(menu, state);
    CORRECT_MENU_STATE_TOP(state);
}

void SORT_MENU_AND_SELECT_SELECTABLE_ITEM(MENUDEF& menu, MENUSTATE& state) {
    MENUDEFITEM* selected = nullptr;
    // The selected item is remembered by pointer because sorting can change its index. A PT out of
    // range counts as no selection.
    if (state.PT >= 0 && size_t(state.PT) < menu.ITEMS.size()) selected = menu.ITEMS[size_t(state.PT)];
    SORTMENUITEMS(menu);
    // A selection that can no longer hold the cursor passes it on to the next item in the true
    // order. With the cursor on B of A, B, C, hiding B sorts ITEMS to A, C, B and moves the cursor
    // to C, again index 1.
    while (selected && (!selected->VISIBLE() || selected->BASE.UNSELECTABLE))
        selected = next_in_true_order(menu, selected);
    if (selected) {
        state.PT = static_cast<int32_t>(std::find(menu.ITEMS.begin(), menu.ITEMS.end(), selected) -
                                        menu.ITEMS.begin());
        return;
    }
    // Nothing suitable followed, so the last visible, selectable item is taken. With none at all,
    // PT becomes -1.
    for (size_t i = menu.ITEMS.size(); i-- > 0;) {
        const MENUDEFITEM* mi = menu.ITEMS[i];
        if (mi->VISIBLE() && !mi->BASE.UNSELECTABLE) {
            state.PT = static_cast<int32_t>(i);
            return;
        }
    }
    state.PT = -1;
}

bool USEMENU(MENUSTATE& state, MENUDEF& menu, int32_t deckey, int32_t inckey) {
    // An empty list leaves early, before an array from 0 to LAST is set up for it.
    if (state.EMPTY()) {
        CORRECT_MENU_STATE(state);
        return false;
    }
    IntArray selectable(0, state.LAST);
    // Rows up to LAST that have no item behind them count as unselectable.
    for (int32_t i = 0; i <= state.LAST; i++)
        selectable[i] = size_t(i) < menu.ITEMS.size() && !menu.ITEMS[size_t(i)]->BASE.UNSELECTABLE;
    return USEMENU(state, selectable, deckey, inckey);
}

// ---- Reading ------------------------------------------------------------------------------

MENUSET game_menu_set() {
    return {workingdir_file("menus.bin"), workingdir_file("menuitem.bin")};
}

void LOADMENUDATA(const MENUSET& menu_set, MENUDEF& dat, int32_t record, bool ignore_items) {
    // Clearing comes before the checks, so a bad record number or an unreadable file leaves an
    // empty default menu with RECORD -1, not the previous contents.
    CLEARMENUDATA(dat);
    if (record < 0 || record > GEN[genLastMenu]) return;
    const int32_t recbytes = record_bytes(BINSIZE_MENUS, menu_set.MENUFILE, "loadmenudata");
    if (recbytes == 0) return;
    const int32_t fh = open_or_log(menu_set.MENUFILE, ACCESS_READ, "loadmenudata");
    if (!fh) return;
    const std::vector<uint8_t> rec = read_record(fh, recbytes, record, MENU_WORDS);
    file_close(fh);

    dat.RECORD = record;
    dat.NAME = bytes_text(rec, 0, NAME_BYTES);
    dat.AGE = 0;
    // The bias turns the file's -1, 0 and 1 into the 0, 1 and 2 that ANCHOR_POINT and the text
    // alignment use.
    for (const MenuWord& mw : kMenuWords) mw.field(dat) = word_of(rec, mw.word) + mw.bias;
    const int32_t bits[1] = {word_of(rec, MENU_BITS_WORD)};
    MENUBITSFROMARRAY(dat, bits);
    // These two have no word in the record, so a loaded menu is laid out from the middle of the
    // page, whatever its anchors.
    dat.ALIGNHORIZ = dat.ALIGNVERT = 1;
    if (!ignore_items) LOADMENUITEMS(menu_set, dat, record);
}

void LOADMENUITEMS(const MENUSET& menu_set, MENUDEF& menu, int32_t record) {
    const int32_t recbytes = record_bytes(BINSIZE_MENUITEMS, menu_set.ITEMFILE, "loadmenuitems");
    if (recbytes == 0) return;
    const int32_t fh = open_or_log(menu_set.ITEMFILE, ACCESS_READ, "loadmenuitems");
    if (!fh) return;
    // Rounds to the nearest whole record: 1000 bytes of 68-byte records give 1034 / 68 = 15
    // records.
    const int64_t count = (file_lof(fh) + recbytes / 2) / recbytes;
    if (count != int64_t{GEN[genLastMenuItem]} + 1) {
        const int32_t last = static_cast<int32_t>(std::min<int64_t>(count - 1, INT32_MAX));
        DEBUG("menuitem.bin record count sanity check failed " +
              std::to_string(GEN[genLastMenuItem]) + "->" + std::to_string(last));
        // The file's length wins over the stored count. The corrected value is used below and
        // later by SAVEMENUITEMS to decide where new records go.
        GEN[genLastMenuItem] = last;
    }
    const int32_t last = GEN[genLastMenuItem];
    const std::vector<int32_t> members = member_words(fh, recbytes, last);
    MenuItemSlots slots;
    for (int32_t i = 0; i <= last; i++) {
        // Word 0 holds the menu's number plus one, so that a zeroed record belongs to no menu.
        if (members[size_t(i)] != record + 1) continue;
        // Reads just far enough to check the position before an item is allocated for it.
        const int32_t position =
            word_of(read_record(fh, recbytes, i, ITEM_POSITION_WORD + 1), ITEM_POSITION_WORD);
        // A menu of n items occupies n records, so a valid position cannot exceed last. The limit
        // keeps the loop over positions below short, and a negative position would never be
        // reached there and its item never linked or freed.
        if (position < 0 || position > last) {
            DEBUG("menu " + std::to_string(record) + ": item record " + std::to_string(i) +
                  " has position " + std::to_string(position) + ", outside 0 to " +
                  std::to_string(last) + "; skipped");
            continue;
        }
        if (slots.count(position))
            DEBUG("menu " + std::to_string(record) + ": item record " + std::to_string(i) +
                  " replaces the earlier item at position " + std::to_string(position));
        LOADMENUITEM(fh, recbytes, slots, i);
    }
    file_close(fh);
    if (!slots.empty()) {
        const int32_t top = slots.rbegin()->first;
        // Items are appended by rising position, and gaps close up: stored positions 0 and 2
        // become the first and second item. Every item in slots is linked here, which hands its
        // ownership to the menu.
        for (int32_t position = 0; position <= top; position++) {
            auto it = slots.find(position);
            if (it == slots.end()) {
                DEBUG("menu " + std::to_string(record) + " item " + std::to_string(position) +
                      " could not be found in " + menu_set.ITEMFILE);
                continue;
            }
            DLIST_INSERTAT(&menu.ITEMLIST, nullptr, it->second);
        }
    }
    SORTMENUITEMS(menu);
}

// Does not look at the owner in word 0; the caller has already picked the record. The new item
// belongs to the map until it is linked into a menu.
void LOADMENUITEM(int32_t fh, int32_t recbytes, MenuItemSlots& items, int32_t record) {
    const std::vector<uint8_t> rec = read_record(fh, recbytes, record, ITEM_WORDS);
    MENUDEFITEM* mi = new_item();
    mi->CAPTION = bytes_text(rec, 1, CAPTION_BYTES);
    for (const ItemWord& iw : kItemWords) iw.field(*mi) = word_of(rec, iw.word);
    const int32_t bits[1] = {word_of(rec, ITEM_BITS_WORD)};
    MENUITEMBITSFROMARRAY(*mi, bits);
    // A new map entry starts as null. An earlier item at the same position is freed here, so the
    // higher record number wins.
    MENUDEFITEM*& slot = items[word_of(rec, ITEM_POSITION_WORD)];
    if (slot) free_item(slot);
    slot = mi;
}

// ---- Writing ------------------------------------------------------------------------------

void SAVEMENUDATA(const MENUSET& menu_set, const MENUDEF& dat, int32_t record) {
    // There is no upper limit here, whereas LOADMENUDATA refuses records above GEN[genLastMenu]; a
    // caller adding a menu must raise that value for it to be read back.
    if (record < 0) {
        DEBUG("savemenudata: invalid menu record " + std::to_string(record));
        return;
    }
    const int32_t recbytes = record_bytes(BINSIZE_MENUS, menu_set.MENUFILE, "savemenudata");
    if (recbytes == 0) return;
    const int32_t fh = open_or_log(menu_set.MENUFILE, ACCESS_READ_WRITE, "savemenudata");
    if (!fh) return;
    std::vector<uint8_t> rec(size_t(MENU_WORDS) * 2, 0);
    set_bytes_text(rec, 0, NAME_BYTES, dat.NAME);
    MENUDEF& fields = const_cast<MENUDEF&>(dat);  // the table's accessors only read here
    // Takes off the bias that loading adds, so TEXTALIGN 1 is stored as 0.
    for (const MenuWord& mw : kMenuWords) set_word(rec, mw.word, mw.field(fields) - mw.bias);
    set_word(rec, MENU_BITS_WORD, menu_bit_word(dat));
    write_record(fh, recbytes, record, rec);
    file_close(fh);
    SAVEMENUITEMS(menu_set, dat, record);
}

// Rewrites all of a menu's items: its old records are freed, free records are refilled from the
// lowest up, and the remainder is appended. Suppose word 0 of four records is 3, 0, 2, 3 and menu
// 2 has four items: records 0 and 3 are freed, the items go to 0, 1 and 3, and the last one to new
// record 4. The position word, not the record number, keeps their order.
void SAVEMENUITEMS(const MENUSET& menu_set, const MENUDEF& menu, int32_t record) {
    const int32_t recbytes = record_bytes(BINSIZE_MENUITEMS, menu_set.ITEMFILE, "savemenuitems");
    if (recbytes == 0) return;
    const int32_t fh = open_or_log(menu_set.ITEMFILE, ACCESS_READ_WRITE, "savemenuitems");
    if (!fh) return;
    std::vector<int32_t> members = member_words(fh, recbytes, GEN[genLastMenuItem]);
    // Free the menu's old records first, so that no other menu's are taken.
    const MENUDEFITEM blank;
    for (size_t i = 0; i < members.size(); i++) {
        if (members[i] != record + 1) continue;
        // Menu -1 is stored as 0, the mark of a free record.
        SAVEMENUITEM(fh, recbytes, blank, static_cast<int32_t>(i), -1, 0);
        members[i] = 0;
    }
    int32_t position = 0;
    // Follows the true order, so hidden items are saved too and visibility does not affect the
    // stored positions.
    const MENUDEFITEM* mi = first_in_true_order(menu);
    for (size_t i = 0; i < members.size() && mi; i++) {
        if (members[i] != 0) continue;
        SAVEMENUITEM(fh, recbytes, *mi, static_cast<int32_t>(i), record, position++);
        mi = next_in_true_order(menu, const_cast<MENUDEFITEM*>(mi));
    }
    for (; mi; mi = next_in_true_order(menu, const_cast<MENUDEFITEM*>(mi))) {
        if (GEN[genLastMenuItem] >= MAX_ITEM_RECORD) {
            DEBUG("savemenuitems: menuitem.bin is full (record " + std::to_string(MAX_ITEM_RECORD) +
                  "); the rest of menu " + std::to_string(record) + " is not saved");
            break;
        }
        // Raised before the write, so the new record becomes the last one and later scans reach
        // it.
        GEN[genLastMenuItem]++;
        SAVEMENUITEM(fh, recbytes, *mi, GEN[genLastMenuItem], record, position++);
    }
    file_close(fh);
}

void SAVEMENUITEM(int32_t fh, int32_t recbytes, const MENUDEFITEM& mi, int32_t record,
                  int32_t menunum, int32_t itemnum) {
    std::vector<uint8_t> rec(size_t(ITEM_WORDS) * 2, 0);
    MENUDEFITEM& fields = const_cast<MENUDEFITEM&>(mi);  // the table's accessors only read here
    // The plus one makes menu 0 distinct from a free record.
    set_word(rec, 0, menunum + 1);
    set_bytes_text(rec, 1, CAPTION_BYTES, mi.CAPTION);
    set_word(rec, ITEM_POSITION_WORD, itemnum);
    for (const ItemWord& iw : kItemWords) set_word(rec, iw.word, iw.field(fields));
    set_word(rec, ITEM_BITS_WORD, item_bit_word(mi));
    write_record(fh, recbytes, record, rec);
}

// ---- Bit words and script offsets ------------------------------------------------------------

void MENUBITSTOARRAY(const MENUDEF& menu, std::span<int32_t> bits) {
    if (bits.empty()) return;
    // Cleared first, so bits beyond the table are 0.
    bits[0] = 0;
    // A flag's place in kMenuBits is its bit in the file, so reordering the table would change the
    // meaning of saved menus. TRANSLUCENT (bit 0) and NO_BOX (bit 4) alone give 1 + 16 = 17.
    for (size_t b = 0; b < std::size(kMenuBits); b++)
        SETBIT(bits, 0, static_cast<int32_t>(b), menu.*kMenuBits[b]);
}

void MENUBITSFROMARRAY(MENUDEF& menu, std::span<const int32_t> bits) {
    for (size_t b = 0; b < std::size(kMenuBits); b++)
        menu.*kMenuBits[b] = XREADBIT(bits, static_cast<int32_t>(b));
}

void MENUITEMBITSTOARRAY(const MENUDEFITEM& mi, std::span<int32_t> bits) {
    if (bits.empty()) return;
    bits[0] = 0;
    // Bits follow the order of kItemBits: HIDE_IF_DISABLED and SKIP_CLOSE_SCRIPT together give 1 +
    // 4 = 5.
    for (size_t b = 0; b < std::size(kItemBits); b++)
        SETBIT(bits, 0, static_cast<int32_t>(b), mi.*kItemBits[b]);
}

void MENUITEMBITSFROMARRAY(MENUDEFITEM& mi, std::span<const int32_t> bits) {
    for (size_t b = 0; b < std::size(kItemBits); b++)
        mi.*kItemBits[b] = XREADBIT(bits, static_cast<int32_t>(b));
}

// Scripts number the words from 1 here: 12 means word 11, BOXSTYLE. They see the file's value, not
// the one in memory, so an ANCHORHORIZ of 1 reads as 0.
int32_t READ_MENU_INT(const MENUDEF& menu, int32_t intoffset_plus1) {
    const int32_t word = intoffset_plus1 - 1;
    if (word == MENU_BITS_WORD) return menu_bit_word(menu);
    if (const MenuWord* mw = menu_word(word)) return mw->field(const_cast<MENUDEF&>(menu)) - mw->bias;
    invalid_offset("read_menu_int", intoffset_plus1);
    return 0;
}

void WRITE_MENU_INT(MENUDEF& menu, int32_t intoffset_plus1, int32_t n) {
    const int32_t word = intoffset_plus1 - 1;
    if (word == MENU_BITS_WORD) {
        const int32_t bits[1] = {n};
        MENUBITSFROMARRAY(menu, bits);
    } else if (const MenuWord* mw = menu_word(word)) {
        // Added as unsigned, because n can be any integer and signed overflow would be undefined;
        // this way it wraps.
        mw->field(menu) = static_cast<int32_t>(static_cast<uint32_t>(n) + uint32_t(mw->bias));
    } else {
        invalid_offset("write_menu_int", intoffset_plus1);
    }
}

// Unlike the menu version, the offset is the word number itself: 22 is T. The position word is not
// offered and is reported as invalid.
int32_t READ_MENU_ITEM_INT(const MENUDEFITEM& mi, int32_t intoffset) {
    if (intoffset == ITEM_BITS_WORD) return item_bit_word(mi);
    if (const ItemWord* iw = item_word(intoffset)) return iw->field(const_cast<MENUDEFITEM&>(mi));
    invalid_offset("read_menu_item_int", intoffset);
    return 0;
}

// No menu is at hand here, so ITEMS is not sorted again. After a write that changes an item's
// visibility the caller must see to that.
void WRITE_MENU_ITEM_INT(MENUDEFITEM& mi, int32_t intoffset, int32_t n) {
    if (intoffset == ITEM_BITS_WORD) {
        const int32_t bits[1] = {n};
        MENUITEMBITSFROMARRAY(mi, bits);
    } else if (const ItemWord* iw = item_word(intoffset)) {
        iw->field(mi) = n;
    } else {
        invalid_offset("write_menu_item_int", intoffset);
    }
}

// ---- The modal runner ---------------------------------------------------------------------

void RUN_MENUDEF(MENUDEF& menu, MenuTickFn each_tick, void* dataptr) {
    const int32_t page = vpage();
    const int32_t holdpage = DUPLICATEPAGE(page);  // the screen behind the menu
    MENUSTATE state;
    INIT_MENU_STATE(state, menu);
    while (true) {
        SETWAIT(55);
        SETKEYS(true);
        USEMENU(state, ctlUp, ctlDown);
        // Cancel is tested before the callback, which therefore does not run on the tick that
        // closes the menu.
        if (KEYVAL(ctlCancel) > 1) break;
        // The callback closes the menu by returning true. It runs before drawing, so its changes
        // show in the same tick; without one, cancel is the way out.
        if (each_tick && each_tick(menu, state, dataptr)) break;
        // Restores the background each tick, so that the previous drawing does not show through
        // when the menu moves, shrinks or is translucent.
        COPYPAGE(holdpage, page);
        DRAW_MENU(menu, state, page);
        SETVISPAGE(page);
        DOWAIT();
    }
    SETKEYS(false);
    FREEPAGE(holdpage);
}

// ---- Game data's seams ------------------------------------------------------------------------

namespace {

// Counts along the list rather than ITEMS, so hiding an item does not renumber the others. A
// negative index gives null, which the seams below ignore.
MENUDEFITEM* item_in_true_order(MENUDEF& menu, int32_t item) {
    if (item < 0) return nullptr;
    return static_cast<MENUDEFITEM*>(DLIST_WALK(&menu.ITEMLIST, nullptr, item));
}

// Hands out a reference so that one switch serves both the getter and the setter.
int32_t& field_of(MENUDEF& menu, MenuField field) {
    switch (field) {
        case MenuField::TRANSLUCENT: return menu.TRANSLUCENT;
        case MenuField::MIN_CHARS: return menu.MIN_CHARS;
        case MenuField::BOXSTYLE: return menu.BOXSTYLE;
        case MenuField::TEXTCOLOR: return menu.TEXTCOLOR;
        case MenuField::BORDERSIZE: return menu.BORDERSIZE;
        case MenuField::TEXTALIGN: return menu.TEXTALIGN;
    }
    return menu.TEXTALIGN;
}

}  // namespace

// Fills ui_hooks so that code which knows these types only through the seams can work on menus. It
// has to run before such code calls one of these entries.
void install_menu_hooks() {
    ui_hooks.loadmenudata = [](MENUSET& set, MENUDEF& dat, int32_t record, bool ignore_items) {
        LOADMENUDATA(set, dat, record, ignore_items);
    };
    ui_hooks.savemenudata = [](MENUSET& set, MENUDEF& dat, int32_t record) {
        SAVEMENUDATA(set, dat, record);
    };
    ui_hooks.clearmenudata = [](MENUDEF& dat) { CLEARMENUDATA(dat); };
    ui_hooks.append_menu_item = [](MENUDEF& menu, const std::string& caption, int32_t t,
                                   int32_t sub_t, void* dataptr) {
        return APPEND_MENU_ITEM(menu, caption, t, sub_t, dataptr);
    };
    ui_hooks.intgrabber = [](int32_t& n, int32_t min, int32_t max, int32_t less, int32_t more,
                             bool returninput, bool use_clipboard, bool autoclamp,
                             WHEELHANDLINGENUM scrollwheel) {
        return INTGRABBER(n, min, max, less, more, returninput, use_clipboard, autoclamp,
                          scrollwheel);
    };
    // Ownership passes to the caller, who gives the menu back through free_menudef; its destructor
    // then frees the items.
    ui_hooks.new_menudef = [] { return std::make_unique<MENUDEF>().release(); };
    ui_hooks.free_menudef = [](MENUDEF* menu) { std::unique_ptr<MENUDEF> owned(menu); };
    ui_hooks.menu_field = [](const MENUDEF& menu, MenuField field) {
        return field_of(const_cast<MENUDEF&>(menu), field);
    };
    ui_hooks.set_menu_field = [](MENUDEF& menu, MenuField field, int32_t value) {
        field_of(menu, field) = value;
    };
    ui_hooks.set_menu_item_caption = [](MENUDEF& menu, int32_t item, const std::string& caption) {
        // Changes CAPTION alone; the text on screen follows when DRAW_MENU next rebuilds it.
        if (MENUDEFITEM* mi = item_in_true_order(menu, item)) mi->CAPTION = caption;
    };
    ui_hooks.set_menu_item_hide_if_disabled = [](MENUDEF& menu, int32_t item, bool hide) {
        if (MENUDEFITEM* mi = item_in_true_order(menu, item)) {
            mi->HIDE_IF_DISABLED = to_flag(hide);
            // The flag bears on visibility, so the display order is rebuilt at once. A MENUSTATE
            // already set up for the menu is not adjusted here.
            SORTMENUITEMS(menu);
        }
    };
}
