/*
 * Loads, saves and defaults the interface colours (slots) and text box styles of each master
 * palette, and turns colour codes into palette indices. Loading prefers the "forpalette" node of
 * the general document, then the palette's "uicolors.bin" record, then built-in defaults; whatever
 * the source leaves out of the slots is filled by copying a related slot or matching an RGB guess
 * against MASTER. Saving writes both stores, but the binary record holds just the first 18 slots.
 * The loaders fill the objects the caller passes, while the colour lookups at the end read the
 * global UILOOK, so UILOOK must be filled before they are used.
 */
#include "gamedata/uicolors.h"

#include <algorithm>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/encoding.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/loading.h"
#include "gamedata/opengame.h"
#include "graphics/allmodex.h"
#include "graphics/colormatch.h"
#include "graphics/fonts.h"
#include "storage/filelayer.h"

// Zeroed at start, so until it is filled each slot resolves to palette index 0.
UiColors UILOOK{};
BoxStyles BOXLOOK{};

namespace {

// Both markers are negative, so a "missing" value of 0 or more can be used directly as a slot
// number.
constexpr int32_t kStored = -2;  // "when missing": every store has the slot
constexpr int32_t kGuess = -1;   // "when missing": the guess

// A slot named in "missing" must have a lower number than the slot that names it, because the
// filling loop runs upwards and copies what is already there.
struct SlotInfo {
    const char* caption;
    uint32_t guess;   // 0xRRGGBB looked for in a palette
    int32_t missing;  // the slot copied when stored data lacks this one, or kGuess / kStored
};

// Indexed by slot. The "(Flash)" slots are the eight of kFlashing.
constexpr SlotInfo kSlots[UICOLOR_SLOTS] = {
    {"Background", 0x000000, kStored},
    {"Menu item", 0xa19cb0, kStored},
    {"Disabled menu item", 0x4f595a, kStored},
    {"Selected", 0xfffc62, kStored},
    {"Selected (Flash)", 0xffffff, kStored},
    {"Selected disabled", 0x8e6b00, kStored},
    {"Selected disabled (Flash)", 0xa19cb0, kStored},
    {"Highlight A", 0x003b95, kStored},
    {"Highlight B", 0x228b22, kStored},
    {"Time bar", 0x001d48, kStored},
    {"Time bar full", 0x153289, kStored},
    {"Health bar", 0x154c15, kStored},
    {"Health bar overfull", 0x228b22, kStored},
    {"Text", 0xffffff, kStored},
    {"Text outline", 0x000000, kStored},
    {"Spell description", 0x6beb61, kStored},
    {"Money", 0xfffc62, kStored},
    {"Vehicle shadow", 0x000000, kStored},
    {"Special menu item", 0x8e6b00, 5},
    {"Selected special item", 0xffffff, 3},
    {"Selected special item (Flash)", 0xfffc62, 4},
    {"Items: swapping usable", 0xffffff, 13},
    {"Items: swapping unusable", 0xa19cb0, 1},
    {"Items: swapping undroppable", 0xfffc62, 16},
    {"Items: usable item", 0xa19cb0, 1},
    {"Items: unusable item", 0x4f595a, 2},
    {"Items: undroppable item", 0x8e6b00, 18},
    {"Items: selected item", 0xffffff, 4},
    {"Items: selected item (Flash)", 0xffffff, 4},
    {"Items: selected unusable", 0xa19cb0, 6},
    {"Items: selected unusable (Flash)", 0xa19cb0, 6},
    {"Items: selected undroppable", 0xfffc62, 19},
    {"Items: selected undroppable (Flash)", 0xfffc62, 19},
    {"Items: highlight selected", 0x228b22, 8},
    {"Items: highlight selected (Flash)", 0x228b22, 8},
    {"Items: highlight swapping", 0x003b95, 7},
    {"Items: highlight swapping (Flash)", 0x228b22, 8},
    {"Mouse hover over menu item", 0x8c8c8c, kGuess},
    {"Battle damage", 0xffffff, 13},
    {"Battle healing", 0xffffff, 13},
    {"Battle absorb (drain)", 0xff5757, kGuess},
    {"Battle poison damage", 0xffffff, 13},
    {"Battle regen healing", 0xffffff, 13},
    {"Fadeout: new game", 0x000000, kGuess},
    {"Fadeout: load game", 0x000000, kGuess},
    {"Fadeout: on death", 0xff0000, kGuess},
    {"Fadeout: quitting game", 0x000000, kGuess},
    {"Fadeout: door", 0x000000, kGuess},
    {"Fadeout: stay at inn", 0x000050, kGuess},
    {"Fadeout: enter battle", 0xf0f0f0, kGuess},
    {"Fadeout: won battle", 0x000000, kGuess},
    {"Fadeout: exit/flee battle", 0x000000, kGuess},
    {"MP bar", 0x00e0e0, kGuess},
    {"MP bar overfull", 0x80ffff, kGuess},
};

// clang-format off
// Slots 0..17 of DEFAULTUICOLORS and OLDDEFAULTUICOLORS.
constexpr int32_t kDefaultUi[UICOLOR_OLD_SLOTS] = {
    0, 144, 80, 110, 240, 102, 144, 244, 215, 242, 67, 212, 215, 240, 0, 220, 110, 0};
constexpr int32_t kOldDefaultUi[UICOLOR_OLD_SLOTS] = {
    0, 7, 8, 14, 15, 6, 7, 1, 2, 18, 21, 35, 37, 15, 240, 10, 14, 240};

// Per style: background, edge.
constexpr int32_t kDefaultBoxes[2 * BOXSTYLE_COUNT] = {
    242, 40,   211, 221,   83, 90,    182, 173,   100, 159,
    115, 60,   132, 156,   98, 105,   195, 204,   70, 66,
    217, 210,  87, 82,     108, 232,  54, 116,    48, 160};
// Style n holds 18 + 16n and 28 + 16n, so style 14 ends the table with 242, 252.
constexpr int32_t kOldDefaultBoxes[2 * BOXSTYLE_COUNT] = {
    18, 28,    34, 44,     50, 60,    66, 76,     82, 92,
    98, 108,   114, 124,   130, 140,  146, 156,   162, 172,
    178, 188,  194, 204,   210, 220,  226, 236,   242, 252};
// Per style: background, edge, as 0xRRGGBB.
constexpr uint32_t kBoxGuesses[2 * BOXSTYLE_COUNT] = {
    0x001d48, 0x8084d0,   0x123d12, 0x98fa90,   0x500000, 0xff7f7f,
    0x4f7a54, 0xd3f88e,   0x5e4600, 0xf1ea89,   0x471747, 0xdf90ff,
    0x76352c, 0xd3a560,   0x2d2200, 0xd7a100,   0x4d3836, 0xf6d2b6,
    0x2179d3, 0x0e2059,   0x3cb23a, 0x0e300e,   0xbf0000, 0x340000,
    0xffdd30, 0xcd8316,   0x8236ac, 0x5f1f5f,   0x2f342e, 0xbaabc1};
// clang-format on

constexpr int32_t kFlashing[] = {4, 6, 20, 28, 30, 32, 34, 36};

// "uicolors.bin" records: slots 0..17, 15 (BGCOL, EDGECOL) pairs, 15 BORDERs.
constexpr int32_t kBinWords = UICOLOR_OLD_SLOTS + 3 * BOXSTYLE_COUNT;
// Passed to GETBINSIZE to get the record length on disk; it is not itself a length in bytes.
constexpr int32_t kUicolorsBinsize = 7;

// Clamps while the value is still 64 bits wide: 4294967301 becomes 255, where narrowing first
// would have given 5.
int32_t colour_index(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, 0, 255);
}

