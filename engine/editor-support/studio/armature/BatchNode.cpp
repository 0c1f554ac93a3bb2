/*
 * Draws children in order and wraps each unbroken run of armatures in a render group. Adding an
 * armature points it back at this node, and removing it clears that pointer. Group commands are
 * kept from frame to frame and handed out again from the first one at every draw.
 */
#include "editor-support/studio/armature/BatchNode.h"

#include "editor-support/studio/armature/Armature.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"

#include <new>

namespace studio {

BatchNode* BatchNode::create()
{
    auto* node = new (std::nothrow) BatchNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

BatchNode::~BatchNode() = default;

bool BatchNode::init()
{
    const bool ok = Node::init();
    setGLProgramState(e2d::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"));
    return ok;
}

void BatchNode::adopt(e2d::Node* child)
{
    if (auto* armature = dynamic_cast<Armature*>(child)) {
        // The parent is checked after the base class has done the adding, so an armature that did
        // not end up under this node gets no pointer to it.
        if (child->getParent() == this) {
            armature->setBatchNode(this);
        }
    }
}

void BatchNode::addChild(e2d::Node* child, int localZOrder, int tag)
{
    Node::addChild(child, localZOrder, tag);
    adopt(child);
}

void BatchNode::addChild(e2d::Node* child, int localZOrder, const std::string& name)
{
    Node::addChild(child, localZOrder, name);
    adopt(child);
}

void BatchNode::removeChild(e2d::Node* child, bool cleanup)
{
    // Has to happen before the base call, since removal may drop the last reference to the child.
    if (auto* armature = dynamic_cast<Armature*>(child)) {
        if (armature->getBatchNode() == this) {
            armature->setBatchNode(nullptr);
        }
    }
    Node::removeChild(child, cleanup);
}

void BatchNode::visit(e2d::Renderer* renderer, const e2d::Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (isVisitableByVisitingCamera()) {
        drawWithOwnChildren(*this, renderer, flags);
    }
}

void BatchNode::openGroup(e2d::Renderer* renderer)
{
    // Grows only when a frame needs more groups than any before it. The vector holds pointers, so
    // growing it does not move commands already given to the renderer.
    if (_groupsThisFrame == _groupCommands.size()) {
        _groupCommands.push_back(std::make_unique<e2d::GroupCommand>());
    }
    e2d::GroupCommand* group = _groupCommands[_groupsThisFrame++].get();
    group->init(_globalZOrder);
    renderer->addCommand(group);
    renderer->pushGroup(group->getRenderQueueID());
}

void BatchNode::draw(e2d::Renderer* renderer, const e2d::Mat4& transform, std::uint32_t flags)
{
    _groupsThisFrame = 0;
    bool inGroup = false;
    // Children armature, armature, sprite, armature give two groups, with the sprite visited
    // between them, so the drawing order stays that of the children.
    for (std::size_t i = 0; i < _children.size(); ++i) {
        e2d::Node* child = _children.at(i);
        const bool isArmature = dynamic_cast<Armature*>(child) != nullptr;
        if (isArmature && !inGroup) {
            openGroup(renderer);
            inGroup = true;
        } else if (!isArmature && inGroup) {
            renderer->popGroup();
            inGroup = false;
        }
        child->visit(renderer, transform, flags);
    }
    // Closes a run that reaches the last child; each pushed group needs its pop, or later commands
    // would land in this group's queue.
    if (inGroup) {
        renderer->popGroup();
    }
}

} // namespace studio
