/*
 * A node that keeps a second child list, _protectedChildren, and repeats for it what Node does for
 * ordinary children. Additions set z order and tag on the child before attaching it and mark the
 * list dirty; the sort is put off until the next visit. Life-cycle calls go through one helper
 * that lets a script engine take the event first, then runs the Node version, then the protected
 * children. Colour, opacity, camera mask and global z overrides call Node first and then walk the
 * protected list.
 */
#include "2d/core/ProtectedNode.h"

#include "2d/core/ModelViewStack.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"

#include <new>

namespace e2d {

ProtectedNode* ProtectedNode::create()
{
    return initAutoreleased(new (std::nothrow) ProtectedNode());
}

ProtectedNode::~ProtectedNode()
{
    // Cleanup is requested for the protected children here, as the list is this class's own and is
    // emptied before its members go.
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::addProtectedChild(Node* child)
{
    // Tested before the forwarding call because its arguments already read the child; the check in
    // the three-argument overload would come too late for a null pointer.
    if (!child) {
        log("ProtectedNode::addProtectedChild refused: null child");
        return;
    }
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder)
{
    if (!child) {
        log("ProtectedNode::addProtectedChild refused: null child");
        return;
    }
    addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag)
{
    if (refusesChild(child, "ProtectedNode::addProtectedChild")) {
        return;
    }
    _reorderProtectedChildDirty = true;
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    // The child takes over the node's global z order, whatever it had before, so that both land in
    // the same global layer; later changes follow through setGlobalZOrder.
    child->setGlobalZOrder(_globalZOrder);
    attachChild(_protectedChildren, child);
}

// Returns the first match in list order. Sorting can change that order, so with duplicate tags the
// result may differ before and after a visit.
Node* ProtectedNode::getProtectedChildByTag(int tag)
{
    for (Node* child : _protectedChildren) {
        if (child && child->getTag() == tag) {
            return child;
        }
    }
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup)
{
    // A child that is not in the protected list, for instance an ordinary child of this node, is
    // left untouched.
    if (_protectedChildren.empty() || !child || !_protectedChildren.contains(child)) {
        return;
    }
    detachChild(_protectedChildren, child, cleanup);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup)
{
    if (Node* child = getProtectedChildByTag(tag)) {
        removeProtectedChild(child, cleanup);
    }
}

void ProtectedNode::removeAllProtectedChildren()
{
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup)
{
    detachAllChildren(_protectedChildren, cleanup);
}

// Moves nothing by itself: the child gets a new arrival number and z order, and the list stays as
// it is until sortAllProtectedChildren sees the dirty flag.
void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder)
{
    if (!child) {
        return;
    }
    _reorderProtectedChildDirty = true;
    child->updateOrderOfArrival();
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren()
{
    // Called on each visit, so an unchanged list costs just this test.
    if (!_reorderProtectedChildDirty) {
        return;
    }
    sortByZOrder(_protectedChildren);
    _reorderProtectedChildDirty = false;
}

void ProtectedNode::setGlobalZOrder(float globalZOrder)
{
    Node::setGlobalZOrder(globalZOrder);
    for (Node* child : _protectedChildren) {
        child->setGlobalZOrder(globalZOrder);
    }
}

void ProtectedNode::setCameraMask(std::uint16_t mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (applyChildren) {
        for (Node* child : _protectedChildren) {
            child->setCameraMask(mask, true);
        }
    }
}

void ProtectedNode::runLifeCyclePass(int scriptAction, void (*ownPass)(ProtectedNode*), void (Node::*childPass)())
{
    // When the script call returns true the event is consumed: neither the node's own pass nor
    // that of the protected children runs.
    if (_scriptType == ScriptEngineProtocol::kScriptTypeSecondary &&
        ScriptEngineManager::sendNodeEventToScript(this, scriptAction)) {
        return;
    }
    // The own pass arrives as a lambda with a qualified Node:: call because a pointer to a virtual
    // member dispatches to the override, which would lead straight back here without end. For the
    // children that dispatch is wanted: a protected child with its own onEnter gets that one
    // called.
    ownPass(this);
    passToChildren(_protectedChildren, childPass);
}

void ProtectedNode::onEnter()
{
    runLifeCyclePass(
        kNodeScriptEnter, [](ProtectedNode* self) { self->Node::onEnter(); }, &Node::onEnter);
}

void ProtectedNode::onEnterTransitionDidFinish()
{
    runLifeCyclePass(
        kNodeScriptEnterTransitionDidFinish, [](ProtectedNode* self) { self->Node::onEnterTransitionDidFinish(); },
        &Node::onEnterTransitionDidFinish);
}

void ProtectedNode::onExitTransitionDidStart()
{
    runLifeCyclePass(
        kNodeScriptExitTransitionDidStart, [](ProtectedNode* self) { self->Node::onExitTransitionDidStart(); },
        &Node::onExitTransitionDidStart);
}

void ProtectedNode::onExit()
{
    runLifeCyclePass(
        kNodeScriptExit, [](ProtectedNode* self) { self->Node::onExit(); }, &Node::onExit);
}

void ProtectedNode::cleanup()
{
    runLifeCyclePass(
        kNodeScriptCleanup, [](ProtectedNode* self) { self->Node::cleanup(); }, &Node::cleanup);
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // An invisible node returns before anything is pushed, so its whole subtree is skipped and the
    // push and pop below stay paired.
    if (!_visible) {
        return;
    }
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    ModelViewStack::pushAndLoad(_modelViewTransform);

    visitChildrenAndSelf(renderer, flags);
    ModelViewStack::pop();
}

void ProtectedNode::visitChildrenAndSelf(Renderer* renderer, std::uint32_t flags)
{
    sortAllChildren();
    sortAllProtectedChildren();
    auto visitOne = [&](Node* child) {
        child->retain();
        child->visit(renderer, _modelViewTransform, flags);
        child->release();
    };
    // Both loops stop at the first non-negative z, which is why the lists must be sorted first; i
    // and j then carry on where they stopped. With ordinary children at z -1 and 2 and protected
    // ones at -3 and 0, the order is ordinary -1, protected -3, the node, protected 0, ordinary 2.
    std::size_t i = 0;
    for (; i < _children.size() && _children.at(i)->getLocalZOrder() < 0; ++i)
        visitOne(_children.at(i));
    std::size_t j = 0;
    for (; j < _protectedChildren.size() && _protectedChildren.at(j)->getLocalZOrder() < 0; ++j)
        visitOne(_protectedChildren.at(j));
    // The camera test covers the node's own drawing alone; children are visited either way and
    // decide for themselves.
    if (isVisitableByVisitingCamera())
        draw(renderer, _modelViewTransform, flags);
    for (; j < _protectedChildren.size(); ++j)
        visitOne(_protectedChildren.at(j));
    for (; i < _children.size(); ++i)
        visitOne(_children.at(i));
}

void ProtectedNode::updateDisplayedOpacity(std::uint8_t parentOpacity)
{
    // Runs first, so the loop hands on the _displayedOpacity that this call leaves behind rather
    // than the previous one.
    Node::updateDisplayedOpacity(parentOpacity);
    for (std::size_t i = 0; i < _protectedChildren.size(); ++i) {
        cascadeOpacityTo(_protectedChildren.at(i), _displayedOpacity);
    }
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    for (std::size_t i = 0; i < _protectedChildren.size(); ++i) {
        cascadeColorTo(_protectedChildren.at(i), _displayedColor);
    }
}

void ProtectedNode::disableCascadeOpacity()
{
    Node::disableCascadeOpacity();
    for (std::size_t i = 0; i < _protectedChildren.size(); ++i) {
        // 255 is full opacity, so the node's own opacity stops dimming the protected children.
        cascadeOpacityTo(_protectedChildren.at(i), 255);
    }
}

void ProtectedNode::disableCascadeColor()
{
    Node::disableCascadeColor();
    for (std::size_t i = 0; i < _protectedChildren.size(); ++i) {
        // White is the neutral tint: multiplying a colour by it changes nothing.
        cascadeColorTo(_protectedChildren.at(i), Color3B::WHITE);
    }
}

} // namespace e2d
