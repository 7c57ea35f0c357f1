// UI colours and box styles: for each master palette a game keeps 54 UI
// colours (the palette indices menus, text, bars and battle numbers are drawn
// in) and 15 box styles (background, edge and border sprite of the engine's
// boxes). Their stores are the "uicolors" node of general.reld, which wins,
// and the older "uicolors.bin", which holds only slots 0-17; what stored data
// lacks is copied from another slot or guessed from the palette. Also the
// colour codes of slices and menus (COLORINDEX) and the game font's text
// conversion. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gamedata/masterpal.h"
#include "storage/reload.h"

constexpr int32_t UICOLOR_SLOTS = 54;
// Slots 0..17 exist in every store; 18..53 only in general.reld.
constexpr int32_t UICOLOR_OLD_SLOTS = 18;
constexpr int32_t BOXSTYLE_COUNT = 15;

struct BOXSTYLE {
    int32_t EDGECOL = 0;  // palette index of the edge line
    int32_t BGCOL = 0;    // palette index of the background
    int32_t BORDER = 0;   // box-border sprite set + 1; 0: a plain edge line
};

// The slots the engine's own screens draw with.
constexpr int32_t UI_BACKGROUND = 0;
constexpr int32_t UI_MENU_ITEM = 1;
constexpr int32_t UI_DISABLED = 2;
constexpr int32_t UI_SELECTED = 3;           // + 1: its flash
constexpr int32_t UI_SELECTED_DISABLED = 5;  // + 1: its flash
constexpr int32_t UI_HIGHLIGHT_A = 7;
constexpr int32_t UI_HIGHLIGHT_B = 8;
constexpr int32_t UI_HEALTH = 11;
constexpr int32_t UI_HEALTH_OVER = 12;
constexpr int32_t UI_TEXT = 13;
constexpr int32_t UI_DESCRIPTION = 15;  // "Spell description"
constexpr int32_t UI_HOVER = 37;
// The colours the screen fades out to.
constexpr int32_t UI_FADE_NEW_GAME = 43;
constexpr int32_t UI_FADE_LOAD_GAME = 44;
constexpr int32_t UI_FADE_DEATH = 45;
constexpr int32_t UI_FADE_QUIT = 46;
constexpr int32_t UI_FADE_DOOR = 47;
constexpr int32_t UI_FADE_INN = 48;

using UiColors = std::array<int32_t, UICOLOR_SLOTS>;
using BoxStyles = std::array<BOXSTYLE, BOXSTYLE_COUNT>;

// Those of the current master palette. Colours are palette indices 0..255:
// loading clamps stored values into that range.
extern UiColors UILOOK;
extern BoxStyles BOXLOOK;

// ---- Loading and saving ------------------------------------------------------------
// The general.reld "forpalette" node of palnum when there is one (even for a
// palnum above genLastMasterPal); else, for palnum 0..genLastMasterPal, its
// "uicolors.bin" record with slots 18..53 filled in; else the defaults.
void LOADUICOLORS(UiColors& ui, BoxStyles& box, int32_t palnum);
// Reads one "forpalette" node: slots it does not give are filled in, in
// increasing order; styles it does not give keep what box held.
void LOADUICOLORSNODE(RELOAD::NODE* node, UiColors& ui, BoxStyles& box);
// Writes both stores (and saves general.reld). A palnum outside
// 0..genLastMasterPal is reported and nothing is written.
void SAVEUICOLORS(const UiColors& ui, const BoxStyles& box, int32_t palnum);
// Replaces node's children by a "uilook" per slot and a "boxlook" per style.
void SAVEUICOLORSNODE(RELOAD::NODE* node, const UiColors& ui, const BoxStyles& box);

// ---- Defaults and guesses -------------------------------------------------------------
// Slots 0..17 and the styles from the built-in table for the default master
// palette, slots 18..53 guessed from MASTER (so fill MASTER first).
void DEFAULTUICOLORS(UiColors& ui, BoxStyles& box);
// The same with the table older games had; the upgrader's defaults.
void OLDDEFAULTUICOLORS(UiColors& ui, BoxStyles& box);
// Guesses from MASTER, then slots 0..17 from uidefaults (18 entries) and each
// style's BGCOL, EDGECOL from boxdefaults (2 entries a style), BORDER 0.
void INTERNALDEFAULTUICOLORS(UiColors& ui, const int32_t* uidefaults, BoxStyles& box,
                             const int32_t* boxdefaults);
// Every slot and style from pal's colours nearest to their guess colours;
// "Vehicle shadow" (17) never takes index 0, which is transparent.
void GUESSDEFAULTUICOLORS(const MasterPal& pal, UiColors& ui, BoxStyles& box);
// The value of a slot 18..53 that stored data lacks: a copy of the slot it
// follows, which must already be filled (callers go in increasing order), or
// the guess from MASTER. Another slot is logged and guessed.
int32_t FILLMISSINGUICOLOR(int32_t slot, const UiColors& ui);

// ---- Captions and colour codes ------------------------------------------------------
// "Background", "Menu item", ...; another number gives it in decimal + "(!?)".
std::string UICOLORCAPTION(int32_t slot);
// The lowest colour code: -54, UI colour 53.
int32_t LOWCOLORCODE();
// 0..255: the code itself; -1..-54: UILOOK(-code - 1), where the eight
// "(Flash)" slots show the slot before them on even ticks; anything else is
// logged ("Invalid slice color ") and gives 0.
int32_t COLORINDEX(int32_t code);
// The colour of a menu item of colour col (a palette index, or -1 for the
// default menu-item colour) under the mouse: UILOOK(37) for the default, else
// the colour shifted by the difference between slots 37 and 1.
int32_t MOUSE_HOVER_TINTED_COLOR(int32_t col);

// ---- Text ---------------------------------------------------------------------------------
// UTF-8 text in the engine's 8-bit text for the game font: Latin-1, with the
// font's icon range (127..160 for a Latin-1 font, else 127..255) as "?".
std::string UTF8_TO_QEL(const std::string& text);
