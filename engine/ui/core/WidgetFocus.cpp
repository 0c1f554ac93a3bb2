// Focus: the one focused widget of the process, its announcements, the
// base search for the next widget in a direction, and the directional-pad
// navigation controller.

#include "ui/core/Widget.h"

#include "2d/core/Director.h"
#include "base/Log.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventFocus.h"
#include "base/events/EventListenerKeyboard.h"
#include "ui/layout/Layout.h"

namespace e2d {
namespace ui {

// Moves focus in two separate steps: announcing a change and storing it. requestFocus and
// findNextFocusedWidget only announce, through dispatchFocusEvent, which calls the two widgets'
// callbacks and then sends an EventFocus. The flags and _focusedWidget change in setFocused, which
// onFocusChange calls for both sides. The controller turns pad keys into searches from its own
// start widget, which setFocused(true) keeps in step.
Widget* Widget::_focusedWidget = nullptr;
Widget::FocusNavigationController* Widget::_focusNavigationController = nullptr;

namespace {

constexpr int kMaxFocusSearchDepth = 256;
// Shared by all widgets because a search hops from widget to widget; it counts the
// FocusSearchDepth objects now on the stack.
int s_focusSearchDepth = 0;

EventDispatcher* directorDispatcher()
{
    return Director::hasInstance() ? Director::getInstance()->getEventDispatcher() : nullptr;
}

} // namespace

Widget::FocusSearchDepth::FocusSearchDepth()
{
    ++s_focusSearchDepth;
}

Widget::FocusSearchDepth::~FocusSearchDepth()
{
    --s_focusSearchDepth;
}

// The caller's own guard is already counted, so the 256th nested search still runs and the 257th
// gives up.
bool Widget::FocusSearchDepth::exceeded() const
{
    if (s_focusSearchDepth <= kMaxFocusSearchDepth)
        return false;
    log("focus search deeper than %d levels: the focus stays", kMaxFocusSearchDepth);
    return true;
}

void Widget::enableDpadNavigation(bool enable)
{
    if (enable) {
        if (!_focusNavigationController) {
            _focusNavigationController = new FocusNavigationController();
            // The controller starts from the widget focused now; with null, keys do nothing until
            // setFocused(true) names one.
            _focusNavigationController->setFirstFocusedWidget(_focusedWidget);
        }
        _focusNavigationController->setNavigationEnabled(true);
    } else {
        delete _focusNavigationController;
        _focusNavigationController = nullptr;
    }
}

// Does not clear the flag of the widget focused before; onFocusChange pairs the two calls.
void Widget::setFocused(bool focus)
{
    _focused = focus;
    if (focus) {
        _focusedWidget = this;
        if (_focusNavigationController)
            _focusNavigationController->setFirstFocusedWidget(this);
    }
}

void Widget::requestFocus()
{
    if (this == _focusedWidget)
        return;
    dispatchFocusEvent(_focusedWidget, this);
}

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus)
{
    // Losing comes first, so a widget passed on both sides ends up focused.
    if (widgetLostFocus)
        widgetLostFocus->setFocused(false);
    if (widgetGetFocus)
        widgetGetFocus->setFocused(true);
}

void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus)
{
    // A search may name a loser that does not hold the focus, such as a layout that merely
    // forwarded it; the real holder takes its place.
    if (widgetLoseFocus && !widgetLoseFocus->isFocused())
        widgetLoseFocus = _focusedWidget;
    // Has to follow the substitution above: only then does it catch a target that already holds
    // the focus.
    if (widgetGetFocus == widgetLoseFocus)
        return;
    // A script may have emptied a callback; that widget is then not told.
    if (widgetGetFocus && widgetGetFocus->onFocusChanged) {
        ccWidgetFocusChangedCallback callback = widgetGetFocus->onFocusChanged;
        callback(widgetLoseFocus, widgetGetFocus);
    }
    if (widgetLoseFocus && widgetLoseFocus->onFocusChanged) {
        ccWidgetFocusChangedCallback callback = widgetLoseFocus->onFocusChanged;
        callback(widgetLoseFocus, widgetGetFocus);
    }
    if (EventDispatcher* dispatcher = directorDispatcher()) {
        // Lives on the stack, so a listener must not keep the pointer after the dispatch.
        EventFocus event(widgetLoseFocus, widgetGetFocus);
        dispatcher->dispatchEvent(&event);
    }
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    FocusSearchDepth depth;
    if (depth.exceeded())
        return current;
    if (onNextFocusedWidget && onNextFocusedWidget(direction)) {
        Widget* next = onNextFocusedWidget(direction);
        dispatchFocusEvent(this, next);
        return next;
    }
    // An unfocused widget goes on only when current is a Layout, meaning that a container is
    // passing the search along.
    if (!isFocused() && !dynamic_cast<Layout*>(current))
        return current;
    // The parent layout is asked before current, so a search climbs outwards first and turns into
    // current only where no parent layout exists.
    if (auto* parentLayout = dynamic_cast<Layout*>(_parent))
        return parentLayout->findNextFocusedWidget(direction, current);
    if (auto* currentLayout = dynamic_cast<Layout*>(current))
        return currentLayout->findNextFocusedWidget(direction, current);
    return current;
}

