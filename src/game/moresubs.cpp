/*
 * Answers and changes tags, gives the safe margin, and counts and words the play time. Tag calls
 * without a bitset go through is_onetime, which chooses between TAG and ONETIME, and then share
 * istag_ref and settag_ref with the calls that bring their own bitset. PLAYTIMER adds to the time
 * words in GEN and remembers between calls the last clock second it counted, so it has to be
 * called regularly during play. PLAYTIME only words the counts it is given and reads none of that
 * state.
 */
#include "game/moresubs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/array.h"
#include "foundation/common.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/yetmore2.h"
#include "gamedata/gamestrings.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "graphics/allmodex.h"
#include "gamedata/levels.h"
#include "gamedata/general_reld.h"
#include "gamedata/mapseams.h"
#include "graphics/platform.h"
#include "storage/reload.h"

// ---- Tags ----------------------------------------------------------------------------------

namespace {

int64_t magnitude(int64_t t) {
    return t < 0 ? -t : t;
}

// A word holds 16 tags although its type is 32 bits wide, so 10 words make 160 bits.
int64_t bitset_bits(size_t words) {
    return static_cast<int64_t>(words) * 16;
}

// The reference a tag number has in ONETIME, or the number itself in TAG.
bool is_onetime(int64_t tag, int64_t& ref) {
    const int64_t maxtag = MAX_TAG();
    if (magnitude(tag) <= maxtag) {
        ref = tag;
        return false;
    }
    // The constants keep their meaning after the shift. With MAX_TAG 999, tag -1002 becomes -2,
    // 1001 becomes 1 and is always off, and 1000 becomes 0 and gives the default.
    ref = tag - (maxtag + 1) * (tag < 0 ? -1 : 1);
    return true;
}

int32_t istag_ref(std::span<const int32_t> bitset, int64_t tag, int32_t deflt) {
    if (tag == 0) return deflt;
    if (tag == 1) return NO;
    if (tag == -1) return YES;
    const int64_t bit = magnitude(tag);
    // Compared in 64 bits before the cast below, so a magnitude beyond int32_t never reaches
    // READBIT.
    if (bit >= bitset_bits(bitset.size())) return deflt;
    const bool set = READBIT(bitset, 0, static_cast<int32_t>(bit)) != 0;
    // The answer is YES when the wanted state matches the bit: tag -5 with bit 5 clear compares
    // false with false and gives YES.
    return (tag > 0) == set ? YES : NO;
}

void write_bit(std::span<int32_t> bitset, int64_t bit, int32_t value) {
    if (bit >= bitset_bits(bitset.size())) {
        // SETBIT's own report, with the number as it was asked for.
        debugc(errBug, ("setbit overflow: ub " + std::to_string(int64_t(bitset.size()) - 1) +
                        ", wordnum 0, bitnum " + std::to_string(bit) + ", v " + std::to_string(value))
                           .c_str());
        return;
    }
    SETBIT(bitset, 0, static_cast<int32_t>(bit), value);
}

void settag_ref(std::span<int32_t> bitset, int64_t tag, int32_t value) {
    // Tag -7 with 4444 clears bit 7, while tag -7 with value 1 sets it. The tests against 1 and -1
    // here and below keep the constants from being written.
    if (value == 4444) {
        if (tag < -1) write_bit(bitset, -tag, 0);
        if (tag > 1) write_bit(bitset, tag, 1);
        return;
    }
    if (magnitude(tag) > 1) write_bit(bitset, magnitude(tag), value != 0 ? 1 : 0);
}

}  // namespace

int32_t ISTAG(std::span<const int32_t> bitset, int32_t tag, int32_t deflt) {
    return istag_ref(bitset, tag, deflt);
}

int32_t ISTAG(int32_t tag, int32_t deflt) {
    int64_t ref;
    if (is_onetime(tag, ref)) return istag_ref(ONETIME, ref, deflt);
    return istag_ref(TAG, ref, deflt);
}

void SETTAG(std::span<int32_t> bitset, int32_t tag, int32_t value) {
    settag_ref(bitset, tag, value);
}

void SETTAG(int32_t tag, int32_t value) {
    int64_t ref;
    if (is_onetime(tag, ref)) {
        settag_ref(ONETIME, ref, value);
    } else {
        settag_ref(TAG, ref, value);
    }
}

