// The kinds of thing browser (thingbrowser.h): sprite sets, items, shops and
// their stuff, attacks, enemies, formations, heroes, sound effects, songs,
// text boxes and lists of strings.
#include <algorithm>

#include "backends/audiofile.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/util.h"
#include "gamedata/attacks.h"
#include "gamedata/enemies.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "gamedata/levels.h"
#include "gamedata/loading.h"
#include "gamedata/opengame.h"
#include "gamedata/shops.h"
#include "gamedata/textboxes.h"
#include "gamedata/tilesets.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/spritetype.h"
#include "slices/shapeslices.h"
#include "slices/spriteslice.h"
#include "slices/textslice.h"
#include "storage/records.h"
#include "ui/plankmenu.h"
#include "ui/thingbrowser.h"

namespace {


// Supplies what the generic browser loop asks of each kind: the highest id, the plank or text for
// an id, and the clean-up after records are cropped. Highest ids come mostly from words of GEN,
// which crop writes back after shortening the matching file. Sprite kinds build planks from new
// slices; attacks, enemies, heroes, sounds and text boxes fill clones of a template loaded once;
// the other kinds override just the text. The id equal to NONE_ID takes a separate path that loads
// no record. Sounds and heroes prepare shared data before the base list build, because their plank
// methods read it.
int32_t gen(int32_t word) { return GEN[word]; }

// The id right-aligned to the width of the highest id.
std::string aligned_id(int32_t id, int32_t highest) {
    // The width is the digit count of the highest id: with highest 120, id 7 becomes two spaces
    // and "7", so the names after the ids line up in a column.
    return LPAD(std::to_string(id), " ", static_cast<int32_t>(std::to_string(highest).size()));
}

// "id name" for a thing, spaces and none_caption for the none entry.
std::string id_and_name(int32_t id, int32_t none_id, int32_t highest, const std::string& name,
                        const std::string& none_caption, int32_t pad) {
    const int32_t width = static_cast<int32_t>(std::to_string(highest).size());
    // The blanks stand where the id would be, so none_caption starts in the same column as the
    // names. With highest 120 that is three spaces plus the separating one.
    if (id == none_id) return std::string(width, ' ') + " " + RPAD(none_caption, " ", pad);
    return aligned_id(id, highest) + " " + RPAD(name, " ", pad);
}

// Crops the records of one kind after id and keeps its GEN word in step with the file. CROPAFTER
// works on a local copy of the limit, which is stored back afterwards; HIGHEST_ID then reports the
// new end from the same word.
void crop(int32_t id, int32_t genword, const std::string& ext, int32_t recsize) {
    int32_t limit = GEN[genword];
    CROPAFTER(id, limit, false, GAME + ext, recsize, true);
    GEN[genword] = limit;
}

// The highlight rectangle every plank starts with: hidden, borderless, filling it.
void add_highlight(Slice* plank) {
    // The rectangle carries the same lookup code as the label from add_label, so code looking for
    // the text must also ask for a slText slice.
    Slice* box = NewSliceOfType(slRectangle, plank, SL_PLANK_MENU_SELECTABLE);
    box->Fill = YES;
    SliceSetVisibility(box, false);
    ChangeRectangleSlice(box, -2, -99, -99, BORDERNONE);
}

// Gives the plank a text slice in the menu item colour, under the selectable code, and returns it
// so that the caller can align it.
Slice* add_label(Slice* plank, const std::string& s) {
    Slice* text = NewSliceOfType(slText, plank, SL_PLANK_MENU_SELECTABLE);
    ChangeTextSlice(text, s, UILOOK[UI_MENU_ITEM], YES);
    return text;
}

// Align and anchor are set together on both axes, so the slice's own middle sits on its parent's
// middle whatever its size.
void centre(Slice* sl) {
    sl->AlignHoriz = sl->AnchorHoriz = ALIGNCENTER;
    sl->AlignVert = sl->AnchorVert = ALIGNMIDDLE;
}

}  // namespace

// ---- Sprite-set browsers ------------------------------------------------------------------------

std::string SPRITEBROWSER::THING_KIND_NAME() { return SPRITE_SIZES[SPRITE_KIND()].NAME + " Sprites"; }

