#pragma once
// What a text bitmap is drawn with: font name and size, alignment, fixed
// dimensions, fill colour and alpha, shadow, stroke, wrapping and overflow.
// The platform draws it (Device::getTextureDataForText) and Texture2D turns
// the bitmap into a text texture, so it sits below both.

#include "math/Color3B.h"
#include "math/Size.h"

#include <cstdint>
#include <string>

namespace e2d {

struct FontDefinition {
    std::string _fontName;
    // False when no one chose _fontName: a stand-in that may fall back to the
    // default font without a word in the log.
    bool _fontNameGiven = true;
    int _fontSize = 0;
    int _alignment = 1;     // horizontal: 0 left, 1 centre, 2 right
    int _vertAlignment = 0; // vertical: 0 top, 1 centre, 2 bottom
    Size _dimensions;
    Color3B _fontFillColor{255, 255, 255};
    uint8_t _fontAlpha = 255;
    struct {
        bool _shadowEnabled = false;
        Size _shadowOffset;
        float _shadowBlur = 0;
        float _shadowOpacity = 0;
    } _shadow;
    struct {
        bool _strokeEnabled = false;
        Color3B _strokeColor{0, 0, 0};
        uint8_t _strokeAlpha = 255;
        float _strokeSize = 0;
    } _stroke;
    bool _enableWrap = true;
    int _overflow = 0;
};

} // namespace e2d
