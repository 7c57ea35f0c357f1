/*
 * Carries a dialogue box from its stored record to the screen and, once the player moves on, turns
 * its fields into game actions. LOADSAY leaves the chosen record in TXT, applies the opening
 * effects and has INIT_TEXT_BOX_SLICES build the display. ADVANCE_TEXT_BOX works through that
 * record in a fixed order, then either calls LOADSAY for the next box or END_TEXT_BOX_CHAIN, which
 * resets TXT. Many actions pair a tag with a signed number: the tag decides whether the action
 * runs, and the number's sign picks the kind of action.
 */
#include "game/textbox.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "backends/audiofile.h"
#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/embedtext.h"
#include "game/game.h"
#include "game/game_maps.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menustuf.h"
#include "game/moresubs.h"
#include "game/savegame.h"
#include "gamedata/fades.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/textboxes.h"
#include "gamedata/translations.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "script/scripting.h"

namespace {

constexpr int32_t GMAP_MUSIC = 1;
constexpr int32_t MAX_GOLD = 2000000000;

bool holds(int32_t tag) {
    return ISTAG(tag, NO) != NO;
}

std::string box_context(int32_t id) {
    return "Textbox " + std::to_string(id);
}

// Falls back to 200 when VPAGE doesn't name an existing page, so the layout sum in
// TRANSLATE_TEXTBOX still has a height to work with.
int32_t screen_height() {
    const int32_t page = VPAGE;
    return page >= 0 && page < static_cast<int32_t>(VPAGES.size()) && VPAGES[page] ? VPAGES[page]->h : 200;
}

}  // namespace

bool IMMEDIATE_SHOWTEXTBOX() {
    return PREFBIT(prefImmediateShowTextBox) != NO;
}

void TRANSLATE_TEXTBOX(TEXTBOX& box, int32_t id) {
    const std::string code = "tb" + std::to_string(id);
    if (const TRANSLATIONSTRING* tr = GET_TRANSLATION(code)) {
        // Must be measured before the translated lines replace the text. A set height close to 10
        // pixels per line plus 20 was fitted to the old text, so it is dropped. With a last line
        // of 3 the sum is 50, and heights from 41 to 59 count as fitted.
        if (box.SHRINK != -1 && std::abs(GET_TEXT_BOX_HEIGHT(box) - 10 * TEXT_BOX_LAST_LINE(box) - 20) < 10)
            box.SHRINK = -1;
        TEXTBOX_TRANSLATION_TO_LINES(box, tr->TEXT);
        // Offsets count in steps of 4 pixels from a top margin of 4. A translation that makes the
        // box taller may push it off the bottom, so the offset is capped: on a 200 pixel screen a
        // box 100 high gets at most 24, which puts its top at 100 and its bottom at 200.
        box.VERTICAL_OFFSET = std::min(box.VERTICAL_OFFSET, (screen_height() - 4 - GET_TEXT_BOX_HEIGHT(box)) / 4);
    }
    // Choices have their own translation codes, so they are looked up even if the text has no
    // translation. Box 12 uses tb12c0 and tb12c1.
    if (box.CHOICE_ENABLED != NO) {
        for (int32_t i = 0; i < 2; i++) box.CHOICE[i] = TRANSLATE(box.CHOICE[i], code + "c" + std::to_string(i));
    }
}


