/*
 * Brackets the drawing of a subtree between two queued commands, one that sets the GL scissor box
 * and one that switches the test off. visit only queues them; the box is worked out when the first
 * command's function runs, from the region, transform and scales the node has at that moment. Both
 * functions look at _clippingEnabled for themselves, so the flag must keep its value until both
 * have run.
 */
#include "2d/layers/ClippingRectangleNode.h"

#include "2d/core/Director.h"
#include "base/GLCalls.h"
#include "base/RefMaking.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"

#include <GLES2/gl2.h>

#include <new>

namespace e2d {

ClippingRectangleNode* ClippingRectangleNode::create()
{
    return initAutoreleased(new (std::nothrow) ClippingRectangleNode());
}

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion)
{
    auto* node = new (std::nothrow) ClippingRectangleNode();
    if (!node)
        return nullptr;
    // A failed init is followed by a plain delete, as autorelease has not been called yet.
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->setClippingRegion(clippingRegion);
    node->autorelease();
    return node;
}

ClippingRectangleNode::~ClippingRectangleNode() = default;

void ClippingRectangleNode::onBeforeVisitScissor()
{
    if (!_clippingEnabled)
        return;
    glc::enable(GL_SCISSOR_TEST);
    float scaleX = _scaleX;
    float scaleY = _scaleY;
    // Scales multiply up to the root: 2 here under a parent of -0.5 gives -1, so a region 100 wide
    // comes out as -100.
    for (Node* parent = _parent; parent; parent = parent->getParent()) {
        scaleX *= parent->getScaleX();
        scaleY *= parent->getScaleY();
    }
    Vec2 origin = convertToWorldSpace(_clippingRegion.origin);
    float width = scaleX * _clippingRegion.size.width;
    float height = scaleY * _clippingRegion.size.height;
    // A mirrored node gives a negative extent, which GL refuses (keeping the
    // previous scissor box); the same rectangle spanned the other way is
    // what is meant.
    if (width < 0.0f) {
        // A world x of 300 with width -100 becomes x 200 with width 100, covering 200 to 300.
        origin.x += width;
        width = -width;
    }
    if (height < 0.0f) {
        origin.y += height;
        height = -height;
    }
    if (GLView* view = Director::getInstance()->getOpenGLView())
        view->setScissorInPoints(origin.x, origin.y, width, height);
}

void ClippingRectangleNode::onAfterVisitScissor()
{
    if (_clippingEnabled)
        glc::disable(GL_SCISSOR_TEST);
}

void ClippingRectangleNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // Both commands are queued even when the node is invisible, so the
    // scissor calls always pair up.
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this] { onBeforeVisitScissor(); };
    if (renderer)
        renderer->addCommand(&_beforeVisitCmdScissor);

    Node::visit(renderer, parentTransform, parentFlags);

    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this] { onAfterVisitScissor(); };
    if (renderer)
        renderer->addCommand(&_afterVisitCmdScissor);
}

} // namespace e2d
