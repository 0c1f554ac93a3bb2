/*
 * Shows a window onto an inner container larger than itself and moves that container by finger, by
 * timed auto-scroll or by jump. Children added to the view go into the container, so the tree
 * calls are forwarded there. Touches arrive directly or through a child widget's intercepted
 * events, and both routes share one press, move and release path. A release may start a bounce
 * back or a glide, which update() then advances frame by frame. These routes end in
 * setInnerContainerPosition, which marks the cached overshoot stale and fires the events; that
 * overshoot decides damping, clamping, braking and bouncing.
 */
#include "ui/scrolling/ScrollView.h"

#include "2d/core/Director.h"
#include "2d/easing/TweenFunction.h"
#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "base/Utils.h"
#include "base/events/Touch.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "ui/scrolling/ScrollViewBar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace e2d {
namespace ui {

namespace {

const ObjectFactory::TInfo s_scrollViewType("ScrollView", &ScrollView::createInstance);

// Moves kept for the release velocity.
constexpr std::size_t kMaxStoredMoves = 5;
// Share of the release velocity that becomes the glide.
constexpr float kInertiaShare = 0.7f;
// How much faster time runs while the content brakes past an edge.
constexpr float kBrakingFactor = 0.05f;
// The bounce is eased out, so it is quick at first: quintic easing has covered about 97% of the
// way after half of this second.
constexpr float kBounceBackSeconds = 1.0f;
// Overshoot this small counts as none. Without the tolerance, a rounding remainder at the end of a
// bounce could start another bounce.
constexpr float kZeroTolerance = 0.0001f;

// Gives milliseconds and is shared by the scroll views of the whole process; only differences
// between two readings are used.
std::int64_t (*s_clock)() = &utils::getTimeInMilliseconds;

bool nearlyZero(float value)
{
    return std::fabs(value) <= kZeroTolerance;
}

bool nearlyZero(const Vec2& v)
{
    return nearlyZero(v.x) && nearlyZero(v.y);
}

// Holds a reference to an object for the length of a scope. The object must not be null. Copying
// is deleted because a copy would release a reference it had not taken.
class Retained {
public:
    explicit Retained(Ref* object) : _object(object) { _object->retain(); }
    ~Retained() { _object->release(); }
    Retained(const Retained&) = delete;
    Retained& operator=(const Retained&) = delete;

private:
    Ref* _object;
};

} // namespace

// Null brings the real clock back. Swap clocks between gestures: a move is timed against the
// timestamp stored by the previous press or move, which would come from the other clock.
void ScrollView::setClockForTesting(std::int64_t (*clock)())
{
    s_clock = clock ? clock : &utils::getTimeInMilliseconds;
}

ScrollView::ScrollView()
{
    setTouchEnabled(true);
    setPropagateTouchEvents(false);
}

ScrollView::~ScrollView() = default;

ScrollView* ScrollView::create()
{
    return initAutoreleased(new (std::nothrow) ScrollView());
}

Ref* ScrollView::createInstance()
{
    return ScrollView::create();
}

Widget* ScrollView::createCloneInstance()
{
    return ScrollView::create();
}

bool ScrollView::init()
{
    if (!Layout::init())
        return false;
    // Content larger than the view must not be drawn outside it.
    setClippingEnabled(true);
    // The container spans at least the whole view, so it takes no touches itself and leaves drags
    // to the view.
    if (_innerContainer)
        _innerContainer->setTouchEnabled(false);
    if (_scrollBarEnabled)
        addScrollBars();
    return true;
}

// Builds the container that holds the children. It is added as a protected child because this
// class's addChild() puts nodes inside the container, which would mean adding it to itself. Its
// order of 1 places it below the scroll bars, which use 2.
void ScrollView::createRenderers()
{
    Layout::createRenderers();
    _innerContainer = Layout::create();
    if (!_innerContainer)
        return;
    _innerContainer->setColor(Color3B(255, 255, 255));
    _innerContainer->setOpacity(255);
    _innerContainer->setCascadeColorEnabled(true);
    _innerContainer->setCascadeOpacityEnabled(true);
    addProtectedChild(_innerContainer, 1, 1);
}

// Auto-scroll moves only from update(), so a view that is not scheduled would start a glide or
// bounce and stay where it is.
void ScrollView::onEnter()
{
    Layout::onEnter();
    // A script engine that took the event over leaves the node not running.
    if (_running)
        scheduleUpdate();
}

void ScrollView::update(float dt)
{
    if (_autoScrolling)
        advanceAutoScroll(dt);
}

// ---- children live in the inner container ------------------------------------------------

void ScrollView::addChild(Node* child)
{
    // The null check comes first because the child's own order and name are read to fill in the
    // missing arguments.
    if (child)
        addChild(child, child->getLocalZOrder(), child->getName());
}

void ScrollView::addChild(Node* child, int localZOrder)
{
    if (child)
        addChild(child, localZOrder, child->getName());
}

// Both full overloads end in the container and give the child the view's global order before it is
// added. Without a container the child is not added anywhere.
void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    if (!child || !_innerContainer)
        return;
    child->setGlobalZOrder(_globalZOrder);
    _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!child || !_innerContainer)
        return;
    child->setGlobalZOrder(_globalZOrder);
    _innerContainer->addChild(child, localZOrder, name);
}

// Removal is forwarded like adding. The container itself and the scroll bars are protected
// children of the view, so these calls do not reach them.
void ScrollView::removeChild(Node* child, bool cleanup)
{
    if (_innerContainer)
        _innerContainer->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_innerContainer)
        _innerContainer->removeAllChildrenWithCleanup(cleanup);
}

// Callers see the container's children, not the container or the bars. The view's own list is
// returned when there is no container, since a reference has to refer to something.
Vector<Node*>& ScrollView::getChildren()
{
    return _innerContainer ? _innerContainer->getChildren() : Layout::getChildren();
}

