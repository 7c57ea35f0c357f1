// The map screen's debug overlays (overlays.h).
#include "tools/overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/debuglog.h"
#include "foundation/numbers.h"
#include "game/collision.h"
#include "game/game.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/walkabouts.h"
#include "gamedata/masterpal.h"
#include "gamedata/scriptnames.h"
#include "gamedata/textformat.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"
#include "tools/debugtools_internal.h"
#include "tools/tagdebugger.h"

using debugtools::TILE;

// These four tables are empty strings until install_debug_overlay_hooks fills them. Their sizes
// set the range that caption accepts.
std::array<std::string, 16> NPC_MOVETYPES;
std::array<std::string, 8> NPC_PUSHTYPES;
std::array<std::string, 3> NPC_USETYPES;
std::array<std::string, 3> NPC_FACETYPES;

namespace {

constexpr int32_t GMAP_EDGE_MODE = 5, GMAP_WALKABOUT_OFFSET = 11;
constexpr int32_t UI_VEHICLE_SHADOW = 17;
constexpr int32_t TOOLTIP_WRAP = 280, MAX_TOOLTIP_NPCS = 1000;

template <size_t N>
std::string caption(const std::array<std::string, N>& table, int32_t value) {
    // A value the table does not name shows as its number.
    if (value < 0 || value >= static_cast<int32_t>(N)) return std::to_string(value);
    return table[value];
}

std::string xy(XYPAIR p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }

XYPAIR map_pixels() { return {MAPSIZETILES.X * TILE, MAPSIZETILES.Y * TILE}; }

int32_t page_h(int32_t page) { return VPAGES[page]->h; }
int32_t page_w(int32_t page) { return VPAGES[page]->w; }

// The NPC's tile, its position divided by 20 and rounded half to even.
XYPAIR tile_of(const NPCINST& npc) {
    XYPAIR t;
    // An X of 30 is 1.5 tiles and gives 2, and 50 is 2.5 tiles and also gives 2, as ties go to the
    // even number. A walking NPC thus belongs to the tile it is nearest to.
    t.X = static_cast<int32_t>(std::nearbyint(npc.X / 20.0));
    t.Y = static_cast<int32_t>(std::nearbyint(npc.Y / 20.0));
    return t;
}

// Prints the first three characters of text one by one, 7 pixels apart.
void three_digits(const std::string& text, int32_t x, int32_t y, int32_t col) {
    // Longer numbers are cut, not shifted: "1234" shows as "123".
    for (size_t i = 0; i < text.size() && i < 3; i++)
        EDGEPRINT(std::string(1, text[i]), x + 7 * static_cast<int32_t>(i), y, col, DPAGE);
}

}  // namespace

// ---- The text-box overlay --------------------------------------------------------------------

std::string BOX_COND_INFO(int32_t TAGCOND, const std::string& WHAT) {
    // Conditions 0 and 1 add nothing to the list, and -1 is shown by its label alone. For others
    // the sign goes to ONOROFF and the magnitude is the tag, so 5 and -5 with "Door" both begin
    // "[Door:tag5 ".
    if (TAGCOND == 0 || TAGCOND == 1) return "";
    if (TAGCOND == -1) return "[" + WHAT + "] ";
    // The magnitude in 64 bits: the most negative condition has none in 32.
    const int64_t tag = TAGCOND > 0 ? int64_t{TAGCOND} : -int64_t{TAGCOND};
    return "[" + WHAT + ":tag" + std::to_string(tag) + " " + ONOROFF(TAGCOND) + "] ";
}

