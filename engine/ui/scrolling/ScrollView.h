#pragma once
// A Layout that shows a window onto a larger inner container. The finger
// drags the content; on release it keeps gliding (inertia, easing out) and,
// with bouncing on, springs back when it was pulled past an edge. Code
// scrolls it with animated scroll-to and immediate jump-to operations, and
// one event callback hears the scroll events. Child widgets of the content
// keep working: the view takes a touch over from a child once the finger
// has moved far enough. Optional scroll bars (ScrollViewBar) show the
// position.
//
// Children of the view live in the inner container: the add, remove and
// find operations act on it. Animations advance in the view's per-frame
// update with the frame's dt. Main thread only.

#include "ui/layout/Layout.h"

#include <cstdint>
#include <deque>
#include <functional>

namespace e2d {
namespace ui {

class ScrollViewBar;

class ScrollView : public Layout {
public:
    enum class Direction : std::int32_t {
        NONE = 0,
        VERTICAL = 1,
        HORIZONTAL = 2,
        BOTH = 3,
    };
    // The sides the boundary checks and events name.
    enum class MoveDirection : std::int32_t {
        TOP = 0,
        BOTTOM = 1,
        LEFT = 2,
        RIGHT = 3,
    };
    enum class EventType : std::int32_t {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
        CONTAINER_MOVED = 9,
        SCROLLING_BEGAN = 10,
        SCROLLING_ENDED = 11,
        AUTOSCROLL_ENDED = 12,
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;

    // Autoreleased; null when init fails.
    static ScrollView* create();
    // The object-factory creator registered under "ScrollView".
    static Ref* createInstance();

    ~ScrollView() override;

    // --- operations added by the scroll view, in this order ----------------------------
    virtual void setDirection(Direction direction);
    virtual void stopAutoScroll();
    virtual void scrollToBottom(float timeInSec, bool attenuated);
    virtual void scrollToTop(float timeInSec, bool attenuated);
    virtual void scrollToLeft(float timeInSec, bool attenuated);
    virtual void scrollToRight(float timeInSec, bool attenuated);
    // The corner and both-direction forms do nothing unless the direction
    // is BOTH.
    virtual void scrollToTopLeft(float timeInSec, bool attenuated);
    virtual void scrollToTopRight(float timeInSec, bool attenuated);
    virtual void scrollToBottomLeft(float timeInSec, bool attenuated);
    virtual void scrollToBottomRight(float timeInSec, bool attenuated);
    // 0 shows the top (left), 100 the bottom (right); values outside move
    // the content past the edges.
    virtual void scrollToPercentVertical(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated);
    virtual void jumpToBottom();
    virtual void jumpToTop();
    virtual void jumpToLeft();
    virtual void jumpToRight();
    virtual void jumpToTopLeft();
    virtual void jumpToTopRight();
    virtual void jumpToBottomLeft();
    virtual void jumpToBottomRight();
    virtual void jumpToPercentVertical(float percent);
    virtual void jumpToPercentHorizontal(float percent);
    virtual void jumpToPercentBothDirection(const Vec2& percent);
    virtual void addEventListener(const ccScrollViewCallback& callback) { _eventCallback = callback; }

protected:
    virtual void addScrollBars();
    virtual void removeScrollBars();
    // How far the inner container would lie outside the view after moving
    // by `addition`: the move that brings it back, per axis.
    virtual Vec2 measureOutOfBoundary(const Vec2& addition);
    virtual void shiftInnerContainer(const Vec2& delta, bool mayBounceBack);
    virtual void beginAttenuatingAutoScroll(const Vec2& movement, const Vec2& initialVelocity);
    virtual void scrollContent(const Vec2& delta);
    virtual void processPress(Touch* touch);
    virtual void processMove(Touch* touch);
    virtual void processRelease(Touch* touch);
    // The smallest positive difference from 1 a float can hold.
    virtual float autoScrollEpsilon() const;

public:
    // --- node, widget and layout overrides ------------------------------------------------
    std::string getDescription() const override { return "ScrollView"; }
    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    void onContentSizeChanged() override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    std::size_t getChildrenCount() const override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