// Builds a container with the highlight first, then the sprite, then the label, so the label comes
// after the picture among the children. SPRITE_KIND and SPRITE_FRAME are virtual, which lets most
// sprite kinds share this method unchanged.
Slice* SPRITEBROWSER::CREATE_THING_PLANK(int32_t id) {
    Slice* plank = NewSliceOfType(slContainer, nullptr, SL_PLANK_HOLDER);
    add_highlight(plank);
    if (id == NONE_ID()) {
        // The none entry has no sprite to take a size from, so it gets a fixed width and the
        // height of its sprite type.
        plank->Width = 40;
        plank->Height = SPRITE_SIZES[SPRITE_KIND()].SIZE.Y;
    } else {
        Slice* spr = NewSliceOfType(slSprite, plank, SL_EDITOR_THINGBROWSER_PLANK_SPRITE);
        ChangeSpriteSlice(spr, SPRITE_KIND(), id, -2, SPRITE_FRAME());
        // The size is read after ChangeSpriteSlice, once the slice has been given its sprite set,
        // so the plank fits that set.
        plank->Width = spr->Width;
        plank->Height = spr->Height;
    }
    Slice* text = add_label(plank, id == NONE_ID() ? "NONE" : THING_TEXT_FOR_ID(id));
    text->AlignVert = text->AnchorVert = ALIGNBOTTOM;
    return plank;
}

int32_t HEROSPRITEBROWSER::HIGHEST_ID() { return gen(26); }

// Size groups 0, 1 and 2 give sprite types 1, 2 and 3. SPRITEOFTYPEBROWSER does the reverse when
// it sets SIZE_GROUP. A group outside that range is reported and yields -2.
int32_t ENEMYSPRITEBROWSER::SPRITE_KIND() {
    if (SIZE_GROUP >= 0 && SIZE_GROUP <= 2) return 1 + SIZE_GROUP;
    showbug("EnemySpriteBrowser.sprite_kind: size_group " + std::to_string(SIZE_GROUP) + " is not valid");
    return -2;
}

int32_t ENEMYSPRITEBROWSER::HIGHEST_ID() {
    // The three groups use neighbouring GEN words: 27 for group 0, 28 for group 1 and 29 for group
    // 2.
    if (SIZE_GROUP >= 0 && SIZE_GROUP <= 2) return gen(27 + SIZE_GROUP);
    showbug("EnemySpriteBrowser.highest_id(): size_group " + std::to_string(SIZE_GROUP) + " is not valid");
    return 0;
}

int32_t WALKABOUTSPRITEBROWSER::HIGHEST_ID() { return gen(30); }
int32_t WEAPONSPRITEBROWSER::HIGHEST_ID() { return gen(31); }
int32_t ATTACKSPRITEBROWSER::HIGHEST_ID() { return gen(32); }
int32_t BOXBORDERSPRITEBROWSER::HIGHEST_ID() { return gen(83); }
int32_t PORTRAITSPRITEBROWSER::HIGHEST_ID() { return gen(84); }
// This GEN word holds a count, unlike the words read above, which hold the highest id itself. A
// count of 10 gives ids up to 9, and a count of 0 gives -1, an empty range.
int32_t BACKDROPSPRITEBROWSER::HIGHEST_ID() { return gen(100) - 1; }

// Draws a sample box instead of a sprite, since a border set is seen best around a rectangle. The
// 34 pixel box centred in the 50 pixel plank leaves 8 pixels on each side.
Slice* BOXBORDERSPRITEBROWSER::CREATE_THING_PLANK(int32_t id) {
    Slice* plank = NewSliceOfType(slContainer, nullptr, SL_PLANK_HOLDER);
    plank->Width = plank->Height = 50;
    add_highlight(plank);
    // A negative id, such as a none entry of -1, gets no sample box and shows just its label.
    if (id >= 0) {
        Slice* box = NewSliceOfType(slRectangle, plank, 0);
        box->Width = box->Height = 34;
        centre(box);
        // The id goes in as the last argument, the border set to draw with, while the border style
        // argument is left undefined.
        ChangeRectangleSlice(box, -2, -99, -99, BORDERUNDEF, TRANSUNDEF, 0, id);
    }
    centre(add_label(plank, id == NONE_ID() ? "NONE" : THING_TEXT_FOR_ID(id)));
    return plank;
}