// The lower limit is one above INT32_MIN, so a border's negation also fits in 32 bits.
int32_t border_value(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX);
}

// Splits 0xRRGGBB into its channels: 0xa19cb0 asks for red 161, green 156, blue 176.
int32_t nearest_to(const MasterPal& pal, uint32_t rgb, int32_t first = 0) {
    return NEARCOLOR(pal, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, first);
}

std::string uicolors_bin() {
    return workingdir_file("uicolors.bin");
}

// Palettes count from 0 and genLastMasterPal is the last valid number, not a count, so the upper
// bound is inclusive.
bool palnum_stored(int32_t palnum) {
    return palnum >= 0 && palnum <= GEN[genLastMasterPal];
}

// Fills slots in ascending order because copies can chain: slot 26 copies 18, which may itself
// just have been copied from 5. Without seen, every slot from first_slot up is overwritten.
void fill_missing_from(int32_t first_slot, UiColors& ui, const bool* seen = nullptr) {
    for (int32_t slot = first_slot; slot < UICOLOR_SLOTS; slot++)
        if (!seen || !seen[slot]) ui[slot] = FILLMISSINGUICOLOR(slot, ui);
}

}  // namespace

// ---- Loading and saving ------------------------------------------------------------

void LOADUICOLORS(UiColors& ui, BoxStyles& box, int32_t palnum) {
    // The node is tried before the file because it holds all slots, and borders wider than 16
    // bits. The first "forpalette" with this number wins, the same one SAVEUICOLORS rewrites.
    if (RELOAD::NODE* uicolors = RELOAD::GETCHILDBYNAME(GET_GENERAL_RELD(), "uicolors")) {
        for (RELOAD::NODE* ch = RELOAD::FIRSTCHILD(uicolors); ch; ch = RELOAD::NEXTSIBLING(ch)) {
            if (RELOAD::NODENAME(ch) != "forpalette") {
                LOG_UNEXPECTED_NODE("LOADUICOLORS", ch);
            } else if (RELOAD::GETINTEGER(ch) == palnum) {
                LOADUICOLORSNODE(ch, ui, box);
                return;
            }
        }
    }
    const std::string file = uicolors_bin();
    int32_t fh = 0;
    // The order matters: the palette number is checked before it is used for a file position, and
    // the file is opened last, so no early exit leaves a handle open.
    if (!palnum_stored(palnum) || !REAL_ISFILE(file) ||
        OPENFILE(file, FOR_BINARY | ACCESS_READ, fh) != 0) {
        DEFAULTUICOLORS(ui, box);
        return;
    }
    // Zeroed first, so bytes the read does not fill count as colour 0 and border 0.
    uint8_t bytes[2 * kBinWords] = {};
    // File positions count from 1, so palette 0 starts at 1 and palette 2 at 1 + 2 * the record
    // size.
    file_get(fh, 1 + (int64_t)palnum * GETBINSIZE(kUicolorsBinsize), bytes, sizeof bytes);
    file_close(fh);
    // Words are stored low byte first and are signed: bytes FE FF give -2, which colour_index
    // turns into 0 but a border keeps.
    auto word = [&](int i) { return (int16_t)(bytes[2 * i] | bytes[2 * i + 1] << 8); };
    for (int32_t slot = 0; slot < UICOLOR_OLD_SLOTS; slot++) ui[slot] = colour_index(word(slot));
    // With 18 old slots and 15 styles, style 2 has its background in word 22, its edge in word 23
    // and its border in word 50.
    for (int32_t style = 0; style < BOXSTYLE_COUNT; style++) {
        box[style].BGCOL = colour_index(word(UICOLOR_OLD_SLOTS + 2 * style));
        box[style].EDGECOL = colour_index(word(UICOLOR_OLD_SLOTS + 2 * style + 1));
        box[style].BORDER = word(UICOLOR_OLD_SLOTS + 2 * BOXSTYLE_COUNT + style);
    }
    // The record ends at slot 17, so all later slots are derived from the ones just read.
    fill_missing_from(UICOLOR_OLD_SLOTS, ui);
}

