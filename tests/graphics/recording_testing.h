// The seams the screenshot, recorder and overlay tests change, saved while
// alive and put back afterwards.
#pragma once

#include "backends/input.h"
#include "backends/polling.h"
#include "backends/replay.h"
#include "graphics/overlays.h"
#include "graphics/primitives.h"
#include "graphics/screenshot.h"

namespace gfxtest {

class RecordingHooksGuard {
  public:
    RecordingHooksGuard()
        : shots_(screenshot_hooks),
          overlay_(overlay_hooks),
          prim_(primitive_hooks),
          input_(input_hooks),
          hotkeys_(hotkey_hooks),
          replay_(replay_hooks) {}
    ~RecordingHooksGuard() {
        STOP_RECORDING_VIDEO();
        screenshot_hooks = shots_;
        overlay_hooks = overlay_;
        primitive_hooks = prim_;
        input_hooks = input_;
        hotkey_hooks = hotkeys_;
        replay_hooks = replay_;
    }
    RecordingHooksGuard(const RecordingHooksGuard&) = delete;
    RecordingHooksGuard& operator=(const RecordingHooksGuard&) = delete;

  private:
    ScreenshotHooks shots_;
    OverlayHooks overlay_;
    PrimitiveHooks prim_;
    InputHooks input_;
    HotkeyHooks hotkeys_;
    ReplayHooks replay_;
};

}  // namespace gfxtest
