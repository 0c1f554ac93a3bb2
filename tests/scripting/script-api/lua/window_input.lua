-- Input that the window libraries themselves deliver (SDL's event queue, the
-- X server for the GLFW window) reaches the script's keyboard and mouse
-- listeners with the engine's key codes and GL positions, on both window
-- backends: letters, digits, space, F1 and shift pressed and released, a
-- right click, a wheel turn and mouse motion, and the left button that is
-- also a touch.

local director = cc.Director:getInstance()
local dispatcher = director:getEventDispatcher()
local scene = cc.Scene:create()
director:runWithScene(scene)
test.frames(1)

-- Listeners that write what they hear into `log`; removed by the returned
-- function.
-- GL positions come through the director's projection: rounded to points.
local function point(at)
  return string.format('@%d,%d', math.floor(at.x + 0.5), math.floor(at.y + 0.5))
end

local function listen(log)
  local keys = cc.EventListenerKeyboard:create()
  keys:registerScriptHandler(function(code) log[#log + 1] = 'P' .. code end, 38)
  keys:registerScriptHandler(function(code) log[#log + 1] = 'R' .. code end, 39)
  local mouse = cc.EventListenerMouse:create()
  local function record(kind)
    return function(event)
      event = tolua.cast(event, 'cc.EventMouse')
      local line = kind .. event:getMouseButton() .. point(event:getLocation())
      if kind == 'scroll' then line = line .. string.format('/%d', event:getScrollY()) end
      log[#log + 1] = line
    end
  end
  mouse:registerScriptHandler(record('down'), 48)
  mouse:registerScriptHandler(record('up'), 49)
  mouse:registerScriptHandler(record('move'), 50)
  mouse:registerScriptHandler(record('scroll'), 51)
  local touches = cc.EventListenerTouchOneByOne:create()
  touches:registerScriptHandler(function(touch)
    log[#log + 1] = 'began' .. point(touch:getLocation())
    return true
  end, 40)
  touches:registerScriptHandler(function() log[#log + 1] = 'ended' end, 42)
  dispatcher:addEventListenerWithFixedPriority(keys, 1)
  dispatcher:addEventListenerWithFixedPriority(mouse, 1)
  dispatcher:addEventListenerWithFixedPriority(touches, 2)
  return function()
    dispatcher:removeEventListener(keys)
    dispatcher:removeEventListener(mouse)
    dispatcher:removeEventListener(touches)
  end
end

-- The engine's key codes of the keys pressed below.
local SHIFT, A, Z, ZERO, NINE, SPACE, F1 = 12, 124, 149, 76, 85, 59, 47

local result = {}
for _, backend in ipairs({'sdl', 'glfw'}) do
  result[#result + 1] = {backend .. ': keys, clicks, the wheel and motion reach the listeners', function()
    if not test.openWindow(backend) then return end
    local log = {}
    local remove = listen(log)
    test.windowKey('shift', true)
    test.windowKey('a', true)
    test.windowKey('a', false)
    test.windowKey('shift', false)
    for _, name in ipairs({'z', '0', '9', 'space', 'F1'}) do
      test.windowKey(name, true)
      test.windowKey(name, false)
    end
    -- The window is 256 points high, as the director's view: (30, 40) from
    -- its top left is (30, 216) in GL coordinates.
    test.windowMove(30, 40)
    test.windowButton(1, true)
    test.windowButton(1, false)
    test.windowWheel(1)
    test.windowButton(0, true)
    test.windowButton(0, false)
    test.pollWindow()
    remove()
    test.closeWindow()
    local expected = {
      'P' .. SHIFT, 'P' .. A, 'R' .. A, 'R' .. SHIFT, 'P' .. Z, 'R' .. Z, 'P' .. ZERO, 'R' .. ZERO,
      'P' .. NINE, 'R' .. NINE, 'P' .. SPACE, 'R' .. SPACE, 'P' .. F1, 'R' .. F1,
      'move-1@30,216', 'down1@30,216', 'up1@30,216', 'scroll-1@30,216/-1',
      'began@30,216', 'down0@30,216', 'ended', 'up0@30,216',
    }
    test.eq(table.concat(log, ' '), table.concat(expected, ' '), backend .. ' input')
  end}
end
return result