// Slots without a "uilook" child are filled in afterwards, but a style without a "boxlook" child
// keeps whatever box held on entry. If a number occurs twice, the later node wins.
void LOADUICOLORSNODE(RELOAD::NODE* node, UiColors& ui, BoxStyles& box) {
    bool seen[UICOLOR_SLOTS] = {};
    for (RELOAD::NODE* ch = RELOAD::FIRSTCHILD(node); ch; ch = RELOAD::NEXTSIBLING(ch)) {
        const std::string name = RELOAD::NODENAME(ch);
        const int64_t n = RELOAD::GETINTEGER(ch);
        if (name == "uilook") {
            // Checked in 64 bits before n is used as an index; a bad node is logged and skipped,
            // and the rest still loads.
            if (n < 0 || n >= UICOLOR_SLOTS) {
                DEBUG("uilook out of range (" + std::to_string(n) + ")");
                continue;
            }
            ui[n] = colour_index(RELOAD::GETCHILDNODEINT(ch, "col", 0));
            seen[n] = true;
        } else if (name == "boxlook") {
            if (n < 0 || n >= BOXSTYLE_COUNT) {
                DEBUG("boxlook out of range (" + std::to_string(n) + ")");
                continue;
            }
            box[n].BGCOL = colour_index(RELOAD::GETCHILDNODEINT(ch, "bgcol", 0));
            box[n].EDGECOL = colour_index(RELOAD::GETCHILDNODEINT(ch, "edgecol", 0));
            box[n].BORDER = border_value(RELOAD::GETCHILDNODEINT(ch, "border", 0));
        } else {
            LOG_UNEXPECTED_NODE("LOADUICOLORSNODE", ch);
        }
    }
    // Must come after the loop, since children can be in any order and a slot may be copied from
    // one stored later in the list.
    fill_missing_from(0, ui, seen);
}

