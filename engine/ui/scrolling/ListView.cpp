/*
 * Arranges widgets in one row or column inside a scroll view, keeping _items in step with the
 * children of the inner container. Changes to items, margins or size only mark the layout as
 * pending; doLayout later gives the items their order and margins and resizes the inner container,
 * and the jump methods run it first because they need current positions. On top of those positions
 * sit a search for the item closest to a point, scrolling to an item, and magnets that make
 * scrolling stop with an item in a set place. Touches are traced back to an item, whose index is
 * stored before the listeners are told.
 */
#include "ui/scrolling/ListView.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "ui/layout/LinearLayoutParameter.h"

#include <cmath>
#include <new>

namespace e2d {
namespace ui {

namespace {

// Pairs the name "ListView" with createInstance, so the factory can build a list from its name
// alone.
const ObjectFactory::TInfo s_listViewType("ListView", &ListView::createInstance);

// The tolerance lets measureOutOfBoundary treat a tiny float remainder as no movement and use its
// stored result.
bool isZeroAddition(const Vec2& v)
{
    return std::fabs(v.x) <= 0.0001f && std::fabs(v.y) <= 0.0001f;
}

Vec2 sizeAsVec(const Size& size)
{
    return Vec2(size.width, size.height);
}

} // namespace

ListView::ListView()
{
    // interceptTouchEvent ignores touches for selection while _touchEnabled is off, so a new list
    // starts with it on.
    setTouchEnabled(true);
}

ListView::~ListView()
{
    // Gives back the reference that setItemModel took.
    if (_model) {
        _model->release();
        _model = nullptr;
    }
}

ListView* ListView::create()
{
    return initAutoreleased(new (std::nothrow) ListView());
}

Ref* ListView::createInstance()
{
    return ListView::create();
}

// Returns an empty list; copyClassProperties and copyClonedChildren carry over the settings and
// the items.
Widget* ListView::createCloneInstance()
{
    return ListView::create();
}

bool ListView::init()
{
    if (!ScrollView::init())
        return false;
    // Also selects the matching layout type, see setDirection.
    setDirection(Direction::VERTICAL);
    return true;
}

// ---- children are the items -----------------------------------------------------------------

void ListView::addChild(Node* child)
{
    if (child)
        addChild(child, child->getLocalZOrder(), child->getName());
}

void ListView::addChild(Node* child, int localZOrder)
{
    if (child)
        addChild(child, localZOrder, child->getName());
}

void ListView::addChild(Node* child, int localZOrder, int tag)
{
    // The base call comes first because addItem accepts a widget only once its parent is the inner
    // container.
    ScrollView::addChild(child, localZOrder, tag);
    addItem(child);
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name)
{
    ScrollView::addChild(child, localZOrder, name);
    addItem(child);
}

// Skips nodes that are not widgets, nodes that ended up outside the inner container, and widgets
// already listed. The last check keeps an item that insertItem has put at its index from being
// appended a second time.
void ListView::addItem(Node* child)
{
    auto* widget = dynamic_cast<Widget*>(child);
    if (!widget || widget->getParent() != _innerContainer || getIndex(widget) >= 0)
        return;
    appendItem(widget);
    itemListChanged();
}

void ListView::removeChild(Node* child, bool cleanup)
{
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        const std::int64_t index = getIndex(widget);
        if (index >= 0) {
            // Keeps the selection on the same widget. With index 3 selected, removing item 1 makes
            // it 2, removing item 3 clears it to -1, and removing item 5 leaves it alone.
            if (_curSelectedIndex != -1) {
                if (index < _curSelectedIndex)
                    --_curSelectedIndex;
                else if (index == _curSelectedIndex)
                    _curSelectedIndex = -1;
            }
            // The inner container still holds the widget until it is removed below.
            eraseItem(widget);
            itemListChanged();
        }
    }
    ScrollView::removeChild(child, cleanup);
    // Requested for any child, whether or not it was an item.
    requestDoLayout();
}

void ListView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup)
{
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    _curSelectedIndex = -1;
    clearItems();
    itemListChanged();
}

