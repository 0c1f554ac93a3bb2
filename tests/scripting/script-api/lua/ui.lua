-- Widgets built, arranged and touched from a script. The view is 256 x 256
-- points, one pixel each; test.pixel and test.touch count y from the top,
-- positions from the bottom.

local director = cc.Director:getInstance()
local scene, box, first, second

local function isColorAt(x, y, r, g, b, what) test.isColor(x, 256 - y, r, g, b, what) end

-- A 40 x 40 layout filled with one colour, arranged by a linear parameter.
local function panel(name, color, margin)
  local layout = ccui.Layout:create()
  layout:setName(name)
  layout:setContentSize({width = 40, height = 40})
  layout:setBackGroundColorType(1)
  layout:setBackGroundColor(color)
  local parameter = ccui.LinearLayoutParameter:create()
  parameter:setMargin(margin)
  layout:setLayoutParameter(parameter)
  return layout
end

return {
  {'a scene to draw on', function()
    scene = cc.Scene:create()
    scene:addChild(cc.LayerColor:create({r = 0, g = 0, b = 0, a = 255}), -1)
    director:runWithScene(scene)
  end},

  {'layout parameters keep their margins as tables', function()
    local parameter = ccui.LinearLayoutParameter:create()
    test.eq(tolua.type(parameter), 'ccui.LinearLayoutParameter', 'parameter type')
    parameter:setMargin({left = 3, top = 4, right = 5})
    local margin = parameter:getMargin()
    test.eq(margin.left, 3, 'left')
    test.eq(margin.top, 4, 'top')
    test.eq(margin.right, 5, 'right')
    test.eq(margin.bottom, 0, 'a missing side reads as 0')
    parameter:setGravity(4)
    test.eq(parameter:getGravity(), 4, 'gravity')
    local message = test.fails(function() parameter:setMargin() end)
    test.eq(message:find("'setMargin' function of LayoutParameter has wrong number of arguments: 0, was expecting 1", 1, true) ~= nil,
            true, message)
  end},

  {'a horizontal box places its children by their margins', function()
    box = ccui.HBox:create({width = 200, height = 100})
    test.eq(tolua.type(box), 'ccui.HBox', 'box type')
    box:setPosition(20, 20)
    first = panel('first', {r = 255, g = 0, b = 0}, {left = 10, top = 5})
    second = panel('second', {r = 0, g = 255, b = 0}, {left = 20})
    box:addChild(first)
    box:addChild(second)
    scene:addChild(box)
    test.frames(1)
    test.eq(first:getPositionX(), 10, 'first x: its left margin')
    test.eq(first:getPositionY(), 55, 'first y: top edge less its top margin')
    test.eq(second:getPositionX(), 70, 'second x: after the first, then its left margin')
    test.eq(second:getPositionY(), 60, 'second y: at the top edge')
    isColorAt(50, 95, 255, 0, 0, 'first panel')
    isColorAt(110, 100, 0, 255, 0, 'second panel')
    isColorAt(80, 95, 0, 0, 0, 'the gap between them')
  end},

  {'widgets are found by name and cloned', function()
    local found = ccui.Helper:seekWidgetByName(box, 'second')
    test.eq(found, second, 'the same script value')
    test.eq(tolua.type(found), 'ccui.Layout', 'found type')
    local copy = first:clone()
    test.eq(tolua.type(copy), 'ccui.Layout', 'clone type')
    test.eq(copy:getContentSize().width, 40, 'clone width')
    test.eq(copy:getName(), 'first', 'clone name')
    test.eq(copy:getLayoutParameter():getMargin().left, 10, 'the clone keeps its margin')
  end},

  {'a nine-slice sprite stretches to its preferred size', function()
    local sprite = ccui.Scale9Sprite:create('yellow.png')
    test.eq(tolua.type(sprite), 'ccui.Scale9Sprite', 'sprite type')
    sprite:setCapInsets({x = 4, y = 4, width = 8, height = 8})
    sprite:setPreferredSize({width = 64, height = 32})
    sprite:setPosition(180, 200)
    scene:addChild(sprite)
    local size = sprite:getContentSize()
    test.eq(size.width, 64, 'width')
    test.eq(size.height, 32, 'height')
    test.eq(sprite:getInsetLeft(), 4, 'left inset')
    test.frames(1)
    isColorAt(180, 200, 255, 255, 0, 'centre')
    isColorAt(150, 186, 255, 255, 0, 'bottom-left corner')
    isColorAt(210, 214, 255, 255, 0, 'top-right corner')
    isColorAt(144, 200, 0, 0, 0, 'left of the sprite')
    sprite:setCapInsets({x = 10, y = 10, width = 200, height = 100})
    test.eq(sprite:getInsetLeft(), 10, 'a left inset that fits is kept')
    test.eq(sprite:getInsetLeft() + sprite:getInsetRight() < 16, true, 'insets past the image are clamped into it')
  end},

  {'touch and click listeners hear a tap', function()
    local widget = ccui.Widget:create()
    widget:setContentSize({width = 40, height = 40})
    widget:setPosition(200, 60)
    widget:setTouchEnabled(true)
    scene:addChild(widget)
    local events, clicked = {}, nil
    widget:addTouchEventListener(function(sender, kind)
      test.eq(sender, widget, 'touch sender')
      events[#events + 1] = kind
    end)
    widget:addClickEventListener(function(sender) clicked = sender end)
    test.touch('began', 1, 200, 196)
    test.touch('ended', 1, 200, 196)
    test.eq(table.concat(events, ','), '0,2', 'began then ended')
    test.eq(clicked, widget, 'click sender')
    test.eq(tolua.type(clicked), 'ccui.Widget', 'sender type')

    events, clicked = {}, nil
    test.touch('began', 1, 100, 56)
    test.touch('ended', 1, 100, 56)
    test.eq(#events, 0, 'a tap elsewhere reaches no listener')
    test.eq(clicked, nil, 'and no click')

    test.touch('began', 1, 200, 196)
    test.touch('cancelled', 1, 200, 196)
    test.eq(table.concat(events, ','), '0,3', 'began then cancelled')
    test.eq(clicked, nil, 'a cancelled touch is no click')

    local message = test.fails(function() widget:addClickEventListener() end)
    test.eq(message:find("'addClickEventListener' function of Widget has wrong number of arguments: 0, was expecting 1", 1, true) ~= nil,
            true, message)
  end},

  {'a focus listener runs its script handler, and so does its clone', function()
    local listener = cc.EventListenerFocus:create()
    test.eq(tolua.type(listener), 'cc.EventListenerFocus', 'listener type')
    local seen = {}
    listener:registerScriptHandler(function(lost, got) seen[#seen + 1] = {lost, got} end)
    local copy = listener:clone()
    test.eq(tolua.type(copy), 'cc.EventListenerFocus', 'clone type')
    local a, b = ccui.Widget:create(), ccui.Widget:create()
    scene:addChild(a)
    scene:addChild(b)
    director:getEventDispatcher():addEventListenerWithSceneGraphPriority(copy, a)
    a:setFocused(true)
    b:requestFocus()
    test.eq(#seen, 1, 'the clone ran the handler once')
    test.eq(seen[1][1], a, 'losing widget')
    test.eq(seen[1][2], b, 'gaining widget')
  end},
  {'a text widget and a loading bar', function()
    local text = ccui.Text:create('Name', '', 20)
    test.eq(tolua.type(text), 'ccui.Text', 'text type')
    test.eq(text:getString(), 'Name', 'text')
    test.eq(text:getFontSize(), 20, 'font size')
    text:setString('Longer name')
    test.eq(text:getString(), 'Longer name', 'new text')

    local bar = ccui.LoadingBar:create('magenta.png', 50)
    test.eq(tolua.type(bar), 'ccui.LoadingBar', 'bar type')
    bar:setPercent(150)
    test.eq(bar:getPercent(), 100, 'percent clamped to 100')
    bar:setPercent(25)
    bar:setAnchorPoint({x = 0, y = 0})
    bar:setPosition(100, 220)
    scene:addChild(bar)
    test.frames(1)
    isColorAt(101, 228, 255, 0, 255, 'the first quarter is drawn')
    isColorAt(110, 228, 0, 0, 0, 'the rest is not')
  end},
  {'an image view and a button', function()
    local image = ccui.ImageView:create('yellow.png')
    test.eq(tolua.type(image), 'ccui.ImageView', 'image type')
    test.eq(image:getContentSize().width, 16, 'image width')
    image:setPosition(40, 220)
    scene:addChild(image)

    local button = ccui.Button:create('magenta.png', 'yellow.png')
    test.eq(tolua.type(button), 'ccui.Button', 'button type')
    button:setTitleText('OK')
    test.eq(button:getTitleText(), 'OK', 'title')
    button:setPosition(70, 220)
    scene:addChild(button)
    local clicked
    button:addClickEventListener(function(sender) clicked = sender end)
    test.frames(1)
    isColorAt(40, 220, 255, 255, 0, 'the image')
    isColorAt(64, 215, 255, 0, 255, 'the button, normal')
    test.touch('began', 1, 70, 36)
    test.frames(1)
    isColorAt(64, 215, 255, 255, 0, 'the button, pressed')
    test.touch('ended', 1, 70, 36)
    test.eq(clicked, button, 'click sender')
  end},
}