// Updates the general document first, then the binary record; if the binary file cannot be opened,
// that is logged and the document has already been handed to WRITE_GENERAL_RELD.
void SAVEUICOLORS(const UiColors& ui, const BoxStyles& box, int32_t palnum) {
    if (!palnum_stored(palnum)) {
        _throw_error(errShowBug, nullptr, 0,
                     "SAVEUICOLORS: attempt to save UIcols for nonexistent palette %d", palnum);
        return;
    }
    RELOAD::NODE* uicolors = RELOAD::GETORCREATECHILD(GET_GENERAL_RELD(), "uicolors");
    RELOAD::NODE* target = nullptr;
    for (RELOAD::NODE* ch = RELOAD::FIRSTCHILD(uicolors); ch; ch = RELOAD::NEXTSIBLING(ch)) {
        if (RELOAD::NODENAME(ch) != "forpalette")
            LOG_UNEXPECTED_NODE("SAVEUICOLORS", ch);
        else if (!target && RELOAD::GETINTEGER(ch) == palnum)
            target = ch;
    }
    // A palette saved for the first time gets a new node; otherwise the first matching one is
    // reused.
    if (!target) target = RELOAD::APPENDCHILDNODE(uicolors, "forpalette", palnum);
    SAVEUICOLORSNODE(target, ui, box);
    WRITE_GENERAL_RELD();

    uint8_t bytes[2 * kBinWords];
    // Stores the low 16 bits, low byte first: -1 becomes FF FF, which LOADUICOLORS reads back as
    // -1.
    auto put = [&](int i, int32_t v) {
        bytes[2 * i] = (uint8_t)v;
        bytes[2 * i + 1] = (uint8_t)(v >> 8);
    };
    for (int32_t slot = 0; slot < UICOLOR_OLD_SLOTS; slot++) put(slot, ui[slot]);
    for (int32_t style = 0; style < BOXSTYLE_COUNT; style++) {
        put(UICOLOR_OLD_SLOTS + 2 * style, box[style].BGCOL);
        put(UICOLOR_OLD_SLOTS + 2 * style + 1, box[style].EDGECOL);
        put(UICOLOR_OLD_SLOTS + 2 * BOXSTYLE_COUNT + style, box[style].BORDER);
    }
    int32_t fh = 0;
    if (OPENFILE(uicolors_bin(), FOR_BINARY | ACCESS_READ_WRITE, fh) != 0) {
        DEBUG("SAVEUICOLORS: could not write " + uicolors_bin());
        return;
    }
    file_put(fh, 1 + (int64_t)palnum * GETBINSIZE(kUicolorsBinsize), bytes, sizeof bytes);
    file_close(fh);
}

void SAVEUICOLORSNODE(RELOAD::NODE* node, const UiColors& ui, const BoxStyles& box) {
    // Old children go first, as the loops below only append and would otherwise leave duplicates.
    // The node itself stays, and with it the palette number it carries.
    RELOAD::FREECHILDREN(node);
    for (int32_t slot = 0; slot < UICOLOR_SLOTS; slot++) {
        RELOAD::NODE* look = RELOAD::APPENDCHILDNODE(node, "uilook", slot);
        RELOAD::APPENDCHILDNODE(look, "col", ui[slot]);
    }
    for (int32_t style = 0; style < BOXSTYLE_COUNT; style++) {
        RELOAD::NODE* look = RELOAD::APPENDCHILDNODE(node, "boxlook", style);
        RELOAD::APPENDCHILDNODE(look, "bgcol", box[style].BGCOL);
        RELOAD::APPENDCHILDNODE(look, "edgecol", box[style].EDGECOL);
        RELOAD::APPENDCHILDNODE(look, "border", box[style].BORDER);
    }
}

// ---- Defaults and guesses -------------------------------------------------------------

void DEFAULTUICOLORS(UiColors& ui, BoxStyles& box) {
    INTERNALDEFAULTUICOLORS(ui, kDefaultUi, box, kDefaultBoxes);
}

void OLDDEFAULTUICOLORS(UiColors& ui, BoxStyles& box) {
    INTERNALDEFAULTUICOLORS(ui, kOldDefaultUi, box, kOldDefaultBoxes);
}

