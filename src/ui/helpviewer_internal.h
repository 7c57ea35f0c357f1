// The help viewer's state, one tick at a time: SHOW_HELP runs it in its own
// loop; tests read its footers and search state between ticks.
#pragma once

#include <cstdint>
#include <string>

struct Slice;

struct HelpViewer {
    // Loads the page of key and builds the slices (HELP_ROOT below the screen).
    explicit HelpViewer(const std::string& key);
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // One tick, after SETKEYS: false when the viewer is to close.
    bool step();
    // The footers' slices take their strings (before drawing).
    void update_footers();

    std::string helpkey;
    std::string original_text, help_str;
    bool editing = false;
    int32_t deadkeys = 25;
    int32_t cursor_line = 0;
    std::string searchstring;
    int32_t search_num_matches = 0;
    std::string footerstring, footerstring2;

    Slice* root = nullptr;  // HELP_ROOT: owns every other slice
    Slice* box = nullptr;
    Slice* footer = nullptr;
    Slice* footer2 = nullptr;
    Slice* draw_area = nullptr;
    Slice* text = nullptr;  // HELP_TEXT; its Insert is the search position or the cursor

  private:
    bool confirm_leaving();
    void search(int32_t advance_dir, int32_t& scroll_to_y);
    void start_editing();
    void scroll(int32_t scroll_to_y);
};
