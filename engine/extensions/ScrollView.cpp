/*
 * Moves and scales one container node inside a fixed-size view, using the container's position as
 * the scroll offset. A dragging finger leads to setContentOffset and a pinch to setZoomScale,
 * which itself ends in setContentOffset, so both meet in the same clamping and delegate call.
 * Releasing a drag schedules decelerateStep, which repeats the last move in shrinking steps and
 * then settles the container with a timed action. Drawing queues one command before the children
 * and one after them, and the two share the saved scissor state.
 */
#include "extensions/ScrollView.h"

#include "2d/actions/ActionTween.h"
#include "2d/actions/CallFunc.h"
#include "2d/actions/Sequence.h"
#include "2d/core/Director.h"
#include "2d/core/ModelViewStack.h"
#include "2d/motion/MoveTo.h"
#include "base/GLCalls.h"
#include "base/RefMaking.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "base/events/Touch.h"
#include "extensions/RetainedSlot.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace e2d {
namespace extension {

namespace {

bool scrollsVertically(ScrollView::Direction d)
{
    return d == ScrollView::Direction::VERTICAL || d == ScrollView::Direction::BOTH;
}

bool scrollsHorizontally(ScrollView::Direction d)
{
    return d == ScrollView::Direction::HORIZONTAL || d == ScrollView::Direction::BOTH;
}

} // namespace

ScrollView* ScrollView::create()
{
    return initAutoreleased(new (std::nothrow) ScrollView());
}

ScrollView* ScrollView::create(const Size& size, Node* container)
{
    return initAutoreleased(new (std::nothrow) ScrollView(),
                            [&](ScrollView* made) { return made->initWithViewSize(size, container); });
}

ScrollView::~ScrollView()
{
    // The action's callback captures this view, and the container may be held elsewhere and
    // outlive it, so the action is stopped before the container is let go.
    if (_animatedScroll) {
        if (_container)
            _container->stopAction(_animatedScroll);
        clearRetained(_animatedScroll);
    }
    forgetAllTouches();
    clearRetained(_container);
}

bool ScrollView::init()
{
    return initWithViewSize(Size(200, 200), nullptr);
}

bool ScrollView::initWithViewSize(const Size& size, Node* container)
{
    if (!Layer::init())
        return false;
    if (!container) {
        container = Layer::create();
        if (!container)
            return false;
        // With a zero anchor that is not ignored, the container's position is its lower left
        // corner. A container passed in keeps the anchor it came with.
        container->setIgnoreAnchorPointForPosition(false);
        container->setAnchorPoint(Vec2::ZERO);
    }
    // Stored before addChild below, which sends nodes other than _container into the container;
    // this way the container itself becomes the view's child.
    assignRetained(_container, container);
    setViewSize(size);
    setTouchEnabled(true);
    _touches.reserve(kMaxTouches);
    _delegate = nullptr;
    _bounceable = true;
    _clippingToBounds = true;
    _direction = Direction::BOTH;
    _container->setPosition(Vec2::ZERO);
    _touchLength = 0.0f;
    addChild(_container);
    // Equal limits hold the zoom at 1 until setMinScale or setMaxScale widens the range.
    _minScale = _maxScale = 1.0f;
    return true;
}

// --- offset ---------------------------------------------------------------------

Vec2 ScrollView::minContainerOffset()
{
    // The position at which the container's far edges meet the view's far edges. For a view 200
    // wide and content 500 wide at scale 1, anchor 0 gives 200 - 500 = -300 and anchor 0.5 gives
    // 200 - 250 = -50. An ignored anchor counts as zero.
    const Vec2 anchor = _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const Size size = _container->getContentSize();
    return Vec2(_viewSize.width - (1 - anchor.x) * size.width * _container->getScaleX(),
                _viewSize.height - (1 - anchor.y) * size.height * _container->getScaleY());
}

Vec2 ScrollView::maxContainerOffset()
{
    // The position at which the near edges meet the view's origin: for content 500 wide, 0 with
    // anchor 0 and 250 with anchor 0.5. Content smaller than the view makes the limits cross: 100
    // wide in a view of 200 has minimum 100 and maximum 0.
    const Vec2 anchor = _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const Size size = _container->getContentSize();
    return Vec2(anchor.x * size.width * _container->getScaleX(), anchor.y * size.height * _container->getScaleY());
}

void ScrollView::updateInset()
{
    if (!_container)
        return;
    // A view 200 wide has a band of 40, so limits of -300 and 0 widen to -340 and 40.
    const Vec2 band(_viewSize.width * kInsetRatio, _viewSize.height * kInsetRatio);
    _maxInset = maxContainerOffset() + band;
    _minInset = minContainerOffset() - band;
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated)
{
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    Vec2 position = offset;
    if (!_bounceable) {
        const Vec2 min = minContainerOffset();
        const Vec2 max = maxContainerOffset();
        // The minimum is applied last and wins when the limits cross: with minimum 100 and maximum
        // 0 the offset becomes 100, which puts small content against the view's far edge.
        position.x = std::max(min.x, std::min(max.x, position.x));
        position.y = std::max(min.y, std::min(max.y, position.y));
    }
    _container->setPosition(position);
    if (_delegate)
        _delegate->scrollViewDidScroll(this);
}

Vec2 ScrollView::getContentOffset()
{
    return _container->getPosition();
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float dt)
{
    // An earlier scroll is stopped first, or two actions would move the container at once.
    if (_animatedScroll)
        stopAnimatedContentOffset();
    Action* scroll = Sequence::createWithTwoActions(MoveTo::create(dt, offset),
                                                    CallFunc::create([this] { animatedScrollStopped(); }));
    if (!scroll)
        return;
    assignRetained(_animatedScroll, scroll);
    _container->runAction(_animatedScroll);
    // MoveTo changes the container's position without passing through setContentOffset, so this
    // step tells the delegate while the action runs. The target offset is not clamped on this
    // path.
    schedule(E2D_SCHEDULE_SELECTOR(ScrollView::animatedScrollStep));
}

void ScrollView::stopAnimatedContentOffset()
{
    if (_animatedScroll) {
        _container->stopAction(_animatedScroll);
        clearRetained(_animatedScroll);
    }
    unschedule(E2D_SCHEDULE_SELECTOR(ScrollView::animatedScrollStep));
    if (_delegate)
        _delegate->scrollViewDidScroll(this);
}

void ScrollView::animatedScrollStep(float)
{
    if (_dragging) {
        unschedule(E2D_SCHEDULE_SELECTOR(ScrollView::animatedScrollStep));
        return;
    }
    if (_delegate)
        _delegate->scrollViewDidScroll(this);
}

void ScrollView::animatedScrollStopped()
{
    // The finished action stays held until the next animation or stop.
    unschedule(E2D_SCHEDULE_SELECTOR(ScrollView::animatedScrollStep));
    if (_delegate)
        _delegate->scrollViewDidScroll(this);
}

void ScrollView::settleContainer(bool animated)
{
    const Vec2 min = minContainerOffset();
    const Vec2 max = maxContainerOffset();
    const Vec2 old = _container->getPosition();
    Vec2 settled = old;
    // Only axes the view scrolls are clamped. With limits -300 and 0, an x of 30 settles at 0 and
    // an x of -120 stays; when nothing changes, no move starts and the delegate is not called.
    if (scrollsHorizontally(_direction))
        settled.x = std::max(min.x, std::min(max.x, settled.x));
    if (scrollsVertically(_direction))
        settled.y = std::max(min.y, std::min(max.y, settled.y));
    if (settled != old)
        setContentOffset(settled, animated);
}

void ScrollView::decelerateStep(float)
{
    // A new finger sets _dragging, which ends the glide here before it moves the container again.
    if (_dragging) {
        unschedule(E2D_SCHEDULE_SELECTOR(ScrollView::decelerateStep));
        return;
    }
    _container->setPosition(_container->getPosition() + _scrollDistance);
    const Vec2 maxInset = _bounceable ? _maxInset : maxContainerOffset();
    const Vec2 minInset = _bounceable ? _minInset : minContainerOffset();
    // Shrinks after the step is used: a last drag move of 10 glides by 10, 9.5, 9.025 and so on,
    // and falls to 1 or less after 45 steps.
    _scrollDistance = _scrollDistance * kDecelerationRate;
    setContentOffset(_container->getPosition());

    const Vec2 p = _container->getPosition();
    const bool slow =
        std::fabs(_scrollDistance.x) <= kDecelerationStop && std::fabs(_scrollDistance.y) <= kDecelerationStop;
    // A bouncing view may glide through the band beyond its limits. One that does not bounce ends
    // at the limit itself, where setContentOffset has clamped it, so the comparisons include
    // equality. Reaching an end on one scrolled axis stops both.
    const bool pastY = scrollsVertically(_direction) && (p.y >= maxInset.y || p.y <= minInset.y);
    const bool pastX = scrollsHorizontally(_direction) && (p.x >= maxInset.x || p.x <= minInset.x);
    if (slow || pastY || pastX) {
        unschedule(E2D_SCHEDULE_SELECTOR(ScrollView::decelerateStep));
        settleContainer(true);
    }
}

// --- zoom -------------------------------------------------------------------------

float ScrollView::getZoomScale()
{
    return _container->getScale();
}

void ScrollView::setZoomScale(float scale)
{
    if (_container->getScale() == scale)
        return;
    // While pinching the fingers' midpoint (kept in view space) stands in
    // for a world point, as it always has for callers of this view.
    const Vec2 centre =
        _touchLength != 0.0f ? _touchPoint : convertToWorldSpace(Vec2(_viewSize.width * 0.5f, _viewSize.height * 0.5f));
    // Notes which container point lies under the centre, scales, then shifts the container back by
    // as far as that point moved. With view and container at the world origin and a centre at x
    // 100, going from scale 1 to 2 takes the point to 200, so the correction is -100.
    const Vec2 inContainer = _container->convertToNodeSpace(centre);
    _container->setScale(std::max(_minScale, std::min(_maxScale, scale)));
    const Vec2 moved = _container->convertToWorldSpace(inContainer);
    const Vec2 correction = centre - moved;
    if (_delegate)
        _delegate->scrollViewDidZoom(this);
    setContentOffset(_container->getPosition() + correction);
}

void ScrollView::setZoomScale(float scale, bool animated)
{
    if (animated)
        setZoomScaleInDuration(scale, kAnimationDuration);
    else
        setZoomScale(scale);
}

void ScrollView::setZoomScaleInDuration(float scale, float dt)
{
    if (dt <= 0.0f) {
        setZoomScale(scale);
        return;
    }
    if (scale == getZoomScale())
        return;
    // The tween drives updateTweenAction on this view, so its steps are clamped and centred by
    // setZoomScale.
    runAction(ActionTween::create(dt, "zoomScale", getZoomScale(), scale));
}

void ScrollView::updateTweenAction(float value, const std::string&)
{
    setZoomScale(value);
}

// --- container and sizes --------------------------------------------------------------

void ScrollView::setViewSize(const Size& size)
{
    _viewSize = size;
    // Named with Layer:: because this class's own setContentSize resizes the container instead.
    Layer::setContentSize(size);
}

void ScrollView::setContainer(Node* container)
{
    if (!container)
        return;
    // Empties and detaches the old container while _container still holds it. Setting the same
    // container again therefore keeps it alive, but without its children.
    removeAllChildrenWithCleanup(true);
    // Must come before addChild, or the new container would be put inside the old one.
    assignRetained(_container, container);
    _container->setIgnoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2::ZERO);
    addChild(_container);
    setViewSize(_viewSize);
}

