// Node: the local transform and its caches, world conversions and the
// traversal.

#include "2d/core/Node.h"

#include "2d/core/Camera.h"
#include "2d/core/ModelViewStack.h"
#include "2d/core/NodeVisitSteps.h"
#include "renderer/RenderEnvironment.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace e2d {

namespace {

// Nodes are scattered over the heap, so the next sibling's traversal fields
// (the leading part of the object) are fetched while the current sibling's
// subtree is visited.
constexpr std::size_t kNodeVisitedBytes = 384;

// A derived class's first fields (for a sprite, what its draw reads: its
// texture, its command and its quad) follow the node's; a prefetch past the
// end of a smaller object is harmless.
constexpr std::size_t kDerivedVisitedBytes = 448;

// Siblings are fetched this many ahead: a leaf sprite's visit is shorter than
// the trip to memory for its dozen lines.
constexpr std::size_t kSiblingsAhead = 3;

// Steps by 64 bytes: 384 / 64 = 6 prefetches from the start of the node, then 448 / 64 = 7 from
// the end of the Node part.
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

// Composes upwards with each parent on the left: for a node under B under A, t goes from node to B
// * node to A * B * node. The ancestor's own transform is left out, so the result maps into the
// ancestor's space. If the ancestor is null or not above this node, the walk reaches the root and
// gives the node-to-world transform.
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
        // The same walk as the matrix version, but here the child's transform is the first
        // argument and the parent's the second.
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
        // Element 1 holds the transform without the additional one. It has to follow the change,
        // or clearing the additional transform would bring back an outdated matrix.
        _additionalTransform[1] = transform;
    }
}

const Mat4& Node::getParentToNodeTransform() const
{
    // The inverse is computed only when asked for after a change, then served from the cache.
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
    // Not cached: each call walks up to the root and inverts the product, so keep the result when
    // converting many points.
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const
{
    return affineTransformInvert(getNodeToWorldAffineTransform());
}

void Node::setAdditionalTransform(const Mat4* additionalTransform)
{
    if (additionalTransform) {
        // Element 0 is the additional transform and element 1 the node's own. The own one is saved
        // only when the array is created; a later call replaces element 0 alone, because
        // _transform may by then include the earlier additional transform.
        if (!_additionalTransform) {
            _additionalTransform.reset(new Mat4[2]);
            _additionalTransform[1] = _transform;
        }
        _additionalTransform[0] = *additionalTransform;
    } else if (_additionalTransform) {
        // Clearing restores the node's own transform, which must be read before the array is
        // freed. A null argument with nothing stored only marks the caches below.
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
    // With a visiting camera, one common bit is enough: flag 2 against mask 3 gives 2 and draws,
    // against mask 1 it gives 0 and does not.
    return !Camera::getVisitingCamera() || (Camera::getVisitingCameraFlag() & _cameraMask) != 0;
}

std::uint32_t Node::processParentFlags(const Mat4& parentTransform, std::uint32_t parentFlags)
{
    std::uint32_t flags = parentFlags;
    // flags is passed by reference, so the value returned is the parent's flags as this step
    // leaves them; visit hands it on to draw and to the children.
    updateModelView<false>(parentTransform, flags);
    return flags;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // Leaves before the push, so a hidden node needs no pop. Its subtree is skipped as well, and
    // its model-view matrix is not refreshed.
    if (!_visible) {
        return;
    }
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    ModelViewStack::pushAndLoad(_modelViewTransform);
    // Decides only about this node's own draw; the children are visited either way and test their
    // own masks.
    bool drawSelf = isVisitableByVisitingCamera();
    if (_children.empty()) {
        if (drawSelf) {
            draw(renderer, _modelViewTransform, flags);
        }
    } else {
        // The two loops below split the list at the first child with a local z order of 0 or more,
        // which works only on a sorted list.
        sortAllChildren();
        // Indexed with a fresh bound each step and each child held while it
        // is visited: drawing code may change the list.
        const std::size_t count = _children.size();
        // Fetches the first three children; after that each step fetches the one three places on.
        // With five children, 0 to 2 are fetched here, step 0 fetches 3 and step 1 fetches 4.
        for (std::size_t ahead = 0; ahead < count && ahead < kSiblingsAhead; ++ahead) {
            prefetchNodeForVisit(_children.at(ahead));
        }
        std::size_t i = 0;
        // Children with negative order are drawn behind this node. With orders -2, -1, 0 and 3,
        // this loop visits the first two and stops at i = 2, the node draws itself, and the next
        // loop goes on from 2.
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (child->_localZOrder >= 0) {
                break;
            }
            if (i + kSiblingsAhead < _children.size()) {
                prefetchNodeForVisit(_children.at(i + kSiblingsAhead));
            }
            // Keeps the child alive until its visit returns, even if drawing code removes it from
            // this node.
            child->retain();
            child->visit(renderer, _modelViewTransform, flags);
            child->release();
        }
        if (drawSelf) {
            draw(renderer, _modelViewTransform, flags);
        }
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (i + kSiblingsAhead < _children.size()) {
                prefetchNodeForVisit(_children.at(i + kSiblingsAhead));
            }
            child->retain();
            child->visit(renderer, _modelViewTransform, flags);
            child->release();
        }
    }
    // Matches the push above; every path after that push must reach this line.
    ModelViewStack::pop();
}

void Node::visit()
{
    // A copy: the visit pushes onto the stack the reference would point into.
    Mat4 top = ModelViewStack::top();
    // No parent visit supplies flags here, so the traversal starts with the transform marked
    // dirty.
    visit(RenderEnvironment::getRenderer(), top, VISIT_TRANSFORM_DIRTY);
}

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, std::uint32_t /*flags*/) {}

void Node::draw()
{
    // Uses the model-view matrix as the last visit left it; nothing is recomputed here.
    draw(RenderEnvironment::getRenderer(), _modelViewTransform, VISIT_TRANSFORM_DIRTY);
}

// Turns the screen point into a ray, moves it into the node's space and intersects it with the
// plane z = 0 in which the rectangle lies. hitPoint may be null; it is left untouched by the early
// returns, but is written even when the hit lies outside the rectangle.
bool screenPointHitsRect(const Vec2& point, const Camera* camera, const Mat4& worldToNode, const Rect& rect,
                         Vec3* hitPoint)
{
    if (!camera || rect.size.width <= 0.0f || rect.size.height <= 0.0f)
        return false;

    // Depths -1 and 1 are the near and far ends of OpenGL's normalised depth range, so the two
    // points span the view volume under the screen point.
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
    // The ray runs parallel to the rectangle's plane, and the division below would have no valid
    // result.
    if (along == 0.0f)
        return false;
    // t is the position along the ray, 0 at the near point and 1 at the far one. For a 10 by 20
    // rectangle the normal is (0, 0, 200); with near z 5 and far z -15, along is -4000 and t = (0
    // - 1000) / -4000 = 0.25, which gives z = 5 - 20 * 0.25 = 0.
    float t = (normal.dot(a) - normal.dot(nearPoint)) / along;
    Vec3 hit = nearPoint + direction * t;
    if (hitPoint)
        *hitPoint = hit;
    return rect.containsPoint(Vec2(hit.x, hit.y));
}

} // namespace e2d
