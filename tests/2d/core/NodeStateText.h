#pragma once
// Everything a node shows of itself (placement, look, order, children) as one
// line of text, so a test can check that an operation left a node alone
// with a single comparison and a readable difference when it did not.

#include "2d/core/Node.h"

#include <sstream>
#include <string>

namespace e2d::test {

inline std::string nodeStateText(const Node* node)
{
    std::ostringstream out;
    const Vec3 p = node->getPosition3D();
    const Vec3 r = node->getRotation3D();
    const Color3B c = node->getColor();
    out << "pos " << p.x << "," << p.y << "," << p.z << " scale " << node->getScaleX() << "," << node->getScaleY()
        << "," << node->getScaleZ() << " rot " << r.x << "," << r.y << "," << r.z << "/" << node->getRotationSkewX()
        << " skew " << node->getSkewX() << "," << node->getSkewY() << " anchor " << node->getAnchorPoint().x << ","
        << node->getAnchorPoint().y << " size " << node->getContentSize().width << "x" << node->getContentSize().height
        << " visible " << node->isVisible() << " colour " << int(c.r) << "," << int(c.g) << "," << int(c.b)
        << " opacity " << int(node->getOpacity()) << " z " << node->getLocalZOrder() << " tag " << node->getTag()
        << " name '" << node->getName() << "' children " << node->getChildrenCount() << " transform";
    for (float m : node->getNodeToParentTransform().m)
        out << " " << m;
    return out.str();
}

// A node set away from every default, so that a change to any part shows.
inline Node* unusualNode()
{
    Node* node = Node::create();
    node->setPosition3D(Vec3(12.5f, -7.0f, 3.0f));
    node->setScaleX(1.5f);
    node->setScaleY(0.75f);
    node->setRotation(33.0f);
    node->setSkewX(4.0f);
    node->setAnchorPoint(Vec2(0.25f, 0.75f));
    node->setContentSize(Size(40, 20));
    node->setColor(Color3B(10, 20, 30));
    node->setOpacity(77);
    node->setLocalZOrder(5);
    node->setTag(42);
    node->setName("plain");
    node->addChild(Node::create());
    return node;
}

} // namespace e2d::test
