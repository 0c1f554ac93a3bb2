/*
 * Places children so that each follows only a fraction of the node's own movement. Every child has
 * a PointObject record with its ratio and offset; addChild creates it, and the remove methods drop
 * it before the child leaves the node tree, since the record does not retain the child. visit
 * recomputes the positions from the records when the absolute position has changed.
 */
#include "2d/layers/ParallaxNode.h"

#include "2d/layers/PointObject.h"
#include "base/Log.h"

namespace e2d {

ParallaxNode::ParallaxNode() : _parallaxArray(ccArrayNew(5)) {}

ParallaxNode::~ParallaxNode()
{
    if (_parallaxArray)
        ccArrayFree(_parallaxArray);
}

ParallaxNode* ParallaxNode::create()
{
    auto* node = new ParallaxNode();
    node->autorelease();
    return node;
}

void ParallaxNode::addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset)
{
    // The refusal check comes before the record is made, so a refused child leaves no entry behind
    // for visit to move.
    if (refusesChild(child, "ParallaxNode::addChild") || !_parallaxArray)
        return;
    PointObject* point = PointObject::create(ratio, offset);
    point->setChild(child);
    ccArrayAppendObjectWithResize(_parallaxArray, point);

    // The child is placed here because visit skips the records while the node stands still.
    const Vec2 p = absolutePosition();
    child->setPosition(p.x * ratio.x + offset.x - p.x, p.y * ratio.y + offset.y - p.y);
    Node::addChild(child, localZOrder, child->getName());
}

void ParallaxNode::addChild(Node* /*child*/, int /*localZOrder*/, int /*tag*/)
{
    // Accepting the child here would leave it without a record, and visit would never adjust it.
    log("ParallaxNode: addChild without a ratio and an offset refused; use addChild(child, z, ratio, offset)");
}

void ParallaxNode::addChild(Node* /*child*/, int /*localZOrder*/, const std::string& /*name*/)
{
    log("ParallaxNode: addChild without a ratio and an offset refused; use addChild(child, z, ratio, offset)");
}

void ParallaxNode::removeChild(Node* child, bool cleanup)
{
    if (_parallaxArray) {
        for (ssize_t i = 0; i < _parallaxArray->count; ++i) {
            auto* point = static_cast<PointObject*>(_parallaxArray->items[i]);
            if (point->getChild() == child) {
                ccArrayRemoveObjectAtIndex(_parallaxArray, i, true);
                break;
            }
        }
    }
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_parallaxArray)
        ccArrayRemoveAllObjects(_parallaxArray);
    Node::removeAllChildrenWithCleanup(cleanup);
}

Vec2 ParallaxNode::absolutePosition() const
{
    Vec2 position = _position;
    for (const Node* parent = _parent; parent; parent = parent->getParent())
        position = position + parent->getPosition();
    return position;
}

void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    const Vec2 p = absolutePosition();
    if (!p.equals(_lastPosition) && _parallaxArray) {
        for (ssize_t i = 0; i < _parallaxArray->count; ++i) {
            auto* point = static_cast<PointObject*>(_parallaxArray->items[i]);
            const Vec2& ratio = point->getRatio();
            const Vec2& offset = point->getOffset();
            // Subtracting p cancels the movement inherited from the node and its ancestors, then
            // the child's share is added. With ratio 0.5 and offset 10, p.x = 100 gives -40, which
            // is 60 in absolute terms; p.x = 200 gives -90, or 110, so the child moved 50 for 100.
            point->getChild()->setPosition(-p.x + p.x * ratio.x + offset.x, -p.y + p.y * ratio.y + offset.y);
        }
        _lastPosition = p;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace e2d