void SHOW_TEXTBOX_DEBUG_INFO() {
    if (TXT.SHOWING == NO) return;
    std::string text = "Text box " + std::to_string(TXT.ID);
    // A speaker of -1 means none. Otherwise it is an index into NPC, shown as a reference by -1 -
    // index, so index 4 reads -5. An index outside the array is reported with ID 0 and not used to
    // read it.
    if (TXT.SAYER != -1) {
        const int32_t id = TXT.SAYER >= 0 && TXT.SAYER < MAX_NPC_INSTANCES ? NPC[TXT.SAYER].ID : 0;
        text += "\nSpeaker: NPC ref " + std::to_string(-1 - TXT.SAYER) + " (ID " + std::to_string(id) + ")";
    }
    const TEXTBOX& box = TXT.BOX;
    const int32_t w = page_w(DPAGE), h = page_h(DPAGE);
    std::string actions;
    if (box.AFTER != 0) {
        actions += DESCRIBE_TAG_CONDITION(box.AFTER_TAG, "NEVER", w - 96);
        // The sign selects the kind of follow-up: -12 runs script 12, while 12 opens box 12.
        actions += box.AFTER < 0 ? ": run " + SCRIPTNAME(-box.AFTER) : ": box " + std::to_string(box.AFTER);
        actions += "\n";
    }
    actions += BOX_COND_INFO(box.BATTLE_TAG, "Battle");
    actions += BOX_COND_INFO(box.DOOR_TAG, "Door");
    actions += BOX_COND_INFO(box.MONEY_TAG, "Money");
    actions += BOX_COND_INFO(box.ITEM_TAG, "Item");
    actions += BOX_COND_INFO(box.SHOP_TAG, "Shop/Inn");
    actions += BOX_COND_INFO(box.HERO_TAG, "Party change");
    actions += BOX_COND_INFO(box.GAME_TAG, "Game saving");
    if (box.RESTORE_MUSIC != 0) actions += "[Restore music] ";
    if (box.BACKDROP != 0) actions += "[Remove backdrop] ";
    // The heading appears only when at least one action was collected.
    if (!actions.empty()) text += "\nActions afterwards:\n" + actions;

    const XYPAIR size = TEXTSIZE(text, w, 0, true, DPAGE);
    FUZZYRECT(0, h - size.Y, size.X, size.Y, UILOOK[UI_BACKGROUND], DPAGE, 55, false, 1);
    // The text is measured again with the arguments it is printed with, so its last line ends at
    // the bottom of the page whatever height the background has.
    const XYPAIR printed = TEXTSIZE(text, w, 1, true, DPAGE);
    WRAPPRINT(text, 0, h - printed.Y, UILOOK[UI_TEXT], DPAGE, w, true, 1);
}

// ---- The NPC overlay -------------------------------------------------------------------------

void DRAWANTS_FOR_TILE(XYPAIR tile, int32_t DIRECTION) {
    // One-pixel strips along the sides of a 20 by 20 tile, indexed by direction: 0 top, 1 right, 2
    // bottom, 3 left. This is the same order as the "NESW" letters in DESCRIBE_NPCINST.
    static const RECTTYPE edges[4] = {{0, 0, 20, 1}, {19, 0, 1, 20}, {0, 19, 20, 1}, {0, 0, 1, 20}};
    // Checked before edges is indexed, as any other direction would read outside the array.
    if (DIRECTION < 0 || DIRECTION > 3) {
        DEBUG("drawants_for_tile: " + std::to_string(tile.X) + " " + std::to_string(tile.Y) +
              " invalid direction " + std::to_string(DIRECTION));
        return;
    }
    XYPAIR screen;
    // Positions are held at the range's ends: the tile may be a far NPC's neighbour.
    const XYPAIR at{clamp_to_int32(int64_t{tile.X} * TILE), clamp_to_int32(int64_t{tile.Y} * TILE)};
    if (!FRAMEWALKABOUT(at, screen, map_pixels(), gmap_word(GMAP_EDGE_MODE), 0)) return;
    const RECTTYPE& r = edges[DIRECTION];
    DRAWANTS(VPAGES[DPAGE], screen.X + r.X, screen.Y + r.Y, r.WIDE, r.HIGH);
}

void NPC_DEBUG_DISPLAY(bool DRAW_WALLS) {
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        NPCINST& npc = NPC[i];
        // ID 0 is an empty slot. A positive ID is an active NPC and a negative one a disabled NPC,
        // with the magnitude one above the definition's number.
        if (npc.ID == 0) continue;
        XYPAIR screen;
        // The vertical walkabout offset is added in 64 bits and then clamped, because an extreme Y
        // plus the offset could overflow 32 bits.
        const XYPAIR foot{npc.X, clamp_to_int32(int64_t{npc.Y} + gmap_word(GMAP_WALKABOUT_OFFSET))};
        if (!FRAMEWALKABOUT(foot, screen, map_pixels(), gmap_word(GMAP_EDGE_MODE), 20))
            continue;
        // Disabled NPCs get their numbers but no walls.
        if (DRAW_WALLS && npc.ID > 0) {
            const XYPAIR t = tile_of(npc);
            // Tests the NPC's tile and its eight neighbours in four directions, so 36 collision
            // checks for each visible active NPC. The checks use this NPC's own rules, which is
            // why two NPCs side by side can show different walls.
            for (int32_t dy = -1; dy <= 1; dy++)
                for (int32_t dx = -1; dx <= 1; dx++)
                    for (int32_t d = 0; d < 4; d++) {
                        WALKABOUTCOLLISIONTYPE kind;
                        const XYPAIR at{t.X + dx, t.Y + dy};
                        if (NPC_COLLISION_CHECK_AT(npc, at, d, kind, nullptr)) DRAWANTS_FOR_TILE(at, d);
                    }
        }
        const int32_t col = npc.ID < 0 ? UILOOK[UI_SELECTED_DISABLED] : UILOOK[UI_TEXT];
        // The upper number is the definition's, so an ID of 4 or -4 prints 3; the colour tells
        // disabled ones apart. The absolute value is taken in 64 bits, where the lowest 32-bit ID
        // still has one.
        three_digits(std::to_string(std::abs(int64_t{npc.ID}) - 1), screen.X, screen.Y + 3, col);
        // The lower number is the slot counted from 1. Slot index 4 prints 5, which matches the
        // npcref of -5 in the tooltip.
        three_digits(std::to_string(i + 1), screen.X, screen.Y + 11, UILOOK[UI_DESCRIPTION]);
    }
    // Drawn after the loop so that the tooltip lies over the walls and numbers.
    NPC_DEBUG_DISPLAY_TOOLTIP();
}