const Vector<Node*>& ScrollView::getChildren() const
{
    // The cast to const selects the const overload of getChildren().
    return _innerContainer ? static_cast<const Layout*>(_innerContainer)->getChildren() : Layout::getChildren();
}

std::size_t ScrollView::getChildrenCount() const
{
    return _innerContainer ? _innerContainer->getChildrenCount() : 0;
}

Node* ScrollView::getChildByTag(int tag) const
{
    return _innerContainer ? _innerContainer->getChildByTag(tag) : nullptr;
}

Node* ScrollView::getChildByName(const std::string& name) const
{
    return _innerContainer ? _innerContainer->getChildByName(name) : nullptr;
}

// The children to arrange are in the container, so the layout type is stored there and
// getLayoutType() reads it back from there.
void ScrollView::setLayoutType(Type type)
{
    if (_innerContainer)
        _innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const
{
    return _innerContainer ? _innerContainer->getLayoutType() : Type::ABSOLUTE;
}

// The view has no children of its own to arrange, so a layout pass just clears the dirty flag.
void ScrollView::doLayout()
{
    _doLayoutDirty = false;
}

// In a vertical or horizontal layout the container knows the order of the children and picks the
// next focus; otherwise the plain widget search is used.
Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    const Type type = getLayoutType();
    if (_innerContainer && (type == Type::VERTICAL || type == Type::HORIZONTAL))
        return _innerContainer->findNextFocusedWidget(direction, current);
    return Widget::findNextFocusedWidget(direction, current);
}

// ---- content ----------------------------------------------------------------------------

void ScrollView::onContentSizeChanged()
{
    // The top and right limits follow the view's new size. The container is then grown where it is
    // smaller than the view, so that an axis cannot show a gap on both sides at once.
    Layout::onContentSizeChanged();
    _topBoundary = _contentSize.height;
    _rightBoundary = _contentSize.width;
    if (!_innerContainer)
        return;
    Size inner = _innerContainer->getContentSize();
    inner.width = std::max(inner.width, _contentSize.width);
    inner.height = std::max(inner.height, _contentSize.height);
    _innerContainer->setContentSize(inner);
    // Shows the top-left of the content, for a container anchored at its bottom-left corner. With
    // a view 200 high and content 500 high, y is -300 and the content's top edge lies at 200.
    setInnerContainerPosition(Vec2(0.0f, _contentSize.height - inner.height));
    updateScrollBars(measureOutOfBoundary(Vec2::ZERO));
}

// A size below the view's is raised to it, axis by axis: asking for 50 x 300 in a 100 x 100 view
// gives 100 x 300.
void ScrollView::setInnerContainerSize(const Size& size)
{
    if (!_innerContainer)
        return;
    Size inner = size;
    inner.width = std::max(inner.width, _contentSize.width);
    inner.height = std::max(inner.height, _contentSize.height);
    _innerContainer->setContentSize(inner);
    // Keep the content pinned to the view's top-left corner.
    Vec2 position = _innerContainer->getPosition();
    // The edges depend on the anchor, so the position is worked out from it. For a view 100 high
    // and content 300 high, anchor y 0 gives -200 and anchor y 0.5 gives -50; both put the top
    // edge at 100.
    const Vec2& anchor = _innerContainer->getAnchorPoint();
    const Size& applied = _innerContainer->getContentSize();
    if (_innerContainer->getLeftBoundary() != 0.0f)
        position.x = anchor.x * applied.width;
    if (_innerContainer->getTopBoundary() != _contentSize.height)
        position.y = _contentSize.height - (1.0f - anchor.y) * applied.height;
    setInnerContainerPosition(position);
    // The content was just pinned to the corner and is no smaller than the view, so there is no
    // overshoot to report.
    updateScrollBars(Vec2::ZERO);
}

const Size& ScrollView::getInnerContainerSize() const
{
    return _innerContainer ? _innerContainer->getContentSize() : Size::ZERO;
}

// Drags, jumps and auto-scroll steps all arrive here. An unchanged position returns early and
// fires nothing, so a move along a locked axis stays silent.
void ScrollView::setInnerContainerPosition(const Vec2& position)
{
    if (!_innerContainer || position == _innerContainer->getPosition())
        return;
    _innerContainer->setPosition(position);
    // Must be set before the loop below, whose boundary checks would otherwise read the overshoot
    // of the old position.
    _outOfBoundaryAmountDirty = true;
    if (_bounceEnabled) {
        // The two arrays match by index. Content pulled past a corner is beyond two sides and
        // fires two bounce events, and these repeat for each new position while it stays outside.
        static const MoveDirection sides[] = {MoveDirection::TOP, MoveDirection::BOTTOM, MoveDirection::LEFT,
                                              MoveDirection::RIGHT};
        static const EventType bounces[] = {EventType::BOUNCE_TOP, EventType::BOUNCE_BOTTOM, EventType::BOUNCE_LEFT,
                                            EventType::BOUNCE_RIGHT};
        for (int i = 0; i < 4; ++i) {
            if (isBeyondBoundary(sides[i]))
                fireEvent(bounces[i]);
        }
    }
    fireEvent(EventType::CONTAINER_MOVED);
}

const Vec2& ScrollView::getInnerContainerPosition() const
{
    return _innerContainer ? _innerContainer->getPosition() : Vec2::ZERO;
}

// ---- boundaries -----------------------------------------------------------------------------

