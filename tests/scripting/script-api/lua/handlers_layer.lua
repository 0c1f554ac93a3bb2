-- Layer input for scripts: touch, keypad and accelerometer handlers with
-- their switches, the input state every change rebuilds the listener from,
-- and the wrong-count messages. Input comes in as from the platform.

local director = cc.Director:getInstance()
local scene = cc.Scene:create()
director:runWithScene(scene)
test.frames(1)

local F1 = '%s has wrong number of arguments: %d, was expecting %d\n'

local function raised(f, ...)
  return (test.fails(f, ...):gsub('^[^\n]-:%d+: ', ''))
end

local function noop() end

-- A running layer (added to the scene) and the calls its handler received.
local function layerWithTouches(...)
  local layer = cc.Layer:create()
  scene:addChild(layer)
  local calls = {}
  local answer = true
  layer:registerScriptTouchHandler(function(phase, a, b)
    calls[#calls + 1] = {phase, a, b}
    return answer
  end, ...)
  return layer, calls, function(v) answer = v end
end

local function phases(calls)
  local out = {}
  for _, c in ipairs(calls) do out[#out + 1] = c[1] end
  return table.concat(out, ',')
end

local layer = cc.Layer:create()
layer:retain()

local functions = {
  {'registerScriptTouchHandler', 0, 1, function() layer:registerScriptTouchHandler() end},
  {'registerScriptTouchHandler', 5, 1, function() layer:registerScriptTouchHandler(noop, true, 0, true, 1) end},
  {'unregisterScriptTouchHandler', 1, 0, function() layer:unregisterScriptTouchHandler(1) end},
  {'registerScriptKeypadHandler', 0, 1, function() layer:registerScriptKeypadHandler() end},
  {'unregisterScriptKeypadHandler', 1, 0, function() layer:unregisterScriptKeypadHandler(1) end},
  {'registerScriptAccelerateHandler', 2, 1, function() layer:registerScriptAccelerateHandler(noop, 1) end},
  {'unregisterScriptAccelerateHandler', 1, 0, function() layer:unregisterScriptAccelerateHandler(1) end},
  {'setTouchEnabled', 0, 1, function() layer:setTouchEnabled() end},
  {'isTouchEnabled', 1, 0, function() layer:isTouchEnabled(1) end},
  {'setTouchMode', 2, 1, function() layer:setTouchMode(1, 2) end},
  {'getTouchMode', 1, 0, function() layer:getTouchMode(1) end},
  {'setSwallowsTouches', 0, 1, function() layer:setSwallowsTouches() end},
  {'isSwallowsTouches', 1, 0, function() layer:isSwallowsTouches(true) end},
  {'setKeyboardEnabled', 0, 1, function() layer:setKeyboardEnabled() end},
  {'isKeyboardEnabled', 1, 0, function() layer:isKeyboardEnabled(true) end},
  {'setAccelerometerEnabled', 2, 1, function() layer:setAccelerometerEnabled(true, 1) end},
  {'isAccelerometerEnabled', 1, 0, function() layer:isAccelerometerEnabled(1) end},
  {'setAccelerometerInterval', 0, 1, function() layer:setAccelerometerInterval() end},
}

local result = {
  {'a layer that never used its input functions has no state', function()
    local fresh = cc.Layer:create()
    test.eq(select('#', fresh:isTouchEnabled()), 0, 'isTouchEnabled gives nothing')
    test.eq(fresh:getTouchMode(), nil, 'getTouchMode gives nothing')
    test.eq(fresh:isKeyboardEnabled(), nil, 'isKeyboardEnabled gives nothing')
  end},
}
for _, f in ipairs(functions) do
  result[#result + 1] = {'count error of ' .. f[1], function()
    local name = 'cc.Layer:' .. f[1]
    test.eq(raised(f[4]), string.format(F1, name, f[2], f[3]), name)
  end}
end

local rest = {
  {'one touch at a time by default, claimed when the handler answers true', function()
    local l, calls, answer = layerWithTouches()
    test.eq(l:isTouchEnabled(), false, 'registering does not switch touches on')
    test.eq(l:getTouchMode(), 1, 'one at a time')
    test.eq(l:isSwallowsTouches(), true, 'swallowing')
    test.touch('began', 9, 10, 20)
    test.touch('ended', 9, 10, 20)
    test.eq(#calls, 0, 'touches are off')
    l:setTouchEnabled(true)
    test.eq(l:isTouchEnabled(), true, 'on')
    test.touch('began', 1, 10, 20)
    test.touch('moved', 1, 12, 20)
    test.touch('ended', 1, 12, 20)
    test.eq(phases(calls), 'began,moved,ended', 'phases')
    test.near(calls[1][2], 10, 1e-3, 'x')
    test.near(calls[1][3], 256 - 20, 1e-3, 'y from the bottom')
    answer(false)
    test.touch('began', 2, 30, 30)
    test.touch('ended', 2, 30, 30)
    test.eq(phases(calls), 'began,moved,ended,began', 'an unclaimed touch ends there')
    l:removeFromParent()
  end},

  {'all touches at once: a flat table of positions and ids', function()
    local l, calls = layerWithTouches(true)
    l:setTouchEnabled(true)
    test.eq(l:getTouchMode(), 0, 'all at once')
    test.touch('began', 5, 40, 50)
    test.eq(calls[1][1], 'began', 'phase')
    local t = calls[1][2]
    test.eq(#t, 3, 'x, y, id')
    test.near(t[1], 40, 1e-3, 'x')
    test.near(t[2], 256 - 50, 1e-3, 'y')
    test.eq(type(t[3]), 'number', 'the touch id')
    test.touch('ended', 5, 40, 50)
    l:removeFromParent()
  end},

  {'changing the mode while touches are on replaces the listener at once', function()
    local l, calls = layerWithTouches()
    l:setTouchEnabled(true)
    l:setTouchMode(0)
    test.touch('began', 3, 40, 50)
    test.eq(type(calls[1][2]), 'table', 'all-at-once form')
    test.touch('ended', 3, 40, 50)
    l:setTouchMode(0)
    test.eq(l:getTouchMode(), 0, 'the same mode changes nothing')
    l:setSwallowsTouches(false)
    test.eq(l:isSwallowsTouches(), false, 'swallow flag')
    l:removeFromParent()
  end},

  {'a fixed priority reaches the layer even outside the running scene', function()
    local l = cc.Layer:create()
    l:retain()
    local calls = {}
    l:registerScriptTouchHandler(function(phase) calls[#calls + 1] = phase; return true end, false, -1)
    l:setTouchEnabled(true)
    test.touch('began', 4, 10, 10)
    test.touch('ended', 4, 10, 10)
    test.eq(table.concat(calls, ','), 'began,ended', 'fixed priority -1')
    l:registerScriptTouchHandler(function(phase) calls[#calls + 1] = 'again ' .. phase; return true end, false, 0)
    test.touch('began', 4, 10, 10)
    test.touch('ended', 4, 10, 10)
    test.eq(#calls, 2, 'back to scene-graph order: the idle layer hears nothing')
    l:release()
  end},

  {'unregistering the touch handler removes the listeners but leaves touches on', function()
    local l, calls = layerWithTouches()
    l:setTouchEnabled(true)
    l:unregisterScriptTouchHandler()
    test.touch('began', 6, 10, 10)
    test.touch('ended', 6, 10, 10)
    test.eq(#calls, 0, 'nothing reaches the script')
    test.eq(l:isTouchEnabled(), true, 'still on')
    l:setTouchEnabled(false)
    test.eq(l:isTouchEnabled(), false, 'off')
    l:removeFromParent()
  end},

  {'keypad: one listener however often it is switched on, release only', function()
    local l = cc.Layer:create()
    scene:addChild(l)
    local keys = {}
    l:registerScriptKeypadHandler(function(name) keys[#keys + 1] = name or 'other' end)
    l:setKeyboardEnabled(true)
    l:setKeyboardEnabled(true)
    test.eq(l:isKeyboardEnabled(), true, 'on')
    test.key(6, true)
    test.eq(#keys, 0, 'pressing reaches nothing')
    test.key(6, false)
    test.key(18, false)
    test.key(30, false)
    test.eq(table.concat(keys, ','), 'backClicked,menuClicked,other', 'one call per release')
    l:unregisterScriptKeypadHandler()
    test.key(6, false)
    test.eq(#keys, 3, 'unregistered')
    l:setKeyboardEnabled(false)
    test.eq(l:isKeyboardEnabled(), false, 'off')
    l:removeFromParent()
  end},

  {'accelerometer samples reach the handler', function()
    local l = cc.Layer:create()
    scene:addChild(l)
    local got
    l:registerScriptAccelerateHandler(function(x, y, z, t) got = {x, y, z, t} end)
    l:setAccelerometerInterval(0.1)
    l:setAccelerometerEnabled(true)
    test.eq(l:isAccelerometerEnabled(), true, 'on')
    test.accelerate(0.25, 0.5, -1, 7)
    test.eq(got[1], 0.25, 'x')
    test.eq(got[3], -1, 'z')
    test.eq(got[4], 7, 'timestamp')
    l:setAccelerometerEnabled(false)
    got = nil
    test.accelerate(1, 1, 1, 8)
    test.eq(got, nil, 'off')
    l:setAccelerometerEnabled(true)
    l:unregisterScriptAccelerateHandler()
    test.accelerate(1, 1, 1, 9)
    test.eq(got, nil, 'unregistered')
    l:removeFromParent()
    cc.Layer:create():setAccelerometerEnabled(false)
  end},

  {'a user object that is not the input state is refused', function()
    local l = cc.Layer:create()
    l:setUserObject(cc.Node:create())
    local text = raised(function() l:setTouchEnabled(true) end)
    test.eq(text:find('cc.Layer:setTouchEnabled', 1, true) ~= nil, true, text)
  end},

  {'LayerMultiplex:create takes layers, skipping other values', function()
    local a, b = cc.Layer:create(), cc.LayerColor:create({r = 1, g = 2, b = 3, a = 255})
    local multiplex = cc.LayerMultiplex:create(a, nil, b)
    test.eq(tolua.type(multiplex), 'cc.LayerMultiplex', 'type')
    test.eq(multiplex:getChildrenCount(), 1, 'shows the first layer')
    multiplex:switchTo(1)
    test.eq(multiplex:getChildren()[1], b, 'second layer')
    test.eq(raised(function() cc.LayerMultiplex:create(a, cc.Node:create()) end),
            'error in tolua_e2d_LayerMultiplex_create \n', 'a node that is not a layer')
    test.eq(raised(function() cc.LayerMultiplex:create() end), string.format(F1, 'cc.LayerMultiplex:create', 0, 1),
            'count')
  end},

  {'clean up', function() layer:release() end},
}
for _, case in ipairs(rest) do result[#result + 1] = case end
return result
