#pragma once
// Input for a window of the Linux port, put where the window library takes
// its input from: SDL's event queue for the SDL window, the X server for the
// GLFW window (events sent to the window, the real pointer warped over it).
// Nothing is delivered until the view polls its events. Positions are in
// window points; mouse buttons are numbered as the engine numbers them
// (0 left, 1 right, 2 middle).
// Keys by name: "a" to "z", "0" to "9", "space", "F1" to "F12", "shift"
// (the left one), "ctrl", "alt", "escape", "enter", "backspace", "kp7" (the
// keypad's 7 / Home key), "kpenter" and "right" (the right arrow).

#include <string>

namespace e2d {
class GLSurface;
}

namespace e2d::test {

class WindowInput {
public:
    // The surface must be an SdlWindowSurface or a WindowSurface (GLFW).
    explicit WindowInput(GLSurface* surface);

    bool isSdl() const { return _sdl; }
    // False for an unknown key name (or when the library refuses the event).
    bool key(const std::string& name, bool pressed, bool numLock = false);
    bool moveTo(int x, int y);
    // At the pointer's position.
    bool mouseButton(int button, bool pressed);
    // Steps away from the user (positive) or towards them (negative).
    bool wheel(int steps);
    // SDL's extended composition event (any length), as SDL sends it once
    // asked for extended editing events. SDL window only.
    bool composition(const std::string& utf8, int cursor, int selectionLength);

private:
    GLSurface* _surface;
    bool _sdl;
    int _x = 0;
    int _y = 0;
};

} // namespace e2d::test