Vec2 ScrollView::measureOutOfBoundary(const Vec2& addition)
{
    // Returns the correction that would bring the content back if it were first moved by the
    // addition; inside the limits it is zero. A left edge at 30 with the limit at 0 gives x = -30,
    // and a top edge at 170 with the limit at 200 gives y = 30. Only the answer for the present
    // position is cached, since other additions are what-if questions.
    const bool zero = nearlyZero(addition);
    if (zero && !_outOfBoundaryAmountDirty)
        return _outOfBoundaryAmount;
    Vec2 amount;
    if (_innerContainer) {
        const float left = _innerContainer->getLeftBoundary() + addition.x;
        const float right = _innerContainer->getRightBoundary() + addition.x;
        const float top = _innerContainer->getTopBoundary() + addition.y;
        const float bottom = _innerContainer->getBottomBoundary() + addition.y;
        if (_leftBoundary < left)
            amount.x = _leftBoundary - left;
        else if (_rightBoundary > right)
            amount.x = _rightBoundary - right;
        if (_topBoundary > top)
            amount.y = _topBoundary - top;
        else if (_bottomBoundary < bottom)
            amount.y = _bottomBoundary - bottom;
    }
    if (zero) {
        _outOfBoundaryAmount = amount;
        _outOfBoundaryAmountDirty = false;
    }
    return amount;
}

// Reads the side from the sign of the correction: content hanging below the view's top needs to go
// up, so a positive y means the top was passed. The comparison is exact, so an overshoot too small
// for isOutOfBoundary() still counts here.
bool ScrollView::isBeyondBoundary(MoveDirection direction)
{
    const Vec2 amount = measureOutOfBoundary(Vec2::ZERO);
    switch (direction) {
    case MoveDirection::TOP:
        return amount.y > 0.0f;
    case MoveDirection::BOTTOM:
        return amount.y < 0.0f;
    case MoveDirection::LEFT:
        return amount.x < 0.0f;
    case MoveDirection::RIGHT:
        return amount.x > 0.0f;
    }
    return false;
}

bool ScrollView::isOutOfBoundary()
{
    return !nearlyZero(measureOutOfBoundary(Vec2::ZERO));
}

// Drops the axis the view does not scroll. NONE, like BOTH, leaves the vector whole.
Vec2 ScrollView::flattenByDirection(const Vec2& vector) const
{
    Vec2 flat = vector;
    if (_direction == Direction::VERTICAL)
        flat.x = 0.0f;
    else if (_direction == Direction::HORIZONTAL)
        flat.y = 0.0f;
    return flat;
}

// ---- moving the content ------------------------------------------------------------------------

void ScrollView::shiftInnerContainer(const Vec2& delta, bool mayBounceBack)
{
    if (!_innerContainer)
        return;
    // The flattening here also covers jumps, so jumping left in a vertical view changes nothing.
    setInnerContainerPosition(_innerContainer->getPosition() + flattenByDirection(delta));
    updateScrollBars(measureOutOfBoundary(Vec2::ZERO));
    // Drags pass false because the finger still holds the content outside; jumps and finished
    // auto-scrolls pass true and may be pulled back.
    if (_bounceEnabled && mayBounceBack)
        bounceBackIfNeeded();
}

void ScrollView::scrollContent(const Vec2& moved)
{
    if (!_innerContainer)
        return;
    // An axis the view does not scroll neither moves nor reports.
    Vec2 delta = flattenByDirection(moved);
    // With bounce, an axis that is already outside follows at half speed: a 10 unit drag moves it
    // 5. The move that first crosses the edge is still taken in full.
    if (_bounceEnabled) {
        const Vec2 out = measureOutOfBoundary(Vec2::ZERO);
        if (out.x != 0.0f)
            delta.x *= 0.5f;
        if (out.y != 0.0f)
            delta.y *= 0.5f;
    } else {
        // Without bounce the move is cut to end at the edge. A left edge at -4 moved by 10 would
        // reach 6, the correction is -6, and the delta becomes 4.
        delta = delta + measureOutOfBoundary(delta);
    }

    // The edges are read before the shift, since afterwards they would already include the delta.
    // Y grows upwards, so moving the content up is what reveals its bottom.
    const float left = _innerContainer->getLeftBoundary();
    const float right = _innerContainer->getRightBoundary();
    const float top = _innerContainer->getTopBoundary();
    const float bottom = _innerContainer->getBottomBoundary();
    const bool reachedBottom = delta.y > 0.0f && bottom + delta.y >= _bottomBoundary;
    const bool reachedTop = delta.y < 0.0f && top + delta.y <= _topBoundary;
    const bool reachedRight = delta.x < 0.0f && right + delta.x <= _rightBoundary;
    const bool reachedLeft = delta.x > 0.0f && left + delta.x >= _leftBoundary;

    shiftInnerContainer(delta, false);

    // A move that was clamped or flattened to zero starts no scrolling. The flag makes
    // SCROLLING_BEGAN fire once per gesture, until processRelease() clears it.
    if (delta != Vec2::ZERO) {
        if (!_scrolling) {
            _scrolling = true;
            fireEvent(EventType::SCROLLING_BEGAN);
        }
        fireEvent(EventType::SCROLLING);
    }
    if (reachedBottom)
        fireEvent(EventType::SCROLL_TO_BOTTOM);
    if (reachedTop)
        fireEvent(EventType::SCROLL_TO_TOP);
    if (reachedLeft)
        fireEvent(EventType::SCROLL_TO_LEFT);
    if (reachedRight)
        fireEvent(EventType::SCROLL_TO_RIGHT);
}

void ScrollView::fireEvent(EventType event)
{
    // A handler may drop the last outside reference to the view, and the second callback still has
    // to be read from it.
    Retained keep(this);
    // Calling a local copy lets a handler replace or clear the listener while it is running.
    if (ccScrollViewCallback callback = _eventCallback)
        callback(this, event);
    if (ccWidgetEventCallback callback = _ccEventCallback)
        callback(this, static_cast<int>(event));
}

// ---- touch --------------------------------------------------------------------------------------

bool ScrollView::handleTouchBegan(Touch* touch, Event* event)
{
    // The base handler runs first and _hit is read after it. When a child's touch is being
    // intercepted, interceptTouchEvent() has already done the press, and doing it again here would
    // handle one gesture twice.
    const bool claimed = Layout::handleTouchBegan(touch, event);
    if (!_isInterceptTouch && _hit)
        processPress(touch);
    return claimed;
}

