#pragma once
// The drawing order of a node's (already sorted) children around the node
// itself: the children with a negative local z, then drawSelf(), then the
// others. Each child stays retained while it is visited, so a child that
// removes itself is not freed mid-visit; a child for which skip(child) says
// yes is passed by. For the nodes whose visit wraps this order in commands
// of their own (grids, clipping, skeleton bones).

#include "2d/core/Node.h"
#include "base/Vector.h"
#include "math/Mat4.h"

#include <cstddef>
#include <cstdint>

namespace e2d {

class Renderer;

template <class DrawSelf, class Skip>
void visitChildrenAroundSelf(const Vector<Node*>& children, Renderer* renderer, const Mat4& transform,
                             std::uint32_t flags, DrawSelf&& drawSelf, Skip&& skip)
{
    auto visitChild = [&](Node* child) {
        if (skip(child))
            return;
        child->retain();
        child->visit(renderer, transform, flags);
        child->release();
    };
    std::size_t i = 0;
    for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i)
        visitChild(children.at(i));
    drawSelf();
    for (; i < children.size(); ++i)
        visitChild(children.at(i));
}

template <class DrawSelf>
void visitChildrenAroundSelf(const Vector<Node*>& children, Renderer* renderer, const Mat4& transform,
                             std::uint32_t flags, DrawSelf&& drawSelf)
{
    visitChildrenAroundSelf(children, renderer, transform, flags, drawSelf, [](Node*) { return false; });
}

} // namespace e2d
