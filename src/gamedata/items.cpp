/*
 * Moves item records between the game's ".itm" file and either raw word buffers or ITEMDEF, and
 * decodes equip bits and elemental multipliers from those words. Loads go through the buffer form
 * of LOADITEMDATA, which reads the file directly unless an ItemRecordsHeld object is alive; then
 * each record is read once and served from a shared map. Saving drops the map's entry, so a later
 * load sees the file again.
 */
#include "gamedata/items.h"

#include <algorithm>
#include <unordered_map>

#include "foundation/debuglog.h"
#include "gamedata/general.h"
#include "gamedata/loading.h"
#include "gamedata/opengame.h"
#include "gamedata/records_internal.h"
#include "storage/records.h"

using gamedata_detail::elements_in_use;
using gamedata_detail::rec_bit;
using gamedata_detail::set_rec_bit;
using gamedata_detail::word_at;

namespace {

// Fix bit 19: the upgrader has turned the old bits into multipliers.
constexpr int32_t kFixItemElementals = 19;

std::string itm_lump() {
    return GAME + ".itm";
}

constexpr int32_t kItemWords = 239;  // this engine's record: 478 bytes

// Zeroed and never shorter than 239 words, so where the game's records are shorter the remaining
// words read as 0.
std::vector<int32_t> item_buffer() {
    return std::vector<int32_t>(static_cast<size_t>(std::max(DIMBINSIZE(12) + 1, kItemWords)), 0);
}

// The bit set and bit that holds hero's equip bit, or false when it has none.
bool equipbit_place(int32_t hero, int32_t& word, int32_t& bit) {
    // Heroes 0 to 63 use the first bit set and higher ones the second, counted from 0 again: hero
    // 70 is bit 6 of itmMoreEquipBits.
    if (hero < 0 || hero > MAX_EQUIPBIT_HERO) return false;
    word = hero < 64 ? itmEquipBits : itmMoreEquipBits;
    bit = hero < 64 ? hero : hero - 64;
    return true;
}

// Counts live ItemRecordsHeld objects, so scopes may nest: the map is emptied only when the last
// one ends.
int32_t held_scopes = 0;
std::unordered_map<int32_t, HeldItemRecord> held_records;

}  // namespace

ItemRecordsHeld::ItemRecordsHeld() {
    held_scopes++;
}

ItemRecordsHeld::~ItemRecordsHeld() {
    if (--held_scopes == 0) held_records.clear();
}

// Null means nothing is held for this call and the caller must read the file itself. The pointer
// stays valid while other records are added, but not past a save of the same item or the end of
// the outermost scope.
const HeldItemRecord* held_item_record(int32_t index) {
    if (held_scopes == 0 || index < 0 || index > GEN[genLastItem]) return nullptr;
    auto [at, fresh] = held_records.try_emplace(index);
    if (fresh) {
        // As long as the game's records, which may be longer than this engine's.
        at->second.words = item_buffer();
        at->second.words.resize(
            std::max<size_t>(at->second.words.size(), std::max(GETBINSIZE(12) / 2, 0)));
        // A failed read is kept too, so the file is not tried again for that item while the scope
        // lasts.
        at->second.ok = LOADRECORD(at->second.words, itm_lump(), GETBINSIZE(12) / 2, index);
    }
    return &at->second;
}

void LOADITEMDATA(std::span<int32_t> buf, int32_t index) {
    std::fill(buf.begin(), buf.end(), 0);
    if (index < 0 || index > GEN[genLastItem]) {
        DEBUG("loaditemdata:" + std::to_string(index) + " out of range");
        return;
    }
    const int32_t recsize = GETBINSIZE(12) / 2;
    // A buffer shorter than a record goes to LOADRECORD, which reports it.
    const HeldItemRecord* held =
        buf.size() >= static_cast<size_t>(std::max(recsize, 0)) ? held_item_record(index) : nullptr;
    const bool ok = held ? held->ok : LOADRECORD(buf, itm_lump(), recsize, index);
    if (!ok) {
        DEBUG("loaditemdata:" + std::to_string(index) + " loadrecord failed");
        // Clears whatever the failed read may have left, so the caller gets all zeros, as for an
        // index out of range.
        std::fill(buf.begin(), buf.end(), 0);
    } else if (held) {
        std::copy_n(held->words.begin(), std::min<size_t>(held->words.size(), std::max(recsize, 0)),
                    buf.begin());
    }
}

