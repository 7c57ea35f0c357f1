// Sprite slices.
#include "scriptcommands/scriptcommands_slicesprites.h"

#include <cstdint>
#include <string>

#include "gamedata/defaultpals.h"
#include "gamedata/scripterr.h"
#include "graphics/spritetype.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_slices_internal.h"
#include "scriptcommands/scriptcommands_slicetree.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"

using namespace slicecmd;

namespace {

// ChangeSpriteSlice's values that keep a property.
constexpr int32_t KEEP_TYPE = SPRTYPEINVALID, KEEP_RECORD = -1, KEEP_PAL = -2, KEEP_FRAME = -1, KEEP_FLAG = -2;

// ---- Loading and re-pointing by sprite type ----

struct SpriteCommands {
    // One row pairs the two command numbers of a sprite type: 322 loads a hero sprite and 327
    // turns an existing slice into one. Both numbers must also stand in SPRITESLICE_COMMANDS, or
    // the row has no effect.
    int32_t load_id, replace_id, spritetype;
};
// Backdrops have no palette argument.
constexpr SpriteCommands SPRITE_COMMANDS[] = {
    {322, 327, SPRTYPEHERO},     {333, 334, SPRTYPESMALLENEMY}, {335, 336, SPRTYPEMEDIUMENEMY},
    {337, 338, SPRTYPELARGEENEMY}, {329, 330, SPRTYPEWALKABOUT}, {331, 332, SPRTYPEWEAPON},
    {339, 340, SPRTYPEATTACK},   {341, 342, SPRTYPEBOXBORDER},  {343, 344, SPRTYPEPORTRAIT},
    {493, 494, SPRTYPEBACKDROP},
};

// Many command numbers share two bodies, so the number a body was called with is what tells it the
// sprite type: 337 and 338 both find SPRTYPELARGEENEMY.
int32_t spritetype_of(int32_t cmdid) {
    for (const SpriteCommands& c : SPRITE_COMMANDS)
        if (c.load_id == cmdid || c.replace_id == cmdid) return c.spritetype;
    // Reached by an id that has no row. The load and replace ids registered below all have one; a
    // new id added to that table alone would act on hero sprites.
    return SPRTYPEHERO;
}

void cmd_loadsprite(int32_t cmdid) {
    const int32_t type = spritetype_of(cmdid);
    // For a backdrop RETVALS[1] is not read, as the script gave no such argument; the keep value
    // stands in for it.
    const int32_t pal = type == SPRTYPEBACKDROP ? KEEP_PAL : RETVALS[1];
    // The new slice needs the script layer as its home. Without one the command does nothing and
    // SCRIPTRET stays as it was.
    if (SLICETABLE.SCRIPTSPRITE) SCRIPTRET = LOAD_SPRITE_PLOTSLICE(type, RETVALS[0], pal);
}

void cmd_replacesprite(int32_t cmdid) {
    const int32_t type = spritetype_of(cmdid);
    // The handle comes first here, so record and palette sit one place later than in loadsprite.
    REPLACE_SPRITE_PLOTSLICE(RETVALS[0], type, RETVALS[1], type == SPRTYPEBACKDROP ? KEEP_PAL : RETVALS[2]);
}

// ---- Queries and changes ----

// The sprite data of a handle that passed VALID_PLOTSPRITE, or null.
SPRITESLICEDATA* sprite(int32_t handle) {
    return VALID_PLOTSPRITE(handle) ? PLOTSLICES[handle]->SpriteData() : nullptr;
}

void cmd_sliceissprite(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = truth(sl->SliceType == slSprite);
}

void cmd_getspritetype(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    // Another slice type is an answer here and not an error, which is why plotslice is used and
    // not sprite(). A sprite slice without data gives -1 too; that test must stand before
    // SpriteData() is followed.
    SCRIPTRET = sl->SliceType == slSprite && sl->SliceData ? sl->SpriteData()->SpriteType : -1;
}

void cmd_getspritesetnumber(int32_t) {
    if (SPRITESLICEDATA* dat = sprite(RETVALS[0])) SCRIPTRET = dat->Record;
}

// The setters that validate only the handle: the change operation reports
// another slice type.
void cmd_setspritesetnumber(int32_t) {
    // The number goes on unchecked. A value equal to the keep value of its place changes nothing:
    // -1 for the set number or the frame, -2 for the palette.
    if (Slice* sl = plotslice(RETVALS[0])) ChangeSpriteSlice(sl, KEEP_TYPE, RETVALS[1]);
}
void cmd_setspritepalette(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) ChangeSpriteSlice(sl, KEEP_TYPE, KEEP_RECORD, RETVALS[1]);
}
void cmd_setspriteframe(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) ChangeSpriteSlice(sl, KEEP_TYPE, KEEP_RECORD, KEEP_PAL, RETVALS[1]);
}

