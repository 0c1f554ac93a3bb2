// The batched half of Sprite: joining and leaving a SpriteBatchNode, dirty
// marking, forwarding child changes to the batch and the quad computed in
// the batch node's space.

#include "2d/sprites/Sprite.h"

#include "2d/sprites/SpriteBatchNode.h"
#include "base/Log.h"
#include "renderer/TextureAtlas.h"

#include <algorithm>

namespace e2d {

// Joining only records the link and the atlas. Leaving also has to undo the batch state: the
// corners were in the batch node's space and are rebuilt in the sprite's own, for example from (2,
// 3) to (12, 23) for offset (2, 3) and size 10 by 20.
void Sprite::setBatchNode(SpriteBatchNode* batchNode)
{
    _batchNode = batchNode;
    if (batchNode) {
        // The batch node supplies the index and inserts the quad itself.
        _renderMode = DrawMode::BATCHED;
        // A placeholder until updateTransform computes the real matrix for a dirty sprite.
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = batchNode->getTextureAtlas();
        batchNode->noteSpriteJoined(this);
        return;
    }
    if (_renderMode != DrawMode::NINE_SLICE)
        _renderMode = DrawMode::QUAD;
    _atlasIndex = -1;
    _textureAtlas = nullptr;
    _recursiveDirty = false;
    setDirty(false);
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0);
    _quad.br.vertices = Vec3(x2, y1, 0);
    _quad.tl.vertices = Vec3(x1, y2, 0);
    _quad.tr.vertices = Vec3(x2, y2, 0);
}

void Sprite::setDirty(bool dirty)
{
    _dirty = dirty;
    // Clearing the mark is not reported, because other sprites of the batch may still be waiting
    // for the walk.
    if (dirty && _batchNode)
        _batchNode->markChildrenToUpdate();
}

void Sprite::markTransformChangedForBatch()
{
    // A second change in the same frame finds the subtree already marked.
    if (_recursiveDirty)
        return;
    _recursiveDirty = true;
    setDirty(true);
    // Descendants are marked too, since their corners are computed from this sprite's
    // _transformToBatch and would otherwise stay behind when it moves.
    if (!_children.empty())
        markDirtySubtree(true);
}

void Sprite::markDirtySubtree(bool flag)
{
    _recursiveDirty = flag;
    setDirty(flag);
    for (Node* child : _children)
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            sprite->markDirtySubtree(true);
}

// Marks every sprite between this one and the batch node. sortAllChildren returns early on an
// unmarked sprite, so one gap in the chain would hide a deeper change from the sort. The batch
// node's own flag is set elsewhere, by appendChild or reorderBatch.
void Sprite::markOrderDirtyToBatch()
{
    if (_reorderChildDirty)
        return;
    _reorderChildDirty = true;
    for (Node* node = _parent; node && node != static_cast<Node*>(_batchNode); node = node->getParent())
        if (auto* sprite = dynamic_cast<Sprite*>(node))
            sprite->markOrderDirtyToBatch();
}

// Texture and class are checked only inside a batch; an unbatched sprite may have children that
// are not sprites.
bool Sprite::acceptsChild(Node* child) const
{
    if (refusesChild(child, "Sprite::addChild"))
        return false;
    return _renderMode != DrawMode::BATCHED || !_batchNode || _batchNode->acceptsSubtree(child, "Sprite::addChild");
}

void Sprite::appendChildToBatch(Node* child)
{
    if (_renderMode == DrawMode::BATCHED && _batchNode) {
        // The cast depends on acceptsChild having approved the subtree first, as both addChild
        // overloads do.
        _batchNode->appendChild(static_cast<Sprite*>(child));
        if (!_reorderChildDirty)
            markOrderDirtyToBatch();
    }
}

