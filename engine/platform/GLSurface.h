#pragma once
// The drawing and input part of a platform port: what a platform provides to
// draw and to take input (engine/platform/linux/ holds the implementation we
// ship). The frame driver and the GL view base are written against it. A
// port also provides the files, preferences, application and device
// functions that PORTING.md lists.
//
// A surface owns one OpenGL ES 2.0 context and the default frame buffer it
// draws into. Two kinds exist: a headless one (no display needed; the frame
// loop runs with a fixed step) and a window (it has a display, input and a
// refresh rate; the frame loop measures its time step).
// Main thread only.

#include "platform/GLContextAttrs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace e2d {

// Receives what the user does in a window, in surface pixels with the origin
// at the top left. Headless surfaces never call it; tests inject through
// GLView's touch operations and GLViewImpl's key and text entries instead.
class GLSurfaceInput {
public:
    virtual ~GLSurfaceInput() = default;
    // The primary mouse button went down or up at (x, y).
    virtual void onMouseButton(bool pressed, float x, float y) = 0;
    // The pointer moved to (x, y).
    virtual void onCursorMoved(float x, float y) = 0;
    // A character was typed (a Unicode code point); only while text input is on.
    virtual void onCharacter(std::uint32_t codePoint) = 0;
    // A key went down (pressed, or repeated) or up; keyCode is the engine's key code.
    virtual void onKey(int keyCode, bool pressed) = 0;
};

class GLSurface {
public:
    virtual ~GLSurface() = default;

    // A pbuffer on the surfaceless EGL platform. Null (with *error filled)
    // when EGL cannot give one.
    static std::unique_ptr<GLSurface> createHeadless(int width, int height, const GLContextAttrs& attrs,
                                                     std::string* error);
    // A window with a GLES 2 context made through EGL. Null (with *error
    // filled) when there is no display or the window cannot be made.
    static std::unique_ptr<GLSurface> createWindow(const std::string& title, int width, int height,
                                                   const GLContextAttrs& attrs, std::string* error);
    // Whether a display server is reachable for createWindow.
    static bool isDisplayAvailable();

    virtual bool isWindow() const = 0;
    // Size of the default frame buffer in pixels.
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;

    virtual bool makeCurrent() = 0;
    virtual bool isCurrent() const = 0;
    virtual void swapBuffers() = 0;
    // Refreshes of the display per buffer swap (0 or more); a headless
    // surface ignores it.
    virtual void setSwapInterval(int refreshes) = 0;

    // Delivers pending window input to the sink; waitEvents blocks up to
    // `seconds` for some. Headless: nothing.
    virtual void pollEvents() = 0;
    virtual void waitEvents(double seconds) = 0;
    // The user asked to close the window.
    virtual bool shouldClose() const = 0;
    // The window is minimised (it stands in for an inactive application).
    virtual bool isIconified() const = 0;

    // Not owned; null stops delivery.
    virtual void setInputSink(GLSurfaceInput* sink) = 0;
    // Turns delivery of typed characters on or off.
    virtual void setTextInputEnabled(bool enabled) = 0;

    // The default frame buffer as RGBA8, rows top to bottom. Call it before
    // swapBuffers: a window's back buffer is undefined after the swap.
    virtual std::vector<std::uint8_t> readPixels() const = 0;
};

} // namespace e2d
