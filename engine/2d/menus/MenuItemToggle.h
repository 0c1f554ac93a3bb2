#pragma once
// A menu item that shows one of its sub-items at a time; activation moves
// to the next sub-item (wrapping) before the callback runs, so the callback
// sees the new index. The sub-items are retained whether shown or not.
// Main thread only.

#include "2d/menus/MenuItem.h"
#include "base/Vector.h"

#include <cstdint>

namespace e2d {

class MenuItemToggle : public MenuItem {
public:
    // The index before the first successful selection.
    static constexpr std::uint32_t kNoSelection = 0xFFFFFFFFu;

    // No sub-items yet: add them with addSubItem, then setSelectedIndex(0).
    static MenuItemToggle* create();

    ~MenuItemToggle() override;

    bool initWithItem(MenuItem* item);

    // Shows sub-item i. The same index, an empty list, or an index past the
    // list (refused with a log line) changes nothing.
    void setSelectedIndex(std::uint32_t index);
    std::uint32_t getSelectedIndex() const { return _selectedIndex; }
    // Null while nothing is selected.
    MenuItem* getSelectedItem() const;
    void addSubItem(MenuItem* item);
    void setSubItems(const Vector<MenuItem*>& items);
    const Vector<MenuItem*>& getSubItems() const { return _subItems; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void cleanup() override;

protected:
    MenuItemToggle() = default;

    std::uint32_t _selectedIndex = 0;
    MenuItem* _selectedItem = nullptr;
    Vector<MenuItem*> _subItems;
};

} // namespace e2d
