// Focus navigation among a Layout's children: stepping through linear
// Layouts, wrapping at their ends when they loop, handing the search up
// past an edge, and landing on the nearest (or farthest) child when focus
// enters a Layout.

#include "ui/layout/Layout.h"

#include "ui/layout/LayoutParameter.h"

#include <cfloat>
#include <cmath>

namespace e2d {
namespace ui {

namespace {

int indexOfChild(const Vector<Node*>& children, const Node* child)
{
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children.at(i) == child)
            return static_cast<int>(i);
    }
    return -1;
}

bool validDirection(Widget::FocusDirection direction)
{
    const auto value = static_cast<std::int32_t>(direction);
    return value >= 0 && value <= 3;
}

} // namespace

bool Layout::focusEnabledWidget(Node* node)
{
    auto* widget = dynamic_cast<Widget*>(node);
    return widget && widget->isFocusEnabled();
}

// Works in two modes. If this Layout holds focus or was flagged through _isFocusPassing, focus is
// arriving: it goes down to a child, up to the parent, or stays here at the top. Otherwise focus
// is leaving current, and the Layout type decides between a step along the axis and the edge rule.
Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // Calls run both down into children and up to parents, so the depth is checked first, and a
    // search that goes too deep gives back current.
    FocusSearchDepth depth;
    if (depth.exceeded())
        return current;

    if (_isFocusPassing || isFocused()) {
        auto* parent = dynamic_cast<Layout*>(_parent);
        // Cleared before the calls below, which may come back to this Layout; a flag left set
        // would make its next search look like an arrival.
        _isFocusPassing = false;
        if (_passFocusToChild) {
            Widget* widget = handFocusToChild(direction, current);
            // A Layout as the result means that no leaf widget took the focus, so the parent
            // carries on the search.
            if (dynamic_cast<Layout*>(widget) && parent) {
                parent->_isFocusPassing = true;
                return parent->findNextFocusedWidget(direction, this);
            }
            return widget;
        }
        if (parent) {
            parent->_isFocusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        return this;
    }

    if (!current)
        return nullptr;
    if (!current->isFocused() && !dynamic_cast<Layout*>(current))
        return current;

    // For a row and UP, say, the base-class search goes on from this Layout if an enclosing column
    // has a child before it or loops; otherwise focus stays on current.
    auto edgeRule = [&]() -> Widget* {
        if (!isAtLayoutEdge(this, direction) || ancestorAllowsLoopFocus(current, direction))
            return Widget::findNextFocusedWidget(direction, this);
        return current;
    };
    // Along the layout's axis focus walks its children; across it the edge
    // rule applies.
    FocusDirection back;
    FocusDirection forward;
    switch (_layoutType) {
    case Type::HORIZONTAL:
        back = FocusDirection::LEFT;
        forward = FocusDirection::RIGHT;
        break;
    case Type::VERTICAL:
        back = FocusDirection::UP;
        forward = FocusDirection::DOWN;
        break;
    default:
        return current;
    }
    if (direction == back)
        return neighbourWidgetInLayout(direction, current, false);
    if (direction == forward)
        return neighbourWidgetInLayout(direction, current, true);
    return edgeRule();
}

// Picks the child that takes the focus entering this Layout. A nested Layout is entered in turn,
// so the focus event is sent at the level where a leaf is chosen. Without a focusable child it
// returns this, which sends the caller on to the parent.
Widget* Layout::handFocusToChild(FocusDirection direction, Widget* current)
{
    bool anyFocusable = false;
    for (Node* child : _children)
        anyFocusable = anyFocusable || focusEnabledWidget(child);
    if (!anyFocusable)
        return this;

    Widget* focused = getCurrentFocusedWidget();
    // Must precede the index lookup, since it may replace focusIndexSelector.
    pickFocusSearch(direction, focused);
    const int index =
        focusIndexSelector ? focusIndexSelector(direction, focused) : indexOfNearestChild(direction, focused);
    Widget* chosen = widgetFromIndex(index);
    if (auto* layout = dynamic_cast<Layout*>(chosen)) {
        // The flag makes the nested Layout treat the call as an arrival; without it the Layout
        // would try to step away from itself.
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, chosen);
    return chosen;
}

