#pragma once
// Observer of game-controller connections, on SDL's game controllers (any
// joystick SDL has a mapping for, virtual ones included). While it observes,
// each controller that comes (those already there when observing starts
// too) is opened and handed to the connection handler, and the same
// Controller goes to the disconnection handler when it goes; it is closed
// and deleted when that handler returns. Nothing in the engine starts it.
//
// SDL's controller events are taken from its queue whenever the GL view
// polls its events: the SDL window, when one is open, hands them over as it
// drains the queue (handleSdlEvent), and pollEvents drains the queue itself
// when SDL has no window. Main thread only.

#include <functional>
#include <memory>
#include <vector>

union SDL_Event;

namespace e2d {

class Controller;

class GCControllerConnectionEventHandler {
public:
    using Handler = std::function<void(Controller*)>;

    // Created on first use.
    static GCControllerConnectionEventHandler* getInstance();
    // Closes the open controllers (without reports), drops the handlers and
    // stops SDL's controller part.
    static void destroyInstance();

    // Keeps both handlers (replacing earlier ones) and starts observing;
    // without SDL's controller part (logged) no controller ever comes.
    void observerConnection(Handler connection, Handler disconnection);
    bool isObserving() const { return _observing; }
    // The controllers connected now, in the order they came.
    std::vector<Controller*> getControllers() const;

    // Takes the controller events waiting in SDL's queue when no SDL window
    // drains it. The GL view calls it each time it polls; nothing without
    // an observing instance.
    static void pollEvents();
    // One event the SDL window took from the queue; any but a controller
    // coming or going is ignored.
    static void handleSdlEvent(const SDL_Event& event);

private:
    GCControllerConnectionEventHandler() = default;
    ~GCControllerConnectionEventHandler();
    void controllerAdded(int deviceIndex);
    void controllerRemoved(int instanceId);

    Handler _connection;
    Handler _disconnection;
    std::vector<std::unique_ptr<Controller>> _controllers;
    bool _observing = false;
    bool _sdlStarted = false;
};

} // namespace e2d
