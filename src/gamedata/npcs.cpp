/*
 * Converts a map's NPC definitions and placed instances between the lumps of 16-bit words, the
 * RELOAD document and the records in memory. Definitions go both ways through one table of member
 * pointers, so table entry j is word j of a record on loading and on saving. Instances own a zone
 * vector and a slice, so the loaders clean a slot before filling it. The lump holds instance
 * positions in whole tiles, while the records and the document use 20 units per tile and so keep
 * positions within a tile. The overloads that take a file name open or create the document and
 * pass its root to the node overloads.
 */
#include "gamedata/npcs.h"

#include <algorithm>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/vector.h"
#include "gamedata/general.h"
#include "gamedata/loading.h"
#include "gamedata/mapdata_internal.h"
#include "gamedata/mapseams.h"
#include "storage/filelayer.h"
#include "storage/reload.h"
#include "storage/reloadext.h"

using namespace RELOAD;

// LOADNPCD sets this at the first unusual record length, so that each further map of the same game
// loads without repeating the message.
bool NPC_RECORD_LENGTH_REPORTED = false;

namespace {

constexpr int32_t LUMP_HEADER = 7;
constexpr int32_t NPC_BINSIZE_ID = 9;
constexpr int32_t NPCL_FIELDS = 5;  // x, y, ID, DIR, FRAME

// Field number -> member, in the order of the lump's words.
constexpr int32_t NPCTYPE::*kNpcFields[NPC_FIELDS] = {
    &NPCTYPE::PICTURE,        &NPCTYPE::PALETTE,
    &NPCTYPE::MOVETYPE,       &NPCTYPE::SPEED,
    &NPCTYPE::TEXTBOX,        &NPCTYPE::FACETYPE,
    &NPCTYPE::ITEM,           &NPCTYPE::PUSHTYPE,
    &NPCTYPE::ACTIVATION,     &NPCTYPE::TAG1,
    &NPCTYPE::TAG2,           &NPCTYPE::USETAG,
    &NPCTYPE::SCRIPT,         &NPCTYPE::SCRIPTARG,
    &NPCTYPE::VEHICLE,        &NPCTYPE::DEFAULTZONE,
    &NPCTYPE::DEFAULTWALLZONE, &NPCTYPE::IGNORE_PASSMAP,
    &NPCTYPE::PATHFINDING_OBSTRUCTION_MODE,
};
// Must stay the position of SPEED in kNpcFields: SAVENPCD recognises the speed word by this
// number.
constexpr int32_t SPEED_FIELD = 3;

// Guards the table lookup of both accessors: false makes them return before kNpcFields is indexed,
// and who names the accessor in the report.
bool field_ok(int32_t field, const char* who) {
    if (field >= 0 && field < NPC_FIELDS) return true;
    showbug(std::string(who) + ": " + std::to_string(field) + " is an invalid integer offset");
    return false;
}

// n / d rounded to the nearest integer, a half to even (d > 0).
int64_t div_round_half_even(int64_t n, int64_t d) {
    // Division truncates toward zero, so a negative n leaves a negative remainder. Stepping down
    // to the floor puts r in 0..d-1, and the rounding test then works for both signs: -30 / 20
    // gives q -1, r -10, then q -2, r 10.
    int64_t q = n / d, r = n % d;
    if (r < 0) {
        --q;
        r += d;
    }
    // On an exact half only an odd q moves up: 30 / 20 (q 1, r 10) becomes 2, and 50 / 20 (q 2, r
    // 10) stays 2.
    if (2 * r > d || (2 * r == d && (q & 1))) ++q;
    return q;
}

std::string record_length_note(int32_t recsize) {
    return "map NPC definitions are stored " + std::to_string(recsize) +
           " bytes a record in binsize.bin, not " + std::to_string(NPC_RECORD_BYTES);
}

}  // namespace

// ---- Definitions ----------------------------------------------------------------------

int32_t GETNPCD(const NPCTYPE& npc, int32_t field) {
    if (!field_ok(field, "GetNPCD")) return 0;
    return npc.*kNpcFields[field];
}

void SETNPCD(NPCTYPE& npc, int32_t field, int32_t value) {
    if (!field_ok(field, "SetNPCD")) return;
    npc.*kNpcFields[field] = value;
}

