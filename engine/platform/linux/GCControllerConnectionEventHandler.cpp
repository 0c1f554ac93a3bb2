#include "platform/linux/GCControllerConnectionEventHandler.h"

#include <utility>

namespace e2d {

namespace {

GCControllerConnectionEventHandler* s_controllerObserver = nullptr;

} // namespace

GCControllerConnectionEventHandler* GCControllerConnectionEventHandler::getInstance()
{
    if (!s_controllerObserver)
        s_controllerObserver = new GCControllerConnectionEventHandler();
    return s_controllerObserver;
}

void GCControllerConnectionEventHandler::destroyInstance()
{
    delete s_controllerObserver;
    s_controllerObserver = nullptr;
}

void GCControllerConnectionEventHandler::observerConnection(Handler connection, Handler disconnection)
{
    _connection = std::move(connection);
    _disconnection = std::move(disconnection);
    _observing = true;
}

} // namespace e2d