// The stored out-of-boundary amount depends on the sizes of the first and last items, so each
// change of the list makes it stale.
void ListView::itemListChanged()
{
    _outOfBoundaryAmountDirty = true;
}

// ---- items ------------------------------------------------------------------------------------

void ListView::setItemModel(Widget* model)
{
    // Null is ignored, so a model can be replaced but not taken away through this method.
    if (!model)
        return;
    assignRetained(_model, model);
}

void ListView::pushBackDefaultItem()
{
    if (!_model)
        return;
    Widget* item = _model->clone();
    if (!item)
        return;
    // The item has no index yet, so these margins are provisional. doLayout fits the item again
    // once it has its place in the list.
    fitItemParameter(item);
    addChild(item);
    requestDoLayout();
}

// Accepts 0 up to and including the item count, where the count itself means appending. The item
// must not be null; insertDefaultItem and insertCustomItem check that before calling.
void ListView::insertItem(Widget* item, std::int64_t index)
{
    if (index < 0 || index > static_cast<std::int64_t>(_items.size())) {
        log("ListView::insert refused: index %lld outside 0..%zu", static_cast<long long>(index), _items.size());
        return;
    }
    // An insertion at or before the selected item pushes it back by one: with 2 selected,
    // inserting at 2 makes it 3, while inserting at 3 changes nothing.
    if (_curSelectedIndex != -1 && index <= _curSelectedIndex)
        ++_curSelectedIndex;
    insertItemAt(static_cast<std::size_t>(index), item);
    itemListChanged();
    // Calls the base method directly, since the addChild of this class is the path that appends.
    // The item is already in _items by now, so addItem would skip it.
    ScrollView::addChild(item, item->getLocalZOrder(), item->getName());
    fitItemParameter(item);
    requestDoLayout();
}

void ListView::insertDefaultItem(std::int64_t index)
{
    if (!_model)
        return;
    if (Widget* item = _model->clone())
        insertItem(item, index);
}

void ListView::pushBackCustomItem(Widget* item)
{
    if (!item)
        return;
    fitItemParameter(item);
    addChild(item);
    requestDoLayout();
}

void ListView::insertCustomItem(Widget* item, std::int64_t index)
{
    if (item)
        insertItem(item, index);
}

void ListView::removeItem(std::int64_t index)
{
    // getItem returns null for an index out of range, which makes such a call do nothing.
    if (Widget* item = getItem(index))
        removeChild(item, true);
}

void ListView::removeLastItem()
{
    if (!_items.empty())
        removeChild(_items.back(), true);
}

void ListView::removeAllItems()
{
    removeAllChildren();
}

Widget* ListView::getItem(std::int64_t index) const
{
    // The index is signed so that -1, the value for no item, is rejected here and not turned into
    // a huge position.
    if (index < 0 || index >= static_cast<std::int64_t>(_items.size()))
        return nullptr;
    return _items.at(static_cast<std::size_t>(index));
}

// Looks the item up in a map from widget to position. Inserting and erasing shift later items, so
// they only mark the map stale, and the next lookup rebuilds it in one pass. A run of lookups
// between changes thus costs a single rebuild. Returns -1 for null or an unlisted widget.
std::int64_t ListView::getIndex(Widget* item) const
{
    if (!item)
        return -1;
    if (_itemIndexStale) {
        _itemIndex.clear();
        for (std::size_t i = 0; i < _items.size(); ++i)
            _itemIndex.emplace(_items.at(i), i); // keeps the first place of an item listed twice
        _itemIndexStale = false;
    }
    const auto found = _itemIndex.find(item);
    return found == _itemIndex.end() ? -1 : static_cast<std::int64_t>(found->second);
}

// Appending shifts no other item, so a current map can be extended in place. A stale one is left
// alone, as the rebuild will pick the item up.
void ListView::appendItem(Widget* item)
{
    _items.pushBack(item);
    if (!_itemIndexStale)
        _itemIndex.emplace(item, _items.size() - 1);
}

