/*
 * Translates enemies, battle formations and formation sets between the arrays of 16-bit words on
 * disk and their structs. A load reads a record into a word buffer and then unpacks it; a save
 * packs a zeroed buffer and stores the whole of it. For enemies, the tables of words, lists and
 * flags drive both directions, so a field listed there has its position stated once. Fields
 * handled outside the tables need matching lines in CONVERTENEMYDATA and in the SAVEENEMYDATA that
 * takes an ENEMYDEF. The older layout is recognised by fix bits at load time.
 */
#include "gamedata/enemies.h"

#include <algorithm>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "gamedata/general.h"
#include "gamedata/items.h"
#include "gamedata/loading.h"
#include "gamedata/opengame.h"
#include "gamedata/records_internal.h"
#include "storage/records.h"

using gamedata_detail::elements_in_use;
using gamedata_detail::rec_bit;
using gamedata_detail::set_rec_bit;
using gamedata_detail::set_word;
using gamedata_detail::word_at;

namespace {

// One more than the highest word used, 371. enemy_record_buffer takes this as its minimum, so
// every word named below exists in the buffer even when the size table reports a smaller record.
constexpr int32_t kEnemyWords = 372;  // this engine's record: 744 bytes
// A length word and 16 characters, one to a word, fill words 0-16; the next field starts at 17.
constexpr int32_t kNameWord = 0, kNameCap = 16;
constexpr int32_t kDissolveWord = 22, kDissolveLengthWord = 23;
// One word per stat. Word 74 starts the bit set, so there is room for 12 stats here, and likewise
// at 115, where the list must end before counter_word(8) = 127.
constexpr int32_t kStatWord = 62;
// Sixteen bits to a word: the old resistance bits 0-31 fill words 74-75, and the flags, bits
// 54-64, lie in words 77-78, just before word 79.
constexpr int32_t kBitsWord = 74;
// Each multiplier is a float over two words, so element 3 is at 239 + 6 = 245. Sixty-four of them
// end at word 366, right before the field at 367.
constexpr int32_t kElementalsWord = 239;
constexpr int32_t kAllElementsOnHitWord = 371;

// Fix bit 4: each enemy's death fade is stored; 18: the multipliers are.
constexpr int32_t kFixEnemyDissolve = 4;
constexpr int32_t kFixEnemyElementals = 18;

// Words that hold one field as it is, in load and save alike.
struct EnemyWord {
    int32_t word;
    // A function rather than a pointer to member, because many targets are nested, such as
    // STEAL.ITEM. The reference serves reading and writing, which is also why saving takes a
    // non-const ENEMYDEF.
    int32_t& (*field)(ENEMYDEF& e);
};

#define ENEMY_FIELD(f) [](ENEMYDEF& e) -> int32_t& { return e.f; }
// Words 22, 23 and 371 are left out on purpose: the first two depend on a fix bit when loaded, and
// the last is reduced to a flag.
const EnemyWord kEnemyWordTable[] = {
    {17, ENEMY_FIELD(STEAL.THIEVABILITY)},
    {18, ENEMY_FIELD(STEAL.ITEM)},
    {19, ENEMY_FIELD(STEAL.ITEM_RATE)},
    {20, ENEMY_FIELD(STEAL.RARE_ITEM)},
    {21, ENEMY_FIELD(STEAL.RARE_ITEM_RATE)},
    {24, ENEMY_FIELD(DEATH_SOUND)},
    {25, ENEMY_FIELD(CURSOR_OFFSET.X)},
    {26, ENEMY_FIELD(CURSOR_OFFSET.Y)},
    {53, ENEMY_FIELD(PIC)},
    {54, ENEMY_FIELD(PAL)},
    {55, ENEMY_FIELD(SIZE)},
    {56, ENEMY_FIELD(REWARD.GOLD)},
    {57, ENEMY_FIELD(REWARD.EXPER)},
    {58, ENEMY_FIELD(REWARD.ITEM)},
    {59, ENEMY_FIELD(REWARD.ITEM_RATE)},
    {60, ENEMY_FIELD(REWARD.RARE_ITEM)},
    {61, ENEMY_FIELD(REWARD.RARE_ITEM_RATE)},
    {79, ENEMY_FIELD(SPAWN.ON_DEATH)},
    {80, ENEMY_FIELD(SPAWN.NON_ELEMENTAL_DEATH)},
    {81, ENEMY_FIELD(SPAWN.WHEN_ALONE)},
    {82, ENEMY_FIELD(SPAWN.NON_ELEMENTAL_HIT)},
    {91, ENEMY_FIELD(SPAWN.HOW_MANY)},
    {367, ENEMY_FIELD(BEQUEST_ATTACK)},
    {368, ENEMY_FIELD(NON_ELEM_COUNTER_ATTACK)},
    {369, ENEMY_FIELD(DISSOLVE_IN)},
    {370, ENEMY_FIELD(DISSOLVE_IN_LENGTH)},
};
#undef ENEMY_FIELD

// Lists of words: count entries from `word` on.
struct EnemyList {
    // The array behind `first` must hold at least `count` entries, since the loops in load and
    // save index it without a further check.
    int32_t word;
    int32_t count;
    int32_t* (*first)(ENEMYDEF& e);
};

// The three AI lists run on without a gap, 92-96, 97-101 and 102-106, and counter_word(0) = 107
// follows, so none of them can grow in place.
const EnemyList kEnemyLists[] = {
    {92, 5, [](ENEMYDEF& e) { return e.REGULAR_AI.data(); }},
    {97, 5, [](ENEMYDEF& e) { return e.DESPERATION_AI.data(); }},
    {102, 5, [](ENEMYDEF& e) { return e.ALONE_AI.data(); }},
    {115, STAT_COUNT, [](ENEMYDEF& e) { return e.STAT_COUNTER_ATTACK.data(); }},
};

struct EnemyFlag {
    int32_t bit;  // of the bit set at word 74
    int32_t ENEMYDEF::*field;
};

constexpr EnemyFlag kEnemyFlags[] = {
    {54, &ENEMYDEF::HARMED_BY_CURE},
    {55, &ENEMYDEF::MP_IDIOT},
    {56, &ENEMYDEF::IS_BOSS},
    {57, &ENEMYDEF::UNESCAPABLE},
    {58, &ENEMYDEF::DIE_WITHOUT_BOSS},
    {59, &ENEMYDEF::FLEE_INSTEAD_OF_DIE},
    {60, &ENEMYDEF::ENEMY_UNTARGETABLE},
    {61, &ENEMYDEF::HERO_UNTARGETABLE},
    {62, &ENEMYDEF::DEATH_UNNEEDED},
    {63, &ENEMYDEF::NEVER_FLINCH},
    {64, &ENEMYDEF::IGNORE_FOR_ALONE},
};

// The word of element k's entry in the two per-element lists: the first
// eight elements have words of the old layout, the rest were added after.
int32_t spawn_word(int32_t k) {
    // Element 7 is at word 90 and element 8 at 183. The jump is needed because word 91 already
    // holds SPAWN.HOW_MANY.
    return k < 8 ? 83 + k : 175 + k;
}
int32_t counter_word(int32_t k) {
    // Element 7 is at word 114 and element 8 at 127; the stat counter-attacks sit between them.
    // Elements 8-63 end at 182, where spawn_word takes over at 183.
    return k < 8 ? 107 + k : 119 + k;
}

std::string enemy_file(bool altfile) {
    return altfile ? TMPDIR + "dt1.tmp" : GAME + ".dt1";
}

std::string formation_tmp() {
    return TMPDIR + "for.tmp";
}

// True means refused, so the caller must return at once. formation_set_ok below has the opposite
// sense.
bool refuse_negative(const char* function, const char* what, int32_t index) {
    if (index >= 0) return false;
    DEBUG(std::string(function) + ": invalid " + what + " number " + std::to_string(index));
    return true;
}

bool formation_set_ok(const char* function, int32_t setnum) {
    if (setnum >= 1 && setnum <= 255) return true;
    debugc(errShowBug,
           (std::string(function) + ": invalid formation set " + std::to_string(setnum)).c_str());
    return false;
}

// Eight slots of four words, then the general fields in words 32-38. The fourth word of each slot
// and word 39 are not read, and are saved as zeros.
constexpr int32_t kFormationWords = 40;
// Word 0 is the frequency, 1-20 the formations and 21 the tag; words 22-24 are saved as zeros.
constexpr int32_t kFormationSetWords = 25;

struct FadeCaption {
    const char* death;
    const char* appear;
};

// The position in this table is the fade type number, 0-10, so new types can only be added at the
// end.
constexpr FadeCaption kFadeCaptions[] = {
    {"Random scatter", "Random scatter"},
    {"Crossfade", "Crossfade"},
    {"Diagonal Vanish", "Diagonal Appear"},
    {"Sink into Ground", "Rise from Ground"},
    {"Squash", "Un-Squash"},
    {"Melt", "Un-Melt"},
    {"Vapourise", "Un-Vapourise"},
    {"Phase out", "Phase In"},
    {"Squeeze", "Un-Squeeze"},
    {"Shrink", "Expand"},
    {"Flicker", "Flicker"},
};

// The member pointer picks the column, so both captions share one range check: 11 gives "11
// Invalid!" for either.
std::string fade_caption(int32_t n, const char* FadeCaption::*which) {
    if (n < 0 || n >= static_cast<int32_t>(std::size(kFadeCaptions)))
        return std::to_string(n) + " Invalid!";
    return kFadeCaptions[n].*which;
}

}  // namespace

