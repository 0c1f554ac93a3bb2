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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace e2d {

// Phases of a finger's contact with the surface.
enum class SurfaceTouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

// Receives what the user does in a window, in surface pixels with the origin
// at the top left. Headless surfaces never call it; tests inject through
// GLView's touch operations and GLViewImpl's key and text entries instead.
// The entries with a body are optional: a surface without fingers, an input
// method or a resizable frame buffer never calls them.
class GLSurfaceInput {
public:
    virtual ~GLSurfaceInput() = default;
    // A mouse button went down or up at (x, y). Buttons are numbered as
    // EventMouse numbers them: 0 the left (primary) one, 1 the right one,
    // 2 the middle one, 3 and 4 the side buttons.
    virtual void onMouseButton(int button, bool pressed, float x, float y) = 0;
    // The pointer moved to (x, y), with or without a button held.
    virtual void onCursorMoved(float x, float y) = 0;
    // The wheel turned with the pointer at (x, y): scrollX steps to the
    // right, scrollY steps towards the user (down, as the view's y runs).
    virtual void onMouseScroll(float /*scrollX*/, float /*scrollY*/, float /*x*/, float /*y*/) {}
    // A character was typed (a Unicode code point); only while text input is on.
    virtual void onCharacter(std::uint32_t codePoint) = 0;
    // A key went down (pressed, or repeated) or up; keyCode is the engine's key code.
    virtual void onKey(int keyCode, bool pressed) = 0;
    // Fingers of one phase, each with its own id (stable from its BEGAN to
    // its ENDED or CANCELLED); forces are 0 where the device gives none. A
    // contact is reported either as a finger or as the mouse, never both.
    virtual void onTouches(SurfaceTouchPhase /*phase*/, int /*count*/, const intptr_t /*ids*/[], const float /*xs*/[],
                           const float /*ys*/[], const float /*forces*/[], const float /*maxForces*/[])
    {
    }
    // Committed text (UTF-8) from the keyboard or an input method; only
    // while text input is on. A surface calls this or onCharacter, not both.
    virtual void onTextInput(const std::string& /*utf8*/) {}
    // The input method's uncommitted (marked) text, replacing the previous
    // one; empty when the composition ended. `cursor` and `selectionLength`
    // count characters (code points) into it.
    virtual void onTextEditing(const std::string& /*marked*/, int /*cursor*/, int /*selectionLength*/) {}
    // The frame buffer is now width x height pixels with `contentScale`
    // pixels per window point.
    virtual void onSurfaceResized(int /*width*/, int /*height*/, float /*contentScale*/) {}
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
    // Frame-buffer pixels per window point (2 on a HiDPI window); headless: 1.
    virtual float getContentScale() const { return 1.0f; }
    // Samples per pixel of the default frame buffer (0: not multisampled).
    virtual int getSamples() const { return 0; }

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
    // Where the caret is (surface pixels, top-left origin), so an input
    // method can put its candidate window next to it. Optional.
    virtual void setTextInputRect(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}

    // The default frame buffer as RGBA8, rows top to bottom. Call it before
    // swapBuffers: a window's back buffer is undefined after the swap.
    virtual std::vector<std::uint8_t> readPixels() const = 0;
};

} // namespace e2d
