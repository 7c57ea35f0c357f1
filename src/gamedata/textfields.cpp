/*
 * Splits a line at commas into trimmed values and appends them, so several lines can fill one
 * list; commas inside double quotes don't split.
 */
#include "gamedata/textfields.h"

#include <algorithm>

void APPEND_TEXT_FIELDS(const std::string& line, std::vector<std::string>& values) {
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at == line.size()) break;
        std::string value;
        size_t end;
        if (line[at] == '"') {
            const size_t close = line.find('"', at + 1);
            end = close == std::string::npos ? line.size() : close;
            value = line.substr(at + 1, end - at - 1);
            end = close == std::string::npos ? line.size() : close + 1;
        } else {
            end = std::min(line.find(',', at), line.size());
            value = line.substr(at, end - at);
            value.erase(value.find_last_not_of(" \t") + 1);
        }
        // Anything between a closing quote and the next comma is dropped.
        const size_t comma = line.find(',', end);
        // "1,,2" gives three values with an empty middle one, but a comma at the end adds none.
        at = comma == std::string::npos ? line.size() : comma + 1;
        values.push_back(std::move(value));
    }
}