ENEMYDEF::ENEMYDEF() {
    // Without this a new enemy's multipliers would not be the neutral 1.0. Elements not in use
    // keep this value after a load, because CONVERTENEMYDATA skips them.
    ELEMENTALS.fill(1.0f);
}

std::vector<int32_t> enemy_record_buffer() {
    return std::vector<int32_t>(static_cast<size_t>(std::max(DIMBINSIZE(11) + 1, kEnemyWords)), 0);
}

// ---- Enemies -----------------------------------------------------------------------------

void LOADENEMYDATA(std::span<int32_t> buf, int32_t index, bool altfile) {
    // Cleared before the index is checked, so a refused number also leaves zeros rather than the
    // previous enemy's words.
    std::fill(buf.begin(), buf.end(), 0);
    if (refuse_negative("loadenemydata", "enemy", index)) return;
    // The size table counts bytes, the record functions count words; hence the halving.
    LOADRECORD(buf, enemy_file(altfile), GETBINSIZE(11) / 2, index);
}

void LOADENEMYDATA(ENEMYDEF& enemy, int32_t index, bool altfile) {
    std::vector<int32_t> buf = enemy_record_buffer();
    LOADENEMYDATA(buf, index, altfile);
    // Runs after a refused index too: enemy then gets the values of an all-zero record, not the
    // defaults of CLEARENEMYDATA.
    CONVERTENEMYDATA(buf, enemy);
}

