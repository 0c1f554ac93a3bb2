-- An edit box driven from a script: its settings through the generated
-- functions, its editing events through the one script handler.

local director = cc.Director:getInstance()
local scene, box
local events = {}

return {
  {'a scene to draw on', function()
    scene = cc.Scene:create()
    director:runWithScene(scene)
  end},

  {'an edit box keeps its settings', function()
    box = ccui.EditBox:create({width = 120, height = 40}, ccui.Scale9Sprite:create())
    test.eq(tolua.type(box), 'ccui.EditBox', 'box type')
    box:setPosition(20, 150)
    scene:addChild(box)
    test.eq(box:getInputMode(), 0, 'a new box edits several lines')
    box:setInputMode(6)
    box:setReturnType(4)
    box:setMaxLength(4)
    box:setPlaceHolder('name')
    test.eq(box:getInputMode(), 6, 'input mode')
    test.eq(box:getReturnType(), 4, 'return type')
    test.eq(box:getMaxLength(), 4, 'max length')
    test.eq(box:getPlaceHolder(), 'name', 'placeholder')
    test.frames(1)
  end},

  {'typing reaches the script handler', function()
    box:registerScriptEditBoxHandler(function(name, sender)
      events[#events + 1] = name
      test.eq(sender, box, 'the box is the source')
    end)
    box:openKeyboard()
    test.type('abcdef')
    test.type('\n')
    test.eq(box:getText(), '', 'six characters at once do not fit in four')
    box:openKeyboard()
    test.type('ab')
    test.type('\n')
    test.eq(box:getText(), 'ab', 'text')
    test.eq(table.concat(events, ' '), 'began ended return began changed ended return', 'events')
    local message = test.fails(function() box:registerScriptEditBoxHandler() end)
    test.eq(message:find("ccui.EditBox:registerScriptEditBoxHandler function of EditBox  has wrong number of arguments: 0, was expecting 1", 1, true) ~= nil,
            true, message)
    box:unregisterScriptEditBoxHandler()
    box:openKeyboard()
    test.type('c\n')
    test.eq(#events, 7, 'no handler, no events')
  end},
}
