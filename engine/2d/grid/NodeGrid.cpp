/*
 * Queues the subtree's drawing as a render group between a begin and an end command. visit only
 * records; the capture and the blit happen later, when the renderer runs the two callbacks, which
 * look at the grid's state again at that moment.
 */
#include "2d/grid/NodeGrid.h"

#include "2d/core/ChildVisit.h"
#include "2d/core/Director.h"
#include "2d/core/ModelViewStack.h"
#include "2d/grid/GridBase.h"
#include "base/RefMaking.h"
#include "renderer/Renderer.h"

#include <new>

namespace e2d {

NodeGrid* NodeGrid::create()
{
    return initAutoreleased(new (std::nothrow) NodeGrid());
}

NodeGrid* NodeGrid::create(const Rect& rect)
{
    NodeGrid* node = create();
    if (node)
        node->setGridRect(rect);
    return node;
}

NodeGrid::~NodeGrid()
{
    if (_nodeGrid)
        _nodeGrid->release();
    if (_gridTarget)
        _gridTarget->release();
}

void NodeGrid::setTarget(Node* target)
{
    // Retaining first keeps the node alive when the same target is set again.
    if (target)
        target->retain();
    if (_gridTarget)
        _gridTarget->release();
    _gridTarget = target;
}

void NodeGrid::setGrid(GridBase* grid)
{
    if (grid)
        grid->retain();
    if (_nodeGrid)
        _nodeGrid->release();
    _nodeGrid = grid;
}

void NodeGrid::onGridBeginDraw()
{
    if (_nodeGrid && _nodeGrid->isActive())
        _nodeGrid->beforeDraw();
}

void NodeGrid::onGridEndDraw()
{
    if (_nodeGrid && _nodeGrid->isActive())
        _nodeGrid->afterDraw(this);
}

void NodeGrid::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible || !renderer)
        return;
    // Unlike a plain node, only the transform bit of the parent's flags
    // counts here, and the camera mask never stops the recomputation.
    const bool dirty = (parentFlags & VISIT_TRANSFORM_DIRTY) || _transformUpdated;
    if (dirty)
        _modelViewTransform = parentTransform * getNodeToParentTransform();
    _transformUpdated = false;
    const std::uint32_t flags = dirty ? static_cast<std::uint32_t>(VISIT_TRANSFORM_DIRTY) : 0u;

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    // From here to popGroup, added commands go to this group's queue, which keeps the subtree
    // between the begin and end commands.
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    ModelViewStack::pushAndLoad(_modelViewTransform);

    Director* director = Director::getInstance();
    // Read once, so the projection change below and its restoration stay paired even if a child
    // switches the grid during the visit.
    const bool gridActive = _nodeGrid && _nodeGrid->isActive();
    Director::Projection beforeProjection = director->getProjection();
    // This also overwrites the model-view entry pushed above with identity; the target and
    // children still get their transform as an argument.
    if (gridActive)
        _nodeGrid->set2DProjection();

    _gridBeginCommand.init(_globalZOrder);
    _gridBeginCommand.func = [this] { onGridBeginDraw(); };
    renderer->addCommand(&_gridBeginCommand);

    if (_gridTarget)
        _gridTarget->visit(renderer, _modelViewTransform, flags);

    // Decides only this node's own draw; the children are visited either way.
    const bool drawSelf = isVisitableByVisitingCamera();
    sortAllChildren();
    visitChildrenAroundSelf(_children, renderer, _modelViewTransform, flags, [&] {
        if (drawSelf)
            draw(renderer, _modelViewTransform, flags);
    });

    if (gridActive)
        director->setProjection(beforeProjection);

    _gridEndCommand.init(_globalZOrder);
    // The callback holds a bare pointer, so the node must live until the renderer has run the
    // command.
    _gridEndCommand.func = [this] { onGridEndDraw(); };
    renderer->addCommand(&_gridEndCommand);

    renderer->popGroup();
    ModelViewStack::pop();
}

} // namespace e2d
