#pragma once
// A full-window layer whose children are menu items. It owns one swallowing
// one-by-one touch listener: the item under the finger is highlighted while
// the finger stays on it and activated when the finger lifts on it. The
// touch is hit-tested through the camera that is visiting while the
// dispatcher offers it (one offer per camera), and that camera keeps
// hit-testing the rest of the touch. One touch is tracked at a time.
//
// The alignment functions lay the items out in a line, rows or columns
// around the menu's position. Main thread only.

#include "2d/layers/Layer.h"
#include "base/Value.h"
#include "base/Vector.h"

#include <cstddef>

namespace e2d {

class Camera;
class MenuItem;

class Menu : public Layer {
public:
    static constexpr float kDefaultPadding = 5.0f;

    enum class State : int {
        WAITING = 0,
        TRACKING_TOUCH = 1,
    };

    // Menu::create(a, b, nullptr): the items up to the first null.
    static Menu* create();
    template <typename... More> static Menu* create(MenuItem* item, More... more)
    {
        Vector<MenuItem*> items;
        collect(items, item, more...);
        return createWithArray(items);
    }
    static Menu* createWithArray(const Vector<MenuItem*>& items);

    ~Menu() override;

    // "<Menu | Tag = %d>"
    std::string getDescription() const override;
    bool init() override;
    bool initWithArray(const Vector<MenuItem*>& items);

    // A disabled menu takes no new touch; one being tracked goes on.
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    // The first visible, enabled item (children order) whose box the
    // touch hits through the camera; null without a camera.
    virtual MenuItem* getItemForTouch(Touch* touch, const Camera* camera);

    State getState() const { return _state; }
    MenuItem* getSelectedItem() const { return _selectedItem; }

    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // rows[i] items in row i, rows top to bottom, each row spread across
    // the menu's width. Counts that are not positive or do not add up to
    // the number of children are refused with a log line.
    void alignItemsInColumnsWithArray(const ValueVector& rows);
    // columns[i] items in column i, columns left to right, each stacked
    // from the top. Counts are checked as above.
    void alignItemsInRowsWithArray(const ValueVector& columns);

    // Removing the highlighted item clears the selection.
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    using Layer::removeChild;
    // Leaving the scene drops a touch being tracked.
    void onExit() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    Menu() = default;

    static void collect(Vector<MenuItem*>&) {}
    template <typename... More> static void collect(Vector<MenuItem*>& items, MenuItem* item, More... more)
    {
        if (!item)
            return;
        items.pushBack(item);
        collect(items, more...);
    }
    template <typename... More> static void collect(Vector<MenuItem*>&, std::nullptr_t, More...) {}

    // Whether counts has one positive count per group that add up to the
    // number of children; logs the reason when not.
    bool countsFitChildren(const ValueVector& counts, const char* operation) const;
    void setSelectedCamera(Camera* camera);

    bool _enabled = false;
    State _state = State::WAITING;
    MenuItem* _selectedItem = nullptr;
    // Held while a touch is tracked, so the camera outlives the touch.
    Camera* _selectedWithCamera = nullptr;
};

} // namespace e2d
