/*
 * Loads, saves and converts attack definitions that are stored as raw words split over two lumps.
 * Loading joins both records in one buffer, and CONVERTATTACKDATA then spreads the words and bits
 * over an ATTACKDATA, mostly by walking the constant tables below. Saving starts from the raw
 * buffer, and nothing here turns a whole ATTACKDATA back into words. The game's binsize entry 0
 * sets the length of the second record, and two fix bits choose how older data is read, so both
 * must be settled before anything is loaded. The blank attack is built in raw form and takes the
 * same conversion.
 */
#include "gamedata/attacks.h"

#include <algorithm>

#include "foundation/debuglog.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/loading.h"
#include "gamedata/opengame.h"
#include "gamedata/records_internal.h"
#include "storage/records.h"
#include "storage/reload.h"

using gamedata_detail::elements_in_use;
using gamedata_detail::rec_bit;
using gamedata_detail::set_word;
using gamedata_detail::walk_children;
using gamedata_detail::word_at;

namespace {

constexpr int32_t kOldWords = 40;  // the ".dt6" part
// Start words of the two bit sets. Bit numbers run on across 16-bit words, so bit 49 of set A is
// bit 1 of word 23. Set A ends at word 23, just before the name at 24, and set B has words 65-72,
// up to the description at 73.
constexpr int32_t kSetA = 20, kSetB = 65;
// Three words per element: 64 elements fill words 121-312, right up to the weapon picture at 313,
// so there is no room for more.
constexpr int32_t kFailCondsWord = 121;
constexpr int32_t kWeaponPicWord = 313, kWeaponPalWord = 314, kWeaponHandleWord = 315;
constexpr int32_t kRandomizationWord = 337;
constexpr int32_t kAimExtraWord = 333;

// Fix bit 17: the elemental failure conditions exist; 29: the aim and damage
// multipliers do (never set by the upgrader, so attacks are converted on
// every load).
constexpr int32_t kFixAttackElementFails = 17;
constexpr int32_t kFixAttackMultipliers = 29;

// Built afresh on each call, so the name follows the current value of GAME.
std::string dt6_lump() {
    return GAME + ".dt6";
}

std::string attack_bin() {
    return workingdir_file("attack.bin");
}

// Returns true when the caller must stop. Only negative numbers are caught; one that is too high
// goes on to the record layer. The functions for the separate halves do not call this.
bool refuse_negative(const char* function, int32_t index) {
    if (index >= 0) return false;
    DEBUG(std::string(function) + ": invalid attack number " + std::to_string(index));
    return true;
}

// Pairs a word with the member it fills, so a field that is copied as it stands needs one table
// row and no code. Values that need an offset, a cast or two words are handled in
// CONVERTATTACKDATA.
struct PlainWord {
    int32_t word;
    int32_t ATTACKDATA::*field;
};

// Words copied unchanged.
constexpr PlainWord kPlainWords[] = {
    {0, &ATTACKDATA::PICTURE},
    {1, &ATTACKDATA::PAL},
    {2, &ATTACKDATA::ANIM_PATTERN},
    {3, &ATTACKDATA::TARG_CLASS},
    {4, &ATTACKDATA::TARG_SET},
    {5, &ATTACKDATA::DAMAGE_MATH},
    {6, &ATTACKDATA::AIM_MATH},
    {7, &ATTACKDATA::BASE_ATK_STAT},
    {58, &ATTACKDATA::BASE_DEF_STAT},
    {8, &ATTACKDATA::MP_COST},
    {9, &ATTACKDATA::HP_COST},
    {10, &ATTACKDATA::MONEY_COST},
    {11, &ATTACKDATA::EXTRA_DAMAGE},
    {16, &ATTACKDATA::ATTACK_DELAY},
    {319, &ATTACKDATA::TURN_DELAY},
    {320, &ATTACKDATA::DRAMATIC_PAUSE},
    {17, &ATTACKDATA::HITS},
    {18, &ATTACKDATA::TARG_STAT},
    {19, &ATTACKDATA::PREFER_TARG},
    {100, &ATTACKDATA::PREFER_TARG_STAT},
    {36, &ATTACKDATA::CAPTION_TIME},
    {57, &ATTACKDATA::CAPTION_DELAY},
    {99, &ATTACKDATA::SOUND_EFFECT},
    {117, &ATTACKDATA::LEARN_SOUND_EFFECT},
    {323, &ATTACKDATA::BASE_ACC_STAT},
    {324, &ATTACKDATA::BASE_DOG_STAT},
    {kRandomizationWord, &ATTACKDATA::RANDOMIZATION},
    {338, &ATTACKDATA::DAMAGE_COLOR},
};

struct FloatWord {
    int32_t word;
    float ATTACKDATA::*field;
};

// Each float takes two words, which is why the start words are two apart: ACC_MULT uses 325-326,
// and ABSORB_RATE uses 335-336, just before the randomization at 337.
constexpr FloatWord kFloatWords[] = {
    {325, &ATTACKDATA::ACC_MULT},
    {327, &ATTACKDATA::DOG_MULT},
    {329, &ATTACKDATA::ATK_MULT},
    {331, &ATTACKDATA::DEF_MULT},
    {kAimExtraWord, &ATTACKDATA::AIM_EXTRA},
    {335, &ATTACKDATA::ABSORB_RATE},
};

// The multipliers the blank attack and old data get as 1.0 (AIM_EXTRA is
// not one of them).
constexpr int32_t kUnitMultiplierWords[] = {325, 327, 329, 331, 335};

struct FlagBit {
    int32_t set;  // the word the bit set starts at
    int32_t bit;
    int32_t ATTACKDATA::*field;
};

// The gap in set A between bits 4 and 49 is in use: 5-20 are elemental damage, 21-36 the old
// elemental failure bits, 37-44 the enemy slots and 45-48 the hero slots. A new flag must not be
// put there.
constexpr FlagBit kFlagBits[] = {
    {kSetA, 0, &ATTACKDATA::CURE_INSTEAD_OF_HARM},
    {kSetA, 1, &ATTACKDATA::DIVIDE_SPREAD_DAMAGE},
    {kSetA, 2, &ATTACKDATA::ABSORB_DAMAGE},
    {kSetA, 3, &ATTACKDATA::UNREVERSABLE_PICTURE},
    {kSetA, 4, &ATTACKDATA::CAN_STEAL_ITEM},
    {kSetA, 49, &ATTACKDATA::IGNORE_EXTRA_HITS},
    {kSetA, 50, &ATTACKDATA::ERASE_REWARDS},
    {kSetA, 51, &ATTACKDATA::SHOW_DAMAGE_WITHOUT_INFLICTING},
    {kSetA, 52, &ATTACKDATA::STORE_TARG},
    {kSetA, 53, &ATTACKDATA::DELETE_STORED_TARGS},
    {kSetA, 54, &ATTACKDATA::AUTOMATIC_TARG},
    {kSetA, 55, &ATTACKDATA::SHOW_NAME},
    {kSetA, 56, &ATTACKDATA::DO_NOT_DISPLAY_DAMAGE},
    {kSetA, 57, &ATTACKDATA::RESET_TARG_STAT_BEFORE_HIT},
    {kSetA, 58, &ATTACKDATA::ALLOW_CURE_TO_EXCEED_MAXIMUM},
    {kSetA, 59, &ATTACKDATA::USEABLE_OUTSIDE_BATTLE},
    {kSetA, 60, &ATTACKDATA::OBSOLETE_DAMAGE_MP},
    {kSetA, 61, &ATTACKDATA::DO_NOT_RANDOMIZE},
    {kSetA, 62, &ATTACKDATA::DAMAGE_CAN_BE_ZERO},
    {kSetA, 63, &ATTACKDATA::FORCE_RUN},
    {kSetB, 0, &ATTACKDATA::MUTABLE},
    {kSetB, 1, &ATTACKDATA::FAIL_IF_TARG_POISON},
    {kSetB, 2, &ATTACKDATA::FAIL_IF_TARG_REGEN},
    {kSetB, 3, &ATTACKDATA::FAIL_IF_TARG_STUN},
    {kSetB, 4, &ATTACKDATA::FAIL_IF_TARG_MUTE},
    {kSetB, 5, &ATTACKDATA::PERCENT_DAMAGE_NOT_SET},
    {kSetB, 6, &ATTACKDATA::CHECK_COSTS_AS_WEAPON},
    {kSetB, 7, &ATTACKDATA::NO_CHAIN_ON_FAILURE},
    {kSetB, 8, &ATTACKDATA::RESET_POISON},
    {kSetB, 9, &ATTACKDATA::RESET_REGEN},
    {kSetB, 10, &ATTACKDATA::RESET_STUN},
    {kSetB, 11, &ATTACKDATA::RESET_MUTE},
    {kSetB, 12, &ATTACKDATA::CANCEL_TARGETS_ATTACK},
    {kSetB, 13, &ATTACKDATA::NOT_CANCELLABLE_BY_ATTACKS},
    {kSetB, 14, &ATTACKDATA::NO_SPAWN_ON_ATTACK},
    {kSetB, 15, &ATTACKDATA::NO_SPAWN_ON_KILL},
    {kSetB, 16, &ATTACKDATA::CHECK_COSTS_AS_ITEM},
    {kSetB, 17, &ATTACKDATA::RECHECK_COSTS_AFTER_DELAY},
    {kSetB, 18, &ATTACKDATA::TARG_DOES_NOT_FLINCH},
    {kSetB, 19, &ATTACKDATA::DO_NOT_EXCEED_TARG_STAT},
    {kSetB, 20, &ATTACKDATA::NONBLOCKING},
    {kSetB, 21, &ATTACKDATA::FORCE_VICTORY},
    {kSetB, 22, &ATTACKDATA::FORCE_BATTLE_EXIT},
    {kSetB, 23, &ATTACKDATA::NEVER_TRIGGER_ELEMENTAL_COUNTERATTACKS},
    {kSetB, 24, &ATTACKDATA::POISON_IS_NEGATIVE_REGEN},
};

int32_t flag(std::span<const int32_t> buf, int32_t set, int32_t bit) {
    return to_flag(rec_bit(buf, set, bit));
}

}  // namespace

