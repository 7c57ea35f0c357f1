// Compiled scripts: the loader, the cache and its eviction, live reload and
// string constants. Triggers and fibres are in scripting_fibres.cpp.
#include "script/scripting.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/numbers.h"
#include "gamedata/opengame.h"
#include "gamedata/scripterr.h"
#include "gamedata/scriptnames.h"
#include "graphics/allmodex.h"
#include "script/scripting_internal.h"
#include "storage/filelayer.h"
#include "storage/lumpfile.h"

SCRIPTDATA* SCRIPT[SCRIPT_BUCKETS];
int32_t NUMLOADEDSCR = 0;
int32_t TOTALSCRMEM = 0;
int32_t UNUSED_SCRIPT_CACHE_MEM = 0;
uint32_t SCRIPTCTR = 0;
bool DONT_SHOW_AGAIN = false;
bool SCRIPTS_USE_CC_SCANCODES = false;
InterpreterHooks interpreter_hooks;

namespace {

std::string num(int64_t n) {
    return std::to_string(n);
}

// The cast makes values signed, so bytes FF FF read as -1 and not 65535. The format check, the
// clamps and the 16-bit script words all rely on this sign extension.
int16_t le16_at(const uint8_t* b) {
    return static_cast<int16_t>(b[0] | (b[1] << 8));
}
// Each byte is widened to unsigned before shifting, so a high top byte is never shifted into the
// sign bit of an int.
int32_t le32_at(const uint8_t* b) {
    return static_cast<int32_t>(uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) |
                                (uint32_t{b[3]} << 24));
}

// Every file of the folder goes (the archive holds no folders); the folder is
// made when missing.
void empty_folder(const std::string& folder) {
    // The folder name must end in a slash: the last character is dropped here, and file names are
    // appended directly to the full string below.
    MAKEDIR(folder.substr(0, folder.size() - 1));
    // Names are gathered before any file is deleted, so the deletions cannot disturb the listing.
    std::vector<std::string> names;
    FINDFILES(folder, "", FIND_FILES, true, names);
    for (const std::string& name : names) KILLFILE(folder + name);
}

}  // namespace

// ---- Seams --------------------------------------------------------------------------------------

void profiler_start_fibre_timing() {
    if (SCRIPTPROFILING && interpreter_hooks.start_fibre_timing)
        interpreter_hooks.start_fibre_timing();
}
void profiler_stop_fibre_timing() {
    if (SCRIPTPROFILING && interpreter_hooks.stop_fibre_timing)
        interpreter_hooks.stop_fibre_timing();
}
bool script_log_enabled() {
    return interpreter_hooks.script_log_enabled && interpreter_hooks.script_log_enabled();
}
// Returns a reference so that the breakpoint hook can change the mode in place. With no debugger
// word installed, a local word is handed out and set back to 0 on each call, so nothing written
// through it lasts until the next one.
int32_t& debug_scripts_word() {
    static int32_t no_debugger = 0;
    if (interpreter_hooks.debug_scripts) return *interpreter_hooks.debug_scripts;
    no_debugger = 0;
    return no_debugger;
}
void script_breakpoint(int32_t callspot) {
    if (interpreter_hooks.breakpoint) interpreter_hooks.breakpoint(debug_scripts_word(), callspot);
}

// ---- Loading ------------------------------------------------------------------------------------

std::string compiled_scripts_folder() {
    return TMPDIR + "scripts/";
}

void LOAD_ZVP() {
    const std::string folder = compiled_scripts_folder();
    // The folder is emptied even when the game has no archive. The header then keeps its defaults,
    // and scripts unpacked earlier can no longer be opened from here.
    empty_folder(folder);
    ZVHEADER header;
    const std::string zvp = GAME + ".zvp";
    if (ISFILE(zvp)) {
        UNLUMP(zvp, folder, true, false);
        LOAD_ZVP_HEADER(folder + "zv", header);
    }
    DEBUGINFO("plotscr.zvd version: " + header.PLOTSCR_VERSION);
    // This is a character-by-character string comparison, not a numeric one: a version starting
    // "3T" sorts below "3U " and one starting "3V" sorts above it. An empty version leaves the
    // flag false.
    SCRIPTS_USE_CC_SCANCODES = !header.PLOTSCR_VERSION.empty() && header.PLOTSCR_VERSION >= "3U ";
}