void LOADITEMDATA(ITEMDEF& item, int32_t index) {
    std::vector<int32_t> buf = item_buffer();
    LOADITEMDATA(buf, index);
    item = ITEMDEF();
    item.NAME = READBADBINSTRING(buf, 0, 8);
    item.INFO = READBADBINSTRING(buf, 9, 36);
    item.STACKSIZE = buf[itmStackSize];
    item.WEP_HANDLE[0] = XYPAIR(buf[itmHandle0], buf[itmHandle0 + 1]);
    item.WEP_HANDLE[1] = XYPAIR(buf[itmHandle1], buf[itmHandle1 + 1]);
    ITEM_TAGS_FROM_BUF(item.TAGS, buf);
}

void ITEM_TAGS_FROM_BUF(ITEMDEFTAGS& tags, std::span<const int32_t> buf) {
    tags.HAVE_TAG = word_at(buf, itmTags);
    tags.IN_INVENTORY_TAG = word_at(buf, itmTags + 1);
    tags.IS_EQUIPPED_TAG = word_at(buf, itmTags + 2);
    tags.IS_ACTIVELY_EQUIPPED_TAG = word_at(buf, itmTags + 3);
}

void SAVEITEMDATA(std::span<const int32_t> buf, int32_t index) {
    if (index < 0) {
        DEBUG("saveitemdata: invalid item number " + std::to_string(index));
        return;
    }
    // Must go, or loads within the same scope would keep returning the words from before the save.
    held_records.erase(index);
    STORERECORD(buf, itm_lump(), GETBINSIZE(12) / 2, index);
}

int32_t GET_ITEM_STACK_SIZE(int32_t index) {
    ITEMDEF item;
    LOADITEMDATA(item, index);
    // A stored 0 stands for the game's default, which is therefore also the answer for an item
    // that can't be loaded.
    return item.STACKSIZE != 0 ? item.STACKSIZE : GEN[genItemStackSize];
}

bool ITEM_READ_EQUIPBIT(std::span<const int32_t> buf, int32_t hero) {
    int32_t word = 0, bit = 0;
    return equipbit_place(hero, word, bit) && rec_bit(buf, word, bit);
}

void ITEM_WRITE_EQUIPBIT(std::span<int32_t> buf, int32_t hero, bool value) {
    int32_t word = 0, bit = 0;
    if (!equipbit_place(hero, word, bit)) {
        DEBUG("item_write_equipbit: hero " + std::to_string(hero) +
              " has no equip bit (heroes 0 to " + std::to_string(MAX_EQUIPBIT_HERO) + ")");
        return;
    }
    set_rec_bit(buf, word, bit, value);
}

void LOADITEMELEMENTALS(int32_t index, std::vector<float>& elementals) {
    std::vector<int32_t> buf = item_buffer();
    LOADITEMDATA(buf, index);
    elementals.assign(static_cast<size_t>(elements_in_use()), 1.0f);
    const bool converted = GETFIXBIT(kFixItemElementals) != NO;
    // Converted records hold a float in two words per element, so element 3 starts at
    // itmElementals + 6. Otherwise the old bits are translated on each load.
    for (int32_t k = 0; k < elements_in_use(); ++k)
        elementals[k] =
            converted ? DESERSINGLE(buf, itmElementals + 2 * k) : LOADOLDITEMELEMENTAL(buf, k);
}

// The old form has three runs of eight bits, weak, strong and absorb: element 2 uses bits 2, 10
// and 18. Elements from 8 up have no bits and stay neutral at 1.0.
float LOADOLDITEMELEMENTAL(std::span<const int32_t> buf, int32_t element) {
    if (element < 0 || element >= 8) return 1.0f;
    return static_cast<float>(BACKCOMPAT_ELEMENT_DMG(rec_bit(buf, itmOldElementals, element),
                                                     rec_bit(buf, itmOldElementals, 8 + element),
                                                     rec_bit(buf, itmOldElementals, 16 + element)));
}

// The flags combine: weak and strong give 2.0 * 0.12 = 0.24, and absorb turns that into -0.24.
// Absorb alone gives -1.0.
double BACKCOMPAT_ELEMENT_DMG(bool weak, bool strong, bool absorb) {
    double m = 1.0;
    if (weak) m *= 2.0;
    if (strong) m *= 0.12;
    if (absorb) m = -m;
    return m;
}
