#pragma once
// Base of the extension controls: a layer with its own one-by-one touch
// listener (swallowing, scene-graph priority) that calls the four virtual
// touch handlers, the enabled / selected / highlighted flags with a state,
// and the dispatch of control events. Every event is one bit; a mask of
// several bits is handled bit by bit in ascending order. For each bit the
// registered target-action pairs run in registration order, then, when the
// control belongs to the script engine, one control script event carrying
// the whole mask goes to the engine.
//
// Targets are not retained: a target must remove its actions before it goes
// away. Main thread only.

#include "2d/layers/Layer.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace e2d {
namespace extension {

class Invocation;

class Control : public Layer {
public:
    // One bit per event.
    enum class EventType : int {
        TOUCH_DOWN = 1 << 0,
        DRAG_INSIDE = 1 << 1,
        DRAG_OUTSIDE = 1 << 2,
        DRAG_ENTER = 1 << 3,
        DRAG_EXIT = 1 << 4,
        TOUCH_UP_INSIDE = 1 << 5,
        TOUCH_UP_OUTSIDE = 1 << 6,
        TOUCH_CANCEL = 1 << 7,
        VALUE_CHANGED = 1 << 8,
    };
    static constexpr int kEventCount = 9;

    enum class State : int {
        NORMAL = 1,
        HIGHLIGHTED = 2,
        DISABLED = 4,
        SELECTED = 8,
    };

    // An action: a member function of the target taking the sender and the
    // single event it was registered for.
    typedef void (Ref::*Handler)(Ref* sender, EventType event);

    // Autoreleased; null when init fails.
    static Control* create();

    ~Control() override;

    // The layer's init, state normal, enabled, not selected, not highlighted,
    // and the touch listener.
    bool init() override;

    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    // The handlers the listener calls. Control takes no touch.
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // State normal when enabled, disabled otherwise; then needsLayout.
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return _enabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return _selected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const { return _highlighted; }
    // Brings the control's look up to date with its state; nothing here.
    virtual void needsLayout();

    virtual void sendActionsForControlEvents(EventType controlEvents);
    // Registers the pair once per set bit; the same pair twice runs twice.
    virtual void addTargetWithActionForControlEvents(Ref* target, Handler action, EventType controlEvents);
    // With neither target nor action, empties the lists of the set bits;
    // otherwise removes every registration matching the given target and / or
    // action. Removing what is not registered does nothing.
    virtual void removeTargetWithActionForControlEvents(Ref* target, Handler action, EventType controlEvents);

    // The touch location in this node's space.
    virtual Vec2 getTouchLocation(Touch* touch);
    // Whether the touch location, in the parent's space, lies in the
    // bounding box (edges included).
    virtual bool isTouchInside(Touch* touch);
    virtual State getState() const { return _state; }

    // True when every ancestor, from the parent up, is visible.
    bool hasVisibleParents() const;

    // The registrations of one single event, in registration order (empty
    // when none); for inspection.
    std::vector<Invocation*> getInvocations(EventType singleEvent) const;

protected:
    Control();

    bool _enabled = false;
    bool _selected = false;
    bool _highlighted = false;
    bool _isOpacityModifyRGB = false;
    State _state = State::NORMAL;

private:
    // The list of one event value, created on first use.
    std::vector<Invocation*>& dispatchListForControlEvent(int event);
    void addTargetWithActionForControlEvent(Ref* target, Handler action, int event);
    void removeTargetWithActionForControlEvent(Ref* target, Handler action, int event);

    std::unordered_map<int, std::vector<Invocation*>> _dispatchTable;
};

constexpr Control::EventType operator|(Control::EventType a, Control::EventType b)
{
    return static_cast<Control::EventType>(static_cast<int>(a) | static_cast<int>(b));
}

} // namespace extension
} // namespace e2d

// Turns a member function of a Ref subclass into a control action.
#define E2D_CONTROL_SELECTOR(selector) static_cast<::e2d::extension::Control::Handler>(&selector)