void ScrollView::setContentSize(const Size& size)
{
    // Layer::init sizes the node before there is a container.
    if (!_container)
        return;
    _container->setContentSize(size);
    updateInset();
}

const Size& ScrollView::getContentSize() const
{
    return _container ? _container->getContentSize() : Size::ZERO;
}

bool ScrollView::isNodeVisible(Node* node)
{
    const Vec2 offset = getContentOffset();
    const float scale = getZoomScale();
    // The view's rectangle in container coordinates: an x offset of -100 at scale 2 with a view
    // 200 wide spans x from 50 to 150. A bounding box is in the coordinates of the node's parent,
    // so the answer fits direct children of the container.
    const Rect visible(-offset.x / scale, -offset.y / scale, _viewSize.width / scale, _viewSize.height / scale);
    return visible.intersectsRect(node->getBoundingBox());
}

bool ScrollView::hasVisibleParents() const
{
    for (const Node* node = _parent; node; node = node->getParent())
        if (!node->isVisible())
            return false;
    return true;
}

void ScrollView::pause(Ref*)
{
    _container->pause();
    for (Node* child : _container->getChildren())
        child->pause();
}

void ScrollView::resume(Ref*)
{
    for (Node* child : _container->getChildren())
        child->resume();
    _container->resume();
}

