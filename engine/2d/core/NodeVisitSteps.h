#pragma once
// The steps of a node's visit that bring its local transform and its
// model-view up to date, inline for the few visits that run for every drawn
// node each frame (Node's own and a leaf sprite's). Internal to the 2D
// library: include it from .cpp files only.

#include "2d/core/Camera.h"
#include "2d/core/Node.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace e2d {

namespace nodetransform {
constexpr float kNodeTransformDegreesToRadians = 0.017453292f;

// The identity rotation with +0 in x, y and z (a node never rotated): the
// full product then gives exactly 1 and +0 before scaling. A -0 (left by
// rotating back to 0) can leave -0 elements there, so it takes the full path.
inline bool isPositiveZeroRotation(const Quaternion& q)
{
    std::uint32_t bits[3];
    std::memcpy(&bits[0], &q.x, sizeof(float));
    std::memcpy(&bits[1], &q.y, sizeof(float));
    std::memcpy(&bits[2], &q.z, sizeof(float));
    return (bits[0] | bits[1] | bits[2]) == 0 && q.w == 1.0f;
}

// T·S·A for a node neither rotated nor skewed: what the full product gives
// with the identity rotation, element for element.
inline void storeUnrotatedTransform(float scaleX, float scaleY, float scaleZ, const Vec2& anchor, float x, float y,
                                    float z, Mat4& out)
{
    float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f;
    float m4 = 0.0f, m5 = 1.0f, m6 = 0.0f;
    float m8 = 0.0f, m9 = 0.0f, m10 = 1.0f;
    if (scaleX != 1.0f) {
        m0 = scaleX;
        m1 *= scaleX;
        m2 *= scaleX;
    }
    if (scaleY != 1.0f) {
        m4 *= scaleY;
        m5 = scaleY;
        m6 *= scaleY;
    }
    if (scaleZ != 1.0f) {
        m8 *= scaleZ;
        m9 *= scaleZ;
        m10 = scaleZ;
    }
    if (anchor.x != 0.0f || anchor.y != 0.0f) {
        x += -anchor.x * m0 - anchor.y * m4;
        y += -anchor.x * m1 - anchor.y * m5;
        z += -anchor.x * m2 - anchor.y * m6;
    }
    out = Mat4(m0, m4, m8, x, m1, m5, m9, y, m2, m6, m10, z, 0.0f, 0.0f, 0.0f, 1.0f);
}

// Whether t equals the identity (a zero of either sign counts as zero): a
// child of a parent at the origin, unscaled and unrotated (a scene, a plain
// layer) then takes its own transform as its model-view, which is what the
// product gives apart from the signs of zero elements.
inline bool isIdentityTransform(const Mat4& t)
{
#if defined(__SSE2__)
    const __m128 c0 = _mm_cmpeq_ps(_mm_loadu_ps(t.m), _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f));
    const __m128 c1 = _mm_cmpeq_ps(_mm_loadu_ps(t.m + 4), _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f));
    const __m128 c2 = _mm_cmpeq_ps(_mm_loadu_ps(t.m + 8), _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f));
    const __m128 c3 = _mm_cmpeq_ps(_mm_loadu_ps(t.m + 12), _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f));
    return _mm_movemask_ps(_mm_and_ps(_mm_and_ps(c0, c1), _mm_and_ps(c2, c3))) == 0xF;
#else
    return t == Mat4::IDENTITY;
#endif
}
} // namespace nodetransform

