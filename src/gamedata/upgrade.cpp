/*
 * Brings the lumps of an unpacked game up to the layout the current engine reads. UPGRADE runs
 * fixed phases in order: preparation, repair of the record counts, format stages driven by
 * GEN[genVersion], creation and widening of lumps, conversions guarded by fix bits, and the final
 * write of GEN and general.reld. The phases share GEN, the table of record sizes and the fix bits,
 * and later ones loop over counts and sizes that earlier ones have put right. UpgradeRun carries
 * what was true at the start, because the stages overwrite the version. Progress goes through
 * UPGRADE_MESSAGE to the log and, if wanted, to a small text console on the current page.
 */
#include "gamedata/upgrade.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/array.h"
#include "foundation/common.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "gamedata/attacks.h"
#include "gamedata/defaultpals.h"
#include "gamedata/doors.h"
#include "gamedata/enemies.h"
#include "gamedata/gamestrings.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/loading.h"
#include "gamedata/masterpal.h"
#include "gamedata/npcs.h"
#include "gamedata/opengame.h"
#include "gamedata/repair.h"
#include "gamedata/rgfx.h"
#include "gamedata/textboxes.h"
#include "gamedata/textfields.h"
#include "gamedata/tilemaps.h"
#include "gamedata/tilesets.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/colormatch.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/spritecache.h"
#include "graphics/text.h"
#include "storage/filelayer.h"
#include "storage/lumpfile.h"
#include "storage/records.h"
#include "storage/reload.h"

// Adds the conversions that load and rewrite whole sets of data: sprites, two of the attack
// conversions, enemies and item resists. A partial upgrade leaves their fix bits clear, so a later
// full one still does them.
bool FULL_UPGRADE = false;
bool TIME_RPG_UPGRADE = false;
bool SHOW_UPGRADE_MESSAGES = false;
// True once the console has been cleared in this run, so the heading appears only above the first
// message.
bool GOT_UPGRADE_MESSAGES = false;
// 0 means that no message has come yet in this run, so there is no earlier step to time.
double LAST_UPGRADE_TIME = 0;
// Seconds spent inside UPGRADE_MESSAGE itself, reported apart from the total by finish().
double UPGRADE_OVERHEAD_TIME = 0;
double UPGRADE_START_TIME = 0;
CONSOLEDATA CONSOLE;

namespace {

// The scroll in CONSOLE_APPEND_MESSAGE moves by 16 pixels, two of these lines, so the two values
// must change together.
constexpr int32_t kConsoleLine = 8;

double now() {
    return allmodex_clock.now();
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

int32_t console_page() {
    return allmodex_hooks.vpage ? allmodex_hooks.vpage() : 0;
}

// Null when the page number lies outside VPAGES. CONSOLE_RESET and CONSOLE_APPEND_MESSAGE both
// test for that, so an upgrade can run without any page to draw on.
Frame* console_frame() {
    const int32_t page = console_page();
    return page >= 0 && page < static_cast<int32_t>(VPAGES.size()) ? VPAGES[page] : nullptr;
}

void console_newline() {
    CONSOLE.X = CONSOLE.MARGIN;
    CONSOLE.Y += kConsoleLine;
}

// The whole of a file's bytes; false when it does not open.
bool read_bytes(const std::string& file, std::vector<uint8_t>& out) {
    int32_t fh = 0;
    if (OPENFILE(file, FOR_BINARY | ACCESS_READ, fh) != 0) return false;
    // A negative length counts as an empty file. The read below is then skipped, and the result is
    // still true because the file did open.
    out.assign(static_cast<size_t>(std::max<int64_t>(file_lof(fh), 0)), 0);
    if (!out.empty()) file_get(fh, 1, out.data(), out.size());
    file_close(fh);
    return true;
}

bool write_bytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    int32_t fh = 0;
    if (OPENFILE(file, FOR_BINARY | ACCESS_WRITE, fh) != 0) return false;
    const bool ok = bytes.empty() || file_put(fh, 1, bytes.data(), bytes.size());
    // file_close stands first so that the file is closed even after a failed write; with the
    // operands swapped, a false ok would skip the close. A failing close also counts as a failed
    // write.
    return file_close(fh) == 0 && ok;
}

}  // namespace

// ---- The option ------------------------------------------------------------------------

int32_t COMMON_SETOPTION(const std::string& opt, const std::string&) {
    // Both options are plain switches, so the value that may follow them is ignored. An unknown
    // option gives 0.
    if (opt == "full-upgrade") {
        FULL_UPGRADE = true;
        return 1;
    }
    if (opt == "time-upgrade") {
        TIME_RPG_UPGRADE = true;
        return 1;
    }
    return 0;
}

// ---- Messages and the console ------------------------------------------------------------

void UPGRADE_MESSAGE(const std::string& msg) {
    // The console is set up at the first message and not at the start, so a run with nothing to
    // report leaves the screen as it was.
    if (!GOT_UPGRADE_MESSAGES && SHOW_UPGRADE_MESSAGES) {
        GOT_UPGRADE_MESSAGES = true;
        CONSOLE_RESET(20, 0);
        CONSOLE_SHOW_MESSAGE("Auto-updating game");
    }
    // Each message announces the step that follows it. The time since the previous message is
    // therefore how long the previous step took.
    if (TIME_RPG_UPGRADE) {
        const double t = now();
        // The start is subtracted here and the end added below: a message that runs from 10.000 to
        // 10.002 leaves 0.002 in the sum.
        UPGRADE_OVERHEAD_TIME -= t;
        if (LAST_UPGRADE_TIME != 0)
            DEBUGINFO("...done in " + fixed((t - LAST_UPGRADE_TIME) * 1000, 1) + "ms");
    }
    DEBUGINFO("rpgfix:" + msg);
    if (SHOW_UPGRADE_MESSAGES) CONSOLE_SHOW_MESSAGE(msg);
    if (TIME_RPG_UPGRADE) {
        LAST_UPGRADE_TIME = now();
        UPGRADE_OVERHEAD_TIME += LAST_UPGRADE_TIME;
    }
}

// Without a page the sizes count as 0 and nothing is drawn, but CONSOLE is still filled in. On a
// page 200 high, top 20 and bottom 0 give H 180 and a first text line at Y 24.
void CONSOLE_RESET(int32_t top, int32_t bottom) {
    Frame* page = console_frame();
    const int32_t w = page ? page->w : 0, h = page ? page->h : 0;
    CONSOLE.MARGIN = 4;
    CONSOLE.TOP = top;
    CONSOLE.H = h - top - bottom;
    CONSOLE.X = CONSOLE.MARGIN;
    CONSOLE.Y = top + CONSOLE.MARGIN;
    // Kept in CONSOLE so that a later scroll clears with the same colour as this first fill, even
    // if UILOOK is loaded again in between.
    CONSOLE.C = UILOOK[0];
    if (page) RECTANGLE(page, 0, top, w, CONSOLE.H, CONSOLE.C);
}

void CONSOLE_SHOW_MESSAGE(const std::string& s) {
    // A new line is started only when the current one already holds text, so the first message
    // after a reset stays on the top line.
    if (CONSOLE.X > CONSOLE.MARGIN) console_newline();
    CONSOLE_APPEND_MESSAGE(s);
}

