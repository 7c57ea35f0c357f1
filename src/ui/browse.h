// The file browser: the engine's modal file picker (BROWSE) and the listing
// it shows (BUILD_LISTING). A full-screen list of the current path's folders,
// its sub-folders and the files of one kind, each file checked for its kind
// and given a caption and an information line, with a preview of images,
// songs and sound effects and select-by-typing. The player shows it to
// choose a game when it was started without one.
//
// This system has no drives: the drive list is empty, "/" is the root of
// every path, a readable folder has media, and hidden names start with ".".
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/numbers.h"
#include "graphics/frame.h"
#include "graphics/image.h"
#include "ui/menus.h"

// The kind of file wanted.
enum BROWSEFILETYPE : int32_t {
    BROWSEANY = 0,  // any file matching the caller's mask
    BROWSEMUSIC = 1,
    BROWSESFX = 2,
    BROWSERPG = 3,  // games: ".rpg" files and ".rpgdir" folders
    BROWSERELOAD = 4,
    BROWSESCRIPTS = 5,
    BROWSEIMAGE = 6,
    BROWSETILESET = 7,
    BROWSEMASTERPAL = 8,
    BROWSEPALETTEDIMAGE = 9,
    BROWSEDIR = 10,  // a folder
    BROWSETILEMAP = 11,
};

// What a listed entry is; also the order of the groups after sorting.
enum BROWSEENTRYKIND : int32_t {
    BKDRIVE = 0,
    BKPARENTDIR = 1,  // a folder of the current path
    BKSUBDIR = 2,
    BKSELECTABLE = 3,  // a file that can be chosen
    BKROOT = 4,
    BKSPECIAL = 5,
    BKUNSELECTABLE = 6,  // a listed file that fails its kind's check
};

struct BROWSEMENUENTRY {
    BROWSEENTRYKIND KIND = BKDRIVE;
    // The name on disk; for drive, root and path entries the path piece.
    std::string FILENAME;
    std::string DECODED_FILENAME;
    std::string CAPTION;  // shown; DECODED_FILENAME when empty
    std::string ABOUT;    // the information line under the cursor
};

// Entries 0 .. MSTATE.LAST are in use; the array grows by 256 at a time.
using BrowseTree = std::vector<BROWSEMENUENTRY>;

class FILEPREVIEWER;

struct BROWSEMENUSTATE {
    std::string NOWDIR;  // with a trailing "/"; empty: only the drives are listed
    MENUSTATE MSTATE;
    int32_t FILETYPE = BROWSEANY;
    int32_t RANALREADY = NO;  // the progress meter is shown from the second listing on
    int32_t METER = 0;
    int32_t DRIVESSHOWN = 0;
    std::string ALERT;  // the information bar
    int32_t ENGINE_VERSION_SHOWN = NO;
    int32_t SHOWHIDDEN = NO;
    int32_t GETDRIVENAMES = NO;
    std::string FMASK;
    FILEPREVIEWER* PREVIEWER = nullptr;  // owned by BROWSE
    XYPAIR PREVIEW_PANEL_SIZE;
};

// The last folder or file the browser ended on: the start for an empty default.
extern std::string REMEMBER;
void SET_BROWSE_DEFAULT(const std::string& default_path);

// ---- Previewers ------------------------------------------------------------------------------
// Destroying one unloads what its kind loaded.
class FILEPREVIEWER {
  public:
    virtual ~FILEPREVIEWER() = default;
    virtual void LOAD_PREVIEW(const std::string& /*filepath*/, BROWSEMENUSTATE& /*br*/) {}
    virtual void UNLOAD_PREVIEW() {}
    virtual void DRAW_PREVIEW() {}
    virtual void UPDATE_LAYOUT(BROWSEMENUSTATE& /*br*/) {}
};

// Plays the song under the cursor.
class MUSICPREVIEWER : public FILEPREVIEWER {
  public:
    ~MUSICPREVIEWER() override;
    void LOAD_PREVIEW(const std::string& filepath, BROWSEMENUSTATE& br) override;
    void UNLOAD_PREVIEW() override;
};

