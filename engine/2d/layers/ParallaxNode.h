#pragma once
// Moves each child by its own fraction of the node's movement, so layers
// further away seem to move more slowly. A child is added with a ratio and an
// offset; whenever the node's absolute position (its position plus every
// ancestor's, ignoring scale, rotation and anchors) changes, each child is
// placed at -p + p * ratio + offset before the node is visited. The plain
// addChild forms add nothing. Main thread only.

#include "2d/core/Node.h"
#include "base/legacy/ccArray.h"

namespace e2d {

class ParallaxNode : public Node {
public:
    // Autoreleased.
    static ParallaxNode* create();

    ~ParallaxNode() override;

    // Keeps the child's name. A child the node tree refuses (null, already
    // parented, an ancestor) gets no record.
    void addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset);
    // Refused with a log line: children need a ratio and an offset.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

    // The records, one PointObject per child, in the order of adding.
    const ccArray* getParallaxArray() const { return _parallaxArray; }

protected:
    ParallaxNode();

    Vec2 absolutePosition() const;

    Vec2 _lastPosition{-100.0f, -100.0f};
    ccArray* _parallaxArray = nullptr;
};

} // namespace e2d
