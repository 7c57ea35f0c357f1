// Thing browsers: modal pickers (and editor launchers) for numbered things of
// one kind, each shown as a plank in a scrolling grid laid out by the engine
// data file "thingbrowser.slice". THINGBROWSER owns the loop and the list;
// each kind is a subclass overriding a few operations (thingbrowser_kinds.cpp).
// The slice editor picks sprite sets through SPRITEOFTYPEBROWSER. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/array.h"
#include "foundation/numbers.h"
#include "gamedata/heroes.h"
#include "gamedata/udts.h"
#include "slices/slices.h"

// Edits thing id (perhaps a new one); the id to select afterwards, or negative.
using ThingEditorFn = int32_t (*)(int32_t id);

class THINGBROWSER {
  public:
    virtual ~THINGBROWSER() = default;

    Slice* ROOT = nullptr;       // while BROWSE runs; owned by it
    Slice* THINGLIST = nullptr;  // holds the planks
    XYPAIR PLANK_SIZE;           // the largest plank of the last build (at least 1 x 1)
    std::string HELPKEY;
    int32_t INDEX = 0;
    bool OR_NONE = false;
    bool SKIP_ZERO = false;
    bool CAN_EDIT = false;
    std::string FILTER_TEXT;  // kept between runs
    std::vector<int32_t> SUB_BUTTONS;  // lookup codes of clickable parts of a plank

    // 0..18, in slot order.
    virtual void BUILD_THING_LIST();
    virtual std::string THING_KIND_NAME() { return "Things"; }
    virtual std::string THING_KIND_NAME_SINGULAR();
    virtual std::string INIT_HELPKEY() { return ""; }
    virtual int32_t LOWEST_ID();
    virtual int32_t HIGHEST_ID() { return -1; }
    virtual int32_t HIGHEST_POSSIBLE_ID() { return 32767; }
    virtual int32_t NONE_ID();
    virtual void ENTER_BROWSER() {}
    virtual void LEAVE_BROWSER() {}
    virtual Slice* CREATE_THING_PLANK(int32_t id);
    virtual void ON_CURSOR_MOVED(int32_t /*id*/, Slice* /*plank*/) {}
    virtual void EACH_TICK_EACH_PLANK(Slice* /*plank*/) {}
    virtual void EACH_TICK_SELECTED_PLANK(Slice* /*plank*/) {}
    virtual bool CONFIRM_PLANK_CLICK(Slice* plank);
    virtual void SET_UP_SUB_BUTTONS() { SUB_BUTTONS = {0}; }
    virtual bool ON_SUB_BUTTON_CLICK(int32_t /*button*/, int32_t /*id*/, Slice* /*plank*/) { return false; }
    virtual std::string THING_TEXT_FOR_ID(int32_t id) { return std::to_string(id); }
    virtual void HANDLE_CROPAFTER(int32_t id);

    // The picked id, the none id for the none entry, or start_id when backed
    // out of (start_id itself is only read). With an editor, Enter and clicks
    // edit instead of pick when edit_by_default.
    int32_t BROWSE(int32_t& start_id, bool or_none = false, ThingEditorFn editor_func = nullptr,
                   bool edit_by_default = true, bool skip_zero = false);
    // No filter, or a text of the plank holds it (letters without case).
    bool CHECK_PLANK_FILTER(Slice* sl);
    // Steps the plank's sprite (-201) through frames min..max, one step each
    // time its tick count (Extra 1) wraps past delay.
    void LOOP_SPRITE_HELPER(Slice* plank, int32_t min, int32_t max, int32_t delay);
};

// ---- Sprite-set browsers ------------------------------------------------------------------

class SPRITEBROWSER : public THINGBROWSER {
  public:
    std::string THING_KIND_NAME() override;
    Slice* CREATE_THING_PLANK(int32_t id) override;
    virtual int32_t SPRITE_KIND() { return -2; }
    virtual int32_t SPRITE_FRAME() { return 0; }
};

class HEROSPRITEBROWSER : public SPRITEBROWSER {
  public:
    int32_t SPRITE_KIND() override { return 0; }
    int32_t HIGHEST_ID() override;
    void EACH_TICK_SELECTED_PLANK(Slice* plank) override { LOOP_SPRITE_HELPER(plank, 0, 1, 1); }
};

class ENEMYSPRITEBROWSER : public SPRITEBROWSER {
  public:
    int32_t SIZE_GROUP = 0;  // 0 small, 1 medium, 2 large
    int32_t SPRITE_KIND() override;
    int32_t HIGHEST_ID() override;
};

class WALKABOUTSPRITEBROWSER : public SPRITEBROWSER {
  public:
    int32_t SPRITE_KIND() override { return 4; }
    int32_t SPRITE_FRAME() override { return 4; }
    int32_t HIGHEST_ID() override;
    void EACH_TICK_SELECTED_PLANK(Slice* plank) override { LOOP_SPRITE_HELPER(plank, 4, 5, 1); }
};

