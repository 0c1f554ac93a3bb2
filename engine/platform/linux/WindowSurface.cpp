#include "platform/linux/WindowSurface.h"

#include "platform/linux/SdlWindowSurface.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "base/events/EventKeyboard.h"
#include "platform/linux/HeadlessGLContext.h"

#define GLFW_INCLUDE_NONE
#include <EGL/egl.h>
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <cstring>

namespace e2d {

namespace {

int s_glfwUsers = 0;

void windowsurfaceGlfwError(int code, const char* text)
{
    log("GLFW error 0x%X: %s", static_cast<unsigned>(code), text ? text : "");
}

bool windowsurfaceAcquireGlfw()
{
    if (s_glfwUsers == 0) {
        glfwSetErrorCallback(windowsurfaceGlfwError);
        if (!glfwInit())
            return false;
    }
    ++s_glfwUsers;
    return true;
}

void windowsurfaceReleaseGlfw()
{
    if (s_glfwUsers > 0 && --s_glfwUsers == 0)
        glfwTerminate();
}

} // namespace

bool GLSurface::isDisplayAvailable()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (SdlWindowSurface::isChosenBackend() && SdlWindowSurface::isOffscreenDriver())
        return true;
    return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<GLSurface> GLSurface::createWindow(const std::string& title, int width, int height,
                                                   const GLContextAttrs& attrs, std::string* error)
{
    if (!isDisplayAvailable()) {
        if (error)
            *error = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        return nullptr;
    }
    if (SdlWindowSurface::isChosenBackend()) {
        auto surface = std::make_unique<SdlWindowSurface>();
        if (!surface->create(title, width, height, attrs, error))
            return nullptr;
        return surface;
    }
    auto surface = std::make_unique<WindowSurface>();
    if (!surface->create(title, width, height, attrs, error))
        return nullptr;
    return surface;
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
    text = current ? current : "";
    return true;
}

WindowSurface::~WindowSurface()
{
    if (_window) {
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
        windowsurfaceReleaseGlfw();
        if (error)
            *error = "glfwCreateWindow (GLES 2 through EGL) failed";
        return false;
    }
    glfwSetWindowUserPointer(_window, this);
    glfwSetMouseButtonCallback(_window, &WindowSurface::onMouseButton);
    glfwSetCursorPosCallback(_window, &WindowSurface::onCursorPos);
    glfwSetCharCallback(_window, &WindowSurface::onChar);
    glfwSetKeyCallback(_window, &WindowSurface::onKey);
    glfwMakeContextCurrent(_window);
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
    glfwSwapBuffers(_window);
}

void WindowSurface::setSwapInterval(int refreshes)
{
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
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return {};
    GLint previous = 0;
    glc::getIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glc::bindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<std::uint8_t> pixels = HeadlessGLContext::readFramebuffer(w, h);
    glc::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return pixels;
}

void WindowSurface::toPixels(double x, double y, float& px, float& py) const
{
    int ww = 0, wh = 0, fw = 0, fh = 0;
    glfwGetWindowSize(_window, &ww, &wh);
    glfwGetFramebufferSize(_window, &fw, &fh);
    px = static_cast<float>(ww > 0 ? x * fw / ww : x);
    py = static_cast<float>(wh > 0 ? y * fh / wh : y);
}

int WindowSurface::engineKeyCode(int glfwKey)
{
    using K = EventKeyboard::KeyCode;
    switch (glfwKey) {
    case GLFW_KEY_ESCAPE:
        return static_cast<int>(K::KEY_ESCAPE);
    case GLFW_KEY_BACKSPACE:
        return static_cast<int>(K::KEY_BACKSPACE);
    case GLFW_KEY_TAB:
        return static_cast<int>(K::KEY_TAB);
    case GLFW_KEY_ENTER:
        return static_cast<int>(K::KEY_ENTER);
    case GLFW_KEY_KP_ENTER:
        return static_cast<int>(K::KEY_ENTER);
    case GLFW_KEY_HOME:
        return static_cast<int>(K::KEY_HOME);
    case GLFW_KEY_DELETE:
        return static_cast<int>(K::KEY_DELETE);
    case GLFW_KEY_END:
        return static_cast<int>(K::KEY_END);
    case GLFW_KEY_LEFT:
        return static_cast<int>(K::KEY_LEFT_ARROW);
    case GLFW_KEY_RIGHT:
        return static_cast<int>(K::KEY_RIGHT_ARROW);
    case GLFW_KEY_UP:
        return static_cast<int>(K::KEY_UP_ARROW);
    case GLFW_KEY_DOWN:
        return static_cast<int>(K::KEY_DOWN_ARROW);
    default:
        return static_cast<int>(K::KEY_NONE);
    }
}

void WindowSurface::onMouseButton(GLFWwindow* window, int button, int action, int)
{
    auto* self = static_cast<WindowSurface*>(glfwGetWindowUserPointer(window));
    if (!self || !self->_sink || button != GLFW_MOUSE_BUTTON_LEFT)
        return;
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    float px, py;
    self->toPixels(x, y, px, py);
    self->_sink->onMouseButton(action == GLFW_PRESS, px, py);
}

void WindowSurface::onCursorPos(GLFWwindow* window, double x, double y)
{
    auto* self = static_cast<WindowSurface*>(glfwGetWindowUserPointer(window));
    if (!self || !self->_sink)
        return;
    float px, py;
    self->toPixels(x, y, px, py);
    self->_sink->onCursorMoved(px, py);
}

void WindowSurface::onChar(GLFWwindow* window, unsigned int codePoint)
{
    auto* self = static_cast<WindowSurface*>(glfwGetWindowUserPointer(window));
    if (self && self->_sink && self->_textInput)
        self->_sink->onCharacter(codePoint);
}

void WindowSurface::onKey(GLFWwindow* window, int key, int, int action, int)
{
    auto* self = static_cast<WindowSurface*>(glfwGetWindowUserPointer(window));
    if (!self || !self->_sink)
        return;
    int code = engineKeyCode(key);
    if (code == 0)
        return;
    self->_sink->onKey(code, action != GLFW_RELEASE);
}

} // namespace e2d
