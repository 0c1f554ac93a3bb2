/*
 * Stateless helpers for placing a sprite, converting colours and joining rectangles. The two
 * conversions share a convention for colours without a hue: the NaN that hsvFromRgb gives a grey
 * is what rgbFromHsv looks for to restore it.
 */
#include "extensions/ControlSupport.h"

#include "2d/sprites/Sprite.h"

#include <algorithm>
#include <cmath>

namespace e2d {
namespace extension {

Sprite* ControlSupport::addSpriteToTarget(const std::string& spriteFrameName, Node* target, const Vec2& position,
                                          const Vec2& anchorPoint)
{
    Sprite* sprite = Sprite::createWithSpriteFrameName(spriteFrameName);
    if (!sprite)
        return nullptr;
    sprite->setPosition(position);
    sprite->setAnchorPoint(anchorPoint);
    if (target)
        target->addChild(sprite);
    return sprite;
}

HsvColour ControlSupport::hsvFromRgb(const RgbaColour& rgba)
{
    HsvColour out;
    const double min = std::min(rgba.r, std::min(rgba.g, rgba.b));
    const double max = std::max(rgba.r, std::max(rgba.g, rgba.b));
    out.v = max;
    const double delta = max - min;
    // Black is handled first, as the saturation below divides by max.
    if (max <= 0.0) {
        out.s = 0.0;
        out.h = -1.0;
        return out;
    }
    out.s = delta / max;
    // A grey has delta 0: its hue comes out as 0 / 0, NaN, on purpose.
    if (rgba.r >= max)
        out.h = (rgba.g - rgba.b) / delta;
    else if (rgba.g >= max)
        out.h = 2.0 + (rgba.b - rgba.r) / delta;
    else
        out.h = 4.0 + (rgba.r - rgba.g) / delta;
    // Sixths of the circle become degrees. Red 1, green 0, blue 0.5 gives -0.5, then -30, then 330
    // after the wrap below.
    out.h *= 60.0;
    if (out.h < 0.0)
        out.h += 360.0;
    return out;
}

RgbaColour ControlSupport::rgbFromHsv(const HsvColour& hsv)
{
    RgbaColour out;
    out.a = 1.0;
    if (hsv.s <= 0.0) {
        // With no saturation, v is used only when the hue is NaN; a numeric hue gives black.
        const double grey = std::isnan(hsv.h) ? hsv.v : 0.0;
        out.r = out.g = out.b = grey;
        return out;
    }
    // A hue that is not a number (a grey given saturation later) reads as 0.
    double hh = hsv.h >= 360.0 || !std::isfinite(hsv.h) ? 0.0 : hsv.h;
    hh /= 60.0;
    const double whole = std::trunc(hh);
    const double f = hh - whole;
    // Picks the sixth of the circle, with f the fraction within it. Hue 330 gives 5.5, so i is 5
    // and f 0.5; with s and v at 1 the default case returns 1, 0, 0.5. Anything outside 0 to 5
    // also lands there.
    const int i = whole >= 0.0 && whole <= 5.0 ? static_cast<int>(whole) : -1;
    const double p = hsv.v * (1.0 - hsv.s);
    const double q = hsv.v * (1.0 - hsv.s * f);
    const double t = hsv.v * (1.0 - hsv.s * (1.0 - f));
    switch (i) {
    case 0:
        out.r = hsv.v, out.g = t, out.b = p;
        break;
    case 1:
        out.r = q, out.g = hsv.v, out.b = p;
        break;
    case 2:
        out.r = p, out.g = hsv.v, out.b = t;
        break;
    case 3:
        out.r = p, out.g = q, out.b = hsv.v;
        break;
    case 4:
        out.r = t, out.g = p, out.b = hsv.v;
        break;
    default:
        out.r = hsv.v, out.g = p, out.b = q;
        break;
    }
    return out;
}

// The smallest rectangle covering both, including any gap between them.
Rect ControlSupport::unionOfRects(const Rect& a, const Rect& b)
{
    const float x1 = std::min(a.getMinX(), b.getMinX());
    const float y1 = std::min(a.getMinY(), b.getMinY());
    const float x2 = std::max(a.getMaxX(), b.getMaxX());
    const float y2 = std::max(a.getMaxY(), b.getMaxY());
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

} // namespace extension
} // namespace e2d
