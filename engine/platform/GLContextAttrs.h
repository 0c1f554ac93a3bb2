#pragma once
// Bit depths the application asks of its GL surface, set before the view is
// created: red, green, blue, alpha, depth, stencil, and samples per pixel
// (0 or 1: no multisampling; more: a multisampled default frame buffer with
// at most that many samples the driver offers, or none when it offers none).

namespace e2d {

struct GLContextAttrs {
    int redBits = 5;
    int greenBits = 6;
    int blueBits = 5;
    int alphaBits = 0;
    int depthBits = 16;
    int stencilBits = 0;
    int multisamplingCount = 0;
};

} // namespace e2d
