/*
 * Turns sprite sets, their animations and default palettes into RELOAD nodes and back, and builds
 * such documents from older lumps. A load goes from opening and vetting a document, through
 * finding the set's node, to a new frame array whose sprite set then receives its animations. A
 * save finds or adds the node, refills it, and reaches disk when the document is serialized. Old
 * enemy types take one extra step in both directions: their set numbers pass through the
 * "backcompat_ids" table, and each new set advances a count word in GEN that the converter resets
 * first.
 */
#include "gamedata/rgfx.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "gamedata/defaultpals.h"
#include "gamedata/general.h"
#include "gamedata/loading.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/spriteload.h"
#include "graphics/tilemap.h"
#include "storage/filelayer.h"
#include "storage/reloadext.h"

// Indexed by sprite type, so the order must follow the type numbers. Several types share a
// document: the three old enemy sizes and the combined enemy type all resolve to enemies.rgfx,
// which the conversion's "already done" test relies on.
const std::string RGFX_LUMPNAMES[SPRTYPELASTLOADABLE + 1] = {
    "heroes.rgfx",  "enemies.rgfx",  "enemies.rgfx",    "enemies.rgfx",   "walkabouts.rgfx",
    "weapons.rgfx", "attacks.rgfx",  "boxborders.rgfx", "portraits.rgfx", "backdrops.rgfx",
    "enemies.rgfx", "tilesets.rgfx", "tilesets.rgfx",
};

namespace {

constexpr int32_t kLevelCorrupt = 7;
// Must stay above every old set number, since a key is type * 1000000 + old number and
// RGFX_NUM_SPRITESETS splits it again by division and remainder. The value is part of the file
// format: documents already written hold keys made with it.
constexpr int64_t kBackcompatKeyTypes = 1000000;

// Decides whether a set number is an old one needing translation. The range test needs the three
// enemy sizes to keep consecutive type numbers.
bool old_enemy_type(int32_t sprtype) {
    return sprtype >= SPRTYPESMALLENEMY && sprtype <= SPRTYPELARGEENEMY;
}

bool loadable_type(int32_t sprtype) {
    return sprtype >= 0 && sprtype <= SPRTYPELASTLOADABLE;
}

// Indexes the name table unchecked, so callers must have a type from 0 to SPRTYPELASTLOADABLE.
std::string document_file(int32_t sprtype) {
    return GRAPHICS_FILE(RGFX_LUMPNAMES[sprtype]);
}

// Type 2 with old number 5 gives 2000005. The 64-bit constant makes the whole calculation 64-bit.
int64_t backcompat_key(int32_t sprtype, int32_t oldidx) {
    return sprtype * kBackcompatKeyTypes + oldidx;
}

// Whole milliseconds between two readings of the graphics clock.
int64_t ms_between(double start, double end) {
    return (int64_t)std::nearbyint((end - start) * 1000);
}

// Why a loaded document is not a sprite-set document, or "" when it is one.
std::string refusal(RELOAD::DOC* doc) {
    // The tests run in this order because each relies on the one before: a document without a root
    // gets the name "" and is refused at once, so the child lookups below have a root to work on.
    RELOAD::NODE* root = RELOAD::DOCUMENTROOT(doc);
    const std::string rootname = root ? RELOAD::NODENAME(root) : "";
    if (rootname != "rgfx") return "Unexpected root '" + rootname + "' (Not an rgfx file!)";
    RELOAD::NODE* version = RELOAD::GETCHILDBYNAME(root, "version");
    // A missing version counts as 999 and so is refused as too new, rather than being read as an
    // old format.
    const int64_t v = version ? RELOAD::GETINTEGER(version) : 999;
    if (v >= 2)
        return "Unsupported version " + (version ? RELOAD::GETSTRING(version) : "999") +
               " (Upgrade to a newer QELMARIN version)";
    if (!RELOAD::GETCHILDBYNAME(root, "spritesets")) return "'spritesets' missing";
    return "";
}

// A missing child reads as 0, which is the counterpart of SAVE_ANIMATION_NODE leaving out
// arguments that are 0.
int32_t child_int(RELOAD::NODE* node, const char* name) {
    return (int32_t)RELOAD::GETCHILDNODEINT(node, name, 0);
}

}  // namespace

// ---- Documents ---------------------------------------------------------------------------

