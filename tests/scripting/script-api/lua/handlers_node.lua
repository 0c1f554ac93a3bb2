-- Hand-written node, scheduler and call-function functions: script handlers
-- registered, called and released; the node setters that take a value in
-- several forms; the wrong-count messages; and no growth of the handler
-- table when objects with handlers come and go.

local director = cc.Director:getInstance()
local scene = cc.Scene:create()
director:runWithScene(scene)
test.frames(1)

local F1 = '%s has wrong number of arguments: %d, was expecting %d\n'
local F2 = '%s has wrong number of arguments: %d, was expecting %d \n'
local F9 = '%s function in Node has wrong number of arguments: %d, was expecting %d\n'

-- The text of the error the call raises, without the position in front.
local function raised(f, ...)
  return (test.fails(f, ...):gsub('^[^\n]-:%d+: ', ''))
end

local function count(t)
  local n = 0
  for _ in pairs(t) do n = n + 1 end
  return n
end

local function handlers() return count(tolua.getregval('toluafix_refid_function_mapping')) end

-- Registry references (luaL_ref) in use: numeric keys that hold a value.
local function references()
  local n = 0
  for k, v in pairs(debug.getregistry()) do
    if type(k) == 'number' and type(v) ~= 'number' then n = n + 1 end
  end
  return n
end

local function noop() end

local node = cc.Node:create()
node:retain()
local scheduler = director:getScheduler()