void CONVERTENEMYDATA(std::span<const int32_t> buf, ENEMYDEF& enemy) {
    const int32_t elements = elements_in_use();
    enemy.NAME = READBADBINSTRING(buf, kNameWord, kNameCap);
    for (const EnemyWord& w : kEnemyWordTable) w.field(enemy) = word_at(buf, w.word);
    // Without the fix bit, words 22-23 are ignored and both fields become 0.
    const bool dissolve = GETFIXBIT(kFixEnemyDissolve) != NO;
    enemy.DISSOLVE = dissolve ? word_at(buf, kDissolveWord) : 0;
    enemy.DISSOLVE_LENGTH = dissolve ? word_at(buf, kDissolveLengthWord) : 0;
    for (int32_t s = 0; s < STAT_COUNT; ++s) enemy.STAT.STA(s) = word_at(buf, kStatWord + s);
    for (const EnemyFlag& f : kEnemyFlags) enemy.*f.field = to_flag(rec_bit(buf, kBitsWord, f.bit));

    // Chosen once for the whole game: either the stored floats are read, or every multiplier is
    // worked out from the old bits.
    const bool converted = GETFIXBIT(kFixEnemyElementals) != NO;
    for (int32_t k = 0; k < elements; ++k)
        enemy.ELEMENTALS[k] =
            converted ? DESERSINGLE(buf, kElementalsWord + 2 * k) : LOADOLDENEMYRESIST(buf, k);
    for (int32_t k = 0; k < elements; ++k) {
        enemy.SPAWN.ELEMENTAL_HIT[k] = word_at(buf, spawn_word(k));
        enemy.ELEM_COUNTER_ATTACK[k] = word_at(buf, counter_word(k));
    }
    enemy.SPAWN.ALL_ELEMENTS_ON_HIT = to_flag(word_at(buf, kAllElementsOnHitWord) != 0);
    for (const EnemyList& l : kEnemyLists) {
        int32_t* first = l.first(enemy);
        for (int32_t i = 0; i < l.count; ++i) first[i] = word_at(buf, l.word + i);
    }
}