void BACKDROPSPRITEBROWSER::ENTER_BROWSER() {
    // The old depth must be noted before the switch; read afterwards it would say 32-bit each
    // time, and LEAVE_BROWSER would not restore 8-bit pages.
    was_32bit_ = VPAGES_ARE_32BIT();
    SWITCH_TO_32BIT_VPAGES();
}

// Back to the depth the pages had, which may have been 32-bit already.
void BACKDROPSPRITEBROWSER::LEAVE_BROWSER() {
    if (!was_32bit_) SWITCH_TO_8BIT_VPAGES();
}

// Starts from the common sprite plank, then replaces the size taken from the full backdrop with a
// fixed thumbnail size.
Slice* BACKDROPSPRITEBROWSER::CREATE_THING_PLANK(int32_t id) {
    Slice* plank = SPRITEBROWSER::CREATE_THING_PLANK(id);
    plank->Width = 98;
    plank->Height = 63;
    // The base method makes no sprite for the none entry, so the lookup can come back null there.
    if (Slice* spr = LookupSlice(SL_EDITOR_THINGBROWSER_PLANK_SPRITE, plank, -1)) {
        spr->AlignHoriz = spr->AnchorHoriz = ALIGNCENTER;
        spr->AlignVert = spr->AnchorVert = ALIGNBOTTOM;
        spr->Y = -1;
        // A 96 x 61 picture in a 98 x 63 plank leaves a one pixel edge all round: the centring
        // gives it left and right, and the Y of -1 from the bottom gives it below and above.
        ScaleSpriteSlice(spr, XYPAIR(96, 61));
    }
    return plank;
}

int32_t SPRITEOFTYPEBROWSER::BROWSE(int32_t& start_id, bool or_none, int32_t sprtype) {
    std::unique_ptr<SPRITEBROWSER> b;
    switch (sprtype) {
        case 0: b = std::make_unique<HEROSPRITEBROWSER>(); break;
        case 1:
        case 2:
        case 3: {
            // Held by its own type first, because SIZE_GROUP is not a member of SPRITEBROWSER. It
            // must be set before BROWSE runs, as both the sprite type and the highest id depend on
            // it.
            auto e = std::make_unique<ENEMYSPRITEBROWSER>();
            e->SIZE_GROUP = sprtype - 1;
            b = std::move(e);
            break;
        }
        case 4: b = std::make_unique<WALKABOUTSPRITEBROWSER>(); break;
        case 5: b = std::make_unique<WEAPONSPRITEBROWSER>(); break;
        case 6: b = std::make_unique<ATTACKSPRITEBROWSER>(); break;
        case 7: b = std::make_unique<BOXBORDERSPRITEBROWSER>(); break;
        case 8: b = std::make_unique<PORTRAITSPRITEBROWSER>(); break;
        case 9: b = std::make_unique<BACKDROPSPRITEBROWSER>(); break;
        default:
            showbug("No sprite browser available for sprite type " + std::to_string(sprtype));
            // Returning start_id looks to the caller the same as a browser that was backed out of.
            return start_id;
    }
    // With no editor function the edit_by_default argument has no effect, so Enter and clicks
    // pick.
    return b->BROWSE(start_id, or_none, nullptr, true, false);
}

// ---- Items, shops and shop stuff ------------------------------------------------------------------

int32_t ITEMBROWSER::HIGHEST_ID() { return gen(82); }

std::string ITEMBROWSER::THING_TEXT_FOR_ID(int32_t id) {
    // The name is read only for a real item, so the none id is not passed to READITEMNAME.
    return id_and_name(id, NONE_ID(), HIGHEST_ID(), id == NONE_ID() ? "" : READITEMNAME(id), "NO ITEM", 8);
}

void ITEMBROWSER::HANDLE_CROPAFTER(int32_t id) {
    crop(id, 82, ".itm", GETBINSIZE(12));
    // Runs after the crop, so that the caches are reloaded against the shortened item data.
    LOAD_SPECIAL_TAG_CACHES();
}

int32_t SHOPBROWSER::HIGHEST_ID() { return gen(97); }

std::string SHOPBROWSER::THING_TEXT_FOR_ID(int32_t id) {
    return id_and_name(id, NONE_ID(), HIGHEST_ID(), id == NONE_ID() ? "" : READSHOPNAME(id), "NO SHOP", 16);
}

