/*
 * Packs compiled scripts into the archive lump of a fixture game. The lists of names and triggers
 * become tables, the command names go through commands_bin, and each script becomes a lump named
 * after its id. The two tables are also put in the game itself, beside the archive.
 */
#include <algorithm>

#include "support/fixture_game.h"

namespace qeltest {

// Three header words, a table of offsets by id, then the records. A negative count means the
// highest id plus one. With ids 0 and 2 the table has three entries and the first record starts at
// 6 + 2 * 3 = 12.
std::vector<uint8_t> commands_bin(const std::map<int32_t, std::string>& names, int16_t format,
                                  int32_t count) {
    if (count < 0) count = names.empty() ? 0 : names.rbegin()->first + 1;
    const int32_t table = 6;
    Bytes b;
    b.s16(table).s16(format).s16(static_cast<int16_t>(count));
    Bytes records;
    int32_t at = table + 2 * count;
    for (int32_t id = 0; id < count; id++) {
        auto it = names.find(id);
        if (it == names.end()) {
            // Offset 0 marks an id without a name; it can't be a record, as the header is there.
            b.s16(0);
            continue;
        }
        b.s16(static_cast<int16_t>(at));
        const std::string& name = it->second;
        // The padding keeps records at even offsets: "abc" takes 2 + 2 + 3 + 1 = 8 bytes.
        records.s16(0).s16(static_cast<int16_t>(name.size())).str(name).zeros(name.size() % 2);
        at = table + 2 * count + static_cast<int32_t>(records.size());
    }
    b.bytes(records.data());
    return b.data();
}

std::vector<Lump> CompiledScripts::archive_lumps() const {
    std::vector<Lump> lumps;
    if (!zv.empty()) lumps.push_back({"zv", std::vector<uint8_t>(zv.begin(), zv.end())});
    if (!names.empty()) lumps.push_back({"plotscr.lst", script_table(names)});
    if (!triggers.empty()) lumps.push_back({"lookup1.bin", script_table(triggers)});
    if (!command_names.empty()) lumps.push_back({"commands.bin", commands_bin(command_names)});
    for (const auto& [id, bytes] : scripts) lumps.push_back({std::to_string(id) + ".zvz", bytes});
    for (const auto& [id, bytes] : zvx_scripts) lumps.push_back({std::to_string(id) + ".zvx", bytes});
    return lumps;
}

void put_compiled_scripts(FixtureGame& game, const CompiledScripts& scripts) {
    game.put(game.lump_name("zvp"), lump_archive(scripts.archive_lumps()).data());
    if (!scripts.names.empty()) game.put("plotscr.lst", script_table(scripts.names));
    if (!scripts.triggers.empty()) game.put("lookup1.bin", script_table(scripts.triggers));
}

}  // namespace qeltest
