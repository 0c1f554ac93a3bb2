// Node: the local transform and its caches, world conversions and the
// traversal.

#include "2d/core/Node.h"

#include "2d/core/Camera.h"
#include "2d/core/ModelViewStack.h"
#include "renderer/RenderEnvironment.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace e2d {

namespace {
constexpr float kNodeTransformDegreesToRadians = 0.017453292f;

// Nodes are scattered over the heap, so the next sibling's traversal fields
// (the leading part of the object) are fetched while the current sibling's
// subtree is visited.
constexpr std::size_t kNodeVisitedBytes = 384;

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

// A derived class's first fields (for a sprite, what its draw reads) follow
// the node's; a prefetch past the end of a smaller object is harmless.
constexpr std::size_t kDerivedVisitedBytes = 256;

inline void prefetchNodeForVisit(const Node* node)
{
    const char* bytes = reinterpret_cast<const char*>(node);
    for (std::size_t offset = 0; offset < kNodeVisitedBytes; offset += 64) {
        __builtin_prefetch(bytes + offset);
    }
    for (std::size_t offset = 0; offset < kDerivedVisitedBytes; offset += 64) {
        __builtin_prefetch(bytes + sizeof(Node) + offset);
    }
}
} // namespace

// Inlined into the leaf visit below, which knows the transform is Node's
// own; everyone else reaches it through the virtual getNodeToParentTransform.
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
                float radiansX = -_rotationZ_X * kNodeTransformDegreesToRadians;
                float radiansY = -_rotationZ_Y * kNodeTransformDegreesToRadians;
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
                Mat4 skew(1.0f, std::tan(_skewX * kNodeTransformDegreesToRadians), 0.0f, 0.0f,
                          std::tan(_skewY * kNodeTransformDegreesToRadians), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                          0.0f, 0.0f, 0.0f, 1.0f);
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
        if (!needsSkew && isPositiveZeroRotation(_rotationQuat) && _rotationZ_X == _rotationZ_Y) {
            // Neither rotated nor skewed, as most sprites are: the rotation
            // is the identity, so only the scales and the anchor remain, and
            // every element comes out as the full product gives it.
            storeUnrotatedTransform(_scaleX, _scaleY, _scaleZ, _anchorPointInPoints, x, y, z, _transform);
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

const Mat4& Node::getNodeToParentTransform() const
{
    return ownNodeToParentTransform();
}

AffineTransform Node::getNodeToParentAffineTransform() const
{
    AffineTransform affine;
    GLToCGAffine(getNodeToParentTransform().m, &affine);
    return affine;
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const
{
    Mat4 t = getNodeToParentTransform();
    for (Node* p = _parent; p && p != ancestor; p = p->getParent()) {
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const
{
    AffineTransform t = getNodeToParentAffineTransform();
    for (Node* p = _parent; p && p != ancestor; p = p->getParent()) {
        t = affineTransformConcat(t, p->getNodeToParentAffineTransform());
    }
    return t;
}

void Node::setNodeToParentTransform(const Mat4& transform)
{
    _transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
    if (_additionalTransform) {
        _additionalTransform[1] = transform;
    }
}

const Mat4& Node::getParentToNodeTransform() const
{
    if (_inverseDirty) {
        _inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const
{
    AffineTransform affine;
    GLToCGAffine(getParentToNodeTransform().m, &affine);
    return affine;
}

Mat4 Node::getNodeToWorldTransform() const
{
    return getNodeToParentTransform(nullptr);
}

AffineTransform Node::getNodeToWorldAffineTransform() const
{
    return getNodeToParentAffineTransform(nullptr);
}

Mat4 Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const
{
    return affineTransformInvert(getNodeToWorldAffineTransform());
}

void Node::setAdditionalTransform(const Mat4* additionalTransform)
{
    if (additionalTransform) {
        if (!_additionalTransform) {
            _additionalTransform.reset(new Mat4[2]);
            _additionalTransform[1] = _transform;
        }
        _additionalTransform[0] = *additionalTransform;
    } else if (_additionalTransform) {
        _transform = _additionalTransform[1];
        _additionalTransform.reset();
    }
    _inverseDirty = true;
    _additionalTransformDirty = true;
    _transformUpdated = true;
}

void Node::setAdditionalTransform(const Mat4& additionalTransform)
{
    setAdditionalTransform(&additionalTransform);
}

void Node::setAdditionalTransform(const AffineTransform& additionalTransform)
{
    Mat4 matrix;
    CGAffineToGL(additionalTransform, matrix.m);
    setAdditionalTransform(&matrix);
}

// --- traversal -------------------------------------------------------------------------

bool Node::isVisitableByVisitingCamera() const
{
    return !Camera::getVisitingCamera() || (Camera::getVisitingCameraFlag() & _cameraMask) != 0;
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
    // Not drawn by this camera: the changes stay pending for one that is.
    if (!isVisitableByVisitingCamera()) {
        return false;
    }
    flags |= _transformUpdated ? VISIT_TRANSFORM_DIRTY : 0u;
    flags |= _contentSizeDirty ? VISIT_CONTENT_SIZE_DIRTY : 0u;
    if (flags & (VISIT_TRANSFORM_DIRTY | VISIT_CONTENT_SIZE_DIRTY)) {
        const Mat4& local = kOwnTransform ? ownNodeToParentTransform() : getNodeToParentTransform();
        if (isIdentityTransform(parentTransform)) {
            _modelViewTransform = local;
        } else {
            Mat4::multiply(parentTransform, local, &_modelViewTransform);
        }
    }
    _transformUpdated = false;
    _contentSizeDirty = false;
    return true;
}

std::uint32_t Node::processParentFlags(const Mat4& parentTransform, std::uint32_t parentFlags)
{
    std::uint32_t flags = parentFlags;
    updateModelView<false>(parentTransform, flags);
    return flags;
}

bool Node::processParentFlagsForLeaf(const Mat4& parentTransform, std::uint32_t& flags)
{
    return updateModelView<true>(parentTransform, flags);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    ModelViewStack::pushAndLoad(_modelViewTransform);
    bool drawSelf = isVisitableByVisitingCamera();
    if (_children.empty()) {
        if (drawSelf) {
            draw(renderer, _modelViewTransform, flags);
        }
    } else {
        sortAllChildren();
        // Indexed with a fresh bound each step and each child held while it
        // is visited: drawing code may change the list.
        // Siblings are fetched two ahead: one leaf's visit is shorter than
        // a trip to memory.
        const std::size_t count = _children.size();
        prefetchNodeForVisit(_children.at(0));
        if (count > 1) {
            prefetchNodeForVisit(_children.at(1));
        }
        std::size_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (child->_localZOrder >= 0) {
                break;
            }
            if (i + 2 < _children.size()) {
                prefetchNodeForVisit(_children.at(i + 2));
            }
            child->retain();
            child->visit(renderer, _modelViewTransform, flags);
            child->release();
        }
        if (drawSelf) {
            draw(renderer, _modelViewTransform, flags);
        }
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (i + 2 < _children.size()) {
                prefetchNodeForVisit(_children.at(i + 2));
            }
            child->retain();
            child->visit(renderer, _modelViewTransform, flags);
            child->release();
        }
    }
    ModelViewStack::pop();
}

void Node::visit()
{
    // A copy: the visit pushes onto the stack the reference would point into.
    Mat4 top = ModelViewStack::top();
    visit(RenderEnvironment::getRenderer(), top, VISIT_TRANSFORM_DIRTY);
}

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, std::uint32_t /*flags*/) {}

void Node::draw()
{
    draw(RenderEnvironment::getRenderer(), _modelViewTransform, VISIT_TRANSFORM_DIRTY);
}

bool screenPointHitsRect(const Vec2& point, const Camera* camera, const Mat4& worldToNode, const Rect& rect,
                         Vec3* hitPoint)
{
    if (!camera || rect.size.width <= 0.0f || rect.size.height <= 0.0f)
        return false;

    Vec3 nearPoint = camera->unprojectGL(Vec3(point.x, point.y, -1.0f));
    Vec3 farPoint = camera->unprojectGL(Vec3(point.x, point.y, 1.0f));
    worldToNode.transformPoint(&nearPoint);
    worldToNode.transformPoint(&farPoint);

    Vec3 direction = farPoint - nearPoint;
    Vec3 a(rect.origin.x, rect.origin.y, 0.0f);
    Vec3 b(rect.origin.x + rect.size.width, rect.origin.y, 0.0f);
    Vec3 c(rect.origin.x, rect.origin.y + rect.size.height, 0.0f);
    Vec3 normal;
    Vec3::cross(b - a, c - a, &normal);

    float along = normal.dot(direction);
    if (along == 0.0f)
        return false;
    float t = (normal.dot(a) - normal.dot(nearPoint)) / along;
    Vec3 hit = nearPoint + direction * t;
    if (hitPoint)
        *hitPoint = hit;
    return rect.containsPoint(Vec2(hit.x, hit.y));
}

} // namespace e2d
