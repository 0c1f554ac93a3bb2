/*
 * Unpacks a packed colour into four floats from 0 to 1: 0xFF000080 gives (1, 0, 0, 128/255).
 */
#include "math/Vec4.h"

namespace e2d {

const Vec4 Vec4::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

Vec4 Vec4::fromColor(unsigned int color)
{
    return Vec4(static_cast<float>((color >> 24) & 0xFF) / 255.0f, static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                static_cast<float>((color >> 8) & 0xFF) / 255.0f, static_cast<float>(color & 0xFF) / 255.0f);
}

} // namespace e2d