// Reads the shop's record from file on each call, so it follows changes made there. A negative
// SHOP_ID or a record that can't be loaded gives -1, meaning no stuff; a stored value is held
// between -1 and the last slot.
int32_t SHOPSTUFFBROWSER::HIGHEST_ID() {
    std::vector<int32_t> shop(20, 0);
    if (SHOP_ID < 0 || !LOADRECORD(shop, GAME + ".sho", 20, SHOP_ID)) return -1;
    return std::clamp(shop[16], -1, SHOP_STUFF_SLOTS - 1);
}

std::string SHOPSTUFFBROWSER::THING_TEXT_FOR_ID(int32_t id) {
    const int32_t highest = HIGHEST_ID();
    // Passing id as its own none id makes id_and_name take the none branch. This comes before any
    // stuff is loaded.
    if (id == NONE_ID()) return id_and_name(id, id, highest, "", "NOTHING", 16);
    // A scratch document that owns the nodes below and frees them on return, so slot and thing
    // must not outlive this call.
    RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
    RELOAD::NODE* list = RELOAD::CREATENODE(doc.get(), "stuff");
    RELOAD::SETROOTNODE(doc.get(), list);
    LOAD_SHOP_STUFF(SHOP_ID, list);
    RELOAD::NODE* slot = RELOAD::GETCHILDBYCONTENT(list, id, "stuff_slot");
    RELOAD::NODE* thing = slot ? RELOAD::FIRSTCHILD(slot) : nullptr;
    // A slot that is absent or has no child shows just its number.
    if (!thing) return aligned_id(id, highest);
    // The mark is "*" for infinite stock, the number when it is above zero, and "-" otherwise.
    // With highest 12, slot 3 holding an endless item reads " 3", the padded name, "*" and
    // "(ITEM)".
    std::string stock = "-  ";
    if (RELOAD::GETCHILDNODEEXISTS(thing, "infinite")) {
        stock = "*  ";
    } else if (const int64_t n = RELOAD::GETCHILDNODEINT(thing, "stock", 0); n > 0) {
        stock = std::to_string(n);
    }
    const bool hero = RELOAD::NODENAME(thing) == "hero";
    return aligned_id(id, highest) + " " + RPAD(RELOAD::GETCHILDNODESTR(thing, "name"), " ", 16) + " " + stock +
           " " + (hero ? "(HERO)" : "(ITEM)");
}

// ---- Kinds with plank files ---------------------------------------------------------------------

TEMPLATEPLANKBROWSER::~TEMPLATEPLANKBROWSER() { DeleteSlice(PLANK_TEMPLATE); }

// The caller gets a separate copy it may change freely, while the template stays untouched for the
// next plank. The file name matters only until a template is loaded, so one object must keep to
// one file. After a failed load the next call tries again.
Slice* TEMPLATEPLANKBROWSER::plank_from_template(const std::string& file) {
    if (!PLANK_TEMPLATE) PLANK_TEMPLATE = LOAD_PLANK_FROM_FILE(FINDDATAFILE(file));
    return PLANK_TEMPLATE ? CloneSliceTree(PLANK_TEMPLATE, true, true) : nullptr;
}

Slice* TEMPLATEPLANKBROWSER::plank_text(Slice* plank) {
    // Asks for a text slice by kind, because the selectable code can also be on other slices, such
    // as a highlight rectangle.
    return LookupSliceSafe(SL_PLANK_MENU_SELECTABLE, plank, slText);
}

namespace {

// The plank's sprite shows the picture, or is hidden for the none entry.
void show_picture(Slice* plank, bool none, int32_t sprtype, int32_t pic, int32_t pal) {
    Slice* spr = LookupSlice(SL_EDITOR_THINGBROWSER_PLANK_SPRITE, plank, slSprite);
    if (!spr) return;
    // For the none entry pic and pal are ignored, so callers may pass the values of a record they
    // never loaded.
    if (none) {
        SliceSetVisibility(spr, false);
        return;
    }
    ChangeSpriteSlice(spr, sprtype, pic, pal, 0);
}

std::string id_newline_name(int32_t id, const std::string& name) { return std::to_string(id) + "\n" + name; }

}  // namespace

// The same GEN word is the one HANDLE_CROPAFTER shortens.
int32_t ATTACKBROWSER::HIGHEST_ID() { return gen(34); }