// Plays the sound effect under the cursor once.
class SFXPREVIEWER : public FILEPREVIEWER {
  public:
    int32_t SND = -1;  // sound slot; -1 none
    ~SFXPREVIEWER() override;
    void LOAD_PREVIEW(const std::string& filepath, BROWSEMENUSTATE& br) override;
    void UNLOAD_PREVIEW() override;
};

// Shows the image under the cursor right of the list: scaled to the panel in
// full colour, or unscaled in the master palette.
class IMAGEPREVIEWER : public FILEPREVIEWER {
  public:
    Frame* IMAGE_PREVIEW = nullptr;
    int32_t IMAGE_PREVIEW_REMAP = NO;
    std::string PREVIEW_FOOTER;  // "N% scale"
    ~IMAGEPREVIEWER() override;
    void LOAD_PREVIEW(const std::string& filepath, BROWSEMENUSTATE& br) override;
    void UNLOAD_PREVIEW() override;
    void DRAW_PREVIEW() override;
    void UPDATE_LAYOUT(BROWSEMENUSTATE& br) override;
    void TOGGLE_REMAPPING();
};

// ---- The browser ------------------------------------------------------------------------------
// BROWSE (reached through gamedata/uiseams.h once install_browse_hooks ran):
// the chosen file's full path, or "" when cancelled. default_path is the
// start (a file or ".rpgdir" folder is shown selected in its parent; another
// folder is opened; "" means REMEMBER, and that empty the current folder)
// and afterwards the chosen path, or the folder shown last when cancelled;
// REMEMBER gets the same. fmask replaces the kind's masks when not empty.
// With needf the palette stays black until the first frame is shown.
// Everything the browser changes is put back before it returns.
std::string browse(int32_t filetype, std::string& default_path, const std::string& fmask,
                   const std::string& helpkey = "", bool needf = false);
void BROWSE_CALC_MENUSIZE(BROWSEMENUSTATE& br);
void BROWSE_UPDATE_LAYOUT(BROWSEMENUSTATE& br, BrowseTree& tree);
// The information line (and preview) of the entry under the cursor.
void BROWSE_HOVER(BrowseTree& tree, BROWSEMENUSTATE& br);
// Draws one frame of the browser on page.
void DRAW_BROWSE(BrowseTree& tree, BROWSEMENUSTATE& br, SELECTTYPESTATE& selectst, int32_t page);
// One tick's typed query over the listing: the next entry (after the cursor
// for a one-letter query) whose caption has a word starting with it, or whose
// file name starts with it.
void browse_typed_search(BrowseTree& tree, BROWSEMENUSTATE& br, SELECTTYPESTATE& selectst);
// The version bar's text: the engine's version and the two backends' names.
std::string BROWSE_VERSION_TEXT();

// Puts BROWSE behind game data's seam (ui_hooks.browse). install_dialog_hooks
// does not; the main program calls it once at start-up.
void install_browse_hooks();

// ---- The listing (browse_listing.cpp) ------------------------------------------------------------
// Rebuilds the listing of NOWDIR: drives, root, path, sub-folders, files;
// sorted, with the cursor placed.
void BUILD_LISTING(BrowseTree& tree, BROWSEMENUSTATE& br);
// Appends NOWDIR's files (filetype 1) or folders (2) matching wildcard.
void BROWSE_ADD_FILES(const std::string& wildcard, int32_t filetype, BROWSEMENUSTATE& br,
                      BrowseTree& tree);
void APPEND_TREE_RECORD(BROWSEMENUSTATE& br, BrowseTree& tree);
// Reads the last entry's image information; NO (and unchoosable) when the
// format cannot be imported.
bool BROWSE_CHECK_IMAGE(BROWSEMENUSTATE& br, BrowseTree& tree, IMAGEFILEINFO& iminfo);
// YES when the file is a readable RELOAD document; info says what it is.
bool BROWSE_GET_RELOAD_INFO(const std::string& filepath, std::string& info);
// typemask is MUSICFORMATENUM bits.
bool LEGAL_AUDIO_FILE(const std::string& filepath, int32_t typemask);
// A script source by its first 50 counted lines.
bool CHECK_IS_SCRIPTS_FILE(const std::string& filepath);
void DRAW_BROWSE_METER(BROWSEMENUSTATE& br);
