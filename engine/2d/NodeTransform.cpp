// Node: the local transform and its caches, world conversions and the
// traversal.

#include "2d/Node.h"

#include "2d/NodeServices.h"
#include "renderer/RenderEnvironment.h"

#include <cmath>

namespace e2d {

namespace {
constexpr float kNodeTransformDegreesToRadians = 0.017453292f;

// Nodes are scattered over the heap, so the next sibling's traversal fields
// (the leading part of the object) are fetched while the current sibling's
// subtree is visited.
constexpr std::size_t kNodeVisitedBytes = 384;

// Issues six prefetches, at offsets 0 to 320 in steps of 64. A prefetch is only a hint and the
// node itself is not read here.
inline void prefetchNodeForVisit(const Node* node)
{
    const char* bytes = reinterpret_cast<const char*>(node);
    for (std::size_t offset = 0; offset < kNodeVisitedBytes; offset += 64) {
        __builtin_prefetch(bytes + offset);
    }
}
} // namespace

// Rebuilds the matrix from position, rotation, scale, skew and anchor only while _transformDirty
// is set; otherwise the cached one is returned. Although const, it writes the caches, so two
// threads must not call it on one node at once. The reference is to _transform itself and changes
// with the next rebuild.
const Mat4& Node::getNodeToParentTransform() const
{
    if (_transformDirty) {
        float x = _position.x;
        float y = _position.y;
        float z = _positionZ;
        // Cancels the anchor shift made at the end, so the position places the node's lower-left
        // corner. With anchor (50, 20) and no rotation, scale or skew, x + 50 - 50 gives x again;
        // at scale 2 the result is x + 50 - 100.
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }
        bool needsSkew = _skewX != 0.0f || _skewY != 0.0f;

        Mat4& t = _transform;
        Mat4::createRotation(_rotationQuat, &t);
        if (_rotationZ_X != _rotationZ_Y) {
            // Different z rotations of the two axes cannot live in the
            // quaternion; they are mixed into the rotation's columns here.
            float radiansX = -_rotationZ_X * kNodeTransformDegreesToRadians;
            // The Y value turns the x axis and the X value turns the y axis. Starting from
            // identity with _rotationZ_X = 0 and _rotationZ_Y = 30, the first column becomes about
            // (0.87, -0.5) while the second stays (0, 1). Equal values never get here.
            float radiansY = -_rotationZ_Y * kNodeTransformDegreesToRadians;
            float cx = std::cos(radiansX), sx = std::sin(radiansX);
            float cy = std::cos(radiansY), sy = std::sin(radiansY);
            for (int column = 0; column < 12; column += 4) {
                // Both old values are saved first, because the second formula still needs the
                // element the first one overwrites.
                float first = t.m[column];
                float second = t.m[column + 1];
                t.m[column] = cy * first - sx * second;
                t.m[column + 1] = sy * first + cx * second;
            }
        }
        // T·R: the rotation has no translation of its own.
        t.m[12] = x;
        t.m[13] = y;
        t.m[14] = z;
        if (_scaleX != 1.0f) {
            t.m[0] *= _scaleX;
            t.m[1] *= _scaleX;
            t.m[2] *= _scaleX;
        }
        if (_scaleY != 1.0f) {
            t.m[4] *= _scaleY;
            t.m[5] *= _scaleY;
            t.m[6] *= _scaleY;
        }
        if (_scaleZ != 1.0f) {
            t.m[8] *= _scaleZ;
            t.m[9] *= _scaleZ;
            t.m[10] *= _scaleZ;
        }
        if (needsSkew) {
            Mat4 skew(1.0f, std::tan(_skewX * kNodeTransformDegreesToRadians), 0.0f, 0.0f,
                      std::tan(_skewY * kNodeTransformDegreesToRadians), 1.0f, 0.0f, 0.0f,
                      0.0f, 0.0f, 1.0f, 0.0f,
                      0.0f, 0.0f, 0.0f, 1.0f);
            t = t * skew;
        }
        if (_anchorPointInPoints.x != 0.0f || _anchorPointInPoints.y != 0.0f) {
            // The anchor offset applied on the right: T·R·S·K·A.
            float ax = _anchorPointInPoints.x;
            float ay = _anchorPointInPoints.y;
            // Uses the columns after rotation, scale and skew, so this must stay the last step of
            // the rebuild. With scale 2 and anchor (50, 20) the translation moves by (-100, -40).
            t.m[12] += -ax * t.m[0] - ay * t.m[4];
            t.m[13] += -ax * t.m[1] - ay * t.m[5];
            t.m[14] += -ax * t.m[2] - ay * t.m[6];
        }
    }
    // Element 1 keeps the node's own matrix and element 0 the extra one. The product always starts
    // from element 1, so repeated calls before the next visit don't compound: an extra scale of 2
    // on an unscaled node stays 2 after three calls, not 8.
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

AffineTransform Node::getNodeToParentAffineTransform() const
{
    AffineTransform affine;
    GLToCGAffine(getNodeToParentTransform().m, &affine);
    return affine;
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const
{
    Mat4 t = getNodeToParentTransform();
    // Each parent is multiplied on the left, going up. The ancestor's own transform is left out,
    // so the result is in the ancestor's space. A null ancestor, or one that is not above this
    // node, takes the walk through the root, which yields the world transform.
    for (Node* p = _parent; p && p != ancestor; p = p->getParent()) {
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const
{
    AffineTransform t = getNodeToParentAffineTransform();
    for (Node* p = _parent; p && p != ancestor; p = p->getParent()) {
        // The operands stand in the opposite order to the matrix version above, since the
        // concatenation applies its first argument first.
        t = affineTransformConcat(t, p->getNodeToParentAffineTransform());
    }
    return t;
}

void Node::setNodeToParentTransform(const Mat4& transform)
{
    // The given matrix replaces the one built from the components until something marks the
    // transform dirty again; the next rebuild then discards it. An additional transform is kept
    // and is multiplied in by the next getNodeToParentTransform.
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
    // Inverted anew on each call, since no world matrix is cached: a caller converting many points
    // should keep the result.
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
            // Saves the current matrix as the node's own. If it is stale, the pending rebuild
            // overwrites this copy before it is used.
            _additionalTransform[1] = _transform;
        }
        _additionalTransform[0] = *additionalTransform;
    } else if (_additionalTransform) {
        // Removing the extra matrix puts the node's own one back without a rebuild from the
        // components.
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
    // Passing the address of a local is fine, as the pointer overload copies the matrix.
    setAdditionalTransform(&matrix);
}

// --- traversal -------------------------------------------------------------------------

bool Node::isVisitableByVisitingCamera() const
{
    // With no visiting camera every node qualifies. Otherwise one shared bit is enough: flag 2
    // matches mask 3 but not mask 1.
    return !NodeServices::getVisitingCamera() || (NodeServices::getVisitingCameraFlag() & _cameraMask) != 0;
}

std::uint32_t Node::processParentFlags(const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // Resolved before the camera test, so the position follows the parent's size whichever camera
    // is visiting. A normalized (0.5, 0.5) in a 400 by 300 parent becomes (200, 150). Without a
    // parent the request stays pending.
    if (_usingNormalizedPosition && ((parentFlags & VISIT_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        if (_parent) {
            const Size& size = _parent->getContentSize();
            _position.set(_normalizedPosition.x * size.width, _normalizedPosition.y * size.height);
            markTransformDirty();
            _normalizedPositionDirty = false;
        }
    }
    // Not drawn by this camera: the changes stay pending for one that is.
    if (!isVisitableByVisitingCamera()) {
        return parentFlags;
    }
    std::uint32_t flags = parentFlags;
    // The node's own changes are added to the parent's, and the sum is handed to the children, so
    // a moved node makes its drawn descendants recompute their model-view matrices too. If neither
    // bit is set, the matrix of an earlier visit is reused.
    flags |= _transformUpdated ? VISIT_TRANSFORM_DIRTY : 0u;
    flags |= _contentSizeDirty ? VISIT_CONTENT_SIZE_DIRTY : 0u;
    if (flags & (VISIT_TRANSFORM_DIRTY | VISIT_CONTENT_SIZE_DIRTY)) {
        Mat4::multiply(parentTransform, getNodeToParentTransform(), &_modelViewTransform);
    }
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

// Draws the subtree in z order: children with negative z, the node itself, then the rest. With
// children at -1, 0 and 3 the order is -1, self, 0, 3. An invisible node returns before its flags
// are touched, so its changes wait until it is shown. A node the camera skips still visits its
// children, which have masks of their own.
void Node::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    NodeServices::pushAndLoadMatrix(_modelViewTransform);
    bool drawSelf = isVisitableByVisitingCamera();
    if (_children.empty()) {
        if (drawSelf) {
            draw(renderer, _modelViewTransform, flags);
        }
    } else {
        // The first loop stops at the first child with z of 0 or more and the second goes on from
        // the same index, which works only on a sorted list.
        sortAllChildren();
        // Indexed with a fresh bound each step and each child held while it
        // is visited: drawing code may change the list.
        std::size_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (child->_localZOrder >= 0) {
                break;
            }
            if (i + 1 < _children.size()) {
                prefetchNodeForVisit(_children.at(i + 1));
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
            if (i + 1 < _children.size()) {
                prefetchNodeForVisit(_children.at(i + 1));
            }
            child->retain();
            child->visit(renderer, _modelViewTransform, flags);
            child->release();
        }
    }
    // Balances the push above; an early return added in between would leave the stack one matrix
    // too deep for the siblings.
    NodeServices::popMatrix();
}

void Node::visit()
{
    // A copy: the visit pushes onto the stack the reference would point into.
    Mat4 top = NodeServices::getMatrix();
    // The dirty flag makes the drawn nodes of the subtree recompute their matrices, since the
    // stack's top may differ from the one used last time.
    visit(RenderEnvironment::getRenderer(), top, VISIT_TRANSFORM_DIRTY);
}

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, std::uint32_t /*flags*/)
{
}

void Node::draw()
{
    // Uses the model-view matrix left by the last visit and computes none itself.
    draw(RenderEnvironment::getRenderer(), _modelViewTransform, VISIT_TRANSFORM_DIRTY);
}

} // namespace e2d
