/*
 * Defines the float colour constants and the conversions between bytes and floats. The byte colour
 * types rely on toByte here for their own conversions from floats.
 */
#include "math/Color4F.h"

#include "math/Color3B.h"
#include "math/Color4B.h"

namespace e2d {

const Color4F Color4F::WHITE(1.0f, 1.0f, 1.0f, 1.0f);
const Color4F Color4F::YELLOW(1.0f, 1.0f, 0.0f, 1.0f);
const Color4F Color4F::GREEN(0.0f, 1.0f, 0.0f, 1.0f);
const Color4F Color4F::BLUE(0.0f, 0.0f, 1.0f, 1.0f);
const Color4F Color4F::RED(1.0f, 0.0f, 0.0f, 1.0f);
const Color4F Color4F::MAGENTA(1.0f, 0.0f, 1.0f, 1.0f);
const Color4F Color4F::BLACK(0.0f, 0.0f, 0.0f, 1.0f);
const Color4F Color4F::ORANGE(1.0f, 0.5f, 0.0f, 1.0f);
const Color4F Color4F::GRAY(0.65f, 0.65f, 0.65f, 1.0f);

Color4F::Color4F(const Color3B& color, float alpha)
    : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(alpha)
{
}

Color4F::Color4F(const Color4B& color)
    : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(color.a / 255.0f)
{
}

bool Color4F::operator==(const Color4B& o) const
{
    return r == o.r / 255.0f && g == o.g / 255.0f && b == o.b / 255.0f && a == o.a / 255.0f;
}

uint8_t Color4F::toByte(float channel)
{
    const float scaled = channel * 255.0f;
    // Written as a negation so that NaN, which fails every ordered comparison, also ends here.
    if (!(scaled > 0.0f))
        return 0;
    // Must come before the cast, since converting a float outside the byte's range is undefined.
    // Below 1 the result truncates: 0.999 gives 254.
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint8_t>(scaled);
}

} // namespace e2d