void ScrollView::handleTouchMoved(Touch* touch, Event* event)
{
    Layout::handleTouchMoved(touch, event);
    if (!_isInterceptTouch)
        processMove(touch);
}

void ScrollView::handleTouchEnded(Touch* touch, Event* event)
{
    Layout::handleTouchEnded(touch, event);
    if (!_isInterceptTouch)
        processRelease(touch);
    // Cleared after the check above, so that the next touch starts fresh. This covers children
    // that do not swallow touches; for those that do, interceptTouchEvent() clears the flag.
    _isInterceptTouch = false;
}

// A cancelled touch counts as a release, so the content still bounces back or glides on.
void ScrollView::handleTouchCancelled(Touch* touch, Event* event)
{
    Layout::handleTouchCancelled(touch, event);
    if (!_isInterceptTouch)
        processRelease(touch);
    _isInterceptTouch = false;
}

// Catches moving content under the finger: the auto-scroll stops without an AUTOSCROLL_ENDED
// event. The history is emptied so that an earlier gesture adds nothing to this one's release
// velocity. A bounce stopped halfway is started again by the release.
void ScrollView::processPress(Touch*)
{
    _pressed = true;
    _autoScrolling = false;
    _touchMovePreviousTimestamp = s_clock();
    _touchMoveDisplacements.clear();
    _touchMoveTimeDeltas.clear();
    if (_verticalScrollBar)
        _verticalScrollBar->notifyTouchBegan();
    if (_horizontalScrollBar)
        _horizontalScrollBar->notifyTouchBegan();
}

// Takes both touch points through the hit test and subtracts the results, so the delta is in the
// coordinates the test returns, not in screen ones. It returns false and leaves *delta alone when
// there is no touch or either test fails.
bool ScrollView::touchMoveDelta(Touch* touch, Vec2* delta) const
{
    if (!touch)
        return false;
    Vec3 current, previous;
    if (!hitTest(touch->getLocation(), _hittingCamera, &current) ||
        !hitTest(touch->getPreviousLocation(), _hittingCamera, &previous))
        return false;
    *delta = Vec2(current.x - previous.x, current.y - previous.y);
    return true;
}

void ScrollView::processMove(Touch* touch)
{
    Vec2 delta;
    if (!touchMoveDelta(touch, &delta))
        return;
    scrollContent(delta);
    // History keeps the finger's own travel, before halving or clamping, so the release velocity
    // reflects the hand and not the content.
    recordMove(delta);
}

// Keeps the newest five moves. The two queues are pushed and popped together, so entry n of one
// belongs to entry n of the other.
void ScrollView::recordMove(const Vec2& delta)
{
    while (_touchMoveDisplacements.size() >= kMaxStoredMoves) {
        _touchMoveDisplacements.pop_front();
        _touchMoveTimeDeltas.pop_front();
    }
    const std::int64_t now = s_clock();
    _touchMoveDisplacements.push_back(delta);
    // Milliseconds since the last press or move become seconds: 16 ms is stored as 0.016.
    _touchMoveTimeDeltas.push_back(static_cast<float>(now - _touchMovePreviousTimestamp) / 1000.0f);
    _touchMovePreviousTimestamp = now;
}

// Average velocity over the stored moves, in units per second: five moves of 8 units at 16 ms
// apiece give 40 / 0.08 = 500. A total time at or above the threshold means the finger was slow or
// had paused, and gives no velocity; a total of zero is excluded because it is the divisor.
Vec2 ScrollView::touchMoveVelocity() const
{
    float totalTime = 0.0f;
    for (float t : _touchMoveTimeDeltas)
        totalTime += t;
    if (totalTime == 0.0f || totalTime >= _touchTotalTimeThreshold)
        return Vec2::ZERO;
    Vec2 total;
    for (const Vec2& d : _touchMoveDisplacements)
        total = total + d;
    return total / totalTime;
}

void ScrollView::processRelease(Touch* touch)
{
    Vec2 delta;
    // Recorded even when the finger did not move, because the time since the last move then counts
    // and a pause before lifting lowers the velocity.
    if (touchMoveDelta(touch, &delta))
        recordMove(delta);
    _pressed = false;
    // Content outside the limits goes back first; a glide starts only when no bounce did. At 500
    // units per second the glide covers 350 units.
    if (!bounceBackIfNeeded() && _inertiaScrollEnabled) {
        const Vec2 velocity = touchMoveVelocity();
        if (velocity != Vec2::ZERO)
            beginAttenuatingAutoScroll(velocity * kInertiaShare, velocity);
    }
    if (_verticalScrollBar)
        _verticalScrollBar->notifyTouchEnded();
    if (_horizontalScrollBar)
        _horizontalScrollBar->notifyTouchEnded();
    // A tap that moved nothing has no SCROLLING_BEGAN, and so gets no SCROLLING_ENDED either.
    if (_scrolling) {
        _scrolling = false;
        fireEvent(EventType::SCROLLING_ENDED);
    }
}

// Scales points to pixels and divides by the screen density: 20 points at scale 2 on a 160 dpi
// screen are 0.25 inch. With no GL view the scale is 1, and an unknown density gives 0 instead of
// a division by zero.
float ScrollView::pointsToInches(const Vec2& points) const
{
    const GLView* view = Director::getInstance()->getOpenGLView();
    const float scaleX = view ? view->getScaleX() : 1.0f;
    const float scaleY = view ? view->getScaleY() : 1.0f;
    const float dpi = static_cast<float>(Device::getDPI());
    if (dpi <= 0.0f)
        return 0.0f;
    return Vec2(points.x * scaleX / dpi, points.y * scaleY / dpi).length();
}