class WEAPONSPRITEBROWSER : public SPRITEBROWSER {
  public:
    int32_t SPRITE_KIND() override { return 5; }
    int32_t HIGHEST_ID() override;
    void EACH_TICK_SELECTED_PLANK(Slice* plank) override { LOOP_SPRITE_HELPER(plank, 0, 1, 1); }
};

class ATTACKSPRITEBROWSER : public SPRITEBROWSER {
  public:
    int32_t SPRITE_KIND() override { return 6; }
    int32_t HIGHEST_ID() override;
    void EACH_TICK_EACH_PLANK(Slice* plank) override { LOOP_SPRITE_HELPER(plank, 0, 2, 1); }
};

class BOXBORDERSPRITEBROWSER : public SPRITEBROWSER {
  public:
    int32_t SPRITE_KIND() override { return 7; }
    int32_t HIGHEST_ID() override;
    Slice* CREATE_THING_PLANK(int32_t id) override;
};

class PORTRAITSPRITEBROWSER : public SPRITEBROWSER {
  public:
    int32_t SPRITE_KIND() override { return 8; }
    int32_t HIGHEST_ID() override;
};

// Shows full-colour backdrops: the pages are 32-bit while it runs.
class BACKDROPSPRITEBROWSER : public SPRITEBROWSER {
  public:
    int32_t SPRITE_KIND() override { return 9; }
    int32_t HIGHEST_ID() override;
    void ENTER_BROWSER() override;
    void LEAVE_BROWSER() override;
    Slice* CREATE_THING_PLANK(int32_t id) override;

  private:
    bool was_32bit_ = false;
};

// Runs the sprite browser of a sprite type (0..9) as a pure picker.
struct SPRITEOFTYPEBROWSER {
    int32_t BROWSE(int32_t& start_id, bool or_none, int32_t sprtype);
};

// ---- The other kinds ------------------------------------------------------------------------

class ITEMBROWSER : public THINGBROWSER {
  public:
    std::string THING_KIND_NAME() override { return "Items"; }
    std::string INIT_HELPKEY() override { return "item_editor_browser"; }
    int32_t HIGHEST_ID() override;
    int32_t HIGHEST_POSSIBLE_ID() override { return 32000; }
    std::string THING_TEXT_FOR_ID(int32_t id) override;
    void HANDLE_CROPAFTER(int32_t id) override;
};

class SHOPBROWSER : public THINGBROWSER {
  public:
    std::string THING_KIND_NAME() override { return "Shops"; }
    std::string INIT_HELPKEY() override { return "shop_browser"; }
    int32_t HIGHEST_ID() override;
    std::string THING_TEXT_FOR_ID(int32_t id) override;
};

class SHOPSTUFFBROWSER : public THINGBROWSER {
  public:
    int32_t SHOP_ID = 0;
    explicit SHOPSTUFFBROWSER(int32_t shop_id) : SHOP_ID(shop_id) {}
    std::string THING_KIND_NAME() override { return "Shop Stuff"; }
    std::string INIT_HELPKEY() override { return "shop_stuff_browser"; }
    int32_t HIGHEST_ID() override;
    int32_t HIGHEST_POSSIBLE_ID() override { return 49; }
    std::string THING_TEXT_FOR_ID(int32_t id) override;
};

// The kinds whose planks are copies of a template from their plank file.
class TEMPLATEPLANKBROWSER : public THINGBROWSER {
  public:
    ~TEMPLATEPLANKBROWSER() override;
    Slice* PLANK_TEMPLATE = nullptr;  // loaded with the first plank, kept for the object's life

  protected:
    // A copy of the template (loaded from file on first use), or null.
    Slice* plank_from_template(const std::string& file);
    static Slice* plank_text(Slice* plank);
};

class ATTACKBROWSER : public TEMPLATEPLANKBROWSER {
  public:
    std::string THING_KIND_NAME() override { return "Attacks"; }
    std::string INIT_HELPKEY() override { return "attack_editor_browser"; }
    int32_t HIGHEST_ID() override;
    Slice* CREATE_THING_PLANK(int32_t id) override;
    void HANDLE_CROPAFTER(int32_t id) override;
};

class ENEMYBROWSER : public TEMPLATEPLANKBROWSER {
  public:
    std::string THING_KIND_NAME() override { return "Enemies"; }
    std::string THING_KIND_NAME_SINGULAR() override { return "Enemy"; }
    std::string INIT_HELPKEY() override { return "enemy_editor_browser"; }
    int32_t HIGHEST_ID() override;
    Slice* CREATE_THING_PLANK(int32_t id) override;
    void HANDLE_CROPAFTER(int32_t id) override;
};