// Compares the focused widget with the first leaf here to tell a plain approach from a wrap. Going
// LEFT from x 300 to a leaf at 100 selects the nearest child; from x 50 it selects the farthest.
// With no base widget or no leaf the earlier selector stays.
void Layout::pickFocusSearch(FocusDirection direction, Widget* baseWidget)
{
    if (!baseWidget)
        return;
    Widget* reference = firstNonLayoutDescendant();
    if (!reference)
        return;
    const Vec2 a = worldCenterOf(baseWidget);
    const Vec2 b = worldCenterOf(reference);
    bool nearest = true;
    switch (direction) {
    case FocusDirection::LEFT:
        nearest = a.x > b.x;
        break;
    case FocusDirection::RIGHT:
        // Equal x counts as nearest here, while in the other three directions a tie selects the
        // farthest child.
        nearest = !(a.x > b.x);
        break;
    case FocusDirection::UP:
        nearest = a.y < b.y;
        break;
    case FocusDirection::DOWN:
        nearest = a.y > b.y;
        break;
    default:
        return;
    }
    if (nearest) {
        focusIndexSelector = [this](FocusDirection d, Widget* base) { return indexOfNearestChild(d, base); };
    } else {
        focusIndexSelector = [this](FocusDirection d, Widget* base) { return indexOfFarthestChild(d, base); };
    }
}

int Layout::indexOfNearestChild(FocusDirection direction, Widget* baseWidget)
{
    return indexOfExtremeChild(direction, baseWidget, false);
}

int Layout::indexOfFarthestChild(FocusDirection direction, Widget* baseWidget)
{
    return indexOfExtremeChild(direction, baseWidget, true);
}

float Layout::nearestChildDistance(Widget* baseWidget)
{
    return extremeChildDistance(baseWidget, false);
}

float Layout::farthestChildDistance(Widget* baseWidget)
{
    return extremeChildDistance(baseWidget, true);
}

// Keeps the index of the best distance among the focusable children. The strict comparison leaves
// ties with the earlier child: distances 120, 80, 80 give index 1 for nearest and 0 for farthest.
// If nothing beats the start value the result is 0.
int Layout::indexOfExtremeChild(FocusDirection direction, Widget* baseWidget, bool farthest)
{
    if (!baseWidget || baseWidget == this)
        return indexOfFirstFocusableChild();
    if (!validDirection(direction))
        return 0;
    const Vec2 base = worldCenterOf(baseWidget);
    float best = farthest ? -FLT_MAX : FLT_MAX;
    int found = 0;
    for (std::size_t i = 0; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (!focusEnabledWidget(child))
            continue;
        float distance;
        if (auto* layout = dynamic_cast<Layout*>(child))
            distance = layout->extremeChildDistance(baseWidget, farthest);
        else
            distance = (worldCenterOf(static_cast<Widget*>(child)) - base).length();
        if (farthest ? distance > best : distance < best) {
            found = static_cast<int>(i);
            best = distance;
        }
    }
    return found;
}

// Searches focusable leaves down through nested Layouts, which are entered even if not focusable
// themselves. Without such a leaf the start value, FLT_MAX or -FLT_MAX, comes back and loses the
// caller's strict comparison.
float Layout::extremeChildDistance(Widget* baseWidget, bool farthest)
{
    float best = farthest ? -FLT_MAX : FLT_MAX;
    const Vec2 base = worldCenterOf(baseWidget);
    for (Node* child : _children) {
        float distance;
        if (auto* layout = dynamic_cast<Layout*>(child))
            distance = layout->extremeChildDistance(baseWidget, farthest);
        else if (focusEnabledWidget(child))
            distance = (worldCenterOf(static_cast<Widget*>(child)) - base).length();
        else
            continue;
        // Distances inside a Layout are cut to whole units, so in a nearest search a nested leaf
        // at 80.9 counts as 80 and beats a direct child at 80.5.
        distance = std::trunc(distance);
        if (farthest ? distance > best : distance < best)
            best = distance;
    }
    return best;
}

