#pragma once
// A window of either backend for the Lua files that check input coming from
// the window libraries, added to the harness table "test" (see
// ScriptApiTest.cpp):
//   test.openWindow(backend)        opens a 256 x 256 window: "sdl" on SDL's
//                                   offscreen driver, "glfw" on a virtual X
//                                   server; false when none can be made (the
//                                   file is then skipped, or failed under
//                                   E2D_CI)
//   test.windowKey(name, pressed[, numLock])   a key (names as in
//                                   support/WindowInput.h)
//   test.windowMove(x, y)           the pointer to (x, y) window points
//   test.windowButton(button, pressed)   0 left, 1 right, 2 middle
//   test.windowWheel(steps)         away from the user when positive
//   test.pollWindow()               the window's view polls its events
//   test.closeWindow()
// The window's view is not the director's, but its input reaches the
// director's event dispatcher as the director's own view's would; being as
// large as the director's, its points are the director's view points.
// Everything opened is closed by the destructor.

#include <memory>
#include <string>

struct lua_State;

namespace e2d {
class GLViewImpl;
}

namespace e2d::test {

class ScopedEnv;
class WindowInput;

class ScriptWindowHarness {
public:
    ScriptWindowHarness();
    ~ScriptWindowHarness();
    ScriptWindowHarness(const ScriptWindowHarness&) = delete;
    ScriptWindowHarness& operator=(const ScriptWindowHarness&) = delete;

    // Adds the functions to the global table "test", which must exist.
    void install(lua_State* L);
    // Why a window the file asked for could not be made; "" when it could.
    const std::string& missing() const { return _missing; }

private:
    static int openWindow(lua_State* L);
    static int windowKey(lua_State* L);
    static int windowMove(lua_State* L);
    static int windowButton(lua_State* L);
    static int windowWheel(lua_State* L);
    static int pollWindow(lua_State* L);
    static int closeWindow(lua_State* L);
    static WindowInput& input(lua_State* L);
    void close();

    GLViewImpl* _view = nullptr;
    std::unique_ptr<WindowInput> _input;
    std::unique_ptr<ScopedEnv> _driver;
    std::unique_ptr<ScopedEnv> _backend;
    std::unique_ptr<ScopedEnv> _display;
    std::string _missing;
    static ScriptWindowHarness* s_current;
};

} // namespace e2d::test
