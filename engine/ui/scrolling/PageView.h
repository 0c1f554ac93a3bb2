#pragma once
// A Layout that shows one page of an ordered list of pages at a time and
// turns pages under the finger: a drag moves the pages along, and the
// release turns to the next or previous page when the current one moved
// past a threshold (half the view, or a custom one), else back. A turn
// runs at constant speed for 0.2 s and reports TURNING at its end. Pages
// are Layouts; any widget can go on a page. Main thread only.

#include "base/Vector.h"
#include "ui/layout/Layout.h"

#include <cstdint>
#include <functional>

namespace e2d {
namespace ui {

class PageView : public Layout {
public:
    enum class Direction : std::int32_t {
        HORIZONTAL = 0,
        VERTICAL = 1,
    };
    // Which way the last finger move (or the running turn) goes.
    enum class TouchDirection : std::int32_t {
        LEFT = 0,
        RIGHT = 1,
        UP = 2,
        DOWN = 3,
    };
    enum class EventType : std::int32_t {
        TURNING = 0,
    };
    using ccPageViewCallback = std::function<void(Ref*, EventType)>;
    // A member function of a listener object, for callers that predate
    // callables.
    using SEL_PageViewEvent = void (Ref::*)(Ref*, EventType);

    // How long a turn lasts, in seconds.
    static constexpr float kTurnSeconds = 0.2f;

    // Autoreleased; null when init fails.
    static PageView* create();
    // The object-factory creator registered under "PageView".
    static Ref* createInstance();

    ~PageView() override;

    // --- node, widget and layout overrides ---------------------------------------------
    std::string getDescription() const override { return "PageView"; }
    void onEnter() override;
    bool init() override;
    void update(float dt) override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void onContentSizeChanged() override;
    // Pages are placed by the page view itself: the type stays ABSOLUTE.
    void setLayoutType(Type) override {}
    Type getLayoutType() const override { return Type::ABSOLUTE; }
    void doLayout() override;

protected:
    // --- operations added by the page view, in this order ------------------------------
    // Moves every page by `offset`, stopping the end pages at the view's
    // edges; false when they stopped there (or there are no pages).
    virtual bool scrollPagesBy(const Vec2& offset);
    virtual void handleTouchMove(Touch* touch);
    virtual void handleTouchRelease(Touch* touch);

public:
    // --- pages --------------------------------------------------------------------------
    // Null and pages already present are ignored.
    void addPage(Layout* page);
    void insertPage(Layout* page, std::int64_t index);
    // Onto page `pageIndex`; past the last page a new page is made for the
    // widget when `forceCreate` is set.
    void addWidgetToPage(Widget* widget, std::int64_t pageIndex, bool forceCreate);
    // Moves a page to another place in the page order.
    void transferPage(std::int64_t fromIndex, std::int64_t toIndex);
    void removePage(Layout* page);
    void removePageAtIndex(std::int64_t index);
    void removeAllPages();
    const Vector<Layout*>& getPages() const { return _pages; }
    const Vector<Layout*>& getItems() const { return _pages; }
    Layout* getPage(std::int64_t index) const;

    // --- turning ----------------------------------------------------------------------------
    // Animated turn; valid indexes only.
    void scrollToPage(std::int64_t index);
    // Shows the page at the next layout, without a turn or an event.
    void setCurPageIndex(std::int64_t index);
    void setCurrentPageIndex(std::int64_t index) { setCurPageIndex(index); }
    std::int64_t getCurPageIndex() const { return _curPageIdx; }
    std::int64_t getCurrentPageIndex() const { return _curPageIdx; }
    bool isAutoScrolling() const { return _autoScrolling; }
    // Takes effect at the next layout.
    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setCustomScrollThreshold(float threshold);
    float getCustomScrollThreshold() const { return _customScrollThreshold; }
    void setUsingCustomScrollThreshold(bool use) { _usingCustomScrollThreshold = use; }
    bool isUsingCustomScrollThreshold() const { return _usingCustomScrollThreshold; }
    void addEventListener(const ccPageViewCallback& callback) { _eventCallback = callback; }
    void addEventListenerPageView(Ref* target, SEL_PageViewEvent selector);

protected:
    PageView();

    // The pages are laid out at once, then the layout components of the
    // widgets on each page refresh.
    void refreshChildLayoutComponents() override;

    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* source) override;
    void copyClonedChildren(Widget* source) override;

    void movePages(const Vec2& offset);
    void notifyTurning();

    bool _autoScrolling = false;
    float _autoScrollDistance = 0.0f;
    float _autoScrollSpeed = 0.0f;
    TouchDirection _autoScrollDirection = TouchDirection::LEFT;
    Direction _direction = Direction::HORIZONTAL;
    std::int64_t _curPageIdx = -1;
    Vector<Layout*> _pages;
    TouchDirection _touchMoveDirection = TouchDirection::LEFT;
    Widget* _firstPage = nullptr;
    Widget* _lastPage = nullptr;
    float _lowBoundary = 0.0f;
    float _highBoundary = 0.0f;
    float _customScrollThreshold = 0.0f;
    bool _usingCustomScrollThreshold = false;
    float _childFocusCancelOffset = 5.0f;
    Ref* _pageViewEventListener = nullptr;
    SEL_PageViewEvent _pageViewEventSelector = nullptr;
    ccPageViewCallback _eventCallback;
};

} // namespace ui
} // namespace e2d
