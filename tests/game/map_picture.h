// The map screen's expected first frame, drawn by draw_map_screen.py from a
// description of the scene that a test writes from the values it gives the
// game writer (never from the lumps or the engine's code).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/fixtures.h"

namespace maptest {

// A tileset tile: one colour with its top-left pixel marked, or, when
// column_x is 0 or more, one colour with that column in another.
struct TileLook {
    int fill = 0, mark = 0;
    int column_x = -1, column_colour = 0;
};

struct PictureScene {
    int background = 0;  // UI colour 0's palette index
    std::vector<TileLook> tiles;  // 160, every layer's tileset
    int wide = 0, high = 0;
    std::vector<std::vector<uint8_t>> layers;
    std::vector<uint8_t> pass;
    std::map<int, int> gmap;  // the words the drawing reads: 5, 6, 11, 19, 31
    int start_x = 0, start_y = 0, facing = 2;
    std::vector<std::vector<uint8_t>> frames;  // the leader's walkabout, 8 frames
    int frame_w = 20, frame_h = 20;
    std::vector<int> palette;  // its 16 colours
};

inline std::string json_list(const std::vector<uint8_t>& v) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); i++) out += (i ? "," : "") + std::to_string(v[i]);
    return out + "]";
}

inline std::string picture_scene_json(const PictureScene& s) {
    std::string tiles;
    for (const TileLook& t : s.tiles) {
        tiles += tiles.empty() ? "[" : ",";
        tiles += "{\"fill\":" + std::to_string(t.fill) +
                 (t.column_x >= 0 ? ",\"column\":[" + std::to_string(t.column_x) + "," +
                                        std::to_string(t.column_colour) + "]}"
                                  : ",\"mark\":" + std::to_string(t.mark) + "}");
    }
    std::string layers, frames, gmap, palette;
    for (const auto& l : s.layers) layers += (layers.empty() ? "[" : ",") + json_list(l);
    for (const auto& f : s.frames) frames += (frames.empty() ? "[" : ",") + json_list(f);
    for (const auto& [w, v] : s.gmap)
        gmap += (gmap.empty() ? "{" : ",") + ("\"" + std::to_string(w) + "\":" + std::to_string(v));
    for (int c : s.palette) palette += (palette.empty() ? "[" : ",") + std::to_string(c);
    return "{\"screen\":[320,200],\"background\":" + std::to_string(s.background) + ",\"tiles\":" + tiles +
           "],\"map\":{\"wide\":" + std::to_string(s.wide) + ",\"high\":" + std::to_string(s.high) +
           ",\"layers\":" + layers + "],\"pass\":" + json_list(s.pass) + ",\"gmap\":" + (gmap.empty() ? "{" : gmap) +
           "}},\"start\":[" + std::to_string(s.start_x) + "," + std::to_string(s.start_y) +
           "],\"facing\":" + std::to_string(s.facing) + ",\"walkabout\":{\"w\":" + std::to_string(s.frame_w) +
           ",\"h\":" + std::to_string(s.frame_h) + ",\"frames\":" + frames + "],\"palette\":" + palette +
           "]},\"wrap_crop_maps\":false,\"camera_focus\":0}";
}

struct DrawnPicture {
    std::vector<uint8_t> pixels;  // 320 x 200, rows from the top
    std::string summary;          // {"camera": [x, y], "sprite": [x, y]}
};

inline DrawnPicture draw_map_picture(const PictureScene& s) {
    qeltest::TempDir dir;
    qeltest::write_file(dir.file("scene.json"), picture_scene_json(s));
    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/game/draw_map_screen.py";
    const int rc = qeltest::run_program(
        {"/usr/bin/python3", script, dir.file("scene.json"), dir.file("picture.raw"), dir.file("summary.json")},
        dir.path().string());
    EXPECT_EQ(rc, 0) << "python3 is needed";
    DrawnPicture d;
    if (rc != 0) return d;
    d.pixels = qeltest::read_file(dir.file("picture.raw"));
    d.summary = qeltest::read_text(dir.file("summary.json"));
    return d;
}

// Where a picture differs from the expected one: a count and the first places.
inline std::string pixel_differences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    if (got.size() != want.size()) return "size " + std::to_string(got.size());
    std::string out;
    int n = 0;
    for (size_t i = 0; i < got.size(); i++) {
        if (got[i] == want[i]) continue;
        if (n++ < 8)
            out += " (" + std::to_string(i % 320) + "," + std::to_string(i / 320) + ") " + std::to_string(got[i]) +
                   " not " + std::to_string(want[i]) + ";";
    }
    return n ? std::to_string(n) + " pixels differ:" + out : "";
}

}  // namespace maptest
