// The general reload pass (livereload.h).
#include "tools/livereload.h"

#include <array>

#include "foundation/array.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "game/game.h"
#include "game/game_maps.h"
#include "game/game_udts.h"
#include "game/herotext.h"
#include "game/vehicles.h"
#include "gamedata/attacks.h"
#include "gamedata/gamestrings.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/heroes.h"
#include "gamedata/levels.h"
#include "gamedata/masterpal.h"
#include "gamedata/opengame.h"
#include "gamedata/rgfx.h"
#include "gamedata/scriptnames.h"
#include "gamedata/textboxes.h"
#include "graphics/fonts.h"
#include "graphics/spritetype.h"
#include "storage/records.h"
#include "storage/reload.h"
#include "storage/reloadext.h"
#include "tools/editorlink.h"

namespace testplay {

// The count of 7 is part of the type here and in the header's extern declaration, so adding an
// extension means changing both.
const char* const IGNORABLE_EXTNS_[7] = {"mn", "tmn", "d", "dor", "pal", "sng", "efs"};
std::vector<std::string> IGNORABLE_EXTNS;

namespace {

// True while a pass is on the stack. Reloads can open dialogs, and one of those may ask for
// another pass while the outer one is still walking MODIFIED_LUMPS.
bool in_pass = false;

// Compares the whole extension, so "d" drops a lump ending in ".d" but leaves ".dor" to its own
// entry and ".dt0" to the hero rule.
bool is_ignorable(const std::string& extn) {
    for (const std::string& e : IGNORABLE_EXTNS)
        if (e == extn) return true;
    return false;
}

void update_inventory_captions() {
    for (int32_t slot = 0; slot <= LAST_INV_SLOT(); slot++) UPDATE_INVENTORY_CAPTION(slot);
}

// Marks the words RELOAD_GEN must leave alone: 44 to 54, 58 and 60. Copying them from the lump
// would overwrite what the running game has put there with the editor's values.
bool keeps_play_state(int32_t word) {
    return (word >= 44 && word <= 54) || word == 58 || word == 60;
}

// The rules of the pass after the ignorable extensions; true when handled.
bool reload_lump(const std::string& name, const std::string& base, const std::string& extn) {
    // Rules are tried from top to bottom and the first match wins. Lumps with a shared extension
    // such as "reld" or "bin" are matched by their full name, the others by extension alone.
    if (extn == "gen") {
        RELOAD_GEN();
    } else if (name == "general.reld") {
        RELOAD_GENERAL_RELD();
    } else if (name == "binsize.bin") {
        CLEAR_BINSIZE_CACHE();
        showbug("Recieved binsize.bin modification, should not happen!");
    } else if (name == "palettes.bin") {
        LOADPALETTE(MASTER, GAM.CURRENT_MASTER_PALETTE);
        live_reload_services.setpal_master();
    } else if (name == "uicolors.bin") {
        // read afresh with the palette
    } else if (name == "menus.bin") {
        // The caches keyed by the id empty themselves; the map pass drops the entry.
        GAME_UNIQUE_ID = std::to_string(RANDINT(2147483647));
        return false;
    } else if (TRY_RELOAD_GFX_LUMP(name, extn)) {
    } else if (extn == "fnt") {
        XBLOAD(GAME + ".fnt", CURRENT_FONT, "Font not loaded");
        SETFONT(CURRENT_FONT.data());
    } else if (TRY_RELOAD_MUSIC_LUMP(base, extn) || TRY_RELOAD_SFX_LUMP(base, extn)) {
    } else if (name == "heroes.reld") {
        RELOAD_HEROES_RELD();
    } else if (extn == "dt0") {
        // hero records are read when used
    } else if (extn == "itm") {
        update_inventory_captions();
        LOAD_SPECIAL_TAG_CACHES();
    } else if (extn == "stt") {
        LOADGLOBALSTRINGS();
        GETSTATNAMES(STATNAMES);
    } else if (name == "browse.txt") {
    } else if (extn == "veh") {
        RELOAD_VEHICLE();
    } else if (extn == "zvp") {
        LUMP_RELOADING.ZVP.CHANGED = YES;
        // Only mode 1 swaps the scripts at once. In other modes the CHANGED flag set above is the
        // only trace of the new lump, since the entry still leaves the set.
        if (LUMP_RELOADING.ZVP.MODE == 1) live_reload_services.reload_scripts(false);
    } else if (name == "plotscr.lst" || name == "lookup1.bin") {
        LOAD_SCRIPT_TRIGGERS_AND_NAMES();
    } else {
        // No rule matched, so the entry stays in MODIFIED_LUMPS for the map pass or a later
        // general pass.
        return false;
    }
    // Branches with an empty body end here too, so their lump leaves the set without further
    // action.
    return true;
}

}  // namespace

void TRY_RELOAD_LUMPS_ANYWHERE() {
    if (in_pass) return;
    // Created after the test above, so a nested call that returns early leaves the outer pass's
    // flag untouched.
    const ReentryGuard guard(in_pass);
    if (IGNORABLE_EXTNS.empty()) IGNORABLE_EXTNS.assign(std::begin(IGNORABLE_EXTNS_), std::end(IGNORABLE_EXTNS_));
    // Messages are read before the scan so that lumps they report are handled in this same pass.
    RECEIVE_FILE_UPDATES();
    // The index moves on only when an entry is kept, because erasing pulls the next one into
    // place. With "game.pal", "game.t05", "game.itm" the first is erased at 0, the second is kept
    // and i becomes 1, and the third is then erased at 1. The size is read again each round, so
    // appended entries are visited too.
    for (size_t i = 0; i < MODIFIED_LUMPS.size();) {
        // A copy: a reload's dialog may append to the set.
        const std::string name = MODIFIED_LUMPS[i];
        const std::string extn = JUSTEXTENSION(name);
        // The reload runs inside this condition and the erase follows it. Entries appended
        // meanwhile go behind position i, so i still points at the lump just handled.
        if (is_ignorable(extn) || reload_lump(name, TRIMEXTENSION(name), extn))
            MODIFIED_LUMPS.erase(MODIFIED_LUMPS.begin() + static_cast<std::ptrdiff_t>(i));
        else
            i++;
    }
}

void RELOAD_GEN() {
    // The lump goes into a separate array first, because the code below needs old and new values
    // side by side to see what changed.
    std::array<int32_t, GEN_WORDS> newgen{};
    XBLOAD(GAME + ".gen", newgen, "reload lumps: .gen unreadable");

    // The displayed palette follows the new master palette only while the game is still using the
    // old one; a palette chosen during play stays. This must run before the loop, which overwrites
    // the old value in GEN.
    if (GEN[genMasterPalette] == GAM.CURRENT_MASTER_PALETTE && newgen[genMasterPalette] != GEN[genMasterPalette]) {
        GAM.CURRENT_MASTER_PALETTE = newgen[genMasterPalette];
        LOADPALETTE(MASTER, GAM.CURRENT_MASTER_PALETTE);
        live_reload_services.setpal_master();
        live_reload_services.loaduicolors(GAM.CURRENT_MASTER_PALETTE);
    }

    bool window_changed = false;
    for (int32_t i = 0; i < GEN_WORDS; i++) {
        const size_t w = static_cast<size_t>(i);
        if (newgen[w] == GEN[w] || keeps_play_state(i)) continue;
        GEN[w] = newgen[w];
        // Several window words may change in one reload, so they only raise a flag. The settings
        // are applied once, after the loop, when GEN holds all the new values.
        if (i == 194 || i == 195 || i == 208 || i == 209 || i == 213) window_changed = true;
        if (i == 198) {
            live_reload_services.set_speedcontrol();
            live_reload_services.set_animation_framerate(GEN[w]);
        }
        if (i == 227) update_inventory_captions();
    }
    if (window_changed) live_reload_services.apply_game_window_settings();
    // One entry for each menu from 0 to the last: a last menu of 4 gives 5 entries, and new ones
    // start at 0. The max keeps a value below -1 from turning into a huge unsigned size; it gives
    // an empty list instead.
    REMEMBERED_MENU_PTS.resize(static_cast<size_t>(std::max(GEN[genLastMenu], -1) + 1), 0);
}

void RELOAD_GENERAL_RELD() {
    RELOAD::FREEDOCUMENT(GEN_RELD_DOC);
    // Without this the pointer would still refer to the freed document. The two loads below come
    // after the drop, so whatever they take from the document comes from the new file.
    GEN_RELD_DOC = nullptr;
    live_reload_services.loaduicolors(GAM.CURRENT_MASTER_PALETTE);
    LOAD_NON_ELEMENTAL_ELEMENTS(GAM.NON_ELEMENTAL_ELEMENTS);
}

void RELOAD_HEROES_RELD() {
    RELOAD::DOC* doc = RELOAD::LOADDOCUMENT(WORKINGDIR + SLASH + "heroes.reld");
    // When the document can't be loaded, the party keeps its present values.
    if (!doc) return;
    for (HEROSTATE& herost : GAM.HERO) {
        // A negative ID marks a party slot without a hero.
        if (herost.ID < 0) continue;
        // Hero 3 is looked up as "/hero[3]". A hero missing from the file is logged and skipped,
        // and the rest of the party is still updated.
        RELOAD::NODE* node = RELOAD::EXT::NODEBYPATH(doc, "/hero[" + std::to_string(herost.ID) + "]");
        if (!node) {
            DEBUG("reload_heroes_reld: missing hero ID " + std::to_string(herost.ID));
            continue;
        }
        HERODEF hero;
        LOAD_HERO_FROM_RELOAD(hero, node, herost.ID);
        UPDATE_HERO_STATE(herost, hero);
    }
    // Freed only after the loop, since the nodes used there belong to the document.
    RELOAD::FREEDOCUMENT(doc);
    LOAD_SPECIAL_TAG_CACHES();
}

void UPDATE_HERO_STATE(HEROSTATE& herost, const HERODEF& hero) {
    // A hand position overridden during play wins over the definition. The rename flag below has
    // no such protection and is set from bit 25 on each reload.
    if (herost.HAND_POS_OVERRIDDEN == NO) {
        herost.HAND_POS[0] = hero.HAND_POS[0];
        herost.HAND_POS[1] = hero.HAND_POS[1];
    }
    herost.RENAME_ON_STATUS = XREADBIT(hero.BITS, 25) ? YES : NO;
}

bool TRY_RELOAD_GFX_LUMP(const std::string& name, const std::string& extn) {
    if (extn == "til") {
        live_reload_services.sprite_update_cache(SPRTYPETILESET);
    } else if (extn == "mxs") {
        live_reload_services.sprite_update_cache(SPRTYPEBACKDROP);
    } else if (name == "enemies.rgfx") {
        // Stays in the set: in battle each pass refreshes the enemies again.
        for (int32_t type : {SPRTYPESMALLENEMY, SPRTYPEMEDIUMENEMY, SPRTYPELARGEENEMY, SPRTYPEENEMY})
            live_reload_services.sprite_update_cache(type);
        return false;
    } else if (extn == "rgfx") {
        // Finds the sprite type whose lump name equals this one and refreshes that cache alone. An
        // unknown rgfx name returns false and stays in the set.
        for (int32_t type = 0; type <= SPRTYPELASTLOADABLE; type++) {
            if (RGFX_LUMPNAMES[type] == name) {
                live_reload_services.sprite_update_cache(type);
                return true;
            }
        }
        return false;
    } else if (extn.compare(0, 2, "pt") == 0) {
        // The digits after "pt" are the sprite type, so "pt3" refreshes type 3, while a bare "pt"
        // leaves nothing to parse and is refused.
        int32_t type = 0;
        // Only a sprite type names a cache; any other number is no rule's lump.
        if (!PARSE_INT(extn.substr(2), &type) || type < 0 || type > SPRTYPELASTLOADABLE) return false;
        live_reload_services.sprite_update_cache(type);
    } else {
        return false;
    }
    return true;
}

bool TRY_RELOAD_MUSIC_LUMP(const std::string& basename, const std::string& extn) {
    // The song number comes from a numeric extension, as in "game.12", or else from the name, as
    // in "song12.ogg". The -1 default means that the extension is no number.
    int32_t song = STR2INT(extn, -1);
    if (song == -1 && basename.compare(0, 4, "song") == 0) song = STR2INT(basename.substr(4), 0);
    if (song == -1) return false;
    // Only the song now playing has to be restarted. A changed lump of another song still returns
    // true, so its entry is dropped.
    if (song == PRESENTSONG) {
        live_reload_services.stopsong();
        live_reload_services.playsongnum(song);
        // Written after both calls, so it names this song whatever stopping and starting did to
        // it.
        PRESENTSONG = song;
    }
    return true;
}

bool TRY_RELOAD_SFX_LUMP(const std::string& basename, const std::string&) {
    if (basename.compare(0, 3, "sfx") != 0) return false;
    // "sfx12" gives 12, and the loaded copy of effect 12 is released.
    const int32_t sfx = STR2INT(basename.substr(3), 0);
    // A negative number names no sound effect.
    if (sfx < 0) return false;
    live_reload_services.freesfx(sfx);
    return true;
}

}  // namespace testplay
