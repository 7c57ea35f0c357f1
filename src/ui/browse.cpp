// The file browser's loop, drawing and previewers (browse.h).
#include "ui/browse.h"

#include <cmath>

#include "backends/audiofile.h"
#include "backends/backends.h"
#include "backends/input.h"
#include "foundation/cmdline.h"
#include "foundation/encoding.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/os_posix.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "gamedata/boxes.h"
#include "gamedata/masterpal.h"
#include "gamedata/opengame.h"
#include "gamedata/textformat.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/colormatch.h"
#include "graphics/fonts.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "slices/slices.h"
#include "ui/menus_internal.h"
#include "ui/widgets.h"

// Runs the modal file picker: browse() saves the screen state, opens a start folder, and then
// repeats a tick of input, refresh and drawing until a file is chosen or the user cancels.
// BROWSEMENUSTATE ties the steps together. Input moves the cursor or changes NOWDIR and rebuilds
// the listing, raising MSTATE.NEED_UPDATE; the loop then lets BROWSE_HOVER set the information
// line and load a preview, and DRAW_BROWSE paints the result. REMEMBER outlives the call, so the
// next one can start where this one ended.
std::string REMEMBER;

namespace {

using menus_detail::held;
using menus_detail::pressed;
using menus_detail::vpage;

constexpr int32_t ROW_Y0 = 20;
constexpr int32_t CAPTION_PAD = 38;
constexpr int32_t scF5 = 63;

// The page the previewers draw on: the one the browser is drawing.
int32_t preview_page = 0;

// Foreground and background palette indices of each entry kind.
struct KindColours {
    // Both arrays are indexed by BROWSEENTRYKIND, 0 to 6, so a new or moved kind needs its colours
    // at the same position in kind_colours.
    int32_t fg[7];
    int32_t bg[7];
};

KindColours kind_colours() {
    const int32_t blue = NEARCOLOR(MASTER, 128, 132, 208);
    const int32_t yellow = NEARCOLOR(MASTER, 200, 200, 128);
    const int32_t item = UILOOK[UI_MENU_ITEM], disabled = UILOOK[UI_DISABLED], back = UILOOK[0];
    return {{item, blue, blue, item, blue, yellow, disabled},
            {UILOOK[7], disabled, back, back, disabled, disabled, back}};
}

// Without a dpage hook this is the visible page itself; the loop's draw and shown pages are then
// the same and its swap changes nothing.
int32_t dpage() { return menu_hooks.dpage ? menu_hooks.dpage() : vpage(); }

std::string lcase(const std::string& s) { return LCASE_ASCII(s); }

// The path pieces from the root entry up to entry `upto`.
std::string joined_path(const BrowseTree& tree, const BROWSEMENUSTATE& br, int32_t upto) {
    // Starts at DRIVESSHOWN because the root entry comes right after the drives. The pieces carry
    // their own slashes: "/", "home/" and "games/" join to "/home/games/".
    std::string path;
    for (int32_t i = br.DRIVESSHOWN; i <= upto; i++) path += tree[i].FILENAME;
    return path;
}

}  // namespace

void browse_typed_search(BrowseTree& tree, BROWSEMENUSTATE& br, SELECTTYPESTATE& selectst) {
    MENUSTATE& ms = br.MSTATE;
    // Nothing to search: an empty range would wrap and divide by zero.
    if (ms.LAST < 0) return;
    const int32_t count = ms.LAST + 1;
    int32_t index = BOUND(ms.PT, 0, ms.LAST);
    // A single letter starts looking after the cursor, a longer query on it, so an entry that
    // still fits keeps the cursor while more is typed. With LAST 4 and the cursor on 4, a single
    // letter starts at (4 + 1) % 5 = 0.
    if (selectst.QUERY.size() == 1) index = (index + 1) % count;
    for (int32_t n = 0; n < count; n++) {
        const BROWSEMENUENTRY& e = tree[index];
        selectst.QUERY_AT = FIND_ON_WORD_BOUNDARY_EXCLUDING(lcase(e.CAPTION), selectst.QUERY, "the");
        // A match in the file name gets -1: it counts as found below but gives no position in the
        // caption.
        if (selectst.QUERY_AT == 0 && STARTS_WITH(lcase(e.DECODED_FILENAME), selectst.QUERY))
            selectst.QUERY_AT = -1;
        if (selectst.QUERY_AT != 0) {
            ms.PT = index;
            // DRAW_BROWSE clears the query when the cursor differs from REMEMBER_PT; setting both
            // together lets the typed text survive this move.
            selectst.REMEMBER_PT = index;
            ms.NEED_UPDATE = YES;
            CORRECT_MENU_STATE(ms);
            return;
        }
        index = (index + 1) % count;
    }
}

