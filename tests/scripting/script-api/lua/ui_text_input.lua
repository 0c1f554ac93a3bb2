-- Text entry and rich text from a script: a text field typed into through
-- its inner field, and a rich text filled from markup and by elements.

local director = cc.Director:getInstance()
local scene

return {
  {'a scene to draw on', function()
    scene = cc.Scene:create()
    director:runWithScene(scene)
  end},

  {'a text field keeps its limit and reports its events', function()
    local field = ccui.TextField:create('name', '', 20)
    test.eq(tolua.type(field), 'ccui.TextField', 'field type')
    test.eq(field:getPlaceHolder(), 'name', 'placeholder')
    field:setMaxLengthEnabled(true)
    field:setMaxLength(3)
    field:setPosition(100, 100)
    scene:addChild(field)
    local events = {}
    field:addEventListener(function(sender, kind)
      test.eq(sender, field, 'sender')
      events[#events + 1] = kind
    end)
    test.frames(1)

    field:attachWithIME()
    -- The inner field's own class is not a script class: its script value is
    -- a node, cast to the text field node it derives from.
    local inner = tolua.cast(field:getVirtualRenderer(), 'cc.TextFieldTTF')
    test.eq(tolua.type(inner), 'cc.TextFieldTTF', 'the inner field')
    inner:appendString('abcdef')
    test.frames(1)
    test.eq(field:getString(), 'abc', 'cut to the maximum length')
    test.eq(table.concat(events, ','), '0,2', 'attached, then inserted')

    events = {}
    field:setPasswordEnabled(true)
    field:setString('xy')
    test.frames(1)
    test.eq(field:getString(), 'xy', 'the clear text')
    test.eq(inner:getStringLength(), 2, 'shown as two masks')
    test.eq(table.concat(events, ','), '2', 'password text goes in through the keyboard path')
    field:didNotSelectSelf()

    local message = test.fails(function() field:addEventListener() end)
    test.eq(message:find("'addEventListener' function of TextField has wrong number of arguments: 0, was expecting 1", 1, true) ~= nil,
            true, message)
  end},

  {'a rich text from markup and elements', function()
    local rich = ccui.RichText:createWithXML('<font color="#ff0000">red</font><br/><b>two</b>', {})
    test.eq(tolua.type(rich), 'ccui.RichText', 'rich text type')
    test.eq(ccui.RichText:createWithXML('<b>unclosed', {}), nil, 'malformed markup makes nothing')
    rich:pushBackElement(ccui.RichElementText:create(7, {r = 0, g = 255, b = 0}, 255, 'three', '', 12))
    rich:ignoreContentAdaptWithSize(false)
    rich:setContentSize({width = 200, height = 60})
    rich:formatText()
    test.eq(#rich:getChildren(), 3, 'one piece per run')
    test.eq(rich:getRealHeight() > 0, true, 'the wrapped layout measured its lines')
    local c = ccui.RichText:color3BWithString('#f80')
    test.eq(c.r, 255, 'red')
    test.eq(c.g, 136, 'green')
    test.eq(ccui.RichText:stringWithColor3B({r = 1, g = 2, b = 3}), '#010203', 'colour text')
  end},
}
