#include "2d/core/NodeTreeSeam.h"

#include "2d/core/Node.h"

namespace e2d {

void NodeTreeSeam::installIfAbsent()
{
    static NodeTreeSeam seam;
    static bool checked = false;
    if (!checked) {
        checked = true;
        if (!NodeSeam::get()) {
            NodeSeam::install(&seam);
        }
    }
}

Node* NodeTreeSeam::getParent(Node* node)
{
    return node->getParent();
}

void NodeTreeSeam::sortAllChildren(Node* node)
{
    node->sortAllChildren();
}

std::size_t NodeTreeSeam::getChildrenCount(Node* node)
{
    return node->getChildrenCount();
}

Node* NodeTreeSeam::getChildAt(Node* node, std::size_t index)
{
    const Vector<Node*>& children = node->getChildren();
    return index < children.size() ? children.at(index) : nullptr;
}

int NodeTreeSeam::getLocalZOrder(Node* node)
{
    return node->getLocalZOrder();
}

float NodeTreeSeam::getGlobalZOrder(Node* node)
{
    return node->getGlobalZOrder();
}

bool NodeTreeSeam::isRunning(Node* node)
{
    return node->isRunning();
}

unsigned short NodeTreeSeam::getCameraMask(Node* node)
{
    return node->getCameraMask();
}

} // namespace e2d
