-- Check boxes, radio buttons, sliders and the bitmap and atlas texts from a
-- script. The view is 256 x 256 points, one pixel each; test.pixel and
-- test.touch count y from the top, positions from the bottom.

local director = cc.Director:getInstance()
local scene

local function isColorAt(x, y, r, g, b, what) test.isColor(x, 256 - y, r, g, b, what) end
local function tap(x, y)
  test.touch('began', 1, x, 256 - y)
  test.touch('ended', 1, x, 256 - y)
end

return {
  {'a scene to draw on', function()
    scene = cc.Scene:create()
    scene:addChild(cc.LayerColor:create({r = 0, g = 0, b = 0, a = 255}), -1)
    director:runWithScene(scene)
  end},

  {'a check box toggles and reports before the click', function()
    local box = ccui.CheckBox:create('magenta.png', 'yellow.png')
    test.eq(tolua.type(box), 'ccui.CheckBox', 'box type')
    test.eq(box:isSelected(), false, 'a new box is not selected')
    box:setPosition(40, 40)
    scene:addChild(box)
    local heard = {}
    box:addEventListener(function(sender, kind)
      test.eq(sender, box, 'sender')
      heard[#heard + 1] = 'box' .. kind .. (sender:isSelected() and '+' or '-')
    end)
    box:addClickEventListener(function() heard[#heard + 1] = 'click' end)
    test.frames(1)
    isColorAt(40, 40, 255, 0, 255, 'the box')
    tap(40, 40)
    test.eq(table.concat(heard, ','), 'box0+,click', 'selected, reported before the click')
    test.frames(1)
    isColorAt(40, 40, 255, 255, 0, 'the cross')
    heard = {}
    box:changeSelected()
    test.eq(table.concat(heard, ','), 'box1-', 'changeSelected reports UNSELECTED')
    box:setSelected(true)
    test.eq(#heard, 1, 'setSelected reports nothing')
    local message = test.fails(function() box:changeSelected(1) end)
    test.eq(message:find("'changeSelected' function of CheckBox has wrong number of arguments: 1, was expecting 0", 1, true) ~= nil,
            true, message)
  end},

  {'radio buttons in a group switch the selection', function()
    local group = ccui.RadioButtonGroup:create()
    test.eq(tolua.type(group), 'ccui.RadioButtonGroup', 'group type')
    scene:addChild(group)
    local heard, buttons = {}, {}
    for i = 1, 2 do
      local button = ccui.RadioButton:create('magenta.png', 'yellow.png')
      button:setPosition(100 + 30 * i, 40)
      button:addEventListener(function(sender, kind)
        test.eq(tolua.type(sender), 'ccui.RadioButton', 'sender type')
        heard[#heard + 1] = i .. ':' .. kind
      end)
      scene:addChild(button)
      group:addRadioButton(button)
      buttons[i] = button
    end
    group:addEventListener(function(button, index, kind)
      test.eq(button, buttons[2], 'the newly selected button')
      heard[#heard + 1] = 'group:' .. index .. ':' .. kind
    end)
    test.eq(group:getSelectedButtonIndex(), 0, 'the first is selected silently')
    test.eq(#heard, 0, 'no report for it')
    tap(160, 40)
    test.eq(table.concat(heard, ','), '2:0,1:1,group:1:0', 'selected, unselected, then the group')
    test.eq(group:getSelectedButtonIndex(), 1, 'second selected')
    test.frames(1)
    isColorAt(130, 40, 255, 0, 255, 'first: box only')
    isColorAt(160, 40, 255, 255, 0, 'second: its mark')
  end},

  {'a slider follows a drag and reports each step', function()
    local slider = ccui.Slider:create('magenta.png', 'yellow.png')
    test.eq(tolua.type(slider), 'ccui.Slider', 'slider type')
    slider:ignoreContentAdaptWithSize(false)
    slider:setContentSize({width = 100, height = 16})
    slider:setAnchorPoint({x = 0, y = 0.5})
    slider:setPosition(100, 200)
    scene:addChild(slider)
    test.frames(1)
    local heard = {}
    slider:addEventListener(function(sender, kind)
      test.eq(sender, slider, 'sender')
      heard[#heard + 1] = kind .. '@' .. sender:getPercent()
    end)
    test.touch('began', 1, 130.5, 56)
    test.touch('moved', 1, 170.5, 56)
    test.touch('ended', 1, 170.5, 56)
    test.eq(table.concat(heard, ','), '1@30,0@70,0@70,2@70', 'down, changed, then changed and up')
    slider:setPercent(150)
    test.eq(slider:getPercent(), 100, 'limited to the maximum')
    slider:setPercent(-1)
    test.eq(slider:getPercent(), 0, 'and to 0')
    local message = test.fails(function() slider:addEventListener() end)
    test.eq(message:find("'addEventListener' function of Slider has wrong number of arguments: 0, was expecting 1", 1, true) ~= nil,
            true, message)
  end},

  {'atlas and bitmap-font texts', function()
    -- atlas.png holds four 8 x 8 cells: red, green on top, blue, white below.
    local digits = ccui.TextAtlas:create('0123', 'atlas.png', 8, 8, '0')
    test.eq(tolua.type(digits), 'ccui.TextAtlas', 'atlas type')
    test.eq(digits:getString(), '0123', 'text')
    test.eq(digits:getStringLength(), 4, 'length')
    local size = digits:getContentSize()
    test.eq(size.width, 32, 'four 8-point cells')
    test.eq(size.height, 8, 'one cell high')
    digits:setAnchorPoint({x = 0, y = 0})
    digits:setPosition(20, 120)
    scene:addChild(digits)
    test.frames(1)
    isColorAt(24, 124, 255, 0, 0, "'0': the first cell")
    isColorAt(48, 124, 255, 255, 255, "'3': the last cell")

    local text = ccui.TextBMFont:create()
    test.eq(tolua.type(text), 'ccui.TextBMFont', 'bitmap text type')
    text:setFntFile('missing.fnt')
    text:setString('kept')
    test.eq(text:getString(), 'kept', 'the text as given')
  end},
}
