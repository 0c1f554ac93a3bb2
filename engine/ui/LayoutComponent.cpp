/*
 * Ties a node's place and size to its parent's size. The setters write to the owner node at once
 * and, when it has a parent, also record the result as fractions of the parent and as margins to
 * its sides. After the parent has changed size, refreshLayout reads those records back, computes
 * new geometry according to the edge, percent and stretch settings, and passes the refresh on to
 * the owner's children. The records must therefore be made while the owner has a parent, since
 * most setters leave them as they were without one.
 */
#include "ui/LayoutComponent.h"

#include "2d/core/Node.h"
#include "base/Log.h"
#include "ui/Helper.h"

#include <algorithm>
#include <new>

namespace e2d {
namespace ui {

namespace {
// The getters return references, so the values they give without an owner need storage that
// outlives the call.
const Vec2 kNoPosition;
const Size kNoSize;
} // namespace

LayoutComponent::LayoutComponent()
{
    // bindLayoutComponent and Helper::doLayout both look the component up by this name, so under
    // another one neither would find it.
    _name = kComponentName;
}

LayoutComponent* LayoutComponent::create()
{
    auto* component = new (std::nothrow) LayoutComponent();
    if (!component)
        return nullptr;
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool LayoutComponent::init()
{
    return Component::init();
}

// Calling this twice on a node gives the same component. The result is null for a null node, when
// creation fails, or when the node refuses the new component.
LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node)
{
    if (!node)
        return nullptr;
    if (auto* existing = dynamic_cast<LayoutComponent*>(node->getComponent(kComponentName)))
        return existing;
    LayoutComponent* component = create();
    if (!component)
        return nullptr;
    if (!node->addComponent(component)) {
        // Another kind of component holds the name.
        log("LayoutComponent::bindLayoutComponent refused: \"%s\" is taken by another component on the node",
            kComponentName);
        // No delete here: create() has already handed the component to the autorelease pool, which
        // frees it.
        return nullptr;
    }
    return component;
}

// Null both without an owner and when the owner has no parent. A caller that gets a parent back
// may therefore use _owner without another check.
Node* LayoutComponent::ownerParent() const
{
    return _owner ? _owner->getParent() : nullptr;
}

// ---- edges ----------------------------------------------------------------

void LayoutComponent::setHorizontalEdge(HorizontalEdge edge)
{
    // The range is tested on the integer because a cast can put any number into the enum.
    // refreshLayout's switch has no default case, so an unknown edge would leave the axis
    // uncomputed.
    const auto value = static_cast<std::int32_t>(edge);
    if (value < 0 || value > static_cast<std::int32_t>(HorizontalEdge::Center)) {
        log("LayoutComponent::setHorizontalEdge refused: unknown edge %d", value);
        return;
    }
    _horizontalEdge = edge;
    // An edge and a percentage position both claim x, so the later choice wins. Going back to None
    // does not switch the percentage on again.
    if (_horizontalEdge != HorizontalEdge::None)
        _usingPositionPercentX = false;
}

void LayoutComponent::setVerticalEdge(VerticalEdge edge)
{
    const auto value = static_cast<std::int32_t>(edge);
    if (value < 0 || value > static_cast<std::int32_t>(VerticalEdge::Center)) {
        log("LayoutComponent::setVerticalEdge refused: unknown edge %d", value);
        return;
    }
    // The same rule as on the horizontal axis: choosing an edge gives up the percentage position.
    _verticalEdge = edge;
    if (_verticalEdge != VerticalEdge::None)
        _usingPositionPercentY = false;
}

// ---- margins --------------------------------------------------------------

void LayoutComponent::refreshHorizontalMargin()
{
    // Works from the owner's current geometry, so it must run after a change. With a parent 200
    // wide and an owner 50 wide at x 60 with anchor 0.5, the left margin is 60 - 25 = 35 and the
    // right one 200 - 85 = 115; 35 + 50 + 115 gives 200 again.
    Node* parent = ownerParent();
    if (!parent)
        return;
    const Vec2& position = _owner->getPosition();
    const Vec2& anchor = _owner->getAnchorPoint();
    const Size& size = _owner->getContentSize();
    _leftMargin = position.x - anchor.x * size.width;
    _rightMargin = parent->getContentSize().width - (position.x + (1.0f - anchor.x) * size.width);
}

void LayoutComponent::refreshVerticalMargin()
{
    // The bottom margin is measured from the parent's origin and the top one from its height. An
    // owner 40 high at y 30 with anchor 0 in a parent 100 high gets 30 and 30.
    Node* parent = ownerParent();
    if (!parent)
        return;
    const Vec2& position = _owner->getPosition();
    const Vec2& anchor = _owner->getAnchorPoint();
    const Size& size = _owner->getContentSize();
    _bottomMargin = position.y - anchor.y * size.height;
    _topMargin = parent->getContentSize().height - (position.y + (1.0f - anchor.y) * size.height);
}

// ---- position -------------------------------------------------------------

const Vec2& LayoutComponent::getPosition() const
{
    return _owner ? _owner->getPosition() : kNoPosition;
}

void LayoutComponent::setPosition(const Vec2& position)
{
    if (!_owner)
        return;
    Node* parent = ownerParent();
    // Without a parent there is nothing to measure against, so the node moves but the recorded
    // fractions and margins stay as they were.
    if (!parent) {
        _owner->setPosition(position);
        return;
    }
    Vec2 p = position;
    const Size& parentSize = parent->getContentSize();
    // The fraction is recorded even while percentage positioning is off, so turning it on later
    // starts from the present place. An x of 50 in a parent 200 wide gives 0.25.
    if (parentSize.width != 0.0f) {
        _positionPercentX = p.x / parentSize.width;
    } else {
        // An empty parent allows no division. Where x is derived from the fraction it becomes 0,
        // which is also what refreshLayout would compute from a width of 0.
        _positionPercentX = 0.0f;
        if (_usingPositionPercentX || _horizontalEdge == HorizontalEdge::Center)
            p.x = 0.0f;
    }
    if (parentSize.height != 0.0f) {
        _positionPercentY = p.y / parentSize.height;
    } else {
        _positionPercentY = 0.0f;
        if (_usingPositionPercentY || _verticalEdge == VerticalEdge::Center)
            p.y = 0.0f;
    }
    _owner->setPosition(p);
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

const Vec2& LayoutComponent::getAnchorPosition() const
{
    return _owner ? _owner->getAnchorPoint() : kNoPosition;
}

// Changes the anchor without moving the node on screen, by shifting the position as far as the
// bounding box moved. A node 100 wide at x 50 whose anchor.x goes from 0 to 0.5 would have its
// left side jump from 50 to 0; the shift of 50 puts it at x 100 and the side back at 50.
void LayoutComponent::setAnchorPosition(const Vec2& point)
{
    if (!_owner)
        return;
    const Rect before = _owner->getBoundingBox();
    _owner->setAnchorPoint(point);
    const Rect after = _owner->getBoundingBox();
    const Vec2 shift(before.origin.x - after.origin.x, before.origin.y - after.origin.y);
    // Going through setPosition rather than the node also records the new fractions and margins.
    setPosition(_owner->getPosition() + shift);
}

// Sets the mode without moving the node; the next refreshLayout or setPositionPercentX applies it.
// Enabling drops the edge, because the two exclude each other.
void LayoutComponent::setPositionPercentXEnabled(bool enabled)
{
    _usingPositionPercentX = enabled;
    if (_usingPositionPercentX)
        _horizontalEdge = HorizontalEdge::None;
}

void LayoutComponent::setPositionPercentYEnabled(bool enabled)
{
    _usingPositionPercentY = enabled;
    if (_usingPositionPercentY)
        _verticalEdge = VerticalEdge::None;
}

void LayoutComponent::setPositionPercentX(float percent)
{
    // Stored in every case, but x follows at once only when it is derived from the fraction, which
    // includes the Center edge even with the flag off.
    _positionPercentX = percent;
    if (!(_usingPositionPercentX || _horizontalEdge == HorizontalEdge::Center))
        return;
    Node* parent = ownerParent();
    if (!parent)
        return;
    // A fraction of 0.25 in a parent 400 wide puts the owner at x 100. The margins have to follow,
    // or a later switch to an edge would restore the old place.
    _owner->setPositionX(parent->getContentSize().width * _positionPercentX);
    refreshHorizontalMargin();
}

void LayoutComponent::setPositionPercentY(float percent)
{
    _positionPercentY = percent;
    if (!(_usingPositionPercentY || _verticalEdge == VerticalEdge::Center))
        return;
    Node* parent = ownerParent();
    if (!parent)
        return;
    _owner->setPositionY(parent->getContentSize().height * _positionPercentY);
    refreshVerticalMargin();
}

// ---- size -----------------------------------------------------------------

const Size& LayoutComponent::getSize() const
{
    return _owner ? _owner->getContentSize() : kNoSize;
}

float LayoutComponent::getSizeWidth() const
{
    return getSize().width;
}

float LayoutComponent::getSizeHeight() const
{
    return getSize().height;
}

void LayoutComponent::setSize(const Size& size)
{
    if (!_owner)
        return;
    Node* parent = ownerParent();
    if (!parent) {
        // As in setPosition, a node without a parent is resized and no fraction or margin is
        // recorded.
        _owner->setContentSize(size);
        return;
    }
    Size s = size;
    const Size& parentSize = parent->getContentSize();
    if (parentSize.width != 0.0f) {
        // A width of 50 in a parent 200 wide is recorded as 0.25.
        _percentWidth = s.width / parentSize.width;
    } else {
        _percentWidth = 0.0f;
        // With an empty parent, a width derived from the parent collapses to 0. The Center edge is
        // exempt from the stretch test because there refreshLayout takes the stretched width from
        // the margins, not from the fraction.
        if (_usingPercentWidth || (_horizontalEdge != HorizontalEdge::Center && _usingStretchWidth))
            s.width = 0.0f;
    }
    if (parentSize.height != 0.0f) {
        _percentHeight = s.height / parentSize.height;
    } else {
        _percentHeight = 0.0f;
        if (_usingPercentHeight || (_verticalEdge != VerticalEdge::Center && _usingStretchHeight))
            s.height = 0.0f;
    }
    _owner->setContentSize(s);
    // The margins are computed from the owner's content size, so this must follow the resize
    // above.
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

void LayoutComponent::setSizeWidth(float width)
{
    if (!_owner)
        return;
    // Starts from the current size, so the height is kept and only the horizontal records change.
    Size s = _owner->getContentSize();
    s.width = width;
    Node* parent = ownerParent();
    if (!parent) {
        _owner->setContentSize(s);
        return;
    }
    const float parentWidth = parent->getContentSize().width;
    if (parentWidth != 0.0f) {
        _percentWidth = width / parentWidth;
    } else {
        _percentWidth = 0.0f;
        if (_usingPercentWidth)
            s.width = 0.0f;
    }
    _owner->setContentSize(s);
    refreshHorizontalMargin();
}

void LayoutComponent::setSizeHeight(float height)
{
    if (!_owner)
        return;
    Size s = _owner->getContentSize();
    s.height = height;
    Node* parent = ownerParent();
    if (!parent) {
        _owner->setContentSize(s);
        return;
    }
    const float parentHeight = parent->getContentSize().height;
    if (parentHeight != 0.0f) {
        _percentHeight = height / parentHeight;
    } else {
        _percentHeight = 0.0f;
        if (_usingPercentHeight)
            s.height = 0.0f;
    }
    _owner->setContentSize(s);
    refreshVerticalMargin();
}

// Percent and stretch sizing exclude each other on an axis. The width itself changes at the next
// refreshLayout or setPercentWidth.
void LayoutComponent::setPercentWidthEnabled(bool enabled)
{
    _usingPercentWidth = enabled;
    if (_usingPercentWidth)
        _usingStretchWidth = false;
}

void LayoutComponent::setPercentHeightEnabled(bool enabled)
{
    _usingPercentHeight = enabled;
    if (_usingPercentHeight)
        _usingStretchHeight = false;
}

void LayoutComponent::setPercentWidth(float percent)
{
    // The stored fraction also feeds stretch sizing in refreshLayout, so it is kept even when the
    // percent flag is off and nothing is resized here.
    _percentWidth = percent;
    if (!_usingPercentWidth)
        return;
    Node* parent = ownerParent();
    if (!parent)
        return;
    Size s = _owner->getContentSize();
    s.width = parent->getContentSize().width * _percentWidth;
    _owner->setContentSize(s);
    refreshHorizontalMargin();
}

void LayoutComponent::setPercentHeight(float percent)
{
    _percentHeight = percent;
    if (!_usingPercentHeight)
        return;
    Node* parent = ownerParent();
    if (!parent)
        return;
    Size s = _owner->getContentSize();
    s.height = parent->getContentSize().height * _percentHeight;
    _owner->setContentSize(s);
    refreshVerticalMargin();
}

void LayoutComponent::setUsingPercentContentSize(bool enabled)
{
    _usingPercentWidth = _usingPercentHeight = enabled;
}

void LayoutComponent::setPercentContentSize(const Vec2& percent)
{
    // x is the width fraction and y the height fraction. Each axis is resized only if its own
    // percent flag is on.
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

// Without the Center edge a stretched width is the recorded fraction of the parent's; with it, the
// width is what the two margins leave.
void LayoutComponent::setStretchWidthEnabled(bool enabled)
{
    _usingStretchWidth = enabled;
    if (_usingStretchWidth)
        _usingPercentWidth = false;
}

void LayoutComponent::setStretchHeightEnabled(bool enabled)
{
    _usingStretchHeight = enabled;
    if (_usingStretchHeight)
        _usingPercentHeight = false;
}

// ---- refresh --------------------------------------------------------------

void LayoutComponent::refreshLayout()
{
    if (!_actived || !_owner)
        return;
    Node* parent = ownerParent();
    if (!parent)
        return;

    const Size& parentSize = parent->getContentSize();
    const Vec2& anchor = _owner->getAnchorPoint();
    // The new geometry is worked out in copies. On each edge the size is settled before the
    // position, since the anchor term depends on the new size.
    Size size = _owner->getContentSize();
    Vec2 position = _owner->getPosition();

    switch (_horizontalEdge) {
    case HorizontalEdge::None:
        // Stretching without an edge behaves like the left edge: the left margin stays and the
        // width scales. With a fraction of 0.5, a margin of 10 and anchor 0.5, a parent 200 wide
        // gives a width of 100 and an x of 10 + 50 = 60.
        if (_usingStretchWidth && !_isPercentOnly) {
            size.width = parentSize.width * _percentWidth;
            position.x = _leftMargin + anchor.x * size.width;
        } else {
            if (_usingPositionPercentX)
                position.x = parentSize.width * _positionPercentX;
            if (_usingPercentWidth)
                size.width = parentSize.width * _percentWidth;
        }
        break;
    case HorizontalEdge::Left:
        // In percent-only mode an axis bound to an edge keeps its current geometry; the None case
        // alone still applies its percentages.
        if (_isPercentOnly)
            break;
        if (_usingPercentWidth || _usingStretchWidth)
            size.width = parentSize.width * _percentWidth;
        position.x = _leftMargin + anchor.x * size.width;
        break;
    case HorizontalEdge::Right:
        if (_isPercentOnly)
            break;
        if (_usingPercentWidth || _usingStretchWidth)
            size.width = parentSize.width * _percentWidth;
        // Keeps the right side at a fixed distance. With a parent 300 wide, a margin of 20, a
        // width of 50 and anchor 0.5, x is 300 - (20 + 25) = 255, so the right side lies at 280.
        position.x = parentSize.width - (_rightMargin + (1.0f - anchor.x) * size.width);
        break;
    case HorizontalEdge::Center:
        if (_isPercentOnly)
            break;
        if (_usingStretchWidth) {
            // Both margins stay and the width takes what is left: 300 - 20 - 30 gives 250. The
            // clamp keeps the width from going negative once the parent is narrower than the two
            // margins together.
            size.width = std::max(0.0f, parentSize.width - _leftMargin - _rightMargin);
            position.x = _leftMargin + anchor.x * size.width;
        } else {
            if (_usingPercentWidth)
                size.width = parentSize.width * _percentWidth;
            // Without stretching, Center holds the anchor point at its recorded fraction of the
            // parent, not necessarily at the middle.
            position.x = parentSize.width * _positionPercentX;
        }
        break;
    }

    // The vertical axis follows the same rules, with Bottom in the role of Left and Top in that of
    // Right.
    switch (_verticalEdge) {
    case VerticalEdge::None:
        if (_usingStretchHeight && !_isPercentOnly) {
            size.height = parentSize.height * _percentHeight;
            position.y = _bottomMargin + anchor.y * size.height;
        } else {
            if (_usingPositionPercentY)
                position.y = parentSize.height * _positionPercentY;
            if (_usingPercentHeight)
                size.height = parentSize.height * _percentHeight;
        }
        break;
    case VerticalEdge::Bottom:
        if (_isPercentOnly)
            break;
        if (_usingPercentHeight || _usingStretchHeight)
            size.height = parentSize.height * _percentHeight;
        position.y = _bottomMargin + anchor.y * size.height;
        break;
    case VerticalEdge::Top:
        if (_isPercentOnly)
            break;
        if (_usingPercentHeight || _usingStretchHeight)
            size.height = parentSize.height * _percentHeight;
        position.y = parentSize.height - (_topMargin + (1.0f - anchor.y) * size.height);
        break;
    case VerticalEdge::Center:
        if (_isPercentOnly)
            break;
        if (_usingStretchHeight) {
            // Margins of 70 and 50 in a parent 100 high would leave -20, so the height becomes 0.
            size.height = std::max(0.0f, parentSize.height - _topMargin - _bottomMargin);
            position.y = _bottomMargin + anchor.y * size.height;
        } else {
            if (_usingPercentHeight)
                size.height = parentSize.height * _percentHeight;
            position.y = parentSize.height * _positionPercentY;
        }
        break;
    }

    // These calls go to the node, not to this class's setters, so the recorded fractions and
    // margins stay untouched. A size clamped to 0 in a small parent can therefore recover when the
    // parent grows again.
    _owner->setPosition(position);
    _owner->setContentSize(size);
    // Must come last, because the children read the owner's new content size as their parent size.
    // Their own refreshLayout ends in the same call, so the pass descends until it meets children
    // without a layout component.
    Helper::doLayout(_owner);
}

} // namespace ui
} // namespace e2d
