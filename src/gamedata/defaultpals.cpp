/*
 * Supplies the data around sprites: their frame groups, loading them with a palette, the default
 * palette number of a sprite, and storing 16-colour palettes. GETDEFAULTPAL answers single lookups
 * from file bytes kept per sprite type, while LOADDEFAULTPALS and SAVEDEFAULTPALS move a whole
 * table between a vector and the file. A save therefore drops the kept bytes of its type. When a
 * game has no table for a type, GUESSDEFAULTPALS rebuilds one from the records that use the
 * sprites.
 */
#include "gamedata/defaultpals.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/os_posix.h"
#include "gamedata/attacks.h"
#include "gamedata/enemies.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/npcs.h"
#include "gamedata/opengame.h"
#include "graphics/frame.h"
#include "graphics/spritecache.h"
#include "storage/filelayer.h"
#include "storage/records.h"

// The index is the frame number of the piece, and DRAW_BOX_BORDER relies on the same order: 0 is
// the top left corner, 2 the repeated top edge and 15 the bottom right corner.
const char* const BOX_BORDER_CAPTIONS[16] = {
    "Top Left Corner",  "Top Edge Left",    "Top Edge",          "Top Edge Right",
    "Top Right Corner", "Left Edge Top",    "Right Edge Top",    "Left Edge",
    "Right Edge",       "Left Edge Bottom", "Right Edge Bottom", "Bottom Left Corner",
    "Bottom Edge Left", "Bottom Edge",      "Bottom Edge Right", "Bottom Right Corner",
};

namespace {

constexpr int32_t kPalHeader = 4444;
// A record is eight 16-bit words, which holds sixteen colours at one byte each.
constexpr int32_t kPalRecordWords = 8;

std::string defpal_name(int32_t fileset) {
    return "defpal" + std::to_string(fileset) + ".bin";
}

// Word `index` of an open "defpal" file; 0 past its end (or before its start).
int32_t defpal_word(int32_t fh, int64_t index) {
    // File positions count from 1, so word 3 starts at byte 7.
    if (index < 0) return 0;
    return READSHORT(fh, 1 + 2 * index);
}

}  // namespace

// ---- Sprite types ----------------------------------------------------------------------

int32_t LASTREC(const SPRITESIZE& size) {
    // Checked before GEN is indexed, so an entry that names no word in it cannot read outside the
    // array.
    if (size.GENMAX < 0 || size.GENMAX >= GEN_WORDS) return -1;
    return wrap_add(GEN[size.GENMAX], size.GENMAX_OFFSET);
}

// Replaces the contents of info. Heroes and walkabouts number their groups in hundreds, leaving
// room for more frames within a group, while a type without a case of its own gets one unnamed
// group with a single frame.
void DEFAULT_FRAME_GROUP_INFO(int32_t sprtype, std::vector<FRAMEGROUPINFO>& info) {
    struct Group {
        int32_t frameid;
        const char* name;
        int32_t count;
    };
    static const Group hero[] = {{0, "Stand/Walk", 2}, {100, "Attack", 2}, {200, "Cast/Use", 1},
                                 {300, "Hurt", 1},     {400, "Weak", 1},   {500, "Dead", 1}};
    static const Group walkabout[] = {
        {0, "Up", 2}, {100, "Right", 2}, {200, "Down", 2}, {300, "Left", 2}};
    auto fill = [&](const Group* groups, size_t n) {
        info.resize(n);
        for (size_t i = 0; i < n; i++)
            info[i].SET(groups[i].frameid, groups[i].name, groups[i].count);
    };
    switch (sprtype) {
        case SPRTYPEHERO:
            fill(hero, std::size(hero));
            break;
        case SPRTYPEWALKABOUT:
            fill(walkabout, std::size(walkabout));
            break;
        case SPRTYPEWEAPON:
            info.resize(1);
            info[0].SET(0, "", 2);
            break;
        case SPRTYPEATTACK:
            info.resize(1);
            info[0].SET(0, "", 3);
            break;
        case SPRTYPEBOXBORDER:
            // The 16 pieces are separate groups of one frame, with the group's id equal to the
            // piece number.
            info.resize(16);
            for (int32_t i = 0; i < 16; i++) info[i].SET(i, BOX_BORDER_CAPTIONS[i], 1);
            break;
        default:
            info.resize(1);
            info[0].SET(0, "", 1);
            break;
    }
}

