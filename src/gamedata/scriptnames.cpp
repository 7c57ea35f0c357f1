/*
 * Loads the compiled scripts' lookup tables into two global lists and answers number and name
 * queries from them. The loader has to run first: until then the trigger table is empty and
 * trigger numbers come back undecoded. Decoding indexes the trigger table by position, while name
 * lookup searches the combined list, where triggers come before plain script ids. The header
 * reader stands apart and touches neither list.
 */
#include "gamedata/scriptnames.h"

#include <algorithm>
#include <limits>

#include "foundation/debuglog.h"
#include "gamedata/loading.h"
#include "gamedata/opengame.h"
#include "gamedata/scripterr.h"
#include "gamedata/textfields.h"
#include "storage/filelayer.h"
#include "storage/records.h"

std::vector<TRIGGERDATA> LOOKUP1_BIN_CACHE;
std::vector<INTSTRPAIR> SCRIPT_NAMES{INTSTRPAIR{}};

namespace {

constexpr int32_t kRecordWords = 20;
constexpr int32_t kRecordBytes = kRecordWords * 2;
constexpr int32_t kNameChars = 36;

struct ScriptRecord {
    int32_t id;
    std::string name;
};

// Every whole record of one of the two tables, in file order; false when the
// lump does not open.
bool read_script_table(const std::string& lumpname, std::vector<ScriptRecord>& out) {
    out.clear();
    int32_t fh = 0;
    if (OPENFILE(workingdir_file(lumpname), FOR_BINARY | ACCESS_READ, fh) != 0) return false;
    // Rounding down leaves out a partial last record: a file of 100 bytes counts as 2. A negative
    // length is raised to 0, as it would otherwise turn into a huge size in the reserve below.
    const int64_t count = std::max<int64_t>(file_lof(fh), 0) / kRecordBytes;
    out.reserve(static_cast<size_t>(count));
    int32_t buf[kRecordWords];
    for (int64_t i = 0; i < count; ++i) {
        // A failed read ends the table early, but the function still returns true with the records
        // read so far.
        if (!LOADRECORD(buf, fh, kRecordWords, static_cast<int32_t>(i))) break;
        out.push_back({buf[0], READBINSTRING(std::span<const int32_t>(buf), 1, kNameChars)});
    }
    file_close(fh);
    return true;
}

// The leading decimal integer of a text, as the header's number fields are
// read: blanks skipped, an optional sign, digits up to the first other
// character (none give 0), held to the 32-bit range.
int32_t leading_int(const std::string& s) {
    size_t i = s.find_first_not_of(" \t");
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (s[i] == '-' || s[i] == '+') negative = s[i++] == '-';
    int64_t v = 0;
    // The cap at 2^32 keeps the next multiplication far inside 64 bits and still lies outside the
    // 32-bit range, so the final clamp works as for the full number: 99999999999 gives 2147483647.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (s[i] - '0'), int64_t{1} << 32);
    if (negative) v = -v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

void LOAD_SCRIPT_TRIGGERS_AND_NAMES() {
    // Both tables are reset before any file is opened, so a missing lump leaves no entries of the
    // game loaded before.
    SCRIPT_NAMES.assign(1, INTSTRPAIR{});
    LOOKUP1_BIN_CACHE.clear();

    std::vector<ScriptRecord> records;
    if (!read_script_table("lookup1.bin", records)) {
        DEBUGINFO("lookup1.bin missing");
    } else {
        LOOKUP1_BIN_CACHE.reserve(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            const ScriptRecord& r = records[i];
            // Records with id 0 are kept too, since dropping one would shift the number of each
            // trigger after it.
            LOOKUP1_BIN_CACHE.push_back({r.name, r.id});
            SCRIPT_NAMES.push_back(
                {TRIGGER_BASE + static_cast<int32_t>(i), r.id == 0 ? "[" + r.name + "]" : r.name});
        }
    }

    if (!read_script_table("plotscr.lst", records)) {
        DEBUGINFO("plotscr.lst missing");
    } else {
        for (ScriptRecord& r : records) SCRIPT_NAMES.push_back({r.id, std::move(r.name)});
    }
}

int32_t DECODETRIGGER(int32_t trigger) {
    if (trigger < TRIGGER_BASE) return trigger;
    // With two records loaded, 16385 is index 1 and is decoded, while 16386 is index 2, past the
    // end, and comes back as it is.
    const int64_t index = int64_t{trigger} - TRIGGER_BASE;
    if (index >= static_cast<int64_t>(LOOKUP1_BIN_CACHE.size())) return trigger;
    const TRIGGERDATA& entry = LOOKUP1_BIN_CACHE[static_cast<size_t>(index)];
    if (entry.ID == 0)
        SCRIPTERR("Script " + entry.NAME + " is used but is missing (no script with that name)", 6);
    return entry.ID;
}

int32_t TRIGGER_OR_DEFAULT(int32_t trigger, int32_t default_trigger) {
    if (trigger < 0) return 0;
    return trigger == 0 ? default_trigger : trigger;
}

std::string SCRIPTNAME(int32_t id) {
    // Answered before the search, because the leading (0, "") pair would match and give an empty
    // name.
    if (id == 0) return "[none]";
    // The first match wins, so a trigger's entry hides a later "plotscr.lst" pair with the same
    // number.
    for (const INTSTRPAIR& pair : SCRIPT_NAMES)
        if (pair.I == id) return pair.S;
    return "[id " + std::to_string(id) + "]";
}

std::string SCRIPTNAME_DEFAULT(int32_t id, int32_t default_id) {
    if (id == -1) return "[none]";
    if (id != 0) return SCRIPTNAME(id);
    if (default_id != 0) return "[default] " + SCRIPTNAME(default_id);
    return "[default: none]";
}

void LOAD_ZVP_HEADER(const std::string& filename, ZVHEADER& header) {
    header = ZVHEADER{};
    int32_t fh = 0;
    if (OPENFILE(filename, FOR_INPUT, fh) != 0) {
        DEBUG("load_zvp_header: Could not open " + filename);
        return;
    }
    static const std::string kMagic = "ZorvikVernal";
    std::string line;
    file_line_input(fh, line);
    // A line shorter than the magic, even an empty one, just compares as unequal here.
    if (line.compare(0, kMagic.size(), kMagic) != 0) {
        DEBUG("load_zvp_header: bad header '" + line + "'");
        file_close(fh);
        return;
    }
    header.VALID = true;
    if (line.size() > kMagic.size()) {
        // The old form: a version number as a character, one separator, the rest.
        header.ZORVIK_VERSION = std::to_string(static_cast<uint8_t>(line[kMagic.size()]));
        if (line.size() > kMagic.size() + 2)
            header.ZORVIK_VERSION += line.substr(kMagic.size() + 2);
    } else {
        std::vector<std::string> values;
        while (values.size() < 5 && file_line_input(fh, line)) APPEND_TEXT_FIELDS(line, values);
        // One line can bring several values, so the list may hold more than five or, at the end of
        // the file, fewer. Extra ones are cut and absent ones become empty text, which the number
        // fields read as 0.
        values.resize(5);
        header.ZORVIK_VERSION = values[0];
        header.ZVP_FORMAT = leading_int(values[1]);
        header.PLOTSCR_VERSION = values[2];
        header.SCRIPT_FORMAT = leading_int(values[3]);
        header.MAX_FUNCTION_ID = leading_int(values[4]);
    }
    file_close(fh);
}