void LOADSAY(int32_t box_id) {
    std::vector<int32_t> reached;
    bool cycle = false;
    for (;;) {
        CONTEXT_STRING = box_context(box_id);
        LOADTEXTBOX(TXT.BOX, box_id);
        if (cycle || !holds(TXT.BOX.INSTEAD_TAG)) break;
        const int32_t instead = TXT.BOX.INSTEAD;
        // A negative number runs a script in place of the box. This returns before any opening
        // effect, so no slices are built and no tags are set.
        if (instead < 0) {
            TRIGGER_SCRIPT(-instead, 0, true, "textbox instead", "box " + std::to_string(box_id), MAINFIBREGROUP, 0);
            TXT.SAYER = -1;
            CONTEXT_STRING.clear();
            return;
        }
        // Zero or the box's own number means the box shows itself although its tag holds.
        if (instead == 0 || instead == box_id) break;
        reached.push_back(box_id);
        // If box 5 leads to 7 and 7 back to 5, the second pass finds 5 in the list. The loop then
        // loads 5 once more and stops there whatever its tag says.
        if (std::find(reached.begin(), reached.end(), instead) != reached.end()) {
            // Boxes that name each other would go round for ever: show the
            // one reached again, as a box naming itself is shown.
            DEBUG("loadsay: instead cycle at box " + std::to_string(instead));
            cycle = true;
        }
        box_id = instead;
    }
    TEXTBOX& box = TXT.BOX;
    TXT.ID = box_id;
    TXT.CHOICESTATE.PT = 0;
    TXT.CHOICESTATE.SIZE = 2;
    TXT.CHOICESTATE.LAST = 1;
    TXT.CHOICESTATE.HOVER = -1;  // no choice is under the mouse before it moves
    TRANSLATE_TEXTBOX(box, box_id);
    // Runs after translation, so codes inside translated lines are expanded too, and before the
    // box's own tags are set just below.
    for (std::string& line : box.TEXT) EMBEDTEXT(line, 38, -1);
    if (holds(box.SETTAG_TAG)) {
        SETTAG(box.SETTAG1, 4444);
        SETTAG(box.SETTAG2, 4444);
        TAG_UPDATES(false);
    }
    if (box.CHOICE_ENABLED != NO) MENUSOUND(GEN[genAcceptSound]);
    GEN[genTextBoxBackdrop] = box.BACKDROP;
    // Song numbers are one-based here: 3 plays song 2, a negative number stops the music, and 0
    // leaves both the music and the remembered song alone.
    if (box.MUSIC > 0) {
        TXT.REMEMBER_MUSIC = PRESENTSONG;
        WRAPPEDSONG(box.MUSIC - 1);
    } else if (box.MUSIC < 0) {
        TXT.REMEMBER_MUSIC = PRESENTSONG;
        STOPSONG();
    }
    if (box.SOUND_EFFECT > 0) PLAYSFX(box.SOUND_EFFECT - 1, 0, 1.0f);
    if (holds(box.MENU_TAG)) ADD_MENU(box.MENU, false);
    TXT.SHOWING = YES;
    TXT.FULLY_SHOWN = NO;
    TXT.SHOW_LINES = -1;
    INIT_TEXT_BOX_SLICES(TXT);
    if (GET_GEN_BOOL("/mouse/move_hero/cancel_on_textbox")) CANCEL_HERO_PATHFINDING(0, true);
    CONTEXT_STRING.clear();
}

