#include "ui/layout/LinearHorizontalLayoutManager.h"

#include "ui/core/Widget.h"
#include "ui/layout/LayoutProtocol.h"
#include "ui/layout/LinearLayoutParameter.h"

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

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout)
{
    if (!layout)
        return;
    const Size layoutSize = layout->getLayoutAreaSize();
    const Vector<Node*> children(layout->getLayoutChildren());
    float leftBoundary = 0.0f;
    for (Node* node : children) {
        Widget* child = asWidget(node);
        if (!child)
            continue;
        auto* parameter = child->getLayoutParameter();
        if (!parameter || parameter->getLayoutType() != LayoutParameter::Type::LINEAR)
            continue;
        const auto gravity = static_cast<LinearLayoutParameter*>(parameter)->getGravity();
        const Vec2 anchor = child->getAnchorPoint();
        const Rect box = child->getBoundingBox();
        const Size& size = box.size;
        float y = layoutSize.height - (1.0f - anchor.y) * size.height;
        if (gravity == LinearLayoutParameter::LinearGravity::BOTTOM)
            y = anchor.y * size.height;
        else if (gravity == LinearLayoutParameter::LinearGravity::CENTER_VERTICAL)
            y = layoutSize.height * 0.5f - (0.5f - anchor.y) * size.height;
        const float x = leftBoundary + anchor.x * size.width;
        const Margin& margin = parameter->getMargin();
        const Vec2 before = child->getPosition();
        child->setPosition(Vec2(x + margin.left, y - margin.top));
        // The box moves with the child: its right edge after the move.
        leftBoundary = box.origin.x + box.size.width + (child->getPosition().x - before.x) + margin.right;
    }
}

} // namespace ui
} // namespace e2d
