#pragma once
// Where one character sits in a glyph atlas and how it is placed on a line.
// Page coordinates and cell sizes are in points; offsets and the advance stay
// in pixels, so layout scales them by the content scale factor itself.

namespace e2d {

struct FontLetterDefinition {
    float u = 0;        // left edge in the page
    float v = 0;        // top edge in the page (rows grow downwards)
    float width = 0;    // cell width
    float height = 0;   // cell height
    float offsetX = 0;  // from the pen position
    float offsetY = 0;  // from the line top to the cell top
    int textureId = 0;  // page number
    bool valid = false; // the character can be laid out
    int xAdvance = 0;   // pen advance
};

} // namespace e2d
