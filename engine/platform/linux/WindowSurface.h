#pragma once
// The windowed GLSurface on GLFW (E2D_WINDOW_BACKEND=glfw): a GLFW window
// whose OpenGL ES 2.0 context is made through EGL. Mouse buttons, motion,
// the wheel, keys and characters go to the input sink in frame-buffer pixels
// (top-left origin) and engine key codes (KeyCodeMap). A multisampling count
// in the context attributes makes the engine draw into a MultisampleBuffer,
// resolved into the window on every swap and read-back, as on SDL's window
// (none when the context cannot multisample).

#include "platform/GLSurface.h"
#include "platform/linux/MultisampleBuffer.h"

struct GLFWwindow;

namespace e2d {

class WindowSurface : public GLSurface {
public:
    ~WindowSurface() override;
    bool create(const std::string& title, int width, int height, const GLContextAttrs& attrs, std::string* error);

    bool isWindow() const override { return true; }
    int getWidth() const override;
    int getHeight() const override;
    int getSamples() const override { return _multisample.samples(); }
    bool makeCurrent() override;
    bool isCurrent() const override;
    void swapBuffers() override;
    void setSwapInterval(int refreshes) override;
    void pollEvents() override;
    void waitEvents(double seconds) override;
    bool shouldClose() const override;
    bool isIconified() const override;
    void setInputSink(GLSurfaceInput* sink) override { _sink = sink; }
    void setTextInputEnabled(bool enabled) override { _textInput = enabled; }
    std::vector<std::uint8_t> readPixels() const override;

    GLFWwindow* getWindow() const { return _window; }

    // The system clipboard while a window is open; false (nothing done)
    // without one.
    static bool setClipboardText(const std::string& text);
    static bool getClipboardText(std::string& text);

private:
    static void onMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void onCursorPos(GLFWwindow* window, double x, double y);
    static void onScroll(GLFWwindow* window, double x, double y);
    static void onChar(GLFWwindow* window, unsigned int codePoint);
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    void toPixels(double x, double y, float& px, float& py) const;

    GLFWwindow* _window = nullptr;
    GLSurfaceInput* _sink = nullptr;
    bool _textInput = false;
    // Where the pointer was at the last event read (window points): GLFW's
    // button and wheel events carry no position, and asking for the pointer
    // gives where it is now, past the events not read yet.
    double _cursorX = 0.0;
    double _cursorY = 0.0;
    MultisampleBuffer _multisample;
};

} // namespace e2d