void ListView::insertItemAt(std::size_t index, Widget* item)
{
    _items.insert(index, item);
    _itemIndexStale = true;
}

void ListView::eraseItem(Widget* item)
{
    _items.eraseObject(item);
    _itemIndexStale = true;
}

void ListView::clearItems()
{
    _items.clear();
    _itemIndex.clear();
    // An empty map is correct for an empty list, so no rebuild is needed.
    _itemIndexStale = false;
}

// ---- arrangement -------------------------------------------------------------------------------

void ListView::setGravity(Gravity gravity)
{
    // Setting the same value again returns early and so causes no new layout; the margin and
    // padding setters do the same.
    if (_gravity == gravity)
        return;
    _gravity = gravity;
    requestDoLayout();
}

// The gap between neighbouring items. It enters both the item margins in fitItemParameter and the
// total in resizeInnerContainer, and the two have to agree.
void ListView::setItemsMargin(float margin)
{
    if (_itemsMargin == margin)
        return;
    _itemsMargin = margin;
    requestDoLayout();
}

void ListView::setPadding(float left, float top, float right, float bottom)
{
    if (_leftPadding == left && _topPadding == top && _rightPadding == right && _bottomPadding == bottom)
        return;
    _leftPadding = left;
    _topPadding = top;
    _rightPadding = right;
    _bottomPadding = bottom;
    requestDoLayout();
}

void ListView::setLeftPadding(float padding)
{
    if (_leftPadding == padding)
        return;
    _leftPadding = padding;
    requestDoLayout();
}

void ListView::setTopPadding(float padding)
{
    if (_topPadding == padding)
        return;
    _topPadding = padding;
    requestDoLayout();
}

void ListView::setRightPadding(float padding)
{
    if (_rightPadding == padding)
        return;
    _rightPadding = padding;
    requestDoLayout();
}

void ListView::setBottomPadding(float padding)
{
    if (_bottomPadding == padding)
        return;
    _bottomPadding = padding;
    requestDoLayout();
}

// NONE and BOTH reach the scroll view but keep the previous layout type, and resizeInnerContainer
// does nothing for them. A value outside the enum is refused altogether.
void ListView::setDirection(Direction direction)
{
    switch (direction) {
    case Direction::VERTICAL:
        setLayoutType(Type::VERTICAL);
        break;
    case Direction::HORIZONTAL:
        setLayoutType(Type::HORIZONTAL);
        break;
    case Direction::NONE:
    case Direction::BOTH:
        break;
    default:
        return;
    }
    ScrollView::setDirection(direction);
}

// Writes the list's gravity, padding and gap into the item's layout parameter according to its
// index. Going down, three items with top padding 5, gap 10 and bottom padding 7 get top margins
// 5, 10 and 10, and the last also a bottom margin of 7. That adds up to the 32 that
// resizeInnerContainer counts besides the items.
void ListView::fitItemParameter(Widget* item)
{
    if (!item)
        return;
    LayoutParameter* parameter = item->getLayoutParameter();
    const bool created = parameter == nullptr;
    if (created)
        parameter = LinearLayoutParameter::create();
    if (!parameter)
        return;
    // Null when the item brought another kind of parameter. Its gravity is then left alone, but
    // the margins are still set.
    auto* linear = dynamic_cast<LinearLayoutParameter*>(parameter);
    using LinearGravity = LinearLayoutParameter::LinearGravity;
    const std::int64_t k = getIndex(item);
    const std::int64_t n = static_cast<std::int64_t>(_items.size());
    switch (_direction) {
    case Direction::VERTICAL:
        if (linear) {
            if (_gravity == Gravity::LEFT)
                linear->setGravity(LinearGravity::LEFT);
            else if (_gravity == Gravity::RIGHT)
                linear->setGravity(LinearGravity::RIGHT);
            else if (_gravity == Gravity::CENTER_HORIZONTAL)
                linear->setGravity(LinearGravity::CENTER_HORIZONTAL);
        }
        // Tested before the last place, so a lone item gets the margins of a first item.
        if (k == 0)
            parameter->setMargin(Margin(_leftPadding, _topPadding, _rightPadding, 0.0f));
        else if (k == n - 1)
            parameter->setMargin(Margin(_leftPadding, _itemsMargin, _rightPadding, _bottomPadding));
        else
            parameter->setMargin(Margin(_leftPadding, _itemsMargin, _rightPadding, 0.0f));
        break;
    case Direction::HORIZONTAL:
        if (linear) {
            if (_gravity == Gravity::TOP)
                linear->setGravity(LinearGravity::TOP);
            else if (_gravity == Gravity::BOTTOM)
                linear->setGravity(LinearGravity::BOTTOM);
            else if (_gravity == Gravity::CENTER_VERTICAL)
                linear->setGravity(LinearGravity::CENTER_VERTICAL);
        }
        if (k == 0)
            parameter->setMargin(Margin(_leftPadding, _topPadding, 0.0f, _bottomPadding));
        else if (k == n - 1)
            parameter->setMargin(Margin(_itemsMargin, _topPadding, _rightPadding, _bottomPadding));
        else
            parameter->setMargin(Margin(_itemsMargin, _topPadding, 0.0f, _bottomPadding));
        break;
    default:
        break;
    }
    // A parameter the item already had was changed in place; only a new one needs attaching.
    if (created)
        item->setLayoutParameter(parameter);
}