RELOAD::DOC* RGFX_CREATE_DOC() {
    RELOAD::DOC* doc = RELOAD::CREATEDOCUMENT();
    if (!doc) return nullptr;
    RELOAD::NODE* root = RELOAD::CREATENODE(doc, "rgfx");
    RELOAD::SETROOTNODE(doc, root);
    RELOAD::APPENDCHILDNODE(root, "version", 1);
    // Needed even while empty: refusal() turns away a document without this node, so one saved
    // with no sets could not be opened again.
    RELOAD::APPENDCHILDNODE(root, "spritesets");
    return doc;
}

RELOAD::DOC* RGFX_OPEN(const std::string& filename, bool expect_exists) {
    if (!REAL_ISFILE(filename)) {
        if (expect_exists) REPORTERR(filename + " not found", kLevelCorrupt);
        return nullptr;
    }
    RELOAD::DOC* doc = RELOAD::LOADDOCUMENT(filename);
    if (!doc) {
        REPORTERR("Couldn't open graphics file " + filename, kLevelCorrupt);
        return nullptr;
    }
    // From here the document is either handed to the caller, who must free it, or freed below
    // after the report.
    const std::string reason = refusal(doc);
    if (reason.empty()) return doc;
    REPORTERR("Unsupported graphics file " + TRIMPATH(filename) + " - " + reason, kLevelCorrupt);
    RELOAD::FREEDOCUMENT(doc);
    return nullptr;
}

RELOAD::DOC* RGFX_OPEN(int32_t sprtype, bool expect_exists) {
    // Keeps document_file from indexing outside the name table, for instance with a negative type.
    if (!loadable_type(sprtype)) {
        DEBUG("RGFX_OPEN: no sprite-set document for sprite type " + std::to_string(sprtype));
        return nullptr;
    }
    return RGFX_OPEN(document_file(sprtype), expect_exists);
}

RELOAD::NODE* RGFX_FIND_SPRITESET(RELOAD::DOC* rgfxdoc, int32_t sprtype, int32_t setnum) {
    if (!rgfxdoc) return nullptr;
    if (old_enemy_type(sprtype)) {
        // From here setnum is the combined-type number, the one the "spriteset" nodes carry. A
        // negative result means the old number was never translated, so there is no set to look
        // for.
        setnum = READ_SPRITE_IDX_BACKCOMPAT_TRANSLATION(rgfxdoc, sprtype, setnum);
        if (setnum < 0) return nullptr;
    }
    RELOAD::NODE* sets = RELOAD::GETCHILDBYNAME(RELOAD::DOCUMENTROOT(rgfxdoc), "spritesets");
    return RELOAD::GETCHILDBYCONTENT(sets, setnum, "spriteset", true);
}

int32_t RGFX_NUM_SPRITESETS(RELOAD::DOC* rgfxdoc, int32_t sprtype) {
    if (!rgfxdoc) return 0;
    RELOAD::NODE* root = RELOAD::DOCUMENTROOT(rgfxdoc);
    // Here the count is the number of child nodes, whatever numbers they carry; the old enemy
    // types below are counted from their highest number instead.
    if (!old_enemy_type(sprtype))
        return RELOAD::NUMCHILDREN(RELOAD::GETCHILDBYNAME(root, "spritesets"));
    RELOAD::NODE* ids = RELOAD::GETCHILDBYNAME(root, "backcompat_ids");
    if (!ids) {
        DEBUG("backcompat_ids missing");
        return 0;
    }
    int64_t count = 0;
    for (RELOAD::NODE* key = RELOAD::FIRSTCHILD(ids, "key"); key;
         key = RELOAD::NEXTSIBLING(key, "key")) {
        const int64_t v = RELOAD::GETINTEGER(key);
        // Key 2000005 belongs to type 2 (2000005 / 1000000) and has old number 5 (the remainder),
        // so it raises the count for type 2 to at least 6. Taking the maximum lets the keys stand
        // in any order.
        if (v / kBackcompatKeyTypes == sprtype)
            count = std::max(count, v % kBackcompatKeyTypes + 1);
    }
    return (int32_t)count;
}

int32_t READ_SPRITE_IDX_BACKCOMPAT_TRANSLATION(RELOAD::DOC* rgfxdoc, int32_t sprtype,
                                               int32_t oldidx) {
    // No document, no table and no matching key give the same -1, so callers need just one test
    // for a negative number.
    if (!rgfxdoc) return -1;
    RELOAD::NODE* ids = RELOAD::GETCHILDBYNAME(RELOAD::DOCUMENTROOT(rgfxdoc), "backcompat_ids");
    if (!ids) return -1;
    return RELOAD::EXT::READKEYVALUENODE(ids, "key", backcompat_key(sprtype, oldidx), -1, "idx");
}

