/*
 * Tints a node to a fixed colour: the end is stored at init, and each start turns it into signed
 * amounts that TintBy then animates.
 */
#include "2d/motion/TintTo.h"

#include <new>

namespace e2d {

TintTo* TintTo::create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return initialised(new (std::nothrow) TintTo(), duration, red, green, blue);
}

TintTo* TintTo::create(float duration, const Color3B& color)
{
    return create(duration, color.r, color.g, color.b);
}

bool TintTo::initWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _to = Color3B(red, green, blue);
    return true;
}

void TintTo::startWithTarget(Node* target)
{
    // The base start must come first, as it reads the node's colour into the _from fields used
    // below. From 200 to 50 gives -150.
    TintBy::startWithTarget(target);
    // Within 0..255 the wrapping of TintBy never applies.
    _deltaR = static_cast<std::int16_t>(_to.r - _fromR);
    _deltaG = static_cast<std::int16_t>(_to.g - _fromG);
    _deltaB = static_cast<std::int16_t>(_to.b - _fromB);
}

} // namespace e2d