// DIMBINSIZE gives the last index of the second record, hence 41 and not 40: a 301-word record has
// last index 300, and 40 + 301 makes 341 words.
int32_t attack_record_words() {
    return 41 + DIMBINSIZE(0);
}

std::vector<int32_t> attack_record_buffer() {
    return std::vector<int32_t>(static_cast<size_t>(attack_record_words()), 0);
}

// ---- The joined record ------------------------------------------------------------------

void LOADOLDATTACKDATA(std::span<int32_t> buf, int32_t index) {
    // The span is cut to what the buffer has, because asking first() for more than its size is
    // undefined; a shorter buffer just receives fewer words.
    LOADRECORD(buf.first(std::min<size_t>(buf.size(), kOldWords)), dt6_lump(), kOldWords, index);
}

void SAVEOLDATTACKDATA(std::span<const int32_t> buf, int32_t index) {
    STORERECORD(buf.first(std::min<size_t>(buf.size(), kOldWords)), dt6_lump(), kOldWords, index);
}

void LOADNEWATTACKDATA(std::span<int32_t> array, int32_t index) {
    // GETBINSIZE counts bytes in the game's own records, which may be shorter or longer than this
    // engine's, so the stride has to come from here.
    const int32_t words = GETBINSIZE(0) / 2;
    // With no second record the array is left untouched, not zeroed.
    if (words <= 0) return;
    LOADRECORD(array, attack_bin(), words, index);
}

