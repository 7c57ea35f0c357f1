// What the image exporter and the tests share with the importer.
#pragma once

#include <lodepng.h>

// A LodePNG state, freed on every path.
struct PngState {
    LodePNGState s;
    PngState() { lodepng_state_init(&s); }
    ~PngState() { lodepng_state_cleanup(&s); }
    PngState(const PngState&) = delete;
    PngState& operator=(const PngState&) = delete;
};

// Tests only: makes the next GET_JPEGTRAN look for the program again.
void image_forget_jpegtran();
