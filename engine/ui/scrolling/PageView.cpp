/*
 * Shows one page at a time and turns between neighbours by dragging, horizontally or vertically.
 * Page positions are relative to the current page: layout puts it at the origin and the others
 * whole view sizes away. Drags come from the view's own touch handlers or, for a touch on a child,
 * through interceptTouchEvent, and both ways share the same move and release code. A release picks
 * the target page and starts a scroll that the per-frame update carries out, ending with the
 * turning event. Changes to the page list or size mostly just mark the layout dirty, and the next
 * layout places the pages.
 */
#include "ui/scrolling/PageView.h"

#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "base/events/Touch.h"
#include "ui/core/Helper.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace e2d {
namespace ui {

namespace {
const ObjectFactory::TInfo s_pageViewType("PageView", &PageView::createInstance);
} // namespace

PageView::PageView()
{
    setTouchEnabled(true);
}

PageView::~PageView() = default;

PageView* PageView::create()
{
    return initAutoreleased(new (std::nothrow) PageView());
}

Ref* PageView::createInstance()
{
    return PageView::create();
}

// Gives cloning an empty view; the properties and pages are filled in by copyClassProperties and
// copyClonedChildren.
Widget* PageView::createCloneInstance()
{
    return PageView::create();
}

bool PageView::init()
{
    if (!Layout::init())
        return false;
    // The neighbouring pages lie just outside the view's rectangle, so without clipping they would
    // be drawn beside the current one.
    setClippingEnabled(true);
    return true;
}

void PageView::onEnter()
{
    // The frame updates requested below drive update; without them a turn started by scrollToPage
    // would never move.
    Layout::onEnter();
    // A script engine that took the event over leaves the node not running.
    if (_running)
        scheduleUpdate();
}

// ---- pages --------------------------------------------------------------------------------------

void PageView::addPage(Layout* page)
{
    // A page may stand in the list only once, so null and repeated pages are ignored. A page is
    // both a child, to be drawn, and an entry of _pages, to be positioned.
    if (!page || _pages.contains(page))
        return;
    addChild(page);
    _pages.pushBack(page);
    if (_curPageIdx == -1)
        _curPageIdx = 0;
    _doLayoutDirty = true;
}

void PageView::insertPage(Layout* page, std::int64_t index)
{
    // Negative indexes are ignored, while an index at or past the end appends: with 3 pages, index
    // 9 puts the page at 3.
    if (index < 0 || !page || _pages.contains(page))
        return;
    if (index < static_cast<std::int64_t>(_pages.size())) {
        _pages.insert(static_cast<std::size_t>(index), page);
        addChild(page);
        if (_curPageIdx == -1)
            _curPageIdx = 0;
    } else {
        addPage(page);
    }
    _doLayoutDirty = true;
}

void PageView::addWidgetToPage(Widget* widget, std::int64_t pageIndex, bool forceCreate)
{
    if (!widget || pageIndex < 0)
        return;
    if (Layout* page = getPage(pageIndex)) {
        page->addChild(widget);
        return;
    }
    // A forced page is appended at the end whatever index was asked for: with 2 pages, pageIndex 7
    // puts the widget on a new page at index 2.
    if (!forceCreate)
        return;
    Layout* page = Layout::create();
    if (!page)
        return;
    page->setContentSize(_contentSize);
    page->addChild(widget);
    addPage(page);
}

// toIndex is the page's place in the finished list, because the page is taken out before it is put
// back. Moving 0 to 2 in A B C D gives B C D, then B C A D.
void PageView::transferPage(std::int64_t fromIndex, std::int64_t toIndex)
{
    const auto count = static_cast<std::int64_t>(_pages.size());
    if (fromIndex < 0 || fromIndex >= count || toIndex < 0 || toIndex >= count || fromIndex == toIndex)
        return;
    Layout* page = getPage(fromIndex);
    if (!page)
        return;
    // Erasing drops the list's hold on the page, so this reference carries it over to the insert.
    page->retain();
    _pages.erase(static_cast<std::size_t>(fromIndex));
    if (_curPageIdx >= static_cast<std::int64_t>(_pages.size()))
        _curPageIdx = static_cast<std::int64_t>(_pages.size()) - 1;
    _pages.insert(static_cast<std::size_t>(toIndex), page);
    page->release();
    if (_curPageIdx == -1)
        _curPageIdx = 0;
    _doLayoutDirty = true;
}

void PageView::removePage(Layout* page)
{
    if (!page)
        return;
    // The list keeps the page alive until it lets it go below.
    removeChild(page, true);
    _pages.eraseObject(page);
    const auto count = static_cast<std::int64_t>(_pages.size());
    // Keeps the index inside the shorter list: removing the last of 3 pages while it is current
    // moves the index from 2 to 1, and removing a sole page gives -1, the value for no page.
    if (_curPageIdx >= count)
        _curPageIdx = count - 1;
    _doLayoutDirty = true;
}

void PageView::removePageAtIndex(std::int64_t index)
{
    if (Layout* page = getPage(index))
        removePage(page);
}

void PageView::removeAllPages()
{
    // Walking a copy keeps the loop valid even if removing a child changes _pages.
    const Vector<Layout*> pages(_pages);
    for (Layout* page : pages)
        removeChild(page, true);
    _pages.clear();
    _curPageIdx = -1;
    // The edge pages are cleared as well, so that they do not go on naming pages that have left
    // the list.
    _firstPage = nullptr;
    _lastPage = nullptr;
}

Layout* PageView::getPage(std::int64_t index) const
{
    if (index < 0 || index >= static_cast<std::int64_t>(_pages.size()))
        return nullptr;
    return _pages.at(static_cast<std::size_t>(index));
}

// ---- layout ---------------------------------------------------------------------------------------

void PageView::onContentSizeChanged()
{
    Layout::onContentSizeChanged();
    // The far edge along the turning axis, right or top, where scrollPagesBy stops the last page
    // when moving left and the first page when moving down.
    _highBoundary = _direction == Direction::HORIZONTAL ? _contentSize.width : _contentSize.height;
    _doLayoutDirty = true;
}

void PageView::doLayout()
{
    if (!_doLayoutDirty)
        return;
    if (_pages.empty()) {
        _curPageIdx = -1;
    } else {
        const auto count = static_cast<std::int64_t>(_pages.size());
        // Brings an index of -1 or one past the end back to an existing page; the positions below
        // are counted from it.
        _curPageIdx = std::clamp<std::int64_t>(_curPageIdx, 0, count - 1);
        // The pages are about to be put at rest, so what is left of a running turn would push them
        // off again. A turn stopped here sends no turning event.
        _autoScrolling = false;
        for (std::int64_t i = 0; i < count; ++i) {
            // With a width of 300 and page 1 current, pages 0, 1 and 2 go to x = -300, 0 and 300.
            // Vertically the sign flips, since y grows upwards and later pages lie below.
            const float steps = static_cast<float>(i - _curPageIdx);
            Layout* page = _pages.at(static_cast<std::size_t>(i));
            if (_direction == Direction::HORIZONTAL)
                page->setPosition(Vec2(_contentSize.width * steps, 0.0f));
            else
                page->setPosition(Vec2(0.0f, -_contentSize.height * steps));
        }
        for (Layout* page : _pages)
            page->setContentSize(_contentSize);
    }
    _firstPage = _pages.empty() ? nullptr : _pages.front();
    _lastPage = _pages.empty() ? nullptr : _pages.back();
    _doLayoutDirty = false;
}

void PageView::refreshChildLayoutComponents()
{
    // Runs before the pages' own layout because it is doLayout that gives them their size.
    forceDoLayout();
    // A refresh may change the page list; walk a copy.
    const Vector<Layout*> pages(_pages);
    for (Layout* page : pages)
        Helper::doLayout(page);
}

// ---- moving and turning --------------------------------------------------------------------------

void PageView::movePages(const Vec2& offset)
{
    for (Layout* page : _pages)
        page->setPosition(page->getPosition() + offset);
}

// Returns true when the whole offset was applied, and false when there are no pages or the move
// was cut short at an edge. Only the edge for the latest drag direction is tested, also when
// update calls this.
bool PageView::scrollPagesBy(const Vec2& offset)
{
    if (_pages.empty()) {
        _firstPage = nullptr;
        _lastPage = nullptr;
        return false;
    }
    _firstPage = _pages.front();
    _lastPage = _pages.back();
    if (!_firstPage || !_lastPage)
        return false;
    switch (_touchMoveDirection) {
    case TouchDirection::LEFT:
        // With the edge at 300 and the last page's right side at 310, an offset of -20 would reach
        // 290 and open a gap, so the pages move by just -10.
        if (_lastPage->getRightBoundary() + offset.x <= _highBoundary) {
            movePages(Vec2(_highBoundary - _lastPage->getRightBoundary(), 0.0f));
            return false;
        }
        break;
    case TouchDirection::RIGHT:
        if (_firstPage->getLeftBoundary() + offset.x >= _lowBoundary) {
            movePages(Vec2(_lowBoundary - _firstPage->getLeftBoundary(), 0.0f));
            return false;
        }
        break;
    case TouchDirection::UP:
        if (_lastPage->getBottomBoundary() + offset.y >= _lowBoundary) {
            movePages(Vec2(0.0f, _lowBoundary - _lastPage->getBottomBoundary()));
            return false;
        }
        break;
    case TouchDirection::DOWN:
        if (_firstPage->getTopBoundary() + offset.y <= _highBoundary) {
            movePages(Vec2(0.0f, _highBoundary - _firstPage->getTopBoundary()));
            return false;
        }
        break;
    }
    movePages(offset);
    return true;
}

// Makes the page current at once, before it has arrived; an index without a page changes nothing.
// The distance is the page's position negated: a page at x = 120 has -120 to go, to the left.
void PageView::scrollToPage(std::int64_t index)
{
    Layout* page = getPage(index);
    if (!page)
        return;
    _curPageIdx = index;
    const Vec2& position = page->getPosition();
    if (_direction == Direction::HORIZONTAL) {
        _autoScrollDistance = -position.x;
        _autoScrollDirection = position.x >= 0.0f ? TouchDirection::LEFT : TouchDirection::RIGHT;
    } else if (_direction == Direction::VERTICAL) {
        _autoScrollDistance = -position.y;
        _autoScrollDirection = position.y >= 0.0f ? TouchDirection::UP : TouchDirection::DOWN;
    }
    // Speed grows with distance, so a turn lasts about kTurnSeconds however far it goes. At
    // distance zero the next update ends the scroll and still sends the event.
    _autoScrollSpeed = std::fabs(_autoScrollDistance) / kTurnSeconds;
    _autoScrolling = true;
}

void PageView::update(float dt)
{
    if (!_autoScrolling)
        return;
    float step = _autoScrollSpeed * dt;
    float move = 0.0f;
    switch (_autoScrollDirection) {
    case TouchDirection::LEFT:
    case TouchDirection::UP:
        // The signed distance climbs to zero, and the last step is cut to what remains so the page
        // lands exactly. From -120 with steps of 50 it goes to -70, then -20, then moves just 20.
        if (_autoScrollDistance + step >= 0.0f) {
            step = -_autoScrollDistance;
            _autoScrollDistance = 0.0f;
            _autoScrolling = false;
        } else {
            _autoScrollDistance += step;
        }
        move = -step;
        break;
    case TouchDirection::RIGHT:
    case TouchDirection::DOWN:
        // The mirror case: a positive distance shrinks to zero, and the pages move in the positive
        // direction.
        if (_autoScrollDistance - step <= 0.0f) {
            step = _autoScrollDistance;
            _autoScrollDistance = 0.0f;
            _autoScrolling = false;
        } else {
            _autoScrollDistance -= step;
        }
        move = step;
        break;
    }
    scrollPagesBy(_direction == Direction::HORIZONTAL ? Vec2(move, 0.0f) : Vec2(0.0f, move));
    // Sent after the final move, so listeners find the pages at rest. It also comes after a drag
    // that falls back to the same page.
    if (!_autoScrolling)
        notifyTurning();
}

// Jumps without a scroll or an event: the pages take their new places at the next doLayout.
void PageView::setCurPageIndex(std::int64_t index)
{
    if (!getPage(index))
        return;
    _curPageIdx = index;
    _doLayoutDirty = true;
}

void PageView::setCustomScrollThreshold(float threshold)
{
    // Compared directly with the current page's offset on release, so it is a distance in the
    // view's units and not a fraction of its size.
    _customScrollThreshold = threshold;
    _usingCustomScrollThreshold = true;
}

// ---- touch ----------------------------------------------------------------------------------------

bool PageView::handleTouchBegan(Touch* touch, Event* event)
{
    return Layout::handleTouchBegan(touch, event);
}

void PageView::handleTouchMoved(Touch* touch, Event* event)
{
    Layout::handleTouchMoved(touch, event);
    // While a child's touch is being passed in, interceptTouchEvent moves the pages; this test
    // keeps one motion from being applied twice.
    if (!_isInterceptTouch)
        handleTouchMove(touch);
}

void PageView::handleTouchEnded(Touch* touch, Event* event)
{
    Layout::handleTouchEnded(touch, event);
    if (!_isInterceptTouch)
        handleTouchRelease(touch);
    // Cleared only after the test above, so this release is still skipped when it was a child's,
    // and the next touch starts afresh.
    _isInterceptTouch = false;
}

void PageView::handleTouchCancelled(Touch* touch, Event* event)
{
    Layout::handleTouchCancelled(touch, event);
    if (!_isInterceptTouch)
        handleTouchRelease(touch);
    _isInterceptTouch = false;
}

void PageView::handleTouchMove(Touch* touch)
{
    if (!touch)
        return;
    // Only the step since the previous event counts, and only along the turning axis. A step of
    // zero keeps the earlier direction.
    const Vec2 d = touch->getLocation() - touch->getPreviousLocation();
    Vec2 offset;
    if (_direction == Direction::HORIZONTAL) {
        offset = Vec2(d.x, 0.0f);
        if (d.x < 0.0f)
            _touchMoveDirection = TouchDirection::LEFT;
        else if (d.x > 0.0f)
            _touchMoveDirection = TouchDirection::RIGHT;
    } else {
        offset = Vec2(0.0f, d.y);
        if (d.y > 0.0f)
            _touchMoveDirection = TouchDirection::UP;
        else if (d.y < 0.0f)
            _touchMoveDirection = TouchDirection::DOWN;
    }
    scrollPagesBy(offset);
}

// Chooses the page by how far the current one has been dragged from the origin. At width 300 the
// default threshold is 150: an offset of -160 turns to the next page, while -100 scrolls back.
void PageView::handleTouchRelease(Touch*)
{
    Layout* current = getPage(_curPageIdx);
    if (_pages.empty() || !current)
        return;
    const Vec2 position = current->getPosition();
    const bool horizontal = _direction == Direction::HORIZONTAL;
    const float value = horizontal ? position.x : position.y;
    float threshold = (horizontal ? _contentSize.width : _contentSize.height) * 0.5f;
    // Without a custom value, half the view's size is worked out afresh at each release, so it
    // follows resizing.
    if (!_usingCustomScrollThreshold)
        _customScrollThreshold = threshold;
    else
        threshold = _customScrollThreshold;
    const auto last = static_cast<std::int64_t>(_pages.size()) - 1;
    if (horizontal) {
        if (value <= -threshold) {
            if (_curPageIdx >= last)
                scrollPagesBy(Vec2(position.x, 0.0f));
            else
                scrollToPage(_curPageIdx + 1);
        } else if (value >= threshold) {
            if (_curPageIdx <= 0)
                scrollPagesBy(Vec2(position.x, 0.0f));
            else
                scrollToPage(_curPageIdx - 1);
        } else {
            scrollToPage(_curPageIdx);
        }
    } else if (_direction == Direction::VERTICAL) {
        // The signs are opposite to the horizontal case: dragging up gives a positive y and brings
        // in the next page from below.
        if (value >= threshold) {
            if (_curPageIdx >= last)
                scrollPagesBy(Vec2(0.0f, position.y));
            else
                scrollToPage(_curPageIdx + 1);
        } else if (value <= -threshold) {
            if (_curPageIdx <= 0)
                scrollPagesBy(Vec2(0.0f, position.y));
            else
                scrollToPage(_curPageIdx - 1);
        } else {
            scrollToPage(_curPageIdx);
        }
    }
}

void PageView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    if (!touch || !sender)
        return;
    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        _touchBeganPosition = location;
        _isInterceptTouch = true;
        break;
    case TouchEventType::MOVED: {
        // Travel is measured from where the touch began, but the pages move by the latest step
        // only. With a cancel offset of 5, two moves of 3 give travel 3, which is ignored, then 6,
        // which shifts the pages by 3.
        const Vec2 travel = sender->getTouchBeganPosition() - location;
        float offset = 0.0f;
        if (_direction == Direction::HORIZONTAL)
            offset = std::fabs(travel.x);
        else if (_direction == Direction::VERTICAL)
            offset = std::fabs(travel.y);
        _touchMovePosition = location;
        if (offset > _childFocusCancelOffset) {
            // Once the touch counts as a drag, the child stops looking pressed.
            sender->setHighlighted(false);
            handleTouchMove(touch);
        }
        break;
    }
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        _touchEndPosition = location;
        handleTouchRelease(touch);
        // A child that swallows touches keeps the end event from the view's own handlers, so the
        // flag is reset here. Otherwise it stays set until handleTouchEnded or
        // handleTouchCancelled has skipped its release and cleared it.
        if (sender->isSwallowTouches())
            _isInterceptTouch = false;
        break;
    }
}