// ---- Sprites with their palettes ---------------------------------------------------------

void LOAD_SPRITE_AND_PAL(GRAPHICPAIR& img, int32_t spritetype, int32_t index, int32_t palnum) {
    // Releases what img held, so a pair can be loaded again without losing its old sprite and
    // palette. It also means the early returns below leave no stale palette behind.
    UNLOAD_SPRITE_AND_PAL(img);
    if (spritetype == SPRTYPEBACKDROP) {
        img.SPRITE = FRAME_LOAD(spritetype, index);
        return;
    }
    if (spritetype < 0 || spritetype > SPRTYPELASTLOADABLE) {
        DEBUG("load_sprite_and_pal: bad spritetype " + std::to_string(spritetype) + " (index " +
              std::to_string(index) + " pal " + std::to_string(palnum) + ")");
        return;
    }
    // The palette is loaded whether or not the sprite was found. A caller that sees a null SPRITE
    // must therefore still unload the pair.
    img.SPRITE = FRAME_LOAD(spritetype, index);
    if (spritetype != SPRTYPETILESET && spritetype != SPRTYPETILESETSTRIP)
        img.PAL = PALETTE16_LOAD(palnum, spritetype, index, true);
}

void UNLOAD_SPRITE_AND_PAL(GRAPHICPAIR& img) {
    FRAME_UNLOAD(&img.SPRITE);
    PALETTE16_UNLOAD(&img.PAL);
}

// ---- Default palettes --------------------------------------------------------------------

namespace {

// The bytes of each type's "defpal" file as last read, with the file's stamp
// then. Every sprite with a default palette asks for its number (a bordered
// box each time it is drawn), and opening the file costs far more than the
// stamp: the bytes are read again only when the stamp differs, or when the
// file had changed too lately for its stamp to tell a further change.
struct DefpalBytes {
    std::string path;
    FileStamp stamp;
    bool settled = false;
    std::vector<uint8_t> bytes;
};
// One slot per sprite type, indexed by fileset, so callers check the range first.
DefpalBytes defpal_bytes[DEFPAL_LAST_FILESET + 1];
// A file above 1 MiB is not kept in memory.
constexpr int64_t DEFPAL_KEPT_BYTES = 1 << 20;

// Word `index` of the bytes; 0 past their end (or before their start), as
// the file reads.
int32_t defpal_word(const std::vector<uint8_t>& bytes, int64_t index) {
    if (index < 0) return 0;
    const uint64_t at = 2 * static_cast<uint64_t>(index);
    // A file that ends in the middle of a word reads its missing high byte as 0.
    const uint32_t lo = at < bytes.size() ? bytes[at] : 0, hi = at + 1 < bytes.size() ? bytes[at + 1] : 0;
    // The cast to a signed 16-bit value restores negative numbers: bytes 254 and 255 make 65534,
    // which becomes -2.
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

}  // namespace

int32_t GETDEFAULTPAL(int32_t fileset, int32_t index) {
    if (fileset < 0 || fileset > DEFPAL_LAST_FILESET) {
        _throw_error(errBug, nullptr, 0, "getdefaultpal: bad fileset %d", fileset);
        return -1;
    }
    const std::string folder = GAME.empty() ? FINDDATADIR("defaultgfx", true) : WORKINGDIR;
    // The path is kept along with the bytes because the folder changes when a game is opened, and
    // the same type then means another file.
    const std::string path = folder + "/" + defpal_name(fileset);
    DefpalBytes& kept = defpal_bytes[fileset];
    // Taken before the file is read. If the file changes in between, the kept stamp is the older
    // one, so the next call sees a difference and reads again.
    const FileStamp stamp = file_stamp(path);
    if (kept.settled && stamp.exists && stamp == kept.stamp && kept.path == path) return defpal_word(kept.bytes, index);
    // Emptied before anything can fail, so a file that cannot be opened or is too large leaves no
    // old bytes that a later call could match.
    kept = DefpalBytes{};
    int32_t fh = 0;
    if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fh) != 0) return -1;
    const int64_t size = file_lof(fh);
    // 32768 sprites need 64 KiB; a damaged file far larger is read word by word.
    if (size < 0 || size > DEFPAL_KEPT_BYTES) {
        const int32_t pal = defpal_word(fh, index);
        file_close(fh);
        return pal;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // Cut down to the count file_get returns, so a short read makes the remaining words count as
    // past the end.
    if (!bytes.empty()) bytes.resize(file_get(fh, 1, bytes.data(), bytes.size()));
    file_close(fh);
    // Read before the bytes are moved into the slot, which leaves the local vector without them.
    const int32_t pal = defpal_word(bytes, index);
    kept = {path, stamp, file_stamp_settled(stamp), std::move(bytes)};
    return pal;
}