void CONSOLE_APPEND_MESSAGE(const std::string& s) {
    Frame* page = console_frame();
    if (!page) return;
    const size_t last = s.find_last_not_of(" \t");
    // A message whose last character, blanks aside, is a comma will be continued on the same line,
    // so the page is not shown yet. An empty message has no last character and is shown.
    bool show = !(last != std::string::npos && s[last] == ',');
    const int32_t width = TEXTWIDTH(s, 0, false, false);
    // Only a line that already holds text is wrapped. A message wider than the page is printed
    // from the margin as it is, since a new line would give it no more room.
    if (CONSOLE.X > CONSOLE.MARGIN && CONSOLE.X + width > page->w - CONSOLE.MARGIN) {
        console_newline();
        show = true;
    }
    // With TOP 20, H 180 and MARGIN 4 the limit is 188. Lines start at 24 and step by 8, so 184
    // still prints and 192 scrolls first, which brings Y back to 176.
    if (CONSOLE.Y >= CONSOLE.TOP + CONSOLE.H - CONSOLE.MARGIN - kConsoleLine) {
        // Scroll the console area up by two lines.
        const int32_t moved = std::max(CONSOLE.H - 16, 0);
        // The view lies on the page's own pixels, so the part to keep is duplicated before the
        // rectangle clears the area, and the duplicate is drawn 16 pixels higher.
        Frame* below = FRAME_NEW_VIEW(page, 0, CONSOLE.TOP + 16, page->w, moved);
        Frame* copy = below ? FRAME_DUPLICATE(below) : nullptr;
        FRAME_UNLOAD(&below);
        RECTANGLE(page, 0, CONSOLE.TOP, page->w, CONSOLE.H, CONSOLE.C);
        if (copy) FRAME_DRAW(copy, nullptr, 0, CONSOLE.TOP, 1, false, page);
        FRAME_UNLOAD(&copy);
        CONSOLE.Y -= 16;
    }
    PRINTSTR(s, CONSOLE.X, CONSOLE.Y, console_page());
    CONSOLE.X += width;
    if (show) SETVISPAGE(console_page(), false);
}

// ---- Record lengths -------------------------------------------------------------------------

void UPDATERECORDLENGTH(const std::string& lump, int32_t bindex, int32_t headersize,
                        bool repeating) {
    // Compares the record size the game has stored for entry bindex with the engine's own. Records
    // only ever grow here: an equal or larger stored size leaves both the lump and the entry
    // alone.
    const int32_t oldsize = GETBINSIZE(bindex), newsize = CURBINSIZE(bindex);
    if (oldsize >= newsize) return;
    UPGRADE_MESSAGE(TRIMPATH(lump) + " record size = " + std::to_string(newsize));

    // With a stored size of 0 the old records cannot be told apart, and a missing lump has none.
    // In both cases the file work is skipped and only the entry is raised.
    if (oldsize >= 1 && REAL_ISFILE(lump)) {
        // The old lump is moved aside and deleted only after the new one has been written, so a
        // failed write still leaves the old data under the temporary name.
        const std::string moved = lump + ".resize.tmp";
        if (!renamefile(lump, moved))
            FATALERROR("Impossible to upgrade game: Could not move " + lump);
        std::vector<uint8_t> in;
        read_bytes(moved, in);
        const size_t header = static_cast<size_t>(std::max(headersize, 0));
        const int64_t bytes =
            std::max<int64_t>(static_cast<int64_t>(in.size()) - int64_t{headersize}, 0);
        // A header of 7, an old size of 30 and a file of 100 bytes leave 93 data bytes: 3 records
        // and 3 bytes over, so 4 records. The input then grows to 127 bytes, and with a new size
        // of 34 the output has 143.
        int64_t records = bytes / oldsize;
        if (bytes % oldsize != 0) {
            DEBUGINFO("updaterecordslength: last record of " + TRIMPATH(lump) + " is " +
                      std::to_string(bytes % oldsize) + " bytes, expected " +
                      std::to_string(oldsize) + ". Extending.");
            ++records;
        }
        // Records padded with zeros at the end, and the header's missing
        // bytes too, so every read below stays inside `in`.
        in.resize(header + static_cast<size_t>(records * oldsize), 0);
        // Zero-filled, so the fields a longer record gains at its end read as 0 until a later step
        // sets them.
        std::vector<uint8_t> out(header + static_cast<size_t>(records * newsize), 0);
        std::copy_n(in.begin(), header, out.begin());
        for (int64_t r = 0; r < records; ++r)
            std::copy_n(in.begin() + static_cast<ptrdiff_t>(header + r * oldsize), oldsize,
                        out.begin() + static_cast<ptrdiff_t>(header + r * newsize));
        if (!write_bytes(lump, out))
            FATALERROR("Impossible to upgrade game: Could not write " + lump);
        KILLFILE(moved);
    }
    // A repeating lump shares its entry with others of its kind. Raising the entry after the first
    // would make the rest look up to date, so the caller raises it after the last one.
    if (!repeating) SETBINSIZE(bindex, newsize);
}

// ---- The upgrade -------------------------------------------------------------------------------