Vec2 Layout::worldCenterOf(Widget* widget)
{
    if (!widget)
        return Vec2::ZERO;
    auto* layout = dynamic_cast<Layout*>(widget);
    const Size size = layout ? accumulatedLayoutSize(layout) : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}

// Adds up nested Layouts by their own result and other widgets by content size plus half of their
// margins; plain nodes are ignored.
Size Layout::accumulatedLayoutSize(Layout* layout)
{
    Size sum;
    int count = 0;
    for (Node* child : layout->getChildren()) {
        if (auto* inner = dynamic_cast<Layout*>(child)) {
            const Size innerSize = accumulatedLayoutSize(inner);
            sum.width += innerSize.width;
            sum.height += innerSize.height;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            ++count;
            const LayoutParameter* parameter = widget->getLayoutParameter();
            const Margin margin = parameter ? parameter->getMargin() : Margin();
            const Size& size = widget->getContentSize();
            sum.width += size.width + (margin.left + margin.right) * 0.5f;
            sum.height += size.height + (margin.top + margin.bottom) * 0.5f;
        }
    }
    // A linear Layout's extent across its direction is one child's, not the
    // sum; without widget children the sum stands.
    if (count > 0) {
        // Taking off all but one share leaves the average: widths 100, 60 and 80 sum to 240, 240 /
        // 3 * 2 = 160 goes off, and 80 remains.
        if (layout->getLayoutType() == Type::VERTICAL)
            sum.width -= sum.width / static_cast<float>(count) * static_cast<float>(count - 1);
        else if (layout->getLayoutType() == Type::HORIZONTAL)
            sum.height -= sum.height / static_cast<float>(count) * static_cast<float>(count - 1);
    }
    return sum;
}

int Layout::indexOfFirstFocusableChild()
{
    for (std::size_t i = 0; i < _children.size(); ++i) {
        if (focusEnabledWidget(_children.at(i)))
            return static_cast<int>(i);
    }
    return 0;
}

// Takes the first widget at or after index, then wraps: with four children and index 2 the order
// is 2, 3, 0, 1. Focusability is not checked, and null means there is no widget child.
Widget* Layout::widgetFromIndex(int index)
{
    const int size = static_cast<int>(_children.size());
    const int start = index < 0 ? 0 : index;
    for (int i = start; i < size; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(static_cast<std::size_t>(i))))
            return widget;
    }
    for (int i = 0; i < start && i < size; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(static_cast<std::size_t>(i))))
            return widget;
    }
    return nullptr;
}

