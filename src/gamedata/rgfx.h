// Sprite-set documents: one RELOAD document (".rgfx") per sprite type holds
// every sprite set of the type, its frames and animations, and the type's
// default animations. Root "rgfx" with "version" 1 and "spritesets", one
// "spriteset" (its number) each; "enemies.rgfx" holds the sets of the three
// old enemy sizes and of the combined enemy type, numbered for the combined
// type, with the old numbers in "backcompat_ids". Also the conversion of the
// old sprite lumps into documents, and sprite sheets. Main thread only.
//
// Documents are opened with delayed loading: a node's children are read when
// first visited, so loading one set does not decode the frames of the others.
// A document lives for one operation; the caller frees it with FREEDOCUMENT.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/spriteset.h"
#include "graphics/spritetype.h"
#include "storage/reload.h"

struct Frame;

// The document file of each loadable sprite type (0..12), resolved with GRAPHICS_FILE.
extern const std::string RGFX_LUMPNAMES[SPRTYPELASTLOADABLE + 1];

// ---- Documents ---------------------------------------------------------------------------
// A new document: root "rgfx", "version" 1, an empty "spritesets".
RELOAD::DOC* RGFX_CREATE_DOC();
// The loaded document, or null: a missing file (reported when expect_exists),
// an unreadable one, or one refused for its root, a version of 2 or more, or
// a missing "spritesets" (each reported at script-error level 7).
RELOAD::DOC* RGFX_OPEN(const std::string& filename, bool expect_exists);
RELOAD::DOC* RGFX_OPEN(int32_t sprtype, bool expect_exists);
// The "spriteset" node of a set, the last of that number; for the old enemy
// types 1..3, setnum is the old number, found through "backcompat_ids".
RELOAD::NODE* RGFX_FIND_SPRITESET(RELOAD::DOC* rgfxdoc, int32_t sprtype, int32_t setnum);
// How many sets the document has of the type; for types 1..3, one more than
// the highest old number translated.
int32_t RGFX_NUM_SPRITESETS(RELOAD::DOC* rgfxdoc, int32_t sprtype);
// The combined-type number of old enemy sprite oldidx of sprtype; -1 without one.
int32_t READ_SPRITE_IDX_BACKCOMPAT_TRANSLATION(RELOAD::DOC* rgfxdoc, int32_t sprtype,
                                               int32_t oldidx);
void ADD_SPRITE_IDX_BACKCOMPAT_TRANSLATION(RELOAD::DOC* rgfxdoc, int32_t sprtype, int32_t oldidx,
                                           int32_t newidx);

// ---- Sprite sets -------------------------------------------------------------------------
// A new Frame array (one reference, the caller's) with the set's animations,
// or null. The set's default animations are the type's cached ones with
// cache_def_anims, else a private copy of the document's.
Frame* RGFX_LOAD_SPRITESET(RELOAD::DOC* rgfxdoc, int32_t sprtype, int32_t setnum,
                           bool cache_def_anims);
// From the type's document (the sprite loader asks without expect_exists).
Frame* RGFX_LOAD_SPRITESET(int32_t sprtype, int32_t setnum, bool expect_exists);
// Stores the array fr (its first Frame) with its own animations as set
// setnum, replacing an existing one; defpal -1 stores no default palette. A
// new set of an old enemy type becomes the next combined-type set
// (general-data word 220 grows; saving GEN is the caller's business).
void RGFX_SAVE_SPRITESET(RELOAD::DOC* rgfxdoc, Frame* fr, int32_t sprtype, int32_t setnum,
                         int32_t defpal);
// The same into the type's document file, which must exist.
void RGFX_SAVE_SPRITESET(Frame* fr, int32_t sprtype, int32_t setnum, int32_t defpal);
// A new set (EMPTY_SPRITESET) holding the root's "animations", or null
// without them. The caller holds its Frame's one reference.
SpriteSet* RGFX_LOAD_GLOBAL_ANIMATIONS(RELOAD::DOC* rgfxdoc);
void RGFX_SAVE_GLOBAL_ANIMATIONS(RELOAD::DOC* rgfxdoc, SpriteSet* def_anim);

// ---- Animations --------------------------------------------------------------------------
// One "anim": "name", "variant" (when not empty), "ops" with one node per op
// named by ANIM_OP_NODE_NAMES and its "arg1", "arg2" when not 0.
void SAVE_ANIMATION_NODE(RELOAD::NODE* parent, const ANIMATION& anim);
// Adds the animation of an "anim" node to sprset. Without "name" or "ops"
// nothing is added; an unknown op ends the ops read so far; both reported.
void LOAD_ANIMATION_NODE(RELOAD::NODE* animnode, SpriteSet* sprset);
// Appends an "animations" child holding all of sprset's animations.
void SAVE_ANIMATIONS_NODE(RELOAD::NODE* sprset_node, SpriteSet* sprset);
// When sprset_node has "animations", sprset's animations become those.
void LOAD_ANIMATIONS_NODE(RELOAD::NODE* sprset_node, SpriteSet* sprset);

// ---- Converting old sprite lumps (the upgrader's) ------------------------------------------
// Builds dest_type's document from its ".pt" lump (the enemy type from the
// three old enemy sizes, numbered small, medium, large in record order), with
// each record's default palette. A document already there stops it with an
// error, writing nothing.
void CONVERT_PT_TO_RGFX(int32_t dest_type);
// Every 320 x 200 page of an MXS lump as set n of sprtype, written to outfile.
void CONVERT_MXS_TO_RGFX(const std::string& infile, const std::string& outfile, int32_t sprtype);

// ---- Sprite sheets (no caller in the player) ------------------------------------------------
// A new Frame holding ss's frames side by side, copied opaquely.
Frame* SPRITESET_TO_SPRITESHEET(SpriteSet* ss);
// A new array of numframes Frames cut from the sheet left to right, each
// max(1, sheet width / numframes) wide; old-layout frame ids for sprtype.
// Null for numframes below 1.
Frame* SPRITESET_FROM_SPRITESHEET(Frame* sheet, int32_t sprtype, int32_t numframes);
