// Author-defined menus from damaged "menus.bin" and "menuitem.bin": each
// record loads, saves into a fresh pair of files and loads again, and what
// that second load saves is byte for byte the first save (load, save, load:
// equal). The first byte is the last menu number (0-7), the next two where
// the menus file ends and the items file begins.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "fuzz/fuzz_scratch.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/opengame.h"
#include "ui/menus.h"

namespace {


MENUSET fresh_set(const char* name) {
    const std::string dir = fuzzscratch::fresh_folder(name);
    return {dir + "/menus.bin", dir + "/menuitem.bin"};
}

// Saves the menu as record into an empty pair of files.
void save_fresh(const MENUSET& set, const MENUDEF& menu, int32_t record) {
    GEN[genLastMenuItem] = -1;
    SAVEMENUDATA(set, menu, record);
    SAVEMENUITEMS(set, menu, record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    error_hooks.showerror_internal = [](void*, const std::string&, bool, bool) {};
    WORKINGDIR = fuzzscratch::folder();
    // The current record sizes: a menu 56 bytes, an item 68.
    static const uint8_t binsize[] = {0x5A, 2, 84, 0, 32, 0, 34, 0, 0xF6, 2, 56, 0, 68, 0,
                                      126, 0, 0xA6, 1, 38, 0, 0x5A, 3, 0xE8, 2, 0xDE, 1};
    fuzzscratch::write_input("binsize.bin", binsize, sizeof binsize);
    CLEAR_BINSIZE_CACHE();
    const size_t split = 3 + std::min<size_t>(size - 3, size_t{data[1]} | size_t{data[2]} << 8);
    const MENUSET game = fresh_set("game");
    fuzzscratch::write_input("game/menus.bin", data + 3, split - 3);
    fuzzscratch::write_input("game/menuitem.bin", data + split, size - split);
    const int32_t last_menu = data[0] % 8;
    for (int32_t record = 0; record <= last_menu + 1; ++record) {
        GEN[genLastMenu] = last_menu;
        GEN[genLastMenuItem] = 0;  // the loader sets it from the file's size
        MENUDEF menu;
        LOADMENUDATA(game, menu, record);
        const MENUSET first = fresh_set("first"), second = fresh_set("second");
        save_fresh(first, menu, record);
        MENUDEF again;
        LOADMENUDATA(first, again, record);
        save_fresh(second, again, record);
        if (fuzzscratch::read_file(first.MENUFILE) != fuzzscratch::read_file(second.MENUFILE)) __builtin_trap();
        if (fuzzscratch::read_file(first.ITEMFILE) != fuzzscratch::read_file(second.ITEMFILE)) __builtin_trap();
    }
    return 0;
}