// The caller owns the returned handle and must close it. Since 0 means that no file was found,
// callers test the handle before using it.
int32_t LOADSCRIPT_OPEN_SCRIPT(int32_t n, bool expect_exists) {
    const std::string name = num(n);
    const std::string folder = compiled_scripts_folder();
    for (const std::string& path : {folder + name + ".zvz", folder + name + ".zvx",
                                    workingdir_file(name + ".zvx")}) {
        if (!ISFILE(path)) continue;
        int32_t fh = 0;
        OPENFILE(path, FOR_BINARY | ACCESS_READ, fh);
        return fh;
    }
    if (expect_exists)
        SCRIPTERR("script " + name + " " + SCRIPTNAME(n) +
                      " does not exist. (Maybe it was renamed, and the script trigger needs to be "
                      "updated?)",
                  7);
    return 0;
}

// Leaves the file open on success and on failure; LOADSCRIPT closes it or goes on to read the
// words from it. HASH stays 0 and PTR null until LOADSCRIPT_READ_DATA runs.
std::unique_ptr<SCRIPTDATA> LOADSCRIPT_READ_HEADER(int32_t fh, int32_t id) {
    auto fail = [](const std::string& msg, int32_t level = 7) {
        SCRIPTERR(msg, level);
        return std::unique_ptr<SCRIPTDATA>();
    };
    auto rec = std::make_unique<SCRIPTDATA>();
    rec->ID = id;
    rec->HASH = 0;
    const int64_t length = file_lof(fh);
    if (length < 10) return fail("script " + num(id) + " corrupt (too short: " + num(length) + " bytes)");

    // Fields past the end of a short file read as zeros; each is used only
    // when HEADERLEN says it is there.
    uint8_t h[18] = {};
    // File positions count from 1, so this reads from the first byte, and the words later start at
    // HEADERLEN + 1.
    file_get(fh, 1, h, sizeof h);
    const int32_t headerlen = le16_at(h);
    rec->HEADERLEN = headerlen;
    if (headerlen < 4) return fail("script " + num(id) + " is corrupt (header length " + num(headerlen) + ")");
    // VARS must be settled before ARGS, because it is the upper bound of the next clamp: VARS 5
    // with ARGS 9 gives ARGS 5.
    rec->VARS = std::clamp<int32_t>(le16_at(h + 2), 0, 256);
    rec->ARGS = headerlen >= 6 ? std::clamp<int32_t>(le16_at(h + 4), 0, rec->VARS) : 999;
    rec->SCRFORMAT = headerlen >= 8 ? le16_at(h + 6) : 0;
    if (rec->SCRFORMAT > 3) return fail("script " + num(id) + " is in an unsupported format");
    const int32_t width = rec->SCRFORMAT < 1 ? 2 : 4;

    int64_t strtable = 0;
    if (headerlen >= 12)
        strtable = le32_at(h + 8);
    else if (headerlen == 10)
        strtable = le16_at(h + 8);
    // Turns a byte offset in the file into an index into the loaded words. With a header of 18
    // bytes and 4-byte words, offset 418 becomes (418 - 18) / 4 = 100. Zero is left alone because
    // it means there is no table.
    if (strtable != 0) strtable = (strtable - headerlen) / width;
    rec->PARENT = headerlen >= 14 ? le16_at(h + 12) : 0;
    rec->NESTDEPTH = headerlen >= 16 ? le16_at(h + 14) : 0;
    // An instance has frames for depths 0 to 4 only: such a script cannot run.
    if (rec->NESTDEPTH > MAX_NESTDEPTH)
        return fail("Corrupt or unsupported script data with nestdepth=" + num(rec->NESTDEPTH) +
                        "; should be impossible",
                    8);
    rec->NONLOCALS = headerlen >= 18 ? le16_at(h + 16) : 0;

    // Rounded down: a header longer than the file gives a negative size,
    // which the string-table check below refuses.
    const int64_t left = length - headerlen;
    // Plain division rounds towards zero, which would let a slightly overlong header pass as an
    // empty script. With length 10, HEADERLEN 13 and width 4, left is -3: plain division gives 0,
    // while this gives -((3 + 3) / 4) = -1.
    const int64_t size = left >= 0 ? left / width : -((-left + width - 1) / width);
    // Subtracting 99 instead of 100 rounds the excess up, so the message never says 0%. For 70000
    // words, 7000000 / 65536 is 106, reported as 7%; 65537 words are reported as 1%.
    if (size > MAX_SCRIPT_WORDS)
        return fail("Script " + num(id) + " " + SCRIPTNAME(id) + " exceeds maximum size by " +
                    num(size * 100 / MAX_SCRIPT_WORDS - 99) + "%");
    rec->SIZE = static_cast<int32_t>(size);
    if (strtable < 0 || strtable > size)
        return fail("Script " + num(id) + " corrupt; bad string table offset");
    rec->STRTABLE = static_cast<int32_t>(strtable);
    return rec;
}

