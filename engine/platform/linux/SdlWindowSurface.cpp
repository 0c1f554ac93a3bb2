/*
 * Runs an SDL window with an OpenGL ES 2 context and turns SDL events into calls on the surface's
 * input sink. create brings up video, window, context and the optional multisample buffer in that
 * order, and the destructor takes down whatever part of it was reached. pollEvents and waitEvents
 * pass each event to handle, which converts positions to surface pixels. Window size, pixel size
 * and content scale are kept in step by updateSizes, both at creation and on resize events.
 */
#include "platform/linux/SdlWindowSurface.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "platform/linux/GCControllerConnectionEventHandler.h"
#include "platform/linux/KeyCodeMap.h"
#include "platform/linux/WindowBackend.h"

#include <EGL/egl.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace e2d {

namespace {

// Windows now open through this class: raised once a window exists, lowered when it is destroyed.
// The clipboard functions use it to tell whether SDL video is up.
int s_sdlWindows = 0;

bool sdlsurfaceAccepts(std::uint32_t eventWindow, std::uint32_t ours)
{
    // Pushed events may leave the window unnamed.
    return eventWindow == 0 || eventWindow == ours;
}

// The engine's number of an SDL mouse button; -1 for the rest.
int sdlsurfaceMouseButton(std::uint8_t button)
{
    // SDL counts left, middle, right as 1, 2, 3 while the engine has right before middle, so
    // subtracting one would swap those two.
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    case SDL_BUTTON_X2:
        return 4;
    default:
        return -1;
    }
}

} // namespace

// Goes by the environment variable alone, so it can be asked before SDL video starts.
bool SdlWindowSurface::isOffscreenDriver()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && std::strcmp(driver, "offscreen") == 0;
}

bool SdlWindowSurface::setClipboardText(const std::string& text)
{
    if (s_sdlWindows == 0 || isOffscreenDriver())
        return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

// On false, text is left as it was; an empty clipboard gives true and an empty string.
bool SdlWindowSurface::getClipboardText(std::string& text)
{
    if (s_sdlWindows == 0 || isOffscreenDriver())
        return false;
    char* current = SDL_GetClipboardText();
    text = current ? current : "";
    // SDL allocates the returned string for the caller, so it is copied above and then freed with
    // SDL's own function.
    SDL_free(current);
    return true;
}

// Each step checks its own member, so this also cleans up after a create that failed half way. The
// order is fixed: GL objects need the context, the context needs the window, and the window needs
// the video subsystem.
SdlWindowSurface::~SdlWindowSurface()
{
    if (_textInput)
        SDL_StopTextInput();
    if (_context) {
        if (_multisample.isValid() && makeCurrent())
            _multisample.release();
        if (SDL_GL_GetCurrentContext() == _context) {
            // Has to come before the context is let go, since eglGetCurrentContext would no longer
            // return it afterwards.
            glc::forgetHeldClear(eglGetCurrentContext());
            SDL_GL_MakeCurrent(_window, nullptr);
        }
        SDL_GL_DeleteContext(_context);
    }
    if (_window) {
        // A GL window's end unloads the GL library.
        WindowBackend::keepLoadedModules();
        SDL_DestroyWindow(_window);
        --s_sdlWindows;
    }
    if (_videoUp)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindowSurface::create(const std::string& title, int width, int height, const GLContextAttrs& attrs,
                              std::string* error)
{
    // Adds SDL's last error to the message. The size check below writes its own text because no
    // SDL call has failed at that point.
    auto failed = [error](const std::string& what) {
        if (error)
            *error = what + ": " + SDL_GetError();
        return false;
    };
    if (width <= 0 || height <= 0) {
        if (error)
            *error = "window size must be positive";
        return false;
    }
    // The program handles its own signals; contacts are reported once, as
    // fingers or as the mouse.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // These two stop SDL from making mouse events out of touches and touches out of mouse events;
    // handle also drops such events by their device id.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // Without it SDL cuts compositions longer than its legacy event holds
    // (31 bytes, about ten CJK characters); it is read when video starts.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return failed("SDL video");
    // Set only after success, so the destructor quits the subsystem just when this object started
    // it.
    _videoUp = true;

    // GL attributes are global to SDL and are read when the window and context are created. They
    // are reset first so that nothing set for an earlier window carries over.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window)
        return failed("SDL window");
    ++s_sdlWindows;
    _context = SDL_GL_CreateContext(_window);
    if (!_context)
        return failed("GLES 2 context for the SDL window");
    if (SDL_GL_MakeCurrent(_window, _context) != 0)
        return failed("SDL_GL_MakeCurrent");
    // Text input starts on in SDL; it follows the engine's keyboard state here.
    SDL_StopTextInput();
    // SDL_GetWindowSize counts in points, while updateSizes asks for the drawable size in pixels.
    // It must run before the multisample buffer is made, which takes the pixel size.
    int pointWidth = 0, pointHeight = 0;
    SDL_GetWindowSize(_window, &pointWidth, &pointHeight);
    updateSizes(pointWidth, pointHeight);
    if (attrs.multisamplingCount > 1 && !_multisample.create(_pixelWidth, _pixelHeight, attrs.multisamplingCount))
        log("SdlWindowSurface: %d samples asked, drawing without multisampling", attrs.multisamplingCount);
    return true;
}

std::uint32_t SdlWindowSurface::getWindowID() const
{
    return _window ? SDL_GetWindowID(_window) : 0;
}

// Called from create and from resize events with the window size in points. The height is not
// used: one scale, taken from the width, serves both axes.
void SdlWindowSurface::updateSizes(int pointWidth, int /*pointHeight*/)
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    _pixelWidth = w;
    _pixelHeight = h;
    // A window 800 points wide with a drawable of 1600 pixels gives 2.0. A zero width on either
    // side gives 1.0, which avoids a division by zero.
    _contentScale = pointWidth > 0 && w > 0 ? static_cast<float>(w) / static_cast<float>(pointWidth) : 1.0f;
    // During create the buffer does not exist yet, so this applies to later resizes only.
    if (_multisample.isValid() && makeCurrent())
        _multisample.resize(w, h);
}

bool SdlWindowSurface::makeCurrent()
{
    return SDL_GL_MakeCurrent(_window, _context) == 0;
}

bool SdlWindowSurface::isCurrent() const
{
    return _context && SDL_GL_GetCurrentContext() == _context;
}

void SdlWindowSurface::swapBuffers()
{
    _multisample.swapThrough([this] { SDL_GL_SwapWindow(_window); });
}

void SdlWindowSurface::setSwapInterval(int refreshes)
{
    // SDL applies the interval to the current context, so a call while another context is current
    // is ignored.
    if (isCurrent())
        SDL_GL_SetSwapInterval(refreshes);
}

void SdlWindowSurface::pollEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(event);
}