    // --- content ----------------------------------------------------------------------------
    Layout* getInnerContainer() const { return _innerContainer; }
    // Each dimension is raised to at least the view's; the content is then
    // pinned to the view's top-left corner.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    // --- scrolling state and options --------------------------------------------------------
    Direction getDirection() const { return _direction; }
    // Stops any animation, then springs back when the content is past an edge.
    void stopAutoMove();
    // 0 while the content fits the view on that axis.
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;
    Vec2 getScrolledPercentBothDirection() const;
    bool isScrolling() const { return _scrolling; }
    bool isAutoScrolling() const { return _autoScrolling; }
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    // Moves spanning this long or longer end without inertia.
    void setTouchTotalTimeThreshold(float seconds) { _touchTotalTimeThreshold = seconds; }
    float getTouchTotalTimeThreshold() const { return _touchTotalTimeThreshold; }

    // --- scroll bars -------------------------------------------------------------------------
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    // The per-axis forms do nothing without that axis's bar; the getters
    // then give zero.
    void setScrollBarPositionFromCorner(const Vec2& offset);
    void setScrollBarPositionFromCornerForVertical(const Vec2& offset);
    Vec2 getScrollBarPositionFromCornerForVertical() const;
    void setScrollBarPositionFromCornerForHorizontal(const Vec2& offset);
    Vec2 getScrollBarPositionFromCornerForHorizontal() const;
    // Lays the bars' tracks out for that length until the next scroll.
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const;
    void setScrollBarColor(const Color3B& color);
    Color3B getScrollBarColor() const;
    void setScrollBarOpacity(std::uint8_t opacity);
    std::uint8_t getScrollBarOpacity() const;
    void setScrollBarAutoHideEnabled(bool enabled);
    bool isScrollBarAutoHideEnabled() const;
    void setScrollBarAutoHideTime(float seconds);
    float getScrollBarAutoHideTime() const;
    void setScrollBarShowAsNecessary(bool show);
    ScrollViewBar* getVerticalScrollBar() const { return _verticalScrollBar; }
    ScrollViewBar* getHorizontalScrollBar() const { return _horizontalScrollBar; }

    // Whether the content lies past that side (the cached boundary measure).
    bool isBeyondBoundary(MoveDirection direction);

    // The clock of the move timing, in milliseconds; tests replace it, null
    // restores the wall clock.
    static void setClockForTesting(std::int64_t (*clock)());

protected:
    ScrollView();

    void createRenderers() override;
    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* source) override;

    Vec2 flattenByDirection(const Vec2& vector) const;
    bool isOutOfBoundary();
    void beginAutoScroll(const Vec2& delta, float timeInSec, bool attenuated);
    void beginAutoScrollTo(const Vec2& destination, float timeInSec, bool attenuated);
    bool bounceBackIfNeeded();
    bool needsAutoScrollBrake();
    void advanceAutoScroll(float dt);
    void jumpTo(const Vec2& destination);
    // The finger's travel from the view's last move, in the view's plane;
    // false when either end misses the view.
    bool touchMoveDelta(Touch* touch, Vec2* delta) const;
    void recordMove(const Vec2& delta);
    Vec2 touchMoveVelocity() const;
    float pointsToInches(const Vec2& points) const;
    void fireEvent(EventType event);
    void updateScrollBars(const Vec2& outOfBoundary);

    Layout* _innerContainer = nullptr;
    Direction _direction = Direction::VERTICAL;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    bool _pressed = false;
    float _childFocusCancelOffsetInInch = 0.04375f;
    std::deque<Vec2> _touchMoveDisplacements;
    std::deque<float> _touchMoveTimeDeltas;
    std::int64_t _touchMovePreviousTimestamp = 0;
    float _touchTotalTimeThreshold = 0.5f;
    bool _scrolling = false;
    bool _autoScrolling = false;
    bool _autoScrollAttenuate = true;
    Vec2 _autoScrollStartPosition;
    Vec2 _autoScrollTargetDelta;
    float _autoScrollTotalTime = 0.0f;
    float _autoScrollAccumulatedTime = 0.0f;
    bool _autoScrollCurrentlyOutOfBoundary = false;
    bool _autoScrollBraking = false;
    Vec2 _autoScrollBrakingStartPosition;
    bool _inertiaScrollEnabled = true;
    bool _bounceEnabled = false;
    Vec2 _outOfBoundaryAmount;
    bool _outOfBoundaryAmountDirty = true;
    bool _scrollBarEnabled = false;
    ScrollViewBar* _verticalScrollBar = nullptr;
    ScrollViewBar* _horizontalScrollBar = nullptr;
    ccScrollViewCallback _eventCallback;
};

} // namespace ui
} // namespace e2d