// Lets a drag that starts on a child widget scroll the view. With touch disabled here, the event
// is passed to the base class.
void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    if (_direction == Direction::NONE || !touch || !sender)
        return;
    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        // From here on the view's own touch handlers leave this gesture to this method.
        _isInterceptTouch = true;
        _touchBeganPosition = location;
        processPress(touch);
        break;
    case TouchEventType::MOVED: {
        _touchMovePosition = location;
        // Measured from where the child was pressed, not from the last move, and only along the
        // scrolled axis, so sliding sideways in a vertical view does not count.
        Vec2 travel = sender->getTouchBeganPosition() - location;
        if (_direction == Direction::VERTICAL)
            travel.x = 0.0f;
        else if (_direction == Direction::HORIZONTAL)
            travel.y = 0.0f;
        // Below this distance the touch still belongs to the child and small jitter does not
        // scroll. Beyond it the child loses its highlight and the content follows, by this event's
        // movement only, so it does not jump by the distance already travelled.
        if (pointsToInches(travel) > _childFocusCancelOffsetInInch) {
            sender->setHighlighted(false);
            processMove(touch);
        }
        break;
    }
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        _touchEndPosition = location;
        processRelease(touch);
        // A child that swallows touches keeps the end of the touch from the view's own handlers,
        // which would otherwise clear the flag.
        if (sender->isSwallowTouches())
            _isInterceptTouch = false;
        break;
    }
}

// ---- auto-scroll ----------------------------------------------------------------------------------

float ScrollView::autoScrollEpsilon() const
{
    return std::numeric_limits<float>::epsilon();
}

// Replaces an auto-scroll that is already running and starts timing from the present position.
// Nothing moves until the next update().
void ScrollView::beginAutoScroll(const Vec2& delta, float timeInSec, bool attenuated)
{
    if (!_innerContainer)
        return;
    const Vec2 flat = flattenByDirection(delta);
    _autoScrolling = true;
    _autoScrollTargetDelta = flat;
    _autoScrollAttenuate = attenuated;
    _autoScrollStartPosition = _innerContainer->getPosition();
    _autoScrollTotalTime = timeInSec;
    _autoScrollAccumulatedTime = 0.0f;
    _autoScrollBraking = false;
    _autoScrollBrakingStartPosition = Vec2::ZERO;
    if (isOutOfBoundary()) {
        _autoScrollCurrentlyOutOfBoundary = true;
        // Compares the overshoot now with the overshoot at the target. The same sign on an axis,
        // such as -20 now and -50 after, means the move stays beyond that side, so it brakes from
        // the start. A move that lands inside gives 0 and runs at full speed.
        const Vec2 now = measureOutOfBoundary(Vec2::ZERO);
        const Vec2 after = measureOutOfBoundary(flat);
        if (now.x * after.x > 0.0f || now.y * after.y > 0.0f)
            _autoScrollBraking = true;
    }
}

void ScrollView::beginAutoScrollTo(const Vec2& destination, float timeInSec, bool attenuated)
{
    beginAutoScroll(destination - getInnerContainerPosition(), timeInSec, attenuated);
}

void ScrollView::beginAttenuatingAutoScroll(const Vec2& movement, const Vec2& initialVelocity)
{
    // The time grows with the fourth root of the speed: 5 units per second give 1 s, 80 give 2 s
    // and 500 about 3.2 s. The caller skips a zero velocity, which would give a duration of zero.
    const float time = std::pow(initialVelocity.length() / 5.0f, 0.25f);
    beginAutoScroll(movement, time, true);
}

// Starts an eased move by exactly the overshoot. The result tells processRelease() whether the
// content is on its way back, in which case no glide may replace it.
bool ScrollView::bounceBackIfNeeded()
{
    if (!_bounceEnabled || !isOutOfBoundary())
        return false;
    beginAutoScroll(measureOutOfBoundary(Vec2::ZERO), kBounceBackSeconds, true);
    return true;
}

// Braking begins in the step that finds the content newly outside, and that position is kept as
// the point the slowed motion is measured from. Once on, it lasts until the next
// beginAutoScroll(). A scroll that began outside and is coming back does not brake.
bool ScrollView::needsAutoScrollBrake()
{
    if (_autoScrollBraking)
        return true;
    if (isOutOfBoundary()) {
        if (!_autoScrollCurrentlyOutOfBoundary) {
            _autoScrollCurrentlyOutOfBoundary = true;
            _autoScrollBraking = true;
            _autoScrollBrakingStartPosition = getInnerContainerPosition();
            return true;
        }
        return false;
    }
    _autoScrollCurrentlyOutOfBoundary = false;
    return false;
}

void ScrollView::advanceAutoScroll(float dt)
{
    const float brakingFactor = needsAutoScrollBrake() ? kBrakingFactor : 1.0f;
    // While braking, time runs 20 times faster, so a frame of 1/60 s counts as 1/3 s and the
    // overshoot ends soon.
    _autoScrollAccumulatedTime += dt / brakingFactor;
    // Capped at 1 so that a long frame cannot carry the content past the target. A duration of
    // zero also ends at the cap and finishes in one step.
    float percentage = std::min(1.0f, _autoScrollAccumulatedTime / _autoScrollTotalTime);
    if (_autoScrollAttenuate)
        percentage = tweenfunc::quintEaseOut(percentage);

    // At the end the target is added whole, not scaled by a percentage that is merely close to 1.
    bool reachedEnd = std::fabs(percentage - 1.0f) <= autoScrollEpsilon();
    Vec2 position = reachedEnd ? _autoScrollStartPosition + _autoScrollTargetDelta
                               : _autoScrollStartPosition + _autoScrollTargetDelta * percentage;
    const Vec2 current = getInnerContainerPosition();
    if (_bounceEnabled) {
        // Shrinks the way travelled since the edge was crossed: if the plan says 100 units beyond
        // that point, the content goes 5. Without braking the factor is 1 and the position stays
        // as planned.
        position = _autoScrollBrakingStartPosition + (position - _autoScrollBrakingStartPosition) * brakingFactor;
    } else {
        // Without bounce, the step is cut at the edge and the auto-scroll ends there, even if time
        // is left.
        const Vec2 overshoot = measureOutOfBoundary(position - current);
        if (!nearlyZero(overshoot)) {
            position = position + overshoot;
            reachedEnd = true;
        }
    }
    if (reachedEnd) {
        // The flag drops before the event, so a handler that asks finds the view no longer
        // auto-scrolling. The event goes out before the last shift is applied.
        _autoScrolling = false;
        fireEvent(EventType::AUTOSCROLL_ENDED);
    }
    // On the last step this may start a bounce, which is how a glide that ran past an edge
    // returns.
    shiftInnerContainer(position - current, reachedEnd);
}

