// The trigger table "lookup1.bin" and the script names of "plotscr.lst" from
// any bytes, judged by their layout (40-byte records, word 0 a script id, a
// trailing partial record ignored): ids and triggers past the table decode
// to themselves, a trigger decodes to its record's id (0 when the script is
// missing), and the name list holds "[none]"'s pair, then one pair a
// trigger record (a missing script's name in square brackets) and one a
// script record. The first two bytes say where the first file ends.
#include <cstdint>
#include <string>

#include "foundation/errors.h"
#include "fuzz/fuzz_scratch.h"
#include "gamedata/opengame.h"
#include "gamedata/scriptnames.h"

namespace {

int32_t word_at(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    error_hooks.showerror_internal = [](void*, const std::string&, bool, bool) {};
    set_debug_hook([](ErrorLevel, const char*) {});
    const size_t split = 2 + std::min<size_t>(size - 2, size_t{data[0]} | size_t{data[1]} << 8);
    const uint8_t* lookup = data + 2;
    const size_t lookup_size = split - 2;
    const uint8_t* names = data + split;
    const size_t names_size = size - split;
    WORKINGDIR = fuzzscratch::fresh_folder("scripts");
    fuzzscratch::write_input("scripts/lookup1.bin", lookup, lookup_size);
    fuzzscratch::write_input("scripts/plotscr.lst", names, names_size);
    LOAD_SCRIPT_TRIGGERS_AND_NAMES();

    const size_t triggers = lookup_size / 40, scripts = names_size / 40;
    if (LOOKUP1_BIN_CACHE.size() != triggers) __builtin_trap();
    if (SCRIPT_NAMES.size() != 1 + triggers + scripts) __builtin_trap();
    if (SCRIPT_NAMES[0].I != 0 || SCRIPT_NAMES[0].S != "") __builtin_trap();
    if (SCRIPTNAME(0) != "[none]") __builtin_trap();
    for (size_t i = 0; i < triggers; ++i) {
        const TRIGGERDATA& t = LOOKUP1_BIN_CACHE[i];
        if (t.ID != word_at(lookup + 40 * i)) __builtin_trap();
        const int32_t trigger = TRIGGER_BASE + static_cast<int32_t>(i);
        if (DECODETRIGGER(trigger) != t.ID) __builtin_trap();
        const INTSTRPAIR& pair = SCRIPT_NAMES[1 + i];
        if (pair.I != trigger) __builtin_trap();
        if (pair.S != (t.ID == 0 ? "[" + t.NAME + "]" : t.NAME)) __builtin_trap();
        if (t.NAME.size() > 36) __builtin_trap();
    }
    for (size_t i = 0; i < scripts; ++i)
        if (SCRIPT_NAMES[1 + triggers + i].I != word_at(names + 40 * i)) __builtin_trap();
    for (int32_t id : {1, 100, TRIGGER_BASE - 1, TRIGGER_BASE + static_cast<int32_t>(triggers)})
        if (DECODETRIGGER(id) != id) __builtin_trap();
    return 0;
}
