/*
 * Turns stored edges, margins, percentages and stretch flags into a node's position and size
 * within its parent, and back again. The setters change the owner and record the result as
 * percentages and margins, while refreshLayout reads those records and computes the geometry anew
 * through layoutAxis. Horizontal and vertical work share one implementation, driven by the member
 * pointers in kXAxis and kYAxis. The edge, margin and mode setters just store, so their effect
 * shows at the next refreshLayout.
 */
#include "ui/layout/LayoutComponent.h"

#include "2d/core/Node.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "ui/core/Helper.h"
#include "ui/layout/Layout.h"

#include <algorithm>
#include <initializer_list>
#include <new>

namespace e2d {
namespace ui {

namespace {
// Getters return references, so an unattached component needs an object with static lifetime to
// refer to.
const Vec2 kNoPosition;
const Size kNoSize;

// The share of the parent's length that value is, 0 in an empty parent;
// there value itself becomes 0 too when zeroInEmptyParent.
float shareOfParent(float& value, float parentLength, bool zeroInEmptyParent)
{
    // A length of 50 in a parent of 200 gives 0.25. The test keeps a division by zero out of the
    // stored percentage.
    if (parentLength != 0.0f)
        return value / parentLength;
    // Writes through the reference into the caller's copy, which the caller then applies to the
    // owner.
    if (zeroInEmptyParent)
        value = 0.0f;
    return 0.0f;
}

// One axis of the layout: Start is the left or bottom edge, End the right or
// top one; margins are measured from those edges. Numbered as the
// component's horizontal and vertical edges.
enum class AxisEdge : std::int32_t { None = 0, Start = 1, End = 2, Center = 3 };

// refreshLayout fills this by position, so the order of the fields has to match its braces.
// Several neighbours are floats or bools, and swapping two of them would still compile.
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

// Computes one axis from the rule, changing extent and position in place. A value that no rule
// governs keeps what the caller passed in. Wherever both are computed, the extent comes first if
// the position depends on it.
void layoutAxis(const AxisRule& r, bool percentOnly, float& extent, float& position)
{
    if (r.edge == AxisEdge::None) {
        // Without an edge, stretching takes the size from the percentage and hangs it on the start
        // margin: parent 400, percent 0.5, margin 20 and anchor 0.5 give extent 200 and position
        // 120.
        if (r.stretch && !percentOnly) {
            extent = r.parentExtent * r.sizePercent;
            position = r.startMargin + r.anchor * extent;
        } else {
            // Position and size percentages are independent here, so a node may follow its parent
            // in one and stay fixed in the other.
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
            // Parent 400 with margins 30 and 50 gives extent 320, and anchor 0.5 puts the position
            // at 190. Margins wider than the parent give extent 0 instead of a negative size.
            extent = std::max(0.0f, r.parentExtent - r.startMargin - r.endMargin);
            position = r.startMargin + r.anchor * extent;
        } else {
            if (r.percentSize)
                extent = r.parentExtent * r.sizePercent;
            // The position comes from the stored percentage, not from a computed middle: 0.5 puts
            // the anchor point at the parent's centre, and another value shifts it.
            position = r.parentExtent * r.positionPercent;
        }
        return;
    }
    if (r.percentSize || r.stretch)
        extent = r.parentExtent * r.sizePercent;
    // The margin fixes the node's edge, and the anchor turns that into a position. For End, parent
    // 400, margin 10, anchor 0.5 and extent 100 give 340, so the far edge lies at 390.
    position = r.edge == AxisEdge::Start ? r.startMargin + r.anchor * extent
                                         : r.parentExtent - (r.endMargin + (1.0f - r.anchor) * extent);
}
} // namespace

LayoutComponent::LayoutComponent()
{
    // bindLayoutComponent looks the component up by this name, so it has to be set before the
    // component is added to a node.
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
    // The cast is also null when a different kind of component holds the name. That case goes on
    // to addComponent, whose refusal is logged below.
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

// Null both when the component is unattached and when its owner has no parent, so callers that
// need a parent test this one result.
Node* LayoutComponent::ownerParent() const
{
    return _owner ? _owner->getParent() : nullptr;
}

// ---- axes -----------------------------------------------------------------

static_assert(static_cast<std::int32_t>(LayoutComponent::HorizontalEdge::Left) ==
                      static_cast<std::int32_t>(AxisEdge::Start) &&
                  static_cast<std::int32_t>(LayoutComponent::HorizontalEdge::Right) ==
                      static_cast<std::int32_t>(AxisEdge::End) &&
                  static_cast<std::int32_t>(LayoutComponent::HorizontalEdge::Center) ==
                      static_cast<std::int32_t>(AxisEdge::Center),
              "horizontal edges are numbered as the axis edges");
// refreshLayout casts the edge numbers straight to AxisEdge, so renumbering either enum has to
// fail at compile time instead of pinning nodes to the wrong side.
static_assert(
    static_cast<std::int32_t>(LayoutComponent::VerticalEdge::Bottom) == static_cast<std::int32_t>(AxisEdge::Start) &&
        static_cast<std::int32_t>(LayoutComponent::VerticalEdge::Top) == static_cast<std::int32_t>(AxisEdge::End) &&
        static_cast<std::int32_t>(LayoutComponent::VerticalEdge::Center) == static_cast<std::int32_t>(AxisEdge::Center),
    "vertical edges are numbered as the axis edges");

// The entries are matched to the fields of Axis by position. Many share a type, such as the two
// margins, so a swapped pair would compile and mix up the sides.
const LayoutComponent::Axis LayoutComponent::kXAxis{&Vec2::x,
                                                    &Size::width,
                                                    &Node::setPositionX,
                                                    &LayoutComponent::_leftMargin,
                                                    &LayoutComponent::_rightMargin,
                                                    &LayoutComponent::_positionPercentX,
                                                    &LayoutComponent::_usingPositionPercentX,
                                                    &LayoutComponent::_percentWidth,
                                                    &LayoutComponent::_usingPercentWidth,
                                                    &LayoutComponent::_usingStretchWidth,
                                                    &LayoutComponent::horizontalEdgeNumber};
// Bottom is the start margin and top the end margin, since y grows upwards.
const LayoutComponent::Axis LayoutComponent::kYAxis{&Vec2::y,
                                                    &Size::height,
                                                    &Node::setPositionY,
                                                    &LayoutComponent::_bottomMargin,
                                                    &LayoutComponent::_topMargin,
                                                    &LayoutComponent::_positionPercentY,
                                                    &LayoutComponent::_usingPositionPercentY,
                                                    &LayoutComponent::_percentHeight,
                                                    &LayoutComponent::_usingPercentHeight,
                                                    &LayoutComponent::_usingStretchHeight,
                                                    &LayoutComponent::verticalEdgeNumber};

bool LayoutComponent::acceptEdge(const Axis& axis, std::int32_t edge, const char* setter)
{
    // An enum class can hold a number cast from outside its named values, so the range is checked
    // before the edge is stored.
    if (edge < static_cast<std::int32_t>(AxisEdge::None) || edge > static_cast<std::int32_t>(AxisEdge::Center)) {
        log("LayoutComponent::%s refused: unknown edge %d", setter, edge);
        return false;
    }
    if (edge != static_cast<std::int32_t>(AxisEdge::None))
        this->*axis.usingPositionPercent = false;
    return true;
}

// Center has to be tested separately: choosing that edge turns the percentage flag off, yet
// layoutAxis still places an unstretched centred node by percentage.
bool LayoutComponent::positionFollowsPercent(const Axis& axis) const
{
    return this->*axis.usingPositionPercent || (this->*axis.edge)() == static_cast<std::int32_t>(AxisEdge::Center);
}

// Stretching counts except at Center, where layoutAxis takes the size from the two margins instead
// of the percentage.
bool LayoutComponent::sizeFollowsPercent(const Axis& axis) const
{
    return this->*axis.usingPercent ||
           ((this->*axis.edge)() != static_cast<std::int32_t>(AxisEdge::Center) && this->*axis.usingStretch);
}

// The inverse of the margin rules in layoutAxis. Parent 400, position 120, anchor 0.5 and extent
// 200 give margins 20 and 180, which add up with the extent to 400. It reads the owner back, so it
// has to follow the change to the owner.
void LayoutComponent::refreshMargin(const Axis& axis)
{
    Node* parent = ownerParent();
    if (!parent)
        return;
    const float position = _owner->getPosition().*axis.coordinate;
    const float anchor = _owner->getAnchorPoint().*axis.coordinate;
    const float extent = _owner->getContentSize().*axis.extent;
    this->*axis.startMargin = position - anchor * extent;
    this->*axis.endMargin = parent->getContentSize().*axis.extent - (position + (1.0f - anchor) * extent);
}

void LayoutComponent::setPositionPercentAlong(const Axis& axis, float percent)
{
    // Stored even when it has no effect yet, so enabling the percentage later picks it up at the
    // next refresh.
    this->*axis.positionPercent = percent;
    if (!positionFollowsPercent(axis))
        return;
    Node* parent = ownerParent();
    if (!parent)
        return;
    (_owner->*axis.setOwnerCoordinate)(parent->getContentSize().*axis.extent * this->*axis.positionPercent);
    refreshMargin(axis);
}

// Changes one dimension and keeps the other as the owner has it.
void LayoutComponent::setSizeAlong(const Axis& axis, float extent)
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
    // May set the extent in s to 0, so it has to run before the size is applied.
    this->*axis.percent =
        shareOfParent(s.*axis.extent, parent->getContentSize().*axis.extent, this->*axis.usingPercent);
    _owner->setContentSize(s);
    refreshMargin(axis);
}

// The percentage is kept whatever the mode, because stretching reads the same field at refresh.
// With percent sizing on it takes effect at once: 0.25 of a parent 400 wide gives 100.
void LayoutComponent::setPercentAlong(const Axis& axis, float percent)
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
    refreshMargin(axis);
}

// ---- edges ----------------------------------------------------------------

void LayoutComponent::setHorizontalEdge(HorizontalEdge edge)
{
    if (acceptEdge(kXAxis, static_cast<std::int32_t>(edge), "setHorizontalEdge"))
        _horizontalEdge = edge;
}

void LayoutComponent::setVerticalEdge(VerticalEdge edge)
{
    if (acceptEdge(kYAxis, static_cast<std::int32_t>(edge), "setVerticalEdge"))
        _verticalEdge = edge;
}

// ---- position -------------------------------------------------------------

const Vec2& LayoutComponent::getPosition() const
{
    return _owner ? _owner->getPosition() : kNoPosition;
}

// Sets the position and rewrites the records of both axes, so a later refresh reproduces it.
// Position (100, 50) in a 400 by 200 parent is recorded as 0.25 on each axis.
void LayoutComponent::setPosition(const Vec2& position)
{
    if (!_owner)
        return;
    Node* parent = ownerParent();
    if (!parent) {
        _owner->setPosition(position);
        return;
    }
    // A copy, because shareOfParent may zero a coordinate in an empty parent.
    Vec2 p = position;
    const Size& parentSize = parent->getContentSize();
    for (const Axis* axis : {&kXAxis, &kYAxis})
        this->*axis->positionPercent =
            shareOfParent(p.*axis->coordinate, parentSize.*axis->extent, positionFollowsPercent(*axis));
    // The margins below are measured from the owner, so it has to be moved first.
    _owner->setPosition(p);
    refreshMargin(kXAxis);
    refreshMargin(kYAxis);
}

const Vec2& LayoutComponent::getAnchorPosition() const
{
    return _owner ? _owner->getAnchorPoint() : kNoPosition;
}

// Moving the anchor shifts the bounding box, and the position is corrected by the opposite amount.
// For an unscaled, unrotated node 100 wide at x 50, changing anchor x from 0.5 to 0 moves the
// box's left from 0 to 50, so the position moves by -50 to 0.
void LayoutComponent::setAnchorPosition(const Vec2& point)
{
    if (!_owner)
        return;
    const Rect before = _owner->getBoundingBox();
    _owner->setAnchorPoint(point);
    const Rect after = _owner->getBoundingBox();
    const Vec2 shift(before.origin.x - after.origin.x, before.origin.y - after.origin.y);
    // Goes through the component's own setPosition, so the percentages and margins are recorded
    // for the new anchor as well.
    setPosition(_owner->getPosition() + shift);
}

void LayoutComponent::setPositionPercentXEnabled(bool enabled)
{
    _usingPositionPercentX = enabled;
    // Turning the percentage off does not bring back an edge that turning it on had cleared.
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
    setPositionPercentAlong(kXAxis, percent);
}

void LayoutComponent::setPositionPercentY(float percent)
{
    setPositionPercentAlong(kYAxis, percent);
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

// Sets both dimensions in one change of the owner, then records percentages and margins. The
// anchor point stays put, so the margins move with the new size.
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
    for (const Axis* axis : {&kXAxis, &kYAxis})
        this->*axis->percent = shareOfParent(s.*axis->extent, parentSize.*axis->extent, sizeFollowsPercent(*axis));
    _owner->setContentSize(s);
    refreshMargin(kXAxis);
    refreshMargin(kYAxis);
}

void LayoutComponent::setSizeWidth(float width)
{
    setSizeAlong(kXAxis, width);
}

void LayoutComponent::setSizeHeight(float height)
{
    setSizeAlong(kYAxis, height);
}

void LayoutComponent::setPercentWidthEnabled(bool enabled)
{
    _usingPercentWidth = enabled;
    // An axis has one source for its size. Switching percent sizing off leaves stretching as it
    // was.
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
    setPercentAlong(kXAxis, percent);
}

void LayoutComponent::setPercentHeight(float percent)
{
    setPercentAlong(kYAxis, percent);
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
    // Returning early also skips the owner's children, so a refresh does not pass below an
    // inactive component.
    if (!_actived || !_owner)
        return;
    Node* parent = ownerParent();
    if (!parent)
        return;

    const Size& parentSize = parent->getContentSize();
    const Vec2& anchor = _owner->getAnchorPoint();
    // Size and position are working copies that layoutAxis edits, so the owner is changed after
    // both axes are computed. The stored margins and percentages are inputs here and are not
    // rewritten by this method.
    Size size = _owner->getContentSize();
    Vec2 position = _owner->getPosition();

    for (const Axis* axis : {&kXAxis, &kYAxis})
        layoutAxis({static_cast<AxisEdge>((this->*axis->edge)()), this->*axis->usingStretch, this->*axis->usingPercent,
                    this->*axis->usingPositionPercent, this->*axis->percent, this->*axis->positionPercent,
                    this->*axis->startMargin, this->*axis->endMargin, anchor.*axis->coordinate,
                    parentSize.*axis->extent},
                   _isPercentOnly, size.*axis->extent, position.*axis->coordinate);

    _owner->setPosition(position);
    _owner->setContentSize(size);
    // Runs after the owner has its new size, because the children's rules are computed from their
    // parent's content size.
    if (auto* layout = dynamic_cast<Layout*>(_owner))
        layout->refreshChildLayoutComponents();
    else
        Helper::doLayout(_owner);
}

} // namespace ui
} // namespace e2d
