-- The demo game: the login screen first, the world once the server lets the
-- player in. The server's port comes from E2D_DEMO_PORT (tools/run-demo.sh
-- sets it); without it the login screen says so and stays.

local net = require("demo.net")
local login = require("demo.login")
local world = require("demo.world")

local app = {}

local function parsePort(text)
    if type(text) ~= "string" or not string.match(text, "^%d+$") then
        return nil
    end
    local port = tonumber(text)
    if port < 1 or port > 65535 then
        return nil
    end
    return port
end

function app.start()
    local files = cc.FileUtils:getInstance()
    cc.SpriteFrameCache:getInstance():addSpriteFramesWithFile("sprites/player.plist")
    cc.SpriteFrameCache:getInstance():addSpriteFramesWithFile("sprites/monster.plist")
    cc.SpriteFrameCache:getInstance():addSpriteFramesWithFile("sprites/headbar.plist")
    assert(files:isFileExist("map/demo.mapo"), "the demo's resources are missing (run tools/run-demo.sh)")

    local portText = os.getenv("E2D_DEMO_PORT")
    local port = parsePort(portText)
    local noServer
    if not port then
        -- The screen and the log both say it: without a port there is no
        -- server to log in to, and the login screen stays.
        noServer = portText and "NO SERVER: E2D_DEMO_PORT IS NO PORT" or "NO SERVER: SET E2D_DEMO_PORT"
        release_print(portText and ("demo: no server: E2D_DEMO_PORT '" .. portText ..
            "' is not a port (1 to 65535); the login screen stays") or
            "demo: no server: E2D_DEMO_PORT is not set; the login screen stays")
    end
    net.onEnterMap = function(entry)
        world.enter(entry, net)
    end
    login.show({
        serverText = port and ("SERVER 127.0.0.1:" .. port) or noServer,
        -- true, or false and what the screen says instead.
        onLogin = function(account)
            if not port then
                return false, noServer
            end
            return net.login("127.0.0.1", port, account)
        end,
    })
end

return app