void LOADNPCD(const std::string& file, std::vector<NPCTYPE>& dat) {
    const std::string name = trimpath(file);
    const int32_t recsize = GETBINSIZE(NPC_BINSIZE_ID);
    std::vector<uint8_t> bytes;
    int64_t length = 0;
    // This first read asks for no bytes; it shows whether the lump opens and gives the length from
    // which the records are counted.
    if (!read_lump_bytes(file, 0, 0, bytes, length)) {
        dat.assign(1, NPCTYPE{});
        VISIBLE_DEBUG("NPC data is corrupt or missing, " + name + " could not be opened");
        return;
    }
    // A record length below one word cannot hold a field (and 0 would divide by 0).
    const int64_t count = recsize >= 2 ? (length - LUMP_HEADER) / recsize : 0;
    // The division drops a partial last record: 126 bytes at 38 a record is (126 - 7) / 38 = 3
    // records with 5 bytes ignored. A lump with nothing behind its header ends here too, so dat
    // has at least one definition after any load.
    if (count < 1) {
        dat.assign(1, NPCTYPE{});
        VISIBLE_DEBUG("NPC data is corrupt or missing, " + name + " is length " +
                      std::to_string(length));
        return;
    }
    // The upgrader brings every game to 38 bytes; a game that escaped it is
    // still read, at its own stride.
    if (recsize != NPC_RECORD_BYTES && !NPC_RECORD_LENGTH_REPORTED) {
        NPC_RECORD_LENGTH_REPORTED = true;
        VISIBLE_DEBUG(record_length_note(recsize) + "; reading " + name +
                      " at that length. Game data is corrupt or unsupported");
    }
    // Reading from behind the header makes record i start at byte i * recsize of the buffer.
    read_lump_bytes(file, LUMP_HEADER, static_cast<size_t>(count * recsize), bytes, length);
    // A 30-byte record fills fields 0-14 and leaves 15-18 at their defaults. In a longer record
    // the words after field 18 are passed over, because base advances by the full recsize.
    const int32_t words = std::min(NPC_FIELDS, recsize / 2);
    dat.assign(static_cast<size_t>(count), NPCTYPE{});
    for (int64_t i = 0; i < count; ++i) {
        NPCTYPE& npc = dat[i];
        const size_t base = static_cast<size_t>(i * recsize);
        for (int32_t j = 0; j < words; ++j) SETNPCD(npc, j, le16_at(bytes, base + 2 * j));
        // Undoes the substitution made by SAVENPCD, so no loaded definition has a speed of 3.
        if (npc.SPEED == NPC_SPEED_STORED_10) npc.SPEED = 10;
    }
}

void SAVENPCD(const std::string& file, std::span<const NPCTYPE> dat) {
    const int32_t recsize = GETBINSIZE(NPC_BINSIZE_ID);
    // The buffer below is laid out at 38 bytes a record, but LOADNPCD steps by the game's own
    // length, so at another length the records after the first would be read from the wrong place.
    // Returning here keeps the existing lump.
    if (recsize != NPC_RECORD_BYTES) {
        showerror(record_length_note(recsize) + "; " + file + " was not saved");
        return;
    }
    std::vector<uint8_t> bytes(LUMP_HEADER + dat.size() * NPC_RECORD_BYTES, 0);
    for (size_t i = 0; i < dat.size(); ++i)
        for (int32_t j = 0; j < NPC_FIELDS; ++j) {
            int32_t v = GETNPCD(dat[i], j);
            if (j == SPEED_FIELD && v == 10) v = NPC_SPEED_STORED_10;
            put_le16_at(bytes, LUMP_HEADER + i * NPC_RECORD_BYTES + 2 * j, v);
        }
    write_lump_bytes(file, bytes);
}

// ---- Instances --------------------------------------------------------------------------

void CLEANNPCINST(NPCINST& inst) {
    // The vector and the slice have to go before the reset, which overwrites the members that lead
    // to them.
    v_free(inst.CURZONES);
    DELETE_NPC_SLICE(inst.SL);
    inst = NPCINST{};
}

void CLEANNPCL(std::span<NPCINST> dat) {
    for (NPCINST& n : dat) CLEANNPCINST(n);
}

void LOADNPCL(const std::string& file, std::span<NPCINST> dat) {
    // Cleaning comes before the read, so that a failed read cannot leave the previous map's NPCs
    // in place.
    CLEANNPCL(dat);
    std::vector<uint8_t> bytes;
    int64_t length = 0;
    if (!read_lump_bytes(file, LUMP_HEADER, NPCL_FIELDS * MAX_NPC_INSTANCES * 2, bytes, length)) {
        VISIBLE_DEBUG("NPC locations are missing, " + trimpath(file) + " could not be opened");
        return;
    }
    const size_t slots = std::min<size_t>(dat.size(), MAX_NPC_INSTANCES);
    // The lump is ordered by field, then by slot: DIR (field 3) of slot 2 is word 3 * 300 + 2 =
    // 902, at byte 1804 behind the header.
    const auto word = [&](int32_t field, size_t slot) {
        return le16_at(bytes, 2 * (field * MAX_NPC_INSTANCES + slot));
    };
    for (size_t i = 0; i < slots; ++i) {
        NPCINST& n = dat[i];
        n.X = word(0, i) * 20;
        // The stored y is one tile too high by convention: a word of 5 becomes 80, and SAVENPCL
        // turns 80 back into (80 + 20) / 20 = 5.
        n.Y = word(1, i) * 20 - 20;
        n.ID = word(2, i);
        n.DIR = word(3, i);
        n.FRAME = word(4, i);
    }
}

