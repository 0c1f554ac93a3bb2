#include "scripting/lua-bindings/ui/LuaExperimentalManual.h"

#include "2d/tilemaps/FastTMXLayer.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "scripting/lua-bindings/support/LuaManualRegistration.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"
#include "ui/views/VideoPlayer.h"
#include "ui/views/WebView.h"

#include <memory>
#include <string>

namespace e2d {

using namespace manual;

namespace {

using experimental::ui::VideoPlayer;
using experimental::ui::WebView;

// Runs the handler with what `push` leaves on the stack (count values) in a
// frame of its own; the handler's number or boolean result as an integer.
template <typename Push> int runPlayerHandler(int handler, int count, Push push)
{
    LuaEngine* engine = LuaEngine::getInstance();
    LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    if (!stack || handler == 0) {
        return 0;
    }
    LuaStack::Frame frame(*stack);
    push(*stack);
    const int result = stack->executeFunctionByHandler(handler, count);
    stack->clean();
    return result;
}

// The three loading callbacks share their shape: one function argument,
// stored as a handler the web view's script side releases.
int webViewHandler(lua_State* L, const char* name, WebView** view)
{
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF4, name, argc, 1);
    }
    *view = self<WebView>(L, "ccexp.WebView", name);
    const int handler = takeHandler(L, 2);
    ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(*view), handler);
    return handler;
}

void pushWebViewAndUrl(LuaStack& stack, WebView* sender, const std::string& url)
{
    stack.pushObject(sender, "ccexp.WebView");
    stack.pushString(url.c_str(), static_cast<int>(url.size()));
}

// The page loads only when the handler answers true or a non-zero number.
int webViewSetOnShouldStartLoading(lua_State* L)
{
    WebView* view = nullptr;
    const int handler = webViewHandler(L, "ccexp.WebView:setOnShouldStartLoading", &view);
    view->setOnShouldStartLoading([handler](WebView* sender, const std::string& url) {
        return runPlayerHandler(handler, 2, [&](LuaStack& stack) { pushWebViewAndUrl(stack, sender, url); }) != 0;
    });
    return 0;
}

int webViewSetOnDidFinishLoading(lua_State* L)
{
    WebView* view = nullptr;
    const int handler = webViewHandler(L, "ccexp.WebView:setOnDidFinishLoading", &view);
    view->setOnDidFinishLoading([handler](WebView* sender, const std::string& url) {
        runPlayerHandler(handler, 2, [&](LuaStack& stack) { pushWebViewAndUrl(stack, sender, url); });
    });
    return 0;
}

int webViewSetOnDidFailLoading(lua_State* L)
{
    WebView* view = nullptr;
    const int handler = webViewHandler(L, "ccexp.WebView:setOnDidFailLoading", &view);
    view->setOnDidFailLoading([handler](WebView* sender, const std::string& url) {
        runPlayerHandler(handler, 2, [&](LuaStack& stack) { pushWebViewAndUrl(stack, sender, url); });
    });
    return 0;
}

int webViewSetOnJSCallback(lua_State* L)
{
    WebView* view = nullptr;
    const int handler = webViewHandler(L, "ccexp.WebView:setOnJSCallback", &view);
    view->setOnJSCallback([handler](WebView* sender, const std::string& url) {
        runPlayerHandler(handler, 2, [&](LuaStack& stack) { pushWebViewAndUrl(stack, sender, url); });
    });
    return 0;
}

// A one-shot handler, released with the last copy of the callable that
// holds it: after it ran, or when the view went before the result came.
struct OneShotHandler {
    explicit OneShotHandler(int h) : handler(h) {}
    ~OneShotHandler()
    {
        if (LuaEngine* engine = LuaEngine::peekInstance())
            engine->removeScriptHandler(handler);
    }
    OneShotHandler(const OneShotHandler&) = delete;
    OneShotHandler& operator=(const OneShotHandler&) = delete;
    int handler;
};

