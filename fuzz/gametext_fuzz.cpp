// The text files of a game that the player parses itself: a translation
// file (entries, embed codes, indentation) and the compiled-scripts header
// "zv". Both come from the game as any bytes; the same input is read as each.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "gamedata/scriptnames.h"
#include "gamedata/translations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzzscratch::write_input("input.txt", data, size);
    LOAD_TRANSLATIONS(file);
    TRANSLATE("untranslated", "tb1");
    ZVHEADER header;
    LOAD_ZVP_HEADER(file, header);
    const std::string text(reinterpret_cast<const char*>(data), size);
    UNESCAPE_STR_FOR_WEB_TRANSLATION(text, TRANSLATION_PRODUCE_SCAN_TEMPLATE("$ { X # }"), "*");
    return 0;
}
