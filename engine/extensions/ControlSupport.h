#pragma once
// Helpers shared by the extension controls: placing a sprite from a sprite
// frame into a target node, RGB <-> HSV in double precision, and the union of
// two rectangles.

#include "math/Rect.h"
#include "math/Vec2.h"

#include <string>

namespace e2d {

class Node;
class Sprite;

namespace extension {

// Components in 0 … 1.
struct RgbaColour {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 0.0;
};

// h in degrees, 0 … 360; -1 for black and NaN for a grey (no hue). s and v in
// 0 … 1.
struct HsvColour {
    double h = 0.0;
    double s = 0.0;
    double v = 0.0;
};

class ControlSupport {
public:
    // A sprite of the named frame, positioned, anchored and added to target;
    // null (nothing added) when no frame has that name.
    static Sprite* addSpriteToTarget(const std::string& spriteFrameName, Node* target, const Vec2& position,
                                     const Vec2& anchorPoint);
    // Alpha is not read.
    static HsvColour hsvFromRgb(const RgbaColour& rgba);
    // Alpha of the result is 1. A hue of 360 or more counts as 0.
    static RgbaColour rgbFromHsv(const HsvColour& hsv);
    static Rect unionOfRects(const Rect& a, const Rect& b);
};

} // namespace extension
} // namespace e2d
