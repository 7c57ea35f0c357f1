// Two developer services: the formation tester (battles against chosen
// formations, from the map and back to it) and the feedback save (a save
// file and the run's logs handed to the platform's mail service, which here
// only logs the request). Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct MENUDEF;

// The modal tester: every formation 0..genLastFormation, or those of the
// formation set under the leader.
void BATTLE_FORMATION_TESTING_MENU(bool ALL_FORMATIONS);
// One row "n: " + the enemies (35 characters at most), EXTRA(0) = n; a
// negative FORM_NUM adds nothing.
void BATTLE_FORMATION_TESTING_MENU_ADD(MENUDEF& MENU, int32_t FORM_NUM);
// The cursor row when the tester last closed and the set it showed (0: all
// formations or no set), kept for the run.
int32_t& formation_tester_defaultval();
int32_t& formation_tester_prev_set();

// SAVE_SLOT -1 hands over no save file; a PREFIX holding a folder is
// refused. Empty texts take the default subject and body. Nothing is sent.
void EMAIL_SAVE_TO_DEVELOPER(int32_t SAVE_SLOT, const std::string& PREFIX, const std::string& SUBJECT,
                             const std::string& BODY);