// Relies on SIZE, HEADERLEN and SCRFORMAT from LOADSCRIPT_READ_HEADER. The words are built in a
// local array and handed to the record only after the first check, so a failure leaves PTR null
// and a later LOADSCRIPT tries again. The memory counters are left to the caller.
bool LOADSCRIPT_READ_DATA(SCRIPTDATA& header, int32_t fh) {
    // RELOAD_SCRIPTS compares this hash with the file's current one to tell whether a script in
    // use has changed.
    header.HASH = static_cast<uint64_t>(FILE_HASH64(fh));
    const int32_t size = header.SIZE;
    // At least one element is requested even for an empty script. The nothrow form turns a failed
    // allocation into a script error instead of an exception.
    std::unique_ptr<int32_t[]> words(new (std::nothrow) int32_t[size > 0 ? size : 1]);
    if (!words) {
        SCRIPTERR("Could not allocate memory to load script", 7);
        return false;
    }
    const bool wide = header.SCRFORMAT >= 1;
    // The file may hold 2 or 4 bytes a word, but in memory each word is 32 bits, so code using PTR
    // need not know the format.
    std::vector<uint8_t> bytes(static_cast<size_t>(size) * (wide ? 4 : 2));
    file_get(fh, int64_t{header.HEADERLEN} + 1, bytes.data(), bytes.size());
    for (int32_t i = 0; i < size; i++)
        words[i] = wide ? le32_at(&bytes[size_t(i) * 4]) : le16_at(&bytes[size_t(i) * 2]);

    // The size test comes first because the tests after it read words 0 to 2.
    if (size < 3 || words[0] != tyflow || words[1] != flowdo || words[2] < 0) {
        // Not kept: each later start reads and checks the words again.
        SCRIPTERR("Script " + num(header.ID) + " corrupt; does not start with do()", 7);
        return false;
    }
    header.PTR = std::move(words);
    // A bad tree does not fail the load. The record keeps its words with the finding in CORRUPT
    // and no PROGRAM, so whoever starts the script must look at those fields.
    header.CORRUPT = CHECK_SCRIPT_TREE(header);
    if (header.CORRUPT.empty()) header.PROGRAM = COMPILE_SCRIPT_PROGRAM(header);
    return true;
}

// Works in two stages, header and then words, and either may already be cached. If the words fail
// to load, the header record stays in the cache. The cache keeps ownership of the result and
// REFCOUNT is not raised here, so an unreferenced record may be freed by a later eviction or
// reload.
SCRIPTDATA* LOADSCRIPT(int32_t id, bool loaddata) {
    // A negative id names no file; the cache's negative ids are stale records.
    SCRIPTDATA* rec = id > 0 ? SCRIPTCACHE_FIND(id) : nullptr;
    int32_t fh = 0;
    // Clearing the handle makes a second call harmless and lets the code below tell whether the
    // file is still open.
    auto close = [&fh] {
        if (fh) file_close(fh);
        fh = 0;
    };
    if (!rec) {
        fh = LOADSCRIPT_OPEN_SCRIPT(id, true);
        if (!fh) return nullptr;
        std::unique_ptr<SCRIPTDATA> header = LOADSCRIPT_READ_HEADER(fh, id);
        if (!header) {
            close();
            return nullptr;
        }
        rec = SCRIPTCACHE_ADD(id, std::move(header));
        // SCRIPTCACHE_ADD does not count records, so its caller does; DELETE_SCRIPTDATA takes the
        // count back.
        NUMLOADEDSCR++;
    }
    if (loaddata && !rec->PTR) {
        // A record created just above still has its file open, so only a record cached earlier
        // without words opens it again.
        if (!fh) fh = LOADSCRIPT_OPEN_SCRIPT(id, true);
        if (!fh) return nullptr;
        if (!LOADSCRIPT_READ_DATA(*rec, fh)) {
            close();
            return nullptr;
        }
        // SCRIPTCACHE_ADD saw this record without words and counted none, so they are counted
        // here, once.
        TOTALSCRMEM += rec->SIZE;
        UNUSED_SCRIPT_CACHE_MEM += rec->SIZE;
    }
    close();
    return rec;
}

// ---- The cache ----------------------------------------------------------------------------------

