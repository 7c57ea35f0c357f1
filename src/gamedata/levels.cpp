/*
 * Works out experience and stat curves, caches the tags that definitions set, and stores where the
 * four heroes stand in battle. Both experience functions walk one shared curve class and stop
 * early once its values repeat. LOAD_SPECIAL_TAG_CACHES fills HEROTAGS and ITEMTAGS, and the two
 * tag queries read only those, so they answer from the last rebuild and find nothing before the
 * first. Loading and saving a formation keep no state between calls: they open heroform.reld, work
 * on its tree and free it.
 */
#include "gamedata/levels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/loading.h"
#include "gamedata/opengame.h"
#include "gamedata/records_internal.h"
#include "storage/reloadext.h"

using namespace RELOAD;
using gamedata_detail::walk_children;

std::vector<HEROTAGSCACHE> HEROTAGS;
std::vector<ITEMDEFTAGS> ITEMTAGS;

namespace {

constexpr int32_t kExpLimit = 1000000;

// Experience per level, level by level from 1. The sequence settles on a
// fixed point (or a pair it alternates between) long before the limits of
// a level number, so walking it stops there.
class ExpCurve {
  public:
    explicit ExpCurve(double increment) : inc_(increment) {}
    // Advances to the next level and gives its experience.
    int32_t next() {
        ++level_;
        // Level 1 costs 30, and a later level takes the value worked out by the call before. With
        // an increment of 0.2 the values run 30, 41, 54, 70: 54 * 1.2 + 5 is 69.8, rounded to 70.
        const int32_t v = level_ == 1 ? 30 : upcoming_;
        before_ = cur_;
        cur_ = v;
        // Worked out once a level: the fixed-point tests read it too.
        upcoming_ = step(cur_);
        return v;
    }
    int32_t current() const { return cur_; }
    int32_t previous() const { return before_; }
    int32_t level() const { return level_; }
    // The next value is the current one again, or the previous one.
    bool fixed() const { return level_ >= 2 && upcoming_ == cur_; }
    // Waits for level 2, because at level 1 before_ still holds the starting 0, which is no
    // level's cost. An increment of -2 alternates from the start: 30, -25, 30, -25.
    bool alternating() const { return level_ >= 2 && upcoming_ == before_; }

  private:
    // A hero record's curve may be NaN or infinite. Saturating, a step past
    // the 32-bit range costs the limit instead of the most negative number.
    int32_t step(int32_t v) const {
        return std::min(round_to_int32_saturating(v * (1 + inc_) + 5), kExpLimit);
    }
    double inc_;
    int32_t level_ = 0, cur_ = 0, before_ = 0, upcoming_ = 0;
};

std::string heroform_reld() {
    return workingdir_file("heroform.reld");
}

int32_t tag_magnitude(int32_t tag) {
    // Widened to 64 bits before the absolute value, because -2147483648 has no positive 32-bit
    // counterpart; it comes out as 2147483647.
    return static_cast<int32_t>(std::min<int64_t>(std::llabs(int64_t{tag}), INT32_MAX));
}

// Calls place(text) for every automatic use of tag t, in the order the
// description lists them.
template <class F>
void each_autoset_place(int32_t t, F&& place) {
    // Bounded by the cache as well as by GEN, whose last hero number may have changed since the
    // cache was built.
    const int32_t heroes = std::min(static_cast<int32_t>(HEROTAGS.size()) - 1, GEN[genLastHero]);
    for (int32_t i = 0; i <= heroes; ++i) {
        const HEROTAGSCACHE& h = HEROTAGS[i];
        const std::string hero = "Hero " + std::to_string(i);
        if (h.HAVE_TAG == t) place(hero + " in party tag\n");
        if (h.ALIVE_TAG == t) place(hero + " is alive tag\n");
        if (h.LEADER_TAG == t) place(hero + " is leader tag\n");
        if (h.ACTIVE_TAG == t) place(hero + " in active party tag\n");
        for (int32_t j = 0; j < array_length(h.CHECKS); ++j) {
            const TAGRANGECHECK& c = h.CHECKS[j];
            if (c.TAG != t) continue;
            const std::string kind =
                c.KIND == LEVEL ? "level" : "?\?\?(" + std::to_string(c.KIND) + ")";
            place(hero + " " + kind + " check " + std::to_string(j) + "\n");
        }
    }
    const int32_t items = std::min(static_cast<int32_t>(ITEMTAGS.size()) - 1, GEN[genLastItem]);
    for (int32_t i = 0; i <= items; ++i) {
        const ITEMDEFTAGS& it = ITEMTAGS[i];
        const std::string item = "Item " + std::to_string(i);
        if (it.HAVE_TAG == t) place(item + " have tag\n");
        if (it.IN_INVENTORY_TAG == t) place(item + " in inventory tag\n");
        if (it.IS_EQUIPPED_TAG == t) place(item + " is equipped tag\n");
        if (it.IS_ACTIVELY_EQUIPPED_TAG == t) place(item + " equipped by active hero tag\n");
    }
}

}  // namespace

