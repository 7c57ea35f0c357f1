// Using items and attacks outside battle: what an item does, the modal target
// picker, which heroes may be targeted, an attack resolved on one hero through
// the battle system's damage routine, and learning a spell from an item.
// Script commands call these directly, so every party slot and list is
// checked. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The target picker's choice, kept for the whole run (not reset by a new
// game): the last party slot chosen (-1 none) and whether the whole party was.
namespace oobtarg {
extern int32_t TARG;
extern bool SPREAD;
}  // namespace oobtarg

// The item's raw record (words 0 to at least 73; zeros for a bad number).
std::vector<int32_t> item_record_words(int32_t item_id);

// Uses the item in an inventory slot; whether it was used. trigger_box gets
// the text box the item shows; consumed tells whether the slot emptied.
bool USE_ITEM_IN_SLOT(int32_t slot, int32_t& trigger_box, bool& consumed);
// What item item_id does, without touching the inventory; name_override ""
// takes the item's own name for the picker.
bool USE_ITEM_BY_ID(int32_t item_id, int32_t& trigger_box, const std::string& name_override);
// The modal target picker over the active party: learn_id (0 or more) teaches
// that attack, attack_id (0 or more) performs it when really_use_attack.
// Whether a spell was learned or the attack had an effect.
bool MENU_ATTACK_TARG_PICKER(int32_t attack_id, int32_t learn_id, int32_t attacker, const std::string& use_caption,
                             int32_t x_offset, bool really_use_attack);
// Whether the hero in party slot target may be targeted by atk (-1 learning).
bool CHKOOBTARG(int32_t target, int32_t atk);
// Moves target over slots 0..3 (wrapping) to the next valid one, the current
// one first with recheck; -1 and false when none is.
bool GETOOBTARG(int32_t search_direction, int32_t& target, int32_t atk, bool recheck);
// The attack on target, or on every valid target when spread; whether it did anything.
bool OUTSIDE_BATTLE_CURE(int32_t atk, int32_t& target, int32_t attacker, bool spread);
// attacker -1 is an item: the active party's average.
void OOBCURE(int32_t attacker, int32_t target, int32_t atk, int32_t target_count);
// atk is attack + 1; whether the hero learned it.
bool TRYLEARN(int32_t who, int32_t atk);
int32_t COUNT_AVAILABLE_SPELLS(int32_t who, int32_t list);
