-- Script listeners of the scrolling widgets, the touch phases a widget
-- reports, replacing listeners, the focus handler and the argument checks
-- of the widget listener functions. The view is 256 x 256 points; touches
-- count y from the top, positions from the bottom.

local director = cc.Director:getInstance()
local scene

local function touch(phase, x, y) test.touch(phase, 1, x, 256 - y) end

local function raised(f, ...)
  return (test.fails(f, ...):gsub('^[^\n]-:%d+: ', ''))
end

-- A 40 x 40 item for the list and page views.
local function item(name)
  local layout = ccui.Layout:create()
  layout:setName(name)
  layout:setContentSize({width = 40, height = 40})
  layout:setTouchEnabled(true)
  return layout
end

local function contains(list, value)
  for _, v in ipairs(list) do
    if v == value then return true end
  end
  return false
end

return {
  {'a scene to draw on', function()
    scene = cc.Scene:create()
    director:runWithScene(scene)
    test.frames(1)
  end},

  {'a widget reports each touch phase by number', function()
    local widget = ccui.Widget:create()
    widget:setContentSize({width = 40, height = 40})
    widget:setPosition(60, 60)
    widget:setTouchEnabled(true)
    scene:addChild(widget)
    local phases = {}
    widget:addTouchEventListener(function(sender, kind)
      test.eq(sender, widget, 'sender')
      phases[#phases + 1] = kind
    end)
    touch('began', 60, 60)
    touch('moved', 70, 62)
    touch('ended', 70, 62)
    test.eq(table.concat(phases, ','), '0,1,2', 'began, moved, ended')
  end},

  {'a second click listener replaces the first, which is released', function()
    local widget = ccui.Widget:create()
    widget:setContentSize({width = 40, height = 40})
    widget:setPosition(160, 60)
    widget:setTouchEnabled(true)
    scene:addChild(widget)
    local first, second = 0, 0
    local released = setmetatable({}, {__mode = 'k'})
    local firstFunction = function() first = first + 1 end
    released[firstFunction] = true
    widget:addClickEventListener(firstFunction)
    widget:addClickEventListener(function() second = second + 1 end)
    firstFunction = nil
    touch('began', 160, 60)
    touch('ended', 160, 60)
    test.eq(first .. ',' .. second, '0,1', 'only the second is called')
    collectgarbage()
    collectgarbage()
    test.eq(next(released), nil, 'the bridge no longer holds the first function')
  end},

  {'a scroll view reports its moves to its listener', function()
    local view = ccui.ScrollView:create()
    view:setContentSize({width = 60, height = 60})
    view:setInnerContainerSize({width = 60, height = 200})
    view:setPosition(20, 120)
    scene:addChild(view)
    local heard = {}
    view:addEventListener(function(sender, kind)
      test.eq(sender, view, 'sender')
      heard[#heard + 1] = kind
    end)
    view:jumpToBottom()
    test.eq(contains(heard, 9), true, 'CONTAINER_MOVED after a jump: ' .. table.concat(heard, ','))
    heard = {}
    touch('began', 50, 150)
    touch('moved', 50, 130)
    touch('moved', 50, 110)
    touch('ended', 50, 110)
    test.eq(contains(heard, 10), true, 'SCROLLING_BEGAN on a drag: ' .. table.concat(heard, ','))
    test.eq(contains(heard, 4), true, 'SCROLLING on a drag')
  end},

  {'a list view keeps its item events and its scroll events apart', function()
    local list = ccui.ListView:create()
    list:setContentSize({width = 40, height = 80})
    list:setPosition(120, 120)
    for i = 1, 4 do list:pushBackCustomItem(item('row' .. i)) end
    scene:addChild(list)
    test.frames(1)
    local items, scrolls = {}, {}
    list:addEventListener(function(sender, kind)
      test.eq(sender, list, 'item-event sender')
      items[#items + 1] = kind .. '@' .. list:getCurSelectedIndex()
    end)
    list:addScrollViewEventListener(function(sender, kind)
      test.eq(sender, list, 'scroll-event sender')
      scrolls[#scrolls + 1] = kind
    end)
    -- The top item spans y 160 .. 200.
    touch('began', 140, 180)
    touch('ended', 140, 180)
    test.eq(table.concat(items, ','), '0@0,1@0', 'selection start and end on the first item')
    test.eq(#scrolls, 0, 'a tap does not scroll')
    list:jumpToBottom()
    test.eq(contains(scrolls, 9), true, 'the jump reaches the scroll listener')
    test.eq(#items, 2, 'and not the item listener')
  end},

  {'a page view reports a finished turn once', function()
    local pages = ccui.PageView:create()
    pages:setContentSize({width = 40, height = 40})
    pages:setPosition(200, 200)
    for i = 1, 3 do pages:addPage(item('page' .. i)) end
    scene:addChild(pages)
    test.frames(1)
    local heard = {}
    pages:addEventListener(function(sender, kind) heard[#heard + 1] = tolua.type(sender) .. ':' .. kind end)
    pages:scrollToPage(1)
    test.frames(30)
    test.eq(table.concat(heard, ','), 'ccui.PageView:0', 'one TURNING')
    test.eq(pages:getCurrentPageIndex(), 1, 'on the second page')
  end},

  {'a focus change from nothing gives nil and the widget, also through a clone of a released listener', function()
    local source = cc.EventListenerFocus:create()
    local seen = {}
    source:registerScriptHandler(function(lost, got) seen[#seen + 1] = {lost, got} end)
    local copy = source:clone()
    local widget = ccui.Widget:create()
    scene:addChild(widget)
    director:getEventDispatcher():addEventListenerWithSceneGraphPriority(copy, widget)
    -- The source was never added anywhere: the frame's pool releases it, and
    -- its handler with it.
    source = nil
    test.clearPool()
    collectgarbage()
    widget:dispatchFocusEvent(nil, widget)
    test.eq(#seen, 1, 'one call')
    test.eq(seen[1][1], nil, 'no widget lost the focus')
    test.eq(seen[1][2], widget, 'the widget got it')
  end},

  {'wrong argument counts and foreign objects', function()
    local widget = ccui.Widget:create()
    local F = "'%s' function of %s has wrong number of arguments: %d, was expecting %d\n"
    local f = function() end
    local cases = {
      {widget.addTouchEventListener, {widget}, F:format('addTouchEventListener', 'Widget', 0, 1)},
      {widget.addTouchEventListener, {widget, f, f}, F:format('addTouchEventListener', 'Widget', 2, 1)},
      {widget.addMouseEventListener, {widget}, F:format('addMouseEventListener', 'Widget', 0, 1)},
      {ccui.ScrollView.addEventListener, {ccui.ScrollView:create()}, F:format('addEventListener', 'ScrollView', 0, 1)},
      {ccui.PageView.addEventListener, {ccui.PageView:create(), f, f}, F:format('addEventListener', 'PageView', 2, 1)},
      {ccui.ListView.addEventListener, {ccui.ListView:create()}, F:format('addEventListener', 'ListView', 0, 1)},
      {ccui.ListView.addScrollViewEventListener, {ccui.ListView:create()},
       F:format('addScrollViewEventListener', 'ListView', 0, 1)},
      {ccui.LayoutParameter.getMargin, {ccui.LinearLayoutParameter:create(), 1},
       F:format('getMargin', 'LayoutParameter', 1, 0)},
      {ccui.EditBox.unregisterScriptEditBoxHandler, {ccui.EditBox:create({width = 10, height = 10}, ccui.Scale9Sprite:create()), 1},
       string.format('%s function of EditBox  has wrong number of arguments: %d, was expecting %d\n',
                     'ccui.EditBox:unregisterScriptEditBoxHandler', 1, 0)},
      {ccui.ScrollView.addEventListener, {cc.Node:create(), f},
       "invalid 'self' in function 'ccui.ScrollView:addEventListener'"},
      {widget.addClickEventListener, {nil, f}, "invalid 'self' in function 'ccui.Widget:addClickEventListener'"},
    }
    for i, case in ipairs(cases) do
      test.eq(raised(case[1], unpack(case[2], 1, table.maxn(case[2]))), case[3], 'case ' .. i)
    end
  end},

  {'a listener given no function replaces the old one and calls nothing', function()
    local widget = ccui.Widget:create()
    widget:setContentSize({width = 40, height = 40})
    widget:setPosition(60, 200)
    widget:setTouchEnabled(true)
    scene:addChild(widget)
    local calls = 0
    widget:addTouchEventListener(function() calls = calls + 1 end)
    widget:addTouchEventListener(42)
    touch('began', 60, 200)
    touch('ended', 60, 200)
    test.eq(calls, 0, 'the earlier function is no longer called')
  end},
}