// --- children ------------------------------------------------------------------------------

void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    // The container itself, a null child, and nodes added before there is a container go to the
    // layer.
    if (child && child != _container && _container)
        _container->addChild(child, localZOrder, tag);
    else
        Layer::addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (child && child != _container && _container)
        _container->addChild(child, localZOrder, name);
    else
        Layer::addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    if (child && child != _container && _container)
        _container->removeChild(child, cleanup);
    else
        Layer::removeChild(child, cleanup);
}

void ScrollView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    // The container loses its children first, then leaves the view itself. _container still points
    // to it, so later addChild calls go on filling it.
    if (_container)
        _container->removeAllChildrenWithCleanup(cleanup);
    Layer::removeAllChildrenWithCleanup(cleanup);
}

// --- touches ---------------------------------------------------------------------------------

void ScrollView::setTouchEnabled(bool enabled)
{
    // Chosen before touch is switched on, since the handlers here take one touch at a time and
    // setSwallowTouches looks for that kind of listener.
    setTouchMode(TOUCH_ONE_BY_ONE);
    Layer::setTouchEnabled(enabled);
    if (!enabled) {
        _dragging = false;
        _touchMoved = false;
        forgetAllTouches();
    }
}

void ScrollView::setSwallowTouches(bool swallow)
{
    if (auto* listener = dynamic_cast<EventListenerTouchOneByOne*>(_touchListener))
        listener->setSwallowTouches(swallow);
}

