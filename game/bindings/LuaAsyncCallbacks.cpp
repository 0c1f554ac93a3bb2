/*
 * Connects three asynchronous requests to script functions: an image load, a sprite animation and
 * a download. Each wrapper checks the object and the argument count, reads the arguments, stores
 * the script function and hands the manager a lambda that holds it. When that lambda is called, it
 * pushes its values, if it has some, and runs the script function with their count.
 */
#include "2d/sprites/Sprite.h"
#include "bindings/GameScriptCall.h"
#include "bindings/LuaGameModule.h"
#include "bindings/ScriptCallback.h"
#include "download/DownEvent.h"
#include "download/DownloaderManager.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "world/AnimationManager.h"
#include "world/CacheMgr.h"
#include "world/LoadEvent.h"

extern "C" {
#include "lauxlib.h"
}

namespace e2d {

namespace {

using gamescript::GameCall;
// Texts are read loosely; a flag is the value's truth.
using gamescript::looseText;

} // namespace

// path, function, [keep = false]
int lua_e2d_tervault_CacheMgr_addImageAsync(lua_State* L)
{
    GameCall call(L, "CacheMgr", "addImageAsync");
    auto* self = call.self<CacheMgr>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 2 && call.argc() != 3) {
        return luaL_error(L,
                          "'addImageAsync' function of CacheMgr has wrong number of arguments: %d, was expecting %d\n",
                          call.argc(), 3);
    }
    // The object is at stack index 1 and argc() leaves it out, so argument n sits at index n + 1:
    // path at 2, function at 3, keep at 4.
    const std::string path = looseText(L, 2);
    auto callback = ScriptCallback::store(L, 3);
    const bool keep = call.argc() == 3 && lua_toboolean(L, 4) != 0;
    LoadEvent* event = self->addImageAsync(
        path,
        [callback, path](Texture2D* texture) {
            // Without a stack the script function is not run. The count given to run must match
            // the values pushed here, path first, then texture.
            if (LuaStack* stack = callback->stack()) {
                stack->pushString(path.c_str(), static_cast<int>(path.size()));
                stack->pushObject(texture, "cc.Texture2D");
                callback->run(2);
            }
        },
        keep);
    if (event) {
        event->setArmed(true);
    }
    // The script learns only whether an event came back; the event itself is not passed on.
    lua_pushboolean(L, event != nullptr ? 1 : 0);
    return 1;
}

// sprite, kind, id, direction, [repeat = 0], [download = true], [flag = false],
// [reverse = false], [function]: the function is read only with all nine.
int lua_e2d_tervault_AnimationManager_doAnimateAsync(lua_State* L)
{
    GameCall call(L, "AnimationManager", "doAnimateAsync");
    auto* self = call.self<AnimationManager>();
    if (!self) {
        return call.invalidSelf();
    }
    const int argc = call.argc();
    if (argc < 4 || argc > 9) {
        return call.wrongCount(4);
    }
    // The readers take no index, so these calls must keep the order of the script's arguments.
    // With argc 5, loops is read and download stays true.
    auto* sprite = call.readObject<Sprite>("cc.Sprite");
    const uint32_t kind = call.readUnsigned();
    const int32_t id = call.readInt();
    const uint16_t direction = call.readUShort();
    const int32_t loops = argc >= 5 ? call.readInt() : 0;
    const bool download = argc >= 6 ? call.readBool() : true;
    const bool flag = argc >= 7 ? call.readBool() : false;
    const bool reverse = argc >= 8 ? call.readBool() : false;
    // One check covers all the reads above. The ninth argument, at index 10, must be a function
    // before it is stored below.
    if (!call.ok() || (argc == 9 && !lua_isfunction(L, 10))) {
        return call.invalidArguments();
    }
    std::function<void()> done;
    // With fewer than nine arguments done stays empty, and the manager receives an empty function.
    if (argc == 9) {
        auto callback = ScriptCallback::store(L, 10);
        done = [callback] { callback->run(0); };
    }
    return call.result(self->doAnimateAsync(sprite, static_cast<int>(kind), id, direction, loops, download, flag,
                                            reverse, std::move(done)));
}

// file, reset, function
int lua_e2d_tervault_DownloaderManager_requestAddWithCallBack(lua_State* L)
{
    GameCall call(L, "DownloaderManager", "requestAddWithCallBack");
    auto* self = call.self<DownloaderManager>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 3) {
        return luaL_error(L,
                          "'requestAddWithCallBack' function of DownloaderManager has wrong number of arguments: %d, "
                          "was expecting %d\n",
                          call.argc(), 3);
    }
    const std::string file = looseText(L, 2);
    const bool reset = lua_toboolean(L, 3) != 0;
    auto callback = ScriptCallback::store(L, 4);
    DownEvent* event = self->requestAddWithCallBack(file, reset, [callback](const std::string& name) {
        // The script gets the name passed to the lambda, not the file text read above.
        if (LuaStack* stack = callback->stack()) {
            stack->pushString(name.c_str(), static_cast<int>(name.size()));
            callback->run(1);
        }
    });
    if (event) {
        event->setArmed(true);
    }
    lua_pushboolean(L, event != nullptr ? 1 : 0);
    return 1;
}

} // namespace e2d