void install_tag_hooks() {
    // Passes NO as the default, so a tag of 0 reads as false through this hook.
    mapdata_hooks.istag = [](int32_t tag) { return ISTAG(tag, NO) != NO; };
}

// ---- Safe-zone margin ----------------------------------------------------------------------

int32_t DEFAULT_MARGIN() {
    return RUNNING_ON_CONSOLE() ? 8 : 0;
}

int32_t DEFAULT_MARGIN_FOR_GAME() {
    RELOAD::NODE* margin =
        RELOAD::GETCHILDBYNAME(RELOAD::GETCHILDBYNAME(GET_GENERAL_RELD(), "console_options"), "safe_margin");
    if (!margin) return DEFAULT_MARGIN();
    // Only fitted into 32 bits; a negative or very large margin in the data is returned as it
    // stands.
    return static_cast<int32_t>(std::clamp<int64_t>(RELOAD::GETINTEGER(margin), INT32_MIN, INT32_MAX));
}

// ---- Play time -----------------------------------------------------------------------------

double (*playtime_clock)() = real_timer;

namespace {
// Kept for the whole run of the program and not saved, so the time between two sessions is not
// counted.
double last_counted_second = 0;
// Days of play stop here.
constexpr int64_t MAX_PLAYTIME_DAYS = 32767;
}

void PLAYTIMER() {
    const double now = playtime_clock();
    // The second test covers a clock that has jumped back by more than an hour and starts counting
    // from its new time. After a smaller step back, nothing is counted until the clock has caught
    // up.
    if (now >= last_counted_second + 1.0 || last_counted_second > now + 3600.0) {
        // Rounding down keeps counting in step with whole seconds: a call at 12.9 stores 12, so
        // the next second counts from 13.0 on. Storing 12.9 would lose a little time with every
        // late call. A gap of 5 seconds still counts as one.
        last_counted_second = std::floor(now);
        // A save or a script may leave any value in these words: each unit
        // carries by division, so that any of them costs one step, and the
        // keep-alive file is refreshed once for any carry of hours.
        int64_t seconds = int64_t{GEN[genSeconds]} + 1;
        int64_t minutes = GEN[genMinutes];
        int64_t hours = GEN[genHours];
        // Example of the carry: a seconds word of 3699 becomes 3700, which leaves 40 seconds and
        // adds 61 minutes; from 0 minutes that leaves 1 minute and adds 1 hour.
        if (seconds >= 60) {
            minutes += seconds / 60;
            seconds %= 60;
        }
        if (minutes >= 60) {
            hours += minutes / 60;
            minutes %= 60;
            REFRESH_KEEPALIVE_FILE();
        }
        if (hours >= 24) {
            const int64_t days = GEN[genDays];
            // At the limit the days stay put, but the hours below still wrap at 24.
            if (days < MAX_PLAYTIME_DAYS)
                GEN[genDays] = static_cast<int32_t>(std::min(days + hours / 24, MAX_PLAYTIME_DAYS));
            hours %= 24;
        }
        GEN[genSeconds] = static_cast<int32_t>(seconds);
        GEN[genMinutes] = clamp_to_int32(minutes);
        GEN[genHours] = clamp_to_int32(hours);
    }
    // Outside the once-a-second branch, so it is tested on every call. AUTOSNAP of 0 or less turns
    // it off and also keeps zero out of the division.
    if (AUTOSNAP >= 1 && GET_TICKCOUNT() % AUTOSNAP == 0) WRITE_CHECKPOINT();
}

std::string PLAYTIME(int32_t days, int32_t hours, int32_t minutes) {
    struct Unit {
        int32_t count, singular, plural;
        const char *one, *many;
    };
    // The number pairs pick the singular and plural texts among the global strings; the words
    // beside them are the defaults.
    const Unit units[] = {{days, 154, 155, "day", "days"},
                          {hours, 156, 157, "hour", "hours"},
                          {minutes, 158, 159, "minute", "minutes"}};
    std::string text;
    // Counts of 0 or less add nothing, so three of them give an empty string. Each part ends in a
    // space, also the last one.
    for (const Unit& u : units) {
        if (u.count == 1) text += "1 " + READGLOBALSTRING(u.singular, u.one, 10) + " ";
        if (u.count >= 2) text += std::to_string(u.count) + " " + READGLOBALSTRING(u.plural, u.many, 10) + " ";
    }
    return text;
}