namespace {

// What one UPGRADE remembers from its start.
struct UpgradeRun {
    // GEN[genVersion] as found, before format_stages raises it. Later steps that depend on the
    // game's age must test this and not GEN.
    int32_t start_version = 0;
    ENGINEVERSION last_editor;
    // Whether sfxdata.bin was there at the start; handed on to CREATE_DEFAULT_MENU.
    bool has_sfx = false;
};

constexpr int32_t kDoorWords = 6000;  // ".dor" / ".dox" record: 100 doors of 3 words, 20 maps
constexpr int32_t kOldAttackWords = 40;
constexpr int32_t kFormationWords = 40;
constexpr int32_t kNpcInstances = 300;
constexpr int32_t kNpcDefinitions = 36;
constexpr int32_t kDoorLinks = 200;
constexpr int32_t kSongNames = 100;
constexpr int32_t kMaxTextBoxPortrait = 202;  // ".say" word of the portrait box

bool fixbit_clear(int32_t bit) {
    return GETFIXBIT(bit) == NO;
}

// A one-time conversion: while its bit is clear, the message (when given),
// the bit set, then the conversion.
template <class Conversion>
void once(int32_t bit, const char* msg, Conversion conversion) {
    if (!fixbit_clear(bit)) return;
    if (msg) UPGRADE_MESSAGE(msg);
    // Set before the conversion runs, so a loader called from the conversion finds the bit already
    // set. enemy_conversions needs its bits clear while it loads, which is why it does not use
    // once().
    SETFIXBIT(bit, YES);
    conversion();
}

// Records 0..last of a lump of `words`-word records, each read into a buffer
// of at least minwords words (zeros past the record) and stored back when
// edit answers that it changed it. A missing lump is left missing.
template <class Edit>
void edit_records(const std::string& lump, int32_t words, int32_t last, int32_t minwords,
                  Edit edit) {
    if (words < 1 || !REAL_ISFILE(lump)) return;
    std::vector<int32_t> buf(static_cast<size_t>(std::max(words, minwords)), 0);
    for (int32_t i = 0; i <= last; ++i) {
        // Cleared for each record, because the words past the record's own length are not loaded
        // and would otherwise still hold what edit wrote for the record before.
        std::fill(buf.begin(), buf.end(), 0);
        LOADRECORD(buf, lump, words, i, false);
        // Only the first `words` words are stored. An edit may touch any word below minwords, but
        // what it sets beyond a shorter record is dropped.
        if (edit(std::span<int32_t>(buf))) STORERECORD(buf, lump, words, i);
    }
}

void set_bit(std::span<int32_t> buf, int32_t word, int32_t bit, bool on) {
    // Bits run on over 16-bit words: word 20 and bit 60 mean word 23, bit 12, mask 4096. A place
    // outside the buffer is ignored.
    const int64_t w = int64_t{word} + bit / 16;
    if (w < 0 || w >= static_cast<int64_t>(buf.size())) return;
    const int32_t mask = 1 << (bit % 16);
    // The cast keeps the word in the signed 16-bit range of a stored record: setting bit 15 of 0
    // gives -32768, not 32768. Without it, comparing the buffer with a freshly loaded one could
    // differ.
    buf[w] = static_cast<int16_t>(on ? (buf[w] | mask) : (buf[w] & ~mask));
}

bool get_bit(std::span<const int32_t> buf, int32_t word, int32_t bit) {
    const int64_t w = int64_t{word} + bit / 16;
    // A place outside the buffer reads as a clear bit, so old, shorter records need no separate
    // test.
    return w >= 0 && w < static_cast<int64_t>(buf.size()) && ((buf[w] >> (bit % 16)) & 1);
}

void write_default_font() {
    std::vector<int32_t> font(FONT_DATA_WORDS, 0);
    GETDEFAULTFONT(font.data());
    XBSAVE(GAME + ".fnt", font, FONT_DATA_WORDS * 2);
}

std::string short_name() {
    return TRIMPATH(GAME);
}

// ---- Steps 1 to 13: preparation and the repairs that always run ------------------------------

void prepare(UpgradeRun& run) {
    run.start_version = GEN[genVersion];
    // Tested before any lump is touched, so an unwriteable folder stops the upgrade with the game
    // unchanged.
    if (!DIRISWRITEABLE(WORKINGDIR))
        FATALERROR("Upgrade failure: " + WORKINGDIR + " not writeable");
    DEBUGINFO(FULL_UPGRADE ? "Full game data upgrade..." : "Partial game data upgrade...");
    run.last_editor = READ_LAST_EDITOR_VERSION();
    const ENGINEVERSION upgrader = READ_ENGINE_VERSION_NODE(
        RELOAD::GETCHILDBYNAME(GET_GENERAL_RELD(), "automatic_upgrader_version"));
    DEBUGINFO(run.last_editor.RECORDED ? "Last edited by: [[" + run.last_editor.LONG_VERSION + "]]"
                                       : std::string("No detailed editor version info."));
    if (upgrader.RECORDED) DEBUGINFO("Upgraded by: " + upgrader.LONG_VERSION);
    DEBUGINFO("archinym creation info: " + READ_ARCHINYM_VERSION());
    // Sprites cached earlier may come from the files about to be repaired or converted.
    SPRITE_EMPTY_CACHE();
    run.has_sfx = REAL_ISFILE(workingdir_file("sfxdata.bin"));
}

struct CountedLump {
    int32_t word;
    int32_t length;  // bytes a record; a negative value is -binsize entry
    std::string file;
    const char* caption;
    int32_t header;
};

void repair_counts() {
    if (TIME_RPG_UPGRADE) UPGRADE_MESSAGE("Updating record counts");
    for (int32_t t = 0; t <= SPRTYPELAST; ++t) FIX_SPRITE_RECORD_COUNT(t);

    // Once heroes live in heroes.reld, the length of the old .dt0 lump no longer tells how many
    // there are.
    if (!REAL_ISFILE(workingdir_file("heroes.reld")))
        FIX_RECORD_COUNT(GEN[genLastHero], GETBINSIZE(10), GAME + ".dt0", "Heroes");
    FIX_RECORD_COUNT(GEN[genLastEnemy], GETBINSIZE(11), GAME + ".dt1", "Enemies");
    FIX_RECORD_COUNT(GEN[genLastFormation], 80, GAME + ".for", "Battle Formations");
    if (GEN[genVersion] >= 5)
        FIX_RECORD_COUNT(GEN[genLastPal16], 16, GAME + ".pal", "16-color Palettes", 16);
    else
        GEN[genLastPal16] = 99;
    FIX_RECORD_COUNT(GEN[genLastTextBox], GETBINSIZE(8), GAME + ".say", "Text Boxes");
    FIX_RECORD_COUNT(GEN[genLastVehicle], 80, GAME + ".veh", "Vehicles");
    FIX_RECORD_COUNT(GEN[genLastTagName], 42, GAME + ".tmn", "Tag names");
    FIX_RECORD_COUNT(GEN[genLastMenu], GETBINSIZE(5), workingdir_file("menus.bin"), "Menus");
    FIX_RECORD_COUNT(GEN[genLastMenuItem], GETBINSIZE(6), workingdir_file("menuitem.bin"),
                     "Menu Items");
    FIX_RECORD_COUNT(GEN[genLastItem], GETBINSIZE(12), GAME + ".itm", "Items");
    FIX_RECORD_COUNT(GEN[genLastMasterPal], PALETTE_BYTES, workingdir_file("palettes.bin"),
                     "Master Palettes", PALETTES_BIN_HEADER);
    FIX_RECORD_COUNT(GEN[genLastSong], GETBINSIZE(2), workingdir_file("songdata.bin"), "Songs");

    // Attacks may outnumber the count but are never cut.
    int32_t fh = 0;
    int64_t attacks = 0;
    if (REAL_ISFILE(GAME + ".dt6") && OPENFILE(GAME + ".dt6", FOR_BINARY | ACCESS_READ, fh) == 0) {
        // Rounds up, so a part record counts too: 810 bytes at 80 a record make 11 attacks. With
        // genLastAttack at 9, 11 is more than 10 and the word becomes 10.
        attacks = (file_lof(fh) + kOldAttackWords * 2 - 1) / (kOldAttackWords * 2);
        file_close(fh);
    }
    if (attacks > int64_t{GEN[genLastAttack]} + 1) {
        UPGRADE_MESSAGE("Increasing number of attacks from " +
                        std::to_string(int64_t{GEN[genLastAttack]} + 1) + " to " +
                        std::to_string(attacks));
        GEN[genLastAttack] = static_cast<int32_t>(std::min<int64_t>(attacks - 1, INT32_MAX));
    }
}

void repairs_before_stages() {
    // Comes first because nearly every later loop runs up to one of these counts.
    repair_counts();
    // Version 0 alone is not enough: a version 0 game that already has a .map lump skips this and
    // starts at the first format stage.
    if (GEN[genVersion] == 0 && !REAL_ISFILE(GAME + ".map")) {
        UPGRADE_MESSAGE("Wow! Upgrading .RPG file from 1997");
        UPGRADE_1997();
    }
    CHECK_MAP_COUNT();
    // Stores each size as GETBINSIZE reports it, before the steps below compare and raise the
    // entries one by one.
    for (int32_t i = 0; i < BINSIZE_ENTRIES; ++i) SETBINSIZE(i, GETBINSIZE(i));
    // While bit 20 is clear the count becomes 16 whatever the word held. On later upgrades only a
    // value below 1 is replaced, and then by 64.
    if (fixbit_clear(20)) {
        SETFIXBIT(20, YES);
        GEN[genNumElements] = 16;
    }
    if (GEN[genNumElements] < 1) {
        VISIBLE_DEBUG("genNumElements was invalid: " + std::to_string(GEN[genNumElements]) +
                      ". Resetting to 64");
        GEN[genNumElements] = 64;
    }
}

// ---- Steps 14 to 20: the format stages
// -----------------------------------------------------------

void flush_new_text_data() {
    UPGRADE_MESSAGE("Flushing New Text Data...");
    for (int32_t i = 0; i <= GEN[genLastTextBox]; ++i) {
        TEXTBOX box;
        // Loads and saves the whole box, so fields not named below, such as the text itself, come
        // through unchanged while the named ones are zeroed.
        LOADTEXTBOX(box, i);
        box.MONEY_TAG = box.MONEY = box.DOOR_TAG = box.DOOR = box.ITEM_TAG = box.ITEM = 0;
        box.CHOICE_ENABLED = box.NO_BOX = box.OPAQUE = box.RESTORE_MUSIC = 0;
        box.CHOICE = {};
        box.CHOICE_TAG = {};
        box.GAME_TAG = box.GAME_DELETE = box.GAME_SAVE = box.GAME_LOAD = box.MENU_TAG = 0;
        box.VERTICAL_OFFSET = box.SHRINK = box.TEXTCOLOR = box.BOXSTYLE = box.BACKDROP = 0;
        box.MUSIC = box.MENU = 0;
        SAVETEXTBOX(box, i);
    }
}

void june_1999_format() {
    UPGRADE_MESSAGE("Updating Door Format...");
    std::vector<int32_t> doors(kDoorWords, 0);
    // The old lump is read in one piece and becomes record 0 of .dox. Without a .dor lump the
    // record is all zeros.
    if (REAL_ISFILE(GAME + ".dor")) XBLOAD(GAME + ".dor", doors, "No doors");
    STORERECORD(doors, GAME + ".dox", kDoorWords, 0);

    UPGRADE_MESSAGE("Enforcing default font");
    write_default_font();

    UPGRADE_MESSAGE(" Upgrading to animated tiles (tile 158 becomes animated tile 206)...");
    int32_t tastuf[41] = {};
    // Writes the same pattern twice. Four operations go in from word 2 and the argument of each
    // lies nine words further on, from word 11; the rest of the pattern stays 0.
    for (int32_t pattern = 0; pattern < 2; ++pattern) {
        int32_t* p = tastuf + pattern * TILE_ANIM_PATTERN_WORDS;
        p[0] = 112;
        const int32_t ops[] = {5, 3, 5, 4};
        const int32_t args[] = {3, 1, 3, 1};
        std::copy(std::begin(ops), std::end(ops), p + 2);
        std::copy(std::begin(args), std::end(args), p + 11);
    }
    for (int32_t t = 0; t <= GEN[genLastTileset]; ++t) SAVE_TILE_ANIMS(t, tastuf);
    for (int32_t m = 0; m <= GEN[genLastMap]; ++m) {
        UPGRADE_MESSAGE(" map " + std::to_string(m));
        std::vector<TILEMAP> layers;
        LOADTILEMAPS(layers, MAPLUMPNAME(m, "t"));
        // A map whose tiles did not load is skipped; saving it would write a tile lump with
        // nothing to convert in it.
        if (layers.empty() || layers[0].DATA.empty()) continue;
        for (TILEMAP& layer : layers) std::replace(layer.DATA.begin(), layer.DATA.end(), 158, 206);
        SAVETILEMAPS(layers, MAPLUMPNAME(m, "t"));
    }
}

void sept_2000_format() {
    UPGRADE_MESSAGE("Clearing New Attack Bitsets...");
    edit_records(GAME + ".dt6", kOldAttackWords, GEN[genLastAttack], kOldAttackWords,
                 [](std::span<int32_t> atk) {
                     // Must read bit 60 before the loops below clear it. The old flag lives on as
                     // value 1 in word 18, and any other value that word held is overwritten.
                     atk[18] = get_bit(atk, 20, 60) ? 1 : 0;  // the old "damage MP" bit
                     set_bit(atk, 20, 2, false);
                     for (int32_t b = 21; b <= 58; ++b) set_bit(atk, 20, b, false);
                     // Together with the lines above this clears bits 2, 21 to 58 and 60 to 63.
                     // Bit 59 is left out on purpose of both loops, so it keeps its setting.
                     for (int32_t b = 60; b <= 63; ++b) set_bit(atk, 20, b, false);
                     return true;
                 });
    // Bits 6 and 7 meant something only to games of this age: no name.
    SETPREFBIT(6, NO);
    SETPREFBIT(7, NO);
}

void march_2001_format() {
    UPGRADE_MESSAGE("Upgrading 16-color Palette Format...");
    const int32_t claimed = std::max(GEN[genLastPal16], 0);
    // Eight words a palette, for palettes 0 to claimed. Unfilled entries stay 0, which the search
    // below takes as unused.
    std::vector<int32_t> old(static_cast<size_t>(claimed + 1) * 8, 0);
    XBLOAD(GAME + ".pal", old, "16-color palettes missing from " + SOURCERPG);
    // Removed because the new file is built record by record, and storing a record does not
    // shorten a file that is already longer.
    KILLFILE(GAME + ".pal");
    int32_t last = claimed;
    // Looks for the highest palette with a word that is not 0. With claimed 99 and only palettes 0
    // to 10 in use, last becomes 10; if all are blank it stays at claimed.
    for (int32_t p = claimed; p >= 0; --p) {
        if (std::any_of(old.begin() + p * 8, old.begin() + p * 8 + 8,
                        [](int32_t w) { return w != 0; })) {
            last = p;
            break;
        }
    }
    UPGRADE_MESSAGE("Last used palette is " + std::to_string(last));
    GEN[genLastPal16] = last;
    // The header takes up one whole record of 8 words with the last palette's number in word 1.
    // Palette j is therefore stored as record j + 1, and repair_counts passes a header of 16
    // bytes.
    std::vector<int32_t> header = {4444, last, 0, 0, 0, 0, 0, 0};
    STORERECORD(header, GAME + ".pal", 8, 0);
    for (int32_t j = 0; j <= last; ++j)
        STORERECORD(std::span<const int32_t>(old).subspan(static_cast<size_t>(j) * 8, 8),
                    GAME + ".pal", 8, j + 1);
    SETPREFBIT(prefHarmWholeParty, YES);
}

void format_stages() {
    // Each stage accepts exactly one version and leaves the next one behind, so the order of these
    // blocks matters: a version 0 game passes through all of them, a version 4 game enters at the
    // fifth.
    if (GEN[genVersion] == 0) {
        UPGRADE_MESSAGE("Ancient Pre-1999 format (1)");
        GEN[genVersion] = 1;
        flush_new_text_data();
    }
    if (GEN[genVersion] == 1) {
        UPGRADE_MESSAGE("June 18 1999 format (2)");
        GEN[genVersion] = 2;
        june_1999_format();
    }
    if (GEN[genVersion] == 2) {
        UPGRADE_MESSAGE("July 8 1999 format (3)");
        UPGRADE_MESSAGE("Zero-out un-used data in .MAP records");
        // Called while the version is still 2, because the function refuses to work on anything
        // higher. The version is raised only afterwards.
        ZERO_OUT_PRE_JULY_8_1999_GENERAL_MAP_DATA_GARBAGE();
        GEN[genVersion] = 3;
    }
    if (GEN[genVersion] == 3) {
        UPGRADE_MESSAGE("Sept 15 2000 format (4)");
        GEN[genVersion] = 4;
        sept_2000_format();
    }
    if (GEN[genVersion] == 4) {
        UPGRADE_MESSAGE("March 31 2001 format (5)");
        GEN[genVersion] = 5;
        march_2001_format();
    }
    if (GEN[genVersion] == 5) {
        UPGRADE_MESSAGE("Vellanquist format (6)");
        edit_records(GAME + ".for", kFormationWords, GEN[genLastFormation], kFormationWords,
                     [](std::span<int32_t> form) {
                         form[34] = form[35] = 0;
                         return true;
                     });
        GEN[genVersion] = 6;
    }
    // Versions from 6 up to the current one have no stage of their own. What differs between them
    // is handled later by fix bits, missing lumps and start_version. A version above the current
    // one is left alone.
    if (GEN[genVersion] < CURRENT_RPG_VERSION) {
        UPGRADE_MESSAGE("Bumping RPG format version number from " +
                        std::to_string(GEN[genVersion]) + " to " +
                        std::to_string(CURRENT_RPG_VERSION));
        GEN[genVersion] = CURRENT_RPG_VERSION;
    }
}

// ---- Steps 21 to 37: more repairs ---------------------------------------------------------------

void add_vehicle_data() {
    UPGRADE_MESSAGE("add vehicle data");
    // Without the template file the game simply keeps having no vehicle lump, and the next upgrade
    // tries again.
    const std::string templ = FINDDATAFILE("qelmarin.new");
    if (templ.empty()) return;
    const std::string extracted = TMPDIR + "qelmarin.veh";
    UNLUMPFILE(templ, "qelmarin.veh", TMPDIR);
    copyfile(extracted, GAME + ".veh");
    KILLFILE(extracted);
    // repair_counts ran before this lump existed, so the count is taken again from the copied
    // file.
    FIX_RECORD_COUNT(GEN[genLastVehicle], 80, GAME + ".veh", "Vehicles");
}

void init_extended_attack_data() {
    UPGRADE_MESSAGE("Init extended attack data...");
    // The entry is raised first because the blank records are written at the current size. With
    // the old size left in place, UPDATERECORDLENGTH would later widen them a second time.
    SETBINSIZE(0, CURBINSIZE(0));
    const std::vector<int32_t> blank(static_cast<size_t>(CURBINSIZE(0) / 2), 0);
    for (int32_t i = 0; i <= GEN[genLastAttack]; ++i) SAVENEWATTACKDATA(blank, i);
    UPGRADE_MESSAGE("Re-init recycled enemy data...");
    std::vector<int32_t> enemy = enemy_record_buffer();
    for (int32_t i = 0; i <= GEN[genLastEnemy]; ++i) {
        LOADENEMYDATA(enemy, i);
        // Clears words 17 to 52, 36 in all; the end of the range is exclusive. The other words of
        // the enemy are saved as loaded.
        std::fill(enemy.begin() + 17, enemy.begin() + 53, 0);
        SAVEENEMYDATA(enemy, i);
    }
}

void upgrade_song_names() {
    UPGRADE_MESSAGE("Upgrading Song Name format...");
    std::vector<std::string> names;
    std::vector<std::string> lines;
    // A line may hold several names, so the loop stops once 100 have been gathered rather than
    // after a number of lines.
    if (REAL_ISFILE(GAME + ".sng") && LINES_FROM_FILE(lines, GAME + ".sng", false))
        for (const std::string& line : lines) {
            if (static_cast<int32_t>(names.size()) >= kSongNames) break;
            APPEND_TEXT_FIELDS(line, names);
        }
    // Exactly 100 entries, cut or padded with empty names, so that every index below is valid even
    // when the .sng lump is missing.
    names.resize(kSongNames);
    GEN[genLastSong] = kSongNames - 1;
    // Searches downward for the last song in use. A slot counts when it has a name or when a song
    // file exists under either of the two file names, so an unnamed song is not lost.
    for (int32_t n = kSongNames - 1; n >= 1; --n) {
        if (!names[n].empty() || REAL_ISFILE(GAME + "." + std::to_string(n)) ||
            REAL_ISFILE(workingdir_file("song" + std::to_string(n) + ".mid"))) {
            GEN[genLastSong] = n;
            break;
        }
    }
    SETBINSIZE(2, CURBINSIZE(2));
    const int32_t words = CURBINSIZE(2) / 2;
    std::vector<int32_t> rec(static_cast<size_t>(words), 0);
    for (int32_t n = 0; n <= GEN[genLastSong]; ++n) {
        std::fill(rec.begin(), rec.end(), 0);
        WRITEBINSTRING(names[n], rec, 0, 30);
        STORERECORD(rec, workingdir_file("songdata.bin"), words, n);
    }
}

void upgrade_master_palette() {
    UPGRADE_MESSAGE("Upgrading Master Palette format...");
    MasterPal pal;
    // With no old lump there is nothing to carry over, and the built-in palette is stored as
    // palette 0 so that the game still has one.
    if (!REAL_ISFILE(GAME + ".mas")) {
        DEBUGINFO("Warning: " + GAME + ".mas does not exist (which should never happen)");
        LOAD_DEFAULT_MASTER_PALETTE(pal);
    } else {
        LOADPALETTE(pal, 0);
    }
    // The old format brings just one palette over, so the last index is 0.
    GEN[genLastMasterPal] = 0;
    SAVEPALETTE(pal, 0);
}

void ui_colours(const UpgradeRun& run) {
    const std::string file = workingdir_file("uicolors.bin");
    int64_t records = 0;
    int32_t fh = 0;
    // The size is tested first because it is the divisor below.
    if (GETBINSIZE(7) > 0 && REAL_ISFILE(file) &&
        OPENFILE(file, FOR_BINARY | ACCESS_READ, fh) == 0) {
        // Rounds down, so a part record at the end does not count and is written anew in full.
        records = file_lof(fh) / GETBINSIZE(7);
        file_close(fh);
    }
    // The guesses and defaults read MASTER; the game's palette is loaded again after.
    MasterPal saved;
    std::copy(std::begin(MASTER), std::end(MASTER), saved);
    UiColors ui{};
    BoxStyles box{};
    if (records < int64_t{GEN[genLastMasterPal]} + 1) {
        UPGRADE_MESSAGE("Adding default UI colors...");
        // With 2 records in the file and genLastMasterPal 3, palettes 2 and 3 get colours, while 0
        // and 1 keep theirs.
        for (int64_t p = records; p <= GEN[genLastMasterPal]; ++p) {
            LOADPALETTE(MASTER, static_cast<int32_t>(p));
            // Uses the version from the start, since GEN[genVersion] has been raised by now and
            // would send every game to the guesses.
            if (run.start_version <= 7)
                OLDDEFAULTUICOLORS(ui, box);
            else
                GUESSDEFAULTUICOLORS(MASTER, ui, box);
            SAVEUICOLORS(ui, box, static_cast<int32_t>(p));
        }
    }
    for (int32_t p = 0; p <= GEN[genLastMasterPal]; ++p) {
        LOADUICOLORS(ui, box, p);
        // Slot 17 is the vehicle shadow, and index 0 there would be transparent. Palettes with
        // another value are not saved again.
        if (ui[17] != 0) continue;
        LOADPALETTE(MASTER, p);
        ui[17] = NEARCOLOR(MASTER, 0, 1);
        SAVEUICOLORS(ui, box, p);
    }
    std::copy(std::begin(saved), std::end(saved), MASTER);
}

void default_palettes() {
    for (int32_t t = 0; t <= DEFPAL_LAST_FILESET; ++t) {
        const int32_t last = LASTREC(SPRITE_SIZES[t]);
        // One entry for each sprite set, and at least one entry when the count is negative.
        std::vector<int32_t> poffset(static_cast<size_t>(std::max(last, 0)) + 1, 0);
        LOADDEFAULTPALS(t, poffset);
        SAVEDEFAULTPALS(t, poffset, last);
    }
}

void convert_sprites() {
    // TRY_UPGRADE_PT passes over a type whose new lump exists, so repeating a full upgrade does
    // not convert twice.
    for (int32_t t : {SPRTYPEHERO, SPRTYPEENEMY, SPRTYPEWALKABOUT, SPRTYPEWEAPON, SPRTYPEATTACK,
                      SPRTYPEPORTRAIT, SPRTYPEBOXBORDER})
        TRY_UPGRADE_PT(t);
    if (!REAL_ISFILE(workingdir_file(RGFX_LUMPNAMES[SPRTYPEBACKDROP]))) {
        UPGRADE_MESSAGE("Converting backdrops to backdrops.rgfx");
        CONVERT_MXS_TO_RGFX(GAME + ".mxs", workingdir_file(RGFX_LUMPNAMES[SPRTYPEBACKDROP]),
                            SPRTYPEBACKDROP);
    }
    // Drops what was cached while the old files were in use, so that sprites are loaded from the
    // new lumps.
    SPRITE_EMPTY_CACHE();
}

void repairs_after_stages(const UpgradeRun& run) {
    // Runs before the other repairs so that a value one of them stores in these words is not wiped
    // again.
    once(24, "Wiping gen(199...)", [] { std::fill(GEN.begin() + 199, GEN.end(), 0); });
    if (!REAL_ISFILE(workingdir_file("archinym.lmp"))) {
        UPGRADE_MESSAGE("generate default archinym.lmp");
        LINES_TO_FILE({short_name(), "QELMARIN wip 20190411(previous)"},
                      workingdir_file("archinym.lmp"));
    }
    UPDATE_GENERAL_DATA();
    if (!REAL_ISFILE(GAME + ".fnt")) {
        DEBUGINFO(GAME + ".fnt missing (which should never happen)");
        write_default_font();
    }
    if (!REAL_ISFILE(GAME + ".veh")) add_vehicle_data();
    // For this lump and the two below, a missing file is itself the mark of an old game. Each step
    // creates its lump, so no fix bit is needed to keep it from running again.
    if (!REAL_ISFILE(workingdir_file("attack.bin"))) init_extended_attack_data();
    if (!REAL_ISFILE(workingdir_file("songdata.bin"))) upgrade_song_names();
    if (!REAL_ISFILE(workingdir_file("palettes.bin"))) upgrade_master_palette();

    // The inner max keeps the upper bound at 0 or more, as std::clamp requires the low bound not
    // to exceed the high one.
    GEN[genMasterPalette] =
        std::clamp(GEN[genMasterPalette], 0, std::max(GEN[genLastMasterPal], 0));
    if (GEN[genHeroWeakHP] == 0) GEN[genHeroWeakHP] = 20;
    if (GEN[genEnemyWeakHP] == 0) GEN[genEnemyWeakHP] = 20;
    if (!REAL_ISFILE(GAME + ".stf")) TOUCHFILE(GAME + ".stf");

    // Comes after the lumps above were created. Attack and song records were written at the
    // current size with their entries raised, so these calls leave them alone and only widen older
    // lumps.
    UPDATERECORDLENGTH(workingdir_file("attack.bin"), 0);
    UPDATERECORDLENGTH(GAME + ".stf", 1);
    UPDATERECORDLENGTH(workingdir_file("songdata.bin"), 2);
    UPDATERECORDLENGTH(workingdir_file("sfxdata.bin"), 3);
    UPDATERECORDLENGTH(GAME + ".map", 4);
    UPDATERECORDLENGTH(workingdir_file("menus.bin"), 5);
    UPDATERECORDLENGTH(workingdir_file("menuitem.bin"), 6);

    // Stands after the calls for entries 5 and 6, which raise the sizes even when the files are
    // missing. The default menu is thus written with records of the current length.
    if (!REAL_ISFILE(workingdir_file("menuitem.bin"))) {
        UPGRADE_MESSAGE("Creating default menu file...");
        // Null when no menus are installed. Nothing is written then, so the file stays missing and
        // a later upgrade with menus can still create it.
        if (MenuDefPtr menu = new_menudef()) {
            CREATE_DEFAULT_MENU(*menu, run.has_sfx);
            MENUSET files{workingdir_file("menus.bin"), workingdir_file("menuitem.bin")};
            menu_seam::SAVEMENUDATA(files, *menu, 0);
        }
    }

    UPDATERECORDLENGTH(GAME + ".say", 8);
    UPDATERECORDLENGTH(GAME + ".dt0", 10);
    UPDATERECORDLENGTH(GAME + ".dt1", 11);
    UPDATERECORDLENGTH(GAME + ".itm", 12);
    for (int32_t m = 0; m <= GEN[genLastMap]; ++m)
        UPDATERECORDLENGTH(MAPLUMPNAME(m, "n"), 9, 7, true);
    // Only now, after the last map: every map's lump had to be measured with the old size.
    SETBINSIZE(9, CURBINSIZE(9));
    // Must precede ui_colours, which divides the file's length by this entry to count the records.
    UPDATERECORDLENGTH(workingdir_file("uicolors.bin"), 7);

    ui_colours(run);
    default_palettes();
    if (FULL_UPGRADE) convert_sprites();
    if (run.start_version <= 17) SETPREFBIT(prefBackdropAboveScriptLayer, YES);
}

// ---- Steps 38 to 63: the one-time conversions
// ------------------------------------------------------

void zero_ammunition_data() {
    const int32_t words = GETBINSIZE(0) / 2;
    // Asks for at least 60 words so that words 53 to 59 exist in the buffer even where the stored
    // record is shorter.
    edit_records(workingdir_file("attack.bin"), words, GEN[genLastAttack], 60,
                 [](std::span<int32_t> rec) {
                     std::fill(rec.begin() + 53, rec.begin() + 60, 0);
                     return true;
                 });
}

void reset_hero_hand_points() {
    const std::string lump = GAME + ".dt0";
    const int32_t words = GETBINSIZE(10) / 2;
    if (words < 1) return;
    // At least 301 words, so that words 297 to 300 can be read from shorter records, where they
    // count as 0.
    std::vector<int32_t> buf(static_cast<size_t>(std::max(words, 301)), 0);
    for (int32_t i = 0; i <= GEN[genLastHero]; ++i) {
        std::fill(buf.begin(), buf.end(), 0);
        LOADRECORD(buf, lump, words, i, false);
        // A single hero with any of these four words set shows that hand points are already in
        // use, and then no hero is changed. The fix bit is set either way, so the check is not
        // made again.
        if (std::any_of(buf.begin() + 297, buf.begin() + 301, [](int32_t w) { return w != 0; }))
            return;
    }
    edit_records(lump, words, GEN[genLastHero], 301, [](std::span<int32_t> hero) {
        // The check above found all four words 0 in every hero, so the result is 24, 0, -20, 0.
        hero[297] = 24;
        hero[299] = -20;
        return true;
    });
}

// Bit set A of the joined attack record starts at word 20, set B at 65.
void attack_conversions() {
    const bool stun = fixbit_clear(2);
    const bool damage_mp = FULL_UPGRADE && fixbit_clear(21);
    const bool fail_conds = FULL_UPGRADE && fixbit_clear(17);
    // The three conversions share one pass, so each attack is loaded once and saved at most once.
    // Two of them belong to a full upgrade and otherwise keep their bits clear.
    if (!stun && !damage_mp && !fail_conds) return;
    const std::pair<bool, std::pair<int32_t, const char*>> parts[] = {
        {stun, {2, "Target disabling old stun attacks..."}},
        {damage_mp, {21, "Remove obsolete 'Damage MP' bit..."}},
        {fail_conds, {17, "Init attack elemental failure conditions..."}},
    };
    for (const auto& [runs, bit_msg] : parts) {
        if (!runs) continue;
        UPGRADE_MESSAGE(bit_msg.second);
        SETFIXBIT(bit_msg.first, YES);
    }
    std::vector<int32_t> buf = attack_record_buffer();
    // The record as loaded. The failure conditions are derived from this copy, so the bits changed
    // earlier in the same pass do not affect them, and it also shows whether anything needs
    // saving.
    std::vector<int32_t> before;
    for (int32_t i = 0; i <= GEN[genLastAttack]; ++i) {
        std::fill(buf.begin(), buf.end(), 0);
        LOADATTACKDATA(buf, i);
        before = buf;
        // All parts must hold: word 18 is 14, bit 0 of set A is clear, and either word 5 is
        // neither 5 nor 6 or word 11 is negative.
        if (stun && buf[18] == 14 && !get_bit(buf, 20, 0) &&
            ((buf[5] != 5 && buf[5] != 6) || buf[11] < 0))
            set_bit(buf, 65, 12, true);  // CANCEL_TARGETS_ATTACK
        // Does for newer games what sept_2000_format does for older ones, but here word 18 becomes
        // 1 only if it was 0; another value is kept.
        if (damage_mp && get_bit(buf, 20, 60)) {
            set_bit(buf, 20, 60, false);
            if (buf[18] == 0) buf[18] = 1;
        }
        if (fail_conds) {
            for (int32_t k = 0; k < MAX_ELEMENTS; ++k) {
                ATTACKELEMENTCONDITION cond;
                // Each element takes three words from word 121 on, so element 2 is read from and
                // written back to words 127 to 129.
                DESERATTACKELEMENTCOND(cond, buf, 121 + 3 * k);
                LOADOLDATTACKELEMENTALFAIL(cond, before, k);
                SERATTACKELEMENTCOND(cond, buf, 121 + 3 * k);
            }
        }
        if (buf != before) SAVEATTACKDATA(buf, i);
    }
}

void enemy_conversions() {
    // One load and save serves both bits. In a partial upgrade they stay clear, so the loader goes
    // on treating the stored enemies as old.
    if (!FULL_UPGRADE || (!fixbit_clear(4) && !fixbit_clear(18))) return;
    if (fixbit_clear(4)) UPGRADE_MESSAGE("Initializing default enemy fade (per enemy)...");
    if (fixbit_clear(18)) UPGRADE_MESSAGE("Initialising enemy elemental resists...");
    // The loader converts what the clear bits mark as old.
    for (int32_t i = 0; i <= GEN[genLastEnemy]; ++i) {
        ENEMYDEF enemy;
        LOADENEMYDATA(enemy, i);
        SAVEENEMYDATA(enemy, i);
    }
    // Set only after the last enemy: setting them earlier would make the loader take the remaining
    // old records for new ones.
    SETFIXBIT(4, YES);
    SETFIXBIT(18, YES);
}

void blank_door_links() {
    for (int32_t m = 0; m <= GEN[genLastMap]; ++m) {
        std::vector<DOORLINK> links(kDoorLinks);
        DESERDOORLINKS(MAPLUMPNAME(m, "d"), links);
        bool first_blank = true;
        for (DOORLINK& link : links) {
            // The first link with SOURCE 0 and no tags is kept whatever its destination. Of the
            // later ones, only those that also lead to door 0 of map 0 are switched off with
            // SOURCE -1.
            if (link.SOURCE != 0 || link.TAG1 != 0 || link.TAG2 != 0) continue;
            if (first_blank) {
                first_blank = false;
                continue;
            }
            if (link.DEST == 0 && link.DEST_MAP == 0) link.SOURCE = -1;
        }
        SERDOORLINKS(MAPLUMPNAME(m, "d"), links, true);
    }
}

void extended_npc_data() {
    for (int32_t m = 0; m <= GEN[genLastMap]; ++m) {
        std::vector<NPCTYPE> npcs;
        LOADNPCD(MAPLUMPNAME(m, "n"), npcs);
        // Pads or cuts every map to 36 definitions before the save writes them back.
        npcs.resize(kNpcDefinitions);
        SAVENPCD(MAPLUMPNAME(m, "n"), npcs);
    }
}

void hero_portraits_and_elementals() {
    const bool portraits = fixbit_clear(10), elementals = fixbit_clear(fixHeroElementals);
    if (!portraits && !elementals) return;
    UPGRADE_MESSAGE(std::string("Initialize hero ") + (portraits ? "portraits" : "") +
                    (portraits && elementals ? " and " : "") +
                    (elementals ? "elemental resists" : ""));
    // Both bits are set even if only one was clear. That is correct because the two flags above
    // were read first and decide what is done to each hero.
    SETFIXBIT(10, YES);
    SETFIXBIT(fixHeroElementals, YES);
    const int32_t elements = GEN[genNumElements];
    edit_every_hero(GEN[genLastHero], [&](HERODEF& hero) {
        if (portraits) hero.PORTRAIT = hero.PORTRAIT_PAL = -1;
        if (elementals) {
            // Sixteen bits a word: bit 19 is bit 3 of BITS[1].
            auto bit = [&](int32_t n) { return ((hero.BITS[n / 16] >> (n % 16)) & 1) != 0; };
            // The first eight elements each had three old bits, eight apart: element 3 combines
            // bits 3, 11 and 19. The bound also respects a game with fewer than eight elements.
            for (int32_t k = 0; k < std::min(8, elements); ++k)
                hero.ELEMENTALS[k] =
                    static_cast<float>(BACKCOMPAT_ELEMENT_DMG(bit(k), bit(k + 8), bit(k + 16)));
            // Elements from 8 on have no old bits to convert, so they start at 1.0.
            for (int32_t k = 8; k < std::min(elements, MAX_ELEMENTS); ++k)
                hero.ELEMENTALS[k] = 1.0f;
        }
    });
}

void text_box_portraits() {
    // The minimum length is the word's index plus one, so the word exists in the buffer whatever
    // the record's size.
    edit_records(GAME + ".say", GETBINSIZE(8) / 2, GEN[genLastTextBox], kMaxTextBoxPortrait + 1,
                 [](std::span<int32_t> box) {
                     box[kMaxTextBoxPortrait] = -1;
                     return true;
                 });
}

void item_elementals() {
    std::vector<int32_t> buf(static_cast<size_t>(DIMBINSIZE(12)) + 1, 0);
    for (int32_t i = 0; i <= GEN[genLastItem]; ++i) {
        LOADITEMDATA(buf, i);
        // A single takes two words, so element 3 is stored from itmElementals + 6 on.
        for (int32_t k = 0; k < MAX_ELEMENTS; ++k)
            SERSINGLE(buf, itmElementals + 2 * k, LOADOLDITEMELEMENTAL(buf, k));
        SAVEITEMDATA(buf, i);
    }
}

void non_elemental_elements(const UpgradeRun& run) {
    RELOAD::NODE* elementals = RELOAD::GETORCREATECHILD(GET_GENERAL_RELD(), "elementals");
    for (int32_t k = 0; k < MAX_ELEMENTS; ++k) {
        RELOAD::NODE* element = RELOAD::APPENDCHILDNODE(elementals, "element", k);
        // Elements 8 to 15 are marked only in games that started at version 14 or lower. For all
        // others every element gets 0.
        RELOAD::APPENDCHILDNODE(element, "non_elemental",
                                run.start_version <= 14 && k >= 8 && k <= 15 ? 1 : 0);
    }
}

// Steps inside once() run a single time for a game and then respect what its author sets. The
// plain tests between them run at every upgrade, so they may replace only values that are not
// valid.
void one_time_conversions(const UpgradeRun& run) {
    once(0, "Zero new ammunition data...", zero_ammunition_data);
    once(1, "Reset hero hand points...", reset_hero_hand_points);
    attack_conversions();
    if (GEN[genDefaultCounterProvoke] == 0) GEN[genDefaultCounterProvoke] = 1;
    once(3, "Initializing default enemy fade...", [] { GEN[genEnemyDissolve] = 0; });
    enemy_conversions();
    once(5, "Enabling 'Simulate pushable NPC bug' bitset...", [] { SETPREFBIT(prefPushBug, YES); });
    // Nothing is converted and nothing is reported; this only marks bit 6 as done.
    once(6, nullptr, [] {});
    once(7, "Disable redundant blank door links...", blank_door_links);
    once(8, "Set default soundeffects...", [] {
        // Copies the accept and cancel sounds as they are at this moment; later changes to those
        // two do not carry over.
        for (int32_t w : {179, 181, 182, 183}) GEN[w] = GEN[genAcceptSound];
        for (int32_t w : {180, 184, 185}) GEN[w] = GEN[genCancelSound];
    });
    once(9, "Initialize extended NPC data...", extended_npc_data);
    hero_portraits_and_elementals();
    once(11, "Initialize text box portrait data...", text_box_portraits);
    once(13, "Initialize damage display time/distance data...", [] {
        GEN[genDamageDisplayTicks] = 7;
        GEN[genDamageDisplayRise] = 14;
    });
    once(14, "Set level cap to 99...", [] { GEN[genLevelCap] = 99; });
    once(22, "Set max level to 99...", [] { GEN[genMaxLevel] = 99; });
    // Also catches 0, a word that was never set, and gives 320 by 200. Width and height are tested
    // separately, so one valid value is kept.
    if (GEN[genResolutionX] < 10) GEN[genResolutionX] = 320;
    if (GEN[genResolutionY] < 10) GEN[genResolutionY] = 200;
    if (GEN[genWindowSize] <= 0) GEN[genWindowSize] = 8;
    if (GEN[genTestWindowSize] <= 0) GEN[genTestWindowSize] = 5;
    once(25, "Enabling 'Old attack positioning at bottom-left of target' bit",
         [] { SETPREFBIT(prefOldAttackPositioning, YES); });
    // No message is passed because the step may do nothing. The bit is set for newer editors too,
    // so the revision is judged only once.
    once(26, nullptr, [&run] {
        if (run.last_editor.BRANCH_REVISION < 6473) {
            UPGRADE_MESSAGE("Enabling 'Wrap map layers over edge of Crop maps' bit");
            SETPREFBIT(prefWrapLayersOverCropEdge, YES);
        }
    });
    once(16, "Enabling 'Simulate old fail vs. element resist bit' bitset",
         [] { SETPREFBIT(prefOldFailVsResist, YES); });
    if (GEN[genItemStackSize] <= 0 || GEN[genItemStackSize] > 99) GEN[genItemStackSize] = 99;
    if (GEN[genMillisecondsPerTick] == 0) GEN[genMillisecondsPerTick] = 55;
    once(28, "Initialising default volumes ...", [] {
        GEN[genMusicVolume] = 50;
        GEN[genSfxVolume] = 75;
    });
    // Without the full option once() is not called at all, so bit 19 stays clear for a later full
    // upgrade.
    if (FULL_UPGRADE) once(19, "Initialising equipment elemental resists...", item_elementals);
    once(27, "Initializing elementals for non-elemental spawning...",
         [&run] { non_elemental_elements(run); });
    // Relies on genLastHero as corrected by repair_counts; a start hero beyond the last record
    // falls back to hero 0.
    if (GEN[genStartHero] < 0 || GEN[genStartHero] > GEN[genLastHero]) {
        UPGRADE_MESSAGE("genStartHero invalid: " + std::to_string(GEN[genStartHero]));
        GEN[genStartHero] = 0;
    }
    if (GEN[genStartTextbox] < 0 || GEN[genStartTextbox] > GEN[genLastTextBox]) {
        UPGRADE_MESSAGE("genStartTextbox invalid: " + std::to_string(GEN[genStartTextbox]));
        GEN[genStartTextbox] = 0;
    }
}

void finish() {
    // This last message also closes the timing of the step before it, which no later message would
    // do.
    if (TIME_RPG_UPGRADE) {
        UPGRADE_MESSAGE("Upgrades complete.");
        DEBUGINFO("Total upgrade time = " + fixed(now() - UPGRADE_START_TIME, 3) +
                  "s, time wasted on messages = " + fixed(UPGRADE_OVERHEAD_TIME, 3) + "s");
    }
    GEN[86] = 0;
    // Writes GEN after the lumps have been rewritten, so the raised version and the counts are
    // stored together with the data they describe.
    XBSAVE(GAME + ".gen", GEN, GEN_BYTES);
    WRITE_GENERAL_RELD();
}

}  // namespace