// Only sets a mark, so a series of changes costs one layout when doLayout next runs.
void ListView::requestDoLayout()
{
    _innerContainerDoLayoutDirty = true;
}

// Does nothing more than clear _doLayoutDirty unless a layout was requested, so callers that need
// current positions can call it freely.
void ListView::doLayout()
{
    _doLayoutDirty = false;
    if (!_innerContainerDoLayoutDirty)
        return;
    for (std::size_t i = 0; i < _items.size(); ++i) {
        Widget* item = _items.at(i);
        // An inserted item joins the children last, whatever its index. Setting the z order to the
        // index brings the order of the children back in line with the list.
        item->setLocalZOrder(static_cast<int>(i));
        fitItemParameter(item);
    }
    // The container gets its new size before it arranges its children inside it.
    resizeInnerContainer();
    if (_innerContainer)
        _innerContainer->forceDoLayout();
    // Cleared at the end, so a request raised by the steps above does not cause another round.
    _innerContainerDoLayoutDirty = false;
}

// Along the scroll direction the container takes both paddings, the gaps and the item sizes;
// across it, the size of the view. Three items 40 high with paddings 5 and 7 and a gap of 10 give
// 12 + 20 + 120 = 152.
void ListView::resizeInnerContainer()
{
    const std::size_t n = _items.size();
    // n is unsigned, so n - 1 would wrap to a huge number for an empty list.
    const float gaps = n > 1 ? _itemsMargin * static_cast<float>(n - 1) : 0.0f;
    if (_direction == Direction::VERTICAL) {
        float height = _topPadding + _bottomPadding + gaps;
        for (Widget* item : _items)
            height += item->getContentSize().height;
        setInnerContainerSize(Size(_contentSize.width, height));
    } else if (_direction == Direction::HORIZONTAL) {
        float width = _leftPadding + _rightPadding + gaps;
        for (Widget* item : _items)
            width += item->getContentSize().width;
        setInnerContainerSize(Size(width, _contentSize.height));
    }
}

void ListView::onContentSizeChanged()
{
    ScrollView::onContentSizeChanged();
    // The inner container takes its cross size from the view, so a resized view needs a new
    // layout.
    requestDoLayout();
}

// ---- jumps lay the items out first ----------------------------------------------------------------

void ListView::jumpToBottom()
{
    // The end of the scroll range depends on the size of the inner container. Without this call, a
    // jump right after adding items would be worked out from the size before they were added.
    doLayout();
    ScrollView::jumpToBottom();
}

void ListView::jumpToTop()
{
    doLayout();
    ScrollView::jumpToTop();
}

void ListView::jumpToLeft()
{
    doLayout();
    ScrollView::jumpToLeft();
}