void SAVENEWATTACKDATA(std::span<const int32_t> array, int32_t index) {
    const int32_t words = GETBINSIZE(0) / 2;
    if (words <= 0) return;
    STORERECORD(array, attack_bin(), words, index);
}

void LOADATTACKDATA(std::span<int32_t> buf, int32_t index) {
    if (refuse_negative("loadattackdata", index)) {
        std::fill(buf.begin(), buf.end(), 0);
        return;
    }
    LOADOLDATTACKDATA(buf, index);
    const int32_t words = GETBINSIZE(0) / 2;
    // Without an extension, words 40 and up keep what the caller had in them, so the buffer should
    // come in zeroed, as attack_record_buffer returns it.
    if (words < 1 || buf.size() <= static_cast<size_t>(kOldWords)) return;
    std::vector<int32_t> extension(static_cast<size_t>(words), 0);
    LOADNEWATTACKDATA(extension, index);
    // Copies only what both sides have. A 100-word extension fills words 40-139 of a 341-word
    // buffer and leaves 140-340 alone; an extension longer than the buffer loses its tail.
    const size_t n = std::min(extension.size(), buf.size() - kOldWords);
    std::copy_n(extension.begin(), n, buf.begin() + kOldWords);
}

void LOADATTACKDATA(ATTACKDATA& atk, int32_t index) {
    std::vector<int32_t> buf = attack_record_buffer();
    // The vector converts to a span, so this picks the raw overload and does not call itself.
    LOADATTACKDATA(buf, index);
    CONVERTATTACKDATA(buf, atk);
    // CONVERTATTACKDATA does not set ID, so it is filled in here. A refused negative index still
    // arrives in ID, with the fields converted from zeros.
    atk.ID = index;
}

