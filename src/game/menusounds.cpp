/*
 * Checks the list keys in turn and plays the cursor sound once at the first hit, however many are
 * down.
 */
#include "game/menusounds.h"

#include "backends/input.h"
#include "game/gameseams.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"

void USEMENUSOUNDS(int32_t deckey, int32_t inckey) {
    for (const int32_t key : {deckey, inckey, int32_t{scPageUp}, int32_t{scPageDown}, int32_t{scHome}, int32_t{scEnd}}) {
        if (KEYVAL(key) > 1) {
            MENUSOUND(GEN[genCursorSound]);
            return;
        }
    }
}
