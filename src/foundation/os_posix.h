// The operating-system layer: processes, the editor channel's transport,
// the clipboard and the other services of the system.
#pragma once

// Records the main thread and binds the optional system services. Called once
// by LOWLEVEL_INIT before any other thread exists.
void os_init();
