/*
 * Runs a one-finger selection over menu items and lays those items out. initWithArray() adds the
 * items and registers the touch listener; onTouchBegan() then picks an item and holds the camera,
 * onTouchMoved() shifts the highlight, and onTouchEnded() or onTouchCancelled() returns the state
 * to WAITING. These steps share the selected item, the state and the camera, and removing children
 * clears the selection in between, so later steps must allow for a null item. The layouts walk the
 * children in order and place them around the local origin.
 */
#include "2d/menus/Menu.h"

#include "2d/core/Camera.h"
#include "2d/core/Director.h"
#include "2d/menus/MenuItem.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/StringUtils.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "base/events/Touch.h"

#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace e2d {

namespace {

// max(old, value) truncated to an unsigned integer; a value that is not a
// number keeps the old one.
unsigned menuTruncatedMax(unsigned old, float value)
{
    if (std::isnan(value))
        return old;
    const float biggest = std::max(static_cast<float>(old), value);
    // Casting a float too large for unsigned is undefined, so such values stop at the maximum.
    // Otherwise the fraction is cut off: old 20 and value 32.7 give 32, while a negative value
    // leaves 20.
    if (biggest >= static_cast<float>(std::numeric_limits<unsigned>::max()))
        return std::numeric_limits<unsigned>::max();
    return static_cast<unsigned>(biggest);
}

} // namespace

Menu* Menu::create()
{
    return createWithArray(Vector<MenuItem*>());
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& items)
{
    return initAutoreleased(new (std::nothrow) Menu(), [&](Menu* made) { return made->initWithArray(items); });
}

Menu::~Menu()
{
    // Gives back the reference setSelectedCamera() took, if one is still held.
    if (_selectedWithCamera)
        _selectedWithCamera->release();
}

std::string Menu::getDescription() const
{
    return StringUtils::format("<Menu | Tag = %d>", _tag);
}

bool Menu::init()
{
    return initWithArray(Vector<MenuItem*>());
}

bool Menu::initWithArray(const Vector<MenuItem*>& items)
{
    if (!Layer::init())
        return false;
    _enabled = true;
    const Size size = Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    // With the anchor point ignored, the position places the local origin, so it lands at the
    // window's centre: (480, 320) for a 960 x 640 window. The alignment functions count on this
    // when they place items around (0, 0).
    setPosition(size.width / 2, size.height / 2);

    int z = 0;
    // Rising z orders keep the children in the order of the list, which hit-testing and the
    // layouts follow.
    for (MenuItem* item : items)
        addChild(item, z++);

    _selectedItem = nullptr;
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    auto* listener = EventListenerTouchOneByOne::createForwardingTo(this);
    // A touch that onTouchBegan() accepts is swallowed, so listeners further down the order do not
    // receive it.
    listener->setSwallowTouches(true);
    if (_eventDispatcher)
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void Menu::setSelectedCamera(Camera* camera)
{
    if (camera == _selectedWithCamera)
        return;
    // The new camera is retained before the old one is released, so that destroying the old one
    // cannot take the new one with it.
    if (camera)
        camera->retain();
    if (_selectedWithCamera)
        _selectedWithCamera->release();
    _selectedWithCamera = camera;
}

void Menu::removeChild(Node* child, bool cleanup)
{
    // The selected item is a plain pointer without a reference, so it is cleared before the base
    // class can destroy the child. The state stays as it is, and the rest of the touch runs with
    // no item selected.
    if (child && child == _selectedItem)
        _selectedItem = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup)
{
    _selectedItem = nullptr;
    Layer::removeAllChildrenWithCleanup(cleanup);
}

void Menu::onExit()
{
    // The highlight is taken off here because the touch will not be finished by this menu;
    // returning to WAITING lets it accept a touch when it enters a scene again.
    if (_state == State::TRACKING_TOUCH) {
        if (_selectedItem) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = State::WAITING;
    }
    setSelectedCamera(nullptr);
    Layer::onExit();
}

// --- touch -------------------------------------------------------------------

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/)
{
    Camera* camera = Camera::getVisitingCamera();
    if (_state != State::WAITING || !_visible || !_enabled || !camera)
        return false;
    // The menu's own flag says nothing about its parents, so a menu under a hidden ancestor has to
    // be found by walking up.
    for (Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible())
            return false;
    }
    // The item is looked up before the state changes, so a touch that hits nothing leaves the menu
    // WAITING and unclaimed by it.
    _selectedItem = getItemForTouch(touch, camera);
    if (!_selectedItem)
        return false;
    _state = State::TRACKING_TOUCH;
    setSelectedCamera(camera);
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/)
{
    // The camera kept from the start of the touch is used, not the one visiting now. Sliding off
    // every item gives null and clears the highlight; sliding onto another item moves it there,
    // and that item is the one activated on release.
    MenuItem* current = getItemForTouch(touch, _selectedWithCamera);
    if (current == _selectedItem)
        return;
    if (_selectedItem)
        _selectedItem->unselected();
    _selectedItem = current;
    if (_selectedItem)
        _selectedItem->selected();
}