void SAVENPCL(const std::string& file, std::span<const NPCINST> dat) {
    std::vector<uint8_t> bytes(LUMP_HEADER + NPCL_FIELDS * MAX_NPC_INSTANCES * 2, 0);
    const auto put = [&](int32_t field, size_t slot, int64_t v) {
        put_le16_at(bytes, LUMP_HEADER + 2 * (field * MAX_NPC_INSTANCES + slot),
                    static_cast<int32_t>(v));
    };
    for (size_t i = 0; i < MAX_NPC_INSTANCES; ++i) {
        // Slots past the end of dat are written as empty instances, so the lump keeps its full 300
        // entries per field.
        const NPCINST n = i < dat.size() ? dat[i] : NPCINST{};
        // The place within a tile is lost here: an X of 47 is written as 2 and loads as 40. Y is
        // widened to 64 bits before 20 is added, so the sum cannot overflow.
        put(0, i, div_round_half_even(n.X, 20));
        put(1, i, div_round_half_even(int64_t{n.Y} + 20, 20));
        put(2, i, n.ID);
        put(3, i, n.DIR);
        put(4, i, n.FRAME);
    }
    write_lump_bytes(file, bytes);
}

// ---- The "npcs" document ----------------------------------------------------------------

void SAVE_NPC_INSTANCE(NODE* parent, int32_t index, const NPCINST& npc, XYPAIR offset) {
    NODE* n = APPENDCHILDNODE(parent, "npc", index);
    // Stored from zero and without the sign: an ID of 5 or -5 is written as 4, and the loader's +
    // 1 makes it 5. Widening before the negation matters for the lowest 32-bit value, whose
    // negative does not fit in 32 bits.
    SETCHILDNODE(n, "id", (npc.ID < 0 ? -int64_t{npc.ID} : int64_t{npc.ID}) - 1);
    // With an offset of 2 tiles, an X of 100 is written as 60, and loading with the same offset
    // gives 100 again.
    SETCHILDNODE(n, "x", int64_t{npc.X} - 20 * int64_t{offset.X});
    SETCHILDNODE(n, "y", int64_t{npc.Y} - 20 * int64_t{offset.Y});
    SETCHILDNODE(n, "z", npc.Z);
    SETCHILDNODE(n, "d", npc.DIR);
    SETCHILDNODE(n, "fr", npc.FRAME);
    // Zero values and unset flags are left out from here on; LOAD_NPC_INSTANCE resets those
    // members first, so a missing node reads as 0 or NO.
    if (npc.XGO != 0) SETCHILDNODE(n, "xgo", npc.XGO);
    if (npc.YGO != 0) SETCHILDNODE(n, "ygo", npc.YGO);
    for (int32_t i = 0; i < 3; ++i)
        if (npc.EXTRA[i] != 0) EXT::SETKEYVALUENODE(n, "extra", i, npc.EXTRA[i], "int");
    if (npc.IGNORE_WALLS) SETCHILDNODE(n, "ignore_walls");
    if (npc.NOT_OBSTRUCTION) SETCHILDNODE(n, "not_obstruction");
    if (npc.SUSPEND_USE) SETCHILDNODE(n, "suspend_use");
    if (npc.SUSPEND_AI) SETCHILDNODE(n, "suspend_move");
    SETCHILDNODE(n, "edit", 0);
}

void SAVE_NPC_INSTANCES(NODE* node, std::span<const NPCINST> npcs) {
    // Children are appended to what the node already holds; the warning does not stop the save.
    if (NUMCHILDREN(node) > 0)
        DEBUG("WARNING: saving NPC instances to a Reload node that already has " +
              std::to_string(NUMCHILDREN(node)) + " children!");
    // The child carries the slot number i, so skipped empty slots do not shift the NPCs behind
    // them.
    for (size_t i = 0; i < npcs.size(); ++i)
        if (npcs[i].ID != 0) SAVE_NPC_INSTANCE(node, static_cast<int32_t>(i), npcs[i]);
}