// The result can still be -1, when the default is asked for and GETDEFAULTPAL cannot supply one.
int32_t ABS_PAL_NUM(int32_t num, int32_t sprtype, int32_t spr) {
    if (num >= 0) return num;
    if (num == -1) return GETDEFAULTPAL(sprtype, spr);
    DEBUG("decode_default_pal: invalid palette " + std::to_string(num));
    return 0;
}

// The caller sizes poffset beforehand, and its length decides how many words are read. The file is
// read directly, not through the kept bytes, and the engine's own folder is not tried.
void LOADDEFAULTPALS(int32_t fileset, std::vector<int32_t>& poffset) {
    int32_t fh = 0;
    if (OPENFILE(workingdir_file(defpal_name(fileset)), FOR_BINARY | ACCESS_READ, fh) != 0) {
        GUESSDEFAULTPALS(fileset, poffset);
        return;
    }
    for (size_t i = 0; i < poffset.size(); i++) poffset[i] = defpal_word(fh, (int64_t)i);
    file_close(fh);
}

void SAVEDEFAULTPALS(int32_t fileset, const std::vector<int32_t>& poffset, int32_t maxset) {
    // The next GETDEFAULTPAL has to read the new file, and the slot is dropped even if the write
    // below fails. The range test guards the array, since other filesets have no slot.
    if (fileset >= 0 && fileset <= DEFPAL_LAST_FILESET) defpal_bytes[fileset] = DefpalBytes{};
    int32_t fh = 0;
    const std::string file = workingdir_file(defpal_name(fileset));
    if (OPENFILE(file, FOR_BINARY | ACCESS_WRITE, fh) != 0) {
        DEBUG("Could not write " + file);
        return;
    }
    // The size follows maxset, not poffset. With maxset 2 and two entries, six bytes are written
    // and the last word stays 0. A maxset below 0 gives no bytes.
    std::vector<uint8_t> bytes(2 * (size_t)std::max(maxset + 1, 0), 0);
    for (size_t i = 0; i < bytes.size() / 2 && i < poffset.size(); i++) {
        // Stored low byte first and cut to 16 bits: 300 becomes 44 and 1, and -1 becomes 255 and
        // 255.
        bytes[2 * i] = (uint8_t)poffset[i];
        bytes[2 * i + 1] = (uint8_t)(poffset[i] >> 8);
    }
    if (!bytes.empty()) file_put(fh, 1, bytes.data(), bytes.size());
    file_close(fh);
}