SCRIPTDATA* SCRIPTCACHE_ADD(int32_t id, std::unique_ptr<SCRIPTDATA> record) {
    // The cache owns the raw pointer from here on, and DELETE_SCRIPTDATA frees it.
    SCRIPTDATA* rec = record.release();
    SCRIPTDATA*& head = SCRIPT[script_bucket(id)];
    rec->NEXT = head;
    // BACKPTR holds the address of the link that leads to a record: the bucket head or the
    // previous record's NEXT. The old first record is now reached through the new one's NEXT, so
    // its BACKPTR must move as well.
    if (head) head->BACKPTR = &rec->NEXT;
    rec->BACKPTR = &head;
    head = rec;
    if (rec->PTR) {
        TOTALSCRMEM += rec->SIZE;
        UNUSED_SCRIPT_CACHE_MEM += rec->SIZE;
    }
    return rec;
}

void DELETE_SCRIPTDATA(SCRIPTDATA* script) {
    if (script->REFCOUNT != 0) {
        // Stale records carry a negative id, so the name is looked up by the absolute value.
        debugc(errShowBug, "DELETE_SCRIPTDATA: nonzero refcount=" + num(script->REFCOUNT) + " for " +
                               SCRIPTNAME(std::abs(script->ID)));
        return;
    }
    // With no references left, the words are part of the unused count too, so both totals drop
    // together.
    if (script->PTR) {
        TOTALSCRMEM -= script->SIZE;
        UNUSED_SCRIPT_CACHE_MEM -= script->SIZE;
    }
    NUMLOADEDSCR--;
    // Unlinking goes through BACKPTR and needs neither a bucket search nor the id, so it also
    // works for a record whose id was negated after it was linked in.
    if (script->NEXT) script->NEXT->BACKPTR = script->BACKPTR;
    *script->BACKPTR = script->NEXT;
    delete script;
}

// Lower scores are evicted first. Older use and larger size both lower the score: LASTUSE 90 at
// SCRIPTCTR 100 gives age -10, and 640 words take off another 10, making -20.
double FREESCRIPTS_SCRIPT_SCORER(const SCRIPTDATA& script) {
    if (script.ID < 0) return -1000000000.0;
    if (script.REFCOUNT != 0) return 1000000000.0;
    // The unsigned subtraction read as signed stays correct when SCRIPTCTR wraps past its maximum.
    int32_t age = static_cast<int32_t>(script.LASTUSE - SCRIPTCTR);
    // Age stops counting at 400 starts and finishes, so among long-unused scripts only size
    // decides. A positive difference is treated as equally old.
    if (age > 0 || age < -400) age = -400;
    return age - (script.PTR ? script.SIZE / 64 : 0);
}

void SORT_SCRIPTS(std::vector<SCRIPTLISTELMT>& lrulist, int32_t& numscripts,
                  ScriptScorer scorefunc, bool fibres_only) {
    lrulist.clear();
    for (SCRIPTDATA* head : SCRIPT) {
        for (SCRIPTDATA* rec = head; rec; rec = rec->NEXT) {
            if (fibres_only && rec->TRIGGER_TYPE.empty()) continue;
            const SCRIPTLISTELMT e{rec, scorefunc(*rec)};
            // After every equal score: the sort keeps walk order.
            auto at = std::upper_bound(lrulist.begin(), lrulist.end(), e.SCORE,
                                       [](double s, const SCRIPTLISTELMT& x) { return s < x.SCORE; });
            lrulist.insert(at, e);
        }
    }
    numscripts = static_cast<int32_t>(lrulist.size());
}

void FREESCRIPTS(int32_t mem) {
    // The order is fixed once, before anything is deleted. The list holds its own copies of the
    // pointers, so freeing a record does not disturb the walk.
    std::vector<SCRIPTLISTELMT> list;
    int32_t count = 0;
    SORT_SCRIPTS(list, count, FREESCRIPTS_SCRIPT_SCORER, false);
    for (const SCRIPTLISTELMT& e : list) {
        // With mem 0 this test never stops the loop, so every record is passed to
        // DELETE_SCRIPTDATA, which refuses those still referenced.
        if (mem > 0 && (e.P->REFCOUNT != 0 || UNUSED_SCRIPT_CACHE_MEM <= mem)) break;
        DELETE_SCRIPTDATA(e.P);
    }
}

// ---- Live reload --------------------------------------------------------------------------------