// ---- events and copying ----------------------------------------------------------------------------

void PageView::addEventListenerPageView(Ref* target, SEL_PageViewEvent selector)
{
    // Both parts must be set for a call to happen, so passing null for either one turns this
    // listener off.
    _pageViewEventListener = target;
    _pageViewEventSelector = selector;
}

void PageView::notifyTurning()
{
    // A listener may drop the last outside reference to the view; this one keeps it alive until
    // all three kinds of listener have been called. Nothing may touch members after the release.
    retain();
    if (_pageViewEventListener && _pageViewEventSelector)
        (_pageViewEventListener->*_pageViewEventSelector)(this, EventType::TURNING);
    // The call goes through a local copy, so a listener that replaces the callback does not
    // destroy the function while it runs.
    if (ccPageViewCallback callback = _eventCallback)
        callback(this, EventType::TURNING);
    if (ccWidgetEventCallback callback = _ccEventCallback)
        callback(this, static_cast<int>(EventType::TURNING));
    release();
}

void PageView::copyClassProperties(Widget* source)
{
    auto* view = dynamic_cast<PageView*>(source);
    if (!view)
        return;
    // The current index is not among the values copied below: a clone starts at its first page,
    // which addPage makes current.
    Layout::copyClassProperties(source);
    _eventCallback = view->_eventCallback;
    _ccEventCallback = view->_ccEventCallback;
    _pageViewEventListener = view->_pageViewEventListener;
    _pageViewEventSelector = view->_pageViewEventSelector;
    _usingCustomScrollThreshold = view->_usingCustomScrollThreshold;
    _customScrollThreshold = view->_customScrollThreshold;
    _direction = view->_direction;
}

void PageView::copyClonedChildren(Widget* source)
{
    auto* view = dynamic_cast<PageView*>(source);
    if (!view)
        return;
    const Vector<Layout*> pages(view->_pages);
    for (Layout* page : pages) {
        // Going through addPage makes each copy both a child and a page, in the source's order. A
        // clone that is not a Layout is left out.
        if (auto* copy = dynamic_cast<Layout*>(page->clone()))
            addPage(copy);
    }
}

} // namespace ui
} // namespace e2d
