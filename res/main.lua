-- The demo's first script: the client runs it at start-up through the
-- script engine. It reports script errors, listens to the platform's events
-- and starts the demo game (demo/app.lua).

SCRIPT_ERRORS = 0

function __G__TRACKBACK__(message)
    SCRIPT_ERRORS = SCRIPT_ERRORS + 1
    release_print("LUA ERROR: " .. tostring(message))
    release_print(debug.traceback("", 2))
    return message
end

local function onPlatformEvent(event)
    local name = string.match(event, "^([^|]*)")
    release_print("platform event: " .. tostring(name))
end

LuaObjcBridge.callStaticMethod("LuaObjectCBridge", "setPlatfromListener", { listener = onPlatformEvent })

function applicationDidEnterBackground()
    release_print("entered the background")
end

function applicationWillEnterForeground()
    release_print("back in the foreground")
end

local ok, err = xpcall(function() require("demo.app").start() end, __G__TRACKBACK__)
if not ok then
    cc.Director:getInstance():runWithScene(cc.Scene:create())
end
