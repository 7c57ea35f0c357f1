// The names of slice types and of the engine's lookup codes. Saved slice trees
// store the type names and games' scripts the code numbers, so neither may change.
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "slices/slices.h"

namespace {

// Indexed by type number.
const char* const type_names[slLastType + 1] = {
    nullptr, "Special", "Container", "Rectangle", "Sprite", "Text",   "Map",
    "Grid",  "Ellipse", "Scroll",    "Select",    "Panel",  "Layout", "Line",
};

struct CodeName {
    int32_t code;
    const char* name;
};

// Blocks by the screen or feature that owns them; the numbers inside a block
// are not in the order of their names. The map layers are named by rule below.
const CodeName engine_codes[] = {
    // Editor screens
    {-100, "editor_splash_menu"},
    // Thing browsers
    {-200, "editor_thingbrowser_thinglist"},
    {-201, "editor_thingbrowser_plank_sprite"},
    {-202, "editor_thingbrowser_back_holder"},
    {-203, "editor_thingbrowser_mode_indicator"},
    {-204, "editor_thingbrowser_new_holder"},
    {-205, "editor_thingbrowser_noscroll_area"},
    {-206, "editor_thingbrowser_filter_holder"},
    {-207, "editor_thingbrowser_type_query"},
    {-208, "editor_thingbrowser_filter_text"},
    // The string prompt
    {-300, "editor_prompt_for_string_text"},
    {-301, "editor_prompt_for_string_caption"},
    // The sprite-set editor screen
    {-400, "editor_ssed_list"},
    {-401, "editor_ssed_set_templ"},
    {-402, "editor_ssed_frame_holder"},
    {-403, "editor_ssed_frame_templ"},
    {-404, "editor_ssed_frame_sprite"},
    {-405, "editor_ssed_info_text"},
    {-406, "editor_ssed_palette_grid"},
    {-407, "editor_ssed_palette_text"},
    {-408, "editor_ssed_set_info"},
    {-409, "editor_ssed_set"},
    {-410, "editor_ssed_palette_root"},
    {-411, "editor_ssed_info_text_right"},
    // Map mode's own slice tree
    {-100000, "root"},
    {-100001, "textbox_text"},
    {-100002, "textbox_portrait"},
    {-100003, "textbox_choice0"},
    {-100004, "textbox_choice1"},
    {-100005, "script_layer"},
    {-100006, "textbox_layer"},
    {-100007, "string_layer"},
    {-100008, "maproot"},
    {-100009, "obsolete_overhead"},
    {-100010, "walkabout_layer"},
    {-100011, "hero_layer"},
    {-100012, "npc_layer"},
    {-100013, "walkabout_sprite_component"},
    {-100014, "walkabout_shadow_component"},
    {-100015, "backdrop"},
    {-100016, "textbox_box"},
    {-100017, "textbox_portrait_box"},
    {-100018, "textbox_choice_box"},
    {-100019, "textbox_root"},
    {-100020, "map_overlay"},
    // Built-in screens and plank menus
    {-102000, "status_portrait"},
    {-102001, "status_walkabout"},
    {-102002, "status_battlesprite"},
    {-102003, "status_page_select"},
    {-102004, "status_statlist"},
    {-102005, "status_hide_if_no_mp"},
    {-102006, "status_hide_if_no_lmp"},
    {-102007, "status_hide_if_max_lev"},
    {-102008, "plank_holder"},
    {-102009, "status_hide_if_no_portrait"},
    {-102010, "item_itemlist"},
    {-102011, "item_exitbutton"},
    {-102012, "item_sortbutton"},
    {-102013, "item_trashbutton"},
    {-102014, "plank_menu_selectable"},
    {-102015, "spell_listlist"},
    {-102016, "spell_spelllist"},
    {-102017, "spell_hide_if_no_list"},
    {-102018, "spell_cancelbutton"},
    {-102019, "virtual_keyboard_button"},
    {-102020, "virtual_keyboard_buttontext"},
    {-102021, "virtual_keyboard_shift"},
    {-102022, "virtual_keyboard_symbols"},
    {-102023, "virtual_keyboard_select"},
    {-102024, "virtual_keyboard_entrytext"},
    {-102025, "virtual_keyboard_del"},
    {-102026, "virtual_keyboard_enter"},
    {-102027, "shop_buy_info_panel"},
    {-102028, "status_hide_if_no_hp"},
    // Pathfinding
    {-102100, "pathfind_dest_display"},
};

// Code -101000 - n names map layer n.
constexpr int32_t first_map_layer_code = -101000;
constexpr int32_t map_layer_count = 16;

}  // namespace

int32_t SliceTypeByName(const std::string& s) {
    if (s == "Root") return slSpecial;
    for (int32_t t = slFirstType; t <= slLastType; t++)
        if (s == type_names[t]) return t;
    DEBUGERROR("Unrecognized slice name \"" + s + "\"");
    return -1;
}

std::string SLICETYPENAME(int32_t t) {
    if (t < slFirstType || t > slLastType) return "Unknown";
    return type_names[t];
}

std::string SLICETYPENAME(const Slice* sl) {
    if (!sl) {
        DEBUG("SliceTypeName null ptr");
        return "<null ptr>";
    }
    return SLICETYPENAME(sl->SliceType);
}

std::string SLICELOOKUPCODENAME(int32_t code) {
    if (code == 0) return "";
    const int64_t layer = static_cast<int64_t>(first_map_layer_code) - code;
    if (layer >= 0 && layer < map_layer_count) return "map_layer" + std::to_string(layer);
    for (const CodeName& c : engine_codes)
        if (c.code == code) return c.name;
    return std::to_string(code);
}

std::string SLICELOOKUPCODENAME(const Slice* sl) {
    if (!sl) return "[null]";
    return SLICELOOKUPCODENAME(sl->Lookup);
}