void cmd_getspritepalette(int32_t) {
    SPRITESLICEDATA* dat = sprite(RETVALS[0]);
    if (!dat) return;
    // Pal means nothing for an unpaletted sprite, so the script gets an error and SCRIPTRET is not
    // set. getspritedefaultpal answers the same case with -1 and no report.
    if (dat->Paletted == NO) {
        SCRIPTERR("get sprite palette: this sprite is unpaletted", 2);
        return;
    }
    SCRIPTRET = dat->Pal;
}

void cmd_getspritedefaultpal(int32_t) {
    SPRITESLICEDATA* dat = sprite(RETVALS[0]);
    if (!dat) return;
    // Unpaletted sprites and SPRTYPEFRAME are sorted out first, so the default palette is looked
    // up by type and record for the remaining sprites alone.
    SCRIPTRET = dat->Paletted == NO || dat->SpriteType == SPRTYPEFRAME ? -1 : GETDEFAULTPAL(dat->SpriteType, dat->Record);
}

void cmd_getspriteframe(int32_t) {
    if (SPRITESLICEDATA* dat = sprite(RETVALS[0])) SCRIPTRET = dat->Frame;
}
void cmd_spriteframecount(int32_t) {
    // sprite() serves as the test here and its result is dropped, because the frame count is asked
    // of the slice. The same pattern recurs in the flip, transparency and dissolve commands.
    if (sprite(RETVALS[0])) SCRIPTRET = SpriteSliceNumFrames(PLOTSLICES[RETVALS[0]]);
}

void cmd_horizflipsprite(int32_t) {
    if (sprite(RETVALS[0]))
        ChangeSpriteSlice(PLOTSLICES[RETVALS[0]], KEEP_TYPE, KEEP_RECORD, KEEP_PAL, KEEP_FRAME, RETVALS[1]);
}
void cmd_vertflipsprite(int32_t) {
    // The last three places are horizontal flip, vertical flip and transparency, in that order.
    // KEEP_FLAG in the first of them leaves the horizontal flip alone.
    if (sprite(RETVALS[0]))
        ChangeSpriteSlice(PLOTSLICES[RETVALS[0]], KEEP_TYPE, KEEP_RECORD, KEEP_PAL, KEEP_FRAME, KEEP_FLAG,
                          RETVALS[1]);
}
void cmd_spriteishorizflipped(int32_t) {
    if (SPRITESLICEDATA* dat = sprite(RETVALS[0])) SCRIPTRET = truth(dat->FlipHoriz != 0);
}
void cmd_spriteisvertflipped(int32_t) {
    if (SPRITESLICEDATA* dat = sprite(RETVALS[0])) SCRIPTRET = truth(dat->FlipVert != 0);
}
void cmd_getspritetrans(int32_t) {
    if (SPRITESLICEDATA* dat = sprite(RETVALS[0])) SCRIPTRET = truth(dat->Trans != 0);
}
void cmd_setspritetrans(int32_t) {
    if (sprite(RETVALS[0]))
        ChangeSpriteSlice(PLOTSLICES[RETVALS[0]], KEEP_TYPE, KEEP_RECORD, KEEP_PAL, KEEP_FRAME, KEEP_FLAG,
                          KEEP_FLAG, RETVALS[1]);
}

// ---- Copying and freeing ----

void cmd_clonesprite(int32_t) {
    // The source is tested before anything is made, so a bad handle leaves no empty sprite in the
    // tree.
    if (!sprite(RETVALS[0])) return;
    Slice* copy = new_script_slice(slSprite);
    if (!copy) return;
    // The picture settings go into a slice that already exists as the script layer's last child.
    // The copy therefore does not appear beside its original, as one made by cloneslice does.
    CloneSpriteSlice(PLOTSLICES[RETVALS[0]], copy);
    SCRIPTRET = CREATE_PLOTSLICE_HANDLE(copy);
}

