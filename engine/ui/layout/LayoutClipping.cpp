// Layout clipping: the stencil path (the content rectangle drawn into the
// stencil buffer by a DrawNode, nested through the renderer's stencil
// manager) and the scissor path (the content rectangle cut to the clipping
// ancestors' rectangles, set around the children at render time).

#include "ui/layout/Layout.h"

#include "2d/core/Director.h"
#include "2d/core/ModelViewStack.h"
#include "2d/draw/DrawNode.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "renderer/StencilClipping.h"
#include "renderer/StencilStateManager.h"

#include <algorithm>

namespace e2d {
namespace ui {

// Keeps the stencil node in step with the flag: a stencil is held only while clipping is on and
// the type is STENCIL. For the scissor type just the flag changes, as that path does its work at
// render time.
void Layout::setClippingEnabled(bool enabled)
{
    // Enabling twice must not build a second stencil over the first, whose retained reference
    // would then be lost.
    if (enabled == _clippingEnabled)
        return;
    _clippingEnabled = enabled;
    if (_clippingType != ClippingType::STENCIL)
        return;
    if (enabled) {
        _clippingStencil = DrawNode::create(2.0f);
        // The flag stays on without a stencil, and visitStencilClipped then draws the Layout
        // unclipped.
        if (!_clippingStencil)
            return;
        _clippingStencil->setGlobalZOrder(_globalZOrder);
        // The stencil is not added as a child here, so its enter and exit calls are made by hand
        // when this Layout is already running.
        if (_running)
            _clippingStencil->onEnter();
        // Balanced by the release in the disabling branch.
        _clippingStencil->retain();
        // Needs the flag and the pointer set above, otherwise it returns without drawing the
        // shape.
        resizeClippingStencil();
    } else if (_clippingStencil) {
        if (_running)
            _clippingStencil->onExit();
        _clippingStencil->release();
        _clippingStencil = nullptr;
    }
}

// Switches type by turning clipping off under the old type and on again under the new one.
void Layout::setClippingType(ClippingType type)
{
    if (type != ClippingType::STENCIL && type != ClippingType::SCISSOR) {
        log("Layout::setClippingType refused: unknown clipping type %d", static_cast<int>(type));
        return;
    }
    if (type == _clippingType)
        return;
    // Saved because the next call clears the flag.
    const bool enabled = _clippingEnabled;
    // This has to run before the type changes. Going from STENCIL to SCISSOR the other way round,
    // setClippingEnabled would return early and leave the stencil retained.
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(enabled);
}

// Redraws the mask as the content rectangle in local coordinates, so it has to be called again
// whenever the content size changes.
void Layout::resizeClippingStencil()
{
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || !_clippingStencil)
        return;
    // A DrawNode accumulates shapes, so without clearing, a shrunken Layout would still be masked
    // by its old, larger rectangle.
    _clippingStencil->clear();
    const Vec2 corners[4] = {Vec2(0.0f, 0.0f), Vec2(_contentSize.width, 0.0f),
                             Vec2(_contentSize.width, _contentSize.height), Vec2(0.0f, _contentSize.height)};
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    _clippingStencil->drawPolygon(corners, 4, green, 0.0f, green);
}

void Layout::visitStencilClipped(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    if (!renderer || !_clippingStencil) {
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    ModelViewStack::pushAndLoad(_modelViewTransform);

    // The stencil and the children are visited with the same transform and flags, so the mask
    // lines up with the content. Both lambdas capture locals by reference and must be run before
    // this function returns.
    queueStencilClipped(
        renderer, _stencilStateManager.get(), _globalZOrder,
        {_groupCommand, _beforeVisitCmdStencil, _afterDrawStencilCmd, _afterVisitCmdStencil},
        [&] { _clippingStencil->visit(renderer, _modelViewTransform, flags); },
        [&] { visitChildrenAndSelf(renderer, flags); });
    ModelViewStack::pop();
}

// Brackets the children between two commands that run when the renderer draws, not now. Both
// capture this, so the Layout has to outlive the queued frame.
void Layout::visitScissorClipped(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // The rectangle follows this Layout's own moves as well as its
    // ancestors', so it is measured afresh at every draw.
    _clippingRectDirty = true;

    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this] { beginScissorClipping(); };
    if (renderer)
        renderer->addCommand(&_beforeVisitCmdScissor);

    ProtectedNode::visit(renderer, parentTransform, parentFlags);

    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this] { endScissorClipping(); };
    if (renderer)
        renderer->addCommand(&_afterVisitCmdScissor);
}

