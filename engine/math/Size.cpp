/*
 * Compares sizes with an absolute tolerance; from 1 upwards only identical floats pass.
 */
#include "math/Size.h"

#include <cfloat>
#include <cmath>

namespace e2d {

const Size Size::ZERO(0.0f, 0.0f);

bool Size::equals(const Size& other) const
{
    return std::fabs(width - other.width) < FLT_EPSILON && std::fabs(height - other.height) < FLT_EPSILON;
}

} // namespace e2d
