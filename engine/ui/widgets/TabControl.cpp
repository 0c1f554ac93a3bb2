/*
 * Shows one of several containers at a time and lines up their headers along one edge of the
 * control. A header's event or a setSelectTab call ends in handleTabSelected, which puts the old
 * tab in the background, brings the new one forward and reports the result. Placement is separate:
 * a change of size or dock side recomputes the header positions and one rectangle shared by all
 * containers, which is kept for tabs added later. _selectedItem points into _tabItems without
 * owning anything, so a tab that is removed must be cleared from it.
 */
#include "ui/widgets/TabControl.h"

#include "base/Log.h"
#include "base/RefMaking.h"
#include "ui/layout/Layout.h"
#include "ui/widgets/TabHeader.h"

#include <algorithm>
#include <new>

namespace e2d {
namespace ui {

TabControl::TabControl()
{
    setContentSize(Size(200, 200));
}

TabControl::~TabControl()
{
    // Headers may outlive the control: they must not call back into it.
    for (const auto& item : _tabItems) {
        item->header->_tabView = nullptr;
        item->header->_tabSelectedEvent = nullptr;
    }
}

TabControl* TabControl::create()
{
    return initAutoreleased(new (std::nothrow) TabControl());
}

void TabControl::onContentSizeChanged()
{
    placeHeaders(0);
    placeContainers();
}

// ---- tabs ----------------------------------------------------------------------------------------

void TabControl::insertTab(int index, TabHeader* header, Layout* container)
{
    const int count = static_cast<int>(_tabItems.size());
    // An index equal to the count is allowed and appends: with 3 tabs, 0 to 3 are valid.
    if (index < 0 || index > count || !header || !container) {
        log("TabControl::insertTab refused: index %d (count %d), header %p, container %p", index, count,
            static_cast<void*>(header), static_cast<void*>(container));
        return;
    }
    // The orders stack the control: containers at -3, headers at -2 and, through activateEntry,
    // the selected header at -1 above its neighbours.
    addProtectedChild(container, -3, -1);
    addProtectedChild(header, -2, -1);

    auto item = std::make_unique<TabItem>();
    item->header = header;
    item->container = container;
    // Taken before the pointer is moved into the list. The item lives on the heap, so this address
    // and _selectedItem stay valid when the list grows or shifts.
    TabItem* added = item.get();
    _tabItems.insert(_tabItems.begin() + index, std::move(item));
    header->_tabView = this;
    // The header now holds a plain pointer to this control, which is why removeTab and the
    // destructor clear the function again.
    header->_tabSelectedEvent = [this](int tab, TabHeader::EventType event) {
        handleTabSelected(tab, static_cast<int>(event));
    };

    // The first tab is selected at once and reported through the callback, before its header is
    // sized and placed below. Later tabs start in the background without a report.
    if (_tabItems.size() == 1)
        handleTabSelected(0, static_cast<int>(TabHeader::EventType::SELECTED));
    else
        deactivateEntry(added);

    header->setContentSize(Size(static_cast<float>(_headerWidth), static_cast<float>(_headerHeight)));
    header->setAnchorPoint(dockAnchor());
    // The two flags are opposites: when the control ignores the texture's size, the header must
    // not adapt to it. Equal values therefore mean that the header has to be switched.
    if (header->isIgnoreContentAdaptWithSize() == _ignoreHeaderTextureSize) {
        header->ignoreContentAdaptWithSize(!_ignoreHeaderTextureSize);
        fitHeaderSize(header);
    }

    // Tabs before the new one keep their places, so only those from index on are moved.
    placeHeaders(index);
    // A zero size means that the shared rectangle has not been worked out yet. Otherwise the new
    // container simply takes the stored one, and the others need no change.
    if (_containerSize.equals(Size::ZERO)) {
        placeContainers();
    } else {
        container->setPosition(_containerPosition);
        container->setContentSize(_containerSize);
    }
}

void TabControl::removeTab(int index)
{
    const int count = static_cast<int>(_tabItems.size());
    if (index < 0 || index >= count)
        return;
    // Ownership is taken out of the list before the erase, so the item's header and container can
    // still be reached until this method ends.
    std::unique_ptr<TabItem> item = std::move(_tabItems[static_cast<std::size_t>(index)]);
    _tabItems.erase(_tabItems.begin() + index);
    // No other tab takes over and no callback is made: after the selected tab is removed,
    // getSelectedTabIndex gives -1.
    if (item.get() == _selectedItem)
        _selectedItem = nullptr;
    // Cut before the header leaves the control, so a header kept alive elsewhere can no longer
    // call back into it.
    item->header->_tabSelectedEvent = nullptr;
    item->header->_tabView = nullptr;
    removeProtectedChild(item->header, true);
    removeProtectedChild(item->container, true);
    // The tabs after the removed one have moved up by one index and close the gap.
    placeHeaders(index);
}

TabHeader* TabControl::getTabHeader(int index) const
{
    if (index < 0 || index >= static_cast<int>(_tabItems.size()))
        return nullptr;
    return _tabItems[static_cast<std::size_t>(index)]->header;
}

Layout* TabControl::getTabContainer(int index) const
{
    if (index < 0 || index >= static_cast<int>(_tabItems.size()))
        return nullptr;
    return _tabItems[static_cast<std::size_t>(index)]->container;
}

int TabControl::indexOfTabHeader(const TabHeader* header) const
{
    for (std::size_t i = 0; i < _tabItems.size(); ++i) {
        if (_tabItems[i]->header == header)
            return static_cast<int>(i);
    }
    // setSelectTab passes this -1 on, so a header that is not listed, or null, ends up clearing
    // the selection.
    return -1;
}

int TabControl::getSelectedTabIndex() const
{
    for (std::size_t i = 0; i < _tabItems.size(); ++i) {
        // With nothing selected the pointer is null and matches no item, which leads to the -1
        // below.
        if (_tabItems[i].get() == _selectedItem)
            return static_cast<int>(i);
    }
    return -1;
}

// ---- selection --------------------------------------------------------------------------------------

void TabControl::activateEntry(TabItem* item)
{
    reorderProtectedChild(item->header, -1);
    // A zoom of 0.1 draws the selected header at 1.1 times its size; deactivateEntry sets it back
    // to 1.
    item->header->setScale(1.0f + _currentHeaderZoom);
    item->header->setSelected(true);
    item->container->setVisible(true);
    _reorderProtectedChildDirty = true;
}

void TabControl::deactivateEntry(TabItem* item)
{
    reorderProtectedChild(item->header, -2);
    item->header->setScale(1.0f);
    item->header->setSelected(false);
    item->container->setVisible(false);
    _reorderProtectedChildDirty = true;
}

void TabControl::handleTabSelected(int index, int event)
{
    const int count = static_cast<int>(_tabItems.size());
    const bool inRange = index >= 0 && index < count;
    if (event == static_cast<int>(TabHeader::EventType::SELECTED)) {
        // The old tab is put away before the new one is brought forward. If both are the same tab
        // it ends up active, which the opposite order would undo.
        if (_selectedItem)
            deactivateEntry(_selectedItem);
        // An index outside the list is not refused: it leaves no tab selected.
        _selectedItem = inRange ? _tabItems[static_cast<std::size_t>(index)].get() : nullptr;
        if (_selectedItem)
            activateEntry(_selectedItem);
    } else if (inRange && _tabItems[static_cast<std::size_t>(index)].get() == _selectedItem) {
        deactivateEntry(_selectedItem);
        _selectedItem = nullptr;
    }
    // Reported on each call, even if the selection is the same as before, with -1 when no tab is
    // selected. The local copy lets the callback replace itself while it runs.
    if (ccTabControlCallback callback = _tabChangedCallback)
        callback(getSelectedTabIndex(), EventType::SELECT_CHANGED);
}

void TabControl::setSelectTab(int index)
{
    handleTabSelected(index, static_cast<int>(TabHeader::EventType::SELECTED));
}

void TabControl::setSelectTab(TabHeader* header)
{
    // Choosing the selected header again does nothing and reports nothing, whereas the index form
    // runs the whole change and reports.
    if (_selectedItem && _selectedItem->header == header)
        return;
    handleTabSelected(indexOfTabHeader(header), static_cast<int>(TabHeader::EventType::SELECTED));
}

// ---- placement ------------------------------------------------------------------------------------

Vec2 TabControl::dockAnchor() const
{
    // The anchor lies on the side that faces the containers, for example the bottom middle of a
    // header at the top. A zoomed header thus grows away from the containers, and its inner edge
    // stays on their border.
    switch (_headerDockPlace) {
    case Dock::LEFT:
        return Vec2(1.0f, 0.5f);
    case Dock::BOTTOM:
        return Vec2(0.5f, 1.0f);
    case Dock::RIGHT:
        return Vec2(0.0f, 0.5f);
    default:
        return Vec2(0.5f, 0.0f);
    }
}

void TabControl::placeHeaders(int startIndex)
{
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    const auto hw = static_cast<float>(_headerWidth);
    const auto hh = static_cast<float>(_headerHeight);
    // A negative start is raised to 0 before it becomes unsigned, where it would turn into a huge
    // index and skip all headers.
    for (std::size_t i = static_cast<std::size_t>(std::max(startIndex, 0)); i < _tabItems.size(); ++i) {
        const auto k = static_cast<float>(i);
        Vec2 position;
        switch (_headerDockPlace) {
        case Dock::TOP:
            // Positions are those of the anchor from dockAnchor. In a 200 x 200 control with 50 x
            // 20 headers, header 1 stands at x 25 + 50 = 75 and y 200 - 20 = 180.
            position = Vec2(hw / 2.0f + hw * k, h - hh);
            break;
        case Dock::LEFT:
            // A side column runs downward from the top. With the same numbers, header 1 stands at
            // x 50 and y 200 - 10 - 20 = 170.
            position = Vec2(hw, h - hh / 2.0f - hh * k);
            break;
        case Dock::BOTTOM:
            position = Vec2(hw / 2.0f + hw * k, hh);
            break;
        case Dock::RIGHT:
            position = Vec2(w - hw, h - hh / 2.0f - hh * k);
            break;
        default:
            position = Vec2(hw / 2.0f, h - hh);
            break;
        }
        _tabItems[i]->header->setPosition(position);
    }
}

void TabControl::placeContainers()
{
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    const auto hw = static_cast<float>(_headerWidth);
    const auto hh = static_cast<float>(_headerHeight);
    // The containers get what the strip of headers leaves over. In a 200 x 200 control with
    // headers 20 high at the top, that is 200 x 180 from the lower left corner; at the bottom it
    // has the same size but starts at y 20.
    switch (_headerDockPlace) {
    case Dock::TOP:
        _containerPosition = Vec2(0.0f, 0.0f);
        _containerSize = Size(w, h - hh);
        break;
    case Dock::LEFT:
        _containerPosition = Vec2(hw, 0.0f);
        _containerSize = Size(w - hw, h);
        break;
    case Dock::BOTTOM:
        _containerPosition = Vec2(0.0f, hh);
        _containerSize = Size(w, h - hh);
        break;
    case Dock::RIGHT:
        _containerPosition = Vec2(0.0f, 0.0f);
        _containerSize = Size(w - hw, h);
        break;
    default:
        break;
    }
    for (const auto& item : _tabItems) {
        item->container->setPosition(_containerPosition);
        item->container->setContentSize(_containerSize);
    }
}

void TabControl::fitHeaderSize(TabHeader* header)
{
    // Without this flag the header keeps the size of its own texture, and only its renderers are
    // brought up to date.
    if (_ignoreHeaderTextureSize)
        header->setContentSize(Size(static_cast<float>(_headerWidth), static_cast<float>(_headerHeight)));
    header->refreshRendererScales();
}

// ---- settings -----------------------------------------------------------------------------------------

void TabControl::setHeaderWidth(float width)
{
    // The fraction is dropped: 50.9 is stored as 50, and setHeaderHeight does the same.
    _headerWidth = static_cast<int>(width);
    if (_headerDockPlace == Dock::TOP || _headerDockPlace == Dock::BOTTOM)
        placeHeaders(0);
    if (_headerDockPlace == Dock::LEFT || _headerDockPlace == Dock::RIGHT)
        placeContainers();
}

void TabControl::setHeaderHeight(float height)
{
    _headerHeight = static_cast<int>(height);
    if (_headerDockPlace == Dock::LEFT || _headerDockPlace == Dock::RIGHT)
        placeHeaders(0);
    if (_headerDockPlace == Dock::TOP || _headerDockPlace == Dock::BOTTOM)
        placeContainers();
}

void TabControl::setHeaderDockPlace(Dock dock)
{
    if (_headerDockPlace == dock)
        return;
    _headerDockPlace = dock;
    placeHeaders(0);
    placeContainers();
    // The positions just computed assume the anchor of the new side, so each header must get that
    // anchor as well or it would sit off the edge by part of its size.
    const Vec2 anchor = dockAnchor();
    for (const auto& item : _tabItems)
        item->header->setAnchorPoint(anchor);
}

void TabControl::setHeaderSelectedZoom(float zoom)
{
    if (_currentHeaderZoom == zoom)
        return;
    _currentHeaderZoom = zoom;
    // Only the selected header is drawn zoomed. The others pick up the new value from
    // activateEntry when their turn comes.
    if (_selectedItem)
        _selectedItem->header->setScale(1.0f + zoom);
}

void TabControl::ignoreHeadersTextureSize(bool ignore)
{
    if (_ignoreHeaderTextureSize == ignore)
        return;
    _ignoreHeaderTextureSize = ignore;
    for (const auto& item : _tabItems) {
        // Inverted on purpose: ignoring the texture's size in the control means that the header
        // follows the size it is given.
        item->header->ignoreContentAdaptWithSize(!ignore);
        fitHeaderSize(item->header);
    }
}

void TabControl::copyClassProperties(Widget* source)
{
    auto* control = dynamic_cast<TabControl*>(source);
    if (!control)
        return;
    // Settings and the callback are taken over here, but no tabs. The placement calls at the end
    // apply the new measures to the tabs this control already has and renew the container
    // rectangle for later ones.
    _headerWidth = control->_headerWidth;
    _headerHeight = control->_headerHeight;
    _headerDockPlace = control->_headerDockPlace;
    _currentHeaderZoom = control->_currentHeaderZoom;
    _ignoreHeaderTextureSize = control->_ignoreHeaderTextureSize;
    _tabChangedCallback = control->_tabChangedCallback;
    placeHeaders(0);
    placeContainers();
}

} // namespace ui
} // namespace e2d
