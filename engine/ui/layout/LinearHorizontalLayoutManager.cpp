#include "ui/layout/LinearHorizontalLayoutManager.h"

#include "ui/core/Widget.h"

#include <new>

namespace e2d {
namespace ui {

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create()
{
    auto* manager = new (std::nothrow) LinearHorizontalLayoutManager();
    if (manager)
        manager->autorelease();
    return manager;
}

float LinearHorizontalLayoutManager::firstEdge(const Size&) const
{
    return 0.0f;
}

float LinearHorizontalLayoutManager::placeChild(Widget* child, LinearLayoutParameter::LinearGravity gravity,
                                                const Margin& margin, const Size& layoutSize, float edge) const
{
    const Vec2 anchor = child->getAnchorPoint();
    const Rect box = child->getBoundingBox();
    const Edge across = gravity == LinearLayoutParameter::LinearGravity::BOTTOM            ? Edge::Start
                        : gravity == LinearLayoutParameter::LinearGravity::CENTER_VERTICAL ? Edge::Centre
                                                                                           : Edge::End;
    const float y = alignedPosition(across, layoutSize.height, anchor.y, box.size.height);
    const float x = edge + anchor.x * box.size.width;
    const Vec2 before = child->getPosition();
    child->setPosition(Vec2(x + margin.left, y - margin.top));
    // The box moves with the child: its right edge after the move.
    return box.origin.x + box.size.width + (child->getPosition().x - before.x) + margin.right;
}

} // namespace ui
} // namespace e2d