void Menu::onTouchEnded(Touch* /*touch*/, Event* /*event*/)
{
    // An item's activation may remove or destroy the menu, or the item.
    retain();
    if (_selectedItem) {
        _selectedItem->unselected();
        // The selection is read again because unselected() can be overridden and may have led to
        // the item's removal. The local pointer and its reference then keep the item alive if
        // activation clears the selection.
        if (MenuItem* item = _selectedItem) {
            item->retain();
            item->activate();
            item->release();
        }
    }
    // The state changes only after activation, so a touch offered while the callback runs is
    // refused. If the callback took the menu off the scene, onExit() has already done this reset
    // and repeating it changes nothing.
    _state = State::WAITING;
    setSelectedCamera(nullptr);
    release();
}

void Menu::onTouchCancelled(Touch* /*touch*/, Event* /*event*/)
{
    // Cancelling removes the highlight without activating. The reference covers unselected(),
    // which an item kind may override, because members are still written after it.
    retain();
    if (_selectedItem)
        _selectedItem->unselected();
    _state = State::WAITING;
    release();
}

MenuItem* Menu::getItemForTouch(Touch* touch, const Camera* camera)
{
    if (!touch || !camera)
        return nullptr;
    const Vec2 point = touch->getLocation();
    for (Node* child : _children) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        const Size& size = item->getContentSize();
        // The box starts at (0, 0) because it is tested with the item's world-to-node transform,
        // in the item's own space; MenuItem::rect() would be in the parent's space. Where items
        // overlap, the first child wins.
        const Rect box(0.0f, 0.0f, size.width, size.height);
        if (screenPointHitsRect(point, camera, item->getWorldToNodeTransform(), box, nullptr))
            return item;
    }
    return nullptr;
}

// --- alignment ---------------------------------------------------------------

void Menu::alignItemsVertically()
{
    alignItemsVerticallyWithPadding(kDefaultPadding);
}

void Menu::alignItemsVerticallyWithPadding(float padding)
{
    if (_children.empty())
        return;
    // Starting at -padding cancels the one padding too many that the loop adds. Heights 40 and 20
    // with padding 5 give 65, so y starts at 32.5 and the centres land at 12.5 and -22.5. Placing
    // by centres relies on the centred anchor that initItem() sets.
    float height = -padding;
    for (Node* child : _children)
        height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2.0f;
    for (Node* child : _children) {
        const float itemHeight = child->getContentSize().height * child->getScaleY();
        child->setPosition(0.0f, y - itemHeight / 2.0f);
        y -= itemHeight + padding;
    }
}

void Menu::alignItemsHorizontally()
{
    alignItemsHorizontallyWithPadding(kDefaultPadding);
}

void Menu::alignItemsHorizontallyWithPadding(float padding)
{
    if (_children.empty())
        return;
    // The same sum along x, running left to right: widths 60 and 40 with padding 5 give 105, so x
    // starts at -52.5 and the centres land at -22.5 and 32.5.
    float width = -padding;
    for (Node* child : _children)
        width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.0f;
    for (Node* child : _children) {
        const float itemWidth = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + itemWidth / 2.0f, 0.0f);
        x += itemWidth + padding;
    }
}

// The layouts index the counts without a bounds check, so this test is what keeps them inside the
// array. An empty list passes for a menu without children.
bool Menu::countsFitChildren(const ValueVector& counts, const char* operation) const
{
    std::size_t total = 0;
    for (const Value& count : counts) {
        const int n = count.asInt();
        // This has to precede the cast below, where a negative count would wrap to a huge total.
        if (n <= 0) {
            log("Menu::%s: refused: a count of %d items (counts must be positive)", operation, n);
            return false;
        }
        total += static_cast<std::size_t>(n);
    }
    if (total != _children.size()) {
        log("Menu::%s: refused: the counts add up to %zu items, the menu has %zu", operation, total,
            static_cast<std::size_t>(_children.size()));
        return false;
    }
    return true;
}

