#include "editor-support/studio/timeline/ActionTimelineNode.h"

#include <new>

namespace studio {
namespace timeline {

ActionTimelineNode* ActionTimelineNode::create(e2d::Node* root, ActionTimeline* action)
{
    auto* node = new (std::nothrow) ActionTimelineNode();
    if (node && node->init(root, action)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool ActionTimelineNode::init()
{
    return e2d::Node::init();
}

bool ActionTimelineNode::init(e2d::Node* root, ActionTimeline* action)
{
    _root = root;
    _actionTimeline = action;
    if (_root) {
        // Held across the move: the old parent may hold the only reference.
        _root->retain();
        _root->removeFromParent();
        addChild(_root);
        _root->release();
    }
    return true;
}

} // namespace timeline
} // namespace studio
