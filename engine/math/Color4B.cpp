/*
 * Defines the byte colour constants, the conversions into four bytes and the comparison with a
 * float colour. Float channels, alpha included, pass through Color4F::toByte.
 */
#include "math/Color4B.h"

#include "math/Color3B.h"
#include "math/Color4F.h"

namespace e2d {

const Color4B Color4B::WHITE(255, 255, 255, 255);
const Color4B Color4B::YELLOW(255, 255, 0, 255);
const Color4B Color4B::GREEN(0, 255, 0, 255);
const Color4B Color4B::BLUE(0, 0, 255, 255);
const Color4B Color4B::RED(255, 0, 0, 255);
const Color4B Color4B::MAGENTA(255, 0, 255, 255);
const Color4B Color4B::BLACK(0, 0, 0, 255);
const Color4B Color4B::ORANGE(255, 127, 0, 255);
const Color4B Color4B::GRAY(166, 166, 166, 255);
const Color4B Color4B::MINT(187, 255, 238, 255);

Color4B::Color4B(const Color3B& color, uint8_t alpha) : r(color.r), g(color.g), b(color.b), a(alpha) {}

Color4B::Color4B(const Color4F& color)
    : r(Color4F::toByte(color.r)), g(Color4F::toByte(color.g)), b(Color4F::toByte(color.b)), a(Color4F::toByte(color.a))
{
}

bool Color4B::operator==(const Color4F& o) const
{
    // Converting first makes this comparison tolerant: a channel of 0.5 becomes 127 and equals a
    // byte of 127, while Color4F's own comparison, working in floats, says they differ.
    return *this == Color4B(o);
}

} // namespace e2d