void NPC_DEBUG_DISPLAY_TOOLTIP() {
    const MOUSEINFO& mouse = READMOUSE();
    if (!mouse.active) return;
    XYPAIR pixel = map_pixel_at({mouse.x, mouse.y});
    // Brings the pixel into the map's range first, so that pointing at a repeated part of a
    // wrapping map finds the same NPCs.
    WRAPXY(pixel, TILE);
    std::string text;
    // Asks for the first, second and further NPCs under the pointer until -1 comes back, so
    // stacked NPCs are all listed. The limit bounds the loop.
    for (int32_t copy = 0; copy < MAX_TOOLTIP_NPCS; copy++) {
        const int32_t n = NPC_AT_PIXEL(pixel, copy, true);
        if (n == -1) break;
        if (!text.empty()) text += "\n";
        text += DESCRIBE_NPCINST(n);
    }
    if (text.empty()) return;
    const XYPAIR size = TEXTSIZE(text, TOOLTIP_WRAP, 1, true, DPAGE);
    const int32_t w = page_w(DPAGE), h = page_h(DPAGE);
    // The outer max wins when the tooltip is larger than the page, so its beginning stays visible.
    // With v 300, extent 100 and limit 320 the result is 220.
    auto keep_inside = [](int32_t v, int32_t extent, int32_t limit) { return std::max(0, std::min(v, limit - extent)); };
    int32_t x = keep_inside(mouse.x, size.X, w);
    int32_t y = mouse.y + 7;
    // The tooltip goes below the pointer if it fits, else above it. On a page 200 high, with the
    // pointer at 150 and a height of 60, 157 + 60 passes the edge, so y becomes 90.
    y = y + size.Y > h ? keep_inside(mouse.y - size.Y, size.Y, h) : keep_inside(y, size.Y, h);
    const RGBcolor shade = MASTER[UILOOK[UI_VEHICLE_SHADOW]];
    TRANS_RECTANGLE(VPAGES[DPAGE], RECTTYPE{x, y, size.X, size.Y}, shade, 0.6);
    WRAPPRINT(text, x, y, UILOOK[UI_TEXT], DPAGE, TOOLTIP_WRAP, true, 1);
}

std::string DESCRIBE_NPCINST(int32_t NPCNUM) {
    const NPCINST& npc = NPC[NPCNUM];
    const int32_t id = static_cast<int32_t>(std::abs(int64_t{npc.ID}) - 1);
    std::string s = "ID " + std::to_string(id);
    if (npc.ID >= 0) {
        int32_t copy = 0;
        // Counts earlier slots with the same ID, so the first copy is 0. Disabled NPCs get no copy
        // number.
        for (int32_t i = 0; i < NPCNUM; i++) copy += NPC[i].ID == npc.ID;
        s += " copy " + std::to_string(copy);
    } else {
        s += " (DISABLED)";
    }
    s += " npcref " + std::to_string(-1 - NPCNUM) + "\n" + DESCRIBE_NPCTYPE(id) + "\n";
    s += FGCOL_TEXT("NPC Inst: ", UILOOK[UI_SELECTED]);
    // The tile here is a plain integer division, not the rounding of tile_of. With a TILE of 20,
    // an X of 35 reads as tile 1 in the text while the walls are drawn around tile 2.
    s += "At " + xy(npc.POS()) + " Z " + std::to_string(npc.Z) + " tile " + xy({npc.X / TILE, npc.Y / TILE}) +
         " dir " + (npc.DIR >= 0 && npc.DIR <= 3 ? std::string(1, "NESW"[npc.DIR]) : std::to_string(npc.DIR));
    // An NPC may have no slice, and its slice may lack the sprite component or have another type
    // there; the frame is then left out.
    if (npc.SL) {
        Slice* spr = LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, npc.SL, -1);
        if (spr && spr->SliceType == slSprite) s += " frame " + std::to_string(GetSpriteSliceData(spr)->Frame);
    }
    // The answer is inverted on purpose: the fields say what is suspended or ignored, while the
    // labels say what is active. A SUSPEND_AI of NO prints "AI: YES".
    auto yes = [](int32_t flag) { return std::string(flag == NO ? "YES" : "NO"); };
    s += "\nExtra 0:" + std::to_string(npc.EXTRA[0]) + " 1:" + std::to_string(npc.EXTRA[1]) +
         " 2:" + std::to_string(npc.EXTRA[2]) + "\n";
    s += "AI: " + yes(npc.SUSPEND_AI) + " Usable: " + yes(npc.SUSPEND_USE) + " Walls: " + yes(npc.IGNORE_WALLS) +
         " Obstruction: " + yes(npc.NOT_OBSTRUCTION);
    s += "\nXYgo: " + xy(npc.XYGO()) + " Pathing: ";
    const PATHFINDEROVERRIDE& p = npc.PATHOVER;
    switch (p.OVERRIDE) {
        case NPCOVERRIDEMOVE::NONE:
            // Without an override the text ends here, so the cooldown and stillticks line appears
            // only for NPCs with pathing set.
            return s + "N/A.";
        case NPCOVERRIDEMOVE::NPC:
            s += "to NPC " + std::to_string(p.DEST_NPC) + " stop when reached: " +
                 (p.STOP_WHEN_NPC_REACHED != NO ? "YES" : "NO");
            break;
        case NPCOVERRIDEMOVE::POS:
            s += "to " + xy(p.DEST_POS);
            break;
        default:
            break;
    }
    return s + "\nCooldown: " + std::to_string(p.COOLDOWN) + " Stillticks: " + std::to_string(npc.STILLTICKS) +
           ", Stops after: " + std::to_string(p.STOP_AFTER_STILLTICKS);
}

