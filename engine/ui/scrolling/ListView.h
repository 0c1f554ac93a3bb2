#pragma once
// A scroll view that stacks its widget children, the items, in one column
// (vertical) or one row (horizontal) of its inner container. Each item gets
// a linear layout parameter made from the list's gravity, item margin and
// paddings; the inner container is sized to the items. A touch on an item
// selects it, and magnetic scrolling can bring an item to rest at a chosen
// anchor of the view. Items can be cloned from a model widget. Main thread
// only.

#include "base/Vector.h"
#include "ui/scrolling/ScrollView.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace e2d {
namespace ui {

class ListView : public ScrollView {
public:
    // Vertical lists read the first three, horizontal lists the last three.
    enum class Gravity : std::int32_t {
        LEFT = 0,
        RIGHT = 1,
        CENTER_HORIZONTAL = 2,
        TOP = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
    };
    enum class MagneticType : std::int32_t {
        NONE = 0,
        CENTER = 1,
        BOTH_END = 2,
        LEFT = 3,
        RIGHT = 4,
        TOP = 5,
        BOTTOM = 6,
    };
    enum class EventType : std::int32_t {
        ON_SELECTED_ITEM_START = 0,
        ON_SELECTED_ITEM_END = 1,
    };
    using ccListViewCallback = std::function<void(Ref*, EventType)>;
    // A member function of a listener object, for callers that predate
    // callables.
    using SEL_ListViewEvent = void (Ref::*)(Ref*, EventType);

    // Autoreleased; null when init fails.
    static ListView* create();
    // The object-factory creator registered under "ListView".
    static Ref* createInstance();

    ~ListView() override;

    // --- node, widget, layout and scroll view overrides ---------------------------------
    std::string getDescription() const override { return "ListView"; }
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    bool init() override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void onContentSizeChanged() override;
    // Marks the items for arrangement at the next visit.
    void requestDoLayout() override;
    void doLayout() override;
    // VERTICAL and HORIZONTAL also set the item arrangement; values outside
    // the enumeration change nothing.
    void setDirection(Direction direction) override;
    void jumpToBottom() override;
    void jumpToTop() override;
    void jumpToLeft() override;
    void jumpToRight() override;
    void jumpToTopLeft() override;
    void jumpToTopRight() override;
    void jumpToBottomLeft() override;
    void jumpToBottomRight() override;
    void jumpToPercentVertical(float percent) override;
    void jumpToPercentHorizontal(float percent) override;
    void jumpToPercentBothDirection(const Vec2& percent) override;
    using ScrollView::addEventListener;

protected:
    Vec2 measureOutOfBoundary(const Vec2& addition) override;
    void beginAttenuatingAutoScroll(const Vec2& movement, const Vec2& initialVelocity) override;
    void processRelease(Touch* touch) override;

    // --- operations added by the list, in this order ------------------------------------
    virtual void itemListChanged();
    virtual void fitItemParameter(Widget* item);

public:
    // --- items ----------------------------------------------------------------------------
    // Null is ignored.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return _model; }
    // The default-item forms do nothing without a model.
    void pushBackDefaultItem();
    void insertDefaultItem(std::int64_t index);
    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, std::int64_t index);
    void removeItem(std::int64_t index);
    void removeLastItem();
    void removeAllItems();
    Widget* getItem(std::int64_t index) const;
    const Vector<Widget*>& getItems() const { return _items; }
    // -1 for null or an item not in the list.
    std::int64_t getIndex(Widget* item) const;

    // --- arrangement -------------------------------------------------------------------------
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    void setPadding(float left, float top, float right, float bottom);
    void setLeftPadding(float padding);
    void setTopPadding(float padding);
    void setRightPadding(float padding);
    void setBottomPadding(float padding);
    float getLeftPadding() const { return _leftPadding; }
    float getTopPadding() const { return _topPadding; }
    float getRightPadding() const { return _rightPadding; }
    float getBottomPadding() const { return _bottomPadding; }

    // --- scrolling to items ------------------------------------------------------------------
    // Negative durations are ignored.
    void setScrollDuration(float seconds);
    float getScrollDuration() const { return _scrollTime; }
    void setMagneticType(MagneticType type);
    MagneticType getMagneticType() const { return _magneticType; }
    void setMagneticAllowedOutOfBoundary(bool allowed) { _magneticAllowedOutOfBoundary = allowed; }
    bool getMagneticAllowedOutOfBoundary() const { return _magneticAllowedOutOfBoundary; }
    // The item whose anchor point lies nearest to `position` (inner
    // container space); assumes the items are ordered along the list.
    Widget* getClosestItemToPosition(const Vec2& position, const Vec2& itemAnchorPoint) const;
    // The same for a point of the view given as a fraction of its size.
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) const;
    Widget* getCenterItemInCurrentView() const;
    // Horizontal lists only (null otherwise).
    Widget* getLeftmostItemInCurrentView() const;
    Widget* getRightmostItemInCurrentView() const;
    // Vertical lists only (null otherwise).
    Widget* getTopmostItemInCurrentView() const;
    Widget* getBottommostItemInCurrentView() const;
    // Puts the item's anchor point at that fraction of the view; without
    // bouncing the content stays inside its edges.
    void jumpToItem(std::int64_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(std::int64_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(std::int64_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                      float timeInSec);

    // --- selection ---------------------------------------------------------------------------
    std::int64_t getCurSelectedIndex() const { return _curSelectedIndex; }
    // Valid indexes only; reports the selection end.
    void setCurSelectedIndex(std::int64_t index);
    void addEventListener(const ccListViewCallback& callback) { _eventCallback = callback; }
    void addEventListenerListView(Ref* target, SEL_ListViewEvent selector);

protected:
    ListView();

    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* source) override;
    void copyClonedChildren(Widget* source) override;

    void addItem(Node* child);
    void insertItem(Widget* item, std::int64_t index);
    void resizeInnerContainer();
    void snapToMagneticItem();
    Vec2 magneticAnchor(MagneticType type) const;
    Vec2 itemAnchorPosition(const Widget* item, const Vec2& anchor) const;
    Vec2 itemScrollDestination(const Vec2& positionRatioInView, const Widget* item, const Vec2& anchor) const;
    Widget* searchClosestItem(const Vec2& target, const Vec2& anchor, std::int64_t first, float firstDistance,
                              std::int64_t last, float lastDistance) const;
    void notifySelection(EventType type);
    // Every change of _items goes through these, so that the index below
    // follows.
    void appendItem(Widget* item);
    void insertItemAt(std::size_t index, Widget* item);
    void eraseItem(Widget* item);
    void clearItems();

    Widget* _model = nullptr;
    Vector<Widget*> _items;
    // Where each item first stands in _items: every push looks its item up,
    // which a walk of the list would make cost as much as the list is long.
    // Appends keep it; other changes leave it to be rebuilt at the next look-up.
    mutable std::unordered_map<const Widget*, std::size_t> _itemIndex;
    mutable bool _itemIndexStale = false;
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    MagneticType _magneticType = MagneticType::NONE;
    bool _magneticAllowedOutOfBoundary = true;
    float _itemsMargin = 0.0f;
    float _leftPadding = 0.0f;
    float _topPadding = 0.0f;
    float _rightPadding = 0.0f;
    float _bottomPadding = 0.0f;
    float _scrollTime = 1.0f;
    std::int64_t _curSelectedIndex = -1;
    bool _innerContainerDoLayoutDirty = true;
    Ref* _listViewEventListener = nullptr;
    SEL_ListViewEvent _listViewEventSelector = nullptr;
    ccListViewCallback _eventCallback;
};

} // namespace ui
} // namespace e2d
