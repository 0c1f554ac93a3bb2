#include "ui/layout/LayoutComponent.h"

#include "2d/core/Node.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "ui/core/Helper.h"

#include <algorithm>
#include <new>

namespace e2d {
namespace ui {

namespace {
const Vec2 kNoPosition;
const Size kNoSize;

// The share of the parent's length that value is, 0 in an empty parent;
// there value itself becomes 0 too when zeroInEmptyParent.
float shareOfParent(float& value, float parentLength, bool zeroInEmptyParent)
{
    if (parentLength != 0.0f)
        return value / parentLength;
    if (zeroInEmptyParent)
        value = 0.0f;
    return 0.0f;
}

// One axis of the layout: Start is the left or bottom edge, End the right or
// top one; margins are measured from those edges.
enum class AxisEdge { None, Start, End, Center };

struct AxisRule {
    AxisEdge edge;
    bool stretch;
    bool percentSize;
    bool percentPosition;
    float sizePercent;
    float positionPercent;
    float startMargin;
    float endMargin;
    float anchor;
    float parentExtent;
};

void layoutAxis(const AxisRule& r, bool percentOnly, float& extent, float& position)
{
    if (r.edge == AxisEdge::None) {
        if (r.stretch && !percentOnly) {
            extent = r.parentExtent * r.sizePercent;
            position = r.startMargin + r.anchor * extent;
        } else {
            if (r.percentPosition)
                position = r.parentExtent * r.positionPercent;
            if (r.percentSize)
                extent = r.parentExtent * r.sizePercent;
        }
        return;
    }
    if (percentOnly)
        return;
    if (r.edge == AxisEdge::Center) {
        if (r.stretch) {
            extent = std::max(0.0f, r.parentExtent - r.startMargin - r.endMargin);
            position = r.startMargin + r.anchor * extent;
        } else {
            if (r.percentSize)
                extent = r.parentExtent * r.sizePercent;
            position = r.parentExtent * r.positionPercent;
        }
        return;
    }
    if (r.percentSize || r.stretch)
        extent = r.parentExtent * r.sizePercent;
    position = r.edge == AxisEdge::Start ? r.startMargin + r.anchor * extent
                                         : r.parentExtent - (r.endMargin + (1.0f - r.anchor) * extent);
}
} // namespace

LayoutComponent::LayoutComponent()
{
    _name = kComponentName;
}

LayoutComponent* LayoutComponent::create()
{
    return initAutoreleased(new (std::nothrow) LayoutComponent());
}

bool LayoutComponent::init()
{
    return Component::init();
}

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
        return nullptr;
    }
    return component;
}

Node* LayoutComponent::ownerParent() const
{
    return _owner ? _owner->getParent() : nullptr;
}

// ---- edges ----------------------------------------------------------------

void LayoutComponent::setHorizontalEdge(HorizontalEdge edge)
{
    const auto value = static_cast<std::int32_t>(edge);
    if (value < 0 || value > static_cast<std::int32_t>(HorizontalEdge::Center)) {
        log("LayoutComponent::setHorizontalEdge refused: unknown edge %d", value);
        return;
    }
    _horizontalEdge = edge;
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
    _verticalEdge = edge;
    if (_verticalEdge != VerticalEdge::None)
        _usingPositionPercentY = false;
}

// ---- margins --------------------------------------------------------------

void LayoutComponent::refreshHorizontalMargin()
{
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
    if (!parent) {
        _owner->setPosition(position);
        return;
    }
    Vec2 p = position;
    const Size& parentSize = parent->getContentSize();
    _positionPercentX =
        shareOfParent(p.x, parentSize.width, _usingPositionPercentX || _horizontalEdge == HorizontalEdge::Center);
    _positionPercentY =
        shareOfParent(p.y, parentSize.height, _usingPositionPercentY || _verticalEdge == VerticalEdge::Center);
    _owner->setPosition(p);
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

const Vec2& LayoutComponent::getAnchorPosition() const
{
    return _owner ? _owner->getAnchorPoint() : kNoPosition;
}

void LayoutComponent::setAnchorPosition(const Vec2& point)
{
    if (!_owner)
        return;
    const Rect before = _owner->getBoundingBox();
    _owner->setAnchorPoint(point);
    const Rect after = _owner->getBoundingBox();
    const Vec2 shift(before.origin.x - after.origin.x, before.origin.y - after.origin.y);
    setPosition(_owner->getPosition() + shift);
}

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
    _positionPercentX = percent;
    if (!(_usingPositionPercentX || _horizontalEdge == HorizontalEdge::Center))
        return;
    Node* parent = ownerParent();
    if (!parent)
        return;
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
        _owner->setContentSize(size);
        return;
    }
    Size s = size;
    const Size& parentSize = parent->getContentSize();
    _percentWidth =
        shareOfParent(s.width, parentSize.width,
                      _usingPercentWidth || (_horizontalEdge != HorizontalEdge::Center && _usingStretchWidth));
    _percentHeight =
        shareOfParent(s.height, parentSize.height,
                      _usingPercentHeight || (_verticalEdge != VerticalEdge::Center && _usingStretchHeight));
    _owner->setContentSize(s);
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

