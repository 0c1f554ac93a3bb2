#pragma once
// A row (or column) of tab headers docked to one side, each with a content
// container filling the rest of the control. Exactly the selected tab's
// container shows, and its header is drawn raised and enlarged by the
// selected zoom. Headers and containers are the control's protected
// children; it owns the tab entries that pair them. Cloning gives a plain
// Widget. Main thread only.

#include "ui/core/Widget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace e2d {
namespace ui {

class Layout;
class TabHeader;

class TabControl : public Widget {
public:
    enum class Dock : std::int32_t {
        TOP = 0,
        LEFT = 1,
        BOTTOM = 2,
        RIGHT = 3,
    };
    enum class EventType : std::int32_t {
        SELECT_CHANGED = 0,
    };
    // (index of the selected header or -1, event)
    using ccTabControlCallback = std::function<void(int, EventType)>;

    // Autoreleased, 200 x 200; null when init fails.
    static TabControl* create();

    ~TabControl() override;

    std::string getDescription() const override { return "TabControl"; }
    void onContentSizeChanged() override;

    // index 0 .. count; null headers or containers and other indexes are
    // refused. The first tab is selected at once, later ones come
    // unselected.
    void insertTab(int index, TabHeader* header, Layout* container);
    // Removing the selected tab leaves no selection and reports nothing.
    void removeTab(int index);
    std::size_t getTabCount() const { return _tabItems.size(); }
    // Null outside 0 .. count - 1.
    TabHeader* getTabHeader(int index) const;
    Layout* getTabContainer(int index) const;
    int indexOfTabHeader(const TabHeader* header) const;
    int getSelectedTabIndex() const;
    // Selects (and reports) even when the tab is already selected.
    void setSelectTab(int index);
    // Only when the header is not the selected one.
    void setSelectTab(TabHeader* header);
    void setTabChangedEventListener(const ccTabControlCallback& callback) { _tabChangedCallback = callback; }

    // Sizes are whole points: fractions are cut off.
    void setHeaderWidth(float width);
    int getHeaderWidth() const { return _headerWidth; }
    void setHeaderHeight(float height);
    int getHeaderHeight() const { return _headerHeight; }
    void setHeaderDockPlace(Dock dock);
    Dock getHeaderDockPlace() const { return _headerDockPlace; }
    void setHeaderSelectedZoom(float zoom);
    float getHeaderSelectedZoom() const { return _currentHeaderZoom; }
    // Headers take the header width x height instead of their images' size.
    void ignoreHeadersTextureSize(bool ignore);
    bool isIgnoreHeadersTextureSize() const { return _ignoreHeaderTextureSize; }

protected:
    TabControl();

    void copyClassProperties(Widget* source) override;

private:
    struct TabItem {
        TabHeader* header = nullptr;
        Layout* container = nullptr;
    };

    void placeHeaders(int startIndex);
    void placeContainers();
    void activateEntry(TabItem* item);
    void deactivateEntry(TabItem* item);
    void handleTabSelected(int index, int event);
    Vec2 dockAnchor() const;
    void fitHeaderSize(TabHeader* header);

    ccTabControlCallback _tabChangedCallback;
    TabItem* _selectedItem = nullptr;
    int _headerHeight = 20;
    int _headerWidth = 50;
    Dock _headerDockPlace = Dock::TOP;
    Vec2 _containerPosition;
    Size _containerSize;
    float _currentHeaderZoom = 0.1f;
    bool _ignoreHeaderTextureSize = true;
    std::vector<std::unique_ptr<TabItem>> _tabItems;
};

} // namespace ui
} // namespace e2d