void Menu::alignItemsInColumnsWithArray(const ValueVector& rows)
{
    if (!countsFitChildren(rows, "alignItemsInColumnsWithArray"))
        return;

    // Total height: each row is as high as its tallest item, 5 between rows.
    int height = -5;
    std::size_t row = 0;
    unsigned rowHeight = 0;
    int columnsOccupied = 0;
    for (Node* child : _children) {
        const int rowColumns = rows[row].asInt();
        rowHeight = menuTruncatedMax(rowHeight, child->getContentSize().height);
        ++columnsOccupied;
        if (columnsOccupied >= rowColumns) {
            height += static_cast<int>(rowHeight + 5);
            columnsOccupied = 0;
            rowHeight = 0;
            ++row;
        }
    }

    // The counts match the children exactly, so the first pass ended on a full row and
    // columnsOccupied is 0 again for this pass.
    const Size size = getContentSize();
    row = 0;
    rowHeight = 0;
    int rowColumns = 0;
    float w = 0.0f;
    float x = 0.0f;
    float y = static_cast<float>(height / 2);
    for (Node* child : _children) {
        if (rowColumns == 0) {
            rowColumns = rows[row].asInt();
            // One more gap than there are items spaces them evenly: two items in a width of 300
            // get w = 100 and sit at -50 and 50 once half the width is taken off.
            w = size.width / static_cast<float>(rowColumns + 1);
            x = w;
        }
        const float childHeight = child->getContentSize().height;
        rowHeight = menuTruncatedMax(rowHeight, childHeight);
        child->setPosition(x - size.width / 2.0f, y - childHeight / 2.0f);
        ++columnsOccupied;
        if (columnsOccupied >= rowColumns) {
            y -= static_cast<float>(rowHeight + 5);
            columnsOccupied = 0;
            rowColumns = 0;
            rowHeight = 0;
            ++row;
        }
        x += w;
    }
}

void Menu::alignItemsInRowsWithArray(const ValueVector& columns)
{
    if (!countsFitChildren(columns, "alignItemsInRowsWithArray"))
        return;

    // Per column: its widest item and its stacked height; 10 between
    // columns in the total width.
    std::vector<int> widths;
    std::vector<int> heights;
    int width = -10;
    int columnHeight = -5;
    std::size_t column = 0;
    unsigned columnWidth = 0;
    int rowsOccupied = 0;
    for (Node* child : _children) {
        const int columnRows = columns[column].asInt();
        const Size& childSize = child->getContentSize();
        columnWidth = menuTruncatedMax(columnWidth, childSize.width);
        columnHeight += static_cast<int>(childSize.height + 5);
        ++rowsOccupied;
        if (rowsOccupied >= columnRows) {
            widths.push_back(static_cast<int>(columnWidth));
            heights.push_back(columnHeight);
            width += static_cast<int>(columnWidth + 10);
            rowsOccupied = 0;
            columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }

    const Size size = getContentSize();
    column = 0;
    columnWidth = 0;
    int columnRows = 0;
    // Columns 60 and 40 wide total -10 + 70 + 50 = 110, so x starts at -55 and the first column is
    // centred at -55 + 30 = -25.
    float x = static_cast<float>(-(width / 2));
    float y = 0.0f;
    for (Node* child : _children) {
        // Zero marks the start of a column; it is set back to zero when the column is full.
        if (columnRows == 0) {
            columnRows = columns[column].asInt();
            y = static_cast<float>(heights[column]);
        }
        const Size& childSize = child->getContentSize();
        columnWidth = menuTruncatedMax(columnWidth, childSize.width);
        child->setPosition(x + static_cast<float>(widths[column] / 2), y - size.height / 2.0f);
        y -= childSize.height + 10.0f;
        ++rowsOccupied;
        if (rowsOccupied >= columnRows) {
            // The columns are placed 5 apart, while the total width counted 10.
            x += static_cast<float>(columnWidth + 5);
            rowsOccupied = 0;
            columnRows = 0;
            columnWidth = 0;
            ++column;
        }
    }
}

} // namespace e2d
