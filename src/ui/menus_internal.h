// What the menus' and widgets' files share: pages and their sizes, the UI
// colour slots they draw in, and the key and mouse tests.
#pragma once

#include <algorithm>
#include <cstdint>

#include "backends/input.h"
#include "gamedata/general_reld.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"

namespace menus_detail {

// The colour code of UI colour slot.
constexpr int32_t ui_code(int32_t slot) { return -1 - slot; }

inline int32_t vpage() { return allmodex_hooks.vpage ? allmodex_hooks.vpage() : 0; }
// Page -1 is VPAGE.
inline int32_t resolve_page(int32_t page) { return page == -1 ? vpage() : page; }
inline Frame* page_frame(int32_t page) {
    page = resolve_page(page);
    return page >= 0 && static_cast<size_t>(page) < VPAGES.size() ? VPAGES[page] : nullptr;
}
// The page's size; (0, 0) for a page that does not exist.
inline XYPAIR page_size(int32_t page) {
    const Frame* f = page_frame(page);
    return f ? XYPAIR(f->w, f->h) : XYPAIR(0, 0);
}

// Pressed this tick (a new press or a repeat); key 0 is no key.
inline bool pressed(int32_t key) { return key != 0 && KEYVAL(key) > 1; }
inline bool held(int32_t key) { return KEYVAL(key) > 0; }

// Whether menus obey the mouse: the game's "/mouse/mouse_menus", or a
// developer screen forcing it.
inline bool mouse_menus_on() { return FORCE_USE_MOUSE > 0 || GET_GEN_BOOL("/mouse/mouse_menus"); }

inline int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace menus_detail