std::string DESCRIBE_NPCTYPE(int32_t NPCID) {
    std::string s = FGCOL_TEXT("NPC Type: ", UILOOK[UI_SELECTED]);
    // A disabled NPC may carry a number past the definitions, and a reload
    // may have shortened them.
    if (NPCID < 0 || NPCID >= static_cast<int32_t>(NPCS.size())) return s + "invalid ID " + std::to_string(NPCID);
    const NPCTYPE& t = NPCS[NPCID];
    return s + "Pic " + std::to_string(t.PICTURE) + " Pal " + std::to_string(t.PALETTE) + " Speed " +
           std::to_string(t.SPEED) + " MOVETYPE: " + caption(NPC_MOVETYPES, t.MOVETYPE) +
           ", ACTIVATION: " + caption(NPC_USETYPES, t.ACTIVATION) + ", FACE: " + caption(NPC_FACETYPES, t.FACETYPE) +
           ", PUSH: " + caption(NPC_PUSHTYPES, t.PUSHTYPE);
}

void DEBUG_MOUSE_STATE() {
    const MOUSEINFO& m = READMOUSE();
    GAM.SHOWTEXT = "Mouse: B=" + std::to_string(m.buttons) + " C=" + std::to_string(m.clicks) +
                   " R=" + std::to_string(m.release) + " X=" + std::to_string(m.x) + " Y=" + std::to_string(m.y);
    // One tick is enough for a line that is rebuilt on each call; it vanishes soon after the calls
    // stop.
    GAM.SHOWTEXT_TICKS = 1;
}

void install_debug_overlay_hooks() {
    // A name's position is the numeric value it stands for: movetype 2 reads "Pace" and 15 the
    // pathfinding chase. Inserting a name in the middle would mislabel all that follow.
    NPC_MOVETYPES = {"Stand Still",          "Wander",
                     "Pace",                 "Right Turns",
                     "Left Turns",           "Random Turns",
                     "Chase You (Meandering)", "Avoid You (Meandering)",
                     "Walk In Place",        "Chase You (Direct)",
                     "Avoid You (Direct)",   "Follow walls (Right)",
                     "Follow walls (Left)",  "Follow walls (R) stop for others",
                     "Follow walls (L) stop for others", "Chase You (Pathfinding)"};
    NPC_PUSHTYPES = {"Off", "Full", "Vertical", "Horizontal", "Up only", "Right Only", "Down Only", "Left Only"};
    NPC_USETYPES = {"Use", "Touch", "Step On"};
    NPC_FACETYPES = {"Change Direction", "Face Player", "Do Not Face Player"};
    // Set after the tables are filled, so the NPC overlay never runs through its hook with blank
    // names.
    mapscreen_hooks.npc_info_overlay = NPC_DEBUG_DISPLAY;
    mapscreen_hooks.show_textbox_debug_info = SHOW_TEXTBOX_DEBUG_INFO;
    mapscreen_hooks.tagdisplay = TAGDISPLAY;
}
