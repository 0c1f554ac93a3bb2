#pragma once
// The windowed GLSurface on SDL2, the default window backend of this port
// (E2D_WINDOW_BACKEND=glfw picks the GLFW one, WindowSurface, instead). The
// OpenGL ES 2.0 context is made through EGL; a multisampling count in the
// context attributes makes the engine draw into a MultisampleBuffer of the
// frame buffer's size, resolved into the window on every swap and read-back
// (none when the context cannot multisample).
//
// Sizes: the window is measured in points, its frame buffer (SDL's drawable)
// in pixels; their ratio is the content scale (2 on a HiDPI window), taken
// again whenever the window reports a size change and passed to the sink.
// Input goes to the sink in frame-buffer pixels: the mouse's buttons, motion
// and wheel, fingers with their own ids and pressure (SDL's mouse events made
// from fingers and finger events made from the mouse are dropped, so one
// contact is reported once), keys as engine key codes (KeyCodeMap),
// committed text as UTF-8 and the input method's uncommitted text with its
// cursor and selection, however long (SDL is asked for its extended editing
// events before it starts). Events of other windows are dropped. Game
// controllers coming and going go to GCControllerConnectionEventHandler.
//
// SDL_VIDEODRIVER picks SDL's video driver; "offscreen" needs no display
// server and still gives a GLES 2 context (tests and CI use it).

#include "platform/GLSurface.h"
#include "platform/linux/MultisampleBuffer.h"

#include <cstdint>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace e2d {

class SdlWindowSurface : public GLSurface {
public:
    ~SdlWindowSurface() override;
    bool create(const std::string& title, int width, int height, const GLContextAttrs& attrs, std::string* error);

    bool isWindow() const override { return true; }
    int getWidth() const override { return _pixelWidth; }
    int getHeight() const override { return _pixelHeight; }
    float getContentScale() const override { return _contentScale; }
    int getSamples() const override { return _multisample.samples(); }
    bool makeCurrent() override;
    bool isCurrent() const override;
    void swapBuffers() override;
    void setSwapInterval(int refreshes) override;
    void pollEvents() override;
    void waitEvents(double seconds) override;
    bool shouldClose() const override { return _closeRequested; }
    bool isIconified() const override;
    void setInputSink(GLSurfaceInput* sink) override { _sink = sink; }
    void setTextInputEnabled(bool enabled) override;
    void setTextInputRect(int x, int y, int width, int height) override;
    std::vector<std::uint8_t> readPixels() const override;

    // The caret rectangle last handed to SDL, in window points.
    void getTextInputRect(int& x, int& y, int& width, int& height) const;
    bool isTextInputEnabled() const { return _textInput; }
    std::uint32_t getWindowID() const;

    // Whether SDL's video driver can make a window without a display server
    // (SDL_VIDEODRIVER is "offscreen").
    static bool isOffscreenDriver();

    // The system clipboard while an SDL window is open; false (nothing done) without one.
    static bool setClipboardText(const std::string& text);
    static bool getClipboardText(std::string& text);

private:
    void handle(const SDL_Event& event);
    void updateSizes(int pointWidth, int pointHeight);
    float pointsToPixels() const { return _contentScale; }

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    GLSurfaceInput* _sink = nullptr;
    bool _videoUp = false;
    bool _textInput = false;
    bool _closeRequested = false;
    int _pixelWidth = 0;
    int _pixelHeight = 0;
    float _contentScale = 1.0f;
    MultisampleBuffer _multisample;
    int _inputRect[4] = {0, 0, 0, 0};
};

} // namespace e2d