Slice* ATTACKBROWSER::CREATE_THING_PLANK(int32_t id) {
    Slice* plank = plank_from_template("attack_browser_plank.slice");
    if (!plank) return nullptr;
    const bool none = id == NONE_ID();
    ATTACKDATA atk;
    if (!none) LOADATTACKDATA(atk, id);
    show_picture(plank, none, SPRTYPEATTACK, atk.PICTURE, atk.PAL);
    ChangeTextSlice(plank_text(plank), none ? "NONE" : id_newline_name(id, atk.NAME));
    return plank;
}

// Attack data is split over two files, which must end at the same record. The first crop changes
// GEN[34], so the old limit is saved beforehand for the second.
void ATTACKBROWSER::HANDLE_CROPAFTER(int32_t id) {
    const int32_t before = GEN[34];
    crop(id, 34, ".dt6", 80);
    // An unchanged limit means the first crop removed nothing, and attack.bin is then left alone
    // too.
    if (GEN[34] != before) {
        // The second file still has its old length, so its crop starts from the old limit. The
        // result is dropped, as GEN[34] is already up to date.
        int32_t limit = before;
        CROPAFTER(id, limit, false, WORKINGDIR + "/attack.bin", GETBINSIZE(0), false);
    }
}

int32_t ENEMYBROWSER::HIGHEST_ID() { return gen(36); }

Slice* ENEMYBROWSER::CREATE_THING_PLANK(int32_t id) {
    Slice* plank = plank_from_template("enemy_browser_plank.slice");
    if (!plank) return nullptr;
    const bool none = id == NONE_ID();
    ENEMYDEF enemy;
    if (!none) LOADENEMYDATA(enemy, id);
    // The clamp keeps the sprite type among the three enemy sizes, even if the record holds a size
    // such as 7, which is shown as 2.
    show_picture(plank, none, SPRTYPESMALLENEMY + std::clamp(enemy.SIZE, 0, 2), enemy.PIC, enemy.PAL);
    ChangeTextSlice(plank_text(plank), none ? "NONE" : id_newline_name(id, enemy.NAME));
    return plank;
}

void ENEMYBROWSER::HANDLE_CROPAFTER(int32_t id) { crop(id, 36, ".dt1", GETBINSIZE(11)); }

int32_t FORMATIONBROWSER::HIGHEST_ID() { return gen(37); }

std::string FORMATIONBROWSER::THING_TEXT_FOR_ID(int32_t id) {
    // Pads the description to roughly the screen width in 8 pixel characters, less 16 pixels: at
    // 320 pixels wide, (320 - 16) / 8 = 38.
    const int32_t pad = (GET_RESOLUTION().X - 16) / 8;
    std::string described;
    if (id != NONE_ID()) {
        FORMATION form;
        LOADFORMATION(form, id);
        described = DESCRIBE_FORMATION(form);
    }
    return id_and_name(id, NONE_ID(), HIGHEST_ID(), described, "NOTHING", pad);
}

void FORMATIONBROWSER::HANDLE_CROPAFTER(int32_t id) { crop(id, 37, ".for", 80); }

int32_t HEROBROWSER::HIGHEST_ID() { return gen(35); }

// The reader lives just for this build. Clearing it afterwards means a later build, perhaps after
// an edit, reads the heroes afresh.
void HEROBROWSER::BUILD_THING_LIST() {
    heroes_.emplace();
    TEMPLATEPLANKBROWSER::BUILD_THING_LIST();
    heroes_.reset();
}

Slice* HEROBROWSER::CREATE_THING_PLANK(int32_t id) {
    Slice* plank = plank_from_template("hero_browser_plank.slice");
    if (!plank) return nullptr;
    const bool none = id == NONE_ID();
    HERODEF hero;
    // Outside BUILD_THING_LIST there is no reader, so a plank made on its own loads its hero
    // directly.
    if (!none && heroes_)
        heroes_->load(hero, id);
    else if (!none)
        LOADHERODATA(hero, id);
    show_picture(plank, none, SPRTYPEHERO, hero.SPRITE, hero.SPRITE_PAL);
    ChangeTextSlice(plank_text(plank), none ? "NONE" : id_newline_name(id, hero.NAME));
    return plank;
}