void ADD_SPRITE_IDX_BACKCOMPAT_TRANSLATION(RELOAD::DOC* rgfxdoc, int32_t sprtype, int32_t oldidx,
                                           int32_t newidx) {
    if (!rgfxdoc) return;
    // The table is created with the first translation, so documents without old enemy sets do not
    // carry it.
    RELOAD::NODE* ids = RELOAD::GETORCREATECHILD(RELOAD::DOCUMENTROOT(rgfxdoc), "backcompat_ids");
    RELOAD::EXT::SETKEYVALUENODE(ids, "key", backcompat_key(sprtype, oldidx), newidx, "idx");
}

// ---- Sprite sets -------------------------------------------------------------------------

Frame* RGFX_LOAD_SPRITESET(RELOAD::DOC* rgfxdoc, int32_t sprtype, int32_t setnum,
                           bool cache_def_anims) {
    // Only a missing node or missing or unreadable frames make the load fail; missing animations
    // do not. The node lookup also does the translation of old enemy numbers, so setnum is passed
    // on untouched.
    RELOAD::NODE* node = RGFX_FIND_SPRITESET(rgfxdoc, sprtype, setnum);
    if (!node) {
        DEBUGINFO("rgfx spriteset " + std::to_string(sprtype) + "/" + std::to_string(setnum) +
                  " missing");
        return nullptr;
    }
    RELOAD::NODE* frameset = RELOAD::GETCHILDBYNAME(node, "frameset");
    if (!frameset) {
        REPORTERR("Can't load sprite " + std::to_string(setnum) + ": missing frameset data",
                  kLevelCorrupt);
        return nullptr;
    }
    Frame* fr = FRAMESET_FROM_NODE(frameset);
    if (!fr) return nullptr;
    SpriteSet* ss = SPRITESET_FOR_FRAME(fr);
    // Frames without a sprite set are still usable, they just go without animations.
    if (!ss) return fr;
    LOAD_ANIMATIONS_NODE(node, ss);
    // The cached set is shared by type, while the other branch builds a separate one from this
    // document on each call.
    ss->GLOBAL_ANIMATIONS = cache_def_anims ? LOAD_GLOBAL_ANIMATIONS(sprtype, rgfxdoc)
                                            : RGFX_LOAD_GLOBAL_ANIMATIONS(rgfxdoc);
    return fr;
}

// The document is freed before returning, whether or not the set was found; the frames returned
// are the caller's.
Frame* RGFX_LOAD_SPRITESET(int32_t sprtype, int32_t setnum, bool expect_exists) {
    RELOAD::DOC* doc = RGFX_OPEN(sprtype, expect_exists);
    if (!doc) return nullptr;
    Frame* fr = RGFX_LOAD_SPRITESET(doc, sprtype, setnum, true);
    RELOAD::FREEDOCUMENT(doc);
    return fr;
}

void RGFX_SAVE_SPRITESET(RELOAD::DOC* rgfxdoc, Frame* fr, int32_t sprtype, int32_t setnum,
                         int32_t defpal) {
    if (!rgfxdoc || !fr) return;
    // An existing set keeps its node and number. For an old enemy type this also means that saving
    // over a translated set leaves the count in GEN alone.
    RELOAD::NODE* node = RGFX_FIND_SPRITESET(rgfxdoc, sprtype, setnum);
    if (!node) {
        if (old_enemy_type(sprtype)) {
            // The word holds the last number in use, so adding 1 gives the next free one: from -1,
            // the first set becomes 0. It is a reference, so GEN changes right here, before the
            // document is written anywhere.
            int32_t& last = GEN[SPRITE_SIZES[SPRTYPEENEMY].GENMAX];
            last = wrap_add(last, 1);
            // Must come before setnum is replaced, because the key is built from the old number
            // while the node below is created under the new one.
            ADD_SPRITE_IDX_BACKCOMPAT_TRANSLATION(rgfxdoc, sprtype, setnum, last);
            setnum = last;
        }
        RELOAD::NODE* sets = RELOAD::GETORCREATECHILD(RELOAD::DOCUMENTROOT(rgfxdoc), "spritesets");
        node = RELOAD::APPENDCHILDNODE(sets, "spriteset", setnum);
    } else {
        // Clears the old frames, palette and animations, which would otherwise remain beside the
        // ones appended below. A palette or animation the new data lacks is thereby removed too.
        RELOAD::FREECHILDREN(node);
    }
    FRAMESET_TO_NODE(fr, node);
    if (defpal >= 0) RELOAD::APPENDCHILDNODE(node, "defpal", defpal);
    // Writes the set's own animations; the type's default ones are stored at the root by
    // RGFX_SAVE_GLOBAL_ANIMATIONS.
    if (fr->sprset && !fr->sprset->ANIMATIONS.empty()) SAVE_ANIMATIONS_NODE(node, fr->sprset);
    if (old_enemy_type(sprtype))
        RELOAD::APPENDCHILDNODE(node, "info",
                                SPRITE_SIZES[sprtype].NAME + " " + std::to_string(setnum));
}