void SAVEATTACKDATA(std::span<const int32_t> buf, int32_t index) {
    if (refuse_negative("saveattackdata", index)) return;
    SAVEOLDATTACKDATA(buf, index);
    // Sized by this engine's record, while SAVENEWATTACKDATA writes at the game's record length;
    // the two sizes can differ.
    std::vector<int32_t> extension(static_cast<size_t>(CURBINSIZE(0) / 2), 0);
    for (size_t i = 0; i < extension.size(); ++i)
        extension[i] = word_at(buf, kOldWords + static_cast<int64_t>(i));
    SAVENEWATTACKDATA(extension, index);
}

// ---- Conversion --------------------------------------------------------------------------

void CONVERTATTACKDATA(std::span<const int32_t> buf, ATTACKDATA& atk) {
    const int32_t elements = elements_in_use();
    atk.NAME = READBADBINSTRING(buf, 24, 10, 1);
    atk.DESCRIPTION = READBINSTRING(buf, 73, 38);
    for (const PlainWord& p : kPlainWords) atk.*p.field = word_at(buf, p.word);
    atk.ATTACKER_ANIM = static_cast<ATTACKERANIMATION>(word_at(buf, 14));
    atk.ATTACK_ANIM = static_cast<ATTACKANIMATION>(word_at(buf, 15));
    atk.CAPTION = READBINSTRING(buf, 37, 38);

    for (int32_t i = 0; i < 2; ++i) {
        // Two groups of three words, 59-61 and 62-64, ending just before bit set B at 65.
        atk.TAGSET[i].TAG = word_at(buf, 59 + 3 * i);
        atk.TAGSET[i].CONDITION = static_cast<ATTACKTAGCONDITIONENUM>(word_at(buf, 60 + 3 * i));
        atk.TAGSET[i].TAGCHECK = word_at(buf, 61 + 3 * i);
    }
    for (int32_t i = 0; i < 3; ++i) {
        // Three pairs of ID and number in words 93-98.
        atk.ITEM[i].ID = word_at(buf, 93 + 2 * i);
        atk.ITEM[i].NUMBER = word_at(buf, 94 + 2 * i);
    }

    // Without the fix bit, the words from 121 on are not read, and the conditions are derived from
    // the old bits in set A instead.
    const bool new_fails = GETFIXBIT(kFixAttackElementFails) != NO;
    for (int32_t k = 0; k < elements; ++k) {
        if (new_fails)
            DESERATTACKELEMENTCOND(atk.ELEMENTAL_FAIL_CONDS[k], buf, kFailCondsWord + 3 * k);
        else
            LOADOLDATTACKELEMENTALFAIL(atk.ELEMENTAL_FAIL_CONDS[k], buf, k);
    }

    // Stored one higher than the enemy number, so a zeroed record gives -1, and a stored 5 means
    // enemy 4.
    atk.TRANSMOG.ENEMY = word_at(buf, 118) - 1;
    atk.TRANSMOG.HP_RULE = static_cast<TRANSMOGSTATSRULE>(word_at(buf, 119));
    atk.TRANSMOG.OTHER_STATS_RULE = static_cast<TRANSMOGSTATSRULE>(word_at(buf, 120));
    atk.TRANSMOG.REWARDS_RULE = word_at(buf, 339);

    // The defaults come first because the block below runs only when the picture word is at least
    // 1. That word is also stored one higher, so 3 gives picture 2, while the palette is taken as
    // it is.
    atk.OVERRIDE_WEP_PIC = NO;
    atk.WEP_PICTURE = -1;
    atk.WEP_PAL = -1;
    if (word_at(buf, kWeaponPicWord) >= 1) {
        atk.OVERRIDE_WEP_PIC = YES;
        atk.WEP_PICTURE = word_at(buf, kWeaponPicWord) - 1;
        atk.WEP_PAL = word_at(buf, kWeaponPalWord);
        for (int32_t k = 0; k < 2; ++k)
            atk.WEP_HANDLE[k] = XYPAIR(word_at(buf, kWeaponHandleWord + 2 * k),
                                       word_at(buf, kWeaponHandleWord + 2 * k + 1));
    }

    for (const FloatWord& f : kFloatWords) atk.*f.field = DESERSINGLE(buf, f.word);
    atk.COUNTERATTACK_PROVOKE = static_cast<COUNTERPROKEENUM>(word_at(buf, 340));

    LOADATTACKCHAIN(atk.CHAIN, buf, 12, 13, 101, 102, 103, 104);
    // In this chain and the next the mode word comes before the rate word in the record, so 107,
    // 106 and 113, 112 are in the right order for the parameters.
    LOADATTACKCHAIN(atk.ELSECHAIN, buf, 105, 107, 106, 108, 109, 110);
    LOADATTACKCHAIN(atk.INSTEAD, buf, 111, 113, 112, 114, 115, 116);

    // Must run before the multiplier step at the end, which reads DO_NOT_RANDOMIZE.
    for (const FlagBit& f : kFlagBits) atk.*f.field = flag(buf, f.set, f.bit);
    for (int32_t k = 0; k < std::min(16, elements); ++k)
        atk.ELEMENTAL_DAMAGE[k] = flag(buf, kSetA, 5 + k);
    // Elements from 16 on did not fit in set A. Element 16 uses bit 80 of set B, which is bit 0 of
    // word 70, and element 63 uses bit 127, the last before the description.
    for (int32_t k = 16; k < elements; ++k) atk.ELEMENTAL_DAMAGE[k] = flag(buf, kSetB, 64 + k);
    for (int32_t k = 0; k < 8; ++k) atk.CANNOT_TARGET_ENEMY_SLOT[k] = flag(buf, kSetA, 37 + k);
    for (int32_t k = 0; k < 4; ++k) atk.CANNOT_TARGET_HERO_SLOT[k] = flag(buf, kSetA, 45 + k);

    // Data from before the aim and damage multipliers: what the battle
    // math did then.
    if (GETFIXBIT(kFixAttackMultipliers) == NO) {
        // Replaces what the tables read from the record, so it has to stay after those loops.
        // RANDOMIZATION becomes 0 with DO_NOT_RANDOMIZE set and 20 without it.
        atk.RANDOMIZATION = atk.DO_NOT_RANDOMIZE ? 0 : 20;
        atk.ACC_MULT = atk.DOG_MULT = atk.ATK_MULT = atk.DEF_MULT = atk.ABSORB_RATE = 1.0f;
    }
}