void ListView::jumpToRight()
{
    doLayout();
    ScrollView::jumpToRight();
}

void ListView::jumpToTopLeft()
{
    doLayout();
    ScrollView::jumpToTopLeft();
}

void ListView::jumpToTopRight()
{
    doLayout();
    ScrollView::jumpToTopRight();
}

void ListView::jumpToBottomLeft()
{
    doLayout();
    ScrollView::jumpToBottomLeft();
}

void ListView::jumpToBottomRight()
{
    doLayout();
    ScrollView::jumpToBottomRight();
}

void ListView::jumpToPercentVertical(float percent)
{
    // A percentage is taken of the scroll range, so the pending layout must be done first here
    // too.
    doLayout();
    ScrollView::jumpToPercentVertical(percent);
}

void ListView::jumpToPercentHorizontal(float percent)
{
    doLayout();
    ScrollView::jumpToPercentHorizontal(percent);
}

void ListView::jumpToPercentBothDirection(const Vec2& percent)
{
    doLayout();
    ScrollView::jumpToPercentBothDirection(percent);
}

// ---- finding and showing items -----------------------------------------------------------------

Vec2 ListView::itemAnchorPosition(const Widget* item, const Vec2& anchor) const
{
    // The result is in inner container coordinates. An item with left 0, bottom 100 and size 80 by
    // 40 gives (40, 140) for the anchor (0.5, 1).
    const Size& size = item->getContentSize();
    return Vec2(item->getLeftBoundary() + size.width * anchor.x, item->getBottomBoundary() + size.height * anchor.y);
}

// Returns the inner container position that brings the item's anchor to the given point of the
// view. In a view of 200 by 300, ratio (0.5, 0.5) is (100, 150); an anchor at (100, 400) then
// needs the container at (0, -250).
Vec2 ListView::itemScrollDestination(const Vec2& positionRatioInView, const Widget* item, const Vec2& anchor) const
{
    const Vec2 inView(_contentSize.width * positionRatioInView.x, _contentSize.height * positionRatioInView.y);
    return inView - itemAnchorPosition(item, anchor);
}

// Halves the range towards the end that is closer to the target, which relies on the items lying
// in list order along one axis. With anchors at 0, 10, 20, 30, 40 and target 32, the range goes
// from 0..4 to 2..4 and 3..4, and item 3 wins with distance 2 against 8. Each distance passed in
// must belong to its index, and on a tie the earlier item is taken.
Widget* ListView::searchClosestItem(const Vec2& target, const Vec2& anchor, std::int64_t first, float firstDistance,
                                    std::int64_t last, float lastDistance) const
{
    for (;;) {
        if (first == last)
            return _items.at(static_cast<std::size_t>(first));
        if (last - first == 1)
            return _items.at(static_cast<std::size_t>(firstDistance <= lastDistance ? first : last));
        const std::int64_t mid = (first + last) / 2;
        const float midDistance = target.distance(itemAnchorPosition(_items.at(static_cast<std::size_t>(mid)), anchor));
        if (firstDistance <= lastDistance) {
            last = mid;
            lastDistance = midDistance;
        } else {
            first = mid;
            firstDistance = midDistance;
        }
    }
}

// Compares the items where they currently stand; it does not run a pending layout.
Widget* ListView::getClosestItemToPosition(const Vec2& position, const Vec2& itemAnchorPoint) const
{
    if (_items.empty())
        return nullptr;
    const std::int64_t last = static_cast<std::int64_t>(_items.size()) - 1;
    const float firstDistance = position.distance(itemAnchorPosition(_items.front(), itemAnchorPoint));
    const float lastDistance = position.distance(itemAnchorPosition(_items.back(), itemAnchorPoint));
    return searchClosestItem(position, itemAnchorPoint, 0, firstDistance, last, lastDistance);
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView,
                                                        const Vec2& itemAnchorPoint) const
{
    // Subtracting the container position turns a point of the view into container coordinates:
    // with the container at y -250 and the middle of a view 300 high, the target is 250 + 150 =
    // 400.
    const Vec2 target = -getInnerContainerPosition() +
                        Vec2(_contentSize.width * positionRatioInView.x, _contentSize.height * positionRatioInView.y);
    return getClosestItemToPosition(target, itemAnchorPoint);
}