void RGFX_SAVE_SPRITESET(Frame* fr, int32_t sprtype, int32_t setnum, int32_t defpal) {
    // A missing or refused document is reported by RGFX_OPEN, and the function then returns before
    // anything is changed or written.
    RELOAD::DOC* doc = RGFX_OPEN(sprtype, true);
    if (!doc) return;
    RGFX_SAVE_SPRITESET(doc, fr, sprtype, setnum, defpal);
    RELOAD::SERIALIZEBIN(document_file(sprtype), doc);
    RELOAD::FREEDOCUMENT(doc);
}

SpriteSet* RGFX_LOAD_GLOBAL_ANIMATIONS(RELOAD::DOC* rgfxdoc) {
    if (!rgfxdoc) return nullptr;
    RELOAD::NODE* root = RELOAD::DOCUMENTROOT(rgfxdoc);
    // Tested before creating a set, so null means the document has no default animations, while an
    // empty node gives an empty set.
    if (!RELOAD::GETCHILDBYNAME(root, "animations")) return nullptr;
    SpriteSet* ss = EMPTY_SPRITESET();
    if (ss) LOAD_ANIMATIONS_NODE(root, ss);
    return ss;
}

void RGFX_SAVE_GLOBAL_ANIMATIONS(RELOAD::DOC* rgfxdoc, SpriteSet* def_anim) {
    if (!rgfxdoc) return;
    RELOAD::NODE* root = RELOAD::DOCUMENTROOT(rgfxdoc);
    // SAVE_ANIMATIONS_NODE appends without looking for an older node, so that one has to go first.
    // A null def_anim therefore just removes the defaults. The change stays in memory until the
    // caller serializes the document.
    RELOAD::FREECHILDNODE(root, "animations");
    if (def_anim) SAVE_ANIMATIONS_NODE(root, def_anim);
}

// ---- Animations --------------------------------------------------------------------------

void SAVE_ANIMATION_NODE(RELOAD::NODE* parent, const ANIMATION& anim) {
    RELOAD::NODE* node = RELOAD::APPENDCHILDNODE(parent, "anim");
    RELOAD::APPENDCHILDNODE(node, "name", anim.NAME);
    if (!anim.VARIANT.empty()) RELOAD::APPENDCHILDNODE(node, "variant", anim.VARIANT);
    RELOAD::NODE* ops = RELOAD::APPENDCHILDNODE(node, "ops");
    for (const ANIMATIONOP& op : anim.OPS) {
        // Guards the name table below against an index out of range. The bad op is dropped and the
        // rest of the animation is still saved.
        if (op.TYPE < 0 || op.TYPE > ANIMOPLAST) {
            DEBUG("SAVE_ANIMATION_NODE: bad op type " + std::to_string(op.TYPE) + " left out");
            continue;
        }
        // Ops are stored by name, not by number, so a name in the table must stay as it is for
        // saved documents to load.
        RELOAD::NODE* opnode = RELOAD::APPENDCHILDNODE(ops, ANIM_OP_NODE_NAMES[op.TYPE]);
        if (op.ARG1 != 0) RELOAD::APPENDCHILDNODE(opnode, "arg1", op.ARG1);
        if (op.ARG2 != 0) RELOAD::APPENDCHILDNODE(opnode, "arg2", op.ARG2);
    }
}