const LayoutComponent::SizeAxis LayoutComponent::kWidthAxis{&Size::width, &LayoutComponent::_percentWidth,
                                                            &LayoutComponent::_usingPercentWidth,
                                                            &LayoutComponent::refreshHorizontalMargin};
const LayoutComponent::SizeAxis LayoutComponent::kHeightAxis{&Size::height, &LayoutComponent::_percentHeight,
                                                             &LayoutComponent::_usingPercentHeight,
                                                             &LayoutComponent::refreshVerticalMargin};

void LayoutComponent::setSizeAlong(const SizeAxis& axis, float extent)
{
    if (!_owner)
        return;
    Size s = _owner->getContentSize();
    s.*axis.extent = extent;
    Node* parent = ownerParent();
    if (!parent) {
        _owner->setContentSize(s);
        return;
    }
    this->*axis.percent =
        shareOfParent(s.*axis.extent, parent->getContentSize().*axis.extent, this->*axis.usingPercent);
    _owner->setContentSize(s);
    (this->*axis.refreshMargin)();
}

void LayoutComponent::setPercentAlong(const SizeAxis& axis, float percent)
{
    this->*axis.percent = percent;
    if (!(this->*axis.usingPercent))
        return;
    Node* parent = ownerParent();
    if (!parent)
        return;
    Size s = _owner->getContentSize();
    s.*axis.extent = parent->getContentSize().*axis.extent * percent;
    _owner->setContentSize(s);
    (this->*axis.refreshMargin)();
}

void LayoutComponent::setSizeWidth(float width)
{
    setSizeAlong(kWidthAxis, width);
}

void LayoutComponent::setSizeHeight(float height)
{
    setSizeAlong(kHeightAxis, height);
}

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
    setPercentAlong(kWidthAxis, percent);
}

void LayoutComponent::setPercentHeight(float percent)
{
    setPercentAlong(kHeightAxis, percent);
}

void LayoutComponent::setUsingPercentContentSize(bool enabled)
{
    _usingPercentWidth = _usingPercentHeight = enabled;
}

void LayoutComponent::setPercentContentSize(const Vec2& percent)
{
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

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
    Size size = _owner->getContentSize();
    Vec2 position = _owner->getPosition();

    layoutAxis({_horizontalEdge == HorizontalEdge::None    ? AxisEdge::None
                : _horizontalEdge == HorizontalEdge::Left  ? AxisEdge::Start
                : _horizontalEdge == HorizontalEdge::Right ? AxisEdge::End
                                                           : AxisEdge::Center,
                _usingStretchWidth, _usingPercentWidth, _usingPositionPercentX, _percentWidth, _positionPercentX,
                _leftMargin, _rightMargin, anchor.x, parentSize.width},
               _isPercentOnly, size.width, position.x);
    layoutAxis({_verticalEdge == VerticalEdge::None     ? AxisEdge::None
                : _verticalEdge == VerticalEdge::Bottom ? AxisEdge::Start
                : _verticalEdge == VerticalEdge::Top    ? AxisEdge::End
                                                        : AxisEdge::Center,
                _usingStretchHeight, _usingPercentHeight, _usingPositionPercentY, _percentHeight, _positionPercentY,
                _bottomMargin, _topMargin, anchor.y, parentSize.height},
               _isPercentOnly, size.height, position.y);

    _owner->setPosition(position);
    _owner->setContentSize(size);
    Helper::doLayout(_owner);
}

} // namespace ui
} // namespace e2d
