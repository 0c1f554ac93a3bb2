#pragma once
// The windowed GLSurface: a GLFW window whose OpenGL ES 2.0 context is made
// through EGL. Mouse, key and character callbacks go to the input sink in
// framebuffer pixels (top-left origin) and engine key codes.

#include "platform/GLSurface.h"

struct GLFWwindow;

namespace e2d {

class WindowSurface : public GLSurface {
public:
    ~WindowSurface() override;
    bool create(const std::string& title, int width, int height, const GLContextAttrs& attrs, std::string* error);

    bool isWindow() const override { return true; }
    int getWidth() const override;
    int getHeight() const override;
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

    // Engine key code of a GLFW key; 0 for keys the engine has no name for.
    static int engineKeyCode(int glfwKey);

    // The system clipboard while a window is open; false (nothing done)
    // without one.
    static bool setClipboardText(const std::string& text);
    static bool getClipboardText(std::string& text);

private:
    static void onMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void onCursorPos(GLFWwindow* window, double x, double y);
    static void onChar(GLFWwindow* window, unsigned int codePoint);
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    void toPixels(double x, double y, float& px, float& py) const;

    GLFWwindow* _window = nullptr;
    GLSurfaceInput* _sink = nullptr;
    bool _textInput = false;
};

} // namespace e2d
