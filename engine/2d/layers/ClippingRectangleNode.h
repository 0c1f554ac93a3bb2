#pragma once
// Restricts the drawing of its subtree to an axis-aligned screen rectangle
// with the GL scissor test: the cheap alternative to stencil clipping, for
// rectangles only. The region is in the node's own coordinates; it is placed
// at the world position of its origin and sized by the product of the
// node's and its ancestors' scales (rotations are ignored). Scissor state is
// not nested: an inner node switches the test off when it ends. Main thread
// only.

#include "2d/core/Node.h"
#include "renderer/CustomCommand.h"

namespace e2d {

class ClippingRectangleNode : public Node {
public:
    // Autoreleased; null when init fails.
    static ClippingRectangleNode* create();
    static ClippingRectangleNode* create(const Rect& clippingRegion);

    ~ClippingRectangleNode() override;

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

    void setClippingRegion(const Rect& clippingRegion) { _clippingRegion = clippingRegion; }
    const Rect& getClippingRegion() const { return _clippingRegion; }
    void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    bool isClippingEnabled() const { return _clippingEnabled; }

protected:
    ClippingRectangleNode() = default;

    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    Rect _clippingRegion;
    bool _clippingEnabled = true;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;
};

} // namespace e2d