// Inlined into the leaf visits (updateModelView<true>), which know the
// transform is Node's own; everyone else reaches it through the virtual
// getNodeToParentTransform.
inline __attribute__((always_inline)) const Mat4& Node::ownNodeToParentTransform() const
{
    if (_transformDirty) {
        // Rotated or skewed: the full product, kept out of line so the
        // common path below stays short.
        auto storeFull = [this](float x, float y, float z, bool needsSkew) __attribute__((noinline))
        {
            const Quaternion& q = _rotationQuat;
            // The rotation matrix of the quaternion, built in locals and stored
            // once: element-wise stores read back as pairs stall the pipeline.
            const float x2 = q.x + q.x;
            const float y2 = q.y + q.y;
            const float z2 = q.z + q.z;
            float m0 = 1.0f - q.y * y2 - q.z * z2;
            float m1 = q.x * y2 + q.w * z2;
            float m2 = q.x * z2 - q.w * y2;
            float m4 = q.x * y2 - q.w * z2;
            float m5 = 1.0f - q.x * x2 - q.z * z2;
            float m6 = q.y * z2 + q.w * x2;
            float m8 = q.x * z2 + q.w * y2;
            float m9 = q.y * z2 - q.w * x2;
            float m10 = 1.0f - q.x * x2 - q.y * y2;
            if (_rotationZ_X != _rotationZ_Y) {
                // Different z rotations of the two axes cannot live in the
                // quaternion; they are mixed into the rotation's columns here.
                float radiansX = -_rotationZ_X * nodetransform::kNodeTransformDegreesToRadians;
                float radiansY = -_rotationZ_Y * nodetransform::kNodeTransformDegreesToRadians;
                float cx = std::cos(radiansX), sx = std::sin(radiansX);
                float cy = std::cos(radiansY), sy = std::sin(radiansY);
                auto mix = [&](float& first, float& second) {
                    float oldFirst = first;
                    float oldSecond = second;
                    first = cy * oldFirst - sx * oldSecond;
                    second = sy * oldFirst + cx * oldSecond;
                };
                mix(m0, m1);
                mix(m4, m5);
                mix(m8, m9);
            }
            if (_scaleX != 1.0f) {
                m0 *= _scaleX;
                m1 *= _scaleX;
                m2 *= _scaleX;
            }
            if (_scaleY != 1.0f) {
                m4 *= _scaleY;
                m5 *= _scaleY;
                m6 *= _scaleY;
            }
            if (_scaleZ != 1.0f) {
                m8 *= _scaleZ;
                m9 *= _scaleZ;
                m10 *= _scaleZ;
            }
            // Held in registers and stored once: element-wise stores read back
            // in pairs stall on store forwarding.
            Mat4& t = _transform;
            const bool anchored = _anchorPointInPoints.x != 0.0f || _anchorPointInPoints.y != 0.0f;
            const float ax = _anchorPointInPoints.x;
            const float ay = _anchorPointInPoints.y;
            if (needsSkew) {
                Mat4 rotated(m0, m4, m8, x, m1, m5, m9, y, m2, m6, m10, z, 0.0f, 0.0f, 0.0f, 1.0f);
                Mat4 skew(1.0f, std::tan(_skewX * nodetransform::kNodeTransformDegreesToRadians), 0.0f, 0.0f,
                          std::tan(_skewY * nodetransform::kNodeTransformDegreesToRadians), 1.0f, 0.0f, 0.0f, 0.0f,
                          0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
                t = rotated * skew;
                if (anchored) {
                    // The anchor offset applied on the right: T·R·S·K·A.
                    t.m[12] += -ax * t.m[0] - ay * t.m[4];
                    t.m[13] += -ax * t.m[1] - ay * t.m[5];
                    t.m[14] += -ax * t.m[2] - ay * t.m[6];
                }
            } else {
                // T·R·S·A: the rotation has no translation of its own; the
                // anchor offset goes on the right.
                if (anchored) {
                    x += -ax * m0 - ay * m4;
                    y += -ax * m1 - ay * m5;
                    z += -ax * m2 - ay * m6;
                }
                t = Mat4(m0, m4, m8, x, m1, m5, m9, y, m2, m6, m10, z, 0.0f, 0.0f, 0.0f, 1.0f);
            }
        };
        float x = _position.x;
        float y = _position.y;
        float z = _positionZ;
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }
        const bool needsSkew = _skewX != 0.0f || _skewY != 0.0f;
        if (!needsSkew && nodetransform::isPositiveZeroRotation(_rotationQuat) && _rotationZ_X == _rotationZ_Y) {
            // Neither rotated nor skewed, as most sprites are: the rotation
            // is the identity, so only the scales and the anchor remain, and
            // every element comes out as the full product gives it.
            nodetransform::storeUnrotatedTransform(_scaleX, _scaleY, _scaleZ, _anchorPointInPoints, x, y, z,
                                                   _transform);
        } else {
            storeFull(x, y, z, needsSkew);
        }
    }
    if (_additionalTransform) {
        if (_transformDirty) {
            _additionalTransform[1] = _transform;
        }
        if (_transformUpdated) {
            _transform = _additionalTransform[1] * _additionalTransform[0];
        }
    }
    _transformDirty = false;
    _additionalTransformDirty = false;
    return _transform;
}

template <bool kOwnTransform>
inline __attribute__((always_inline)) bool Node::updateModelView(const Mat4& parentTransform, std::uint32_t& flags)
{
    if (_usingNormalizedPosition && ((flags & VISIT_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        if (_parent) {
            const Size& size = _parent->getContentSize();
            _position.set(_normalizedPosition.x * size.width, _normalizedPosition.y * size.height);
            markTransformDirty();
            _normalizedPositionDirty = false;
        }
    }
    // Not drawn by this camera (isVisitableByVisitingCamera, written out):
    // the changes stay pending for one that is.
    if (Camera::getVisitingCamera() && (Camera::getVisitingCameraFlag() & _cameraMask) == 0) {
        return false;
    }
    flags |= _transformUpdated ? VISIT_TRANSFORM_DIRTY : 0u;
    flags |= _contentSizeDirty ? VISIT_CONTENT_SIZE_DIRTY : 0u;
    if (flags & (VISIT_TRANSFORM_DIRTY | VISIT_CONTENT_SIZE_DIRTY)) {
        const Mat4& local = kOwnTransform ? ownNodeToParentTransform() : getNodeToParentTransform();
        if (nodetransform::isIdentityTransform(parentTransform)) {
            _modelViewTransform = local;
        } else {
            Mat4::multiply(parentTransform, local, &_modelViewTransform);
        }
    }
    _transformUpdated = false;
    _contentSizeDirty = false;
    return true;
}

} // namespace e2d