namespace {

void rebuild(BrowseTree& tree, BROWSEMENUSTATE& br) {
    BUILD_LISTING(tree, br);
    br.MSTATE.NEED_UPDATE = YES;
}

// Acts on an activated entry; true when a file was chosen into result.
bool activate(BrowseTree& tree, BROWSEMENUSTATE& br, std::string& result) {
    MENUSTATE& ms = br.MSTATE;
    if (!ms.PT_VALID()) return false;
    br.ALERT.clear();
    // Raised before the switch, so that a failed BUILD_LISTING can lower it again and its message
    // stays in the information bar.
    ms.NEED_UPDATE = YES;
    // Refers into tree, which BUILD_LISTING clears and may reallocate: take what is needed from e
    // before calling it and do not use e afterwards.
    const BROWSEMENUENTRY& e = tree[ms.PT];
    switch (e.KIND) {
        case BKDRIVE: {
            const int32_t y = ms.SIZE * 9 + 32;
            const int32_t page = vpage();
            // Painted and shown straight away, because the loop cannot draw again until hasmedia
            // and the listing are done.
            RECTANGLE(5, y, 310, 12, BOXLOOK[0].BGCOL, page);
            EDGEPRINT("Reading...", 8, ms.SIZE * 9 + 34, UILOOK[UI_TEXT], page);
            SETVISPAGE(page);
            if (!hasmedia(e.FILENAME)) {
                br.ALERT = "No media";
                // Lowered so the loop does not clear ALERT and replace the message with the
                // entry's own line.
                ms.NEED_UPDATE = NO;
            } else {
                br.NOWDIR = e.FILENAME;
                BUILD_LISTING(tree, br);
            }
            return false;
        }
        case BKPARENTDIR:
        case BKROOT:
            br.NOWDIR = joined_path(tree, br, ms.PT);
            BUILD_LISTING(tree, br);
            return false;
        case BKSUBDIR:
            br.NOWDIR += e.FILENAME + "/";
            BUILD_LISTING(tree, br);
            return false;
        // For "Select this folder" FILENAME is empty, so the result is NOWDIR with its trailing
        // slash.
        case BKSELECTABLE: result = br.NOWDIR + e.FILENAME; return true;
        default: return false;
    }
}

// Pages 2 and 3 as they were when the browser opened. The copies are no
// pages of their own, so that switching the pages' depth leaves them alone.
struct HeldPages {
    Frame* copy[2] = {nullptr, nullptr};
    static Frame* page(int32_t i) {
        return static_cast<size_t>(2 + i) < VPAGES.size() ? VPAGES[2 + i] : nullptr;
    }
    void save() {
        for (int32_t i = 0; i < 2; i++) copy[i] = FRAME_DUPLICATE(page(i));
    }
    void restore() {
        for (int32_t i = 0; i < 2; i++) {
            if (copy[i] && page(i)) FRAME_DRAW(copy[i], MASTER, nullptr, 0, 0, 1, false, page(i));
            FRAME_UNLOAD(&copy[i]);
        }
    }
};

}  // namespace

void SET_BROWSE_DEFAULT(const std::string& default_path) { REMEMBER = default_path; }

// ---- Previewers ------------------------------------------------------------------------------

MUSICPREVIEWER::~MUSICPREVIEWER() { MUSICPREVIEWER::UNLOAD_PREVIEW(); }

// Unloads first, so a refused file leaves silence rather than the song before it. The formats come
// from MUSIC_SUPPORTED_FORMATS here, while the listing tests a fixed set, so a file can be
// choosable and still have no preview.
void MUSICPREVIEWER::LOAD_PREVIEW(const std::string& filepath, BROWSEMENUSTATE& br) {
    UNLOAD_PREVIEW();
    if (!LEGAL_AUDIO_FILE(filepath, MUSIC_SUPPORTED_FORMATS())) {
        br.ALERT = "Cannot preview this file type";
        return;
    }
    LOADSONG(filepath);
}

void MUSICPREVIEWER::UNLOAD_PREVIEW() { MUSIC_STOP(); }

