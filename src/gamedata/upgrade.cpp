#include "gamedata/upgrade.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "gamedata/general.h"
#include "gamedata/opengame.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "storage/filelayer.h"

bool FULL_UPGRADE = false;
bool TIME_RPG_UPGRADE = false;
bool SHOW_UPGRADE_MESSAGES = false;
bool GOT_UPGRADE_MESSAGES = false;
double LAST_UPGRADE_TIME = 0;
double UPGRADE_OVERHEAD_TIME = 0;
double UPGRADE_START_TIME = 0;
CONSOLEDATA CONSOLE;

namespace {

constexpr int32_t kConsoleLine = 8;

double now() {
    return allmodex_clock.now();
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

int32_t console_page() {
    return allmodex_hooks.vpage ? allmodex_hooks.vpage() : 0;
}

Frame* console_frame() {
    const int32_t page = console_page();
    return page >= 0 && page < static_cast<int32_t>(VPAGES.size()) ? VPAGES[page] : nullptr;
}

void console_newline() {
    CONSOLE.X = CONSOLE.MARGIN;
    CONSOLE.Y += kConsoleLine;
}

int32_t ui_background() {
    return primitive_hooks.uicolor ? primitive_hooks.uicolor(0) : 0;
}

// The whole of a file's bytes; false when it does not open.
bool read_bytes(const std::string& file, std::vector<uint8_t>& out) {
    int32_t fh = 0;
    if (OPENFILE(file, FOR_BINARY | ACCESS_READ, fh) != 0) return false;
    out.assign(static_cast<size_t>(std::max<int64_t>(file_lof(fh), 0)), 0);
    if (!out.empty()) file_get(fh, 1, out.data(), out.size());
    file_close(fh);
    return true;
}

bool write_bytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    int32_t fh = 0;
    if (OPENFILE(file, FOR_BINARY | ACCESS_WRITE, fh) != 0) return false;
    const bool ok = bytes.empty() || file_put(fh, 1, bytes.data(), bytes.size());
    return file_close(fh) == 0 && ok;
}

}  // namespace

// ---- The option ------------------------------------------------------------------------

int32_t COMMON_SETOPTION(const std::string& opt, const std::string&) {
    if (opt == "full-upgrade") {
        FULL_UPGRADE = true;
        return 1;
    }
    if (opt == "time-upgrade") {
        TIME_RPG_UPGRADE = true;
        return 1;
    }
    return 0;
}

// ---- Messages and the console ------------------------------------------------------------

void UPGRADE_MESSAGE(const std::string& msg) {
    if (!GOT_UPGRADE_MESSAGES && SHOW_UPGRADE_MESSAGES) {
        GOT_UPGRADE_MESSAGES = true;
        CONSOLE_RESET(20, 0);
        CONSOLE_SHOW_MESSAGE("Auto-updating game");
    }
    if (TIME_RPG_UPGRADE) {
        const double t = now();
        UPGRADE_OVERHEAD_TIME -= t;
        if (LAST_UPGRADE_TIME != 0)
            DEBUGINFO("...done in " + fixed((t - LAST_UPGRADE_TIME) * 1000, 1) + "ms");
    }
    DEBUGINFO("rpgfix:" + msg);
    if (SHOW_UPGRADE_MESSAGES) CONSOLE_SHOW_MESSAGE(msg);
    if (TIME_RPG_UPGRADE) {
        LAST_UPGRADE_TIME = now();
        UPGRADE_OVERHEAD_TIME += LAST_UPGRADE_TIME;
    }
}

void CONSOLE_RESET(int32_t top, int32_t bottom) {
    Frame* page = console_frame();
    const int32_t w = page ? page->w : 0, h = page ? page->h : 0;
    CONSOLE.MARGIN = 4;
    CONSOLE.TOP = top;
    CONSOLE.H = h - top - bottom;
    CONSOLE.X = CONSOLE.MARGIN;
    CONSOLE.Y = top + CONSOLE.MARGIN;
    CONSOLE.C = ui_background();
    if (page) RECTANGLE(page, 0, top, w, CONSOLE.H, CONSOLE.C);
}