Rect ScrollView::getViewRect()
{
    Vec2 origin = convertToWorldSpace(Vec2::ZERO);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (Node* node = _parent; node; node = node->getParent()) {
        scaleX *= node->getScaleX();
        scaleY *= node->getScaleY();
    }
    // A mirrored view has its origin on the other side.
    if (scaleX < 0.0f) {
        // With scale -1, width 200 and origin 300, the left edge becomes 100 and the scale 1, so
        // the rectangle keeps a positive width.
        origin.x += _viewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f) {
        origin.y += _viewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return Rect(origin.x, origin.y, _viewSize.width * scaleX, _viewSize.height * scaleY);
}

float ScrollView::pointsToInches(float points)
{
    float scale = 1.0f;
    // Points times the view's scale are pixels: 10 points at scale 2 on 160 dots per inch is 20 /
    // 160 = 0.125 inch.
    if (GLView* view = Director::getInstance()->getOpenGLView())
        scale = (view->getScaleX() + view->getScaleY()) / 2;
    return points * scale / static_cast<float>(Device::getDPI());
}

bool ScrollView::onTouchBegan(Touch* touch, Event*)
{
    if (!isVisible() || !hasVisibleParents())
        return false;
    // Up to three fingers are listed, but with three neither dragging nor zooming runs. Once a
    // drag has passed its threshold further fingers are refused, so it does not turn into a pinch.
    if (_touches.size() > 2 || _touchMoved || !getViewRect().containsPoint(touch->getLocation()))
        return false;
    if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end()) {
        // Held while listed: the GL view lets go of a touch once it ends.
        touch->retain();
        _touches.push_back(touch);
    }
    if (_touches.size() == 1) {
        _touchPoint = convertTouchToNodeSpace(touch);
        _touchMoved = false;
        _dragging = true;
        _scrollDistance = Vec2::ZERO;
        _touchLength = 0.0f;
    } else if (_touches.size() == 2) {
        // Taken once, when the second finger lands, and kept as the zoom centre for the whole
        // pinch.
        _touchPoint = (convertTouchToNodeSpace(_touches[0]) + convertTouchToNodeSpace(_touches[1])) * 0.5f;
        _touchLength =
            _container->convertTouchToNodeSpace(_touches[0]).distance(_container->convertTouchToNodeSpace(_touches[1]));
        // Stays false after one of two fingers lifts, so the one left does not drag until it is
        // put down again.
        _dragging = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*)
{
    if (!isVisible())
        return;
    if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end())
        return;
    if (_touches.size() == 1 && _dragging) {
        const Vec2 newPoint = convertTouchToNodeSpace(_touches[0]);
        Vec2 move = newPoint - _touchPoint;
        const Vec2 position = _container->getPosition();
        const Vec2 min = minContainerOffset();
        const Vec2 max = maxContainerOffset();
        float distance = 0.0f;
        switch (_direction) {
        case Direction::VERTICAL:
            distance = move.y;
            break;
        case Direction::HORIZONTAL:
            distance = move.x;
            break;
        default:
            distance = std::sqrt(move.x * move.x + move.y * move.y);
            break;
        }
        // Judged by the position before the move, so the move that crosses a limit counts in full
        // and the next one is damped: 10 becomes 3.5.
        if (scrollsVertically(_direction) && (position.y < min.y || position.y > max.y))
            move.y *= kBounceDamping;
        if (scrollsHorizontally(_direction) && (position.x < min.x || position.x > max.x))
            move.x *= kBounceDamping;

        // _touchPoint is not advanced below the threshold, so slow moves add up. The distance is
        // the undamped one: at scale 1 and 160 dots per inch a drag starts at about 7 points.
        if (!_touchMoved && std::fabs(pointsToInches(distance)) < kMoveStartInches)
            return;
        if (!_touchMoved)
            move = Vec2::ZERO; // the first move past the threshold only starts the drag
        _touchPoint = newPoint;
        _touchMoved = true;
        if (_direction == Direction::VERTICAL)
            move.x = 0.0f;
        else if (_direction == Direction::HORIZONTAL)
            move.y = 0.0f;
        _scrollDistance = move;
        setContentOffset(_container->getPosition() + move);
    } else if (_touches.size() == 2 && !_dragging) {
        const float length =
            _container->convertTouchToNodeSpace(_touches[0]).distance(_container->convertTouchToNodeSpace(_touches[1]));
        // Both lengths are in container space, so _touchLength needs no update as the zoom
        // changes. Starting at zoom 1 with 100 between the fingers, 150 gives 1 * 150 / 100 = 1.5;
        // held still, the length then reads 100, and 1.5 * 100 / 100 is 1.5 again. Fingers landing
        // on one point give zero, which must not divide.
        if (_touchLength != 0.0f)
            setZoomScale(getZoomScale() * length / _touchLength);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event*)
{
    auto it = std::find(_touches.begin(), _touches.end(), touch);
    if (it != _touches.end()) {
        // A hidden view lets go of the finger without gliding: a finger kept
        // after it lifted would count against the view's finger limit for
        // good.
        if (isVisible() && _touches.size() == 1 && _touchMoved)
            schedule(E2D_SCHEDULE_SELECTOR(ScrollView::decelerateStep));
        // Comes after the glide test, which counts this finger as the last one.
        forgetTouch(it);
    }
    if (_touches.empty()) {
        // With _dragging cleared, the scheduled glide step runs on instead of stopping at once.
        _dragging = false;
        _touchMoved = false;
    }
}

void ScrollView::onTouchCancelled(Touch* touch, Event*)
{
    auto it = std::find(_touches.begin(), _touches.end(), touch);
    if (it == _touches.end())
        return;
    forgetTouch(it);
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

void ScrollView::forgetTouch(std::vector<Touch*>::iterator it)
{
    // Copied first because erase invalidates the iterator.
    Touch* touch = *it;
    _touches.erase(it);
    touch->release();
}

void ScrollView::forgetAllTouches()
{
    for (Touch* touch : _touches)
        touch->release();
    _touches.clear();
}

// --- drawing -------------------------------------------------------------------------------------

void ScrollView::onBeforeDraw()
{
    if (!_clippingToBounds)
        return;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view)
        return;
    // False means this view switches the scissor test on itself and onAfterDraw switches it off;
    // true means an outer rectangle was in force and is put back.
    _scissorRestored = false;
    const Rect frame = getViewRect();
    if (view->isScissorEnabled()) {
        _scissorRestored = true;
        _parentScissorRect = view->getScissorRect();
        // Inside another clipper: only what both let through. Apart, nothing.
        Rect clip(frame.origin.x, frame.origin.y, 0.0f, 0.0f);
        if (frame.intersectsRect(_parentScissorRect)) {
            const float x = std::max(frame.getMinX(), _parentScissorRect.getMinX());
            const float y = std::max(frame.getMinY(), _parentScissorRect.getMinY());
            const float right = std::min(frame.getMaxX(), _parentScissorRect.getMaxX());
            const float top = std::min(frame.getMaxY(), _parentScissorRect.getMaxY());
            // A frame from 0 to 200 inside an outer clip from 150 to 400 leaves x 150 and width
            // 50.
            clip = Rect(x, y, right - x, top - y);
        }
        view->setScissorInPoints(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
    } else {
        glc::enable(GL_SCISSOR_TEST);
        view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void ScrollView::onAfterDraw()
{
    if (!_clippingToBounds)
        return;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view)
        return;
    if (_scissorRestored) {
        view->setScissorInPoints(_parentScissorRect.origin.x, _parentScissorRect.origin.y,
                                 _parentScissorRect.size.width, _parentScissorRect.size.height);
        _scissorRestored = false;
    } else {
        glc::disable(GL_SCISSOR_TEST);
    }
}

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    ModelViewStack::pushAndLoad(_modelViewTransform);

    // A member rather than a local, since the renderer is handed its address.
    _beforeDrawCommand.init(_globalZOrder);
    _beforeDrawCommand.func = [this] { onBeforeDraw(); };
    if (renderer)
        renderer->addCommand(&_beforeDrawCommand);

    // Children are visited in their stored order.
    std::size_t i = 0;
    for (; i < _children.size() && _children.at(i)->getLocalZOrder() < 0; ++i) {
        Node* child = _children.at(i);
        // Held during the visit, so a child removed in the course of it is not destroyed midway.
        child->retain();
        child->visit(renderer, _modelViewTransform, flags);
        child->release();
    }
    if (isVisitableByVisitingCamera())
        draw(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        child->retain();
        child->visit(renderer, _modelViewTransform, flags);
        child->release();
    }

    // Queued after the children were visited, so the clip is lifted behind them and not before.
    _afterDrawCommand.init(_globalZOrder);
    _afterDrawCommand.func = [this] { onAfterDraw(); };
    if (renderer)
        renderer->addCommand(&_afterDrawCommand);
    ModelViewStack::pop();
}

} // namespace extension
} // namespace e2d