void SAVE_NPC_INSTANCES(const std::string& filename, std::span<const NPCINST> npcs) {
    DocPtr doc(CREATEDOCUMENT());
    if (!doc) return;
    NODE* root = CREATENODE(doc.get(), "npcs");
    SETROOTNODE(doc.get(), root);
    SAVE_NPC_INSTANCES(root, npcs);
    SERIALIZEBIN(filename, doc.get());
}

void LOAD_NPC_INSTANCE(NODE* node, NPCINST& npc, XYPAIR offset) {
    if (NODENAME(node) != "npc")
        DEBUG("load_npc_instance: loading npc data into a node misnamed \"" + NODENAME(node) +
              "\"");
    // Tested before any member is changed, so a node without an id leaves npc exactly as it was.
    if (!GETCHILDBYNAME(node, "id")) return;
    // A missing x or y reads as 0, to which the offset still applies.
    npc.X = 20 * offset.X;
    npc.Y = 20 * offset.Y;
    // Needed because the saver omits zeros. The zone vector and the slice are not touched, so a
    // caller that reuses a slot cleans it first, as LOAD_NPC_INSTANCES does.
    npc.Z = npc.DIR = npc.FRAME = npc.XGO = npc.YGO = 0;
    npc.EXTRA[0] = npc.EXTRA[1] = npc.EXTRA[2] = 0;
    npc.IGNORE_WALLS = npc.NOT_OBSTRUCTION = npc.SUSPEND_USE = npc.SUSPEND_AI = NO;
    const auto i32 = [](NODE* ch) { return static_cast<int32_t>(GETINTEGER(ch)); };
    // Children may come in any order; if a name occurs twice, the later one wins.
    for (NODE* ch = FIRSTCHILD(node); ch; ch = NEXTSIBLING(ch)) {
        const std::string name = NODENAME(ch);
        // The low 32 bits of each sum, as stored: a damaged file may hold
        // any 64-bit value, where a 64-bit sum could overflow.
        if (name == "id") {
            npc.ID = wrap_add(i32(ch), 1);
        } else if (name == "x") {
            npc.X = wrap_add(i32(ch), 20 * offset.X);
        } else if (name == "y") {
            npc.Y = wrap_add(i32(ch), 20 * offset.Y);
        } else if (name == "z") {
            npc.Z = i32(ch);
        } else if (name == "d") {
            npc.DIR = i32(ch);
        } else if (name == "fr") {
            npc.FRAME = i32(ch);
        } else if (name == "xgo") {
            npc.XGO = i32(ch);
        } else if (name == "ygo") {
            npc.YGO = i32(ch);
        } else if (name == "extra") {
            // The index stays 64-bit for the range test: cut to 32 bits, 4294967297 would pass as
            // 1.
            const int64_t idx = GETINTEGER(ch);
            if (idx >= 0 && idx <= 2)
                npc.EXTRA[idx] = static_cast<int32_t>(GETCHILDNODEINT(ch, "int"));
            else
                DEBUG("bad npc extra " + std::to_string(idx));
        } else if (name == "ignore_walls") {
            // The node's presence alone sets the flag; its value is not looked at.
            npc.IGNORE_WALLS = YES;
        } else if (name == "not_obstruction") {
            npc.NOT_OBSTRUCTION = YES;
        } else if (name == "suspend_use") {
            npc.SUSPEND_USE = YES;
        } else if (name == "suspend_move") {
            npc.SUSPEND_AI = YES;
        } else if (name != "edit") {
            LOG_UNEXPECTED_NODE("load_npc_instance", ch);
        }
    }
}

void LOAD_NPC_INSTANCES(NODE* node, std::span<NPCINST> npcs) {
    if (NODENAME(node) != "npcs")
        DEBUG("WARNING: load_npc_instances expected a node named 'npcs' but found '" +
              NODENAME(node) + "' instead.");
    for (size_t i = 0; i < npcs.size(); ++i) {
        CLEANNPCINST(npcs[i]);
        // Looked up by slot number, so the order of the children is free and numbers outside the
        // array are not asked for.
        if (NODE* n = GETCHILDBYCONTENT(node, static_cast<int64_t>(i), "npc"))
            LOAD_NPC_INSTANCE(n, npcs[i]);
    }
}

void LOAD_NPC_INSTANCES(const std::string& filename, std::span<NPCINST> npcs) {
    if (!REAL_ISFILE(filename)) {
        DEBUG("load_npc_instances: file doesn't exist: '" + filename + "'");
        return;
    }
    DocPtr doc(LOADDOCUMENT(filename, OPTNODELAY));
    // Slots are cleaned only in the node overload, so a document that does not load or has no root
    // leaves them unchanged, just as a missing file does.
    if (!doc || !DOCUMENTROOT(doc.get())) return;
    LOAD_NPC_INSTANCES(DOCUMENTROOT(doc.get()), npcs);
}