void RELOAD_SCRIPTS(bool force_full_message) {
    LOAD_ZVP();
    std::string newly_modified, modified_earlier;
    int32_t not_reloaded = 0;
    for (SCRIPTDATA*& head : SCRIPT) {
        SCRIPTDATA* next = nullptr;
        for (SCRIPTDATA* rec = head; rec; rec = next) {
            // Taken before the record can be deleted, since its NEXT is gone afterwards.
            next = rec->NEXT;
            // Unreferenced records are just dropped; the next LOADSCRIPT reads the new file.
            if (rec->REFCOUNT == 0) {
                DELETE_SCRIPTDATA(rec);
                continue;
            }
            const int32_t id = std::abs(rec->ID);
            const std::string name = SCRIPTNAME(id);
            const int32_t fh = LOADSCRIPT_OPEN_SCRIPT(id, false);
            if (!fh) {
                DEBUGINFO("reload_scripts: " + name + " no longer exists!");
                continue;
            }
            const uint64_t hash = static_cast<uint64_t>(FILE_HASH64(fh));
            file_close(fh);
            if (hash != rec->HASH) {
                not_reloaded++;
                (rec->ID > 0 ? newly_modified : modified_earlier) += name + " ";
                DEBUGINFO("not reloading script " + name + " because it's in use: refcount=" +
                          num(rec->REFCOUNT));
                // Negating the id hides the record from lookups, so the next start loads the new
                // file while running instances keep the old words. The record stays in its old
                // bucket: id 5 sits in bucket 5, though -5 would map to 507. The message lists
                // above depend on the sign before this change.
                rec->ID = -id;
            } else if (rec->ID < 0) {
                // The file matches the loaded words again, so the record may be found under its
                // normal id.
                rec->ID = id;
            }
        }
    }

    std::string msg;
    if (!newly_modified.empty())
        msg = "These scripts were modified but are in use and can't be reloaded yet:\n" + newly_modified;
    if (!modified_earlier.empty()) {
        if (!msg.empty()) msg += "\n";
        msg += "These scripts modified earlier still can't be reloaded:\n" + modified_earlier;
    }
    if (msg.empty()) {
        if (interpreter_hooks.zvp_reloaded) interpreter_hooks.zvp_reloaded();
        SHOW_OVERLAY_MESSAGE("Scripts successfully reloaded", 2.5);
    } else if (!force_full_message && DONT_SHOW_AGAIN) {
        SHOW_OVERLAY_MESSAGE(num(not_reloaded) + " scripts not reloaded (see F5 menu)", 2.5);
    } else {
        const int32_t choice =
            interpreter_hooks.twochoice
                ? interpreter_hooks.twochoice(msg, "OK", "Don't tell me again", 0, 0, "")
                : 0;
        // Also clears an earlier request for silence when a forced message is answered with the
        // first choice, or when no dialog is installed.
        DONT_SHOW_AGAIN = choice == 1;
    }
    // Drawn on every reload, even when some scripts could not be replaced.
    GAME_UNIQUE_ID = num(RANDINT(2147483647));
}

// ---- String constants ---------------------------------------------------------------------------

std::string SCRIPT_STRING_CONSTANT(int32_t slot, int32_t offset) {
    if (slot < 0 || slot > NOWSCRIPT || !SCRAT[slot].SCR) {
        SCRIPTERR("script_string_constant: no script instance " + num(slot), 8);
        return "";
    }
    const SCRIPTDATA& scr = *SCRAT[slot].SCR;
    const int32_t* words = scr.PTR.get();
    // The sum is made in 64 bits so that an extreme offset cannot overflow before the range check.
    const int64_t i = int64_t{scr.STRTABLE} + offset;
    // The length word is read only when its index lies inside the script; otherwise -1 sends the
    // call to the error below.
    const int64_t length = i >= 0 && i < scr.SIZE ? words[i] : -1;
    // The last word of the text must also lie inside the script. A length of 5 takes (5 + 3) / 4 =
    // 2 words, so with i at 10 the text ends in word 12 and SIZE must be at least 13. A length of
    // 0 passes and gives an empty string with no report.
    if (length < 0 || i + (length + 3) / 4 >= scr.SIZE) {
        SCRIPTERR("script data corrupt: illegal string offset", 7);
        return "";
    }
    // Four bytes to a loaded word, low byte first, whatever the file's width.
    std::string out(static_cast<size_t>(length), '\0');
    // Byte k comes from word k / 4 after the length word: k = 5 reads words[i + 2] shifted right
    // by 8, its second-lowest byte.
    for (int64_t k = 0; k < length; k++)
        out[size_t(k)] = static_cast<char>(static_cast<uint32_t>(words[i + 1 + k / 4]) >> (8 * (k % 4)));
    return out;
}