// ---- directional-pad navigation -----------------------------------------------------

Widget::FocusNavigationController::~FocusNavigationController()
{
    detachKeyboardListener();
}

void Widget::FocusNavigationController::setNavigationEnabled(bool enabled)
{
    if (enabled == _enableFocusNavigation)
        return;
    _enableFocusNavigation = enabled;
    if (enabled)
        attachKeyboardListener();
    else
        detachKeyboardListener();
}

void Widget::FocusNavigationController::attachKeyboardListener()
{
    if (_keyboardListener)
        return;
    EventDispatcher* dispatcher = directorDispatcher();
    if (!dispatcher) {
        log("Widget::enableDpadNavigation: no event dispatcher to listen on");
        return;
    }
    _keyboardListener = EventListenerKeyboard::create();
    if (!_keyboardListener)
        return;
    // Our own reference: the listener may outlive the dispatcher it was on.
    _keyboardListener->retain();
    // Captures the bare controller pointer, so the destructor has to detach the listener.
    _keyboardListener->onKeyPressed = [this](EventKeyboard::KeyCode keyCode, Event* event) {
        handleKeyPressed(keyCode, event);
    };
    dispatcher->addEventListenerWithFixedPriority(_keyboardListener, _keyboardEventPriority);
}

void Widget::FocusNavigationController::detachKeyboardListener()
{
    if (!_keyboardListener)
        return;
    // The dispatcher may have dropped the listener already; our reference is released either way.
    if (_keyboardListener->isRegistered()) {
        if (EventDispatcher* dispatcher = directorDispatcher())
            dispatcher->removeEventListener(_keyboardListener);
    }
    _keyboardListener->release();
    _keyboardListener = nullptr;
}

void Widget::FocusNavigationController::handleKeyPressed(EventKeyboard::KeyCode keyCode, Event*)
{
    if (!_enableFocusNavigation || !_firstFocusedWidget)
        return;
    const int code = static_cast<int>(keyCode);
    if (code < kFirstPadKeyCode || code > kFirstPadKeyCode + 3)
        return;
    // Relies on FocusDirection having the order of the pad keys: code 159 gives 0, LEFT, and 162
    // gives 3, DOWN.
    const auto direction = static_cast<FocusDirection>(code - kFirstPadKeyCode);
    // Assigned after the search returns, so the result overrides whatever setFocused stored during
    // it.
    _firstFocusedWidget = _firstFocusedWidget->findNextFocusedWidget(direction, _firstFocusedWidget);
}

} // namespace ui
} // namespace e2d