SFXPREVIEWER::~SFXPREVIEWER() { SFXPREVIEWER::UNLOAD_PREVIEW(); }

void SFXPREVIEWER::LOAD_PREVIEW(const std::string& filepath, BROWSEMENUSTATE& br) {
    UNLOAD_PREVIEW();
    if (!LEGAL_AUDIO_FILE(filepath, SOUND_SUPPORTED_FORMATS())) {
        br.ALERT = "Cannot preview this file type";
        return;
    }
    SND = SOUND_LOAD(filepath, -1);
    if (SND >= 0) SOUND_PLAY(SND, 0, GET_GLOBAL_SFX_VOLUME());
}

void SFXPREVIEWER::UNLOAD_PREVIEW() {
    if (SND >= 0) {
        SOUND_STOP(SND);
        SOUND_UNLOAD(SND);
    }
    // Back to -1, so a second unload, such as the destructor's, does not release the slot again.
    SND = -1;
}

IMAGEPREVIEWER::~IMAGEPREVIEWER() { IMAGEPREVIEWER::UNLOAD_PREVIEW(); }

void IMAGEPREVIEWER::LOAD_PREVIEW(const std::string& filepath, BROWSEMENUSTATE& br) {
    UNLOAD_PREVIEW();
    const XYPAIR panel = br.PREVIEW_PANEL_SIZE;
    // A 320-pixel-wide screen gives 320 - 322 = -2: no room beside the list, so no preview.
    if (panel.X <= 0 || panel.Y <= 0) return;
    double ratio = 1.0;
    if (IMAGE_PREVIEW_REMAP == NO) {
        Surface* surf = IMAGE_IMPORT_AS_SURFACE(filepath, true);
        if (!surf) return;
        if (surf->width > 0) {
            // Capped at 1.0, so small images are not enlarged. A 636x200 image in a 318x398 panel
            // gives min(1, 0.5, 1.99) = 0.5, hence 318x100 and "50% scale".
            ratio = std::min({1.0, static_cast<double>(panel.X) / surf->width,
                              static_cast<double>(panel.Y) / surf->height});
        }
        const int w = static_cast<int>(std::nearbyint(surf->width * ratio));
        const int h = static_cast<int>(std::nearbyint(surf->height * ratio));
        // A very flat image can round to 0 pixels: 2 rows at ratio 0.159 give 0.318, which max
        // raises to 1.
        Surface* scaled = surface_scale(surf, std::max(w, 1), std::max(h, 1));
        gfx_surfaceDestroy(&surf);
        if (!scaled) return;
        IMAGE_PREVIEW = FRAME_WITH_SURFACE(scaled);
        gfx_surfaceDestroy(&scaled);
    } else {
        IMAGE_PREVIEW = IMAGE_IMPORT_AS_FRAME_8BIT(filepath, MASTER);
        if (!IMAGE_PREVIEW) return;
    }
    PREVIEW_FOOTER = std::to_string(static_cast<int64_t>(std::nearbyint(100 * ratio))) + "% scale";
}

void IMAGEPREVIEWER::UNLOAD_PREVIEW() {
    FRAME_UNLOAD(&IMAGE_PREVIEW);
    PREVIEW_FOOTER.clear();
}

void IMAGEPREVIEWER::DRAW_PREVIEW() {
    if (!IMAGE_PREVIEW) return;
    const int32_t w = IMAGE_PREVIEW->w, h = IMAGE_PREVIEW->h;
    // The list takes x 0 to 319, so the box starts at 320; its one-pixel border accounts for the +
    // 2 here and the 322 in BROWSE_CALC_MENUSIZE.
    DRAWBOX(320, 0, w + 2, h + 2, UILOOK[UI_TEXT], 1, preview_page);
    FRAME_DRAW(IMAGE_PREVIEW, MASTER, nullptr, 321, 1, 1, false, VPAGES[preview_page]);
    EDGEPRINT(PREVIEW_FOOTER, POS_END, h + 3, UILOOK[UI_DISABLED], preview_page);
}

void IMAGEPREVIEWER::UPDATE_LAYOUT(BROWSEMENUSTATE& br) {
    // The full-colour preview was scaled to the old panel size; raising the flag makes
    // BROWSE_HOVER load it again at the new one. The 8-bit preview does not depend on the panel's
    // size.
    if (IMAGE_PREVIEW && IMAGE_PREVIEW_REMAP == NO) br.MSTATE.NEED_UPDATE = YES;
}

