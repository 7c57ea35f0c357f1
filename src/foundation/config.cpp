#include "foundation/config.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/files_internal.h"
#include "foundation/folders.h"
#include "foundation/common.h"
#include "foundation/util.h"

using namespace files_detail;

std::string GLOBAL_CONFIG_FILE;
std::string CONFIG_FILE;
std::string CONFIG_PREFIX = "game.";

namespace {

// The lookups mark "not found" with this one-byte text; a game's value that is
// just this byte therefore counts as absent.
const std::string not_found(1, '\1');

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string trim_spaces(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// "gfx.gfx_sdl." becomes "gfx.", "gfx." becomes "".
std::string drop_last_component(const std::string& group) {
    if (group.size() < 2) return "";
    const size_t dot = group.find_last_of('.', group.size() - 2);
    return dot == std::string::npos ? std::string() : group.substr(0, dot + 1);
}

std::string double_text(double value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

bool read_lines_if_present(const std::string& filename, std::vector<std::string>& lines) {
    lines.clear();
    // No file named yet (before SET_GLOBAL_CONFIG_FILE) reads as empty.
    if (!filename.empty() && !IS_NOT_FILE(filename)) return LINES_FROM_FILE(lines, filename, false);
    return false;
}

}  // namespace

bool INI_KEY_MATCH(const std::string& text, const std::string& key, std::string& value) {
    if (text.size() < key.size()) return false;
    for (size_t i = 0; i < key.size(); i++)
        if (lower(text[i]) != lower(key[i])) return false;
    size_t i = key.size();
    while (i < text.size() && text[i] == ' ') i++;
    if (i >= text.size() || text[i] != '=') return false;
    value = trim_spaces(text.substr(i + 1));
    return true;
}

std::string READ_INI_STR(const std::vector<std::string>& lines, const std::string& key,
                         const std::string& default_value) {
    if (key.empty()) {
        debugc(errShowBug, "READ_INI_STR: Can't read empty key from ini file");
        return default_value;
    }
    std::string value;
    for (const std::string& line : lines)
        if (INI_KEY_MATCH(line, key, value)) return value;
    return default_value;
}

std::string READ_INI_STR(const std::string& filename, const std::string& key, const std::string& default_value) {
    std::vector<std::string> lines;
    read_lines_if_present(filename, lines);
    return READ_INI_STR(lines, key, default_value);
}

int32_t READ_INI_INT(const std::string& filename, const std::string& key, int32_t default_value) {
    return STR2INT(READ_INI_STR(filename, key, ""), default_value);
}

double READ_INI_DOUBLE(const std::string& filename, const std::string& key, double default_value) {
    const std::string text = READ_INI_STR(filename, key, "");
    if (text.empty()) return default_value;
    // Only the leading decimal number counts: sign, digits, one point, exponent.
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) i++;
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) i++;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) j++;
        if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') j++;
            i = j;
        }
    }
    return std::strtod(text.substr(0, i).c_str(), nullptr);
}

void WRITE_INI_VALUE(std::vector<std::string>& lines, const std::string& key, const std::string& value) {
    if (key.empty()) {
        debugc(errShowBug, "WRITE_INI_VALUE: Can't write empty key to ini file");
        return;
    }
    bool found = false;
    std::string old;
    for (std::string& line : lines) {
        if (INI_KEY_MATCH(line, key, old)) {
            line = key + " = " + value;
            found = true;
        }
    }
    if (!found) lines.push_back(key + " = " + value);
}

void WRITE_INI_VALUE(const std::string& filename, const std::string& key, const std::string& value) {
    std::vector<std::string> lines;
    read_lines_if_present(filename, lines);
    WRITE_INI_VALUE(lines, key, value);
    LINES_TO_FILE(lines, filename, "\r\n");
}

void WRITE_INI_VALUE(const std::string& filename, const std::string& key, int32_t value) {
    WRITE_INI_VALUE(filename, key, std::to_string(value));
}

void WRITE_INI_VALUE(const std::string& filename, const std::string& key, double value) {
    WRITE_INI_VALUE(filename, key, double_text(value));
}

void SET_GLOBAL_CONFIG_FILE() {
    const std::string beside_program = join(program_dir(), "qelmarin_config.ini");
    GLOBAL_CONFIG_FILE = ISFILE(beside_program) ? beside_program : join(SETTINGS_DIR, "qelmarin_config.ini");
}

std::string READ_INI_PREFIXED_STR(const std::string& filename, const std::string& prefixed_key,
                                  const std::string& default_value) {
    std::vector<std::string> lines;
    if (!read_lines_if_present(filename, lines)) return default_value;
    const size_t dot = prefixed_key.find_last_of('.');
    const std::string keypart = dot == std::string::npos ? prefixed_key : prefixed_key.substr(dot + 1);
    const std::string grouppart = dot == std::string::npos ? std::string() : prefixed_key.substr(0, dot + 1);
    std::string prefix = CONFIG_PREFIX;
    for (;;) {
        std::string group = grouppart;
        for (;;) {
            const std::string value = READ_INI_STR(lines, prefix + group + keypart, not_found);
            if (value != not_found) return value;
            if (group.empty()) break;
            group = drop_last_component(group);
        }
        if (prefix.empty()) return default_value;
        prefix = drop_last_component(prefix);
    }
}

std::string READ_CONFIG_STR(const char* key, const std::string& default_value) {
    if (!CONFIG_FILE.empty()) {
        const std::string value = READ_INI_PREFIXED_STR(CONFIG_FILE, key, not_found);
        if (value != not_found) return value;
    }
    return READ_INI_PREFIXED_STR(GLOBAL_CONFIG_FILE, key, default_value);
}

bool READ_CONFIG_BOOL(const char* key, bool default_value) {
    return from_flag(STR2BOOL(READ_CONFIG_STR(key, ""), to_flag(default_value)));
}

int32_t READ_CONFIG_INT(const char* key, int32_t default_value) {
    return STR2INT(READ_CONFIG_STR(key, ""), default_value);
}

void WRITE_CONFIG(const char* key, const std::string& value) {
    const std::string k = key;
    const bool game_key = CONFIG_PREFIX.compare(0, 10, "game.game_") == 0 &&
                          k.compare(0, CONFIG_PREFIX.size(), CONFIG_PREFIX) == 0;
    if (game_key) {
        if (!CONFIG_FILE.empty()) {
            WRITE_INI_VALUE(CONFIG_FILE, k.substr(CONFIG_PREFIX.size()), value);
            return;
        }
        DEBUG("write_config: config_file isn't set!");
    }
    WRITE_INI_VALUE(GLOBAL_CONFIG_FILE, k, value);
}

void WRITE_CONFIG(const char* key, int32_t value) { WRITE_CONFIG(key, std::to_string(value)); }

void WRITE_CONFIG(const char* key, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", value);
    WRITE_CONFIG(key, std::string(buf));
}