void LOAD_ANIMATION_NODE(RELOAD::NODE* animnode, SpriteSet* sprset) {
    if (!animnode || !sprset) return;
    // Both required children are checked before NEW_ANIMATION, so a malformed node leaves sprset
    // unchanged.
    RELOAD::NODE* name = RELOAD::GETCHILDBYNAME(animnode, "name");
    if (!name) {
        REPORTERR("Bad animation data: name missing", kLevelCorrupt);
        return;
    }
    RELOAD::NODE* ops = RELOAD::GETCHILDBYNAME(animnode, "ops");
    if (!ops) {
        REPORTERR("Unsupported animation data: 'ops' missing", kLevelCorrupt);
        return;
    }
    ANIMATION* anim = sprset->NEW_ANIMATION(RELOAD::GETSTRING(name),
                                            RELOAD::GETCHILDNODESTR(animnode, "variant", ""));
    for (RELOAD::NODE* op = RELOAD::FIRSTCHILD(ops); op; op = RELOAD::NEXTSIBLING(op)) {
        const std::string opname = RELOAD::NODENAME(op);
        int32_t type = -1;
        // Finds the op whose name matches; type stays -1 when none does, and the loop ends at the
        // first match.
        for (int32_t t = 0; t <= ANIMOPLAST && type < 0; t++)
            if (opname == ANIM_OP_NODE_NAMES[t]) type = t;
        if (type < 0) {
            // The animation is already in sprset by now and keeps the ops appended before this
            // one.
            REPORTERR("Unsupport animation data: unknown anim op " + opname, kLevelCorrupt);
            return;
        }
        anim->APPEND((ANIMOPTYPE)type, child_int(op, "arg1"), child_int(op, "arg2"));
    }
}

void SAVE_ANIMATIONS_NODE(RELOAD::NODE* sprset_node, SpriteSet* sprset) {
    if (!sprset_node || !sprset) return;
    RELOAD::NODE* node = RELOAD::APPENDCHILDNODE(sprset_node, "animations");
    for (const ANIMATION& anim : sprset->ANIMATIONS) SAVE_ANIMATION_NODE(node, anim);
}

void LOAD_ANIMATIONS_NODE(RELOAD::NODE* sprset_node, SpriteSet* sprset) {
    if (!sprset) return;
    RELOAD::NODE* node = RELOAD::GETCHILDBYNAME(sprset_node, "animations");
    if (!node) return;
    // Cleared only once the node is known to exist, so a set without one keeps what it had.
    // Without clearing, loading would add to the old list.
    sprset->ANIMATIONS.clear();
    for (RELOAD::NODE* ch = RELOAD::FIRSTCHILD(node); ch; ch = RELOAD::NEXTSIBLING(ch)) {
        if (RELOAD::NODENAME(ch) == "anim")
            LOAD_ANIMATION_NODE(ch, sprset);
        else
            LOG_UNEXPECTED_NODE("LOAD_ANIMATIONS_NODE", ch);
    }
}

// ---- Converting old sprite lumps ---------------------------------------------------------

void CONVERT_PT_TO_RGFX(int32_t dest_type) {
    // Accepts the types that have a .pt lump, plus the combined enemy type, which has none of its
    // own and is assembled from the three old sizes.
    if (!loadable_type(dest_type) || (dest_type > SPRTYPELASTPT && dest_type != SPRTYPEENEMY)) {
        showbug("Can't convert PT" + std::to_string(dest_type) + ": no such sprite lump");
        return;
    }
    const double start = allmodex_clock.now();
    RELOAD::DOC* doc = RGFX_CREATE_DOC();
    if (!doc) return;
    std::vector<int32_t> sources = {dest_type};
    if (dest_type == SPRTYPEENEMY)
        sources = {SPRTYPESMALLENEMY, SPRTYPEMEDIUMENEMY, SPRTYPELARGEENEMY};
    // A refused conversion must leave the count of enemy sets it would renumber.
    for (int32_t type : sources) {
        // For the combined type, the three sources name the same enemies.rgfx as the destination,
        // so this also protects the file written at the end.
        if (REAL_ISFILE(document_file(type))) {
            showbug("Can't convert PT" + std::to_string(type) + ": already done");
            RELOAD::FREEDOCUMENT(doc);
            return;
        }
    }
    // Starts the numbering so that the first set saved becomes 0. With three small and two medium
    // enemies, small 0 to 2 become 0 to 2 and medium 0 and 1 become 3 and 4.
    if (dest_type == SPRTYPEENEMY) GEN[SPRITE_SIZES[SPRTYPEENEMY].GENMAX] = -1;
    for (int32_t type : sources) {
        const int32_t last = GEN[SPRITE_SIZES[type].GENMAX];
        // The word holds the last record number, hence one more entry than that. A last record of
        // -1 gives an empty list and the loop below does nothing.
        std::vector<int32_t> defpals((size_t)std::max(last + 1, 0), 0);
        LOADDEFAULTPALS(type, defpals);
        for (int32_t record = 0; record <= last; record++) {
            Frame* frames = FRAME_LOAD_UNCACHED(type, record);
            // A record that fails to load is skipped. Ordinary types then have a gap at its
            // number; in the combined type no number is used up, so later sets move down by one.
            if (!frames) continue;
            RGFX_SAVE_SPRITESET(doc, frames, type, record, defpals[record]);
            FRAME_UNLOAD(&frames);
        }
    }
    const double read = allmodex_clock.now();
    // Written once, after every source is read, so a conversion that stops earlier leaves no
    // document behind.
    RELOAD::SERIALIZEBIN(document_file(dest_type), doc);
    RELOAD::FREEDOCUMENT(doc);
    DEBUGINFO("Read and converted .pt" + std::to_string(sources.front()) + "-.pt" +
              std::to_string(sources.back()) + " in " + std::to_string(ms_between(start, read)) +
              "ms, wrote in " + std::to_string(ms_between(read, allmodex_clock.now())) + "ms");
}

