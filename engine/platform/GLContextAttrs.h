#pragma once
// Bit depths the application asks of its GL surface, set before the view is
// created: red, green, blue, alpha, depth, stencil.

namespace e2d {

struct GLContextAttrs {
    int redBits = 5;
    int greenBits = 6;
    int blueBits = 5;
    int alphaBits = 0;
    int depthBits = 16;
    int stencilBits = 0;
};

} // namespace e2d
