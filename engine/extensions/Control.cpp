/*
 * Keeps a table from single-bit events to lists of retained Invocation objects, and runs a list
 * when its event is sent. The calls that take an event mask split it into bits and treat each bit
 * as an event of its own. Around this, the control is a Layer that stores enabled, selected and
 * highlighted flags and whose touch handlers do nothing by themselves.
 */
#include "extensions/Control.h"

#include "base/RefMaking.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "base/events/Touch.h"
#include "extensions/Invocation.h"

#include <algorithm>
#include <new>

namespace e2d {
namespace extension {

Control::Control()
{
    _dispatchTable.max_load_factor(1.0f);
}

Control::~Control()
{
    for (auto& entry : _dispatchTable)
        for (Invocation* invocation : entry.second)
            invocation->release();
}

Control* Control::create()
{
    return initAutoreleased(new (std::nothrow) Control());
}

bool Control::init()
{
    if (!Layer::init())
        return false;
    _state = State::NORMAL;
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);
    // The layer's one-by-one listener calls the virtual handlers below.
    setTouchMode(TOUCH_ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void Control::setOpacityModifyRGB(bool modify)
{
    _isOpacityModifyRGB = modify;
    for (Node* child : _children)
        child->setOpacityModifyRGB(modify);
}

// Returning false leaves the touch unclaimed, so a one-by-one listener passes on no further events
// of that touch.
bool Control::onTouchBegan(Touch*, Event*)
{
    return false;
}

void Control::onTouchMoved(Touch*, Event*) {}

void Control::onTouchEnded(Touch*, Event*) {}

void Control::onTouchCancelled(Touch*, Event*) {}

// Resets _state to NORMAL or DISABLED whatever it was before; setSelected and setHighlighted store
// only their flags.
void Control::setEnabled(bool enabled)
{
    _enabled = enabled;
    _state = enabled ? State::NORMAL : State::DISABLED;
    needsLayout();
}

void Control::setSelected(bool selected)
{
    _selected = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted)
{
    _highlighted = highlighted;
    needsLayout();
}

void Control::needsLayout() {}

void Control::sendActionsForControlEvents(EventType controlEvents)
{
    // A target may drop the last other reference to this control.
    retain();
    int mask = static_cast<int>(controlEvents);
    // Runs from the lowest bit up: a mask of 5 sends event 1, then event 4. The list is fetched
    // anew for each bit, so changes an action makes to a later event's list count in the same
    // call.
    for (int bit = 0; bit < kEventCount; ++bit) {
        const int event = 1 << bit;
        if ((mask & event) == 0)
            continue;
        // A copy, each entry held: an action may change the registrations.
        std::vector<Invocation*> invocations = dispatchListForControlEvent(event);
        for (Invocation* invocation : invocations)
            invocation->retain();
        for (Invocation* invocation : invocations) {
            invocation->invoke(this);
            invocation->release();
        }
        if (_scriptType == ScriptEngineProtocol::kScriptTypeLua) {
            ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
            if (engine && engine->getScriptType() == ScriptEngineProtocol::kScriptTypeLua) {
                BasicScriptEventData data(this, &mask);
                ScriptEvent scriptEvent(ScriptEventKind::CONTROL, &data);
                engine->sendEvent(&scriptEvent);
            }
        }
    }
    // Must come last, as it may free this control.
    release();
}

void Control::addTargetWithActionForControlEvents(Ref* target, Handler action, EventType controlEvents)
{
    const int mask = static_cast<int>(controlEvents);
    for (int bit = 0; bit < kEventCount; ++bit)
        if (mask & (1 << bit))
            addTargetWithActionForControlEvent(target, action, 1 << bit);
}

void Control::removeTargetWithActionForControlEvents(Ref* target, Handler action, EventType controlEvents)
{
    const int mask = static_cast<int>(controlEvents);
    for (int bit = 0; bit < kEventCount; ++bit)
        if (mask & (1 << bit))
            removeTargetWithActionForControlEvent(target, action, 1 << bit);
}

// Adds an empty list for an event not seen before. getInvocations uses find instead, which leaves
// the table as it is.
std::vector<Invocation*>& Control::dispatchListForControlEvent(int event)
{
    return _dispatchTable[event];
}

// There is no check for duplicates: the same target and action added twice are invoked twice.
void Control::addTargetWithActionForControlEvent(Ref* target, Handler action, int event)
{
    Invocation* invocation = Invocation::create(target, action, static_cast<EventType>(event));
    if (!invocation)
        return;
    invocation->retain();
    dispatchListForControlEvent(event).push_back(invocation);
}

// A null target or action matches anything: a target alone removes all its actions for the event,
// and two nulls empty the list.
void Control::removeTargetWithActionForControlEvent(Ref* target, Handler action, int event)
{
    std::vector<Invocation*>& list = dispatchListForControlEvent(event);
    if (!target && !action) {
        for (Invocation* invocation : list)
            invocation->release();
        list.clear();
        return;
    }
    // Matches are gathered first, because erasing inside the loop would invalidate its iterators.
    std::vector<Invocation*> selected;
    for (Invocation* invocation : list) {
        const bool targetMatches = !target || invocation->getTarget() == target;
        const bool actionMatches = !action || invocation->getAction() == action;
        if (targetMatches && actionMatches)
            selected.push_back(invocation);
    }
    for (Invocation* invocation : selected) {
        auto it = std::find(list.begin(), list.end(), invocation);
        if (it != list.end()) {
            list.erase(it);
            invocation->release();
        }
    }
}

// The table is keyed by single bits, so pass one event, not a combined mask. The returned pointers
// are not retained for the caller.
std::vector<Invocation*> Control::getInvocations(EventType singleEvent) const
{
    auto it = _dispatchTable.find(static_cast<int>(singleEvent));
    return it == _dispatchTable.end() ? std::vector<Invocation*>() : it->second;
}

Vec2 Control::getTouchLocation(Touch* touch)
{
    return convertToNodeSpace(touch->getLocation());
}

// The bounding box is in the parent's space, so the touch is brought there too; without a parent
// its location is used as it is.
bool Control::isTouchInside(Touch* touch)
{
    Vec2 location = touch->getLocation();
    if (_parent)
        location = _parent->convertToNodeSpace(location);
    return getBoundingBox().containsPoint(location);
}

// Checks the ancestors only, not this control's own visibility; without a parent the result is
// true.
bool Control::hasVisibleParents() const
{
    for (const Node* node = _parent; node; node = node->getParent())
        if (!node->isVisible())
            return false;
    return true;
}

} // namespace extension
} // namespace e2d