void CONVERT_MXS_TO_RGFX(const std::string& infile, const std::string& outfile, int32_t sprtype) {
    const double start = allmodex_clock.now();
    int64_t length = 0;
    int32_t fh = 0;
    // When the lump can't be opened, length stays 0 and outfile receives a document without any
    // sets.
    if (OPENFILE(infile, FOR_BINARY | ACCESS_READ, fh) == 0) {
        length = file_lof(fh);
        file_close(fh);
    }
    RELOAD::DOC* doc = RGFX_CREATE_DOC();
    if (!doc) return;
    // Whole pages only: the division drops an incomplete page at the end.
    const int64_t pages = length / MXS_PAGE_BYTES;
    for (int64_t n = 0; n < pages; n++) {
        Frame* page = FRAME_LOAD_MXS(infile, (int32_t)n);
        if (!page) continue;
        // Pages are numbered by position, so one that fails to load leaves a gap instead of
        // shifting those after it. The -1 stores no default palette.
        RGFX_SAVE_SPRITESET(doc, page, sprtype, (int32_t)n, -1);
        FRAME_UNLOAD(&page);
    }
    const double read = allmodex_clock.now();
    RELOAD::SERIALIZEBIN(outfile, doc);
    RELOAD::FREEDOCUMENT(doc);
    DEBUGINFO("Read and converted " + infile + " in " + std::to_string(ms_between(start, read)) +
              "ms, wrote in " + std::to_string(ms_between(read, allmodex_clock.now())) + "ms");
}

// ---- Sprite sheets -------------------------------------------------------------------------

Frame* SPRITESET_TO_SPRITESHEET(SpriteSet* ss) {
    if (!ss || !ss->FRAMES) return nullptr;
    Frame* frames = ss->FRAMES;
    const int32_t n = frames->arraylen, fw = frames->w, fh = frames->h;
    // Computed in 64 bits, because the sheet width fw * n is passed on as a 32-bit number.
    if ((int64_t)fw * n > INT32_MAX) return nullptr;
    Frame* sheet = FRAME_NEW(fw * n, fh, 1, true);
    if (!sheet) return nullptr;
    // Frame i starts at column i * fw: with frames 32 wide, frame 2 goes to 64. The first frame's
    // size is taken as that of all.
    for (int32_t i = 0; i < n; i++) FRAME_DRAW(&frames[i], nullptr, i * fw, 0, 1, false, sheet);
    return sheet;
}

Frame* SPRITESET_FROM_SPRITESHEET(Frame* sheet, int32_t sprtype, int32_t numframes) {
    if (!sheet || numframes < 1) return nullptr;
    // Rounds down: a sheet 100 wide cut into 3 gives frames 33 wide, and the last column is left
    // out. The minimum of 1 keeps the width valid when there are more frames than columns.
    const int32_t fw = std::max(1, sheet->w / numframes);
    Frame* frames = FRAME_NEW(fw, sheet->h, numframes, true);
    if (!frames) return nullptr;
    // Draws the whole sheet shifted left by i * fw, so that the wanted strip lands at column 0 of
    // frame i and the rest falls outside it.
    for (int32_t i = 0; i < numframes; i++)
        FRAME_DRAW(sheet, nullptr, -i * fw, 0, 1, false, &frames[i]);
    INITIALISE_BACKCOMPAT_PT_FRAMEIDS(frames, sprtype);
    return frames;
}