// ---- Levels ----------------------------------------------------------------------------

int32_t EXPTOLEVEL(int32_t level, double increment) {
    if (level == 0) return 0;
    if (level < 0) return 30;
    ExpCurve curve(increment);
    // Once the values alternate, an even distance to the wanted level lands on the current value
    // and an odd one on the previous. For level 5 at increment -2 the walk stops at level 2 with
    // current -25 and previous 30; the distance 3 is odd, so the answer is 30.
    while (curve.level() < level) {
        if (curve.fixed()) return curve.current();
        if (curve.alternating())
            return (level - curve.level()) % 2 == 0 ? curve.current() : curve.previous();
        curve.next();
    }
    return curve.current();
}

int32_t TOTAL_EXP_TO_LEVEL(int32_t level, double increment) {
    if (level < 1) return 0;
    ExpCurve curve(increment);
    int64_t total = 0;
    while (curve.level() < level) {
        const int64_t rest = level - curve.level();
        if (curve.fixed()) {
            total += rest * curve.current();
            break;
        }
        // The next level costs the previous value again, so the extra level of an odd rest counts
        // as previous. For level 5 at increment -2: 30 - 25 so far, rest 3, then 2 * 30 + 1 * -25,
        // giving 40 in all.
        if (curve.alternating()) {
            total += (rest + 1) / 2 * curve.previous() + rest / 2 * curve.current();
            break;
        }
        total += curve.next();
    }
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

int32_t CURRENT_MAX_LEVEL() {
    return std::min(GEN[genLevelCap], GEN[genMaxLevel]);
}

int32_t ATLEVEL(int32_t level, int32_t lo, int32_t hi) {
    if (level < 0) return 0;
    // At level 99 the level factor is 99 * (1.98 + 0.8) = 275.22, which the division brings to
    // almost exactly 1; level 0 leaves lo. For lo 10 and hi 100, level 50 gives 90 * 90 / 275.222
    // + 10.1, about 39.53, rounded to 40.
    const double l = level;
    // Held to the 32-bit range: a script may set any level.
    const double v = l * (l / 50 + 0.8) * ((static_cast<double>(hi) - lo) / 275.222) + lo + 0.1;
    return round_to_int32_saturating(v);
}

double ATLEVEL_QUADRATIC(double level, double lo, double hi, double midpoint) {
    if (level < 0) return 0.0;
    if (GEN[genMaxLevel] <= 0) return hi;
    // k makes the parabola pass through 0, midpoint and 1 at x = 0, 0.5 and 1; a midpoint of 0.5
    // gives a straight line. With midpoint 0.3, lo 0 and hi 100, k is 0.2 and half the maximum
    // level gives 100 * (0.1 + 0.2) + 0.1 = 30.1.
    const double k = 4 * midpoint - 1;
    const double x = level / GEN[genMaxLevel];
    return lo + (hi - lo) * (k * x + (1 - k) * x * x) + 0.1;
}

int32_t MAX_TAG() {
    return PREFBIT(prefTagLimit15999) != NO ? 15999 : 999;
}

double IDEAL_TICKS_PER_SECOND() {
    return 18.3;
}

// ---- Automatic tags -------------------------------------------------------------------------

void TAGRANGECHECK_COPYCONSTR_FUNC(void* dest, const void* src) {
    std::memcpy(dest, src, sizeof(TAGRANGECHECK));
}

void* TAGRANGECHECK_COPY(const void* elem) {
    auto* box = static_cast<TAGRANGECHECK*>(std::malloc(sizeof(TAGRANGECHECK)));
    if (box) std::memcpy(box, elem, sizeof(TAGRANGECHECK));
    return box;
}

void TAGRANGECHECK_DELETE(void* box) {
    std::free(box);
}

int TAGRANGECHECK_COMPARE_FUNC(const void* a, const void* b) {
    // Zero means equal; the sign follows the bytes in memory and not the field values, so on a
    // little-endian machine 256 sorts before 1.
    return std::memcmp(a, b, sizeof(TAGRANGECHECK));
}

// Four 32-bit fields fill 16 bytes exactly, leaving no padding whose stray contents could make
// equal elements compare unequal.
static_assert(sizeof(TAGRANGECHECK) == 16, "TAGRANGECHECK is four 32-bit fields");

const typetable type_tbl_TagRangeCheck = {sizeof(TAGRANGECHECK),
                                          PASS_BYVAL,
                                          nullptr,
                                          TAGRANGECHECK_COPYCONSTR_FUNC,
                                          nullptr,
                                          TAGRANGECHECK_COPY,
                                          TAGRANGECHECK_DELETE,
                                          TAGRANGECHECK_COMPARE_FUNC,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          "TagRangeCheck"};

HEROTAGSCACHE::HEROTAGSCACHE() {
    V_NEW(CHECKS);
}

HEROTAGSCACHE::~HEROTAGSCACHE() {
    v_free(CHECKS);
}

// Fills a vector of its own, since sharing the pointer would make two destructors free the same
// one. HEROTAGS.assign relies on this when it copies one temporary into every slot.
HEROTAGSCACHE::HEROTAGSCACHE(const HEROTAGSCACHE& other)
    : HAVE_TAG(other.HAVE_TAG),
      ALIVE_TAG(other.ALIVE_TAG),
      LEADER_TAG(other.LEADER_TAG),
      ACTIVE_TAG(other.ACTIVE_TAG) {
    V_NEW(CHECKS);
    for (int32_t j = 0; j < array_length(other.CHECKS); ++j) v_append(CHECKS, other.CHECKS[j]);
}

HEROTAGSCACHE& HEROTAGSCACHE::operator=(const HEROTAGSCACHE& other) {
    // Without this test, emptying CHECKS below would also empty the source before its elements are
    // copied.
    if (this == &other) return *this;
    HAVE_TAG = other.HAVE_TAG;
    ALIVE_TAG = other.ALIVE_TAG;
    LEADER_TAG = other.LEADER_TAG;
    ACTIVE_TAG = other.ACTIVE_TAG;
    v_resize(CHECKS, 0);
    for (int32_t j = 0; j < array_length(other.CHECKS); ++j) v_append(CHECKS, other.CHECKS[j]);
    return *this;
}

void LOAD_SPECIAL_TAG_CACHES() {
    // A negative last number gives an empty cache instead of a huge size. assign replaces every
    // entry, so nothing from an earlier game stays.
    HEROTAGS.assign(static_cast<size_t>(std::max(GEN[genLastHero] + 1, 0)), HEROTAGSCACHE());
    HeroReader heroes;
    for (int32_t i = 0; i < static_cast<int32_t>(HEROTAGS.size()); ++i) {
        HERODEF hero;
        heroes.load(hero, i);
        HEROTAGSCACHE& cache = HEROTAGS[i];
        cache.HAVE_TAG = hero.HAVE_TAG;
        cache.ALIVE_TAG = hero.ALIVE_TAG;
        cache.LEADER_TAG = hero.LEADER_TAG;
        cache.ACTIVE_TAG = hero.ACTIVE_TAG;
        v_resize(cache.CHECKS, 0);
        for (const TAGRANGECHECK& c : hero.CHECKS) v_append(cache.CHECKS, c);
    }
    ITEMTAGS.assign(static_cast<size_t>(std::max(GEN[genLastItem] + 1, 0)), ITEMDEFTAGS());
    // One buffer serves all items: LOADITEMDATA zeroes it first, so a record that cannot be read
    // does not inherit the tags of the item before.
    std::vector<int32_t> buf(static_cast<size_t>(DIMBINSIZE(12) + 1), 0);
    for (int32_t i = 0; i < static_cast<int32_t>(ITEMTAGS.size()); ++i) {
        LOADITEMDATA(buf, i);
        ITEM_TAGS_FROM_BUF(ITEMTAGS[i], buf);
    }
}

bool TAG_IS_AUTOSET(int32_t tag) {
    const int32_t t = tag_magnitude(tag);
    // Numbers below 2 must stop here: tag fields in the hero cache default to 0, so a search for
    // tag 0 would match every unused one.
    if (t < 2) return false;
    bool found = false;
    each_autoset_place(t, [&](const std::string&) { found = true; });
    return found;
}

std::string DESCRIBE_TAG_AUTOSET_PLACES(int32_t tag) {
    const int32_t t = tag_magnitude(tag);
    if (t < 2) return "";
    std::string out;
    each_autoset_place(t, [&](const std::string& line) { out += line; });
    return out;
}

// ---- Hero formations ----------------------------------------------------------------------

void DEFAULT_HERO_FORMATION(HEROFORMATION& form) {
    for (int32_t i = 0; i < 4; ++i) {
        form.SLOTS[i].ID = i;
        form.SLOTS[i].POS = XYPAIR(16 + 8 * i, 40 + 20 * i);
    }
}

void LOAD_HERO_FORMATION(HEROFORMATION& form, int32_t formnum) {
    DEFAULT_HERO_FORMATION(form);
    const std::string path = heroform_reld();
    if (!REAL_ISFILE(path)) return;
    DOC* doc = LOADDOCUMENT(path, OPTNODELAY);
    if (!doc) {
        DEBUG("heroform.reld could not be openend, return defaults");
        return;
    }
    if (!DOCUMENTROOT(doc)) SETROOTNODE(doc, CREATENODE(doc, "heroforms"));
    const std::string f = std::to_string(formnum);
    constexpr const char* fn = "load_hero_formation";
    // The callbacks return false for a node name they do not handle and true for one dealt with,
    // even if it was skipped. Should a formation number occur twice, the later positions replace
    // the earlier ones.
    walk_children(DOCUMENTROOT(doc), fn, [&](NODE* formnode, std::string_view name) {
        if (name != "form") return false;
        if (GETINTEGER(formnode) != formnum) return true;
        walk_children(formnode, fn, [&](NODE* slotnode, std::string_view sname) {
            if (sname != "slot") return false;
            const int64_t s = GETINTEGER(slotnode);
            if (s < 0 || s > 3) {
                DEBUG("form " + f + " slot " + std::to_string(s) + " is invalid");
                return true;
            }
            FORMATIONSLOT& slot = form.SLOTS[static_cast<size_t>(s)];
            walk_children(slotnode, fn, [&](NODE* stance, std::string_view stname) {
                if (stname != "stance") return false;
                if (GETINTEGER(stance) != 0) {
                    DEBUG("form " + f + " slot " + std::to_string(s) +
                          " nonzero stance is not allowed (" + GETSTRING(stance) + ")");
                    return true;
                }
                // Marks the position as read from the file. A missing x or y keeps the default:
                // slot 2 with just x = 100 ends at (100, 80).
                slot.ID = -1;
                if (NODE* x = GETCHILDBYNAME(stance, "x"))
                    slot.POS.X = static_cast<int32_t>(GETINTEGER(x));
                if (NODE* y = GETCHILDBYNAME(stance, "y"))
                    slot.POS.Y = static_cast<int32_t>(GETINTEGER(y));
                return true;
            });
            return true;
        });
        return true;
    });
    FREEDOCUMENT(doc);
}

void WRITE_HERO_FORMATION(RELOAD::NODE* node, const HEROFORMATION& form) {
    if (!node) return;
    // Old slots go first, or the new ones would be appended beside them. The slot ID is not
    // stored, only the position.
    FREECHILDREN(node);
    for (int32_t i = 0; i < 4; ++i) {
        NODE* stance = APPENDCHILDNODE(APPENDCHILDNODE(node, "slot", i), "stance", 0);
        SETCHILDNODE(stance, "x", form.SLOTS[i].POS.X);
        SETCHILDNODE(stance, "y", form.SLOTS[i].POS.Y);
    }
}

void SAVE_HERO_FORMATION(const HEROFORMATION& form, int32_t formnum) {
    const std::string path = heroform_reld();
    DOC* doc = LOADDOCUMENT(path, OPTNODELAY);
    if (!doc) {
        DEBUG("heroform doc not found, create it");
        doc = CREATEDOCUMENT();
        if (!doc) return;
    }
    if (!DOCUMENTROOT(doc)) SETROOTNODE(doc, CREATENODE(doc, "heroforms"));
    NODE* root = DOCUMENTROOT(doc);
    bool written = false;
    for (NODE* ch = FIRSTCHILD(root, "form"); ch; ch = NEXTSIBLING(ch, "form")) {
        // Every form with this number is rewritten, duplicates included, since loading lets the
        // last one win.
        if (GETINTEGER(ch) != formnum) continue;
        WRITE_HERO_FORMATION(ch, form);
        written = true;
    }
    if (!written) WRITE_HERO_FORMATION(APPENDCHILDNODE(root, "form", formnum), form);
    SERIALIZEBIN(path, doc);
    FREEDOCUMENT(doc);
}

int32_t LAST_HERO_FORMATION_ID() {
    const std::string path = heroform_reld();
    if (!REAL_ISFILE(path)) return 0;
    DOC* doc = LOADDOCUMENT(path, OPTNODELAY);
    if (!doc) {
        DEBUG("Unable to load heroform.reld document");
        return 0;
    }
    // Starting at 0 means the result 0 can stand for no file, no forms or formation 0 alone;
    // callers cannot tell these apart.
    int64_t last = 0;
    if (NODE* root = DOCUMENTROOT(doc))
        for (NODE* ch = FIRSTCHILD(root, "form"); ch; ch = NEXTSIBLING(ch, "form"))
            last = std::max(last, GETINTEGER(ch));
    FREEDOCUMENT(doc);
    return static_cast<int32_t>(std::min<int64_t>(last, INT32_MAX));
}
