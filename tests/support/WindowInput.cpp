/*
 * Feeds made-up keyboard, pointer, wheel and composition input to a window, either as SDL events
 * pushed on SDL's queue or as X events sent to the GLFW window. The constructor settles which of
 * the two applies, and the public methods branch on that flag. moveTo stores the pointer position
 * that later button and wheel events carry, so a test moves first and clicks afterwards. On the X
 * side, key, button and wheel events share one growing clock and one send helper. A false result
 * means the event was not delivered or the argument was not accepted.
 */
#include "support/WindowInput.h"

#include "platform/linux/SdlWindowSurface.h"
#include "platform/linux/WindowSurface.h"

#include <SDL.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/keysym.h>

#include <cstring>

namespace e2d::test {

namespace {

struct WindowInputKey {
    const char* name;
    SDL_Keycode sdl;
    KeySym x;
};

// Holds just the names that cannot be computed; letters, digits and F keys are worked out in
// windowinputFind. Names are compared exactly, so case matters.
const WindowInputKey kNamedKeys[] = {
    {"space", SDLK_SPACE, XK_space},
    {"shift", SDLK_LSHIFT, XK_Shift_L},
    {"ctrl", SDLK_LCTRL, XK_Control_L},
    {"alt", SDLK_LALT, XK_Alt_L},
    {"escape", SDLK_ESCAPE, XK_Escape},
    {"enter", SDLK_RETURN, XK_Return},
    {"backspace", SDLK_BACKSPACE, XK_BackSpace},
    {"kp7", SDLK_KP_7, XK_KP_7},
    {"kpenter", SDLK_KP_ENTER, XK_KP_Enter},
    {"right", SDLK_RIGHT, XK_Right},
};

// Writes both outputs on success only; on false they keep the caller's values.
bool windowinputFind(const std::string& name, SDL_Keycode* sdl, KeySym* x)
{
    if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9'))) {
        *sdl = name[0];
        *x = static_cast<KeySym>(name[0]); // XK_a.., XK_0.. are their ASCII codes
        return true;
    }
    // The F keys are consecutive in both libraries, so "F5" gives n = 5 and SDLK_F1 + 4. "F0" and
    // "F13" fail the range check, fall through to the table and are not found there.
    if (name.size() >= 2 && name[0] == 'F') {
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 12) {
            *sdl = SDLK_F1 + (n - 1);
            *x = XK_F1 + static_cast<KeySym>(n - 1);
            return true;
        }
    }
    for (const WindowInputKey& key : kNamedKeys)
        if (name == key.name) {
            *sdl = key.sdl;
            *x = key.x;
            return true;
        }
    return false;
}

// X server time stamps of the events sent: always growing (GLFW drops a key
// press that is not newer than the last one of its key).
Time windowinputNextTime()
{
    // Static, so all WindowInput objects in the process share it: the first event gets 1010, the
    // next 1020, whichever window they go to.
    static Time time = 1000;
    return time += 10;
}

std::uint32_t windowinputSdlWindow(GLSurface* surface)
{
    // The cast is unchecked; callers reach it only after testing _sdl.
    return static_cast<SdlWindowSurface*>(surface)->getWindowID();
}

GLFWwindow* windowinputGlfwWindow(GLSurface* surface)
{
    return static_cast<WindowSurface*>(surface)->getWindow();
}

// Sends one event to the GLFW window over GLFW's own connection and waits
// until the server has handled it, so the next poll reads it.
bool windowinputSendX(GLSurface* surface, XEvent& event, long mask)
{
    Display* display = glfwGetX11Display();
    const Window window = glfwGetX11Window(windowinputGlfwWindow(surface));
    if (!display || !window)
        return false;
    // xany overlays the common head of the event types, so this fills display and window for key
    // and button events alike.
    event.xany.display = display;
    event.xany.window = window;
    const Status sent = XSendEvent(display, window, True, mask, &event);
    // False keeps the events already queued on this connection; True would discard them, the one
    // just sent included.
    XSync(display, False);
    return sent != 0;
}

} // namespace

// A surface that is not an SdlWindowSurface is taken for the GLFW one without a further check, and
// the later static casts rely on that.
WindowInput::WindowInput(GLSurface* surface)
    : _surface(surface), _sdl(dynamic_cast<SdlWindowSurface*>(surface) != nullptr)
{
}

