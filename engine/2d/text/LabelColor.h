#pragma once
// The colour the labels (Label, LabelAtlas) write into their quads: the
// displayed colour with the displayed opacity as alpha, the colour scaled by
// that opacity when the opacity modifies RGB (a premultiplied texture).

#include "math/Color3B.h"
#include "math/Color4B.h"

#include <cstdint>

namespace e2d {

inline Color4B labelQuadColor(const Color3B& displayedColor, std::uint8_t displayedOpacity, bool opacityModifiesRGB)
{
    Color4B color(displayedColor.r, displayedColor.g, displayedColor.b, displayedOpacity);
    if (opacityModifiesRGB) {
        color.r = static_cast<std::uint8_t>(color.r * displayedOpacity / 255);
        color.g = static_cast<std::uint8_t>(color.g * displayedOpacity / 255);
        color.b = static_cast<std::uint8_t>(color.b * displayedOpacity / 255);
    }
    return color;
}

} // namespace e2d
