/*
 * Positions children that carry a relative parameter against the container or a named sibling. A
 * pass collects those children and marks them unplaced, then sweeps the list repeatedly, putting
 * off a child whose sibling is still unplaced. The position comes from anchor, box and alignment,
 * is shifted by the margin, and is set before the child is marked placed, since dependants read
 * the sibling's actual boundaries. The list and counter belong to one pass and are reset at its
 * end.
 */
#include "ui/layout/RelativeLayoutManager.h"

#include "ui/core/Widget.h"
#include "ui/layout/LayoutProtocol.h"
#include "ui/layout/RelativeLayoutParameter.h"

#include <new>

namespace e2d {
namespace ui {

namespace {

using Align = RelativeLayoutParameter::RelativeAlign;

// The type tag is what makes the static_cast valid; null covers a null widget, a missing parameter
// and one of another kind.
RelativeLayoutParameter* relativeParameterOf(Widget* widget)
{
    LayoutParameter* parameter = widget ? widget->getLayoutParameter() : nullptr;
    if (!parameter || parameter->getLayoutType() != LayoutParameter::Type::RELATIVE)
        return nullptr;
    return static_cast<RelativeLayoutParameter*>(parameter);
}

} // namespace

RelativeLayoutManager* RelativeLayoutManager::create()
{
    auto* manager = new (std::nothrow) RelativeLayoutManager();
    if (manager)
        manager->autorelease();
    return manager;
}

void RelativeLayoutManager::collectWidgets(LayoutProtocol* layout)
{
    _widgetChildren.clear();
    _unlayoutChildCount = 0;
    for (Node* node : layout->getLayoutChildren()) {
        Widget* child = asWidget(node);
        RelativeLayoutParameter* parameter = relativeParameterOf(child);
        if (!parameter)
            continue;
        // The flag lives in the parameter and outlasts the pass, so one left true earlier would
        // make doLayout skip the child.
        parameter->setPlaced(false);
        ++_unlayoutChildCount;
        _widgetChildren.pushBack(child);
    }
}

// Searches just the collected children, so a sibling without a relative parameter is not found.
// With duplicate names the first in child order wins.
Widget* RelativeLayoutManager::findRelativeWidget(RelativeLayoutParameter* parameter)
{
    _relativeWidgetLP = nullptr;
    const std::string& name = parameter->getRelativeToWidgetName();
    if (name.empty())
        return nullptr;
    for (Widget* sibling : _widgetChildren) {
        RelativeLayoutParameter* siblingParameter = relativeParameterOf(sibling);
        if (siblingParameter && siblingParameter->getRelativeName() == name) {
            _relativeWidgetLP = siblingParameter;
            return sibling;
        }
    }
    return nullptr;
}

// Returns false and leaves position untouched while the named sibling is unplaced, so that a later
// sweep tries again. The child must have a relative parameter; doLayout checks that before the
// call.
bool RelativeLayoutManager::calculateFinalPosition(Widget* child, LayoutProtocol* layout, Vec2* position)
{
    RelativeLayoutParameter* parameter = relativeParameterOf(child);
    Widget* sibling = findRelativeWidget(parameter);
    const Vec2 ap = child->getAnchorPoint();
    const Size cs = child->getBoundingBox().size;
    const Size ls = layout->getLayoutAreaSize();
    // Both stay 0 when a sibling alignment finds no sibling, so the child lands at the origin
    // moved by its margin and counts as placed.
    float x = 0.0f;
    float y = 0.0f;

    // Relies on the enum order: NONE and the parent alignments are numbered up to
    // PARENT_RIGHT_BOTTOM, the sibling ones after it.
    const auto align = static_cast<std::int32_t>(parameter->getAlign());
    if (align <= static_cast<std::int32_t>(Align::PARENT_RIGHT_BOTTOM)) {
        // Inside the container: columns left, centre, right; rows top,
        // centre, bottom.
        const float left = alignedPosition(Edge::Start, ls.width, ap.x, cs.width);
        const float centreX = alignedPosition(Edge::Centre, ls.width, ap.x, cs.width);
        const float right = alignedPosition(Edge::End, ls.width, ap.x, cs.width);
        const float top = alignedPosition(Edge::End, ls.height, ap.y, cs.height);
        const float centreY = alignedPosition(Edge::Centre, ls.height, ap.y, cs.height);
        const float bottom = alignedPosition(Edge::Start, ls.height, ap.y, cs.height);
        switch (parameter->getAlign()) {
        case Align::NONE:
        case Align::PARENT_TOP_LEFT:
            x = left, y = top;
            break;
        case Align::PARENT_TOP_CENTER_HORIZONTAL:
            x = centreX, y = top;
            break;
        case Align::PARENT_TOP_RIGHT:
            x = right, y = top;
            break;
        case Align::PARENT_LEFT_CENTER_VERTICAL:
            x = left, y = centreY;
            break;
        case Align::CENTER_IN_PARENT:
            x = centreX, y = centreY;
            break;
        case Align::PARENT_RIGHT_CENTER_VERTICAL:
            x = right, y = centreY;
            break;
        case Align::PARENT_LEFT_BOTTOM:
            x = left, y = bottom;
            break;
        case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
            x = centreX, y = bottom;
            break;
        case Align::PARENT_RIGHT_BOTTOM:
            x = right, y = bottom;
            break;
        default:
            break;
        }
    } else if (sibling) {
        // Boundaries read before the sibling has moved would be stale. A child whose name search
        // finds itself does not get past this test.
        if (_relativeWidgetLP && !_relativeWidgetLP->isPlaced())
            return false;
        const float l = sibling->getLeftBoundary();
        const float r = sibling->getRightBoundary();
        const float t = sibling->getTopBoundary();
        const float b = sibling->getBottomBoundary();
        const Size ss = sibling->getBoundingBox().size;
        // With a sibling spanning x 20 to 80 and y 60 to 100, and a 40 by 20 child anchored at
        // 0.5, aboveY is 110 and belowY 50, so the boxes touch; leftOfX is 0 and rightOfX 100.
        const float aboveY = t + ap.y * cs.height;
        const float belowY = b - (1.0f - ap.y) * cs.height;
        const float leftOfX = l - (1.0f - ap.x) * cs.width;
        const float rightOfX = r + ap.x * cs.width;
        const float alignLeftX = l + ap.x * cs.width;
        // Lines up the two centres whatever the anchor: for the same boxes 20 + 30 + 20 - 20 = 50,
        // and with anchor 0 the result is 30, so the child spans 30 to 70.
        const float alignCentreX = l + ss.width * 0.5f + ap.x * cs.width - cs.width * 0.5f;
        const float alignRightX = r - (1.0f - ap.x) * cs.width;
        const float alignTopY = t - (1.0f - ap.y) * cs.height;
        const float alignCentreY = b + ss.height * 0.5f + ap.y * cs.height - cs.height * 0.5f;
        const float alignBottomY = b + ap.y * cs.height;
        switch (parameter->getAlign()) {
        case Align::LOCATION_ABOVE_LEFTALIGN:
            x = alignLeftX, y = aboveY;
            break;
        case Align::LOCATION_ABOVE_CENTER:
            x = alignCentreX, y = aboveY;
            break;
        case Align::LOCATION_ABOVE_RIGHTALIGN:
            x = alignRightX, y = aboveY;
            break;
        case Align::LOCATION_LEFT_OF_TOPALIGN:
            x = leftOfX, y = alignTopY;
            break;
        case Align::LOCATION_LEFT_OF_CENTER:
            x = leftOfX, y = alignCentreY;
            break;
        case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
            x = leftOfX, y = alignBottomY;
            break;
        case Align::LOCATION_RIGHT_OF_TOPALIGN:
            x = rightOfX, y = alignTopY;
            break;
        case Align::LOCATION_RIGHT_OF_CENTER:
            x = rightOfX, y = alignCentreY;
            break;
        case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
            x = rightOfX, y = alignBottomY;
            break;
        case Align::LOCATION_BELOW_LEFTALIGN:
            x = alignLeftX, y = belowY;
            break;
        case Align::LOCATION_BELOW_CENTER:
            x = alignCentreX, y = belowY;
            break;
        case Align::LOCATION_BELOW_RIGHTALIGN:
            x = alignRightX, y = belowY;
            break;
        default:
            break;
        }
    }
    // Both fields keep the position before the margin; applyMargin changes the caller's copy
    // alone.
    _finalPositionX = x;
    _finalPositionY = y;
    *position = Vec2(x, y);
    applyMargin(child, position);
    return true;
}

// Margins push the child away from the edges it is aligned to, and an axis on which it is centred
// gets none. At PARENT_TOP_RIGHT with right 10 and top 5, (180, 90) becomes (170, 85).
void RelativeLayoutManager::applyMargin(Widget* child, Vec2* position) const
{
    const Margin& m = relativeParameterOf(child)->getMargin();
    switch (relativeParameterOf(child)->getAlign()) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT:
    case Align::LOCATION_RIGHT_OF_TOPALIGN:
    case Align::LOCATION_BELOW_LEFTALIGN:
        position->x += m.left;
        position->y -= m.top;
        break;
    case Align::PARENT_TOP_CENTER_HORIZONTAL:
    case Align::LOCATION_BELOW_CENTER:
        position->y -= m.top;
        break;
    case Align::PARENT_TOP_RIGHT:
    case Align::LOCATION_LEFT_OF_TOPALIGN:
    case Align::LOCATION_BELOW_RIGHTALIGN:
        position->x -= m.right;
        position->y -= m.top;
        break;
    case Align::PARENT_LEFT_CENTER_VERTICAL:
    case Align::LOCATION_RIGHT_OF_CENTER:
        position->x += m.left;
        break;
    case Align::CENTER_IN_PARENT:
        break;
    case Align::PARENT_RIGHT_CENTER_VERTICAL:
    case Align::LOCATION_LEFT_OF_CENTER:
        position->x -= m.right;
        break;
    case Align::PARENT_LEFT_BOTTOM:
    case Align::LOCATION_ABOVE_LEFTALIGN:
    case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
        position->x += m.left;
        position->y += m.bottom;
        break;
    case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
    case Align::LOCATION_ABOVE_CENTER:
        position->y += m.bottom;
        break;
    case Align::PARENT_RIGHT_BOTTOM:
    case Align::LOCATION_ABOVE_RIGHTALIGN:
    case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
        position->x -= m.right;
        position->y += m.bottom;
        break;
    default:
        break;
    }
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout)
{
    if (!layout)
        return;
    collectWidgets(layout);
    // One sweep per collected child covers the longest chain. If A hangs on B and B on C, in list
    // order A, B, C, three sweeps place C, then B, then A. Children that name each other in a
    // circle use up the sweeps and keep their old positions.
    const std::int64_t passes = _unlayoutChildCount;
    for (std::int64_t pass = 0; pass < passes && _unlayoutChildCount > 0; ++pass) {
        for (Widget* child : _widgetChildren) {
            RelativeLayoutParameter* parameter = relativeParameterOf(child);
            // A callback run by an earlier move may have changed the kind.
            if (!parameter || parameter->isPlaced())
                continue;
            _widget = child;
            Vec2 position;
            if (!calculateFinalPosition(child, layout, &position))
                continue;
            child->setPosition(position);
            parameter->setPlaced(true);
        }
        // Counts sweeps, not placed children; once all are placed, the remaining sweeps skip them.
        --_unlayoutChildCount;
    }
    // Drops the pointers to this pass's children so that none stays behind in the manager.
    _widget = nullptr;
    _relativeWidgetLP = nullptr;
    _unlayoutChildCount = 0;
    _widgetChildren.clear();
}

} // namespace ui
} // namespace e2d
