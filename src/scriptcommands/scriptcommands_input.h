// The keyboard, mouse, joystick and on-screen gamepad commands: the per-tick
// input state as scripts read it (key states through SCRIPT_KEYVAL), the
// mouse cursor and its confinement, and the script's override of the
// on-screen gamepad. Every key reader first tells the main loop that a script
// wants keys. Waiting for a key is the frame's. Main thread only.
#pragma once

// Puts the family's bodies into the command table.
void register_input_commands();
