/*
 * Walks a container's children once with a running edge that passes from child to child.
 * layOutLine filters the children and hands those with a linear parameter to placeInRow or
 * placeInColumn, which set the position and return the edge for the next child. List order
 * matters, since a position depends on the children placed before it.
 */
#include "ui/layout/LinearLayoutManager.h"

#include "ui/core/Widget.h"
#include "ui/layout/LayoutProtocol.h"

namespace e2d {
namespace ui {

void LinearLayoutManager::layOutLine(LayoutProtocol* layout, Line line)
{
    if (!layout)
        return;
    const Size layoutSize = layout->getLayoutAreaSize();
    // Held for the pass: moving a child may run code that changes the list.
    const Vector<Node*> children(layout->getLayoutChildren());
    // y grows upwards, so a column starts at the full height and works down, while a row starts at
    // 0.
    float edge = line == Line::Row ? 0.0f : layoutSize.height;
    for (Node* node : children) {
        Widget* child = asWidget(node);
        if (!child)
            continue;
        auto* parameter = child->getLayoutParameter();
        if (!parameter || parameter->getLayoutType() != LayoutParameter::Type::LINEAR)
            continue;
        // The type check above is what makes this cast valid.
        const auto gravity = static_cast<LinearLayoutParameter*>(parameter)->getGravity();
        const Margin& margin = parameter->getMargin();
        edge = line == Line::Row ? placeInRow(child, gravity, margin, layoutSize, edge)
                                 : placeInColumn(child, gravity, margin, layoutSize, edge);
    }
}

float LinearLayoutManager::placeInRow(Widget* child, LinearLayoutParameter::LinearGravity gravity, const Margin& margin,
                                      const Size& layoutSize, float edge)
{
    const Vec2 anchor = child->getAnchorPoint();
    const Rect box = child->getBoundingBox();
    const Edge across = gravity == LinearLayoutParameter::LinearGravity::BOTTOM            ? Edge::Start
                        : gravity == LinearLayoutParameter::LinearGravity::CENTER_VERTICAL ? Edge::Centre
                                                                                           : Edge::End;
    const float y = alignedPosition(across, layoutSize.height, anchor.y, box.size.height);
    const float x = edge + anchor.x * box.size.width;
    // Read before the move so that the old box can be shifted by the distance moved. From edge 0
    // with width 40, anchor 0.5, left 10 and right 5, x is 20, the child goes to 30 and the next
    // edge is 55.
    const Vec2 before = child->getPosition();
    child->setPosition(Vec2(x + margin.left, y - margin.top));
    // The box moves with the child: its right edge after the move.
    return box.origin.x + box.size.width + (child->getPosition().x - before.x) + margin.right;
}

float LinearLayoutManager::placeInColumn(Widget* child, LinearLayoutParameter::LinearGravity gravity,
                                         const Margin& margin, const Size& layoutSize, float edge)
{
    const Vec2 anchor = child->getAnchorPoint();
    const Size size = child->getBoundingBox().size;
    const Edge across = gravity == LinearLayoutParameter::LinearGravity::RIGHT               ? Edge::End
                        : gravity == LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL ? Edge::Centre
                                                                                             : Edge::Start;
    const float x = alignedPosition(across, layoutSize.width, anchor.x, size.width);
    // From edge 300 with height 40, anchor 0.5, top 10 and bottom 5, y is 280, the child goes to
    // 270 and the next edge is 270 - 20 - 5 = 245.
    const float y = edge - (1.0f - anchor.y) * size.height;
    child->setPosition(Vec2(x + margin.left, y - margin.top));
    // A move leaves the bounding box's size as it was.
    return child->getPosition().y - anchor.y * size.height - margin.bottom;
}

} // namespace ui
} // namespace e2d
