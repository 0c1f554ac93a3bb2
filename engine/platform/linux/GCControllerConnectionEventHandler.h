#pragma once
// Observer of game-controller connections. This platform reports no
// controllers, so the observer never calls its handlers: it keeps them (the
// interface stays the one other platforms fill in) and releases them when the
// instance goes. Nothing in the engine starts it; controller events reach
// scripts only when they build them.
// Main thread only.

#include <functional>

namespace e2d {

class Controller;

class GCControllerConnectionEventHandler {
public:
    using Handler = std::function<void(Controller*)>;

    // Created on first use.
    static GCControllerConnectionEventHandler* getInstance();
    // Drops the handlers with the instance.
    static void destroyInstance();

    // Keeps both handlers, replacing earlier ones. Never called here.
    void observerConnection(Handler connection, Handler disconnection);
    bool isObserving() const { return _observing; }

private:
    GCControllerConnectionEventHandler() = default;

    Handler _connection;
    Handler _disconnection;
    bool _observing = false;
};

} // namespace e2d