void CONSOLE_SHOW_MESSAGE(const std::string& s) {
    if (CONSOLE.X > CONSOLE.MARGIN) console_newline();
    CONSOLE_APPEND_MESSAGE(s);
}

void CONSOLE_APPEND_MESSAGE(const std::string& s) {
    Frame* page = console_frame();
    if (!page) return;
    const size_t last = s.find_last_not_of(" \t");
    bool show = !(last != std::string::npos && s[last] == ',');
    const int32_t width = TEXTWIDTH(s, 0, false, false);
    if (CONSOLE.X > CONSOLE.MARGIN && CONSOLE.X + width > page->w - CONSOLE.MARGIN) {
        console_newline();
        show = true;
    }
    if (CONSOLE.Y >= CONSOLE.TOP + CONSOLE.H - CONSOLE.MARGIN - kConsoleLine) {
        // Scroll the console area up by two lines.
        const int32_t moved = std::max(CONSOLE.H - 16, 0);
        Frame* below = FRAME_NEW_VIEW(page, 0, CONSOLE.TOP + 16, page->w, moved);
        Frame* copy = below ? FRAME_DUPLICATE(below) : nullptr;
        FRAME_UNLOAD(&below);
        RECTANGLE(page, 0, CONSOLE.TOP, page->w, CONSOLE.H, CONSOLE.C);
        if (copy) FRAME_DRAW(copy, nullptr, 0, CONSOLE.TOP, 1, false, page);
        FRAME_UNLOAD(&copy);
        CONSOLE.Y -= 16;
    }
    PRINTSTR(s, CONSOLE.X, CONSOLE.Y, console_page());
    CONSOLE.X += width;
    if (show) SETVISPAGE(console_page(), false);
}

// ---- Record lengths -------------------------------------------------------------------------

void UPDATERECORDLENGTH(const std::string& lump, int32_t bindex, int32_t headersize,
                        bool repeating) {
    const int32_t oldsize = GETBINSIZE(bindex), newsize = CURBINSIZE(bindex);
    if (oldsize >= newsize) return;
    UPGRADE_MESSAGE(TRIMPATH(lump) + " record size = " + std::to_string(newsize));

    if (oldsize >= 1 && REAL_ISFILE(lump)) {
        const std::string moved = lump + ".resize.tmp";
        if (!renamefile(lump, moved))
            FATALERROR("Impossible to upgrade game: Could not move " + lump);
        std::vector<uint8_t> in;
        read_bytes(moved, in);
        const size_t header = static_cast<size_t>(std::max(headersize, 0));
        const int64_t bytes =
            std::max<int64_t>(static_cast<int64_t>(in.size()) - int64_t{headersize}, 0);
        int64_t records = bytes / oldsize;
        if (bytes % oldsize != 0) {
            DEBUGINFO("updaterecordslength: last record of " + TRIMPATH(lump) + " is " +
                      std::to_string(bytes % oldsize) + " bytes, expected " +
                      std::to_string(oldsize) + ". Extending.");
            ++records;
        }
        // Records padded with zeros at the end, and the header's missing
        // bytes too, so every read below stays inside `in`.
        in.resize(header + static_cast<size_t>(records * oldsize), 0);
        std::vector<uint8_t> out(header + static_cast<size_t>(records * newsize), 0);
        std::copy_n(in.begin(), header, out.begin());
        for (int64_t r = 0; r < records; ++r)
            std::copy_n(in.begin() + static_cast<ptrdiff_t>(header + r * oldsize), oldsize,
                        out.begin() + static_cast<ptrdiff_t>(header + r * newsize));
        if (!write_bytes(lump, out))
            FATALERROR("Impossible to upgrade game: Could not write " + lump);
        KILLFILE(moved);
    }
    if (!repeating) SETBINSIZE(bindex, newsize);
}
