/*
 * Opens the program's windows on the backend the environment names, and runs the GLFW kind from
 * creation to teardown. createWindow settles the backend, checks for a display, then hands over to
 * that surface's create. GLFW windows share one use count that starts the library for the first
 * and ends it with the last; the clipboard calls depend on it too. Events arrive through static
 * callbacks that find their surface by the window's user pointer, convert positions to
 * frame-buffer pixels and pass them to the sink, if one is set.
 */
#include "platform/linux/WindowSurface.h"

#include "platform/linux/SdlWindowSurface.h"
#include "platform/linux/WindowBackend.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "platform/linux/KeyCodeMap.h"

#define GLFW_INCLUDE_NONE
#include <EGL/egl.h>
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <cstring>

namespace e2d {

namespace {

// Windows now holding GLFW: two windows take it 0, 1, 2, and only the close that brings it back to
// 0 ends the library. The count is a plain int, with no locking.
int s_glfwUsers = 0;

void windowsurfaceGlfwError(int code, const char* text)
{
    log("GLFW error 0x%X: %s", static_cast<unsigned>(code), text ? text : "");
}

bool windowsurfaceAcquireGlfw()
{
    if (s_glfwUsers == 0) {
        // GLFW accepts this callback before it is initialised, so a failing glfwInit gets its
        // reason logged as well. A failure leaves the count at 0, and the next window tries again.
        glfwSetErrorCallback(windowsurfaceGlfwError);
        if (!glfwInit())
            return false;
    }
    ++s_glfwUsers;
    return true;
}

void windowsurfaceReleaseGlfw()
{
    if (s_glfwUsers > 0 && --s_glfwUsers == 0) {
        // Must come before glfwTerminate: it pins the modules loaded at that moment, and those
        // GLFW unloads while ending would no longer be listed.
        WindowBackend::keepLoadedModules();
        glfwTerminate();
    }
}

} // namespace

bool GLSurface::isDisplayAvailable()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    WindowBackend::Kind backend = WindowBackend::Kind::SDL;
    // SDL's off-screen driver needs no display server. A setting that names no backend falls
    // through to the two variables, its error text dropped here.
    if (WindowBackend::fromEnvironment(&backend, nullptr) && backend == WindowBackend::Kind::SDL &&
        SdlWindowSurface::isOffscreenDriver())
        return true;
    // A variable that is set but empty counts as unset.
    return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<GLSurface> GLSurface::createWindow(const std::string& title, int width, int height,
                                                   const GLContextAttrs& attrs, std::string* error)
{
    WindowBackend::Kind backend = WindowBackend::Kind::SDL;
    // Checked before the display, so a misspelt backend is reported as such even on a machine
    // without one.
    if (!WindowBackend::fromEnvironment(&backend, error))
        return nullptr;
    if (!isDisplayAvailable()) {
        if (error)
            *error = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        return nullptr;
    }
    std::unique_ptr<GLSurface> made;
    if (backend == WindowBackend::Kind::SDL) {
        auto surface = std::make_unique<SdlWindowSurface>();
        if (surface->create(title, width, height, attrs, error))
            made = std::move(surface);
    } else {
        auto surface = std::make_unique<WindowSurface>();
        if (surface->create(title, width, height, attrs, error))
            made = std::move(surface);
    }
    if (made)
        WindowBackend::noteInUse(backend);
    return made;
}

bool WindowSurface::setClipboardText(const std::string& text)
{
    if (s_glfwUsers == 0)
        return false;
    glfwSetClipboardString(nullptr, text.c_str());
    return true;
}

bool WindowSurface::getClipboardText(std::string& text)
{
    if (s_glfwUsers == 0)
        return false;
    const char* current = glfwGetClipboardString(nullptr);
    // The string belongs to GLFW, so it is copied. A null (nothing readable as text) gives an
    // empty text and still true; false means only that no window holds GLFW.
    text = current ? current : "";
    return true;
}

WindowSurface::~WindowSurface()
{
    if (_window) {
        // The multisample buffer's GL objects live in this window's context, so they are released
        // with it current and before it is destroyed.
        if (_multisample.isValid() && makeCurrent())
            _multisample.release();
        // The EGL handle can be asked for only while this context is current, so this too precedes
        // glfwDestroyWindow.
        if (glfwGetCurrentContext() == _window)
            glc::forgetHeldClear(eglGetCurrentContext());
        glfwDestroyWindow(_window);
        _window = nullptr;
        windowsurfaceReleaseGlfw();
    }
}

bool WindowSurface::create(const std::string& title, int width, int height, const GLContextAttrs& attrs,
                           std::string* error)
{
    if (width <= 0 || height <= 0) {
        if (error)
            *error = "window size must be positive";
        return false;
    }
    if (!windowsurfaceAcquireGlfw()) {
        if (error)
            *error = "glfwInit failed";
        return false;
    }
    // Hints outlast the window they were set for, so each creation starts from the defaults.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RED_BITS, attrs.redBits);
    glfwWindowHint(GLFW_GREEN_BITS, attrs.greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, attrs.blueBits);
    glfwWindowHint(GLFW_ALPHA_BITS, attrs.alphaBits);
    glfwWindowHint(GLFW_DEPTH_BITS, attrs.depthBits);
    glfwWindowHint(GLFW_STENCIL_BITS, attrs.stencilBits);
    _window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (!_window) {
        // The destructor gives back a use only when there is a window, so this path returns its
        // own.
        windowsurfaceReleaseGlfw();
        if (error)
            *error = "glfwCreateWindow (GLES 2 through EGL) failed";
        return false;
    }
    glfwSetWindowUserPointer(_window, this);
    glfwSetMouseButtonCallback(_window, &WindowSurface::onMouseButton);
    glfwSetCursorPosCallback(_window, &WindowSurface::onCursorPos);
    glfwSetScrollCallback(_window, &WindowSurface::onScroll);
    glfwSetCharCallback(_window, &WindowSurface::onChar);
    glfwSetKeyCallback(_window, &WindowSurface::onKey);
    // Key callbacks carry the num-lock state (the keypad's digits or its
    // navigation keys).
    glfwSetInputMode(_window, GLFW_LOCK_KEY_MODS, GLFW_TRUE);
    // Seeds the stored position: a click before the pointer first moves would otherwise be
    // reported at 0, 0.
    glfwGetCursorPos(_window, &_cursorX, &_cursorY);
    glfwMakeContextCurrent(_window);
    // Needs the context made current just above, and the size in frame-buffer pixels. Failing here
    // is not fatal: the window is kept and drawn without multisampling.
    if (attrs.multisamplingCount > 1 && !_multisample.create(getWidth(), getHeight(), attrs.multisamplingCount))
        log("WindowSurface: %d samples asked, drawing without multisampling", attrs.multisamplingCount);
    return true;
}

int WindowSurface::getWidth() const
{
    int w = 0, h = 0;
    glfwGetFramebufferSize(_window, &w, &h);
    return w;
}

int WindowSurface::getHeight() const
{
    int w = 0, h = 0;
    glfwGetFramebufferSize(_window, &w, &h);
    return h;
}

bool WindowSurface::makeCurrent()
{
    glfwMakeContextCurrent(_window);
    return glfwGetCurrentContext() == _window;
}

bool WindowSurface::isCurrent() const
{
    return glfwGetCurrentContext() == _window;
}

void WindowSurface::swapBuffers()
{
    _multisample.swapThrough([this] { glfwSwapBuffers(_window); });
}

void WindowSurface::setSwapInterval(int refreshes)
{
    // GLFW applies the interval to whichever context is current, so without this test another
    // window's would change.
    if (isCurrent())
        glfwSwapInterval(refreshes);
}

void WindowSurface::pollEvents()
{
    glfwPollEvents();
}

void WindowSurface::waitEvents(double seconds)
{
    glfwWaitEventsTimeout(seconds);
}

bool WindowSurface::shouldClose() const
{
    return glfwWindowShouldClose(_window) != 0;
}

bool WindowSurface::isIconified() const
{
    return glfwGetWindowAttrib(_window, GLFW_ICONIFIED) != 0;
}

std::vector<std::uint8_t> WindowSurface::readPixels() const
{
    return _multisample.readDefault(getWidth(), getHeight());
}

void WindowSurface::toPixels(double x, double y, float& px, float& py) const
{
    int ww = 0, wh = 0, fw = 0, fh = 0;
    glfwGetWindowSize(_window, &ww, &wh);
    glfwGetFramebufferSize(_window, &fw, &fh);
    // With a window 800 points wide over a 1600-pixel frame buffer, x = 100 gives 100 * 1600 / 800
    // = 200. A zero window size, which would divide by zero, passes the position through unscaled.
    px = static_cast<float>(ww > 0 ? x * fw / ww : x);
    py = static_cast<float>(wh > 0 ? y * fh / wh : y);
}

void WindowSurface::onMouseButton(GLFWwindow* window, int button, int action, int)
{
    auto* self = static_cast<WindowSurface*>(glfwGetWindowUserPointer(window));
    // GLFW numbers the left, right, middle and side buttons as the engine does.
    if (!self || !self->_sink || button < GLFW_MOUSE_BUTTON_1 || button > GLFW_MOUSE_BUTTON_5)
        return;
    float px, py;
    self->toPixels(self->_cursorX, self->_cursorY, px, py);
    // Buttons reach the sink counted from 0, so GLFW's first five become 0 to 4.
    self->_sink->onMouseButton(button - GLFW_MOUSE_BUTTON_1, action == GLFW_PRESS, px, py);
}

void WindowSurface::onCursorPos(GLFWwindow* window, double x, double y)
{
    auto* self = static_cast<WindowSurface*>(glfwGetWindowUserPointer(window));
    if (!self)
        return;
    // Stored even with no sink, so that a sink set later gets its first click or wheel turn at the
    // right place.
    self->_cursorX = x;
    self->_cursorY = y;
    if (!self->_sink)
        return;
    float px, py;
    self->toPixels(x, y, px, py);
    self->_sink->onCursorMoved(px, py);
}

void WindowSurface::onScroll(GLFWwindow* window, double x, double y)
{
    auto* self = static_cast<WindowSurface*>(glfwGetWindowUserPointer(window));
    if (!self || !self->_sink)
        return;
    float px, py;
    self->toPixels(self->_cursorX, self->_cursorY, px, py);
    // GLFW's offsets grow to the left and away from the user.
    self->_sink->onMouseScroll(static_cast<float>(-x), static_cast<float>(-y), px, py);
}

void WindowSurface::onChar(GLFWwindow* window, unsigned int codePoint)
{
    auto* self = static_cast<WindowSurface*>(glfwGetWindowUserPointer(window));
    // Characters pass only while text input is enabled; onKey reports keys either way.
    if (self && self->_sink && self->_textInput)
        self->_sink->onCharacter(codePoint);
}

void WindowSurface::onKey(GLFWwindow* window, int key, int, int action, int mods)
{
    auto* self = static_cast<WindowSurface*>(glfwGetWindowUserPointer(window));
    if (!self || !self->_sink)
        return;
    const int code = KeyCodeMap::fromGlfw(key, mods);
    if (code == 0)
        return;
    // A held key's repeats (GLFW_REPEAT) are reported as further presses. Keys that map to code 0
    // never get this far.
    self->_sink->onKey(code, action != GLFW_RELEASE);
}

} // namespace e2d