class FORMATIONBROWSER : public THINGBROWSER {
  public:
    std::string THING_KIND_NAME() override { return "Formations"; }
    std::string THING_KIND_NAME_SINGULAR() override { return "Formation"; }
    std::string INIT_HELPKEY() override { return "formation_editor_browser"; }
    int32_t HIGHEST_ID() override;
    std::string THING_TEXT_FOR_ID(int32_t id) override;
    void HANDLE_CROPAFTER(int32_t id) override;
};

class HEROBROWSER : public TEMPLATEPLANKBROWSER {
  public:
    std::string THING_KIND_NAME() override { return "Heroes"; }
    std::string THING_KIND_NAME_SINGULAR() override { return "Hero"; }
    std::string INIT_HELPKEY() override { return "hero_editor_browser"; }
    int32_t HIGHEST_ID() override;
    int32_t HIGHEST_POSSIBLE_ID() override { return 511; }
    void BUILD_THING_LIST() override;
    Slice* CREATE_THING_PLANK(int32_t id) override;
    void HANDLE_CROPAFTER(int32_t id) override;

  private:
    // While the list is built: every plank loads its hero, and one reader
    // reads the heroes document once for them all.
    std::optional<HeroReader> heroes_;
};

// Sound effects and songs: the plank's sprite is a play button.
class SFXBROWSER : public TEMPLATEPLANKBROWSER {
  public:
    std::vector<int32_t> IMPORTED_SFX;
    std::string THING_KIND_NAME() override { return "Sound Effects"; }
    std::string INIT_HELPKEY() override { return "sfx_editor_browser"; }
    int32_t HIGHEST_ID() override;
    void BUILD_THING_LIST() override;
    Slice* CREATE_THING_PLANK(int32_t id) override;
    void SET_UP_SUB_BUTTONS() override { SUB_BUTTONS = {SL_EDITOR_THINGBROWSER_PLANK_SPRITE}; }
    void ON_CURSOR_MOVED(int32_t id, Slice* plank) override;
    bool ON_SUB_BUTTON_CLICK(int32_t button, int32_t id, Slice* plank) override;
};

class SONGBROWSER : public TEMPLATEPLANKBROWSER {
  public:
    std::vector<int32_t> IMPORTED_SONGS;
    std::string THING_KIND_NAME() override { return "Songs"; }
    std::string INIT_HELPKEY() override { return "song_editor_browser"; }
    int32_t HIGHEST_ID() override;
    void BUILD_THING_LIST() override;
    Slice* CREATE_THING_PLANK(int32_t id) override;
    void SET_UP_SUB_BUTTONS() override { SUB_BUTTONS = {SL_EDITOR_THINGBROWSER_PLANK_SPRITE}; }
    void ON_CURSOR_MOVED(int32_t id, Slice* plank) override;
    bool ON_SUB_BUTTON_CLICK(int32_t button, int32_t id, Slice* plank) override;
};

class TEXTBOXBROWSER : public TEMPLATEPLANKBROWSER {
  public:
    std::string THING_KIND_NAME() override { return "Textboxes"; }
    std::string THING_KIND_NAME_SINGULAR() override { return "Textbox"; }
    std::string INIT_HELPKEY() override { return "textbox_browser"; }
    int32_t HIGHEST_ID() override;
    Slice* CREATE_THING_PLANK(int32_t id) override;
    void HANDLE_CROPAFTER(int32_t id) override;
};

// A fixed list of strings indexed by id.
class CONSTANTLISTBROWSER : public THINGBROWSER {
  public:
    StrArray LIST;
    int32_t LONGEST = 0;
    std::string THING_KIND_NAME() override { return "Values"; }
    int32_t LOWEST_ID() override;
    int32_t HIGHEST_ID() override { return LIST.ubound(); }
    void ENTER_BROWSER() override;
    std::string THING_TEXT_FOR_ID(int32_t id) override;
    void HANDLE_CROPAFTER(int32_t) override {}
};

class ARRAYBROWSER : public CONSTANTLISTBROWSER {
  public:
    std::string THING_NAME_OVERRIDE;
    ARRAYBROWSER(const StrArray& list, const std::string& thing_name);
    std::string THING_KIND_NAME() override;
    void SET_LIST(const StrArray& list);
};

class FLEXMENUCAPTIONBROWSER : public CONSTANTLISTBROWSER {
  public:
    // LIST becomes min..max with LIST(i) = caption(i + the code's offset).
    void SET_LIST_FROM_FLEXMENU(const StrArray& caption, int32_t caption_code, int32_t min, int32_t max);
};

// ---- What thing browsers ask of battles ------------------------------------------------------
struct ThingBrowserHooks {
    // DESCRIBE_FORMATION: the formation's enemies and their counts on one line.
    // Null: "".
    std::string (*describe_formation)(const FORMATION& formation) = nullptr;
};
extern ThingBrowserHooks thingbrowser_hooks;
std::string DESCRIBE_FORMATION(const FORMATION& formation);
