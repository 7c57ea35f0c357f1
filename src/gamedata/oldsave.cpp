/*
 * Moves NPC instances and inventory slots between the records and the flat word buffers of the
 * older saves. Each routine is a fixed sequence of reads or writes and skips on the caller's index
 * z, so the reader and the writer of one layout must advance it by the same amounts or everything
 * behind it shifts. Single words go through take and put, which hold the bounds checks.
 */
#include "gamedata/oldsave.h"

#include <algorithm>

#include "gamedata/npcs.h"

namespace {

constexpr int32_t OLD_INVENTORY_SLOTS = 198;
constexpr int32_t OLD_CAPTION_CHARS = 12;
const std::string EMPTY_SLOT_CAPTION(11, ' ');

// z advances even when the index is outside the buffer, so a short buffer does not disturb the
// positions that follow.
int32_t take(std::span<const int32_t> buf, int32_t& z) {
    const int32_t at = z++;
    return at >= 0 && at < static_cast<int64_t>(buf.size()) ? buf[at] : 0;
}

// Keeps the low 16 bits as a signed word: 40000 is stored as -25536. Readers of unsigned data have
// to mask it again.
void put(std::span<int32_t> buf, int32_t& z, int32_t v) {
    const int32_t at = z++;
    if (at >= 0 && at < static_cast<int64_t>(buf.size()))
        buf[at] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF));
}

// An empty array gives -1, so the callers' loops do not run. With a full array of 600 slots, last
// -1 gives 599.
int32_t last_slot(size_t size, int32_t last) {
    const int32_t top = static_cast<int32_t>(std::min<size_t>(size, INVENTORY_SLOTS)) - 1;
    return last == -1 ? top : std::min(last, top);
}

}  // namespace

void DESERNPCL(std::span<NPCINST> npc, int32_t& z, std::span<const int32_t> buffer, int32_t num,
               int32_t xoffset, int32_t yoffset) {
    CLEANNPCL(npc);
    // The order here is the storage order of the seven blocks; X and Y must stay first, as the
    // offsets are chosen by block number.
    int32_t NPCINST::*const fields[] = {&NPCINST::X,   &NPCINST::Y,     &NPCINST::ID,
                                        &NPCINST::DIR, &NPCINST::FRAME, &NPCINST::XGO,
                                        &NPCINST::YGO};
    for (int32_t f = 0; f < 7; ++f)
        for (int32_t i = 0; i < num; ++i) {
            // Taken before the bounds test, so values for slots beyond the array still use up
            // their words and the next block starts at the right place.
            int32_t v = take(buffer, z);
            if (f == 0) v += xoffset;
            if (f == 1) v += yoffset;
            if (i < static_cast<int64_t>(npc.size())) npc[i].*fields[f] = v;
        }
}

void DESERINVENTORY8BIT(std::span<INVENTSLOT> invent, int32_t& z, std::span<const int32_t> buf) {
    z += 3;
    for (int32_t i = 0; i < OLD_INVENTORY_SLOTS; ++i) {
        // The mask undoes sign extension, which would spoil counts of 128 and more. A word of 1283
        // is 5 * 256 + 3: item 2, count 5. A low byte of 0 gives item -1, an unused slot.
        const uint32_t w = static_cast<uint32_t>(take(buf, z)) & 0xFFFF;
        if (i >= static_cast<int64_t>(invent.size())) continue;
        INVENTSLOT& slot = invent[i];
        slot.ID = static_cast<int32_t>(w & 0xFF) - 1;
        slot.NUM = static_cast<int32_t>(w >> 8);
        slot.USED = to_flag(slot.ID >= 0);
    }
    z += 2 + 36;
    // Steps over 198 captions of 12 words, one character each, as SERINVENTORY8BIT writes them.
    z += OLD_INVENTORY_SLOTS * OLD_CAPTION_CHARS;
    z += 24;
}

void SERINVENTORY8BIT(std::span<INVENTSLOT> invent, int32_t& z, std::span<int32_t> buf) {
    put(buf, z, 1);
    z += 2;
    for (int32_t i = 0; i < OLD_INVENTORY_SLOTS; ++i) {
        const INVENTSLOT* slot = i < static_cast<int64_t>(invent.size()) ? &invent[i] : nullptr;
        if (slot && slot->USED)
            put(buf, z, ((slot->NUM & 0xFF) << 8) | ((slot->ID + 1) & 0xFF));
        else
            put(buf, z, 0);
    }
    z += 2 + 36;
    for (int32_t i = 0; i < OLD_INVENTORY_SLOTS; ++i) {
        std::string caption;
        if (i < static_cast<int64_t>(invent.size())) {
            // Saving also changes the caller's array here: unused slots get the blank caption.
            if (!invent[i].USED) invent[i].TEXT = EMPTY_SLOT_CAPTION;
            caption = invent[i].TEXT;
        }
        for (int32_t c = 0; c < OLD_CAPTION_CHARS; ++c)
            put(buf, z, c < static_cast<int32_t>(caption.size()) ? static_cast<uint8_t>(caption[c]) : 0);
    }
    z += 24;
}

void LOADINVENTORY16BIT(std::span<INVENTSLOT> invent, int32_t& z, std::span<const int32_t> buf,
                        int32_t first, int32_t last) {
    const int32_t top = last_slot(invent.size(), last);
    for (int32_t i = std::max(first, 0); i <= top; ++i) {
        INVENTSLOT& slot = invent[i];
        slot.ID = take(buf, z);
        slot.NUM = take(buf, z);
        // Here the count decides whether a slot is used, while the 8-bit layout goes by the item.
        slot.USED = to_flag(slot.NUM >= 1);
        if (!slot.USED) slot.NUM = 0;
    }
}

void SAVEINVENTORY16BIT(std::span<const INVENTSLOT> invent, int32_t& z, std::span<int32_t> buf,
                        int32_t first, int32_t last) {
    const int32_t top = last_slot(invent.size(), last);
    for (int32_t i = std::max(first, 0); i <= top; ++i) {
        const INVENTSLOT& slot = invent[i];
        // An unused slot is written as -1 and 0, and the count of 0 makes it load as unused.
        put(buf, z, slot.USED ? slot.ID : -1);
        put(buf, z, slot.USED ? slot.NUM : 0);
    }
}

void CLEANINVENTORY(std::span<INVENTSLOT> invent) {
    const size_t n = std::min<size_t>(invent.size(), INVENTORY_SLOTS);
    for (size_t i = 0; i < n; ++i) {
        invent[i].USED = NO;
        invent[i].TEXT = EMPTY_SLOT_CAPTION;
    }
}