// Walks depth first in child order and passes over Layouts that hold no leaf. The leaf need not be
// focusable, as it serves as a position to compare with.
Widget* Layout::firstNonLayoutDescendant()
{
    for (Node* child : _children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (Widget* found = layout->firstNonLayoutDescendant())
                return found;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

// The loop test starts at loopBase's parent, so this Layout's own loop setting plays no part when
// it is the base. Null tells the caller that the search cannot go on outside.
Widget* Layout::leaveOverEdge(FocusDirection direction, Widget* edgeWidget, Layout* loopBase)
{
    if (!isAtLayoutEdge(edgeWidget, direction) || ancestorAllowsLoopFocus(loopBase, direction))
        return Widget::findNextFocusedWidget(direction, this);
    return nullptr;
}

Widget* Layout::neighbourWidgetInLayout(FocusDirection direction, Widget* current, bool forward)
{
    bool anyFocusable = false;
    for (Node* child : _children)
        anyFocusable = anyFocusable || focusEnabledWidget(child);
    const int count = static_cast<int>(_children.size());
    // Each step moves to another child; more steps than twice the children
    // means the walk is going round non-focusable ones.
    const std::size_t maxSteps = 2 * _children.size() + 2;
    for (std::size_t step = 0; step < maxSteps; ++step) {
        // If current is not a child here, k is -1: a forward walk then begins at child 0, and a
        // backward one goes straight to the edge handling.
        const int k = indexOfChild(_children, current);
        int candidate;
        if (forward ? k + 1 < count : k > 0) {
            candidate = forward ? k + 1 : k - 1;
        } else if (!_loopFocus) {
            if (Widget* next = leaveOverEdge(direction, current, this))
                return next;
            break;
        } else if (anyFocusable) {
            candidate = forward ? 0 : count - 1;
        } else {
            break;
        }
        Widget* chosen = widgetFromIndex(candidate);
        if (!chosen) {
            if (forward)
                return current;
            break;
        }
        if (chosen->isFocusEnabled()) {
            if (auto* layout = dynamic_cast<Layout*>(chosen)) {
                layout->_isFocusPassing = true;
                return layout->findNextFocusedWidget(direction, layout);
            }
            dispatchFocusEvent(current, chosen);
            return chosen;
        }
        current = chosen;
    }
    // current may by now be a skipped child that cannot take focus, so unless it is a Layout the
    // widget that holds focus is returned.
    return dynamic_cast<Layout*>(current) ? current : getCurrentFocusedWidget();
}

// Climbs through the parent Layouts and fails at the first level with a sibling further on. For
// RIGHT, the last of three in a row passes (2 + 1 == 3), but if that row is first of two in an
// outer row, 0 + 1 != 2 gives false. Absolute and relative parents have no order along an axis, so
// they give false too.
bool Layout::isAtLayoutEdge(Widget* widget, FocusDirection direction) const
{
    if (!validDirection(direction))
        return false;
    for (Widget* current = widget; current;) {
        auto* parent = dynamic_cast<Layout*>(current->getParent());
        if (!parent)
            return true;
        const Vector<Node*>& siblings = parent->getChildren();
        const int k = indexOfChild(siblings, current);
        const int n = static_cast<int>(siblings.size());
        switch (parent->getLayoutType()) {
        case Type::HORIZONTAL:
            if (direction == FocusDirection::LEFT && k != 0)
                return false;
            if (direction == FocusDirection::RIGHT && k + 1 != n)
                return false;
            break;
        case Type::VERTICAL:
            if (direction == FocusDirection::UP && k != 0)
                return false;
            if (direction == FocusDirection::DOWN && k + 1 != n)
                return false;
            break;
        case Type::ABSOLUTE:
        case Type::RELATIVE:
            return false;
        }
        current = parent;
    }
    return true;
}

// Looks for an enclosing Layout that loops along the axis of direction. Those that do not loop, or
// loop along the other axis, are climbed past; a looping absolute or relative one, or an ancestor
// that is no Layout, ends the climb with false.
bool Layout::ancestorAllowsLoopFocus(Widget* widget, FocusDirection direction) const
{
    if (!widget)
        return false;
    for (Node* ancestor = widget->getParent(); ancestor; ancestor = ancestor->getParent()) {
        auto* layout = dynamic_cast<Layout*>(ancestor);
        if (!layout)
            return false;
        if (!layout->isLoopFocus())
            continue;
        switch (layout->getLayoutType()) {
        case Type::HORIZONTAL:
            if (direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT)
                return true;
            break;
        case Type::VERTICAL:
            if (direction == FocusDirection::UP || direction == FocusDirection::DOWN)
                return true;
            break;
        case Type::ABSOLUTE:
        case Type::RELATIVE:
            return false;
        }
    }
    return false;
}

} // namespace ui
} // namespace e2d