// Leaves the content where it is, even outside the limits, and fires no event.
void ScrollView::stopAutoScroll()
{
    _autoScrolling = false;
    _autoScrollAttenuate = true;
    _autoScrollTotalTime = 0.0f;
    _autoScrollAccumulatedTime = 0.0f;
}

// Unlike stopAutoScroll(), this sends content that is outside back, so the view can be
// auto-scrolling again when it returns.
void ScrollView::stopAutoMove()
{
    _autoScrolling = false;
    bounceBackIfNeeded();
}

// ---- programmatic scrolling ----------------------------------------------------------------------

void ScrollView::scrollToBottom(float timeInSec, bool attenuated)
{
    // Destinations are container positions for an anchor at the bottom-left: y = 0 puts the
    // content's bottom on the view's bottom. The present x is kept.
    beginAutoScrollTo(Vec2(getInnerContainerPosition().x, 0.0f), timeInSec, attenuated);
}

void ScrollView::scrollToTop(float timeInSec, bool attenuated)
{
    // View height minus content height, so 200 and 500 give y = -300.
    beginAutoScrollTo(Vec2(getInnerContainerPosition().x, _contentSize.height - getInnerContainerSize().height),
                      timeInSec, attenuated);
}

void ScrollView::scrollToLeft(float timeInSec, bool attenuated)
{
    // In a vertical view the sideways move is flattened to zero, yet the auto-scroll still runs
    // its time and ends with its event.
    beginAutoScrollTo(Vec2(0.0f, getInnerContainerPosition().y), timeInSec, attenuated);
}

void ScrollView::scrollToRight(float timeInSec, bool attenuated)
{
    beginAutoScrollTo(Vec2(_contentSize.width - getInnerContainerSize().width, getInnerContainerPosition().y),
                      timeInSec, attenuated);
}

// A corner needs both axes, so in other directions the corner calls start nothing at all.
void ScrollView::scrollToTopLeft(float timeInSec, bool attenuated)
{
    if (_direction == Direction::BOTH)
        beginAutoScrollTo(Vec2(0.0f, _contentSize.height - getInnerContainerSize().height), timeInSec, attenuated);
}

void ScrollView::scrollToTopRight(float timeInSec, bool attenuated)
{
    if (_direction == Direction::BOTH) {
        const Size& inner = getInnerContainerSize();
        beginAutoScrollTo(Vec2(_contentSize.width - inner.width, _contentSize.height - inner.height), timeInSec,
                          attenuated);
    }
}

void ScrollView::scrollToBottomLeft(float timeInSec, bool attenuated)
{
    if (_direction == Direction::BOTH)
        beginAutoScrollTo(Vec2::ZERO, timeInSec, attenuated);
}

void ScrollView::scrollToBottomRight(float timeInSec, bool attenuated)
{
    if (_direction == Direction::BOTH)
        beginAutoScrollTo(Vec2(_contentSize.width - getInnerContainerSize().width, 0.0f), timeInSec, attenuated);
}

namespace {

// 0 percent is the top and 100 the bottom. A view 200 high with content 500 high at 25 percent
// gives -300 + 75 = -225. The percentage is not limited, so 120 gives y = 60, which is past the
// edge.
float verticalPercentY(float percent, float viewHeight, float innerHeight)
{
    return (viewHeight - innerHeight) + (innerHeight - viewHeight) * percent / 100.0f;
}

// 0 percent is the left edge. A view 100 wide with content 400 wide at 50 percent gives x = -150.
float horizontalPercentX(float percent, float viewWidth, float innerWidth)
{
    return -(innerWidth - viewWidth) * percent / 100.0f;
}

} // namespace