void SdlWindowSurface::waitEvents(double seconds)
{
    SDL_Event event;
    // Converts to whole milliseconds between 0 and one hour: 0.016 becomes 16, and a negative time
    // becomes 0, which returns at once.
    int ms = static_cast<int>(std::clamp(seconds * 1000.0, 0.0, 3600000.0));
    // SDL_WaitEventTimeout takes the event off the queue, so it is handled here before pollEvents
    // drains the rest.
    if (SDL_WaitEventTimeout(&event, ms))
        handle(event);
    pollEvents();
}

bool SdlWindowSurface::isIconified() const
{
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_MINIMIZED) != 0;
}

void SdlWindowSurface::setTextInputEnabled(bool enabled)
{
    // SDL is called only on a change. The same flag lets handle drop text events while text input
    // is off.
    if (enabled == _textInput)
        return;
    _textInput = enabled;
    if (enabled)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void SdlWindowSurface::setTextInputRect(int x, int y, int width, int height)
{
    // Takes surface pixels and gives SDL window points, rounded to the nearest: at scale 2, x =
    // 101 becomes 50.5 and then 51.
    float s = _contentScale > 0.0f ? _contentScale : 1.0f;
    SDL_Rect rect{static_cast<int>(std::lround(x / s)), static_cast<int>(std::lround(y / s)),
                  static_cast<int>(std::lround(width / s)), static_cast<int>(std::lround(height / s))};
    // Compared after rounding, so a caller may repeat the same rectangle every frame without
    // reaching SDL.
    if (rect.x == _inputRect[0] && rect.y == _inputRect[1] && rect.w == _inputRect[2] && rect.h == _inputRect[3])
        return;
    _inputRect[0] = rect.x;
    _inputRect[1] = rect.y;
    _inputRect[2] = rect.w;
    _inputRect[3] = rect.h;
    SDL_SetTextInputRect(&rect);
}

// Returns the rectangle in window points as last given to SDL, not the pixels passed to
// setTextInputRect.
void SdlWindowSurface::getTextInputRect(int& x, int& y, int& width, int& height) const
{
    x = _inputRect[0];
    y = _inputRect[1];
    width = _inputRect[2];
    height = _inputRect[3];
}

std::vector<std::uint8_t> SdlWindowSurface::readPixels() const
{
    return _multisample.readDefault(_pixelWidth, _pixelHeight);
}

// The first switch takes the events that matter even without a sink: closing, controllers and
// window changes. The second only feeds the sink and is not reached when there is none.
void SdlWindowSurface::handle(const SDL_Event& event)
{
    const std::uint32_t ours = getWindowID();
    const float s = pointsToPixels();
    switch (event.type) {
    case SDL_QUIT:
        // Only records the wish to close; the window stays until its owner destroys it.
        _closeRequested = true;
        return;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        GCControllerConnectionEventHandler::handleSdlEvent(event);
        return;
    case SDL_WINDOWEVENT:
        if (!sdlsurfaceAccepts(event.window.windowID, ours))
            return;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            _closeRequested = true;
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_RESIZED) {
            // For these events data1 and data2 are the new size in points. The sizes are updated
            // first, so the sink gets the new pixel size and scale.
            updateSizes(event.window.data1, event.window.data2);
            if (_sink)
                _sink->onSurfaceResized(_pixelWidth, _pixelHeight, _contentScale);
        }
        return;
    default:
        break;
    }
    if (!_sink)
        return;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = sdlsurfaceMouseButton(event.button.button);
        // Skips mouse events that SDL made from a touch, and buttons the engine has no number for.
        if (event.button.which == SDL_TOUCH_MOUSEID || button < 0 || !sdlsurfaceAccepts(event.button.windowID, ours))
            return;
        _sink->onMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN, static_cast<float>(event.button.x) * s,
                             static_cast<float>(event.button.y) * s);
        return;
    }
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID || !sdlsurfaceAccepts(event.wheel.windowID, ours))
            return;
        // SDL's steps grow to the right and away from the user, unless the
        // system turns them round.
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        // The precise value carries fractions of a step; where it is 0 the whole-step count is
        // used.
        const float dx = event.wheel.preciseX != 0.0f ? event.wheel.preciseX : static_cast<float>(event.wheel.x);
        const float dy = event.wheel.preciseY != 0.0f ? event.wheel.preciseY : static_cast<float>(event.wheel.y);
        // The vertical sign is reversed for the sink: one step away from the user gives -1, or 1
        // when SDL marks the direction as flipped.
        _sink->onMouseScroll(flip * dx, -flip * dy, static_cast<float>(event.wheel.mouseX) * s,
                             static_cast<float>(event.wheel.mouseY) * s);
        return;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !sdlsurfaceAccepts(event.motion.windowID, ours))
            return;
        _sink->onCursorMoved(static_cast<float>(event.motion.x) * s, static_cast<float>(event.motion.y) * s);
        return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID || !sdlsurfaceAccepts(event.tfinger.windowID, ours))
            return;
        SurfaceTouchPhase phase =
            event.type == SDL_FINGERDOWN
                ? SurfaceTouchPhase::BEGAN
                : (event.type == SDL_FINGERUP ? SurfaceTouchPhase::ENDED : SurfaceTouchPhase::MOVED);
        const intptr_t id = static_cast<intptr_t>(event.tfinger.fingerId);
        // SDL gives finger positions as fractions of the window, so they are multiplied by the
        // pixel size and not by the scale: 0.5 on a width of 1600 is 800.
        const float x = event.tfinger.x * static_cast<float>(_pixelWidth);
        const float y = event.tfinger.y * static_cast<float>(_pixelHeight);
        const float force = std::clamp(event.tfinger.pressure, 0.0f, 1.0f);
        const float maxForce = 1.0f;
        // SDL reports one finger per event, so the count is 1. The pointers refer to locals and
        // are valid only during the call.
        _sink->onTouches(phase, 1, &id, &x, &y, &force, &maxForce);
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (!sdlsurfaceAccepts(event.key.windowID, ours))
            return;
        const int code = KeyCodeMap::fromSdl(event.key.keysym.sym, event.key.keysym.mod);
        // Code 0 marks a key with no engine number, which is dropped. SDL's repeats of a held key
        // are not filtered, so they arrive as further presses.
        if (code != 0)
            _sink->onKey(code, event.type == SDL_KEYDOWN);
        return;
    }
    case SDL_TEXTINPUT:
        // The event holds a fixed-size array; strnlen keeps the read inside it even without a
        // terminator.
        if (_textInput && sdlsurfaceAccepts(event.text.windowID, ours))
            _sink->onTextInput(std::string(event.text.text, strnlen(event.text.text, sizeof(event.text.text))));
        return;
    case SDL_TEXTEDITING:
        if (_textInput && sdlsurfaceAccepts(event.edit.windowID, ours))
            _sink->onTextEditing(std::string(event.edit.text, strnlen(event.edit.text, sizeof(event.edit.text))),
                                 event.edit.start, event.edit.length);
        return;
    case SDL_TEXTEDITING_EXT:
        // The extended event carries a pointer instead of a fixed array, so it is checked for null
        // before use.
        if (_textInput && event.editExt.text && sdlsurfaceAccepts(event.editExt.windowID, ours))
            _sink->onTextEditing(event.editExt.text, event.editExt.start, event.editExt.length);
        SDL_free(event.editExt.text);
        return;
    default:
        return;
    }
}

} // namespace e2d
