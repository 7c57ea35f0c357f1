// The developer tools' floor, the highest of the player: what it puts behind
// the hooks of the floors below. Each tool module has an installer of its
// own, and install_tool_hooks calls them all.
#pragma once

// Called once at start-up, after the game's installers.
void install_tool_hooks();

// What the player installs at start-up on every floor, in order, the tools'
// last: the main program calls it once it has registered the window
// backends, and so do tests that run the whole player in-process on a
// backend of their own.
void install_player_hooks();
