#pragma once
// The factor that brings a vector of the given squared length to length 1:
// 1 (leave it as it is) when it is unit already or when its length is below
// `shortest`, too short to have a direction worth keeping.

#include <cmath>

namespace e2d {

inline float unitScale(float lengthSquared, float shortest)
{
    if (lengthSquared == 1.0f)
        return 1.0f;
    const float length = std::sqrt(lengthSquared);
    if (length < shortest)
        return 1.0f;
    return 1.0f / length;
}

} // namespace e2d