void HEROBROWSER::HANDLE_CROPAFTER(int32_t id) { crop(id, 35, ".dt0", GETBINSIZE(10)); }

// ---- Sound effects and songs ------------------------------------------------------------------

namespace {

// A copy of the plank file whose play button shows only when the sound has data.
Slice* sound_plank(Slice* plank, int32_t id, bool none, const std::vector<int32_t>& imported,
                   const std::string& name) {
    // The bounds are checked because the table covers ids only up to the highest one at the last
    // build; an id beyond it counts as having no data.
    const bool has_data = !none && id >= 0 && id < static_cast<int32_t>(imported.size()) && imported[id] != 0;
    if (Slice* button = LookupSlice(SL_EDITOR_THINGBROWSER_PLANK_SPRITE, plank, -1))
        SliceSetVisibility(button, has_data);
    ChangeTextSlice(LookupSliceSafe(SL_PLANK_MENU_SELECTABLE, plank, slText),
                    none ? "NONE" : id_newline_name(id, name));
    return plank;
}

}  // namespace

int32_t SFXBROWSER::HIGHEST_ID() { return gen(77); }

void SFXBROWSER::BUILD_THING_LIST() {
    // One entry for each id from 0 to the highest, zeroed first so nothing is left from an earlier
    // build; a highest id of -1 gives an empty table. It must be filled before the base build,
    // whose planks consult it.
    IMPORTED_SFX.assign(std::max(HIGHEST_ID() + 1, 0), 0);
    LIST_OF_IMPORTED_SONGS_OR_SFX(IMPORTED_SFX, true);
    THINGBROWSER::BUILD_THING_LIST();
}

Slice* SFXBROWSER::CREATE_THING_PLANK(int32_t id) {
    Slice* plank = plank_from_template("sfx_browser_plank.slice");
    if (!plank) return nullptr;
    const bool none = id == NONE_ID();
    return sound_plank(plank, id, none, IMPORTED_SFX, none ? "" : GETSFXNAME(id));
}

// Plays the effect as the cursor reaches it. Negative ids, such as a none entry of -1, are silent.
void SFXBROWSER::ON_CURSOR_MOVED(int32_t id, Slice*) {
    if (id >= 0) PLAYSFX(id, 0, 1.0f);
}

// The play button replays the sound through the cursor handler and returns false; other buttons
// return true.
bool SFXBROWSER::ON_SUB_BUTTON_CLICK(int32_t button, int32_t id, Slice* plank) {
    if (button != SL_EDITOR_THINGBROWSER_PLANK_SPRITE) return true;
    ON_CURSOR_MOVED(id, plank);
    return false;
}

int32_t SONGBROWSER::HIGHEST_ID() { return gen(172); }

void SONGBROWSER::BUILD_THING_LIST() {
    // Sized and filled before the base build for the same reason as the sound effect table; the
    // false below asks for songs instead of effects.
    IMPORTED_SONGS.assign(std::max(HIGHEST_ID() + 1, 0), 0);
    LIST_OF_IMPORTED_SONGS_OR_SFX(IMPORTED_SONGS, false);
    THINGBROWSER::BUILD_THING_LIST();
}

Slice* SONGBROWSER::CREATE_THING_PLANK(int32_t id) {
    Slice* plank = plank_from_template("song_browser_plank.slice");
    if (!plank) return nullptr;
    const bool none = id == NONE_ID();
    return sound_plank(plank, id, none, IMPORTED_SONGS, none ? "" : GETSONGNAME(id));
}

// Moving to an entry without a song stops the music, so the previous song does not play on under
// the wrong plank. The table built with the list decides this, and the bounds check covers the
// none entry.
void SONGBROWSER::ON_CURSOR_MOVED(int32_t id, Slice*) {
    const bool has_data = id >= 0 && id < static_cast<int32_t>(IMPORTED_SONGS.size()) && IMPORTED_SONGS[id] != 0;
    if (!has_data) {
        MUSIC_STOP();
        return;
    }
    PLAYSONGNUM(id);
}

bool SONGBROWSER::ON_SUB_BUTTON_CLICK(int32_t button, int32_t id, Slice* plank) {
    if (button != SL_EDITOR_THINGBROWSER_PLANK_SPRITE) return true;
    ON_CURSOR_MOVED(id, plank);
    return false;
}

// ---- Text boxes -------------------------------------------------------------------------------

