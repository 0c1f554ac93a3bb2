#pragma once
// A game controller as this platform reports it to the connection observer
// (GCControllerConnectionEventHandler): one of SDL's game controllers, held
// open from its connection report until its disconnection report returns.
// The observer owns it; handlers must not keep the pointer past the
// disconnection report. Main thread only.

#include <string>

struct _SDL_GameController;

namespace e2d {

class Controller {
public:
    // Takes over one open reference of SDL's controller.
    Controller(_SDL_GameController* controller, int instanceId, std::string name);
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // SDL's instance id of the device: unique while the process runs.
    int getDeviceId() const { return _instanceId; }
    // The device's name ("" when it gives none).
    const std::string& getDeviceName() const { return _name; }

private:
    _SDL_GameController* _controller;
    int _instanceId;
    std::string _name;
};

} // namespace e2d