void ScrollView::scrollToPercentVertical(float percent, float timeInSec, bool attenuated)
{
    const float y = verticalPercentY(percent, _contentSize.height, getInnerContainerSize().height);
    beginAutoScrollTo(Vec2(getInnerContainerPosition().x, y), timeInSec, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated)
{
    const float x = horizontalPercentX(percent, _contentSize.width, getInnerContainerSize().width);
    beginAutoScrollTo(Vec2(x, getInnerContainerPosition().y), timeInSec, attenuated);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated)
{
    if (_direction != Direction::BOTH)
        return;
    const Size& inner = getInnerContainerSize();
    beginAutoScrollTo(Vec2(horizontalPercentX(percent.x, _contentSize.width, inner.width),
                           verticalPercentY(percent.y, _contentSize.height, inner.height)),
                      timeInSec, attenuated);
}

// A running auto-scroll is stopped first, or the next update() would overwrite the new position. A
// destination outside the limits is applied and then bounces back if bounce is enabled.
void ScrollView::jumpTo(const Vec2& destination)
{
    _autoScrolling = false;
    shiftInnerContainer(destination - getInnerContainerPosition(), true);
}

void ScrollView::jumpToBottom()
{
    jumpTo(Vec2(getInnerContainerPosition().x, 0.0f));
}

void ScrollView::jumpToTop()
{
    jumpTo(Vec2(getInnerContainerPosition().x, _contentSize.height - getInnerContainerSize().height));
}

void ScrollView::jumpToLeft()
{
    jumpTo(Vec2(0.0f, getInnerContainerPosition().y));
}

void ScrollView::jumpToRight()
{
    jumpTo(Vec2(_contentSize.width - getInnerContainerSize().width, getInnerContainerPosition().y));
}

// As with scrolling to corners, a view that does not scroll both ways ignores these jumps.
void ScrollView::jumpToTopLeft()
{
    if (_direction == Direction::BOTH)
        jumpTo(Vec2(0.0f, _contentSize.height - getInnerContainerSize().height));
}

void ScrollView::jumpToTopRight()
{
    if (_direction == Direction::BOTH) {
        const Size& inner = getInnerContainerSize();
        jumpTo(Vec2(_contentSize.width - inner.width, _contentSize.height - inner.height));
    }
}

void ScrollView::jumpToBottomLeft()
{
    if (_direction == Direction::BOTH)
        jumpTo(Vec2::ZERO);
}

void ScrollView::jumpToBottomRight()
{
    if (_direction == Direction::BOTH)
        jumpTo(Vec2(_contentSize.width - getInnerContainerSize().width, 0.0f));
}

// Uses the same conversion as the animated version, so equal percentages lead to the same place.
void ScrollView::jumpToPercentVertical(float percent)
{
    jumpTo(Vec2(getInnerContainerPosition().x,
                verticalPercentY(percent, _contentSize.height, getInnerContainerSize().height)));
}

void ScrollView::jumpToPercentHorizontal(float percent)
{
    jumpTo(Vec2(horizontalPercentX(percent, _contentSize.width, getInnerContainerSize().width),
                getInnerContainerPosition().y));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent)
{
    if (_direction != Direction::BOTH)
        return;
    const Size& inner = getInnerContainerSize();
    jumpTo(Vec2(horizontalPercentX(percent.x, _contentSize.width, inner.width),
                verticalPercentY(percent.y, _contentSize.height, inner.height)));
}

// The inverse of verticalPercentY: with a range of 200 - 500 = -300 and y = -225 it gives 25.
// Content exactly as high as the view has no range and reports 0, which also avoids a division by
// zero. Past an edge the result leaves 0 to 100: y = 30 gives 110.
float ScrollView::getScrolledPercentVertical() const
{
    const float range = _contentSize.height - getInnerContainerSize().height;
    if (range == 0.0f)
        return 0.0f;
    return (1.0f - getInnerContainerPosition().y / range) * 100.0f;
}

// Position and range are both negative inside the limits, so x = -150 over -300 gives 50.
float ScrollView::getScrolledPercentHorizontal() const
{
    const float range = _contentSize.width - getInnerContainerSize().width;
    if (range == 0.0f)
        return 0.0f;
    return getInnerContainerPosition().x / range * 100.0f;
}

Vec2 ScrollView::getScrolledPercentBothDirection() const
{
    return Vec2(getScrolledPercentHorizontal(), getScrolledPercentVertical());
}

// ---- direction and scroll bars ---------------------------------------------------------------------

void ScrollView::setDirection(Direction direction)
{
    // Which bars exist depends on the direction, so they are rebuilt. Colour, width and other
    // settings made on the old bars are not carried over; set the direction before them.
    _direction = direction;
    if (_scrollBarEnabled) {
        removeScrollBars();
        addScrollBars();
    }
}

void ScrollView::setScrollBarEnabled(bool enabled)
{
    if (_scrollBarEnabled == enabled)
        return;
    if (_scrollBarEnabled)
        removeScrollBars();
    _scrollBarEnabled = enabled;
    if (_scrollBarEnabled)
        addScrollBars();
}

// Directions other than a single axis, NONE included, get both bars. A bar that already exists is
// kept. If creating one fails its pointer stays null, which the other bar methods allow for.
void ScrollView::addScrollBars()
{
    if (_direction != Direction::HORIZONTAL && !_verticalScrollBar) {
        _verticalScrollBar = ScrollViewBar::create(this, Direction::VERTICAL);
        if (_verticalScrollBar)
            addProtectedChild(_verticalScrollBar, 2);
    }
    if (_direction != Direction::VERTICAL && !_horizontalScrollBar) {
        _horizontalScrollBar = ScrollViewBar::create(this, Direction::HORIZONTAL);
        if (_horizontalScrollBar)
            addProtectedChild(_horizontalScrollBar, 2);
    }
}

// The pointers are cleared after removal because the rest of the class takes non-null to mean that
// the bar exists.
void ScrollView::removeScrollBars()
{
    if (_verticalScrollBar) {
        removeProtectedChild(_verticalScrollBar, true);
        _verticalScrollBar = nullptr;
    }
    if (_horizontalScrollBar) {
        removeProtectedChild(_horizontalScrollBar, true);
        _horizontalScrollBar = nullptr;
    }
}

void ScrollView::updateScrollBars(const Vec2& outOfBoundary)
{
    if (_verticalScrollBar)
        _verticalScrollBar->updateForScroll(outOfBoundary);
    if (_horizontalScrollBar)
        _horizontalScrollBar->updateForScroll(outOfBoundary);
}

void ScrollView::setScrollBarPositionFromCorner(const Vec2& offset)
{
    if (_direction != Direction::HORIZONTAL)
        setScrollBarPositionFromCornerForVertical(offset);
    if (_direction != Direction::VERTICAL)
        setScrollBarPositionFromCornerForHorizontal(offset);
}

// The offset is stored in the bar, not in the view, so without a bar the call has no effect and
// the getter answers zero.
void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& offset)
{
    if (_verticalScrollBar)
        _verticalScrollBar->setCornerOffset(offset);
}

Vec2 ScrollView::getScrollBarPositionFromCornerForVertical() const
{
    return _verticalScrollBar ? _verticalScrollBar->getCornerOffset() : Vec2::ZERO;
}

void ScrollView::setScrollBarPositionFromCornerForHorizontal(const Vec2& offset)
{
    if (_horizontalScrollBar)
        _horizontalScrollBar->setCornerOffset(offset);
}

Vec2 ScrollView::getScrollBarPositionFromCornerForHorizontal() const
{
    return _horizontalScrollBar ? _horizontalScrollBar->getCornerOffset() : Vec2::ZERO;
}