float LOADOLDENEMYRESIST(std::span<const int32_t> buf, int32_t element) {
    // Only the first 16 elements had bits in the old layout; any other element is neutral.
    if (element < 0 || element >= 16) return 1.0f;
    // Three bits eight apart describe each of these elements: element 3 uses bits 3, 11 and 19.
    // BACKCOMPAT_ELEMENT_DMG turns them into one multiplier.
    if (element < 8)
        return static_cast<float>(BACKCOMPAT_ELEMENT_DMG(rec_bit(buf, kBitsWord, element),
                                                         rec_bit(buf, kBitsWord, 8 + element),
                                                         rec_bit(buf, kBitsWord, 16 + element)));
    // Elements 8-15 were the enemy types: "weak to" meant a killer's 1.8.
    return rec_bit(buf, kBitsWord, 16 + element) ? 1.8f : 1.0f;
}

void SAVEENEMYDATA(std::span<const int32_t> buf, int32_t index, bool altfile) {
    if (refuse_negative("saveenemydata", "enemy", index)) return;
    STORERECORD(buf, enemy_file(altfile), GETBINSIZE(11) / 2, index);
}

void SAVEENEMYDATA(ENEMYDEF& enemy, int32_t index, bool altfile) {
    // The overload that writes checks this again, but the check must also come first here, so that
    // a refused call returns before enemy's unused entries are zeroed.
    if (refuse_negative("saveenemydata", "enemy", index)) return;
    const int32_t elements = elements_in_use();
    // Starts from zeros, not from the record on disk, so a word that nothing below sets is stored
    // as 0.
    std::vector<int32_t> buf = enemy_record_buffer();
    std::span<int32_t> rec(buf);
    WRITEBADBINSTRING(enemy.NAME, rec, kNameWord, kNameCap);
    for (const EnemyWord& w : kEnemyWordTable) set_word(rec, w.word, w.field(enemy));
    set_word(rec, kDissolveWord, enemy.DISSOLVE);
    set_word(rec, kDissolveLengthWord, enemy.DISSOLVE_LENGTH);
    for (int32_t s = 0; s < STAT_COUNT; ++s) set_word(rec, kStatWord + s, enemy.STAT.STA(s));
    for (const EnemyFlag& f : kEnemyFlags) set_rec_bit(rec, kBitsWord, f.bit, enemy.*f.field != 0);
    set_word(rec, kAllElementsOnHitWord, enemy.SPAWN.ALL_ELEMENTS_ON_HIT != 0 ? 1 : 0);
    for (const EnemyList& l : kEnemyLists) {
        const int32_t* first = l.first(enemy);
        for (int32_t i = 0; i < l.count; ++i) set_word(rec, l.word + i, first[i]);
    }
    // Must come before the next loop, which copies these entries into the record. With 10 elements
    // in use, entries 8 and 9 are kept and those from 10 on are cleared.
    for (int32_t k = elements; k < MAX_ELEMENTS; ++k) {
        enemy.SPAWN.ELEMENTAL_HIT[k] = 0;
        enemy.ELEM_COUNTER_ATTACK[k] = 0;
    }
    // Goes through all MAX_ELEMENTS, not just those in use. If the game's element count is raised
    // later, the added elements read as no spawn, no counter-attack and 1.0 instead of 0.
    for (int32_t k = 0; k < MAX_ELEMENTS; ++k) {
        set_word(rec, spawn_word(k), enemy.SPAWN.ELEMENTAL_HIT[k]);
        set_word(rec, counter_word(k), enemy.ELEM_COUNTER_ATTACK[k]);
        SERSINGLE(rec, kElementalsWord + 2 * k, k < elements ? enemy.ELEMENTALS[k] : 1.0f);
    }
    SAVEENEMYDATA(std::span<const int32_t>(buf), index, altfile);
}

void CLEARENEMYDATA(ENEMYDEF& enemy) {
    enemy = ENEMYDEF();
}

void CLEARENEMYDATA(std::span<int32_t> buf) {
    std::fill(buf.begin(), buf.end(), 0);
    // Words 54 and 91 are PAL and SPAWN.HOW_MANY in kEnemyWordTable; the numbers here must follow
    // any change there.
    set_word(buf, 54, -1);
    set_word(buf, 91, 1);
    for (int32_t k = 0; k < MAX_ELEMENTS; ++k) SERSINGLE(buf, kElementalsWord + 2 * k, 1.0f);
}

// ---- Formations ------------------------------------------------------------------------------

void LOADFORMATION(FORMATION& form, int32_t index) {
    LOADFORMATION(form, formation_tmp(), index);
}

