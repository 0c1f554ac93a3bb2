// The widget's touch protocol: the listener, hit tests against the widget
// and its clipping ancestors, the highlight that follows the finger,
// propagation to the parent widget and the callbacks.

#include "ui/core/Widget.h"

#include "2d/core/Camera.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "base/events/Touch.h"
#include "ui/layout/Layout.h"

namespace e2d {
namespace ui {

namespace {

// The camera hit tests run under: the one drawing the current pass when the
// dispatcher sets one, else the running scene's default camera.
Camera* touchCamera()
{
    Camera* camera = Camera::getVisitingCamera();
    return camera ? camera : Camera::getDefaultCamera();
}

// One reference held while callbacks run, so they may remove or release the
// widget.
class KeepAlive {
public:
    // The object must not be null; it is retained unchecked.
    explicit KeepAlive(Ref* object) : _object(object) { _object->retain(); }
    ~KeepAlive() { _object->release(); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    Ref* _object;
};

} // namespace

void Widget::setTouchEnabled(bool enabled)
{
    // Also keeps a repeated enable from creating a second listener over the first.
    if (enabled == _touchEnabled)
        return;
    _touchEnabled = enabled;
    if (enabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        if (!_touchListener)
            return;
        // Our own reference keeps the pointer valid for the swallow setters and for the later
        // removal, whatever the dispatcher does with its own.
        _touchListener->retain();
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return handleTouchBegan(touch, event); };
        _touchListener->onTouchMoved = [this](Touch* touch, Event* event) { handleTouchMoved(touch, event); };
        _touchListener->onTouchEnded = [this](Touch* touch, Event* event) { handleTouchEnded(touch, event); };
        _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) { handleTouchCancelled(touch, event); };
        if (_eventDispatcher)
            _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else if (_touchListener) {
        if (_eventDispatcher)
            _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        // Null turns setSwallowTouches into a no-op and makes isSwallowTouches answer false.
        _touchListener = nullptr;
    }
}

void Widget::setSwallowTouches(bool swallow)
{
    if (_touchListener)
        _touchListener->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const
{
    return _touchListener && _touchListener->isSwallowTouches();
}

// The rectangle is in node space, from (0, 0) to the content size, so the widget's position, scale
// and rotation come in through the world-to-node transform.
bool Widget::hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const
{
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return screenPointHitsRect(point, camera, getWorldToNodeTransform(), rect, hitPoint);
}

// Climbs from one clipping Layout to the next: the nearest one above current must contain the
// point, then the search restarts from that layout. Layouts that do not clip are skipped. Each
// widget visited gets _affectByClipping set to whether a clipping layout lies above it.
bool Widget::isClippingParentContainsPoint(const Vec2& point)
{
    Widget* current = this;
    for (;;) {
        current->_affectByClipping = false;
        Layout* clippingParent = nullptr;
        for (Node* ancestor = current->getParent(); ancestor; ancestor = ancestor->getParent()) {
            auto* layout = dynamic_cast<Layout*>(ancestor);
            if (layout && layout->isClippingEnabled()) {
                clippingParent = layout;
                break;
            }
        }
        if (!clippingParent)
            return true;
        current->_affectByClipping = true;
        Camera* camera = touchCamera();
        // Falls back on the camera stored when the touch began or lent by propagateTouchEvent.
        if (!camera)
            camera = current->_hittingCamera;
        if (!clippingParent->hitTest(point, camera, nullptr))
            return false;
        current = clippingParent;
    }
}

bool Widget::isAncestorsEnabled()
{
    for (Widget* ancestor = findAncestorWidget(this); ancestor; ancestor = findAncestorWidget(ancestor)) {
        if (!ancestor->isEnabled())
            return false;
    }
    return true;
}

bool Widget::isAncestorsVisible() const
{
    for (const Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible())
            return false;
    }
    return true;
}

bool Widget::handleTouchBegan(Touch* touch, Event*)
{
    // Cleared first, so a hit left from an earlier touch cannot claim this one.
    _hit = false;
    if (!touch)
        return false;
    if (isVisible() && isEnabled() && isAncestorsEnabled() && isAncestorsVisible()) {
        _touchBeganPosition = touch->getLocation();
        Camera* camera = touchCamera();
        if (hitTest(_touchBeganPosition, camera, nullptr) && isClippingParentContainsPoint(_touchBeganPosition)) {
            // Kept for the whole gesture: handleTouchMoved tests against this camera, even if
            // another one is current by then.
            _hittingCamera = camera;
            _hit = true;
        }
    }
    if (!_hit)
        return false;
    setHighlighted(true);
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    // Stays the last use of the widget: the callback may release it, and KeepAlive protects it
    // only until firePushDown returns.
    firePushDown();
    return true;
}

void Widget::handleTouchMoved(Touch* touch, Event*)
{
    if (!touch)
        return;
    _touchMovePosition = touch->getLocation();
    // Tests only the widget's own rectangle, not the clipping parents. A finger that leaves loses
    // the highlight and gets it back on return.
    setHighlighted(hitTest(_touchMovePosition, _hittingCamera, nullptr));
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::MOVED, this, touch);
    fireMove();
}

void Widget::handleTouchEnded(Touch* touch, Event*)
{
    if (!touch)
        return;
    _touchEndPosition = touch->getLocation();
    // Runs before _highlight is read, so a parent that clears the sender's highlight in
    // interceptTouchEvent turns the release into a cancel.
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // Saved because the next line clears it; it decides between ENDED with a click and CANCELED.
    const bool released = _highlight;
    setHighlighted(false);
    if (released)
        fireReleaseUp();
    else
        fireCancelUp();
}

void Widget::handleTouchCancelled(Touch* touch, Event*)
{
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    setHighlighted(false);
    fireCancelUp();
}

// Lends the parent this widget's camera for the duration of the call, so hit tests made there use
// the gesture's camera. The base interceptTouchEvent calls back into this method, which carries
// event and camera one widget further up.
void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    Widget* parent = findParentWidget();
    if (!parent)
        return;
    parent->_hittingCamera = _hittingCamera;
    parent->interceptTouchEvent(event, sender, touch);
    parent->_hittingCamera = nullptr;
}

// The sender stays the widget first touched at every level. An override that does not propagate
// ends the climb.
void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    propagateTouchEvent(event, sender, touch);
}

void Widget::firePushDown()
{
    KeepAlive keep(this);
    // A copy: the callback may replace itself.
    if (ccWidgetTouchCallback callback = _touchEventCallback)
        callback(this, TouchEventType::BEGAN);
}

void Widget::fireMove()
{
    KeepAlive keep(this);
    if (ccWidgetTouchCallback callback = _touchEventCallback)
        callback(this, TouchEventType::MOVED);
}

// The order is focus request, ENDED, then click. The click listener is copied only after the touch
// callback has run, so a listener replaced or cleared there already counts for this release.
void Widget::fireReleaseUp()
{
    KeepAlive keep(this);
    if (_focusEnabled && _focusedWidget != this)
        requestFocus();
    if (ccWidgetTouchCallback callback = _touchEventCallback)
        callback(this, TouchEventType::ENDED);
    if (ccWidgetClickCallback callback = _clickEventListener)
        callback(this);
}

// Requests no focus and reports no click, unlike fireReleaseUp.
void Widget::fireCancelUp()
{
    KeepAlive keep(this);
    if (ccWidgetTouchCallback callback = _touchEventCallback)
        callback(this, TouchEventType::CANCELED);
}

} // namespace ui
} // namespace e2d