void LOADATTACKCHAIN(ATTACKDATACHAIN& ch, std::span<const int32_t> buf, int32_t atk_id_word,
                     int32_t rate_word, int32_t mode_word, int32_t val1_word, int32_t val2_word,
                     int32_t bits_word) {
    ch.ATK_ID = word_at(buf, atk_id_word);
    ch.RATE = word_at(buf, rate_word);
    ch.MODE = word_at(buf, mode_word);
    ch.VAL1 = word_at(buf, val1_word);
    ch.VAL2 = word_at(buf, val2_word);
    // Each chain has a bits word of its own (104, 110 or 116), so the flags are numbered from 0 in
    // all three.
    ch.MUST_KNOW = flag(buf, bits_word, 0);
    ch.NO_DELAY = flag(buf, bits_word, 1);
    ch.NONBLOCKING = flag(buf, bits_word, 2);
    ch.DONT_RETARGET = flag(buf, bits_word, 3);
    ch.INVERT_CONDITION = flag(buf, bits_word, 4);
}

void LOADOLDATTACKELEMENTALFAIL(ATTACKELEMENTCONDITION& cond, std::span<const int32_t> buf,
                                int32_t element) {
    cond.COMP = 0;
    // Only sixteen old bits exist, so later elements get no condition. Element 3 has bit 24,
    // giving COMP 3, and element 9 has bit 30, giving COMP 5. When COMP is 0, VALUE may be left
    // over from before and means nothing.
    if (element < 0 || element >= 16 || !rec_bit(buf, kSetA, 21 + element)) return;
    // The old bit meant "fails against a target weak to it" for the first
    // eight elements and "strong against it" for the next eight.
    cond.COMP = element < 8 ? 3 : 5;
    cond.VALUE = 1.0f;
}

