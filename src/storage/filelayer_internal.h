// What the file layer's tests need beyond its interface.
#pragma once

// Sets lock_lumps: hooked files are then locked while open (a write lock when
// the open may write, else a read lock, each waited for up to 1000 ms). The
// program itself never sets it; the layer clears it again when the editor's
// channel breaks and in clear_OPEN_hook.
void set_lock_lumps(bool on);