void ADVANCE_TEXT_BOX() {
    CONTEXT_STRING = box_context(TXT.ID);
    // A copy: a battle's map preparation, a door or a shop may open or clear
    // a box before the later actions read this one.
    const TEXTBOX box = TXT.BOX;
    GEN[genTextBoxBackdrop] = 0;
    if (box.CHOICE_ENABLED != NO) {
        MENUSOUND(GEN[genAcceptSound]);
        // The choice state must still be the closing box's own, since END_TEXT_BOX_CHAIN and
        // LOADSAY both reset it.
        SETTAG(box.CHOICE_TAG[TXT.CHOICESTATE.PT == 1 ? 1 : 0], 4444);
        TAG_UPDATES(false);
    }
    if (box.RESTORE_MUSIC != NO) {
        // The map's setting comes first: a positive number is a song, 0 is silence, and a negative
        // one brings back the song that was playing before a box changed it.
        const int32_t music = gmap_word(GMAP_MUSIC);
        if (music > 0) WRAPPEDSONG(music - 1);
        else if (music == 0) STOPSONG();
        else if (TXT.REMEMBER_MUSIC > -1) WRAPPEDSONG(TXT.REMEMBER_MUSIC);
        else STOPSONG();
    }
    if (box.SOUND_EFFECT > 0 && box.STOP_SOUND_AFTER != NO) STOPSFX(box.SOUND_EFFECT - 1);
    // The sum is taken in 64 bits, as two 32-bit amounts could overflow before the clamp. With
    // 1999999990 gold, a gain of 50 ends at 2000000000; a loss larger than the purse ends at 0.
    if (holds(box.MONEY_TAG)) GOLD = static_cast<int32_t>(std::clamp<int64_t>(int64_t{GOLD} + box.MONEY, 0, MAX_GOLD));
    if (holds(box.BATTLE_TAG)) {
        FATAL = false;
        GAM.WONBATTLE = BATTLE(box.BATTLE) ? YES : NO;
        PREPARE_MAP(true, false);
        GAM.RANDOM_BATTLE_COUNTDOWN = RANGE(100, 60);
        QUEUE_FADE_IN(1, true);
    }
    if (holds(box.ITEM_TAG)) {
        // Item numbers are one-based with the sign as direction: 3 gives one of item 2, and -3
        // takes one away.
        if (box.ITEM > 0) GETITEM(box.ITEM - 1, 1);
        else if (box.ITEM < 0) DELITEM(-box.ITEM - 1, 1);
    }
    if (holds(box.SHOP_TAG)) {
        if (box.SHOP > 0) {
            SHOP(box.SHOP - 1);
        } else if (box.SHOP < 0) {
            // A negative shop number is an inn. The party is restored only if USEINN returns true,
            // but the copied page is freed either way. Zero, below, restores the party without
            // asking.
            const int32_t holdscreen = DUPLICATEPAGE(VPAGE);
            if (USEINN(-box.SHOP, holdscreen)) {
                INNRESTORE();
                FADEOUT(UILOOK[UI_FADE_INN]);
                QUEUE_FADE_IN(1, true);
            }
            FREEPAGE(holdscreen);
        } else {
            INNRESTORE();
        }
    }
    if (holds(box.HERO_TAG)) ADD_REM_SWAP_LOCK_HERO(box);
    if (holds(box.GAME_TAG)) DELETE_SAVE_LOAD_GAME(box);
    if (holds(box.DOOR_TAG)) USEDOOR(box.DOOR, true);
    // The next box opens without ending the chain, so TXT keeps the speaker and its old direction
    // until the last box closes.
    if (holds(box.AFTER_TAG) && box.AFTER > 0) {
        CONTEXT_STRING.clear();
        LOADSAY(box.AFTER);
        return;
    }
    if (holds(box.AFTER_TAG) && box.AFTER < 0) {
        TRIGGER_SCRIPT(-box.AFTER, 0, true, "textbox", "box " + std::to_string(TXT.ID), MAINFIBREGROUP, 0);
    }
    END_TEXT_BOX_CHAIN();
}

void CLEANUP_TEXT_BOX() {
    // Rebuilding the object in place resets all its fields at once, so a field added to the type
    // later needs no line here.
    TXT.~TEXTBOXSTATE();
    new (&TXT) TEXTBOXSTATE();
}


void END_TEXT_BOX_CHAIN() {
    EVALITEMTAGS();
    EVALHEROTAGS();
    TAG_UPDATES(true);
    // Has to come before the cleanup, which forgets the speaker. Only an NPC whose definition has
    // face type 1 turns back, and an instance with an ID of 0 or less has no definition to look
    // up.
    if (TXT.SAYER >= 0 && TXT.SAYER < MAX_NPC_INSTANCES && TXT.OLD_DIR != -1) {
        NPCINST& sayer = NPC[TXT.SAYER];
        const int64_t def = int64_t{sayer.ID} - 1;
        if (sayer.ID > 0 && def < static_cast<int64_t>(NPCS.size()) && NPCS[def].FACETYPE == 1) sayer.DIR = TXT.OLD_DIR;
    }
    CLEANUP_TEXT_BOX();
    SETKEYS(false);
    CONTEXT_STRING.clear();
}