// Clears the message and timing state first, so it can be called again for another game. The
// phases must keep this order: the stages need repaired counts, and the later repairs and
// conversions need the stages' formats.
void UPGRADE(bool show_messages) {
    SHOW_UPGRADE_MESSAGES = show_messages;
    GOT_UPGRADE_MESSAGES = false;
    LAST_UPGRADE_TIME = 0;
    UPGRADE_START_TIME = now();
    UPGRADE_OVERHEAD_TIME = 0;
    UpgradeRun run;
    prepare(run);
    repairs_before_stages();
    format_stages();
    repairs_after_stages(run);
    one_time_conversions(run);
    finish();
}

// ---- The old formats ---------------------------------------------------------------------------

void UPGRADE_1997() {
    const int32_t words = GETBINSIZE(4) / 2;
    // At least one word, so that gmap[0] exists even when the entry for map records is 0.
    std::vector<int32_t> gmap(static_cast<size_t>(std::max(words, 1)), 0);
    for (int32_t m = 0; m <= GEN[genLastMap]; ++m) {
        // The game's maps end at the first without any lump, where the map
        // count's repair ends them next: converting on would make lumps for
        // maps that only a damaged count claims (thousands of them).
        if (!any_map_lump(m)) break;
        std::fill(gmap.begin(), gmap.end(), 0);
        // The 1997 format kept map m's tileset in gen word 1 + m, as far as GEN reaches.
        if (int64_t{m} + 1 < GEN_WORDS) {
            // Map 3's tileset comes from GEN[4]. The word is zeroed after the move so that the old
            // number is not read as a general setting.
            gmap[0] = GEN[m + 1];
            GEN[m + 1] = 0;
        }
        if (words >= 1) STORERECORD(gmap, GAME + ".map", words, m);
        std::vector<NPCINST> npcs(kNpcInstances);
        LOADNPCL(MAPLUMPNAME(m, "l"), npcs);
        for (NPCINST& npc : npcs) npc.DIR = 2;
        SAVENPCL(MAPLUMPNAME(m, "l"), npcs);
    }
    SETPREFBIT(prefSkipTitle, YES);
}