void GUESSDEFAULTPALS(int32_t fileset, std::vector<int32_t>& poffset) {
    std::fill(poffset.begin(), poffset.end(), 0);
    // Records may name any sprite number, so the range is checked here once for all the cases
    // below.
    auto use = [&](int32_t sprite, int32_t pal) {
        if (sprite >= 0 && (size_t)sprite < poffset.size()) poffset[sprite] = pal;
    };
    switch (fileset) {
        case SPRTYPEHERO:
        case SPRTYPEWALKABOUT: {
            HeroReader heroes;
            for (int32_t i = 0; i <= GEN[genLastHero]; i++) {
                HERODEF hero;
                heroes.load(hero, i);
                if (fileset == SPRTYPEHERO)
                    use(hero.SPRITE, hero.SPRITE_PAL);
                else
                    use(hero.WALK_SPRITE, hero.WALK_SPRITE_PAL);
            }
            // Walkabouts are used by heroes and by map NPCs. The maps come second, so an NPC's
            // palette replaces a hero's for the same picture, and a later map's replaces an
            // earlier one's.
            if (fileset == SPRTYPEWALKABOUT) {
                for (int32_t map = 0; map <= GEN[genLastMap]; map++) {
                    std::vector<NPCTYPE> defs;
                    LOADNPCD(MAPLUMPNAME(map, "n"), defs);
                    for (const NPCTYPE& npc : defs) use(npc.PICTURE, npc.PALETTE);
                }
            }
            break;
        }
        case SPRTYPESMALLENEMY:
        case SPRTYPEMEDIUMENEMY:
        case SPRTYPELARGEENEMY:
            for (int32_t i = 0; i <= GEN[genLastEnemy]; i++) {
                ENEMYDEF enemy;
                LOADENEMYDATA(enemy, i, false);
                // The three enemy types share one set of records, told apart by size: for fileset
                // 2, enemies whose SIZE is 1 count.
                if (enemy.SIZE + 1 == fileset) use(enemy.PIC, enemy.PAL);
            }
            break;
        case SPRTYPEWEAPON: {
            std::vector<int32_t> buf((size_t)DIMBINSIZE(12) + 1);
            for (int32_t i = 0; i <= GEN[genLastItem]; i++) {
                LOADITEMDATA(buf, i);
                // Items in another equip slot are passed over, so their weapon picture words do
                // not disturb the table.
                if (buf[itmEquipSlot] == 1) use(buf[itmWeaponPic], buf[itmWeaponPal]);
            }
            break;
        }
        case SPRTYPEATTACK: {
            std::vector<int32_t> buf = attack_record_buffer();
            for (int32_t i = 0; i <= GEN[genLastAttack]; i++) {
                LOADATTACKDATA(buf, i);
                use(buf[0], buf[1]);  // the picture and its palette
            }
            break;
        }
        default:  // box borders and portraits: no record names one
            break;
    }
}

// ---- 16-colour palette lumps ---------------------------------------------------------------

void PALETTE16_SAVE_TO_PAL(const Palette16* pal, const std::string& fname, int32_t pal_num) {
    int32_t header[kPalRecordWords] = {};
    // Record 0 is the header: the marker, then the number of the last palette. Palette n is
    // therefore record n + 1. The array starts zeroed, so a lump that yields nothing fails the
    // marker test.
    LOADRECORD(header, fname, kPalRecordWords, 0, false);
    if (header[0] != kPalHeader) {
        showerror("Did not save 16-color palette: pal file appears corrupt");
        return;
    }
    // The header's 16-bit word could not name a higher palette.
    if (pal_num > INT16_MAX) {
        showerror("Did not save 16-color palette " + std::to_string(pal_num) +
                  ": a pal file holds palettes 0 to 32767");
        return;
    }
    // With a last palette of 5 and pal_num 8, records 7 to 9 are zeroed for palettes 6 to 8, and
    // then the header is set to 8. The header goes last, so it does not name palettes that have
    // yet to be added.
    if (header[1] < pal_num) {
        const int32_t zeros[kPalRecordWords] = {};
        // The lower bound of 0 keeps a negative count in the header from making this loop write
        // over record 0 or before it.
        for (int32_t i = std::max(header[1] + 1, 0); i <= pal_num; i++)
            STORERECORD(zeros, fname, kPalRecordWords, i + 1);
        const int32_t fresh[kPalRecordWords] = {kPalHeader, pal_num};
        STORERECORD(fresh, fname, kPalRecordWords, 0);
    }
    // With a null pal the lump may still have been extended above, but no colours are written.
    if (pal_num < 0 || !pal) return;
    int32_t words[kPalRecordWords];
    // Two colours share a word, the first in the low byte: colours 3 and 10 make 3 + 2560 = 2563.
    for (int32_t k = 0; k < kPalRecordWords; k++)
        words[k] = pal->col[2 * k] | pal->col[2 * k + 1] << 8;
    STORERECORD(words, fname, kPalRecordWords, pal_num + 1);
}

void PALETTE16_SAVE(const Palette16* pal, int32_t pal_num) {
    const std::string fname = GAME + ".pal";
    PALETTE16_SAVE_TO_PAL(pal, fname, pal_num);
    // Called after the lump is written, with the same name and number, so the cache does not
    // refresh ahead of the new colours.
    PALETTE16_UPDATE_CACHE(fname, pal_num);
}
