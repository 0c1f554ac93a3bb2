-- The login screen: a panel with the account's text field, a check box to
-- remember it, the log-in button and a loading bar that fills while the
-- resources are looked over. The demo presses the button by itself once the
-- bar is full, as a player would.

local login = {}

local AUTO_LOGIN_FRAME = 45

local function bmLabel(text)
    local label = cc.Label:createWithBMFont("fonts/demo.fnt", text)
    label:setAnchorPoint({ x = 0.5, y = 0.5 })
    return label
end

function login.show(options)
    local director = cc.Director:getInstance()
    local size = director:getWinSize()
    local scene = cc.Scene:create()
    local back = cc.LayerColor:create({ r = 20, g = 24, b = 40, a = 255 })
    scene:addChild(back)

    local panel = ccui.ImageView:create("ui/panel.png")
    panel:setPosition({ x = size.width / 2, y = size.height / 2 })
    scene:addChild(panel)
    local pw, ph = 260, 200

    local title = bmLabel("E2D DEMO")
    title:setPosition({ x = pw / 2, y = ph - 22 })
    panel:addChild(title)

    local field = ccui.TextField:create("ACCOUNT", "", 16)
    field:setPosition({ x = pw / 2, y = ph - 60 })
    field:setTextColor({ r = 30, g = 30, b = 30, a = 255 })
    local fieldBack = ccui.ImageView:create("ui/field.png")
    fieldBack:setPosition({ x = pw / 2, y = ph - 60 })
    panel:addChild(fieldBack)
    panel:addChild(field)

    local remember = ccui.CheckBox:create("ui/check_bg.png", "ui/check_mark.png")
    remember:setPosition({ x = 50, y = ph - 98 })
    panel:addChild(remember)
    local rememberText = bmLabel("REMEMBER")
    rememberText:setAnchorPoint({ x = 0, y = 0.5 })
    rememberText:setPosition({ x = 70, y = ph - 98 })
    panel:addChild(rememberText)

    local button = ccui.Button:create("ui/button.png", "ui/button_down.png")
    button:setPosition({ x = pw / 2, y = 58 })
    panel:addChild(button)
    local buttonText = bmLabel("LOG IN")
    buttonText:setPosition({ x = pw / 2, y = 58 })
    panel:addChild(buttonText, 2)

    local barBack = ccui.ImageView:create("ui/bar_bg.png")
    barBack:setPosition({ x = pw / 2, y = 20 })
    panel:addChild(barBack)
    local bar = ccui.LoadingBar:create("ui/bar.png", 0)
    bar:setPosition({ x = pw / 2, y = 20 })
    panel:addChild(bar)

    local status = bmLabel(options.serverText)
    status:setPosition({ x = size.width / 2, y = 14 })
    scene:addChild(status)

    local sent = false
    local function press()
        if sent then
            return
        end
        sent = options.onLogin(field:getString()) and true or false
        status:setString(sent and "LOGGING IN..." or options.serverText)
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