// Hero numbers are one-based in each field, with the sign choosing the direction. Adding or
// removing comes first, then swapping, then locking, so one box can add a hero and lock it.
void ADD_REM_SWAP_LOCK_HERO(const TEXTBOX& box) {
    if (box.HERO_ADDREM > 0) {
        const int32_t slot = FIRST_FREE_SLOT_IN_PARTY();
        if (slot >= 0) ADDHERO(box.HERO_ADDREM - 1, slot, -1);
    } else if (box.HERO_ADDREM < 0) {
        const int32_t id = -box.HERO_ADDREM - 1;
        if (PARTY_SIZE() <= 1) {
            REPORTERR("Couldn't remove hero ID " + std::to_string(id) + " from party: only one hero left", 2);
        } else {
            const int32_t slot = FINDHERO(id, 1, 2);
            if (slot >= 0) {
                GAM.HERO[slot].ID = -1;
                // Removing the hero may leave only reserve members, and the active party must not
                // stay empty.
                if (ACTIVE_PARTY_SIZE() == 0) FORCEPARTY();
            }
        }
    }
    if (box.HERO_SWAP > 0) {
        const int32_t slot = FINDHERO(box.HERO_SWAP - 1, -1, 2);
        if (slot >= 0) {
            // Slots 0 to 3 are the active party. The hero takes the first free one, and stays put
            // if there is none.
            for (int32_t dest = 0; dest < 4; dest++) {
                if (GAM.HERO[dest].ID >= 0) continue;
                DOSWAP(slot, dest);
                break;
            }
        }
    } else if (box.HERO_SWAP < 0) {
        const int32_t slot = FINDHERO(-box.HERO_SWAP - 1, 1, 2);
        if (slot >= 0) {
            // Searches the reserve from its last slot down to 4, so the hero moves to the rearmost
            // free place.
            for (int32_t dest = PARTY_SLOTS - 1; dest >= 4; dest--) {
                if (GAM.HERO[dest].ID >= 0) continue;
                DOSWAP(slot, dest);
                if (ACTIVE_PARTY_SIZE() == 0) FORCEPARTY();
                break;
            }
        }
    }
    if (box.HERO_LOCK != 0) {
        // The sign reads the other way from what one might expect: 3 unlocks hero 2 and -3 locks
        // it.
        const int32_t id = box.HERO_LOCK > 0 ? box.HERO_LOCK - 1 : -box.HERO_LOCK - 1;
        const int32_t slot = FINDHERO(id, 1, 2);
        if (slot >= 0) GAM.HERO[slot].LOCKED = box.HERO_LOCK > 0 ? NO : YES;
    }
    PARTY_CHANGE_UPDATES();
}

// Deletes, then saves, then loads, so a box may clear a slot and write it again. Box fields and
// LASTSAVESLOT count slots from 1, while the erase, save and slot-used calls count from 0.
void DELETE_SAVE_LOAD_GAME(const TEXTBOX& box) {
    if (box.GAME_DELETE == -1) {
        if (LASTSAVESLOT >= 1 && SAVE_SLOT_USED(LASTSAVESLOT - 1)) ERASE_SAVE_SLOT(LASTSAVESLOT - 1);
    } else if (box.GAME_DELETE > 0) {
        if (SAVE_SLOT_USED(box.GAME_DELETE - 1)) ERASE_SAVE_SLOT(box.GAME_DELETE - 1);
    }
    if (box.GAME_SAVE == -2) {
        const int32_t slot = PICKSAVE();
        if (slot >= 0) SAVEGAME(slot);
    } else if (box.GAME_SAVE == -1) {
        if (LASTSAVESLOT > 0) SAVEGAME(LASTSAVESLOT - 1);
    } else if (box.GAME_SAVE > 0) {
        if (VALID_SAVE_SLOT(box.GAME_SAVE)) SAVEGAME(box.GAME_SAVE - 1);
    }
    if (box.GAME_LOAD == -3) {
        GAM.QUIT = YES;
    } else if (box.GAME_LOAD == -2) {
        const int32_t slot = PICKLOAD(false, false);
        // Loading is only requested here, as a one-based slot number; a cancelled pick gives 0,
        // which is no request.
        GAM.WANT.LOADGAME = slot >= 0 ? slot + 1 : 0;
    } else if (box.GAME_LOAD == -1) {
        if (LASTSAVESLOT >= 1 && SAVE_SLOT_USED(LASTSAVESLOT - 1)) GAM.WANT.LOADGAME = LASTSAVESLOT;
    } else if (box.GAME_LOAD > 0) {
        if (SAVE_SLOT_USED(box.GAME_LOAD - 1)) GAM.WANT.LOADGAME = box.GAME_LOAD;
    }
}
