// The fixture writer's compiled-script tables and older game formats, each
// written from its byte layout.
#include "support/fixture_game.h"

#include <algorithm>

namespace qeltest {

std::vector<uint8_t> script_table(const std::vector<ScriptTableRecord>& records) {
    Bytes b;
    for (const ScriptTableRecord& r : records) {
        const std::string name = r.name.substr(0, 36);
        b.s16(r.id).le16(static_cast<uint16_t>(name.size())).str(name).zeros(36 - name.size());
    }
    return b.data();
}

std::string zv_header(const std::string& zorvik_version, int zvp_format,
                      const std::string& plotscr_version, int script_format, int max_function_id) {
    return "ZorvikVernal\r\n\"" + zorvik_version + "\"," + std::to_string(zvp_format) + ",\"" +
           plotscr_version + "\"," + std::to_string(script_format) + "," +
           std::to_string(max_function_id) + "\r\n";
}

std::vector<uint8_t> zvp_archive(const std::string& zv_text) {
    return lump_archive({{"zv", std::vector<uint8_t>(zv_text.begin(), zv_text.end())}}).data();
}

}  // namespace qeltest
