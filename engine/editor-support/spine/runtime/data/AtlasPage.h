#pragma once
// One texture page of an atlas as its text file describes it. The engine's
// page hooks fill the renderer object (the page's texture) and the pixel size.

#include <string>

namespace spine {

// Texture filters as the atlas names them, in the order of their codes.
enum class AtlasFilter : int {
    Unknown = 0,
    Nearest = 1,
    Linear = 2,
    MipMap = 3,
    MipMapNearestNearest = 4,
    MipMapLinearNearest = 5,
    MipMapNearestLinear = 6,
    MipMapLinearLinear = 7,
};

enum class AtlasWrap : int {
    MirroredRepeat = 0,
    ClampToEdge = 1,
    Repeat = 2,
};

struct AtlasPage {
    std::string name;
    // Size given by the file's "size" line; 0 when the file gives none.
    int declaredWidth = 0;
    int declaredHeight = 0;
    std::string format;
    int minFilter = static_cast<int>(AtlasFilter::Linear);
    int magFilter = static_cast<int>(AtlasFilter::Linear);
    int uWrap = static_cast<int>(AtlasWrap::ClampToEdge);
    int vWrap = static_cast<int>(AtlasWrap::ClampToEdge);
    bool premultipliedAlpha = false;

    // Written by the page-texture hook: the texture and its size in pixels.
    void* rendererObject = nullptr;
    int width = 0;
    int height = 0;
};

} // namespace spine
