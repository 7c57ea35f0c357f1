// The engine's lookup codes by name: the one place that gives each its number.
// Saved slice trees and games' scripts store the numbers, so none may change;
// SliceLookupCodename gives the names (slices_names.cpp).
#pragma once

#include <cstdint>

// Editor screens
constexpr int32_t SL_EDITOR_SPLASH_MENU = -100;

// Thing browsers
constexpr int32_t SL_EDITOR_THINGBROWSER_THINGLIST = -200;
constexpr int32_t SL_EDITOR_THINGBROWSER_PLANK_SPRITE = -201;
constexpr int32_t SL_EDITOR_THINGBROWSER_BACK_HOLDER = -202;
constexpr int32_t SL_EDITOR_THINGBROWSER_MODE_INDICATOR = -203;
constexpr int32_t SL_EDITOR_THINGBROWSER_NEW_HOLDER = -204;
constexpr int32_t SL_EDITOR_THINGBROWSER_NOSCROLL_AREA = -205;
constexpr int32_t SL_EDITOR_THINGBROWSER_FILTER_HOLDER = -206;
constexpr int32_t SL_EDITOR_THINGBROWSER_TYPE_QUERY = -207;
constexpr int32_t SL_EDITOR_THINGBROWSER_FILTER_TEXT = -208;

// The string prompt
constexpr int32_t SL_EDITOR_PROMPT_FOR_STRING_TEXT = -300;
constexpr int32_t SL_EDITOR_PROMPT_FOR_STRING_CAPTION = -301;

// The sprite-set editor screen
constexpr int32_t SL_EDITOR_SSED_LIST = -400;
constexpr int32_t SL_EDITOR_SSED_SET_TEMPL = -401;
constexpr int32_t SL_EDITOR_SSED_FRAME_HOLDER = -402;
constexpr int32_t SL_EDITOR_SSED_FRAME_TEMPL = -403;
constexpr int32_t SL_EDITOR_SSED_FRAME_SPRITE = -404;
constexpr int32_t SL_EDITOR_SSED_INFO_TEXT = -405;
constexpr int32_t SL_EDITOR_SSED_PALETTE_GRID = -406;
constexpr int32_t SL_EDITOR_SSED_PALETTE_TEXT = -407;
constexpr int32_t SL_EDITOR_SSED_SET_INFO = -408;
constexpr int32_t SL_EDITOR_SSED_SET = -409;
constexpr int32_t SL_EDITOR_SSED_PALETTE_ROOT = -410;
constexpr int32_t SL_EDITOR_SSED_INFO_TEXT_RIGHT = -411;

// Map mode's own slice tree
constexpr int32_t SL_ROOT = -100000;
constexpr int32_t SL_TEXTBOX_TEXT = -100001;
constexpr int32_t SL_TEXTBOX_PORTRAIT = -100002;
constexpr int32_t SL_TEXTBOX_CHOICE0 = -100003;
constexpr int32_t SL_TEXTBOX_CHOICE1 = -100004;
constexpr int32_t SL_SCRIPT_LAYER = -100005;
constexpr int32_t SL_TEXTBOX_LAYER = -100006;
constexpr int32_t SL_STRING_LAYER = -100007;
constexpr int32_t SL_MAPROOT = -100008;
constexpr int32_t SL_OBSOLETE_OVERHEAD = -100009;
constexpr int32_t SL_WALKABOUT_LAYER = -100010;
constexpr int32_t SL_HERO_LAYER = -100011;
constexpr int32_t SL_NPC_LAYER = -100012;
constexpr int32_t SL_WALKABOUT_SPRITE_COMPONENT = -100013;
constexpr int32_t SL_WALKABOUT_SHADOW_COMPONENT = -100014;
constexpr int32_t SL_BACKDROP = -100015;
constexpr int32_t SL_TEXTBOX_BOX = -100016;
constexpr int32_t SL_TEXTBOX_PORTRAIT_BOX = -100017;
constexpr int32_t SL_TEXTBOX_CHOICE_BOX = -100018;
constexpr int32_t SL_TEXTBOX_ROOT = -100019;
constexpr int32_t SL_MAP_OVERLAY = -100020;

// Map layers: layer n is SL_MAP_LAYER0 - n (n 0..15).
constexpr int32_t SL_MAP_LAYER0 = -101000;

// Built-in screens and plank menus
constexpr int32_t SL_STATUS_PORTRAIT = -102000;
constexpr int32_t SL_STATUS_WALKABOUT = -102001;
constexpr int32_t SL_STATUS_BATTLESPRITE = -102002;
constexpr int32_t SL_STATUS_PAGE_SELECT = -102003;
constexpr int32_t SL_STATUS_STATLIST = -102004;
constexpr int32_t SL_STATUS_HIDE_IF_NO_MP = -102005;
constexpr int32_t SL_STATUS_HIDE_IF_NO_LMP = -102006;
constexpr int32_t SL_STATUS_HIDE_IF_MAX_LEV = -102007;
// A plank (by the default test); in a plank file or collection, the plank template.
constexpr int32_t SL_PLANK_HOLDER = -102008;
constexpr int32_t SL_STATUS_HIDE_IF_NO_PORTRAIT = -102009;
constexpr int32_t SL_ITEM_ITEMLIST = -102010;
constexpr int32_t SL_ITEM_EXITBUTTON = -102011;
constexpr int32_t SL_ITEM_SORTBUTTON = -102012;
constexpr int32_t SL_ITEM_TRASHBUTTON = -102013;
// Inside a plank: a slice whose look follows the plank's state.
constexpr int32_t SL_PLANK_MENU_SELECTABLE = -102014;
constexpr int32_t SL_SPELL_LISTLIST = -102015;
constexpr int32_t SL_SPELL_SPELLLIST = -102016;
constexpr int32_t SL_SPELL_HIDE_IF_NO_LIST = -102017;
constexpr int32_t SL_SPELL_CANCELBUTTON = -102018;
constexpr int32_t SL_VIRTUAL_KEYBOARD_BUTTON = -102019;  // a character key: a Rectangle
constexpr int32_t SL_VIRTUAL_KEYBOARD_BUTTONTEXT = -102020;  // the Text a key types
constexpr int32_t SL_VIRTUAL_KEYBOARD_SHIFT = -102021;
constexpr int32_t SL_VIRTUAL_KEYBOARD_SYMBOLS = -102022;
constexpr int32_t SL_VIRTUAL_KEYBOARD_SELECT = -102023;  // its shown child is the page
constexpr int32_t SL_VIRTUAL_KEYBOARD_ENTRYTEXT = -102024;  // the text typed so far
constexpr int32_t SL_VIRTUAL_KEYBOARD_DEL = -102025;
constexpr int32_t SL_VIRTUAL_KEYBOARD_ENTER = -102026;
constexpr int32_t SL_SHOP_BUY_INFO_PANEL = -102027;
constexpr int32_t SL_STATUS_HIDE_IF_NO_HP = -102028;

// Pathfinding
constexpr int32_t SL_PATHFIND_DEST_DISPLAY = -102100;
