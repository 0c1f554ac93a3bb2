/*
 * Cycles through a list of sub-items, attaching the current one as a child. setSelectedIndex swaps
 * that child and resizes the toggle to it; activate() steps the index through it before the base
 * activation. Highlighting is passed to the current sub-item, while enabling and cleanup go to the
 * whole list. A toggle created empty shows nothing until sub-items are added and one is chosen by
 * index or by activation.
 */
#include "2d/menus/MenuItemToggle.h"

#include "base/Log.h"

#include <new>

namespace e2d {

MenuItemToggle* MenuItemToggle::create()
{
    auto* item = new (std::nothrow) MenuItemToggle();
    if (!item)
        return nullptr;
    item->initWithItem(nullptr);
    item->autorelease();
    return item;
}

MenuItemToggle::~MenuItemToggle() = default;

bool MenuItemToggle::initWithItem(MenuItem* item)
{
    initItem(ccMenuCallback());
    if (item)
        _subItems.pushBack(item);
    // The member starts at 0, which setSelectedIndex(0) would take for the current index and
    // ignore.
    _selectedIndex = kNoSelection;
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemToggle::setSelectedIndex(std::uint32_t index)
{
    if (index == _selectedIndex || _subItems.empty())
        return;
    if (index >= _subItems.size()) {
        log("MenuItemToggle::setSelectedIndex: index %u refused: the toggle has %zu items", index,
            static_cast<size_t>(_subItems.size()));
        return;
    }
    _selectedIndex = index;
    // Detached without cleanup, since the sub-item stays in the list and may be shown again.
    if (_selectedItem)
        _selectedItem->removeFromParentAndCleanup(false);
    _selectedItem = _subItems.at(index);
    addChild(_selectedItem);
    const Size& size = _selectedItem->getContentSize();
    setContentSize(size);
    _selectedItem->setPosition(Vec2(size.width / 2, size.height / 2));
}

MenuItem* MenuItemToggle::getSelectedItem() const
{
    return _selectedIndex < _subItems.size() ? _subItems.at(_selectedIndex) : nullptr;
}

void MenuItemToggle::addSubItem(MenuItem* item)
{
    if (item)
        _subItems.pushBack(item);
}

void MenuItemToggle::setSubItems(const Vector<MenuItem*>& items)
{
    _subItems = items;
}

void MenuItemToggle::activate()
{
    if (_enabled && !_subItems.empty()) {
        const auto count = static_cast<std::uint32_t>(_subItems.size());
        // With three sub-items, index 2 gives 3 % 3 = 0. kNoSelection plus 1 overflows to 0, so
        // the first activation with nothing selected picks sub-item 0.
        setSelectedIndex((_selectedIndex + 1) % count);
    }
    MenuItem::activate();
}

void MenuItemToggle::selected()
{
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem())
        item->selected();
}

void MenuItemToggle::unselected()
{
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem())
        item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    MenuItem::setEnabled(enabled);
    for (MenuItem* item : _subItems)
        item->setEnabled(enabled);
}

void MenuItemToggle::cleanup()
{
    // Hidden sub-items are not children, so Node::cleanup alone would not reach them.
    for (MenuItem* item : _subItems)
        item->cleanup();
    Node::cleanup();
}

} // namespace e2d