// Transforms each corner on its own, so rotation and skew survive. A translation by (100, 50)
// takes corner (2, 3) to (102, 53). Depth comes straight from _positionZ, not from the matrix.
void Sprite::placeQuadCorners(const Mat4& m)
{
    const float z = _positionZ;
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    auto corner = [&m, z](float x, float y) {
        return Vec3(m.m[0] * x + m.m[4] * y + m.m[12], m.m[1] * x + m.m[5] * y + m.m[13], z);
    };
    _quad.bl.vertices = corner(x1, y1);
    _quad.br.vertices = corner(x2, y1);
    _quad.tl.vertices = corner(x1, y2);
    _quad.tr.vertices = corner(x2, y2);
}

void Sprite::addChild(Node* child, int zOrder, int tag)
{
    if (!acceptsChild(child))
        return;
    appendChildToBatch(child);
    Node::addChild(child, zOrder, tag);
}

void Sprite::addChild(Node* child, int zOrder, const std::string& name)
{
    if (!acceptsChild(child))
        return;
    appendChildToBatch(child);
    Node::addChild(child, zOrder, name);
}

void Sprite::reorderChild(Node* child, int zOrder)
{
    if (!child)
        return;
    // When the flag is already set, the chain of ancestors is taken as marked and the work is
    // skipped.
    if (_renderMode == DrawMode::BATCHED && _batchNode && !_reorderChildDirty) {
        markOrderDirtyToBatch();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, zOrder);
}

void Sprite::removeChild(Node* child, bool cleanup)
{
    if (!child || child->getParent() != this)
        return;
    // Leaves the atlas first, while the child and its subtree are still attached and alive.
    if (_renderMode == DrawMode::BATCHED && _batchNode)
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            _batchNode->removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_renderMode == DrawMode::BATCHED && _batchNode) {
        // Copied: removal from the atlas walks the same children.
        Vector<Node*> children(_children);
        for (Node* child : children)
            if (auto* sprite = dynamic_cast<Sprite*>(child))
                _batchNode->removeSpriteFromAtlas(sprite);
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    // Not Node's version: batched order changes must not reach the event
    // dispatcher, and the batch node renumbers the quads afterwards.
    std::stable_sort(_children.begin(), _children.end(),
                     [](const Node* a, const Node* b) { return a->getZOrderSortKey() < b->getZOrderSortKey(); });
    if (_renderMode == DrawMode::BATCHED)
        for (Node* child : _children)
            child->sortAllChildren();
    _reorderChildDirty = false;
}

void Sprite::updateTransform()
{
    // Outside a batch the quad stays in node space for the sprite's own draw.
    if (isDirty() && _batchNode) {
        // The parent's matrix and hidden state are read as they stand, so a parent has to be
        // updated before its children; the call to Node comes last for that reason.
        const auto* parentSprite = dynamic_cast<const Sprite*>(_parent);
        const bool parentHidden =
            _parent && _parent != static_cast<Node*>(_batchNode) && parentSprite && parentSprite->_shouldBeHidden;
        if (!_visible || parentHidden) {
            // A hidden sprite keeps its place in the atlas so that other indices stay valid. With
            // all corners on one point the quad covers no pixels, and _shouldBeHidden passes the
            // state on to child sprites.
            _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = Vec3(0, 0, 0);
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            // Directly under the batch node the sprite's own matrix is enough. Deeper down it is
            // multiplied onto the parent's: a parent at (100, 0) and a child at (5, 0) give (105,
            // 0).
            if (!_parent || _parent == static_cast<Node*>(_batchNode))
                _transformToBatch = getNodeToParentTransform();
            else if (parentSprite)
                _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();
            else
                _transformToBatch = getNodeToParentTransform();
            placeQuadCorners(_transformToBatch);
            fillTextureCoords(_rect);
        }
        if (_textureAtlas)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        // Both marks are cleared together. If _recursiveDirty stayed set,
        // markTransformChangedForBatch would return early and later movement would not reach the
        // atlas.
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

} // namespace e2d
