-- The login screen: the panel of the studio layout ui/login.json with the
-- account's text field, a check box to remember it, the log-in button and a
-- loading bar that fills while the resources are looked over. The demo
-- presses the button by itself once the bar is full, as a player would.

local login = {}

local AUTO_LOGIN_FRAME = 45
local LAYOUT = "ui/login.json"

local function bmLabel(text)
    local label = cc.Label:createWithBMFont("ui/demo.fnt", text)
    label:setAnchorPoint({ x = 0.5, y = 0.5 })
    return label
end

-- The layout's widget of this name; a layout without it is an error.
local function part(panel, name)
    local widget = ccui.Helper:seekWidgetByName(panel, name)
    assert(widget, LAYOUT .. " has no widget '" .. name .. "'")
    return widget
end

function login.show(options)
    local director = cc.Director:getInstance()
    local size = director:getWinSize()
    local scene = cc.Scene:create()
    local back = cc.LayerColor:create({ r = 20, g = 24, b = 40, a = 255 })
    scene:addChild(back)

    local panel = cc.CSLoader:createNode(LAYOUT)
    assert(panel, "the login layout " .. LAYOUT .. " cannot be read")
    panel:setPosition({ x = size.width / 2, y = size.height / 2 })
    scene:addChild(panel)

    local field = part(panel, "account")
    field:setTextColor({ r = 30, g = 30, b = 30, a = 255 })
    local remember = part(panel, "remember")
    local button = part(panel, "login_button")
    local bar = part(panel, "loading")

    local status = bmLabel(options.serverText)
    status:setPosition({ x = size.width / 2, y = 14 })
    scene:addChild(status)

    local sent = false
    local function press()
        if sent then
            return
        end
        local ok, why = options.onLogin(field:getString())
        sent = ok and true or false
        status:setString(sent and "LOGGING IN..." or why or options.serverText)
    end
    button:addClickEventListener(press)

    local frame = 0
    scene:scheduleUpdateWithPriorityLua(function()
        frame = frame + 1
        bar:setPercent(math.min(100, frame * 100 / (AUTO_LOGIN_FRAME - 5)))
        if frame == 10 then
            field:setString("HERO")
        elseif frame == 20 then
            remember:setSelected(true)
        elseif frame == AUTO_LOGIN_FRAME then
            press()
        end
    end, 0)

    director:runWithScene(scene)
end

return login
