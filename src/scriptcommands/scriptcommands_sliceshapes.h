// The slice commands of the drawn shapes other than sprites: rectangles (box
// style, colours, border, translucency, fuzziness), text slices (their text
// copied from and to script strings, colours, outline, wrapping), ellipses
// and lines. The rectangle setters test their value before the handle; the
// others test the handle first. Main thread only.
#pragma once

// Puts the family's bodies into the command table.
void register_shapeslice_commands();