void ScrollView::setScrollBarWidth(float width)
{
    if (_verticalScrollBar)
        _verticalScrollBar->updateLength(width);
    if (_horizontalScrollBar)
        _horizontalScrollBar->updateLength(width);
}

// The setters give both bars the same value, so asking the vertical one first is enough; the
// horizontal one answers when it stands alone. The other bar getters work the same way and return
// a fixed default when there is no bar.
float ScrollView::getScrollBarWidth() const
{
    if (_verticalScrollBar)
        return _verticalScrollBar->getBarWidth();
    if (_horizontalScrollBar)
        return _horizontalScrollBar->getBarWidth();
    return 0.0f;
}

void ScrollView::setScrollBarColor(const Color3B& color)
{
    if (_verticalScrollBar)
        _verticalScrollBar->setColor(color);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setColor(color);
}

Color3B ScrollView::getScrollBarColor() const
{
    if (_verticalScrollBar)
        return _verticalScrollBar->getColor();
    if (_horizontalScrollBar)
        return _horizontalScrollBar->getColor();
    return Color3B(255, 255, 255);
}

void ScrollView::setScrollBarOpacity(std::uint8_t opacity)
{
    if (_verticalScrollBar)
        _verticalScrollBar->setOpacity(opacity);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setOpacity(opacity);
}

std::uint8_t ScrollView::getScrollBarOpacity() const
{
    if (_verticalScrollBar)
        return _verticalScrollBar->getOpacity();
    if (_horizontalScrollBar)
        return _horizontalScrollBar->getOpacity();
    return 255;
}

void ScrollView::setScrollBarAutoHideEnabled(bool enabled)
{
    if (_verticalScrollBar)
        _verticalScrollBar->setAutoHide(enabled);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setAutoHide(enabled);
}

bool ScrollView::isScrollBarAutoHideEnabled() const
{
    if (_verticalScrollBar)
        return _verticalScrollBar->isAutoHide();
    if (_horizontalScrollBar)
        return _horizontalScrollBar->isAutoHide();
    return false;
}

void ScrollView::setScrollBarAutoHideTime(float seconds)
{
    if (_verticalScrollBar)
        _verticalScrollBar->setAutoHideTime(seconds);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setAutoHideTime(seconds);
}

float ScrollView::getScrollBarAutoHideTime() const
{
    if (_verticalScrollBar)
        return _verticalScrollBar->getAutoHideTime();
    if (_horizontalScrollBar)
        return _horizontalScrollBar->getAutoHideTime();
    return 0.0f;
}

void ScrollView::setScrollBarShowAsNecessary(bool show)
{
    if (_verticalScrollBar)
        _verticalScrollBar->setShowAsNecessary(show);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setShowAsNecessary(show);
}

// ---- copying ---------------------------------------------------------------------------------------

void ScrollView::copyClassProperties(Widget* source)
{
    // A source that is not a ScrollView is ignored completely, the base class properties included.
    auto* view = dynamic_cast<ScrollView*>(source);
    if (!view)
        return;
    Layout::copyClassProperties(source);
    setLayoutType(view->getLayoutType());
    // Comes before the bar settings below, since changing the direction rebuilds the bars and
    // would discard them.
    setDirection(view->_direction);
    setInnerContainerPosition(view->getInnerContainerPosition());
    setInnerContainerSize(view->getInnerContainerSize());
    _topBoundary = view->_topBoundary;
    _bottomBoundary = view->_bottomBoundary;
    _leftBoundary = view->_leftBoundary;
    _rightBoundary = view->_rightBoundary;
    _pressed = view->_pressed;
    _childFocusCancelOffsetInInch = view->_childFocusCancelOffsetInInch;
    if (view != this) {
        _touchMoveDisplacements = view->_touchMoveDisplacements;
        _touchMoveTimeDeltas = view->_touchMoveTimeDeltas;
    }
    _touchMovePreviousTimestamp = view->_touchMovePreviousTimestamp;
    _scrolling = view->_scrolling;
    _autoScrolling = view->_autoScrolling;
    _autoScrollAttenuate = view->_autoScrollAttenuate;
    _autoScrollStartPosition = view->_autoScrollStartPosition;
    _autoScrollTargetDelta = view->_autoScrollTargetDelta;
    _autoScrollTotalTime = view->_autoScrollTotalTime;
    _autoScrollAccumulatedTime = view->_autoScrollAccumulatedTime;
    _autoScrollCurrentlyOutOfBoundary = view->_autoScrollCurrentlyOutOfBoundary;
    _autoScrollBraking = view->_autoScrollBraking;
    _autoScrollBrakingStartPosition = view->_autoScrollBrakingStartPosition;
    _inertiaScrollEnabled = view->_inertiaScrollEnabled;
    _bounceEnabled = view->_bounceEnabled;
    // Copied after the position and size calls above, so the source's listeners do not hear of the
    // moves made while this view is being set up.
    _eventCallback = view->_eventCallback;
    _ccEventCallback = view->_ccEventCallback;

    // The bars must exist before their settings are copied, because the setters do nothing for a
    // missing bar.
    setScrollBarEnabled(view->isScrollBarEnabled());
    if (!_scrollBarEnabled)
        return;
    if (_direction != Direction::HORIZONTAL)
        setScrollBarPositionFromCornerForVertical(view->getScrollBarPositionFromCornerForVertical());
    if (_direction != Direction::VERTICAL)
        setScrollBarPositionFromCornerForHorizontal(view->getScrollBarPositionFromCornerForHorizontal());
    setScrollBarWidth(view->getScrollBarWidth());
    setScrollBarColor(view->getScrollBarColor());
    setScrollBarAutoHideEnabled(view->isScrollBarAutoHideEnabled());
    setScrollBarAutoHideTime(view->getScrollBarAutoHideTime());
}

} // namespace ui
} // namespace e2d