// Saves the scissor state it finds, so that endScissorClipping can put it back and clipped Layouts
// can nest.
void Layout::beginScissorClipping()
{
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view)
        return;
    _scissorOldState = view->isScissorEnabled();
    if (!_scissorOldState)
        glc::enable(GL_SCISSOR_TEST);
    const Rect& clippingRect = computeClippingRect();
    _clippingOldRect = view->getScissorRect();
    if (!_clippingOldRect.equals(clippingRect)) {
        view->setScissorInPoints(clippingRect.origin.x, clippingRect.origin.y, clippingRect.size.width,
                                 clippingRect.size.height);
    }
}

// If scissoring was off before, switching it off is enough; otherwise the outer rectangle is put
// back. The comparison takes _clippingRect as the rectangle now set, so it must not change between
// begin and end.
void Layout::endScissorClipping()
{
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view)
        return;
    if (!_scissorOldState) {
        glc::disable(GL_SCISSOR_TEST);
    } else if (!_clippingOldRect.equals(_clippingRect)) {
        view->setScissorInPoints(_clippingOldRect.origin.x, _clippingOldRect.origin.y, _clippingOldRect.size.width,
                                 _clippingOldRect.size.height);
    }
}

// Starts at the parent, so a Layout never finds itself. An ancestor counts whichever clipping type
// it uses.
Layout* Layout::findClippingParent() const
{
    for (Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        auto* layout = dynamic_cast<Layout*>(ancestor);
        if (layout && layout->isClippingEnabled())
            return layout;
    }
    return nullptr;
}

// Marks the cache stale first, so a nested Layout asking its clipping ancestor gets that
// ancestor's current rectangle.
const Rect& Layout::getClippingRect()
{
    _clippingRectDirty = true;
    return computeClippingRect();
}

const Rect& Layout::computeClippingRect()
{
    if (!_clippingRectDirty)
        return _clippingRect;
    // The world box of the content rectangle, whatever the signs of the
    // scales above it.
    const Vec2 corners[4] = {convertToWorldSpace(Vec2(0.0f, 0.0f)), convertToWorldSpace(Vec2(_contentSize.width, 0.0f)),
                             convertToWorldSpace(Vec2(_contentSize.width, _contentSize.height)),
                             convertToWorldSpace(Vec2(0.0f, _contentSize.height))};
    // With a mirrored Layout, world corners at x 200 and 100 still give left 100 and right 200. A
    // rotated one gets the upright box around its corners.
    float left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
    for (const Vec2& corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        bottom = std::min(bottom, corner.y);
        top = std::max(top, corner.y);
    }
    _clippingParent = findClippingParent();
    if (_clippingParent) {
        // The ancestor cuts its own rectangle by its own clipping ancestor in the same way, so one
        // intersection here covers the whole chain.
        const Rect parentRect = _clippingParent->getClippingRect();
        left = std::max(left, parentRect.origin.x);
        bottom = std::max(bottom, parentRect.origin.y);
        right = std::min(right, parentRect.origin.x + parentRect.size.width);
        top = std::min(top, parentRect.origin.y + parentRect.size.height);
    }
    // Rectangles that do not meet give a negative difference: left 150 and right 100 become width
    // 0, an empty area.
    _clippingRect = Rect(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
    _clippingRectDirty = false;
    return _clippingRect;
}

} // namespace ui
} // namespace e2d
