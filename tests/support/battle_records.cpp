/*
 * Turns plain fixture structs into the numbered words of a game's battle records, and sprite sets
 * into the graphics files that go with them. Attack writes pass through JoinedAttack, which picks
 * the lump for each word, so put_chain can use joined word numbers throughout. Enemies and
 * formations are written straight to their own records. The sprite functions store a file and then
 * set the matching general data words, which must agree with the number of sets.
 */
#include "support/battle_records.h"

namespace qeltest {

using Def = FixtureGame::Def;

JoinedAttack& JoinedAttack::word(int w, int32_t v) {
    // Word 39 is the last in the first lump; word 40 becomes word 0 of the second, and word 65 its
    // word 25.
    if (w < 40)
        g_.record(Def::dt6, n_).word(w, v);
    else
        g_.record(Def::attack_bin, n_).word(w - 40, v);
    return *this;
}

JoinedAttack& JoinedAttack::bit(int set, int b) {
    // The set may span several words, so the lump is chosen by the word the bit lands in: bit 20
    // of the set at 65 is bit 4 of word 66, stored in word 26 of the second lump.
    const int w = set + b / 16;
    if (w < 40)
        g_.record(Def::dt6, n_).bit(w, b % 16);
    else
        g_.record(Def::attack_bin, n_).bit(w - 40, b % 16);
    return *this;
}

JoinedAttack& JoinedAttack::packed(int w, const std::string& text) {
    // Packed into a scratch record at the same offset first, then copied word by word, so that
    // word() can split a string that crosses word 40. Words before w are left alone.
    std::vector<int16_t> words;
    WordRecord(words).packed(w, text);
    for (int i = w; i < static_cast<int>(words.size()); ++i) word(i, words[i]);
    return *this;
}

JoinedAttack& JoinedAttack::single(int w, float f) {
    // Has no branch for the first lump: w must be at least 40, or the index turns negative.
    g_.record(Def::attack_bin, n_).single(w - 40, f);
    return *this;
}

JoinedAttack& JoinedAttack::name(const std::string& text) {
    g_.record(Def::dt6, n_).chars(24, text, 1);
    return *this;
}

void with_aim_and_damage_data(FixtureGame& g) {
    // Bit 29 is bit 5 of byte 3, so at least four bytes are needed; bits already set are kept.
    if (g.fixbits.size() < 4) g.fixbits.resize(4, 0);
    g.fixbits[29 / 8] |= static_cast<uint8_t>(1 << (29 % 8));
}

void put_enemy(FixtureGame& g, int n, const FixtureEnemy& e) {
    WordRecord r = g.record(Def::dt1, n);
    r.chars(0, e.name);
    r.word(22, e.dissolve).word(23, e.dissolve_length).word(24, e.death_sound);
    r.word(25, e.cursor_offset.first).word(26, e.cursor_offset.second);
    r.word(53, e.pic).word(54, e.pal).word(55, e.size);
    r.word(56, e.gold).word(57, e.exper).word(58, e.item).word(59, e.item_rate);
    r.word(60, e.rare_item).word(61, e.rare_item_rate);
    for (int s = 0; s < 12; s++) r.word(62 + s, e.stats[s]);
    for (EnemyFlag f : e.flags) r.bit(74, static_cast<int>(f));
    r.word(79, e.spawn_on_death).word(80, e.spawn_non_elemental_death).word(91, e.spawn_how_many);
    // Every multiplier gets 1.0 first, since the list names only the exceptions; this has to
    // precede the next loop. Each float takes two words, so element 63 ends at word 366, just
    // before the bequest attack.
    for (int k = 0; k < 64; k++) r.single(239 + 2 * k, 1.0f);
    for (const auto& [k, m] : e.elementals) r.single(239 + 2 * k, m);
    r.word(367, e.bequest_attack).word(369, e.dissolve_in).word(370, e.dissolve_in_length);
    r.word(17, e.thievability).word(18, e.steal_item).word(19, e.steal_rate).word(20, e.steal_rare_item);
    r.word(21, e.steal_rare_rate);
    r.word(81, e.spawn_when_alone).word(82, e.spawn_non_elemental_hit);
    // Elements 0-7 and the later ones lie in separate blocks: element 7 is at word 90, element 8
    // at word 183, and element 63 at word 238, where the multipliers follow.
    for (const auto& [k, enemy] : e.spawn_elemental_hit) r.word(k < 8 ? 83 + k : 175 + k, enemy);
    r.word(371, e.all_elements_on_hit ? 1 : 0);
    for (int i = 0; i < 5; i++) {
        r.word(92 + i, e.regular_ai[i]);
        r.word(97 + i, e.desperation_ai[i]);
        r.word(102 + i, e.alone_ai[i]);
    }
    // Split in the same way: element 7 is at word 114 and element 8 at word 127, with the twelve
    // stat counterattacks in between.
    for (const auto& [k, attack] : e.elem_counter_attack) r.word(k < 8 ? 107 + k : 119 + k, attack);
    for (int s = 0; s < 12; s++) r.word(115 + s, e.stat_counter_attack[s]);
    r.word(368, e.non_elem_counter_attack);
}

void put_chain(JoinedAttack& a, ChainKind kind, const FixtureChain& ch) {
    // The words of ATK_ID, RATE, MODE, VAL1, VAL2 and the chain bits.
    struct Words {
        int atk, rate, mode, val1, val2, bits;
    };
    // The order differs between chains: the first has its rate before its mode, the other two the
    // mode first.
    static constexpr Words chain{12, 13, 101, 102, 103, 104}, else_chain{105, 107, 106, 108, 109, 110},
        instead{111, 113, 112, 114, 115, 116};
    const Words& w = kind == ChainKind::chain ? chain : kind == ChainKind::else_chain ? else_chain : instead;
    // An attack of -1 is stored as 0, meaning no chain.
    a.word(w.atk, ch.attack + 1).word(w.rate, ch.rate).word(w.mode, ch.mode).word(w.val1, ch.val1).word(w.val2, ch.val2);
    const bool bits[] = {ch.must_know, ch.no_delay, ch.nonblocking, ch.dont_retarget, ch.invert};
    int value = 0;
    // Bit numbers follow the array order, so no_delay with invert gives 2 + 16 = 18.
    for (int b = 0; b < 5; b++)
        if (bits[b]) value |= 1 << b;
    a.word(w.bits, value);
}

void put_formation(FixtureGame& g, int n, const FixtureFormation& f) {
    WordRecord r = g.record(Def::for_, n);
    for (int i = 0; i < 8; i++) {
        const FixtureFormationSlot& s = f.slots[i];
        // Slots are four words apart and the fourth word is not written here. An empty slot's -1
        // becomes 0.
        r.word(4 * i, s.enemy + 1).word(4 * i + 1, s.x).word(4 * i + 2, s.y);
    }
    // Music is stored plus one, so -1 becomes 0, while the frame count is stored less one, so a
    // single frame becomes 0.
    r.word(32, f.background).word(33, f.music + 1).word(34, f.background_frames - 1).word(35, f.background_ticks);
    r.word(36, f.victory_tag).word(37, f.death_action).word(38, f.hero_form);
}

FixtureSpriteSet marked_set(int32_t number, int w, int h, int colour, int mark, int frames) {
    FixtureSpriteSet set;
    set.number = number;
    set.w = w;
    set.h = h;
    for (int f = 0; f < frames; f++) {
        // Colours are cut to a byte, so colour + f wraps past 255.
        std::vector<uint8_t> px(static_cast<size_t>(w) * h, static_cast<uint8_t>(colour + f));
        for (int y = 0; y < h; y++) px[static_cast<size_t>(y) * w] = static_cast<uint8_t>(mark);
        set.frames.push_back(px);
    }
    return set;
}

void put_battle_sprites(FixtureGame& g, const std::vector<FixtureSpriteSet>& heroes,
                        const std::vector<FixtureSpriteSet>& small_enemies,
                        const std::vector<FixtureSpriteSet>& backdrops) {
    std::vector<FixtureSpriteSet> hero_sets = heroes;
    for (FixtureSpriteSet& set : hero_sets) set.frameids = {0, 1, 100, 101, 200, 300, 400, 500};
    g.put("heroes.rgfx", reload_bytes(rgfx_document(hero_sets)));
    // Holds the number of the last set, not the count: three sets give 2, none gives -1. The
    // backdrops' word below holds the plain count.
    g.gen[26] = static_cast<int16_t>(heroes.size()) - 1;
    std::vector<std::pair<int64_t, int32_t>> old_numbers;
    // Pairs each set with its old number, so set 3 gives (1000003, 3).
    for (const FixtureSpriteSet& set : small_enemies) old_numbers.push_back({1000000 + set.number, set.number});
    g.put("enemies.rgfx", reload_bytes(rgfx_document(small_enemies, std::nullopt, old_numbers)));
    g.gen[27] = static_cast<int16_t>(small_enemies.size()) - 1;
    g.put("backdrops.rgfx", reload_bytes(rgfx_document(backdrops)));
    g.gen[100] = static_cast<int16_t>(backdrops.size());
}

void put_attack_sprites(FixtureGame& g, const std::vector<FixtureSpriteSet>& attacks,
                        const std::vector<FixtureSpriteSet>& weapons) {
    g.put("attacks.rgfx", reload_bytes(rgfx_document(attacks)));
    g.gen[32] = static_cast<int16_t>(attacks.size()) - 1;
    g.put("weapons.rgfx", reload_bytes(rgfx_document(weapons)));
    g.gen[31] = static_cast<int16_t>(weapons.size()) - 1;
}

ReloadNode uicolors_node(int (*ui)(int), int (*bgcol)(int), int (*edgecol)(int)) {
    ReloadNode pal = ReloadNode("forpalette").integer(0);
    for (int slot = 0; slot < 54; slot++)
        pal.add(ReloadNode("uilook").integer(slot).add(ReloadNode("col").integer(ui(slot))));
    for (int s = 0; s < 15; s++)
        pal.add(ReloadNode("boxlook")
                    .integer(s)
                    .add(ReloadNode("bgcol").integer(bgcol(s)))
                    .add(ReloadNode("edgecol").integer(edgecol(s)))
                    .add(ReloadNode("border").integer(0)));
    return ReloadNode("uicolors").add(pal);
}

}  // namespace qeltest