void LOADFORMATION(FORMATION& form, const std::string& filename, int32_t index) {
    std::vector<int32_t> buf(kFormationWords, 0);
    // The index is tested first, so LOADRECORD is never called with a negative one.
    if (index < 0 || !LOADRECORD(buf, filename, kFormationWords, index)) {
        DEBUG("LoadFormation: invalid index " + std::to_string(index));
        CLEARFORMATION(form);
        return;
    }
    for (int32_t i = 0; i < 8; ++i) {
        // IDs are stored plus one so that a zero word means an empty slot: 5 is formation member
        // 4, and 0 gives -1.
        form.SLOTS[i].ID = buf[4 * i] - 1;
        form.SLOTS[i].POS = XYPAIR(buf[4 * i + 1], buf[4 * i + 2]);
    }
    form.BACKGROUND = buf[32];
    // Also stored plus one; a zero word gives -1.
    form.MUSIC = buf[33] - 1;
    // Not std::clamp: a game without backdrops has an upper bound below 1.
    form.BACKGROUND_FRAMES = std::max(1, std::min(buf[34] + 1, GEN[genNumBackdrops]));
    form.BACKGROUND_TICKS = buf[35];
    form.VICTORY_TAG = buf[36];
    form.DEATH_ACTION = buf[37];
    form.HERO_FORM = buf[38];
}

void SAVEFORMATION(const FORMATION& form, int32_t index) {
    SAVEFORMATION(form, formation_tmp(), index);
}

void SAVEFORMATION(const FORMATION& form, const std::string& filename, int32_t index) {
    if (refuse_negative("saveformation", "formation", index)) return;
    std::vector<int32_t> buf(kFormationWords, 0);
    for (int32_t i = 0; i < 8; ++i) {
        set_word(buf, 4 * i, form.SLOTS[i].ID + 1);
        set_word(buf, 4 * i + 1, form.SLOTS[i].POS.X);
        set_word(buf, 4 * i + 2, form.SLOTS[i].POS.Y);
    }
    set_word(buf, 32, form.BACKGROUND);
    set_word(buf, 33, form.MUSIC + 1);
    // Stored as one less, so a zero word means a single frame. Four frames are written as 3 and
    // read back as 4, unless the game has fewer backdrops than that.
    set_word(buf, 34, form.BACKGROUND_FRAMES - 1);
    set_word(buf, 35, form.BACKGROUND_TICKS);
    set_word(buf, 36, form.VICTORY_TAG);
    set_word(buf, 37, form.DEATH_ACTION);
    set_word(buf, 38, form.HERO_FORM);
    STORERECORD(buf, filename, kFormationWords, index);
}

void CLEARFORMATION(FORMATION& form) {
    form = FORMATION();
}

void LOADFORMATIONSET(FORMATIONSET& formset, int32_t setnum) {
    if (!formation_set_ok("LOADFORMATIONSET", setnum)) return;
    std::vector<int32_t> buf(kFormationSetWords, 0);
    // The refill makes any failed read count as zeros, whatever is in buf by then. The frequency
    // becomes 0 and each of the 20 entries 0 - 1 = -1.
    if (!LOADRECORD(buf, GAME + ".efs", kFormationSetWords, setnum - 1, false))
        std::fill(buf.begin(), buf.end(), 0);
    formset.FREQUENCY = buf[0];
    for (int32_t i = 0; i < 20; ++i) formset.FORMATIONS[i] = buf[1 + i] - 1;
    formset.TAG = buf[21];
}

void SAVEFORMATIONSET(const FORMATIONSET& formset, int32_t setnum) {
    if (!formation_set_ok("SAVEFORMATIONSET", setnum)) return;
    std::vector<int32_t> buf(kFormationSetWords, 0);
    set_word(buf, 0, formset.FREQUENCY);
    for (int32_t i = 0; i < 20; ++i) set_word(buf, 1 + i, formset.FORMATIONS[i] + 1);
    set_word(buf, 21, formset.TAG);
    // Set 1 is record 0; there is no record for set 0, which the check above refuses.
    STORERECORD(buf, GAME + ".efs", kFormationSetWords, setnum - 1);
}

// ---- Captions ---------------------------------------------------------------------------------

std::string DISSOLVE_TYPE_CAPTION(int32_t n) {
    return fade_caption(n, &FadeCaption::death);
}

std::string APPEAR_TYPE_CAPTION(int32_t n) {
    return fade_caption(n, &FadeCaption::appear);
}