local countCases = {
  {function() node:registerScriptHandler() end, F1, 'cc.Node:registerScriptHandler', 0, 1},
  {function() node:registerScriptHandler(noop, 1) end, F1, 'cc.Node:registerScriptHandler', 2, 1},
  {function() node:unregisterScriptHandler(1) end, F1, 'cc.Node:unregisterScriptHandler', 1, 0},
  {function() node:scheduleUpdateWithPriorityLua(noop) end, F1, 'cc.Node:scheduleUpdateWithPriorityLua', 1, 2},
  {function() node:unscheduleUpdate(0) end, F1, 'cc.Node:unscheduleUpdate', 1, 0},
  {function() node:getPosition(1, 2, 3) end, F9, 'cc.Node:getPosition', 3, 0},
  {function() node:enumerateChildren('a') end, F2, 'enumerateChildren', 1, 2},
  {function() scheduler:scheduleScriptFunc(noop, 0.5) end, F1, 'cc.Scheduler:scheduleScriptFunc', 2, 3},
  {function() scheduler:unscheduleScriptEntry() end, F1, 'cc.Scheduler:unscheduleScriptEntry', 0, 1},
  {function() cc.CallFunc:create() end, F1, 'cc.CallFunc:create', 0, 1},
  {function() cc.CallFunc:create(noop, {}, 3) end, F1, 'cc.CallFunc:create', 3, 1},
  {function() node:setContentSize() end, F2, 'cc.Node:setContentSize', 0, 1},
  {function() node:setContentSize(1, 2, 3) end, F2, 'cc.Node:setContentSize', 3, 1},
  {function() node:setAnchorPoint() end, F2, 'cc.Node:setAnchorPoint', 0, 1},
  {function() node:setAdditionalTransform({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) end, F2,
   'cc.Node:setAdditionalTransform', 1, 1},
  {function() node:setAdditionalTransform() end, F2, 'cc.Node:setAdditionalTransform', 0, 1},
  {function() node:setRotationQuat(5) end, F2, 'cc.Node:setRotationQuat', 1, 1},
  {function() node:setRotationQuat({x = 0, y = 0, z = 0, w = 1}, 1) end, F2, 'cc.Node:setRotationQuat', 2, 1},
}

local result = {}
for i, case in ipairs(countCases) do
  result[#result + 1] = {'count error ' .. i .. ' of ' .. case[3], function()
    test.eq(raised(case[1]), string.format(case[2], case[3], case[4], case[5]), case[3])
  end}
end

local rest = {
  {'a missing or foreign object is refused', function()
    test.eq(raised(function() cc.Node.registerScriptHandler(nil, noop) end),
            "invalid 'self' in function 'cc.Node:registerScriptHandler'", 'nil')
    test.eq(raised(function() cc.Node.getPosition(scheduler) end),
            "invalid 'self' in function 'cc.Node:getPosition'", 'a scheduler')
  end},

  {'node events reach the last registered handler until it is unregistered', function()
    local first, events = {}, {}
    local n = cc.Node:create()
    n:registerScriptHandler(function(e) first[#first + 1] = e end)
    n:registerScriptHandler(function(e) events[#events + 1] = e end)
    scene:addChild(n)
    n:removeFromParent()
    test.eq(#first, 0, 'the replaced handler')
    test.eq(table.concat(events, ','), 'enter,enterTransitionFinish,exitTransitionStart,exit,cleanup', 'events')
    local before = handlers()
    n:unregisterScriptHandler()
    test.eq(handlers(), before - 1, 'the id is released')
    scene:addChild(n)
    n:removeFromParent()
    test.eq(#events, 5, 'nothing after unregistering')
  end},

  {'per-frame update with priority until unscheduleUpdate', function()
    local steps = {}
    local n = cc.Node:create()
    scene:addChild(n)
    n:scheduleUpdateWithPriorityLua(function(dt) steps[#steps + 1] = dt end, 0)
    test.frames(3)
    test.eq(#steps >= 2, true, 'called every frame')
    test.near(steps[#steps], 1 / 60, 0.02, 'with the frame time')
    local before = handlers()
    n:unscheduleUpdate()
    local seen = #steps
    test.frames(2)
    test.eq(#steps, seen, 'stopped')
    test.eq(handlers(), before - 1, 'the id is released')
    n:scheduleUpdateWithPriorityLua(noop, 'high')
    test.eq(handlers(), before - 1, 'a priority that is not a number schedules nothing')
    n:removeFromParent()
  end},

  {'scheduler entries run until unscheduled', function()
    local ticks = 0
    local id = scheduler:scheduleScriptFunc(function(dt) ticks = ticks + 1 end, 0, false)
    test.eq(type(id), 'number', 'entry id')
    test.frames(3)
    test.eq(ticks >= 2, true, 'ticks')
    scheduler:unscheduleScriptEntry(id)
    test.frames(2)
    local seen = ticks
    test.frames(2)
    test.eq(ticks, seen, 'stopped')
    local paused = 0
    local other = scheduler:scheduleScriptFunc(function() paused = paused + 1 end, 0, true)
    test.frames(2)
    test.eq(paused, 0, 'a paused entry waits')
    scheduler:unscheduleScriptEntry(other)
  end},

  {'call-function action: target and extra table on the first run only', function()
    local calls = {}
    local extra = {k = 1}
    local action = cc.CallFunc:create(function(...) calls[#calls + 1] = {n = select('#', ...), ...} end, extra)
    test.eq(tolua.type(action), 'cc.CallFunc', 'type')
    local target = cc.Node:create()
    action:startWithTarget(target)
    action:execute()
    action:execute()
    test.eq(#calls, 2, 'two runs')
    test.eq(calls[1].n, 2, 'first run: target and table')
    test.eq(calls[1][1], target, 'target')
    test.eq(calls[1][2], extra, 'the table itself')
    test.eq(calls[2].n, 1, 'second run: target only')
  end},

  {'call-function action: extra data that is not a table, no target, a clone', function()
    local got
    local five = cc.CallFunc:create(function(...) got = {n = select('#', ...), ...} end, 5)
    five:startWithTarget(cc.Node:create())
    five:execute()
    test.eq(got.n, 1, 'a number is not passed')
    local bare = cc.CallFunc:create(function(...) got = {n = select('#', ...), ...} end)
    bare:execute()
    test.eq(got.n, 1, 'one argument')
    test.eq(got[1], nil, 'nil target')
    local original = cc.CallFunc:create(function(...) got = {n = select('#', ...), ...} end, {})
    local copy = original:clone()
    test.eq(tolua.type(copy), 'cc.CallFunc', 'clone type')
    copy:execute()
    test.eq(got.n, 2, 'the clone delivers the extra table')
    original:execute()
    test.eq(got.n, 1, 'once for both')
  end},

  {'call-function action run by the action manager', function()
    local n = cc.Node:create()
    scene:addChild(n)
    local seen
    n:runAction(cc.CallFunc:create(function(t, data) seen = {t, data} end, {v = 7}))
    test.frames(2)
    test.eq(seen[1], n, 'target')
    test.eq(seen[2].v, 7, 'extra')
    n:removeFromParent()
    local ignored = cc.CallFunc:create(42)
    ignored:execute()
  end},

  {'enumerateChildren stops when the handler says so and returns the node', function()
    local parent = cc.Node:create()
    for _, name in ipairs({'a1', 'b', 'a2'}) do
      local c = cc.Node:create()
      c:setName(name)
      parent:addChild(c)
    end
    local before = handlers()
    local seen = {}
    local back = parent:enumerateChildren('a.*', function(c) seen[#seen + 1] = c:getName(); return false end)
    test.eq(back, parent, 'the node')
    test.eq(table.concat(seen, ','), 'a1,a2', 'all matches')
    seen = {}
    parent:enumerateChildren('a.*', function(c) seen[#seen + 1] = c:getName(); return true end)
    test.eq(table.concat(seen, ','), 'a1', 'stopped at the first')
    test.eq(parent:enumerateChildren('zz', noop), parent, 'no match')
    test.eq(handlers(), before, 'the functions are not kept')
  end},

  {'getPosition writes x and y', function()
    local n = cc.Node:create()
    n:setPosition(3, 4)
    local x, y = n:getPosition(7, 8)
    test.eq(x, 3, 'x')
    test.eq(y, 4, 'y')
    x, y = n:getPosition()
    test.eq(y, 4, 'no arguments')
  end},

  {'setContentSize and setAnchorPoint: two numbers or one table', function()
    local a, b = cc.Node:create(), cc.Node:create()
    test.eq(a:setContentSize(100, 50), a, 'returns the node')
    test.eq(b:setContentSize({width = 100, height = 50}), b, 'returns the node (table)')
    test.eq(a:getContentSize().width, b:getContentSize().width, 'width')
    test.eq(a:getContentSize().height, 50, 'height')
    a:setAnchorPoint(0.25, 0.75)
    b:setAnchorPoint({x = 0.25, y = 0.75})
    test.eq(a:getAnchorPoint().y, 0.75, 'anchor')
    test.eq(b:getAnchorPoint().x, 0.25, 'anchor (table)')
    test.eq(a:setContentSize('x', 2), nil, 'an unreadable number gives nothing')
    test.eq(a:getContentSize().width, 100, 'unchanged')
  end},

  {'setAdditionalTransform: affine table or 16-number matrix', function()
    local n = cc.Node:create()
    test.eq(n:setAdditionalTransform({a = 1, b = 0, c = 0, d = 1, tx = 10, ty = 0}), n, 'affine')
    test.eq(n:getNodeToParentTransform()[13], 10, 'affine translation')
    local m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 20, 0, 1}
    test.eq(n:setAdditionalTransform(m), n, 'matrix')
    test.eq(n:getNodeToParentTransform()[14], 20, 'matrix translation')
  end},

  {'setRotationQuat', function()
    local n = cc.Node:create()
    local half = math.sqrt(0.5)
    test.eq(n:setRotationQuat({x = 0, y = 0, z = half, w = half}), n, 'returns the node')
    test.near(n:getRotationQuat().z, half, 1e-5, 'stored')
  end},

  {'handler ids die with their objects over 10000 cycles', function()
    test.clearPool()
    local handlersBefore, referencesBefore = handlers(), references()
    for i = 1, 10000 do
      local n = cc.Node:create()
      n:registerScriptHandler(noop)
      n:scheduleUpdateWithPriorityLua(noop, 1)
      cc.CallFunc:create(noop, {i})
      local keys = cc.EventListenerKeyboard:create()
      keys:registerScriptHandler(noop, 38)
      keys:clone()
      cc.EventListenerCustom:create('e' .. i % 7, noop)
      local layer = cc.Layer:create()
      layer:registerScriptTouchHandler(noop)
      layer:registerScriptKeypadHandler(noop)
      if i % 500 == 0 then test.clearPool() end
    end
    test.clearPool()
    collectgarbage()
    test.eq(handlers(), handlersBefore, 'handler table')
    test.eq(references() <= referencesBefore + 1, true, 'registry references')
  end},

  {'clean up', function()
    node:release()
  end},
}
for _, case in ipairs(rest) do result[#result + 1] = case end
return result