void IMAGEPREVIEWER::TOGGLE_REMAPPING() {
    IMAGE_PREVIEW_REMAP = IMAGE_PREVIEW_REMAP ? NO : YES;
    SHOW_OVERLAY_MESSAGE(IMAGE_PREVIEW_REMAP ? "8-bit preview (converted to master palette)"
                                             : "32-bit preview (original color)",
                         3.0);
}

// ---- Layout and hover ------------------------------------------------------------------------

void BROWSE_CALC_MENUSIZE(BROWSEMENUSTATE& br) {
    const XYPAIR res = GET_RESOLUTION();
    br.MSTATE.RECT.WIDE = 320;
    br.MSTATE.RECT.HIGH = res.Y;
    const int32_t margin = 37 + (br.ENGINE_VERSION_SHOWN ? 10 : 0);
    // SIZE is the number of rows less one, as drawing runs through TOP + SIZE inclusive. At 200
    // lines: (200 - 37) / 9 - 1 = 17, so 18 rows, the last at y 173 and the information box from
    // 184 to 197; with the version bar 16, which leaves the bottom 10 lines free.
    br.MSTATE.SIZE = (res.Y - margin) / 9 - 1;
    br.PREVIEW_PANEL_SIZE = XYPAIR(res.X - 322, res.Y - 2);
}

void BROWSE_UPDATE_LAYOUT(BROWSEMENUSTATE& br, BrowseTree&) {
    if (!UpdateScreenSlice(true)) return;
    BROWSE_CALC_MENUSIZE(br);
    if (br.PREVIEWER) br.PREVIEWER->UPDATE_LAYOUT(br);
}

void BROWSE_HOVER(BrowseTree& tree, BROWSEMENUSTATE& br) {
    // Comes before the validity test, so moving to a folder or an empty list ends the previous
    // preview too.
    if (br.PREVIEWER) br.PREVIEWER->UNLOAD_PREVIEW();
    if (!br.MSTATE.PT_VALID()) return;
    const BROWSEMENUENTRY& e = tree[br.MSTATE.PT];
    switch (e.KIND) {
        case BKDRIVE: br.ALERT = "Drive"; break;
        case BKPARENTDIR: br.ALERT = "Directory"; break;
        case BKSUBDIR: br.ALERT = "Subdirectory"; break;
        case BKROOT: br.ALERT = "Root directory"; break;
        case BKSELECTABLE:
        case BKUNSELECTABLE:
            // Set before LOAD_PREVIEW, which may replace it with its own message. Unselectable
            // files get the line but no preview.
            br.ALERT = e.ABOUT;
            if (e.KIND == BKSELECTABLE && br.PREVIEWER) br.PREVIEWER->LOAD_PREVIEW(br.NOWDIR + e.FILENAME, br);
            break;
        default: break;
    }
}

std::string BROWSE_VERSION_TEXT() {
    // The version as "--version" names it: its first three words.
    const std::string full = build_string();
    size_t end = 0;
    // Each pass moves end to the next space: in "one two three four" 3, 7, 13, so substr gives
    // "one two three". With fewer spaces end becomes npos and the text is taken whole.
    for (int words = 0; words < 3 && end != std::string::npos; words++) end = full.find(' ', end + 1);
    const std::string version = full.substr(0, end);
    return version + " " + GFXBACKEND + "/" + MUSICBACKEND;
}

// ---- Drawing --------------------------------------------------------------------------------

