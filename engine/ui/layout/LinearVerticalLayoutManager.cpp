#include "ui/layout/LinearVerticalLayoutManager.h"

#include "ui/core/Widget.h"

#include <new>

namespace e2d {
namespace ui {

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create()
{
    auto* manager = new (std::nothrow) LinearVerticalLayoutManager();
    if (manager)
        manager->autorelease();
    return manager;
}

float LinearVerticalLayoutManager::firstEdge(const Size& layoutSize) const
{
    return layoutSize.height;
}

float LinearVerticalLayoutManager::placeChild(Widget* child, LinearLayoutParameter::LinearGravity gravity,
                                              const Margin& margin, const Size& layoutSize, float edge) const
{
    const Vec2 anchor = child->getAnchorPoint();
    const Size size = child->getBoundingBox().size;
    const Edge across = gravity == LinearLayoutParameter::LinearGravity::RIGHT               ? Edge::End
                        : gravity == LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL ? Edge::Centre
                                                                                             : Edge::Start;
    const float x = alignedPosition(across, layoutSize.width, anchor.x, size.width);
    const float y = edge - (1.0f - anchor.y) * size.height;
    child->setPosition(Vec2(x + margin.left, y - margin.top));
    // A move leaves the bounding box's size as it was.
    return child->getPosition().y - anchor.y * size.height - margin.bottom;
}

} // namespace ui
} // namespace e2d
