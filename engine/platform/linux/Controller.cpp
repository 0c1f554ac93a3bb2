#include "platform/linux/Controller.h"

#include <SDL.h>

#include <utility>

namespace e2d {

Controller::Controller(SDL_GameController* controller, int instanceId, std::string name)
    : _controller(controller), _instanceId(instanceId), _name(std::move(name))
{
}

Controller::~Controller()
{
    // Once SDL's controller part has stopped, it has closed every controller itself.
    if (_controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_GameControllerClose(_controller);
}

} // namespace e2d
