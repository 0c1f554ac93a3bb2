#pragma once
// Base of everything that travels through the event bus. Events are value
// objects: the poster usually builds one on its stack, dispatches it and
// destroys it; the bus keeps no pointer to an event after the dispatch.

#include "base/Ref.h"

#include <cstdint>

namespace e2d {

class Node;

class Event : public Ref {
public:
    enum class Type : std::int32_t {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    explicit Event(Type type) : _type(type) {}

    Type getType() const { return _type; }

    // No further listener is called for this event; the flag stays set
    // after the dispatch returns.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }

    // The node of the listener being called (null for fixed-priority ones).
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

protected:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

} // namespace e2d
