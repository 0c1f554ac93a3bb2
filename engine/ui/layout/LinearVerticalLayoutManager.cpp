#include "ui/layout/LinearVerticalLayoutManager.h"

#include "ui/core/Widget.h"
#include "ui/layout/LayoutProtocol.h"
#include "ui/layout/LinearLayoutParameter.h"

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

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout)
{
    if (!layout)
        return;
    const Size layoutSize = layout->getLayoutAreaSize();
    // Held for the pass: moving a child may run code that changes the list.
    const Vector<Node*> children(layout->getLayoutChildren());
    float topBoundary = layoutSize.height;
    for (Node* node : children) {
        Widget* child = asWidget(node);
        if (!child)
            continue;
        auto* parameter = child->getLayoutParameter();
        if (!parameter || parameter->getLayoutType() != LayoutParameter::Type::LINEAR)
            continue;
        const auto gravity = static_cast<LinearLayoutParameter*>(parameter)->getGravity();
        const Vec2 anchor = child->getAnchorPoint();
        const Size size = child->getBoundingBox().size;
        float x = anchor.x * size.width;
        if (gravity == LinearLayoutParameter::LinearGravity::RIGHT)
            x = layoutSize.width - (1.0f - anchor.x) * size.width;
        else if (gravity == LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL)
            x = layoutSize.width * 0.5f - (0.5f - anchor.x) * size.width;
        const float y = topBoundary - (1.0f - anchor.y) * size.height;
        const Margin& margin = parameter->getMargin();
        child->setPosition(Vec2(x + margin.left, y - margin.top));
        // A move leaves the bounding box's size as it was.
        topBoundary = child->getPosition().y - anchor.y * size.height - margin.bottom;
    }
}

} // namespace ui
} // namespace e2d
