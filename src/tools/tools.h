// The developer tools' floor, the highest of the player: what it puts behind
// the hooks of the floors below. Each tool module has an installer of its
// own, and install_tool_hooks calls them all.
#pragma once

// The main program calls it once at start-up, after the game's installers.
void install_tool_hooks();