Widget* ListView::getCenterItemInCurrentView() const
{
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getLeftmostItemInCurrentView() const
{
    if (_direction != Direction::HORIZONTAL)
        return nullptr;
    // The left edge of the view is compared with the centres of the items, so an item mostly
    // scrolled out on the left can lose to its neighbour. The three methods below work the same
    // way for their edges.
    return getClosestItemToPositionInCurrentView(Vec2(0.0f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getRightmostItemInCurrentView() const
{
    if (_direction != Direction::HORIZONTAL)
        return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(1.0f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getTopmostItemInCurrentView() const
{
    if (_direction != Direction::VERTICAL)
        return nullptr;
    // y grows upwards, so ratio 1 is the top edge of the view and 0 the bottom.
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 1.0f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getBottommostItemInCurrentView() const
{
    if (_direction != Direction::VERTICAL)
        return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.5f));
}

void ListView::jumpToItem(std::int64_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint)
{
    Widget* item = getItem(itemIndex);
    if (!item)
        return;
    // Must precede the calculation below, which reads the item's position.
    doLayout();
    Vec2 destination = itemScrollDestination(positionRatioInView, item, itemAnchorPoint);
    // measureOutOfBoundary takes the movement from the current position and returns the correction
    // to add, so without bouncing the jump ends at the edge and not beyond it.
    if (!_bounceEnabled)
        destination = destination + measureOutOfBoundary(destination - getInnerContainerPosition());
    // Stops a running auto scroll, which would otherwise go on moving the container away from the
    // new position.
    _autoScrolling = false;
    setInnerContainerPosition(destination);
    updateScrollBars(measureOutOfBoundary(Vec2::ZERO));
}

void ListView::scrollToItem(std::int64_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint)
{
    scrollToItem(itemIndex, positionRatioInView, itemAnchorPoint, _scrollTime);
}

void ListView::scrollToItem(std::int64_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                            float timeInSec)
{
    Widget* item = getItem(itemIndex);
    if (!item)
        return;
    beginAutoScrollTo(itemScrollDestination(positionRatioInView, item, itemAnchorPoint), timeInSec, true);
}

void ListView::setScrollDuration(float seconds)
{
    // Zero is accepted; a negative time leaves the old one in place.
    if (seconds >= 0.0f)
        _scrollTime = seconds;
}

// ---- magnets -------------------------------------------------------------------------------------

void ListView::setMagneticType(MagneticType type)
{
    _magneticType = type;
    // The widened edges in measureOutOfBoundary depend on the magnet type, so the stored amount no
    // longer holds.
    _outOfBoundaryAmountDirty = true;
    snapToMagneticItem();
}

// The same anchor is used for the view and for the item: CENTER brings the centre of an item to
// the centre of the view. BOTH_END gives the top left corner, which is the start of the list in
// either direction. Both callers rule out NONE beforehand.
Vec2 ListView::magneticAnchor(MagneticType type) const
{
    switch (type) {
    case MagneticType::CENTER:
        return Vec2(0.5f, 0.5f);
    case MagneticType::BOTH_END:
        return Vec2(0.0f, 1.0f);
    case MagneticType::LEFT:
        return Vec2(0.0f, 0.5f);
    case MagneticType::RIGHT:
        return Vec2(1.0f, 0.5f);
    case MagneticType::TOP:
        return Vec2(0.5f, 1.0f);
    case MagneticType::BOTTOM:
        return Vec2(0.5f, 0.0f);
    default:
        return Vec2::ZERO;
    }
}

void ListView::snapToMagneticItem()
{
    if (_items.empty() || _magneticType == MagneticType::NONE)
        return;
    const Vec2 anchor = magneticAnchor(_magneticType);
    // The magnet point of the view in container coordinates, so that it can be compared with the
    // item anchors.
    const Vec2 target =
        Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y) - getInnerContainerPosition();
    if (Widget* item = getClosestItemToPosition(target, anchor))
        scrollToItem(getIndex(item), anchor, anchor, _scrollTime);
}

void ListView::processRelease(Touch* touch)
{
    ScrollView::processRelease(touch);
    // If the release started an auto scroll, snapping now would replace that movement.
    if (!_autoScrolling)
        snapToMagneticItem();
}

// Bends the end of a coasting movement so that it stops with an item at the magnet. Only the
// distance changes; the initial velocity is passed on as it came.
void ListView::beginAttenuatingAutoScroll(const Vec2& movement, const Vec2& initialVelocity)
{
    Vec2 delta = movement;
    if (!_items.empty() && _magneticType != MagneticType::NONE) {
        delta = flattenByDirection(delta);
        // A movement that would end out of bounds keeps its length and is left to the scroll view.
        if (measureOutOfBoundary(delta) == Vec2::ZERO) {
            Vec2 anchor;
            if (_magneticType == MagneticType::BOTH_END) {
                // The magnet is the end the list is moving towards. A positive y moves the content
                // up and nears its bottom, so bottom edges are aligned; a positive x nears the
                // left end.
                if (_direction == Direction::VERTICAL)
                    anchor = delta.y > 0.0f ? Vec2(0.5f, 0.0f) : Vec2(0.5f, 1.0f);
                else if (_direction == Direction::HORIZONTAL)
                    anchor = delta.x > 0.0f ? Vec2(0.0f, 0.5f) : Vec2(1.0f, 0.5f);
                else
                    anchor = Vec2(0.0f, 1.0f);
            } else {
                anchor = magneticAnchor(_magneticType);
            }
            const Vec2 magnet =
                Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y) - getInnerContainerPosition();
            // After moving by delta, the container point under the magnet is magnet - delta. With
            // the magnet at y 400 and a delta of -120 that is 520; if the closest anchor is at
            // 500, delta becomes -100.
            if (Widget* item = getClosestItemToPosition(magnet - delta, anchor))
                delta = magnet - itemAnchorPosition(item, anchor);
        }
    }
    ScrollView::beginAttenuatingAutoScroll(delta, initialVelocity);
}

// Returns the correction that would bring the content back within its limits after moving by
// addition, or zero if it stays inside. Moving 12 past the left edge gives x -12.
Vec2 ListView::measureOutOfBoundary(const Vec2& addition)
{
    if (!_magneticAllowedOutOfBoundary || _items.empty() || _magneticType == MagneticType::NONE ||
        _magneticType == MagneticType::BOTH_END || !_innerContainer)
        return ScrollView::measureOutOfBoundary(addition);
    const bool zero = isZeroAddition(addition);
    // Only the result for no movement is stored, as any other depends on the argument.
    if (zero && !_outOfBoundaryAmountDirty)
        return _outOfBoundaryAmount;

    // Widen the edges so the first and last items can reach the magnet.
    const Vec2 view = sizeAsVec(_contentSize);
    // first widens the left and top limits, where the list begins, and last the right and bottom
    // ones. In a view 300 high with CENTER and a first item 40 high, first.y is 130, so the top of
    // the content may come down 130 and put that item in the middle.
    const Vec2 firstSize = sizeAsVec(_items.front()->getContentSize());
    const Vec2 lastSize = sizeAsVec(_items.back()->getContentSize());
    Vec2 first, last;
    switch (_magneticType) {
    case MagneticType::CENTER:
        first = (view - firstSize) * 0.5f;
        last = (view - lastSize) * 0.5f;
        break;
    case MagneticType::LEFT:
    case MagneticType::TOP:
        last = view - lastSize;
        break;
    case MagneticType::RIGHT:
    case MagneticType::BOTTOM:
        first = view - firstSize;
        break;
    default:
        break;
    }
    const float leftEdge = _leftBoundary + first.x;
    const float rightEdge = _rightBoundary - last.x;
    const float topEdge = _topBoundary - first.y;
    const float bottomEdge = _bottomBoundary + last.y;

    const float left = _innerContainer->getLeftBoundary() + addition.x;
    const float right = _innerContainer->getRightBoundary() + addition.x;
    const float top = _innerContainer->getTopBoundary() + addition.y;
    const float bottom = _innerContainer->getBottomBoundary() + addition.y;
    Vec2 amount;
    if (left > leftEdge)
        amount.x = leftEdge - left;
    else if (right < rightEdge)
        amount.x = rightEdge - right;
    if (top < topEdge)
        amount.y = topEdge - top;
    else if (bottom > bottomEdge)
        amount.y = bottomEdge - bottom;
    if (zero) {
        _outOfBoundaryAmount = amount;
        _outOfBoundaryAmountDirty = false;
    }
    return amount;
}

// ---- selection ---------------------------------------------------------------------------------------

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    // The scroll view handles every event, including the moves that are skipped for selection.
    ScrollView::interceptTouchEvent(event, sender, touch);
    if (!_touchEnabled || event == TouchEventType::MOVED || !sender)
        return;
    // The sender may be nested deep inside an item, such as a button in a row. Climbing to the
    // direct child of the inner container finds the item itself; if the climb ends without one,
    // the selection stays as it was.
    for (Widget* widget = sender; widget; widget = dynamic_cast<Widget*>(widget->getParent())) {
        if (widget->getParent() == _innerContainer) {
            _curSelectedIndex = getIndex(widget);
            break;
        }
    }
    // Listeners hear only of senders that are highlighted. Any event that gets here and is not
    // BEGAN is reported as the end of the selection.
    if (sender->isHighlighted())
        notifySelection(event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START
                                                       : EventType::ON_SELECTED_ITEM_END);
}

void ListView::setCurSelectedIndex(std::int64_t index)
{
    // An index without an item is ignored, so -1 cannot be used to clear the selection.
    if (!getItem(index))
        return;
    _curSelectedIndex = index;
    notifySelection(EventType::ON_SELECTED_ITEM_END);
}

void ListView::addEventListenerListView(Ref* target, SEL_ListViewEvent selector)
{
    // The target is not retained here, so it has to outlive the list or be replaced before it
    // goes.
    _listViewEventListener = target;
    _listViewEventSelector = selector;
}

void ListView::notifySelection(EventType type)
{
    // A listener may drop the last reference to this list. Holding one until the end keeps the
    // members valid for the calls that follow.
    retain();
    if (_listViewEventListener && _listViewEventSelector)
        (_listViewEventListener->*_listViewEventSelector)(this, type);
    // The callback is copied before the call, so a handler that replaces _eventCallback does not
    // destroy the function it is running in.
    if (ccListViewCallback callback = _eventCallback)
        callback(this, type);
    if (ccWidgetEventCallback callback = _ccEventCallback)
        callback(this, static_cast<int>(type));
    release();
}

// ---- copying -----------------------------------------------------------------------------------------

void ListView::copyClassProperties(Widget* source)
{
    auto* list = dynamic_cast<ListView*>(source);
    if (!list)
        return;
    ScrollView::copyClassProperties(source);
    // The model is shared and not cloned: both lists hold a reference to the same widget.
    setItemModel(list->_model);
    setItemsMargin(list->_itemsMargin);
    setGravity(list->_gravity);
    _listViewEventListener = list->_listViewEventListener;
    _listViewEventSelector = list->_listViewEventSelector;
    _eventCallback = list->_eventCallback;
}

void ListView::copyClonedChildren(Widget* source)
{
    auto* list = dynamic_cast<ListView*>(source);
    if (!list)
        return;
    // Iterates over a copy of the list, so changes to the source's items during cloning cannot
    // disturb the loop.
    const Vector<Widget*> items(list->_items);
    for (Widget* item : items) {
        Widget* copy = item->clone();
        if (!copy)
            continue;
        fitItemParameter(copy);
        // Appends, so the copies keep the order of the source; an item that fails to clone is left
        // out and the later ones move up.
        addChild(copy);
        requestDoLayout();
    }
}

} // namespace ui
} // namespace e2d