void DRAW_BROWSE(BrowseTree& tree, BROWSEMENUSTATE& br, SELECTTYPESTATE& selectst, int32_t page) {
    MENUSTATE& ms = br.MSTATE;
    const KindColours colours = kind_colours();
    CLEARPAGE(page);
    EDGEBOXSTYLE(4, 3, 312, 14, 0, page, false, true);
    std::string title = br.NOWDIR;
    if (br.FILETYPE == BROWSERPG && ms.PT_VALID() && tree[ms.PT].KIND == BKSELECTABLE)
        title += tree[ms.PT].FILENAME;
    EDGEPRINT(SHORTEN_TO_LEFT(DECODE_FILENAME(title), 304), 8, 6, UILOOK[UI_TEXT], page);

    EDGEPRINT(">", 0, ROW_Y0 + (ms.PT - ms.TOP) * 9, UILOOK[UI_TEXT], page);
    // The cursor was moved by something other than typing, so the typed query no longer belongs to
    // it.
    if (ms.PT != selectst.REMEMBER_PT) {
        SELECT_CLEAR(selectst);
        selectst.REMEMBER_PT = ms.PT;
    }
    ms.HAS_BEEN_DRAWN = YES;
    ms.RECT.X = 10;
    ms.RECT.Y = ROW_Y0;
    for (int32_t i = ms.TOP; i <= std::min(ms.TOP + ms.SIZE, ms.LAST); i++) {
        if (i < 0) continue;
        const BROWSEMENUENTRY& e = tree[i];
        const int32_t fg = i == ms.HOVER ? UILOOK[UI_HOVER] : colours.fg[e.KIND];
        const int32_t bg = colours.bg[e.KIND];
        std::string caption = e.CAPTION;
        if (bg != 0) caption = RPAD(caption, " ", CAPTION_PAD);
        // Done after the padding, so that whatever the highlight adds to the string does not count
        // towards the 38 characters.
        if (i == ms.PT) caption = HIGHLIGHT_MENU_TYPING_SELECTION_STRING(caption, selectst);
        TEXTCOLOR(fg, bg);
        PRINTSTR(caption, 10, ROW_Y0 + (i - ms.TOP) * 9, page, true);
    }
    // DRAW_PREVIEW takes no page argument, so this must be set before the call.
    preview_page = page;
    if (br.PREVIEWER) br.PREVIEWER->DRAW_PREVIEW();

    EDGEBOXSTYLE(4, ms.SIZE * 9 + 31, 312, 14, 0, page, false, true);
    EDGEPRINT(br.ALERT, 8, ms.SIZE * 9 + 34, UILOOK[UI_TEXT], page);
    if (br.ENGINE_VERSION_SHOWN) {
        const XYPAIR res = menus_detail::page_size(page);
        RECTANGLE(0, res.Y - 10, 320, 10, UILOOK[UI_DISABLED], page);
        EDGEPRINT(BROWSE_VERSION_TEXT(), 8, res.Y - 9, UILOOK[UI_MENU_ITEM], page);
    }
}

// ---- The loop -------------------------------------------------------------------------------

