#pragma once
// Places each child by its relative alignment: inside the container, or
// against a sibling found by relative name. A child placed against a
// sibling waits until that sibling is placed; the passes repeat once per
// child, so any chain is placed whatever the child order, while children
// that wait on each other are never placed and keep their positions.

#include "base/Vector.h"
#include "math/Vec2.h"
#include "ui/layout/LayoutManager.h"

#include <cstdint>

namespace e2d {
namespace ui {

class RelativeLayoutParameter;
class Widget;

class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

protected:
    RelativeLayoutManager() = default;

    // The widget children with a relative parameter, their placed flags
    // cleared.
    void collectWidgets(LayoutProtocol* layout);
    // The sibling named by the widget's relative-to name, or null; its
    // parameter is remembered.
    Widget* findRelativeWidget(RelativeLayoutParameter* parameter);
    // The position by the alignment; false when the sibling is not yet
    // placed.
    bool calculateFinalPosition(Widget* child, LayoutProtocol* layout, Vec2* position);
    void applyMargin(Widget* child, Vec2* position) const;

    std::int64_t _unlayoutChildCount = 0;
    Vector<Widget*> _widgetChildren;
    Widget* _widget = nullptr;
    float _finalPositionX = 0.0f;
    float _finalPositionY = 0.0f;
    RelativeLayoutParameter* _relativeWidgetLP = nullptr;
};

} // namespace ui
} // namespace e2d