void DESERATTACKELEMENTCOND(ATTACKELEMENTCONDITION& cond, std::span<const int32_t> buf, int32_t w) {
    cond.COMP = word_at(buf, w);
    cond.VALUE = DESERSINGLE(buf, w + 1);
}

// Must keep the same layout as DESERATTACKELEMENTCOND. Element 2 starts at word 127, with COMP
// there and VALUE in 128-129.
void SERATTACKELEMENTCOND(const ATTACKELEMENTCONDITION& cond, std::span<int32_t> buf, int32_t w) {
    set_word(buf, w, cond.COMP);
    SERSINGLE(buf, w + 1, cond.VALUE);
}

// ---- The blank attack --------------------------------------------------------------------

void INITATTACKDATA(std::span<int32_t> buf) {
    std::fill(buf.begin(), buf.end(), 0);
    // Zero would not do as the blank palette: -1 is also what CONVERTATTACKDATA gives WEP_PAL when
    // no weapon picture overrides.
    set_word(buf, 1, -1);
    set_word(buf, kWeaponPalWord, -1);
    // With the bit clear these words can stay 0, because CONVERTATTACKDATA then supplies the same
    // 20 and 1.0 itself; the converted blank attack comes out alike in both cases.
    if (GETFIXBIT(kFixAttackMultipliers) != NO) {
        set_word(buf, kRandomizationWord, 20);
        for (int32_t w : kUnitMultiplierWords) SERSINGLE(buf, w, 1.0f);
    }
}

void INITATTACKDATA(ATTACKDATA& atk) {
    // Going through the raw form keeps the two blank attacks in step. Members the conversion
    // skips, such as the weapon handles, keep their old contents.
    std::vector<int32_t> buf = attack_record_buffer();
    INITATTACKDATA(buf);
    CONVERTATTACKDATA(buf, atk);
}

// ---- Non-elemental elements ------------------------------------------------------------------

void LOAD_NON_ELEMENTAL_ELEMENTS(std::span<int32_t> elements) {
    // Clears the whole span first, so elements the document does not mention end up NO and not
    // whatever the caller had there.
    std::fill(elements.begin(), elements.end(), NO);
    // A missing node is created, so reading can add an empty "elementals" node to the general
    // document.
    RELOAD::NODE* node = RELOAD::GETORCREATECHILD(GET_GENERAL_RELD(), "elementals");
    // The children have to be loaded before walk_children goes through them.
    RELOAD::LOADNODE(node, true);
    // The result tells walk_children whether the name was recognised.
    const auto read = [&](RELOAD::NODE* ch, std::string_view name) {
        if (name != "element") return false;
        // Kept at 64 bits until the range checks are done, so a huge number cannot be narrowed
        // into a valid index.
        const int64_t e = RELOAD::GETINTEGER(ch);
        // A number that is negative, at least MAX_ELEMENTS or past the span is skipped, yet the
        // node still counts as recognised.
        if (e >= 0 && e < MAX_ELEMENTS && e < static_cast<int64_t>(elements.size()) &&
            RELOAD::GETCHILDNODEINT(ch, "non_elemental") != 0)
            elements[static_cast<size_t>(e)] = YES;
        return true;
    };
    walk_children(node, "load_non_elemental_elements", read);
}
