// The music and sound-effect commands: songs and the music volume (scripts
// see it as 0..255), sound effects by number, the old eight sound slots
// (scriptcommands_validators: slot mode starts with the first slot a script
// fills), and keeping map changes from changing the music. Results of
// playsound, pausesound and stopsound are YES (-1). Main thread only.
#pragma once

// Puts the family's bodies into the command table.
void register_sound_commands();
