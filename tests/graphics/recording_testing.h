// The seams the screenshot, recorder and overlay tests change, saved while
// alive and put back afterwards.
#pragma once

#include "backends/input.h"
#include "backends/polling.h"
#include "backends/replay.h"
#include "graphics/overlays.h"
#include "graphics/primitives.h"
#include "graphics/screenshot.h"
#include "support/scoped_hooks.h"

namespace gfxtest {

// Members are destroyed after the destructor body has run, so the recorder stops while the test's
// hooks are still in place, and the saved sets go back afterwards in reverse order of declaration.
class RecordingHooksGuard {
  public:
    RecordingHooksGuard() = default;
    ~RecordingHooksGuard() { STOP_RECORDING_VIDEO(); }
    // A copy would stop the recorder and put the hooks back a second time.
    RecordingHooksGuard(const RecordingHooksGuard&) = delete;
    RecordingHooksGuard& operator=(const RecordingHooksGuard&) = delete;

  private:
    qeltest::ScopedHooks<ScreenshotHooks> shots_{screenshot_hooks};
    qeltest::ScopedHooks<OverlayHooks> overlay_{overlay_hooks};
    qeltest::ScopedHooks<PrimitiveHooks> prim_{primitive_hooks};
    qeltest::ScopedHooks<InputHooks> input_{input_hooks};
    qeltest::ScopedHooks<HotkeyHooks> hotkeys_{hotkey_hooks};
    qeltest::ScopedHooks<ReplayHooks> replay_{replay_hooks};
};

}  // namespace gfxtest
