/*
 * Opens a real window for a script and feeds it input through its window library. openWindow sets
 * environment variables that select the backend, creates the view and builds a WindowInput on its
 * surface; the key and pointer functions send through that object, and pollWindow lets the view
 * take the events in. The static functions find their harness through s_current. One window is
 * open at a time, as openWindow closes the previous one first.
 */
#include "ScriptWindowHarness.h"

#include "platform/linux/ScopedEnv.h"
#include "support/GLTestContext.h"
#include "support/VirtualXServer.h"
#include "support/WindowInput.h"

#include "base/AutoreleasePool.h"
#include "platform/GLView.h"
#include "platform/linux/GLViewImpl.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace e2d::test {

ScriptWindowHarness* ScriptWindowHarness::s_current = nullptr;

ScriptWindowHarness::ScriptWindowHarness()
{
    s_current = this;
}

ScriptWindowHarness::~ScriptWindowHarness()
{
    close();
    // Cleared only if it still points here, so a harness constructed later stays reachable.
    if (s_current == this)
        s_current = nullptr;
}

void ScriptWindowHarness::install(lua_State* L)
{
    lua_getglobal(L, "test");
    const luaL_Reg functions[] = {{"openWindow", openWindow},   {"windowKey", windowKey},
                                  {"windowMove", windowMove},   {"windowButton", windowButton},
                                  {"windowWheel", windowWheel}, {"pollWindow", pollWindow},
                                  {"closeWindow", closeWindow}, {nullptr, nullptr}};
    for (const luaL_Reg* f = functions; f->name; ++f) {
        lua_pushcfunction(L, f->func);
        lua_setfield(L, -2, f->name);
    }
    lua_pop(L, 1);
}

void ScriptWindowHarness::close()
{
    // Goes first because it was built on the view's surface. The environment overrides go last, so
    // the window is torn down under the settings it was made with.
    _input.reset();
    if (_view) {
        GLView::resetTouches();
        // Settled in a pool of its own: the window goes now, not with the frame's pool.
        _view->release();
        _view = nullptr;
    }
    _display.reset();
    _backend.reset();
    _driver.reset();
    // The director draws on the shared context.
    if (GLTestContext::get())
        GLTestContext::get()->makeCurrent();
}

int ScriptWindowHarness::openWindow(lua_State* L)
{
    ScriptWindowHarness* self = s_current;
    const std::string backend = luaL_checkstring(L, 1);
    // Checked before close, so an unknown name leaves a window that is already open untouched.
    if (backend != "sdl" && backend != "glfw")
        return luaL_error(L, "unknown window backend '%s'", backend.c_str());
    self->close();
    if (backend == "glfw") {
        std::string problem;
        const std::string display = VirtualXServer::display(&problem);
        if (display.empty()) {
            // The script only sees false; the reason is kept for missing().
            self->_missing = problem;
            lua_pushboolean(L, 0);
            return 1;
        }
        self->_display = std::make_unique<ScopedEnv>("DISPLAY", display.c_str());
    }
    // createWithRect takes no backend argument, so these variables must be in place before it
    // runs.
    self->_driver = std::make_unique<ScopedEnv>("SDL_VIDEODRIVER", "offscreen");
    self->_backend = std::make_unique<ScopedEnv>("E2D_WINDOW_BACKEND", backend.c_str());
    {
        // The retain happens while the inner pool is alive. When the pool ends it drops its own
        // reference and leaves the harness's, which close later releases.
        AutoreleasePool pool("window");
        self->_view = GLViewImpl::createWithRect("script input", Rect(0, 0, 256, 256));
        if (self->_view)
            self->_view->retain();
    }
    if (!self->_view) {
        self->_missing = "no " + backend + " window (see the log)";
        // Also takes back the environment overrides set above.
        self->close();
        lua_pushboolean(L, 0);
        return 1;
    }
    self->_input = std::make_unique<WindowInput>(self->_view->getSurface());
    // The pointer starts over the window, and what the window's start left
    // in the queue is gone before the file listens.
    self->_input->moveTo(1, 1);
    self->_view->pollEvents();
    if (GLTestContext::get())
        GLTestContext::get()->makeCurrent();
    lua_pushboolean(L, 1);
    return 1;
}

WindowInput& ScriptWindowHarness::input(lua_State* L)
{
    // luaL_error does not return, so the line below it is reached only with a window open.
    if (!s_current || !s_current->_input)
        luaL_error(L, "no window is open (test.openWindow)");
    return *s_current->_input;
}

int ScriptWindowHarness::windowKey(lua_State* L)
{
    const std::string name = luaL_checkstring(L, 1);
    // An omitted argument reads as false: without the second the key is released, without the
    // third Num Lock counts as off.
    const bool pressed = lua_toboolean(L, 2) != 0;
    const bool numLock = lua_toboolean(L, 3) != 0;
    if (!input(L).key(name, pressed, numLock))
        return luaL_error(L, "the key '%s' cannot be sent", name.c_str());
    return 0;
}

int ScriptWindowHarness::windowMove(lua_State* L)
{
    const int x = static_cast<int>(luaL_checkinteger(L, 1));
    const int y = static_cast<int>(luaL_checkinteger(L, 2));
    if (!input(L).moveTo(x, y))
        return luaL_error(L, "the pointer cannot be moved");
    return 0;
}

int ScriptWindowHarness::windowButton(lua_State* L)
{
    const int button = static_cast<int>(luaL_checkinteger(L, 1));
    if (!input(L).mouseButton(button, lua_toboolean(L, 2) != 0))
        return luaL_error(L, "the button %d cannot be sent", button);
    return 0;
}

int ScriptWindowHarness::windowWheel(lua_State* L)
{
    if (!input(L).wheel(static_cast<int>(luaL_checkinteger(L, 1))))
        return luaL_error(L, "the wheel cannot be turned");
    return 0;
}

int ScriptWindowHarness::pollWindow(lua_State* L)
{
    // Called only for its check. _input exists only while _view does, so the view can be used
    // afterwards.
    input(L);
    s_current->_view->pollEvents();
    return 0;
}

int ScriptWindowHarness::closeWindow(lua_State*)
{
    // Works with no window open too, since close copes with empty members.
    if (s_current)
        s_current->close();
    return 0;
}

} // namespace e2d::test