// (script[, function(sender, result)]): the handler hears the script's
// result as a string, or nil when the script failed (the log says why).
int webViewEvaluateJS(lua_State* L)
{
    const char* name = "ccexp.WebView:evaluateJS";
    const int argc = argumentCount(L);
    if (argc != 1 && argc != 2) {
        return countError(L, kCountF4, name, argc, 1);
    }
    auto* view = self<WebView>(L, "ccexp.WebView", name);
    std::string script;
    if (!readLuaStdString(L, 2, &script, name)) {
        return luaL_error(L, "%s: the script is not a string", name);
    }
    if (argc == 1 || lua_isnil(L, 3)) {
        view->evaluateJS(script);
        return 0;
    }
    if (!lua_isfunction(L, 3)) {
        return luaL_error(L, "%s: the result handler is not a function", name);
    }
    auto handler = std::make_shared<OneShotHandler>(takeHandler(L, 3));
    view->evaluateJS(script, [handler](WebView* sender, bool ok, const std::string& result) {
        runPlayerHandler(handler->handler, 2, [&](LuaStack& stack) {
            stack.pushObject(sender, "ccexp.WebView");
            if (ok) {
                stack.pushString(result.c_str(), static_cast<int>(result.size()));
            } else {
                stack.pushNil();
            }
        });
    });
    return 0;
}

// The handler hears (sender, event number: 0 started, 1 paused, 2 stopped,
// 3 completed). It is recorded as a handler of the player, so it goes with
// the player's script side; a later call replaces the callback.
int videoPlayerAddEventListener(lua_State* L)
{
    const char* name = "ccexp.VideoPlayer:addEventListener";
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF4, name, argc, 1);
    }
    auto* player = self<VideoPlayer>(L, "ccexp.VideoPlayer", name);
    const int handler = takeHandler(L, 2);
    ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(player), handler);
    player->addEventListener([handler](Ref* sender, VideoPlayer::EventType event) {
        runPlayerHandler(handler, 2, [&](LuaStack& stack) {
            stack.pushObject(sender, "cc.Ref");
            stack.pushInt(static_cast<int>(event));
        });
    });
    return 0;
}

// (position[, any]) -> gid, flags. With one argument the flags answer 0;
// with two, the tile's flip bits as a signed number (the highest bit reads
// as negative, as LuaJIT's bit operations give it). A position outside the
// layer is a script error.
int tmxLayerGetTileGIDAt(lua_State* L)
{
    const char* name = "ccexp.TMXLayer:getTileGIDAt";
    const int argc = argumentCount(L);
    if (argc != 1 && argc != 2) {
        return countError(L, kCountF2, name, argc, 1);
    }
    auto* layer = self<experimental::TMXLayer>(L, "ccexp.TMXLayer", name);
    Vec2 position;
    double ignored = 0;
    if (!readLuaVec2(L, 2, &position) || (argc == 2 && !readLuaNumber(L, 3, &ignored))) {
        return 0;
    }
    const Size& size = layer->getLayerSize();
    if (!(position.x >= 0 && position.x < size.width && position.y >= 0 && position.y < size.height)) {
        return luaL_error(L, "%s: tile (%g, %g) is outside the %g x %g layer", name, static_cast<double>(position.x),
                          static_cast<double>(position.y), static_cast<double>(size.width),
                          static_cast<double>(size.height));
    }
    std::uint32_t flags = 0;
    const std::uint32_t gid = layer->getTileGIDAt(position, argc == 2 ? &flags : nullptr);
    lua_pushnumber(L, static_cast<lua_Number>(gid));
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::int32_t>(flags)));
    return 2;
}

} // namespace

int registerWebViewManual(lua_State* L)
{
    addFunctions(L, "ccexp.WebView",
                 {{"setOnShouldStartLoading", webViewSetOnShouldStartLoading},
                  {"setOnDidFinishLoading", webViewSetOnDidFinishLoading},
                  {"setOnDidFailLoading", webViewSetOnDidFailLoading},
                  {"setOnJSCallback", webViewSetOnJSCallback},
                  {"evaluateJS", webViewEvaluateJS}});
    return 0;
}

int registerVideoPlayerManual(lua_State* L)
{
    addFunctions(L, "ccexp.VideoPlayer", {{"addEventListener", videoPlayerAddEventListener}});
    return 0;
}

int registerExperimentalManual(lua_State* L)
{
    addFunctions(L, "ccexp.TMXLayer", {{"getTileGIDAt", tmxLayerGetTileGIDAt}});
    return 0;
}

} // namespace e2d
