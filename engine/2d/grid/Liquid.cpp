#include "2d/grid/Liquid.h"

#include <cmath>
#include <new>

namespace e2d {

void Liquid::update(float time)
{
    const float pi = 3.1415927f;
    const float a = _amplitude * _amplitudeRate;
    const unsigned int border = 1;
    moveVertices(
        [&](Vec3& v, const Vec2&) {
            const Vec3 rest = v;
            v.x = rest.x + std::sin(time * pi * _waves * 2 + rest.x * 0.01f) * a;
            v.y = rest.y + std::sin(time * pi * _waves * 2 + rest.y * 0.01f) * a;
        },
        border);
}

} // namespace e2d
