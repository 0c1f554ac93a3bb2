/*
 * Makes elements that hold a caller's node: init takes it through assignRetained and the
 * destructor releases it.
 */
#include "ui/richtext/RichElementCustomNode.h"

#include "2d/core/Node.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {
namespace ui {

RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, std::uint8_t opacity,
                                                     Node* customNode)
{
    return initAutoreleased(new (std::nothrow) RichElementCustomNode(),
                            [&](RichElementCustomNode* made) { return made->init(tag, color, opacity, customNode); });
}

RichElementCustomNode::~RichElementCustomNode()
{
    // Still null when init has not stored a node, for example if construction is followed directly
    // by destruction.
    if (_customNode)
        _customNode->release();
}

bool RichElementCustomNode::init(int tag, const Color3B& color, std::uint8_t opacity, Node* customNode)
{
    if (!RichElement::init(tag, color, opacity))
        return false;
    // A plain assignment would leave the destructor's release without a matching retain.
    assignRetained(_customNode, customNode);
    return true;
}

} // namespace ui
} // namespace e2d