std::string browse(int32_t filetype, std::string& default_path, const std::string& fmask,
                   const std::string& helpkey, bool needf) {
    BROWSEMENUSTATE br;
    br.FILETYPE = filetype;
    br.FMASK = fmask;
    br.ENGINE_VERSION_SHOWN = filetype == BROWSERPG ? YES : NO;
    std::unique_ptr<FILEPREVIEWER> previewer;
    switch (filetype) {
        case BROWSEMUSIC: previewer = std::make_unique<MUSICPREVIEWER>(); break;
        case BROWSESFX: previewer = std::make_unique<SFXPREVIEWER>(); break;
        case BROWSEIMAGE:
        case BROWSEPALETTEDIMAGE:
        case BROWSETILESET:
        case BROWSEMASTERPAL: previewer = std::make_unique<IMAGEPREVIEWER>(); break;
        default: break;
    }
    br.PREVIEWER = previewer.get();
    BrowseTree tree(256);
    SELECTTYPESTATE selectst;
    if (needf) {
        RGBcolor black[256] = {};
        for (RGBcolor& c : black) c.a = 255;
        SETPAL(black);
    }
    HeldPages held_pages;
    // Taken before the switch to 32 bits, so the copies hold the pages as the caller left them.
    held_pages.save();
    const bool was_32bit = VPAGES_ARE_32BIT();
    SWITCH_TO_32BIT_VPAGES();
    std::vector<int32_t> font(FONT_DATA_WORDS);
    GETBROWSERFONT(font.data());
    SETFONT(font.data());
    const int32_t cursor_was = GETCURSORVISIBILITY();
    SHOWMOUSECURSOR();
    FORCE_USE_MOUSE++;

    // The start folder, and the file to put the cursor on.
    if (REMEMBER.empty()) REMEMBER = ADD_TRAILING_SLASH(SIMPLIFY_PATH(ABSOLUTE_PATH(".")));
    std::string start = default_path.empty() ? REMEMBER : default_path;
    start = SIMPLIFY_PATH(ABSOLUTE_PATH(start));
    std::string startfile;
    // A .rpgdir folder is a game, so it goes the file's way: "/games/x.rpgdir" opens "/games/"
    // with the cursor on "x.rpgdir". A path that does not exist also lands in its parent.
    if (ISDIR(start) && LCASE_ASCII(JUSTEXTENSION(start)) != "rpgdir") {
        br.NOWDIR = ADD_TRAILING_SLASH(start);
    } else {
        br.NOWDIR = ADD_TRAILING_SLASH(TRIMFILENAME(start));
        startfile = TRIMPATH(start);
    }

    BROWSE_CALC_MENUSIZE(br);
    MENUOPTIONS edged;
    edged.EDGED = YES;
    CALC_MENUSTATE_SIZE(br.MSTATE, edged, 10, ROW_Y0);
    BUILD_LISTING(tree, br);
    if (!startfile.empty()) {
        // Overrides the cursor that BUILD_LISTING placed; a name that is not listed leaves it
        // there.
        for (int32_t i = 0; i <= br.MSTATE.LAST; i++)
            if (tree[i].FILENAME == startfile) br.MSTATE.PT = i;
        CORRECT_MENU_STATE(br.MSTATE);
    }
    if (br.ALERT.empty()) br.MSTATE.NEED_UPDATE = YES;
    SETKEYS(true);

    std::string result;
    int32_t draw = dpage(), shown = vpage();
    for (;;) {
        SETWAIT(55);
        SETKEYS(true);
        BROWSE_UPDATE_LAYOUT(br, tree);
        if (pressed(ctlCancel)) {
            result.clear();
            break;
        }
        if (pressed(scF1)) SHOW_HELP(helpkey);
        if (USEMENU(br.MSTATE, -2, -3)) br.MSTATE.NEED_UPDATE = YES;
        MOUSE_DRAG_MENU(br.MSTATE, MOUSERIGHT, 10, 1.0);
        // While a query is being typed, Space belongs to it and must not activate the entry.
        if (!(held(scSpace) && !selectst.QUERY.empty()) && ENTER_SPACE_CLICK(br.MSTATE)) {
            if (activate(tree, br, result)) break;
        }
        if (!held(scCtrl)) {
            if (SELECT_BY_TYPING(selectst, true)) browse_typed_search(tree, br, selectst);
        } else {
            if (pressed(scH)) {
                br.SHOWHIDDEN = br.SHOWHIDDEN ? NO : YES;
                rebuild(tree, br);
            }
            if (pressed(scP) && br.PREVIEWER) {
                if (auto* images = dynamic_cast<IMAGEPREVIEWER*>(br.PREVIEWER)) {
                    images->TOGGLE_REMAPPING();
                    br.MSTATE.NEED_UPDATE = YES;
                }
            }
        }
        if (pressed(scF5)) {
            // Makes BUILD_LISTING drop the known drives and read them again with their labels.
            br.GETDRIVENAMES = YES;
            rebuild(tree, br);
        }
        if (pressed(scBackspace) && !br.NOWDIR.empty()) {
            br.NOWDIR = PARENTDIR(br.NOWDIR, 1);
            rebuild(tree, br);
        }
        // Comes after the input steps, so several changes in one tick cost a single preview load.
        if (br.MSTATE.NEED_UPDATE) {
            br.ALERT.clear();
            br.MSTATE.NEED_UPDATE = NO;
            BROWSE_HOVER(tree, br);
        }
        DRAW_BROWSE(tree, br, selectst, draw);
        SETVISPAGE(draw);
        std::swap(draw, shown);
        if (needf) {
            // Set after the first page is shown, so the black palette covers the wait until then.
            SETPAL(MASTER);
            needf = false;
        }
        DOWAIT();
    }

    // Left before the first frame was shown: the palette is still black.
    if (needf) SETPAL(MASTER);
    SETCURSORVISIBILITY(cursor_was);
    FORCE_USE_MOUSE--;
    SETFONT(CURRENT_FONT.data());
    if (!was_32bit) SWITCH_TO_8BIT_VPAGES();
    default_path = result.empty() ? br.NOWDIR : result;
    REMEMBER = default_path;
    br.PREVIEWER = nullptr;
    previewer.reset();
    // Has to follow the switch back to 8 bits, so the copies are drawn on pages of the old depth.
    held_pages.restore();
    SETKEYS(false);
    return result;
}

void install_browse_hooks() { ui_hooks.browse = browse; }