// uidefaults needs UICOLOR_OLD_SLOTS entries and boxdefaults two per style.
void INTERNALDEFAULTUICOLORS(UiColors& ui, const int32_t* uidefaults, BoxStyles& box,
                             const int32_t* boxdefaults) {
    // Has to run before the copy: it sets every slot and style, the tables then replace slots 0 to
    // 17 and all styles, and the guesses survive from slot 18 up.
    GUESSDEFAULTUICOLORS(MASTER, ui, box);
    std::copy(uidefaults, uidefaults + UICOLOR_OLD_SLOTS, ui.begin());
    // The tables list the background first, so each pair is swapped here: 242, 40 for style 0 is
    // passed as {40, 242, 0}.
    for (int32_t style = 0; style < BOXSTYLE_COUNT; style++)
        box[style] = {boxdefaults[2 * style + 1], boxdefaults[2 * style], 0};
}

void GUESSDEFAULTUICOLORS(const MasterPal& pal, UiColors& ui, BoxStyles& box) {
    for (int32_t slot = 0; slot < UICOLOR_SLOTS; slot++)
        ui[slot] = nearest_to(pal, kSlots[slot].guess, slot == 17 ? 1 : 0);
    for (int32_t style = 0; style < BOXSTYLE_COUNT; style++)
        box[style] = {nearest_to(pal, kBoxGuesses[2 * style + 1]),
                      nearest_to(pal, kBoxGuesses[2 * style]), 0};
}

// Works on a partly filled ui and returns the value without storing it; the slot it copies from
// must already be final.
int32_t FILLMISSINGUICOLOR(int32_t slot, const UiColors& ui) {
    // Asking for a slot every store should have is logged, yet a slot in range still gets a guess
    // below.
    if (slot < 0 || slot >= UICOLOR_SLOTS || kSlots[slot].missing == kStored)
        DEBUG("FillMissingUIColor was called for old ui color " + std::to_string(slot));
    if (slot < 0 || slot >= UICOLOR_SLOTS) return 0;
    // For example, slot 23 returns ui[16], so a missing swapping colour follows the game's own
    // money colour.
    if (kSlots[slot].missing >= 0) return ui[kSlots[slot].missing];
    UiColors guess;
    BoxStyles boxes;
    // Works out the complete set against MASTER to use one entry of it.
    GUESSDEFAULTUICOLORS(MASTER, guess, boxes);
    return guess[slot];
}

// ---- Captions and colour codes ------------------------------------------------------

std::string UICOLORCAPTION(int32_t slot) {
    if (slot >= 0 && slot < UICOLOR_SLOTS) return kSlots[slot].caption;
    return std::to_string(slot) + "(!?)";
}

int32_t LOWCOLORCODE() {
    return -UICOLOR_SLOTS;
}

// Codes 0 to 255 are palette indices and negative ones name slots as -(slot + 1), so -1 is slot 0
// and LOWCOLORCODE is the last slot. Anything else is reported and gives 0.
int32_t COLORINDEX(int32_t code) {
    if (code >= 0 && code <= 255) return code;
    if (code < 0 && code >= LOWCOLORCODE()) {
        int32_t slot = -code - 1;
        // Each flashing slot directly follows its steady partner, so stepping back one alternates
        // the two: code -5 is slot 4 on odd ticks and slot 3 on even ones. A new flashing slot
        // must keep this pairing.
        if (std::find(std::begin(kFlashing), std::end(kFlashing), slot) != std::end(kFlashing) &&
            GET_TICKCOUNT() % 2 == 0)
            slot--;
        return UILOOK[slot];
    }
    DEBUGERROR("Invalid slice color " + std::to_string(code));
    return 0;
}

int32_t MOUSE_HOVER_TINTED_COLOR(int32_t col) {
    // Anything but a palette index is taken as the default menu-item colour.
    if (col < 0 || col > 255 || col == UILOOK[1]) return UILOOK[37];
    // Shifts the colour by the difference between the hover and normal menu-item colours, channel
    // by channel: 200 with hover 140 and item 161 asks for 179.
    const RGBcolor c = MASTER[col], hover = MASTER[UILOOK[37]], item = MASTER[UILOOK[1]];
    return NEARCOLOR(MASTER, c.r + hover.r - item.r, c.g + hover.g - item.g, c.b + hover.b - item.b,
                     0, -1, col);
}

// ---- Text ---------------------------------------------------------------------------------

std::string UTF8_TO_QEL(const std::string& text) {
    std::string out = UTF8_TO_LATIN1(text);
    // In a Latin-1 font 127 to 160 are replaced and accented letters stay; in other fonts
    // everything from 127 up is. Character 233 is thus kept in the first case and becomes "?" in
    // the second.
    const int icons_end = GET_FONT_TYPE(CURRENT_FONT.data()) == FTYPELATIN1 ? 160 : 255;
    for (char& ch : out)
        if ((uint8_t)ch >= 127 && (uint8_t)ch <= icons_end) ch = '?';
    return out;
}