void ZERO_OUT_PRE_JULY_8_1999_GENERAL_MAP_DATA_GARBAGE() {
    // Words 4 to 19 are cleared below without looking at what they mean, which is only right while
    // the format does not use them.
    if (GEN[genVersion] > 2) {
        DEBUGINFO(
            "Sanity test: zero_out_pre_july_8_1999_general_map_data_garbage() is unsafe on games "
            "newer than July 8 1999");
        return;
    }
    const int32_t words = GETBINSIZE(4) / 2;
    int32_t map = 0;
    edit_records(GAME + ".map", words, GEN[genLastMap], 20, [&map](std::span<int32_t> gmap) {
        // edit_records passes no record number, so it is counted here. This works because edit is
        // called exactly once for each record, in order from 0.
        const int32_t m = map++;
        // A record that is already zero there is not written back and not reported.
        if (std::all_of(gmap.begin() + 4, gmap.begin() + 20, [](int32_t w) { return w == 0; }))
            return false;
        std::fill(gmap.begin() + 4, gmap.begin() + 20, 0);
        DEBUGINFO("general map data garbage found and cleared for map " + std::to_string(m));
        return true;
    });
}

void TRY_UPGRADE_PT(int32_t sprtype) {
    if (sprtype < 0 || sprtype > SPRTYPELASTLOADABLE) return;
    // An existing new lump means the type was converted before; converting again would overwrite
    // sprites edited since.
    if (REAL_ISFILE(workingdir_file(RGFX_LUMPNAMES[sprtype]))) return;
    UPGRADE_MESSAGE("Converting sprites to " + RGFX_LUMPNAMES[sprtype]);
    CONVERT_PT_TO_RGFX(sprtype);
}
