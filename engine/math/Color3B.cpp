/*
 * Defines the opaque colour constants and the narrowing conversions from the four-channel types,
 * with float channels going through Color4F::toByte.
 */
#include "math/Color3B.h"

#include "math/Color4B.h"
#include "math/Color4F.h"

namespace e2d {

const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::YELLOW(255, 255, 0);
const Color3B Color3B::GREEN(0, 255, 0);
const Color3B Color3B::BLUE(0, 0, 255);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::MAGENTA(255, 0, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::ORANGE(255, 127, 0);
// Color4F::GRAY does not convert to this value: 0.65 * 255 is 165.75, which truncates to 165.
const Color3B Color3B::GRAY(166, 166, 166);

Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}

Color3B::Color3B(const Color4F& color)
    : r(Color4F::toByte(color.r)), g(Color4F::toByte(color.g)), b(Color4F::toByte(color.b))
{
}

} // namespace e2d