void cmd_freesprite(int32_t) {
    // A bad handle is reported at level 2 and not at plotslice's usual 5, as freeslice does too.
    Slice* sl = plotslice(RETVALS[0], 2);
    if (!sl) return;
    const std::string handle = std::to_string(RETVALS[0]);
    // The type is tested before the protection, so a protected slice of another type is refused
    // for its type.
    if (sl->SliceType != slSprite) {
        SCRIPTERR("free sprite: slice " + handle + " is a " + SLICETYPENAME(sl), 5);
        return;
    }
    // A protected sprite (the backdrop, a walkabout's picture) is one map mode
    // keeps a pointer to, as freeslice knows.
    if (sl->Protect != NO || HOLDS_MAP_MODE_SLICE(sl)) {
        SCRIPTERR("free sprite: cannot free protected " + SLICETYPENAME(sl) + " slice " + handle, 5);
        return;
    }
    // sl must not be used after this call, so the refusals and the messages that name its type all
    // stand above it.
    DeleteSlice(sl);
}

// ---- Dissolves ----

void cmd_dissolvesprite(int32_t) {
    // The three numbers go on as given, while the last two arguments are switches for which any
    // nonzero value counts as on.
    if (sprite(RETVALS[0]))
        DissolveSpriteSlice(PLOTSLICES[RETVALS[0]], RETVALS[1], RETVALS[2], RETVALS[3], RETVALS[4] != 0,
                            RETVALS[5] != 0);
}
void cmd_canceldissolve(int32_t) {
    if (sprite(RETVALS[0])) CancelSpriteSliceDissolve(PLOTSLICES[RETVALS[0]]);
}
void cmd_spriteisdissolving(int32_t) {
    if (sprite(RETVALS[0])) SCRIPTRET = truth(SpriteSliceIsDissolving(PLOTSLICES[RETVALS[0]], false));
}
void cmd_waitfordissolve(int32_t) {
    // Starts the wait and returns at once. What is stored is the handle and not the slice's
    // address, so the wait does not hold a pointer to a slice that may be freed meanwhile.
    if (sprite(RETVALS[0])) SCRIPT_START_WAITING(RETVALS[0], 0);
}

// Load and replace ids repeat the same two bodies; the id passed at the call keeps them apart
// through SPRITE_COMMANDS. The other bodies ignore it.
constexpr ScriptCommandEntry SPRITESLICE_COMMANDS[] = {
    {322, cmd_loadsprite},
    {323, cmd_freesprite},
    {326, cmd_setspritepalette},
    {327, cmd_replacesprite},
    {328, cmd_setspriteframe},
    {329, cmd_loadsprite},
    {330, cmd_replacesprite},
    {331, cmd_loadsprite},
    {332, cmd_replacesprite},
    {333, cmd_loadsprite},
    {334, cmd_replacesprite},
    {335, cmd_loadsprite},
    {336, cmd_replacesprite},
    {337, cmd_loadsprite},
    {338, cmd_replacesprite},
    {339, cmd_loadsprite},
    {340, cmd_replacesprite},
    {341, cmd_loadsprite},
    {342, cmd_replacesprite},
    {343, cmd_loadsprite},
    {344, cmd_replacesprite},
    {345, cmd_clonesprite},
    {346, cmd_getspriteframe},
    {347, cmd_spriteframecount},
    {359, cmd_sliceissprite},
    {388, cmd_horizflipsprite},
    {389, cmd_vertflipsprite},
    {390, cmd_spriteishorizflipped},
    {391, cmd_spriteisvertflipped},
    {412, cmd_getspritetype},
    {413, cmd_getspritesetnumber},
    {414, cmd_getspritepalette},
    {493, cmd_loadsprite},
    {494, cmd_replacesprite},
    {495, cmd_getspritetrans},
    {496, cmd_setspritetrans},
    {558, cmd_setspritesetnumber},
    {559, cmd_getspritedefaultpal},
    {572, cmd_dissolvesprite},
    {573, cmd_canceldissolve},
    {574, cmd_spriteisdissolving},
    {575, cmd_waitfordissolve},
};

}  // namespace

// Hands the private table to the interpreter under the family's name.
void register_spriteslice_commands() {
    REGISTER_SCRIPT_COMMANDS("spriteslices", SPRITESLICE_COMMANDS);
}
