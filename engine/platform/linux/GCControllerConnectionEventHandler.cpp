#include "platform/linux/GCControllerConnectionEventHandler.h"

#include "base/Log.h"
#include "platform/linux/Controller.h"

#include <SDL.h>

#include <algorithm>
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

GCControllerConnectionEventHandler::~GCControllerConnectionEventHandler()
{
    _controllers.clear();
    if (_sdlStarted)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GCControllerConnectionEventHandler::observerConnection(Handler connection, Handler disconnection)
{
    _connection = std::move(connection);
    _disconnection = std::move(disconnection);
    _observing = true;
    if (_sdlStarted)
        return;
    // The program handles its own signals (as the SDL window does).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log("GCControllerConnectionEventHandler: no game controllers (SDL: %s)", SDL_GetError());
        return;
    }
    // SDL now queues a coming event for each controller already there.
    _sdlStarted = true;
}

std::vector<Controller*> GCControllerConnectionEventHandler::getControllers() const
{
    std::vector<Controller*> controllers;
    for (const auto& c : _controllers)
        controllers.push_back(c.get());
    return controllers;
}

void GCControllerConnectionEventHandler::pollEvents()
{
    if (!s_controllerObserver || !s_controllerObserver->_sdlStarted || SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Only joystick and controller events reach a queue without video; the
    // rest of them are dropped here so the queue never fills.
    SDL_Event event;
    while (s_controllerObserver && SDL_PollEvent(&event))
        handleSdlEvent(event);
}

void GCControllerConnectionEventHandler::handleSdlEvent(const SDL_Event& event)
{
    if (!s_controllerObserver || !s_controllerObserver->_observing)
        return;
    if (event.type == SDL_CONTROLLERDEVICEADDED)
        s_controllerObserver->controllerAdded(event.cdevice.which);
    else if (event.type == SDL_CONTROLLERDEVICEREMOVED)
        s_controllerObserver->controllerRemoved(event.cdevice.which);
}

void GCControllerConnectionEventHandler::controllerAdded(int deviceIndex)
{
    // The device may have gone again before its coming event is read.
    SDL_GameController* opened = SDL_GameControllerOpen(deviceIndex);
    if (!opened) {
        log("GCControllerConnectionEventHandler: controller %d went before it could be opened (SDL: %s)", deviceIndex,
            SDL_GetError());
        return;
    }
    const int instanceId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(opened));
    const bool known = std::any_of(_controllers.begin(), _controllers.end(),
                                   [instanceId](const auto& c) { return c->getDeviceId() == instanceId; });
    if (known) {
        // SDL counts opens; this one is not kept.
        SDL_GameControllerClose(opened);
        return;
    }
    const char* name = SDL_GameControllerName(opened);
    _controllers.push_back(std::make_unique<Controller>(opened, instanceId, name ? name : ""));
    Controller* controller = _controllers.back().get();
    // A copy: the handler may replace the handlers or end the observer.
    Handler connection = _connection;
    if (connection)
        connection(controller);
}

void GCControllerConnectionEventHandler::controllerRemoved(int instanceId)
{
    auto it = std::find_if(_controllers.begin(), _controllers.end(),
                           [instanceId](const auto& c) { return c->getDeviceId() == instanceId; });
    if (it == _controllers.end())
        return;
    // Out of the list before the report, so it is closed when the report
    // returns even if the handler ends the observer.
    std::unique_ptr<Controller> gone = std::move(*it);
    _controllers.erase(it);
    Handler disconnection = _disconnection;
    if (disconnection)
        disconnection(gone.get());
}

} // namespace e2d
