#pragma once
// Pins a node to its parent: the node's position and size kept as fractions
// of the parent's content size, as margins from the parent's edges, or
// stretched between two margins, and re-applied by refreshLayout. A node
// has at most one, stored under the component name "__ui_layout";
// refreshing one refreshes the components of the owner's children after it
// (Helper::doLayout), so a refresh cascades down the tree. A layout owner
// decides what that means (Layout::refreshChildLayoutComponents): a page
// view lays its pages out first and refreshes the widgets on each page.
//
// Margins and positions are in the parent's units; the owner's position is
// that of its anchor point. Exclusive pairs: a horizontal edge other than
// NONE turns the x position percentage off and turning that percentage on
// sets the edge to NONE (vertical likewise); percent width and stretch
// width exclude each other (height likewise). Without a parent the setters
// act on the owner alone, and a parent dimension of 0 gives percentages of
// 0. Main thread only.

#include "2d/core/Component.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <cstdint>

namespace e2d {

class Node;

namespace ui {

class LayoutComponent : public Component {
public:
    static constexpr const char* kComponentName = "__ui_layout";

    enum class HorizontalEdge : std::int32_t {
        None = 0,
        Left = 1,
        Right = 2,
        Center = 3,
    };
    enum class VerticalEdge : std::int32_t {
        None = 0,
        Bottom = 1,
        Top = 2,
        Center = 3,
    };

    static LayoutComponent* create();
    // The node's component, or a new one added to it; null for a null node
    // or when creation fails.
    static LayoutComponent* bindLayoutComponent(Node* node);

    ~LayoutComponent() override = default;
    bool init() override;

    // Unknown edges are refused with a log line.
    void setHorizontalEdge(HorizontalEdge edge);
    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    void setVerticalEdge(VerticalEdge edge);
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }

    // Store only.
    void setLeftMargin(float margin) { _leftMargin = margin; }
    float getLeftMargin() const { return _leftMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    float getRightMargin() const { return _rightMargin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    float getTopMargin() const { return _topMargin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }
    float getBottomMargin() const { return _bottomMargin; }

    // Moves the owner and records the position as percentages and margins.
    void setPosition(const Vec2& position);
    const Vec2& getPosition() const;
    // Changes the anchor while the owner stays where it is on screen.
    void setAnchorPosition(const Vec2& point);
    const Vec2& getAnchorPosition() const;
    void setPositionPercentXEnabled(bool enabled);
    bool isPositionPercentXEnabled() const { return _usingPositionPercentX; }
    void setPositionPercentX(float percent);
    float getPositionPercentX() const { return _positionPercentX; }
    void setPositionPercentYEnabled(bool enabled);
    bool isPositionPercentYEnabled() const { return _usingPositionPercentY; }
    void setPositionPercentY(float percent);
    float getPositionPercentY() const { return _positionPercentY; }

    // Resizes the owner and records the size as percentages and margins.
    void setSize(const Size& size);
    const Size& getSize() const;
    void setSizeWidth(float width);
    float getSizeWidth() const;
    void setSizeHeight(float height);
    float getSizeHeight() const;
    void setPercentWidthEnabled(bool enabled);
    bool isPercentWidthEnabled() const { return _usingPercentWidth; }
    void setPercentWidth(float percent);
    float getPercentWidth() const { return _percentWidth; }
    void setPercentHeightEnabled(bool enabled);
    bool isPercentHeightEnabled() const { return _usingPercentHeight; }
    void setPercentHeight(float percent);
    float getPercentHeight() const { return _percentHeight; }
    // Both percent flags at once; the stretch flags are left alone.
    void setUsingPercentContentSize(bool enabled);
    bool getUsingPercentContentSize() const { return _usingPercentWidth && _usingPercentHeight; }
    void setPercentContentSize(const Vec2& percent);
    Vec2 getPercentContentSize() const { return Vec2(_percentWidth, _percentHeight); }

    void setStretchWidthEnabled(bool enabled);
    bool isStretchWidthEnabled() const { return _usingStretchWidth; }
    void setStretchHeightEnabled(bool enabled);
    bool isStretchHeightEnabled() const { return _usingStretchHeight; }

    void setActiveEnabled(bool enabled) { _actived = enabled; }
    bool isActiveEnabled() const { return _actived; }
    // While on, refreshLayout applies only the percentage rules of the
    // axes without an edge.
    void setPercentOnlyEnabled(bool enabled) { _isPercentOnly = enabled; }
    bool isPercentOnlyEnabled() const { return _isPercentOnly; }

    // Re-applies the rules to the owner, then to the components below it.
    void refreshLayout();

protected:
    LayoutComponent();

    Node* ownerParent() const;

    // One axis of the component: the x axis (width, left and right margins)
    // or the y axis (height, bottom and top margins), as the coordinate and
    // extent it reads and writes, the owner's setter of that coordinate, the
    // axis's members and its edge as a number (0 none, 1 left or bottom,
    // 2 right or top, 3 centre).
    struct Axis {
        float Vec2::*coordinate;
        float Size::*extent;
        void (Node::*setOwnerCoordinate)(float);
        float LayoutComponent::*startMargin;
        float LayoutComponent::*endMargin;
        float LayoutComponent::*positionPercent;
        bool LayoutComponent::*usingPositionPercent;
        float LayoutComponent::*percent;
        bool LayoutComponent::*usingPercent;
        bool LayoutComponent::*usingStretch;
        std::int32_t (LayoutComponent::*edge)() const;
    };
    static const Axis kXAxis;
    static const Axis kYAxis;
    std::int32_t horizontalEdgeNumber() const { return static_cast<std::int32_t>(_horizontalEdge); }
    std::int32_t verticalEdgeNumber() const { return static_cast<std::int32_t>(_verticalEdge); }

    // Refuses an unknown edge number with a log line naming the setter;
    // for a known one other than none, turns the axis's position
    // percentage off.
    bool acceptEdge(const Axis& axis, std::int32_t edge, const char* setter);
    // Whether a position, or a size, set on the axis follows the parent's
    // extent as a percentage (and is 0 in an empty parent).
    bool positionFollowsPercent(const Axis& axis) const;
    bool sizeFollowsPercent(const Axis& axis) const;
    void refreshMargin(const Axis& axis);
    void setPositionPercentAlong(const Axis& axis, float percent);
    void setSizeAlong(const Axis& axis, float extent);
    void setPercentAlong(const Axis& axis, float percent);

    HorizontalEdge _horizontalEdge = HorizontalEdge::None;
    VerticalEdge _verticalEdge = VerticalEdge::None;
    float _leftMargin = 0.0f;
    float _rightMargin = 0.0f;
    float _bottomMargin = 0.0f;
    float _topMargin = 0.0f;
    bool _usingPositionPercentX = false;
    float _positionPercentX = 0.0f;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0.0f;
    bool _usingStretchWidth = false;
    bool _usingStretchHeight = false;
    float _percentWidth = 0.0f;
    bool _usingPercentWidth = false;
    float _percentHeight = 0.0f;
    bool _usingPercentHeight = false;
    bool _actived = true;
    bool _isPercentOnly = false;
};

} // namespace ui
} // namespace e2d
