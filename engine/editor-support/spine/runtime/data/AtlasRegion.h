#pragma once
// A named rectangle of an atlas page. Sizes are in page pixels; x and y name
// the top-left corner with y growing downward. A rotated region is stored
// turned a quarter counter-clockwise, so it covers height x width pixels of
// its page.

#include <string>

namespace spine {

struct AtlasPage;

struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    int x = 0;
    int y = 0;
    // Packed size (whitespace stripped), before any rotation.
    int width = 0;
    int height = 0;
    // The image's size before stripping, and where the packed part sits in
    // it, measured from its bottom-left corner.
    int originalWidth = 0;
    int originalHeight = 0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    bool rotate = false;
    int index = -1;

    // Texture coordinates of the page area: u, v top-left, u2, v2
    // bottom-right.
    float u = 0.0f;
    float v = 0.0f;
    float u2 = 0.0f;
    float v2 = 0.0f;

    // Width and height the region covers on its page.
    int pageWidth() const { return rotate ? height : width; }
    int pageHeight() const { return rotate ? width : height; }
};

} // namespace spine