bool WindowInput::key(const std::string& name, bool pressed, bool numLock)
{
    SDL_Keycode sdl = 0;
    KeySym x = 0;
    if (!windowinputFind(name, &sdl, &x))
        return false;
    if (_sdl) {
        SDL_Event e{};
        e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowinputSdlWindow(_surface);
        e.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sdl;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sdl);
        e.key.keysym.mod = numLock ? KMOD_NUM : KMOD_NONE;
        // SDL_PushEvent returns 0 when an event filter drops the event and a negative value on
        // error, so only 1 counts as delivered.
        return SDL_PushEvent(&e) == 1;
    }
    Display* display = glfwGetX11Display();
    // X key events carry keycodes, not keysyms, so the name must exist in the server's current
    // keyboard mapping; 0 means no key produces it.
    const KeyCode code = display ? XKeysymToKeycode(display, x) : 0;
    if (code == 0)
        return false;
    XEvent e{};
    e.xkey.type = pressed ? KeyPress : KeyRelease;
    e.xkey.root = DefaultRootWindow(display);
    e.xkey.time = windowinputNextTime();
    e.xkey.x = _x;
    e.xkey.y = _y;
    e.xkey.state = numLock ? Mod2Mask : 0;
    e.xkey.keycode = code;
    e.xkey.same_screen = True;
    return windowinputSendX(_surface, e, pressed ? KeyPressMask : KeyReleaseMask);
}

bool WindowInput::moveTo(int x, int y)
{
    // Stored before the branch, because SDL button and wheel events and the sent X events all take
    // their position from here.
    _x = x;
    _y = y;
    if (_sdl) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowinputSdlWindow(_surface);
        e.motion.x = x;
        e.motion.y = y;
        return SDL_PushEvent(&e) == 1;
    }
    // The real pointer moves, so the server reports the motion itself and
    // the window library's position queries agree with it.
    Display* display = glfwGetX11Display();
    const Window window = glfwGetX11Window(windowinputGlfwWindow(_surface));
    if (!display || !window)
        return false;
    // With None as the source window the pointer moves from wherever it is, and x and y count from
    // the target window's origin.
    XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
    XSync(display, False);
    return true;
}

bool WindowInput::mouseButton(int button, bool pressed)
{
    // Both tables are indexed by the engine's number. Right and middle swap places against SDL and
    // X, where 2 is the middle button: engine button 1 becomes button 3 in both.
    static const int kSdlButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    static const unsigned kXButtons[] = {Button1, Button3, Button2};
    if (button < 0 || button > 2)
        return false;
    if (_sdl) {
        SDL_Event e{};
        e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowinputSdlWindow(_surface);
        e.button.button = static_cast<Uint8>(kSdlButtons[button]);
        e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = _x;
        e.button.y = _y;
        return SDL_PushEvent(&e) == 1;
    }
    XEvent e{};
    e.xbutton.type = pressed ? ButtonPress : ButtonRelease;
    e.xbutton.root = DefaultRootWindow(glfwGetX11Display());
    e.xbutton.time = windowinputNextTime();
    e.xbutton.x = _x;
    e.xbutton.y = _y;
    e.xbutton.button = kXButtons[button];
    e.xbutton.same_screen = True;
    return windowinputSendX(_surface, e, pressed ? ButtonPressMask : ButtonReleaseMask);
}

// SDL gets one event holding all the steps, X one press and release pair for each: -2 sends four
// events with Button5. Zero steps push an SDL event with y = 0 but send nothing to X and return
// true. A failure halfway leaves the earlier X events sent.
bool WindowInput::wheel(int steps)
{
    if (_sdl) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = windowinputSdlWindow(_surface);
        e.wheel.y = steps;
        e.wheel.preciseY = static_cast<float>(steps);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = _x;
        e.wheel.mouseY = _y;
        return SDL_PushEvent(&e) == 1;
    }
    // X reports each step as a press and release of button 4 (away) or 5.
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i)
        for (bool press : {true, false}) {
            XEvent e{};
            e.xbutton.type = press ? ButtonPress : ButtonRelease;
            e.xbutton.root = DefaultRootWindow(glfwGetX11Display());
            e.xbutton.time = windowinputNextTime();
            e.xbutton.x = _x;
            e.xbutton.y = _y;
            e.xbutton.button = steps > 0 ? Button4 : Button5;
            e.xbutton.same_screen = True;
            if (!windowinputSendX(_surface, e, press ? ButtonPressMask : ButtonReleaseMask))
                return false;
        }
    return true;
}

bool WindowInput::composition(const std::string& utf8, int cursor, int selectionLength)
{
    if (!_sdl)
        return false;
    SDL_Event e{};
    e.type = SDL_TEXTEDITING_EXT;
    e.editExt.windowID = windowinputSdlWindow(_surface);
    // The receiver frees it, as it frees SDL's own.
    e.editExt.text = SDL_strdup(utf8.c_str());
    e.editExt.start = cursor;
    e.editExt.length = selectionLength;
    if (SDL_PushEvent(&e) == 1)
        return true;
    // The event never reached the queue, so no receiver will free the copy and it is released
    // here.
    SDL_free(e.editExt.text);
    return false;
}

} // namespace e2d::test
