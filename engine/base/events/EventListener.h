#pragma once
// The receiving end of the event bus: the callbacks for one kind of event,
// the listener ID it is filed under, and the registration state the
// EventDispatcher writes. A listener is called only while it is enabled,
// not paused and registered.

#include "base/Ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace e2d {

class Event;
class Node;

class EventListener : public Ref {
public:
    enum class Type : std::int32_t {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        FOCUS = 6,
        GAME_CONTROLLER = 7,
        CUSTOM = 8,
    };

    typedef std::string ListenerID;

    // Whether the dispatcher may accept it (its callbacks are set). The base
    // answers whether the base callback is set.
    virtual bool checkAvailable() = 0;
    // A new autoreleased listener of the same kind and callbacks, unregistered.
    virtual EventListener* clone() = 0;

    // The owner's switch.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // State the dispatcher keeps on the listener.
    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    bool isRegistered() const { return _isRegistered; }
    // 0: ordered by its node in the scene graph; anything else is explicit.
    void setFixedPriority(int fixedPriority) { _fixedPriority = fixedPriority; }
    int getFixedPriority() const { return _fixedPriority; }
    void setAssociatedNode(Node* node) { _node = node; }
    Node* getAssociatedNode() const { return _node; }
    // Set while the listener's node is not in the running scene.
    void setPaused(bool paused) { _paused = paused; }
    bool isPaused() const { return _paused; }

    // Called by the dispatcher for every kind except touches.
    const std::function<void(Event*)>& getOnEvent() const { return _onEvent; }

protected:
    EventListener() = default;
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    std::function<void(Event*)> _onEvent;
    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;
    bool _paused = false;
    bool _isEnabled = true;
};

} // namespace e2d
