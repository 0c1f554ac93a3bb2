#pragma once
// A game-controller change. No native code posts these; scripts may. There is
// no listener kind for them: the dispatcher looks them up under
// "__cc_controller".

#include "base/events/Event.h"

#include <cstdint>

namespace e2d {

class Controller;

class EventController : public Event {
public:
    enum class ControllerEventType : std::int32_t {
        CONNECTION = 0,
        BUTTON_STATUS_CHANGED = 1,
        AXIS_STATUS_CHANGED = 2,
    };

    // A key event: connected is true.
    EventController(ControllerEventType type, Controller* controller, int keyCode)
        : Event(Type::GAME_CONTROLLER), _controllerEventType(type), _controller(controller), _keyCode(keyCode)
    {
    }
    // A connection event: the key code is 0.
    EventController(ControllerEventType type, Controller* controller, bool isConnected)
        : Event(Type::GAME_CONTROLLER), _controllerEventType(type), _controller(controller), _isConnected(isConnected)
    {
    }

    ControllerEventType getControllerEventType() const { return _controllerEventType; }
    Controller* getController() const { return _controller; }
    int getKeyCode() const { return _keyCode; }
    void setKeyCode(int keyCode) { _keyCode = keyCode; }
    bool isConnected() const { return _isConnected; }
    void setConnectStatus(bool isConnected) { _isConnected = isConnected; }

private:
    ControllerEventType _controllerEventType;
    Controller* _controller;
    int _keyCode = 0;
    bool _isConnected = true;
};

} // namespace e2d
