#pragma once
// The visiting camera's culling test, inline for the leaf sprite's visit,
// which runs it for every moving sprite each frame. Camera::setVisitingCamera
// fills the pass data; Camera::isVisibleInPass is the same test out of line.
// Internal to the 2D library: include it from .cpp files only.

#include "2d/core/Camera.h"
#include "math/Mat4.h"

#include <algorithm>
#include <cmath>

namespace e2d {
namespace passculling {

// What the test needs, gathered once per pass.
struct PassData {
    Mat4 viewProjection;
    Size windowSize;
    // The visible area's edges.
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
};
extern PassData g_pass;

// Whether a node of this size under this transform is inside the visible
// area grown by its half extents. Only meaningful while a pass culls
// (Camera::isDefaultCameraVisiting()).
inline __attribute__((always_inline)) bool seesNode(const Mat4& transform, const Size& size)
{
    // Written out in scalars: only the centre's window position and the
    // half extents are needed.
    const PassData& pass = g_pass;
    const float hw = size.width * 0.5f;
    const float hh = size.height * 0.5f;
    const float* m = transform.m;
    const float cx = m[0] * hw + m[4] * hh + m[12];
    const float cy = m[1] * hw + m[5] * hh + m[13];
    const float cz = m[2] * hw + m[6] * hh + m[14];
    const float* p = pass.viewProjection.m;
    const float clipX = p[0] * cx + p[4] * cy + p[8] * cz + p[12];
    const float clipY = p[1] * cx + p[5] * cy + p[9] * cz + p[13];
    const float clipW = p[3] * cx + p[7] * cy + p[11] * cz + p[15];
    const float screenX = pass.windowSize.width * (clipX / clipW + 1.0f) * 0.5f;
    const float screenY = pass.windowSize.height * (clipY / clipW + 1.0f) * 0.5f;
    const float wx = std::max(std::fabs(hw * m[0] + hh * m[4]), std::fabs(hw * m[0] - hh * m[4]));
    const float wy = std::max(std::fabs(hw * m[1] + hh * m[5]), std::fabs(hw * m[1] - hh * m[5]));
    return screenX >= pass.minX - wx && screenX <= pass.maxX + wx && screenY >= pass.minY - wy &&
           screenY <= pass.maxY + wy;
}

} // namespace passculling
} // namespace e2d