int32_t TEXTBOXBROWSER::HIGHEST_ID() { return gen(39); }

// Shows a preview line on a sample of the box's own background. The none entry keeps the
// template's rectangle as it is.
Slice* TEXTBOXBROWSER::CREATE_THING_PLANK(int32_t id) {
    Slice* plank = plank_from_template("textbox_browser_plank.slice");
    if (!plank) return nullptr;
    std::string s = "NONE";
    if (id != NONE_ID()) {
        TEXTBOX box;
        LOADTEXTBOX(box, id);
        const std::string preview = TEXTBOX_PREVIEW_LINE(box, 800);
        // Box 0 is labelled as the template; another box, say 12, shows "12" and its preview.
        s = id == 0 ? "0 [template] " + preview : std::to_string(id) + " " + preview;
        if (Slice* sample = LookupSlice(SL_TEXTBOX_BOX, plank, slRectangle)) {
            if (box.NO_BOX)
                ChangeRectangleSlice(sample, -1, -99, -99, -99, TRANSHOLLOW);
            else
                ChangeRectangleSlice(sample, -1, BOXLOOK[std::clamp(box.BOXSTYLE, 0, BOXSTYLE_COUNT - 1)].BGCOL);
        }
    }
    ChangeTextSlice(plank_text(plank), s);
    return plank;
}

void TEXTBOXBROWSER::HANDLE_CROPAFTER(int32_t id) { crop(id, 39, ".say", GETBINSIZE(8)); }

// ---- Lists of strings ---------------------------------------------------------------------------

int32_t CONSTANTLISTBROWSER::LOWEST_ID() { return LIST.lbound() - (OR_NONE ? 1 : 0); }

void CONSTANTLISTBROWSER::ENTER_BROWSER() {
    // Starts again from 0, since the object can be given a shorter list between runs.
    LONGEST = 0;
    for (const std::string& s : LIST) LONGEST = std::max(LONGEST, static_cast<int32_t>(s.size()));
}

std::string CONSTANTLISTBROWSER::THING_TEXT_FOR_ID(int32_t id) {
    // Ids outside the list, including the extra one below its start, read "NOVALUE". Padding to
    // LONGEST gives the entries an even width, which needs ENTER_BROWSER to have run first.
    return RPAD(LIST.in_bounds(id) ? LIST[id] : "NOVALUE", " ", LONGEST);
}

ARRAYBROWSER::ARRAYBROWSER(const StrArray& list, const std::string& thing_name) : THING_NAME_OVERRIDE(thing_name) {
    SET_LIST(list);
}

std::string ARRAYBROWSER::THING_KIND_NAME() {
    return THING_NAME_OVERRIDE.empty() ? CONSTANTLISTBROWSER::THING_KIND_NAME() : THING_NAME_OVERRIDE;
}

// Copies the list, so the caller's array may change or go away afterwards. LONGEST keeps its old
// value until ENTER_BROWSER measures the new list.
void ARRAYBROWSER::SET_LIST(const StrArray& list) { LIST = list; }

void FLEXMENUCAPTIONBROWSER::SET_LIST_FROM_FLEXMENU(const StrArray& caption, int32_t caption_code, int32_t min,
                                                    int32_t max) {
    // The offset is the code's distance from the start of its thousand. Code 2005 with min 0 and
    // max 2 gives offset 5, so LIST(0..2) takes captions 5, 6 and 7.
    int32_t offset = 0;
    if (caption_code >= 1000 && caption_code <= 1999) {
        offset = caption_code - 1000;
    } else if (caption_code >= 2000 && caption_code <= 2999) {
        offset = caption_code - 2000;
    } else {
        showbug("set_list_from_flexmenu: caption_code " + std::to_string(caption_code) +
                " is not in the expected range of 1000 to 2999");
        // LIST keeps what it had before when the code is out of range.
        return;
    }
    LIST.redim(min, max);
    for (int32_t i = min; i <= max; i++) {
        // The sum is made in 64 bits so that a large i cannot overflow before the bounds check.
        // Positions without a caption become empty strings, keeping the ids from min to max
        // unbroken.
        const int64_t at = int64_t{i} + offset;
        LIST[i] = caption.in_bounds(at) ? caption[static_cast<int32_t>(at)] : "";
    }
}
